#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Windows::UI::Xaml::Controls {

using Velt::Platform::WebNavigationResult;

// Where the engine reports. It belongs to the web view and is destroyed after the engine, so an
// engine always reports into a live events object; a report that arrives while the web view is
// being destroyed finds no owner and is dropped.
class WebView::Events final : public Velt::Platform::IWebEngineEvents {
public:
    explicit Events(WebView& owner) : _owner(owner) {}

    void OnEngineNavigationCompleted(WebNavigationResult const& result) override {
        // The handlers may drop the last other reference to the web view; it stays alive until
        // they are done.
        auto self = Owner();
        if (!self)
            return;
        self->_sourceCleared = false;
        if (!self->_navigationCompleted)
            return;
        self->_navigationCompleted(
            self, Windows::Foundation::make<WebViewNavigationCompletedEventArgs>(
                      result.uri, result.isSuccess,
                      static_cast<Windows::Web::WebErrorStatus>(result.webErrorStatus)));
    }

    void OnEngineNavigationFailed(WebNavigationResult const& result) override {
        auto self = Owner();
        if (!self)
            return;
        self->_sourceCleared = false;
        if (!self->_navigationFailed)
            return;
        self->_navigationFailed(
            std::static_pointer_cast<IInspectable>(self),
            Windows::Foundation::make<WebViewNavigationFailedEventArgs>(
                result.uri, static_cast<Windows::Web::WebErrorStatus>(result.webErrorStatus)));
    }

private:
    std::shared_ptr<WebView> Owner() const {
        return std::dynamic_pointer_cast<WebView>(_owner.weak_from_this().lock());
    }
    WebView& _owner;
};

WebView::WebView() : _events(std::make_unique<Events>(*this)) {}

WebView::~WebView() {
    // The engine goes first, while the events object it reports to still exists.
    _engine.reset();
}

Velt::Platform::IWebEngine& WebView::Engine() const {
    if (!_engine) {
        _engine = Velt::Platform::CurrentHost().CreateWebEngine(*_events);
        if (!_engine)
            throw Windows::Foundation::NullReferenceException("The host made no web engine.");
    }
    return *_engine;
}

std::shared_ptr<Windows::Foundation::Uri> WebView::Source() const {
    if (_sourceCleared)
        return nullptr;
    if (_engine)
        if (auto shown = _engine->Source())
            return shown;
    return _requested;
}

void WebView::Source(std::shared_ptr<Windows::Foundation::Uri> const& value) {
    _requested = value;
    if (!value) {
        _sourceCleared = true;
        return;
    }
    _sourceCleared = false;
    Engine().Navigate(value);
}

bool WebView::CanGoBack() const {
    return _engine && _engine->CanGoBack();
}

bool WebView::CanGoForward() const {
    return _engine && _engine->CanGoForward();
}

void WebView::GoBack() {
    Engine().GoBack();
}

void WebView::GoForward() {
    Engine().GoForward();
}

void WebView::Refresh() {
    Engine().Refresh();
}

} // namespace Windows::UI::Xaml::Controls
