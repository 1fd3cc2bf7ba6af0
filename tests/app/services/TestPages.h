#pragma once

#include "Windows.UI.Xaml.Controls.h"

#include <stdexcept>

// Pages that the test application knows, and one it does not.
namespace ShellTests {

class FirstPage : public Windows::UI::Xaml::Controls::Page {};
class SecondPage : public Windows::UI::Xaml::Controls::Page {};
// Derived from FirstPage, and so a different page type.
class DerivedFirstPage final : public FirstPage {};

// What a page that cannot be built throws.
struct PageFault : std::runtime_error {
    PageFault() : std::runtime_error("the page could not be built") {}
};

class FailingPage final : public Windows::UI::Xaml::Controls::Page {
public:
    FailingPage() { throw PageFault(); }
};

// Never registered with the test application.
class UnknownPage final : public Windows::UI::Xaml::Controls::Page {};

// A frame of the app's own, which still counts as a frame.
class DerivedFrame final : public Windows::UI::Xaml::Controls::Frame {};

} // namespace ShellTests
