/*
 * Turns what the operator types or clicks on the ship and track-control pages into values of the
 * settings, and turns stored values back into texts and picture marks. Each ShipControl is mapped
 * to a field of the settings record or to a value beside it, so the controls share one reading
 * path, Value(), and one writing path, store(). Typed text is checked by TypedRefusal() and then
 * goes through SetValue(), which also keeps dependent values consistent: minimum draught with safe
 * depth, and minimum radius with TurnStd. Edits change the settings in memory and raise their
 * modified flag; nothing here writes a file.
 */
#include "setup/ShipDataModel.h"

#include "platform/os/Clock.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orveld::setup {

namespace F = SettingsFields;

namespace {

// Quiet time needed after the last NoteKeyStroke() before SetValue() may replace a refused safe
// depth.
constexpr std::uint32_t kTypingPauseMs = 800;

struct Row {
    ShipControl control;
    ShipControlInfo info;
};

// Limits are in the unit that is stored. The draughts and DptDpt count tenths of a metre, so 500
// means 50.0 m and 200 means 20.0 m, while SafeDepth counts whole metres. The flag at the end is
// true on exactly the rows whose values DrawShipSensors() reads.
const Row kRows[] = {
    {ShipControl::Length, {"edLength / udLength", 1, 500, true}},
    {ShipControl::Width, {"edWidth / udWidth", 1, 32767, true}},
    {ShipControl::Height, {"edHeight / udHeight", 1, 32767, false}},
    {ShipControl::ConningBow, {"edConningBow / udConningBow", 1, 500, true}},
    {ShipControl::ConningStbd, {"edConningStbd / udConningStbd", -50, 50, true}},
    {ShipControl::ConningHeight, {"edConningHeight / udConningHeight", 1, 50, false}},
    {ShipControl::GpsBow1, {"edGpsBow1 / udGpsBow1", 1, 500, true}},
    {ShipControl::GpsStbd1, {"edGpsStbd1 / udGpsStbd1", -50, 50, true}},
    {ShipControl::GpsBow2, {"edGpsBow2 / udGpsBow2", 1, 500, true}},
    {ShipControl::GpsStbd2, {"edGpsStbd2 / udGpsStbd2", -50, 50, true}},
    {ShipControl::RadarBow1, {"edRadarBow1 / udRadarBow1", 1, 500, true}},
    {ShipControl::RadarStbd1, {"edRadarStbd1 / udRadarStbd1", -50, 50, true}},
    {ShipControl::RadarBow2, {"edRadarBow2 / udRadarBow2", 1, 500, true}},
    {ShipControl::RadarStbd2, {"edRadarStbd2 / udRadarStbd2", -50, 50, true}},
    {ShipControl::DptBow, {"edDptBow / udDptBow", 1, 500, true}},
    {ShipControl::Screen, {"edScreen / udScreen", 19, 26, false}},
    {ShipControl::DepthMin, {"edDepthMin / udDepthMin", 1, 500, false}},
    {ShipControl::DepthMax, {"edDepthMax / udDepthMax", 1, 500, false}},
    {ShipControl::DptDpt, {"edDptDpt / udDptDpt", 0, 200, false}},
    {ShipControl::SafeDepth, {"edSafeDepth / udSafeDepth", 1, 50, false}},
    {ShipControl::CrsDelta, {"seCrsDelta", 5, 45, false}},
    {ShipControl::LaneDelta, {"cbLaneDelta", 0, 5, false}},
    {ShipControl::SpeedMin, {"seSpeedMin", 2, 12, false}},
    {ShipControl::SpdStd, {"seSpdStd", 5, 60, false}},
    {ShipControl::IndexStd, {"seIndexStd", 5, 100, false}},
    {ShipControl::TurnStd, {"seTurnStd", 1, 10, false}},
    {ShipControl::RadiusMin, {"seRadiusMin", 1, 100, false}},
    {ShipControl::WpWarning, {"cbWpWarning", 0, 4, false}},
    {ShipControl::HDTdifference, {"seHDTdifference", 1, 30, false}},
    {ShipControl::PosDifference, {"sePosDifference", 1, 100, false}},
    {ShipControl::MaxWol, {"seMaxWol", 10, 100, false}},
    {ShipControl::RotMax, {"udRotMax", 2, 35, false}},
    {ShipControl::CourseDiffAlertLimit, {"seCourseDiffAlertLimit", 5, 90, false}},
};

// Finds the 16-bit record field behind a control. A control without one gets an offset equal to
// the record size, which isShort() recognises; such a field must not be handed to image.get() or
// image.set(). A new control needs a case here, in byteField(), or its own branch in both Value()
// and store(). Otherwise it reads as 0, and storing it changes nothing but the modified flag.
Field<std::int16_t> shortField(ShipControl c) {
    switch (c) {
    case ShipControl::Length: return F::boat_length;
    case ShipControl::Width: return F::boat_width;
    case ShipControl::Height: return F::boat_height;
    case ShipControl::ConningBow: return F::conn_bow;
    case ShipControl::ConningStbd: return F::conn_stbd;
    case ShipControl::ConningHeight: return F::conn_height;
    case ShipControl::GpsBow1: return F::gps_bow1;
    case ShipControl::GpsStbd1: return F::gps_stbd1;
    case ShipControl::GpsBow2: return F::gps_bow2;
    case ShipControl::GpsStbd2: return F::gps_stbd2;
    case ShipControl::RadarBow1: return F::radar_bow1;
    case ShipControl::RadarStbd1: return F::radar_stbd1;
    case ShipControl::RadarBow2: return F::radar_bow2;
    case ShipControl::RadarStbd2: return F::radar_stbd2;
    case ShipControl::DptBow: return F::dpt_bow;
    case ShipControl::Screen: return F::screen_size;
    case ShipControl::DepthMin: return F::draught_min;
    case ShipControl::DepthMax: return F::draught_max;
    case ShipControl::SafeDepth: return F::safe_depth;
    default: return Field<std::int16_t>{kSettingsImageSize};   // none
    }
}

// The same scheme for one-byte fields, with the record size again meaning that there is none.
Field<std::uint8_t> byteField(ShipControl c) {
    switch (c) {
    case ShipControl::CrsDelta: return F::tc_crs_delta;
    case ShipControl::LaneDelta: return F::tc_lane_delta;
    case ShipControl::SpeedMin: return F::tc_speed_min;
    case ShipControl::SpdStd: return F::tc_spd_std;
    case ShipControl::IndexStd: return F::tc_index_std;
    case ShipControl::TurnStd: return F::tc_turn_std;
    case ShipControl::RadiusMin: return F::tc_radius_min;
    case ShipControl::WpWarning: return F::tc_warning;
    case ShipControl::HDTdifference: return F::tc_heading_diff;
    case ShipControl::PosDifference: return F::tc_position_diff;
    case ShipControl::MaxWol: return F::tc_max_wol;
    case ShipControl::RotMax: return F::tc_rot_max;
    default: return Field<std::uint8_t>{kSettingsImageSize};
    }
}

bool isShort(ShipControl c) { return shortField(c).offset < kSettingsImageSize; }
// The boxes that show a depth ("%.1f" of tenths; the safe depth in whole metres).
bool isDepthBox(ShipControl c) {
    return c == ShipControl::DepthMin || c == ShipControl::DepthMax || c == ShipControl::DptDpt || c == ShipControl::SafeDepth;
}
bool isByte(ShipControl c) { return byteField(c).offset < kSettingsImageSize; }

// A typed decimal number with "." or "," as its mark, whatever the locale.
std::optional<double> parseTyped(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char first = text.front(), last = text.back();
    // Refuses a number that starts or ends with its mark, such as "12." or ",5", which from_chars
    // would accept.
    if (first == '.' || first == ',' || last == '.' || last == ',') return std::nullopt;
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "1,234.5" has become "1.234.5", parsing stops at the second
    // point, and it is refused. The isfinite test is needed because from_chars also reads "inf"
    // and "nan".
    if (ec != std::errc{} || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

ShipControlInfo ShipControlRange(ShipControl c) {
    for (const auto& r : kRows)
        if (r.control == c) return r.info;
    // An unlisted control gets the range 0..0, so SetValue() would clamp whatever it is given to
    // 0.
    return {"", 0, 0, false};
}

ShipDataModel::ShipDataModel(SetupSettings& settings)
    // The first change after start rewrites its box at once.
    : m_s(settings), m_lastKeyMs(os::clock().tickCountMs() - 10000U) {}

int ShipDataModel::Value(ShipControl c) const {
    if (isShort(c)) return m_s.image.get(shortField(c));
    if (isByte(c)) return m_s.image.get(byteField(c));
    if (c == ShipControl::DptDpt) return m_s.image.get(F::boat_transducer);
    if (c == ShipControl::CourseDiffAlertLimit) return m_s.courseDiffSpin;
    return 0;
}

void ShipDataModel::store(ShipControl c, int value) {
    // Clamped to the field's width before the cast, so that a large number stops at the limit
    // instead of wrapping: 40000 becomes 32767.
    if (isShort(c)) m_s.image.set(shortField(c), static_cast<std::int16_t>(std::clamp(value, -32768, 32767)));
    else if (isByte(c)) m_s.image.set(byteField(c), static_cast<std::uint8_t>(std::clamp(value, 0, 255)));
    else if (c == ShipControl::DptDpt) m_s.image.set(F::boat_transducer, value);
    else if (c == ShipControl::CourseDiffAlertLimit) {
        // Both copies of the limit change together: the integer for the spin edit and the degrees
        // kept for Mirrow.ini.
        m_s.courseDiffSpin = value;
        m_s.offCourseLimitDegrees = value;
    }
    m_s.modified = true;
}

// Clamps the value to the control's range, applies the draught rules and stores it. False means
// that the requested value was refused; the stored value may have changed even so, as the
// SafeDepth case shows, so a caller should read Value() again.
bool ShipDataModel::SetValue(ShipControl c, int value) {
    const ShipControlInfo info = ShipControlRange(c);
    int low = info.minimum;
    if (c == ShipControl::TurnStd) low = TurnStdMinimum();
    value = std::clamp(value, low, info.maximum);
    // An unchanged value returns before store(), which leaves the modified flag as it was.
    if (value == Value(c)) return true;
    // Judged before anything is stored, because the rules compare the new value with the
    // neighbouring values still in the record.
    const bool refused = !ruleRefusal(c, value).empty();
    switch (c) {
    case ShipControl::DepthMin: {
        if (refused) return false;
        store(c, value);
        // A deeper minimum draught pulls the safe depth up with it instead of being refused. With
        // safe depth 4 m and a new draught of 45 tenths, 40 < 45 holds and 4.5 is rounded up to 5
        // m. The small subtraction keeps an exact 5.0 from becoming 6 through floating-point
        // error.
        if (m_s.image.get(F::safe_depth) * 10 < value)
            store(ShipControl::SafeDepth, static_cast<int>(std::ceil(value * 0.1 - 1e-9)));
        return true;
    }
    case ShipControl::DepthMax:
        if (refused) return false;
        store(c, value);
        return true;
    case ShipControl::SafeDepth:
        if (refused) {
            // While typing the operator is not fought; after a pause the box shows the lowest allowed depth.
            if (mayRewriteEdit())
                store(c, std::clamp(static_cast<int>(std::ceil(m_s.image.get(F::draught_min) * 0.0999999)), info.minimum,
                                    info.maximum));
            return false;
        }
        store(c, value);
        return true;
    case ShipControl::RadiusMin:
        store(c, value);
        // The radius must be stored first, because TurnStdMinimum() reads it from the record. With
        // a radius of 45 the minimum is 5, so a TurnStd of 3 is raised to 5. Lowering the radius
        // leaves TurnStd alone.
        if (Value(ShipControl::TurnStd) < TurnStdMinimum()) store(ShipControl::TurnStd, TurnStdMinimum());
        return true;
    default:
        store(c, value);
        return true;
    }
}

void ShipDataModel::NoteKeyStroke() { m_lastKeyMs = os::clock().tickCountMs(); }

bool ShipDataModel::mayRewriteEdit() const { return os::clock().tickCountMs() - m_lastKeyMs >= kTypingPauseMs; }

// Converts typed text to the stored unit, or returns nothing when it is no number or lies outside
// the control's range. Unlike SetValue() it does not clamp, so that a typing error is reported
// rather than turned into a limit.
std::optional<int> ShipDataModel::typedValue(ShipControl c, std::string_view text) const {
    const ShipControlInfo info = ShipControlRange(c);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    long long value = 0;
    if (isDepthBox(c)) {
        const auto v = parseTyped(text);
        if (!v) return std::nullopt;
        // Tenths for the draughts and the transducer, whole metres for the safe depth; rounded down.
        const double scaled = c == ShipControl::SafeDepth ? *v : *v * 10.0;
        // Bounds the number before the cast, since converting a double too large for long long is
        // undefined.
        if (scaled < -1e9 || scaled > 1e9) return std::nullopt;
        // "4.56" in a draught box gives 45.6 and so 45 tenths; "4.7" as safe depth gives 4 m. The
        // small addition saves a product that falls a hair below a whole number from losing a full
        // step.
        value = static_cast<long long>(std::floor(scaled + 1e-9));
    } else {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Trailing characters refuse the text, so "12 m" is not read as 12.
        if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    }
    if (value < info.minimum || value > info.maximum) return std::nullopt;
    return static_cast<int>(value);
}

// Tests a value, in its stored unit, against the other depths in the record and returns the reason
// for refusing it, or an empty string. Equal draughts are allowed. The safe depth is multiplied by
// 10 to compare it in tenths: against a minimum draught of 45, 4 m is refused (40) and 5 m passes
// (50).
std::string ShipDataModel::ruleRefusal(ShipControl c, int value) const {
    const auto metres = [](int tenths) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f m", tenths * 0.1);
        return std::string(buf);
    };
    const int draughtMin = m_s.image.get(F::draught_min);
    const int draughtMax = m_s.image.get(F::draught_max);
    if (c == ShipControl::DepthMin && value > draughtMax)
        return "The minimum draught may not exceed the maximum draught (" + metres(draughtMax) + ")";
    if (c == ShipControl::DepthMax && value < draughtMin)
        return "The maximum draught may not be below the minimum draught (" + metres(draughtMin) + ")";
    if (c == ShipControl::SafeDepth && value * 10 < draughtMin)
        return "The safe depth may not be below the minimum draught (" + metres(draughtMin) + ")";
    return {};
}

// Returns true when the text is accepted, including when it only repeats what is stored. The
// keystroke is noted even for refused text, since it is the typing itself that holds back
// rewriting.
bool ShipDataModel::TypeText(ShipControl c, std::string_view text) {
    NoteKeyStroke();
    if (!TypedRefusal(c, text).empty()) return false;
    // The stored value left as it stands is kept even where it lies outside the range (a hand-edited file).
    const std::optional<int> value = typedValue(c, text);
    // No value at this point means that the text equals a stored number outside the range. With a
    // stored length of 600, "600" is accepted without calling SetValue(), which would clamp it to
    // 500.
    return !value || SetValue(c, *value);
}

std::string ShipDataModel::TypedRefusal(ShipControl c, std::string_view text) const {
    // EditText() divides by ten, which suits only the depth boxes; a length of 120 would come out
    // as "12.0".
    const std::string stored = isDepthBox(c) ? EditText(c) : std::to_string(Value(c));
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Compared before any range check, so that an untouched box raises no complaint even when its
    // stored value lies outside the range.
    if (text == stored) return {};
    const std::string stays = "; " + stored + " stays stored.";
    const std::optional<int> value = typedValue(c, text);
    if (!value) {
        const ShipControlInfo info = ShipControlRange(c);
        char range[96];
        if (c == ShipControl::SafeDepth) std::snprintf(range, sizeof range, "A depth from %d to %d m", info.minimum, info.maximum);
        else if (isDepthBox(c)) std::snprintf(range, sizeof range, "A depth from %.1f to %.1f m", info.minimum * 0.1, info.maximum * 0.1);
        else std::snprintf(range, sizeof range, "A whole number from %d to %d", info.minimum, info.maximum);
        return range + stays;
    }
    // Another spelling of the stored value, such as "4,50" for 4.5, is accepted before the draught
    // rules are asked.
    if (*value == Value(c)) return {};
    const std::string rule = ruleRefusal(c, *value);
    return rule.empty() ? rule : rule + stays;
}

std::string ShipDataModel::EditText(ShipControl c) const {
    char buf[32];
    if (c == ShipControl::SafeDepth) std::snprintf(buf, sizeof buf, "%d", Value(c));
    else std::snprintf(buf, sizeof buf, "%.1f", Value(c) * 0.1);
    return buf;
}

// A tenth of the stored minimum radius, rounded up: 10 gives 1, 11 gives 2 and 45 gives 5. Radii
// of 1..100 therefore give 1..10, which matches the TurnStd row of the table.
int ShipDataModel::TurnStdMinimum() const { return (m_s.image.get(F::tc_radius_min) + 9) / 10; }

// The range that applies at this moment, which for two controls is not the table's: TurnStd starts
// at the minimum set by the radius, and WpWarning ends at the last item of the current autopilot's
// list.
std::pair<int, int> ShipDataModel::TrackRange(ShipControl c) const {
    const ShipControlInfo info = ShipControlRange(c);
    if (c == ShipControl::TurnStd) return {TurnStdMinimum(), info.maximum};
    if (c == ShipControl::WpWarning) return {0, static_cast<int>(WaypointWarningItems(m_s.autopilotType()).size()) - 1};
    return {info.minimum, info.maximum};
}

// Reports a stored value that the current range no longer covers, without altering it. For
// example, a WpWarning of 4 is outside 0..3 once the autopilot type is 2.
std::string ShipDataModel::OutOfRangeNote(ShipControl c) const {
    const auto [low, high] = TrackRange(c);
    const int v = Value(c);
    if (v >= low && v <= high) return {};
    return "Stored " + std::to_string(v) + " is outside " + std::to_string(low) + ".." + std::to_string(high) + "; kept until changed.";
}

void ShipDataModel::SetName(std::string_view name) {
    std::string upper(name.substr(0, std::min<std::size_t>(name.size(), 20)));
    // The cast to unsigned char is required, as toupper is undefined for negative values, which
    // letters beyond ASCII have where char is signed.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    m_s.image.set(F::name, upper);
    m_s.modified = true;
}

std::string ShipDataModel::Name() const { return m_s.image.get(F::name); }

std::optional<std::int32_t> ShipDataModel::MmsiOfText(std::string_view text) {
    // An MMSI is nine digits: a shorter or mixed text ("12AB") is refused rather than read as 000000012.
    // Blanks (the mask's unfilled places) are not part of it.
    std::int32_t v = 0;
    int count = 0;
    for (char ch : text) {
        if (ch == ' ') continue;
        // A tenth digit is refused before it is added, so v stays at or below 999999999 and cannot
        // overflow 32 bits.
        if (ch < '0' || ch > '9' || ++count > 9) return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    if (count != 9) return std::nullopt;
    return v;
}

// Refused text leaves both the stored number and the modified flag untouched.
bool ShipDataModel::SetMmsiText(std::string_view text) {
    const std::optional<std::int32_t> v = MmsiOfText(text);
    if (!v) return false;
    m_s.image.set(F::mmsi, *v);
    m_s.modified = true;
    return true;
}

std::string ShipDataModel::MmsiText() const {
    char buf[16];
    // Zero padding restores leading zeros lost in the integer: 1234567 is shown as "001234567".
    // The clamp affects only the text, keeping it at nine digits; a negative stored number shows
    // as zeros.
    std::snprintf(buf, sizeof buf, "%09d", std::clamp(m_s.image.get(F::mmsi), 0, 999999999));
    return buf;
}

void ShipDataModel::SetSwitch(Field<bool> f, bool on) {
    m_s.image.set(f, on);
    m_s.modified = true;
}

void ShipDataModel::SetMenuLayout(int index) {
    // An index outside the three layouts goes to the nearest one: -1 becomes 0 and 7 becomes 2.
    m_s.image.set(F::menu_toolbar, static_cast<std::int16_t>(std::clamp(index, 0, 2)));
    m_s.modified = true;
}

void ShipDataModel::SetTrackCourseAsCts(bool on) {
    // Kept beside the record rather than in it, so the modified flag has to be raised here by
    // hand.
    m_s.track_course_as_cts = on;
    m_s.modified = true;
}

void ShipDataModel::SetUnit3(bool on) {
    m_s.unit_3 = on;
    m_s.modified = true;
}

void ShipDataModel::SetClassAW(bool on) { SetSwitch(F::tc_class_AW, on); }

// The stored warning is a position in this list, so the order of the items must not change. The
// same number reads differently by type: 1 means 2 minutes for types 0 and 1, but 4 minutes for
// types 2 and 3.
std::vector<std::string> ShipDataModel::WaypointWarningItems(int autopilotType) {
    if (autopilotType > 1)
        return {" Warning 3 min. before WOL", " Warning 4 min. before WOL", " Warning 5 min. before WOL",
                " Warning 6 min. before WOL"};
    return {" Warning 1 min.  Alarm 30 sec.", " Warning 2 min,  Alarm 30 sec.", " Warning 3 min.  Alarm 40 sec.",
            " Warning 4 min.  Alarm 50 sec.", " Warning 5 min.  Alarm 60 sec."};
}

const std::array<const char*, 6>& ShipDataModel::LaneFactorItems() {
    // Six items for the LaneDelta range 0..5; a change to one needs the same change to the other.
    static const std::array<const char*, 6> items = {"x 1", "x 1.5", "x 2", "x 3", "x 4", "x 5"};
    return items;
}

std::string ShipDataModel::RotMaxText() const {
    char buf[32];
    // The record holds tens of degrees per minute, so 2..35 is shown as 20..350. The degree sign
    // is the single Latin-1 byte, so the text must not be decoded as UTF-8.
    std::snprintf(buf, sizeof buf, "%d \xB0/min.", m_s.image.get(F::tc_rot_max) * 10);
    return buf;
}

// Scales the sensor positions from the ship's dimensions to pixels of the picture, measured from
// the hull's top left corner. Marks are not held inside the hull: a distance from the bow greater
// than the length lands behind the stern.
ShipPicture ShipDataModel::DrawShipSensors() const {
    const int length = m_s.image.get(F::boat_length);
    const int beam = m_s.image.get(F::boat_width);
    auto mark = [&](int bow, int stbd) {
        ShipMark m;
        // Without a length or a beam there is no scale: every mark stands at the bow on the centre line.
        if (length == 0 || beam == 0) return m;
        // Multiplied before dividing, as integer division first would give 0 for nearly every
        // position. At length 100, a sensor 20 from the bow stands at 20 * 145 / 100 = 29.
        m.along = bow * kShipPictureLength / length;
        // 29 is the centre line, half of the 58 pixels. At beam 20, 5 to starboard gives 14 + 29 =
        // 43, and -5 gives 15, the same distance on the other side.
        m.across = stbd * kShipPictureWidth / beam + 29;
        return m;
    };
    ShipPicture p;
    p.conning = mark(m_s.image.get(F::conn_bow), m_s.image.get(F::conn_stbd));
    p.gps1 = mark(m_s.image.get(F::gps_bow1), m_s.image.get(F::gps_stbd1));
    p.gps2 = mark(m_s.image.get(F::gps_bow2), m_s.image.get(F::gps_stbd2));
    p.depth = mark(m_s.image.get(F::dpt_bow), 0);
    p.depth.across = 29;   // the transducer is drawn on a fixed place across (25 to 33)
    p.radar1 = mark(m_s.image.get(F::radar_bow1), m_s.image.get(F::radar_stbd1));
    p.radar2 = mark(m_s.image.get(F::radar_bow2), m_s.image.get(F::radar_stbd2));
    return p;
}

}  // namespace orveld::setup
