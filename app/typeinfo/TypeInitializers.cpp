#include "typeinfo/TypeInitializers.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::TypeName;

namespace {

// Not a std::once_flag: libstdc++'s call_once cannot be trusted with an initialiser that throws
// (it hangs on some targets and under ThreadSanitizer), and a failed initialisation must be
// retried.
struct Entry {
    explicit Entry(std::function<void()> run) : initializer(std::move(run)) {}
    std::function<void()> const initializer;
    std::mutex lock;
    std::atomic<bool> done{false};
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
    if (entry->done.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(entry->lock);
    if (entry->done.load(std::memory_order_relaxed))
        return;
    if (entry->initializer)
        entry->initializer();
    entry->done.store(true, std::memory_order_release);
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
