// The geometry of a chart object under manual update: a node (point object), a list of edges (line object) or
// a list of faces made of rings of edges (area object), held in a CMetricsEntry. The entries answer the
// abstract geometry interfaces (GeoInterfaces.h) for the clipper, and write and read the engine's metrics byte
// array (platform/chartengine/MetricsBlob.h).
//
// Rectangles start as the world rectangle {0x80000001, 0xC0000000, 0x7FFFFFFF, 0x40000000}. Edge flags: 1
// backward, 2 ring flag (on a ring's first edge), 4 and 8 the clipper's flags, 16 area edge; other bits are kept.
//
// Readers take the size of the bytes given and check every count against what is left: a short blob, a bad
// count or an edge without points throws com::HResultError(E_FAIL), a point array that cannot be had
// E_OUTOFMEMORY; what was read before stays.
//
// Thread safety: none; an entry belongs to one caller at a time (the manual-update window, or the drawing call
// that builds an outline).
//
// Example:
//   CMetricsEntry outline(2);
//   outline.Edges()->Append(new CEdgeEntry(0, 5, corners, nullptr, nullptr));
//   std::vector<std::uint8_t> blob(outline.Write(nullptr));
//   outline.Write(blob.data());
#pragma once

#include <cstdint>
#include <vector>

#include "chartprogram/catalogue/CAttributeEntry.h"
#include "chartprogram/catalogue/GeoInterfaces.h"
#include "chartprogram/catalogue/GeoLists.h"

namespace orveld::chartengine {
class BlobReader;
class BlobWriter;
}  // namespace orveld::chartengine

namespace orveld::catalogue {

inline constexpr GeoRect kWorldRect{static_cast<std::int32_t>(0x80000001u), static_cast<std::int32_t>(0xC0000000u), 0x7FFFFFFF, 0x40000000};

inline constexpr std::uint32_t kEdgeBackward = 1;
inline constexpr std::uint32_t kEdgeRingFlag = 2;
inline constexpr std::uint32_t kEdgeFlag4 = 4;
inline constexpr std::uint32_t kEdgeFlag8 = 8;
inline constexpr std::uint32_t kEdgeAreaFlag = 16;

class CNodeEntry : public CNode {
public:
    com::HRESULT GetPosition(GeoPoint* out) override;
    com::HRESULT GetId(GeoId* out) override;
    com::HRESULT GetUserData(void* buffer, std::uint32_t size) override;

    void Write(chartengine::BlobWriter& w) const;
    void Read(chartengine::BlobReader& r);

    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    CAttributeEntry::CList attributes;
    GeoId id{};
};

class CEdgeEntry : public TGDLink<CEdgeEntry>, public CEdge {
public:
    CEdgeEntry() = default;
    // A copy of the points (when given); the identifier (zero when none); the rectangle, or without one the
    // points' extent (CalcPolylineRect).
    CEdgeEntry(std::uint32_t flags, std::uint32_t pointCount, const GeoPoint* points, const GeoId* id, const GeoRect* rect);

    com::HRESULT GetType(std::int32_t* out) override;
    com::HRESULT GetSubType(std::int32_t* out) override;
    bool IsForward() override { return (flags & kEdgeBackward) == 0; }
    bool IsFlag8Clear() override { return (flags & kEdgeFlag8) == 0; }
    bool IsFlag4Clear() override { return (flags & kEdgeFlag4) == 0; }
    com::HRESULT GetRect(GeoRect* out) override;
    com::HRESULT GetInnerCount(std::int32_t* out) override;
    com::HRESULT GetFirstPoint(GeoPoint* out) override;
    com::HRESULT GetLastPoint(GeoPoint* out) override;
    com::HRESULT GetInnerPoints(const GeoPoint** out) override;
    com::HRESULT GetExtension(void* out) override;
    com::HRESULT GetId(GeoId* out) override;
    com::HRESULT GetUserData(void* buffer, std::uint32_t size) override;

    void FreePoints() { points.clear(); points.shrink_to_fit(); }
    void Write(chartengine::BlobWriter& w) const;
    void Read(chartengine::BlobReader& r);

    std::uint32_t flags = 0;
    GeoRect rect = kWorldRect;
    std::vector<GeoPoint> points;
    CAttributeEntry::CList attributes;
    GeoId id{};

    class CList : public TGDList<CEdgeEntry, 0> {
    public:
        void Write(chartengine::BlobWriter& w) const;
        void Read(chartengine::BlobReader& r);
    };
};

class CRingEntry : public TGDLink<CRingEntry>, public CRing {
public:
    com::HRESULT GetRect(GeoRect* out) override;
    bool IsFlag2Clear() override;
    com::HRESULT GetFirstEdge(CEdge** out) override;
    com::HRESULT GetNextEdge(CEdge** out) override;
    com::HRESULT GetId(GeoId* out) override;

    // The extent of every edge's points becomes the ring's rectangle (unchanged without edges or points).
    void CalcRect();
    void Write(chartengine::BlobWriter& w) const;
    void Read(chartengine::BlobReader& r);

    std::uint32_t flags = 0;
    GeoRect rect = kWorldRect;
    CEdgeEntry::CList edges;
    GeoId id{};

    class CList : public TGDList<CRingEntry, 0> {
    public:
        void Write(chartengine::BlobWriter& w) const;
        void Read(chartengine::BlobReader& r);
    };

private:
    CEdgeEntry* m_cursor = nullptr;
};

class CFaceEntry : public TGDLink<CFaceEntry>, public CFace {
public:
    com::HRESULT GetRect(GeoRect* out) override;
    com::HRESULT GetFirstRing(CRing** out) override;
    com::HRESULT GetNextRing(CRing** out) override;
    com::HRESULT GetId(GeoId* out) override;

    void Write(chartengine::BlobWriter& w) const;
    void Read(chartengine::BlobReader& r);

    GeoId id{};
    CRingEntry::CList rings;

    class CList : public TGDList<CFaceEntry, 0> {
    public:
        void Write(chartengine::BlobWriter& w) const;
        void Read(chartengine::BlobReader& r);
    };

private:
    CRingEntry* m_cursor = nullptr;
};

class CMetricsEntry : public CMetrics {
public:
    explicit CMetricsEntry(std::int32_t type = 0) { SetType(type); }
    ~CMetricsEntry() override;
    CMetricsEntry(const CMetricsEntry&) = delete;
    CMetricsEntry& operator=(const CMetricsEntry&) = delete;

    com::HRESULT GetType(std::int32_t* out) override;
    com::HRESULT GetNode(CNode** out) override;
    com::HRESULT GetFirstFace(CFace** out) override;
    com::HRESULT GetNextFace(CFace** out) override;
    com::HRESULT GetFirstEdge(CEdge** out) override;
    com::HRESULT GetNextEdge(CEdge** out) override;
    com::HRESULT GetPoint3DCount(std::int32_t* out) override;
    com::HRESULT GetFirstPoint3D(const GeoPoint** point, std::uint8_t value[8]) override;
    com::HRESULT GetNextPoint3D(const GeoPoint** point, std::uint8_t value[8]) override;

    // A fresh empty payload of the type (1 node, 2 edges, 3 faces; others none).
    void SetType(std::int32_t type);
    void Clear() { SetType(0); }
    [[nodiscard]] std::int32_t Type() const { return m_type; }
    [[nodiscard]] CNodeEntry* Node() const { return m_node; }
    [[nodiscard]] CEdgeEntry::CList* Edges() const { return m_edges; }
    [[nodiscard]] CFaceEntry::CList* Faces() const { return m_faces; }

    // Null buffer: the size only. Types other than 1, 2 and 3 write 8 bytes.
    std::size_t Write(std::uint8_t* buffer) const;
    // Replaces the geometry with the record; the bytes taken (0, nothing changed, for a format word other
    // than 0). Throws com::HResultError (see above).
    std::size_t Read(const std::uint8_t* data, std::size_t size);
    void Write(chartengine::BlobWriter& w) const;
    void Read(chartengine::BlobReader& r);

private:
    std::int32_t m_type = 0;
    CNodeEntry* m_node = nullptr;
    CEdgeEntry::CList* m_edges = nullptr;
    CFaceEntry::CList* m_faces = nullptr;
    CFaceEntry* m_faceCursor = nullptr;
    CEdgeEntry* m_edgeCursor = nullptr;
};

// The extent of a polyline's points, the short way round between neighbours: S_OK, or 1 when the intervals close
// the whole circle (west = east = 0x80000000); E_INVALIDARG without points or rectangle.
com::HRESULT CalcPolylineRect(const GeoPoint* points, std::uint32_t count, GeoRect* rect);
// 1 when the ring turns east from its top point (clockwise with north up), 0 when west, 2 undetermined.
[[nodiscard]] std::int32_t GetRingOrientation(const GeoPoint* points, std::uint32_t count);

}  // namespace orveld::catalogue
