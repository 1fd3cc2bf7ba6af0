#include "DesktopLauncher.h"

#include "SoftwareRendering.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>

namespace Velt::Platform::Desktop {

using Windows::Foundation::AsyncCompletion;

namespace {

void OnLaunched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<AsyncCompletion<bool>> completion(static_cast<AsyncCompletion<bool>*>(data));
    GError* error = nullptr;
    bool const launched = g_app_info_launch_default_for_uri_finish(result, &error);
    if (error) {
        // Not having a browser is an answer, not a fault; anything else is worth a line.
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
            std::fprintf(stderr, "velt-desktop: could not open the address: %s\n", error->message);
            std::fflush(stderr);
        }
        g_error_free(error);
    }
    completion->SetResult(launched);
}

} // namespace

IAsyncOperation<bool> DesktopLauncher::LaunchUriAsync(std::shared_ptr<Uri> const& uri) {
    if (!uri) {
        AsyncCompletion<bool> failed;
        failed.SetException(std::make_exception_ptr(Windows::Foundation::NullReferenceException()));
        return failed.Operation();
    }
    return LaunchAddressAsync(uri->AbsoluteUri());
}

IAsyncOperation<bool> DesktopLauncher::LaunchAddressAsync(std::string const& address) {
    auto completion = std::make_unique<AsyncCompletion<bool>>();
    auto operation = completion->Operation();
    // With a display, the browser learns which screen to open on and can take the focus.
    GAppLaunchContext* context = nullptr;
    if (auto* display = gtk_is_initialized() ? gdk_display_get_default() : nullptr)
        context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
    else
        context = g_app_launch_context_new();
    // How this program draws is its own choice: the browser chooses for itself.
    for (auto const& name : SoftwareRendering::SetByHost())
        g_app_launch_context_unsetenv(context, name.c_str());
    g_app_info_launch_default_for_uri_async(address.c_str(), context, nullptr, OnLaunched,
                                            completion.release());
    g_object_unref(context);
    return operation;
}

} // namespace Velt::Platform::Desktop
