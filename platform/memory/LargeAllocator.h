#pragma once
// An allocator for containers that grow large and are made again and again (a grid's thousands of
// column entries, made anew for every window): their large arrays come from the kept blocks of
// LargeBlocks.h, already touched, and go back there when let go. Small arrays are the heap's.

#include "LargeBlocks.h"

#include <memory>
#include <new>

namespace mem {

template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kFrom)
            return std::allocator<T>().allocate(n);
        std::size_t got = 0;
        char* p = takeLarge(rounded(bytes), true, got);
        if (!p)
            throw std::bad_alloc();
        return reinterpret_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kFrom)
            std::allocator<T>().deallocate(p, n);
        else
            giveLarge(reinterpret_cast<char*>(p), rounded(bytes));
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept { return true; }

private:
    static constexpr std::size_t kFrom = std::size_t(1) << 20;
    static std::size_t rounded(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
};

} // namespace mem
