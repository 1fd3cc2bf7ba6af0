/*
 * Starts the program on a headless host, then plays the site's part by finishing the navigation
 * that the start left pending. The constructor supplies the host whose engines and errors Run
 * inspects.
 */
#include "HeadlessStart.h"

#include "NavigationServiceTestAccess.h"
#include "Program.h"
#include "Views/WebViewPage.h"

#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

namespace Velt::Bench {

using Velt::Platform::Headless::HeadlessHost;
using Velt::Platform::Headless::HeadlessWebEngine;

HeadlessStart::HeadlessStart() {
    Velt::Desktop::Services::NavigationServiceTestAccess::Reset();
    _host = HeadlessHost::Install();
}

bool HeadlessStart::Run() {
    Velt::Desktop::Program::Main({});
    auto const frame = Windows::Foundation::try_as<Windows::UI::Xaml::Controls::Frame>(
        Windows::UI::Xaml::Window::Current()->Content());
    auto const page =
        frame ? Windows::Foundation::try_as<Velt::Desktop::Views::WebViewPage>(frame->Content())
              : nullptr;
    auto const engines = _host->Web().Engines();
    // Exactly one engine with a navigation still pending is required, so front() is never reached
    // on an empty list.
    if (!page || engines.size() != 1 || !engines.front()->Pending())
        return false;
    // The site answers: the first navigation completes.
    engines.front()->Finish();
    // Finishing must also have cleared the page's loading flag.
    return !page->IsLoading() && _host->UnhandledErrors().empty();
}

} // namespace Velt::Bench
