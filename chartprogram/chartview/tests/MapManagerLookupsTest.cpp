// The chart manager's supplementary data sets (Supplementary.ini) and its lookups: tide ports and tides, chart
// objects by identifier, piracy note and reports, object classes, presentation version, fonts and the update
// marker, on the tide and piracy cells written with GDAL's S-57 writer (sets 183 and 229).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <fstream>

#include "ChartViewTestSupport.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseManager.h"
#include "chartprogram/chartview/TideStations.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/chartengine/tests/GdalTestCell.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

namespace orveld {
namespace {

using namespace chartviewtest;

// Every test runs between two resets of the shared chart state, so the manager, the views and the
// captured owner lines of one test do not carry over into the next.
class MapManagerLookupsTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override
    {
        resetChartState();
        showSharedSupplementarySets();
    }
    // A manager with the given databases open (in that order) and the owner callback captured.
    void open(MapManager& m, const std::vector<std::string>& names)
    {
        // The callback goes in before Init and AddBase, because the progress texts and log lines
        // produced while a database opens are captured through it.
        m.SetOwnerCallback(&OwnerCapture::callback);
        // A failed ASSERT in a helper ends only the helper, not the calling test. The tests
        // therefore check what they depend on, such as the number of ports, before they index into
        // it.
        ASSERT_EQ(m.Init(""), 1);
        for (const auto& n : names) ASSERT_EQ(m.AddBase(n), 1) << n;
    }
    static std::string ini() { return os::IniFile(os::mapPath(kSupplementaryIni)).toText(); }
    static std::string stored(const std::string& section, int number)
    {
        // The ini file is read anew on each call, so the result is what the manager has saved, not
        // what it holds in memory. The default "none" tells an entry that was never written from a
        // stored "0" or "1".
        return os::IniFile(os::mapPath(kSupplementaryIni)).readString(section, std::to_string(number), "none");
    }
    // Identifiers of the objects of one class in a database.
    static std::vector<MapObjectId> idsOf(const chartengine::ChartDatabasePtr& db, std::int32_t code)
    {
        std::vector<MapObjectId> out;
        chartengine::ObjectSelection sel;
        sel.classes = std::set<std::int32_t>{code};
        // Objects for which the database gives no identifier are skipped. Returning true keeps the
        // enumeration going, so the result covers the whole class and not just its first object.
        db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
            if (auto id = db->GetObjectIdentifier(o.id)) out.push_back(*id);
            return true;
        });
        return out;
    }
};

TEST_F(MapManagerLookupsTest, AddingTheTideDatabaseReadsItsPortsAndPiracyNote)
{
    ChartHome home({"JeppesenPRIMAR"});
    MapManager m;
    open(m, {"JeppesenPRIMAR"});
    // The texts appear once each and in this order for a single database; the comparison is exact,
    // so a new step in opening a database must be added here.
    EXPECT_EQ(OwnerCapture::progress, (std::vector<std::string>{"Tide Info", "Piracy Info", "C-Routes Info"}));
    EXPECT_TRUE(m.tideDataAvailable);
    EXPECT_EQ(m.tideDatabase, "JeppesenPRIMAR");
    ASSERT_EQ(m.tidePorts.size(), 2u);
    for (const auto& p : m.tidePorts) {
        EXPECT_NE(p.position, GeoPoint{});
        EXPECT_NE(p.objectId, MapObjectId{});
        // Flag 0 marks a port read from the tide data set. Ports taken from chart stations carry
        // kChartStationFlag instead, which later tests use to tell the two kinds apart.
        EXPECT_EQ(p.flag, 0);
    }
    EXPECT_EQ(m.piracyNote, chartengine::testsupport::kPiracyNoteText);
    EXPECT_EQ(m.piracyDatabase, "JeppesenPRIMAR");

    std::vector<TMapSupplementaryData> sets;
    m.GetSupplementaryData("JeppesenPRIMAR", &sets);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].number, 183);
    EXPECT_EQ(sets[1].number, 229);
    EXPECT_EQ(sets[0].visible, 1);
    EXPECT_EQ(sets[0].databaseName, "JeppesenPRIMAR");
    // Nothing for an unknown database, and nothing at all (the list untouched) for an empty name.
    m.GetSupplementaryData("NoSuchDatabase", &sets);
    EXPECT_TRUE(sets.empty());
    // Three entries match neither a cleared list (0) nor a refilled one (2 sets for this
    // database), so a size still at 3 proves that the empty name left the list alone.
    sets.resize(3);
    m.GetSupplementaryData("", &sets);
    EXPECT_EQ(sets.size(), 3u);
}

TEST_F(MapManagerLookupsTest, TheNearestPortsTideAndTheTidePortObjects)
{
    // Both databases are registered, but only the first is opened here; the second is added
    // further down to change the search order.
    ChartHome home({"JeppesenPRIMAR", "Professional+"});
    MapManager m;
    open(m, {"JeppesenPRIMAR"});
    ASSERT_EQ(m.tidePorts.size(), 2u);
    // At each port itself, that port.
    for (const auto& port : m.tidePorts) {
        MapObjectId id{};
        std::string name;
        std::array<std::uint8_t, 8> pair{};
        ASSERT_EQ(m.GetNearestPortTide(port.position, &id, &name, &pair), 1);
        EXPECT_EQ(id, port.objectId);
        float high = 0, low = 0;
        // The eight bytes hold two 4-byte floats, high water first and low water at offset 4.
        // Copying them out avoids reading floats through a byte pointer.
        std::memcpy(&high, pair.data(), 4);
        std::memcpy(&low, pair.data() + 4, 4);
        // The order of the ports in the list is not assumed: the returned name selects the
        // expected heights, and any name other than these two fails in the else branch.
        if (name == "Port Alfa") {
            EXPECT_FLOAT_EQ(high, 2.5f);
            EXPECT_FLOAT_EQ(low, 0.4f);
        } else {
            EXPECT_EQ(name, "Port Bravo");
            EXPECT_FLOAT_EQ(high, 3.1f);
            EXPECT_FLOAT_EQ(low, 0.2f);
        }
        chartengine::GeoObject object;
        EXPECT_EQ(m.GetTidePortObject(port.objectId, &object), 1);
        // 53362 is the class with the acronym TIDPRT, as the object class test below confirms.
        EXPECT_EQ(object.classCode, 53362);
    }
    MapObjectId id{};
    std::string name;
    std::array<std::uint8_t, 8> pair{};
    // The position is that of a known port, so only the null identifier pointer can account for
    // the 0.
    EXPECT_EQ(m.GetNearestPortTide(m.tidePorts[0].position, nullptr, &name, &pair), 0);

    // "Professional+" comes first and lacks the ports: the tide asks only it; the object lookup goes on.
    ASSERT_EQ(m.AddBase("Professional+"), 1);
    // Although added second, this database stands at the front of the list. The checks below rest
    // on that order, hence the ASSERT.
    ASSERT_EQ(m.databases.front().name, "Professional+");
    EXPECT_EQ(m.GetNearestPortTide(m.tidePorts[0].position, &id, &name, &pair), 0);
    chartengine::GeoObject object;
    EXPECT_EQ(m.GetTidePortObject(m.tidePorts[0].objectId, &object), 1);
    EXPECT_EQ(m.GetChartObject(m.tidePorts[0].objectId, &object), 1);
    EXPECT_EQ(m.GetTidePortObject(MapObjectId{}, &object), 0);
    // A piracy report is a chart object but no tide port.
    const auto reports = idsOf(m.databases.back().database, 58600);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(m.GetChartObject(reports[0], &object), 1);
    EXPECT_EQ(object.classCode, 58600);
    EXPECT_EQ(m.GetTidePortObject(reports[0], &object), 0);
}

// The test cell AA400002 carries T_TIMS stations with the series 28 April 1995 10:20 1.2 m, 14:55 4.8 m.
TEST_F(MapManagerLookupsTest, TheTideStationsOfEveryOpenDatabaseArePorts)
{
    ChartHome home({"Tides", "JeppesenPRIMAR"});
    MapManager m;
    open(m, {"Tides"});
    EXPECT_FALSE(m.tideDataAvailable) << "no tide data set";
    ASSERT_FALSE(m.tidePorts.empty());
    for (const auto& p : m.tidePorts) {
        EXPECT_EQ(p.flag, kChartStationFlag);
        EXPECT_NE(p.position, GeoPoint{});
    }
    // The test cell's stations without a series or off a point are no ports.
    chartengine::ObjectSelection sel;
    sel.classes = std::set<std::int32_t>{142};
    std::size_t all = 0;
    // The comma expression counts the object and then yields true, so the enumeration runs on to
    // the end.
    m.databases[0].database->ForEachObject(sel, [&](chartengine::GeoObject&&) { return ++all, true; });
    // Strictly fewer ports than class 142 objects shows that some stations were filtered out; an
    // equal count would mean that unusable ones had been let in.
    EXPECT_LT(m.tidePorts.size(), all);

    const auto nearest = [&](GeoPoint at) {
        MapObjectId id{};
        // The name starts as "unset" so that the empty name expected below proves the lookup wrote
        // it, rather than left the variable alone.
        std::string name = "unset";
        std::array<std::uint8_t, 8> pair{};
        const int found = m.GetNearestPortTide(at, &id, &name, &pair);
        float high = 0, low = 0;
        std::memcpy(&high, pair.data(), 4);
        std::memcpy(&low, pair.data() + 4, 4);
        return std::make_tuple(found, id, name, high, low);
    };
    // A copy, not a reference: adding and removing databases below changes tidePorts, and a
    // reference into it could dangle while the station is still needed.
    const TMapTidePort station = m.tidePorts.back();
    const auto [found, id, name, high, low] = nearest(station.position);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(id, station.objectId);
    EXPECT_EQ(name, "") << "the test cell's stations are unnamed";
    // High and low are the extremes of the station's series, whatever their order in time: of 1.2
    // m at 10:20 and 4.8 m at 14:55, high becomes 4.8 and low 1.2.
    EXPECT_FLOAT_EQ(high, 4.8f);
    EXPECT_FLOAT_EQ(low, 1.2f);
    chartengine::GeoObject object;
    ASSERT_EQ(m.GetTidePortObject(station.objectId, &object), 1);
    EXPECT_EQ(object.classCode, 142);
    EXPECT_EQ(chartengine::ParseTideSeries(object.attributeText(chartengine::kAttrHighLowWater))->events.size(), 2u);
    ASSERT_EQ(m.GetChartObject(station.objectId, &object), 1) << "a chart click on the station finds it outside the tide databases";
    EXPECT_EQ(object.classCode, 142);

    // The tide data set's ports are read besides the stations; removing a database drops only its own ports.
    ASSERT_EQ(m.AddBase("JeppesenPRIMAR"), 1);
    EXPECT_TRUE(m.tideDataAvailable);
    const auto engine = std::count_if(m.tidePorts.begin(), m.tidePorts.end(), [](const TMapTidePort& p) { return p.flag == 0; });
    EXPECT_EQ(engine, 2);
    ASSERT_EQ(m.RemoveBase("Tides"), 1);
    EXPECT_EQ(m.tidePorts.size(), 2u);
    // Both lookups search the open databases only, so an identifier that was valid a moment ago
    // finds nothing once its database is removed.
    EXPECT_EQ(m.GetTidePortObject(station.objectId, &object), 0);
    EXPECT_EQ(m.GetChartObject(station.objectId, &object), 0);
    ASSERT_EQ(m.AddBase("Tides"), 1);
    // Counts the stations in the list as it stands at each call, so the same lambda serves before
    // and after the removal.
    const auto stations = [&] {
        return std::count_if(m.tidePorts.begin(), m.tidePorts.end(), [](const TMapTidePort& p) { return p.flag == kChartStationFlag; });
    };
    const auto read = stations();
    ASSERT_EQ(m.RemoveBase("JeppesenPRIMAR"), 1);
    EXPECT_EQ(stations(), read) << "the other database's stations stay";
    // Only the found flag is checked here. The station was read again when "Tides" was added back,
    // so its old position leads to a port once more.
    EXPECT_EQ(std::get<0>(nearest(station.position)), 1);
}

TEST_F(MapManagerLookupsTest, PiracyReportsWithTheirDatesTypesAndTexts)
{
    ChartHome home({"JeppesenPRIMAR"});
    MapManager m;
    open(m, {"JeppesenPRIMAR"});
    std::vector<MapObjectId> ids = idsOf(m.databases[0].database, 58600);
    ASSERT_EQ(ids.size(), 2u);
    ids.push_back(m.tidePorts[0].objectId);   // not a report: left out
    std::vector<TMapPiracy> reports;
    // One identifier that is no report does not spoil the call: three go in, two reports come out
    // and the result is still S_OK.
    ASSERT_EQ(m.ReadPiracyObjects(&ids, &reports), com::S_OK);
    ASSERT_EQ(reports.size(), 2u);
    // The reports are told apart by vessel name, since their order is not part of the test. The
    // other one has an empty name, so exactly one can match.
    const auto& first = reports[0].vesselName == "Nordkapp" ? reports[0] : reports[1];
    const auto& second = reports[0].vesselName == "Nordkapp" ? reports[1] : reports[0];
    EXPECT_EQ(first.incidentType, 3);
    EXPECT_EQ(PiracyIncidentName(first.incidentType), "Armed Robbery");
    // Dates are day counts from 30 December 1899. 1 January 2024 is day 45292, so 7 January is
    // 45298; had attribute 86 been taken, the result would be 45296.
    EXPECT_DOUBLE_EQ(first.date, 45298.0);   // attribute 169: 2024-01-07, before 86 (2024-01-05)
    EXPECT_EQ(first.vesselType, "Bulk carrier");
    EXPECT_EQ(first.flagState, "NO");
    EXPECT_EQ(first.reference, "IMB 2024-001");
    EXPECT_EQ(first.information, "Boarded at anchor, crew unharmed.");
    EXPECT_NE(first.position, GeoPoint{});
    EXPECT_EQ(second.incidentType, 0);   // 9 is no known type
    EXPECT_EQ(PiracyIncidentName(second.incidentType), "Unknown Type");
    // Counted the same way: 45292 plus 31 days of January plus 19 gives 45342. Attribute 86 serves
    // as the fallback when 169 is absent.
    EXPECT_DOUBLE_EQ(second.date, 45342.0);   // only attribute 86: 2024-02-20
    EXPECT_EQ(second.vesselName, "");

    std::vector<MapObjectId> none{MapObjectId{}};
    reports.clear();
    // Valid arguments that match no report give S_FALSE, which is a success code in COM; a caller
    // testing only for failure will not notice the empty result.
    EXPECT_EQ(m.ReadPiracyObjects(&none, &reports), com::S_FALSE);
    EXPECT_EQ(m.ReadPiracyObjects(nullptr, &reports), com::E_INVALIDARG);
    // The reports are read from the database named in piracyDatabase. With a name that is not open
    // the call fails, although the identifiers themselves are still good.
    m.piracyDatabase = "NotOpen";
    EXPECT_EQ(m.ReadPiracyObjects(&ids, &reports), com::E_UNEXPECTED);
}

TEST_F(MapManagerLookupsTest, SwitchingSetsStoresTheirStateAndPiracySwitchesTheViewsFilter)
{
    ViewRig rig({"JeppesenPRIMAR", "PiracyB"});
    // The view is reached through a pointer, so the rig must have been set up fully before it is
    // dereferenced below.
    ASSERT_TRUE(rig.ready);
    MapManager& m = rig.manager;
    MapView& v = *rig.view;
    // Both databases show their piracy set; the filter follows the set being shown anywhere.
    EXPECT_TRUE(m.SetSupplementaryDataVisible("JeppesenPRIMAR", 229, true, true));
    EXPECT_TRUE(m.SetSupplementaryDataVisible("PiracyB", 229, true, true));
    EXPECT_TRUE(v.filterOn);
    EXPECT_FALSE(m.SetSupplementaryDataVisible("JeppesenPRIMAR", 229, false, true));
    // PiracyB still shows its set, so the filter stays on; it goes off only when the last database
    // showing set 229 is switched off.
    EXPECT_TRUE(v.filterOn);
    EXPECT_EQ(m.piracyDatabases, std::vector<std::string>{"PiracyB"});
    EXPECT_FALSE(m.SetSupplementaryDataVisible("PiracyB", 229, false, true));
    EXPECT_FALSE(v.filterOn);
    EXPECT_EQ(stored("JeppesenPRIMAR", 229), "0");
    EXPECT_EQ(stored("PiracyB", 229), "0");
    // Without store nothing is written.
    EXPECT_TRUE(m.SetSupplementaryDataVisible("JeppesenPRIMAR", 183, true, false));
    EXPECT_EQ(stored("JeppesenPRIMAR", 183), "none");
    // Numbers outside 0..255 and unknown databases ask nothing.
    EXPECT_FALSE(m.SetSupplementaryDataVisible("JeppesenPRIMAR", 256, true, true));
    EXPECT_FALSE(m.SetSupplementaryDataVisible("JeppesenPRIMAR", -1, true, true));
    EXPECT_FALSE(m.SetSupplementaryDataVisible("NoSuch", 229, true, true));

    // Restoring: a stored "1" switches on; a value that is not a number is no stored choice.
    {
        // The file is changed behind the manager's back and saved before the restore calls, which
        // therefore have to read it from disk. The block ends the life of this copy before the
        // manager writes again.
        os::IniFile f(os::mapPath(kSupplementaryIni));
        f.writeString("JeppesenPRIMAR", "229", "1");
        f.writeString("JeppesenPRIMAR", "183", "yes");
        ASSERT_TRUE(f.save());
    }
    EXPECT_TRUE(m.RestoreSupplementaryData("JeppesenPRIMAR", 229));
    EXPECT_TRUE(v.filterOn);
    // False here means that no choice was restored, not that the set is hidden: 183 was switched
    // on above without storing and is still visible.
    EXPECT_FALSE(m.RestoreSupplementaryData("JeppesenPRIMAR", 183));
    std::vector<TMapSupplementaryData> sets;
    m.GetSupplementaryData("JeppesenPRIMAR", &sets);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].visible, 1);   // 183 left as it was

    // Switching all off, with store.
    EXPECT_TRUE(m.SwitchOffSupplementaryData("JeppesenPRIMAR", true));
    m.GetSupplementaryData("JeppesenPRIMAR", &sets);
    EXPECT_EQ(sets[0].visible + sets[1].visible, 0);
    // Storing replaces the unusable "yes" written above with a proper "0".
    EXPECT_EQ(stored("JeppesenPRIMAR", 183), "0");
    EXPECT_FALSE(m.SwitchOffSupplementaryData("NoSuch", true));
}

TEST_F(MapManagerLookupsTest, SetOneNinetyIsNeverListedAndEndsSwitchedOff)
{
    // A database of sets 183, 190 and 229.
    ChartHome home(std::vector<std::string>{});
    const auto folder = home.path() / "Sets";
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        // The database is built by hand in its own folder and closed before it is registered, so
        // that the manager opens it afresh and runs its normal handling of the sets.
        ASSERT_EQ(db->Open(folder, "Sets"), com::S_OK);
        const std::pair<std::filesystem::path, std::int32_t> cells[] = {{fixtureCellFolder() / "TIDE0001.000", 183},
                                                                      {testCell("s58/datasets/AA500001/ENC_ROOT/AA500001.000"), 190},
                                                                      {fixtureCellFolder() / "PIRA0001.000", 229}};
        for (const auto& [file, set] : cells) {
            chartengine::ImportOptions o;
            // The set number is assigned at import and does not come from the cell, so an ordinary
            // test cell can stand in for set 190.
            o.supplementaryNumber = set;
            ASSERT_EQ(db->ImportCell(file, o).result, com::S_OK) << file;
        }
        db->Close();
    }
    ASSERT_EQ(chartengine::RegisterChartDatabase(home.registry(), "Sets", folder.string(), "Sets"), com::S_OK);
    MapManager m;
    open(m, {"Sets"});
    std::vector<TMapSupplementaryData> sets;
    m.GetSupplementaryData("Sets", &sets);
    // Three sets were imported but two are listed; 190 is left out, while the database itself
    // still knows it, as the flag query below shows.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].number, 183);
    EXPECT_EQ(sets[1].number, 229);
    // Starting from -1 sets every bit, including the one for shown, so the check fails if the call
    // leaves the value untouched.
    std::int32_t flags = -1;
    ASSERT_EQ(m.databases[0].database->GetSupplementaryFlags(190, flags), com::S_OK);
    EXPECT_EQ(flags & chartengine::kSupplementaryFlagShown, 0);
    // Opening stored the off state of 190.
    EXPECT_EQ(stored("Sets", 190), "0");
}

TEST_F(MapManagerLookupsTest, StoredStatesAreRestoredWhenTheDatabaseOpensAgain)
{
    ChartHome home({"PiracyB"});
    // The file must exist before the database is opened, because stored states are applied during
    // AddBase. The section is the database name, the key the set number, and 0 means hidden.
    home.writeFile("Supplementary.ini", "[PiracyB]\r\n229=0\r\n");
    MapManager m;
    open(m, {"PiracyB"});
    std::vector<TMapSupplementaryData> sets;
    m.GetSupplementaryData("PiracyB", &sets);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].visible, 0);
    // The state is written back ("0" again) and the piracy database stays off the list.
    EXPECT_EQ(stored("PiracyB", 229), "0");
    EXPECT_TRUE(m.piracyDatabases.empty());
}

TEST_F(MapManagerLookupsTest, ADatabaseNameThatCannotBeASectionIsSwitchedButNotStored)
{
    ChartHome home(std::vector<std::string>{});
    // All three names lead to the same piracy data, so only the name differs. In ini syntax a
    // closing bracket ends a section header, and a semicolon starts a comment.
    for (const char* name : {"Bad]Name", "[Bracket", ";Comment"}) home.registerAs(name, "PiracyB");
    MapManager m;
    open(m, {"Bad]Name", "[Bracket", ";Comment"});
    // Cleared after opening, so that messages logged by AddBase do not enter the count below.
    OwnerCapture::lines.clear();
    for (const char* name : {"Bad]Name", "[Bracket", ";Comment"}) {
        EXPECT_FALSE(m.SetSupplementaryDataVisible(name, 229, false, true)) << name;
        EXPECT_TRUE(m.SetSupplementaryDataVisible(name, 229, true, true)) << name;
    }
    // None of the names contains 229, so finding these digits anywhere in the file would mean that
    // a state had been stored after all.
    EXPECT_EQ(ini().find("229"), std::string::npos) << ini();
    // Three names with two switches each make six messages: every refused store is reported, also
    // when the same name comes again.
    EXPECT_EQ(linesWith(OwnerCapture::lines, "unfit database name").size(), 6u);
}

TEST_F(MapManagerLookupsTest, TheInformationOverlaySetLivesOnTheMainView)
{
    ChartHome home({"(S63-GB)"});
    MapManager m;
    open(m, {"(S63-GB)"});
    FakeWindow window;
    MapView main;
    ASSERT_EQ(main.Init(&window, 27), 1);
    SetMainChartView(&main);
    main.aioLoaded = false;
    // The choice is kept even though the overlay is not loaded: the view's aioShown turns on and
    // "1" is stored, but the result is false because nothing can be shown yet.
    EXPECT_FALSE(m.SetSupplementaryDataVisible("(S63-GB)", 80, true, true));   // not loaded
    EXPECT_TRUE(main.aioShown);
    EXPECT_EQ(stored("(S63-GB)", 80), "1");
    main.aioLoaded = true;
    // For a number other than 80 the call reports the overlay's present state. It returns true
    // although false was asked for, and neither the view nor the file changes.
    EXPECT_TRUE(m.SetSupplementaryDataVisible("(S63-GB)", 5, false, true));   // changes nothing
    EXPECT_TRUE(main.aioShown);
    EXPECT_EQ(stored("(S63-GB)", 5), "none");
    DavodoSdkVersion = 150;
    std::vector<TMapSupplementaryData> sets;
    m.GetSupplementaryData("(S63-GB)", &sets);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].number, 80);
    EXPECT_EQ(sets[0].title, "Admiralty Information Overlay (AIO)");
    EXPECT_EQ(sets[0].visible, 1);
    EXPECT_TRUE(m.SwitchOffSupplementaryData("(S63-GB)", true));
    EXPECT_FALSE(main.aioShown);
    EXPECT_EQ(stored("(S63-GB)", 80), "0");
    // The main view is held by address and this one is a local variable, so it is withdrawn before
    // UnInit and before it goes out of scope.
    SetMainChartView(nullptr);
    main.UnInit();
}

TEST_F(MapManagerLookupsTest, PresentationVersionClassesFontsAndTheUpdateMarker)
{
    ChartHome home({"TestBase"});
    MapManager m;
    open(m, {"TestBase"});
    std::string version;
    EXPECT_EQ(m.get_PresentationVersion(nullptr, true), com::E_POINTER);
    const std::string key = std::string(kTopicsKey) + kDefaultTopic.toString() + "\\Pres\\S52";
    // The lines are compared as a whole list below, so anything logged while opening must go
    // first.
    OwnerCapture::lines.clear();
    (void)home.registry().writeString(key, "Name", "");
    ASSERT_EQ(m.get_PresentationVersion(&version, true), com::S_OK);
    // Each missing piece of the registry entry leads to the same fallback version with S_OK. Only
    // the logged line tells how far the lookup got: name, then path, then loading the library.
    EXPECT_EQ(version, "3.2");
    (void)home.registry().writeString(key, "Name", "S52");
    ASSERT_EQ(m.get_PresentationVersion(&version, true), com::S_OK);
    (void)home.registry().writeString(key, "Path", "C:\\Symbols");
    ASSERT_EQ(m.get_PresentationVersion(&version, true), com::S_OK);
    EXPECT_EQ(version, "3.2");
    EXPECT_EQ(OwnerCapture::lines, (std::vector<std::string>{"<MapManager::get_PresentationVersion> Name is empty",
                                                             "<MapManager::get_PresentationVersion> Path is empty",
                                                             "<MapManager::get_PresentationVersion> LoadLibrary version.dll FAILED"}));
    (void)home.registry().writeString(key, "Version", "4.0.1");
    // A Version value in the registry is taken as it stands, even though the path set above still
    // leads to no loadable library.
    ASSERT_EQ(m.get_PresentationVersion(&version, true), com::S_OK);
    EXPECT_EQ(version, "4.0.1");

    std::vector<TMapAcronym> classes;
    ASSERT_TRUE(m.GetObjectClasses(&classes));
    const std::size_t n = classes.size();
    EXPECT_TRUE(std::any_of(classes.begin(), classes.end(), [](const TMapAcronym& a) { return a.code == 42 && a.acronym == "DEPARE"; }));
    EXPECT_TRUE(std::any_of(classes.begin(), classes.end(), [](const TMapAcronym& a) { return a.code == 53362 && a.acronym == "TIDPRT"; }));
    ASSERT_TRUE(m.GetObjectClasses(&classes));
    EXPECT_EQ(classes.size(), 2 * n);   // appended, not replaced
    EXPECT_FALSE(m.GetObjectClasses(nullptr));

    struct Fonts : AppearanceControl {
        std::vector<QFont> got;
        com::HRESULT SetFonts(const QFont& a, const QFont& b, const QFont& c) override
        {
            got = {a, b, c};
            return com::S_OK;
        }
    } control;
    EXPECT_TRUE(m.ApplyFonts(&control));
    // The manager hands over its fonts in reverse, index 2 first and index 0 last; swapping them
    // would give the control's text kinds the wrong fonts.
    EXPECT_EQ(control.got, (std::vector<QFont>{m.fonts[2], m.fonts[1], m.fonts[0]}));
    EXPECT_FALSE(m.ApplyFonts(nullptr));

    // The import's marker in the database folder: its first line must be the database name exactly.
    const auto folder = testDatabaseFolders().at("TestBase");
    const auto marker = folder / "pradu-updating.dat";
    struct Case {
        std::string content;
        bool importing;
    };
    // The name counts with or without a line end, but a trailing space or another name does not.
    // The line of 100000 characters checks that an oversized marker is simply refused.
    for (const Case& c : {Case{"TestBase\r\n", true}, Case{"TestBase", true}, Case{"TestBase \r\n", false}, Case{"World\r\n", false},
                          Case{std::string(100000, 'x'), false}}) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before it is read. Binary mode keeps the line ends as written, and opening it truncates
        // the previous case.
        std::ofstream(marker, std::ios::binary) << c.content;
        EXPECT_EQ(ReadUpdatingMarker(&m, "TestBase"), c.importing) << c.content.substr(0, 20);
    }
    // The folder belongs to the test database, not to this test alone, so a marker left behind
    // could make it look as if an import were running.
    std::filesystem::remove(marker);
    EXPECT_FALSE(ReadUpdatingMarker(&m, "TestBase"));
    EXPECT_FALSE(ReadUpdatingMarker(&m, "NoSuchDatabase"));
}

}  // namespace
}  // namespace orveld
