#include "services/NavigationService.h"

#include "Windows.UI.Xaml.h"

namespace Velt::Desktop::Services {

using Windows::Foundation::IInspectable;
using Windows::Foundation::IPropertyValue;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::try_as;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::UI::Xaml::Window;
using Windows::UI::Xaml::Media::Animation::NavigationTransitionInfo;
using Windows::UI::Xaml::Navigation::NavigatedEventHandler;
using Windows::UI::Xaml::Navigation::NavigationEventArgs;
using Windows::UI::Xaml::Navigation::NavigationFailedEventArgs;
using Windows::UI::Xaml::Navigation::NavigationFailedEventHandler;
using FrameType = Windows::UI::Xaml::Controls::Frame;

namespace {

// The parameter's own notion of equality: the same object; a boxed value of the same type with
// the same value (so two boxed strings are equal when they hold the same characters, compared
// exactly). Any other object is only equal to itself, and nothing non-null equals null.
bool ParameterEquals(std::shared_ptr<IInspectable> const& parameter,
                     std::shared_ptr<IInspectable> const& other) {
    if (parameter == other)
        return true;
    if (!parameter || !other)
        return false;
    if (auto const value = try_as<IPropertyValue>(parameter)) {
        auto const otherValue = try_as<IPropertyValue>(other);
        if (!otherValue || value->ValueType() != otherValue->ValueType())
            return false;
        auto const scalar = value->GetScalar();
        // A box of a type without a scalar form has no value equality to offer.
        if (std::holds_alternative<std::monostate>(scalar))
            return false;
        return scalar == otherValue->GetScalar();
    }
    return false;
}

// The frame to work on; the callers below have no meaning without one.
std::shared_ptr<FrameType> RequireFrame() {
    auto frame = NavigationService::Frame();
    if (!frame)
        throw NullReferenceException();
    return frame;
}

} // namespace

std::shared_ptr<FrameType> NavigationService::Frame() {
    if (_frame)
        return _frame;
    auto const window = Window::Current();
    if (!window)
        throw NullReferenceException();
    _frame = try_as<FrameType>(window->Content());
    RegisterFrameEvents();
    return _frame;
}

void NavigationService::Frame(std::shared_ptr<FrameType> const& value) {
    UnregisterFrameEvents();
    _frame = value;
    RegisterFrameEvents();
}

bool NavigationService::CanGoBack() {
    return RequireFrame()->CanGoBack();
}

bool NavigationService::CanGoForward() {
    return RequireFrame()->CanGoForward();
}

bool NavigationService::GoBack() {
    if (!RequireFrame()->CanGoBack())
        return false;
    RequireFrame()->GoBack();
    return true;
}

void NavigationService::GoForward() {
    // Unlike GoBack this does not ask first: the frame decides what going forward from
    // nowhere means.
    RequireFrame()->GoForward();
}

bool NavigationService::Navigate(TypeName pageType, std::shared_ptr<IInspectable> const& parameter,
                                 std::shared_ptr<NavigationTransitionInfo> const& infoOverride) {
    auto const frame = RequireFrame();
    auto const& content = frame->Content();
    // Exactly the page type shown: a page derived from `pageType` is another page.
    bool const showsPageType = content && TypeOf(*content) == pageType;
    if (showsPageType && (!parameter || ParameterEquals(parameter, _lastParamUsed)))
        return false;

    bool const navigated = frame->Navigate(pageType, parameter, infoOverride);
    if (navigated)
        _lastParamUsed = parameter;
    return navigated;
}

void NavigationService::RegisterFrameEvents() {
    if (!_frame)
        return;
    _frame->add_Navigated(NavigatedEventHandler(&Frame_Navigated));
    _frame->add_NavigationFailed(NavigationFailedEventHandler(&Frame_NavigationFailed));
}

void NavigationService::UnregisterFrameEvents() {
    if (!_frame)
        return;
    // Handlers over the same function compare equal, so building them again finds them.
    _frame->remove_Navigated(NavigatedEventHandler(&Frame_Navigated));
    _frame->remove_NavigationFailed(NavigationFailedEventHandler(&Frame_NavigationFailed));
}

void NavigationService::Frame_Navigated(std::shared_ptr<IInspectable> const& sender,
                                        std::shared_ptr<NavigationEventArgs> const& e) {
    NavigatedEvent(sender, e);
}

void NavigationService::Frame_NavigationFailed(
    std::shared_ptr<IInspectable> const& sender,
    std::shared_ptr<NavigationFailedEventArgs> const& e) {
    // Whether the failure is handled is for the subscribers to say, not for the service.
    NavigationFailedEvent(sender, e);
}

} // namespace Velt::Desktop::Services
