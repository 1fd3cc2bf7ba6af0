/*
 * Lets the tests look into a registry without changing its contents. The snapshots copy names into
 * a set under the lock that guards the cache, so a result stays usable once the lock is released,
 * while the two lock accessors hand out the mutexes themselves.
 */
#pragma once

#include "typeinfo/XamlTypeInfoProvider.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

// What the tests see of the registry's insides: the caches, the tables and the two locks.
struct XamlTypeInfoProviderTestAccess {
    static std::set<std::string> TypeNamesCachedByName(XamlTypeInfoProvider& provider) {
        std::lock_guard guard(provider._typeLock);
        std::set<std::string> names;
        for (auto const& [name, record] : provider._xamlTypeCacheByName)
            names.insert(name);
        return names;
    }
    // The full names of the records in the by-type cache.
    static std::set<std::string> TypeNamesCachedByType(XamlTypeInfoProvider& provider) {
        // The set merges equal names, so two types whose records share a full name would count
        // once.
        std::lock_guard guard(provider._typeLock);
        std::set<std::string> names;
        for (auto const& [type, record] : provider._xamlTypeCacheByType)
            names.insert(record->FullName());
        return names;
    }
    static std::set<std::string> CachedMembers(XamlTypeInfoProvider& provider) {
        std::lock_guard guard(provider._memberLock);
        std::set<std::string> names;
        for (auto const& [name, member] : provider._xamlMembers)
            names.insert(name);
        return names;
    }
    static bool TablesFilled(XamlTypeInfoProvider& provider) {
        std::lock_guard guard(provider._typeLock);
        // The first slot of either table stands for both tables.
        return !provider._typeNameTable[0].empty() || provider._typeTable[0].has_value();
    }
    static std::recursive_mutex& TypeLock(XamlTypeInfoProvider& provider) {
        return provider._typeLock;
    }
    // This mutex is not recursive: a thread that holds it must not call CachedMembers, which locks
    // it again.
    static std::mutex& MemberLock(XamlTypeInfoProvider& provider) { return provider._memberLock; }
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
