#include "SoftwareRendering.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace Velt::Platform::Desktop::SoftwareRendering {

namespace {

bool IsSet(std::function<char const*(char const*)> const& getenv, char const* name) {
    auto const* value = getenv(name);
    return value && *value;
}

// WebKit's own switches for how it composites and renders; a user who set any of them decided.
constexpr char const* WebKitVariables[] = {
    "WEBKIT_DISABLE_COMPOSITING_MODE",
    "WEBKIT_FORCE_COMPOSITING_MODE",
    "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
};

} // namespace

std::vector<std::pair<std::string, std::string>>
Choose(std::function<char const*(char const*)> const& getenv, bool hasGpu) {
    std::vector<std::pair<std::string, std::string>> chosen;
    if (hasGpu)
        return chosen;
    if (!IsSet(getenv, "GSK_RENDERER"))
        chosen.emplace_back("GSK_RENDERER", "cairo");
    bool userChoseForWebKit = false;
    for (auto const* name : WebKitVariables)
        userChoseForWebKit = userChoseForWebKit || IsSet(getenv, name);
    if (!userChoseForWebKit)
        chosen.emplace_back("WEBKIT_DISABLE_COMPOSITING_MODE", "1");

    // Drawing with cairo and WebKit not compositing, nothing in the process needs GL, yet GDK
    // would still load the software rasterizer at start-up to choose a visual with it.
    auto const userValue = [&](char const* name) {
        auto const* value = getenv(name);
        return std::string(value ? value : "");
    };
    bool const cairo = !IsSet(getenv, "GSK_RENDERER") || userValue("GSK_RENDERER") == "cairo";
    bool const noCompositing =
        !userChoseForWebKit || (IsSet(getenv, "WEBKIT_DISABLE_COMPOSITING_MODE") &&
                                userValue("WEBKIT_DISABLE_COMPOSITING_MODE") != "0" &&
                                !IsSet(getenv, "WEBKIT_FORCE_COMPOSITING_MODE"));
    if (cairo && noCompositing && !IsSet(getenv, "GDK_DEBUG"))
        chosen.emplace_back("GDK_DEBUG", "gl-disable");
    return chosen;
}

bool HasGpu(std::function<char const*(char const*)> const& getenv, std::string const& dri) {
    if (auto const* software = getenv("LIBGL_ALWAYS_SOFTWARE");
        software && *software && std::string(software) != "0")
        return false;
    // Looking for the device file costs nothing at start-up, where asking the GL driver would
    // load it. Without a render node Mesa has only its software rasterizer.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(dri, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().starts_with("renderD"))
            return true;
    return false;
}

namespace {

std::mutex setLock;
std::vector<std::string> setByHost;

} // namespace

void Apply() {
    auto const getenv = [](char const* name) { return std::getenv(name); };
    Set(Choose(getenv, HasGpu(getenv, "/dev/dri")));
}

void Set(std::vector<std::pair<std::string, std::string>> const& variables) {
    std::scoped_lock lock(setLock);
    for (auto const& [name, value] : variables) {
        if (std::getenv(name.c_str()))
            continue;
        setenv(name.c_str(), value.c_str(), 0);
        setByHost.push_back(name);
    }
}

std::vector<std::string> SetByHost() {
    std::scoped_lock lock(setLock);
    return setByHost;
}

} // namespace Velt::Platform::Desktop::SoftwareRendering
