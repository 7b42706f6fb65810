// The commands of the database frame and its filter grid.
#include "ChildFrame.h"

#include "BairrosDlg.h"
#include "ConsultaImovel.h"
#include "CustomItemBairros.h"
#include "DatabaseIds.h"
#include "FoldersDlg.h"
#include "ItemTreeView.h"
#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "ShellWindows.h"

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "platform/database/Types.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"
#include "widgets/Caption.h"
#include "widgets/PopupMenu.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/Splitter.h"
#include "widgets/TaskPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>
#include <vector>

// Commands bound to a method run in this frame; those given to encaminhar are posted to the record
// list and take their enabled state from its chain. The lambdas read the frame's members each time
// they run, so they follow views that are created or replaced after this registration.
void CChildFrame::registrarComandos()
{
    onCommand(dbid::ID_EDITAR, [this] { OnEditar(); });
    // A record form belongs to a property table: none while no table is listed.
    onUpdate(dbid::ID_EDITAR, [this](fw::CmdUI& ui) {
        // A missing list counts as type 0, which the range test refuses. OnEditar makes the same
        // test again before it uses the number.
        const int tipo = m_pReportView ? m_pReportView->GetTpImovel() : 0;
        ui.Enable(tipo >= 1 && tipo <= 10 && shell::windows().Has(shell::AbrirFormularioImovel));
    });
    // The handler gets the id less ID_TABELA_BASE as the table's number, and the task panel adds
    // the same base back to post these commands. The ids must therefore stay consecutive and in
    // the order of the table numbers.
    onCommandRange(dbid::ID_TABELA_APARTAMENTOS, dbid::ID_TABELA_SITIOS_HISTORICOS,
                   [this](fw::CommandId id) { OnSelecionaTabela(id - dbid::ID_TABELA_BASE); });

    // Commands the record list's chain (the document) runs.
    encaminhar(fw::ID_EDIT_FIND, fw::ID_EDIT_FIND);
    encaminhar(dbid::ID_TABELAS_ENDERECOS, dbid::ID_TABELAS_ENDERECOS);
    encaminhar(dbid::ID_TABELAS_AUXILIARES, dbid::ID_TABELAS_AUXILIARES);
    encaminhar(dbid::ID_EMPRESAS, dbid::ID_EMPRESAS);
    encaminhar(dbid::ID_PROFISSIONAIS, dbid::ID_PROFISSIONAIS);
    // The two ids differ here and in the next two calls: the frame answers the first, while the
    // list's chain is asked about, and sent, the second.
    encaminhar(dbid::ID_CRIAR_MODELO, dbid::ID_EXPORTAR_VANTRO);
    encaminhar(dbid::ID_EXPORTAR_PLANILHAS, dbid::ID_EXPORTAR_BANCO_DADOS);
    encaminhar(dbid::ID_IMPORTAR_PLANILHA, dbid::ID_IMPORTAR_DADOS);

    // The task panel's items, by their ids: the tables select their tree item, the two
    // auxiliary items open their editors.
    onCommandRange(dbid::IDS_BANCO_DADOS, dbid::IDS_BANCO_DADOS + 10, [this](fw::CommandId id) {
        // The offset from IDS_BANCO_DADOS is also the index of the tree item. Offset 0 has no
        // table command, which is why only an index of 1 or more is posted below.
        const int index = id - dbid::IDS_BANCO_DADOS;
        QTreeWidgetItem* item = m_pTreeView ? m_pTreeView->item(index) : nullptr;
        if (!item)
            return;
        // Making the current item of a QTreeWidget current again changes nothing and gives no
        // signal. The table's command is posted directly in that case, so that choosing the same
        // table a second time still acts.
        if (m_pTreeCtrl->currentItem() == item) {
            if (index >= 1)
                fw::postCommand(this, dbid::ID_TABELA_BASE + index);
        } else {
            m_pTreeCtrl->setCurrentItem(item);
        }
    });
    onCommand(dbid::IDS_TABELA_ENDERECOS, [this] { fw::postCommand(this, dbid::ID_TABELAS_ENDERECOS); });
    onUpdate(dbid::IDS_TABELA_ENDERECOS, [this](fw::CmdUI& ui) {
        // The panel's item has no rule of its own: a second CmdUI carrying the id it would post
        // goes through UpdateCommand, and the answer is copied. The item and the real command thus
        // agree, even when the rule of the latter changes.
        fw::CmdUI alvo(dbid::ID_TABELAS_ENDERECOS);
        UpdateCommand(alvo);
        ui.Enable(alvo.enabled());
    });
    onCommand(dbid::IDS_DADOS_AUXILIARES, [this] { fw::postCommand(this, dbid::ID_TABELAS_AUXILIARES); });
    onUpdate(dbid::IDS_DADOS_AUXILIARES, [this](fw::CmdUI& ui) {
        fw::CmdUI alvo(dbid::ID_TABELAS_AUXILIARES);
        UpdateCommand(alvo);
        ui.Enable(alvo.enabled());
    });

    onCommand(dbid::ID_FILTRAR, [this] { OnFiltrar(); });
    onUpdate(dbid::ID_FILTRAR, [this](fw::CmdUI& ui) { ui.Enable(m_nTpImovel >= 1 && m_nTpImovel <= 10); });
    onCommand(dbid::ID_ADICIONAR_FILTRO, [this] { OnAdicionarFiltro(); });
    onCommand(dbid::ID_LIMPAR_FILTRO, [this] { OnLimparFiltro(); });

    onCommand(dbid::ID_CONECTAR_BANCO_DADOS, [this] { OnConectarBancoDados(); });
    onUpdate(dbid::ID_CONECTAR_BANCO_DADOS, [](fw::CmdUI& ui) {
        CQuoralApp* app = CQuoralApp::instance();
        ui.Enable(app && app->m_pDocTemplate);
    });
    onCommand(dbid::ID_MODELOS_VANTRO, [this] { OnImportarModelo(); });
    onUpdate(dbid::ID_MODELOS_VANTRO, [](fw::CmdUI& ui) { ui.Enable(g_pVantroDocTemplate != nullptr); });
    onCommand(dbid::ID_VISUALIZAR_LAUDO, [this] { OnVisualizarLaudo(); });
    // This is the same cast that OnVisualizarLaudo makes, so the command is offered just when
    // there is a view to preview.
    onUpdate(dbid::ID_VISUALIZAR_LAUDO, [this](fw::CmdUI& ui) { ui.Enable(qobject_cast<fw::View*>(m_pImageView)); });
    onCommand(dbid::ID_LISTA_TABELAS, [this] { OnListaTabelas(); });
    onUpdate(dbid::ID_LISTA_TABELAS,
             [this](fw::CmdUI& ui) { ui.SetCheck(m_wndSplitterTabelas && !m_wndSplitterTabelas->isPaneHidden(0, 0)); });
    onCommand(dbid::ID_BARRA_BANCO_DADOS, [this] { OnBarraBancoDados(); });
    onUpdate(dbid::ID_BARRA_BANCO_DADOS,
             [this](fw::CmdUI& ui) { ui.SetCheck(m_wndSplitter && !m_wndSplitter->isPaneHidden(0, 0)); });
    onCommand(dbid::ID_EXIBIR_DADOS, [this] { OnExibirDados(); });
    onUpdate(dbid::ID_EXIBIR_DADOS, [this](fw::CmdUI& ui) { ui.SetCheck(m_bExibirDados); });

    // The database is never saved from its window.
    onUpdate(fw::ID_FILE_SAVE, [](fw::CmdUI& ui) { ui.Enable(false); });
    onUpdate(fw::ID_FILE_SAVE_AS, [](fw::CmdUI& ui) { ui.Enable(false); });
}

// Queues the command for the view and keeps its id in m_encaminhados until the queued call starts.
// The id alone is the key: while it waits, the same command for another view is dropped too. A
// null view is accepted and ignored, so callers can pass m_pReportView untested.
void CChildFrame::postarUmaVez(fw::View* alvo, fw::CommandId id)
{
    // A double click gives the command twice before the view has run it once: the second would
    // run inside the first one's question or dialog. One waits at a time.
    if (!alvo || std::find(m_encaminhados.begin(), m_encaminhados.end(), id) != m_encaminhados.end())
        return;
    m_encaminhados.push_back(id);
    // The call runs later from the event queue, when the frame or the view may already be
    // destroyed. Each is held by a QPointer and tested separately, since one can outlive the
    // other.
    QPointer<CChildFrame> self(this);
    QPointer<fw::View> view(alvo);
    fw::postCall([self, view, id] {
        // The id is released before the view runs the command, not after. The same command can
        // then be queued anew while this one runs, and the frame is not touched once SendCommand
        // has returned, even if the command closed it.
        if (self)
            std::erase(self->m_encaminhados, id);
        if (view)
            view->SendCommand(id);
    });
}

// Binds the frame's command to one of the list's. Nothing is run directly: the handler goes
// through postarUmaVez, which also covers a list that is missing when the command arrives.
void CChildFrame::encaminhar(fw::CommandId id, fw::CommandId toList)
{
    onCommand(id, [this, toList] { postarUmaVez(m_pReportView, toList); });
    // Enabled exactly when the list's chain would run it.
    onUpdate(id, [this, toList](fw::CmdUI& ui) {
        if (!m_pReportView) {
            ui.Enable(false);
            return;
        }
        fw::CmdUI alvo(toList);
        // Two questions are put to the chain: whether something sets the command's state, and
        // whether something would run it. A command with a handler but no update handler is
        // enabled; one whose update handler enables it but which nobody runs stays disabled; one
        // with a handler is disabled only if its update handler explicitly says so.
        const bool temAtualizacao = m_pReportView->OnCmdMsg(toList, fw::CmdPhase::Update, &alvo);
        const bool executa = m_pReportView->OnCmdMsg(toList, fw::CmdPhase::Probe, nullptr);
        ui.Enable(executa && (!temAtualizacao || !alvo.enableChanged() || alvo.enabled()));
    });
}

// Opens the form on the first selected record, then reads the list again. The steps go from the
// company check to the table type, the form's opener and the record itself, and the first one that
// fails ends the command before a form appears.
void CChildFrame::OnEditar()
{
    CQuoralDoc* doc = GetDocument();
    if (!doc || !m_pReportView)
        return;
    if (!doc->VerificarCadastroEmpresa())
        return;
    // The list's own type: its Ids belong to that table.
    const int tipo = m_pReportView->GetTpImovel();
    if (tipo < 1 || tipo > 10)
        return;
    // This is the entry the update handler looks for with Has. It is fetched before the record is
    // checked, so that without a form the database is not asked about the row.
    auto abrir = shell::windows().Find(shell::AbrirFormularioImovel);
    if (!abrir)
        return;
    int id = m_pReportView->IdPrimeiroSelecionado();
    // A row another user deleted since the list was read opens no record, nor another in its place.
    if (!doc->RegistroAindaExiste(tipo, id))
        return;
    abrir(tipo, AppDBPath(), AppFotosPath(), &id, 0);
    // The form may have added, changed or deleted rows and lookup values.
    try {
        m_pReportView->RecarregarRegistros();
        // A lookup recordset that is null or closed is left as it is. An error ends the whole
        // refresh: if the list itself cannot be reloaded, none of the three is queried again, and
        // if one of them fails those after it keep their old rows.
        for (const auto& lista : {doc->m_pRsBairros, doc->m_pRsLogradouro, doc->m_pRsVistoria})
            if (lista && lista->State() == sql::adStateOpen)
                lista->Requery();
    } catch (const sql::Error& e) {
        ShowComError(e);
    }
}

// Lets the user choose other data and photo folders and moves the program to them. Cancelling the
// dialog, or confirming the two paths already in use, leaves the open windows as they are.
void CChildFrame::OnConectarBancoDados()
{
    CQuoralApp* app = CQuoralApp::instance();
    if (!app || !app->m_pDocTemplate)
        return;
    CFoldersDlg dlg;
    // absolutePath drops the last part of the path: for a stored path of /dados/base.db the dialog
    // starts with /dados.
    dlg.m_strDados = QFileInfo(app->m_strDBPath).absolutePath();
    dlg.m_strFotos = QDir::cleanPath(app->m_strFotosPath);
    if (dlg.DoModal() != fw::IDOK)
        return;
    if (dlg.m_strDados == app->m_strDBPath && dlg.m_strFotos == app->m_strFotosPath)
        return;
    app->m_strDBPath = dlg.m_strDados;
    app->m_strFotosPath = dlg.m_strFotos;
    // One database is open at a time: the windows of the one chosen before close, and its file with
    // them, once the chosen one has its window.
    std::vector<QPointer<CQuoralDoc>> anteriores;
    // The open documents are collected before the new one is opened, so that the closing loop
    // works on a fixed set. QPointer entries turn null if a document is destroyed in the meantime,
    // for instance while an earlier one closes.
    for (fw::Document* d : app->documents())
        if (auto* doc = qobject_cast<CQuoralDoc*>(d))
            anteriores.emplace_back(doc);
    fw::Document* novo = app->m_pDocTemplate->OpenDocumentFile(app->m_strDBPath, true, true);
    if (!novo)
        return;
    // The template may hand back a document that was already open, and the comparison with novo
    // keeps that one from being closed. A document already on its way out is not closed a second
    // time.
    for (const QPointer<CQuoralDoc>& doc : anteriores)
        if (doc && doc != novo && !doc->isClosing())
            doc->OnCloseDocument();
}

namespace {

// Writes an imported model as `destino`, a name no file holds: into a private file beside it,
// flushed, then given the name only while no file took it, so that a disk that refuses it leaves
// no part of it and a model another user put there meanwhile stays. 0, or the errno of the step
// that failed (EEXIST: a file holds the name).
int copiarModelo(const QByteArray& bytes, const QString& destino)
{
    // The POSIX calls below take a name in bytes, so the path is converted once to the encoding of
    // the file system and that form is used throughout.
    const std::string alvo = QFile::encodeName(destino).toStdString();
    const files::Writing writing(alvo);
    std::string tmp;
    const int fd = writing.createTemporary(tmp);
    if (fd < 0)
        return errno;
    int e = files::writeAll(fd, bytes.constData(), std::size_t(bytes.size()));
    // The flush is tried only after a complete write, and e keeps the first error from here on.
    // Flushing before the rename is what keeps a crash from leaving the final name on incomplete
    // contents.
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    // The descriptor is closed whatever happened before, or it would leak. Its own error counts
    // only if no earlier step failed: a write that ended in ENOSPC is still reported as ENOSPC.
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0) {
        files::Placed placed;
        // The last callback turns any entry found under the final name into EEXIST and a null
        // pointer into 0. OnImportarModelo relies on that code to tell a name already taken from a
        // disk that failed.
        e = files::putInPlace(tmp, alvo, [] { return true; }, placed,
                              [](const struct stat* existente) { return existente ? EEXIST : 0; });
    }
    // On success the private name no longer needs removing, as the file now bears the final one.
    // After any failure the temporary file is deleted, so the folder keeps no remnant.
    if (e != 0)
        ::unlink(tmp.c_str());
    return e;
}

} // namespace

// Copies a chosen model into the models folder under its own file name and opens the copy, not the
// original. A copy that fails for a known reason gets a message with that reason. The other cases
// share the general message at the end: no models folder, a name already taken, a source that
// cannot be read, or a copy that does not open.
void CChildFrame::OnImportarModelo()
{
    const QString origem =
        fw::GetOpenFileName(QString(), QString(), fw::qtFilter(QStringLiteral("Modelos do Vantro (*.vtq) |*.vtq||")));
    if (origem.isEmpty())
        return;
    // Only the file name is kept: /tmp/casa.vtq becomes casa.vtq inside the models folder.
    const QString destino = QDir(AppModelosPath()).filePath(QFileInfo(origem).fileName());
    QFile entrada(origem);
    // An existing model of that name is never replaced.
    if (!AppModelosPath().isEmpty() && !QFileInfo::exists(destino) && entrada.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = entrada.readAll();
        // The existence test above is only an early answer, since a file may take the name between
        // it and the copy. That case comes back as EEXIST and goes on to the general message,
        // which already speaks of an existing file.
        if (const int e = copiarModelo(bytes, destino); e != 0 && e != EEXIST) {
            fw::MessageBox(QStringLiteral("Não foi possível importar o modelo para \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(destino), QString::fromStdString(files::reasonOf(e))));
            return;
        } else if (e == 0 && g_pVantroDocTemplate && g_pVantroDocTemplate->OpenDocumentFile(destino, true, true)) {
            return;
        }
    }
    fw::MessageBox(QStringLiteral("Não foi possível importar o modelo.\n Verifique se o arquivo de destino já existe ou "
                                  "não está danificado."));
}

void CChildFrame::OnVisualizarLaudo()
{
    auto* fotos = qobject_cast<fw::View*>(m_pImageView);
    if (!fotos)
        return;
    m_wndSplitterLista->SetActivePane(1, 0);
    // The preview is only queued here. The pane is made active, and the view focused and raised,
    // before the preview starts.
    postarUmaVez(fotos, fw::ID_FILE_PRINT_PREVIEW);
    fotos->setFocus();
    fotos->raise();
}

void CChildFrame::OnExibirDados()
{
    // Only the flag changes here. The idle update makes the update handlers run again, and one of
    // them sets the command's check mark from this flag.
    m_bExibirDados = !m_bExibirDados;
    fw::requestIdleUpdate();
}

// Shows the context menu of a task panel group or item. A temporary command target supplies the
// state of the entries, and the choice comes back as an id that OnTaskPanelMenu carries out, so
// the handlers registered here are empty.
void CChildFrame::onTaskPanelRightClick(kit::TaskPanelItem* item, const QPoint& globalPos)
{
    if (!item)
        return;
    const bool grupo = item->IsGroup();
    auto* g = grupo ? static_cast<kit::TaskPanelGroup*>(item) : static_cast<kit::TaskPanelGroupItem*>(item)->GetGroup();
    // What the menu offers for this item, enabled and checked.
    fw::CommandTarget estado;
    for (int id : {fw::ID_EDIT_CUT, fw::ID_EDIT_COPY, fw::ID_EDIT_PASTE, dbid::ID_TASK_DELETE, dbid::ID_TASK_RENAME,
                   dbid::ID_TASK_ADD_TAB, dbid::ID_TASK_LIST_VIEW, dbid::ID_TASK_MOVE_UP, dbid::ID_TASK_MOVE_DOWN})
        estado.onCommand(id, [] {});
    // The position is counted among siblings: groups within the panel, items within their group.
    // With three siblings ultimo is 2, so the one at 0 cannot move up, the one at 2 cannot move
    // down, and the one at 1 can do both.
    const int posicao = item->GetIndex();
    const int ultimo = grupo ? m_wndTaskPanel->GetGroupCount() - 1 : g->GetItemCount() - 1;
    estado.onUpdate(fw::ID_EDIT_PASTE, [](fw::CmdUI& ui) { ui.Enable(kit::TaskPanel::IsClipboardFormatAvailable()); });
    estado.onUpdate(dbid::ID_TASK_MOVE_UP, [posicao](fw::CmdUI& ui) { ui.Enable(posicao > 0); });
    estado.onUpdate(dbid::ID_TASK_MOVE_DOWN, [posicao, ultimo](fw::CmdUI& ui) { ui.Enable(posicao < ultimo); });
    estado.onUpdate(dbid::ID_TASK_LIST_VIEW,
                    [g](fw::CmdUI& ui) { ui.SetCheck(g->GetItemLayout() != kit::TaskItemLayout::ImagesWithText); });
    std::vector<kit::MenuDef> menu = {
        kit::MenuDef(fw::ID_EDIT_CUT, QStringLiteral("Cu&t")),
        kit::MenuDef(fw::ID_EDIT_COPY, QStringLiteral("Cop&y")),
        kit::MenuDef(fw::ID_EDIT_PASTE, QStringLiteral("&Paste")),
        kit::menuSeparator(),
        kit::MenuDef(dbid::ID_TASK_DELETE, grupo ? QStringLiteral("Delete Tab") : QStringLiteral("&Delete")),
        kit::MenuDef(dbid::ID_TASK_RENAME, grupo ? QStringLiteral("Rename Tab") : QStringLiteral("&Rename Item")),
        kit::menuSeparator(),
        kit::MenuDef(dbid::ID_TASK_ADD_TAB, QStringLiteral("&Add Tab")),
        kit::MenuDef(dbid::ID_TASK_LIST_VIEW, QStringLiteral("&List View")),
        kit::menuSeparator(),
        kit::MenuDef(dbid::ID_TASK_MOVE_UP, QStringLiteral("Move &Up")),
        kit::MenuDef(dbid::ID_TASK_MOVE_DOWN, QStringLiteral("Move Do&wn")),
    };
    // The item may leave the panel while the menu is open, which would leave this pointer
    // dangling. The panel is therefore asked whether it still contains the item before it is used.
    // A result of 0 means that nothing was chosen.
    const int escolha = kit::PopupMenu::TrackPopupMenu(menu, globalPos, &estado, this);
    if (escolha && m_wndTaskPanel->contains(item))
        OnTaskPanelMenu(item, escolha);
}

void CChildFrame::OnTaskPanelMenu(kit::TaskPanelItem* item, int command)
{
    // Membership is tested before the first call on the item, because contains needs only the
    // pointer's value, whereas IsGroup needs a live object.
    if (!item || !m_wndTaskPanel->contains(item))
        return;
    const bool grupo = item->IsGroup();
    // Paste and the layout commands act on a whole group: the item itself if it is one, otherwise
    // the group that holds it.
    auto* g = grupo ? static_cast<kit::TaskPanelGroup*>(item) : static_cast<kit::TaskPanelGroupItem*>(item)->GetGroup();
    switch (command) {
    // The copy has to come first, because the item must not be used again once the panel has
    // removed it.
    case fw::ID_EDIT_CUT:
        item->CopyToClipboard();
        m_wndTaskPanel->RemoveItem(item);
        break;
    case fw::ID_EDIT_COPY:
        item->CopyToClipboard();
        break;
    case fw::ID_EDIT_PASTE:
        m_wndTaskPanel->PasteFromClipboard(g);
        break;
    case dbid::ID_TASK_DELETE:
        m_wndTaskPanel->RemoveItem(item);
        break;
    case dbid::ID_TASK_RENAME:
        if (g->GetItemLayout() == kit::TaskItemLayout::Images)
            g->SetItemLayout(kit::TaskItemLayout::Default);
        m_wndTaskPanel->RenameItem(item);
        break;
    case dbid::ID_TASK_ADD_TAB: {
        kit::TaskPanelGroup* novo = m_wndTaskPanel->AddGroup(0);
        m_wndTaskPanel->RenameItem(novo);
        break;
    }
    case dbid::ID_TASK_LIST_VIEW:
        // Layout and icon size change together: ImagesWithText goes with 16 pixel icons and
        // Default with 32. A group in any other layout goes to ImagesWithText first.
        if (g->GetItemLayout() == kit::TaskItemLayout::ImagesWithText) {
            g->SetItemLayout(kit::TaskItemLayout::Default);
            g->SetIconSize(QSize(32, 32));
        } else {
            g->SetItemLayout(kit::TaskItemLayout::ImagesWithText);
            g->SetIconSize(QSize(16, 16));
        }
        break;
    case dbid::ID_TASK_MOVE_UP:
    case dbid::ID_TASK_MOVE_DOWN: {
        // An item at index 2 goes to 1 when moved up and to 3 when moved down. Moving up from 0
        // would give -1, which is dropped below; for the last item the menu disables the move
        // down.
        const int passo = command == dbid::ID_TASK_MOVE_UP ? -1 : 1;
        const int destino = item->GetIndex() + passo;
        if (destino < 0)
            break;
        if (grupo)
            m_wndTaskPanel->MoveGroup(g, destino);
        else
            g->MoveItem(static_cast<kit::TaskPanelGroupItem*>(item), destino);
        break;
    }
    default:
        break;
    }
}

// The filter.

kit::PropertyGrid* CChildFrame::CriarGradeFiltro()
{
    // The grid is built once and later calls return the same one, so the item pointers kept in the
    // members stay valid and the user's choices are not lost.
    if (m_wndFiltro)
        return m_wndFiltro;
    using Item = kit::PropertyGridItem;
    m_wndFiltro = new kit::PropertyGrid;
    m_wndFiltro->setAccessibleName(QStringLiteral("Consulta Tabela de dados"));
    m_wndFiltro->ShowToolBar(true);
    m_wndFiltro->LoadToolBar({dbid::ID_FILTRAR, 0, dbid::ID_ADICIONAR_FILTRO, dbid::ID_LIMPAR_FILTRO, 0,
                              dbid::ID_TABELAS_AUXILIARES});
    m_wndFiltro->SetOwner(this);

    m_pCatEndereco = m_wndFiltro->AddCategory(QStringLiteral("Endereço"));
    m_pItemUF = m_pCatEndereco->AddChildItem(new Item(QStringLiteral("UF")));
    m_pItemMunicipio = m_pCatEndereco->AddChildItem(new Item(QStringLiteral("Município")));
    auto* bairro = new CCustomItemBairros(QStringLiteral("Bairro"));
    // The item receives a function, not a list, so the names are read from the document's database
    // at the moment they are asked for.
    bairro->SetFonteTabela([this] { return nomesBairros(); });
    m_pItemBairro = m_pCatEndereco->AddChildItem(bairro);
    m_pItemUF->SetFlags(Item::HasComboButton);
    m_pItemMunicipio->SetFlags(Item::HasComboButton);
    // The first entry stands for no choice. onFiltroValorAlterado recognises it by its data, -1,
    // and condicaoDoPainel by its index, 0, so it must stay first. The blank entries of the two
    // event lists below work the same way.
    m_pItemUF->AddConstraint(QStringLiteral(" "), -1);

    // Both dates start at the moment the grid is made: a filter always holds a range of dates.
    m_pCatDatas = m_wndFiltro->AddCategory(QStringLiteral("Datas do Evento"));
    // One reading of the clock serves both dates, so they cannot fall on different days if
    // midnight passes between them. The range of a new pane is therefore a single day.
    const QDateTime agora = QDateTime::currentDateTime();
    m_pItemDataDe = new kit::PropertyGridItemDate(QStringLiteral("Data de:"), agora);
    m_pItemDataAte = new kit::PropertyGridItemDate(QStringLiteral("Data até:"), agora);
    for (kit::PropertyGridItemDate* data : {m_pItemDataDe, m_pItemDataAte}) {
        data->SetDateFormat(QStringLiteral("%d/%m/%Y"));
        m_pCatDatas->AddChildItem(data);
    }
    m_pCatDatas->Expand();

    m_pCatEvento = m_wndFiltro->AddCategory(QStringLiteral("Evento"));
    m_pItemOrigem = m_pCatEvento->AddChildItem(new Item(QStringLiteral("Origem Inf.")));
    m_pItemTipoNegocio = m_pCatEvento->AddChildItem(new Item(QStringLiteral("Tipo Negócio")));
    m_pItemOrigem->SetFlags(Item::HasComboButton);
    m_pItemTipoNegocio->SetFlags(Item::HasComboButton);
    m_pItemOrigem->AddConstraint(QString(), -1);
    m_pItemTipoNegocio->AddConstraint(QString(), -1);
    m_pCatEvento->Expand();

    m_pCatFiltro = m_wndFiltro->AddCategory(QStringLiteral("Filtro"));
    m_pItemCampo = m_pCatFiltro->AddChildItem(new Item(QStringLiteral("Campo")));
    m_pItemClassificacao = m_pCatFiltro->AddChildItem(new Item(QStringLiteral("Classificação")));
    m_pItemCriterios = m_pCatFiltro->AddChildItem(new Item(QStringLiteral("Critérios")));
    m_pItemOU = m_pCatFiltro->AddChildItem(new Item(QStringLiteral("OU")));
    m_pItemCampo->SetFlags(Item::HasComboButton);
    m_pItemClassificacao->SetFlags(Item::HasComboButton);
    // The names contain accents and are stored as UTF-8. All three carry the data 0, so a choice
    // can be told apart only by its index, which is what OnAdicionarFiltro reads.
    for (const char* c : {"(não classificado)", "Crescente", "Decrescente"})
        m_pItemClassificacao->AddConstraint(QString::fromUtf8(c), 0);
    m_pCatEndereco->Expand();
    m_pCatFiltro->Expand();

    connect(m_wndFiltro, &kit::PropertyGrid::valueChanged, this,
            [this](kit::PropertyGridItem* item) { onFiltroValorAlterado(item); });
    // Records what the untouched pane asks for, for AvisarFiltroNaoAdicionado to compare with. It
    // has to come after every item and default value is in place, or a new pane would look as if
    // it had been changed.
    std::tie(m_strFiltroPainelNovo, m_paramsFiltroPainelNovo) = condicaoDoPainel();
    return m_wndFiltro;
}

// Gives the neighbourhood names for the pane's list. Without a document or an open connection the
// result is empty; if reading fails halfway, the names read so far are returned.
QStringList CChildFrame::nomesBairros() const
{
    QStringList nomes;
    CQuoralDoc* doc = GetDocument();
    if (!doc || !doc->m_pConnection || !doc->m_pConnection->isOpen())
        return nomes;
    try {
        sql::Statement st = doc->m_pConnection->prepare(
            QStringLiteral("SELECT DISTINCT Bairro FROM TabAux_Bairros WHERE Bairro IS NOT NULL AND Bairro <> ''"));
        while (st.step())
            nomes << st.columnText(0);
    } catch (const sql::Error&) {
        // The table stays empty; names can still be typed.
    }
    return nomes;
}

void CChildFrame::escolherBairros(kit::PropertyGridItem* item)
{
    if (auto* bairros = dynamic_cast<CCustomItemBairros*>(item))
        bairros->OnExpandButton();
}

// Keeps the municipality and neighbourhood in step with the state; changes to other items need
// nothing here. With a state chosen, the document refills the municipalities.
void CChildFrame::onFiltroValorAlterado(kit::PropertyGridItem* item)
{
    if (item != m_pItemUF)
        return;
    const std::optional<qint64> uf = m_pItemUF->GetCurrentData();
    // No data at all and the -1 of the blank entry both mean that no state is chosen.
    if (uf && *uf != -1) {
        if (CQuoralDoc* doc = GetDocument())
            doc->PreencherMunicipios(int(*uf));
        return;
    }
    // No state: no municipality and no neighbourhood either.
    m_pItemMunicipio->RemoveAllConstraints();
    m_pItemMunicipio->AddConstraint(QStringLiteral("\\"), -1);
    m_pItemMunicipio->SetValue(QString());
    m_pItemBairro->RemoveAllConstraints();
    m_pItemBairro->SetValue(QString());
}

// Makes the pane's present condition the filter in force and shows the matching SQL. The condition
// and its values belong together and are replaced in one step; the shown text has the values
// written into it, while m_strFiltro keeps its question marks.
void CChildFrame::MontarFiltro()
{
    std::tie(m_strFiltro, m_paramsFiltro) = condicaoDoPainel();
    DefinirTextoSQL(QStringLiteral("SELECT * From ") + m_strTabela + QStringLiteral(" WHERE (") + TextoFiltro()
                    + QStringLiteral(");"));
}

// Builds the condition from the pane without changing anything. Each question mark added to the
// text has its value appended to params at the same point, so the order of both must stay equal.
// State 5 and municipality 12 give "(TabAux_Endereco.UF = ?) AND (TabAux_Endereco.Municipio = ?)"
// with 5 and 12, followed by the dates and their two values.
std::pair<QString, QVariantList> CChildFrame::condicaoDoPainel() const
{
    QString w;
    QVariantList params;
    // Counts the conditions written so far; above zero, the next one needs an AND in front.
    int n = 0;
    auto escolha = [](kit::PropertyGridItem* item) -> std::optional<qint64> {
        // An index of -1 means nothing selected and 0 is the blank first entry, so neither adds a
        // condition.
        if (!item || item->GetCurrentIndex() < 1)
            return std::nullopt;
        return item->GetCurrentData();
    };
    if (const auto uf = escolha(m_pItemUF)) {
        w += QStringLiteral("(TabAux_Endereco.UF = ?)");
        params << *uf;
        ++n;
    }
    if (const auto municipio = escolha(m_pItemMunicipio)) {
        if (n > 0)
            w += QStringLiteral(" AND ");
        w += QStringLiteral("(TabAux_Endereco.Municipio = ?)");
        params << *municipio;
        ++n;
    }
    if (m_pItemBairro && !m_pItemBairro->GetValue().isEmpty()) {
        const QStringList nomes = CBairrosDlg::Separar(m_pItemBairro->GetValue());
        // The names form one parenthesised group joined by OR, so that the AND around it applies
        // to all of them. After a state, two names give " AND (first OR second) "; with nothing
        // before them the first opens " (" and raises n, so the second still gets its OR.
        for (int k = 1; k <= nomes.size(); ++k) {
            if (n == 0)
                w += QStringLiteral(" (");
            else
                w += k == 1 ? QStringLiteral(" AND (") : QStringLiteral(" OR ");
            // Names compare as the lookup search does: case and accents aside.
            w += QStringLiteral("TabAux_Bairros.Bairro = ? COLLATE ") + QLatin1String(sql::kFoldCollation);
            params << nomes.at(k - 1);
            ++n;
        }
        w += QStringLiteral(") ");
    }
    if (const auto tipo = escolha(m_pItemTipoNegocio)) {
        if (n > 0)
            w += QStringLiteral(" AND ");
        w += QStringLiteral("(TabAux_Evento.Tipo_Negocio = ?)");
        params << *tipo;
        ++n;
    }
    if (const auto origem = escolha(m_pItemOrigem)) {
        if (n > 0)
            w += QStringLiteral(" AND ");
        w += QStringLiteral("(TabAux_Evento.Origem_Informacao = ?)");
        params << *origem;
        ++n;
    }
    // The range of event dates is always part of the filter, in whole days: from the start of
    // the first to the end of the last.
    if (m_pItemDataDe && m_pItemDataAte) {
        if (!w.isEmpty())
            w += QStringLiteral(" AND ");
        w += QStringLiteral("(TabAux_Evento.Data_Evento >= ? AND TabAux_Evento.Data_Evento < ?)");
        // The upper limit is the midnight after the last day and is itself excluded. From 1 to 3
        // March gives at or after 1 March 00:00 and before 4 March 00:00, so an event at 23:59 on
        // the 3rd counts. A first date later than the last one matches nothing.
        params << QDateTime(m_pItemDataDe->GetDate(), QTime(0, 0))
               << QDateTime(m_pItemDataAte->GetDate().addDays(1), QTime(0, 0));
    }
    // This is reached when no choice is made and the date items do not exist, that is, before the
    // grid is built. TRUE keeps the text usable after WHERE.
    if (w.isEmpty())
        w = QStringLiteral("TRUE");
    return {w, params};
}

// Tells the user when the pane's choices differ from the filter in force. It only informs: nothing
// is changed and no result is returned, so OnFiltrar goes on either way.
void CChildFrame::AvisarFiltroNaoAdicionado()
{
    if (!m_wndFiltro)
        return;
    const auto [condicao, valores] = condicaoDoPainel();
    // Both text and values are compared, because states 5 and 7 produce the same text and differ
    // only in the value.
    if (condicao == m_strFiltro && valores == m_paramsFiltro)
        return;
    // TRUE is the text OnLimparFiltro stores for no filter, so the two places must keep the same
    // spelling.
    const bool nenhum = m_strFiltro == QStringLiteral("TRUE");
    // A pane nobody has touched asks for nothing.
    if (nenhum && condicao == m_strFiltroPainelNovo && valores == m_paramsFiltroPainelNovo)
        return;
    fw::MessageBox(nenhum ? QStringLiteral("Nenhum filtro foi adicionado: a tabela mostra todos os registros.\n\nPara "
                                           "filtrar pelas escolhas do painel, clique em \"Adicionar filtro\" e depois "
                                           "em \"Filtrar\".")
                          : QStringLiteral("As escolhas atuais do painel não foram adicionadas ao filtro: a tabela "
                                           "mostra os registros do último filtro adicionado.\n\nPara filtrar por elas, "
                                           "clique em \"Adicionar filtro\" e depois em \"Filtrar\"."),
                   QString(), fw::MB_OK | fw::MB_ICONINFORMATION);
}

QString CChildFrame::TextoFiltro() const
{
    return CConsultaImovel::ComValores(m_strFiltro, m_paramsFiltro);
}

void CChildFrame::OnAdicionarFiltro()
{
    CFiltroItem item;
    // An item that does not exist yet counts as index -1 or as empty text, so the command also
    // works before the grid is built.
    item.nCampo = m_pItemCampo ? m_pItemCampo->GetCurrentIndex() : -1;
    item.nClassificacao = m_pItemClassificacao ? m_pItemClassificacao->GetCurrentIndex() : -1;
    item.strCriterio = m_pItemCriterios ? m_pItemCriterios->GetValue() : QString();
    item.strOu = m_pItemOU ? m_pItemOU->GetValue() : QString();
    m_vecFiltros.push_back(item);
    // The four items are emptied only after their values were copied, leaving the pane ready for
    // the next entry.
    for (kit::PropertyGridItem* i : {m_pItemCampo, m_pItemClassificacao, m_pItemCriterios, m_pItemOU})
        if (i)
            i->SetValue(QString());
    // This replaces the previous condition with the pane's present one; conditions added earlier
    // are not combined with it.
    MontarFiltro();
}

// The notice comes first, while the old rows are still shown. The list is then sent the command
// and works with the filter last added, not with choices still waiting in the pane.
void CChildFrame::OnFiltrar()
{
    AvisarFiltroNaoAdicionado();
    if (m_pReportView)
        fw::postCommand(m_pReportView, dbid::ID_FILTRAR);
}

// Removes the filter and has the list read again. The pane keeps its choices, so a later OnFiltrar
// may point out that they are not part of the filter.
void CChildFrame::OnLimparFiltro()
{
    m_strFiltro = QStringLiteral("TRUE");
    m_paramsFiltro.clear();
    m_vecFiltros.clear();
    DefinirTextoSQL(QStringLiteral("SELECT * From ") + m_strTabela);
    if (m_pReportView)
        fw::postCommand(m_pReportView, dbid::ID_FILTRAR);
}
