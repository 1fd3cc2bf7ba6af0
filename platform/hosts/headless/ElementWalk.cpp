/*
 * Visits a node first and then, recursively, what lies below it.
 */
#include "ElementWalk.h"

#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.h"

namespace Velt::Platform::Headless::detail {

using Windows::Foundation::IInspectable;

void Walk(std::shared_ptr<IInspectable> const& node,
          std::function<void(std::shared_ptr<IInspectable> const&)> const& visit) {
    if (!node)
        return;
    visit(node);
    // A node that is not a UIElement has been visited by now, but the walk goes no deeper there.
    if (auto element = std::dynamic_pointer_cast<Windows::UI::Xaml::UIElement>(node))
        for (auto const& child : ElementAccess::Children(*element))
            Walk(child, visit);
}

} // namespace Velt::Platform::Headless::detail
