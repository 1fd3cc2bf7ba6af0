/*
 * Keeps one entry per type in a map guarded by _lock, while each entry's own Once guards the run
 * of its initialiser.
 */
#include "typeinfo/TypeInitializers.h"

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::TypeName;

TypeInitializers& TypeInitializers::ForProcess() {
    static TypeInitializers registry;
    return registry;
}

void TypeInitializers::Register(TypeName type, std::function<void()> initializer) {
    std::lock_guard guard(_lock);
    // When the key is taken, try_emplace leaves the first entry in place, so a refused
    // registration changes nothing.
    if (!_entries.try_emplace(type, std::make_shared<Entry>(std::move(initializer))).second)
        throw Windows::Foundation::DuplicateKeyException(type.name());
}

void TypeInitializers::Run(TypeName type) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard guard(_lock);
        auto const found = _entries.find(type);
        if (found == _entries.end())
            return;
        entry = found->second;
    }
    // Outside the registry's lock, so that an initialiser may itself run another type's.
    entry->done.Call([&] {
        // An empty function counts as completed; calling it would throw std::bad_function_call.
        if (entry->initializer)
            entry->initializer();
    });
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
