#pragma once
// File-open, file-save and folder choice through one service; tests answer from a queue.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace fw {

// Filters use Qt's form, "Modelos (*.vtq);;Planilhas (*.xls *.xlsx)". Each call returns the
// chosen path(s), or empty when the user cancelled.
QString GetOpenFileName(const QString& caption, const QString& path, const QString& filter,
                        QString* selectedFilter = nullptr);
QStringList GetOpenFileNames(const QString& caption, const QString& path, const QString& filter);
// Asks before replacing an existing file. The chosen name keeps an extension the filter offers;
// otherwise the default suffix is added (withDefaultSuffix), so a file is never written under
// another program's extension. `accepts`, when given, judges the name as the user typed it,
// before the suffix and the question: a name it refuses (having told the user why) leaves the
// dialog open for another.
QString GetSaveFileName(const QString& caption, const QString& path, const QString& filter,
                        const QString& defaultSuffix = QString(),
                        const std::function<bool(const QString&)>& accepts = {});
// The name with ".suffix" added unless it already ends in one of the filter's extensions (any
// letter case) or the filter takes every name: "laudo" and "laudo.xlsx" become "laudo.rtf" and
// "laudo.xlsx.rtf" for the filter "Formato Rich Texto (*.rtf)". An empty suffix changes nothing.
QString withDefaultSuffix(const QString& path, const QString& filter, const QString& defaultSuffix);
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
    std::function<bool(const QString&)> accepts; // save: judges the name as chosen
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
