// The records side as the user meets it in the whole program: the database window's commands
// from the moment it shows, and a changed report when the program closes through its own event
// loop.

#include "ProgramFixture.h"

#include "ChildFrame.h"
#include "DatabaseIds.h"
#include "QuoralDoc.h"
#include "ReportView.h"

#include "framework/Dialog.h"
#include "framework/DocTemplate.h"
#include "framework/Ids.h"
#include "framework/ProgramFolder.h"
#include "platform/database/Connection.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "reports/photos/ImageToolView.h"
#include "richtext/Editor.h"
#include "widgets/ReportControl.h"
#include "widgets/TaskPanel.h"

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

namespace {

class RecordsWindows : public programtest::ProgramFixture {};

// The user's database with the company registered and one address, in place before the start.
class DatabaseWindow : public programtest::ProgramFixture {
protected:
    void beforeStart() override
    {
        sql::Connection conn;
        conn.Open(QStringLiteral("Dbq=") + placeUserDatabase());
        conn.execute(QStringLiteral("INSERT INTO TabAux_Endereco (UF, Municipio, Numero) VALUES (25, 1, '100')"));
    }

    CQuoralDoc* database() const
    {
        for (fw::Document* d : app->documents())
            if (auto* doc = qobject_cast<CQuoralDoc*>(d))
                return doc;
        return nullptr;
    }

    bool enabled(int id)
    {
        app->updateCommandUI();
        return app->action(id)->isEnabled();
    }
};

} // namespace

// The database window offers its document's commands as soon as it shows: a table chosen in the
// task panel, no click into the list, and the GEO buttons, the database's properties and the
// survey download work; the geocoding dialog closed by "Fechar" or by Esc leaves them so.
TEST_F(DatabaseWindow, DocumentCommandsWorkWithoutAClickIntoTheList)
{
    CQuoralDoc* doc = database();
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = doc->GetChildFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveView(), nullptr); // as the window starts

    const int commands[] = {dbid::ID_GEOCODIFICAR, dbid::ID_EXIBIR_ENDERECO_MAPA, dbid::ID_PROPRIEDADES_BANCO_DADOS,
                            dbid::ID_CONECTAR_WEB};
    for (int id : commands)
        EXPECT_TRUE(enabled(id)) << id << " at start";

    kit::TaskPanel* panel = frame->m_wndTaskPanel;
    kit::TaskPanelGroupItem* apartamentos = panel->FindItem(139);
    ASSERT_NE(apartamentos, nullptr);
    panel->ensureVisible(apartamentos);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(apartamentos).center());
    settle();
    ASSERT_EQ(frame->m_nTpImovel, 1);
    EXPECT_EQ(frame->GetActiveView(), nullptr);
    for (int id : commands)
        EXPECT_TRUE(enabled(id)) << id << " with the apartments listed";

    for (const bool escape : {false, true}) {
        bool closed = false;
        onDialog = [&](QDialog* dialog) {
            if (dialog->windowTitle() != QStringLiteral("Geocodificação de endereços"))
                return;
            // An address picked in the dialog's own list, then the dialog closed.
            auto* enderecos = dialog->findChildren<kit::ReportControl*>().value(0);
            ASSERT_NE(enderecos, nullptr);
            QTest::mouseClick(enderecos->viewport(), Qt::LeftButton, {}, QPoint(60, 10));
            if (escape) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Fechar"))
                        QTest::mouseClick(b, Qt::LeftButton);
            }
            closed = !dialog->isVisible();
        };
        click(dbid::ID_GEOCODIFICAR);
        EXPECT_TRUE(closed) << (escape ? "Esc" : "Fechar");
        EXPECT_EQ(app->mainFrame()->MDIGetActive(), frame);
        for (int id : commands)
            EXPECT_TRUE(enabled(id)) << id << " after the dialog closed by " << (escape ? "Esc" : "Fechar");
    }
    EXPECT_EQ(dialogs.count(QStringLiteral("Geocodificação de endereços")), 2);
}

// Commands that need the company, given before its question shows (a double click on the
// import, the export behind it) run inside the question's loop: one question stands.
TEST_F(RecordsWindows, TheCompanyQuestionStandsOnceWhateverCommandsWait)
{
    const QString question = QStringLiteral("Antes de utilizar o banco de dados, você deverá cadastrar a sua empresa!");
    int standing = 0;
    int most = 0;
    boxes.whileShown([&] {
        most = std::max(most, ++standing);
        settle();
        --standing;
    });
    // The apartments listed, so that their export is offered.
    CQuoralDoc* doc = nullptr;
    for (fw::Document* d : app->documents())
        if (auto* q = qobject_cast<CQuoralDoc*>(d))
            doc = q;
    ASSERT_NE(doc, nullptr);
    kit::TaskPanel* panel = doc->GetChildFrame()->m_wndTaskPanel;
    kit::TaskPanelGroupItem* apartamentos = panel->FindItem(139);
    ASSERT_NE(apartamentos, nullptr);
    panel->ensureVisible(apartamentos);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(apartamentos).center());
    settle();
    boxes.clear();
    app->updateCommandUI();
    int given = 0;
    for (const int id : {dbid::ID_IMPORTAR_PLANILHA, dbid::ID_IMPORTAR_PLANILHA, dbid::ID_EXPORTAR_PLANILHAS}) {
        QAction* a = app->action(id);
        ASSERT_NE(a, nullptr);
        if (a->isEnabled()) {
            a->trigger();
            ++given;
        }
    }
    ASSERT_GE(given, 3);
    settle();
    settle();
    EXPECT_EQ(most, 1);
    int asked = 0;
    for (const fw::MessageBoxCall& c : boxes.calls())
        asked += c.text == question;
    EXPECT_EQ(asked, 1);
}

// Closing the program with a changed report asks once; answered "Não", the report window goes
// without showing itself outside the main window and without asking again when the event loop
// closes the remaining windows.
TEST_F(RecordsWindows, ClosingTheProgramWithAChangedReportAsksOnce)
{
    auto* report = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    ASSERT_NE(report, nullptr);
    settle();
    auto* editor = report->GetTerView()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("texto"));
    settle();
    ASSERT_TRUE(report->IsModified());

    QStringList shownWhileAsking;
    boxes.whileShown([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != frame())
                shownWhileAsking << QString::fromLatin1(w->metaObject()->className());
    });
    boxes.answers({fw::IDNO, fw::IDNO});
    const int calls = int(boxes.calls().size());
    // "Sair" as the user gives it, with the program's own event loop running. (A loop that never
    // ends is the test's time-out; a clock of its own would fail a slow machine.)
    QTimer::singleShot(0, [this] { app->SendCommand(fw::ID_APP_EXIT); });
    EXPECT_EQ(QApplication::exec(), 0);
    // The last window's close also posted a quit, which would end every event loop of the
    // tests after this one.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);

    QStringList asked;
    for (size_t i = calls; i < boxes.calls().size(); ++i)
        asked << boxes.calls()[i].text;
    EXPECT_EQ(asked.join(u'|').toStdString(), "Salvar alterações em Relatório1?");
    EXPECT_EQ(shownWhileAsking.join(u'|').toStdString(), "");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QMdiSubWindow*>(w)) << "detached report window";
}

// The photo strip below the record list shows the photos of the record the user makes current,
// by a click or by the keys, also after a report window or a preview was shown and minimised: a
// record without photos shows none.
TEST_F(DatabaseWindow, ThePhotoStripFollowsTheCurrentRecordWhateverWindowsWereShown)
{
    CQuoralDoc* doc = database();
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = doc->GetChildFrame();
    ASSERT_NE(frame, nullptr);
    QImage foto(320, 240, QImage::Format_RGB32);
    foto.fill(qRgb(40, 90, 160));
    ASSERT_TRUE(foto.save(QDir(app->m_strFotosPath).filePath(QStringLiteral("1_Apto_F1.JPG"))));
    // Two apartments at the address of the database: the first with a photo, the second without.
    sql::Connection& conn = *doc->m_pConnection;
    for (const QVariant& nome : {QVariant(QStringLiteral("1_Apto_F1.JPG")), QVariant()}) {
        const auto inserir = [&conn](const QString& sql, const QVariantList& valores = {}) {
            conn.execute(sql, valores);
            return conn.lastInsertId();
        };
        const qint64 endereco = inserir(QStringLiteral("INSERT INTO TabAux_Endereco (UF, Municipio, Bairro, "
                                                       "Logradouro_Tipo, Logradouro_Tratamento, Logradouro_Nome, "
                                                       "Numero) VALUES (25, 1, 2, 1, 0, 1, '100')"));
        const qint64 evento = inserir(QStringLiteral("INSERT INTO TabAux_Evento (Tipo_Negocio, Origem_Informacao, "
                                                     "Preco_total) VALUES (1, 1, 250000)"));
        const qint64 condominio = inserir(QStringLiteral("INSERT INTO TabAux_Condominio (Nome_Condominio) VALUES ('J')"));
        const qint64 vistoria =
            inserir(QStringLiteral("INSERT INTO TabAux_Vistoria (Foto1_Loc, Imovel_Vistoriado) VALUES (?, -1)"), {nome});
        const qint64 laudo = inserir(QStringLiteral("INSERT INTO TabAux_Laudo_Avaliacao (Solicitante) VALUES ('B')"));
        inserir(QStringLiteral("INSERT INTO TAB_Apartamentos (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, "
                               "Id_Laudo) VALUES (?, ?, ?, ?, ?)"),
                {endereco, evento, condominio, vistoria, laudo});
    }
    frame->SendCommand(241);
    settle();
    CReportView* lista = doc->GetReportView();
    ASSERT_EQ(lista->GetRecordsCtrl().GetRows()->GetCount(), 2);
    auto* fotos = qobject_cast<CImageToolView*>(frame->m_pImageView.data());
    ASSERT_NE(fotos, nullptr);
    const auto clicar = [&](int linha) {
        kit::ReportControl& c = lista->GetRecordsCtrl();
        const QRect r = c.visualRect(c.model()->index(linha, 1));
        QTest::mouseClick(c.viewport(), Qt::LeftButton, {}, r.center());
        settle();
        return fotos->modelo()->rowCount();
    };
    // One row has the photo and the other none, in the list's order.
    const int primeira = clicar(0), segunda = clicar(1);
    ASSERT_EQ(primeira + segunda, 1);
    EXPECT_EQ(clicar(0), primeira);

    auto* report = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    ASSERT_NE(report, nullptr);
    settle();
    report->frames().front()->subWindow()->showMaximized();
    settle();
    report->frames().front()->subWindow()->showMinimized();
    settle();
    EXPECT_EQ(clicar(1), segunda);
    EXPECT_EQ(clicar(0), primeira);
    // The valuation report's preview, minimised and then closed.
    {
        QDir().mkpath(fw::ProgramPath(QStringLiteral("Report")));
        for (const QString& f : QDir(QStringLiteral(QUORAL_BIN_DIR "/Report")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(QUORAL_BIN_DIR "/Report/") + f, fw::ProgramPath(QStringLiteral("Report/") + f));
        fw::ModalDialogHook hook([](QDialog* d) {
            d->showMinimized();
            QCoreApplication::processEvents();
            d->reject();
        });
        frame->SendCommand(32643);
        settle();
        EXPECT_EQ(hook.count(), 1);
        EXPECT_EQ(clicar(1), segunda);
        EXPECT_EQ(clicar(0), primeira);
        // The list's own preview.
        frame->SetActiveView(lista);
        lista->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
        settle();
        EXPECT_EQ(hook.count(), 2);
    }
    // The keys that move the current row move the photos with it.
    const auto tecla = [&](Qt::Key key) {
        kit::ReportControl& c = lista->GetRecordsCtrl();
        c.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&c, key);
        settle();
        return fotos->modelo()->rowCount();
    };
    clicar(0);
    EXPECT_EQ(tecla(Qt::Key_PageDown), segunda);
    EXPECT_EQ(tecla(Qt::Key_PageUp), primeira);
    EXPECT_EQ(clicar(1), segunda);
    EXPECT_EQ(clicar(0), primeira);
    EXPECT_EQ(clicar(1), segunda);
    report->SetModifiedFlag(false);
}

