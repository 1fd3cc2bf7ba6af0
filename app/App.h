/*
 * Declares the object through which the platform starts and activates the app and looks up its
 * markup types. The launch and activation overrides pass their arguments to coroutines, which
 * fetch one lazily created activation service and wait for it. Type queries take a separate path,
 * to a provider made on first use. The constructor has to run before an activation arrives,
 * because it installs the factory behind the lazy service.
 */
#pragma once

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Markup.h"
#include "Windows.UI.Xaml.h"

#include <memory>
#include <string>
#include <vector>

namespace Velt::Desktop {

namespace Services {
class ActivationService;
}
namespace Velt_Desktop_XamlTypeInfo {
class XamlMetaDataProvider;
}

// The application object: hands every launch and activation to the activation service and answers
// the framework's type-information requests through the app's metadata provider.
class App final : public Windows::UI::Xaml::Application,
                  public Windows::UI::Xaml::Markup::IXamlMetadataProvider {
public:
    App();

    void InitializeComponent();

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(Windows::Foundation::TypeName type) override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(std::string const& fullName) override;
    std::vector<Windows::UI::Xaml::Markup::XmlnsDefinition> GetXmlnsDefinitions() override;

protected:
    void OnActivated(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const& args)
        override;
    void OnLaunched(
        std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> const&
            args) override;

private:
    // Takes its arguments by value, so that the coroutine still owns a reference after
    // OnLaunched() has returned. A prelaunch ends here without creating the service.
    Windows::Foundation::fire_and_forget OnLaunchedAsync(
        std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> args);
    Windows::Foundation::fire_and_forget OnActivatedAsync(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> args);
    std::shared_ptr<Services::ActivationService> const& ActivationService() const;
    std::shared_ptr<Services::ActivationService> CreateActivationService();
    std::shared_ptr<Velt_Desktop_XamlTypeInfo::XamlMetaDataProvider> const& AppProvider();

    Windows::Foundation::Lazy<std::shared_ptr<Services::ActivationService>> _activationService;
    bool _contentLoaded = false;
    // Null until the first type query; AppProvider() tests and fills it without a lock.
    std::shared_ptr<Velt_Desktop_XamlTypeInfo::XamlMetaDataProvider> _appProvider;

    friend struct AppTestAccess;
};

} // namespace Velt::Desktop
