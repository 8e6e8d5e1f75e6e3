// The built libravk.so and libOvkey9x.so: what they export and how the chart program's binding
// sees them.
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/keyboard/mailbox/KeyboardMailbox.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace orveld::keyboard {
namespace {

// Points the runtime folder (and so the mailbox) at a private folder for one test.
class RuntimeFolder {
public:
    RuntimeFolder() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_saved = old, m_had = true;
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit().constData(), 1);
    }
    ~RuntimeFolder() {
        if (m_had)
            ::setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    [[nodiscard]] std::string path() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
    std::string m_saved;
    bool m_had = false;
};

class Library {
public:
    explicit Library(const char* file) : m_handle(::dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (m_handle) ::dlclose(m_handle);
    }
    [[nodiscard]] bool loaded() const { return m_handle != nullptr; }
    [[nodiscard]] void* entry(const char* name) const { return ::dlsym(m_handle, name); }

private:
    void* m_handle;
};

TEST(MailboxLibraries, ExportExactlyTheEntriesTheProgramsUse) {
    Library ravk(ORVELD_RAVK_LIBRARY);
    Library ovkey(ORVELD_OVKEY9X_LIBRARY);
    ASSERT_TRUE(ravk.loaded()) << ::dlerror();
    ASSERT_TRUE(ovkey.loaded()) << ::dlerror();
    for (const char* name : {"RAVKGetStat", "RAVKPutStat", "RAVKPutSPort", "RAVKGetSPort", "RAVKPutError",
                             "RAVKGetString", "RAVKPutString", "RAVKPutCmd", "_RAVKGetStat", "_RAVKGetCmd",
                             "_RAVKPutString", "_RAVKPutSPort"})
        EXPECT_NE(ravk.entry(name), nullptr) << name;
    for (const char* name : {"GHnd1", "_S4UB", "_SHnd1"}) EXPECT_NE(ovkey.entry(name), nullptr) << name;
    // No camera or lamp entries, so those features stay off; nothing else leaks out.
    for (const char* name : {"_RAVNPutCmd", "_RAVNGetStat", "_RAVBGetStat", "_RAVBGetKB", "RAVKGetCmd",
                             "RAVKGetStatDecorated", "GHnd1"})
        EXPECT_EQ(ravk.entry(name), nullptr) << name;
    EXPECT_EQ(ovkey.entry("RAVKGetStat"), nullptr);
}

TEST(MailboxLibraries, ChartProgramBindingSeesTheBridgeThroughTheMailbox) {
    RuntimeFolder runtime;
    testing::TempProgramFolder home;
    std::filesystem::copy_file(ORVELD_RAVK_LIBRARY, home.path() / "libravk.so");
    std::filesystem::copy_file(ORVELD_OVKEY9X_LIBRARY, home.path() / "libOvkey9x.so");

    const auto& libs = BindOptionalLibraries(0x5e00011);
    EXPECT_TRUE(libs.keyMailbox);
    EXPECT_TRUE(libs.keyboard);
    EXPECT_FALSE(libs.camera);
    EXPECT_FALSE(libs.lampInterface);
    EXPECT_FALSE(libs.consoleKeyboardPresent());   // no bridge runs

    // The bridge's side, through this process's own mapping of the same segment.
    KeyboardMailbox bridge(runtime.path() + "/orveld-keyboard/mailbox");
    ASSERT_TRUE(bridge.usable());
    EXPECT_EQ(bridge.windowHandle(), 0x5e00011);   // published once at binding
    ASSERT_TRUE(bridge.putStatus(2));
    EXPECT_TRUE(libs.consoleKeyboardPresent());
    ASSERT_TRUE(bridge.putCommand((12 << 16) | 5));
    EXPECT_EQ(libs.RAVKGetCmd(), (12 << 16) | 5);
    EXPECT_EQ(libs.RAVKGetCmd(), 0);
    EXPECT_EQ(libs.RAVKPutString("A07,0"), 0);
    char text[kMailboxTextBuffer];
    EXPECT_EQ(bridge.takeText(text), 5);
    EXPECT_STREQ(text, "A07,0");
    EXPECT_EQ(libs.S4UB(12), 0);
    EXPECT_EQ(bridge.heartbeat(), 12);

    BindOptionalLibraries(0);   // unloads them: the published handle goes with them
    EXPECT_EQ(bridge.windowHandle(), 0);
    EXPECT_TRUE(bridge.putStatus(0));
}

}  // namespace
}  // namespace orveld::keyboard
