/*
 * Hands out large blocks of memory that start on large-page boundaries. A request first searches
 * the kept blocks under a mutex and maps new memory when none fits; a block given back joins the
 * list, or is unmapped when the list would pass its limit. The size handed out must come back with
 * the block, since both reuse and unmapping go by it.
 */
#include "LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace mem {

namespace {

// Memory in large pages where the system gives them; null when it cannot be had.
char* mapLarge(std::size_t size)
{
    // One large page more, to start on a large-page boundary.
    void* p = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* raw = static_cast<char*>(p);
    // Rounds up to the next boundary: with raw at 5 MB, base is 6 MB, and 1 MB is cut off in front
    // and 1 MB behind. Exactly size bytes stay mapped.
    char* base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + kLargePage - 1) & ~(kLargePage - 1));
    if (base > raw)
        munmap(raw, std::size_t(base - raw));
    if (char* end = base + size; end < raw + size + kLargePage)
        munmap(end, std::size_t(raw + size + kLargePage - end));
    madvise(base, size, MADV_HUGEPAGE);
    return base;
}

class BlockCache {
public:
    char* take(std::size_t size, bool exact, std::size_t& got)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto best = m_blocks.end();
            for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
                if (it->second == size) {
                    best = it;
                    break;
                }
                // Without exact, the smallest larger block wins: of 4, 8 and 6 MB, a request for 5
                // MB gets 6.
                if (!exact && it->second > size && (best == m_blocks.end() || it->second < best->second))
                    best = it;
            }
            if (best != m_blocks.end()) {
                char* p = best->first;
                got = best->second;
                m_kept -= got;
                m_blocks.erase(best);
                return p;
            }
        }
        got = size;
        return mapLarge(size);
    }

    void give(char* p, std::size_t size) noexcept
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_kept + size <= kMaxKept) {
                try {
                    // Growing the list may throw; the block is then unmapped below, and m_kept
                    // stays the sum of the listed sizes.
                    m_blocks.emplace_back(p, size);
                    m_kept += size;
                    return;
                } catch (...) {
                }
            }
        }
        munmap(p, size);
    }

private:
    static constexpr std::size_t kMaxKept = std::size_t(128) << 20;
    std::mutex m_mutex;
    std::vector<std::pair<char*, std::size_t>> m_blocks;
    std::size_t m_kept = 0;
};

// Never destroyed: blocks may be let go during the program's exit.
BlockCache& cache()
{
    static BlockCache* blocks = new BlockCache;
    return *blocks;
}

} // namespace

char* takeLarge(std::size_t size, bool exact, std::size_t& got)
{
    return cache().take(size, exact, got);
}

void giveLarge(char* p, std::size_t size) noexcept
{
    cache().give(p, size);
}

} // namespace mem
