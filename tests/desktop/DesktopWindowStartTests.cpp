/*
 * Checks when the native GTK window appears relative to Activate, which creates it but leaves
 * showing it to the main loop. The fixture installs a host and gives the current window an empty
 * grid; each test then activates it and pumps the loop to see what runs first, or what must not
 * happen.
 */
#include "DesktopTesting.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

using namespace Velt::Platform;
using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using namespace Windows::UI::Xaml;
using Windows::Foundation::DispatcherQueue;
using Windows::Foundation::make;

namespace {

class DesktopWindowStart : public ::testing::Test {
protected:
    void SetUp() override {
        host = InstallHost();
        window = Window::Current();
        window->Content(make<Controls::Grid>());
    }
    void TearDown() override {
        host->Presenter().Close();
        Window::ResetCurrent();
        SetHost(nullptr);
    }
    // Asked of the presenter on every call, since the window is null after Close and a different
    // one after the next activation.
    GtkWidget* Native() const { return GTK_WIDGET(host->Presenter().NativeWindow()); }
    static int MappedWindows() {
        int mapped = 0;
        auto* list = gtk_window_list_toplevels();
        for (auto* item = list; item; item = item->next)
            mapped += gtk_widget_get_mapped(GTK_WIDGET(item->data)) ? 1 : 0;
        // Frees only the list; the windows in it are not owned here.
        g_list_free(list);
        return mapped;
    }
    std::shared_ptr<DesktopHost> host;
    std::shared_ptr<Window> window;
};

} // namespace

// The page's loading pass, which starts the web view's load, is queued before the window is
// activated; it runs before the window is realized, so the load never waits for a first frame.
TEST_F(DesktopWindowStart, WorkQueuedBeforeTheFirstActivationRunsBeforeTheWindowIsRealized) {
    // Starts as true so that work that never ran cannot pass for work that ran in time.
    bool ran = false, realizedWhenItRan = true;
    DispatcherQueue::GetForCurrentThread()->TryEnqueue([&] {
        ran = true;
        realizedWhenItRan = Native() && gtk_widget_get_realized(Native());
    });
    window->Activate();
    ASSERT_NE(Native(), nullptr);
    EXPECT_FALSE(gtk_widget_get_realized(Native()));

    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Native()); }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(realizedWhenItRan);

    // A window that is already shown is brought forward at once.
    window->Activate();
    EXPECT_TRUE(gtk_widget_get_mapped(Native()));
}

TEST_F(DesktopWindowStart, AWindowClosedBeforeItWasShownIsNeverShown) {
    window->Activate();
    // The extra reference keeps the widget valid after Close, so that its mapped state can still
    // be read.
    auto* closed = GTK_WIDGET(g_object_ref(Native()));
    host->Presenter().Close();
    // Gives a show still queued by Activate the time to run.
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Native(), nullptr);
    EXPECT_FALSE(gtk_widget_get_mapped(closed));
    EXPECT_EQ(MappedWindows(), 0);
    g_object_unref(closed);

    window->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Native() && gtk_widget_get_mapped(Native()); }));
    // A count of 1 means the closed window did not come up beside the new one.
    EXPECT_EQ(MappedWindows(), 1);
}
