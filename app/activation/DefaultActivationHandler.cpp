#include "activation/DefaultActivationHandler.h"

#include "services/NavigationService.h"

namespace Velt::Desktop::Activation {

using Velt::Desktop::Services::NavigationService;
using Windows::ApplicationModel::Activation::IActivatedEventArgs;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::IAsyncAction;
using Windows::Foundation::IInspectable;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::TypeName;

DefaultActivationHandler::DefaultActivationHandler(TypeName navElement) : _navElement(navElement) {}

IAsyncAction
DefaultActivationHandler::HandleInternalAsync(std::shared_ptr<IActivatedEventArgs> args) {
    std::shared_ptr<IInspectable> parameter;
    if (auto const launch = Windows::Foundation::try_as<LaunchActivatedEventArgs>(args))
        parameter = Windows::Foundation::box(launch->Arguments());
    // A suppressed or refused navigation is no failure of the activation.
    NavigationService::Navigate(_navElement, parameter, nullptr);
    co_return;
}

bool DefaultActivationHandler::CanHandleInternal(std::shared_ptr<IActivatedEventArgs> const& args) {
    (void)args;
    // The activation service puts a frame into an empty window before it asks any handler; a
    // window whose content is something else has no frame to show the page in.
    auto const frame = NavigationService::Frame();
    if (!frame)
        throw NullReferenceException();
    return !frame->Content();
}

} // namespace Velt::Desktop::Activation
