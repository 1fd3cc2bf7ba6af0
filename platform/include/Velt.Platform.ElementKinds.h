#pragma once

// Every kind of element, described once: its name in markup, how to make one, what it contains,
// the properties markup may set with how their texts are read, and its events. The markup loader,
// the hosts and the tools read this table; nothing else lists the kinds. The app never includes
// this header.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace Windows::UI::Xaml {
class UIElement;
} // namespace Windows::UI::Xaml

namespace Velt::Platform {

using Windows::UI::Xaml::UIElement;

// What an element holds below it, as markup writes it.
enum class ContentModel {
    None,     // nothing
    Text,     // text only, which becomes its Text
    Element,  // one element (a page's root element)
    Content,  // one content: an element, or a text shown as such
    Children, // any number of elements, in order
};

// What a markup value does to an element once it is read.
using ElementSetter = std::function<void(UIElement&)>;

// A property markup may set. `read` turns the markup text into what sets it, and throws an
// ArgumentException for a text that is no value of the property; it is null for a property that
// only a binding sets.
struct PropertyKind {
    std::string_view name;
    ElementSetter (*read)(std::string_view text);
};

// A property written as an element holding a list of items, each with one attribute
// ("<Grid.RowDefinitions><RowDefinition Height="Auto"/>..."). `read` gets the attribute's text,
// or nothing when the item leaves it out.
struct ListPropertyKind {
    std::string_view name;
    std::string_view item;
    std::string_view attribute;
    ElementSetter (*read)(std::optional<std::string_view> text);
};

struct ElementKind {
    std::string_view name;
    // The kind this one extends: its properties and events apply here too.
    ElementKind const* base = nullptr;
    // Makes an element of this kind; null for a kind that markup cannot make.
    std::shared_ptr<UIElement> (*create)() = nullptr;
    // Whether an element is of this kind (or of one that extends it).
    bool (*matches)(UIElement const& element) = nullptr;
    ContentModel content = ContentModel::None;
    std::span<PropertyKind const> properties = {};
    // Properties this kind attaches to other elements, written "Name.Property".
    std::span<PropertyKind const> attached = {};
    std::span<ListPropertyKind const> lists = {};
    std::span<std::string_view const> events = {};

    // Whether this kind is `other` or extends it.
    bool Extends(ElementKind const& other) const noexcept;
};

struct ElementKinds {
    // Every kind, the general ones before those that extend them.
    static std::span<ElementKind const* const> All() noexcept;
    // The kind of that name, or null.
    static ElementKind const* Find(std::string_view name) noexcept;
    // The most specific kind an element is of (at least UIElement).
    static ElementKind const& Of(UIElement const& element) noexcept;
    // Whether a kind has no other kind extending it: the kinds elements are actually made of.
    static bool IsLeaf(ElementKind const& kind) noexcept;

    // The property of that name on the kind or a kind it extends, or null.
    static PropertyKind const* FindProperty(ElementKind const& kind,
                                            std::string_view name) noexcept;
    static ListPropertyKind const* FindList(ElementKind const& kind,
                                            std::string_view name) noexcept;
    static bool HasEvent(ElementKind const& kind, std::string_view name) noexcept;
    // Whether some kind has an event of that name.
    static bool IsEventOfAnyKind(std::string_view name) noexcept;

    // Puts `child` into `parent` as its content model says; the caller has checked that the
    // model takes an element.
    static void AddElement(ElementKind const& kind, UIElement& parent,
                           std::shared_ptr<UIElement> child);
    // Gives `parent` a text as its content; the caller has checked that the model takes text.
    static void AddText(ElementKind const& kind, UIElement& parent, std::string text);
};

} // namespace Velt::Platform
