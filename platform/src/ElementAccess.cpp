/*
 * Gives platform code a way into the non-public parts of elements, such as peers, children and
 * event raisers, without widening the elements' own interface. The calls keep no state and leave
 * checks, such as whether a button is enabled, to the method they reach.
 */
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

namespace Velt::Platform {

namespace {
// An event without a handler list counts as zero.
template <class E> std::size_t CountHandlers(E const& event) {
    auto const list = event.Handlers();
    return list ? list->size() : 0;
}
} // namespace

IElementPeer* ElementAccess::Peer(Windows::UI::Xaml::UIElement const& element) noexcept {
    return element._peer.get();
}

std::vector<std::shared_ptr<Windows::UI::Xaml::UIElement>>
ElementAccess::Children(Windows::UI::Xaml::UIElement const& element) {
    // Collected into a vector of shared owners, so a caller can change the tree while it goes
    // through the result.
    std::vector<std::shared_ptr<Windows::UI::Xaml::UIElement>> children;
    element.VisitChildren([&](auto const& child) { children.push_back(child); });
    return children;
}

IWebEngine& ElementAccess::Engine(Windows::UI::Xaml::Controls::WebView const& webView) {
    return webView.Engine();
}

void ElementAccess::RaiseLoading(Windows::UI::Xaml::FrameworkElement& element) {
    element.RaiseLoading();
}

void ElementAccess::RaiseClick(Windows::UI::Xaml::Controls::Primitives::ButtonBase& button) {
    button.RaiseClick();
}

std::size_t ElementAccess::LoadingHandlerCount(Windows::UI::Xaml::FrameworkElement const& element) {
    return CountHandlers(element._loading);
}

std::size_t ElementAccess::NavigatedHandlerCount(Windows::UI::Xaml::Controls::Frame const& frame) {
    return CountHandlers(frame._navigated);
}

std::size_t
ElementAccess::NavigationFailedHandlerCount(Windows::UI::Xaml::Controls::Frame const& frame) {
    return CountHandlers(frame._navigationFailed);
}

} // namespace Velt::Platform
