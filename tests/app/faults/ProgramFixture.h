#pragma once

// The whole program on the headless host, started through its entry point, with what a fault test
// needs to look at afterwards: the page, its elements, its web engine and the frame's navigations.

#include "Program.h"
#include "Views/WebViewPage.h"
#include "services/NavigationService.h"

#include "HeadlessHost.h"
#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Velt::Desktop::Faults {

class ProgramFixture : public ::testing::Test {
protected:
    using Frame = Windows::UI::Xaml::Controls::Frame;
    using WebView = Windows::UI::Xaml::Controls::WebView;
    using StackPanel = Windows::UI::Xaml::Controls::StackPanel;
    using ProgressRing = Windows::UI::Xaml::Controls::ProgressRing;
    using Button = Windows::UI::Xaml::Controls::Button;
    using HyperlinkButton = Windows::UI::Xaml::Controls::HyperlinkButton;
    using HeadlessWebEngine = Velt::Platform::Headless::HeadlessWebEngine;

    ProgramFixture() {
        Services::NavigationService::add_Navigated(_onNavigated);
        Services::NavigationService::add_NavigationFailed(_onNavigationFailed);
    }
    ~ProgramFixture() override {
        Services::NavigationService::remove_Navigated(_onNavigated);
        Services::NavigationService::remove_NavigationFailed(_onNavigationFailed);
        Velt::Platform::PackageFiles::ClearOverrides();
    }

    // The first launch, as the operating system starts the program.
    void Start(std::string arguments) {
        host->InitialLaunch(
            std::make_shared<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs>(
                std::move(arguments)));
        Program::Main({});
    }

    std::shared_ptr<Frame> RootFrame() const {
        return Windows::Foundation::try_as<Frame>(Windows::UI::Xaml::Window::Current()->Content());
    }
    std::shared_ptr<Views::WebViewPage> Page() const {
        auto const frame = RootFrame();
        return frame ? Windows::Foundation::try_as<Views::WebViewPage>(frame->Content()) : nullptr;
    }
    template <class T> std::shared_ptr<T> Find() const {
        return Velt::Platform::Headless::FindElement<T>(Page());
    }
    HeadlessWebEngine& Engine() const {
        auto const view = Find<WebView>();
        if (!view)
            throw Windows::Foundation::NullReferenceException("The program shows no web view.");
        return static_cast<HeadlessWebEngine&>(Velt::Platform::ElementAccess::Engine(*view));
    }
    std::shared_ptr<Button> ButtonLabelled(std::string const& label) const {
        for (auto const& button : Velt::Platform::Headless::FindElements<Button>(Page()))
            if (auto text = Windows::Foundation::try_unbox<std::string>(button->Content());
                text && *text == label)
                return button;
        return nullptr;
    }
    // The panel that holds `element`: the loading panel holds the ring, the failure panel the
    // retry link.
    std::shared_ptr<StackPanel>
    PanelHolding(std::shared_ptr<Windows::UI::Xaml::UIElement> const& element) const {
        for (auto const& panel : Velt::Platform::Headless::FindElements<StackPanel>(Page())) {
            auto const inside =
                Velt::Platform::Headless::FindElements<Windows::UI::Xaml::UIElement>(panel);
            if (panel != element &&
                std::find(inside.begin(), inside.end(), element) != inside.end())
                return panel;
        }
        return nullptr;
    }
    std::shared_ptr<StackPanel> LoadingPanel() const { return PanelHolding(Find<ProgressRing>()); }
    std::shared_ptr<StackPanel> FailurePanel() const {
        return PanelHolding(Find<HyperlinkButton>());
    }

    // Whatever happened before, the elements show the page's state and the two flags are never
    // raised together.
    void ExpectElementsShowThePage() const {
        auto const page = Page();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->IsLoading() && page->IsShowingFailedMessage());
        EXPECT_EQ(Find<ProgressRing>()->IsActive(), page->IsLoading());
        EXPECT_EQ(LoadingPanel()->Visibility(), page->IsLoadingVisibility());
        EXPECT_EQ(FailurePanel()->Visibility(), page->FailedMesageVisibility());
        EXPECT_EQ(ButtonLabelled("Back")->IsEnabled(), Engine().CanGoBack());
        EXPECT_EQ(ButtonLabelled("Forward")->IsEnabled(), Engine().CanGoForward());
    }

    // Lets go of the page the way the window would when it shows something else: neither the
    // window nor the navigation service keeps the frame that showed it.
    void DropTheFrame() {
        Services::NavigationService::Frame(nullptr);
        Windows::UI::Xaml::Window::Current()->Content(nullptr);
    }

    std::shared_ptr<Velt::Platform::Headless::HeadlessHost> host =
        Velt::Platform::Headless::HeadlessHost::Install();
    // "navigated" and "navigation failed", in order, as the frame reported them.
    std::vector<std::string> navigations;
    std::vector<std::shared_ptr<Windows::Foundation::IInspectable>> parameters;
    std::vector<std::string> navigationErrors;

private:
    Windows::UI::Xaml::Navigation::NavigatedEventHandler _onNavigated{
        [this](auto const&,
               std::shared_ptr<Windows::UI::Xaml::Navigation::NavigationEventArgs> const& e) {
            navigations.emplace_back("navigated");
            parameters.push_back(e->Parameter());
        }};
    Windows::UI::Xaml::Navigation::NavigationFailedEventHandler _onNavigationFailed{
        [this](auto const&,
               std::shared_ptr<Windows::UI::Xaml::Navigation::NavigationFailedEventArgs> const& e) {
            navigations.emplace_back("navigation failed");
            navigationErrors.push_back(Windows::Foundation::DescribeError(e->Exception()));
        }};
};

} // namespace Velt::Desktop::Faults
