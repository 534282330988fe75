#pragma once
// Counts heap allocations made through operator new in the benchmark binary (the global
// operator new and delete are replaced in AllocationCounter.cpp), so a benchmark can report
// allocations per frame and show that steady-state play allocates nothing.
//
//   zelk::bench::AllocationScope scope;
//   world.runFrame(1.0f / 60);
//   state.counters["allocs/frame"] = scope.count();
//
// Counts every thread's allocations; malloc calls that bypass operator new are not seen.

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
