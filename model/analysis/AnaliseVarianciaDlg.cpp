/*
 * Shows the variance table of the selected model in a five-column tree and lets the user change
 * its look. The constructor builds and connects the widgets; OnInitDialog then takes the sums of
 * squares, F and counts from the model's results, has the table calculated and writes three rows.
 * Numeric cells keep their value beside their text, and the row comparison sorts by it. The
 * minimum width passes through the framework's data exchange before it reaches the header.
 */
#include "AnaliseVarianciaDlg.h"

#include "Formatos.h"

#include "framework/DataExchange.h"
#include "framework/Numbers.h"
#include "framework/MessageBox.h"
#include "model/Modelo.h"
#include "model/fit/AnaliseVariancia.h"
#include "model/fit/ModeloLinear.h"
#include "widgets/ListHeader.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sorts by the number a cell shows ("Erro" and blanks last), else by its text.
class Linha : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the cells of the tree's current sort column. Numbers are kept under Qt::UserRole,
    // so 9.5 comes before 10.25, which text order would reverse; a cell with a number goes before
    // one without.
    bool operator<(const QTreeWidgetItem& outro) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(c, Qt::UserRole), b = outro.data(c, Qt::UserRole);
        if (a.isValid() && b.isValid())
            return a.toDouble() < b.toDouble();
        if (a.isValid() != b.isValid())
            return a.isValid();
        return text(c) < outro.text(c);
    }
};

// The figure with as many decimals as the table's own text of it has.
QString texto(const std::string& s, double v)
{
    const std::size_t ponto = s.find('.');
    // "12.340" has 6 characters with the point at index 2, giving 6 - 2 - 1 = 3 decimals; text
    // without a point gives none.
    return fw::formatNumber(v, ponto == std::string::npos ? 0 : int(s.size() - ponto - 1));
}

}  // namespace

// Keeps a reference to the model, which must outlive the dialog. The table has no rows until
// OnInitDialog runs.
CAnaliseVarianciaDlg::CAnaliseVarianciaDlg(const CModelo& modelo, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Modelo(modelo)
{
    setWindowTitle(QStringLiteral("Análise da Variância"));
    auto* layout = new QGridLayout(this);
    m_lista = new QTreeWidget(this);
    kit::UseListHeader(m_lista);
    setControlId(m_lista, 6235);
    m_lista->setRootIsDecorated(false);
    m_lista->setAllColumnsShowFocus(true);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
    layout->addWidget(m_lista, 0, 0, 1, 6);

    m_negrito = new QCheckBox(QStringLiteral("&Texto em negrito"), this);
    setControlId(m_negrito, 6194);
    m_negrito->setChecked(true);
    m_seta = new QCheckBox(QStringLiteral("Exibir seta de classificação"), this);
    setControlId(m_seta, 6196);
    auto* dica = new QLabel(QStringLiteral("* Click com o botão direito do mouse no cabeçalho para exibir o menu."), this);
    setControlId(dica, 6273);
    dica->setWordWrap(true);
    auto* linha = new QFrame(this);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    m_largura = new QCheckBox(QStringLiteral("Largura mínima da coluna"), this);
    setControlId(m_largura, 6195);
    m_editLargura = new QLineEdit(QStringLiteral("0"), this);
    m_editLargura->setEnabled(false);
    m_editLargura->setMaximumWidth(50);
    // DoDataExchange reaches the box by this id, so the two numbers must change together.
    setControlId(m_editLargura, 6216);
    auto* ajustar = new QPushButton(QStringLiteral("Ajustar colunas"), this);
    setControlId(ajustar, 6162);
    auto* rotuloCol = new QLabel(QStringLiteral("Col:"), this);
    m_coluna = new QComboBox(this);
    // The last entry is relied on twice: OnInitDialog selects it by index 5, and AjustarColunas
    // compares with its text.
    m_coluna->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                        QStringLiteral("5"), QStringLiteral("Todas")});
    setControlId(m_coluna, 6202);
    rotuloCol->setBuddy(m_coluna);
    auto* corTexto = new QPushButton(QStringLiteral("Text"), this);
    setControlId(corTexto, 6198);
    auto* corFundo = new QPushButton(QStringLiteral("Back"), this);
    setControlId(corFundo, 6197);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    setControlId(fechar, fw::IDOK);
    fechar->setDefault(true);

    layout->addWidget(m_negrito, 1, 0, 1, 2);
    layout->addWidget(m_seta, 2, 0, 1, 2);
    layout->addWidget(dica, 3, 0, 1, 6);
    layout->addWidget(linha, 4, 0, 1, 6);
    layout->addWidget(m_largura, 5, 0);
    layout->addWidget(m_editLargura, 5, 1);
    layout->addWidget(ajustar, 1, 3);
    layout->addWidget(rotuloCol, 1, 4, Qt::AlignRight);
    layout->addWidget(m_coluna, 1, 5);
    layout->addWidget(corTexto, 2, 4);
    layout->addWidget(corFundo, 2, 5);
    layout->addWidget(fechar, 5, 5);
    // Why a figure left blank has no value.
    m_nota = new QLabel(this);
    m_nota->setWordWrap(true);
    m_nota->hide();
    layout->addWidget(m_nota, 6, 0, 1, 6);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(2, 1);

    connect(m_negrito, &QCheckBox::toggled, this, [this] { aplicarNegrito(); });
    connect(m_seta, &QCheckBox::toggled, this, [this](bool on) { m_lista->header()->setSortIndicatorShown(on); });
    connect(m_largura, &QCheckBox::toggled, this, [this](bool on) {
        m_editLargura->setEnabled(on);
        // Unticking also comes through here, which takes the minimum back down to 10.
        aplicarLarguraMinima();
    });
    connect(m_editLargura, &QLineEdit::textChanged, this, [this] { aplicarLarguraMinima(); });
    connect(ajustar, &QPushButton::clicked, this, [this] { AjustarColunas(); });
    // Picks one colour and passes the other on unchanged. A cancelled picker returns an invalid
    // colour, and nothing is altered. The connections below hold copies of this lambda, because
    // the local one is gone once the constructor ends.
    auto escolher = [this](bool texto) {
        const QColor atual = texto ? m_clrTexto : m_clrFundo;
        const QColor c = QColorDialog::getColor(atual, this);
        if (c.isValid())
            DefinirCores(texto ? c : m_clrTexto, texto ? m_clrFundo : c);
    };
    connect(corTexto, &QPushButton::clicked, this, [escolher] { escolher(true); });
    connect(corFundo, &QPushButton::clicked, this, [escolher] { escolher(false); });

    QHeaderView* h = m_lista->header();
    h->setSectionsClickable(true);
    connect(h, &QHeaderView::sectionClicked, this, [this](int c) { OrdenarPor(c); });
    // The right button sorts the column at once, in the direction the header shows.
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::customContextMenuRequested, this, [this, h](const QPoint& p) {
        if (const int c = h->logicalIndexAt(p); c >= 0)
            OrdenarPor(c, true);
    });
    resize(560, 330);
}

// The order of steps matters: the rows must exist before the colours are applied, and the bold
// font must be set before the columns are fitted, because the fit measures the captions too.
bool CAnaliseVarianciaDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    const CModeloResultados& r = m_Modelo.Resultados;
    const int s = r.NeSelec;
    // Reads column 0 of the selected model's row. With no selection, a row past the end or an
    // empty matrix it gives NaN instead of reading out of range.
    auto em = [s](const Eigen::MatrixXd& m) { return s >= 0 && s < m.rows() && m.cols() > 0 ? m(s, 0) : std::nan(""); };
    const CTabelaAnaliseVariancia t =
        CalcularAnaliseVariancia(em(r.SQTotal), em(r.SQResiduos), em(r.FCalculado), r.NvConsid, r.NdConsid);

    m_lista->clear();
    m_lista->setColumnCount(5);
    m_lista->setHeaderLabels({QStringLiteral("Fonte Variação"), QStringLiteral("Soma Quadrados"),
                              QStringLiteral("Graus Liberdade"), QStringLiteral("Quadrado Médio"),
                              QStringLiteral("F Calculado")});
    const int larguras[] = {90, 100, 45, 80, 80};
    for (int c = 0; c < 5; ++c) {
        m_lista->setColumnWidth(c, larguras[c]);
        m_lista->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    using T = CTabelaAnaliseVariancia;
    auto sq = [](double v) { return texto(T::FormatarSomaQuadrados(v), v); };
    auto gl = [](int v) { return v > 0 ? QString::fromStdString(T::FormatarGrausLiberdade(v)) : QStringLiteral("Erro"); };
    // A mean square over no degrees of freedom is not a number.
    auto qm = [](double v, int g) { return g > 0 ? texto(T::FormatarQuadradoMedio(v), v) : QStringLiteral("Erro"); };
    struct Celula {
        QString texto;
        double valor;
    };
    // F over a residual variance that is 0 or has none: blank, with the reason as its tooltip.
    const QString motivo = QString::fromUtf8(
        TextoIndefinicao(IndefinicaoVariancia(r.NdConsid, r.NvConsid - 1, em(r.SQResiduos))));
    // The reason alone decides: when there is one, the cell gets neither text nor sort value;
    // otherwise it gets both.
    const Celula f = motivo.isEmpty() ? Celula{texto(T::FormatarF(t.FCalc), t.FCalc), t.FCalc} : Celula{QString(), std::nan("")};
    m_nota->setText(motivo.isEmpty() ? QString() : QStringLiteral("Em branco: %1").arg(motivo));
    m_nota->setVisible(!motivo.isEmpty());
    const std::vector<std::vector<Celula>> linhas = {
        {{QStringLiteral("Explicada"), 0}, {sq(t.SQExplicada), t.SQExplicada}, {gl(t.GLExplicada), double(t.GLExplicada)},
         {qm(t.QMExplicada, t.GLExplicada), t.QMExplicada}, f},
        {{QStringLiteral("Não Explicada"), 1}, {sq(t.SQResidual), t.SQResidual}, {gl(t.GLResidual), double(t.GLResidual)},
         {qm(t.QMResidual, t.GLResidual), t.QMResidual}, {QString(), std::nan("")}},
        {{QStringLiteral("Total"), 2}, {sq(t.SQTotal), t.SQTotal}, {gl(t.GLTotal), double(t.GLTotal)},
         {QString(), std::nan("")}, {QString(), std::nan("")}},
    };
    for (const auto& l : linhas) {
        // The tree passed as parent appends the row and owns it; clear() above deletes the rows of
        // an earlier run.
        auto* item = new Linha(m_lista);
        if (&l == &linhas.front())
            item->setToolTip(4, motivo);
        for (int c = 0; c < 5; ++c) {
            item->setText(c, l[size_t(c)].texto);
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // A sort value is stored just for finite numbers shown as such. A mean square over
            // zero degrees of freedom shows "Erro" and gets none, and column 0 is left to sort by
            // its text.
            if (c > 0 && std::isfinite(l[size_t(c)].valor) && l[size_t(c)].texto != QStringLiteral("Erro"))
                item->setData(c, Qt::UserRole, l[size_t(c)].valor);
        }
    }
    m_coluna->setCurrentIndex(5);
    m_clrTexto = m_lista->palette().color(QPalette::Text);
    m_clrFundo = m_lista->palette().color(QPalette::Base);
    DefinirCores(m_clrTexto, m_clrFundo);
    aplicarNegrito();
    // A stretched last column would take up the spare space instead of keeping its fitted width.
    m_lista->header()->setStretchLastSection(false);
    // The bold captions need more than the table's first widths, and the dialog opens wide
    // enough to show every fitted column.
    AjustarColunas();
    if (QLayout* l = layout()) {
        l->activate();
        const QMargins margens = l->contentsMargins();
        // Adds the columns, the table's frame on both sides and the layout's margins: 600 + 2 * 1
        // + 9 + 9 = 620 would widen a dialog of 560. One already wide enough is not shrunk.
        const int largura = m_lista->header()->length() + 2 * m_lista->frameWidth() + margens.left() + margens.right();
        if (largura > width())
            resize(largura, height());
    }
    m_lista->setFocus(Qt::OtherFocusReason);
    return false;
}

void CAnaliseVarianciaDlg::aplicarNegrito()
{
    QFont f = m_lista->header()->font();
    f.setBold(m_negrito->isChecked());
    m_lista->header()->setFont(f);
}

void CAnaliseVarianciaDlg::DoDataExchange(fw::DataExchange& dx)
{
    fw::Dialog::DoDataExchange(dx);
    // The width counts only while its box is ticked.
    if (dx.m_bSaveAndValidate && !m_largura->isChecked())
        return;
    // The text goes into the member first and the range is checked after, so the member may
    // already hold a refused width; callers must go by the result of UpdateData.
    fw::DDX_Text(dx, 6216, m_nLarguraMinima);
    fw::DDV_MinMaxInt(dx, m_nLarguraMinima, 0, 100);
}

void CAnaliseVarianciaDlg::aplicarLarguraMinima()
{
    // A width the check refuses is not applied: the one before stays.
    if (!UpdateData(true))
        return;
    const int largura = m_largura->isChecked() ? m_nLarguraMinima : 0;
    // Keeps a floor of 10 so that a column cannot be dragged down to nothing: a typed 5 gives 10,
    // a typed 60 gives 60.
    m_lista->header()->setMinimumSectionSize(std::max(largura, 10));
}

void CAnaliseVarianciaDlg::AjustarColunas()
{
    const QString escolha = m_coluna->currentText();
    if (escolha == QStringLiteral("Todas")) {
        for (int c = 0; c < m_lista->columnCount(); ++c)
            m_lista->resizeColumnToContents(c);
    } else if (const int c = escolha.toInt() - 1; c >= 0 && c < m_lista->columnCount()) {
        // The box counts columns from 1 and the tree from 0, so "3" fits column 2.
        m_lista->resizeColumnToContents(c);
    }
}

// Paints the rows present now; rows added later need another call. The members are kept so that a
// change of one colour can pass the other back in.
void CAnaliseVarianciaDlg::DefinirCores(const QColor& texto, const QColor& fundo)
{
    m_clrTexto = texto;
    m_clrFundo = fundo;
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lista->topLevelItem(i);
        for (int c = 0; c < m_lista->columnCount(); ++c) {
            item->setForeground(c, texto);
            item->setBackground(c, fundo);
        }
    }
}

// From the starting state, left clicks on one column sort ascending, descending, then ascending
// again, and a left click on another column starts ascending. The right button skips the toggle,
// so after a descending sort it sorts the new column descending too.
void CAnaliseVarianciaDlg::OrdenarPor(int coluna, bool botaoDireito)
{
    if (!botaoDireito)
        m_bAscendente = !(coluna == m_nColunaOrdenada && m_bAscendente);
    m_nColunaOrdenada = coluna;
    const Qt::SortOrder ordem = m_bAscendente ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_lista->sortItems(coluna, ordem);
    // Set even while the arrow is hidden, so that ticking its box later shows the right column and
    // direction.
    m_lista->header()->setSortIndicator(coluna, ordem);
}
