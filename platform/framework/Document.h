#pragma once
// The document of the document/view model: data plus the views that show it.

#include "CommandTarget.h"

#include "files/Identity.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace files {
class SaveTurn;
}

namespace fw {

class View;
class ChildFrame;
class DocTemplate;
class Archive;

class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    // Life cycle, called by the template and the commands. By default opening reads the file
    // through Serialize, and saving writes it through Serialize into a temporary file that
    // replaces the old one only when everything was written. A document that does not
    // override Serialize opens empty and refuses the default save, leaving its file alone.
    virtual bool OnNewDocument();
    // Called by the template before it makes the window of a document that opens `path`: a
    // document whose file takes long to read can start reading it meanwhile. Nothing by default.
    virtual void PrepareOpenDocument(const QString& path) { Q_UNUSED(path); }
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    virtual void Serialize(Archive& ar);
    // Destroys every frame of the document, then the document itself (when auto-delete).
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    // Asks whether to save a modified document: Yes saves (false when that fails), No keeps
    // the modified flag and answers true, Cancel answers false. Asked again while its question
    // stands, it answers false without a second question.
    virtual bool SaveModified();
    // Whether the frame may close; the last frame of the document asks SaveModified.
    virtual bool CanCloseFrame(ChildFrame* frame);
    // Saves to the path (asks for a name when empty); replace makes it the document's path.
    bool DoSave(const QString& path, bool replace = true);
    bool DoFileSave();

    // The file at `path` as the document has just read or written it, told by the descriptor it
    // was read or written through (nullopt: not known, as before it is read; the template calls it
    // so as it opens the file). A file whose identity is not known is never taken for unchanged:
    // the next save asks.
    void RememberFile(const QString& path, const std::optional<files::Identity>& identity);
    // The same, the file looked at as it is now (a share slow to answer is waited for, the window
    // answering; a wait the user gives up leaves the file not known).
    void RememberFile(const QString& path);
    // Whether a save may write over `path`. The save's turn at the file (files::SaveTurn) is taken
    // and the file looked at through it, waiting as long as the file system or another copy's save
    // takes, the window answering and "Cancelar" giving the save up (with a message that says which
    // of the two did not end). When `path` is the file the document read or last wrote and another
    // user or program changed it since (or that cannot be known), the user is asked first, without
    // the turn; "Não" keeps the file, and after "Sim" the file is looked at again. With `turn`, the
    // turn goes to the caller, to be held to the end of the writing (writeFile), which replaces the
    // file only while it is the one checked here.
    bool MayWriteOver(const QString& path, std::shared_ptr<files::SaveTurn>* turn = nullptr);

    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return m_bModified; }

    const QString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const QString& path, bool addToRecent = true);
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);

    DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // Tells every view but the sender to update with the hint.
    void UpdateAllViews(View* sender, qint64 hint = 0, QObject* hintObject = nullptr);

    const std::vector<View*>& views() const { return m_views; }
    template <class T>
    T* findView() const
    {
        for (View* v : m_views)
            if (auto* t = dynamic_cast<T*>(v))
                return t;
        return nullptr;
    }
    // The frames that show this document, in view order, each once.
    std::vector<ChildFrame*> frames() const;

    void AddView(View* view);
    void RemoveView(View* view);

    // When set, the document closes itself once its last view is gone.
    bool m_bAutoDelete = true;

    bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui) override;

signals:
    void modifiedChanged(bool modified);
    void titleChanged(const QString& title);

public:
    // Whether OnCloseDocument has begun: its frames are going.
    bool isClosing() const { return m_bClosing; }

protected:
    virtual void OnChangedViewList();

private:
    friend class DocTemplate;
    DocTemplate* m_pDocTemplate = nullptr;
    std::vector<View*> m_views;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bClosing = false;
    bool m_bAsking = false; // its save question stands
    QString m_knownFile; // the file the document read or last wrote (none: null)
    std::optional<files::Identity> m_knownIdentity; // which file it was (not known: nullopt)
};

} // namespace fw
