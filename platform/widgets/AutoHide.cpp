/*
 * Shows hidden dock panes as tabs along the window's edges and slides a pane out over the client
 * area. A click on a tab asks the pane's manager to slide it in or out. The overlay's open()
 * borrows the content widget from the pane and finishClose() hands it back, at once or when the
 * closing animation ends; m_closing marks the time between. While a pane is out, an event filter
 * on the application watches for presses outside it. A drag of the grip and the size stored on the
 * pane both pass through clamp().
 */
#include "AutoHide.h"

#include "DockHost.h"
#include "PaneNavigation.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOptionFocusRect>

namespace kit {

namespace {
// Thickness of the drag strip in pixels. layoutParts() takes it off the body and clamp() adds it
// to the least size.
constexpr int kGrip = 5;
constexpr int kTabPad = 8;

bool vertical(DockDirection side)
{
    return side == DockDirection::Left || side == DockDirection::Right;
}
} // namespace

// ---- the tab of a hidden pane ------------------------------------------------------------

AutoHideTab::AutoHideTab(DockingPane* pane, DockDirection side, QWidget* parent)
    : QAbstractButton(parent), m_pane(pane), m_side(side)
{
    // Reached with the Tab key, while a mouse click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("autoHideTab%1").arg(pane->GetID()));
    // Has the tab repainted when the pointer enters or leaves, which the underMouse() face in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    setToolTip(pane->windowTitle());
}

// Worked out along the bar and across it, then swapped for the left and right sides. A title 60
// wide with an icon takes 16 + 60 + 20 = 96 along; a font 15 high gives 16 + 8 = 24 across. That
// is 24 x 96 on the left and 96 x 24 at the top.
QSize AutoHideTab::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QString title = m_pane ? m_pane->windowTitle() : QString();
    const bool hasIcon = m_pane && !m_pane->windowIcon().isNull();
    const int along = 2 * kTabPad + fm.horizontalAdvance(title) + (hasIcon ? 16 + 4 : 0);
    const int across = qMax(fm.height(), 16) + 8;
    return vertical(m_side) ? QSize(across, along) : QSize(along, across);
}

void AutoHideTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const bool open = m_pane && m_pane->GetDockingPaneManager()->slidOutPane() == m_pane;
    QColor face = pal.color(QPalette::Button);
    if (open)
        face = pal.color(QPalette::Light);
    else if (underMouse())
        face = pal.color(QPalette::Midlight);
    p.fillRect(rect(), face);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The edge towards the client carries an accent while the pane is out.
    if (open || hasFocus()) {
        QRect accent;
        switch (m_side) {
        case DockDirection::Left: accent = QRect(width() - 3, 0, 3, height()); break;
        case DockDirection::Right: accent = QRect(0, 0, 3, height()); break;
        case DockDirection::Top: accent = QRect(0, height() - 3, width(), 3); break;
        case DockDirection::Bottom: accent = QRect(0, 0, width(), 3); break;
        }
        p.fillRect(accent, pal.color(QPalette::Highlight));
    }

    // Left and right tabs read top to bottom.
    QRect r = rect();
    // After the shift and the turn, x runs down the tab and y runs from its right edge to the
    // left, so the code below can draw as if the tab lay flat. On a tab 24 wide and 96 high, r is
    // 96 x 24 and the point (8, 0) lands at (24, 8).
    if (vertical(m_side)) {
        p.translate(width(), 0);
        p.rotate(90);
        r = QRect(0, 0, height(), width());
    }
    int x = r.left() + kTabPad;
    if (m_pane && !m_pane->windowIcon().isNull()) {
        const QRect ir(x, r.top() + (r.height() - 16) / 2, 16, 16);
        if (vertical(m_side)) {
            // The icon stays upright.
            p.save();
            // The origin moves to the icon's centre first, so that turning back by 90 degrees
            // leaves the icon in its place; it is then drawn from -8 around that centre.
            p.translate(ir.center());
            p.rotate(-90);
            m_pane->windowIcon().paint(&p, QRect(-8, -8, 16, 16));
            p.restore();
        } else {
            m_pane->windowIcon().paint(&p, ir);
        }
        x += 16 + 4;
    }
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QString title = m_pane ? m_pane->windowTitle() : QString();
    p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fontMetrics().elidedText(title, Qt::ElideRight, r.right() - x));
}

void AutoHideTab::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter click as soon as they are pressed; other keys, Space among them, keep the
    // button's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ---- the side bar of one edge --------------------------------------------------------------

AutoHideSideBar::AutoHideSideBar(DockDirection side, DockHost* host) : QWidget(host), m_side(side), m_host(host)
{
    m_box = new QBoxLayout(vertical(side) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(2, 2, 2, 2);
    m_box->setSpacing(2);
    m_box->addStretch(1);
    setObjectName(QStringLiteral("autoHideSideBar%1").arg(int(side)));
    // A bar without tabs takes no room: addPane() shows it and removePane() hides it after the
    // last tab.
    hide();
}

void AutoHideSideBar::addPane(DockingPane* pane)
{
    if (tabOf(pane))
        return;
    // Must be read before the tab is made: count() counts child widgets, and the new tab is one as
    // soon as it is built. With two tabs the stretch sits at index 2; the third tab goes in there
    // and pushes it to 3.
    const int at = count(); // before the stretch that closes the bar
    auto* tab = new AutoHideTab(pane, m_side, this);
    m_box->insertWidget(at, tab);
    connect(tab, &QAbstractButton::clicked, this, [this, tab] {
        DockingPane* p = tab->pane();
        if (!p)
            return;
        DockingPaneManager* m = p->GetDockingPaneManager();
        if (m->slidOutPane() == p)
            m->slideIn();
        else
            m->slideOut(p, true);
    });
    show();
}

void AutoHideSideBar::removePane(DockingPane* pane)
{
    if (AutoHideTab* tab = tabOf(pane)) {
        // A tab that had the focus hands it to the client rather than to nowhere.
        if (tab->hasFocus()) {
            if (QWidget* target = paneFocusTarget(m_host->mainWindow()->centralWidget()))
                target->setFocus(Qt::OtherFocusReason);
        }
        // Deleted at once and not later, because count() below looks at the children: a tab still
        // waiting for its deletion would keep an empty bar on show.
        delete tab;
    }
    if (count() == 0)
        hide();
}

AutoHideTab* AutoHideSideBar::tabOf(const DockingPane* pane) const
{
    for (AutoHideTab* tab : findChildren<AutoHideTab*>(Qt::FindDirectChildrenOnly))
        if (tab->pane() == pane)
            return tab;
    return nullptr;
}

int AutoHideSideBar::count() const
{
    return int(findChildren<AutoHideTab*>(Qt::FindDirectChildrenOnly).size());
}

// A tab's size hint comes from its pane's title and icon, so a change of either needs a new layout
// as well as a repaint. The overlay calls this on opening and closing, to move the accent.
void AutoHideSideBar::refresh()
{
    for (AutoHideTab* tab : findChildren<AutoHideTab*>(Qt::FindDirectChildrenOnly)) {
        if (tab->pane())
            tab->setToolTip(tab->pane()->windowTitle());
        tab->updateGeometry();
        tab->update();
    }
}

void AutoHideSideBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

// ---- the overlay ---------------------------------------------------------------------------

// The inner edge of the overlay: dragging it sets the pane's slide size.
class AutoHideOverlay::Grip : public QWidget {
public:
    explicit Grip(AutoHideOverlay* overlay) : QWidget(overlay), m_overlay(overlay) {}
    void setSide(DockDirection side)
    {
        m_side = side;
        setCursor(vertical(side) ? Qt::SplitHCursor : Qt::SplitVCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Window));
        p.setPen(pal.color(QPalette::Mid));
        if (vertical(m_side)) {
            p.drawLine(0, 0, 0, height());
            p.drawLine(width() - 1, 0, width() - 1, height());
        } else {
            p.drawLine(0, 0, width(), 0);
            p.drawLine(0, height() - 1, width(), height() - 1);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dragging = true;
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return;
        // Measured from the main window's edge and not as a step from the last position, so that
        // nothing adds up over a long drag. In a window 1000 wide, a pointer at x = 700 gives a
        // pane on the right a size of 300.
        const QWidget* main = m_overlay->m_host->mainWindow();
        const QPoint at = main->mapFromGlobal(event->globalPosition().toPoint());
        int size = 0;
        switch (m_side) {
        case DockDirection::Left: size = at.x(); break;
        case DockDirection::Right: size = main->width() - at.x(); break;
        case DockDirection::Top: size = at.y(); break;
        case DockDirection::Bottom: size = main->height() - at.y(); break;
        }
        m_overlay->setSlideSize(size);
    }

private:
    AutoHideOverlay* m_overlay;
    DockDirection m_side = DockDirection::Left;
    bool m_dragging = false;
};

AutoHideOverlay::AutoHideOverlay(DockHost* host) : QFrame(host), m_host(host)
{
    setObjectName(QStringLiteral("autoHideOverlay"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_title = new DockTitleBar(m_body);
    m_title->setPinned(false);
    m_bodyLayout->addWidget(m_title);
    // Holds the caption at the top while there is no content; setContent() removes it and
    // finishClose() puts it back.
    m_bodyLayout->addStretch(1);
    m_grip = new Grip(this);
    connect(m_title, &DockTitleBar::pinClicked, this, [this] {
        if (m_pane)
            m_host->manager()->ToggleAutoHide(m_pane);
    });
    connect(m_title, &DockTitleBar::closeClicked, this, [this] {
        if (m_pane)
            m_host->manager()->ClosePane(m_pane);
    });
    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The signal comes at the end of an opening too; only a closing has something left to do.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_closing)
            finishClose();
    });
    hide();
}

AutoHideOverlay::~AutoHideOverlay()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

// Works on the width for left and right panes and on the height for the others. In a window 1000
// wide with a caption 24 high the range is 77 to 976: 10 becomes 77, 2000 becomes 976, and 0
// becomes a third, 333.
int AutoHideOverlay::clamp(int size) const
{
    const QRect main = m_host->mainWindow()->geometry();
    const bool across = m_pane && vertical(m_pane->autoHideSide());
    const int extent = across ? main.width() : main.height();
    // Never smaller than a caption and a little content, never so large that nothing is
    // left to click beside it.
    const int lo = qMin(extent, m_title->sizeHint().height() * 3 + kGrip);
    // Kept from falling below lo, as qBound needs: with an extent of only 60 both ends are 60.
    const int hi = qMax(lo, extent - 24);
    if (size <= 0)
        size = extent / 3;
    return qBound(lo, size, hi);
}

QRect AutoHideOverlay::targetGeometry() const
{
    if (!m_pane)
        return {};
    const QRect main = m_host->mainWindow()->geometry();
    const int size = clamp(m_pane->slideSize());
    switch (m_pane->autoHideSide()) {
    case DockDirection::Left: return {main.left(), main.top(), size, main.height()};
    // QRect::right() is the last pixel inside, hence the + 1: a window from 0 with width 1000 has
    // right() 999, and a size of 300 starts at 700. bottom() works the same way below.
    case DockDirection::Right: return {main.right() + 1 - size, main.top(), size, main.height()};
    case DockDirection::Top: return {main.left(), main.top(), main.width(), size};
    case DockDirection::Bottom: return {main.left(), main.bottom() + 1 - size, main.width(), size};
    }
    return {};
}

// The start of an opening and the end of a closing: a strip one pixel thick at the outer edge. For
// right and bottom the near edge moves, so that the outer one stays put. m_pane must be set.
QRect AutoHideOverlay::collapsedGeometry() const
{
    QRect r = targetGeometry();
    switch (m_pane->autoHideSide()) {
    case DockDirection::Left: r.setWidth(1); break;
    case DockDirection::Right: r.setLeft(r.right()); break;
    case DockDirection::Top: r.setHeight(1); break;
    case DockDirection::Bottom: r.setTop(r.bottom()); break;
    }
    return r;
}

// Takes the widget from the pane, which lets go of it before it gets its new parent, so that only
// one of them holds it. A null widget or the one already here changes nothing.
void AutoHideOverlay::setContent(QWidget* content)
{
    if (!content || content == m_content)
        return;
    if (m_pane && m_pane->widget() == content)
        m_pane->setWidget(nullptr);
    // The stretch after the caption gives way to the content.
    if (QLayoutItem* last = m_bodyLayout->itemAt(m_bodyLayout->count() - 1); last && last->spacerItem())
        delete m_bodyLayout->takeAt(m_bodyLayout->count() - 1);
    content->setParent(m_body);
    m_bodyLayout->addWidget(content, 1);
    // A change of parent hides a widget, so it has to be shown again.
    content->show();
    m_content = content;
}

void AutoHideOverlay::open(DockingPane* pane, int animationMs, bool focus)
{
    // stop() part-way does not emit finished(), so a closing cut short is completed here;
    // otherwise the content of the pane that was closing would not go back to it.
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        if (m_closing)
            finishClose();
    }
    m_closing = false;
    m_pane = pane;
    m_title->setPane(pane);
    m_title->setCloseVisible(!(pane->GetOptions() & PaneNoCloseable));
    m_grip->setSide(pane->autoHideSide());
    setContent(pane->GetChild());
    // Looked up before activatePane() moves the focus. A widget inside the overlay is not
    // remembered, since it is hidden with the overlay and could not take the focus back.
    QWidget* before = QApplication::focusWidget();
    m_focusBefore = before && !isAncestorOf(before) ? before : nullptr;

    const QRect target = targetGeometry();
    raise();
    if (animationMs > 0) {
        // Set before show(), so that the pane does not flash up at its old place or size.
        setGeometry(collapsedGeometry());
        show();
        m_animation->setDuration(animationMs);
        m_animation->setStartValue(collapsedGeometry());
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        setGeometry(target);
        show();
    }
    // Needed even after setGeometry(): a pane on the opposite side can have the same size as the
    // last one, and then no resize event comes to move the grip across.
    layoutParts();
    m_bodyLayout->activate();
    // The filter sits on the application because presses outside go to other widgets. The flag
    // pairs one installation with one removal, also when open() follows open().
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    if (focus)
        activatePane(m_content ? m_content.data() : m_body);
    if (AutoHideSideBar* bar = m_host->sideBar(pane->autoHideSide()))
        bar->refresh();
}

void AutoHideOverlay::close(int animationMs)
{
    // A second call during the closing slide is ignored, so the slide does not start over.
    if (!m_pane || m_closing)
        return;
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    // Set before the focus moves: handlers run inside setFocus(), and a close() from one of them
    // returns at once.
    m_closing = true;
    // The focus leaves before the pane does, for where it came from or the client.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        QWidget* back = m_focusBefore && m_focusBefore->isVisible() ? m_focusBefore.data()
                                                                    : paneFocusTarget(m_host->mainWindow()->centralWidget());
        if (back)
            back->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
    if (animationMs > 0 && isVisible()) {
        m_animation->stop();
        m_animation->setDuration(animationMs);
        // Starts from where the overlay stands, so a pane closed while still opening turns back
        // without a jump.
        m_animation->setStartValue(geometry());
        m_animation->setEndValue(collapsedGeometry());
        m_animation->start();
    } else {
        m_animation->stop();
        finishClose();
    }
}

void AutoHideOverlay::finishClose()
{
    hide();
    // Kept aside because m_pane is cleared before the bar is refreshed at the end.
    DockingPane* pane = m_pane;
    if (m_content && pane) {
        m_bodyLayout->removeWidget(m_content);
        pane->setWidget(m_content);
    }
    m_content = nullptr;
    // One item means that only the caption is left. If no content was ever put in, the stretch is
    // still there and none is added.
    if (m_bodyLayout->count() == 1)
        m_bodyLayout->addStretch(1);
    m_pane = nullptr;
    m_closing = false;
    m_title->setPane(nullptr);
    if (pane)
        if (AutoHideSideBar* bar = m_host->sideBar(pane->autoHideSide()))
            bar->refresh();
}

// The end value of a running opening was worked out for the old size, so the slide is cut short
// and the overlay goes straight to its new place. A closing runs on undisturbed.
void AutoHideOverlay::reposition()
{
    if (!m_pane || m_closing)
        return;
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    setGeometry(targetGeometry());
}

void AutoHideOverlay::setSlideSize(int size)
{
    if (!m_pane)
        return;
    // Kept on the pane, so that its next opening uses it; targetGeometry() clamps it again to the
    // window's size at that time.
    m_pane->m_slideSize = clamp(size);
    reposition();
}

void AutoHideOverlay::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutParts();
}

// Puts the grip on the edge that faces the client and gives the body the rest: at a width of 300
// on the left, the body is 295 wide and the grip starts at 295. The collapsed strip of one pixel
// would leave 1 - 5 = -4, which qMax turns into 0.
void AutoHideOverlay::layoutParts()
{
    const int w = width();
    const int h = height();
    const DockDirection side = m_pane ? m_pane->autoHideSide() : DockDirection::Left;
    switch (side) {
    case DockDirection::Left:
        m_body->setGeometry(0, 0, qMax(0, w - kGrip), h);
        m_grip->setGeometry(w - kGrip, 0, kGrip, h);
        break;
    case DockDirection::Right:
        m_grip->setGeometry(0, 0, kGrip, h);
        m_body->setGeometry(kGrip, 0, qMax(0, w - kGrip), h);
        break;
    case DockDirection::Top:
        m_body->setGeometry(0, 0, w, qMax(0, h - kGrip));
        m_grip->setGeometry(0, h - kGrip, w, kGrip);
        break;
    case DockDirection::Bottom:
        m_grip->setGeometry(0, 0, w, kGrip);
        m_body->setGeometry(0, kGrip, w, qMax(0, h - kGrip));
        break;
    }
}

// Returns false on every path, so a press outside still reaches its receiver: the same click
// closes the pane and presses the button under it.
bool AutoHideOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !isOpen())
        return false;
    // The application's filter also sees events sent to objects that are not widgets, such as the
    // native window; the cast gives null for those.
    auto* w = qobject_cast<QWidget*>(watched);
    // Only clicks in this frame's window count: a dialog or pop-up opened from the pane is
    // not outside it.
    if (!w || w->window() != window())
        return false;
    // Where the press is, not who receives it: a press the overlay ignores travels on to
    // the widgets under it.
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (rect().contains(mapFromGlobal(at)))
        return false;
    // The pane's own tab toggles it itself.
    if (AutoHideSideBar* bar = m_host->sideBar(m_pane->autoHideSide()))
        if (AutoHideTab* tab = bar->tabOf(m_pane); tab && tab->rect().contains(tab->mapFromGlobal(at)))
            return false;
    // The tab is left out above because its click comes on release: closing on the press could
    // make that click open the pane again.
    m_host->manager()->slideIn();
    return false;
}

// Key events that a child leaves unhandled travel up to its parents, so Escape gets here from the
// content unless the content uses it itself.
void AutoHideOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_host->manager()->slideIn();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace kit
