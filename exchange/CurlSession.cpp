/*
 * Carries out HTTP requests through libcurl and handles the settings, addresses and JSON replies
 * of the geocoding and survey services. The pieces follow one another: LerConfiguracao gives the
 * base address and time limits, an Url function builds the request, Perform appends the reply to a
 * buffer, and LerGeocodificacao or LerPesquisa turns that buffer into rows. Perform leaves its
 * code, HTTP status, user text and technical detail in the session until the next call. A session
 * owns one curl handle, so two threads must not use it at once.
 */
#include "CurlSession.h"

#include "framework/Profile.h"
#include "framework/Worker.h"
#include "platform/threads/Stop.h"

#include <curl/curl.h>
#include <json/json.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>
#include <string_view>

void InicializarCurl()
{
    // call_once makes a second thread wait until the first has finished the set-up. The session's
    // constructor calls this too, so a session does not depend on RegistrarTrocaDados having run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// What Perform shares with its two callbacks. It lives on Perform's stack, so it is valid only
// during the transfer.
struct Transfer {
    QByteArray* reply;
    qint64 max;
    // libcurl reports a refused block as a plain write error; this flag lets Perform tell the size
    // limit from other causes.
    bool capped = false;
    const std::atomic<bool>* stop;
};

size_t CurlWriteToString(char* data, size_t size, size_t count, void* target)
{
    auto* t = static_cast<Transfer*>(target);
    if (!t || !t->reply)
        return 0;
    const size_t n = size * count;
    // The test comes before the append, so a block is taken whole or not at all: with a limit of
    // 1000 and 900 bytes held, 100 more fit and 101 end the transfer. Bytes the caller left in the
    // buffer count as well, since Perform does not empty it.
    if (qint64(t->reply->size()) + qint64(n) > t->max) {
        t->capped = true;
        return 0; // libcurl ends the transfer with a write error
    }
    t->reply->append(data, qsizetype(n));
    return n;
}

int progress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero result makes libcurl end with CURLE_ABORTED_BY_CALLBACK, the same code Perform
    // sets when its own loop sees the stop.
    auto* t = static_cast<Transfer*>(p);
    return t->stop && t->stop->load() ? 1 : 0;
}

// Which time limit ended the transfer, by how far it came: no connection, no reply, or a reply
// that stopped half-way.
QString textoTempoEsgotado(CURL* h, const CCurlSession::Options& o, const char* detalhe)
{
    // libcurl's own words are the one sign that the name was still being looked up.
    if (std::string_view(detalhe).starts_with("Resolving timed out"))
        return QStringLiteral("O endereço do servidor não foi encontrado dentro do tempo limite (%1 s).")
            .arg(std::min(o.connectTimeoutSeconds, o.totalTimeoutSeconds));
    // These figures are still on the handle after the transfer; a reset before this point would
    // lose them.
    curl_off_t conectado = 0, recebido = 0;
    long cabecalhos = 0, enviado = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &conectado);
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &enviado);
    curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &recebido);
    curl_easy_getinfo(h, CURLINFO_HEADER_SIZE, &cabecalhos);
    // Neither a connect time nor a sent request means the connection was never made. That phase is
    // bound by both limits, so the smaller one is named: 10 and 30 give 10 s.
    if (conectado <= 0 && enviado <= 0)
        return QStringLiteral("O servidor não aceitou a conexão dentro do tempo limite (%1 s).")
            .arg(std::min(o.connectTimeoutSeconds, o.totalTimeoutSeconds));
    // A single header byte already counts as an answer, so this case means complete silence after
    // the connection; whatever is left is a reply cut off half-way.
    if (recebido <= 0 && cabecalhos <= 0)
        return QStringLiteral("O servidor não respondeu dentro do tempo limite (%1 s).").arg(o.totalTimeoutSeconds);
    return QStringLiteral("O servidor parou de enviar a resposta antes do fim (tempo limite de %1 s).")
        .arg(o.totalTimeoutSeconds);
}

} // namespace

CCurlSession::CCurlSession()
{
    InicializarCurl();
    // This may give null; Perform tests for it and reports the failure, so constructing a session
    // does not fail by itself.
    m_handle = curl_easy_init();
}

CCurlSession::~CCurlSession()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

int CCurlSession::Perform(const QUrl& url, const Options& options, QByteArray& reply)
{
    CURL* h = static_cast<CURL*>(m_handle);
    // The results of the preceding call are cleared first, so an early return cannot leave an old
    // status or detail behind.
    m_error.clear();
    m_detail.clear();
    m_httpStatus = 0;
    if (!h) {
        m_result = CURLE_FAILED_INIT;
        m_error = TextoFalha(m_result);
        return m_result;
    }
    // Other schemes end here without touching the network, with the code libcurl itself would use.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        m_result = CURLE_UNSUPPORTED_PROTOCOL;
        m_error = TextoFalha(m_result);
        m_detail = QString::fromUtf8(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
        return m_result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer t{&reply, options.maxBytes, false, options.stop};
    const QByteArray encoded = url.toEncoded();
    // The reset drops the options of the preceding call, its pointers included, so whatever a
    // transfer needs must be set again below.
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(h, CURLOPT_HEADER, 0L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options.followLocation ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // The check above sees only the first address; these two also bind the ones a redirect leads
    // to.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate carries the name of the host, beyond being valid in
    // itself.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this libcurl may use signals for its time-outs, which does not suit a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A name look-up that outlives a stop or a time-out is left to end on its own thread: the
    // system's look-up may take tens of seconds, and the window would wait for it.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    // This limit covers the whole transfer, the connection included, so a larger connection limit
    // has no effect beyond it.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(options.totalTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CurlWriteToString);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // libcurl calls the progress function only when this option is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

    // Driven in short waits rather than by curl_easy_perform, so a stop asked while the server
    // says nothing ends the transfer at once instead of at libcurl's next progress call.
    m_result = CURLE_OK;
    CURLM* multi = curl_multi_init();
    if (!multi) {
        m_result = CURLE_OUT_OF_MEMORY;
    } else {
        curl_multi_add_handle(multi, h);
        bool stopped = false;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                m_result = CURLE_FAILED_INIT;
                break;
            }
            // The count also falls to 0 when the transfer failed; its result is fetched after the
            // loop.
            if (running == 0)
                break;
            // Its own stop, or the stop of the job it runs in.
            if ((options.stop && options.stop->load()) || thr::stopRequested()) {
                stopped = true;
                m_result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // The wait ends early when data arrives and lasts at most 50 ms, which bounds how long
            // a stop goes unseen here.
            if (curl_multi_poll(multi, nullptr, 0, 50, nullptr) != CURLM_OK) {
                m_result = CURLE_FAILED_INIT;
                break;
            }
            // A transfer that runs on the interface thread (no worker could start) leaves its
            // window painted and its stop button answering.
            fw::keepInterfaceAlive();
        }
        // CURLM_OK speaks for the multi handle only; the result of the transfer itself comes
        // through its message queue. After a stop or a loop error the code already set must stand.
        if (!stopped && m_result == CURLE_OK) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                    m_result = int(msg->data.result);
        }
        // The easy handle must leave the multi handle before that is destroyed; it stays usable
        // for the queries below.
        curl_multi_remove_handle(multi, h);
        curl_multi_cleanup(multi);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &m_httpStatus);
    if (m_result != CURLE_OK) {
        // Tested first because the code here is a write error, whose general text would not
        // mention the limit.
        if (t.capped) {
            m_error = QStringLiteral("A resposta do servidor excede o limite de %1 bytes.").arg(options.maxBytes);
        } else if (m_result == CURLE_OPERATION_TIMEDOUT) {
            m_error = textoTempoEsgotado(h, options, errorBuffer);
            // libcurl does not fill the buffer for every error; its general text for the code then
            // serves as detail.
            m_detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(CURLcode(m_result)));
        } else {
            m_error = TextoFalha(m_result);
            m_detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(CURLcode(m_result)));
            // libcurl looks names up on a thread of its own: when the system refuses it, the name
            // (of the server, or of a proxy the environment names) was never looked for.
            if ((m_result == CURLE_COULDNT_RESOLVE_HOST || m_result == CURLE_COULDNT_RESOLVE_PROXY) &&
                m_detail.contains(QLatin1String("thread failed to start")))
                m_error = m_result == CURLE_COULDNT_RESOLVE_PROXY
                              ? QStringLiteral("O sistema não permitiu iniciar a consulta do endereço do proxy "
                                               "(limite de threads atingido).")
                              : QStringLiteral("O sistema não permitiu iniciar a consulta do endereço do servidor "
                                               "(limite de threads atingido).");
        }
    } else if (m_httpStatus >= 400) {
        // libcurl counts an answered request as a success, so 400 and above is turned into a
        // failure here, with the body left in reply. A 404 gives kHttpError; a 302 that is not
        // followed stays CURLE_OK.
        m_result = kHttpError;
        m_error = TextoFalha(m_result, m_httpStatus);
    }
    // The handle must not keep pointers into this stack frame.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    return m_result;
}

// kHttpError shares the switch with libcurl's codes, so its value must differ from theirs.
// httpStatus is used for that case alone, and a code without a text of its own appears by number.
QString CCurlSession::TextoFalha(int result, long httpStatus)
{
    switch (result) {
    case CURLE_OK: return {};
    case kHttpError: return QStringLiteral("O servidor recusou a requisição (HTTP %1).").arg(httpStatus);
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("A requisição foi interrompida pelo usuário.");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("O servidor não respondeu dentro do tempo limite.");
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("O endereço do servidor não foi encontrado.");
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("O endereço do proxy não foi encontrado.");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("Não foi possível conectar ao servidor.");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QStringLiteral("O endereço do serviço não é válido.");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("O servidor redirecionou a requisição vezes demais.");
    case CURLE_GOT_NOTHING: return QStringLiteral("O servidor encerrou a conexão sem responder.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return QStringLiteral("A conexão com o servidor foi interrompida.");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("Não foi possível estabelecer a conexão segura com o servidor.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return QStringLiteral("O certificado do servidor não pôde ser verificado.");
    case CURLE_WRITE_ERROR: return QStringLiteral("Não foi possível guardar a resposta do servidor.");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("Memória insuficiente para a transferência.");
    case CURLE_FAILED_INIT: return QStringLiteral("Não foi possível iniciar a transferência.");
    default: return QStringLiteral("A transferência falhou (código %1).").arg(result);
    }
}

namespace web {

Configuracao LerConfiguracao()
{
    const QString s = QStringLiteral("Web");
    Configuracao c;
    c.urlGeocodificacao = fw::Profile::GetString(s, QStringLiteral("UrlGeocodificacao")).trimmed();
    c.chaveGeocodificacao = fw::Profile::GetString(s, QStringLiteral("ChaveGeocodificacao")).trimmed();
    c.urlQuoralWeb = fw::Profile::GetString(s, QStringLiteral("UrlQuoralWeb")).trimmed();
    // Values below 1 are raised to 1, because 0 does not mean "at once" to libcurl: it switches
    // the total limit off and restores the default connection limit.
    c.opcoes.connectTimeoutSeconds = std::max(1, fw::Profile::GetInt(s, QStringLiteral("TempoConexao"), 10));
    c.opcoes.totalTimeoutSeconds = std::max(1, fw::Profile::GetInt(s, QStringLiteral("TempoTotal"), 30));
    return c;
}

namespace {

QUrl base(const QString& text, const QString& path)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return {};
    QString p = url.path();
    // Closing slashes are dropped because the added path begins with one: "/x//" with "/maps"
    // gives "/x/maps". A query or fragment in the setting is discarded too.
    while (p.endsWith(u'/'))
        p.chop(1);
    url.setPath(p + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString encode(const QString& value, const QByteArray& keep = {})
{
    // Everything but letters, digits, "-", ".", "_", "~" and the characters in keep is escaped, so
    // "a&b" becomes "a%26b" and cannot start a new parameter. The result is pure ASCII.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

} // namespace

QUrl UrlGeocodificacao(const QString& b, const QString& endereco, const QString& chave)
{
    QUrl url = base(b, QStringLiteral("/maps/api/geocode/json"));
    if (!url.isValid())
        return {};
    // Blanks go as "+", everything else percent-encoded (a "+" of the text included).
    QStringList words;
    // The text is split before encoding, so the joining "+" stays apart from one typed by the
    // user: "Rua A, 10+2" becomes "Rua+A,+10%2B2". Two blanks in a row give "++".
    for (const QString& w : endereco.split(u' '))
        words << encode(w, ",");
    QString query = QStringLiteral("address=") + words.join(u'+');
    if (!chave.isEmpty())
        query += QStringLiteral("&key=") + encode(chave);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QUrl UrlPesquisa(const QString& b, const QString& login, const QString& senha, const QString& codigo,
                 const QDate& inicio, const QDate& fim)
{
    QUrl url = base(b, QStringLiteral("/quoral-web/ws/quiz/buscarColetasPesquisaPorPesquisa"));
    if (!url.isValid())
        return {};
    // Day and month keep their leading zeros: 5 March 2021 gives "05032021". An invalid date gives
    // an empty text.
    auto data = [](const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); };
    // All five values go into one arg call, which fills the markers in a single pass. Chained
    // calls would take the "%20" or "%2B" of an encoded value for a marker.
    url.setQuery(QStringLiteral("login=%1&senha=%2&codigoQuestionario=%3&dataInicio=%4&dataFim=%5")
                     .arg(encode(login), encode(senha), encode(codigo), data(inicio), data(fim)),
                 QUrl::StrictMode);
    return url;
}

namespace {

const QString kNaoObjeto = QStringLiteral("o texto recebido não é um objeto JSON.");

// The parser's messages are English; the user reads where the reply stops being JSON.
QString jsonInvalido(const std::string& errs)
{
    static const QRegularExpression posicao(QStringLiteral("Line (\\d+), Column (\\d+)"));
    const QRegularExpressionMatch m = posicao.match(QString::fromStdString(errs));
    if (!m.hasMatch())
        return QStringLiteral("o texto recebido não é JSON válido.");
    return QStringLiteral("o texto recebido não é JSON válido (erro na linha %1, coluna %2).")
        .arg(m.captured(1), m.captured(2));
}

bool parse(const QByteArray& reply, Json::Value& root, QString& erro)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::string errs;
    std::istringstream in(reply.toStdString());
    // erro is written only on failure, so a caller must go by the result and not by the text.
    if (!Json::parseFromStream(builder, in, &root, &errs)) {
        erro = jsonInvalido(errs);
        return false;
    }
    return true;
}

QString texto(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return {};
    case Json::stringValue:
        return QString::fromStdString(v.asString());
    case Json::booleanValue:
        return v.asBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case Json::intValue:
        // The widest integer type is read, so long identifiers keep all their digits.
        return QString::number(v.asLargestInt());
    case Json::uintValue:
        return QString::number(v.asLargestUInt());
    case Json::realValue: {
        const double d = v.asDouble();
        // Fifteen significant digits hide the binary rounding of a double: 0.1 is written "0.1",
        // not with a tail of further digits.
        return QString::number(d, 'g', 15);
    }
    default: {
        Json::StreamWriterBuilder w;
        // An array or object is kept as JSON text on one line, so it still fits a single cell.
        w["indentation"] = "";
        return QString::fromStdString(Json::writeString(w, v));
    }
    }
}

} // namespace

Leitura LerGeocodificacao(const QByteArray& reply, std::vector<Candidato>& out, QString& status, QString& erro)
{
    status.clear();
    if (reply.isEmpty())
        return Leitura::Vazia;
    Json::Value root;
    if (!parse(reply, root, erro))
        return Leitura::Invalida;
    if (!root.isObject()) {
        erro = kNaoObjeto;
        return Leitura::Invalida;
    }
    const Json::Value& st = root["status"];
    status = st.isString() ? QString::fromStdString(st.asString()) : QString();
    // A missing or non-text status reads as empty and ends here as well. The caller gets the
    // service's own word in status, while out keeps its former contents, being cleared only after
    // this test.
    if (status != u"OK")
        return Leitura::SemDados;
    out.clear();
    const Json::Value& results = root["results"];
    if (!results.isArray())
        return Leitura::SemDados;
    for (Json::ArrayIndex i = 0; i < results.size(); ++i) {
        const Json::Value& r = results[i];
        // Asking a value that is not an object for a member would throw, so this gives null
        // instead and the nested calls pass it along.
        auto member = [](const Json::Value& v, const char* name) {
            return v.isObject() ? v[name] : Json::Value::nullSingleton();
        };
        const Json::Value loc = member(member(r, "geometry"), "location");
        // A missing coordinate becomes NaN, since 0 would be a real place on the map.
        auto num = [](const Json::Value& v) { return v.isNumeric() ? v.asDouble() : std::nan(""); };
        const Json::Value addr = member(r, "formatted_address");
        // Each result gets a row numbered from 1, even without geometry or address, so the numbers
        // match the order of the reply.
        out.push_back({int(i) + 1, num(member(loc, "lat")), num(member(loc, "lng")),
                       addr.isString() ? QString::fromStdString(addr.asString()) : QString()});
    }
    return Leitura::Ok;
}

Leitura LerPesquisa(const QByteArray& reply, Pesquisa& out, QString& erro)
{
    // Unlike LerGeocodificacao, the output is emptied at once, so no old survey remains after a
    // failure.
    out = {};
    if (reply.isEmpty())
        return Leitura::Vazia;
    Json::Value root;
    if (!parse(reply, root, erro))
        return Leitura::Invalida;
    if (!root.isObject()) {
        erro = kNaoObjeto;
        return Leitura::Invalida;
    }
    const Json::Value& perguntas = root["perguntas"];
    if (!perguntas.isArray() || perguntas.empty())
        return Leitura::SemDados;
    for (const Json::Value& p : perguntas)
        out.perguntas << texto(p);
    const Json::Value& lista = root["listaRespostas"];
    // The questions are already in out at this point, so SemRespostas still gives the caller the
    // headings.
    if (!lista.isArray() || lista.empty())
        return Leitura::SemRespostas;
    for (const Json::Value& set : lista) {
        QStringList row;
        const Json::Value respostas = set.isObject() ? set["respostas"] : Json::Value();
        // Answers beyond the last question are dropped, but missing ones are not filled in: with 3
        // questions, 5 answers give 3 cells and 2 give 2. Readers must check the length of each
        // row.
        if (respostas.isArray())
            for (Json::ArrayIndex j = 0; j < respostas.size() && int(j) < out.perguntas.size(); ++j)
                row << texto(respostas[j]);
        // An entry without an answer array still adds an empty row, so row i stays entry i of the
        // reply.
        out.respostas.push_back(row);
    }
    return Leitura::Ok;
}

QString SemSegredos(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets) {
        // Replacing an empty text would put the asterisks between all the characters.
        if (s.isEmpty())
            continue;
        text.replace(s, QStringLiteral("***"));
        // The Url functions write these values through encode, so "a b" appears in an address as
        // "a%20b" and the plain form alone would miss it.
        text.replace(encode(s), QStringLiteral("***"));
    }
    return text;
}

} // namespace web
