#include "FileDialog.h"

#include "Dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace fw {

namespace {
FileDialogResponder* g_responder = nullptr;

QStringList run(const FileDialogCall& call, QString* selectedFilter)
{
    if (g_responder)
        return g_responder->respond(call);
    QFileDialog dlg(modalParent(), call.caption);
    dlg.setNameFilters(call.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    switch (call.kind) {
    case FileDialogCall::Open:
        dlg.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogCall::OpenMany:
        dlg.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogCall::Save:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setDefaultSuffix(call.defaultSuffix);
        break;
    case FileDialogCall::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!call.path.isEmpty()) {
        QFileInfo fi(call.path);
        if (fi.isDir())
            dlg.setDirectory(call.path);
        else
            dlg.selectFile(call.path);
    }
    if (execModal(&dlg) != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dlg.selectedNameFilter();
    return dlg.selectedFiles();
}
} // namespace

QString GetOpenFileName(const QString& caption, const QString& path, const QString& filter, QString* selectedFilter)
{
    return run({FileDialogCall::Open, caption, path, filter, {}}, selectedFilter).value(0);
}

QStringList GetOpenFileNames(const QString& caption, const QString& path, const QString& filter)
{
    return run({FileDialogCall::OpenMany, caption, path, filter, {}}, nullptr);
}

QString GetSaveFileName(const QString& caption, const QString& path, const QString& filter,
                        const QString& defaultSuffix)
{
    return run({FileDialogCall::Save, caption, path, filter, defaultSuffix}, nullptr).value(0);
}

QString WithDefaultSuffix(const QString& path, const QString& filter, const QString& defaultSuffix)
{
    QString suffix = defaultSuffix;
    while (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    if (suffix.isEmpty() || path.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && dot + 1 < name.size()) {
        if (name.mid(dot + 1).compare(suffix, Qt::CaseInsensitive) == 0)
            return path;
        // The patterns in the parentheses of each entry ("Planilhas (*.xls *.xlsx)").
        static const QRegularExpression inParens(QStringLiteral("\\(([^()]*)\\)\\s*$"));
        for (const QString& entry : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = inParens.match(entry);
            for (const QString& pattern : (m.hasMatch() ? m.captured(1) : entry).split(u' ', Qt::SkipEmptyParts)) {
                const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                            QRegularExpression::CaseInsensitiveOption);
                if (re.match(name).hasMatch())
                    return path;
            }
        }
    }
    return (path.endsWith(u'.') ? path : path + u'.') + suffix;
}

QString GetExistingDirectory(const QString& caption, const QString& path)
{
    return run({FileDialogCall::Folder, caption, path, {}, {}}, nullptr).value(0);
}

QString qtFilter(const QString& barFilter)
{
    const QStringList parts = barFilter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed().replace(u';', u' ');
        if (text.isEmpty() && patterns.isEmpty())
            break;
        // Qt reads the patterns from the last parentheses of the text.
        static const QRegularExpression inParens(QStringLiteral("\\s*\\(([^()]*)\\)\\s*$"));
        const QRegularExpressionMatch m = inParens.match(text);
        if (m.hasMatch() && m.captured(1).simplified() == patterns.simplified())
            out << text;
        else
            out << QStringLiteral("%1 (%2)").arg(m.hasMatch() ? text.left(m.capturedStart()) : text, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

FileDialogResponder::FileDialogResponder() : m_previous(g_responder)
{
    g_responder = this;
}

FileDialogResponder::~FileDialogResponder()
{
    g_responder = m_previous;
}

FileDialogResponder& FileDialogResponder::answer(const QStringList& paths)
{
    m_queue.push_back(paths);
    return *this;
}

QStringList FileDialogResponder::respond(const FileDialogCall& call)
{
    m_calls.push_back(call);
    if (m_queue.empty())
        return {}; // nothing queued: the user cancelled
    QStringList result = m_queue.front();
    m_queue.pop_front();
    return result;
}

} // namespace fw
