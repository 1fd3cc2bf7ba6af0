// The page's hot paths: announcing a change, carrying one change through the compiled bindings
// to its element, the full update of the bindings, and the coupled loading-flag setter.

#include "AllocationCounter.h"
#include "QuietHost.h"

#include "Views/WebViewPage.h"
#include "WebViewPageTestAccess.h"

#include "Windows.UI.Xaml.Controls.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using Velt::Bench::AllocationCounter;
using Velt::Bench::QuietHost;
using Velt::Desktop::Views::WebViewPage;
using Velt::Desktop::Views::WebViewPageTestAccess;
using Windows::Foundation::IInspectable;
using Windows::UI::Xaml::Visibility;
using Windows::UI::Xaml::Data::PropertyChangedEventArgs;

// A page made as the frame makes it; `shown` raises its first Loading, which makes the bindings
// live, so that every change from then on reaches the elements.
struct PageUnderTest {
    explicit PageUnderTest(bool shown)
        : host(QuietHost::Install()), page(Windows::Foundation::make<WebViewPage>()) {
        if (shown)
            Velt::Platform::ElementAccess::RaiseLoading(*page);
    }
    std::shared_ptr<QuietHost> host;
    std::shared_ptr<WebViewPage> page;
};

Visibility Flip(Visibility value) {
    return value == Visibility::Visible ? Visibility::Collapsed : Visibility::Visible;
}

// The loading panel: the bound element of the IsLoadingVisibility binding.
std::shared_ptr<Windows::UI::Xaml::Controls::StackPanel> LoadingPanel(WebViewPage const& page) {
    auto const bindings = WebViewPageTestAccess::ConcreteBindingsOf(page);
    return bindings ? WebViewPageTestAccess::Element<11>(*bindings) : nullptr;
}

// One announcement by the page, to `handlers` handlers that do nothing; the bindings are not
// listening. A name longer than the short-string buffer shows what copying it into the argument
// costs.
void Announce(benchmark::State& state, std::string const& name) {
    PageUnderTest under(false);
    auto const count = state.range(0);
    for (std::int64_t i = 0; i < count; ++i)
        under.page->add_PropertyChanged([](std::shared_ptr<IInspectable> const&,
                                           std::shared_ptr<PropertyChangedEventArgs> const& e) {
            benchmark::DoNotOptimize(e);
        });
    AllocationCounter allocations;
    for (auto _ : state)
        WebViewPageTestAccess::Announce(*under.page, name);
    allocations.Report(state);
}

void BM_Announce(benchmark::State& state) {
    Announce(state, "IsLoadingVisibility");
}
BENCHMARK(BM_Announce)->ArgName("handlers")->Arg(0)->Arg(1)->Arg(4);

void BM_Announce_ShortName(benchmark::State& state) {
    Announce(state, "Source");
}
BENCHMARK(BM_Announce_ShortName)->ArgName("handlers")->Arg(1);

// A change of one property through its public setter, carried by the live bindings to the
// loading panel: announce, dispatch by name, apply.
void BM_BindingChange_IsLoadingVisibility(benchmark::State& state) {
    PageUnderTest under(true);
    auto const panel = LoadingPanel(*under.page);
    AllocationCounter allocations;
    for (auto _ : state)
        under.page->IsLoadingVisibility(Flip(under.page->IsLoadingVisibility()));
    allocations.Report(state);
    if (!panel || panel->Visibility() != under.page->IsLoadingVisibility())
        state.SkipWithError("the change did not reach the loading panel");
}
BENCHMARK(BM_BindingChange_IsLoadingVisibility);

// The same dispatch and apply without the setter: the page announces a name it already holds,
// so the bindings look the name up and store the same value again.
void BM_BindingDispatch_IsLoadingVisibility(benchmark::State& state) {
    PageUnderTest under(true);
    std::string const name = "IsLoadingVisibility";
    AllocationCounter allocations;
    for (auto _ : state)
        WebViewPageTestAccess::Announce(*under.page, name);
    allocations.Report(state);
}
BENCHMARK(BM_BindingDispatch_IsLoadingVisibility);

// The full update that the page's first Loading runs: the subscription is moved to the page
// again and all six bindings are applied, the web view's address among them.
void BM_Bindings_FullUpdate(benchmark::State& state) {
    PageUnderTest under(true);
    auto const bindings = WebViewPageTestAccess::BindingsOf(*under.page);
    AllocationCounter allocations;
    for (auto _ : state)
        bindings->Update();
    allocations.Report(state);
    if (WebViewPageTestAccess::SubscriberCount(*under.page) != 1)
        state.SkipWithError("the full update left other than one subscription");
}
BENCHMARK(BM_Bindings_FullUpdate);

// The loading flag raised and lowered again through the coupled setter: each direction changes
// IsLoading and IsLoadingVisibility and checks the failure flag. Without a listener nothing
// should be announced at all; with the bindings live, the ring and the loading panel follow.
void BM_IsLoading_RoundTrip(benchmark::State& state) {
    bool const listening = state.range(0) != 0;
    PageUnderTest under(listening);
    under.page->IsLoading(false);
    AllocationCounter allocations;
    for (auto _ : state) {
        under.page->IsLoading(true);
        under.page->IsLoading(false);
    }
    allocations.Report(state);
}
BENCHMARK(BM_IsLoading_RoundTrip)->ArgName("listening")->Arg(0)->Arg(1);

} // namespace
