/*
 * Fills an existing component from a markup file in the package. Load finds and parses the file,
 * then a Builder walks the XML, makes the child elements, sets their properties and records each
 * element as a Node. Work on the component itself is put aside and run by Commit once the whole
 * tree is built, so an error found while building leaves the component as it was. ConnectTree
 * comes last and hands the elements that have connection ids to the component and its binding
 * connectors.
 */
#include "markup/MarkupLoader.h"

#include "Ascii.h"

#include "Velt.Platform.ElementKinds.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Markup.h"

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velt::Platform::Markup {

namespace {

namespace Xaml = Windows::UI::Xaml;
namespace Controls = Windows::UI::Xaml::Controls;
namespace XamlMarkup = Windows::UI::Xaml::Markup;
using Velt::Platform::ContentModel;
using Velt::Platform::ElementKind;
using Velt::Platform::ElementKinds;
using Velt::Platform::ElementSetter;
using Velt::Platform::PropertyKind;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Xaml::UIElement;

// Deeper markup than any real page; beyond it a malicious or broken file would only exhaust the
// stack.
constexpr int MaxDepth = 256;

// Only the start is tested; the rest of the binding expression is not read by this loader.
bool IsBinding(std::string_view value) {
    return Ascii::TrimStart(value).starts_with("{x:Bind");
}

// "My%20Page" gives "My Page", since 2 * 16 + 0 is 32, a space. Decoding works byte by byte, so
// "%C3%A9" gives the two bytes of one UTF-8 character. A percent sign without two hex digits after
// it is kept: "100%" stays "100%".
std::string PercentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For "%41", i + 2 is 2 and the size is 3, so the last digit still lies inside the text.
        if (text[i] == '%' && i + 2 < text.size()) {
            int const high = hex(text[i + 1]);
            int const low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Together with the loop's own step this passes the whole escape, so a decoded
                // percent sign starts no new one: "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// One element of the markup as built: what the connectors will receive, and what they need to
// know about it.
struct Node {
    std::shared_ptr<IInspectable> object;
    // Empty without an x:ConnectionId; ConnectTree then hands the element to no connector.
    std::optional<std::int32_t> connectionId;
    // Set by an {x:Bind} value on the element itself; Build makes sure that connectionId is then
    // set too.
    bool carriesBinding = false;
    // Covers the element and all those below it once Build has returned.
    bool subtreeHasBinding = false;
    std::vector<Node> children;
};

// Serves one load: BuildRoot first, then Commit if it succeeded. The text is only viewed, so it
// must outlive the builder.
class Builder {
public:
    Builder(std::string address, std::string_view text)
        : _address(std::move(address)), _text(text) {}

    std::string_view Text() const noexcept { return _text; }

    [[noreturn]] void Fail(std::int32_t line, std::string const& description) const {
        throw XamlMarkup::XamlParseException(_address, line, description);
    }
    [[noreturn]] void Fail(pugi::xml_node const& node, std::string const& description) const {
        Fail(LineOf(node.offset_debug()), description);
    }

    std::int32_t LineOf(std::ptrdiff_t offset) const {
        if (offset < 0)
            return 0;
        auto const end = _text.begin() + std::min<std::ptrdiff_t>(offset, _text.size());
        return static_cast<std::int32_t>(std::count(_text.begin(), end, '\n') + 1);
    }

    // The root element is the component itself. Nothing is done to it here: what it receives
    // waits in Commit() until the whole tree has been built.
    Node BuildRoot(pugi::xml_node xml, std::shared_ptr<IInspectable> const& component) {
        auto const* kind = MarkupKind(xml, xml.name());
        // A component that is no UIElement gives null here and gets the same error as one of the
        // wrong kind.
        auto element = std::dynamic_pointer_cast<UIElement>(component);
        if (!element || !kind->matches(*element))
            Fail(xml, "the root element '" + std::string(xml.name()) +
                          "' is not of the component's kind");
        Node node = Build(xml, *kind, element, true, 0);
        // The connectors receive the component pointer that was passed to Load, in place of the
        // UIElement pointer that Build stored.
        node.object = component;
        return node;
    }

    // Runs the steps in the order Build met them: the root's attributes first, then its content
    // and children as they stand in the file.
    void Commit() {
        for (auto& step : _deferred)
            step();
        _deferred.clear();
    }

private:
    // A kind that markup can make, by its name in the markup.
    ElementKind const* MarkupKind(pugi::xml_node xml, std::string_view name) const {
        auto const* kind = ElementKinds::Find(name);
        // A kind without a create function is known but cannot be written as an element, so it
        // fails like an unknown name. The callers use the result without a null test.
        if (!kind || !kind->create)
            Fail(xml, "unknown element '" + std::string(name) + "'");
        return kind;
    }

    // Work on the root waits for the commit; work on elements made here runs at once, since
    // nobody sees them before the commit anyway.
    void Apply(bool isRoot, std::function<void()> step) {
        if (isRoot)
            _deferred.push_back(std::move(step));
        else
            step();
    }
    void Apply(bool isRoot, std::shared_ptr<UIElement> const& element, ElementSetter setter) {
        // The step shares ownership of the element and takes over the setter, because it runs
        // after Build has returned.
        if (isRoot)
            _deferred.push_back([element, setter = std::move(setter)] { setter(*element); });
        else
            setter(*element);
    }

    // Applies the attributes first, then the children in document order. Each child is complete,
    // with everything below it, before it is added to its parent.
    Node Build(pugi::xml_node xml, ElementKind const& kind,
               std::shared_ptr<UIElement> const& element, bool isRoot, int depth) {
        // The root has depth 0, so 256 levels below it are accepted and the next one fails.
        if (depth > MaxDepth)
            Fail(xml, "the markup is nested too deeply");
        Node node;
        node.object = element;
        for (auto attribute : xml.attributes())
            ApplyAttribute(node, xml, kind, element, attribute, isRoot);

        // A control has one content: a Content attribute, a text or a child element. Given twice,
        // the first would be built, connected and then silently dropped.
        bool hasContent = static_cast<bool>(xml.attribute("Content"));
        // hasContent starts as true for a bound Content attribute as well. AddChild and ApplyText
        // set it when they take a content, which makes a second one fail.
        for (auto child : xml.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                ApplyText(xml, kind, element, child.value(), hasContent, isRoot);
                continue;
            }
            if (child.type() != pugi::node_element)
                continue;
            std::string_view const name = child.name();
            // A dotted name fills a list of this element and makes no node, so nothing inside it
            // is offered to a connector.
            if (name.find('.') != std::string_view::npos) {
                ApplyPropertyElement(kind, element, child, isRoot);
                continue;
            }
            auto const* childKind = MarkupKind(child, name);
            auto childElement = childKind->create();
            // The child is not the root, so its own setters run at once even when adding it to the
            // root waits for Commit.
            Node childNode = Build(child, *childKind, childElement, false, depth + 1);
            AddChild(xml, kind, element, child, childElement, hasContent, isRoot);
            node.subtreeHasBinding = node.subtreeHasBinding || childNode.subtreeHasBinding;
            node.children.push_back(std::move(childNode));
        }
        node.subtreeHasBinding = node.subtreeHasBinding || node.carriesBinding;
        // ConnectTree reads the id of an element with a binding without a test, so a missing one
        // must fail here. All attributes have been seen by now, so x:ConnectionId may stand before
        // or after the bound value.
        if (node.carriesBinding && !node.connectionId)
            Fail(xml,
                 "'" + std::string(xml.name()) + "' has an {x:Bind} value but no x:ConnectionId");
        return node;
    }

    // Checks the child against the parent's content model before adding it: Children takes any
    // number, Element and Content take one, None and Text refuse it.
    void AddChild(pugi::xml_node parent, ElementKind const& kind,
                  std::shared_ptr<UIElement> const& element, pugi::xml_node child,
                  std::shared_ptr<UIElement> const& childElement, bool& hasContent, bool isRoot) {
        switch (kind.content) {
        case ContentModel::Children:
            break;
        case ContentModel::Element:
        case ContentModel::Content:
            if (hasContent)
                Fail(child, "'" + std::string(parent.name()) + "' can have only one content");
            hasContent = true;
            break;
        case ContentModel::None:
        case ContentModel::Text:
            // Fail does not return, so these cases never run on into Apply.
            Fail(child, "'" + std::string(parent.name()) + "' cannot contain '" +
                            std::string(child.name()) + "'");
        }
        // kind is captured by reference, so it must still exist at Commit; it is the entry that
        // ElementKinds::Find pointed to, not a local copy.
        Apply(isRoot, [&kind, element, childElement] {
            ElementKinds::AddElement(kind, *element, childElement);
        });
    }

    void ApplyText(pugi::xml_node xml, ElementKind const& kind,
                   std::shared_ptr<UIElement> const& element, std::string text, bool& hasContent,
                   bool isRoot) {
        // Blank text is no content: it does not use up the single content and does not fail in a
        // kind that takes no text. Other text is passed on untrimmed.
        if (Ascii::IsBlank(text))
            return;
        // A Content kind takes one text, while a Text kind may get several, each handed to AddText
        // in turn.
        if (kind.content == ContentModel::Content) {
            if (hasContent)
                Fail(xml, "'" + std::string(xml.name()) + "' can have only one content");
            hasContent = true;
        } else if (kind.content != ContentModel::Text) {
            Fail(xml, "'" + std::string(xml.name()) + "' cannot contain text");
        }
        Apply(isRoot, [&kind, element, text = std::move(text)] {
            ElementKinds::AddText(kind, *element, text);
        });
    }

    // "Owner.List": a list property of a kind the element is of.
    void ApplyPropertyElement(ElementKind const& kind, std::shared_ptr<UIElement> const& element,
                              pugi::xml_node xml, bool isRoot) {
        std::string_view const name = xml.name();
        auto const dot = name.find('.');
        auto const* owner = ElementKinds::Find(name.substr(0, dot));
        auto const* list = owner && kind.Extends(*owner)
                               ? ElementKinds::FindList(*owner, name.substr(dot + 1))
                               : nullptr;
        if (!list)
            Fail(xml, "unknown element '" + std::string(name) + "'");
        for (auto child : xml.children()) {
            if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                !Ascii::IsBlank(child.value()))
                Fail(xml, "'" + std::string(name) + "' cannot contain text");
            if (child.type() != pugi::node_element)
                continue;
            if (child.name() != list->item)
                Fail(child, "unknown element '" + std::string(child.name()) + "'");
            // Stays empty when the item has no attribute; read is called all the same and decides
            // what that means.
            std::optional<std::string_view> text;
            for (auto attribute : child.attributes()) {
                std::string_view const attributeName = attribute.name();
                if (IsNamespaceDeclaration(attributeName))
                    continue;
                if (attributeName != list->attribute)
                    Fail(child, "'" + std::string(list->item) + "' has no property '" +
                                    std::string(attributeName) + "'");
                text = attribute.value();
            }
            ElementSetter setter;
            // An ArgumentException, as GridLength::Parse throws for a bad length, becomes a parse
            // error with address and line. Other exceptions pass through.
            try {
                setter = list->read(text);
            } catch (Windows::Foundation::ArgumentException const&) {
                Fail(child,
                     "invalid " + std::string(list->attribute) + " '" + std::string(*text) + "'");
            }
            // Each item becomes a step of its own, so the items reach the list in document order,
            // on the root too.
            Apply(isRoot, element, std::move(setter));
        }
    }

    [[noreturn]] void Invalid(pugi::xml_node xml, std::string_view name, std::string_view value) {
        Fail(xml, "invalid value '" + std::string(value) + "' for '" + std::string(name) + "'");
    }

    // pugixml does not resolve namespaces: declarations arrive as ordinary attributes, and names
    // such as "x:Name" are compared with their prefix as written.
    static bool IsNamespaceDeclaration(std::string_view name) {
        return name == "xmlns" || name.starts_with("xmlns:");
    }

    // What an attribute names: a property of the element's kind, one attached by another kind
    // ("Grid.Row"), or null.
    static PropertyKind const* PropertyNamed(ElementKind const& kind, std::string_view name) {
        auto const dot = name.find('.');
        // Without a dot the name belongs to the element's own kind, and "x:Name" is looked up as
        // "Name".
        if (dot == std::string_view::npos)
            return ElementKinds::FindProperty(kind, name == "x:Name" ? "Name" : name);
        // In "Grid.Row" the dot is at 4, so the owner is "Grid" and "Row" is sought among what it
        // attaches. The element's own kind plays no part, so the element need not sit in a grid.
        auto const* owner = ElementKinds::Find(name.substr(0, dot));
        if (!owner)
            return nullptr;
        for (auto const& property : owner->attached)
            if (property.name == name.substr(dot + 1))
                return &property;
        return nullptr;
    }

    // Settles what the name means before it looks at the value, so an unknown name fails even with
    // a bound value. After that the order is binding, connection id, event and plain value.
    void ApplyAttribute(Node& node, pugi::xml_node xml, ElementKind const& kind,
                        std::shared_ptr<UIElement> const& element, pugi::xml_attribute attribute,
                        bool isRoot) {
        std::string_view const name = attribute.name();
        std::string value = attribute.value();
        if (IsNamespaceDeclaration(name) || name == "x:Class")
            return;
        bool const isConnectionId = name == "x:ConnectionId";
        // Handlers of events are connected by the component itself.
        bool const isEvent = !isConnectionId && ElementKinds::HasEvent(kind, name);
        auto const* property = isConnectionId || isEvent ? nullptr : PropertyNamed(kind, name);
        if (!isConnectionId && !isEvent && !property)
            Fail(xml, "'" + std::string(xml.name()) + "' has no " +
                          (ElementKinds::IsEventOfAnyKind(name) ? "event" : "property") + " '" +
                          std::string(name) + "'");

        // A binding is only noted here; the element goes to the binding connector in ConnectTree.
        // This comes before the reader is needed, so properties without one can still be bound.
        if (IsBinding(value)) {
            node.carriesBinding = true;
            return;
        }
        if (isConnectionId) {
            auto const id = Ascii::ReadInt32(value);
            if (!id)
                Invalid(xml, name, value);
            node.connectionId = *id;
            return;
        }
        if (isEvent)
            return;

        // "{}" escapes a text that starts with a brace; any other markup extension is unknown.
        if (value.starts_with("{}"))
            value.erase(0, 2);
        else if (value.starts_with("{"))
            Fail(xml, "unsupported value '" + value + "' for '" + std::string(name) + "'");
        // Bound values have returned above, so a property without a reader was given a text that
        // it cannot take.
        if (!property->read)
            Fail(xml, "'" + std::string(name) + "' of '" + std::string(xml.name()) +
                          "' can only be bound");

        ElementSetter setter;
        try {
            setter = property->read(value);
        } catch (Windows::Foundation::ArgumentException const&) {
            Invalid(xml, name, value);
        }
        // The value has already been read, so a bad one on the root fails during the build; only
        // the setting waits for Commit.
        Apply(isRoot, element, std::move(setter));
    }

    std::string _address;
    // Must be the very text that was parsed, since LineOf applies the parser's offsets to it.
    std::string_view _text;
    // Steps for the root element alone, emptied by Commit.
    std::vector<std::function<void()>> _deferred;
};

// In document order: an element with a connection id whose subtree carries bindings is first
// offered as a binding root; then the component receives every element with a connection id;
// then the binding connector in scope receives every element that carries a binding.
void ConnectTree(Node const& node, XamlMarkup::IComponentConnector* component,
                 XamlMarkup::IComponentConnector2* bindingRoots,
                 std::shared_ptr<XamlMarkup::IComponentConnector> scope) {
    // scope is this call's own copy, so a connector found here serves the element and those below
    // it, but not its siblings. If the component offers none, the outer connector stays in force.
    if (node.connectionId && node.subtreeHasBinding && bindingRoots)
        if (auto connector = bindingRoots->GetBindingConnector(*node.connectionId, node.object))
            scope = std::move(connector);
    if (node.connectionId && component)
        component->Connect(*node.connectionId, node.object);
    // Comes after the new scope is set, so an element that opens a scope and has a binding itself
    // goes to its own connector.
    if (node.carriesBinding && scope)
        scope->Connect(*node.connectionId, node.object);
    for (auto const& child : node.children)
        ConnectTree(child, component, bindingRoots, scope);
}

} // namespace

// Throws NullReferenceException for a null argument and XamlParseException for another scheme, a
// missing file or bad markup. What Commit and the connectors have done is not undone if a later
// step throws.
void MarkupLoader::Load(std::shared_ptr<IInspectable> const& component,
                        std::shared_ptr<Windows::Foundation::Uri> const& address) {
    if (!component || !address)
        throw Windows::Foundation::NullReferenceException();
    auto const& name = address->RawUri();
    if (!Ascii::EqualsIgnoringCase(address->SchemeName(), "ms-appx"))
        throw XamlMarkup::XamlParseException(name, 0, "only ms-appx addresses can be loaded");
    // A Uri path may hold percent escapes, while PackageFiles compares names as plain text:
    // "/My%20Page.xaml" is looked up as "/My Page.xaml", and Find itself drops the leading slash.
    auto const contents = PackageFiles::Find(PercentDecode(address->Path()));
    if (!contents)
        throw XamlMarkup::XamlParseException(name, 0, "the markup file was not found");

    // Line ends are made plain first, so that offsets into the parsed text count lines the way
    // an editor does. Markup without carriage returns, the usual case, is parsed as it stands.
    std::string plain;
    std::string_view text = *contents;
    if (text.find('\r') != std::string_view::npos) {
        plain.reserve(text.size());
        // Only a carriage return right before a line feed is dropped; a lone one stays and does
        // not count as a line in LineOf.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                plain.push_back(text[i]);
        // plain is declared outside this block because text, and the builder after it, view its
        // characters.
        text = plain;
    }

    // Made before parsing, so that a parse error can already use its address and line count.
    Builder builder(name, text);
    pugi::xml_document document;
    // Naming the encoding keeps pugixml from guessing one and converting the text, which would
    // shift its offsets against the text that LineOf counts in.
    auto const parsed = document.load_buffer(builder.Text().data(), builder.Text().size(),
                                             pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        builder.Fail(builder.LineOf(parsed.offset),
                     std::string("malformed markup: ") + parsed.description());

    Node root = builder.BuildRoot(document.document_element(), component);
    builder.Commit();
    // A component without one of these interfaces gives a null pointer, and ConnectTree skips that
    // part. The scope starts as null, so bindings are connected only at or below an element for
    // which the component gave a connector.
    ConnectTree(root, dynamic_cast<XamlMarkup::IComponentConnector*>(component.get()),
                dynamic_cast<XamlMarkup::IComponentConnector2*>(component.get()), nullptr);
}

} // namespace Velt::Platform::Markup
