#pragma once
// What the statistics views print besides their grids: their charts, and a plain list as a
// table, onto the page of a print or preview run.

#include <QRectF>

#include <vector>

class CPlotvia;
class QPainter;
class QTreeWidget;

namespace fw {
struct PrintInfo;
}

namespace kit {
class TablePrint;
}

namespace analysis {

// The page less a margin of 15 mm on each side, in the painter's coordinates (a printer that is
// not in full-page mode starts the painter at its printable area).
QRectF AreaImpressao(const QPainter& painter, const fw::PrintInfo& info);

// The charts one under the other, sharing the area's height.
void ImprimirGraficos(QPainter& painter, const QRectF& area, const std::vector<CPlotvia*>& graficos);

// A list's headings and rows, in its font, as a table the kit prints.
void PrepararLista(kit::TablePrint& tabela, const QTreeWidget& lista);

}  // namespace analysis
