/*
 * Lets tests look at a page and its bindings from outside and trigger its private handlers,
 * through static functions that hold no state of their own. A test usually starts from a page,
 * takes the concrete bindings from it, and passes those to the functions that read the data root,
 * the tracking object and the bound elements.
 */
#pragma once

#include "Views/WebViewPage.Bindings.h"
#include "Views/WebViewPage.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Velt::Desktop::Views {

// The tests' one way into the page's private members and its bindings.
struct WebViewPageTestAccess {
    using Page = WebViewPage;
    using IBindings = WebViewPage::IWebViewPage_Bindings;
    using Bindings = WebViewPage::WebViewPage_obj1_Bindings;
    using Tracking = WebViewPage::WebViewPage_obj1_BindingsTracking;
    using Setters = WebViewPage::XamlBindingSetters;

    // A page as its constructor leaves it before final_construct(): no markup, no bindings.
    static std::shared_ptr<WebViewPage> Unconnected() { return std::make_shared<WebViewPage>(); }

    // The handler list can be null, which counts as zero subscribers. It is fetched once so that
    // the check and the size refer to the same list.
    static std::size_t SubscriberCount(WebViewPage const& page) {
        auto const list = page.PropertyChangedEvent.Handlers();
        return list ? list->size() : 0;
    }
    static bool ContentLoaded(WebViewPage const& page) { return page._contentLoaded; }
    static std::shared_ptr<IBindings> BindingsOf(WebViewPage const& page) { return page.Bindings; }
    // Null when the page has no bindings yet, or when they are of another class.
    static std::shared_ptr<Bindings> ConcreteBindingsOf(WebViewPage const& page) {
        return std::dynamic_pointer_cast<Bindings>(page.Bindings);
    }
    static std::shared_ptr<Windows::UI::Xaml::Controls::WebView>
    WebViewOf(WebViewPage const& page) {
        return page.webView();
    }
    // Raises the notification for any name without changing a property.
    static void Announce(WebViewPage& page, std::string const& name) {
        page.OnPropertyChanged(name);
    }
    // Calls the handler directly with a null sender and null arguments, so no button or click is
    // involved.
    static void GoBack(WebViewPage& page) { page.OnGoBack(nullptr, nullptr); }
    static void OpenInBrowser(WebViewPage& page) { page.OnOpenInBrowser(nullptr, nullptr); }

    // The bindings' own state.
    static std::shared_ptr<WebViewPage> DataRoot(Bindings const& b) { return b.dataRoot.lock(); }
    static bool Initialized(Bindings const& b) { return b.initialized; }
    static std::shared_ptr<Tracking> TrackingOf(Bindings const& b) { return b.bindingsTracking; }
    // The branch is picked at compile time, so the return type follows the Id: Element<15> has the
    // type of obj15. As with the data root, an expired element gives null.
    template <int Id> static auto Element(Bindings const& b) {
        if constexpr (Id == 10)
            return b.obj10.lock();
        else if constexpr (Id == 11)
            return b.obj11.lock();
        else if constexpr (Id == 12)
            return b.obj12.lock();
        else if constexpr (Id == 15)
            return b.obj15.lock();
        else if constexpr (Id == 16)
            return b.obj16.lock();
        else {
            // Depends on Id, so it fails only when an unlisted number is used: Element<13> does
            // not compile.
            static_assert(Id == 18, "not a bound element");
            return b.obj18.lock();
        }
    }
};

} // namespace Velt::Desktop::Views
