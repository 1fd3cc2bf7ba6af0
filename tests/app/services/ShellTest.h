#pragma once

#include "ActivationServiceTestAccess.h"
#include "NavigationServiceTestAccess.h"
#include "app/services/TestPages.h"

#include "HeadlessHost.h"
#include "TestApplication.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <memory>

namespace ShellTests {

using TestSupport::TestApplication;

// The running application of a shell test: it knows the test pages (all but UnknownPage) by type
// and by name.
inline std::shared_ptr<TestApplication> CreateTestApplication() {
    auto app = Windows::Foundation::make<TestApplication>();
    app->Register<FirstPage>("ShellTests.FirstPage");
    app->Register<SecondPage>("ShellTests.SecondPage");
    app->Register<DerivedFirstPage>("ShellTests.DerivedFirstPage");
    app->Register<FailingPage>("ShellTests.FailingPage");
    return app;
}

// A headless host, a fresh window, the test application and a navigation service that holds
// nothing yet.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = Velt::Platform::Headless::HeadlessHost::Install();
        Windows::UI::Xaml::Window::ResetCurrent();
        Velt::Desktop::Services::NavigationServiceTestAccess::Reset();
        Velt::Desktop::Services::ActivationServiceTestAccess::Reset();
        app = CreateTestApplication();
    }
    void TearDown() override {
        Velt::Desktop::Services::ActivationServiceTestAccess::Reset();
        Velt::Desktop::Services::NavigationServiceTestAccess::Reset();
        Windows::UI::Xaml::Window::ResetCurrent();
    }

    static std::shared_ptr<Windows::UI::Xaml::Window> Window() {
        return Windows::UI::Xaml::Window::Current();
    }
    // A frame placed in the window as its content.
    static std::shared_ptr<Windows::UI::Xaml::Controls::Frame> PlaceFrame() {
        auto frame = Windows::Foundation::make<Windows::UI::Xaml::Controls::Frame>();
        Window()->Content(frame);
        return frame;
    }

    std::shared_ptr<Velt::Platform::Headless::HeadlessHost> host;
    std::shared_ptr<TestApplication> app;
};

} // namespace ShellTests
