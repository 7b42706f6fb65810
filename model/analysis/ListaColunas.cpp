#include "ListaColunas.h"

#include "widgets/ListHeader.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <vector>

namespace analysis {

namespace {

// Lays the columns out again whenever the list's width or its header's font changes.
class Distribuidor : public QObject {
public:
    Distribuidor(QTreeWidget* lista, std::vector<int> larguras)
        : QObject(lista), m_lista(lista), m_viewport(lista->viewport()), m_header(lista->header()),
          m_larguras(std::move(larguras))
    {
        m_viewport->installEventFilter(this);
        m_header->installEventFilter(this);
    }

    void distribuir()
    {
        const int n = int(m_larguras.size());
        std::vector<int> base(size_t(n), 0);
        int soma = 0;
        for (int c = 0; c < n; ++c) {
            base[size_t(c)] = std::max(m_larguras[size_t(c)], LarguraTitulo(m_lista, c));
            soma += base[size_t(c)];
        }
        const int sobra = m_lista->viewport()->width() - soma;
        int dadas = 0;
        for (int c = 0; c < n; ++c) {
            int w = base[size_t(c)];
            if (sobra > 0 && soma > 0) {
                // The last column takes what the rounding left, so the columns end at the edge.
                const int parte = c + 1 < n ? int(qint64(sobra) * base[size_t(c)] / soma) : sobra - dadas;
                w += parte;
                dadas += parte;
            }
            if (m_lista->columnWidth(c) != w)
                m_lista->setColumnWidth(c, w);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared with the pointers kept at the start: the viewport still has events while the
        // list is destroyed, when the list can no longer be asked for its parts.
        const bool lista = event->type() == QEvent::Resize && watched == m_viewport;
        const bool fonte = event->type() == QEvent::FontChange && watched == m_header;
        if (lista || fonte)
            distribuir();
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget* m_lista;
    QObject* m_viewport;
    QObject* m_header;
    std::vector<int> m_larguras;
};

}  // namespace

int LarguraTitulo(const QTreeWidget* lista, int coluna)
{
    const QHeaderView* header = lista->header();
    const QString titulo = lista->headerItem() ? lista->headerItem()->text(coluna) : QString();
    const int margem = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The style's margins on both sides and the section's own border.
    return QFontMetrics(header->font()).horizontalAdvance(titulo) + 4 * margem + 2;
}

QTreeWidget* ListaColunas(QWidget* parent, std::initializer_list<std::tuple<const char*, int, Qt::Alignment>> colunas)
{
    auto* l = new QTreeWidget(parent);
    kit::UseListHeader(l);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setColumnCount(int(colunas.size()));
    QStringList titulos;
    std::vector<int> larguras;
    int c = 0;
    for (const auto& [titulo, largura, alinhamento] : colunas) {
        titulos << QString::fromUtf8(titulo);
        larguras.push_back(largura);
        l->setColumnWidth(c, largura);
        l->headerItem()->setTextAlignment(c, alinhamento | Qt::AlignVCenter);
        ++c;
    }
    l->setHeaderLabels(titulos);
    l->header()->setStretchLastSection(false);
    (new Distribuidor(l, std::move(larguras)))->distribuir();
    return l;
}

}  // namespace analysis
