// The valuation report printed from the photo pane of the property-database window: print,
// direct print and preview reach the pane's print job, the frame's preview command included.

#include "app/database/DatabaseFixture.h"

#include "reports/photos/ImageToolView.h"
#include "reports/photos/RegistrarFotos.h"

#include "db/TableAccessors.h"
#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "support/Screenshot.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>

using namespace dbtest;

namespace {

int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(page));
}

// A field as page 1 of the job prints it now.
QString Impresso(CLaudoImpressao& job, const QString& field)
{
    QImage image(827, 1169, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    job.ImprimirPagina(painter, 1, true);
    CDrawObject* campo = job.Relatorio().FindObject(field, 0);
    return campo ? campo->GetText() : QStringLiteral("<none>");
}

QString Requerente(CLaudoImpressao& job)
{
    return Impresso(job, QStringLiteral("Solicitante"));
}

} // namespace

class LaudoPrintWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        RegistrarFotos();
        registered.insert(registered.end(), {shell::PhotoView, shell::CarregarFotos, shell::DocumentHandlers});
        pdf = dir.filePath(QStringLiteral("laudo.pdf"));
        app->printer()->setOutputFormat(QPrinter::PdfFormat);
        app->printer()->setOutputFileName(pdf);
    }

    // A record whose report prints every field: its report row as a record form makes it, with
    // the requester given, and the parking counts the report adds up. Its Id.
    int inserirImprimivel(int tipo, const QString& solicitante)
    {
        const int id = inserir(tipo).id;
        CTabAux_Laudo_AvaliacaoAccessor laudo;
        EXPECT_EQ(laudo.OpenAll(connectionString()), sql::S_OK);
        laudo.SetNewRecordDefaults();
        laudo.SetColumnValue(2, solicitante);
        laudo.Insert(1);
        EXPECT_EQ(laudo.UpdateAll(), sql::S_OK);
        conn.execute(QStringLiteral("UPDATE %1 SET Id_Laudo = ? WHERE Id = ?").arg(tabelas[tipo - 1]),
                     {laudo.CurrentRowId(), id});
        laudo.Close();
        conn.execute(QStringLiteral("UPDATE %1 SET Qtd_Vagas_Cobertas_Livres_Un = 1, Qtd_Vagas_Cobertas_Presas_Un = 0, "
                                    "Qtd_Vagas_Descobertas_Livres_Un = 0, Qtd_Vagas_Descobertas_Presas_Un = 0 WHERE Id = ?")
                         .arg(tabelas[tipo - 1]),
                     {id});
        return id;
    }

    // The window with the record selected, its photo pane active.
    CImageToolView* abrirComRegistro(int tipo)
    {
        inserirImprimivel(tipo, QStringLiteral("Banco"));
        doc = abrir();
        if (!doc)
            return nullptr;
        selecionar(doc, tipo);
        doc->GetReportView()->ExibirDadosRegistro(0);
        settle();
        auto* pane = qobject_cast<CImageToolView*>(doc->GetChildFrame()->m_pImageView.data());
        if (pane)
            doc->GetChildFrame()->SetActiveView(pane);
        return pane;
    }

    CQuoralDoc* doc = nullptr;
    QString pdf;
};

// The print commands are the pane's: enabled, three pages a job, and a cancelled print dialog
// leaves nothing behind for the next job.
TEST_F(LaudoPrintWindow, PrintCommandsPrintTheSelectedRecord)
{
    CImageToolView* pane = abrirComRegistro(2);
    ASSERT_TRUE(pane);
    for (int id : {fw::ID_FILE_PRINT, fw::ID_FILE_PRINT_DIRECT, fw::ID_FILE_PRINT_PREVIEW, 32643})
        EXPECT_TRUE(habilitado(id)) << id;

    main->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_EQ(pane->impressao().Relatorio().GetSectionCount(), 0);

    QFile::remove(pdf);
    {
        fw::ModalDialogHook hook([](QDialog* d) {
            if (qobject_cast<QPrintDialog*>(d))
                d->reject();
        });
        main->SendCommand(fw::ID_FILE_PRINT);
        EXPECT_EQ(hook.count(), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(pane->impressao().Relatorio().GetSectionCount(), 0);
    main->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(PdfPages(pdf), 3);
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text;
}

// The frame's preview command opens the pane's preview. The job begins once before the first
// page pass and ends after the preview closes: every repaint still finds the record's rows.
TEST_F(LaudoPrintWindow, PreviewKeepsTheRowsUntilItCloses)
{
    CImageToolView* pane = abrirComRegistro(1);
    ASSERT_TRUE(pane);
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    CLaudoImpressao& job = pane->impressao();
    QStringList vistos;
    fw::ModalDialogHook hook([&](QDialog* d) {
        ASSERT_TRUE(qobject_cast<QPrintPreviewDialog*>(d));
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        for (int i = 0; i < 2; ++i) {
            widget->updatePreview();
            QCoreApplication::processEvents();
            EXPECT_TRUE(job.RegistroCarregado());
            EXPECT_EQ(widget->pageCount(), 3);
            vistos << Requerente(job);
        }
        d->resize(1000, 720);
        quoraltest::screenshot(d, QStringLiteral("laudo_visualizar_impressao"));
        d->reject();
    });
    doc->GetChildFrame()->SendCommand(32643);
    settle();
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Banco"), QStringLiteral("Banco")}));
    EXPECT_FALSE(job.RegistroCarregado());
    EXPECT_EQ(job.Relatorio().GetSectionCount(), 0);
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text;
}

// The codes the forms keep as digits (the CEP of the address page, the requester's CPF and
// CNPJ) print in the masks the forms show them in, as the full report writes them.
TEST_F(LaudoPrintWindow, CodesPrintAsTheFormsShowThem)
{
    CImageToolView* pane = abrirComRegistro(1);
    ASSERT_TRUE(pane);
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET CEP = '01310100'"));
    conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET CPF_Interessado = '12345678901', "
                                "CNPJ_Interessado = '12345678000199'"));
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    QStringList impressos;
    fw::ModalDialogHook hook([&](QDialog* d) {
        for (const char* campo : {"CEP", "CPF_Interessado", "CNPJ_Interessado"})
            impressos << Impresso(pane->impressao(), QString::fromLatin1(campo));
        d->reject();
    });
    doc->GetChildFrame()->SendCommand(32643);
    settle();
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(impressos, (QStringList{QStringLiteral("01.310-100"), QStringLiteral("123.456.789/01"),
                                      QStringLiteral("12.345.678/0001-99")}));
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text;
}

// Before a table is chosen the frame's type is 0: page 1 of the apartment set alone, unfilled.
TEST_F(LaudoPrintWindow, NoTypeChosenPrintsOneBlankPage)
{
    inserir(1);
    doc = abrir();
    ASSERT_TRUE(doc);
    auto* pane = qobject_cast<CImageToolView*>(doc->GetChildFrame()->m_pImageView.data());
    ASSERT_TRUE(pane);
    pane->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(boxes.calls().empty());
}

// The record list's selection belongs to the list it was made in: after the list switches to
// another type, print, direct print and preview print no record, never the new type's record of
// the same Id; a record chosen in the new list prints, and stays chosen when the list reloads.
TEST_F(LaudoPrintWindow, AnotherTypesListPrintsNoRecordOfTheOldSelection)
{
    const int apto = inserirImprimivel(1, QStringLiteral("Apartamento"));
    const int casa = inserirImprimivel(2, QStringLiteral("Casa"));
    conn.execute(QStringLiteral("UPDATE TAB_Casas SET Id = ? WHERE Id = ?"), {apto, casa});
    doc = abrir();
    ASSERT_TRUE(doc);
    selecionar(doc, 1);
    lista(doc).GetRows()->GetAt(0)->SetSelected(true);
    doc->GetReportView()->ExibirDadosRegistro(0);
    ASSERT_EQ(doc->IdSelecionado(1), apto);
    ASSERT_EQ(doc->GetReportView()->IdPrimeiroSelecionado(), apto);
    selecionar(doc, 2);
    // Nothing is selected for print, edit, delete or the complete report.
    EXPECT_EQ(doc->IdSelecionado(2), 0);
    EXPECT_EQ(doc->GetReportView()->IdPrimeiroSelecionado(), 0);
    EXPECT_EQ(lista(doc).GetSelectedRows().GetCount(), 0);
    auto* pane = qobject_cast<CImageToolView*>(doc->GetChildFrame()->m_pImageView.data());
    ASSERT_TRUE(pane);
    doc->GetChildFrame()->SetActiveView(pane);
    CLaudoImpressao& job = pane->impressao();

    const QString semRegistro = QStringLiteral("Nenhum imóvel da lista está selecionado: o laudo será impresso sem dados.");
    auto preview = [&] {
        QString requerente;
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (auto* widget = d->findChild<QPrintPreviewWidget*>())
                widget->updatePreview();
            QCoreApplication::processEvents();
            requerente = job.RegistroCarregado() ? Requerente(job) : QString();
            d->reject();
        });
        main->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
        settle();
        EXPECT_EQ(hook.count(), 1);
        return requerente;
    };
    EXPECT_EQ(preview(), QString());
    for (int id : {fw::ID_FILE_PRINT_DIRECT, fw::ID_FILE_PRINT}) {
        fw::ModalDialogHook hook([](QDialog* d) { d->accept(); }); // the print dialog
        main->SendCommand(id);
        settle();
        EXPECT_EQ(PdfPages(pdf), 3) << id; // the templates, without a record's values
    }
    QStringList textos;
    for (const auto& call : boxes.calls())
        textos << call.text;
    EXPECT_EQ(textos, (QStringList{semRegistro, semRegistro, semRegistro}));

    // The house chosen in its own list prints, also after the list reloads (a record form closed).
    boxes.clear();
    doc->GetReportView()->ExibirDadosRegistro(0);
    EXPECT_EQ(preview(), QStringLiteral("Casa"));
    doc->GetReportView()->RecarregarRegistros();
    EXPECT_EQ(doc->IdSelecionado(2), apto);
    EXPECT_EQ(lista(doc).GetSelectedRows().GetCount(), 1);
    EXPECT_EQ(preview(), QStringLiteral("Casa"));
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text;
}

// A record another user deleted while the print dialog was open, or while its preview is open:
// nothing of it is printed, the preview closes instead of showing it again, and the user is told
// once that it no longer exists, as every command tells it.
TEST_F(LaudoPrintWindow, ARecordDeletedWhileItsJobWaitsIsToldAndNotPrinted)
{
    inserirImprimivel(1, QStringLiteral("Banco"));
    CImageToolView* pane = abrirComRegistro(1);
    ASSERT_TRUE(pane);
    CLaudoImpressao& job = pane->impressao();
    const auto excluir = [&] {
        const int id = doc->IdSelecionado(1);
        EXPECT_GT(id, 0);
        conn.execute(QStringLiteral("DELETE FROM TAB_Apartamentos WHERE Id = ?"), {id});
        return id;
    };
    const auto textos = [&] {
        QStringList t;
        for (const auto& call : boxes.calls())
            t << call.text;
        return t;
    };

    int id = 0;
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (qobject_cast<QPrintDialog*>(d))
                id = excluir();
            d->accept();
        });
        main->SendCommand(fw::ID_FILE_PRINT);
        settle();
        EXPECT_EQ(hook.count(), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf)) << "the deleted record was printed";
    EXPECT_EQ(textos(), QStringList{CQuoralDoc::TextoRegistrosExcluidos({id})});

    // The other record, chosen in the list read again, deleted while its preview shows it.
    boxes.clear();
    ASSERT_EQ(lista(doc).GetRows()->GetCount(), 1);
    lista(doc).GetRows()->GetAt(0)->SetSelected(true);
    doc->GetReportView()->ExibirDadosRegistro(0);
    doc->GetChildFrame()->SetActiveView(pane);
    QString mostrado;
    bool fechou = false;
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* widget = d->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(widget, nullptr);
            mostrado = Requerente(job);
            id = excluir();
            widget->updatePreview();
            QCoreApplication::processEvents();
            fechou = !d->isVisible();
            if (!fechou)
                d->reject();
        });
        main->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
        settle();
        EXPECT_EQ(hook.count(), 1);
    }
    EXPECT_EQ(mostrado, QStringLiteral("Banco"));
    EXPECT_TRUE(fechou) << "the preview went on showing the deleted record";
    EXPECT_EQ(textos(), QStringList{CQuoralDoc::TextoRegistrosExcluidos({id})});
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 0);
}
