/*
 * Keeps the message ring and the station list as program-wide state, writes the ring to its text
 * file and reads both back. Messages are written newest first, walking back from the ring index,
 * and read into slots 199 downwards, so their order survives and the next reception wraps to slot
 * 0. Each text follows its header without a separator, which makes the stored length the only
 * guide to the next header. Station lines have fixed columns, but their selection flags come from
 * the settings block, which must be loaded before the list is read.
 */
#include "chartprogram/startup/NavtexStore.h"

#include "chartprogram/common/PositionText.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orveld {

namespace {

NavtexRing g_ring;
std::array<NavtexStation, kNavtexStationCount> g_stations;
bool g_stationsLoaded = false;

constexpr std::size_t kMaxHeaderLength = 127;

// Every LF becomes CR LF, as a text-mode write stores it.
void appendWithCrLf(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
}

// Undoes appendWithCrLf by removing just the one CR in front of each LF. Other CRs stay, so a text
// that itself holds CR LF comes back with its length unchanged.
std::string crLfToLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.push_back(bytes[i]);
    }
    return out;
}

// The code is one blank-free word in the header: a code with blanks (or none) would shift the fields
// after it, so blanks become '_' and an empty code is written as "_".
std::string headerCode(const std::string& code) {
    std::string c = code.empty() ? std::string("_") : code;
    for (char& ch : c)
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\0') ch = '_';
    return c;
}

// Six decimals with a point, whatever the locale (std::to_chars never looks at it).
std::string fixedSix(double v) {
    // Infinity and NaN would be written as words, which parseHeader rejects; the reading would
    // stop there and lose this message and all after it.
    if (!std::isfinite(v)) v = 0.0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0.000000");
}

// Splits at whitespace, so padding and a CR left at the line end vanish. The views point into the
// characters of line and are valid only as long as those are.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be a number: "12x" is read up to the x and then refused.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

struct Header {
    std::int32_t number = 0;
    std::int32_t bad = 0;
    std::string code;
    double received = 0.0;
    int kept = 0;
    int read = 0;
    int frequency = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::int32_t length = 0;
};

enum class HeaderResult { Ok, Stop };

HeaderResult parseHeader(std::string_view line, Header& h) {
    const auto w = words(line);
    if (w.size() < 11 || w[0] != "##") return HeaderResult::Stop;
    bool ok = parseNumber(w[1], h.number) && parseNumber(w[2], h.bad) && parseNumber(w[4], h.received) &&
              parseNumber(w[5], h.kept) && parseNumber(w[6], h.read) && parseNumber(w[7], h.frequency) &&
              parseNumber(w[8], h.latitude) && parseNumber(w[9], h.longitude) && parseNumber(w[10], h.length);
    // from_chars accepts "inf" and "nan" for a double, hence the extra test.
    if (!ok || !std::isfinite(h.received)) return HeaderResult::Stop;
    h.code = std::string(w[3].substr(0, 4));
    return HeaderResult::Ok;
}

// atoi of a column range (1-based, inclusive), blanks allowed before the digits.
int columnNumber(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return 0;
    // Columns 35 to 36 become substr(34, 2). A field that does not start with a number after its
    // blanks gives 0, while "7x" gives 7.
    std::string_view s = line.substr(first - 1, last - first + 1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::string columnText(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    std::string s(line.substr(first - 1, last - first + 1));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

char columnChar(std::string_view line, std::size_t column) { return line.size() >= column ? line[column - 1] : '\0'; }

}  // namespace

NavtexRing& navtexRing() { return g_ring; }
std::array<NavtexStation, kNavtexStationCount>& navtexStations() { return g_stations; }

void resetNavtexForTesting() {
    g_ring = NavtexRing{};
    g_stations = {};
    g_stationsLoaded = false;
}

std::string navtexFileBytes(const NavtexRing& ring) {
    std::string out;
    const int newest = std::clamp(ring.index, 0, kNavtexRingSize - 1);
    for (int n = 0; n < kNavtexRingSize; ++n) {
        // Adding the ring size keeps the remainder from going negative: with newest 3, step 5
        // gives (3 - 5 + 200) % 200 = 198.
        const int i = (newest - n + kNavtexRingSize) % kNavtexRingSize;
        const navtexmsgtyp& m = ring.records[static_cast<std::size_t>(i)];
        if (m.text.empty()) continue;
        char head[200];
        std::snprintf(head, sizeof head, "## %2d %d %4s %s %d %d %d %ld %ld %d\r\n", int(m.number), int(m.badCharacters),
                      headerCode(m.code).c_str(), fixedSix(m.received).c_str(), m.kept ? 1 : 0, m.read ? 1 : 0,
                      int(m.frequency), long(m.position.y), long(m.position.x), int(m.text.size()));
        // The header already ends in CR LF, so this stores CR CR LF. On reading, crLfToLf takes
        // one CR away and words() skips the other as whitespace.
        appendWithCrLf(out, head);
        appendWithCrLf(out, m.text);
    }
    return out;
}

// Slots that no message reaches keep what ring held before; pass an empty ring when only the
// file's messages are wanted.
int readNavtexFileBytes(std::string_view bytes, NavtexRing& ring) {
    const std::string text = crLfToLf(bytes);
    std::size_t pos = 0;
    int record = kNavtexRingSize - 1;
    int count = 0;
    while (record >= 0 && pos < text.size()) {
        const std::size_t lineEnd = text.find('\n', pos);
        const std::size_t end = lineEnd == std::string::npos ? text.size() : lineEnd;
        if (end - pos > kMaxHeaderLength) break;   // not a header line of this file
        Header h;
        if (parseHeader(std::string_view(text).substr(pos, end - pos), h) == HeaderResult::Stop) break;
        pos = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        // No text follows such a header, so the next line is again read as a header and the slot
        // stays available.
        if (h.length < 1) continue;   // an empty message takes no record
        navtexmsgtyp& m = ring.records[static_cast<std::size_t>(record)];
        m = navtexmsgtyp{};
        m.number = h.number;
        m.badCharacters = h.bad;
        m.code = h.code;
        m.received = h.received;
        m.kept = h.kept == 1;
        m.read = h.read == 1;
        m.frequency = static_cast<std::uint8_t>(h.frequency);
        m.position = GeoPoint{h.longitude, h.latitude};
        // When the file ends early, the part of the text that is there is kept.
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(h.length), text.size() - pos);
        m.text = text.substr(pos, take);
        pos += take;
        std::vector<GeoPoint> found;
        // Positions found in the text take precedence over the one in the header. The list of
        // several is not written to the file, so it can only be rebuilt here.
        if (ExtractPositionsFromText(m.text, found)) {
            m.position = found.front();
            if (found.size() >= 2) m.positions = found;
        }
        --record;
        ++count;
    }
    ring.index = kNavtexRingSize - 1;
    return count;
}

bool SaveNavtexMessages() {
    std::string error;
    const bool ok = os::writeFileAtomically(os::mapPath("Navtex.txt"), navtexFileBytes(g_ring), &error);
    if (!ok) std::fprintf(stderr, "Navtex.txt not written: %s\n", error.c_str());
    return ok;
}

void LoadNavtexMessages() {
    std::string bytes;
    if (!os::readWholeFile(os::mapPath("Navtex.txt"), bytes)) return;
    readNavtexFileBytes(bytes, g_ring);
}

bool parseNavtexStationLine(std::string_view line, std::size_t lineLength, NavtexStation& station) {
    // The length includes the line end: 60 characters and an LF count 61 and pass, while 60
    // characters at the end of the file do not.
    if (lineLength <= 60) return false;
    line = line.substr(0, std::min<std::size_t>(line.size(), kMaxHeaderLength));
    // Filled separately and copied at the end; selected is carried over because the line does not
    // hold it.
    NavtexStation s;
    s.selected = station.selected;
    s.number = static_cast<std::int16_t>(columnNumber(line, 1, 2));
    s.name = columnText(line, 4, 16);
    s.text = columnText(line, 17, 34);
    // Degrees and minutes are joined: "52" and "30" give 52 + 30 / 60.0 = 52.5, which an S turns
    // into -52.5. Longitude works the same way with W.
    double lat = columnNumber(line, 35, 36) + columnNumber(line, 38, 39) / 60.0;
    if (columnChar(line, 41) == 'S') lat = -lat;
    double lon = columnNumber(line, 44, 46) + columnNumber(line, 48, 49) / 60.0;
    if (columnChar(line, 51) == 'W') lon = -lon;
    s.position = GeoPoint{deg2nrm(lon), deg2nrm(lat)};
    s.ident1 = columnChar(line, 54);
    s.ident2 = columnChar(line, 57);
    s.further = static_cast<std::int16_t>(columnNumber(line, 60, 62));
    station = s;
    return true;
}

void readNavtexStationBytes(std::string_view bytes, std::array<NavtexStation, kNavtexStationCount>& stations) {
    const std::string text = crLfToLf(bytes);
    std::size_t pos = text.find('\n');   // the first line is a heading
    pos = pos == std::string::npos ? text.size() : pos + 1;
    // A line too short to parse leaves its station unchanged but still uses up its k, so stations
    // and their settings flags stay tied to line numbers.
    for (int k = 1; k <= kNavtexStationCount && pos < text.size(); ++k) {
        const std::size_t lineEnd = text.find('\n', pos);
        const std::size_t end = lineEnd == std::string::npos ? text.size() : lineEnd;
        const std::string_view line = std::string_view(text).substr(pos, end - pos);
        parseNavtexStationLine(line, line.size() + (lineEnd == std::string::npos ? 0 : 1),
                               stations[static_cast<std::size_t>(k - 1)]);
        pos = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    }
    const SettingsImage& s = settingsImage();
    // Runs over all stations, also those no line filled, and replaces the flags carried over by
    // the parser. The settings count from 1, the array from 0.
    for (int k = 1; k <= kNavtexStationCount; ++k)
        stations[static_cast<std::size_t>(k - 1)].selected = s.get(SettingsFields::navtex_stations, k);
}

bool ReadNavtexStations() {
    std::string bytes;
    if (!os::readWholeFile(os::mapPath("NavtexStations.txt"), bytes)) return false;
    readNavtexStationBytes(bytes, g_stations);
    g_stationsLoaded = true;
    return true;
}

bool navtexStationsLoaded() { return g_stationsLoaded; }

// Until the list is read the flags have their default false, and storing them would clear the
// selection in the settings; ask navtexStationsLoaded() first.
void storeNavtexStationSelection(SettingsImage& s) {
    for (int k = 1; k <= kNavtexStationCount; ++k)
        s.set(SettingsFields::navtex_stations, k, g_stations[static_cast<std::size_t>(k - 1)].selected);
}

}  // namespace orveld
