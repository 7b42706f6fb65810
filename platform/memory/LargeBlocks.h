#pragma once
// Large blocks of memory that are kept when let go and handed out again.
//
// Memory the system has just given is slow to touch the first time (a fault, and a page to
// clear); memory touched before is not. Work that needs the same large blocks again and again
// (a workbook read after one was written, a list of many rows read anew) takes them from here:
//
//   std::size_t got = 0;
//   char* p = mem::takeLarge(size, true, got);   // size: a multiple of mem::kLargePage
//   ...
//   mem::giveLarge(p, got);
//
// Blocks come in large pages where the system gives them. Up to 128 MB of blocks let go stay in
// the process; any thread may take and give.

#include <cstddef>

namespace mem {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// A kept block of at least `size` bytes (exactly `size` when `exact`), its size in `got`; else
// new memory. Null when the system has no memory to give.
char* takeLarge(std::size_t size, bool exact, std::size_t& got);
// Lets go of a block that takeLarge gave, with the size it gave.
void giveLarge(char* p, std::size_t size) noexcept;

} // namespace mem
