#include "App.h"

#include "Views/WebViewPage.h"
#include "services/ActivationService.h"
#include "typeinfo/XamlMetaDataProvider.h"

namespace Velt::Desktop {

using Windows::ApplicationModel::Activation::IActivatedEventArgs;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::fire_and_forget;

App::App() {
    InitializeComponent();
    _activationService = Windows::Foundation::Lazy<std::shared_ptr<Services::ActivationService>>(
        [this] { return CreateActivationService(); });
}

void App::InitializeComponent() {
    // The application has no markup of its own: no resources, no styles.
    if (!_contentLoaded)
        _contentLoaded = true;
}

void App::OnLaunched(std::shared_ptr<LaunchActivatedEventArgs> const& args) {
    OnLaunchedAsync(args);
}

void App::OnActivated(std::shared_ptr<IActivatedEventArgs> const& args) {
    OnActivatedAsync(args);
}

// Nobody awaits these two: a failure anywhere in them (the creation of the activation service
// included) ends up on the user-interface thread's unhandled-error path, and the program goes on.
fire_and_forget App::OnLaunchedAsync(std::shared_ptr<LaunchActivatedEventArgs> args) {
    auto const self = Windows::Foundation::get_self(this); // alive while the activation waits
    if (!args)
        throw Windows::Foundation::NullReferenceException();
    if (args->PrelaunchActivated())
        co_return;
    co_await ActivationService()->ActivateAsync(args);
}

fire_and_forget App::OnActivatedAsync(std::shared_ptr<IActivatedEventArgs> args) {
    auto const self = Windows::Foundation::get_self(this);
    co_await ActivationService()->ActivateAsync(args);
}

std::shared_ptr<Services::ActivationService> const& App::ActivationService() const {
    return _activationService.Value();
}

std::shared_ptr<Services::ActivationService> App::CreateActivationService() {
    return std::make_shared<Services::ActivationService>(
        Windows::Foundation::get_self<Windows::UI::Xaml::Application>(this),
        Windows::Foundation::TypeOf<Views::WebViewPage>());
}

std::shared_ptr<Velt_Desktop_XamlTypeInfo::XamlMetaDataProvider> const& App::AppProvider() {
    // Only the framework calls this, always on the user-interface thread.
    if (!_appProvider)
        _appProvider = std::make_shared<Velt_Desktop_XamlTypeInfo::XamlMetaDataProvider>();
    return _appProvider;
}

std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
App::GetXamlType(Windows::Foundation::TypeName type) {
    return AppProvider()->GetXamlType(type);
}

std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
App::GetXamlType(std::string const& fullName) {
    return AppProvider()->GetXamlType(fullName);
}

std::vector<Windows::UI::Xaml::Markup::XmlnsDefinition> App::GetXmlnsDefinitions() {
    return AppProvider()->GetXmlnsDefinitions();
}

} // namespace Velt::Desktop
