/*
 * Runs the program's start sequence through RunProgramEntry and checks its steps, exit status and
 * messages. Most steps go through the EntryHost interface: FakeHost logs the calls so that their
 * order can be compared, while QtEntryHost is run with real widgets, a real message loop and a
 * window directory in a temporary folder. FormsCreated, SettingsStatus, the fatal stop and the
 * message box handler are shared by the whole process, so the fixture puts them back around each
 * of its tests. Exceptions are followed from a handler or the loop to the report, including
 * whether the settings record dta4.res is deleted.
 */
#include "chartprogram/startup/ProgramEntry.h"

#include "chartprogram/startup/LanguageFiles.h"

#include "chartprogram/startup/Splash.h"
#include "platform/os/MessageBox.h"
#include "platform/os/WindowDirectory.h"
#include "testing/TempProgramFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <QtGui/QCloseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace orveld {
namespace {

using Log = std::vector<std::string>;

// Records every step of the entry; windows "present" answer findWindow; loopAction runs inside the
// message loop.
class FakeHost : public EntryHost {
public:
    // Windows that findWindow reports as open, with class and title joined by a bar and compared
    // exactly.
    std::set<std::string> present;   // "class|title"
    // Windows that appear when this copy registers its title (another copy that got there first), and
    // whether that registration succeeds.
    std::set<std::string> presentAfterTitle;
    bool titleRegistered = true;
    Log log;
    // Stands for whatever happens while the loop runs; an exception thrown here leaves
    // runMessageLoop as if the loop had failed.
    std::function<void()> loopAction;
    std::function<void(std::string_view)> onCreateForm;
    // Carries the error from endMessageLoop to runMessageLoop, which throws it once loopAction has
    // returned.
    std::exception_ptr loopError;

    bool findWindow(std::string_view cls, std::string_view title) override {
        return present.count(std::string(cls) + "|" + std::string(title)) > 0;
    }
    void initialiseApplication() override { log.push_back("init"); }
    void createSplash() override { log.push_back("splash"); }
    void setApplicationTitle(std::string_view title) override {
        log.push_back("title:" + std::string(title));
        // The other copy appears only now, so the check at the very start has already passed when
        // it becomes visible.
        present.insert(presentAfterTitle.begin(), presentAfterTitle.end());
    }
    bool applicationRegistered() const override { return titleRegistered; }
    void showInfo(std::string_view text) override { log.push_back("info:" + std::string(text)); }
    void createForm(std::string_view name, const FormRegistry::Factory& factory) override {
        log.push_back("form:" + std::string(name));
        if (onCreateForm) onCreateForm(name);
        // The factory is checked but not called, so tests with this host create no widgets.
        EXPECT_TRUE(factory != nullptr);
    }
    void runMessageLoop() override {
        log.push_back(std::string("loop FormsCreated=") + (FormsCreated ? "1" : "0"));
        if (loopAction) loopAction();
        // The stored error is cleared before it is thrown, so another run with the same host does
        // not fail again from it.
        if (loopError) std::rethrow_exception(std::exchange(loopError, nullptr));
    }
    void endMessageLoop(std::exception_ptr error) override {
        log.push_back("endLoop");
        loopError = std::move(error);
    }
    void showException(std::string_view message) override { log.push_back("exception:" + std::string(message)); }
    void destroySplash() override { log.push_back("destroySplash"); }
};

// The factory object is not empty, which FormRegistry::add insists on, though calling it would
// return no window.
FormRegistry::Factory nullFactory() {
    return [] { return std::unique_ptr<QWidget>(); };
}

class ProgramEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        FormsCreated = false;
        SettingsStatus = -1;
        // Message boxes are collected and answered at once; a real one would wait for a user.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override {
        // The handler refers to this fixture's list, so it has to be taken out before the fixture
        // is destroyed.
        os::setMessageBoxHandler(nullptr);
        resetFatalStopForTesting();
        FormsCreated = false;
        SettingsStatus = -1;
    }
    std::vector<os::MessageBoxRequest> boxes;
};

TEST_F(ProgramEntryTest, RunsTheStepsInOrderAndCreatesRegisteredWindowsInTableOrder) {
    FormRegistry forms;
    // Registered out of order on purpose: the table decides.
    ASSERT_TRUE(forms.add("TArpaDlg", nullFactory()));
    ASSERT_TRUE(forms.add("TViewGroupsDlg", nullFactory()));
    ASSERT_TRUE(forms.add("TForm1", nullFactory()));
    FakeHost host;

    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), 0);

    // FormsCreated is already 1 when the loop starts, and the splash stays up until the loop has
    // ended.
    const Log expected = {"init",
                          "splash",
                          "title:Orveld",
                          "info:Create UI forms",
                          "form:TForm1",
                          "form:TArpaDlg",
                          "form:TViewGroupsDlg",
                          "info:Run application",
                          "loop FormsCreated=1",
                          "destroySplash"};
    EXPECT_EQ(host.log, expected);
    EXPECT_TRUE(boxes.empty());
}

// Found 2026-12: with /NOSPLASH the versions were never probed (the splash's show does it), so the SDK
// version stayed 0 and the information overlay never appeared on the chart.
TEST_F(ProgramEntryTest, TheEngineVersionsAreProbedWithOrWithoutTheSplash) {
    struct Case {
        const char* line;
        bool splash;
        int probesByEntry;   // the real splash probes on its show; the fake one does not
    };
    for (const Case& c : {Case{"quarn3", true, 0}, Case{"quarn3 /NOSPLASH", false, 1}}) {
        int probes = 0;
        // Counts the call and returns 0 as the version. The probe refers to the local counter,
        // which is why it is removed again at the end of the loop body.
        SetEngineVersionProbe([&probes] { return ++probes, 0; });
        FormRegistry forms;
        ASSERT_TRUE(forms.add("TForm1", nullFactory()));
        FakeHost host;
        EXPECT_EQ(RunProgramEntry(host, forms, c.line), 0) << c.line;
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "splash"), c.splash ? 1 : 0) << c.line;
        // With the splash enabled the entry leaves the probing to it, and the fake splash does
        // none, hence 0. With /NOSPLASH the entry has to probe once itself.
        EXPECT_EQ(probes, c.probesByEntry) << c.line;
        SetEngineVersionProbe(nullptr);
    }
}

// Found 2026-12: a read-only program folder ended the program with a fatal database message and exit
// status 0, so a start script took it for a normal end.
TEST_F(ProgramEntryTest, FatalMessageEndsWithANonZeroExitStatus) {
    FormRegistry forms;
    forms.add("TForm1", nullFactory());
    FakeHost host;
    // The loop returns normally here; it is the fatal stop flag alone that changes the exit
    // status, and the splash is still taken down.
    host.loopAction = [] { SetFatalStop(); };
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), kExitFatalStop);
    EXPECT_EQ(host.log.back(), "destroySplash");
    // The flag belongs to the process and not to the run, so it is cleared before the second run,
    // which must end with 0.
    resetFatalStopForTesting();
    host.loopAction = nullptr;
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), 0);
}

TEST_F(ProgramEntryTest, FormsCreatedIsSetOnlyAfterTheLastWindow) {
    FormRegistry forms;
    forms.add("TForm1", nullFactory());
    forms.add("TCIMainWin", nullFactory());
    FakeHost host;
    // Collects the value of the flag at the moment each window is created. Code that runs during
    // creation can thus tell that other windows may not exist yet.
    std::vector<bool> seen;
    host.onCreateForm = [&](std::string_view) { seen.push_back(FormsCreated); };
    RunProgramEntry(host, forms, "");
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_TRUE(FormsCreated);
}

// Found in use: a second copy ended at once with status 0 and no word, as if it had run and ended.
TEST_F(ProgramEntryTest, SecondCopySaysTheChartProgramRunsAndEndsWithItsOwnStatus) {
    FakeHost host;
    // Setup is open as well, which shows the order of the checks: the running program is reported
    // first, and only one message appears.
    host.present = {"TApplication|Orveld", "TApplication|Orveld Setup"};
    FormRegistry forms;
    forms.add("TForm1", nullFactory());
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), kExitAlreadyRunning);
    EXPECT_NE(kExitAlreadyRunning, 0);
    // The check comes before the application is initialised, so there is no splash or title to
    // clean up.
    EXPECT_TRUE(host.log.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The chart program Orveld is already running.");
    EXPECT_EQ(boxes[0].caption, "Error !");
    EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
    EXPECT_FALSE(FormsCreated);
}

// Two copies started at once both pass the first check; the title registration decides which one runs.
TEST_F(ProgramEntryTest, ACopyWhoseTitleIsTakenByAnotherEndsAfterTheTitleStep) {
    // The start is given up only if both conditions hold: the title was refused and a window of
    // another copy is found. A refusal alone may just mean that the directory cannot be used, and
    // then the program runs on.
    struct Case {
        const char* name;
        bool registered;
        bool otherCopyAppears;
        bool runs;
    };
    const Case cases[] = {
        {"registered, another copy started just after", true, true, true},
        {"refused, another copy holds the title", false, true, false},
        {"refused, no other copy (unusable window folder)", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormsCreated = false;
        boxes.clear();
        FakeHost host;
        host.titleRegistered = c.registered;
        if (c.otherCopyAppears) host.presentAfterTitle = {"TApplication|Orveld"};
        FormRegistry forms;
        forms.add("TForm1", nullFactory());
        EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), c.runs ? 0 : kExitAlreadyRunning);
        if (c.runs) {
            EXPECT_TRUE(FormsCreated);
            EXPECT_NE(std::find(host.log.begin(), host.log.end(), "form:TForm1"), host.log.end());
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_FALSE(FormsCreated);
            // The splash was already up when the title was refused, so it has to be removed on
            // this way out too. No window has been created yet.
            EXPECT_EQ(host.log, (Log{"init", "splash", "title:Orveld", "destroySplash"}));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "The chart program Orveld is already running.");
        }
    }
}

TEST_F(ProgramEntryTest, RefusesToStartWhileSetupIsOpen) {
    FakeHost host;
    host.present = {"TApplication|Orveld Setup"};
    FormRegistry forms;
    forms.add("TForm1", nullFactory());
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), kExitSetupOpen);
    EXPECT_NE(kExitSetupOpen, 0);
    // As with a second copy, the refusal comes before the first step of the host, but it has an
    // exit status of its own.
    EXPECT_TRUE(host.log.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Stop Setup and try again!");
    EXPECT_EQ(boxes[0].caption, "Error !");
    EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
}

TEST_F(ProgramEntryTest, OtherWindowTitlesOrClassesDoNotCount) {
    FakeHost host;
    // Each entry differs from the wanted windows in one point: the case of the title, the class,
    // or an extra character at the end.
    host.present = {"TApplication|orveld", "TForm1|Orveld", "TApplication|Orveld Setup2", "QWidget|Orveld Setup"};
    // The registry is left empty; the start also goes through when there is no window to create.
    FormRegistry forms;
    RunProgramEntry(host, forms, "");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(host.log.empty());
}

// The switch is searched for as plain text in the whole line, ignoring case, and not argument by
// argument. It therefore also counts inside "-a/nOsPlAsHb", while the slash is required and a
// blank within the word breaks it.
TEST(ProgramEntryCommandLine, NoSplashSwitchAnywhereInAnyCase) {
    struct Case {
        const char* line;
        bool noSplash;
    };
    const Case cases[] = {
        {"quarn3 /NOSPLASH", true},
        {"quarn3 /nosplash", true},
        {"quarn3 /NoSplash /x", true},
        {"quarn3 -a/nOsPlAsHb", true},       // inside another argument
        {"/NOSPLASH", true},
        {"quarn3", false},
        {"", false},
        {"quarn3 NOSPLASH", false},
        {"quarn3 -NOSPLASH", false},
        {"quarn3 /NO SPLASH", false},
        {"quarn3 /NOSPLAS", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineHasNoSplash(c.line), c.noSplash) << c.line;
}

TEST(ProgramEntryCommandLine, WholeCommandLineIsTheArgumentsJoinedByBlanks) {
    const char* argv[] = {"/opt/orveld/quarn3", "-a", "/NOSPLASH"};
    EXPECT_EQ(CommandLineOf(3, argv), "/opt/orveld/quarn3 -a /NOSPLASH");
    // A count of zero gives an empty line, and the null pointer is not read.
    EXPECT_EQ(CommandLineOf(0, nullptr), "");
}

TEST_F(ProgramEntryTest, NoSplashSkipsOnlyTheSplash) {
    FakeHost host;
    FormRegistry forms;
    forms.add("TForm1", nullFactory());
    RunProgramEntry(host, forms, "quarn3 /nosplash");
    // destroySplash is still called although no splash was created, so a host has to accept that
    // call without one.
    const Log expected = {"init",          "title:Orveld",         "info:Create UI forms", "form:TForm1",
                          "info:Run application", "loop FormsCreated=1", "destroySplash"};
    EXPECT_EQ(host.log, expected);
}

TEST_F(ProgramEntryTest, ExceptionEndingTheLoopDeletesTheSettingsRecordOnlyWhileSettingsAreApplied) {
    struct Case {
        // The deletion depends on the exact status: 99 removes the record, its neighbour 98 does
        // not.
        const char* name;
        std::int32_t status;
        bool throwInFormCreation;
        bool recordDeleted;
    };
    const Case cases[] = {
        {"applying settings", 99, false, true},
        {"other step of the loop", -1, false, false},
        {"window creation", -1, true, false},
        {"status 98", 98, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder with its own dta4.res, since the first case deletes the
        // file.
        testing::TempProgramFolder home;
        home.writeFile("dta4.res", "record");
        boxes.clear();
        FormsCreated = false;
        SettingsStatus = -1;
        FakeHost host;
        if (c.throwInFormCreation)
            host.onCreateForm = [&](std::string_view) { throw std::runtime_error("form failed"); };
        // Does not run in the window creation case, where the exception comes before the loop; the
        // status is then still -1.
        host.loopAction = [&] {
            SettingsStatus = c.status;
            throw std::runtime_error("apply failed");
        };
        FormRegistry forms;
        forms.add("TForm1", nullFactory());

        // Replaces the fixture's handler so that boxes also go into the host's log. Only then can
        // their place be compared with that of destroySplash.
        os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
            host.log.push_back("box:" + r.text);
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });

        // The exit status is 0 in spite of the exception; the user learns of the failure from the
        // report.
        EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), 0);

        // The splash goes before the report is shown, so it cannot hide it.
        const auto splashGone = std::find(host.log.begin(), host.log.end(), "destroySplash");
        // The report may take either form: a message box when the record is deleted, or the host's
        // showException otherwise.
        const auto report = std::find_if(host.log.begin(), host.log.end(), [](const std::string& e) {
            return e.rfind("box:", 0) == 0 || e.rfind("exception:", 0) == 0;
        });
        ASSERT_NE(report, host.log.end());
        EXPECT_LT(splashGone, report);
        EXPECT_EQ(!home.exists("dta4.res"), c.recordDeleted);
        if (c.recordDeleted) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Loading defaut. RESTART Orveld !");
            EXPECT_EQ(boxes[0].caption, "Corrupted setup parameters");
            EXPECT_EQ(boxes[0].icon, os::MessageIcon::Error);
        } else {
            EXPECT_TRUE(boxes.empty());
            const std::string shown = c.throwInFormCreation ? "exception:form failed" : "exception:apply failed";
            // The text shown is that of the exception itself, whereas the deletion case has a
            // fixed text of its own.
            EXPECT_NE(std::find(host.log.begin(), host.log.end(), shown), host.log.end());
        }
    }
}

// HandleApplicationException reaches the host of the run in progress. It normally passes the
// message to showException and the loop continues; while settings are applied it gives the
// exception to endMessageLoop instead. The fake host then throws it from runMessageLoop, which
// leads to the same deletion as an exception thrown in the loop itself.
TEST_F(ProgramEntryTest, HandlerExceptionEndsTheLoopOnlyWhileSettingsAreApplied) {
    testing::TempProgramFolder home;
    home.writeFile("dta4.res", "record");
    FakeHost host;
    FormRegistry forms;
    host.loopAction = [&] {
        // An ordinary handler failure is shown and the program goes on.
        HandleApplicationException(std::make_exception_ptr(std::runtime_error("timer failed")));
        EXPECT_EQ(host.log.back(), "exception:timer failed");
        // A failure while the stored settings are applied ends the loop.
        SettingsStatus = kSettingsBeingApplied;
        HandleApplicationException(std::make_exception_ptr(std::runtime_error("bad record")));
        EXPECT_EQ(host.log.back(), "endLoop");
    };
    RunProgramEntry(host, forms, "");
    EXPECT_FALSE(home.exists("dta4.res"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Corrupted setup parameters");
}

TEST_F(ProgramEntryTest, HandlerExceptionOutsideTheLoopIsShown) {
    SettingsStatus = kSettingsBeingApplied;
    // With no run in progress there is no loop to end, so the exception appears in an ordinary
    // message box, even though the status says that settings are being applied.
    HandleApplicationException(std::make_exception_ptr(std::runtime_error("late failure")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "late failure");
    EXPECT_EQ(boxes[0].icon, os::MessageIcon::Error);
}

TEST(FormRegistry, AcceptsOnlyWindowsOfTheCreationTableOnce) {
    FormRegistry forms;
    EXPECT_TRUE(forms.add("TNavtexDlg", nullFactory()));
    EXPECT_FALSE(forms.add("TNavtexDlg", nullFactory()));   // twice
    EXPECT_FALSE(forms.add("TUnknownDlg", nullFactory()));
    EXPECT_FALSE(forms.add("tform1", nullFactory()));       // class names are exact
    // An empty factory is refused without using up the name, which is why the next add for TForm1
    // succeeds.
    EXPECT_FALSE(forms.add("TForm1", FormRegistry::Factory{}));
    EXPECT_TRUE(forms.add("TForm1", nullFactory()));
    // A name from the table that nobody registered gives an empty factory.
    EXPECT_FALSE(forms.factory("TArpaDlg"));
    // TForm1 was added last but comes first, because the order is that of the table and not that
    // of the calls.
    EXPECT_EQ(forms.creationOrder(), (std::vector<std::string_view>{"TForm1", "TNavtexDlg"}));
}

// The real host against the platform window directory and message boxes, offscreen.
class QtEntryHostTest : public ProgramEntryTest {
protected:
    void SetUp() override {
        // The base class has to run first, as it installs the message box handler these tests
        // depend on.
        ProgramEntryTest::SetUp();
        // With a directory of its own the test neither finds a chart program running on the same
        // computer nor is found by one.
        os::WindowDirectory::setDirectoryForTesting((home.path() / "windows").string());
    }
    testing::TempProgramFolder home;
};

TEST_F(QtEntryHostTest, SecondStartEndsAtOnceWithoutWindowsAndSaysWhy) {
    // Plays the part of the first copy: the title is taken as long as this object lives, which is
    // until the end of the test.
    os::WindowRegistration running("TApplication", "Orveld");
    ASSERT_TRUE(running.registered());
    FormRegistry forms;
    forms.add("TForm1", [] { return std::make_unique<QWidget>(); });
    QtEntryHost host;
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), kExitAlreadyRunning);
    // These factories would create real widgets, so a count of 0 proves that they were not called.
    EXPECT_EQ(host.formCount(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The chart program Orveld is already running.");
    EXPECT_FALSE(frmSplash);
}

TEST_F(QtEntryHostTest, StartWhileSetupIsRegisteredShowsTheRefusal) {
    // Registers the title of the setup program in the same way, with no such window behind it.
    os::WindowRegistration setup("TApplication", "Orveld Setup");
    ASSERT_TRUE(setup.registered());
    FormRegistry forms;
    forms.add("TForm1", [] { return std::make_unique<QWidget>(); });
    QtEntryHost host;
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), kExitSetupOpen);
    EXPECT_EQ(host.formCount(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Stop Setup and try again!");
    EXPECT_EQ(boxes[0].caption, "Error !");
    EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
}

TEST_F(QtEntryHostTest, FullRunRegistersTheTitleShowsTheMainWindowAndDestroysTheSplash) {
    // Declared before the lambdas because the check inside the loop asks this host for its main
    // window.
    QtEntryHost host;
    bool registeredDuringLoop = false;
    bool splashDuringLoop = false;
    bool mainShown = false;
    std::string info;
    // The main window's state and size at its first show: maximised at the screen's working area already,
    // so that nothing in it is laid out or drawn at another size first.
    struct FirstShow final : QObject {
        bool seen = false;
        bool maximised = false;
        QRect geometry;
        bool eventFilter(QObject* o, QEvent* e) override {
            // Later Show events are ignored, since a window corrected afterwards would look right
            // and hide a wrong first size.
            if (e->type() == QEvent::Show && !seen) {
                // The cast holds because the filter is installed on the main form alone, which is
                // a QWidget.
                auto* w = static_cast<QWidget*>(o);
                seen = true;
                maximised = w->isMaximized();
                geometry = w->geometry();
            }
            // Returning false passes the event on, so the window is shown as it would be without
            // the filter.
            return false;
        }
    } firstShow;
    // Armed when the windows are created, after the splash step has processed its messages, so the
    // check runs inside the message loop.
    auto inLoop = [&] {
        registeredDuringLoop = os::WindowDirectory::find("TApplication", "Orveld");
        splashDuringLoop = frmSplash && frmSplash->isVisible();
        // The label still shows the last step announced before the loop began.
        if (frmSplash) info = frmSplash->txInfo->text().toStdString();
        mainShown = host.mainForm() && host.mainForm()->isVisible();
        // Nothing else ends the loop in this test, so it would run on without this call.
        QCoreApplication::quit();
    };
    FormRegistry forms;
    forms.add("TForm1", [&] {
        QTimer::singleShot(0, inLoop);
        auto form = std::make_unique<QWidget>();
        // A size quite unlike the screen's, so that a first show at the window's own size would be
        // noticed in the comparison below.
        form->resize(300, 200);
        form->installEventFilter(&firstShow);
        return form;
    });
    forms.add("TArpaDlg", [] { return std::make_unique<QWidget>(); });
    // The exit status is 0 and the splash is gone afterwards, although the check inside the loop
    // still saw it visible.
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3"), 0);
    ASSERT_TRUE(firstShow.seen);
    EXPECT_TRUE(firstShow.maximised);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(firstShow.geometry, QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(registeredDuringLoop);
    EXPECT_TRUE(splashDuringLoop);
    EXPECT_EQ(info, "Run application");
    EXPECT_TRUE(mainShown);
    EXPECT_EQ(host.formCount(), 2u);
    EXPECT_FALSE(frmSplash);
    EXPECT_TRUE(boxes.empty());
}

TEST(ProcessStart, MillisecondsSinceTheStartArePositiveAndGrow) {
    const double first = MillisecondsSinceProcessStart();
    EXPECT_GT(first, 0.0);
    EXPECT_LT(first, 24.0 * 3600 * 1000);   // the test program did not run for a day
    QThread::msleep(30);
    // Each reading may be off by up to one tick, so a pause of 30 ms is sure to show as at least
    // 20.
    EXPECT_GE(MillisecondsSinceProcessStart(), first + 20);   // clock ticks of 10 ms
}

TEST_F(QtEntryHostTest, CloseRequestFromAnotherProgramClosesTheMainWindow) {
    // The main window's close is the program's exit command.
    struct MainForm final : QWidget {
        // Points to a variable of the test, because the form itself belongs to the host and cannot
        // be relied on after the run.
        bool* closed = nullptr;
        void closeEvent(QCloseEvent* event) override {
            *closed = true;
            QWidget::closeEvent(event);
            // Closing the window does the work of the exit command here: it ends the loop and lets
            // RunProgramEntry return.
            QCoreApplication::quit();
        }
    };
    bool closed = false;
    FormRegistry forms;
    forms.add("TForm1", [&] {
        // Sent from inside the loop, when the title has been registered; before that the request
        // would find no window.
        QTimer::singleShot(0, [] { os::WindowDirectory::requestClose("TApplication", "Orveld"); });
        // If the request gets lost, the run ends after 30 seconds with closed still false, and the
        // test fails.
        QTimer::singleShot(30000, [] { QCoreApplication::quit(); });   // never hang the test
        auto form = std::make_unique<MainForm>();
        form->closed = &closed;
        return form;
    });
    QtEntryHost host;
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3 /NOSPLASH"), 0);
    EXPECT_TRUE(closed);
}

TEST_F(QtEntryHostTest, ActivateRequestFromAnotherProgramShowsTheMainWindowMaximised) {
    bool maximised = false;
    FormRegistry forms;
    forms.add("TForm1", [&] {
        QTimer::singleShot(0, [] { os::WindowDirectory::requestActivate("TApplication", "Orveld"); });
        QTimer::singleShot(30000, [] { QCoreApplication::quit(); });   // never hang the test
        auto form = std::make_unique<QWidget>();
        // Each state change of the window is looked at: the request ends the run once it shows maximised.
        auto* watched = form.get();
        // The timer is a child of the window and is deleted with it, so its check cannot run on a
        // destroyed window.
        auto* timer = new QTimer(watched);
        QObject::connect(timer, &QTimer::timeout, watched, [watched, &maximised] {
            if (!watched->isVisible() || !watched->isMaximized()) return;
            maximised = true;
            QCoreApplication::quit();
        });
        // The state is polled every 10 ms; the run ends at the first poll that finds the window
        // both visible and maximised.
        timer->start(10);
        return form;
    });
    QtEntryHost host;
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3 /NOSPLASH"), 0);
    EXPECT_TRUE(maximised);
}

TEST_F(QtEntryHostTest, SettingsFailureInsideTheRealLoopDeletesTheRecordAndEnds) {
    home.writeFile("dta4.res", "record");
    home.writeFile("Mirrow.ini", "[Options]\r\n");
    FormRegistry forms;
    // There is no quit call and no time limit here: the loop ends because
    // HandleApplicationException asks the host to end it.
    forms.add("TForm1", [] {
        QTimer::singleShot(0, [] {
            SettingsStatus = kSettingsBeingApplied;
            // The error is handed over as a pointer and not thrown, since an exception must not
            // pass through Qt's event loop.
            HandleApplicationException(std::make_exception_ptr(std::runtime_error("bad value")));
        });
        return std::make_unique<QWidget>();
    });
    QtEntryHost host;
    EXPECT_EQ(RunProgramEntry(host, forms, "quarn3 /NOSPLASH"), 0);
    EXPECT_FALSE(home.exists("dta4.res"));
    // Only the settings record goes; the ini file beside it has to survive the reset to defaults.
    EXPECT_TRUE(home.exists("Mirrow.ini"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Loading defaut. RESTART Orveld !");
}

}  // namespace
}  // namespace orveld
