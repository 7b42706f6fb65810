#pragma once
// Alignment for the thread-local data of a library the program loads at run time (dlopen).
//
// Such a library's thread-locals live in a block that the C library allocates with malloc the
// first time each thread touches them. GCC 12's address sanitizer measures every such block when
// it is made, and when the block starts 16 bytes into a page it takes the 16 bytes before it for
// the header of an old C library's TLS block: under the sanitizer those are its allocator's own
// chunk header, so it records a wild start and size, and the leak check at exit crashes scanning
// that range. Whether a block lands there depends on the heap's layout before it, so the crash
// came and went with the length of the test's paths and working folder.
//
// Aligned to 64 bytes, a library's block never starts 16 bytes into a page. One thread-local of
// the library carrying it is enough: the library's whole block takes the largest alignment.
//
//   alignas(kLoadedTlsAlign) thread_local std::string t_message;

#include <cstddef>

inline constexpr std::size_t kLoadedTlsAlign = 64;
