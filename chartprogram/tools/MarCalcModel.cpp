/*
 * Turns the typed texts of the page into positions, distances, courses and times, and writes the
 * results back as texts. Both calculations first check the fields they depend on, then read them,
 * shift the positions to WGS 84, compute, and fill the result fields. The fields in f are the
 * shared state: Distance and Bearing are taken from the texts of the chosen pair, never straight
 * from the geodesy results. The time group works from Distance, so the pair has to be read before
 * RefreshTime runs.
 */
#include "chartprogram/tools/MarCalcModel.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/userobjects/EditorText.h"
#include "platform/geodesy/GeodeticDatum.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace {

// snprintf returns the length the full text would have had, so the count is capped at 63, the
// characters that fit before the terminating zero.
std::string printf1(const char* format, double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1))) : std::string();
}

// substr throws when the start lies beyond the end; a field that is too short gives an empty part
// here instead.
std::string_view part(std::string_view text, std::size_t from, std::size_t count) {
    if (from >= text.size()) return {};
    return text.substr(from, count);
}

// Brings a negative angle into the compass range: -45 degrees becomes 315.
double degreesOfCourse(double radians) {
    double d = rad2deg(radians);
    if (d < 0) d += 360.0;
    return d;
}

}  // namespace

std::string LatLonText(std::int32_t engineUnits, bool longitude) {
    char text[kLatLonTextSize];
    FormatLatLon(engineToRecordUnits(engineUnits), text, longitude);
    return text;
}

std::string FormatPositionField(std::int32_t engineUnits, bool longitude) {
    std::string s = LatLonText(engineUnits, longitude);
    // The mask has no blank after the degree sign: its runs of digits take FormatLatLon's digits.
    const std::size_t degree = s.find('\xB0');
    // Without this erase the minutes would start at index 5 and the hemisphere letter would stand
    // at index 13, while ReadPositionField and PositionFieldProblem look for them at 4 and 12.
    if (degree != std::string::npos && degree + 1 < s.size() && s[degree + 1] == ' ') s.erase(degree + 1, 1);
    return s;
}

// The sign is applied last, to degrees and minutes together: " 59°30.000' S" gives 59 + 30/60 =
// 59.5, then -59.5 in engine units.
std::int32_t ReadPositionField(std::string_view field, bool longitude) {
    const double degrees = LeadingNumber(longitude ? part(field, 0, 3) : part(field, 1, 2));
    const double minutes = LeadingNumber(part(field, 4, 6));
    std::int32_t value = deg2nrm(degrees + minutes / 60.0);
    if (field.size() >= 13 && field[12] == (longitude ? 'W' : 'S')) value = -value;
    return value;
}

std::string PositionFieldProblem(std::string_view field, bool longitude) {
    // " dd\xB0mm.mmm' H" or "ddd\xB0mm.mmm' H": the digits stand at fixed places.
    const std::size_t firstDegree = longitude ? 0 : 1;
    // Checks the places from `from` up to but not including `to`; a field that ends too early
    // counts as incomplete.
    const auto digits = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (i >= field.size() || field[i] < '0' || field[i] > '9') return false;
        return true;
    };
    if (!digits(firstDegree, 3)) return "the degrees are not complete";
    if (!digits(4, 6) || !digits(7, 10) || field[6] != '.') return "the minutes are not complete";
    // The digit checks above have to come first: they guarantee at least ten characters, so these
    // substr calls cannot throw.
    const int degrees = std::atoi(std::string(field.substr(firstDegree, 3 - firstDegree)).c_str());
    const double minutes = std::atof(std::string(field.substr(4, 6)).c_str());
    if (minutes >= 60.0) return "the minutes are 60 or more";
    const int limit = longitude ? 180 : 90;
    // The limit itself is allowed, but nothing past it: 180°00.000' passes and 180°00.001' is
    // refused.
    if (degrees > limit || (degrees == limit && minutes > 0)) return longitude ? "the longitude is beyond 180\xB0" : "the latitude is beyond 90\xB0";
    const char hemisphere = field.size() >= 13 ? field[12] : ' ';
    const bool known = longitude ? (hemisphere == 'E' || hemisphere == 'W') : (hemisphere == 'N' || hemisphere == 'S');
    if (!known) return longitude ? "the hemisphere is not E or W" : "the hemisphere is not N or S";
    return {};
}

// Blanks around the number are ignored, blanks inside it are not. A minus sign counts as a foreign
// character, so no lower limit has to be tested, and the maximum itself is still accepted.
std::string NumberFieldProblem(std::string_view text, double maximum) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    const std::string_view number = text.substr(first, last - first + 1);
    int digits = 0, points = 0;
    for (const char c : number) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return "\"" + std::string(number) + "\" is not a number";
    }
    if (digits == 0 || points > 1) return "\"" + std::string(number) + "\" is not a number";
    const double value = std::atof(std::string(number).c_str());
    if (value > maximum) return "\"" + std::string(number) + "\" is above " + printf1("%g", maximum);
    return {};
}

double ReadDistanceField(std::string_view text, bool meter) {
    double value = LeadingNumber(text);
    if (!meter) return value;
    // "%.f." is the kilometre display: read it as kilometres, so the distance stays right.
    std::size_t end = text.find_last_not_of(' ');
    // Trailing blanks are skipped before looking for the full stop. "185." is read as 185 km,
    // 185000 m or about 99.9 NM, while "185" is 185 m or about 0.1 NM.
    if (end != std::string_view::npos && text[end] == '.') value *= 1000.0;
    return value / static_cast<double>(kToolMetresPerNm);
}

// The corrections come in seconds of arc, hence the division by 3600; they are added on the way to
// WGS 84 and subtracted on the way back. They are computed at the position passed in, whichever
// datum that is in, so going there and back is close but not exact. x is the longitude and y the
// latitude.
GeoPoint MarCalcModel::ConvertDatum(GeoPoint position, bool toWgs84, bool fromList) const {
    double lat = deg2rad(nrm2deg(position.y));
    double lon = deg2rad(nrm2deg(position.x));
    const int type = (fromList ? f.cbFromDatum : f.cbToDatum) + 1;
    double dLat = 0, dLon = 0;
    if (type == kDatumTypeWgs72) (void)CalcCorrections_WGS72_WGS84(lat, lon, &dLat, &dLon);
    else (void)CalcCorrections(type, lat, lon, &dLat, &dLon);
    const double sign = toWgs84 ? 1.0 : -1.0;
    lat += sign * deg2rad(dLat / 3600.0);
    lon += sign * deg2rad(dLon / 3600.0);
    return GeoPoint{deg2nrm(rad2deg(lon)), deg2nrm(rad2deg(lat))};
}

// Refreshes the entered and the WGS 84 positions of both ends together. It does not check the
// texts, so callers run PositionsProblem first.
void MarCalcModel::ReadPositions() {
    FromEntered = GeoPoint{ReadPositionField(f.edFromLon, true), ReadPositionField(f.edFromLat, false)};
    FromPosition = ConvertDatum(FromEntered, true, true);
    ToEntered = GeoPoint{ReadPositionField(f.edToLon, true), ReadPositionField(f.edToLat, false)};
    ToPosition = ConvertDatum(ToEntered, true, false);
}

std::string MarCalcModel::PositionsProblem(bool from, bool to) const {
    struct Field {
        const std::string& text;
        bool longitude;
        const char* name;
    };
    const Field fields[] = {{f.edFromLat, false, "From latitude"}, {f.edFromLon, true, "From longitude"},
                            {f.edToLat, false, "To latitude"}, {f.edToLon, true, "To longitude"}};
    // The table lists From at 0 and 1 and To at 2 and 3, so the two flags select one continuous
    // run: From alone is 0 to 1, To alone 2 to 3, both 0 to 3, neither an empty loop.
    for (std::size_t i = from ? 0 : 2; i < (to ? 4u : 2u); ++i) {
        const Field& field = fields[i];
        if (std::string why = PositionFieldProblem(field.text, field.longitude); !why.empty())
            return std::string("The ") + field.name + " is no position: " + why + ".";
    }
    return {};
}

// Only the pair chosen by rbGC is examined; a bad text in the other pair does not block
// CalculateTo. The distance limit applies to the number as typed, before any unit conversion.
std::string MarCalcModel::PairProblem() const {
    const std::string& distance = f.rbGC ? f.edGcDst : f.edLoxDst;
    const std::string& course = f.rbGC ? f.edGcBrg : f.edLoxBrg;
    if (std::string why = NumberFieldProblem(distance, 1e9); !why.empty())
        return "The distance is no number: " + why + ". Type it in " + (f.ckMeter ? "metres" : "nautical miles") + ", e.g. 10.5.";
    if (std::string why = NumberFieldProblem(course, 360.0); !why.empty())
        return "The course is no number: " + why + ". Type it in degrees from 0 to 360, e.g. 045.0.";
    return {};
}

// RefreshTime does not call this check; it works with whatever LeadingNumber makes of the speed
// text.
std::string MarCalcModel::SpeedProblem() const {
    if (std::string why = NumberFieldProblem(f.edSpeed, 1e6); !why.empty())
        return "The speed is no number: " + why + ". Type it in knots, e.g. 12.5.";
    return {};
}

void MarCalcModel::ReadSelectedPair() {
    Distance = ReadDistanceField(f.rbGC ? f.edGcDst : f.edLoxDst, f.ckMeter);
    Bearing = LeadingNumber(f.rbGC ? f.edGcBrg : f.edLoxBrg);
}

bool MarCalcModel::CalculateDistance() {
    LastError = PositionsProblem(true, true);
    if (!LastError.empty()) return false;
    ReadPositions();
    double gcDist = 0, gcRad = 0, rlDist = 0, rlRad = 0;
    (void)InvPosComputation(FromPosition, ToPosition, &gcDist, &gcRad);
    (void)RL_InvPosComputation(FromPosition, ToPosition, &rlDist, &rlRad);
    const double gcCourse = degreesOfCourse(gcRad);
    const double rlCourse = degreesOfCourse(rlRad);
    if (!f.ckMeter) {
        // The rhumb-line distance picks the format for both fields, so the two show the same
        // number of decimals: 12.3456 gives "12.346", 123.456 gives "123.46" and 1234.56 gives
        // "1234.6".
        const char* format = rlDist > 10000 ? "%0.f" : rlDist > 1000 ? "%.1f" : rlDist > 100 ? "%.2f" : "%.3f";
        f.edLoxDst = printf1(format, rlDist);
        f.edGcDst = printf1(format, gcDist);
    } else {
        const double metres = static_cast<double>(kToolMetresPerNm);
        const double rlMetres = rlDist * metres, gcMetres = gcDist * metres;
        // Again the rhumb line decides for both, so the pair never mixes metres and kilometres.
        // 150000 m is written as "150."; the full stop is what makes ReadDistanceField multiply by
        // 1000 again.
        if (rlMetres > 100000) {
            f.edLoxDst = printf1("%.f.", rlMetres * 0.001);
            f.edGcDst = printf1("%.f.", gcMetres * 0.001);
        } else {
            f.edLoxDst = printf1("%.f", rlMetres);
            f.edGcDst = printf1("%.f", gcMetres);
        }
    }
    // Zero-padded to three digits before the point: 7.5 becomes "007.5". A course of 359.96 rounds
    // to "360.0", which PairProblem still accepts.
    f.edGcBrg = printf1("%05.1f", gcCourse);
    f.edLoxBrg = printf1("%05.1f", rlCourse);
    // The return course is the reverse of the rhumb line, whose course is constant: 200 gives 380,
    // then 020.0.
    double back = rlCourse + 180.0;
    if (back >= 360.0) back -= 360.0;
    f.edRetBrg = printf1("%05.1f", back);
    // Reads back the rounded texts just written, so Distance and Bearing match what is shown and
    // what a following CalculateTo would use.
    ReadSelectedPair();
    RefreshTime();
    return true;
}

// The To fields are not checked because they are the result. ReadPositions still reads them, but
// ToPosition and ToEntered are both overwritten below.
bool MarCalcModel::CalculateTo() {
    LastError = PositionsProblem(true, false);
    if (LastError.empty()) LastError = PairProblem();
    if (!LastError.empty()) return false;
    ReadPositions();
    ReadSelectedPair();
    const double course = deg2rad(Bearing);
    if (f.rbGC) (void)DirPosComputation(FromPosition, &ToPosition, course, Distance);
    else (void)RL_DirPosComputation(FromPosition, &ToPosition, course, Distance);
    // The result is in WGS 84 and has to go back to the datum of the To list before it is shown.
    ToEntered = ConvertDatum(ToPosition, false, false);
    f.edToLat = FormatPositionField(ToEntered.y, false);
    f.edToLon = FormatPositionField(ToEntered.x, true);
    RefreshTime();
    return true;
}

double MarCalcModel::TypedSpeed() const { return LeadingNumber(f.edSpeed); }

// Keeps the divisions in the time group away from zero: 10 NM without a speed becomes 100000
// hours, not infinity.
double MarCalcModel::SpeedForTime() const {
    const double speed = TypedSpeed();
    return speed > 0 ? speed : 0.0001;
}

// The duration gets the speed as typed, so a zero stays visible to FormatDuration, whereas the
// arrival uses the SpeedForTime floor. The departure is kept and the arrival is overwritten.
void MarCalcModel::RefreshTime() {
    char text[kDurationTextSize];
    FormatDuration(static_cast<float>(Distance), static_cast<float>(TypedSpeed()), text, false);
    f.edDistTime = text;
    ArrivalFromDeparture();
}

// NM divided by knots gives hours, and 24 turns them into days: 24 NM at 10 kn adds 0.1 day.
void MarCalcModel::ArrivalFromDeparture() { f.arrival = f.departure + Distance / SpeedForTime() / 24.0; }

void MarCalcModel::DepartureFromArrival() { f.departure = f.arrival - Distance / SpeedForTime() / 24.0; }

// Changes the texts only; FromEntered and FromPosition keep their old values until the next
// ReadPositions.
void MarCalcModel::SetFromFields(GeoPoint position) {
    f.edFromLat = FormatPositionField(position.y, false);
    f.edFromLon = FormatPositionField(position.x, true);
}

void MarCalcModel::SetToFields(GeoPoint position) {
    f.edToLat = FormatPositionField(position.y, false);
    f.edToLon = FormatPositionField(position.x, true);
}

}  // namespace orveld
