// The records of the object database as they are stored: byte arrays with typed accessors at fixed
// offsets (little-endian integers; positions in 1/600000 degree, north and east positive; times in
// seconds since 1970 UTC; texts 8-bit, zero-ended when shorter than their field). Bytes 0-1 of every
// record are 0.
//   UserObjectRecord  64 bytes, objects set "Data_A\id": one object (track, route, line or area,
//                     symbol, circle, rectangle, measured line, line, route index line).
//   UserPointRecord   38 bytes, points set "Data_A\point": one point of an object; track points and
//                     route points give some fields their own meaning (both names are offered).
//   UserInfoRecord    variable, info set "Data_A\info": an 8-byte fixed part and a zero-ended text of
//                     at most 4800 bytes with its zero.
// The AIS data set's 84-byte record is read and written through AisInfoDatabase (TargetInterfaces.h).
//
// Thread safety: plain values.
//
// Example:
//   orveld::UserObjectRecord r;
//   r.setKind(orveld::kObjectTrack);
//   r.setId(1001);
//   r.setFirstLatitude(35943210);
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace orveld {

// Object kinds (the objects record's kind field).
inline constexpr std::uint16_t kObjectTrack = 1;
inline constexpr std::uint16_t kObjectRoute = 2;
inline constexpr std::uint16_t kObjectLineOrArea = 3;
inline constexpr std::uint16_t kObjectSymbol = 5;
inline constexpr std::uint16_t kObjectCircle = 6;
inline constexpr std::uint16_t kObjectRectangle = 7;
inline constexpr std::uint16_t kObjectMeasuredLine = 8;
inline constexpr std::uint16_t kObjectLine = 9;
inline constexpr std::uint16_t kObjectIndexLine = 10;   // parallel index line of a route waypoint

inline constexpr int kInfoTextLimit = 4800;               // a stored text with its zero
inline constexpr int kInfoFixedPart = 8;
inline constexpr double kRecordUnitsPerDegree = 600000.0;

// Fixed-size record bytes with little-endian field access.
template <std::size_t N>
struct RecordBytes {
    static constexpr std::size_t kSize = N;
    std::array<std::uint8_t, N> bytes{};

    template <class T>
    [[nodiscard]] T get(std::size_t offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T v{};
        if (offset + sizeof(T) <= N) std::memcpy(&v, bytes.data() + offset, sizeof(T));
        return v;
    }
    template <class T>
    void set(std::size_t offset, T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (offset + sizeof(T) <= N) std::memcpy(bytes.data() + offset, &value, sizeof(T));
    }
    // Text of a field: up to its first zero byte or the field's end.
    [[nodiscard]] std::string text(std::size_t offset, std::size_t size) const {
        if (offset >= N) return {};
        size = std::min(size, N - offset);
        const auto* p = reinterpret_cast<const char*>(bytes.data() + offset);
        return std::string(p, strnlen(p, size));
    }
    // Stores at most size bytes of value and zero-fills the rest of the field.
    void setText(std::size_t offset, std::size_t size, std::string_view value) {
        if (offset >= N) return;
        size = std::min(size, N - offset);
        const std::size_t n = std::min(size, value.size());
        std::memcpy(bytes.data() + offset, value.data(), n);
        std::memset(bytes.data() + offset + n, 0, size - n);
    }
    void clear() { bytes.fill(0); }
    [[nodiscard]] std::span<std::uint8_t> span() { return bytes; }
    [[nodiscard]] std::span<const std::uint8_t> span() const { return bytes; }
    friend bool operator==(const RecordBytes&, const RecordBytes&) = default;
};

struct UserObjectRecord : RecordBytes<64> {
    [[nodiscard]] std::uint16_t kind() const { return get<std::uint16_t>(2); }
    void setKind(std::uint16_t v) { set(2, v); }
    [[nodiscard]] std::uint32_t id() const { return get<std::uint32_t>(4); }
    void setId(std::uint32_t v) { set(4, v); }
    [[nodiscard]] std::int32_t firstLatitude() const { return get<std::int32_t>(8); }
    void setFirstLatitude(std::int32_t v) { set(8, v); }
    [[nodiscard]] std::int32_t firstLongitude() const { return get<std::int32_t>(12); }
    void setFirstLongitude(std::int32_t v) { set(12, v); }
    // Last point of a track; the second position of kinds 6 to 10.
    [[nodiscard]] std::int32_t lastLatitude() const { return get<std::int32_t>(16); }
    void setLastLatitude(std::int32_t v) { set(16, v); }
    [[nodiscard]] std::int32_t lastLongitude() const { return get<std::int32_t>(20); }
    void setLastLongitude(std::int32_t v) { set(20, v); }
    // Creation time; for kind 10 the id of the owning route.
    [[nodiscard]] std::uint32_t creationTime() const { return get<std::uint32_t>(24); }
    void setCreationTime(std::uint32_t v) { set(24, v); }
    [[nodiscard]] std::uint32_t owningRouteId() const { return get<std::uint32_t>(24); }
    void setOwningRouteId(std::uint32_t v) { set(24, v); }
    // Colour and style (100 and more: the type less 100 for colours and filters); 30 a route whose length
    // is in whole NM, 27 and 28 routes of the route replication; for kind 10 the waypoint's wp_number.
    [[nodiscard]] std::uint16_t type() const { return get<std::uint16_t>(28); }
    void setType(std::uint16_t v) { set(28, v); }
    [[nodiscard]] std::uint16_t waypointNumber() const { return get<std::uint16_t>(28); }
    void setWaypointNumber(std::uint16_t v) { set(28, v); }
    // 0.1 NM (tracks, lines, routes; a route of type 30 in whole NM).
    [[nodiscard]] std::uint16_t length() const { return get<std::uint16_t>(30); }
    void setLength(std::uint16_t v) { set(30, v); }
    // Number of points; for symbols the symbol code.
    [[nodiscard]] std::uint16_t pointCount() const { return get<std::uint16_t>(32); }
    void setPointCount(std::uint16_t v) { set(32, v); }
    [[nodiscard]] std::uint16_t symbolCode() const { return get<std::uint16_t>(32); }
    void setSymbolCode(std::uint16_t v) { set(32, v); }
    [[nodiscard]] std::string name() const { return text(34, 30); }
    void setName(std::string_view v) { setText(34, 30, v); }
};

struct UserPointRecord : RecordBytes<38> {
    [[nodiscard]] std::uint32_t owner() const { return get<std::uint32_t>(2); }
    void setOwner(std::uint32_t v) { set(2, v); }
    // Track points from 1; route waypoints 1-500, critical points 501-549.
    [[nodiscard]] std::uint16_t sequence() const { return get<std::uint16_t>(6); }
    void setSequence(std::uint16_t v) { set(6, v); }
    [[nodiscard]] std::int32_t latitude() const { return get<std::int32_t>(8); }
    void setLatitude(std::int32_t v) { set(8, v); }
    [[nodiscard]] std::int32_t longitude() const { return get<std::int32_t>(12); }
    void setLongitude(std::int32_t v) { set(12, v); }
    [[nodiscard]] std::uint32_t time() const { return get<std::uint32_t>(16); }
    void setTime(std::uint32_t v) { set(16, v); }

    // Offset 20. Track: speed over ground, 0.1 kn. Route: lane of the leg that starts here in stored
    // order, 0.01 NM; critical point: its distance back from the reference waypoint, 0.01 NM.
    [[nodiscard]] std::uint16_t speedOverGround10() const { return get<std::uint16_t>(20); }
    void setSpeedOverGround10(std::uint16_t v) { set(20, v); }
    [[nodiscard]] std::uint16_t lane() const { return get<std::uint16_t>(20); }
    void setLane(std::uint16_t v) { set(20, v); }
    // Offset 22. Track: course over ground, 0.1 degree. Route point 1: the safety stamp; critical
    // point: the reference waypoint's place in stored order.
    [[nodiscard]] std::uint16_t courseOverGround10() const { return get<std::uint16_t>(22); }
    void setCourseOverGround10(std::uint16_t v) { set(22, v); }
    [[nodiscard]] std::uint16_t safetyStamp() const { return get<std::uint16_t>(22); }
    void setSafetyStamp(std::uint16_t v) { set(22, v); }
    [[nodiscard]] std::uint16_t referencePlace() const { return get<std::uint16_t>(22); }
    void setReferencePlace(std::uint16_t v) { set(22, v); }
    // Offset 24. Track: water temperature, 0.01 degree C. Route: delay, minutes.
    [[nodiscard]] std::int16_t waterTemperature100() const { return get<std::int16_t>(24); }
    void setWaterTemperature100(std::int16_t v) { set(24, v); }
    [[nodiscard]] std::int16_t delay() const { return get<std::int16_t>(24); }
    void setDelay(std::int16_t v) { set(24, v); }
    // Offset 26. Track: depth, 0.1 m. Route: turn radius, 0.01 NM (point 1: the route's default).
    [[nodiscard]] std::uint16_t depth10() const { return get<std::uint16_t>(26); }
    void setDepth10(std::uint16_t v) { set(26, v); }
    [[nodiscard]] std::uint16_t turnRadius() const { return get<std::uint16_t>(26); }
    void setTurnRadius(std::uint16_t v) { set(26, v); }
    // Offset 28. Track: depth again. Route: route-check flags of the leg (low byte).
    [[nodiscard]] std::uint16_t depthAgain10() const { return get<std::uint16_t>(28); }
    void setDepthAgain10(std::uint16_t v) { set(28, v); }
    [[nodiscard]] std::uint16_t checkFlags() const { return get<std::uint16_t>(28); }
    void setCheckFlags(std::uint16_t v) { set(28, v); }
    // Offset 30. Track: true wind speed x 100 (m/s). Route: speed of the leg, 0.1 kn.
    [[nodiscard]] std::uint16_t windSpeed100() const { return get<std::uint16_t>(30); }
    void setWindSpeed100(std::uint16_t v) { set(30, v); }
    [[nodiscard]] std::uint16_t legSpeed() const { return get<std::uint16_t>(30); }
    void setLegSpeed(std::uint16_t v) { set(30, v); }
    // Offset 32. Track: true wind direction, 0.1 degree. Route: kind of the leg (low byte).
    [[nodiscard]] std::uint16_t windDirection10() const { return get<std::uint16_t>(32); }
    void setWindDirection10(std::uint16_t v) { set(32, v); }
    [[nodiscard]] std::uint16_t legKind() const { return get<std::uint16_t>(32); }
    void setLegKind(std::uint16_t v) { set(32, v); }
    // Offset 34. Track: 1 when an event mark was set. Route point 1: default lane; other points:
    // critical-point type.
    [[nodiscard]] std::int16_t eventMark() const { return get<std::int16_t>(34); }
    void setEventMark(std::int16_t v) { set(34, v); }
    [[nodiscard]] std::int16_t defaultLane() const { return get<std::int16_t>(34); }
    void setDefaultLane(std::int16_t v) { set(34, v); }
    [[nodiscard]] std::int16_t criticalType() const { return get<std::int16_t>(34); }
    void setCriticalType(std::int16_t v) { set(34, v); }
    // Offset 36. Route point 1: default speed; other points: critical-point value; first point of a
    // closed area (kind 3): 9999.
    [[nodiscard]] std::int16_t defaultSpeed() const { return get<std::int16_t>(36); }
    void setDefaultSpeed(std::int16_t v) { set(36, v); }
    [[nodiscard]] std::int16_t criticalValue() const { return get<std::int16_t>(36); }
    void setCriticalValue(std::int16_t v) { set(36, v); }
    [[nodiscard]] std::int16_t areaMark() const { return get<std::int16_t>(36); }
    void setAreaMark(std::int16_t v) { set(36, v); }
};

inline constexpr std::int16_t kClosedAreaMark = 9999;

// The info record buffer: the fixed part and room for the longest text with its zero. `length` is the
// stored record's length (text with its zero plus 8).
struct UserInfoRecord : RecordBytes<kInfoFixedPart + kInfoTextLimit> {
    std::size_t length = kInfoFixedPart;

    [[nodiscard]] std::uint32_t owner() const { return get<std::uint32_t>(2); }
    void setOwner(std::uint32_t v) { set(2, v); }
    [[nodiscard]] std::uint16_t sequence() const { return get<std::uint16_t>(6); }
    void setSequence(std::uint16_t v) { set(6, v); }
    // The text up to its zero or the record's end.
    [[nodiscard]] std::string infoText() const {
        const std::size_t end = std::min(length, kSize);
        return end > kInfoFixedPart ? text(kInfoFixedPart, end - kInfoFixedPart) : std::string();
    }
    // Stores the text with its zero, cut to kInfoTextLimit bytes with the zero; sets length.
    void setInfoText(std::string_view value) {
        const std::size_t n = std::min<std::size_t>(value.size(), kInfoTextLimit - 1);
        std::memcpy(bytes.data() + kInfoFixedPart, value.data(), n);
        bytes[kInfoFixedPart + n] = 0;
        length = kInfoFixedPart + n + 1;
    }
    // Binary contents (the met/hydro block): stored as given, cut to the record's room.
    void setInfoBytes(std::span<const std::uint8_t> value) {
        const std::size_t n = std::min<std::size_t>(value.size(), kInfoTextLimit);
        std::memcpy(bytes.data() + kInfoFixedPart, value.data(), n);
        length = kInfoFixedPart + n;
    }
    [[nodiscard]] std::span<const std::uint8_t> stored() const { return {bytes.data(), std::min(length, kSize)}; }
};

// A position in record units (1/600000 degree, truncated toward zero; a value within kRecordUnitSnap of a
// whole unit is that unit, so a position that passed through the chart engine's units keeps its value)
// and back.
inline constexpr double kRecordUnitSnap = 0.03;
[[nodiscard]] std::int32_t degreesToRecordUnits(double degrees);
[[nodiscard]] double recordUnitsToDegrees(std::int32_t units);

}  // namespace orveld
