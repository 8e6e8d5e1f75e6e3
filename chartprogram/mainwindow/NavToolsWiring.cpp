/*
 * Connects the calculator, the bearing list, the docking panel and the autopilot panel to the main
 * window and to the chart, sensor and supervision code. The window factories note each new window
 * in the shared record g, and the adapters and hooks look it up there on each call, so a call made
 * before a window exists or after it has gone is dropped or gets a neutral answer. Host carries
 * calls from the tools to the main window; the other adapters and the hooks carry calls the other
 * way. Installation wraps the links and hooks it finds in place, so these have to be set before it
 * runs.
 */
#include "chartprogram/mainwindow/NavToolsWiring.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ConsoleKeys.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/BearingLayers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/tools/BrgListHost.h"
#include "chartprogram/tools/MarCalcHost.h"
#include "chartprogram/tools/TAPForm.h"
#include "chartprogram/tools/TBrgList.h"
#include "chartprogram/tools/TDockingForm.h"
#include "chartprogram/tools/TMarCalc.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace orveld {

// The parts of TForm1 the navigation tools reach.
struct NavToolsWiringAccess {
    static void install(TForm1& f);
    static void startDeadReckoning(TForm1& f, GeoPoint position);
    static void stopDeadReckoning(TForm1& f);
    static void logDateCheck(TForm1& f);
    static void showFile(TForm1& f, const std::string& file);
    static void keepInChartArea(TForm1& f);
};

namespace {

struct Windows {
    QPointer<TForm1> form;
    QPointer<TMarCalc> calc;
    QPointer<TBrgList> list;
    QPointer<TDockingForm> dock;
    QPointer<TAPForm> ap;
    // The bearing device's last observation (the bearing list's type 3 record).
    int observedNumber = 0;
    double observedBearing = 0;
};
Windows g;

// Sets the pressed state of a button and of its twin, whose name has "2" appended: "StdBtn" also
// reaches "StdBtn2". A name that has no button is skipped. The signals are blocked, so no handler
// runs as a result; a caller that wants the tool's action as well has to call it itself. An empty
// enabled leaves the enabled state alone.
void setTwins(TForm1& f, const char* name, bool down, std::optional<bool> enabled = std::nullopt) {
    for (const std::string& n : {std::string(name), std::string(name) + "2"})
        if (QToolButton* b = f.toolButton(n)) {
            const QSignalBlocker quiet(b);
            b->setChecked(down);
            if (enabled) b->setEnabled(*enabled);
        }
}

// Gives the widget's rectangle in screen coordinates, or a null rectangle when there is no widget.
QRect globalRect(const QWidget* w) { return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect(); }

// The end of the line a line of position is being drawn with (LopObserverEnd, LopDrawingEnd).
GeoPoint lopRubberBandEnd() {
    // Reads the cursor, the entry state and the tool's origin afresh on each call, so the result
    // is right only for the moment of the call and should not be kept.
    BearingToolState& b = bearingToolState();
    const ChartInputState& in = chartInputState();
    const int entry = lopSlots().LopEntryState;
    // Only entry states 7 to 12 have a line in progress. Subtracting 7 gives its index 0 to 5, so
    // state 9 means index 2. In other states there is no geometry to apply and the plain cursor
    // position is the answer.
    if (entry <= 6 || entry > 12) return in.CursorPos;
    const GeoPoint observer = LopObserverEnd(in.CursorPos, b.FromPoint, overlayContext().in.own.OwnShipPos);
    return LopDrawingEnd(entry - 7, b.FromPoint, observer, b.edCross);
}

// ---- the main window as the tools see it ------------------------------------------------------------------

class Host final : public MarCalcHost, public BrgListHost {
public:
    // ToolWindowHost
    void ReportOperatorActivity() override { orveld::ReportOperatorActivity(0); }
    bool MonitorVideoSwitched() const override { return monitorControlState().VideoSwitched; }
    void RestoreMonitorVideoInput() override {
        if (g.form) g.form->RestoreMonitorVideoInput();
    }
    // Without a main window the primary screen's available area is used, and without a screen a
    // fixed 1280 by 1024, so callers that divide or place by this rectangle still get a size to
    // work with.
    QRect MainWindowRect() const override {
        if (g.form) return globalRect(g.form);
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->availableGeometry() : QRect(0, 0, 1280, 1024);
    }
    QRect ChartAreaRect() const override { return g.form && g.form->MapPanel ? globalRect(g.form->MapPanel) : MainWindowRect(); }
    // Returns the panel's left edge as a screen x coordinate, or -1 when the panel is missing or
    // hidden.
    int MainPanelLeft() const override {
        if (!g.form || !g.form->MainPanel || !g.form->MainPanel->isVisible()) return -1;
        return globalRect(g.form->MainPanel).left();
    }
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
    // it. A chart area with top 100 and height 800 has bottom() 899, and this returns 900.
    int DockedBottom() const override { return ChartAreaRect().bottom() + 1; }
    void LayoutPanels() override {
        if (g.form) g.form->LayoutPanels();
    }
    int ColourScheme() const override { return UiColourScheme().Scheme; }
    void ForwardKey(QKeyEvent* event) override {
        if (g.form) (void)g.form->FormKeyDown(event);
    }
    void RepaintChart() override {
        if (g.form && g.form->MapPanel) g.form->MapPanel->update();
    }
    // Only raises a flag, which is acted on elsewhere; RepaintChart, by contrast, asks Qt to paint
    // the chart panel again.
    void RequestChartRedraw() override { requestFlags().OverlayRedrawRequest = true; }

    // MarCalcHost
    void ReleaseBearingButtons() override {
        // Changes the look of the buttons only. BearingToolOff is the variant that also runs the
        // tool's handler.
        if (g.form) setTwins(*g.form, "BearingBtn", false, true);
    }
    // Since setTwins blocks the buttons' signals, releasing them triggers nothing, and
    // BearingExecute has to be called here explicitly. It runs after the release, so it finds the
    // buttons already up.
    void BearingToolOff() override {
        if (!g.form) return;
        setTwins(*g.form, "BearingBtn", false, true);
        g.form->BearingExecute(nullptr);
    }
    // The entry text and the three panel flags are reset before the test for the main window, so
    // the state is right even when there are no widgets to update. The widgets are then refreshed
    // from that state, and the layout comes last because it has to see which panels are left.
    void HideCrossEdit(bool alsoHint) override {
        BearingToolState& b = bearingToolState();
        b.edCross.clear();
        b.CrossPanelVisible = false;
        b.EtaPanelVisible = false;
        b.CpaPanelVisible = false;
        if (!g.form) return;
        g.form->HideCrossPanel();
        if (alsoHint)
            if (auto* hint = g.form->findChild<QWidget*>(QStringLiteral("pnBrgHint"))) hint->hide();
        g.form->RefreshBearingPanels();
        g.form->LayoutPanels();
    }
    void ReleaseStdButtons() override {
        if (g.form) setTwins(*g.form, "StdBtn", false);
    }
    int ScreenHeight() const override { return MainWindowRect().height(); }
    bool MainWindowExists() const override { return !g.form.isNull(); }
    std::uint32_t AddPointMark(GeoPoint position, int symbol, int colour) override {
        // The namespace qualifier is needed: inside the class the plain name finds this method
        // first, and the call would recurse without end.
        const std::uint32_t id = orveld::AddPointMark(position, symbol, colour);
        requestFlags().OverlayRedrawRequest = true;
        return id;
    }
    void StartDeadReckoningFromEp(GeoPoint position) override {
        if (g.form) NavToolsWiringAccess::startDeadReckoning(*g.form, position);
    }
    void StopDeadReckoning() override {
        if (g.form) NavToolsWiringAccess::stopDeadReckoning(*g.form);
    }
    bool DeadReckoningPanelShown() const override { return dataPanels().pnDR.visible; }
    void SetSymbolButtonsDown() override {
        if (!g.form) return;
        setTwins(*g.form, "SymbolBtn", true);
        g.form->UpdateDataCopyOptions();
    }
    // EditBusy and SymbolPlacing are set together here and cleared together in EndMarkMode. Moving
    // and deleting are switched off so that an edit mode begun earlier does not stay active beside
    // the placing.
    void StartMarkMode(int symbol, int colour) override {
        ObjectEditState& st = objectEditState();
        st.SymbolCode = symbol;
        st.SymbolColour = colour;
        ChartInputState& in = chartInputState();
        in.EditBusy = true;
        in.SymbolPlacing = true;
        in.SymbolMoving = false;
        in.DeleteMode = 0;
    }
    // Acts only while a symbol is being placed. Without the test a late call would clear EditBusy
    // for some other edit that is still going on.
    void EndMarkMode() override {
        ChartInputState& in = chartInputState();
        if (!in.SymbolPlacing) return;
        in.SymbolPlacing = false;
        in.EditBusy = false;
    }
    // Uses click() and not setTwins, so that the button's own handlers run as they would for the
    // operator. A click toggles, hence the comparison first: asking for "down" on a button that is
    // already down would otherwise release it.
    void SetQueryButtons(bool down) override {
        if (!g.form) return;
        QToolButton* b = g.form->toolButton("QueryBtn");
        if (b && b->isChecked() != down) b->click();
    }
    void LogDateCheck() override {
        if (g.form) NavToolsWiringAccess::logDateCheck(*g.form);
    }
    // Sensor 2 is slot 1 and every other number falls to slot 0, so sensor 1 reads slot 0.
    // PositionSensorPosition uses the same mapping, and the two must stay alike or the state and
    // the position would come from different sensors.
    int PositionSensorState(int sensor) const override { return sensorTimeouts().value(sensor == 2 ? 1 : 0); }
    GeoPoint PositionSensorPosition(int sensor) const override {
        return ownShipState().positionSlot[sensor == 2 ? 1 : 0].position;
    }
    // The logging library is optional. The text is dropped without notice when the library is not
    // loaded or does not offer the function.
    void EventLog(const std::string& text) override {
        const auto& libs = keyboard::optionalLibraries();
        if (libs.eventLog && libs.tePutMessage) (void)libs.tePutMessage(text.c_str());
    }
    // Writes *position only on success; when there is no chart centre the caller's value stays as
    // it was.
    bool ChartCentre(GeoPoint* position) const override {
        const std::optional<GeoPoint> c = MainChartCentre();
        if (!c) return false;
        *position = *c;
        return true;
    }
    // Returns SetCenter's own answer, so false means either that there is no window or map or that
    // the map refused the move. AutoBtnDown is cleared only after a move that took place, while
    // the redraw is requested in both cases once there is a map.
    bool PanChartTo(GeoPoint position) override {
        if (!g.form) return false;
        g.form->SetAutoButtons(false);
        MapView* map = g.form->g_map();
        if (map == nullptr) return false;
        const bool moved = map->SetCenter(&position);
        if (moved) mainWindowState().AutoBtnDown = false;
        requestFlags().OverlayRedrawRequest = true;
        return moved;
    }
    // Brings the main window in line after the calculator has closed: both button pairs come up
    // and the ETA and CPA panels go. In contrast to HideCrossEdit, the cross entry text and its
    // panel flag are left untouched.
    void CalculatorClosed() override {
        if (!g.form) return;
        setTwins(*g.form, "CalcBtn", false);
        setTwins(*g.form, "BearingBtn", false, true);
        BearingToolState& b = bearingToolState();
        b.EtaPanelVisible = false;
        b.CpaPanelVisible = false;
        g.form->RefreshBearingPanels();
        g.form->LayoutPanels();
    }
    bool BearingListVisible() const override { return g.list && g.list->isVisible(); }
    void HideBearingList() override {
        if (g.list) g.list->hide();
    }

    // BrgListHost
    BearingSources Sources() const override {
        // Collects one snapshot of the values a bearing can be taken from. Everything is read at
        // the time of the call, so a record made from it belongs together and does not mix older
        // and newer values.
        const MainWindowState& w = mainWindowState();
        const OwnShipState& s = ownShipState();
        const BearingToolState& b = bearingToolState();
        BearingSources src;
        src.ownShip = w.own.OwnShipPos;
        src.cursor = chartInputState().CursorPos;
        src.toolOrigin = b.FromPoint;
        // Until the second point of the bearing tool has been fixed, its end follows the cursor.
        src.toolEnd = b.BearingEndFixed ? b.ToPoint : chartInputState().CursorPos;
        src.radarOrigin = w.own.Radar1Pos;
        src.radarBearing = s.radarCursorBearing;
        src.radarRange = s.radarCursorRange;
        src.observedNumber = g.observedNumber;
        src.observedBearing = g.observedBearing;
        // The heading counts only while headingFresh is above zero; after that the course in use
        // takes its place, so the value is a heading or a course depending on the sensors.
        src.headingDeg = s.headingFresh > 0 ? s.heading : s.courseInUse;
        src.sogKnots = s.speedInUse;
        src.now = ShipZoneTime();
        const double ppnm = chartDisplayValues().PixelsPerNm;
        // Half the window height in pixels divided by the pixels per nautical mile: a height of
        // 1000 at 50 pixels per mile gives 500 / 50 = 10 miles. A scale of zero, as before a chart
        // is shown, would divide by zero, so 1 mile is used then.
        src.farDistanceNm = ppnm > 0 ? (MainWindowRect().height() / 2.0) / ppnm : 1.0;
        return src;
    }
    bool CalculatorLopPageShown() const override { return g.calc && g.calc->isVisible() && g.calc->LopPageActive(); }
    void HideCalculator() override {
        if (g.calc) g.calc->hide();
    }
    bool BearingToolOn() const override { return bearingToolState().BearingBtn; }
    void SwitchBearingToolOff() override { BearingToolOff(); }
    // The second argument is ignored and the filter is fixed to CSV. Cancelling the dialog gives
    // an empty string, which the caller has to treat as no choice.
    std::string ChooseSaveFile(const std::string& folder, const std::string&) override {
        return QFileDialog::getSaveFileName(g.form, {}, QString::fromStdString(folder), QStringLiteral("Excel CSV file (*.csv)")).toStdString();
    }
    std::string ChooseOpenFile(const std::string& folder, const std::string&) override {
        return QFileDialog::getOpenFileName(g.form, {}, QString::fromStdString(folder), QStringLiteral("Excel CSV file (*.csv)")).toStdString();
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        (void)os::showMessageBox(text, caption, os::MessageIcon::Warning);
    }
    void ShowReport(const std::string& file) override {
        if (g.form) NavToolsWiringAccess::showFile(*g.form, file);
    }
};

// Holds no data of its own, as everything is looked up in g. The tool windows are built on this
// one object, so it has to outlive them, which its static lifetime provides.
Host g_host;

// The anchor guard's alerts through the program's alert manager (nothing while it does not exist).
class AnchorAlerts final : public AnchorAlertSink {
public:
    void RaiseAlert(int source, int alert, const std::string& text) override {
        if (AlarmManager* a = GetAlarmManager()) a->RaiseAlert(source, alert, text);
    }
    void ClearAlert(int source, int alert) override {
        if (AlarmManager* a = GetAlarmManager()) (void)a->ClearAlert(source, alert);
    }
};
AnchorAlerts g_anchorAlerts;

// ---- the chart window's tool clicks: the tools' answers, the rest from the main window's host ------------

class NavClickHost final : public ToolClickHost {
public:
    // Takes ownership of the host that was in place before. It must not be null, because the
    // forwarding methods use it without a test; install checks the pointer before it wraps it.
    explicit NavClickHost(std::unique_ptr<ToolClickHost> inner) : m(std::move(inner)) {}
    // Route-engine dialog, weather window, data transfer: the main window's.
    bool RouteEngineDialogShown() const override { return m->RouteEngineDialogShown(); }
    void RouteEngineSetPosition(GeoPoint p) override { m->RouteEngineSetPosition(p); }
    bool RouteEngineAddRestrictionDown() const override { return m->RouteEngineAddRestrictionDown(); }
    void RouteEngineAddRestriction(GeoPoint a, GeoPoint b) override { m->RouteEngineAddRestriction(a, b); }
    void RouteEngineUpdateButtons() override { m->RouteEngineUpdateButtons(); }
    bool RouteEngineDeleteRestrictionAt(GeoPoint p) override { return m->RouteEngineDeleteRestrictionAt(p); }
    void RouteEngineReleaseRestrictionButtons() override { m->RouteEngineReleaseRestrictionButtons(); }
    void WeatherSetPickedDownloadArea(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override {
        m->WeatherSetPickedDownloadArea(a, b, c, d);
    }
    void WeatherSetMapAreaPicking(bool on) override { m->WeatherSetMapAreaPicking(on); }
    void RunDataTransfer() override { m->RunDataTransfer(); }
    int DataTransferFunction() const override { return m->DataTransferFunction(); }
    void SetDataTransferFunction(int f) override { m->SetDataTransferFunction(f); }
    void HideToolHint() override { m->HideToolHint(); }
    bool RadarRangeMarkNear(QPoint p) const override { return m->RadarRangeMarkNear(p); }
    bool AcknowledgeAlerts(int a, int b, int c) override { return m->AcknowledgeAlerts(a, b, c); }
    bool NearOwnShip(QPoint p) const override { return m->NearOwnShip(p); }
    double OwnSog() const override { return m->OwnSog(); }
    GeoPoint OwnShipPos() const override { return m->OwnShipPos(); }
    bool PositionReceived() const override { return m->PositionReceived(); }
    bool DeadReckoningShown() const override { return m->DeadReckoningShown(); }
    void StartDeadReckoning() override { m->StartDeadReckoning(); }
    void SetBearingButtons(bool down, bool enabled) override { m->SetBearingButtons(down, enabled); }
    void RunBearingExecute() override { m->RunBearingExecute(); }
    void SwitchBearingReadoutToTrue() override { m->SwitchBearingReadoutToTrue(); }
    void SwitchRangeReadoutToTrue() override { m->SwitchRangeReadoutToTrue(); }
    void PlaceCrossPanel(QPoint p) override { m->PlaceCrossPanel(p); }
    void SetHintLabels(const std::string& a, const std::string& b) override { m->SetHintLabels(a, b); }
    void LayoutPanels() override { m->LayoutPanels(); }
    void RefreshDisplay() override { m->RefreshDisplay(); }
    void RequestOverlayRedraw() override { m->RequestOverlayRedraw(); }
    void PointerBesideWindowCentre() override { m->PointerBesideWindowCentre(); }
    bool AskTemporaryRoute() override { return m->AskTemporaryRoute(); }
    bool DeselectMonitoredRoute() override { return m->DeselectMonitoredRoute(); }
    void BuildTemporaryRoute(GeoPoint a, QPoint b, GeoPoint c, QPoint d, int n) override { m->BuildTemporaryRoute(a, b, c, d, n); }
    void SetBearingUpDownTenths(int t) override { m->SetBearingUpDownTenths(t); }
    int LightCount() const override { return m->LightCount(); }
    QPoint LightScreenPoint(int i) const override { return m->LightScreenPoint(i); }
    GeoPoint LightPosition(int i) const override { return m->LightPosition(i); }
    int StationLinkActive() const override { return m->StationLinkActive(); }
    void StationLinkPutCursor(std::int32_t a, std::int32_t b) override { m->StationLinkPutCursor(a, b); }

    // The docking panel's anchor.
    bool AnchorPlacing() const override { return g.dock && g.dock->isVisible() && !g.dock->docking && g.dock->MoveDown(); }
    bool AnchorScreenPoint(QPoint* out) const override { return MainViewPoint(AnchorWatch::AnchorPosition(), out); }
    void DockingClearBowPlot() override {
        if (g.dock) g.dock->btnClearClick();
    }
    void ReleaseDockingMove() override {
        if (g.dock) g.dock->ReleaseMove();
    }
    // The calculator's lines of position.
    bool CalculatorShown() const override { return g.calc && g.calc->isVisible(); }
    bool CalculatorLopPage() const override { return g.calc && g.calc->LopPageActive(); }
    bool CalculatorReAnchorDown() const override { return g.calc && g.calc->ReAnchorDown(); }
    void ReleaseCalculatorReAnchor() override {
        if (g.calc) g.calc->ReleaseReAnchor();
    }
    void ReAnchorLopAtCursor() override {
        if (g.calc) g.calc->ReAnchorLopAtCursor();
    }
    void ResetLopAge(int line) override {
        if (line >= 1 && line <= 6) lopSlots().slot(line - 1).age = 0;
    }
    void SetLopStart(int line, GeoPoint p) override {
        if (line >= 1 && line <= 6) lopSlots().slot(line - 1).anchor = p;
    }
    // Has to be called while the line still counts as the one being drawn. Once drawingIndex() has
    // moved on, the end is still stored but the calculator is no longer given its value.
    void SetLopEnd(int line, GeoPoint p) override {
        if (line < 1 || line > 6) return;
        lopSlots().slot(line - 1).second = p;
        // The finished line's value is that of where it ends, drawn since the pointer last moved or not.
        if (g.calc && lopSlots().drawingIndex() == line - 1) g.calc->lop.ShowDrawingValue(p);
    }
    // The click takes the end of the line from the same function as the value panel in
    // FillNavToolInputs, so the stored end and the value shown agree for the same cursor and entry
    // state.
    GeoPoint LopRubberBandEnd() const override { return lopRubberBandEnd(); }
    void MarkLopSecondPoint(int line) override {
        if (line >= 1 && line <= 6) lopSlots().slot(line - 1).handPlaced = 1;
    }
    void SetLopTimeFromAge() override {
        if (g.calc) g.calc->SetLopTimeFromAge(0);
    }
    // The bearing list.
    bool BearingListShown() const override { return g.list && g.list->isVisible(); }
    bool BearingListReAnchorDown() const override { return g.list && g.list->ReAnchorDown(); }
    void ReleaseBearingListReAnchor() override {
        if (g.list) g.list->ReleaseReAnchor();
    }
    void ReAnchorBearingAtCursor() override {
        if (g.list) g.list->ReAnchorBearingAtCursor();
    }
    void SaveBearing(int kind) override {
        if (g.list) g.list->AddObservedBearing(kind, 0);
    }

private:
    std::unique_ptr<ToolClickHost> m;
};

// ---- the sentence parser's side ---------------------------------------------------------------------------

class NavBearings final : public SensorBearings {
public:
    bool MarCalcBearingPageShown() const override { return g.calc && g.calc->isVisible() && g.calc->LopPageActive(); }
    // The observation is kept in g even when there is no calculator, so Host::Sources can hand it
    // to the bearing list whichever window it was meant for.
    void MarCalcAddObservedBearing(int number, std::string_view name, double bearingDeg, double dayFraction) override {
        g.observedNumber = number;
        g.observedBearing = bearingDeg;
        if (g.calc) g.calc->AddObservedBearing(number, std::string(name), dayFraction, static_cast<float>(bearingDeg));
    }
    // The list is given only the kind and the time, not the number or the bearing. Those two go
    // through g, from which Host::Sources copies them, so they have to be stored before the list
    // is called.
    void BrgListAddObservedBearing(int kind, int number, double bearingDeg, double dayFraction) override {
        g.observedNumber = number;
        g.observedBearing = bearingDeg;
        if (g.list) g.list->AddObservedBearing(kind, dayFraction);
    }
};
NavBearings g_bearings;

// Sits in front of the autopilot interface that was linked before and forwards to it. The panel
// methods at the end are answered by TAPForm and do not reach the inner object. Without an inner
// object numbers are 0, flags false and the text empty.
class NavAutopilotUi final : public SensorAutopilotUi {
public:
    // Not owned. It is set by install and cleared when the form is destroyed, because this adapter
    // is static and outlives the form.
    SensorAutopilotUi* inner = nullptr;
    void btnApHdgClick() override {
        if (inner) inner->btnApHdgClick();
    }
    int TrackRequestCountdown() const override { return inner ? inner->TrackRequestCountdown() : 0; }
    void SetTrackRequestCountdown(int s) override {
        if (inner) inner->SetTrackRequestCountdown(s);
    }
    int HeadingRequestCountdown() const override { return inner ? inner->HeadingRequestCountdown() : 0; }
    bool RouteActivatedForTrackControl() const override { return inner && inner->RouteActivatedForTrackControl(); }
    int RouteState() const override { return inner ? inner->RouteState() : 0; }
    bool RouteTurning() const override { return inner && inner->RouteTurning(); }
    int TrackControlState() const override { return inner ? inner->TrackControlState() : 0; }
    int WheelOverDistanceMetres() const override { return inner ? inner->WheelOverDistanceMetres() : 0; }
    int WheelOverControlPosition() const override { return inner ? inner->WheelOverControlPosition() : 0; }
    void RequestRouteRedraw() override {
        if (inner) inner->RequestRouteRedraw();
    }
    void SetModeChangeReminder(int s) override {
        if (inner) inner->SetModeChangeReminder(s);
    }
    std::string_view EstablishmentCode() const override { return inner ? inner->EstablishmentCode() : std::string_view(); }
    int TrackSettle() const override { return inner ? inner->TrackSettle() : 0; }
    void SetTrackSettle(int v) override {
        if (inner) inner->SetTrackSettle(v);
    }
    void ShowApMode(std::string_view text, int colours) override {
        if (inner) inner->ShowApMode(text, colours);
    }
    void SetApButtons(bool t, bool h) override {
        if (inner) inner->SetApButtons(t, h);
    }
    void SetApTrackEnabled(bool e) override {
        if (inner) inner->SetApTrackEnabled(e);
    }
    void SetApHeadingEnabled(bool e) override {
        if (inner) inner->SetApHeadingEnabled(e);
    }
    // The autopilot panel.
    bool AutopilotWindowVisible() const override { return g.ap && g.ap->isVisible(); }
    void SetAutopilotWindowVisible(bool visible) override {
        if (g.ap) g.ap->setVisible(visible);
    }
    bool SetCourseKnobTurning() const override { return g.ap && g.ap->knob.coursePending; }
    void ShowSetCourse(double degrees) override {
        if (g.ap) g.ap->ShowSetCourse(degrees);
    }
    bool RateSliderBusy() const override { return g.ap && g.ap->knob.sliderBusy; }
    void MoveRateSlider(int value) override {
        if (g.ap) g.ap->MoveRateSlider(value);
    }
};
NavAutopilotUi g_autopilot;

// Forwards to the main-window link found at installation, except for the autopilot and docking
// headings, which go to the panels. Without an inner object PositionOneInUse, StartupComplete and
// SendToHeadingClients answer true, so that a missing link does not look like an unfinished start
// or a failed send; the other forwarded flags are false.
class NavSensorMainWindow final : public SensorMainWindow {
public:
    SensorMainWindow* inner = nullptr;
    int PositionSourceChoice() const override { return inner ? inner->PositionSourceChoice() : 0; }
    bool PositionOneInUse() const override { return !inner || inner->PositionOneInUse(); }
    bool ReplayMode() const override { return inner && inner->ReplayMode(); }
    bool StartupComplete() const override { return !inner || inner->StartupComplete(); }
    bool ConningClientConnected() const override { return inner && inner->ConningClientConnected(); }
    bool PositionSeen() const override { return inner && inner->PositionSeen(); }
    void NewOwnShipFix() override {
        if (inner) inner->NewOwnShipFix();
    }
    void RequestDisplayUpdate() override {
        if (inner) inner->RequestDisplayUpdate();
    }
    bool SendToHeadingClients(std::string_view text) override { return !inner || inner->SendToHeadingClients(text); }
    void CloseTcpServer() override {
        if (inner) inner->CloseTcpServer();
    }
    void ShowSplashText(std::string_view text) override {
        if (inner) inner->ShowSplashText(text);
    }
    void ShowPortOpenError(std::string_view text, std::string_view caption) override {
        if (inner) inner->ShowPortOpenError(text, caption);
    }
    void AcknowledgeAlerts(int a, int b, int c) override {
        if (inner) inner->AcknowledgeAlerts(a, b, c);
    }
    void ParseMonitorReply(int port, const char* bytes, std::size_t length, int mode) override {
        if (inner) inner->ParseMonitorReply(port, bytes, length, mode);
    }
    // The autopilot and docking panels' headings.
    bool AutopilotWindowVisible() const override { return g.ap && g.ap->isVisible(); }
    void ShowAutopilotHeading(double degrees) override {
        if (g.ap) g.ap->ShowHeading(degrees);
    }
    bool DockingWindowVisible() const override { return g.dock && g.dock->isVisible(); }
    void ShowDockingHeading(double) override {}   // the panel's second shows the heading in use
};
NavSensorMainWindow g_mainWindow;

// The conning buttons' other mouse button: the anchor-watch face.
class ConningRightClick final : public QObject {
public:
    explicit ConningRightClick(OverlayButtons* buttons, QObject* parent) : QObject(parent), m_buttons(buttons) {}
    // Turns a press of any button but the left into ConningMouseDown(1). The pressed look is then
    // copied from ConningDown, because the overlay state decides it and not the widget. Returning
    // true keeps the press from the button itself; left presses go through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            m_buttons->ConningMouseDown(1);
            if (g.form) setTwins(*g.form, "ConningBtn", overlayButtonsState().ConningDown);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned: this is the form's own object and has to exist for as long as the filtered button
    // can receive presses.
    OverlayButtons* m_buttons;
};

// The Bearing buttons: every press is operator activity; the right one shows the bearing list when it is
// hidden and hides it otherwise (the left one stays the button's own click).
class BearingButtonPress final : public QObject {
public:
    explicit BearingButtonPress(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
        ReportOperatorActivity(0);
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return QObject::eventFilter(watched, event);
        if (g.list) {
            // The visibility changes first and the layout follows, so that the panels are arranged
            // for the new state.
            g.list->setVisible(!g.list->isVisible());
            if (g.form) g.form->LayoutPanels();
        }
        // Ends the handling of a right press here, also when there is no list, so the button
        // itself does not see it.
        return true;
    }
};

// Orders leave through the route monitor's host. While no host is set they are dropped and not
// kept for later.
void sendAutopilot(int kind, double value) {
    if (RouteMonitorHost* h = routeMonitor().host) h->ComposeTrackControlSentences(kind, 0, value);
}

// The main window's second for the tools.
void navToolsSecond() {
    // The docking panel is updated even while it is hidden; the calculator gets its second only
    // while it is visible.
    if (g.dock) g.dock->Update();
    if (g.calc && g.calc->isVisible()) g.calc->OneSecond();
}

// Adds a function behind whatever the hook already does. Chaining A and then B onto an empty hook
// gives a hook that runs A, then B.
template <typename F>
void chain(std::function<void()>& hook, F after) {
    // The capture copies the old function before the assignment replaces it. The test inside is
    // needed because calling an empty std::function throws std::bad_function_call.
    hook = [previous = hook, after] {
        if (previous) previous();
        after();
    };
}

}  // namespace

// ---- TForm1's side ----------------------------------------------------------------------------------------

void NavToolsWiringAccess::startDeadReckoning(TForm1& f, GeoPoint position) {
    // Does nothing without the own-ship part, so DeadReckoningState does not claim a run that
    // never started. The panel is shown before the layout is redone, as it would otherwise not be
    // given its place.
    if (!f.m_ownShip) return;
    f.m_ownShip->StartDeadReckoning(position, 0);
    f.m_drKeyStarted = false;
    navToolValues().DeadReckoningState = 2;
    f.m_ownShip->ShowDeadReckoningPanel();
    requestFlags().OverlayRedrawRequest = true;
    f.LayoutPanels();
}

// Resets the state and hides the panel only; the own-ship part is not called, so this works
// without it too.
void NavToolsWiringAccess::stopDeadReckoning(TForm1& f) {
    navToolValues().DeadReckoningState = 0;
    DataPanels& p = dataPanels();
    p.setVisible(p.pnDR, false);
    requestFlags().OverlayRedrawRequest = true;
    f.LayoutPanels();
}

// Runs the date field's change handler with the date it shows now, as if the operator had just
// entered it, and then refreshes the tabs so that they show the result. It does nothing while the
// tabs or the date field have not been built.
void NavToolsWiringAccess::logDateCheck(TForm1& f) {
    if (!f.m_settingsTabs || !f.m_settingsTabs->dtLogDate) return;
    const QDate d = f.m_settingsTabs->dtLogDate->date();
    f.m_settingsTabs->data().dtLogDateChange(d.year(), d.month(), d.day());
    f.m_settingsTabs->Refresh();
}

// The cast gives null both for an empty pointer and for a window of another class; in either case
// targetPath is left alone. ShowFile receives only a layout, so the file is named through
// targetPath, which has to be set before the call.
void NavToolsWiringAccess::showFile(TForm1& f, const std::string& file) {
    auto* edit = qobject_cast<TDlgFileEdit*>(f.m_fileEdit.data());
    if (edit == nullptr) return;
    userDataState().paths.targetPath = file;
    edit->ShowFile(ReportLayout{"", 755, 400, false, 0, false, false});
}

// The panels are laid out first, because that can change the chart area the two windows are then
// kept in.
void NavToolsWiringAccess::keepInChartArea(TForm1& f) {
    if (!f.m_panelLayout) return;
    f.LayoutPanels();
    for (const char* name : {"DockingForm", "APForm"}) f.m_panelLayout->KeepFormInChartArea(name);
}

// Each block is skipped when its part of the form does not exist yet, so the parts have to be
// built first. Call it once per form: the click host and the sensor links are tested for an
// earlier wrapping, but the chained hooks and the event filters are added anew on every call.
void NavToolsWiringAccess::install(TForm1& f) {
    g.form = &f;
    // The chart window's tool clicks.
    if (f.m_toolClickHost && !dynamic_cast<NavClickHost*>(f.m_toolClickHost.get())) {
        // The old host moves into the wrapper, and ToolClicks is then built again on the wrapper.
        // The former ToolClicks object was made for the inner host, so its calls would miss the
        // answers given by the tools.
        f.m_toolClickHost = std::make_unique<NavClickHost>(std::move(f.m_toolClickHost));
        f.m_toolClicks = std::make_unique<ToolClicks>(*f.m_toolClickHost);
    }
    // The sentence parser.
    SensorLinks& links = sensorLinks();
    links.bearings = &g_bearings;
    // The test keeps the adapter from becoming its own inner object, in which case each forwarded
    // call would recurse without end. The same holds for the main-window link below.
    if (links.autopilot != &g_autopilot) {
        g_autopilot.inner = links.autopilot;
        links.autopilot = &g_autopilot;
    }
    if (links.mainWindow != &g_mainWindow) {
        g_mainWindow.inner = links.mainWindow;
        links.mainWindow = &g_mainWindow;
    }
    // The chart drawing's anchor watch: the bow the own-ship drawing has just computed.
    overlayContext().hooks.UpdateAnchorWatch = [] {
        // A grabbed anchor follows the pointer, so the watch is not updated with the bow position
        // until it has been let go.
        if (g.dock && !toolClickState().AnchorGrabbed) g.dock->UpdateAnchorWatch(overlayContext().state.BowPosition);
    };
    // The console keys: the calculator and the autopilot panel.
    if (f.m_consoleKeys) {
        ConsoleKeyHooks& k = f.m_consoleKeys->hooks();
        // Answers for the four tool windows by class name and passes other names to the earlier
        // hook. The two knob hooks below replace what was there and do not chain; without a panel
        // the knob reads 0 and setting it has no effect.
        k.Shown = [previous = k.Shown](std::string_view name) {
            if (name == "TMarCalc") return g.calc && g.calc->isVisible();
            if (name == "TAPForm") return g.ap && g.ap->isVisible();
            if (name == "TBrgList") return g.list && g.list->isVisible();
            if (name == "TDockingForm") return g.dock && g.dock->isVisible();
            return previous ? previous(name) : false;
        };
        k.KnobPosition = [] { return g.ap ? g.ap->KnobPosition() : 0; };
        k.SetKnobPosition = [](int position) {
            if (g.ap) g.ap->SetKnobPosition(position);
        };
    }
    // The chart input: "Select EP for DR", re-anchoring pointer shapes.
    if (f.m_input) {
        ChartInputHooks& h = f.m_input->hooks();
        // The pointer moves redraw while a re-anchored line or the grabbed anchor follows it.
        h.CursorFollowers = [previous = h.CursorFollowers] {
            return (previous && previous()) || (g.list && g.list->isVisible() && g.list->ReAnchorDown()) ||
                   (g.calc && g.calc->isVisible() && g.calc->LopPageActive() && g.calc->ReAnchorDown()) ||
                   toolClickState().AnchorGrabbed;
        };
        h.SetDrButtonDown = [] { return g.calc && g.calc->lop.c.setDrDown; };
        h.StartDeadReckoningAt = [](GeoPoint at) {
            if (!g.calc) return;
            // The EP symbol's stored position (1/600000 degree), else where it was picked.
            UserObjectRecord r;
            // GeoPoint takes the longitude first. A stored latitude of 32100000 divided by 600000
            // is 53.5 degrees, which deg2nrm then converts to the unit GeoPoint uses. When
            // PickedObject finds nothing, the position passed in stays in use.
            GeoPoint stored = at;
            if (userObjects().PickedObject(r))
                stored = GeoPoint{deg2nrm(r.firstLongitude() / 600000.0), deg2nrm(r.firstLatitude() / 600000.0)};
            g.calc->lop.EpSelectedForDr(stored);
        };
        // Wrapped only if it is already set: the picks are added to the inputs the earlier
        // function returns, and without it there would be nothing to add them to.
        if (h.CursorInputs)
            h.CursorInputs = [previous = h.CursorInputs] {
                ChartCursorInputs in = previous();
                if (g.list && g.list->isVisible() && g.list->ReAnchorDown()) in.bearingListPick = bearingList().picked;
                // A line already picked wins over the one under the cursor, so the pick holds
                // while the pointer crosses other lines. Index 0 is a valid line; only a negative
                // PickedLop means that none is picked.
                if (g.calc && g.calc->isVisible() && g.calc->LopPageActive() && g.calc->ReAnchorDown())
                    in.calculatorPick = g.calc->lop.PickedLop >= 0 ? g.calc->lop.PickedLop : g.calc->lop.LopUnderCursor();
                return in;
            };
    }
    // The conning buttons show the docking panel; the query buttons' release also releases "Select EP for DR".
    if (f.m_overlayButtons) {
        // The docking panel starts in its docking face (the transverse speeds).
        overlayButtonsState().ConningTransverse = true;
        OverlayButtonsHooks& o = f.m_overlayButtons->hooks();
        // Hiding is direct, but showing goes through ShowFace so that the panel opens with the
        // face ConningTransverse selects at that moment. LayoutDockingWindow makes the same call
        // to apply a changed face.
        o.ShowDockingWindow = [](bool show) {
            if (!g.dock) return;
            if (!show) {
                g.dock->hide();
                return;
            }
            g.dock->ShowFace(overlayButtonsState().ConningTransverse);
        };
        o.LayoutDockingWindow = [] {
            if (g.dock) g.dock->ShowFace(overlayButtonsState().ConningTransverse);
        };
        // Chained, so the query windows are still hidden as before. The page is synchronised only
        // when the flag was really set, since the calculator's button has to show that it was
        // released.
        chain(o.HideQueryWindows, [] {
            if (g.calc && g.calc->lop.c.setDrDown) {
                g.calc->lop.c.setDrDown = false;
                g.calc->syncLopPage();
            }
        });
        // The button is the parent of its filter, so the filter is deleted together with the
        // button it watches.
        for (const char* name : {"ConningBtn", "ConningBtn2"})
            if (QToolButton* b = f.toolButton(name)) b->installEventFilter(new ConningRightClick(f.m_overlayButtons.get(), b));
    }
    for (const char* name : {"BearingBtn", "BearingBtn2"})
        if (QToolButton* b = f.toolButton(name)) b->installEventFilter(new BearingButtonPress(b));
    for (const char* name : {"CalcBtn", "CalcBtn2"})
        if (QToolButton* b = f.toolButton(name)) {
            b->setCheckable(true);
            // The clicked signal carries the new pressed state, which needs the button to be
            // checkable. setTwins brings the other button of the pair in line without a second
            // signal. With the form as context object the connection ends when the form goes.
            QObject::connect(b, &QToolButton::clicked, &f, [&f](bool down) {
                setTwins(f, "CalcBtn", down);
                if (g.calc) g.calc->setVisible(down);
            });
        }
    // The supervision's second and the autopilot's course.
    if (f.m_supervision) {
        SupervisionHooks& s = f.m_supervision->hooks();
        chain(s.ControlAvailability, [] { navToolsSecond(); });
        // A negative commanded course means that there is none, while 0 is a valid course, so the
        // test is for below zero. Nothing is sent while the panel is hidden. As long as the mouse
        // is held on the panel, the set course from proprietaryState() is sent in place of the
        // commanded one.
        chain(s.AutopilotOrders, [] {
            const float commanded = navToolValues().CommandedCourse;
            if (!g.ap || !g.ap->isVisible() || commanded < 0) return;
            sendAutopilot(2, g.ap->MouseHeld() ? proprietaryState().autopilotSetCourse : commanded);
        });
        // Setting CommandedCourse to -1 also stops the orders in the hook above, even if the panel
        // is shown again before a new course is commanded.
        s.HideAutopilotWindow = [] {
            navToolValues().CommandedCourse = -1;
            navToolValues().SetRateOfTurn = -1;
            if (g.ap) g.ap->hide();
        };
    }
    if (f.m_secondary) chain(f.m_secondary->hooks().KeepWindowsInChartArea, [&f] { keepInChartArea(f); });
    // Start-up: the gauge and the sliders from the settings.
    chain(f.startupHooks().initSessionState, [] {
        // The settings are read when the hook runs and not at installation, so values loaded in
        // between count. The same maximum goes to the gauge, the slider and SetRateOfTurn, so all
        // three start from one limit.
        const SettingsImage& s = settingsImage();
        const int rotMax = s.get(SettingsFields::tc_rot_max);
        if (g.dock) {
            g.dock->SetRotRange(rotMax);
            g.dock->RestoreWatch(s.get(SettingsFields::anchor_mode), s.get(SettingsFields::anchor_range));
        }
        if (g.ap) g.ap->SetSliderRange(rotMax);
        navToolValues().SetRateOfTurn = static_cast<float>(rotMax);
    });
    // A link is cleared only if it still points to the adapter here, so one that was replaced in
    // the meantime is kept. The adapters are static and outlive the form, hence the inner pointers
    // are cleared too; otherwise later sentences would be forwarded to objects that may have gone
    // with the form.
    QObject::connect(&f, &QObject::destroyed, [] {
        SensorLinks& l = sensorLinks();
        if (l.bearings == &g_bearings) l.bearings = nullptr;
        if (l.autopilot == &g_autopilot) l.autopilot = nullptr;
        if (l.mainWindow == &g_mainWindow) l.mainWindow = nullptr;
        g_autopilot.inner = nullptr;
        g_mainWindow.inner = nullptr;
        overlayContext().hooks.UpdateAnchorWatch = nullptr;
    });
}

void InstallNavTools(TForm1& form) { NavToolsWiringAccess::install(form); }

// Each factory notes its window in g before it gives up ownership, so the hooks reach the window
// as soon as it exists. The notes in g clear themselves, but the calculator and bearing list
// pointers in overlayContext() are reset by handlers on the windows' destroyed signal.
void RegisterNavToolForms(FormRegistry& forms) {
    forms.add("TMarCalc", [] {
        auto window = std::make_unique<TMarCalc>(g_host);
        g.calc = window.get();
        overlayContext().calculator = window.get();
        QObject::connect(window.get(), &QObject::destroyed, [] { overlayContext().calculator = nullptr; });
        return window;
    });
    forms.add("TBrgList", [] {
        auto window = std::make_unique<TBrgList>(g_host);
        g.list = window.get();
        overlayContext().bearingList = window.get();
        QObject::connect(window.get(), &QObject::destroyed, [] { overlayContext().bearingList = nullptr; });
        return window;
    });
    forms.add("TDockingForm", [] {
        auto window = std::make_unique<TDockingForm>(g_host, &g_anchorAlerts);
        g.dock = window.get();
        // Keeps the conning buttons and both state flags in step when the panel is hidden by a way
        // other than those buttons.
        window->onHidden = [] {
            if (g.form) setTwins(*g.form, "ConningBtn", false);
            overlayButtonsState().ConningDown = false;
            overlayButtonsState().ConningWindowVisible = false;
        };
        return window;
    });
    forms.add("TAPForm", [] {
        auto window = std::make_unique<TAPForm>(g_host);
        window->knob.send = [](int kind, double value) { sendAutopilot(kind, value); };
        g.ap = window.get();
        return window;
    });
}

// This and the three functions below return null before the factory has made the window and again
// after its destruction, so test the result on each use and do not store it.
TMarCalc* NavCalculator() { return g.calc; }
TBrgList* NavBearingList() { return g.list; }
TDockingForm* NavDockingForm() { return g.dock; }
TAPForm* NavAutopilotPanel() { return g.ap; }

// Expects the layout names, which lack the leading T of the registry's class names: "MarCalc"
// here, "TMarCalc" there. Null is returned both for an unknown name and for a window that does not
// exist, so a caller cannot tell the two apart. The name itself must not be null, because it is
// read up to its terminator.
QWidget* NavToolWindow(const char* layoutName) {
    const std::string_view n(layoutName);
    if (n == "MarCalc") return g.calc;
    if (n == "BrgList") return g.list;
    if (n == "DockingForm") return g.dock;
    if (n == "APForm") return g.ap;
    return nullptr;
}

// Fills the tools' share of the overlay inputs, and also has a side effect: while a line is being
// drawn, its value panel is updated to the current end. Windows that do not exist are reported as
// hidden and switched off.
void FillNavToolInputs(OverlayInputs& in) {
    const SettingsImage& s = settingsImage();
    namespace F = SettingsFields;
    in.settings.anchor_mode = s.get(F::anchor_mode);
    in.settings.AnchorPos = GeoPoint{s.get(F::anchor_E), s.get(F::anchor_N)};
    // Without a docking panel the radius comes from the range table, converted from metres to
    // nautical miles at 1852 metres each; 926 metres would give 0.5.
    in.settings.anchorRadiusNm = g.dock ? g.dock->watch.radiusNm : kAnchorRangeMetres[11] / 1852.0;
    OverlayControls& ui = in.ui;
    // Only this flag depends on visibility. The face and the Move button below are reported for a
    // hidden panel as well, so a reader that cares has to test dockingVisible too.
    ui.dockingVisible = g.dock && g.dock->isVisible();
    ui.dockingMode = g.dock && g.dock->docking;
    ui.dockingMoveDown = g.dock && g.dock->MoveDown();
    ui.dockingAnchorOn = toolClickState().AnchorGrabbed;
    ui.anchorWatchSuspended = s.get(F::anchor_up);
    ui.calculatorVisible = g.calc && g.calc->isVisible();
    ui.bearingListVisible = g.list && g.list->isVisible();
    // The line being drawn shows its bearing or distance in its value panel.
    if (g.calc && lopSlots().drawingIndex() >= 0) g.calc->lop.ShowDrawingValue(lopRubberBandEnd());
}

void SaveNavBearingList() { (void)SaveBearingListAutomatic(); }
// The list is loaded whether or not its window exists; a window that does exist gets its grid
// filled afterwards, as it would otherwise go on showing the old rows.
void LoadNavBearingList() {
    LoadBearingListAutomatic();
    if (g.list) g.list->FillGrid();
}

// True only when both the automatic line button and its dead-reckoning option are set; without a
// calculator it is false.
bool NavAutoLopWithDeadReckoning() { return g.calc && g.calc->lop.c.autoLopDown && g.calc->lop.c.ckAutoDr; }
bool NavMarkEpDown() { return g.calc && g.calc->lop.c.markEpDown; }
void NavMarkEpPlaced(GeoPoint position) {
    if (g.calc) g.calc->lop.MarkEpPlaced(position);
}

}  // namespace orveld
