/*
 * Shows the statistics of one fitted model and runs a power search on one of its variables. The
 * constructor only builds the widgets; OnInitDialog creates the grid items and the list rows and
 * then calls ExibirModelo, which writes through those item pointers and so must not run earlier.
 * OnAjustar reads the two fields, passes the ticked row to LinearizarVariavel and calls
 * ExibirModelo again with the model's selected column. List rows are matched by number with the
 * rows of the result matrices, so both must keep the same variable order.
 */
#include "ResultadosLinear.h"

#include "Formatos.h"
#include "ListaColunas.h"
#include "TextosAjuste.h"

#include "framework/DataExchange.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/WaitCursor.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/fit/Linearizacao.h"
#include "model/fit/ModeloLinear.h"
#include "widgets/Icons.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These ids tie the two edits made in the constructor to DoDataExchange and to the focus lookup in
// OnInitDialog, so the three places must agree.
constexpr int kIncremento = 6358;
constexpr int kPasso = 6359;

// Reads one matrix element, giving NaN outside the bounds, where Eigen itself checks only by
// assertion. NaN passes through the arithmetic of ExibirModelo, so a model column of -1 leads to
// missing figures and not to a stray read.
double em(const Eigen::MatrixXd& m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols() ? m(r, c) : std::nan("");
}

}  // namespace

CResultadosLinear::CResultadosLinear(CModelo& modelo, CDadosModelo& dados, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Modelo(modelo), m_Dados(dados)
{
    setWindowTitle(QStringLiteral("Linearizar variáveis"));
    auto* layout = new QHBoxLayout(this);

    m_grade = new kit::PropertyGrid(this);
    setControlId(m_grade, 6057);
    m_grade->ShowHelp(false);
    m_grade->setMinimumWidth(340);
    m_grade->SetViewDivider(0.42);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(m_grade, 1);
    // Why the figures left blank have no value.
    m_nota = new QLabel(this);
    m_nota->setWordWrap(true);
    m_nota->setMaximumWidth(340);
    // Stays hidden until ExibirModelo hands it to NotaEmBranco with the reasons it found.
    m_nota->hide();
    esquerda->addWidget(m_nota);
    layout->addLayout(esquerda, 0);

    auto* direita = new QVBoxLayout;
    // The first column leaves room for the check box of each row.
    m_lista = analysis::ListaColunas(this, {{"Variáveis", 93 + 24, Qt::AlignLeft},
                                            {"Transf.", 58, Qt::AlignHCenter},
                                            {"Relac.", 48, Qt::AlignRight},
                                            {"t Calculado", 80, Qt::AlignRight},
                                            {"Significância", 80, Qt::AlignRight}});
    setControlId(m_lista, 6237);
    m_lista->setAllColumnsShowFocus(true);
    direita->addWidget(m_lista, 1);

    auto* linha = new QHBoxLayout;
    auto* potencia = new QGroupBox(QStringLiteral(" Potência "), this);
    auto* gp = new QGridLayout(potencia);
    auto* incremento = new QLineEdit(potencia);
    auto* passo = new QLineEdit(potencia);
    // The same limit of 5 characters is checked in DoDataExchange; change both together.
    incremento->setMaxLength(5);
    passo->setMaxLength(5);
    setControlId(incremento, kIncremento);
    setControlId(passo, kPasso);
    auto* rInc = new QLabel(QStringLiteral("&Incremento"), potencia);
    auto* rPasso = new QLabel(QStringLiteral("&Passo"), potencia);
    // The buddy is what lets the label's & shortcut move the focus to the edit.
    rInc->setBuddy(incremento);
    rPasso->setBuddy(passo);
    auto* ajustar = new QPushButton(QStringLiteral("A&justar"), potencia);
    setControlId(ajustar, 6175);
    gp->addWidget(rInc, 0, 0);
    gp->addWidget(incremento, 0, 1);
    gp->addWidget(rPasso, 1, 0);
    gp->addWidget(passo, 1, 1);
    gp->addWidget(ajustar, 0, 2, 2, 1);
    linha->addWidget(potencia);

    auto* resultados = new QGroupBox(QStringLiteral(" Resultados "), this);
    auto* gr = new QGridLayout(resultados);
    m_progresso = new QProgressBar(resultados);
    m_progresso->setTextVisible(false);
    setControlId(m_progresso, 6401);
    m_interacoes = new QLineEdit(resultados);
    m_interacoes->setReadOnly(true);
    m_interacoes->setMaximumWidth(70);
    setControlId(m_interacoes, 6360);
    gr->addWidget(m_progresso, 0, 0, 1, 2);
    gr->addWidget(new QLabel(QStringLiteral("Interações:"), resultados), 1, 0);
    gr->addWidget(m_interacoes, 1, 1, Qt::AlignLeft);
    linha->addWidget(resultados, 1);
    direita->addLayout(linha);

    auto* botoes = new QDialogButtonBox(this);
    QPushButton* aplicar = botoes->addButton(QStringLiteral("&Aplicar"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    aplicar->setIcon(kit::commandIcon(6007));
    cancelar->setIcon(kit::commandIcon(6099));
    aplicar->setIconSize(QSize(32, 32));
    cancelar->setIconSize(QSize(32, 32));
    setControlId(aplicar, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    aplicar->setDefault(true);
    direita->addWidget(botoes);
    layout->addLayout(direita, 1);

    // Each call places its second widget right after its first, so the chain must be set from
    // start to end. The grid, created first, comes last here.
    setTabOrder(m_lista, incremento);
    setTabOrder(incremento, passo);
    setTabOrder(passo, ajustar);
    setTabOrder(ajustar, aplicar);
    setTabOrder(aplicar, cancelar);
    setTabOrder(cancelar, m_grade);

    connect(ajustar, &QPushButton::clicked, this, [this] { OnAjustar(); });
    // itemChanged is sent for a change of text as well as of a tick, hence the tests at the top of
    // itemMudou and the signal blockers where the list is filled.
    connect(m_lista, &QTreeWidget::itemChanged, this, &CResultadosLinear::itemMudou);
    resize(840, 420);
}

// Serves both directions: UpdateData(false) in OnInitDialog shows the two strings, and
// UpdateData(true) in OnAjustar reads them back.
void CResultadosLinear::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, kIncremento, m_strIncremento);
    fw::DDV_MaxChars(dx, m_strIncremento, 5);
    fw::DDX_Text(dx, kPasso, m_strPasso);
    fw::DDV_MaxChars(dx, m_strPasso, 5);
}

// Rebuilds the grid and the list from the model, then shows the selected column. It returns false
// after placing the focus itself, as the MFC convention has it.
bool CResultadosLinear::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // Without the reset a second run would add the categories twice. The item pointers are
    // assigned again below.
    m_grade->ResetContent();
    // Adds a read-only item under a category or under another item, as is done for "d Calculado".
    auto novo = [](kit::PropertyGridItem* pai, const QString& nome) {
        auto* i = pai->AddChildItem(new kit::PropertyGridItem(nome));
        i->SetReadOnly(true);
        return i;
    };
    kit::PropertyGridItem* reg = m_grade->AddCategory(QStringLiteral("Coef. Regressão"));
    m_correlReg = novo(reg, QStringLiteral("Correlação"));
    m_determReg = novo(reg, QStringLiteral("Determinação"));
    kit::PropertyGridItem* est = m_grade->AddCategory(QStringLiteral("Coef. Estimativa"));
    m_correlEst = novo(est, QStringLiteral("Correlação"));
    m_determEst = novo(est, QStringLiteral("Determinação"));
    kit::PropertyGridItem* res = m_grade->AddCategory(QStringLiteral("Resultados"));
    m_fisher = novo(res, QStringLiteral("Fisher"));
    m_sigModelo = novo(res, QStringLiteral("Sig. Modelo"));
    m_durbin = novo(res, QStringLiteral("Durbin Watson"));
    m_dCalculado = novo(m_durbin, QStringLiteral("d Calculado"));
    m_dpReg = novo(res, QStringLiteral("DP Regressão"));
    m_dpEst = novo(res, QStringLiteral("DP Estimativa"));
    m_outliers = novo(res, QStringLiteral("Outliers"));
    m_distResid = novo(res, QStringLiteral("Dist. Residuos"));
    // "Durbin Watson" is expanded along with the categories so that the d below it shows.
    for (kit::PropertyGridItem* c : {reg, est, res, m_durbin})
        c->Expand();

    // One row per enabled numeric variable, in variable order.
    const QSignalBlocker bloqueio(m_lista);
    m_lista->clear();
    for (int v = 0; v < int(m_Modelo.Variaveis.Nome.size()); ++v) {
        // A skipped variable takes no row, so a row number is not a variable index: with variables
        // 0 to 3 and 1 disabled, rows 0, 1 and 2 stand for variables 0, 2 and 3.
        if (!m_Modelo.IsEnabled(v) || m_Modelo.Variaveis.Tipo[v] == 2)
            continue;
        auto* i = new QTreeWidgetItem(m_lista);
        i->setText(0, QString::fromStdWString(m_Modelo.Variaveis.Nome[size_t(v)]));
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once the item has a check state, so the unticked state must be
        // set too.
        i->setCheckState(0, Qt::Unchecked);
        i->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
        for (int c = 2; c < 5; ++c)
            i->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The rows are new and unticked, so a row remembered from before no longer counts.
    m_nVariavelMarcada = -1;
    // Needs the items and rows made above, and leaves the increment and step alone.
    ExibirModelo(m_Modelo.Resultados.NeSelec);

    // The starting values come out four characters long (1 and two decimals, 0 and two decimals),
    // within the limit of 5.
    m_strIncremento = analysis::Formatar("%-2.2f", 1.0).trimmed();
    m_strPasso = analysis::Formatar("%-3.2f", 0.1).trimmed();
    UpdateData(false);
    if (auto* e = item<QLineEdit>(kIncremento)) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
    return false;
}

// Keeps the tick exclusive. With row 0 remembered, ticking row 2 unticks row 0 and then remembers
// 2. Unticking by hand returns at once and leaves the number remembered; OnAjustar goes by the
// check boxes.
void CResultadosLinear::itemMudou(QTreeWidgetItem* item, int coluna)
{
    // At most one row is ticked: ticking another unticks the one remembered.
    if (coluna != 0 || m_bAtualizando || item->checkState(0) != Qt::Checked)
        return;
    const int linha = m_lista->indexOfTopLevelItem(item);
    // Ticking the remembered row again must stop here, or the code below would untick the very row
    // just ticked.
    if (linha == m_nVariavelMarcada)
        return;
    // setCheckState sends itemChanged before it returns, which enters this method again; the flag
    // makes that inner call return at once.
    m_bAtualizando = true;
    if (m_nVariavelMarcada >= 0)
        if (QTreeWidgetItem* antigo = m_lista->topLevelItem(m_nVariavelMarcada))
            antigo->setCheckState(0, Qt::Unchecked);
    m_bAtualizando = false;
    m_nVariavelMarcada = linha;
}

// The category is needed because "Correlação" and "Determinação" each occur in two of them. An
// item that is not found and one whose value is blank both give an empty text.
QString CResultadosLinear::Valor(const QString& categoria, const QString& item) const
{
    for (int c = 0; c < m_grade->GetCategoryCount(); ++c) {
        kit::PropertyGridItem* cat = m_grade->GetCategory(c);
        if (cat->GetCaption() != categoria)
            continue;
        if (kit::PropertyGridItem* i = cat->FindItem(item))
            return i->GetValue();
    }
    return QString();
}

// Fills the grid, the note and the list for model c. The index is a row in the one-column figures,
// such as CorrelacaoReg(c, 0), but a column in those kept per variable, such as t(k, c); mixing
// the two would show another model's values.
void CResultadosLinear::ExibirModelo(int c)
{
    using analysis::Formatar;
    const CModeloResultados& r = m_Modelo.Resultados;
    // The dependent is the last considered variable: with 5 of them it is row 4, and 4 is also the
    // number of independents.
    const int dep = r.NvConsid - 1;
    const double creg = em(r.CorrelacaoReg, c, 0);
    const double cest = em(r.CorrelacaoEst, c, 0);
    m_correlReg->SetValue(Formatar("%8.7G", creg).trimmed());
    // The square drops the sign: a correlation of -0.9 gives 0.81. The estimate's determination
    // below keeps it, so -0.5 gives -0.25.
    m_determReg->SetValue(Formatar("%8.7G", creg * creg).trimmed());
    // Without value on the estimate's scale (a fitted value outside the inverse's domain) the
    // estimate's figures are blank with the reason; its determination keeps the correlation's sign.
    const QString motivoEst = QString::fromUtf8(TextoIndefinicao(IndefinicaoEstimativa(creg, cest)));
    // The caller has already formatted the text, possibly from NaN; it is dropped whenever there
    // is a reason to show in its place.
    auto estimativa = [&](kit::PropertyGridItem* item, const QString& texto) {
        item->SetValue(motivoEst.isEmpty() ? texto : QString());
        item->SetTooltip(motivoEst);
    };
    estimativa(m_correlEst, Formatar("%8.7G", cest).trimmed());
    estimativa(m_determEst, Formatar("%8.7G", cest * std::fabs(cest)).trimmed());

    // The d of the last ordering, as the found-models list shows it: a search carries d from the
    // model before it, so only the ordering computed since, at its own row, is this model's.
    const double dw = r.SeleMod && r.Metodo != -1 ? em(r.DW, r.Metodo, c) : -1.0;
    // The residual variance decides which figures have a value.
    const QString motivo = QString::fromUtf8(
        TextoIndefinicao(IndefinicaoVariancia(r.NdConsid, dep, em(r.DesvioPadraoReg, c, 0))));
    // The tooltips may hold the reason of the model shown before, and not every branch below sets
    // them.
    m_dCalculado->SetTooltip(QString());
    m_durbin->SetTooltip(QString());
    if (!std::isfinite(dw) || dw == -1) {
        // Not computed, or all residuals 0 (an exact fit): d is 0/0.
        m_dCalculado->SetValue(QString());
        m_durbin->SetValue(QString());
        // -1 marks a d that was not computed for this model, which the residual variance does not
        // explain, so no reason is attached.
        if (dw != -1) {
            m_dCalculado->SetTooltip(motivo);
            m_durbin->SetTooltip(motivo);
        }
    } else {
        m_dCalculado->SetValue(Formatar("%-9.2f", dw).trimmed());
        // The verdict is that of the d shown.
        const wchar_t* veredito = nullptr;
        const wchar_t* nivel = nullptr;
        // Fills in the two texts; one left null is shown as empty.
        VereditoDurbinWatson(dw, r.NdConsid, dep, &veredito, &nivel);
        m_durbin->SetValue(QStringLiteral("%1 %2").arg(QString::fromWCharArray(veredito ? veredito : L"").trimmed(),
                                                       QString::fromWCharArray(nivel ? nivel : L"").trimmed()));
    }
    // The figures over the residual variance are blank, with the reason, when it is 0 or has none.
    auto figura = [&](kit::PropertyGridItem* item, const QString& texto) {
        item->SetValue(motivo.isEmpty() ? texto : QString());
        item->SetTooltip(motivo);
    };
    figura(m_fisher, Formatar("%-9.2f", em(r.FCalculado, c, 0)).trimmed());
    // The stored value is a confidence as a fraction: 0.97 shows as 0.03. The variables' stdt
    // below is in percent, hence its 100 minus.
    figura(m_sigModelo, Formatar("%3.2f", 1.0 - em(r.SignificanciaModelo, c, 0)).trimmed());
    // Written directly and not through figura, so the deviation itself still shows when the
    // figures that depend on it are blank.
    m_dpReg->SetValue(Formatar("%-9.5G", em(r.DesvioPadraoReg, c, 0)).trimmed());
    estimativa(m_dpEst, Formatar("%-9.5G", em(r.DesvioPadraoEst, c, 0)).trimmed());
    const int outliers = c >= 0 && c < r.Outliers.size() ? r.Outliers[c] : 0;
    // 3 outliers in 60 rows give 5 percent. Without considered rows the share is NaN, not a
    // division by zero.
    const double parcela = r.NdConsid > 0 ? 100.0 * outliers / r.NdConsid : std::nan("");
    figura(m_outliers, QString::asprintf("%-4.1d", outliers) + QStringLiteral("(%1%)").arg(Formatar("%3.2f", parcela)));
    // Row b of Normalidade is one band and column c the model. The value is cut to a whole number
    // and padded to three digits, so 68.9 gives 068. The finite test must come first, since
    // converting NaN to int is undefined.
    auto banda = [&](int b) {
        const double v = em(r.Normalidade, b, c);
        return std::isfinite(v) ? QString::asprintf("%3.3d", int(v)) : QStringLiteral("Erro");
    };
    figura(m_distResid, QStringLiteral("%1 - %2 - %3").arg(banda(0), banda(1), banda(2)));
    analysis::NotaEmBranco(m_nota, {motivo, motivoEst});

    // Indexed by transformation code, so the order is fixed. Entry 0 only fills the place, as
    // codes of 0 and below take the power form.
    static const char* const nomes[] = {" ", "x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
    // Each setText would otherwise send itemChanged and call itemMudou for every cell written.
    const QSignalBlocker bloqueio(m_lista);
    for (int k = 0; k < m_lista->topLevelItemCount(); ++k) {
        QTreeWidgetItem* i = m_lista->topLevelItem(k);
        // Outside the matrix the code falls back to 1, the plain x.
        const int codigo = k < r.Transformacoes.rows() && c >= 0 && c < r.Transformacoes.cols()
                               ? r.Transformacoes(k, c)
                               : 1;
        // Code 3 gives ln(x); code 0 with a degree of 0.75 gives x^0.75; a code above 7 leaves the
        // cell empty.
        i->setText(1, codigo > 0 && codigo <= 7 ? QString::fromUtf8(nomes[codigo])
                      : codigo <= 0         ? Formatar("x^%3.2f", em(r.grau, k, c))
                                            : QString());
        const bool dependente = k == dep;
        // crescEst is a fraction: 0.125 shows as 12.50. It does not depend on the residual
        // variance, so it is not blanked with the next two columns.
        i->setText(2, dependente ? QString() : Formatar("%5.2f", 100.0 * em(r.crescEst, k, c)).trimmed());
        const bool branco = dependente || !motivo.isEmpty();
        i->setText(3, branco ? QString() : Formatar("%8.2f", em(r.t, k, c)).trimmed());
        i->setText(4, branco ? QString() : Formatar("%5.2f", 100.0 - em(r.stdt, k, c)).trimmed());
        for (int coluna : {3, 4})
            i->setToolTip(coluna, dependente ? QString() : motivo);
    }
}

// Checks the input, runs the search on the ticked row with progress shown, and displays the
// result. The early returns before the search leave the model untouched.
void CResultadosLinear::OnAjustar()
{
    if (!UpdateData(true))
        return;
    // TextToDouble needs the thousands separator as a single character. A locale may have none,
    // and then at(0) would read an empty string, so the point stands in.
    const QChar milhar = fw::displayLocale().groupSeparator().isEmpty() ? QChar(u'.')
                                                                        : fw::displayLocale().groupSeparator().at(0);
    const double incremento = TextToDouble(m_strIncremento, milhar);
    const double passo = TextToDouble(m_strPasso, milhar);
    int posicao = -1;
    // The row number doubles as the position passed to the search; the loop ends at the first
    // ticked row.
    for (int k = 0; k < m_lista->topLevelItemCount() && posicao < 0; ++k)
        if (m_lista->topLevelItem(k)->checkState(0) == Qt::Checked)
            posicao = k;
    // The text of 6101 is added by RegistrarTextosAjuste.
    if (posicao < 0) {
        fw::AfxMessageBox(6101);
        return;
    }

    m_interacoes->setText(QStringLiteral("0"));
    m_progresso->setValue(0);
    // The data object points to one model at a time. It is set to this one for the search and
    // given its previous model back straight after, before any message opens.
    CModelo* anterior = m_Dados.Modelo;
    m_Dados.Modelo = &m_Modelo;
    CResultadoLinearizacao res;
    {
        // The inner block ends the wait cursor before the message boxes below.
        fw::WaitCursor espera;
        // The total n is known only inside the search, so the range is set on each notice along
        // with the position.
        res = LinearizarVariavel(m_Modelo, m_Dados, posicao, incremento, passo, [this](int pos, int n) {
            m_progresso->setRange(0, n);
            m_progresso->setValue(pos);
            m_interacoes->setText(QString::number(pos));
        });
    }
    m_Dados.Modelo = anterior;
    // Accumulates over several runs: a later search that changes nothing must not hide an earlier
    // change.
    m_bAlterou = m_bAlterou || res.alterado;
    // Nothing was searched, so the figures on screen still hold and are not refreshed.
    if (res.semPasso) {
        fw::AfxMessageBox(analysis::IDS_SEM_PASSO, fw::MB_ICONEXCLAMATION);
        return;
    }
    // Unlike the case above, this goes on to ExibirModelo, so the window shows what the model now
    // holds.
    if (res.singular)
        fw::AfxMessageBox(analysis::IDS_POTENCIA_SINGULAR, fw::MB_ICONEXCLAMATION);
    ExibirModelo(m_Modelo.Resultados.NeSelec);
}
