// The photo pane and the photo effects when the system refuses thread starts (a machine at its
// thread limit): every thumbnail still arrives, the pane loads again on the next selection, an
// effect still applies, and nothing waits for a thread that never started.

#include "reports/photos/EfeitosFoto.h"
#include "reports/photos/FotosDoc.h"
#include "reports/photos/ImageToolView.h"

#include "framework/Document.h"
#include "framework/Worker.h"
#include "support/RefusedThreads.h"

#include <QCoreApplication>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool branco(QRgb p)
{
    return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250;
}

// Handles events until `done`; the events the awaited work posts end the wait.
template <class Done>
void processUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct FotoThreads : testing::Test {
    void SetUp() override
    {
        // As the application does at start-up: Qt's image work never waits for a refused thread.
        fw::reserveQtPoolThreads();
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + u'/';
        for (int i = 0; i < 5; ++i) {
            QImage img(640, 480, QImage::Format_RGB32);
            img.fill(qRgb(200, 30 + 20 * i, 30));
            QPainter p(&img);
            p.fillRect(0, 0, 160, 120, qRgb(30, 160, 30));
            p.end();
            nomes << QStringLiteral("foto%1.png").arg(i);
            ASSERT_TRUE(img.save(pasta + nomes.back()));
        }
        doc = new fw::Document;
        doc->m_bAutoDelete = false;
        fotos = new CFotosDoc(doc);
        view = new CImageToolView(doc);
        view->resize(640, 200);
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        delete view;
        delete doc;
    }
    // Lists the photos as a record selection does and waits until the pane has them all.
    void carregar(const QStringList& lista, const std::string& what)
    {
        fotos->CarregarFotos(lista, pasta, QString());
        processUntil([this] { return !view->Carregando(); });
        ASSERT_EQ(view->modelo()->rowCount(), lista.size()) << what;
        for (int i = 0; i < lista.size(); ++i) {
            const QImage icone = view->modelo()->item(i)->icon().pixmap(QSize(100, 90)).toImage();
            EXPECT_FALSE(branco(icone.pixel(50, 45))) << what << ": thumbnail " << i << " arrived";
        }
    }

    QTemporaryDir dir;
    QString pasta;
    QStringList nomes;
    fw::Document* doc = nullptr;
    CFotosDoc* fotos = nullptr;
    CImageToolView* view = nullptr;
};

} // namespace

TEST_F(FotoThreads, ThePaneLoadsEveryThumbnailWhateverIsRefusedAndAgainOnTheNextSelection)
{
    struct Case {
        int allowed;
        RefusedThreads::Kind kind;
        const char* what;
    };
    for (const Case c : {Case{0, RefusedThreads::Kind::From, "every start refused"},
                         Case{1, RefusedThreads::Kind::From, "all but the first start refused"},
                         Case{0, RefusedThreads::Kind::Only, "the first start refused"},
                         Case{1, RefusedThreads::Kind::Only, "the second start refused"}}) {
        {
            RefusedThreads refused(c.allowed, c.kind);
            carregar(nomes, c.what);
            if (c.allowed == 0) {
                EXPECT_GE(refused.refused(), 1) << c.what;
            }
        }
        // The next record's photos, with threads to be had again.
        carregar(nomes.mid(1, 2), c.what);
        carregar({}, c.what);
    }
}

TEST_F(FotoThreads, AnEffectAppliesWhateverStartIsRefused)
{
    carregar(nomes, "loading");
    view->lista()->setCurrentIndex(view->modelo()->index(0, 0));
    ASSERT_TRUE(fotos->estado().TemImagem());
    QRgb antes = 0;
    int historico = 0;
    const int starts = forEachRefusal(
        [&] {
            antes = fotos->estado().m_pImagemAtual.pixel(320, 240);
            historico = fotos->estado().m_nHistorico;
        },
        [&](const std::string& what) {
            doc->SendCommand(fotos::ID_NEGATIVO);
            processUntil([this] { return !fotos->estado().Ocupado(); });
            EXPECT_NE(fotos->estado().m_pImagemAtual.pixel(320, 240), antes) << what;
            EXPECT_EQ(fotos->estado().m_nHistorico, std::min(historico + 1, 8)) << what;
            EXPECT_TRUE(fotos->estado().EfeitosHabilitados()) << what;
        });
    EXPECT_EQ(starts, 1) << "the effect runs on a worker of its own";
}
