#pragma once

#include "Windows.Foundation.h"

#include <functional>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

// The static initialisation of types that need one before the framework first uses them. Each
// type has at most one initialiser, and it runs at most once per process however many threads
// ask for it. A type without one needs nothing.
class TypeInitializers final {
public:
    TypeInitializers() = delete;

    // A second initialiser for the same type is a duplicate-key error.
    static void Register(Windows::Foundation::TypeName type, std::function<void()> initializer);

    // Runs the initialiser of `type` unless it has completed already. One that fails has not
    // completed: its error goes to the caller, and the next call tries again.
    static void Run(Windows::Foundation::TypeName type);
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
