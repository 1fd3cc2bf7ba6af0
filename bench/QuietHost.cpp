/*
 * Implements the host, presenter and launcher roles with almost no work behind them. Install wires
 * a new host to the calling thread, and the web engines it creates keep just the last address, so
 * no navigation leads to a later event.
 */
#include "QuietHost.h"

#include "Windows.UI.Xaml.h"

namespace Velt::Bench {

namespace {

// Shows the address it was last given; never moves through a history and never reports.
class QuietWebEngine final : public Velt::Platform::IWebEngine {
public:
    void Navigate(std::shared_ptr<Windows::Foundation::Uri> const& uri) override { _source = uri; }
    std::shared_ptr<Windows::Foundation::Uri> Source() const override { return _source; }
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void GoBack() override {}
    void GoForward() override {}
    void Refresh() override {}

private:
    std::shared_ptr<Windows::Foundation::Uri> _source;
};

} // namespace

std::shared_ptr<QuietHost> QuietHost::Install() {
    auto host = std::make_shared<QuietHost>();
    // Run dereferences this dispatcher, so a host has to come from Install before it can run.
    host->_dispatcher = Windows::Foundation::DispatcherQueue::CreateOnCurrentThread();
    Windows::UI::Xaml::Window::ResetCurrent();
    Velt::Platform::SetHost(host);
    return host;
}

// An empty start is allowed; queued work is still drained, and the call returns once the queue is
// idle.
void QuietHost::Run(std::function<void()> const& start) {
    if (start)
        start();
    _dispatcher->RunUntilIdle();
}

std::unique_ptr<Velt::Platform::IElementPeer> QuietHost::CreatePeer(Windows::UI::Xaml::UIElement&) {
    return nullptr;
}

std::unique_ptr<Velt::Platform::IWebEngine>
QuietHost::CreateWebEngine(Velt::Platform::IWebEngineEvents&) {
    // The events argument is dropped, which is why the engine cannot report.
    return std::make_unique<QuietWebEngine>();
}

void QuietHost::Activate(Windows::UI::Xaml::Window&) {}

void QuietHost::ContentChanged(Windows::UI::Xaml::Window&) {}

Windows::Foundation::IAsyncOperation<bool>
QuietHost::LaunchUriAsync(std::shared_ptr<Windows::Foundation::Uri> const&) {
    // The result is set before the operation is handed out, so the caller receives one already
    // completed with false.
    Windows::Foundation::AsyncCompletion<bool> completion;
    completion.SetResult(false);
    return completion.Operation();
}

} // namespace Velt::Bench
