// The main window's scale, presentation, colour-scheme, light, monitor and overlay-button controls: their
// widgets (the "1:n" scale panels, the day/dusk/night and display-mode combos, the chart check list and the
// contour combos, the brightness panel) and the hooks that tie the controls to the chart views, the settings
// record, the monitor link and the main loop.
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/WindowClosing.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"

#include <QtWidgets/QApplication>
#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <algorithm>
#include <string>
#include <vector>
#include "chartprogram/common/AioNoticesWindow.h"
#include "chartprogram/mainwindow/ChartLoaderWiring.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"

#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/catalogue/TdlgDBexport.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/tools/TMarCalc.h"
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/tools/TPiracyInfo.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/TTideWin.h"
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/common/ReferencePointOffsets.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/startup/MonitorConfig.h"
#include "chartprogram/links/TCRoutesDlg.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/CameraControl.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/mainwindow/CheckWpPanel.h"

#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/NavInputPanels.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/TForm1Parts.h"
#include "chartprogram/mainwindow/ColourSchemeControls.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/userobjects/TWpDlg.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/mainwindow/ViewChangeStep.h"
#include "chartprogram/mainwindow/WindRose.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/presentation/ClassOverrideSets.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/sensors/MonitorLink.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QEvent>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QToolButton>
#include <QtCore/QSignalBlocker>
#include <QtGui/QScreen>

#include <cmath>

namespace orveld {

namespace {

// The weather wiring with the main window's own parts: its panel layout, the route button, the weather
// buttons and the route editor's grid.
class MainWindowWeather final : public WeatherWiring {
public:
    // The base class gets two callbacks: one looks the weather manager up through the form at each
    // call, so a manager made later is found, and one asks the main loop for an overlay redraw.
    // The form creates and holds this object in buildControls, so the reference kept here must not
    // outlive the form.
    explicit MainWindowWeather(TForm1& form)
        : WeatherWiring([&form] { return form.weatherManager(); }, [] { requestFlags().OverlayRedrawRequest = true; }), m_form(form)
    {
    }
    // Everything is measured at the moment of the call and nothing is kept, so a caller that wants
    // the present places of the bars and panels has to ask again after they change. Fields that
    // are not set below keep the defaults of WeatherWindowLayout.
    WeatherWindowLayout Layout() const override
    {
        WeatherWindowLayout l;
        if (const QScreen* screen = m_form.screen()) {
            const QRect g = screen->geometry();
            l.screenWidth = g.width();
            l.screenHeight = g.height();
        }
        // The vertical tool bar counts while it is shown and not set to hide itself.
        l.sideBarUsed = m_form.ToolBar2 != nullptr && m_form.ToolBar2->isVisible() && !(m_form.ckHide2 && m_form.ckHide2->isChecked());
        if (l.sideBarUsed) l.sideBarWidth = m_form.ToolBar2->width();
        // Docked windows end on the status line, which the main window keeps clear for the chart.
        if (const QStatusBar* status = m_form.statusBar(); status != nullptr && status->isVisible())
            l.dockBottom = status->mapToGlobal(QPoint(0, 0)).y();
        l.mainPanelVisible = m_form.MainPanel != nullptr && m_form.MainPanel->isVisible();
        // A screen coordinate, like dockBottom above, because the weather windows are placed on
        // the screen and not inside the form. It is filled only while the panel shows; test
        // mainPanelVisible before using it.
        if (l.mainPanelVisible) l.mainPanelLeft = m_form.MainPanel->mapToGlobal(QPoint(0, 0)).x();
        return l;
    }
    // A button that does not exist counts as not pressed.
    bool RouteButtonDown() const override
    {
        const QToolButton* b = m_form.toolButton("RouteBtn");
        return b != nullptr && b->isChecked();
    }
    bool MonitorVideoSwitched() const override { return m_form.MonitorVideoSwitched; }
    void RestoreMonitorVideoInput() override { m_form.RestoreMonitorVideoInput(); }
    // The base class releases its own state first, then the buttons on both tool bars are let up.
    // Their signals are blocked meanwhile, so a handler connected to a change of the checked state
    // does not take the release for an action of the operator.
    void ReleaseWeatherButtons() override
    {
        WeatherWiring::ReleaseWeatherButtons();
        for (const char* name : {"WeatherBtn", "WeatherBtn2"})
            if (QToolButton* b = m_form.toolButton(name)) {
                const QSignalBlocker block(b);
                b->setChecked(false);
            }
    }
    // One area pick at a time: a weather pick ends a running data-tab area selection, and the weather window's
    // page changes (which end a pick of its own that may not run) leave the data tab's selection running.
    void SetChartAreaPicking(bool on, const GeoRect& coverage, double limit) override
    {
        if (on) (void)m_form.CancelDataAreaSelection();
        // Read before the base class call, which may clear the shared AreaSelectActive flag of the
        // tool clicks. Example: with on false while the data tab is picking, dataPicking is true
        // and the flag is set again afterwards; with on true it is false, and whatever the base
        // class set stands.
        const bool dataPicking = !on && dataTabState().AreaSelectActive;
        WeatherWiring::SetChartAreaPicking(on, coverage, limit);
        if (dataPicking) toolClickState().AreaSelectActive = true;
    }
    // Does nothing while there is no route editing or no editor window: qobject_cast passes a null
    // pointer through as null.
    void RefreshRouteGrid() override
    {
        if (RouteEditingWiring* r = m_form.routeEditing())
            if (auto* editor = qobject_cast<TWpDlg*>(r->window("TWpDlg"))) (void)editor->FillGrid(true);
    }

private:
    TForm1& m_form;
};

// Indexed by the colour scheme, which is also the item number in the Daylight combos. Scheme 2,
// for example, asks the chart view for palette type 4. A change of the order here must be made in
// the combo lists as well.
constexpr std::int32_t kPaletteTypes[] = {0, 3, 4};   // day (bright), dusk, night
// The wind rose's arrow: a blue that stands out from the grey hull in every scheme (0x00BBGGRR).
constexpr ColourValue kWindArrowColour = 0x00C05010;

// Turns a 0x00BBGGRR value into the "#rrggbb" form that style sheets take; the lowest byte is red.
// Example: 0x00C05010 gives red 0x10, green 0x50 and blue 0xC0, so "#1050c0".
QString colourCss(ColourValue c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)).name(); }

// The seconds since the start of 1970 in UTC, divided into days, plus 25569, the day number of 1
// January 1970. Noon of that day is 43200 seconds, so 0.5 + 25569 = 25569.5. The result is UTC and
// steps in whole seconds.
double oleNow()
{
    // Days since 30 December 1899.
    return static_cast<double>(QDateTime::currentSecsSinceEpoch()) / 86400.0 + 25569.0;
}

// The place in this table is the item's number throughout: the row in cklChart, the argument of
// ChartItemToggled and the index into Checks and Disabled. The light hooks further down use rows
// 10 to 13 by number, so an entry may not be moved or inserted without changing them too.
const char* const kChartItemCaptions[kChartItems] = {
    "Other objects", "Names", "Light descriptions", "Text", "Soundings", "Isolated dangers", "Depth contours",
    "Cables and pipes", "Ferry routes", "Seabed", "Light sectors", "Light texts", "Lights flash", "Sectors react",
    "Magnetic features", "Simplified symbols", "Full light sectors", "Symbolized boundaries", "Scale boundaries",
    "Data quality", "All time-limited objects"};

// A panel of the main window or a window of another part as the panel layout sees it: positions in the main
// window's body (the body covers the screen).
class WidgetToolWindow final : public IToolWindow {
public:
    WidgetToolWindow(QWidget* body, QWidget* widget) : m_body(body), m_widget(widget) {}
    [[nodiscard]] bool Visible() const override { return m_widget && m_widget->isVisible(); }
    // A child panel answers with its own geometry. A separate window answers with its whole frame,
    // title bar included, moved from screen to body coordinates: with the body at (0, 30) on the
    // screen, a frame at (100, 230) is reported at (100, 200). A widget that has been destroyed
    // gives an empty rectangle.
    [[nodiscard]] QRect Geometry() const override
    {
        if (!m_widget) return {};
        if (!m_widget->isWindow()) return m_widget->geometry();
        const QRect f = m_widget->frameGeometry();
        return {m_body->mapFromGlobal(f.topLeft()), f.size()};
    }
    // Places a child panel exactly as asked. Of a separate window only the position and the width
    // are taken, and its height stays as it is. An unchanged rectangle returns at once, so
    // repeated layouts cause no needless moves.
    void SetGeometry(const QRect& r) override
    {
        if (!m_widget || r == Geometry()) return;
        if (!m_widget->isWindow()) {
            m_widget->setGeometry(r);
            return;
        }
        m_widget->move(m_body->mapToGlobal(r.topLeft()));
        // The wanted width is that of the frame, but resize takes the width without it, so the
        // frame's share is subtracted. Example: a frame of 408 around a window of 400 and a wanted
        // 308 gives 308 - 8 = 300. The lower limit of 1 keeps the size valid when the wanted width
        // is less than the frame's own share.
        if (r.width() != m_widget->frameGeometry().width()) m_widget->resize(std::max(1, r.width() - (m_widget->frameGeometry().width() - m_widget->width())), m_widget->height());
    }
    void SetVisible(bool on) override
    {
        if (m_widget) m_widget->setVisible(on);
    }

private:
    QWidget* m_body;
    // Becomes null by itself when the window is destroyed between two layouts, which is why the
    // methods above test it first. The body is a plain pointer and has to outlive this object.
    QPointer<QWidget> m_widget;
};

// The windows of other parts that the panel layout places, by the name it gives them; the window's class is the
// name with a leading "T".
constexpr const char* kLayoutWindowsByClass[] = {"CM93Inspector", "DavodoAIOInspector", "QueryDlg", "PositionDlg", "SarDlg",
                                                 "DbObj",         "RadarDlg",           "Legend",   "AisDbDlg",    "AisListDlg"};

}  // namespace

// Runs in three steps: the present panels and windows are registered under their layout names, the
// state the layout decides by is copied in, and the layout is run. KeepBarsClear follows for the
// windows the layout does not know. Calls made before buildControls has created the layout do
// nothing.
void TForm1::LayoutPanels() {
    if (!m_panelLayout || m_layingOut) return;
    // A window shown by the layout itself comes back here through its opening: that one pass is enough.
    const QScopedValueRollback<bool> once(m_layingOut, true);
    PanelLayout& l = *m_panelLayout;
    // The windows of other parts come and go: registered afresh on every layout.
    m_toolWindows.clear();
    // The names are those the layout knows its windows by. A panel or window that does not exist
    // yet stands here as null and is unregistered by place, so no entry may be left out just
    // because its window is absent.
    const std::pair<const char*, QWidget*> windows[] = {
        {"ToolBar1", ToolBar1}, {"ToolBar2", ToolBar2}, {"MainPanel", MainPanel}, {"MapPanel", MapPanel},
        {"SlavePanel", SlavePanel}, {"pnBrill", pnBrill}, {"PanelMessage", PanelMessage}, {"AlarmList", m_alarmList},
        // The danger list stands in the right-hand stack at the bottom, never over the tool bar.
        {"AlarmDlg", m_antigrounding ? static_cast<QWidget*>(m_antigrounding->dialog()) : nullptr},
        {"SetupPort", m_setupPort}, {"ReplayDlg", m_replayDlg}, {"OffsetPanel", OffsetPanel}, {"pnDR", pnDR},
        {"pnEBL1", pnEBL[0]}, {"pnEBL2", pnEBL[1]}, {"pnVRM1", pnVRM[0]}, {"pnVRM2", pnVRM[1]}, {"pnChkWp", pnChkWp},
        {"F1Panel", F1Panel}, {"RouteBar", m_routeBar ? m_routeBar->bar() : nullptr}, {"WpErrPanel", WpErrPanel},
        {"MarCalc", NavToolWindow("MarCalc")}, {"BrgList", NavToolWindow("BrgList")},
        {"DockingForm", NavToolWindow("DockingForm")}, {"APForm", NavToolWindow("APForm")},
        {"CRoutesDlg", m_planningLinks ? static_cast<QWidget*>(m_planningLinks->dialog()) : nullptr},
        {"TideWin", InfoTideWindow()}, {"NavtexDlg", InfoNavtexWindow()}, {"PiracyInfo", InfoPiracyWindow()},
        {"ScreenDlg", InfoScreenWindow()},
        // The route editor stands at the bottom beside the tool bar, the right-hand stack (the danger list) on it.
        {"WpDlg", m_routeEditing ? m_routeEditing->window("TWpDlg") : nullptr},
        {"SWRoutingDlg", routingWiring() ? static_cast<QWidget*>(routingWiring()->window()) : nullptr},
        // The target window stands at the chart's top-left beside the tool bar, not over the menu bar.
        {"ArpaDlg", m_targetWindows ? m_targetWindows->targetWindow() : nullptr}};
    // Each name has to pass through here on every layout. The wrappers of the last pass were
    // destroyed just above, and the layout is handed plain pointers to them, so a name that was
    // skipped could leave it holding a dead one. The wrappers are allocated singly, so their
    // addresses stay good while the vector grows.
    const auto place = [&](const char* name, QWidget* widget) {
        if (!widget) {
            l.Unregister(name);
            return;
        }
        m_toolWindows.push_back(std::make_unique<WidgetToolWindow>(m_body, widget));
        l.Register(name, m_toolWindows.back().get());
    };
    for (const auto& [name, widget] : windows) place(name, widget);
    // The other windows the layout places, found by their class: each opened where its own code put it, at
    // the main window's left edge, over the side tool bar's buttons.
    for (const char* name : kLayoutWindowsByClass) place(name, QtLanguageTargets::window(std::string("T") + name));
    PanelLayoutState& st = l.state();
    st.TimerEnabled = iTimers1 && iTimers1->enabled(1);
    st.VerticalToolBar = mainWindowState().VerticalToolBar;
    // The body's size stands for the screen here, as the positions of the panels are counted in
    // the body; the size of the main window itself is passed separately below.
    st.ScreenWidth = m_body->width();
    st.ScreenHeight = m_body->height();
    st.MainWindowWidth = width();
    st.MainWindowHeight = height();
    // A calculator that does not exist counts as not being on its first page, and in the same way
    // a missing routing window counts as not showing its request page.
    st.MarCalcFirstPage = NavCalculator() != nullptr && !NavCalculator()->LopPageActive();
    st.SwRoutingRequestPage = routingWiring() != nullptr && routingWiring()->RequestPageActive();
    l.LayoutPanels();
    // Read after the run, as the layout may have set it there. The request is only ever raised
    // here; a request that is already waiting is not taken back by a layout that has no need of
    // it.
    if (st.OverviewFitPending) requestFlags().OverviewFitPending = true;
    // Has to come last, because it corrects the places that the layout has just given as well as
    // those of windows the layout does not know.
    KeepBarsClear();
}

// Goes through the visible top-level windows, works out for each a frame clear of the bars and the
// status line, and moves it only if that differs from where it stands. All rectangles are in
// screen coordinates. The bars are taken one after the other, each working on the frame as the bar
// before it left it.
void TForm1::KeepBarsClear() {
    // The layout places the windows it knows beside the tool bars; any other window opens where its own code
    // puts it, often at the main window's left edge, over the side tool bar. A modal question takes the keys and
    // the pointer while it shows and may stand anywhere, and a window over the whole screen is meant to.
    const QRect main = frameGeometry();
    // Only bars that show take part, so a hidden tool bar leaves its strip free for windows.
    std::vector<QRect> bars;
    for (QWidget* bar : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(ToolBar2)})
        if (bar && bar->isVisible()) bars.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // The windows docked at the bottom end above the status line (the pointer's position, the settings
    // warning, the radar messages), which they would otherwise cover: it belongs to the chart.
    QStatusBar* status = statusBar();
    // Stays an empty rectangle while the status line is hidden, which switches off the test
    // against it further down.
    const QRect line = status && status->isVisible() ? QRect(status->mapToGlobal(QPoint(0, 0)), status->size()) : QRect();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || !WindowClosing::IsOpenedWindowKind(w)) continue;
        // Worked out whole before the window moves: a shown window's new place may arrive later.
        const QRect was = w->frameGeometry();
        QRect f = was;
        // A window counts as covering the screen only when it is at least as wide and as high as
        // the main window. One of full width but less height is still moved off the bars.
        const bool wholeScreen = was.width() >= main.width() && was.height() >= main.height();
        if (!w->isModal() && !wholeScreen)
            for (const QRect& bar : bars) {
                if (!f.intersects(bar)) continue;
                // The shape tells which way to push: a bar taller than wide moves windows
                // sideways, any other moves them up or down. Which half of the main window the
                // bar's centre lies in then decides the side, so a tool bar on the right pushes to
                // the left.
                if (bar.height() > bar.width()) {
                    if (bar.center().x() < main.center().x()) {
                        // A window as wide as the screen is narrowed by the bar's width rather than pushed off it.
                        f.moveLeft(bar.right() + 1);
                        // Example: a bar from 0 to 59, a main window from 0 to 1919 and a window
                        // 1920 wide. The window first moves to 60 and would end at 1979; its right
                        // edge is set back to 1919, which leaves it 1860 wide.
                        if (f.right() > main.right()) f.setRight(main.right());
                    } else {
                        f.moveRight(bar.left() - 1);
                    }
                } else if (bar.center().y() < main.center().y()) {
                    // QRect's bottom is the last row inside, so the row after it is the first free
                    // one: a bar over rows 0 to 23 puts the window's top at 24.
                    f.moveTop(bar.bottom() + 1);
                } else {
                    f.moveBottom(bar.top() - 1);
                }
            }
        // Unlike the tool bars, the status line is kept clear of modal windows too. A window
        // higher than the room above the line stays where it is, since its title bar would
        // otherwise leave the top of the screen. Example: with the line at 1050, a window 400 high
        // that reaches down to 1100 gets its bottom at 1049 and its top at 650.
        if (!line.isEmpty() && f.intersects(line) && f.height() <= line.top()) f.moveBottom(line.top() - 1);
        if (f == was) continue;
        // The window loses as much width as its frame did, because resize does not count the
        // frame. This has to precede the move, and the height is left alone.
        if (f.width() != was.width()) w->resize(std::max(1, w->width() - (was.width() - f.width())), w->height());
        w->move(f.topLeft());
    }
}

namespace {

// A window takes its place as it opens, before it is first drawn: the layout that the main tick runs a moment
// later would otherwise move it (off the status line, into the docked stack), and a click aimed at where it
// opened would land elsewhere.
class WindowOpeningPlacement final : public QObject {
public:
    // Installed on the application object, so it sees the events of every widget and not just the
    // form's. The form is the parent and deletes it, which keeps the reference to the form good.
    explicit WindowOpeningPlacement(TForm1& form) : QObject(&form), m_form(form) { qApp->installEventFilter(this); }
    // When the application object has already gone, qApp is null and there is nothing left to
    // remove the filter from.
    ~WindowOpeningPlacement() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    // Answers false in every case, so the event goes on to its receiver. The type is tested first
    // because this runs for each event of the program.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShowToParent comes after the window's own show handling (which may place it) and before its first paint.
        if (event->type() != QEvent::ShowToParent || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        // Only opened windows matter, and not the main window itself. Before the main window shows
        // there is no screen place to lay them out against, so those are left to the later
        // layouts.
        if (w->isWindow() && w != &m_form && m_form.isVisible() && WindowClosing::IsOpenedWindowKind(w)) m_form.LayoutPanels();
        return false;
    }

private:
    TForm1& m_form;
};

}  // namespace

// The new object belongs to the form, so no pointer is kept. Call this once: each further call
// would add another filter and so another layout for every window that opens.
void TForm1::PlaceWindowsAsTheyOpen() { new WindowOpeningPlacement(*this); }

// Builds the widgets first, then each control object from a set of hooks, and last ties them into
// the main loop. Many hooks name objects that are created further down; that works because hooks
// look them up when called, so none may be called before this method ends. The main panel with its
// vertical layout, the second tool bar, the body and the data panel must exist beforehand.
void TForm1::buildControls() {
    // The controls' program-wide state starts afresh with the window.
    resetScaleControlStateForTesting();
    resetPresentationStateForTesting();
    resetChartLightTablesForTesting();
    resetOverlayButtonsStateForTesting();
    resetMonitorControlStateForTesting();
    resetMessagePanelStateForTesting();
    resetViewChangeValuesForTesting();
    // Has to exist before the first monitor command or brightness step, as sendMonitorCommand and
    // the monitor hooks read through this pointer without testing it.
    m_monitorValues = std::make_unique<MonitorValues>();
    // --- widgets -----------------------------------------------------------------------------------------------
    auto* column = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    auto* row = new QWidget(MainPanel);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    rowLayout->setSpacing(3);
    // Makes one of the two twin scale panels. The text is a placeholder until showScalePanels
    // writes the real scale. The form filters the events of the button, because the change of look
    // under the pointer is handled in controlsEventFilter.
    const auto scalePanel = [this](QWidget* parent, const char* name) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("1:---"));
        b->setMinimumWidth(80);
        b->setAutoRaise(false);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this] {
            ReportOperatorActivity(0);
            m_scale->ZoomPanelClick();
        });
        return b;
    };
    ZoomPanel = scalePanel(row, "ZoomPanel");
    ZoomPanel2 = scalePanel(ToolBar2, "ZoomPanel2");
    ZoomPanel2->hide();
    // The item number is what the handlers receive, so the order of the names carries the meaning
    // and the text is only shown.
    const auto combo = [this](QWidget* parent, const char* name, std::initializer_list<const char*> items) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        for (const char* i : items) c->addItem(QString::fromLatin1(i));
        return c;
    };
    Daylight = combo(row, "Daylight", {"Day", "Dusk", "Night"});
    Daylight2 = combo(ToolBar2, "Daylight2", {"Day", "Dusk", "Night"});
    Daylight2->hide();
    DispMode = combo(row, "DispMode", {"North up", "Course up", "Head up", "Radar 1", "Radar 2"});
    DispMode2 = combo(ToolBar2, "DispMode2", {"North up", "Course up", "Head up", "Radar 1", "Radar 2"});
    DispMode2->hide();
    rowLayout->addWidget(ZoomPanel);
    rowLayout->addWidget(Daylight);
    rowLayout->addWidget(DispMode);
    // Position 1 leaves the column's first entry on top. The check list and the contour row are
    // then inserted at 2 and 3, so these three insertions depend on their order.
    column->insertWidget(1, row);
    // The twin is set before the scheme changes. The monitor control reads the scheme from
    // Daylight alone, so when the choice came from Daylight2 the first combo must already hold it
    // by the time DaylightChange runs.
    for (QComboBox* c : {Daylight, Daylight2}) {
        connect(c, &QComboBox::activated, this, [this, c](int index) {
            QComboBox* twin = c == Daylight ? Daylight2 : Daylight;
            const QSignalBlocker quiet(twin);
            twin->setCurrentIndex(index);
            m_colours->DaylightChange(index);
        });
        c->installEventFilter(this);   // the drop-down shows the brightness panel
    }
    // Works as for the day, dusk and night combos: whichever list is used, the other follows
    // silently and the change is handled once.
    for (QComboBox* c : {DispMode, DispMode2})
        connect(c, &QComboBox::activated, this, [this, c](int index) {
            QComboBox* twin = c == DispMode ? DispMode2 : DispMode;
            const QSignalBlocker quiet(twin);
            twin->setCurrentIndex(index);
            m_colours->DispModeChange(index);
        });

    cklChart = new QListWidget(MainPanel);
    cklChart->setObjectName("cklChart");
    cklChart->setToolTip(QStringLiteral("Select chart objects for display"));
    for (int i = 0; i < kChartItems; ++i) {
        auto* item = new QListWidgetItem(QString::fromLatin1(kChartItemCaptions[i]), cklChart);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // A scrolled list: it keeps a few rows and leaves the rest of the column to the overview.
    cklChart->setMinimumHeight(60);
    cklChart->setMaximumHeight(150);
    cklChart->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Connected only after the rows have been filled, because giving an item its flags and its
    // check state also emits itemChanged. Later changes made by showPresentation are held back by
    // m_showingChecks, so only those of the operator reach ChartItemToggled.
    connect(cklChart, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_showingChecks) return;
        m_presentationControls->ChartItemToggled(cklChart->row(item), item->checkState() == Qt::Checked);
    });
    column->insertWidget(2, cklChart);
    auto* contours = new QWidget(MainPanel);
    auto* contourLayout = new QHBoxLayout(contours);
    contourLayout->setContentsMargins(2, 0, 2, 0);
    btnS52 = new QToolButton(contours);
    btnS52->setObjectName("btnS52");
    btnS52->setText(QStringLiteral("S 52"));
    btnS52->setCheckable(true);
    btnInt1 = new QToolButton(contours);
    btnInt1->setObjectName("btnInt1");
    btnInt1->setText(QStringLiteral("INT 1"));
    btnInt1->setCheckable(true);
    // A checkable button flips by itself when clicked, so a click on the pressed one would leave
    // neither down. showPresentation sets both again from the state, and one of the pair is always
    // down.
    connect(btnS52, &QToolButton::clicked, this, [this] { m_presentationControls->S52Click(true); showPresentation(); });
    connect(btnInt1, &QToolButton::clicked, this, [this] { m_presentationControls->Int1Click(true); showPresentation(); });
    cbSafety = new QComboBox(contours);
    cbSafety->setObjectName("cbSafety");
    // The item number, not the depth, goes to SafetyChange, so the list has to keep the order of
    // kSafetyContours.
    for (int v : kSafetyContours) cbSafety->addItem(QString::number(v) + QStringLiteral(" m"));
    connect(cbSafety, &QComboBox::activated, this, [this](int i) {
        m_presentationControls->SafetyChange(i);
        showPresentation();
    });
    contourLayout->addWidget(btnS52);
    contourLayout->addWidget(btnInt1);
    contourLayout->addWidget(cbSafety);
    column->insertWidget(3, contours);

    // A child of the body outside any layout column: LayoutPanels gives it its place once it
    // shows. It stays hidden until the monitor control or the keypad asks for it.
    pnBrill = new QWidget(m_body);
    pnBrill->setObjectName("pnBrill");
    pnBrill->setAttribute(Qt::WA_StyledBackground);
    auto* brillLayout = new QHBoxLayout(pnBrill);
    brillLayout->addWidget(new QLabel(QStringLiteral("Brill"), pnBrill));
    sBrillVal = new QSlider(Qt::Horizontal, pnBrill);
    sBrillVal->setObjectName("sBrillVal");
    sBrillVal->setRange(0, 10);
    sBrillVal->setTickPosition(QSlider::TicksBelow);
    // sliderMoved is emitted while the operator drags, not when code sets the value. The level
    // written back by ShowSliderPosition therefore does not return here as a new command.
    connect(sBrillVal, &QSlider::sliderMoved, this, [this](int p) { m_monitor->SliderMoved(p); });
    brillLayout->addWidget(sBrillVal);
    auto* cal = new QPushButton(QStringLiteral("Cal"), pnBrill);
    cal->setObjectName("btnBrillCal");
    cal->setToolTip(QStringLiteral("Calibrate"));
    connect(cal, &QPushButton::clicked, this, [this] { m_monitor->BrillCalClick(); });
    brillLayout->addWidget(cal);
    pnBrill->resize(260, 44);
    pnBrill->hide();

    // --- charted lights ---------------------------------------------------------------------------------------
    ChartLightsHooks lh;
    // An item number outside the list is pulled to the nearest end, so -1 reads item 0 and the
    // array is never read beyond its bounds.
    lh.ItemChecked = [](int i) { return presentationState().Checks[static_cast<std::size_t>(std::clamp(i, 0, kChartItems - 1))]; };
    lh.ChartRotation = [] { return mainWindowState().ChartRotation; };
    lh.ChartBoxRect = [] { return viewChangeValues().ChartBoxRect; };
    // While something is being edited on the chart the mouse position is the point of reference,
    // otherwise the own ship's place on the screen.
    lh.ScreenReferencePoint = [] {
        const PixelPoint p = chartInputState().EditBusy ? PixelPoint{chartInputState().ChartMouseX, chartInputState().ChartMouseY} : mainWindowState().own.OwnShipScreenPoint;
        return QPoint(p.x, p.y);
    };
    // The own ship's position while it is valid, else the geographic position at the chart's
    // centre. With no main view the point stays at zero latitude and longitude.
    lh.TestPosition = [this] {
        const MainWindowState& w = mainWindowState();
        if (w.PositionValid) return w.own.OwnShipPos;
        GeoPoint centre{};
        if (m_map) (void)m_map->ScreenToGeoPoint(scaleControlState().ChartCentre, &centre);
        return centre;
    };
    // The view is tested first, so without one the answer is false and the output point is left
    // untouched.
    lh.GeoToScreen = [this](GeoPoint g, QPoint* out) { return m_map && m_map->GeoToScreenPoint(g, out); };
    lh.CameraOn = [] { return bearingToolState().CameraOn; };
    lh.CameraPresent = [] { return CameraControllerFromLibraries().present(); };
    lh.CameraTarget = [this] { return m_input ? m_input->state().CameraTarget : -1; };
    lh.CameraTargetScreen = [] { return overlayContext().state.CameraTargetScreen; };
    lh.SetCameraTexts = [](const std::string& a, const std::string& b) {
        overlayContext().state.CameraObjectText1 = a;
        overlayContext().state.CameraObjectText2 = b;
    };
    lh.BandScaleIndex = [] { return scaleControlState().BandScaleIndex; };
    lh.BearingBtnDown = [this] {
        const QToolButton* b = toolButton("BearingBtn");
        return b && b->isChecked();
    };
    lh.ConnHeight = [] { return static_cast<double>(settingsImage().get(SettingsFields::conn_height)); };
    lh.RequestOverlayRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
    lh.ChartBitmap = [this] { return &ChartBitmap; };
    // The computation takes its output second and returns 0 on success, while the hook takes the
    // output last and returns true on success. Keep this in mind when changing either argument
    // list: bearing and distance are both doubles, and the compiler would not notice a swap.
    lh.DirPos = [](GeoPoint from, double bearing, double distance, GeoPoint* out) { return DirPosComputation(from, out, bearing, distance) == 0; };
    m_lights = std::make_unique<ChartLights>(std::move(lh));

    // --- scale control ------------------------------------------------------------------------------------------
    ScaleControlHooks sh;
    // Both the main chart and the overview have to be usable; one alone is not enough to start
    // changing scales.
    sh.ViewsInitialised = [this] { return m_map && m_mini && m_map->Usable() && m_mini->Usable(); };
    // The view is looked up at each call and may be missing at any time. The scale hooks then
    // answer false, which the scale control has to take as "not done".
    sh.SetMainScale = [this](double scale, std::uint32_t selection) { return m_map && m_map->SetScale(scale, selection); };
    sh.SetOverviewScale = [this](double scale) { return m_mini && m_mini->SetScale(scale, 0); };
    sh.SetCenter = [this](GeoPoint p) { return m_map && m_map->SetCenter(&p); };
    sh.CenterOnScreenPoint = [this](QPoint p) { return m_map && m_map->CenterOnScreenPoint(p); };
    sh.SetBestScale = [this] {
        if (m_map) (void)m_map->SetBestScale(nullptr);
    };
    sh.GetScaleIndication = [this] { return m_map ? m_map->GetScaleIndication() : 2; };
    sh.CompareWithBestScale = [this](GeoPoint p) { return m_map ? m_map->CompareWithBestScale(&p, 2) : 2; };
    // The cells come from the view's cached query, and its count is reduced to whether there were
    // any. False means either no cells or no view.
    sh.QueryCells = [this](std::vector<TMapViewScaleLevel>* out, const GeoPoint* p) {
        return m_map && m_map->QueryCellsCached(out, false, p) != 0;
    };
    sh.LegendDataSets = [this] {
        std::vector<LegendDataSetInfo> sets;
        if (TLegend* legend = Legend())
            for (const TMapLegendData& d : legend->LegendData) sets.push_back({d.isTopCell != 0, d.official != 0, d.band});
        return sets;
    };
    sh.ShowChartMessage = [](int number) { (void)ShowLanguageMessage("C-Map", number, kMessageWarning); };
    sh.BeginUpdate = [this] {
        if (m_map) m_map->BeginUpdate();
    };
    sh.EndUpdate = [this] {
        if (m_map) m_map->EndUpdate(false);
    };
    sh.ReportOperatorActivity = [] { ReportOperatorActivity(0); };
    sh.ReleaseSelectedLights = [this] { m_lights->ReleaseSelections(); };
    sh.ApplyChartPresentation = [this] { m_presentationControls->ApplyChartPresentation(); };
    sh.PresMode = [] { return static_cast<int>(settingsImage().get(SettingsFields::pres_mode)); };
    // Measures along the view's first longitude from one latitude edge to the other, so only the
    // north-south extent counts and the bearing is thrown away. A failed computation gives 0.0,
    // and a caller that divides by the height has to expect that.
    sh.ViewHeightNm = [] {
        const GeoRect& r = viewChangeValues().ViewRect;
        double d = 0, b = 0;
        if (InvPosComputation(GeoPoint{r.lon1, r.lat1}, GeoPoint{r.lon1, r.lat2}, &d, &b) != 0) return 0.0;
        return d;
    };
    // The setting holds hundredths: a stored 600 is a range of 6.0.
    sh.RadarRange = [] { return static_cast<double>(settingsImage().get(SettingsFields::radar_range)) / 100.0; };
    sh.ChartBoxRect = [] { return viewChangeValues().ChartBoxRect; };
    sh.ResortObjectList = [] { objectSelection().RequestResort(); };
    sh.LastMousePoint = [] { return QPoint(chartInputState().ChartMouseX, chartInputState().ChartMouseY); };
    sh.FollowOwnShip = [this](bool headUp) { return FollowOwnShip(headUp); };
    sh.RefreshDisplay = [this] { MapPanel->update(); };
    // The value handed in is not used: the danger search takes its parameters from the form.
    // StoreLookAhead below likewise keeps only the number of the chosen item and drops its second
    // argument.
    sh.SetLookAhead = [this](int) { UpdateOverviewDangerSearchParams(*this); };
    sh.StoreLookAhead = [](int item, int) { settingsImage().set(SettingsFields::safe_fwd, static_cast<std::int16_t>(item)); };
    sh.RadarOrientation = [] { return mainWindowState().ChartOrientationLetter; };
    sh.ArmSettingsSave = [] { mainWindowState().supervision.SettingsSaveCountdown.Arm(2); };
    sh.PositionReceived = [] { return requestFlags().PositionReceived; };
    // Passed as a plain number because showScalePanels also accepts values outside the
    // enumeration, which mean that the present look is kept.
    sh.ShowScalePanels = [this](ScalePanelLook look) { showScalePanels(static_cast<int>(look)); };
    sh.ShowBandButtons = [this] { showBandButtons(); };
    // The zoom frame straight on the chart box's picture (the next composition paints over it): the rectangle,
    // and for a zoom out the lines from the box corners to its corners.
    sh.DrawZoomFrame = [this](const QRect& frame, std::uint32_t colour, bool corners) {
        // Nothing has been composed yet, so there is no picture to draw on.
        if (OverlayBitmap.isNull()) return;
        CanvasState state;
        Canvas canvas(&OverlayBitmap, state);
        canvas.Pen().colour = colour;
        canvas.Pen().width = 2;
        // Without a clear brush the rectangle would be filled and hide the chart inside the frame.
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Rectangle(frame.left(), frame.top(), frame.right(), frame.bottom());
        if (corners) {
            const int w = OverlayBitmap.width(), h = OverlayBitmap.height();
            // Each line runs from a corner of the picture to the same corner of the frame, in the
            // order top left, top right, bottom left, bottom right.
            const std::pair<QPoint, QPoint> lines[] = {{{0, 0}, frame.topLeft()},
                                                       {{w, 0}, frame.topRight()},
                                                       {{0, h}, frame.bottomLeft()},
                                                       {{w, h}, frame.bottomRight()}};
            for (const auto& [from, to] : lines) {
                canvas.MoveTo(from.x(), from.y());
                canvas.LineTo(to.x(), to.y());
            }
        }
        // Drawing changes only the bitmap in memory; this asks for the repaint that brings it onto
        // the screen.
        MapPanel->update();
    };
    sh.HideScrollPanel = [this] {
        // The layout runs again only if the panel was showing, since otherwise no room has been
        // freed.
        if (QWidget* scroll = consoleWindow("pnScroll"); scroll && scroll->isVisible()) {
            scroll->hide();
            LayoutPanels();
        }
    };
    m_scale = std::make_unique<ScaleControl>(std::move(sh));

    // --- colour scheme ------------------------------------------------------------------------------------------
    ColourSchemeHooks ch;
    ch.SystemReady = [] { return mainWindowState().SystemReady; };
    // The route-name panel shows the waypoint's text again on the next monitoring cycle.
    ch.ResetRouteNamePanel = [] { routeMonitor().state.ShownNameWp = -1; };
    ch.SetViewColourScheme = [this](int scheme) { return m_map && m_map->SetColourScheme(scheme); };
    ch.GetColourTable = [this](int scheme, std::array<std::uint8_t, 189>* table) {
        // The scheme is limited to 0 to 2 before it picks the palette type, so a scheme of 5 reads
        // the night table, type 4.
        return m_map && m_map->GetColourTable(kPaletteTypes[std::clamp(scheme, 0, 2)], table);
    };
    ch.PutBrightnessSlider = [this] { m_monitor->PutSliderAtStoredLevel(); };
    ch.SendMonitorCommand = [this](int c) { sendMonitorCommand(c); };
    ch.ConsoleKeyboardPresent = [] { return mainWindowState().ConsoleKeyboardPresent; };
    ch.PutKeyboardString = [this](const std::string& text) {
        if (m_alertOutput) m_alertOutput->keyboard.PutKeyboardString(text);
    };
    // The palette of the scheme is read and stored before the interface colours are built, in that
    // order. If there is no view or the table cannot be read, the interface colours are built all
    // the same. The scheme indexes the palette types directly here, so it has to be 0, 1 or 2.
    ch.BuildUiColourScheme = [this](int scheme) {
        if (m_map) {
            std::array<std::uint8_t, 189> table{};
            if (m_map->GetColourTable(kPaletteTypes[scheme], &table))
                StoreUiPaletteColours(table, scheme, settingsImage().get(SettingsFields::pres_mode) == 1);
        }
        BuildUiColourScheme(scheme);
    };
    // A null image is reported as a null pointer, so the receiver needs only one test.
    ch.SymbolBitmap = [this] { return SymbolBitmap.isNull() ? nullptr : &SymbolBitmap; };
    ch.Int1Presentation = [] { return settingsImage().get(SettingsFields::pres_mode) == 1; };
    // The overlays draw the marks from a 32-bit copy of the recoloured symbol bitmap.
    ch.ApplyTargetMarkColours = [this] {
        if (!SymbolBitmap.isNull()) SymbolPicture = SymbolBitmap.convertToFormat(QImage::Format_RGB32);
        // A shown target window's colour panels follow the new palette (a hidden one paints when shown).
        if (TArpaDlg* target = m_targetWindows ? m_targetWindows->targetWindow() : nullptr; target && target->isVisible())
            target->ApplyMarkColours(true);
    };
    ch.OwnCourse = [] { return mainWindowState().own.OwnCourse; };
    ch.RadarOrientation = [] { return mainWindowState().ChartOrientationLetter; };
    ch.CourseUpReference = [] { return mainWindowState().own.CourseUpReference; };
    // The overlay buttons are created further down in this method; the hook reads the pointer only
    // when it is called.
    ch.SelectRadarCursor = [this](int radar) { m_overlayButtons->ArpaRightClick(radar); };
    ch.SetRotation = [this](double r) {
        if (m_map) (void)m_map->SetRotation(r);
    };
    ch.RedrawOverview = [this] {
        if (m_mini) m_mini->Redraw();
    };
    ch.ForceWindRose = [this] { mainWindowState().supervision.WindDisplaySum = -1.0f; };
    m_colours = std::make_unique<ColourSchemeControls>(std::move(ch));

    // --- presentation ---------------------------------------------------------------------------------------------
    // The supervision's text scale and the overlay buttons release the Std pair.
    const auto releaseStdButtons = [this] {
        for (const char* n : {"StdBtn", "StdBtn2"})
            if (QToolButton* b = toolButton(n)) b->setChecked(false);
    };
    PresentationHooks ph;
    ph.MainViewExists = [this] { return m_map != nullptr; };
    ph.OverviewViewExists = [this] { return m_mini != nullptr; };
    ph.ScaleIndex = [] { return chartDisplayValues().ScaleIndex; };
    ph.OverviewFollowsMain = [] { return mainWindowState().OverviewFollowsMain; };
    ph.PresentationApplied = [](int index) { scaleControlState().LastPresentationScaleIndex = index; };
    ph.BeginMainUpdate = [this] {
        if (m_map) m_map->BeginUpdate();
    };
    ph.EndMainUpdate = [this] {
        if (m_map) m_map->EndUpdate(false);
    };
    ph.BeginOverviewUpdate = [this] {
        if (m_mini) m_mini->BeginUpdate();
    };
    ph.EndOverviewUpdate = [this] {
        if (m_mini) m_mini->EndUpdate(false);
    };
    ph.DefaultSettings = [] {
        TMapViewSettings s;
        MapView::GetDefaultInitialValues(s);
        return s;
    };
    ph.ApplyMainSettings = [this](const TMapViewSettings& s) {
        if (m_map) (void)m_map->ApplyInitialValues(s);
    };
    ph.ApplyOverviewSettings = [this](const TMapViewSettings& s) {
        if (m_mini) (void)m_mini->ApplyInitialValues(s);
    };
    // The category is kept in the form even while there is no main view, so that the rest of the
    // window agrees with the presentation state.
    ph.SetMainDisplayCategory = [this](int c) {
        ChartDisplayCategory = c;
        if (m_map) (void)m_map->SetDisplayCategory(c);
    };
    // Builds the table of object classes to suppress. A negative set sends an empty table, sets 0
    // and 1 go out as they are, and from set 2 on the cable, pipe and SMCFAC entries are
    // overwritten from the two switches. The table is a copy, so the shared sets stay unchanged
    // for the next call.
    ph.SetClassOverrides = [this](int set, bool hideCables, bool hideSmcfac) {
        if (!m_map) return;
        ClassOverrideTable table;
        if (set >= 0) table = ClassOverrideSets()[static_cast<std::size_t>(set)];
        if (set >= 2) {
            // CBLARE, CBLSUB, PIPARE, PIPSOL and SMCFAC.
            for (const std::int32_t c : {20, 22, 92, 94})
                table.entries[static_cast<std::size_t>(ClassOverridePosition(c) - 1)] = hideCables ? -1 : 0;
            table.entries[static_cast<std::size_t>(ClassOverridePosition(128) - 1)] = hideSmcfac ? -1 : 0;
        }
        m_map->SetClassOverrides(&table);
    };
    ph.EngineVersion = [] { return ChartEngineVersion; };
    ph.SetMainDisplayFlags = [this](const std::array<std::uint8_t, 9>& f) {
        if (m_map) m_map->SetDisplayFlags(&f);
    };
    ph.SetOverviewDisplayFlags = [this](const std::array<std::uint8_t, 9>& f) {
        if (m_mini) m_mini->SetDisplayFlags(&f);
    };
    ph.UseS52Main = [this](bool s52) {
        if (m_map) (void)m_map->UseS52Presentation(s52);
    };
    ph.UseS52Overview = [this](bool s52) {
        if (m_mini) (void)m_mini->UseS52Presentation(s52);
    };
    ph.Now = [] { return oleNow(); };
    ph.AlarmManagerExists = [] { return GetAlarmManager() != nullptr; };
    ph.RaiseAlert = [](int source, int alert) {
        if (AlarmManager* a = GetAlarmManager()) a->RaiseAlert(source, alert, "");
    };
    ph.ClearAlert = [](int source, int alert) {
        if (AlarmManager* a = GetAlarmManager()) (void)a->ClearAlert(source, alert);
    };
    ph.ChartUsageMode = [] { return scaleControlState().ChartUsageMode; };
    ph.ResetChartChangeSeconds = [] { mainWindowState().supervision.ChartChangeSeconds = 0; };
    ph.ArmSettingsApply = [](int s) { mainWindowState().supervision.SettingsApplyDelay.Arm(s); };
    ph.ArmSettingsSave = [](int s) { mainWindowState().supervision.SettingsSaveCountdown.Arm(s); };
    ph.ArrangeChartSetButtons = [this] { ArrangeChartSetButtons(); };
    ph.RequestPaletteChange = [] { requestFlags().PaletteChangePending = true; };
    // Matters only while the radar picture is on. The highlight is set again to its present
    // position, because that step is what carries the new panel colour through to the radar.
    ph.RadarColourPanel = [this](bool s52) {
        if (overlayButtonsState().RadarDown) {
            overlayButtonsState().RadarColourPanel = s52 ? kRadarColourGreen : kRadarColourFuchsia;
            m_overlayButtons->RadarHiLiChanged(overlayButtonsState().RadarHiLiPosition);
        }
    };
    ph.RequestRouteChecks = [] { requestFlags().DangerCheckPending = true; };
    // The sector value is not used here either; the search parameters are worked out from the
    // form, as for the look-ahead.
    ph.SetDangerSector = [this](double) { UpdateOverviewDangerSearchParams(*this); };
    ph.ShowChecks = [this] { showPresentation(); };
    // The world-dangers switch checks the routes again (the route check of the route monitoring).
    ph.StartRouteCheck = [this] {
        // The hook belongs to the supervision and may be empty; calling an empty function object
        // would throw. It is looked up at each use, so it may be filled in after this method has
        // run.
        if (const auto& start = supervision().hooks().StartRouteCheck) start();
    };
    ph.ResetToStandardDisplay = [this] { ResetToStandardDisplay(); };
    ph.ReleaseStdButtons = releaseStdButtons;
    ph.AlwaysShowSafeHazards = [] { return settingsImage().get(SettingsFields::always_show_safe_hazards); };
    // The route editor's ETA window (OLE dates).
    ph.RouteEtaWindow = [](double* from, double* to) { return from && to && userObjects().GetEtaWindow(*from, *to); };
    ph.HideViewingGroups = [] {
        if (QWidget* w = QtLanguageTargets::window("TViewGroupsDlg"); w && w->isVisible()) w->hide();
    };
    ph.RefreshViewingGroups = [] {
        if (auto* w = qobject_cast<TViewGroupsDlg*>(QtLanguageTargets::window("TViewGroupsDlg")); w && w->isVisible()) w->FormShow();
    };
    // The supplementary-data window follows the presentation (S-52 locks the private sets) and refills when shown.
    ph.RefillSupplementaryWindow = [] {
        auto* dialog = qobject_cast<TSupplementaryDlg*>(QtLanguageTargets::window("TSupplementaryDlg"));
        if (dialog == nullptr) return;
        // Set for a hidden window too, so that it is right when the window is next shown. Only the
        // refill waits for the window to be visible.
        dialog->S52Mode = !presentationState().Int1;
        if (dialog->isVisible()) dialog->cmbDatabaseChange();
    };
    // Sets 185, 193, 198 and 229 of the private databases: off (not stored) in the S-52 presentation, restored
    // from the stored choice in INT 1; the piracy window goes with set 229.
    ph.SwitchSupplementaryData = [this](bool s52) {
        if (!m_mapManager) return;
        bool piracyOn = false;
        for (const char* name : {"Professional+", "JeppesenPRIMAR"}) {
            if (!m_mapManager->HasBase(name)) continue;
            // Restoring comes first in the condition, so it is carried out for all four sets; with
            // the test for 229 in front, the other three would not be restored. piracyOn becomes
            // true once restoring set 229 succeeds in at least one of the databases.
            for (const std::int32_t set : {185, 193, 198, 229}) {
                if (s52) (void)m_mapManager->SetSupplementaryDataVisible(name, set, false, false);
                else if (m_mapManager->RestoreSupplementaryData(name, set) && set == 229) piracyOn = true;
            }
        }
        // In S-52 the window is hidden. In INT 1 it is shown only if set 229 came back, so a
        // choice to keep that set off does not open it.
        if (QWidget* piracy = QtLanguageTargets::window("TPiracyInfo")) {
            if (s52 && piracy->isVisible()) piracy->hide();
            else if (!s52 && piracyOn) piracy->show();
        }
    };
    ph.RestoreS63Supplementary = [this] { restoreStoredOverlaySwitch(); };
    ph.ResetTargetDialogColours = [this] {
        TArpaDlg* dialog = m_targetWindows ? m_targetWindows->targetWindow() : nullptr;
        if (dialog && dialog->isVisible()) dialog->ShowTarget();
    };
    // The choice is stored even when there is no antigrounding part to receive it at once.
    ph.SetWorldDangers = [this](bool world) {
        settingsImage().set(SettingsFields::ag_world, world);
        if (m_antigrounding) m_antigrounding->SetWorldDangers(world);
    };
    ph.SetChartTextSize = [this](int size) {
        if (m_map) m_map->RefreshManagerViews(size, size);
    };
    m_presentationControls = std::make_unique<PresentationControls>(std::move(ph));

    // --- monitor ---------------------------------------------------------------------------------------------------
    MonitorControlHooks mh;
    // Gives out a reference to the form's values, not a copy. ReloadMonitorConfig below therefore
    // assigns into the same object and does not replace it, which would leave a reference held
    // elsewhere pointing at freed memory.
    mh.Values = [this]() -> MonitorValues& { return *m_monitorValues; };
    mh.SendMonitorCommand = [this](int c) { sendMonitorCommand(c); };
    mh.MonitorPortEnabled = [] { return settingsImage().sensorSlot(30).port > 0; };
    mh.ColourScheme = [this] { return Daylight->currentIndex(); };
    // Raised after being shown, so that it lies above the chart and the other panels of the body;
    // the layout then gives it its place.
    mh.ShowBrightnessPanel = [this] {
        pnBrill->show();
        pnBrill->raise();
        LayoutPanels();
    };
    mh.ShowSliderPosition = [this](int p) {
        const QSignalBlocker quiet(sBrillVal);
        sBrillVal->setValue(p);
        sBrillVal->setStyleSheet(QStringLiteral("QSlider::handle { background: %1; }").arg(colourCss(monitorControlState().SliderPointerColour)));
    };
    mh.KeypadKind3Present = [] { return mainWindowState().KeypadKind3Present; };
    mh.StandbyChecked = [] { return mainWindowState().NoAlarmChecked; };
    mh.StationNetworkPresent = [] { return mainWindowState().StationNetworkPresent; };
    // Stops the calling thread for a tenth of a second; on the interface thread no painting or
    // input is handled in that time.
    mh.WaitBetweenCalibration = [] { QThread::msleep(100); };
    // The auxiliary list: the monitor file read again, the station state bits, the status export, F1/F2.
    mh.ReloadMonitorConfig = [this] {
        // The file is read into the settings first, then the monitor values are made from those
        // settings. The other way round they would still show the old configuration.
        const MainWindowState& w = mainWindowState();
        ReadMonitorConfig(settingsImage(), mainSettings(), w.ScreenWidth, w.ScreenHeight);
        *m_monitorValues = MonitorValuesFromSettings(settingsImage(), mainSettings());
    };
    // Only the two lowest bits are kept: a word of 7 is stored as 3, and 4 as 0.
    mh.StoreStationStateWord = [](int word) { settingsImage().set(SettingsFields::station_state, static_cast<std::uint8_t>(word & 3)); };
    mh.StartDatabaseExport = [] {
        if (auto* dialog = qobject_cast<TdlgDBexport*>(QtLanguageTargets::window("TdlgDBexport"))) dialog->StartExport();
    };
    mh.ShowFunctionKeyPanel = [this] {
        if (m_settingsTabs) m_settingsTabs->ShowFunctionKeyPanel();
    };
    mh.SelectAuxItem0 = [this] {
        monitorControlState().AuxItem = 0;
        if (cmbAux) cmbAux->setCurrentIndex(0);
    };
    // The reset at the top of this method has cleared the control's state, so the stored bits are
    // put back before the monitor control is made.
    monitorControlState().StationStateWord = settingsImage().get(SettingsFields::station_state) & 3;
    m_monitor = std::make_unique<MonitorControl>(std::move(mh));

    // --- overlay buttons ---------------------------------------------------------------------------------------------
    OverlayButtonsHooks oh;
    oh.ReleaseStdButtons = releaseStdButtons;
    oh.ReportOperatorActivity = [] { ReportOperatorActivity(0); };
    oh.RequestOverlayRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
    oh.LayoutPanels = [this] { LayoutPanels(); };
    oh.Int1Presentation = [] { return settingsImage().get(SettingsFields::pres_mode) == 1; };
    // A negative number marks a source that is not set. Switching makes sense only with a source
    // to switch to and the own one to come back to, so both are needed.
    oh.VideoSourcesConfigured = [] {
        const MonitorControlState& s = monitorControlState();
        return s.OtherVideoSources[0] >= 0 && s.OwnVideoSource >= 0;
    };
    // The result is copied into the form, because the weather wiring asks the form and not the
    // monitor control whether the video has been switched.
    oh.SwitchMonitorVideoInput = [this](int i) {
        m_monitor->SwitchMonitorVideoInput(i);
        MonitorVideoSwitched = monitorControlState().VideoSwitched;
    };
    oh.ClearRadarCursorRange = [] { requestFlags().OverlayRedrawRequest = true; };
    oh.AisVesselWatch = [] { return mainSettings().ais_vessel_watch; };
    oh.AlarmManagerExists = [] { return GetAlarmManager() != nullptr; };
    oh.ClearAlert = [](int source, int alert) {
        if (AlarmManager* a = GetAlarmManager()) (void)a->ClearAlert(source, alert, nullptr, true);
    };
    oh.StoreRadarSettings = [] {
        const OverlayButtonsState& s = overlayButtonsState();
        SettingsImage& img = settingsImage();
        img.set(SettingsFields::radar_multicol, s.RadarMultiColour);
        img.set(SettingsFields::radar_hicol, s.RadarHighColour);
        img.set(SettingsFields::radar_transp, static_cast<std::int32_t>(s.RadarTransp));
        img.set(SettingsFields::radar_cursor2, s.RadarCursor2);
    };
    // The radar panel's and the keypad's highlight and opacity steps reach the radar overlay.
    const auto radarManager = [this]() -> targets::RadarManager3* { return m_radar ? m_radar->Manager() : nullptr; };
    // The lookup function is a local of this method, so the hooks hold copies of it; a reference
    // would be dead once the method returns. The manager itself is fetched at every call and may
    // be missing, in which case the radar steps have no effect.
    oh.RadarManagerExists = [radarManager] { return radarManager() != nullptr; };
    oh.SetRadarHighlight = [radarManager](bool on) {
        if (targets::RadarManager3* m = radarManager()) m->SetHighlight(on);
    };
    oh.SetRadarUseColourFile = [radarManager](bool on) {
        if (targets::RadarManager3* m = radarManager()) m->SetUseColourFile(on);
    };
    oh.SetRadarTransparency = [radarManager](double factor) {
        // The factor is limited to 1.0 from above, so a step that computes 1.3 is passed on as
        // 1.0.
        if (targets::RadarManager3* m = radarManager()) m->SetTransparency(static_cast<float>(std::min(1.0, factor)));
    };
    // The weather buttons: the time offset of the ship's time zone, then the weather window.
    m_weatherWiring = std::make_unique<MainWindowWeather>(*this);
    // Adds the weather hooks to the same set, so it has to happen before the set is moved into the
    // overlay buttons. The time zone is passed as a function and is therefore read when it is
    // needed, not now.
    m_weatherWiring->installButtonHooks(oh, [] { return static_cast<std::int32_t>(settingsImage().get(SettingsFields::time_zone)); });
    oh.StartRadarOverlay = [this] {
        if (m_radar) (void)m_radar->RadarExecute(true);
    };
    oh.StopRadarOverlay = [this] {
        // The overlay is stopped first and the buttons are let up afterwards, so they also come up
        // when the stop did not start from a click on them.
        if (m_radar) (void)m_radar->RadarExecute(false);
        for (const char* name : {"RadarBtn", "RadarBtn2"})
            if (QToolButton* b = toolButton(name)) {
                const QSignalBlocker quiet(b);
                b->setChecked(false);
            }
        if (RadarBtn) RadarBtn->setChecked(false);
    };
    oh.HideQueryWindows = [] {
        userObjects().HideObjectProperties();
        catalogueWindows().HideChartInspector();
        catalogueWindows().HideAioInspector();
    };
    oh.TrackBtnDown = [this] {
        const QToolButton* b = toolButton("TrackBtn");
        return b != nullptr && b->isChecked();
    };
    // The target window's target (its table record), while the window shows.
    const auto shownTarget = [this]() -> const Arpa_typ* {
        const TArpaDlg* dialog = m_targetWindows ? m_targetWindows->targetWindow() : nullptr;
        const int slot = targetTable().SelectedTarget;
        // A hidden window counts as having no target even though the table still remembers the
        // selection. The slot is checked before it is used as an index, as it can be negative when
        // nothing is selected.
        if (dialog == nullptr || !dialog->isVisible() || slot < 0 || slot > kTargetSlotCount) return nullptr;
        return &targetTable()[slot];
    };
    oh.ShownTargetId = [shownTarget] { return shownTarget() ? shownTarget()->id : -1; };
    oh.ShownTargetKind = [shownTarget] { return shownTarget() ? static_cast<int>(shownTarget()->kind) : -1; };
    oh.HideTargetWindow = [this] {
        if (TArpaDlg* dialog = m_targetWindows ? m_targetWindows->targetWindow() : nullptr) dialog->Hide();
    };
    oh.ComputeAntennaOffsets = [] { ComputeAntennaOffsets(); };
    // Goes the same way as a right click on the AIS button, which toggles the list; the wanted
    // state that is passed in is not used.
    oh.ToggleAisList = [this](bool) {
        if (m_targetWindows) m_targetWindows->AisBtnMouseDown(Qt::RightButton);
    };
    m_overlayButtons = std::make_unique<OverlayButtons>(std::move(oh));

    // --- message panel and layout -----------------------------------------------------------------------------------
    PanelMessage = new QFrame(m_body);
    PanelMessage->setObjectName("PanelMessage");
    PanelMessage->setFrameShape(QFrame::Panel);
    PanelMessage->setFrameShadow(QFrame::Raised);
    PanelMessage->setAutoFillBackground(true);
    // The labels and buttons of this panel have no layout object. Show places them one by one from
    // the message panel's state, so a new element has to be placed there as well.
    PanelMessageLine1 = new QLabel(PanelMessage);
    PanelMessageLine1->setObjectName("PanelMessageLine1");
    PanelMessageLine2 = new QLabel(PanelMessage);
    PanelMessageLine2->setObjectName("PanelMessageLine2");
    PanelMessageButton1 = new QPushButton(PanelMessage);
    PanelMessageButton1->setObjectName("PanelMessageButton1");
    PanelMessageButton2 = new QPushButton(PanelMessage);
    PanelMessageButton2->setObjectName("PanelMessageButton2");
    connect(PanelMessageButton1, &QPushButton::clicked, this, [this] { m_messagePanel->Button1Click(); });
    connect(PanelMessageButton2, &QPushButton::clicked, this, [this] { m_messagePanel->Button2Click(); });
    PanelMessage->hide();
    MessagePanelHooks msg;
    // Carries the whole message state over to the widgets: texts, places and which parts show.
    // Left, width and height come from the state, but the vertical position stays where it is, as
    // the message state does not hold one.
    msg.Show = [this] {
        const MessagePanelState& m = messagePanelState();
        PanelMessage->setGeometry(m.Left, PanelMessage->y(), m.Width, m.Height);
        const Qt::Alignment a = m.Centred ? Qt::AlignHCenter : Qt::AlignLeft;
        PanelMessageLine1->setText(QString::fromStdString(m.Line1));
        PanelMessageLine1->setAlignment(a | Qt::AlignVCenter);
        // The text starts 8 pixels from the left and ends 8 before the buttons. With ButtonLeft at
        // 300 it is 284 wide and ends at 292.
        PanelMessageLine1->setGeometry(8, m.Line1Top, m.ButtonLeft - 16, 22);
        PanelMessageLine2->setText(QString::fromStdString(m.Line2));
        PanelMessageLine2->setAlignment(a | Qt::AlignVCenter);
        PanelMessageLine2->setGeometry(8, m.Line2Top, m.ButtonLeft - 16, 22);
        PanelMessageLine2->setVisible(m.Line2Visible);
        PanelMessageButton1->setText(QString::fromStdString(m.Button1Caption));
        PanelMessageButton1->setGeometry(m.ButtonLeft, m.Button1Top, m.ButtonWidth, 25);
        PanelMessageButton1->setVisible(m.Button1Visible);
        PanelMessageButton2->setText(QString::fromStdString(m.Button2Caption));
        PanelMessageButton2->setGeometry(m.ButtonLeft, m.Button2Top, m.ButtonWidth, 25);
        PanelMessageButton2->setVisible(m.Button2Visible);
        PanelMessage->show();
        PanelMessage->raise();
    };
    msg.Hide = [this] { PanelMessage->hide(); };
    msg.ApplyStyle = [this](int style) {
        const UiColourSet& ui = UiColourScheme();
        if (style == 0) PanelMessage->setStyleSheet(QString());
        else {
            // Style 1 takes pair 10 and any other style but 0 takes pair 12. The colours are read
            // when the style is applied, so a later change of scheme needs the style applied
            // again.
            const UiColourPair& p = ui.AlertPairs[style == 1 ? 10 : 12];
            PanelMessage->setStyleSheet(QStringLiteral("QFrame#PanelMessage { background: %1; } QLabel { color: %2; }")
                                            .arg(colourCss(p.Background), colourCss(p.Text)));
        }
    };
    msg.LayoutPanels = [this] { LayoutPanels(); };
    // With the main panel hidden the free room reaches to the window's right edge, so the window's
    // width stands in for the panel's left side.
    msg.MainPanelLeft = [this] { return MainPanel->isVisible() ? MainPanel->x() : width(); };
    msg.ToolBar2Width = [this] { return ToolBar2->isVisible() ? ToolBar2->width() : 0; };
    // The answers of the synchronizer, the routing window and the chart loader.
    m_routing = std::make_unique<RoutingWiring>(*this);
    msg.RoutingWindowExists = [] { return routingWiring() != nullptr; };
    msg.ActivateImportedRoute = [] {
        if (RoutingWiring* w = routingWiring()) w->ActivateImportedRoute();
    };
    m_messagePanel = std::make_unique<MessagePanel>(std::move(msg));
    // From here on LayoutPanels has an effect; it returns at once while this pointer is null.
    m_panelLayout = std::make_unique<PanelLayout>();

    // --- the view-change step --------------------------------------------------------------------------------------
    ViewChangeHooks vh;
    // Starts at (0, 0) because the chart is addressed in coordinates of its own box, not in those
    // of the window around it.
    vh.ChartBoxRect = [this] { return QRect(QPoint(0, 0), MapPanel->size()); };
    vh.ScreenRectToGeo = [this](const QRect& r, GeoRect* out) {
        // The right and bottom edges are counted one past the last pixel. QRect's own right()
        // would be one less: a box 800 wide from 0 has right() 799, but 800 is wanted here.
        return m_map && m_map->ScreenRectToGeo(WinRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, out);
    };
    vh.ScreenToGeo = [this](QPoint p, GeoPoint* out) { return m_map && m_map->ScreenToGeoPoint(p, out); };
    vh.GetScale = [this] { return m_map ? m_map->GetScale() : 0.0; };
    vh.StationLinkLoaded = [] { return mainWindowState().StationLinkLoaded; };
    vh.AfterPaletteRead = [this] {
        // The interface colours (BuildUiColourScheme) have asked the tick for the indicators and glyphs.
        showScalePanels(-1);
        showBandButtons();
        PassPaletteToChartLoader(*this, paletteColours().ColourScheme);
        // The notice picture is shaded for the new palette.
        if (AioNoticesWindow* notices = aioNoticesWindow()) notices->LoadPicture();
    };
    // Rows 10 to 13 of the check list are the light sectors, light texts, flashing and reacting
    // sectors. Any one of them needs the light records; with all four off the fetch can be spared.
    vh.LightsWanted = [] {
        const auto& c = presentationState().Checks;
        return c[10] || c[11] || c[12] || c[13];
    };
    vh.FetchLights = [this] {
        ChartLightTables& t = chartLightTables();
        // Both counts are cleared before anything can fail, so a missing view leaves empty tables
        // and not the lights of the previous view. They are cleared again after a failed fetch,
        // which may have written them already.
        t.LightCount = 0;
        t.LabelCount = 0;
        if (!m_map) return;
        if (!m_map->GetLights(t.LightRecords.data(), &t.LightCount, &t.LightTexts, t.LightLabelSlots.data(), &t.LabelCount, 2.0f)) {
            t.LightCount = 0;
            t.LabelCount = 0;
        }
        // The marks of the fetched records start at zero, whatever the array held at those places
        // before.
        for (int i = 0; i < t.LightCount; ++i) t.LightRecords[static_cast<std::size_t>(i)].mark1 = t.LightRecords[static_cast<std::size_t>(i)].mark2 = 0;
    };
    vh.RefreshChartView = [this] { RefreshChartView(); };
    vh.RefreshDisplay = [this](bool full) { RefreshDisplay(full); };
    vh.RepaintMapBox = [this] { MapPanel->update(); };
    // The cursor is placed in screen coordinates, so the middle of the chart box is converted
    // first. The shift halves and rounds down: 801 pixels give 400.
    vh.PointerToChartCentre = [this] { QCursor::setPos(MapPanel->mapToGlobal(QPoint(MapPanel->width() >> 1, MapPanel->height() >> 1))); };
    vh.Int1Presentation = [] { return settingsImage().get(SettingsFields::pres_mode) != 0; };
    vh.RefreshLegend = [this] { RefreshLegendData(); };
    vh.AlarmManagerExists = [] { return GetAlarmManager() != nullptr; };
    vh.RaiseAlert = [](int source, int alert) {
        if (AlarmManager* a = GetAlarmManager()) a->RaiseAlert(source, alert, "");
    };
    vh.ClearAlert = [](int source, int alert) {
        if (AlarmManager* a = GetAlarmManager()) (void)a->ClearAlert(source, alert, nullptr, true);
    };
    vh.WeatherDownloadArea = [this](const GeoRect& view) {
        if (WeatherWiring* w = weatherWiring()) w->DownloadAreaFromView(view);
    };
    // The station link's area: the box the other station shows, and the largest scale it draws.
    vh.PutStationLimit = [](std::int32_t n, std::int32_t south, std::int32_t w, std::int32_t e, std::int32_t limit) {
        // The link library is optional, so both the library and its function have to be there
        // before the call; without them the limit is not sent.
        const auto& libs = keyboard::optionalLibraries();
        if (libs.stationLink && libs.TPutLimit) libs.TPutLimit(n, south, w, e, limit);
    };
    vh.ShowRadarCycleTime = [this] {
        if (m_radar) m_radar->ShowCycleTime();
    };
    vh.EnableDataSetList = [this] {
        if (cklDataSet && !cklDataSet->isEnabled()) cklDataSet->setEnabled(true);
    };
    // Takes references to the scale and colour controls, so it is made after both, and neither may
    // be replaced while it lives.
    m_viewChange = std::make_unique<ViewChangeStep>(std::move(vh), *m_scale, *m_colours);

    // --- the console keypad's brilliance and radar keys act on these controls ---
    if (m_alertOutput) wireKeypadControls();

    // --- into the main loop ------------------------------------------------------------------------------------------
    MainTickHooks& t = mainTick().hooks();
    // The picture is updated after the step, so that the repaint shows the new view.
    t.ViewChangeStep = [this] {
        m_viewChange->Run();
        MapPanel->update();
    };
    t.SetChartScale = [this](bool keepBand) { m_scale->SetChartScale(keepBand); };
    // Narrower than LightsWanted: only flashing and reacting sectors need steady redrawing, and
    // the base display set shows neither.
    t.LightsShown = [] {
        const auto& c = presentationState().Checks;
        return (c[12] || c[13]) && presentationState().Set != DisplaySet::Base;
    };
    // Draws straight onto the finished overlay picture without composing it again, which keeps a
    // flash step cheap.
    t.FlashLights = [this] {
        if (OverlayBitmap.isNull()) return;
        CanvasState state;
        Canvas canvas(&OverlayBitmap, state);
        m_lights->FlashLights(canvas, QPoint());
        MapPanel->update();
    };
    t.ApplyChartPresentation = [this] { m_presentationControls->ApplyChartPresentation(); };
    t.ColourSchemeItemCount = [this] { return Daylight->count(); };
    // Clearing and refilling a combo changes its current item several times. The signals are
    // blocked for that, and the present scheme is then selected again. The names must keep the
    // order given when the combos were built.
    t.RefillColourSchemeLists = [this](int scheme) {
        for (QComboBox* c : {Daylight, Daylight2}) {
            const QSignalBlocker quiet(c);
            c->clear();
            for (const char* item : {"Day", "Dusk", "Night"}) c->addItem(QString::fromLatin1(item));
            c->setCurrentIndex(scheme);
        }
    };
    supervision().hooks().ApplyChartPresentation = [this] { m_presentationControls->ApplyChartPresentation(); };
    supervision().hooks().ApplySettingsAgain = [this] {
        m_presentationControls->ApplySettingsAgain(settingsImage().get(SettingsFields::ResFactMap));
    };
    supervision().hooks().DrawWindRose = [this] {
        // The button's caption is the record of the choice: "R" means relative wind, anything else
        // true wind. A hidden panel is not drawn.
        if (dataPanelWidget->WindPanelX->isVisible()) DrawWindRose(dataPanelWidget->btnTR->text() == QLatin1String("R"));
    };
    // The enlarged wind panel's arrows are the data column's (buildDataColumn); a new T/R choice is drawn at once.
    connect(dataPanelWidget->btnTR, &QToolButton::clicked, this, [this] {
        // The caption still shows the choice before the click, so anything but "R" now becomes
        // relative. A click on "T" therefore sets "R" and draws the relative wind.
        const bool relative = dataPanelWidget->btnTR->text() != QLatin1String("R");
        dataPanelWidget->btnTR->setText(relative ? QStringLiteral("R") : QStringLiteral("T"));
        mainWindowState().supervision.WindDisplaySum = -1.0f;
        DrawWindRose(relative);
    });
    supervision().hooks().UpdateMessageCountdown = [this](int s) { m_messagePanel->UpdateMessageCountdown(s); };
    supervision().hooks().HideMessagePanel = [this] { m_messagePanel->HideMessagePanel(); };
    supervision().hooks().ExpireMessageCountdown = [this] { m_messagePanel->ExpireMessageCountdown(); };
    supervision().hooks().RestoreEditBoxes = [this] {
        // The route editor's own fields are put back first, then the check-waypoint speed, and
        // last the keyboard focus. The focus is recognised by object name, so renaming one of
        // those boxes means changing the list below too.
        m_routeEditing->RestoreDialogEdits();
        if (pnChkWp && !pnChkWp->isHidden()) pnChkWp->RestoreSpeedText();
        // A main-window box that kept the keyboard focus gives it back to the chart.
        if (const QWidget* focus = QApplication::focusWidget()) {
            static const QStringList kFocusBoxes = {"edDraught", "edWheelover", "edDRcrs", "edDRspd", "edChkWp"};
            if (kFocusBoxes.contains(focus->objectName())) MapPanel->setFocus();
        }
    };
    secondaryTimers().hooks().UpdateScaleBands = [this] {
        // The bands have to be worked out before the buttons are shown, which read their state
        // from the scale control.
        m_scale->UpdateScaleBands();
        showBandButtons();
    };
}

// Picks the reading, the colours and the heading and has the picture drawn by the function of the
// same name outside the class. Relative wind uses the angle to the ship, true wind its direction.
void TForm1::DrawWindRose(bool relative) {
    if (!dataPanelWidget) return;
    const OwnShipState& s = ownShipState();
    const WindReading wind = relative ? WindReading{s.relativeWindSpeed, s.relativeWindAngle}
                                      : WindReading{s.trueWindSpeed, s.trueWindDirection};
    ColourValue face = UiColourScheme().sys(SysColour::BtnFace), text = UiColourScheme().sys(SysColour::WindowText);
    // Equal face and text colours would make the rose unreadable and are taken as the sign that no
    // scheme is set.
    if (face == text) {
        // No interface colours built yet: the day look.
        face = 0xF0F0F0;
        text = 0;
    }
    // The namespace has to be written out, as the member's name hides the free function. The
    // heading goes in as radians: 90 degrees become about 1.571.
    const QImage rose = orveld::DrawWindRose(wind, relative, mainWindowState().WindKnots, paletteColours().ColourScheme,
                                             s.heading * M_PI / 180.0, kWindArrowColour, face, text);
    dataPanelWidget->pbWind->setImage(rose);
}

// Starts from the values the link already holds, replaces the slider brightness and the two video
// sources, hands the set back and only then sends. Sending first would use the old brightness.
// Nothing happens while there is no alert output, which owns the link.
void TForm1::sendMonitorCommand(int command) {
    if (!m_alertOutput) return;
    MonitorLink& link = m_alertOutput->wiring.monitor();
    MonitorValues v = link.Values();
    v.sliderBrightness = m_monitorValues->sliderBrightness;
    v.ecdis_video_source = monitorControlState().OwnVideoSource;
    v.otherVideoSource = m_monitorValues->otherVideoSource;
    link.SetValues(v);
    link.SendMonitorCommand(command);
}

// Gives both twin panels the same text, look and hint. A number that is none of the four looks,
// such as -1, refreshes the text and the hint and leaves the present style.
void TForm1::showScalePanels(int look) {
    const ScaleControlState& s = scaleControlState();
    const UiColourSet& ui = UiColourScheme();
    QString css;
    // The bevel in the scheme's shadow colour: a fixed grey frame stays light at night.
    const QString bevel = colourCss(ui.sys(SysColour::BtnShadow));
    switch (look) {
    case static_cast<int>(ScalePanelLook::BandScale):
        css = QStringLiteral("QToolButton { border: 2px outset %1; }").arg(bevel);
        break;
    case static_cast<int>(ScalePanelLook::Matching):
        // The arguments go to the placeholders by number, not by place in the text: the background
        // is %1, the text colour %2 and the bevel %3, although %3 is written first. The overscale
        // look differs only in taking colour pair 2.
        css = QStringLiteral("QToolButton { border: 2px inset %3; background: %1; color: %2; }")
                  .arg(colourCss(ui.StatePairs[1].Background), colourCss(ui.StatePairs[1].Text), bevel);
        break;
    case static_cast<int>(ScalePanelLook::Overscale):
        css = QStringLiteral("QToolButton { border: 2px inset %3; background: %1; color: %2; }")
                  .arg(colourCss(ui.StatePairs[2].Background), colourCss(ui.StatePairs[2].Text), bevel);
        break;
    case static_cast<int>(ScalePanelLook::Neutral):
        css = QStringLiteral("QToolButton { border: 2px inset %1; }").arg(bevel);
        break;
    default: css = ZoomPanel->styleSheet(); break;
    }
    for (QToolButton* p : {ZoomPanel, ZoomPanel2}) {
        p->setText(QString::fromStdString(s.ScalePanelText.empty() ? std::string("1:---") : s.ScalePanelText));
        p->setStyleSheet(css);
        p->setToolTip(QString::fromStdString(s.ZoomPanelHint));
    }
}

// Each band has two buttons, one per tool bar, the second named with a trailing "2", as in "Wbtn"
// and "Wbtn2". A button that does not exist is passed over.
void TForm1::showBandButtons() {
    const ScaleControlState& s = scaleControlState();
    const int selected = mainWindowState().SelectedBand;
    static const char* const names[kScaleBands] = {"Wbtn", "Abtn", "Bbtn", "Cbtn", "Dbtn", "Ebtn", "Fbtn", "Gbtn"};
    for (int b = 0; b < kScaleBands; ++b) {
        const auto i = static_cast<std::size_t>(b);
        for (const std::string& name : {std::string(names[b]), std::string(names[b]) + "2"}) {
            QToolButton* button = toolButton(name);
            if (!button) continue;
            // Band 0 can be pressed at all times; the others only while charts are available for
            // them.
            button->setEnabled(b == 0 || s.BandAvailable[i]);
            // One band at a time is down. A selection outside 1 to 7 falls back to band 0: 3
            // presses "Cbtn", while 9 or -1 presses "Wbtn".
            button->setChecked(b == (selected >= 1 && selected <= 7 ? selected : 0));
            button->setToolTip(QString::fromStdString(s.BandHints[i].empty() ? std::string(ScaleBands()[i].hint) : s.BandHints[i]));
            // Bands with official data at the query point are marked like their "with data" images.
            button->setStyleSheet(s.BandHasData[i] && s.BandAvailable[i] ? QStringLiteral("QToolButton { font-weight: bold; }") : QString());
        }
    }
}

// Copies the presentation state to the widgets, never the other way, so it can be called after any
// change. Setting flags and check marks emits itemChanged just as a click does; without the flag
// raised around the loop each row would be handled as an operator's choice.
void TForm1::showPresentation() {
    const PresentationState& p = presentationState();
    m_showingChecks = true;
    for (int i = 0; i < kChartItems && i < cklChart->count(); ++i) {
        QListWidgetItem* item = cklChart->item(i);
        item->setCheckState(p.Checks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
        // A locked item keeps its tick in view but loses the enabled flag, so it is greyed and
        // cannot be clicked.
        item->setFlags(p.Disabled[static_cast<std::size_t>(i)] ? Qt::ItemIsUserCheckable : (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    }
    m_showingChecks = false;
    btnS52->setChecked(!p.Int1);
    btnInt1->setChecked(p.Int1);
    {
        const QSignalBlocker quiet(cbSafety);
        cbSafety->setCurrentIndex(p.SafetyItem);
    }
    ChartDisplayCategory = p.DisplayCategory;
    for (const char* n : {"StdBtn", "StdBtn2"})
        if (QToolButton* b = toolButton(n)) b->setChecked(p.StdDown);
    for (const char* n : {"UserBtn", "UserBtn2"})
        if (QToolButton* b = toolButton(n)) b->setChecked(p.UserDown);
    // Std shows the standard display: the display menu names it, not the user set chosen before.
    if (p.StdDown && rbStd) rbStd->setChecked(true);
}

// Answers false on every path, so the widgets still handle their own events and the combo opens as
// usual.
bool TForm1::controlsEventFilter(QObject* watched, QEvent* event) {
    // The form is installed as filter on the panels before the scale control is created, so events
    // can arrive while there is none yet.
    if (!m_scale) return false;
    if ((watched == ZoomPanel || watched == ZoomPanel2) && event->type() == QEvent::Enter) {
        m_scale->ZoomPanelMouseMove();
        return false;
    }
    // Acts only if the hover look is on. The flag is cleared before the panel is updated, so that
    // the update draws the normal look.
    if ((watched == ZoomPanel || watched == ZoomPanel2) && event->type() == QEvent::Leave && scaleControlState().ZoomPanelHover) {
        scaleControlState().ZoomPanelHover = false;
        m_scale->UpdateScalePanel(false);
        return false;
    }
    if ((watched == Daylight || watched == Daylight2) && event->type() == QEvent::MouseButtonPress) m_monitor->DaylightDropDown();
    return false;
}

// Lets the console keypad drive the same controls as the mouse. The getters read the controls'
// state at each call, so a step starts from the present position even when the slider was moved by
// hand. The caller has to make sure that the alert output exists.
void TForm1::wireKeypadControls() {
    KeyboardWiring& k = m_alertOutput->keyboard;
    k.brillPanelVisible = [this] { return pnBrill && pnBrill->isVisible(); };
    k.daylightDropDown = [this] { m_monitor->DaylightDropDown(); };
    k.brillPosition = [] { return monitorControlState().SliderPosition; };
    k.setBrillPosition = [this](int p) {
        // The control takes the position first, and the slider is then set from the control's
        // state and not from p. It so shows the level really taken, even if that differs from the
        // one asked for.
        m_monitor->SliderMoved(p);
        const QSignalBlocker quiet(sBrillVal);
        sBrillVal->setValue(monitorControlState().SliderPosition);
    };
    k.radarPanelVisible = [] { return overlayButtonsState().RadarPanelVisible; };
    k.radarTransPosition = [] { return overlayButtonsState().RadarTransPosition; };
    k.setRadarTransPosition = [this](int p) { m_overlayButtons->RadarTransChanged(p); };
    k.radarHiLiPosition = [] { return overlayButtonsState().RadarHiLiPosition; };
    k.handleConsoleKey = [this](int code, int value) { HandleConsoleKey(code, value); };

}

}  // namespace orveld
