/*
 * Runs TSystray against a recording TrayHost held in memory, so no real notification area is
 * needed. Control goes both ways: the component registers callbacks through attach, the tests fire
 * them as the desktop would, and the component answers with host calls that land in one ordered
 * list. The tests compare that list, the last icon record and the component's own getters. The
 * host is declared before the component because the component still calls it while being
 * destroyed.
 */
#include "keyboardbridge/Systray.h"

#include <gtest/gtest.h>

#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

#include <memory>
#include <string>
#include <vector>

namespace orveld::lumvar {
namespace {

// The desktop side, recorded.
class FakeTrayHost final : public TrayHost {
public:
    [[nodiscard]] bool trayAvailable() const override { return tray; }
    void attach(std::function<void(std::uint32_t, std::intptr_t)> m, std::function<void()> min,
                std::function<void()> res) override {
        // Kept so that a test can play the desktop: messages delivers a tray message, the other
        // two report a change of window state.
        messages = std::move(m);
        minimized = std::move(min);
        restored = std::move(res);
    }
    void detach() override {
        // An empty handler shows that the component let go. Calling it in this state would throw
        // std::bad_function_call.
        messages = nullptr;
        ++detaches;
    }
    void addIcon(const NotifyIconData& d) override {
        calls.push_back("add");
        last = d;
    }
    void modifyIcon(const NotifyIconData& d) override {
        calls.push_back("modify");
        last = d;
    }
    void deleteIcon(const NotifyIconData&) override { calls.push_back("delete"); }
    [[nodiscard]] bool applicationMinimized() const override { return minimizedNow; }
    void minimizeApplication() override {
        calls.push_back("minimize");
        // Set before the callback runs, so a component that asks applicationMinimized() from
        // inside it already gets true.
        minimizedNow = true;
        if (minimized) minimized();
    }
    void restoreApplication() override {
        calls.push_back("restore");
        minimizedNow = false;
        if (restored) restored();
    }
    void hideTaskbarWindow() override { calls.push_back("hideTaskbar"); }
    void showTaskbarWindow() override { calls.push_back("showTaskbar"); }
    void bringToForeground() override { calls.push_back("foreground"); }
    [[nodiscard]] QIcon applicationIcon() const override { return appIcon; }
    void popupMenuAtCursor(QMenu* menu) override {
        calls.push_back("popup");
        popped = menu;
    }

    bool tray = true;
    bool minimizedNow = false;
    QIcon appIcon;
    std::function<void(std::uint32_t, std::intptr_t)> messages;
    std::function<void()> minimized;
    std::function<void()> restored;
    std::vector<std::string> calls;
    // Record of the latest add or modify. Deleting leaves it unchanged, so it does not tell
    // whether an icon is still up.
    NotifyIconData last;
    QMenu* popped = nullptr;
    int detaches = 0;
};

// QPixmap needs a QGuiApplication to exist, and its pixels are undefined until fill() sets them.
// Two icons built here have different cache keys while copies of one share its key, which the icon
// checks rely on.
QIcon solidIcon(Qt::GlobalColor colour) {
    QPixmap p(16, 16);
    p.fill(colour);
    return QIcon(p);
}

TEST(Systray, MinimisingShowsTheIconOnceAndRestoringTakesItAway) {
    FakeTrayHost host;
    TSystray tray(host);
    EXPECT_TRUE(tray.Enabled());
    host.minimizeApplication();
    host.minimized();   // minimised twice: the icon is added once
    // One "minimize" stands against two notifications: the second came from calling the callback
    // directly, which records nothing by itself. A repeated "add" would show up here.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"minimize", "add", "hideTaskbar"}));
    EXPECT_TRUE(tray.IconShown());

    host.calls.clear();
    tray.RestoreApplication();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"restore", "foreground", "delete", "showTaskbar"}));
    EXPECT_FALSE(tray.IconShown());
    host.calls.clear();
    host.restored();   // restoring without a shown icon changes nothing
    EXPECT_TRUE(host.calls.empty());
}

TEST(Systray, WithoutANotificationAreaTheApplicationStaysMinimisedAndVisible) {
    FakeTrayHost host;
    host.tray = false;
    TSystray tray(host);
    host.minimizeApplication();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"minimize"}));   // never hidden with no way back
    EXPECT_FALSE(tray.IconShown());
}

TEST(Systray, DisabledComponentIgnoresClicksAndKeepsTheTaskbarButton) {
    FakeTrayHost host;
    TSystray tray(host);
    int left = 0;
    tray.OnLeftClick = [&] { ++left; };
    tray.SetEnabled(false);
    host.minimizeApplication();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"minimize"}));
    host.messages(kTrayCallbackMessage, kWmLButtonDown);
    EXPECT_EQ(left, 0);

    // Enabling while minimised puts the icon up; disabling takes it down again.
    tray.SetEnabled(true);
    // The fake has reported minimised since the call further up, so enabling brings the icon up
    // without a new minimise notification.
    EXPECT_TRUE(tray.IconShown());
    EXPECT_EQ(host.calls.back(), "hideTaskbar");
    tray.SetEnabled(false);
    EXPECT_FALSE(tray.IconShown());
    EXPECT_EQ(host.calls.back(), "showTaskbar");
}

TEST(Systray, CallbackMessageSelectsTheEvent) {
    FakeTrayHost host;
    TSystray tray(host);
    std::vector<std::string> events;
    tray.OnLeftClick = [&] { events.push_back("left"); };
    tray.OnDblClick = [&] { events.push_back("double"); };
    tray.OnRightClick = [&] { events.push_back("right"); };
    // The first three pairs match a handler. Code 514 arrives under the right message but fires no
    // event, and the last pair has a handled code under another message number. Both must leave
    // the event list alone and still return 0.
    const struct {
        std::uint32_t message;
        std::intptr_t lParam;
    } inputs[] = {{kTrayCallbackMessage, kWmLButtonDown}, {kTrayCallbackMessage, kWmLButtonDblClk},
                  {kTrayCallbackMessage, kWmRButtonDown}, {kTrayCallbackMessage, 514 /* left up */},
                  {kTrayCallbackMessage + 1, kWmLButtonDown}};
    for (const auto& in : inputs) EXPECT_EQ(tray.WndProc(in.message, in.lParam), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"left", "double", "right"}));
}

TEST(Systray, DefaultDoubleClickRestoresAndRightClickNeedsAMenu) {
    FakeTrayHost host;
    TSystray tray(host);
    host.minimizeApplication();
    host.calls.clear();
    host.messages(kTrayCallbackMessage, kWmRButtonDown);   // no popup menu: nothing
    EXPECT_TRUE(host.calls.empty());
    host.messages(kTrayCallbackMessage, kWmLButtonDblClk);
    // No OnDblClick is set in this test, so the double click falls to the built-in restore.
    EXPECT_EQ(host.calls.front(), "restore");
    EXPECT_FALSE(tray.IconShown());

    auto menu = std::make_unique<QMenu>();
    tray.SetPopupMenu(menu.get());
    host.messages(kTrayCallbackMessage, kWmRButtonDown);
    EXPECT_EQ(host.popped, menu.get());
    menu.reset();   // the component forgets a deleted menu
    EXPECT_EQ(tray.PopupMenu(), nullptr);
    host.calls.clear();
    host.messages(kTrayCallbackMessage, kWmRButtonDown);
    EXPECT_TRUE(host.calls.empty());
}

TEST(Systray, RecordCarriesIconAndTipCutTo63) {
    FakeTrayHost host;
    host.appIcon = solidIcon(Qt::blue);
    TSystray tray(host);
    host.minimizeApplication();
    EXPECT_EQ(host.last.cbSize, 88u);
    EXPECT_EQ(host.last.uID, 1u);
    EXPECT_EQ(host.last.uCallbackMessage, kTrayCallbackMessage);
    EXPECT_EQ(host.last.uFlags, kNifMessage | kNifIcon);   // an empty hint shows no tip
    EXPECT_EQ(host.last.hIcon.cacheKey(), host.appIcon.cacheKey());   // the application's icon

    const std::string longHint(70, 'h');
    tray.SetHint(longHint);
    EXPECT_EQ(host.calls.back(), "modify");
    EXPECT_EQ(host.last.uFlags, kNifMessage | kNifIcon | kNifTip);
    // The record holds 63 of the 70 characters, while Hint() still returns all 70: the cut applies
    // to the record, not to the stored hint.
    EXPECT_EQ(host.last.szTip, std::string(63, 'h'));
    EXPECT_EQ(tray.Hint(), longHint);

    const QIcon own = solidIcon(Qt::red);
    tray.SetIcon(own);
    EXPECT_EQ(host.last.hIcon.cacheKey(), own.cacheKey());
    EXPECT_EQ(tray.CurrentIconHandle().cacheKey(), own.cacheKey());
    const auto modifies = std::count(host.calls.begin(), host.calls.end(), "modify");
    tray.SetIcon(own);   // unchanged: the shown icon is left alone
    tray.SetHint(longHint);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "modify"), modifies);
}

TEST(Systray, DestructionTakesTheIconAwayAndLetsGoOfTheHost) {
    FakeTrayHost host;
    {
        // The inner scope ends the component while the host lives on, so the calls made during
        // destruction can be read afterwards.
        TSystray tray(host);
        host.minimizeApplication();
    }
    EXPECT_EQ(host.calls.back(), "delete");
    EXPECT_EQ(host.detaches, 1);
    EXPECT_FALSE(host.messages);
}

}  // namespace
}  // namespace orveld::lumvar
