#pragma once

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Markup.h"

#include <memory>
#include <string>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

// The record of a type the platform knows by itself (a framework class, the root object type,
// Boolean, a platform enumeration). It tells its name and its type; the framework has its own
// answers to everything else, so every other question is not implemented here.
class XamlSystemBaseType : public virtual Windows::UI::Xaml::Markup::IXamlType {
public:
    XamlSystemBaseType(std::string fullName, Windows::Foundation::TypeName underlyingType);

    std::string FullName() override;
    Windows::Foundation::TypeName UnderlyingType() final;

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> BaseType() override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlMember> ContentProperty() override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlMember>
    GetMember(std::string const& name) override;
    bool IsArray() override;
    bool IsCollection() override;
    bool IsConstructible() override;
    bool IsDictionary() override;
    bool IsMarkupExtension() override;
    bool IsBindable() override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> ItemType() override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> KeyType() override;
    std::shared_ptr<Windows::Foundation::IInspectable> ActivateInstance() override;
    void AddToMap(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                  std::shared_ptr<Windows::Foundation::IInspectable> const& key,
                  std::shared_ptr<Windows::Foundation::IInspectable> const& item) override;
    void AddToVector(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                     std::shared_ptr<Windows::Foundation::IInspectable> const& item) override;
    void RunInitializer() override;
    std::shared_ptr<Windows::Foundation::IInspectable>
    CreateFromString(std::string const& input) override;
    virtual bool IsReturnTypeStub();
    virtual bool IsLocalType();

private:
    std::string const _fullName;
    Windows::Foundation::TypeName const _underlyingType;
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
