/*
 * Answers lookups of types and members by finding the request in a fixed list and building the
 * matching record once. A type request goes from the cache to a table index to CreateXamlType, and
 * the finished record is then filed under both its name and its type. A member request goes from
 * the cache to the rows in CreateXamlMember, whose function pointers become the getter and setter
 * of the member record. Those functions cast the untyped instance to the page and box or convert
 * the value on its way. An index lookup has to come before CreateXamlType, because the lookups are
 * what fill the tables it reads.
 */
#include "typeinfo/XamlTypeInfoProvider.h"

#include "typeinfo/ValueConversion.h"
#include "typeinfo/XamlSystemBaseType.h"
#include "typeinfo/XamlUserType.h"

#include "Views/WebViewPage.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <string_view>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Velt::Desktop::Views::WebViewPage;
using Windows::Foundation::as;
using Windows::Foundation::box;
using Windows::Foundation::DuplicateKeyException;
using Windows::Foundation::IInspectable;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Visibility;
using Windows::UI::Xaml::Markup::IXamlMember;
using Windows::UI::Xaml::Markup::IXamlType;

namespace {

// Serves both as the name in table slot 0 and as the declaring type looked up for members. The
// long names in CreateXamlMember spell it out again, so a change here has to be made there too.
constexpr char const* PageTypeName = "Velt.Desktop.Views.WebViewPage";

// An instance of any other class is an invalid cast before anything else happens; a null one
// passes, and fails where the page is first used.
std::shared_ptr<WebViewPage> AsPage(std::shared_ptr<IInspectable> const& instance) {
    return as<WebViewPage>(instance);
}

// The reference is good only as long as the page is owned, so callers keep the shared pointer in a
// local variable for the whole call.
WebViewPage& Use(std::shared_ptr<WebViewPage> const& page) {
    if (!page)
        throw NullReferenceException();
    return *page;
}

} // namespace

// Makes no records here: weak_from_this stays empty until a shared pointer owns the object, so a
// record made now would have no provider to refer to.
XamlTypeInfoProvider::XamlTypeInfoProvider() = default;

// Ownership is tracked in the base class, so the pointer it yields is cast down to this class.
// Without a shared owner the result is null, and records made with it fail as soon as they need
// their provider.
std::shared_ptr<XamlTypeInfoProvider> XamlTypeInfoProvider::Self() {
    return std::dynamic_pointer_cast<XamlTypeInfoProvider>(weak_from_this().lock());
}

// Shares its records with GetXamlTypeByName: whichever of the two is asked first makes the record,
// and the other then returns the same object.
std::shared_ptr<IXamlType> XamlTypeInfoProvider::GetXamlTypeByType(TypeName type) {
    std::lock_guard guard(_typeLock);
    if (auto const cached = _xamlTypeCacheByType.find(type); cached != _xamlTypeCacheByType.end())
        return cached->second;
    auto const index = LookupTypeIndexByType(type);
    if (index == -1)
        return nullptr;
    // May come back into GetXamlTypeByName on this thread and insert the base record into both
    // caches, so no iterator into them may be kept across this call.
    auto record = CreateXamlType(index);
    AddToTypeCaches(record);
    return record;
}

std::shared_ptr<IXamlType> XamlTypeInfoProvider::GetXamlTypeByName(std::string const& typeName) {
    if (typeName.empty())
        return nullptr;
    std::lock_guard guard(_typeLock);
    if (auto const cached = _xamlTypeCacheByName.find(typeName);
        cached != _xamlTypeCacheByName.end())
        return cached->second;
    auto const index = LookupTypeIndexByName(typeName);
    if (index == -1)
        return nullptr;
    // Asking for the page first caches the record of Windows.UI.Xaml.Controls.Page and then the
    // page's own, so one request on empty caches leaves two entries in each. The base is a plain
    // system record, so the chain stops there.
    auto record = CreateXamlType(index);
    AddToTypeCaches(record);
    return record;
}

std::shared_ptr<IXamlMember>
XamlTypeInfoProvider::GetMemberByLongName(std::string const& longMemberName) {
    if (longMemberName.empty())
        return nullptr;
    std::lock_guard guard(_memberLock);
    if (auto const cached = _xamlMembers.find(longMemberName); cached != _xamlMembers.end())
        return cached->second;
    // Runs with the member lock held, and that mutex is not re-entrant: nothing reached from here
    // may call GetMemberByLongName on the same provider.
    auto member = CreateXamlMember(longMemberName);
    if (!member)
        return nullptr;
    // The lock has been held since the search above, so the name is still absent at this point
    // unless making the member had inserted it.
    if (!_xamlMembers.try_emplace(longMemberName, member).second)
        throw DuplicateKeyException(longMemberName);
    return member;
}

// The caller holds the type lock. The keys come from the record itself and not from the request,
// so both caches agree whichever way the record was asked for.
void XamlTypeInfoProvider::AddToTypeCaches(std::shared_ptr<IXamlType> const& record) {
    auto const name = record->FullName();
    if (!_xamlTypeCacheByName.try_emplace(name, record).second)
        throw DuplicateKeyException(name);
    if (!_xamlTypeCacheByType.try_emplace(record->UnderlyingType(), record).second)
        throw DuplicateKeyException(name);
}

// The two tables run in parallel: slot i of one names the type in slot i of the other. The slot
// number is also the case number in CreateXamlType, where 0 is the page and 3 is System.Uri, so
// moving a row means changing the switch, and adding one means raising TypeCount.
void XamlTypeInfoProvider::InitTypeTables() {
    _typeNameTable[0] = PageTypeName;
    _typeNameTable[1] = "Windows.UI.Xaml.Controls.Page";
    _typeNameTable[2] = "Windows.UI.Xaml.Controls.UserControl";
    _typeNameTable[3] = "System.Uri";
    _typeNameTable[4] = "Object";
    _typeNameTable[5] = "Boolean";
    _typeNameTable[6] = "Windows.UI.Xaml.Visibility";

    _typeTable[0] = TypeOf<WebViewPage>();
    _typeTable[1] = TypeOf<Windows::UI::Xaml::Controls::Page>();
    _typeTable[2] = TypeOf<Windows::UI::Xaml::Controls::UserControl>();
    _typeTable[3] = TypeOf<Uri>();
    _typeTable[4] = TypeOf<IInspectable>();
    _typeTable[5] = TypeOf<bool>();
    _typeTable[6] = TypeOf<Visibility>();
}

std::int32_t XamlTypeInfoProvider::LookupTypeIndexByName(std::string const& typeName) {
    // Slot 0 stands for the whole table: it is empty only before the first fill. InitTypeTables
    // fills both tables, so a lookup by name also prepares the lookup by type.
    if (_typeNameTable[0].empty())
        InitTypeTables();
    // Compares exactly, case included: "Boolean" gives 5 and "boolean" gives -1.
    for (std::size_t i = 0; i < TypeCount; ++i)
        if (_typeNameTable[i] == typeName)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t XamlTypeInfoProvider::LookupTypeIndexByType(TypeName type) {
    // The same test as in the lookup by name, made on the optional in slot 0.
    if (!_typeTable[0])
        InitTypeTables();
    for (std::size_t i = 0; i < TypeCount; ++i)
        if (_typeTable[i] == type)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::shared_ptr<IXamlType> XamlTypeInfoProvider::CreateXamlType(std::int32_t typeIndex) {
    // The reference stays good through the nested lookups below, because the array elements do not
    // move and the filled tables are not filled again.
    auto const& typeName = _typeNameTable[static_cast<std::size_t>(typeIndex)];
    // The optional holds a value here, since the index came from a lookup that had filled the
    // tables.
    auto const type = *_typeTable[static_cast<std::size_t>(typeIndex)];
    switch (typeIndex) {
    case 0: {
        // The base record first, so that it is cached before the page's own.
        auto baseType = GetXamlTypeByName("Windows.UI.Xaml.Controls.Page");
        auto record = std::make_shared<XamlUserType>(Self(), typeName, type, std::move(baseType));
        // Having an activator is what makes the record answer true to IsConstructible.
        record->Activator(&XamlTypeInfoProvider::Activate_0_WebViewPage);
        for (auto const* member :
             {"Source", "IsLoading", "IsLoadingVisibility", "IsShowingFailedMessage",
              "FailedMesageVisibility", "IsBackEnabled", "IsForwardEnabled"})
            record->AddMemberName(member);
        record->SetIsLocalType();
        return record;
    }
    // System.Uri gets a full record with a base type but no activator and no members, so
    // IsConstructible is false and GetMember yields null.
    case 3: {
        auto baseType = GetXamlTypeByName("Object");
        auto record = std::make_shared<XamlUserType>(Self(), typeName, type, std::move(baseType));
        record->SetIsReturnTypeStub();
        return record;
    }
    // The remaining slots, 1, 2, 4, 5 and 6, are platform types, for which a name and a type are
    // enough.
    default:
        return std::make_shared<XamlSystemBaseType>(typeName, type);
    }
}

std::shared_ptr<XamlMember>
XamlTypeInfoProvider::CreateXamlMember(std::string const& longMemberName) {
    // One bindable member: the long name is the search key, while the short name and the type name
    // go into the record. A null setter marks the member as read-only.
    struct Row {
        std::string_view longName;
        char const* name;
        char const* typeName;
        std::shared_ptr<IInspectable> (*getter)(std::shared_ptr<IInspectable> const&);
        void (*setter)(std::shared_ptr<IInspectable> const&, std::shared_ptr<IInspectable> const&);
    };
    // Each long name has to equal what AddMemberName builds from the page's full name and the
    // short name. For "Source" that is "Velt.Desktop.Views.WebViewPage.Source"; if the two differ,
    // GetMember finds the short name but gets null for the member.
    static constexpr Row Rows[] = {
        {"Velt.Desktop.Views.WebViewPage.Source", "Source", "System.Uri", &get_0_WebViewPage_Source,
         &set_0_WebViewPage_Source},
        {"Velt.Desktop.Views.WebViewPage.IsLoading", "IsLoading", "Boolean",
         &get_1_WebViewPage_IsLoading, &set_1_WebViewPage_IsLoading},
        {"Velt.Desktop.Views.WebViewPage.IsLoadingVisibility", "IsLoadingVisibility",
         "Windows.UI.Xaml.Visibility", &get_2_WebViewPage_IsLoadingVisibility,
         &set_2_WebViewPage_IsLoadingVisibility},
        {"Velt.Desktop.Views.WebViewPage.IsShowingFailedMessage", "IsShowingFailedMessage",
         "Boolean", &get_3_WebViewPage_IsShowingFailedMessage,
         &set_3_WebViewPage_IsShowingFailedMessage},
        {"Velt.Desktop.Views.WebViewPage.FailedMesageVisibility", "FailedMesageVisibility",
         "Windows.UI.Xaml.Visibility", &get_4_WebViewPage_FailedMesageVisibility,
         &set_4_WebViewPage_FailedMesageVisibility},
        {"Velt.Desktop.Views.WebViewPage.IsBackEnabled", "IsBackEnabled", "Boolean",
         &get_5_WebViewPage_IsBackEnabled, nullptr},
        {"Velt.Desktop.Views.WebViewPage.IsForwardEnabled", "IsForwardEnabled", "Boolean",
         &get_6_WebViewPage_IsForwardEnabled, nullptr},
    };

    // A linear search is enough for seven rows, since a member that is found is cached by the
    // caller and not searched for again.
    for (auto const& row : Rows) {
        if (row.longName != longMemberName)
            continue;
        // Makes sure the declaring type's record exists; this takes the type lock inside the
        // member lock, which is the one order the two are ever taken in.
        GetXamlTypeByName(PageTypeName);
        // The member's type is passed on as a name only, so no record for that type is looked up
        // here.
        auto member = std::make_shared<XamlMember>(Self(), row.name, row.typeName);
        member->Getter(row.getter);
        if (row.setter)
            member->Setter(row.setter);
        else
            member->SetIsReadOnly();
        return member;
    }
    return nullptr;
}

std::shared_ptr<IInspectable> XamlTypeInfoProvider::Activate_0_WebViewPage() {
    return Windows::Foundation::make<WebViewPage>();
}

// Source is already a reference object and is returned as it is; the other getters return plain
// values, which have to be boxed.
std::shared_ptr<IInspectable>
XamlTypeInfoProvider::get_0_WebViewPage_Source(std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return Use(page).Source();
}

void XamlTypeInfoProvider::set_0_WebViewPage_Source(std::shared_ptr<IInspectable> const& instance,
                                                    std::shared_ptr<IInspectable> const& value) {
    // The setters share one order of checks: the class of the instance, then the value, then a
    // null instance. A null page given an unusable value therefore reports the value, and the page
    // is not touched until all three have passed.
    auto const page = AsPage(instance);
    auto source = as<Uri>(value);
    Use(page).Source(source);
}

std::shared_ptr<IInspectable>
XamlTypeInfoProvider::get_1_WebViewPage_IsLoading(std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return box(Use(page).IsLoading());
}

void XamlTypeInfoProvider::set_1_WebViewPage_IsLoading(
    std::shared_ptr<IInspectable> const& instance, std::shared_ptr<IInspectable> const& value) {
    auto const page = AsPage(instance);
    bool const isLoading = ValueConversion::ToBoolean(value);
    Use(page).IsLoading(isLoading);
}

std::shared_ptr<IInspectable> XamlTypeInfoProvider::get_2_WebViewPage_IsLoadingVisibility(
    std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return box(Use(page).IsLoadingVisibility());
}

// Any 32-bit number is taken as a visibility, as the framework does.
void XamlTypeInfoProvider::set_2_WebViewPage_IsLoadingVisibility(
    std::shared_ptr<IInspectable> const& instance, std::shared_ptr<IInspectable> const& value) {
    auto const page = AsPage(instance);
    // The number is cast without a range check, so a boxed 1 reaches the page as
    // Visibility::Collapsed.
    auto const visibility = static_cast<Visibility>(ValueConversion::ToInt32(value));
    Use(page).IsLoadingVisibility(visibility);
}

std::shared_ptr<IInspectable> XamlTypeInfoProvider::get_3_WebViewPage_IsShowingFailedMessage(
    std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return box(Use(page).IsShowingFailedMessage());
}

void XamlTypeInfoProvider::set_3_WebViewPage_IsShowingFailedMessage(
    std::shared_ptr<IInspectable> const& instance, std::shared_ptr<IInspectable> const& value) {
    auto const page = AsPage(instance);
    bool const isShowing = ValueConversion::ToBoolean(value);
    Use(page).IsShowingFailedMessage(isShowing);
}

std::shared_ptr<IInspectable> XamlTypeInfoProvider::get_4_WebViewPage_FailedMesageVisibility(
    std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return box(Use(page).FailedMesageVisibility());
}

void XamlTypeInfoProvider::set_4_WebViewPage_FailedMesageVisibility(
    std::shared_ptr<IInspectable> const& instance, std::shared_ptr<IInspectable> const& value) {
    auto const page = AsPage(instance);
    auto const visibility = static_cast<Visibility>(ValueConversion::ToInt32(value));
    Use(page).FailedMesageVisibility(visibility);
}

// Has no setter counterpart, so its row holds a null pointer and the member is marked read-only.
// The same goes for IsForwardEnabled.
std::shared_ptr<IInspectable> XamlTypeInfoProvider::get_5_WebViewPage_IsBackEnabled(
    std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return box(Use(page).IsBackEnabled());
}

std::shared_ptr<IInspectable> XamlTypeInfoProvider::get_6_WebViewPage_IsForwardEnabled(
    std::shared_ptr<IInspectable> const& instance) {
    auto const page = AsPage(instance);
    return box(Use(page).IsForwardEnabled());
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
