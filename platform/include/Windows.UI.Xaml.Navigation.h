/*
 * Carries the outcome of a frame navigation to its handlers, with separate argument types for
 * success and failure. The success arguments are fixed at construction. The failure arguments also
 * carry an answer back: a handler sets Handled, and the frame's Navigate consults it to decide
 * whether a page's construction error passes on to its caller.
 */
#pragma once

// What a frame reports about its navigations.

#include "Windows.Foundation.h"

#include <exception>
#include <memory>

namespace Windows::UI::Xaml::Navigation {

using Windows::Foundation::IInspectable;
using Windows::Foundation::TypeName;

enum class NavigationMode : std::int32_t { New = 0, Back = 1, Forward = 2, Refresh = 3 };

class NavigationEventArgs : public virtual IInspectable {
public:
    NavigationEventArgs(std::shared_ptr<IInspectable> content,
                        std::shared_ptr<IInspectable> parameter, TypeName sourcePageType,
                        Navigation::NavigationMode mode)
        : _content(std::move(content)), _parameter(std::move(parameter)),
          _sourcePageType(sourcePageType), _mode(mode) {}

    std::shared_ptr<IInspectable> const& Content() const noexcept { return _content; }
    std::shared_ptr<IInspectable> const& Parameter() const noexcept { return _parameter; }
    TypeName SourcePageType() const noexcept { return _sourcePageType; }
    // The enum is qualified because this method has the same name and hides it inside the class.
    Navigation::NavigationMode NavigationMode() const noexcept { return _mode; }

private:
    // Shared ownership keeps the content alive as long as the arguments; the accessor returns a
    // reference to this member, so copy the pointer to keep it longer.
    std::shared_ptr<IInspectable> _content;
    std::shared_ptr<IInspectable> _parameter;
    TypeName _sourcePageType;
    Navigation::NavigationMode _mode;
};

class NavigationFailedEventArgs : public virtual IInspectable {
public:
    NavigationFailedEventArgs(std::exception_ptr exception, TypeName sourcePageType)
        : _exception(std::move(exception)), _sourcePageType(sourcePageType) {}

    // The error that made the navigation fail; null when the page type is unknown.
    std::exception_ptr const& Exception() const noexcept { return _exception; }
    TypeName SourcePageType() const noexcept { return _sourcePageType; }
    bool Handled() const noexcept { return _handled; }
    void Handled(bool value) noexcept { _handled = value; }

private:
    // Keeps the exception object alive for handlers that inspect it later. Check for null before
    // std::rethrow_exception, which requires a non-null pointer.
    std::exception_ptr _exception;
    TypeName _sourcePageType;
    // False unless a handler sets it, so an error nobody claims counts as unhandled.
    bool _handled = false;
};

using NavigatedEventHandler = Windows::Foundation::Delegate<void(
    std::shared_ptr<IInspectable> const& sender, std::shared_ptr<NavigationEventArgs> const& e)>;
using NavigationFailedEventHandler =
    Windows::Foundation::Delegate<void(std::shared_ptr<IInspectable> const& sender,
                                       std::shared_ptr<NavigationFailedEventArgs> const& e)>;

} // namespace Windows::UI::Xaml::Navigation
