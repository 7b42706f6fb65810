/*
 * Shows the rows of a query in a virtual grid that keeps no copy of the data: when the grid asks
 * for a cell, the text is read from the open recordset. Row 0 holds the captions, so from row 1 on
 * a grid row number is also the record's 1-based position. Opening, refreshing and sorting go
 * through OpenRecordset, which stores the query's parts for the next run and maps the columns to
 * field indexes again. The grid's row count must then be set from the recordset, because reopening
 * does not touch it. Deleting first moves the recordset to the focused row; searching reads values
 * by position.
 */
#include "DataGrid.h"

#include "DDXFields.h"
#include "DialFind.h"

#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "framework/WaitCursor.h"
#include "platform/database/WriteRefusal.h"

#include <QColor>

namespace {

// Data cells are drawn on pale yellow, as the program's grids always were.
const QColor kCellBackground(255, 255, 224);

} // namespace

CDataGrid::CDataGrid(QWidget* parent) : kit::VirtualGrid(parent)
{
    SetDispInfoHandler([this](kit::GridDispInfo& info) { OnGetDispInfo(info); });
    connect(this, &kit::VirtualGrid::captionClicked, this, [this](int column) { SortByColumn(column); });
    connect(this, &kit::VirtualGrid::findRequested, this, [this] { Find(); });
}

CDataGrid::~CDataGrid() = default;

// The parts are joined as SQL text, with empty ones left out: fields "*", table "T" and where
// "[Id] = ?" give "SELECT * FROM T WHERE [Id] = ?". Values for the placeholders travel separately
// in m_params, so a new condition needs its parameters changed with it.
QString CDataGrid::QueryText() const
{
    QString text = QStringLiteral("SELECT ") + m_strFields + QStringLiteral(" FROM ") + m_strTable;
    if (!m_strWhere.isEmpty())
        text += QStringLiteral(" WHERE ") + m_strWhere;
    if (!m_strOrderBy.isEmpty())
        text += QStringLiteral(" ORDER BY ") + m_strOrderBy;
    return text;
}

bool CDataGrid::IsOpen() const
{
    return m_pRecordset && m_pRecordset->State() == sql::adStateOpen;
}

// A recordset that is missing or closed counts as empty, so callers can size the grid after a
// failed open without testing for it.
long CDataGrid::RecordCount() const
{
    return IsOpen() ? m_pRecordset->RecordCount() : 0;
}

// Runs the query on m_pConnection, which OpenQuery must have set before. A failure is shown here
// and not passed on; callers notice it through IsOpen or a count of 0.
void CDataGrid::OpenRecordset(const QString& fields, const QString& table, const QString& where,
                              const QString& orderBy, const QVariantList& params)
{
    fw::WaitCursor wait;
    m_strFields = fields;
    m_strTable = table;
    m_strWhere = where;
    m_strOrderBy = orderBy;
    m_params = params;
    // The same object is reused on later runs, so whoever shares the pointer sees the new rows.
    if (!m_pRecordset)
        m_pRecordset = std::make_shared<sql::Recordset>();
    try {
        if (m_pRecordset->State() == sql::adStateOpen)
            m_pRecordset->Close();
        m_pRecordset->setCursorLocation(sql::adUseClient);
        m_pRecordset->Open(QueryText(), m_pConnection, sql::adOpenKeyset, sql::adLockOptimistic, sql::adCmdText,
                           m_params);
    } catch (const sql::Error& e) {
        wait.Restore();
        fw::MessageBox(e.message());
    }
    // Done after a failure too, so that no index from the previous query survives.
    ResolveFields();
}

// Looks the names up once per open rather than once per cell. An index of -1 marks a column
// without a field, which CellValue turns into an error and FindRow into "not found".
void CDataGrid::ResolveFields()
{
    m_fieldIndex.assign(m_arrFields.size(), -1);
    if (!IsOpen())
        return;
    for (std::size_t c = 0; c < m_arrFields.size(); ++c)
        m_fieldIndex[c] = m_pRecordset->fieldIndex(m_arrFields[c].m_strName);
}

void CDataGrid::OpenQuery(const sql::Connection& conn, const QString& fields, const QString& table,
                          const QString& where, const QString& orderBy, const QVariantList& params)
{
    // While this is set FillDispInfo gives captions but reads no record, so the grid can be
    // rebuilt before its layout matches the new recordset. The Refresh must come after it is
    // cleared, or the data cells would stay without text.
    m_bLoading = true;
    m_pConnection = conn;
    OpenRecordset(fields, table, where, orderBy, params);
    Reload(-1);
    m_bLoading = false;
    Refresh();
}

void CDataGrid::OpenTable(const sql::Connection& conn, const QString& fields, const QString& table,
                          const QString& where, int sortColumn, bool ascending, const QVariantList& params)
{
    m_bLoading = true;
    QString orderBy;
    if (sortColumn >= 0 && sortColumn < int(m_arrFields.size())) {
        orderBy = OrderByColumn(sortColumn, ascending);
    } else {
        // A column out of range means no ordering, and -1 keeps the sort mark off below.
        sortColumn = -1;
    }
    OpenQuery(conn, fields, table, where, orderBy, params);
    // Has to follow OpenQuery, whose Reload clears the sort mark.
    if (sortColumn != -1)
        SetSortColumn(sortColumn, ascending);
    Refresh();
}

// Rebuilds the layout from m_arrFields and the current record count, without running the query. A
// row of -1 selects nothing, since SelectRow ignores rows outside the data.
void CDataGrid::Reload(int row)
{
    DeleteAllItems();
    SetFixedRowCount(1);
    SetColumnCount(int(m_arrFields.size()));
    // One more than the records, for the caption row: 20 records make 21 rows, numbered 0 to 20.
    SetRowCount(int(RecordCount()) + 1);
    SetListMode(true);
    SetHeaderSort(true);
    SetSortColumn(-1, true);
    // Must precede the loop below, which compares against the widths set here: a configured 80
    // with an automatic 95 becomes 95. A column configured with 0 keeps its automatic width.
    AutoSize();
    // A column never gets narrower than its caption: the widths were chosen for a smaller font.
    for (std::size_t c = 0; c < m_arrFields.size(); ++c)
        if (m_arrFields[c].m_nWidth > 0)
            SetColumnWidth(int(c), std::max(m_arrFields[c].m_nWidth, GetColumnWidth(int(c))));
    SetDefaultCellBackColor(kCellBackground);
    SelectRow(row);
}

// Runs the stored query again, including the order chosen by the last caption click, and leaves
// columns, widths and sort mark alone.
void CDataGrid::RefreshQuery()
{
    OpenRecordset(m_strFields, m_strTable, m_strWhere, m_strOrderBy, m_params);
    SetRowCount(int(RecordCount()) + 1);
    Refresh();
}

// Counts the recordset as it stands, without running the query again. The new row count must be
// set first, because SelectRow refuses a row beyond it.
void CDataGrid::RecountAndSelectLast()
{
    SetRowCount(int(RecordCount()) + 1);
    Refresh();
    SelectRow(GetRowCount() - 1);
}

void CDataGrid::SelectRow(int row)
{
    if (row < GetFixedRowCount() || row >= GetRowCount() || GetColumnCount() == 0)
        return;
    // The focus goes to the second column, or to column 0 when there is no other, while the
    // selection spans the whole row.
    const int column = std::min(1, GetColumnCount() - 1);
    SetFocusCell(row, column);
    SetSelectedRange(row, 0, row, GetColumnCount() - 1);
    EnsureVisible(row, column);
}

// Needs no offset, as grid rows and record positions both start at 1. Does nothing on an empty
// recordset; an sql::Error is left to the caller.
void CDataGrid::MoveToRow(int row)
{
    if (RecordCount() == 0)
        return;
    m_pRecordset->setAbsolutePosition(row);
}

// Also moves the recordset to the focused row, which DeleteCurrentRow relies on. When it returns
// -1 the user has already been told why, so callers just stop.
int CDataGrid::GetCurrentRow()
{
    const int row = GetFocusCell().row;
    if (row < GetFixedRowCount() || row >= GetRowCount()) {
        fw::MessageBox(QStringLiteral("Por favor, selecione o registro"), QStringLiteral("O registro não foi selecinado"),
                       fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return -1;
    }
    try {
        MoveToRow(row);
    } catch (const sql::Error& e) {
        fw::MessageBox(e.message(), QString(), fw::MB_OK | fw::MB_ICONERROR);
        return -1;
    }
    return row;
}

bool CDataGrid::DeleteCurrentRow()
{
    const int row = GetCurrentRow();
    if (row == -1)
        return false;
    // Asked once the recordset is on the row and before the confirmation, so the user is not asked
    // to confirm a deletion that will be refused.
    const QString refusal = DeleteRefusal();
    if (!refusal.isEmpty()) {
        fw::MessageBox(refusal, QStringLiteral("Excluir"), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    }
    if (fw::MessageBox(QStringLiteral("Deseje realmente excluir?"), QStringLiteral("Excluir"),
                       fw::MB_YESNO | fw::MB_ICONQUESTION | fw::MB_DEFBUTTON2)
        != fw::IDYES)
        return false;
    try {
        fw::WaitCursor wait;
        m_pRecordset->Delete(sql::adAffectCurrent);
        m_pRecordset->Update();
    } catch (const sql::Error& e) {
        // Named by the captions the grid shows.
        const auto caption = [this](const QString& field) {
            // Field names are compared without regard to case; a field the grid does not list
            // gives an empty caption.
            for (const CGridField& f : m_arrFields)
                if (f.m_strName.compare(field, Qt::CaseInsensitive) == 0)
                    return f.m_strCaption;
            return QString();
        };
        const sql::WriteRefusal refusal = sql::refusalOf(e.code());
        fw::MessageBox(sql::refusalText(e, sql::WriteAction::Delete, caption), QStringLiteral("Excluir"),
                       fw::MB_OK | (refusal == sql::WriteRefusal::Failed ? fw::MB_ICONERROR : fw::MB_ICONEXCLAMATION));
        // A row another user changed or removed is shown as it is stored now.
        if (refusal == sql::WriteRefusal::Changed || refusal == sql::WriteRefusal::Gone)
            RefreshQuery();
        return false;
    } catch (...) {
        fw::MessageBox(kErroInesperado, QStringLiteral("Excluir"), fw::MB_OK | fw::MB_ICONERROR);
        return false;
    }
    // Selects the row above the deleted one: after row 5 goes, row 4; after row 1, row 1 again.
    // This happens before RefreshQuery lowers the row count.
    SelectRow(row == 1 ? 1 : row - 1);
    RefreshQuery();
    return true;
}

// The column must be a valid index; both callers check it first.
QString CDataGrid::OrderByColumn(int column, bool ascending) const
{
    const CGridField& f = m_arrFields[std::size_t(column)];
    QString orderBy = sql::quoteIdentifier(f.m_strName);
    // Names in Portuguese order; numbers are not texts and sort as numbers.
    if (f.m_nType != 2)
        orderBy += QStringLiteral(" COLLATE ") + QLatin1String(sql::kSortCollation);
    if (!ascending)
        orderBy += QStringLiteral(" DESC");
    return orderBy;
}

void CDataGrid::SortByColumn(int column)
{
    if (column < 0 || column >= int(m_arrFields.size()))
        return;
    fw::WaitCursor wait;
    // Descending is chosen only when this column is already sorted ascending, so repeated clicks
    // give ascending, descending, ascending, and another column starts ascending.
    const bool ascending = column != GetSortColumn() || !GetSortAscending();
    const QString orderBy = OrderByColumn(column, ascending);
    SetSortColumn(column, ascending);
    OpenRecordset(m_strFields, m_strTable, m_strWhere, orderBy, m_params);
    // The same records, unless the query failed now (none) or failed before (all again).
    SetRowCount(int(RecordCount()) + 1);
    Refresh();
}

// Throws sql::Error, naming the field, when the column has none in the query; with a column out of
// range the message carries its number. FillDispInfo catches it.
QVariant CDataGrid::CellValue(int row, int column) const
{
    const int field = column >= 0 && column < int(m_fieldIndex.size()) ? m_fieldIndex[std::size_t(column)] : -1;
    if (field < 0)
        throw sql::Error(sql::ADO_E_ITEMNOTFOUND,
                         QStringLiteral("Não há campo chamado %1.")
                             .arg(column >= 0 && column < int(m_arrFields.size()) ? m_arrFields[std::size_t(column)].m_strName
                                                                                    : QString::number(column)),
                         QStringLiteral("Quoral.Recordset"));
    return m_pRecordset->valueAt(row, field);
}

// Currency is decided by the column's kind, because VariantToString sees just the value and could
// not know to give it two decimals. NULL skips this and becomes the empty text.
QString CDataGrid::CellText(const QVariant& value, int column) const
{
    const int field = column >= 0 && column < int(m_fieldIndex.size()) ? m_fieldIndex[std::size_t(column)] : -1;
    if (field >= 0 && !value.isNull() && m_pRecordset->field(field).kind == sql::ColumnKind::Currency)
        return fw::formatNumber(value.toDouble(), 2);
    return VariantToString(value);
}

QString CDataGrid::ReadErrorText(const sql::Error& e, int row)
{
    // The cast through quint32 keeps a negative code at eight hexadecimal digits where long has 64
    // bits. All texts go into one arg call, so a "%1" inside an error message is not taken for a
    // placeholder.
    return QStringLiteral("Erro: %1.\nMenssagem: %2.\nFonte: %3.\nDescrição: %4.\nDado: %5")
        .arg(QString::asprintf("%08lx", static_cast<unsigned long>(static_cast<quint32>(e.code()))), e.message(),
             e.source(), e.description(), QString::number(row));
}

// Read errors are dropped here, so a failing column does not raise a message for each cell drawn.
void CDataGrid::OnGetDispInfo(kit::GridDispInfo& info)
{
    FillDispInfo(info, false);
}

void CDataGrid::FillDispInfo(kit::GridDispInfo& info, bool reportErrors)
{
    if (info.column < 0 || info.column >= int(m_arrFields.size()))
        return;
    const CGridField& field = m_arrFields[std::size_t(info.column)];
    // Answered before the loading and open tests, so the captions appear even when there is no
    // data.
    if (info.row == 0) {
        info.format = kit::GridAlignCenter;
        info.text = field.m_strCaption;
        return;
    }
    if (m_bLoading)
        return;
    if (!IsOpen()) {
        info.text.clear();
        return;
    }
    try {
        const QVariant value = CellValue(info.row, info.column);
        info.format = field.m_nFormat;
        info.text = DisplayText(field, value, info.column);
    } catch (const sql::Error& e) {
        if (reportErrors) {
            info.errorText = ReadErrorText(e, info.row);
            info.errorCaption = fw::LoadString(120);
        }
    } catch (...) {
        if (reportErrors) {
            info.errorText = QStringLiteral("Erro atualização");
            info.errorCaption = fw::LoadString(120);
        }
    }
}

// The needle must already be folded, as FindRow does, since only the value is folded here. Numbers
// must be equal, texts need only contain the needle, and an empty needle matches any value that is
// not NULL. Other types in a text column are compared as their displayed text, so a date can be
// found by its dd/MM/yyyy form.
bool CDataGrid::Matches(const QVariant& value, bool numeric, const QString& needle, double number) const
{
    if (value.isNull())
        return false;
    if (numeric) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok && v == number;
    }
    if (needle.isEmpty())
        return true;
    if (value.typeId() == QMetaType::QString)
        return sql::foldKey(value.toString()).contains(needle);
    return sql::foldKey(VariantToString(value)).contains(needle);
}

int CDataGrid::FindRow(int column, const QString& text, int focus) const
{
    if (column < 0 || column >= int(m_arrFields.size()) || column >= int(m_fieldIndex.size()))
        return -1;
    const int fieldIndex = m_fieldIndex[std::size_t(column)];
    const long count = RecordCount();
    const bool numeric = m_arrFields[std::size_t(column)].m_nType == 2;
    // Typed text is compared in code, never put into a criterion.
    const QString needle = numeric ? QString() : sql::foldKey(text.trimmed());
    const std::optional<double> number = numeric ? fw::parseNumber(text) : std::optional<double>();
    // In a numeric column a text that is not a number finds nothing, rather than being searched as
    // text.
    if (fieldIndex < 0 || count == 0 || (numeric && !number))
        return -1;
    const long start = focus >= 1 && focus <= count ? focus : 1;
    // From the focused row to the end, then once from the first row.
    for (long i = 0; i < count; ++i) {
        // Works from 0 and adds 1 back. With 5 records and the focus on row 4 the order is 4, 5,
        // 1, 2, 3, so the focused row itself is tested first and each row once.
        const long r = (start - 1 + i) % count + 1;
        if (Matches(m_pRecordset->valueAt(r, fieldIndex), numeric, needle, number.value_or(0.0)))
            return int(r);
    }
    return -1;
}

void CDataGrid::Find()
{
    CDialFind dlg;
    // The grid column is kept beside the caption because the dialog's choice indexes this shorter
    // list: if columns 0 and 2 are searchable, choice 1 means column 2.
    for (std::size_t i = 0; i < m_arrFields.size(); ++i)
        if (m_arrFields[i].m_bFind)
            dlg.m_arrFind.push_back({m_arrFields[i].m_strCaption, int(i)});
    if (dlg.DoModal() != fw::IDOK || dlg.m_arrFind.empty())
        return;
    fw::WaitCursor wait;
    const int focus = GetFocusCell().row >= GetFixedRowCount() ? GetFocusCell().row : -1;
    // No column chosen (a list of one shows none chosen): the first.
    const CFind& entry = dlg.m_nField >= 0 && dlg.m_nField < int(dlg.m_arrFind.size())
        ? dlg.m_arrFind[std::size_t(dlg.m_nField)]
        : dlg.m_arrFind.front();
    const int found = FindRow(entry.m_nColumn, dlg.m_strText, focus);
    if (found < 0) {
        wait.Restore();
        fw::MessageBox(QStringLiteral("O registro não foi encontrado"), QStringLiteral("O registro não foi encontrado"),
                       fw::MB_OK | fw::MB_ICONEXCLAMATION);
        // Puts the selection back on the row focused before the search; a focus of -1 changes
        // nothing.
        SelectRow(focus);
        return;
    }
    SelectRow(found);
}

void CDataGrid::SelectFirstRow()
{
    SelectRow(GetFixedRowCount());
    Refresh();
}

// Stops at the first data row, and goes there too when the focus is on the captions or nowhere.
void CDataGrid::SelectPreviousRow()
{
    const int row = GetFocusCell().row;
    SelectRow(row > GetFixedRowCount() ? row - 1 : GetFixedRowCount());
    Refresh();
}

void CDataGrid::SelectNextRow()
{
    // Without a focused data row the first one is taken; on the last row the selection stays.
    const int row = GetFocusCell().row;
    if (row < GetFixedRowCount())
        SelectRow(GetFixedRowCount());
    else
        SelectRow(std::min(row + 1, GetRowCount() - 1));
    Refresh();
}

// In a grid without records this asks for row 0, the captions, which SelectRow ignores.
void CDataGrid::SelectLastRow()
{
    SelectRow(GetRowCount() - 1);
    Refresh();
}
