/*
 * Positions the program's windows and panels by name, reading and writing their geometry through
 * the pointers in m_windows. LayoutPanels works from the screen's edges inwards: top band, left
 * and right columns, then the stacks that grow up from the bottom, each step using edges the
 * earlier ones have set. ArrangeDataPanels first settles which data panels show and then stacks
 * them downwards with a running y. Both take their screen size and modes from m_state and mark the
 * overview fit as pending there.
 */
#include "chartprogram/mainwindow/PanelLayout.h"

#include <algorithm>

#include <initializer_list>

namespace orveld {

// Gives null for an unregistered name. The setters then do nothing and the readers report a hidden
// window or an empty rectangle, so a layout pass needs no check for windows that do not exist.
IToolWindow* PanelLayout::Find(const std::string& name) const
{
    const auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->second;
}

bool PanelLayout::visible(const std::string& name) const
{
    const IToolWindow* w = Find(name);
    return w != nullptr && w->Visible();
}

QRect PanelLayout::rect(const std::string& name) const
{
    // A hidden window still returns its real geometry, so callers that want it to take no room
    // test visible() first.
    const IToolWindow* w = Find(name);
    return w != nullptr ? w->Geometry() : QRect();
}

void PanelLayout::setLeft(const std::string& name, int left)
{
    if (IToolWindow* w = Find(name)) {
        QRect r = w->Geometry();
        r.moveLeft(left);
        w->SetGeometry(r);
    }
}

void PanelLayout::setTop(const std::string& name, int top)
{
    if (IToolWindow* w = Find(name)) {
        QRect r = w->Geometry();
        r.moveTop(top);
        w->SetGeometry(r);
    }
}

void PanelLayout::setWidth(const std::string& name, int width)
{
    if (IToolWindow* w = Find(name)) {
        QRect r = w->Geometry();
        // QRect::setWidth keeps the left edge and moves the right one; the same holds for top and
        // bottom in setHeight.
        r.setWidth(width);
        w->SetGeometry(r);
    }
}

void PanelLayout::setHeight(const std::string& name, int height)
{
    if (IToolWindow* w = Find(name)) {
        QRect r = w->Geometry();
        r.setHeight(height);
        w->SetGeometry(r);
    }
}

void PanelLayout::setVisible(const std::string& name, bool on)
{
    if (IToolWindow* w = Find(name)) w->SetVisible(on);
}

void PanelLayout::LayoutPanels()
{
    PanelLayoutState& st = m_state;
    if (!st.TimerEnabled) return;
    const auto each = [](std::initializer_list<const char*> names, auto&& f) {
        for (const char* n : names) f(std::string(n));
    };
    // 2. Top band.
    const int t = visible("ToolBar1") && !st.VerticalToolBar ? rect("ToolBar1").height() : 0;
    each({"PositionDlg", "ArpaDlg", "SarDlg", "DbObj", "RouteBar", "SymbBar", "LineBar", "MainPanel", "SlavePanel", "F1Panel",
          "pnBrgHint", "pnBrill", "pnChartTimer", "CRoutesDlg"},
         [&](const std::string& n) { setTop(n, t); });
    // On its request page this window belongs to the top band and the left column; otherwise it is
    // laid out with the bottom windows, from l2 and with width w.
    if (st.SwRoutingRequestPage) setTop("SWRoutingDlg", t);
    setHeight("MainPanel", st.ScreenHeight - t);
    st.OverviewFitPending = true;
    // 3. Right-hand stack under the tool bar.
    const int y = t + (visible("SlavePanel") ? rect("SlavePanel").height() : 0);
    setTop("OffsetPanel", y);
    // Reads back the top just set for OffsetPanel, so the order matters. With y = 140 and a
    // visible OffsetPanel 60 high, pnDR goes to 200; with pnDR hidden, the three panels below it
    // start at 200 as well.
    setTop("pnDR", rect("OffsetPanel").top() + (visible("OffsetPanel") ? rect("OffsetPanel").height() : 0));
    const int etaTop = rect("pnDR").top() + (visible("pnDR") ? rect("pnDR").height() : 0);
    setTop("EtaPanel", etaTop);
    setTop("CpaPanel", etaTop);
    setTop("pnChkWp", etaTop);
    // 4. Left edge.
    const int l0 = st.VerticalToolBar && visible("ToolBar2") ? rect("ToolBar2").width() : 0;
    each({"RouteBar", "SymbBar", "LineBar"}, [&](const std::string& n) { setLeft(n, l0); });
    // 5. Left column.
    const bool bars = visible("RouteBar") || visible("SymbBar") || visible("LineBar");
    // RouteBar's width stands for whichever of the three bars is visible.
    const int l1 = l0 + (bars ? rect("RouteBar").width() : 0);
    // The heading window stands at the left edge under the bars; one that reaches up beside a bar's buttons
    // (a long route bar on a screen of 1080 lines) would cover its last ones, and stands beside the bar instead.
    int barsBottom = 0;
    for (const char* n : {"RouteBar", "SymbBar", "LineBar"})
        if (visible(n)) barsBottom = std::max(barsBottom, rect(n).top() + rect(n).height());
    const int dockLeft = bars && visible("DockingForm") && rect("DockingForm").top() < barsBottom ? l1 : l0;
    setLeft("DockingForm", dockLeft);
    each({"PositionDlg", "ArpaDlg", "SarDlg", "DbObj", "F1Panel", "pnBrgHint", "pnBrill", "pnChartTimer", "SymbSelection", "CRoutesDlg"},
         [&](const std::string& n) { setLeft(n, l1); });
    if (st.SwRoutingRequestPage) setLeft("SWRoutingDlg", l1);
    // Needs the top and left set above, because it only corrects a position that leaves the chart
    // area.
    KeepFormInChartArea("CRoutesDlg");
    // 6. Bottom windows' left.
    const int dock = visible("DockingForm") ? rect("DockingForm").width() - 10 : 0;
    // The bottom windows overlap the docking window by 10 pixels: with dockLeft 50 and a width of
    // 210, dock is 200 and l2 is 250. Without a docking window they start at l0, not at l1.
    const int l2 = (dock > 0 ? dockLeft : l0) + dock;
    each({"CM93Inspector", "DavodoAIOInspector", "QueryDlg", "WpDlg", "NavtexDlg", "TideWin", "RadarDlg", "pnEBL1", "pnEBL2", "pnRadar"},
         [&](const std::string& n) { setLeft(n, l2); });
    if (!st.SwRoutingRequestPage) setLeft("SWRoutingDlg", l2);
    if (st.MarCalcFirstPage) setLeft("MarCalc", l2);
    setLeft("pnRadarMsg", l2 + (visible("pnRadar") ? rect("pnRadar").width() : 0));
    // 7. Right column.
    int r = visible("MainPanel") ? rect("MainPanel").left() : st.ScreenWidth;
    each({"OffsetPanel", "pnDR", "EtaPanel", "CpaPanel"}, [&](const std::string& n) { setLeft(n, r - rect(n).width()); });
    // Moves the two panels left to make room for pnChkWp at the right edge. The shift does not add
    // up over repeated passes, because both were placed afresh from r just before. With r = 1600,
    // a 200 wide EtaPanel and cw = 150, EtaPanel goes from 1400 to 1250 and pnChkWp to 1450.
    if (visible("pnChkWp")) {
        const int cw = rect("pnChkWp").width();
        setLeft("EtaPanel", rect("EtaPanel").left() - cw);
        setLeft("CpaPanel", rect("CpaPanel").left() - cw);
        setLeft("pnChkWp", r - cw);
    }
    each({"Legend", "ReplayDlg", "AisDbDlg", "BrgList", "AisListDlg", "AlarmDlg", "AlarmList", "SetupPort"},
         [&](const std::string& n) { setLeft(n, r - rect(n).width()); });
    // Lowering r only now means that the VRM panels and the bottom windows' widths leave room for
    // APForm, while the windows placed above keep the old right edge.
    if (visible("APForm")) {
        r -= rect("APForm").width();
        setLeft("APForm", r);
    }
    setLeft("pnVRM1", r - rect("pnVRM1").width());
    setLeft("pnVRM2", r - rect("pnVRM2").width());
    // 8. Widths of the bottom windows.
    const int w = r - (st.VerticalToolBar ? rect("ToolBar2").width() : 0) - dock - (dock > 0 ? dockLeft - l0 : 0);
    each({"CM93Inspector", "DavodoAIOInspector", "QueryDlg", "WpDlg", "NavtexDlg"}, [&](const std::string& n) { setWidth(n, w); });
    if (!st.SwRoutingRequestPage) setWidth("SWRoutingDlg", w);
    if (visible("WeatherDlg2") && st.WeatherGraph) setWidth("WeatherDlg2", w);
    // Relies on the width having just been reset to w; otherwise the inspector would shrink
    // further at each pass.
    if (visible("AlarmDlg") || visible("AlarmList")) setWidth("CM93Inspector", rect("CM93Inspector").width() - rect("AlarmDlg").width());
    // 9. Bottom base.
    int b = st.ScreenHeight;
    // Only the first branch that applies raises the base, so one bottom window counts even if
    // several are visible. On a screen 1080 high, a QueryDlg of 200 gives b = 880.
    if (visible("QueryDlg")) b -= rect("QueryDlg").height();
    else if (visible("CM93Inspector") && exists("AlarmDlg") && exists("AlarmList") && !visible("AlarmDlg") && !visible("AlarmList"))
        b -= rect("CM93Inspector").height();
    else if (visible("DavodoAIOInspector")) b -= rect("DavodoAIOInspector").height();
    else if (visible("WpDlg")) b -= rect("WpDlg").height();
    else if (visible("WeatherDlg2") && st.WeatherPageButtonDown) b -= rect("WeatherDlg2").height();
    else if (visible("PiracyInfo")) b -= rect("PiracyInfo").height();
    if (visible("PanelMessage")) setTop("PanelMessage", b - rect("PanelMessage").height());
    // 10. Left-bottom stack.
    int u = b;
    // Stacks upwards from the base, TideWin lowest; hidden windows take no room. With b = 880, a
    // TideWin of 200 stands at 680, and with pnEBL2 hidden a pnEBL1 of 60 stands at 620.
    for (const char* n : {"TideWin", "pnEBL2", "pnEBL1"})
        if (visible(n)) {
            u -= rect(n).height();
            setTop(n, u);
        }
    setTop("pnRadar", u - rect("pnRadar").height());
    setTop("pnRadarMsg", u - rect("pnRadarMsg").height());
    // 11. Right-bottom stack.
    int v = b;
    // When both alert windows show, only the list is stacked here; the dialog is set on top of it
    // further down.
    if (exists("AlarmList") && visible("AlarmList")) {
        v -= rect("AlarmList").height();
        setTop("AlarmList", v);
    } else if (exists("AlarmDlg") && visible("AlarmDlg")) {
        v -= rect("AlarmDlg").height();
        setTop("AlarmDlg", v);
    }
    for (const char* n : {"pnVRM2", "pnVRM1", "AlarmOffPanel", "WpErrPanel"})
        if (visible(n)) {
            v -= rect(n).height();
            setTop(n, v);
        }
    // 12. Window centre and the scroll panel.
    st.WindowCentre = QPoint((st.MainWindowWidth + 1) >> 1, (st.MainWindowHeight + 1) >> 1);
    setLeft("pnScroll", st.WindowCentre.x() - 65);
    setTop("pnScroll", st.WindowCentre.y() - 65);
    // 14. The alert dialog right on top of the list.
    if (visible("AlarmList") && visible("AlarmDlg")) setTop("AlarmDlg", rect("AlarmList").top() - rect("AlarmDlg").height());
    // The right column's windows keep their own top, but one that reaches down into the right-bottom stack
    // would cover the alert list or the VRM panels (and be covered): it stands on the stack instead.
    int stackTop = v;
    if (visible("AlarmList") && visible("AlarmDlg")) stackTop = std::min(stackTop, rect("AlarmDlg").top());
    // Each window that is moved becomes the new stack top for the next; one that ends above the
    // stack stays put and does not count. With stackTop 680, a BrgList from 400 to 750 moves to
    // 330, and the next window must then end by 330. The limit t keeps a tall window from going
    // above the tool bar's lower edge.
    for (const char* n : {"BrgList", "AisListDlg", "AisDbDlg", "ReplayDlg", "Legend", "SetupPort"})
        if (visible(n) && stackTop < b && rect(n).top() + rect(n).height() > stackTop) {
            setTop(n, std::max(t, stackTop - rect(n).height()));
            stackTop = rect(n).top();
        }
}

// Type 1, 2 or 3 swaps the small depth, wind or drift panel for its large one; another value keeps
// the large panels that are already open, provided their sensor is present.
void PanelLayout::ArrangeDataPanels(int type, const DataPanelSensors& sensors)
{
    // 2.
    if (!sensors.wind) setVisible("WindPanelX", false);
    if (!sensors.drift) setVisible("DriftPanelX", false);
    // The small panels show only where the large one does not, so the large ones without a sensor
    // must be hidden before this.
    setVisible("DepthPanel", !visible("DepthPanelX"));
    setVisible("WindPanel", sensors.wind && !visible("WindPanelX"));
    setVisible("DriftPanel", sensors.drift && !visible("DriftPanelX"));
    // The RidEzevuzu button is the way to the planning application: shown while it is installed.
    setVisible("RidEzevuzuPanel", sensors.planningStation);
    setVisible("RidEzevuzuBevel", false);
    // 3.
    if (type == 1) {
        setVisible("DepthPanel", false);
        setVisible("DepthPanelX", true);
    } else if (type == 2) {
        setVisible("WindPanel", false);
        setVisible("WindPanelX", true);
    } else if (type == 3) {
        setVisible("DriftPanel", false);
        setVisible("DriftPanelX", true);
    }
    // 4.
    setVisible("DepthBevel", true);
    setVisible("WindBevel", sensors.wind);
    setVisible("DriftBevel", sensors.drift);
    // 5.
    int y = 0;
    if (visible("GpsPanelX")) {
        y = rect("GpsPanelX").top() + rect("GpsPanelX").height();
    } else {
        const bool small = m_state.ScreenHeight <= 1024 && visible("WpPanel") && visible("ToolDlg");
        setHeight("GpsPanel", small ? 149 : 179);
        y = rect("GpsPanel").top() + rect("GpsPanel").height();
    }
    // Advances y by the panel's height whether it is visible or not, so callers test visibility
    // where a hidden panel must leave no gap.
    const auto place = [&](const std::string& n) {
        setTop(n, y);
        y += rect(n).height();
    };
    place("BearingBevel");
    // The first visible cursor panel wins. CursPanelY is the fallback without a test, so this
    // section takes up room in each case.
    std::string curs = "CursPanelY";
    for (const char* n : {"CursPanel", "CursPanelB", "CursPanelX"})
        if (visible(n)) {
            curs = n;
            break;
        }
    place(curs);
    place("CursorBevel");
    // Unlike the cursor panels there is no fallback: an empty name drops the whole section with
    // its bevel.
    std::string brg;
    for (const char* n : {"BrgPanel", "BrgPanelX", "BrgPanelY"})
        if (visible(n)) {
            brg = n;
            break;
        }
    if (!brg.empty()) {
        place(brg);
        setVisible("EblBevel", true);
        place("EblBevel");
    } else {
        setVisible("EblBevel", false);
    }
    if (visible("RoutePanel")) {
        setVisible("RouteBevel", true);
        place("RoutePanel");
        place("RouteBevel");
    } else {
        setVisible("RouteBevel", false);
    }
    // 6.
    const auto group = [&](const char* small, const char* large, const char* bevel) {
        // The steps are fixed at 28 and 166 and do not follow the panels' heights. From y = 500 a
        // small panel puts the bevel at 528 and y at 532. With neither panel shown, the bevel goes
        // to 496 and y returns to 500, so the group takes no room.
        if (visible(small)) {
            setTop(small, y);
            y += 28;
        } else if (visible(large)) {
            setTop(large, y);
            y += 166;
        } else {
            y -= 4;
        }
        setTop(bevel, y);
        y += 4;
    };
    group("DepthPanel", "DepthPanelX", "DepthBevel");
    group("WindPanel", "WindPanelX", "WindBevel");
    group("DriftPanel", "DriftPanelX", "DriftBevel");
    // 7.
    if (visible("RidEzevuzuPanel")) {
        setTop("RidEzevuzuPanel", y);
        y += 44;
    } else {
        y -= 4;
    }
    setTop("RidEzevuzuBevel", y);
    m_state.OverviewFitPending = true;
}

void PanelLayout::KeepFormInChartArea(const std::string& name)
{
    IToolWindow* f = Find(name);
    if (f == nullptr || !f->Visible()) return;
    QRect r = f->Geometry();
    const QRect map = rect("MapPanel");
    if (r.top() < map.top()) r.moveTop(map.top());
    if (r.left() < map.left()) r.moveLeft(map.left());
    const QRect main = rect("MainPanel");
    // The left position at which the form's right edge meets MainPanel. With MainPanel at 1500, a
    // form 400 wide gets x = 1100 and is moved there if it stands further right. One 1600 wide
    // gives -100 and is cut to a width of 1500 instead.
    const int x = main.left() - r.width();
    if (visible("MainPanel")) {
        if (x < 0) r.setWidth(main.left());
        else if (x < r.left()) r.moveLeft(x);
    }
    f->SetGeometry(r);
}

}  // namespace orveld
