/*
 * Builds the message texts of the argument exceptions and turns a stored exception of any type
 * into a printable text.
 */
#include "Windows.Foundation.h"

namespace Windows::Foundation {

namespace {
std::string Describe(std::string const& message, std::optional<std::string> const& paramName) {
    if (!paramName)
        return message;
    return message + " (Parameter '" + *paramName + "')";
}
} // namespace

// The base class is initialized before the members, so Describe still reads both arguments before
// they are moved away.
ArgumentException::ArgumentException(std::string message, std::optional<std::string> paramName)
    : Exception(Describe(message, paramName)), _message(std::move(message)),
      _paramName(std::move(paramName)) {}

DuplicateKeyException::DuplicateKeyException(std::string const& key)
    : ArgumentException("An item with the same key has already been added. Key: " + key) {}

NullKeyException::NullKeyException() : ArgumentException("Value cannot be null.", "key") {}

std::string DescribeError(std::exception_ptr const& error) {
    if (!error)
        return "no error";
    // An exception_ptr gives no direct access to its object, so it is rethrown here and caught by
    // type.
    try {
        std::rethrow_exception(error);
    } catch (std::exception const& e) {
        return e.what();
    } catch (...) {
        return "an error that is not a std::exception";
    }
}

} // namespace Windows::Foundation
