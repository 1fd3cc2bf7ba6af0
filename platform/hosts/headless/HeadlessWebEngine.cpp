#include "HeadlessWebEngine.h"

#include <algorithm>

namespace Velt::Platform::Headless {

HeadlessWebEngine::HeadlessWebEngine(ScriptedWeb& web, IWebEngineEvents& events)
    : _web(&web), _events(events) {
    _web->_engines.push_back(this);
}

HeadlessWebEngine::~HeadlessWebEngine() {
    if (_web)
        std::erase(_web->_engines, this);
}

// A navigation enters the history when it starts, as in a browser: the address shows at once,
// and a failed one stays in the history, so a refresh tries it again. A navigation that starts
// while another is pending takes its place.
void HeadlessWebEngine::Navigate(std::shared_ptr<Uri> const& uri) {
    if (!uri)
        throw Windows::Foundation::NullReferenceException();
    _log.push_back("navigate " + uri->AbsoluteUri());
    Push(uri);
    Start(uri);
}

void HeadlessWebEngine::Push(std::shared_ptr<Uri> const& uri) {
    if (!_history.empty())
        _history.erase(_history.begin() + static_cast<std::ptrdiff_t>(_index) + 1, _history.end());
    _history.push_back(uri);
    _index = _history.size() - 1;
}

std::shared_ptr<Uri> HeadlessWebEngine::Source() const {
    return _history.empty() ? nullptr : _history[_index];
}

bool HeadlessWebEngine::CanGoBack() const {
    return !_history.empty() && _index > 0;
}

bool HeadlessWebEngine::CanGoForward() const {
    return !_history.empty() && _index + 1 < _history.size();
}

void HeadlessWebEngine::GoBack() {
    _log.emplace_back("back");
    if (!CanGoBack())
        return;
    --_index;
    Start(_history[_index]);
}

void HeadlessWebEngine::GoForward() {
    _log.emplace_back("forward");
    if (!CanGoForward())
        return;
    ++_index;
    Start(_history[_index]);
}

void HeadlessWebEngine::Refresh() {
    _log.emplace_back("refresh");
    if (_history.empty())
        return;
    Start(_history[_index]);
}

void HeadlessWebEngine::Start(std::shared_ptr<Uri> uri) {
    _pending = std::move(uri);
    if (_web && _web->CompletesAtOnce())
        Finish();
}

// Every report is the last thing a member does: a handler may drop the web view, and the engine
// with it.
void HeadlessWebEngine::Finish() {
    if (!_pending)
        return;
    auto uri = std::move(_pending);
    _pending = nullptr;
    auto const failure = _web ? _web->FailureFor(*uri) : std::nullopt;
    if (failure)
        Report({uri, false, static_cast<std::int32_t>(*failure)}, true);
    else
        Report({uri, true, 0}, false);
}

void HeadlessWebEngine::FailPending(WebErrorStatus status) {
    if (!_pending)
        return;
    auto uri = std::move(_pending);
    _pending = nullptr;
    Report({uri, false, static_cast<std::int32_t>(status)}, true);
}

void HeadlessWebEngine::FollowLink(std::string const& address) {
    auto uri = std::make_shared<Uri>(address);
    Push(uri);
    Start(std::move(uri));
}

// A completion reported as failed carries no status: the engine cannot tell why.
void HeadlessWebEngine::FireNavigationCompleted(bool isSuccess) {
    Report({Source(), isSuccess, static_cast<std::int32_t>(WebErrorStatus::Unknown)}, false);
}

void HeadlessWebEngine::FireNavigationFailed(WebErrorStatus status) {
    Report({Source(), false, static_cast<std::int32_t>(status)}, true);
}

void HeadlessWebEngine::Report(WebNavigationResult const& result, bool failed) {
    // The events object belongs to the web view; copy the reference before the call so that
    // nothing of this engine is touched once the call returns.
    IWebEngineEvents& events = _events;
    if (failed)
        events.OnEngineNavigationFailed(result);
    else
        events.OnEngineNavigationCompleted(result);
}

} // namespace Velt::Platform::Headless
