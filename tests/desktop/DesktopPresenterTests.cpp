/*
 * Follows the one native window that the presenter keeps for the current Window: it appears on
 * activation, is reused by later activations and is made anew after the user closes it. The
 * content belongs to the Window and not to the native window, so it moves from one to the next.
 * Mapping and closing happen in the main loop, which is why the tests pump before checking them.
 */
#include "DesktopTesting.h"
#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

using namespace Velt::Platform;
using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using namespace Windows::UI::Xaml;
using Windows::Foundation::make;

namespace {

class DesktopPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { host = InstallHost(); }
    void TearDown() override {
        // The native window is closed while the host is still installed; then the current Window
        // is dropped, so that its content does not reach the next test.
        host->Presenter().Close();
        Window::ResetCurrent();
        SetHost(nullptr);
    }
    static GtkWidget* W(std::shared_ptr<UIElement> const& element) {
        return WidgetPeer::Of(element.get())->Widget();
    }
    std::shared_ptr<DesktopHost> host;
};

} // namespace

TEST_F(DesktopPresenterTest, ActivatingShowsOneWindowWithTheContentAndActivatingAgainKeepsIt) {
    auto window = Window::Current();
    auto frame = make<Controls::Frame>();
    window->Content(frame);
    // Setting the content creates no native window; the first Activate does.
    EXPECT_EQ(host->Presenter().NativeWindow(), nullptr);

    window->Activate();
    auto* native = host->Presenter().NativeWindow();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(gtk_window_get_child(native), W(frame));
    EXPECT_STREQ(gtk_window_get_title(native), "Velt Desktop");
    int width = 0, height = 0;
    gtk_window_get_default_size(native, &width, &height);
    EXPECT_EQ(width, DesktopPresenter::DefaultWidth);
    EXPECT_EQ(height, DesktopPresenter::DefaultHeight);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(native)); }));

    window->Activate();
    EXPECT_EQ(host->Presenter().NativeWindow(), native);
    EXPECT_EQ(host->Presenter().ActivateCount(), 2);

    auto other = make<Controls::Grid>();
    window->Content(other);
    EXPECT_EQ(gtk_window_get_child(native), W(other));
    EXPECT_EQ(gtk_widget_get_parent(W(frame)), nullptr);
}

TEST_F(DesktopPresenterTest, ClosingTheWindowKeepsTheContentForTheNextActivation) {
    auto window = Window::Current();
    auto frame = make<Controls::Frame>();
    window->Content(frame);
    window->Activate();
    auto* native = GTK_WIDGET(host->Presenter().NativeWindow());
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native); }));
    gtk_window_close(GTK_WINDOW(native));
    ASSERT_TRUE(PumpUntil([&] { return host->Presenter().NativeWindow() == nullptr; }));
    // The content's widget has to leave the closing window in time, or it would be destroyed along
    // with it and could not be shown again below.
    EXPECT_EQ(gtk_widget_get_parent(W(frame)), nullptr);

    window->Activate();
    ASSERT_NE(host->Presenter().NativeWindow(), nullptr);
    EXPECT_EQ(gtk_window_get_child(host->Presenter().NativeWindow()), W(frame));
}
