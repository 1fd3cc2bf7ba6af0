/*
 * Checks the records behind the type table: system types that know little more than their name,
 * user types filled in through setters, members with their getter and setter, and the registry of
 * type initialisers. Most records are built directly with a null provider; where a member has to
 * be resolved, a real provider is made first and must stay alive for the lookup. Two of the
 * initialiser tests work on the process-wide registry, so they use types declared just for them.
 */
#include "typeinfo/TypeInitializers.h"
#include "typeinfo/XamlMember.h"
#include "typeinfo/XamlSystemBaseType.h"
#include "typeinfo/XamlTypeInfoProvider.h"
#include "typeinfo/XamlUserType.h"

#include "Windows.Foundation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {
namespace {

using Windows::Foundation::box;
using Windows::Foundation::DuplicateKeyException;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidOperationException;
using Windows::Foundation::make;
using Windows::Foundation::NotImplementedException;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::try_as;
using Windows::Foundation::TypeOf;
using Windows::Foundation::unbox;
using Windows::UI::Xaml::Markup::IXamlType;
using Windows::UI::Xaml::Markup::IXamlType2;

// Has no content, because the tests look only at its type and its identity.
struct Thing : IInspectable {};

TEST(XamlSystemBaseType, TellsItsNameAndTypeAndNothingElse) {
    auto const record = std::make_shared<XamlSystemBaseType>("Boolean", TypeOf<bool>());
    EXPECT_EQ(record->FullName(), "Boolean");
    EXPECT_EQ(record->UnderlyingType(), TypeOf<bool>());

    auto const thing = std::make_shared<Thing>();
    // Each question is wrapped in a function so that one loop can ask them all and name the one
    // that did not throw. The functions refer to record and thing, which both outlive the loop.
    std::vector<std::pair<char const*, std::function<void()>>> const questions = {
        {"BaseType", [&] { record->BaseType(); }},
        {"ContentProperty", [&] { record->ContentProperty(); }},
        {"GetMember", [&] { record->GetMember("IsLoading"); }},
        {"IsArray", [&] { record->IsArray(); }},
        {"IsCollection", [&] { record->IsCollection(); }},
        {"IsConstructible", [&] { record->IsConstructible(); }},
        {"IsDictionary", [&] { record->IsDictionary(); }},
        {"IsMarkupExtension", [&] { record->IsMarkupExtension(); }},
        {"IsBindable", [&] { record->IsBindable(); }},
        {"ItemType", [&] { record->ItemType(); }},
        {"KeyType", [&] { record->KeyType(); }},
        {"ActivateInstance", [&] { record->ActivateInstance(); }},
        {"AddToMap", [&] { record->AddToMap(thing, thing, thing); }},
        {"AddToVector", [&] { record->AddToVector(thing, thing); }},
        {"RunInitializer", [&] { record->RunInitializer(); }},
        {"CreateFromString", [&] { record->CreateFromString("True"); }},
        {"IsReturnTypeStub", [&] { record->IsReturnTypeStub(); }},
        {"IsLocalType", [&] { record->IsLocalType(); }},
    };
    for (auto const& [name, ask] : questions) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ask(), NotImplementedException);
    }
    // The wider interface is not offered at all, so code that wants a boxed type has to expect
    // null from this cast.
    EXPECT_EQ(try_as<IXamlType2>(std::shared_ptr<IXamlType>(record)), nullptr);
}

TEST(XamlUserType, AnswersFromWhatTheProviderSetUp) {
    auto const base = std::make_shared<XamlSystemBaseType>("Object", TypeOf<IInspectable>());
    auto const record =
        std::make_shared<XamlUserType>(nullptr, "Test.Thing", TypeOf<Thing>(), base);

    EXPECT_EQ(record->BaseType(), base);
    for (auto const flag :
         {record->IsArray(), record->IsCollection(), record->IsConstructible(),
          record->IsDictionary(), record->IsMarkupExtension(), record->IsBindable(),
          record->IsReturnTypeStub(), record->IsLocalType()})
        EXPECT_FALSE(flag);
    // A record with no members never needs its provider to say so.
    EXPECT_EQ(record->GetMember("Source"), nullptr);
    // Without its function each of these calls fails instead of silently doing nothing.
    EXPECT_THROW(record->ActivateInstance(), NullReferenceException);
    EXPECT_THROW(record->AddToVector(nullptr, nullptr), NullReferenceException);
    EXPECT_THROW(record->AddToMap(nullptr, nullptr, nullptr), NullReferenceException);

    record->SetIsArray();
    record->SetIsMarkupExtension();
    record->SetIsBindable();
    record->SetIsReturnTypeStub();
    record->SetIsLocalType();
    std::vector<std::shared_ptr<IInspectable>> added;
    // There is no separate setter call for IsConstructible, IsCollection and IsDictionary: they
    // were false above and turn true once the record has an activator and the two add functions.
    record->Activator([] { return std::make_shared<Thing>(); });
    record->CollectionAdd([&](auto const& instance, auto const& item) {
        added.insert(added.end(), {instance, item});
    });
    record->DictionaryAdd([&](auto const& instance, auto const& key, auto const& item) {
        added.insert(added.end(), {instance, key, item});
    });
    for (auto const flag :
         {record->IsArray(), record->IsCollection(), record->IsConstructible(),
          record->IsDictionary(), record->IsMarkupExtension(), record->IsBindable(),
          record->IsReturnTypeStub(), record->IsLocalType()})
        EXPECT_TRUE(flag);

    auto const first = record->ActivateInstance();
    EXPECT_NE(std::dynamic_pointer_cast<Thing>(first), nullptr);
    // first is still held, so its address cannot be reused, and a different pointer proves that a
    // new object was made.
    EXPECT_NE(record->ActivateInstance(), first);
    auto const a = box(1), b = box(2), c = box(3);
    record->AddToVector(a, b);
    record->AddToMap(a, b, c);
    // Both add functions write to the same list, so this checks the arguments and their order at
    // once: a and b from the vector call, then a, b and c from the map call.
    EXPECT_EQ(added, (std::vector<std::shared_ptr<IInspectable>>{a, b, a, b, c}));
}

TEST(XamlUserType, OffersIXamlType2WithItsBoxedType) {
    auto const record =
        std::make_shared<XamlUserType>(nullptr, "Test.Thing", TypeOf<Thing>(), nullptr);
    // The pointer is taken before a boxed type is set, so the last check shows that it still leads
    // to the same record and sees the later change.
    auto const asType2 = try_as<IXamlType2>(std::shared_ptr<IXamlType>(record));
    ASSERT_NE(asType2, nullptr);
    EXPECT_EQ(asType2->BoxedType(), nullptr);
    auto const boxed = std::make_shared<XamlSystemBaseType>("Int32", TypeOf<int>());
    record->SetBoxedType(boxed);
    EXPECT_EQ(asType2->BoxedType(), boxed);
}

TEST(XamlUserType, MembersAreFoundByShortNameAndTheContentPropertyByFullName) {
    // Held in a local to the end of the test, because the record does not keep its provider alive.
    auto const provider = make<XamlTypeInfoProvider>();
    auto const record = std::make_shared<XamlUserType>(provider, "Velt.Desktop.Views.WebViewPage",
                                                       TypeOf<Thing>(), nullptr);
    record->AddMemberName("Source");
    EXPECT_THROW(record->AddMemberName("Source"), DuplicateKeyException);
    auto const member = record->GetMember("Source");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Name(), "Source");
    // Member names are compared with letter case, unlike enumeration names in text, and the full
    // name is not accepted here either.
    EXPECT_EQ(record->GetMember("source"), nullptr);
    EXPECT_EQ(record->GetMember("Velt.Desktop.Views.WebViewPage.Source"), nullptr);
    EXPECT_EQ(record->GetMember(""), nullptr);

    // The content property is named in full and found through the provider by that name.
    record->SetContentPropertyName("Velt.Desktop.Views.WebViewPage.Source");
    // This compares pointers: the short name and the full name have to lead to one shared member
    // object, not to two equal ones.
    EXPECT_EQ(record->ContentProperty(), member);
}

TEST(XamlUserType, ARecordWhoseProviderIsGoneFailsInsteadOfReachingIt) {
    auto provider = make<XamlTypeInfoProvider>();
    auto const record = std::make_shared<XamlUserType>(provider, "Velt.Desktop.Views.WebViewPage",
                                                       TypeOf<Thing>(), nullptr);
    record->AddMemberName("Source");
    auto const member = std::make_shared<XamlMember>(provider, "Source", "System.Uri");
    // Neither the record nor the member owns the provider, so this destroys it. The calls below
    // have to notice that and throw instead of using a dangling pointer.
    provider.reset();

    EXPECT_THROW(record->GetMember("Source"), NullReferenceException);
    // No item type was ever set, yet the question still goes to the provider. A record without
    // members, by contrast, answers GetMember with null and needs no provider.
    EXPECT_THROW(record->ItemType(), NullReferenceException);
    EXPECT_THROW(member->Type(), NullReferenceException);
}

namespace initializer {
// These types are only keys for the registry. A test that registers with the process-wide one
// needs a key of its own, because a second registration for the same type is refused.
struct Once {};
struct FailsFirst {};
struct Unregistered {};
} // namespace initializer

TEST(XamlUserType, RunInitializerRunsTheTypesInitialisationOnce) {
    int runs = 0;
    TypeInitializers::ForProcess().Register(TypeOf<initializer::Once>(), [&] { ++runs; });
    XamlUserType record(nullptr, "Test.Once", TypeOf<initializer::Once>(), nullptr);
    record.RunInitializer();
    record.RunInitializer();
    // A new record for the same type runs nothing, since the registry remembers by type what has
    // been done, not the record.
    XamlUserType{nullptr, "Test.Once", TypeOf<initializer::Once>(), nullptr}.RunInitializer();
    EXPECT_EQ(runs, 1);
    // A second registration is refused even after the first function has run.
    EXPECT_THROW(TypeInitializers::ForProcess().Register(TypeOf<initializer::Once>(), [] {}),
                 DuplicateKeyException);

    // A type with no registered initialiser is no error; the test passes if this call simply
    // returns.
    XamlUserType{nullptr, "Test.None", TypeOf<initializer::Unregistered>(), nullptr}
        .RunInitializer();
}

TEST(XamlUserType, AnInitialisationThatFailedRunsAgain) {
    int attempts = 0;
    TypeInitializers::ForProcess().Register(TypeOf<initializer::FailsFirst>(), [&] {
        if (++attempts == 1)
            throw std::runtime_error("not yet");
    });
    XamlUserType record(nullptr, "Test.FailsFirst", TypeOf<initializer::FailsFirst>(), nullptr);
    // The exception reaches the caller and the type does not count as initialised. The second call
    // therefore runs the function again and succeeds, and the third does nothing, which makes two
    // attempts.
    EXPECT_THROW(record.RunInitializer(), std::runtime_error);
    record.RunInitializer();
    record.RunInitializer();
    EXPECT_EQ(attempts, 2);
}

// An initialiser that needs its own type again, as a static member of the type being set up
// would: the nested request returns at once and the outer run completes the work.
TEST(TypeInitializers, ARequestFromInsideTheRunningInitializerReturnsAtOnce) {
    // A registry separate from the process-wide one, so Once can be registered here whether or not
    // another test has registered it there.
    TypeInitializers registry;
    std::vector<std::string> log;
    registry.Register(TypeOf<initializer::Once>(), [&] {
        log.push_back("begin");
        // The registry has to know that this type is already being set up. Running the function
        // again would recurse without end, and waiting for it to finish would wait for this very
        // call.
        registry.Run(TypeOf<initializer::Once>());
        log.push_back("end");
    });
    registry.Run(TypeOf<initializer::Once>());
    registry.Run(TypeOf<initializer::Once>());
    // One pair of entries shows two things: the nested request did not start the function again,
    // and neither did the second outer call.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
}

TEST(XamlMember, GetValueAndSetValueNeedTheirFunction) {
    XamlMember member(nullptr, "IsLoading", "Boolean");
    EXPECT_EQ(member.Name(), "IsLoading");
    EXPECT_FALSE(member.IsAttachable());
    EXPECT_FALSE(member.IsDependencyProperty());
    EXPECT_FALSE(member.IsReadOnly());

    std::shared_ptr<IInspectable> const instance = std::make_shared<Thing>();
    // The missing function is reported in the same way for a null target and a real one, so the
    // target plays no part in this error.
    for (auto const& candidate : {std::shared_ptr<IInspectable>(), instance}) {
        try {
            member.GetValue(candidate);
            ADD_FAILURE() << "GetValue without a getter";
        } catch (InvalidOperationException const& e) {
            // The message is the name of the refused operation, which tells a missing getter from
            // a missing setter.
            EXPECT_STREQ(e.what(), "GetValue");
        }
        try {
            member.SetValue(candidate, box(true));
            ADD_FAILURE() << "SetValue without a setter";
        } catch (InvalidOperationException const& e) {
            EXPECT_STREQ(e.what(), "SetValue");
        }
    }

    std::vector<std::shared_ptr<IInspectable>> seen;
    auto const value = box(true);
    member.Getter([&](auto const& target) {
        seen.push_back(target);
        return value;
    });
    member.Setter([&](auto const& target, auto const& written) {
        seen.insert(seen.end(), {target, written});
    });
    // Only a missing setter refuses a write.
    member.SetIsReadOnly();
    EXPECT_TRUE(member.IsReadOnly());
    EXPECT_EQ(member.GetValue(instance), value);
    member.SetValue(instance, value);
    // The getter adds one entry and the setter two. The pointers are equal, so target and value
    // pass through the member as the same objects, with no conversion to the type it names.
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<IInspectable>>{instance, instance, value}));

    member.SetIsAttachable();
    member.SetIsDependencyProperty();
    EXPECT_TRUE(member.IsAttachable());
    EXPECT_TRUE(member.IsDependencyProperty());
}

} // namespace
} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
