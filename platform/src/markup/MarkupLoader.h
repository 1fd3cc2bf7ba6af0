#pragma once

#include "Windows.Foundation.h"

#include <memory>

namespace Velt::Platform::Markup {

// Loads a component's markup from the package: builds the whole element tree first, and only
// when that succeeded makes it the component's content and hands the connected and bound
// elements to the component's connectors. Every failure to read the markup is a
// Windows::UI::Xaml::Markup::XamlParseException; the connectors' own errors pass unchanged.
// The elements, properties and events markup may name are those of the element kinds
// (Velt.Platform.ElementKinds.h); any other name is such an error.
class MarkupLoader {
public:
    static void Load(std::shared_ptr<Windows::Foundation::IInspectable> const& component,
                     std::shared_ptr<Windows::Foundation::Uri> const& address);
};

} // namespace Velt::Platform::Markup
