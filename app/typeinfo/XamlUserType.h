#pragma once

#include "typeinfo/ValueConversion.h"
#include "typeinfo/XamlSystemBaseType.h"
#include "typeinfo/XamlTypeInfoDelegates.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Markup.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

class XamlTypeInfoProvider;

// The record of a type the app describes in full: its base type, its flags, the functions that
// create an instance or add to one, and the names of its members. The provider sets a record up
// completely before anyone else sees it; from then on nothing writes to it, so reading it needs
// no lock.
//
// The record refers to its provider only weakly: the provider's caches own the records, so a
// strong reference back would keep both alive for ever. A record whose provider is gone fails
// every question that needs the provider with a null-reference error.
class XamlUserType final : public XamlSystemBaseType,
                           public virtual Windows::UI::Xaml::Markup::IXamlType2 {
public:
    XamlUserType(std::shared_ptr<XamlTypeInfoProvider> const& provider, std::string fullName,
                 Windows::Foundation::TypeName fullType,
                 std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> baseType);

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> BaseType() override;
    // The member named by the content property's long name.
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlMember> ContentProperty() override;
    // By short name only, exactly as it was added.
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
    // A record without an activator is not constructible: calling it is a null-reference error.
    std::shared_ptr<Windows::Foundation::IInspectable> ActivateInstance() override;
    void AddToMap(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                  std::shared_ptr<Windows::Foundation::IInspectable> const& key,
                  std::shared_ptr<Windows::Foundation::IInspectable> const& item) override;
    void AddToVector(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                     std::shared_ptr<Windows::Foundation::IInspectable> const& item) override;
    void RunInitializer() override;
    // Through the boxed type, else the create-from-string function, else the enumeration values
    // (names and decimal numbers joined by commas, OR-ed together into a boxed 32-bit integer).
    // When none applies, or a part cannot be read, an argument error whose message is the whole
    // input and whose parameter is this type's full name.
    std::shared_ptr<Windows::Foundation::IInspectable>
    CreateFromString(std::string const& input) override;
    bool IsReturnTypeStub() override;
    bool IsLocalType() override;

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> BoxedType() final;

    // Setting up, by the provider, before the record is published.
    Velt_Desktop_XamlTypeInfo::Activator const& Activator() const noexcept { return _activator; }
    void Activator(Velt_Desktop_XamlTypeInfo::Activator value) { _activator = std::move(value); }
    AddToCollection const& CollectionAdd() const noexcept { return _collectionAdd; }
    void CollectionAdd(AddToCollection value) { _collectionAdd = std::move(value); }
    AddToDictionary const& DictionaryAdd() const noexcept { return _dictionaryAdd; }
    void DictionaryAdd(AddToDictionary value) { _dictionaryAdd = std::move(value); }
    Velt_Desktop_XamlTypeInfo::CreateFromStringMethod const&
    CreateFromStringMethod() const noexcept {
        return _createFromStringMethod;
    }
    void CreateFromStringMethod(Velt_Desktop_XamlTypeInfo::CreateFromStringMethod value) {
        _createFromStringMethod = std::move(value);
    }
    BoxInstanceMethod const& BoxInstance() const noexcept { return _boxInstance; }
    void BoxInstance(BoxInstanceMethod value) { _boxInstance = std::move(value); }

    void SetContentPropertyName(std::string contentPropertyName) {
        _contentPropertyName = std::move(contentPropertyName);
    }
    void SetItemTypeName(std::string itemTypeName) { _itemTypeName = std::move(itemTypeName); }
    void SetKeyTypeName(std::string keyTypeName) { _keyTypeName = std::move(keyTypeName); }
    void SetBoxedType(std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> boxedType) {
        _boxedType = std::move(boxedType);
    }
    void SetIsArray() noexcept { _isArray = true; }
    void SetIsMarkupExtension() noexcept { _isMarkupExtension = true; }
    void SetIsBindable() noexcept { _isBindable = true; }
    void SetIsReturnTypeStub() noexcept { _isReturnTypeStub = true; }
    void SetIsLocalType() noexcept { _isLocalType = true; }

    // Maps the short name to "<full name>.<short name>". A name already added is a duplicate-key
    // error, and the first mapping stays.
    void AddMemberName(std::string const& shortName);

    // Names keep the order in which they were added. A name already added is a duplicate-key
    // error that keeps the first value; a null name is a null-key error. Either way the record
    // has enumeration values from then on, even if none was added.
    void AddEnumValue(std::optional<std::string> const& name,
                      std::shared_ptr<Windows::Foundation::IInspectable> value);

    // A box-instance function for the value type T: null becomes T's default value; a built-in
    // arithmetic type converts as property setters do; any other type must already be a T.
    template <class T>
    std::shared_ptr<Windows::Foundation::IInspectable>
    BoxType(std::shared_ptr<Windows::Foundation::IInspectable> const& instance) const {
        static_assert(std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>);
        if (!instance)
            return Windows::Foundation::box(T{});
        if constexpr (std::is_arithmetic_v<T>)
            return Windows::Foundation::box(ValueConversion::To<T>(instance));
        else
            return Windows::Foundation::box(Windows::Foundation::unbox<T>(instance));
    }

private:
    struct EnumValues {
        std::vector<std::pair<std::string, std::shared_ptr<Windows::Foundation::IInspectable>>>
            entries;
        std::unordered_map<std::string, std::size_t> index;
    };

    std::shared_ptr<XamlTypeInfoProvider> Provider() const;
    std::int32_t EnumPartValue(std::string_view part) const;

    std::weak_ptr<XamlTypeInfoProvider> const _provider;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> const _baseType;
    bool _isArray = false;
    bool _isMarkupExtension = false;
    bool _isBindable = false;
    bool _isReturnTypeStub = false;
    bool _isLocalType = false;
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> _boxedType;
    std::string _contentPropertyName;
    std::string _itemTypeName;
    std::string _keyTypeName;
    std::optional<std::unordered_map<std::string, std::string>> _memberNames;
    std::optional<EnumValues> _enumValues;
    Velt_Desktop_XamlTypeInfo::Activator _activator;
    AddToCollection _collectionAdd;
    AddToDictionary _dictionaryAdd;
    Velt_Desktop_XamlTypeInfo::CreateFromStringMethod _createFromStringMethod;
    BoxInstanceMethod _boxInstance;
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
