// Markup from outside: any bytes either load into a component or fail as a markup error that
// names the file and a line of it, and a failed load leaves the component untouched. The same
// bytes as the page's own markup either give a page that survives its first load and every report
// of its web engines, or fail with the errors the page's connectors raise for elements of the
// wrong kind or missing.
#include "Check.h"
#include "Views/WebViewPage.h"

#include "HeadlessHost.h"
#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Markup.h"
#include "Windows.UI.Xaml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Fuzz::Check;

using Velt::Platform::PackageFiles;
using Velt::Platform::Headless::HeadlessHost;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;
using Windows::UI::Xaml::Markup::IComponentConnector;
using Windows::UI::Xaml::Markup::IComponentConnector2;
using Windows::UI::Xaml::Markup::XamlParseException;

constexpr char const* FuzzedPath = "Fuzz/Page.xaml";
constexpr char const* FuzzedAddress = "ms-appx:///Fuzz/Page.xaml";

std::shared_ptr<HeadlessHost>& Host() {
    static std::shared_ptr<HeadlessHost> host;
    return host;
}

// Whatever the loader hands over, in the order it does. Plain pointers: the page itself is among
// them, and must not own itself.
struct Handed {
    std::vector<IInspectable*> connected;
    std::vector<IInspectable*> bindingRoots;
    std::vector<IInspectable*> bound;
};

struct BindingConnector final : IComponentConnector {
    explicit BindingConnector(Handed& handed) : handed(handed) {}
    void Connect(std::int32_t, std::shared_ptr<IInspectable> const& target) override {
        handed.bound.push_back(target.get());
    }
    Handed& handed;
};

// A page that connects everything it is offered.
struct RecordingPage final : Windows::UI::Xaml::Controls::Page,
                             IComponentConnector,
                             IComponentConnector2 {
    void Connect(std::int32_t, std::shared_ptr<IInspectable> const& target) override {
        handed.connected.push_back(target.get());
    }
    std::shared_ptr<IComponentConnector>
    GetBindingConnector(std::int32_t, std::shared_ptr<IInspectable> const& target) override {
        handed.bindingRoots.push_back(target.get());
        return std::make_shared<BindingConnector>(handed);
    }
    Handed handed;
};

void LoadIntoARecordingPage(std::string const& markup) {
    PackageFiles::Override(FuzzedPath, markup);
    auto const page = make<RecordingPage>();
    try {
        Windows::UI::Xaml::Application::LoadComponent(
            page, make<Windows::Foundation::Uri>(FuzzedAddress));
    } catch (XamlParseException const& e) {
        Check(e.Address() == FuzzedAddress);
        auto const lines = std::count(markup.begin(), markup.end(), '\n') + 1;
        Check(e.Line() >= 0 && e.Line() <= lines);
        // Nothing reached the component: the tree is built in full before any of it is handed
        // over.
        Check(!page->Content() && page->Name().empty() &&
              page->Visibility() == Windows::UI::Xaml::Visibility::Visible);
        Check(page->handed.connected.empty() && page->handed.bindingRoots.empty() &&
              page->handed.bound.empty());
        return;
    }
    // What the component was handed is the component or part of its new content.
    std::vector<IInspectable*> tree;
    for (auto const& element : Velt::Platform::Headless::FindElements<IInspectable>(page))
        tree.push_back(element.get());
    auto const inTree = [&](std::vector<IInspectable*> const& objects) {
        return std::all_of(objects.begin(), objects.end(), [&](IInspectable* object) {
            return object && std::find(tree.begin(), tree.end(), object) != tree.end();
        });
    };
    Check(inTree(page->handed.connected) && inTree(page->handed.bindingRoots) &&
          inTree(page->handed.bound));
}

void CheckFlags(Velt::Desktop::Views::WebViewPage const& page) {
    Check(!(page.IsLoading() && page.IsShowingFailedMessage()));
}

// Runs a step of the page's life; an element that the markup left out may be missing.
template <class Step> void Drive(Velt::Desktop::Views::WebViewPage const& page, Step step) {
    try {
        step();
    } catch (NullReferenceException const&) {
    }
    CheckFlags(page);
}

void LoadAsThePagesMarkup(std::string const& markup) {
    PackageFiles::Override("Views/WebViewPage.xaml", markup);
    std::shared_ptr<Velt::Desktop::Views::WebViewPage> page;
    try {
        page = make<Velt::Desktop::Views::WebViewPage>();
    } catch (XamlParseException const&) {
        return;
    } catch (InvalidCastException const&) {
        return;
    } catch (NullReferenceException const&) {
        return;
    }
    CheckFlags(*page);
    auto& web = Host()->Web();
    Drive(*page, [&] { Velt::Platform::ElementAccess::RaiseLoading(*page); });
    for (auto* engine : web.Engines())
        Drive(*page, [&] { engine->Finish(); });
    for (auto* engine : web.Engines())
        Drive(*page, [&] { engine->FireNavigationFailed(); });
    for (auto* engine : web.Engines())
        Drive(*page, [&] { engine->FireNavigationCompleted(); });
    for (auto* engine : web.Engines())
        Drive(*page, [&] { engine->FollowLink("http://www.velt.example/next"); });
    for (auto* engine : web.Engines())
        Drive(*page, [&] { engine->FailPending(); });
    page.reset();
    // The engines went with the page's web views.
    Check(web.Engines().empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Host() = HeadlessHost::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const markup(reinterpret_cast<char const*>(data), size);
    LoadIntoARecordingPage(markup);
    LoadAsThePagesMarkup(markup);
    PackageFiles::ClearOverrides();
    Host()->RunUntilIdle();
    return 0;
}
