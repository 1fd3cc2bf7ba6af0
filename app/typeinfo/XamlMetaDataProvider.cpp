/*
 * Forwards lookups by type and by name to a single XamlTypeInfoProvider, reached through
 * Provider() because _provider is null until the first question.
 */
#include "typeinfo/XamlMetaDataProvider.h"

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::TypeName;
using Windows::UI::Xaml::Markup::IXamlType;
using Windows::UI::Xaml::Markup::XmlnsDefinition;

std::shared_ptr<IXamlType> XamlMetaDataProvider::GetXamlType(TypeName type) {
    return Provider()->GetXamlTypeByType(type);
}

std::shared_ptr<IXamlType> XamlMetaDataProvider::GetXamlType(std::string const& fullName) {
    return Provider()->GetXamlTypeByName(fullName);
}

std::vector<XmlnsDefinition> XamlMetaDataProvider::GetXmlnsDefinitions() {
    return {};
}

std::shared_ptr<XamlTypeInfoProvider> const& XamlMetaDataProvider::Provider() {
    // Making the registry asks this provider nothing, so the run never needs itself.
    _providerCreated.Call(
        [this] { _provider = Windows::Foundation::make<XamlTypeInfoProvider>(); });
    // Read only after Call has returned, when the pointer is set. The reference is to the member
    // itself, so it must not outlive this object.
    return _provider;
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
