/*
 * Routes heap requests through one process-wide counter before glibc serves them. The C functions
 * add to it themselves; the operator new overloads reach it through malloc or aligned_alloc and
 * must not add again. Nothing resets the total, so a stretch of code is measured by subtracting
 * two readings.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own entry points: the replacements below count, then hand the call to them.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

std::atomic<std::uint64_t> allocations{0};

// Runs inside malloc, so it must not allocate: that would recurse without end. Relaxed order is
// enough, since the atomic add loses no increment and no other data depends on it.
void count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}

// n & (n - 1) clears the lowest set bit: 8 & 7 gives 0, 12 & 11 gives 8. Zero would pass that
// test, hence the separate check.
bool powerOfTwo(std::size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

namespace zelk::bench {

std::uint64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

} // namespace zelk::bench

// Every C allocation function of the process, the libraries' calls included (the executable's
// definitions take their place). free needs no counting and stays glibc's.
extern "C" {

void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* block, std::size_t size) {
    count(); // a grown or moved block, or a new one
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // With 8-byte pointers, 4 fails the second test and 24 the first. A refused call is not
    // counted.
    if (!powerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    count();
    void* block = __libc_memalign(alignment, size);
    if (!block) {
        return ENOMEM;
    }
    *out = block;
    return 0;
}
void* valloc(std::size_t size) {
    count();
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
    count();
    return __libc_pvalloc(size);
}

} // extern "C"

// operator new goes through the counted malloc, so each allocation counts once.
namespace {

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would read as exhausted memory here, so an empty request
    // asks for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment: 20 bytes at 16 become 32, and 32 stay 32.
    const std::size_t rounded = (size + align - 1) / align * align; // aligned_alloc's rule
    if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
        return block;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Skips allocate, whose bad_alloc would terminate the program on leaving a noexcept function;
// failure is a null result.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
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
// Plain free also releases aligned_alloc's blocks, so the alignment goes unused.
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
