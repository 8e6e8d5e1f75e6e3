/*
 * Works out the extent of polylines and rings on a longitude circle that wraps, answers queries
 * about stored geometry, and turns that geometry into a byte record and back. CMetricsEntry owns
 * one payload chosen by its type and passes Write and Read down to it: faces lead to rings, rings
 * to edges, and each list puts its count before its entries. Every Read takes the fields in the
 * order its Write puts them, so the two have to change together. The First and Next getters share
 * one cursor kept in the parent object, so a parent supports one walk at a time, begun with the
 * First call.
 */
#include "chartprogram/catalogue/CMetricsEntry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/chartengine/MetricsBlob.h"
#include "platform/geodesy/GeoCover.h"

namespace orveld::catalogue {

namespace {

// West and east both take this value when the whole circle is covered. A rectangle of no width at
// this longitude looks the same, so only the result code, S_FALSE against S_OK, tells them apart.
constexpr std::int32_t kWholeCircleLongitude = INT32_MIN;

com::HRESULT copyId(const GeoId& id, GeoId* out)
{
    if (!out) return com::E_POINTER;
    *out = id;
    return com::S_OK;
}

// The eastward interval between two neighbouring longitudes, the short way round; false when they are equal.
bool interval(std::int32_t from, std::int32_t to, GeoRect& out)
{
    if (from == to) return false;
    // Unsigned subtraction wraps, so a step over the date line stays short: from 0x7FFFFFF0 to
    // 0x80000010 gives 0x20, and the interval runs from the first to the second. In the other
    // direction the step is 0xFFFFFFE0, the ends are swapped, and the same eastward interval
    // results.
    const std::uint32_t step = static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
    // A step of exactly half the circle, 0x80000000, falls to the second case and runs east from
    // the later point to the earlier one. The latitudes are 0 because only the longitudes of the
    // cover are read back.
    out = step < 0x80000000u ? GeoRect{from, 0, to, 0} : GeoRect{to, 0, from, 0};
    return true;
}

// Reads the west and east of a cover of longitude intervals into rect; 1 for the whole circle.
com::HRESULT readCover(const GeoCover& cover, std::int32_t lonWithoutInterval, GeoRect& rect)
{
    const auto& pieces = cover.rects();
    // No interval was added, so all the neighbouring points had equal longitudes; the caller's
    // longitude then gives a rectangle of no width.
    if (pieces.empty()) {
        rect.lon1 = rect.lon2 = lonWithoutInterval;
        return com::S_OK;
    }
    if (pieces.size() == 1) {
        if (spansWholeCircle(pieces.front())) {
            rect.lon1 = rect.lon2 = kWholeCircleLongitude;
            return com::S_FALSE;
        }
        rect.lon1 = pieces.front().lon1;
        rect.lon2 = pieces.front().lon2;
        return com::S_OK;
    }
    // Neighbouring points chain their intervals end to end, so two pieces are taken as one arc cut
    // in two, and what is left is to find which piece comes first.
    const GeoRect& q = pieces[0];
    const GeoRect& r = pieces[1];
    // Pieces that meet at both ends leave no gap, so there is no west or east end to report.
    if (q.lon2 == r.lon1 && r.lon2 == q.lon1) {
        rect.lon1 = rect.lon2 = kWholeCircleLongitude;
        return com::S_FALSE;
    }
    // The shared end disappears and the outer ends remain: pieces 10 to 20 and 20 to 30 give 10 to
    // 30, in whichever order the cover holds them.
    if (q.lon2 == r.lon1) {
        rect.lon1 = q.lon1;
        rect.lon2 = r.lon2;
    } else {
        rect.lon1 = r.lon1;
        rect.lon2 = q.lon2;
    }
    return com::S_OK;
}

void addIntervals(GeoCover& cover, const std::vector<GeoPoint>& points)
{
    // Starting at 1 makes an empty or single-point vector add nothing, without a subtraction from
    // a size of 0.
    for (std::size_t i = 1; i < points.size(); ++i) {
        GeoRect r;
        if (interval(points[i - 1].x, points[i].x, r)) cover.add(r);
    }
}

}  // namespace

com::HRESULT CalcPolylineRect(const GeoPoint* points, std::uint32_t count, GeoRect* rect)
{
    if (!points || count == 0 || !rect) return com::E_INVALIDARG;
    GeoRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    if (count == 1) {
        *rect = r;
        return com::S_OK;
    }
    // Longitudes cannot use a minimum and maximum as latitudes do, since an arc over the date line
    // would come out as nearly the whole circle. The steps are gathered in a cover instead, and
    // its outer ends are read afterwards.
    GeoCover cover;
    for (std::uint32_t i = 0; i < count; ++i) {
        r.lat1 = std::min(r.lat1, points[i].y);
        r.lat2 = std::max(r.lat2, points[i].y);
        GeoRect step;
        if (i > 0 && interval(points[i - 1].x, points[i].x, step)) cover.add(step);
    }
    // The rectangle is stored whatever the code says: S_FALSE still comes with valid latitudes and
    // the whole-circle longitudes.
    const com::HRESULT hr = readCover(cover, points[0].x, r);
    *rect = r;
    return hr;
}

std::int32_t GetRingOrientation(const GeoPoint* points, std::uint32_t count)
{
    if (!points || count < 3) return 2;
    // The strict comparison below keeps the first of several equally high points.
    std::uint32_t top = 0;
    for (std::uint32_t i = 1; i < count; ++i)
        if (points[i].y > points[top].y) top = i;
    // Goes forward from the top point, wrapping past the end of the array. Points on the top
    // point's own longitude, including a repeated closing point, say nothing about east or west
    // and are passed over; if all are like that the answer is 2.
    for (std::uint32_t k = 1; k < count; ++k) {
        const GeoPoint& p = points[(top + k) % count];
        if (p.x == points[top].x) continue;
        // The wrapped difference read as signed gives the short way round, so a ring over the date
        // line is judged like any other: from 0x7FFFFFF0 to 0x80000010 is +0x20, which is east.
        const std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.x) - static_cast<std::uint32_t>(points[top].x));
        return d > 0 ? 1 : 0;
    }
    return 2;
}

// --- node -------------------------------------------------------------------------------------------------------

com::HRESULT CNodeEntry::GetPosition(GeoPoint* out)
{
    if (!out) return com::E_POINTER;
    *out = {longitude, latitude};
    return com::S_OK;
}

com::HRESULT CNodeEntry::GetId(GeoId* out) { return copyId(id, out); }
com::HRESULT CNodeEntry::GetUserData(void*, std::uint32_t) { return com::S_OK; }

void CNodeEntry::Write(chartengine::BlobWriter& w) const
{
    w.id(id);
    w.i32(longitude);
    w.i32(latitude);
    attributes.Write(w);
}

void CNodeEntry::Read(chartengine::BlobReader& r)
{
    id = r.id();
    longitude = r.i32();
    latitude = r.i32();
    attributes.Read(r);
}

// --- edge -------------------------------------------------------------------------------------------------------

CEdgeEntry::CEdgeEntry(std::uint32_t flags, std::uint32_t pointCount, const GeoPoint* pts, const GeoId* edgeId, const GeoRect* edgeRect)
    : flags(flags)
{
    // With neither points nor a rectangle given, the rectangle keeps its default, the world
    // rectangle.
    if (pts && pointCount) points.assign(pts, pts + pointCount);
    if (edgeId) id = *edgeId;
    if (edgeRect) rect = *edgeRect;
    else if (!points.empty()) (void)CalcPolylineRect(points.data(), static_cast<std::uint32_t>(points.size()), &rect);
}

com::HRESULT CEdgeEntry::GetType(std::int32_t* out)
{
    if (!out) return com::E_POINTER;
    *out = 2;
    return com::S_OK;
}

com::HRESULT CEdgeEntry::GetSubType(std::int32_t* out)
{
    if (!out) return com::E_POINTER;
    *out = 0;
    return com::S_OK;
}

com::HRESULT CEdgeEntry::GetRect(GeoRect* out)
{
    if (!out) return com::E_POINTER;
    *out = rect;
    return com::S_OK;
}

// Counts the points between the two ends: 5 points give 3, while 2, 1 or 0 points give 0.
com::HRESULT CEdgeEntry::GetInnerCount(std::int32_t* out)
{
    if (!out) return com::E_POINTER;
    *out = points.size() < 3 ? 0 : static_cast<std::int32_t>(points.size() - 2);
    return com::S_OK;
}

com::HRESULT CEdgeEntry::GetFirstPoint(GeoPoint* out)
{
    if (!out) return com::E_POINTER;
    if (points.empty()) return com::E_FAIL;
    *out = points.front();
    return com::S_OK;
}

com::HRESULT CEdgeEntry::GetLastPoint(GeoPoint* out)
{
    if (!out) return com::E_POINTER;
    if (points.empty()) return com::E_FAIL;
    *out = points.back();
    return com::S_OK;
}

// Hands out a pointer into the edge's own vector, not a copy, so it holds only until the points
// are changed or freed. GetInnerCount gives the number of points behind it.
com::HRESULT CEdgeEntry::GetInnerPoints(const GeoPoint** out)
{
    if (!out) return com::E_POINTER;
    if (points.size() < 3) {
        *out = nullptr;
        return com::S_FALSE;
    }
    *out = points.data() + 1;
    return com::S_OK;
}

// 0x80004001 is COM's E_NOTIMPL.
com::HRESULT CEdgeEntry::GetExtension(void*) { return static_cast<com::HRESULT>(0x80004001u); }
com::HRESULT CEdgeEntry::GetId(GeoId* out) { return copyId(id, out); }
com::HRESULT CEdgeEntry::GetUserData(void*, std::uint32_t) { return static_cast<com::HRESULT>(0x80004001u); }

void CEdgeEntry::Write(chartengine::BlobWriter& w) const
{
    w.id(id);
    w.u32(flags);
    w.rect(rect);
    w.u32(static_cast<std::uint32_t>(points.size()));
    for (const GeoPoint& p : points) w.point(p);
    attributes.Write(w);
}

void CEdgeEntry::Read(chartengine::BlobReader& r)
{
    id = r.id();
    flags = r.u32();
    rect = r.rect();
    // The 8 is the size of one point in the record, a longitude and a latitude of 32 bits each.
    const std::uint32_t n = r.count(8);
    if (n == 0) throw com::HResultError(com::E_FAIL);
    // Callers of Read expect com::HResultError, so a failed allocation is turned into one.
    try {
        points.resize(n);
    } catch (const std::bad_alloc&) {
        throw com::HResultError(com::E_OUTOFMEMORY);
    }
    // The points are taken as one block, though Write puts them one by one, so GeoPoint must keep
    // the memory layout of the record: two 32-bit values without padding.
    r.bytes(points.data(), std::size_t(n) * sizeof(GeoPoint));
    attributes.Read(r);
}

void CEdgeEntry::CList::Write(chartengine::BlobWriter& w) const
{
    w.u32(Count());
    for (const CEdgeEntry* e = First(); e; e = e->Next()) e->Write(w);
}

void CEdgeEntry::CList::Read(chartengine::BlobReader& r)
{
    Clear();
    // id, flags, rectangle, point count, one point and an attribute count.
    const std::uint32_t n = r.count(16 + 4 + 16 + 4 + 8 + 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        auto* e = new CEdgeEntry;
        // Appended before it is read, so that when Read throws the entry is already in the list
        // and not held by this local pointer alone. The ring and face lists do the same.
        Append(e);
        e->Read(r);
    }
}

// --- ring -------------------------------------------------------------------------------------------------------

com::HRESULT CRingEntry::GetRect(GeoRect* out)
{
    if (!out) return com::E_POINTER;
    *out = rect;
    return com::S_OK;
}

// The answer comes from the first edge's flags, not from the ring's own flags field; a ring
// without edges counts as clear.
bool CRingEntry::IsFlag2Clear() { return !edges.First() || (edges.First()->flags & kEdgeRingFlag) == 0; }

com::HRESULT CRingEntry::GetFirstEdge(CEdge** out)
{
    if (!out) return com::E_POINTER;
    m_cursor = edges.First();
    *out = m_cursor;
    return m_cursor ? com::S_OK : com::S_FALSE;
}

// Past the last edge the cursor is null and stays so: further calls store null and answer S_FALSE
// until GetFirstEdge starts again.
com::HRESULT CRingEntry::GetNextEdge(CEdge** out)
{
    if (!out) return com::E_POINTER;
    m_cursor = m_cursor ? m_cursor->Next() : nullptr;
    *out = m_cursor;
    return m_cursor ? com::S_OK : com::S_FALSE;
}

com::HRESULT CRingEntry::GetId(GeoId* out) { return copyId(id, out); }

void CRingEntry::CalcRect()
{
    // An empty first or last edge also ends the calculation here, since the last edge's end point
    // seeds the rectangle below.
    if (!edges.First() || edges.First()->points.empty() || edges.Last()->points.empty()) return;
    const GeoPoint last = edges.Last()->points.back();
    GeoRect r{last.x, last.y, last.x, last.y};
    GeoCover cover;
    for (const CEdgeEntry* e = edges.First(); e; e = e->Next()) {
        for (const GeoPoint& p : e->points) {
            r.lat1 = std::min(r.lat1, p.y);
            r.lat2 = std::max(r.lat2, p.y);
        }
        // Steps are added within each edge only, not from one edge to the next, which relies on
        // neighbouring edges sharing their end points. Whether an edge runs backward does not
        // matter, as a step covers the same interval both ways.
        addIntervals(cover, e->points);
    }
    (void)readCover(cover, last.x, r);
    rect = r;
}

void CRingEntry::Write(chartengine::BlobWriter& w) const
{
    w.id(id);
    w.u32(flags);
    w.rect(rect);
    edges.Write(w);
}

void CRingEntry::Read(chartengine::BlobReader& r)
{
    id = r.id();
    flags = r.u32();
    rect = r.rect();
    edges.Read(r);
}

void CRingEntry::CList::Write(chartengine::BlobWriter& w) const
{
    w.u32(Count());
    for (const CRingEntry* e = First(); e; e = e->Next()) e->Write(w);
}

void CRingEntry::CList::Read(chartengine::BlobReader& r)
{
    Clear();
    // The least a ring can take is 40 bytes: identifier, flags, rectangle and edge count.
    const std::uint32_t n = r.count(16 + 4 + 16 + 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        auto* e = new CRingEntry;
        Append(e);
        e->Read(r);
    }
}

// --- face -------------------------------------------------------------------------------------------------------

com::HRESULT CFaceEntry::GetRect(GeoRect* out)
{
    if (!out) return com::E_POINTER;
    // The first ring's rectangle stands for the whole face. Without rings the caller's rectangle
    // is left as it was.
    if (!rings.First()) return com::S_FALSE;
    *out = rings.First()->rect;
    return com::S_OK;
}

com::HRESULT CFaceEntry::GetFirstRing(CRing** out)
{
    if (!out) return com::E_POINTER;
    m_cursor = rings.First();
    *out = m_cursor;
    return m_cursor ? com::S_OK : com::S_FALSE;
}

com::HRESULT CFaceEntry::GetNextRing(CRing** out)
{
    if (!out) return com::E_POINTER;
    m_cursor = m_cursor ? m_cursor->Next() : nullptr;
    *out = m_cursor;
    return m_cursor ? com::S_OK : com::S_FALSE;
}

com::HRESULT CFaceEntry::GetId(GeoId* out) { return copyId(id, out); }

void CFaceEntry::Write(chartengine::BlobWriter& w) const
{
    w.id(id);
    rings.Write(w);
}

void CFaceEntry::Read(chartengine::BlobReader& r)
{
    id = r.id();
    rings.Read(r);
}

void CFaceEntry::CList::Write(chartengine::BlobWriter& w) const
{
    w.u32(Count());
    for (const CFaceEntry* e = First(); e; e = e->Next()) e->Write(w);
}

void CFaceEntry::CList::Read(chartengine::BlobReader& r)
{
    Clear();
    // The least a face can take is 20 bytes: identifier and ring count.
    const std::uint32_t n = r.count(16 + 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        auto* e = new CFaceEntry;
        Append(e);
        e->Read(r);
    }
}

// --- metrics ----------------------------------------------------------------------------------------------------

CMetricsEntry::~CMetricsEntry() { SetType(0); }

void CMetricsEntry::SetType(std::int32_t type)
{
    delete m_node;
    delete m_edges;
    delete m_faces;
    m_node = nullptr;
    m_edges = nullptr;
    m_faces = nullptr;
    // The cursors point into the lists just deleted, so they are cleared with them.
    m_faceCursor = nullptr;
    m_edgeCursor = nullptr;
    // The type stays 0 until the new payload exists. If an allocation throws, the entry is left as
    // a valid empty one, and an unknown type also ends as 0.
    m_type = 0;
    switch (type) {
    case 1: m_node = new CNodeEntry; break;
    case 2: m_edges = new CEdgeEntry::CList; break;
    case 3: m_faces = new CFaceEntry::CList; break;
    default: return;
    }
    m_type = type;
}

com::HRESULT CMetricsEntry::GetType(std::int32_t* out)
{
    if (!out) return com::E_POINTER;
    *out = m_type;
    return com::S_OK;
}

com::HRESULT CMetricsEntry::GetNode(CNode** out)
{
    if (!out) return com::E_POINTER;
    if (m_type != 1) return static_cast<com::HRESULT>(0x80004001u);
    *out = m_node;
    return com::S_OK;
}

com::HRESULT CMetricsEntry::GetFirstFace(CFace** out)
{
    if (!out) return com::E_POINTER;
    if (m_type != 3) return static_cast<com::HRESULT>(0x80004001u);
    m_faceCursor = m_faces->First();
    *out = m_faceCursor;
    return m_faceCursor ? com::S_OK : com::S_FALSE;
}

// Has no type check, unlike GetNextEdge: for other types the cursor is null, so the answer is
// S_FALSE with a null face.
com::HRESULT CMetricsEntry::GetNextFace(CFace** out)
{
    if (!out) return com::E_POINTER;
    m_faceCursor = m_faceCursor ? m_faceCursor->Next() : nullptr;
    *out = m_faceCursor;
    return m_faceCursor ? com::S_OK : com::S_FALSE;
}

com::HRESULT CMetricsEntry::GetFirstEdge(CEdge** out)
{
    if (!out) return com::E_POINTER;
    if (m_type != 2) return static_cast<com::HRESULT>(0x80004001u);
    m_edgeCursor = m_edges->First();
    *out = m_edgeCursor;
    return m_edgeCursor ? com::S_OK : com::S_FALSE;
}

com::HRESULT CMetricsEntry::GetNextEdge(CEdge** out)
{
    if (!out) return com::E_POINTER;
    if (m_type != 2) return static_cast<com::HRESULT>(0x80004001u);
    m_edgeCursor = m_edgeCursor ? m_edgeCursor->Next() : nullptr;
    *out = m_edgeCursor;
    return m_edgeCursor ? com::S_OK : com::S_FALSE;
}

com::HRESULT CMetricsEntry::GetPoint3DCount(std::int32_t*) { return static_cast<com::HRESULT>(0x80004001u); }
com::HRESULT CMetricsEntry::GetFirstPoint3D(const GeoPoint**, std::uint8_t*) { return static_cast<com::HRESULT>(0x80004001u); }
com::HRESULT CMetricsEntry::GetNextPoint3D(const GeoPoint**, std::uint8_t*) { return static_cast<com::HRESULT>(0x80004001u); }

void CMetricsEntry::Write(chartengine::BlobWriter& w) const
{
    // The format word, 0, and the type word make up the 8 bytes that every record starts with.
    w.u32(0);
    w.u32(static_cast<std::uint32_t>(m_type));
    switch (m_type) {
    // A node goes without a count, as there is exactly one; the two lists write theirs first.
    case 1: m_node->Write(w); break;
    case 2: m_edges->Write(w); break;
    case 3: m_faces->Write(w); break;
    default: break;
    }
}

// Sizing and writing run through the same code, so the size from a null buffer fits the later
// write of unchanged geometry. One edge of five points with no attributes takes 96 bytes: 8 for
// the two header words, 4 for the edge count, 40 for the edge's fixed fields, 40 for the points
// and 4 for the attribute count.
std::size_t CMetricsEntry::Write(std::uint8_t* buffer) const
{
    chartengine::BlobWriter w(buffer);
    Write(w);
    return w.size();
}

void CMetricsEntry::Read(chartengine::BlobReader& r)
{
    if (r.left() < 8) throw com::HResultError(com::E_FAIL);
    if (r.u32() != 0) return;   // another format: the caller checked it before (Read(data, size) answers 0)
    // The old geometry goes here, before the new payload is read, so a failure further on does not
    // bring it back. An unknown type leaves the entry empty and takes only the 8 header bytes.
    SetType(static_cast<std::int32_t>(r.u32()));
    switch (m_type) {
    case 1: m_node->Read(r); break;
    case 2: m_edges->Read(r); break;
    case 3: m_faces->Read(r); break;
    default: break;
    }
}

std::size_t CMetricsEntry::Read(const std::uint8_t* data, std::size_t size)
{
    chartengine::BlobReader r(data, size);
    // The format is looked at before anything is replaced, which is what lets another format
    // answer 0 with the geometry intact. Fewer than 4 bytes go on to the reader, whose length
    // check throws. The copy by memcpy allows data at any alignment.
    if (size >= 4) {
        std::uint32_t format;
        std::memcpy(&format, data, 4);
        if (format != 0) return 0;
    }
    Read(r);
    return r.consumed();
}

}  // namespace orveld::catalogue
