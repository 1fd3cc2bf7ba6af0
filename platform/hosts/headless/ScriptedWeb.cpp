/*
 * Keeps a table of failing addresses; one without an entry loads, so adding a page only erases.
 */
#include "ScriptedWeb.h"

#include "HeadlessWebEngine.h"

#include <algorithm>

namespace Velt::Platform::Headless {

ScriptedWeb::~ScriptedWeb() {
    // Engines hold a raw pointer to this web, and their destructors would otherwise follow it
    // after it is gone.
    for (auto* engine : _engines)
        engine->_web = nullptr;
}

void ScriptedWeb::AddPage(std::string const& address) {
    _failures.erase(Uri(address).AbsoluteUri());
}

void ScriptedWeb::AddFailure(std::string const& address, WebErrorStatus status) {
    // Keyed by the parsed address, the same form FailureFor looks up.
    _failures.insert_or_assign(Uri(address).AbsoluteUri(), status);
}

std::optional<WebErrorStatus> ScriptedWeb::FailureFor(Uri const& uri) const {
    if (auto it = _failures.find(uri.AbsoluteUri()); it != _failures.end())
        return it->second;
    return std::nullopt;
}

std::vector<HeadlessWebEngine*> ScriptedWeb::Engines() const {
    return _engines;
}

} // namespace Velt::Platform::Headless
