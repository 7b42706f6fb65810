#include "DuplicatasView.h"

#include "DatabaseIds.h"
#include "QuoralDoc.h"
#include "ReportView.h"

#include "framework/Dialog.h"
#include "platform/database/Recordset.h"
#include "platform/database/Types.h"
#include "widgets/ReportColumn.h"

#include <QStringList>

CDuplicatasView::CDuplicatasView(fw::Document* doc, QWidget* parent) : kit::ReportView(doc, parent)
{
    // The delete command acts on this list when it is routed from here.
    onCommand(dbid::ID_EXCLUIR_DADOS, [this] {
        if (CQuoralDoc* d = GetDocument()) {
            d->m_pActiveView = this;
            d->OnCmdMsg(dbid::ID_EXCLUIR_DADOS, fw::CmdPhase::Execute, nullptr);
        }
    });
    onUpdate(fw::ID_EDIT_PASTE, [](fw::CmdUI& ui) { ui.Enable(false); });
    onUpdate(fw::ID_EDIT_CUT, [](fw::CmdUI& ui) { ui.Enable(false); });
}

CDuplicatasView::~CDuplicatasView()
{
    if (CQuoralDoc* doc = GetDocument())
        doc->m_pFrameDuplicatas = nullptr;
}

CQuoralDoc* CDuplicatasView::GetDocument() const
{
    return qobject_cast<CQuoralDoc*>(fw::View::GetDocument());
}

void CDuplicatasView::OnInitialUpdate()
{
    kit::ReportView::OnInitialUpdate();
    if (m_wndRecords)
        return;
    m_wndRecords = new CRecordsReportControl(this);
    fw::Dialog::setControlId(m_wndRecords, dbid::IDC_REPORT);
    m_wndRecords->GetReportHeader()->SetAutoColumnSizing(false);
    m_wndRecords->AllowEdit(false);
    m_wndRecords->SetMultipleSelection(true);
    SetReportCtrl(m_wndRecords);
    CarregarDuplicados();
}

QString CDuplicatasView::ConsultaDuplicados()
{
    // The apartments whose six criteria occur more than once, ordered by the criteria: joined
    // with the groups of the criteria (counted once), not tested row by row against them.
    const QString q = QStringLiteral("[TAB_Apartamentos Consulta Dados]");
    const char* const criterios[] = {"Data_Evento", "Municipio", "Logradouro_Nome", "Numero",
                                     "Area_Privativa_Coberta_Un", "Preco_total"};
    // Texts that differ only in case or accents are the same criterion ("10a" and "10A"), as
    // everywhere the records are searched; the collation leaves numbers and dates alone.
    const QString dobra = QStringLiteral(" COLLATE ") + QLatin1String(sql::kFoldCollation);
    QStringList colunas, nomes, grupo, iguais, ordem;
    for (const char* c : criterios) {
        const QString nome = QString::fromLatin1(c);
        colunas << q + u'.' + nome;
        nomes << u'[' + nome + u']';
        grupo << u'[' + nome + u']' + dobra;
        iguais << q + u'.' + nome + QStringLiteral(" = Tmp.") + nome + dobra;
        // Within a group, the rows whose texts are the same to the letter come together: the
        // deletion keeps one of each such run.
        ordem << q + u'.' + nome + dobra << q + u'.' + nome;
    }
    for (const char* c : {"Id_Evento", "Id_Endereco", "Id_Condominio", "Id_Vistoria", "Id_Laudo", "Id"})
        colunas << q + u'.' + QString::fromLatin1(c);
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + q
           + QStringLiteral(" INNER JOIN (SELECT ") + nomes.join(u',') + QStringLiteral(" FROM ") + q
           + QStringLiteral(" GROUP BY ") + grupo.join(u',') + QStringLiteral(" HAVING Count(*)>1) AS Tmp ON ")
           + iguais.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ") + ordem.join(QStringLiteral(", "));
}

bool CDuplicatasView::CarregarDuplicados()
{
    CQuoralDoc* doc = GetDocument();
    if (!m_wndRecords || !doc || !doc->m_pConnection || !doc->m_pConnection->isOpen())
        return false;
    auto rs = std::make_shared<sql::Recordset>();
    rs->setCursorLocation(sql::adUseClient);
    try {
        rs->Open(ConsultaDuplicados(), *doc->m_pConnection, sql::adOpenDynamic, sql::adLockReadOnly, sql::adCmdText);
    } catch (const sql::Error&) {
        LimparRegistros();
        return false;
    }
    m_pRecordset = rs;
    m_wndRecords->GetDataManager()->SetDataSource(rs);
    const bool bound = m_wndRecords->GetDataManager()->DataBind();
    m_wndRecords->GetReportHeader()->SetAutoColumnSizing(false);
    return bound;
}

void CDuplicatasView::LimparRegistros()
{
    if (m_pRecordset && m_pRecordset->State() == sql::adStateOpen)
        m_pRecordset->Close();
    m_pRecordset.reset();
    if (m_wndRecords)
        m_wndRecords->ResetContent();
}
