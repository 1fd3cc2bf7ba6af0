#pragma once

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.Controls.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Velt::Platform::Headless {

using Windows::Foundation::Uri;
using Windows::Web::WebErrorStatus;

class HeadlessWebEngine;

// The web that headless web views see. An address that was never added answers as a page that
// loads; an added failure fails with its status.
class ScriptedWeb {
public:
    ScriptedWeb() = default;
    ScriptedWeb(ScriptedWeb const&) = delete;
    ScriptedWeb& operator=(ScriptedWeb const&) = delete;
    // Engines that outlive their web (a page kept after its host was replaced) then see a web
    // where every page loads.
    ~ScriptedWeb();

    // The address answers as a page that loads; an added failure is forgotten (the server is
    // back up).
    void AddPage(std::string const& address);
    void AddFailure(std::string const& address,
                    WebErrorStatus status = WebErrorStatus::CannotConnect);
    // When true, each navigation ends as soon as it starts; when false (the default) it stays
    // pending until the test finishes it.
    void CompleteAtOnce(bool value) noexcept { _completeAtOnce = value; }
    bool CompletesAtOnce() const noexcept { return _completeAtOnce; }

    // The failure status scripted for an address, if any.
    std::optional<WebErrorStatus> FailureFor(Windows::Foundation::Uri const& uri) const;

    // Every engine made so far that still exists, oldest first.
    std::vector<HeadlessWebEngine*> Engines() const;

private:
    friend class HeadlessWebEngine;
    std::map<std::string, WebErrorStatus> _failures;
    std::vector<HeadlessWebEngine*> _engines;
    bool _completeAtOnce = false;
};

} // namespace Velt::Platform::Headless
