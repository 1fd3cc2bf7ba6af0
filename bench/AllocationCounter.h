#pragma once

// Counts the heap allocations made on the calling thread. The benchmark executable replaces the
// global operator new and delete (AllocationCounter.cpp) so that every allocation, whoever makes
// it, passes through the counter.

#include <benchmark/benchmark.h>

#include <cstddef>

namespace Velt::Bench {

class AllocationCounter {
public:
    // Allocations on this thread since the process started.
    static std::size_t Total() noexcept;

    AllocationCounter() noexcept : _start(Total()) {}

    // Allocations on this thread since this counter was made.
    std::size_t Count() const noexcept { return Total() - _start; }

    // Reports the allocations since this counter was made as a per-iteration figure. Call it
    // after the benchmark loop, so that the benchmark's own bookkeeping is not counted.
    void Report(benchmark::State& state) const {
        state.counters["allocs/op"] =
            benchmark::Counter(static_cast<double>(Count()), benchmark::Counter::kAvgIterations);
    }

private:
    std::size_t _start;
};

} // namespace Velt::Bench
