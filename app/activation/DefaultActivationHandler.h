#pragma once

#include "activation/ActivationHandler.h"

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.Foundation.h"

#include <memory>

namespace Velt::Desktop::Activation {

// Shows the first page: while the root frame shows nothing, navigates it to the page it was
// made with, passing a launch's argument string on as the navigation parameter.
class DefaultActivationHandler final
    : public ActivationHandler<Windows::ApplicationModel::Activation::IActivatedEventArgs> {
public:
    explicit DefaultActivationHandler(Windows::Foundation::TypeName navElement);

protected:
    Windows::Foundation::IAsyncAction HandleInternalAsync(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> args) override;
    bool CanHandleInternal(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const& args)
        override;

private:
    Windows::Foundation::TypeName const _navElement;
};

} // namespace Velt::Desktop::Activation
