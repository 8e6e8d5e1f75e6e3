// Shared fixture of the target-window tests: the object database open in a temporary program folder
// (AIS data set and info set as real files), a target world (table, environment, decoder, association,
// the AIS input's dispatcher) around an own ship at 59 N 10 E, a recording main-window host, a real
// alert manager, and message boxes recorded instead of shown.
#pragma once

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/tests/TargetTestSupport.h"
#include "chartprogram/targets/AisMessageSentences.h"
#include "chartprogram/targets/TargetWindowModel.h"
#include "chartprogram/userobjects/AisInfoStore.h"
#include "chartprogram/userobjects/tests/UserObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orveld::testsupport {

// Answers the target window model's questions to the main window from plain fields and counts or
// records its requests, while the fixture below wires a real model to that host, a target table, a
// clock and an alarm manager. A test fills a slot with put, changes fields as it needs, calls
// show, and then checks the returned view, the counters or the recorded notes. The model's context
// holds raw pointers to fixture members and callbacks that capture the fixture, so the model has
// to be released before them.
class FakeTargetHost : public TargetWindowHost {
public:
    bool AisButtonDown() const override { return ais; }
    bool Arpa1ButtonDown() const override { return arpa1; }
    bool Arpa2ButtonDown() const override { return arpa2; }
    void PutAisButtonsDown() override { ++aisButtonsPutDown; }
    void ReleaseAutoButtons() override { ++autoReleased; }
    bool Arpa1ButtonVisible() const override { return arpa1Visible; }
    // Also flips the flag, so a later Arpa1ButtonVisible answers true; the counter rises even if
    // the buttons were visible already.
    void ShowArpa1Buttons() override {
        arpa1Visible = true;
        ++arpa1Shown;
    }
    void ReleaseAisDatabaseButton() override { ++aisDbReleased; }
    void LayoutPanels() override { ++layouts; }
    void RequestOverlayRedraw() override { ++redraws; }
    int MainWindowHeight() const override { return 900; }
    int ToolBarHeight() const override { return 40; }
    int SideBarWidth() const override { return 0; }
    void MoveMouseCursor(int x, int y) override { cursor.emplace_back(x, y); }
    bool VideoSwitched() const override { return videoSwitched; }
    void RestoreMonitorVideoInput() override {
        videoSwitched = false;
        ++videoRestored;
    }
    void ReportOperatorActivity() override { ++activity; }
    bool MainViewExists() const override { return viewExists; }
    GeoPoint MainViewCenter() const override { return centre; }
    // An empty function counts as not visible, so the call is guarded; the default shows every
    // position.
    bool IsGeoPointVisible(GeoPoint p) const override { return visible && visible(p); }
    // Only records the request and reports success: MainViewCenter keeps answering the old centre.
    bool SetCenter(GeoPoint p) override {
        centredOn.push_back(p);
        return true;
    }
    std::string RadarName(int radar) const override { return radar == 2 ? "S-band" : "X-band"; }
    int ColourMarkSwitch() const override { return colourMarks; }
    void RefreshAlertList() override { ++alertListRefreshes; }

    bool ais = true, arpa1 = true, arpa2 = true, arpa1Visible = true, videoSwitched = false, viewExists = true;
    int colourMarks = 1;
    // Longitude comes first: 10.05 E, 59.02 N, a little north-east of the own ship.
    GeoPoint centre{deg2nrm(10.05), deg2nrm(59.02)};
    std::function<bool(GeoPoint)> visible = [](GeoPoint) { return true; };
    int aisButtonsPutDown = 0, autoReleased = 0, arpa1Shown = 0, aisDbReleased = 0, layouts = 0, redraws = 0;
    int videoRestored = 0, activity = 0, alertListRefreshes = 0;
    std::vector<std::pair<int, int>> cursor;
    std::vector<GeoPoint> centredOn;
};

// The object database and a target world; the target window model over both.
class TargetWindowFixture : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        ResetSequentialMessageIdForTesting();
        ConsoleKeyMode = kConsoleKeysChart;
        w.env.aisInfo = &store;
        // Reads the member at each call, so a test that changes now moves the clock of the
        // environment and the model together.
        w.env.now = [this] { return now; };
        // Must come before the context is filled, or alarms.get() below would hand over a null
        // pointer.
        setAlarmManagerInstance();
        TargetWindowContext c;
        c.table = &w.table;
        c.env = &w.env;
        c.dispatcher = &dispatcher;
        c.host = &host;
        c.alarms = alarms.get();
        c.now = [this] { return now; };
        c.shipDayOfMonthForTesting = [this] { return shipDay; };
        c.sensorHourForTesting = [this] { return sensorHour; };
        // Caption first: text "Saved" with caption "Track" is kept as "Track|Saved".
        c.notify = [this](const std::string& text, const std::string& caption) { notes.push_back(caption + "|" + text); };
        c.saveTargetTrackForTesting = [this](int index) {
            savedTracks.push_back(index);
            return true;
        };
        model = std::make_unique<TargetWindowModel>(c);
    }
    // The model goes first, while everything its context points to still exists. The global alarm
    // manager pointer is cleared before the fixture's destructor frees the object, and the global
    // key mode is put back for the next test.
    void TearDown() override {
        model.reset();
        SetAlarmManagerInstance(nullptr);
        ConsoleKeyMode = kConsoleKeysChart;
        UserObjectsFixture::TearDown();
    }
    void setAlarmManagerInstance() {
        alarms = std::make_unique<AlarmManager>(false);
        SetAlarmManagerInstance(alarms.get());
    }
    // Shows the slot and returns the model's view.
    const TargetWindowView& show(int index) {
        // ShowTarget takes no argument; the table's selection carries the index to it.
        w.table.SelectedTarget = index;
        model->ShowTarget();
        return model->view();
    }
    // A free slot set up as a target of a kind with an id.
    Arpa_typ& put(int index, std::int8_t kind, std::int32_t id) {
        Arpa_typ& r = w.table[index];
        // Wipes whatever the slot held before, so only the values set below differ from a default
        // record.
        r = Arpa_typ{};
        r.kind = kind;
        r.id = id;
        // Only the two AIS kinds named here carry the id as MMSI as well; any other kind gets 0.
        r.ais_mmsi = kind == kTargetAisVessel || kind == kTargetAisStation ? id : 0;
        // Zero would be a real speed or course, so a new target starts without motion data until
        // the test sets it.
        r.speed = r.course = r.tcpa = r.cpa = kNotAvailable;
        r.heading10 = 4095;
        r.rot = -128;
        r.state = 'T';
        r.acquisition = 'N';
        r.mark_colour = 3;
        return r;
    }

    AisInfoStore store{objectDatabase()};
    World w;
    // Built from parts of w, so it has to stay declared after it: members are constructed in order
    // of declaration.
    OtherSentenceDispatcher dispatcher{w.table, w.env, w.decoder, w.radar, w.connector};
    FakeTargetHost host;
    std::unique_ptr<AlarmManager> alarms;
    std::unique_ptr<TargetWindowModel> model;
    std::int64_t now = kNow;
    int shipDay = 1;
    int sensorHour = 12;
    std::vector<std::string> notes;
    std::vector<int> savedTracks;
};

}  // namespace orveld::testsupport
