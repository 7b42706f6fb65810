/*
 * Edits two tables, companies and professionals, through one grid whose columns and query are
 * swapped whenever the combo changes. OnInitDialog fills the company and occupation lists before
 * opening a table, because the grid turns stored codes into names through maps built from them.
 * The edit and include commands branch on the combo's index and lend the grid's own recordset to a
 * modal dialog. After an accepted change they call requery with the table's name and bring the
 * grid up to date. Deletion stays inside the grid, where DeleteRefusal counts the references other
 * tables hold.
 */
#include "DataGridEmpProf_Dlg.h"

#include "DDXFields.h"
#include "DialEdit.h"
#include "DialEditEmpresa.h"
#include "DialEditProf.h"
#include "GridWindows.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "widgets/IconButton.h"
#include "platform/database/WriteRefusal.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>

namespace {

// These names both open the grid's query and are compared with m_strTable in DeleteRefusal; a
// separate spelling in either place would skip the reference counts.
const QString kEmpresas = QStringLiteral("TabAux_Empresas");
const QString kProfissionais = QStringLiteral("TabAux_Profissionais");
const QString kEmpresasSql = QStringLiteral("SELECT * FROM TabAux_Empresas ORDER BY ID");
const QString kCategoriasSql = QStringLiteral("SELECT * FROM TabAux_Profissionais_Categoria ORDER BY Id");

// An sql::Error is not caught here: it reaches the handler in DeleteRefusal, which answers with a
// refusal.
long countOf(sql::Connection conn, const QString& sqlText, const QVariantList& params)
{
    return conn.scalar(sqlText, params).toLongLong();
}

} // namespace

void CDataGridEmpProf::OnGetDispInfoLookup(kit::GridDispInfo& info)
{
    FillDispInfo(info, true);
}

// Columns are told apart by field name, not by position, so they can be reordered freely in
// DefinirColunas. The code's text form is the map's key: a company code 7 is looked up as "7". A
// null is answered before the lookup, and the remaining fields take the plain text.
QString CDataGridEmpProf::DisplayText(const CGridField& field, const QVariant& value, int column) const
{
    if (field.m_strName == QLatin1String("Id_CNPJ"))
        return value.isNull() ? QString() : m_mapEmpresas.value(VariantToString(value));
    if (field.m_strName == QLatin1String("Categoria"))
        return value.isNull() ? QString() : m_mapCategorias.value(VariantToString(value));
    return CellText(value, column);
}

// Reads Id from the recordset's current record, so the recordset must already stand on the row to
// be deleted. The first count above zero decides the message.
QString CDataGridEmpProf::DeleteRefusal()
{
    try {
        const QVariant id = m_pRecordset->value(QStringLiteral("Id"));
        if (m_strTable == kEmpresas) {
            if (countOf(m_pConnection, QStringLiteral("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id_CNPJ = ?"), {id}) > 0)
                return QStringLiteral("Esta empresa não pode ser excluída: há profissionais vinculados a ela.");
        } else if (m_strTable == kProfissionais) {
            // The second count runs only when the first finds nothing. It binds the same id twice,
            // once for each placeholder, since a professional may be cited in either field.
            if (countOf(m_pConnection, QStringLiteral("SELECT COUNT(*) FROM TabAux_Vistoria WHERE Responsavel_Vistoria = ?"), {id}) > 0
                || countOf(m_pConnection,
                           QStringLiteral("SELECT COUNT(*) FROM TabAux_Laudo_Avaliacao WHERE Nome_RT = ? OR Nome_RL = ?"),
                           {id, id})
                    > 0)
                return QStringLiteral("Este profissional não pode ser excluído: ele é citado em vistorias ou laudos de avaliação.");
        }
    } catch (const sql::Error& e) {
        // Not known to be unused, so not deleted; why, in the layer's Portuguese.
        return QStringLiteral("Não foi possível verificar se este registro está em uso: %1.").arg(sql::failureReason(e));
    }
    return QString();
}

// The grid and combo are members parented to body(), which the base provides because it is built
// first. Members are destroyed before the base and then leave their Qt parent, so they are not
// deleted twice.
CDataGridEmpProf_Dlg::CDataGridEmpProf_Dlg(const sql::Connection& conn, Requery requery, QWidget* parent)
    : kit::ResizeDialog(IDD, parent), m_Grid(body()), m_pConnection(conn), m_cbTabela(body()), m_requery(std::move(requery))
{
    RegisterGridStrings();
    setWindowTitle(QStringLiteral("Tabelas de Profissionais e Empresas"));
    // The same numbers are bound to handlers by onCommand at the end of the constructor, and three
    // of them get shortcuts below, so a changed id has to change in all those places.
    AddToolBar(QStringLiteral("Padrão"), {32573, 32572, 32574, 32575, fw::ID_SEPARATOR, 32616, 32618, 32617});
    CreateStatusBar({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL});
    // The tool bar takes no focus: its record commands have keys as well.
    toolBarAction(32616)->setShortcut(QKeySequence(Qt::Key_Insert));
    toolBarAction(32618)->setShortcut(QKeySequence(Qt::Key_F2));
    toolBarAction(32617)->setShortcut(QKeySequence(Qt::Key_Delete));
    setControlId(&m_Grid, IDC_GRID);
    setControlId(&m_cbTabela, IDC_TABELA);
    auto* label = new QLabel(QStringLiteral("&Selecione a tabela:"), body());
    // The ampersand in the caption gives Alt+S; the buddy makes that key focus the combo, as the
    // label itself takes no input.
    label->setBuddy(&m_cbTabela);
    m_btnFechar = new kit::IconButton(QStringLiteral("Fechar"), body());
    setControlId(m_btnFechar, fw::IDOK);
    m_btnFechar->SetIcon(6007);
    m_btnFechar->DrawFlat(false);
    m_btnFechar->setDefault(true);
    m_btnFechar->setMinimumSize(120, 34);

    auto* layout = new QGridLayout(body());
    layout->setContentsMargins(10, 6, 10, 8);
    layout->addWidget(&m_Grid, 0, 0, 1, 3);
    layout->addWidget(label, 1, 0);
    layout->addWidget(&m_cbTabela, 2, 0);
    // The button spans both rows beside the label and combo. Column 1 is left empty and takes the
    // spare width, which keeps the combo at the left and the button at the right.
    layout->addWidget(m_btnFechar, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(0, 220);
    resize(920, 540);

    onCommand(32573, [this] { m_Grid.SelectFirstRow(); });
    onCommand(32572, [this] { m_Grid.SelectPreviousRow(); });
    onCommand(32574, [this] { m_Grid.SelectNextRow(); });
    onCommand(32575, [this] { m_Grid.SelectLastRow(); });
    onCommand(32616, [this] { OnIncluirRegistros(); });
    onCommand(32618, [this] { OnEditarRegistro(); });
    onCommand(32617, [this] { m_Grid.DeleteCurrentRow(); });
    onCommand(fw::ID_EDIT_COPY, [this] { m_Grid.OnEditCopy(); });
    onCommand(fw::ID_EDIT_FIND, [this] { m_Grid.Find(); });
}

CDataGridEmpProf_Dlg::~CDataGridEmpProf_Dlg() = default;

// Calling an empty std::function throws, so an editor built without a callback skips the notice.
void CDataGridEmpProf_Dlg::requery(const QString& table)
{
    if (m_requery)
        m_requery(table);
}

// List and map are renewed together: the list feeds the professional dialog's company combo and
// the map feeds the grid's company column. Refreshing one alone would let them disagree.
void CDataGridEmpProf_Dlg::FillEmpresas()
{
    m_boxEmpresas.Fill(m_pConnection, kEmpresasSql, QStringLiteral("Razao_Social"), QStringLiteral("Id"));
    m_Grid.m_mapEmpresas = CodeTextMap(m_boxEmpresas);
}

bool CDataGridEmpProf_Dlg::OnInitDialog()
{
    FillEmpresas();
    m_boxCategorias.Fill(m_pConnection, kCategoriasSql, QStringLiteral("Categoria"), QStringLiteral("Id"));
    m_Grid.m_mapCategorias = CodeTextMap(m_boxCategorias);
    {
        // Clearing and filling the combo changes its index. If this method runs again the slot is
        // already connected, and without the blocker these steps would open tables midway.
        const QSignalBlocker block(&m_cbTabela);
        m_cbTabela.clear();
        m_cbTabela.addItems({QStringLiteral("Empresas"), QStringLiteral("Profissionais")});
        m_cbTabela.setCurrentIndex(m_nTabela == 1 ? 1 : 0);
    }
    m_Grid.SetListMode(true);
    // Opened by hand because the combo's signal is connected only on the next line.
    AbrirTabela();
    connect(&m_cbTabela, &QComboBox::currentIndexChanged, this, &CDataGridEmpProf_Dlg::AbrirTabela,
            Qt::UniqueConnection);
    m_cbTabela.setFocus(Qt::OtherFocusReason);
    return false;
}

void CDataGridEmpProf_Dlg::DefinirColunas()
{
    m_Grid.DeleteAllItems();
    const int n = m_cbTabela.currentIndex();
    if (n < 0)
        return;
    // Takes the field name first, whereas CGridField starts with the caption, so the two are
    // swapped here. Each column becomes a text column offered by the find.
    auto col = [](const char* name, const char* caption, int width, int format) {
        return CGridField{QString::fromUtf8(caption), QString::fromUtf8(name), width, format, 0, true};
    };
    if (n == 0)
        m_Grid.m_arrFields = {col("Id", "Id", 80, 1), col("CNPJ", "CNPJ", 100, 2), col("Nome_Fantasia", "Nome Fantasia", 180, 0),
                              col("Razao_Social", "Razão Social", 180, 0), col("CREA", "CREA da Empresa", 80, 2)};
    else
        m_Grid.m_arrFields = {col("Id", "Id", 80, 1),
                              col("Id_CNPJ", "Empresa", 180, 0),
                              col("CPF", "CPF Profissional", 100, 2),
                              col("Nome", "Nome do Profissional", 160, 0),
                              col("CREA", "CREA do Profissional", 100, 2),
                              col("Categoria", "Ocupação do Profissional", 100, 0)};
}

// The signal's index argument is dropped by Qt, so the slot reads the combo itself. Columns must
// be defined before OpenTable, which rebuilds the grid from them. Sort column -1 leaves the rows
// without an ORDER BY.
void CDataGridEmpProf_Dlg::AbrirTabela()
{
    const int n = m_cbTabela.currentIndex();
    if (n < 0)
        return;
    DefinirColunas();
    m_Grid.OpenTable(m_pConnection, QStringLiteral("*"), n == 0 ? kEmpresas : kProfissionais, QString(), -1, true);
}

void CDataGridEmpProf_Dlg::OnEditarRegistro()
{
    if (m_cbTabela.currentIndex() == 0)
        EditarEmpresa();
    else
        EditarProfissional();
}

void CDataGridEmpProf_Dlg::OnIncluirRegistros()
{
    if (m_cbTabela.currentIndex() == 0)
        IncluirEmpresa();
    else
        IncluirProfissional();
}

void CDataGridEmpProf_Dlg::EditarEmpresa()
{
    // GetCurrentRow also puts the recordset on the focused record, which the value read below
    // relies on. It has already shown a message when it returns -1.
    if (m_Grid.GetCurrentRow() == -1)
        return;
    CDialEditEmpresa dlg;
    dlg.m_pRecordset = m_Grid.m_pRecordset;
    dlg.m_strCodigo = VariantToString(m_Grid.m_pRecordset->value(QStringLiteral("Id")));
    dlg.m_nMode = 0;
    dlg.m_onRecarregado = [this] { m_Grid.Refresh(); };
    const int result = dlg.DoModal();
    // Tested before the result, so the query is run again even when the dialog was cancelled. A
    // plain accepted edit needs only a redraw, since cells are read from the shared recordset.
    if (dlg.m_bReler) {
        requery(kEmpresas);
        m_Grid.RefreshQuery();
    } else if (result == fw::IDOK) {
        requery(kEmpresas);
        m_Grid.Refresh();
    }
    FillEmpresas();
}

void CDataGridEmpProf_Dlg::EditarProfissional()
{
    const int row = m_Grid.GetCurrentRow();
    if (row == -1)
        return;
    // Used only to read the old codes before the dialog opens; do not use this reference after
    // RefreshQuery, which opens the recordset anew.
    const sql::Recordset& rs = *m_Grid.m_pRecordset;
    CDialEditProf dlg;
    dlg.m_pRecordset = m_Grid.m_pRecordset;
    dlg.m_strCodigo = VariantToString(rs.value(QStringLiteral("Id")));
    dlg.m_strOldCategoria = VariantToString(rs.value(QStringLiteral("Categoria")));
    dlg.m_strOldEmpresa = VariantToString(rs.value(QStringLiteral("Id_CNPJ")));
    dlg.m_cbCategoria.SetStringBox(&m_boxCategorias, dlg.m_strOldCategoria);
    dlg.m_cbEmpresa.SetStringBox(&m_boxEmpresas, dlg.m_strOldEmpresa);
    dlg.m_nMode = 0;
    dlg.m_onRecarregado = [this] { m_Grid.Refresh(); };
    const int result = dlg.DoModal();
    if (dlg.m_bReler) {
        requery(kProfissionais);
        m_Grid.RefreshQuery();
        return;
    }
    if (result != fw::IDOK)
        return;
    requery(kProfissionais);
    // A changed company or occupation runs the query again with the edited row selected; other
    // edits need only a redraw.
    if (dlg.m_bEmpresaChanged || dlg.m_bCategoriaChanged) {
        m_Grid.SelectRow(row);
        m_Grid.RefreshQuery();
    } else {
        m_Grid.Refresh();
    }
}

void CDataGridEmpProf_Dlg::IncluirEmpresa()
{
    CDialEditEmpresa dlg;
    dlg.m_pRecordset = m_Grid.m_pRecordset;
    dlg.m_strCodigo = recordedit::kAutoNumeracao;
    dlg.m_nMode = 2;
    if (dlg.DoModal() != fw::IDOK)
        return;
    requery(kEmpresas);
    m_Grid.RecountAndSelectLast();
    m_Grid.Reload(-1);
    m_Grid.RefreshQuery();
    // Comes after the insert so that the new company can be chosen for a professional at once, and
    // so that the empty-list check in IncluirProfissional sees it.
    FillEmpresas();
}

void CDataGridEmpProf_Dlg::IncluirProfissional()
{
    if (m_boxEmpresas.empty()) {
        fw::AfxMessageBox(QStringLiteral("Você não pode incluir profissionais antes de cadastrar a empresa!"));
        return;
    }
    CDialEditProf dlg;
    dlg.m_pRecordset = m_Grid.m_pRecordset;
    dlg.m_strCodigo = recordedit::kAutoNumeracao;
    dlg.m_cbCategoria.SetStringBox(&m_boxCategorias, QString());
    dlg.m_cbEmpresa.SetStringBox(&m_boxEmpresas, QString());
    dlg.m_nMode = 2;
    if (dlg.DoModal() != fw::IDOK)
        return;
    requery(kEmpresas);
    requery(kProfissionais);
    // The query is not run again, so the record added through the recordset is the last row, the
    // one selected here.
    m_Grid.RecountAndSelectLast();
}
