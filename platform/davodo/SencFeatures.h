// Reading a SENC database's contents through its workspace (SencStore.h): the cells as feature datasets, the
// objects as features, the cell catalogue, the class catalogue and the support files (texts and pictures
// the notices name). The store is opened read-only on first use and never created or changed.
//
//   Feature dataset (one cell): its id is the cell's row id; properties 6 edition and 7 update (unsigned
//     16-bit), 8 issue and 9 update date (SDK times), 11 product (1, an S-57 cell); envelope and coverage
//     geometry (type 4).
//   Feature (one object): ObjectID (object row id, cell row id); its class; attributes by S-57 code as text
//     (kind 14), enumerated or integer (4), list (16, unsigned 16-bit values) or float (11); geometry of
//     type 1 point, 2 soundings, 3 line, 4 area; envelope in form 8 (engine units).
//   Catalogue 14 of a workspace: one entry per cell, value 3 name, 8 edition, 9 update.
//   Catalogue 0 of the factory utility: the S-57 producing agencies (value 0 code, 1 token, 2 name).
//
// Units: positions are engine units (2^30 per 90 degrees, x longitude), the same as the chart engine's.
// Thread safety: components may be used from several threads; each call takes the store's lock.
//
// Example:
//   sdk::SDKRefPtr<sdk::gdb::ICatalog> cells;
//   if (workspace->GetCatalog(sdk::gdb::kCatalogDatasets, cells.put()) == sdk::kSdkOk) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/davodo/SdkBase.h"

namespace orveld::sdk::gdb {

// An object of a store: (0xFFFFFFFF, 0) is no object.
struct ObjectID {
    std::uint32_t id1 = 0xFFFFFFFFu;
    std::uint32_t id2 = 0;
    friend bool operator==(const ObjectID&, const ObjectID&) = default;
};

struct GeoIntPoint {
    std::int32_t x = 0;   // longitude
    std::int32_t y = 0;   // latitude
    friend bool operator==(const GeoIntPoint&, const GeoIntPoint&) = default;
};

// West, south, east, north in engine units (west > east across the antimeridian).
struct Envelope {
    std::int32_t west = 0, south = 0, east = 0, north = 0;
    friend bool operator==(const Envelope&, const Envelope&) = default;
};

inline constexpr std::int32_t kGeometryPoint = 1;
inline constexpr std::int32_t kGeometrySounding = 2;
inline constexpr std::int32_t kGeometryLine = 3;
inline constexpr std::int32_t kGeometryArea = 4;

// Parts: one per line string, or rings of an area (each outer ring followed by its holes).
struct Geometry {
    std::int32_t type = 0;
    std::vector<std::vector<GeoIntPoint>> parts;
    std::vector<bool> ringIsOuter;   // areas: one per part
    std::vector<float> depths;       // soundings: one per point
};

inline constexpr std::int32_t kEnvelopeEngineUnits = 8;

inline constexpr std::int32_t kDatasetEdition = 6;
inline constexpr std::int32_t kDatasetUpdate = 7;
inline constexpr std::int32_t kDatasetIssueDate = 8;
inline constexpr std::int32_t kDatasetUpdateDate = 9;
inline constexpr std::int32_t kDatasetProduct = 11;

inline constexpr std::int32_t kCatalogAgencies = 0;
inline constexpr std::int32_t kCatalogDatasets = 14;
inline constexpr std::int32_t kEntryName = 3;
inline constexpr std::int32_t kEntryEdition = 8;
inline constexpr std::int32_t kEntryUpdate = 9;

inline constexpr std::int32_t kClassDescription = 1;
inline constexpr std::int32_t kValueKindListed = 2;   // enumerated and list attributes
inline constexpr std::int32_t kValueKindFree = 1;

// Support files larger than this are not kept.
inline constexpr std::uintmax_t kSupportFileMaxSize = 16u << 20;

class IFeature : public ISDKComponent {
public:
    virtual SDKResult GetClass(std::int32_t& code) = 0;
    virtual SDKResult GetObjectID(ObjectID& id) = 0;
    // The codes of the attributes the object carries, in stored order.
    virtual SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) = 0;
    // kSdkNotFound when the object lacks the attribute.
    virtual SDKResult GetAttribute(std::int32_t code, SDKAny& out) = 0;
    virtual SDKResult GetGeometry(Geometry& out) = 0;
    // kSdkWrongArgument for a form other than kEnvelopeEngineUnits; kSdkNotFound without geometry.
    virtual SDKResult GetEnvelope(std::int32_t form, Envelope& out) = 0;
};
class IEnumFeature : public ISDKComponent {
public:
    // 0 with the next feature; kSdkNotFound after the last.
    virtual SDKResult Next(IFeature** out) = 0;
};

class IFeatureDataset : public ISDKComponent {
public:
    virtual SDKResult GetID(std::int64_t& id) = 0;
    virtual SDKResult GetName(std::string& name) = 0;
    virtual SDKResult GetEnvelope(Envelope& out) = 0;
    virtual SDKResult GetGeometry(Geometry& out) = 0;   // the cell's coverage (type 4)
    // kSdkNotFound for another property.
    virtual SDKResult GetProperty(std::int32_t id, SDKAny& out) = 0;
};
class IEnumFeatureDataset : public ISDKComponent {
public:
    virtual SDKResult Next(IFeatureDataset** out) = 0;
};

class ICatalogEntry : public ISDKComponent {
public:
    // kSdkNotFound for a value the entry does not have.
    virtual SDKResult GetValue(std::int32_t value, SDKAny& out) = 0;
};
class IEnumCatalogEntry : public ISDKComponent {
public:
    virtual SDKResult Next(ICatalogEntry** out) = 0;
};
class ICatalog : public ISDKComponent {
public:
    virtual SDKResult GetEntries(std::int32_t flags, IEnumCatalogEntry** out) = 0;
};

class IClassCatalog : public ISDKComponent {
public:
    virtual SDKResult GetClassCodes(std::vector<std::int32_t>& codes) = 0;
    // kClassDescription gives the class's description; kSdkNotFound for an unknown class or property.
    virtual SDKResult GetClassProperty(std::int32_t classCode, std::int32_t property, SDKAny& out) = 0;
    // kClassDescription gives the attribute class's description ("Object name"); kSdkNotFound for an
    // unknown attribute or property.
    virtual SDKResult GetAttributeProperty(std::int32_t attributeCode, std::int32_t property, SDKAny& out) = 0;
    // kValueKindListed for enumerated and list attributes, kValueKindFree otherwise; kSdkNotFound unknown.
    virtual SDKResult GetValueKind(std::int32_t attributeCode, std::int32_t& kind) = 0;
    // The listed values of an enumerated or list attribute (code, meaning); kSdkNotFound for others.
    virtual SDKResult GetListedValues(std::int32_t attributeCode, std::vector<std::pair<std::int32_t, std::string>>& out) = 0;
};

// The read side of one database folder, shared by its workspace's components.
class FeatureStore;
[[nodiscard]] std::shared_ptr<FeatureStore> MakeFeatureStore(const std::filesystem::path& folder, const std::string& name);

// Workspace operations over a feature store (the workspace of SencStore.cpp forwards to them).
SDKResult QueryStoreDatasets(const std::shared_ptr<FeatureStore>& store, IEnumFeatureDataset** out);
SDKResult QueryStoreFeatures(const std::shared_ptr<FeatureStore>& store, const Envelope* area, const std::vector<std::int32_t>& classes,
                             IEnumFeature** out);
SDKResult GetStoreFeature(const std::shared_ptr<FeatureStore>& store, const ObjectID& id, IFeature** out);
SDKResult GetStoreSupportFile(const std::shared_ptr<FeatureStore>& store, std::string_view name, std::vector<std::uint8_t>& bytes);
SDKResult GetStoreCatalog(const std::shared_ptr<FeatureStore>& store, std::int32_t kind, ICatalog** out);
SDKResult GetStoreClassCatalog(IClassCatalog** out);
// The factory utility's catalogue 0 (agencies); kSdkNotFound for other kinds.
SDKResult GetUtilityCatalog(std::int32_t kind, ICatalog** out);

// The rectangle filter of the factory utility: degrees south, west, north, east as an envelope.
[[nodiscard]] Envelope RectangleFromDegrees(double south, double west, double north, double east);

}  // namespace orveld::sdk::gdb
