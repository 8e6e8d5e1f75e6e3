#include "chartprogram/common/ColourSchemeFollowers.h"

#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orveld {
namespace {

// A window colours itself when it builds; the follow runs its colouring again after each later scheme,
// shown or hidden, in the order handed over, and ends with the window.
TEST(ColourSchemeFollowers, EveryFollowingWindowColoursItselfAgainAfterEachSchemeUntilItIsGone) {
    std::string calls;
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    FollowColourScheme(first.get(), [&] { calls += "a"; });
    FollowColourScheme(second.get(), [&] { calls += "b"; });
    FollowColourScheme(first.get(), [&] { calls += "c"; });
    EXPECT_EQ(calls, "");   // not on the hand-over: the window has coloured itself already
    first->show();
    ColourSchemeChanged();
    EXPECT_EQ(calls, "abc");
    ColourSchemeChanged();
    EXPECT_EQ(calls, "abcabc");
    first.reset();
    ColourSchemeChanged();
    EXPECT_EQ(calls, "abcabcb");
    second.reset();
    ColourSchemeChanged();
    EXPECT_EQ(calls, "abcabcb");
}

// A colouring may close another following window on the way (it is skipped, not called after it is
// gone), and one that brings on a scheme change of its own does not run itself again without end.
TEST(ColourSchemeFollowers, AColouringThatClosesAWindowOrChangesTheSchemeAgainIsSafe) {
    int closed = 0, nested = 0;
    auto victim = std::make_unique<QWidget>();
    auto closer = std::make_unique<QWidget>();
    FollowColourScheme(closer.get(), [&] { victim.reset(); });
    FollowColourScheme(victim.get(), [&] { ++closed; });
    FollowColourScheme(closer.get(), [&] {
        ++nested;
        ColourSchemeChanged();
    });
    ColourSchemeChanged();
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(nested, 1);
    // Nothing is followed for a missing window or with no colouring.
    FollowColourScheme(nullptr, [&] { ++closed; });
    FollowColourScheme(closer.get(), {});
    ColourSchemeChanged();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(nested, 2);
}

// A window that colours a part from its own palette reads the new scheme's: the program's palette set
// just before has reached it (found 2026-12-17: the AIS list's sort caption was made to read on the
// previous scheme's header face, since the palette reaches windows by posted events).
TEST(ColourSchemeFollowers, AWindowsOwnPaletteIsTheNewOneWhenItColoursItself) {
    const QPalette before = QApplication::palette();
    QWidget window;
    window.show();
    QApplication::processEvents();
    QColor seen;
    FollowColourScheme(&window, [&] { seen = window.palette().color(QPalette::Button); });
    QPalette night = before;
    night.setColor(QPalette::Button, QColor(7, 9, 9));
    QApplication::setPalette(night);
    ColourSchemeChanged();
    EXPECT_EQ(seen, QColor(7, 9, 9));
    QApplication::setPalette(before);
    ColourSchemeChanged();
    EXPECT_EQ(seen, before.color(QPalette::Button));
}

}  // namespace
}  // namespace orveld
