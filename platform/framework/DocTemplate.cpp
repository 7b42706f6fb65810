#include "DocTemplate.h"

#include "Application.h"
#include "ChildFrame.h"
#include "Document.h"
#include "MainFrame.h"
#include "StringTable.h"
#include "View.h"
#include "WaitCursor.h"

#include "platform/threads/Stop.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace fw {

QString absolutePath(const QString& path)
{
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString normalizedPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString written = absolutePath(path);
    // A look-up on a share that does not answer waits until the share is let go: it is not waited
    // for past a quarter of a second, nor again while it has not ended, nor made here when the
    // system refuses it a thread; the path is then taken as written.
    struct Pending {
        std::mutex m;
        QSet<QString> paths;
    };
    static Pending* const pending = new Pending; // a look-up still waiting when the program ends uses it
    {
        const std::lock_guard lock(pending->m);
        if (pending->paths.contains(written))
            return written;
        pending->paths.insert(written);
    }
    struct LookUp {
        std::atomic<bool> begun{false};
        QString canonical;
    };
    const auto lookUp = std::make_shared<LookUp>();
    const bool ended = thr::waitAside(
        [written, lookUp](const std::function<bool()>&) {
            lookUp->begun = true;
            lookUp->canonical = QFileInfo(written).canonicalFilePath();
            const std::lock_guard lock(pending->m);
            pending->paths.remove(written);
        },
        std::chrono::milliseconds(250), {}, false);
    if (!ended && !lookUp->begun) {
        // Refused a thread (or not begun yet, which lets at worst one more look-up through).
        const std::lock_guard lock(pending->m);
        pending->paths.remove(written);
    }
    return !ended || lookUp->canonical.isEmpty() ? written : lookUp->canonical;
}

std::optional<bool> askFileSystem(std::function<bool()> question)
{
    const auto answer = std::make_shared<std::atomic<bool>>(false);
    if (!thr::waitAside([question = std::move(question), answer](const std::function<bool()>&) { *answer = question(); },
                        std::chrono::milliseconds(250), {}, false))
        return std::nullopt;
    return answer->load();
}

DocTemplate::DocTemplate(int resourceId, const QString& docString, DocFactory newDoc, FrameFactory newFrame,
                         ViewFactory newView)
    : m_nIDResource(resourceId), m_docStrings(docString.split(u'\n')), m_newDoc(std::move(newDoc)),
      m_newFrame(std::move(newFrame)), m_newView(std::move(newView))
{
}

DocTemplate::~DocTemplate()
{
    for (Document* d : m_docs)
        d->m_pDocTemplate = nullptr;
}

QString DocTemplate::GetDocString(DocStringIndex index) const
{
    return m_docStrings.value(index);
}

DocTemplate::Confidence DocTemplate::MatchDocType(const QString& path, Document*& match) const
{
    match = nullptr;
    const QString wanted = normalizedPath(path);
    for (Document* d : m_docs) {
        if (!d->GetPathName().isEmpty() && normalizedPath(d->GetPathName()) == wanted) {
            match = d;
            return yesAlreadyOpen;
        }
    }
    // Extensions may be a list, ".xls;.xlsx"; file-type tests ignore case.
    const QStringList exts = GetDocString(filterExt).split(u';', Qt::SkipEmptyParts);
    for (const QString& ext : exts) {
        const QString e = ext.trimmed();
        if (!e.isEmpty() && path.endsWith(e, Qt::CaseInsensitive))
            return yesAttemptNative;
    }
    return maybeAttemptForeign;
}

Document* DocTemplate::CreateNewDocument()
{
    Document* doc = m_newDoc ? m_newDoc() : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

ChildFrame* DocTemplate::CreateNewFrame(Document* doc)
{
    return CreateNewFrame(doc, nullptr, m_newView);
}

ChildFrame* DocTemplate::CreateNewFrame(Document* doc, ChildFrame* frame, const ViewFactory& newView)
{
    if (!frame)
        frame = m_newFrame ? m_newFrame() : nullptr;
    if (!frame)
        return nullptr;
    CreateContext ctx{doc, this, newView};
    if (!frame->OnCreateClient(ctx)) {
        delete frame;
        return nullptr;
    }
    Application* app = Application::instance();
    if (app && app->mainFrame()) {
        // Closed, it gives the focus back to the window it was opened from.
        frame->setOpener(app->mainFrame()->MDIGetActive());
        app->mainFrame()->addChildFrame(frame);
    }
    return frame;
}

void DocTemplate::InitialUpdateFrame(ChildFrame* frame, Document* doc, bool makeVisible)
{
    std::vector<View*> views = frame->views();
    // Only a view that is the frame's client itself starts active; views inside panes of a
    // frame's own layout wait for the user, and until then the frame's own handlers come
    // before its document's.
    if (!frame->GetActiveView()) {
        for (View* v : views) {
            if (v->parentWidget() == frame) {
                frame->SetActiveView(v);
                break;
            }
        }
    }
    for (View* v : views)
        v->OnInitialUpdate();
    frame->OnUpdateFrameTitle();
    if (makeVisible)
        frame->ActivateFrame();
    (void)doc;
}

void DocTemplate::SetDefaultTitle(Document* doc)
{
    QString name = GetDocString(docName);
    if (name.isEmpty())
        name = LoadString(AFX_IDS_UNTITLED);
    doc->SetTitle(name + QString::number(++m_nUntitledCount));
}

Document* DocTemplate::OpenDocumentFile(const QString& path, bool addToRecent, bool makeVisible)
{
    Document* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // Until the frame exists the document must not close itself for lack of views.
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;
    if (!path.isEmpty())
        doc->PrepareOpenDocument(path);
    ChildFrame* frame = CreateNewFrame(doc);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            doc->OnCloseDocument();
            return nullptr;
        }
    } else {
        bool opened;
        {
            WaitCursor wait;
            // The file is known once the document has read it: its reading tells which file it
            // read (a document that does not, leaves it to its next save to ask).
            doc->RememberFile(path, std::nullopt);
            opened = doc->OnOpenDocument(path);
        }
        if (!opened) {
            doc->OnCloseDocument();
            return nullptr;
        }
        doc->SetPathName(path, addToRecent);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

void DocTemplate::AddDocument(Document* doc)
{
    if (std::find(m_docs.begin(), m_docs.end(), doc) == m_docs.end())
        m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void DocTemplate::RemoveDocument(Document* doc)
{
    std::erase(m_docs, doc);
}

} // namespace fw
