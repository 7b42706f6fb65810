/*
 * Draws a markup text in the widget's own rectangle and turns clicks and keys on its links into
 * linkActivated. No layout is kept here: painting, hit testing and key handling each ask the
 * markup again with the current rect() and font(), so they agree with one another after a resize.
 * What is kept is the number of links and the index of the focused one. Setting the text resets
 * both, focus and Tab move the index, and painting and the keys read it.
 */
#include "widgets/MarkupLabel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kit {

MarkupLabel::MarkupLabel(QWidget* parent) : MarkupLabel(QString(), parent) {}

MarkupLabel::MarkupLabel(const QString& markup, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(true);
    SetMarkupText(markup);
}

void MarkupLabel::SetMarkupText(const QString& markup)
{
    m_markup.setSource(markup);
    linksChanged();
    updateGeometry();
    update();
}

void MarkupLabel::SetWordWrap(bool wrap)
{
    m_markup.setWrapByDefault(wrap);
    updateGeometry();
    update();
}

// Runs after the source is set, because the count comes from the new markup. The focused index
// goes back to -1, since an index into the old links could point at another link or past the end.
void MarkupLabel::linksChanged()
{
    m_linkCount = int(m_markup.links(rect(), font()).size());
    m_focusedLink = -1;
    // A label with links takes the focus so that they can be followed from the keyboard.
    setFocusPolicy(m_linkCount > 0 ? Qt::StrongFocus : Qt::NoFocus);
}

QSize MarkupLabel::sizeHint() const
{
    // One line as long as the text wants, up to about eighty characters; then it wraps.
    const int most = fontMetrics().averageCharWidth() * 80;
    // With an average character 7 pixels wide the cap is 560: a text 300 wide gets 300, one 900
    // wide gets 560 and the height it takes when laid out at that width.
    const int width = std::min(m_markup.desiredSize(-1, font()).width(), most);
    return QSize(width, heightForWidth(width));
}

QSize MarkupLabel::minimumSizeHint() const
{
    const QSize s = m_markup.desiredSize(0, font());
    // Capped at eight average characters by one line of the font, so a long text does not keep a
    // layout from shrinking the label.
    return QSize(std::min(s.width(), fontMetrics().averageCharWidth() * 8), std::min(s.height(), fontMetrics().height()));
}

int MarkupLabel::heightForWidth(int width) const
{
    return m_markup.desiredSize(width, font()).height();
}

void MarkupLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!isEnabled())
        p.setOpacity(0.5);
    m_markup.render(&p, rect(), font(), palette(), foregroundRole());
    if (hasFocus() && m_focusedLink >= 0) {
        const auto links = m_markup.links(rect(), font());
        // The links are fetched anew here, so the stored index is checked against them before it
        // is used.
        if (m_focusedLink < int(links.size())) {
            QStyleOptionFocusRect opt;
            opt.initFrom(this);
            for (const QRect& box : links[size_t(m_focusedLink)].boxes) {
                opt.rect = box.adjusted(-1, 0, 1, 0);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
            }
        }
    }
}

void MarkupLabel::mouseMoveEvent(QMouseEvent* event)
{
    const bool overLink = !m_markup.linkAt(rect(), font(), event->position().toPoint()).isNull() && m_linkCount > 0;
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void MarkupLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_linkCount > 0) {
        const auto links = m_markup.links(rect(), font());
        for (size_t i = 0; i < links.size(); ++i) {
            // A link can have several boxes, and a hit in one of them counts. The first match ends
            // the handler, so one click emits one signal.
            for (const QRect& box : links[i].boxes) {
                if (box.contains(event->position().toPoint())) {
                    emit linkActivated(links[i].target);
                    return;
                }
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void MarkupLabel::keyPressEvent(QKeyEvent* event)
{
    const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activate && m_focusedLink >= 0) {
        const auto links = m_markup.links(rect(), font());
        if (m_focusedLink < int(links.size())) {
            emit linkActivated(links[size_t(m_focusedLink)].target);
            return;
        }
    }
    // Keys that follow no link go on to QWidget, which ignores them, so a parent such as a dialog
    // can still act on Enter.
    QWidget::keyPressEvent(event);
}

void MarkupLabel::focusInEvent(QFocusEvent* event)
{
    // Entering backwards lands on the last link, forwards on the first.
    if (m_linkCount > 0)
        m_focusedLink = event->reason() == Qt::BacktabFocusReason ? m_linkCount - 1 : 0;
    QWidget::focusInEvent(event);
    update();
}

// The focused index stays as it is; the repaint drops the frame because paintEvent also asks for
// hasFocus().
void MarkupLabel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool MarkupLabel::focusNextPrevChild(bool next)
{
    // Tab walks the links first, then leaves the label.
    if (hasFocus() && m_focusedLink >= 0) {
        // With three links, Tab goes from 0 to 1 to 2; the next step gives 3, out of range, and
        // the base class moves the focus on. Shift+Tab from 0 gives -1 and leaves likewise.
        const int to = m_focusedLink + (next ? 1 : -1);
        if (to >= 0 && to < m_linkCount) {
            m_focusedLink = to;
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void MarkupLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        update();
    }
}

} // namespace kit
