// Symbolic links of files the program replaces: a file saved through a link is written where the
// link points, and the link stays a link. Header only: the engine library and the model core both
// use it, and neither may depend on the other.
#pragma once

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace files {

// The file a path names once its symbolic links are followed (the path itself when it is no link,
// also when the file does not exist yet); false, with the reason in `ec`, for a link that cannot
// be read or a loop of links.
inline bool resolveLinks(const std::filesystem::path& path, std::filesystem::path& target, std::error_code& ec) {
    namespace fs = std::filesystem;
    target = path;
    // Like the kernel, give up after 40 links (a loop of links never ends otherwise).
    for (int n = 0; n < 40; ++n) {
        std::error_code statError;
        const fs::file_status st = fs::symlink_status(target, statError);
        if (statError || !fs::is_symlink(st)) return true;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return false;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    ec = std::error_code(ELOOP, std::generic_category());
    return false;
}

}  // namespace files
