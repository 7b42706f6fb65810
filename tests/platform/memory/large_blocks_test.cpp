#include "platform/memory/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using mem::kLargePage;

// A block let go is handed out again for the same size (exactly) or, when any size will do, as
// the smallest kept block that is large enough; what it held is still there, so its pages were
// not given back. Past the limit, blocks are given back to the system instead of kept.
TEST(LargeBlocks, KeptBlocksAreHandedOutAgain)
{
    std::size_t got = 0;
    char* small = mem::takeLarge(kLargePage, true, got);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(got, kLargePage);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % kLargePage, 0u);
    char* big = mem::takeLarge(3 * kLargePage, true, got);
    ASSERT_NE(big, nullptr);
    std::memset(small, 0x5A, kLargePage);
    std::memset(big, 0x3C, 3 * kLargePage);
    mem::giveLarge(small, kLargePage);
    mem::giveLarge(big, 3 * kLargePage);

    char* again = mem::takeLarge(kLargePage, true, got);
    EXPECT_EQ(again, small);
    EXPECT_EQ(again[kLargePage - 1], 0x5A);
    char* larger = mem::takeLarge(2 * kLargePage, false, got);
    EXPECT_EQ(larger, big);
    EXPECT_EQ(got, 3 * kLargePage);
    char* fresh = mem::takeLarge(2 * kLargePage, true, got);
    EXPECT_NE(fresh, big);
    EXPECT_EQ(got, 2 * kLargePage);
    mem::giveLarge(again, kLargePage);
    mem::giveLarge(larger, 3 * kLargePage);
    mem::giveLarge(fresh, 2 * kLargePage);

    // 200 MB let go: what comes back without new memory stays within the 128 MB kept (less
    // the blocks kept above), and most of that room is used.
    const std::size_t size = 2 * kLargePage;
    std::vector<char*> blocks;
    for (int i = 0; i < 50; ++i) {
        blocks.push_back(mem::takeLarge(size, true, got));
        ASSERT_NE(blocks.back(), nullptr);
        blocks.back()[0] = 7;
    }
    for (char* p : blocks)
        mem::giveLarge(p, size);
    std::vector<char*> back;
    int reused = 0;
    for (int i = 0; i < 50; ++i) {
        back.push_back(mem::takeLarge(size, true, got));
        reused += back.back()[0] == 7;
    }
    EXPECT_LE(std::size_t(reused) * size, std::size_t(128) << 20);
    EXPECT_GE(reused, 25);
    for (char* p : back)
        mem::giveLarge(p, size);
}
