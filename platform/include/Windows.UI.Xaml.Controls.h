#pragma once

// Controls: panels, text, buttons, the progress ring, the web view, pages and the frame.

#include "Windows.UI.Xaml.Media.Animation.h"
#include "Windows.UI.Xaml.Navigation.h"
#include "Windows.UI.Xaml.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velt::Platform {
class IWebEngine;
class IWebEngineEvents;
struct WebNavigationResult;
} // namespace Velt::Platform

namespace Windows::Web {
// Why a web navigation failed; Unknown when the engine cannot tell.
enum class WebErrorStatus : std::int32_t {
    Unknown = 0,
    CannotConnect = 14,
    HostNameNotResolved = 15,
    Timeout = 17,
    OperationCanceled = 19,
    NotFound = 404,
    InternalServerError = 500,
};
} // namespace Windows::Web

namespace Windows::UI::Xaml::Controls {

using Windows::Foundation::IInspectable;

enum class Orientation : std::int32_t { Vertical = 0, Horizontal = 1 };

class Control : public FrameworkElement {
public:
    bool IsEnabled() const noexcept { return _isEnabled; }
    void IsEnabled(bool value);

private:
    bool _isEnabled = true;
};

// A control whose content is one object: an element, or a value shown as text.
class ContentControl : public Control {
public:
    std::shared_ptr<IInspectable> const& Content() const noexcept { return _content; }
    void Content(std::shared_ptr<IInspectable> value);

protected:
    // Runs after the content was replaced and the peer was told.
    virtual void OnContentChanged() {}

private:
    void VisitChildren(ChildVisitor const& visit) const override;
    std::shared_ptr<IInspectable> _content;
};

class UserControl : public Control {
public:
    std::shared_ptr<UIElement> const& Content() const noexcept { return _content; }
    void Content(std::shared_ptr<UIElement> value);

private:
    void VisitChildren(ChildVisitor const& visit) const override;
    std::shared_ptr<UIElement> _content;
};

class Frame;

class Page : public UserControl {
public:
    // The frame that shows this page, or null.
    std::shared_ptr<Controls::Frame> Frame() const noexcept { return _frame.lock(); }

private:
    friend class Controls::Frame;
    std::weak_ptr<Controls::Frame> _frame;
};

class Panel : public FrameworkElement {
public:
    std::vector<std::shared_ptr<UIElement>> const& Children() const noexcept { return _children; }
    void AppendChild(std::shared_ptr<UIElement> child);

private:
    void VisitChildren(ChildVisitor const& visit) const override;
    std::vector<std::shared_ptr<UIElement>> _children;
};

class StackPanel : public Panel {
public:
    Controls::Orientation Orientation() const noexcept { return _orientation; }
    void Orientation(Controls::Orientation value);

private:
    Controls::Orientation _orientation = Controls::Orientation::Vertical;
};

// How a grid row or column is sized: to its content ("Auto"), to a share of what is left ("*",
// "2*"), or to a fixed number of pixels.
struct GridLength {
    enum class Unit { Auto, Star, Pixel };
    Unit unit = Unit::Star;
    double value = 1.0;
    // Reads "Auto", "*", "2*" or "48"; anything else is an argument error.
    static GridLength Parse(std::string_view text);
};

class Grid : public Panel {
public:
    std::vector<GridLength> const& RowDefinitions() const noexcept { return _rows; }
    std::vector<GridLength> const& ColumnDefinitions() const noexcept { return _columns; }
    void AddRowDefinition(GridLength height);
    void AddColumnDefinition(GridLength width);

    // Attached properties: the cell an element occupies in its parent grid.
    static std::int32_t GetRow(UIElement const& element);
    static void SetRow(UIElement& element, std::int32_t row);
    static std::int32_t GetColumn(UIElement const& element);
    static void SetColumn(UIElement& element, std::int32_t column);

private:
    std::vector<GridLength> _rows;
    std::vector<GridLength> _columns;
};

class TextBlock : public FrameworkElement {
public:
    std::string const& Text() const noexcept { return _text; }
    void Text(std::string value);

private:
    std::string _text;
};

namespace Primitives {
class ButtonBase : public ContentControl {
public:
    void add_Click(RoutedEventHandler const& handler) { _click.add(handler); }
    void remove_Click(RoutedEventHandler const& handler) { _click.remove(handler); }

private:
    friend struct Velt::Platform::ElementAccess;
    // What a press of the control does: raises Click with the control as sender. A disabled
    // control raises nothing. Called by hosts (a widget's click) and by tests.
    void RaiseClick();

    Windows::Foundation::Event<RoutedEventHandler> _click;
};
} // namespace Primitives

class Button : public Primitives::ButtonBase {};

class HyperlinkButton : public Primitives::ButtonBase {};

class ProgressRing : public Control {
public:
    bool IsActive() const noexcept { return _isActive; }
    void IsActive(bool value);

private:
    bool _isActive = false;
};

class WebViewNavigationCompletedEventArgs : public virtual IInspectable {
public:
    WebViewNavigationCompletedEventArgs(std::shared_ptr<Windows::Foundation::Uri> uri,
                                        bool isSuccess, Windows::Web::WebErrorStatus status)
        : _uri(std::move(uri)), _isSuccess(isSuccess), _status(status) {}
    std::shared_ptr<Windows::Foundation::Uri> const& Uri() const noexcept { return _uri; }
    bool IsSuccess() const noexcept { return _isSuccess; }
    Windows::Web::WebErrorStatus WebErrorStatus() const noexcept { return _status; }

private:
    std::shared_ptr<Windows::Foundation::Uri> _uri;
    bool _isSuccess;
    Windows::Web::WebErrorStatus _status;
};

class WebViewNavigationFailedEventArgs : public virtual IInspectable {
public:
    WebViewNavigationFailedEventArgs(std::shared_ptr<Windows::Foundation::Uri> uri,
                                     Windows::Web::WebErrorStatus status)
        : _uri(std::move(uri)), _status(status) {}
    std::shared_ptr<Windows::Foundation::Uri> const& Uri() const noexcept { return _uri; }
    Windows::Web::WebErrorStatus WebErrorStatus() const noexcept { return _status; }

private:
    std::shared_ptr<Windows::Foundation::Uri> _uri;
    Windows::Web::WebErrorStatus _status;
};

class WebView;
using WebViewNavigationCompletedEventHandler =
    Windows::Foundation::TypedEventHandler<WebView, WebViewNavigationCompletedEventArgs>;
using WebViewNavigationFailedEventHandler =
    Windows::Foundation::Delegate<void(std::shared_ptr<IInspectable> const& sender,
                                       std::shared_ptr<WebViewNavigationFailedEventArgs> const& e)>;

// Shows web content through the host's web engine. Setting Source navigates; every navigation,
// also those the user starts inside the page, ends in NavigationCompleted or NavigationFailed.
class WebView : public FrameworkElement {
public:
    WebView();
    ~WebView() override;

    // What the web view shows now: it follows the engine's own navigations.
    std::shared_ptr<Windows::Foundation::Uri> Source() const;
    // Navigates to the address; null navigates nowhere and only forgets the address.
    void Source(std::shared_ptr<Windows::Foundation::Uri> const& value);

    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void Refresh();

    void add_NavigationCompleted(WebViewNavigationCompletedEventHandler const& handler) {
        _navigationCompleted.add(handler);
    }
    void remove_NavigationCompleted(WebViewNavigationCompletedEventHandler const& handler) {
        _navigationCompleted.remove(handler);
    }
    void add_NavigationFailed(WebViewNavigationFailedEventHandler const& handler) {
        _navigationFailed.add(handler);
    }
    void remove_NavigationFailed(WebViewNavigationFailedEventHandler const& handler) {
        _navigationFailed.remove(handler);
    }

private:
    friend struct Velt::Platform::ElementAccess;
    // The engine behind this web view, created on first use.
    Velt::Platform::IWebEngine& Engine() const;

    class Events;
    // The engine is declared after the events object it reports to, so it is destroyed first:
    // no engine can report into a web view that is gone.
    std::unique_ptr<Events> _events;
    mutable std::unique_ptr<Velt::Platform::IWebEngine> _engine;
    std::shared_ptr<Windows::Foundation::Uri> _requested;
    // Source was set to null: the web view shows no address until its next navigation.
    bool _sourceCleared = false;
    Windows::Foundation::Event<WebViewNavigationCompletedEventHandler> _navigationCompleted;
    Windows::Foundation::Event<WebViewNavigationFailedEventHandler> _navigationFailed;
};

// Shows one page at a time and keeps a back and forward history of the pages it showed.
// Navigate creates the page through the running application's metadata provider.
class Frame : public ContentControl {
public:
    Frame();

    // Creates a page of `sourcePageType` and shows it. True when the navigation was accepted.
    // A type the application does not know raises NavigationFailed and returns false; a page
    // whose construction fails raises NavigationFailed and, unless a handler marked it handled,
    // the error passes on to the caller.
    bool Navigate(
        Windows::Foundation::TypeName sourcePageType,
        std::shared_ptr<IInspectable> const& parameter = nullptr,
        std::shared_ptr<Media::Animation::NavigationTransitionInfo> const& infoOverride = nullptr);

    bool CanGoBack() const noexcept { return !_backStack.empty(); }
    bool CanGoForward() const noexcept { return !_forwardStack.empty(); }
    void GoBack();
    void GoForward();
    std::size_t BackStackDepth() const noexcept { return _backStack.size(); }

    void add_Navigated(Navigation::NavigatedEventHandler const& handler) {
        _navigated.add(handler);
    }
    void remove_Navigated(Navigation::NavigatedEventHandler const& handler) {
        _navigated.remove(handler);
    }
    void add_NavigationFailed(Navigation::NavigationFailedEventHandler const& handler) {
        _navigationFailed.add(handler);
    }
    void remove_NavigationFailed(Navigation::NavigationFailedEventHandler const& handler) {
        _navigationFailed.remove(handler);
    }

protected:
    void OnContentChanged() override;

private:
    friend struct Velt::Platform::ElementAccess;
    struct Entry {
        Windows::Foundation::TypeName pageType;
        std::shared_ptr<IInspectable> parameter;
        std::shared_ptr<IInspectable> page;
    };
    void Show(Entry const& entry, Navigation::NavigationMode mode);
    bool Fail(Windows::Foundation::TypeName pageType, std::exception_ptr error);

    // The window tells its frame when the frame becomes its content, so that a page shown
    // before that still enters the window.
    friend class Xaml::Window;
    void ScheduleLoading();
    bool IsWindowContent() const;
    std::uint64_t _contentGeneration = 0;
    std::uint64_t _loadingQueuedFor = 0;
    std::uint64_t _loadingRaisedFor = 0;

    std::vector<Entry> _backStack;
    std::vector<Entry> _forwardStack;
    std::optional<Entry> _current;
    Windows::Foundation::Event<Navigation::NavigatedEventHandler> _navigated;
    Windows::Foundation::Event<Navigation::NavigationFailedEventHandler> _navigationFailed;
};

} // namespace Windows::UI::Xaml::Controls
