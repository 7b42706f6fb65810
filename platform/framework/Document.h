#pragma once
// The document of the document/view model: data plus the views that show it.

#include "CommandTarget.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace files {
struct Identity;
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

    // The file at `path` as the document has just read or written it (the template calls it as it
    // opens the file; a save that wrote it, after the writing).
    void RememberFile(const QString& path);
    // Whether a save may write over `path`: when it is the file the document read or last wrote and
    // another user or program changed it since, the user is asked first; "Não" keeps the file.
    // With `turn`, the save's turn at the file (files::SaveTurn) is taken in the same look, to be
    // held to the end of the writing. A look that gets no answer within its quarter of a second (the
    // file system, or another copy's save still holding the turn) refuses the save, saying another
    // user or program is saving the file: nothing is written blind.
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
    QString m_knownFile; // the file as the document read or last wrote it (none known: null)
    std::unique_ptr<files::Identity> m_knownIdentity;
};

} // namespace fw
