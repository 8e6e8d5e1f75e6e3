/*
 * Checks that a set of std::function hooks can name its own empty members and that the sets alive
 * at a given moment can be found. Two small sets, one of them with a nested aggregate and members
 * that are no functions, are registered for reflection, then queried one object at a time and
 * finally through the list of live sets. That list is shared state, so the last test measures it
 * against its size at the start.
 */
#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/HookSetReflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace orveld::hooksettest {

struct Readouts {
    std::function<int()> Depth;
    std::function<void(double)> SetWind;
};

// Declaration order matters: the expected names below follow it, and the two of readouts come
// where that member stands.
struct SampleHooks : HookSet<SampleHooks> {
    std::function<void()> Refresh;
    int notAHook = 3;
    std::function<bool(int, double)> Accept;
    Readouts readouts;
    std::string name;
    std::function<void()> Last;
};

struct OneHook : HookSet<OneHook> {
    std::function<void()> Only;
};

}  // namespace orveld::hooksettest

// Readouts gets no line of its own here; its functions are reached through the member of
// SampleHooks.
ORVELD_HOOK_SET_REFLECTION(orveld::hooksettest::SampleHooks)
ORVELD_HOOK_SET_REFLECTION(orveld::hooksettest::OneHook)

namespace orveld::hooksettest {
namespace {

std::vector<std::string> emptyOf(const SampleHooks& h) {
    std::vector<std::string> out;
    ListEmptyHooks<SampleHooks>(&h, out);
    return out;
}

TEST(HookSet, MembersAreCountedWithoutTheBase) {
    // The six are Refresh, notAHook, Accept, readouts, name and Last: the nested aggregate counts
    // once, whatever it holds.
    EXPECT_EQ(detail::MemberCount<SampleHooks>, 6u);
    EXPECT_EQ(detail::MemberCount<Readouts>, 2u);
    EXPECT_EQ(detail::MemberCount<OneHook>, 1u);
}

TEST(HookSet, EveryEmptyFunctionIsNamedAlsoInNestedAggregates) {
    SampleHooks h;
    EXPECT_EQ(emptyOf(h), (std::vector<std::string>{"SampleHooks.Refresh", "SampleHooks.Accept",
                                                    "SampleHooks.readouts.Depth", "SampleHooks.readouts.SetWind",
                                                    "SampleHooks.Last"}));
    h.Refresh = [] {};
    h.readouts.SetWind = [](double) {};
    h.Last = [] {};
    EXPECT_EQ(emptyOf(h), (std::vector<std::string>{"SampleHooks.Accept", "SampleHooks.readouts.Depth"}));
    h.Accept = [](int, double) { return true; };
    h.readouts.Depth = [] { return 0; };
    EXPECT_TRUE(emptyOf(h).empty());
}

TEST(HookSet, LiveSetsAreListedWhileTheyLiveAlsoAfterCopiesAndMoves) {
    // Other sets may be alive in the process, so later counts are taken relative to this one.
    const std::size_t before = LiveHookSetCount();
    const auto listed = [](const std::string& hook) {
        const std::vector<std::string> all = EmptyHooksOfLiveSets();
        return std::count(all.begin(), all.end(), hook);
    };
    {
        OneHook a;
        EXPECT_EQ(LiveHookSetCount(), before + 1);
        EXPECT_EQ(listed("OneHook.Only"), 1);
        OneHook b = a;                 // a copy is a set of its own
        OneHook c = std::move(b);
        // These are a, b and c: the moved-from b still counts until it is destroyed.
        EXPECT_EQ(LiveHookSetCount(), before + 3);
        c.Only = [] {};
        a = c;                         // assignment keeps each set's registration
        EXPECT_EQ(LiveHookSetCount(), before + 3);
        EXPECT_EQ(listed("OneHook.Only"), 1);   // b, moved from, is still empty
        b.Only = [] {};
        EXPECT_EQ(listed("OneHook.Only"), 0);
    }
    EXPECT_EQ(LiveHookSetCount(), before);
}

}  // namespace
}  // namespace orveld::hooksettest
