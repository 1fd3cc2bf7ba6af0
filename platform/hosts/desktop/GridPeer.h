#pragma once

// A Grid (and the page's root grid) as a GtkGrid: one GTK row per row definition, one column per
// column definition. Children that share a cell are stacked in a GtkOverlay, later children on
// top, the way the element tree draws them.

#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

#include <vector>

namespace Velt::Platform::Desktop {

class GridPeer final : public WidgetPeer {
public:
    explicit GridPeer(Windows::UI::Xaml::Controls::Grid& grid);
    ~GridPeer() override;

    bool Fills() const override { return true; }
    void ChildLayoutChanged() override { Arrange(); }

protected:
    void OnPropertyChanged(ElementProperty property) override;

private:
    void Arrange();
    void TakeApart();

    Windows::UI::Xaml::Controls::Grid& _grid;
    std::vector<GRef<GtkWidget>> _overlays;
};

} // namespace Velt::Platform::Desktop
