/*
 * Installs, updates, removes and lists chart databases, keeping the folders of one chart area in
 * step with the list that DatabaseManager holds in the registry. Install and Update identify the
 * medium, copy it to a temporary folder inside the chart area, check the copy by reading its
 * identity, and only then rename it to its final name and register it. Update works on the medium
 * that the last successful ReadMedia remembered, so that call must come first. Remove moves files
 * aside before it drops the list entry, and deletes them last. Copying reports its progress to the
 * advised sinks.
 */
#include "platform/chartengine/DatabaseAdmin.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::chartengine {

namespace fs = std::filesystem;

namespace {

// WriteMediumIdentity writes these meta rows and readIdentity looks them up, so a changed key
// would hide the identity of media already written.
constexpr const char* kMediumNameKey = "medium_name";
constexpr const char* kMediumEditionKey = "medium_edition";
// Kept free beside an installation, so that the disk is not filled to the last byte.
constexpr std::uint64_t kFreeSpaceMargin = 16ULL * 1024 * 1024;

std::mutex g_probeMutex;
// When set, it replaces the disk query for every DatabaseAdmin in the process.
DatabaseAdmin::FreeSpaceProbe g_freeSpaceProbe;   // guarded by g_probeMutex

// Gives the available bytes, or 0 when the query fails, so that copyMedium then refuses for lack
// of space. The probe runs with the lock held and must not call setFreeSpaceProbeForTesting
// itself, because std::mutex is not recursive.
std::uint64_t freeSpaceAt(const fs::path& folder)
{
    {
        std::lock_guard lock(g_probeMutex);
        if (g_freeSpaceProbe) return g_freeSpaceProbe(folder);
    }
    std::error_code ec;
    const auto info = fs::space(folder, ec);
    return ec ? 0 : info.available;
}

// Reads the medium's identity without writing anything to the medium (it may be read-only).
com::HRESULT readIdentity(const fs::path& file, std::string& name, std::int32_t& edition)
{
    sqlite3* db = nullptr;
    // First as an ordinary read-only database; a medium on read-only media, where SQLite cannot create its
    // shared-memory file, is read as immutable.
    const std::string uri = "file:" + file.string();
    int rc = sqlite3_open_v2((uri + "?mode=ro").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // Fetches one meta value. A missing row counts as success and leaves out unchanged, and a NULL
    // value gives empty text; false means that the statement could not be prepared or stepped.
    auto query = [&](sqlite3* h, const char* key, std::string& out) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT value FROM meta WHERE key = ?", -1, &st, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        const int step = sqlite3_step(st);
        if (step == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
        return step == SQLITE_ROW || step == SQLITE_DONE;
    };
    std::string schema;
    // SQLite can open a file without reading it, so the schema query is the real test of whether
    // the database is readable in this mode.
    if (rc != SQLITE_OK || !query(db, "schema", schema)) {
        // SQLite usually hands back a handle even when opening fails, so it is closed on both
        // paths before the second attempt.
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2((uri + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK || !query(db, "schema", schema)) {
            sqlite3_close_v2(db);
            return kAdminDatabaseError;
        }
    }
    std::string editionText;
    // An absent or empty schema value refuses the file. A missing name row leaves name as the
    // caller passed it, and a missing edition row becomes edition 0 below.
    const bool ok = !schema.empty() && query(db, kMediumNameKey, name) && query(db, kMediumEditionKey, editionText);
    sqlite3_close_v2(db);
    if (!ok) return kAdminDatabaseError;
    try {
        std::size_t used = 0;
        // stol stops at the first character that is not part of the number, and used shows how far
        // it came: "12" gives 12, while "12a" is refused because used is 2 of 3. Text without
        // digits or beyond long throws and ends in the handler below.
        const long value = editionText.empty() ? 0 : std::stol(editionText, &used);
        if (used != editionText.size() || value < 0 || value > INT32_MAX) return kAdminDatabaseError;
        edition = static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
        return kAdminDatabaseError;
    }
    return com::S_OK;
}

// Ten hex digits, eight random and two from a counter shared by the process, to keep the names of
// temporary folders apart.
std::string randomSuffix()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08x%02x", rd(), counter.fetch_add(1) & 0xFFU);
    return buf;
}

// Regular files below a folder (symbolic links are not followed out of the medium).
std::vector<fs::path> filesBelow(const fs::path& folder, std::uint64_t& totalBytes, std::error_code& ec)
{
    std::vector<fs::path> out;
    totalBytes = 0;
    // The error_code forms keep the walk from throwing. An error ends the loop with ec set and a
    // partial list, which the caller must discard.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The link test comes first because is_regular_file follows a link and would accept one
        // that points to a file.
        if (it->is_symlink(ec)) continue;
        if (it->is_regular_file(ec)) {
            out.push_back(it->path());
            totalBytes += it->file_size(ec);
        }
        if (ec) break;
    }
    return out;
}

// Errors are dropped because this is cleanup: the caller's result is already settled, and at worst
// a folder stays behind.
void removeQuietly(const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

// The name becomes a folder directly below the chart area, hence no separators, colons or control
// characters. Refusing a leading dot rules out "." and ".." and keeps names apart from the
// ".install-", ".update-", ".old-" and ".remove-" folders. The limit of 64 counts bytes, not
// characters.
bool IsValidDatabaseName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

com::HRESULT WriteMediumIdentity(const fs::path& folder, std::string_view name, std::int32_t edition)
{
    {
        auto db = com::makeComObject<ChartDatabase>();   // creates the schema when the folder is new
        if (com::failed(db->Open(folder, name))) return com::E_FAIL;
    }
    // The block above has dropped its ChartDatabase reference before the file is opened here
    // through SQLite directly.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / ChartDatabase::kFileName).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return com::E_FAIL;
    }
    // Waits up to five seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    bool ok = true;
    const std::string editionText = std::to_string(edition);
    for (const auto& [key, value] : {std::pair<const char*, std::string>{kMediumNameKey, std::string(name)},
                                     std::pair<const char*, std::string>{kMediumEditionKey, editionText}}) {
        sqlite3_stmt* st = nullptr;
        // After a failure, ok short-circuits the remaining work. st then stays null, which
        // sqlite3_finalize accepts.
        ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", -1, &st, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(st);
    }
    // Fold the journal into the file, so that the medium is one file that copies and reads anywhere.
    ok = ok && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok ? com::S_OK : com::E_FAIL;
}

void DatabaseAdmin::setFreeSpaceProbeForTesting(FreeSpaceProbe probe)
{
    // The same lock as in freeSpaceAt, so a probe is not replaced while it runs. An empty probe
    // brings the disk query back.
    std::lock_guard lock(g_probeMutex);
    g_freeSpaceProbe = std::move(probe);
}

DatabaseAdmin::DatabaseAdmin(os::Registry& registry, fs::path chartArea)
    : m_registry(registry), m_chartArea(std::move(chartArea))
{
}

// With this chart area inside the program folder, registeredPath records databases by relative
// paths such as "Charts\North".
DatabaseAdmin::DatabaseAdmin() : DatabaseAdmin(os::Registry::machine(), os::programFolder() / "Charts") {}

DatabaseAdmin::~DatabaseAdmin() = default;

com::HRESULT DatabaseAdmin::GetCount(std::int32_t& count) const
{
    // The list is not cached in this object; this and the other getters each go through a manager
    // built for the call.
    count = DatabaseManager(m_registry).GetCount();
    return com::S_OK;
}

com::HRESULT DatabaseAdmin::GetDefault(std::int32_t& index) const
{
    return DatabaseManager(m_registry).GetCurrentIndex(index);
}

com::HRESULT DatabaseAdmin::GetName(std::int32_t index, std::string& name) const
{
    return DatabaseManager(m_registry).GetName(index, name);
}

com::HRESULT DatabaseAdmin::GetEdition(std::int32_t index, std::int32_t& edition) const
{
    return DatabaseManager(m_registry).GetEdition(index, edition);
}

com::HRESULT DatabaseAdmin::GetFolder(std::int32_t index, std::string& folder) const
{
    return DatabaseManager(m_registry).GetFolder(index, folder);
}

// Tells two failures apart: a missing folder or database file is a path error, while a file that
// cannot be read as a chart database is a database error. Install, ReadMedia and Update all start
// with this check.
com::HRESULT DatabaseAdmin::Identify(const fs::path& media, std::string& name, std::int32_t& edition) const
{
    std::error_code ec;
    if (media.empty() || !fs::is_directory(media, ec)) return kAdminPathError;
    const fs::path file = media / ChartDatabase::kFileName;
    if (!fs::is_regular_file(file, ec)) return kAdminPathError;
    return readIdentity(file, name, edition);
}

void DatabaseAdmin::Advise(DatabaseAdminEvents* sink)
{
    // Null and already listed sinks are ignored, so a sink hears each step once. Only the pointer
    // is kept, so a sink must be unadvised before it is destroyed.
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
}

void DatabaseAdmin::Unadvise(DatabaseAdminEvents* sink)
{
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

void DatabaseAdmin::progress(std::int32_t percent)
{
    const std::vector<com::Variant> args{com::Variant::fromInt32(percent)};
    // The loop runs over a copy of the list, so a sink may advise or unadvise during the call. The
    // result of Invoke is ignored, so a sink cannot stop a copy by returning an error.
    for (auto* sink : std::vector<DatabaseAdminEvents*>(m_sinks)) (void)sink->Invoke(kAdminProgressDispId, args);
}

std::string DatabaseAdmin::registeredPath(const fs::path& folder) const
{
    // Inside the program folder the path is kept relative, so that the program folder can move.
    std::error_code ec;
    const fs::path home = fs::weakly_canonical(os::programFolder(), ec);
    // weakly_canonical also accepts a path whose last parts do not exist, and resolves links and
    // dots so that the two paths compare by their text.
    const fs::path target = fs::weakly_canonical(folder, ec);
    const fs::path rel = target.lexically_relative(home);
    // The relative path is empty when the roots differ, as with another drive, and starts with
    // ".." when the target lies outside. In both cases the full path is registered.
    if (!rel.empty() && *rel.begin() != ".." && !rel.is_absolute()) {
        std::string text;
        for (const auto& part : rel) {
            if (!text.empty()) text += '\\';
            text += part.string();
        }
        return text;
    }
    return target.string();
}

// Remove deletes files only when this returns true, and a path that cannot be resolved counts as
// outside. With the area C:\App\Charts, the folder C:\App\Charts\North gives "North" and is
// inside, while C:\App\ChartsOld gives "..\ChartsOld" and is not.
bool DatabaseAdmin::insideChartArea(const fs::path& folder) const
{
    std::error_code ec;
    const fs::path area = fs::weakly_canonical(m_chartArea, ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path rel = target.lexically_relative(area);
    // Strictly below the area: never the area itself, never a way out of it.
    return !rel.empty() && rel != "." && *rel.begin() != ".." && !rel.is_absolute();
}

// Copies all regular files of the medium to target and checks the result. A failure can leave a
// partial target behind, which the caller removes.
com::HRESULT DatabaseAdmin::copyMedium(const fs::path& media, const fs::path& target)
{
    std::error_code ec;
    std::uint64_t total = 0;
    const auto files = filesBelow(media, total, ec);
    if (ec) return kAdminPathError;
    // Checked before anything is written: a medium of 100 MiB needs 116 MiB available.
    if (freeSpaceAt(m_chartArea) < total + kFreeSpaceMargin) return kAdminDiskSpaceError;
    fs::create_directories(target, ec);
    if (ec) return kAdminFileSystemError;
    progress(0);
    std::int32_t reported = 0;
    std::uint64_t copied = 0;
    std::vector<char> buffer(1U << 20);
    for (const auto& source : files) {
        // The path relative to the medium keeps the subfolders in the copy; folders without files
        // are not recreated.
        const fs::path rel = source.lexically_relative(media);
        const fs::path dest = target / rel;
        fs::create_directories(dest.parent_path(), ec);
        if (ec) return kAdminFileSystemError;
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(dest, std::ios::binary | std::ios::trunc);
        if (!in) return kAdminPathError;
        if (!out) return kAdminFileSystemError;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read of a file usually comes up short and sets the fail state, yet its
            // bytes are valid, so gcount decides what is written.
            const auto n = in.gcount();
            if (n <= 0) break;
            if (!out.write(buffer.data(), n)) return kAdminFileSystemError;
            copied += static_cast<std::uint64_t>(n);
            // With a total of 200 bytes, 50 copied give 25 percent. The cap at 100 and the test
            // for a zero total cover files that grew after they were measured.
            const auto percent = static_cast<std::int32_t>(total == 0 ? 100 : std::min<std::uint64_t>(100, copied * 100 / total));
            if (percent != reported) {
                reported = percent;
                progress(percent);
            }
        }
        // The end of a file sets eof and fail but not bad, so bad means a real read error.
        if (in.bad()) return kAdminPathError;
        // Buffered bytes may fail only when they are written out, so the stream is flushed before
        // its state is tested.
        out.flush();
        if (!out) return kAdminFileSystemError;
    }
    // A medium of empty files never reports from the loop, so the closing 100 is sent here.
    if (reported != 100) progress(100);
    // The copy must be a readable chart database before it replaces anything.
    std::string name;
    std::int32_t edition = 0;
    if (com::failed(readIdentity(target / ChartDatabase::kFileName, name, edition))) return kAdminDatabaseError;
    return com::S_OK;
}

com::HRESULT DatabaseAdmin::Install(const fs::path& media)
{
    std::string name;
    std::int32_t edition = 0;
    if (const auto hr = Identify(media, name, edition); com::failed(hr)) return hr;
    if (!IsValidDatabaseName(name)) return kAdminDatabaseError;
    DatabaseManager manager(m_registry);
    // An installed name is refused before any copying; replacing a database is the work of
    // ReadMedia and Update.
    for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
        std::string n;
        if (manager.GetName(i, n) == com::S_OK && n == name) return kAdminRegistryError;
    }
    std::error_code ec;
    fs::create_directories(m_chartArea, ec);
    if (ec) return kAdminFileSystemError;
    // Copying to a temporary folder in the same area lets a rename put the finished copy in place,
    // so a half-copied database never stands under its final name.
    const fs::path temp = m_chartArea / (".install-" + randomSuffix());
    if (const auto hr = copyMedium(media, temp); com::failed(hr)) {
        removeQuietly(temp);
        return hr;
    }
    const fs::path target = m_chartArea / name;
    // A folder of that name that no database uses is a leftover of an earlier failure: it gives way.
    if (fs::exists(target, ec)) removeQuietly(target);
    fs::rename(temp, target, ec);
    if (ec) {
        removeQuietly(temp);
        return kAdminFileSystemError;
    }
    // The default is remembered by name, not by index, so that it can be found again whatever
    // positions the list has after registration.
    std::int32_t current = 0;
    std::string defaultName;
    if (manager.GetCurrentIndex(current) != com::S_OK || manager.GetName(current, defaultName) != com::S_OK) defaultName.clear();
    if (com::failed(manager.Register(name, registeredPath(target), name + " edition " + std::to_string(edition))) ||
        com::failed(manager.SetEdition(name, edition))) {
        (void)manager.Unregister(name);
        // The copy goes too, so a failed registration does not leave a folder that no entry names.
        removeQuietly(target);
        return kAdminRegistryError;
    }
    // The first database installed becomes the default; an existing default stays the same database.
    const std::string wanted = defaultName.empty() ? name : defaultName;
    // The database is already installed here, so a failure to set the default does not change the
    // result.
    for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
        std::string n;
        if (manager.GetName(i, n) == com::S_OK && n == wanted) (void)manager.SetCurrent(i);
    }
    return com::S_OK;
}

// First step of an update: finds the installed database that bears the medium's name and returns
// its index in id. With no such database it reports a registry error.
com::HRESULT DatabaseAdmin::ReadMedia(const fs::path& media, std::int32_t& id)
{
    // Cleared first, so that after a failed call Update has no earlier medium to fall back on.
    m_readMedia.clear();
    std::string name;
    std::int32_t edition = 0;
    if (const auto hr = Identify(media, name, edition); com::failed(hr)) return hr;
    DatabaseManager manager(m_registry);
    for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
        std::string n;
        if (manager.GetName(i, n) == com::S_OK && n == name) {
            id = i;
            m_readMedia = media;
            return com::S_OK;
        }
    }
    return kAdminRegistryError;
}

com::HRESULT DatabaseAdmin::Update(std::int32_t id)
{
    if (m_readMedia.empty()) return kAdminPathError;
    // A local copy, so that a sink calling ReadMedia during the copy does not change the path in
    // use.
    const fs::path media = m_readMedia;
    std::string name;
    std::int32_t edition = 0;
    // The medium is identified again because it may have been changed since ReadMedia. The name is
    // then compared with the entry at id, since list positions can shift between the two calls.
    if (const auto hr = Identify(media, name, edition); com::failed(hr)) return hr;
    DatabaseManager manager(m_registry);
    std::string installedName;
    std::string oldFolderText;
    if (manager.GetName(id, installedName) != com::S_OK || installedName != name ||
        manager.GetFolder(id, oldFolderText) != com::S_OK)
        return kAdminRegistryError;
    if (!IsValidDatabaseName(name)) return kAdminDatabaseError;
    std::error_code ec;
    fs::create_directories(m_chartArea, ec);
    if (ec) return kAdminFileSystemError;
    const fs::path temp = m_chartArea / (".update-" + randomSuffix());
    if (const auto hr = copyMedium(media, temp); com::failed(hr)) {
        removeQuietly(temp);
        return hr;
    }
    const fs::path oldFolder = os::mapPath(oldFolderText);
    const fs::path target = m_chartArea / name;
    // The old edition stays whole until the new one stands in its place.
    fs::path aside;
    // aside stays empty when no folder stands at the target, for example when the old edition was
    // registered elsewhere. The later steps test it to know whether there is a folder to restore
    // or delete.
    if (fs::exists(target, ec)) {
        aside = m_chartArea / (".old-" + randomSuffix());
        fs::rename(target, aside, ec);
        if (ec) {
            removeQuietly(temp);
            return kAdminFileSystemError;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // Puts the old edition back under its name; the registry has not been touched yet.
        if (!aside.empty()) fs::rename(aside, target, ec);
        removeQuietly(temp);
        return kAdminFileSystemError;
    }
    const std::string description = name + " edition " + std::to_string(edition);
    // The entry is registered again under its present number; 1 stands if GetNumber does not set
    // one.
    std::int32_t number = 1;
    (void)manager.GetNumber(id, number);
    if (com::failed(manager.Register(name, registeredPath(target), description, number)) ||
        com::failed(manager.SetEdition(name, edition))) {
        // Back to the old edition as it was registered.
        removeQuietly(target);
        if (!aside.empty()) fs::rename(aside, target, ec);
        return kAdminRegistryError;
    }
    if (!aside.empty()) removeQuietly(aside);
    // An old edition registered outside the chart area is left where it is; only the list moved on.
    (void)oldFolder;
    // A successful update uses up the remembered medium. The failure paths keep it, so Update can
    // be called again without another ReadMedia.
    m_readMedia.clear();
    return com::S_OK;
}

com::HRESULT DatabaseAdmin::Remove(std::int32_t index)
{
    DatabaseManager manager(m_registry);
    std::string name;
    std::string folderText;
    if (manager.GetName(index, name) != com::S_OK || manager.GetFolder(index, folderText) != com::S_OK) return kAdminRegistryError;
    std::int32_t current = -1;
    // Read before Unregister, because removing an entry shifts the positions behind it.
    const bool hadDefault = manager.GetCurrentIndex(current) == com::S_OK;
    const fs::path folder = os::mapPath(folderText);
    // For a folder outside the chart area only the list entry goes and the files stay.
    const bool deleteFiles = insideChartArea(folder);
    std::error_code ec;
    // The files go aside first, so that a failure leaves the database whole and registered.
    fs::path aside;
    if (deleteFiles && fs::exists(folder, ec)) {
        aside = m_chartArea / (".remove-" + randomSuffix());
        fs::rename(folder, aside, ec);
        if (ec) return kAdminFileSystemError;
    }
    if (manager.Unregister(name) != com::S_OK) {
        // The entry still stands, so its folder returns to the registered path.
        if (!aside.empty()) fs::rename(aside, folder, ec);
        return kAdminRegistryError;
    }
    // The default stays with the same database; removing the default makes the first one the default.
    const std::int32_t count = manager.GetCount();
    if (count > 0 && hadDefault) {
        // With default 3, removing 1 gives 2, removing 5 leaves 3, and removing 3 itself gives 0.
        const std::int32_t next = current == index ? 0 : (current > index ? current - 1 : current);
        (void)manager.SetCurrent(std::clamp(next, 0, count - 1));
    }
    // Deleted last, when the list no longer names the database. If deletion fails, a ".remove-"
    // folder may stay behind and the call still succeeds.
    if (!aside.empty()) removeQuietly(aside);
    return com::S_OK;
}

com::HRESULT DatabaseAdmin::SetDefault(std::int32_t index)
{
    DatabaseManager manager(m_registry);
    // An index outside the list and a failure inside the manager both reach the caller as
    // kAdminRegistryError.
    if (index < 0 || index >= manager.GetCount()) return kAdminRegistryError;
    return manager.SetCurrent(index) == com::S_OK ? com::S_OK : kAdminRegistryError;
}

}  // namespace orveld::chartengine
