#pragma once

#include "typeinfo/XamlMember.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Markup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

struct XamlTypeInfoProviderTestAccess;

// The registry of the app's types for the framework: a fixed table of seven types and of the
// page's seven bindable members, caches of the records made from them, and the functions through
// which those records create the page and read and write its properties.
//
// Every record is made on its first request and then served from the caches for the registry's
// whole life; a name that is not in the tables yields null and is not cached. Two locks guard
// the caches. The type lock (re-entrant, because making the page's record resolves its base
// record by name) covers both type caches and the tables; the member lock covers the member
// cache. Making a member record looks the page's type up, so the type lock may be taken inside
// the member lock; nothing under the type lock takes the member lock, so the two never deadlock.
//
// Create it with make<XamlTypeInfoProvider>(): the records it makes refer back to it through its
// shared ownership.
class XamlTypeInfoProvider final : public Windows::Foundation::IInspectable {
public:
    XamlTypeInfoProvider();

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlTypeByType(Windows::Foundation::TypeName type);
    // Null for an empty name, without taking the lock.
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlTypeByName(std::string const& typeName);
    // By the declaring type's full name, ".", and the member's name; null for an empty name,
    // without taking the lock.
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlMember>
    GetMemberByLongName(std::string const& longMemberName);

private:
    friend struct XamlTypeInfoProviderTestAccess;

    static constexpr std::size_t TypeCount = 7;

    void InitTypeTables();
    std::int32_t LookupTypeIndexByName(std::string const& typeName);
    std::int32_t LookupTypeIndexByType(Windows::Foundation::TypeName type);
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> CreateXamlType(std::int32_t typeIndex);
    std::shared_ptr<XamlMember> CreateXamlMember(std::string const& longMemberName);
    void AddToTypeCaches(std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType> const& record);
    std::shared_ptr<XamlTypeInfoProvider> Self();

    static std::shared_ptr<Windows::Foundation::IInspectable> Activate_0_WebViewPage();
    static std::shared_ptr<Windows::Foundation::IInspectable>
    get_0_WebViewPage_Source(std::shared_ptr<Windows::Foundation::IInspectable> const& instance);
    static void
    set_0_WebViewPage_Source(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                             std::shared_ptr<Windows::Foundation::IInspectable> const& value);
    static std::shared_ptr<Windows::Foundation::IInspectable>
    get_1_WebViewPage_IsLoading(std::shared_ptr<Windows::Foundation::IInspectable> const& instance);
    static void
    set_1_WebViewPage_IsLoading(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                                std::shared_ptr<Windows::Foundation::IInspectable> const& value);
    static std::shared_ptr<Windows::Foundation::IInspectable> get_2_WebViewPage_IsLoadingVisibility(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance);
    static void set_2_WebViewPage_IsLoadingVisibility(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
        std::shared_ptr<Windows::Foundation::IInspectable> const& value);
    static std::shared_ptr<Windows::Foundation::IInspectable>
    get_3_WebViewPage_IsShowingFailedMessage(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance);
    static void set_3_WebViewPage_IsShowingFailedMessage(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
        std::shared_ptr<Windows::Foundation::IInspectable> const& value);
    static std::shared_ptr<Windows::Foundation::IInspectable>
    get_4_WebViewPage_FailedMesageVisibility(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance);
    static void set_4_WebViewPage_FailedMesageVisibility(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
        std::shared_ptr<Windows::Foundation::IInspectable> const& value);
    static std::shared_ptr<Windows::Foundation::IInspectable> get_5_WebViewPage_IsBackEnabled(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance);
    static std::shared_ptr<Windows::Foundation::IInspectable> get_6_WebViewPage_IsForwardEnabled(
        std::shared_ptr<Windows::Foundation::IInspectable> const& instance);

    std::unordered_map<std::string, std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>>
        _xamlTypeCacheByName;
    std::unordered_map<Windows::Foundation::TypeName,
                       std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>>
        _xamlTypeCacheByType;
    std::unordered_map<std::string, std::shared_ptr<XamlMember>> _xamlMembers;
    // Empty names and absent types until the first lookup that misses the caches fills them.
    std::array<std::string, TypeCount> _typeNameTable;
    std::array<std::optional<Windows::Foundation::TypeName>, TypeCount> _typeTable;

    std::recursive_mutex _typeLock;
    std::mutex _memberLock;
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
