// Nothing the page is made of outlives it: once nobody holds the page, it, its bindings, their
// listener, its elements and its web engine are all gone.

#include "ProgramFixture.h"

#include "WebViewPageTestAccess.h"

#include <memory>
#include <vector>

namespace Velt::Desktop::Faults {
namespace {

using Access = Views::WebViewPageTestAccess;

class LifetimeTest : public ProgramFixture {
protected:
    // Weak references to the page and to everything it owns.
    struct Parts {
        std::weak_ptr<Views::WebViewPage> page;
        std::weak_ptr<Access::IBindings> bindings;
        std::weak_ptr<Access::Tracking> tracking;
        std::vector<std::weak_ptr<Windows::UI::Xaml::UIElement>> elements;
    };

    Parts PartsOf(std::shared_ptr<Views::WebViewPage> const& page) const {
        Parts parts{page, Access::BindingsOf(*page), {}, {}};
        if (auto const bindings = Access::ConcreteBindingsOf(*page))
            parts.tracking = Access::TrackingOf(*bindings);
        for (auto const& element :
             Velt::Platform::Headless::FindElements<Windows::UI::Xaml::UIElement>(page))
            parts.elements.push_back(element);
        return parts;
    }

    static void ExpectAllGone(Parts const& parts) {
        EXPECT_TRUE(parts.page.expired());
        EXPECT_TRUE(parts.bindings.expired());
        EXPECT_TRUE(parts.tracking.expired());
        for (auto const& element : parts.elements)
            EXPECT_TRUE(element.expired());
    }
};

TEST_F(LifetimeTest, DroppingThePageTheProgramShowsDestroysItAndItsBindings) {
    Start("");
    // Every part of the page has been used: loaded, navigated, failed, retried, back and forth.
    Engine().Finish();
    Engine().FollowLink("http://www.velt.example/a");
    Engine().FailPending();
    Velt::Platform::ElementAccess::RaiseClick(*Find<HyperlinkButton>());
    Engine().Finish();
    Velt::Platform::ElementAccess::RaiseClick(*ButtonLabelled("Back"));
    Engine().Finish();
    Velt::Platform::ElementAccess::RaiseClick(*ButtonLabelled("Open in browser"));
    host->RunUntilIdle();

    auto const parts = PartsOf(Page());
    ASSERT_FALSE(parts.bindings.expired());
    ASSERT_FALSE(parts.tracking.expired());
    ASSERT_GE(parts.elements.size(), 10u);

    DropTheFrame();

    ExpectAllGone(parts);
    EXPECT_TRUE(host->Web().Engines().empty());
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

// A host or a tool may keep an element past its page; the page's handlers on it then do nothing.
TEST_F(LifetimeTest, AnElementKeptPastItsPageFindsNoPageToCall) {
    Start("");
    auto const view = Find<WebView>();
    auto& engine = Engine();
    std::vector<std::shared_ptr<Windows::UI::Xaml::Controls::Primitives::ButtonBase>> buttons;
    for (auto const* label : {"Refresh", "Open in browser", "Back", "Forward"})
        buttons.push_back(ButtonLabelled(label));
    buttons.push_back(Find<HyperlinkButton>());
    std::weak_ptr<Views::WebViewPage> page = Page();

    DropTheFrame();
    ASSERT_TRUE(page.expired());

    auto const before = engine.Log();
    for (auto const& button : buttons) {
        ASSERT_TRUE(button);
        Velt::Platform::ElementAccess::RaiseClick(*button);
    }
    EXPECT_EQ(engine.Log(), before);
    engine.Finish();
    view->Source(std::make_shared<Windows::Foundation::Uri>("http://www.velt.example/kept"));
    engine.FailPending();
    host->RunUntilIdle();
    EXPECT_TRUE(host->Launcher().Launched().empty());
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

TEST_F(LifetimeTest, APageMadeThroughTheTypeInformationAndNeverShownGoesToo) {
    Start("");
    auto const type = Windows::Foundation::as<Windows::UI::Xaml::Markup::IXamlMetadataProvider>(
                          Windows::UI::Xaml::Application::Current())
                          ->GetXamlType("Velt.Desktop.Views.WebViewPage");
    ASSERT_TRUE(type);

    auto page = Windows::Foundation::as<Views::WebViewPage>(type->ActivateInstance());
    ASSERT_TRUE(page);
    // Loading applies the bindings, which start the web view's navigation.
    Velt::Platform::ElementAccess::RaiseLoading(*page);
    auto const parts = PartsOf(page);
    page.reset();

    ExpectAllGone(parts);
    // Only the shown page's engine is left.
    EXPECT_EQ(host->Web().Engines().size(), 1u);
}

} // namespace
} // namespace Velt::Desktop::Faults
