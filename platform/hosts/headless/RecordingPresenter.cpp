/*
 * Counts activations and logs them in one list with content changes, which preserves their
 * relative order.
 */
#include "RecordingPresenter.h"

namespace Velt::Platform::Headless {

void RecordingPresenter::Activate(Windows::UI::Xaml::Window&) {
    ++_activateCount;
    _events.emplace_back("activate");
}

void RecordingPresenter::ContentChanged(Windows::UI::Xaml::Window&) {
    _events.emplace_back("content");
}

} // namespace Velt::Platform::Headless
