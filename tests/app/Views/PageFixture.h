#pragma once

#include "ElementJournal.h"
#include "PageElements.h"
#include "WebViewPageTestAccess.h"

#include "HeadlessHost.h"
#include "Views/WebViewPage.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velt::Desktop::Views::Testing {

using Access = WebViewPageTestAccess;
using Velt::Platform::Headless::HeadlessHost;
using Velt::Platform::Headless::HeadlessWebEngine;
using Windows::UI::Xaml::Visibility;
namespace Controls = Windows::UI::Xaml::Controls;

using Names = std::vector<std::string>;

// A page made as everyone makes it, on the headless host, with its elements named in a journal
// and a recorder of the page's announcements.
class PageFixture : public ::testing::Test {
protected:
    PageFixture() {
        page = Windows::Foundation::make<WebViewPage>();
        el = PageElements::Of(page);
        journal->Label(*el.webView, "webView");
        journal->Label(*el.loadingPanel, "loadingPanel");
        journal->Label(*el.failurePanel, "failurePanel");
        journal->Label(*el.ring, "ring");
        journal->Label(*el.back, "back");
        journal->Label(*el.forward, "forward");
        journal->Watch(Engine());
    }

    HeadlessWebEngine& Engine() const {
        return static_cast<HeadlessWebEngine&>(Velt::Platform::ElementAccess::Engine(*el.webView));
    }

    // Records every announcement's name from now on.
    void Listen() {
        page->add_PropertyChanged(
            [this](auto const&, auto const& e) { announced.push_back(e->PropertyName()); });
    }
    Names Announced() { return std::exchange(announced, {}); }

    // The page's first Loading, as the frame raises it when it shows the page.
    void Show() {
        Velt::Platform::ElementAccess::RaiseLoading(*page);
        journal->Take();
    }

    // Every bound element given the value its binding would not give it now, so that any
    // binding that is applied shows in the journal.
    void Scramble() {
        auto flip = [](Visibility v) {
            return v == Visibility::Visible ? Visibility::Collapsed : Visibility::Visible;
        };
        el.loadingPanel->Visibility(flip(page->IsLoadingVisibility()));
        el.failurePanel->Visibility(flip(page->FailedMesageVisibility()));
        el.back->IsEnabled(!page->IsBackEnabled());
        el.forward->IsEnabled(!page->IsForwardEnabled());
        el.ring->IsActive(!page->IsLoading());
        journal->Take();
    }

    std::shared_ptr<HeadlessHost> host = HeadlessHost::Install();
    std::shared_ptr<ElementJournal> journal = ElementJournal::Install(host);
    std::shared_ptr<WebViewPage> page;
    PageElements el;
    Names announced;
};

// What a full application of the six bindings writes after Scramble(), in table order.
inline Names AllSix(WebViewPage const& page) {
    auto vis = [](Visibility v) { return v == Visibility::Visible ? "Visible" : "Collapsed"; };
    auto flag = [](bool b) { return b ? "true" : "false"; };
    return {
        "webView.navigate " + page.Source()->AbsoluteUri(),
        std::string("loadingPanel.Visibility=") + vis(page.IsLoadingVisibility()),
        std::string("failurePanel.Visibility=") + vis(page.FailedMesageVisibility()),
        std::string("back.IsEnabled=") + flag(page.IsBackEnabled()),
        std::string("forward.IsEnabled=") + flag(page.IsForwardEnabled()),
        std::string("ring.IsActive=") + flag(page.IsLoading()),
    };
}

} // namespace Velt::Desktop::Views::Testing
