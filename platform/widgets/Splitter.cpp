/*
 * Lays panes out along one axis of a QSplitter, where the pane at position i has its ideal and
 * minimum size in m_info[i]. Calls turn (row, column) into that position with index(), change the
 * stored sizes or a pane's hidden state, and push the result to Qt through applyStretch() and
 * applyIdeals(). A drag goes the other way: the sizes Qt reports are written back into m_info, so
 * the next layout keeps them. Style flags live apart in m_style and reach the bars through
 * applyStyle().
 */
#include "Splitter.h"

#include "PaneNavigation.h"

#include <QApplication>
#include <QSplitterHandle>

namespace kit {

SplitterWnd::SplitterWnd(int rows, int cols, QWidget* parent)
    : QSplitter(cols > 1 ? Qt::Horizontal : Qt::Vertical, parent), m_rows(qMax(1, rows)), m_cols(qMax(1, cols))
{
    Q_ASSERT_X(m_rows == 1 || m_cols == 1, "kit::SplitterWnd", "one row or one column");
    if (m_rows > 1 && m_cols > 1)
        m_cols = 1;
    // The axis in use is the one longer than 1: 1 row by 3 columns gives 3 panes. m_info needs an
    // entry for each, because applyIdeals() indexes it up to count() unchecked.
    const int n = qMax(m_rows, m_cols);
    m_info.resize(size_t(n));
    setChildrenCollapsible(false);
    for (int i = 0; i < n; ++i)
        addWidget(new QWidget(this));
    applyStretch();
    // A bar dragged by the user sets the new ideal sizes, as a later relayout keeps them.
    connect(this, &QSplitter::splitterMoved, this, [this] {
        // sizes() reports 0 for a hidden pane, so those are skipped and keep the ideal they return
        // with.
        const QList<int> now = sizes();
        for (int i = 0; i < count() && i < int(m_info.size()); ++i)
            if (!widget(i)->isHidden())
                m_info[size_t(i)].ideal = now.value(i);
    });
}

SplitterWnd::~SplitterWnd() = default;

int SplitterWnd::index(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
        return -1;
    return m_cols > 1 ? col : row;
}

void SplitterWnd::SetPane(int row, int col, QWidget* w, QSize ideal)
{
    const int i = index(row, col);
    if (i < 0 || !w)
        return;
    if (QWidget* old = widget(i); old != w) {
        // replaceWidget() leaves the old widget without a parent, so it has to be deleted here.
        replaceWidget(i, w);
        delete old;
    }
    // A replacement inherits the hidden state of what it replaces, so without this a hidden pane
    // would stay hidden.
    w->show();
    const int extent = orientation() == Qt::Horizontal ? ideal.width() : ideal.height();
    // In a splitter of columns QSize(200, 0) sets 200; in one of rows its extent is 0 and the
    // stored ideal stays.
    if (ideal.isValid() && extent > 0)
        m_info[size_t(i)].ideal = extent;
    applyStyle();
    applyStretch();
    applyIdeals();
}

QWidget* SplitterWnd::GetPane(int row, int col) const
{
    const int i = index(row, col);
    return i < 0 ? nullptr : widget(i);
}

bool SplitterWnd::paneOf(const QWidget* w, int* row, int* col) const
{
    for (int i = 0; w && i < count(); ++i) {
        QWidget* pane = widget(i);
        if (pane == w || pane->isAncestorOf(w)) {
            if (row)
                *row = m_cols > 1 ? 0 : i;
            if (col)
                *col = m_cols > 1 ? i : 0;
            return true;
        }
    }
    return false;
}

void SplitterWnd::SetRowInfo(int row, int ideal, int min)
{
    if (m_cols > 1 || row < 0 || row >= m_rows)
        return;
    m_info[size_t(row)] = {qMax(0, ideal), qMax(0, min)};
    applyIdeals();
}

void SplitterWnd::SetColumnInfo(int col, int ideal, int min)
{
    if (m_rows > 1 || col < 0 || col >= m_cols)
        return;
    m_info[size_t(col)] = {qMax(0, ideal), qMax(0, min)};
    applyIdeals();
}

void SplitterWnd::GetRowInfo(int row, int& ideal, int& min) const
{
    const int i = index(row, 0);
    ideal = i < 0 ? 0 : m_info[size_t(i)].ideal;
    min = i < 0 ? 0 : m_info[size_t(i)].min;
}

void SplitterWnd::GetColumnInfo(int col, int& ideal, int& min) const
{
    const int i = index(0, col);
    ideal = i < 0 ? 0 : m_info[size_t(i)].ideal;
    min = i < 0 ? 0 : m_info[size_t(i)].min;
}

void SplitterWnd::hidePane(int i, bool hide)
{
    if (i < 0)
        return;
    widget(i)->setHidden(hide);
    applyStretch();
    applyIdeals();
}

void SplitterWnd::HideColumn(int col)
{
    // In a splitter of rows index(0, 0) is valid, so without the -1 HideColumn(0) would hide the
    // first row.
    hidePane(m_rows > 1 ? -1 : index(0, col), true);
}

void SplitterWnd::ShowColumn(int col)
{
    hidePane(m_rows > 1 ? -1 : index(0, col), false);
}

void SplitterWnd::HideRow(int row)
{
    hidePane(m_cols > 1 ? -1 : index(row, 0), true);
}

void SplitterWnd::ShowRow(int row)
{
    hidePane(m_cols > 1 ? -1 : index(row, 0), false);
}

bool SplitterWnd::isPaneHidden(int row, int col) const
{
    const int i = index(row, col);
    return i >= 0 && widget(i)->isHidden();
}

void SplitterWnd::RecalcLayout()
{
    applyStretch();
    applyIdeals();
}

void SplitterWnd::applyStretch()
{
    // The last visible pane takes what the others leave, now and whenever the window resizes.
    int last = -1;
    for (int i = 0; i < count(); ++i)
        if (!widget(i)->isHidden())
            last = i;
    for (int i = 0; i < count(); ++i)
        setStretchFactor(i, i == last ? 1 : 0);
}

void SplitterWnd::applyIdeals()
{
    // A pane without an ideal size asks for what its widget would like.
    QList<int> list;
    for (int i = 0; i < count(); ++i) {
        const Info& info = m_info[size_t(i)];
        int ideal = info.ideal;
        if (ideal <= 0) {
            const QSize hint = widget(i)->sizeHint();
            ideal = orientation() == Qt::Horizontal ? hint.width() : hint.height();
        }
        // The list covers hidden panes too, since setSizes() matches by position. An ideal of 80
        // with a minimum of 100 asks for 100; the floor of 1 catches the hint of -1 that a bare
        // QWidget gives.
        list.append(qMax(qMax(ideal, info.min), 1));
    }
    setSizes(list);
}

void SplitterWnd::SetSplitterStyle(int style)
{
    m_style = style;
    applyStyle();
}

void SplitterWnd::applyStyle()
{
    setOpaqueResize(!(m_style & SplitterNoFullDrag));
    const bool fixed = m_style & SplitterNoSize;
    // Handle 0 lies before the first pane and is never shown, so the bars start at 1.
    for (int i = 1; i < count(); ++i) {
        QSplitterHandle* h = handle(i);
        h->setEnabled(!fixed);
        if (fixed)
            h->setCursor(Qt::ArrowCursor);
        else
            h->unsetCursor();
    }
}

void SplitterWnd::SetActivePane(int row, int col)
{
    if (QWidget* pane = GetPane(row, col))
        activatePane(pane);
}

QWidget* SplitterWnd::GetActivePane(int* row, int* col) const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !paneOf(focus, row, col))
        return nullptr;
    // row and col may be null, so the pane is looked up again through locals.
    int r = 0, c = 0;
    paneOf(focus, &r, &c);
    return GetPane(r, c);
}

} // namespace kit
