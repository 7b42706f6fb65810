/*
 * Paints a bar with an icon, an elided title and an optional border, and can lend a child window
 * to a pop-up. A left press or a key calls showPopup(), which records the child's place in m_home
 * and then moves the child into Popup. When the pop-up hides, Popup::hideEvent() calls
 * restoreChild() to put it back, and only then emits pushPinClicked if the pin was used. The place
 * must be recorded before the move, because the move changes the child's parent. Painting and size
 * hints share the same paddings and icon size, and contentRect() depends on the button position
 * set by layoutButtons().
 */
#include "Caption.h"
#include "Look.h"

#include "CaptionButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionFocusRect>

namespace kit {

namespace {
constexpr int kPad = 6;
constexpr int kGap = 4;

int iconExtent(const QWidget* w)
{
    // The icon follows the font height but stays between 16 and 24: a font 30 high still gives 24.
    return qBound(16, w->fontMetrics().height(), 24);
}
} // namespace

// The pop-up that shows the child window under the bar; it closes on any click outside it
// (Qt::Popup) and on Esc.
class Caption::Popup : public QFrame {
public:
    explicit Popup(Caption* owner) : QFrame(owner, Qt::Popup), m_owner(owner)
    {
        setFrameShape(QFrame::StyledPanel);
        // The pop-up outlives its closing: m_popup keeps it, and the next showPopup() uses it
        // again.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(1, 1, 1, 1);
        box->setSpacing(0);
        auto* header = new QWidget(this);
        header->setBackgroundRole(QPalette::Button);
        header->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(kPad, 2, 2, 2);
        m_title = new QLabel(header);
        m_title->setForegroundRole(QPalette::ButtonText);
        row->addWidget(m_title, 1);
        m_pin = new CaptionButton(CaptionButton::Glyph::PinUp, header);
        m_pin->setForegroundRole(QPalette::ButtonText);
        row->addWidget(m_pin);
        box->addWidget(header);
        QObject::connect(m_pin, &QToolButton::clicked, owner, [this] {
            // Set before close(), since hideEvent() runs during the close and reads the flag
            // there.
            m_pinned = true;
            close();
        });
    }

    void setTitle(const QString& title) { m_title->setText(title); }
    void takeChild(QWidget* child)
    {
        // The layout is the QVBoxLayout made in the constructor, so the cast holds. Adding the
        // child makes the pop-up its parent, and show() clears the hidden state it usually has in
        // its old place.
        static_cast<QBoxLayout*>(layout())->addWidget(child, 1);
        child->show();
    }
    QAbstractButton* pin() const { return m_pin; }
    bool m_pinned = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    // Esc, the pin, hidePopup() and a click outside all end here, so the child is returned in one
    // place. The pin flag is cleared before the signal, so that the next plain close does not
    // count as pinning. Without the pin, the bar takes the focus only when no other widget has it.
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        m_owner->restoreChild();
        if (m_pinned) {
            m_pinned = false;
            emit m_owner->pushPinClicked();
        }
        else if (m_owner->focusPolicy() != Qt::NoFocus && !QApplication::focusWidget())
            m_owner->setFocus(Qt::PopupFocusReason);
    }

private:
    Caption* m_owner;
    QLabel* m_title;
    CaptionButton* m_pin;
};

Caption::Caption(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setForegroundRole(m_textRole);
    setBackgroundRole(m_face);
}

Caption::~Caption()
{
    // The child window goes back to its place before the pop-up (a child of ours) goes.
    if (m_popup && m_popup->isVisible())
        m_popup->hide();
    // Does nothing when hiding the pop-up has already returned the child.
    restoreChild();
}

void Caption::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void Caption::setIcon(const QIcon& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void Caption::UpdateCaption(const QString& text, const QIcon& icon)
{
    m_text = text;
    m_icon = icon;
    updateGeometry();
    update();
}

void Caption::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped; the painting treats whatever is neither centred nor right as
    // left.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Caption::SetCaptionColors(QPalette::ColorRole border, QPalette::ColorRole face, QPalette::ColorRole text)
{
    m_border = border;
    m_face = face;
    m_textRole = text;
    setForegroundRole(text);
    setBackgroundRole(face);
    // The button paints its glyph in its own foreground role, so it has to be told; a button made
    // later takes m_textRole when it is created.
    if (m_close)
        m_close->setForegroundRole(text);
    update();
}

void Caption::setBorderSize(int size)
{
    m_borderSize = qMax(0, size);
    updateGeometry();
    update();
}

void Caption::setCloseButton(bool on)
{
    if (on == (m_close != nullptr))
        return;
    if (on) {
        m_close = new CaptionButton(CaptionButton::Glyph::Close, this);
        m_close->setForegroundRole(m_textRole);
        connect(m_close, &QToolButton::clicked, this, &Caption::closeClicked);
        m_close->show();
    } else {
        delete m_close;
        m_close = nullptr;
    }
    // A new button causes no resize of the bar, so it is placed here instead of waiting for
    // resizeEvent().
    layoutButtons();
    updateGeometry();
    update();
}

bool Caption::hasCloseButton() const
{
    return m_close != nullptr;
}

void Caption::SetChildWindow(QWidget* child)
{
    if (child == m_child)
        return;
    // Must run while m_child still names the old window, because restoreChild() works on m_child.
    hidePopup();
    m_child = child;
    // A bar that stands in for a window is a control of its own: it takes the focus and a
    // pointing cursor.
    setFocusPolicy(child ? Qt::StrongFocus : Qt::NoFocus);
    if (child)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    setToolTip(child ? QStringLiteral("Mostrar") : QString());
    update();
}

bool Caption::isPopupOpen() const
{
    return m_popup && m_popup->isVisible();
}

QWidget* Caption::popup() const
{
    return isPopupOpen() ? m_popup : nullptr;
}

void Caption::showPopup()
{
    if (!m_child || isPopupOpen())
        return;
    if (!m_popup)
        m_popup = new Popup(this);
    m_popup->setTitle(m_child->windowTitle().isEmpty() ? m_text : m_child->windowTitle());

    // Remember the child's place, then lend it to the pop-up.
    QWidget* child = m_child;
    // Clears what an earlier showing left. The index stays -1 when the parent is neither a
    // splitter nor laid out by a box.
    m_home = {};
    m_home.parent = child->parentWidget();
    m_home.geometry = child->geometry();
    // isHidden() tells the child's own state; isVisible() would also be false merely because an
    // ancestor is hidden.
    m_home.visible = !child->isHidden();
    if (m_home.parent) {
        if (auto* splitter = qobject_cast<QSplitter*>(m_home.parent.data()))
            m_home.index = splitter->indexOf(child);
        else if (auto* box = qobject_cast<QBoxLayout*>(m_home.parent->layout()))
            m_home.index = box->indexOf(child);
    }
    m_popup->takeChild(child);

    // Under the bar, as large as the child was in place, inside the screen.
    QSize size = m_home.geometry.size();
    const QSize hint = child->sizeHint();
    // A child of 150 x 40 with a hint of 120 x 500 becomes 200 x 300: the width is at least 200,
    // and the hint raises the height to 300 at most. Under a bar 900 wide the width then grows to
    // 300. The header's height and the two 1-pixel margins are added last.
    size = size.expandedTo(QSize(qMax(hint.width(), 200), qMin(hint.height(), 300)));
    size.setWidth(qMax(size.width(), width() / 3));
    size.rheight() += m_popup->layout()->itemAt(0)->sizeHint().height() + 2;
    QPoint pos = mapToGlobal(QPoint(0, height()));
    const QScreen* screen = this->screen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // A pop-up too tall for the space below the bar is shortened, not moved above it. Sideways
        // it is shifted: on a screen from 0 to 1919, a pop-up 300 wide at x 1800 moves to 1619.
        size.setHeight(qMin(size.height(), avail.bottom() - pos.y()));
        size.setWidth(qMin(size.width(), avail.width()));
        pos.setX(qBound(avail.left(), pos.x(), avail.right() - size.width()));
    }
    m_popup->resize(size);
    m_popup->move(pos);
    m_popup->show();
    // The child gets the keys first; Esc reaches the pop-up only if the child leaves it unhandled.
    child->setFocus(Qt::PopupFocusReason);
    update();
}

void Caption::hidePopup()
{
    // Closing is enough: the pop-up's hideEvent() brings the child back.
    if (isPopupOpen())
        m_popup->close();
}

void Caption::restoreChild()
{
    QWidget* child = m_child;
    // The parent test makes repeated calls harmless: once the child has left the pop-up there is
    // nothing to undo.
    if (!child || !m_popup || child->parentWidget() != m_popup)
        return;
    QWidget* parent = m_home.parent;
    // Its place is gone: it stays in the pop-up, hidden, and goes with it.
    if (!parent) {
        child->hide();
        return;
    }
    child->hide();
    child->setParent(parent);
    // Splitters and box layouts get the child back at its old position. Elsewhere the index is -1
    // and only the old geometry is set.
    if (auto* splitter = qobject_cast<QSplitter*>(parent); splitter && m_home.index >= 0)
        splitter->insertWidget(m_home.index, child);
    else if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()); box && m_home.index >= 0)
        box->insertWidget(m_home.index, child);
    else
        child->setGeometry(m_home.geometry);
    // setParent() leaves a widget hidden, so the recorded state must be applied again. A child
    // that was hidden before stays hidden; showing it after a pin is up to the owner.
    child->setVisible(m_home.visible);
    update();
}

QRect Caption::contentRect() const
{
    // In a bar 200 wide with a border of 1, the content runs from 7 to 192. A close button 18 wide
    // starts at 200 - 1 - 2 - 18 = 179, which moves the right end to 175.
    QRect r = rect().adjusted(m_borderSize, m_borderSize, -m_borderSize, -m_borderSize);
    r.adjust(kPad, 0, -kPad, 0);
    if (m_close)
        r.setRight(m_close->geometry().left() - kGap);
    return r;
}

QSize Caption::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // With a font 16 high, no border and a title 100 wide, the hint is 112 x 22. An icon of 16
    // adds 20 to the width, and a close button of 18 adds 22.
    int w = 2 * kPad + 2 * m_borderSize + fm.horizontalAdvance(m_text);
    int h = fm.height() + 6;
    if (!m_icon.isNull()) {
        w += iconExtent(this) + kGap;
        h = qMax(h, iconExtent(this) + 4);
    }
    if (m_child)
        w += fm.height() + kGap;
    if (m_close) {
        w += m_close->sizeHint().width() + kGap;
        h = qMax(h, m_close->sizeHint().height() + 2);
    }
    return {w, h + 2 * m_borderSize};
}

QSize Caption::minimumSizeHint() const
{
    const QSize full = sizeHint();
    // The bar may shrink to about three font heights plus padding, 60 for a font 16 high, as the
    // title is elided. The height does not shrink.
    return {qMin(full.width(), 2 * kPad + fontMetrics().height() * 3), full.height()};
}

void Caption::layoutButtons()
{
    if (!m_close)
        return;
    const QSize s = m_close->sizeHint();
    m_close->setGeometry(width() - m_borderSize - 2 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void Caption::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void Caption::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        // A new font or style can change the hint and the button's size, so both are worked out
        // again before the repaint.
        updateGeometry();
        layoutButtons();
        update();
        break;
    default:
        break;
    }
}

void Caption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(m_face));
    if (m_borderSize > 0) {
        QPen pen(pal.color(m_border), m_borderSize);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // The pen is centred on its path, so moving in by half its width keeps the whole line
        // inside: a border of 3 is drawn at 1.5 and covers 0 to 3.
        const qreal half = m_borderSize / 2.0;
        p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }

    const QRect area = contentRect();
    const QFontMetrics fm = fontMetrics();
    const int iconSide = m_icon.isNull() ? 0 : iconExtent(this);
    const int arrow = m_child ? fm.height() / 2 + kGap : 0;
    // The title gets what the icon and triangle leave. In an area 180 wide, with an icon of 16 and
    // a font 16 high, a child leaves 180 - 20 - 12 = 148. A title 60 wide then makes a block of
    // 92, which centring starts 44 from the left.
    const int room = area.width() - (iconSide ? iconSide + kGap : 0) - arrow;
    const QString text = fm.elidedText(m_text, Qt::ElideRight, qMax(0, room));
    const int block = (iconSide ? iconSide + kGap : 0) + fm.horizontalAdvance(text) + arrow;
    int x = area.left();
    if (m_alignment & Qt::AlignHCenter)
        x = area.left() + qMax(0, (area.width() - block) / 2);
    else if (m_alignment & Qt::AlignRight)
        x = area.right() + 1 - block;

    if (iconSide) {
        const QRect ir(x, (height() - iconSide) / 2, iconSide, iconSide);
        m_icon.paint(&p, ir, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += iconSide + kGap;
    }
    // The colour group depends only on whether the bar is enabled, so the title keeps its active
    // colour in an inactive window.
    const QColor ink = readableOn(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, m_textRole),
                                  pal.color(m_face), pal);
    p.setPen(ink);
    const QRect tr(x, area.top(), fm.horizontalAdvance(text), area.height());
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (m_child) {
        // A small triangle says the bar opens something.
        const int s = fm.height() / 4;
        // The triangle is 2 * s wide, about the half font height set aside in arrow, and starts
        // one gap after the title.
        const QPointF c(tr.right() + kGap + s, height() / 2.0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({c + QPointF(-s, -s / 2.0), c + QPointF(s, -s / 2.0), c + QPointF(0, s / 2.0 + 1)}));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        focus.backgroundColor = pal.color(m_face);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void Caption::mousePressEvent(QMouseEvent* event)
{
    // Without a child the press goes to QWidget, which lets it pass on to the parent.
    if (m_child && event->button() == Qt::LeftButton) {
        showPopup();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Caption::keyPressEvent(QKeyEvent* event)
{
    if (m_child) {
        const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_F4:
            showPopup();
            return;
        default:
            // Alt+Down is tested here because its key code is plain Down, which without Alt must
            // go on to QWidget.
            if (altDown) {
                showPopup();
                return;
            }
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace kit
