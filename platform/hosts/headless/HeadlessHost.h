#pragma once

// The headless host: runs the application model in-process and deterministically, for tests.
// The web is scripted, the launcher records what it is asked, the window presenter records what
// it shows, and the dispatcher runs when the test says so.

#include "ElementWalk.h"
#include "HeadlessWebEngine.h"
#include "RecordingLauncher.h"
#include "RecordingPresenter.h"
#include "ScriptedWeb.h"
#include "Velt.Platform.Host.h"
#include "Windows.ApplicationModel.Activation.h"

#include <memory>
#include <string>

namespace Velt::Platform::Headless {

using Windows::Foundation::DispatcherQueue;

class HeadlessHost final : public IHost {
public:
    // Makes a headless host the process's host, with a dispatcher on the calling thread, and
    // returns it. Each test installs its own.
    static std::shared_ptr<HeadlessHost> Install();
    ~HeadlessHost() override;

    // The launch that Run delivers after its start step; a plain launch with no arguments unless
    // the test sets another one, or none at all with nullptr.
    void InitialLaunch(
        std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> args) {
        _initialLaunch = std::move(args);
    }

    // Runs `start`, delivers the initial launch, then runs the dispatcher until it is idle.
    void Run(std::function<void()> const& start) override;

    // A further launch or activation of the running application, followed by a run of the
    // dispatcher until it is idle.
    void Launch(std::string arguments, bool prelaunch = false);
    void Activate(std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> args);

    std::unique_ptr<IElementPeer> CreatePeer(Windows::UI::Xaml::UIElement& element) override;
    std::unique_ptr<IWebEngine> CreateWebEngine(IWebEngineEvents& events) override;
    RecordingPresenter& Presenter() override { return _presenter; }
    RecordingLauncher& Launcher() override { return _launcher; }
    ScriptedWeb& Web() noexcept { return _web; }

    DispatcherQueue& Dispatcher() const noexcept { return *_dispatcher; }
    std::size_t RunUntilIdle() { return _dispatcher->RunUntilIdle(); }
    std::vector<std::string> UnhandledErrors() const { return _dispatcher->UnhandledErrors(); }

private:
    HeadlessHost();
    std::shared_ptr<DispatcherQueue> _dispatcher;
    std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> _initialLaunch;
    ScriptedWeb _web;
    RecordingLauncher _launcher;
    RecordingPresenter _presenter;
};

} // namespace Velt::Platform::Headless
