#include "Document.h"

#include "Application.h"
#include "Archive.h"
#include "ChildFrame.h"
#include "DocTemplate.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "StringTable.h"
#include "View.h"

#include "platform/files/Identity.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace fw {

namespace {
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_OPEN_DOC), MB_ICONEXCLAMATION);
        return false;
    }
    DeleteContents();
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
    // Put in place only whole: a failed write leaves the old file, and the user hears why.
    if (const int e = files::writeBytes(QFile::encodeName(path).toStdString(), bytes.constData(), std::size_t(bytes.size()))) {
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_SAVE_DOC) +
                          QStringLiteral("\n\nO arquivo \"%1\" não pôde ser gravado: %2.")
                              .arg(QDir::toNativeSeparators(path), QString::fromStdString(files::reasonOf(e))),
                      MB_ICONEXCLAMATION);
        return false;
    }
    RememberFile(path);
    SetModifiedFlag(false);
    return true;
}

namespace {

// The file `path` names now, its links followed: none when there is no such file, nullopt when the
// file system gave no answer in time. With `turn`, the save's turn at the file is taken first, in
// the same look; a turn the look gave up on is let go by the thread that took it, once it ends.
std::optional<std::optional<files::Identity>> fileNow(const QString& path,
                                                      std::shared_ptr<files::SaveTurn>* turn = nullptr)
{
    const auto identity = std::make_shared<files::Identity>();
    const auto taken = std::make_shared<std::shared_ptr<files::SaveTurn>>();
    const std::optional<bool> found =
        askFileSystem([name = QFile::encodeName(path).toStdString(), identity, taken, withTurn = turn != nullptr] {
            if (withTurn)
                *taken = std::make_shared<files::SaveTurn>(name, std::chrono::milliseconds(200));
            return files::identityOf(name, *identity, true);
        });
    if (!found)
        return std::nullopt;
    if (turn)
        *turn = *taken;
    return *found ? std::optional<files::Identity>(*identity) : std::nullopt;
}

} // namespace

void Document::RememberFile(const QString& path)
{
    m_knownFile = normalizedPath(path);
    const auto now = fileNow(path);
    m_knownIdentity = now && *now ? std::make_unique<files::Identity>(**now) : nullptr;
}

bool Document::MayWriteOver(const QString& path, std::shared_ptr<files::SaveTurn>* turn)
{
    if (!m_knownIdentity || m_knownFile != normalizedPath(path))
        return true;
    const auto now = fileNow(path, turn);
    // Another copy is saving the file this moment, or the look gave up before it had the turn and
    // could compare (a share slow to open the file): writing now could put this save in place
    // under the other's, or its save over this one, unseen. Nothing is written; the edits stay to
    // be saved again.
    if (!now || (turn && *turn && (*turn)->busy())) {
        AfxMessageBox(QStringLiteral("Outro usuário ou programa está salvando o arquivo \"%1\" neste momento.\n\n"
                                     "Nada foi gravado: salve de novo em instantes.")
                          .arg(QDir::toNativeSeparators(path)),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // No file there now: nothing another user saved is lost by this save.
    if (!*now || **now == *m_knownIdentity)
        return true;
    const QString text =
        QStringLiteral("Outro usuário ou programa alterou o arquivo \"%1\" depois que ele foi lido ou salvo aqui.\n\n"
                       "Deseja salvar por cima dele?\n"
                       "Sim: grava o que está aberto aqui, e as alterações feitas fora dele se perdem.\n"
                       "Não: não salva; o arquivo fica como está.")
            .arg(QDir::toNativeSeparators(path));
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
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
    // A file that cannot be written asks for another name. Looked up for a quarter of a second at
    // most: a share that does not answer is written to as it is, under the save's own window.
    const bool readOnly =
        askFileSystem([path = m_strPathName] { return files::markedReadOnly(QFile::encodeName(path).toStdString()); })
            .value_or(false);
    return DoSave(readOnly ? QString() : m_strPathName);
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
