// The result records of a chart view's two anti-grounding workers (the own-ship danger search and the route
// check), shared by the chart views, the alert windows and the main window:
//   TDangerObject           one chart object found, with its depth or clearance text and validity flags;
//   TDatabaseDangerObjects  the identifiers of the dangerous objects of one chart database;
//   TRouteCheckLeg          one area (leg corridor or turn area) queued for the route check;
//   ChartObjectRef          the 20-byte object reference handed around in byte arrays: a 4-byte handle of an
//                           open chart database (ChartDatabaseHandles in chartview, never a pointer) and the
//                           16-byte object identifier;
//   TGeoPolygone            a chain of geographic points (the danger-search sector).
// Also the class set of the areas with special conditions, the test of excluded data sets, and the texts and
// validity flags of an object described from its attributes (the caller reads the attributes).
//
// Thread safety: plain values and pure functions; the views' locks guard the lists that hold them.
//
// Example:
//   TDangerObject d;  d.ObjectClass = 153;  d.IsDanger = 1;
//   d.ValueText = DangerValueText([&](std::int32_t code) { return readAttribute(object, code); });
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/chartengine/AntiGrounding.h"
#include "platform/com/SafeArray.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// Class code of the failure marker of a danger search or route check ("Antigrounding failure").
inline constexpr std::int32_t AntigroundingFailureClass = 27270;

// The chart engine's 16-byte object identifier; all zero means "no object".
using ChartObjectId = std::array<std::uint8_t, 16>;

struct TDangerObject {
    ChartObjectId ObjectId{};        // all zero in a failure marker
    std::string DatabaseName;        // empty in a danger-search failure marker
    std::int32_t ObjectClass = -1;   // S-57 class; -1 while unknown; 27270 in a failure marker
    std::uint8_t IsDanger = 0;       // 1 in a dangers list, 0 in a cautions list
    std::uint8_t IsArea = 0;         // the engine reports the primitive 3 (area)
    std::uint8_t Excluded = 0;       // end date passed (route check: also an excluded data set)
    std::uint8_t NotYetValid = 0;    // start date in the future
    std::string ValueText;           // depth or clearance text; empty when none
    std::uint8_t ValueIsClearance = 0;   // ValueText is a vertical clearance (written negative), not a depth
    double FoundTime = 0;            // local date and time, days since 1899-12-30
    std::int32_t LegIndex = -1;      // route check: leg of the area; -1 in the danger search
    std::uint8_t TurnArea = 0;       // route check: the area was a turn area
};

struct TDatabaseDangerObjects {
    std::string DatabaseName;
    std::vector<ChartObjectId> ObjectIds;   // in the order found, duplicates possible
};

struct TRouteCheckLeg {
    std::uint32_t LegIndex = 0;       // 0 for the first leg
    std::uint8_t TurnArea = 0;        // 1: the turn area at the leg's start; 0: the leg corridor
    std::vector<GeoPoint> Points;     // the polygon, engine units
    std::int32_t PointCount = 0;      // leading points of Points that make the polygon
};

using TGeoPolygone = std::vector<GeoPoint>;

#pragma pack(push, 1)
struct ChartObjectRef {
    std::uint32_t Database = 0;       // handle of the open chart database; 0 in a failure record
    ChartObjectId ObjectId{};         // 16 bytes 0x09 in a route-check failure record
    friend bool operator==(const ChartObjectRef&, const ChartObjectRef&) = default;
};
#pragma pack(pop)
static_assert(sizeof(ChartObjectRef) == 20, "ChartObjectRef is 20 bytes inside byte arrays");

// The identifier of a route-check failure record.
inline constexpr ChartObjectId kRouteCheckFailureId = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

[[nodiscard]] bool IsNullObjectId(const ChartObjectId* id);
// The references as one byte array of 20-byte elements, and back (whole elements only; a trailing part of an
// element is ignored).
[[nodiscard]] com::ByteArray ChartObjectRefsToBytes(const std::vector<ChartObjectRef>& refs);
[[nodiscard]] std::vector<ChartObjectRef> ChartObjectRefsFromBytes(const com::ByteArray& bytes);

// The S-57 classes of the areas with special conditions: the ones the engine's anti-grounding filter reports
// besides the dangers.
inline constexpr const auto& SpecialConditionClasses = chartengine::kSpecialConditionAreaClasses;
inline constexpr std::int32_t kClassFerryRoute = 53;         // FERYRT
inline constexpr std::int32_t kClassTerritorialSea = 135;   // TESARE
// In the whole set (the danger search), or in the set without TESARE (the route check's collection).
[[nodiscard]] bool IsSpecialConditionClass(std::int32_t classCode, bool withTerritorialSea = true);

// A data set of the engine's base charts that the anti-grounding workers leave out, from its information
// block: value 1 at byte 44, 3000 at 48, and either 189 at 56, or 3000000 at 16 and 8 at 572, or 20000000 at
// 16 and 7 at 572. A block too short to hold those offsets is not excluded.
[[nodiscard]] bool IsExcludedDataSet(const com::ByteArray& block);

// One attribute as the engine answers a request for it: present or not, and its value as a number (OLE date
// for the date attributes) when it can be read.
struct DangerAttribute {
    bool present = false;
    std::optional<double> value;
};
using DangerAttributeLookup = std::function<DangerAttribute(std::int32_t code)>;

// The depth or clearance text of an object, from the first attribute present of VALSOU (179), VALDCO (174):
// "%.3g"; DRVAL1 (87): "%.3g", or "%.3g to %.3g" with DRVAL2 (88); VERCSA (184), VERCLR (181), VERCCL (182),
// VERCOP (183): "-%.3g" (a clearance is written negative). A value that cannot be read gives no text, except
// DRVAL1, which then counts as 0. When given, *clearance tells whether the text came from a clearance (a
// negative depth of a drying rock or area is no clearance).
[[nodiscard]] std::string DangerValueText(const DangerAttributeLookup& lookup, bool* clearance = nullptr);

// The depth text of a sounding, whose depths are the third coordinates of its points rather than an attribute:
// the shallowest of them (the one that makes the sounding a danger) as "%.3g"; empty without a finite depth.
[[nodiscard]] std::string SoundingDepthText(const std::vector<float>& depthsMetres);

// The validity flags: NotYetValid from DATSTA (86), else PERSTA (119), when it lies after now; Excluded from
// DATEND (85), else PEREND (118), when now lies after it. Dates are OLE dates; a date that cannot be read
// leaves its flag 0.
void DangerValidity(const DangerAttributeLookup& lookup, double now, std::uint8_t* notYetValid, std::uint8_t* excluded);

// The clearance test of the anti-grounding workers: an object whose value text sorts before "0" (byte-wise:
// a negative text, i.e. a vertical clearance, or an empty one) and whose negated number is above the ship's
// height passes under the ship and is not listed.
[[nodiscard]] bool PassesUnderShip(const std::string& valueText, std::int32_t shipHeightMetres);
// The same test for a described object: only a clearance can pass over the ship. A drying rock, sounding or
// area is written negative too ("-1.8"), and is a danger whatever the ship's height.
[[nodiscard]] bool PassesUnderShip(const TDangerObject& object, std::int32_t shipHeightMetres);

}  // namespace orveld
