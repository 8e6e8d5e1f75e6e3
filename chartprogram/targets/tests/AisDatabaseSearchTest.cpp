// The AIS ship database search over the AIS data set's four indexes, and the replay it starts.
#include "TargetWindowTestSupport.h"

#include "chartprogram/common/ReplayControl.h"
#include "chartprogram/targets/AisDatabaseSearch.h"
#include "chartprogram/userobjects/UserDataTexts.h"

namespace orveld {
namespace {

using namespace testsupport;

// Stands in for the replay: it records each requested start time and answers with ok, so a test
// can make a start fail by clearing it. The -1 in followed shows that no ship was handed over yet.
class FakeReplay : public ReplayControl {
public:
    bool StartReplayAt(double dateTime) override {
        starts.push_back(dateTime);
        return ok;
    }
    void SetFollowedMmsi(std::int32_t mmsi) override { followed = mmsi; }
    std::vector<double> starts;
    bool ok = true;
    std::int32_t followed = -1;
};

// Each test starts with five stored ships. Two share the name NOR and two share IMO 9100001, which
// lets the tests tell a strictly greater key from an equal one. In name order they run ALBATROS,
// NOR, NOR, NORBERT, NORD STAR.
class AisDatabaseSearchTest : public TargetWindowFixture {
protected:
    void SetUp() override {
        TargetWindowFixture::SetUp();
        setReplayControl(&replay);
        AisDatabaseSearchContext c;
        c.host = &host;
        c.nowSeconds = [this] { return now; };
        c.nowDateTimeForTesting = [this] { return nowDays; };
        c.notify = [this](const std::string& text, const std::string& caption) { notes.push_back(caption + "|" + text); };
        search = std::make_unique<AisDatabaseSearchModel>(c);
        ship(244000001, "NOR", "PDAA", 9100001, now - 3600);
        ship(244000002, "NORD STAR", "PDAB", 9100002, now - 36 * 3600);
        ship(244000003, "NOR", "PDAC", 9100003, now - 60);
        ship(244000004, "ALBATROS", "LAXY", 9100001, now - 7200);
        ship(244000005, "NORBERT", "ZZZZ", 0, now - 7200);
        search->FormShow();
    }
    void TearDown() override {
        // The registration is global while the fake is a member of this fixture, so it must be
        // withdrawn before the fixture is destroyed.
        setReplayControl(nullptr);
        TargetWindowFixture::TearDown();
    }
    void ship(std::int32_t mmsi, const char* name, const char* call, std::int32_t imo, std::int64_t seen) {
        AisInfoRecord r;
        r.mmsi = mmsi;
        r.static_block.sd_mmsi = mmsi;
        CopyText(r.static_block.ship_name, name);
        CopyText(r.static_block.call_sign, call);
        r.static_block.imo = imo;
        r.imo = imo;
        r.static_block.seen_time = static_cast<std::int32_t>(seen);
        store.WriteAisInfo(r);
    }
    // Enters text as an operator would: the field is filled, clicked and given a key press. The
    // key press arms a search from the typed text; without it Seek browses on from the record
    // already shown.
    void type(AisSearchField field, const std::string& text) {
        switch (field) {
        case AisSearchField::Name: search->edName = text; break;
        case AisSearchField::Mmsi: search->edMmsi = text; break;
        case AisSearchField::Imo: search->edImo = text; break;
        default: search->edCall = text; break;
        }
        search->FieldClick(field);
        search->FieldKeyDown(field);
    }

    FakeReplay replay;
    std::unique_ptr<AisDatabaseSearchModel> search;
    // A day count whose fraction is the time of day. Going by the caption test below, 46022.5 is
    // noon on 31 December 2025.
    double nowDays = 46022.5;
};

// A search from typed text takes the next key strictly above it, so typing NOR passes both ships
// of that name and stops at NORBERT.
TEST_F(AisDatabaseSearchTest, SearchUpFromATypedNamePassesOverTheSameName) {
    type(AisSearchField::Name, "NOR");
    ASSERT_TRUE(search->Seek(true));
    EXPECT_EQ(search->edName, "NORBERT");
    EXPECT_EQ(search->edMmsi, "244000005");
    // This ship is stored with IMO 0, and the field shows numbers padded with zeros to nine
    // digits.
    EXPECT_EQ(search->edImo, "000000000");
    EXPECT_EQ(search->edCall, "ZZZZ");
    EXPECT_EQ(replay.followed, 244000005);
    EXPECT_EQ(search->FollowedMmsi, 244000005);
    // The seek has used up the typed search, so the next one browses from the ship found.
    EXPECT_FALSE(search->SearchFlag);
    // Browsing on in name order.
    ASSERT_TRUE(search->Seek(true));
    EXPECT_EQ(search->edName, "NORD STAR");
    ASSERT_TRUE(search->Seek(false));
    EXPECT_EQ(search->edName, "NORBERT");
    // Down from a typed name: strictly below.
    type(AisSearchField::Name, "NOR");
    ASSERT_TRUE(search->Seek(false));
    EXPECT_EQ(search->edName, "ALBATROS");
}

TEST_F(AisDatabaseSearchTest, SearchByMmsiImoAndCallSign) {
    type(AisSearchField::Mmsi, "244000002");
    ASSERT_TRUE(search->Seek(true));
    EXPECT_EQ(search->edMmsi, "244000003");
    // The key pressed in the field arms the search again: above the MMSI now shown.
    search->FieldKeyDown(AisSearchField::Mmsi);
    ASSERT_TRUE(search->Seek(true));
    EXPECT_EQ(search->edMmsi, "244000004");

    type(AisSearchField::Imo, "9100001");
    ASSERT_TRUE(search->Seek(true));
    // Two ships have the typed IMO 9100001. Both are passed over as equal, and the next larger
    // number is shown with its padding.
    EXPECT_EQ(search->edImo, "009100002");
    // The lower-case input has to be matched as PDAB. Compared as plain ASCII, "pdab" would sort
    // above every stored call sign, and searching down would end at ZZZZ instead of PDAA.
    type(AisSearchField::CallSign, "pdab");
    ASSERT_TRUE(search->Seek(false));
    EXPECT_EQ(search->edCall, "PDAA");
}

TEST_F(AisDatabaseSearchTest, SeekThatFindsNothingKeepsTheFields) {
    type(AisSearchField::Name, "ZULU");
    EXPECT_FALSE(search->Seek(true));
    EXPECT_EQ(search->edName, "ZULU");
    // A failed seek neither fills the other fields nor passes a ship to the replay.
    EXPECT_TRUE(search->edMmsi.empty());
    EXPECT_EQ(replay.followed, -1);
    // A field without a number reads 0: everything lies above it.
    type(AisSearchField::Mmsi, "abc");
    ASSERT_TRUE(search->Seek(true));
    EXPECT_EQ(search->edMmsi, "244000001");
}

TEST_F(AisDatabaseSearchTest, BrowsingFromAnMmsiThatIsNotStored) {
    // The field is set directly, without the key press that type() adds, so Seek browses instead
    // of searching from typed text.
    search->edMmsi = "244000002";
    search->Chosen = AisSearchField::Mmsi;
    ASSERT_TRUE(search->Seek(true));   // exists: the next in MMSI order
    EXPECT_EQ(search->edMmsi, "244000003");
    search->edMmsi = "244000000";
    ASSERT_TRUE(search->Seek(true));   // absent: the first larger MMSI
    EXPECT_EQ(search->edMmsi, "244000001");
}

TEST_F(AisDatabaseSearchTest, LastReportTimeAndCaption) {
    type(AisSearchField::Mmsi, "244000001");
    ASSERT_TRUE(search->Seek(true));
    ASSERT_EQ(search->edMmsi, "244000002");   // heard 36 hours ago
    // 36 hours are 1.5 days: 46022.5 - 1.5 = 46021.0. The fraction is zero, hence 00:00 in the
    // caption.
    EXPECT_DOUBLE_EQ(search->LastReportTime, nowDays - 1.5);
    EXPECT_EQ(search->btnShowCaption, "Tuesday, 30 December 2025  00:00");
}

TEST_F(AisDatabaseSearchTest, FieldChoiceByArrowKeys) {
    // The fields form a ring: Name, Mmsi, Imo, CallSign and back to Name, with -1 stepping the
    // other way.
    EXPECT_EQ(search->MoveSearchField(AisSearchField::CallSign, 1), AisSearchField::Name);
    EXPECT_EQ(search->MoveSearchField(AisSearchField::Name, -1), AisSearchField::CallSign);
    EXPECT_EQ(search->MoveSearchField(AisSearchField::Name, 1), AisSearchField::Mmsi);
    EXPECT_EQ(search->MoveSearchField(AisSearchField::Imo, 1), AisSearchField::CallSign);
    search->Chosen = AisSearchField::Imo;
    // With None as the current field the result is the chosen field itself, not its neighbour.
    EXPECT_EQ(search->MoveSearchField(AisSearchField::None, -1), AisSearchField::Imo);
    EXPECT_EQ(search->FormKeyDown(AisSearchKey::Right, AisSearchField::CallSign), false);
    EXPECT_EQ(search->Chosen, AisSearchField::Name);
}

TEST_F(AisDatabaseSearchTest, EnterSeeksOrStartsTheReplay) {
    type(AisSearchField::Name, "NORD");
    // With no MMSI shown, Enter has to search. Once the seek has filled in a ship, the second
    // Enter starts the replay at that ship's last report.
    search->edMmsi.clear();
    EXPECT_FALSE(search->FormKeyDown(AisSearchKey::Enter, AisSearchField::Name));   // seeks up
    EXPECT_EQ(search->edName, "NORD STAR");
    EXPECT_TRUE(replay.starts.empty());
    EXPECT_TRUE(search->FormKeyDown(AisSearchKey::Enter, AisSearchField::Name));    // shows
    ASSERT_EQ(replay.starts.size(), 1u);
    EXPECT_DOUBLE_EQ(replay.starts[0], nowDays - 1.5);
    EXPECT_EQ(replay.followed, 244000002);

    // A refused start and a missing replay control each add one message. An empty MMSI field makes
    // the click return false without a message, so the count stays at two.
    replay.ok = false;
    EXPECT_FALSE(search->btnShowClick());
    ASSERT_EQ(notes.size(), 1u);
    setReplayControl(nullptr);
    EXPECT_FALSE(search->btnShowClick());
    EXPECT_EQ(notes.size(), 2u);
    search->edMmsi.clear();
    EXPECT_FALSE(search->btnShowClick());
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(AisDatabaseSearchTest, KeysOnASwitchedMonitorOnlyRestoreItsInput) {
    host.videoSwitched = true;
    type(AisSearchField::Name, "NOR");
    // The first key is used up by switching the monitor's input back, so no ship is sought. The
    // same key pressed again then searches.
    EXPECT_FALSE(search->FormKeyDown(AisSearchKey::Up, AisSearchField::Name));
    EXPECT_EQ(host.videoRestored, 1);
    EXPECT_TRUE(search->edMmsi.empty());
    EXPECT_FALSE(search->FormKeyDown(AisSearchKey::Up, AisSearchField::Name));
    EXPECT_EQ(search->edName, "NORBERT");
    EXPECT_EQ(search->SeekPosition, 1);
    search->FormHide();
    EXPECT_EQ(host.aisDbReleased, 1);
}

}  // namespace
}  // namespace orveld
