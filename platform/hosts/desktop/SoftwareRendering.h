#pragma once

// On a machine with no GPU (a virtual machine, a remote desktop, CI), GTK's GL renderer and
// WebKit's compositing both run on a software rasterizer: the program starts much slower, its
// first frames are black while shaders compile, and it needs about twice the memory. There the
// host takes GTK's cairo renderer and WebKit without compositing instead, unless the user chose
// for themselves through GTK's or WebKit's own variables. When that leaves nothing drawing with GL,
// GDK's own GL is switched off too (unless the user set GDK_DEBUG), which spares loading the
// software rasterizer at start-up. With a GPU, GTK's and WebKit's defaults stay.
//
// Both libraries read these variables once, when they start, so the choice is made before either
// is initialised.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Velt::Platform::Desktop::SoftwareRendering {

// The variables to set (name and value), given how to read the environment and whether the
// machine has a GPU to render with.
std::vector<std::pair<std::string, std::string>>
Choose(std::function<char const*(char const*)> const& getenv, bool hasGpu);

// Whether the machine has a GPU that GL would render with: a DRM render node, and Mesa not told
// to rasterize in software.
bool HasGpu(std::function<char const*(char const*)> const& getenv, std::string const& dri);

// Chooses for this process and sets the variables; call before GTK or WebKit start.
void Apply();

// Sets each variable that is not set yet, and remembers it as the host's own choice.
void Set(std::vector<std::pair<std::string, std::string>> const& variables);

// The variables this process set for itself rather than took from the user. They are meant for
// this program's own GTK and WebKit, so a program it starts (the user's browser) runs without
// them, as the user would have started it.
std::vector<std::string> SetByHost();

} // namespace Velt::Platform::Desktop::SoftwareRendering
