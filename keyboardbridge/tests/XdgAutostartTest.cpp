/*
 * Exercises the autostart entry from writing to removal: its text, the quoting of the program
 * path, the cases that do not count as registered, and the choice of folder. Each test that
 * touches a file works in a temporary folder of its own, so no entry reaches the user's real
 * autostart folder.
 */
#include "keyboardbridge/XdgAutostart.h"

#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orveld::lumvar {
namespace {

TEST(XdgAutostart, EntryStartsTheProgramHiddenAndIsRemovedAgain) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString() + "/config/autostart";   // created on demand
    XdgAutostart autostart(folder);
    EXPECT_FALSE(autostart.registered());
    // ASSERT stops the test here, as the lines below read the file this call writes.
    ASSERT_TRUE(autostart.add("/opt/orveld/Lumvar", "/s")) << autostart.lastError();
    EXPECT_TRUE(autostart.registered());
    std::string text;
    ASSERT_TRUE(os::readWholeFile(folder / "lumvar.desktop", text));
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=/opt/orveld/Lumvar /s\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "lumvar.desktop.tmp"));
    EXPECT_TRUE(autostart.remove());
    EXPECT_FALSE(autostart.registered());
    EXPECT_TRUE(autostart.remove());   // nothing to remove is no failure
}

TEST(XdgAutostart, ProgramPathIsQuotedAsTheDesktopEntryFormatNeeds) {
    // A plain path stays unquoted and a space brings the quotes. A percent sign is doubled, since
    // a single one starts a field code in an Exec line.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/orveld/Lumvar", "/opt/orveld/Lumvar /s"},
        {"/home/bridge console/Lumvar", "\"/home/bridge console/Lumvar\" /s"},
        {"/opt/$x/Lumvar", "\"/opt/\\\\$x/Lumvar\" /s"},   // \$ inside quotes, the backslash escaped again
        {"/opt/100%/Lumvar", "/opt/100%%/Lumvar /s"},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopExecLine(c.path, "/s"), c.exec) << c.path;
    QTemporaryDir dir;
    XdgAutostart autostart(dir.path().toStdString());
    EXPECT_FALSE(autostart.add("/opt/a\nExec=evil/Lumvar", "/s"));   // a line break could forge a key
    EXPECT_FALSE(autostart.registered());
}

TEST(XdgAutostart, EntryWithoutACommandIsNotRegistered) {
    QTemporaryDir dir;
    XdgAutostart autostart(dir.path().toStdString());
    // Written by hand: the file exists in both cases, so existence alone must not count as
    // registered. First Exec is empty, then it stands in a group other than [Desktop Entry].
    ASSERT_TRUE(os::writeFileAtomically(autostart.file(), "[Desktop Entry]\nType=Application\nExec=\n"));
    EXPECT_FALSE(autostart.registered());
    ASSERT_TRUE(os::writeFileAtomically(autostart.file(), "[Other]\nExec=/x\n"));
    EXPECT_FALSE(autostart.registered());
}

TEST(XdgAutostart, UsersFolderFollowsXdgConfigHome) {
    QTemporaryDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards old only
    // tells an unset variable from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
    // EXPECT, not ASSERT, so that a mismatch still reaches the lines that restore the environment.
    EXPECT_EQ(XdgAutostart().file(), std::filesystem::path(dir.path().toStdString()) / "autostart" / "lumvar.desktop");
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace orveld::lumvar
