// The quarn3 program as a process, offscreen: a second start ends at once with its message, a start while
// the configuration program's window is registered is refused with its message, a start without an
// installed chart database ends with the chart engine's message, a window folder that another user
// planted (or one open to others) neither ends nor refuses the start, and a close request from another
// program or a stop signal from the system ends it; a damaged file of the object database is told at start.
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "platform/os/WindowDirectory.h"
#include "testing/WaitUntil.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUARN3_PATH
#error "QUARN3_PATH must name the quarn3 program"
#endif

namespace {

// A sanitized build starts slowly, and slower still on a machine busy with other work: the limits follow the
// one factor of every test wait (ORVELD_TEST_TIME_SCALE, else the load).
const int kStartTimeoutMs = orveld::testing::scaledMs(60000);
const int kQuickExitMs = orveld::testing::scaledMs(30000);

class Quarn3Process : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_home.isValid());
        // The program's window directory lives below XDG_RUNTIME_DIR, with $HOME/.orveld-windows in its
        // place when that one is not the user's; the test looks at the same folders.
        m_windows = m_runtime.path().toStdString() + "/orveld-windows";
        orveld::os::WindowDirectory::setDirectoryForTesting(m_windows, m_home.path().toStdString() + "/.orveld-windows");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_env.insert("HOME", m_home.path());
        m_env.insert("ORVELD_HOME", m_home.path());
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void start(QProcess& p, const QStringList& args = {"/NOSPLASH"}) {
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_home.path());
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QUARN3_PATH, args);
        ASSERT_TRUE(p.waitForStarted(kStartTimeoutMs));
    }

    // Waits until a window of that title is registered (or the process ended).
    static bool waitForWindow(const char* title, QProcess& p) {
        QDeadlineTimer deadline(kStartTimeoutMs);
        while (!deadline.hasExpired()) {
            if (orveld::os::WindowDirectory::find("TApplication", title)) return true;
            if (p.state() == QProcess::NotRunning) return false;
            p.waitForFinished(50);
        }
        return false;
    }

    // The chart engine installed in the program folder, with one empty chart database when wanted, and
    // the mark pictures the main window loads: without them the start-up ends a little later with the
    // fatal "Load bmp" message, and a second start that is slow to look would no longer find this one.
    void installCharts(bool withDatabase) const {
        orveld::os::Registry registry(std::filesystem::path(m_home.path().toStdString()) / "registry.dat");
        ASSERT_EQ(orveld::chartengine::RegisterChartEngine(registry), 0);
        if (withDatabase)
            ASSERT_EQ(orveld::chartengine::RegisterChartDatabase(registry, "TestENC", m_home.path().toStdString() + "/Charts/TestENC", ""), 0);
        std::filesystem::copy_file(ORVELD_DEFAULT_DATA "/symbols4.bmp", m_home.path().toStdString() + "/symbols4.bmp");
    }

    void TearDown() override { orveld::os::WindowDirectory::setDirectoryForTesting(""); }

    // Starts quarn3 next to a planted window folder holding registrations of "Orveld Setup" and
    // "Orveld"; it must start, register its window (in the folder used in place of the planted one)
    // and keep running.
    void expectStartDespitePlantedFolder(const std::function<void()>& plant) {
        orveld::os::WindowRegistration setup("TApplication", "Orveld Setup");
        orveld::os::WindowRegistration copy("TApplication", "Orveld");
        ASSERT_TRUE(setup.registered() && copy.registered());
        installCharts(true);
        plant();
        ASSERT_NE(orveld::os::WindowDirectory::directory(), m_windows);

        QProcess p;
        start(p);
        ASSERT_TRUE(waitForWindow("Orveld", p)) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(p.state() == QProcess::Running);
        EXPECT_EQ(p.readAllStandardError().toStdString().find("Stop Setup and try again!"), std::string::npos);
        p.kill();
        p.waitForFinished(kQuickExitMs);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    std::string m_windows;
    QProcessEnvironment m_env;
};

// Found in use: the second start ended with status 0 and no word, as if it had run and ended normally.
TEST_F(Quarn3Process, SecondStartSaysTheChartProgramRunsAndEndsWithStatusTwo) {
    installCharts(true);
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForWindow("Orveld", first)) << first.readAllStandardError().toStdString();

    QProcess second;
    start(second);
    if (!second.waitForFinished(kQuickExitMs)) {
        second.kill();
        second.waitForFinished(kQuickExitMs);
        FAIL() << "the second program did not end; it printed: " << second.readAllStandardError().toStdString();
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    const std::string told = second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 2) << told;
    // Offscreen, the message box is answered and written to the error output.
    EXPECT_NE(told.find("The chart program Orveld is already running."), std::string::npos) << told;
    EXPECT_TRUE(first.state() == QProcess::Running) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(orveld::os::WindowDirectory::find("TApplication", "Orveld"));

    first.kill();
    first.waitForFinished(kQuickExitMs);
}

TEST_F(Quarn3Process, CloseRequestEndsTheProgramThroughItsExitCommand) {
    installCharts(true);
    QProcess p;
    start(p);
    ASSERT_TRUE(waitForWindow("Orveld", p)) << p.readAllStandardError().toStdString();
    // As the keyboard bridge asks when it closes.
    ASSERT_TRUE(orveld::os::WindowDirectory::requestClose("TApplication", "Orveld"));
    ASSERT_TRUE(p.waitForFinished(kQuickExitMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(orveld::os::WindowDirectory::find("TApplication", "Orveld"));
}

// Found 2026-12: a stop by the system (SIGTERM at shutdown, SIGHUP at the end of the session) cut the
// program off where it stood; nothing of the exit command ran. It must end as a close request ends it:
// normally, with the settings saved on the way out.
TEST_F(Quarn3Process, StopBySignalEndsTheProgramThroughItsExitCommand) {
    const struct {
        const char* name;
        int signalNumber;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    installCharts(true);
    const std::filesystem::path home = m_home.path().toStdString();
    // A configured ship: the program saves its settings (the start-up's end, the 10 s save, the exit).
    {
        std::ofstream ini(home / "Mirrow.ini", std::ios::binary);
        ini << "[ShipData]\r\nname=ORVELD DEMO\r\nmmsi=999000001\r\n[Setup]\r\nmonitor_alarm=0\r\n"
               "[SelectedChartDBs]\r\nTestENC=1\r\n";
    }
    const std::filesystem::path record = home / "dta4.res";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(record);
        QProcess p;
        start(p);
        ASSERT_TRUE(waitForWindow("Orveld", p)) << p.readAllStandardError().toStdString();
        // The start-up is complete once it has saved the settings the first time.
        ASSERT_TRUE(orveld::testing::waitUntil([&] { return std::filesystem::exists(record) || p.state() == QProcess::NotRunning; },
                                               kStartTimeoutMs, "the first save"));
        ASSERT_TRUE(std::filesystem::exists(record)) << p.readAllStandardError().toStdString();
        std::filesystem::remove(record);
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), c.signalNumber), 0);
        if (!p.waitForFinished(kQuickExitMs)) {
            p.kill();
            p.waitForFinished(kQuickExitMs);
            FAIL() << "the program did not end; it printed: " << p.readAllStandardError().toStdString();
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(std::filesystem::exists(record)) << "the exit command saved the settings";
        EXPECT_FALSE(orveld::os::WindowDirectory::find("TApplication", "Orveld"));
    }
}

TEST_F(Quarn3Process, StartWhileSetupIsOpenIsRefused) {
    orveld::os::WindowRegistration setup("TApplication", "Orveld Setup");
    ASSERT_TRUE(setup.registered());

    QProcess p;
    start(p, {});
    ASSERT_TRUE(p.waitForFinished(kQuickExitMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 3);
    // Offscreen, the message box is answered and written to the error output.
    EXPECT_NE(p.readAllStandardError().toStdString().find("Stop Setup and try again!"), std::string::npos);
    EXPECT_FALSE(orveld::os::WindowDirectory::find("TApplication", "Orveld"));
}

TEST_F(Quarn3Process, WithoutAChartDatabaseTheStartUpEndsWithTheChartEngineMessage) {
    installCharts(false);
    std::filesystem::copy_file(ORVELD_DEFAULT_DATA "/english.lng", m_home.path().toStdString() + "/english.lng");
    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.readAllStandardError().toStdString().find("No chart database was found."), std::string::npos);
}

// Found 2026-12: a point.dat cut in half was moved aside at start and an empty one made without a word.
TEST_F(Quarn3Process, ADamagedObjectDatabaseFileIsToldAtStart) {
    installCharts(true);
    const std::filesystem::path home = m_home.path().toStdString();
    {
        // A real database with a track of 400 points, written by the chart program's own layer.
        orveld::ObjectDatabase& db = orveld::objectDatabase();
        db.OpenUserDatabase(orveld::userDatabaseNames(home));
        ASSERT_TRUE(db.IsOpen());
        orveld::UserObjectRecord track;
        track.setKind(orveld::kObjectTrack);
        track.setId(1001);
        track.setFirstLatitude(35700000);
        track.setFirstLongitude(6150000);
        ASSERT_EQ(db.AddObjectRecordStepping(track), 0);
        for (int i = 1; i <= 400; ++i) {
            orveld::UserPointRecord& p = db.records().point;
            p.clear();
            p.setOwner(1001);
            p.setSequence(std::uint16_t(i));
            p.setLatitude(35700000 + i * 100);
            p.setLongitude(6150000);
            db.SavePointRecord();
        }
        orveld::resetObjectDatabaseForTesting();
    }
    const std::filesystem::path point = home / "Data_A" / "point.dat";
    std::string bytes;
    {
        std::ifstream in(point, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 8192u);
    {
        std::ofstream out(point, std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, bytes.size() / 2);
    }
    QProcess p;
    start(p);
    // The database opens during the start-up: wait for its message (or the end of the program).
    std::string errors;
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() && errors.find("Object database damaged") == std::string::npos) {
        if (p.state() == QProcess::NotRunning) break;
        p.waitForReadyRead(100);
        errors += p.readAllStandardError().toStdString();
    }
    p.kill();
    p.waitForFinished(kQuickExitMs);
    errors += p.readAllStandardError().toStdString();
    // Offscreen the message box is written to the error output.
    EXPECT_NE(errors.find("message box \"Object database damaged\": The object database file '" + point.string() + "' is damaged"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Skylde"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(home / "Data_A" / "point.dat.damaged"));
    EXPECT_TRUE(std::filesystem::exists(home / "Log" / orveld::kUserDatabaseLogName));
}

TEST_F(Quarn3Process, WindowFolderOpenToOthersNeitherEndsNorRefusesTheStart) {
    expectStartDespitePlantedFolder([this] { ASSERT_EQ(::chmod(m_windows.c_str(), 0777), 0); });
}

TEST_F(Quarn3Process, WindowFolderOfAnotherUserNeitherEndsNorRefusesTheStart) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    expectStartDespitePlantedFolder([this] { ASSERT_EQ(::chown(m_windows.c_str(), 65534, 65534), 0); });
}

}  // namespace
