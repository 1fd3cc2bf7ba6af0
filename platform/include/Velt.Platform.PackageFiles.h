#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Velt::Platform {

// The files of the application package, which the build embeds in the executable:
// "ms-appx:///Views/WebViewPage.xaml" resolves to the file registered as "Views/WebViewPage.xaml".
struct PackageFiles {
    static bool Register(std::string_view path, std::string_view contents);
    static std::optional<std::string_view> Find(std::string_view path);
    // For tests: replace a file with other contents, or take it away (nullopt), until restored.
    static void Override(std::string_view path, std::optional<std::string> contents);
    static void ClearOverrides();
};

} // namespace Velt::Platform
