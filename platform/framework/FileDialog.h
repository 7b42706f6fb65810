#pragma once
// File-open, file-save and folder choice through one service; tests answer from a queue.

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace fw {

// Filters use Qt's form, "Modelos (*.vtq);;Planilhas (*.xls *.xlsx)". Each call returns the
// chosen path(s), or empty when the user cancelled.
QString GetOpenFileName(const QString& caption, const QString& path, const QString& filter,
                        QString* selectedFilter = nullptr);
QStringList GetOpenFileNames(const QString& caption, const QString& path, const QString& filter);
// Asks before replacing an existing file; the suffix is added when the name has none.
QString GetSaveFileName(const QString& caption, const QString& path, const QString& filter,
                        const QString& defaultSuffix = QString());
// A chosen name for a file that must be of the filter's kind (an export): kept when its extension
// is the default one or one that a pattern of the filter takes; otherwise the default extension
// is added, as the save dialog adds it to a name without one, so that a file is never written
// under another kind's name ("dados" and "dados.ods" become "dados.xlsx" and "dados.ods.xlsx" for
// "xlsx"). Unchanged when empty or without a default suffix.
QString WithDefaultSuffix(const QString& path, const QString& filter, const QString& defaultSuffix);
QString GetExistingDirectory(const QString& caption, const QString& path);

// Converts a filter written as "Text|*.a;*.b|Other|*.c||" into Qt's form.
QString qtFilter(const QString& barFilter);

struct FileDialogCall {
    enum Kind { Open, OpenMany, Save, Folder };
    Kind kind;
    QString caption;
    QString path;
    QString filter;
    QString defaultSuffix;
};

class FileDialogResponder {
public:
    FileDialogResponder();
    ~FileDialogResponder();
    FileDialogResponder(const FileDialogResponder&) = delete;
    FileDialogResponder& operator=(const FileDialogResponder&) = delete;

    // The next dialog returns these paths; an empty list cancels it.
    FileDialogResponder& answer(const QStringList& paths);
    FileDialogResponder& answer(const QString& path) { return answer(path.isEmpty() ? QStringList() : QStringList{path}); }
    FileDialogResponder& cancel() { return answer(QStringList()); }
    const std::vector<FileDialogCall>& calls() const { return m_calls; }
    size_t pending() const { return m_queue.size(); }

    QStringList respond(const FileDialogCall& call);

private:
    std::deque<QStringList> m_queue;
    std::vector<FileDialogCall> m_calls;
    FileDialogResponder* m_previous;
};

} // namespace fw
