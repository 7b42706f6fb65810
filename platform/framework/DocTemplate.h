#pragma once
// A document template ties a document kind to its frame and view kinds and opens documents.

#include "CommandTarget.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace fw {

class Document;
class ChildFrame;
class View;

class DocTemplate {
public:
    using DocFactory = std::function<Document*()>;
    using FrameFactory = std::function<ChildFrame*()>;
    using ViewFactory = std::function<View*(Document*)>;

    // The document string holds newline-separated parts in DocStringIndex order.
    DocTemplate(int resourceId, const QString& docString, DocFactory newDoc, FrameFactory newFrame,
                ViewFactory newView);
    virtual ~DocTemplate();

    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    QString GetDocString(DocStringIndex index) const;
    int resourceId() const { return m_nIDResource; }

    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };
    // yesAlreadyOpen (with the document) when the path is open in this template,
    // yesAttemptNative when the extension is the template's, else maybeAttemptForeign.
    Confidence MatchDocType(const QString& path, Document*& match) const;

    // Empty path: a new document (OnNewDocument); else OnOpenDocument(path). Returns null when
    // the document or its frame could not be made.
    Document* OpenDocumentFile(const QString& path, bool addToRecent = true, bool makeVisible = true);
    Document* CreateNewDocument();
    ChildFrame* CreateNewFrame(Document* doc);
    // Another window on the document: the given frame (the template's kind when null) with
    // views of the given kind. Null, and the frame deleted, when its client cannot be built.
    ChildFrame* CreateNewFrame(Document* doc, ChildFrame* frame, const ViewFactory& newView);
    // Makes the view that is the frame's client (a direct child) active, gives every view its
    // first update and, when asked, shows the frame.
    void InitialUpdateFrame(ChildFrame* frame, Document* doc, bool makeVisible = true);
    void SetDefaultTitle(Document* doc);

    const std::vector<Document*>& documents() const { return m_docs; }
    void AddDocument(Document* doc);
    void RemoveDocument(Document* doc);

private:
    int m_nIDResource;
    QStringList m_docStrings;
    DocFactory m_newDoc;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    std::vector<Document*> m_docs;
    int m_nUntitledCount = 0;
};

// A path as the document keeps it: absolute and cleaned (links kept, as the user named it).
QString absolutePath(const QString& path);
// The same file for the open-document check: links resolved when the file exists and its look-up
// answers within a quarter of a second (a share that does not answer), else as absolutePath.
QString normalizedPath(const QString& path);
// A yes-or-no question to the file system (`question` owns what it uses), answered within a quarter
// of a second or not at all: a share that does not answer, or no thread to ask it on, gives nullopt.
std::optional<bool> askFileSystem(std::function<bool()> question);

} // namespace fw
