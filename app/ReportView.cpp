/*
 * Runs a list query, binds its rows to a report grid and keeps the document's selected record, the
 * photos and the detail categories in step with the current row. CarregarRegistros clears the
 * selection, opens a recordset and hands it to the grid's data manager. Clicks, arrow keys and
 * focus changes then meet in mostrarLinha, which calls ExibirDadosRegistro to read the linked rows
 * through the document. The selected Id and type live in the document, while two flags in the view
 * tell the user's moves from those made during filling. Column 0 of a list query must be the
 * record's Id.
 */
#include "ReportView.h"

#include "ChildFrame.h"
#include "ConsultaImovel.h"
#include "DatabaseIds.h"
#include "QuoralDoc.h"

#include "db/TextHelpers.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "platform/database/Recordset.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportRecord.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

CRecordsReportControl::CRecordsReportControl(QWidget* parent) : kit::ReportControl(parent) {}

// Clears the header rows first, so there is at most one new-record row. The rows are populated
// last, once the record and the edit setting are in place.
void CRecordsReportControl::MostrarLinhaNovoRegistro()
{
    GetHeaderRecords()->RemoveAll();
    if (kit::ReportRecord* record = GetDataManager()->CreateEmptyRecord())
        GetHeaderRecords()->Add(record);
    ShowHeaderRows(true);
    HeaderRowsAllowEdit(true);
    PopulateHeaderRows();
}

bool CRecordsReportControl::GravarLinhaNovoRegistro()
{
    kit::ReportRow* row = GetFocusedRow();
    kit::ReportRecord* record = row && row->IsHeaderRow() ? row->GetRecord() : nullptr;
    if (!record)
        return false;
    // A refused record returns before the header rows are cleared, which is what keeps the typed
    // values on screen.
    if (!GetDataManager()->AddRecord(record, true))
        return false;
    // A fresh empty row for the next record.
    GetHeaderRecords()->RemoveAll();
    if (kit::ReportRecord* empty = GetDataManager()->CreateEmptyRecord())
        GetHeaderRecords()->Add(empty);
    PopulateHeaderRows();
    return true;
}

QVariant CRecordsReportControl::ValorCampo(int recordIndex, const QString& caption) const
{
    const kit::ReportColumn* column = GetColumns()->FindByCaption(caption);
    if (!column)
        return QVariant();
    return GetRecords()->valueAt(recordIndex, column->GetItemIndex());
}

// A missing column and a null field both come out as 0, which the callers take as no linked row.
int CRecordsReportControl::IdCampo(int recordIndex, const QString& caption) const
{
    return ValorCampo(recordIndex, caption).toInt();
}

// The write happens while GetFocusedRow still names the row being left, as GravarLinhaNovoRegistro
// needs. The result is true even when the write is refused, so the focus is not held back.
bool CRecordsReportControl::OnFocusChanging(kit::ReportRow* newRow, kit::ReportColumn* newColumn)
{
    kit::ReportControl::OnFocusChanging(newRow, newColumn);
    // Leaving the new-record row for a row of the list writes it.
    kit::ReportRow* focused = GetFocusedRow();
    if (focused && focused->IsHeaderRow() && focused->GetRecord() && newRow && !newRow->IsHeaderRow())
        GravarLinhaNovoRegistro();
    return true;
}

void CRecordsReportControl::OnKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        kit::ReportRow* focused = GetFocusedRow();
        if (focused && focused->IsHeaderRow() && focused->GetRecord())
            GravarLinhaNovoRegistro();
    }
    kit::ReportControl::OnKeyDown(event);
}

CReportView::CReportView(fw::Document* doc, QWidget* parent) : kit::ReportView(doc, parent) {}

CReportView::~CReportView() = default;

CQuoralDoc* CReportView::GetDocument() const
{
    return qobject_cast<CQuoralDoc*>(fw::View::GetDocument());
}

void CReportView::OnInitialUpdate()
{
    kit::ReportView::OnInitialUpdate();
    // CarregarRegistros may have built the control already; a second pass would create another one
    // and connect its signals too.
    if (m_wndRecords)
        return;
    m_wndRecords = new CRecordsReportControl(this);
    fw::Dialog::setControlId(m_wndRecords, dbid::IDC_REPORT);
    m_wndRecords->GetReportHeader()->SetAutoColumnSizing(false);
    m_wndRecords->AllowEdit(false);
    m_wndRecords->SetMultipleSelection(true);
    SetReportCtrl(m_wndRecords);
    connect(m_wndRecords, &kit::ReportControl::itemClicked, this, &CReportView::onItemClicked);
    connect(m_wndRecords, &kit::ReportControl::keyDown, this, &CReportView::onKeyDown);
    connect(m_wndRecords, &kit::ReportControl::focusedRowChanged, this, &CReportView::onFocusedRowChanged);
}

// Replaces the list in a fixed order: selection dropped, query remembered, recordset opened, grid
// bound. A closed connection is thrown inside the try, so it empties the list just as a failed
// query does. False without an exception means that the grid did not bind.
bool CReportView::CarregarRegistros(const QString& sqlText, bool newRecordRow, const QVariantList& params,
                                    int tpImovel)
{
    if (!m_wndRecords)
        OnInitialUpdate();
    // The rollback restores the value found here, not plain false. Under RecarregarRegistros the
    // flag was already true and stays true after this method returns, so selecting the old row
    // again is still covered.
    const QScopedValueRollback preenchendo(m_bPreenchendo, true);
    // Other rows, maybe of another table: the Id selected so far names none of them.
    LimparSelecao();
    m_nTpImovel = tpImovel;
    // Kept for RecarregarRegistros, which passes these same members back in by reference. Clearing
    // them in LimparSelecao or LimparRegistros would therefore wipe the query being run.
    m_strSQL = sqlText;
    m_params = params;
    CQuoralDoc* doc = GetDocument();
    auto rs = std::make_shared<sql::Recordset>();
    rs->setCursorLocation(sql::adUseClient);
    try {
        if (!doc || !doc->m_pConnection || !doc->m_pConnection->isOpen())
            throw sql::Error(sql::ADO_E_CLOSED, QStringLiteral("Não foi possível conectar ao Banco de Dados!"));
        rs->Open(sqlText, *doc->m_pConnection, sql::adOpenDynamic, sql::adLockOptimistic, sql::adCmdText, params);
    } catch (...) {
        // A list never shows rows of another query than the one it was asked for.
        LimparRegistros();
        throw;
    }
    m_pRecordset = rs;
    m_wndRecords->ShowHeaderRows(false);
    m_wndRecords->GetDataManager()->SetDataSource(rs);
    const bool bound = m_wndRecords->GetDataManager()->DataBind();
    m_wndRecords->GetReportHeader()->SetAutoColumnSizing(false);
    if (bound && newRecordRow)
        m_wndRecords->MostrarLinhaNovoRegistro();
    return bound;
}

bool CReportView::RecarregarRegistros()
{
    if (m_strSQL.isEmpty())
        return false;
    const QScopedValueRollback preenchendo(m_bPreenchendo, true);
    CQuoralDoc* doc = GetDocument();
    // Must be read before the reload, because CarregarRegistros sets the document's selected Id to
    // 0.
    const int selecionado = doc ? doc->IdSelecionado(m_nTpImovel) : 0;
    const bool bound = CarregarRegistros(m_strSQL, false, m_params, m_nTpImovel);
    if (!bound || selecionado <= 0)
        return bound;
    // Found again by its Id: a row position may now show another record.
    for (int i = 0; i < m_wndRecords->GetRows()->GetCount(); ++i) {
        kit::ReportRow* row = m_wndRecords->GetRows()->GetAt(i);
        kit::ReportRecord* record = row ? row->GetRecord() : nullptr;
        if (record && m_wndRecords->GetRecords()->valueAt(record->GetIndex(), 0).toInt() == selecionado) {
            row->SetSelected(true);
            m_wndRecords->SetFocusedRow(row);
            // Called directly, since the focus change above is ignored while m_bPreenchendo is
            // set. It takes the row position i, not the record index.
            ExibirDadosRegistro(i);
            break;
        }
    }
    return bound;
}

// Returns at once when nothing is selected. Otherwise it resets the Id and type, empties the photo
// strip and blanks the category values; the items themselves stay, as BuildFieldGrid laid them out
// for the table.
void CReportView::LimparSelecao()
{
    CQuoralDoc* doc = GetDocument();
    if (!doc || (doc->m_nIdRegistro == 0 && doc->m_nTpRegistro == 0))
        return;
    doc->m_nIdRegistro = 0;
    doc->m_nTpRegistro = 0;
    m_lstFotos.clear();
    doc->CarregarFotos(m_lstFotos, AppFotosPath(), QString());
    auto* frame = qobject_cast<CChildFrame*>(GetParentFrame());
    if (!frame || !frame->m_bExibirDados)
        return;
    for (kit::PropertyGridItem* category :
         {frame->m_pCategoriaUnidade, frame->m_pCategoriaEndereco, frame->m_pCategoriaEvento,
          frame->m_pCategoriaCondominio, frame->m_pCategoriaVistoria, frame->m_pCategoriaLaudo})
        for (int i = 0; category && i < category->GetChildCount(); ++i)
            category->GetChild(i)->SetValue(QString());
}

void CReportView::LimparRegistros()
{
    const QScopedValueRollback preenchendo(m_bPreenchendo, true);
    LimparSelecao();
    // Closed explicitly because the grid's data manager was given the same shared pointer:
    // resetting the view's copy alone need not end the recordset.
    if (m_pRecordset && m_pRecordset->State() == sql::adStateOpen)
        m_pRecordset->Close();
    m_pRecordset.reset();
    if (m_wndRecords) {
        m_wndRecords->ResetContent();
        m_wndRecords->GetHeaderRecords()->RemoveAll();
        m_wndRecords->ShowHeaderRows(false);
    }
}

int CReportView::IdPrimeiroSelecionado() const
{
    if (!m_wndRecords || m_wndRecords->GetRecords()->GetCount() == 0)
        return 0;
    const kit::ReportSelectedRows selecionadas = m_wndRecords->GetSelectedRows();
    if (selecionadas.GetCount() == 0)
        return 0;
    kit::ReportRecord* record = selecionadas.GetAt(0)->GetRecord();
    return record ? m_wndRecords->GetRecords()->valueAt(record->GetIndex(), 0).toInt() : 0;
}

// Makes the row's record the selected one, then loads its photos and details. The argument is a
// position among the rows, while values are read by the record's own index; the two can differ,
// for example when row 0 shows record 5.
void CReportView::ExibirDadosRegistro(int rowIndex)
{
    CQuoralDoc* doc = GetDocument();
    if (!m_wndRecords || !doc)
        return;
    kit::ReportRow* row = m_wndRecords->GetRows()->GetAt(rowIndex);
    kit::ReportRecord* record = row ? row->GetRecord() : nullptr;
    if (!record)
        return;
    const int r = record->GetIndex();
    const int id = m_wndRecords->GetRecords()->valueAt(r, 0).toInt();
    const int endereco = m_wndRecords->IdCampo(r, QStringLiteral("Id_Endereco"));
    const int evento = m_wndRecords->IdCampo(r, QStringLiteral("Id_Evento"));
    const int condominio = m_wndRecords->IdCampo(r, QStringLiteral("Id_Condominio"));
    const int vistoria = m_wndRecords->IdCampo(r, QStringLiteral("Id_Vistoria"));
    const int laudo = m_wndRecords->IdCampo(r, QStringLiteral("Id_Laudo"));

    m_lstFotos.clear();
    // Set before the reads, so the record counts as the selected one even if its photos or details
    // cannot be read.
    doc->m_nIdRegistro = id;
    doc->m_nTpRegistro = m_nTpImovel;
    // The photo names of the inspection row, read by its key; names that would lead outside
    // the photo folder are left out.
    const QString pasta = AppFotosPath();
    try {
        if (doc->m_pConnection && doc->m_pConnection->isOpen() && vistoria > 0) {
            sql::Statement st = doc->m_pConnection->prepare(
                QStringLiteral("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria WHERE Id = ?"));
            st.bindInt(1, vistoria);
            if (st.step()) {
                // Positions 0 to 3 follow the order of the SELECT. Empty names are skipped, so a
                // row with only the first and third photo gives a list of two.
                for (int i = 0; i < 4; ++i) {
                    const QString nome = st.isNull(i) ? QString() : st.columnText(i);
                    if (!nome.isEmpty() && !PhotoPathInFolder(pasta, nome).isEmpty())
                        m_lstFotos << nome;
                }
            }
        }
    } catch (const sql::Error& e) {
        // Another user's write kept the read out: told once, and nothing more of the record is
        // read now (each read would wait and be refused again).
        if (e.isBusy()) {
            m_lstFotos.clear();
            doc->CarregarFotos(m_lstFotos, pasta, QString());
            fw::MessageBox(e.message(), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return;
        }
        // No photos then; the details still show.
    }
    doc->CarregarFotos(m_lstFotos, pasta, QString());

    auto* frame = qobject_cast<CChildFrame*>(GetParentFrame());
    if (!frame || !frame->m_bExibirDados)
        return;
    // The unit's category was laid out for the document's table: filled only from that table.
    // A read that fails is told once: the categories after it are not read.
    if (CConsultaImovel::Tabela(m_nTpImovel) == doc->m_strTabela && frame->m_pCategoriaUnidade
        && doc->FillFieldGrid(doc->m_strTabela, frame->m_pCategoriaUnidade, id) != sql::S_OK)
        return;
    const std::tuple<const char*, kit::PropertyGridItem*, int> ligadas[] = {
        {"TabAux_Endereco", frame->m_pCategoriaEndereco, endereco},
        {"TabAux_Evento", frame->m_pCategoriaEvento, evento},
        {"TabAux_Condominio", frame->m_pCategoriaCondominio, condominio},
        {"TabAux_Vistoria", frame->m_pCategoriaVistoria, vistoria},
        {"TabAux_Laudo_Avaliacao", frame->m_pCategoriaLaudo, laudo}};
    // A link that matches no row, such as 0 for a record without one, empties its category and
    // returns S_OK, so the loop goes on.
    for (const auto& [tabela, categoria, linha] : ligadas)
        if (categoria && doc->FillFieldGrid(QString::fromLatin1(tabela), categoria, linha) != sql::S_OK)
            return;
}

void CReportView::onItemClicked(kit::ReportRow* row, kit::ReportColumn* column)
{
    if (column)
        mostrarLinha(row, !m_bMostradaNoMovimento);
}

// Up on the first row moves no focus, so the flag is still false and the same record is filled
// again. After a real move the flag is true and the details are not read twice.
void CReportView::onKeyDown(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        mostrarLinha(m_wndRecords->GetFocusedRow(), !m_bMostradaNoMovimento);
}

void CReportView::onFocusedRowChanged(kit::ReportRow* row)
{
    // The details and the photo strip follow the row the user makes current, however it became
    // current (Page Down, a click that only activated the window), not only by the click and the
    // arrows; a row the list makes current while it fills is no choice of the user's.
    if (m_bPreenchendo)
        return;
    mostrarLinha(row, false);
    // The click or key that moved here is the same choice: it does not fill the details twice.
    m_bMostradaNoMovimento = true;
    // A zero timer fires when control is back in the event loop, after the click or key now being
    // handled has sent its own signal. With this as its context, it is dropped if the view is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { m_bMostradaNoMovimento = false; });
}

void CReportView::mostrarLinha(kit::ReportRow* row, bool again)
{
    CQuoralDoc* doc = GetDocument();
    if (!doc || !m_wndRecords || !row || row->IsHeaderRow() || row->IsFooterRow() || !row->GetRecord())
        return;
    const int id = m_wndRecords->GetRecords()->valueAt(row->GetRecord()->GetIndex(), 0).toInt();
    // The type is compared as well because Ids repeat across tables: record 12 of type 1 is not
    // record 12 of type 2.
    if (again || id != doc->m_nIdRegistro || m_nTpImovel != doc->m_nTpRegistro)
        ExibirDadosRegistro(row->GetIndex());
}

