// The photo pane inside the property-database window, on a copy of the shipped database.

#include "app/database/DatabaseFixture.h"

#include "reports/photos/FotosDoc.h"
#include "reports/photos/ImageToolView.h"
#include "reports/photos/RegistrarFotos.h"

#include "support/Screenshot.h"
#include "support/Prazo.h"

#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>

using namespace dbtest;

// Runs the photo pane inside a real database window, from stored record to undo count. The fixture
// adds the photo handlers on top of the database setup. The test then saves two photos, selects
// their record, waits for the pane to load them and sends commands through the frame.
class FotoJanela : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Must come before abrir(): the document hook registered here attaches the CFotosDoc that
        // the test later fetches with de(doc).
        RegistrarFotos();
        registered.insert(registered.end(), {shell::PhotoView, shell::CarregarFotos, shell::DocumentHandlers});
    }
};

TEST_F(FotoJanela, FotoShellSelectionFillsThePaneAndCommandsReachIt)
{
    const QString pasta = app->m_strFotosPath;
    QImage foto(640, 480, QImage::Format_RGB32);
    foto.fill(qRgb(40, 90, 160));
    ASSERT_TRUE(foto.save(pasta + QStringLiteral("1_Apto_F1.JPG")));
    // scaled() ignores the aspect ratio by default, so the 640x480 image becomes exactly 300x400,
    // a portrait photo.
    ASSERT_TRUE(foto.scaled(300, 400).save(pasta + QStringLiteral("1_apto_f3.png")));
    Imovel m;
    // The empty middle name gets no row: three names give two rows, and the third name lands in
    // row 1.
    m.fotos = {QStringLiteral("1_Apto_F1.JPG"), QString(), QStringLiteral("1_apto_f3.png")};
    inserir(1, m);

    CQuoralDoc* doc = abrir();
    ASSERT_TRUE(doc);
    selecionar(doc, 1);
    CChildFrame* frame = doc->GetChildFrame();
    auto* pane = qobject_cast<CImageToolView*>(frame->m_pImageView.data());
    ASSERT_TRUE(pane) << "the photo pane sits below the record list";
    CFotosDoc* fotos = CFotosDoc::de(doc);
    ASSERT_TRUE(fotos);

    doc->GetReportView()->ExibirDadosRegistro(0);
    ASSERT_TRUE(QTest::qWaitFor([pane] { return !pane->Carregando(); }, quoraltest::limiteMs(5000)));
    settle();
    ASSERT_EQ(pane->modelo()->rowCount(), 2);
    EXPECT_EQ(pane->modelo()->item(0)->text(), QStringLiteral("1_Apto_F1.JPG"));
    EXPECT_EQ(pane->modelo()->item(1)->text(), QStringLiteral("1_apto_f3.png"));

    pane->lista()->setCurrentIndex(pane->modelo()->index(0, 0));
    EXPECT_TRUE(fotos->estado().TemImagem());
    // With the record list active, the preview and the effects still reach the photos.
    frame->SetActiveView(doc->GetReportView());
    frame->SendCommand(32605);
    EXPECT_TRUE(pane->PreviewVisivel());
    EXPECT_TRUE(habilitado(32561));
    frame->SendCommand(32561);
    // The effect runs on a worker and undo stays disabled meanwhile, so the count is read only
    // after it ends.
    fotos->AguardarEfeito();
    fw::CmdUI undo(57643);
    main->UpdateCommand(undo);
    EXPECT_EQ(undo.text(), QStringLiteral("Undo (1)"));
    quoraltest::screenshot(main, QStringLiteral("foto_janela"));
    // The same command toggles, so this second one hides the preview again.
    frame->SendCommand(32605);
}
