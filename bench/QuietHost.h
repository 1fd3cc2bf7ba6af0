#pragma once

// A host that does as little as a host can: no peers, a web engine that remembers the address it
// was given and reports nothing, a window that shows nothing and a launcher that declines. The
// hot-path benchmarks run on it so that what they measure is the app's and the platform's work,
// not the headless host's logs and history, which grow with every navigation.

#include "Velt.Platform.Host.h"

#include <functional>
#include <memory>

namespace Velt::Bench {

class QuietHost final : public Velt::Platform::IHost,
                        public Velt::Platform::IWindowPresenter,
                        public Velt::Platform::ILauncher {
public:
    // Makes a quiet host the process's host, with a dispatcher on the calling thread and a fresh
    // window, and returns it.
    static std::shared_ptr<QuietHost> Install();

    void Run(std::function<void()> const& start) override;
    std::unique_ptr<Velt::Platform::IElementPeer>
    CreatePeer(Windows::UI::Xaml::UIElement& element) override;
    std::unique_ptr<Velt::Platform::IWebEngine>
    CreateWebEngine(Velt::Platform::IWebEngineEvents& events) override;
    Velt::Platform::IWindowPresenter& Presenter() override { return *this; }
    Velt::Platform::ILauncher& Launcher() override { return *this; }

    void Activate(Windows::UI::Xaml::Window& window) override;
    void ContentChanged(Windows::UI::Xaml::Window& window) override;
    Windows::Foundation::IAsyncOperation<bool>
    LaunchUriAsync(std::shared_ptr<Windows::Foundation::Uri> const& uri) override;

private:
    std::shared_ptr<Windows::Foundation::DispatcherQueue> _dispatcher;
};

} // namespace Velt::Bench
