/*
 * Drives WeatherComponent through its property interface: setting a load property to a path loads
 * a file or folder, and the results are read back through the parameter properties and
 * QueryValues. Each test starts with its own component and runs its loads in sequence, so later
 * expectations depend on what earlier loads left behind. GRIB data comes from shared sample files,
 * while cyclone files and folders are written to a temporary home.
 */
#include "platform/weather/WeatherComponent.h"

#include <gtest/gtest.h>

#include "GribFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld::weather {
namespace {

using testing::gribFile;

// Reads the count first, then the type at each index, so comparing the result checks the order of
// the parameters and repeated types as well as which ones are present.
std::vector<std::int32_t> types(const WeatherComponent& c)
{
    com::Variant count;
    EXPECT_EQ(c.GetProperty(kPropParamCount, &count), com::S_OK);
    std::vector<std::int32_t> t;
    for (std::int32_t i = 0; i < *count.toInt32(); ++i) {
        com::Variant v;
        EXPECT_EQ(c.GetParamProperty(i, kParamType, &v), com::S_OK);
        t.push_back(*v.toInt32());
    }
    return t;
}

// The points are a day and one degree of latitude apart, and only the first has a gust. A query
// must therefore pick the point by time as well as by place.
const char* const kStorm = R"(<Cyclones><Cyclone name="KATIA" stormKind="3" wmoHeader="WTNT32">
<Point time="2011-10-10T12:00Z" observation="3" lat="30" lon="-60" course="10" speed="5" maxWind="40" maxGust="50"/>
<Point time="2011-10-11T12:00Z" observation="2" lat="31" lon="-60" course="10" speed="5" maxWind="42"/></Cyclone></Cyclones>)";

TEST(WeatherComponent, LoadsKeepEachOthersDataAndARefusedFileKeepsAll)
{
    orveld::testing::TempProgramFolder home;
    home.writeFile("storm.xml", kStorm);
    home.writeFile("calm.xml", "<Cyclones/>");
    WeatherComponent c;
    // A new component answers the count with S_OK and zero, not with an error.
    EXPECT_TRUE(types(c).empty());
    ASSERT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromString(gribFile("gfs.grb").string())), com::S_OK);
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7, 12, 15}));
    // 1054 reads the format from the file.
    ASSERT_EQ(c.SetProperty(kPropLoadAny, com::Variant::fromString((home.path() / "storm.xml").string())), com::S_OK);
    // The cyclones add types 16 and 17 behind the eight GRIB types, which stay.
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7, 12, 15, 16, 17}));
    ASSERT_EQ(c.SetProperty(kPropLoadAny, com::Variant::fromString(gribFile("regular_latlon_surface.grib2").string())), com::S_OK);
    // A second GRIB file replaces the first one's parameters, leaving 3 and 15, but does not touch
    // the cyclones.
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{3, 15, 16, 17}));
    // Refused files change nothing.
    EXPECT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromString((home.path() / "none.grb").string())), kFileNotFound);
    // This file loaded well through kPropLoadAny. Through the weather property the same file is
    // refused as corrupted, because cyclone XML is not accepted there.
    EXPECT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromString((home.path() / "storm.xml").string())), kFileCorrupted);
    EXPECT_EQ(c.SetProperty(kPropLoadAny, com::Variant::fromString((home.path() / "none.xml").string())), kFileNotFound);
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{3, 15, 16, 17}));
    // A cyclone file without cyclones: S_FALSE, and no cyclones any more.
    EXPECT_EQ(c.SetProperty(kPropLoadCyclones, com::Variant::fromString((home.path() / "calm.xml").string())), com::S_FALSE);
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{3, 15}));
    EXPECT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromInt32(3)), com::E_INVALIDARG);
}

TEST(WeatherComponent, AFolderOfGribFilesLoadsAsOneDataSet)
{
    orveld::testing::TempProgramFolder home;
    const auto folder = home.path() / "WeatherGeoDBs" / "{8E1F0A4B-2C3D-4E5F-8A9B-0C1D2E3F4A5B}";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(gribFile("gfs.grb"), folder / "GFS.grb");
    // The upper-case extension must be picked up too, and the XML file beside the data must
    // neither fail the load nor add types.
    std::filesystem::copy_file(gribFile("regular_latlon_surface.grib2"), folder / "Wave.GRB");
    home.writeFile("WeatherGeoDBs/{8E1F0A4B-2C3D-4E5F-8A9B-0C1D2E3F4A5B}/Subscription.xml", "<x/>");
    WeatherComponent c;
    ASSERT_EQ(c.SetProperty(kPropLoadAny, com::Variant::fromString(folder.string())), com::S_OK);
    // The parameters of both files: gfs.grb's and the surface file's temperature on its own grid.
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{1, 2, 3, 3, 4, 6, 7, 12, 15}));
    std::filesystem::create_directories(home.path() / "empty");
    EXPECT_EQ(c.SetProperty(kPropLoadAny, com::Variant::fromString((home.path() / "empty").string())), kFileNotFound);
    home.writeFile("bad/a.grb", "not GRIB at all");
    EXPECT_NE(c.SetProperty(kPropLoadAny, com::Variant::fromString((home.path() / "bad").string())), com::S_OK);
    EXPECT_EQ(types(c), (std::vector<std::int32_t>{1, 2, 3, 3, 4, 6, 7, 12, 15}));   // a refused folder keeps the data
}

TEST(WeatherComponent, TheTimeOffsetShiftsEveryTime)
{
    WeatherComponent c;
    ASSERT_EQ(c.SetProperty(kPropLoadWeather, com::Variant::fromString(gribFile("gfs.grb").string())), com::S_OK);
    com::Variant first;
    ASSERT_EQ(c.GetParamProperty(0, kParamFirstTime, &first), com::S_OK);
    EXPECT_EQ(first.vt(), com::VT_DATE);
    EXPECT_DOUBLE_EQ(*first.toDouble(), 40827.0);
    // The offset is in days, so 1/24 is one hour. It applies to data already loaded, without
    // another load.
    ASSERT_EQ(c.SetProperty(kPropTimeOffset, com::Variant::fromDouble(1.0 / 24)), com::S_OK);
    ASSERT_EQ(c.GetParamProperty(0, kParamLastTime, &first), com::S_OK);
    EXPECT_DOUBLE_EQ(*first.toDouble(), 40827.0 + 1.0 / 24);
    std::vector<WeatherValueQuery> q(2);
    q[0].type = q[1].type = kTypePressure;
    q[0].attribute = q[1].attribute = kAttrPressure;
    q[0].latitude = q[1].latitude = 50;
    q[0].time = 40827.0 + 1.0 / 24;   // the data's time in the shifted frame
    q[1].time = 40827.0;
    // A time without data is no error: the call returns S_OK and leaves that query's value empty,
    // here for the unshifted time.
    ASSERT_EQ(c.QueryValues(q), com::S_OK);
    EXPECT_EQ(q[0].value.vt(), com::VT_R8);
    EXPECT_TRUE(q[1].value.isEmpty());
    EXPECT_EQ(c.GetParamProperty(99, kParamType, &first), com::E_INVALIDARG);
}

TEST(WeatherComponent, CyclonesAreFoundWithinTheExtent)
{
    orveld::testing::TempProgramFolder home;
    home.writeFile("storm.xml", kStorm);
    WeatherComponent c;
    ASSERT_EQ(c.SetProperty(kPropLoadCyclones, com::Variant::fromString((home.path() / "storm.xml").string())), com::S_OK);
    // The time of the first point, when the storm is at latitude 30.
    const double t = oleDateFromCivil(2011, 10, 10, 12, 0, 0);
    const auto ask = [&](std::int32_t attribute, double lat, double lon, double extent) {
        std::vector<WeatherValueQuery> q(1);
        q[0].type = kTypeCyclone;
        q[0].attribute = attribute;
        q[0].time = t;
        q[0].latitude = lat;
        q[0].longitude = lon;
        q[0].extent = extent;
        EXPECT_EQ(c.QueryValues(q), com::S_OK);
        return q[0].value;
    };
    EXPECT_EQ(ask(kAttrName, 30.5, -60, 0.7), com::Variant::fromString("KATIA"));
    EXPECT_EQ(ask(kAttrStormKind, 30.5, -60, 0.7), com::Variant::fromInt16(3));
    EXPECT_EQ(ask(kAttrObservation, 30.5, -60, 0.7), com::Variant::fromInt16(3));
    EXPECT_EQ(ask(kAttrTime, 30.5, -60, 0.7), com::Variant::fromDate(t));
    EXPECT_EQ(ask(kAttrMaxGust, 30.5, -60, 0.7), com::Variant::fromDouble(50));
    // The storm is at 30 at this time, so latitude 31 is 1.0 away, beyond 0.7, although the next
    // day's point lies exactly there. Latitude 30.5 is 0.5 away: inside 0.7, but outside an extent
    // of zero.
    EXPECT_TRUE(ask(kAttrName, 31.0, -60, 0.7).isEmpty());
    EXPECT_TRUE(ask(kAttrName, 30.5, -60, 0.0).isEmpty());
}

}  // namespace
}  // namespace orveld::weather
