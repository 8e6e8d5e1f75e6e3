// MapManager: the single owner of what the chart views share — the engine's presentation library,
// display-category library, chart legend and tide calculators, the open chart databases (TMapGeoDatabase,
// each with its five display queries), the loaded presentations with their palettes (TMapSymbolization), the
// three display fonts and the list of registered views. The main window creates it on its first start-up
// tick, checks the installation (CheckChartEngineInstall), sets the owner callback, creates and initialises
// the views, calls Init with an empty name, opens the chosen databases (AddBase) and registers the views
// (AddView). Its destructor runs UnInit after the views have been detached.
//
// Owner callback (kind, level, 0, 0, text): kind 0 a log line (level 0; level 1 for the database lines),
// kind 1 a progress text for the splash window. Every log line also goes to the debugger output. Texts begin
// with the class and operation in angle brackets: "<MapManager::Init> Starting".
//
// Results are the engine's codes: 0 success, 1 partly or nothing done, negative failure, unless stated.
// Database names with a meaning of their own: "Professional+", "World", "JeppesenPRIMAR" (inserted at the
// front), "(S63-GB)" (the information overlay); an empty name is the engine's current database.
//
// Thread safety: main thread only. CatalogueWalkLock() serialises the route check's catalogue walks. A chart
// database added to or removed from the engine's list (on any thread) raises kNotifyDatabasesChanged to every
// registered view from that thread; the views' handlers only set flags for the main thread.
//
// Example:
//   MapManager manager;
//   if (CheckChartEngineInstall(&manager) != 0) fatal();
//   manager.SetOwnerCallback(&splashCallback);
//   if (manager.Init("") && manager.AddBase("TestENC") && view.Init(&window, 27)) manager.AddView(&view, &values);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QtGui/QFont>

#include "chartprogram/chartview/MapRecords.h"
#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/DisplayCategory.h"
#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/PaletteFile.h"
#include "platform/chartengine/Presentation.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace orveld::os {
class IniFile;
}

namespace orveld {

class MapView;

using MapManagerCallback = std::int32_t (*)(std::int32_t kind, std::int32_t level, std::int32_t, std::int32_t,
                                            const char* text);
inline constexpr std::int32_t kOwnerLogLine = 0;
inline constexpr std::int32_t kOwnerProgress = 1;

// The engine's own chart topic.
inline const com::Guid kDefaultTopic = *com::Guid::parse("{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
inline constexpr const char* kTopicsKey = "SOFTWARE\\C-Map\\Topics\\";
inline constexpr const char* kEnumKey = "SOFTWARE\\C-Map\\CM93v3\\Enum";

// A chart object's 16-byte identifier (chartengine::ObjectIdentifier).
using MapObjectId = std::array<std::uint8_t, 16>;

// One supplementary data set of one database.
struct TMapSupplementaryData {
    std::string databaseName;
    std::string title;         // "" when the engine gives none
    std::string description;   // "" when the engine gives none
    std::int32_t number = 0;   // 1..255
    std::uint8_t visible = 0;
    friend bool operator==(const TMapSupplementaryData&, const TMapSupplementaryData&) = default;
};

// One tide port of the tide database.
struct TMapTidePort {
    GeoPoint position;         // (0, 0) when the object is not a readable point
    MapObjectId objectId{};    // zero when the engine gives none
    std::uint8_t flag = 0;
};

// One object class of the chart data.
struct TMapAcronym {
    std::int32_t code = 0;
    std::string acronym;       // at most 10 characters
    std::string description;   // at most 100 characters
};

// One piracy report.
struct TMapPiracy {
    GeoPoint position;          // (0, 0) when not a point
    double date = 1.0;          // OLE date of attribute 169, else 86, else 1.0
    std::int32_t incidentType = 0;   // 1..8, else 0
    std::string vesselName;
    std::string vesselType;
    std::string flagState;
    std::string reference;
    std::string information;
    MapObjectId objectId{};
};
// The piracy window's names of the incident types (1..8; "Unknown Type" otherwise).
[[nodiscard]] std::string PiracyIncidentName(std::int32_t incidentType);

// An engine control that takes the manager's three fonts (the object inspector and the other chart controls).
class AppearanceControl {
public:
    virtual ~AppearanceControl() = default;
    virtual com::HRESULT SetFonts(const QFont& first, const QFont& second, const QFont& third) = 0;
};

// The file of the supplementary data sets' shown states, beside the program.
inline constexpr const char* kSupplementaryIni = "Supplementary.ini";

// The working record of one palette build.
struct symb_palette_t {
    struct Entry {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        std::uint8_t flags = 0;
    };
    ChartPalette palette;
    std::int32_t type = 0;
    std::string name;
    std::filesystem::path paletteFile;
    std::array<Entry, kChartPaletteEntries> logical{};
    std::int32_t count = 0;
};

class MapManager {
public:
    MapManager();
    ~MapManager();
    MapManager(const MapManager&) = delete;
    MapManager& operator=(const MapManager&) = delete;

    // --- lifecycle ----------------------------------------------------------------------------------------------
    // 1 on success; 0 after a failure (everything released again).
    int Init(const std::string& databaseName);
    void UnInit();
    void SetOwnerCallback(MapManagerCallback callback) { ownerCallback = callback; }
    // A log line (kind 0) or progress text (kind 1) through the owner callback and the debugger output.
    void Log(std::string_view text, std::int32_t level = 0) const;
    void Progress(std::string_view text) const;

    // --- views ----------------------------------------------------------------------------------------------------
    // 1 attached, 0 refused (null view or a failed view initialisation).
    int AddView(MapView* view, const TMapViewInitialValues* values);
    // 1 detached (the first view of the id), 0 none.
    int RemoveView(std::int32_t viewId);
    // 0 all seven steps done, 1 a step failed (the view's bracket is closed in either case).
    int InitializeView(MapView* view, const TMapViewInitialValues* values);
    com::HRESULT addDatabases(MapView* view);
    void Symbs2View(MapView* view, const TMapViewInitialValues* values);
    void RedrawViews();
    // Result of the last view asked (0 when none); viewId 0 asks every initialised view.
    com::HRESULT HighlightObjectInViews(std::int32_t viewId, const std::string& objectGuid, std::int32_t flag);
    // Result of the last view asked (1 when none).
    com::HRESULT CenterViewsOnCell(std::int32_t viewId, const std::string& database, const com::Guid& dataSet);
    // Reason 1..3: closes every open database (names kept in suspendedDatabases).
    com::HRESULT SuspendDatabases(std::int32_t reason);
    com::HRESULT ResumeDatabases();

    // --- presentations ------------------------------------------------------------------------------------------
    com::HRESULT LoadPresentations(const com::Guid& topic, bool attachToViews);
    com::HRESULT ReloadPresentations();
    com::HRESULT EnsureS52Presentation();
    // The manager's own reference (first record of the name).
    com::HRESULT GetPresentationByName(const std::string& name, com::ComPtr<chartengine::Presentation>* out) const;
    com::HRESULT SetViewPresentation(const std::string& name, MapView* view);
    com::HRESULT GetPresentationPalette(const chartengine::Presentation* presentation, ChartPalette* out) const;

    // --- palettes -----------------------------------------------------------------------------------------------
    void UseProductPalette(bool flag);
    com::HRESULT SetPaletteType(std::int32_t type, bool reload);
    // Palette file in use: paletteFile, else "Color\Orveld.pal" (product) or "Color\Standard.pal".
    [[nodiscard]] std::filesystem::path PaletteFilePath() const;
    bool GetCalibratedColours(std::int32_t paletteKind, std::vector<chartengine::ColorRef>* colours, std::uint8_t flag) const;

    // --- display categories -------------------------------------------------------------------------------------
    com::HRESULT PutDisplay(MapView* view, std::int32_t category, const std::string& name);
    com::HRESULT ApplyDisplayCategory(MapView* view, const std::string& name);

    // --- display-level queries ----------------------------------------------------------------------------------
    com::HRESULT BuildDisplayQueries(TMapGeoDatabase& record) const;
    com::HRESULT LoadDisplayPages(TMapGeoDatabase& record) const;

    // --- databases ----------------------------------------------------------------------------------------------
    // 1 added (or remembered while suspended); 0 already open or failed.
    int AddBase(const std::string& name);
    // 1 removed; 0 not open.
    int RemoveBase(const std::string& name);
    [[nodiscard]] bool HasBase(const std::string& name) const;
    // Index -1: the current database. Outputs stay unchanged when the engine does not answer.
    void GetDatabaseName(std::int32_t index, std::string* name, std::string* displayName) const;
    // The record's drawDatabase / updateObject without an added reference.
    com::HRESULT GetBaseByName(const std::string& name, chartengine::ChartDatabasePtr* database,
                               com::ComPtr<chartengine::UpdateObject>* updateObject) const;
    com::HRESULT GetBaseByIndex(std::int32_t index, chartengine::ChartDatabasePtr* database) const;
    com::HRESULT ReloadBase(const std::string& name);
    // Sorted names of the open databases, each followed by ";".
    [[nodiscard]] std::string GetBaseNames() const;
    void SetScreenResolution(std::int32_t pixelsPerMetreX, std::int32_t pixelsPerMetreY);

    // --- supplementary data sets -----------------------------------------------------------------------------
    // The data sets of an open database into the list (nothing at all for an empty name, a null list or no open
    // database). Set 190 is switched off and never listed; "(S63-GB)" lists the information overlay as set 80.
    void GetSupplementaryData(const std::string& name, std::vector<TMapSupplementaryData>* list);
    // Switches one set (1..255); whether it is shown afterwards. With store the state is written to
    // Supplementary.ini (section: the database name, key: the number). Set 229 switches the views' piracy filter.
    bool SetSupplementaryDataVisible(const std::string& name, std::int32_t number, bool visible, bool store);
    // Applies the stored state of one set; true only when it switched the set on.
    bool RestoreSupplementaryData(const std::string& name, std::int32_t number);
    // Switches every set of a database off (with store: "0" for each); false when the database is not open.
    bool SwitchOffSupplementaryData(const std::string& name, bool store);

    // --- chart object, tide and attribute lookups --------------------------------------------------------------
    // Appends the tide ports (class 53362 of data set 183) of the database; E_INVALIDARG for a null database.
    com::HRESULT ReadTidePorts(const chartengine::ChartDatabasePtr& database);
    // 1 with the nearest port's identifier, name and tide result pair (8 bytes), 0 when not found.
    int GetNearestPortTide(GeoPoint position, MapObjectId* portId, std::string* portName, std::array<std::uint8_t, 8>* result);
    // 1 with the tide-port object of the identifier ("Professional+", then "JeppesenPRIMAR"), else 0.
    int GetTidePortObject(const MapObjectId& portId, chartengine::GeoObject* object) const;
    // 1 with the chart object of the identifier (the object reference's identifier part), else 0.
    int GetChartObject(const MapObjectId& objectId, chartengine::GeoObject* object) const;
    bool ApplyFonts(AppearanceControl* control) const;
    // 0 with the version of the presentation's symbol library ("3.2" when nothing better is found); E_POINTER
    // for a missing output.
    com::HRESULT get_PresentationVersion(std::string* version, bool s52) const;
    // Appends the object classes of the chart data; true when the list holds any.
    bool GetObjectClasses(std::vector<TMapAcronym>* list) const;
    // Reads the piracy note (class 58601 of data set 229) into piracyNote unless one is set.
    com::HRESULT ReadPiracyNote(const chartengine::ChartDatabasePtr& database);
    // 0 when reports were found, 1 when none, E_INVALIDARG for a missing list, E_UNEXPECTED when the piracy
    // database is not open.
    com::HRESULT ReadPiracyObjects(const std::vector<MapObjectId>* ids, std::vector<TMapPiracy>* reports) const;

    // --- fields ---------------------------------------------------------------------------------------------------
    std::int32_t initialised = 0;
    std::int32_t resolutionX = 4900;   // pixels per metre
    std::int32_t resolutionY = 4900;
    com::Guid lastTopicId;
    std::string presentationOptionText;
    bool useProductPalette = false;
    std::int32_t paletteType = 0;
    std::string paletteFile;
    std::array<std::string, 3> displayCategoryNames{"S52 Base", "S52 Standard", "S52 Other"};
    std::int32_t displayCategory = 2;
    bool tideDataAvailable = false;
    std::string routeEngineDatabase;
    std::vector<MapView*> views;
    MapManagerCallback ownerCallback = nullptr;
    std::int32_t suspendReason = 0;
    std::vector<std::string> suspendedDatabases;
    std::vector<TMapGeoDatabase> databases;
    std::vector<TMapSymbolization> presentations;
    std::shared_ptr<chartengine::PresentationLibrary> presentationLibrary;
    std::unique_ptr<chartengine::DisplayCategoryLibrary> displayCategoryLibrary;
    std::unique_ptr<chartengine::ChartLegend> chartLegend;
    std::unique_ptr<chartengine::TidalHlw> tidalHLW;
    com::ComPtr<chartengine::StreamCalculator> streamCalculator;
    std::vector<TMapTidePort> tidePorts;
    std::string tideDatabase;
    std::array<QFont, 3> fonts;
    std::vector<std::string> piracyDatabases;
    std::string piracyDatabase;
    std::string piracyNote;

private:
    // Raises kNotifyDatabasesChanged to every registered view (any thread).
    void databasesChanged();
    // Guards changes of views against databasesChanged on another thread; main-thread reads need no lock.
    mutable std::mutex viewListMutex;
    std::uint64_t databaseListObserver = 0;
    // The first record of the name, or null.
    [[nodiscard]] TMapGeoDatabase* findBase(const std::string& name);
    [[nodiscard]] const TMapGeoDatabase* findBase(const std::string& name) const;
    void releasePresentations();
    void rewriteCalibratedPalettes();
    // ApplyDisplayCategory with the fallback depth counted (one fallback to the empty name at most).
    com::HRESULT applyDisplayCategory(MapView* view, const std::string& name, int depth);
    [[nodiscard]] bool presentationLoaded(const std::string& name, const com::Guid& topic) const;
};

// --- engine environment ----------------------------------------------------------------------------------------
// Installed chart-engine version, major x 100 + minor (402 until probed), and its installer text.
extern std::int32_t ChartEngineVersion;
extern std::string ChartEngineVersionText;
// Davodo SDK code: 0 absent, 150..154 for SDK 1.5.x, 199 for any other version; and its text.
extern std::int32_t DavodoSdkVersion;
extern std::string DavodoSdkVersionText;
// Language-file section of the chart-engine messages.
inline constexpr const char* ChartEngineMessageSection = "C-Map";
// Serialises the route check's chart-catalogue walks.
[[nodiscard]] std::recursive_mutex& CatalogueWalkLock();
// Back to 402 / "Not yet retrieved" / 0 / "".
void resetEngineEnvironmentForTesting();

// Reads the engine and SDK versions into the globals; never fails.
void ProbeEngineVersion();
// 0 usable, 1 engine not installed, 2 no chart database, 3 no current database, 4 the current database's
// folder or database cannot be read.
[[nodiscard]] int CheckChartEngineInstall(MapManager* manager);
// dx < 0: 1 when dy > 0 else 0; dx > 0: 3 when dy < 0 else 2; dx = 0: 2 (dy > 0), 0 (dy < 0), -1 (dy = 0).
[[nodiscard]] int QuadrantOf(std::int32_t dx, std::int32_t dy);
// The number of databases the engine's database manager reports; 0 when it cannot be asked.
[[nodiscard]] std::int32_t GetDatabaseCount(const MapManager* manager);
// Releases everything a database record owns.
void ReleaseGeoDatabase(TMapGeoDatabase& record);
// The subkey names of an HKLM key (read-only access); nothing when the key does not exist.
void ListRegistrySubkeys(const std::string& key, std::vector<std::string>& names);
// Adds a presentation's colours to the palette record and sends the presentation its palette indexes.
com::HRESULT BuildPresentationPalette(symb_palette_t& record, chartengine::Presentation* presentation);
// The colours of a presentation for the record's type: palette file, the presentation's own palette file,
// the presentation's own table.
com::HRESULT LoadPresentationColours(const symb_palette_t& record, chartengine::Presentation* presentation,
                                     std::vector<chartengine::tagCMColorEntry>& entries);
com::HRESULT ReadDisplayCategory(chartengine::DisplayCategory* category, std::map<std::uint32_t, std::int32_t>* classes,
                                 std::int32_t* mode, std::string* text, bool* textRead = nullptr);
com::HRESULT WriteDisplayCategory(chartengine::DisplayCategory* category,
                                  const std::map<std::uint32_t, std::int32_t>* classes, std::int32_t mode,
                                  const std::string& text);
// Whether the folder of the database of that name holds the marker of an unfinished import of it
// ("pradu-updating.dat" whose first line is the database name); false when it cannot be read.
[[nodiscard]] bool ReadUpdatingMarker(const MapManager* manager, const std::string& databaseName);

}  // namespace orveld
