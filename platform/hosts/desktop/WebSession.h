#pragma once

// The network session of every web view: WebKit's default one, whose data lives under the
// program's folders in XDG_DATA_HOME and XDG_CACHE_HOME. WebKit keeps its cookies in memory only
// unless told otherwise, so a site's sign-in would end with every run; here the cookies that a
// site sets to last (with Max-Age or Expires) are kept on disk, in cookies.sqlite in the data
// folder, and session cookies end with the program, as in a browser.

namespace Velt::Platform::Desktop {

class WebSession {
public:
    // Sets up the default session's cookie storage, once, before the first web view loads.
    static void KeepCookies();
};

} // namespace Velt::Platform::Desktop
