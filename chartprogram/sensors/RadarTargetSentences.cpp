/*
 * Turns radar text lines into target reports, label changes and own-ship values. Each parser
 * checks the line's shape, splits it at the commas and tests the fields with the validators before
 * it touches shared state, so a malformed text field leaves everything as it was. TTM and TTD both
 * end in a TargetReport for the store; TTD gets there through fragment collection per input and a
 * bit decoder. In TTD mode TLB hands label numbers to the connector, and ParseTTM asks the
 * connector which target a number stands for.
 */
#include "chartprogram/sensors/RadarTargetSentences.h"

#include "chartprogram/sensors/AisPayload.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace orveld {

namespace {

constexpr std::size_t kMaxLine = 77;
constexpr float kKilometresToNm = 0.53995680809021f;
constexpr float kStatuteMilesToNm = 0.8689762353897095f;
constexpr int kTtdRecordChars = 15;   // 90 bits
// 42 bits; records of this length are stepped over, not decoded.
constexpr int kTtdShortRecordChars = 7;

// Empty fields are kept, so "a,,b" gives three views and an empty line gives one; the parsers rely
// on this to find fields by position. The views point into the caller's text and are valid only as
// long as it is.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }

// The copy supplies the terminating zero that strtod needs and a view lacks. Text without a number
// would give 0, so fields are validated first.
double toDouble(std::string_view f) { return std::strtod(std::string(f).c_str(), nullptr); }
long toLong(std::string_view f, int base = 10) { return std::strtol(std::string(f).c_str(), nullptr, base); }

// Demands exactly one character: an empty field or "RT" fails against the letters "RT".
bool oneOf(std::string_view f, std::string_view letters) {
    return f.size() == 1 && letters.find(f[0]) != std::string_view::npos;
}

// A value of 10.0 with unit K becomes about 5.40 NM. Letters other than K and S leave the value as
// it is, so callers check the unit first.
float unitFactor(char unit) {
    if (unit == 'K') return kKilometresToNm;
    if (unit == 'S') return kStatuteMilesToNm;
    return 1.0f;
}

// The first character is left out of the search because a start sign such as '$' is itself
// reserved. The length test comes first and keeps substr(1) within the line.
bool lineShapeOk(std::string_view line, std::size_t minLength) {
    return line.size() >= minLength && line.size() <= kMaxLine && !HasReservedCharacters(line.substr(1));
}

// An empty time is accepted. Otherwise six digits must lead, and the seconds may carry a fraction:
// "235959.9" is read as 23, 59 and 59.9 and passes, while "235960" fails because 60.0 is excluded.
bool badTimeOfData(std::string_view f) {
    if (f.empty()) return false;
    if (f.size() < 6) return true;
    for (int i = 0; i < 6; ++i)
        if (!isDigit(f[i])) return true;
    const long hh = toLong(f.substr(0, 2)), mm = toLong(f.substr(2, 2));
    if (hh > 23 || mm > 59) return true;
    return IsBadDecimalInRange(f.substr(4), 0.0, 60.0);
}

}  // namespace

bool IsBadInteger(std::string_view f, bool allowMinus) {
    if (f.empty()) return true;
    std::size_t i = 0;
    if (allowMinus && f[0] == '-') i = 1;
    // A lone minus sign has no digits and is bad.
    if (i == f.size()) return true;
    for (; i < f.size(); ++i)
        if (!isDigit(f[i])) return true;
    return false;
}

// Both ends belong to the range, unlike the upper limit of IsBadDecimalInRange.
bool IsBadIntegerInRange(std::string_view f, long min, long max) {
    if (IsBadInteger(f, true) || f.size() > 10) return true;
    const long v = toLong(f);
    return v < min || v > max;
}

// Accepts "5", "5." and ".5", but not a dot alone, a second dot, a plus sign or an exponent.
bool IsBadDecimal(std::string_view f, bool allowMinus) {
    if (f.empty()) return true;
    std::size_t i = 0;
    if (allowMinus && f[0] == '-') i = 1;
    int digits = 0, dots = 0;
    for (; i < f.size(); ++i) {
        if (isDigit(f[i])) ++digits;
        else if (f[i] == '.' && ++dots == 1) continue;
        else return true;
    }
    return digits == 0;
}

// The upper limit is excluded, so with 0.0 and 360.0 a field of "359.9" passes and "360.0" is bad.
bool IsBadDecimalInRange(std::string_view f, double min, double limit) {
    if (IsBadDecimal(f, true) || f.size() > 20) return true;
    const double v = toDouble(f);
    return !(v >= min && v < limit);
}

// Lower-case hex digits count as bad.
bool IsBadHex(std::string_view f) {
    if (f.empty()) return true;
    return !std::all_of(f.begin(), f.end(), isUpperHex);
}

bool HasReservedCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == '!' || c == '$' || c == '*' || c == '\\' || c == '~' || c >= 127) return true;
        // A caret must open an escape of two upper-case hex digits: "^2C" passes, while "^2c", or
        // "^2" at the end of the text, is refused. The extra step skips the digits already
        // checked.
        if (c == '^') {
            if (i + 2 >= text.size() || !isUpperHex(text[i + 1]) || !isUpperHex(text[i + 2])) return true;
            i += 2;
        }
    }
    return false;
}

bool IsBadSixBitText(std::string_view text) {
    // all_of would accept empty text, so it is refused first.
    if (text.empty()) return true;
    return !std::all_of(text.begin(), text.end(), IsArmourCharacter);
}

// Fields that belong together are checked as groups: a bearing or course needs its reference
// letter, and without the value the letter must be empty too. After that the target gets its
// identifier and the report goes to the store, whose result mask is returned.
int RadarTargetSentences::ParseTTM(int radar, int base, std::string_view line) {
    if (radar < 0 || radar > 1 || line.empty()) return 0;
    try {
        if (!lineShapeOk(line, 24)) return 0;
        const auto fl = splitFields(line);
        if (fl.size() < 16) return 0;
        // Skips the address field; with at least sixteen fields present, f[0] to f[14] exist.
        const std::string_view* f = fl.data() + 1;
        // 0 target number
        if (f[0].empty() || f[0].size() > 3 || IsBadInteger(f[0], false) || toLong(f[0]) > 99) return 0;
        const bool hasDistance = !f[1].empty(), hasBearing = !f[2].empty();
        const bool hasSpeed = !f[4].empty(), hasCourse = !f[5].empty(), hasCpa = !f[7].empty();
        if (hasDistance && IsBadDecimal(f[1], false)) return 0;
        // Together with the next test this makes distance and bearing come as a pair or not at
        // all.
        if (!hasBearing && hasDistance) return 0;
        if (hasBearing && (IsBadDecimalInRange(f[2], 0.0, 360.0) || !hasDistance)) return 0;
        if (hasBearing ? !oneOf(f[3], "RT") : !f[3].empty()) return 0;
        if (hasSpeed && IsBadDecimal(f[4], false)) return 0;
        if (hasCourse && IsBadDecimalInRange(f[5], 0.0, 360.0)) return 0;
        if (hasCourse ? !oneOf(f[6], "RT") : !f[6].empty()) return 0;
        if (hasCpa && IsBadDecimal(f[7], false)) return 0;
        if (!f[8].empty() && IsBadDecimal(f[8], true)) return 0;
        // One unit letter serves distance, speed and CPA, so it is compulsory as soon as one of
        // them is given.
        const bool needsUnits = hasDistance || hasSpeed || hasCpa;
        if (needsUnits ? !oneOf(f[9], "KNS") : !(f[9].empty() || oneOf(f[9], "KNS"))) return 0;
        if (!oneOf(f[11], "LQT")) return 0;
        if (!f[12].empty() && f[12] != "R") return 0;
        if (badTimeOfData(f[13])) return 0;
        if (!f[14].empty() && !oneOf(f[14], "AMR")) return 0;

        const char status = f[11][0];
        // Only status 'L' may come without a position.
        if (status != 'L' && !(hasDistance && hasBearing)) return 0;
        // Set before the label lookup: a well-formed line shows that the radar is sending TTM even
        // when its number leads to no target.
        m_radars[radar].ttm_age = 10;
        const long number = toLong(f[0]);
        std::int32_t id = 0;
        // In TTD mode the number is a label that the connector maps to a target, and without a
        // match the line ends here. Otherwise it is an offset in the input's band: base 1000 and
        // "05" give 1005.
        if (m_connector.ttd_mode) {
            id = m_connector.LabelTarget(radar, static_cast<std::int32_t>(number));
            if (id == -1) return 0;
        } else {
            id = base + static_cast<std::int32_t>(number);
        }
        const float factor = f[9].empty() ? 1.0f : unitFactor(f[9][0]);
        TargetReport report;
        report.id = id;
        // Missing values become kNotAvailable rather than 0, which would read as a real
        // measurement.
        report.range = hasDistance ? static_cast<float>(toDouble(f[1])) * factor : kNotAvailable;
        report.bearing = hasBearing ? static_cast<float>(toDouble(f[2])) : kNotAvailable;
        report.bearing_ref = hasBearing ? f[3][0] : 'U';
        report.speed = hasSpeed ? static_cast<float>(toDouble(f[4])) * factor : kNotAvailable;
        report.course = hasCourse ? static_cast<float>(toDouble(f[5])) : kNotAvailable;
        report.motion_ref = hasCourse ? f[6][0] : 'U';
        report.cpa = hasCpa ? static_cast<float>(toDouble(f[7])) * factor : kNotAvailable;
        report.tcpa = f[8].empty() ? kNotAvailable : static_cast<float>(toDouble(f[8]));
        const std::string name(f[10].substr(0, 33));
        CopyText(report.report_name, name.c_str());
        report.report_state = status;
        report.from_ttd = false;
        report.reference = f[12] == "R";
        report.acquisition_type = f[14].empty() ? 'N' : f[14][0];
        AisMessage none;
        // TTM carries no heading; 4095 is the value TTD records use for a missing one.
        none.heading10 = 4095;
        return m_store.StoreAisTarget(kTargetRadar, report, none);
    } catch (const std::exception&) {
        return 0;
    }
}

// The checks all run before the first write, so a refused line leaves the previous own-ship values
// and their countdown untouched. In an accepted line a value that is left out is marked invalid,
// not carried over.
int RadarTargetSentences::ParseOSD(int radar, std::string_view line) {
    if (radar < 0 || radar > 1 || line.empty()) return 0;
    try {
        if (!lineShapeOk(line, 9)) return 0;
        const auto fl = splitFields(line);
        if (fl.size() < 10) return 0;
        const std::string_view* f = fl.data() + 1;
        const bool hasHeading = !f[0].empty(), hasCourse = !f[2].empty(), hasSpeed = !f[4].empty();
        const bool hasSet = !f[6].empty(), hasDrift = !f[7].empty();
        if (hasHeading && IsBadDecimalInRange(f[0], 0.0, 360.0)) return 0;
        if (hasHeading ? !oneOf(f[1], "AV") : !(f[1].empty() || oneOf(f[1], "AV"))) return 0;
        if (hasCourse && IsBadDecimalInRange(f[2], 0.0, 360.0)) return 0;
        if (hasCourse ? !oneOf(f[3], "BMWRP") : !(f[3].empty() || oneOf(f[3], "BMWRP"))) return 0;
        if (hasSpeed && IsBadDecimal(f[4], false)) return 0;
        if (hasSpeed ? !oneOf(f[5], "BMWRP") : !(f[5].empty() || oneOf(f[5], "BMWRP"))) return 0;
        if (hasSet && IsBadDecimalInRange(f[6], 0.0, 360.0)) return 0;
        if (hasDrift && IsBadDecimal(f[7], false)) return 0;
        if ((hasSpeed || hasDrift) ? !oneOf(f[8], "KNS") : !(f[8].empty() || oneOf(f[8], "KNS"))) return 0;

        const float factor = f[8].empty() ? 1.0f : unitFactor(f[8][0]);
        RadarOwnShipData& r = m_radars[radar];
        // After five countdown steps without a new OSD, CountDownRadarOwnShipData makes these
        // values invalid.
        r.osd_age = 5;
        // Status 'V' stores the heading but marks it invalid. Without a heading the old number
        // stays in the record, so readers must test the flag.
        if (hasHeading) {
            r.osd_heading = static_cast<float>(toDouble(f[0]));
            r.osd_heading_valid = f[1] == "A" ? 1 : 0;
        } else {
            r.osd_heading_valid = 0;
        }
        if (hasCourse) {
            r.osd_course = static_cast<float>(toDouble(f[2]));
            r.osd_course_ref = f[3][0];
        } else {
            r.osd_course_ref = 'N';
        }
        if (hasSpeed) {
            r.osd_speed = static_cast<float>(toDouble(f[4])) * factor;
            r.osd_speed_ref = f[5][0];
        } else {
            r.osd_speed_ref = 'N';
        }
        // Set and drift form one vector, so a line with only one of them passes the checks but
        // leaves the pair invalid.
        if (hasSet && hasDrift) {
            r.osd_set = static_cast<float>(toDouble(f[6]));
            r.osd_drift = static_cast<float>(toDouble(f[7])) * factor;
            r.osd_set_drift_valid = 1;
        } else {
            r.osd_set_drift_valid = 0;
        }
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// Works in two passes: the pairs are read into a list first, so one bad target number drops the
// line before a label has changed. The result is 0 whether or not labels changed.
int RadarTargetSentences::ParseTLB(int radar, int base, std::string_view line) {
    if (radar < 0 || radar > 1 || line.empty() || !m_connector.ttd_mode) return 0;
    try {
        if (!lineShapeOk(line, 9)) return 0;
        const auto fl = splitFields(line);
        const std::size_t count = fl.size() - 1;
        if (count < 2 || count % 2 != 0) return 0;
        std::vector<tlb_target_info> pairs;
        for (std::size_t i = 1; i + 1 < fl.size(); i += 2) {
            const std::string_view number = fl[i], label = fl[i + 1];
            if (IsBadInteger(number, false) || number.size() > 4) return 0;
            tlb_target_info info;
            info.id = base + static_cast<std::int32_t>(toLong(number));
            // The label's form decides its meaning: empty removes, nine digits or "MMSI=" with up
            // to nine digits give an MMSI, two digits give a label number ("07" becomes 7), and
            // the rest, even a single "7", is kept as text. MMSI and text leave label_number at
            // -1.
            if (label.empty()) {
                info.label_number = -2;
            } else if (label.size() == 9 && !IsBadInteger(label, true)) {
                info.mmsi = static_cast<std::int32_t>(toLong(label));
            } else if (label.size() == 2 && !IsBadInteger(label, true)) {
                info.label_number = static_cast<std::int32_t>(toLong(label));
            } else if (label.size() > 5 && label.substr(0, 5) == "MMSI=" &&
                       !IsBadInteger(label.substr(5), false) && label.size() <= 5 + 9) {
                info.mmsi = static_cast<std::int32_t>(toLong(label.substr(5)));
            } else {
                info.label = std::string(label.substr(0, 32));
            }
            pairs.push_back(std::move(info));
        }
        // The kind is compared as well as the identifier, so a target of another kind with the
        // same number is not touched.
        auto findRadarTarget = [this](std::int32_t id) {
            for (int i = 0; i < kTargetSlotCount; ++i)
                if (m_table[i].id == id && m_table[i].kind == kTargetRadar) return i;
            return -1;
        };
        for (const tlb_target_info& p : pairs) {
            if (p.label_number == -2) {
                // Comes before the table search, so the connector is told even when the target
                // holds no slot.
                m_connector.SetLabelTarget(radar, p.id, -2);
                const int slot = findRadarTarget(p.id);
                if (slot < 0) continue;
                Arpa_typ& t = m_table[slot];
                t.static_data = AisStaticData{};
                t.acquisition = 'N';
                t.radar_flags &= static_cast<std::uint8_t>(~kRadarReference);
                // CPA and TCPA are dropped only for a target without a heading value.
                if (t.heading10 == 4095) t.cpa = t.tcpa = kNotAvailable;
                m_connector.UpdateTarget(slot, false);
            } else if (p.label_number == -1) {
                const int slot = findRadarTarget(p.id);
                if (slot < 0) continue;
                Arpa_typ& t = m_table[slot];
                if (!p.label.empty()) {
                    CopyText(t.name, p.label.c_str());
                } else if (p.mmsi != t.static_data.sd_mmsi) {
                    // An MMSI of 0, as in "MMSI=0", clears the rest of the static data too. An
                    // unchanged MMSI skips this block and its update.
                    if (p.mmsi == 0) t.static_data = AisStaticData{};
                    t.static_data.sd_mmsi = p.mmsi;
                    m_connector.UpdateTarget(slot, false);
                }
            } else {
                // Goes to the connector whether or not the target is in the table.
                m_connector.SetLabelTarget(radar, p.id, p.label_number);
            }
        }
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// A message is either one sentence, decoded at once, or a group that collects in its input's slot
// until complete. Each sentence states total and number as two hex digits, so "0A" is 10.
int RadarTargetSentences::ParseTTD(int radar, int base, std::string_view line) {
    if (radar < 0 || radar > 1 || line.empty() || !m_connector.ttd_mode) return 0;
    try {
        if (!lineShapeOk(line, 17)) return 0;
        const auto fl = splitFields(line);
        if (fl.size() < 6) return 0;
        const std::string_view* f = fl.data() + 1;
        if (f[0].size() != 2 || IsBadHex(f[0]) || f[1].size() != 2 || IsBadHex(f[1])) return 0;
        const int total = static_cast<int>(toLong(f[0], 16));
        const int number = static_cast<int>(toLong(f[1], 16));
        if (total < 1 || number < 1 || number > total) return 0;
        int seqId = -1;
        // A lone sentence must leave the sequential id empty; a group needs one digit there to tie
        // its parts together.
        if (total < 2) {
            if (!f[2].empty()) return 0;
        } else {
            if (f[2].size() != 1 || !isDigit(f[2][0])) return 0;
            seqId = f[2][0] - '0';
        }
        if (f[3].size() > 60 || IsBadSixBitText(f[3])) return 0;
        if (f[4].size() != 1 || f[4][0] < '0' || f[4][0] > '5') return 0;
        // A fragment already restarts the countdown, before its group is complete.
        m_radars[radar].ttd_age = 10;

        if (total == 1) return decodeTtdPayload(radar, base, f[3]);

        // Bases 1000 to 4000 use slots 0 to 3, so groups from two of these inputs may interleave.
        encaps_collector& c = m_collectors[slotOf(base)];
        const bool sameNumberHeld = std::any_of(c.fragments.begin(), c.fragments.end(),
                                                [number](const encaps_data& d) { return d.number == number; });
        if (c.seq_id != seqId || c.total != total || sameNumberHeld) {
            // Another message (a repeated number means the id came round again): start afresh, so
            // fragments of two messages are never joined.
            c.fragments.clear();
            c.seq_id = seqId;
            c.total = total;
        }
        c.fragments.push_back(encaps_data{std::string(f[3]), f[4][0] - '0', total, number, seqId});
        // Numbers lie between 1 and total and a repeat empties the list, so reaching total
        // fragments means none is missing. Number 2 may arrive before number 1, hence the sort
        // before joining.
        if (static_cast<int>(c.fragments.size()) < total) return 0;
        std::sort(c.fragments.begin(), c.fragments.end(),
                  [](const encaps_data& a, const encaps_data& b) { return a.number < b.number; });
        std::string joined;
        for (const encaps_data& d : c.fragments) joined += d.payload;
        c = encaps_collector{};   // a decoded group leaves nothing behind
        return decodeTtdPayload(radar, base, joined);
    } catch (const std::exception&) {
        return 0;
    }
}

// Walks the payload record by record. The first two bits give the type: type 0 is a target of 15
// characters and type 1 is passed over in 7. The walk ends at another type or an incomplete
// record, since the next start is then unknown; reports stored up to there stay.
int RadarTargetSentences::decodeTtdPayload(int radar, int base, std::string_view payload) {
    (void)radar;
    int mask = 0;
    std::size_t pos = 0;
    while (pos < payload.size()) {
        const int type = SixBitValue(payload[pos]) >> 4;
        if (type == 1) {
            if (payload.size() - pos < kTtdShortRecordChars) break;
            pos += kTtdShortRecordChars;
            continue;
        }
        if (type != 0 || payload.size() - pos < kTtdRecordChars) break;
        const std::string_view rec = payload.substr(pos, kTtdRecordChars);
        // Moved on before the value checks, so that their continue statements skip just this
        // record.
        pos += kTtdRecordChars;
        auto u = [rec](int first, int width) { return ReadBitField(rec, first, width); };
        // Bits are counted from the start of the record, where bits 0 and 1 hold the type.
        const std::uint32_t number = u(2, 10);
        const std::uint32_t bearing = u(12, 12), speed = u(24, 12), course = u(36, 12), heading = u(48, 12);
        const std::uint32_t status = u(60, 3), opMode = u(63, 1), distance = u(64, 14);
        const std::uint32_t speedMode = u(78, 1), stabilisation = u(79, 1), corr = u(82, 8);
        // Target numbers from 1000 on would reach into another input's identifier band.
        if (number == 0 || number > 999) continue;
        // Angles are in tenths of a degree, so 3599 is 359.9; 4095 stands for no value.
        if (bearing >= 3600 && bearing != 4095) continue;
        if (course >= 3600 && course != 4095) continue;
        if (heading >= 3600 && heading != 4094 && heading != 4095) continue;
        if (status == 3 || status == 5) continue;
        if (distance > 16384) continue;
        // Only status 2 may lack a range or a bearing; it is reported as 'L' below.
        if (status != 2 && (distance >= 16383 || bearing == 4095)) continue;

        TargetReport report;
        report.id = base + static_cast<std::int32_t>(number);
        // The field counts hundredths: 250 gives a range of 2.5.
        report.range = distance >= 16383 ? kNotAvailable : static_cast<float>(distance * 0.01);
        report.bearing = bearing == 4095 ? kNotAvailable : static_cast<float>(bearing * 0.1);
        report.speed = speed == 4095 ? kNotAvailable : static_cast<float>(speed * 0.1);
        report.course = course == 4095 ? kNotAvailable : static_cast<float>(course * 0.1);
        report.bearing_ref = 'T';
        report.motion_ref = speedMode == 1 ? 'R' : 'T';
        report.from_ttd = true;
        report.water_stabilised = stabilisation == 1;
        report.operation_mode = opMode == 1;
        // Status 1 splits on the heading: with 4095 it is reported as 'Q', otherwise as 'T' with
        // acquiring_with_heading set. Statuses 6 and 7 both report 'T' and differ in the CPA
        // alarm.
        switch (status) {
        case 0: case 2: report.report_state = 'L'; break;
        case 1:
            if (heading == 4095) {
                report.report_state = 'Q';
            } else {
                report.report_state = 'T';
                report.acquiring_with_heading = true;
            }
            break;
        case 6: report.report_state = 'T'; report.cpa_alarm = 1; break;
        case 7: report.report_state = 'T'; report.cpa_alarm = 2; break;
        default: report.report_state = 'T'; break;
        }
        // Carries the record's last field and the heading to the store; the heading stays in its
        // coded form, so 4095 still means none.
        AisMessage extra;
        extra.channel = static_cast<std::uint8_t>(corr);
        extra.heading10 = static_cast<std::uint16_t>(heading);
        // Gathers the result bits of the payload's records into one mask.
        mask |= m_store.StoreAisTarget(kTargetRadar, report, extra);
    }
    return mask;
}

}  // namespace orveld
