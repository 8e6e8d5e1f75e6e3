/*
 * Turns the dialog's texts and up-down positions into a target record and back. FormShow,
 * OKBtnClick and CancelBtnClick each ask editedRecord() afresh, so the selection at that moment
 * decides whether an existing target is meant, not the one at opening. FormShow fills the public
 * fields from the record, the key, wheel and step handlers change those fields alone, and
 * OKBtnClick works from the texts passed to it. The age is shown as hours and minutes but stored
 * as an absolute reference time.
 */
#include "chartprogram/targets/SimulatedTarget.h"

#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/targets/TargetTexts.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

namespace orveld {

namespace {

constexpr int kMaxSpeedTenths = 5000;       // 500 kn, the up-down's maximum
constexpr double kMaxSpeedKnots = 500.0;

// An integer as the class library's string-to-integer conversion takes it: blanks around it, an
// optional sign and digits, nothing else.
std::optional<int> strictInteger(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return std::nullopt;
    const char* first = text.data() + b;
    if (*first == '+') ++first;
    int v = 0;
    const auto r = std::from_chars(first, text.data() + e, v);
    // Both tests are needed: ec catches missing digits and values too big for int, ptr catches
    // text left over, as in "12a" or "1 2".
    if (r.ec != std::errc() || r.ptr != text.data() + e) return std::nullopt;
    return v;
}

// Leading digits as a number, 0 when there are none.
int leadingDigits(const std::string& text) {
    long long v = 0;
    // The bound on v ends the loop before int could overflow: after 99999999 one more digit is
    // taken, giving at most 999999999, and then no other.
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000; ++i)
        v = v * 10 + (text[i] - '0');
    return static_cast<int>(v);
}

// The C run time's string-to-double on the leading part (point decimal mark); 0 when not a number.
double leadingDouble(const std::string& text) {
    std::size_t b = 0;
    while (b < text.size() && text[b] == ' ') ++b;
    const char* first = text.data() + b;
    if (b < text.size() && *first == '+') ++first;
    double v = 0.0;
    const auto r = std::from_chars(first, text.data() + text.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

// The remainder of a negative number is negative in C++, so count is added before a second
// remainder: -10 in 360 gives 350, and 360 gives 0.
int wrap(int v, int count) { return ((v % count) + count) % count; }

}  // namespace

float SimulatedSpeedStep(float speed, bool up) {
    // Steps work in whole tenths so that 4.9 is 4.9 and not 4.9000006 after 49 steps of 0.1.
    int t = static_cast<int>(std::lround(std::clamp(std::isfinite(speed) ? speed : 0.0f, 0.0f, 500.0f) * 10.0f));
    if (up) {
        // The step grows with the speed: 0.1 kn below 5.0, 0.2 below 10.0, 1 up to 99.0 and 10
        // above that. So 99.0 goes to 100.0 and then to 110.0, while 499.0 and more stay put.
        if (t < 4990) t += t > 990 ? 100 : (t > 99 ? 10 : (t > 49 ? 2 : 1));
    } else {
        // The limits sit a little higher than on the way up, so that a step down undoes a step up:
        // 5.0 goes to 4.9, 10.0 to 9.8, 100.0 to 99.0 and 110.0 to 100.0.
        if (t > 0) t -= t < 51 ? 1 : (t < 101 ? 2 : (t < 1010 ? 10 : 100));
    }
    return static_cast<float>(std::clamp(t, 0, kMaxSpeedTenths)) / 10.0f;
}

SimulatedTargetModel::SimulatedTargetModel(SimulatedTargetContext context) : m_ctx(std::move(context)) {}

TargetTable& SimulatedTargetModel::table() const { return m_ctx.table != nullptr ? *m_ctx.table : targetTable(); }

TargetWindowHost& SimulatedTargetModel::host() const { return m_ctx.host != nullptr ? *m_ctx.host : targetWindowHost(); }

std::int64_t SimulatedTargetModel::now() const { return m_ctx.now ? m_ctx.now() : CurrentTimeSeconds(); }

// A slot with id -1 is free, and a selected target of another kind does not count as edited: OK
// then creates a new target instead of changing that one.
int SimulatedTargetModel::editedRecord() const {
    if (!m_ctx.targetWindowVisible || !m_ctx.targetWindowVisible()) return -1;
    const int sel = table().SelectedTarget;
    if (!TargetTable::IsTargetIndex(sel)) return -1;
    const Arpa_typ& r = table()[sel];
    return (r.id != -1 && r.kind == kTargetSimulated) ? sel : -1;
}

std::int32_t SimulatedTargetModel::NewSimulatedTargetId() const {
    std::set<std::int32_t> used;
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (table()[i].id != -1) used.insert(table()[i].id);
    for (std::int32_t id = 1; id <= kSimulatedIdLimit; ++id)
        if (used.count(id) == 0) return id;
    return 0;
}

void SimulatedTargetModel::FormShow() {
    Hidden = false;
    const int edited = editedRecord();
    if (edited >= 0) {
        const Arpa_typ& r = table()[edited];
        SimCourse = r.course < kNotAvailable ? static_cast<std::int16_t>(std::clamp(r.course, 0.0f, 359.0f)) : 0;
        SimSpeed = r.speed < kNotAvailable ? std::clamp(r.speed, 0.0f, 500.0f) : 0.0f;
        // The stored 32-bit time is read as unsigned, so a time beyond the signed range still
        // counts forward. A reference time in the future gives age 0.
        const std::int64_t age = std::max<std::int64_t>(0, now() - static_cast<std::uint32_t>(r.track_time[kTrackPoints]));
        Hours = static_cast<int>(std::min<std::int64_t>(age / 3600, kSimulatedMaxHours));
        // Hours is capped first, so the rest can exceed an hour: at an age of 100 h, Hours is 95
        // and the remaining 300 minutes are held at 59. An age of 5400 s gives 1 and 30.
        Minutes = static_cast<int>(std::clamp<std::int64_t>((age - Hours * 3600LL) / 60, 0, 59));
        txTop = "From start";
        CancelCaption = "Delete";
    } else {
        SimCourse = 0;
        SimSpeed = 0.0f;
        AgeEnabled = true;
        Hours = 0;
        Minutes = 0;
        txTop = "From chart centre";
        CancelCaption = "Cancel";
    }
    Course = SimCourse;
    SpeedText = Format("%.1f", static_cast<double>(SimSpeed));
}

bool SimulatedTargetModel::OKBtnClick(const std::string& courseText, const std::string& speedText,
                                      const std::string& hoursText, const std::string& minutesText) {
    // Every field first: a bad one writes nothing.
    for (const std::string* t : {&courseText, &hoursText, &minutesText}) {
        if (!strictInteger(*t)) {
            const std::string message = "'" + *t + "' is not a valid integer value";
            if (m_ctx.notify) m_ctx.notify(message, "Simulated target");
            else (void)os::showMessageBox(message, "Simulated target", os::MessageIcon::Error);
            return false;
        }
    }
    // The loop above has proved that these three conversions succeed. The course wraps while the
    // other values are held in range: "-10" gives 350, but "200" hours gives 95.
    const int course = wrap(*strictInteger(courseText), 360);
    const double speed = std::clamp(leadingDouble(speedText), 0.0, kMaxSpeedKnots);
    const int hours = std::clamp(*strictInteger(hoursText), 0, kSimulatedMaxHours);
    const int minutes = std::clamp(*strictInteger(minutesText), 0, 59);

    int slot = editedRecord();
    if (slot < 0) {
        const std::int32_t id = NewSimulatedTargetId();
        // Id 0 means that no id is free and skips the search. Then, as with a full table, slot
        // stays -1 and no record is written.
        for (int i = 0; i < kTargetSlotCount && id != 0; ++i) {
            if (table()[i].id == -1) {
                slot = i;
                break;
            }
        }
        if (slot >= 0) {
            // A new target starts from a clean record: nothing of the slot's last target stays.
            Arpa_typ& r = table()[slot];
            r = Arpa_typ{};
            r.id = id;
            r.kind = kTargetSimulated;
            const GeoPoint centre = host().MainViewCenter();
            r.track_pos[kTrackPoints] = centre;
            r.pos = r.prev_pos = centre;
            CopyText(r.name, kSimulatedTargetName);
            r.track_count = 0;
            r.alert_state = 0;
            r.age = 0;
            r.mark_colour = 3;
            r.state = 'T';
            r.acquisition = 'N';
            r.heading10 = 4095;
            r.repeat = 3;
            r.activated = 1;
            r.tcpa = r.cpa = kNotAvailable;
        }
    }
    // New and edited targets meet here. For an edited one only the course, speed and reference
    // time change; its id, name and positions stay.
    if (slot >= 0) {
        Arpa_typ& r = table()[slot];
        r.course = static_cast<float>(course);
        r.speed = static_cast<float>(speed);
        // The inverse of the age in FormShow: 1 h 30 min puts the reference time 5400 s before
        // now.
        r.track_time[kTrackPoints] = static_cast<std::int32_t>(now() - hours * 3600LL - minutes * 60LL);
        if (!host().Arpa1ButtonVisible()) host().ShowArpa1Buttons();
    }
    Hidden = true;
    return true;
}

void SimulatedTargetModel::CancelBtnClick() {
    const int edited = editedRecord();
    // The index is taken before the target window closes, since editedRecord() gives -1 once that
    // window is no longer visible. With no edited target the button only hides the dialog.
    if (edited >= 0) {
        table().Release(edited);
        if (m_ctx.closeTargetWindow) m_ctx.closeTargetWindow();
    }
    Hidden = true;
}

void SimulatedTargetModel::udSpeedChangingEx(bool up) {
    SimSpeed = SimulatedSpeedStep(SimSpeed, up);
    SpeedText = Format("%.1f", static_cast<double>(SimSpeed));
}

// leadingDigits never returns a negative number, so only the upper limit matters: "45x" gives 45,
// "400" gives 359.
void SimulatedTargetModel::edCourseKeyUp(const std::string& text) { Course = std::clamp(leadingDigits(text), 0, 359); }
void SimulatedTargetModel::edHourKeyUp(const std::string& text) {
    Hours = std::clamp(leadingDigits(text), 0, kSimulatedMaxHours);
}
void SimulatedTargetModel::edMinKeyUp(const std::string& text) { Minutes = std::clamp(leadingDigits(text), 0, 59); }
void SimulatedTargetModel::edSpeedKeyUp(const std::string& text) {
    SpeedPosition = std::clamp(leadingDigits(text), 0, 500);
}

void SimulatedTargetModel::FormMouseWheel(int focusedEdit, int delta) {
    const int step = delta > 0 ? 1 : -1;
    switch (focusedEdit) {
    case 0: Course = wrap(Course + step, 360); break;
    case 1: udSpeedChangingEx(step > 0); break;
    case 2: Hours = std::clamp(Hours + step, 0, kSimulatedMaxHours); break;
    // Minutes wrap from 59 to 0 without carrying into Hours, which stops at its ends.
    case 3: Minutes = wrap(Minutes + step, 60); break;
    default: break;
    }
}

}  // namespace orveld
