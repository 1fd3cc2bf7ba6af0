#pragma once

#include "Windows.ApplicationModel.Activation.h"

namespace ShellTests {

// Activation arguments of a kind other than a launch.
class TestActivatedEventArgs final
    : public Windows::ApplicationModel::Activation::IActivatedEventArgs {
public:
    Windows::ApplicationModel::Activation::ActivationKind Kind() const override {
        return Windows::ApplicationModel::Activation::ActivationKind::Protocol;
    }
    Windows::ApplicationModel::Activation::ApplicationExecutionState
    PreviousExecutionState() const override {
        return Windows::ApplicationModel::Activation::ApplicationExecutionState::Running;
    }
};

// An object that is no activation arguments at all.
struct PlainObject final : Windows::Foundation::IInspectable {};

} // namespace ShellTests
