// Markup texts: what they parse to, how they lay out and draw, and the label and list that show them.
#include "ControlsFixture.h"

#include "support/ModelTester.h"
#include "widgets/Markup.h"
#include "widgets/MarkupComboBox.h"
#include "widgets/MarkupLabel.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

using controlstest::ControlsTest;

namespace {

// Feeds markup strings to kit::Markup on its own, then to the label and the combo box that show
// them. The parse and layout tests compare plain text, measured sizes and link boxes, and judge
// drawing by painting into an image and counting pixels close to a colour. The widget tests share
// the same sample texts, but show the widget and process events before they read geometry or send
// input, because layout, resizing and popups take effect through the event loop.
const QString kTip = QStringLiteral(
    "<TextBlock>You can use <Bold>Markup</Bold> feature in <Run Foreground='Red'>TipOfTheDay</Run> dialog</TextBlock>");
// The inserted text goes into %1 as it is, without escaping. "Área" leaves the markup well formed,
// while "P&D" puts a bare ampersand in it, which the parse test uses to get a malformed source.
const QString kWarning = QStringLiteral(
    "<Border><TextBlock TextAlignment='Left' VerticalAlignment='Center' TextWrapping='Wrap' Foreground='Red'>"
    "A variável %1 é constante!</TextBlock></Border>");

// An entry of the found-models list: the number, then two correlations in bordered cells.
QString modelEntry(int n, double r1, double r2)
{
    // The first arg() fills %1, so the second finds %2 and %3 as the lowest places left and fills
    // both in one pass. Both correlations get four decimals: 0.965 becomes "0.9650". The
    // plain-text checks further down depend on this format.
    return QStringLiteral("<Grid><Grid.ColumnDefinitions><ColumnDefinition MinWidth='20'/>"
                          "<ColumnDefinition MinWidth='80'/><ColumnDefinition MinWidth='80'/></Grid.ColumnDefinitions>"
                          "<TextBlock Grid.Column='0' TextAlignment='Right' Foreground='Black' Margin='0,0,4,0'>%1</TextBlock>"
                          "<Border Grid.Column='1' BorderBrush='Green' BorderThickness='1' Margin='1'>"
                          "<TextBlock TextAlignment='Center' Foreground='Green'>%2</TextBlock></Border>"
                          "<Border Grid.Column='2' BorderBrush='Blue' BorderThickness='1' Margin='1'>"
                          "<TextBlock TextAlignment='Center' Foreground='Blue'>%3</TextBlock></Border></Grid>")
        .arg(n)
        .arg(QString::number(r1, 'f', 4), QString::number(r2, 'f', 4));
}

QImage render(const kit::Markup& m, QSize size, QColor background = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so without the fill stray values
    // could be counted as drawn colour.
    image.fill(background);
    QPainter p(&image);
    m.render(&p, QRect(QPoint(0, 0), size), QFont(), QPalette());
    return image;
}

// Counts the pixels of an area that come close to a colour. A null area means the whole image; a
// given one must lie inside the image, as nothing here clips it.
int countColour(const QImage& image, const QColor& colour, const QRect& area = QRect())
{
    const QRect r = area.isNull() ? image.rect() : area;
    int n = 0;
    // QRect's right() and bottom() are the last pixels inside it, hence the <= in both loops:
    // QRect(20, 0, 140, 40) covers x from 20 to 159.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 49, which takes in slightly blended pixels at the
            // edges of letters. For green (0, 128, 0) that accepts a green channel from 79 to 177,
            // so black text and a white ground stay out.
            if (std::abs(c.red() - colour.red()) < 50 && std::abs(c.green() - colour.green()) < 50
                && std::abs(c.blue() - colour.blue()) < 50)
                ++n;
        }
    return n;
}

class KitMarkupParse : public ::testing::Test {};

TEST_F(KitMarkupParse, ReadsTheSubsetAndNeverInterpretsAnythingElse)
{
    // Where markup is false, plain repeats the source unchanged. The Button case has equal texts
    // too but is markup, so the flag has to be checked apart from the text.
    struct Case {
        QString source;
        bool markup;
        QString plain;
    };
    // Runs of spaces shrink to one, and those after a line break or at the end go: "  Linha   2 "
    // gives "Linha 2". The DOCTYPE source counts as plain text although it is well formed XML, so
    // its entity is never expanded; two root elements are plain text as well.
    const Case cases[] = {
        {kTip, true, QStringLiteral("You can use Markup feature in TipOfTheDay dialog")},
        {kWarning.arg(QStringLiteral("Área")), true, QStringLiteral("A variável Área é constante!")},
        {QStringLiteral("<TextBlock>Linha 1<LineBreak/>  Linha   2 </TextBlock>"), true,
         QStringLiteral("Linha 1\nLinha 2")},
        {QStringLiteral("<TextBlock><Italic>a</Italic> <Run Text='b'/> <Hyperlink NavigateUri='https://x.br'>c</Hyperlink></TextBlock>"),
         true, QStringLiteral("a b c")},
        {QStringLiteral("<Bold>solto</Bold>"), true, QStringLiteral("solto")},
        // Elements outside the subset show as they were written.
        {QStringLiteral("<TextBlock>antes <Image Source='c:/x.png'/> depois</TextBlock>"), true,
         QStringLiteral("antes <Image Source='c:/x.png'/> depois")},
        {QStringLiteral("<Button Click='Apagar'>OK</Button>"), true, QStringLiteral("<Button Click='Apagar'>OK</Button>")},
        // Not markup, or not well formed: the text as it is.
        {QStringLiteral("Reinstale o Quoral para corrigir este problema."), false,
         QStringLiteral("Reinstale o Quoral para corrigir este problema.")},
        {kWarning.arg(QStringLiteral("P&D")), false, kWarning.arg(QStringLiteral("P&D"))},
        {QStringLiteral("<TextBlock>sem fim"), false, QStringLiteral("<TextBlock>sem fim")},
        {QStringLiteral("<!DOCTYPE x [<!ENTITY a 'aaaa'>]><TextBlock>&a;&a;</TextBlock>"), false,
         QStringLiteral("<!DOCTYPE x [<!ENTITY a 'aaaa'>]><TextBlock>&a;&a;</TextBlock>")},
        {QStringLiteral("<TextBlock>a</TextBlock><TextBlock>b</TextBlock>"), false,
         QStringLiteral("<TextBlock>a</TextBlock><TextBlock>b</TextBlock>")},
        {QStringLiteral("<TextBlock>x &amp; y &lt; z</TextBlock>"), true, QStringLiteral("x & y < z")},
    };
    for (const Case& c : cases) {
        const kit::Markup m(c.source);
        EXPECT_EQ(m.isMarkup(), c.markup) << c.source.toStdString();
        EXPECT_EQ(m.toPlainText(), c.plain) << c.source.toStdString();
    }
    // Blanks alone count as empty, and a default-made markup measures 0 by 0 even when a width is
    // offered.
    EXPECT_TRUE(kit::Markup(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(kit::Markup().desiredSize(100, QFont()), QSize(0, 0));
}

class KitMarkupLayout : public ::testing::Test {};

TEST_F(KitMarkupLayout, WrapsToTheWidthAndMeasuresGrids)
{
    const kit::Markup warning(kWarning.arg(QStringLiteral("Distância ao centro da cidade")));
    const QFont font;
    // A width of -1 sets no limit, so this is the natural one-line size that the narrower layouts
    // are compared with.
    const QSize oneLine = warning.desiredSize(-1, font);
    const QSize narrow = warning.desiredSize(oneLine.width() / 3, font);
    // Text squeezed into a third of its width needs at least three lines, hence more than twice
    // the height of one.
    EXPECT_GT(narrow.height(), 2 * oneLine.height()) << "wraps in a third of its width";
    EXPECT_LE(narrow.width(), oneLine.width() / 3);

    // Text blocks that say nothing keep to one line when asked to.
    kit::Markup tip(kTip);
    // The default reaches text blocks without a TextWrapping attribute. kTip has none; kWarning
    // asks for Wrap itself and would not show the difference.
    tip.setWrapByDefault(false);
    EXPECT_EQ(tip.desiredSize(40, font).height(), tip.desiredSize(-1, font).height());
    tip.setWrapByDefault(true);
    // The same object was already measured without wrapping, so this also proves that changing the
    // default takes effect on later measurements.
    EXPECT_GT(tip.desiredSize(40, font).height(), tip.desiredSize(-1, font).height());

    // Column minimums hold; star columns share the width given.
    const kit::Markup entry(modelEntry(1, 0.9731, 0.9650));
    // At least 180: the minimums are a floor, and text, margins or borders may ask for more.
    EXPECT_GE(entry.desiredSize(-1, font).width(), 20 + 80 + 80);
    EXPECT_EQ(entry.desiredSize(400, font).width(), 400);
    const kit::Markup fixed(QStringLiteral("<Grid><Grid.ColumnDefinitions><ColumnDefinition Width='50'/>"
                                           "<ColumnDefinition Width='Auto'/></Grid.ColumnDefinitions>"
                                           "<TextBlock Grid.Column='1' Width='30' Height='12'/></Grid>"));
    // The fixed column counts its 50 though nothing lies in it, and the Auto column takes the 30
    // of its text block: 50 + 30 = 80. The height is the block's 12.
    EXPECT_EQ(fixed.desiredSize(-1, font), QSize(80, 12));
}

TEST_F(KitMarkupLayout, DrawsColoursBordersAndLinksWhereTheyBelong)
{
    const QSize size(320, 40);
    const kit::Markup entry(modelEntry(7, 0.9731, 0.9650));
    const QImage image = render(entry, size);
    // The green cell lies left of the blue one, each framed in its colour.
    const int mid = size.width() / 2;
    // With mid at 160, green is counted in x 20 to 159, blue must be absent from 0 to 149 and is
    // counted in 170 to 319. The gap around the middle keeps the blue checks off the place where
    // the cells meet.
    const int thirdish = 20;
    EXPECT_GT(countColour(image, QColor(0, 128, 0), QRect(thirdish, 0, mid - thirdish, size.height())), 40);
    EXPECT_EQ(countColour(image, QColor(0, 0, 255), QRect(0, 0, mid - 10, size.height())), 0);
    EXPECT_GT(countColour(image, QColor(0, 0, 255), QRect(mid + 10, 0, mid - 10, size.height())), 40);

    const kit::Markup red(kWarning.arg(QStringLiteral("Área")));
    EXPECT_GT(countColour(render(red, QSize(300, 30)), QColor(255, 0, 0)), 10);

    const kit::Markup links(QStringLiteral(
        "<TextBlock>Veja <Hyperlink NavigateUri='https://www.quoral.com.br'>o site</Hyperlink> ou "
        "<Hyperlink Tag='forum'>o fórum</Hyperlink> e <Hyperlink>ajuda</Hyperlink></TextBlock>"));
    // links() and linkAt() must get the same rectangle and font, or the boxes of one would not
    // match the layout the other searches.
    const QRect rect(0, 0, 400, 40);
    const auto found = links.links(rect, QFont());
    // Stops the test here when the count is wrong, since the next lines index all three links.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].target, QStringLiteral("https://www.quoral.com.br"));
    EXPECT_EQ(found[1].target, QStringLiteral("forum"));
    EXPECT_EQ(found[2].target, QStringLiteral("ajuda")) << "a link without a target names itself";
    ASSERT_FALSE(found[1].boxes.empty());
    EXPECT_LT(found[0].boxes[0].right(), found[1].boxes[0].left());
    EXPECT_EQ(links.linkAt(rect, QFont(), found[1].boxes[0].center()), QStringLiteral("forum"));
    EXPECT_TRUE(links.linkAt(rect, QFont(), QPoint(2, 5)).isEmpty()) << "\"Veja\" is no link";
}

class KitMarkupLabel : public ControlsTest {};

TEST_F(KitMarkupLabel, ShowsMarkupTakesItsParentsBackgroundAndFollowsLinks)
{
    QWidget parent;
    QPalette pal = parent.palette();
    // A colour unlike plain white, so a label that painted a white ground of its own would be
    // noticed.
    pal.setColor(QPalette::Window, QColor(255, 255, 200));
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&parent);
    auto* label = new kit::MarkupLabel(kWarning.arg(QStringLiteral("Área")));
    layout->addWidget(label);
    parent.resize(300, 80);
    parent.show();
    QCoreApplication::processEvents();
    const QImage shot = parent.grab().toImage();
    // Two pixels in from the label's bottom right corner, away from the left-aligned text. The
    // geometry is in the parent's coordinates, which are also those of the grabbed picture.
    const QPoint inLabel = label->geometry().bottomRight() - QPoint(2, 2);
    EXPECT_EQ(shot.pixelColor(inLabel), QColor(255, 255, 200)) << "the parent's background";
    EXPECT_GT(countColour(shot, QColor(255, 0, 0)), 10);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << "nothing to reach without links";

    // Wrapping: narrower means taller.
    EXPECT_GT(label->heightForWidth(60), label->heightForWidth(400));

    label->SetMarkupText(QStringLiteral(
        "<TextBlock>Abra <Hyperlink NavigateUri='a'>um</Hyperlink> ou <Hyperlink NavigateUri='b'>outro</Hyperlink></TextBlock>"));
    // The policy follows the text: the label had NoFocus until this text brought links.
    EXPECT_EQ(label->focusPolicy(), Qt::StrongFocus);
    QSignalSpy activated(label, &kit::MarkupLabel::linkActivated);
    parent.activateWindow();
    // Focus arriving by Tab starts at the first link: Return activates "a", Tab moves to the
    // second link inside the label, and Space activates "b".
    label->setFocus(Qt::TabFocusReason);
    QTest::keyClick(label, Qt::Key_Return);
    QTest::keyClick(label, Qt::Key_Tab);
    QTest::keyClick(label, Qt::Key_Space);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(activated.at(1).at(0).toString(), QStringLiteral("b"));
    // Asked with the label's own rectangle and font, so the boxes are where the label drew them
    // and their centres can be clicked directly.
    const auto boxes = label->markup().links(label->rect(), label->font());
    QTest::mouseClick(label, Qt::LeftButton, {}, boxes[0].boxes[0].center());
    EXPECT_EQ(activated.last().at(0).toString(), QStringLiteral("a"));
}

class KitMarkupComboBox : public ControlsTest {};

// Counts the sizes the list asks of the control's own delegate.
class CountingDelegate : public QAbstractItemDelegate {
public:
    explicit CountingDelegate(QAbstractItemDelegate* inner) : m_inner(inner) {}
    // Painting and measuring pass through to the inner delegate; other delegate calls, such as
    // editor events, get the base class's behaviour.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override { m_inner->paint(p, o, i); }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        ++sizeHints;
        return m_inner->sizeHint(o, i);
    }
    // Mutable because sizeHint() is const and still has to count.
    mutable int sizeHints = 0;

private:
    // Not owned, and it must outlive this object. It is the view's former delegate, which
    // setItemDelegate() replaces without deleting.
    QAbstractItemDelegate* m_inner;
};

// A found-models list of a thousand entries: one reset fills it, and neither resizing the closed
// control nor opening the list measures every entry (a layout per entry made this quadratic).
TEST_F(KitMarkupComboBox, ThousandsOfEntriesFillInOneResetAndMeasureWhatShows)
{
    constexpr int n = 1000;
    kit::MarkupComboBox combo;
    const auto tester = quoraltest::attachModelTester(combo.model());
    CountingDelegate counting(combo.view()->itemDelegate());
    combo.view()->setItemDelegate(&counting);
    // Both spies start before SetItems(), so a fill that inserted row by row would show up as
    // rowsInserted signals.
    QSignalSpy resets(combo.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(combo.model(), &QAbstractItemModel::rowsInserted);
    std::vector<kit::MarkupComboBox::Entry> entries;
    for (int a = 0; a < n; ++a)
        entries.push_back({modelEntry(a + 1, 0.99 - a * 1e-4, 0.98 - a * 1e-4), 100 + a});
    combo.SetItems(std::move(entries));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(combo.GetCount(), n);
    EXPECT_EQ(combo.GetCurSel(), 0) << "a list that gets entries selects its first";
    EXPECT_EQ(combo.GetItemData(n - 1), 100 + n - 1);
    // The last entry has a = 999: 0.99 - 0.0999 = 0.8901 and 0.98 - 0.0999 = 0.8801. Tabs separate
    // the grid's cells in the plain text.
    EXPECT_EQ(combo.itemText(n - 1), QStringLiteral("1000\t0.8901\t0.8801"));
    EXPECT_EQ(combo.GetItemMarkup(2), modelEntry(3, 0.9898, 0.9798));

    combo.resize(320, combo.sizeHint().height());
    showAndFocus(&combo);
    // Each width differs from the one before, starting from 320, so every pass is a real resize.
    for (int width : {260, 340, 300}) {
        combo.resize(width, combo.height());
        QCoreApplication::processEvents();
    }
    combo.showPopup();
    QCoreApplication::processEvents();
    // Jumps to the middle so that rows far from the first are laid out and painted too, as a
    // user's scrolling would do.
    combo.view()->scrollTo(combo.model()->index(n / 2, 0));
    QCoreApplication::processEvents();
    (void)combo.view()->window()->grab();
    combo.hidePopup();
    QCoreApplication::processEvents();
    // Measuring every entry just once would already give 1000, so the limit of 50 leaves room for
    // the visible rows and a few layouts.
    EXPECT_LT(counting.sizeHints, 50) << "the list asks the size of its entries once per layout";
    // The counting delegate is declared after the combo box and so destroyed before it; the view
    // has to let go of it first.
    combo.view()->setItemDelegate(nullptr);
}

// Entries share one height: a taller entry, once drawn or current, makes them all as tall.
TEST_F(KitMarkupComboBox, EntriesTakeTheHeightOfTheTallestShown)
{
    kit::MarkupComboBox combo;
    std::vector<kit::MarkupComboBox::Entry> entries;
    for (int a = 0; a < 200; ++a)
        entries.push_back({a == 150 ? QStringLiteral("<TextBlock>151<LineBreak/>duas linhas</TextBlock>")
                                    : modelEntry(a + 1, 0.9, 0.8),
                           a});
    combo.SetItems(std::move(entries));
    combo.resize(300, combo.sizeHint().height());
    showAndFocus(&combo);
    // Taken before entry 150 has been drawn, so this is the height that one-line entries give.
    const int closed = combo.sizeHint().height();
    combo.showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* list = combo.view();
    const int row = list->visualRect(combo.model()->index(0, 0)).height();
    list->scrollTo(combo.model()->index(150, 0));
    QCoreApplication::processEvents();
    // Paints entry 150 at once, which is when its height becomes known; the events processed next
    // let the list lay its rows out again.
    list->viewport()->repaint();
    QCoreApplication::processEvents();
    // Row 0 again, not row 150: its own text has one line, so growth here shows that the height is
    // shared.
    const int tall = list->visualRect(combo.model()->index(0, 0)).height();
    EXPECT_GT(tall, row) << "every entry grew to the two-line entry's height";
    EXPECT_EQ(list->visualRect(combo.model()->index(150, 0)).height(), tall);
    combo.hidePopup();
    QCoreApplication::processEvents();
    EXPECT_GT(combo.sizeHint().height(), closed) << "the closed box fits the taller entries too";
}

// The keyboard works on the closed list: arrows step, a typed digit finds the entry that starts
// with it, Alt+Down opens the list and Enter takes its entry.
TEST_F(KitMarkupComboBox, KeyboardStepsFindsAndOpens)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new kit::MarkupComboBox;
    layout->addWidget(combo);
    std::vector<kit::MarkupComboBox::Entry> entries;
    for (int a = 0; a < 500; ++a)
        entries.push_back({modelEntry(a + 1, 0.9, 0.8), a});
    combo->SetItems(std::move(entries));
    QSignalSpy activated(combo, &QComboBox::activated);
    showAndFocus(&window);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 1);
    // The search goes by plain text, which starts with the number. Entry 4 at index 3 comes before
    // 40 at index 39, so it is found first.
    QTest::keyClick(combo, Qt::Key_4);
    EXPECT_EQ(combo->GetCurSel(), 3) << "\"4\" finds the fourth entry";
    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(combo->GetCurSel(), 499);
    // One signal for each of the three keys; counted before SetCurSel() and the popup come into
    // play.
    EXPECT_EQ(activated.count(), 3);
    combo->SetCurSel(0);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    // With the list open the keys go to its view. Two steps down from index 0 reach 2, which
    // Return takes while closing the list.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->GetCurSel(), 2);
}

TEST_F(KitMarkupComboBox, EntriesAreMarkupMeasuredAtTheListWidth)
{
    kit::MarkupComboBox combo;
    const auto tester = quoraltest::attachModelTester(combo.model());
    combo.resize(300, combo.sizeHint().height());
    // AddItem() returns the index of the new entry, so five calls give 0 to 4 and the long note
    // added next lands at 5.
    for (int a = 0; a < 5; ++a)
        EXPECT_EQ(combo.AddItem(modelEntry(a + 1, 0.97 - a * 0.01, 0.96 - a * 0.01), 100 + a), a);
    combo.AddItem(QStringLiteral("<TextBlock TextWrapping='Wrap'>Uma observação longa que precisa de mais de uma "
                                 "linha quando a lista é estreita</TextBlock>"),
                  99);
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    // Six entries end at index 5, so 9 is out of range and the call answers -1.
    EXPECT_EQ(combo.SetCurSel(9), -1);
    EXPECT_EQ(combo.GetItemData(2), 102);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("1\t0.9700\t0.9600"))
        << "the plain text is the display text";

    combo.show();
    QCoreApplication::processEvents();
    auto* delegate = combo.view()->itemDelegate();
    QStyleOptionViewItem option;
    option.initFrom(combo.view());
    const QModelIndex last = combo.model()->index(5, 0);
    const int wide = delegate->sizeHint(option, last).height();
    // The style option keeps the values it got at the old width, so the greater height must come
    // from the delegate following the control's width, even with the list closed.
    combo.resize(120, combo.height());
    QCoreApplication::processEvents();
    const int narrow = delegate->sizeHint(option, last).height();
    EXPECT_GT(narrow, wide) << "entries grow taller when the control narrows";

    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
}

TEST_F(KitMarkupLabel, Screenshot)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new kit::MarkupLabel(kWarning.arg(QStringLiteral("Distância ao polo"))));
    layout->addWidget(new kit::MarkupLabel(kTip));
    auto* combo = new kit::MarkupComboBox;
    for (int a = 0; a < 4; ++a)
        combo->AddItem(modelEntry(a + 1, 0.9731 - a * 0.0125, 0.9650 - a * 0.011), a);
    combo->SetCurSel(0);
    layout->addWidget(combo);
    layout->addStretch(1);
    quoraltest::screenshot(&window, QStringLiteral("kit-controls-markup"), QSize(360, 170));
    combo->showPopup();
    QCoreApplication::processEvents();
    // The open list is a window of its own and does not appear in the picture of the main window,
    // so it gets a second one.
    if (QWidget* popup = combo->view()->window())
        quoraltest::screenshot(popup, QStringLiteral("kit-controls-markup-popup"));
    combo->hidePopup();
}

} // namespace
