#pragma once

// The app's localized strings, read from the string resources embedded in the package.

#include <map>
#include <memory>
#include <string>

namespace Windows::ApplicationModel::Resources {

class ResourceLoader {
public:
    // The loader of the app's default strings: "Strings/<language>/Resources.resw" of the
    // package, for the first language that has the file (the user's, then "en-US").
    ResourceLoader();

    // The string stored under `resource`; the empty string when there is none.
    std::string GetString(std::string const& resource) const;

private:
    std::shared_ptr<std::map<std::string, std::string> const> _strings;
};

} // namespace Windows::ApplicationModel::Resources
