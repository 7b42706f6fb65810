// The exchange commands on the property-database window: the export's choice of layout, its
// file and opening, the modelling workbook, and the import from the choice to the refreshed list.

#include "CommandsFixture.h"

#include "exchange/Comandos.h"
#include "exchange/DialogosImportacao.h"
#include "model/MotorPlanilha.h"

#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "support/NoProgramOpener.h"
#include "support/Prazo.h"
#include "support/RefusedProcesses.h"
#include "support/Screenshot.h"
#include "support/ShareSemResposta.h"
#include "widgets/TaskDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <set>
#include <thread>

namespace {

using dbtest::Ids;

using ExchangeCommands = exchangetest::CommandsFixture;

// Runs four exports in one window: without a type, with type 1 selected and opened, with no opener
// in the system, and to a folder that does not exist. Hooks and responders sit in inner blocks so
// that each export is answered by its own set.
TEST_F(ExchangeCommands, ExportWritesTheChosenLayoutAndOpensItOnlyAfterSuccess)
{
    const Ids a = inserir(1), b = inserir(1);
    CQuoralDoc* d = abrir();
    ASSERT_TRUE(d);
    // Asks the document for the state of a command through a fresh CmdUI each time, so each answer
    // reflects the selection at the moment of the call.
    auto enabled = [d](int id) {
        fw::CmdUI ui(id);
        d->UpdateCommand(ui);
        return ui.enabled();
    };
    // No type chosen yet: the export offers two layouts and writes the bare template.
    EXPECT_TRUE(enabled(32521));
    EXPECT_TRUE(enabled(32522));
    {
        QList<int> semTipo;
        auto hook = escolher(10000, false, semTipo);
        fw::FileDialogResponder files;
        files.answer(dir.filePath("sem_tipo.xlsx"));
        d->SendCommand(32521);
        // Without a type the choice 10001 is not offered; it appears below, once type 1 is
        // selected.
        EXPECT_EQ(semTipo, QList<int>({10000, 10002}));
        auto wb = engine()->Open(dir.filePath("sem_tipo.xlsx").toStdString());
        // An integer read of 0 stands for no data here: the same two cells give 2 and a record id
        // in the export with type 1.
        EXPECT_EQ(wb->Worksheet(2)->GetInteger(1, 2), 0);
        EXPECT_EQ(wb->Worksheet(4)->GetInteger(6, 1), 0);
    }
    selecionar(d, 1);
    EXPECT_TRUE(enabled(32521));
    EXPECT_TRUE(enabled(32514));

    const QString target = dir.filePath("saida.xlsx");
    QList<int> radios;
    {
        auto hook = escolher(10000, true, radios);
        fw::FileDialogResponder files;
        files.answer(target);
        fw::LaunchResponder launches;
        d->SendCommand(32521);
        ASSERT_EQ(files.calls().size(), 1u);
        // The path recorded is the one the command proposed, before the responder replaced it with
        // the target.
        EXPECT_TRUE(files.calls()[0].path.endsWith("/BD_Avalicao_Avalia.xlsx")) << files.calls()[0].path.toStdString();
        ASSERT_EQ(launches.calls().size(), 1u);
        EXPECT_EQ(launches.calls()[0].url, QUrl::fromLocalFile(target));
    }
    EXPECT_EQ(radios, QList<int>({10000, 10001, 10002}));
    auto wb = engine()->Open(target.toStdString());
    EXPECT_EQ(wb->Worksheet(2)->GetInteger(1, 2), 2);
    EXPECT_EQ(wb->Worksheet(3)->GetText(2, 2), "Avalia");
    // A set, because the order of the two records in rows 6 and 7 is not part of what is checked.
    std::set<int> ids = {wb->Worksheet(4)->GetInteger(6, 1), wb->Worksheet(4)->GetInteger(7, 1)};
    EXPECT_EQ(ids, std::set<int>({a.id, b.id}));

    // With no program set for workbooks the box says the export was written, and names it.
    {
        const QString outro = dir.filePath("outra.xlsx");
        auto hook = escolher(10000, true, radios);
        fw::FileDialogResponder files;
        files.answer(outro);
        fw::MessageBoxResponder boxes;
        // No LaunchResponder in this block: the launch has to reach the system's own lookup, which
        // finds no program. The box may come after SendCommand has returned, hence the wait below.
        const NoProgramOpener opener;
        d->SendCommand(32521);
        (void)QTest::qWaitFor([&] { return !boxes.calls().empty(); }, quoraltest::limiteMs(10000));
        EXPECT_TRUE(QFileInfo::exists(outro));
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O arquivo \"%1\" foi gravado, mas não foi aberto: nenhum "
                                                        "programa está definido no sistema para abrir este tipo de "
                                                        "arquivo.")
                                             .arg(outro));
    }
    radios.clear();

    // A file that cannot be written: the message, and nothing opened.
    radios.clear();
    // From here the hook and responders live to the end of the test, since no other export
    // follows.
    auto hook = escolher(10000, true, radios);
    fw::FileDialogResponder files;
    files.answer(dir.filePath("nao/existe/saida.xlsx"));
    fw::LaunchResponder launches;
    fw::MessageBoxResponder boxes;
    d->SendCommand(32521);
    // The failure is told before SendCommand returns, so no wait is needed, unlike for the missing
    // opener.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Não foi possível exportar os dados! Verifique se o arquivo pode ser criado no local "
                             "indicado.\n\nMotivo: não foi possível gravar %1: a pasta não existe.")
                  .arg(dir.filePath("nao/existe/saida.xlsx")));
    EXPECT_TRUE(launches.calls().empty());
}

// A name typed with another kind's extension gets the workbook's own added, in both layouts.
TEST_F(ExchangeCommands, ExportsAddTheirExtensionToAnotherKindsName)
{
    const Ids casa = inserir(2);
    CQuoralDoc* d = abrir();
    selecionar(d, 2);
    // Each layout gets its own name, so the second export cannot pass on the first one's file:
    // 10000 is typed as saida_10000.ods and must be written as saida_10000.ods.xlsx.
    for (const int escolha : {10000, 10002}) {
        SCOPED_TRACE(escolha);
        const QString tipo = QString("saida_%1.ods").arg(escolha);
        QList<int> radios;
        auto hook = escolher(escolha, false, radios);
        fw::FileDialogResponder files;
        files.answer(dir.filePath(tipo));
        d->SendCommand(32521);
        ASSERT_EQ(files.calls().size(), 1u);
        EXPECT_EQ(files.calls()[0].defaultSuffix, "xlsx");
        // The name as typed must not exist, which shows the suffix was added before writing and
        // not by a second copy.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(tipo)));
        auto wb = engine()->Open(dir.filePath(tipo + ".xlsx").toStdString());
        // The layouts keep the record id in different places: 10000 has it on sheet 5, row 6 for
        // this type, while 10002 has it on sheet 1, row 2, under a single heading row.
        EXPECT_EQ(escolha == 10000 ? wb->Worksheet(5)->GetInteger(6, 1) : wb->Worksheet(1)->GetInteger(2, 1), casa.id);
    }
}

// Follows the layout 10002 for a type 4 record: its own proposed file name, a first sheet with
// headings in row 1 and records from row 2, and no launch, because the hook clears the box for
// opening.
TEST_F(ExchangeCommands, ModellingChoiceForShops)
{
    const Ids loja = inserir(4);
    CQuoralDoc* d = abrir();
    selecionar(d, 4);
    const QString target = dir.filePath("modelo.xlsx");
    QList<int> radios;
    auto hook = escolher(10002, false, radios);
    fw::FileDialogResponder files;
    files.answer(target);
    fw::LaunchResponder launches;
    d->SendCommand(32521);
    // Type 4 is offered the same two layouts as no type at all; 10001 is absent.
    EXPECT_EQ(radios, QList<int>({10000, 10002}));
    EXPECT_TRUE(files.calls()[0].path.endsWith("/Modelo_Avalicao_Avalia.xlsx"));
    EXPECT_TRUE(launches.calls().empty());
    auto sheet = engine()->Open(target.toStdString())->Worksheet(1);
    EXPECT_EQ(sheet->GetText(1, 1), "Id");
    EXPECT_EQ(sheet->GetInteger(2, 1), loja.id);
}

// Imports one good workbook and one that must fail, then checks the same result in four places:
// the closing box, the progress bars, the table and the list on screen.
TEST_F(ExchangeCommands, ImportRunsFromTheChoiceToTheRefreshedList)
{
    const QString folder = dir.filePath("planilhas/w");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}), 0);
    CQuoralDoc* d = abrir();
    selecionar(d, 2);
    // Counts are compared as differences, so rows already in the table do not matter.
    const int antes = conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt();
    auto hook = escolherPlanilhas({folder + "/own.xlsx", folder + "/marker.xlsx"});
    // Behind the result box, both bars of the progress window stand at their end.
    fw::MessageBoxResponder boxes;
    std::vector<std::pair<int, int>> barras;
    // The bars are read while the box is up, because the progress window is gone once the command
    // has ended. Values are taken relative to the minimum, so a finished bar gives two equal
    // numbers whatever its range.
    boxes.whileShown([&barras] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CRelatorioImpDlg*>(w); p && p->isVisible()) {
                for (QProgressBar* b : {p->barraPlanilhas(), p->barraLinhas()})
                    barras.push_back({b->value() - b->minimum(), b->maximum() - b->minimum()});
                quoraltest::screenshot(p, "exchange_import_progress_end");
            }
    });
    d->SendCommand(32522);
    // Lets pending work of the window finish before the box, the table and the list are compared.
    settle();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains("Linhas importadas: 5")) << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(boxes.calls()[0].text.contains("Planilhas com falha: 1\n\nmarker.xlsx: o formato \"quoral\""))
        << boxes.calls()[0].text.toStdString();
    // The photos not brought stay said once the progress window and its log are gone.
    EXPECT_TRUE(boxes.calls()[0].text.contains("\n\nFotos não importadas:\nown.xlsx, Apartamento, linha 6: foto \"../x.jpg\" "
                                               "recusada (fora da pasta da planilha).\nown.xlsx, Apartamento, linha 6: foto "
                                               "\"/etc/hostname\" recusada (fora da pasta da planilha).\n"))
        << boxes.calls()[0].text.toStdString();
    // Two entries mean one visible progress window with its two bars, seen during one box.
    ASSERT_EQ(barras.size(), 2u);
    // Both workbooks count as done, the failed marker.xlsx included, so the bar reaches 2 of 2.
    EXPECT_EQ(barras[0], std::make_pair(2, 2));
    // An empty range would make the next comparison hold as 0 against 0, so the bar must have had
    // lines to count.
    EXPECT_GT(barras[1].second, 0);
    EXPECT_EQ(barras[1].first, barras[1].second);
    // Five lines were imported but only three add rows to this table; the list below must grow by
    // the same three.
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt() - antes, 3);
    EXPECT_EQ(d->m_strImportCelula1, "Imobiliária Planilha");
    EXPECT_EQ(d->m_strImportCelula2, "12345678000199");
    EXPECT_EQ(d->m_nTpImovel, 1);
    EXPECT_EQ(lista(d).GetRows()->GetCount(), antes + 3);
}

// With the workbook reader refused by the system, the import lists the workbook as not imported
// and the export as not written, each naming that cause; nothing blames the files.
TEST_F(ExchangeCommands, TheImportAndTheExportNameARefusedReader)
{
    const QString folder = dir.filePath("planilhas/w");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}), 0);
    inserir(1);
    CQuoralDoc* d = abrir();
    selecionar(d, 1);
    const int antes = conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt();
    const QString causa = QStringLiteral("o leitor de pastas de trabalho não pôde ser iniciado: o sistema não permitiu "
                                         "iniciar mais um processo (o limite de processos foi atingido)");
    {
        auto hook = escolherPlanilhas({folder + "/own.xlsx"});
        fw::MessageBoxResponder boxes;
        // Created only after the Python script has run, since that needs a process too. The block
        // ends the refusal before the rest of the test goes on.
        RefusedProcesses limit;
        d->SendCommand(32522);
        settle();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("own.xlsx: ")) &&
                    boxes.calls()[0].text.contains(causa))
            << boxes.calls()[0].text.toStdString();
    }
    // A refused reader must leave the table as it was: the count is the one taken before the
    // command.
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt(), antes);

    const QString target = dir.filePath("saida.xlsx");
    QList<int> radios;
    auto hook = escolher(10000, true, radios);
    fw::FileDialogResponder files;
    files.answer(target);
    fw::MessageBoxResponder boxes;
    {
        // The limit covers just the command and its pending work; the checks after the block run
        // without it.
        RefusedProcesses limit;
        d->SendCommand(32521);
        settle();
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    // Start and end of the text are checked apart, leaving room for details between them while
    // still fixing the message and its cause.
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(
        QStringLiteral("Não foi possível exportar os dados: a planilha-modelo não pôde ser lida.\n\nMotivo: ")));
    EXPECT_TRUE(boxes.calls()[0].text.endsWith(causa)) << boxes.calls()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}


// The export's target on a share that stops answering: "Cancelar" ends the export and writes
// nothing, as for any other wait of the work. The share is let go once the command has returned:
// the export must not need it.
TEST_F(ExchangeCommands, ExportToAShareThatDoesNotAnswerEndsAtCancelar)
{
    inserir(1);
    CQuoralDoc* d = abrir();
    ASSERT_TRUE(d);
    selecionar(d, 1);
    ShareSemResposta share(dir.filePath("share"));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    // Holds the release of the share: it is let go by agora() below or, failing that, when the
    // time limit runs out, so a command stuck on the share cannot hang the test for good.
    quoraltest::Soltura solta([&] { share.soltar(); });
    bool cancelado = false;
    // SendCommand does not return until the export ends, so the click has to come from within it:
    // the timer fires while the command handles events, looks for a visible progress window every
    // 20 ms and presses its button once.
    QTimer olho;
    QObject::connect(&olho, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<fw::ProgressDialog*>(w); p && p->isVisible() && !cancelado) {
                p->stopButton()->click();
                cancelado = true;
            }
    });
    olho.start(20);
    QList<int> radios;
    auto hook = escolher(10000, false, radios);
    fw::FileDialogResponder files;
    files.answer(dir.filePath("share/saida.xlsx"));
    fw::MessageBoxResponder boxes;
    d->SendCommand(32521);
    // The timer stops first, so it cannot act on a later window; only then is the share let go.
    olho.stop();
    solta.agora();
    // Without this check an export that never showed its window would pass as if it had been
    // cancelled.
    ASSERT_TRUE(cancelado) << "no progress window";
    // If the limit released the share, the command may have ended for that reason and not because
    // of the click.
    EXPECT_FALSE(solta.peloPrazo()) << "Cancelar was heard only once the share was let go";
}

} // namespace
