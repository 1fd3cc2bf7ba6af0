#pragma once

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Media.Animation.h"
#include "Windows.UI.Xaml.Navigation.h"

#include <memory>

namespace Velt::Desktop::Services {

struct NavigationServiceTestAccess;

// The one way into the window's root frame. It finds the frame lazily in the window's content,
// keeps a repeated navigation to the page already shown from reaching the frame, and passes the
// frame's navigation events on to its own subscribers.
//
// Everything but the event accessors belongs to the user-interface thread and takes no lock.
class NavigationService final {
public:
    NavigationService() = delete;

    // The root frame, or null while the window's content is not a frame. The first read that
    // finds one keeps it (and subscribes to it) until a frame is written.
    static std::shared_ptr<Windows::UI::Xaml::Controls::Frame> Frame();
    static void Frame(std::shared_ptr<Windows::UI::Xaml::Controls::Frame> const& value);

    static bool CanGoBack();
    static bool CanGoForward();

    // True when the frame had somewhere to go back to and went there.
    static bool GoBack();
    static void GoForward();

    // False without asking the frame when it already shows exactly `pageType` and `parameter`
    // is null or equal to the parameter of the last navigation the frame accepted; otherwise
    // the frame's own answer.
    static bool
    Navigate(Windows::Foundation::TypeName pageType,
             std::shared_ptr<Windows::Foundation::IInspectable> const& parameter = nullptr,
             std::shared_ptr<Windows::UI::Xaml::Media::Animation::NavigationTransitionInfo> const&
                 infoOverride = nullptr);

    template <class T>
    static bool
    Navigate(std::shared_ptr<Windows::Foundation::IInspectable> const& parameter = nullptr,
             std::shared_ptr<Windows::UI::Xaml::Media::Animation::NavigationTransitionInfo> const&
                 infoOverride = nullptr) {
        return Navigate(Windows::Foundation::TypeOf<T>(), parameter, infoOverride);
    }

    static void add_Navigated(Windows::UI::Xaml::Navigation::NavigatedEventHandler const& handler) {
        NavigatedEvent.add(handler);
    }
    static void
    remove_Navigated(Windows::UI::Xaml::Navigation::NavigatedEventHandler const& handler) {
        NavigatedEvent.remove(handler);
    }
    static void add_NavigationFailed(
        Windows::UI::Xaml::Navigation::NavigationFailedEventHandler const& handler) {
        NavigationFailedEvent.add(handler);
    }
    static void remove_NavigationFailed(
        Windows::UI::Xaml::Navigation::NavigationFailedEventHandler const& handler) {
        NavigationFailedEvent.remove(handler);
    }

private:
    friend struct NavigationServiceTestAccess;

    static void RegisterFrameEvents();
    static void UnregisterFrameEvents();

    static void
    Frame_Navigated(std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
                    std::shared_ptr<Windows::UI::Xaml::Navigation::NavigationEventArgs> const& e);
    static void Frame_NavigationFailed(
        std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
        std::shared_ptr<Windows::UI::Xaml::Navigation::NavigationFailedEventArgs> const& e);

    static inline Windows::Foundation::Event<Windows::UI::Xaml::Navigation::NavigatedEventHandler>
        NavigatedEvent;
    static inline Windows::Foundation::Event<
        Windows::UI::Xaml::Navigation::NavigationFailedEventHandler>
        NavigationFailedEvent;
    static inline std::shared_ptr<Windows::UI::Xaml::Controls::Frame> _frame;
    static inline std::shared_ptr<Windows::Foundation::IInspectable> _lastParamUsed;
};

} // namespace Velt::Desktop::Services
