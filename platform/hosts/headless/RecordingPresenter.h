#pragma once

#include "Velt.Platform.Host.h"

#include <string>
#include <vector>

namespace Velt::Platform::Headless {

// Records what the window was asked to do.
class RecordingPresenter final : public IWindowPresenter {
public:
    void Activate(Windows::UI::Xaml::Window& window) override;
    void ContentChanged(Windows::UI::Xaml::Window& window) override;

    int ActivateCount() const noexcept { return _activateCount; }
    // "content" and "activate" in the order they happened.
    std::vector<std::string> const& Events() const noexcept { return _events; }

private:
    int _activateCount = 0;
    std::vector<std::string> _events;
};

} // namespace Velt::Platform::Headless
