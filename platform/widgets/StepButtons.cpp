/*
 * Moves an integer position between m_min and m_max with a pair of arrow buttons or the keyboard.
 * Clicks and keys meet in step(), which announces the request with deltaPos and then calls
 * SetPos(), where the position is clamped, stored and reported with posChanged. updateButtons()
 * disables the arrow that has nowhere left to go.
 */
#include "widgets/StepButtons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolButton>

namespace kit {

StepButtons::StepButtons(QWidget* parent)
    : QWidget(parent), m_left(new QToolButton(this)), m_right(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // room for the focus frame
    layout->setSpacing(0);
    for (QToolButton* b : {m_left, m_right}) {
        // The focus stays on the outer widget, so the keys reach keyPressEvent() here and one
        // frame surrounds both buttons.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    m_left->setArrowType(Qt::LeftArrow);
    m_right->setArrowType(Qt::RightArrow);
    connect(m_left, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_right, &QToolButton::clicked, this, [this] { step(1); });
    updateButtons();
}

QSize StepButtons::sizeHint() const
{
    return QSize(28, 20);
}

void StepButtons::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

void StepButtons::SetRange(int minimum, int maximum)
{
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    SetPos(m_pos);
    // SetPos() returns early when the position still fits, yet the ends moved: at 5, changing
    // 0..10 to 0..5 must disable the right arrow.
    updateButtons();
}

void StepButtons::SetPos(int pos)
{
    const int clamped = std::clamp(pos, m_min, m_max);
    if (clamped == m_pos)
        return;
    m_pos = clamped;
    updateButtons();
    emit posChanged(m_pos);
}

void StepButtons::step(int delta)
{
    const int from = m_pos;
    // At 10 of 0..10 a step of 1 still emits deltaPos(10, 1), but no posChanged follows.
    emit deltaPos(from, delta);
    SetPos(from + delta);
}

void StepButtons::updateButtons()
{
    m_left->setEnabled(isEnabled() && m_pos > m_min);
    m_right->setEnabled(isEnabled() && m_pos < m_max);
}

void StepButtons::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // A right-to-left layout puts m_left on the right side, so the keys swap with it.
        step(layoutDirection() == Qt::RightToLeft ? 1 : -1);
        return;
    case Qt::Key_Right:
        step(layoutDirection() == Qt::RightToLeft ? -1 : 1);
        return;
    case Qt::Key_Home:
        // Goes as one step: from 7 to 0 emits deltaPos(7, -7).
        if (m_pos > m_min)
            step(m_min - m_pos);
        return;
    case Qt::Key_End:
        if (m_pos < m_max)
            step(m_max - m_pos);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void StepButtons::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // updateButtons() disables the arrows explicitly, so enabling the widget would not bring them
    // back by itself.
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
}

void StepButtons::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void StepButtons::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace kit
