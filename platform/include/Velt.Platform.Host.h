#pragma once

// The seam between the application model and the host that runs it. The app never includes
// this header: only the platform's own code, the hosts and the tests do. One small interface per
// thing a host provides: element peers, the web engine behind each WebView, the window presenter,
// the launcher and the dispatcher loop.

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Windows::UI::Xaml {
class UIElement;
class Window;
} // namespace Windows::UI::Xaml

namespace Windows::ApplicationModel::Activation {
struct IActivatedEventArgs;
class LaunchActivatedEventArgs;
} // namespace Windows::ApplicationModel::Activation

namespace Velt::Platform {

using Windows::Foundation::IAsyncOperation;
using Windows::Foundation::Uri;

// What an element tells its peer when one of its own properties changed.
enum class ElementProperty {
    Visibility,
    IsEnabled,
    Text,     // TextBlock.Text
    Content,  // ContentControl.Content, UserControl.Content, Frame.Content, Window.Content
    Children, // Panel.Children
    IsActive, // ProgressRing.IsActive
    Layout,   // Grid rows and columns, StackPanel orientation and other arrangement details
};

// The host's counterpart of one element (a widget on the desktop). It reads the element's values
// when told that they changed.
class IElementPeer {
public:
    virtual ~IElementPeer() = default;
    virtual void PropertyChanged(ElementProperty property) = 0;
};

// How a navigation of a web engine ended, as the engine reports it.
struct WebNavigationResult {
    std::shared_ptr<Uri> uri;
    bool isSuccess = true;
    std::int32_t webErrorStatus = 0; // a Windows::Web::WebErrorStatus value
};

// Where a web engine reports: the WebView it belongs to. Called on the user-interface thread.
class IWebEngineEvents {
public:
    virtual ~IWebEngineEvents() = default;
    virtual void OnEngineNavigationCompleted(WebNavigationResult const& result) = 0;
    virtual void OnEngineNavigationFailed(WebNavigationResult const& result) = 0;
};

// The engine behind one WebView. Every navigation it starts ends in one of the two reports.
class IWebEngine {
public:
    virtual ~IWebEngine() = default;
    virtual void Navigate(std::shared_ptr<Uri> const& uri) = 0;
    // The address of what the engine shows now (it follows links the user clicks); null before
    // the first navigation.
    virtual std::shared_ptr<Uri> Source() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
};

// Shows the window.
class IWindowPresenter {
public:
    virtual ~IWindowPresenter() = default;
    virtual void Activate(Windows::UI::Xaml::Window& window) = 0;
    virtual void ContentChanged(Windows::UI::Xaml::Window& window) = 0;
};

// Opens an address in the user's default browser.
class ILauncher {
public:
    virtual ~ILauncher() = default;
    virtual IAsyncOperation<bool> LaunchUriAsync(std::shared_ptr<Uri> const& uri) = 0;
};

class IHost {
public:
    virtual ~IHost() = default;

    // Runs the dispatcher loop on the calling thread. `start` runs first on that thread; the
    // host then delivers launches and activations through Activation until it stops.
    virtual void Run(std::function<void()> const& start) = 0;

    // The peer of a newly made element, or null when the host wants none.
    virtual std::unique_ptr<IElementPeer> CreatePeer(Windows::UI::Xaml::UIElement& element) = 0;
    virtual std::unique_ptr<IWebEngine> CreateWebEngine(IWebEngineEvents& events) = 0;
    virtual IWindowPresenter& Presenter() = 0;
    virtual ILauncher& Launcher() = 0;
};

// The host of this process. Installing one replaces the previous host.
void SetHost(std::shared_ptr<IHost> host);
// The host in use; a null-reference error when none is installed.
IHost& CurrentHost();
std::shared_ptr<IHost> CurrentHostOrNull() noexcept;

// How a host hands launches and activations to the running application.
struct Activation {
    static void
    Launch(std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> const&
               args);
    static void Activate(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const& args);
};

// The files of the application package, which the build embeds in the executable:
// "ms-appx:///Views/WebViewPage.xaml" resolves to the file registered as "Views/WebViewPage.xaml".
struct PackageFiles {
    static bool Register(std::string_view path, std::string_view contents);
    static std::optional<std::string_view> Find(std::string_view path);
    // For tests: replace a file with other contents, or take it away (nullopt), until restored.
    static void Override(std::string_view path, std::optional<std::string> contents);
    static void ClearOverrides();
};

} // namespace Velt::Platform
