// The target window's logic: what it shows for each kind of record, its buttons on the target table and
// its release of lost targets.
#include "TargetWindowTestSupport.h"

#include "chartprogram/targets/TargetTexts.h"

#include <cstring>

namespace orveld {
namespace {

using namespace testsupport;

// The model builds byte strings with the degree sign as the single Latin-1 byte B0; the conversion
// to Unicode is not part of these tests.
const std::string kDeg = " \xB0";

// Works on the model alone, without a dialog. put() fills a table slot and returns its record,
// show() selects a slot and returns the resulting view. A test that changes the record afterwards
// calls Update() and reads model->view() again.
class TargetWindowModelTest : public TargetWindowFixture {};

TEST_F(TargetWindowModelTest, RadarCaptionsIdsAndPages) {
    struct Case {
        std::int32_t id;
        std::uint16_t heading;
        const char* caption;
    };
    const Case cases[] = {
        {1500, 1800, "X-band target (AIS)"},
        {4999, 1800, "S-band target (AIS)"},
        {999, 4095, "Radar target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Arpa_typ& r = put(5, kTargetRadar, c.id);
        r.heading10 = c.heading;
        const TargetWindowView& v = show(5);
        EXPECT_EQ(v.caption, c.caption);
        // A radar target has its number in the name field and "Id:" as the label, where an AIS
        // vessel shows its name and call sign.
        EXPECT_EQ(v.txArpaId, std::to_string(c.id));
        EXPECT_EQ(v.txId, " Id:");
        EXPECT_TRUE(v.pnRadar);
        EXPECT_FALSE(v.btnMessVisible);
        EXPECT_TRUE(v.btnAisVisible);   // the radar page's button
        EXPECT_EQ(v.page, TargetPage::Radar);
        EXPECT_EQ(v.height, TargetWindowHeight::Medium);
        EXPECT_FALSE(v.rotVisible);
        // Closed again so that the next case, which uses the same slot, starts from a hidden
        // window.
        model->btnOKClick();
    }
}

TEST_F(TargetWindowModelTest, HeadingShownHiddenOrNotAvailable) {
    Arpa_typ& r = put(3, kTargetAisVessel, 257000001);
    // There are three outcomes: 3600 keeps the heading row but shows dashes, 4095 removes the row,
    // and 1234 is shown as 123.4.
    r.heading10 = 3600;
    EXPECT_TRUE(show(3).headingVisible);
    EXPECT_EQ(model->view().heading, "---.-" + kDeg);
    r.heading10 = 4095;
    model->Update();
    EXPECT_FALSE(model->view().headingVisible);
    r.heading10 = 1234;
    model->Update();
    EXPECT_EQ(model->view().heading, "123.4" + kDeg);
}

TEST_F(TargetWindowModelTest, NavigationalStatusAndItsIndex) {
    Arpa_typ& r = put(3, kTargetAisVessel, 257000001);
    r.nav_status = 11;
    EXPECT_EQ(show(3).status, "---");
    // A status without a text gives kStatusNone. For status 5 below, the index is the status
    // number itself.
    EXPECT_EQ(model->StatusIndex(), kStatusNone);
    r.nav_status = 14;
    CopyText(r.name, "SART ACTIVE");
    model->Update();
    EXPECT_EQ(model->view().status, "SART ACTIVE");
    r.nav_status = 5;
    model->Update();
    EXPECT_EQ(model->view().status, "Moored");
    EXPECT_EQ(model->StatusIndex(), 5);
    // A radar target takes the status of its associated AIS target only when it has a heading.
    Arpa_typ& radar = put(7, kTargetRadar, 1007);
    EXPECT_FALSE(show(7).statusVisible);
    (void)radar;
}

TEST_F(TargetWindowModelTest, ShipTypeCargoEtaAndSizeOnTheAisPage) {
    struct Case {
        std::uint8_t type;
        const char* typeText;
        const char* cargo;
        int typeIndex;
    };
    const Case cases[] = {
        {36, "36  Sailing", "---", 7},
        {56, "---", "---", kTypeNone},
        {73, "70  Cargo ship", "Hazard or pollutant cat. Z", 19},
        {95, "90  Other type of ship", "None", 21},
    };
    Arpa_typ& r = put(4, kTargetAisVessel, 257000002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeText);
        r.static_data.ship_type = c.type;
        const TargetWindowView& v = show(4);
        EXPECT_EQ(v.aisType, c.typeText);
        EXPECT_EQ(v.aisCargo, c.cargo);
        // The index is the entry's place in the type list and not the ship type: type 73 falls
        // back to "70  Cargo ship", which is entry 19.
        EXPECT_EQ(model->TypeIndex(), c.typeIndex);
    }
    r.static_data.eta_day = 5;
    r.static_data.eta_month = 0;
    // Hour 24 and minute 60 mean not given, as does month 0, so only the day is known.
    r.static_data.eta_hour = 24;
    r.static_data.eta_minute = 60;
    model->Update();
    EXPECT_EQ(model->view().aisEta, "05/-- --:--");
    // With the month still 0 from before, all four parts are now zero and the whole text becomes a
    // single "---".
    r.static_data.eta_day = 0;
    r.static_data.eta_hour = 0;
    r.static_data.eta_minute = 0;
    model->Update();
    EXPECT_EQ(model->view().aisEta, "---");

    // Draught 255 (not available) becomes 0 in the record; nothing known gives "---".
    r.static_data.draught = 255;
    model->Update();
    // Update() writes to the record here, not just to the view, so later readers of the record
    // find 0 as well.
    EXPECT_EQ(r.static_data.draught, 0);
    EXPECT_EQ(model->view().aisSize, "---");
    EXPECT_EQ(model->view().aisImo, "---");
    EXPECT_EQ(model->view().aisCallSign, "---");
    EXPECT_EQ(model->view().aisMmsi, "257000002");
    EXPECT_TRUE(model->view().aisSecondChannelVisible);
}

TEST_F(TargetWindowModelTest, AidToNavigationPanel) {
    struct Case {
        std::int8_t bits;
        const char* status;
    };
    const Case cases[] = {{3, "Missing "}, {6, "Off Posn Unlit "}, {0, "In position"}};
    Arpa_typ& r = put(9, kTargetAisStation, 992576001);
    r.static_data.ship_type = 29;
    for (const Case& c : cases) {
        // In the record of an aid to navigation, channel holds the status bits and ship_type holds
        // the type of aid. 6 is off position (2) together with unlit (4).
        r.channel = c.bits;
        const TargetWindowView& v = show(9);
        EXPECT_EQ(v.atonStatus, c.status);
        EXPECT_TRUE(v.atonVisible);
        EXPECT_EQ(v.atonType, "Safe Water");
        EXPECT_EQ(v.atonSize, "---");
        EXPECT_EQ(v.atonMmsi, "992576001");
        EXPECT_EQ(v.caption, "AIS Aid to Navigation");
        EXPECT_FALSE(v.courseVisible);
        EXPECT_FALSE(v.cpaRowVisible);
        EXPECT_FALSE(v.btnAisVisible);   // no met/hydro report: no page
        // With no page to show, the window stays small even though it has just been opened.
        EXPECT_EQ(v.height, TargetWindowHeight::Small);
        EXPECT_TRUE(v.txId.empty());
        EXPECT_TRUE(v.txArpaId.empty());
    }
    r.static_data.ship_type = 40;   // types from 32 leave the text as it was
    model->Update();
    EXPECT_EQ(model->view().atonType, "Safe Water");
}

TEST_F(TargetWindowModelTest, CloseAtAlarmState1KeepsAndAt2ReleasesWithItsAlert) {
    Arpa_typ& kept = put(11, kTargetAisVessel, 257000011);
    kept.alert_state = 1;
    show(11);
    model->btnOKClick();
    EXPECT_EQ(kept.id, 257000011);
    // By the time the window is closed, state 1 has become 5 and the record is still in its slot.
    EXPECT_EQ(kept.alert_state, 5);
    EXPECT_FALSE(model->view().visible);

    Arpa_typ& lost = put(12, kTargetAisVessel, 257000012);
    // Shown before the state is set to 2, because showing a target already in state 2 would
    // release it at once and leave nothing for the close button to do.
    show(12);
    lost.alert_state = 2;
    // The alert's source number is 3000 plus the slot, so 3012 belongs to slot 12. An alert raised
    // under another number would not be tied to this target.
    alarms->RaiseAlert(3012, 281, "Lost AIS");
    // Makes sure that the alert is really up; otherwise the loop below would pass on an empty
    // list.
    ASSERT_EQ(alarms->GetAlerts().size(), 1u);
    model->btnOKClick();
    // Releasing a slot sets its id to -1, which marks it free, and also resets the repeat count to
    // 3 and the alert state to 0.
    EXPECT_EQ(lost.id, -1);
    EXPECT_EQ(lost.repeat, 3);
    EXPECT_EQ(lost.alert_state, 0);
    // This alert was not acknowledged, so it may remain in the list as long as it is no longer
    // active.
    for (const TAlarm& a : alarms->GetAlerts()) EXPECT_FALSE(a.SourceId == 3012 && a.Active);
    EXPECT_GE(host.alertListRefreshes, 1);
    EXPECT_GE(host.redraws, 1);
}

TEST_F(TargetWindowModelTest, ShowingALostTargetAcknowledgesItsAlert) {
    // The operator looks at a lost target whose alert is up: acknowledged (alarm state 1 becomes 5).
    Arpa_typ& r = put(19, kTargetAisVessel, 257000019);
    r.alert_state = 1;
    alarms->RaiseAlert(3019, 281, "Lost AIS");
    show(19);
    EXPECT_EQ(r.alert_state, 5);
    EXPECT_EQ(r.id, 257000019);
    // The alert may stay in the list, since the target is still kept, but it must be acknowledged.
    for (const TAlarm& a : alarms->GetAlerts()) EXPECT_FALSE(a.SourceId == 3019 && !a.Acknowledged);
    // Gone for good (state 2): released when shown.
    Arpa_typ& gone = put(24, kTargetAisVessel, 257000024);
    gone.alert_state = 2;
    alarms->RaiseAlert(3024, 281, "Lost AIS");
    show(24);
    // Here the showing itself does the release; no button has been pressed.
    EXPECT_EQ(gone.id, -1);
}

TEST_F(TargetWindowModelTest, CloseReleasesCancelledTargetsAndClearsTheirAlert) {
    Arpa_typ& r = put(13, kTargetRadar, 1013);
    r.state = 'X';
    alarms->RaiseAlert(3013, 281, "Lost");
    // Acknowledged beforehand, so that clearing it takes it out of the list altogether. The loop
    // below accepts no entry for this source, not even an inactive one.
    alarms->AcknowledgeAlert(3013, 281);
    show(13);
    model->btnOKClick();
    EXPECT_EQ(r.id, -1);
    for (const TAlarm& a : alarms->GetAlerts()) EXPECT_NE(a.SourceId, 3013);
}

TEST_F(TargetWindowModelTest, HidingALostTargetFreesItAndClearsItsAlert) {
    Arpa_typ& r = put(14, kTargetAisVessel, 257000014);
    show(14);
    // Marked as lost while the window is open, so the release has to come from FormHide() and not
    // from the showing. It must work without the close button, since a window can be hidden in
    // other ways.
    r.state = 'L';
    alarms->RaiseAlert(3014, 281, "Lost AIS");
    alarms->AcknowledgeAlert(3014, 281);
    model->FormHide();
    EXPECT_EQ(r.id, -1);
    for (const TAlarm& a : alarms->GetAlerts()) EXPECT_NE(a.SourceId, 3014);
}

TEST_F(TargetWindowModelTest, ButtonsOnTheRecord) {
    Arpa_typ& r = put(15, kTargetAisVessel, 257000015);
    r.track_count = 12;
    show(15);
    model->edArpaIdChange("A NAME OF MORE THAN THIRTY-ONE CHARACTERS");
    // The name is cut to 31 characters plus the closing zero. The cut falls just after
    // "THIRTY-ONE", so the last character kept is a space.
    EXPECT_STREQ(r.name, "A NAME OF MORE THAN THIRTY-ONE ");
    EXPECT_EQ(std::strlen(r.name), 31u);
    model->ckActiveClick(true);
    EXPECT_EQ(r.activated, 1);
    // A click in the box records both that the target is activated and that the operator did it.
    EXPECT_EQ(r.activated_by_user, 1);
    for (int c = 1; c <= 6; ++c) {
        model->pnColourClick(c);
        EXPECT_EQ(r.mark_colour, c);
    }
    model->DeleteClick();
    // Deleting the track sets the point count to zero; the target itself stays in its slot.
    EXPECT_EQ(r.track_count, 0);
    model->SaveClick();
    EXPECT_EQ(savedTracks, std::vector<int>{15});
    // Saving hands the slot number on and then closes the window.
    EXPECT_FALSE(model->view().visible);
    // A lower limit, so further redraws do not fail the test.
    EXPECT_GE(host.redraws, 8);
}

TEST_F(TargetWindowModelTest, ShowingSetsTheActivateBoxWithoutWritingIt) {
    Arpa_typ& r = put(16, kTargetAisVessel, 257000016);
    r.activated = 1;
    // Activated, but not by the operator. Filling in the box must not run the click handler, or
    // merely looking at the target would turn this into 1.
    r.activated_by_user = 0;
    EXPECT_TRUE(show(16).activateChecked);
    EXPECT_EQ(r.activated_by_user, 0);
}

TEST_F(TargetWindowModelTest, CpaBoxAndTrackGroup) {
    Arpa_typ& r = put(17, kTargetAisVessel, 257000017);
    r.cpa = 0.5f;
    r.tcpa = 6.0f;
    const TargetWindowView& v = show(17);
    EXPECT_TRUE(v.cpaVisible);
    EXPECT_TRUE(v.gbTrackVisible);
    EXPECT_TRUE(v.colourPanelsVisible);
    EXPECT_EQ(v.cpa, "0.50");
    EXPECT_EQ(v.tcpa, "6.0");
    // Ticked first, so that the unticked box below can be put down to the update. The missing TCPA
    // is enough for that, although the CPA is still 0.5.
    model->ckCPAClick(true);
    r.tcpa = kNotAvailable;
    model->Update();
    EXPECT_FALSE(model->view().cpaVisible);
    EXPECT_FALSE(model->view().cpaChecked);
    // The colour panels depend on the host's setting and not on the target, which has not changed
    // here.
    host.colourMarks = 0;
    model->Update();
    EXPECT_FALSE(model->view().colourPanelsVisible);

    Arpa_typ& sim = put(18, kTargetSimulated, 4);
    sim.course = 90.0f;
    sim.speed = 12.5f;
    int simShown = 0, simHidden = 0;
    model->showSimulatedTargetDialog = [&] { ++simShown; };
    model->hideSimulatedTargetDialog = [&] { ++simHidden; };
    const TargetWindowView& s = show(18);
    EXPECT_EQ(s.caption, "Simulated target");
    // Simulated targets are numbered with a leading s, so that number 4 cannot be taken for a
    // radar or AIS id.
    EXPECT_EQ(s.txArpaId, "s4");
    EXPECT_FALSE(s.cpaRowVisible);
    EXPECT_TRUE(s.gbTrackVisible);
    // Showing a simulated target also brings up its dialog, and closing the window takes it away
    // again, once each.
    EXPECT_EQ(simShown, 1);
    model->btnOKClick();
    EXPECT_EQ(simHidden, 1);
}

TEST_F(TargetWindowModelTest, OwnShipRecordFromItsAisBlock) {
    Arpa_typ& own = w.table[kOwnAisSlot];
    own.kind = kTargetMessageSource;
    own.ais_mmsi = 257000000;
    own.lon = 10 * 600000;
    // Positions in the own ship's AIS block are in 1/600000 degree, that is 1/10000 minute: 300000
    // is half a degree, giving 59 degrees 30.000 minutes. Speed, course and heading are in tenths.
    own.lat = 59 * 600000 + 300000;
    own.sog10 = 1023;   // not available
    own.cog10 = 3600;
    own.heading10 = 900;
    own.rot = 0;
    CopyText(own.static_data.call_sign, "LAXX");
    const TargetWindowView& v = show(kOwnAisSlot);
    EXPECT_EQ(v.caption, "Own ship AIS data");
    // The record had only ais_mmsi set by the test; showing it copies that number into id.
    EXPECT_EQ(own.id, 257000000);
    EXPECT_EQ(v.lat, " 59\xB0 30.000' N");
    EXPECT_EQ(v.lon, "010\xB0 00.000' E");
    EXPECT_EQ(v.speed, "-.-");
    EXPECT_EQ(v.course, "---.-" + kDeg);
    EXPECT_EQ(v.txId, "  LAXX");
    EXPECT_TRUE(v.btnOwnVisible);
    EXPECT_TRUE(v.btnMessVisible);
    EXPECT_FALSE(v.cpaVisible);
    EXPECT_EQ(v.rot, "0");
    EXPECT_EQ(v.page, TargetPage::Ais);
    EXPECT_EQ(v.height, TargetWindowHeight::Medium);

    // A transponder without a position: no wrapped coordinate.
    own.lon = 181 * 600000;
    // 181 and 91 degrees lie outside the valid ranges and mean no position, so dashes are shown.
    own.lat = 91 * 600000;
    model->Update();
    EXPECT_EQ(model->view().lat, "---");
    own.sog10 = 123;
    model->Update();
    EXPECT_EQ(model->view().speed, "12.3");
}

TEST_F(TargetWindowModelTest, AssociatedRadarTargetShowsItsAisTargetsData) {
    // Radar 1 target 1003 with a heading and the AIS target of the same vessel.
    Arpa_typ& ais = put(20, kTargetAisVessel, 257000020);
    ais.nav_status = 1;
    ais.static_data.sd_mmsi = 257000020;
    CopyText(ais.static_data.call_sign, "LBCD");
    ais.static_data.imo = 9000001;
    Arpa_typ& radar = put(21, kTargetRadar, 1003);
    // The heading is what makes this a radar target with AIS data, and the shared MMSI in the two
    // static blocks names the same vessel.
    radar.heading10 = 1200;
    radar.static_data.sd_mmsi = 257000020;
    w.connector.UpdateTarget(21);
    w.connector.UpdateTarget(20);
    // Everything below depends on the two being linked, so the test stops here if the connector
    // has not paired them.
    ASSERT_NE(radar.assoc_flags, 0);
    ASSERT_EQ(w.connector.AisOf(21), 20);

    const TargetWindowView& v = show(21);
    EXPECT_EQ(model->AssociatedAisIndex(), 20);
    EXPECT_EQ(v.aisCallSign, "LBCD");
    // The IMO number is filled with leading zeros to nine digits, the same width as an MMSI.
    EXPECT_EQ(v.aisImo, "009000001");
    EXPECT_EQ(v.aisMmsi, "257000020");
    // Seen through the radar target, the AIS page leaves out the second channel, which it shows
    // for a vessel selected directly.
    EXPECT_FALSE(v.aisSecondChannelVisible);
    EXPECT_EQ(v.status, "At anchor");
    EXPECT_TRUE(v.btnAssociatedVisible);
    EXPECT_TRUE(v.btnNextPageVisible);
    EXPECT_FALSE(v.activateEnabled);
    // "Next page" toggles between the radar page and the AIS page.
    const TargetPage first = v.page;
    model->btnNextPageClick();
    EXPECT_NE(model->view().page, first);
    model->btnNextPageClick();
    EXPECT_EQ(model->view().page, first);
    // "Associated" steps to the next member of the group.
    const int next = w.connector.NextAssociated(21);
    model->btnNextAssociatedClick();
    EXPECT_EQ(w.table.SelectedTarget, next);
}

TEST_F(TargetWindowModelTest, InfoButtonLaysOutThePages) {
    put(22, kTargetAisVessel, 257000022);
    show(22);
    // The argument is the button's new state: released gives the small window, pressed the medium
    // one with the target's page.
    model->btnAisClick(false);
    EXPECT_EQ(model->view().height, TargetWindowHeight::Small);
    model->btnAisClick(true);
    EXPECT_EQ(model->view().height, TargetWindowHeight::Medium);
    EXPECT_EQ(model->view().page, TargetPage::Ais);
    dispatcher.pendingAisAlarm = 7;
    model->btnAisClick(true);
    // Pressing the button also takes back a waiting AIS alarm; -1 means that none is waiting.
    EXPECT_EQ(dispatcher.pendingAisAlarm, -1);
}

TEST_F(TargetWindowModelTest, PlacementAndCursorWhenShownAndHidden) {
    Arpa_typ& r = put(23, kTargetAisVessel, 257000023);
    r.screen_pos = {400, 300};
    show(23);
    EXPECT_EQ(model->view().top, 40);
    ASSERT_FALSE(host.cursor.empty());
    // Showing moves the cursor to a place of its own; closing puts it on the target's position on
    // the screen, 400, 300.
    EXPECT_EQ(host.cursor.back(), std::make_pair(250, 225));
    // Set to text entry as if the operator had been typing. Closing must give the keys back to the
    // chart, or they would go on being taken as text.
    ConsoleKeyMode = kConsoleKeysText;
    model->btnOKClick();
    EXPECT_EQ(host.cursor.back(), std::make_pair(400, 300));
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysChart);
    EXPECT_GE(host.layouts, 2);
}

}  // namespace
}  // namespace orveld
