#include "widgets/CalendarFit.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace kit {

namespace {

const char* const kFitted = "kitCalendarFitted";

// The least size at which every day name, day number and week of the calendar shows whole.
QSize neededSize(QCalendarWidget* calendar)
{
    auto* view = calendar->findChild<QTableView*>();
    if (!view || !view->model())
        return QSize();
    view->ensurePolished();
    const QAbstractItemModel* model = view->model();
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    const QFont base = view->font();
    // The item delegate keeps a focus margin on each side of a cell's text.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QLocale locale = calendar->locale();

    int cellWidth = 0;
    int cellHeight = 0;
    // Every cell as the model gives it: the day names of the header, the day numbers and week
    // numbers, each in its own font (weekend and header formats included). Numbers are measured
    // as "00", so another month needs no more room.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c);
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics fm(font.canConvert<QFont>() ? font.value<QFont>().resolve(base) : base);
            QString text = index.data(Qt::DisplayRole).toString();
            bool number = false;
            text.toInt(&number);
            if (number)
                text = QStringLiteral("00");
            cellWidth = std::max(cellWidth, fm.horizontalAdvance(text) + margin + 2);
            cellHeight = std::max(cellHeight, fm.height() + 2);
        }

    // A header keeps its sections at least as large as its look's padding makes a section,
    // hidden or not: the rows cannot be shorter than that.
    cellWidth = std::max(cellWidth, view->horizontalHeader()->minimumSectionSize());
    cellHeight = std::max(cellHeight, view->verticalHeader()->minimumSectionSize());

    // The view's real frame (a look may give item views a border of its own) and grid lines.
    const int grid = view->showGrid() ? 1 : 0;
    const int frame = 2 * view->frameWidth();
    QSize size(columns * (cellWidth + grid) + frame, rows * (cellHeight + grid) + frame);
    // The navigation bar above: the month and year buttons with the widest month name.
    if (QWidget* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        bar && calendar->isNavigationBarVisible()) {
        int extra = 0;
        if (QWidget* month = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton"))) {
            const QFontMetrics fm(month->font());
            int widest = 0;
            for (int m = 1; m <= 12; ++m)
                widest = std::max(widest, fm.horizontalAdvance(locale.standaloneMonthName(m)));
            extra = std::max(0, widest - fm.horizontalAdvance(month->property("text").toString()));
        }
        size.setWidth(std::max(size.width(), bar->sizeHint().width() + extra));
        size.rheight() += bar->sizeHint().height();
    }
    return size;
}

class CalendarFitter : public QObject {
public:
    explicit CalendarFitter(QCalendarWidget* calendar) : QObject(calendar), m_calendar(calendar)
    {
        calendar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_calendar) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Polish:
            case QEvent::LocaleChange:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                fit();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void fit()
    {
        const QSize need = neededSize(m_calendar);
        if (!need.isValid())
            return;
        const QSize least = need.expandedTo(m_calendar->minimumSizeHint());
        if (m_calendar->minimumSize() != least)
            m_calendar->setMinimumSize(least);
    }

    QCalendarWidget* m_calendar;
};

} // namespace

void FitCalendar(QCalendarWidget* calendar)
{
    if (!calendar || calendar->property(kFitted).toBool())
        return;
    calendar->setProperty(kFitted, true);
    new CalendarFitter(calendar);
}

} // namespace kit
