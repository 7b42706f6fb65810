// The workbook export and import and the web transfers when the system refuses thread starts (a
// machine at its thread limit): each start of a command refused in turn, alone and with every later
// one, gives what the command gives with every start granted, or a message in Portuguese, and
// leaves no window waiting.

#include "../CommandsFixture.h"
#include "../HttpServer.h"
#include "../WebFixture.h"

#include "exchange/DialogosImportacao.h"
#include "exchange/DialogosWeb.h"
#include "exchange/ExportarExcel.h"

#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "framework/ProgressDialog.h"
#include "support/ProgressProperty.h"
#include "support/RefusedThreads.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <set>

namespace {

using dbtest::Ids;

// No window is left waiting for the work, and commands run again.
void nadaEspera(const std::string& what)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<fw::ProgressDialog*>(w) || qobject_cast<CRelatorioImpDlg*>(w)) {
            EXPECT_FALSE(w->isVisible()) << what << ": " << w->windowTitle().toStdString();
        }
    }
    if (fw::Application* app = fw::Application::instance()) {
        EXPECT_FALSE(app->isBusy()) << what;
    }
}

using ExchangeThreads = exchangetest::CommandsFixture;

// The two ways long work runs: on a worker, and on the interface thread when no thread starts.
struct Modo {
    bool recusar;
    const char* nome;
};
constexpr Modo kModos[] = {{false, "on a worker"}, {true, "every start refused"}};

quoraltest::Cancelamento cancelar(const Modo& modo, const std::function<void()>& comando)
{
    std::unique_ptr<RefusedThreads> recusa;
    if (modo.recusar)
        recusa = std::make_unique<RefusedThreads>(0);
    return quoraltest::cancelarNoMeio(comando);
}

// Answers the import's choice with `planilhas` and counts its reviews, each rejected.
fw::ModalDialogHook semRevisao(const QStringList& planilhas, int& revisoes)
{
    return fw::ModalDialogHook([planilhas, &revisoes](QDialog* dlg) {
        if (auto* choice = qobject_cast<CImportXlsDlg*>(dlg)) {
            *choice->m_pListaPlanilhas = planilhas;
            choice->EndDialog(fw::IDOK);
            return;
        }
        revisoes += qobject_cast<CImportarDadosDlg*>(dlg) != nullptr;
        dlg->reject();
    });
}

// What an import would change: its rows and the addresses they bring.
const char* const kContagem = "SELECT (SELECT COUNT(*) FROM TAB_Apartamentos) || '/' || "
                              "(SELECT COUNT(*) FROM TabAux_Endereco) || '/' || (SELECT COUNT(*) FROM TAB_Casas)";

QByteArray conteudo(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(ExchangeThreads, ExportWritesTheSameWorkbookWhateverStartIsRefused)
{
    const Ids a = inserir(1), b = inserir(1);
    CQuoralDoc* d = abrir();
    ASSERT_TRUE(d);
    selecionar(d, 1);
    // The layout choice: the full database layout, not opened afterwards.
    QList<int> radios;
    auto hook = escolher(10000, false, radios);
    int n = 0;
    QString target;
    const int starts = forEachRefusal([&] { target = dir.filePath(QStringLiteral("saida%1.xlsx").arg(++n)); boxes.clear(); },
                                      [&](const std::string& what) {
                                          fw::FileDialogResponder files;
                                          files.answer(target);
                                          d->SendCommand(32521);
                                          settle();
                                          nadaEspera(what);
                                          EXPECT_TRUE(boxes.calls().empty()) << what << ": " << boxes.calls()[0].text;
                                          auto wb = engine()->Open(target.toStdString());
                                          ASSERT_TRUE(wb) << what;
                                          const std::set<int> ids = {wb->Worksheet(4)->GetInteger(6, 1),
                                                                     wb->Worksheet(4)->GetInteger(7, 1)};
                                          EXPECT_EQ(ids, std::set<int>({a.id, b.id})) << what;
                                          EXPECT_EQ(wb->Worksheet(3)->GetText(2, 2), "Avalia") << what;
                                      });
    EXPECT_GE(starts, 1) << "the export runs on a worker";
}

TEST_F(ExchangeThreads, ImportTakesTheSameRowsWhateverStartIsRefused)
{
    const QString folder = dir.filePath("planilhas/w");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}), 0);
    CQuoralDoc* d = abrir();
    selecionar(d, 2);
    auto hook = escolherPlanilhas({folder + "/own.xlsx", folder + "/marker.xlsx"});
    QString resultado;
    int antes = 0, importadas = -1;
    const int starts = forEachRefusal(
        [&] {
            boxes.clear();
            antes = conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt();
        },
        [&](const std::string& what) {
            d->SendCommand(32522);
            settle();
            nadaEspera(what);
            ASSERT_EQ(boxes.calls().size(), 1u) << what;
            const int agora = conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt() - antes;
            if (importadas < 0) {
                resultado = boxes.calls()[0].text;
                importadas = agora;
                EXPECT_TRUE(resultado.contains("Linhas importadas: 5")) << resultado;
            } else {
                EXPECT_EQ(boxes.calls()[0].text, resultado) << what;
                EXPECT_EQ(agora, importadas) << what;
            }
            EXPECT_EQ(lista(d).GetRows()->GetCount(), conn.scalar("SELECT COUNT(*) FROM TAB_Apartamentos").toInt()) << what;
        });
    EXPECT_GE(starts, 2) << "the reading and the import run on workers";
}

// "Cancelar" of an export, in both layouts, on a worker and on the interface thread: the window was
// painted and moved, the export stopped before its last record, and the workbook the user named
// is as it was (here an older file of that name), with no word of failure.
TEST_F(ExchangeThreads, CancelledExportLeavesTheTargetAsItWas)
{
    for (int i = 0; i < 5; ++i)
        inserir(1);
    CQuoralDoc* d = abrir();
    ASSERT_TRUE(d);
    selecionar(d, 1);
    const QString target = dir.filePath(QStringLiteral("saida.xlsx"));
    {
        QFile antigo(target);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("planilha anterior");
    }
    for (const int layout : {10000, 10002})
        for (const Modo& modo : kModos) {
            SCOPED_TRACE(std::string(modo.nome) + ", layout " + std::to_string(layout));
            QList<int> radios;
            auto hook = escolher(layout, false, radios);
            fw::FileDialogResponder files;
            files.answer(target);
            boxes.clear();
            const quoraltest::Cancelamento c = cancelar(modo, [&] {
                d->SendCommand(32521);
                settle();
            });
            EXPECT_TRUE(c.ok()) << c.porque();
            EXPECT_LT(c.ultimo, 5) << "stopped before the last record";
            nadaEspera(modo.nome);
            EXPECT_EQ(conteudo(target), QByteArray("planilha anterior"));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("saida_fotos"))));
            EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
        }
}

// "Cancelar" once every record is written, while the rows' photos are copied: the target stays as
// it was and no photo is left beside it.
TEST_F(ExchangeThreads, AnExportStoppedAtItsPhotosLeavesTheTargetAsItWas)
{
    const QString fotos = dir.filePath(QStringLiteral("fotos"));
    ASSERT_TRUE(QDir().mkpath(fotos));
    std::vector<int> ids;
    for (int r = 0; r < 2; ++r) {
        dbtest::Imovel m;
        for (int k = 1; k <= 2; ++k) {
            const QString name = QStringLiteral("p%1_%2.jpg").arg(r).arg(k);
            QFile f(QDir(fotos).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4 << 20, 'x'));
            m.fotos << name;
        }
        ids.push_back(inserir(1, m).id);
    }
    const QString target = dir.filePath(QStringLiteral("saida.xlsx"));
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(modo.nome);
        {
            QFile antigo(target);
            ASSERT_TRUE(antigo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            antigo.write("planilha anterior");
        }
        std::unique_ptr<RefusedThreads> recusa;
        if (modo.recusar)
            recusa = std::make_unique<RefusedThreads>(0);
        fw::ProgressDialog dlg(QStringLiteral("Exportar"));
        // The last record's step: "Cancelar" pressed as the user would, then the work goes on.
        fw::ProgressHook gancho([&](int passo) {
            if (passo != int(ids.size()))
                return;
            if (QThread::currentThread() == dlg.thread())
                dlg.stopButton()->click();
            else
                QMetaObject::invokeMethod(dlg.stopButton(), "click", Qt::BlockingQueuedConnection);
        });
        bool ok = true;
        dlg.run([&](fw::ProgressReporter& p) {
            CExportarExcel exp(engine(), {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}, true, fotos);
            ok = exp.Exportar(target, 1, ids, connectionString(), &p);
        });
        EXPECT_TRUE(dlg.stopRequested());
        EXPECT_FALSE(ok);
        EXPECT_EQ(conteudo(target), QByteArray("planilha anterior"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("saida_fotos"))));
    }
}

// "Cancelar" of the import, while it checks the chosen workbooks and while it takes their rows:
// nothing reaches the database, and the import says it was cancelled.
TEST_F(ExchangeThreads, CancelledImportLeavesTheDatabaseAsItWas)
{
    const QString folder = dir.filePath("planilhas/w");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}), 0);
    // A workbook of many rows, as the program writes it.
    std::vector<int> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(inserir(1).id);
    const QString grande = dir.filePath(QStringLiteral("grande.xlsx"));
    ASSERT_TRUE(CExportarExcel(engine(), {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}, true)
                    .Exportar(grande, 1, ids, connectionString()));
    CQuoralDoc* d = abrir();
    selecionar(d, 1);
    const QString antes = conn.scalar(QString::fromLatin1(kContagem)).toString();
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(modo.nome);
        // Reading the headers of three workbooks, stopped after the second: no review follows.
        int revisoes = 0;
        auto escolha = semRevisao({folder + "/own.xlsx", folder + "/units.xlsx", folder + "/marker.xlsx"}, revisoes);
        boxes.clear();
        const quoraltest::Cancelamento leitura = cancelar(modo, [&] {
            d->SendCommand(32522);
            settle();
        });
        EXPECT_TRUE(leitura.ok()) << leitura.porque();
        EXPECT_LT(leitura.ultimo, 3) << "the third workbook was not read";
        EXPECT_EQ(revisoes, 0);
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
        nadaEspera(modo.nome);

        // Taking the rows of the large workbook, stopped half-way: the workbook's rows roll back.
        auto hook = escolherPlanilhas({grande});
        boxes.clear();
        const quoraltest::Cancelamento importacao = cancelar(modo, [&] {
            d->SendCommand(32522);
            settle();
        });
        EXPECT_TRUE(importacao.ok()) << importacao.porque();
        nadaEspera(modo.nome);
        EXPECT_EQ(conn.scalar(QString::fromLatin1(kContagem)).toString(), antes);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("Importação cancelada."))) << boxes.calls()[0].text;
    }
}

// A workbook whose reading does not end (its reader held still, as a very large workbook holds it)
// is stopped by "Cancelar" on every route that reads one under a progress window: the import's
// check of the chosen workbooks and its taking of their rows, and the export's reading of its
// template. The reader is ended and reaped, the job ends as a cancelled one does: nothing written,
// the database as it was, no word of failure.
TEST_F(ExchangeThreads, AReadingThatDoesNotEndStopsAtCancelar)
{
    const QString folder = dir.filePath("planilhas/w");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}), 0);
    inserir(1);
    CQuoralDoc* d = abrir();
    ASSERT_TRUE(d);
    selecionar(d, 1);
    const QString antes = conn.scalar(QString::fromLatin1(kContagem)).toString();
    const QString target = dir.filePath(QStringLiteral("saida.xlsx"));
    {
        QFile antigo(target);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("planilha anterior");
    }
    struct Rota {
        const char* nome;
        QString janela;
        std::function<void()> comando;
        QString mensagem; // what the cancelled job says, if it says anything
    };
    int revisoes = 0;
    const Rota rotas[] = {
        {"checking the chosen workbooks", QStringLiteral("Importar dados"),
         [&] {
             auto escolha = semRevisao({folder + "/own.xlsx"}, revisoes);
             d->SendCommand(32522);
             settle();
         },
         QString()},
        {"taking the rows", QStringLiteral("Importando dados de planilhas no formato XLS"),
         [&] {
             auto hook = escolherPlanilhas({folder + "/own.xlsx"});
             d->SendCommand(32522);
             settle();
         },
         QStringLiteral("Importação cancelada.")},
        {"reading the export's template", QStringLiteral("Exportando dados para o formato XLS"),
         [&] {
             QList<int> radios;
             auto hook = escolher(10000, false, radios);
             fw::FileDialogResponder files;
             files.answer(target);
             d->SendCommand(32521);
             settle();
         },
         QString()},
    };
    for (const Rota& rota : rotas)
        for (const Modo& modo : kModos) {
            SCOPED_TRACE(std::string(rota.nome) + ", " + modo.nome);
            boxes.clear();
            revisoes = 0;
            const quoraltest::LeituraCancelada c = quoraltest::cancelarNaLeitura(rota.janela, [&] {
                std::unique_ptr<RefusedThreads> recusa;
                if (modo.recusar)
                    recusa = std::make_unique<RefusedThreads>(0);
                rota.comando();
            });
            EXPECT_TRUE(c.ok()) << c.porque();
            nadaEspera(modo.nome);
            EXPECT_EQ(revisoes, 0) << "no review of workbooks not read";
            EXPECT_EQ(conn.scalar(QString::fromLatin1(kContagem)).toString(), antes);
            EXPECT_EQ(conteudo(target), QByteArray("planilha anterior"));
            if (rota.mensagem.isEmpty()) {
                EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
            } else {
                ASSERT_EQ(boxes.calls().size(), 1u);
                EXPECT_TRUE(boxes.calls()[0].text.contains(rota.mensagem)) << boxes.calls()[0].text;
                EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("Planilhas com falha: 0"))) << boxes.calls()[0].text;
            }
        }
}

namespace {

class WebThreads : public exchangetest::WebFixture {
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        inserir(conn, "TabAux_Endereco", {{"Municipio", 1}, {"UF", 1}, {"Logradouro_Tipo", 1}, {"Numero", "15"}});
    }
};

} // namespace

TEST_F(WebThreads, GeocodingGetsTheSameCandidatesWhateverStartIsRefused)
{
    HttpServer server([](const QByteArray&) -> QByteArray {
        return HttpServer::ok(R"({"status":"OK","results":[
            {"formatted_address":"Rua A, 1","geometry":{"location":{"lat":-9.974,"lng":-67.8076}}},
            {"formatted_address":"Rua B","geometry":{"location":{"lat":1.5,"lng":2.25}}}]})");
    });
    fw::Profile::WriteString("Web", "UrlGeocodificacao", server.base());
    CGeoCodificar dlg(conn);
    dlg.OnInitDialog();
    dlg.endereco()->setText("Rua A 1");
    const int starts = forEachRefusal([&](const std::string& what) {
        EXPECT_EQ(dlg.Geocodificar(), 1) << what;
        ASSERT_EQ(dlg.candidatos()->GetRows()->GetCount(), 2) << what << ": " << dlg.status()->text();
        EXPECT_EQ(dlg.candidatos()->GetRows()->GetAt(1)->GetRecord()->GetItem(0)->GetValue().toInt(), 2) << what;
        EXPECT_TRUE(dlg.findChild<QAbstractButton*>(QString::number(fw::IDOK))->isEnabled()) << what;
    });
    EXPECT_GE(starts, 1) << "the transfer runs on a worker";
}

// A host name is looked up by libcurl on a thread of its own: refused, the request ends at once
// with a message that says why, and the dialog takes the next request.
TEST_F(WebThreads, ARefusedLookUpEndsTheRequestWithAMessage)
{
    // The name is never looked up: the thread that would look it up is refused.
    fw::Profile::WriteString("Web", "UrlGeocodificacao", "http://servidor-de-teste.invalid:8080");
    CGeoCodificar dlg(conn);
    dlg.OnInitDialog();
    dlg.endereco()->setText("Rua A 1");
    for (const int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        RefusedThreads refused(allowed);
        EXPECT_EQ(dlg.Geocodificar(), 1);
        EXPECT_EQ(dlg.status()->text(),
                  QStringLiteral("Falha na geocodificação (6): O sistema não permitiu iniciar a consulta do endereço "
                                 "do servidor (limite de threads atingido)."));
        EXPECT_GE(refused.refused(), 1);
        EXPECT_TRUE(dlg.findChild<QAbstractButton*>(QString::number(fw::IDOK))->isEnabled());
    }
}

// Against a server that accepts and never answers, each start of a request refused in turn: the
// dialog keeps handling its events while it waits (a timer of the test runs during the request),
// and Esc from that timer ends the request at once, with the time limit far away. Both dialogs.
TEST_F(WebThreads, AWaitingRequestLeavesTheDialogAnsweringWhateverStartIsRefused)
{
    HttpServer server([](const QByteArray&) -> QByteArray { return "HANG"; });
    fw::Profile::WriteString("Web", "UrlGeocodificacao", server.base());
    fw::Profile::WriteString("Web", "UrlQuoralWeb", server.base());
    fw::Profile::WriteInt("Web", "TempoConexao", 600);
    fw::Profile::WriteInt("Web", "TempoTotal", 600);
    for (const bool geo : {true, false}) {
        SCOPED_TRACE(geo ? "geocodificação" : "pesquisa");
        std::unique_ptr<CDialogoWeb> dlg;
        QLabel* status = nullptr;
        if (geo) {
            auto g = std::make_unique<CGeoCodificar>(conn);
            g->Create();
            g->endereco()->setText("Rua A 1");
            status = g->status();
            dlg = std::move(g);
        } else {
            auto w = std::make_unique<CConectWeb>();
            w->Create();
            w->usuario()->setText("ana");
            w->senha()->setText("segredo");
            status = w->status();
            dlg = std::move(w);
        }
        // The request, stopped by Esc from a timer; whether the timer found it running.
        const auto pedir = [&] {
            bool atendeu = false;
            QTimer::singleShot(0, dlg.get(), [&] {
                atendeu = dlg->ocupado();
                QTest::keyClick(dlg.get(), Qt::Key_Escape);
            });
            if (geo)
                static_cast<CGeoCodificar*>(dlg.get())->Geocodificar();
            else
                static_cast<CConectWeb*>(dlg.get())->OnConectar();
            return atendeu;
        };
        // The first request of a shown window starts threads of Qt's own once for all.
        pedir();
        const int starts = forEachRefusal([&](const std::string& what) {
            EXPECT_TRUE(pedir()) << what;
            EXPECT_FALSE(dlg->ocupado()) << what;
            EXPECT_TRUE(dlg->isVisible()) << what;
            EXPECT_TRUE(status->text().contains("interrompida pelo usuário")) << what << ": " << status->text();
        });
        EXPECT_GE(starts, 1) << "the transfer runs on a worker";
    }
}
