#include "Views/WebViewPage.h"

#include "Views/WebViewPage.Bindings.h"

#include "Windows.System.h"

namespace Velt::Desktop::Views {

using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::RoutedEventArgs;
using Windows::UI::Xaml::RoutedEventHandler;
using Windows::UI::Xaml::Controls::Button;
using Windows::UI::Xaml::Controls::HyperlinkButton;
using Windows::UI::Xaml::Controls::Page;
using Windows::UI::Xaml::Controls::WebView;
using Windows::UI::Xaml::Controls::WebViewNavigationCompletedEventArgs;
using Windows::UI::Xaml::Controls::WebViewNavigationCompletedEventHandler;
using Windows::UI::Xaml::Controls::WebViewNavigationFailedEventArgs;
using Windows::UI::Xaml::Controls::WebViewNavigationFailedEventHandler;
using Windows::UI::Xaml::Data::PropertyChangedEventArgs;
using Windows::UI::Xaml::Data::PropertyChangedEventHandler;

namespace {

template <class T> bool AreEqual(T const& current, T const& value) {
    return current == value;
}

// References compare by what they refer to: two distinct addresses for the same place are equal.
template <class T>
bool AreEqual(std::shared_ptr<T> const& current, std::shared_ptr<T> const& value) {
    if (current == value)
        return true;
    if (!current || !value)
        return false;
    return *current == *value;
}

// The element handed over for a connection: it must be there and of the kind the id names.
template <class T> std::shared_ptr<T> Require(std::shared_ptr<IInspectable> const& target) {
    auto element = Windows::Foundation::as<T>(target);
    if (!element)
        throw NullReferenceException();
    return element;
}

} // namespace

WebViewPage::WebViewPage() {
    Source(make<Uri>(DefaultUrl));
}

void WebViewPage::final_construct() {
    UIElement::final_construct();
    InitializeComponent();
    IsLoading(true);
}

// ---------------------------------------------------------------------------------------------
// State

void WebViewPage::Source(std::shared_ptr<Uri> const& value) {
    Set(_source, value, "Source");
}

void WebViewPage::IsLoading(bool value) {
    // Loading and failure are exclusive: raising the loading flag lowers the failure flag first.
    if (value) {
        Set(_isShowingFailedMessage, false, "IsShowingFailedMessage");
        Set(_failedMesageVisibility, Windows::UI::Xaml::Visibility::Collapsed,
            "FailedMesageVisibility");
    }
    Set(_isLoading, value, "IsLoading");
    // Also when the flag did not change, so that a visibility written directly is put right.
    Set(_isLoadingVisibility,
        value ? Windows::UI::Xaml::Visibility::Visible : Windows::UI::Xaml::Visibility::Collapsed,
        "IsLoadingVisibility");
}

void WebViewPage::IsLoadingVisibility(Windows::UI::Xaml::Visibility value) {
    Set(_isLoadingVisibility, value, "IsLoadingVisibility");
}

void WebViewPage::IsShowingFailedMessage(bool value) {
    if (value) {
        Set(_isLoading, false, "IsLoading");
        Set(_isLoadingVisibility, Windows::UI::Xaml::Visibility::Collapsed, "IsLoadingVisibility");
    }
    Set(_isShowingFailedMessage, value, "IsShowingFailedMessage");
    Set(_failedMesageVisibility,
        value ? Windows::UI::Xaml::Visibility::Visible : Windows::UI::Xaml::Visibility::Collapsed,
        "FailedMesageVisibility");
}

void WebViewPage::FailedMesageVisibility(Windows::UI::Xaml::Visibility value) {
    Set(_failedMesageVisibility, value, "FailedMesageVisibility");
}

bool WebViewPage::IsBackEnabled() const {
    auto const view = webView();
    return view && view->CanGoBack();
}

bool WebViewPage::IsForwardEnabled() const {
    auto const view = webView();
    return view && view->CanGoForward();
}

template <class T>
void WebViewPage::Set(T& field, std::type_identity_t<T> const& value,
                      std::string_view propertyName) {
    if (AreEqual(field, value))
        return;
    field = value;
    OnPropertyChanged(propertyName);
}

// Names arrive as views of literals, so that a change nobody listens to allocates nothing.
void WebViewPage::OnPropertyChanged(std::string_view propertyName) {
    auto const handlers = PropertyChangedEvent.Handlers();
    if (!handlers)
        return;
    std::shared_ptr<IInspectable> const sender = shared_from_this();
    auto const args = make<PropertyChangedEventArgs>(std::string(propertyName));
    for (auto const& handler : *handlers)
        handler(sender, args);
}

void WebViewPage::add_PropertyChanged(PropertyChangedEventHandler const& handler) {
    PropertyChangedEvent.add(handler);
}

void WebViewPage::remove_PropertyChanged(PropertyChangedEventHandler const& handler) {
    PropertyChangedEvent.remove(handler);
}

void WebViewPage::webView(std::shared_ptr<WebView> const& value) {
    std::lock_guard guard(_lock);
    _webView = value;
}

std::shared_ptr<WebView> WebViewPage::RequireWebView() const {
    auto view = webView();
    if (!view)
        throw NullReferenceException();
    return view;
}

// ---------------------------------------------------------------------------------------------
// Web view events and commands

void WebViewPage::OnNavigationCompleted(
    std::shared_ptr<WebView> const&, std::shared_ptr<WebViewNavigationCompletedEventArgs> const&) {
    IsLoading(false);
    // The only moments the page tells its listeners that back and forward may have changed.
    OnPropertyChanged("IsBackEnabled");
    OnPropertyChanged("IsForwardEnabled");
}

void WebViewPage::OnNavigationFailed(std::shared_ptr<IInspectable> const&,
                                     std::shared_ptr<WebViewNavigationFailedEventArgs> const&) {
    IsShowingFailedMessage(true);
}

void WebViewPage::OnRetry(std::shared_ptr<IInspectable> const&,
                          std::shared_ptr<RoutedEventArgs> const&) {
    IsShowingFailedMessage(false);
    IsLoading(true);
    // Reloads whatever the web view holds, not the default address.
    RequireWebView()->Refresh();
}

void WebViewPage::OnGoBack(std::shared_ptr<IInspectable> const&,
                           std::shared_ptr<RoutedEventArgs> const&) {
    // The button's enabled state is the guard; the web view decides what a step back means.
    RequireWebView()->GoBack();
}

void WebViewPage::OnGoForward(std::shared_ptr<IInspectable> const&,
                              std::shared_ptr<RoutedEventArgs> const&) {
    RequireWebView()->GoForward();
}

void WebViewPage::OnRefresh(std::shared_ptr<IInspectable> const&,
                            std::shared_ptr<RoutedEventArgs> const&) {
    // Unlike a retry, a refresh shows no loading panel.
    RequireWebView()->Refresh();
}

Windows::Foundation::fire_and_forget
WebViewPage::OnOpenInBrowser(std::shared_ptr<IInspectable>, std::shared_ptr<RoutedEventArgs>) {
    // The page must outlive the launch even if the frame lets go of it meanwhile.
    auto const self = Windows::Foundation::get_self(this);
    // What the web view shows now, which follows the links the user clicked.
    auto const address = self->RequireWebView()->Source();
    // A declined launch changes nothing; there is nothing to tell the user.
    [[maybe_unused]] bool const launched =
        co_await Windows::System::Launcher::LaunchUriAsync(address);
}

// ---------------------------------------------------------------------------------------------
// Markup

void WebViewPage::InitializeComponent() {
    if (_contentLoaded)
        return;
    // Set before the load, so that a load that fails is not tried again.
    _contentLoaded = true;
    Windows::UI::Xaml::Application::LoadComponent(
        shared_from_this(), make<Uri>("ms-appx:///Views/WebViewPage.xaml"),
        Windows::UI::Xaml::Controls::Primitives::ComponentResourceLocation::Application);
}

void WebViewPage::Connect(std::int32_t connectionId, std::shared_ptr<IInspectable> const& target) {
    // The handlers hold the page weakly: the page owns the elements that hold them, so a strong
    // reference would be a cycle, and an element that something else keeps past the page must
    // find nothing to call rather than a destroyed page. A call holds the page while it runs.
    std::weak_ptr<WebViewPage> const self = Windows::Foundation::get_self(this);
    switch (connectionId) {
    case 10: {
        auto const view = Require<WebView>(target);
        webView(view);
        webView()->add_NavigationCompleted(
            WebViewNavigationCompletedEventHandler(self, &WebViewPage::OnNavigationCompleted));
        webView()->add_NavigationFailed(
            WebViewNavigationFailedEventHandler(self, &WebViewPage::OnNavigationFailed));
        break;
    }
    case 13:
        Require<Button>(target)->add_Click(RoutedEventHandler(self, &WebViewPage::OnRefresh));
        break;
    case 14:
        Require<Button>(target)->add_Click(RoutedEventHandler(self, &WebViewPage::OnOpenInBrowser));
        break;
    case 15:
        Require<Button>(target)->add_Click(RoutedEventHandler(self, &WebViewPage::OnGoBack));
        break;
    case 16:
        Require<Button>(target)->add_Click(RoutedEventHandler(self, &WebViewPage::OnGoForward));
        break;
    case 17:
        Require<HyperlinkButton>(target)->add_Click(
            RoutedEventHandler(self, &WebViewPage::OnRetry));
        break;
    default:
        break;
    }
    _contentLoaded = true;
}

std::shared_ptr<Windows::UI::Xaml::Markup::IComponentConnector>
WebViewPage::GetBindingConnector(std::int32_t connectionId,
                                 std::shared_ptr<IInspectable> const& target) {
    if (connectionId != 1)
        return nullptr;
    auto const element = Require<Page>(target);
    auto bindings = make<WebViewPage_obj1_Bindings>();
    bindings->SetDataRoot(shared_from_this());
    Bindings = bindings;
    element->add_Loading(Windows::UI::Xaml::FrameworkElement::LoadingHandler(
        bindings, &WebViewPage_obj1_Bindings::Loading));
    return bindings;
}

} // namespace Velt::Desktop::Views
