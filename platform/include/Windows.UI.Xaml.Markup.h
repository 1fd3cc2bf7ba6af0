#pragma once

// Markup connection and type information: what a component implements so that the markup loader
// can hand it its elements, and what an application implements so that the framework can create
// its types and reach their members by name.

#include "Windows.Foundation.h"

#include <memory>
#include <string>
#include <vector>

namespace Windows::UI::Xaml::Markup {

using Windows::Foundation::IInspectable;
using Windows::Foundation::TypeName;

// Strings here have no null distinct from the empty string: an empty name is "no name".

struct IComponentConnector : virtual IInspectable {
    virtual void Connect(std::int32_t connectionId,
                         std::shared_ptr<IInspectable> const& target) = 0;
};

struct IComponentConnector2 : virtual IInspectable {
    virtual std::shared_ptr<IComponentConnector>
    GetBindingConnector(std::int32_t connectionId, std::shared_ptr<IInspectable> const& target) = 0;
};

struct IXamlMember;

struct IXamlType : virtual IInspectable {
    virtual std::shared_ptr<IXamlType> BaseType() = 0;
    virtual std::shared_ptr<IXamlMember> ContentProperty() = 0;
    virtual std::string FullName() = 0;
    virtual bool IsArray() = 0;
    virtual bool IsCollection() = 0;
    virtual bool IsConstructible() = 0;
    virtual bool IsDictionary() = 0;
    virtual bool IsMarkupExtension() = 0;
    virtual bool IsBindable() = 0;
    virtual std::shared_ptr<IXamlType> ItemType() = 0;
    virtual std::shared_ptr<IXamlType> KeyType() = 0;
    virtual TypeName UnderlyingType() = 0;
    virtual std::shared_ptr<IInspectable> ActivateInstance() = 0;
    virtual std::shared_ptr<IInspectable> CreateFromString(std::string const& value) = 0;
    virtual std::shared_ptr<IXamlMember> GetMember(std::string const& name) = 0;
    virtual void AddToVector(std::shared_ptr<IInspectable> const& instance,
                             std::shared_ptr<IInspectable> const& value) = 0;
    virtual void AddToMap(std::shared_ptr<IInspectable> const& instance,
                          std::shared_ptr<IInspectable> const& key,
                          std::shared_ptr<IInspectable> const& value) = 0;
    virtual void RunInitializer() = 0;
};

// Offered by type records whose values may be boxed values of another type.
struct IXamlType2 : virtual IInspectable {
    virtual std::shared_ptr<IXamlType> BoxedType() = 0;
};

struct IXamlMember : virtual IInspectable {
    virtual bool IsAttachable() = 0;
    virtual bool IsDependencyProperty() = 0;
    virtual bool IsReadOnly() = 0;
    virtual std::string Name() = 0;
    virtual std::shared_ptr<IXamlType> TargetType() = 0;
    virtual std::shared_ptr<IXamlType> Type() = 0;
    virtual std::shared_ptr<IInspectable>
    GetValue(std::shared_ptr<IInspectable> const& instance) = 0;
    virtual void SetValue(std::shared_ptr<IInspectable> const& instance,
                          std::shared_ptr<IInspectable> const& value) = 0;
};

struct XmlnsDefinition {
    std::string XmlNamespace;
    std::string Namespace;
};

struct IXamlMetadataProvider : virtual IInspectable {
    virtual std::shared_ptr<IXamlType> GetXamlType(TypeName type) = 0;
    virtual std::shared_ptr<IXamlType> GetXamlType(std::string const& fullName) = 0;
    virtual std::vector<XmlnsDefinition> GetXmlnsDefinitions() = 0;
};

// The markup could not be loaded: the file is missing or malformed, or it declares something the
// loader does not know. what() reads like "ms-appx:///Views/WebViewPage.xaml(12): unknown element
// 'Foo'".
class XamlParseException : public Windows::Foundation::Exception {
public:
    // `line` is 0 when the error belongs to the file as a whole.
    XamlParseException(std::string address, std::int32_t line, std::string const& description);
    std::string const& Address() const noexcept { return _address; }
    std::int32_t Line() const noexcept { return _line; }

private:
    std::string _address;
    std::int32_t _line;
};

struct XamlBindingHelper {
    // Converts a markup value to `type`: for the address type, a text becomes a Uri. A value that
    // already is of the type passes unchanged; anything else is an invalid cast.
    static std::shared_ptr<IInspectable> ConvertValue(TypeName type,
                                                      std::shared_ptr<IInspectable> const& value);
};

} // namespace Windows::UI::Xaml::Markup
