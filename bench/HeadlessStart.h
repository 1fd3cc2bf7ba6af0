#pragma once

// The program's whole start on the headless host, from Program::Main to the page's first
// completed navigation: the application object, the activation, the frame, the page made
// through the type information, its markup, its bindings' first update, and the web view's
// report that the site has loaded.

#include "HeadlessHost.h"

#include <memory>

namespace Velt::Bench {

class HeadlessStart {
public:
    // Installs a fresh headless host and forgets the navigation service's frame from any
    // earlier start, so that every start begins from nothing.
    HeadlessStart();

    // Runs the start; false when it did not end with the site shown.
    bool Run();

private:
    std::shared_ptr<Velt::Platform::Headless::HeadlessHost> _host;
};

} // namespace Velt::Bench
