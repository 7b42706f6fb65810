/*
 * Shows the model's sample, or in CDadosAvalView the items to value, in an editable grid and
 * records what kind of change the user made. Filling the grid also sets m_layout, which later code
 * uses to find columns, so m_pDoc and m_pVariaveis must be set before the initial update. Edits in
 * the grid arrive in aoAlterarItem and those from the frame's value box in GravarCaixaValor; both
 * report through marcarEditado. m_bProjecao tells the shared methods which of the two grids they
 * serve.
 */
#include "DadosEditView.h"

#include "DadosAdicionar.h"
#include "DadosFrame.h"
#include "DataIds.h"

#include "framework/ChildFrame.h"
#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/VantroDoc.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace modeldata;

namespace {

constexpr int kMaxLinhas = 65535;

}  // namespace

CDadosEditView::CDadosEditView(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent), m_pDoc(doc)
{
    m_pGrid = new CBasicGridCtrl(this);
    m_pGrid->setObjectName(QStringLiteral("1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pGrid);
    setFocusProxy(m_pGrid);
    m_pGrid->SetHeaderSort(true);
    m_pGrid->EnableRowHeader(true, 30);
    m_pGrid->SetOption(kit::CellGrid::EditAfterEnter, 0);
    m_pGrid->SetOption(kit::CellGrid::EnterMovesDown, 0);

    connect(m_pGrid, &kit::CellGrid::itemChanged, this, &CDadosEditView::aoAlterarItem);
    connect(m_pGrid, &kit::CellGrid::selChanged, this, &CDadosEditView::AtualizarCaixas);
    connect(m_pGrid, &kit::CellGrid::appendRowRequested, this, [this] { AdicionarLinha(); });

    onCommand(ID_DIRECAO_ENTER, [this] {
        // The flag, the grid's option and the frame's display change together, and the focus
        // returns to the grid so that the next Enter acts there.
        m_bEnterAbaixo = !m_bEnterAbaixo;
        m_pGrid->SetOption(kit::CellGrid::EnterMovesDown, m_bEnterAbaixo ? 1 : 0);
        if (CDadosFrame* f = frame())
            f->SetDirecaoEnter(m_bEnterAbaixo);
        m_pGrid->setFocus(Qt::OtherFocusReason);
    });
    onUpdate(ID_DIRECAO_ENTER, [](fw::CmdUI& ui) { ui.Enable(true); });
    onCommand(6063, [] {});
    onCommand(6205, [] {});
    onCommand(ID_INCLUIR_DADOS, [this] { AdicionarLinha(); });
    onCommand(ID_ADICIONAR_DADOS, [this] { AdicionarDados(); });
    onCommand(ID_EXCLUIR_DADOS, [this] { ExcluirDados(); });
    // The same limit as the check at the start of ExcluirDados: a single remaining row cannot be
    // deleted.
    onUpdate(ID_EXCLUIR_DADOS, [this](fw::CmdUI& ui) { ui.Enable(m_pGrid->GetRowCount() > 1); });
    onCommand(ID_FILE_SAVE, [this] {
        m_bEditado = true;
        if (m_pDoc)
            m_pDoc->DoFileSave();
    });
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] {
        // The edit bar has nothing to say about a preview.
        CDadosFrame* f = frame();
        if (f)
            f->MostrarBarraEdicao(false);
        OnFilePrintPreview();
        if (f)
            f->MostrarBarraEdicao(true);
    });
    onCommand(ID_EDIT_COPY, [this] { m_pGrid->Copy(); });
    onCommand(ID_SELECIONAR_TUDO, [this] { m_pGrid->selectAll(); });
    onCommand(ID_EDIT_PASTE, [this] {
        m_pGrid->PasteFromClipboard();
        m_bEditado = true;
        m_bDadosAlterados = true;
    });
    onCommand(ID_SELETOR_COLUNAS, [this] { alternarSeletorColunas(); });
    onUpdate(ID_SELETOR_COLUNAS, [this](fw::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_pGrid->IsColumnsChooserVisible() ? 1 : 0);
    });
}

CDadosEditView::~CDadosEditView() = default;

// Null when the parent frame is missing or of another class; the callers here test for that before
// they use the edit bar.
CDadosFrame* CDadosEditView::frame() const
{
    return qobject_cast<CDadosFrame*>(GetParentFrame());
}

void CDadosEditView::alternarSeletorColunas()
{
    m_bSeletorColunas = m_bSeletorColunas ? 0 : 1;
    m_pGrid->ShowColumnsChooser(m_bSeletorColunas != 0);
}

void CDadosEditView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    preencher();
}

void CDadosEditView::preencher()
{
    m_bProjecao = false;
    if (!m_pDoc || !m_pVariaveis)
        return;
    const CModelo& modelo = m_pDoc->m_Modelo;
    const CDadosModelo& dados = m_pDoc->m_Dados;
    m_nVariaveis = modelo.Resultados.Nv;
    m_nLinhas = modelo.Resultados.Nd;

    kit::CellGrid& g = *m_pGrid;
    g.DeleteAllItems();
    kit::GridColumn numero;
    numero.heading = QStringLiteral("Dado");
    numero.width = 34;
    numero.kind = kit::GridCellKind::Integer;
    numero.align = kit::GridAlignCenter;
    numero.readOnly = true;
    numero.headingLook = true;
    g.InsertColumn(-1, numero);
    for (const int img : {IMG_CONSIDERADO, IMG_TIPO}) {
        kit::GridColumn c;
        c.icon = kit::imageListIcon(IMG_LISTA, img);
        c.width = 25;
        c.kind = kit::GridCellKind::Check;
        c.align = kit::GridAlignRight;
        g.InsertColumn(-1, c);
    }
    InserirColunasVariaveis(g, *m_pVariaveis);
    // These positions follow the order of insertion above: number 0, considered 1, kind 2,
    // variables from 3. A further column in front would shift them, along with the 3s passed to
    // the grid below.
    m_layout = LayoutGrade{0, 1, 2, 3};
    g.FreezeColumns(3);
    // Columns before this one count as fixed: AtualizarCaixas makes the value box read-only for
    // them and GravarCaixaValor writes nothing there.
    g.SetFirstDataColumn(3);
    g.ShowColumnsChooser(false);
    PreencherAmostra(g, m_layout, modelo, dados, *m_pVariaveis, 1);
    if (m_nLinhas == 0)
        m_pDoc->SetModifiedFlag(true);
    // Cell (0, 3) does not exist when there are no rows or no variable columns.
    if (g.IsValid(0, 3))
        g.SetCurSel(0, 3);
    g.EnsureVisible(0, 3);
}

void CDadosEditView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    if (activate)
        m_pGrid->setFocus(Qt::OtherFocusReason);
}

// Printing is the grid's work: this and the next two handlers hand the begin, page and end steps
// on without calling the base view's versions.
void CDadosEditView::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrid->OnBeginPrinting(painter, info);
}

void CDadosEditView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrid->OnPrint(painter, info);
}

void CDadosEditView::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrid->OnEndPrinting(painter, info);
}

// Records a change. `dados` says whether it touches the sample's data; m_bDadosAlterados is only
// raised here, so a later change of another kind does not take it back.
void CDadosEditView::marcarEditado(bool dados)
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(true);
    m_bEditado = true;
    if (dados)
        m_bDadosAlterados = true;
}

// Writes the numbers 1 to n afresh to close the gap a deletion leaves: 1, 3, 4 becomes 1, 2, 3. A
// layout without a number column, marked by -1, is left alone.
void CDadosEditView::renumerar()
{
    if (m_layout.numero < 0)
        return;
    const int n = m_pGrid->GetRowCount();
    std::vector<qint64> numeros(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        numeros[size_t(i)] = i + 1;
    m_pGrid->SetColumnIntegers(m_layout.numero, std::move(numeros));
    AlargarColunaNumero(*m_pGrid, m_layout, n);
}

void CDadosEditView::AdicionarLinhas(int n)
{
    kit::CellGrid& g = *m_pGrid;
    const int primeira = g.GetRowCount();
    // A model holds at most kMaxLinhas rows: past them a new row (Enter on the last row,
    // "Incluir dados") adds nothing.
    n = std::min(n, kMaxLinhas - primeira);
    if (n <= 0)
        return;
    g.AppendRows(n);
    // The count is read back from the grid, so the loop covers just the rows that were really
    // added and stops the method if there are none.
    const int total = g.GetRowCount();
    if (total <= primeira)
        return;
    for (int linha = primeira; linha < total; ++linha) {
        // The counter is raised first and not reset here, so new rows get distinct, falling
        // values: with m_nNovas at 4 this row gets -5 and the next one -6.
        g.SetRowData(linha, -(++m_nNovas));
        // The number comes from the row's id, not its place in the grid, as it does in the
        // position box and in the question asked before a deletion.
        g.SetItemInt(linha, m_layout.numero, g.GetRowId(linha) + 1);
        LimparLinhaNova(g, m_layout, linha);
    }
    AlargarColunaNumero(g, m_layout, g.GetRowId(total - 1) + 1);
    g.EnsureVisible(total - 1, g.GetFirstDataColumn());
    marcarEditado(true);
}

void CDadosEditView::AdicionarDados()
{
    // The limit counts the rows the grid holds now, not those it was filled with.
    const int atuais = m_pGrid->GetRowCount();
    if (atuais >= kMaxLinhas)
        return;
    CDadosAdicionar dlg(this);
    // With 65530 rows in the grid the dialog accepts at most 5 more.
    dlg.m_nDados = kMaxLinhas - atuais;
    if (dlg.DoModal() != fw::IDOK)
        return;
    // Painting is held back so that a large count does not redraw the grid row by row.
    m_pGrid->setUpdatesEnabled(false);
    // The dialog can also end in OK with 0 or a negative count; AdicionarLinhas then adds nothing
    // and marks nothing as changed.
    AdicionarLinhas(dlg.m_nDados);
    m_pGrid->setUpdatesEnabled(true);
    // The grid stands at the new rows once it is laid out again.
    if (m_pGrid->GetRowCount() > 0)
        m_pGrid->EnsureVisible(m_pGrid->GetRowCount() - 1, m_pGrid->GetFirstDataColumn());
}

void CDadosEditView::ExcluirDados()
{
    kit::CellGrid& g = *m_pGrid;
    if (g.GetRowCount() <= 1)
        return;
    const std::vector<kit::CellRange> faixas = g.GetSelectedRanges();
    // A selection loses all its rows after one question. Without one, only the current row goes,
    // and the question names its number.
    if (!faixas.empty()) {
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
    // An emptied grid gets one new row at once.
    if (g.GetRowCount() == 0)
        AdicionarLinha();
    // Only the sample has a number column to bring up to date. Deleting an item to value marks the
    // document as modified but does not count as a change to the sample's data.
    if (!m_bProjecao)
        renumerar();
    marcarEditado(!m_bProjecao);
}

// Brings the frame's value and position boxes in line with the current cell, after a move of the
// selection and after an edit. With no valid cell both keep what they show.
void CDadosEditView::AtualizarCaixas()
{
    CDadosFrame* f = frame();
    if (!f)
        return;
    const kit::CellId cell = m_pGrid->GetCurSel();
    if (!cell.isValid())
        return;
    const bool fixa = cell.column < m_pGrid->GetFirstDataColumn();
    f->GetCaixaValor()->setReadOnly(fixa);
    // A cell in column "Area" whose row id is 6 shows as "Area / 7".
    f->GetCaixaPosicao()->setText(QStringLiteral("%1 / %2")
                                      .arg(m_pGrid->GetColumnHeading(cell.column))
                                      .arg(m_pGrid->GetRowId(cell.row) + 1));
    // Every digit of a real, so that leaving the box never rounds the cell.
    const kit::GridColumn& c = m_pGrid->GetColumn(cell.column);
    const QString texto = c.kind == kit::GridCellKind::Real
                              ? kit::numberForClipboard(m_pGrid->GetItemDouble(cell.row, cell.column))
                              : m_pGrid->GetItemText(cell.row, cell.column);
    f->GetCaixaValor()->setText(texto);
}

// Writes the frame's value box into the current cell. Real columns take a parsed number; other
// kinds get the text itself, which the grid can refuse, and then nothing is marked.
void CDadosEditView::GravarCaixaValor()
{
    CDadosFrame* f = frame();
    if (!f)
        return;
    const kit::CellId cell = m_pGrid->GetCurSel();
    if (!cell.isValid() || cell.column < m_pGrid->GetFirstDataColumn())
        return;
    const QString texto = f->GetCaixaValor()->text();
    const kit::GridColumn& c = m_pGrid->GetColumn(cell.column);
    // Kept for the comparison after writing: a box left with its value unchanged must not mark the
    // document as modified.
    const QVariant antes = m_pGrid->GetItemValue(cell.row, cell.column);
    if (c.kind == kit::GridCellKind::Real) {
        // A text that is no number leaves the cell as it was.
        const auto valor = kit::readGridNumber(texto);
        if (!valor) {
            // Puts the cell's own value back in the box in place of the refused text.
            AtualizarCaixas();
            return;
        }
        m_pGrid->SetItemDouble(cell.row, cell.column, *valor);
    } else {
        if (!m_pGrid->SetItemValue(cell.row, cell.column, texto))
            return;
    }
    if (m_pGrid->GetItemValue(cell.row, cell.column) == antes)
        return;
    // In the sample, where variables start at column 3, column 5 is variable 2; among the items to
    // value, where they start at 0, it is variable 5.
    const int var = cell.column - m_layout.primeiraVariavel;
    // Only an enabled variable whose Tipo is not 2 counts as sample data. A change in any other
    // still marks the document and the view as edited.
    const bool numericaHabilitada = m_pVariaveis && var >= 0 && var < m_pVariaveis->Tipo.size() &&
                                    m_pVariaveis->Tipo[var] != 2 && m_pVariaveis->Habilitada[var] != 0;
    marcarEditado(!m_bProjecao && numericaHabilitada);
}

void CDadosEditView::aoAlterarItem(int row, int column)
{
    const int var = column - m_layout.primeiraVariavel;
    // Fixed columns, such as the two check columns, start as sample data. They give a negative
    // `var`, so the test below leaves them so and decides only for variable columns.
    bool dados = column < m_pGrid->GetFirstDataColumn();
    if (m_pVariaveis && var >= 0 && var < m_pVariaveis->Tipo.size())
        dados = m_pVariaveis->Habilitada[var] != 0 && m_pVariaveis->Tipo[var] != 2;
    if (!m_bProjecao) {
        // Considered and kind exclude each other.
        if (column == m_layout.considerado && m_pGrid->GetItemCheck(row, column))
            m_pGrid->SetItemCheck(row, m_layout.tipo, false);
        else if (column == m_layout.tipo && m_pGrid->GetItemCheck(row, column))
            m_pGrid->SetItemCheck(row, m_layout.considerado, false);
    }
    marcarEditado(dados && !m_bProjecao);
    AtualizarCaixas();
}

// ---- Items to value

CDadosAvalView::CDadosAvalView(CVantroDoc* doc, QWidget* parent) : CDadosEditView(doc, parent) {}

void CDadosAvalView::preencher()
{
    // Set before the early return. In the shared methods it switches off renumbering, the
    // exclusive ticks and the marking of sample data as changed.
    m_bProjecao = true;
    if (!m_pDoc || !m_pVariaveis)
        return;
    const CModelo& modelo = m_pDoc->m_Modelo;
    m_nVariaveis = modelo.Resultados.Nv;
    m_nLinhas = modelo.Resultados.NdProj;
    kit::CellGrid& g = *m_pGrid;
    g.DeleteAllItems();
    g.EnableLineNumbers(true);
    InserirColunasVariaveis(g, *m_pVariaveis);
    // No number, considered or kind column here, so -1 matches no real column and variables start
    // at 0. Row numbers come from the grid's own line numbering instead.
    m_layout = LayoutGrade{-1, -1, -1, 0};
    g.SetFirstDataColumn(0);
    g.ShowColumnsChooser(false);
    PreencherProjecoes(g, 0, modelo, m_pDoc->m_Dados, *m_pVariaveis);
    if (m_nLinhas == 0)
        m_pDoc->SetModifiedFlag(true);
    if (g.IsValid(0, 0))
        g.SetCurSel(0, 0);
}

void CDadosAvalView::AdicionarLinhas(int n)
{
    // Stays -1 when n is 0 or less, and then nothing is scrolled to or marked.
    int linha = -1;
    for (int i = 0; i < n; ++i) {
        linha = m_pGrid->InsertRowAt(m_pGrid->GetRowCount());
        m_pGrid->SetRowData(linha, linha);
    }
    if (linha < 0)
        return;
    m_pGrid->EnsureVisible(linha, 0);
    // Items to value are not part of the sample, so m_bDadosAlterados stays as it was.
    marcarEditado(false);
}

// Toggles a flag of its own, so the base's m_bSeletorColunas is not changed from here.
void CDadosAvalView::alternarSeletorColunas()
{
    m_bSeletorColunasAval = m_bSeletorColunasAval ? 0 : 1;
    m_pGrid->ShowColumnsChooser(m_bSeletorColunasAval != 0);
}
