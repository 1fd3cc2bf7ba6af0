/*
 * Puts the address and, when it is known, the line number in front of the description of a markup
 * error.
 */
#include "Windows.UI.Xaml.Markup.h"

namespace Windows::UI::Xaml::Markup {

namespace {
std::string Describe(std::string const& address, std::int32_t line,
                     std::string const& description) {
    // Lines count from 1, so 0 stands for an unknown line: "a.xaml(12): text" against "a.xaml:
    // text".
    if (line > 0)
        return address + "(" + std::to_string(line) + "): " + description;
    return address + ": " + description;
}
} // namespace

XamlParseException::XamlParseException(std::string address, std::int32_t line,
                                       std::string const& description)
    : Exception(Describe(address, line, description)), _address(std::move(address)), _line(line) {}

} // namespace Windows::UI::Xaml::Markup
