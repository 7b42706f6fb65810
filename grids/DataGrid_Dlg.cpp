/*
 * Edits the four address tables in one grid: the combo's index picks the table, the column set
 * and, for municipalities only, an optional filter by state. FillStates loads the states into the
 * filter combo, the list lent to the row dialog and the map the grid uses to show a state's
 * abbreviation. Either combo's change reaches AbrirTabela, which rebuilds the columns and opens
 * the query. Edits, inclusions and deletions go through the grid's recordset, and when they touch
 * the states table StatesChanged renews those lists and notifies the owner.
 */
#include "DataGrid_Dlg.h"

#include "DDXFields.h"
#include "DialEdit.h"
#include "GridWindows.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "widgets/IconButton.h"
#include "platform/database/WriteRefusal.h"

#include <QAction>
#include <QGridLayout>

namespace {

// Indexed by the table combo's position, so the order must match the items added in OnInitDialog
// and the cases in DefinirColunas. The row dialog receives the same index as m_nTable.
const char* const kTables[] = {"TabAux_UF", "TabAux_Municipios", "TabAux_Bairros", "TabAux_Logradouro"};
const QString kUF = QStringLiteral("TabAux_UF");
// Ordered by abbreviation for display. A state's place in this list is therefore not the position
// that addresses store, which DeleteRefusal counts by Id.
const QString kStatesSql = QStringLiteral("SELECT * FROM TabAux_UF ORDER BY UF");

long countOf(sql::Connection conn, const QString& sqlText, const QVariantList& params)
{
    return conn.scalar(sqlText, params).toLongLong();
}

} // namespace

void CDataGridEnd::OnGetDispInfo(kit::GridDispInfo& info)
{
    FillDispInfo(info, true);
}

// The name comparison is case-sensitive: the descriptor in DefinirColunas must stay spelled
// COD_UF, or the column would show the raw code instead of the abbreviation.
QString CDataGridEnd::DisplayText(const CGridField& field, const QVariant& value, int column) const
{
    if (field.m_strName == QLatin1String("COD_UF"))
        return value.isNull() ? QString() : m_mapUF.value(VariantToString(value));
    return CellText(value, column);
}

// Works on the recordset's current record, which must be the row about to be deleted. A failed
// count ends in a refusal too, so a row goes only after its checks have run.
QString CDataGridEnd::DeleteRefusal()
{
    try {
        const QVariant id = m_pRecordset->value(QStringLiteral("Id"));
        // With Ids 1, 2 and 3, an address storing 2 means Id 3. Deleting Id 2 would move Id 3 to
        // position 1 and leave that address pointing past the end.
        if (m_strTable == kUF) {
            // Addresses keep a state by its position in the table: only the last may go.
            if (countOf(m_pConnection, QStringLiteral("SELECT COUNT(*) FROM TabAux_UF WHERE Id > ?"), {id}) > 0)
                return QStringLiteral("Só a última UF da tabela pode ser excluída: os endereços guardam a UF pela sua "
                                      "posição na tabela.");
            if (countOf(m_pConnection, QStringLiteral("SELECT COUNT(*) FROM TabAux_Municipios WHERE Cod_UF = ?"), {id}) > 0)
                return QStringLiteral("Esta UF não pode ser excluída: há municípios cadastrados nela.");
            // The position is the number of states with a smaller Id, counted from zero. With Ids
            // 1, 2, 3 and 5, state 5 has position 3, and addresses are searched for 3, not for 5.
            const long position = countOf(m_pConnection, QStringLiteral("SELECT COUNT(*) FROM TabAux_UF WHERE Id < ?"), {id});
            if (countOf(m_pConnection, QStringLiteral("SELECT COUNT(*) FROM TabAux_Endereco WHERE UF = ?"),
                        {qlonglong(position)})
                > 0)
                return QStringLiteral("Esta UF não pode ser excluída: ela é usada em endereços de imóveis.");
            return QString();
        }
        // Unlike states, these three are stored in addresses by Id, so one table of address
        // columns and messages serves them all.
        const struct {
            const char* table;
            const char* column;
            const char* text;
        } uses[] = {
            {"TabAux_Municipios", "Municipio", "Este município não pode ser excluído: ele é usado em endereços de imóveis."},
            {"TabAux_Bairros", "Bairro", "Este bairro não pode ser excluído: ele é usado em endereços de imóveis."},
            {"TabAux_Logradouro", "Logradouro_Nome",
             "Este logradouro não pode ser excluído: ele é usado em endereços de imóveis."},
        };
        // The table name is compared first, so only the matching entry runs its count. The column
        // name is inserted as text because a placeholder can bind a value but not a name; the id
        // itself is bound.
        for (const auto& use : uses)
            if (m_strTable == QLatin1String(use.table)
                && countOf(m_pConnection,
                           QStringLiteral("SELECT COUNT(*) FROM TabAux_Endereco WHERE %1 = ?").arg(QLatin1String(use.column)),
                           {id})
                    > 0)
                return QString::fromUtf8(use.text);
    } catch (const sql::Error& e) {
        // Not known to be unused, so not deleted; why, in the layer's Portuguese.
        return QStringLiteral("Não foi possível verificar se este registro está em uso: %1.").arg(sql::failureReason(e));
    }
    return QString();
}

CDataGrid_Dlg::CDataGrid_Dlg(const sql::Connection& conn, Requery requery, QWidget* parent)
    : kit::ResizeDialog(IDD, parent), m_Grid(body()), m_pConnection(conn), m_cbTabela(body()), m_cbUF(body()),
      m_stUF(QStringLiteral("&UF"), body()), m_requery(std::move(requery))
{
    RegisterGridStrings();
    setWindowTitle(QStringLiteral("Tabela de Endereços"));
    AddToolBar(QStringLiteral("Padrão"), {32573, 32572, 32574, 32575, fw::ID_SEPARATOR, 32616, 32618, 32617});
    CreateStatusBar({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL});
    // The tool bar takes no focus: its record commands have keys as well.
    toolBarAction(32616)->setShortcut(QKeySequence(Qt::Key_Insert));
    toolBarAction(32618)->setShortcut(QKeySequence(Qt::Key_F2));
    toolBarAction(32617)->setShortcut(QKeySequence(Qt::Key_Delete));
    setControlId(&m_Grid, IDC_GRID);
    setControlId(&m_cbTabela, IDC_TABELA);
    setControlId(&m_cbUF, IDC_UF);
    setControlId(&m_stUF, IDC_UF_LABEL);
    // Set before FillStates loads the combo, since that method expects the entry for all states to
    // be the last one.
    m_cbUF.m_bAllEntry = true;
    m_cbUF.setMaxVisibleItems(20);
    m_stUF.setBuddy(&m_cbUF);
    auto* categoria = new QLabel(QStringLiteral("&Categoria"), body());
    categoria->setBuddy(&m_cbTabela);
    m_btnFechar = new kit::IconButton(QStringLiteral("Fechar"), body());
    setControlId(m_btnFechar, fw::IDOK);
    m_btnFechar->SetIcon(6007);
    m_btnFechar->DrawFlat(false);
    m_btnFechar->setDefault(true);
    m_btnFechar->setMinimumSize(120, 34);

    auto* layout = new QGridLayout(body());
    layout->setContentsMargins(4, 6, 10, 8);
    layout->setHorizontalSpacing(16);
    layout->addWidget(&m_Grid, 0, 0, 1, 4);
    layout->addWidget(categoria, 1, 0);
    layout->addWidget(&m_stUF, 1, 1);
    layout->addWidget(&m_cbTabela, 2, 0);
    layout->addWidget(&m_cbUF, 2, 1);
    layout->addWidget(m_btnFechar, 1, 3, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    layout->setRowStretch(0, 1);
    // Column 2 holds no widget and absorbs the spare width, so the two combos stay left and the
    // button stays right even while the state filter is hidden.
    layout->setColumnStretch(2, 1);
    layout->setColumnMinimumWidth(0, 150);
    layout->setColumnMinimumWidth(1, 170);
    resize(760, 520);

    onCommand(32573, [this] { m_Grid.SelectFirstRow(); });
    onCommand(32572, [this] { m_Grid.SelectPreviousRow(); });
    onCommand(32574, [this] { m_Grid.SelectNextRow(); });
    onCommand(32575, [this] { m_Grid.SelectLastRow(); });
    onCommand(32616, [this] { OnIncluirRegistros(); });
    onCommand(32618, [this] { OnEditarRegistro(); });
    // Goes through the dialog, not straight to the grid, because deleting a state also outdates
    // the state lists.
    onCommand(32617, [this] { OnExcluirRegistro(); });
    onCommand(fw::ID_EDIT_COPY, [this] { m_Grid.OnEditCopy(); });
    onCommand(fw::ID_EDIT_FIND, [this] { m_Grid.Find(); });
}

CDataGrid_Dlg::~CDataGrid_Dlg() = default;

// The choice is remembered by state code, not by index, as an added or deleted state shifts the
// indices. It must be read before FillFromQuery replaces the items. The blocker keeps the refill
// from reopening the grid through AbrirTabela.
void CDataGrid_Dlg::FillStates()
{
    const QSignalBlocker block(&m_cbUF);
    const bool all = m_cbUF.IsAllEntrySelected();
    const QVariant chosen = m_cbUF.currentIndex() >= 0 && !all ? m_cbUF.currentData() : QVariant();
    m_cbUF.FillFromQuery(m_pConnection, kStatesSql, QStringLiteral("UF"), QStringLiteral("Id"));
    // The entry for all states comes last and its index grows with the list, so it is found again
    // from the new count.
    if (all)
        m_cbUF.setCurrentIndex(m_cbUF.count() - 1);
    else if (chosen.isValid() && m_cbUF.findData(chosen) >= 0)
        m_cbUF.setCurrentIndex(m_cbUF.findData(chosen));
    m_boxUF.Fill(m_pConnection, kStatesSql, QStringLiteral("UF"), QStringLiteral("Id"));
    m_Grid.m_mapUF = CodeTextMap(m_boxUF);
}

// The map is renewed before the redraw, which would otherwise show old abbreviations.
void CDataGrid_Dlg::StatesChanged()
{
    FillStates();
    m_Grid.Refresh();
    if (m_requery)
        m_requery(kUF);
}

bool CDataGrid_Dlg::OnInitDialog()
{
    FillStates();
    {
        // Keeps clearing and filling from triggering AbrirTabela if the dialog is initialised
        // again; the unique connections below likewise prevent a second call per change.
        const QSignalBlocker block(&m_cbTabela);
        m_cbTabela.clear();
        m_cbTabela.addItems({QStringLiteral("UF"), QStringLiteral("Municípios"), QStringLiteral("Bairros"),
                             QStringLiteral("Logradouros")});
        m_cbTabela.setCurrentIndex(0);
    }
    m_Grid.SetListMode(true);
    DefinirColunas();
    AbrirTabela();
    connect(&m_cbTabela, &QComboBox::currentIndexChanged, this, &CDataGrid_Dlg::AbrirTabela, Qt::UniqueConnection);
    // Both combos share one slot, which reads their current state itself instead of using the
    // signal's index.
    connect(&m_cbUF, &QComboBox::currentIndexChanged, this, &CDataGrid_Dlg::AbrirTabela, Qt::UniqueConnection);
    m_cbTabela.setFocus(Qt::OtherFocusReason);
    return false;
}

void CDataGrid_Dlg::DefinirColunas()
{
    m_Grid.DeleteAllItems();
    const int n = m_cbTabela.currentIndex();
    if (n < 0)
        return;
    auto col = [](const char* name, const char* caption, int width, int format) {
        return CGridField{QString::fromUtf8(caption), QString::fromUtf8(name), width, format, 0, true};
    };
    // The cases follow the combo's order, and Id comes first in each set because AbrirTabela sorts
    // by column 0.
    switch (n) {
    case 0: m_Grid.m_arrFields = {col("Id", "Código", 80, 1), col("UF", "UF", 100, 1)}; break;
    case 1:
        m_Grid.m_arrFields = {col("Id", "Código", 80, 1), col("Municipio", "Município", 140, 0), col("COD_UF", "UF", 100, 1)};
        break;
    case 2: m_Grid.m_arrFields = {col("Id", "Código", 80, 1), col("Bairro", "Bairro", 140, 0)}; break;
    default: m_Grid.m_arrFields = {col("Id", "Código", 100, 1), col("Logradouro", "Logradouro", 240, 0)}; break;
    }
}

void CDataGrid_Dlg::AbrirTabela()
{
    const int n = m_cbTabela.currentIndex();
    if (n < 0 || n > 3)
        return;
    m_cbUF.setVisible(n == 1);
    m_stUF.setVisible(n == 1);
    QString where;
    QVariantList params;
    // Without a chosen state, or with the entry for all, the condition stays empty and every
    // municipality is listed. With state 5 chosen, the query gets COD_UF = ? and binds 5.
    if (n == 1 && m_cbUF.currentIndex() >= 0 && !m_cbUF.IsAllEntrySelected()) {
        m_strCodUF = VariantToString(m_cbUF.currentData());
        where = QStringLiteral("COD_UF = ?");
        params = {m_cbUF.currentData()};
    }
    DefinirColunas();
    m_Grid.OpenTable(m_pConnection, QStringLiteral("*"), QString::fromLatin1(kTables[n]), where, 0, true, params);
}

void CDataGrid_Dlg::OnEditarRegistro()
{
    // Moves the recordset to the focused record as well, so the values read below belong to that
    // row.
    const int row = m_Grid.GetCurrentRow();
    if (row == -1)
        return;
    const int n = m_cbTabela.currentIndex();
    const sql::Recordset& rs = *m_Grid.m_pRecordset;
    CDialEdit dlg;
    dlg.m_nTable = n;
    dlg.m_pRecordset = m_Grid.m_pRecordset;
    dlg.m_conn = m_pConnection;
    dlg.m_strCodigo = VariantToString(rs.value(QStringLiteral("Id")));
    // Only municipalities have this field among the columns defined here, so the other tables pass
    // no state.
    dlg.m_strOldUF = n == 1 ? VariantToString(rs.value(QStringLiteral("COD_UF"))) : QString();
    dlg.m_cbUF.SetStringBox(&m_boxUF, dlg.m_strOldUF);
    dlg.m_nMode = 0;
    dlg.m_onRecarregado = [this] { m_Grid.Refresh(); };
    const int result = dlg.DoModal();
    // Checked ahead of the result because the query must be run again even after a cancelled
    // dialog. The state lists are renewed on this path too, as the states table itself was read
    // again.
    if (dlg.m_bReler) {
        m_Grid.RefreshQuery();
        if (n == 0)
            StatesChanged();
        return;
    }
    if (result != fw::IDOK)
        return;
    if (dlg.m_bModified) {
        m_Grid.SelectRow(row);
        m_Grid.RefreshQuery();
    } else {
        m_Grid.Refresh();
    }
    if (n == 0)
        StatesChanged();
}

// Needs no focused row, so it also works on an empty table. Mode 2 marks an inclusion, where
// OnEditarRegistro passes 0.
void CDataGrid_Dlg::OnIncluirRegistros()
{
    const int n = m_cbTabela.currentIndex();
    CDialEdit dlg;
    dlg.m_pRecordset = m_Grid.m_pRecordset;
    dlg.m_conn = m_pConnection;
    dlg.m_strCodigo = recordedit::kAutoNumeracao;
    dlg.m_nTable = n;
    dlg.m_cbUF.SetStringBox(&m_boxUF, QString());
    dlg.m_nMode = 2;
    if (dlg.DoModal() != fw::IDOK)
        return;
    m_Grid.RecountAndSelectLast();
    if (n == 0)
        StatesChanged();
}

void CDataGrid_Dlg::OnExcluirRegistro()
{
    // The deletion must stay on the left of the test: it runs for every table, while the index
    // only decides whether the state lists are renewed. A refused or unconfirmed deletion returns
    // false and changes nothing here.
    if (m_Grid.DeleteCurrentRow() && m_cbTabela.currentIndex() == 0)
        StatesChanged();
}
