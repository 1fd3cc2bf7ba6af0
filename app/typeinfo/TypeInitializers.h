#pragma once

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

// The static initialisation of types that need one before the framework first uses them. Each
// type has at most one initialiser, and it runs at most once however many threads ask for it. A
// type without one needs nothing. The type records use the process's registry; a registry of
// one's own starts empty.
class TypeInitializers final {
public:
    TypeInitializers() = default;
    TypeInitializers(TypeInitializers const&) = delete;
    TypeInitializers& operator=(TypeInitializers const&) = delete;

    static TypeInitializers& ForProcess();

    // A second initialiser for the same type is a duplicate-key error.
    void Register(Windows::Foundation::TypeName type, std::function<void()> initializer);

    // Runs the initialiser of `type` unless it has completed already; other threads asking
    // meanwhile wait for it. One that fails has not completed: its error goes to the caller, and
    // the next call tries again. Asked again on the thread that is running it (the initialiser
    // needs its own type), it returns at once: the run in progress finishes the work.
    void Run(Windows::Foundation::TypeName type);

private:
    struct Entry {
        explicit Entry(std::function<void()> run) : initializer(std::move(run)) {}
        std::function<void()> const initializer;
        Windows::Foundation::Once done;
    };

    std::mutex _lock;
    std::unordered_map<Windows::Foundation::TypeName, std::shared_ptr<Entry>> _entries;
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
