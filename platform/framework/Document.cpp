#include "Document.h"

#include "Application.h"
#include "Archive.h"
#include "ChildFrame.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "ProgressDialog.h"
#include "StringTable.h"
#include "View.h"

#include "platform/files/Identity.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

namespace fw {

namespace {

// Reads the whole file `path` aside under a job window titled `title`, as waitAsideShown waits:
// `bytes` and the file read (`read`, its identity). 0, ECANCELED when "Cancelar" gave it up, or the
// errno of the step that failed.
int readFileShown(const QString& title, const QString& path, QByteArray& bytes, std::optional<files::Identity>& read)
{
    struct Reading {
        QByteArray bytes;
        files::Identity identity;
        int error = 0;
    };
    const auto reading = std::make_shared<Reading>();
    const bool ended = waitAsideShown(
        title, QStringLiteral("Lendo o arquivo \"%1\" ... Aguarde!").arg(QFileInfo(path).fileName()),
        [reading, name = QFile::encodeName(path).toStdString()](const std::function<bool()>&) {
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                reading->error = errno;
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            reading->identity = files::identityOf(st);
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    reading->error = errno;
                if (n <= 0)
                    break;
                reading->bytes.append(buffer, qsizetype(n));
            }
            ::close(fd);
        });
    if (!ended)
        return ECANCELED;
    if (reading->error)
        return reading->error;
    bytes = std::move(reading->bytes);
    read = reading->identity;
    return 0;
}
// Thrown by the base Serialize: the document has no file format of its own.
struct NoSerialization {};
} // namespace

Document::Document()
{
    onCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
    onCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
}

Document::~Document()
{
    for (View* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

bool Document::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString& path)
{
    // Read aside, the window answering: a share that stops answering is waited for with "Cancelar".
    QByteArray bytes;
    std::optional<files::Identity> read; // the file read, whatever takes its name meanwhile
    if (const int e = readFileShown(QStringLiteral("Abrir"), path, bytes, read)) {
        if (e == ECANCELED)
            AfxMessageBox(QStringLiteral("O arquivo \"%1\" não foi aberto: a pasta \"%2\" não respondeu e a leitura foi "
                                         "cancelada.")
                              .arg(QDir::toNativeSeparators(path),
                                   QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_OPEN_DOC), MB_ICONEXCLAMATION);
        return false;
    }
    RememberFile(path, read);
    DeleteContents();
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    try {
        Archive ar(&file, Archive::load);
        Serialize(ar);
    } catch (const NoSerialization&) {
        // Nothing to read: a document without a file format of its own opens empty.
    } catch (const ArchiveError&) {
        DeleteContents();
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_OPEN_DOC), MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const QString& path)
{
    QByteArray bytes;
    bool ok = true;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        try {
            Archive ar(&buffer, Archive::store);
            Serialize(ar);
        } catch (const ArchiveError&) {
            ok = false;
        } catch (const NoSerialization&) {
            // A document that keeps its data elsewhere (a database) is never written over
            // its file by the default save.
            ok = false;
        }
    }
    if (!ok) {
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_SAVE_DOC), MB_ICONEXCLAMATION);
        return false;
    }
    // Until the file is written, no other copy saves over it after this check.
    std::shared_ptr<files::SaveTurn> turn;
    if (!MayWriteOver(path, &turn))
        return false;
    // Put in place only whole, aside: a failed write leaves the old file, and the user hears why;
    // "Cancelar" leaves it too (put back once the writing ends), with the edits still to be saved.
    const int e = writeBytesShown(QStringLiteral("Salvar"), path, bytes, turn);
    if (e == ECANCELED)
        return false;
    const std::optional<files::Identity> written = turn->written();
    turn.reset();
    if (e) {
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_SAVE_DOC) +
                          QStringLiteral("\n\nO arquivo \"%1\" não pôde ser gravado: %2.")
                              .arg(QDir::toNativeSeparators(path), QString::fromStdString(files::reasonOf(e))),
                      MB_ICONEXCLAMATION);
        return false;
    }
    if (written)
        RememberFile(path, written);
    else
        RememberFile(path);
    SetModifiedFlag(false);
    return true;
}

namespace {

// Runs `look` (a look at the file `path`) aside while the window answers: a file system that is
// slow to answer, or another copy's save (`waiting`, SaveTurn::Waiting), is waited for without a
// limit, in a window with "Cancelar" once the wait is long enough to be seen. False when the user
// gave the wait up: the look, still waiting, ends alone, and lets go what it took once its `keep`
// answers false.
bool waitForLook(const QString& title, const QString& path, const std::atomic<int>* waiting, thr::AsideCall look)
{
    const QString name = QFileInfo(path).fileName();
    const QString checking = QStringLiteral("Verificando o arquivo \"%1\" ... Aguarde!").arg(name);
    const QString otherCopy = QStringLiteral("Outro usuário ou programa está salvando\n"
                                             "o arquivo \"%1\" neste momento.\n"
                                             "Aguardando a vez desta gravação ...")
                                  .arg(name);
    const QString thisCopy = QStringLiteral("A gravação anterior do arquivo \"%1\", cancelada aqui,\n"
                                            "ainda aguarda a resposta da pasta.\n"
                                            "Aguardando o seu término ...")
                                 .arg(name);
    int shown = files::SaveTurn::FileSystem;
    return waitAsideShown(title, checking, std::move(look), [&](ProgressReporter& reporter) {
        if (waiting && waiting->load() != shown) {
            shown = waiting->load();
            reporter.setText(shown == files::SaveTurn::OtherCopy  ? otherCopy
                             : shown == files::SaveTurn::ThisCopy ? thisCopy
                                                                  : checking);
        }
    });
}

// What a save given up while the folder did not answer tells: nothing was written.
void tellFolderDidNotAnswer(const QString& path)
{
    AfxMessageBox(QStringLiteral("Não foi possível salvar o arquivo \"%1\": a pasta \"%2\" não respondeu.\n\n"
                                 "Nada foi gravado: verifique a conexão com a pasta e salve de novo.")
                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void Document::RememberFile(const QString& path, const std::optional<files::Identity>& identity)
{
    m_knownFile = absolutePath(path);
    m_knownIdentity = identity;
}

void Document::RememberFile(const QString& path)
{
    const auto found = std::make_shared<std::optional<files::Identity>>();
    const bool ended = waitForLook(QStringLiteral("Verificar arquivo"), path, nullptr,
                                   [name = QFile::encodeName(path).toStdString(), found](const std::function<bool()>&) {
                                       files::Identity identity;
                                       if (files::identityOf(name, identity, true))
                                           *found = identity;
                                   });
    RememberFile(path, ended ? *found : std::nullopt);
}

bool Document::MayWriteOver(const QString& path, std::shared_ptr<files::SaveTurn>* turn)
{
    const bool known = !m_knownFile.isNull() && m_knownFile == absolutePath(path);
    if (!known && !turn)
        return true;
    const QString name = QDir::toNativeSeparators(path);
    // The file this save may replace: the one read or last written here, or, once the user said
    // "Sim", the one the question was about.
    std::optional<files::Identity> expected = m_knownIdentity;
    bool unknown = known && !expected;
    for (;;) {
        struct Look {
            std::atomic<int> waiting{files::SaveTurn::FileSystem};
            std::atomic<bool> givenUp{false};
            std::shared_ptr<files::SaveTurn> turn;
        };
        const auto look = std::make_shared<Look>();
        const bool ended = waitForLook(QStringLiteral("Salvar"), path, &look->waiting,
                                       [look, file = QFile::encodeName(path).toStdString()](const std::function<bool()>& keep) {
                                           auto taken = std::make_shared<files::SaveTurn>(
                                               file, [look] { return look->givenUp.load(); }, &look->waiting);
                                           // Given up: the turn goes with `taken`.
                                           if (keep())
                                               look->turn = std::move(taken);
                                       });
        if (!ended) {
            look->givenUp = true;
            // Nothing is written: the edits stay to be saved again.
            if (look->waiting == files::SaveTurn::OtherCopy)
                AfxMessageBox(QStringLiteral("Outro usuário ou programa está salvando o arquivo \"%1\" neste momento.\n\n"
                                             "Nada foi gravado: salve de novo em instantes.")
                                  .arg(name),
                              MB_OK | MB_ICONEXCLAMATION);
            else if (look->waiting == files::SaveTurn::ThisCopy)
                AfxMessageBox(QStringLiteral("A gravação anterior do arquivo \"%1\", cancelada aqui, ainda aguarda a resposta da "
                                             "pasta \"%2\".\n\n"
                                             "Nada foi gravado: salve de novo quando a pasta responder.")
                                  .arg(name, QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                              MB_OK | MB_ICONEXCLAMATION);
            else
                tellFolderDidNotAnswer(path);
            return false;
        }
        std::shared_ptr<files::SaveTurn> taken = std::move(look->turn);
        if (const int e = taken->lookError()) {
            taken.reset();
            AfxMessageBox(QStringLiteral("O arquivo \"%1\" não pôde ser verificado antes de ser gravado: %2.\n\n"
                                         "Nada foi gravado.")
                              .arg(name, QString::fromStdString(files::reasonOf(e))),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        const std::optional<files::Identity> now = taken->found();
        // No file there now: nothing another user saved is lost by this save.
        if (!known || !now || (!unknown && expected == now)) {
            taken->accept(now);
            if (turn)
                *turn = std::move(taken);
            return true;
        }
        // The question is asked without the turn: other copies save meanwhile, and the file is
        // looked at again once it is answered.
        taken.reset();
        const QString text =
            unknown ? QStringLiteral("Não foi possível saber se outro usuário ou programa alterou o arquivo \"%1\" depois que "
                                     "ele foi lido ou salvo aqui.\n\n"
                                     "Deseja salvar por cima dele?\n"
                                     "Sim: grava o que está aberto aqui, e as alterações feitas fora dele, se houver, se perdem.\n"
                                     "Não: não salva; o arquivo fica como está.")
                          .arg(name)
                    : QStringLiteral("Outro usuário ou programa alterou o arquivo \"%1\" depois que ele foi lido ou salvo aqui.\n\n"
                                     "Deseja salvar por cima dele?\n"
                                     "Sim: grava o que está aberto aqui, e as alterações feitas fora dele se perdem.\n"
                                     "Não: não salva; o arquivo fica como está.")
                          .arg(name);
        if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return false;
        expected = now;
        unknown = false;
    }
}

void Document::Serialize(Archive&)
{
    throw NoSerialization{};
}

std::vector<ChildFrame*> Document::frames() const
{
    std::vector<ChildFrame*> result;
    for (View* v : m_views) {
        ChildFrame* f = v->GetParentFrame();
        if (f && std::find(result.begin(), result.end(), f) == result.end())
            result.push_back(f);
    }
    return result;
}

void Document::OnCloseDocument()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    // Views go with their frames; they must not close the document a second time.
    for (ChildFrame* f : frames())
        f->DestroyFrame();
    DeleteContents();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
    m_pDocTemplate = nullptr;
    requestIdleUpdate();
    if (m_bAutoDelete) {
        retire();
        deleteLater();
    }
}

bool Document::SaveModified()
{
    if (!IsModified())
        return true;
    // One question about a document at a time: one asked while it stands (a close posted
    // before it, run by its wait) keeps things as they are and leaves the answer to it.
    if (m_bAsking)
        return false;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    const QString prompt = FormatString(AFX_IDP_ASK_TO_SAVE, {name});
    const QPointer<Document> self(this);
    m_bAsking = true;
    const int answer = AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (!self)
        return false;
    m_bAsking = false;
    switch (answer) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    default: // IDNO: leave it modified
        return true;
    }
}

bool Document::CanCloseFrame(ChildFrame* frame)
{
    for (ChildFrame* f : frames())
        if (f != frame)
            return true; // another frame still shows the document
    return SaveModified();
}

bool Document::DoFileSave()
{
    if (m_strPathName.isEmpty())
        return DoSave(QString());
    // A file that cannot be written asks for another name. Looked up as long as the folder takes to
    // answer, the window answering: "Cancelar" gives the save up.
    const auto readOnly = std::make_shared<std::atomic<bool>>(false);
    if (!waitForLook(QStringLiteral("Salvar"), m_strPathName, nullptr,
                     [readOnly, path = QFile::encodeName(m_strPathName).toStdString()](const std::function<bool()>&) {
                         *readOnly = files::markedReadOnly(path);
                     })) {
        tellFolderDidNotAnswer(m_strPathName);
        return false;
    }
    return DoSave(*readOnly ? QString() : m_strPathName);
}

bool Document::DoSave(const QString& path, bool replace)
{
    QString newName = path;
    if (newName.isEmpty()) {
        QString proposed = m_strPathName;
        QString ext;
        QString filter;
        if (m_pDocTemplate) {
            ext = m_pDocTemplate->GetDocString(DocTemplate::filterExt).section(u';', 0, 0);
            filter = m_pDocTemplate->GetDocString(DocTemplate::filterName);
        }
        if (proposed.isEmpty()) {
            proposed = m_strTitle;
            if (!ext.isEmpty() && !proposed.endsWith(ext, Qt::CaseInsensitive))
                proposed += ext;
        }
        newName = GetSaveFileName(LoadString(AFX_IDS_SAVEFILE), proposed, filter,
                                  ext.startsWith(u'.') ? ext.mid(1) : ext);
        if (newName.isEmpty())
            return false; // cancelled
    }
    if (!OnSaveDocument(newName))
        return false;
    if (replace)
        SetPathName(newName);
    return true;
}

void Document::SetModifiedFlag(bool modified)
{
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit modifiedChanged(modified);
    requestIdleUpdate();
}

void Document::SetPathName(const QString& path, bool addToRecent)
{
    m_strPathName = absolutePath(path);
    SetTitle(QFileInfo(m_strPathName).fileName());
    if (addToRecent)
        if (auto* app = Application::instance())
            app->AddToRecentFileList(m_strPathName);
}

void Document::SetTitle(const QString& title)
{
    m_strTitle = title;
    for (ChildFrame* f : frames())
        f->OnUpdateFrameTitle();
    emit titleChanged(title);
}

void Document::UpdateAllViews(View* sender, qint64 hint, QObject* hintObject)
{
    // A view may close while it updates: walk a guarded copy.
    std::vector<QPointer<View>> views(m_views.begin(), m_views.end());
    for (const QPointer<View>& v : views)
        if (v && v != sender && v->GetDocument() == this)
            v->OnUpdate(sender, hint, hintObject);
}

void Document::AddView(View* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void Document::RemoveView(View* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void Document::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
    else
        for (ChildFrame* f : frames())
            f->OnUpdateFrameTitle();
}

bool Document::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    return handleOwn(id, phase, ui);
}

} // namespace fw
