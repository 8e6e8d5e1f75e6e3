// The user-object interface of the main window over the real object database.
#include "UserObjectsTestSupport.h"

#include "chartprogram/userobjects/UserObjectsService.h"

namespace orveld {
namespace {

using namespace testsupport;

// Puts a UserObjectsService behind userObjects() on top of the base fixture's open database, so
// the tests go through the interface and can still look at db() underneath.
class UserObjectsServiceTest : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        setUserObjects(&service);
    }
    // Takes the pointer back before the base class resets the database, in the reverse order of
    // SetUp, so userObjects() is not left pointing at a service that dies with the fixture.
    void TearDown() override {
        setUserObjects(nullptr);
        UserObjectsFixture::TearDown();
    }
    UserObjectsService service;
};

TEST_F(UserObjectsServiceTest, ObjectRecordsByKindIdAndId) {
    UserObjects& u = userObjects();
    UserObjectRecord r;
    r.setKind(kObjectRoute);
    r.setId(u.AllocateObjectId(kObjectRoute));
    r.setFirstLatitude(5);
    ASSERT_EQ(u.AddObjectRecord(r, true), 0);
    UserObjectRecord twin = r;
    twin.setId(r.id() + 1);
    EXPECT_EQ(u.AddObjectRecord(twin, false), isam::status::kDuplicateKey);   // same first position
    // With stepping on, the same record that was just refused is accepted, because its position is
    // moved until the key is free.
    EXPECT_EQ(u.AddObjectRecord(twin, true), 0);
    // The step is written back into the caller's record: the longitude copied from r has become 1.
    EXPECT_EQ(twin.firstLongitude(), 1);
    UserObjectRecord read;
    ASSERT_TRUE(u.ReadObjectRecordById(r.id(), read));
    EXPECT_EQ(read.kind(), kObjectRoute);
    r.setName("Renamed");
    ASSERT_TRUE(u.RewriteObjectRecord(r));
    ASSERT_TRUE(u.ReadObjectRecord(kObjectRoute, r.id(), read));
    EXPECT_EQ(read.name(), "Renamed");
    EXPECT_TRUE(u.DeleteObjectRecord(kObjectRoute, r.id()));
    EXPECT_FALSE(u.ReadObjectRecord(kObjectRoute, r.id(), read));
    // A second delete finds nothing and reports false.
    EXPECT_FALSE(u.DeleteObjectRecord(kObjectRoute, r.id()));
}

TEST_F(UserObjectsServiceTest, PointRecordsWalkRenumberAndDelete) {
    UserObjects& u = userObjects();
    for (std::uint16_t seq : {1, 2, 5}) {
        UserPointRecord p;
        p.setOwner(30);
        p.setSequence(seq);
        EXPECT_TRUE(u.SavePointRecord(p));
    }
    // Owner 31 has a point directly after those of owner 30 in key order, so a walk that ignored
    // the owner would run into it.
    UserPointRecord other;
    other.setOwner(31);
    other.setSequence(1);
    EXPECT_EQ(u.AddPointRecord(other), 0);
    UserPointRecord p;
    ASSERT_TRUE(u.FirstPointRecord(30, p));
    EXPECT_EQ(p.sequence(), 1);
    EXPECT_FALSE(u.FirstPointRecord(29, p));   // no points: the next owner's are not taken
    EXPECT_FALSE(u.FirstPointRecord(32, p));
    ASSERT_TRUE(u.ReadPointRecord(30, 2, p));
    // Next goes by key order and not by sequence + 1, so from 2 it lands on 5.
    ASSERT_TRUE(u.NextPointRecord(p));
    EXPECT_EQ(p.sequence(), 5);
    EXPECT_FALSE(u.NextPointRecord(p));   // the next record is another owner's
    // The failed step above left p at sequence 5, so going back from there gives 2.
    ASSERT_TRUE(u.PreviousPointRecord(p));
    EXPECT_EQ(p.sequence(), 2);
    EXPECT_FALSE(u.RenumberPointRecord(30, 5, 1));   // taken
    // The target number is free, so the record moves: it is found under 3 and no longer under 5.
    ASSERT_TRUE(u.RenumberPointRecord(30, 5, 3));
    EXPECT_TRUE(u.ReadPointRecord(30, 3, p));
    EXPECT_FALSE(u.ReadPointRecord(30, 5, p));
    p.setLatitude(77);
    EXPECT_TRUE(u.RewritePointRecord(p));
    EXPECT_TRUE(u.DeletePointRecord(30, 3));
    EXPECT_FALSE(u.ReadPointRecord(30, 3, p));
}

TEST_F(UserObjectsServiceTest, InfoTextsAndTags) {
    UserObjects& u = userObjects();
    ASSERT_TRUE(u.WriteInfoText(9, 1, "{TO}Tromso\r\nremark"));
    std::string text;
    ASSERT_TRUE(u.ReadInfoText(9, 1, text));
    EXPECT_EQ(text, "{TO}Tromso\r\nremark");
    ObjectInfoTags tags;
    ASSERT_TRUE(u.ReadObjectInfo(9, tags));
    // The stored text stays raw, tags included; ReadObjectInfo splits it, and the {TO} value ends
    // at the line break.
    EXPECT_EQ(tags.to, "Tromso");
    EXPECT_TRUE(u.DeleteInfoRecord(9, 1));
    EXPECT_FALSE(u.ReadInfoText(9, 1, text));
    u.SetKeptTrackNoticePending(true);
    EXPECT_TRUE(u.KeptTrackNoticePending());
    // The flag set through the interface is the database object's own member, not a copy in the
    // service.
    EXPECT_TRUE(db().KeptTrackNoticePending);
}

}  // namespace
}  // namespace orveld
