/*
 * Builds a framed bar of controls from a definition and wraps them into rows by hand, without a
 * QLayout. One routine both measures and places: the size hints run it dry to get the height for
 * the defined width, while resizes and font or style changes run it for real at the current width.
 * Shown alone, the bar takes its size from the hint and opens above the given point.
 */
#include "MiniToolBar.h"

#include "CommandBarControls.h"
#include "CommandBars.h"

#include <QEvent>
#include <QScreen>

namespace kit {

namespace {
constexpr int kMargin = 3;
constexpr int kSpacing = 1;
} // namespace

MiniToolBar::MiniToolBar(const MiniToolBarDef& def, const CommandBars* bars, QWidget* parent)
    : QFrame(parent), m_id(def.id), m_width(def.width)
{
    setObjectName(QString::number(def.id));
    setWindowTitle(def.title);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // A definition that yields no widget is skipped, so the loops over m_controls need no null
    // check.
    for (const ControlDef& c : def.controls)
        if (QWidget* w = createControl(c, bars, nullptr, ControlPlace::MiniToolBar, this))
            m_controls << w;
}

QWidget* MiniToolBar::control(int id) const
{
    for (QWidget* w : m_controls)
        if (controlCommandId(w) == id)
            return w;
    return nullptr;
}

// With width 180 and a frame of 1, inner is 172: controls 100 and 60 wide share a row (x reaches
// 162), and one 30 wide starts the next.
int MiniToolBar::layoutControls(int width, bool apply)
{
    // Rows filled left to right within the width; a row is as tall as its tallest control.
    const int inner = qMax(1, width - 2 * kMargin - 2 * frameWidth());
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    std::vector<std::pair<QWidget*, QRect>> row;
    auto flush = [&] {
        // Placing waits until the row is complete, because centring needs its final height.
        if (apply)
            for (auto& [w, r] : row)
                w->setGeometry(r.translated(kMargin + frameWidth(), kMargin + frameWidth() + (rowHeight - r.height()) / 2));
        row.clear();
        y += rowHeight + kSpacing;
        x = 0;
        rowHeight = 0;
    };
    for (QWidget* w : m_controls) {
        const QSize hint = w->sizeHint();
        // The x > 0 test keeps a control wider than the bar from flushing an empty row before it.
        if (x > 0 && x + hint.width() > inner)
            flush();
        row.push_back({w, QRect(x, y, hint.width(), hint.height())});
        x += hint.width() + kSpacing;
        rowHeight = qMax(rowHeight, hint.height());
    }
    if (!row.empty())
        flush();
    // Takes off the spacing after the last row; without controls y is 0 and qMax stops it going
    // negative.
    return qMax(0, y - kSpacing) + 2 * kMargin + 2 * frameWidth();
}

QSize MiniToolBar::sizeHint() const
{
    return {m_width, const_cast<MiniToolBar*>(this)->layoutControls(m_width, false)};
}

QSize MiniToolBar::minimumSizeHint() const
{
    return sizeHint();
}

void MiniToolBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutControls(width(), true);
}

void MiniToolBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        layoutControls(width(), true);
    }
}

void MiniToolBar::popup(const QPoint& globalPos)
{
    // Alone it needs a background of its own; inside a menu it takes the menu's.
    setWindowFlags(Qt::Popup);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    resize(sizeHint());
    QPoint at = globalPos - QPoint(0, height() + 4);
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The inner qMax keeps the bounds in order when the bar is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width())));
        at.setY(qMax(area.top(), at.y()));
    }
    move(at);
    show();
}

} // namespace kit
