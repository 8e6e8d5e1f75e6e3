// render_navtools: the navigation tool windows with sample contents, as pictures (developer tool, see
// README): the calculator's two pages, the bearing list with three rows, the docking panel in its two faces
// and the autopilot panel, each with its skin from a temporary program folder (make_navskins' pictures).
// The windows stand alone: a small host answers for the main window.
//
// Usage: render_navtools [--out DIR] [--scheme 0|1|2]   (the current folder; day by default; dusk and night
// pictures carry "-dusk" or "-night" in their names)
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/BrgListHost.h"
#include "chartprogram/tools/MarCalcHost.h"
#include "chartprogram/tools/NavSkins.h"
#include "chartprogram/tools/TAPForm.h"
#include "chartprogram/tools/TBrgList.h"
#include "chartprogram/tools/TDockingForm.h"
#include "chartprogram/tools/TMarCalc.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace orveld;

namespace {

// The main window's part, answered for windows standing alone.
class StandaloneHost final : public MarCalcHost, public BrgListHost {
public:
    // The actions below are empty, because no main window is there to carry them out. The queries
    // give fixed answers that describe a free screen with no other panels or tools open.
    void ReportOperatorActivity() override {}
    bool MonitorVideoSwitched() const override { return false; }
    void RestoreMonitorVideoInput() override {}
    // Asks Qt for the screen, so the application object must exist before a window calls this.
    QRect MainWindowRect() const override { return QGuiApplication::primaryScreen()->geometry(); }
    QRect ChartAreaRect() const override { return MainWindowRect(); }
    int MainPanelLeft() const override { return -1; }
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
    // it: 1079 becomes 1080 on a screen 1080 rows high.
    int DockedBottom() const override { return MainWindowRect().bottom() + 1; }
    void LayoutPanels() override {}
    int ColourScheme() const override { return scheme; }
    void ForwardKey(QKeyEvent*) override {}
    void RepaintChart() override {}
    void RequestChartRedraw() override {}
    void ReleaseBearingButtons() override {}
    void BearingToolOff() override {}
    void HideCrossEdit(bool) override {}
    void ReleaseStdButtons() override {}
    int ScreenHeight() const override { return MainWindowRect().height(); }
    bool MainWindowExists() const override { return false; }
    std::uint32_t AddPointMark(GeoPoint, int, int) override { return 0; }
    void StartDeadReckoningFromEp(GeoPoint) override {}
    void StopDeadReckoning() override {}
    bool DeadReckoningPanelShown() const override { return false; }
    void SetSymbolButtonsDown() override {}
    void StartMarkMode(int, int) override {}
    void EndMarkMode() override {}
    void SetQueryButtons(bool) override {}
    void LogDateCheck() override {}
    int PositionSensorState(int) const override { return 1; }
    GeoPoint PositionSensorPosition(int) const override { return {}; }
    void EventLog(const std::string&) override {}
    // Reports failure and leaves the caller's point untouched.
    bool ChartCentre(GeoPoint*) const override { return false; }
    bool PanChartTo(GeoPoint) override { return false; }
    void CalculatorClosed() override {}
    bool BearingListVisible() const override { return false; }
    void HideBearingList() override {}
    // Hands out a copy of the current values, so what main changes in sources takes effect at the
    // next call.
    BearingSources Sources() const override { return sources; }
    bool CalculatorLopPageShown() const override { return false; }
    void HideCalculator() override {}
    bool BearingToolOn() const override { return false; }
    void SwitchBearingToolOff() override {}
    std::string ChooseSaveFile(const std::string&, const std::string&) override { return {}; }
    std::string ChooseOpenFile(const std::string&, const std::string&) override { return {}; }
    void ShowMessage(const std::string&, const std::string&) override {}
    void ShowReport(const std::string&) override {}
    BearingSources sources;
    int scheme = 0;
};

// Longitude comes first, then latitude, both in degrees; deg2nrm converts each to the unit
// GeoPoint holds.
GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// The window as it shows on the screen: outside its skin shape transparent.
bool save(QWidget& w, const std::filesystem::path& file) {
    // Works off pending events first, so the picture shows the state the caller has just set up.
    QApplication::processEvents();
    // Needs a format with an alpha channel, or the transparent pixels written below would be lost.
    QImage image = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A window without a mask returns an empty region, which contains no point. Without this check
    // its whole picture would be cleared.
    if (!w.mask().isEmpty())
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!w.mask().contains(QPoint(x, y))) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    const bool ok = image.save(QString::fromStdString(file.string()));
    std::printf("%s %s\n", ok ? "wrote" : "could not write", file.string().c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = std::filesystem::current_path();
    int scheme = 0;
    // The bound keeps argv[i + 1] within the arguments, so an option at the end without a value is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--out") out = argv[i + 1];
        // Clamped because it indexes the three suffixes below: 7 becomes 2, and text that is not a
        // number becomes 0.
        if (std::string(argv[i]) == "--scheme") scheme = std::clamp(std::atoi(argv[i + 1]), 0, 2);
    }
    const char* const suffixes[3] = {"", "-dusk", "-night"};
    const auto picture = [&out, suffix = std::string(suffixes[scheme])](const char* name) {
        return out / ("i69-" + std::string(name) + suffix + ".png");
    };
    QApplication app(argc, argv);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("render-navtools-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    // The program folder is set and filled before any window is built, so the panels look for
    // their skins here and not in an installed program.
    os::setProgramFolder(home);
    (void)WriteNavSkins(home);
    StandaloneHost host;
    // Set before the windows are made, so they find the chosen scheme from the start.
    host.scheme = scheme;
    int written = 0;

    // Own ship off the Oslofjord, 11.3 kn.
    OwnShipInputs& own = overlayContext().in.own;
    own.OwnShipPos = deg(10.5233, 59.4417);
    own.OwnSog = 11.3;
    own.OwnCog = 172.0;
    own.displayHeading = 170.0;
    chartDisplayValues().PixelsPerNm = 120.0f;

    TMarCalc calc(host);
    calc.show();
    calc.edToLat->setText(QString::fromUtf8(" 58\u00B058.500' N"));
    calc.edToLon->setText(QString::fromUtf8("010\u00B005.250' E"));
    // Calls the button's handler directly, so the page holds a result for the two fields just
    // filled.
    calc.btnCalcDistClick();
    written += save(calc, picture("calculator-calculations"));
    calc.PageControl1->setCurrentWidget(calc.TabSheet2);
    const double now = os::toDateValue(os::clock().nowUtc());
    // Keeps the time of day as a part of one day, from 0 up to but not including 1: 0.25 is 06:00
    // UTC.
    const double dayFraction = now - std::floor(now);
    // A day has 86400 seconds, so the two bearings are timed 120 and 60 seconds before now.
    calc.AddObservedBearing(3, "", dayFraction - 120.0 / 86400.0, 47.5f);
    calc.AddObservedBearing(4, "", dayFraction - 60.0 / 86400.0, 312.0f);
    // The range line is put straight into its slot: an anchor, and a second point 1.6 NM from it.
    // Its row in the list is filled by hand as well, so the text " 1.6 NM" has to be kept in step
    // with the distance passed below.
    LopSlot& range = lopSlots().slot(3);
    range.anchor = deg(10.56, 59.42);
    (void)DirPosComputation(range.anchor, &range.second, 0.0, 1.6);
    calc.lop.c.rows[3].show = true;
    calc.lop.c.rows[3].value = " 1.6 NM";
    calc.lop.c.rows[3].time = " 09:41";
    calc.lop.c.rows[3].text = "Rng.1";
    lopSlots().slot(0).age = 125;
    lopSlots().slot(1).age = 64;
    lopSlots().slot(3).age = 30;
    // Called directly after the ages are set, so the picture does not depend on a timer having
    // run.
    calc.OneSecond();
    written += save(calc, picture("calculator-lop"));
    calc.hide();

    TBrgList list(host);
    // The list gets its positions through host.Sources(), so these values must be in place before
    // the first bearing is added.
    host.sources.ownShip = own.OwnShipPos;
    host.sources.now = now;
    host.sources.radarOrigin = own.OwnShipPos;
    host.sources.radarBearing = 95.0;
    host.sources.radarRange = 125;
    host.sources.cursor = deg(10.61, 59.47);
    list.AddObservedBearing(1, 0);
    // The cursor moves between the two calls, so the second bearing starts from different input
    // than the first.
    host.sources.cursor = deg(10.44, 59.50);
    list.AddObservedBearing(1, 0);
    list.AddObservedBearing(4, 0);
    // The records can be edited only once the calls above have added them. FillGrid afterwards
    // brings the edits into the table.
    bearingList().records[0].note = "Torbjornskjaer light";
    bearingList().records[1].lop = 1;
    bearingList().records[1].selected = 1;
    list.FillGrid();
    written += save(list, picture("bearinglist"));
    list.hide();

    TDockingForm dock(host, nullptr);
    // A reference to the state shared across the program, so the changes below are what the panel
    // reads at its next update.
    OwnShipState& s = ownShipState();
    s.headingFresh = 10;
    s.heading = 173.4;
    s.courseInUse = 171.0;
    s.speedInUse = 2.4;
    s.trueWindSpeed = 7.3;
    s.trueWindDirection = 220.0;
    s.relativeWindSpeed = 8.1;
    s.relativeWindAngle = 48.0;
    settingsImage().set(SettingsFields::boat_length, std::int16_t{140});
    dock.SetRotRange(10);
    dock.ShowFace(true);
    // Three updates with a growing heading, 174.9, 176.4 and 177.9, show the panel a turning ship
    // and not a single value.
    for (int i = 0; i < 3; ++i) {
        s.heading += 1.5;
        dock.Update();
    }
    written += save(dock, picture("docking"));
    dock.ShowFace(false);
    dock.ssRange->setValue(8);   // 50 m
    // Must come before the mode changes, since the anchor position is taken from it.
    overlayContext().state.BowPosition = deg(10.5233, 59.4417);
    dock.ssMode->setValue(1);    // Warn: the anchor drops at the bow
    GeoPoint bow = overlayContext().state.BowPosition;
    // Moves the bow along a widening arc round the anchor: from 60 to 177 degrees and from 18 to
    // 41.4 m, within the 50 m range set above. Dividing by 1852 turns metres into nautical miles.
    // The shared BowPosition stays fixed as the centre; only the local point moves.
    for (int i = 0; i < 40; ++i) {
        (void)RL_DirPosComputation(overlayContext().state.BowPosition, &bow, deg2rad(60 + i * 3.0), (18.0 + i * 0.6) / 1852.0);
        dock.UpdateAnchorWatch(bow);
    }
    dock.Update();
    written += save(dock, picture("anchorwatch"));
    dock.hide();

    TAPForm ap(host);
    // The same course is given to the panel by ShowSetCourse below, so the two values must be
    // changed together.
    proprietaryState().autopilotSetCourse = 172.0;
    ap.SetSliderRange(10);
    ap.MoveRateSlider(30);
    ap.show();
    ap.ShowHeading(173.0);
    ap.ShowSetCourse(172.0);
    ap.SetKnobPosition(1);
    ap.SetKnobPosition(8);
    written += save(ap, picture("autopilot"));
    ap.hide();

    // Waits until the last picture is written, because the skins lie in this folder.
    std::filesystem::remove_all(home);
    std::printf("%d pictures\n", written);
    // Each successful save adds one, so a single picture that could not be written makes the run
    // fail.
    return written == 6 ? 0 : 1;
}
