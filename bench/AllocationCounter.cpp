/*
 * The forms of operator new funnel into two helpers, one for ordinary and one for explicitly
 * aligned requests, which raise a per-thread count and take the block from the C heap. The forms
 * of operator delete hand their block to free, which accepts memory from malloc and aligned_alloc
 * alike. Total reads the calling thread's count, so a caller measures a stretch of code by
 * subtracting an earlier reading from a later one; blocks released in between still count.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Replacements of the global allocation functions for the benchmark executable alone. Each one
// counts and then uses malloc, so the sanitizers still see every block.

namespace {

// One count per thread needs no lock or atomic, and work on other threads does not disturb a
// measurement.
thread_local std::size_t allocations = 0;

void* Allocate(std::size_t size) {
    // Raised before the attempt, so a request that fails is counted too.
    ++allocations;
    // malloc may answer a zero size with null, which would be taken for failure below.
    if (size == 0)
        size = 1;
    if (void* block = std::malloc(size))
        return block;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    auto const align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    auto const rounded = (size + align - 1) / align * align;
    // A size of 100 aligned to 64 becomes 163 / 64 * 64 = 128. A size of 0 rounds to 0, so one
    // whole alignment unit is requested instead.
    if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded))
        return block;
    throw std::bad_alloc();
}

} // namespace

namespace Velt::Bench {

std::size_t AllocationCounter::Total() noexcept {
    return allocations;
}

} // namespace Velt::Bench

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// Allocate reports failure by throwing; the exception must be turned into null here, because
// leaving a noexcept function with it would end the program.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::nothrow_t const&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::nothrow_t const&) noexcept {
    std::free(block);
}
// free needs only the address, so the alignment and size arguments go unused.
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, std::nothrow_t const&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, std::nothrow_t const&) noexcept {
    std::free(block);
}
