/*
 * Describes a type by nothing more than its full name and its TypeName, both fixed at
 * construction; every other query or operation throws NotImplementedException.
 */
#include "typeinfo/XamlSystemBaseType.h"

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::IInspectable;
using Windows::Foundation::NotImplementedException;
using Windows::Foundation::TypeName;
using Windows::UI::Xaml::Markup::IXamlMember;
using Windows::UI::Xaml::Markup::IXamlType;

// The name and the type are stored as given; nothing here checks that they belong together.
XamlSystemBaseType::XamlSystemBaseType(std::string fullName, TypeName underlyingType)
    : _fullName(std::move(fullName)), _underlyingType(underlyingType) {}

std::string XamlSystemBaseType::FullName() {
    return _fullName;
}

TypeName XamlSystemBaseType::UnderlyingType() {
    return _underlyingType;
}

// Throwing keeps this apart from a null result, which a caller could take to mean that the type
// has no base.
std::shared_ptr<IXamlType> XamlSystemBaseType::BaseType() {
    throw NotImplementedException();
}

std::shared_ptr<IXamlMember> XamlSystemBaseType::ContentProperty() {
    throw NotImplementedException();
}

std::shared_ptr<IXamlMember> XamlSystemBaseType::GetMember(std::string const&) {
    throw NotImplementedException();
}

// The flags throw as well instead of returning false, so a caller cannot use them to probe what
// kind of type this is.
bool XamlSystemBaseType::IsArray() {
    throw NotImplementedException();
}

bool XamlSystemBaseType::IsCollection() {
    throw NotImplementedException();
}

bool XamlSystemBaseType::IsConstructible() {
    throw NotImplementedException();
}

bool XamlSystemBaseType::IsDictionary() {
    throw NotImplementedException();
}

bool XamlSystemBaseType::IsMarkupExtension() {
    throw NotImplementedException();
}

bool XamlSystemBaseType::IsBindable() {
    throw NotImplementedException();
}

std::shared_ptr<IXamlType> XamlSystemBaseType::ItemType() {
    throw NotImplementedException();
}

std::shared_ptr<IXamlType> XamlSystemBaseType::KeyType() {
    throw NotImplementedException();
}

// No instance can be made through this record, whether here or from text in CreateFromString.
std::shared_ptr<IInspectable> XamlSystemBaseType::ActivateInstance() {
    throw NotImplementedException();
}

void XamlSystemBaseType::AddToMap(std::shared_ptr<IInspectable> const&,
                                  std::shared_ptr<IInspectable> const&,
                                  std::shared_ptr<IInspectable> const&) {
    throw NotImplementedException();
}

void XamlSystemBaseType::AddToVector(std::shared_ptr<IInspectable> const&,
                                     std::shared_ptr<IInspectable> const&) {
    throw NotImplementedException();
}

// Even a caller that runs initialisers for types in general gets an error here, not a call that
// does nothing.
void XamlSystemBaseType::RunInitializer() {
    throw NotImplementedException();
}

std::shared_ptr<IInspectable> XamlSystemBaseType::CreateFromString(std::string const&) {
    throw NotImplementedException();
}

bool XamlSystemBaseType::IsReturnTypeStub() {
    throw NotImplementedException();
}

// This throws too, so a caller cannot ask the record itself whether it is one of these limited
// ones.
bool XamlSystemBaseType::IsLocalType() {
    throw NotImplementedException();
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
