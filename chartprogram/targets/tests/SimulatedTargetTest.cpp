// The simulated-target dialog: speed steps, the age, writing a new or shown simulated target, and the
// ageing that moves it from its reference position and time.
#include "TargetWindowTestSupport.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/sensors/TargetAgeing.h"
#include "chartprogram/targets/SimulatedTarget.h"

#include <cmath>

namespace orveld {
namespace {

using namespace testsupport;

// Steps are 0.1 below 5 kn, 0.2 below 10, 1 below 100 and 10 up to the limit of 500. A value on a
// boundary takes the larger step upwards and the smaller one downwards: 5.0 goes to 5.2 or 4.9.
// The step is subtracted without snapping to a grid, so 10.1 goes down to 9.1.
TEST(SimulatedSpeed, StepsUpAndDown) {
    struct Case {
        float from;
        bool up;
        float to;
    };
    const Case cases[] = {
        {0.0f, true, 0.1f},   {4.8f, true, 4.9f},   {4.9f, true, 5.0f},   {5.0f, true, 5.2f},
        {9.8f, true, 10.0f},  {10.0f, true, 11.0f}, {99.0f, true, 100.0f}, {100.0f, true, 110.0f},
        {490.0f, true, 500.0f}, {500.0f, true, 500.0f}, {0.0f, false, 0.0f}, {0.1f, false, 0.0f},
        {5.0f, false, 4.9f},  {5.1f, false, 4.9f},  {10.0f, false, 9.8f},  {10.1f, false, 9.1f},
        {101.0f, false, 91.0f}, {500.0f, false, 490.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
        EXPECT_FLOAT_EQ(SimulatedSpeedStep(c.from, c.up), c.to);
    }
    // From 0 in single steps: 0.1 steps up to 4.9 and 5.0, 0.2 steps to 10.0, then whole knots.
    float v = 0.0f;
    // 50 steps of 0.1 reach 5.0 and 25 of 0.2 reach 10.0. Rounding errors must not add up, or a
    // change of step size would come one step early or late.
    for (int i = 0; i < 50; ++i) v = SimulatedSpeedStep(v, true);
    EXPECT_FLOAT_EQ(v, 5.0f);
    for (int i = 0; i < 25; ++i) v = SimulatedSpeedStep(v, true);
    EXPECT_FLOAT_EQ(v, 10.0f);
    // Not-a-number counts as 0, so one step up gives 0.1.
    EXPECT_FLOAT_EQ(SimulatedSpeedStep(std::nanf(""), true), 0.1f);
}

// Puts the dialog on the same table, host and clock as the target window's model, so that each
// sees what the other changes. The dialog closes the window through the window's own OK button.
class SimulatedTargetTest : public TargetWindowFixture {
protected:
    void SetUp() override {
        TargetWindowFixture::SetUp();
        SimulatedTargetContext c;
        c.table = &w.table;
        c.host = &host;
        c.now = [this] { return now; };
        c.targetWindowVisible = [this] { return model->view().visible; };
        c.closeTargetWindow = [this] { model->btnOKClick(); };
        c.notify = [this](const std::string& text, const std::string& caption) { notes.push_back(caption + "|" + text); };
        sim = std::make_unique<SimulatedTargetModel>(c);
    }
    // Gives the first slot in use with this kind, or -1. An id of -1 marks a free slot, whose kind
    // must not be trusted.
    int findKind(std::int8_t kind) const {
        for (int i = 0; i < kTargetSlotCount; ++i)
            if (w.table[i].id != -1 && w.table[i].kind == kind) return i;
        return -1;
    }
    std::unique_ptr<SimulatedTargetModel> sim;
};

TEST_F(SimulatedTargetTest, NewTargetAtTheChartCentre) {
    put(0, kTargetAisVessel, 257000001);
    w.table[1].id = 1;   // an id in use: the new target takes the next one
    w.table[1].kind = kTargetRadar;
    host.arpa1Visible = false;
    sim->FormShow();
    EXPECT_EQ(sim->txTop, "From chart centre");
    EXPECT_EQ(sim->CancelCaption, "Cancel");
    EXPECT_EQ(sim->SpeedText, "0.0");
    ASSERT_TRUE(sim->OKBtnClick("90", "12.5", "1", "30"));
    const int slot = findKind(kTargetSimulated);
    ASSERT_GE(slot, 0);
    const Arpa_typ& r = w.table[slot];
    EXPECT_EQ(r.id, 2);
    EXPECT_STREQ(r.name, "SIM. TARGET");
    EXPECT_EQ(r.track_pos[kTrackPoints], host.centre);
    EXPECT_FLOAT_EQ(r.course, 90.0f);
    EXPECT_FLOAT_EQ(r.speed, 12.5f);
    // The age is entered as 1 h 30 min: 3600 + 1800 = 5400 s before now. The entry at index
    // kTrackPoints holds the reference time and position from which the ageing computes the
    // present position.
    EXPECT_EQ(r.track_time[kTrackPoints], now - 5400);
    EXPECT_EQ(r.track_count, 0);
    EXPECT_EQ(r.alert_state, 0);
    EXPECT_EQ(r.assoc_flags, 0);
    EXPECT_EQ(host.arpa1Shown, 1);
    EXPECT_TRUE(sim->Hidden);

    // The ageing moves it from its reference position: 12.5 kn for 1.5 h east is 18.75 NM.
    TargetAgeing ageing(w.table, w.env);
    ageing.Tick();
    double distance = 0, course = 0;
    RhumbLineDistanceBearing(distance, course, host.centre, w.table[slot].pos);
    EXPECT_NEAR(distance, 18.75, 0.01);
    EXPECT_NEAR(course, 90.0, 0.01);

    // The target window shows it as "s2".
    EXPECT_EQ(show(slot).txArpaId, "s2");
}

TEST_F(SimulatedTargetTest, ABadNumberWritesNothing) {
    sim->FormShow();
    EXPECT_FALSE(sim->OKBtnClick("9x", "12.5", "1", "30"));
    EXPECT_EQ(findKind(kTargetSimulated), -1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "Simulated target|'9x' is not a valid integer value");
    EXPECT_FALSE(sim->Hidden);
    EXPECT_FALSE(sim->OKBtnClick("90", "12.5", "", "30"));
    EXPECT_FALSE(sim->OKBtnClick("90", "12.5", "1", "3 0"));
    EXPECT_EQ(findKind(kTargetSimulated), -1);
    // A speed that is not a number reads 0; a huge one is held at the dialog's 500 kn.
    ASSERT_TRUE(sim->OKBtnClick("45", "fast", "0", "0"));
    EXPECT_FLOAT_EQ(w.table[findKind(kTargetSimulated)].speed, 0.0f);
    // Empties the table, since findKind would otherwise return the target written just before.
    w.table.InitSlots();
    ASSERT_TRUE(sim->OKBtnClick("45", "1e30", "0", "0"));
    EXPECT_FLOAT_EQ(w.table[findKind(kTargetSimulated)].speed, 500.0f);
}

TEST_F(SimulatedTargetTest, ShownTargetIsEditedAndDeleted) {
    sim->FormShow();
    ASSERT_TRUE(sim->OKBtnClick("10", "8.0", "0", "0"));
    const int slot = findKind(kTargetSimulated);
    Arpa_typ& r = w.table[slot];
    // 100 h is more than the dialog can show, so the age is held at 95 h 59 min below; the
    // unavailable speed reads 0.0.
    r.track_time[kTrackPoints] = static_cast<std::int32_t>(now - 100 * 3600);   // older than 95 h
    r.speed = kNotAvailable;
    // The dialog edits a target only while the target window shows it, so the window has to be
    // opened before FormShow.
    show(slot);
    sim->FormShow();
    EXPECT_EQ(sim->txTop, "From start");
    EXPECT_EQ(sim->CancelCaption, "Delete");
    EXPECT_EQ(sim->Hours, 95);
    EXPECT_EQ(sim->Minutes, 59);
    EXPECT_EQ(sim->SpeedText, "0.0");
    EXPECT_EQ(sim->Course, 10);
    ASSERT_TRUE(sim->OKBtnClick("200", "3.5", "2", "0"));
    EXPECT_EQ(findKind(kTargetSimulated), slot);
    EXPECT_FLOAT_EQ(r.course, 200.0f);
    EXPECT_EQ(r.track_time[kTrackPoints], now - 7200);

    // With the caption "Delete" the same button frees the record and closes the target window, so
    // the next FormShow is for a new target again.
    sim->CancelBtnClick();
    EXPECT_EQ(r.id, -1);
    EXPECT_FALSE(model->view().visible);
    // "Cancel" for a new target writes nothing.
    sim->FormShow();
    sim->CancelBtnClick();
    EXPECT_EQ(findKind(kTargetSimulated), -1);
}

TEST_F(SimulatedTargetTest, NoFreeRecordWritesNothing) {
    for (int i = 0; i < kTargetSlotCount; ++i) {
        w.table[i].id = 100000 + i;
        w.table[i].kind = kTargetAisVessel;
    }
    sim->FormShow();
    // True means that the input was valid, not that a record was written: with every slot taken
    // the dialog still closes.
    EXPECT_TRUE(sim->OKBtnClick("90", "5", "0", "0"));
    EXPECT_EQ(findKind(kTargetSimulated), -1);
    EXPECT_TRUE(sim->Hidden);
}

TEST_F(SimulatedTargetTest, KeysAndWheel) {
    sim->edCourseKeyUp("400");
    EXPECT_EQ(sim->Course, 359);
    sim->edCourseKeyUp("x");
    EXPECT_EQ(sim->Course, 0);
    sim->edHourKeyUp("123");
    EXPECT_EQ(sim->Hours, 95);
    sim->edMinKeyUp("75");
    EXPECT_EQ(sim->Minutes, 59);
    // Typed values are held at the limits, but the wheel wraps round: course 0 goes down to 359,
    // and minute 59 goes up to 0. The first argument picks the field: 0 course, 1 speed, 3
    // minutes; -1 changes nothing.
    sim->FormMouseWheel(0, -120);
    EXPECT_EQ(sim->Course, 359);
    sim->FormMouseWheel(3, 120);
    EXPECT_EQ(sim->Minutes, 0);
    sim->FormMouseWheel(1, 120);
    EXPECT_EQ(sim->SpeedText, "0.1");
    sim->FormMouseWheel(-1, 120);
    EXPECT_EQ(sim->SpeedText, "0.1");
}

}  // namespace
}  // namespace orveld
