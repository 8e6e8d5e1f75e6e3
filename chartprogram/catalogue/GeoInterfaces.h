// The abstract geometry interfaces through which the manual-update clipper reads an object's geometry: a node
// (point object), edges (lines), rings of edges and faces of rings (areas), and the metrics that hold them.
// Every operation returns a result code; identifiers are copied into the caller's 16 bytes (E_POINTER for a
// null buffer); enumerations hand out interfaces that live as long as the geometry and answer S_FALSE with a
// null result when there is no first or no further element.
//
// Thread safety: an implementation belongs to one caller at a time.
//
// Example:
//   CEdge* e = nullptr;
//   for (HRESULT hr = metrics.GetFirstEdge(&e); hr == S_OK && e; hr = metrics.GetNextEdge(&e)) draw(*e);
#pragma once

#include <array>
#include <cstdint>

#include "platform/com/HResult.h"
#include "platform/geodesy/GeoRect.h"

namespace orveld::catalogue {

using GeoId = std::array<std::uint8_t, 16>;

class CNode {
public:
    virtual ~CNode() = default;
    virtual com::HRESULT GetPosition(GeoPoint* out) = 0;
    virtual com::HRESULT GetId(GeoId* out) = 0;
    virtual com::HRESULT GetUserData(void* buffer, std::uint32_t size) = 0;
};

class CEdge {
public:
    virtual ~CEdge() = default;
    virtual com::HRESULT GetType(std::int32_t* out) = 0;
    virtual com::HRESULT GetSubType(std::int32_t* out) = 0;
    virtual bool IsForward() = 0;
    virtual bool IsFlag8Clear() = 0;
    virtual bool IsFlag4Clear() = 0;
    virtual com::HRESULT GetRect(GeoRect* out) = 0;
    virtual com::HRESULT GetInnerCount(std::int32_t* out) = 0;
    virtual com::HRESULT GetFirstPoint(GeoPoint* out) = 0;
    virtual com::HRESULT GetLastPoint(GeoPoint* out) = 0;
    virtual com::HRESULT GetInnerPoints(const GeoPoint** out) = 0;
    virtual com::HRESULT GetExtension(void* out) = 0;
    virtual com::HRESULT GetId(GeoId* out) = 0;
    virtual com::HRESULT GetUserData(void* buffer, std::uint32_t size) = 0;
};

class CRing {
public:
    virtual ~CRing() = default;
    virtual com::HRESULT GetRect(GeoRect* out) = 0;
    virtual bool IsFlag2Clear() = 0;
    virtual com::HRESULT GetFirstEdge(CEdge** out) = 0;
    virtual com::HRESULT GetNextEdge(CEdge** out) = 0;
    virtual com::HRESULT GetId(GeoId* out) = 0;
};

class CFace {
public:
    virtual ~CFace() = default;
    // S_FALSE (nothing written) for a face without a ring.
    virtual com::HRESULT GetRect(GeoRect* out) = 0;
    virtual com::HRESULT GetFirstRing(CRing** out) = 0;
    virtual com::HRESULT GetNextRing(CRing** out) = 0;
    virtual com::HRESULT GetId(GeoId* out) = 0;
};

class CMetrics {
public:
    virtual ~CMetrics() = default;
    // 0 none, 1 point, 2 line, 3 area, 6 3-D points.
    virtual com::HRESULT GetType(std::int32_t* out) = 0;
    virtual com::HRESULT GetNode(CNode** out) = 0;
    virtual com::HRESULT GetFirstFace(CFace** out) = 0;
    virtual com::HRESULT GetNextFace(CFace** out) = 0;
    virtual com::HRESULT GetFirstEdge(CEdge** out) = 0;
    virtual com::HRESULT GetNextEdge(CEdge** out) = 0;
    virtual com::HRESULT GetPoint3DCount(std::int32_t* out) = 0;
    virtual com::HRESULT GetFirstPoint3D(const GeoPoint** point, std::uint8_t value[8]) = 0;
    virtual com::HRESULT GetNextPoint3D(const GeoPoint** point, std::uint8_t value[8]) = 0;
};

}  // namespace orveld::catalogue
