/*
 * Describes the element types that markup can name as constant tables, and answers lookups on
 * them. Each kind points to its base, so properties, lists and events are found by climbing from
 * the kind to the root, while the content model is read from the kind alone. Property text is
 * first parsed into a setter and the setter is applied to an element afterwards, so a bad value
 * throws before an element is touched. The tables are not changed after they are built, and
 * returned pointers stay valid for the life of the process.
 */
#include "Velt.Platform.ElementKinds.h"

#include "Ascii.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <string>

namespace Velt::Platform {

namespace {

namespace Xaml = Windows::UI::Xaml;
namespace Controls = Windows::UI::Xaml::Controls;
using Windows::Foundation::ArgumentException;

template <class T> std::shared_ptr<UIElement> Create() {
    return Windows::Foundation::make<T>();
}
// Also true for classes derived from T, so one element matches its own kind and all the bases of
// that kind. ElementKinds::Of picks among them.
template <class T> bool Matches(UIElement const& element) {
    return dynamic_cast<T const*>(&element) != nullptr;
}

// The root kind needs no cast: the parameter type already proves the match.
bool MatchesEvery(UIElement const&) {
    return true;
}

[[noreturn]] void NoValue(std::string_view text) {
    throw ArgumentException("'" + std::string(text) + "' is not a value of the property.", "text");
}

// Case is ignored but blanks are not: "true" and "TRUE" are read, while " True" and "1" throw.
bool ReadBoolean(std::string_view text) {
    if (Ascii::EqualsIgnoringCase(text, "True"))
        return true;
    if (Ascii::EqualsIgnoringCase(text, "False"))
        return false;
    NoValue(text);
}

// N is deduced from the table, so a new name needs only a new row there. With VisibilityNames,
// "collapsed" gives Visibility::Collapsed and "Hidden" matches no row and throws.
template <class E, std::size_t N>
E ReadEnum(std::string_view text, std::pair<std::string_view, E> const (&names)[N]) {
    for (auto const& [name, value] : names)
        if (Ascii::EqualsIgnoringCase(text, name))
            return value;
    NoValue(text);
}

// Grid cells count from zero. "2" gives 2; "-1" parses but is refused for its sign; "", "1.5" and
// "2147483648" already fail in ReadInt32, the last because it does not fit 32 bits.
std::int32_t ReadCell(std::string_view text) {
    auto const cell = Ascii::ReadInt32(text);
    if (!cell || *cell < 0)
        NoValue(text);
    return *cell;
}

// A setter for members of T: `set(element, value)` once the element is known to be a T.
template <class T, class V> ElementSetter SetterOf(V value, void (*set)(T&, V const&)) {
    // The parsed value lives in the closure and is lent to `set` as const, so one setter can be
    // applied repeatedly. The reference cast throws std::bad_cast if the element is not a T.
    return [value = std::move(value), set](UIElement& element) {
        set(dynamic_cast<T&>(element), value);
    };
}

constexpr std::pair<std::string_view, Xaml::Visibility> VisibilityNames[] = {
    {"Visible", Xaml::Visibility::Visible}, {"Collapsed", Xaml::Visibility::Collapsed}};
constexpr std::pair<std::string_view, Controls::Orientation> OrientationNames[] = {
    {"Vertical", Controls::Orientation::Vertical},
    {"Horizontal", Controls::Orientation::Horizontal}};

PropertyKind const UIElementProperties[] = {
    {"Visibility", [](std::string_view text) {
         // The text is read here, when the setter is made, and not when it runs. The unary plus
         // turns the lambda into a plain function pointer, which SetterOf needs to deduce V: a
         // lambda object would not match its parameter.
         return SetterOf<UIElement>(
             ReadEnum(text, VisibilityNames),
             +[](UIElement& e, Xaml::Visibility const& v) { e.Visibility(v); });
     }}};
PropertyKind const FrameworkElementProperties[] = {
    {"Name", [](std::string_view text) {
         // Copied into a string because the setter can outlive the text that the view points into.
         return SetterOf<Xaml::FrameworkElement>(
             std::string(text),
             +[](Xaml::FrameworkElement& e, std::string const& v) { e.Name(v); });
     }}};
std::string_view const FrameworkElementEvents[] = {"Loading"};
PropertyKind const ControlProperties[] = {
    {"IsEnabled", [](std::string_view text) {
         return SetterOf<Controls::Control>(
             ReadBoolean(text), +[](Controls::Control& e, bool const& v) { e.IsEnabled(v); });
     }}};
PropertyKind const ContentControlProperties[] = {
    {"Content", [](std::string_view text) {
         return SetterOf<Controls::ContentControl>(
             std::string(text), +[](Controls::ContentControl& e, std::string const& v) {
                 // Content holds objects, so text is boxed. Each run boxes anew, so elements that
                 // share this setter do not share one content object.
                 e.Content(Windows::Foundation::box(v));
             });
     }}};
std::string_view const ButtonBaseEvents[] = {"Click"};
PropertyKind const StackPanelProperties[] = {
    {"Orientation", [](std::string_view text) {
         return SetterOf<Controls::StackPanel>(
             ReadEnum(text, OrientationNames),
             +[](Controls::StackPanel& e, Controls::Orientation const& v) { e.Orientation(v); });
     }}};
// Properties that Grid defines but other elements carry, hence setters on UIElement and not on
// Grid. They sit apart from the ordinary properties, and FindProperty does not look at them.
PropertyKind const GridAttached[] = {
    {"Row",
     [](std::string_view text) {
         return SetterOf<UIElement>(
             ReadCell(text),
             +[](UIElement& e, std::int32_t const& v) { Controls::Grid::SetRow(e, v); });
     }},
    {"Column", [](std::string_view text) {
         return SetterOf<UIElement>(
             ReadCell(text),
             +[](UIElement& e, std::int32_t const& v) { Controls::Grid::SetColumn(e, v); });
     }}};
// A definition that leaves its size out takes a share of the room ("*").
ListPropertyKind const GridLists[] = {
    {"RowDefinitions", "RowDefinition", "Height",
     [](std::optional<std::string_view> text) {
         // Only a missing size takes the default length. A size that is present, even as an empty
         // string, goes to Parse.
         return SetterOf<Controls::Grid>(
             text ? Controls::GridLength::Parse(*text) : Controls::GridLength{},
             +[](Controls::Grid& e, Controls::GridLength const& v) { e.AddRowDefinition(v); });
     }},
    {"ColumnDefinitions", "ColumnDefinition", "Width", [](std::optional<std::string_view> text) {
         return SetterOf<Controls::Grid>(
             text ? Controls::GridLength::Parse(*text) : Controls::GridLength{},
             +[](Controls::Grid& e, Controls::GridLength const& v) { e.AddColumnDefinition(v); });
     }}};
PropertyKind const TextBlockProperties[] = {
    {"Text", [](std::string_view text) {
         return SetterOf<Controls::TextBlock>(
             std::string(text), +[](Controls::TextBlock& e, std::string const& v) { e.Text(v); });
     }}};
PropertyKind const ProgressRingProperties[] = {
    {"IsActive", [](std::string_view text) {
         return SetterOf<Controls::ProgressRing>(
             ReadBoolean(text), +[](Controls::ProgressRing& e, bool const& v) { e.IsActive(v); });
     }}};
// Where the web view goes comes from the page's state, through a binding.
PropertyKind const WebViewProperties[] = {{"Source", nullptr}};
std::string_view const WebViewEvents[] = {"NavigationCompleted", "NavigationFailed"};

using C = ContentModel;

// The root of every base chain, at depth 0. Of starts from it, so there is an answer for every
// element.
ElementKind const UIElementKind{.name = "UIElement",
                                .matches = &MatchesEvery,
                                .content = C::None,
                                .properties = UIElementProperties};
ElementKind const FrameworkElementKind{.name = "FrameworkElement",
                                       .base = &UIElementKind,
                                       .matches = &Matches<Xaml::FrameworkElement>,
                                       .content = C::None,
                                       .properties = FrameworkElementProperties,
                                       .events = FrameworkElementEvents};
ElementKind const ControlKind{.name = "Control",
                              .base = &FrameworkElementKind,
                              .matches = &Matches<Controls::Control>,
                              .content = C::None,
                              .properties = ControlProperties};
ElementKind const ContentControlKind{.name = "ContentControl",
                                     .base = &ControlKind,
                                     .matches = &Matches<Controls::ContentControl>,
                                     .content = C::Content,
                                     .properties = ContentControlProperties};
// Takes an element but no text, because a UserControl's content is a UIElement and not any object.
// It lists no "Content" property either, so FindProperty finds none for it or for Page.
ElementKind const UserControlKind{.name = "UserControl",
                                  .base = &ControlKind,
                                  .matches = &Matches<Controls::UserControl>,
                                  .content = C::Element};
ElementKind const PageKind{.name = "Page",
                           .base = &UserControlKind,
                           .create = &Create<Controls::Page>,
                           .matches = &Matches<Controls::Page>,
                           .content = C::Element};
// Gives no create function although no kind derives from it, so being a leaf does not mean that a
// kind can be created from its name.
ElementKind const FrameKind{.name = "Frame",
                            .base = &ContentControlKind,
                            .matches = &Matches<Controls::Frame>,
                            .content = C::Content};
ElementKind const PanelKind{.name = "Panel",
                            .base = &FrameworkElementKind,
                            .matches = &Matches<Controls::Panel>,
                            .content = C::Children};
ElementKind const StackPanelKind{.name = "StackPanel",
                                 .base = &PanelKind,
                                 .create = &Create<Controls::StackPanel>,
                                 .matches = &Matches<Controls::StackPanel>,
                                 .content = C::Children,
                                 .properties = StackPanelProperties};
ElementKind const GridKind{.name = "Grid",
                           .base = &PanelKind,
                           .create = &Create<Controls::Grid>,
                           .matches = &Matches<Controls::Grid>,
                           .content = C::Children,
                           .attached = GridAttached,
                           .lists = GridLists};
// Text between the tags and the "Text" property end in the same setter, so whichever is applied
// last wins.
ElementKind const TextBlockKind{.name = "TextBlock",
                                .base = &FrameworkElementKind,
                                .create = &Create<Controls::TextBlock>,
                                .matches = &Matches<Controls::TextBlock>,
                                .content = C::Text,
                                .properties = TextBlockProperties};
ElementKind const ButtonBaseKind{.name = "ButtonBase",
                                 .base = &ContentControlKind,
                                 .matches = &Matches<Controls::Primitives::ButtonBase>,
                                 .content = C::Content,
                                 .events = ButtonBaseEvents};
// The content model is stated again although ButtonBase has the same one: AddElement and AddText
// do not climb to the base for it.
ElementKind const ButtonKind{.name = "Button",
                             .base = &ButtonBaseKind,
                             .create = &Create<Controls::Button>,
                             .matches = &Matches<Controls::Button>,
                             .content = C::Content};
ElementKind const HyperlinkButtonKind{.name = "HyperlinkButton",
                                      .base = &ButtonBaseKind,
                                      .create = &Create<Controls::HyperlinkButton>,
                                      .matches = &Matches<Controls::HyperlinkButton>,
                                      .content = C::Content};
ElementKind const ProgressRingKind{.name = "ProgressRing",
                                   .base = &ControlKind,
                                   .create = &Create<Controls::ProgressRing>,
                                   .matches = &Matches<Controls::ProgressRing>,
                                   .content = C::None,
                                   .properties = ProgressRingProperties};
ElementKind const WebViewKind{.name = "WebView",
                              .base = &FrameworkElementKind,
                              .create = &Create<Controls::WebView>,
                              .matches = &Matches<Controls::WebView>,
                              .content = C::None,
                              .properties = WebViewProperties,
                              .events = WebViewEvents};

// Find and Of see only what is listed here. A kind left out cannot be found by name, and its
// elements are taken for the nearest listed base. IsLeaf would also miss it as a derived kind.
ElementKind const* const Kinds[] = {
    &UIElementKind,    &FrameworkElementKind,
    &ControlKind,      &ContentControlKind,
    &UserControlKind,  &PageKind,
    &FrameKind,        &PanelKind,
    &StackPanelKind,   &GridKind,
    &TextBlockKind,    &ButtonBaseKind,
    &ButtonKind,       &HyperlinkButtonKind,
    &ProgressRingKind, &WebViewKind,
};

// Counts the steps to the root: UIElement is 0, StackPanel is 3 (Panel, FrameworkElement,
// UIElement) and Button is 5.
int Depth(ElementKind const& kind) noexcept {
    int depth = 0;
    for (auto const* k = kind.base; k; k = k->base)
        ++depth;
    return depth;
}

} // namespace

// A kind extends itself, since the walk begins at this kind. Kinds are compared by address, so a
// copy of a kind would not be recognized.
bool ElementKind::Extends(ElementKind const& other) const noexcept {
    for (auto const* k = this; k; k = k->base)
        if (k == &other)
            return true;
    return false;
}

std::span<ElementKind const* const> ElementKinds::All() noexcept {
    return Kinds;
}

// Names must match in case, unlike the enum and boolean values: "button" finds nothing and gives
// null.
ElementKind const* ElementKinds::Find(std::string_view name) noexcept {
    for (auto const* kind : Kinds)
        if (kind->name == name)
            return kind;
    return nullptr;
}

// Chooses the deepest kind that matches. A Button matches UIElement, FrameworkElement, Control,
// ContentControl, ButtonBase and Button at depths 0 to 5, so Button wins. An application's own
// class derived from Page matches no deeper kind than Page and is treated as one.
ElementKind const& ElementKinds::Of(UIElement const& element) noexcept {
    ElementKind const* found = &UIElementKind;
    int depth = 0;
    for (auto const* kind : Kinds) {
        if (!kind->matches(element))
            continue;
        // Depth decides, not position, so the order of the table does not matter.
        if (auto const d = Depth(*kind); d > depth) {
            found = kind;
            depth = d;
        }
    }
    return *found;
}

bool ElementKinds::IsLeaf(ElementKind const& kind) noexcept {
    for (auto const* other : Kinds)
        if (other->base == &kind)
            return false;
    return true;
}

// The nearest kind wins, so a derived kind could replace a base's entry of the same name.
// "IsEnabled" on a Button passes ButtonBase and ContentControl and is found at Control.
PropertyKind const* ElementKinds::FindProperty(ElementKind const& kind,
                                               std::string_view name) noexcept {
    for (auto const* k = &kind; k; k = k->base)
        for (auto const& property : k->properties)
            if (property.name == name)
                return &property;
    return nullptr;
}

// The same climb over the list properties. For a StackPanel it runs through Panel,
// FrameworkElement and UIElement and ends in null, as Grid alone has lists.
ListPropertyKind const* ElementKinds::FindList(ElementKind const& kind,
                                               std::string_view name) noexcept {
    for (auto const* k = &kind; k; k = k->base)
        for (auto const& list : k->lists)
            if (list.name == name)
                return &list;
    return nullptr;
}

// Inherited events count: a Button has "Click" from ButtonBase and "Loading" from
// FrameworkElement, while a TextBlock has only the latter.
bool ElementKinds::HasEvent(ElementKind const& kind, std::string_view name) noexcept {
    for (auto const* k = &kind; k; k = k->base)
        for (auto const& event : k->events)
            if (event == name)
                return true;
    return false;
}

// There is no need to climb here, because the bases are in the table themselves.
bool ElementKinds::IsEventOfAnyKind(std::string_view name) noexcept {
    for (auto const* kind : Kinds)
        for (auto const& event : kind->events)
            if (event == name)
                return true;
    return false;
}

// `kind` must describe `parent`: the content model picks the cast, and a parent of another type
// makes it throw std::bad_cast. Panels gather children, whereas a second element given to a
// UserControl or ContentControl takes the place of the first.
void ElementKinds::AddElement(ElementKind const& kind, UIElement& parent,
                              std::shared_ptr<UIElement> child) {
    switch (kind.content) {
    case ContentModel::Children:
        dynamic_cast<Controls::Panel&>(parent).AppendChild(std::move(child));
        return;
    case ContentModel::Element:
        dynamic_cast<Controls::UserControl&>(parent).Content(std::move(child));
        return;
    case ContentModel::Content:
        dynamic_cast<Controls::ContentControl&>(parent).Content(std::move(child));
        return;
    // The refusing models are named instead of using a default, so a compiler can warn when a new
    // model is not handled. They leave the switch and reach the throw.
    case ContentModel::None:
    case ContentModel::Text:
        break;
    }
    throw Windows::Foundation::InvalidOperationException("'" + std::string(kind.name) +
                                                         "' cannot contain an element.");
}

// Sets the whole text and does not append, so text that arrives in pieces must be joined before
// the call. A panel or a UserControl refuses it with an exception.
void ElementKinds::AddText(ElementKind const& kind, UIElement& parent, std::string text) {
    switch (kind.content) {
    case ContentModel::Text:
        dynamic_cast<Controls::TextBlock&>(parent).Text(std::move(text));
        return;
    case ContentModel::Content:
        dynamic_cast<Controls::ContentControl&>(parent).Content(
            Windows::Foundation::box(std::move(text)));
        return;
    case ContentModel::None:
    case ContentModel::Element:
    case ContentModel::Children:
        break;
    }
    throw Windows::Foundation::InvalidOperationException("'" + std::string(kind.name) +
                                                         "' cannot contain text.");
}

} // namespace Velt::Platform
