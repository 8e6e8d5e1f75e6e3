// MarCalcModel: the first page ("Calculations") of the marine calculator without its window. The fields
// hold the page's texts as the window shows them; the operations read and write them as the calculator's
// buttons do:
//   CalculateDistance  ("Calculate" of Dist / brg.) rhumb-line and great-circle distance and initial
//                      course from From to To, and the return course
//   CalculateTo        ("Calculate" of To) the To position from From along the chosen course and distance
//   RefreshTime        the passage time of the distance at the typed speed, then the arrival
// Positions are entered in the datums chosen in the two lists and computed in WGS 84.
//
// Position fields follow the calculator's masks: latitude " ddÂ°mm.mmm' H", longitude "dddÂ°mm.mmm' H"
// (13 characters, the degree sign the byte 0xB0). Distances are nautical miles, or with the metre switch
// whole metres ("%.f") up to 100 km and whole kilometres followed by a full stop ("%.f.") above.
//
// Thread safety: no shared state; one model per window (main thread).
//
// Example:
//   MarCalcModel m;
//   m.f.edFromLat = " 59Â°00.000' N"; ...
//   m.CalculateDistance();          // m.f.edLoxDst, m.f.edLoxBrg ...; m.Distance, m.Bearing
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

// 1851.8518 m to the nautical mile, held in single precision as the tools hold it.
inline constexpr float kToolMetresPerNm = 1851.8518f;

// FormatLatLon's text of a position coordinate (engine units).
[[nodiscard]] std::string LatLonText(std::int32_t engineUnits, bool longitude);
// The field text of a position (engine units), in the mask layout: FormatLatLon's text without the blank
// after the degree sign.
[[nodiscard]] std::string FormatPositionField(std::int32_t engineUnits, bool longitude);
// A position field read back (engine units): degrees from characters 2-3 (latitude) or 1-3 (longitude),
// minutes from characters 5-10, negative when the 13th character is "S" or "W". A part that does not parse
// reads 0.
[[nodiscard]] std::int32_t ReadPositionField(std::string_view field, bool longitude);
// Why a position field gives no position, empty when it does: every digit of the mask typed, degrees and
// minutes in range (latitude at most 90°, longitude at most 180°, minutes below 60) and the hemisphere letter
// one of its two. ReadPositionField would read a blank part as 0 and compute from a position nobody typed.
[[nodiscard]] std::string PositionFieldProblem(std::string_view field, bool longitude);
// A distance field read back in nautical miles: the number as it stands, with the metre switch taken as
// metres - and a number ending in a full stop (the kilometre display) as kilometres.
[[nodiscard]] double ReadDistanceField(std::string_view text, bool meter);

// Why a distance, course or speed field gives no number, empty when it does. A blank field reads 0 and is
// taken; anything else must be a plain decimal number from 0 to `maximum` with a point as decimal mark
// (a trailing point is the kilometre display). LeadingNumber would read "1O.5" as 1 and "north" as 0 and
// compute from a value nobody typed.
[[nodiscard]] std::string NumberFieldProblem(std::string_view text, double maximum);

struct MarCalcFields {
    std::string edFromLat, edFromLon, edToLat, edToLon;
    std::string edLoxDst, edGcDst, edLoxBrg, edGcBrg, edRetBrg;
    std::string edSpeed{"10.0"}, edDistTime;
    bool rbGC = false;       // the great-circle pair is chosen; "RL" otherwise
    bool ckMeter = false;
    int cbFromDatum = 1;     // list items: datum type - 1 (item 1 is WGS 84)
    int cbToDatum = 1;
    double departure = 0;    // date values (days since 30 December 1899, fraction = time of day)
    double arrival = 0;
};

class MarCalcModel {
public:
    MarCalcFields f;
    GeoPoint FromPosition;   // WGS 84
    GeoPoint ToPosition;
    GeoPoint FromEntered;    // as typed, in the From / To datum
    GeoPoint ToEntered;
    double Bearing = 0;      // degrees, the course the To calculation uses
    double Distance = 0;     // NM

    void ReadPositions();
    // The first of the From and/or To fields that gives no position, named, with why; empty when all give
    // one.
    [[nodiscard]] std::string PositionsProblem(bool from, bool to) const;
    // A position between the datum of one list (From or To) and WGS 84.
    [[nodiscard]] GeoPoint ConvertDatum(GeoPoint position, bool toWgs84, bool fromList) const;
    // Both refuse positions that are not complete (PositionsProblem), and CalculateTo also a distance or
    // course that is no number (PairProblem): false, LastError says which field and why, and no field,
    // distance or course changes.
    bool CalculateDistance();
    bool CalculateTo();
    std::string LastError;
    // The first of the chosen pair's distance and course that gives no number, named, with why; empty when
    // both give one.
    [[nodiscard]] std::string PairProblem() const;
    // Why the typed speed gives no number, empty when it does (blank reads 0: the time shows dots).
    [[nodiscard]] std::string SpeedProblem() const;
    // Distance and Bearing from the chosen pair's fields, as the texts stand.
    void ReadSelectedPair();
    void RefreshTime();
    // The arrival from the departure, and the departure from the arrival.
    void ArrivalFromDeparture();
    void DepartureFromArrival();
    // The typed speed as read (0 when it does not parse) and as the time group uses it (0.0001 kn when not
    // above 0).
    [[nodiscard]] double TypedSpeed() const;
    [[nodiscard]] double SpeedForTime() const;
    // Writes a position (engine units, no datum change) into the From or To fields.
    void SetFromFields(GeoPoint position);
    void SetToFields(GeoPoint position);
};

}  // namespace orveld
