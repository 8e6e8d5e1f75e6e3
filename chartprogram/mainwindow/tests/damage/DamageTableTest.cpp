// The damage table: every file the program folder stores, damaged three ways (garbage over its head, a bad
// page or block in the middle, cut short), and the forecast also with garbage over its end, under the whole
// program. Each row starts the program's windows over a copy of a sound program folder in which that one file
// is damaged, uses the file as the operator would meet it (the start itself, a route import, a forecast load)
// and checks that
//   - the program starts and keeps running;
//   - the damage is told in words that name the file;
//   - the damaged bytes are kept: the file itself or a copy kept aside beside it holds them unchanged;
//   - nothing else is lost: the stored route, the settings, the chart database and the other files.
// A row marked pending waits for a mend that is not in yet, or says why its damage cannot be told;
// ORVELD_DAMAGE_TABLE_ALL=1 runs those rows too.
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/aio/DavodoAIOLayerManager.h"
#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencBuilder.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <ogr_feature.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orveld::mainwindowtest {
namespace {

namespace fs = std::filesystem;

// Tail is applied to the forecast only: there it is garbage over a message's end marker without cutting it.
enum class Damage { Head, Middle, Cut, Tail };

const char* nameOf(Damage d) {
    switch (d) {
    case Damage::Head: return "garbage over the head";
    case Damage::Middle: return "a bad page or block in the middle";
    case Damage::Cut: return "cut short";
    case Damage::Tail: return "garbage over the end";
    }
    return "";
}

constexpr std::size_t kPage = 4096;

// The start of the page in the middle of a file of several pages.
std::size_t middlePage(const std::string& bytes) { return bytes.size() / 2 / kPage * kPage; }

// The damaged bytes of a file; the same every run. A bad page lies inside a 4096-byte page of the middle of a
// file of several pages (as a failing sector leaves it), else a block in the middle of the file.
std::string damage(std::string bytes, Damage d) {
    std::mt19937 random(20261217);
    const auto noise = [&](std::size_t at, std::size_t n) {
        for (std::size_t i = 0; i < n && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<char>(random() & 0xFF);
    };
    switch (d) {
    case Damage::Head: noise(0, std::min<std::size_t>(bytes.size(), 512)); break;
    case Damage::Middle:
        if (bytes.size() >= 3 * kPage) noise(middlePage(bytes) + 12, 300);
        else noise(bytes.size() / 3, std::min<std::size_t>(300, bytes.size() / 5));
        break;
    case Damage::Cut: bytes.resize(bytes.size() / 2 + 7); break;
    case Damage::Tail: noise(bytes.size() - std::min<std::size_t>(bytes.size(), 300), 300); break;
    }
    return bytes;
}

// Whether the bad page in the middle of a database file falls on stored records: the page is a tree page whose
// pointers to its records lie under the garbage. Over the free space of an empty or nearly empty page the
// garbage harms nothing and no check can tell it, so the sound folder holds enough for this to hold.
bool middlePageHoldsRecords(const std::string& bytes) {
    if (bytes.size() < 3 * kPage) return false;
    const std::size_t at = middlePage(bytes);
    const auto type = static_cast<unsigned char>(bytes[at]);
    const int records = (static_cast<unsigned char>(bytes[at + 3]) << 8) | static_cast<unsigned char>(bytes[at + 4]);
    return (type == 0x02 || type == 0x05 || type == 0x0A || type == 0x0D) && records >= 3;
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// How the operator meets the file.
enum class Use { AtStart, ImportRoute, LoadForecast };

struct StoredFile {
    const char* path;                   // below the program folder
    Use use;
    std::vector<const char*> names;     // any one of them names the file in the words told
};

const StoredFile kObjects{"Data_A/id.dat", Use::AtStart, {"id.dat"}};
const StoredFile kPoints{"Data_A/point.dat", Use::AtStart, {"point.dat"}};
const StoredFile kMainSettings{"Mirrow.ini", Use::AtStart, {"Mirrow.ini"}};
const StoredFile kRecord{"dta4.res", Use::AtStart, {"dta4.res"}};
const StoredFile kCharts{"Charts/TestENC/charts.sqlite", Use::AtStart, {"Charts/TestENC", "TestENC"}};
const StoredFile kAio{"Charts/geodatabase/AIO/charts.sqlite", Use::AtStart, {"AIO/charts.sqlite", "AIO"}};
const StoredFile kForecast{"Weather/forecast.grb", Use::LoadForecast, {"forecast.grb"}};
const StoredFile kRouteFile{"Data/Passage.lst", Use::ImportRoute, {"Passage.lst"}};

constexpr const char* kForecastValuesCannotBeTold =
    "pending: the block falls inside the packed values of the forecast's data section (simple packing, 16 bits a "
    "value, no bitmap): every 16-bit pattern is a value within the range the packing declares (270.5 to 334.5 K "
    "here) and GRIB carries no checksum, so garbage there cannot be told from values; garbage over a message's "
    "head, its sections' lengths or its end marker, and a message cut short, are refused naming the file (the "
    "head, end and cut rows and the reader's tests)";

struct Row {
    const StoredFile* file;
    Damage damage;
    const char* pending = nullptr;   // the mend this row waits for, or why its damage cannot be told
};

const Row kRows[] = {
    {&kObjects, Damage::Head},
    {&kObjects, Damage::Middle},
    {&kObjects, Damage::Cut},
    {&kPoints, Damage::Head},
    {&kPoints, Damage::Middle},
    {&kPoints, Damage::Cut},
    {&kMainSettings, Damage::Head},
    {&kMainSettings, Damage::Middle},
    {&kMainSettings, Damage::Cut},
    {&kRecord, Damage::Head},
    {&kRecord, Damage::Middle},
    {&kRecord, Damage::Cut},
    {&kCharts, Damage::Head},
    {&kCharts, Damage::Middle},
    {&kCharts, Damage::Cut},
    {&kAio, Damage::Head},
    {&kAio, Damage::Middle},
    {&kAio, Damage::Cut},
    {&kForecast, Damage::Head},
    {&kForecast, Damage::Middle, kForecastValuesCannotBeTold},
    {&kForecast, Damage::Cut},
    {&kForecast, Damage::Tail},
    {&kRouteFile, Damage::Head},
    {&kRouteFile, Damage::Middle},
    {&kRouteFile, Damage::Cut},
};

// The program's SDK configuration for the information overlay, as scripts/run writes it.
const char* kSdkIni =
    "[config]\r\nglobal/version/sdk_version=1.5.4\r\ngeodatabase/root_path=Charts/geodatabase\r\n"
    "tools/s57_senc_converter=import_charts\r\nglobal/program_files/root_path=Davodo\r\nportrayal/root_path=portrayal\r\n"
    "portrayal/s52/path=s52/s52.pct\r\nportrayal/aio/path=aio/aio.pct\r\n";

constexpr int kRouteWaypoints = 12;
// Routes the object database holds. With several objects the middle page of id.dat holds records and its
// pointers to them, as in a folder in use: with one object, that page was mostly free space that no read looks
// at, so garbage there harmed nothing and was rightly not told.
constexpr int kStoredRoutes = 3;
constexpr std::int32_t kShipMmsi = 999000001;

std::string passageFile() {
    std::string text = "$PZQNR,0,0,PASSAGE\r\n$PZQNP,8,5930.000,N,01030.000,E,20,30,120\r\n";
    for (int i = 0; i < kRouteWaypoints; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "$PZQNP,9,59%02d.000,N,010%02d.000,E,20,30,120,0,L,N,0\r\n", 30 + i, 30 + 2 * i);
        text += line;
    }
    return text;
}

// One run of the whole program over the current program folder: every window of the creation table, the
// start-up ticks, message boxes answered OK and kept.
class Program {
public:
    explicit Program(std::vector<os::MessageBoxRequest>& boxes) {
        resetEnvironment();
        resetProgramState();
        resetUserDataStateForTesting();
        targetTable().InitSlots();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([&boxes](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
        // As the program's entry does: every chart view holds the information overlay's layer manager; the SDK
        // version the start-up probe reads from sdk.ini (the probe runs once per process).
        davodo::InstallAioLayerManagerFactory();
        DavodoSdkVersion = 154;
        FormRegistry forms;
        RegisterProgramForms(forms);
        for (std::string_view name : forms.creationOrder()) m_windows[std::string(name)] = forms.factory(name)();
        form = static_cast<TForm1*>(m_windows["TForm1"].get());
        form->show();
        FormsCreated = true;
        for (int i = 0; i < 6 && form->startup().phase() != StartupPhase::Running && !FatalStop(); ++i) form->iTimers1Timer3();
    }
    ~Program() {
        if (!form->shuttingDown()) form->ExitExecute();
        for (auto& [name, w] : m_windows)
            if (name != "TForm1") w.reset();
        m_windows.clear();
        os::setMessageBoxHandler(nullptr);
        SetAioLayerManagerFactory({});
        serial::clearDevicePaths();
        DestroySplash();
        resetProgramState();
        resetUserDataStateForTesting();
        resetEnvironment();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] bool running() const { return form->startup().phase() == StartupPhase::Running && !FatalStop() && !form->shuttingDown(); }
    template <class T>
    T* window(const char* name) {
        return static_cast<T*>(m_windows[name].get());
    }
    // The route file imported as the object selection bar imports it; the import's id, 0 when none.
    std::uint32_t importRoute(const fs::path& file) {
        userDataState().paths.targetPath = file.string();
        (void)userObjects().BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true);
        return EditedRoute()->id;
    }
    // The forecast loaded as the weather window's Data page imports a file; the window's message afterwards.
    std::string loadForecast(const fs::path& file) {
        auto* weather = window<TWeatherDlg2>("TWeatherDlg2");
        weather->OpenWeatherFileDialogForTesting = [file](const std::string&) { return file.string(); };
        weather->show();
        weather->WDLbtnImportClick();
        auto* manager = dynamic_cast<WeatherManager2*>(WeatherOverlayInstance());
        if (manager != nullptr) manager->WaitForLoad();
        // The load's notice is posted to the main thread.
        (void)testing::waitUntil([manager] { return manager == nullptr || !manager->IsDrawingSuspended(); });
        QApplication::processEvents();
        weather->show();
        return weather->StaticTextMessage->text().toStdString();
    }

    TForm1* form = nullptr;

private:
    // What a run keeps of its program folder beyond the program-wide state: the chart engine's environment,
    // the SDK configuration and the overlay's store path, the S-63 manager and its cell reader.
    static void resetEnvironment() {
        setS63Manager(nullptr);
        sdk::SetSencSourceReader(nullptr);
        sdk::resetSdkConfigForTesting();
        davodo::DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        resetEngineEnvironmentForTesting();
    }

    std::map<std::string, std::unique_ptr<QWidget>> m_windows;
};

std::size_t pointsOf(std::uint32_t owner) {
    std::size_t n = 0;
    UserPointRecord p;
    for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(owner, 0), p.bytes); s == 0 && p.owner() == owner;
         s = isam::IsamNextRecord(kPointIndex, p.bytes))
        ++n;
    return n;
}

std::size_t objectsStored() {
    std::size_t n = 0;
    UserObjectRecord o;
    for (auto s = isam::FirstRecord(kObjectsFile, o.bytes); s == 0; s = isam::IsamNextRecord(kObjectsFile, o.bytes)) ++n;
    return n;
}

class DamageTableTest : public ::testing::Test {
protected:
    void SetUp() override { m_cwd = fs::current_path(); }
    void TearDown() override { fs::current_path(m_cwd); }

    // The sound program folder: the test charts with two cells, the information overlay's store, a forecast,
    // a route file, and its route imported into the object database three times by a first run, whose exit
    // wrote the settings record and the main settings file.
    void makeSoundFolder() {
        const fs::path home = base.path();
        installTestCharts();
        {
            auto db = com::makeComObject<chartengine::ChartDatabase>();
            ASSERT_EQ(db->Open(home / "Charts" / "TestENC", "TestENC"), com::S_OK);
            const auto cell = testing::testDataFolder() / "enc" / "s58" / "datasets" / "AA500011" / "ENC_ROOT" / "AA500011.000";
            ASSERT_EQ(db->ImportCell(cell).result, com::S_OK);
            // A second, larger cell: with one small cell the middle page of the file was an empty table.
            const auto second = testing::testDataFolder() / "enc" / "s58" / "datasets" / "AA500002" / "ENC_ROOT" / "AA500002.000";
            ASSERT_EQ(db->ImportCell(second).result, com::S_OK);
            db->Close();
        }
        base.writeFile("Davodo/sdk.ini", kSdkIni);
        base.writeFile("import_charts", "");
        std::error_code ec;
        fs::copy(ORVELD_PORTRAYAL_DATA, home / "Davodo/portrayal", fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::string error;
        // A store of six notice cells (40 notices each), as a store in use holds: the demonstration medium's
        // store, or one of a single cell, is so small that the middle page of its file is an empty table.
        const auto notice = [](OGRFeature& f, int cell, const char* kind, int i) {
            f.SetField("OBJNAM", (std::string(kind) + " " + std::to_string(i) + " of cell " + std::to_string(cell)).c_str());
            f.SetField("ENCAFF", "GB500003");
        };
        ASSERT_TRUE(testing::writeNoticeStore(home / "Charts/geodatabase/AIO", home / "medium", 6, notice, nullptr, &error)) << error;
        fs::remove_all(home / "medium");
        ASSERT_TRUE(fs::is_regular_file(home / kAio.path));
        base.writeFile(kForecast.path, readBytes(testing::testDataFolder() / "grib" / "regular_latlon_surface.grib2"));
        base.writeFile(kRouteFile.path, passageFile());
        base.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog + "[SelectedChartDBs]\r\nTestENC=1\r\n");
        std::vector<os::MessageBoxRequest> boxes;
        {
            Program program(boxes);
            ASSERT_TRUE(program.running());
            routeId = program.importRoute(home / kRouteFile.path);
            ASSERT_NE(routeId, 0u);
            ASSERT_EQ(pointsOf(routeId), static_cast<std::size_t>(kRouteWaypoints));
            for (int i = 1; i < kStoredRoutes; ++i) (void)program.importRoute(home / kRouteFile.path);
            ASSERT_EQ(objectsStored(), static_cast<std::size_t>(kStoredRoutes));
            program.form->iTimers1Timer4();   // the settings saved
        }
        for (const StoredFile* f : {&kObjects, &kPoints, &kMainSettings, &kRecord, &kCharts, &kAio, &kForecast, &kRouteFile})
            ASSERT_TRUE(fs::is_regular_file(home / f->path)) << f->path;
        for (const StoredFile* f : {&kObjects, &kPoints, &kCharts, &kAio})
            EXPECT_TRUE(middlePageHoldsRecords(readBytes(home / f->path))) << f->path;
    }

    testing::TempProgramFolder base;
    std::uint32_t routeId = 0;

private:
    fs::path m_cwd;
};

// The bytes are kept: in the file itself, or in a copy beside it whose name begins with the file's.
bool keptByteForByte(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind(file.filename().string(), 0) == 0 && readBytes(entry.path()) == bytes) return true;
    }
    return false;
}

TEST_F(DamageTableTest, EveryStoredFileDamagedThreeWaysIsToldAndKeptAndNothingElseIsLost) {
    makeSoundFolder();
    if (HasFatalFailure()) return;
    const bool all = std::getenv("ORVELD_DAMAGE_TABLE_ALL") != nullptr;
    std::map<std::string, std::string> sound;   // the files the program does not write, as they were
    for (const StoredFile* f : {&kAio, &kForecast, &kRouteFile}) sound[f->path] = readBytes(base.path() / f->path);

    for (const Row& row : kRows) {
        const std::string what = std::string(row.file->path) + ", " + nameOf(row.damage);
        if (row.pending && !all) {
            std::printf("[ DAMAGE   ] %s: %s\n", what.c_str(), row.pending);
            continue;
        }
        SCOPED_TRACE(what);
        testing::TempProgramFolder home;
        fs::copy(base.path(), home.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const fs::path file = home.path() / row.file->path;
        const std::string damaged = damage(readBytes(file), row.damage);
        writeBytes(file, damaged);

        std::vector<os::MessageBoxRequest> boxes;
        std::string told;
        {
            Program program(boxes);
            ASSERT_TRUE(program.running()) << "the program starts";
            if (row.file->use == Use::ImportRoute) (void)program.importRoute(file);
            if (row.file->use == Use::LoadForecast) told = program.loadForecast(file);
            EXPECT_TRUE(program.running()) << "and keeps running";
            for (const os::MessageBoxRequest& b : boxes) told += "\n" + b.caption + ": " + b.text;

            // Nothing else is lost (the files the program reads at start, while it runs).
            EXPECT_EQ(settingsImage().get(SettingsFields::mmsi), kShipMmsi) << "one settings file still holds the ship";
            if (row.file != &kObjects && row.file != &kPoints) {
                UserObjectRecord route;
                EXPECT_TRUE(objectDatabase().ReadObject(kObjectRoute, routeId, route)) << "the stored route";
                EXPECT_EQ(pointsOf(routeId), static_cast<std::size_t>(kRouteWaypoints)) << "its waypoints";
            }
            if (row.file != &kCharts) {
                chartengine::ChartDatabasePtr db;
                MapManager* manager = program.form->mapManager();
                ASSERT_NE(manager, nullptr);
                EXPECT_TRUE(row.file == &kMainSettings || manager->HasBase("TestENC")) << "the chart database in use";
                if (manager->GetBaseByName("TestENC", &db, nullptr) == com::S_OK && db) {
                    EXPECT_EQ(db->Cells().size(), 2u);
                }
            }
        }
        bool named = false;
        for (const char* name : row.file->names) named = named || told.find(name) != std::string::npos;
        EXPECT_TRUE(named) << "the damage is told naming the file; told:" << told;
        EXPECT_TRUE(keptByteForByte(file, damaged)) << "the damaged bytes are kept";
        for (const auto& [path, bytes] : sound) {
            if (path != row.file->path) {
                EXPECT_EQ(readBytes(home.path() / path), bytes) << path << " is unchanged";
            }
        }
    }
}

}  // namespace
}  // namespace orveld::mainwindowtest
