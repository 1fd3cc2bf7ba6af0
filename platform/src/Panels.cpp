/*
 * Keeps the child lists, grid definitions and cell positions of panels, and parses grid lengths. A
 * change is stored first and then reported to a peer under the property it concerns; setting an
 * orientation or a cell to the value it already has reports nothing. A cell position lives on the
 * element, so the row and column accessors of Grid work on the element and not on a grid.
 */
#include "Ascii.h"
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"

#include <charconv>
#include <cmath>

namespace Windows::UI::Xaml::Controls {

using Velt::Platform::ElementProperty;
using Windows::Foundation::ArgumentException;

void Panel::AppendChild(std::shared_ptr<UIElement> child) {
    // VisitChildren passes the children on unchecked, so a null one is kept out here.
    if (!child)
        throw Windows::Foundation::NullReferenceException();
    _children.push_back(std::move(child));
    NotifyPeer(ElementProperty::Children);
}

void Panel::VisitChildren(ChildVisitor const& visit) const {
    for (auto const& child : _children)
        visit(child);
}

void StackPanel::Orientation(Controls::Orientation value) {
    if (_orientation == value)
        return;
    _orientation = value;
    NotifyPeer(ElementProperty::Orientation);
}

namespace {

// A plain non-negative decimal number that fills the whole text.
std::optional<double> ReadNumber(std::string_view text) {
    // from_chars would accept a minus sign by itself, so signs are refused first; "-0" fails too.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text, as in "12px"; the finite test refuses "inf" and "nan",
    // which from_chars reads as numbers.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void CheckCell(std::int32_t index, char const* name) {
    if (index < 0)
        throw ArgumentException("A grid " + std::string(name) + " cannot be negative.", name);
}

} // namespace

// "auto" gives Auto, "*" one star, "2.5*" 2.5 stars and "120" 120 pixels. "2 *" throws, because
// the blank stays in the factor and ReadNumber wants the whole text to be a number.
GridLength GridLength::Parse(std::string_view text) {
    auto const trimmed = Velt::Platform::Ascii::Trim(text);
    if (Velt::Platform::Ascii::EqualsIgnoringCase(trimmed, "Auto"))
        return {Unit::Auto, 1.0};
    if (!trimmed.empty() && trimmed.back() == '*') {
        auto const factor = trimmed.substr(0, trimmed.size() - 1);
        if (factor.empty())
            return {Unit::Star, 1.0};
        if (auto value = ReadNumber(factor))
            return {Unit::Star, *value};
    } else if (auto value = ReadNumber(trimmed)) {
        return {Unit::Pixel, *value};
    }
    throw ArgumentException("'" + std::string(text) + "' is not a grid length.", "text");
}

void Grid::AddRowDefinition(GridLength height) {
    _rows.push_back(height);
    NotifyPeer(ElementProperty::GridDefinitions);
}

void Grid::AddColumnDefinition(GridLength width) {
    _columns.push_back(width);
    NotifyPeer(ElementProperty::GridDefinitions);
}

std::int32_t Grid::GetRow(UIElement const& element) {
    return element._gridRow;
}

// The element's own peer hears of its new cell; it is the one that knows where it sits.
void Grid::SetRow(UIElement& element, std::int32_t row) {
    // A negative index throws before anything is stored, so the element keeps its old cell.
    CheckCell(row, "row");
    if (element._gridRow == row)
        return;
    element._gridRow = row;
    element.NotifyPeer(ElementProperty::GridCell);
}

std::int32_t Grid::GetColumn(UIElement const& element) {
    return element._gridColumn;
}

void Grid::SetColumn(UIElement& element, std::int32_t column) {
    CheckCell(column, "column");
    if (element._gridColumn == column)
        return;
    element._gridColumn = column;
    element.NotifyPeer(ElementProperty::GridCell);
}

} // namespace Windows::UI::Xaml::Controls
