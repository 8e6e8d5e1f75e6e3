// The anti-grounding road from the chart engine to the alert manager: the engine's AntiGroundingFilter
// lists a depth area without DRVAL1 in an AreaQuery sector, and the alert manager raises the danger
// alarm 257 for it. The cell is written with GDAL's S-57 writer from AA3MSPAN of the public test data
// (moved to 0°/0°, DRVAL1 of its depth area left out). Found 2026-12: such an area never counted.
#include "chartprogram/alerts/AlarmManager.h"

#include "FakeAlarmHost.h"
#include "platform/chartengine/AntiGrounding.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace orveld {
namespace {

using testing::AlarmFixture;
namespace ce = chartengine;

GeoPoint deg(double lon, double lat) {
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}

TEST(AntigroundingChart, DepthAreaWithoutDrval1RaisesTheDangerAlarm) {
    testing::TempProgramFolder folder;
    const auto cell = folder.path() / "AA9NODRV.000";
    ce::testsupport::CellEdit edit;
    edit.lonShiftDeg = 180;
    edit.feature = [](const std::string& layer, OGRFeature& f) {
        if (layer == "DEPARE") f.UnsetField(f.GetFieldIndex("DRVAL1"));
    };
    std::string error;
    ASSERT_TRUE(ce::testsupport::writeEditedCell(
        testing::testDataFolder() / "enc/s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000", cell, edit, &error))
        << error;
    auto db = com::makeComObject<ce::ChartDatabase>();
    ASSERT_EQ(db->Open(folder.path() / "charts", "Written"), com::S_OK) << db->LastError();
    const auto imported = db->ImportCell(cell);
    ASSERT_EQ(imported.result, com::S_OK) << imported.message;

    ce::AntiGroundingFilter filter;
    filter.SetSafetyContour(10);
    ce::AreaQuery query;
    query.SetFilter(&filter);
    ASSERT_EQ(query.SetDatabase(db), com::S_OK);
    const GeoPoint ship = deg(0.0, -0.5);
    ASSERT_EQ(query.SetSearchArea({ship, deg(0.1, -0.55), deg(0.1, -0.45), ship}), com::S_OK);
    query.SetReferencePoint(ship);
    ASSERT_EQ(query.Execute(), com::S_OK);

    std::vector<AntigroundingObject> dangers;
    for (const auto& item : query.Items()) {
        AntigroundingObject o;
        std::memcpy(o.ObjectId.data(), &item.object.id, sizeof item.object.id);
        o.DatabaseName = db->Name();
        o.ObjectClass = item.object.classCode;
        dangers.push_back(o);
    }
    ASSERT_EQ(dangers.size(), 1u);
    EXPECT_EQ(dangers[0].ObjectClass, 42);   // DEPARE

    AlarmFixture f;
    std::vector<AntigroundingObject> none;
    f.manager.UpdateAntigroundingAlerts(&dangers, &none, false);
    const auto& alerts = f.manager.GetAlerts();
    const auto alarm = std::find_if(alerts.begin(), alerts.end(), [](const TAlarm& a) { return a.AlertId == 257; });
    ASSERT_NE(alarm, alerts.end());
    EXPECT_EQ(alarm->Active, 1);
}

}  // namespace
}  // namespace orveld
