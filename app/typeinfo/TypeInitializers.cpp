#include "typeinfo/TypeInitializers.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::TypeName;

namespace {

struct Entry {
    explicit Entry(std::function<void()> run) : initializer(std::move(run)) {}
    std::function<void()> const initializer;
    std::once_flag once;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<TypeName, std::shared_ptr<Entry>> entries;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void TypeInitializers::Register(TypeName type, std::function<void()> initializer) {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (!registry.entries.try_emplace(type, std::make_shared<Entry>(std::move(initializer))).second)
        throw Windows::Foundation::DuplicateKeyException(type.name());
}

void TypeInitializers::Run(TypeName type) {
    std::shared_ptr<Entry> entry;
    {
        auto& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        auto const found = registry.entries.find(type);
        if (found == registry.entries.end())
            return;
        entry = found->second;
    }
    // Outside the registry's lock, so that an initialiser may itself run another type's.
    if (entry->initializer)
        std::call_once(entry->once, entry->initializer);
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
