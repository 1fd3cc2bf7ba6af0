/*
 * Hands a callback to the thread's dispatcher queue, or runs it before returning if there is no
 * queue or the queue refuses it.
 */
#include "LoadingPass.h"

#include "Windows.Foundation.h"

namespace Velt::Platform {

void LoadingPass::Schedule(std::function<void()> raise) {
    if (auto dispatcher = Windows::Foundation::DispatcherQueue::GetForCurrentThread())
        if (dispatcher->TryEnqueue(raise))
            return;
    raise();
}

} // namespace Velt::Platform
