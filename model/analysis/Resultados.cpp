/*
 * Lists the regression models in a combo, ranks them, shows the statistics and item valuations of
 * the one browsed, and applies the choice. OnInitDialog remembers the selected model and fills
 * m_linhas in model order. That vector mirrors the combo row by row, so a position becomes a model
 * number only through ModeloNaPosicao. Ranking reorders m_linhas, refills the combo and calls
 * MostrarModelo, which reads the figures straight from m_Modelo.Resultados and borrows m_Dados to
 * rebuild the matrices for the valuation. The choice lives in Resultados.NeSelec, which applying
 * sets and cancelling puts back.
 */
#include "Resultados.h"

#include "Formatos.h"
#include "ListaColunas.h"
#include "ResultadosLinear.h"

#include "framework/Numbers.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/Alavancagem.h"
#include "widgets/Caption.h"
#include "widgets/Icons.h"
#include "widgets/MarkupComboBox.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cmath>

// Shared by all instances because the comparison is a plain function with no context. OnInitDialog
// sets it again at each opening, so a ranking does not carry over to the next one.
int g_nOrdemResultados = 0;

// Correlations and F rank from high to low, significance from low to high, since a small p-value
// is the better one. Mode 1 is the default branch. The comparisons are strict, as std::stable_sort
// requires, and a NaN must be replaced before it gets here.
bool CompararLinhasResultados(const LinhaResultado& a, const LinhaResultado& b)
{
    switch (g_nOrdemResultados) {
    case 0:
        return a.CorrelacaoReg > b.CorrelacaoReg;
    case 2:
        return a.F > b.F;
    case 3:
        return a.PiorSignificancia < b.PiorSignificancia;
    default:
        return a.CorrelacaoEst > b.CorrelacaoEst;
    }
}

namespace {

// Paired by index with kRotulos, so both change together. MostrarModelo also walks this array to
// blank the boxes when there is no model to show.
const int kEdits[] = {6208, 6225, 6211, 6244, 6210, 6258};
const char* const kRotulos[] = {"Determinação", "F. Calculado", "Durbin Watson", "Outliers (%)", "Desvio Padrão",
                                "Dist. Resíduos"};

// Reads outside the matrix give NaN, so a figure that was never computed, or a matrix still empty,
// comes out as a value without a number and not as an invalid access.
double em(const Eigen::MatrixXd& m, Eigen::Index r, Eigen::Index c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols() ? m(r, c) : std::nan("");
}

// A correlation of the list: blank when it has none (ranked last, as -1.7e308; the model's own
// figures say why).
QString figuraLista(double v)
{
    return std::isfinite(v) && v > -1e308 ? analysis::Formatar("%5.4f", v) : QString();
}

// The model number is shown from 1 while the code counts from 0: model 0 reads "1". Green carries
// the regression correlation and blue the estimate's, in the order of the caption above the combo.
QString markup(int a, double reg, double est)
{
    return QStringLiteral(
               "<Grid><Grid.ColumnDefinitions><ColumnDefinition MinWidth='20'/><ColumnDefinition MinWidth='80'/>"
               "<ColumnDefinition MinWidth='80'/></Grid.ColumnDefinitions>"
               "<TextBlock Grid.Column='0' TextAlignment='Right' Foreground='Black'>%1</TextBlock>"
               "<Border Grid.Column='1' BorderBrush='Green' BorderThickness='1' Margin='4,0,0,0'><TextBlock "
               "TextAlignment='Center' Foreground='Green'>%2</TextBlock></Border>"
               "<Border Grid.Column='2' BorderBrush='Blue' BorderThickness='1' Margin='4,0,0,0'><TextBlock "
               "TextAlignment='Center' Foreground='Blue'>%3</TextBlock></Border></Grid>")
        .arg(a + 1)
        .arg(figuraLista(reg), figuraLista(est));
}

}  // namespace

// Creates the controls and their connections only; the rows and figures come in OnInitDialog, once
// the model's results are read.
CResultados::CResultados(CModelo& modelo, CDadosModelo& dados, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Modelo(modelo), m_Dados(dados)
{
    setWindowTitle(QStringLiteral("Opções - Equações de regressão"));
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* esquerda = new QGridLayout;
    m_caption = new kit::Caption(QStringLiteral("Regressão / Estimativa"), this);
    setControlId(m_caption, 6181);
    esquerda->addWidget(m_caption, 0, 1, 1, 3);
    auto* rotuloCombo = new QLabel(QStringLiteral("&Correlação"), this);
    m_combo = new kit::MarkupComboBox(this);
    m_combo->setMinimumWidth(230);
    setControlId(m_combo, 6204);
    rotuloCombo->setBuddy(m_combo);
    esquerda->addWidget(rotuloCombo, 1, 0);
    esquerda->addWidget(m_combo, 1, 1);
    // Two label and box pairs share each grid row, starting at row 2: i = 3 gives row 3, label in
    // column 2 and box in column 3.
    for (int i = 0; i < 6; ++i) {
        auto* rotulo = new QLabel(QString::fromUtf8(kRotulos[i]), this);
        auto* edit = new QPlainTextEdit(this);
        edit->setReadOnly(true);
        edit->setFrameShape(QFrame::StyledPanel);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Room for two lines, because several figures are written as a value with a second line
        // under it, and the scroll bars are off.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 10);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("99 -   0,9999999  /   0,9999999")) + 16);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
        setControlId(edit, kEdits[i]);
        esquerda->addWidget(rotulo, 2 + i / 2, (i % 2) * 2);
        esquerda->addWidget(edit, 2 + i / 2, (i % 2) * 2 + 1);
    }
    esquerda->removeWidget(m_combo);
    esquerda->addWidget(m_combo, 1, 1, 1, 3);
    // Why the figures left blank have no value.
    m_nota = new QLabel(this);
    m_nota->setWordWrap(true);
    m_nota->hide();
    esquerda->addWidget(m_nota, 5, 0, 1, 4);
    topo->addLayout(esquerda, 1);

    auto* grupo = new QGroupBox(QStringLiteral("Classificar"), this);
    setControlId(grupo, 6231);
    auto* gl = new QVBoxLayout(grupo);
    const char* nomes[] = {"&Regressão", "&Estimativa", "&F Calculado", "&Significancia"};
    const int ids[] = {6361, 6364, 6251, 6252};
    // The index i is the ranking mode itself, so the order of these names must match the cases of
    // CompararLinhasResultados. The clicked signal is not sent by setChecked, so presetting a
    // button from code does not sort the list.
    for (int i = 0; i < 4; ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(nomes[i]), grupo);
        setControlId(m_radios[i], ids[i]);
        gl->addWidget(m_radios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { ordenarPor(i); });
    }
    topo->addWidget(grupo);
    layout->addLayout(topo);

    layout->addWidget(new QLabel(QStringLiteral("Coeficientes:"), this));
    m_coeficientes = analysis::ListaColunas(this, {{"Variáveis", 110, Qt::AlignLeft},
                                                   {"Transf.", 58, Qt::AlignHCenter},
                                                   {"Relac.", 58, Qt::AlignRight},
                                                   {"t Calculado", 80, Qt::AlignRight},
                                                   {"Significância", 90, Qt::AlignRight}});
    setControlId(m_coeficientes, 6237);
    QFont negrito = m_coeficientes->header()->font();
    negrito.setBold(true);
    m_coeficientes->header()->setFont(negrito);
    layout->addWidget(m_coeficientes, 1);
    m_itens = analysis::ListaColunas(this, {{"Imovel", 56, Qt::AlignLeft},
                                            {"Valor", 80, Qt::AlignRight},
                                            {"Max.", 80, Qt::AlignRight},
                                            {"Min.", 80, Qt::AlignRight},
                                            {"%Amp.", 60, Qt::AlignRight},
                                            {"%Max.", 60, Qt::AlignRight},
                                            {"%Min.", 60, Qt::AlignRight}});
    setControlId(m_itens, 6238);
    layout->addWidget(m_itens, 1);

    auto* botoes = new QDialogButtonBox(this);
    QPushButton* aplicar = botoes->addButton(QStringLiteral("&Aplicar"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton* linearizar = botoes->addButton(QStringLiteral("&Linearizar"), QDialogButtonBox::ActionRole);
    aplicar->setIcon(kit::commandIcon(6007));
    cancelar->setIcon(kit::commandIcon(6099));
    linearizar->setIcon(kit::commandIcon(6102));
    setControlId(aplicar, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    setControlId(linearizar, 34114);
    connect(linearizar, &QPushButton::clicked, this, [this] { OnLinearizar(); });
    aplicar->setDefault(true);
    layout->addWidget(botoes);

    // The activated signal comes from the user's choice only. Code that moves the selection with
    // SetCurSel therefore calls MostrarModelo itself.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int posicao) {
        MostrarModelo(ModeloNaPosicao(posicao));
    });
    resize(720, 600);
}

QString CResultados::Texto(int id) const
{
    if (auto* e = item<QPlainTextEdit>(id))
        return e->toPlainText();
    return QString();
}

// After a ranking, position and model number differ: with model 7 ranked first, position 0 gives
// 7. The bounds check also takes in the combo's -1 for no selection.
int CResultados::ModeloNaPosicao(int posicao) const
{
    return posicao >= 0 && posicao < int(m_linhas.size()) ? m_linhas[size_t(posicao)].Modelo : -1;
}

bool CResultados::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    const CModeloResultados& r = m_Modelo.Resultados;
    // Kept for OnCancel, since OnLinearizar overwrites NeSelec while the window is open.
    m_nSelecionadoAntes = r.NeSelec;
    m_bLinearizou = false;
    // Taken once, as it depends on the counts of data and variables and not on the model browsed;
    // MostrarModelo multiplies it into the half-width of each item's interval.
    m_dT = LerTabelaStudent(4, r.NdConsid, r.NvConsid);

    m_coeficientes->clear();
    // Rows are made once here and MostrarModelo only rewrites their cells, so it never shows more
    // variables than there were at opening. The last row belongs to the dependent variable.
    for (int k = 0; k < r.NvConsid; ++k) {
        const int v = m_Modelo.EnabledToVarIndex(k);
        auto* item = new QTreeWidgetItem(m_coeficientes);
        item->setText(0, v >= 0 ? QString::fromStdWString(m_Modelo.Variaveis.Nome[size_t(v)]) : QString());
        item->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
        for (int c = 2; c < 5; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_itens->clear();
    for (int i = 0; i < r.NdProj; ++i) {
        auto* item = new QTreeWidgetItem(m_itens);
        item->setText(0, QString::asprintf("%i", i + 1));
        for (int c = 1; c < 7; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }

    PreencherListaModelos(r.NeSelec);
    MostrarModelo(r.NeSelec);
    // Presets the button for the criterion the search options name. Nothing is sorted yet: the
    // list stays in model order until a button is clicked.
    g_nOrdemResultados = m_Modelo.OpcoesRL.SeleMod ? 1 : 0;
    m_radios[g_nOrdemResultados]->setChecked(true);
    m_combo->setFocus(Qt::OtherFocusReason);
    return false;
}

// Rebuilds the rows in model order, so position and model number are the same again; that is why
// the model can be passed to SetCurSel directly below.
void CResultados::PreencherListaModelos(int modelo)
{
    const CModeloResultados& r = m_Modelo.Resultados;
    m_linhas.clear();
    for (int a = 0; a < r.Ne; ++a) {
        LinhaResultado l;
        l.Modelo = a;
        l.CorrelacaoReg = em(r.CorrelacaoReg, a, 0);
        l.CorrelacaoEst = em(r.CorrelacaoEst, a, 0);
        l.F = em(r.FCalculado, a, 0);
        // Each p-value is 100 less the stored percentage: 97.5 and 92 give 2.5 and 8, and the
        // worst is 8. Once a figure is missing the value stays at 1e308, because std::max keeps it
        // against later finite ones.
        double pior = -1.0;
        for (int h = 0; h < r.NvConsid; ++h) {
            const double p = 100.0 - em(r.stdt, h, a);
            // A missing figure ranks last.
            pior = std::isfinite(p) ? std::max(pior, p) : 1e308;
        }
        l.PiorSignificancia = pior;
        m_linhas.push_back(l);
    }
    preencherCombo();
    // The inner max keeps the upper limit from dropping below the lower one when the list is
    // empty, which std::clamp does not allow. With 5 models, a request for 7 selects position 4.
    m_combo->SetCurSel(std::clamp(modelo, 0, std::max(0, int(m_linhas.size()) - 1)));
    if (m_linhas.empty())
        m_combo->SetCurSel(-1);
}

// Entries follow the order of m_linhas, which ModeloNaPosicao relies on. Both callers set the
// selection afterwards, as the old position means nothing in the new order.
void CResultados::preencherCombo()
{
    // Up to 9 999 models: the list takes them all at once.
    std::vector<kit::MarkupComboBox::Entry> entradas;
    entradas.reserve(m_linhas.size());
    for (const LinhaResultado& l : m_linhas)
        entradas.push_back({markup(l.Modelo, l.CorrelacaoReg, l.CorrelacaoEst), l.Modelo});
    m_combo->SetItems(std::move(entradas));
}

// No row has model -1, so OrdenarModelos falls back to position 0 and the best model under the new
// criterion is shown.
void CResultados::ordenarPor(int modo)
{
    g_nOrdemResultados = modo;
    m_radios[modo]->setChecked(true);
    OrdenarModelos(-1);
}

void CResultados::OrdenarModelos(int modelo)
{
    // Comparisons that rank a NaN anywhere would break the order: they lose, as in the search.
    for (LinhaResultado& l : m_linhas) {
        // Infinities are replaced along with NaN. PiorSignificancia needs no such step:
        // PreencherListaModelos has already given a missing one 1e308. The replaced values stay in
        // m_linhas, and figuraLista shows them as blanks.
        for (double* v : {&l.CorrelacaoReg, &l.CorrelacaoEst, &l.F})
            if (!std::isfinite(*v))
                *v = -1.7e308;
    }
    std::stable_sort(m_linhas.begin(), m_linhas.end(), CompararLinhasResultados);
    preencherCombo();
    int posicao = 0;
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].Modelo == modelo)
            posicao = int(i);
    m_combo->SetCurSel(m_linhas.empty() ? -1 : posicao);
    MostrarModelo(ModeloNaPosicao(posicao));
    m_combo->setFocus(Qt::OtherFocusReason);
}

// Takes a model number, not a combo position. Figures with one value per model are read at (a, 0),
// those per variable at (k, a), with the dependent variable in the last row. The item valuation
// comes last because it rebuilds the matrices in m_Dados.
void CResultados::MostrarModelo(int a)
{
    const CModeloResultados& r = m_Modelo.Resultados;
    m_nModeloMostrado = a;
    auto texto = [this](int id, const QString& t) {
        if (auto* e = item<QPlainTextEdit>(id))
            e->setPlainText(t);
    };
    if (a < 0 || a >= r.Ne) {
        for (int id : kEdits)
            texto(id, QString());
        return;
    }
    using analysis::Formatar;
    const double creg = em(r.CorrelacaoReg, a, 0);
    const double cest = em(r.CorrelacaoEst, a, 0);
    // The estimate's figures without value (a fitted value outside the inverse's domain) are blank
    // with the reason; its determination keeps the sign of its correlation (worse than the mean).
    const QString motivoEst = QString::fromUtf8(TextoIndefinicao(IndefinicaoEstimativa(creg, cest)));
    auto estimativa = [&](const char* formato, double v) { return motivoEst.isEmpty() ? Formatar(formato, v) : QString(); };
    // A determination is the squared correlation: 0.9 gives 0.81. Multiplying by the absolute
    // value keeps the sign on the estimate's side, so -0.5 gives -0.25 and not 0.25.
    texto(6208, QStringLiteral("%1 -  %2  /  %3")
                    .arg(a + 1)
                    .arg(Formatar("%8.7G", creg * creg), estimativa("%8.7G", cest * std::fabs(cest))));
    if (auto* e = item<QPlainTextEdit>(6208))
        e->setToolTip(motivoEst);

    // The verdict of the d shown: the browsed model's, at the ordering variable's row.
    QString dw;
    // The -1 stands for a statistic not computed. It is not NaN, so dwSemValor stays false and the
    // box falls to the "Não calculado" hint and not to the variance reason.
    const double d = r.SeleMod && r.Metodo != -1 ? em(r.DW, r.Metodo, a) : -1.0;
    // All residuals 0 (an exact fit): d is 0/0, and blank with the reason.
    const bool dwSemValor = std::isnan(d);
    // Not computed yet: blank, and the empty box says so in grey, and how to compute it.
    const QString dwNaoCalculado =
        r.SeleMod && r.Metodo != -1 ? QString() : QStringLiteral("Não calculado: \"Estatística Durbin Watson\"");
    if (r.SeleMod && r.Metodo != -1 && !dwSemValor) {
        const wchar_t* veredito = nullptr;
        const wchar_t* nivel = nullptr;
        // NvConsid counts the dependent variable too, so the number of regressors is one less.
        VereditoDurbinWatson(d, r.NdConsid, r.NvConsid - 1, &veredito, &nivel);
        dw = QStringLiteral("%1\n%2 %3")
                 .arg(Formatar("%-9.2f", d).trimmed(), QString::fromWCharArray(veredito).trimmed(),
                      QString::fromWCharArray(nivel).trimmed());
    }
    texto(6211, dw);

    // The figures over the residual variance are blank, with the reason, when it is 0 or has none.
    const QString motivo = QString::fromUtf8(
        TextoIndefinicao(IndefinicaoVariancia(r.NdConsid, r.NvConsid - 1, em(r.DesvioPadraoReg, a, 0))));
    if (auto* e = item<QPlainTextEdit>(6211)) {
        e->setToolTip(dwSemValor ? motivo : dwNaoCalculado);
        e->setPlaceholderText(dwNaoCalculado);
    }
    // Use this, and not texto, for figures that divide by the residual variance: it blanks the box
    // and puts the reason in the tip in one step.
    auto figura = [&](int id, const QString& t) {
        texto(id, motivo.isEmpty() ? t : QString());
        if (auto* e = item<QPlainTextEdit>(id))
            e->setToolTip(motivo);
    };
    const double f = em(r.FCalculado, a, 0);
    const double dfn = r.NvConsid - 1;
    const double dfd = r.NdConsid - r.NvConsid;
    // With 30 data and 5 variables the degrees of freedom are 4 and 25. Without positive degrees,
    // or with F missing, the F distribution is not called and the figure is NaN.
    const double sig = (dfn > 0 && dfd > 0 && !std::isnan(f)) ? 1.0 - SignificanciaF(f, dfn, dfd) : std::nan("");
    figura(6225, QStringLiteral("%1\n%2").arg(Formatar("%-9.2f", f), Formatar("%3.2f", sig)));
    texto(6210, QStringLiteral("%1\n%2").arg(Formatar("%-9.5G", em(r.DesvioPadraoReg, a, 0)),
                                             estimativa("%-9.5G", em(r.DesvioPadraoEst, a, 0))));
    if (auto* e = item<QPlainTextEdit>(6210))
        e->setToolTip(motivoEst);
    const int outliers = a < r.Outliers.size() ? r.Outliers[a] : 0;
    const double parcela = r.NdConsid > 0 ? 100.0 * outliers / r.NdConsid : std::nan("");
    figura(6244, QString::asprintf("%-4.1d", outliers) + QStringLiteral("(%1%)").arg(Formatar("%3.2f", parcela)));
    // The finite check comes before the cast, since converting a NaN to int is undefined. The
    // fraction is cut and the number padded to three digits: 68.9 shows as "068".
    auto banda = [&](int k) {
        const double v = em(r.Normalidade, k, a);
        return std::isfinite(v) ? QString::asprintf("%3.3d", int(v)) : QStringLiteral("Erro");
    };
    figura(6258, QStringLiteral("%1 - %2 - %3").arg(banda(0), banda(1), banda(2)));
    analysis::NotaEmBranco(m_nota, {motivo, motivoEst});

    // Coefficients: the dependent's row carries the intercept.
    static const char* const dep[] = {" ", "y", "1/y", "ln(y)", "y²", "y½", "1/y²", "1/y½"};
    static const char* const ind[] = {" ", "x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
    const int ultima = r.NvConsid - 1;
    for (int k = 0; k < r.NvConsid && k < m_coeficientes->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = m_coeficientes->topLevelItem(k);
        // The code indexes both name tables: 4 gives "y²" or "x²". A code below 1 is a free power
        // and takes its exponent from grau, so entry 0 is not read; a code above 7 leaves the cell
        // blank. Without a stored code, 1 stands for the untransformed variable.
        const int codigo = k < r.Transformacoes.rows() && a < r.Transformacoes.cols() ? r.Transformacoes(k, a) : 1;
        const double grau = em(r.grau, k, a);
        const bool dependente = k == ultima;
        QString transf;
        if (codigo < 1)
            transf = Formatar(dependente ? "y^%3.2f" : "x^%3.2f", grau);
        else if (codigo <= 7)
            transf = QString::fromUtf8(dependente ? dep[codigo] : ind[codigo]);
        item->setText(1, transf);
        // The stored growth is a fraction, shown in percent: 0.05 becomes 5. The dependent
        // variable has none.
        item->setText(2, dependente ? QString() : Formatar("%5.2f", 100.0 * em(r.crescEst, k, a)));
        item->setText(3, motivo.isEmpty() ? Formatar("%8.2f", em(r.t, k, a)).trimmed() : QString());
        item->setText(4, motivo.isEmpty() ? Formatar("%5.2f", 100.0 - em(r.stdt, k, a)).trimmed() : QString());
        for (int c : {3, 4})
            item->setToolTip(c, motivo);
    }

    // Valuation of the items to value, with the interval at the table's t.
    if (r.NdProj <= 0 || m_itens->topLevelItemCount() == 0)
        return;
    // The data object belongs to the caller and may point to another model, so the pointer is lent
    // for these two calls and put back straight after. An early return added between the two
    // assignments would leave it changed.
    CModelo* anterior = m_Dados.Modelo;
    m_Dados.Modelo = &m_Modelo;
    const bool ok = m_Dados.MontarMatrizModelo(a) != 0;
    m_Dados.CalcularEstatisticasModelo(a);
    m_Dados.Modelo = anterior;
    CAlavancagem alavancagem;
    // When the matrix cannot be built or prepared, no item is computed and each filled one shows
    // "Erro".
    const bool preparada = ok && alavancagem.Preparar(m_Dados.XTransf);
    // The estimate of the equation in its centred form: its terms may be far larger than their sum.
    CEquacaoCentrada equacao;
    if (preparada && m_Dados.YTransf.cols() > 0) {
        // Rows before the last of r.b hold the slopes, and row ultima the intercept, which is
        // passed separately.
        Eigen::VectorXd b(ultima);
        for (int j = 0; j < ultima; ++j)
            b[j] = em(r.b, j, a);
        equacao.Preparar(m_Dados.XTransf, m_Dados.YTransf.col(0), b, em(r.b, ultima, a));
    }
    const double s = em(r.DesvioPadraoReg, a, 0);
    const int codDep = ultima >= 0 && ultima < r.Transformacoes.rows() && a < r.Transformacoes.cols()
                           ? r.Transformacoes(ultima, a)
                           : 1;
    const double grauDep = em(r.grau, ultima, a);
    // With a falling inverse such as that of 1/y, the upper bound on the transformed scale becomes
    // the lower price, so the two bounds change columns further down.
    const bool decrescente = InversaDecrescente(codDep, grauDep);
    for (int i = 0; i < r.NdProj && i < m_itens->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_itens->topLevelItem(i);
        // An item nobody filled in (the empty row a new model starts with) has no value to show.
        if (!ItemPreenchido(i)) {
            for (int c = 1; c < 7; ++c)
                item->setText(c, QString());
            continue;
        }
        double valor = std::nan(""), superior = std::nan(""), inferior = std::nan("");
        // A bound past the inverse's domain leaves its side of the interval open (never a negative
        // price); an estimate past it is no value ("Erro").
        int abertoSuperior = 0, abertoInferior = 0;
        bool noDominio = false;
        if (preparada && i < m_Dados.XProjTransf.rows()) {
            const Eigen::VectorXd x = m_Dados.XProjTransf.row(i).transpose();
            // Still on the transformed scale, as are s and the half-width. The interval is
            // symmetric here and in general no longer so once turned back into prices.
            double f = equacao(x);
            // For ln(y) the residual variance is taken off before the exponential, which gives the
            // mode of a lognormal and not its median. With f = 12 and s = 0.2 the estimate becomes
            // 11.96, and the interval is centred on that.
            if (codDep == 3)
                f -= s * s;
            const double q = alavancagem(x);
            // With q = 0.25, s = 0.1 and t = 1.7 the half-width is 0.5 * 0.1 * 1.7 = 0.085.
            const double meia = std::sqrt(q) * s * m_dT;
            noDominio = NoDominioInversa(f, codDep, grauDep);
            abertoSuperior = LadoSemLimite(f + meia, codDep, grauDep);
            abertoInferior = LadoSemLimite(f - meia, codDep, grauDep);
            valor = DestransformarValor(f, codDep, grauDep);
            superior = abertoSuperior ? std::nan("") : DestransformarValor(f + meia, codDep, grauDep);
            inferior = abertoInferior ? std::nan("") : DestransformarValor(f - meia, codDep, grauDep);
        }
        QString tv, tmax, tmin, tamp, tpmax, tpmin;
        // Zero is refused because the shares below divide by the estimate. A bound without a
        // finite value is accepted only when its side is marked open; otherwise the whole row is
        // "Erro".
        const bool finito = noDominio && std::isfinite(valor) && valor != 0.0 &&
                            (std::isfinite(superior) || abertoSuperior) && (std::isfinite(inferior) || abertoInferior);
        if (finito) {
            FormatDouble(tv, valor, 2);
            const auto limite = [](QString& t, double v, int aberto) {
                if (aberto)
                    t = QString::fromUtf8(TextoSemLimite(aberto));
                else
                    FormatDouble(t, v, 2);
            };
            // For 1/y with f = 0.01 and a half-width of 0.002, the estimate is 100, f + meia gives
            // 83.33 and f - meia gives 125: the first goes to "Min." and the second to "Max.".
            limite(decrescente ? tmin : tmax, superior, abertoSuperior);
            limite(decrescente ? tmax : tmin, inferior, abertoInferior);
            // A share of an open side has no value: blank.
            const double pMax = std::fabs(superior - valor) / valor * 100.0;
            const double pMin = std::fabs(inferior - valor) / valor * 100.0;
            const auto parcela = [](QString& t, double v) {
                if (std::isfinite(v))
                    FormatDouble(t, v, 2);
            };
            // An open side is NaN and carries through the sum, so the total amplitude is blank as
            // soon as one side is.
            parcela(tamp, pMin + pMax);
            parcela(tpmax, pMax);
            parcela(tpmin, pMin);
        } else {
            tv = tmax = tmin = tamp = tpmax = tpmin = QStringLiteral("Erro");
        }
        // In the order of columns 1 to 6; dicas below uses the same indices, and the loop adds 1
        // to skip the item number.
        const QString textos[] = {tv, tmax, tmin, tamp, tpmax, tpmin};
        // "Erro" says why: an estimate with no price, or figures that are no numbers.
        const QString porque = finito    ? QString()
                               : preparada && !noDominio
                                   ? QStringLiteral("A estimativa deste item não pode ser representada na escala da variável dependente.")
                                   : QString::fromUtf8(TextoIndefinicao(Indefinicao::NaoFinito));
        QString dicas[] = {porque, porque, porque, porque, porque, porque};
        if (finito) {
            // An open side, and the shares blank for want of it, say so in full in their tips
            // (the column may cut the words).
            const QString semSuperior = QString::fromUtf8(TextoSemLimite(abertoSuperior));
            const QString semInferior = QString::fromUtf8(TextoSemLimite(abertoInferior));
            // The tips change places by the same test as the bounds, so each one stays with the
            // cell that holds its open side.
            dicas[decrescente ? 2 : 1] = semSuperior;
            dicas[decrescente ? 1 : 2] = semInferior;
            dicas[3] = semSuperior.isEmpty() ? semInferior : semSuperior;
            dicas[4] = semSuperior;
            dicas[5] = semInferior;
        }
        for (int c = 0; c < 6; ++c) {
            item->setText(c + 1, textos[c]);
            item->setToolTip(c + 1, dicas[c]);
        }
    }
}

// The count of numeric values is limited to what the row stores, so a row shorter than NvNum is
// read only to its end. A missing row counts as not filled in.
bool CResultados::ItemPreenchido(int i) const
{
    if (i < 0 || size_t(i) >= m_Dados.LinhasProjecao.size() || !m_Dados.LinhasProjecao[size_t(i)])
        return false;
    const CLinhaProjecao& p = *m_Dados.LinhasProjecao[size_t(i)];
    const Eigen::Index numericas = std::min<Eigen::Index>(std::max(0, m_Modelo.Resultados.NvNum), p.Valores.size());
    if ((p.Valores.head(numericas).array() != 0.0).any())
        return true;
    return std::any_of(p.Textos.begin(), p.Textos.end(), [](const auto& t) { return !t.empty(); });
}

void CResultados::OnLinearizar()
{
    const int a = ModeloNaPosicao(m_combo->GetCurSel());
    if (a < 0)
        return;
    // Set before the dialog opens on the model; m_nSelecionadoAntes still holds the earlier choice
    // in case this window is cancelled.
    m_Modelo.Resultados.NeSelec = a;
    CResultadosLinear dlg(m_Modelo, m_Dados, this);
    dlg.DoModal();
    // Stays true once set: a later linearisation closed without a change does not undo it.
    m_bLinearizou = m_bLinearizou || dlg.Alterou();
    // The search may have changed the model's figures, and keeps them whichever button closed
    // the dialog: the list starts again in model order, with the model just linearised selected.
    PreencherListaModelos(a);
    MostrarModelo(ModeloNaPosicao(m_combo->GetCurSel()));
    m_combo->setFocus(Qt::OtherFocusReason);
}

// Notes the request while a job runs, so that AposTarefa can repeat it, and passes it to the base
// class in either case.
void CResultados::reject()
{
    if (runningJob())
        m_bFecharAposTarefa = true;
    fw::Dialog::reject();
}

// To be called when a job has ended. The flag is cleared as it is read, so one request leads to
// one repeated close at most.
void CResultados::AposTarefa()
{
    if (std::exchange(m_bFecharAposTarefa, false) && !runningJob())
        reject();
}

// Puts back the selection only; figures changed by a linearisation remain, and Linearizou tells
// the caller so. The index dates from the opening, hence the check against the present number of
// models.
void CResultados::OnCancel()
{
    // "Linearizar" selected the model it opened: a cancelled choice leaves the one there was.
    if (m_nSelecionadoAntes >= 0 && m_nSelecionadoAntes < m_Modelo.Resultados.Ne)
        m_Modelo.Resultados.NeSelec = m_nSelecionadoAntes;
    fw::Dialog::OnCancel();
}

void CResultados::OnOK()
{
    // The position is translated because a ranking may have moved the rows. With an empty list the
    // result is -1, and the selection is left as it was.
    const int a = ModeloNaPosicao(m_combo->GetCurSel());
    if (a >= 0)
        m_Modelo.Resultados.NeSelec = a;
    EndDialog(fw::IDOK);
}
