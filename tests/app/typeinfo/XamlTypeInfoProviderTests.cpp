/*
 * Checks, on one thread for the most part, what the registry answers, what it caches and how its
 * member records read and write a page. Lookups go in by name, by type or by a member's long name,
 * and the tests compare the returned pointers and then the cache contents, since a lookup can also
 * cache records it was not asked for. The page tests take a member record and pass it a live page,
 * then compare the result with the page's own getters. The last tests repeat the basic lookups
 * through the metadata provider.
 */
#include "XamlTypeInfoProviderTestAccess.h"

#include "typeinfo/XamlMetaDataProvider.h"
#include "typeinfo/XamlTypeInfoProvider.h"
#include "typeinfo/XamlUserType.h"

#include "HeadlessHost.h"
#include "Views/WebViewPage.h"
#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {
namespace {

using Access = XamlTypeInfoProviderTestAccess;
using Velt::Desktop::Views::WebViewPage;
using Velt::Platform::Headless::FindElement;
using Velt::Platform::Headless::HeadlessHost;
using Velt::Platform::Headless::HeadlessWebEngine;
using Windows::Foundation::ArgumentException;
using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::InvalidOperationException;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::OverflowException;
using Windows::Foundation::try_as;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::Foundation::unbox;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Visibility;
using Windows::UI::Xaml::Markup::IXamlMember;
using Windows::UI::Xaml::Markup::IXamlType;
namespace Controls = Windows::UI::Xaml::Controls;

using Names = std::set<std::string>;

constexpr char const* PageName = "Velt.Desktop.Views.WebViewPage";
constexpr char const* BasePageName = "Windows.UI.Xaml.Controls.Page";

// Builds the key that GetMemberByLongName expects: "Source" becomes
// "Velt.Desktop.Views.WebViewPage.Source". The page record's own GetMember takes the short name
// instead.
std::string Long(std::string const& member) {
    return std::string(PageName) + "." + member;
}

// GoogleTest builds a new fixture for each test, so each one starts with empty caches and may
// check their exact contents.
class XamlTypeInfoProviderTest : public ::testing::Test {
protected:
    // Gives null both when the lookup fails and when the record is not a XamlUserType. The lookup
    // also puts the page and its base type into the caches, which matters to tests that check
    // them.
    std::shared_ptr<XamlUserType> PageRecord() {
        return std::dynamic_pointer_cast<XamlUserType>(provider->GetXamlTypeByName(PageName));
    }
    std::shared_ptr<IXamlMember> Member(std::string const& name) {
        return provider->GetMemberByLongName(Long(name));
    }
    Names CachedByName() { return Access::TypeNamesCachedByName(*provider); }
    Names CachedByType() { return Access::TypeNamesCachedByType(*provider); }
    Names CachedMembers() { return Access::CachedMembers(*provider); }

    // Declared first, so the host is installed before the other fixture members are made and is
    // released after them.
    std::shared_ptr<HeadlessHost> host = HeadlessHost::Install();
    std::shared_ptr<XamlTypeInfoProvider> provider = make<XamlTypeInfoProvider>();
};

TEST_F(XamlTypeInfoProviderTest, KnowsTheSevenTypesByNameAndByType) {
    struct Row {
        char const* name;
        TypeName type;
        // Whether the record is a XamlUserType; this holds for the page and System.Uri but not for
        // the other five.
        bool userType;
    };
    for (auto const& row : std::vector<Row>{
             {PageName, TypeOf<WebViewPage>(), true},
             {BasePageName, TypeOf<Controls::Page>(), false},
             {"Windows.UI.Xaml.Controls.UserControl", TypeOf<Controls::UserControl>(), false},
             {"System.Uri", TypeOf<Uri>(), true},
             {"Object", TypeOf<IInspectable>(), false},
             {"Boolean", TypeOf<bool>(), false},
             {"Windows.UI.Xaml.Visibility", TypeOf<Visibility>(), false},
         }) {
        SCOPED_TRACE(row.name);
        auto const byName = provider->GetXamlTypeByName(row.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->FullName(), row.name);
        EXPECT_EQ(byName->UnderlyingType(), row.type);
        EXPECT_EQ(std::dynamic_pointer_cast<XamlUserType>(byName) != nullptr, row.userType);
        // The lookup by type and the second lookup by name must both return the record made by the
        // first, not an equal copy.
        EXPECT_EQ(provider->GetXamlTypeByType(row.type), byName);
        EXPECT_EQ(provider->GetXamlTypeByName(row.name), byName);
    }
    // Exactly seven: the bases that the page and System.Uri bring in are rows of the table
    // themselves.
    EXPECT_EQ(CachedByName().size(), 7u);
    EXPECT_EQ(CachedByType(), CachedByName());
}

TEST_F(XamlTypeInfoProviderTest, TheSameRecordWhicheverWayItIsAskedForFirst) {
    auto const byType = provider->GetXamlTypeByType(TypeOf<WebViewPage>());
    EXPECT_EQ(provider->GetXamlTypeByName(PageName), byType);

    // A second registry is needed to try the other order, because the first one already has the
    // record cached. Both records are still held at the final comparison, so their addresses
    // differ only if the registries share nothing.
    auto const other = make<XamlTypeInfoProvider>();
    auto const byName = other->GetXamlTypeByName(PageName);
    EXPECT_EQ(other->GetXamlTypeByType(TypeOf<WebViewPage>()), byName);
    EXPECT_NE(byName, byType);
}

TEST_F(XamlTypeInfoProviderTest, NamesAreExactAndUnknownOnesAreNotCached) {
    // Near misses in case, namespace and leading space. The registry's names for the basic types
    // are "Boolean" and "Object", so the "System." forms are unknown to it.
    for (auto const* name : {"velt.desktop.views.webviewpage", "System.Boolean", "System.Object",
                             "boolean", "WebViewPage", " Boolean"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(provider->GetXamlTypeByName(name), nullptr);
    }
    EXPECT_EQ(provider->GetXamlTypeByType(TypeOf<int>()), nullptr);
    EXPECT_EQ(provider->GetXamlTypeByType(TypeOf<Controls::Frame>()), nullptr);
    EXPECT_TRUE(CachedByName().empty());
    EXPECT_TRUE(CachedByType().empty());

    // Asks for an unknown name again after a successful lookup, to show that a miss adds no null
    // entry beside the real one.
    EXPECT_NE(provider->GetXamlTypeByName("Boolean"), nullptr);
    EXPECT_EQ(provider->GetXamlTypeByName("System.Boolean"), nullptr);
    EXPECT_EQ(CachedByName(), Names{"Boolean"});
}

TEST_F(XamlTypeInfoProviderTest, AnEmptyNameAnswersNullWithoutTheLocksOrTheTables) {
    EXPECT_EQ(provider->GetXamlTypeByName(""), nullptr);
    EXPECT_EQ(provider->GetMemberByLongName(""), nullptr);
    // Both tables are still unfilled, so the empty names were answered before the step that fills
    // them.
    EXPECT_FALSE(Access::TablesFilled(*provider));

    // With both locks held elsewhere, empty names still answer at once.
    std::promise<void> held, release;
    // The locks are held by a thread of their own until release is signalled, and held tells the
    // test when both have been taken.
    std::thread holder([&] {
        std::lock_guard memberGuard(Access::MemberLock(*provider));
        std::lock_guard typeGuard(Access::TypeLock(*provider));
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    // Runs on another thread so that the wait below can time out if a lookup blocks, instead of
    // hanging the test.
    auto answer = std::async(std::launch::async, [&] {
        return provider->GetXamlTypeByName("") == nullptr &&
               provider->GetMemberByLongName("") == nullptr;
    });
    auto const status = answer.wait_for(std::chrono::seconds(5));
    // Release and join come before the assertion. If it failed first, the early return would
    // destroy a joinable thread, which ends the process, while a blocked lookup could never
    // finish.
    release.set_value();
    holder.join();
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_TRUE(answer.get());
}

TEST_F(XamlTypeInfoProviderTest, ThePageIsCachedAfterItsBaseType) {
    auto const page = PageRecord();
    ASSERT_NE(page, nullptr);
    // One lookup of the page leaves two records in each cache, since the record of its base type
    // is made along with it.
    EXPECT_EQ(CachedByName(), (Names{PageName, BasePageName}));
    EXPECT_EQ(CachedByType(), (Names{PageName, BasePageName}));

    auto const base = page->BaseType();
    EXPECT_EQ(base, provider->GetXamlTypeByName(BasePageName));
    // The base is a plain record that knows its name and type but not its own base, so the chain
    // ends here with an exception and not with null.
    EXPECT_EQ(std::dynamic_pointer_cast<XamlUserType>(base), nullptr);
    EXPECT_THROW(base->BaseType(), Windows::Foundation::NotImplementedException);
}

TEST_F(XamlTypeInfoProviderTest, ThePageRecordMakesPagesAndKnowsTheSevenMembers) {
    auto const page = PageRecord();
    EXPECT_TRUE(page->IsConstructible());
    EXPECT_TRUE(page->IsLocalType());
    EXPECT_FALSE(page->IsReturnTypeStub());
    EXPECT_EQ(page->ContentProperty(), nullptr);
    EXPECT_EQ(page->ItemType(), nullptr);
    EXPECT_EQ(page->KeyType(), nullptr);
    EXPECT_EQ(page->BoxedType(), nullptr);

    auto const first = page->ActivateInstance();
    auto const second = page->ActivateInstance();
    EXPECT_NE(std::dynamic_pointer_cast<WebViewPage>(first), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WebViewPage>(second), nullptr);
    // Each activation makes a new page, unlike the records, which are shared.
    EXPECT_NE(first, second);

    for (auto const* name : {"Source", "IsLoading", "IsLoadingVisibility", "IsShowingFailedMessage",
                             "FailedMesageVisibility", "IsBackEnabled", "IsForwardEnabled"}) {
        SCOPED_TRACE(name);
        auto const member = page->GetMember(name);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->Name(), name);
        EXPECT_EQ(page->GetMember(name), member);
        EXPECT_EQ(provider->GetMemberByLongName(Long(name)), member);
    }
    // The page record matches short names exactly: another case, a long name and a property that
    // is not in the table all give null.
    EXPECT_EQ(page->GetMember("isloading"), nullptr);
    EXPECT_EQ(page->GetMember(Long("IsLoading")), nullptr);
    EXPECT_EQ(page->GetMember("Content"), nullptr);

    // A repeated call has to be harmless.
    page->RunInitializer();
    page->RunInitializer();

    // Caught by hand instead of with EXPECT_THROW because the contents matter: the message is the
    // rejected text and the parameter name is the type's full name.
    try {
        page->CreateFromString("x");
        ADD_FAILURE() << "the page is not made from text";
    } catch (ArgumentException const& e) {
        EXPECT_EQ(e.Message(), "x");
        EXPECT_EQ(e.ParamName(), PageName);
    }
}

TEST_F(XamlTypeInfoProviderTest, TheAddressRecordIsAStubOverObject) {
    auto const uri =
        std::dynamic_pointer_cast<XamlUserType>(provider->GetXamlTypeByName("System.Uri"));
    ASSERT_NE(uri, nullptr);
    // Looking up System.Uri brings in the record for Object, its base, just as the page brings in
    // its own base.
    EXPECT_EQ(CachedByName(), (Names{"System.Uri", "Object"}));
    EXPECT_EQ(uri->BaseType(), provider->GetXamlTypeByName("Object"));
    EXPECT_TRUE(uri->IsReturnTypeStub());
    EXPECT_FALSE(uri->IsLocalType());
    EXPECT_FALSE(uri->IsConstructible());
    // The record has nothing to make an instance with, so activation throws; IsConstructible tells
    // a caller this beforehand.
    EXPECT_THROW(uri->ActivateInstance(), NullReferenceException);
    EXPECT_EQ(uri->GetMember("Source"), nullptr);
    EXPECT_EQ(uri->GetMember("AbsoluteUri"), nullptr);
    // The two misses on the stub have left nothing in the member cache.
    EXPECT_TRUE(CachedMembers().empty());
    try {
        uri->CreateFromString("http://www.velt.example/");
        ADD_FAILURE() << "no address is made from text here";
    } catch (ArgumentException const& e) {
        EXPECT_EQ(e.Message(), "http://www.velt.example/");
        EXPECT_EQ(e.ParamName(), "System.Uri");
    }
}

TEST_F(XamlTypeInfoProviderTest, TheSevenMembersAsTheTableHasThem) {
    struct Row {
        char const* name;
        char const* typeName;
        // True just for IsBackEnabled and IsForwardEnabled; the other five can be written.
        bool readOnly;
        bool userType;
    };
    for (auto const& row : std::vector<Row>{
             {"Source", "System.Uri", false, true},
             {"IsLoading", "Boolean", false, false},
             {"IsLoadingVisibility", "Windows.UI.Xaml.Visibility", false, false},
             {"IsShowingFailedMessage", "Boolean", false, false},
             {"FailedMesageVisibility", "Windows.UI.Xaml.Visibility", false, false},
             {"IsBackEnabled", "Boolean", true, false},
             {"IsForwardEnabled", "Boolean", true, false},
         }) {
        SCOPED_TRACE(row.name);
        auto const member = Member(row.name);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->Name(), row.name);
        EXPECT_EQ(member->IsReadOnly(), row.readOnly);
        EXPECT_FALSE(member->IsAttachable());
        EXPECT_FALSE(member->IsDependencyProperty());
        EXPECT_EQ(member->TargetType(), nullptr);
        auto const type = member->Type();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->FullName(), row.typeName);
        EXPECT_EQ(std::dynamic_pointer_cast<XamlUserType>(type) != nullptr, row.userType);
        // Asking again gives the same type record, because it comes from the registry's cache.
        EXPECT_EQ(member->Type(), type);
    }
    EXPECT_EQ(CachedMembers().size(), 7u);
}

TEST_F(XamlTypeInfoProviderTest, AMemberLookupCachesTheMemberAndThePageTypes) {
    // A short name, a wrong case and an unlisted property all miss, and the check below shows that
    // misses are not cached.
    EXPECT_EQ(provider->GetMemberByLongName("Source"), nullptr);
    EXPECT_EQ(provider->GetMemberByLongName(Long("source")), nullptr);
    EXPECT_EQ(provider->GetMemberByLongName(Long("Content")), nullptr);
    EXPECT_TRUE(CachedMembers().empty());

    auto const member = Member("IsBackEnabled");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(Member("IsBackEnabled"), member);
    // The member cache is keyed by long name.
    EXPECT_EQ(CachedMembers(), Names{Long("IsBackEnabled")});
    // Boolean, the member's type, is absent: finding a member caches the page and its base, but
    // the member's own type is looked up only when Type() is called.
    EXPECT_EQ(CachedByName(), (Names{PageName, BasePageName}));
    EXPECT_EQ(CachedByType(), (Names{PageName, BasePageName}));
}

TEST_F(XamlTypeInfoProviderTest, ARecordKeptAfterItsProviderIsGoneFailsCleanly) {
    auto const page = PageRecord();
    auto const member = Member("IsLoading");
    // The records do not keep their registry alive. Once it is gone, whatever has to look
    // something up through it throws.
    provider.reset();
    EXPECT_THROW(page->GetMember("IsLoading"), NullReferenceException);
    EXPECT_THROW(member->Type(), NullReferenceException);
    // What needs no provider still works.
    EXPECT_NE(page->ActivateInstance(), nullptr);
}

// Reading and writing a page through the member records.
class XamlTypeInfoProviderPageTest : public XamlTypeInfoProviderTest {
protected:
    // Made after the base fixture's members, so the host is already installed when the page is
    // built.
    std::shared_ptr<WebViewPage> page = make<WebViewPage>();

    // Records the page's announcements from now on.
    void Listen() {
        announced.clear();
        if (listening)
            return;
        // The handler is added once per fixture; a second one would record each change twice.
        // Later calls to Listen just empty the list.
        listening = true;
        page->add_PropertyChanged(
            [this](auto const&, auto const& e) { announced.push_back(e->PropertyName()); });
    }
    std::vector<std::string> announced;
    bool listening = false;
};

TEST_F(XamlTypeInfoProviderPageTest, SourceReadsAndWritesThePagesAddress) {
    auto const source = Member("Source");
    EXPECT_EQ(source->GetValue(page), page->Source());
    EXPECT_EQ(page->Source()->AbsoluteUri(), WebViewPage::DefaultUrl);

    // The later checks compare pointers, so the page must keep this very object and not one
    // rebuilt from its text.
    auto const address = std::make_shared<Uri>("http://www.velt.example/about");
    source->SetValue(page, address);
    EXPECT_EQ(page->Source(), address);
    EXPECT_EQ(source->GetValue(page), address);

    // Text is not turned into an address here: the write throws and the page keeps the one it had.
    EXPECT_THROW(source->SetValue(page, box("http://www.velt.example/")), InvalidCastException);
    EXPECT_EQ(page->Source(), address);

    // Null is a valid address and is stored as null, whereas the Boolean and Visibility members
    // turn null into a default value.
    source->SetValue(page, nullptr);
    EXPECT_EQ(page->Source(), nullptr);
    EXPECT_EQ(source->GetValue(page), nullptr);
}

TEST_F(XamlTypeInfoProviderPageTest, BooleanMembersConvertBeforeTheyStore) {
    for (auto const* name : {"IsLoading", "IsShowingFailedMessage"}) {
        SCOPED_TRACE(name);
        auto const member = Member(name);
        auto read = [&] { return unbox<bool>(member->GetValue(page)); };

        // The values alternate between true and false so that each write has to change the result:
        // null gives false, "TRUE" gives true whatever its case, 0.0 gives false, and Collapsed
        // gives true because its number is 1.
        member->SetValue(page, box(true));
        EXPECT_TRUE(read());
        member->SetValue(page, nullptr);
        EXPECT_FALSE(read());
        member->SetValue(page, box("TRUE"));
        EXPECT_TRUE(read());
        member->SetValue(page, box(0.0));
        EXPECT_FALSE(read());
        member->SetValue(page, box(Visibility::Collapsed));
        EXPECT_TRUE(read());

        // Conversion fails before anything is stored, so the true left by the Collapsed write is
        // still there after both exceptions.
        EXPECT_THROW(member->SetValue(page, std::make_shared<Uri>("http://www.velt.example/")),
                     InvalidCastException);
        EXPECT_THROW(member->SetValue(page, box("maybe")), InvalidCastException);
        EXPECT_TRUE(read());
    }
}

TEST_F(XamlTypeInfoProviderPageTest, AWriteGoesThroughThePagesOwnSetter) {
    // Starts from false so that the next write is a real change; this happens before Listen, so it
    // is not recorded.
    Member("IsLoading")->SetValue(page, box(false));
    Listen();
    Member("IsLoading")->SetValue(page, box(true));
    EXPECT_FALSE(announced.empty());
    EXPECT_EQ(announced.front(), "IsLoading");
    EXPECT_EQ(page->IsLoadingVisibility(), Visibility::Visible);

    // Writing the value the page already has announces nothing.
    Listen();
    // The text "True" converts to true, which the page already holds, so the comparison is made on
    // the converted value.
    Member("IsLoading")->SetValue(page, box("True"));
    EXPECT_TRUE(announced.empty());
}

TEST_F(XamlTypeInfoProviderPageTest, VisibilityMembersTakeAnyNumberWithoutARangeTest) {
    for (auto const* name : {"IsLoadingVisibility", "FailedMesageVisibility"}) {
        SCOPED_TRACE(name);
        auto const member = Member(name);
        auto read = [&] { return unbox<Visibility>(member->GetValue(page)); };

        // Null becomes 0, which is Visible, and the text "1" becomes Collapsed. The number 7 names
        // no Visibility value but is stored as it is.
        member->SetValue(page, box(Visibility::Collapsed));
        EXPECT_EQ(read(), Visibility::Collapsed);
        member->SetValue(page, nullptr);
        EXPECT_EQ(read(), Visibility::Visible);
        member->SetValue(page, box("1"));
        EXPECT_EQ(read(), Visibility::Collapsed);
        member->SetValue(page, box(std::int64_t{7}));
        EXPECT_EQ(static_cast<std::int32_t>(read()), 7);

        // Set to Collapsed first, so that a failed write falling back to Visible would be noticed.
        // 1 << 40 does not fit in 32 bits and overflows, and "Visible" fails because text is read
        // as a number, not as a value's name.
        member->SetValue(page, box(Visibility::Collapsed));
        EXPECT_THROW(member->SetValue(page, box(std::int64_t{1} << 40)), OverflowException);
        EXPECT_THROW(member->SetValue(page, box("Visible")), InvalidCastException);
        EXPECT_EQ(read(), Visibility::Collapsed);
    }
    EXPECT_EQ(page->IsLoadingVisibility(), Visibility::Collapsed);
    EXPECT_EQ(page->FailedMesageVisibility(), Visibility::Collapsed);
}

TEST_F(XamlTypeInfoProviderPageTest, BackAndForwardAreReadLiveAndCannotBeWritten) {
    auto const back = Member("IsBackEnabled");
    auto const forward = Member("IsForwardEnabled");
    EXPECT_FALSE(unbox<bool>(back->GetValue(page)));

    // Reaches the engine behind the page's web view so that the test can drive navigation itself.
    auto& engine = static_cast<HeadlessWebEngine&>(
        Velt::Platform::ElementAccess::Engine(*FindElement<Controls::WebView>(page)));
    // Finishes the first load and then a followed link, which leaves an earlier page to go back
    // to. The member record was fetched before this, so it must read the page at the time of the
    // call.
    Velt::Platform::ElementAccess::RaiseLoading(*page);
    engine.Finish();
    engine.FollowLink("http://www.velt.example/articles/1");
    engine.Finish();
    EXPECT_TRUE(page->IsBackEnabled());
    EXPECT_TRUE(unbox<bool>(back->GetValue(page)));
    EXPECT_EQ(unbox<bool>(forward->GetValue(page)), page->IsForwardEnabled());

    for (auto const& member : {back, forward}) {
        SCOPED_TRACE(member->Name());
        // Empties the list on each pass, so an announcement is charged to the member that caused
        // it.
        Listen();
        try {
            member->SetValue(page, box(false));
            ADD_FAILURE() << "a read-only member was written";
        } catch (InvalidOperationException const& e) {
            // The exception's text is just the name of the refused operation.
            EXPECT_STREQ(e.what(), "SetValue");
        }
        EXPECT_TRUE(announced.empty());
    }
    EXPECT_TRUE(page->IsBackEnabled());
}

TEST_F(XamlTypeInfoProviderPageTest, AccessorsRefuseOtherInstancesAndNull) {
    // The base class of the page is not enough: the accessors need a WebViewPage.
    auto const notAPage = make<Controls::Page>();
    for (auto const* name : {"Source", "IsLoading", "IsLoadingVisibility", "IsShowingFailedMessage",
                             "FailedMesageVisibility", "IsBackEnabled", "IsForwardEnabled"}) {
        SCOPED_TRACE(name);
        auto const member = Member(name);
        EXPECT_THROW(member->GetValue(notAPage), InvalidCastException);
        EXPECT_THROW(member->GetValue(box(1)), InvalidCastException);
        EXPECT_THROW(member->GetValue(nullptr), NullReferenceException);
        // Read-only members refuse any write with a different exception, as the previous test
        // shows, so the checks below do not apply to them.
        if (member->IsReadOnly())
            continue;
        // Null converts for all five writable members, so these two exceptions come from the
        // instance and not from the value.
        EXPECT_THROW(member->SetValue(notAPage, nullptr), InvalidCastException);
        EXPECT_THROW(member->SetValue(nullptr, nullptr), NullReferenceException);
        // The value is checked before the instance is used.
        EXPECT_THROW(member->SetValue(nullptr, make<Controls::Page>()), InvalidCastException);
    }
}

TEST(XamlMetaDataProvider, ForwardsToOneRegistryMadeOnFirstUse) {
    auto const host = HeadlessHost::Install();
    auto const metadata = make<XamlMetaDataProvider>();
    // Asking for the provider makes the registry, and the second call must return the same one.
    auto const& registry = metadata->Provider();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(metadata->Provider(), registry);

    // The explicit std::string picks the overload that looks up by name; the other overload takes
    // a TypeName.
    auto const byName = metadata->GetXamlType(std::string(PageName));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(metadata->GetXamlType(TypeOf<WebViewPage>()), byName);
    EXPECT_EQ(registry->GetXamlTypeByName(PageName), byName);
    EXPECT_EQ(metadata->GetXamlType(std::string("Unknown")), nullptr);
    EXPECT_EQ(metadata->GetXamlType(std::string()), nullptr);

    auto definitions = metadata->GetXmlnsDefinitions();
    EXPECT_TRUE(definitions.empty());
    // Adding to the returned list must not show up in the next answer.
    definitions.push_back({"using:Velt", "Velt"});
    EXPECT_TRUE(metadata->GetXmlnsDefinitions().empty());
}

TEST(XamlMetaDataProvider, TheFrameworksOwnNameForAnObjectsTypeFindsIt) {
    auto const host = HeadlessHost::Install();
    auto const metadata = make<XamlMetaDataProvider>();
    auto const page = make<WebViewPage>();
    // Takes the type from a live object instead of from the class, as a framework holding just an
    // instance would. Both ways must lead to the same table entry.
    auto const record = metadata->GetXamlType(Windows::Foundation::TypeOf(*page));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->FullName(), PageName);
}

} // namespace
} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
