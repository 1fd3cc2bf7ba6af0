/*
 * Checks how XAML elements report changes to their host peers, pass on clicks, parse grid lengths,
 * convert binding values and list their children. A recording host stands behind the peer tests:
 * each peer it creates appends the changed property to one shared log, which the tests clear and
 * compare. The host must be installed before an element is made, since that is when the peer is
 * created. The remaining tests look at results directly and need no recorded properties.
 */
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Input.h"
#include "Windows.UI.Xaml.Markup.h"

#include <gtest/gtest.h>

using namespace Windows::UI::Xaml;
using namespace Windows::UI::Xaml::Controls;
using Velt::Platform::ElementProperty;
using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::TypeOf;
using Windows::Foundation::Uri;

namespace {

// A host whose peers write down what they are told.
class RecordingHost final : public Velt::Platform::IHost {
public:
    // Peers write into the host's log through a reference, so the host must outlive the elements
    // it made peers for.
    struct Peer final : Velt::Platform::IElementPeer {
        explicit Peer(std::vector<ElementProperty>& log) : log(log) {}
        void PropertyChanged(ElementProperty property) override { log.push_back(property); }
        std::vector<ElementProperty>& log;
    };

    void Run(std::function<void()> const& start) override { start(); }
    // Counts the peers made and gives them all the same log, so entries keep their order across
    // elements but do not say which element they came from.
    std::unique_ptr<Velt::Platform::IElementPeer> CreatePeer(UIElement&) override {
        ++peers;
        return std::make_unique<Peer>(log);
    }
    std::unique_ptr<Velt::Platform::IWebEngine>
    CreateWebEngine(Velt::Platform::IWebEngineEvents&) override {
        return nullptr;
    }
    // Throws because there is no presenter to refer to; a test that reached for one would fail at
    // that point. Launcher does the same.
    Velt::Platform::IWindowPresenter& Presenter() override { throw Unused(); }
    Velt::Platform::ILauncher& Launcher() override { throw Unused(); }

    int peers = 0;
    std::vector<ElementProperty> log;

private:
    // Returns the exception instead of throwing it, so the throw stands in the caller, which then
    // needs no return statement for its reference result.
    static Windows::Foundation::NotImplementedException Unused() {
        return Windows::Foundation::NotImplementedException();
    }
};

struct Change {
    char const* name;
    std::function<void()> (*act)(); // makes an element and returns a setter to call twice
    ElementProperty expected;
};

} // namespace

TEST(ElementTest, APeerIsMadeOnlyWhenAHostIsInstalled) {
    // Clears the host first, because one installed by an earlier test would still be current and
    // would give the button a peer.
    Velt::Platform::SetHost(nullptr);
    EXPECT_EQ(Velt::Platform::ElementAccess::Peer(*make<Button>()), nullptr);
    auto host = std::make_shared<RecordingHost>();
    Velt::Platform::SetHost(host);
    auto button = make<Button>();
    EXPECT_NE(Velt::Platform::ElementAccess::Peer(*button), nullptr);
    button->final_construct(); // a second call makes no second peer
    // One peer in all: the button made before the host was installed did not get one later, and
    // the repeated final_construct added none.
    EXPECT_EQ(host->peers, 1);
}

// Each setter tells the peer once when the value changes, and not at all when it does not.
TEST(ElementTest, SettersTellThePeerOnlyAboutChanges) {
    auto host = std::make_shared<RecordingHost>();
    Velt::Platform::SetHost(host);
    auto button = make<Button>();
    auto text = make<TextBlock>();
    auto ring = make<ProgressRing>();
    auto panel = make<StackPanel>();
    auto page = make<Page>();
    // Boxed once, outside the setter, so that both calls pass the same object and the second is no
    // change.
    auto content = box(std::string("Back"));
    auto child = make<Grid>();

    struct Case {
        char const* name;
        std::function<void()> set;
        ElementProperty expected;
    };
    // Every value here must differ from what the fresh element holds, otherwise the first call
    // would be no change either and the log would stay empty.
    std::vector<Case> const cases{
        {"Visibility", [&] { button->Visibility(Visibility::Collapsed); },
         ElementProperty::Visibility},
        {"IsEnabled", [&] { button->IsEnabled(false); }, ElementProperty::IsEnabled},
        {"ContentControl.Content", [&] { button->Content(content); }, ElementProperty::Content},
        {"UserControl.Content", [&] { page->Content(child); }, ElementProperty::Content},
        {"Text", [&] { text->Text("Loading"); }, ElementProperty::Text},
        {"IsActive", [&] { ring->IsActive(true); }, ElementProperty::IsActive},
        {"Orientation", [&] { panel->Orientation(Orientation::Horizontal); },
         ElementProperty::Orientation},
        {"Grid.Row", [&] { Grid::SetRow(*text, 2); }, ElementProperty::GridCell},
        {"Grid.Column", [&] { Grid::SetColumn(*text, 1); }, ElementProperty::GridCell},
    };
    for (auto const& c : cases) {
        // Drops the entries of the case before, so the comparison sees this setter's alone.
        host->log.clear();
        c.set();
        c.set();
        // Two calls must leave exactly one entry: an empty log means the change was missed, two
        // mean the repeat was reported.
        EXPECT_EQ(host->log, std::vector<ElementProperty>{c.expected}) << c.name;
    }
    // Row and column are kept for the element itself: `text` has not been added to any grid, yet
    // both can be read back.
    EXPECT_EQ(Grid::GetRow(*text), 2);
    EXPECT_EQ(Grid::GetColumn(*text), 1);

    host->log.clear();
    panel->AppendChild(text);
    child->AddRowDefinition(GridLength::Parse("Auto"));
    // Structural changes are told to the container: the first entry comes from the panel that
    // gained a child, the second from the grid that gained a row.
    EXPECT_EQ(host->log, (std::vector<ElementProperty>{ElementProperty::Children,
                                                       ElementProperty::GridDefinitions}));
    EXPECT_THROW(panel->AppendChild(nullptr), Windows::Foundation::NullReferenceException);
    EXPECT_THROW(Grid::SetRow(*text, -1), Windows::Foundation::ArgumentException);
}

TEST(ElementTest, AClickReachesTheHandlersOnlyWhileEnabled) {
    // With no host the button has no peer, and clicks must still reach the handlers.
    Velt::Platform::SetHost(nullptr);
    auto button = make<HyperlinkButton>();
    std::vector<std::shared_ptr<RoutedEventArgs>> clicks;
    button->add_Click([&](std::shared_ptr<IInspectable> const& sender,
                          std::shared_ptr<RoutedEventArgs> const& e) {
        // The sender arrives as a base pointer, so the button is cast to the same type before the
        // two are compared.
        EXPECT_EQ(sender, std::static_pointer_cast<IInspectable>(button));
        clicks.push_back(e);
    });
    Velt::Platform::ElementAccess::RaiseClick(*button);
    Velt::Platform::ElementAccess::RaiseClick(*button);
    ASSERT_EQ(clicks.size(), 2u);
    // Both arguments are still held by `clicks`, so different pointers prove that each click made
    // its own object.
    EXPECT_NE(clicks[0], clicks[1]);
    button->IsEnabled(false);
    Velt::Platform::ElementAccess::RaiseClick(*button);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST(GridLengthTest, ReadsAutoStarsAndPixels) {
    struct Case {
        char const* text;
        GridLength::Unit unit;
        double value;
    };
    // A star without a number weighs 1, so "*" gives 1.0 and "2*" gives 2.0. Auto also carries
    // 1.0, and is read whatever its case and with blanks around it.
    for (auto const& c :
         {Case{"Auto", GridLength::Unit::Auto, 1.0}, Case{" auto ", GridLength::Unit::Auto, 1.0},
          Case{"*", GridLength::Unit::Star, 1.0}, Case{"2*", GridLength::Unit::Star, 2.0},
          Case{"0.5*", GridLength::Unit::Star, 0.5}, Case{"48", GridLength::Unit::Pixel, 48.0}}) {
        auto const length = GridLength::Parse(c.text);
        EXPECT_EQ(length.unit, c.unit) << c.text;
        EXPECT_EQ(length.value, c.value) << c.text;
    }
    // Number parsing alone does not settle these: strtod, for one, accepts "+2", "nan" and "inf",
    // and "1e999" is beyond the range of a double. "2 *" shows that a blank inside is refused.
    for (char const* bad : {"", "Automatic", "-1", "+2", "**", "*2", "2 *", "nan", "inf", "1e999"})
        EXPECT_THROW(GridLength::Parse(bad), Windows::Foundation::ArgumentException) << bad;
}

TEST(XamlBindingHelperTest, ConvertsTextToAnAddress) {
    using Windows::UI::Xaml::Markup::XamlBindingHelper;
    auto converted = XamlBindingHelper::ConvertValue(TypeOf<Uri>(), box("http://a.example/"));
    ASSERT_TRUE(std::dynamic_pointer_cast<Uri>(converted));
    EXPECT_EQ(std::dynamic_pointer_cast<Uri>(converted)->AbsoluteUri(), "http://a.example/");

    auto address = make<Uri>("http://b.example/");
    // A value that already has the wanted type comes back as the same object, not as a copy; null
    // stays null.
    EXPECT_EQ(XamlBindingHelper::ConvertValue(TypeOf<Uri>(), address), address);
    EXPECT_EQ(XamlBindingHelper::ConvertValue(TypeOf<Uri>(), nullptr), nullptr);
    auto flag = box(true);
    EXPECT_EQ(XamlBindingHelper::ConvertValue(TypeOf<bool>(), flag), flag);
    // The two failures differ: a number has no conversion to an address at all, while a text has
    // one but must hold an absolute address.
    EXPECT_THROW(XamlBindingHelper::ConvertValue(TypeOf<Uri>(), box(7)),
                 Windows::Foundation::InvalidCastException);
    EXPECT_THROW(XamlBindingHelper::ConvertValue(TypeOf<Uri>(), box("relative/path")),
                 Windows::Foundation::ArgumentException);
}

TEST(KeyboardAcceleratorTest, InvokeRaisesInvokedAndReturnsItsArguments) {
    auto accelerator = make<Input::KeyboardAccelerator>();
    EXPECT_FALSE(accelerator->Invoke()->Handled());
    // The handler captures `accelerator` by reference; a captured shared pointer would make the
    // accelerator own itself through its own event.
    accelerator->add_Invoked([&](auto const& sender, auto const& e) {
        EXPECT_EQ(sender, accelerator);
        e->Handled(true);
    });
    // The arguments come back after the handlers have run, which is how the caller learns that one
    // of them set Handled.
    EXPECT_TRUE(accelerator->Invoke()->Handled());
}

// An element hands out what it holds, whatever its kind: a walk of the tree knows no kinds.
TEST(ElementTest, EachElementGivesItsOwnChildren) {
    using Velt::Platform::ElementAccess;
    auto frame = make<Frame>();
    auto page = make<Page>();
    auto panel = make<StackPanel>();
    auto first = make<Button>();
    auto label = make<TextBlock>();
    auto second = make<HyperlinkButton>();
    // Builds frame > page > panel, with two buttons in the panel: the first holds a label element,
    // the second a boxed text.
    frame->Content(page);
    page->Content(panel);
    panel->AppendChild(first);
    panel->AppendChild(second);
    first->Content(label);
    second->Content(box(std::string("Retry"))); // a text is no child

    using Children = std::vector<std::shared_ptr<UIElement>>;
    EXPECT_EQ(ElementAccess::Children(*frame), Children{page});
    EXPECT_EQ(ElementAccess::Children(*page), Children{panel});
    // Children come in the order they were appended.
    EXPECT_EQ(ElementAccess::Children(*panel), (Children{first, second}));
    EXPECT_EQ(ElementAccess::Children(*first), Children{label});
    EXPECT_TRUE(ElementAccess::Children(*second).empty());
    EXPECT_TRUE(ElementAccess::Children(*label).empty());
    // A page without content gives an empty list, not a list holding a null.
    EXPECT_TRUE(ElementAccess::Children(*make<Page>()).empty());
}
