// The web transfers against a real HTTP server on 127.0.0.1, the request URLs, the replies, and
// the geocoding and survey dialogs.

#include "HttpServer.h"
#include "MuteLookup.h"
#include "WebFixture.h"

#include "exchange/DialogosWeb.h"
#include "exchange/CurlSession.h"

#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "support/DateTyping.h"
#include "support/Prazo.h"
#include "support/Screenshot.h"
#include "widgets/DateEdit.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Everything written to the standard output while it lives.
class CapturedStdout {
public:
    // Redirects at the level of descriptor 1, not of the stdio stream, so text written by printf
    // and by direct writes to the descriptor lands in the same temporary file.
    CapturedStdout()
    {
        // Text still buffered from before the capture belongs to the real output; unflushed, it
        // would go to the file with the next flush.
        std::fflush(stdout);
        m_file.open();
        // This duplicate is the way back to the real output, because the dup2 below closes what
        // descriptor 1 referred to.
        m_saved = ::dup(1);
        ::dup2(m_file.handle(), 1);
    }
    // A failed assertion leaves early: its message must still reach the real standard output.
    ~CapturedStdout() { restore(); }
    // Ends the capture and returns what was written. The text is read through a second QFile,
    // which starts at offset 0 with its own position. The temporary file is deleted with this
    // object, so the bytes must be taken while it lives.
    QByteArray finish()
    {
        // Restoring comes before reading, since it is what flushes the last buffered text into the
        // file.
        restore();
        QFile f(m_file.fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    void restore()
    {
        // After finish() the destructor comes here a second time; -1 marks the output as already
        // put back, so neither dup2 nor close runs on a stale descriptor.
        if (m_saved < 0)
            return;
        // The flush must happen while descriptor 1 still points at the file. After the dup2, the
        // captured text left in the buffer would appear on the real output and be missing from
        // finish().
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    // The real standard output while a capture is running, -1 otherwise.
    int m_saved = -1;
};

TEST(ExchangeWebUrl, QueryEncoding)
{
    // The base's trailing slash must not double. A space becomes "+", so a "+" in the address has
    // to become %2B to stay distinct, and the "&" in the key becomes %26 so that it does not start
    // another parameter.
    const QUrl geo = web::UrlGeocodificacao("http://127.0.0.1:8/base/", "Rua das Flores, 10 São+Paulo", "k&y");
    EXPECT_EQ(geo.toEncoded(), "http://127.0.0.1:8/base/maps/api/geocode/json?address=Rua+das+Flores,+10+S%C3%A3o%2BPaulo&key=k%26y");
    // An empty key leaves the whole "key" parameter out instead of sending it without a value.
    EXPECT_EQ(web::UrlGeocodificacao("https://h", "x", "").toEncoded(), "https://h/maps/api/geocode/json?address=x");
    // An empty base, a scheme other than http or https, and a base without a scheme each give an
    // invalid QUrl, which the caller can test before sending.
    for (const char* bad : {"", "ftp://h", "file:///etc", "h/sem/esquema"})
        EXPECT_FALSE(web::UrlGeocodificacao(bad, "x", "").isValid()) << bad;

    // Here a space is written as %20, not "+", and the dates go as day, month and year without
    // separators: 5 March 2014 becomes 05032014.
    const QUrl survey = web::UrlPesquisa("https://h:9", "ana@x", "p&s w=1", "RuraisV1", QDate(2014, 3, 5), QDate(2014, 12, 31));
    EXPECT_EQ(survey.toEncoded(), "https://h:9/quoral-web/ws/quiz/buscarColetasPesquisaPorPesquisa?login=ana%40x&senha=p%26s%20w%3D1"
                                  "&codigoQuestionario=RuraisV1&dataInicio=05032014&dataFim=31122014");
    // A secret is masked both as typed and in its percent-encoded form, since a text that quotes
    // the request URL holds the second one.
    EXPECT_EQ(web::SemSegredos("a p&s w=1 b p%26s%20w%3D1", {"p&s w=1"}), "a *** b ***");
}

TEST(ExchangeWebSession, RepliesStatusesTimeoutsAndTheCap)
{
    // The start of the path chooses the reply. A path not listed, such as /pendura, falls through
    // to "HANG", which leaves the request without an answer until its time limit.
    HttpServer server([](const QByteArray& target) -> QByteArray {
        if (target.startsWith("/ok"))
            return HttpServer::ok("{\"a\":1}");
        if (target.startsWith("/chunks"))
            return HttpServer::chunked({"{\"pe", "rguntas\":", "[]}"});
        if (target.startsWith("/erro"))
            return HttpServer::ok("falhou", "500 Internal Server Error");
        if (target.startsWith("/vazio"))
            return HttpServer::ok("");
        if (target.startsWith("/grande"))
            return HttpServer::ok(QByteArray(5000, 'x'));
        if (target.startsWith("/volta"))
            return "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return "HANG";
    });
    // A request that is to time out has a limit of a second; the others, one that only ends a hang.
    const int semPressa = quoraltest::limiteMs(5000) / 1000;
    // Shared by the loop and by the checks after it, so whatever differs between requests is set
    // again before each Perform; maxBytes keeps its default until the loop is over.
    CCurlSession::Options o;
    struct Caso {
        const char* path;
        bool follow;
        // An int and not a CURLcode, because kHttpError is the session's own result, beside
        // libcurl's codes.
        int result;
        QByteArray body;
    };
    // An HTTP error still hands over the body the server sent, while an empty body with status 200
    // counts as success. The redirect case must end with the body of /ok, not with the empty one
    // of the 302.
    const Caso casos[] = {
        {"/ok", false, CURLE_OK, "{\"a\":1}"},
        {"/chunks", false, CURLE_OK, "{\"perguntas\":[]}"},
        {"/erro", false, CCurlSession::kHttpError, "falhou"},
        {"/vazio", false, CURLE_OK, ""},
        {"/volta", true, CURLE_OK, "{\"a\":1}"},
        {"/pendura", false, CURLE_OPERATION_TIMEDOUT, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.path);
        CCurlSession s;
        QByteArray reply;
        o.followLocation = c.follow;
        o.connectTimeoutSeconds = o.totalTimeoutSeconds = c.result == CURLE_OPERATION_TIMEDOUT ? 1 : semPressa;
        EXPECT_EQ(s.Perform(QUrl(server.base() + c.path), o, reply), c.result) << s.GetErrorText().toStdString();
        EXPECT_EQ(reply, c.body);
        EXPECT_EQ(s.IsOk(), c.result == CURLE_OK);
    }
    CCurlSession s;
    QByteArray reply;
    // The reply of 5000 bytes passes this cap of 1000: the transfer is broken off as a write
    // error, no more than 1000 bytes are kept, and the error text has to name the limit.
    o.maxBytes = 1000;
    o.connectTimeoutSeconds = o.totalTimeoutSeconds = semPressa;
    EXPECT_EQ(s.Perform(QUrl(server.base() + "/grande"), o, reply), CURLE_WRITE_ERROR);
    EXPECT_LE(reply.size(), 1000);
    EXPECT_TRUE(s.GetErrorText().contains("limite"));

    // Before its first request a session reports result 0 and no error text; a URL with a scheme
    // other than http or https must then fail.
    CCurlSession fresh;
    EXPECT_EQ(fresh.GetResult(), 0);
    EXPECT_TRUE(fresh.GetErrorText().isEmpty());
    EXPECT_NE(fresh.Perform(QUrl("ftp://127.0.0.1/x"), o, reply), CURLE_OK);
}

// A socket on 127.0.0.1 that is bound but never listens, or that listens and never accepts, its
// one place in the queue of connections taken: the system refuses a connection to the first and
// never answers one to the second.
class SoqueteMudo {
public:
    // With `escuta` false the socket just holds a port, and connecting to it is refused. With
    // true, one connection of its own fills the queue, so a later one gets no answer and runs into
    // its connection time limit.
    explicit SoqueteMudo(bool escuta)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero in the address, which lets the system pick a free one; getsockname
        // then writes the chosen port back into the same structure for url() and for the connect
        // below.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&a), n), 0);
        EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n), 0);
        m_port = ntohs(a.sin_port);
        if (!escuta)
            return;
        EXPECT_EQ(::listen(m_fd, 0), 0);
        // The system completes this connection by itself, without an accept, so the blocking
        // connect returns. The socket is kept open as long as the object lives.
        m_cheia = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(m_cheia, reinterpret_cast<sockaddr*>(&a), n), 0);
        // The queue is full once the system holds that connection for an accept never made.
        pollfd p{m_fd, POLLIN, 0};
        // A listening socket turns readable once a connection waits to be accepted. Without this
        // wait a test's request could arrive first and take the free place. The minute merely
        // bounds a hang.
        EXPECT_EQ(::poll(&p, 1, 60000), 1);
    }
    ~SoqueteMudo()
    {
        // The kind that does not listen has no second socket, and its descriptor is still -1.
        if (m_cheia >= 0)
            ::close(m_cheia);
        ::close(m_fd);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(m_port); }

private:
    int m_fd = -1;
    int m_cheia = -1;
    quint16 m_port = 0;
};

// What failed is said in Portuguese, whatever libcurl's own words; those stay for the log. Each
// kind of server that fails a request gives its own message, within the time limits.
TEST(ExchangeWebSession, FailuresAreToldInPortuguese)
{
    HttpServer server([](const QByteArray& target) -> QByteArray {
        if (target.startsWith("/erro"))
            return HttpServer::ok("falhou", "503 Service Unavailable");
        // The header promises 100 bytes and 10 follow before the server stalls, so the client has
        // a reply that began but did not end. That must be told apart from a server that sent
        // nothing.
        if (target.startsWith("/metade"))
            return "STALL" "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"status\":";
        return "HANG";
    });
    QTcpServer fechado; // a port nobody listens on once it is closed
    fechado.listen(QHostAddress::LocalHost, 0);
    // The port has to be read before close(), after which serverPort() returns 0.
    const quint16 porta = fechado.serverPort();
    fechado.close();
    const SoqueteMudo semEscuta(false), semAceite(true);
    // A request that is to time out has limits of a second and two; the others, ones that only end
    // a hang.
    const int semPressa = quoraltest::limiteMs(5000) / 1000;
    CCurlSession::Options o;
    struct Caso {
        QString url;
        int result;
        QString text;
    };
    // The three time-outs are told apart by how far the request got: not accepted, accepted
    // without a reply, or cut in the middle. The seconds in the text show which limit ran out, 1
    // for connecting and 2 for the whole request. The .invalid domain is reserved, so that name
    // does not resolve.
    const Caso casos[] = {
        {server.base() + "/pendura", CURLE_OPERATION_TIMEDOUT, "O servidor não respondeu dentro do tempo limite (2 s)."},
        {server.base() + "/metade", CURLE_OPERATION_TIMEDOUT,
         "O servidor parou de enviar a resposta antes do fim (tempo limite de 2 s)."},
        {semAceite.url(), CURLE_OPERATION_TIMEDOUT, "O servidor não aceitou a conexão dentro do tempo limite (1 s)."},
        {semEscuta.url(), CURLE_COULDNT_CONNECT, "Não foi possível conectar ao servidor."},
        {server.base() + "/erro", CCurlSession::kHttpError, "O servidor recusou a requisição (HTTP 503)."},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(porta), CURLE_COULDNT_CONNECT, "Não foi possível conectar ao servidor."},
        {"http://servidor-que-nao-existe.invalid/x", CURLE_COULDNT_RESOLVE_HOST, "O endereço do servidor não foi encontrado."},
        {"ftp://127.0.0.1/x", CURLE_UNSUPPORTED_PROTOCOL, "O endereço do serviço não é válido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.url.toStdString());
        CCurlSession s;
        QByteArray reply;
        // The two limits differ on purpose in the time-out cases; with equal values the expected
        // text could not show which of them was reported.
        o.connectTimeoutSeconds = c.result == CURLE_OPERATION_TIMEDOUT ? 1 : semPressa;
        o.totalTimeoutSeconds = c.result == CURLE_OPERATION_TIMEDOUT ? 2 : semPressa;
        EXPECT_EQ(s.Perform(QUrl(c.url), o, reply), c.result);
        EXPECT_EQ(s.GetErrorText(), c.text);
    }
    // The text for a result can be had without a session or a request, which is enough to check
    // the wording of an interruption.
    EXPECT_EQ(CCurlSession::TextoFalha(CURLE_ABORTED_BY_CALLBACK), "A requisição foi interrompida pelo usuário.");
}

// A name server that never answers: the time limit, or a stop, ends the request while the
// system's look-up still waits; nothing waits for it to end.
TEST(ExchangeWebSession, ALookUpThatNeverEndsIsNotWaitedFor)
{
    const QUrl url(QStringLiteral("http://servidor.mudo.test:8080/x"));
    // Declared ahead of the sessions, so it is still there when they are destroyed with their
    // look-ups waiting.
    MuteLookup mudo;
    CCurlSession::Options o;
    o.connectTimeoutSeconds = 1;
    o.totalTimeoutSeconds = 1;
    {
        CCurlSession s;
        QByteArray reply;
        EXPECT_EQ(s.Perform(url, o, reply), CURLE_OPERATION_TIMEDOUT);
        EXPECT_EQ(s.GetErrorText(), "O endereço do servidor não foi encontrado dentro do tempo limite (1 s).");
        EXPECT_EQ(mudo.started(), 1);
        // Perform has already returned here, yet its look-up still counts as waiting: the request
        // ended without it.
        EXPECT_EQ(mudo.waiting(), 1);
    }
    std::atomic<bool> stop{false};
    // Ten minutes is far beyond what the test may take, so a prompt end of the second request can
    // come from the stop flag alone.
    o.connectTimeoutSeconds = 600;
    o.totalTimeoutSeconds = 600;
    // The options hold a pointer, so the flag must outlive the request that reads it.
    o.stop = &stop;
    std::thread usuario([&] {
        // The count includes the look-up of the block above, so 2 means that this second request
        // has reached its own. Stopping earlier could end it before the look-up began and leave
        // the case untested.
        mudo.waitStarted(2);
        stop = true;
    });
    CCurlSession s;
    QByteArray reply;
    EXPECT_EQ(s.Perform(url, o, reply), CURLE_ABORTED_BY_CALLBACK);
    usuario.join();
    EXPECT_EQ(s.GetErrorText(), "A requisição foi interrompida pelo usuário.");
    // Both abandoned look-ups are still waiting, the one that timed out and the one that was
    // stopped.
    EXPECT_EQ(mudo.waiting(), 2);
}

TEST(ExchangeWebReplies, GeocodingAndSurveyReplies)
{
    std::vector<web::Candidato> c;
    QString status, erro;
    // The third result has no location, and a comment follows the closing brace. The reader has to
    // accept both.
    const QByteArray tres = R"({"status":"OK","results":[
        {"formatted_address":"Rua A, 1","geometry":{"location":{"lat":-9.97,"lng":-67.81}}},
        {"formatted_address":"Rua B","geometry":{"location":{"lat":1.5,"lng":2.25}}},
        {"formatted_address":"São C","geometry":{}}]} // comment)";
    ASSERT_EQ(web::LerGeocodificacao(tres, c, status, erro), web::Leitura::Ok);
    ASSERT_EQ(c.size(), 3u);
    // Candidates are numbered from 1 in the order of the reply, so c[2] carries number 3.
    EXPECT_EQ(c[0].numero, 1);
    EXPECT_EQ(c[2].numero, 3);
    EXPECT_DOUBLE_EQ(c[0].lat, -9.97);
    EXPECT_EQ(c[2].endereco, "São C");
    // A candidate without a location stays in the list, with NaN as its coordinate, so code that
    // uses the coordinates has to test for it.
    EXPECT_TRUE(std::isnan(c[2].lat));
    EXPECT_EQ(web::LerGeocodificacao(R"({"status":"ZERO_RESULTS","results":[]})", c, status, erro), web::Leitura::SemDados);
    EXPECT_EQ(status, "ZERO_RESULTS");
    EXPECT_EQ(c.size(), 3u); // left as they were
    // An empty reply has a result of its own, apart from JSON that is cut short; for the latter
    // the error text must be filled in.
    EXPECT_EQ(web::LerGeocodificacao("", c, status, erro), web::Leitura::Vazia);
    EXPECT_EQ(web::LerGeocodificacao("{\"status\":", c, status, erro), web::Leitura::Invalida);
    EXPECT_FALSE(erro.isEmpty());

    web::Pesquisa p;
    // The first row has three answers for two questions, the second mixes an integer and a
    // fraction, and the third is shorter than the list of questions.
    ASSERT_EQ(web::LerPesquisa(R"({"perguntas":["Q1","Q2"],"listaRespostas":[
        {"respostas":["texto",true,false]},{"respostas":[12,2.5]},{"respostas":[null]}]})", p, erro),
              web::Leitura::Ok);
    EXPECT_EQ(p.perguntas, QStringList({"Q1", "Q2"}));
    ASSERT_EQ(p.respostas.size(), 3u);
    // The third answer has no question and is dropped; true becomes "Sim".
    EXPECT_EQ(p.respostas[0], QStringList({"texto", "Sim"}));
    EXPECT_EQ(p.respostas[1], QStringList({"12", "2.5"}));
    // A null answer becomes an empty text, and a short row is not padded to the number of
    // questions.
    EXPECT_EQ(p.respostas[2], QStringList({""}));
    // No questions at all and questions without answers are separate results, so the dialog can
    // give each its own message.
    EXPECT_EQ(web::LerPesquisa(R"({"perguntas":[],"listaRespostas":[]})", p, erro), web::Leitura::SemDados);
    EXPECT_EQ(web::LerPesquisa(R"({"perguntas":["Q"],"listaRespostas":[]})", p, erro), web::Leitura::SemRespostas);
}

using ExchangeWebDialogs = exchangetest::WebFixture;

TEST_F(ExchangeWebDialogs, GeocodingListsNumberedCandidatesAndKeepsThemOnOtherStatus)
{
    inserir(conn, "TabAux_Endereco", {{"Municipio", 1}, {"UF", 1}, {"Logradouro_Tipo", 1}, {"Numero", "15"}});
    // The server's function holds this by reference, so assigning to it between two calls changes
    // the next reply without a new server.
    QByteArray next = "ok";
    HttpServer server([&next](const QByteArray&) -> QByteArray {
        if (next == "ok")
            return HttpServer::ok(R"({"status":"OK","results":[
                {"formatted_address":"Rua A, 1","geometry":{"location":{"lat":-9.974,"lng":-67.8076}}},
                {"formatted_address":"Rua B","geometry":{"location":{"lat":1.5,"lng":2.25}}},
                {"formatted_address":"Rua C","geometry":{"location":{"lat":3,"lng":4}}}]})");
        return HttpServer::ok(R"({"status":"ZERO_RESULTS","results":[]})");
    });
    CGeoCodificar dlg(conn);
    dlg.OnInitDialog();
    EXPECT_GE(dlg.enderecos()->GetRows()->GetCount(), 1);
    // Not configured: said so, nothing sent.
    dlg.endereco()->setText("Rua A 1");
    // A return of 1 does not mean that candidates were found: it comes back here with nothing
    // sent, and below for ZERO_RESULTS too. An empty address gives 0.
    EXPECT_EQ(dlg.Geocodificar(), 1);
    EXPECT_TRUE(dlg.status()->text().contains("não está configurado"));

    // Written after the dialog was built: the following call must pick the settings up, so they
    // are read for the request and not once at the start.
    fw::Profile::WriteString("Web", "UrlGeocodificacao", server.base());
    fw::Profile::WriteString("Web", "ChaveGeocodificacao", "chave-secreta");
    // Captured from here because the key is now part of the request; the log must report the reply
    // without printing the key.
    CapturedStdout out;
    EXPECT_EQ(dlg.Geocodificar(), 1);
    ASSERT_EQ(dlg.candidatos()->GetRows()->GetCount(), 3);
    EXPECT_EQ(dlg.candidatos()->GetRows()->GetAt(2)->GetRecord()->GetItem(0)->GetValue().toInt(), 3);
    next = "zero";
    EXPECT_EQ(dlg.Geocodificar(), 1);
    // The three candidates of the previous request stay listed while the status tells of the new
    // result.
    EXPECT_EQ(dlg.candidatos()->GetRows()->GetCount(), 3);
    EXPECT_TRUE(dlg.status()->text().contains("ZERO_RESULTS"));
    const QByteArray printed = out.finish();
    EXPECT_TRUE(printed.contains("CURL: response is OK"));
    EXPECT_FALSE(printed.contains("chave-secreta"));
    EXPECT_FALSE(dlg.status()->text().contains("chave-secreta"));
    // Two requests for three calls so far: the one made without a configured address did not reach
    // the server.
    ASSERT_EQ(server.targets().size(), 2);
    EXPECT_EQ(server.targets()[0], "/maps/api/geocode/json?address=Rua+A+1&key=chave-secreta");
    EXPECT_EQ(dlg.Geocodificar(), 1);

    dlg.endereco()->clear();
    EXPECT_EQ(dlg.Geocodificar(), 0);
    quoraltest::screenshot(&dlg, "exchange_geocodificar", QSize(820, 600));
}

TEST_F(ExchangeWebDialogs, SurveyListsAnswersAndNeverShowsTheCredentials)
{
    QByteArray next = "ok";
    HttpServer server([&next](const QByteArray&) -> QByteArray {
        if (next == "ok")
            return HttpServer::ok(R"({"perguntas":["Área","Quartos","Vaga"],"listaRespostas":[
                {"respostas":[72.5,3,true]},{"respostas":["100",2,false,"extra"]}]})");
        if (next == "erro")
            return HttpServer::ok("senha p@ss&1 recusada", "403 Forbidden");
        if (next == "curta")
            return HttpServer::ok(R"({"perguntas":[],"listaRespostas":[]})");
        if (next == "recusa")
            return HttpServer::ok("acesso negado", "403 Forbidden");
        if (next == "ilegivel")
            return HttpServer::ok("{\"perguntas\": [\"Área\",\n  oops]}");
        if (next == "lista")
            return HttpServer::ok("[1, 2]");
        // Any other value of `next`, such as "vazio" below, gets a survey with a question and no
        // answers.
        return HttpServer::ok(R"({"perguntas":["Só"],"listaRespostas":[]})");
    });
    fw::Profile::WriteString("Web", "UrlQuoralWeb", server.base());
    CConectWeb dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.formulario()->itemText(0), "Apartamento - AptoV1");
    EXPECT_EQ(dlg.formulario()->count(), 4);
    EXPECT_FALSE(dlg.formulario()->isEditable());

    {
        // Records the message boxes in place of a user, so that the missing login can be checked
        // by its text without the dialog waiting for a click.
        fw::MessageBoxResponder boxes;
        dlg.OnConectar();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "Favor informar o login do usuário e a senha!");
        EXPECT_TRUE(server.targets().isEmpty());
    }
    dlg.usuario()->setText("ana");
    dlg.senha()->setText("p@ss&1");
    dlg.formulario()->setCurrentIndex(dlg.formulario()->findText("Imóveis Rurais - RuraisV1"));
    // The end date is left alone; the request expected below carries today's date there, which is
    // the field's initial value.
    dlg.inicio()->SetValue(QDate(2014, 3, 5));
    CapturedStdout out;
    dlg.OnConectar();
    ASSERT_EQ(server.targets().size(), 1);
    EXPECT_EQ(server.targets()[0], "/quoral-web/ws/quiz/buscarColetasPesquisaPorPesquisa?login=ana&senha=p%40ss%261"
                                   "&codigoQuestionario=RuraisV1&dataInicio=05032014&dataFim="
                                       + QDate::currentDate().toString("ddMMyyyy").toLatin1());
    EXPECT_FALSE(dlg.painelVisivel());
    // The columns follow the three questions, although the second row brings a fourth answer,
    // "extra".
    ASSERT_EQ(dlg.lista()->columnCount(), 3);
    ASSERT_EQ(dlg.lista()->rowCount(), 2);
    EXPECT_EQ(dlg.lista()->item(0, 0)->text(), "72.5");
    EXPECT_EQ(dlg.lista()->item(0, 2)->text(), "Sim");
    EXPECT_EQ(dlg.lista()->item(1, 2)->text(), "Não");
    quoraltest::screenshot(&dlg, "exchange_conectweb", QSize(760, 520));

    next = "vazio";
    dlg.OnConectar();
    EXPECT_TRUE(dlg.painelVisivel());
    EXPECT_EQ(dlg.status()->text(), "JSON - Nenhum dado encontrado");
    EXPECT_EQ(dlg.lista()->columnCount(), 1); // the old columns went first

    next = "erro";
    dlg.OnConectar();
    EXPECT_TRUE(dlg.painelVisivel());
    EXPECT_TRUE(dlg.status()->text().contains("403"));
    const QByteArray printed = out.finish();
    // The password is looked for as typed and as encoded in the request URL, in the status and in
    // the output, because either form would give it away.
    for (const QString& shown : {dlg.status()->text(), QString::fromUtf8(printed)}) {
        EXPECT_FALSE(shown.contains("p@ss&1")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("p%40ss%261")) << shown.toStdString();
    }
    // The server's own reply is shown as it came, even where it repeats what the user typed.
    EXPECT_EQ(dlg.painel()->toPlainText(), "senha p@ss&1 recusada");

    // A short user name and password leave the reply readable.
    dlg.usuario()->setText("s");
    dlg.senha()->setText("a");
    next = "curta";
    dlg.OnConectar();
    EXPECT_EQ(dlg.status()->text(), "JSON - Não existem dados a exibir!");
    EXPECT_EQ(dlg.painel()->toPlainText(), R"({"perguntas":[],"listaRespostas":[]})");

    // A credential that is a letter or a word of the program's own texts leaves them whole, and a
    // reply that is no JSON is told in Portuguese with where it stops being JSON.
    struct Caso {
        const char* usuario;
        const char* senha;
        const char* resposta;
        const char* status;
    };
    const Caso casos[] = {
        {"s", "a", "recusa", "Falha na conexão com o Quoral Web (1000): O servidor recusou a requisição (HTTP 403)."},
        {"servidor", "requisição", "recusa",
         "Falha na conexão com o Quoral Web (1000): O servidor recusou a requisição (HTTP 403)."},
        {"ana", "4", "recusa", "Falha na conexão com o Quoral Web (1000): O servidor recusou a requisição (HTTP 403)."},
        {"ana", "a", "ilegivel",
         "A resposta do Quoral Web não pôde ser lida: o texto recebido não é JSON válido (erro na linha 2, coluna 3)."},
        {"ana", "JSON", "lista", "A resposta do Quoral Web não pôde ser lida: o texto recebido não é um objeto JSON."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        // The cases hold UTF-8 bytes, and "requisição" has letters outside ASCII.
        dlg.usuario()->setText(QString::fromUtf8(c.usuario));
        dlg.senha()->setText(QString::fromUtf8(c.senha));
        next = c.resposta;
        dlg.OnConectar();
        EXPECT_TRUE(dlg.painelVisivel());
        EXPECT_EQ(dlg.status()->text().toStdString(), c.status);
    }
    quoraltest::screenshot(&dlg, "exchange_conectweb_resposta_ilegivel", QSize(760, 520));
}

// The survey's period as the user gives it: whole dates typed into the shown dialog's two date
// fields, in every way a date is typed, then "Conectar" pressed from the keyboard; the request
// asks for exactly the typed dates.
TEST_F(ExchangeWebDialogs, SurveyAsksForTheDatesTypedIntoItsFields)
{
    HttpServer server([](const QByteArray&) -> QByteArray {
        return HttpServer::ok(R"({"perguntas":["Área"],"listaRespostas":[{"respostas":[72.5]}]})");
    });
    fw::Profile::WriteString("Web", "UrlQuoralWeb", server.base());
    CConectWeb dlg;
    dlg.Create();
    dlg.usuario()->setText("ana");
    dlg.senha()->setText("segredo");
    // Key events and focusWidget() depend on an active window, which a test run cannot expect to
    // get from the desktop.
    QApplication::setActiveWindow(&dlg);
    // Lives through the whole loop, so a box raised by any of the typed dates is recorded and
    // fails the check at the end.
    fw::MessageBoxResponder boxes;
    const datetyping::Typed inicios[] = {{5, 3, 2014}, {29, 2, 2024}, {1, 10, 2001}, {31, 1, 2025}};
    const datetyping::Typed fins[] = {{31, 12, 2014}, {10, 1, 2001}, {30, 4, 2025}, {28, 2, 2023}};
    // Put into both fields before each round. It matches none of the typed dates, so a field that
    // ignored the typing cannot pass with the value of the round before.
    const QDateTime held(QDate(2011, 8, 7), QTime(10, 20, 30));
    const std::vector<datetyping::Style> ways = datetyping::styles();
    for (std::size_t i = 0; i < ways.size(); ++i) {
        const datetyping::Style& way = ways[i];
        SCOPED_TRACE(way.name);
        const datetyping::Typed& inicio = inicios[i % 4];
        // The shift by one pairs dates that do not belong together. In the first round the period
        // starts on 5 March 2014 and ends on 10 January 2001, and even this reversed period must
        // be sent as typed, without a message box.
        const datetyping::Typed& fim = fins[(i + 1) % 4];
        dlg.inicio()->SetValue(held);
        dlg.fim()->SetValue(held);
        dlg.inicio()->setFocus(Qt::OtherFocusReason);
        const QChar separator = datetyping::kSeparators[i % std::size(datetyping::kSeparators)];
        way.type(dlg.inicio(), inicio, separator);
        QTest::keyClick(dlg.inicio(), Qt::Key_Tab);
        // The next keys are meant for the second field. If Tab did not lead there, the rest of the
        // round would prove nothing, so the test stops.
        ASSERT_EQ(QApplication::focusWidget(), dlg.fim());
        way.type(dlg.fim(), fim, separator);
        QTest::keyClick(dlg.fim(), Qt::Key_Tab);
        // The button is taken from the focus and not looked up, so the tab order from the start
        // date through the end date to "Conectar" is tested as well.
        auto* conectar = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(conectar, nullptr);
        ASSERT_EQ(conectar->text(), "&Conectar");
        // The server keeps the targets of all rounds, so the new request is recognised by the
        // count growing by one.
        const qsizetype antes = server.targets().size();
        QTest::keyClick(conectar, Qt::Key_Space);
        ASSERT_EQ(server.targets().size(), antes + 1);
        const QByteArray alvo = server.targets().last();
        EXPECT_TRUE(alvo.endsWith("&dataInicio=" + inicio.digits().toLatin1() + "&dataFim=" + fim.digits().toLatin1()))
            << alvo.toStdString();
        EXPECT_EQ(dlg.status()->text(), "1 coleta(s).");
    }
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
}

// Against a server that never answers, Esc, "Cancelar" and "Fechar" end the request, before its
// time-out would (which only ends a hang); the dialog stays open and says the request was
// interrupted by the user, not that the server gave no answer in time.
TEST_F(ExchangeWebDialogs, EscCancelAndCloseEndARequestAtOnce)
{
    HttpServer server([](const QByteArray&) -> QByteArray { return "HANG"; });
    fw::Profile::WriteString("Web", "UrlGeocodificacao", server.base());
    fw::Profile::WriteString("Web", "UrlQuoralWeb", server.base());
    fw::Profile::WriteInt("Web", "TempoConexao", quoraltest::limiteMs(8000) / 1000);
    fw::Profile::WriteInt("Web", "TempoTotal", quoraltest::limiteMs(8000) / 1000);
    // The two buttons are named after their object names, "1" and "2". The same number carries
    // different texts: "2" is "Fechar" in the geocoding dialog and "Cancelar" in the survey
    // dialog.
    enum class Acao { Esc, Botao1, Botao2 };
    struct Caso {
        bool geo;
        Acao acao;
        const char* botao; // the button's text, for the trace
    };
    const Caso casos[] = {{true, Acao::Esc, "Esc"},         {true, Acao::Botao2, "Fechar"},
                          {false, Acao::Esc, "Esc"},        {false, Acao::Botao2, "Cancelar"},
                          {false, Acao::Botao1, "Fechar"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.geo ? "geocodificação, " : "pesquisa, ") + c.botao);
        // Held by the common base so that the checks of state, keys and buttons are written once;
        // `geo` decides which class it is cast back to for the request and the status.
        std::unique_ptr<CDialogoWeb> dlg;
        // Shown as a running dialog is, with its buttons connected.
        if (c.geo) {
            auto geo = std::make_unique<CGeoCodificar>(conn);
            geo->Create();
            geo->endereco()->setText("Rua A 1");
            dlg = std::move(geo);
        } else {
            auto web = std::make_unique<CConectWeb>();
            web->Create();
            web->usuario()->setText("ana");
            web->senha()->setText("segredo");
            dlg = std::move(web);
        }
        // An ASSERT inside the timer's function leaves that function alone, not the test. The flag
        // tells the test body that the dialog was busy and the action was reached.
        bool agiu = false;
        // Armed before the request, because the call below returns only when the request has
        // ended; the timer fires from the events handled meanwhile. With the dialog as its
        // context, it is dropped if the dialog goes first.
        QTimer::singleShot(300, dlg.get(), [&] {
            ASSERT_TRUE(dlg->ocupado());
            agiu = true;
            if (c.acao == Acao::Esc) {
                QTest::keyClick(dlg.get(), Qt::Key_Escape);
                return;
            }
            auto* b = dlg->findChild<QPushButton*>(c.acao == Acao::Botao1 ? "1" : "2");
            ASSERT_NE(b, nullptr);
            // Confirms that the number leads to the button the case means, before it is clicked.
            EXPECT_EQ(b->text(), QString::fromUtf8(c.botao));
            QTest::mouseClick(b, Qt::LeftButton);
        });
        if (c.geo)
            static_cast<CGeoCodificar*>(dlg.get())->Geocodificar();
        else
            static_cast<CConectWeb*>(dlg.get())->OnConectar();
        ASSERT_TRUE(agiu);
        EXPECT_FALSE(dlg->ocupado());
        // Esc and the closing buttons normally end a dialog; while a request runs they must end
        // just the request and leave the window open.
        EXPECT_TRUE(dlg->isVisible());
        const QLabel* status = c.geo ? static_cast<CGeoCodificar*>(dlg.get())->status()
                                     : static_cast<CConectWeb*>(dlg.get())->status();
        EXPECT_TRUE(status->text().contains("interrompida pelo usuário")) << status->text().toStdString();
    }
}

} // namespace
