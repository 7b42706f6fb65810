// The document's type selection, list query, detail categories and filter choices.
#include "QuoralDoc.h"

#include "ChildFrame.h"
#include "ConsultaImovel.h"
#include "ReportView.h"

#include "framework/Application.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "framework/WaitCursor.h"
#include "platform/database/WriteRefusal.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportRecord.h"

namespace {

// A value as the detail categories show it: as the record list does (currency with cents).
QString textoCampo(const QVariant& value, sql::ColumnKind kind)
{
    return kit::formatValueCaption(value, kind == sql::ColumnKind::Currency ? 2 : -1);
}

sql::ColumnKind tipoColuna(const sql::Statement& st, int column)
{
    return sql::kindOfDeclaredType(st.columnDeclaredType(column));
}

} // namespace

// Stores the type and table, lays out the frame's choices and categories for them, then lists
// every record. The type goes in first because ExecutarConsulta hands m_nTpImovel on to the view.
void CQuoralDoc::OnSelecionaTabela(int tpImovel)
{
    if (tpImovel < 1 || tpImovel > 10)
        return;
    m_nTpImovel = tpImovel;
    m_strTabela = CConsultaImovel::Tabela(tpImovel);

    CReportView* view = GetReportView();
    if (!view)
        return;
    CChildFrame* frame = GetChildFrame();
    if (frame) {
        // The frame is brought in step before PreencherTiposNegocio, which filters by the frame's
        // m_nTpImovel and not by the document's.
        frame->SincronizarTabela(tpImovel);
        PreencherTiposNegocio();
        // The detail categories follow the new table (the list runs without them too).
        if (frame->m_pCategoriaUnidade) {
            // A database that cannot be read is told once, not once for every category.
            const std::pair<QString, kit::PropertyGridItem*> categorias[] = {
                {m_strTabela, frame->m_pCategoriaUnidade},
                {QStringLiteral("TabAux_Endereco"), frame->m_pCategoriaEndereco},
                {QStringLiteral("TabAux_Laudo_Avaliacao"), frame->m_pCategoriaLaudo},
                {QStringLiteral("TabAux_Evento"), frame->m_pCategoriaEvento},
                {QStringLiteral("TabAux_Condominio"), frame->m_pCategoriaCondominio},
                {QStringLiteral("TabAux_Vistoria"), frame->m_pCategoriaVistoria}};
            for (const auto& [tabela, categoria] : categorias) {
                const int lida = BuildFieldGrid(tabela, categoria);
                // Another user's write keeps the file: the list would wait and be refused again.
                // It shows no rows then, rather than another table's.
                if (lida == sql::DB_E_RESOURCELOCKED) {
                    view->LimparRegistros();
                    return;
                }
                // Another failure, a null category included, ends the layout here but still lets
                // the list query run.
                if (lida != sql::S_OK)
                    break;
            }
        }
    }

    const QString chave = CConsultaImovel::Chave(tpImovel);
    try {
        // "True" keeps every row, and the false flag sorts by the key downwards. With a key K the
        // text ends in WHERE True ORDER BY K DESC, so the highest key comes first.
        ExecutarConsultaOrdenada(chave, CConsultaImovel::Select(tpImovel), CConsultaImovel::From(tpImovel),
                                 QStringLiteral("True"), chave, false);
    } catch (const sql::Error& e) {
        fw::MessageBox(e.message(), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    } catch (const std::exception&) {
        fw::MessageBox(CConsultaImovel::MensagemFalha(tpImovel), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
    // The titles are consecutive strings: types 1 to 10 load ids 139 to 148, so type 3 loads 141.
    // OnFiltrar counts from the same base.
    m_strTituloTabela = fw::LoadString(138 + tpImovel);
    view->setWindowTitle(m_strTituloTabela);
}

void CQuoralDoc::ExecutarConsultaOrdenada(const QString& key, const QString& select, const QString& from,
                                          const QString& where, const QString& sortColumn, bool ascending,
                                          const QVariantList& params)
{
    QString orderBy;
    // DESC is added once, at the end of the text, so it governs only the last name of a list: "A,
    // B" becomes "A, B DESC", with A still ascending.
    if (!sortColumn.isEmpty())
        orderBy = ascending ? sortColumn : sortColumn + QStringLiteral(" DESC");
    ExecutarConsulta(key, select, from, where, orderBy, params);
}

// Stores the parts and the composed text before looking for the view, so the members describe the
// last query asked for even when there is no view or the load throws. The result tells whether the
// list was bound; errors pass through to the caller.
bool CQuoralDoc::ExecutarConsulta(const QString& key, const QString& select, const QString& from, const QString& where,
                                  const QString& orderBy, const QVariantList& params)
{
    fw::WaitCursor wait;
    m_strSelect = select;
    m_strFrom = from;
    m_strWhere = where;
    m_paramsWhere = params;
    m_strOrderBy = orderBy;
    m_strChave = key;
    // The parts go into the text unchanged; values belong in params, one for each placeholder and
    // in the same order.
    m_strSQL = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        m_strSQL += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        m_strSQL += QStringLiteral(" ORDER BY ") + orderBy;

    CReportView* view = GetReportView();
    if (!view)
        return false;
    // The frame gets a readable text with the values filled in, while the statement that runs
    // keeps its placeholders and binds params.
    if (CChildFrame* frame = GetChildFrame())
        frame->DefinirTextoSQL(CConsultaImovel::ComValores(m_strSQL, params));
    return view->CarregarRegistros(m_strSQL, false, params, m_nTpImovel);
}

// Builds the notice for deleted records from their codes. One id 7 gives the singular sentence
// with "7"; 3, 5 and 9 give "3, 5 e 9"; twelve ids give the first ten and " e mais 2". Exactly ten
// are still all named.
QString CQuoralDoc::TextoRegistrosExcluidos(const std::vector<int>& ids)
{
    // A long list names its first codes and counts the rest.
    constexpr std::size_t kNomeados = 10;
    QStringList codigos;
    for (std::size_t i = 0; i < ids.size() && i < kNomeados; ++i)
        codigos << QString::number(ids[i]);
    QString lista;
    if (ids.size() > kNomeados)
        lista = codigos.join(QStringLiteral(", ")) + QStringLiteral(" e mais %1").arg(ids.size() - kNomeados);
    else if (codigos.size() > 1)
        lista = codigos.mid(0, codigos.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + codigos.last();
    else
        lista = codigos.value(0);
    if (ids.size() == 1)
        return QStringLiteral("O imóvel de código %1 não está mais no banco de dados: outro usuário ou programa o excluiu "
                              "depois que a lista foi lida. A lista foi atualizada.")
            .arg(lista);
    return QStringLiteral("Os imóveis de código %1 não estão mais no banco de dados: outro usuário ou programa os "
                          "excluiu depois que a lista foi lida. A lista foi atualizada.")
        .arg(lista);
}

// Tells quietly whether a record is still stored. False comes only from a read that succeeded and
// found no row; a bad id, a type without a table, a closed connection or a failed read gives true,
// as none of them proves a deletion.
bool CQuoralDoc::RegistroGuardado(int tpImovel, int id)
{
    const QString tabela = CConsultaImovel::Tabela(tpImovel);
    if (id <= 0 || tabela.isEmpty() || !m_pConnection || !m_pConnection->isOpen())
        return true;
    try {
        // The selected literal 1 is not null, so a null scalar means that no row matched. A table
        // name cannot be bound, hence the quoting.
        return !m_pConnection->scalar(QStringLiteral("SELECT 1 FROM ") + sql::quoteIdentifier(tabela) + QStringLiteral(" WHERE Id = ?"),
                                      {id})
                    .isNull();
    } catch (const sql::Error&) {
        return true;
    }
}

// Makes the same check as RegistroGuardado, but tells the user and refreshes the list when the row
// is gone. A failed read gives false here and true there, so the two are not interchangeable.
bool CQuoralDoc::RegistroAindaExiste(int tpImovel, int id)
{
    const QString tabela = CConsultaImovel::Tabela(tpImovel);
    if (id <= 0 || tabela.isEmpty() || !m_pConnection || !m_pConnection->isOpen())
        return true;
    try {
        if (!m_pConnection->scalar(QStringLiteral("SELECT 1 FROM ") + sql::quoteIdentifier(tabela) + QStringLiteral(" WHERE Id = ?"),
                                   {id})
                 .isNull())
            return true;
    } catch (const sql::Error& e) {
        // Kept out by another user's write, or the file cannot be read: said in Portuguese, once.
        fw::MessageBox(e.isWorded() ? e.message()
                                    : QStringLiteral("Não foi possível ler o imóvel de código %1: %2.").arg(id).arg(sql::readFailureReason(e)),
                       QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    }
    fw::MessageBox(TextoRegistrosExcluidos({id}), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    // The list shows what is stored now: the record is no longer among its rows.
    if (CReportView* view = GetReportView(); view && view->GetTpImovel() == tpImovel) {
        try {
            view->RecarregarRegistros();
        } catch (const sql::Error& e) {
            fw::MessageBox(e.isWorded() ? e.message()
                                        : QStringLiteral("Não foi possível ler a lista de novo: %1.").arg(sql::readFailureReason(e)),
                           QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        }
    }
    return false;
}

// Lays a category out with one empty, read-only item for each column; FillFieldGrid puts the
// values in later. Database errors are shown here and returned as a code, so callers need not show
// them again.
int CQuoralDoc::BuildFieldGrid(const QString& table, kit::PropertyGridItem* category)
{
    if (!category)
        return sql::E_POINTER;
    try {
        if (!m_pConnection || !m_pConnection->isOpen())
            throw sql::Error(sql::ADO_E_CLOSED, QStringLiteral("Não foi possível conectar ao Banco de Dados!"));
        sql::Recordset rs;
        // WHERE 0 matches no row, yet the opened recordset still carries the fields of the table,
        // which is all the layout needs.
        rs.Open(QStringLiteral("SELECT * FROM ") + sql::quoteIdentifier(table) + QStringLiteral(" WHERE 0"),
                *m_pConnection, sql::adOpenDynamic, sql::adLockReadOnly, sql::adCmdText);
        const int n = rs.fieldCount();
        if (n <= 0)
            return sql::E_FAIL;
        // The old items go only once the new columns are known; a failure before this point leaves
        // the former layout standing.
        category->RemoveAllChildItems();
        for (int i = 0; i < n; ++i) {
            auto* item = category->AddChildItem(new kit::PropertyGridItem(rs.field(i).name, QString()));
            // The ID is the column's position in SELECT *, counted from 0. FillFieldGrid selects
            // the same way and uses it to find the value.
            item->SetID(i);
            item->SetReadOnly(true);
        }
        category->Expand();
        return sql::S_OK;
    } catch (const sql::Error& e) {
        fw::MessageBox(e.message(), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return e.code();
    }
}

// Writes the row with this Id into the items BuildFieldGrid made. The category must have been laid
// out for the same table: values are matched by column position, so another table's values would
// land under the wrong names.
int CQuoralDoc::FillFieldGrid(const QString& table, kit::PropertyGridItem* category, int id)
{
    if (!category)
        return sql::E_POINTER;
    try {
        if (!m_pConnection || !m_pConnection->isOpen())
            throw sql::Error(sql::ADO_E_CLOSED, QStringLiteral("Não foi possível conectar ao Banco de Dados!"));
        // One row, read through its key.
        sql::Statement st = m_pConnection->prepare(QStringLiteral("SELECT * FROM ") + sql::quoteIdentifier(table)
                                                   + QStringLiteral(" WHERE Id = ?"));
        // Parameters count from 1, while the column positions read below count from 0.
        st.bindInt(1, id);
        const bool found = st.step();
        const int n = category->GetChildCount();
        for (int i = 0; i < n; ++i) {
            kit::PropertyGridItem* item = category->GetChild(i);
            const int field = item->GetID();
            // A missing linked row empties its category.
            if (!found || field < 0 || field >= st.columnCount()) {
                item->SetValue(QString());
                continue;
            }
            const sql::ColumnKind kind = tipoColuna(st, field);
            item->SetValue(textoCampo(sql::toKind(st.value(field), kind), kind));
        }
        // A missing row still counts as success, so the caller goes on to the next category.
        return sql::S_OK;
    } catch (const sql::Error& e) {
        fw::MessageBox(e.message(), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return e.code();
    }
}

// Refills the choices for the frame's type from a recordset the document keeps open, narrowed by a
// filter such as TpImovel=3. False means no frame, no open recordset or a failed read.
bool CQuoralDoc::PreencherTiposNegocio()
{
    CChildFrame* frame = GetChildFrame();
    if (!frame)
        return false;
    if (!m_pRsTipoNegocio || m_pRsTipoNegocio->State() != sql::adStateOpen)
        return false;
    try {
        m_pRsTipoNegocio->setFilter(QStringLiteral("TpImovel=%1").arg(frame->m_nTpImovel));
        if (kit::PropertyGridItem* item = frame->m_pItemTipoNegocio) {
            item->RemoveAllConstraints();
            item->SetValue(QString());
            // The blank first choice lets the user pick none; it carries -1 in place of a row's
            // Id.
            item->AddConstraint(QString(), -1);
            for (m_pRsTipoNegocio->MoveFirst(); !m_pRsTipoNegocio->EndOfFile(); m_pRsTipoNegocio->MoveNext())
                item->AddConstraint(m_pRsTipoNegocio->value(u"Tipo Negócio").toString(),
                                    m_pRsTipoNegocio->value(u"Id").toLongLong());
        }
        // The recordset outlives this call, so its next reader must find every row again.
        m_pRsTipoNegocio->setFilter(QString());
        return true;
    } catch (const sql::Error& e) {
        ShowComError(e);
        return false;
    }
}

bool CQuoralDoc::PreencherOrigensInformacao()
{
    CChildFrame* frame = GetChildFrame();
    if (!frame)
        return false;
    if (!m_pRsOrigemInformacao || m_pRsOrigemInformacao->State() != sql::adStateOpen)
        return false;
    try {
        if (kit::PropertyGridItem* item = frame->m_pItemOrigem) {
            item->RemoveAllConstraints();
            item->SetValue(QString());
            item->AddConstraint(QString(), -1);
            // Lifted before the walk, so that a filter left on the recordset cannot hide a row.
            m_pRsOrigemInformacao->setFilter(QString());
            for (m_pRsOrigemInformacao->MoveFirst(); !m_pRsOrigemInformacao->EndOfFile(); m_pRsOrigemInformacao->MoveNext())
                item->AddConstraint(m_pRsOrigemInformacao->value(u"Origem Informação").toString(),
                                    m_pRsOrigemInformacao->value(u"Id").toLongLong());
        }
        return true;
    } catch (const sql::Error& e) {
        ShowComError(e);
        return false;
    }
}

bool CQuoralDoc::PreencherUFs()
{
    CChildFrame* frame = GetChildFrame();
    if (!frame)
        return false;
    if (!m_pRsUF || m_pRsUF->State() != sql::adStateOpen)
        return false;
    try {
        if (kit::PropertyGridItem* item = frame->m_pItemUF) {
            item->RemoveAllConstraints();
            item->SetValue(QString());
            // The blank choice is a single space here, not the empty text used in the two lists
            // above.
            item->AddConstraint(QStringLiteral(" "), -1);
            for (m_pRsUF->MoveFirst(); !m_pRsUF->EndOfFile(); m_pRsUF->MoveNext())
                item->AddConstraint(m_pRsUF->value(u"UF").toString(), m_pRsUF->value(u"Id").toLongLong());
        }
        return true;
    } catch (const sql::Error& e) {
        ShowComError(e);
        return false;
    }
}

// Refills the municipalities of one state, sorted by name. False means only that there is no
// frame: a closed recordset gives true, and so does a failed read, which is shown here.
bool CQuoralDoc::PreencherMunicipios(int idUF)
{
    CChildFrame* frame = GetChildFrame();
    if (!frame)
        return false;
    if (!m_pRsMunicipios || m_pRsMunicipios->State() != sql::adStateOpen)
        return true;
    try {
        m_pRsMunicipios->setSort(QStringLiteral(" Municipio ASC "));
        m_pRsMunicipios->setFilter(QStringLiteral(" [Cod_UF] = %1 ").arg(idUF));
        if (kit::PropertyGridItem* item = frame->m_pItemMunicipio) {
            item->RemoveAllConstraints();
            item->SetValue(QString());
            item->AddConstraint(QStringLiteral(" "), -1);
            // Puts the item on the blank choice, so no municipality of the former state stays
            // picked.
            item->SetCurrentIndex(0);
            for (m_pRsMunicipios->MoveFirst(); !m_pRsMunicipios->EndOfFile(); m_pRsMunicipios->MoveNext())
                item->AddConstraint(m_pRsMunicipios->value(u"Municipio").toString(),
                                    m_pRsMunicipios->value(u"Id").toLongLong());
        }
        m_pRsMunicipios->setFilter(QString());
    } catch (const sql::Error& e) {
        m_pRsMunicipios->setFilter(QString());
        ShowComError(e);
    }
    return true;
}

// Runs the list again with the filter held by the frame, sorted by the key downwards as in
// OnSelecionaTabela. The type, the filter text and its values all come from the frame.
void CQuoralDoc::OnFiltrar()
{
    CReportView* view = GetReportView();
    CChildFrame* frame = GetChildFrame();
    if (!view || !frame)
        return;
    const int t = frame->m_nTpImovel;
    // Nothing to filter before a type is chosen.
    if (t < 1 || t > 10)
        return;
    // The funnel pressed with the list active comes here past the frame: its word is told here.
    if (fw::Application* app = fw::Application::instance(); app && app->triggeringAction())
        frame->AvisarFiltroNaoAdicionado();
    const QString chave = CConsultaImovel::Chave(t);
    const QString titulo = fw::LoadString(138 + t);
    if (view->GetRecordsCtrl().GetRecords()->GetCount() > 1)
        view->LimparRegistros();
    try {
        // m_paramsFiltro must hold the values for the placeholders of m_strFiltro in their order.
        // An empty filter drops the WHERE, which lists the whole table.
        ExecutarConsultaOrdenada(chave, CConsultaImovel::Select(t), CConsultaImovel::From(t), frame->m_strFiltro, chave,
                                 false, frame->m_paramsFiltro);
    } catch (const sql::Error& e) {
        ShowComError(e);
        return;
    } catch (const std::exception&) {
        fw::MessageBox(QStringLiteral("Não foi possível acessar a tabela de dados!"));
    }
    view->setWindowTitle(titulo);
}
