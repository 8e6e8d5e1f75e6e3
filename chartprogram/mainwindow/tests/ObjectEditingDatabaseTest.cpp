// The editing steps and the bars over the real object database in a temporary program folder.
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/userobjects/tests/UserObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

class ValidPositionHost : public ObjectEditingHost {
public:
    ValidPositionHost() { setObjectEditingHost(this); }
    ~ValidPositionHost() override { setObjectEditingHost(nullptr); }
    std::int64_t ShipClock() const override { return testsupport::kNow; }
    bool PositionValid() const override { return true; }
    GeoPoint OwnShipPosition() const override { return GeoPoint{deg2nrm(10.0), deg2nrm(60.0)}; }
    void ShowWarning(const std::string& text, const std::string&) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

class ObjectEditingDatabaseTest : public testsupport::UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        setUserObjects(&service);
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
    }
    void TearDown() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
        setUserObjects(nullptr);
        UserObjectsFixture::TearDown();
    }
    void click(int x, int y) {
        ChartInputState& in = chartInputState();
        in.ChartMouseX = x;
        in.ChartMouseY = y;
        in.CursorPos = GeoPoint{deg2nrm(10.0 + x / 1000.0), deg2nrm(60.0 - y / 1000.0)};
        ASSERT_TRUE(DrawPointByPointClick(ChartClick{ChartButton::Left, x, y}));
    }
    UserObjectsService service;
    ValidPositionHost host;
};

TEST_F(ObjectEditingDatabaseTest, AThreeClickPolygonIsStoredClosedWithFourPoints) {
    SymbolLineBars& bars = symbolLineBars();
    bars.OpenLineBar();
    bars.LiPolyExecute();
    bars.LiDrawExecute();
    click(100, 100);
    click(200, 100);
    click(150, 200);
    const std::uint32_t id = objectEditState().EditedObjectId;
    ASSERT_NE(id, 0u);
    bars.LiOkExecute(true);
    UserPointRecord first, last, beyond;
    ASSERT_TRUE(service.ReadPointRecord(id, 1, first));
    ASSERT_TRUE(service.ReadPointRecord(id, 4, last));
    EXPECT_FALSE(service.ReadPointRecord(id, 5, beyond));
    EXPECT_EQ(last.latitude(), first.latitude());
    EXPECT_EQ(last.longitude(), first.longitude());
    UserObjectRecord area;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectLineOrArea, id, area));
    EXPECT_EQ(area.type(), 11);
}

TEST_F(ObjectEditingDatabaseTest, ManOverboardAndItsWithdrawal) {
    SymbolLineBars& bars = symbolLineBars();
    bars.EventMarkExecute(true);
    const std::uint32_t id = objectEditState().MobMarkId;
    UserObjectRecord mob;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectSymbol, id, mob));
    EXPECT_EQ(mob.name(), "MOB");
    EXPECT_EQ(mob.symbolCode(), 50);
    EXPECT_EQ(mob.type(), 1);
    bars.EventMarkExecute(false);
    EXPECT_FALSE(service.ReadObjectRecord(kObjectSymbol, id, mob));
}

TEST_F(ObjectEditingDatabaseTest, SequenceRepairRenumbersStoredPoints) {
    for (std::uint16_t s : {1, 2, 4, 5}) addPoint(77, s);
    EXPECT_EQ(RepairRoutePointSequence(77), 3);
    UserPointRecord p;
    for (std::uint16_t s : {1, 2, 3, 4}) EXPECT_TRUE(service.ReadPointRecord(77, s, p)) << s;
    EXPECT_FALSE(service.ReadPointRecord(77, 5, p));
}

}  // namespace
}  // namespace orveld
