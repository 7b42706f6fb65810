#pragma once
// The geocoding dialog and the survey download dialog.

#include "CurlSession.h"

#include "framework/Dialog.h"
#include "platform/database/Connection.h"

#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace sql {
class Recordset;
}
namespace kit {
class DateEdit;
class ReportControl;
class ReportRow;
class ReportColumn;
} // namespace kit

// Shared by both: the request runs on a worker thread while the dialog stays live; Esc or the
// close button stop it.
class CDialogoWeb : public fw::Dialog {
    Q_OBJECT
public:
    using fw::Dialog::Dialog;
    // While a request runs, Esc, "Cancelar" and "Fechar" end it at once; the dialog stays.
    void OnCancel() override;
    void OnOK() override;
    bool ocupado() const { return m_ocupado; }

protected:
    // The transfer; true when it ran to a reply (any status is in `session`).
    void executar(CCurlSession& session, const QUrl& url, const CCurlSession::Options& options, QByteArray& reply);
    std::atomic<bool> m_stop{false};
    bool m_ocupado = false;
};

class CGeoCodificar : public CDialogoWeb {
    Q_OBJECT
public:
    explicit CGeoCodificar(const sql::Connection& conn, QWidget* parent = nullptr);
    ~CGeoCodificar() override;

    bool OnInitDialog() override;
    void OnOK() override; // "Geocodificar": the dialog stays open
    bool CarregarEnderecos(const QString& query);
    QString MontarEndereco() const;
    void OnClickEndereco(kit::ReportRow* row, kit::ReportColumn* column);
    int Geocodificar();

    static const QString& SqlEnderecos();

    kit::ReportControl* enderecos() const { return m_enderecos; }
    kit::ReportControl* candidatos() const { return m_candidatos; }
    QLineEdit* endereco() const { return m_edit; }
    QLabel* status() const { return m_status; }

private:
    sql::Connection m_conn;
    std::shared_ptr<sql::Recordset> m_rs;
    kit::ReportControl* m_candidatos;
    kit::ReportControl* m_enderecos;
    QLineEdit* m_edit;
    QLabel* m_status;
    QPushButton* m_botao;
};

class CConectWeb : public CDialogoWeb {
    Q_OBJECT
public:
    explicit CConectWeb(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnConectar();
    void CriarColunas(const QStringList& perguntas);

    QLineEdit* usuario() const { return m_usuario; }
    QLineEdit* senha() const { return m_senha; }
    QComboBox* formulario() const { return m_formulario; }
    kit::DateEdit* inicio() const { return m_inicio; }
    kit::DateEdit* fim() const { return m_fim; }
    QTableWidget* lista() const { return m_lista; }
    QPlainTextEdit* painel() const { return m_painel; }
    QLabel* status() const { return m_status; }
    // Whether the reply panel (rather than the list) shows.
    bool painelVisivel() const;

private:
    void mostrar(const QString& status, const QString& painel);
    QLineEdit* m_usuario;
    QLineEdit* m_senha;
    QComboBox* m_formulario;
    kit::DateEdit* m_inicio;
    kit::DateEdit* m_fim;
    QTableWidget* m_lista;
    QPlainTextEdit* m_painel;
    QStackedWidget* m_pilha;
    QLabel* m_status;
    QPushButton* m_conectar;
};
