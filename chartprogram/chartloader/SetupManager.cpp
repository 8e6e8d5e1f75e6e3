/*
 * Keeps a copy of the engine's list of installed chart databases and runs each change through the
 * engine's administration object. A run starts with the list read by the constructor;
 * IdentifyMedia or SelectInstalledDatabase then fills current, and update, remove and set-default
 * refuse to run unless current.index points into the list. Engine answers pass through
 * MapAdminResult, and a success reads the list again. Progress travels from the engine through the
 * sink to onProgress, which may lead to ReportProgress and its program-wide throttle.
 */
#include "chartprogram/chartloader/SetupManager.h"

#include "chartprogram/common/LoaderProgress.h"
#include "platform/os/Clock.h"

#include <atomic>

#include <algorithm>
#include <cctype>

#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld {

namespace {

// A value stored under another registry type reads as empty text, which leaves engine false
// instead of throwing out of the constructor.
std::string readText(const os::Registry& registry, const char* name)
{
    try {
        return registry.readString(chartengine::kEngineEnumKey, name);
    } catch (const os::RegistryTypeError&) {
        return {};
    }
}

// Cuts just the front: "AB12C" gives "12C", and text without a digit gives "".
std::string fromFirstDigit(const std::string& text)
{
    const auto pos = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return std::string(pos, text.end());
}

// A database name that can stand as a key of its own in the profile file.
bool usableAsKey(const std::string& name)
{
    // Also refuses the empty name, which the calls to front() at the end rely on.
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    if (name.find_first_of("=\r\n") != std::string::npos) return false;
    // Seven is the length of "DEFAULT", so names of another length skip the case-blind comparison.
    if (name.size() == 7) {
        std::string upper = name;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "DEFAULT") return false;   // that key names the default database
    }
    return name.front() != '[' && name.front() != ';';
}

}  // namespace

// The caller's list decides first: 0xE0000009 gives 2 when it is in known, but 1 when it is not,
// although the switch has a case for it.
int MapAdminResult(com::HRESULT hr, std::initializer_list<com::HRESULT> known)
{
    if (com::succeeded(hr)) return 0;
    if (std::find(known.begin(), known.end(), hr) == known.end()) return 1;
    switch (static_cast<std::uint32_t>(hr)) {
    case 0xE0000001u: return 3;
    case 0xE0000002u: return 4;
    case 0xE0000003u: return 5;
    case 0xE0000006u: return 6;
    case 0xE0000008u: return 7;
    case 0xE0000009u: return 2;
    default: return 1;
    }
}

com::HRESULT SetupManager::CDAdminEventsSink::Invoke(std::int32_t dispId, const std::vector<com::Variant>& args)
{
    if (dispId != chartengine::kAdminProgressDispId) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    if (args[0].vt() != com::VT_I4) return com::DISP_E_TYPEMISMATCH;
    if (m_progress) m_progress(*args[0].toInt32());
    return com::S_OK;
}

SetupManager::SetupManager() : SetupManager(os::Registry::machine(), os::programFolder()) {}

SetupManager::SetupManager(os::Registry& registry, const std::filesystem::path& folder)
    : systemFolder(folder), m_registry(registry)
{
    keyPath = readText(m_registry, "KeyPath");
    systemId = readText(m_registry, "SystemID");
    systemIdDigits = fromFirstDigit(systemId);
    // Without both values admin stays null, and the operations below then return 1 without
    // touching anything.
    engine = !keyPath.empty() && !systemId.empty();
    if (engine) {
        admin = std::make_unique<chartengine::DatabaseAdmin>(m_registry, systemFolder / "Charts");
        RefreshDatabases();
    }
}

SetupManager::~SetupManager()
{
    // The administration was given a raw pointer to the sink, so it must let go of it before the
    // sink is destroyed.
    if (admin && sink) admin->Unadvise(sink.get());
    sink.reset();
    admin.reset();
}

// Positions in installed must equal the engine's own indexes, since current.index is handed
// straight to Remove and SetDefault. An entry whose name cannot be read is therefore kept with an
// empty name, not skipped. A failed count gives an empty list, and a failed default gives -1,
// which marks no entry. current is not touched here, so choose it anew after a change to the list.
void SetupManager::RefreshDatabases()
{
    if (!engine || !admin) return;
    installed.clear();
    std::int32_t count = 0;
    if (com::failed(admin->GetCount(count))) count = 0;
    std::int32_t def = -1;
    if (com::failed(admin->GetDefault(def))) def = -1;
    defaultIndex = def;
    worldFlag = false;
    for (std::int32_t i = 0; i < count; ++i) {
        InstalledDatabase entry;
        if (com::failed(admin->GetName(i, entry.name))) entry.name.clear();
        if (com::failed(admin->GetEdition(i, entry.edition))) entry.edition = 0;
        entry.isDefault = i == def;
        if (entry.name == "World") worldFlag = true;
        installed.push_back(std::move(entry));
    }
    installedFlag = !installed.empty();
}

void SetupManager::ConnectEvents()
{
    if (!engine || !admin || sink) return;
    // onProgress is looked up at each event, so it may be set or replaced after connecting. An
    // existing sink makes a second call do nothing.
    sink = std::make_unique<CDAdminEventsSink>([this](int percent) {
        if (onProgress) onProgress(percent);
    });
    admin->Advise(sink.get());
}

void SetupManager::IdentifyMedia()
{
    std::string name;
    std::int32_t edition = 0;
    const bool ok = admin && com::succeeded(admin->Identify(std::filesystem::path(mediaPath), name, edition)) && !name.empty();
    // Reset before the result is looked at, so nothing of an earlier medium survives a failed
    // read.
    current = CurrentDatabase{};
    if (!ok) {
        current.status = -1;
        return;
    }
    current.name = name;
    current.edition = edition;
    current.found = true;
    current.status = 1;
    current.index = -1;
    for (std::size_t i = 0; i < installed.size(); ++i) {
        if (installed[i].name != name) continue;
        current.index = static_cast<int>(i);
        current.isDefault = installed[i].isDefault;
        // With edition 16 installed, a medium of edition 17 gives 3, one of 15 gives 4 and one of
        // 16 gives 2. With no name match, status stays 1 and index -1.
        current.status = edition == installed[i].edition ? 2 : (edition < installed[i].edition ? 4 : 3);
        break;
    }
}

void SetupManager::afterSuccess()
{
    // The refresh comes first because WriteUserIni writes what installed holds.
    RefreshDatabases();
    if (writeUserIniAfterChanges) WriteUserIni();
}

int SetupManager::InstallDatabase()
{
    if (!admin) return 1;
    // Noted before the install. The first database becomes the default, and in a list that was
    // empty its index is 0.
    const bool wasEmpty = installed.empty();
    com::HRESULT hr = admin->Install(std::filesystem::path(mediaPath));
    if (com::succeeded(hr) && wasEmpty) hr = admin->SetDefault(0);
    const int result = MapAdminResult(hr, {chartengine::kAdminPathError, chartengine::kAdminRegistryError,
                                           chartengine::kAdminDatabaseError, chartengine::kAdminFileSystemError,
                                           chartengine::kAdminSystemError, chartengine::kAdminDiskSpaceError});
    if (result == 0) afterSuccess();
    return result;
}

int SetupManager::UpdateDatabase()
{
    // current.index only gates the call; the update itself works on the id that ReadMedia returns
    // for mediaPath.
    if (!admin || current.index < 0 || current.index >= static_cast<int>(installed.size())) return 1;
    std::int32_t id = -1;
    com::HRESULT hr = admin->ReadMedia(std::filesystem::path(mediaPath), id);
    if (com::succeeded(hr)) hr = admin->Update(id);
    const int result = MapAdminResult(hr, {chartengine::kAdminPathError, chartengine::kAdminRegistryError,
                                           chartengine::kAdminDatabaseError, chartengine::kAdminFileSystemError,
                                           chartengine::kAdminSystemError, chartengine::kAdminDiskSpaceError});
    if (result == 0) afterSuccess();
    return result;
}

int SetupManager::RemoveDatabase()
{
    if (!admin || current.index < 0 || current.index >= static_cast<int>(installed.size())) return 1;
    const int result = MapAdminResult(admin->Remove(current.index), {chartengine::kAdminRegistryError,
                                                                     chartengine::kAdminFileSystemError,
                                                                     chartengine::kAdminSystemError});
    if (result == 0) afterSuccess();
    return result;
}

int SetupManager::SetDefaultDatabase()
{
    if (!admin || current.index < 0 || current.index >= static_cast<int>(installed.size())) return 1;
    const int result = MapAdminResult(admin->SetDefault(current.index),
                                      {chartengine::kAdminRegistryError, chartengine::kAdminSystemError});
    if (result == 0) afterSuccess();
    return result;
}

// Fills current from the list without reading a medium, so an installed database can be removed or
// made the default with no medium at hand. Names must match exactly, including case.
void SetupManager::SelectInstalledDatabase(std::string_view name)
{
    current.found = true;
    for (std::size_t i = 0; i < installed.size(); ++i) {
        if (installed[i].name != name) continue;
        current.name = installed[i].name;
        current.edition = installed[i].edition;
        current.isDefault = installed[i].isDefault;
        current.status = 2;
        current.index = static_cast<int>(i);
        return;
    }
}

bool SetupManager::WriteUserIni()
{
    // An existing file is reused whatever the case of its name, so a case-sensitive file system
    // does not end up with two.
    os::IniFile ini(os::findEntryNoCase(systemFolder, "User.ini").empty() ? systemFolder / "User.ini"
                                                                           : os::findEntryNoCase(systemFolder, "User.ini"));
    // Erasing first drops the lines of databases that are no longer installed. A default database
    // "World" of edition 17 then gives World=17 and DEFAULT=World(17).
    ini.eraseSection("Cmap DB");
    for (const auto& db : installed) {
        if (!usableAsKey(db.name)) continue;
        ini.writeInteger("Cmap DB", db.name, db.edition);
        if (db.isDefault) ini.writeString("Cmap DB", "DEFAULT", db.name + "(" + std::to_string(db.edition) + ")");
    }
    return ini.save();
}

namespace {
std::atomic<SetupManager*> g_setupManager{nullptr};
std::atomic<int> g_lastPercentage{-1};
std::atomic<int> g_lastSecond{-1};
}  // namespace

SetupManager* setupManager() { return g_setupManager.load(); }
// Stores a plain pointer without taking ownership; reset it to null before the manager is
// destroyed.
void setSetupManager(SetupManager* manager) { g_setupManager.store(manager); }

void SetupManager::ResetProgressThrottle()
{
    // No clock second is -1, so the first report after a reset gets through.
    g_lastPercentage.store(-1);
    g_lastSecond.store(-1);
}

// Pass folder without a trailing separator, since one is added here. mediaPath stays at the last
// place tried, so after a hit InstallDatabase reads from the folder that matched.
void SetupManager::IdentifyMediaAt(const std::string& folder, const std::function<bool()>& stop)
{
    mediaPath = folder + "/";
    IdentifyMedia();
    if (current.status != -1) return;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read ends the loop through ec and leaves no names to try.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting before the cut makes the same five entries be tried
    // each time. Plain files count among the five too.
    std::sort(names.begin(), names.end());
    if (names.size() > 5) names.resize(5);
    for (const auto& name : names) {
        if (stop && stop()) return;
        mediaPath = folder + "/" + name + "/";
        IdentifyMedia();
        if (current.status != -1) return;
    }
}

void SetupManager::ReportProgress(int percentage)
{
    const int second = os::clock().nowLocal().second;
    // Only the last report is remembered, and a change of either number lets the next one through.
    // After 12 percent in second 5, another 12 in that second is dropped, while 13 in second 5 or
    // 12 in second 6 is shown.
    if (percentage == g_lastPercentage.load() && second == g_lastSecond.load()) return;
    g_lastPercentage.store(percentage);
    g_lastSecond.store(second);
    if (S63_ProgressData* progress = loaderProgress()) progress->Set(percentage, 100, operationText, "Jeppesen database");
}

}  // namespace orveld
