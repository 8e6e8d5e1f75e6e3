// pradu::DavodoGeodatabase: the program's access to the SDK's SENC geodatabases: one shared workspace factory
// (made once, under a lock, on first use) and the lookups built on it: the database name at a folder, the
// folder of an installed database, catalogue dates and flags, opening a workspace with its manual-update
// folder. Every failure answers empty, 0 or false; none shows a message.
//
// Dates are platform date values (days since 30 Dec 1899, 0 = unknown).
//
// Thread safety: any thread.
//
// Example:
//   std::string name = pradu::DatabaseNameAt(L"/charts/geodatabase/AIO");
#pragma once

#include <optional>
#include <string>

#include "platform/davodo/SencStore.h"

namespace orveld::pradu {

// A new reference to the shared factory; null when it cannot be made (the next call tries again).
[[nodiscard]] sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> GetWorkspaceFactory();

class DavodoGeodatabase {
public:
    static bool OpenWorkspace(const std::wstring& folder, sdk::SDKRefPtr<sdk::gdb::IWorkspace>& workspace);
    // The manual-update folder set for a database folder: the first "geodatabase" replaced by
    // "manualupdate" with "/" appended; none for a folder naming "WorldUpdate" or without "geodatabase".
    [[nodiscard]] static std::optional<std::wstring> ManualUpdateFolderFor(const std::wstring& folder);
};

[[nodiscard]] std::string DatabaseNameAt(const std::wstring& folder);
[[nodiscard]] std::string InstalledDatabasePath(const std::string& name);
[[nodiscard]] double InstalledDatabaseDate(const std::string& name);
[[nodiscard]] double CatalogueDateAt(const std::wstring& folder);
[[nodiscard]] bool ReadCatalogueFlag(const std::wstring& folder);

// Tests: drops the shared factory.
void ResetDavodoGeodatabaseForTesting();

}  // namespace orveld::pradu
