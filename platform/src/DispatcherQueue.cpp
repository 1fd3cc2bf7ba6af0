/*
 * Runs queued work for one thread: callers add work under the lock and then call the wake
 * function, and RunUntilIdle drains it first in, first out. A thread finds its own queue through a
 * thread-local pointer. Errors thrown by work are written to stderr and kept as text, so one
 * failing item does not stop the rest.
 */
#include "Windows.Foundation.h"

#include <cstdio>

namespace Windows::Foundation {

namespace {
thread_local std::shared_ptr<DispatcherQueue> currentQueue;

void WriteErrorLine(std::string const& description) {
    std::fprintf(stderr, "velt-desktop: unhandled error: %s\n", description.c_str());
    std::fflush(stderr);
}
} // namespace

DispatcherQueue::DispatcherQueue(Work wake)
    : _thread(std::this_thread::get_id()), _wake(std::move(wake)) {}

std::shared_ptr<DispatcherQueue> DispatcherQueue::CreateOnCurrentThread(Work wake) {
    currentQueue = std::make_shared<DispatcherQueue>(std::move(wake));
    return currentQueue;
}

std::shared_ptr<DispatcherQueue> DispatcherQueue::GetForCurrentThread() noexcept {
    return currentQueue;
}

void DispatcherQueue::ResetCurrentThread() noexcept {
    currentQueue.reset();
}

bool DispatcherQueue::TryEnqueue(Work work) {
    {
        std::lock_guard guard(_lock);
        if (_shutdown)
            return false;
        _work.push_back(std::move(work));
    }
    if (_wake)
        _wake();
    return true;
}

std::size_t DispatcherQueue::RunUntilIdle() {
    std::size_t ran = 0;
    for (;;) {
        // The lock is held only while one item is taken out, so running work can enqueue more.
        // Such work runs in this same call and is counted too.
        Work work;
        {
            std::lock_guard guard(_lock);
            if (_work.empty())
                return ran;
            work = std::move(_work.front());
            _work.pop_front();
        }
        ++ran;
        try {
            work();
        } catch (...) {
            ReportUnhandledError(std::current_exception());
        }
    }
}

void DispatcherQueue::Shutdown() {
    // Declared before the guard, so it is destroyed after the unlock: destructors of dropped work
    // may call back into the queue.
    std::deque<Work> dropped;
    std::lock_guard guard(_lock);
    _shutdown = true;
    dropped.swap(_work);
}

void DispatcherQueue::ReportUnhandledError(std::exception_ptr error) {
    auto description = DescribeError(error);
    WriteErrorLine(description);
    std::lock_guard guard(_lock);
    _errors.push_back(std::move(description));
}

std::vector<std::string> DispatcherQueue::UnhandledErrors() const {
    std::lock_guard guard(_lock);
    return _errors;
}

void DispatcherQueue::ReportUnhandledErrorOnCurrentThread(std::exception_ptr error) {
    if (auto queue = GetForCurrentThread())
        queue->ReportUnhandledError(std::move(error));
    else
        WriteErrorLine(DescribeError(error));
}

namespace impl {
void ResumeOn(std::shared_ptr<DispatcherQueue> const& dispatcher,
              std::coroutine_handle<> continuation) {
    if (!dispatcher || dispatcher->HasThreadAccess()) {
        continuation.resume();
        return;
    }
    // A queue that has shut down will not resume the coroutine, so its frame is destroyed here.
    if (!dispatcher->TryEnqueue([continuation] { continuation.resume(); }))
        continuation.destroy();
}
} // namespace impl

} // namespace Windows::Foundation
