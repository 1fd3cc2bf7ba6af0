#include "Velt.Platform.Host.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.h"

namespace Velt::Platform {

// A host delivers from its own loop, where an error has no caller to go to: it takes the
// unhandled-error path, and the user-interface thread keeps running. With no running
// application there is nobody to deliver to.
void Activation::Launch(
    std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> const& args) {
    auto app = Windows::UI::Xaml::Application::Current();
    if (!app)
        return;
    try {
        app->OnLaunched(args);
    } catch (...) {
        Windows::Foundation::DispatcherQueue::ReportUnhandledErrorOnCurrentThread(
            std::current_exception());
    }
}

void Activation::Activate(
    std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const& args) {
    auto app = Windows::UI::Xaml::Application::Current();
    if (!app)
        return;
    try {
        app->OnActivated(args);
    } catch (...) {
        Windows::Foundation::DispatcherQueue::ReportUnhandledErrorOnCurrentThread(
            std::current_exception());
    }
}

} // namespace Velt::Platform
