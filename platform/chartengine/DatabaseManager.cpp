/*
 * Keeps the list of chart databases in the registry store and opens databases from it. Nothing is
 * cached: lookups rebuild the sorted list from the store, and a database's index is its position
 * in that list, not its key. An index therefore holds only until an entry is added or removed.
 * Registering opens the database before it writes the entry, and adding or removing an entry then
 * tells the observers, which are shared by the whole process.
 */
#include "platform/chartengine/DatabaseManager.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::chartengine {

namespace {

std::string subKey(const std::string& key) { return std::string(kDatabaseListKey) + "\\" + key; }

// A value of another type reads as empty text. For "Name" this means the entry drops out of the
// list, as entries() skips nameless keys.
std::string readText(const os::Registry& reg, const std::string& key, const char* name)
{
    try {
        return reg.readString(key, name);
    } catch (const os::RegistryTypeError&) {
        return {};
    }
}

// The fallback stands in for a missing value and for one of another type. A dword above 0x7FFFFFFF
// comes out negative, which GetCurrentIndex rejects as an index.
std::int32_t readNumber(const os::Registry& reg, const std::string& key, const char* name, std::int32_t fallback)
{
    try {
        const auto v = reg.readDword(key, name);
        return v ? static_cast<std::int32_t>(*v) : fallback;
    } catch (const os::RegistryTypeError&) {
        return fallback;
    }
}

// Gives the text one closing backslash in place of a closing slash of either kind: "C:/Charts/"
// and "C:/Charts" both become "C:/Charts\". Empty stays empty, so callers can still tell that no
// folder is recorded.
std::string folderText(const std::string& path)
{
    if (path.empty() || path.back() == '\\' || path.back() == '/') return path.empty() ? path : path.substr(0, path.size() - 1) + "\\";
    return path + "\\";
}

struct Observers {
    std::mutex mutex;   // held while observers run, so a removed one is never running afterwards
    std::map<std::uint64_t, DatabaseListObserver> list;
    std::uint64_t next = 1;
};

Observers& observers()
{
    // Built on first use, so observers can be added even while other static objects are being
    // initialised.
    static Observers o;
    return o;
}

// Calls observers in the order they were added, since tokens rise and the map is sorted by token.
// The mutex is not recursive, so an observer that registers a new database or unregisters one from
// its call would lock it a second time on the same thread.
void databaseListChanged(const os::Registry& registry)
{
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    for (const auto& [token, observer] : o.list)
        if (observer) observer(registry);
}

}  // namespace

std::uint64_t AddDatabaseListObserver(DatabaseListObserver observer)
{
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    const std::uint64_t token = o.next++;
    o.list.emplace(token, std::move(observer));
    return token;
}

void RemoveDatabaseListObserver(std::uint64_t token)
{
    // Taking the lock waits for a notification under way on another thread, which is what lets the
    // caller destroy whatever the observer refers to afterwards.
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    o.list.erase(token);
}

void resetDatabaseListObserversForTesting()
{
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    o.list.clear();
}

DatabaseManager::DatabaseManager(os::Registry& registry) : m_registry(registry) {}

DatabaseManager::DatabaseManager() : m_registry(os::Registry::machine()) {}

std::vector<DatabaseManager::Entry> DatabaseManager::entries() const
{
    std::vector<Entry> out;
    for (const auto& k : m_registry.subKeys(kDatabaseListKey)) {
        const std::string key = subKey(k);
        Entry e{k, readText(m_registry, key, "Name"), readText(m_registry, key, "Path"),
                readText(m_registry, key, "Description"), readNumber(m_registry, key, "Number", 1),
                readNumber(m_registry, key, "Edition", 0)};
        // Keys without a name take up no index, so they count neither in GetCount nor for
        // "Current".
        if (!e.name.empty()) out.push_back(std::move(e));
    }
    // Numbered keys in numeric order; others after them by name.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // A key counts as a number only when strtol consumes all of it. So "2" comes before "10",
        // which plain text order would reverse, and both come before "abc" or "3x".
        char* ea = nullptr;
        char* eb = nullptr;
        const long na = std::strtol(a.key.c_str(), &ea, 10), nb = std::strtol(b.key.c_str(), &eb, 10);
        const bool numA = !a.key.empty() && *ea == '\0', numB = !b.key.empty() && *eb == '\0';
        if (numA != numB) return numA;
        return numA ? na < nb : a.key < b.key;
    });
    return out;
}

std::int32_t DatabaseManager::GetCount() const
{
    return static_cast<std::int32_t>(entries().size());
}

com::HRESULT DatabaseManager::GetCurrentIndex(std::int32_t& index) const
{
    const auto n = GetCount();
    // Without a "Current" value the first database is the current one. A value at or past the end
    // of the list gives E_FAIL, and index is left unchanged.
    const std::int32_t cur = readNumber(m_registry, kDatabaseListKey, "Current", 0);
    if (n == 0 || cur < 0 || cur >= n) return com::E_FAIL;
    index = cur;
    return com::S_OK;
}

com::HRESULT DatabaseManager::GetName(std::int32_t index, std::string& name) const
{
    const auto list = entries();
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return com::E_INVALIDARG;
    name = list[static_cast<std::size_t>(index)].name;
    return com::S_OK;
}

com::HRESULT DatabaseManager::GetFolder(std::int32_t index, std::string& folder) const
{
    const auto list = entries();
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return com::E_INVALIDARG;
    folder = folderText(list[static_cast<std::size_t>(index)].path);
    return com::S_OK;
}

com::HRESULT DatabaseManager::GetNumber(std::int32_t index, std::int32_t& number) const
{
    // index is a by-value copy, so -1 is replaced by the current index here and then takes the
    // normal path. With no current database the result is E_FAIL, not E_INVALIDARG.
    if (index == -1 && com::failed(GetCurrentIndex(index))) return com::E_FAIL;
    const auto list = entries();
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return com::E_INVALIDARG;
    number = list[static_cast<std::size_t>(index)].number;
    return com::S_OK;
}

com::HRESULT DatabaseManager::GetEdition(std::int32_t index, std::int32_t& edition) const
{
    const auto list = entries();
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return com::E_INVALIDARG;
    edition = list[static_cast<std::size_t>(index)].edition;
    return com::S_OK;
}

// Needs an entry that already exists, so it comes after Register, which does not write an edition
// itself. Observers are not told.
com::HRESULT DatabaseManager::SetEdition(std::string_view name, std::int32_t edition)
{
    for (const auto& e : entries())
        if (e.name == name)
            return m_registry.writeDword(subKey(e.key), "Edition", static_cast<std::uint32_t>(edition)) ? com::S_OK : com::E_FAIL;
    return com::E_INVALIDARG;
}

com::HRESULT DatabaseManager::GetDescription(std::string_view folder, std::string& description) const
{
    std::error_code ec;
    const auto dir = os::mapPath(folder);
    // Tests for the file instead of opening the database, because opening would create a missing
    // one.
    if (!std::filesystem::exists(dir / ChartDatabase::kFileName, ec)) return com::E_FAIL;
    // Compares the stored path both as written and with its closing backslash, so either form
    // matches the folder asked for. A chart folder that no entry names still gives S_OK, with
    // description left unchanged.
    for (const auto& e : entries())
        if (os::mapPath(e.path) == dir || os::mapPath(folderText(e.path)) == dir) description = e.description;
    return com::S_OK;
}

com::HRESULT DatabaseManager::Register(std::string_view name, std::string_view folder, std::string_view description,
                                       std::int32_t number)
{
    if (name.empty() || folder.empty()) return com::E_INVALIDARG;
    // A name already in the list keeps its key, so its index and recorded edition survive and only
    // the four values below are rewritten.
    auto list = entries();
    std::string key;
    for (const auto& e : list)
        if (e.name == name) key = e.key;
    const bool added = key.empty();
    if (added) {
        // After the highest number in use: reusing a freed number would move the new database in front
        // of older ones and shift every index, the current database's included.
        long n = 0;
        // Goes through the raw sub-keys, not entries(), so a nameless key also keeps its number.
        // With keys "0" and "2" the new one is "3"; the freed "1" stays unused.
        for (const auto& k : m_registry.subKeys(kDatabaseListKey)) {
            char* end = nullptr;
            const long v = std::strtol(k.c_str(), &end, 10);
            if (!k.empty() && *end == '\0' && v >= n) n = v + 1;
        }
        while (m_registry.keyExists(subKey(std::to_string(n)))) ++n;
        key = std::to_string(n);
    }
    // Opened before anything is written, which creates the database file if needed. When that
    // fails the list is unchanged.
    auto db = com::makeComObject<ChartDatabase>();
    if (com::failed(db->Open(os::mapPath(folder), name))) return com::E_FAIL;
    const std::string k = subKey(key);
    const bool ok = m_registry.writeString(k, "Name", name) && m_registry.writeString(k, "Path", folder) &&
                    m_registry.writeString(k, "Description", description) &&
                    m_registry.writeDword(k, "Number", static_cast<std::uint32_t>(number));
    // A partly written new entry may already be listed (its name comes first), so it is told as well.
    if (added && m_registry.keyExists(k)) databaseListChanged(m_registry);
    return ok ? com::S_OK : com::E_FAIL;
}

com::HRESULT DatabaseManager::Unregister(std::string_view name)
{
    // Removes only the list entry; the database files stay on disk. The loop runs over a copy of
    // the list, so deleting the key does not disturb it. Later databases move down by one index.
    // An unknown name gives S_FALSE, which com::failed does not count as an error.
    for (const auto& e : entries())
        if (e.name == name) {
            if (!m_registry.deleteKey(subKey(e.key))) return com::E_FAIL;
            databaseListChanged(m_registry);
            return com::S_OK;
        }
    return com::S_FALSE;
}

com::HRESULT DatabaseManager::SetCurrent(std::int32_t index)
{
    // The range check is against the list as it is now; the value is an index, not a key, and goes
    // on the list key itself.
    if (index < 0 || index >= GetCount()) return com::E_INVALIDARG;
    return m_registry.writeDword(kDatabaseListKey, "Current", static_cast<std::uint32_t>(index)) ? com::S_OK : com::E_FAIL;
}

com::HRESULT DatabaseManager::OpenDatabase(std::string_view name, ChartDatabasePtr& out, std::string* error, bool* diskFull) const
{
    // Cleared first, so it is true only when the open below failed for lack of room.
    if (diskFull) *diskFull = false;
    const auto list = entries();
    // Points into list, which must therefore stay alive and unchanged until the open is done.
    const Entry* found = nullptr;
    if (name.empty()) {
        std::int32_t cur = 0;
        if (com::failed(GetCurrentIndex(cur))) return com::E_INVALIDARG;
        found = &list[static_cast<std::size_t>(cur)];
    } else {
        for (const auto& e : list)
            if (e.name == name) found = &e;
    }
    if (!found) {
        if (error) *error = "no chart database \"" + std::string(name) + "\" is installed";
        return com::E_INVALIDARG;
    }
    auto db = com::makeComObject<ChartDatabase>();
    // Passes the entry's own name, since the name argument is empty when the current database is
    // asked for.
    const auto hr = db->Open(os::mapPath(found->path), found->name);
    if (com::failed(hr)) {
        if (error) *error = db->LastError();
        if (diskFull) *diskFull = db->LastOpenFoundDiskFull();
        return hr;
    }
    // Set only on success; after a failure the caller's pointer is what it was before.
    out = db;
    return com::S_OK;
}

}  // namespace orveld::chartengine
