/*
 * Works out the usable rectangle of a page, stacks charts inside such a rectangle, and loads a
 * list widget into a table printer. The functions share no state: the area computed by the first
 * is what a caller hands to the second, while the list goes through the table's own printing.
 */
#include "ImpressaoVistas.h"

#include "charts/Plotvia.h"
#include "framework/PrintInfo.h"

#include "widgets/TablePrint.h"

#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>

#include <algorithm>

namespace analysis {

QRectF AreaImpressao(const QPainter& painter, const fw::PrintInfo& info)
{
    QRectF r = info.m_rectDraw;
    if (auto* printer = dynamic_cast<const QPrinter*>(painter.device()); printer && !printer->fullPage())
        r.moveTopLeft(QPointF(0, 0));
    // Fifteen millimetres in device units, about 354 at 600 dpi; the horizontal resolution also
    // sets the top and bottom margins.
    const qreal margem = 15.0 / 25.4 * painter.device()->logicalDpiX();
    const QRectF dentro = r.adjusted(margem, margem, -margem, -margem);
    // A page too small for both margins keeps its full rectangle.
    return dentro.isValid() ? dentro : r;
}

void ImprimirGraficos(QPainter& painter, const QRectF& area, const std::vector<CPlotvia*>& graficos)
{
    // An empty list would otherwise make the height below a division by zero.
    if (graficos.empty())
        return;
    const qreal espaco = area.height() * 0.03;
    const qreal altura = (area.height() - espaco * qreal(graficos.size() - 1)) / qreal(graficos.size());
    qreal y = area.top();
    for (CPlotvia* g : graficos) {
        // A null chart leaves its slot blank, because y still advances.
        if (g) {
            painter.save();
            g->Draw(painter, QRectF(area.left(), y, area.width(), altura).toRect());
            painter.restore();
        }
        y += altura + espaco;
    }
}

void PrepararLista(kit::TablePrint& tabela, const QTreeWidget& lista)
{
    std::vector<kit::PrintColumn> colunas;
    const QTreeWidgetItem* cabecalho = lista.headerItem();
    for (int c = 0; c < lista.columnCount(); ++c) {
        // Hidden columns are left out, yet c remains the list's own column number.
        if (lista.isColumnHidden(c))
            continue;
        const Qt::Alignment alinhamento = cabecalho ? Qt::Alignment::fromInt(cabecalho->textAlignment(c)) : Qt::AlignLeft;
        colunas.push_back({c, cabecalho ? cabecalho->text(c) : QString(), alinhamento, QIcon(),
                           qreal(std::max(lista.columnWidth(c), 1))});
    }
    tabela.setColumns(std::move(colunas));
    tabela.setRows({{lista.model(), false}});
    tabela.setFont(kit::TablePrint::printFont(&lista));
    tabela.setRepeatKeyColumn(true);
}

}  // namespace analysis
