/*
 * Keeps a locked, process-wide list of live hook sets, each as a base address with the function
 * that lists its empty hooks; constructors add to it, destructors remove, and the queries walk it.
 */
#include "chartprogram/common/HookSet.h"

#include <algorithm>
#include <mutex>

namespace orveld {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::pair<const void*, detail::HookSetLister>> sets;   // guarded by lock
};

// Never destroyed: hook sets of static storage may outlive any other static.
Registry& registry() {
    static Registry* const r = new Registry;
    return *r;
}

}  // namespace

void detail::RegisterHookSet(const void* base, HookSetLister lister) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    r.sets.emplace_back(base, lister);
}

void detail::UnregisterHookSet(const void* base) {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    // Searches from the newest entry; next(it).base() below is the forward iterator to the element
    // found, as erase needs.
    const auto it = std::find_if(r.sets.rbegin(), r.sets.rend(), [base](const auto& e) { return e.first == base; });
    if (it != r.sets.rend()) r.sets.erase(std::next(it).base());
}

std::vector<std::string> EmptyHooksOfLiveSets() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    std::vector<std::string> out;
    // The lock is held and not recursive, so a lister must not build or destroy a hook set.
    for (const auto& [base, lister] : r.sets) lister(base, out);
    std::sort(out.begin(), out.end());
    return out;
}

std::size_t LiveHookSetCount() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    return r.sets.size();
}

}  // namespace orveld
