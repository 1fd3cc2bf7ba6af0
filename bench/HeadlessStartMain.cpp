// velt-headless-start: one cold start of the program on the headless host in a fresh process,
// timed from Program::Main to the first completed navigation. scripts/bench runs it several
// times; the warm figure is the benchmark BM_HeadlessStartUp.

#include "HeadlessStart.h"

#include <chrono>
#include <cstdio>

int main() {
    Velt::Bench::HeadlessStart start;
    auto const begin = std::chrono::steady_clock::now();
    bool const shown = start.Run();
    auto const end = std::chrono::steady_clock::now();
    if (!shown) {
        std::fprintf(stderr, "velt-headless-start: the start did not end with the site shown\n");
        return 1;
    }
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(end - begin).count());
    return 0;
}
