// Deletion of the selected records and of duplicate apartments, with their linked rows.
#include "QuoralDoc.h"

#include "ChildFrame.h"
#include "ConsultaImovel.h"
#include "DatabaseIds.h"
#include "DuplicatasView.h"
#include "QuoralApp.h"
#include "ReportView.h"

#include "db/PhotoStaging.h"

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "platform/database/Types.h"
#include "platform/database/WriteRefusal.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportRecord.h"

#include <QDateTime>
#include <QHash>
#include <QLabel>

namespace {

const char* const kSucesso = "Registro(s) excluído(s) com sucesso!";
const char* const kSemDados = "Não existem dados na tabela selecionada!";
const char* const kSemDuplicados = "Não existem registros duplicados na tabela para serem excluidos!";

// Ids deleted by one statement: few enough for SQLite's parameter limit, many enough to be quick.
constexpr int kLote = 500;

// The Ids of a record of a list, found by the captions of the list's columns; 0 where the list
// has no such column.
CQuoralDoc::IdsRegistro idsDoRegistro(const CRecordsReportControl& lista, int record)
{
    CQuoralDoc::IdsRegistro ids;
    ids.id = lista.IdCampo(record, QStringLiteral("Id"));
    ids.endereco = lista.IdCampo(record, QStringLiteral("Id_Endereco"));
    ids.evento = lista.IdCampo(record, QStringLiteral("Id_Evento"));
    ids.condominio = lista.IdCampo(record, QStringLiteral("Id_Condominio"));
    ids.vistoria = lista.IdCampo(record, QStringLiteral("Id_Vistoria"));
    ids.laudo = lista.IdCampo(record, QStringLiteral("Id_Laudo"));
    return ids;
}

// Two values of a criterion are the same when they have the same type and value: texts exactly,
// character by character (a street name that differs only in case is another record, even where
// the duplicates list shows it in the same group), numbers and dates by value, two empty values
// alike.
bool mesmoValor(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::QDateTime:
        return a.toDateTime() == b.toDateTime();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return a.toDouble() == b.toDouble();
    default:
        return a == b;
    }
}

// " WHERE Id IN (?,?,...)" for the Ids, with their parameters.
QString ondeIds(const std::vector<int>& ids, QVariantList& params)
{
    QString text = QStringLiteral(" WHERE Id IN (");
    params.reserve(qsizetype(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
        params << ids[i];
    }
    return text + u')';
}

void deletarLote(sql::Connection& conn, const QString& tabela, const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    QVariantList params;
    const QString where = ondeIds(ids, params);
    conn.execute(QStringLiteral("DELETE FROM ") + sql::quoteIdentifier(tabela) + where, params);
}

// The records of the Ids as stored now, with the rows each links, by Id.
QHash<int, CQuoralDoc::IdsRegistro> registrosGravados(sql::Connection& conn, const QString& tabela,
                                                      const std::vector<int>& ids)
{
    QHash<int, CQuoralDoc::IdsRegistro> gravados;
    if (ids.empty())
        return gravados;
    QVariantList params;
    const QString where = ondeIds(ids, params);
    sql::Statement st = conn.prepare(QStringLiteral("SELECT Id, Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo FROM ")
                                     + sql::quoteIdentifier(tabela) + where);
    st.bindAll(params);
    while (st.step()) {
        const CQuoralDoc::IdsRegistro r{int(st.columnInt(0)), int(st.columnInt(1)), int(st.columnInt(2)),
                                        int(st.columnInt(3)), int(st.columnInt(4)), int(st.columnInt(5))};
        gravados.insert(r.id, r);
    }
    return gravados;
}

} // namespace

CQuoralDoc::ResultadoExclusao CQuoralDoc::ExcluirRegistros(const QString& connectionString, int tpImovel,
                                                           const std::vector<IdsRegistro>& ids,
                                                           const std::function<bool(int)>& continuar,
                                                           const QString& pastaFotos, std::vector<int>* ausentes)
{
    const QString tabela = CConsultaImovel::Tabela(tpImovel);
    if (tabela.isEmpty())
        throw sql::Error(sql::E_INVALIDARG, QStringLiteral("Tipo de imóvel inválido."));
    sql::Connection conn;
    conn.Open(connectionString);
    sql::Transaction tx(conn);
    // The photos go with their rows, while the write lock is held (see LetUnnamedPhotosGo); a
    // deletion that does not commit puts them back before the lock is let go.
    PhotoStaging apagadas;
    const int total = int(ids.size());
    for (int inicio = 0; inicio < total; inicio += kLote) {
        const int fim = std::min(total, inicio + kLote);
        // The records as stored now, under the write lock: one that another user deleted since the
        // list was read is gone, and its Ids name nothing of it; the rows a record links are those
        // its row names now.
        std::vector<int> pedidos;
        for (int k = inicio; k < fim; ++k)
            if (ids[std::size_t(k)].id > 0)
                pedidos.push_back(ids[std::size_t(k)].id);
        const QHash<int, IdsRegistro> gravados = registrosGravados(conn, tabela, pedidos);
        std::vector<int> lote[6];
        for (int k = inicio; k < fim; ++k) {
            const int id = ids[std::size_t(k)].id;
            if (id <= 0)
                continue;
            const auto gravado = gravados.constFind(id);
            if (gravado == gravados.constEnd()) {
                if (ausentes)
                    ausentes->push_back(id);
                continue;
            }
            const IdsRegistro& r = *gravado;
            const int linked[5] = {r.endereco, r.evento, r.condominio, r.vistoria, r.laudo};
            for (int t = 0; t < 5; ++t)
                if (linked[t] > 0)
                    lote[t].push_back(linked[t]);
            lote[5].push_back(r.id);
        }
        QSet<QString> fotos;
        if (!pastaFotos.isEmpty())
            PhotoNamesOfRows(conn, std::vector<qint64>(lote[3].begin(), lote[3].end()), fotos);
        // The linked rows go first, the property rows last.
        deletarLote(conn, QStringLiteral("TabAux_Endereco"), lote[0]);
        deletarLote(conn, QStringLiteral("TabAux_Evento"), lote[1]);
        deletarLote(conn, QStringLiteral("TabAux_Condominio"), lote[2]);
        deletarLote(conn, QStringLiteral("TabAux_Vistoria"), lote[3]);
        deletarLote(conn, QStringLiteral("TabAux_Laudo_Avaliacao"), lote[4]);
        deletarLote(conn, tabela, lote[5]);
        if (!pastaFotos.isEmpty())
            LetUnnamedPhotosGo(conn, pastaFotos, fotos, apagadas);
        if (continuar && !continuar(fim)) {
            apagadas.Rollback();
            tx.rollback();
            if (ausentes)
                ausentes->clear();
            return ResultadoExclusao::Interrompida;
        }
    }
    tx.commit();
    apagadas.Commit();
    return ResultadoExclusao::Concluida;
}

fw::View* CQuoralDoc::listaAlvo() const
{
    fw::View* active = GetActiveView();
    if (!active || active->GetDocument() != this)
        return nullptr;
    if (qobject_cast<CReportView*>(active) || qobject_cast<CDuplicatasView*>(active))
        return active;
    return nullptr;
}

bool CQuoralDoc::executarExclusao(const QString& titulo, const QString& texto, int tpImovel,
                                  const std::vector<IdsRegistro>& ids)
{
    ResultadoExclusao resultado = ResultadoExclusao::Interrompida;
    std::vector<int> ausentes;
    try {
        fw::Application* app = fw::Application::instance();
        fw::ProgressDialog progresso(titulo, app ? app->mainFrame() : nullptr);
        progresso.label()->setText(texto);
        const QString cs = m_strConnection;
        const QString fotos = m_strPastaFotos;
        progresso.run([&](fw::ProgressReporter& reporter) {
            reporter.setRange(0, int(ids.size()));
            resultado = ExcluirRegistros(
                cs, tpImovel, ids,
                [&reporter](int feitos) {
                    reporter.setValue(feitos);
                    return !reporter.stopRequested();
                },
                fotos, &ausentes);
        });
    } catch (const sql::Error& e) {
        // Told as every route that writes rows tells it; another user's write may end soon.
        const bool ocupado = sql::refusalOf(e.code()) == sql::WriteRefusal::Busy;
        fw::MessageBox(ocupado ? sql::busyText(e, sql::WriteAction::Delete)
                               : QStringLiteral("Não foi possível excluir os registros: %1. Nenhum registro foi excluído.")
                                     .arg(sql::failureReason(e)),
                       QString(), fw::MB_OK | (ocupado ? fw::MB_ICONEXCLAMATION : fw::MB_ICONSTOP));
        return false;
    }
    if (resultado == ResultadoExclusao::Interrompida) {
        fw::MessageBox(QStringLiteral("A exclusão foi interrompida; nenhum registro foi excluído."), QString(),
                       fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    }
    // A record another user deleted since the list was read is told as such, never as deleted here.
    if (ausentes.empty())
        fw::MessageBox(QString::fromUtf8(kSucesso));
    else if (ausentes.size() == ids.size())
        fw::MessageBox(TextoRegistrosExcluidos(ausentes), QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    else
        fw::MessageBox(QString::fromUtf8(kSucesso) + QStringLiteral("\n\n") + TextoRegistrosExcluidos(ausentes),
                       QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    return true;
}

void CQuoralDoc::atualizarListaRegistros()
{
    CReportView* view = GetReportView();
    if (!view)
        return;
    const int tipo = view->GetTpImovel();
    view->LimparRegistros();
    if (tipo >= 1 && tipo <= 10)
        fw::postCommand(view, dbid::ID_TABELA_BASE + tipo);
}

void CQuoralDoc::OnExcluirDados()
{
    m_pActiveView = GetActiveView();
    fw::View* alvo = listaAlvo();
    if (!alvo)
        return;
    auto* lista = qobject_cast<CReportView*>(alvo);
    auto* duplicatas = qobject_cast<CDuplicatasView*>(alvo);
    CRecordsReportControl& controle = lista ? lista->GetRecordsCtrl() : duplicatas->GetRecordsCtrl();
    // The records list deletes rows of the type it shows; the duplicates list holds apartments.
    const int tipo = lista ? lista->GetTpImovel() : 1;
    if (tipo < 1 || tipo > 3)
        return;

    if (controle.GetRecords()->GetCount() == 0) {
        fw::MessageBox(QString::fromUtf8(kSemDados));
        return;
    }
    const kit::ReportSelectedRows selecionadas = controle.GetSelectedRows();
    if (selecionadas.GetCount() == 0) {
        fw::MessageBox(QStringLiteral("Selecione o(s) registro(s) na tabela para serem excluidos!"));
        return;
    }
    if (fw::MessageBox(QStringLiteral("Deseja excluir os dados selecionados?"), QString(),
                       fw::MB_YESNO | fw::MB_ICONQUESTION)
        != fw::IDYES)
        return;

    // The Ids are read before anything is deleted.
    std::vector<IdsRegistro> ids;
    for (kit::ReportRow* row : selecionadas)
        if (kit::ReportRecord* record = row->GetRecord())
            ids.push_back(idsDoRegistro(controle, record->GetIndex()));
    if (!executarExclusao(fw::LoadString(dbid::ID_EXCLUIR_DADOS).section(u'\n', 0, 0),
                          QStringLiteral("Excluindo dados ... Aguarde !"), tipo, ids))
        return;
    if (duplicatas)
        duplicatas->LimparRegistros();
    atualizarListaRegistros();
}

void CQuoralDoc::OnDuplicados()
{
    if (m_pFrameDuplicatas) {
        auto alive = m_pFrameDuplicatas->lifeToken().lock();
        if (alive && *alive) {
            m_pFrameDuplicatas->ActivateFrame();
            return;
        }
        m_pFrameDuplicatas = nullptr;
    }
    if (!GetReportView())
        return;
    auto novaVista = [](fw::Document* doc) -> fw::View* { return new CDuplicatasView(doc); };
    fw::DocTemplate* modelo = nullptr;
    fw::ChildFrame* frame = nullptr;
    CQuoralApp* app = CQuoralApp::instance();
    if (app && app->m_pDuplicatasTemplate) {
        modelo = app->m_pDuplicatasTemplate;
        frame = modelo->CreateNewFrame(this);
    } else if ((modelo = GetDocTemplate())) {
        frame = modelo->CreateNewFrame(this, new fw::ChildFrame, novaVista);
    }
    if (!frame)
        return;
    m_pFrameDuplicatas = frame;
    modelo->InitialUpdateFrame(frame, this, true);
}

void CQuoralDoc::OnExcluirDuplicados()
{
    CDuplicatasView* view = GetDuplicatasView();
    if (!view)
        return;
    CRecordsReportControl& controle = view->GetRecordsCtrl();
    kit::ReportRecords* records = controle.GetRecords();
    if (records->GetCount() == 0) {
        fw::MessageBox(QString::fromUtf8(kSemDados));
        return;
    }
    if (controle.GetRows()->GetCount() == 0) {
        fw::MessageBox(QString::fromUtf8(kSemDuplicados));
        return;
    }

    // Records of a group follow one another: the first of each group stays.
    const char* const criterios[] = {"Data_Evento", "Municipio", "Logradouro_Nome", "Numero",
                                     "Area_Privativa_Coberta_Un", "Preco_total"};
    auto chave = [&](int record) {
        QVariantList valores;
        for (const char* c : criterios)
            valores << controle.ValorCampo(record, QString::fromLatin1(c));
        return valores;
    };
    std::vector<IdsRegistro> duplicados;
    QVariantList grupo = chave(0);
    for (int r = 1; r < records->GetCount(); ++r) {
        const QVariantList valores = chave(r);
        bool igual = true;
        for (int c = 0; c < valores.size() && igual; ++c)
            igual = mesmoValor(valores[c], grupo[c]);
        if (igual)
            duplicados.push_back(idsDoRegistro(controle, r));
        else
            grupo = valores;
    }
    if (duplicados.empty()) {
        fw::MessageBox(QString::fromUtf8(kSemDuplicados));
        return;
    }
    if (fw::MessageBox(QStringLiteral("Deseja excluir todos os dados duplicados?"), QString(),
                       fw::MB_YESNO | fw::MB_ICONQUESTION)
        != fw::IDYES)
        return;
    if (!executarExclusao(QStringLiteral("Excluindo dados duplicados"),
                          QStringLiteral("Excluindo dados duplicados ... Aguarde !"), 1, duplicados))
        return;
    view->LimparRegistros();
    atualizarListaRegistros();
}
