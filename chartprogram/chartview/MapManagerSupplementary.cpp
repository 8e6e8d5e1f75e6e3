// MapManager: the supplementary data sets of the open databases and their shown states in Supplementary.ini.
#include <algorithm>
#include <cstdlib>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

namespace orveld {

namespace {

// The number under which the overlay of kAioDatabase is listed. Its shown state lives in the main
// view's aioShown, not in the database.
constexpr std::int32_t kAioDataSet = 80;
// Kept out of the list and switched off whenever the list is read.
constexpr std::int32_t kHiddenDataSet = 190;
// Showing or hiding this set also maintains piracyDatabases and the filterOn flag of the views.
constexpr std::int32_t kPiracyDataSet = 229;
constexpr const char* kAioDatabase = "(S63-GB)";

// A database name that an INI section can hold: no "]" or line break, not starting with "[" or ";" (such a
// name would end the section header early or read back as another section or a comment).
bool fitsSection(const std::string& name)
{
    if (name.empty() || name.front() == '[' || name.front() == ';') return false;
    return name.find_first_of("]\r\n") == std::string::npos;
}

// Keeps a logged name on one line by turning line breaks into spaces.
std::string printable(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace

// Writes one shown state; a name that cannot be a section is switched but not stored.
static void storeSupplementaryState(const MapManager& manager, const std::string& name, std::int32_t number, bool shown)
{
    if (!fitsSection(name)) {
        manager.Log("<MapManager::SetSupplementaryDataVisible> Not stored in Supplementary.ini, unfit database name (" + printable(name) + ")");
        return;
    }
    os::IniFile ini(os::mapPath(kSupplementaryIni));
    // The section is the database name and the key is the set number: set 229 switched on is
    // stored as key "229" with value "1".
    ini.writeString(name, std::to_string(number), shown ? "1" : "0");
    if (!ini.save()) manager.Log("<MapManager::SetSupplementaryDataVisible> Supplementary.ini not written: " + ini.lastError());
}

// Lists the data sets of one open database with their current states. An empty name or no open
// database leaves the caller's list untouched; later failures leave it cleared.
void MapManager::GetSupplementaryData(const std::string& name, std::vector<TMapSupplementaryData>* list)
{
    if (name.empty() || !list || databases.empty()) return;
    list->clear();
    const TMapGeoDatabase* record = findBase(name);
    if (!record || !record->database) return;
    MapView* main = MainChartView();
    // For this database one fixed entry replaces the engine's list. Without a main view or a
    // positive DavodoSdkVersion the engine is asked as for other databases.
    if (DavodoSdkVersion > 0 && main && name == kAioDatabase) {
        list->push_back({name, "Admiralty Information Overlay (AIO)", "Information on temporary and preliminary notices to mariners.",
                         kAioDataSet, static_cast<std::uint8_t>(main->aioShown ? 1 : 0)});
        return;
    }
    const auto& db = record->database;
    std::vector<std::int32_t> numbers;
    if (com::failed(db->GetSupplementaryList(numbers))) return;
    if (numbers.size() > chartengine::kSupplementaryMaxSets) numbers.resize(chartengine::kSupplementaryMaxSets);
    for (const std::int32_t n : numbers) {
        if (n == 0) continue;
        // Reading the list has a side effect here: this set is switched off in the database as
        // well as left out.
        if (n == kHiddenDataSet) {
            (void)db->SetSupplementaryState(n, 0, 1);
            continue;
        }
        TMapSupplementaryData d;
        d.databaseName = name;
        d.number = n;
        (void)db->GetSupplementaryTitle(n, d.title);
        (void)db->GetSupplementaryDescription(n, d.description);
        std::int32_t flags = 0;
        // The comparison and the flag test bind before the conditional, so flags that cannot be
        // read count as not shown.
        d.visible = db->GetSupplementaryFlags(n, flags) == com::S_OK && (flags & chartengine::kSupplementaryFlagShown) ? 1 : 0;
        list->push_back(std::move(d));
    }
}

// Returns the state that holds after the call, not whether it succeeded: false means hidden as
// well as refused. For sets of the database the state is read back from the engine, and that
// answer is what gets stored. If a set asked to show stays hidden, "0" is written.
bool MapManager::SetSupplementaryDataVisible(const std::string& name, std::int32_t number, bool visible, bool store)
{
    if (name.empty() || number < 0 || number > 255 || databases.empty()) return false;
    const TMapGeoDatabase* record = findBase(name);
    if (!record) return false;
    // The overlay is handled by the main view alone. Other numbers change nothing here and just
    // report its state.
    if (MapView* main = MainChartView(); main && name == kAioDatabase) {
        if (number == kAioDataSet) {
            // The overlay is drawn with the chart picture: a switch needs a new picture to show.
            const bool changed = main->aioShown != visible;
            main->aioShown = visible;
            if (store) storeSupplementaryState(*this, name, number, visible);
            if (changed && main->aioLoaded) main->Redraw();
        }
        // Switching on before the overlay is loaded keeps the wish in aioShown but still returns
        // false.
        return main->aioLoaded && main->aioShown;
    }
    if (!record->database) return false;
    const auto& db = record->database;
    (void)db->SetSupplementaryState(number, visible ? 1 : 0, 1);
    std::int32_t flags = 0;
    if (db->GetSupplementaryFlags(number, flags) != com::S_OK) return false;
    const bool shown = (flags & chartengine::kSupplementaryFlagShown) != 0;
    if (store) storeSupplementaryState(*this, name, number, shown);
    // piracyDatabases holds the databases that show this set, each name once. The views' filter
    // stays on as long as one is left: with two databases showing it, hiding one keeps the filter
    // and hiding the second clears it.
    if (number == kPiracyDataSet) {
        if (shown) {
            if (std::find(piracyDatabases.begin(), piracyDatabases.end(), name) == piracyDatabases.end()) piracyDatabases.push_back(name);
            for (MapView* v : views)
                if (v) v->filterOn = true;
        } else {
            piracyDatabases.erase(std::remove(piracyDatabases.begin(), piracyDatabases.end(), name), piracyDatabases.end());
            if (piracyDatabases.empty())
                for (MapView* v : views)
                    if (v) v->filterOn = false;
        }
    }
    return shown;
}

// Applies the state stored in Supplementary.ini without writing it back. True means that a shown
// state was stored, whatever the engine made of it; false covers a stored hidden state, no entry
// and an exception.
bool MapManager::RestoreSupplementaryData(const std::string& name, std::int32_t number)
{
    try {
        const os::IniFile ini(os::mapPath(kSupplementaryIni));
        const std::string text = ini.readString(name, std::to_string(number), "-1");
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number: "1" is accepted, while "1x" stops at the x and is
        // ignored. The default "-1" marks a missing entry, and the set then keeps its state.
        const bool integer = !text.empty() && end && *end == '\0';
        if (!integer || value == -1) return false;
        if (value != 0) {
            (void)SetSupplementaryDataVisible(name, number, true, false);
            return true;
        }
        (void)SetSupplementaryDataVisible(name, number, false, false);
        return false;
    } catch (...) {
        return false;
    }
}

// Hides all data sets of one database. For the overlay database the main view's flag is cleared
// first, and the sets in the engine's list follow. True means that the list could be read, even if
// single sets refused the switch.
bool MapManager::SwitchOffSupplementaryData(const std::string& name, bool store)
{
    if (name.empty() || databases.empty()) return false;
    const TMapGeoDatabase* record = findBase(name);
    if (!record) return false;
    if (MapView* main = MainChartView(); main && name == kAioDatabase) {
        main->aioShown = false;
        if (store) storeSupplementaryState(*this, name, kAioDataSet, false);
    }
    if (!record->database) return false;
    const auto& db = record->database;
    std::vector<std::int32_t> numbers;
    if (com::failed(db->GetSupplementaryList(numbers))) return false;
    for (const std::int32_t n : numbers) {
        // A set that refuses the switch is passed over before the store, so its entry in the file
        // keeps matching what is shown.
        if (n == 0 || db->SetSupplementaryState(n, 0, 1) != com::S_OK) continue;
        if (store) storeSupplementaryState(*this, name, n, false);
        // The same bookkeeping as in SetSupplementaryDataVisible; both must change together, or
        // the filter would outlast the last database that needs it.
        if (n == kPiracyDataSet) {
            piracyDatabases.erase(std::remove(piracyDatabases.begin(), piracyDatabases.end(), name), piracyDatabases.end());
            if (piracyDatabases.empty())
                for (MapView* v : views)
                    if (v) v->filterOn = false;
        }
    }
    return true;
}

}  // namespace orveld
