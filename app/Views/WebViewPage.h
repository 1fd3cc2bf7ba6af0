#pragma once

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Data.h"
#include "Windows.UI.Xaml.Markup.h"
#include "Windows.UI.Xaml.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Velt::Desktop::Views {

struct WebViewPageTestAccess;

// The app's one page: a web view with a loading panel, a failure panel and four commands. Its
// state lives in observable properties that announce each change by name; the compiled bindings
// (WebViewPage.Bindings.h) carry those changes to the elements of the page's markup.
//
// Create it with Windows::Foundation::make<WebViewPage>(): the constructor gives the page its
// address, and final_construct(), which needs the page as a shared object for the markup loader,
// loads the markup and raises the loading flag.
//
// Everything but the PropertyChanged accessors belongs to the user-interface thread.
class WebViewPage : public Windows::UI::Xaml::Controls::Page,
                    public Windows::UI::Xaml::Data::INotifyPropertyChanged,
                    public Windows::UI::Xaml::Markup::IComponentConnector,
                    public Windows::UI::Xaml::Markup::IComponentConnector2 {
public:
    // The home page of the site this app presents.
    static constexpr char const* DefaultUrl = "http://www.velt.example/";

    // The setters the compiled bindings use to store into elements; usable by anything that
    // stores a bound value the same way.
    struct XamlBindingSetters;

    WebViewPage();
    void final_construct();

    std::shared_ptr<Windows::Foundation::Uri> Source() const { return _source; }
    void Source(std::shared_ptr<Windows::Foundation::Uri> const& value);

    bool IsLoading() const noexcept { return _isLoading; }
    void IsLoading(bool value);

    Windows::UI::Xaml::Visibility IsLoadingVisibility() const noexcept {
        return _isLoadingVisibility;
    }
    void IsLoadingVisibility(Windows::UI::Xaml::Visibility value);

    bool IsShowingFailedMessage() const noexcept { return _isShowingFailedMessage; }
    void IsShowingFailedMessage(bool value);

    Windows::UI::Xaml::Visibility FailedMesageVisibility() const noexcept {
        return _failedMesageVisibility;
    }
    void FailedMesageVisibility(Windows::UI::Xaml::Visibility value);

    // Asked of the web view on every read; false while the page has no web view.
    bool IsBackEnabled() const;
    bool IsForwardEnabled() const;

    void add_PropertyChanged(
        Windows::UI::Xaml::Data::PropertyChangedEventHandler const& handler) override;
    void remove_PropertyChanged(
        Windows::UI::Xaml::Data::PropertyChangedEventHandler const& handler) override;

    void InitializeComponent();
    void Connect(std::int32_t connectionId,
                 std::shared_ptr<Windows::Foundation::IInspectable> const& target) override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IComponentConnector>
    GetBindingConnector(std::int32_t connectionId,
                        std::shared_ptr<Windows::Foundation::IInspectable> const& target) override;

private:
    friend struct WebViewPageTestAccess;

    struct IWebViewPage_Bindings;
    class WebViewPage_obj1_Bindings;
    class WebViewPage_obj1_BindingsTracking;

    template <class T>
    void Set(T& field, std::type_identity_t<T> const& value, std::string_view propertyName);
    void OnPropertyChanged(std::string_view propertyName);

    std::shared_ptr<Windows::UI::Xaml::Controls::WebView> webView() const { return _webView; }
    void webView(std::shared_ptr<Windows::UI::Xaml::Controls::WebView> const& value);
    // The web view for a command that cannot do without it.
    std::shared_ptr<Windows::UI::Xaml::Controls::WebView> RequireWebView() const;

    void OnNavigationCompleted(
        std::shared_ptr<Windows::UI::Xaml::Controls::WebView> const& sender,
        std::shared_ptr<Windows::UI::Xaml::Controls::WebViewNavigationCompletedEventArgs> const&
            args);
    void OnNavigationFailed(
        std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
        std::shared_ptr<Windows::UI::Xaml::Controls::WebViewNavigationFailedEventArgs> const& e);
    void OnRetry(std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
                 std::shared_ptr<Windows::UI::Xaml::RoutedEventArgs> const& e);
    void OnGoBack(std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
                  std::shared_ptr<Windows::UI::Xaml::RoutedEventArgs> const& e);
    void OnGoForward(std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
                     std::shared_ptr<Windows::UI::Xaml::RoutedEventArgs> const& e);
    void OnRefresh(std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
                   std::shared_ptr<Windows::UI::Xaml::RoutedEventArgs> const& e);
    // A coroutine: the arguments are taken by value so that nothing it holds dangles once it
    // has given the thread back.
    Windows::Foundation::fire_and_forget
    OnOpenInBrowser(std::shared_ptr<Windows::Foundation::IInspectable> sender,
                    std::shared_ptr<Windows::UI::Xaml::RoutedEventArgs> e);

    std::shared_ptr<Windows::Foundation::Uri> _source;
    bool _isLoading = false;
    Windows::UI::Xaml::Visibility _isLoadingVisibility = Windows::UI::Xaml::Visibility::Visible;
    bool _isShowingFailedMessage = false;
    Windows::UI::Xaml::Visibility _failedMesageVisibility = Windows::UI::Xaml::Visibility::Visible;
    Windows::Foundation::Event<Windows::UI::Xaml::Data::PropertyChangedEventHandler>
        PropertyChangedEvent;
    std::shared_ptr<Windows::UI::Xaml::Controls::WebView> _webView;
    bool _contentLoaded = false;
    std::shared_ptr<IWebViewPage_Bindings> Bindings;
    // Guards only the store of the web view reference; re-entrant so that a nested store from
    // the same thread cannot deadlock.
    std::recursive_mutex _lock;
};

} // namespace Velt::Desktop::Views
