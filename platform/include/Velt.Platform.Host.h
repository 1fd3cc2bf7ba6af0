#pragma once

// The seam between the application model and the host that runs it. The app never includes
// this header: only the platform's own code, the hosts and the tests do. One small interface per
// thing a host provides (element peers, the web engine behind each WebView, the window presenter,
// the launcher), and IHost, which makes them and runs the user-interface thread.

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Windows::UI::Xaml {
class UIElement;
class FrameworkElement;
class Window;
} // namespace Windows::UI::Xaml

namespace Windows::UI::Xaml::Controls {
class Frame;
class WebView;
namespace Primitives {
class ButtonBase;
}
} // namespace Windows::UI::Xaml::Controls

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
    Text,            // TextBlock.Text
    Content,         // ContentControl.Content, UserControl.Content, Frame.Content, Window.Content
    Children,        // Panel.Children
    IsActive,        // ProgressRing.IsActive
    Orientation,     // StackPanel.Orientation
    GridDefinitions, // Grid's row and column definitions
    GridCell,        // Grid.Row and Grid.Column of the element, within its parent grid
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

    // Runs the application on the calling thread, which becomes its user-interface thread.
    // `start` runs first; the host then delivers launches and activations through Activation and
    // runs the work queued on the thread's dispatcher: the desktop host until its main loop
    // ends, the headless host until the queue is idle (a test runs it again when it wants).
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

// The hosts' and the tests' one way to what elements keep from the app: an element's peer, a web
// view's engine, the events that a host raises (a widget's click, an element entering the
// window) and the number of handlers an event has.
struct ElementAccess {
    static IElementPeer* Peer(Windows::UI::Xaml::UIElement const& element) noexcept;
    // The elements an element holds, in order: a copy, so that a walk may change the tree.
    static std::vector<std::shared_ptr<Windows::UI::Xaml::UIElement>>
    Children(Windows::UI::Xaml::UIElement const& element);
    static IWebEngine& Engine(Windows::UI::Xaml::Controls::WebView const& webView);
    static void RaiseLoading(Windows::UI::Xaml::FrameworkElement& element);
    static void RaiseClick(Windows::UI::Xaml::Controls::Primitives::ButtonBase& button);
    static std::size_t LoadingHandlerCount(Windows::UI::Xaml::FrameworkElement const& element);
    static std::size_t NavigatedHandlerCount(Windows::UI::Xaml::Controls::Frame const& frame);
    static std::size_t
    NavigationFailedHandlerCount(Windows::UI::Xaml::Controls::Frame const& frame);
};

} // namespace Velt::Platform
