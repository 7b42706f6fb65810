/*
 * Builds the widget that surrounds the docked panes and paints the caption a pane wears. The host
 * puts the inner window in the centre of a grid with a side bar at each edge, and keeps the
 * overlay outside that grid. It reports to the manager at two moments: when shown, so that waiting
 * pane sizes are applied, and when destroyed, so that teardown is flagged. The caption decides
 * nothing itself: it follows its pane's title and icon and passes button clicks on as signals.
 */
#include "DockHost.h"

#include "AutoHide.h"
#include "CaptionButton.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>

namespace kit {

DockHost::DockHost(DockingPaneManager* manager, QWidget* parent) : QWidget(parent), m_manager(manager)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // QMainWindow always makes itself a window; here it is a plain child.
    m_main = new QMainWindow(this);
    m_main->setWindowFlags(Qt::Widget);
    m_main->setObjectName(QStringLiteral("dockMainWindow"));
    m_main->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    // DockDirection has to number its four edges 0 to 3, since the value is also the index into
    // m_bars.
    for (int side = 0; side < 4; ++side)
        m_bars[size_t(side)] = new AutoHideSideBar(DockDirection(side), this);
    grid->addWidget(m_bars[size_t(DockDirection::Top)], 0, 1);
    grid->addWidget(m_bars[size_t(DockDirection::Left)], 1, 0);
    grid->addWidget(m_main, 1, 1);
    grid->addWidget(m_bars[size_t(DockDirection::Right)], 1, 2);
    grid->addWidget(m_bars[size_t(DockDirection::Bottom)], 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    // Not in the grid, so resizeEvent has to have it placed again; created last, it stacks above
    // the other children.
    m_overlay = new AutoHideOverlay(this);
}

DockHost::~DockHost()
{
    // Set before the base destructor deletes the child widgets, so that ~DockingPane and
    // updateActiveCaption keep away from a half-destroyed host. The manager must therefore still
    // be alive here.
    m_manager->m_tearingDown = true;
}

void DockHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlay->reposition();
}

void DockHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_manager->applyInitialSizes();
}

DockTitleBar::DockTitleBar(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 2, 1);
    row->setSpacing(1);
    row->addStretch(1);
    m_pin = new CaptionButton(CaptionButton::Glyph::PinDown, this);
    m_close = new CaptionButton(CaptionButton::Glyph::Close, this);
    row->addWidget(m_pin);
    row->addWidget(m_close);
    connect(m_pin, &QToolButton::clicked, this, &DockTitleBar::pinClicked);
    connect(m_close, &QToolButton::clicked, this, &DockTitleBar::closeClicked);
    updateRoles();
}

void DockTitleBar::setPane(DockingPane* pane)
{
    // Without this, title changes of the former pane would go on resetting this caption.
    if (m_pane)
        disconnect(m_pane, nullptr, this, nullptr);
    m_pane = pane;
    if (pane) {
        connect(pane, &QWidget::windowTitleChanged, this, [this] {
            measureAgain();
            update();
        });
        connect(pane, &QWidget::windowIconChanged, this, [this] { update(); });
    }
    measureAgain();
    update();
}

void DockTitleBar::measureAgain()
{
    // An invalid size marks the cached hint as empty; sizeHint fills it again on the next request.
    m_hint = QSize();
    updateGeometry();
}

void DockTitleBar::setPinned(bool pinned)
{
    m_pin->setGlyph(pinned ? CaptionButton::Glyph::PinDown : CaptionButton::Glyph::PinUp);
}

void DockTitleBar::setPinVisible(bool visible)
{
    m_pin->setVisible(visible);
}

void DockTitleBar::setCloseVisible(bool visible)
{
    m_close->setVisible(visible);
}

void DockTitleBar::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateRoles();
    update();
}

void DockTitleBar::updateRoles()
{
    const QPalette::ColorRole ink = m_active ? QPalette::HighlightedText : QPalette::ButtonText;
    m_pin->setForegroundRole(ink);
    m_close->setForegroundRole(ink);
}

QSize DockTitleBar::sizeHint() const
{
    if (m_hint.isValid())
        return m_hint;
    const QFontMetrics fm = fontMetrics();
    const QSize button = m_close->sizeHint();
    // With a font 16 high and buttons of 16 by 16, h is max(22, 18) = 22, and a title 100 wide
    // gives a hint of 100 + 44 + 48 = 192 by 22.
    const int h = qMax(fm.height() + 6, button.height() + 2);
    const QString title = m_pane ? m_pane->windowTitle() : QString();
    m_hint = {fm.horizontalAdvance(title) + 2 * h + 3 * button.width(), h};
    return m_hint;
}

QSize DockTitleBar::minimumSizeHint() const
{
    const QSize full = sizeHint();
    return {full.height() * 3, full.height()};
}

void DockTitleBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measureAgain();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

void DockTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    if (m_active) {
        p.fillRect(r, pal.color(QPalette::Highlight));
    } else {
        p.fillRect(r, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (!m_pane)
        return;
    int x = 6;
    const QIcon icon = m_pane->windowIcon();
    if (!icon.isNull()) {
        // At a height of 22 the icon is 16 square, 3 from the top, and the title starts at 26; at
        // 18 it shrinks to 12.
        const int side = qBound(12, height() - 6, 16);
        icon.paint(&p, QRect(x, (height() - side) / 2, side, side));
        x += side + 4;
    }
    int right = width() - 4;
    // The title ends 4 pixels before the leftmost visible button, so a hidden button gives its
    // room to the text.
    for (const QWidget* b : {static_cast<QWidget*>(m_pin), static_cast<QWidget*>(m_close)})
        if (b->isVisible())
            right = qMin(right, b->geometry().left() - 4);
    const QFontMetrics fm = fontMetrics();
    const QString title = fm.elidedText(m_pane->windowTitle(), Qt::ElideRight, qMax(0, right - x));
    p.setPen(pal.color(m_active ? QPalette::HighlightedText : QPalette::ButtonText));
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
}

} // namespace kit
