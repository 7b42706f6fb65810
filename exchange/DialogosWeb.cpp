/*
 * Runs two web dialogs, one that finds the coordinates of addresses from the database and one that
 * fetches survey answers into a table. Both follow the same path: read the settings, build the
 * request URL, run the transfer through the shared base class, then turn the parsed outcome into a
 * status text and rows. The base class holds the state that matters during a transfer: m_ocupado
 * marks it as running, and m_stop, which the transfer watches, asks it to end. While it runs,
 * closing the dialog is turned into a stop request, because the waiting method still holds the
 * session and reply on its stack.
 */
#include "DialogosWeb.h"

#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/Worker.h"
#include "platform/database/Recordset.h"
#include "widgets/DateEdit.h"
#include "widgets/ListHeader.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/TextLimit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QPushButton* botao(QWidget* parent, const QString& text, int id)
{
    auto* b = new QPushButton(text, parent);
    fw::Dialog::setControlId(b, id);
    return b;
}

// The buddy is what makes the "&" letter of the label move the focus to the field. It has to be
// created before its label.
QLabel* rotulo(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Writes a line of the transfer's trace to standard output as UTF-8. The flush makes it appear at
// once, even where the output goes to a pipe or a file and would be buffered.
void saida(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// --- shared -----------------------------------------------------------------------------------

void CDialogoWeb::OnCancel()
{
    if (m_ocupado) {
        m_stop = true;
        return;
    }
    fw::Dialog::OnCancel();
}

// Serves the buttons that close with IDOK, such as "Fechar" in the survey dialog. The geocoding
// dialog overrides it, since its IDOK button starts a request.
void CDialogoWeb::OnOK()
{
    if (m_ocupado) {
        m_stop = true;
        return;
    }
    fw::Dialog::OnOK();
}

// Runs one transfer and returns when it is over; the outcome is read from the session and the body
// from the reply. The lambda may hold references to the caller's locals only because this method
// waits for it. Callers check m_ocupado before they come here, as a second transfer would share
// the same flag.
void CDialogoWeb::executar(CCurlSession& session, const QUrl& url, const CCurlSession::Options& options,
                           QByteArray& reply)
{
    // Cleared for each transfer, or a stop asked for during the previous one would end this one
    // too.
    m_stop = false;
    m_ocupado = true;
    // The caller's options are constant, so a copy receives the pointer to the dialog's stop flag.
    CCurlSession::Options o = options;
    o.stop = &m_stop;
    // The user's keys and clicks still reach the dialog: Esc, "Fechar" and "Cancelar" stop the
    // transfer (the button that started it is disabled meanwhile). Without a thread the transfer
    // runs here, ended by its time-outs.
    const std::function<void()> transferir = [&session, &url, &o, &reply] { session.Perform(url, o, reply); };
    if (!fw::runOnWorker(transferir))
        transferir();
    m_ocupado = false;
}

// --- geocoding --------------------------------------------------------------------------------

const QString& CGeoCodificar::SqlEnderecos()
{
    static const QString sql = QStringLiteral(
        "SELECT TabAux_Endereco.Id, TabAux_Endereco.LatitudeG, TabAux_Endereco.LatitudeM, TabAux_Endereco.LatitudeS, "
        "TabAux_Endereco.LongitudeG, TabAux_Endereco.LongitudeM, TabAux_Endereco.LongitudeS, "
        "TabAux_Endereco.Hemisferio_Sul, TabAux_UF.UF, TabAux_Municipios.Municipio, "
        "TabAux_Tipo_Logradouro.[Tipo de Logradouro], TabAux_Tratamento_Logradouro.Tratamento, "
        "TabAux_Logradouro.Logradouro, TabAux_Endereco.Numero, TabAux_Endereco.CEP "
        "FROM TabAux_Endereco "
        "LEFT JOIN TabAux_Logradouro ON TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome "
        "LEFT JOIN TabAux_Municipios ON TabAux_Municipios.Id = TabAux_Endereco.Municipio "
        "LEFT JOIN TabAux_Tipo_Logradouro ON TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo "
        "LEFT JOIN TabAux_Tratamento_Logradouro ON TabAux_Tratamento_Logradouro.Id = TabAux_Endereco.Logradouro_Tratamento "
        "LEFT JOIN TabAux_UF ON TabAux_UF.Id = TabAux_Endereco.UF");
    return sql;
}

CGeoCodificar::CGeoCodificar(const sql::Connection& conn, QWidget* parent) : CDialogoWeb(408, parent), m_conn(conn)
{
    setWindowTitle(QStringLiteral("Geocodificação de endereços"));
    m_enderecos = new kit::ReportControl(this);
    fw::Dialog::setControlId(m_enderecos, 1128);
    m_edit = new QLineEdit(this);
    fw::Dialog::setControlId(m_edit, 6358);
    m_candidatos = new kit::ReportControl(this);
    fw::Dialog::setControlId(m_candidatos, 1127);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_botao = botao(this, QStringLiteral("Geocodificar"), fw::IDOK);
    m_botao->setDefault(true);
    auto* fechar = botao(this, QStringLiteral("Fechar"), fw::IDCANCEL);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo(this, QStringLiteral("Lista de &endereços"), m_enderecos));
    layout->addWidget(m_enderecos, 3);
    layout->addWidget(rotulo(this, QStringLiteral("Endereço a &Geocodificar:"), m_edit));
    layout->addWidget(m_edit);
    layout->addWidget(rotulo(this, QStringLiteral("Lista de &candidatos"), m_candidatos));
    layout->addWidget(m_candidatos, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_botao);
    buttons->addWidget(fechar);
    layout->addLayout(buttons);
    resize(820, 600);
    setTabOrder(m_enderecos, m_edit);
    setTabOrder(m_edit, m_candidatos);
    setTabOrder(m_candidatos, m_botao);
    setTabOrder(m_botao, fechar);
    connect(m_enderecos, &kit::ReportControl::itemClicked, this, &CGeoCodificar::OnClickEndereco);
    // The keyboard picks an address as a click does.
    connect(m_enderecos, &kit::ReportControl::keyDown, this, [this](int key) {
        if (key == Qt::Key_Space)
            m_edit->setText(MontarEndereco());
    });
}

// The grid is a child widget and is deleted only by the QWidget base destructor, after this body
// has run. Its rows are therefore dropped here, before the recordset they are bound to is closed.
// The recordset is null when loading failed.
CGeoCodificar::~CGeoCodificar()
{
    m_enderecos->ResetContent();
    if (m_rs)
        m_rs->Close();
}

// Sets up the candidate columns and loads the addresses. A failed load is reported in the status
// line and does not close the dialog, as an address can still be typed and geocoded.
bool CGeoCodificar::OnInitDialog()
{
    CDialogoWeb::OnInitDialog();
    struct Col {
        const char* caption;
        int width;
    };
    const Col cols[] = {{"Id", 40}, {"lat", 100}, {"lon", 100}, {"Endereço", 480}};
    // The index i is also the position of the value in a record, so this order must match the
    // order of the AddItem calls in Geocodificar.
    for (int i = 0; i < 4; ++i)
        m_candidatos->AddColumn(new kit::ReportColumn(i, QString::fromUtf8(cols[i].caption), cols[i].width));
    m_candidatos->AllowEdit(false);
    m_candidatos->setAutoColumnSizing(true);
    m_enderecos->AllowEdit(false);
    if (!CarregarEnderecos(SqlEnderecos()))
        m_status->setText(QStringLiteral("Não foi possível ler os endereços do banco de dados."));
    m_enderecos->setFocus();
    return false;
}

// Binds the address grid to a read-only recordset. The recordset is kept in a member because the
// grid goes on using it after this method returns. Any standard exception on the way gives false
// and leaves m_rs null, which the destructor allows for.
bool CGeoCodificar::CarregarEnderecos(const QString& query)
{
    try {
        m_rs = std::make_shared<sql::Recordset>();
        m_rs->Open(query, m_conn, sql::adOpenKeyset, sql::adLockReadOnly);
        m_enderecos->GetDataManager()->SetDataSource(m_rs);
        m_enderecos->GetDataManager()->DataBind();
        m_enderecos->setAutoColumnSizing(false);
        m_enderecos->Populate();
        return true;
    } catch (const std::exception&) {
        m_rs.reset();
        return false;
    }
}

// Composes the search text from the focused row as "type treatment street, number, city - state".
// The columns are matched by caption, so their order in the grid does not matter, and null values
// count as empty. Without a focused record the result is empty, which clears the address field.
QString CGeoCodificar::MontarEndereco() const
{
    kit::ReportRow* row = m_enderecos->GetFocusedRow();
    kit::ReportRecord* record = row ? row->GetRecord() : nullptr;
    if (!record)
        return {};
    QString uf, municipio, tipo, trat, logr, numero;
    kit::ReportColumns* columns = m_enderecos->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i) {
        kit::ReportColumn* column = columns->GetAt(i);
        kit::ReportRecordItem* item = record->GetItem(column);
        const QVariant v = item ? item->GetValue() : QVariant();
        const QString t = v.isNull() ? QString() : v.toString();
        const QString& c = column->GetCaption();
        if (c == u"UF")
            uf = t;
        else if (c == u"Municipio")
            municipio = t;
        else if (c == u"Tipo de Logradouro")
            tipo = t;
        else if (c == u"Tratamento")
            trat = t;
        else if (c == u"Logradouro")
            logr = t;
        else if (c == u"Numero")
            numero = t;
    }
    QString out = tipo + u' ' + trat + u' ' + logr + QStringLiteral(", ") + numero + QStringLiteral(", ") + municipio
                  + QStringLiteral(" - ") + uf;
    // "Não informado" is the look-up tables' wording for an unknown part and would spoil the
    // search. "Rua Não informado Sete, 10, Recife - PE" first becomes "Rua", three spaces and
    // "Sete"; the loop below then brings these down to one: "Rua Sete, 10, Recife - PE".
    out.replace(QStringLiteral("Não informado"), QStringLiteral(" "));
    // One pass is not enough, since replace does not look again at what it has just written: three
    // spaces become two, and only the next round makes them one.
    while (out.contains(QStringLiteral("  ")))
        out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

// The arguments only tell whether the click hit a row and a column. The text itself is built from
// the focused row.
void CGeoCodificar::OnClickEndereco(kit::ReportRow* row, kit::ReportColumn* column)
{
    if (row && column)
        m_edit->setText(MontarEndereco());
}

// Does not call the base class, so neither Enter nor the "Geocodificar" button closes this dialog;
// that is left to "Fechar".
void CGeoCodificar::OnOK()
{
    // Enter during a request neither stops it nor starts another.
    if (!m_ocupado)
        Geocodificar();
}

// Sends the text of the address field to the service and lists the candidates it returns. The
// result is 0 only when the field is empty; a busy dialog, a missing configuration and a failed
// transfer give 1 just like a success, so the status line is what tells them apart.
int CGeoCodificar::Geocodificar()
{
    const QString texto = m_edit->text();
    if (texto.isEmpty())
        return 0;
    if (m_ocupado)
        return 1;
    const web::Configuracao cfg = web::LerConfiguracao();
    const QUrl url = web::UrlGeocodificacao(cfg.urlGeocodificacao, texto, cfg.chaveGeocodificacao);
    if (!url.isValid()) {
        m_status->setText(QStringLiteral("O serviço de geocodificação não está configurado."));
        return 1;
    }
    // The key is a part of the request URL, so it has to be masked in any outside text that may
    // quote that URL.
    const QStringList secrets{cfg.chaveGeocodificacao};
    m_status->setText(QStringLiteral("Geocodificando ..."));
    // Disabled for the length of the transfer and enabled again right after it, before any of the
    // early returns below.
    m_botao->setEnabled(false);
    QByteArray reply;
    CCurlSession session;
    executar(session, url, cfg.opcoes, reply);
    m_botao->setEnabled(true);
    if (!session.IsOk()) {
        // libcurl's text may quote the address, and the key with it; the program's own is kept whole.
        const QString detalhe = session.GetErrorDetail().isEmpty() ? session.GetErrorText()
                                                                   : web::SemSegredos(session.GetErrorDetail(), secrets);
        // The detail goes in with the last arg call, so a "%" sequence quoted from a URL is not
        // taken for a placeholder. The number is libcurl's result, or 1000 for an HTTP status of
        // 400 or more: a 404 is printed as 1000, with the status itself in the error text.
        saida(QStringLiteral("CURL Error: [ %1 ] - %2").arg(session.GetResult()).arg(detalhe));
        m_status->setText(
            QStringLiteral("Falha na geocodificação (%1): %2").arg(session.GetResult()).arg(session.GetErrorText()));
        return 1;
    }
    saida(QStringLiteral("CURL: response is OK "));
    std::vector<web::Candidato> candidatos;
    QString statusJson, erro;
    switch (web::LerGeocodificacao(reply, candidatos, statusJson, erro)) {
    case web::Leitura::Vazia:
        saida(QStringLiteral("CURL: respose is empty! "));
        m_status->setText(QStringLiteral("O serviço não retornou dados."));
        break;
    case web::Leitura::Invalida:
        saida(QStringLiteral("JSON response Error: ") + erro);
        m_status->setText(QStringLiteral("A resposta do serviço de geocodificação não pôde ser lida: ") + erro);
        break;
    case web::Leitura::SemDados:
    // LerGeocodificacao is not described as giving this value, which belongs to the survey; it is
    // listed so that the switch covers the whole enumeration.
    case web::Leitura::SemRespostas:
        saida(QStringLiteral("JSON response is OK!"));
        saida(QStringLiteral("JSON response status: '%1'").arg(statusJson));
        saida(QStringLiteral("JSON response contains no results"));
        m_status->setText(QStringLiteral("Nenhum resultado (status '%1').").arg(statusJson));
        break;
    case web::Leitura::Ok:
        saida(QStringLiteral("JSON response is OK!"));
        saida(QStringLiteral("JSON response status: 'OK'"));
        // The list is replaced only when new candidates have arrived. After any other outcome the
        // candidates of the previous request stay in view, and the status line describes the
        // latest one.
        m_candidatos->ResetContent();
        for (const web::Candidato& c : candidatos) {
            auto* record = new kit::ReportRecord;
            record->AddItem(new kit::ReportRecordItemInt(c.numero));
            record->AddItem(new kit::ReportRecordItemDouble(c.lat, 6));
            record->AddItem(new kit::ReportRecordItemDouble(c.lng, 6));
            record->AddItem(new kit::ReportRecordItemText(c.endereco));
            m_candidatos->AddRecord(record);
        }
        m_candidatos->Populate();
        m_status->setText(QStringLiteral("%1 candidato(s).").arg(candidatos.size()));
        break;
    }
    return 1;
}

// Blocks until the dialog is closed. The connection must stay open for that long, because the
// address grid reads through it; the recordset is closed when the dialog goes out of scope.
int ExecutarGeoCodificar(const sql::Connection& conn, QWidget* parent)
{
    CGeoCodificar dlg(conn, parent);
    return dlg.DoModal();
}

// --- survey -----------------------------------------------------------------------------------

CConectWeb::CConectWeb(QWidget* parent) : CDialogoWeb(405, parent)
{
    setWindowTitle(QStringLiteral("Quoral Web"));
    m_usuario = new QLineEdit(this);
    fw::Dialog::setControlId(m_usuario, 6358);
    m_usuario->setMaxLength(30);
    kit::TellTextLimit(m_usuario);
    m_senha = new QLineEdit(this);
    fw::Dialog::setControlId(m_senha, 6359);
    m_senha->setMaxLength(30);
    kit::TellTextLimit(m_senha);
    m_senha->setEchoMode(QLineEdit::Password);
    m_formulario = new QComboBox(this);
    fw::Dialog::setControlId(m_formulario, 6356);
    // The program's date field: today, "dd/MM/yyyy", a whole date typed, an impossible one refused.
    m_inicio = new kit::DateEdit(this);
    fw::Dialog::setControlId(m_inicio, 6295);
    m_fim = new kit::DateEdit(this);
    fw::Dialog::setControlId(m_fim, 1128);
    m_lista = new QTableWidget(this);
    kit::UseListHeader(m_lista);
    fw::Dialog::setControlId(m_lista, 6298);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_painel = new QPlainTextEdit(this);
    fw::Dialog::setControlId(m_painel, 1040);
    m_painel->setReadOnly(true);
    // The table and the text panel share one place, and mostrar decides which of them is seen.
    m_pilha = new QStackedWidget(this);
    m_pilha->addWidget(m_lista);
    m_pilha->addWidget(m_painel);
    m_status = new QLabel(this);
    fw::Dialog::setControlId(m_status, 1038);
    m_status->setWordWrap(true);
    m_conectar = botao(this, QStringLiteral("&Conectar"), 32646);
    auto* cancelar = botao(this, QStringLiteral("Cancelar"), fw::IDCANCEL);
    auto* fechar = botao(this, QStringLiteral("Fechar"), fw::IDOK);
    // "Fechar" is the default button, so Enter closes the dialog, or stops a running transfer, and
    // never connects.
    fechar->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(rotulo(this, QStringLiteral("&Usuário"), m_usuario), m_usuario);
    form->addRow(rotulo(this, QStringLiteral("&Senha"), m_senha), m_senha);
    form->addRow(rotulo(this, QStringLiteral("&Formulário"), m_formulario), m_formulario);
    auto* datas = new QGroupBox(QStringLiteral("Data pesquisa"), this);
    auto* datasLayout = new QHBoxLayout(datas);
    datasLayout->addWidget(m_inicio);
    datasLayout->addWidget(new QLabel(QStringLiteral("a"), datas));
    datasLayout->addWidget(m_fim);
    datasLayout->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(datas);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_conectar);
    buttons->addWidget(cancelar);
    buttons->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Informe o seu usuário e a senha para conectar ao Quoral Web"), this));
    layout->addLayout(top);
    layout->addWidget(m_pilha, 1);
    layout->addLayout(buttons);
    resize(760, 520);
    setTabOrder(m_usuario, m_senha);
    setTabOrder(m_senha, m_formulario);
    setTabOrder(m_formulario, m_inicio);
    setTabOrder(m_inicio, m_fim);
    setTabOrder(m_fim, m_conectar);
    // 32646 is the id given to the "Conectar" button above, and it carries no closing behaviour of
    // its own.
    onCommand(32646, [this] { OnConectar(); });
}

bool CConectWeb::OnInitDialog()
{
    CDialogoWeb::OnInitDialog();
    m_formulario->clear();
    // Added in this order to a sorted list; no typed code is taken.
    QStringList entradas = {QStringLiteral("Apartamento - AptoV1"), QStringLiteral("Casa - CasaV1"),
                            QStringLiteral("Terreno - TerrenoV1"), QStringLiteral("Imóveis Rurais - RuraisV1")};
    // std::sort needs a strict ordering, hence "< 0": equal texts must not count as less than each
    // other. Sorted, "Apartamento - AptoV1" comes first and is the form selected below.
    std::sort(entradas.begin(), entradas.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    m_formulario->addItems(entradas);
    m_formulario->setCurrentIndex(0);
    // The table stays disabled until CriarColunas gives it the columns of a first reply.
    m_lista->setEnabled(false);
    m_pilha->setCurrentWidget(m_lista);
    m_usuario->setFocus();
    return false;
}

bool CConectWeb::painelVisivel() const
{
    return m_pilha->currentWidget() == m_painel;
}

// Sets the status line and the panel, and picks the page: the table when both texts are empty, the
// panel otherwise. A status alone is therefore enough to hide the table, even with an empty panel.
void CConectWeb::mostrar(const QString& status, const QString& painel)
{
    m_status->setText(status);
    m_painel->setPlainText(painel);
    m_pilha->setCurrentWidget(status.isEmpty() && painel.isEmpty() ? static_cast<QWidget*>(m_lista) : m_painel);
}

void CConectWeb::CriarColunas(const QStringList& perguntas)
{
    // The questions of this reply replace the columns of the previous one.
    m_lista->clear();
    // clear() removes the cells and headers but keeps the table's dimensions, so the rows are
    // dropped and the columns counted anew.
    m_lista->setRowCount(0);
    m_lista->setColumnCount(int(perguntas.size()));
    m_lista->setHorizontalHeaderLabels(perguntas);
    const QFontMetrics fm(m_lista->horizontalHeader()->font());
    // Each column is as wide as its question plus 24 pixels of margin: a text 100 pixels wide
    // gives a column of 124.
    for (int i = 0; i < perguntas.size(); ++i)
        m_lista->setColumnWidth(i, fm.horizontalAdvance(perguntas[i]) + 24);
    m_lista->setEnabled(true);
}

// Fetches the answers for the chosen form and period and fills the table with them. Every way out
// other than success leaves the panel in front with the reason in the status line, apart from the
// two early checks, for a running transfer and for a missing user or password, which send nothing.
void CConectWeb::OnConectar()
{
    if (m_ocupado)
        return;
    // Drops the status and the raw text of the previous attempt and brings the table back to the
    // front.
    mostrar(QString(), QString());
    const QString usuario = m_usuario->text();
    const QString senha = m_senha->text();
    if (usuario.isEmpty() || senha.isEmpty()) {
        fw::MessageBox(QStringLiteral("Favor informar o login do usuário e a senha!"));
        m_usuario->setFocus();
        return;
    }
    const QString entrada = m_formulario->currentText();
    const int dash = entrada.indexOf(QStringLiteral("- "));
    // The code sent to the service is what follows the first "- ". In "Casa - CasaV1" the dash is
    // at position 5, so the text from position 7 is taken: "CasaV1". A form whose name itself held
    // "- " would be cut too early.
    const QString codigo = dash < 0 ? QString() : entrada.mid(dash + 2);
    const web::Configuracao cfg = web::LerConfiguracao();
    const QUrl url = web::UrlPesquisa(cfg.urlQuoralWeb, usuario, senha, codigo, m_inicio->GetValue().date(), m_fim->GetValue().date());
    if (!url.isValid()) {
        mostrar(QStringLiteral("O serviço Quoral Web não está configurado."), QString());
        return;
    }
    // Copied because redirects are switched on for this service only; the geocoding request uses
    // the configured options unchanged.
    CCurlSession::Options opcoes = cfg.opcoes;
    opcoes.followLocation = true;
    m_status->setText(QStringLiteral("Conectando ..."));
    m_conectar->setEnabled(false);
    QByteArray reply;
    CCurlSession session;
    executar(session, url, opcoes, reply);
    m_conectar->setEnabled(true);
    // The server's reply is shown as it came; the status line holds the program's own texts,
    // which name no address and so no credentials.
    const QString textoResposta = QString::fromUtf8(reply);
    if (!session.IsOk()) {
        mostrar(QStringLiteral("Falha na conexão com o Quoral Web (%1): %2")
                    .arg(session.GetResult())
                    .arg(session.GetErrorText()),
                textoResposta);
        return;
    }
    saida(QStringLiteral("CURL: response is OK "));
    web::Pesquisa pesquisa;
    QString erro;
    // Except for Ok, every outcome ends the method here with the raw reply in the panel, so the
    // code after the switch can rely on having both questions and answers.
    switch (web::LerPesquisa(reply, pesquisa, erro)) {
    case web::Leitura::Vazia:
        mostrar(QStringLiteral("CURL - Não existem dados a exibir!"), textoResposta);
        return;
    case web::Leitura::Invalida:
        mostrar(QStringLiteral("A resposta do Quoral Web não pôde ser lida: ") + erro, textoResposta);
        return;
    case web::Leitura::SemDados:
        saida(QStringLiteral("JSON response is OK!"));
        mostrar(QStringLiteral("JSON - Não existem dados a exibir!"), textoResposta);
        return;
    case web::Leitura::SemRespostas:
        saida(QStringLiteral("JSON response is OK!"));
        // The questions are known even without answers, so the table gets its columns now. It
        // stays behind the panel until a later call of mostrar with empty texts.
        CriarColunas(pesquisa.perguntas);
        mostrar(QStringLiteral("JSON - Nenhum dado encontrado"), textoResposta);
        return;
    case web::Leitura::Ok:
        break;
    }
    saida(QStringLiteral("JSON response is OK!"));
    CriarColunas(pesquisa.perguntas);
    m_lista->setRowCount(int(pesquisa.respostas.size()));
    for (int i = 0; i < int(pesquisa.respostas.size()); ++i) {
        const QStringList& row = pesquisa.respostas[std::size_t(i)];
        // Answer sets are already cut to the number of questions, so j stays within the columns. A
        // shorter set is allowed: with three questions and two answers, the third cell simply gets
        // no item.
        for (int j = 0; j < row.size(); ++j)
            m_lista->setItem(i, j, new QTableWidgetItem(row[j]));
    }
    mostrar(QString(), QString());
    // Set after mostrar and not passed to it, because a status text given there would bring the
    // panel in front of the table just filled.
    m_status->setText(QStringLiteral("%1 coleta(s).").arg(pesquisa.respostas.size()));
}

int ExecutarConectWeb(QWidget* parent)
{
    CConectWeb dlg(parent);
    return dlg.DoModal();
}
