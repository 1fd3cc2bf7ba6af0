/*
 * Walks a built page and sorts its elements into roles by kind, by containment and by caption,
 * since no element names are used. The web view, the ring and the retry link are looked up by kind
 * alone; the ring and the link then tell the two panels apart, so they have to be found first.
 * Buttons are recognized by their text.
 */
#pragma once

#include "HeadlessHost.h"
#include "Views/WebViewPage.h"
#include "Windows.UI.Xaml.Controls.h"

#include <algorithm>
#include <memory>
#include <string>

namespace Velt::Desktop::Views::Testing {

// The elements of the page's markup, found by their role.
struct PageElements {
    std::shared_ptr<Windows::UI::Xaml::Controls::WebView> webView;
    std::shared_ptr<Windows::UI::Xaml::Controls::StackPanel> loadingPanel;
    std::shared_ptr<Windows::UI::Xaml::Controls::StackPanel> failurePanel;
    std::shared_ptr<Windows::UI::Xaml::Controls::ProgressRing> ring;
    std::shared_ptr<Windows::UI::Xaml::Controls::Button> back;
    std::shared_ptr<Windows::UI::Xaml::Controls::Button> forward;
    std::shared_ptr<Windows::UI::Xaml::Controls::Button> refresh;
    std::shared_ptr<Windows::UI::Xaml::Controls::Button> open;
    std::shared_ptr<Windows::UI::Xaml::Controls::HyperlinkButton> retry;

    static PageElements Of(std::shared_ptr<WebViewPage> const& page) {
        using Velt::Platform::Headless::FindElement;
        using Velt::Platform::Headless::FindElements;
        PageElements e;
        e.webView = FindElement<Windows::UI::Xaml::Controls::WebView>(page);
        e.ring = FindElement<Windows::UI::Xaml::Controls::ProgressRing>(page);
        e.retry = FindElement<Windows::UI::Xaml::Controls::HyperlinkButton>(page);
        // Looks at direct children only, so a ring nested one panel deeper marks the inner panel
        // and not the outer one. A child that was not found matches no panel.
        auto holds = [](Windows::UI::Xaml::Controls::StackPanel const& panel, auto const& child) {
            auto const& children = panel.Children();
            return child && std::find(children.begin(), children.end(), child) != children.end();
        };
        // The two tests are independent, and when several panels match, the last one found stays.
        for (auto const& panel : FindElements<Windows::UI::Xaml::Controls::StackPanel>(page)) {
            if (holds(*panel, e.ring))
                e.loadingPanel = panel;
            if (holds(*panel, e.retry))
                e.failurePanel = panel;
        }
        for (auto const& button : FindElements<Windows::UI::Xaml::Controls::Button>(page)) {
            // Captions are compared exactly, case included. A button with another text is passed
            // over, and a role without a match stays null, so a caption changed in the markup has
            // to be changed here too.
            auto const text = Windows::Foundation::try_unbox<std::string>(button->Content());
            if (text == "Back")
                e.back = button;
            else if (text == "Forward")
                e.forward = button;
            else if (text == "Refresh")
                e.refresh = button;
            else if (text == "Open in browser")
                e.open = button;
        }
        return e;
    }
};

} // namespace Velt::Desktop::Views::Testing
