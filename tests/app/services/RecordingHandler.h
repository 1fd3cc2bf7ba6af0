#pragma once

#include "activation/ActivationHandler.h"

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ShellTests {

// A special activation handler that writes what it is asked into a shared log, under its name.
class RecordingHandler final : public Velt::Desktop::Activation::ActivationHandler<> {
public:
    RecordingHandler(std::string name, std::vector<std::string>& log, bool canHandle)
        : _name(std::move(name)), _log(log), _canHandle(canHandle) {}

    // What CanHandle adds to its log line, read at the moment it is asked.
    std::function<std::string()> observe;
    // Replaces the handling; by default it completes at once.
    std::function<Windows::Foundation::IAsyncAction()> handle;
    // Makes CanHandle fail.
    bool canHandleThrows = false;

    std::vector<std::shared_ptr<Windows::Foundation::IInspectable>> argsSeen;

    bool CanHandle(std::shared_ptr<Windows::Foundation::IInspectable> const& args) override {
        argsSeen.push_back(args);
        _log.push_back(_name + ".CanHandle" + (observe ? " " + observe() : std::string()));
        if (canHandleThrows)
            throw Windows::Foundation::InvalidOperationException(_name + " cannot tell");
        return _canHandle;
    }

    Windows::Foundation::IAsyncAction
    HandleAsync(std::shared_ptr<Windows::Foundation::IInspectable> args) override {
        argsSeen.push_back(args);
        _log.push_back(_name + ".HandleAsync");
        if (handle)
            return handle();
        return Done();
    }

private:
    static Windows::Foundation::IAsyncAction Done() { co_return; }

    std::string _name;
    std::vector<std::string>& _log;
    bool _canHandle;
};

} // namespace ShellTests
