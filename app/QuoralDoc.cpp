/*
 * Keeps a document tied to the configured property database, from upgrade and connection through
 * the loading of the lookup lists to their release. A new or opened document builds a connection
 * string, connects, and only on success opens the lists; loading them ends by filling the filter
 * choices and checking the registered company. One static table of member pointers drives opening,
 * reconnecting and releasing the lists, so a list is handled everywhere once it has a row there.
 * The lists and the connection are shared state: code that moves, filters or closes one affects
 * whoever else reads it.
 */
#include "QuoralDoc.h"

#include "ChildFrame.h"
#include "DatabaseIds.h"
#include "DatabaseStrings.h"
#include "DuplicatasView.h"
#include "QuoralApp.h"
#include "ReportView.h"
#include "ShellWindows.h"

#include "db/DatabaseUpgrade.h"
#include "framework/Application.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"


namespace {

using Lista = CQuoralDoc::ListaAuxiliar;

// The lookup lists in load order; the texts are those the lists have always been opened with.
const std::vector<Lista>& listas()
{
    // Each row holds the member that keeps the list, its query and whether it wants a client-side
    // cursor. The order is also the one in which failed tables are named to the user. A member
    // without a row here is neither opened by the loading nor released by the destructor's loop.
    static const std::vector<Lista> table = {
        {&CQuoralDoc::m_pRsTipoLogradouro, "Select * From [TabAux_Tipo_Logradouro]", false},
        {&CQuoralDoc::m_pRsTratamentoLogradouro, "Select * From [TabAux_Tratamento_Logradouro]", false},
        {&CQuoralDoc::m_pRsTipoNegocio, "Select * From [TabAux_Tipo_Negocio]", false},
        {&CQuoralDoc::m_pRsOrigemInformacao, "Select * From [TabAux_Origem_Informacao]", false},
        {&CQuoralDoc::m_pRsTipoUnidade, "Select * From [TabAux_Tipo_Unidade] ", false},
        {&CQuoralDoc::m_pRsATTEProduto, "Select * From [TabAux_ATTE_Produto] ", true},
        {&CQuoralDoc::m_pRsATTELinha, "Select * From [TabAux_ATTE_Linha] ", true},
        {&CQuoralDoc::m_pRsATTEFonte, "Select * From [TabAux_ATTE_Fonte] ", true},
        {&CQuoralDoc::m_pRsUsoPredio, "Select * From [TabAux_Uso_Predio] ", false},
        {&CQuoralDoc::m_pRsCotaGreide, "Select * From [TabAux_Cota_Greide] ", false},
        {&CQuoralDoc::m_pRsPosicaoEdificacao, "Select * From [TabAux_Posicao_Edificacao] ", false},
        {&CQuoralDoc::m_pRsFormaAproximada, "Select * From [TabAux_Forma_Aproximada] ", true},
        {&CQuoralDoc::m_pRsTipoFechamento, "Select * From [TabAux_Tipo_Fechamento] ", false},
        {&CQuoralDoc::m_pRsTipoTeto, "Select * From [TabAux_Tipo_Teto] ", false},
        {&CQuoralDoc::m_pRsInsercaoUnidade, "Select * From [TabAux_Insercao_Unidade] ", false},
        {&CQuoralDoc::m_pRsPosicaoEdificacao2, "Select * From [TabAux_Posicao_Edificacao]", false},
        {&CQuoralDoc::m_pRsPadraoAcabamentos, "Select * From [TabAux_Padrao_Acabamentos]", false},
        {&CQuoralDoc::m_pRsEstadoConservacao, "Select * From [TabAux_Estado_Conservacao]", false},
        {&CQuoralDoc::m_pRsLogradouro, "Select * From [TabAux_Logradouro]", true},
        {&CQuoralDoc::m_pRsUF, "Select * From [TabAux_UF]", false},
        {&CQuoralDoc::m_pRsBairros, "Select * From [TabAux_Bairros]", true},
        {&CQuoralDoc::m_pRsMunicipios, "Select * From [TabAux_Municipios]", true},
        {&CQuoralDoc::m_pRsEmpresas, "Select * From [TabAux_Empresas]", false},
        {&CQuoralDoc::m_pRsProfissionais, "Select * From [TabAux_Profissionais]", true},
        {&CQuoralDoc::m_pRsProfissionaisCategoria, "Select * From [TabAux_Profissionais_Categoria]", true},
        {&CQuoralDoc::m_pRsVistoria, "Select * From [TabAux_Vistoria]", false},
        {&CQuoralDoc::m_pRsInclinacao, "Select * From [TabAux_Inclinacao]", false},
        {&CQuoralDoc::m_pRsSituacao, "Select * From [TabAux_Situacao]", false},
        {&CQuoralDoc::m_pRsSuperficie, "Select * From [TabAux_Superficie]", false},
        {&CQuoralDoc::m_pRsAbsorcaoMercado, "Select * From [TabAux_Absorcao_Mercado]", false},
        {&CQuoralDoc::m_pRsDesempenhoMercado, "Select * From [TabAux_Desempenho_Mercado]", false},
        {&CQuoralDoc::m_pRsNumeroOfertas, "Select * From [TabAux_Numero_Ofertas]", false},
        {&CQuoralDoc::m_pRsNivelDemanda, "Select * From [TabAux_Nivel_Demanda]", false},
        {&CQuoralDoc::m_pRsGrauFundamentacao, "Select * From [TabAux_Grau_Fundamentacao]", false},
        {&CQuoralDoc::m_pRsGrauPrecisao, "Select * From [TabAux_Grau_Precisao]", false},
        {&CQuoralDoc::m_pRsMetodologia, "Select * From [TabAux_Metodologia]", false},
    };
    return table;
}

// The table a list reads: the bracketed name of its text.
QString tabelaDaLista(const Lista& lista)
{
    // For "Select * From [TabAux_UF]" the brackets stand at 14 and 24, so mid(15, 9) gives
    // "TabAux_UF". A text without a bracketed name comes back whole, so a failure still has
    // something to show.
    const QString text = QString::fromLatin1(lista.sql);
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']', open);
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : text;
}

// Handed as a callback to the upgrade and the connection, which report through it and need not
// know how a message is shown.
void mostrarErro(const QString& message)
{
    fw::MessageBox(message, QString(), fw::MB_ICONSTOP);
}

} // namespace

// The reference is to the one static table, so it and its rows stay valid until the program ends.
const std::vector<CQuoralDoc::ListaAuxiliar>& CQuoralDoc::listasAuxiliares()
{
    return listas();
}

// The two forms differ only in the user: for "/d/a.db" the tail is "Dbq=/d/a.db;Uid=Admin;Pwd=;"
// with adminUser and "Dbq=/d/a.db;Uid=;Pwd=;" without it. The path goes in as it is, with no
// quoting.
QString ConnectionStringFor(const QString& dbPath, bool adminUser)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + dbPath
           + (adminUser ? QStringLiteral(";Uid=Admin;Pwd=;") : QStringLiteral(";Uid=;Pwd=;"));
}

CQuoralDoc::CQuoralDoc()
{
    RegisterDatabaseStrings();
    // The result is a pointer to the application's engine pointer and may be null; the document's
    // own pointer then keeps its default value.
    if (SpreadsheetEnginePtr* engine = GetXlsgenEngine())
        m_pXlsEngine = *engine;
    m_strPastaFotos = AppFotosPath();
    registerCommands();
    // The exchange, report and photo modules add their commands of the document (exports,
    // import, reports, photos).
    if (auto hook = shell::windows().Find(shell::DocumentHandlers))
        hook(this);
}

CQuoralDoc::~CQuoralDoc()
{
    // Accessors and lists go before the connection, since they were opened on it and must not
    // outlive it in use.
    m_tabLaudo.CloseAll();
    m_tabVistoria.CloseAll();
    m_tabCondominio.CloseAll();
    m_tabEvento.CloseAll();
    m_tabEndereco.CloseAll();
    // This drops only the document's share of each recordset; the object lives on while someone
    // else holds a pointer to it.
    for (const Lista& lista : listas())
        (this->*lista.member).reset();
    if (m_pConnection)
        m_pConnection->Close();
}

bool CQuoralDoc::OnNewDocument()
{
    // View and frame pointers are cleared before anything can fail, so a reused document never
    // keeps those of its former contents.
    m_pActiveView = nullptr;
    m_pFrameDuplicatas = nullptr;
    if (!fw::Document::OnNewDocument())
        return false;
    m_strPastaFotos = AppFotosPath();
    // When the connection fails, the lists are left as they were (null in a fresh document) and
    // the company check does not run.
    if (ConectarBancoDados(ConnectionStringFor(AppDBPath(), false)))
        CarregarTabelasAuxiliares();
    return true;
}

bool CQuoralDoc::OnOpenDocument(const QString& path)
{
    m_pActiveView = nullptr;
    m_pFrameDuplicatas = nullptr;
    m_strPastaFotos = AppFotosPath();
    // Whatever path the framework passes, the document connects to the configured database.
    const QString cs = ConnectionStringFor(AppDBPath(), true);
    // The upgrade comes before the lists are opened, so that they read the upgraded tables. Its
    // result is not looked at: the connection is tried either way.
    AtualizarBancoDados(path, cs);
    if (ConectarBancoDados(cs))
        CarregarTabelasAuxiliares();
    return true;
}

bool CQuoralDoc::OnSaveDocument(const QString&)
{
    // The path is the database file itself; nothing of the document is ever written there.
    return false;
}

void CQuoralDoc::OnCloseDocument()
{
    m_pFrameDuplicatas = nullptr;
    fw::Document::OnCloseDocument();
}

fw::View* CQuoralDoc::LocalizarVisaoImagem() const
{
    // The search goes from the record list to its frame and from there to the photo view. A
    // missing link, or a view of another class, ends in null.
    if (CChildFrame* frame = GetChildFrame())
        return qobject_cast<fw::View*>(frame->m_pImageView.data());
    return nullptr;
}

fw::View* CQuoralDoc::GetActiveView()
{
    // Each step may be missing (no application, no main window, no active frame), so each is
    // tested before the next is asked.
    fw::Application* app = fw::Application::instance();
    fw::MainFrame* main = app ? app->mainFrame() : nullptr;
    fw::ChildFrame* frame = main ? main->MDIGetActive() : nullptr;
    return frame ? frame->GetActiveView() : nullptr;
}

CReportView* CQuoralDoc::GetReportView() const
{
    return findView<CReportView>();
}

CDuplicatasView* CQuoralDoc::GetDuplicatasView() const
{
    return findView<CDuplicatasView>();
}

CChildFrame* CQuoralDoc::GetChildFrame() const
{
    // The frame is reached through the record list, so a document without that view has no
    // database frame to give, even if another of its frames is open.
    CReportView* view = GetReportView();
    return view ? qobject_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
}

int CQuoralDoc::AtualizarBancoDados(const QString& path, const QString& connectionString)
{
    Q_UNUSED(path)
    m_strConnection = connectionString;
    // The connection object is made once and then reused, whichever of the upgrade and the connect
    // comes first.
    if (!m_pConnection)
        m_pConnection = std::make_shared<sql::Connection>();
    // The db:: prefix is needed: without it the name would resolve to this member function.
    return db::AtualizarBancoDados(*m_pConnection, connectionString, mostrarErro);
}

bool CQuoralDoc::ConectarBancoDados(const QString& connectionString)
{
    m_strConnection = connectionString;
    if (!m_pConnection)
        m_pConnection = std::make_shared<sql::Connection>();
    // Gathers the lists that exist already, for the connect to deal with; on a first connect there
    // are none. The test is on the pointer, not on State(), so a closed recordset can be among
    // them. The raw pointers are borrowed: the members keep ownership.
    std::vector<sql::Recordset*> abertas;
    for (const Lista& lista : listas()) {
        const auto& rs = this->*lista.member;
        if (rs && lista.member != &CQuoralDoc::m_pRsTipoUnidade && lista.member != &CQuoralDoc::m_pRsInsercaoUnidade
            && lista.member != &CQuoralDoc::m_pRsProfissionaisCategoria)
            abertas.push_back(rs.get());
    }
    return db::ConectarBancoDados(*m_pConnection, connectionString, abertas, mostrarErro);
}

bool CQuoralDoc::CarregarTabelasAuxiliares()
{
    // Two lists read TabAux_Posicao_Edificacao, and a table is named once, so if all 36 lists fail
    // the box names 35 tables.
    QStringList falhas;
    QString descricao;
    for (const Lista& lista : listas()) {
        RecordsetPtr& rs = this->*lista.member;
        try {
            // Makes the method repeatable: an existing recordset is kept, so pointers held
            // elsewhere stay good, but it must be closed before it can be opened again. A list
            // that fails stays non-null and closed, so readers have to test State() as well as the
            // pointer.
            if (!rs)
                rs = std::make_shared<sql::Recordset>();
            else if (rs->State() == sql::adStateOpen)
                rs->Close();
            // The cursor location takes effect at Open, so it has to be set while the recordset is
            // closed.
            if (lista.client)
                rs->setCursorLocation(sql::adUseClient);
            // Throwing the same error type sends a missing connection down the ordinary failure
            // path: every list is marked as failed, and the reason is shown once, in the common
            // box.
            if (!m_pConnection || !m_pConnection->isOpen())
                throw sql::Error(sql::ADO_E_CLOSED, QStringLiteral("Não foi possível conectar ao Banco de Dados!"));
            rs->Open(QString::fromLatin1(lista.sql), *m_pConnection, sql::adOpenKeyset, sql::adLockOptimistic,
                     sql::adCmdText);
        } catch (const sql::Error& e) {
            // Each list stands alone: the others still load.
            if (!falhas.contains(tabelaDaLista(lista)))
                falhas << tabelaDaLista(lista);
            // Only the first reason is kept, as later failures often share it.
            if (descricao.isEmpty())
                descricao = e.description().isEmpty() ? e.message() : e.description();
        }
    }
    if (!falhas.isEmpty()) {
        QString text = QStringLiteral("Não foi possível abrir as tabelas auxiliares:\n") + falhas.join(u'\n');
        if (!descricao.isEmpty())
            text += QStringLiteral("\n\n") + descricao;
        fw::MessageBox(text, QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
    // These run even after failures, so each has to cope with a list that is closed. Neither their
    // results nor the company check's change the value returned, which speaks only of the lists.
    PreencherTiposNegocio();
    PreencherOrigensInformacao();
    PreencherUFs();
    VerificarCadastroEmpresa();
    return falhas.isEmpty();
}

bool CQuoralDoc::VerificarCadastroEmpresa()
{
    try {
        if (!m_pRsEmpresas || !m_pRsProfissionais || m_pRsEmpresas->State() != sql::adStateOpen
            || m_pRsProfissionais->State() != sql::adStateOpen)
            throw sql::Error(sql::ADO_E_CLOSED, QStringLiteral("As tabelas de empresas e profissionais não estão abertas."));
        // Rows may have been added or removed since the lists were opened, so both are read again
        // before counting.
        m_pRsEmpresas->Requery();
        m_pRsProfissionais->Requery();
        const long empresas = m_pRsEmpresas->RecordCount();
        // Counts by narrowing the shared list and then clearing the filter: with rows of
        // categories 1, 1 and 2 it gives 2 for category 1 and 1 for category 2.
        auto contarCategoria = [this](int categoria) {
            m_pRsProfissionais->setFilter(QStringLiteral("Categoria = %1").arg(categoria));
            const long n = m_pRsProfissionais->RecordCount();
            m_pRsProfissionais->setFilter(QString());
            return n;
        };
        long representantes = 0;
        long tecnicos = 0;
        // An error between setting and clearing the filter would leave the list narrowed for its
        // other readers, so the filter is cleared here before the error goes on to the outer
        // handler.
        try {
            representantes = contarCategoria(1);
            tecnicos = contarCategoria(2);
        } catch (...) {
            m_pRsProfissionais->setFilter(QString());
            throw;
        }

        // The order is the order of asking, and only the first gap is told. With one company but
        // no people, the representative is asked for now and the technical responsible at a later
        // check. A negative count is taken as none.
        struct Falta {
            bool falta;
            const char* texto;
            fw::CommandId editor;
        } testes[] = {
            {empresas <= 0, "Antes de utilizar o banco de dados, você deverá cadastrar a sua empresa!", dbid::ID_EMPRESAS},
            {representantes <= 0,
             "Antes de utilizar o banco de dados, você deverá cadastrar o representante legal de sua empresa!",
             dbid::ID_PROFISSIONAIS},
            {tecnicos <= 0,
             "Antes de utilizar o banco de dados, você deverá cadastrar o responsável técnico de sua empresa!",
             dbid::ID_PROFISSIONAIS},
        };
        for (const Falta& t : testes) {
            if (!t.falta)
                continue;
            // A command given again while the question stands (a double click, a second command
            // queued behind the first) runs inside the box's loop: it is refused without asking twice.
            if (m_bPerguntandoEmpresa)
                return false;
            m_bPerguntandoEmpresa = true;
            fw::MessageBox(QString::fromUtf8(t.texto));
            m_bPerguntandoEmpresa = false;
            // The editor's command is posted rather than run here, so the caller first gets its
            // false and can give up. Without a record list there is no target, and only the
            // message appears.
            if (CReportView* view = GetReportView())
                fw::postCommand(view, t.editor);
            return false;
        }

        // The company is read at every check, so an edited company is seen at once.
        m_pRsEmpresas->MoveFirst();
        // The counts above ensure there is a row to read. With several companies the first one is
        // used; a check that fails earlier leaves the former values in place.
        m_nIdEmpresa = m_pRsEmpresas->value(u"Id").toInt();
        m_strRazaoSocial = m_pRsEmpresas->value(u"Razao_Social").toString();
        m_strCNPJ = m_pRsEmpresas->value(u"CNPJ").toString();
        m_strCREA = m_pRsEmpresas->value(u"CREA").toString();
        return true;
    } catch (const sql::Error& e) {
        ShowComError(e);
        return false;
    }
}

void ShowComError(const sql::Error& e)
{
    // The four-argument call below goes to another overload, so this does not call itself.
    if (e.isWorded())
        fw::AfxMessageBox(e.message(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    else
        ShowComError(e.code(), e.message(), e.source(), e.description());
}

void CQuoralDoc::CarregarFotos(const QStringList& names, const QString& folder, const QString& unused)
{
    // Does nothing when no module has registered a handler for photos.
    if (auto carregar = shell::windows().Find(shell::CarregarFotos))
        carregar(this, names, folder, unused);
}

QString AppDBPath()
{
    // Read from the application at each call, so a changed setting is seen at the next connect.
    CQuoralApp* app = CQuoralApp::instance();
    return app ? app->m_strDBPath : QString();
}

QString AppFotosPath()
{
    // The document keeps a copy of this in m_strPastaFotos, which follows a change only when a
    // document is next created or opened.
    CQuoralApp* app = CQuoralApp::instance();
    return app ? app->m_strFotosPath : QString();
}

QString AppModelosPath()
{
    // Test the result before joining a file name to it: with an empty folder the name would become
    // a relative path.
    CQuoralApp* app = CQuoralApp::instance();
    return app ? app->m_strModelosPath : QString();
}
