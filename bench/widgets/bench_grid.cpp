// Cell grid benchmark: a sample of 65 535 rows by 63 real variables filled into the kit's cell
// grid and scrolled from the first row to the last, page by page, each page painted; beside it
// the same values in a plain QAbstractTableModel under a QTableView, filled and scrolled the
// same way. Prints both times and their ratio.
//
//   bench_grid [rows=65535] [variables=63]
#include "widgets/CellGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <vector>

namespace {

// The peer: the values kept column by column, handed to the view as doubles.
class PlainModel : public QAbstractTableModel {
public:
    PlainModel(const std::vector<std::vector<double>>& columns, int rows) : m_columns(columns), m_rows(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_columns[size_t(index.column())][size_t(index.row())];
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Variável %1").arg(section + 1);
        return QVariant();
    }

private:
    std::vector<std::vector<double>> m_columns;
    int m_rows;
};

// Pages from the top to the bottom, painting each page as the user would see it.
int scrollEndToEnd(QTableView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        view.viewport()->repaint();
        ++pages;
        if (value >= bar->maximum())
            break;
    }
    return pages;
}

std::vector<std::vector<double>> sample(int rows, int variables)
{
    std::vector<std::vector<double>> columns(static_cast<size_t>(variables), std::vector<double>(static_cast<size_t>(rows)));
    for (int v = 0; v < variables; ++v)
        for (int r = 0; r < rows; ++r)
            columns[size_t(v)][size_t(r)] = 1000.0 * (v + 1) + r * 0.25 + (r % 7) * 0.01;
    return columns;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 65535;
    const int variables = argc > 2 ? std::atoi(argv[2]) : 63;
    const QSize window(1366, 768);
    const std::vector<std::vector<double>> values = sample(rows, variables);

    // Fonts, style and the window system start once, before either side is measured.
    {
        kit::CellGrid warm;
        warm.InsertColumn(-1, QStringLiteral("X"), 80, kit::GridCellKind::Real);
        warm.SetRowCount(10);
        PlainModel model(sample(10, 1), 10);
        QTableView view;
        view.setModel(&model);
        warm.show();
        view.show();
        QApplication::processEvents();
        warm.viewport()->repaint();
        view.viewport()->repaint();
    }

    // The kit's cell grid.
    QElapsedTimer timer;
    timer.start();
    kit::CellGrid grid;
    for (int v = 0; v < variables; ++v)
        grid.InsertColumn(-1, QStringLiteral("Variável %1").arg(v + 1), 80, kit::GridCellKind::Real);
    grid.SetRowCount(rows);
    for (int v = 0; v < variables; ++v)
        grid.SetColumnReals(v, values[size_t(v)]);
    grid.resize(window);
    grid.show();
    QApplication::processEvents();
    const double gridFill = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    const int gridPages = scrollEndToEnd(grid);
    const double gridScroll = double(timer.nsecsElapsed()) / 1e9;

    // The plain model beside it.
    timer.restart();
    PlainModel model(values, rows);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int v = 0; v < variables; ++v)
        view.setColumnWidth(v, 80);
    view.resize(window);
    view.show();
    QApplication::processEvents();
    const double plainFill = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    const int plainPages = scrollEndToEnd(view);
    const double plainScroll = double(timer.nsecsElapsed()) / 1e9;

    const double gridTotal = gridFill + gridScroll;
    const double plainTotal = plainFill + plainScroll;
    std::printf("cell grid, %d rows x %d reals, %dx%d window\n", rows, variables, window.width(), window.height());
    std::printf("  kit grid:    fill %.3f s, scroll %.3f s (%d pages), total %.3f s\n", gridFill, gridScroll,
                gridPages, gridTotal);
    std::printf("  plain model: fill %.3f s, scroll %.3f s (%d pages), total %.3f s\n", plainFill, plainScroll,
                plainPages, plainTotal);
    std::printf("  ratio kit / plain: %.2fx (fill %.2fx, scroll %.2fx)\n", gridTotal / plainTotal,
                gridFill / plainFill, gridScroll / plainScroll);
    return 0;
}
