// The process entry of velt-desktop: installs the desktop host and hands over to the app.

#include "DesktopHost.h"
#include "Program.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> commandLine(argv, argv + argc);
    auto host = std::make_shared<Velt::Platform::Desktop::DesktopHost>(commandLine);
    Velt::Platform::SetHost(host);
    try {
        Velt::Desktop::Program::Main(
            std::vector<std::string>(commandLine.begin() + (argc > 0 ? 1 : 0), commandLine.end()));
    } catch (std::exception const& error) {
        std::fprintf(stderr, "velt-desktop: %s\n", error.what());
        return 1;
    }
    return host->ExitStatus();
}
