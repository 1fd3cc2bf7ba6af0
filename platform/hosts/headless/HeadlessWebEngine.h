#pragma once

#include "ScriptedWeb.h"
#include "Velt.Platform.Host.h"

#include <memory>
#include <string>
#include <vector>

namespace Velt::Platform::Headless {

// The engine of one headless WebView. It keeps a history like a browser's: a new navigation drops
// the forward entries; back and forward move through it and navigate again. A navigation enters
// the history (and shows in Source) when it starts; one that starts while another is pending takes
// its place, so only the later one reports. Back or forward with nowhere to go only log.
class HeadlessWebEngine final : public IWebEngine {
public:
    HeadlessWebEngine(ScriptedWeb& web, IWebEngineEvents& events);
    ~HeadlessWebEngine() override;

    void Navigate(std::shared_ptr<Uri> const& uri) override;
    std::shared_ptr<Uri> Source() const override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;

    // The navigation started and not yet ended, or null.
    std::shared_ptr<Uri> Pending() const noexcept { return _pending; }
    // Ends the pending navigation as the scripted web says: completed, or failed for an added
    // failure. Does nothing when nothing is pending.
    void Finish();
    // Ends the pending navigation with a failure whatever the web says.
    void FailPending(WebErrorStatus status = WebErrorStatus::CannotConnect);
    // The user clicked a link in the page shown: a navigation the engine starts by itself.
    void FollowLink(std::string const& address);
    // Reports directly, for the current address, without changing anything else.
    void FireNavigationCompleted(bool isSuccess = true);
    void FireNavigationFailed(WebErrorStatus status = WebErrorStatus::CannotConnect);

    // What the engine was asked, in order: "navigate <address>", "back", "forward", "refresh".
    // A followed link is the user's doing, not a request, and is not logged.
    std::vector<std::string> const& Log() const noexcept { return _log; }

private:
    friend class ScriptedWeb;
    // A new entry after the current one, in place of the forward entries.
    void Push(std::shared_ptr<Uri> const& uri);
    void Start(std::shared_ptr<Uri> uri);
    void Report(WebNavigationResult const& result, bool failed);

    ScriptedWeb* _web;
    IWebEngineEvents& _events;
    std::vector<std::shared_ptr<Uri>> _history;
    std::size_t _index = 0; // position in _history; meaningful only when it is not empty
    std::shared_ptr<Uri> _pending;
    std::vector<std::string> _log;
};

} // namespace Velt::Platform::Headless
