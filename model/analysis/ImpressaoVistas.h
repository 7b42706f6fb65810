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

namespace analysis {

// The page less a margin of 15 mm on each side, in the painter's coordinates (a printer that is
// not in full-page mode starts the painter at its printable area).
QRectF AreaImpressao(const QPainter& painter, const fw::PrintInfo& info);

// The charts one under the other, sharing the area's height.
void ImprimirGraficos(QPainter& painter, const QRectF& area, const std::vector<CPlotvia*>& graficos);

// A list printed as a table across the area's width, in the list's font at its point size: the
// height of one line (the headings take one), the rows that fit under the headings in the area,
// and the headings with the rows from the first given on; returns the height it took.
qreal AlturaLinhaLista(const QPainter& painter, const QTreeWidget& lista);
int LinhasPorPagina(const QPainter& painter, const QRectF& area, const QTreeWidget& lista);
qreal ImprimirLista(QPainter& painter, const QRectF& area, const QTreeWidget& lista, int primeira, int quantas);

}  // namespace analysis
