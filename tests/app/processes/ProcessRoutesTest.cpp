// The whole program when the system refuses to start the programs it needs: the workbook reader
// (a process of its own) and the desktop's opener. Every route the user takes to them says, in
// Portuguese, that the start was refused and why; none blames the file.

#include "../program/ProgramFixture.h"

#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "support/NoProgramOpener.h"
#include "support/Prazo.h"
#include "support/RefusedProcesses.h"

#include <QMdiArea>

#include <cstring>
#include <optional>

namespace {

class ProcessRoutes : public programtest::ProgramFixture {
protected:
    int windows() const { return int(frame()->findChild<QMdiArea*>()->subWindowList().size()); }

    // Opens the file as the user does, with the starts of programs refused as `refusal` says;
    // the boxes shown meanwhile.
    fw::Document* open(const QString& file, int error, RefusedProcesses::Step step)
    {
        boxes.clear();
        RefusedProcesses refusal(error, step);
        fw::Document* doc = app->OpenDocumentFile(file);
        settle();
        EXPECT_GE(refusal.refused(), 1);
        return doc;
    }
};

const QString kLimite = QStringLiteral("o sistema não permitiu iniciar mais um processo (o limite de processos foi atingido)");

} // namespace

// A workbook opened in the worksheet window and a model file: with the reader refused, one box
// names the cause; no window opens, and neither is called "not a workbook". Once the system
// allows the reader again, both open.
TEST_F(ProcessRoutes, OpeningAWorkbookOrAModelNamesTheRefusedReader)
{
    const QString livro = path(QStringLiteral("amostra.xlsx"));
    {
        SpreadsheetWorkbookPtr wb = g_pXlsEngine->Create(livro.toStdString());
        SpreadsheetWorksheetPtr ws = wb->AddWorksheet("Plan1");
        ws->PutText(1, 1, "Área");
        ws->PutText(1, 2, "Preço");
        for (int r = 2; r <= 6; ++r) {
            ws->PutReal(r, 1, 100.0 * r);
            ws->PutReal(r, 2, 1000.0 * r);
        }
        wb->Close();
    }
    const QString modelo = path(QStringLiteral("vendas.vtq"));
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        modeltest::montarModelo(m, d);
        ASSERT_TRUE(d.SalvarModelo(modelo.toStdString(), true));
    }
    const int antes = windows();
    struct Case {
        const char* name;
        int error;
        RefusedProcesses::Step step;
        QString cause;
    };
    const Case cases[] = {
        {"process limit", EAGAIN, RefusedProcesses::Step::Start, kLimite},
        {"reader not runnable", EACCES, RefusedProcesses::Step::Exec,
         QStringLiteral("não há permissão para executar o programa \"%1/xlsread\"").arg(path(QStringLiteral("install/bin")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefixo = QStringLiteral("o leitor de pastas de trabalho não pôde ser iniciado: ") + c.cause;
        EXPECT_EQ(open(livro, c.error, c.step), nullptr);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.calls()[0].text.startsWith(
            QStringLiteral("Não foi possível ler o arquivo \"%1\" como planilha.").arg(QDir::toNativeSeparators(livro))));
        EXPECT_TRUE(boxes.calls()[0].text.endsWith(prefixo)) << boxes.calls()[0].text.toStdString();

        EXPECT_EQ(open(modelo, c.error, c.step), nullptr);
        ASSERT_EQ(boxes.calls().size(), 1u);
        // The reader's reason, after the file it was about.
        QString motivo = QStringLiteral("o modelo não pôde ser lido: ") + prefixo;
        while (motivo.endsWith(u'.'))
            motivo.chop(1);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O modelo \"%1\" não pôde ser aberto: %2.")
                                              .arg(QDir::toNativeSeparators(modelo), motivo))
            << boxes.calls()[0].text.toStdString();
        EXPECT_EQ(windows(), antes);
    }
    boxes.clear();
    EXPECT_NE(app->OpenDocumentFile(livro), nullptr);
    settle();
    EXPECT_NE(app->OpenDocumentFile(modelo), nullptr);
    settle();
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
}

// The model's report workbook names the area and the typology from the catalogue, a workbook the
// reader reads, and is then opened with the desktop's program. With every start refused nothing is
// written and the box names the catalogue and the cause; with the desktop's program alone refused,
// or with no program set for workbooks, the report is written and the box says so, that it was
// not opened, and why.
TEST_F(ProcessRoutes, AReportSaysWhyItWasNotWrittenOrNotOpened)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    const QString relatorio = path(QStringLiteral("relatório.xlsx"));
    const QString nativo = QDir::toNativeSeparators(relatorio);
    fw::FileDialogResponder files;
    files.answer(relatorio);
    boxes.clear();
    {
        RefusedProcesses limit;
        click(34113);
        EXPECT_GE(limit.refused(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(relatorio));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Não foi possível criar o arquivo \"%1\".\nO catálogo de variáveis (ListaVar.dat) não pôde "
                             "ser lido: o leitor de pastas de trabalho não pôde ser iniciado: %2")
                  .arg(nativo, kLimite));

    files.answer(relatorio);
    boxes.clear();
    {
        fw::LaunchResponder opener(false, EAGAIN);
        click(34113);
        ASSERT_EQ(opener.calls().size(), 1u);
    }
    EXPECT_TRUE(QFileInfo::exists(relatorio));
    const QString gravado = QStringLiteral("O arquivo \"%1\" foi gravado, mas não foi aberto: ").arg(nativo);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, gravado + kLimite + u'.');
    for (const fw::MessageBoxCall& box : boxes.calls())
        EXPECT_FALSE(box.text.contains(QString::fromUtf8(std::strerror(EAGAIN)))) << box.text.toStdString();

    ASSERT_TRUE(QFile::remove(relatorio));
    files.answer(relatorio);
    boxes.clear();
    {
        const NoProgramOpener opener;
        click(34113);
        (void)QTest::qWaitFor([&] { return !boxes.calls().empty(); }, quoraltest::limiteMs(10000));
    }
    EXPECT_TRUE(QFileInfo::exists(relatorio));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              gravado + QStringLiteral("nenhum programa está definido no sistema para abrir este tipo de arquivo."));
}

// Sending the model by mail starts the desktop's mail program: missing, or refused by the system,
// the box says which.
TEST_F(ProcessRoutes, SendingByMailSaysWhyTheMailProgramDidNotStart)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    const QString bin = path(QStringLiteral("bin-correio"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString vazia = path(QStringLiteral("bin-vazia"));
    ASSERT_TRUE(QDir().mkpath(vazia));
    {
        QFile correio(bin + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(correio.open(QIODevice::WriteOnly));
        correio.write("#!/bin/sh\nexit 0\n");
        correio.close();
        correio.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray antes = qgetenv("PATH");
    struct Case {
        const char* name;
        QString folder;
        bool refused;
        QString cause;
    };
    const Case cases[] = {
        {"missing", vazia, false, QStringLiteral("o programa \"xdg-email\" não foi encontrado")},
        {"process limit", bin, true, kLimite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("PATH", QFile::encodeName(c.folder));
        boxes.clear();
        {
            std::optional<RefusedProcesses> limit;
            if (c.refused)
                limit.emplace();
            click(fw::ID_FILE_SEND_MAIL);
        }
        qputenv("PATH", antes);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  QStringLiteral("Não foi possível iniciar o programa de correio eletrônico.\n\nMotivo: ") + c.cause);
    }
}
