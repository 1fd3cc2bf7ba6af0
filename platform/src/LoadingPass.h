#pragma once

#include <functional>

namespace Velt::Platform {

// Elements entering a window hear Loading from the dispatcher, the way a layout pass would
// reach them: after the code that put them there has finished.
class LoadingPass {
public:
    // Runs `raise` from the calling thread's dispatcher, or at once when the thread has none.
    static void Schedule(std::function<void()> raise);
};

} // namespace Velt::Platform
