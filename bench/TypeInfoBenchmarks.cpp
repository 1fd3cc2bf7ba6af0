// The type information the framework asks for: cached type lookups by name and by type, a cached
// member lookup, a first lookup on a registry that has made nothing yet, and reading enumeration
// names from markup text.

#include "AllocationCounter.h"

#include "Views/WebViewPage.h"
#include "typeinfo/XamlTypeInfoProvider.h"
#include "typeinfo/XamlUserType.h"

#include "Windows.Foundation.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using Velt::Bench::AllocationCounter;
using Velt::Desktop::Velt_Desktop_XamlTypeInfo::XamlTypeInfoProvider;
using Velt::Desktop::Velt_Desktop_XamlTypeInfo::XamlUserType;
using Velt::Desktop::Views::WebViewPage;
using Windows::Foundation::make;

std::string const PageTypeName = "Velt.Desktop.Views.WebViewPage";
std::string const IsLoadingMember = "Velt.Desktop.Views.WebViewPage.IsLoading";

void BM_TypeLookup_ByName_Cached(benchmark::State& state) {
    auto const provider = make<XamlTypeInfoProvider>();
    auto const expected = provider->GetXamlTypeByName(PageTypeName);
    AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(provider->GetXamlTypeByName(PageTypeName));
    allocations.Report(state);
    if (!expected)
        state.SkipWithError("the page's type is not registered");
}
BENCHMARK(BM_TypeLookup_ByName_Cached);

void BM_TypeLookup_ByType_Cached(benchmark::State& state) {
    auto const provider = make<XamlTypeInfoProvider>();
    auto const type = Windows::Foundation::TypeOf<WebViewPage>();
    auto const expected = provider->GetXamlTypeByType(type);
    AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(provider->GetXamlTypeByType(type));
    allocations.Report(state);
    if (!expected)
        state.SkipWithError("the page's type is not registered");
}
BENCHMARK(BM_TypeLookup_ByType_Cached);

void BM_MemberLookup_Cached(benchmark::State& state) {
    auto const provider = make<XamlTypeInfoProvider>();
    auto const expected = provider->GetMemberByLongName(IsLoadingMember);
    AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(provider->GetMemberByLongName(IsLoadingMember));
    allocations.Report(state);
    if (!expected)
        state.SkipWithError("the page's IsLoading member is not registered");
}
BENCHMARK(BM_MemberLookup_Cached);

// A registry made, asked for the page once (which fills the tables and makes the records of the
// page and of its base type) and dropped; the baseline below is the same without the lookup.
void BM_TypeLookup_FirstOnFreshRegistry(benchmark::State& state) {
    AllocationCounter allocations;
    for (auto _ : state) {
        auto const provider = make<XamlTypeInfoProvider>();
        benchmark::DoNotOptimize(provider->GetXamlTypeByName(PageTypeName));
    }
    allocations.Report(state);
}
BENCHMARK(BM_TypeLookup_FirstOnFreshRegistry);

void BM_FreshRegistry_Baseline(benchmark::State& state) {
    AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(make<XamlTypeInfoProvider>());
    allocations.Report(state);
}
BENCHMARK(BM_FreshRegistry_Baseline);

// Three names OR-ed together, each found by its exact name.
void BM_CreateFromString_ThreeEnumNames(benchmark::State& state) {
    auto const provider = make<XamlTypeInfoProvider>();
    auto const record = make<XamlUserType>(provider, "Velt.Bench.Sides",
                                           Windows::Foundation::TypeOf<std::int32_t>(), nullptr);
    record->AddEnumValue(std::string("Left"), Windows::Foundation::box<std::int32_t>(1));
    record->AddEnumValue(std::string("Top"), Windows::Foundation::box<std::int32_t>(2));
    record->AddEnumValue(std::string("Right"), Windows::Foundation::box<std::int32_t>(4));
    std::string const input = "Left, Top, Right";
    AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(record->CreateFromString(input));
    allocations.Report(state);
    if (Windows::Foundation::unbox<std::int32_t>(record->CreateFromString(input)) != 7)
        state.SkipWithError("the three names did not give 7");
}
BENCHMARK(BM_CreateFromString_ThreeEnumNames);

} // namespace
