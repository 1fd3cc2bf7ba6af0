#pragma once

// Shows the application's window as a GtkApplicationWindow (a plain GtkWindow when no
// GtkApplication runs, as in tests) with the widget of the window's content inside.

#include "GRef.h"
#include "Velt.Platform.Host.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace Velt::Platform::Desktop {

class DesktopPresenter final : public IWindowPresenter {
public:
    explicit DesktopPresenter(std::string title);
    ~DesktopPresenter() override;
    DesktopPresenter(DesktopPresenter const&) = delete;
    DesktopPresenter& operator=(DesktopPresenter const&) = delete;

    void Activate(Windows::UI::Xaml::Window& window) override;
    void ContentChanged(Windows::UI::Xaml::Window& window) override;

    // The application new windows belong to; null for none.
    void Application(GtkApplication* application) noexcept { _application = application; }
    // The native window, once the window was first activated and until it is closed.
    GtkWindow* NativeWindow() const noexcept { return GTK_WINDOW(_native.get()); }
    int ActivateCount() const noexcept { return _activateCount; }
    // Closes the native window, if one is open.
    void Close();

    static constexpr int DefaultWidth = 1024;
    static constexpr int DefaultHeight = 720;

private:
    static gboolean OnCloseRequest(GtkWindow* native, gpointer self);
    void ShowContent(Windows::UI::Xaml::Window& window);

    std::string const _title;
    GtkApplication* _application = nullptr;
    GRef<GtkWidget> _native;
    // Work queued for a window finds out through this whether the presenter still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _activateCount = 0;
};

} // namespace Velt::Platform::Desktop
