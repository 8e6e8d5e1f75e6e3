/*
 * Reads cyclone advisories from XML into a list of cyclones with their points in time order.
 * readCycloneFile checks and loads the file, then hands its bytes to readCycloneBytes, which
 * parses the document, walks the elements and validates each value before storing it. The first
 * bad value ends the read with an error code. The small helpers share one convention: an ok flag
 * that they only ever clear, so a caller can make several calls and test it once.
 */
#include "platform/weather/CycloneReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "platform/weather/WeatherTypes.h"

namespace orveld::weather {

namespace {

// Lets the unique_ptr below release the tree on each of the many early returns.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// The type is tested first because not every kind of node has a name to compare. Only the local
// name counts; a namespace is not looked at.
bool named(const xmlNode* n, const char* name) { return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0; }

std::optional<std::string> attribute(const xmlNode* n, const char* name)
{
    // libxml2 returns an allocated copy, which must go back through xmlFree once the string has
    // taken it over.
    xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

std::string trimmed(std::string s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A number attribute: absent -> nullopt with ok; present but not a finite number -> ok false.
std::optional<double> number(const xmlNode* n, const char* name, bool& ok)
{
    const auto text = attribute(n, name);
    if (!text) return std::nullopt;
    const std::string t = trimmed(*text);
    double v = 0;
    const char* end = t.data() + t.size();
    const auto r = std::from_chars(t.data(), end, v);
    // A blank attribute counts as malformed, not as absent. Comparing r.ptr with the end refuses
    // trailing text such as "5kn", and the finite test refuses "inf" and "nan".
    if (t.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
        ok = false;
        return std::nullopt;
    }
    return v;
}

// Reads exactly count digits. Signs and blanks are refused, which a general number parser might
// let through in a field such as "-5".
int digits(std::string_view s, std::size_t at, std::size_t count, bool& ok)
{
    if (at + count > s.size()) {
        ok = false;
        return 0;
    }
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::optional<double> parseIsoUtc(std::string_view s)
{
    // yyyy-mm-ddThh:mm[:ss][Z]
    bool ok = true;
    // The length test must come first: 16 characters are the form up to the minutes, and it makes
    // the fixed positions that follow valid to read.
    if (s.size() < 16 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != ' ') || s[13] != ':') return std::nullopt;
    const int year = digits(s, 0, 4, ok), month = digits(s, 5, 2, ok), day = digits(s, 8, 2, ok);
    const int hour = digits(s, 11, 2, ok), minute = digits(s, 14, 2, ok);
    int second = 0;
    std::size_t rest = 16;
    // For "2011-09-06T12:00:00Z" rest goes from 16 to 19 past the seconds, then to 20 past the Z,
    // which equals the length. With cut-off seconds rest may pass the end, but digits has then
    // cleared ok.
    if (rest < s.size() && s[rest] == ':') {
        second = digits(s, rest + 1, 2, ok);
        rest += 3;
    }
    if (rest < s.size() && s[rest] == 'Z') ++rest;
    if (!ok || rest != s.size()) return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range is tested before it indexes kDays. February is allowed 29 days here, and the
    // leap year test below narrows that: 2000 has the day, 1900 does not.
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return std::nullopt;
    return oleDateFromCivil(year, month, day, hour, minute, second);
}

bool looksLikeXml(std::string_view b)
{
    // The casts matter where char is signed: there a byte such as 0xEF is negative and would never
    // equal the constant.
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF && static_cast<unsigned char>(b[1]) == 0xBB &&
        static_cast<unsigned char>(b[2]) == 0xBF)
        b.remove_prefix(3);
    const auto p = b.find_first_not_of(" \t\r\n");
    return p != std::string_view::npos && b[p] == '<';
}

com::HRESULT readCycloneFile(const std::filesystem::path& file, std::vector<Cyclone>& out)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // An error while asking for the status, such as a folder that may not be searched, is reported
    // like a missing file.
    if (ec || !std::filesystem::exists(status)) return kFileNotFound;
    if (!std::filesystem::is_regular_file(status)) return kFileNotAccessible;
    const auto size = std::filesystem::file_size(file, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > kMaxCycloneFileBytes) return kFileNotAccessible;
    std::ifstream in(file, std::ios::binary);
    if (!in) return kFileNotAccessible;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank after its size was taken gives a short read and fails here. An empty file
    // skips the read and is refused as a format error by readCycloneBytes.
    if (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size))) return kFileNotAccessible;
    return readCycloneBytes(bytes, out);
}

// Clears out first, then appends cyclone by cyclone. An error part way leaves the cyclones
// completed before it in out, so the result code decides whether the list counts.
com::HRESULT readCycloneBytes(std::string_view bytes, std::vector<Cyclone>& out)
{
    out.clear();
    if (bytes.size() > kMaxCycloneFileBytes) return kFileNotAccessible;
    // xmlReadMemory takes its length as an int, so this bound keeps the cast below from
    // overflowing.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return kCycloneFormat;
    static std::once_flag init;
    // libxml2 wants its global setup done before threads parse at the same time; call_once makes
    // late callers wait for it.
    std::call_once(init, [] { xmlInitParser(); });
    // No network, no entity substitution, no DTD loading; errors are ours to report.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "cyclones.xml", nullptr, options));
    if (!doc) return kCycloneFormat;
    // The options do not make the parser fail on a document type declaration, so the parsed
    // document is checked for one.
    if (doc->intSubset || doc->extSubset) return kCycloneFormat;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !named(root, "Cyclones")) return kCycloneFormat;

    std::size_t pointCount = 0;
    for (const xmlNode* c = root->children; c; c = c->next) {
        // Entities are not substituted, so a reference stays in the tree as a node of its own.
        // Skipping it would silently lose whatever it stands for.
        if (c->type == XML_ENTITY_REF_NODE) return kCycloneFormat;
        if (!named(c, "Cyclone")) continue;
        Cyclone cyclone;
        cyclone.name = trimmed(attribute(c, "name").value_or(""));
        cyclone.wmoHeader = trimmed(attribute(c, "wmoHeader").value_or(""));
        bool ok = true;
        if (const auto kind = number(c, "stormKind", ok)) {
            // The range is tested before the cast, since converting a double that does not fit an
            // integer is undefined. "3.0" passes and "3.5" does not.
            if (*kind < 0 || *kind > 32767 || std::floor(*kind) != *kind) return kCycloneValues;
            cyclone.stormKind = static_cast<std::int32_t>(*kind);
        }
        // number returns nullopt both for an absent and for a malformed attribute; only ok tells
        // them apart.
        if (!ok) return kCycloneValues;
        for (const xmlNode* p = c->children; p; p = p->next) {
            if (p->type == XML_ENTITY_REF_NODE) return kCycloneFormat;
            if (!named(p, "Point")) continue;
            CyclonePoint point;
            const auto timeText = attribute(p, "time");
            const auto time = timeText ? parseIsoUtc(trimmed(*timeText)) : std::nullopt;
            if (!time) return kCycloneValues;
            point.time = *time;
            const auto lat = number(p, "lat", ok);
            const auto lon = number(p, "lon", ok);
            if (!ok || !lat || !lon || std::fabs(*lat) > 90.0 || std::fabs(*lon) > 180.0) return kCycloneValues;
            point.latitude = *lat;
            point.longitude = *lon;
            if (const auto obs = number(p, "observation", ok)) {
                if (*obs < 0 || *obs > 32767 || std::floor(*obs) != *obs) return kCycloneValues;
                point.observation = static_cast<std::int32_t>(*obs);
            }
            point.course = number(p, "course", ok);
            point.speed = number(p, "speed", ok);
            point.maxWind = number(p, "maxWind", ok);
            point.maxGust = number(p, "maxGust", ok);
            if (!ok) return kCycloneValues;
            if (point.course && (*point.course < 0 || *point.course > 360.0)) return kCycloneValues;
            // An absent value is skipped; zero is allowed.
            for (const auto* v : {&point.speed, &point.maxWind, &point.maxGust})
                if (*v && **v < 0) return kCycloneValues;
            cyclone.points.push_back(point);
        }
        // Sorting puts equal times side by side, as std::unique only compares neighbours. It must
        // be stable so that the point written first in the file comes first and is the one kept.
        std::stable_sort(cyclone.points.begin(), cyclone.points.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        cyclone.points.erase(std::unique(cyclone.points.begin(), cyclone.points.end(),
                                         [](const auto& a, const auto& b) { return std::fabs(a.time - b.time) <= kSameTimeDays; }),
                             cyclone.points.end());
        pointCount += cyclone.points.size();
        // A cyclone without points is dropped, so S_FALSE always comes with an empty list.
        if (!cyclone.points.empty()) out.push_back(std::move(cyclone));
    }
    return pointCount == 0 ? com::S_FALSE : com::S_OK;
}

}  // namespace orveld::weather
