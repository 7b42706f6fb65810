/*
 * Shows tips for installed controls by filtering their events: hovering arms a single-shot timer,
 * and its timeout checks the control again before showTipFor gets the text from infoFor, fills the
 * one tip window and places it. Leaving, pressing, scrolling, typing, hiding or losing focus ends
 * in hideTip, as does a modal window that blocks the control's window. The pending control waits
 * for the timer and the shown control owns the visible tip; both are guarded pointers, so a
 * deleted control reads as null. Hovering works only after install, while showTipFor can be called
 * on its own.
 */
#include "ToolTip.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace kit {

namespace {
// Drops the shortcut and the key marks from a menu text: "&Open\tCtrl+O" gives "Open", and "Save
// && Close" gives "Save & Close", because the character after an "&" is copied as it is. An "&" at
// the very end has nothing to mark and stays.
QString plainText(QString text)
{
    // Menu texts carry their shortcut after a tab and their key after "&".
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}
} // namespace

// --- ToolTipWindow ---------------------------------------------------------------------------

ToolTipWindow::ToolTipWindow(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_icon(new QLabel(this)),
      m_title(new QLabel(this)),
      m_description(new QLabel(this))
{
    // Showing the tip must not take the activation: the control would lose the focus, and FocusOut
    // ends its tip.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    for (QLabel* l : {m_title, m_description}) {
        l->setWordWrap(true);
        // Plain text, so that a caption or prompt with "<" in it shows as written and is not read
        // as markup.
        l->setTextFormat(Qt::PlainText);
        l->setForegroundRole(QPalette::ToolTipText);
    }
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_icon, 0, 0, Qt::AlignTop);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_description, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

void ToolTipWindow::setInfo(const ToolTipInfo& info, int maxWidth, int margin, bool showImage)
{
    layout()->setContentsMargins(margin + 3, margin + 2, margin + 3, margin + 2);
    const QPixmap pixmap = showImage && !info.icon.isNull() ? info.icon.pixmap(16, 16) : QPixmap();
    m_icon->setPixmap(pixmap);
    // An empty label is hidden, so the grid gives it no room and the height below counts only what
    // shows.
    m_icon->setVisible(!pixmap.isNull());
    m_title->setText(info.title);
    m_title->setVisible(!info.title.isEmpty());
    m_description->setText(info.description);
    m_description->setVisible(!info.description.isEmpty());

    // As wide as the longest line asks, never wider than the maximum; then tall enough.
    const QMargins m = layout()->contentsMargins();
    const int frame = 2 * frameWidth() + m.left() + m.right();
    const int iconWidth = pixmap.isNull() ? 0 : 16 + 6;
    int natural = 0;
    if (!info.title.isEmpty())
        natural = qMax(natural, iconWidth + QFontMetrics(m_title->font()).horizontalAdvance(info.title));
    if (!info.description.isEmpty())
        natural = qMax(natural, QFontMetrics(m_description->font()).horizontalAdvance(info.description));
    // A 100 pixel title with an icon and margin 2 asks for 100 + 22, plus 2 * 1 + 5 + 5 = 12 for
    // the frame, plus 2: 136, which is under the default maximum of 180. A maximum of 0 or less
    // leaves only the limit of 10000.
    const int width = qMin(maxWidth > 0 ? maxWidth : 10000, natural + frame + 2);
    setFixedWidth(width);
    // The width has to be fixed first: the labels wrap, so the height follows from it.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(width));
}

QString ToolTipWindow::title() const
{
    return m_title->text();
}

QString ToolTipWindow::description() const
{
    return m_description->text();
}

void ToolTipWindow::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The title has a font of its own, so it is built again from the window's new font to
        // follow it and stay bold.
        QFont bold = font();
        bold.setBold(true);
        m_title->setFont(bold);
    }
}

// --- ToolTipContext --------------------------------------------------------------------------

namespace {
// Whether a modal window other than the control's own keeps the user from it: its tip would show
// over or behind the question.
bool blockedByModal(const QWidget* control)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != control->window() && !modal->isAncestorOf(control);
}
} // namespace

// Watches the windows of the controls with a tip, for nothing but a dialog or a question that
// blocks one: the tip of a control in it ends.
class ToolTipContext::WindowWatcher : public QObject {
public:
    explicit WindowWatcher(ToolTipContext* context) : QObject(context), m_context(context) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends WindowBlocked to a window when a modal one shuts it off. The event is only
        // looked at and still reaches the window.
        if (event->type() == QEvent::WindowBlocked) {
            const auto inWindow = [watched](const QPointer<QWidget>& w) { return w && w->window() == watched; };
            if (inWindow(m_context->m_pending) || inWindow(m_context->m_shownFor))
                m_context->hideTip();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ToolTipContext* m_context;
};

ToolTipContext::ToolTipContext(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this)), m_windowWatcher(new WindowWatcher(this))
{
    m_timer->setSingleShot(true);
    // The control may have changed during the delay, so it is checked again: it may be deleted,
    // hidden, left by the pointer or behind a modal window. Then nothing shows, and the next move
    // over it arms the timer anew.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_pending && m_pending->isVisible() && m_pending->underMouse() && !blockedByModal(m_pending))
            showTipFor(m_pending, m_pendingPos);
    });
}

ToolTipContext::~ToolTipContext()
{
    // The tip window is made without a parent, so no object tree would delete it.
    delete m_window.data();
}

ToolTipContext* ToolTipContext::defaultContext()
{
    // The application owns the context. The guarded pointer turns null when the context is
    // deleted, and a later call makes a new one.
    static QPointer<ToolTipContext> context;
    if (!context)
        context = new ToolTipContext(QCoreApplication::instance());
    return context;
}

void ToolTipContext::install(QWidget* control)
{
    if (!control)
        return;
    // Without WA_Hover Qt sends the control no hover events, and nothing would start the timer.
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
    // The pointer moves over a scroll area's viewport, not the area.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        area->viewport()->setAttribute(Qt::WA_Hover);
        area->viewport()->installEventFilter(this);
    }
}

void ToolTipContext::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        hideTip();
}

ToolTipInfo ToolTipContext::infoFor(QWidget* control, const QPoint& pos) const
{
    ToolTipInfo info;
    if (!control)
        return info;
    // A control's own answer goes first, then a tool button's default action, and last the
    // widget's plain tool tip as a title without a description.
    if (auto* source = dynamic_cast<ToolTipSource*>(control)) {
        info = source->toolTipInfo(pos);
    } else if (auto* button = qobject_cast<QToolButton*>(control); button && button->defaultAction()) {
        QAction* a = button->defaultAction();
        info.title = plainText(a->text());
        info.description = a->statusTip();
        info.icon = a->icon();
        info.shortcut = a->shortcut();
    } else {
        info.title = control->toolTip();
    }
    if (!m_showDescription)
        info.description.clear();
    // Compared before the shortcut is added: afterwards "Save (Ctrl+S)" would differ from "Save"
    // and the tip would say the same thing twice.
    if (info.description == info.title)
        info.description.clear();
    if (m_showShortcuts && !info.shortcut.isEmpty() && !info.title.isEmpty())
        info.title += QStringLiteral(" (%1)").arg(info.shortcut.toString(QKeySequence::NativeText));
    return info;
}

void ToolTipContext::showTipFor(QWidget* control, const QPoint& pos)
{
    m_timer->stop();
    if (!m_enabled || !control)
        return;
    const ToolTipInfo info = infoFor(control, pos);
    if (info.isEmpty()) {
        hideTip();
        return;
    }
    if (!m_window)
        m_window = new ToolTipWindow;
    // Filled before it is placed, since the position below needs the final size.
    m_window->setInfo(info, m_maxWidth, m_margin, m_showImage);
    m_shownFor = control;
    m_shownInfo = info;

    // Under the control, starting at the pointer; kept on the screen.
    QPoint at = control->mapToGlobal(QPoint(pos.x(), control->height() + 2));
    QScreen* screen = control->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // With a right edge of 1919, a start at 1850 and a width of 136, the end at 1986 is too
        // far, so the tip starts at 1783. At the bottom it moves above the control, because
        // sliding up would cover it. The left edge is checked last, so a tip wider than the screen
        // shows its beginning.
        if (at.x() + m_window->width() > area.right())
            at.setX(area.right() - m_window->width());
        if (at.y() + m_window->height() > area.bottom())
            at.setY(control->mapToGlobal(QPoint(0, 0)).y() - m_window->height() - 2);
        at.setX(qMax(area.left(), at.x()));
    }
    m_window->move(at);
    m_window->show();
    m_window->raise();
    watchWindowOf(control);
}

void ToolTipContext::watchWindowOf(QWidget* control)
{
    // A dialog or a question over the control's window ends the tip.
    if (QWidget* window = control->window())
        window->installEventFilter(m_windowWatcher);
}

void ToolTipContext::hideTip()
{
    // Ends a waiting tip as well as a shown one; the window itself is kept for the next tip.
    m_timer->stop();
    m_pending = nullptr;
    m_shownFor = nullptr;
    if (m_window)
        m_window->hide();
}

ToolTipWindow* ToolTipContext::visibleTip() const
{
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void ToolTipContext::arm(QWidget* control, const QPoint& pos)
{
    m_pending = control;
    m_pendingPos = pos;
    // Starting a timer that already runs begins the delay again.
    m_timer->start(m_delay);
    watchWindowOf(control);
}

bool ToolTipContext::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control)
        return QObject::eventFilter(watched, event);
    // Events of a scroll area's viewport count for the area, in the area's coordinates.
    QPoint offset;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control->parentWidget()); area && area->viewport() == control) {
        offset = control->pos();
        control = area;
    }
    // Called only in the hover cases, where the cast is valid. For a viewport at (1, 24) the point
    // (10, 5) becomes (11, 29) in the area.
    auto hoverPos = [&] { return static_cast<QHoverEvent*>(event)->position().toPoint() + offset; };
    switch (event->type()) {
    case QEvent::ToolTip:
        // Qt's own plain tip would cover ours.
        return true;
    case QEvent::HoverEnter:
        if (m_enabled)
            arm(control, hoverPos());
        break;
    case QEvent::HoverMove: {
        const QPoint pos = hoverPos();
        if (m_shownFor == control) {
            // A control whose tip depends on the point (a gallery item) changes its tip.
            const ToolTipInfo info = infoFor(control, pos);
            // The new text waits the full delay again instead of replacing the old one under the
            // moving pointer.
            if (info.title != m_shownInfo.title || info.description != m_shownInfo.description) {
                hideTip();
                if (m_enabled && !info.isEmpty())
                    arm(control, pos);
            }
        } else if (m_enabled) {
            // While the delay runs, a move only updates the point and does not restart the timer,
            // so the tip opens where the pointer is by then.
            if (m_pending != control || !m_timer->isActive())
                arm(control, pos);
            else
                m_pendingPos = pos;
        }
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Hide:
    case QEvent::FocusOut:
        // Events of another installed control leave the tip alone. The event is not swallowed, so
        // the control still reacts to it.
        if (m_pending == control || m_shownFor == control)
            hideTip();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
