// HookSet: the base of every set of std::function hooks through which a lower layer calls the one that owns
// it (SupervisionHooks, ChartInputHooks ...). A hook that nothing assigns does nothing in the running
// program, so every set registers itself while it lives: a test builds the whole program and asks
// EmptyHooksOfLiveSets() for every member still empty, with no list of sets or members kept by hand.
//
// A set is an aggregate deriving from HookSet<itself>; its members are found by aggregate reflection
// (structured bindings over the members; nested aggregates are walked too), so a member added later is
// covered at once. The class that owns a set writes ORVELD_HOOK_SET_REFLECTION(TheHooks) once in its .cpp
// (HookSetReflection.h); without it the program does not link.
//
// Thread safety: a set may be built, copied and destroyed on any thread (the registry is locked); the
// listing reads the sets and is meant for tests, while nothing changes them.
//
// Example:
//   struct FooSet : HookSet<FooSet> {
//       std::function<void()> Refresh;
//   };
//   // Foo.cpp: ORVELD_HOOK_SET_REFLECTION(orveld::FooSet)
//   for (const std::string& hook : EmptyHooksOfLiveSets()) std::puts(hook.c_str());   // "FooSet.Refresh"
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orveld {

// Appends "SetName.member" (nested aggregates "SetName.inner.member") for every empty std::function member of
// the set of type T at `set`. Defined for each set by ORVELD_HOOK_SET_REFLECTION.
template <class T>
void ListEmptyHooks(const void* set, std::vector<std::string>& out);

namespace detail {
// Called with the registered base's address.
using HookSetLister = void (*)(const void* base, std::vector<std::string>& out);
void RegisterHookSet(const void* base, HookSetLister lister);
void UnregisterHookSet(const void* base);
}  // namespace detail

// The empty base of a hook set (it holds no data, so the set stays an aggregate that can be destructured).
template <class Derived>
struct HookSet {
    HookSet() noexcept { enter(); }
    HookSet(const HookSet&) noexcept { enter(); }
    HookSet& operator=(const HookSet&) noexcept { return *this; }
    ~HookSet() { detail::UnregisterHookSet(this); }

private:
    // The base is turned into the whole set only when it is listed, once the set is built.
    void enter() { detail::RegisterHookSet(this, &list); }
    static void list(const void* base, std::vector<std::string>& out) {
        ListEmptyHooks<Derived>(static_cast<const Derived*>(static_cast<const HookSet*>(base)), out);
    }
};

// Every empty hook of every hook set alive now, sorted.
[[nodiscard]] std::vector<std::string> EmptyHooksOfLiveSets();
// How many hook sets are alive now.
[[nodiscard]] std::size_t LiveHookSetCount();

}  // namespace orveld
