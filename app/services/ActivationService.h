#pragma once

#include "activation/ActivationHandler.h"

#include "Windows.Foundation.h"
#include "Windows.System.h"
#include "Windows.UI.Xaml.Input.h"
#include "Windows.UI.Xaml.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace Velt::Desktop::Services {

struct ActivationServiceTestAccess;

// Turns every activation into one sequence: give an empty window its content, let the
// activation handlers act, remember the arguments, and activate the window. Only arguments that
// are activation arguments of the platform touch the window.
class ActivationService final {
public:
    ActivationService(
        std::shared_ptr<Windows::UI::Xaml::Application> const& app,
        Windows::Foundation::TypeName defaultNavItem,
        std::optional<Windows::Foundation::Lazy<std::shared_ptr<Windows::UI::Xaml::UIElement>>>
            shell = std::nullopt);

    // A failure of any step ends the activation there and is carried by the operation.
    Windows::Foundation::IAsyncAction
    ActivateAsync(std::shared_ptr<Windows::Foundation::IInspectable> activationArgs);

    // Back navigation from the keyboard; both are made together on the first access to either.
    static std::shared_ptr<Windows::UI::Xaml::Input::KeyboardAccelerator> const&
    AltLeftKeyboardAccelerator();
    static std::shared_ptr<Windows::UI::Xaml::Input::KeyboardAccelerator> const&
    BackKeyboardAccelerator();

private:
    friend struct ActivationServiceTestAccess;

    using HandlerList = std::vector<std::shared_ptr<Activation::ActivationHandler<>>>;

    // The special activation handlers, in the order in which they are asked. It can be
    // enumerated any number of times; enumerations are independent and cannot be restarted.
    class ActivationHandlers final {
    public:
        class Enumerator final {
        public:
            explicit Enumerator(std::shared_ptr<HandlerList const> handlers)
                : _handlers(std::move(handlers)) {}

            bool MoveNext();
            // Null before the first element and after the last.
            std::shared_ptr<Activation::ActivationHandler<>> const& Current() const noexcept {
                return _current;
            }
            // An enumeration runs once; a fresh one comes from the sequence.
            void Reset();
            void Dispose() noexcept {}

        private:
            std::shared_ptr<HandlerList const> _handlers;
            std::size_t _next = 0;
            std::shared_ptr<Activation::ActivationHandler<>> _current;
        };

        explicit ActivationHandlers(std::shared_ptr<HandlerList const> handlers)
            : _handlers(std::move(handlers)) {}
        Enumerator GetEnumerator() const { return Enumerator(_handlers); }

    private:
        std::shared_ptr<HandlerList const> _handlers;
    };

    struct KeyboardAccelerators;

    Windows::Foundation::IAsyncAction InitializeAsync();
    Windows::Foundation::IAsyncAction
    HandleActivationAsync(std::shared_ptr<Windows::Foundation::IInspectable> activationArgs);
    Windows::Foundation::IAsyncAction StartupAsync();
    ActivationHandlers GetActivationHandlers();
    bool IsInteractive(std::shared_ptr<Windows::Foundation::IInspectable> const& args);

    static std::shared_ptr<Windows::UI::Xaml::Input::KeyboardAccelerator> BuildKeyboardAccelerator(
        Windows::System::VirtualKey key,
        std::optional<Windows::System::VirtualKeyModifiers> modifiers = std::nullopt);
    static void OnKeyboardAcceleratorInvoked(
        std::shared_ptr<Windows::UI::Xaml::Input::KeyboardAccelerator> const& sender,
        std::shared_ptr<Windows::UI::Xaml::Input::KeyboardAcceleratorInvokedEventArgs> const& args);
    static KeyboardAccelerators const& GetKeyboardAccelerators();

    // Weak: the application owns this service, and nothing here reads the application back.
    std::weak_ptr<Windows::UI::Xaml::Application> const _app;
    Windows::Foundation::TypeName const _defaultNavItem;
    std::optional<Windows::Foundation::Lazy<std::shared_ptr<Windows::UI::Xaml::UIElement>>> const
        _shell;
    std::shared_ptr<Windows::Foundation::IInspectable> _lastActivationArgs;

    // The app has no special handlers; tests put some here to exercise how one is chosen.
    static inline std::shared_ptr<HandlerList const> _specialHandlers =
        std::make_shared<HandlerList const>();
};

} // namespace Velt::Desktop::Services
