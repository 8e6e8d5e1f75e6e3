/*
 * Checks how records that describe the same ship are tied together: radar targets with a heading,
 * radar tracks and AIS targets. A radar target's label names the MMSI of its AIS partner, and a
 * track's correlation number names the radar target with heading. UpdateTarget reads one table
 * record and adjusts its group, and the members' assoc_flags then tell which kinds the group
 * holds. Tests therefore fill the records first and call UpdateTarget for each one they changed.
 * Which member is drawn, and which comes next when stepping, also depends on the view's buttons.
 */
#include "chartprogram/sensors/TargetConnector.h"

#include "chartprogram/sensors/TargetEnvironment.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

class ConnectorTest : public ::testing::Test {
protected:
    // The connector keeps working on these very objects, so a test changes a record or a button
    // after construction and the next call sees it.
    ConnectorTest() : connector(table, &view) {}

    // label goes where the connector looks for the MMSI of the AIS partner, and corr into the
    // channel field. A heading10 of 900 is 90.0 degrees, while the tests pass 4095 for a track
    // without heading.
    int Radar(int slot, std::int32_t id, std::uint16_t heading10, std::int32_t label, int corr = 0, char state = 'T') {
        Arpa_typ& t = table[slot];
        t.id = id;
        t.kind = kTargetRadar;
        t.heading10 = heading10;
        t.static_data.sd_mmsi = label;
        t.channel = static_cast<std::int8_t>(corr);
        t.state = state;
        return slot;
    }
    // The MMSI is stored both as the record's id and as ais_mmsi; it has to equal a radar target's
    // label for the two to meet.
    int Ais(int slot, std::int32_t mmsi, const char* name) {
        Arpa_typ& t = table[slot];
        t.id = mmsi;
        t.ais_mmsi = mmsi;
        t.kind = kTargetAisVessel;
        t.state = 'T';
        CopyText(t.name, name);
        return slot;
    }

    // Table and view must stay declared before the connector, which is constructed from them.
    TargetTable table;
    TargetViewState view;
    target_connector connector;
};

TEST_F(ConnectorTest, LabelledRadarTargetAndAisTargetFormAGroup) {
    Radar(0, 1005, 900, 123456789);
    // A labelled radar target opens its group at once, but the flags stay 0 until a second member
    // arrives. From then on both members carry the same flags and the radar target takes over the
    // AIS name.
    connector.UpdateTarget(0, false);
    EXPECT_EQ(table[0].assoc_flags, 0);   // one member only
    ASSERT_EQ(connector.Groups().size(), 1u);
    Ais(1, 123456789, "NORNE");
    connector.UpdateTarget(1, false);
    EXPECT_EQ(table[0].assoc_flags, kAssocRadar1Heading | kAssocAis);
    EXPECT_EQ(table[1].assoc_flags, kAssocRadar1Heading | kAssocAis);
    EXPECT_EQ(table[0].activated, 1);
    EXPECT_EQ(table[1].activated, 1);
    EXPECT_STREQ(table[0].name, "NORNE");
    EXPECT_EQ(connector.AisOf(0), 1);
    EXPECT_EQ(connector.AisOf(1), 1);
}

TEST_F(ConnectorTest, LoneAisTargetStaysUngrouped) {
    Ais(0, 987654321, "ALONE");
    connector.UpdateTarget(0, false);
    EXPECT_EQ(table[0].assoc_flags, 0);
    EXPECT_TRUE(connector.IsShown(0));
    EXPECT_TRUE(connector.Groups().empty());
}

TEST_F(ConnectorTest, GroupLosingItsRadarMembersDropsTheAisMemberAndDisappearsAtReset) {
    Radar(0, 1005, 900, 123456789);
    Ais(1, 123456789, "NORNE");
    connector.UpdateTarget(0, false);
    connector.UpdateTarget(1, false);
    table[0].state = 'L';
    // Losing the one radar member clears the flags of both records straight away, without an
    // update for the AIS target. The group itself goes at Reset().
    connector.UpdateTarget(0, false);
    EXPECT_EQ(table[0].assoc_flags, 0);
    EXPECT_EQ(table[1].assoc_flags, 0);
    connector.Reset();
    EXPECT_TRUE(connector.Groups().empty());
    EXPECT_EQ(connector.AisOf(0), -1);
}

TEST_F(ConnectorTest, TrackJoinsByCorrelationNumberAndLeavesWithItsHeadingMember) {
    Radar(0, 1005, 900, 123456789);
    connector.UpdateTarget(0, false);
    Radar(1, 1020, 4095, 0, 5);   // track; 1000 + 5 names the member with heading
    connector.UpdateTarget(1, false);
    EXPECT_EQ(table[0].assoc_flags, kAssocRadar1Heading | kAssocRadar1Track);
    EXPECT_EQ(table[1].assoc_flags, kAssocRadar1Heading | kAssocRadar1Track);
    table[0].state = 'L';
    // No update is made after the radar target is lost: Reset() finds that out from the table and
    // frees the track with it.
    connector.Reset();
    EXPECT_EQ(table[0].assoc_flags, 0);
    EXPECT_EQ(table[1].assoc_flags, 0);
}

TEST_F(ConnectorTest, WhichMemberIsShown) {
    Radar(0, 1005, 900, 123456789);
    Radar(1, 1020, 4095, 0, 5);
    Ais(2, 123456789, "NORNE");
    connector.UpdateTarget(0, false);
    connector.UpdateTarget(1, false);
    connector.UpdateTarget(2, false);
    // 0x13 has three bits set, one for each kind of member: heading, track and AIS.
    ASSERT_EQ(table[0].assoc_flags, 0x13);
    // With show_ass_tgt_as_ais on, the heading member is shown, joined by the AIS member once the
    // first radar button is up. With it off and the button down, the track is the one shown.
    const struct { bool asAis, a1; bool heading, track, ais; } cases[] = {
        {true, true, true, false, false},
        {true, false, true, false, true},
        {false, true, false, true, false},
    };
    for (const auto& c : cases) {
        connector.show_ass_tgt_as_ais = c.asAis;
        view.arpa1ButtonDown = c.a1;
        EXPECT_EQ(connector.IsShown(0), c.heading) << c.asAis << c.a1;
        EXPECT_EQ(connector.IsShown(1), c.track) << c.asAis << c.a1;
        EXPECT_EQ(connector.IsShown(2), c.ais) << c.asAis << c.a1;
    }
    EXPECT_FALSE(connector.IsShown(-1));
    EXPECT_TRUE(connector.IsShown(500));   // free record, flags 0
}

TEST_F(ConnectorTest, NextAssociatedStepsThroughTheGroupByButtons) {
    Radar(0, 1005, 900, 123456789);
    Ais(1, 123456789, "NORNE");
    connector.UpdateTarget(0, false);
    connector.UpdateTarget(1, false);
    // Stepping wraps round: from 0 to 1 and from 1 back to 0. When the buttons leave a single
    // member, it is its own successor.
    EXPECT_EQ(connector.NextAssociated(0), 1);
    EXPECT_EQ(connector.NextAssociated(1), 0);
    view.arpa1ButtonDown = false;
    view.arpa2ButtonDown = false;
    EXPECT_EQ(connector.NextAssociated(1), 1);   // only the AIS button is down
    // Below the table, beyond it, and a free record inside it all answer -1.
    for (int bad : {-1, 2000, 7}) {
        EXPECT_EQ(connector.NextAssociated(bad), -1) << bad;
        EXPECT_EQ(connector.AisOf(bad), -1) << bad;
    }
}

TEST_F(ConnectorTest, LabelMaps) {
    // Maps 0 and 1 are separate, so label 12 can name target 1033 in one and 3001 in the other.
    connector.SetLabelTarget(0, 1033, 12);
    connector.SetLabelTarget(0, 1034, 13);
    connector.SetLabelTarget(1, 3001, 12);
    EXPECT_EQ(connector.LabelTarget(0, 12), 1033);
    EXPECT_EQ(connector.LabelTarget(1, 12), 3001);
    connector.SetLabelTarget(0, 9999, -2);   // not held: nothing changes
    EXPECT_EQ(connector.LabelTarget(0, 13), 1034);
    // Label -2 removes a target from the map by its id: 1034 was stored under 13, which then reads
    // -1.
    connector.SetLabelTarget(0, 1034, -2);
    EXPECT_EQ(connector.LabelTarget(0, 13), -1);
    // There is no map 2: the store is ignored and the lookup gives -1.
    connector.SetLabelTarget(2, 1, 1);
    EXPECT_EQ(connector.LabelTarget(2, 1), -1);
}

TEST_F(ConnectorTest, UpdateIgnoresFreeAndOutOfRangeRecords) {
    for (int bad : {-1, 2000, 3}) connector.UpdateTarget(bad, false);
    EXPECT_TRUE(connector.Groups().empty());
}

}  // namespace
}  // namespace orveld
