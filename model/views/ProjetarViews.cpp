/*
 * Values items with the fitted regression and the trained networks, over three linked tab pages.
 * The items grid holds the values; the form shows one grid row at a time, and a value typed there
 * goes back to that row. Projecting reads the whole grid into a matrix, runs networks and
 * regression, writes the estimates into the dependent's column and the current item's figures into
 * the frame's panes, and then signals a new curve to the chart page. The tab view joins the pages
 * by pointers before their initial updates, and on saving has the grid written to the document if
 * items were changed.
 */
#include "ProjetarViews.h"

#include "ProjetarFrame.h"
#include "ProjetarGrafView.h"

#include "framework/ChildFrame.h"
#include "framework/Figures.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "model/doc/AvisoRNA.h"
#include "model/DadosModelo.h"
#include "model/data/DadosGrade.h"
#include "model/data/DataIds.h"
#include "model/doc/VantroDoc.h"
#include "model/doc/VantroView.h"
#include "model/fit/ModeloLinear.h"
#include "model/fit/RNA.h"
#include "widgets/CellGridDelegate.h"
#include "widgets/GridColumn.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/SheetTabs.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

using namespace projecao;

namespace {

constexpr int kMaxItens = 1000;

QString formatar(double v, int decimais)
{
    QString s;
    FormatDouble(s, v, decimais);
    return s;
}

// An interval bound that could not be computed shows nothing.
QString formatarLimite(double v, int decimais)
{
    return std::isnan(v) ? QString() : formatar(v, decimais);
}

QString percentual(double v, int decimais)
{
    QString s;
    FormatDoublePercent(s, v, decimais, 1);
    return s;
}

// Falls back on a point when the display locale has no group separator, so that TextToDouble gets
// a character to work with.
QChar separadorMilhar()
{
    const QString s = fw::displayLocale().groupSeparator();
    return s.isEmpty() ? QChar('.') : s.at(0);
}

// The estimates column: an item that could not be valued shows nothing there, unless its values
// lie outside the model's transformations ("Erro").
class CelulaEstimativa : public kit::CellGridDelegate {
public:
    // The callback is asked at each painting and not once, so the cell follows the latest
    // projection without being set again.
    CelulaEstimativa(kit::CellGrid* grid, std::function<bool(int item)> erro)
        : kit::CellGridDelegate(grid), m_erro(std::move(erro))
    {
    }

protected:
    // Changes only the text that is painted; the cell's data stays as the projection wrote it. The
    // base class must run first, because it fills the option whose text is replaced here. A cell
    // whose data reads as a number is painted unchanged.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        kit::CellGridDelegate::initStyleOption(option, index);
        if (!kit::readGridNumber(index.data(Qt::EditRole).toString()))
            option->text = m_erro(index.row()) ? QStringLiteral("Erro") : QString();
    }

private:
    std::function<bool(int)> m_erro;
};

}  // namespace

// ---- Items grid

CProjetarDadosView::CProjetarDadosView(CVantroDoc* doc, QWidget* parent) : CDadosAvalView(doc, parent)
{
    if (doc)
        m_Vinculo.Tomar(*doc);
    SetVariaveis(&m_Vinculo.variaveis);
    onCommand(ID_ADICIONAR, [this] { AdicionarItem(); });
    onCommand(ID_EXCLUIR, [this] { ExcluirItem(); });
    onCommand(ID_PROJETAR, [this] { ProjetarDaGrade(); });
    // The flag is set before saving because CProjetarTabView::SalvarDados writes no items while it
    // is clear.
    onCommand(modeldata::ID_FILE_SAVE, [this] {
        m_bItensAlterados = true;
        if (m_pDoc)
            m_pDoc->DoFileSave();
    });
    // Catches edits made in the grid itself. The form writes its values with the grid's signals
    // blocked and sets the same flags on its own.
    connect(m_pGrid, &kit::CellGrid::itemChanged, this, [this] {
        m_bItensAlterados = true;
        m_bModificado = true;
    });
}

void CProjetarDadosView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    Preencher();
}

// Runs once, from this view's initial update or from the form's, whichever comes first. The form
// needs the rows in place before it can show an item.
void CProjetarDadosView::Preencher()
{
    if (m_bPreenchido)
        return;
    m_bPreenchido = true;
    // Taken again here so that the link matches the document at the moment the grid is filled.
    if (m_pDoc)
        m_Vinculo.Tomar(*m_pDoc);
    preencher();
    // The dependent's column holds the estimates: the projection writes it, not the user.
    const int dep = m_pDoc ? m_pDoc->m_Modelo.Resultados.VarDep : -1;
    // Grid columns are numbered as the model's variables are, so the dependent's index is also its
    // column.
    if (dep >= 0 && dep < m_pGrid->GetColumnCount()) {
        m_pGrid->SetColumnReadOnly(dep, true);
        m_pGrid->setItemDelegateForColumn(
            dep, new CelulaEstimativa(m_pGrid, [this](int item) { return m_pForm && m_pForm->Resultado().Erro(item); }));
    }
}

// Without a calculated regression there is nothing to project, and the window closes; the close is
// posted, so it happens after this notice has been handled. Hint 3 stores the current item's
// number in the model.
void CProjetarDadosView::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    if (!m_pDoc)
        return;
    if (m_pDoc->m_Modelo.Resultados.Calculado <= 0) {
        if (fw::ChildFrame* f = GetParentFrame())
            fw::postClose(f);
        return;
    }
    m_pGrid->SetReadOnly(m_pDoc->Bloqueado());
    if (hint == 3)
        GuardarItemAtual();
}

int CProjetarDadosView::Itens() const
{
    return m_pGrid->GetRowCount() - m_pGrid->GetFixedRowCount();
}

void CProjetarDadosView::AdicionarItem()
{
    if (!m_pDoc)
        return;
    if (m_pDoc->Bloqueado()) {
        fw::AfxMessageBox(IDS_PROTEGIDO, fw::MB_ICONEXCLAMATION);
        return;
    }
    // With 1000 items present the test 1000 >= 1000 refuses one more, so the grid stops at exactly
    // kMaxItens when rows are added here.
    if (Itens() >= kMaxItens) {
        fw::AfxMessageBox(fw::FormatMessage(fw::LoadString(IDS_MAXIMO_DADOS), {QString::number(kMaxItens)}),
                          fw::MB_ICONERROR);
        return;
    }
    AdicionarLinha();
    m_bItensAlterados = true;
    m_bModificado = true;
    m_pDoc->SetModifiedFlag(true);
    // Filling the item projects all rows again, the new one included; the position text is redone
    // because the total has changed.
    if (m_pForm) {
        m_pForm->PreencherItem();
        m_pForm->AtualizarPosicao();
    }
}

void CProjetarDadosView::ExcluirItem()
{
    if (!m_pDoc)
        return;
    if (m_pDoc->Bloqueado()) {
        fw::AfxMessageBox(IDS_PROTEGIDO, fw::MB_ICONEXCLAMATION);
        return;
    }
    if (Itens() <= 1) {
        fw::AfxMessageBox(IDS_MINIMO_DADOS, fw::MB_ICONEXCLAMATION);
        return;
    }
    // ExcluirDados returns nothing used here, so the row count tells whether anything was removed.
    // An unchanged count leaves the document unmodified.
    const int antes = Itens();
    ExcluirDados();
    if (Itens() == antes)
        return;
    m_bItensAlterados = true;
    m_bModificado = true;
    m_pDoc->SetModifiedFlag(true);
    if (m_pForm) {
        // Must come before the position text, since it puts the item number back in range. With
        // item 5 of 5 current (m_nItem 4) and one row removed, 4 >= 4 resets it to 0 and the text
        // then tells item 1 of 4.
        m_pForm->PreencherItem();
        m_pForm->AtualizarPosicao();
    }
}

// Remembers the current item so that the form's initial update can open on it again. It returns
// true only when something was modified and the number was stored.
bool CProjetarDadosView::GuardarItemAtual()
{
    if (!m_bModificado || !m_pDoc || !m_pForm)
        return false;
    m_pDoc->m_Modelo.ProjAtual = m_pForm->m_nItem;
    return true;
}

void CProjetarDadosView::ProjetarDaGrade()
{
    if (!m_pForm)
        return;
    // Filling the current item projects every item once (a bad cell is told once).
    m_pForm->PreencherItem();
    m_pGrid->viewport()->update();
    m_bModificado = true;
    m_bItensAlterados = true;
}

// Builds one row per item and one column per enabled variable other than the dependent, in
// ascending variable order. With four variables, 1 being the dependent and 2 disabled, the columns
// are variables 0 and 3. The first cell that is not a finite number ends the work with false and
// leaves the matrix partly filled, so callers may use it only on true. A null erro means that the
// caller wants no text.
bool CProjetarDadosView::MontarMatrizItens(Eigen::MatrixXd& itens, QString* erro) const
{
    const CModelo& m = m_pDoc->m_Modelo;
    const int nv = m.Resultados.Nv;
    const int dep = m.Resultados.VarDep;
    std::vector<int> colunas;
    for (int v = 0; v < nv; ++v)
        if (m.IsEnabled(v) && v != dep)
            colunas.push_back(v);
    const int n = Itens();
    const int f = m_pGrid->GetFixedRowCount();
    itens.setZero(n, Eigen::Index(colunas.size()));
    for (int r = 0; r < n; ++r)
        for (size_t j = 0; j < colunas.size(); ++j) {
            const double x = m_pGrid->GetItemDouble(f + r, colunas[j]);
            if (!std::isfinite(x)) {
                if (erro)
                    *erro = QStringLiteral("O item %1 não tem um número válido na variável \"%2\" !")
                                .arg(r + 1)
                                .arg(QString::fromStdWString(m.Variaveis.Nome[size_t(colunas[j])]));
                return false;
            }
            itens(r, Eigen::Index(j)) = x;
        }
    return true;
}

// Writes the grid's rows to the document as projection items. When the variables can no longer be
// matched, Mapear gives the reason in erro and nothing is written.
bool CProjetarDadosView::GravarItens(QString& erro)
{
    CModelo& m = m_pDoc->m_Modelo;
    CDadosModelo& d = m_pDoc->m_Dados;
    d.Modelo = &m;
    // The items are rows of their own: only the variables must still be there.
    std::vector<int> mapa;
    if (!m_Vinculo.Mapear(*m_pDoc, false, mapa, erro))
        return false;
    modeldata::GravarProjecoes(*m_pGrid, 0, m, d, m_Vinculo.variaveis, mapa);
    // The dependent's column shows estimates: they are no data of the item.
    const int num = m.VarToNumericIndex(m.Resultados.VarDep);
    // Runs after the rows are written, because the estimates shown in the dependent's column were
    // written along with them. A negative index means that the dependent has no place among the
    // numeric values.
    if (num >= 0)
        for (const auto& p : d.LinhasProjecao)
            if (p && num < p->Valores.size())
                p->Valores[num] = 0.0;
    return true;
}

// ---- Form view

CProjetarFormView::CProjetarFormView(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent)
{
    // Sized from the start, since the chart page holds a pointer to this matrix and reads 21 rows
    // and 6 columns from it even before a curve exists.
    m_curva.setZero(21, 6);
    m_grid = new kit::PropertyGrid(this);
    m_grid->setObjectName(QString::number(IDC_GRADE));
    m_grid->ShowToolBar(false);
    m_grid->ShowHelp(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    setFocusProxy(m_grid);
    connect(m_grid, &kit::PropertyGrid::valueChanged, this, &CProjetarFormView::valorDigitado);
    // Enter on a value left as it was moves on as Enter on a typed one does.
    connect(m_grid, &kit::PropertyGrid::returnedUnchanged, this, [this](kit::PropertyGridItem* item) {
        const auto numerico = std::find(m_itensNumericos.begin(), m_itensNumericos.end(), item);
        if (numerico != m_itensNumericos.end() && numerico + 1 != m_itensNumericos.end())
            (*(numerico + 1))->Select();
    });

    onCommand(ID_PROJETAR, [this] { OnProjetarValores(); });
    onCommand(ID_AVANCAR, [this] { OnNavegar(true); });
    onCommand(ID_VOLTAR, [this] { OnNavegar(false); });
    // Posted to the items view, so the rows change only after this handler has returned; that view
    // then refills this form.
    for (const int id : {ID_ADICIONAR, ID_EXCLUIR})
        onCommand(id, [this, id] {
            if (GetDocument() && m_pDados)
                fw::postCommand(m_pDados, id);
        });
    onCommand(modeldata::ID_FILE_SAVE, [this] {
        if (m_pDados)
            m_pDados->SendCommand(modeldata::ID_FILE_SAVE);
    });
    onCommand(ID_RELATORIO, [this] { OnRelatorio(); });
    // The command is enabled only while something is registered to produce the projection summary.
    onUpdate(ID_RELATORIO, [](fw::CmdUI& ui) { ui.Enable(modeldoc::windows().Has(modeldoc::ResumoProjecao)); });
    onCommand(34216, [this] { OnEscolherModelo(); });
    for (const int id : {34214, 34210, 34212, 34213, 34215, 34043, 34042, 34046, 34204, 34209, 34092, 34093, 34095,
                         34040, 34041, 34045, 34044, 34115})
        onCommand(id, [this, id] { encaminhar(id); });
}

CVantroDoc* CProjetarFormView::doc() const
{
    return qobject_cast<CVantroDoc*>(GetDocument());
}

CProjetarFrame* CProjetarFormView::GetFrame() const
{
    return qobject_cast<CProjetarFrame*>(GetParentFrame());
}

void CProjetarFormView::encaminhar(int id)
{
    // The model's own window runs the model's commands.
    CVantroDoc* d = doc();
    if (!d)
        return;
    // A window shown on the page of the method whose ribbon group gave the command (residuals,
    // equation, goodness of fit) opens at once, while that group is still known; this window
    // stays. The rest wait for this handler to end: they may close this window.
    const bool deUmMetodo = id == 34210 || id == 34213 || id == 34204;
    // The document is the fallback target when the model has no view open or that view has no
    // frame.
    fw::CommandTarget* alvo = d;
    if (CVantroView* v = d->findView<CVantroView>())
        if (fw::ChildFrame* f = v->GetParentFrame())
            alvo = f;
    if (deUmMetodo)
        alvo->SendCommand(id);
    else
        fw::postCommand(alvo, id);
}

// Builds the property items once and shows the remembered one. The order matters: the grid is
// filled first because the items are read from it, and the regression is prepared before the
// descriptions and the estimate choice, which both ask m_proj. Projecting comes last, through
// PreencherItem.
void CProjetarFormView::OnInitialUpdate()
{
    if (m_bIniciado)
        return;
    m_bIniciado = true;
    CVantroDoc* d = doc();
    if (!d)
        return;
    if (m_pDados)
        m_pDados->Preencher();
    SetDocument(d);
    CModelo& m = d->m_Modelo;
    m_nItem = m.ProjAtual;
    // The remembered number may point past the items now present. With NdProj = 3 the numbers 0 to
    // 2 are kept and 3 becomes 0; the maximum with 1 lets 0 stand when there are no items.
    if (m_nItem < 0 || m_nItem >= std::max(1, NdProj))
        m_nItem = m.ProjAtual = 0;
    m_curva.setZero(21, 6);

    kit::PropertyGridItem* numerica = m_grid->AddCategory(fw::LoadString(IDS_NUMERICA));
    kit::PropertyGridItem* texto = m_grid->AddCategory(fw::LoadString(IDS_TEXTO));
    kit::PropertyGridItem* desabilitadas = m_grid->AddCategory(fw::LoadString(IDS_DESABILITADAS));
    const CModeloVariaveis& vars = m.Variaveis;
    for (int v = 0; v < Nv; ++v) {
        auto* item = new kit::PropertyGridItem(QString::fromStdWString(vars.Nome[size_t(v)]));
        // The variable's index is kept as item data; it is how a property item finds its grid
        // column and its decimals later.
        item->SetItemData(v);
        // Tested before the enabled state, so a text variable is listed among the texts even when
        // it is disabled.
        if (vars.Tipo[v] == 2) {
            texto->AddChildItem(item);
            m_itensTexto.push_back(item);
        } else if (!m.IsEnabled(v)) {
            item->SetReadOnly(true);
            desabilitadas->AddChildItem(item);
            m_itensDesabilitados.push_back(item);
        } else if (v != VarDep) {
            numerica->AddChildItem(item);
            m_itensNumericos.push_back(item);
        } else {
            // The dependent is shown as a result in the frame's panes, not as an input. Its item
            // was given to no category, so it has to be freed here.
            delete item;
        }
    }
    numerica->Expand();
    texto->Expand();

    PrepararRegressao();
    for (kit::PropertyGridItem* i : m_itensNumericos)
        i->SetDescription(DescreverVariavel(int(i->GetItemData())));
    ajustarEstimativa();
    m_strPosicao = fw::LoadString(IDS_POSICAO);
    AtualizarPosicao();
    if (!m_itensNumericos.empty())
        m_itensNumericos.front()->Select();
    preencherCorrelacoes();
    PreencherItem();
}

// Rebuilds the list of models offered in the frame, one line per model with its number from 1, its
// regression correlation and its estimate correlation. The constraint for i = 2 therefore starts
// with "3 - ". A selected model outside the list leaves value and tip as they were.
void CProjetarFormView::preencherCorrelacoes()
{
    CProjetarFrame* f = GetFrame();
    CVantroDoc* d = doc();
    if (!f || !f->m_pCorrelacao || !d)
        return;
    const CModeloResultados& r = d->m_Modelo.Resultados;
    kit::PropertyGridItem* c = f->m_pCorrelacao;
    c->RemoveAllConstraints();
    // A model without an entry in the matrix reads as 0, which keeps the loop within bounds when
    // fewer correlations than models are held.
    auto valor = [](const Eigen::MatrixXd& m, int i) { return i < m.rows() && m.cols() > 0 ? m(i, 0) : 0.0; };
    for (int i = 0; i < r.Ne; ++i) {
        const double reg = valor(r.CorrelacaoReg, i), est = valor(r.CorrelacaoEst, i);
        // The estimate's correlation without value is blank; the item's tip says why.
        const bool semEstimativa = IndefinicaoEstimativa(reg, est) != Indefinicao::Nenhuma;
        c->AddConstraint(QStringLiteral("%1 - %2 / %3")
                             .arg(i + 1)
                             .arg(fw::formatPattern(QStringLiteral("%8.7f"), reg),
                                  semEstimativa ? QString() : fw::formatPattern(QStringLiteral("%8.7f"), est)),
                         i);
    }
    if (r.NeSelec >= 0 && r.NeSelec < c->GetConstraintCount()) {
        c->SetValue(c->GetConstraint(r.NeSelec).text);
        c->SetTooltip(QString::fromUtf8(
            TextoIndefinicao(IndefinicaoEstimativa(valor(r.CorrelacaoReg, r.NeSelec), valor(r.CorrelacaoEst, r.NeSelec)))));
    }
}

// Follows changes in the document: it closes the window once the regression is no longer
// calculated, otherwise projects the current item again. Hint 2 means that another model was
// chosen, so the regression, the estimate choice and the list of models are renewed first.
void CProjetarFormView::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    CVantroDoc* d = doc();
    if (!d || !m_bIniciado)
        return;
    const CModelo& m = d->m_Modelo;
    if (m.Resultados.Calculado <= 0) {
        if (fw::ChildFrame* f = GetParentFrame())
            fw::postClose(f);
        return;
    }
    const int dep = m.Resultados.VarDep;
    if (dep >= 0 && dep < m.Variaveis.VarVinculada.size()) {
        m_nVarVinculada = m.Variaveis.VarVinculada[dep];
        m_bUnitario = dep < m.Variaveis.Unitario.size() && m.Variaveis.Unitario[dep] != 0;
    }
    // The flag skips a single notice and is cleared by it; the next one is handled in full.
    if (m_bIgnorarUpdate) {
        m_bIgnorarUpdate = false;
        return;
    }
    SetDocument(d);
    if (hint == 2) {
        PrepararRegressao();
        ajustarEstimativa();
        preencherCorrelacoes();
    }
    PreencherItem();
}

void CProjetarFormView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    if (activate && activated == this && !m_itensNumericos.empty()) {
        m_itensNumericos.front()->Select();
        m_grid->setFocus(Qt::OtherFocusReason);
    }
}

// Code 3 is the ln case. If "Moda" is chosen and a model with another code follows, "Moda" is kept
// in m_strEstimativaLn and "Mediana" is shown. A second such model finds the item read-only and
// leaves the kept text alone. Back on an ln model, the exchange restores "Moda" and empties the
// store.
void CProjetarFormView::ajustarEstimativa()
{
    CProjetarFrame* f = GetFrame();
    if (!f || !f->m_pEstimativa)
        return;
    kit::PropertyGridItem* e = f->m_pEstimativa;
    const bool logaritmo = m_proj.CodigoDependente() == 3;
    // Only a dependent in ln offers the mode, the median and the mean. Under any other code the
    // estimate, the inverse of the regression's, is the median of the dependent: the item says so
    // (and the summary's heading with it), and the choice made for ln comes back with an ln model.
    if (!logaritmo && !e->GetReadOnly())
        m_strEstimativaLn = e->GetValue();
    // The read-only state also serves as memory: it tells the next call that the text shown was
    // set here and is not the user's choice.
    e->SetReadOnly(!logaritmo);
    if (!logaritmo)
        e->SetValue(QStringLiteral("Mediana"));
    else if (!m_strEstimativaLn.isEmpty())
        e->SetValue(std::exchange(m_strEstimativaLn, QString()));
}

// Prepares m_proj for the model now selected. Both warning memories are cleared, so a failure
// already told for the former model is told again for this one.
bool CProjetarFormView::PrepararRegressao()
{
    CVantroDoc* d = doc();
    if (!d)
        return false;
    SetDocument(d);
    m_bAvisado = false;
    m_nItemAvisado = -1;
    return m_proj.Preparar(d->m_Modelo, d->m_Dados);
}

QString CProjetarFormView::DescreverVariavel(int variavel) const
{
    const CVantroDoc* d = doc();
    if (!d)
        return {};
    const CModelo& m = d->m_Modelo;
    // The means and limits in m_proj are indexed by position among the enabled variables, not by
    // variable number. A variable without such a position, or a regression not yet prepared, gives
    // an empty description.
    const int e = m.VarToEnabledIndex(variavel);
    if (e < 0 || e >= m_proj.Media().size())
        return {};
    const int dec = m.Variaveis.Decimais[variavel];
    return QStringLiteral("Valor Médio: %1, Mínimo: %2, Máximo: %3")
        .arg(formatar(m_proj.Media()[e], dec), formatar(m_proj.Minimo()[e], dec), formatar(m_proj.Maximo()[e], dec));
}

// The string from the table is a printf format and must take exactly two integers: the current
// item counted from 1 and the number of items.
void CProjetarFormView::AtualizarPosicao()
{
    CProjetarFrame* f = GetFrame();
    if (!f || !f->GetEditItem() || !m_pDados)
        return;
    const QByteArray fmt = (m_strPosicao.isEmpty() ? fw::LoadString(IDS_POSICAO) : m_strPosicao).toUtf8();
    f->GetEditItem()->setText(QString::asprintf(fmt.constData(), m_nItem + 1, m_pDados->Itens()));
}

// Copies the current grid row into the property items and then projects. An item number out of
// range, as after a removal, falls back to the first item before the row is computed.
void CProjetarFormView::PreencherItem()
{
    CVantroDoc* d = doc();
    if (!d || !m_pDados)
        return;
    const CModelo& m = d->m_Modelo;
    CBasicGridCtrl* g = m_pDados->GetGrid();
    if (m_nItem < 0 || m_nItem >= m_pDados->Itens())
        m_nItem = 0;
    const int row = g->GetFixedRowCount() + m_nItem;
    // Without its password the items are shown, not edited.
    const bool bloqueado = d->Bloqueado();
    for (std::vector<kit::PropertyGridItem*>* itens : {&m_itensNumericos, &m_itensTexto})
        for (kit::PropertyGridItem* i : *itens)
            i->SetReadOnly(bloqueado);
    auto texto = [&](kit::PropertyGridItem* i) { i->SetValue(g->GetItemText(row, int(i->GetItemData()))); };
    for (kit::PropertyGridItem* i : m_itensTexto)
        texto(i);
    for (kit::PropertyGridItem* i : m_itensDesabilitados)
        texto(i);
    for (kit::PropertyGridItem* i : m_itensNumericos) {
        const int v = int(i->GetItemData());
        // Shown with the variable's decimals only; projections read the grid and not this rounded
        // text.
        i->SetValue(formatar(g->GetItemDouble(row, v), m.Variaveis.Decimais[v]));
    }
    OnProjetarValores();
    // Ready for the next item's first value; a hidden page leaves the focus where the user is.
    if (!m_itensNumericos.empty()) {
        m_itensNumericos.front()->Select();
        if (m_grid && m_grid->isVisible())
            m_grid->setFocus(Qt::OtherFocusReason);
    }
}

// Projects all items and shows the current one. The networks go first and the regression second,
// each only when calculated; the curve is tried at the end whatever the two returned. The fields
// for base variable and kind are read again here because the steps below depend on them.
void CProjetarFormView::OnProjetarValores()
{
    CVantroDoc* d = doc();
    if (!d || !m_pDados)
        return;
    SetDocument(d);
    const CModelo& m = d->m_Modelo;
    const int dep = m.Resultados.VarDep;
    m_nVarVinculada = dep >= 0 && dep < m.Variaveis.VarVinculada.size() ? m.Variaveis.VarVinculada[dep] : -1;
    m_bUnitario = dep >= 0 && dep < m.Variaveis.Unitario.size() && m.Variaveis.Unitario[dep] != 0;
    if (m_nItem < 0 || m_nItem >= m_pDados->Itens())
        m_nItem = 0;
    // Zero stands for no usable base value, and the derived figures then stay blank. It is
    // replaced only when the dependent has a base variable that is enabled.
    m_dVinculada = 0.0;
    if (m_nVarVinculada >= 0 && m_nVarVinculada < Nv && m.Variaveis.Habilitada[m_nVarVinculada] != 0) {
        CBasicGridCtrl* g = m_pDados->GetGrid();
        m_dVinculada = TextToDouble(g->GetItemText(g->GetFixedRowCount() + m_nItem, m_nVarVinculada),
                                    separadorMilhar());
    }
    bool ok = false;
    // Any non-zero state is a trained network (training stores 2).
    if (m.RNA.RNACalculada != 0)
        ok = ProjetarRedes() || ok;
    if (Calculado)
        ok = ProjetarRegressao() || ok;
    // The networks alone can make ok true while no regression result exists, hence the test of the
    // size.
    if (ok && m_res.yHat.size() > 0)
        ExibirEstimativas(m_nItem, true);
    CalcularCurva();
}

// Values all items and keeps the result in m_res, where the grid's delegate and ExibirEstimativas
// read it. A bad cell is told to the user here.
bool CProjetarFormView::ProjetarRegressao()
{
    if (!m_proj.Preparado() || !m_pDados)
        return false;
    Eigen::MatrixXd itens;
    QString erro;
    if (!m_pDados->MontarMatrizItens(itens, &erro)) {
        fw::AfxMessageBox(erro, fw::MB_ICONERROR);
        return false;
    }
    CProjetarFrame* f = GetFrame();
    // Without a frame the defaults are column 4, which is "80%" in kNiveis, and estimate 1,
    // "Mediana".
    const int nivel = f ? f->Nivel() : 4;
    const int estimativa = f ? f->Estimativa() : 1;
    m_res = m_proj.Projetar(itens, nivel, estimativa);
    // Told once per prepared regression: the flag is cleared only by PrepararRegressao, so moving
    // between items does not repeat the message.
    if (m_res.falha != CProjecaoRL::FalhaIntervalos::Nenhuma && !m_bAvisado) {
        m_bAvisado = true;
        fw::AfxMessageBox(CProjecaoRL::Mensagem(m_res.falha), fw::MB_ICONEXCLAMATION);
    }
    return true;
}

bool CProjetarFormView::ProjetarRedes()
{
    CVantroDoc* d = doc();
    CProjetarFrame* f = GetFrame();
    // Only the networks the model holds now are shown: a figure that no network gives now (none
    // trained, no bagging, an estimate that failed) is blank, never a former network's.
    if (f)
        for (kit::PropertyGridItem* i : {f->m_pRNAUnitario, f->m_pRNATotal, f->m_pRNAMinimo, f->m_pRNAMaximo,
                                         f->m_pBagUnitario, f->m_pBagTotal, f->m_pBagMinimo, f->m_pBagMaximo})
            if (i)
                i->SetValue({});
    if (!d || d->m_Modelo.RNA.RNACalculada == 0 || !m_pDados)
        return false;
    Eigen::MatrixXd itens;
    QString erro;
    // The text of the bad cell is dropped here; when the regression is calculated,
    // ProjetarRegressao builds the same matrix and tells it, so the user sees one message.
    if (!m_pDados->MontarMatrizItens(itens, &erro))
        return false;
    // The networks take scaled values, while the check for an item not filled in needs the raw
    // ones, so the scaling is done on a copy.
    Eigen::MatrixXd escalados = itens;
    d->m_Dados.NormalizarMatriz(escalados);
    // An item nobody filled in is not valued by the networks either.
    const bool naoPreenchido = m_nItem < itens.rows() && m_proj.Preparado() &&
                               m_proj.Impedimento(itens.row(m_nItem).transpose()) == CProjecaoRL::NaoPreenchido();
    // Writes one network's result for the current item from m_rna. A result of 200 for a unit
    // dependent at base value 50 gives unit 200, total 10000 and the range 170 to 230. With base
    // value 0 the derived figure stays blank.
    auto preencher = [&](kit::PropertyGridItem* unit, kit::PropertyGridItem* total, kit::PropertyGridItem* minimo,
                         kit::PropertyGridItem* maximo) {
        if (naoPreenchido || m_nItem >= m_rna.size())
            return;
        const double v = m_rna[m_nItem];
        const QString direto = formatar(v, 2);
        QString derivado;
        if (m_dVinculada != 0.0)
            derivado = formatar(m_bUnitario ? v * m_dVinculada : v / m_dVinculada, 2);
        if (f) {
            unit->SetValue(m_bUnitario ? direto : derivado);
            total->SetValue(m_bUnitario ? derivado : direto);
            minimo->SetValue(formatar(v * 0.85, 2));
            maximo->SetValue(formatar(v * 1.15, 2));
        }
    };
    if (f && f->m_pCatRNA)
        f->m_pCatRNA->Expand();
    const EResultadoRNA rede = ProjetarRNA(d->m_Modelo, escalados, m_rna);
    modeldoc::AvisarFalhaRNA(rede);
    if (rede == EResultadoRNA::Ok && f)
        preencher(f->m_pRNAUnitario, f->m_pRNATotal, f->m_pRNAMinimo, f->m_pRNAMaximo);
    // A model without bagging, or one whose weights are empty, ends here with success: the single
    // network has already been shown.
    if (d->m_Modelo.RNA.bagging == 0 || d->m_Dados.PesosBagging.Ncols() == 0) {
        if (f && f->m_pCatBagging)
            f->m_pCatBagging->Collapse();
        return true;
    }
    if (f && f->m_pCatBagging)
        f->m_pCatBagging->Expand();
    // The result goes into m_rna again and replaces the single network's values, so those must be
    // on display before this call.
    const EResultadoRNA redes = ProjetarRNABagging(d->m_Modelo, d->m_Dados.PesosBagging, escalados, m_rna);
    modeldoc::AvisarFalhaRNA(redes);
    if (redes == EResultadoRNA::Ok && f)
        preencher(f->m_pBagUnitario, f->m_pBagTotal, f->m_pBagMinimo, f->m_pBagMaximo);
    return true;
}

// Computes the curve of the current item along the base variable, which must be an enabled
// independent variable. On false the former matrix stays and no signal is sent.
bool CProjetarFormView::CalcularCurva()
{
    CVantroDoc* d = doc();
    if (!d || !m_proj.Preparado() || !m_pDados)
        return false;
    const CModelo& m = d->m_Modelo;
    const int a = m_nVarVinculada;
    if (a < 0 || a >= Nv || !m.IsEnabled(a) || a == VarDep)
        return false;
    // Position among the independent variables, which matches the columns made by
    // MontarMatrizItens and tells Curva which of them to vary.
    const int j = m.VarToIndependentIndex(a);
    Eigen::MatrixXd itens;
    if (j < 0 || !m_pDados->MontarMatrizItens(itens, nullptr) || m_nItem >= itens.rows())
        return false;
    // No curve for an item that is not valued.
    if (!m_proj.Impedimento(itens.row(m_nItem).transpose()).isEmpty())
        return false;
    CProjetarFrame* f = GetFrame();
    const Eigen::MatrixXd c =
        m_proj.Curva(itens.row(m_nItem).transpose(), j, f ? f->Nivel() : 4, f ? f->Estimativa() : 1);
    if (c.rows() != 21)
        return false;
    // Assigned before the signal, because the chart page reads this same matrix through its
    // pointer when the signal arrives.
    m_curva = c;
    emit curvaCalculada();
    return true;
}

// Writes the estimates into the grid, for all items or just one, and the given item's figures into
// the regression pane. The pane has three outcomes: "Erro" when the values lie outside the model's
// transformations, blanks when the item was not valued for another reason, or the full set of
// estimates and bounds.
void CProjetarFormView::ExibirEstimativas(int item, bool todas)
{
    CVantroDoc* d = doc();
    CProjetarFrame* f = GetFrame();
    if (!d || !m_pDados || item < 0 || item >= m_res.yHat.size())
        return;
    const CModelo& m = d->m_Modelo;
    CBasicGridCtrl* g = m_pDados->GetGrid();
    const int fixas = g->GetFixedRowCount();
    const int coluna = m.Resultados.VarDep;
    // Writing the estimates is no edit of the user's.
    const QSignalBlocker bloqueio(g);
    for (int r = todas ? 0 : item; r < (todas ? int(m_res.yHat.size()) : item + 1); ++r)
        g->SetItemDouble(fixas + r, coluna, m_res.yHat[r]);
    // With the grid's signals blocked, the new estimates are painted through this explicit update.
    g->viewport()->update();
    if (!f || !f->m_pRLMinimo)
        return;
    // A figure without value says why: in its tip and in the grid's help panel.
    auto mostrar = [](kit::PropertyGridItem* i, const QString& valor, const QString& motivo = QString()) {
        i->SetValue(valor);
        i->SetTooltip(motivo);
        i->SetDescription(motivo);
    };
    if (m_res.Erro(item)) {
        // Values the model cannot take: the estimates read "Erro", as the list's cell does.
        limparResultados(false);
        const QString erro = QStringLiteral("Erro");
        const QString& motivo = m_res.motivos[size_t(item)];
        // The estimate belongs in the group of the dependent's own kind; the other group was
        // blanked just above and stays so.
        kit::PropertyGridItem** direto = m_bUnitario ? f->m_pUnitario : f->m_pTotal;
        for (int i = 0; i < 3; ++i)
            mostrar(direto[i], erro, motivo);
        mostrar(f->m_pRLMinimo, erro, motivo);
        mostrar(f->m_pRLMaximo, erro, motivo);
        // m_pPredicao holds the total pair at 0 and 1 and the unit pair at 2 and 3, so a unit
        // dependent starts two further on.
        mostrar((m_bUnitario ? f->m_pPredicao + 2 : f->m_pPredicao)[0], erro, motivo);
        mostrar((m_bUnitario ? f->m_pPredicao + 2 : f->m_pPredicao)[1], erro, motivo);
        return;
    }
    if (!m_res.Avaliado(item)) {
        limparResultados(false);
        // Left blank; a value the model cannot take is also told, once for the item.
        const QString& motivo = m_res.motivos[size_t(item)];
        // Item and reason together are remembered, so projecting the same bad item again is
        // silent, while another item or a new reason is told. An item merely not filled in gets no
        // message.
        if (motivo != CProjecaoRL::NaoPreenchido() && (item != m_nItemAvisado || motivo != m_strAvisado)) {
            m_nItemAvisado = item;
            m_strAvisado = motivo;
            QString porque = motivo;
            // The reason becomes the end of a longer sentence, so its first letter is lowered;
            // this relies on the reason not being empty.
            porque[0] = porque[0].toLower();
            fw::AfxMessageBox(QStringLiteral("O item %1 não pode ser avaliado: %2").arg(item + 1).arg(porque),
                              fw::MB_ICONEXCLAMATION);
        }
        return;
    }
    const int dec = m.Variaveis.Decimais[coluna];
    const double e = m_res.yHat[item];
    // The range is 15% either side of the estimate: 1000 gives 850 and 1150.
    f->m_pRLMinimo->SetValue(formatar(e * 0.85, dec));
    f->m_pRLMaximo->SetValue(formatar(e * 1.15, dec));
    // The bounds with the side each leaves open where its inverse leaves the dependent's scale.
    struct Limite {
        double v;
        int aberto;
    };
    // Column k of abertos matches the bound: 0 and 1 for the confidence pair, 2 and 3 for the
    // prediction pair. Items beyond the table count as closed on both sides.
    const auto limite = [&](const Eigen::VectorXd& v, int k) {
        return Limite{v[item], item < m_res.abertos.rows() ? m_res.abertos(item, k) : 0};
    };
    Limite lo = limite(m_res.icMin, 0), hi = limite(m_res.icMax, 1);
    Limite plo = limite(m_res.ipMin, 2), phi = limite(m_res.ipMax, 3);
    // A reversing code turns the lower bound into the upper one. Under 1/y, for instance, bounds
    // 0.01 and 0.02 become 100 and 50. Whole structs are swapped, so the open mark moves with its
    // value, and everything below can take lo and plo as the minimum.
    if (m_proj.Decrescente()) {
        std::swap(lo, hi);
        std::swap(plo, phi);
    }
    // Both parts are needed: a base variable must exist, and its value must not be 0, because the
    // unit value divides by it.
    const bool temVinculo = m_nVarVinculada >= 0 && m_dVinculada != 0.0;
    const double w = m_dVinculada;
    // Why a derived value is blank: no base variable, or the item's base value is 0.
    QString semDerivado;
    if (m_nVarVinculada < 0 || m_nVarVinculada >= Nv)
        semDerivado = QStringLiteral("A variável dependente não tem variável base (a área a que o seu valor se refere): "
                                     "o valor %1 não é calculado.")
                          .arg(m_bUnitario ? QStringLiteral("total") : QStringLiteral("unitário"));
    else if (!temVinculo)
        semDerivado = QStringLiteral("O item tem valor 0 na variável base \"%1\": o valor %2 não é calculado.")
                          .arg(QString::fromStdWString(m.Variaveis.Nome[size_t(m_nVarVinculada)]),
                               m_bUnitario ? QStringLiteral("total") : QStringLiteral("unitário"));
    // An open side shows its text with the reason. A bound that is NaN without being marked open
    // shows nothing.
    auto direto = [&](kit::PropertyGridItem* i, const Limite& l) {
        if (l.aberto != 0)
            mostrar(i, CProjecaoRL::SemLimite(l.aberto), CProjecaoRL::MotivoSemLimite(l.aberto));
        else
            mostrar(i, formatarLimite(l.v, dec));
    };
    // The missing base value is tested first, since without it no figure can be derived and that
    // is the reason to show. Otherwise an open bound stays open after the conversion, and a number
    // is multiplied for a unit dependent or divided for a total one: 10000 / 50 = 200.
    auto derivar = [&](kit::PropertyGridItem* i, const Limite& l) {
        if (!temVinculo)
            mostrar(i, QString(), semDerivado);
        else if (l.aberto != 0)
            mostrar(i, CProjecaoRL::SemLimite(l.aberto), CProjecaoRL::MotivoSemLimite(l.aberto));
        else
            mostrar(i, std::isnan(l.v) ? QString() : formatar(m_bUnitario ? l.v * w : l.v / w, dec));
    };
    kit::PropertyGridItem** diretos = m_bUnitario ? f->m_pUnitario : f->m_pTotal;
    kit::PropertyGridItem** derivados = m_bUnitario ? f->m_pTotal : f->m_pUnitario;
    direto(diretos[0], lo);
    mostrar(diretos[1], formatar(e, dec));
    direto(diretos[2], hi);
    derivar(derivados[0], lo);
    // The estimate itself has no open side, so it is passed with the mark 0 to go through the same
    // conversion.
    derivar(derivados[1], Limite{e, 0});
    derivar(derivados[2], hi);
    // The prediction pairs: total first, then unit.
    kit::PropertyGridItem** pd = m_bUnitario ? f->m_pPredicao + 2 : f->m_pPredicao;
    kit::PropertyGridItem** pv = m_bUnitario ? f->m_pPredicao : f->m_pPredicao + 2;
    direto(pd[0], plo);
    direto(pd[1], phi);
    derivar(pv[0], plo);
    derivar(pv[1], phi);
    // A percentage that is NaN, as it becomes when the bound is NaN, leaves the plain name as
    // caption.
    auto rotulo = [&](const char* nome, double pct) {
        return std::isnan(pct) ? QString::fromUtf8(nome)
                               : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(nome), percentual(pct, dec));
    };
    // Each caption carries the distance to the estimate as a percentage of it. With e = 1000, lo =
    // 900 and hi = 1150, the captions tell 10 and 15. The swap above must have been made already,
    // or the two would change places.
    diretos[0]->SetCaption(rotulo("Minimo", (e - lo.v) / e * 100.0));
    diretos[2]->SetCaption(rotulo("Máximo", (hi.v - e) / e * 100.0));
    pd[0]->SetCaption(rotulo("Minimo", (e - plo.v) / e * 100.0));
    pd[1]->SetCaption(rotulo("Máximo", (phi.v - e) / e * 100.0));
    derivados[0]->SetCaption(QStringLiteral("Mínimo"));
    derivados[2]->SetCaption(QStringLiteral("Máximo"));
    pv[0]->SetCaption(m_bUnitario ? QStringLiteral("Mínimo") : QStringLiteral("Mínimo (IP)"));
    pv[1]->SetCaption(m_bUnitario ? QStringLiteral("Máximo") : QStringLiteral("Máximo (IP)"));
}

// Blanks the regression figures and, with redes, the four figures of the network category.
// ExibirEstimativas passes false because ProjetarRedes has run just before it and its figures must
// stay.
void CProjetarFormView::limparResultados(bool redes)
{
    CProjetarFrame* f = GetFrame();
    if (!f || !f->m_pRLMinimo)
        return;
    // Values and the reasons given for blanks.
    for (kit::PropertyGridItem* i : {f->m_pUnitario[0], f->m_pUnitario[1], f->m_pUnitario[2], f->m_pTotal[0],
                                     f->m_pTotal[1], f->m_pTotal[2], f->m_pPredicao[0], f->m_pPredicao[1],
                                     f->m_pPredicao[2], f->m_pPredicao[3], f->m_pRLMinimo, f->m_pRLMaximo}) {
        i->SetValue({});
        i->SetTooltip({});
        i->SetDescription({});
    }
    // Captions are reset as well, because the percentages of the former result were written into
    // them. Even positions are minimums, odd ones maximums.
    for (int i = 0; i < 4; ++i)
        f->m_pPredicao[i]->SetCaption(i % 2 == 0 ? QStringLiteral("Mínimo") : QStringLiteral("Máximo"));
    for (kit::PropertyGridItem** grupo : {f->m_pUnitario, f->m_pTotal}) {
        grupo[0]->SetCaption(QStringLiteral("Mínimo"));
        grupo[2]->SetCaption(QStringLiteral("Máximo"));
    }
    if (redes && f->m_pRNAUnitario)
        for (kit::PropertyGridItem* i : {f->m_pRNAUnitario, f->m_pRNATotal, f->m_pRNAMinimo, f->m_pRNAMaximo})
            i->SetValue({});
}

// Takes a value entered in the property grid over into the items grid. It does not project: the
// figures stay blank until the projection command. Items that are neither numeric nor text inputs,
// the disabled ones, pass both tests and change nothing.
void CProjetarFormView::valorDigitado(kit::PropertyGridItem* item)
{
    CVantroDoc* d = doc();
    if (!d || !m_pDados || !item)
        return;
    SetDocument(d);
    const CModelo& m = d->m_Modelo;
    CBasicGridCtrl* g = m_pDados->GetGrid();
    const int row = g->GetFixedRowCount() + m_nItem;
    const int v = int(item->GetItemData());
    const auto numerico = std::find(m_itensNumericos.begin(), m_itensNumericos.end(), item);
    const bool texto = std::find(m_itensTexto.begin(), m_itensTexto.end(), item) != m_itensTexto.end();
    // Without its password the model's items are not to be changed: the item shows the grid again.
    if (d->Bloqueado() && (numerico != m_itensNumericos.end() || texto)) {
        fw::AfxMessageBox(IDS_PROTEGIDO, fw::MB_ICONEXCLAMATION);
        item->SetValue(texto ? g->GetItemText(row, v) : formatar(g->GetItemDouble(row, v), m.Variaveis.Decimais[v]));
        return;
    }
    // A typed item is an edit like any other: the window's close asks to save it.
    const auto editado = [&] {
        m_pDados->m_bItensAlterados = true;
        m_pDados->m_bModificado = true;
        d->SetModifiedFlag(true);
    };
    if (numerico != m_itensNumericos.end()) {
        // The figures belong to the values before this entry, so they go first, before the entry
        // is checked.
        limparResultados(true);
        const int dec = m.Variaveis.Decimais[v];
        // Puts the grid's value back and keeps the selection on this item, so the user can try
        // again in place.
        const auto restaurar = [&] {
            item->SetValue(formatar(g->GetItemDouble(row, v), dec));
            item->Select();
        };
        // A text that is no number is refused, the item keeping the grid's value.
        const std::optional<double> valor = fw::parseNumber(item->GetValue());
        if (!valor) {
            fw::AfxMessageBox(fw::LoadString(modeldata::IDS_NUMERO_INVALIDO).isEmpty()
                                  ? QStringLiteral("Este não é um número válido!")
                                  : fw::LoadString(modeldata::IDS_NUMERO_INVALIDO),
                              fw::MB_ICONERROR);
            restaurar();
            return;
        }
        const int e = m.VarToEnabledIndex(v);
        // Outside the range of the regression's data the user has to agree. With a maximum of 500,
        // an entry of 600 asks and any answer but Yes restores the old value; an entry of exactly
        // 500 is taken without asking.
        if (e >= 0 && e < m_proj.Maximo().size() && (*valor > m_proj.Maximo()[e] || *valor < m_proj.Minimo()[e]) &&
            fw::AfxMessageBox(IDS_EXTRAPOLAR, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES) {
            restaurar();
            return;
        }
        item->SetValue(formatar(*valor, dec));
        {
            // Keeps the grid's itemChanged from firing for a write of our own; editado sets the
            // flags afterwards.
            const QSignalBlocker bloqueio(g);
            g->SetItemDouble(row, v, *valor);
        }
        editado();
        // Moves on to the next numeric item; on the last one the selection stays where it is.
        if (numerico + 1 != m_itensNumericos.end())
            (*(numerico + 1))->Select();
        return;
    }
    if (texto) {
        {
            const QSignalBlocker bloqueio(g);
            g->SetItemText(row, v, item->GetValue());
        }
        editado();
        item->Select();
    }
}

// Stops at the first and last item without wrapping round. The item is filled and projected before
// the position text is redone.
void CProjetarFormView::OnNavegar(bool avancar)
{
    if (!GetDocument() || !m_pDados || m_pDados->Itens() < 1)
        return;
    if (avancar) {
        if (m_nItem >= m_pDados->Itens() - 1)
            return;
        ++m_nItem;
    } else {
        if (m_nItem <= 0)
            return;
        --m_nItem;
    }
    PreencherItem();
    AtualizarPosicao();
}

void CProjetarFormView::OnEscolherModelo()
{
    CVantroDoc* d = doc();
    if (!d)
        return;
    const auto dialogo = modeldoc::windows().Find(modeldoc::Resultados);
    // Choosing another model changes the results: not without the password.
    if (!dialogo || !d->GuardaBloqueio())
        return;
    CModeloResultados& r = d->m_Modelo.Resultados;
    // The dialog makes the choice by changing NeSelec in the document, so the number from before
    // is the only way to tell whether anything was chosen.
    const int antes = r.NeSelec;
    dialogo(d, antes);
    if (r.NeSelec == antes)
        return;
    preencherCorrelacoes();
    d->SalvarDocumento();
    // Hint 2 makes this form, through OnUpdate, prepare the regression for the new model and
    // project again.
    d->UpdateAllViews(nullptr, 2);
}

// Collects captions and values as the panes show them now, so the report repeats the screen, with
// rounding, percentages in the captions and blanks included.
modeldoc::CResumoProjecao CProjetarFormView::resumo() const
{
    modeldoc::CResumoProjecao r;
    auto pares = [](const std::vector<kit::PropertyGridItem*>& itens, modeldoc::CResumoProjecao::Itens& out) {
        for (const kit::PropertyGridItem* i : itens)
            out.emplace_back(i->GetCaption(), i->GetValue());
    };
    pares(m_itensNumericos, r.Numericos);
    pares(m_itensTexto, r.Textos);
    pares(m_itensDesabilitados, r.Desabilitados);
    if (CProjetarFrame* f = GetFrame(); f && f->m_pCatUnitario) {
        // Categories go in along with their items, in pane order, so that their captions can serve
        // as headings in the summary.
        std::vector<kit::PropertyGridItem*> regressao = {f->m_pCatUnitario};
        regressao.insert(regressao.end(), f->m_pUnitario, f->m_pUnitario + 3);
        regressao.push_back(f->m_pCatTotal);
        regressao.insert(regressao.end(), f->m_pTotal, f->m_pTotal + 3);
        regressao.push_back(f->m_pCatPredicao);
        regressao.insert(regressao.end(), f->m_pPredicao, f->m_pPredicao + 4);
        regressao.insert(regressao.end(), {f->m_pCatArbitrio, f->m_pRLMinimo, f->m_pRLMaximo, f->m_pCatParametros,
                                           f->m_pNivel, f->m_pEstimativa});
        pares(regressao, r.Regressao);
    }
    return r;
}

void CProjetarFormView::OnRelatorio()
{
    CVantroDoc* d = doc();
    const auto gerar = modeldoc::windows().Find(modeldoc::ResumoProjecao);
    if (!d || !gerar)
        return;
    if (!gerar(d, resumo()))
        fw::AfxMessageBox(IDS_SEM_RELATORIO, fw::MB_ICONEXCLAMATION);
}

// ---- Tab view

CProjetarTabView::CProjetarTabView(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent), m_pDoc(doc)
{
    // Painting is held back until the three pages are in place.
    setUpdatesEnabled(false);
    m_pTabs = new kit::SheetTabs(this);
    m_pTabs->setObjectName(QStringLiteral("6062"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabs);
    m_pDados = new CProjetarDadosView(doc, m_pTabs);
    m_pDados->setObjectName(QStringLiteral("6020"));
    m_pForm = new CProjetarFormView(doc, m_pTabs);
    m_pForm->setObjectName(QStringLiteral("6018"));
    m_pGraf = new CProjetarGrafView(doc, m_pTabs);
    m_pGraf->setObjectName(QStringLiteral("6019"));
    // The pages reach each other through these pointers, which must be set before their initial
    // updates: the form fills the grid from its own.
    m_pForm->m_pDados = m_pDados;
    m_pForm->m_pGraf = m_pGraf;
    m_pDados->m_pForm = m_pForm;
    // Points at the member itself, so a new curve assigned to m_curva is seen without setting the
    // pointer again.
    m_pGraf->m_pCurva = &m_pForm->m_curva;
    m_pGraf->m_pDados = m_pDados;
    // Each new curve is drawn at once, rows rebuilt.
    connect(m_pForm, &CProjetarFormView::curvaCalculada, m_pGraf, [this] {
        // Set before the drawing, because PreencherLinha uses it to decide which side a bound
        // without value leaves open.
        m_pGraf->m_bDecrescente = m_pForm->Projecao().Decrescente();
        m_pGraf->Atualizar(1);
    });
    m_pTabs->InsertItem(0, QStringLiteral("Estimativa"), m_pForm);
    m_pTabs->InsertItem(1, QStringLiteral("Pontos Máx/Mín - RL"), m_pGraf);
    m_pTabs->InsertItem(2, QStringLiteral("Estimativas"), m_pDados);
    m_pTabs->SetCurSel(0);
    setUpdatesEnabled(true);
    connect(m_pTabs, &kit::SheetTabs::currentChanged, this, &CProjetarTabView::ativarAba);
}

void CProjetarTabView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    if (m_pDoc)
        m_pDoc->m_pViewProjecao = this;
    // Activation waits for the event loop, so it runs after this initial update has ended. With
    // this view as context, the call is dropped if the view is gone by then.
    QTimer::singleShot(0, this, [this] { ativarAba(m_pTabs->GetCurSel()); });
}

void CProjetarTabView::OnUpdate(fw::View*, qint64, QObject*)
{
    // The three views are views of the document and take its notices themselves.
}

void CProjetarTabView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    // Activation of the tab view is passed on to the page it shows.
    if (activate && activated == this)
        ativarAba(m_pTabs->GetCurSel());
}

// Makes the page the frame's active view. Without a frame, or for a tab whose window is no view,
// nothing happens.
void CProjetarTabView::ativarAba(int index)
{
    fw::ChildFrame* frame = GetParentFrame();
    if (!frame)
        return;
    if (auto* view = qobject_cast<fw::View*>(m_pTabs->GetItemWindow(index)))
        frame->SetActiveView(view);
}

void CProjetarTabView::OnFileSave()
{
    QString erro;
    if (!SalvarDados(erro))
        fw::AfxMessageBox(erro, fw::MB_ICONEXCLAMATION);
}

// Having nothing to write counts as success. False comes only from GravarItens, with the reason in
// erro.
bool CProjetarTabView::SalvarDados(QString& erro)
{
    if (!m_pDoc || !m_pForm || !m_pDados || !m_pDados->m_bItensAlterados)
        return true;
    // The flag stays set: every later save writes the items again.
    return m_pDados->GravarItens(erro);
}
