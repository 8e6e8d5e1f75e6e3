// The main window as the operator sees it on a 1920 x 1080 screen, by day and at night, with the waypoint
// panel in the data column and a target window open, against pictures kept beside this test
// (tests/reference/*.png, a quarter of the screen's width and height). The chart box (but for the windows
// over it) and the overview are left out of the comparison (their content is the chart engine's, tested on
// its own); the tool bars, the data column, the alert panel and the target window - where each stands and
// in which colours - must match within a small tolerance. The state is fixed before a picture is taken: a fake clock, the
// window's own timers stopped, the main tick driven by hand until the main view has drawn at the final
// size, then on to the same point of own ship's step.
//
// It needs a 1920 x 1080 screen: ctest runs it as mainwindow_reference_pictures on an offscreen screen of that
// size (tests/reference/screen-1920x1080.json); on a smaller screen it is skipped.
// A picture that differs is written to the temporary folder (its path is in the failure message).
// ORVELD_WRITE_REFERENCE_PICTURES=1 writes the kept pictures anew after a wanted change of the layout.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;
namespace fs = std::filesystem;

// Own ship's stored position inside test cell AA500011, and an AIS vessel a mile to the north-east of it.
const GeoPoint kStoredPosition{deg2nrm(61.11), deg2nrm(-32.515)};
constexpr int kVesselSlot = 4;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kShrink = 4;              // the kept pictures are a quarter of the screen's width and height
constexpr int kChannelTolerance = 40;   // a pixel differs when a colour channel is further off than this
// Share of the compared pixels that may differ (a few edge pixels under load): far less than the data column
// moved by 24 pixels, the target window moved by 12, or a notice or tool bar in a wrong colour (each several
// hundred pixels and more).
constexpr double kDifferingShare = 0.003;

// What legitimately differs from run to run, in the kept pictures' coordinates: the read-out of the position
// under the pointer in the data column and the status line at the bottom.
constexpr QRect kVarying[] = {QRect(430, 194, 47, 8), QRect(424, 264, 56, 6)};

// Rectangles kept in the picture itself ("x y w h;..."): "masks" are left out of the comparison, "windows"
// (the windows over the chart box) are compared inside them.
std::vector<QRect> rectanglesOf(const QImage& picture, const QString& key) {
    std::vector<QRect> out;
    for (const QString& r : picture.text(key).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList v = r.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (v.size() == 4) out.emplace_back(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    }
    return out;
}

struct Difference {
    int compared = 0;
    int differing = 0;
};

// The windows over the chart box (kept as "windows") are compared although the chart box is left out.
Difference compare(const QImage& actual, const QImage& reference, const std::vector<QRect>& masks, const std::vector<QRect>& windows) {
    Difference d;
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size()) return {1, 1};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto holds = [&](const QRect& r) { return r.contains(x, y); };
            if (std::any_of(masks.begin(), masks.end(), holds) && std::none_of(windows.begin(), windows.end(), holds)) continue;
            ++d.compared;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (off > kChannelTolerance) ++d.differing;
        }
    return d;
}

// The pixels of the kept picture that lie wholly inside a screen rectangle (its edges blend with what is beside).
QRect inside(const QRect& r) {
    const int left = (r.left() + kShrink - 1) / kShrink, top = (r.top() + kShrink - 1) / kShrink;
    return QRect(QPoint(left, top), QPoint((r.right() + 1) / kShrink - 1, (r.bottom() + 1) / kShrink - 1));
}

QRect shrunk(const QRect& r) {
    return QRect(r.left() / kShrink, r.top() / kShrink, (r.width() + kShrink - 1) / kShrink + 1, (r.height() + kShrink - 1) / kShrink + 1);
}

class ReferencePicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = fs::current_path();
        resetProgramState();
        resetUiColoursForTesting();   // the palette as a fresh program has it: not read yet
        targetTable().InitSlots();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        const fs::path cells = testing::testDataFolder() / "enc" / "s58" / "datasets";
        for (const char* c : {"AA500011", "AA500012"})
            ASSERT_EQ(db->ImportCell(cells / c / "ENC_ROOT" / (std::string(c) + ".000")).result, com::S_OK) << c;
        db->Close();
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    }
    void TearDown() override {
        while (!windows.empty()) windows.pop_back();
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        DestroySplash();
        targetTable().InitSlots();
        resetProgramState();
        fs::current_path(m_cwd);
    }

    // The program's windows, the main window started at the stored position, its own timers stopped.
    TForm1* start() {
        FormRegistry forms;
        RegisterProgramForms(forms);
        for (auto name : forms.creationOrder()) windows.push_back(forms.factory(name)());
        auto* form = qobject_cast<TForm1*>(windows[0].get());
        if (!form) return nullptr;
        form->applyStoredSettingsForTesting = [] { storeOwnPosition(kStoredPosition); };
        form->setGeometry(0, 0, kScreenWidth, kScreenHeight);
        form->show();
        startUp(*form);
        if (::testing::Test::HasFatalFailure()) return nullptr;
        // The start-up maximises the window on the test's screen, whatever its size: the bridge's screen.
        form->setGeometry(0, 0, kScreenWidth, kScreenHeight);
        QApplication::processEvents();
        for (int n = 1; n <= form->iTimers1->count(); ++n) form->iTimers1->setEnabled(n, false);
        for (int n = 1; n <= form->iThreadTimers1->count(); ++n) form->iThreadTimers1->setEnabled(n, false);
        return form;
    }

    // Ticks until the main view's picture shows the view's present state at the chart box's present size
    // and palette, then on to a fixed point of own ship's step, so that what the ticks count and blink is the
    // same in every run.
    static bool settle(TForm1& form) {
        MapView& map = *form.g_map();
        const auto drawn = [&] {
            QApplication::processEvents();
            const auto lock = map.LockPicture();
            return !map.bkDrawing && map.front.centreLon == map.centreLon && map.front.centreLat == map.centreLat &&
                   map.front.scale == map.scale && map.front.palette == map.palette && (map.front.state & Scene::kDirty) == 0 &&
                   map.front.width == form.MapPanel->width() && map.front.height == form.MapPanel->height();
        };
        // A tick may start a new picture (a pending colour change); should the drawing not finish, the same again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!tickUntil(form, drawn, true)) return false;
            // Own ship's step, every few ticks, refreshes the data column and turns the targets' blink: end
            // right after the second step that leaves the blink off.
            int steps = 0;
            for (int i = 0; i < 200 && steps < 2; ++i) {
                const bool before = mainWindowState().own.TargetBlinkPhase;
                form.iTimers1Timer1();
                const bool after = mainWindowState().own.TargetBlinkPhase;
                if (before != after && !after) ++steps;
            }
            if (steps < 2) return false;
            form.RefreshDisplay(true);
            // A picture the ticks started is finished by the drawing thread; the panels stay as they are.
            if (testing::waitUntil(drawn, testing::kWaitMs, "the main view's picture after the ticks")) return true;
        }
        return false;
    }

    static std::string drawnState(TForm1& form) {
        MapView& map = *form.g_map();
        const auto lock = map.LockPicture();
        return "picture " + std::to_string(map.front.width) + "x" + std::to_string(map.front.height) + ", chart box " +
               std::to_string(form.MapPanel->width()) + "x" + std::to_string(form.MapPanel->height()) + ", window " +
               std::to_string(form.width()) + "x" + std::to_string(form.height()) + (map.bkDrawing ? ", drawing" : "") +
               ((map.front.state & Scene::kDirty) != 0 ? ", dirty" : "") + (map.front.scale != map.scale ? ", scale" : "") +
               (map.front.palette == map.palette ? "" : ", palette");
    }

    // The screen: the main window with the other shown windows over it, a quarter of its size.
    static QImage screen(TForm1& form) {
        QImage picture(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter p(&picture);
        p.drawPixmap(form.geometry().topLeft(), form.grab());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &form && w->isVisible() && w->width() > 0 && w->height() > 0) p.drawPixmap(w->geometry().topLeft(), w->grab());
        p.end();
        return picture.scaled(kScreenWidth / kShrink, kScreenHeight / kShrink, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The picture against the kept one of that name; the chart box and the overview are left out.
    void expectLikeKept(TForm1& form, const QImage& actual, const std::string& name) {
        const fs::path kept = fs::path(ORVELD_REFERENCE_PICTURES) / (name + ".png");
        const char* write = std::getenv("ORVELD_WRITE_REFERENCE_PICTURES");
        if (write && std::string(write) == "1") {
            QImage out = actual;
            QStringList masks;
            std::vector<QRect> left(std::begin(kVarying), std::end(kVarying));
            for (const QWidget* w : {static_cast<QWidget*>(form.MapPanel), static_cast<QWidget*>(form.MiniPanel)})
                left.push_back(shrunk(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())));
            for (const QRect& r : left) masks << QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            out.setText(QStringLiteral("masks"), masks.join(QLatin1Char(';')));
            QStringList windows;
            for (const QWidget* w : QApplication::topLevelWidgets())
                if (w != &form && w->isVisible() && w->width() > 0 && w->height() > 0) {
                    const QRect r = inside(w->geometry().translated(-form.geometry().topLeft()));
                    windows << QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                }
            out.setText(QStringLiteral("windows"), windows.join(QLatin1Char(';')));
            fs::create_directories(kept.parent_path());
            ASSERT_TRUE(out.save(QString::fromStdString(kept.string()), "PNG")) << kept;
            return;
        }
        QImage reference;
        ASSERT_TRUE(reference.load(QString::fromStdString(kept.string()), "PNG")) << kept;
        const std::vector<QRect> masks = rectanglesOf(reference, QStringLiteral("masks"));
        ASSERT_EQ(masks.size(), std::size(kVarying) + 2) << "the kept picture names what is left out";
        const std::vector<QRect> windows = rectanglesOf(reference, QStringLiteral("windows"));
        ASSERT_EQ(windows.size(), 1u) << "the kept picture names the target window over the chart";
        const Difference d = compare(actual, reference, masks, windows);
        ASSERT_GT(d.compared, actual.width() * actual.height() / 8) << "the panels are compared, not only the masks";
        if (d.differing > d.compared * kDifferingShare) {
            const fs::path seen = fs::temp_directory_path() / ("orveld-" + name + "-seen.png");
            actual.save(QString::fromStdString(seen.string()), "PNG");
            ADD_FAILURE() << name << ": " << d.differing << " of " << d.compared << " pixels differ from " << kept
                          << "; the picture taken is " << seen;
        }
    }

    testing::TempProgramFolder home;
    std::vector<std::unique_ptr<QWidget>> windows;

private:
    fs::path m_cwd;
};

TEST_F(ReferencePicturesTest, DayAndNightWithTheWaypointPanelAndATargetWindow) {
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    if (desk.width() < kScreenWidth || desk.height() < kScreenHeight)
        GTEST_SKIP() << "needs a 1920 x 1080 screen: ctest runs it as mainwindow_reference_pictures "
                        "(QT_QPA_PLATFORM=offscreen:configfile=tests/reference/screen-1920x1080.json)";
    testing::FakeClock clock(os::SystemTime{2026, 3, 15, 0, 10, 0, 0, 0});
    TForm1* form = start();
    ASSERT_NE(form, nullptr);
    // An AIS vessel with its name and course, in the target window.
    Arpa_typ& r = targetTable()[kVesselSlot];
    r = Arpa_typ{};
    r.id = r.ais_mmsi = 257100100;
    r.kind = kTargetAisVessel;
    r.pos = GeoPoint{deg2nrm(61.125), deg2nrm(-32.505)};
    r.distance = 1.0f;
    r.bearing = 45.0f;
    r.activated = 1;
    r.speed = 12.0f;
    r.course = 200.0f;
    r.cpa = r.tcpa = kNotAvailable;
    r.heading10 = 4095;
    r.state = 'T';
    std::snprintf(r.name, sizeof r.name, "%s", "NORDKAPP TRADER");
    targetTable().SelectedTarget = kVesselSlot;
    TArpaDlg* target = form->targetWindows()->targetWindow();
    ASSERT_NE(target, nullptr);
    target->ShowTarget();
    ASSERT_TRUE(target->isVisible());
    // The waypoint panel, the autopilot row and the notice in the data column, as a monitored route shows them.
    for (const char* name : {"WpPanel", "ApPanel", "Notice"}) {
        auto* w = form->MainPanel->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        w->show();
    }

    ASSERT_TRUE(settle(*form)) << "the main view did not draw at the chart box's size: " << drawnState(*form);
    expectLikeKept(*form, screen(*form), "day-1920x1080");

    form->ViewColourScheme(2);
    ASSERT_TRUE(settle(*form)) << "the main view did not draw the night palette: " << drawnState(*form);
    expectLikeKept(*form, screen(*form), "night-1920x1080");
    form->ViewColourScheme(0);
    form->ExitExecute();
}

}  // namespace
}  // namespace orveld
