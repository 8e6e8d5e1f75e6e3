// The route tool bar's rules over an in-memory object store and a recording host, and one run of delete and
// undo through the real object database.
#include "chartprogram/mainwindow/RouteBar.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/overlays/RouteStore.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/userobjects/tests/UserDataTestSupport.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orveld {
namespace {

// Records hold positions in 1/600000 degree: 59.5 degrees is 35700000, and 180 degrees is
// 108000000, well inside 32 bits. Rounding to the nearest unit, not truncating, lets a position go
// through both conversions and come back unchanged.
std::int32_t recordUnits(std::int32_t engine) { return static_cast<std::int32_t>(std::lround(nrm2deg(engine) * 600000.0)); }
std::int32_t engineUnits(std::int32_t record) { return deg2nrm(record / 600000.0); }

// The object store in memory: object records, points and info texts by key; the route load of the drawing
// walk (code 502) fills EditedRoute from the stored points; the snapshot is kept in memory.
class FakeRouteStore final : public UserObjects {
public:
    // Objects are keyed by kind and id, points and texts by owner and sequence number, with
    // sequences counted from 1.
    std::map<std::pair<std::uint16_t, std::uint32_t>, UserObjectRecord> objects;
    std::map<std::pair<std::uint32_t, std::uint16_t>, UserPointRecord> points;
    std::map<std::pair<std::uint32_t, std::uint16_t>, std::string> infos;
    std::map<std::uint32_t, std::string> tickets;   // {SW} of a route
    // The first route stored in a new fixture gets 1000; the one-click test relies on that number.
    std::uint32_t nextId = 1000;
    // Counts changes made through the UserObjects interface. storeRoute fills the maps directly,
    // so preparing a test leaves this at 0.
    int writes = 0;
    // Counts route loads with code 502, so a test can show that a buffer was never read back from
    // the store.
    int loads = 0;
    std::vector<std::string> snapshots;              // operations written
    std::vector<WP_typ> snapshotWaypoints;
    std::uint32_t snapshotId = 0;
    std::string snapshotName;
    bool snapshotRestored = false;
    bool failImport = false;
    int listings = 0;

    // Puts a route straight into the maps and returns its id. Each pair is longitude first, then
    // latitude. remarks may be shorter than the route; a missing or empty one leaves no text
    // entry.
    std::uint32_t storeRoute(const std::vector<std::pair<double, double>>& lonLat, const std::string& name,
                             std::vector<std::string> remarks = {}) {
        const std::uint32_t id = nextId++;
        UserObjectRecord r;
        r.setKind(kObjectRoute);
        r.setId(id);
        r.setName(name);
        r.setPointCount(static_cast<std::uint16_t>(lonLat.size()));
        objects[{kObjectRoute, id}] = r;
        for (std::size_t i = 0; i < lonLat.size(); ++i) {
            UserPointRecord p;
            p.setOwner(id);
            p.setSequence(static_cast<std::uint16_t>(i + 1));
            p.setLatitude(static_cast<std::int32_t>(std::lround(lonLat[i].second * 600000.0)));
            p.setLongitude(static_cast<std::int32_t>(std::lround(lonLat[i].first * 600000.0)));
            points[{id, static_cast<std::uint16_t>(i + 1)}] = p;
            if (i < remarks.size() && !remarks[i].empty()) infos[{id, static_cast<std::uint16_t>(i + 1)}] = remarks[i];
        }
        return id;
    }
    [[nodiscard]] bool hasRoute(std::uint32_t id) const { return objects.count({kObjectRoute, id}) != 0; }
    // Counts the points really stored, independent of the point count in the object record.
    [[nodiscard]] int pointCount(std::uint32_t id) const {
        int n = 0;
        for (const auto& [key, p] : points) n += key.first == id ? 1 : 0;
        return n;
    }

    bool ReadObjectRecord(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) override {
        const auto it = objects.find({kind, id});
        if (it == objects.end()) return false;
        out = it->second;
        return true;
    }
    // Returns 0 for success, as AddPointRecord does; the bool of the Rewrite methods runs the
    // other way.
    int AddObjectRecord(UserObjectRecord& record, bool) override {
        ++writes;
        objects[{record.kind(), record.id()}] = record;
        return 0;
    }
    bool RewriteObjectRecord(const UserObjectRecord& record) override {
        ++writes;
        objects[{record.kind(), record.id()}] = record;
        return true;
    }
    bool ReadPointRecord(std::uint32_t owner, std::uint16_t sequence, UserPointRecord& out) override {
        const auto it = points.find({owner, sequence});
        if (it == points.end()) return false;
        out = it->second;
        return true;
    }
    int AddPointRecord(const UserPointRecord& point) override {
        ++writes;
        points[{point.owner(), point.sequence()}] = point;
        return 0;
    }
    // Goes through AddPointRecord, which overwrites an existing key, so a rewrite is counted as
    // one write.
    bool RewritePointRecord(const UserPointRecord& point) override { return AddPointRecord(point) == 0; }
    bool WriteInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view text) override {
        ++writes;
        infos[{owner, sequence}] = std::string(text);
        return true;
    }
    bool ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags) override {
        const auto it = tickets.find(routeId);
        if (it == tickets.end()) return false;
        tags.serviceRouteId = it->second;
        return true;
    }
    std::uint32_t AllocateObjectId(int) override { return nextId++; }
    // Removes the object together with all points and texts of that owner, so pointCount gives 0
    // afterwards. It counts as a single write however many entries go.
    void DeleteUserObject(int kind, std::uint32_t id) override {
        ++writes;
        objects.erase({static_cast<std::uint16_t>(kind), id});
        std::erase_if(points, [id](const auto& e) { return e.first.first == id; });
        std::erase_if(infos, [id](const auto& e) { return e.first.first == id; });
    }
    // Loads a route into whichever buffer EditedRoute() points at when called. It sets count,
    // waypoints, name and reload but neither id nor state; the caller has to set those.
    void DrawUserObject(QPainter*, int code, bool, std::uint32_t id) override {
        if (code != 502) return;
        ++loads;
        R_typ& r = *EditedRoute();
        r.count = 0;
        // Walks the sequence numbers upwards from 1 and stops at the first gap or when the buffer
        // is full, so points behind a gap would not be loaded.
        for (std::uint16_t k = 1; points.count({id, k}) != 0 && k <= kMaxRouteWaypoints; ++k) {
            const UserPointRecord& p = points[{id, k}];
            const int slot = RouteInStoredOrder() ? k - 1 : 0;
            // A fresh waypoint for each point, so one without a stored text gets an empty remark
            // and not the text of what was in the slot before.
            WP_typ w;
            w.pos = GeoPoint{engineUnits(p.longitude()), engineUnits(p.latitude())};
            const auto info = infos.find({id, k});
            if (info != infos.end()) w.remark = info->second;
            if (RouteInStoredOrder()) r.wp[std::size_t(slot)] = w;
            else {
                // Reversed order: everything loaded so far moves up one slot and the new point
                // goes to the front. Points A, B, C give A, then B A, then C B A. The loop runs
                // from the top down so that no entry is overwritten before it is moved.
                for (int j = r.count; j > 0; --j) r.wp[std::size_t(j)] = r.wp[std::size_t(j - 1)];
                r.wp[0] = w;
            }
            ++r.count;
        }
        const auto o = objects.find({kObjectRoute, id});
        if (o != objects.end()) {
            const std::string name = o->second.name();
            // Clearing the whole array and copying at most one byte less than its size keeps the
            // name terminated and leaves no rest of a longer, older name.
            std::memset(r.name, 0, sizeof r.name);
            std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
        }
        r.reload = 0;
    }
    void SaveRouteSnapshot(int, std::string_view operation) override {
        const R_typ& r = *EditedRoute();
        // An empty buffer or one with fewer than two waypoints makes no snapshot, and an earlier
        // snapshot stays as it is.
        if (r.id == 0 || r.count <= 1) return;
        snapshots.emplace_back(operation);
        snapshotId = r.id;
        const std::string name(r.name, strnlen(r.name, sizeof r.name));
        // A name containing "id: " counts as no name, so the snapshot keeps an empty one.
        snapshotName = name.find("id: ") != std::string::npos ? std::string() : name;
        // The waypoints are copied by value because the buffer is often emptied right after, as in
        // a delete.
        snapshotWaypoints.assign(r.wp.begin(), r.wp.begin() + r.count);
        // A new snapshot can be undone again, whatever happened to the one before.
        snapshotRestored = false;
    }
    // present depends only on whether a snapshot was ever written; operation is the latest one,
    // while id, name and waypoints belong to that same last save.
    RouteSnapshotInfo ReadRouteSnapshot() override {
        RouteSnapshotInfo i;
        i.present = !snapshots.empty();
        i.id = snapshotId;
        i.name = snapshotName;
        i.operation = snapshots.empty() ? std::string() : snapshots.back();
        i.restored = snapshotRestored;
        return i;
    }
    // Stores the snapshot as a new route with a new id and only then deletes the old one. With
    // failImport set it returns 0 and fills error before anything has changed, so the old route
    // survives a failure.
    std::uint32_t RestoreRouteSnapshot(std::uint32_t oldId, std::string& error) override {
        if (failImport) {
            error = "import failed";
            return 0;
        }
        std::vector<std::pair<double, double>> lonLat;
        std::vector<std::string> remarks;
        for (const WP_typ& w : snapshotWaypoints) {
            // Goes from engine units to record units and then to degrees; storeRoute rounds back
            // to the same record units, so no position drifts during an undo.
            lonLat.emplace_back(recordUnits(w.pos.x) / 600000.0, recordUnits(w.pos.y) / 600000.0);
            remarks.push_back(w.remark);
        }
        const std::uint32_t id = storeRoute(lonLat, snapshotName, remarks);
        DeleteUserObject(kObjectRoute, oldId);
        // Fills the id only in an empty buffer. After a delete this selects the restored route; a
        // buffer that still holds a route is left to the caller.
        if (EditedRoute()->id == 0) EditedRoute()->id = id;
        return id;
    }
    bool MarkRouteSnapshotRestored() override { return snapshotRestored = true; }
    bool WriteRouteListing() override { return ++listings, true; }
};

// What the bar did to windows, and the answers it gets.
class RecordingHost final : public RouteBarHost {
public:
    // The one answer for both kinds of question, Yes/No and OK/Cancel; it applies until the test
    // changes it.
    bool answer = true;
    bool releaseAgrees = true;
    bool listShows = false;
    bool listSelection = false;
    bool editorShows = false;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    int releases = 0, activations = 0, listOks = 0, listSelects = 0, checks = 0;
    bool barVisible = false;
    bool listingShown = false;
    bool trackButtonDisabled = false;

    bool AskYesNo(const std::string& text, const std::string& caption) override {
        // Caption and text are joined with "|" so that a test can compare both in one string;
        // messages are kept in the same form.
        questions.push_back(caption + "|" + text);
        return answer;
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override { return AskYesNo(text, caption); }
    void ShowMessage(const std::string& text, const std::string& caption) override { messages.push_back(caption + "|" + text); }
    std::string AuxText(int n) const override { return "aux " + std::to_string(n); }
    bool DeselectMonitoredRoute() override {
        // A refused request is counted as well, so releases tells how often the bar asked, not how
        // often a route was released.
        ++releases;
        // A refusal returns before anything is touched, so the monitored route, the count-down and
        // RouteActivated all keep their values.
        if (!releaseAgrees) return false;
        // As route monitoring does: the monitored route is released and the hand-over armed.
        Route1().id = 0;
        Route1().state = 0;
        mainWindowState().supervision.RouteChangeCountdown = 3;
        mainWindowState().RouteActivated = false;
        return true;
    }
    void ActivateRoute() override { ++activations; }
    void DisableTrackButton() override { trackButtonDisabled = true; }
    void StartRouteCheck() override { ++checks; }
    void SetBarVisible(bool visible) override { barVisible = visible; }
    bool ObjectListShows() const override { return listShows; }
    bool ObjectListHasSelection() const override { return listSelection; }
    // Only counted: the list still reports itself as shown afterwards, so a test can press a
    // button again with the list open.
    void ObjectListOk() override { ++listOks; }
    void ObjectListSelect(bool) override { ++listSelects; }
    // Showing the list also changes what ObjectListShows answers next. Tests of a second press
    // depend on this, since the bar behaves differently while the list is open.
    void ShowObjectList(bool visible) override { listShows = visible; }
    bool RouteEditorShows() const override { return editorShows; }
    void ShowRouteListing(bool visible) override { listingShown = visible; }
};


// Every field of two buffers, waypoint texts included.
void ExpectSameRoute(const R_typ& a, const R_typ& b) {
    EXPECT_EQ(a.id, b.id);
    // The names are character arrays; making strings of them compares the text up to the
    // terminator and not the addresses.
    EXPECT_EQ(std::string(a.name), std::string(b.name));
    EXPECT_EQ(std::string(a.name2), std::string(b.name2));
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.reload, b.reload);
    EXPECT_EQ(a.append, b.append);
    EXPECT_EQ(a.def_speed, b.def_speed);
    EXPECT_EQ(a.def_lane, b.def_lane);
    EXPECT_EQ(a.def_turn, b.def_turn);
    EXPECT_EQ(a.cp_count, b.cp_count);
    EXPECT_EQ(a.scale_index, b.scale_index);
    EXPECT_EQ(a.check_countdown, b.check_countdown);
    // Runs over every slot of the buffer and not only up to count, because the swap test puts a
    // text far behind the last waypoint.
    for (std::size_t i = 0; i < a.wp.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.wp[i].pos, b.wp[i].pos);
        EXPECT_EQ(a.wp[i].remark, b.wp[i].remark);
        EXPECT_EQ(a.wp[i].speed, b.wp[i].speed);
        EXPECT_EQ(a.wp[i].turn_warn, b.wp[i].turn_warn);
        EXPECT_EQ(a.wp[i].cp_value, b.wp[i].cp_value);
        // Stops after the first waypoint that differs, which spares hundreds of repeated messages.
        // HasFailure also reports earlier failures of the same test.
        if (::testing::Test::HasFailure()) return;
    }
}

class RouteBarTest : public ::testing::Test {
protected:
    // reset() comes first and the store and host are set after it. Tests that call reset() in the
    // middle set the host again for the same reason.
    void SetUp() override { reset(); setUserObjects(&store); routeBar().setHost(&host); }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the store
        // is destroyed.
        setUserObjects(nullptr);
        reset();
    }
    // The bar works through state shared by the whole process (buffers, chart input, count-downs,
    // settings), so all of it goes back to its defaults between tests and between the cases inside
    // one test. The fake store is not part of this and keeps its routes.
    static void reset() {
        resetRouteBarForTesting();
        resetRouteBuffersForTesting();
        resetChartInputStateForTesting();
        resetMainWindowStateForTesting();
        resetRequestFlagsForTesting();
        resetObjectPickStateForTesting();
        resetRouteMonitorForTesting();
        resetUserDataStateForTesting();
        resetDataPanelsForTesting();
        resetOwnShipStateForTesting();
        resetSensorTimeoutsForTesting();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
    }
    // A stored route loaded into a buffer as a pick leaves it (editState 1).
    R_typ& loadInto(R_typ& buffer, std::uint32_t id) {
        // The store loads into EditedRoute(), so the switch points that at the given buffer for
        // the length of this function and then puts the former choice back.
        EditedRouteSwitch use(buffer);
        buffer.id = id;
        store.DrawUserObject(nullptr, 502, true, id);
        // Set after the load because the load leaves state alone; 1 means a route is loaded and no
        // tool is working on it.
        buffer.state = 1;
        return buffer;
    }
    std::uint32_t threePointRoute(const std::string& name = "North") {
        // The middle waypoint has no text and the last one contains braces, so tests see both an
        // absent text and one with special characters kept unchanged.
        return store.storeRoute({{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.4}}, name, {"first", "", "last {x}"});
    }

    FakeRouteStore store;
    RecordingHost host;
    RouteBar& bar = routeBar();
};

// ---- availability of the buttons ------------------------------------------------------------------------------

TEST_F(RouteBarTest, AvailabilityByEditStateToolAndTrackControl) {
    // One row sets up the state the rules depend on and names every button that should be enabled;
    // any button not named must be disabled.
    struct Case {
        const char* what;
        int state;              // editState of the edited route
        bool stored;            // the buffer holds a stored route
        int deleteMode;
        bool trackMode;         // integrated navigation with the autopilot in track mode
        bool listShows;
        bool editBusy;
        bool drawDown;
        bool drawPlusDown;
        std::set<std::string> enabled;
    };
    // Compare neighbouring rows to read the rules. Track control takes away btnRx and btnAddRt
    // from a loaded route. While a tool runs, only its own button and btnCalcRt remain, and an
    // open object list leaves just the three buffer buttons.
    const std::vector<Case> cases = {
        {"empty buffer", 0, false, 0, false, false, false, false, false,
         {"btnR1", "btnR2", "btnRx", "btnDelRt", "btnPickRt", "btnDrawRt", "btnSar"}},
        {"route loaded", 1, true, 0, false, false, false, false, false,
         {"btnR1", "btnR2", "btnRx", "btnPrintRt", "btnRtDng", "btnDelRt", "btnCopyRt", "btnAddRt", "btnDrawPlusRt",
          "btnPickRt", "btnRtBack", "btnCalcRt", "btnRtIndex", "btnChangeRt", "btnDrawRt", "btnActivate", "btnSar"}},
        {"route loaded, track control", 1, true, 0, true, false, false, false, false,
         {"btnR1", "btnR2", "btnPrintRt", "btnRtDng", "btnDelRt", "btnCopyRt", "btnDrawPlusRt", "btnPickRt",
          "btnRtBack", "btnCalcRt", "btnRtIndex", "btnChangeRt", "btnDrawRt", "btnActivate", "btnSar"}},
        {"drawing", 2, true, 0, false, false, true, true, false, {"btnCalcRt", "btnDrawRt"}},
        {"continuing", 2, true, 0, false, false, true, false, true, {"btnDrawPlusRt", "btnCalcRt"}},
        {"editing", 3, true, 0, false, false, true, false, false, {"btnCalcRt", "btnChangeRt"}},
        {"editing, track control", 3, true, 0, true, false, true, false, false, {"btnCalcRt", "btnChangeRt"}},
        {"delete pick", 0, false, 2, false, false, true, false, false, {"btnR1", "btnR2", "btnRx", "btnDelRt"}},
        {"object list shows", 1, true, 0, false, true, false, false, false, {"btnR1", "btnR2", "btnRx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        routeBar().setHost(&host);
        R_typ& r = Route1();
        if (c.stored) loadInto(r, threePointRoute());
        // Overwrites the 1 that loadInto left, so that a stored route can also be put into the
        // drawing or editing state.
        r.state = c.state;
        chartInputState().DeleteMode = c.deleteMode;
        chartInputState().EditBusy = c.editBusy;
        mainWindowState().IntegratedNavigation = true;
        // IntegratedNavigation is on in every row, so the autopilot mode alone decides whether
        // track control applies.
        mainWindowState().supervision.AutopilotMode = c.trackMode ? 'T' : 'H';
        RouteBarButtons& b = bar.buttons();
        b.btnDrawRt.down = c.drawDown;
        b.btnDrawPlusRt.down = c.drawPlusDown;
        RouteBarWindows win;
        win.objectListShows = c.listShows;
        bar.UpdateButtonAvailability(win);
        const std::vector<std::pair<std::string, const RouteBarButton*>> all = {
            {"btnR1", &b.btnR1},         {"btnR2", &b.btnR2},         {"btnRx", &b.btnRx},
            {"btnPrintRt", &b.btnPrintRt}, {"btnRtDng", &b.btnRtDng}, {"btnDelRt", &b.btnDelRt},
            {"btnCopyRt", &b.btnCopyRt}, {"btnAddRt", &b.btnAddRt},   {"btnDrawPlusRt", &b.btnDrawPlusRt},
            {"btnPickRt", &b.btnPickRt}, {"btnRtUndo", &b.btnRtUndo}, {"btnRtBack", &b.btnRtBack},
            {"btnCalcRt", &b.btnCalcRt}, {"btnRtIndex", &b.btnRtIndex}, {"btnChangeRt", &b.btnChangeRt},
            {"btnDrawRt", &b.btnDrawRt}, {"btnActivate", &b.btnActivate}, {"btnSar", &b.btnSar},
            {"btnCRoutes", &b.btnCRoutes}, {"btnSWRouting", &b.btnSWRouting}};
        std::set<std::string> enabled;
        for (const auto& [name, button] : all)
            if (button->enabled) enabled.insert(name);
        // Comparing whole sets catches a button enabled by mistake as well as one that is missing,
        // and the failure lists the names.
        EXPECT_EQ(enabled, c.enabled);
    }
}

TEST_F(RouteBarTest, UndoButtonFollowsTheSnapshotAndTheTemporaryRouteCannotBeDeleted) {
    loadInto(Route1(), threePointRoute());
    // The enabled flags change only when this is called, so the test calls it again after every
    // change of state.
    bar.UpdateButtonAvailability({});
    EXPECT_FALSE(bar.buttons().btnRtUndo.enabled);
    mainWindowState().RouteUndoAvailable = true;
    bar.UpdateButtonAvailability({});
    EXPECT_TRUE(bar.buttons().btnRtUndo.enabled);
    bar.buttons().btnPickRt.down = true;   // a pick runs
    bar.UpdateButtonAvailability({});
    EXPECT_FALSE(bar.buttons().btnRtUndo.enabled);
    Route1().id = kTemporaryRouteId;
    bar.UpdateButtonAvailability({});
    EXPECT_FALSE(bar.buttons().btnDelRt.enabled);
    EXPECT_FALSE(bar.buttons().btnCopyRt.enabled);
    EXPECT_FALSE(bar.buttons().btnDrawPlusRt.enabled);
}

// ---- buffers -------------------------------------------------------------------------------------------------

TEST_F(RouteBarTest, SwappingTwiceRestoresBothBuffersExactly) {
    R_typ& one = loadInto(Route1(), threePointRoute("One"));
    R_typ& two = loadInto(Route2(), store.storeRoute({{5.0, 50.0}, {5.5, 50.5}}, "Two", {"", "text of two"}));
    one.def_speed = 120;
    two.cp_count = 1;
    // Slot 501 lies far beyond this route's two waypoints. The text there survives only if the
    // swap exchanges whole buffers and not just the first count entries.
    two.wp[501].remark = "critical";
    std::strcpy(one.name2, "joined");
    // Copies by value; one and two are references to the buffers that are about to be exchanged.
    const R_typ before1 = one;
    const R_typ before2 = two;
    mainWindowState().RouteActivated = true;
    // With an activated route the swap asks first, then releases the monitored route and activates
    // the one that came in. The count-down of 3 comes from that hand-over.
    bar.RtSwapExecute(true);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "???|aux 17");
    EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 3);
    EXPECT_FALSE(mainWindowState().RouteActivated);
    EXPECT_EQ(host.activations, 1);
    ExpectSameRoute(Route1(), before2);
    ExpectSameRoute(Route2(), before1);
    bar.RtSwapExecute(true);
    ExpectSameRoute(Route1(), before1);
    ExpectSameRoute(Route2(), before2);
}

TEST_F(RouteBarTest, ARefusedSwapLeavesBothBuffers) {
    loadInto(Route1(), threePointRoute("One"));
    mainWindowState().RouteActivated = true;
    // A No must stop the swap before any step: buffers, RouteActivated and count-down are all
    // checked for their old values.
    host.answer = false;
    bar.RtSwapExecute(true);
    EXPECT_EQ(std::string(Route1().name), "One");
    EXPECT_EQ(Route2().id, 0u);
    EXPECT_TRUE(mainWindowState().RouteActivated);
    EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 0);
}

TEST_F(RouteBarTest, RouteButtonDiscardsOnlyTheAlternativeRouteThenReleasesTheMonitoredOne) {
    // The first press opens the bar and sets its idle count-down to 60.
    bar.RouteExecute(true);
    EXPECT_TRUE(bar.shown());
    EXPECT_TRUE(host.barVisible);
    EXPECT_EQ(mainWindowState().supervision.RouteBarIdleCountdown.value(), 60);
    const std::uint32_t monitored = loadInto(Route1(), threePointRoute("Mon")).id;
    loadInto(Route2(), store.storeRoute({{5.0, 50.0}, {5.5, 50.5}}, "Alt"));
    // Makes the alternative buffer the edited one, which is what the next press of the route
    // button reacts to.
    bar.Rt2Execute(true);
    // With the alternative route selected, this press empties only that buffer and returns to
    // Route1. The bar stays open and the host is not asked for a release.
    bar.RouteExecute(true);
    EXPECT_TRUE(bar.shown());
    EXPECT_TRUE(bar.buttons().RouteBtn.down);
    EXPECT_EQ(Route2().id, 0u);
    EXPECT_EQ(Route2().state, 0);
    EXPECT_EQ(Route1().id, monitored);
    EXPECT_EQ(EditedRoute(), &Route1());
    EXPECT_EQ(host.releases, 0);
    EXPECT_TRUE(store.hasRoute(monitored)) << "discarding a buffer never deletes a stored route";
    // Now the monitored route is the edited one, so this press asks the host to release it and
    // closes the bar once the host agrees.
    bar.RouteExecute(true);
    EXPECT_EQ(host.releases, 1);
    EXPECT_FALSE(bar.shown());
    EXPECT_FALSE(host.barVisible);
    EXPECT_EQ(Route1().id, 0u);
}

TEST_F(RouteBarTest, ARefusedReleaseKeepsTheBarOpen) {
    bar.RouteExecute(true);
    loadInto(Route1(), threePointRoute());
    host.releaseAgrees = false;
    // The host refuses, so the button has to stay down along with the bar; otherwise the button
    // and the bar would disagree.
    bar.RouteExecute(true);
    EXPECT_TRUE(bar.shown());
    EXPECT_TRUE(bar.buttons().RouteBtn.down);
}

TEST_F(RouteBarTest, AOneClickRouteIsDeletedByOk) {
    bar.RouteExecute(true);
    bar.RtDrawExecute(true);
    R_typ& r = *EditedRoute();
    EXPECT_EQ(r.state, 2);
    EXPECT_TRUE(chartInputState().EditBusy);
    EXPECT_TRUE(bar.buttons().btnDrawRt.down);
    // The first click stored the route with its one point.
    r.id = store.storeRoute({{10.0, 59.0}}, "");
    r.count = 1;
    chartInputState().EditPointCount = 1;
    // One point makes no route, so OK deletes the stored record, empties the buffer and ends the
    // drawing instead of keeping it.
    bar.RtOkExecute(true);
    EXPECT_FALSE(store.hasRoute(1000));
    EXPECT_EQ(r.id, 0u);
    EXPECT_EQ(r.state, 0);
    EXPECT_FALSE(chartInputState().EditBusy);
    EXPECT_EQ(chartInputState().SelectKind, 0);
    EXPECT_EQ(chartInputState().DeleteMode, 0);
    EXPECT_FALSE(bar.buttons().btnDrawRt.down);
}

TEST_F(RouteBarTest, ADrawnRouteOfThreePointsIsKeptAndReloaded) {
    bar.RouteExecute(true);
    bar.RtDrawExecute(true);
    R_typ& r = *EditedRoute();
    // Only id and count are given to the buffer, not the waypoints. What the checks below find in
    // wp must therefore have been loaded from the store.
    r.id = threePointRoute();
    r.count = 3;
    chartInputState().EditPointCount = 3;
    bar.buttons().btnDrawRt.down = true;
    bar.RtDrawExecute(true);   // pressed again while drawing: finishes
    EXPECT_TRUE(store.hasRoute(r.id));
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.wp[2].remark, "last {x}");
    EXPECT_TRUE(requestFlags().RouteReloadRequest);
    // Finishing a drawn route starts the route check once.
    EXPECT_EQ(host.checks, 1);
}

TEST_F(RouteBarTest, EditingTheTemporaryRouteNeverTouchesTheStore) {
    R_typ& r = Route1();
    // The temporary route lives only in the buffer and has no record under its id, so loading or
    // saving it through the store would lose its waypoints or create a stray record.
    r.id = kTemporaryRouteId;
    r.count = 3;
    r.state = 1;
    for (int i = 0; i < 3; ++i) r.wp[std::size_t(i)].pos = GeoPoint{deg2nrm(10.0 + i), deg2nrm(59.0)};
    store.snapshots.clear();
    bar.RtEditExecute(true);
    EXPECT_EQ(r.state, 3);
    // The count is taken from the buffer as it stands; a reload from the store would have found
    // nothing and set it to 0.
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(chartInputState().EditPointCount, 3);
    bar.RtOkExecute(true);
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.id, kTemporaryRouteId);
    // Both counters at 0 show that edit and OK neither wrote nor read anything, yet the reload
    // request still makes the chart show the result.
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.loads, 0);
    EXPECT_TRUE(store.snapshots.empty());
    EXPECT_TRUE(requestFlags().RouteReloadRequest);
}

TEST_F(RouteBarTest, EditUnderTrackControlWorksOnTheCopyAndCopiesBackOnlyWithoutInvalidTurns) {
    // The same edit twice: first with clean turns, where OK copies the result back, then with an
    // invalid turn, where it must not.
    for (const bool invalidTurn : {false, true}) {
        SCOPED_TRACE(invalidTurn);
        reset();
        routeBar().setHost(&host);
        MainWindowState& w = mainWindowState();
        // Track control needs integrated navigation and the autopilot mode 'T'; together with an
        // activated route they make the edit work on a copy.
        w.IntegratedNavigation = true;
        w.RouteActivated = true;
        w.supervision.AutopilotMode = 'T';
        const std::uint32_t id = loadInto(Route1(), threePointRoute()).id;
        // name2 serves as a marker. The load doesn't set it, so "before" or "after" in Route1
        // tells whether the copy was taken over.
        std::strcpy(Route1().name2, "before");
        host.trackButtonDisabled = false;
        // Copies the monitored route into Route2 under the same id and edits it there, with the
        // track button disabled meanwhile, so the ship keeps following an unchanged Route1.
        bar.RtEditExecute(true);
        EXPECT_TRUE(bar.EditUnderTrackControl);
        EXPECT_TRUE(host.trackButtonDisabled);
        ASSERT_EQ(EditedRoute(), &Route2());
        EXPECT_EQ(Route2().id, id);
        EXPECT_EQ(Route2().state, 3);
        EXPECT_EQ(Route1().state, 1) << "the monitored route stays as it is while the copy is edited";
        // The edit on the copy.
        std::strcpy(Route2().name2, "after");
        // A warning with no waiting time is what HasInvalidTurn looks for; the delay is set to 0
        // so that nothing excuses it.
        Route2().wp[1].turn_warn = invalidTurn ? 1 : 0;
        Route2().wp[1].delay = 0;
        // With valid turns the copy replaces Route1 and Route2 is emptied. With an invalid one
        // Route1 keeps "before", and the copy stays selected in Route2 so the edit isn't lost.
        bar.RtOkExecute(true);
        EXPECT_FALSE(bar.EditUnderTrackControl);
        if (invalidTurn) {
            EXPECT_EQ(std::string(Route1().name2), "before");
            EXPECT_EQ(Route2().id, id) << "the edited copy stays in the alternative buffer";
            EXPECT_EQ(EditedRoute(), &Route2());
        } else {
            EXPECT_EQ(std::string(Route1().name2), "after");
            EXPECT_EQ(Route1().id, id);
            EXPECT_EQ(Route2().id, 0u);
            EXPECT_EQ(EditedRoute(), &Route1());
            EXPECT_TRUE(bar.buttons().btnR1.down);
        }
    }
}

TEST_F(RouteBarTest, AWaitAtTheWaypointMakesATurnWarningHarmless) {
    R_typ r;
    r.count = 2;
    r.wp[1].turn_warn = 1;
    // A delay above 0 at the waypoint excuses its warning: with 5 the route passes, with 0 the
    // same warning makes it invalid.
    r.wp[1].delay = 5;
    EXPECT_FALSE(HasInvalidTurn(r));
    r.wp[1].delay = 0;
    EXPECT_TRUE(HasInvalidTurn(r));
    // The warning sits in slot 1, which a count of 1 leaves outside the route, so old data behind
    // the last waypoint doesn't matter.
    r.count = 1;
    EXPECT_FALSE(HasInvalidTurn(r));
}

TEST_F(RouteBarTest, TheBarClosesAfterSixtyIdleSecondsOfTheSupervision) {
    testing::FakeClock clock;
    OwnShipStep own;
    SupervisionHooks hooks;
    // Connects the supervision to the bar in the way the test needs: each availability step of a
    // tick calls the bar's own tick, which also decides when to close it.
    hooks.ControlAvailability = [] { routeBar().SupervisionTick(); };
    Supervision supervision(hooks, own);
    bar.RouteExecute(true);
    // The count-down starts at 60, so 59 ticks, each followed by one second on the fake clock,
    // still leave the bar open.
    for (int s = 0; s < 59; ++s) {
        supervision.Tick();
        clock.advanceMs(1000);
    }
    EXPECT_TRUE(bar.shown());
    // An open operation keeps it.
    chartInputState().EditBusy = true;
    // A tick during an open operation sets the count-down back to 60 instead of closing the bar,
    // although only one second was left.
    supervision.Tick();
    clock.advanceMs(1000);
    EXPECT_EQ(mainWindowState().supervision.RouteBarIdleCountdown.value(), 60);
    chartInputState().EditBusy = false;
    // Another 59 ticks from the fresh 60 leave the bar open, and the one after them closes it.
    for (int s = 0; s < 59; ++s) {
        supervision.Tick();
        clock.advanceMs(1000);
    }
    EXPECT_TRUE(bar.shown());
    supervision.Tick();
    EXPECT_FALSE(bar.shown());
    EXPECT_FALSE(host.barVisible);
}

TEST_F(RouteBarTest, TheRightButtonTogglesTheShowAllFlagsOnlyWhileItsButtonIsDown) {
    // The button is up, so nothing happens and show_all_routes_edit keeps its default true. Only
    // the second call, with the button down, turns it off.
    bar.RightButtonToggle(bar.buttons().btnDrawRt, true);
    EXPECT_TRUE(bar.show_all_routes_edit);
    bar.buttons().btnDrawRt.down = true;
    bar.RightButtonToggle(bar.buttons().btnDrawRt, true);
    EXPECT_FALSE(bar.show_all_routes_edit);
    bar.buttons().btnPickRt.down = true;
    // The pick button works on a flag of its own, show_all_routes_select; the edit flag is not
    // involved.
    bar.RightButtonToggle(bar.buttons().btnPickRt, false);
    EXPECT_FALSE(bar.show_all_routes_select);
}

TEST_F(RouteBarTest, PickingEmptiesTheBufferAndASecondPressEndsThePick) {
    loadInto(Route2(), threePointRoute());
    bar.Rt2Execute(true);
    // Starting a pick empties the edited buffer, here Route2, including its texts, and opens the
    // object list. The stored route is not touched.
    bar.RtSelectExecute(true);
    EXPECT_EQ(Route2().id, 0u);
    EXPECT_EQ(Route2().count, 0);
    EXPECT_TRUE(Route2().wp[0].remark.empty());
    EXPECT_EQ(chartInputState().SelectKind, 2);
    EXPECT_TRUE(host.listShows);
    // The list is open now, so the same button confirms the choice in the list instead of starting
    // another pick.
    bar.RtSelectExecute(true);
    EXPECT_EQ(host.listOks, 1);
    bar.RtSelectExecute(false);   // keyboard path: the list's Select (loads reversed)
    EXPECT_EQ(host.listSelects, 1);
}

// ---- store operations -----------------------------------------------------------------------------------------

TEST_F(RouteBarTest, DeleteWithNoWhileTheListShowsEmptiesTheBufferButKeepsTheStoredRoute) {
    const std::uint32_t id = loadInto(Route1(), threePointRoute()).id;
    host.answer = false;
    host.listShows = true;
    // With the list open, No still empties the buffer so that another route can be chosen. The
    // stored route and its points remain, and no snapshot is written because nothing was deleted.
    bar.RtDelExecute(true);
    EXPECT_TRUE(store.hasRoute(id));
    EXPECT_EQ(store.pointCount(id), 3);
    EXPECT_EQ(Route1().id, 0u);
    EXPECT_TRUE(store.snapshots.empty());
    EXPECT_FALSE(chartInputState().EditBusy);
    // Without the list a No changes nothing.
    reset();
    // The store outlives reset(), so the same id can be loaded again; only the host has to be set
    // anew.
    routeBar().setHost(&host);
    loadInto(Route1(), id);
    host.listShows = false;
    bar.RtDelExecute(true);
    EXPECT_EQ(Route1().id, id);
}

TEST_F(RouteBarTest, DeleteWritesTheSnapshotAndHandsOverTheMonitoredRoute) {
    const std::uint32_t id = loadInto(Route1(), threePointRoute("Gone")).id;
    // The snapshot is made from the buffer's waypoints, so it has to be written before the buffer
    // is emptied. The question uses the route's name as its caption.
    bar.RtDelExecute(true);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Gone|aux 9");
    EXPECT_FALSE(store.hasRoute(id));
    EXPECT_EQ(Route1().id, 0u);
    // The deleted route was in the monitored buffer, so the host was asked to release it, which
    // leaves the count-down at 3.
    EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 3);
    ASSERT_EQ(store.snapshots.size(), 1u);
    EXPECT_EQ(store.snapshots[0], "delete");
    EXPECT_TRUE(mainWindowState().RouteUndoAvailable);
}

TEST_F(RouteBarTest, DeleteWithAnEmptyBufferStartsADeletePick) {
    // There is no route to delete, so the button starts a pick whose result will be deleted:
    // DeleteMode 2, SelectKind 2 and the object list open.
    bar.RtDelExecute(true);
    EXPECT_EQ(chartInputState().DeleteMode, 2);
    EXPECT_EQ(chartInputState().SelectKind, 2);
    EXPECT_TRUE(host.listShows);
    bar.RtDelExecute(true);   // again while the list shows: the pick ends
    EXPECT_EQ(host.listOks, 1);
    EXPECT_EQ(chartInputState().DeleteMode, 0);
}

TEST_F(RouteBarTest, EditAndContinueWriteTheSnapshot) {
    loadInto(Route1(), threePointRoute());
    bar.RtEditExecute(true);
    // OK closes each operation, so the next tool starts from a loaded route and not from a running
    // edit.
    bar.RtOkExecute(true);
    bar.RtDrawPlusExecute(true);
    EXPECT_EQ(chartInputState().EditPointCount, 3);
    EXPECT_EQ(Route1().state, 2);
    bar.RtOkExecute(true);
    bar.buttons().btnRtIndex.down = true;
    bar.btnRtIndexExecute(true);
    // One entry for each operation that changes a stored route, in order of use. The text is the
    // operation name that the undo question shows.
    EXPECT_EQ(store.snapshots, (std::vector<std::string>{"edit", "continue draw", "parallel index line edit"}));
}

TEST_F(RouteBarTest, UndoRestoresTheWaypointsExactly) {
    R_typ& r = loadInto(Route2(), threePointRoute("Undo me"));
    bar.Rt2Execute(true);
    // Copied now because the delete empties the buffer.
    std::vector<WP_typ> before(r.wp.begin(), r.wp.begin() + r.count);
    bar.RtDelExecute(true);
    ASSERT_EQ(Route2().id, 0u);
    host.questions.clear();
    // Undo asks with the operation and the route's name from the snapshot, then imports it under a
    // new id and selects it in the buffer that is being edited.
    bar.btnRtUndoClick();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "Undo route operation?|Undo delete operation on the route 'Undo me'?\nThe restored route will be selected.");
    ASSERT_NE(Route2().id, 0u);
    EXPECT_FALSE(mainWindowState().RouteUndoAvailable);
    EXPECT_TRUE(store.snapshotRestored);
    // Loads the restored route from the store again, so the comparison is with what was really
    // written and not with whatever the buffer held.
    store.DrawUserObject(nullptr, 502, true, Route2().id);
    ASSERT_EQ(Route2().count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Route2().wp[std::size_t(i)].pos, before[std::size_t(i)].pos);
        EXPECT_EQ(Route2().wp[std::size_t(i)].remark, before[std::size_t(i)].remark);
    }
}

TEST_F(RouteBarTest, AFailingUndoKeepsTheStoredRouteAndSaysSo) {
    const std::uint32_t id = loadInto(Route1(), threePointRoute()).id;
    // Edit followed by OK writes a snapshot while the route stays stored, which gives the undo an
    // old route that it could damage.
    bar.RtEditExecute(true);
    bar.RtOkExecute(true);
    store.failImport = true;
    bar.btnRtUndoClick();
    EXPECT_TRUE(store.hasRoute(id));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Orveld|import failed");
    // The snapshot is not marked as restored, since the failed import has used nothing of it.
    EXPECT_FALSE(store.snapshotRestored);
}

TEST_F(RouteBarTest, UndoWithoutSnapshotOnlyTellsSo) {
    bar.btnRtUndoClick();
    EXPECT_TRUE(host.questions.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Orveld|No route snapshots have been made yet, there is nothing to undo.");
}

// A release by the host leaves the count-down at 3 and empties the buffer. When the bar puts a
// route back afterwards, as reversing and undo do, it lowers the count-down to 2, and that is the
// number checked here.
TEST_F(RouteBarTest, ReversingOrUndoingTheMonitoredRouteKeepsTheTrackButtonDisabled) {
    const std::uint32_t id = loadInto(Route1(), threePointRoute()).id;
    bar.btnRtBackExecute(true);
    EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 2);
    // The release set the id to 0, so the bar has to remember it and write it back; otherwise the
    // reversed route would be lost from the buffer.
    EXPECT_EQ(Route1().id, id);
    EXPECT_FALSE(RouteInStoredOrder());
    EXPECT_EQ(Route1().reload, 1);
    EXPECT_TRUE(requestFlags().RouteReloadRequest);
    // The monitored route: reversing a refused release changes nothing.
    host.releaseAgrees = false;
    mainWindowState().supervision.RouteChangeCountdown = 0;
    // The host refuses, so the order stays reversed as the first call left it and the count-down
    // stays at the 0 set just above.
    bar.btnRtBackExecute(true);
    EXPECT_FALSE(RouteInStoredOrder());
    EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 0);
    host.releaseAgrees = true;

    Route1().id = id;
    loadInto(Route1(), id);
    bar.RtEditExecute(true);
    bar.RtOkExecute(true);
    // Cleared so that the 2 checked below can come only from the undo.
    mainWindowState().supervision.RouteChangeCountdown = 0;
    bar.btnRtUndoClick();
    EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 2);
    EXPECT_NE(Route1().id, 0u);
}

TEST_F(RouteBarTest, CopyStoresANewRouteWithTextsAndWithoutGeneratedGreatCirclePoints) {
    R_typ& r = loadInto(Route1(), threePointRoute());
    // Makes four waypoints out of three: the last one is repeated in slot 3, and slot 2 becomes a
    // generated point that a copy has to leave out.
    r.count = 4;
    r.wp[3] = r.wp[2];
    r.wp[2].leg_kind = 2;   // a generated point of a great circle
    r.wp[1].leg_kind = 1;
    const std::uint32_t old = r.id;
    bar.RtCopyExecute(true);
    ASSERT_NE(r.id, old);
    EXPECT_TRUE(store.hasRoute(old));
    // Four waypoints in the buffer but three stored: the one with leg_kind 2 is skipped and the
    // numbering closes up, so the text of slot 3 is found under sequence 3, not 4.
    EXPECT_EQ(store.pointCount(r.id), 3);
    const std::uint32_t copy = r.id;
    EXPECT_EQ(store.infos[std::make_pair(copy, std::uint16_t{1})], "first");
    EXPECT_EQ(store.infos[std::make_pair(copy, std::uint16_t{3})], "last {x}");
    UserObjectRecord o;
    ASSERT_TRUE(store.ReadObjectRecord(kObjectRoute, r.id, o));
    EXPECT_EQ(o.type(), 2);
    // Cancel stores nothing.
    host.answer = false;
    const std::size_t objects = store.objects.size();
    bar.RtCopyExecute(true);
    EXPECT_EQ(store.objects.size(), objects);
}

TEST_F(RouteBarTest, ListingIsWrittenAndShown) {
    loadInto(Route1(), threePointRoute());
    bar.RtPrintExecute(true);
    EXPECT_EQ(store.listings, 1);
    EXPECT_TRUE(host.listingShown);
    // Called with false the same method hides the listing again.
    bar.RtPrintExecute(false);
    EXPECT_FALSE(host.listingShown);
}

// The weather-routing exchange files go with the route only for a plain ticket name.
class RoutingFilesTest : public RouteBarTest {
protected:
    // A program folder of its own for each test, so that files can be created and deleted without
    // touching a real installation.
    testing::TempProgramFolder home;
};

TEST_F(RoutingFilesTest, OnlyAPlainTicketNamesFilesToDelete) {
    struct Case {
        const char* ticket;
        bool deleted;
    };
    // The ticket becomes part of a file name below Routing, so it may hold neither separators nor
    // "..". "../Mirrow" would lead out of that folder to the Mirrow files written below, which
    // must still be there afterwards.
    for (const Case c : {Case{"T-123_a", true}, Case{"../Mirrow", false}, Case{"sub/x", false}, Case{"a\\b", false},
                         Case{"..", false}}) {
        SCOPED_TRACE(c.ticket);
        const std::uint32_t id = threePointRoute();
        store.tickets[id] = c.ticket;
        // Written again in every pass, because the first case deletes them and the later ones have
        // to find them present.
        home.writeFile("Routing/T-123_a.req", "q");
        home.writeFile("Routing/T-123_a.rsp", "r");
        home.writeFile("Mirrow.req", "keep");
        home.writeFile("Mirrow.rsp", "keep");
        DeleteStoredRoute(id);
        // The stored route goes in every case; the ticket decides only about the files.
        EXPECT_FALSE(store.hasRoute(id));
        EXPECT_EQ(!home.exists("Routing/T-123_a.req"), c.deleted);
        EXPECT_EQ(!home.exists("Routing/T-123_a.rsp"), c.deleted);
        EXPECT_TRUE(home.exists("Mirrow.req"));
        EXPECT_TRUE(home.exists("Mirrow.rsp"));
    }
}

// ---- through the real object database --------------------------------------------------------------------------

class RouteBarDatabaseTest : public testsupport::UserDataFixture {
protected:
    void SetUp() override {
        // The base fixture prepares the database first; the resets and the service come after it.
        UserDataFixture::SetUp();
        resetRouteBarForTesting();
        resetChartInputStateForTesting();
        resetMainWindowStateForTesting();
        resetRequestFlagsForTesting();
        setUserObjects(&service);
        routeBar().setHost(&host);
        // Answers each message box with Yes and records it, so the run doesn't stop to wait for a
        // user.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Yes;
        });
    }
    void TearDown() override {
        // Cleared while service still exists; the base fixture is taken down last, in the reverse
        // order of SetUp.
        setUserObjects(nullptr);
        resetRouteBarForTesting();
        UserDataFixture::TearDown();
    }
    UserObjectsService service;
    RecordingHost host;
    std::uint32_t next = 701;
};

TEST_F(RouteBarDatabaseTest, DeleteAndUndoRestoreTheWaypointsExactly) {
    // The second name contains "id: " and counts as no name: the snapshot file then has an empty
    // route_name, and the undo question gives the route's number instead.
    for (const char* name : {"Coastal", "id: 4711"}) {
        SCOPED_TRACE(name);
        const std::uint32_t id = storeRoute(next++, {{10.0, 59.0}, {10.51234, 59.21}, {11.0, 59.4}}, name);
        // A text with a line break on the middle waypoint shows that the export and import of the
        // snapshot keep it whole.
        ASSERT_TRUE(db().WriteInfo(id, 2, "second waypoint\r\nwith two lines"));
        R_typ& r = load(id);
        const std::vector<WP_typ> before(r.wp.begin(), r.wp.begin() + r.count);
        ASSERT_EQ(before.size(), 3u);
        host.questions.clear();
        routeBar().RtDelExecute(true);
        EXPECT_FALSE(objectExists(kObjectRoute, id));
        EXPECT_EQ(r.id, 0u);
        EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 3);
        const std::string ini = home.readFile("Data/RouteSnapshot.id");
        const bool named = std::string(name).find("id: ") == std::string::npos;
        EXPECT_NE(ini.find(named ? "route_name=Coastal" : "route_name=\r\n"), std::string::npos) << ini;
        EXPECT_TRUE(mainWindowState().RouteUndoAvailable);

        routeBar().btnRtUndoClick();
        // Two questions in all: the first from the delete, the second from the undo.
        ASSERT_EQ(host.questions.size(), 2u);
        EXPECT_EQ(host.questions[1],
                  named ? "Undo route operation?|Undo delete operation on the route 'Coastal'?\nThe restored route will be selected."
                        : "Undo route operation?|Undo delete operation on the route with id '" + std::to_string(id) +
                              "'?\nThe restored route will be selected.");
        // The delete left 3; putting a restored route into the monitored buffer lowers it to 2.
        EXPECT_EQ(mainWindowState().supervision.RouteChangeCountdown, 2);
        const std::uint32_t restored = r.id;
        ASSERT_NE(restored, 0u);
        EXPECT_FALSE(mainWindowState().RouteUndoAvailable);
        EXPECT_NE(home.readFile("Data/RouteSnapshot.id").find("route_restored=1"), std::string::npos);
        // Read from the database again under the new id. Position, text, speed and lane all have
        // to match the copies taken before the delete.
        const R_typ& back = load(restored);
        ASSERT_EQ(back.count, 3);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back.wp[i].pos, before[i].pos);
            EXPECT_EQ(back.wp[i].remark, before[i].remark);
            EXPECT_EQ(back.wp[i].speed, before[i].speed);
            EXPECT_EQ(back.wp[i].lane, before[i].lane);
        }
        // Cleared so that the second name starts without a hand-over still running from the first.
        mainWindowState().supervision.RouteChangeCountdown = 0;
    }
}

}  // namespace
}  // namespace orveld
