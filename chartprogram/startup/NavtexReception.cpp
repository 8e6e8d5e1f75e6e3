/*
 * Joins numbered NAVTEX sentences into whole messages and files them in the ring. A first sentence
 * that passes the checks opens an assembly for its port, later ones append their decoded text in
 * strict order, and the last hands the record to complete(). That step extracts positions, then
 * either updates a matching recent record or advances the ring index and stores a new one.
 * Assemblies and ring are shared without locking, so calls must come from one thread.
 */
#include "chartprogram/startup/NavtexReception.h"

#include "chartprogram/common/PositionText.h"
#include "platform/os/Clock.h"

#include <utility>
#include <vector>

namespace orveld {

namespace {

constexpr std::string_view kOperatorNotes = "Operator Notes:";
constexpr double kDuplicateWindowDays = 2.75;   // 66 hours

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1 to 12, because it indexes the table directly; receivedTime tests it
// before calling. February gives 29 days in 2000 and 28 in 1900.
int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

int twoDigits(std::string_view s, std::size_t at) {
    if (s.size() < at + 2) return -1;
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

// Date value of the reception: the date plus hours and minutes of "hhmmss.ss"; 0 for an impossible
// date. A time text that cannot be read adds nothing.
double receivedTime(const NavtexSentence& s) {
    if (s.day <= 0 || s.month <= 0 || s.year <= 0) return 0.0;
    if (s.month > 12 || s.year > 9999 || s.day > daysInMonth(s.year, s.month)) return 0.0;
    os::SystemTime t;
    t.year = static_cast<std::uint16_t>(s.year);
    t.month = static_cast<std::uint16_t>(s.month);
    t.day = static_cast<std::uint16_t>(s.day);
    const int hours = twoDigits(s.time, 0);
    const int minutes = twoDigits(s.time, 2);
    // Hours and minutes are taken together or not at all: "1475" sets neither, because 75 is no
    // minute.
    if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60) {
        t.hour = static_cast<std::uint16_t>(hours);
        t.minute = static_cast<std::uint16_t>(minutes);
    }
    return os::toDateValue(t);
}

}  // namespace

DecodedNavtexText DecodeNavtexText(std::string_view field) {
    DecodedNavtexText out;
    out.text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '*') break;
        if (c == '_') {
            out.text.push_back(' ');
            continue;
        }
        if (c != '^') {
            out.text.push_back(c);
            continue;
        }
        // A "^" cut off by the end of the field is a damaged character too.
        const int high = i + 1 < field.size() ? hexDigit(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? hexDigit(field[i + 2]) : -1;
        // Both digit places are consumed even when they are not hexadecimal, so "^ZZA" decodes to
        // "*A" with one bad character.
        i += 2;
        if (high < 0 || low < 0) {
            out.text.push_back('*');
            ++out.badCharacters;
            continue;
        }
        // "^41" gives 4 * 16 + 1 = 65, the letter A. The result is not examined again, so "^2A"
        // puts a "*" into the text without ending it.
        const int code = high * 16 + low;
        if (code == 0x0D) continue;
        out.text.push_back(static_cast<char>(code));   // 0x0A: the line feed
    }
    return out;
}

// Scans by slot number, not by age, and returns the first match. With now at 45000.5 a record must
// be later than 44997.75. An impossible reception date was stored as 0, which lies outside the
// window for any present-day clock.
int FindNavtexDuplicate(const NavtexRing& ring, const navtexmsgtyp& msg, double now) {
    for (int i = 0; i < kNavtexRingSize; ++i) {
        const navtexmsgtyp& r = ring.records[static_cast<std::size_t>(i)];
        if (r.text.empty()) continue;   // a free record
        if (r.frequency == msg.frequency && !r.kept && r.received > now - kDuplicateWindowDays &&
            r.code == msg.code)
            return i;
    }
    return -1;
}

double NavtexReception::currentTime() const {
    return now ? now() : os::toDateValue(os::clock().nowUtc());
}

void NavtexReception::HandleNavtexSentence(const NavtexSentence& s) {
    if (s.total < 1 || s.total > kMaxNavtexSentences || s.number < 1 || s.number > s.total) return;
    const DecodedNavtexText decoded = DecodeNavtexText(s.text);

    if (s.number == 1) {
        // A new first sentence ends whatever was being assembled on this port.
        m_assemblies.erase(s.port);
        // These checks are made on the first sentence only. The port's old assembly is already
        // gone, so after a refusal the continuations find nothing to join and are dropped.
        if (s.status != 'A') return;
        if (s.messageCode.empty() || s.messageCode[0] < 'A' || s.messageCode[0] > 'Z') return;
        // The record keeps the frequency in eight bits; a larger value would wrap to a different
        // one.
        if (s.frequency < 0 || s.frequency > 255) return;
        const int transmitter = s.messageCode[0] - 'A';
        if ((s.frequency == 1 || s.frequency == 2) && transmitterSelected &&
            !transmitterSelected(s.frequency, transmitter))
            return;
        if (decoded.text.size() > kMaxNavtexTextLength) return;
        Assembly a;
        a.total = s.total;
        a.sequentialId = s.sequentialId;
        a.nextNumber = 2;
        navtexmsgtyp& r = a.record;
        r.number = s.sequentialId;
        r.frequency = static_cast<std::uint8_t>(s.frequency);
        r.code = s.messageCode;
        r.screenPoint = NavtexScreenPoint{-100, -100};
        r.received = receivedTime(s);
        r.text = decoded.text;
        r.badCharacters = decoded.badCharacters;
        if (s.total == 1) {
            complete(a);
            return;
        }
        m_assemblies.emplace(s.port, std::move(a));
        return;
    }

    const auto it = m_assemblies.find(s.port);
    if (it == m_assemblies.end()) return;
    Assembly& a = it->second;
    if (s.total != a.total || s.sequentialId != a.sequentialId) return;   // another message: ignored
    // After sentences 1 and 2 the next number is 3, so a second 2 or an early 4 ends the assembly,
    // and what follows is dropped until a new sentence 1 arrives.
    if (s.number != a.nextNumber || a.record.text.size() + decoded.text.size() > kMaxNavtexTextLength) {
        // A lost or repeated sentence: the rest of this message cannot be joined soundly.
        m_assemblies.erase(it);
        return;
    }
    a.record.text += decoded.text;
    a.record.badCharacters += decoded.badCharacters;
    ++a.nextNumber;
    if (s.number == a.total) {
        // The assembly is a reference into the map, so its entry may be erased only after
        // complete() has finished with it.
        complete(a);
        m_assemblies.erase(s.port);
    }
}

void NavtexReception::complete(Assembly& a) {
    navtexmsgtyp& r = a.record;
    std::vector<GeoPoint> found;
    if (ExtractPositionsFromText(r.text, found)) {
        r.position = found.front();
        if (found.size() >= 2) r.positions.insert(r.positions.end(), found.begin(), found.end());
    }
    // A message without any text would read as a free ring record.
    if (r.text.empty()) return;

    const int duplicate = FindNavtexDuplicate(m_ring, r, currentTime());
    if (duplicate < 0) {
        m_ring.index = (m_ring.index + 1) % kNavtexRingSize;
        m_ring.records[static_cast<std::size_t>(m_ring.index)] = r;
        if (messageStored) messageStored();
        return;
    }
    navtexmsgtyp& old = m_ring.records[static_cast<std::size_t>(duplicate)];
    // A repeat with as many damaged characters or more changes nothing: 3 against 3 keeps the
    // stored text.
    if (old.badCharacters <= r.badCharacters) return;
    std::string text = r.text;
    const std::size_t notes = old.text.find(kOperatorNotes);
    // The marker has 15 characters, so 17 asks for at least two more after it; a bare heading is
    // not carried over.
    if (notes != std::string::npos && notes + 17 <= old.text.size()) {
        text.push_back('\n');
        text.append(old.text, notes, std::string::npos);
    }
    // The reception time is left alone, so the 66 hours still run from the first reception.
    old.badCharacters = r.badCharacters;
    old.text = std::move(text);
}

}  // namespace orveld
