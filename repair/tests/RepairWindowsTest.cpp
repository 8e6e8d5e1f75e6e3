// The two windows: Skylde's wizard (captions, pages, sizes, buttons) and SkyldeHelper's spinner window
// (size, log continued, spinner, the run on its timer).
#include "RepairTestSupport.h"

#include "repair/LedSpiral.h"
#include "repair/skylde/TMainWin.h"
#include "repair/skyldehelper/TMainWin.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace orveld::repair {
namespace {

using namespace testsupport;

// Adds nothing to RepairFixture; TEST_F needs a class of its own to group the tests under this
// name.
class SkyldeWindow : public RepairFixture {};

TEST_F(SkyldeWindow, HasTheCaptionPagesAndControls) {
    skylde::TMainWin w(folder(), folder());
    // The constructor sets the global pointer, so code without a reference to the window can reach
    // it.
    EXPECT_EQ(skylde::MainWin, &w);
    EXPECT_EQ(w.windowTitle(), "Skylde - Orveld / Mirrow data repair utility v1.03");
    // font() returns the family that was asked for, so the check holds even where that font is not
    // installed.
    EXPECT_EQ(w.font().family(), "Haettenschweiler");
    EXPECT_EQ(w.font().pixelSize(), 20);
    EXPECT_EQ(w.width(), 608);
    EXPECT_EQ(w.minimumHeight(), 220);
    // Width and maximum width are the same, so the window can grow only in height, from 220 up.
    EXPECT_EQ(w.maximumWidth(), 608);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.PageControl->height(), 145);
    EXPECT_EQ(w.PageControl->currentWidget(), w.TabSheetWelcome);
    EXPECT_EQ(w.LabelWelcome->text(),
              "This utility will inspect your Orveld / Mirrow user data files for errors, and repair any problems found.");
    EXPECT_EQ(w.ButtonStart->text(), "&Start");
    // As the default button it also answers to Enter.
    EXPECT_TRUE(w.ButtonStart->isDefault());
    EXPECT_EQ(w.ButtonQuit->text(), "&Exit");
    EXPECT_EQ(w.CheckBoxDetailedLog->text(), "Detailed log");
    EXPECT_FALSE(w.CheckBoxDetailedLog->isChecked());
    EXPECT_EQ(w.LabelBackup->text(),
              "We strongly recommend that you make a backup copy of your user data before continuing.");
    EXPECT_EQ(w.ButtonDoBackup->text(), "&Backup");
    EXPECT_EQ(w.ButtonSkipBackup->text(), "&Skip");
    // Only the beginning and the end are compared; the words between them are left open.
    EXPECT_TRUE(w.LabelError->text().startsWith("An unexpected error occurred. Please send the file 'data_repair.log' "
                                                "in the same directory as this utility to"));
    EXPECT_TRUE(w.LabelError->text().endsWith(" for assistance."));
    EXPECT_EQ(w.ButtonExit2->text(), "&Exit");
    EXPECT_EQ(w.LabelProgress->text(), "Ready to begin");
    EXPECT_EQ(w.ProgressBar->minimum(), 0);
    EXPECT_EQ(w.ProgressBar->maximum(), 100);
    // isHidden is asked because the window has not been shown: isVisible would be false for every
    // child and prove nothing.
    EXPECT_TRUE(w.iLedSpiral->isHidden());
    EXPECT_TRUE(w.Memo->isReadOnly());
    EXPECT_EQ(w.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(SkyldeWindow, HoldsItsWidthAndAMinimumHeight) {
    struct Case {
        int width, height, heldWidth, heldHeight;
    };
    for (const Case& c : {Case{700, 100, 608, 220}, Case{300, 600, 608, 600}, Case{608, 220, 608, 220}}) {
        int width = c.width, height = c.height;
        // The function corrects the two numbers through its references and accepts the resize. 700
        // by 100 becomes 608 by 220, and 300 by 600 becomes 608 by 600, since only heights below
        // 220 are raised.
        EXPECT_TRUE(skylde::TMainWin::FormCanResize(width, height));
        EXPECT_EQ(width, c.heldWidth);
        EXPECT_EQ(height, c.heldHeight);
    }
}

TEST_F(SkyldeWindow, StartWithoutUserDataShowsTheFinalPageAndTheLog) {
    skylde::TMainWin w(folder(), folder());
    w.ButtonStart->click();
    EXPECT_EQ(w.PageControl->currentWidget(), w.TabSheetError);
    EXPECT_EQ(w.LabelError->text(),
              "Cound not find any user data. Please check that you are running this utility from the correct directory");
    // The memo is the log joined by line breaks, with none after the last line.
    EXPECT_EQ(w.Memo->toPlainText().toStdString(),
              stamped("Searching for user data in '" + folder().string() + "/'") + "\n" +
                  stamped("Orveld / Mirrow user data not found."));
    // A window that was never shown is not visible anyway, so it has to be shown before the click
    // can prove that Exit closes it.
    w.show();
    w.ButtonExit2->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SkyldeWindow, WizardRunsFromTheButtons) {
    {
        // The inner braces end the builder before the window opens the same files.
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 3);
    }
    // The folder does not exist, which must not matter: a sound database never needs the helper.
    skylde::TMainWin w(folder(), folder() / "no helper here");
    w.CheckBoxDetailedLog->setChecked(true);
    EXPECT_TRUE(w.tool().detailedLog);
    w.ButtonStart->click();
    EXPECT_EQ(w.PageControl->currentWidget(), w.TabSheetBackup);
    testing::TempProgramFolder backup;
    // Replaces the folder dialog, which would otherwise wait for a user.
    w.browseForFolderForTesting = [&] { return std::optional<fs::path>(backup.path()); };
    // One answer is enough: the backup folder is empty, so the overwrite question is left out and
    // Ok goes to "Ready to begin", which starts the run within the click.
    answers = {os::MessageResult::Ok};
    w.ButtonDoBackup->click();
    EXPECT_TRUE(backup.exists("Data_A/id.dat"));
    EXPECT_EQ(w.PageControl->currentWidget(), w.TabSheetError);
    EXPECT_EQ(w.LabelError->text(), "Repair process complete.");
    EXPECT_EQ(w.ProgressBar->maximum(), 1 + 3 + 5 + 6);
    const QStringList memo = w.Memo->toPlainText().split('\n');
    // One memo row per log line: a line lost or split on its way to the window would change the
    // count.
    EXPECT_EQ(memo.size(), int(w.tool().lines().size()));
    EXPECT_EQ(memo.back().toStdString(), stamped("Shutting down the database engine."));
    EXPECT_TRUE(memo.contains(QString::fromStdString(stamped("Consistency check found no problems."))));
}

// Found 2026-12: the page area's fixed 145 pixels cut off the last line of a longer text.
TEST_F(SkyldeWindow, EveryPageShowsItsWholeText) {
    skylde::TMainWin w(folder(), folder());
    w.show();
    const std::string longText =
        "Repair process failed: 'id.dat' could not be rebuilt; the consistency check could not be run.\n"
        "Damaged files were left as they were; see 'data_repair.log'.";
    struct Case {
        RepairPage page;
        QLabel* label;
    } cases[] = {{RepairPage::Welcome, w.LabelWelcome},
                 {RepairPage::Backup, w.LabelBackup},
                 {RepairPage::Error, w.LabelError},
                 {RepairPage::Progress, w.LabelProgress}};
    // The first pass checks the texts the window starts with, the second repeats all pages with a
    // long final text on the Error page.
    for (const std::string& finalText : {std::string(), longText}) {
        if (!finalText.empty()) w.SetFinalText(finalText);
        for (const Case& c : cases) {
            w.ShowPage(c.page);
            // Lets Qt carry out the pending layout; before that the heights could still be those
            // of the previous page.
            QCoreApplication::processEvents();
            SCOPED_TRACE(c.label->objectName().toStdString() + ": " + c.label->text().toStdString());
            // heightForWidth gives the height the wrapped text needs at the label's present width,
            // so a smaller label would cut off lines.
            EXPECT_GE(c.label->height(), c.label->heightForWidth(c.label->width()));
            // 145 is a lower limit: the page area may grow for a long text but must not shrink for
            // a short one.
            EXPECT_GE(w.PageControl->height(), 145);
        }
    }
}

class HelperWindow : public RepairFixture {};

TEST_F(HelperWindow, IsASmallSpinnerThatContinuesTheLog) {
    home.writeFile("data_repair.log", "line of Skylde\r\nanother\r\n");
    skyldehelper::TMainWin w(folder(), {"DoRebuild"});
    // Stopped at once, so that the wash cannot start by itself while the test looks at the window.
    w.Timer->stop();
    EXPECT_EQ(skyldehelper::MainWin, &w);
    EXPECT_EQ(w.size(), QSize(53, 53));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.Timer->interval(), 10);
    EXPECT_EQ(w.logLines(), (std::vector<std::string>{"line of Skylde", "another"}));
    w.LogHelperLine("Washing data...", true);
    // The helper's line is added after Skylde's. Writing only its own lines would lose the earlier
    // log, which the tool loads again once the helper has ended.
    EXPECT_EQ(logFile(), (std::vector<std::string>{"line of Skylde", "another", helper("Washing data...")}));

    std::vector<int> positions;
    for (int i = 0; i < 7; ++i) {
        StepProgress();
        positions.push_back(w.iLedSpiral->position());
    }
    // The spinner has six positions, 0 to 5: the sixth step goes from 5 back to 0 and the seventh
    // reaches 1.
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
}

TEST_F(HelperWindow, TimerRunsTheWashOnceAndCloses) {
    skyldehelper::TMainWin w(folder(), {});
    w.Timer->stop();
    w.show();
    // Calls the handler directly instead of waiting for the timer, which keeps the test
    // independent of timing.
    w.TimerTimer();
    // The timer must stay off after the handler, or the next tick would start the work a second
    // time.
    EXPECT_FALSE(w.Timer->isActive());
    EXPECT_FALSE(w.isVisible());
    // Started without "DoRebuild" it did nothing: not the 0 of washed files in place.
    EXPECT_EQ(w.exitCode(), kNotStartedExitCode);
    // With no window of Skylde's at hand, a box under the helper's own name tells a user who
    // started it directly why nothing happened.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "SkyldeHelper");
}

}  // namespace
}  // namespace orveld::repair
