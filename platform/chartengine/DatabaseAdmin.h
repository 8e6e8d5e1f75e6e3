// DatabaseAdmin: installs, updates and removes chart databases of the program folder, in place of the
// chart engine's database administration. It works on the database list of DatabaseManager (the registry
// store) and on the program folder's chart area ("Charts").
//
// A medium (a CD, a stick, a folder) is a folder holding a chart database ("charts.sqlite") that stores
// its own name and edition (WriteMediumIdentity, or import_charts --medium). Installing copies the
// medium's database into the chart area under its name, by a temporary folder that is renamed into place
// once the copy is complete, after checking the free space; the new database is registered with its
// edition, and the first one installed becomes the current (default) database. Updating copies the new
// edition beside the installed one and swaps it in only when the copy is complete; the old one is kept
// until then. Removing unregisters the database and deletes its folder only when that folder lies inside
// the chart area. While files are copied the connected event sinks get progress calls (dispatch id 1,
// one VT_I4 argument, 0..100).
//
// Failures come back as the engine's codes (kAdminPathError ...), which callers map to their messages.
//
// Thread safety: main thread; event sinks are called on the calling thread, inside the operation.
//
// Example:
//   DatabaseAdmin admin;
//   std::string name; std::int32_t edition = 0;
//   if (admin.Identify("/media/cd", name, edition) == S_OK && admin.Install("/media/cd") == S_OK) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::os {
class Registry;
}

namespace orveld::chartengine {

// Failure codes of the database administration.
inline constexpr com::HRESULT kAdminPathError = static_cast<com::HRESULT>(0xE0000001u);       // medium path invalid
inline constexpr com::HRESULT kAdminRegistryError = static_cast<com::HRESULT>(0xE0000002u);   // database list
inline constexpr com::HRESULT kAdminDatabaseError = static_cast<com::HRESULT>(0xE0000003u);   // file missing or corrupted
inline constexpr com::HRESULT kAdminFileSystemError = static_cast<com::HRESULT>(0xE0000006u);
inline constexpr com::HRESULT kAdminSystemError = static_cast<com::HRESULT>(0xE0000008u);
inline constexpr com::HRESULT kAdminDiskSpaceError = static_cast<com::HRESULT>(0xE0000009u);

// Dispatch id of the progress event; its one argument is a VT_I4 percentage.
inline constexpr std::int32_t kAdminProgressDispId = 1;

// The event interface of the administration.
class DatabaseAdminEvents {
public:
    virtual ~DatabaseAdminEvents() = default;
    virtual com::HRESULT Invoke(std::int32_t dispId, const std::vector<com::Variant>& args) = 0;
};

// Writes the name and edition into the chart database of folder (which must exist as a chart database),
// making the folder a medium. E_FAIL when the database cannot be opened or written.
[[nodiscard]] com::HRESULT WriteMediumIdentity(const std::filesystem::path& folder, std::string_view name,
                                               std::int32_t edition);

// A name that can stand as a folder of the chart area: not empty, at most 64 characters, no path
// separators, drive colons or control characters, not starting with ".".
[[nodiscard]] bool IsValidDatabaseName(std::string_view name);

class DatabaseAdmin {
public:
    // The registry store and the chart area to work on.
    DatabaseAdmin(os::Registry& registry, std::filesystem::path chartArea);
    // The machine registry store of the program folder and its "Charts" folder.
    DatabaseAdmin();
    ~DatabaseAdmin();
    DatabaseAdmin(const DatabaseAdmin&) = delete;
    DatabaseAdmin& operator=(const DatabaseAdmin&) = delete;

    [[nodiscard]] const std::filesystem::path& ChartArea() const { return m_chartArea; }

    // The installed databases in the order of the database list.
    [[nodiscard]] com::HRESULT GetCount(std::int32_t& count) const;
    // Index of the default (current) database; E_FAIL when there is none.
    [[nodiscard]] com::HRESULT GetDefault(std::int32_t& index) const;
    [[nodiscard]] com::HRESULT GetName(std::int32_t index, std::string& name) const;
    [[nodiscard]] com::HRESULT GetEdition(std::int32_t index, std::int32_t& edition) const;
    // The folder of a database as the list holds it, a text ending with "\\" (through os::mapPath before use).
    [[nodiscard]] com::HRESULT GetFolder(std::int32_t index, std::string& folder) const;

    // Name and edition of the database on a medium. kAdminPathError when the folder holds no chart
    // database, kAdminDatabaseError when it cannot be read.
    [[nodiscard]] com::HRESULT Identify(const std::filesystem::path& media, std::string& name, std::int32_t& edition) const;
    // Installs the medium's database (see above). kAdminRegistryError when a database of that name is
    // installed already.
    [[nodiscard]] com::HRESULT Install(const std::filesystem::path& media);
    // Reads a medium for an update: id is the index of the installed database of the same name.
    [[nodiscard]] com::HRESULT ReadMedia(const std::filesystem::path& media, std::int32_t& id);
    // Replaces the installed database id with the medium last read by ReadMedia.
    [[nodiscard]] com::HRESULT Update(std::int32_t id);
    [[nodiscard]] com::HRESULT Remove(std::int32_t index);
    [[nodiscard]] com::HRESULT SetDefault(std::int32_t index);
    // Writes the status of every installed database to path (DatabaseAdminExport.cpp): a line per database
    // (name, edition, folder, number of cells) followed by a line per cell (name, edition, update number, issue
    // and update dates, updates applied since the base cell), fields separated by tabs, CR LF line ends. The
    // file is written beside and renamed into place. E_FAIL when it cannot be written, kAdminRegistryError
    // when the database list cannot be read.
    [[nodiscard]] com::HRESULT ExportStatus(const std::filesystem::path& path) const;

    // Event sinks (not owned); a sink is called until it is unadvised.
    void Advise(DatabaseAdminEvents* sink);
    void Unadvise(DatabaseAdminEvents* sink);

    // Free bytes at a folder; tests replace the probe (an empty function restores the file system's).
    using FreeSpaceProbe = std::function<std::uint64_t(const std::filesystem::path&)>;
    static void setFreeSpaceProbeForTesting(FreeSpaceProbe probe);

private:
    void progress(std::int32_t percent);
    [[nodiscard]] com::HRESULT copyMedium(const std::filesystem::path& media, const std::filesystem::path& target);
    [[nodiscard]] std::string registeredPath(const std::filesystem::path& folder) const;
    [[nodiscard]] bool insideChartArea(const std::filesystem::path& folder) const;

    os::Registry& m_registry;
    std::filesystem::path m_chartArea;
    std::vector<DatabaseAdminEvents*> m_sinks;
    std::filesystem::path m_readMedia;   // the medium of the last ReadMedia
};

}  // namespace orveld::chartengine
