// The libraries the program loads at run time keep their thread-local block on the alignment of
// platform/threads/LoadedTls.h: a block that may start 16 bytes into a page makes the address
// sanitizer's leak check crash at exit, now and then, as the heap's layout falls.

#include "platform/threads/LoadedTls.h"

#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// The alignment of the library's thread-local segment, or 0 when it has none.
std::size_t tlsAlignment(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr eh{};
    if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) {
        ADD_FAILURE() << path << " cannot be read";
        return 0;
    }
    EXPECT_EQ(std::memcmp(eh.e_ident, ELFMAG, SELFMAG), 0) << path;
    EXPECT_EQ(eh.e_ident[EI_CLASS], ELFCLASS64) << path;
    for (int i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph{};
        if (!in.seekg(std::streamoff(eh.e_phoff + std::size_t(i) * eh.e_phentsize)) ||
            !in.read(reinterpret_cast<char*>(&ph), sizeof ph)) {
            ADD_FAILURE() << path << " has its program headers cut short";
            return 0;
        }
        if (ph.p_type == PT_TLS)
            return ph.p_align;
    }
    return 0;
}

TEST(LoadedLibraryTls, EveryLoadedLibrarysThreadLocalBlockIsAligned)
{
    // The libraries the program and its tools open with dlopen. One with no thread-locals at all
    // (alignment 0) is as good.
    for (const char* name : {"libxlsgen.so", "libcorvalt.so", "libfronteq.so", "libvtqRNA.so"}) {
        SCOPED_TRACE(name);
        const std::size_t align = tlsAlignment(std::string(QUORAL_BIN_DIR) + "/" + name);
        EXPECT_TRUE(align == 0 || align >= kLoadedTlsAlign) << "aligned to " << align;
    }
}

} // namespace
