/*
 * Finds an AIS ship record, shows its fields and starts a replay at the time that ship was last
 * heard. Seek is the centre: it searches with a key built from the typed text or steps on from the
 * shown MMSI, then puts the record into the object database's shared current-record buffer, from
 * which showCurrentRecord fills the fields. SearchFlag picks between the two ways; FieldKeyDown
 * sets it and Seek clears it. btnShowClick relies on the LastReportTime that showCurrentRecord
 * computes, so a successful Seek has to come first.
 */
#include "chartprogram/targets/AisDatabaseSearch.h"

#include "chartprogram/common/ReplayControl.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/targets/TargetTexts.h"
#include "chartprogram/userobjects/AisInfoStore.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ctime>

namespace orveld {

namespace {

namespace st = isam::status;

// Characters taken from the field for the name key; with the four suffix bytes of searchKey the
// whole key is 16 bytes long. The call sign key is 12 bytes in the same way.
constexpr std::size_t kNameKeyChars = 12;
constexpr std::size_t kCallKeyChars = 8;

int indexOf(AisSearchField field) {
    switch (field) {
    case AisSearchField::Mmsi: return kAisMmsiIndex;
    case AisSearchField::Imo: return kAisImoIndex;
    case AisSearchField::CallSign: return kAisCallSignIndex;
    default: return kAisNameIndex;
    }
}

// A field's number as a 32-bit value: leading blanks, an optional sign and digits; 0 when there are
// none; held inside 32 bits.
std::int32_t fieldNumber(const std::string& text) {
    // Reading stops at the first character that is not a digit, so "257 123" gives 257, and the
    // leading zeros shown in the IMO field do no harm.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Stopping here keeps v from overflowing on a long digit string. The value is set one
        // above INT32_MAX so that both signs saturate below: "9999999999" gives 2147483647 and
        // "-9999999999" gives -2147483648.
        if (v > 0x7FFFFFFF) {
            v = 0x80000000LL;
            break;
        }
    }
    if (negative) return static_cast<std::int32_t>(std::max<std::int64_t>(-v, INT32_MIN));
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX));
}

// Raw key bytes of the chosen field (segments, then for a duplicates index four position bytes: all
// ones above every record with these segments, all zeros below them).
std::vector<std::uint8_t> searchKey(AisSearchField field, const AisDatabaseSearchModel& m, bool up) {
    // The MMSI key is the bare four-byte number, while the other fields also get the position
    // suffix. Searching up from the name "NOR" gives N, O, R, nine zero bytes and four 0xFF bytes,
    // which lies above every record named exactly "NOR".
    std::vector<std::uint8_t> key;
    // The first n characters padded with zero bytes (the index compares them upper-cased).
    const auto text = [&key](const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) key.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    };
    const auto number = [&key](std::int32_t v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        key.insert(key.end(), b, b + 4);
    };
    switch (field) {
    case AisSearchField::Mmsi: number(fieldNumber(m.edMmsi)); return key;
    case AisSearchField::Imo: number(fieldNumber(m.edImo)); break;
    case AisSearchField::CallSign: text(m.edCall, kCallKeyChars); break;
    default: text(m.edName, kNameKeyChars); break;
    }
    const std::uint8_t suffix = up ? 0xFF : 0x00;
    key.insert(key.end(), 4, suffix);
    return key;
}

}  // namespace

AisDatabaseSearchModel::AisDatabaseSearchModel(AisDatabaseSearchContext context) : m_ctx(std::move(context)) {}

TargetWindowHost& AisDatabaseSearchModel::host() const {
    return m_ctx.host != nullptr ? *m_ctx.host : targetWindowHost();
}

// LastReportTime and FollowedMmsi keep their values here. The emptied MMSI field is what makes
// btnShowClick refuse to start until a record is shown or a number is typed.
void AisDatabaseSearchModel::FormShow() {
    edName.clear();
    edMmsi.clear();
    edImo.clear();
    edCall.clear();
    btnShowCaption.clear();
    Chosen = AisSearchField::Name;
    FocusRequested = true;
}

void AisDatabaseSearchModel::FormHide() { host().ReleaseAisDatabaseButton(); }

void AisDatabaseSearchModel::FieldClick(AisSearchField field) {
    if (field != AisSearchField::None) Chosen = field;
}

// Arms the next Seek to search by the field in Chosen; typing does not change Chosen itself.
void AisDatabaseSearchModel::FieldKeyDown(AisSearchField) {
    host().ReportOperatorActivity();
    SearchFlag = true;
}

// Reads the shared current-record buffer, so Seek must have stored the found record there before
// calling this. It also passes the MMSI on to the replay control, if there is one, before any
// replay is started.
void AisDatabaseSearchModel::showCurrentRecord() {
    const AisInfoRecord r = DecodeAisInfoRecord(objectDatabase().records().ais);
    const AisStaticData& s = r.static_block;
    // The name and call sign are fixed-size arrays that need not end in a zero when full, so
    // strnlen bounds the read.
    edName = std::string(s.ship_name, strnlen(s.ship_name, sizeof s.ship_name));
    edMmsi = Format("%d", r.mmsi);
    edImo = Format("%09d", s.imo);
    edCall = std::string(s.call_sign, strnlen(s.call_sign, sizeof s.call_sign));
    FollowedMmsi = r.mmsi;
    if (ReplayControl* replay = replayControl()) replay->SetFollowedMmsi(r.mmsi);
    const std::int64_t nowSeconds = m_ctx.nowSeconds ? m_ctx.nowSeconds() : static_cast<std::int64_t>(std::time(nullptr));
    const double nowDays = m_ctx.nowDateTimeForTesting ? m_ctx.nowDateTimeForTesting() : ShipNow();
    const auto seen = static_cast<std::uint32_t>(s.seen_time);
    // The report's age in seconds is taken off the ship's date-time, which counts in days, so the
    // result is in ship's time and not in the clock's. A ship heard 21600 seconds ago gives
    // nowDays - 0.25.
    LastReportTime = nowDays - static_cast<double>(nowSeconds - static_cast<std::int64_t>(seen)) / 86400.0;
    btnShowCaption = LongDateText(LastReportTime) + "  " + ShortTimeText(LastReportTime);
}

// Works on a local copy of the record, so a failed seek leaves both the shared buffer and the
// fields untouched.
bool AisDatabaseSearchModel::Seek(bool up) {
    auto& buffer = objectDatabase().records().ais;
    std::array<std::uint8_t, kAisRecordSize> found{};
    isam::Status status = st::kNotFound;
    if (SearchFlag) {
        const int index = indexOf(Chosen);
        std::vector<std::uint8_t> key = searchKey(Chosen, *this, up);
        if (isam::IsamMakeKey(index, key) == st::kOk)
            status = up ? isam::IsamFirstAfter(index, key, found) : isam::IsamLastBefore(index, key, found);
    } else {
        // Browsing first reads the shown record through the MMSI index, then steps from it along
        // the index of the chosen field. This way the order can change between two steps without
        // losing the place.
        std::array<std::uint8_t, 4> key = MmsiKey(fieldNumber(edMmsi));
        if (isam::IsamReadByKey(kAisMmsiIndex, key, found) == st::kOk) {
            const int index = indexOf(Chosen);
            status = up ? isam::IsamNextRecord(index, found) : isam::IsamPreviousRecord(index, found);
        } else {
            // No record has this MMSI, so there is nothing to step from. The next higher MMSI is
            // taken instead, whatever the direction or chosen field. An empty field reads as 0 and
            // so leads to the lowest MMSI from 0 upwards.
            status = isam::IsamFirstAtOrAfter(kAisMmsiIndex, key, found);
        }
    }
    // Cleared even when the search fails, so another step without typing browses from the MMSI
    // field and does not repeat the search.
    SearchFlag = false;
    if (status != st::kOk) return false;   // nothing found: the fields keep what they show
    buffer = found;
    showCurrentRecord();
    return true;
}

// Returns true only once the replay has started; in the other cases the window stays open. A
// LastReportTime of 0 means no record has been shown yet, and that case ends without a message.
bool AisDatabaseSearchModel::btnShowClick() {
    if (edMmsi.empty() || LastReportTime == 0) return false;
    ReplayControl* replay = replayControl();
    if (replay == nullptr) {
        const std::string text = "The recorded situation cannot be replayed in this program.";
        if (m_ctx.notify) m_ctx.notify(text, "Ais data");
        else (void)os::showMessageBox(text, "Ais data", os::MessageIcon::Warning);
        return false;
    }
    if (!replay->StartReplayAt(LastReportTime)) {
        const std::string text = "No recorded situation at " + btnShowCaption + ".";
        if (m_ctx.notify) m_ctx.notify(text, "Ais data");
        else (void)os::showMessageBox(text, "Ais data", os::MessageIcon::Warning);
        return false;
    }
    return true;
}

// The cases wrap at both ends: Name (1) with step -1 gives 0 and goes to CallSign, and CallSign
// (4) with step 1 gives 5 and goes to Name. A sum outside 0 to 5, such as None with step -1,
// changes nothing and requests no focus.
AisSearchField AisDatabaseSearchModel::MoveSearchField(AisSearchField focused, int step) {
    const int sum = static_cast<int>(focused) + step;
    switch (sum) {
    case 0:
    case 4: Chosen = AisSearchField::CallSign; break;
    case 1:
    case 5: Chosen = AisSearchField::Name; break;
    case 2: Chosen = AisSearchField::Mmsi; break;
    case 3: Chosen = AisSearchField::Imo; break;
    default: return Chosen;
    }
    FocusRequested = true;
    return Chosen;
}

bool AisDatabaseSearchModel::FormKeyDown(AisSearchKey key, AisSearchField focused) {
    host().ReportOperatorActivity();
    // While the video is switched, a key only brings the monitor input back; it neither seeks nor
    // moves the field.
    if (host().VideoSwitched()) {
        host().RestoreMonitorVideoInput();
        return false;
    }
    switch (key) {
    case AisSearchKey::Up:
        ++SeekPosition;
        (void)Seek(true);
        return false;
    case AisSearchKey::Down: (void)Seek(false); return false;
    case AisSearchKey::Right: (void)MoveSearchField(focused, 1); return false;
    case AisSearchKey::Left: (void)MoveSearchField(focused, -1); return false;
    case AisSearchKey::Enter:
        // Enter has two stages. After FormShow and a typed name the MMSI field is empty, so the
        // first Enter searches upwards; the found record fills the field, and the next Enter
        // starts the replay.
        if (!edMmsi.empty()) return btnShowClick();
        (void)Seek(true);
        return false;
    default: return false;
    }
}

}  // namespace orveld
