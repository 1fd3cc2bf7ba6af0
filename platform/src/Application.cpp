/*
 * Keeps the running application of the process in a slot guarded by a mutex, and passes starting
 * and markup loading on to the host and the markup loader. Start has the host run the callback,
 * where make<T>() builds the application and its final_construct fills the slot that Current reads
 * from then on.
 */
#include "Velt.Platform.Host.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.h"
#include "markup/MarkupLoader.h"

#include <mutex>

namespace Windows::UI::Xaml {

namespace {
std::mutex currentLock;
// The platform owns the running application for the rest of the process.
std::shared_ptr<Application>& CurrentSlot() {
    static std::shared_ptr<Application> current;
    return current;
}
} // namespace

Application::Application() = default;
Application::~Application() = default;

void Application::Start(ApplicationInitializationCallback const& callback) {
    if (!callback)
        throw Windows::Foundation::NullReferenceException();
    Velt::Platform::CurrentHost().Run([callback] {
        callback(Windows::Foundation::make<ApplicationInitializationCallbackParams>());
    });
}

std::shared_ptr<Application> Application::Current() noexcept {
    std::lock_guard guard(currentLock);
    return CurrentSlot();
}

void Application::final_construct() {
    auto self = std::dynamic_pointer_cast<Application>(shared_from_this());
    // Declared outside the locked block so that a replaced application is released after the
    // unlock. Its destructor may run code that calls Current, which would block on the same
    // non-recursive mutex.
    std::shared_ptr<Application> previous;
    {
        std::lock_guard guard(currentLock);
        previous = std::exchange(CurrentSlot(), std::move(self));
    }
}

void Application::LoadComponent(std::shared_ptr<IInspectable> const& component,
                                std::shared_ptr<Windows::Foundation::Uri> const& resourceLocator,
                                Controls::Primitives::ComponentResourceLocation) {
    Velt::Platform::Markup::MarkupLoader::Load(component, resourceLocator);
}

void Application::OnActivated(
    std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const&) {}

void Application::OnLaunched(
    std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> const&) {}

} // namespace Windows::UI::Xaml
