// DatabaseManager: the list of installed chart databases, kept in the registry store under
// "SOFTWARE\C-Map\CM93v3\Databases": one numbered sub-key per database ("0", "1" ...) with the values
// "Name", "Path" (the folder, Windows or POSIX form, mapped with os::mapPath), "Description" and
// "Number" (dword), "Edition" (dword, written by the database administration), and the value "Current" (dword, the index of the current database) on the list key.
// Folder texts end with "\" as callers append file names to them ("...\pradu-updating.dat"); such
// texts go through os::mapPath() before use.
//
// Thread safety: main thread (the registry store guards itself). Observers of the database list may be
// added, removed and told from any thread.
//
// Example:
//   DatabaseManager mgr;
//   for (int i = 0; i < mgr.GetCount(); ++i) { std::string name; mgr.GetName(i, name); }
//   ChartDatabasePtr db;
//   if (mgr.OpenDatabase("TestBase", db) == S_OK) use(db);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/HResult.h"

namespace orveld::os {
class Registry;
}

namespace orveld::chartengine {

inline constexpr const char* kDatabaseListKey = "SOFTWARE\\C-Map\\CM93v3\\Databases";

// Told once after a database was added to or removed from the list of a registry store, on the thread that
// changed it; never for changes inside a database or to an existing entry. An observer must not add or
// remove observers from its call.
using DatabaseListObserver = std::function<void(const os::Registry& registry)>;
// A token for RemoveDatabaseListObserver (never 0).
[[nodiscard]] std::uint64_t AddDatabaseListObserver(DatabaseListObserver observer);
// After it returns the observer is not running and is never called again.
void RemoveDatabaseListObserver(std::uint64_t token);
// Drops every observer.
void resetDatabaseListObserversForTesting();

class DatabaseManager {
public:
    explicit DatabaseManager(os::Registry& registry);
    DatabaseManager();   // the machine registry store of the program folder

    [[nodiscard]] std::int32_t GetCount() const;
    // Index of the current database; E_FAIL when there is none.
    [[nodiscard]] com::HRESULT GetCurrentIndex(std::int32_t& index) const;
    // E_INVALIDARG for an index out of range.
    [[nodiscard]] com::HRESULT GetName(std::int32_t index, std::string& name) const;
    [[nodiscard]] com::HRESULT GetFolder(std::int32_t index, std::string& folder) const;
    // index -1 = the current database.
    [[nodiscard]] com::HRESULT GetNumber(std::int32_t index, std::int32_t& number) const;
    // The edition recorded at installation; 0 when none was recorded. E_INVALIDARG out of range.
    [[nodiscard]] com::HRESULT GetEdition(std::int32_t index, std::int32_t& edition) const;
    // Records the edition of the database of that name; E_INVALIDARG when no database has that name.
    [[nodiscard]] com::HRESULT SetEdition(std::string_view name, std::int32_t edition);
    // S_OK when the folder text names a chart database (with its stored description), E_FAIL otherwise.
    [[nodiscard]] com::HRESULT GetDescription(std::string_view folder, std::string& description) const;

    // Adds or updates the entry of a database (by name); creates the database file in the folder.
    [[nodiscard]] com::HRESULT Register(std::string_view name, std::string_view folder, std::string_view description,
                                        std::int32_t number = 1);
    [[nodiscard]] com::HRESULT Unregister(std::string_view name);
    [[nodiscard]] com::HRESULT SetCurrent(std::int32_t index);

    // Opens a database by name; an empty name opens the current one. E_INVALIDARG when unknown. When it
    // fails and error is given, what failed: the file and the engine's reason (a damaged file says so).
    // *diskFull (when given) tells a failure for want of room on the disk holding the database.
    [[nodiscard]] com::HRESULT OpenDatabase(std::string_view name, ChartDatabasePtr& out, std::string* error = nullptr,
                                            bool* diskFull = nullptr) const;

private:
    struct Entry {
        std::string key;
        std::string name;
        std::string path;
        std::string description;
        std::int32_t number = 1;
        std::int32_t edition = 0;
    };
    [[nodiscard]] std::vector<Entry> entries() const;

    os::Registry& m_registry;
};

}  // namespace orveld::chartengine
