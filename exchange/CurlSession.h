#pragma once
// Web transfers of the data exchange: one libcurl transfer at a time off the interface thread,
// the geocoding and survey requests built from the configured base URLs, and their replies.
//
// The base URLs and the geocoding key live in the settings (section "Web": "UrlGeocodificacao",
// "ChaveGeocodificacao", "UrlQuoralWeb"), with the time-outs ("TempoConexao" and "TempoTotal",
// seconds). Nothing is built in: an unset base URL means the service is not configured.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <vector>

// One web transfer (an HTTP GET) on a libcurl easy handle.
class CCurlSession {
public:
    struct Options {
        int connectTimeoutSeconds = 10;
        int totalTimeoutSeconds = 30;
        qint64 maxBytes = 8 * 1024 * 1024;
        bool followLocation = false;   // at most 5 redirects, http and https only
        const std::atomic<bool>* stop = nullptr;
    };

    CCurlSession();
    ~CCurlSession();
    CCurlSession(const CCurlSession&) = delete;
    CCurlSession& operator=(const CCurlSession&) = delete;

    // Runs the transfer (blocking); the reply body is appended to `reply`. Keeps and returns
    // the libcurl result, or kHttpError when the server answered with a status of 400 or more.
    int Perform(const QUrl& url, const Options& options, QByteArray& reply);
    bool IsOk() const { return m_result == 0; }
    int GetResult() const { return m_result; }
    // What failed in the last transfer, in Portuguese (the HTTP status included); names no URL.
    QString GetErrorText() const { return m_error; }
    // libcurl's own message for it, for the log; empty when libcurl gave none.
    QString GetErrorDetail() const { return m_detail; }
    long GetHttpStatus() const { return m_httpStatus; }

    static constexpr int kHttpError = 1000;
    // The one place where a transfer's result becomes the text the user reads.
    static QString TextoFalha(int result, long httpStatus = 0);

private:
    void* m_handle;
    int m_result = 0;
    long m_httpStatus = 0;
    QString m_error;
    QString m_detail;
};

// Calls curl_global_init once (start-up calls it; every session makes sure of it).
void InicializarCurl();

namespace web {

struct Configuracao {
    QString urlGeocodificacao;
    QString chaveGeocodificacao;
    QString urlQuoralWeb;
    CCurlSession::Options opcoes;
};
Configuracao LerConfiguracao();

// The request URLs; invalid when the base is not an http or https URL.
QUrl UrlGeocodificacao(const QString& base, const QString& endereco, const QString& chave);
QUrl UrlPesquisa(const QString& base, const QString& login, const QString& senha, const QString& codigo,
                 const QDate& inicio, const QDate& fim);

enum class Leitura { Ok, Vazia, Invalida, SemDados, SemRespostas };

struct Candidato {
    int numero;
    double lat;
    double lng;
    QString endereco;
};
// The geocoding reply: Ok with the candidates numbered from 1 when the status is "OK";
// SemDados (status other than "OK"); Vazia; Invalida (why, in Portuguese, in `erro`: where the
// text stops being JSON, or that it is no JSON object).
Leitura LerGeocodificacao(const QByteArray& reply, std::vector<Candidato>& out, QString& status, QString& erro);

struct Pesquisa {
    QStringList perguntas;
    std::vector<QStringList> respostas; // one per answer set, cut to the questions
};
// The survey reply: SemDados when there are no questions, SemRespostas when there are no
// answer sets.
Leitura LerPesquisa(const QByteArray& reply, Pesquisa& out, QString& erro);

// Removes each secret from a text from outside (a server's or libcurl's text, a URL) that may be
// shown or written. The program's own texts are never passed: a short secret would mask their words.
QString SemSegredos(QString text, const QStringList& secrets);

} // namespace web

namespace sql {
class Connection;
}
class QWidget;

// The dialogs, run modally.
int ExecutarGeoCodificar(const sql::Connection& conn, QWidget* parent = nullptr);
int ExecutarConectWeb(QWidget* parent = nullptr);
