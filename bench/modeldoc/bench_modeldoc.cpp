// The model document against the raw operations under it, each measured once in the same run:
//   1. opening a 64-variable, 64 000-row model until its variable list is painted
//      vs  CDadosModelo::LerModelo of the same file alone;
//   2. command 34209 through the document on the regression tests' synthetic sample (six free
//      variables and the dependent)  vs  a direct Calcula on the same model with a no-op callback;
//   3. the properties' rebuild of the large model (every variable kept, in its order)
//      vs  copying the values of its rows.
//
//   QT_QPA_PLATFORM=offscreen bench_modeldoc [rows=64000] [sample rows=200]
#include "AmostraVendas.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/RegisterModelDocument.h"
#include "model/doc/VantroDoc.h"
#include "model/doc/VantroView.h"

#include "ShellWindows.h"
#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "model/DadosModelo.h"
#include "model/MotorPlanilha.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A model of nv numeric variables (the last the dependent) over the rows of a sample matrix.
bool escreverModelo(const QString& path, const Eigen::MatrixXd& amostra, bool todasTransformacoes)
{
    const int nv = int(amostra.cols());
    const int nd = int(amostra.rows());
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    m.Inicializar(nv, nv, nd, 1, 500);
    CModeloVariaveis& v = m.Variaveis;
    for (int j = 0; j < nv; ++j) {
        v.Nome[size_t(j)] = L"V" + std::to_wstring(j + 1);
        v.Tipo[j] = 1;
        v.Classificacao[j] = j + 1 == nv ? 7 : 1;
        v.Decimais[j] = 2;
    }
    m.Resultados.VarDep = nv - 1;
    m.Identificacao.Nome = L"Bench";
    m.OpcoesRL.Metodo = 1;
    m.OpcoesRL.SeleMod = true;
    for (bool& t : m.OpcoesRL.Transformacoes)
        t = todasTransformacoes;
    m.OpcoesRL.Transformacoes[1] = true;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < nd; ++r)
        d.Linhas[size_t(r)]->Valores = amostra.row(r).transpose();
    if (!d.SalvarModelo(path.toStdString(), true)) {
        std::fprintf(stderr, "could not write %s: %ls\n", qPrintable(path), d.Erro.Texto.c_str());
        return false;
    }
    return true;
}

// The large model's values: distinct, positive, deterministic.
Eigen::MatrixXd amostraGrande(int nd, int nv)
{
    Eigen::MatrixXd a(nd, nv);
    for (int r = 0; r < nd; ++r)
        for (int j = 0; j < nv; ++j)
            a(r, j) = 1.0 + std::fmod(0.6180339887 * (r + 1) * (j + 3), 97.0);
    return a;
}

using ProgressoFn = int (*)(void*, double, double, double, double, int*);
using CalculaFn = bool (*)(CModelo*, CDadosModelo*, void*, ProgressoFn);

int semProgresso(void*, double, double, double, double, int* cancelar)
{
    if (cancelar)
        *cancelar = 0;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int linhas = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 100) : 64000;
    const int linhasAmostra = argc > 2 ? std::max(QString::fromLocal8Bit(argv[2]).toInt(), 20) : 200;
    const int variaveis = 64;

    QTemporaryDir dir;
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
    SpreadsheetLibrary motor;
    if (!motor.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::fprintf(stderr, "spreadsheet engine: %s\n", motor.Error().c_str());
        return 1;
    }
    g_pXlsEngine = motor.CreateEngine();

    const QString grande = dir.filePath(QStringLiteral("grande.vtq"));
    const QString sintetico = dir.filePath(QStringLiteral("sintetico.vtq"));
    {
        QElapsedTimer t;
        t.start();
        if (!escreverModelo(grande, amostraGrande(linhas, variaveis), false) ||
            !escreverModelo(sintetico, AmostraSintetica(linhasAmostra, 7), true))
            return 1;
        std::printf("wrote a %d-variable, %d-row model and a %d-row sample of 6 free variables in %.1f s\n", variaveis,
                    linhas, linhasAmostra, ms(t) / 1000);
    }

    fw::MessageBoxResponder caixas;
    auto app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
    auto* principal = new fw::MainFrame;
    principal->resize(1366, 720);
    principal->show();
    app->setMainFrame(principal);
    RegisterModelDocument();
    const auto fazer = shell::windows().Find(shell::TemplateModelo);
    if (!fazer)
        return 1;
    app->AddDocTemplate(fazer());
    // The options dialog accepts as it stands; the choice of the model that follows is cancelled.
    modeldoc::windows().Register(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return fw::IDOK; });
    modeldoc::windows().Register(modeldoc::Resultados, [](CVantroDoc*, int) { return fw::IDCANCEL; });

    // 1. Open to the painted list, against the reader alone (read before and after the open, the
    //    faster of the two kept, so the file's place in the cache favours neither).
    auto lerSozinho = [&grande]() -> double {
        QElapsedTimer t;
        t.start();
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        if (!d.LerModelo(grande.toStdString()))
            return -1;
        return ms(t);
    };
    double leitura = lerSozinho();
    if (leitura < 0)
        return 1;
    QElapsedTimer t1;
    t1.start();
    auto* doc = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(grande));
    settle();
    CVantroView* lista = doc ? doc->findView<CVantroView>() : nullptr;
    if (!lista)
        return 1;
    const QPixmap tela = lista->GetReportCtrl().grab();
    const double abertura = ms(t1);
    leitura = std::min(leitura, lerSozinho());
    std::printf("1. open to the painted list: %.1f ms (%d rows listed); LerModelo alone: %.1f ms; ratio %.2f\n",
                abertura, lista->GetReportCtrl().GetRecords()->GetCount(), leitura, abertura / leitura);

    // 3. The properties' rebuild, every variable kept in its place, against copying the rows' values.
    {
        modeldoc::CPropModelSheetDados dados;
        dados.Identificacao = doc->m_Modelo.Identificacao;
        dados.Variaveis = doc->m_Modelo.Variaveis;
        for (int j = 0; j < variaveis; ++j)
            dados.Origens.emplace_back(2, j);
        QElapsedTimer t;
        t.start();
        std::vector<Eigen::VectorXd> copia;
        copia.reserve(doc->m_Dados.Linhas.size());
        for (const auto& l : doc->m_Dados.Linhas)
            copia.push_back(l->Valores);
        const double copiar = ms(t);
        QElapsedTimer u;
        u.start();
        const bool ok = doc->AplicarPropriedades(dados);
        const double reconstruir = ms(u);
        const bool iguais = ok && doc->m_Dados.Linhas.size() == copia.size() &&
                            doc->m_Dados.Linhas.back()->Valores == copia.back();
        std::printf("3. properties rebuild: %.1f ms%s; copying the rows' values: %.1f ms; ratio %.2f\n", reconstruir,
                    iguais ? "" : " (the values differ!)", copiar, reconstruir / copiar);
    }
    doc->SetModifiedFlag(false);
    doc->OnCloseDocument();
    settle();

    // 2. The search through the document against a direct Calcula on the same model.
    double direto = 0;
    int modelosDireto = 0;
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        if (!d.LerModelo(sintetico.toStdString()))
            return 1;
        void* h = dlopen((std::string(QUORAL_BIN_DIR) + "/libcorvalt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto calcula = h ? reinterpret_cast<CalculaFn>(dlsym(h, "Calcula")) : nullptr;
        if (!calcula) {
            std::fprintf(stderr, "libcorvalt.so: %s\n", dlerror());
            return 1;
        }
        QElapsedTimer t;
        t.start();
        const bool ok = calcula(&m, &d, nullptr, &semProgresso);
        direto = ms(t);
        modelosDireto = m.Resultados.Ne;
        dlclose(h);
        if (!ok)
            return 1;
    }
    auto* sint = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(sintetico));
    settle();
    if (!sint)
        return 1;
    QElapsedTimer t2;
    t2.start();
    sint->SendCommand(34209);
    settle();
    const double comando = ms(t2);
    std::printf("2. command 34209: %.1f ms (%d models kept%s); direct Calcula: %.1f ms (%d kept); ratio %.2f\n",
                comando, sint->m_Modelo.Resultados.Ne, sint->m_Modelo.Resultados.Calculado > 0 ? "" : ", not calculated!",
                direto, modelosDireto, comando / direto);
    if (!caixas.calls().empty())
        std::printf("   (messages shown: %d, the first \"%s\")\n", int(caixas.calls().size()),
                    qPrintable(caixas.calls().front().text));

    sint->SetModifiedFlag(false);
    sint->OnCloseDocument();
    settle();
    delete principal;
    app.reset();
    settle();
    return 0;
}
