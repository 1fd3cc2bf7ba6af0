/*
 * Drives the application on the calling thread. Install builds a host and makes it current; Run,
 * Launch and Activate each deliver an activation and then run the dispatcher until idle, so work
 * queued by the activation is handled before they return. The web engines it creates share the
 * host's one scripted web.
 */
#include "HeadlessHost.h"

namespace Velt::Platform::Headless {

using Windows::ApplicationModel::Activation::ApplicationExecutionState;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::make;

HeadlessHost::HeadlessHost() : _initialLaunch(make<LaunchActivatedEventArgs>()) {}

HeadlessHost::~HeadlessHost() {
    // Null until Install assigns it, so a host destroyed before that has nothing to shut down.
    if (_dispatcher)
        _dispatcher->Shutdown();
}

// A new host starts from nothing: the previous host's queued work is dropped, and the thread's
// window is forgotten along with whatever it showed.
std::shared_ptr<HeadlessHost> HeadlessHost::Install() {
    // Not left to the destructor, since a test may still hold the previous host. That destructor
    // calls Shutdown again later, so a second call must be harmless.
    if (auto previous = std::dynamic_pointer_cast<HeadlessHost>(CurrentHostOrNull()))
        previous->_dispatcher->Shutdown();
    std::shared_ptr<HeadlessHost> host(new HeadlessHost());
    host->_dispatcher = DispatcherQueue::CreateOnCurrentThread();
    Windows::UI::Xaml::Window::ResetCurrent();
    SetHost(host);
    return host;
}

void HeadlessHost::Run(std::function<void()> const& start) {
    if (start)
        start();
    // Null when the test asked for no initial launch.
    if (_initialLaunch)
        Activation::Launch(_initialLaunch);
    RunUntilIdle();
}

void HeadlessHost::Launch(std::string arguments, bool prelaunch) {
    Activation::Launch(make<LaunchActivatedEventArgs>(std::move(arguments), prelaunch,
                                                      ApplicationExecutionState::Running));
    RunUntilIdle();
}

void HeadlessHost::Activate(
    std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> args) {
    Activation::Activate(args);
    RunUntilIdle();
}

std::unique_ptr<IElementPeer> HeadlessHost::CreatePeer(Windows::UI::Xaml::UIElement&) {
    return nullptr;
}

std::unique_ptr<IWebEngine> HeadlessHost::CreateWebEngine(IWebEngineEvents& events) {
    return std::make_unique<HeadlessWebEngine>(_web, events);
}

} // namespace Velt::Platform::Headless
