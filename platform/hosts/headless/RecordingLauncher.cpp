/*
 * Records each launch request and answers it through an operation, which is either completed
 * before it is returned or, for Later, queued until CompleteNext is called.
 */
#include "RecordingLauncher.h"

namespace Velt::Platform::Headless {

using Windows::Foundation::AsyncCompletion;

IAsyncOperation<bool> RecordingLauncher::LaunchUriAsync(std::shared_ptr<Uri> const& uri) {
    _launched.push_back(uri);
    AsyncCompletion<bool> completion;
    if (!uri) {
        completion.SetException(std::make_exception_ptr(
            Windows::Foundation::NullReferenceException("The address to launch is null.")));
        return completion.Operation();
    }
    switch (_answer) {
    case Answer::True:
        completion.SetResult(true);
        break;
    case Answer::False:
        completion.SetResult(false);
        break;
    case Answer::Error:
        completion.SetException(
            std::make_exception_ptr(Windows::Foundation::InvalidOperationException(
                "The address could not be handed to the default browser.")));
        break;
    case Answer::Later:
        // The queued copy must share its state with the operation returned below, or CompleteNext
        // could not complete what the caller awaits.
        _later.push_back(completion);
        break;
    }
    return completion.Operation();
}

// Answers go out in the order of the requests: with launches A and B waiting, the first call
// completes A and the second B.
void RecordingLauncher::CompleteNext(bool result) {
    if (_later.empty())
        throw Windows::Foundation::InvalidOperationException("No launch is waiting for an answer.");
    // Out of the list before it completes: the code that resumes may launch again.
    auto completion = std::move(_later.front());
    _later.erase(_later.begin());
    completion.SetResult(result);
}

} // namespace Velt::Platform::Headless
