// Icon buttons, hyperlinks, browse edits, step buttons and label styles.
#include "ControlsFixture.h"

#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "widgets/BrowseEdit.h"
#include "widgets/HyperLink.h"
#include "widgets/IconButton.h"
#include "widgets/LabelStyle.h"
#include "widgets/StepButtons.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

using controlstest::ControlsTest;

namespace {

// A transparent 32x32 pixmap with one filled disc. The disc's colour (220, 20, 20) passes the test
// in hasRed, which wants red above 180 and green and blue below 80. If this colour changes, those
// limits must still admit it.
QIcon redIcon()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(QColor(220, 20, 20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    // The painter is ended before the pixmap is copied into the icon, so nothing is still painting
    // on it at that moment.
    painter.end();
    return QIcon(p);
}

// Stops at the first pixel that is clearly red. A grey pixel has three equal channels, so it can't
// be above 180 and below 80 at once, whatever its brightness; that is how a greyed icon is told
// from a coloured one. An image with no pixels gives false.
bool hasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

class KitControlsIconButton : public ControlsTest {};

// Each state is judged from a grab of the button itself, searched with hasRed. The second button
// in the window is there to hold the focus while the icon button is expected to be grey.
TEST_F(KitControlsIconButton, AutoGrayShowsColourOnlyWhenLit)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* other = new QPushButton(QStringLiteral("Outro"));
    auto* ok = new kit::IconButton(QStringLiteral("Aplicar"));
    ok->SetIcon(redIcon(), true);
    layout->addWidget(other);
    layout->addWidget(ok);
    window.show();
    other->setFocus();
    // Lets the pending show, layout and focus events run before the grab, so that the picture is
    // of the settled state.
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasRed(ok->grab().toImage())) << "grey while neither hovered nor focused";
    ok->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasRed(ok->grab().toImage())) << "in colour with the focus";

    auto* plain = new kit::IconButton(QStringLiteral("Fechar"));
    plain->SetIcon(redIcon(), false);
    layout->addWidget(plain);
    // A widget added to the layout of a window already on screen is shown through a queued call,
    // so events must run before it is grabbed and later given the focus.
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasRed(plain->grab().toImage()));

    // Icon over the caption: taller, and as wide as the caption needs.
    const QSize beside = plain->sizeHint();
    // The earlier hint was taken before this call, with the icon beside the caption, so the two
    // heights compare the same button in both arrangements.
    plain->SetAlign(kit::IconButton::IconAbove);
    EXPECT_GT(plain->sizeHint().height(), beside.height());
    EXPECT_GE(plain->sizeHint().width(), plain->fontMetrics().horizontalAdvance(QStringLiteral("Fechar")));
    QSignalSpy clicked(plain, &QPushButton::clicked);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

class KitControlsHyperLink : public ControlsTest {};

// The responder is created before the first click, so its list holds the launches from the start
// and the later checks can use running totals: 3 after one mouse click and two keys, and still 3
// at the end.
TEST_F(KitControlsHyperLink, ClickOrKeyOpensItsAddress)
{
    fw::LaunchResponder launches;
    kit::HyperLink link(QStringLiteral("suporte@quoral.com.br"));
    link.SetURL(QStringLiteral("mailto:suporte@quoral.com.br"));
    showAndFocus(&link);
    QSignalSpy clicked(&link, &kit::HyperLink::clicked);
    EXPECT_FALSE(link.IsVisited());

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, link.height() / 2));
    QTest::keyClick(&link, Qt::Key_Space);
    QTest::keyClick(&link, Qt::Key_Return);
    // An assertion that ends the test, because the next line indexes the first call.
    ASSERT_EQ(launches.calls().size(), 3u);
    EXPECT_EQ(launches.calls()[0].url, QUrl(QStringLiteral("mailto:suporte@quoral.com.br")));
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_TRUE(link.IsVisited());

    // A click beside the text is no click on the link.
    link.resize(link.sizeHint().width() + 200, link.height());
    // The label is now 200 pixels wider than its hint: with a hint of 120 it is 320 wide and the
    // click lands at x = 315, well past the text.
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(link.width() - 5, link.height() / 2));
    EXPECT_EQ(launches.calls().size(), 3u);

    // Without an address it shows the text and opens nothing.
    kit::HyperLink bare(QStringLiteral("Fórum"));
    showAndFocus(&bare);
    QTest::keyClick(&bare, Qt::Key_Return);
    EXPECT_EQ(launches.calls().size(), 3u);
}

class KitControlsBrowseEdit : public ControlsTest {};

// Each answer or cancel is set before the action that opens the chooser, and the text is checked
// right after that action without running events, so the choice must be in place when the key or
// trigger returns.
TEST_F(KitControlsBrowseEdit, ChoosesAFolderOrFileThroughTheFileDialogService)
{
    fw::FileDialogResponder dialogs;
    const QString folder = dir.filePath(QStringLiteral("Fotos"));
    QDir().mkpath(folder);
    kit::BrowseEdit edit;
    edit.SetBrowseStyle(kit::BrowseEdit::Folder);
    edit.setText(dir.path());
    showAndFocus(&edit);
    QSignalSpy chosen(&edit, &kit::BrowseEdit::pathChosen);

    dialogs.answer(folder);
    QTest::keyClick(&edit, Qt::Key_F4);
    // The edit shows the path with the platform's separators, while the responder was given Qt's
    // forward slashes, hence the conversion.
    EXPECT_EQ(edit.text(), QDir::toNativeSeparators(folder));
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, fw::FileDialogCall::Folder);
    EXPECT_EQ(dialogs.calls()[0].path, dir.path()) << "starts at the folder typed";
    EXPECT_EQ(chosen.count(), 1);

    // Cancel keeps the text; Alt+Down opens the chooser too; the button does as well.
    dialogs.cancel();
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(edit.text(), QDir::toNativeSeparators(folder));
    EXPECT_EQ(dialogs.calls().size(), 2u);

    // A typed folder that does not exist starts the chooser at the nearest one above it.
    edit.setText(folder + QStringLiteral("/nao/existe"));
    dialogs.cancel();
    edit.browseAction()->trigger();
    // Both missing levels, "nao" and "existe", are dropped, which leaves the folder created at the
    // top of the test.
    EXPECT_EQ(dialogs.calls().back().path, folder);

    edit.SetBrowseStyle(kit::BrowseEdit::OpenFile);
    edit.SetDlgFilter(QStringLiteral("Planilhas (*.xlsx)|*.xlsx||"));
    dialogs.answer(dir.filePath(QStringLiteral("dados.xlsx")));
    EXPECT_TRUE(edit.Browse());
    EXPECT_EQ(dialogs.calls().back().kind, fw::FileDialogCall::Open);
    // The expected filter comes from the same converter, so this checks that the filter is passed
    // on converted, not how the converted text is spelled.
    EXPECT_EQ(dialogs.calls().back().filter, fw::qtFilter(QStringLiteral("Planilhas (*.xlsx)|*.xlsx||")));
    EXPECT_EQ(edit.text(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("dados.xlsx"))));
}

class KitControlsStepButtons : public ControlsTest {};

// Two signals are told apart here: deltaPos reports each step asked for, posChanged only a
// position that really changed.
TEST_F(KitControlsStepButtons, StepsWithinItsRangeFromKeysAndButtons)
{
    kit::StepButtons steps;
    steps.SetRange(0, 3);
    EXPECT_EQ(steps.sizeHint(), QSize(28, 20));
    showAndFocus(&steps);
    QSignalSpy deltas(&steps, &kit::StepButtons::deltaPos);
    QSignalSpy moved(&steps, &kit::StepButtons::posChanged);

    // From 0 the five presses give positions 1, 2, 3, 3, 3: five steps reported, three changes of
    // position.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&steps, Qt::Key_Right);
    EXPECT_EQ(steps.GetPos(), 3);
    EXPECT_EQ(deltas.count(), 5) << "every step is reported, also at the end";
    // Index 4 is the fifth press, made with the position already at 3. It carries that position
    // and a step of +1, though nothing moves.
    EXPECT_EQ(deltas.at(4).at(0).toInt(), 3);
    EXPECT_EQ(deltas.at(4).at(1).toInt(), 1);
    EXPECT_EQ(moved.count(), 3);

    QTest::keyClick(&steps, Qt::Key_Home);
    EXPECT_EQ(steps.GetPos(), 0);
    QTest::keyClick(&steps, Qt::Key_Left);
    EXPECT_EQ(steps.GetPos(), 0);
    EXPECT_EQ(deltas.last().at(1).toInt(), -1);

    // The range narrowing takes the position with it.
    steps.SetPos(3);
    steps.SetRange(0, 1);
    // Position 3 lies outside the new range 0 to 1 and is brought to its upper end.
    EXPECT_EQ(steps.GetPos(), 1);
}

class KitControlsLabelStyle : public ControlsTest {};

// The same style object is set up three times on one label, and each call builds on the font the
// one before left, so the order of the calls matters.
TEST_F(KitControlsLabelStyle, LaterSetupsChangeOnlyWhatTheyAskFor)
{
    QLabel label(QStringLiteral("Responsável pela vistoria"));
    const QFont original = label.font();
    kit::LabelStyle style;
    style.Setup(&label, Qt::black, Qt::white);
    EXPECT_EQ(label.font(), original) << "no font attribute: the control keeps its font";
    EXPECT_FALSE(style.font().has_value());

    style.Setup(&label, Qt::black, Qt::white, QStringLiteral("Verdana"), 9.75f, true, true);
    EXPECT_EQ(label.font().family(), QStringLiteral("Verdana"));
    // 9.75 is exact in binary, so passing it as a float loses nothing and the comparison as
    // doubles holds.
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 9.75);
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().italic());

    // Size 0 and the empty family leave 9.75 and Verdana as they were. The flags don't act alike:
    // false for bold keeps the weight set before, while false for italic clears it.
    style.Setup(&label, Qt::red, Qt::yellow, QString(), 0, false, false, false, true);
    EXPECT_TRUE(label.font().bold()) << "bold false keeps the weight";
    EXPECT_FALSE(label.font().italic());
    EXPECT_TRUE(label.font().underline());
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 9.75);
    EXPECT_EQ(style.textColor(), QColor(Qt::red));
    // Compared with a fresh label's palette: red and yellow were passed in, yet the label's own
    // colours are unchanged and the text colour is read from the style.
    EXPECT_EQ(label.palette(), QLabel().palette()) << "colours are kept, not applied";
}

// Lays the controls out in one window for a picture and checks no values itself. The widgets are
// created without a parent and get the window as theirs through the layouts, so it frees them when
// it goes out of scope.
TEST_F(KitControlsIconButton, Screenshot)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* links = new QVBoxLayout;
    auto* site = new kit::HyperLink(QStringLiteral("www.quoral.com.br"));
    site->SetURL(QStringLiteral("https://www.quoral.com.br"));
    auto* mail = new kit::HyperLink(QStringLiteral("suporte@quoral.com.br"));
    mail->SetURL(QStringLiteral("mailto:suporte@quoral.com.br"));
    links->addWidget(site);
    links->addWidget(mail);
    // The links were added while their layout stood alone; joining it to the window's layout is
    // what makes them children of the window. The same holds for the row of buttons below.
    layout->addLayout(links);
    auto* browse = new kit::BrowseEdit;
    browse->setText(QStringLiteral("/home/avaliador/Documentos/Quoral/Dados"));
    layout->addWidget(browse);
    auto* row = new QHBoxLayout;
    auto* steps = new kit::StepButtons;
    steps->SetRange(0, 5);
    steps->SetPos(2);
    row->addWidget(new QLabel(QStringLiteral("Variável x")));
    row->addWidget(steps);
    row->addStretch(1);
    auto* apply = new kit::IconButton(QStringLiteral("Aplicar"));
    apply->SetIcon(redIcon(), true);
    auto* close = new kit::IconButton(QStringLiteral("Fechar"));
    close->SetIcon(redIcon());
    close->SetAlign(kit::IconButton::IconAbove);
    row->addWidget(apply);
    row->addWidget(close);
    layout->addLayout(row);
    quoraltest::screenshot(&window, QStringLiteral("kit-controls-buttons"), QSize(420, 200));
}

} // namespace
