/*
 * Races threads against a registry of type and member records to show that each record is made
 * once and then shared. The worker threads wait at a barrier, make their lookups together and
 * write into slots of their own, so the results need no lock; the checks run on the main thread
 * after the joins. The first test repeats this on fresh registries, the second goes through the
 * metadata provider, and the last races the run-once initialiser of a single record.
 */
#include "XamlTypeInfoProviderTestAccess.h"

#include "typeinfo/TypeInitializers.h"
#include "typeinfo/XamlMetaDataProvider.h"
#include "typeinfo/XamlTypeInfoProvider.h"
#include "typeinfo/XamlUserType.h"

#include "HeadlessHost.h"
#include "Views/WebViewPage.h"
#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {
namespace {

using Access = XamlTypeInfoProviderTestAccess;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::UI::Xaml::Markup::IXamlMember;
using Windows::UI::Xaml::Markup::IXamlType;

struct Entry {
    std::string name;
    TypeName type;
};

// The page must stay first, because the threads later take entry 0 as the record to ask for
// members. The base types of the page and of System.Uri are in the table too, so looking
// everything up caches these seven records and no others.
std::vector<Entry> const& Types() {
    static std::vector<Entry> const types = {
        {"Velt.Desktop.Views.WebViewPage", TypeOf<Velt::Desktop::Views::WebViewPage>()},
        {"Windows.UI.Xaml.Controls.Page", TypeOf<Windows::UI::Xaml::Controls::Page>()},
        {"Windows.UI.Xaml.Controls.UserControl",
         TypeOf<Windows::UI::Xaml::Controls::UserControl>()},
        {"System.Uri", TypeOf<Windows::Foundation::Uri>()},
        {"Object", TypeOf<IInspectable>()},
        {"Boolean", TypeOf<bool>()},
        {"Windows.UI.Xaml.Visibility", TypeOf<Windows::UI::Xaml::Visibility>()},
    };
    return types;
}

// Must be as long as Types(), because the threads use one index for both tables; each has seven
// entries.
std::vector<std::string> const& Members() {
    static std::vector<std::string> const members = {
        "Source",
        "IsLoading",
        "IsLoadingVisibility",
        "IsShowingFailedMessage",
        "FailedMesageVisibility",
        "IsBackEnabled",
        "IsForwardEnabled",
    };
    return members;
}

// Every thread asks for every entry in its own order, mixing lookups by name, by type, of
// members by long name and of members through the page's record, all starting together on a
// fresh registry. Each thread keeps what it got; afterwards all threads must have got the same
// record for each entry, and the caches must hold exactly one record per entry.
TEST(XamlTypeInfoProviderConcurrency, FirstLookupsFromManyThreadsMakeOneRecordPerEntry) {
    constexpr int Threads = 8;
    constexpr int Rounds = 20;

    for (int round = 0; round < Rounds; ++round) {
        // A new registry for each round, because only first lookups can race to make a record; a
        // used registry would answer from its caches.
        auto const provider = make<XamlTypeInfoProvider>();
        struct Seen {
            std::vector<std::shared_ptr<IXamlType>> byName, byType;
            std::vector<std::shared_ptr<IXamlMember>> byLongName, throughPage;
        };
        // Sized before the threads start, so the elements do not move while threads hold
        // references to them.
        std::vector<Seen> seen(Threads);
        std::barrier start(Threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            // t is copied because the loop goes on changing it while the threads run. The rest is
            // shared by reference and lives until after the joins.
            threads.emplace_back([&, t] {
                auto& mine = seen[static_cast<std::size_t>(t)];
                auto const n = Types().size();
                mine.byName.resize(n);
                mine.byType.resize(n);
                mine.byLongName.resize(Members().size());
                mine.throughPage.resize(Members().size());
                // The result vectors are sized before the wait, so that allocation does not spread
                // out the first lookups.
                start.arrive_and_wait();
                for (std::size_t step = 0; step < n; ++step) {
                    // Each thread walks the tables from a different place and in a different mix.
                    auto const i = (step + static_cast<std::size_t>(t)) % n;
                    // Threads 0 and 7 both begin at entry 0, since 7 % 7 is 0, but 0 % 3 is 0 and
                    // 7 % 3 is 1. So one asks for the member Source first while the other asks for
                    // the page by name.
                    switch ((step + static_cast<std::size_t>(t)) % 3) {
                    case 0:
                        mine.byLongName[i] = provider->GetMemberByLongName(
                            "Velt.Desktop.Views.WebViewPage." + Members()[i]);
                        mine.byType[i] = provider->GetXamlTypeByType(Types()[i].type);
                        mine.byName[i] = provider->GetXamlTypeByName(Types()[i].name);
                        break;
                    case 1:
                        mine.byName[i] = provider->GetXamlTypeByName(Types()[i].name);
                        mine.byLongName[i] = provider->GetMemberByLongName(
                            "Velt.Desktop.Views.WebViewPage." + Members()[i]);
                        mine.byType[i] = provider->GetXamlTypeByType(Types()[i].type);
                        break;
                    default:
                        mine.byType[i] = provider->GetXamlTypeByType(Types()[i].type);
                        mine.byName[i] = provider->GetXamlTypeByName(Types()[i].name);
                        mine.byLongName[i] = provider->GetMemberByLongName(
                            "Velt.Desktop.Views.WebViewPage." + Members()[i]);
                        break;
                    }
                }
                auto const page = provider->GetXamlTypeByName(Types()[0].name);
                for (std::size_t i = 0; i < Members().size(); ++i)
                    mine.throughPage[i] = page->GetMember(Members()[i]);
            });
        }
        for (auto& thread : threads)
            thread.join();

        for (std::size_t i = 0; i < Types().size(); ++i) {
            SCOPED_TRACE(Types()[i].name);
            // Thread 0's answer is the yardstick. The null check comes first because eight null
            // answers would also agree with each other.
            auto const record = seen[0].byName[i];
            ASSERT_NE(record, nullptr);
            for (auto const& mine : seen) {
                EXPECT_EQ(mine.byName[i], record);
                EXPECT_EQ(mine.byType[i], record);
            }
        }
        for (std::size_t i = 0; i < Members().size(); ++i) {
            SCOPED_TRACE(Members()[i]);
            auto const member = seen[0].byLongName[i];
            ASSERT_NE(member, nullptr);
            for (auto const& mine : seen) {
                EXPECT_EQ(mine.byLongName[i], member);
                EXPECT_EQ(mine.throughPage[i], member);
            }
        }
        // The counts catch what the pointer checks cannot: a cached name that is in neither table.
        EXPECT_EQ(Access::TypeNamesCachedByName(*provider).size(), Types().size());
        EXPECT_EQ(Access::TypeNamesCachedByType(*provider).size(), Types().size());
        EXPECT_EQ(Access::CachedMembers(*provider).size(), Members().size());
        // Stops at the first failing round, so one fault is not reported up to twenty times.
        if (HasFailure())
            return;
    }
}

// The registry behind the metadata provider is made once, whichever thread asks first.
TEST(XamlTypeInfoProviderConcurrency, TheMetadataProviderMakesOneRegistry) {
    constexpr int Threads = 8;
    auto const metadata = make<XamlMetaDataProvider>();
    std::vector<std::shared_ptr<IXamlType>> seen(Threads);
    std::barrier start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Odd threads ask by name and even ones by type, so both overloads race to make the
            // registry.
            seen[static_cast<std::size_t>(t)] = t % 2
                                                    ? metadata->GetXamlType(std::string("Boolean"))
                                                    : metadata->GetXamlType(TypeOf<bool>());
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (auto const& record : seen)
        EXPECT_EQ(record, seen[0]);
    // Records belong to one registry, so an equal pointer shows that the threads used the same
    // registry that Provider() returns.
    EXPECT_EQ(metadata->Provider()->GetXamlTypeByName("Boolean"), seen[0]);
}

// A type of its own, so that the slow initialiser registered below is tied to no type used
// elsewhere.
struct SlowToInitialize {};

// However many threads ask at once, the initialisation runs once, and none of them goes on
// before it has finished, even while the running one asks for it again itself.
TEST(XamlTypeInfoProviderConcurrency, ATypeIsInitialisedOnceAcrossThreads) {
    constexpr int Threads = 8;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    XamlUserType record(nullptr, "Test.SlowToInitialize", TypeOf<SlowToInitialize>(), nullptr);
    TypeInitializers::ForProcess().Register(TypeOf<SlowToInitialize>(), [&] {
        runs.fetch_add(1);
        // Asks again on the thread that is already initialising. This call has to return at once,
        // because the outer run cannot finish until it does.
        record.RunInitializer();
        // Keeps the run open long enough for the other threads to arrive in the middle of it;
        // without the pause, one let through early could go unnoticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished.store(true);
    });
    std::atomic<int> sawUnfinished{0};
    std::barrier start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            record.RunInitializer();
            // finished is set last in the initialiser, so reading false here means RunInitializer
            // returned to this thread too soon.
            if (!finished.load())
                sawUnfinished.fetch_add(1);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(sawUnfinished.load(), 0);
}

} // namespace
} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
