/*
 * Runs the application object on the headless host and checks what launches and activations do to
 * its activation service, window and pages. The fixture starts the program without a launch, and
 * each test then sends its own events through the host. Results are read from the current window's
 * frame, from the presenter's count of window activations and from the host's list of unhandled
 * errors. Two further tests cover the type lookup and a repeated InitializeComponent.
 */
#include "App.h"
#include "Program.h"
#include "Velt.Platform.PackageFiles.h"
#include "Views/WebViewPage.h"
#include "services/ActivationService.h"

#include "HeadlessHost.h"
#include "NavigationServiceTestAccess.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

namespace Velt::Desktop {

// Stands in Velt::Desktop and not in the unnamed namespace, because App could not name it as a
// friend there.
struct AppTestAccess {
    static bool IsActivationServiceCreated(App const& app) {
        // Asks the holder whether its value exists instead of reading the value, so the check
        // can't be what creates the service.
        return app._activationService.IsValueCreated();
    }
    static std::shared_ptr<Services::ActivationService> ActivationService(App const& app) {
        return app.ActivationService();
    }
};

namespace {

using namespace Windows::Foundation;
using namespace Windows::UI::Xaml;
using Velt::Platform::Headless::HeadlessHost;
using Windows::ApplicationModel::Activation::ActivationKind;
using Windows::ApplicationModel::Activation::ApplicationExecutionState;
using Windows::ApplicationModel::Activation::IActivatedEventArgs;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;

struct ProtocolActivation final : IActivatedEventArgs {
    ActivationKind Kind() const override { return ActivationKind::Protocol; }
    ApplicationExecutionState PreviousExecutionState() const override {
        return ApplicationExecutionState::Running;
    }
};

// The application object started by the program, with no launch yet: each test delivers its own.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The navigation service is static: start it afresh, as a new process would.
        Velt::Desktop::Services::NavigationServiceTestAccess::Reset();
        // Has to be set before Main, which delivers the initial launch. Null means that Main
        // starts the application without one.
        host->InitialLaunch(nullptr);
        Program::Main({"ignored", "--arguments"});
        // Gives null if the current application is not an App. The assertion then fails in SetUp,
        // and the test body is not run.
        app = std::dynamic_pointer_cast<App>(Application::Current());
        ASSERT_TRUE(app);
    }
    std::shared_ptr<Controls::Frame> RootFrame() const {
        // Null while the window is empty or holds something other than a frame, so tests assert it
        // before they go further.
        return try_as<Controls::Frame>(Window::Current()->Content());
    }

    // Installed as the fixture is constructed, ahead of SetUp and so ahead of Program::Main. As it
    // is declared before app, the fixture lets go of app first.
    std::shared_ptr<HeadlessHost> host = HeadlessHost::Install();
    std::shared_ptr<App> app;
};

} // namespace

TEST_F(AppTest, APrelaunchCreatesNothingAndALaterLaunchRunsTheWholeActivation) {
    host->Launch("", /*prelaunch=*/true);
    EXPECT_FALSE(AppTestAccess::IsActivationServiceCreated(*app));
    EXPECT_FALSE(Window::Current()->Content());
    EXPECT_EQ(host->Presenter().ActivateCount(), 0);

    // The same application gets a real launch after the prelaunch, so the prelaunch must not have
    // marked anything as done.
    host->Launch("go");
    EXPECT_TRUE(AppTestAccess::IsActivationServiceCreated(*app));
    ASSERT_TRUE(RootFrame());
    EXPECT_TRUE(try_as<Views::WebViewPage>(RootFrame()->Content()));
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
}

TEST_F(AppTest, EveryLaunchAndActivationUsesTheOneActivationService) {
    host->Launch("first");
    auto const service = AppTestAccess::ActivationService(*app);
    host->Activate(std::make_shared<ProtocolActivation>());
    host->Launch("again");
    EXPECT_EQ(AppTestAccess::ActivationService(*app), service);
    // Two launches and one protocol activation: each activates the window once, which makes 3.
    EXPECT_EQ(host->Presenter().ActivateCount(), 3);
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

// The counterpart of the prelaunch test above: the launch entry drops a prelaunch, the activation
// entry does not look for one.
TEST_F(AppTest, AnActivationIsHandedOnWithoutAPrelaunchTest) {
    // Through the general activation entry even a pre-launch's arguments run the activation.
    host->Activate(std::make_shared<LaunchActivatedEventArgs>("x", /*prelaunch=*/true));
    ASSERT_TRUE(RootFrame());
    EXPECT_TRUE(RootFrame()->Content());
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
}

TEST_F(AppTest, AFailingActivationSurfacesAsAnUnhandledErrorAndTheProgramGoesOn) {
    // With nullopt in place of its markup file the page can't be built, so the activation fails
    // before the window is activated.
    Velt::Platform::PackageFiles::Override("Views/WebViewPage.xaml", std::nullopt);
    host->Launch("");
    ASSERT_EQ(host->UnhandledErrors().size(), 1u);
    EXPECT_NE(host->UnhandledErrors()[0].find("WebViewPage.xaml"), std::string::npos);
    EXPECT_EQ(host->Presenter().ActivateCount(), 0);

    // The override stays in force until it is cleared, and the second launch would fail in the
    // same way.
    Velt::Platform::PackageFiles::ClearOverrides();
    host->Launch("");
    EXPECT_TRUE(RootFrame()->Content());
    // The count covers both launches, so 1 means that only the second activated the window.
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
}

TEST_F(AppTest, TypeInformationComesFromTheMetadataProvider) {
    auto const byType = app->GetXamlType(TypeOf<Views::WebViewPage>());
    ASSERT_TRUE(byType);
    // Lookup by name and by type must return the same object, not just equal descriptions. Unknown
    // names, and types without metadata such as App, give null instead of throwing.
    EXPECT_EQ(app->GetXamlType(std::string("Velt.Desktop.Views.WebViewPage")), byType);
    EXPECT_EQ(byType->FullName(), "Velt.Desktop.Views.WebViewPage");
    EXPECT_FALSE(app->GetXamlType(std::string("Velt.Desktop.Views.NoSuchPage")));
    EXPECT_FALSE(app->GetXamlType(TypeOf<App>()));
    EXPECT_TRUE(app->GetXmlnsDefinitions().empty());
}

TEST_F(AppTest, InitializeComponentAgainChangesNothing) {
    app->InitializeComponent();
    host->Launch("");
    // A count of 2 would mean that the repeated call had doubled the handling of a launch.
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
}

} // namespace Velt::Desktop
