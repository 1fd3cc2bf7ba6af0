/*
 * Gives the cookie manager of WebKit's default network session a database file to store cookies
 * in.
 */
#include "WebSession.h"

#include <webkit/webkit.h>

namespace Velt::Platform::Desktop {

void WebSession::KeepCookies() {
    // The initialiser of a function-local static runs once per process, so later calls do nothing.
    static bool const done = [] {
        auto* session = webkit_network_session_get_default();
        auto const* folder = webkit_website_data_manager_get_base_data_directory(
            webkit_network_session_get_website_data_manager(session));
        // Without a base data directory there is nowhere to put the file, and the storage stays as
        // it was.
        if (!folder)
            return true;
        auto* file = g_build_filename(folder, "cookies.sqlite", nullptr);
        webkit_cookie_manager_set_persistent_storage(
            webkit_network_session_get_cookie_manager(session), file,
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        g_free(file);
        return true;
    }();
    (void)done;
}

} // namespace Velt::Platform::Desktop
