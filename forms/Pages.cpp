#include "Pages.h"

#include "app/ShellWindows.h"
#include "db/LookupHelpers.h"
#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "grids/DataComboBox.h"
#include "platform/database/Types.h"
#include "platform/database/WriteRefusal.h"
#include "platform/files/Reason.h"
#include "platform/threads/Stop.h"
#include "reports/photos/FotoEscolherDlg.h"
#include "widgets/NumberEdit.h"
#include "widgets/PhotoButton.h"
#include "widgets/TaskDialog.h"
#include "widgets/Thumbnail.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

using namespace forms;

// ---------------------------------------------------------------------------------------------
// Address page

CFrmEndereco_AbasFrm_Page1::CFrmEndereco_AbasFrm_Page1() : CTablePage(kPaginaEndereco) {}

CFrmEndereco_AbasFrm_Page1::~CFrmEndereco_AbasFrm_Page1() = default;

bool CFrmEndereco_AbasFrm_Page1::OnInitDialog()
{
    CTablePage::OnInitDialog();
    // The parts of a coordinate show whole: degrees down to -180, minutes up to 59, and seconds
    // below 60 with every decimal they take.
    for (int id : {4414, 4418})
        if (auto* degrees = qobject_cast<kit::NumberEdit*>(control(id)))
            degrees->SetWidestValue(-180.0);
    for (int id : {4416, 4420})
        if (auto* seconds = qobject_cast<kit::NumberEdit*>(control(id)))
            seconds->SetWidestValue(60.0 - std::pow(10.0, -seconds->GetMaxFracDigits()));
    // The minutes and seconds share their labels between the two rows: a refusal says which.
    const std::pair<int, const char*> nomes[] = {{4414, "Latitude Gº"}, {4415, "Latitude M '"}, {4416, "Latitude S ''"},
                                                 {4418, "Longitude Gº"}, {4419, "Longitude M '"}, {4420, "Longitude S ''"}};
    for (const auto& [id, nome] : nomes)
        if (auto* e = qobject_cast<kit::NumberEdit*>(control(id)))
            e->SetFieldName(QString::fromUtf8(nome));
    if (CDataComboBox* uf = list(4082))
        connect(uf, qOverload<int>(&QComboBox::activated), this, [this] { OnSelChangeUF(); });
    return true;
}

int CFrmEndereco_AbasFrm_Page1::selectedUfId() const
{
    CDataComboBox* uf = list(4082);
    if (!uf || uf->currentIndex() < 0)
        return 0;
    return uf->itemData(uf->currentIndex()).toInt();
}

bool CFrmEndereco_AbasFrm_Page1::fillMunicipios(CDataComboBox& box, int ufId)
{
    // The UF row's own Id selects its municipalities; Id 0 (no state) lists them all.
    const bool lida = ufId > 0 ? box.FillFromQuery(m_conn, QString::fromUtf8(kSqlMunicipiosDaUF),
                                                   QStringLiteral("Municipio"), QStringLiteral("Id"), sql::adCmdText,
                                                   {ufId})
                               : box.FillFromQuery(m_conn, QString::fromUtf8(kSqlTodosMunicipios),
                                                   QStringLiteral("Municipio"), QStringLiteral("Id"));
    m_ufListed = ufId;
    return lida;
}

bool CFrmEndereco_AbasFrm_Page1::FillList(const FieldDef& field, CDataComboBox& box)
{
    if (field.id == 4002)
        return fillMunicipios(box, selectedUfId());
    return CTablePage::FillList(field, box);
}

void CFrmEndereco_AbasFrm_Page1::OnSelChangeUF()
{
    CDataComboBox* mun = list(4002);
    if (!mun)
        return;
    const int ufId = selectedUfId();
    if (ufId != m_ufListed)
        fillMunicipios(*mun, ufId);
    // A state's first municipality by name. With no state, or a state without municipalities, the
    // entry of no state ("Não informado"): no Id that names no row is stored.
    int escolhido = -1;
    QVariant id;
    try {
        if (ufId > 0)
            id = m_conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Municipios WHERE Cod_UF = ? "
                                              "ORDER BY Municipio COLLATE PTBR, Id LIMIT 1"),
                               {ufId});
        if (id.isNull())
            id = m_conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Municipios WHERE Cod_UF = 0 ORDER BY Id LIMIT 1"));
    } catch (const sql::Error&) {
        // The list told its own failure when it was filled.
    }
    for (int i = 0; !id.isNull() && i < mun->count() && escolhido < 0; ++i)
        if (mun->itemData(i).toLongLong() == id.toLongLong())
            escolhido = i;
    mun->setCurrentIndex(escolhido);
    if (CFieldEditor* ed = editor(4002))
        ed->setChanged(true);
}

bool CFrmEndereco_AbasFrm_Page1::CarregarDados()
{
    if (!m_pRecord || !isCreated())
        return true;
    // The municipality list follows the stored UF before the municipality is looked up.
    if (CFieldEditor* uf = editor(4082)) {
        uf->setValue(m_pRecord->GetColumnValue(10));
        const int ufId = selectedUfId();
        if (ufId != m_ufListed)
            if (CDataComboBox* mun = list(4002))
                fillMunicipios(*mun, ufId);
    }
    return CTablePage::CarregarDados();
}

bool CFrmEndereco_AbasFrm_Page1::SaveField(const FieldDef& field, CFieldEditor&)
{
    if (field.kind != Kind::EditListId)
        return false;
    CDataComboBox* box = list(field.id);
    const QString typed = box->currentText();
    const int index = box->currentIndex();
    qint64 id = 0;
    // An entry whose name is longer than the box holds shows cut; shown as it is, it is still that entry.
    const int shown = box->lineEdit() ? box->lineEdit()->maxLength() : int(typed.size());
    if (index >= 0 && box->itemText(index).left(shown) == typed) {
        id = box->itemData(index).toLongLong();
    } else {
        // A typed text that names an entry (case and accents folded) takes that entry.
        int found = -1;
        const QString key = sql::foldKey(typed.trimmed());
        for (int i = 0; i < box->count() && !key.isEmpty(); ++i)
            if (sql::foldKey(box->itemText(i).trimmed()) == key) {
                found = i;
                break;
            }
        if (found >= 0) {
            box->setCurrentIndex(found);
            id = box->itemData(found).toLongLong();
        } else if (!typed.trimmed().isEmpty()) {
            const bool rua = field.id == 4001;
            const QString column = rua ? QStringLiteral("Logradouro") : QStringLiteral("Bairro");
            sql::Recordset rs;
            try {
                rs.setCursorLocation(sql::adUseClient);
                rs.Open(rua ? QStringLiteral("Select * From [TabAux_Logradouro]") : QStringLiteral("Select * From [TabAux_Bairros]"),
                        m_conn, sql::adOpenKeyset, sql::adLockOptimistic, sql::adCmdText);
                id = FindIdByFieldValue(&rs, column, typed, true, true);
            } catch (const sql::Error& e) {
                // Not added: the save stops with the reason, the typed text stays for another try.
                m_recusa = e;
                return true;
            }
            box->FillFromQuery(m_conn, QString::fromUtf8(field.sql), column, QStringLiteral("Id"));
            int sel = -1;
            for (int i = 0; i < box->count(); ++i)
                if (box->itemData(i).toLongLong() == id) {
                    sel = i;
                    break;
                }
            box->setCurrentIndex(sel);
        }
    }
    m_pRecord->SetColumnValue(std::size_t(field.ordinal), id);
    return true;
}

QString CFrmEndereco_AbasFrm_Page1::MontarEndereco()
{
    auto textOf = [this](int id) -> QString {
        QWidget* w = control(id);
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentIndex() >= 0 || c->isEditable() ? c->currentText() : QString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        return QString();
    };
    m_strEndereco = EnderecoEmLinha({{"", textOf(4034)},
                                     {" ", textOf(4035)},
                                     {" ", textOf(4001)},
                                     {" - ", textOf(4540)},
                                     {", ", textOf(4514)},
                                     {", ", textOf(4002)},
                                     {" / ", textOf(4082)}});
    return m_strEndereco;
}

// ---------------------------------------------------------------------------------------------
// Event page

CFrmEvento_AbasFrm_Page2::CFrmEvento_AbasFrm_Page2() : CTablePage(kPaginaEvento) {}

void CFrmEvento_AbasFrm_Page2::AfterBuild(QGridLayout* pageLayout)
{
    m_editarLaudo = new QPushButton(QStringLiteral("Editar Laudo de Avaliação"), this);
    setControlId(m_editarLaudo, 3204);
    m_editarLaudo->setAutoDefault(false);
    // The valuation-report form comes from a module; until it is registered the button is off.
    m_editarLaudo->setEnabled(shell::windows().Has(shell::EditarLaudo));
    connect(m_editarLaudo, &QPushButton::clicked, this, &CFrmEvento_AbasFrm_Page2::OnEditarLaudo);
    pageLayout->addWidget(m_editarLaudo, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
}

namespace {

// Every bound value of the row with its status, to tell whether a window changed it.
std::vector<std::pair<QVariant, sql::DBSTATUS>> valoresDaLinha(const sql::RowAccessor& row)
{
    std::vector<std::pair<QVariant, sql::DBSTATUS>> out;
    for (std::size_t ord = 2; row.IsBound(ord); ++ord)
        out.emplace_back(row.GetColumnValue(ord), row.GetColumnStatus(ord));
    return out;
}

// Why a file step on the photo folder failed, as a clause.
QString motivo(int erro)
{
    return QString::fromStdString(files::reasonOf(erro));
}

} // namespace

void CFrmEvento_AbasFrm_Page2::OnEditarLaudo()
{
    auto editar = shell::windows().Find(shell::EditarLaudo);
    if (!editar || !m_pLaudo)
        return;
    const QString endereco = m_pEndereco ? m_pEndereco->MontarEndereco() : QString();
    // The report form writes the row in place, also when it is closed with Esc (the pages left
    // before): whatever it changed is the record's unsaved edit.
    const auto antes = valoresDaLinha(*m_pLaudo);
    editar(m_strConnection, m_pIdLaudo ? *m_pIdLaudo : -1, m_pLaudo, endereco);
    if (valoresDaLinha(*m_pLaudo) != antes)
        m_bLaudoAlterado = true;
}

bool CFrmEvento_AbasFrm_Page2::IsRecordChanged() const
{
    return m_bLaudoAlterado || CTablePage::IsRecordChanged();
}

void CFrmEvento_AbasFrm_Page2::ClearChanged()
{
    CTablePage::ClearChanged();
    m_bLaudoAlterado = false;
}

// ---------------------------------------------------------------------------------------------
// Inspection page

CFrmVistoria_AbasFrm_PageLast::CFrmVistoria_AbasFrm_PageLast()
    : CTablePage(kPaginaVistoria),
      m_strFilter(QStringLiteral(
          "Imagens suportadas|*.bmp; *.jpg; *.jpeg; *.gif; *.tif; *.tiff; *.png|Todos arquivos (*.*)|*.*||"))
{
    onCommand(ID_INCLUIR_FOTO, [this] { OnIncluirFoto(); });
    onCommand(ID_EXCLUIR_FOTO, [this] { OnExcluirFoto(); });
    onCommand(ID_AMPLIAR_FOTO, [this] { OnAmpliarFoto(); });
}

CFrmVistoria_AbasFrm_PageLast::~CFrmVistoria_AbasFrm_PageLast() = default;

void CFrmVistoria_AbasFrm_PageLast::AfterBuild(QGridLayout* pageLayout)
{
    auto* box = new QGroupBox(QStringLiteral(" Relatório fotográfico (até quatro fotos do imóvel)"), this);
    setControlId(box, 4229);
    QFont f = box->font();
    f.setBold(true);
    f.setItalic(true);
    box->setFont(f);
    auto* row = new QHBoxLayout(box);
    const int ids[4] = {3002, 3004, 3005, 3006};
    for (int i = 0; i < 4; ++i) {
        auto* b = new kit::PhotoButton(box);
        b->setMinimumSize(150, 112);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setControlId(b, ids[i]);
        connect(b, &QAbstractButton::clicked, this, [this, i] { OnEscolherFoto(i + 1); });
        row->addWidget(b);
        m_foto[std::size_t(i)] = b;
    }
    pageLayout->addWidget(box, 0, 0, 1, 2);
    for (int r = 0; r < pageLayout->rowCount(); ++r)
        pageLayout->setRowStretch(r, 0);
    pageLayout->setRowStretch(0, 3);
    pageLayout->setRowStretch(1, 2);
}

bool CFrmVistoria_AbasFrm_PageLast::FillList(const FieldDef& field, CDataComboBox& box)
{
    const bool lida = CTablePage::FillList(field, box);
    if (lida && field.id == 4061)
        TellProfessionalsApart(box);
    return lida;
}

void CFrmVistoria_AbasFrm_PageLast::mostrarMiniatura(int position)
{
    kit::PhotoButton* b = photoButton(position);
    if (!b)
        return;
    const QString& text = m_strFoto[std::size_t(position - 1)];
    const bool changed = m_bChanged[std::size_t(position - 1)];
    const bool semFoto = text.isEmpty();
    if (semFoto && changed) {
        // A cleared position stays white.
        b->SetPhotoPath(QString());
        return;
    }
    // A stored position without a photo shows the photo folder's "noimage.png", or stays white when
    // the folder has none. A photo missing from disk, of a type thumbnails do not draw, or no
    // picture stays white too. Looked at aside: a photo folder on a share that does not answer
    // leaves the position blank (for a quarter of a second at most) and fills it once the share
    // answers, if it still shows that photo.
    const QString nome = semFoto ? QStringLiteral("noimage.png") : text;
    const int vez = ++m_vezMiniatura[std::size_t(position - 1)];
    // Which file the user sees under a stored name is known once the look-up answers.
    const bool vigiar = !changed && !semFoto;
    if (vigiar)
        m_vistas.insert(text, std::nullopt);
    struct Olhada {
        QString mostrar;
        std::optional<files::Identity> vista; // the stored file, as the user sees it now
    };
    const auto olhada = std::make_shared<Olhada>();
    const QPointer<CFrmVistoria_AbasFrm_PageLast> self(this);
    const auto mostrar = [self, position, vez, vigiar, text, olhada] {
        if (!self || self->m_vezMiniatura[std::size_t(position - 1)] != vez)
            return;
        if (kit::PhotoButton* botao = self->photoButton(position))
            botao->SetPhotoPath(olhada->mostrar);
        if (vigiar && olhada->vista)
            self->m_vistas.insert(text, olhada->vista);
    };
    const auto olhar = [olhada, changed, vigiar, nome, pasta = m_strFotosPath, mostrar](const std::function<bool()>& manter) {
        const QString path = changed ? nome : PhotoFileToRead(pasta, nome);
        olhada->mostrar = DesenhaMiniatura(path, nome) ? path : QString();
        if (vigiar && !path.isEmpty()) {
            files::Identity vista;
            if (files::identityOf(QFile::encodeName(path).toStdString(), vista, true))
                olhada->vista = vista;
            else if (errno == ENOENT)
                olhada->vista = files::Identity{}; // no file there
        }
        if (manter())
            return;
        QMetaObject::invokeMethod(qApp, mostrar, Qt::QueuedConnection);
    };
    if (thr::waitAside(olhar, std::chrono::milliseconds(250)))
        mostrar();
    else
        b->SetPhotoPath(QString());
}

bool CFrmVistoria_AbasFrm_PageLast::CarregarDados()
{
    if (!m_pRecord || !isCreated())
        return true;
    CTablePage::CarregarDados();
    m_vistas.clear();
    for (int p = 1; p <= 4; ++p) {
        const QString name = m_pRecord->GetColumnValue(std::size_t(1 + p)).toString();
        m_strLida[std::size_t(p - 1)] = name;
        // A name of one character or none names no photo.
        m_strFoto[std::size_t(p - 1)] = name.size() <= 1 ? QString() : name;
        m_bChanged[std::size_t(p - 1)] = false;
        m_bApagar[std::size_t(p - 1)] = false;
        mostrarMiniatura(p);
    }
    return true;
}

bool CFrmVistoria_AbasFrm_PageLast::SalvarDados()
{
    if (!m_pRecord || !isCreated())
        return true;
    CTablePage::SalvarDados();
    const int recordId = m_pIdRegistro ? *m_pIdRegistro : g_IdRegistroAtual;
    if (std::none_of(std::begin(m_bChanged), std::end(m_bChanged), [](bool c) { return c; }))
        return true;
    if (m_pFotos)
        for (auto it = m_vistas.cbegin(); it != m_vistas.cend(); ++it)
            m_pFotos->Seen(it.key(), it.value());
    std::vector<std::pair<int, int>> falhas;
    comEspera([&] { falhas = copiarFotos(recordId); });
    // The columns keep the names they had; the user hears why.
    for (const auto& [p, erro] : falhas) {
        fw::AfxMessageBox(QStringLiteral("A foto da posição %1 não pôde ser copiada para a pasta de fotos%2:\n%3")
                              .arg(p)
                              .arg(erro ? QStringLiteral(" (%1)").arg(motivo(erro)) : QString(), m_strFoto[std::size_t(p - 1)]),
                          fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
    return true;
}

void CFrmVistoria_AbasFrm_PageLast::comEspera(const std::function<void()>& passo)
{
    // The steps wait for the photo folder with the window answering: a folder on a share that
    // does not answer shows "Salvar fotos" after a moment, and its "Cancelar" gives the step up.
    fw::ProgressDialog progresso(QStringLiteral("Salvar fotos"), fw::modalParent());
    progresso.label()->setText(QStringLiteral("Copiando as fotos para a pasta de fotos ... Aguarde!"));
    progresso.reporter().setRange(0, 0);
    progresso.setShowDelay(300);
    progresso.runHere([&](fw::ProgressReporter&) { passo(); });
}

std::optional<PhotoStaging::Refusal> CFrmVistoria_AbasFrm_PageLast::ColocarFotos(PhotoStaging& fotos, qint64 idVistoria)
{
    std::optional<PhotoStaging::Refusal> recusa;
    // A position another save changed since the read: a name kept as read writes no column, and
    // the file put under it would stay without its row.
    const auto semFoto = [](const QString& nome) { return nome.size() <= 1 ? QString() : nome; };
    for (int p = 1; p <= 4 && idVistoria > 0; ++p) {
        const auto i = std::size_t(p - 1);
        if (!m_bChanged[i])
            continue;
        const std::optional<QString> agora = StoredPhotoName(m_pRecord->connection(), idVistoria, p);
        if (agora && semFoto(*agora) != semFoto(m_strLida[i]))
            return PhotoStaging::Refusal{semFoto(*agora), EEXIST, std::nullopt, p};
    }
    if (!fotos.HasWaiting())
        return recusa;
    comEspera([&] {
        // What a copy that died in the folder left goes first, or takes the name its committed row
        // gives it.
        fotos.FilesThere(SettleLeftPhotos(m_strFotosPath, [conn = m_pRecord->connection()](const QSet<QString>& names) {
            return PhotoNamesNamed(conn, names);
        }));
        PhotoStaging::Refusal r;
        if (!fotos.PutInPlace(r))
            recusa = r;
    });
    return recusa;
}

void CFrmVistoria_AbasFrm_PageLast::TratarFotosSemNome(const std::vector<PhotoStaging::Refusal>& semNome)
{
    for (const PhotoStaging::Refusal& r : semNome) {
        const QString nome = QFileInfo(r.target).fileName();
        int posicao = 0;
        for (int p = 1; p <= 4 && !posicao; ++p)
            if (m_bChanged[std::size_t(p - 1)] && m_strGravada[std::size_t(p - 1)] == nome)
                posicao = p;
        const QString onde = posicao ? QStringLiteral("A foto da posição %1").arg(posicao) : QStringLiteral("A foto \"%1\"").arg(nome);
        QString porque = motivo(r.error);
        if (!r.takenAs.isEmpty()) {
            // Another database or program put a file under the name meanwhile: the photo went in
            // place under a name of its own, which the record now names.
            try {
                RenamePhotoInRows(m_pRecord->connection(), nome, r.takenAs);
                if (posicao) {
                    const auto ord = sql::DBORDINAL(1 + posicao);
                    m_strGravada[std::size_t(posicao - 1)] = r.takenAs;
                    m_pRecord->SetColumnValue(ord, r.takenAs);
                    m_pRecord->ResyncColumns({ord});
                }
                continue;
            } catch (const sql::Error& e) {
                porque = sql::failureReason(e);
            }
        }
        fw::AfxMessageBox(QStringLiteral("%1 foi gravada com o registro, mas não pôde receber o nome \"%2\" na pasta de "
                                         "fotos \"%3\": %4. Ela o recebe na próxima gravação de fotos deste banco de dados.")
                              .arg(onde, r.takenAs.isEmpty() ? nome : r.takenAs,
                                   QDir::toNativeSeparators(QFileInfo(r.target).absolutePath()), porque),
                          fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
}

bool CFrmVistoria_AbasFrm_PageLast::TratarRecusaDeFoto(const PhotoStaging::Refusal& recusa)
{
    const QString nome = QFileInfo(recusa.target).fileName();
    int posicao = recusa.position;
    bool deixada = false; // the photo the position let go, not the one put there
    for (int p = 1; p <= 4 && !posicao; ++p) {
        const auto i = std::size_t(p - 1);
        if (m_bChanged[i] && (m_strGravada[i] == nome || m_strDeixada[i] == nome)) {
            posicao = p;
            deixada = m_strGravada[i] != nome;
        }
    }
    const QString onde = posicao ? QStringLiteral("A foto da posição %1").arg(posicao) : QStringLiteral("A foto \"%1\"").arg(nome);
    if (recusa.error != EEXIST) {
        fw::AfxMessageBox(QStringLiteral("%1 não pôde ser %2 pasta de fotos (\"%3\"): %4. Nada foi gravado.")
                              .arg(onde, deixada ? QStringLiteral("excluída da") : QStringLiteral("gravada na"),
                                   QDir::toNativeSeparators(recusa.target), motivo(recusa.error)),
                          fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    }
    const bool excluida = recusa.position && nome.isEmpty();
    const QString texto = QStringLiteral("Outro usuário ou programa %1 deste registro depois que ele foi lido. Nada foi "
                                         "gravado.\n\n%2")
                              .arg(excluida  ? QStringLiteral("excluiu a foto da posição %1").arg(posicao)
                                   : posicao ? QStringLiteral("gravou uma foto na posição %1").arg(posicao)
                                             : QStringLiteral("gravou uma foto como \"%1\"").arg(nome),
                                   sql::reloadOrKeepQuestion());
    if (fw::AfxMessageBox(texto, fw::MB_YESNO | fw::MB_ICONEXCLAMATION) == fw::IDYES)
        return true;
    if (recusa.position) {
        // The user has seen what the position holds now: the next save writes the chosen photo
        // over it. What it holds is kept as stored, so that the next save finds it unchanged.
        m_strLida[std::size_t(posicao - 1)] = recusa.target;
        if (!nome.isEmpty())
            m_vistas.insert(nome, std::nullopt);
        m_pRecord->ResyncColumns({sql::DBORDINAL(1 + posicao)});
        return false;
    }
    // The user has been told of that photo: the next save puts the chosen one in its place.
    m_vistas.insert(nome, recusa.found);
    return false;
}

std::vector<std::pair<int, int>> CFrmVistoria_AbasFrm_PageLast::copiarFotos(int recordId)
{
    std::vector<std::pair<int, int>> falhas;
    // A new photo takes a name no file holds or waits for: the folder is looked at once.
    if (m_pFotos && std::any_of(m_bChanged.begin(), m_bChanged.end(), [](bool c) { return c; }))
        m_pFotos->FilesThere(ListPhotoFolder(m_strFotosPath));
    for (int p = 1; p <= 4; ++p) {
        const auto i = std::size_t(p - 1);
        m_strDeixada[i].clear();
        if (!m_bChanged[i])
            continue;
        const auto ord = std::size_t(1 + p);
        // The file the position lets go (a write refused earlier may have left the column changed).
        const QString& guardada = m_strLida[i];
        // A file another position keeps naming stays in the folder.
        bool apagar = m_bApagar[i];
        for (std::size_t j = 0; j < 4 && apagar; ++j)
            apagar = j == i || m_bChanged[j] || m_strFoto[j] != guardada;
        // The chosen file stays the position's text until the write went through.
        QString name;
        if (StagePhotoPosition(m_pFotos, m_strFotosPath, recordId, p, m_nTipoImovel, guardada, m_strFoto[i], apagar, name)) {
            m_pRecord->SetColumnValue(ord, name.left(ColumnChars(*m_pRecord, int(ord))));
            m_strGravada[i] = m_pRecord->GetColumnValue(ord).toString();
            if (guardada.size() > 1 && guardada != name)
                m_strDeixada[i] = guardada;
        } else {
            m_pRecord->SetColumnValue(ord, guardada);
            m_strGravada[i] = guardada;
            falhas.emplace_back(p, m_pFotos ? m_pFotos->LastError() : 0);
        }
    }
    return falhas;
}

bool CFrmVistoria_AbasFrm_PageLast::IsRecordChanged() const
{
    for (bool c : m_bChanged)
        if (c)
            return true;
    return CTablePage::IsRecordChanged();
}

void CFrmVistoria_AbasFrm_PageLast::ClearChanged()
{
    CTablePage::ClearChanged();
    for (int p = 1; p <= 4; ++p) {
        const auto i = std::size_t(p - 1);
        if (m_bChanged[i]) {
            // The rows are written: the position shows what its column now names.
            m_strLida[i] = m_strGravada[i];
            m_strFoto[i] = m_strGravada[i].size() <= 1 ? QString() : m_strGravada[i];
            m_strGravada[i].clear();
            m_strDeixada[i].clear();
            m_bChanged[i] = false;
            m_bApagar[i] = false;
            mostrarMiniatura(p);
        }
    }
}

void CFrmVistoria_AbasFrm_PageLast::OnEscolherFoto(int position)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty())
        QDir().mkpath(docs);
    const QString path = fw::GetOpenFileName(QStringLiteral("Selecione a foto do imóvel"), docs, fw::qtFilter(m_strFilter));
    if (path.isEmpty())
        return;
    // A file that is no picture (a PDF renamed to ".jpg") is never taken as a photo.
    if (!IsReadableImage(path)) {
        fw::AfxMessageBox(QStringLiteral("O arquivo \"%1\" não é uma imagem que o programa consiga ler. "
                                         "Ele não foi incluído como foto.")
                              .arg(QDir::toNativeSeparators(path)),
                          fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    const auto i = std::size_t(position - 1);
    m_strFoto[i] = QFileInfo(path).absoluteFilePath();
    m_bChanged[i] = true;
    m_bApagar[i] = false;
    mostrarMiniatura(position);
    MostrarFoto(position, false);
}

void CFrmVistoria_AbasFrm_PageLast::OnIncluirFoto()
{
    CFotoEscolherDlg dlg;
    if (dlg.DoModal() == fw::IDOK)
        OnEscolherFoto(dlg.m_nPosicao + 1);
}

void CFrmVistoria_AbasFrm_PageLast::OnAmpliarFoto()
{
    CFotoEscolherDlg dlg;
    if (dlg.DoModal() != fw::IDOK)
        return;
    const int position = dlg.m_nPosicao + 1;
    // A photo just chosen is still outside the photo folder: show that file.
    MostrarFoto(position, !m_bChanged[std::size_t(position - 1)]);
}

void CFrmVistoria_AbasFrm_PageLast::OnExcluirFoto()
{
    kit::TaskDialog dlg(this);
    dlg.SetWindowTitle(QStringLiteral("Selecione a opção desejada"));
    dlg.SetMainInstruction(QStringLiteral("Escolha uma das opções abaixo:"));
    dlg.SetMainIcon(kit::TaskDialog::Information);
    dlg.SetFooterIcon(kit::TaskDialog::Information);
    dlg.SetFooter(QStringLiteral("Você pode excluir a foto da pasta do Quoral ou apenas a referência a esta foto no "
                                 "banco de dados.\n\nEvite excluir fotos que podem ter sido compartilhadas."));
    for (int p = 0; p < 4; ++p)
        dlg.AddRadioButton(QStringLiteral("Foto na posição %1").arg(p + 1), 10000 + p);
    dlg.SetVerificationText(QStringLiteral("Excluir a foto da pasta do Quoral"));
    dlg.SetCommonButtons(kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton);
    if (dlg.DoModal() != fw::IDOK)
        return;
    const int radio = dlg.GetSelectedRadioButtonId();
    if (radio < 10000 || radio > 10003)
        return;
    const int position = radio - 10000 + 1;
    const auto i = std::size_t(position - 1);
    // The file goes only with the save's rows, and only a stored name (never the placeholder or a
    // file chosen from elsewhere).
    m_bApagar[i] = dlg.IsVerificationChecked() && !m_bChanged[i] && !m_strFoto[i].isEmpty();
    m_strFoto[i].clear();
    m_bChanged[i] = true;
    mostrarMiniatura(position);
}

void CFrmVistoria_AbasFrm_PageLast::MostrarFoto(int position, bool relative)
{
    const QString& text = m_strFoto[std::size_t(position - 1)];
    CFrmShowFoto dlg;
    if (text.isEmpty())
        dlg.m_strFoto = QString();
    else
        dlg.m_strFoto = relative ? PhotoPathInFolder(m_strFotosPath, text) : text;
    dlg.DoModal();
}

// ---------------------------------------------------------------------------------------------
// Photo view

bool DesenhaMiniatura(const QString& path, const QString& nome)
{
    static const QStringList kTipos = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                       QStringLiteral("jfif"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                       QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("tiff")};
    const QString& tipo = nome.isEmpty() ? path : nome;
    const int dot = tipo.lastIndexOf(u'.');
    return dot >= 0 && kTipos.contains(tipo.mid(dot + 1).toLower()) && IsReadableImage(path);
}

void CarregarMiniatura(const QString& path, QImage& image, kit::PhotoButton* button)
{
    image.fill(Qt::white);
    if (!image.isNull() && DesenhaMiniatura(path)) {
        const QImage photo = kit::loadThumbnail(path, image.size());
        if (!photo.isNull()) {
            const QRect r = kit::fitRect(photo.size(), image.size());
            QPainter p(&image);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(r, photo);
        }
    }
    if (button)
        button->SetImage(image);
}

CFrmShowFoto::CFrmShowFoto(QWidget* parent) : fw::Dialog(514, parent)
{
    setWindowTitle(QStringLiteral("Foto do imóvel"));
    auto* layout = new QVBoxLayout(this);
    m_thumb = new kit::PhotoButton(this);
    setControlId(m_thumb, 3130);
    m_thumb->setMinimumSize(518, 351);
    m_thumb->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_thumb, 1);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Endereço da foto"), this);
    setControlId(label, 4281);
    m_path = new QLineEdit(this);
    m_path->setReadOnly(true);
    m_path->setAlignment(Qt::AlignRight);
    setControlId(m_path, 4528);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    setControlId(fechar, 3001);
    fechar->setDefault(true);
    connect(fechar, &QPushButton::clicked, this, [this] { EndDialog(fw::IDOK); });
    row->addWidget(label);
    row->addWidget(m_path, 1);
    row->addWidget(fechar);
    layout->addLayout(row);
}

bool CFrmShowFoto::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_lblTitulo.Setup(GetDlgItem(4281), palette().color(QPalette::ButtonText), palette().color(QPalette::Button),
                      QStringLiteral("Verdana"), 9.75f, true, true);
    m_lblPath.Setup(m_path, QColor(192, 0, 0), palette().color(QPalette::Base), QStringLiteral("Verdana"), 9.0f);
    const QSize inner = m_thumb->minimumSize() - QSize(2, 2);
    m_image = QImage(inner, QImage::Format_ARGB32);
    CarregarFoto();
    return true;
}

void CFrmShowFoto::CarregarFoto()
{
    m_path->setText(m_strFoto);
    // A photo that is not there, or that thumbnails do not draw, leaves the frame white.
    CarregarMiniatura(m_strFoto, m_image, m_thumb);
}
