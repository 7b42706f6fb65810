#include "FilterBarGrid.h"

#include "DataIds.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/VantroDoc.h"
#include "widgets/GridFilter.h"
#include "widgets/Icons.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace modeldata;

namespace modeldata {

bool FiltroNumerico::Aceita(double x) const
{
    switch (operador) {
    case Menor: return x < valor;
    case Maior: return x > valor;
    case MenorIgual: return x <= valor;
    case MaiorIgual: return x >= valor;
    case Diferente: return x != valor;
    case Igual: break;
    }
    return x == valor;
}

std::optional<FiltroNumerico> LerFiltroNumerico(const QString& texto, bool* valido)
{
    if (valido)
        *valido = true;
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    FiltroNumerico f;
    static const struct {
        const char* sinal;
        FiltroNumerico::Operador op;
    } kSinais[] = {{"<=", FiltroNumerico::MenorIgual}, {">=", FiltroNumerico::MaiorIgual},
                   {"<>", FiltroNumerico::Diferente},  {"=<", FiltroNumerico::MenorIgual},
                   {"=>", FiltroNumerico::MaiorIgual}, {"!=", FiltroNumerico::Diferente},
                   {"<", FiltroNumerico::Menor},       {">", FiltroNumerico::Maior},
                   {"=", FiltroNumerico::Igual}};
    for (const auto& s : kSinais) {
        if (t.startsWith(QLatin1String(s.sinal))) {
            f.operador = s.op;
            t = t.mid(int(qstrlen(s.sinal))).trimmed();
            break;
        }
    }
    const auto valor = kit::readGridNumber(t);
    if (!valor) {
        // A sign alone is a filter being typed: it hides nothing and is no error yet.
        if (valido)
            *valido = t.isEmpty();
        return std::nullopt;
    }
    f.valor = *valor;
    return f;
}

}  // namespace modeldata

CFilterBarGridCtrl::CFilterBarGridCtrl(QWidget* parent) : CBasicGridCtrl(parent)
{
    SetHeaderSort(true);
    EnableRowHeader(true, 30);
    SetReadOnly(true);
}

void CFilterBarGridCtrl::SetVariaveis(const CModeloVariaveis* variaveis, int primeiraVariavel)
{
    m_pVariaveis = variaveis;
    m_nPrimeiraVariavel = primeiraVariavel;
    m_nColunaCache = -1;
}

bool CFilterBarGridCtrl::IsItemFilteredByFilterBar(int row, int column, const QString& filter) const
{
    const int var = column - m_nPrimeiraVariavel;
    // The tick columns and text variables: the cell's text must hold the filter's.
    if (!m_pVariaveis || var < 0 || var >= m_pVariaveis->Tipo.size() || m_pVariaveis->Tipo[var] == 2)
        return CBasicGridCtrl::IsItemFilteredByFilterBar(row, column, filter);
    if (column != m_nColunaCache || filter != m_strCache) {
        m_nColunaCache = column;
        m_strCache = filter;
        m_cache = LerFiltroNumerico(filter);
    }
    if (!m_cache)
        return false;
    return !m_cache->Aceita(GetItemDouble(row, column));
}

// ---- The view

CFilterBarGridView::CFilterBarGridView(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent), m_pDoc(doc)
{
    m_pGrid = new CFilterBarGridCtrl(this);
    m_pGrid->setObjectName(QStringLiteral("1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pGrid);
    setFocusProxy(m_pGrid);
    connect(m_pGrid, &kit::CellGrid::itemChanged, this, [this] { marcarEditado(); });
    connect(m_pGrid->filterHeader(), &kit::GridFilterHeader::filterTextChanged, this,
            &CFilterBarGridView::validarFiltro);

    auto maisDeUma = [this](fw::CmdUI& ui) { ui.Enable(m_pGrid->GetRowCount() > 1); };
    onCommand(ID_EXCLUIR_DADOS, [this] { ExcluirDados(); });
    onUpdate(ID_EXCLUIR_DADOS, maisDeUma);
    onCommand(ID_RECONSIDERAR_DADOS, [this] { ReconsiderarDados(); });
    onUpdate(ID_RECONSIDERAR_DADOS, maisDeUma);
    onCommand(ID_DESABILITAR_DADOS, [this] { DesabilitarDados(); });
    onUpdate(ID_DESABILITAR_DADOS, maisDeUma);
    onCommand(ID_EDIT_COPY, [this] { m_pGrid->Copy(); });
    onCommand(ID_SELECIONAR_TUDO, [this] { m_pGrid->selectAll(); });
}

CFilterBarGridView::~CFilterBarGridView()
{
    if (m_pDoc && m_pDoc->m_pViewOperarDados == this)
        m_pDoc->m_pViewOperarDados = nullptr;
}

void CFilterBarGridView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    m_bEditado = false;
    m_bDadosAlterados = false;
    if (!m_pDoc)
        return;
    m_pDoc->m_pViewOperarDados = this;
    const CModelo& modelo = m_pDoc->m_Modelo;
    m_Vinculo.Tomar(*m_pDoc);
    const CModeloVariaveis& variaveis = m_Vinculo.variaveis;
    m_nVariaveis = modelo.Resultados.Nv;
    m_nLinhas = modelo.Resultados.Nd;
    m_pGrid->SetVariaveis(&variaveis, 2);

    kit::CellGrid& g = *m_pGrid;
    g.DeleteAllItems();
    for (const int img : {IMG_CONSIDERADO, IMG_TIPO}) {
        kit::GridColumn c;
        c.icon = kit::imageListIcon(IMG_LISTA, img);
        c.width = 24;
        c.kind = kit::GridCellKind::Check;
        c.align = kit::GridAlignRight;
        g.InsertColumn(-1, c);
    }
    InserirColunasVariaveis(g, variaveis);
    PreencherAmostra(g, m_layout, modelo, m_pDoc->m_Dados, variaveis, 0);
    if (m_nLinhas == 0)
        m_pDoc->SetModifiedFlag(true);
    g.EnableFilterBar(true, QStringLiteral("<Exibir tudo>"));
    if (g.IsValid(0, 2))
        g.SetCurSel(0, 2);
}

void CFilterBarGridView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    if (activate)
        m_pGrid->setFocus(Qt::OtherFocusReason);
}

void CFilterBarGridView::validarFiltro(int column, const QString& text)
{
    QLineEdit* box = m_pGrid->filterHeader()->filterEdit(column);
    if (!box)
        return;
    bool valido = true;
    const int var = column - m_layout.primeiraVariavel;
    if (var >= 0 && var < m_Vinculo.variaveis.Tipo.size() && m_Vinculo.variaveis.Tipo[var] != 2)
        LerFiltroNumerico(text, &valido);
    // A comparison without a number filters nothing; the box says so.
    box->setProperty("invalido", !valido);
    box->setToolTip(valido ? QString() : fw::LoadString(IDS_FILTRO_INVALIDO));
    QPalette p = box->palette();
    p.setColor(QPalette::Text, valido ? palette().color(QPalette::Text) : QColor(Qt::red));
    box->setPalette(p);
}

void CFilterBarGridView::marcarEditado()
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(true);
    m_bEditado = true;
}

std::vector<int> CFilterBarGridView::linhasAlvo() const
{
    if (!m_pGrid->GetSelectedRanges().empty())
        return m_pGrid->GetSelectedRows();
    const int linha = m_pGrid->GetCurrentRow();
    if (linha < 0)
        return {};
    return {linha};
}

void CFilterBarGridView::ExcluirDados()
{
    kit::CellGrid& g = *m_pGrid;
    if (!g.GetSelectedRanges().empty()) {
        if (fw::AfxMessageBox(IDS_EXCLUIR_SELECIONADOS, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
            return;
        g.RemoveRows(g.GetSelectedRows());
    } else {
        const int linha = g.GetCurrentRow();
        if (linha < 0)
            return;
        const QString pergunta =
            fw::FormatMessage(fw::LoadString(IDS_EXCLUIR_DADO), {QString::number(g.GetRowId(linha) + 1)});
        if (fw::AfxMessageBox(pergunta, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
            return;
        g.RemoveRow(linha);
    }
    marcarEditado();
    m_bDadosAlterados = true;
}

void CFilterBarGridView::marcar(bool considerado, bool tipo, int pergunta)
{
    const bool selecao = !m_pGrid->GetSelectedRanges().empty();
    if (!selecao && m_pGrid->GetCurrentRow() < 0)
        return;
    if (fw::AfxMessageBox(pergunta, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;
    for (const int linha : linhasAlvo()) {
        m_pGrid->SetItemCheck(linha, m_layout.considerado, considerado);
        m_pGrid->SetItemCheck(linha, m_layout.tipo, tipo);
    }
    m_pGrid->viewport()->update();
    marcarEditado();
    m_bDadosAlterados = true;
}

void CFilterBarGridView::ReconsiderarDados()
{
    marcar(true, false, IDS_RECONSIDERAR);
}

void CFilterBarGridView::DesabilitarDados()
{
    marcar(false, false, IDS_DESABILITAR);
}

bool CFilterBarGridView::SalvarDados(QString& erro)
{
    if (!m_pDoc)
        return true;
    CModelo& modelo = m_pDoc->m_Modelo;
    CDadosModelo& dados = m_pDoc->m_Dados;
    dados.Modelo = &modelo;
    if (m_bEditado) {
        std::vector<int> mapa;
        if (!m_Vinculo.Mapear(*m_pDoc, true, mapa, erro))
            return false;
        GravarAmostra(*m_pGrid, m_layout, OrdemDaGrade(*m_pGrid), modelo, dados, m_Vinculo.variaveis, mapa);
    }
    if (m_bDadosAlterados) {
        InvalidarResultados(modelo, false);
        m_bDadosAlterados = false;
        m_pDoc->UpdateAllViews(this, 0);
    }
    m_bEditado = false;
    return true;
}

CFilterBarGridFrame::CFilterBarGridFrame()
{
    setWindowIcon(kit::commandIcon(6355));
}
