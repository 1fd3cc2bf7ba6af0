#pragma once

// What a fuzz target promises about its input; a broken promise ends the run with the line of the
// promise, so the saved input can be traced to what it broke.

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline void Check(bool condition, char const* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "%s:%d: check failed\n", file, line);
        std::abort();
    }
}

} // namespace Fuzz
