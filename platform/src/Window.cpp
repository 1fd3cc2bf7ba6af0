/*
 * Keeps one window for each thread and passes its content and activation to the host's presenter.
 * New content is first reported to the presenter, if a host is installed, and only then is its
 * Loading arranged through LoadingPass. A generation counter lets a queued callback see that the
 * content has been set again since.
 */
#include "LoadingPass.h"
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

namespace Windows::UI::Xaml {

namespace {
thread_local std::shared_ptr<Window> currentWindow;
}

// Makes the thread's window on first use; CurrentIfAny is for callers that must not cause one to
// be made.
std::shared_ptr<Window> Window::Current() {
    if (!currentWindow)
        currentWindow = Windows::Foundation::make<Window>();
    return currentWindow;
}

std::shared_ptr<Window> Window::CurrentIfAny() noexcept {
    return currentWindow;
}

void Window::ResetCurrent() noexcept {
    currentWindow.reset();
}

void Window::Content(std::shared_ptr<UIElement> value) {
    if (_content == value)
        return;
    _content = std::move(value);
    auto const generation = ++_contentGeneration;
    if (auto host = Velt::Platform::CurrentHostOrNull())
        host->Presenter().ContentChanged(*this);

    // A frame raises the Loading of the page it shows; any other content raises its own.
    if (auto frame = std::dynamic_pointer_cast<Controls::Frame>(_content)) {
        frame->ScheduleLoading();
    } else if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        auto self = std::dynamic_pointer_cast<Window>(weak_from_this().lock());
        std::weak_ptr<Window> weakWindow = self;
        std::weak_ptr<FrameworkElement> weakElement = element;
        Velt::Platform::LoadingPass::Schedule([weakWindow, weakElement, generation] {
            auto window = weakWindow.lock();
            auto element = weakElement.lock();
            // If A is replaced by B and then set again, A's first callback holds an old generation
            // and returns, so Loading comes from the latest callback alone.
            if (!window || !element || window->_contentGeneration != generation)
                return;
            Velt::Platform::ElementAccess::RaiseLoading(*element);
        });
    }
}

void Window::Activate() {
    if (auto host = Velt::Platform::CurrentHostOrNull())
        host->Presenter().Activate(*this);
}

} // namespace Windows::UI::Xaml
