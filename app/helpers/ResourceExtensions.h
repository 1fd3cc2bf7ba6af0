#pragma once

#include <string>

namespace Velt::Desktop::Helpers {

// Localized strings of the app, by resource key.
class ResourceExtensions final {
public:
    ResourceExtensions() = delete;

    // The app's string for `resourceKey`, exactly as the resource loader answers it.
    static std::string GetLocalized(std::string const& resourceKey);
};

} // namespace Velt::Desktop::Helpers
