#include "widgets/Caption.h"
#include "widgets/CaptionButton.h"

#include "support/Screenshot.h"
#include "support/Prazo.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with the caption bar on top and, beside it, the hidden column that holds the tree
// the bar stands in for.
class KitCaption : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        caption = new kit::Caption(QStringLiteral("Banco de dados"), &window);
        caption->setAlignment(Qt::AlignHCenter);
        box->addWidget(caption);
        column = new QWidget(&window);
        auto* inner = new QVBoxLayout(column);
        inner->addWidget(new QLabel(QStringLiteral("Lista Tabelas"), column));
        tree = new QTreeWidget(column);
        tree->setHeaderHidden(true);
        new QTreeWidgetItem(tree, {QStringLiteral("Apartamentos")});
        new QTreeWidgetItem(tree, {QStringLiteral("Casas")});
        inner->addWidget(tree);
        box->addWidget(column, 1);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, quoraltest::limiteMs(5000)));
    }

    QWidget window;
    kit::Caption* caption = nullptr;
    QWidget* column = nullptr;
    QTreeWidget* tree = nullptr;
};

} // namespace

// A plain bar: text and icon, no focus, a click does nothing; the close button is there only
// when asked and emits closeClicked.
TEST_F(KitCaption, PlainBarAndCloseButton)
{
    quoraltest::screenshot(&window, QStringLiteral("caption-bar"));
    EXPECT_EQ(caption->focusPolicy(), Qt::NoFocus);
    EXPECT_GE(caption->sizeHint().height(), caption->fontMetrics().height());
    QSignalSpy closed(caption, &kit::Caption::closeClicked);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_FALSE(caption->isPopupOpen());
    EXPECT_FALSE(caption->hasCloseButton());

    caption->setCloseButton(true);
    auto* button = caption->findChild<kit::CaptionButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    caption->UpdateCaption(QStringLiteral("Glebas"), QIcon());
    EXPECT_EQ(caption->text(), QStringLiteral("Glebas"));
}

// Standing in for the hidden tree: a click or Enter shows the tree in a pop-up; Esc or a click
// elsewhere puts it back in its place untouched; the pushpin puts it back and asks the owner to
// show the column.
TEST_F(KitCaption, PopupLendsTheChildAndGivesItBack)
{
    column->hide();
    caption->SetChildWindow(tree);
    QSignalSpy pinned(caption, &kit::Caption::pushPinClicked);
    EXPECT_EQ(caption->focusPolicy(), Qt::StrongFocus);

    QTest::mouseClick(caption, Qt::LeftButton);
    ASSERT_TRUE(caption->isPopupOpen());
    EXPECT_TRUE(caption->popup()->isAncestorOf(tree));
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), tree);
    quoraltest::screenshot(caption->popup(), QStringLiteral("caption-popup"));

    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(caption->isPopupOpen());
    EXPECT_EQ(tree->parentWidget(), column);
    EXPECT_EQ(static_cast<QVBoxLayout*>(column->layout())->indexOf(tree), 1);
    EXPECT_EQ(pinned.count(), 0);

    caption->setFocus();
    QTest::keyClick(caption, Qt::Key_Return);
    ASSERT_TRUE(caption->isPopupOpen());
    auto* pin = caption->popup()->findChild<kit::CaptionButton*>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->glyph(), kit::CaptionButton::Glyph::PinUp);
    QObject::connect(caption, &kit::Caption::pushPinClicked, column, [this] {
        // The owner shows the column again and the bar goes back to a plain bar.
        column->show();
        caption->SetChildWindow(nullptr);
    });
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_EQ(pinned.count(), 1);
    EXPECT_FALSE(caption->isPopupOpen());
    EXPECT_EQ(tree->parentWidget(), column);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(caption->focusPolicy(), Qt::NoFocus);
}

// A bar destroyed while its pop-up is open hands the child back first.
TEST_F(KitCaption, DestroyedWhileOpenReturnsTheChild)
{
    column->hide();
    caption->SetChildWindow(tree);
    caption->showPopup();
    ASSERT_TRUE(caption->isPopupOpen());
    delete caption;
    EXPECT_EQ(tree->parentWidget(), column);
}

// The bar paints with the roles it is given, in the colours of the current look, and follows a
// change of palette.
TEST_F(KitCaption, PaintsWithThePalette)
{
    caption->SetCaptionColors(QPalette::Button, QPalette::Highlight, QPalette::HighlightedText);
    QPalette look = caption->palette();
    look.setColor(QPalette::Highlight, QColor(10, 120, 40));
    caption->setPalette(look);
    EXPECT_EQ(caption->grab().toImage().pixelColor(3, 3), QColor(10, 120, 40));
    look.setColor(QPalette::Highlight, QColor(150, 20, 20));
    caption->setPalette(look);
    EXPECT_EQ(caption->grab().toImage().pixelColor(3, 3), QColor(150, 20, 20));
}
