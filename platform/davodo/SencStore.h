// The one database format of SENC databases and the AIO store: a folder <geodatabase root>/<name>/ holding
// "charts.sqlite" (a chart database of the chart engine) and "root.cat", CR LF lines
//   format=1  name=<name>  date=<SDK time of the build>  navstick=0|1  store=charts.sqlite  source=<code>
// root.cat is written last, by a temporary file and a rename: a folder without it holds no database.
// Catalogue entries (cell name, edition, update) are the store's cell rows.
//
// Also the workspace side of the SDK over that format: the workspace factory ("SencGdbWorkspaceFactoryCID":
// configurations, workspaces, root catalogues, the installed databases in byte order of their folder
// names) and a workspace's validation (root.cat, SQLite integrity, then one step per cell).
//
// root.cat may come from a medium: it is outside input. Lines longer than 4 KiB and unknown keys are
// skipped; a catalogue without a name is no database.
//
// Thread safety: the components may be used from several threads; each call works on files only.
//
// Example:
//   auto cat = ReadRootCatalogue(folder);   // nullopt: no database here
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/davodo/SdkBase.h"

namespace orveld::sdk {

inline constexpr const char* kRootCatalogueFile = "root.cat";
inline constexpr const char* kStoreFile = "charts.sqlite";
inline constexpr std::size_t kRootCatalogueMaxLine = 4096;
inline constexpr std::uintmax_t kRootCatalogueMaxSize = 1u << 20;

struct RootCatalogue {
    int format = 1;
    std::string name;
    SDKTime date = 0;
    bool navStick = false;
    std::string store = kStoreFile;
    std::string source;   // data-server code of the source ("??" plain S-57)
};

// nullopt when the text names no database.
[[nodiscard]] std::optional<RootCatalogue> ParseRootCatalogue(std::string_view bytes);
[[nodiscard]] std::string FormatRootCatalogue(const RootCatalogue& catalogue);
// The catalogue of a database folder; nullopt when there is none, it is too large or names no database.
[[nodiscard]] std::optional<RootCatalogue> ReadRootCatalogue(const std::filesystem::path& folder);
// Writes root.cat into folder by a temporary file and a rename; false on any failure (no root.cat left half).
[[nodiscard]] bool WriteRootCatalogue(const std::filesystem::path& folder, const RootCatalogue& catalogue);

// A database name may become a folder name below the geodatabase root: not empty, not "." or "..", no
// separator and no control character.
[[nodiscard]] bool IsSafeDatabaseName(std::string_view name);

namespace gdb {

// Property ids.
inline constexpr std::int32_t kPropName = 0;
inline constexpr std::int32_t kPropDate = 1;
inline constexpr std::int32_t kPropNavStick = 3;
inline constexpr std::int32_t kConfigFolder = 2;
inline constexpr std::int32_t kConfigManualUpdateFolder = 5;
inline constexpr std::int32_t kQueryValidationLevel = 101;

class IPropertySet : public ISDKComponent {
public:
    virtual SDKResult GetProperty(std::int32_t id, SDKAny& out) = 0;
};
class IRootCatalog : public IPropertySet {};
class IWorkspaceConfiguration : public ISDKComponent {
public:
    virtual SDKResult SetProperty(std::int32_t id, const SDKAny& value) = 0;
};
class IQueryParameters : public ISDKComponent {
public:
    virtual SDKResult SetParameter(std::int32_t id, const SDKAny& value) = 0;
};
class IEnumSDKString : public ISDKComponent {
public:
    // 0 with the next text; kSdkNotFound after the last.
    virtual SDKResult Next(std::string& out) = 0;
};
using IEnumSDKAny = IEnumSDKString;   // validation findings, as texts

// The validation's progress sink (the program implements it).
class IValidationProgress : public ISDKComponent {
public:
    static constexpr const char* kInterfaceId = "IValidationProgress";
    virtual SDKResult OnProgress(std::int32_t step, double percent, bool* cancel) = 0;
};
class IValidation : public ISDKComponent {
public:
    // 0 when the database is sound, kSdkWrongFormat with the findings when not, kSdkStopped when the sink
    // cancelled. Steps: 1 root.cat, 2 the store's integrity, then one per cell.
    virtual SDKResult Validate(IQueryParameters* parameters, IValidationProgress* progress, IEnumSDKAny** results) = 0;
};
class IEnumFeatureDataset;
class IEnumFeature;
class IFeature;
class ICatalog;
class IClassCatalog;
struct ObjectID;
struct Envelope;

// A database's contents (SencFeatures.h). The store is opened read-only on first use; kSdkCannotPerform
// while it cannot be opened.
class IWorkspace : public IPropertySet {
public:
    [[nodiscard]] virtual std::filesystem::path Folder() const = 0;
    // The cells as feature datasets; kSdkNotFound when there are none. parameters may be null.
    virtual SDKResult QueryDatasets(IQueryParameters* parameters, IEnumFeatureDataset** out) = 0;
    // The objects whose extent meets area (null: every object) of the classes (empty: all); kSdkNotFound: none.
    virtual SDKResult QueryFeatures(const Envelope* area, const std::vector<std::int32_t>& classes, IEnumFeature** out) = 0;
    virtual SDKResult GetFeature(const ObjectID& id, IFeature** out) = 0;
    // The bytes of a support file the store keeps (name compared ignoring letter case); kSdkNotFound.
    virtual SDKResult GetDatasetByName(std::string_view name, std::vector<std::uint8_t>& bytes) = 0;
    // Catalogue 14: the cells (name, edition, update); kSdkNotFound for other kinds.
    virtual SDKResult GetCatalog(std::int32_t kind, ICatalog** out) = 0;
    virtual SDKResult GetClassCatalog(IClassCatalog** out) = 0;
};
class IWorkspaceCollection : public ISDKComponent {};
class IWorkspaceFactoryUtil : public ISDKComponent {
public:
    // Parameters of a dataset query (parameter 0: the product kind, 80 for the notices' store).
    virtual SDKResult CreateQueryParameters(IQueryParameters** out) = 0;
    // A rectangle filter from degrees south, west, north, east (engine units).
    virtual SDKResult CreateRectangleFilter(double south, double west, double north, double east, Envelope& out) = 0;
    // Catalogue 0: the S-57 producing agencies; kSdkNotFound for other kinds.
    virtual SDKResult GetCatalog(std::int32_t kind, ICatalog** out) = 0;
};
class IWorkspaceFactory : public ISDKComponent {
public:
    virtual SDKResult CreateConfiguration(IWorkspaceConfiguration** out) = 0;
    virtual SDKResult OpenWithConfiguration(IWorkspaceConfiguration* configuration, IWorkspace** out) = 0;
    virtual SDKResult OpenFolder(const std::string& folder, std::int32_t flags, IWorkspace** out) = 0;
    virtual SDKResult OpenRootCatalog(const std::string& folder, IRootCatalog** out) = 0;
    // The folders of the installed databases below the geodatabase root, in byte order of their names.
    virtual SDKResult EnumerateDatabases(std::int32_t flags, IEnumSDKString** out) = 0;
    virtual SDKResult GetWorkspaceCollection(IWorkspaceCollection** out) = 0;
};

// The factory component (what SDKCreateComponentInstance makes for "SencGdbWorkspaceFactoryCID").
[[nodiscard]] ISDKComponent* NewWorkspaceFactory();

}  // namespace gdb
}  // namespace orveld::sdk
