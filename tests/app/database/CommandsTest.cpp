// The frame's and the document's commands: the record form, the windows of the modules, the
// map page, the database's tables and the model import.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"
#include "ItemTreeView.h"

#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "framework/Profile.h"
#include "widgets/Caption.h"
#include "widgets/Splitter.h"

#include <QListWidget>
#include <QTest>

using namespace dbtest;

class ShellCommands : public DatabaseTest {
protected:
    struct Chamada {
        int tipo;
        QString banco;
        QString fotos;
        int id;
        int extra;
    };
    void registrarFormulario()
    {
        registrar(shell::AbrirFormularioImovel, [this](int tipo, QString banco, QString fotos, int* id, int extra) {
            chamadas.push_back({tipo, banco, fotos, *id, extra});
            // The form adds a record meanwhile.
            inserir(tipo);
        });
    }
    std::vector<Chamada> chamadas;
};

// The edit command opens the form of the list's type on the first selected record (0 with no
// selection), then shows the rows the form left.
TEST_F(ShellCommands, EditOpensTheFormOfTheListsType)
{
    registrarFormulario();
    const Ids a = inserir(3);
    const Ids b = inserir(3);
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    // No table listed yet: the command shows disabled and does nothing.
    EXPECT_FALSE(habilitado(dbid::ID_EDITAR));
    frame->SendCommand(dbid::ID_EDITAR);
    EXPECT_TRUE(chamadas.empty());

    selecionar(doc, 3);
    EXPECT_TRUE(habilitado(dbid::ID_EDITAR));
    lista(doc).GetRows()->GetAt(0)->SetSelected(true);
    lista(doc).GetRows()->GetAt(1)->SetSelected(true);
    frame->SendCommand(dbid::ID_EDITAR);
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].tipo, 3);
    EXPECT_EQ(chamadas[0].banco, dbPath);
    EXPECT_EQ(chamadas[0].fotos, app->m_strFotosPath);
    EXPECT_EQ(chamadas[0].id, b.id);
    EXPECT_EQ(chamadas[0].extra, 0);
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 3);

    lista(doc).GetRows()->GetAt(0)->SetSelected(false);
    lista(doc).GetRows()->GetAt(1)->SetSelected(false);
    lista(doc).GetRows()->GetAt(2)->SetSelected(false);
    frame->SendCommand(dbid::ID_EDITAR);
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[1].id, 0);
    (void)a;
}

// Without the company and its professionals the form does not open.
TEST_F(ShellCommands, EditRefusesFormsUntilTheCompanyIsRegistered)
{
    registrarFormulario();
    conn.execute(QStringLiteral("DELETE FROM TabAux_Profissionais WHERE Categoria = 2"));
    inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    boxes.clear();
    doc->GetChildFrame()->SendCommand(dbid::ID_EDITAR);
    EXPECT_TRUE(chamadas.empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls().front().text,
              QStringLiteral("Antes de utilizar o banco de dados, você deverá cadastrar o responsável técnico de sua empresa!"));
}

// A command whose window comes from a module shows disabled until a stand-in is registered,
// through the frame (no active view) and through the document (the list active).
TEST_F(ShellCommands, ModuleWindowsAreEnabledOnlyWhenRegistered)
{
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* frame = doc->GetChildFrame();
    struct Caso {
        int comando;
        shell::AnyKey entrada;
    } casos[] = {
        {dbid::ID_EDITAR, shell::AbrirFormularioImovel},  {dbid::ID_EMPRESAS, shell::EmpresasProfissionais},
        {dbid::ID_PROFISSIONAIS, shell::EmpresasProfissionais}, {dbid::ID_TABELAS_AUXILIARES, shell::TabelasAuxiliares},
        {dbid::ID_TABELAS_ENDERECOS, shell::TabelaEnderecos}, {dbid::ID_GEOCODIFICAR, shell::GeoCodificar},
        {dbid::ID_CONECTAR_WEB, shell::ConectWeb},           {dbid::IDS_TABELA_ENDERECOS, shell::TabelaEnderecos},
        {dbid::IDS_DADOS_AUXILIARES, shell::TabelasAuxiliares},
    };
    for (bool listaAtiva : {false, true}) {
        frame->SetActiveView(listaAtiva ? static_cast<fw::View*>(doc->GetReportView()) : nullptr);
        for (const Caso& c : casos)
            EXPECT_FALSE(habilitado(c.comando)) << c.comando << (listaAtiva ? " (list)" : " (frame)");
    }
    std::vector<int> abertos;
    auto editor = [&abertos](int id) { return [&abertos, id](const sql::Connection&, shell::Requery) { abertos.push_back(id); return 1; }; };
    registrar(shell::AbrirFormularioImovel, [](int, QString, QString, int*, int) {});
    registrar(shell::EmpresasProfissionais, [&abertos](const sql::Connection&, int t, shell::Requery) {
        abertos.push_back(330 + 3 * t);
        return 1;
    });
    registrar(shell::TabelasAuxiliares, editor(dbid::ID_TABELAS_AUXILIARES));
    registrar(shell::TabelaEnderecos, editor(dbid::ID_TABELAS_ENDERECOS));
    registrar(shell::GeoCodificar, [&abertos](const sql::Connection& c) {
        abertos.push_back(c.isOpen() ? dbid::ID_GEOCODIFICAR : 0);
        return 1;
    });
    registrar(shell::ConectWeb, [&abertos] {
        abertos.push_back(dbid::ID_CONECTAR_WEB);
        return 1;
    });
    for (bool listaAtiva : {false, true}) {
        // Without an active view the frame forwards its own buttons' commands to the list and
        // the document answers the rest.
        frame->SetActiveView(listaAtiva ? static_cast<fw::View*>(doc->GetReportView()) : nullptr);
        for (const Caso& c : casos)
            EXPECT_TRUE(habilitado(c.comando)) << c.comando << (listaAtiva ? " (list)" : " (frame)");
    }
    // Through the frame the editors are forwarded to the list, whose document runs them.
    frame->SetActiveView(nullptr);
    for (int id : {dbid::ID_EMPRESAS, dbid::ID_PROFISSIONAIS, dbid::ID_TABELAS_AUXILIARES, dbid::ID_TABELAS_ENDERECOS,
                   dbid::IDS_TABELA_ENDERECOS, dbid::IDS_DADOS_AUXILIARES})
        main->SendCommand(id);
    settle();
    frame->SetActiveView(doc->GetReportView());
    main->SendCommand(dbid::ID_GEOCODIFICAR);
    main->SendCommand(dbid::ID_CONECTAR_WEB);
    EXPECT_EQ(abertos, (std::vector<int>{dbid::ID_EMPRESAS, dbid::ID_PROFISSIONAIS, dbid::ID_TABELAS_AUXILIARES,
                                         dbid::ID_TABELAS_ENDERECOS, dbid::ID_TABELAS_ENDERECOS,
                                         dbid::ID_TABELAS_AUXILIARES, dbid::ID_GEOCODIFICAR, dbid::ID_CONECTAR_WEB}));
    // Commands of the modules that the list's chain does not run stay disabled.
    frame->SetActiveView(nullptr);
    for (int id : {fw::ID_EDIT_FIND, dbid::ID_CRIAR_MODELO, dbid::ID_EXPORTAR_PLANILHAS, dbid::ID_IMPORTAR_PLANILHA,
                   dbid::ID_VISUALIZAR_LAUDO})
        EXPECT_FALSE(habilitado(id)) << id;
}

// The map page of the record selected last, whether above or below the others: host from the
// settings, the address percent-encoded UTF-8, Null as an empty part; no selection says so.
TEST_F(ShellCommands, MapPageOfTheLastSelectedRecord)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES (9100, 'São João & Cia')"));
    Imovel m;
    m.logradouro = 9100;
    m.numero = QStringLiteral("12/B");
    m.tratamento = 99999; // no such treatment: Null in the list
    m.municipio = 26;
    inserir(1);
    inserir(1, m);
    fw::Profile::WriteString(QStringLiteral("Settings"), QStringLiteral("MapasHost"), QStringLiteral("mapas.example.org"));
    fw::LaunchResponder launches;
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    doc->OnExibirEnderecoMapa();
    EXPECT_TRUE(launches.calls().empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls().front().text, QStringLiteral("Selecione o(s) registro(s) na tabela para serem exibidos!"));
    // A click on a row, with Ctrl to add it to the selection; the list shows the newest first.
    CRecordsReportControl& l = lista(doc);
    const auto clicar = [&](int linha, Qt::KeyboardModifiers teclas) {
        QTest::mouseClick(l.viewport(), Qt::LeftButton, teclas, l.visualRect(l.model()->index(linha, 1)).center());
        settle();
    };
    const QString deM = QStringLiteral("/maps/place/Rua++São João & Cia+12/B+São Paulo");
    const QString doOutro = QStringLiteral("/maps/place/Rua+Não informado+Não informado+100+Rio Branco");
    clicar(0, {});
    doc->OnExibirEnderecoMapa();
    ASSERT_EQ(launches.calls().size(), 1u);
    const QUrl url = launches.calls().front().url;
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("mapas.example.org"));
    EXPECT_EQ(url.path(), deM);
    EXPECT_EQ(url.toEncoded(),
              QByteArray("https://mapas.example.org/maps/place/Rua++S%C3%A3o%20Jo%C3%A3o%20&%20Cia+12/B+S%C3%A3o%20Paulo"));
    const struct {
        int primeira, ultima;
        QString path;
    } dois[] = {{0, 1, doOutro}, {1, 0, deM}};
    for (const auto& c : dois) {
        SCOPED_TRACE(c.ultima);
        clicar(c.primeira, {});
        clicar(c.ultima, Qt::ControlModifier);
        ASSERT_EQ(l.GetSelectedRows().GetCount(), 2);
        doc->OnExibirEnderecoMapa();
        EXPECT_EQ(launches.calls().back().url.path(), c.path);
    }
}

// The database's properties list its tables.
TEST_F(ShellCommands, DatabasePropertiesListTheTables)
{
    CQuoralDoc* doc = abrir();
    QStringList tabelas;
    fw::ModalDialogHook hook([&](QDialog* dialog) {
        if (auto* lista = dialog->findChild<QListWidget*>())
            for (int i = 0; i < lista->count(); ++i)
                tabelas << lista->item(i)->text();
        dialog->reject();
    });
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    main->SendCommand(dbid::ID_PROPRIEDADES_BANCO_DADOS);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_TRUE(tabelas.contains(QStringLiteral("TAB_Apartamentos")));
    EXPECT_TRUE(tabelas.contains(QStringLiteral("TabAux_Versao")));
    EXPECT_GT(tabelas.size(), 50);
}

// A model is copied into the models folder, never over a file of the same name.
TEST_F(ShellCommands, ImportedModelNeverReplacesAFile)
{
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    EXPECT_EQ(habilitado(dbid::ID_MODELOS_VANTRO), g_pVantroDocTemplate != nullptr);
    const QString origem = dir.filePath(QStringLiteral("Avaliacao.vtq"));
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("novo");
    f.close();
    const QString destino = dir.filePath(QStringLiteral("Modelos/Avaliacao.vtq"));
    QFile existente(destino);
    ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
    existente.write("antigo");
    existente.close();
    fw::FileDialogResponder files;
    files.answer(origem);
    frame->OnImportarModelo();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls().front().text.startsWith(QStringLiteral("Não foi possível importar o modelo.")));
    ASSERT_TRUE(existente.open(QIODevice::ReadOnly));
    EXPECT_EQ(existente.readAll(), QByteArray("antigo"));
    files.cancel();
    frame->OnImportarModelo();
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// The table tree's column and the task panel's column are switched by their commands; the
// caption's pushpin shows the tree again.
TEST_F(ShellCommands, ColumnsAndTheDataSwitch)
{
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    CMainFrame* principal = GetMainFrame();
    ASSERT_NE(principal, nullptr);
    EXPECT_EQ(frame->m_nTema, principal->m_nControlTheme);
    frame->SendCommand(dbid::ID_LISTA_TABELAS);
    EXPECT_TRUE(frame->m_wndSplitterTabelas->isPaneHidden(0, 0));
    EXPECT_FALSE(principal->m_bTreeView);
    EXPECT_EQ(frame->m_wndCaption->childWindow(), frame->m_pTreeView);
    frame->SendCommand(dbid::ID_LISTA_TABELAS);
    EXPECT_FALSE(frame->m_wndSplitterTabelas->isPaneHidden(0, 0));
    EXPECT_EQ(frame->m_wndCaption->childWindow(), nullptr);
    EXPECT_TRUE(principal->m_bTreeView);

    emit frame->m_pTreeView->GetCaption()->closeClicked();
    EXPECT_TRUE(frame->m_wndSplitterTabelas->isPaneHidden(0, 0));
    emit frame->m_wndCaption->pushPinClicked();
    EXPECT_FALSE(frame->m_wndSplitterTabelas->isPaneHidden(0, 0));

    frame->SendCommand(dbid::ID_BARRA_BANCO_DADOS);
    EXPECT_TRUE(frame->m_wndSplitter->isPaneHidden(0, 0));
    EXPECT_FALSE(principal->m_bTabView);
    frame->SendCommand(dbid::ID_BARRA_BANCO_DADOS);
    EXPECT_FALSE(frame->m_wndSplitter->isPaneHidden(0, 0));

    fw::CmdUI ui(dbid::ID_EXIBIR_DADOS);
    frame->UpdateCommand(ui);
    EXPECT_EQ(ui.check(), 0);
    frame->SendCommand(dbid::ID_EXIBIR_DADOS);
    fw::CmdUI ui2(dbid::ID_EXIBIR_DADOS);
    frame->UpdateCommand(ui2);
    EXPECT_EQ(ui2.check(), 1);
}
