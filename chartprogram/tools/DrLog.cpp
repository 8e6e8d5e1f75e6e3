/*
 * Builds one dead-reckoning log entry as text, seals it with a checksum and appends it to the file
 * of its ship-time day. ComposeDrLogEntry grows two strings side by side, the visible text and the
 * seal text, so a change to a sealed field or its format also changes the seal. AppendDrLogEntry
 * converts the line ends only after sealing.
 */
#include "chartprogram/tools/DrLog.h"

#include "chartprogram/common/Crc32.h"
#include "chartprogram/tools/MarCalcModel.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace orveld {

namespace {

std::string latLonText(std::int32_t engineUnits, bool longitude) { return LatLonText(engineUnits, longitude); }

// snprintf returns the length the full text would have had, so the minimum keeps the copy inside
// the buffer; longer text is cut at 511 characters, and a formatting error gives an empty string.
template <typename... Args>
std::string format(const char* f, Args... args) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, f, args...);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

std::string general(double value) { return format("%.15g", value); }

}  // namespace

const char* DrLogEventText(int event) {
    switch (event) {
    case 1: return "Manual positioned EP symbol";
    case 2: return "EP symbol selected DR start";
    case 3: return "Auto DR start from LOP's";
    case 4: return "DR cancelled";
    default: return "";
    }
}

// The month counts from 0, hence the + 1: year 2024, month 2, day 5 gives DR240305.txt.
std::filesystem::path DrLogPath(const ShipTimeRecord& t) {
    return os::mapPath(format("Log\\DR%02d%02d%02d.txt", t.year % 100, t.month + 1, t.dayOfMonth));
}

std::uint32_t DrLogSeal(const std::string& sealText) {
    std::uint32_t value = kDrLogSealStart;
    // The cast keeps the degree sign's byte 0xB0 from turning negative where char is signed.
    for (const char c : sealText) value = Crc32Update(static_cast<std::uint8_t>(c), value);
    return value;
}

std::string ComposeDrLogEntry(const DrLogEntry& e) {
    const ShipTimeRecord& t = e.time;
    std::string text;
    const std::string eventLine = format("%s %02d.%02d.%02d  %02d:%02d\n", DrLogEventText(e.event), t.dayOfMonth,
                                         t.month + 1, t.year % 100, t.hour, t.minute);
    std::string seal = eventLine;
    text += eventLine;
    const std::string lat = latLonText(e.position.y, false), lon = latLonText(e.position.x, true);
    // The blank after \xB0 also ends the hex escape; a hex digit directly behind it would be read
    // as part of the escape. The course is padded to three whole digits, 7.5 as 007.5.
    text += format(e.event == 4 ? "DR      %s   %s   COG:%05.1f\xB0   SOG:%.1fkn\n" : "EP      %s   %s   COG:%05.1f\xB0   SOG:%.1fkn\n",
                   lat.c_str(), lon.c_str(), e.cog, e.sog);
    seal += lat + lon + general(e.cog) + general(e.sog);
    if (e.event == 1 || e.event == 3) {
        for (const DrLogLine& l : e.lines) {
            const std::string la = latLonText(l.anchor.y, false), lo = latLonText(l.anchor.x, true);
            text += format("%s   %s   %s   %s   age: %s min.\n", l.label.c_str(), la.c_str(), lo.c_str(), l.value.c_str(),
                           l.age.c_str());
            seal += la + lo;
        }
    }
    if (e.event == 4) {
        const std::string la = latLonText(e.gps.y, false), lo = latLonText(e.gps.x, true);
        text += format("GPS     %s   %s\n", la.c_str(), lo.c_str());
        seal += la + lo;
    }
    // The seal is printed without leading zeros, so it can be shorter than eight digits.
    text += format("%X\n\n", DrLogSeal(seal));
    return text;
}

bool AppendDrLogEntry(const DrLogEntry& entry, std::string* error) {
    const std::filesystem::path file = DrLogPath(entry.time);
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the file below cannot be opened.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string bytes;
    for (const char c : ComposeDrLogEntry(entry)) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    // Binary mode stops the Windows runtime from expanding the LF of each CR LF a second time.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) {
        if (error) *error = "cannot open " + file.string();
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test lets a write error that buffering would hide until closing still be
    // returned.
    out.flush();
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace orveld
