#pragma once

#include "Velt.Platform.Host.h"
#include "Windows.Foundation.h"

#include <memory>
#include <vector>

namespace Velt::Platform::Headless {

// Records every address it is asked to open and answers as the test chooses.
// A null address fails its operation with a NullReferenceException whatever the answer; Error
// fails it with an InvalidOperationException.
class RecordingLauncher final : public ILauncher {
public:
    enum class Answer { True, False, Error, Later };

    IAsyncOperation<bool> LaunchUriAsync(std::shared_ptr<Uri> const& uri) override;

    void AnswerWith(Answer answer) noexcept { _answer = answer; }
    // The addresses asked for, in order (null where a null address was handed over).
    std::vector<std::shared_ptr<Uri>> const& Launched() const noexcept { return _launched; }
    // Completes the oldest launch that was answered Later; an InvalidOperationException when
    // none is waiting.
    void CompleteNext(bool result);

private:
    Answer _answer = Answer::True;
    std::vector<std::shared_ptr<Uri>> _launched;
    std::vector<Windows::Foundation::AsyncCompletion<bool>> _later;
};

} // namespace Velt::Platform::Headless
