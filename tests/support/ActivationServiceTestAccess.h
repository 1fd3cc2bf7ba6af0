#pragma once

#include "services/ActivationService.h"

#include <memory>
#include <vector>

namespace Velt::Desktop::Services {

// The tests' view of the activation service: its remembered arguments, its handler sequence,
// and special handlers for the service to choose from.
struct ActivationServiceTestAccess {
    static void SpecialHandlers(ActivationService::HandlerList handlers) {
        ActivationService::_specialHandlers =
            std::make_shared<ActivationService::HandlerList const>(std::move(handlers));
    }
    static void Reset() { SpecialHandlers({}); }

    static std::shared_ptr<Windows::Foundation::IInspectable>
    LastActivationArgs(ActivationService const& service) {
        return service._lastActivationArgs;
    }
    static auto GetActivationHandlers(ActivationService& service) {
        return service.GetActivationHandlers();
    }
};

} // namespace Velt::Desktop::Services
