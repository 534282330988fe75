#pragma once
// Counts heap allocations in the benchmark binary: every allocation function (malloc, calloc,
// realloc, aligned_alloc, posix_memalign, memalign, valloc, pvalloc, and operator new, which
// goes through malloc) is replaced in AllocationCounter.cpp by one that counts and hands the
// call to the C library, so a benchmark can report allocations per frame and show that
// steady-state play allocates nothing.
//
//   zelk::bench::AllocationScope scope;
//   world.runFrame(1.0f / 60);
//   state.counters["allocs/frame"] = scope.count();
//
// Counts every thread's allocations, those the libraries make included; a realloc counts as one
// (also when it shrinks a block in place).

#include <cstdint>

namespace zelk::bench {

// Allocations since the program started.
std::uint64_t allocationCount();

class AllocationScope {
public:
    AllocationScope() : start_(allocationCount()) {}
    std::uint64_t count() const { return allocationCount() - start_; }

private:
    std::uint64_t start_;
};

} // namespace zelk::bench
