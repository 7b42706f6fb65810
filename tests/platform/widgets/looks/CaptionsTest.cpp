// One caption behaviour for every header of the kit: a column narrower than its caption shows
// the caption's beginning and "…", inside the column, whatever the list kind, the caption's
// alignment, the look's style sheet (wider padding) and the bold caption of a column with a
// selected cell. What is checked is what the header really paints.

#include "support/PaintedCaptions.h"
#include "support/Screenshot.h"

#include "widgets/CellGrid.h"
#include "widgets/ListHeader.h"
#include "widgets/Look.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/VirtualGrid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QStringList kCaptions = {QStringLiteral("Dados"), QStringLiteral("t Calculado"), QStringLiteral("Significância"),
                               QStringLiteral("Elasticidade")};

struct Lista {
    std::unique_ptr<QWidget> widget;
    QHeaderView* header = nullptr;
};

QTreeWidget* arvore(Qt::Alignment alinhamento)
{
    auto* l = new QTreeWidget;
    kit::UseListHeader(l);
    l->setHeaderLabels(kCaptions);
    for (int c = 0; c < kCaptions.size(); ++c)
        l->headerItem()->setTextAlignment(c, alinhamento | Qt::AlignVCenter);
    QFont negrito = l->header()->font();
    negrito.setBold(true);
    l->header()->setFont(negrito);
    new QTreeWidgetItem(l, {QStringLiteral("1"), QStringLiteral("2,5"), QStringLiteral("0,01"), QStringLiteral("0,3")});
    return l;
}

QTableWidget* tabela(Qt::Alignment alinhamento)
{
    auto* t = new QTableWidget(3, int(kCaptions.size()));
    kit::UseListHeader(t);
    for (int c = 0; c < kCaptions.size(); ++c) {
        auto* item = new QTableWidgetItem(kCaptions[c]);
        item->setTextAlignment(alinhamento | Qt::AlignVCenter);
        t->setHorizontalHeaderItem(c, item);
    }
    return t;
}

// Every kind of list of the kit, its captions aligned each way.
std::vector<std::pair<QString, std::function<Lista()>>> listas()
{
    std::vector<std::pair<QString, std::function<Lista()>>> out;
    for (const auto& [nome, alinhamento] : {std::pair{"esquerda", Qt::AlignLeft}, std::pair{"centro", Qt::AlignHCenter},
                                            std::pair{"direita", Qt::AlignRight}}) {
        const Qt::Alignment a = alinhamento;
        out.push_back({QStringLiteral("arvore-%1").arg(nome), [a] {
                           QTreeWidget* l = arvore(a);
                           return Lista{std::unique_ptr<QWidget>(l), l->header()};
                       }});
        out.push_back({QStringLiteral("tabela-%1").arg(nome), [a] {
                           QTableWidget* t = tabela(a);
                           return Lista{std::unique_ptr<QWidget>(t), t->horizontalHeader()};
                       }});
        out.push_back({QStringLiteral("relatorio-%1").arg(nome), [a] {
                           auto* c = new kit::ReportControl;
                           for (int i = 0; i < kCaptions.size(); ++i)
                               c->AddColumn(new kit::ReportColumn(i, kCaptions[i], 90))->SetAlignment(a);
                           c->Populate();
                           return Lista{std::unique_ptr<QWidget>(c), c->header()};
                       }});
    }
    out.push_back({QStringLiteral("celulas"), [] {
                       auto* g = new kit::CellGrid;
                       for (int i = 0; i < kCaptions.size(); ++i)
                           g->InsertColumn(i, kCaptions[i], 90);
                       g->SetRowCount(3);
                       return Lista{std::unique_ptr<QWidget>(g), g->horizontalHeader()};
                   }});
    out.push_back({QStringLiteral("virtual"), [] {
                       auto* g = new kit::VirtualGrid;
                       g->SetColumnCount(int(kCaptions.size()));
                       g->SetFixedRowCount(1);
                       g->SetRowCount(4);
                       g->SetDispInfoHandler([](kit::GridDispInfo& info) {
                           info.text = info.row == 0 ? kCaptions.value(info.column) : QStringLiteral("x");
                       });
                       return Lista{std::unique_ptr<QWidget>(g), g->horizontalHeader()};
                   }});
    out.push_back({QStringLiteral("propriedades"), [] {
                       auto* g = new kit::PropertyGrid;
                       g->ShowHeader(QStringLiteral("Variável"), QStringLiteral("Classificação"));
                       g->AddCategory(QStringLiteral("Variáveis Numéricas"))->Expand();
                       return Lista{std::unique_ptr<QWidget>(g), g->findChild<QHeaderView*>()};
                   }});
    return out;
}

// Narrows every column below its caption and selects a cell of each, so a table paints every
// caption in bold; the faults of what the header then paints.
QStringList estreitarECapturar(const Lista& lista, const QString& nome)
{
    lista.widget->resize(520, 200);
    lista.widget->show();
    QApplication::processEvents();
    QHeaderView* h = lista.header;
    QStringList falhas;
    if (!h || !h->isVisible())
        return {QStringLiteral("%1: no header shown").arg(nome)};
    for (int s = 0; s < h->count(); ++s) {
        const QString caption = h->model()->headerData(s, Qt::Horizontal).toString();
        const int largura = h->fontMetrics().horizontalAdvance(caption);
        h->resizeSection(s, std::max(h->minimumSectionSize(), largura * 2 / 3));
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(lista.widget.get()); view && view->model()->rowCount() > 0)
        view->selectAll();
    QApplication::processEvents();
    quoraltest::screenshot(lista.widget.get(), QStringLiteral("captions-") + nome);
    const std::vector<quoraltest::PaintedCaption> captions = quoraltest::paintedCaptions(h);
    if (captions.empty())
        falhas << QStringLiteral("%1: no caption painted").arg(nome);
    for (const quoraltest::PaintedCaption& c : captions)
        if (const QString f = quoraltest::captionFault(c); !f.isEmpty())
            falhas << nome + QStringLiteral(": ") + f;
    return falhas;
}

} // namespace

TEST(KitCaptions, EveryListShowsTheBeginningOfANarrowCaption)
{
    // Without a look, and under a look's style sheet, whose sections have a wider padding.
    for (int look : {0, 6384}) {
        if (look) {
            ASSERT_TRUE(kit::applyLook(look));
        }
        for (const auto& [nome, fazer] : listas()) {
            const Lista lista = fazer();
            const QStringList falhas = estreitarECapturar(lista, nome + QStringLiteral("-%1").arg(look));
            EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
        }
    }
    kit::applyLook(kit::ID_LOOK_SYSTEM);
}

// A column just wide enough for the first letter of its caption and "…" shows them, not a bare
// "…", even where the look's padding leaves less room than that: the data window's "Dado" in 34
// pixels at every font size, inside its column.
TEST(KitCaptions, ANarrowColumnShowsTheFirstLetterOfItsCaption)
{
    const QFont original = QApplication::font();
    const QString ellipsis(QChar(0x2026));
    for (int look : {0, 6384}) {
        if (look) {
            ASSERT_TRUE(kit::applyLook(look));
        }
        for (int pontos = 7; pontos <= 11; ++pontos) {
            SCOPED_TRACE(QStringLiteral("look %1, %2 pt").arg(look).arg(pontos).toStdString());
            QFont fonte = original;
            fonte.setPointSize(pontos);
            QApplication::setFont(fonte);
            kit::CellGrid g;
            g.InsertColumn(0, QStringLiteral("Dado"), 34);
            g.InsertColumn(1, QStringLiteral("Área"), 80);
            g.SetRowCount(2);
            g.resize(300, 120);
            g.show();
            QApplication::processEvents();
            const std::vector<quoraltest::PaintedCaption> pintadas = quoraltest::paintedCaptions(g.horizontalHeader());
            ASSERT_EQ(pintadas.size(), 2u);
            const quoraltest::PaintedCaption& dado = pintadas[0];
            EXPECT_EQ(quoraltest::captionFault(dado), QString());
            // "D…" fits in the column with a few pixels to spare at these sizes.
            ASSERT_LE(QFontMetricsF(dado.font).horizontalAdvance(QStringLiteral("D") + ellipsis), 34 - 6);
            EXPECT_NE(dado.painted, ellipsis);
            EXPECT_EQ(pintadas[1].painted, QStringLiteral("Área"));
        }
    }
    QApplication::setFont(original);
    kit::applyLook(kit::ID_LOOK_SYSTEM);
}
