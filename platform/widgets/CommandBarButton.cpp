/*
 * Lays out, paints and drives a button that shows one command in three looks and several popup
 * kinds. setCommand() binds the action but keeps its own caption; setKind() and setLook() choose
 * behaviour and geometry. Sizing, painting and hit testing share small helpers such as edge(),
 * arrowWidth() and popupZone(), so a changed measure must fit all of them. A press or key that
 * acts on the command ends in one of three ways: a click that reaches nextCheckState() and fires
 * the command, the button's own menu, or popupRequested() for a popup that the receiver opens.
 */
#include "CommandBarButton.h"

#include "CommandBars.h"

#include <QAction>
#include <QActionEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace kit {

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kPad = 3;

// Two lines for a caption of several words, broken where the longer line is shortest; the
// arrow of a popup takes room on the last line.
QStringList wrapCaption(const QString& caption, const QFontMetrics& fm, int arrow)
{
    const QStringList words = caption.split(u' ', Qt::SkipEmptyParts);
    // A single word is returned as it came, spaces included; with more words, runs of spaces
    // collapse into one.
    if (words.size() < 2)
        return {caption};
    int best = -1;
    int bestWidth = 0;
    // With words 30, 20 and 60 wide, spaces of 5 and an arrow of 10, breaking after the first word
    // gives max(30, 95) = 95 and after the second max(55, 70) = 70, so the second break is taken.
    for (int k = 1; k < words.size(); ++k) {
        const int w1 = fm.horizontalAdvance(words.mid(0, k).join(u' '));
        const int w2 = fm.horizontalAdvance(words.mid(k).join(u' ')) + arrow;
        const int w = qMax(w1, w2);
        // Strictly less, so the earliest break wins a tie.
        if (best < 0 || w < bestWidth) {
            best = k;
            bestWidth = w;
        }
    }
    return {words.mid(0, best).join(u' '), words.mid(best).join(u' ')};
}
} // namespace

CommandBarButton::CommandBarButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kSmallIcon, kSmallIcon));
}

void CommandBarButton::setCommand(int id, QAction* action, const QString& caption, const QString& prompt,
                                  const QIcon& icon)
{
    m_id = id;
    m_action = action;
    QChar mnemonic;
    m_caption = stripMnemonic(caption, &mnemonic);
    // A caption without a marked letter leaves an earlier key tip as it was.
    if (!mnemonic.isNull())
        m_keyTip = QString(mnemonic).toUpper();
    m_prompt = prompt;
    setObjectName(QString::number(id));
    if (action) {
        // This copies the action's text and icon into the button, so the icon passed in has to be
        // set after it. The copied text does not show, because painting reads m_caption.
        setDefaultAction(action);
        registerControl(action, this);
    } else {
        setText(m_caption);
        setStatusTip(prompt);
    }
    if (!icon.isNull())
        setIcon(icon);
    setAccessibleName(m_caption);
    setAccessibleDescription(prompt);
    updateGeometry();
}

// click() ends here. The base class would trigger the default action itself; fireCommand() takes
// its place and passes the button along. Without a default action, the base just toggles a
// checkable button.
void CommandBarButton::nextCheckState()
{
    if (QAction* action = defaultAction())
        fireCommand(this, action);
    else
        QToolButton::nextCheckState();
}

void CommandBarButton::setLook(Look look)
{
    m_look = look;
    // On leaving the large look a 32-pixel icon size falls back to 16, while a smaller size
    // already given, such as 20, is kept.
    if (look == Look::Large)
        setIconSize(QSize(kLargeIcon, kLargeIcon));
    else if (iconSize().width() >= kLargeIcon || iconSize().width() <= 0)
        setIconSize(QSize(kSmallIcon, kSmallIcon));
    updateGeometry();
    update();
}

void CommandBarButton::setKind(ControlType kind)
{
    m_kind = kind;
    // The mode matters where QToolButton still handles the press: mousePressEvent() deals with the
    // two split kinds itself, while the popup kinds rely on InstantPopup to open their menu.
    switch (kind) {
    case ControlType::SplitButton:
    case ControlType::PopupColor:
        setPopupMode(QToolButton::MenuButtonPopup);
        break;
    case ControlType::PopupButton:
    case ControlType::ButtonPopup:
        setPopupMode(QToolButton::InstantPopup);
        break;
    default:
        setPopupMode(QToolButton::DelayedPopup);
        break;
    }
    updateGeometry();
}

void CommandBarButton::setArrow(bool on)
{
    m_arrow = on;
    updateGeometry();
    update();
}

// The kind alone is enough for an arrow, even with no menu or an empty one. Whether there is
// anything to open is a separate question, answered by popupIsEmpty().
bool CommandBarButton::hasArrow() const
{
    return m_arrow || menu() || m_kind == ControlType::SplitButton || m_kind == ControlType::PopupButton
           || m_kind == ControlType::ButtonPopup || m_kind == ControlType::PopupColor;
}

bool CommandBarButton::popupIsEmpty() const
{
    return !menu() || menu()->actions().isEmpty();
}

// sizeHint() and paintEvent() both ask this, so the room reserved matches what is drawn.
bool CommandBarButton::captionStandsForIcon() const
{
    // A colour button always shows its colour in the icon's place.
    return m_look == Look::IconOnly && icon().isNull() && !m_caption.isEmpty() && m_kind != ControlType::PopupColor;
}

// The result is one side of a square, held between 8 and 24 pixels: 20 stays 20, 32 becomes 24.
int CommandBarButton::edge() const
{
    // Small and icon-only buttons take the icon size they are given (16, or 20 on tool bars).
    return qBound(8, iconSize().width(), 24);
}

int CommandBarButton::arrowWidth() const
{
    // The arrow is 8 pixels wide and has 2 pixels of space beside it.
    return hasArrow() ? 10 : 0;
}

QStringList CommandBarButton::captionLines() const
{
    if (m_look != Look::Large)
        return {m_caption};
    return wrapCaption(m_caption, fontMetrics(), arrowWidth());
}

QSize CommandBarButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    switch (m_look) {
    case Look::Large: {
        const QStringList lines = captionLines();
        int text = 0;
        for (const QString& l : lines)
            text = qMax(text, fm.horizontalAdvance(l));
        // The arrow follows the last line, or takes a line of its own under a single one.
        if (hasArrow() && lines.size() > 1)
            text = qMax(text, fm.horizontalAdvance(lines.last()) + arrowWidth());
        // The icon and its margins set a lower limit of 32 + 6 + 6 = 44 pixels, however short the
        // caption.
        const int width = qMax(kLargeIcon + 2 * kPad + 6, text + 2 * kPad + 6);
        // Room for two lines is kept even for a one-line caption, so large buttons with the same
        // font are equally high: 72 pixels at a line spacing of 15.
        const int height = kPad + kLargeIcon + 4 + 2 * fm.lineSpacing() + kPad;
        return {width, height};
    }
    case Look::Small: {
        const int height = qMax(edge(), fm.height()) + 6;
        // A 16-pixel icon with a 50-pixel caption gives 22 + 56 = 78. paintEvent() starts that
        // text at 24 and so has 54 pixels for it, enough to draw it whole. Change the two places
        // together.
        int width = kPad + edge() + kPad;
        if (!m_caption.isEmpty())
            width += 2 + fm.horizontalAdvance(m_caption) + 4;
        return {width + arrowWidth(), height};
    }
    case Look::IconOnly: {
        const int height = qMax(edge(), fm.height()) + 6;
        // Without a picture the caption stands in for it.
        const int face = captionStandsForIcon() ? fm.horizontalAdvance(m_caption) + 8 : edge() + 2 * kPad;
        return {face + arrowWidth(), height};
    }
    }
    return QToolButton::sizeHint();
}

QSize CommandBarButton::minimumSizeHint() const
{
    // The same as the hint, so that a layout does not squeeze the caption.
    return sizeHint();
}

QRect CommandBarButton::iconRect() const
{
    switch (m_look) {
    case Look::Large:
        return {(width() - kLargeIcon) / 2, kPad, kLargeIcon, kLargeIcon};
    case Look::Small:
        return {kPad, (height() - edge()) / 2, edge(), edge()};
    case Look::IconOnly:
        // Centred in the space the arrow leaves: in a button 32 pixels wide with an arrow, a
        // 16-pixel icon starts at 3.
        return {(width() - arrowWidth() - edge()) / 2, (height() - edge()) / 2, edge(), edge()};
    }
    return {};
}

QRect CommandBarButton::popupZone() const
{
    if (!hasArrow())
        return {};
    // Kinds that are not split have no command part, so all of the button counts as the popup's.
    if (m_kind != ControlType::SplitButton && m_kind != ControlType::PopupColor)
        return rect();
    // The large look is split below the icon, 3 + 32 + 2 = 37 pixels from the top, so its caption
    // and arrow both open the popup. The other looks give the popup a strip of 12 pixels at the
    // right edge.
    if (m_look == Look::Large)
        return QRect(0, kPad + kLargeIcon + 2, width(), height() - kPad - kLargeIcon - 2);
    return QRect(width() - arrowWidth() - 2, 0, arrowWidth() + 2, height());
}

void CommandBarButton::drawArrow(QPainter* painter, const QRect& rect, bool enabled) const
{
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = rect;
    // The arrow can be grey on an enabled button: a split button with nothing to open still runs
    // its command.
    if (!enabled)
        opt.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, painter, this);
}

void CommandBarButton::paintIcon(QPainter* painter, const QRect& rect, bool enabled)
{
    // The suspended hover is tested here as well as for the panel; otherwise the icon would stay
    // highlighted after the panel had gone.
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : (underMouse() && !m_hoverSuspended ? QIcon::Active : QIcon::Normal);
    icon().paint(painter, rect, Qt::AlignCenter, mode, isChecked() ? QIcon::On : QIcon::Off);
}

void CommandBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const bool enabled = isEnabled();
    const bool hover = enabled && underMouse() && !m_hoverSuspended;
    // An open menu counts as a press, so the button stays down while its popup shows.
    const bool pressed = isDown() || (menu() && menu()->isVisible());

    // The panel shows hover, press and the checked state, as the style draws a tool button.
    if (hover || pressed || isChecked()) {
        QStyleOptionToolButton panel = opt;
        panel.rect = rect();
        // The states taken over from the button are cleared first, so the panel shows just those
        // decided below.
        panel.state &= ~(QStyle::State_Raised | QStyle::State_Sunken | QStyle::State_On);
        if (pressed)
            panel.state |= QStyle::State_Sunken;
        else if (hover)
            panel.state |= QStyle::State_Raised | QStyle::State_MouseOver; // style sheets see the hover
        if (isChecked())
            panel.state |= QStyle::State_On;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &panel, &p, this);
        // An empty popup gets no dividing line, because mousePressEvent() then treats the whole
        // button as the command part.
        if (hover && (m_kind == ControlType::SplitButton || m_kind == ControlType::PopupColor) && !popupIsEmpty()) {
            // The two parts of a split button.
            const QRect zone = popupZone();
            p.setPen(palette().color(QPalette::Mid));
            if (m_look == Look::Large)
                p.drawLine(2, zone.top(), width() - 3, zone.top());
            else
                p.drawLine(zone.left(), 3, zone.left(), height() - 4);
        }
    }

    const bool showIcon = !captionStandsForIcon();
    if (showIcon)
        paintIcon(&p, iconRect(), enabled);

    const QFontMetrics fm = fontMetrics();
    const bool arrowEnabled = enabled && !(popupIsEmpty() && m_kind == ControlType::SplitButton);
    switch (m_look) {
    case Look::Large: {
        const QStringList lines = captionLines();
        int y = kPad + kLargeIcon + 4;
        for (int i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            int w = fm.horizontalAdvance(lines[i]);
            // The last line and its arrow are centred as one: in a button 60 pixels wide, a
            // 30-pixel line takes 40 with the arrow, so the text starts at 10 and the arrow at 42.
            const int withArrow = w + (last && hasArrow() && lines.size() > 1 ? arrowWidth() : 0);
            const int x = (width() - withArrow) / 2;
            style()->drawItemText(&p, QRect(x, y, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, palette(),
                                  enabled, lines[i], QPalette::ButtonText);
            if (last && hasArrow() && lines.size() > 1)
                drawArrow(&p, QRect(x + w + 2, y + (fm.height() - 8) / 2, 8, 8), arrowEnabled);
            y += fm.lineSpacing();
        }
        // y has already moved past the single line, so the arrow lands on the second line that
        // sizeHint() reserves.
        if (hasArrow() && lines.size() <= 1)
            drawArrow(&p, QRect((width() - 8) / 2, y + (fm.height() - 8) / 2, 8, 8), arrowEnabled);
        break;
    }
    case Look::Small:
    case Look::IconOnly: {
        if (!m_caption.isEmpty() && (m_look == Look::Small || !showIcon)) {
            const int x = showIcon ? kPad + edge() + kPad + 2 : 4;
            // The arrow's width is taken off first, so a button narrower than its hint shortens
            // the caption instead of drawing it under the arrow.
            const QRect r(x, 0, width() - x - arrowWidth(), height());
            style()->drawItemText(&p, r, Qt::AlignLeft | Qt::AlignVCenter, palette(), enabled,
                                  fm.elidedText(m_caption, Qt::ElideRight, r.width()), QPalette::ButtonText);
        }
        if (hasArrow())
            drawArrow(&p, QRect(width() - arrowWidth() + 1, (height() - 8) / 2, 8, 8), arrowEnabled);
        break;
    }
    }

    // Under the constructor's focus policy clicks and Tab do not bring the focus here, but
    // setFocus() can.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CommandBarButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton
        && (m_kind == ControlType::SplitButton || m_kind == ControlType::PopupColor)) {
        // With nothing to open, a press in the popup zone runs the command like any other.
        if (!popupIsEmpty() && popupZone().contains(event->position().toPoint())) {
            showMenu();
            return;
        }
        // The command part: a plain press, wherever the style puts its own menu part.
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Returning without the base call keeps the release from becoming a click, which would fire
    // the command as well.
    if (event->button() == Qt::LeftButton && m_arrow && !menu()) {
        // The popup takes the mouse; the button shows down while it is open.
        emit popupRequested();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void CommandBarButton::keyPressEvent(QKeyEvent* event)
{
    // Space is left to the base class, whose click on release ends in nextCheckState(). Down
    // without Alt passes through too.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate();
        return;
    case Qt::Key_F4:
        openPopup();
        return;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            openPopup();
            return;
        }
        break;
    default:
        break;
    }
    QToolButton::keyPressEvent(event);
}

void CommandBarButton::activate()
{
    if (!isEnabled())
        return;
    // An arrow without a menu means that the popup is opened elsewhere, so this is tested before
    // the kind.
    if (m_arrow && !menu()) {
        emit popupRequested();
        return;
    }
    if (m_kind == ControlType::PopupButton || m_kind == ControlType::ButtonPopup) {
        openPopup();
        return;
    }
    // Split and colour buttons run their command here; their popup is reached through openPopup().
    click();
}

void CommandBarButton::openPopup()
{
    if (!isEnabled())
        return;
    if (m_arrow && !menu()) {
        emit popupRequested();
        return;
    }
    // A missing or empty menu opens nothing, and no signal is sent.
    if (!popupIsEmpty())
        showMenu();
}

ToolTipInfo CommandBarButton::toolTipInfo(const QPoint&) const
{
    ToolTipInfo info;
    info.title = m_caption;
    info.description = m_prompt;
    info.icon = icon();
    if (m_action)
        info.shortcut = m_action->shortcut();
    return info;
}

void CommandBarButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // sizeHint() measures the caption with the current font, so a new font or style calls for a
    // new layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

bool CommandBarButton::event(QEvent* event)
{
    // The bar the button sits on offers its menu (the quick-access entries), also for a
    // disabled button, which would otherwise swallow it.
    if (event->type() == QEvent::ContextMenu) {
        event->ignore();
        return false;
    }
    if (event->type() == QEvent::WindowDeactivate && !m_hoverSuspended) {
        // A window took over (the preview or dialog this button opened, as a rule): the button
        // stops showing the pointer's hover, and shows it again only once the pointer moves
        // over it, not because it still rests where the click left it.
        m_hoverSuspended = true;
        // The pointer's position now is the reference: a hover event at this very point does not
        // end the suspension.
        m_suspendedAt = QCursor::pos();
        update();
    } else if (m_hoverSuspended) {
        const QEvent::Type t = event->type();
        // Enter and leave events come also when the other window opens and closes; only a move
        // of the pointer, back in this window, counts.
        const bool moved = (t == QEvent::HoverMove || t == QEvent::HoverEnter || t == QEvent::MouseMove)
                           && isActiveWindow() && QCursor::pos() != m_suspendedAt;
        if (moved) {
            m_hoverSuspended = false;
            update();
        }
    }
    // The event goes on to the base class whether or not it changed the suspension.
    return QToolButton::event(event);
}

void CommandBarButton::actionEvent(QActionEvent* event)
{
    // The base class copies the changed action into the button again, so the accessible name is
    // set after it.
    QToolButton::actionEvent(event);
    // The action's text is the menus'; the button keeps the string table's caption.
    if (event->type() == QEvent::ActionChanged && event->action() == m_action && !m_caption.isEmpty())
        setAccessibleName(m_caption);
}

} // namespace kit
