#include "FileLists.h"

#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "widgets/FileList.h"
#include "widgets/ShellBrowser.h"
#include "support/Prazo.h"

#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Waits until the model shows every entry of the folder: each has then been through the model's
// gatherer, which tells its type and icon. What went wrong, or nothing.
std::string awaitWholeFolder(QFileSystemModel& model, const QString& folder)
{
    model.setNameFilters({});
    model.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Other processes may make and remove files in the folder meanwhile: the list is whole once it
    // shows as many entries as the folder holds at that moment.
    const auto entries = [&] { return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); };
    if (QTest::qWaitFor([&] { return model.rowCount(model.index(folder)) >= entries(); },
                        quoraltest::limiteMs(30000)))
        return {};
    return "the list showed " + std::to_string(model.rowCount(model.index(folder))) + " of " + std::to_string(entries())
        + " entries";
}

} // namespace

std::string showEveryFileList(const QString& folder)
{
    std::string failures;
    const auto fail = [&](const char* what, const std::string& why) {
        if (!why.empty())
            failures += std::string(what) + ": " + why + "\n";
    };
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"open", [&] { fw::GetOpenFileName(QStringLiteral("Abrir"), folder, QStringLiteral("Modelos do Vantro (*.vtq)")); }},
        {"open several", [&] { fw::GetOpenFileNames(QStringLiteral("Abrir"), folder, QStringLiteral("Todos os arquivos (*)")); }},
        {"save",
         [&] {
             fw::GetSaveFileName(QStringLiteral("Salvar como"), folder,
                                 QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"), QStringLiteral("xlsx"));
         }},
        {"folder", [&] { fw::GetExistingDirectory(QStringLiteral("Selecione a pasta"), folder); }},
    };
    for (const auto& [what, show] : dialogs) {
        fw::ModalDialogHook hook([&, what = what](QDialog* dialog) {
            auto* model = dialog->findChild<QFileSystemModel*>();
            fail(what, model ? awaitWholeFolder(*model, folder) : std::string("no file list in the dialog"));
            dialog->reject();
        });
        show();
        if (hook.count() != 1)
            fail(what, "the dialog showed " + std::to_string(hook.count()) + " times");
    }
    kit::FileList list;
    list.show();
    if (!list.DisplayFolder(folder))
        fail("the import's file list", "the folder was not shown");
    else
        fail("the import's file list", awaitWholeFolder(*list.browser()->model(), folder));
    return failures;
}
