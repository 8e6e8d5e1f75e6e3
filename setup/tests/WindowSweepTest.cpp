// The Setup program's window whole and readable on the bridge's 1920 x 1080 screen: every page looked over by
// testing::WindowSweep (cut, overlapping, text without room, contrast below 3:1). Setup has one look (the
// desktop's colours; the day, dusk and night schemes are the chart program's), so it is looked over once.
//
// It needs a 1920 x 1080 screen: ctest runs it as setup_window_sweep on an offscreen screen of that size; on a
// smaller screen it is skipped.
#include "setup/TForm1.h"

#include "SetupTestSupport.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"
#include "testing/WindowSweep.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;

// What the sweep lets stand, and why.
const std::vector<testing::SweepException> kExceptions = {
};

TEST(SetupWindowSweep, EveryPageIsWholeAndReadable) {
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    if (desk.width() < 1920 || desk.height() < 1080) GTEST_SKIP() << "needs a 1920 x 1080 screen: ctest runs it as setup_window_sweep";
    testing::TempProgramFolder home;
    testsupport::MessageRecorder messages;
    testsupport::FakeMonitorPorts ports;
    ASSERT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK);
    // The installation's own settings file, as the run script prepares the program folder.
    std::ifstream in(fs::path(ORVELD_DEFAULT_DATA) / "Mirrow.ini", std::ios::binary);
    std::ostringstream ini;
    ini << in.rdbuf();
    home.writeFile("Mirrow.ini", ini.str());
    auto form = std::make_unique<TForm1>(TForm1::Options{&ports, false});
    form->show();
    form->monitor->Timer1Timer();   // the first tick opens the pages that follow the ports
    QApplication::processEvents();

    testing::WindowSweep sweep(QRect(0, 0, 1920, 1080), kExceptions);
    const auto shoot = [](QWidget* w, std::string name) {
        const char* folder = std::getenv("ORVELD_SWEEP_SHOTS");
        if (!folder || !*folder) return;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        w->grab().save(QString::fromStdString((fs::path(folder) / ("Setup-" + name + ".png")).string()), "PNG");
    };
    sweep.checkPages(form.get(), "Setup", "desktop", false, shoot);
    EXPECT_TRUE(sweep.offences.empty()) << sweep.offences.size() << " offences:\n" << sweep.report();
    for (const testing::SweepException* e : sweep.unusedExceptions())
        std::printf("window sweep: exception no longer needed: %s %s %s\n", e->window, e->widget, e->check);
    form->FormClose();
}

}  // namespace
}  // namespace orveld::setup
