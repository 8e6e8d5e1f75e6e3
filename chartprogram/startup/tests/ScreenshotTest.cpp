// Screenshots: the file name of the moment, a readable JPEG of the screen, two captures in one second giving
// one file, and a capture that cannot be written leaving nothing behind.
#include "chartprogram/startup/Screenshot.h"

#include "platform/os/Clock.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace orveld {
namespace {

namespace fs = std::filesystem;

TEST(Screenshot, FileNameOfTheLocalTime) {
    const struct {
        os::SystemTime time;
        const char* expected;
    } cases[] = {
        {{2021, 3, 3, 3, 14, 5, 9, 0}, "Screens\\210303140509.jpg"},
        {{2099, 12, 0, 31, 23, 59, 59, 999}, "Screens\\991231235959.jpg"},
        {{2000, 1, 0, 1, 0, 0, 0, 0}, "Screens\\000101000000.jpg"},
        // Outside 2000..2099 the year keeps its difference from 2000.
        {{2105, 1, 0, 1, 0, 0, 0, 0}, "Screens\\1050101000000.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenshotFileName(c.time), c.expected);
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    return out;
}

TEST(Screenshot, TwoCapturesInOneSecondGiveOneReadableFile) {
    testing::TempProgramFolder home;
    fs::create_directory(home.path() / "Screens");
    // Local time 14:05:09 on 3 March 2021 (a bias of -60: local is one hour ahead of UTC).
    testing::FakeClock clock(os::SystemTime{2021, 3, 3, 3, 13, 5, 9, 100}, -60);
    SaveScreenshot();
    clock.advanceMs(500);
    SaveScreenshot();
    const auto files = filesIn(home.path() / "Screens");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front(), "210303140509.jpg");
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString((home.path() / "Screens" / files.front()).string()), "JPG"));
    EXPECT_GT(picture.width(), 0);
}

TEST(Screenshot, ACaptureThatCannotBeWrittenRaisesAndLeavesNothing) {
    testing::TempProgramFolder home;
    testing::FakeClock clock;
    // No Screens folder.
    EXPECT_THROW(SaveScreenshot(), std::runtime_error);
    EXPECT_FALSE(fs::exists(home.path() / "Screens"));
    // A picture that could not be read.
    fs::create_directory(home.path() / "Screens");
    EXPECT_THROW(SaveScreenshotImage(QImage(), home.path() / "Screens" / "x.jpg"), std::runtime_error);
    EXPECT_TRUE(filesIn(home.path() / "Screens").empty());
    // A file name that is a folder: the old entry stays, no temporary file remains.
    fs::create_directory(home.path() / "Screens" / "taken.jpg");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    EXPECT_THROW(SaveScreenshotImage(picture, home.path() / "Screens" / "taken.jpg"), std::runtime_error);
    EXPECT_EQ(filesIn(home.path() / "Screens"), (std::vector<fs::path>{"taken.jpg"}));
}

}  // namespace
}  // namespace orveld
