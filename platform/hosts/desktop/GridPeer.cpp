#include "GridPeer.h"

#include "Widgets.h"

#include <algorithm>
#include <map>
#include <utility>

namespace Velt::Platform::Desktop {

using Windows::UI::Xaml::Controls::Grid;
using Windows::UI::Xaml::Controls::GridLength;

namespace {

// The definition that governs an index; an index past the last definition falls in the last one.
GridLength LengthAt(std::vector<GridLength> const& definitions, std::int32_t index) {
    if (definitions.empty())
        return {};
    auto const last = static_cast<std::int32_t>(definitions.size()) - 1;
    return definitions[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

std::int32_t Clamp(std::int32_t index, std::size_t count) {
    if (count == 0)
        return 0;
    return std::clamp(index, 0, static_cast<std::int32_t>(count) - 1);
}

} // namespace

GridPeer::GridPeer(Grid& grid) : WidgetPeer(grid, gtk_grid_new()), _grid(grid) {
    Arrange();
}

GridPeer::~GridPeer() {
    TakeApart();
}

void GridPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::Children || property == ElementProperty::GridDefinitions)
        Arrange();
}

void GridPeer::TakeApart() {
    for (auto const& overlay : _overlays) {
        while (auto* child = gtk_widget_get_first_child(overlay.get()))
            Widgets::Detach(child);
    }
    auto* grid = Widget();
    while (auto* child = gtk_widget_get_first_child(grid))
        gtk_grid_remove(GTK_GRID(grid), child);
    _overlays.clear();
}

// Rebuilt as a whole: grids change while their markup loads, before anything is shown, so there
// is no state worth keeping across a rearrangement.
void GridPeer::Arrange() {
    TakeApart();

    auto const& rows = _grid.RowDefinitions();
    auto const& columns = _grid.ColumnDefinitions();
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<WidgetPeer*>> cells;
    for (auto const& child : _grid.Children()) {
        auto* peer = Of(child.get());
        if (!peer)
            continue;
        auto const row = Clamp(Grid::GetRow(*child), rows.size());
        auto const column = Clamp(Grid::GetColumn(*child), columns.size());
        cells[{row, column}].push_back(peer);
    }

    auto* grid = GTK_GRID(Widget());
    for (auto const& [cell, peers] : cells) {
        auto const [row, column] = cell;
        GtkWidget* placed = nullptr;
        if (peers.size() == 1) {
            placed = peers.front()->Widget();
            Widgets::Detach(placed);
        } else {
            auto overlay = GRef<GtkWidget>::Sink(gtk_overlay_new());
            bool first = true;
            for (auto* peer : peers) {
                auto* widget = peer->Widget();
                Widgets::Detach(widget);
                if (first) {
                    gtk_overlay_set_child(GTK_OVERLAY(overlay.get()), widget);
                    first = false;
                    continue;
                }
                // What lies on top of other content (a loading or failure panel over the web
                // view) sits in the middle of the cell unless it fills it, on a background of its
                // own so that it stays readable over whatever the web view shows beneath it.
                if (!peer->Fills()) {
                    gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
                    gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
                    gtk_widget_add_css_class(widget, "velt-overlay");
                }
                gtk_overlay_add_overlay(GTK_OVERLAY(overlay.get()), widget);
            }
            placed = overlay.get();
            _overlays.push_back(std::move(overlay));
        }

        auto const height = LengthAt(rows, row);
        auto const width = LengthAt(columns, column);
        gtk_widget_set_vexpand(placed, height.unit == GridLength::Unit::Star);
        gtk_widget_set_hexpand(placed, width.unit == GridLength::Unit::Star);
        gtk_widget_set_size_request(
            placed, width.unit == GridLength::Unit::Pixel ? static_cast<int>(width.value) : -1,
            height.unit == GridLength::Unit::Pixel ? static_cast<int>(height.value) : -1);
        gtk_grid_attach(grid, placed, column, row, 1, 1);
    }
}

} // namespace Velt::Platform::Desktop
