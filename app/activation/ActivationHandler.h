#pragma once

#include "Windows.Foundation.h"

#include <memory>

namespace Velt::Desktop::Activation {

// A unit that the activation service offers an activation to. The plain base is
// ActivationHandler<> (the same class as ActivationHandler<void>); ActivationHandler<T> narrows
// the arguments to one kind of activation arguments T.
template <class T = void> class ActivationHandler;

template <> class ActivationHandler<void> {
public:
    virtual ~ActivationHandler() = default;

    // Asked first, and answered at once: whether this handler takes the activation.
    virtual bool CanHandle(std::shared_ptr<Windows::Foundation::IInspectable> const& args) = 0;
    // Asked only after CanHandle said yes. A failure is carried by the returned operation.
    virtual Windows::Foundation::IAsyncAction
    HandleAsync(std::shared_ptr<Windows::Foundation::IInspectable> args) = 0;
};

template <class T> class ActivationHandler : public ActivationHandler<void> {
public:
    bool CanHandle(std::shared_ptr<Windows::Foundation::IInspectable> const& args) override {
        auto const narrowed = Windows::Foundation::try_as<T>(args);
        if (!narrowed)
            return false;
        return CanHandleInternal(narrowed);
    }

    // A coroutine, so that a fault of HandleInternalAsync, even one thrown before it returns an
    // operation, reaches the caller through the operation and never out of this call. The
    // handler must outlive the operation: whoever calls this awaits it.
    Windows::Foundation::IAsyncAction
    HandleAsync(std::shared_ptr<Windows::Foundation::IInspectable> args) override {
        auto const operation = HandleInternalAsync(Windows::Foundation::try_as<T>(args));
        if (!operation)
            throw Windows::Foundation::NullReferenceException();
        co_await operation;
    }

protected:
    // Receives null when the arguments are not a T.
    virtual Windows::Foundation::IAsyncAction HandleInternalAsync(std::shared_ptr<T> args) = 0;
    virtual bool CanHandleInternal(std::shared_ptr<T> const& args) {
        (void)args;
        return true;
    }
};

} // namespace Velt::Desktop::Activation
