/*
 * Keeps manual edits of chart objects as ordered manual_updates rows and carries them into the
 * object tables. Commit and reapply both go through applyCall, which changes the object and hands
 * back its earlier state as a before image stored with the record. Rejecting works from those
 * images: the first record of a target restores the object, then the target's records are deleted.
 * Row order by id therefore matters throughout, and so does applying an edit before its record is
 * written. The blob decoders turn reader exceptions into nullopt, so damaged bytes surface as an
 * undecodable row or a refused call.
 */
#include "platform/chartengine/ManualUpdateStore.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/detail/SqliteStatement.h"

namespace orveld::chartengine {

namespace {

using detail::Connection;
using detail::KeptQuery;
using detail::Statement;

std::vector<std::uint8_t> idBytes(const ObjectIdentifier& id) { return {id.begin(), id.end()}; }

std::optional<ObjectIdentifier> idFrom(const std::vector<std::uint8_t>& bytes)
{
    // Any other length means a damaged column, which makes decodeManualUpdateRow refuse the whole
    // row.
    if (bytes.size() != 16) return std::nullopt;
    ObjectIdentifier id{};
    std::copy(bytes.begin(), bytes.end(), id.begin());
    return id;
}

double oleNow()
{
    const auto seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // An OLE date counts days from 30 December 1899, on which scale 1 January 1970 is 25569. Noon
    // UTC on that day gives 43200 / 86400 + 25569 = 25569.5.
    return seconds / 86400.0 + 25569.0;
}

std::uint32_t operationFlag(std::int32_t operation)
{
    switch (operation) {
    case kManualAdd: return kUpdateAdded;
    case kManualDelete: return kUpdateDeleted;
    case kManualModifyAttributes: return kUpdateModified;
    case kManualModifyMetrics: return kUpdateMoved;
    // An unknown operation adds no bit here; applyCall refuses it in its own switch.
    default: return 0;
    }
}

// The target's state before a record changed it: empty bytes for an object the record added.
struct BeforeImage {
    std::int32_t classCode = 0;
    std::int32_t primitive = 0;
    // The object's update_flags before the record's own marks were added, so a restore takes those
    // marks away again.
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> geometry;     // stored form (Geometry.h)
    std::vector<std::uint8_t> attributes;   // stored form
};

// Runs one lambda twice, first with a writer that has no buffer to learn the size, then into a
// vector of exactly that size. Sharing the lambda keeps the two passes from drifting apart.
std::vector<std::uint8_t> encodeBefore(const BeforeImage& b)
{
    const auto write = [&](BlobWriter& w) {
        // decodeBefore accepts no other lead value, so a change of layout here needs a new value
        // and a matching branch there.
        w.u32(1);
        w.i32(b.classCode);
        w.i32(b.primitive);
        w.u32(b.flags);
        w.u32(static_cast<std::uint32_t>(b.geometry.size()));
        w.bytes(b.geometry.data(), b.geometry.size());
        w.u32(static_cast<std::uint32_t>(b.attributes.size()));
        w.bytes(b.attributes.data(), b.attributes.size());
    };
    BlobWriter sizer;
    write(sizer);
    std::vector<std::uint8_t> out(sizer.size());
    BlobWriter w(out.data());
    write(w);
    return out;
}

std::optional<BeforeImage> decodeBefore(const std::vector<std::uint8_t>& bytes)
{
    try {
        BlobReader r(bytes.data(), bytes.size());
        if (r.u32() != 1) return std::nullopt;
        BeforeImage b;
        b.classCode = r.i32();
        b.primitive = r.i32();
        b.flags = r.u32();
        const std::uint32_t g = r.u32();
        const std::uint8_t* gp = r.take(g);
        b.geometry.assign(gp, gp + g);
        const std::uint32_t a = r.u32();
        const std::uint8_t* ap = r.take(a);
        b.attributes.assign(ap, ap + a);
        // Both blobs must decode before the image is accepted, because restoreBefore writes them
        // back into objects as they are.
        if (!decodeGeometry(b.geometry.data(), b.geometry.size()) || !decodeAttributes(b.attributes.data(), b.attributes.size()))
            return std::nullopt;
        return b;
    } catch (const com::HResultError&) {
        return std::nullopt;
    }
}

}  // namespace

// Looks for a stored identity first, then falls back to the cell name and record number held in
// the identifier itself. With duplicates the lowest object id wins, which keeps the choice the
// same from call to call.
std::optional<std::int64_t> detail::findObjectRow(Connection& c, const ObjectIdentifier& id)
{
    if (IsNullObjectIdentifier(id)) return std::nullopt;
    {
        KeptQuery s(c, "SELECT object_id FROM object_identities WHERE identifier = ? ORDER BY object_id LIMIT 1");
        s->bindBlob(1, idBytes(id));
        if (s->step() == SQLITE_ROW) return s->i64(0);
    }
    const ObjectIdentity identity = ObjectIdentifierIdentity(id);
    // The fallback query compares nothing but cell name and number, so an identifier that also
    // carries an agency or subdivision cannot be matched by it.
    if (identity.agency != 0 || identity.subdivision != 0) return std::nullopt;
    // NOT EXISTS leaves out objects that have an identity of their own. Added objects are stored
    // with rcid 0 plus an identity, and without this clause an identifier with number 0 would
    // match one of them.
    KeptQuery s(c, "SELECT o.id FROM objects o JOIN cells c ON c.id = o.cell_id WHERE c.name = ? AND o.rcid = ? "
                   "AND NOT EXISTS (SELECT 1 FROM object_identities i WHERE i.object_id = o.id) ORDER BY o.id LIMIT 1");
    s->bind(1, ObjectIdentifierCell(id)).bind(2, static_cast<std::int64_t>(identity.number));
    if (s->step() == SQLITE_ROW) return s->i64(0);
    return std::nullopt;
}

namespace {

using detail::findObjectRow;

std::optional<BeforeImage> readBefore(Connection& c, std::int64_t row)
{
    KeptQuery s(c, "SELECT class, primitive, update_flags, geometry, attributes FROM objects WHERE id = ?");
    s->bind(1, row);
    if (s->step() != SQLITE_ROW) return std::nullopt;
    BeforeImage b;
    b.classCode = s->i32(0);
    b.primitive = s->i32(1);
    b.flags = static_cast<std::uint32_t>(s->i64(2));
    b.geometry = s->blob(3);
    b.attributes = s->blob(4);
    return b;
}

// Replaces the object's index entry: delete, then insert. The same call thus serves a new object,
// a moved one and a restored one.
bool setIndex(Connection& c, std::int64_t row, const ObjectGeometry& g)
{
    KeptQuery del(c, "DELETE FROM object_index WHERE id = ?");
    // Deleting a row that does not exist also ends in SQLITE_DONE, so a new object passes this
    // step.
    if (del->bind(1, row).step() != SQLITE_DONE) return false;
    // An object without geometry stays out of the index, and that counts as success.
    if (g.empty()) return true;
    const GeoRect e = g.extent();
    // Objects across the antimeridian are indexed over every longitude (as the import does).
    const GeoRect box = e.crossesAntimeridian() ? GeoRect{INT32_MIN, e.lat1, INT32_MAX, e.lat2} : e;
    KeptQuery ins(c, "INSERT INTO object_index(id, lon1, lon2, lat1, lat2) VALUES(?,?,?,?,?)");
    // The index takes lon1, lon2, lat1, lat2, while a GeoRect is built as lon1, lat1, lon2, lat2;
    // keep the two orders apart when editing the binds.
    return ins->bind(1, row).bind(2, box.lon1).bind(3, box.lon2).bind(4, box.lat1).bind(5, box.lat2).step() == SQLITE_DONE;
}

// The cell row of a data set; the scale-independent one is made on first use.
std::optional<std::int64_t> cellRow(Connection& c, const std::string& name)
{
    {
        KeptQuery s(c, "SELECT id FROM cells WHERE name = ?");
        s->bind(1, name);
        if (s->step() == SQLITE_ROW) return s->i64(0);
    }
    // Chart cells are not created here, so adding an object to a cell that is not in the table
    // fails.
    if (name != kScaleIndependentDataSet) return std::nullopt;
    // Its extent grows with its objects (setCellExtent); the largest scale number sorts it after every chart cell.
    KeptQuery ins(c, "INSERT INTO cells(name, file_name, edition, update_number, issue_date, update_date, scale, intended_usage, "
                     "agency, kind, lon1, lat1, lon2, lat2, coverage, object_count) VALUES(?1, ?1, 0, 0, '', '', 2147483647, 0, 0, 0, "
                     "0, 0, 0, 0, ?2, 0)");
    // The row starts with an empty coverage and a zero extent; applyCall refreshes both once the
    // object is in.
    ins->bind(1, name).bindBlob(2, encodeCoverage({}).bytes());
    if (ins->step() != SQLITE_DONE) return std::nullopt;
    return sqlite3_last_insert_rowid(c.db);
}

// The scale-independent data set's extent and coverage follow its objects; it goes when it has none.
bool refreshScaleIndependentCell(Connection& c)
{
    std::optional<std::int64_t> cell;
    {
        KeptQuery s(c, "SELECT id FROM cells WHERE name = ?");
        s->bind(1, std::string_view(kScaleIndependentDataSet));
        if (s->step() == SQLITE_ROW) cell = s->i64(0);
    }
    // Without the cell there is nothing to bring up to date, which is a success. Rejecting updates
    // of an ordinary chart cell commonly ends here.
    if (!cell) return true;
    std::optional<GeoRect> extent;
    std::int64_t count = 0;
    {
        KeptQuery s(c, "SELECT geometry FROM objects WHERE cell_id = ?");
        s->bind(1, *cell);
        while (s->step() == SQLITE_ROW) {
            // Objects are counted before their geometry is decoded, so one with empty or
            // undecodable geometry still keeps the cell alive although it adds nothing to the
            // extent.
            ++count;
            const auto bytes = s->blob(0);
            if (const auto g = decodeGeometry(bytes.data(), bytes.size()); g && !g->empty())
                extent = extent ? unionOf(*extent, g->extent()) : g->extent();
        }
    }
    // cellRow makes the cell again when the next object is added.
    if (count == 0) {
        KeptQuery del(c, "DELETE FROM cells WHERE id = ?");
        return del->bind(1, *cell).step() == SQLITE_DONE;
    }
    const GeoRect e = extent.value_or(GeoRect{});
    KeptQuery set(c, "UPDATE cells SET lon1 = ?, lat1 = ?, lon2 = ?, lat2 = ?, coverage = ?, object_count = ? WHERE id = ?");
    // The coverage is one polygon without holes, the ring of the extent rectangle, so it also
    // includes the gaps between objects.
    set->bind(1, e.lon1).bind(2, e.lat1).bind(3, e.lon2).bind(4, e.lat2).bindBlob(5, encodeCoverage({{rectangleRing(e), {}}}).bytes())
        .bind(6, count).bind(7, *cell);
    return set->step() == SQLITE_DONE;
}

// TargetGone is kept apart from Failed because the callers differ: a commit refuses both, while
// reapplying marks the record as an orphan and goes on.
enum class Applied { Done, TargetGone, Failed };

// Applies one call to the object tables; before receives the target's state (empty for an add).
Applied applyCall(Connection& conn, const ManualUpdateCall& c, std::vector<std::uint8_t>& before, std::optional<std::int64_t>& rowOut)
{
    before.clear();
    const std::uint32_t mark = kUpdateManualObject | operationFlag(c.operation);
    std::optional<ObjectGeometry> geometry;
    // The geometry is decoded ahead of the first write, so a malformed blob fails before this call
    // has changed a table.
    if (c.operation == kManualAdd || c.operation == kManualModifyMetrics) {
        geometry = decodeMetricsBlob(c.geometry.data(), c.geometry.size());
        if (!geometry) return Applied::Failed;
    }
    // The object gets the filtered and converted list; the manual_updates row keeps the edited
    // one.
    const std::vector<ObjectAttribute> stored = storedObjectAttributes(c.attributes);
    if (c.operation == kManualAdd) {
        const auto cell = cellRow(conn, c.dataSet);
        if (!cell) return Applied::Failed;
        KeptQuery ins(conn, "INSERT INTO objects(cell_id, class, rcid, primitive, geometry, attributes, update_flags) VALUES(?,?,0,?,?,?,?)");
        // The primitive comes from the decoded geometry; c.primitive goes to the manual_updates
        // row and is not consulted here.
        ins->bind(1, *cell).bind(2, c.classCode).bind(3, static_cast<std::int64_t>(geometry->primitive))
            .bindBlob(4, encodeGeometry(*geometry)).bindBlob(5, encodeAttributes(stored)).bind(6, static_cast<std::int64_t>(mark));
        if (ins->step() != SQLITE_DONE) return Applied::Failed;
        // Must be read before the identity insert below, which would replace the connection's last
        // rowid.
        const std::int64_t row = sqlite3_last_insert_rowid(conn.db);
        KeptQuery ident(conn, "INSERT INTO object_identities(object_id, identifier) VALUES(?,?)");
        if (ident->bind(1, row).bindBlob(2, idBytes(c.target)).step() != SQLITE_DONE || !setIndex(conn, row, *geometry)) return Applied::Failed;
        // A master that cannot be found is not an error: the object is added without a link.
        if (c.master)
            if (const auto parent = findObjectRow(conn, *c.master)) {
                KeptQuery link(conn, "INSERT INTO object_links(parent_id, child_id, relation) VALUES(?,?,2)");
                if (link->bind(1, *parent).bind(2, row).step() != SQLITE_DONE) return Applied::Failed;
            }
        rowOut = row;
        if (c.dataSet == kScaleIndependentDataSet && !refreshScaleIndependentCell(conn)) return Applied::Failed;
        return Applied::Done;
    }
    const auto row = findObjectRow(conn, c.target);
    if (!row) return Applied::TargetGone;
    const auto image = readBefore(conn, *row);
    if (!image) return Applied::Failed;
    // The image shows the object as this call finds it, earlier manual edits included. If record 1
    // moves an object and record 2 changes its attributes, image 2 already has the new position
    // and image 1 alone has the original one.
    before = encodeBefore(*image);
    rowOut = *row;
    // Marks accumulate: an object first moved and then deleted carries both bits, plus the manual
    // one.
    const std::int64_t flags = static_cast<std::int64_t>(image->flags | mark);
    switch (c.operation) {
    case kManualDelete: {
        // Deleting sets a flag and leaves the row, its geometry and its index entry in place. That
        // lets findObjectRow still resolve the target and lets a reject undo the deletion by
        // restoring the flags.
        KeptQuery s(conn, "UPDATE objects SET update_flags = ? WHERE id = ?");
        return s->bind(1, flags).bind(2, *row).step() == SQLITE_DONE ? Applied::Done : Applied::Failed;
    }
    case kManualModifyAttributes: {
        KeptQuery s(conn, "UPDATE objects SET attributes = ?, update_flags = ? WHERE id = ?");
        return s->bindBlob(1, encodeAttributes(stored)).bind(2, flags).bind(3, *row).step() == SQLITE_DONE ? Applied::Done : Applied::Failed;
    }
    case kManualModifyMetrics: {
        KeptQuery s(conn, "UPDATE objects SET geometry = ?, primitive = ?, update_flags = ? WHERE id = ?");
        if (s->bindBlob(1, encodeGeometry(*geometry)).bind(2, static_cast<std::int64_t>(geometry->primitive)).bind(3, flags).bind(4, *row).step() !=
            SQLITE_DONE)
            return Applied::Failed;
        // The index has to follow the new geometry, or searches would go on using the old
        // position.
        return setIndex(conn, *row, *geometry) ? Applied::Done : Applied::Failed;
    }
    default:
        return Applied::Failed;
    }
}

bool restoreBefore(Connection& c, std::int64_t row, const std::vector<std::uint8_t>& bytes)
{
    // Empty bytes stand for an object the record added, so undoing it means removing the object
    // and its index entry. Do not pass the empty image of an orphan record here.
    if (bytes.empty()) {
        KeptQuery delIndex(c, "DELETE FROM object_index WHERE id = ?");
        KeptQuery del(c, "DELETE FROM objects WHERE id = ?");
        return delIndex->bind(1, row).step() == SQLITE_DONE && del->bind(1, row).step() == SQLITE_DONE;
    }
    const auto b = decodeBefore(bytes);
    if (!b) return false;
    KeptQuery s(c, "UPDATE objects SET class = ?, primitive = ?, update_flags = ?, geometry = ?, attributes = ? WHERE id = ?");
    if (s->bind(1, b->classCode).bind(2, b->primitive).bind(3, static_cast<std::int64_t>(b->flags)).bindBlob(4, b->geometry)
            .bindBlob(5, b->attributes).bind(6, row).step() != SQLITE_DONE)
        return false;
    const auto g = decodeGeometry(b->geometry.data(), b->geometry.size());
    // The index is rebuilt from the restored geometry, since a later record of the same target may
    // have moved the object.
    return g && setIndex(c, row, *g);
}

// readRecord picks these columns by position, so a new one belongs at the end unless its indexes
// are renumbered too.
const char* const kRecordColumns =
    "id, record_id, cell_name, target, flags, action, class, primitive, geometry, attributes, date, master, orphan, before_image";

bool readRecord(Statement& s, ManualUpdateRecord& r, std::vector<std::uint8_t>* before = nullptr)
{
    // The blobs are gathered in the field order of ManualUpdateRow, which is not the column order:
    // master is column 11 but comes third.
    ManualUpdateRow row{s.blob(1), s.blob(3), s.blob(11), s.blob(8), s.blob(9), s.blob(13)};
    if (!decodeManualUpdateRow(row, r)) return false;
    r.sequence = s.i64(0);
    r.dataSet = s.text(2);
    r.flags = static_cast<std::uint32_t>(s.i64(4));
    r.operation = s.i32(5);
    r.classCode = s.i32(6);
    r.primitive = s.i32(7);
    r.date = sqlite3_column_double(s.get(), 10);
    r.orphan = s.i64(12) != 0;
    if (before) *before = row.beforeImage;
    return true;
}

// Rebuilds the call for reapplyManualUpdates. The stored flags are left behind because applyCall
// derives its marks from the operation.
ManualUpdateCall callOf(const ManualUpdateRecord& r)
{
    ManualUpdateCall c;
    c.operation = r.operation;
    c.dataSet = r.dataSet;
    c.target = r.target;
    c.recordId = r.id;
    c.classCode = r.classCode;
    c.primitive = r.primitive;
    c.geometry = r.geometry;
    c.attributes = r.attributes;
    c.master = r.master;
    return c;
}

}  // namespace

ObjectIdentifier NewManualUpdateId(std::string_view cellName)
{
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // Drawing from 1 to 255 leaves no zero among the first eight bytes, so an id can never equal
    // its own DataSetKeyOf. The distribution is over int because the standard does not allow it
    // over byte types.
    std::uniform_int_distribution<int> byte(1, 255);
    ObjectIdentifier id = MakeObjectIdentifier(cellName, 0, 0, 0);
    for (std::size_t i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(byte(engine));
    return id;
}

// Clears the eight bytes that NewManualUpdateId fills at random, so ids made for the same cell
// name share one key.
ObjectIdentifier DataSetKeyOf(const ObjectIdentifier& id)
{
    ObjectIdentifier key = id;
    std::fill(key.begin(), key.begin() + 8, std::uint8_t{0});
    return key;
}

// Writes the count and then the records, using the same sizing pass and writing pass as
// encodeBefore.
std::vector<std::uint8_t> encodeUpdateAttributes(const std::vector<ObjectAttribute>& attributes)
{
    const auto write = [&](BlobWriter& w) {
        w.u32(static_cast<std::uint32_t>(attributes.size()));
        for (const ObjectAttribute& a : attributes) writeAttributeRecord(w, a.code, a.value);
    };
    BlobWriter sizer;
    write(sizer);
    std::vector<std::uint8_t> out(sizer.size());
    BlobWriter w(out.data());
    write(w);
    return out;
}

std::optional<std::vector<ObjectAttribute>> decodeUpdateAttributes(const std::uint8_t* data, std::size_t size)
{
    try {
        BlobReader r(data, size);
        const std::uint32_t n = r.count(6);
        std::vector<ObjectAttribute> out;
        out.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            ObjectAttribute a;
            readAttributeRecord(r, a.code, a.value);
            out.push_back(std::move(a));
        }
        // Left-over bytes mean the count and the content disagree, so the list is refused as a
        // whole.
        if (r.left() != 0) return std::nullopt;
        return out;
    } catch (const com::HResultError&) {
        return std::nullopt;
    }
}

namespace {
// Attribute records vary in length, so the way past them is to decode them and drop the values.
void skipAttributeList(BlobReader& r)
{
    const std::uint32_t n = r.count(6);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int32_t code = 0;
        com::Variant value;
        readAttributeRecord(r, code, value);
    }
}

std::vector<std::vector<GeoPoint>> readEdges(BlobReader& r)
{
    std::vector<std::vector<GeoPoint>> edges;
    // The argument is the smallest possible edge: id 16, flags 4, rectangle 16, point count 4, one
    // point 8 and attribute count 4, together 52 bytes.
    const std::uint32_t n = r.count(16 + 4 + 16 + 4 + 8 + 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        (void)r.id();
        const std::uint32_t flags = r.u32();
        (void)r.rect();
        const std::uint32_t points = r.count(8);
        // An edge without points is malformed; the exception ends in decodeMetricsBlob, which
        // returns nullopt.
        if (points == 0) throw com::HResultError(com::E_FAIL);
        std::vector<GeoPoint> edge;
        edge.reserve(points);
        for (std::uint32_t k = 0; k < points; ++k) edge.push_back(r.point());
        // The attributes are not kept, but they must be read to reach the next edge.
        skipAttributeList(r);
        (void)flags;
        edges.push_back(std::move(edge));
    }
    return edges;
}
}  // namespace

// Reduces a metrics blob to primitive and coordinates; ids, rectangles, flags and attributes are
// read past. applyCall uses the result as the object's geometry, and decodeManualUpdateRow uses it
// purely as a validity check.
std::optional<ObjectGeometry> decodeMetricsBlob(const std::uint8_t* data, std::size_t size)
{
    try {
        BlobReader r(data, size);
        if (r.u32() != 0) return std::nullopt;
        ObjectGeometry g;
        switch (r.u32()) {
        case kMetricsPoint:
            (void)r.id();
            g.primitive = Primitive::Point;
            g.parts.push_back({r.point()});
            skipAttributeList(r);
            break;
        case kMetricsLine:
            g.primitive = Primitive::Line;
            // Each edge becomes a separate part of the line; edges are not joined.
            g.parts = readEdges(r);
            if (g.parts.empty()) return std::nullopt;
            break;
        case kMetricsArea: {
            g.primitive = Primitive::Area;
            const std::uint32_t faces = r.count(16 + 4);
            // Later faces add nothing to the geometry but are still parsed, because the check for
            // left-over bytes at the end needs the reader past them.
            for (std::uint32_t f = 0; f < faces; ++f) {
                (void)r.id();
                const std::uint32_t rings = r.count(16 + 4 + 16 + 4);
                for (std::uint32_t k = 0; k < rings; ++k) {
                    (void)r.id();
                    (void)r.u32();
                    (void)r.rect();
                    std::vector<GeoPoint> ring;
                    // Edges are joined end to end and a shared end point stays doubled: edges
                    // A-B-C and C-D-A give the ring A, B, C, C, D, A.
                    for (auto& edge : readEdges(r)) ring.insert(ring.end(), edge.begin(), edge.end());
                    // The first face's rings make the area; its first ring is the outer one.
                    if (f == 0 && !ring.empty()) {
                        // Must run before the push below: parts is empty just for the first ring
                        // kept, which makes that one outer and the following ones holes.
                        g.ringIsOuter.push_back(g.parts.empty());
                        g.parts.push_back(std::move(ring));
                    }
                }
            }
            // An area needs an outer ring of at least three points; the size of holes is not
            // checked.
            if (g.parts.empty() || g.parts.front().size() < 3) return std::nullopt;
            break;
        }
        default:
            return std::nullopt;
        }
        if (r.left() != 0) return std::nullopt;
        return g;
    } catch (const com::HResultError&) {
        return std::nullopt;
    }
}

// Converts edited attributes to the forms kept on an object: text, double or 32-bit integer. What
// does not fit one of these is left out of the object.
std::vector<ObjectAttribute> storedObjectAttributes(const std::vector<ObjectAttribute>& edited)
{
    std::vector<ObjectAttribute> out;
    for (const ObjectAttribute& a : edited) {
        // Codes from kAttrUpdateDate to kAttrUpdateReview describe the update rather than the
        // object, so they stay in the manual_updates record alone.
        if (a.code <= 0 || (a.code >= kAttrUpdateDate && a.code <= kAttrUpdateReview)) continue;
        const com::VARTYPE vt = a.value.vt();
        ObjectAttribute s{a.code, {}};
        if (vt & com::VT_ARRAY) {
            const com::ByteArray* raw = a.value.array();
            const std::uint32_t size = com::elementSizeOf(a.value.elementType());
            // An empty array, or one whose elements are not one or two bytes wide, yields no
            // attribute.
            if (!raw || (size != 1 && size != 2) || a.value.elementCount() == 0) continue;
            std::string text;
            for (std::uint32_t i = 0; i < a.value.elementCount(); ++i) {
                // Two-byte elements are low byte first: bytes 44 and 1 give 44 + 256 = 300. A byte
                // array holding 4 and 17 becomes the text "4,17".
                const std::uint32_t v = size == 1 ? raw->data()[i] : static_cast<std::uint32_t>(raw->data()[2 * i] | (raw->data()[2 * i + 1] << 8));
                text += (i ? "," : "") + std::to_string(v);
            }
            s.value = com::Variant::fromString(text);
        } else if (vt == com::VT_BSTR) {
            // An empty string drops the attribute, so the object is stored without it.
            if (a.value.toString().empty()) continue;
            s.value = a.value;
        } else if (vt == com::VT_R4 || vt == com::VT_R8) {
            s.value = com::Variant::fromDouble(a.value.toDouble().value_or(0.0));
        } else if (vt == com::VT_I1 || vt == com::VT_UI1 || vt == com::VT_I2 || vt == com::VT_UI2 || vt == com::VT_I4 ||
                   vt == com::VT_UI4 || vt == com::VT_INT) {
            s.value = com::Variant::fromInt32(a.value.toInt32().value_or(0));
        } else {
            // Other types, such as dates and booleans, have no stored form here.
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Checks every blob of a row before it is used. Fields are filled along the way, so after false
// the record may be half written and must be discarded.
bool decodeManualUpdateRow(const ManualUpdateRow& row, ManualUpdateRecord& out)
{
    const auto id = idFrom(row.recordId);
    const auto target = idFrom(row.target);
    if (!id || !target) return false;
    out.id = *id;
    out.target = *target;
    out.master = row.master.empty() ? std::nullopt : idFrom(row.master);
    // An empty master means none, but a non-empty one of the wrong length is damage.
    if (!row.master.empty() && !out.master) return false;
    auto attributes = decodeUpdateAttributes(row.attributes.data(), row.attributes.size());
    if (!attributes) return false;
    out.attributes = std::move(*attributes);
    // Empty geometry is accepted, since a deletion or an attribute change needs none. The record
    // keeps the metrics bytes themselves, ready for applyCall to decode again.
    if (!row.geometry.empty() && !decodeMetricsBlob(row.geometry.data(), row.geometry.size())) return false;
    out.geometry = row.geometry;
    return row.beforeImage.empty() || decodeBefore(row.beforeImage).has_value();
}

com::HRESULT CommitManualUpdateCalls(ChartDatabase& database, const std::vector<ManualUpdateCall>& calls)
{
    if (calls.empty()) return com::S_FALSE;
    bool invalid = false;
    // Taken once, so the records of one commit share the same date.
    const double date = oleNow();
    const com::HRESULT hr = database.RunKeptTransaction([&](Connection& connection) {
        KeptQuery ins(connection, "INSERT INTO manual_updates(cell_id, object_id, action, class, geometry, attributes, created_utc, record_id, "
                               "cell_name, target, flags, primitive, date, master, before_image, orphan) "
                               "VALUES(NULL,?1,?2,?3,?4,?5,strftime('%Y-%m-%dT%H:%M:%SZ','now'),?6,?7,?8,?9,?10,?11,?12,?13,0)");
        for (const ManualUpdateCall& c : calls) {
            std::vector<std::uint8_t> before;
            std::optional<std::int64_t> row;
            // The call is applied before it is recorded because the row stores the object id and
            // the before image that this step produces.
            const Applied applied = applyCall(connection, c, before, row);
            if (applied != Applied::Done) {
                // Tells a refused call from a database failure: both return false here, but this
                // one is reported as E_INVALIDARG.
                invalid = true;
                return false;
            }
            std::vector<ObjectAttribute> attributes;
            // The commit's date goes first, and a date supplied by the caller is skipped below, so
            // the list holds one date.
            attributes.push_back({kAttrUpdateDate, com::Variant::fromDate(date)});
            for (const ObjectAttribute& a : c.attributes)
                if (a.code != kAttrUpdateDate) attributes.push_back(a);
            // The statement serves the whole loop, and SQLite does not accept new bindings on a
            // stepped statement until it is reset.
            ins->reset();
            ins->bind(1, row.value_or(0)).bind(2, c.operation).bind(3, c.classCode).bindBlob(4, c.geometry)
                .bindBlob(5, encodeUpdateAttributes(attributes)).bindBlob(6, idBytes(c.recordId)).bind(7, c.dataSet)
                .bindBlob(8, idBytes(c.target)).bind(9, static_cast<std::int64_t>(kUpdateManualObject | operationFlag(c.operation)))
                .bind(10, c.primitive);
            sqlite3_bind_double(ins->get(), 11, date);
            if (c.master) ins->bindBlob(12, idBytes(*c.master));
            ins->bindBlob(13, before);
            if (ins->step() != SQLITE_DONE) return false;
        }
        return true;
    });
    return hr == com::E_FAIL && invalid ? com::E_INVALIDARG : hr;
}

com::HRESULT RejectManualUpdates(ChartDatabase& database, std::int32_t mode, std::string_view dataSet,
                                 const std::optional<ObjectIdentifier>& object)
{
    if (mode != kRejectObject && mode != kRejectDataSet) return com::E_INVALIDARG;
    // Rejecting a single object needs its identifier; for a whole data set the argument is
    // ignored.
    if (mode == kRejectObject && !object) return com::E_INVALIDARG;
    bool nothing = false;
    const com::HRESULT hr = database.RunKeptTransaction([&](Connection& connection) {
        sqlite3* const db = connection.db;
        struct Row {
            std::int64_t sequence;
            ManualUpdateRecord record;
            std::vector<std::uint8_t> before;
        };
        // The rows are read into memory first, so the query is finished before the objects and the
        // same table are changed.
        std::vector<Row> rows;
        {
            Statement s(db, (std::string("SELECT ") + kRecordColumns + " FROM manual_updates WHERE cell_name = ? ORDER BY id").c_str());
            s.bind(1, dataSet);
            while (s.step() == SQLITE_ROW) {
                Row r;
                if (!readRecord(s, r.record, &r.before)) continue;
                r.sequence = r.record.sequence;
                rows.push_back(std::move(r));
            }
        }
        std::set<ObjectIdentifier> targets;
        if (mode == kRejectObject) {
            targets.insert(*object);
            // Objects whose record names the rejected one as master go with it. This reaches one
            // level down, not to the masters' further descendants.
            for (const Row& r : rows)
                if (r.record.master == *object) targets.insert(r.record.target);
        } else {
            for (const Row& r : rows) targets.insert(r.record.target);
        }
        std::set<ObjectIdentifier> restored;
        std::vector<std::int64_t> drop;
        for (const Row& r : rows) {
            if (!targets.count(r.record.target)) continue;
            // All records of a chosen target are deleted although just the first one restores it.
            // After a move (record 1) and an attribute change (record 2), image 1 goes back and
            // both rows go.
            drop.push_back(r.sequence);
            // The first record of a target holds its state before any manual update.
            if (!restored.insert(r.record.target).second || r.record.orphan) continue;
            // If the object can no longer be found there is nothing to restore, yet its records
            // are still removed.
            if (const auto row = findObjectRow(connection, r.record.target))
                if (!restoreBefore(connection, *row, r.before)) return false;
        }
        if (drop.empty()) {
            nothing = true;
            return true;
        }
        Statement del(db, "DELETE FROM manual_updates WHERE id = ?");
        for (const std::int64_t id : drop) {
            del.reset();
            if (del.bind(1, id).step() != SQLITE_DONE) return false;
        }
        // Restoring may have removed or moved scale-independent objects, so that cell's extent,
        // coverage and count are worked out again.
        return refreshScaleIndependentCell(connection);
    });
    if (hr != com::S_OK) return hr;
    return nothing ? com::S_FALSE : com::S_OK;
}

std::vector<std::string> ManualUpdateDataSets(const ChartDatabase& database)
{
    std::vector<std::string> out;
    database.ReadConnection([&](sqlite3* db) {
        // Ordering by the smallest id lists the data sets by their earliest remaining update, not
        // by name.
        Statement s(db, "SELECT cell_name FROM manual_updates WHERE cell_name IS NOT NULL GROUP BY cell_name ORDER BY min(id)");
        while (s.step() == SQLITE_ROW) out.push_back(s.text(0));
    });
    return out;
}

std::vector<ManualUpdateRecord> ManualUpdateRecords(const ChartDatabase& database, std::string_view dataSet)
{
    std::vector<ManualUpdateRecord> out;
    database.ReadConnection([&](sqlite3* db) {
        Statement s(db, (std::string("SELECT ") + kRecordColumns + " FROM manual_updates WHERE cell_name = ? ORDER BY id").c_str());
        s.bind(1, dataSet);
        while (s.step() == SQLITE_ROW) {
            ManualUpdateRecord r;
            // A damaged row is left out rather than shown half read.
            if (readRecord(s, r)) out.push_back(std::move(r));
        }
    });
    return out;
}

namespace detail {

// Runs a cell's stored records against the objects it has now and renews what each record
// remembers of its target. A target that is gone costs a warning; any other failure stops the run.
bool reapplyManualUpdates(Connection& connection, std::string_view cellName, std::vector<std::string>& warnings)
{
    std::vector<ManualUpdateRecord> records;
    {
        Statement s(connection.db, (std::string("SELECT ") + kRecordColumns + " FROM manual_updates WHERE cell_name = ? ORDER BY id").c_str());
        s.bind(1, cellName);
        while (s.step() == SQLITE_ROW) {
            ManualUpdateRecord r;
            if (readRecord(s, r)) records.push_back(std::move(r));
        }
    }
    Statement set(connection.db, "UPDATE manual_updates SET before_image = ?, object_id = ?, orphan = ? WHERE id = ?");
    // Order matters: a later record may edit an object that an earlier one adds, and each image
    // must include the edits before it.
    for (const ManualUpdateRecord& r : records) {
        std::vector<std::uint8_t> before;
        std::optional<std::int64_t> row;
        const Applied applied = applyCall(connection, callOf(r), before, row);
        if (applied == Applied::Failed) return false;
        const bool gone = applied == Applied::TargetGone;
        if (gone)
            warnings.push_back("Manual update " + com::Guid::fromBytes(r.id.data()).toString() + " of " + std::string(cellName) +
                               ": object " + com::Guid::fromBytes(r.target.data()).toString() + " is no longer in the cell");
        set.reset();
        // Row ids and contents may differ from those of the commit, so both are replaced. For a
        // missing target the image is empty, just like that of an added object; the orphan flag is
        // what keeps RejectManualUpdates from treating it as one.
        set.bindBlob(1, before).bind(2, row.value_or(0)).bind(3, gone ? 1 : 0).bind(4, r.sequence);
        if (set.step() != SQLITE_DONE) return false;
    }
    return true;
}

}  // namespace detail

}  // namespace orveld::chartengine
