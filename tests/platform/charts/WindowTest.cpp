// The chart as a window and as a file: creation in a view, repainting once per fill, copying
// to the clipboard and saving a picture without ever losing the old one.

#include "ChartFixture.h"

#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "platform/files/Reason.h"
#include "support/CancelarJanela.h"
#include "support/ShareCalada.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <sys/resource.h>

namespace {

const QColor kRed(255, 0, 0);

TEST(ChartsWindow, CreateMakesAChildNamedByItsIdWithAStripTheOwnerLaysOut)
{
    QWidget view;
    view.resize(800, 600);
    view.show();
    CPlotvia chart;
    ASSERT_TRUE(chart.Create(&view, QRect(), 6059));
    EXPECT_EQ(chart.parentWidget(), &view);
    EXPECT_EQ(chart.objectName(), QStringLiteral("6059"));
    EXPECT_TRUE(chart.isVisible());
    ASSERT_NE(chart.GetStrip(), nullptr);
    EXPECT_EQ(chart.GetStrip()->parentWidget(), &view);
    EXPECT_TRUE(chart.GetStrip()->size().isEmpty()) << "nothing shows until the owner places it";

    // The residual views' layout: the strip 30 pixels high above the chart.
    chart.GetStrip()->setGeometry(0, 300, 400, 30);
    chart.setGeometry(0, 330, 400, 270);
    EXPECT_EQ(chart.GetStrip()->findChildren<QToolButton*>().size(), 2);

    // A focus stop, so the copy command can tell the chart has the focus.
    chart.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(chart.hasFocus());
}

TEST(ChartsWindow, StripSavesThePictureWhereTheUserChose)
{
    QTemporaryDir dir;
    QWidget view;
    CPlotvia chart;
    chart.Create(&view, QRect(0, 30, 300, 200), 6060);
    fw::FileDialogResponder files;
    files.answer(dir.filePath(QStringLiteral("grafico.png")));
    auto buttons = chart.GetStrip()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("grafico.png"))).size(), QSize(300, 200));

    // A folder that does not exist: the user is told, nothing is written.
    fw::MessageBoxResponder boxes;
    files.answer(dir.filePath(QStringLiteral("nao/existe.png")));
    buttons[1]->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("Não foi possível salvar")));
}

// "Salvar imagem…" to a share that stops answering at the flush of the new picture: the window
// "Salvar gráfico" shows while the share is silent, and its "Cancelar" ends the command without a
// word; once the share answers again and the writing given up has ended, the old picture is whole.
TEST(ChartsWindow, CancelarOfASaveTheShareHoldsKeepsTheOldPicture)
{
    QTemporaryDir dir;
    const QString fundo = dir.filePath(QStringLiteral("fundo"));
    ShareCalada share(dir.filePath(QStringLiteral("share")), fundo);
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    {
        QFile old(QDir(fundo).filePath(QStringLiteral("grafico.png")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("the old picture") == 15);
    }
    QWidget view;
    CPlotvia chart;
    chart.Create(&view, QRect(0, 30, 300, 200), 6061);
    fw::FileDialogResponder files;
    files.answer(dir.filePath(QStringLiteral("share/grafico.png")));
    fw::MessageBoxResponder boxes;
    share.calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_FSYNC; });
    auto buttons = chart.GetStrip()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    const quoraltest::Cancelado r = quoraltest::cancelarJanela(
        QStringLiteral("Salvar gráfico"), [&] { buttons[1]->click(); }, [&] { share.voltar(); });
    EXPECT_TRUE(r.cancelado) << "no \"Salvar gráfico\" window answered while the share was silent";
    EXPECT_FALSE(r.peloPrazo) << "the command waited for the share after Cancelar";
    EXPECT_GT(share.retidos(), 0);
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QDir(fundo).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("grafico.png")}; },
        quoraltest::limiteMs(5000)));
    QFile old(QDir(fundo).filePath(QStringLiteral("grafico.png")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old picture"));
}

TEST(ChartsWindow, FollowsTheLooksOnScreenAndDrawsOnWhitePaper)
{
    CPlotvia chart;
    QPalette dark = chart.palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x21, 0x24));
    dark.setColor(QPalette::Text, QColor(0xE8, 0xEA, 0xED));
    chart.setPalette(dark);
    chart.resize(400, 300);
    chart.Title_Header(QStringLiteral("Distância de Cook"), true, 8, true);
    chart.show();
    QApplication::processEvents();
    const QImage screen = chart.grab().toImage();
    EXPECT_TRUE(chartstest::near(screen.pixel(5, 150), QColor(0x20, 0x21, 0x24), 6));
    EXPECT_GT(chartstest::find(screen, QColor(0xE8, 0xEA, 0xED), QRect(0, 0, 400, 30), 40).count, 20) << "a light title";

    const QImage paper = chartstest::render(chart, QSize(400, 300));
    EXPECT_TRUE(chartstest::near(paper.pixel(5, 150), Qt::white, 2));
    EXPECT_GT(chartstest::inkIn(paper, QRect(0, 0, 400, 30)), 20) << "a dark title";
}

TEST(ChartsRepaint, AFillWithAutomaticRepaintOffShowsOnlyWhenItIsSwitchedOn)
{
    CPlotvia chart;
    chart.resize(400, 300);
    chart.show();
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_Point_Pointer(s, 1, 6, 6, true, true, 0, 0);
    QApplication::processEvents();

    chart.SetAutoRepaint(false);
    for (int i = 0; i < 50; ++i)
        chart.Series_AddXY(s, i, i % 7, QString(), fw::toColorRef(kRed));
    QApplication::processEvents();
    EXPECT_EQ(chartstest::find(chart.grab().toImage(), kRed).count, 0) << "nothing of the fill shows yet";

    chart.SetAutoRepaint(true);
    QApplication::processEvents();
    EXPECT_GT(chartstest::find(chart.grab().toImage(), kRed).count, 500);

    // With repainting on, changes show after the event loop runs.
    chart.Series_Clear(s);
    QApplication::processEvents();
    EXPECT_EQ(chartstest::find(chart.grab().toImage(), kRed).count, 0);
}

// A large point series is drawn from stamps placed in device pixels; they land where the true
// shapes of a small series do, whichever way the chart is painted: as a child some way down its
// window, onto a screen of twice the pixels, into a shifted painter (a page of a preview).
TEST(ChartsRepaint, LargeSeriesLandWhereSmallOnesDoWhereverTheChartIsPainted)
{
    struct Way {
        const char* name;
        std::function<QImage(QWidget& window, CPlotvia& chart)> paint;
        QPoint origin; // where the chart's corner lands in the picture
    };
    static const QPoint below(0, 330);
    const std::vector<Way> ways = {
        {"grabbed with its window", [](QWidget& w, CPlotvia&) { return w.grab().toImage(); }, below},
        {"rendered at twice the pixels",
         [](QWidget& w, CPlotvia&) {
             QImage image(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
             image.setDevicePixelRatio(2);
             image.fill(Qt::white);
             w.render(&image);
             image.setDevicePixelRatio(1);
             return image.scaled(w.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
         },
         below},
        {"drawn on a shifted page",
         [](QWidget& w, CPlotvia& c) {
             QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
             image.fill(Qt::white);
             QPainter painter(&image);
             painter.translate(below);
             c.Draw(painter, QRect(QPoint(0, 0), c.size()));
             return image;
         },
         below},
    };
    // One point, or 3 000 points on top of it (stamped): one blob either way, in one place.
    for (const int copies : {1, 3000}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(copies) + " points");
            QWidget window;
            window.resize(640, 630);
            CPlotvia chart;
            ASSERT_TRUE(chart.Create(&window, QRect(below, QSize(640, 300)), 6059));
            window.show();
            chart.SetAutoRepaint(false);
            const int s = chart.AddSeries(CPlotvia::Points);
            chart.Series_Point_Pointer(s, 1, 4, 4, true, false, 0, 1);
            for (int i = 0; i < copies; ++i)
                chart.Series_AddXY(s, 1.0, 1.0, QString(), fw::toColorRef(kRed));
            chart.Axis_Bottom_SetMinMax(0, 2);
            chart.Axis_Left_SetMinMax(0, 2);
            chart.SetAutoRepaint(true);
            QApplication::processEvents();

            const QImage picture = way.paint(window, chart);
            const chartstest::Blob inChart = chartstest::find(picture, kRed, QRect(way.origin, chart.size()), 60);
            const chartstest::Blob anywhere = chartstest::find(picture, kRed, QRect(), 60);
            EXPECT_GT(inChart.count, 20);
            EXPECT_EQ(anywhere.count, inChart.count) << "nothing lands outside the chart";
            static std::map<std::string, QPointF> single;
            if (copies == 1) {
                single[way.name] = inChart.centre;
            } else {
                const QPointF d = inChart.centre - single[way.name];
                EXPECT_LE(std::hypot(d.x(), d.y()), 1.5) << "the stamp sits where the shape does";
            }
        }
    }
}

TEST(ChartsExport, SavesThePictureAtTheChartsSize)
{
    QTemporaryDir dir;
    CPlotvia chart;
    chart.resize(500, 300);
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_AddXY(s, 1, 2, QStringLiteral("1"), fw::toColorRef(kRed));
    const QString path = dir.filePath(QStringLiteral("MyChart.png"));
    ASSERT_TRUE(chart.SaveToBitmapFile(path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    EXPECT_EQ(saved.size(), QSize(500, 300));
    EXPECT_GT(chartstest::find(saved, kRed, QRect(), 60).count, 5);
    // Saved again over it, and no temporary file left beside it.
    ASSERT_TRUE(chart.SaveToBitmapFile(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("MyChart.png")});

    EXPECT_FALSE(chart.SaveToBitmapFile(QString())) << "no temporary folder gave no name";
    EXPECT_FALSE(chart.SaveToBitmapFile(dir.filePath(QStringLiteral("nao/existe.png"))));

    // A picture marked read-only stays as it is, with the reason.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    int erro = 0;
    EXPECT_FALSE(chart.SaveToBitmapFile(path, &erro));
    EXPECT_EQ(files::reasonOf(erro), "o arquivo só pode ser lido, não alterado");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(ChartsExport, AWriteThatFailsHalfwayLeavesTheOldPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MyChart.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old picture");
    }
    CPlotvia chart;
    chart.resize(600, 400);
    const int s = chart.AddSeries(CPlotvia::Points);
    for (int i = 0; i < 200; ++i)
        chart.Series_AddXY(s, i, (i * 37) % 101, QString::number(i), CPlotvia::AutoColor);

    // The disk fills after a few bytes: every write beyond them fails.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = false;
    {
#if defined(__SANITIZE_ADDRESS__)
        // Qt's PNG writer leaves the function by libpng's longjmp when a write fails, past the
        // destructor of the scan line it converts: a leak of Qt's, not of the chart.
        __lsan::ScopedDisabler qtPngErrorPath;
#endif
        saved = chart.SaveToBitmapFile(path);
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old picture"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("MyChart.png")});
}

TEST(ChartsExport, CopiesAsVectorPictureAndAsBitmap)
{
    CPlotvia chart;
    chart.resize(420, 260);
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_AddXY(s, 1, 2, QString(), fw::toColorRef(kRed));
    chart.Series_AddXY(s, 2, 3, QString(), fw::toColorRef(kRed));
    chart.Title_Header(QStringLiteral("Distância de Cook"), false, 8, true);

    ASSERT_TRUE(chart.Export_CopyToClipboardMetafile(true));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("Dist")) << "texts stay texts";
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 420 260\""));
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(420, 260));

    ASSERT_TRUE(chart.Export_CopyToClipboardBitmap());
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    EXPECT_EQ(image.size(), QSize(420, 260));
    EXPECT_GT(chartstest::find(image, kRed).count, 10);
}

} // namespace
