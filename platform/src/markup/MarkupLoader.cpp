#include "markup/MarkupLoader.h"

#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Markup.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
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
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Xaml::UIElement;

// Deeper markup than any real page; beyond it a malicious or broken file would only exhaust the
// stack.
constexpr int MaxDepth = 256;

enum class Kind {
    Page,
    Grid,
    StackPanel,
    TextBlock,
    Button,
    HyperlinkButton,
    ProgressRing,
    WebView
};

struct KindInfo {
    std::string_view name;
    Kind kind;
    std::shared_ptr<UIElement> (*create)();
    bool (*matches)(IInspectable*);
};

template <class T> std::shared_ptr<UIElement> Create() {
    return make<T>();
}
template <class T> bool Matches(IInspectable* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

constexpr KindInfo Kinds[] = {
    {"Page", Kind::Page, &Create<Controls::Page>, &Matches<Controls::Page>},
    {"Grid", Kind::Grid, &Create<Controls::Grid>, &Matches<Controls::Grid>},
    {"StackPanel", Kind::StackPanel, &Create<Controls::StackPanel>, &Matches<Controls::StackPanel>},
    {"TextBlock", Kind::TextBlock, &Create<Controls::TextBlock>, &Matches<Controls::TextBlock>},
    {"Button", Kind::Button, &Create<Controls::Button>, &Matches<Controls::Button>},
    {"HyperlinkButton", Kind::HyperlinkButton, &Create<Controls::HyperlinkButton>,
     &Matches<Controls::HyperlinkButton>},
    {"ProgressRing", Kind::ProgressRing, &Create<Controls::ProgressRing>,
     &Matches<Controls::ProgressRing>},
    {"WebView", Kind::WebView, &Create<Controls::WebView>, &Matches<Controls::WebView>},
};

KindInfo const* FindKind(std::string_view name) {
    for (auto const& info : Kinds)
        if (info.name == name)
            return &info;
    return nullptr;
}

std::string_view TrimStart(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

bool IsBlank(std::string_view text) {
    return TrimStart(text).empty();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool IsBinding(std::string_view value) {
    return TrimStart(value).starts_with("{x:Bind");
}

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
        if (text[i] == '%' && i + 2 < text.size()) {
            int const high = hex(text[i + 1]);
            int const low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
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
    std::optional<std::int32_t> connectionId;
    bool carriesBinding = false;
    bool subtreeHasBinding = false;
    std::vector<Node> children;
};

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
        auto const* kind = FindKind(xml.name());
        if (!kind)
            Fail(xml, "unknown element '" + std::string(xml.name()) + "'");
        if (!kind->matches(component.get()))
            Fail(xml, "the root element '" + std::string(xml.name()) +
                          "' is not of the component's kind");
        auto element = std::dynamic_pointer_cast<UIElement>(component);
        Node node = Build(xml, *kind, element, true, 0);
        node.object = component;
        return node;
    }

    void Commit() {
        for (auto& step : _deferred)
            step();
        _deferred.clear();
    }

private:
    // Work on the root waits for the commit; work on elements made here runs at once, since
    // nobody sees them before the commit anyway.
    void Apply(bool isRoot, std::function<void()> step) {
        if (isRoot)
            _deferred.push_back(std::move(step));
        else
            step();
    }

    Node Build(pugi::xml_node xml, KindInfo const& kind, std::shared_ptr<UIElement> const& element,
               bool isRoot, int depth) {
        if (depth > MaxDepth)
            Fail(xml, "the markup is nested too deeply");
        Node node;
        node.object = element;
        for (auto attribute : xml.attributes())
            ApplyAttribute(node, xml, kind, element, attribute, isRoot);

        // A control has one content: a Content attribute, a text or a child element. Given twice,
        // the first would be built, connected and then silently dropped.
        bool hasContent = static_cast<bool>(xml.attribute("Content"));
        for (auto child : xml.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                ApplyText(xml, kind, element, child.value(), hasContent, isRoot);
                continue;
            }
            if (child.type() != pugi::node_element)
                continue;
            std::string_view const name = child.name();
            if (name.find('.') != std::string_view::npos) {
                ApplyPropertyElement(xml, kind, element, child, isRoot);
                continue;
            }
            auto const* childKind = FindKind(name);
            if (!childKind)
                Fail(child, "unknown element '" + std::string(name) + "'");
            auto childElement = childKind->create();
            Node childNode = Build(child, *childKind, childElement, false, depth + 1);
            AddChild(xml, kind, element, child, childElement, hasContent, isRoot);
            node.subtreeHasBinding = node.subtreeHasBinding || childNode.subtreeHasBinding;
            node.children.push_back(std::move(childNode));
        }
        node.subtreeHasBinding = node.subtreeHasBinding || node.carriesBinding;
        if (node.carriesBinding && !node.connectionId)
            Fail(xml,
                 "'" + std::string(xml.name()) + "' has an {x:Bind} value but no x:ConnectionId");
        return node;
    }

    void AddChild(pugi::xml_node parent, KindInfo const& kind,
                  std::shared_ptr<UIElement> const& element, pugi::xml_node child,
                  std::shared_ptr<UIElement> const& childElement, bool& hasContent, bool isRoot) {
        switch (kind.kind) {
        case Kind::Grid:
        case Kind::StackPanel: {
            auto panel = std::dynamic_pointer_cast<Controls::Panel>(element);
            Apply(isRoot, [panel, childElement] { panel->AppendChild(childElement); });
            return;
        }
        case Kind::Page:
        case Kind::Button:
        case Kind::HyperlinkButton:
            if (hasContent)
                Fail(child, "'" + std::string(parent.name()) + "' can have only one content");
            hasContent = true;
            if (auto user = std::dynamic_pointer_cast<Controls::UserControl>(element))
                Apply(isRoot, [user, childElement] { user->Content(childElement); });
            else if (auto content = std::dynamic_pointer_cast<Controls::ContentControl>(element))
                Apply(isRoot, [content, childElement] { content->Content(childElement); });
            return;
        default:
            Fail(child, "'" + std::string(parent.name()) + "' cannot contain '" +
                            std::string(child.name()) + "'");
        }
    }

    void ApplyText(pugi::xml_node xml, KindInfo const& kind,
                   std::shared_ptr<UIElement> const& element, std::string text, bool& hasContent,
                   bool isRoot) {
        if (IsBlank(text))
            return;
        if (kind.kind == Kind::TextBlock) {
            auto block = std::dynamic_pointer_cast<Controls::TextBlock>(element);
            Apply(isRoot, [block, text] { block->Text(text); });
        } else if (kind.kind == Kind::Button || kind.kind == Kind::HyperlinkButton) {
            if (hasContent)
                Fail(xml, "'" + std::string(xml.name()) + "' can have only one content");
            hasContent = true;
            auto content = std::dynamic_pointer_cast<Controls::ContentControl>(element);
            Apply(isRoot, [content, text] { content->Content(Windows::Foundation::box(text)); });
        } else {
            Fail(xml, "'" + std::string(xml.name()) + "' cannot contain text");
        }
    }

    void ApplyPropertyElement(pugi::xml_node parent, KindInfo const& kind,
                              std::shared_ptr<UIElement> const& element, pugi::xml_node xml,
                              bool isRoot) {
        std::string_view const name = xml.name();
        bool const rows = name == "Grid.RowDefinitions";
        bool const columns = name == "Grid.ColumnDefinitions";
        if (kind.kind != Kind::Grid || (!rows && !columns))
            Fail(xml, "unknown element '" + std::string(name) + "'");
        (void)parent;
        auto grid = std::dynamic_pointer_cast<Controls::Grid>(element);
        std::string_view const definition = rows ? "RowDefinition" : "ColumnDefinition";
        std::string_view const size = rows ? "Height" : "Width";
        for (auto child : xml.children()) {
            if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                !IsBlank(child.value()))
                Fail(xml, "'" + std::string(name) + "' cannot contain text");
            if (child.type() != pugi::node_element)
                continue;
            if (child.name() != definition)
                Fail(child, "unknown element '" + std::string(child.name()) + "'");
            Controls::GridLength length;
            if (auto value = child.attribute(std::string(size).c_str())) {
                try {
                    length = Controls::GridLength::Parse(value.value());
                } catch (Windows::Foundation::ArgumentException const&) {
                    Fail(child, "invalid " + std::string(size) + " '" + value.value() + "'");
                }
            }
            Apply(isRoot, [grid, length, rows] {
                if (rows)
                    grid->AddRowDefinition(length);
                else
                    grid->AddColumnDefinition(length);
            });
        }
    }

    template <class T>
    std::shared_ptr<T> Require(pugi::xml_node xml, std::shared_ptr<UIElement> const& element,
                               std::string_view property) {
        auto typed = std::dynamic_pointer_cast<T>(element);
        if (!typed)
            Fail(xml, "'" + std::string(xml.name()) + "' has no property '" +
                          std::string(property) + "'");
        return typed;
    }

    bool ReadBoolean(pugi::xml_node xml, std::string_view name, std::string_view value) {
        if (EqualsIgnoringCase(value, "True"))
            return true;
        if (EqualsIgnoringCase(value, "False"))
            return false;
        Invalid(xml, name, value);
    }

    std::int32_t ReadInteger(pugi::xml_node xml, std::string_view name, std::string_view value) {
        std::int32_t number = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || error != std::errc() || end != value.data() + value.size())
            Invalid(xml, name, value);
        return number;
    }

    [[noreturn]] void Invalid(pugi::xml_node xml, std::string_view name, std::string_view value) {
        Fail(xml, "invalid value '" + std::string(value) + "' for '" + std::string(name) + "'");
    }

    void ApplyAttribute(Node& node, pugi::xml_node xml, KindInfo const&,
                        std::shared_ptr<UIElement> const& element, pugi::xml_attribute attribute,
                        bool isRoot) {
        std::string_view const name = attribute.name();
        std::string value = attribute.value();
        if (name == "xmlns" || name.starts_with("xmlns:"))
            return;
        if (IsBinding(value)) {
            node.carriesBinding = true;
            return;
        }
        if (name == "x:ConnectionId") {
            node.connectionId = ReadInteger(xml, name, value);
            return;
        }

        static constexpr std::string_view Modeled[] = {
            "x:Name",  "Name",        "Visibility", "IsEnabled", "Text",
            "Content", "Orientation", "IsActive",   "Grid.Row",  "Grid.Column"};
        if (std::find(std::begin(Modeled), std::end(Modeled), name) == std::end(Modeled))
            return; // events, layout details and other attributes the platform does not model

        // "{}" escapes a text that starts with a brace; any other markup extension is unknown.
        if (value.starts_with("{}"))
            value.erase(0, 2);
        else if (value.starts_with("{"))
            Fail(xml, "unsupported value '" + value + "' for '" + std::string(name) + "'");

        if (name == "x:Name" || name == "Name") {
            auto framework = Require<Xaml::FrameworkElement>(xml, element, name);
            Apply(isRoot, [framework, value] { framework->Name(value); });
        } else if (name == "Visibility") {
            Xaml::Visibility visibility;
            if (EqualsIgnoringCase(value, "Visible"))
                visibility = Xaml::Visibility::Visible;
            else if (EqualsIgnoringCase(value, "Collapsed"))
                visibility = Xaml::Visibility::Collapsed;
            else
                Invalid(xml, name, value);
            Apply(isRoot, [element, visibility] { element->Visibility(visibility); });
        } else if (name == "IsEnabled") {
            auto control = Require<Controls::Control>(xml, element, name);
            bool const enabled = ReadBoolean(xml, name, value);
            Apply(isRoot, [control, enabled] { control->IsEnabled(enabled); });
        } else if (name == "Text") {
            auto block = Require<Controls::TextBlock>(xml, element, name);
            Apply(isRoot, [block, value] { block->Text(value); });
        } else if (name == "Content") {
            auto content = Require<Controls::ContentControl>(xml, element, name);
            Apply(isRoot, [content, value] { content->Content(Windows::Foundation::box(value)); });
        } else if (name == "Orientation") {
            auto panel = Require<Controls::StackPanel>(xml, element, name);
            Controls::Orientation orientation;
            if (EqualsIgnoringCase(value, "Vertical"))
                orientation = Controls::Orientation::Vertical;
            else if (EqualsIgnoringCase(value, "Horizontal"))
                orientation = Controls::Orientation::Horizontal;
            else
                Invalid(xml, name, value);
            Apply(isRoot, [panel, orientation] { panel->Orientation(orientation); });
        } else if (name == "IsActive") {
            auto ring = Require<Controls::ProgressRing>(xml, element, name);
            bool const active = ReadBoolean(xml, name, value);
            Apply(isRoot, [ring, active] { ring->IsActive(active); });
        } else {
            auto const cell = ReadInteger(xml, name, value);
            if (cell < 0)
                Invalid(xml, name, value);
            if (name == "Grid.Row")
                Apply(isRoot, [element, cell] { Controls::Grid::SetRow(*element, cell); });
            else
                Apply(isRoot, [element, cell] { Controls::Grid::SetColumn(*element, cell); });
        }
    }

    std::string _address;
    std::string_view _text;
    std::vector<std::function<void()>> _deferred;
};

// In document order: an element with a connection id whose subtree carries bindings is first
// offered as a binding root; then the component receives every element with a connection id;
// then the binding connector in scope receives every element that carries a binding.
void ConnectTree(Node const& node, XamlMarkup::IComponentConnector* component,
                 XamlMarkup::IComponentConnector2* bindingRoots,
                 std::shared_ptr<XamlMarkup::IComponentConnector> scope) {
    if (node.connectionId && node.subtreeHasBinding && bindingRoots)
        if (auto connector = bindingRoots->GetBindingConnector(*node.connectionId, node.object))
            scope = std::move(connector);
    if (node.connectionId && component)
        component->Connect(*node.connectionId, node.object);
    if (node.carriesBinding && scope)
        scope->Connect(*node.connectionId, node.object);
    for (auto const& child : node.children)
        ConnectTree(child, component, bindingRoots, scope);
}

} // namespace

void MarkupLoader::Load(std::shared_ptr<IInspectable> const& component,
                        std::shared_ptr<Windows::Foundation::Uri> const& address) {
    if (!component || !address)
        throw Windows::Foundation::NullReferenceException();
    auto const& name = address->RawUri();
    if (!EqualsIgnoringCase(address->SchemeName(), "ms-appx"))
        throw XamlMarkup::XamlParseException(name, 0, "only ms-appx addresses can be loaded");
    auto const contents = PackageFiles::Find(PercentDecode(address->Path()));
    if (!contents)
        throw XamlMarkup::XamlParseException(name, 0, "the markup file was not found");

    // Line ends are made plain first, so that offsets into the parsed text count lines the way
    // an editor does. Markup without carriage returns, the usual case, is parsed as it stands.
    std::string plain;
    std::string_view text = *contents;
    if (text.find('\r') != std::string_view::npos) {
        plain.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                plain.push_back(text[i]);
        text = plain;
    }

    Builder builder(name, text);
    pugi::xml_document document;
    auto const parsed = document.load_buffer(builder.Text().data(), builder.Text().size(),
                                             pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        builder.Fail(builder.LineOf(parsed.offset),
                     std::string("malformed markup: ") + parsed.description());

    Node root = builder.BuildRoot(document.document_element(), component);
    builder.Commit();
    ConnectTree(root, dynamic_cast<XamlMarkup::IComponentConnector*>(component.get()),
                dynamic_cast<XamlMarkup::IComponentConnector2*>(component.get()), nullptr);
}

} // namespace Velt::Platform::Markup
