// The document's command map and the commands that open the editors and dialogs of later
// parts, the map page of an address and the list of the database's tables.
#include "QuoralDoc.h"

#include "ChildFrame.h"
#include "DatabaseIds.h"
#include "DuplicatasView.h"
#include "ReportView.h"
#include "ShellWindows.h"

#include "framework/Dialog.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/Profile.h"
#include "platform/database/Catalog.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportRecord.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The tables of the database, in a list the user reads and closes.
class CPropriedadesBancoDlg : public fw::Dialog {
public:
    // The database path is shown only as the tooltip of the label, while the label text carries
    // the number of names in the list. Both are fixed here, so the dialog doesn't follow later
    // changes to the database.
    CPropriedadesBancoDlg(const QString& arquivo, const QStringList& tabelas)
        : fw::Dialog(dbid::IDD_PROPRIEDADES_BANCO)
    {
        setWindowTitle(QStringLiteral("Propriedades Banco de Dados"));
        auto* layout = new QVBoxLayout(this);
        auto* rotulo = new QLabel(QStringLiteral("Tabelas do banco de dados (%1):").arg(tabelas.size()), this);
        rotulo->setToolTip(arquivo);
        layout->addWidget(rotulo);
        m_lista = new QListWidget(this);
        m_lista->addItems(tabelas);
        m_lista->setCurrentRow(0);
        rotulo->setBuddy(m_lista);
        layout->addWidget(m_lista);
        auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        setControlId(botoes->button(QDialogButtonBox::Ok), fw::IDOK);
        layout->addWidget(botoes);
        connectButtons();
        resize(360, 420);
    }
    QListWidget* m_lista;
};

} // namespace

// Binds command ids to handlers, with an update rule next to nearly every one that decides whether
// the command is enabled. The handlers repeat the checks they depend on, so one that is reached
// while its command should be disabled returns without acting.
void CQuoralDoc::registerCommands()
{
    // The handler receives the offset from ID_TABELA_BASE as the property type: the id
    // ID_TABELA_BASE + 3 calls OnSelecionaTabela(3). atualizarListaRegistros posts ids built the
    // same way to reload a list, so the range and the base have to stay in step.
    onCommandRange(dbid::ID_TABELA_APARTAMENTOS, dbid::ID_TABELA_SITIOS_HISTORICOS,
                   [this](fw::CommandId id) { OnSelecionaTabela(id - dbid::ID_TABELA_BASE); });

    // Never saved: the framework's save commands are not offered for the database.
    removeCommand(fw::ID_FILE_SAVE);
    removeCommand(fw::ID_FILE_SAVE_AS);
    onUpdate(fw::ID_FILE_SAVE, [](fw::CmdUI& ui) { ui.Enable(false); });
    onUpdate(fw::ID_FILE_SAVE_AS, [](fw::CmdUI& ui) { ui.Enable(false); });

    // Windows of the modules: disabled while their entry is not registered.
    auto registrada = [this](fw::CommandId, const shell::AnyKey& entry) {
        // The entry is captured by value because the rule outlives this call. Registration and
        // connection are looked up each time the rule runs, so a module registered later, or a
        // database closed meanwhile, changes the state without registering the commands again.
        return [this, entry](fw::CmdUI& ui) {
            ui.Enable(shell::windows().Has(entry) && m_pConnection && m_pConnection->isOpen());
        };
    };
    onCommand(dbid::ID_EMPRESAS, [this] { OnEmpresas(); });
    onUpdate(dbid::ID_EMPRESAS, registrada(dbid::ID_EMPRESAS, shell::EmpresasProfissionais));
    onCommand(dbid::ID_PROFISSIONAIS, [this] { OnProfissionais(); });
    onUpdate(dbid::ID_PROFISSIONAIS, registrada(dbid::ID_PROFISSIONAIS, shell::EmpresasProfissionais));
    onCommand(dbid::ID_TABELAS_AUXILIARES, [this] { OnTabelasAuxiliares(); });
    onUpdate(dbid::ID_TABELAS_AUXILIARES, registrada(dbid::ID_TABELAS_AUXILIARES, shell::TabelasAuxiliares));
    onCommand(dbid::ID_TABELAS_ENDERECOS, [this] { OnTabelasEnderecos(); });
    onUpdate(dbid::ID_TABELAS_ENDERECOS, registrada(dbid::ID_TABELAS_ENDERECOS, shell::TabelaEnderecos));
    onCommand(dbid::ID_GEOCODIFICAR, [this] { OnGeocodificar(); });
    onUpdate(dbid::ID_GEOCODIFICAR, registrada(dbid::ID_GEOCODIFICAR, shell::GeoCodificar));
    onCommand(dbid::ID_CONECTAR_WEB, [this] { OnConectarWeb(); });
    // The one module window that doesn't depend on an open database: OnConectarWeb passes no
    // connection.
    onUpdate(dbid::ID_CONECTAR_WEB, [](fw::CmdUI& ui) { ui.Enable(shell::windows().Has(shell::ConectWeb)); });

    onCommand(dbid::ID_EXIBIR_ENDERECO_MAPA, [this] { OnExibirEnderecoMapa(); });
    // An open records list is enough here; an empty selection is answered with a message by
    // OnExibirEnderecoMapa.
    onUpdate(dbid::ID_EXIBIR_ENDERECO_MAPA, [this](fw::CmdUI& ui) { ui.Enable(GetReportView() != nullptr); });
    onCommand(dbid::ID_PROPRIEDADES_BANCO_DADOS, [this] { OnPropriedadesBancoDados(); });
    onUpdate(dbid::ID_PROPRIEDADES_BANCO_DADOS,
             [this](fw::CmdUI& ui) { ui.Enable(m_pConnection && m_pConnection->isOpen()); });

    onCommand(dbid::ID_EXCLUIR_DADOS, [this] { OnExcluirDados(); });
    // A records list allows deletion for types 1 to 3 only, the same limits OnExcluirDados checks
    // again. The duplicates list has no type to test, so its being the active view is enough.
    onUpdate(dbid::ID_EXCLUIR_DADOS, [this](fw::CmdUI& ui) {
        fw::View* alvo = listaAlvo();
        if (auto* lista = qobject_cast<CReportView*>(alvo))
            ui.Enable(lista->GetTpImovel() >= 1 && lista->GetTpImovel() <= 3);
        else
            ui.Enable(alvo != nullptr);
    });
    onCommand(dbid::ID_DUPLICADOS, [this] { OnDuplicados(); });
    // Type 0 passes as well as type 1, unlike the filter rule below, which starts at 1.
    onUpdate(dbid::ID_DUPLICADOS, [this](fw::CmdUI& ui) {
        CChildFrame* frame = GetChildFrame();
        ui.Enable(frame && frame->m_nTpImovel <= 1);
    });
    // Has no update rule; OnExcluirDuplicados returns by itself when there is no duplicates view.
    onCommand(dbid::ID_EXCLUIR_DUPLICADOS, [this] { OnExcluirDuplicados(); });

    onCommand(dbid::ID_FILTRAR, [this] { OnFiltrar(); });
    onUpdate(dbid::ID_FILTRAR, [this](fw::CmdUI& ui) {
        CChildFrame* frame = GetChildFrame();
        ui.Enable(frame && frame->m_nTpImovel >= 1 && frame->m_nTpImovel <= 10);
    });
}

// Rereads the open auxiliary lists whose SQL names the table in brackets, ignoring case. The
// brackets make the match whole: "TabAux_Evento" finds [TabAux_Evento] but not
// [TabAux_Evento_Tipo]. A query that names several tables is reread for each of them, and one
// written without brackets would never match.
void CQuoralDoc::RequeryListas(const QString& table)
{
    for (const ListaAuxiliar& lista : listasAuxiliares()) {
        const RecordsetPtr& rs = this->*lista.member;
        if (!rs || rs->State() != sql::adStateOpen
            || !QString::fromLatin1(lista.sql).contains(u'[' + table + u']', Qt::CaseInsensitive))
            continue;
        // Caught inside the loop, so a list that fails is reported and the remaining ones are
        // still reread.
        try {
            rs->Requery();
        } catch (const sql::Error& e) {
            ShowComError(e);
        }
    }
}

// Takes 0 for companies and 1 for professionals. The number goes to the editor unchanged and also
// picks the table reread afterwards, where anything but 0 means professionals.
void CQuoralDoc::abrirEmpresasProfissionais(int tabela)
{
    auto editor = shell::windows().Find(shell::EmpresasProfissionais);
    if (!editor || !m_pConnection)
        return;
    // The callback lets the editor name a table to be reread while it is running; the call after
    // it rereads the main table whether or not the editor reported it.
    editor(*m_pConnection, tabela, [this](const QString& table) { RequeryListas(table); });
    // The company check and the forms see the edits at once.
    RequeryListas(tabela == 0 ? QStringLiteral("TabAux_Empresas") : QStringLiteral("TabAux_Profissionais"));
}

void CQuoralDoc::OnEmpresas()
{
    abrirEmpresasProfissionais(0);
}

void CQuoralDoc::OnProfissionais()
{
    abrirEmpresasProfissionais(1);
}

void CQuoralDoc::OnTabelasAuxiliares()
{
    auto editor = shell::windows().Find(shell::TabelasAuxiliares);
    if (editor && m_pConnection)
        editor(*m_pConnection, [this](const QString& table) { RequeryListas(table); });
}

void CQuoralDoc::OnTabelasEnderecos()
{
    auto editor = shell::windows().Find(shell::TabelaEnderecos);
    if (editor && m_pConnection)
        editor(*m_pConnection, [this](const QString& table) { RequeryListas(table); });
}

void CQuoralDoc::OnGeocodificar()
{
    auto dialog = shell::windows().Find(shell::GeoCodificar);
    if (dialog && m_pConnection)
        dialog(*m_pConnection);
}

void CQuoralDoc::OnConectarWeb()
{
    if (auto dialog = shell::windows().Find(shell::ConectWeb))
        dialog();
}

void CQuoralDoc::OnExibirEnderecoMapa()
{
    CReportView* view = GetReportView();
    if (!view)
        return;
    CRecordsReportControl& lista = view->GetRecordsCtrl();
    const kit::ReportSelectedRows selecionadas = lista.GetSelectedRows();
    if (selecionadas.GetCount() == 0) {
        fw::MessageBox(QStringLiteral("Selecione o(s) registro(s) na tabela para serem exibidos!"));
        return;
    }
    // The record selected last decides: the row the user last clicked or moved to, while it is
    // selected (the selection comes top to bottom); else the lowest selected. An empty value
    // (or Null) leaves its place empty.
    kit::ReportRow* ultima = lista.GetFocusedRow();
    // With rows 2, 5 and 9 selected, focus on row 5 maps row 5; focus on an unselected row 12, or
    // on a row that has no record, falls back to row 9.
    if (!ultima || !ultima->IsSelected() || !ultima->GetRecord())
        ultima = selecionadas.GetAt(selecionadas.GetCount() - 1);
    // These are column captions of the list, in the order the address is written. The loop below
    // and the size of partes both count on there being five.
    const char* const campos[] = {"Tipo de Logradouro", "Tratamento", "Logradouro", "Numero", "Municipio"};
    // All five places exist from the start, so the joined text always has four plus signs: "Rua",
    // empty, "Augusta", "100", "Santos" gives "Rua++Augusta+100+Santos".
    QStringList partes(5);
    if (kit::ReportRecord* record = ultima->GetRecord())
        for (int i = 0; i < 5; ++i)
            partes[i] = lista.ValorCampo(record->GetIndex(), QString::fromUtf8(campos[i])).toString();
    const QString host = fw::Profile::GetString(QStringLiteral("Settings"), QStringLiteral("MapasHost"),
                                                QStringLiteral("www.google.com"));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // setPath takes decoded text by default, so a "?", "#" or "%" inside a field stays part of the
    // path instead of starting a query, a fragment or an escape.
    url.setPath(QStringLiteral("/maps/place/") + partes.join(u'+'));
    // The host comes from the settings and may be malformed; QUrl then keeps no host. The message
    // therefore shows the configured text, not what the URL holds.
    if (!url.isValid() || url.host().isEmpty()) {
        fw::MessageBox(QStringLiteral("O endereço do serviço de mapas não é válido: %1").arg(host), QString(),
                       fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    fw::OpenUrl(url);
}

void CQuoralDoc::OnPropriedadesBancoDados()
{
    if (!m_pConnection || !m_pConnection->isOpen())
        return;
    QStringList tabelas;
    try {
        // Names containing "MSys", the mark of Access system tables, are left out. The test
        // respects case and matches anywhere in the name.
        for (const QString& nome : sql::Catalog(*m_pConnection).tables())
            if (!nome.contains(QStringLiteral("MSys")))
                tabelas << nome;
    } catch (const sql::Error& e) {
        // Returning here keeps a partly read list from being shown as the whole database.
        ShowComError(e);
        return;
    }
    CPropriedadesBancoDlg dlg(m_pConnection->path(), tabelas);
    dlg.DoModal();
}
