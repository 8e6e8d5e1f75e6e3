/*
 * Turns a chart database into the SDK's feature, dataset and catalog components, for reading only.
 * A query function takes a shared FeatureStore, which opens the database on first use, then
 * selects cells or objects and wraps them in small reference-counted components. Lists go out
 * through one forward-only enumerator. Attribute values pass through the S-57 dictionary, which
 * decides whether the caller sees a number, a list or text. The class catalog and the agency
 * catalog come from built-in tables and need no store.
 */
#include "platform/davodo/SencFeatures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

#include <sqlite3.h>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/ObjectInspector.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/davodo/SencStore.h"

namespace orveld::sdk::gdb {

namespace fs = std::filesystem;
namespace ce = chartengine;

// Opens the database lazily and keeps it until the last shared owner lets go, when the destructor
// closes it.
class FeatureStore {
public:
    FeatureStore(fs::path folder, std::string name) : m_folder(std::move(folder)), m_name(std::move(name)) {}
    ~FeatureStore()
    {
        // m_db is null when nobody asked for the database or when it could not be opened.
        if (m_db) m_db->Close();
    }

    // The open store; null when it cannot be opened (tried again on the next call).
    ce::ChartDatabase* db()
    {
        // Stops two threads from both opening the store on a first call. The lock covers the
        // opening only, not the queries that callers then run on the returned pointer.
        std::lock_guard guard(m_lock);
        if (!m_db) {
            // Opened into a local and stored only on success, so a failed open leaves m_db null
            // and the next call tries again.
            auto db = com::makeComObject<ce::ChartDatabase>();
            if (db->OpenReadOnly(m_folder, m_name) != com::S_OK) return nullptr;
            m_db = db;
        }
        // A plain pointer with no reference added: it is good only while this FeatureStore lives,
        // so callers must hold their shared_ptr for as long as they use it.
        return m_db.get();
    }

private:
    std::mutex m_lock;
    fs::path m_folder;
    std::string m_name;
    com::ComPtr<ce::ChartDatabase> m_db;
};

std::shared_ptr<FeatureStore> MakeFeatureStore(const fs::path& folder, const std::string& name)
{
    return std::make_shared<FeatureStore>(folder, name);
}

namespace {

// Parts are copied in their order, so entry i of ringIsOuter still describes part i. A primitive
// outside the four known ones gives type 0.
Geometry toGeometry(const ce::ObjectGeometry& g)
{
    Geometry out;
    switch (g.primitive) {
    case ce::Primitive::Point: out.type = kGeometryPoint; break;
    case ce::Primitive::PointSet: out.type = kGeometrySounding; break;
    case ce::Primitive::Line: out.type = kGeometryLine; break;
    case ce::Primitive::Area: out.type = kGeometryArea; break;
    default: out.type = 0; break;
    }
    for (const auto& part : g.parts) {
        auto& p = out.parts.emplace_back();
        p.reserve(part.size());
        for (const auto& q : part) p.push_back({q.x, q.y});
    }
    out.ringIsOuter = g.ringIsOuter;
    out.depths = g.depths;
    return out;
}

// Both rectangles are filled by position as west, south, east, north; the same order is used the
// other way round in QueryStoreFeatures.
Envelope toEnvelope(const GeoRect& r) { return {r.lon1, r.lat1, r.lon2, r.lat2}; }

// A base cell re-issued at update n is at update n even before any update file was applied.
std::int32_t updateOf(const ce::CellRecord& cell) { return std::max(cell.updateNumber, cell.baseUpdateNumber.value_or(0)); }

// Reads a comma-separated list of codes and drops each item that is not a whole number from 0 to
// 65535. For example "3,,x,70000,12" gives {3, 12}, and an empty text gives an empty list.
std::vector<std::uint16_t> parseList(const std::string& text)
{
    std::vector<std::uint16_t> values;
    std::size_t i = 0;
    while (i < text.size()) {
        // Without a further comma find gives npos; the minimum turns that into the end of the
        // text, so the last item is still read and j + 1 then ends the loop.
        const std::size_t j = std::min(text.find(',', i), text.size());
        const std::string item = text.substr(i, j - i);
        char* end = nullptr;
        const long v = std::strtol(item.c_str(), &end, 10);
        // The end check makes strtol consume the whole item, so "12a" is dropped and not read as
        // 12. The empty check is needed as well, because an empty item would otherwise pass as 0.
        if (!item.empty() && end && *end == '\0' && v >= 0 && v <= 0xFFFF) values.push_back(static_cast<std::uint16_t>(v));
        i = j + 1;
    }
    return values;
}

// The dictionary's type for the code picks the kind of the answer. A code the dictionary does not
// know, or a number that cannot be read, comes back as text, so a caller must look at the kind
// before using the value. A list never falls back to text: with no readable item it is an empty
// list.
SDKAny attributeValue(const ce::ObjectAttribute& a)
{
    const auto* info = ce::S57Dictionary::instance().attribute(a.code);
    const ce::AttributeType type = info ? info->type : ce::AttributeType::String;
    switch (type) {
    case ce::AttributeType::Enumerated:
    case ce::AttributeType::Integer:
        if (const auto v = a.value.toInt32()) return SDKAny::fromNumber(kAnyInt32Value, *v);
        break;
    case ce::AttributeType::List:
        return SDKAny::fromList(parseList(a.value.toString()));
    case ce::AttributeType::Float:
        if (const auto v = a.value.toDouble()) return SDKAny::fromReal(kAnyDouble, *v);
        break;
    default:
        break;
    }
    return SDKAny::fromString(a.value.toString());
}

// What a feature answers from its keys and geometry, whether it holds a decoded object or a stored row:
// Derived gives keys() (classCode, id, cellId) and geometry().
template <class Derived>
class FeatureAnswers : public SdkSingleInterfaceComponent<IFeature> {
public:
    FeatureAnswers() : SdkSingleInterfaceComponent("IFeature") {}
    SDKResult GetClass(std::int32_t& code) override
    {
        code = self().keys().classCode;
        return kSdkOk;
    }
    SDKResult GetObjectID(ObjectID& id) override
    {
        // Both ids are cut to 32 bits. GetStoreFeature widens id1 again for its lookup and
        // compares id2 after the same cut, so the two places must change together.
        id = {static_cast<std::uint32_t>(self().keys().id), static_cast<std::uint32_t>(self().keys().cellId)};
        return kSdkOk;
    }
    SDKResult GetGeometry(Geometry& out) override
    {
        out = toGeometry(self().geometry());
        return kSdkOk;
    }
    SDKResult GetEnvelope(std::int32_t form, Envelope& out) override
    {
        // Engine units are the one form answered here; for another form the caller's envelope is
        // left untouched.
        if (form != kEnvelopeEngineUnits) return kSdkWrongArgument;
        // StoredFeature returns its geometry by value and Feature by reference. Binding to a const
        // reference suits both, as it keeps the temporary alive to the end of the method.
        const auto& g = self().geometry();
        // An empty geometry has no extent to report, so the caller gets kSdkNotFound and not a
        // rectangle of zeros.
        if (g.empty()) return kSdkNotFound;
        out = toEnvelope(g.extent());
        return kSdkOk;
    }

private:
    // Resolved at compile time, so keys() and geometry() need not be virtual. It holds only while
    // a class passes itself as Derived, as Feature and StoredFeature do.
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// A feature over one fully decoded object, used where a single object is fetched by its id.
class Feature final : public FeatureAnswers<Feature> {
public:
    // The object may be one of the chart database's kept lists (ChartDatabase::SelectObjects): read, never changed.
    explicit Feature(std::shared_ptr<const ce::GeoObject> object) : m_held(std::move(object)) {}
    SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) override
    {
        codes.clear();
        for (const auto& a : m_object.attributes) codes.push_back(a.code);
        return kSdkOk;
    }
    SDKResult GetAttribute(std::int32_t code, SDKAny& out) override
    {
        for (const auto& a : m_object.attributes)
            if (a.code == code) {
                out = attributeValue(a);
                return kSdkOk;
            }
        return kSdkNotFound;
    }
    [[nodiscard]] const ce::GeoObject& keys() const { return m_object; }
    [[nodiscard]] const ce::ObjectGeometry& geometry() const { return m_object.geometry; }

private:
    std::shared_ptr<const ce::GeoObject> m_held;
    // Refers into the object owned by m_held. Members are initialised in the order they are
    // declared, so m_held must stay above this line, and the pointer given to the constructor must
    // not be null.
    const ce::GeoObject& m_object = *m_held;
};

// A feature over one row of a stored list: its geometry and attributes are decoded only when asked, the
// query's list of notices being read mostly for a name or two. Answers as Feature does for the decoded object.
class StoredFeature final : public FeatureAnswers<StoredFeature> {
public:
    // The list may be one the chart database keeps (ChartDatabase::SelectStoredObjects): read, never changed.
    StoredFeature(std::shared_ptr<const ce::StoredObjects> list, const ce::StoredObjects::Row& row)
        : m_list(std::move(list)), m_row(row)
    {
    }
    SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) override
    {
        codes.clear();
        // The list keeps only rows whose bytes decode.
        for (const auto& a : ce::decodeAttributes(m_row.attributes, m_row.attributesSize).value_or(std::vector<ce::ObjectAttribute>{}))
            codes.push_back(a.code);
        return kSdkOk;
    }
    SDKResult GetAttribute(std::int32_t code, SDKAny& out) override
    {
        auto value = ce::findAttribute(m_row.attributes, m_row.attributesSize, code);
        if (!value) return kSdkNotFound;
        // Wrapped as an ObjectAttribute so that the conversion is the same one Feature uses, and
        // both kinds of feature answer alike.
        out = attributeValue({code, std::move(*value)});
        return kSdkOk;
    }
    [[nodiscard]] const ce::StoredObjects::Row& keys() const { return m_row; }
    [[nodiscard]] ce::ObjectGeometry geometry() const
    {
        // Decoded anew on each call and not kept, so asking for the geometry and then the envelope
        // decodes twice. Bytes that do not decode give an empty geometry.
        return ce::decodeGeometry(m_row.geometry, m_row.geometrySize).value_or(ce::ObjectGeometry{});
    }

private:
    // Held for ownership alone: m_row points into this list's memory, so dropping the list would
    // leave those pointers dangling.
    std::shared_ptr<const ce::StoredObjects> m_list;
    ce::StoredObjects::Row m_row;   // its bytes are in m_list's blocks
};

// Walks a list once, from front to back, with no way to rewind. Each item handed out carries an
// added reference that the caller must release; at the end Next answers kSdkNotFound with a null
// item, and keeps doing so.
template <class I, class Item>
class ListEnum final : public SdkSingleInterfaceComponent<I> {
public:
    ListEnum(const char* id, std::vector<SDKRefPtr<Item>> items) : SdkSingleInterfaceComponent<I>(id), m_items(std::move(items)) {}
    SDKResult Next(Item** out) override
    {
        if (!out) return kSdkWrongArgument;
        *out = nullptr;
        // Guards the cursor, so two threads sharing one enumerator get different items.
        std::lock_guard guard(m_lock);
        if (m_next >= m_items.size()) return kSdkNotFound;
        *out = m_items[m_next++].get();
        (*out)->AddRef();
        return kSdkOk;
    }

private:
    std::mutex m_lock;
    std::vector<SDKRefPtr<Item>> m_items;
    std::size_t m_next = 0;
};

// Gives milliseconds from 1970-01-01 to the start of the day, or 0 when the text is not eight
// digits. For 20240301: era 5, yoe 24, doy 0, doe 8766, so days = 730485 + 8766 - 719468 = 19783
// and the result is 1709251200000.
SDKTime timeOfDate(const std::string& yyyymmdd)
{
    if (yyyymmdd.size() != 8 || !std::all_of(yyyymmdd.begin(), yyyymmdd.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    int y = std::stoi(yyyymmdd.substr(0, 4)), m = std::stoi(yyyymmdd.substr(4, 2)), d = std::stoi(yyyymmdd.substr(6, 2));
    // Days from civil (proleptic Gregorian).
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is shifted first to round down. January
    // of year 0 has become y = -1 by now, which gives era -1 and yoe 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days are counted from 1 March, which puts the leap day last: 1 March is 0, 1 January is 306
    // and 29 February is 365.
    const unsigned doy = (153u * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to 1
    // January 1970.
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return days * 86'400'000;
}

// Keeps its own copies of the cell record and coverage, so its answers need no further database
// access.
class Dataset final : public SdkSingleInterfaceComponent<IFeatureDataset> {
public:
    Dataset(ce::CellRecord cell, Geometry coverage) : SdkSingleInterfaceComponent("IFeatureDataset"), m_cell(std::move(cell)), m_coverage(std::move(coverage)) {}
    SDKResult GetID(std::int64_t& id) override
    {
        id = m_cell.id;
        return kSdkOk;
    }
    SDKResult GetName(std::string& name) override
    {
        name = m_cell.name;
        return kSdkOk;
    }
    SDKResult GetEnvelope(Envelope& out) override
    {
        out = toEnvelope(m_cell.extent);
        return kSdkOk;
    }
    SDKResult GetGeometry(Geometry& out) override
    {
        out = m_coverage;
        return kSdkOk;
    }
    SDKResult GetProperty(std::int32_t id, SDKAny& out) override
    {
        switch (id) {
        // Edition and update go out as 16-bit values here, while the dataset catalog gives the
        // same two as 32-bit ones; readers must go by the kind.
        case kDatasetEdition: out = SDKAny::fromNumber(kAnyUInt16, static_cast<std::uint16_t>(m_cell.edition)); return kSdkOk;
        case kDatasetUpdate: out = SDKAny::fromNumber(kAnyUInt16, static_cast<std::uint16_t>(updateOf(m_cell))); return kSdkOk;
        // A missing or malformed date still answers kSdkOk, with time 0.
        case kDatasetIssueDate: out = SDKAny::fromTime(timeOfDate(m_cell.issueDate)); return kSdkOk;
        case kDatasetUpdateDate: out = SDKAny::fromTime(timeOfDate(m_cell.updateDate)); return kSdkOk;
        case kDatasetProduct: out = SDKAny::fromNumber(kAnyInt32Value, 1); return kSdkOk;
        default: return kSdkNotFound;
        }
    }

private:
    ce::CellRecord m_cell;
    Geometry m_coverage;
};

// A short list of numbered values, searched from the front: should a key occur twice, the first
// one wins.
class Entry final : public SdkSingleInterfaceComponent<ICatalogEntry> {
public:
    explicit Entry(std::vector<std::pair<std::int32_t, SDKAny>> values) : SdkSingleInterfaceComponent("ICatalogEntry"), m_values(std::move(values)) {}
    SDKResult GetValue(std::int32_t value, SDKAny& out) override
    {
        for (const auto& [k, v] : m_values)
            if (k == value) {
                out = v;
                return kSdkOk;
            }
        return kSdkNotFound;
    }

private:
    std::vector<std::pair<std::int32_t, SDKAny>> m_values;
};

class Catalog final : public SdkSingleInterfaceComponent<ICatalog> {
public:
    explicit Catalog(std::vector<SDKRefPtr<ICatalogEntry>> entries) : SdkSingleInterfaceComponent("ICatalog"), m_entries(std::move(entries)) {}
    // The first argument is ignored, so the whole list is returned whatever is passed. Each call
    // makes a new enumerator with its own cursor, so callers do not disturb one another.
    SDKResult GetEntries(std::int32_t, IEnumCatalogEntry** out) override
    {
        if (!out) return kSdkWrongArgument;
        return HandOutComponent<IEnumCatalogEntry>(new ListEnum<IEnumCatalogEntry, ICatalogEntry>("IEnumCatalogEntry", m_entries), out);
    }

private:
    std::vector<SDKRefPtr<ICatalogEntry>> m_entries;
};

// Keeps no state of its own; what it answers is looked up in the shared S-57 dictionary at the
// time of the call.
class ClassCatalog final : public SdkSingleInterfaceComponent<IClassCatalog> {
public:
    ClassCatalog() : SdkSingleInterfaceComponent("IClassCatalog") {}
    SDKResult GetClassCodes(std::vector<std::int32_t>& codes) override
    {
        codes = dict().GetCodes();
        return kSdkOk;
    }
    SDKResult GetClassProperty(std::int32_t classCode, std::int32_t property, SDKAny& out) override
    {
        const auto* c = dict().objectClass(classCode);
        // The description is the one property answered; other properties and unknown classes look
        // the same to the caller.
        if (!c || property != kClassDescription) return kSdkNotFound;
        out = SDKAny::fromString(c->description);
        return kSdkOk;
    }
    SDKResult GetAttributeProperty(std::int32_t attributeCode, std::int32_t property, SDKAny& out) override
    {
        const auto* a = dict().attribute(attributeCode);
        if (!a || property != kClassDescription) return kSdkNotFound;
        out = SDKAny::fromString(a->description);
        return kSdkOk;
    }
    SDKResult GetValueKind(std::int32_t attributeCode, std::int32_t& kind) override
    {
        const auto* a = dict().attribute(attributeCode);
        if (!a) return kSdkNotFound;
        // Enumerated and list attributes take their values from a fixed set that GetListedValues
        // can give; the other types count as free.
        kind = a->type == ce::AttributeType::Enumerated || a->type == ce::AttributeType::List ? kValueKindListed : kValueKindFree;
        return kSdkOk;
    }
    SDKResult GetListedValues(std::int32_t attributeCode, std::vector<std::pair<std::int32_t, std::string>>& out) override
    {
        out.clear();
        std::int32_t kind = 0;
        // An unknown attribute and a free one both end here, with the output already emptied.
        if (GetValueKind(attributeCode, kind) != kSdkOk || kind != kValueKindListed) return kSdkNotFound;
        for (const std::int32_t v : dict().ValueCodes(attributeCode)) {
            // Declared inside the loop so that no name carries over from the previous value; a
            // code is listed even when its name lookup fails.
            std::string name;
            (void)dict().GetValueName(attributeCode, v, name);
            out.emplace_back(v, name);
        }
        return kSdkOk;
    }

private:
    static const ce::S57Dictionary& dict() { return ce::S57Dictionary::instance(); }
};

constexpr std::int32_t kClassCoverage = 302;   // M_COVR
constexpr std::int32_t kAttributeCatcov = 18;  // CATCOV

// Joins the cell's coverage areas into one area geometry with many rings, and falls back to the
// cell's extent, so a dataset always has an outline.
Geometry coverageOf(ce::ChartDatabase& db, const ce::CellRecord& cell)
{
    Geometry g;
    g.type = kGeometryArea;
    ce::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cell.id};
    sel.classes = std::set<std::int32_t>{kClassCoverage};
    db.ForEachObject(sel, [&](ce::GeoObject&& o) {
        const auto catcov = o.attribute(kAttributeCatcov);
        // A missing or unreadable CATCOV counts as 1, coverage available. So an area without the
        // attribute is kept, as is one with 1, while one with 2 is skipped.
        if (o.geometry.primitive != ce::Primitive::Area || (catcov && catcov->toInt32().value_or(1) != 1)) return true;
        const Geometry part = toGeometry(o.geometry);
        // Rings and their outer flags are appended together; adding one without the other would
        // shift the flags against the rings of later objects.
        g.parts.insert(g.parts.end(), part.parts.begin(), part.parts.end());
        g.ringIsOuter.insert(g.ringIsOuter.end(), part.ringIsOuter.begin(), part.ringIsOuter.end());
        return true;
    });
    // The extent becomes a single outer ring of five points, the first repeated at the end to
    // close it.
    if (g.parts.empty()) {
        const auto& e = cell.extent;
        g.parts.push_back({{e.lon1, e.lat1}, {e.lon2, e.lat1}, {e.lon2, e.lat2}, {e.lon1, e.lat2}, {e.lon1, e.lat1}});
        g.ringIsOuter.push_back(true);
    }
    return g;
}

}  // namespace

SDKResult QueryStoreDatasets(const std::shared_ptr<FeatureStore>& store, IEnumFeatureDataset** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    ce::ChartDatabase* db = store ? store->db() : nullptr;
    if (!db) return kSdkCannotPerform;
    std::vector<SDKRefPtr<IFeatureDataset>> items;
    // Coverage is worked out here for each cell with an object query of its own, so the cost of
    // this call grows with the number of cells.
    for (const auto& cell : db->Cells()) items.emplace_back(static_cast<IFeatureDataset*>(new Dataset(cell, coverageOf(*db, cell))));
    // An empty result is reported as kSdkNotFound and no enumerator is made, so the caller's
    // pointer stays null.
    if (items.empty()) return kSdkNotFound;
    return HandOutComponent<IEnumFeatureDataset>(new ListEnum<IEnumFeatureDataset, IFeatureDataset>("IEnumFeatureDataset", std::move(items)), out);
}

// A null area means no limit by place and an empty class list no limit by class; with neither, the
// whole store is selected.
SDKResult QueryStoreFeatures(const std::shared_ptr<FeatureStore>& store, const Envelope* area, const std::vector<std::int32_t>& classes,
                             IEnumFeature** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    ce::ChartDatabase* db = store ? store->db() : nullptr;
    if (!db) return kSdkCannotPerform;
    ce::ObjectSelection sel;
    if (area) sel.area = GeoRect{area->west, area->south, area->east, area->north};
    if (!classes.empty()) sel.classes = std::set<std::int32_t>(classes.begin(), classes.end());
    // Each feature shares its row with the list (no copy of its bytes).
    const auto objects = db->SelectStoredObjects(sel);
    std::vector<SDKRefPtr<IFeature>> items;
    items.reserve(objects->rows().size());
    // Each feature takes a share in the list, so the rows stay valid after this function returns
    // and for as long as one feature is held.
    for (const ce::StoredObjects::Row& row : objects->rows()) items.emplace_back(static_cast<IFeature*>(new StoredFeature(objects, row)));
    if (items.empty()) return kSdkNotFound;
    return HandOutComponent<IEnumFeature>(new ListEnum<IEnumFeature, IFeature>("IEnumFeature", std::move(items)), out);
}

SDKResult GetStoreFeature(const std::shared_ptr<FeatureStore>& store, const ObjectID& id, IFeature** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    ce::ChartDatabase* db = store ? store->db() : nullptr;
    if (!db) return kSdkCannotPerform;
    auto o = db->GetObject(static_cast<std::int64_t>(id.id1));
    // The cell must match as well as the object, so an id pair whose object belongs to another
    // cell is refused and not answered with the wrong feature.
    if (!o || static_cast<std::uint32_t>(o->cellId) != id.id2) return kSdkNotFound;
    return HandOutComponent<IFeature>(new Feature(std::make_shared<const ce::GeoObject>(std::move(*o))), out);
}

// Looks a file up by name, ignoring the case of ASCII letters. The output is emptied first, so it
// holds nothing from an earlier call when the lookup fails.
SDKResult GetStoreSupportFile(const std::shared_ptr<FeatureStore>& store, std::string_view name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    ce::ChartDatabase* db = store ? store->db() : nullptr;
    if (!db) return kSdkCannotPerform;
    SDKResult result = kSdkNotFound;
    db->ReadConnection([&](sqlite3* c) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, "SELECT bytes FROM SupportFiles WHERE name = ? COLLATE NOCASE", -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return;   // a store without support files
        }
        // The length is passed because a string_view need not end in a zero byte, and
        // SQLITE_TRANSIENT makes SQLite take its own copy of the name.
        sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            // SQLite owns this memory and may release it at the next step or finalize, so the
            // bytes are copied out before the statement is finalized.
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
            const int n = sqlite3_column_bytes(st, 0);
            // SQLite gives a null pointer for an empty blob. Such a file still counts as found:
            // kSdkOk with no bytes.
            if (p && n > 0) bytes.assign(p, p + n);
            result = kSdkOk;
        }
        sqlite3_finalize(st);
    });
    return result;
}

SDKResult GetStoreCatalog(const std::shared_ptr<FeatureStore>& store, std::int32_t kind, ICatalog** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    // Checked before the store is touched, so an unsupported kind does not open the database.
    if (kind != kCatalogDatasets) return kSdkNotFound;
    ce::ChartDatabase* db = store ? store->db() : nullptr;
    if (!db) return kSdkCannotPerform;
    std::vector<SDKRefPtr<ICatalogEntry>> entries;
    for (const auto& cell : db->Cells())
        entries.emplace_back(static_cast<ICatalogEntry*>(new Entry({{kEntryName, SDKAny::fromString(cell.name)},
                                                                    {kEntryEdition, SDKAny::fromNumber(kAnyInt32Value, cell.edition)},
                                                                    {kEntryUpdate, SDKAny::fromNumber(kAnyInt32Value, updateOf(cell))}})));
    // Unlike QueryStoreDatasets, a store without cells gives kSdkOk and an empty catalog.
    return HandOutComponent<ICatalog>(new Catalog(std::move(entries)), out);
}

SDKResult GetStoreClassCatalog(IClassCatalog** out)
{
    if (!out) return kSdkWrongArgument;
    return HandOutComponent<IClassCatalog>(new ClassCatalog, out);
}

SDKResult GetUtilityCatalog(std::int32_t kind, ICatalog** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    if (kind != kCatalogAgencies) return kSdkNotFound;
    const auto& agencies = ce::S57Agencies::instance();
    std::vector<SDKRefPtr<ICatalogEntry>> entries;
    // The table is searched by code, so the 16-bit range is tried in turn, and the loop stops
    // early once as many entries are found as the table holds. Entries therefore come out in
    // ascending code order.
    for (std::int32_t code = 0; code <= 0xFFFF && entries.size() < agencies.size(); ++code) {
        std::string name, token;
        if (agencies.Find(code, name, token) != com::S_OK) continue;
        entries.emplace_back(static_cast<ICatalogEntry*>(new Entry(
            {{0, SDKAny::fromNumber(kAnyInt32Value, code)}, {1, SDKAny::fromString(token)}, {2, SDKAny::fromString(name)}})));
    }
    return HandOutComponent<ICatalog>(new Catalog(std::move(entries)), out);
}

// Takes south before west, but fills the envelope west first. The edges are converted separately
// and not put in order, so a west greater than east stays that way.
Envelope RectangleFromDegrees(double south, double west, double north, double east)
{
    auto units = [](double deg, double limit) {
        // NaN and infinity become 0, and a finite value outside the range moves to its limit, so a
        // latitude of 95 is treated as 90.
        const double v = std::clamp(std::isfinite(deg) ? deg : 0.0, -limit, limit) * kNrmPerDegree;
        // Rounded in 64 bits and limited before the cast, so a product just past the 32-bit range
        // stops at its end and does not wrap to the other sign.
        return static_cast<std::int32_t>(std::clamp(std::llround(v), static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX)));
    };
    return {units(west, 180), units(south, 90), units(east, 180), units(north, 90)};
}

}  // namespace orveld::sdk::gdb
