#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace Velt::Desktop::Core::Helpers {

// One shared instance of T, made on first use with T's parameterless constructor.
//
// The instance lives in a small concurrent map keyed by the type. Readers that find no instance
// each construct one outside the map's lock, then a get-or-add keeps exactly one: the first stored
// wins, and every reader, the losers included, gets that one (the other instances are dropped). A
// constructor that throws stores nothing, so the next read tries again.
template <class T> class Singleton final {
public:
    static std::shared_ptr<T> Instance() {
        auto& instances = Instances();
        if (auto found = instances.TryGet(typeid(T)))
            return found;
        return instances.GetOrAdd(typeid(T), std::make_shared<T>());
    }

private:
    Singleton() = default;

    class ConcurrentMap {
    public:
        std::shared_ptr<T> TryGet(std::type_index key) const {
            std::lock_guard guard(_lock);
            auto it = _map.find(key);
            return it == _map.end() ? nullptr : it->second;
        }
        std::shared_ptr<T> GetOrAdd(std::type_index key, std::shared_ptr<T> value) {
            std::lock_guard guard(_lock);
            return _map.try_emplace(key, std::move(value)).first->second;
        }
        std::size_t Count() const {
            std::lock_guard guard(_lock);
            return _map.size();
        }

    private:
        mutable std::mutex _lock;
        std::unordered_map<std::type_index, std::shared_ptr<T>> _map;
    };

    // Made by the first use on any thread; later first users wait for it.
    static ConcurrentMap& Instances() {
        static ConcurrentMap instances;
        return instances;
    }

    friend struct SingletonTestAccess;
};

} // namespace Velt::Desktop::Core::Helpers
