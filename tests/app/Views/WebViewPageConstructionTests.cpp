/*
 * Checks how a page is wired up from its markup: Connect receives elements by numeric id and
 * stores the web view or attaches handlers, while GetBindingConnector makes the bindings object
 * for the root. The fixture's tests look at a page built from the real markup, first at rest and
 * then by clicking through it. The Connect tests start from an unconnected page, so that the
 * effect of a single call can be seen. Construction neither navigates nor subscribes to the page;
 * that waits for the Loading event.
 */
#include "PageFixture.h"

#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.UI.Xaml.Markup.h"

#include <gtest/gtest.h>

namespace Velt::Desktop::Views::Testing {
namespace {

using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;

class WebViewPageConstructionTest : public PageFixture {};

TEST_F(WebViewPageConstructionTest, ConstructedPageIsLoadingWithItsMarkupConnected) {
    ASSERT_TRUE(page->Source());
    EXPECT_EQ(page->Source()->AbsoluteUri(), WebViewPage::DefaultUrl);
    EXPECT_TRUE(page->IsLoading());
    EXPECT_EQ(page->IsLoadingVisibility(), Visibility::Visible);
    EXPECT_FALSE(page->IsShowingFailedMessage());
    EXPECT_EQ(page->FailedMesageVisibility(), Visibility::Collapsed);
    EXPECT_TRUE(Access::ContentLoaded(*page));

    EXPECT_EQ(Access::WebViewOf(*page), el.webView);
    auto const bindings = Access::ConcreteBindingsOf(*page);
    ASSERT_TRUE(bindings);
    EXPECT_EQ(Access::DataRoot(*bindings), page);
    // The bindings exist but have not run. The single Loading handler counted below is what will
    // start them when the page is first shown.
    EXPECT_FALSE(Access::Initialized(*bindings));
    EXPECT_EQ(Velt::Platform::ElementAccess::LoadingHandlerCount(*page), 1u);
    // Nobody listens until the page is shown, and the web view has been sent nowhere yet.
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
    EXPECT_EQ(el.webView->Source(), nullptr);
    EXPECT_TRUE(Engine().Log().empty());
}

// The real markup file: every element of the table is there, of its kind, and reaches the code
// it should: the page's handlers, and the bindings' targets.
TEST_F(WebViewPageConstructionTest, RealMarkupConnectsTheWholeElementTable) {
    // The elements differ in type, so they are compared as plain addresses. A missing one ends the
    // test here, before the lines below dereference it.
    for (auto const* element : std::initializer_list<void const*>{
             el.webView.get(), el.loadingPanel.get(), el.failurePanel.get(), el.ring.get(),
             el.back.get(), el.forward.get(), el.refresh.get(), el.open.get(), el.retry.get()})
        ASSERT_NE(element, nullptr);
    EXPECT_EQ(el.webView->Name(), "webView");
    // Guards against one panel having been found under both ids.
    EXPECT_NE(el.loadingPanel, el.failurePanel);

    auto const bindings = Access::ConcreteBindingsOf(*page);
    ASSERT_TRUE(bindings);
    // The numbers are the connection ids in the markup. The bindings hold only what they update or
    // watch; refresh, open and retry (13, 14 and 17) go to the page's handlers alone.
    EXPECT_EQ(Access::Element<10>(*bindings), el.webView);
    EXPECT_EQ(Access::Element<11>(*bindings), el.loadingPanel);
    EXPECT_EQ(Access::Element<12>(*bindings), el.failurePanel);
    EXPECT_EQ(Access::Element<15>(*bindings), el.back);
    EXPECT_EQ(Access::Element<16>(*bindings), el.forward);
    EXPECT_EQ(Access::Element<18>(*bindings), el.ring);

    Show();
    EXPECT_EQ(Engine().Log(), Names{std::string("navigate ") + WebViewPage::DefaultUrl});
    Engine().Finish();
    EXPECT_FALSE(page->IsLoading()) << "NavigationCompleted is not handled";
    Engine().FollowLink("http://www.velt.example/a");
    // Only the event is raised, to prove that its handler is attached; the link's own navigation
    // is settled by the Finish that follows the check.
    Engine().FireNavigationFailed();
    EXPECT_TRUE(page->IsShowingFailedMessage()) << "NavigationFailed is not handled";
    Engine().Finish();

    // Each button runs its own handler once.
    Velt::Platform::ElementAccess::RaiseClick(*el.refresh);
    // The refresh is still pending at this point. The log records requests rather than results, so
    // back is logged all the same.
    Velt::Platform::ElementAccess::RaiseClick(*el.back);
    Engine().Finish();
    Velt::Platform::ElementAccess::RaiseClick(*el.forward);
    Engine().Finish();
    Velt::Platform::ElementAccess::RaiseClick(*el.retry);
    // Comparing the whole log shows that each handler ran once: one attached twice would leave a
    // second entry. The followed link is no command of the page and does not appear.
    EXPECT_EQ(Engine().Log(), (Names{std::string("navigate ") + WebViewPage::DefaultUrl, "refresh",
                                     "back", "forward", "refresh"}));
    // Refresh and retry both log "refresh", so the raised loading flag is what tells the two
    // buttons apart.
    EXPECT_TRUE(page->IsLoading()) << "the retry link is not connected to the retry";
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    EXPECT_EQ(host->Launcher().Launched().size(), 1u);
}

TEST_F(WebViewPageConstructionTest, SecondInitializeComponentLoadsNothing) {
    auto const bindings = Access::BindingsOf(*page);
    auto const content = page->Content();
    // Construction has already loaded the markup, so this call has to leave everything in place.
    // New bindings would also add a second Loading handler, and the count below would be 2.
    page->InitializeComponent();
    EXPECT_EQ(Access::BindingsOf(*page), bindings);
    EXPECT_EQ(page->Content(), content);
    EXPECT_EQ(Velt::Platform::ElementAccess::LoadingHandlerCount(*page), 1u);
}

TEST(WebViewPageMarkup, MissingMarkupFailsTheConstruction) {
    auto host = HeadlessHost::Install();
    // An override holding no value stands for a file that is not there. It stays in force until
    // cleared, so the clearing below keeps it from later tests.
    Velt::Platform::PackageFiles::Override("Views/WebViewPage.xaml", std::nullopt);
    EXPECT_THROW(make<WebViewPage>(), Windows::UI::Xaml::Markup::XamlParseException);
    Velt::Platform::PackageFiles::ClearOverrides();
}

// Connect on a page whose markup was never loaded, so that each call shows on its own.
TEST(WebViewPageConnect, IdsThatReachNoCodeOnlyMarkTheContentLoaded) {
    auto host = HeadlessHost::Install();
    // Id 1 is GetBindingConnector's business, 11, 12 and 18 serve only the bindings, and the rest
    // belong to no element. Passing a real web view each time shows that the id, not the kind of
    // target, decides what is stored.
    for (int id : {1, 11, 12, 18, 99, 0, -1}) {
        SCOPED_TRACE(id);
        auto page = Access::Unconnected();
        page->Connect(id, make<Controls::WebView>());
        EXPECT_TRUE(Access::ContentLoaded(*page));
        EXPECT_EQ(Access::WebViewOf(*page), nullptr);
        EXPECT_EQ(Access::BindingsOf(*page), nullptr);
    }
}

TEST(WebViewPageConnect, WebViewIsStoredAndItsNavigationsHandled) {
    auto host = HeadlessHost::Install();
    auto page = Access::Unconnected();
    // Loading is raised beforehand so that the completion has something to lower.
    page->IsLoading(true);
    auto view = make<Controls::WebView>();
    page->Connect(10, view);
    EXPECT_EQ(Access::WebViewOf(*page), view);
    auto& engine = static_cast<HeadlessWebEngine&>(Velt::Platform::ElementAccess::Engine(*view));
    engine.FireNavigationCompleted();
    EXPECT_FALSE(page->IsLoading());
    engine.FireNavigationFailed();
    EXPECT_TRUE(page->IsShowingFailedMessage());
}

TEST(WebViewPageConnect, TargetsOfTheWrongKindAreInvalidCastsAndStoreNothing) {
    auto host = HeadlessHost::Install();
    // The kind has to match the id, and the two button kinds do not stand in for each other: 13
    // refuses a HyperlinkButton and 17 refuses a Button.
    struct Case {
        std::int32_t id;
        std::shared_ptr<IInspectable> target;
    } const cases[] = {
        {10, make<Controls::Button>()},       {13, make<Controls::HyperlinkButton>()},
        {14, make<Controls::StackPanel>()},   {15, make<Controls::WebView>()},
        {16, make<Controls::ProgressRing>()}, {17, make<Controls::Button>()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.id);
        auto page = Access::Unconnected();
        EXPECT_THROW(page->Connect(c.id, c.target), InvalidCastException);
        EXPECT_EQ(Access::WebViewOf(*page), nullptr);
        // A null target is told apart from a wrong one: it gives a null reference error, not an
        // invalid cast.
        EXPECT_THROW(page->Connect(c.id, nullptr), NullReferenceException);
    }
    auto page = Access::Unconnected();
    // The root id needs a Page. The cast fails before any bindings are stored, so the page is left
    // without them.
    EXPECT_THROW(page->GetBindingConnector(1, make<Controls::Button>()), InvalidCastException);
    EXPECT_EQ(Access::BindingsOf(*page), nullptr);
}

TEST(WebViewPageConnect, GetBindingConnectorMakesBindingsOnlyForTheRoot) {
    auto host = HeadlessHost::Install();
    auto page = Access::Unconnected();
    for (int id : {0, 10, 18, 99})
        EXPECT_EQ(page->GetBindingConnector(id, page), nullptr) << id;
    EXPECT_EQ(Access::BindingsOf(*page), nullptr);

    // The page's own bindings, over the page itself, whichever page element carries them.
    auto const element = make<Controls::Page>();
    auto const connector = page->GetBindingConnector(1, element);
    ASSERT_TRUE(connector);
    auto const bindings = Access::ConcreteBindingsOf(*page);
    // The two pointers have different static types, so both are brought to the common base before
    // their identity is compared.
    EXPECT_EQ(std::static_pointer_cast<IInspectable>(bindings),
              std::static_pointer_cast<IInspectable>(connector));
    EXPECT_EQ(Access::DataRoot(*bindings), page);
    // The Loading handler goes on the element passed in, while the data root is the page. With
    // separate objects the counts are 1 and 0; when the page is its own root element, as in the
    // real markup, the two coincide.
    EXPECT_EQ(Velt::Platform::ElementAccess::LoadingHandlerCount(*element), 1u);
    EXPECT_EQ(Velt::Platform::ElementAccess::LoadingHandlerCount(*page), 0u);
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
}

} // namespace
} // namespace Velt::Desktop::Views::Testing
