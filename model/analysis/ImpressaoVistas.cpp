#include "ImpressaoVistas.h"

#include "charts/Plotvia.h"
#include "framework/PrintInfo.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>

#include <algorithm>

namespace analysis {

namespace {

// Point sizes follow the device's resolution; a size in pixels would print tiny.
QFont fonteImpressao(const QTreeWidget& lista)
{
    QFont f = lista.font();
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / std::max(lista.logicalDpiY(), 1));
    return f;
}

qreal alturaLinha(const QPainter& painter, const QTreeWidget& lista)
{
    return QFontMetricsF(fonteImpressao(lista), painter.device()).height() * 1.5;
}

Qt::Alignment horizontal(int alinhamento)
{
    const Qt::Alignment a = Qt::Alignment::fromInt(alinhamento) & Qt::AlignHorizontal_Mask;
    return a ? a : Qt::Alignment(Qt::AlignLeft);
}

}  // namespace

QRectF AreaImpressao(const QPainter& painter, const fw::PrintInfo& info)
{
    QRectF r = info.m_rectDraw;
    if (auto* printer = dynamic_cast<const QPrinter*>(painter.device()); printer && !printer->fullPage())
        r.moveTopLeft(QPointF(0, 0));
    const qreal margem = 15.0 / 25.4 * painter.device()->logicalDpiX();
    const QRectF dentro = r.adjusted(margem, margem, -margem, -margem);
    return dentro.isValid() ? dentro : r;
}

void ImprimirGraficos(QPainter& painter, const QRectF& area, const std::vector<CPlotvia*>& graficos)
{
    if (graficos.empty())
        return;
    const qreal espaco = area.height() * 0.03;
    const qreal altura = (area.height() - espaco * qreal(graficos.size() - 1)) / qreal(graficos.size());
    qreal y = area.top();
    for (CPlotvia* g : graficos) {
        if (g) {
            painter.save();
            g->Draw(painter, QRectF(area.left(), y, area.width(), altura).toRect());
            painter.restore();
        }
        y += altura + espaco;
    }
}

qreal AlturaLinhaLista(const QPainter& painter, const QTreeWidget& lista)
{
    return alturaLinha(painter, lista);
}

int LinhasPorPagina(const QPainter& painter, const QRectF& area, const QTreeWidget& lista)
{
    return std::max(int(area.height() / alturaLinha(painter, lista)) - 1, 1);
}

qreal ImprimirLista(QPainter& painter, const QRectF& area, const QTreeWidget& lista, int primeira, int quantas)
{
    const int colunas = lista.columnCount();
    if (colunas <= 0)
        return 0;
    const QFont fonte = fonteImpressao(lista);
    QFont negrito = fonte;
    negrito.setBold(true);
    const qreal h = alturaLinha(painter, lista);
    // The columns share the width in proportion to their widths on screen.
    std::vector<qreal> larguras(size_t(colunas), 1.0);
    qreal total = 0;
    for (int c = 0; c < colunas; ++c) {
        larguras[size_t(c)] = std::max(lista.columnWidth(c), 1);
        total += larguras[size_t(c)];
    }
    const qreal folga = h * 0.2;
    auto linha = [&](qreal y, auto texto, auto alinhamento) {
        qreal x = area.left();
        for (int c = 0; c < colunas; ++c) {
            const qreal w = area.width() * larguras[size_t(c)] / total;
            const QRectF celula(x + folga, y, w - 2 * folga, h);
            painter.drawText(celula, int((alinhamento(c) | Qt::AlignVCenter).toInt()), texto(c));
            x += w;
        }
    };
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(negrito);
    const QTreeWidgetItem* cabecalho = lista.headerItem();
    linha(area.top(), [cabecalho](int c) { return cabecalho ? cabecalho->text(c) : QString(); },
          [cabecalho](int c) { return cabecalho ? horizontal(cabecalho->textAlignment(c)) : Qt::Alignment(Qt::AlignLeft); });
    painter.drawLine(QPointF(area.left(), area.top() + h), QPointF(area.right(), area.top() + h));
    painter.setFont(fonte);
    qreal y = area.top() + h;
    const int fim = std::min(lista.topLevelItemCount(), primeira + quantas);
    for (int i = std::max(primeira, 0); i < fim; ++i) {
        const QTreeWidgetItem* item = lista.topLevelItem(i);
        linha(y, [item](int c) { return item->text(c); },
              [item](int c) { return horizontal(item->textAlignment(c)); });
        y += h;
    }
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    painter.restore();
    return y - area.top();
}

}  // namespace analysis
