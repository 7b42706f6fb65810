#pragma once
// A world for the model document's tests: settings in a temporary folder, the application with
// its main frame, the real spreadsheet engine, the model template registered as the program
// does, and models written by the core's writer into the test's folder. Message boxes, file
// dialogs and outside programs answer from queues; the windows that other modules provide
// are stand-ins registered per test.

#include "model/doc/ModelWindows.h"
#include "model/doc/RegisterModelDocument.h"
#include "model/doc/VantroDoc.h"
#include "model/doc/VantroView.h"
#include "model/doc/VtqChildFrame.h"

#include "ShellWindows.h"
#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Dialog.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "model/DadosModelo.h"
#include "model/MotorPlanilha.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include "../VendasDoze.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace modeltest {

inline SpreadsheetEnginePtr motorTeste()
{
    static SpreadsheetLibrary lib;
    static const bool ok = lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName);
    EXPECT_TRUE(ok) << lib.Error();
    return lib.CreateEngine();
}


// What a test model looks like.
struct Forma {
    int linhas = 12;            // data rows (the sales repeat past twelve)
    int validacao = 0;          // the last rows become validation rows
    int excluidas = 0;          // the first rows are left out of the calculations
    bool texto = true;          // a text variable "Endereço" after the rooms
    int dependente = -1;        // the price's index by default
    std::wstring senha;         // a password (as the file stores it: hashed by the writer)
    int tipoSenha = 1;
};

// Builds the model in memory: area, rooms, [Endereço], price.
inline void montarModelo(CModelo& m, CDadosModelo& d, const Forma& f = Forma())
{
    const int nv = f.texto ? 4 : 3;
    m.Inicializar(nv, 3, f.linhas, 1, 50);
    CModeloVariaveis& v = m.Variaveis;
    if (f.texto) {
        v.Nome = {L"Área", L"Quartos", L"Endereço", L"Preço"};
        v.Tipo << 1, 1, 2, 1;
        v.Classificacao << 1, 2, 8, 7;
        v.Decimais << 2, 0, 0, 2;
    } else {
        v.Nome = {L"Área", L"Quartos", L"Preço"};
        v.Tipo << 1, 1, 1;
        v.Classificacao << 1, 2, 7;
        v.Decimais << 2, 0, 2;
    }
    m.Resultados.VarDep = f.dependente >= 0 ? f.dependente : nv - 1;
    m.Identificacao.Nome = L"Vendas";
    m.Identificacao.Descricao = L"Doze vendas";
    m.OpcoesRL.Metodo = 1;
    m.OpcoesRL.SeleMod = true;
    for (bool& t : m.OpcoesRL.Transformacoes)
        t = true;
    if (!f.senha.empty()) {
        m.Senha = f.senha;
        m.Protegido = true;
        m.TipoSenha = f.tipoSenha;
    }
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < f.linhas; ++r) {
        const int k = r % 12;
        // Repeated sales differ a little, so that no two rows are equal.
        const double ajuste = 1.0 + 0.001 * (r / 12);
        d.Linhas[r]->Valores << kArea[k] * ajuste, kQuartos[k], kPreco[k] * ajuste;
        if (f.texto)
            d.Linhas[r]->Textos[0] = L"Rua " + std::to_wstring(r + 1);
    }
    d.LinhasProjecao[0]->Valores.head(3) << 1000, 3, 0;
    for (int r = 0; r < f.excluidas; ++r)
        d.ExcluirLinha(r);
    for (int r = f.linhas - f.validacao; r < f.linhas; ++r)
        d.SetRowKind(r, 1);
    m.Resultados.NdValid = f.validacao;
}

// A small workbook the engine writes at `path`: sheet "Dados", "Área" and "Preço" over 29 rows.
inline QString livroPequeno(const QString& path)
{
    SpreadsheetWorkbookPtr wb = g_pXlsEngine->Create(path.toStdString());
    SpreadsheetWorksheetPtr ws = wb->AddWorksheet("Dados");
    ws->PutText(1, 1, "Área");
    ws->PutText(1, 2, "Preço");
    for (int r = 2; r <= 30; ++r) {
        ws->PutReal(r, 1, 50.0 + r);
        ws->PutReal(r, 2, 1000.0 * r);
    }
    wb->Close();
    return path;
}

class ModelDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
        g_pXlsEngine = motorTeste();
        ASSERT_TRUE(g_pXlsEngine);
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
        main = new fw::MainFrame;
        main->resize(1200, 800);
        main->show();
        app->setMainFrame(main);
        RegisterModelDocument();
        const auto make = shell::windows().Find(shell::TemplateModelo);
        ASSERT_TRUE(make);
        app->AddDocTemplate(make());
        ASSERT_NE(g_pVantroDocTemplate, nullptr);
        // The notices the main window gets, in order.
        for (const int id : {34100, 34101, 34102})
            main->onCommand(id, [this, id] { notices.push_back(id); });
    }

    void TearDown() override
    {
        for (fw::Document* d : app->documents()) {
            d->SetModifiedFlag(false);
            d->OnCloseDocument();
        }
        flush();
        for (const modeldoc::AnyKey& entry : registered)
            modeldoc::windows().Unregister(entry);
        delete main.data();
        app.reset();
        flush();
        fw::setProgramFolder(QString());
        fw::Profile::setFileName(QString());
        g_pActiveModelDoc = nullptr;
    }

    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Registers a stand-in for another module's entry for this test.
    template <class Signature>
    void registrar(const modeldoc::Key<Signature>& key, std::type_identity_t<std::function<Signature>> entry)
    {
        modeldoc::windows().Register(key, std::move(entry));
        registered.push_back(key);
    }

    // Writes a model with the core's writer and returns its path.
    QString escrever(const QString& name, const Forma& f = Forma(),
                     const std::function<void(CModelo&, CDadosModelo&)>& ajustar = {})
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        montarModelo(m, d, f);
        if (ajustar)
            ajustar(m, d);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(d.SalvarModelo(path.toStdString(), true)) << QString::fromStdWString(d.Erro.Texto).toStdString();
        return path;
    }

    CVantroDoc* abrir(const QString& path)
    {
        auto* doc = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(path));
        flush();
        return doc;
    }

    CVantroDoc* abrirModelo(const QString& name = QStringLiteral("vendas.vtq"), const Forma& f = Forma())
    {
        return abrir(escrever(name, f));
    }

    static CVantroView* lista(CVantroDoc* doc) { return doc ? doc->findView<CVantroView>() : nullptr; }

    // Runs a command through the document's own chain, as the ribbon does for the active model.
    static bool comando(CVantroDoc* doc, int id) { return doc->SendCommand(id); }
    // Whether the update pass shows the command enabled on the document.
    static bool habilitado(CVantroDoc* doc, int id)
    {
        fw::CmdUI ui(id);
        doc->UpdateCommand(ui);
        return ui.enabled();
    }

    QTemporaryDir dir;
    std::unique_ptr<fw::Application> app;
    QPointer<fw::MainFrame> main;
    std::vector<int> notices;
    std::vector<modeldoc::AnyKey> registered;
    fw::MessageBoxResponder boxes;
    fw::FileDialogResponder files;
    fw::LaunchResponder launches;
};

// A plain view that stands in for a window another module provides.
class ViewSubstituta : public fw::View {
public:
    explicit ViewSubstituta(fw::Document* doc) : fw::View(doc) {}
};

// A stand-in editor that records when the document asks for its edits.
class EditorSubstituto : public fw::View, public modeldoc::IEditorModelo {
public:
    explicit EditorSubstituto(fw::Document* doc, int* salvos) : fw::View(doc), m_salvos(salvos) {}
    bool SalvarDados(QString&) override { return ++*m_salvos, true; }

private:
    int* m_salvos;
};

}  // namespace modeltest
