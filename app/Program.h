#pragma once

#include <string>
#include <vector>

namespace Velt::Desktop {

// The program's start: the platform's application with the app's application object.
class Program {
public:
    // `args` is not read: launch arguments reach the app only through the platform's launch.
    static void Main(std::vector<std::string> const& args);
};

} // namespace Velt::Desktop
