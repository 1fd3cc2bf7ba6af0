#pragma once

#include "services/NavigationService.h"

namespace Velt::Desktop::Services {

// The tests' view of the navigation service's static state, and the way to start it afresh.
struct NavigationServiceTestAccess {
    static void Reset() {
        NavigationService::UnregisterFrameEvents();
        NavigationService::_frame = nullptr;
        NavigationService::_lastParamUsed = nullptr;
        Clear(NavigationService::NavigatedEvent);
        Clear(NavigationService::NavigationFailedEvent);
    }

    // The frame held now, without the lazy look into the window.
    static std::shared_ptr<Windows::UI::Xaml::Controls::Frame> HeldFrame() {
        return NavigationService::_frame;
    }
    static std::shared_ptr<Windows::Foundation::IInspectable> LastParamUsed() {
        return NavigationService::_lastParamUsed;
    }

private:
    template <class Handler> static void Clear(Windows::Foundation::Event<Handler>& event) {
        if (auto const handlers = event.Handlers())
            for (auto const& handler : *handlers)
                event.remove(handler);
    }
};

} // namespace Velt::Desktop::Services
