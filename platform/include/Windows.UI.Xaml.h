#pragma once

// The element tree's roots, the window and the application object.

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <string>

namespace Windows::ApplicationModel::Activation {
struct IActivatedEventArgs;
class LaunchActivatedEventArgs;
} // namespace Windows::ApplicationModel::Activation

namespace Windows::UI::Xaml::Controls::Primitives {
enum class ComponentResourceLocation : std::int32_t { Application = 0, Nested = 1 };
} // namespace Windows::UI::Xaml::Controls::Primitives

namespace Windows::UI::Xaml::Controls {
class Grid;
class Frame;
} // namespace Windows::UI::Xaml::Controls

namespace Velt::Platform {
class IElementPeer;
enum class ElementProperty;
struct Activation;
struct ElementAccess;
} // namespace Velt::Platform

namespace Windows::UI::Xaml {

using Windows::Foundation::IInspectable;

enum class Visibility : std::int32_t { Visible = 0, Collapsed = 1 };

class RoutedEventArgs : public virtual IInspectable {
public:
    RoutedEventArgs() = default;
    explicit RoutedEventArgs(std::shared_ptr<IInspectable> originalSource)
        : _originalSource(std::move(originalSource)) {}
    std::shared_ptr<IInspectable> const& OriginalSource() const noexcept { return _originalSource; }

private:
    std::shared_ptr<IInspectable> _originalSource;
};

using RoutedEventHandler = Windows::Foundation::Delegate<void(
    std::shared_ptr<IInspectable> const& sender, std::shared_ptr<RoutedEventArgs> const& e)>;

class DependencyObject : public virtual IInspectable {};

// Every element can carry a peer that the host attaches when the element is created (a widget on
// the desktop host, nothing on the headless one). Setters tell the peer which property changed;
// the peer reads the new value from the element.
class UIElement : public DependencyObject {
public:
    UIElement();
    ~UIElement() override;

    Xaml::Visibility Visibility() const noexcept { return _visibility; }
    void Visibility(Xaml::Visibility value);

    // Called by make<T>() once the element is fully constructed: asks the host for its peer.
    void final_construct();

protected:
    using ChildVisitor = std::function<void(std::shared_ptr<UIElement> const&)>;
    void NotifyPeer(Velt::Platform::ElementProperty property);

private:
    // The grid attaches the cell an element occupies to the element itself.
    friend class Controls::Grid;
    friend struct Velt::Platform::ElementAccess;

    // Hands each element this one holds to `visit`, in order, so that a walk of the tree needs
    // to know no kind of element.
    virtual void VisitChildren(ChildVisitor const& visit) const { (void)visit; }

    Xaml::Visibility _visibility = Xaml::Visibility::Visible;
    std::unique_ptr<Velt::Platform::IElementPeer> _peer;
    bool _constructed = false;
    std::int32_t _gridRow = 0;
    std::int32_t _gridColumn = 0;
};

class FrameworkElement : public UIElement {
public:
    using LoadingHandler = Windows::Foundation::TypedEventHandler<FrameworkElement, IInspectable>;

    std::string const& Name() const noexcept { return _name; }
    void Name(std::string value) { _name = std::move(value); }

    void add_Loading(LoadingHandler const& handler) { _loading.add(handler); }
    void remove_Loading(LoadingHandler const& handler) { _loading.remove(handler); }

private:
    friend struct Velt::Platform::ElementAccess;
    // The element is entering the live tree of a window. Raised by the platform.
    void RaiseLoading();

    std::string _name;
    Windows::Foundation::Event<LoadingHandler> _loading;
};

// The window of the user-interface thread. Its content is the root of what it shows.
class Window final : public virtual IInspectable {
public:
    // The window of the calling thread, created on first use.
    static std::shared_ptr<Window> Current();

    std::shared_ptr<UIElement> const& Content() const noexcept { return _content; }
    void Content(std::shared_ptr<UIElement> value);

    // Shows the window and brings it to the front.
    void Activate();

    // Forgets the calling thread's window (used when an application shuts down, and by tests).
    static void ResetCurrent() noexcept;

    // The calling thread's window if it has one; unlike Current(), makes none.
    static std::shared_ptr<Window> CurrentIfAny() noexcept;

private:
    std::shared_ptr<UIElement> _content;
    std::uint64_t _contentGeneration = 0;
};

struct ApplicationInitializationCallbackParams : public virtual IInspectable {};
using ApplicationInitializationCallback = Windows::Foundation::Delegate<void(
    std::shared_ptr<ApplicationInitializationCallbackParams> const& p)>;

class Application : public virtual IInspectable {
public:
    Application();
    ~Application() override;

    // Runs the host's dispatcher loop on the calling thread: invokes the callback there (it
    // constructs the application object, which becomes Current), then delivers the launch and
    // any further activations that the host receives. Returns when the host stops.
    static void Start(ApplicationInitializationCallback const& callback);

    static std::shared_ptr<Application> Current() noexcept;

    // Called by make<T>() once the application object is fully constructed: the platform keeps
    // it as the running application.
    void final_construct();

    // Loads the markup at `resourceLocator` into `component`: creates its elements, and hands
    // the connected and bound ones to the component's IComponentConnector(2).
    static void LoadComponent(std::shared_ptr<IInspectable> const& component,
                              std::shared_ptr<Windows::Foundation::Uri> const& resourceLocator,
                              Controls::Primitives::ComponentResourceLocation location =
                                  Controls::Primitives::ComponentResourceLocation::Application);

protected:
    virtual void OnActivated(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const& args);
    virtual void OnLaunched(
        std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> const&
            args);

private:
    friend struct Velt::Platform::Activation;
};

} // namespace Windows::UI::Xaml
