/*
 * Feeds a column check list and a filter box from a report control and writes the user's changes
 * back to it. SetReportCtrl() on either widget sets no pointer itself: it goes through the
 * control, and attach() is where m_control changes and the widget is filled. From then on, ticking
 * an item sets its column's visibility, and typed text reaches SetFilterText() through a timer.
 * Each destructor detaches the widget from a control that still exists.
 */
#include "ReportFieldChooser.h"

#include "ReportColumn.h"
#include "ReportControl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace kit {

ReportSubListControl::ReportSubListControl(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemChanged, this, &ReportSubListControl::onItemChanged);
}

ReportSubListControl::~ReportSubListControl()
{
    if (m_control)
        m_control->attachSubList(nullptr);
}

void ReportSubListControl::SetReportCtrl(ReportControl* control)
{
    if (control)
        control->attachSubList(this);
    else if (m_control)
        m_control->attachSubList(nullptr);
}

void ReportSubListControl::attach(ReportControl* control)
{
    m_control = control;
    UpdateList();
}

void ReportSubListControl::UpdateList()
{
    // Creating and filling the items emits itemChanged; while this flag is set, onItemChanged()
    // ignores it, so a refill never writes visibility back to the columns.
    m_bUpdating = true;
    const int current = currentRow();
    clear();
    if (m_control) {
        const ReportColumns* cols = m_control->GetColumns();
        const QHeaderView* header = m_control->header();
        // In the order the header shows them.
        std::vector<ReportColumn*> ordered;
        for (int v = 0; v < cols->GetCount(); ++v) {
            // If the user dragged column 2 to the front, logicalIndex(0) gives 2 and that column
            // is listed first. While the header's section count differs from the columns, its
            // order can't be mapped, so index order is used.
            const int logical = header->count() == cols->GetCount() ? header->logicalIndex(v) : v;
            if (ReportColumn* c = cols->GetAt(logical))
                ordered.push_back(c);
        }
        const bool removable = m_control->allowColumnRemove();
        for (ReportColumn* c : ordered) {
            auto* item = new QListWidgetItem(c->GetCaption().isEmpty() ? QStringLiteral("(sem título)") : c->GetCaption(), this);
            // List rows follow the header's order, so onItemChanged() needs this stored index to
            // find the column.
            item->setData(Qt::UserRole, c->GetIndex());
            if (c->GetIconIndex() >= 0)
                item->setIcon(m_control->GetImage(c->GetIconIndex()));
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The last shown column stays: a list with no column would show nothing at all.
            const bool lastShown = c->IsVisible() && cols->GetVisibleColumnsCount() <= 1;
            // Without this flag the box is still drawn from the check state, but the user can't
            // toggle it.
            if (removable && !lastShown)
                f |= Qt::ItemIsUserCheckable;
            item->setFlags(f);
            item->setCheckState(c->IsVisible() ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The selection returns by row number, not by column; it is dropped if the list became
    // shorter.
    if (current >= 0 && current < count())
        setCurrentRow(current);
    m_bUpdating = false;
}

void ReportSubListControl::onItemChanged(QListWidgetItem* item)
{
    if (m_bUpdating || !m_control || !item)
        return;
    if (ReportColumn* c = m_control->GetColumns()->GetAt(item->data(Qt::UserRole).toInt()))
        c->SetVisible(item->checkState() == Qt::Checked);
}

ReportFilterEditControl::ReportFilterEditControl(QWidget* parent) : QLineEdit(parent), m_timer(new QTimer(this))
{
    setPlaceholderText(QStringLiteral("Filtrar"));
    setClearButtonEnabled(true);
    // Typing quickly filters once, after a short pause, not at every key.
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &ReportFilterEditControl::applyFilter);
    // Every edit restarts the 200 ms countdown. textEdited is not emitted for setText(), so the
    // text that attach() puts in starts no timer.
    connect(this, &QLineEdit::textEdited, m_timer, qOverload<>(&QTimer::start));
    connect(this, &QLineEdit::returnPressed, this, &ReportFilterEditControl::applyFilter);
}

ReportFilterEditControl::~ReportFilterEditControl()
{
    if (m_control)
        m_control->attachFilterEdit(nullptr);
}

void ReportFilterEditControl::SetReportCtrl(ReportControl* control)
{
    if (control)
        control->attachFilterEdit(this);
    else if (m_control)
        m_control->attachFilterEdit(nullptr);
}

void ReportFilterEditControl::attach(ReportControl* control)
{
    m_control = control;
    if (m_control && m_control->GetFilterText() != text())
        setText(m_control->GetFilterText());
}

void ReportFilterEditControl::applyFilter()
{
    // Return or Esc may come before the pause ends; stopping the timer drops the pending run.
    m_timer->stop();
    if (m_control && m_control->GetFilterText() != text())
        m_control->SetFilterText(text());
}

void ReportFilterEditControl::keyPressEvent(QKeyEvent* event)
{
    // Esc clears the filter; with nothing to clear it goes on (to a dialog, say).
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        // clear() emits no textEdited, so the timer would not start and the old filter would stay.
        applyFilter();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kit
