// Putting a new file in place of an old one so that the step can be taken back. Header only: the
// engine library and the model core both use it, and neither may depend on the other.
#pragma once

#include "platform/threads/Stop.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace files {

// Renames `written` (a whole file, on disk, beside `target`) over `target`. The old file keeps a
// second name (or, where the file system has none, a copy) until `keep` answers whether the new
// one is still wanted: a writing given up while it waited (a share that stopped answering) puts
// the old file back, or removes the new one where there was none. Where neither a second name nor
// a copy can be made, `keep` is asked before the renaming instead. Returns 0, ECANCELED when `keep`
// answered false (nothing changed, `written` removed), or the renaming's errno (`written` removed).
inline int replaceKeepingOld(const std::string& written, const std::string& target, const std::function<bool()>& keep)
{
    struct stat st;
    const bool hadOld = ::lstat(target.c_str(), &st) == 0;
    std::string old;
    if (hadOld) {
        old = written + ".old";
        std::error_code copyError;
        if (::link(target.c_str(), old.c_str()) != 0 && !std::filesystem::copy_file(target, old, copyError)) {
            std::remove(old.c_str());
            old.clear();
        }
    }
    const bool undoable = !hadOld || !old.empty();
    if (!undoable && !keep()) {
        std::remove(written.c_str());
        return ECANCELED;
    }
    if (std::rename(written.c_str(), target.c_str()) != 0) {
        const int e = errno;
        std::remove(written.c_str());
        if (!old.empty())
            std::remove(old.c_str());
        return e;
    }
    if (undoable && !keep()) {
        if (old.empty())
            std::remove(target.c_str());
        else
            std::rename(old.c_str(), target.c_str());
        return ECANCELED;
    }
    // The second name goes on a thread of its own: the new file is in place, and whoever waits for
    // it does not wait for a share that stops answering now.
    if (!old.empty())
        thr::waitAside([old](const std::function<bool()>&) { std::remove(old.c_str()); }, std::chrono::milliseconds(0));
    return 0;
}

} // namespace files
