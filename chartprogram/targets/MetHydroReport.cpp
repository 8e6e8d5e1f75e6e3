/*
 * Reads a station's stored weather block from the info set and turns its raw bytes into labelled
 * text rows. Each quantity has its own limit that marks it as not available, and such a quantity
 * gets no row. The two halves meet only in the fixed-size block, so the row builder needs no
 * database. The age function works on day and hour numbers alone.
 */
#include "chartprogram/targets/MetHydroReport.h"

#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/targets/TargetTexts.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"

#include <algorithm>
#include <cstring>

namespace orveld {

namespace {

constexpr std::size_t kInfoReadLimit = 4808;

// Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
int u16(std::span<const std::uint8_t, kMetHydroBlockSize> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

std::string degrees(int v) { return std::to_string(v) + kDegreeSuffix; }
// The offset is in raw steps of a tenth and allows negative values: air temperature 550 with
// offset 600 gives -5.0.
std::string tenths(int v, int offset, const char* unit) { return Format("%.1f %s", (v - offset) * 0.1, unit); }

const char* const kTrendTexts[3] = {"steday", "decreasing", "increasing"};
const char* const kPrecipitationTexts[7] = {"liquid", "frozen", "freezing", "liquid/frozen", "liquid/freezing",
                                            "frozen/freezing", "liq./frozen/freezing"};

}  // namespace

std::vector<MetHydroRow> MetHydroRows(std::span<const std::uint8_t, kMetHydroBlockSize> b) {
    std::vector<MetHydroRow> rows;
    // The time row doesn't depend on any limit, so the result is never empty and row 0 is always
    // the date.
    rows.push_back({"Date and time UTC", Format("%d. %02d:%02d", b[0], b[1], b[2])});
    // The value argument is built before add tests the flag, even for a row that is then dropped.
    // Table lookups therefore need their own range check at the call, or they would read past the
    // table.
    auto add = [&rows](bool available, const char* label, std::string value) {
        if (available) rows.push_back({label, std::move(value)});
    };
    // The literal is split because the hex escape would otherwise take the C as a further digit.
    const std::string degC = "\xB0" "C";
    add(b[30] < 127, "Avg. wind speed", std::to_string(b[30]) + " kt");
    add(b[31] < 127, "Wind gust", std::to_string(b[31]) + " kt");
    add(u16(b, 4) < 511, "Wind direction", degrees(u16(b, 4)));
    add(u16(b, 6) < 511, "Gust direction", degrees(u16(b, 6)));
    add(u16(b, 8) < 2047, "Air temperature", tenths(u16(b, 8), 600, degC.c_str()));
    add(b[32] < 127, "Rel. humidity", std::to_string(b[32]) + " %");
    add(u16(b, 10) < 1023, "Dewpoint", tenths(u16(b, 10), 200, degC.c_str()));
    // The raw value counts from 800 hPa, so 213 shows as 1013 hPa.
    add(u16(b, 12) < 511, "Air pressure", std::to_string(u16(b, 12) + 800) + " hPa");
    add(b[33] < 3, "Pressure trend", b[33] < 3 ? std::string(" ") + kTrendTexts[b[33]] : std::string());
    add(b[34] != 255, "Visibility", tenths(b[34], 0, "NM"));
    add(u16(b, 14) < 511, "Water level", tenths(u16(b, 14), 100, "m"));
    add(b[35] < 3, "Tide trend", b[35] < 3 ? kTrendTexts[b[35]] : "");
    add(b[36] != 255, "Current", tenths(b[36], 0, "kt"));
    add(u16(b, 18) < 511, "Current dir.", degrees(u16(b, 18)));
    add(b[37] != 255, "Current 2", tenths(b[37], 0, "kt"));
    add(u16(b, 16) < 511, "Current 2 dir.", degrees(u16(b, 16)));
    add(b[38] < 31, "Cur.2 level", std::to_string(b[38]) + " m");
    add(b[39] != 255, "Current 3", tenths(b[39], 0, "kt"));
    add(u16(b, 20) < 511, "Cur.3 dir.", degrees(u16(b, 20)));
    add(b[40] < 31, "Cur.3 level", std::to_string(b[40]) + " m");
    add(b[41] != 255, "Wave height", tenths(b[41], 0, "m"));
    add(b[42] < 63, "Wave periode", std::to_string(b[42]) + " sec");
    add(u16(b, 22) < 511, "Wave direction", degrees(u16(b, 22)));
    add(b[43] != 255, "Swell height", tenths(b[43], 0, "m"));
    add(b[44] < 63, "Swell periode", std::to_string(b[44]) + " sec");
    add(u16(b, 24) < 511, "Swell dir.", degrees(u16(b, 24)));
    add(b[45] < 15, "Sea state", std::to_string(b[45]) + " B");
    add(u16(b, 26) < 1023, "Water temp.", tenths(u16(b, 26), 100, degC.c_str()));
    add(b[46] < 7, "Precipitation", b[46] < 7 ? kPrecipitationTexts[b[46]] : "");
    add(u16(b, 28) < 511, "Salinity", Format("%.1f \xB0/oo", u16(b, 28) * 0.1));
    // Ice 2 ("not available" in the report's coding) adds the row without a text.
    add(b[47] < 3, "Ice", b[47] == 0 ? "No" : (b[47] == 1 ? "Yes" : ""));
    return rows;
}

int MetHydroReportAgeHours(int reportDay, int reportHour, int shipDayOfMonth, int currentHour) {
    // Days are compared only for being different, so a month's end needs no special case: a report
    // of day 31, 22 h, seen on day 1 at 3 h, gives 24 + 3 - 22 = 5.
    return (shipDayOfMonth != reportDay ? 24 : 0) + currentHour - reportHour;
}

bool ReadMetHydroBlock(std::int32_t stationMmsi, std::array<std::uint8_t, kMetHydroBlockSize>& block) {
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    // This keyed read comes first because the length query and the reread name no key; they refer
    // to the record just read.
    if (isam::IsamReadByKey(kInfoIndex, InfoKey(static_cast<std::uint32_t>(stationMmsi), 0), fixed) !=
        isam::status::kOk)
        return false;
    const std::int32_t length = std::min<std::int32_t>(isam::IsamVarLength(kInfoFile), kInfoReadLimit);
    // A record without anything after its fixed part holds no report.
    if (length <= static_cast<std::int32_t>(kInfoFixedPart)) return false;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
    std::size_t copied = 0;
    // The copied count is checked again, since the reread may deliver less than the length asked
    // for.
    if (isam::IsamRereadVar(kInfoFile, record, &copied) != isam::status::kOk || copied <= kInfoFixedPart)
        return false;
    // The caller's block is changed only from here on, so every false return leaves it as it was.
    block.fill(0);
    // The smaller count keeps the copy within both the bytes read and the block.
    const std::size_t n = std::min(copied - kInfoFixedPart, kMetHydroBlockSize);
    std::memcpy(block.data(), record.data() + kInfoFixedPart, n);
    return true;
}

}  // namespace orveld
