#include "FileDialog.h"

#include "Dialog.h"
#include "FileListTexts.h"
#include "Ids.h"
#include "MessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTreeView>
#include <QRegularExpression>

namespace fw {

namespace {
FileDialogResponder* g_responder = nullptr;

// Whether the caller of a save takes the name as the user chose it and as its suffix makes it.
bool acceptedAsChosen(const FileDialogCall& call, const QString& chosen)
{
    if (!call.accepts)
        return true;
    if (!call.accepts(chosen))
        return false;
    const QString fixed = withDefaultSuffix(chosen, call.filter, call.defaultSuffix);
    return fixed == chosen || call.accepts(fixed);
}

// The save dialog lets its caller judge the name as chosen, then settles its extension before
// its own question about replacing a file, so that question is asked about the file that will be
// written.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, const QString& caption, const FileDialogCall& call)
        : QFileDialog(parent, caption), m_call(call)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (m_call.kind == FileDialogCall::Save && files.size() == 1) {
            if (!acceptedAsChosen(m_call, files.front()))
                return;
            const QString fixed = withDefaultSuffix(files.front(), m_call.filter, m_call.defaultSuffix);
            if (fixed != files.front())
                selectFile(fixed);
        }
        QFileDialog::accept();
    }

private:
    const FileDialogCall& m_call;
};

QStringList run(const FileDialogCall& call, QString* selectedFilter)
{
    if (g_responder) {
        // A refused name opens the dialog again, as the real dialog stays open.
        for (;;) {
            const QStringList answer = g_responder->respond(call);
            if (call.kind != FileDialogCall::Save || answer.size() != 1 || acceptedAsChosen(call, answer.front()))
                return answer;
        }
    }
    // Declared before the dialog: its model's gatherer uses it until the dialog is gone.
    FileTypesByName types;
    SaveFileDialog dlg(modalParent(), call.caption, call);
    // Always Qt's own dialog: a desktop's dialog runs inside this process and reads the first
    // bytes of the files it lists to tell their types, which drops the locks SQLite holds on an
    // open database listed there. Ours tells types by name and reads no file.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setIconProvider(&types);
    // Qt's own dialog writes its file list's dates, sizes and types in the system's language;
    // the user reads them as the program writes them, each column as wide as its texts once a
    // folder is read.
    auto* textos = new FileListTexts(&dlg);
    dlg.setProxyModel(textos);
    if (auto* lista = dlg.findChild<QTreeView*>(QStringLiteral("treeView")))
        if (auto* arquivos = qobject_cast<QFileSystemModel*>(textos->sourceModel()))
            QObject::connect(arquivos, &QFileSystemModel::directoryLoaded, lista, [lista] {
                for (int coluna = 1; coluna <= 3; ++coluna)
                    lista->resizeColumnToContents(coluna);
            });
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
    return run({FileDialogCall::Open, caption, path, filter, {}, {}}, selectedFilter).value(0);
}

QStringList GetOpenFileNames(const QString& caption, const QString& path, const QString& filter)
{
    return run({FileDialogCall::OpenMany, caption, path, filter, {}, {}}, nullptr);
}

QString GetSaveFileName(const QString& caption, const QString& path, const QString& filter,
                        const QString& defaultSuffix, const std::function<bool(const QString&)>& accepts)
{
    FileDialogCall call{FileDialogCall::Save, caption, path, filter, defaultSuffix, accepts};
    for (;;) {
        const QString chosen = run(call, nullptr).value(0);
        const QString fixed = withDefaultSuffix(chosen, filter, defaultSuffix);
        // An answer that did not settle the extension (a test's responder) was never asked about
        // the file the suffix names: it is asked about here.
        if (chosen.isEmpty() || fixed == chosen || !QFileInfo::exists(fixed))
            return fixed;
        const QString question = QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?")
                                     .arg(QDir::toNativeSeparators(fixed));
        if (MessageBox(question, caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            return fixed;
        call.path = fixed;
    }
}

QString withDefaultSuffix(const QString& path, const QString& filter, const QString& suffixGiven)
{
    const QString defaultSuffix = suffixGiven.startsWith(u'.') ? suffixGiven.mid(1) : suffixGiven;
    if (path.isEmpty() || defaultSuffix.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return path;
    // The extensions the filter offers, from the patterns inside its parentheses; "*" takes any.
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)"));
    QStringList offered{defaultSuffix};
    bool any = false;
    for (auto it = patterns.globalMatch(filter); it.hasNext();)
        for (const QString& pattern : it.next().captured(1).split(u' ', Qt::SkipEmptyParts)) {
            if (pattern == u"*" || pattern == u"*.*")
                any = true;
            else if (pattern.startsWith(QLatin1String("*.")))
                offered << pattern.mid(2);
        }
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = dot > 0 ? name.mid(dot + 1) : QString();
    if (!suffix.isEmpty() && (any || offered.contains(suffix, Qt::CaseInsensitive)))
        return path;
    return path.endsWith(u'.') ? path + defaultSuffix : path + u'.' + defaultSuffix;
}

QString GetExistingDirectory(const QString& caption, const QString& path)
{
    return run({FileDialogCall::Folder, caption, path, {}, {}, {}}, nullptr).value(0);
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
