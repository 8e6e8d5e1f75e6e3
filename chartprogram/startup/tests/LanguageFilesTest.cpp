/*
 * Tests the listing of language files, the lookup of message texts and the showing of language
 * messages, including the fatal kind that ends the program. The fixture installs a fake host and a
 * message box handler, both process-wide, and writes the language files into a temporary folder.
 * Host and handler append to the same call list, so a test can check the order of steps across
 * both.
 */
#include "chartprogram/startup/LanguageFiles.h"

#include "chartprogram/common/LanguageMessageHost.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Power.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

class FakeMessageHost : public LanguageMessageHost {
public:
    // A negative index stands for no selection: selectedLanguage then returns false and leaves its
    // arguments untouched.
    int index = -1;
    std::string entry;
    std::vector<std::string> calls;
    bool selectedLanguage(int& i, std::string& e) const override {
        if (index < 0) return false;
        i = index;
        e = entry;
        return true;
    }
    void destroySplash() override { calls.push_back("splash"); }
    void movePointerForMessage() override { calls.push_back("pointer"); }
    // Records whether the fatal flag was already set at this moment. The fatal test expects plain
    // "timers", so the timers must be stopped before FatalStop() turns true.
    void stopAllTimers() override { calls.push_back(FatalStop() ? "timers after stop" : "timers"); }
    void exitAfterFatalMessage() override {
        // Plain "exit" shows that shutdown had been disabled before the exit was called, not
        // merely afterwards.
        calls.push_back(os::shutdownEnabled() ? "exit with shutdown" : "exit");
    }
};

class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLanguageMessageHost(&host);
        resetFatalStopForTesting();
        // Answers each box with Ok at once, so no test waits for a user, and keeps the request for
        // the checks.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            host.calls.push_back("box");
            return os::MessageResult::Ok;
        });
    }
    // The host and the handler's captured pointer belong to this fixture, so both must be unhooked
    // before it is destroyed; the two flags would otherwise carry over into the next test.
    void TearDown() override {
        setLanguageMessageHost(nullptr);
        os::setMessageBoxHandler(nullptr);
        resetFatalStopForTesting();
        os::setShutdownEnabled(false);
    }
    testing::TempProgramFolder home;
    FakeMessageHost host;
    std::vector<os::MessageBoxRequest> boxes;
};

TEST_F(LanguageFilesTest, ListHoldsEveryLngFileByName) {
    home.writeFile("norsk.lng", "");
    home.writeFile("english.lng", "");
    home.writeFile("Deutsch.LNG", "");
    home.writeFile("notes.txt", "");
    // Makes folder.lng a directory; despite its ending it must not be listed.
    home.writeFile("folder.lng/x", "");
    EXPECT_EQ(FindLanguageFiles(home.path()), (std::vector<std::string>{"Deutsch", "english", "norsk"}));
    struct Case {
        int index;
        int count;
        int expected;
    } const cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {0, 0, 0}, {5, 0, 0}};
    // Valid indexes run from 0 to count - 1, and others become 0: index 3 of 3 gives 0. An empty
    // list also gives 0, so the result does not prove that an entry exists.
    for (const auto& c : cases) EXPECT_EQ(ValidLanguageIndex(c.index, c.count), c.expected) << c.index << "/" << c.count;
}

TEST_F(LanguageFilesTest, MessageTextsAndTheirDefault) {
    home.writeFile("english.lng", "[C-Map]\r\n102=No chart database found\r\n-5=Minus five\r\n");
    const auto file = home.path() / "english.lng";
    struct Case {
        const char* section;
        int number;
        const char* expected;
    } const cases[] = {
        {"C-Map", 102, "No chart database found"}, {"c-map", 102, "No chart database found"},
        {"C-Map", 103, "Error:103"},               {"Load bmp", 1, "Error:1"},
        {"C-Map", -5, "Minus five"},                {"C-Map", -7, "Error:-7"},
    };
    // Section names match in either case, a negative number is an ordinary key, and a missing key,
    // section or file gives "Error:" with the number.
    for (const auto& c : cases) EXPECT_EQ(LanguageMessageText(file, c.section, c.number), c.expected) << c.number;
    EXPECT_EQ(LanguageMessageText(home.path() / "missing.lng", "C-Map", 102), "Error:102");
}

TEST_F(LanguageFilesTest, MessagesComeFromEnglishForTheFirstEntry) {
    home.writeFile("english.lng", "[C-Map]\r\n109=Scale refused\r\n");
    home.writeFile("aaa.lng", "[C-Map]\r\n109=AAA text\r\n");
    home.writeFile("norsk.lng", "[C-Map]\r\n109=Norsk tekst\r\n");
    struct Case {
        int index;
        const char* entry;
        const char* expected;
    } const cases[] = {{-1, "", "Scale refused"}, {0, "aaa", "Scale refused"}, {2, "norsk", "Norsk tekst"},
                       {1, "../aaa", "Scale refused"}};
    // English is used without a selection, for index 0 even though aaa.lng has its own text, and
    // for the entry "../aaa", which contains a path.
    for (const auto& c : cases) {
        host.index = c.index;
        host.entry = c.entry;
        // Emptied for each case, so that the size check proves one box per message.
        boxes.clear();
        ShowLanguageMessage("C-Map", 109, kMessageWarning);
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].text, c.expected) << c.entry;
        EXPECT_EQ(boxes[0].caption, "C-Map");
        EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
        EXPECT_FALSE(boxes[0].systemModal);
    }
    EXPECT_FALSE(FatalStop()) << "a warning changes nothing";
}

// No language file is written here, so the box falls back to "Error:301" and the program still has
// to end in the full order of steps.
TEST_F(LanguageFilesTest, FatalMessageStopsTimersAndEndsTheProgramWithoutShutdown) {
    os::setShutdownEnabled(true);   // even where the exit command could power off
    ShowLanguageMessage("db GetCtInfo ERROR", 301, kMessageFatal);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, "Error:301");
    EXPECT_EQ(boxes[0].caption, "db GetCtInfo ERROR");
    EXPECT_EQ(boxes[0].icon, os::MessageIcon::Error);
    EXPECT_TRUE(boxes[0].systemModal);
    EXPECT_TRUE(FatalStop());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"splash", "pointer", "timers", "box", "exit"}));
    EXPECT_FALSE(os::shutdownEnabled());
}

}  // namespace
}  // namespace orveld
