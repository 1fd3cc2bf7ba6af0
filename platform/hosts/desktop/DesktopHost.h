#pragma once

// The desktop host: runs the application model in a GtkApplication on the GLib main loop, with
// GTK widgets for the elements, WebKitGTK for web views and the user's default browser for the
// launcher.
//
// The first start of the program becomes the primary instance and receives the launch; a later
// start hands its command line to the primary instance over the session bus and exits, and the
// primary delivers it as a further launch. Without a session bus every start runs on its own.

#include "DesktopLauncher.h"
#include "DesktopPresenter.h"
#include "GRef.h"
#include "Velt.Platform.ElementKinds.h"
#include "Velt.Platform.Host.h"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velt::Platform::Desktop {

class TestDriver;

class DesktopHost final : public IHost {
public:
    struct Options {
        std::string applicationId = "example.velt.Desktop";
        std::string title = "Velt Desktop";
    };

    // `commandLine` is the process's whole command line, the program name first. Makes the
    // dispatcher of the calling thread, which must be the thread that runs the main loop.
    DesktopHost(std::vector<std::string> commandLine, Options options);
    explicit DesktopHost(std::vector<std::string> commandLine)
        : DesktopHost(std::move(commandLine), Options{}) {}
    ~DesktopHost() override;
    DesktopHost(DesktopHost const&) = delete;
    DesktopHost& operator=(DesktopHost const&) = delete;

    void Run(std::function<void()> const& start) override;

    std::unique_ptr<IElementPeer> CreatePeer(Windows::UI::Xaml::UIElement& element) override;
    std::unique_ptr<IWebEngine> CreateWebEngine(IWebEngineEvents& events) override;
    DesktopPresenter& Presenter() override { return _presenter; }
    DesktopLauncher& Launcher() override { return _launcher; }

    Windows::Foundation::DispatcherQueue& Dispatcher() const noexcept { return *_dispatcher; }
    // What Run's main loop ended with: the process's exit status.
    int ExitStatus() const noexcept { return _exitStatus; }
    // How many launches this instance has delivered (its own and those handed over by later
    // starts of the program).
    int LaunchCount() const noexcept { return _launchCount; }
    GtkApplication* Application() const noexcept { return GTK_APPLICATION(_application.get()); }

    // The kinds among `kinds` that elements are made of and that this host has no widget for.
    // The host refuses to start while there is any.
    static std::vector<std::string_view>
    KindsWithoutPeer(std::span<ElementKind const* const> kinds);

    // The argument string of a launch: the arguments after the program name, joined by single
    // spaces.
    static std::string JoinArguments(std::vector<std::string> const& commandLine);

private:
    static void OnStartup(GApplication* application, gpointer self);
    static int OnCommandLine(GApplication* application, GApplicationCommandLine* commandLine,
                             gpointer self);
    static void OnActivate(GApplication* application, gpointer self);
    void Launch(std::string arguments);
    void InstallStyles();

    std::vector<std::string> const _commandLine;
    Options const _options;
    std::shared_ptr<Windows::Foundation::DispatcherQueue> _dispatcher;
    DesktopPresenter _presenter;
    DesktopLauncher _launcher;
    GRef<GObject> _application;
    std::function<void()> _start;
    std::exception_ptr _startError;
    std::unique_ptr<TestDriver> _driver;
    int _exitStatus = 0;
    int _launchCount = 0;
    bool _holdsApplication = false;
};

} // namespace Velt::Platform::Desktop
