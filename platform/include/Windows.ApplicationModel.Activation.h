#pragma once

// What the platform hands the application when it is launched or otherwise activated.

#include "Windows.Foundation.h"

#include <string>

namespace Windows::ApplicationModel::Activation {

enum class ActivationKind : std::int32_t { Launch = 0, Protocol = 44, CommandLineLaunch = 1021 };

enum class ApplicationExecutionState : std::int32_t {
    NotRunning = 0,
    Running = 1,
    Suspended = 2,
    Terminated = 3,
    ClosedByUser = 4,
};

struct IActivatedEventArgs : virtual Windows::Foundation::IInspectable {
    virtual ActivationKind Kind() const = 0;
    virtual ApplicationExecutionState PreviousExecutionState() const = 0;
};

class LaunchActivatedEventArgs : public IActivatedEventArgs {
public:
    explicit LaunchActivatedEventArgs(
        std::string arguments = {}, bool prelaunchActivated = false,
        ApplicationExecutionState previousExecutionState = ApplicationExecutionState::NotRunning)
        : _arguments(std::move(arguments)), _prelaunchActivated(prelaunchActivated),
          _previousExecutionState(previousExecutionState) {}

    ActivationKind Kind() const override { return ActivationKind::Launch; }
    ApplicationExecutionState PreviousExecutionState() const override {
        return _previousExecutionState;
    }
    // The launch's argument string (on the desktop: the command line after the program name,
    // joined by single spaces).
    std::string const& Arguments() const noexcept { return _arguments; }
    bool PrelaunchActivated() const noexcept { return _prelaunchActivated; }

private:
    std::string _arguments;
    bool _prelaunchActivated;
    ApplicationExecutionState _previousExecutionState;
};

} // namespace Windows::ApplicationModel::Activation
