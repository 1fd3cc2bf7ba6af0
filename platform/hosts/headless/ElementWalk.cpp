#include "ElementWalk.h"

#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Headless::detail {

using Windows::Foundation::IInspectable;
namespace Controls = Windows::UI::Xaml::Controls;

void Walk(std::shared_ptr<IInspectable> const& node,
          std::function<void(std::shared_ptr<IInspectable> const&)> const& visit) {
    if (!node)
        return;
    visit(node);
    if (auto panel = std::dynamic_pointer_cast<Controls::Panel>(node)) {
        // A copy: a visitor may change the tree it walks.
        auto const children = panel->Children();
        for (auto const& child : children)
            Walk(child, visit);
    } else if (auto content = std::dynamic_pointer_cast<Controls::ContentControl>(node)) {
        Walk(content->Content(), visit);
    } else if (auto user = std::dynamic_pointer_cast<Controls::UserControl>(node)) {
        Walk(user->Content(), visit);
    }
}

} // namespace Velt::Platform::Headless::detail
