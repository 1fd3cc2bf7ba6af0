/*
 * Answers questions about types by looking names up in the provider on each call, and reads or
 * writes values through the stored functions, which do not involve the provider.
 */
#include "typeinfo/XamlMember.h"

#include "typeinfo/XamlTypeInfoProvider.h"

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidOperationException;
using Windows::Foundation::NullReferenceException;
using Windows::UI::Xaml::Markup::IXamlType;

XamlMember::XamlMember(std::shared_ptr<XamlTypeInfoProvider> const& provider, std::string name,
                       std::string typeName)
    : _provider(provider), _name(std::move(name)), _typeName(std::move(typeName)) {}

std::shared_ptr<XamlTypeInfoProvider> XamlMember::Provider() const {
    // The shared pointer returned keeps the provider alive for the whole of the caller's lookup.
    // If the provider is already gone, the lookup fails with a null-reference error.
    auto provider = _provider.lock();
    if (!provider)
        throw NullReferenceException();
    return provider;
}

std::shared_ptr<IXamlType> XamlMember::TargetType() {
    // The constructor does not set this name; SetTargetTypeName has to come first.
    return Provider()->GetXamlTypeByName(_targetTypeName);
}

std::shared_ptr<IXamlType> XamlMember::Type() {
    return Provider()->GetXamlTypeByName(_typeName);
}

std::shared_ptr<IInspectable> XamlMember::GetValue(std::shared_ptr<IInspectable> const& instance) {
    if (!_getter)
        throw InvalidOperationException("GetValue");
    // The instance is handed on as it came, null included.
    return _getter(instance);
}

void XamlMember::SetValue(std::shared_ptr<IInspectable> const& instance,
                          std::shared_ptr<IInspectable> const& value) {
    if (!_setter)
        throw InvalidOperationException("SetValue");
    _setter(instance, value);
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
