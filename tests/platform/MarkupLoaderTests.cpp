/*
 * Loads markup through Application::LoadComponent and checks the tree that comes out, the order of
 * the calls made to the component, and the exact text of the errors. The markup comes from
 * PackageFiles: one fixture page is registered before the tests run, and other markup is put in as
 * an override. Overrides outlast the test that sets them, so they are cleared again once their
 * checks are done. TestComponent and the binding connector it hands out write into one shared
 * list, which lets a test compare the interleaving of their calls as a single sequence.
 */
#include "HeadlessHost.h"
#include "Velt.Platform.ElementKinds.h"
#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Markup.h"

#include <gtest/gtest.h>

using namespace Windows::UI::Xaml;
using namespace Windows::UI::Xaml::Controls;
using Velt::Platform::ElementKinds;
using Velt::Platform::PackageFiles;
using Velt::Platform::Headless::FindElement;
using Velt::Platform::Headless::FindElements;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Markup::IComponentConnector;
using Windows::UI::Xaml::Markup::IComponentConnector2;
using Windows::UI::Xaml::Markup::XamlParseException;

namespace {

// The ids decide which calls the tests expect. Ids 2, 4, 5 and 6 carry {x:Bind} values, id 3 has
// plain attributes and an event, and id 1 is the root. The TextBlock and the HyperlinkButton have
// no id, so they are built but not connected. Adding, removing or moving an id changes the call
// list in the first test; changing the elements also affects the child counts in the second.
constexpr char const* Fixture =
    R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
      x:Class="Tests.FixturePage" x:ConnectionId="1" Loading="OnLoading">
  <Grid>
    <Grid.RowDefinitions>
      <RowDefinition Height="Auto"/>
      <RowDefinition Height="*"/>
    </Grid.RowDefinitions>
    <StackPanel Orientation="Horizontal">
      <Button x:ConnectionId="2" Content="Back" Click="OnBack" IsEnabled="{x:Bind IsBackEnabled, Mode=OneWay}"/>
      <Button x:ConnectionId="3" Content="Refresh" Click="OnRefresh"/>
    </StackPanel>
    <WebView x:ConnectionId="4" x:Name="webView" Grid.Row="1" Source="{x:Bind Source, Mode=OneWay}"/>
    <StackPanel x:ConnectionId="5" Grid.Row="1" Visibility="{x:Bind PanelVisibility, Mode=OneWay}">
      <ProgressRing x:ConnectionId="6" IsActive="{x:Bind IsLoading, Mode=OneWay}"/>
      <TextBlock Text="Loading" Visibility="Collapsed"/>
      <HyperlinkButton IsEnabled="False">Retry</HyperlinkButton>
    </StackPanel>
  </Grid>
</Page>
)";

// The variable exists for its initializer, which registers the fixture during static
// initialization, before main runs any test. Nothing reads it afterwards, hence the attribute.
[[maybe_unused]] bool const registered = PackageFiles::Register("Tests/Fixture.xaml", Fixture);

// Gives the kind name that appears in the recorded calls. An object that is not a UIElement, or a
// null pointer, makes the cast yield null and is written as "other", so a wrong target shows up as
// a mismatch in the list instead of a crash.
std::string Describe(std::shared_ptr<IInspectable> const& element) {
    auto const ui = std::dynamic_pointer_cast<UIElement>(element);
    return ui ? std::string(ElementKinds::Of(*ui).name) : "other";
}

// Records every call of the loader, in order; the component answers GetBindingConnector with
// its binding connector for id 1 only, as a page with compiled bindings does.
struct BindingConnector final : IComponentConnector {
    // Keeps a reference to the component's list, so the component has to outlive the connector it
    // returned.
    explicit BindingConnector(std::vector<std::string>& calls) : calls(calls) {}
    void Connect(std::int32_t id, std::shared_ptr<IInspectable> const& target) override {
        calls.push_back("Bind " + std::to_string(id) + " " + Describe(target));
    }
    // A reference and not a copy: the Bind entries must land between the component's own entries
    // for their order to be visible.
    std::vector<std::string>& calls;
};

// Stands in for a page with generated code. It implements both connector interfaces, so the loader
// can ask it for a binding connector and also connect its elements.
struct TestComponent final : Page, IComponentConnector, IComponentConnector2 {
    void Connect(std::int32_t id, std::shared_ptr<IInspectable> const& target) override {
        calls.push_back("Connect " + std::to_string(id) + " " + Describe(target));
        // The root is connected first, so a non-null content at this moment shows that the tree
        // was already attached before the first Connect call.
        if (id == 1)
            contentAtConnect = Content() != nullptr;
    }
    std::shared_ptr<IComponentConnector>
    GetBindingConnector(std::int32_t id, std::shared_ptr<IInspectable> const& target) override {
        calls.push_back("GetBindingConnector " + std::to_string(id) + " " + Describe(target));
        // Null for the other ids does not end the binding: the connector returned for id 1 goes on
        // to receive ids 2, 4, 5 and 6, as the expected list below shows.
        return id == 1 ? make<BindingConnector>(calls) : nullptr;
    }
    std::vector<std::string> calls;
    bool contentAtConnect = false;
};

// Builds the Uri from text, so an address that does not parse would throw from here before the
// loader is reached.
void Load(std::shared_ptr<IInspectable> const& component, std::string const& address) {
    Application::LoadComponent(component, make<Uri>(address));
}

} // namespace

TEST(MarkupLoaderTest, ConnectsInDocumentOrderAfterTheTreeIsBuilt) {
    auto page = make<TestComponent>();
    Load(page, "ms-appx:///Tests/Fixture.xaml");

    // For each bound element the order is GetBindingConnector, Connect, Bind. Id 3 has no {x:Bind}
    // value, so it gets Connect alone. The root is asked for its connector but gets no Bind call,
    // having no bound value of its own. Ids rise in document order, with a parent such as
    // StackPanel 5 ahead of its child ProgressRing 6.
    EXPECT_EQ(page->calls, (std::vector<std::string>{
                               "GetBindingConnector 1 Page",
                               "Connect 1 Page",
                               "GetBindingConnector 2 Button",
                               "Connect 2 Button",
                               "Bind 2 Button",
                               "Connect 3 Button",
                               "GetBindingConnector 4 WebView",
                               "Connect 4 WebView",
                               "Bind 4 WebView",
                               "GetBindingConnector 5 StackPanel",
                               "Connect 5 StackPanel",
                               "Bind 5 StackPanel",
                               "GetBindingConnector 6 ProgressRing",
                               "Connect 6 ProgressRing",
                               "Bind 6 ProgressRing",
                           }));
    EXPECT_TRUE(page->contentAtConnect);
}

TEST(MarkupLoaderTest, BuildsTheTreeWithItsAttributes) {
    auto page = make<TestComponent>();
    Load(page, "ms-appx:///Tests/Fixture.xaml");

    auto grid = std::dynamic_pointer_cast<Grid>(page->Content());
    ASSERT_TRUE(grid);
    // The size is asserted, not merely expected, because the lines below index into the collection
    // and must not run on a shorter one.
    ASSERT_EQ(grid->RowDefinitions().size(), 2u);
    EXPECT_EQ(grid->RowDefinitions()[0].unit, GridLength::Unit::Auto);
    EXPECT_EQ(grid->RowDefinitions()[1].unit, GridLength::Unit::Star);
    // The three children are the two panels and the web view. Grid.RowDefinitions is a property
    // element, so it fills the row collection and does not count as a child.
    ASSERT_EQ(grid->Children().size(), 3u);

    auto bar = std::dynamic_pointer_cast<StackPanel>(grid->Children()[0]);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Orientation(), Orientation::Horizontal);
    auto buttons = FindElements<Button>(bar);
    ASSERT_EQ(buttons.size(), 2u);
    // Content given as text is stored as a boxed string. The second button found is "Refresh", so
    // the search returns elements in document order.
    EXPECT_EQ(Windows::Foundation::unbox<std::string>(buttons[1]->Content()), "Refresh");
    EXPECT_TRUE(buttons[0]->IsEnabled()); // a bound value is left to the bindings

    auto webView = FindElement<WebView>(page);
    ASSERT_TRUE(webView);
    EXPECT_EQ(webView->Name(), "webView");
    // Grid.Row is an attached property: it is written on the WebView but read through Grid.
    EXPECT_EQ(Grid::GetRow(*webView), 1);
    // Source is bound in the fixture, and the loader does not evaluate bindings, so it is still
    // null after loading.
    EXPECT_EQ(webView->Source(), nullptr);

    auto text = FindElement<TextBlock>(page);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "Loading");
    EXPECT_EQ(text->Visibility(), Visibility::Collapsed);
    auto retry = FindElement<HyperlinkButton>(page);
    ASSERT_TRUE(retry);
    // Text between the tags ends up in the same property as a Content attribute, again as a boxed
    // string.
    EXPECT_EQ(Windows::Foundation::unbox<std::string>(retry->Content()), "Retry");
    EXPECT_FALSE(retry->IsEnabled());
    EXPECT_FALSE(FindElement<ProgressRing>(page)->IsActive());
}

// A plain Page implements neither connector interface. The ids, events and bindings of the fixture
// must then be passed over without an error while the tree is still built.
TEST(MarkupLoaderTest, AComponentWithoutConnectorsIsOnlyBuilt) {
    auto page = make<Page>();
    Load(page, "ms-appx:///Tests/Fixture.xaml");
    EXPECT_TRUE(FindElement<WebView>(page));
}

// One failing file and the complete error text it must produce.
struct BrokenMarkup {
    char const* name;
    // No value means the file does not exist, while an empty string means a file without content.
    // The two give different errors, and the missing file has no line number to report.
    std::optional<std::string> contents;
    std::string message;
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(BrokenMarkup const& c, std::ostream* os) { *os << c.name; }
};

class MarkupLoaderErrorTest : public testing::TestWithParam<BrokenMarkup> {
protected:
    // Runs after a failed assertion too, so the broken file cannot leak into the next case.
    void TearDown() override { PackageFiles::ClearOverrides(); }
};

// Every broken file names the address (and the line where there is one), and nothing is
// connected or attached to the component: the tree is built in full before anything is handed
// over.
TEST_P(MarkupLoaderErrorTest, FailsNamingFileAndLineAndConnectsNothing) {
    PackageFiles::Override("Tests/Broken.xaml", GetParam().contents);
    auto page = make<TestComponent>();
    // Caught by hand because both the message and the address are compared, which a plain check of
    // the exception type would not do.
    try {
        Load(page, "ms-appx:///Tests/Broken.xaml");
        // FAIL returns from the test body, so the checks after the catch block are skipped when
        // nothing was thrown.
        FAIL() << "no error";
    } catch (XamlParseException const& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
        // The address is kept apart from the message and carries no line number.
        EXPECT_EQ(e.Address(), "ms-appx:///Tests/Broken.xaml");
    }
    EXPECT_TRUE(page->calls.empty());
    EXPECT_EQ(page->Content(), nullptr);
    EXPECT_EQ(page->Visibility(), Visibility::Visible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupLoaderErrorTest,
    testing::Values(
        BrokenMarkup{"Missing", std::nullopt,
                     "ms-appx:///Tests/Broken.xaml: the markup file was not found"},
        BrokenMarkup{"Malformed", "<Page>\r\n  <Grid>\r\n</Page>\r\n",
                     "ms-appx:///Tests/Broken.xaml(3): malformed markup: Start-end tags mismatch"},
        BrokenMarkup{"Empty", "",
                     "ms-appx:///Tests/Broken.xaml(1): malformed markup: No document "
                     "element found"},
        BrokenMarkup{"UnknownElement",
                     "<Page x:ConnectionId=\"1\" Visibility=\"Collapsed\">\n  <StackPanel>\n"
                     "    <Button x:ConnectionId=\"2\" Content=\"{x:Bind A}\"/>\n"
                     "    <Foo/>\n  </StackPanel>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(4): unknown element 'Foo'"},
        BrokenMarkup{"UnknownPropertyElement",
                     "<Page>\n  <Grid>\n    <Grid.Resources/>\n  </Grid>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(3): unknown element 'Grid.Resources'"},
        BrokenMarkup{"RootOfAnotherKind", "<Grid/>",
                     "ms-appx:///Tests/Broken.xaml(1): the root element 'Grid' is not of the "
                     "component's kind"},
        BrokenMarkup{"InvalidValue", "<Page>\n\n  <StackPanel Visibility=\"Hidden\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(3): invalid value 'Hidden' for 'Visibility'"},
        // A misspelt or unknown name would otherwise load and change nothing.
        BrokenMarkup{"UnknownProperty", "<Page>\n  <StackPanel Visiblity=\"Collapsed\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'StackPanel' has no property 'Visiblity'"},
        BrokenMarkup{"UnknownPropertyOfAControl",
                     "<Page>\n  <Button IsEnabeld=\"False\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'Button' has no property 'IsEnabeld'"},
        BrokenMarkup{"UnknownBoundProperty",
                     "<Page>\n  <WebView x:ConnectionId=\"2\" Sorce=\"{x:Bind Source}\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'WebView' has no property 'Sorce'"},
        BrokenMarkup{"UnknownAttachedProperty",
                     "<Page>\n  <Grid>\n    <TextBlock Grid.Rwo=\"1\"/>\n  </Grid>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(3): 'TextBlock' has no property 'Grid.Rwo'"},
        BrokenMarkup{"UnknownPropertyOfADefinition",
                     "<Page>\n  <Grid>\n    <Grid.RowDefinitions>\n"
                     "      <RowDefinition Heigth=\"Auto\"/>\n"
                     "    </Grid.RowDefinitions>\n  </Grid>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(4): 'RowDefinition' has no property 'Heigth'"},
        BrokenMarkup{"EventOfAnotherKind", "<Page>\n  <StackPanel Click=\"OnClick\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'StackPanel' has no event 'Click'"},
        BrokenMarkup{"UnboundSource", "<Page>\n  <WebView Source=\"http://a.example/\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'Source' of 'WebView' can only be bound"},
        BrokenMarkup{"PropertyOfAnotherKind", "<Page>\n  <StackPanel IsActive=\"True\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'StackPanel' has no property 'IsActive'"},
        BrokenMarkup{"TwoChildrenOfAPage", "<Page>\n  <Grid/>\n  <Grid/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(3): 'Page' can have only one content"},
        // Content given twice would build and connect the first and then drop it.
        BrokenMarkup{"TextAndAnElementInAButton",
                     "<Page>\n  <Button>Back<TextBlock/></Button>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'Button' can have only one content"},
        BrokenMarkup{"AnElementAndTextInAButton",
                     "<Page>\n  <Button><TextBlock/>\n  Back</Button>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'Button' can have only one content"},
        BrokenMarkup{
            "ContentAttributeAndText",
            "<Page>\n  <HyperlinkButton Content=\"Retry\">Retry</HyperlinkButton>\n</Page>",
            "ms-appx:///Tests/Broken.xaml(2): 'HyperlinkButton' can have only one content"},
        BrokenMarkup{"BindingWithoutConnectionId",
                     "<Page>\n  <WebView Source=\"{x:Bind Source}\"/>\n</Page>",
                     "ms-appx:///Tests/Broken.xaml(2): 'WebView' has an {x:Bind} value but no "
                     "x:ConnectionId"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(MarkupLoaderTest, AnOverrideIsUndoneByClearingIt) {
    // An override without a value hides the registered fixture, so the load fails as for a missing
    // file. Clearing removes the override but leaves the registration, and the same address loads
    // again.
    PackageFiles::Override("Tests/Fixture.xaml", std::nullopt);
    EXPECT_THROW(Load(make<Page>(), "ms-appx:///Tests/Fixture.xaml"), XamlParseException);
    PackageFiles::ClearOverrides();
    EXPECT_NO_THROW(Load(make<Page>(), "ms-appx:///Tests/Fixture.xaml"));
}

TEST(MarkupLoaderTest, RejectsNullArgumentsAndOtherSchemes) {
    EXPECT_THROW(Application::LoadComponent(nullptr, make<Uri>("ms-appx:///Tests/Fixture.xaml")),
                 Windows::Foundation::NullReferenceException);
    // Calls the loader directly, because the Load helper makes a Uri from its text and cannot pass
    // a null one.
    EXPECT_THROW(Application::LoadComponent(make<Page>(), nullptr),
                 Windows::Foundation::NullReferenceException);
    // The path is that of the registered fixture, so it is the scheme alone that makes this fail.
    EXPECT_THROW(Load(make<Page>(), "file:///Tests/Fixture.xaml"), XamlParseException);
}

TEST(MarkupLoaderTest, ErrorsOfTheConnectorPassUnchanged) {
    // Throws at the first Connect call. The exception must reach the caller with its own type and
    // not be wrapped in a XamlParseException, which is kept for faults in the markup.
    struct Refusing final : Page, IComponentConnector {
        void Connect(std::int32_t, std::shared_ptr<IInspectable> const&) override {
            throw Windows::Foundation::InvalidCastException();
        }
    };
    EXPECT_THROW(Load(make<Refusing>(), "ms-appx:///Tests/Fixture.xaml"),
                 Windows::Foundation::InvalidCastException);
}

// The table and the loader agree: every kind that markup can make loads by its name, as an
// element of that very kind, in a panel that holds it.
TEST(MarkupLoaderTest, EveryKindMarkupCanMakeLoadsByItsName) {
    for (auto const* kind : ElementKinds::All()) {
        // Kinds without a create function cannot be made from markup, and Page already serves as
        // the root around the element under test.
        if (!kind->create || kind->name == "Page")
            continue;
        std::string const markup =
            "<Page><StackPanel><" + std::string(kind->name) + "/></StackPanel></Page>";
        // Each round replaces the previous override at the same address. For the kind named Button
        // the markup is a Page holding a StackPanel holding one Button.
        PackageFiles::Override("Tests/Kind.xaml", markup);
        auto page = make<Page>();
        Load(page, "ms-appx:///Tests/Kind.xaml");
        auto panel = std::dynamic_pointer_cast<StackPanel>(page->Content());
        ASSERT_TRUE(panel) << kind->name;
        ASSERT_EQ(panel->Children().size(), 1u) << kind->name;
        // Compares addresses, not names: Of returns a reference to the table's own entry, so an
        // element made as some related kind would not pass.
        EXPECT_EQ(&ElementKinds::Of(*panel->Children()[0]), kind) << kind->name;
    }
    PackageFiles::ClearOverrides();
}
