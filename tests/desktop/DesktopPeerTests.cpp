/*
 * Checks that elements of the XAML model and their GTK widgets stay in step. A test builds
 * elements, changes them through their own properties and reads the result from the real widget,
 * which W finds through the element's peer; clicks go the other way, from a signal on the widget
 * to the handlers of the element. Nothing is put in a window here, so layout is judged by parents,
 * child order and widget properties, not by pixels. The fixture installs a new host before each
 * test, and the peers are used while it is in place.
 */
#include "ButtonIcons.h"
#include "ButtonPeer.h"
#include "DesktopTesting.h"
#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>
#include <webkit/webkit.h>

using namespace Velt::Platform;
using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using namespace Windows::UI::Xaml;
using namespace Windows::UI::Xaml::Controls;
using Windows::Foundation::box;
using Windows::Foundation::make;

namespace {

class DesktopPeerTest : public ::testing::Test {
protected:
    void SetUp() override { host = InstallHost(); }
    // Runs after the test body has returned, so elements held in its local variables are already
    // gone when the host is taken away.
    void TearDown() override { SetHost(nullptr); }

    // Gives null for an element without a peer, which the GTK_IS_ checks answer with false, so a
    // missing widget fails a test instead of crashing it.
    static GtkWidget* W(std::shared_ptr<UIElement> const& element) {
        auto* peer = WidgetPeer::Of(element.get());
        return peer ? peer->Widget() : nullptr;
    }
    // The order matters to the callers: it is the layout order in a box and the drawing order in
    // an overlay.
    static std::vector<GtkWidget*> ChildrenOf(GtkWidget* widget) {
        std::vector<GtkWidget*> children;
        for (auto* child = gtk_widget_get_first_child(widget); child;
             child = gtk_widget_get_next_sibling(child))
            children.push_back(child);
        return children;
    }
    static std::shared_ptr<TextBlock> Text(std::string text) {
        auto block = make<TextBlock>();
        block->Text(std::move(text));
        return block;
    }

    std::shared_ptr<DesktopHost> host;
};

} // namespace

TEST_F(DesktopPeerTest, EachKindOfElementGetsItsWidget) {
    auto grid = make<Grid>();
    auto panel = make<StackPanel>();
    auto text = make<TextBlock>();
    auto button = make<Button>();
    auto link = make<HyperlinkButton>();
    auto ring = make<ProgressRing>();
    auto web = make<WebView>();
    auto frame = make<Frame>();
    EXPECT_TRUE(GTK_IS_GRID(W(grid)));
    EXPECT_TRUE(GTK_IS_BOX(W(panel)));
    EXPECT_TRUE(GTK_IS_LABEL(W(text)));
    EXPECT_TRUE(GTK_IS_BUTTON(W(button)));
    EXPECT_TRUE(GTK_IS_BUTTON(W(link)));
    EXPECT_TRUE(GTK_IS_SPINNER(W(ring)));
    EXPECT_TRUE(WEBKIT_IS_WEB_VIEW(W(web)));
    EXPECT_TRUE(GTK_IS_BOX(W(frame)));
}

// The page's layout: a toolbar in an Auto row over a star row in which the web view lies under
// the loading and failure panels.
TEST_F(DesktopPeerTest, AGridPutsRowsInPlaceAndStacksTheChildrenOfOneCellLaterOnTop) {
    auto grid = make<Grid>();
    grid->AddRowDefinition(GridLength::Parse("Auto"));
    grid->AddRowDefinition(GridLength::Parse("*"));
    auto toolbar = make<StackPanel>();
    auto web = make<WebView>();
    auto loading = make<StackPanel>();
    auto failure = make<StackPanel>();
    grid->AppendChild(toolbar);
    for (auto const& child : std::vector<std::shared_ptr<UIElement>>{web, loading, failure}) {
        // The cell is set after the child is in the grid, which must move it.
        grid->AppendChild(child);
        Grid::SetRow(*child, 1);
    }

    // Both start at -1, which is no row of this grid, so a query that wrote nothing would fail the
    // checks.
    int top = -1, row = -1;
    gtk_grid_query_child(GTK_GRID(W(grid)), W(toolbar), nullptr, &top, nullptr, nullptr);
    EXPECT_EQ(top, 0);
    // Extra height must go to the star row. The Auto row's child does not ask for it, whereas the
    // overlay in the star row does.
    EXPECT_FALSE(gtk_widget_get_vexpand(W(toolbar)));

    // A GtkGrid has no stacking of its own for a shared cell, so the three children are expected
    // in one overlay, and that overlay is what the grid holds at row 1.
    auto* overlay = gtk_widget_get_parent(W(web));
    ASSERT_TRUE(GTK_IS_OVERLAY(overlay));
    EXPECT_EQ(gtk_widget_get_parent(overlay), W(grid));
    gtk_grid_query_child(GTK_GRID(W(grid)), overlay, nullptr, &row, nullptr, nullptr);
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(gtk_widget_get_vexpand(overlay));
    // The first child of the cell becomes the overlay's main child; the panels added later are
    // laid over it.
    EXPECT_EQ(gtk_overlay_get_child(GTK_OVERLAY(overlay)), W(web));
    // GTK draws an overlay's children in order, the last one on top.
    EXPECT_EQ(ChildrenOf(overlay), (std::vector<GtkWidget*>{W(web), W(loading), W(failure)}));
    // A centred panel keeps its own size in the middle of the cell instead of stretching over the
    // web view. Each panel is checked along one axis.
    EXPECT_EQ(gtk_widget_get_halign(W(loading)), GTK_ALIGN_CENTER);
    EXPECT_EQ(gtk_widget_get_valign(W(failure)), GTK_ALIGN_CENTER);
}

TEST_F(DesktopPeerTest, AStackPanelKeepsItsChildrenInOrderAndFollowsItsOrientation) {
    auto panel = make<StackPanel>();
    auto a = Text("a"), b = Text("b");
    panel->AppendChild(a);
    panel->AppendChild(b);
    EXPECT_EQ(ChildrenOf(W(panel)), (std::vector<GtkWidget*>{W(a), W(b)}));
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(W(panel))), GTK_ORIENTATION_VERTICAL);
    panel->Orientation(Orientation::Horizontal);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(W(panel))), GTK_ORIENTATION_HORIZONTAL);
}

TEST_F(DesktopPeerTest, TheWidgetFollowsTheElementsState) {
    auto panel = make<StackPanel>();
    auto button = make<Button>();
    auto ring = make<ProgressRing>();
    auto text = Text("Loading…");
    EXPECT_TRUE(gtk_widget_get_visible(W(panel)));
    EXPECT_TRUE(gtk_widget_get_sensitive(W(button)));
    EXPECT_FALSE(gtk_spinner_get_spinning(GTK_SPINNER(W(ring))));

    // The widgets already exist, since W was called on them above, so these changes have to reach
    // live widgets and not merely be read when a widget is created.
    panel->Visibility(Visibility::Collapsed);
    button->IsEnabled(false);
    ring->IsActive(true);
    text->Text("Done");
    EXPECT_FALSE(gtk_widget_get_visible(W(panel)));
    EXPECT_FALSE(gtk_widget_get_sensitive(W(button)));
    EXPECT_TRUE(gtk_spinner_get_spinning(GTK_SPINNER(W(ring))));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(W(text))), "Done");

    panel->Visibility(Visibility::Visible);
    button->IsEnabled(true);
    ring->IsActive(false);
    EXPECT_TRUE(gtk_widget_get_visible(W(panel)));
    EXPECT_TRUE(gtk_widget_get_sensitive(W(button)));
    EXPECT_FALSE(gtk_spinner_get_spinning(GTK_SPINNER(W(ring))));
}

TEST_F(DesktopPeerTest, ClickingTheWidgetRaisesClickOnceAndADisabledButtonCannotBeClicked) {
    // Both classes are driven through ButtonBase, so the same click path has to work for either
    // widget.
    for (std::shared_ptr<Primitives::ButtonBase> button :
         {std::shared_ptr<Primitives::ButtonBase>(make<Button>()),
          std::shared_ptr<Primitives::ButtonBase>(make<HyperlinkButton>())}) {
        int clicks = 0;
        std::shared_ptr<Windows::Foundation::IInspectable> sender;
        button->add_Click([&](auto const& s, auto const&) {
            ++clicks;
            sender = s;
        });
        g_signal_emit_by_name(W(button), "clicked");
        EXPECT_EQ(clicks, 1);
        // Handlers get the element as the sender, not the GTK widget that emitted the signal.
        EXPECT_EQ(sender, button);

        button->IsEnabled(false);
        EXPECT_FALSE(gtk_widget_is_sensitive(W(button)));
        // Emitting the signal directly skips GTK's own input handling, which is what normally
        // shields an insensitive widget. The count staying at 1 shows that the click is dropped on
        // the way to the element as well.
        g_signal_emit_by_name(W(button), "clicked");
        EXPECT_EQ(clicks, 1);
    }
}

// A C++ exception must not unwind through GTK's C frames. It is caught before that and kept, with
// its message, among the dispatcher's unhandled errors.
TEST_F(DesktopPeerTest, AClickHandlerThatFailsDoesNotEscapeIntoGtk) {
    auto button = make<Button>();
    button->add_Click([](auto const&, auto const&) {
        throw Windows::Foundation::InvalidOperationException("in the handler");
    });
    g_signal_emit_by_name(W(button), "clicked");
    auto const errors = host->Dispatcher().UnhandledErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("in the handler"), std::string::npos);
}

TEST_F(DesktopPeerTest, ButtonsNamingABrowserCommandShowItsIconAndOthersTheirText) {
    struct Case {
        char const* text;
        char const* icon;
    };
    // Words count, not substrings: "Go back" gets the same icon as "Back", while "Feedback" gets
    // none although it ends in the same letters. An empty icon name means that the button keeps
    // its text.
    Case const cases[] = {
        {"Back", "go-previous-symbolic"},
        {"Forward", "go-next-symbolic"},
        {"Refresh", "view-refresh-symbolic"},
        {"Open in browser", "web-browser-symbolic"},
        {"\xee\x9c\xab", "go-previous-symbolic"},
        {"Go back", "go-previous-symbolic"},
        {"Feedback", ""},
        {"Retry", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ButtonIcons::IconNameFor(c.text), c.icon);
        auto button = make<Button>();
        button->Content(box(c.text));
        auto* widget = GTK_BUTTON(W(button));
        if (*c.icon) {
            EXPECT_STREQ(gtk_button_get_icon_name(widget), c.icon);
            // With an icon in place of the label, the tooltip is where the user can still read
            // what the button does.
            EXPECT_STREQ(gtk_widget_get_tooltip_text(W(button)), c.text);
        } else {
            EXPECT_STREQ(gtk_button_get_label(widget), c.text);
        }
    }
}

TEST_F(DesktopPeerTest, ContentIsShownByTheContentsOwnWidget) {
    auto frame = make<Frame>();
    auto first = make<Grid>();
    auto second = make<Grid>();
    frame->Content(first);
    EXPECT_EQ(ChildrenOf(W(frame)), (std::vector<GtkWidget*>{W(first)}));
    frame->Content(second);
    EXPECT_EQ(ChildrenOf(W(frame)), (std::vector<GtkWidget*>{W(second)}));
    // The replaced widget is detached but not destroyed, because its element is still held here
    // and could be shown again.
    EXPECT_EQ(gtk_widget_get_parent(W(first)), nullptr);

    auto button = make<Button>();
    auto label = Text("inside");
    button->Content(label);
    // An element used as content brings its own widget, which becomes the button's child. The
    // boxed string below has no widget, so a label is made for it.
    EXPECT_EQ(gtk_button_get_child(GTK_BUTTON(W(button))), W(label));
    auto link = make<HyperlinkButton>();
    link->Content(box("Retry"));
    auto* child = gtk_button_get_child(GTK_BUTTON(W(link)));
    ASSERT_TRUE(GTK_IS_LABEL(child));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(child)), "Retry");
}

TEST_F(DesktopPeerTest, AnElementThatGoesAwayTakesItsWidgetOutOfItsContainer) {
    auto panel = make<StackPanel>();
    GtkWidget* kept = nullptr;
    {
        auto text = Text("short-lived");
        panel->AppendChild(text);
        kept = W(text);
        // The test's own reference keeps the widget's memory valid after its element is gone;
        // without it the parent check after the reset could read a freed object.
        g_object_ref(kept);
    }
    // The panel still holds the element; only when the panel goes does the element go too.
    EXPECT_EQ(gtk_widget_get_parent(kept), W(panel));
    // The local handle to the text went out of scope above, so the panel is its last owner and
    // this reset ends both elements.
    panel.reset();
    EXPECT_EQ(gtk_widget_get_parent(kept), nullptr);
    g_object_unref(kept);
}
