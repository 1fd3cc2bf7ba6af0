/*
 * Takes one activation from its arguments to a visible window and builds the two keyboard
 * shortcuts for going back. ActivateAsync drives the sequence: an empty window first gets the
 * shell or a new frame, then a special handler and the default handler get their turn, and the
 * window is activated last. That order matters because the default handler looks for its frame
 * through NavigationService, which finds it in the window's content. The shortcuts are shared
 * statics that depend on no service instance and reach the same frame through NavigationService.
 */
#include "services/ActivationService.h"

#include "activation/DefaultActivationHandler.h"
#include "services/NavigationService.h"

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Desktop::Services {

using Velt::Desktop::Activation::DefaultActivationHandler;
using Windows::ApplicationModel::Activation::IActivatedEventArgs;
using Windows::Foundation::IAsyncAction;
using Windows::Foundation::IInspectable;
using Windows::Foundation::Lazy;
using Windows::Foundation::make;
using Windows::Foundation::NotSupportedException;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::try_as;
using Windows::Foundation::TypeName;
using Windows::System::VirtualKey;
using Windows::System::VirtualKeyModifiers;
using Windows::UI::Xaml::Application;
using Windows::UI::Xaml::UIElement;
using Windows::UI::Xaml::Window;
using Windows::UI::Xaml::Controls::Frame;
using Windows::UI::Xaml::Input::KeyboardAccelerator;
using Windows::UI::Xaml::Input::KeyboardAcceleratorInvokedEventArgs;

namespace {

// Throws instead of returning null, so callers use the result unchecked.
std::shared_ptr<Window> RequireCurrentWindow() {
    auto window = Window::Current();
    if (!window)
        throw NullReferenceException();
    return window;
}

} // namespace

// Filled by position in GetKeyboardAccelerators, so the member order must match the initializer
// there.
struct ActivationService::KeyboardAccelerators {
    std::shared_ptr<KeyboardAccelerator> altLeft;
    std::shared_ptr<KeyboardAccelerator> back;
};

// The shell is stored unevaluated; its value is first asked for when an empty window needs
// content.
ActivationService::ActivationService(std::shared_ptr<Application> const& app,
                                     TypeName defaultNavItem,
                                     std::optional<Lazy<std::shared_ptr<UIElement>>> shell)
    : _app(app), _defaultNavItem(defaultNavItem), _shell(std::move(shell)) {}

IAsyncAction ActivationService::ActivateAsync(std::shared_ptr<IInspectable> activationArgs) {
    if (IsInteractive(activationArgs)) {
        co_await InitializeAsync();

        // Content goes only into an empty window; whatever it shows already stays.
        auto const window = RequireCurrentWindow();
        if (!window->Content()) {
            std::shared_ptr<UIElement> content;
            // The first test asks whether a shell was given, the second whether the Lazy itself
            // holds something. A shell that yields null still falls through to a new frame.
            if (_shell && *_shell)
                content = _shell->Value();
            window->Content(content ? std::move(content) : make<Frame>());
        }
    }

    co_await HandleActivationAsync(activationArgs);

    // Reached only when the handlers succeed; an exception above leaves the previous arguments in
    // place.
    _lastActivationArgs = activationArgs;

    if (IsInteractive(activationArgs)) {
        // The handlers have run, so a launch shows its page by the time the window appears.
        RequireCurrentWindow()->Activate();
        co_await StartupAsync();
    }
}

// Awaited on every interactive activation, not just the first, so work added here must tolerate
// being repeated.
IAsyncAction ActivationService::InitializeAsync() {
    // Work that must happen before the window gets its content goes here.
    co_return;
}

IAsyncAction
ActivationService::HandleActivationAsync(std::shared_ptr<IInspectable> activationArgs) {
    // Declared outside the block because candidate refers to the enumerator's own slot; this copy
    // keeps the chosen handler alive through the await below.
    std::shared_ptr<Activation::ActivationHandler<>> activationHandler;
    {
        auto enumerator = GetActivationHandlers().GetEnumerator();
        while (enumerator.MoveNext()) {
            auto const& candidate = enumerator.Current();
            if (!candidate)
                throw NullReferenceException();
            // The first handler to accept wins and later ones are not asked.
            if (candidate->CanHandle(activationArgs)) {
                activationHandler = candidate;
                break;
            }
        }
        enumerator.Dispose();
    }

    if (activationHandler)
        co_await activationHandler->HandleAsync(activationArgs);

    // Runs even after a special handler has acted. If that handler navigated the frame, the frame
    // has content and the default handler declines.
    if (IsInteractive(activationArgs)) {
        // Asked every time: it decides by itself whether there is still a first page to show.
        auto const defaultHandler = std::make_shared<DefaultActivationHandler>(_defaultNavItem);
        if (defaultHandler->CanHandle(activationArgs))
            co_await defaultHandler->HandleAsync(activationArgs);
    }
}

IAsyncAction ActivationService::StartupAsync() {
    // Work that must wait until the window is shown goes here.
    co_return;
}

ActivationService::ActivationHandlers ActivationService::GetActivationHandlers() {
    return ActivationHandlers(_specialHandlers);
}

bool ActivationService::IsInteractive(std::shared_ptr<IInspectable> const& args) {
    return static_cast<bool>(try_as<IActivatedEventArgs>(args));
}

// _next is the index of the element to hand out next. With two handlers, the calls return true,
// true, then false with _next staying at 2 and the current element cleared.
bool ActivationService::ActivationHandlers::Enumerator::MoveNext() {
    if (!_handlers || _next >= _handlers->size()) {
        _current = nullptr;
        return false;
    }
    _current = (*_handlers)[_next++];
    return true;
}

void ActivationService::ActivationHandlers::Enumerator::Reset() {
    throw NotSupportedException();
}

std::shared_ptr<KeyboardAccelerator>
ActivationService::BuildKeyboardAccelerator(VirtualKey key,
                                            std::optional<VirtualKeyModifiers> modifiers) {
    auto accelerator = make<KeyboardAccelerator>();
    accelerator->Key(key);
    // Without a value the accelerator keeps its own default modifiers.
    if (modifiers)
        accelerator->Modifiers(*modifiers);
    accelerator->add_Invoked(KeyboardAccelerator::InvokedHandler(&OnKeyboardAcceleratorInvoked));
    return accelerator;
}

void ActivationService::OnKeyboardAcceleratorInvoked(
    std::shared_ptr<KeyboardAccelerator> const& sender,
    std::shared_ptr<KeyboardAcceleratorInvokedEventArgs> const& args) {
    (void)sender;
    if (!args)
        throw NullReferenceException();
    // When there is nothing to go back to, GoBack returns false and the key press stays unhandled.
    args->Handled(NavigationService::GoBack());
}

ActivationService::KeyboardAccelerators const& ActivationService::GetKeyboardAccelerators() {
    // Made on first use rather than at start-up, and once even when first used from several
    // threads; Alt+Left first, then the go-back key.
    static KeyboardAccelerators const accelerators{
        BuildKeyboardAccelerator(VirtualKey::Left, VirtualKeyModifiers::Menu),
        BuildKeyboardAccelerator(VirtualKey::GoBack),
    };
    // If building either accelerator throws, the static stays uninitialized and the next call
    // tries again.
    return accelerators;
}

std::shared_ptr<KeyboardAccelerator> const& ActivationService::AltLeftKeyboardAccelerator() {
    return GetKeyboardAccelerators().altLeft;
}

std::shared_ptr<KeyboardAccelerator> const& ActivationService::BackKeyboardAccelerator() {
    return GetKeyboardAccelerators().back;
}

} // namespace Velt::Desktop::Services
