#pragma once

#include "typeinfo/XamlTypeInfoDelegates.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Markup.h"

#include <memory>
#include <string>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

class XamlTypeInfoProvider;

// The record of one property of a user type: its name, the name of its type, its flags, and the
// functions that read and write it on an instance. Like the type records it refers to its
// provider only weakly, and is set up completely before it is published.
class XamlMember final : public Windows::UI::Xaml::Markup::IXamlMember {
public:
    XamlMember(std::shared_ptr<XamlTypeInfoProvider> const& provider, std::string name,
               std::string typeName);

    bool IsAttachable() override { return _isAttachable; }
    bool IsDependencyProperty() override { return _isDependencyProperty; }
    bool IsReadOnly() override { return _isReadOnly; }
    std::string Name() override { return _name; }
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> TargetType() override;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> Type() override;
    // Without a getter: an invalid-operation error "GetValue".
    std::shared_ptr<Windows::Foundation::IInspectable>
    GetValue(std::shared_ptr<Windows::Foundation::IInspectable> const& instance) override;
    // Without a setter: an invalid-operation error "SetValue". Only a missing setter refuses a
    // write; the read-only flag is for the framework to consult.
    void SetValue(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                  std::shared_ptr<Windows::Foundation::IInspectable> const& value) override;

    // Setting up, by the provider, before the record is published.
    Velt_Desktop_XamlTypeInfo::Getter const& Getter() const noexcept { return _getter; }
    void Getter(Velt_Desktop_XamlTypeInfo::Getter value) { _getter = std::move(value); }
    Velt_Desktop_XamlTypeInfo::Setter const& Setter() const noexcept { return _setter; }
    void Setter(Velt_Desktop_XamlTypeInfo::Setter value) { _setter = std::move(value); }
    void SetTargetTypeName(std::string targetTypeName) {
        _targetTypeName = std::move(targetTypeName);
    }
    void SetIsAttachable() noexcept { _isAttachable = true; }
    void SetIsDependencyProperty() noexcept { _isDependencyProperty = true; }
    void SetIsReadOnly() noexcept { _isReadOnly = true; }

private:
    std::shared_ptr<XamlTypeInfoProvider> Provider() const;

    std::weak_ptr<XamlTypeInfoProvider> const _provider;
    std::string const _name;
    bool _isAttachable = false;
    bool _isDependencyProperty = false;
    bool _isReadOnly = false;
    std::string const _typeName;
    std::string _targetTypeName;
    Velt_Desktop_XamlTypeInfo::Getter _getter;
    Velt_Desktop_XamlTypeInfo::Setter _setter;
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
