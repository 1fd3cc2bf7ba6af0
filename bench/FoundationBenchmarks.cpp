// The core primitives under the hot paths: an event's handler list changed from several threads
// at once, and address equality, which the page's Source setter asks on every store.

#include "AllocationCounter.h"

#include "Windows.Foundation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Velt::Bench::AllocationCounter;
using Handler = Windows::Foundation::Delegate<void(int)>;

// Shared by the threads of one run; each thread adds and removes a handler of its own, so every
// compare-and-swap races the others' and some must retry. On a cache line of its own, so that
// what is measured does not depend on which variables the linker happens to place next to it.
alignas(64) Windows::Foundation::Event<Handler> contended;

void BM_Event_AddRemove_Contended(benchmark::State& state) {
    Handler const mine([](int value) { benchmark::DoNotOptimize(value); });
    AllocationCounter allocations;
    for (auto _ : state) {
        contended.add(mine);
        contended.remove(mine);
    }
    allocations.Report(state);
    if (state.threads() == 1 && contended.Handlers())
        state.SkipWithError("a handler was left behind");
}
BENCHMARK(BM_Event_AddRemove_Contended)->Threads(1)->Threads(4)->UseRealTime();

// Two distinct objects for the same address (what a repeated store of the page's address
// compares), and two different addresses.
void BM_Uri_Equality(benchmark::State& state) {
    bool const equal = state.range(0) != 0;
    Windows::Foundation::Uri const a("http://www.velt.example/");
    Windows::Foundation::Uri const b(equal ? "HTTP://WWW.Velt.Example/"
                                           : "http://www.velt.example/about");
    AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
    allocations.Report(state);
    if ((a == b) != equal)
        state.SkipWithError("address equality is not what it should be");
}
BENCHMARK(BM_Uri_Equality)->ArgName("equal")->Arg(1)->Arg(0);

} // namespace
