#include "Velt.Platform.PackageFiles.h"

#include <map>
#include <mutex>

namespace Velt::Platform {

namespace {

struct Table {
    std::mutex lock;
    // Embedded files live as long as the program, so their views stay valid.
    std::map<std::string, std::string_view, std::less<>> registered;
    // A test's replacement (or removal, nullopt) of a file. A view handed out for an override
    // stays valid until that path is overridden again or the overrides are cleared.
    std::map<std::string, std::optional<std::string>, std::less<>> overrides;
};

// Made on first use: embedded files register themselves during static initialization, in no
// particular order with respect to this file.
Table& Files() {
    static Table table;
    return table;
}

std::string_view Normalize(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return path;
}

} // namespace

bool PackageFiles::Register(std::string_view path, std::string_view contents) {
    auto& files = Files();
    std::lock_guard guard(files.lock);
    return files.registered.emplace(std::string(Normalize(path)), contents).second;
}

std::optional<std::string_view> PackageFiles::Find(std::string_view path) {
    path = Normalize(path);
    auto& files = Files();
    std::lock_guard guard(files.lock);
    if (auto it = files.overrides.find(path); it != files.overrides.end()) {
        if (!it->second)
            return std::nullopt;
        return std::string_view(*it->second);
    }
    if (auto it = files.registered.find(path); it != files.registered.end())
        return it->second;
    return std::nullopt;
}

void PackageFiles::Override(std::string_view path, std::optional<std::string> contents) {
    auto& files = Files();
    std::lock_guard guard(files.lock);
    files.overrides.insert_or_assign(std::string(Normalize(path)), std::move(contents));
}

void PackageFiles::ClearOverrides() {
    auto& files = Files();
    std::lock_guard guard(files.lock);
    files.overrides.clear();
}

} // namespace Velt::Platform
