#pragma once

// The headless host: runs the application model in-process and deterministically, for tests.
// The web is scripted, the launcher records what it is asked, the window presenter records what
// it shows, and the dispatcher runs when the test says so.

#include "Velt.Platform.Host.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velt::Platform::Headless {

using Windows::Foundation::DispatcherQueue;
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

    void AddPage(std::string const& address);
    void AddFailure(std::string const& address,
                    WebErrorStatus status = WebErrorStatus::CannotConnect);
    // Forget a failure (the server is back up).
    void Remove(std::string const& address);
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
    void Start(std::shared_ptr<Uri> uri);
    void Report(WebNavigationResult const& result, bool failed);

    ScriptedWeb* _web;
    IWebEngineEvents& _events;
    std::vector<std::shared_ptr<Uri>> _history;
    std::size_t _index = 0; // position in _history; meaningful only when it is not empty
    std::shared_ptr<Uri> _pending;
    std::vector<std::string> _log;
};

// Records every address it is asked to open and answers as the test chooses.
// A null address fails its operation with a NullReferenceException whatever the answer; Error
// fails it with an InvalidOperationException.
class RecordingLauncher final : public ILauncher {
public:
    enum class Answer { True, False, Error, Later };

    IAsyncOperation<bool> LaunchUriAsync(std::shared_ptr<Uri> const& uri) override;

    void AnswerWith(Answer answer) noexcept { _answer = answer; }
    // The addresses asked for, in order (null where a null address was handed over).
    std::vector<std::shared_ptr<Uri>> const& Launched() const noexcept { return _launched; }
    // Completes the oldest launch that was answered Later; an InvalidOperationException when
    // none is waiting.
    void CompleteNext(bool result);

private:
    Answer _answer = Answer::True;
    std::vector<std::shared_ptr<Uri>> _launched;
    std::vector<Windows::Foundation::AsyncCompletion<bool>> _later;
};

// Records what the window was asked to do.
class RecordingPresenter final : public IWindowPresenter {
public:
    void Activate(Windows::UI::Xaml::Window& window) override;
    void ContentChanged(Windows::UI::Xaml::Window& window) override;

    int ActivateCount() const noexcept { return _activateCount; }
    // "content" and "activate" in the order they happened.
    std::vector<std::string> const& Events() const noexcept { return _events; }

private:
    int _activateCount = 0;
    std::vector<std::string> _events;
};

class HeadlessHost final : public IHost {
public:
    // Makes a headless host the process's host, with a dispatcher on the calling thread, and
    // returns it. Each test installs its own.
    static std::shared_ptr<HeadlessHost> Install();
    ~HeadlessHost() override;

    // The launch that Run delivers after its start step; a plain launch with no arguments unless
    // the test sets another one, or none at all with nullptr.
    void InitialLaunch(
        std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> args) {
        _initialLaunch = std::move(args);
    }

    // Runs `start`, delivers the initial launch, then runs the dispatcher until it is idle.
    void Run(std::function<void()> const& start) override;

    // A further launch or activation of the running application, followed by a run of the
    // dispatcher until it is idle.
    void Launch(std::string arguments, bool prelaunch = false);
    void Activate(std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> args);

    std::unique_ptr<IElementPeer> CreatePeer(Windows::UI::Xaml::UIElement& element) override;
    std::unique_ptr<IWebEngine> CreateWebEngine(IWebEngineEvents& events) override;
    RecordingPresenter& Presenter() override { return _presenter; }
    RecordingLauncher& Launcher() override { return _launcher; }
    ScriptedWeb& Web() noexcept { return _web; }

    DispatcherQueue& Dispatcher() const noexcept { return *_dispatcher; }
    std::size_t RunUntilIdle() { return _dispatcher->RunUntilIdle(); }
    std::vector<std::string> UnhandledErrors() const { return _dispatcher->UnhandledErrors(); }

private:
    HeadlessHost();
    std::shared_ptr<DispatcherQueue> _dispatcher;
    std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> _initialLaunch;
    ScriptedWeb _web;
    RecordingLauncher _launcher;
    RecordingPresenter _presenter;
};

// Every element of type T in the tree below `root` (root included), in document order. It walks
// panels' children, content controls' and user controls' content, and a frame's page.
template <class T>
std::vector<std::shared_ptr<T>>
FindElements(std::shared_ptr<Windows::Foundation::IInspectable> const& root);

// The first element of type T below `root`, or null.
template <class T>
std::shared_ptr<T> FindElement(std::shared_ptr<Windows::Foundation::IInspectable> const& root) {
    auto all = FindElements<T>(root);
    return all.empty() ? nullptr : all.front();
}

namespace detail {
void Walk(
    std::shared_ptr<Windows::Foundation::IInspectable> const& node,
    std::function<void(std::shared_ptr<Windows::Foundation::IInspectable> const&)> const& visit);
} // namespace detail

template <class T>
std::vector<std::shared_ptr<T>>
FindElements(std::shared_ptr<Windows::Foundation::IInspectable> const& root) {
    std::vector<std::shared_ptr<T>> found;
    detail::Walk(root, [&](auto const& node) {
        if (auto element = std::dynamic_pointer_cast<T>(node))
            found.push_back(std::move(element));
    });
    return found;
}

} // namespace Velt::Platform::Headless
