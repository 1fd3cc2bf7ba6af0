#pragma once

#include "typeinfo/XamlTypeInfoProvider.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Markup.h"

#include <memory>
#include <string>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

// The application's answer to the framework's questions about its types. The registry behind it
// is made on the first question.
class XamlMetaDataProvider final : public Windows::UI::Xaml::Markup::IXamlMetadataProvider {
public:
    XamlMetaDataProvider() = default;

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(Windows::Foundation::TypeName type) override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(std::string const& fullName) override;
    // The app declares no namespace mappings: a new, empty list on every call.
    std::vector<Windows::UI::Xaml::Markup::XmlnsDefinition> GetXmlnsDefinitions() override;

    // The registry, made on first use; the same one from then on, whichever thread asks first.
    std::shared_ptr<XamlTypeInfoProvider> const& Provider();

private:
    Windows::Foundation::Once _providerCreated;
    std::shared_ptr<XamlTypeInfoProvider> _provider;
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
