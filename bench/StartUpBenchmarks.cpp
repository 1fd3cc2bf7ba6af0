// The whole start on the headless host, again and again in one process: what a start costs once
// the process is warm (the cold first start is timed by velt-headless-start).

#include "AllocationCounter.h"
#include "HeadlessStart.h"

#include <benchmark/benchmark.h>

namespace {

using Velt::Bench::AllocationCounter;
using Velt::Bench::HeadlessStart;

void BM_HeadlessStartUp(benchmark::State& state) {
    AllocationCounter allocations;
    for (auto _ : state) {
        HeadlessStart start;
        if (!start.Run()) {
            state.SkipWithError("the start did not end with the site shown");
            break;
        }
    }
    allocations.Report(state);
}
BENCHMARK(BM_HeadlessStartUp)->Unit(benchmark::kMicrosecond);

} // namespace
