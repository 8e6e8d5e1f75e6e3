#include "platform/weather/GribReader.h"

#include <eccodes.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "platform/threads/Spread.h"
#include "platform/weather/WeatherTypes.h"

namespace orveld::weather {

namespace {

constexpr double kMissing = 9.999e20;
constexpr double kRad = 3.14159265358979323846 / 180.0;

// ecCodes reports what it dislikes on stderr; a damaged file is reported through our result instead.
void silenceEcCodes()
{
    static std::once_flag once;
    std::call_once(once, [] { codes_context_set_logging_proc(codes_context_get_default(), [](const codes_context*, int, const char*) {}); });
}

struct Handle {
    codes_handle* h = nullptr;
    ~Handle()
    {
        if (h) codes_handle_delete(h);
    }
};

bool getLong(codes_handle* h, const char* key, long& out) { return codes_get_long(h, key, &out) == 0; }
bool getDouble(codes_handle* h, const char* key, double& out) { return codes_get_double(h, key, &out) == 0 && std::isfinite(out); }
std::string getString(codes_handle* h, const char* key)
{
    char buf[128] = {};
    std::size_t len = sizeof buf;
    if (codes_get_string(h, key, buf, &len) != 0) return {};
    buf[sizeof buf - 1] = '\0';
    return buf;
}

std::uint64_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// A validity date (yyyymmdd) and time (hhmm) as an OLE date; nullopt for impossible values.
std::optional<double> validity(long date, long time)
{
    const long year = date / 10000, month = date / 100 % 100, day = date % 100;
    const long hour = time / 100, minute = time % 100;
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 || minute < 0 || minute > 59)
        return std::nullopt;
    return oleDateFromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                            static_cast<int>(minute), 0);
}

// The seconds of a forecast-time unit (GRIB 2 code table 4.4; GRIB 1 table 4 the same but for its second,
// 254); nothing for a unit neither edition defines. A month and a year are taken at their longest: the
// figure only bounds an offset.
std::optional<std::int64_t> secondsOfTimeUnit(long unit, long edition)
{
    constexpr std::int64_t kDay = 86400;
    switch (unit) {
    case 0: return 60;
    case 1: return 3600;
    case 2: return kDay;
    case 3: return 31 * kDay;
    case 4: return 366 * kDay;
    case 5: return 10 * 366 * kDay;
    case 6: return 30 * 366 * kDay;
    case 7: return 100 * 366 * kDay;
    case 10: return 3 * 3600;
    case 11: return 6 * 3600;
    case 12: return 12 * 3600;
    case 13: return edition == 2 ? std::optional<std::int64_t>(1) : std::nullopt;
    case 254: return edition == 1 ? std::optional<std::int64_t>(1) : std::nullopt;
    default: return std::nullopt;
    }
}

// Whether a message's forecast time (and, for a statistically processed field, the length of its time
// range) is stated in a known unit and lies within a century of its reference time. ecCodes works out the
// validity of an unknown unit by a search that runs for minutes on the loading thread, and no forecast
// reaches that far: such a message is damaged and passed over before its validity is asked for.
bool forecastTimeSane(codes_handle* h)
{
    constexpr std::int64_t kMaxOffsetSeconds = 100LL * 366 * 86400;
    const auto within = [](long amount, long unit, long edition) {
        const auto seconds = secondsOfTimeUnit(unit, edition);
        return seconds && amount >= -kMaxOffsetSeconds && amount <= kMaxOffsetSeconds && std::abs(static_cast<std::int64_t>(amount)) <= kMaxOffsetSeconds / *seconds;
    };
    long edition = 0, unit = 0;
    if (!getLong(h, "edition", edition) || !getLong(h, "indicatorOfUnitOfTimeRange", unit)) return false;
    if (edition == 1) {
        long p1 = 0, p2 = 0, indicator = 0;
        if (!getLong(h, "P1", p1) || !getLong(h, "P2", p2)) return false;
        (void)getLong(h, "timeRangeIndicator", indicator);
        const long offset = indicator == 10 ? p1 * 256 + p2 : std::max(p1, p2);   // 10: P1 and P2 one number
        return within(offset, unit, edition);
    }
    long forecastTime = 0;
    if (!getLong(h, "forecastTime", forecastTime) || !within(forecastTime, unit, edition)) return false;
    // The time range of an accumulation or average, when the template has one (the first one when there
    // are several: ecCodes's validity reads that).
    if (codes_is_defined(h, "indicatorOfUnitForTimeRange") != 0) {
        long rangeUnit = 0, rangeLength = 0;
        if (!getLong(h, "indicatorOfUnitForTimeRange", rangeUnit) || !getLong(h, "lengthOfTimeRange", rangeLength)) return false;
        if (!within(rangeLength, rangeUnit, edition)) return false;
    }
    return true;
}

struct Slot {
    std::array<std::vector<float>, 4> values;
    std::array<bool, 4> present{};
};
struct RowBuilder {
    std::int32_t type = 0;
    std::int32_t components = 1;
    std::string level;
    bool fromTotalPrecipitation = false;
    std::shared_ptr<const GridGeometry> grid;
    std::map<double, Slot> times;
};

// The grid of a message with its nodes reordered to rows south to north and columns eastwards; `source`
// gives, for each of our nodes, the node's index in the message's values (worked out per node: a map of
// them would cost 8 bytes a node on top of the values). Nothing for grids not read.
struct DecodedGrid {
    GridGeometry grid;
    std::size_t messagePoints = 0;   // Ni x Nj as the message has them
    long ni = 0, nj = 0;             // as the message has them
    bool rowsDescending = false, iNegative = false, jConsecutive = false;

    std::size_t nodes() const { return static_cast<std::size_t>(grid.ni) * static_cast<std::size_t>(nj); }
    std::size_t source(std::size_t node) const
    {
        const long r = static_cast<long>(node / static_cast<std::size_t>(grid.ni));
        const long c = static_cast<long>(node % static_cast<std::size_t>(grid.ni));
        const long srcRow = rowsDescending ? nj - 1 - r : r;
        const long srcCol = iNegative ? ni - 1 - c : c;
        return static_cast<std::size_t>(jConsecutive ? srcCol * nj + srcRow : srcRow * ni + srcCol);
    }
};
// The latitudes of a Gaussian grid's rows, worked out here from its N: ecCodes's own coordinate iterator
// loses memory when the first row is not one of the grid's latitudes. The rows run from the first one
// towards the last; nothing when the first is not a latitude of the grid or the rows run off it.
std::optional<std::vector<double>> gaussianRows(codes_handle* h, double firstLatitude, long rows, bool southwards)
{
    // N beyond the finest global grids in use (N1280) is damage, and would take minutes to work out.
    constexpr long kMaxGaussianN = 8192;
    long n = 0;
    if (!getLong(h, "N", n) || n < 1 || n > kMaxGaussianN || rows > 2 * n) return std::nullopt;
    std::vector<double> all(static_cast<std::size_t>(2 * n));   // north to south
    if (codes_get_gaussian_latitudes(n, all.data()) != 0) return std::nullopt;
    const auto nearest = std::min_element(all.begin(), all.end(), [&](double a, double b) {
        return std::fabs(a - firstLatitude) < std::fabs(b - firstLatitude);
    });
    if (std::fabs(*nearest - firstLatitude) > 1e-3) return std::nullopt;   // millidegrees as GRIB 1 states them
    const long first = nearest - all.begin();
    const long last = southwards ? first + rows - 1 : first - (rows - 1);
    if (last < 0 || last >= 2 * n) return std::nullopt;
    return std::vector<double>(all.begin() + std::min(first, last), all.begin() + std::max(first, last) + 1);
}

std::optional<DecodedGrid> decodeGrid(codes_handle* h)
{
    const std::string gridType = getString(h, "gridType");
    const bool gaussian = gridType == "regular_gg";
    if (gridType != "regular_ll" && !gaussian) return std::nullopt;
    long ni = 0, nj = 0, iNeg = 0, jCons = 0;
    double lat0 = 0, lat1 = 0, lon0 = 0, lon1 = 0;
    if (!getLong(h, "Ni", ni) || !getLong(h, "Nj", nj) || ni <= 0 || nj <= 0 || ni > 1000000 || nj > 1000000) return std::nullopt;
    if (static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj) > kMaxGribPoints) return std::nullopt;
    if (!getDouble(h, "latitudeOfFirstGridPointInDegrees", lat0) || !getDouble(h, "latitudeOfLastGridPointInDegrees", lat1) ||
        !getDouble(h, "longitudeOfFirstGridPointInDegrees", lon0) || !getDouble(h, "longitudeOfLastGridPointInDegrees", lon1))
        return std::nullopt;
    (void)getLong(h, "iScansNegatively", iNeg);
    (void)getLong(h, "jPointsAreConsecutive", jCons);
    if (std::fabs(lat0) > 90.0 + 1e-6 || std::fabs(lat1) > 90.0 + 1e-6) return std::nullopt;

    DecodedGrid d;
    d.messagePoints = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
    GridGeometry& g = d.grid;
    g.ni = static_cast<std::int32_t>(ni);
    g.nj = static_cast<std::int32_t>(nj);
    const bool rowsDescending = lat0 > lat1;
    if (gaussian) {
        auto rows = gaussianRows(h, lat0, nj, rowsDescending);
        if (!rows) return std::nullopt;
        g.latitudes = std::move(*rows);
        std::sort(g.latitudes.begin(), g.latitudes.end());
    } else {
        const double south = std::min(lat0, lat1), north = std::max(lat0, lat1);
        g.latitudes.resize(static_cast<std::size_t>(nj));
        for (long j = 0; j < nj; ++j) g.latitudes[static_cast<std::size_t>(j)] = nj == 1 ? south : south + (north - south) * static_cast<double>(j) / static_cast<double>(nj - 1);
    }
    // Columns: from the western end eastwards.
    const double west = iNeg ? lon1 : lon0, east = iNeg ? lon0 : lon1;
    double span = east - west;
    while (span < 0) span += 360.0;
    while (span > 360.0 + 1e-6) span -= 360.0;
    g.firstLongitude = west;
    g.lonStep = ni > 1 ? span / static_cast<double>(ni - 1) : 1.0;
    if (ni > 1 && g.lonStep <= 0) return std::nullopt;
    std::int32_t columns = g.ni;
    // A grid whose last column repeats the first (0 .. 360) keeps one of them.
    if (ni > 2 && std::fabs(span - 360.0) < g.lonStep * 1e-3) {
        columns = g.ni - 1;
        g.global = true;
    } else {
        g.global = ni > 1 && static_cast<double>(ni) * g.lonStep >= 360.0 - g.lonStep * 1e-3;
    }
    g.ni = columns;
    d.ni = ni;
    d.nj = nj;
    d.rowsDescending = rowsDescending;
    d.iNegative = iNeg != 0;
    d.jConsecutive = jCons != 0;
    return d;
}

// One field as a message of its own: for GRIB 1 the whole message, for GRIB 2 sections 0 to 7 (section 2
// may be absent) of the message that holds it, followed by the end marker.
struct FieldMessage {
    struct Part {
        const unsigned char* bytes = nullptr;
        std::size_t length = 0;
    };
    std::array<Part, 8> sections;
    bool grib2 = false;
    // Its packing is one whose data the reader cannot measure before decoding: passed over, never decoded.
    bool packingUnchecked = false;

    void assemble(std::vector<unsigned char>& out) const
    {
        out.clear();
        for (const Part& p : sections) out.insert(out.end(), p.bytes, p.bytes + p.length);
        if (!grib2) return;
        out.insert(out.end(), {'7', '7', '7', '7'});
        const std::uint64_t total = out.size();
        for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(8 + i)] = static_cast<unsigned char>(total >> (8 * (7 - i)));
    }
};

// Bits read in turn from a byte range, most significant first; false once a read would leave the range.
class BitReader {
public:
    BitReader(const unsigned char* bytes, std::size_t length, std::uint64_t startBit = 0) : bytes_(bytes), bits_(std::uint64_t{length} * 8), at_(startBit) {}
    bool skip(std::uint64_t bits)
    {
        if (at_ > bits_ || bits > bits_ - at_) return false;
        at_ += bits;
        return true;
    }
    bool read(unsigned bits, std::uint64_t& out)
    {
        out = 0;
        if (bits > 64 || at_ > bits_ || bits > bits_ - at_) return false;
        for (unsigned k = 0; k < bits; ++k, ++at_) out = (out << 1) | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u);
        return true;
    }
    void toByte() { at_ = (at_ + 7) / 8 * 8; }
    std::uint64_t at() const { return at_; }
    std::uint64_t left() const { return at_ > bits_ ? 0 : bits_ - at_; }

private:
    const unsigned char* bytes_;
    std::uint64_t bits_;
    std::uint64_t at_;
};

// The set bits among the first `points` bits of a bitmap, which holds at least that many.
std::uint64_t setBits(const unsigned char* bitmap, std::uint64_t points)
{
    std::uint64_t ones = 0;
    const std::uint64_t whole = points / 8;
    for (std::uint64_t k = 0; k < whole; ++k) ones += static_cast<unsigned>(std::popcount(static_cast<unsigned>(bitmap[k])));
    if (const unsigned rest = static_cast<unsigned>(points % 8)) ones += static_cast<unsigned>(std::popcount(static_cast<unsigned>(bitmap[whole] >> (8 - rest))));
    return ones;
}

// Whether a field's data section holds what its packing says it holds. ecCodes decodes values from the
// lengths the packing states without measuring them against the section, reading past the message when it
// is short: every message is measured here before any value is decoded. A packing the reader cannot
// measure leaves the field unread.
enum class DataFit { Sound, Damaged, Unchecked };

// Simple packing: `values` values of `bits` bits each, in `available` bits. No integer ecCodes decodes
// into is wider than 64 bits.
DataFit simpleFit(std::uint64_t values, std::uint64_t bits, std::uint64_t available)
{
    if (bits > 64) return DataFit::Damaged;
    return values * bits <= available ? DataFit::Sound : DataFit::Damaged;   // values < 2^32: no overflow
}

// Complex packing (GRIB 2 templates 5.2 and 5.3): after the spatial differencing's first values, the groups'
// reference values, widths and lengths, each list starting on a whole octet, then each group's values at its
// width. The groups' lengths add up to the values packed.
DataFit complexFit(const unsigned char* s5, std::size_t s5Length, std::uint64_t values, const unsigned char* data, std::size_t dataLength)
{
    const bool differencing = bigEndian(s5 + 9, 2) == 3;
    if (s5Length < (differencing ? 49u : 47u)) return DataFit::Damaged;
    const unsigned referenceBits = s5[19];
    const std::uint64_t groups = bigEndian(s5 + 31, 4);
    const std::uint64_t widthReference = s5[35];
    const unsigned widthBits = s5[36];
    const std::uint64_t lengthReference = bigEndian(s5 + 37, 4);
    const std::uint64_t lengthIncrement = s5[41];
    const std::uint64_t lastLength = bigEndian(s5 + 42, 4);
    const unsigned lengthBits = s5[46];
    if (referenceBits > 64 || widthBits > 64 || lengthBits > 64) return DataFit::Damaged;
    // No groups: every value is the reference value, and nothing is read. Each group holds a value at least:
    // more groups than values is damage (and would be counted for long).
    if (groups == 0) return DataFit::Sound;
    if (groups > values) return DataFit::Damaged;
    BitReader widths(data, dataLength);
    if (differencing) {
        // Order 0 (ecCodes writes it for a field it did not difference) has no first values.
        const unsigned order = s5[47], octets = s5[48];
        if (order > 2 || (order > 0 && !widths.skip(std::uint64_t{order + 1u} * octets * 8))) return DataFit::Damaged;
    }
    if (!widths.skip(groups * referenceBits)) return DataFit::Damaged;
    widths.toByte();
    BitReader lengths = widths;
    if (!lengths.skip(groups * widthBits)) return DataFit::Damaged;
    lengths.toByte();
    BitReader packed = lengths;
    if (!packed.skip(groups * lengthBits)) return DataFit::Damaged;
    packed.toByte();
    std::uint64_t counted = 0, bits = 0;
    for (std::uint64_t g = 0; g < groups; ++g) {
        std::uint64_t w = 0, l = 0;
        if (!widths.read(widthBits, w) || !lengths.read(lengthBits, l)) return DataFit::Damaged;
        if (w > 64 || widthReference + w > 64 || l > values) return DataFit::Damaged;
        const std::uint64_t width = widthReference + w;
        const std::uint64_t length = g + 1 == groups ? lastLength : lengthReference + lengthIncrement * l;
        if (length > values - counted) return DataFit::Damaged;
        counted += length;
        bits += width * length;   // at most 64 x 2^32
    }
    if (counted != values || bits > packed.left()) return DataFit::Damaged;
    return DataFit::Sound;
}

// PNG packing: the image its header declares (width x height pixels of the bit depth and channels of its
// colour type) holds the values, each in the whole bytes of its width, as ecCodes takes them from it.
DataFit pngFit(std::uint64_t values, std::uint64_t bits, const unsigned char* data, std::size_t dataLength)
{
    if (values == 0 || bits == 0) return DataFit::Sound;   // no image is read
    if (bits > 64) return DataFit::Damaged;
    constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (dataLength < 26 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return DataFit::Damaged;
    const std::uint64_t width = bigEndian(data + 16, 4), height = bigEndian(data + 20, 4);
    const unsigned depth = data[24];
    unsigned channels = 0;
    switch (data[25]) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return DataFit::Damaged;
    }
    const unsigned __int128 imageBits = static_cast<unsigned __int128>(width) * height * depth * channels;
    return imageBits >= static_cast<unsigned __int128>(values) * ((bits + 7) / 8 * 8) ? DataFit::Sound : DataFit::Damaged;
}

// A GRIB 2 field: its data representation (section 5) against its bitmap (section 6), the grid's points
// (section 3) and its data (section 7). Sections are at least their fixed part long.
DataFit grib2DataFits(const FieldMessage& field)
{
    const auto& s3 = field.sections[3];
    const auto& s5 = field.sections[5];
    const auto& s6 = field.sections[6];
    const auto& s7 = field.sections[7];
    if (!s3.bytes || !s5.bytes || !s6.bytes || !s7.bytes) return DataFit::Damaged;
    const std::uint64_t points = bigEndian(s3.bytes + 6, 4);
    const std::uint64_t values = bigEndian(s5.bytes + 5, 4);
    const long templateNumber = static_cast<long>(bigEndian(s5.bytes + 9, 2));
    // A grid beyond the points a read holds is passed over unread, as its grid is; so is a packing not
    // measured here (spectral, matrix, run length, second order ...).
    if (points > kMaxGribPoints) return DataFit::Unchecked;
    constexpr std::array<long, 9> kMeasured = {0, 2, 3, 4, 40, 41, 42, 40000, 40010};   // the last two: early JPEG 2000, PNG
    if (std::find(kMeasured.begin(), kMeasured.end(), templateNumber) == kMeasured.end()) return DataFit::Unchecked;
    const int bitmap = s6.bytes[5];
    if (bitmap == 0) {
        if (s6.length - 6 < (points + 7) / 8 || setBits(s6.bytes + 6, points) != values) return DataFit::Damaged;
    } else if (bitmap == 255) {
        if (values != points) return DataFit::Damaged;
    } else {
        return DataFit::Unchecked;   // a bitmap the centre predefines
    }
    const unsigned char* data = s7.bytes + 5;
    const std::size_t dataLength = s7.length - 5;
    switch (templateNumber) {
    case 0:   // simple packing
        if (s5.length < 21) return DataFit::Damaged;
        return simpleFit(values, s5.bytes[19], std::uint64_t{dataLength} * 8);
    case 2:
    case 3:   // complex packing, with spatial differencing
        return complexFit(s5.bytes, s5.length, values, data, dataLength);
    case 4: {   // IEEE floating point
        if (s5.length < 12) return DataFit::Damaged;
        const int precision = s5.bytes[11];
        if (precision != 1 && precision != 2) return DataFit::Damaged;
        return simpleFit(values, precision == 1 ? 32 : 64, std::uint64_t{dataLength} * 8);
    }
    case 41:
    case 40010:   // PNG: its image must hold the values, each in whole bytes
        if (s5.length < 21) return DataFit::Damaged;
        return pngFit(values, s5.bytes[19], data, dataLength);
    default:   // JPEG 2000, CCSDS: streams their decoders read within the section (JPEG 2000's image size is checked)
        return DataFit::Sound;
    }
}

// The fields of a GRIB 2 message (several when it repeats sections 2 to 7, 3 to 7 or 4 to 7: 10u and 10v
// together), appended to out. False when its sections do not follow each other in their order, are shorter
// than their fixed part, or do not end exactly at its end marker: such a message is damaged, and ecCodes's
// own reading of it is not safe.
bool splitGrib2(const unsigned char* message, std::size_t length, std::vector<FieldMessage>& out)
{
    constexpr std::array<std::size_t, 8> kFixedPart = {16, 21, 5, 14, 9, 11, 6, 5};
    FieldMessage field;
    field.grib2 = true;
    field.sections[0] = {message, 16};
    FieldMessage::Part bitmap;   // the last bitmap given, for a later field that uses it again
    const std::size_t end = length - 4;
    std::size_t at = 16;
    int previous = 0;
    bool any = false;
    while (at < end) {
        if (end - at < 5) return false;
        const std::uint64_t sectionLength = bigEndian(message + at, 4);
        const int number = message[at + 4];
        const bool follows = number == previous + 1 || (previous == 1 && number == 3) || (previous == 7 && (number == 2 || number == 3 || number == 4));
        if (number < 1 || number > 7 || !follows) return false;
        if (sectionLength < kFixedPart[static_cast<std::size_t>(number)] || sectionLength > end - at) return false;
        FieldMessage::Part part{message + at, static_cast<std::size_t>(sectionLength)};
        if (number == 6) {
            const int indicator = message[at + 5];
            if (indicator == 254) {
                if (!bitmap.bytes) return false;
                part = bitmap;
            } else if (indicator == 0) {
                bitmap = part;
            }
        }
        field.sections[static_cast<std::size_t>(number)] = part;
        if (number == 7) {
            const DataFit fit = grib2DataFits(field);
            if (fit == DataFit::Damaged) return false;
            field.packingUnchecked = fit == DataFit::Unchecked;
            out.push_back(field);
            any = true;
        }
        previous = number;
        at += static_cast<std::size_t>(sectionLength);
    }
    return any && previous == 7;
}

// Whether a GRIB 1 message's sections (product definition, the grid and bitmap sections its flags announce,
// binary data) lie in turn within it. ecCodes loses memory when one of them runs past the message. A large
// message states its data section's length in parts: there only the others are checked.
bool grib1SectionsFit(const unsigned char* message, std::size_t length, bool large)
{
    const std::size_t end = length - 4;
    std::size_t at = 8;
    const auto section = [&](std::size_t fixedPart) {
        if (end - at < fixedPart) return false;
        const std::size_t n = static_cast<std::size_t>(bigEndian(message + at, 3));
        if (n < fixedPart || n > end - at) return false;
        at += n;
        return true;
    };
    if (end - at < 28) return false;
    const int flags = message[at + 7];
    if (!section(28)) return false;
    if ((flags & 0x80) != 0 && !section(6)) return false;
    if ((flags & 0x40) != 0 && !section(6)) return false;
    return large ? end - at >= 11 : section(11);
}

// A GRIB 1 message's data, when its sections fit (grib1SectionsFit): a simply packed grid-point field on a
// regular grid holds a value of its stated width for each point, or each point its bitmap marks.
DataFit grib1DataFits(const unsigned char* message, std::size_t length, bool large)
{
    const std::size_t end = length - 4;
    std::size_t at = 8;
    const int flags = message[at + 7];
    at += static_cast<std::size_t>(bigEndian(message + at, 3));
    if ((flags & 0x80) == 0) return DataFit::Unchecked;   // a grid the centre predefines
    const unsigned char* gds = message + at;
    const std::size_t gdsLength = static_cast<std::size_t>(bigEndian(gds, 3));
    at += gdsLength;
    const int representation = gds[5];
    if ((representation == 0 || representation == 4) && gdsLength < 32) return DataFit::Damaged;
    const std::uint64_t ni = bigEndian(gds + 6, 2), nj = bigEndian(gds + 8, 2);
    if ((representation != 0 && representation != 4) || ni == 0xffff || nj == 0xffff) return DataFit::Unchecked;
    const std::uint64_t points = ni * nj;
    if (points > kMaxGribPoints) return DataFit::Unchecked;
    std::uint64_t values = points;
    if ((flags & 0x40) != 0) {
        const unsigned char* bms = message + at;
        const std::size_t bmsLength = static_cast<std::size_t>(bigEndian(bms, 3));
        at += bmsLength;
        if (bigEndian(bms + 4, 2) != 0) return DataFit::Unchecked;   // a predefined bitmap
        const std::uint64_t bits = std::uint64_t{bmsLength - 6} * 8;
        if (bits < bms[3] || bits - bms[3] < points) return DataFit::Damaged;
        values = setBits(bms + 6, points);
    }
    const unsigned char* bds = message + at;
    // A large message's data section runs to its end marker.
    const std::size_t bdsLength = large ? end - at : static_cast<std::size_t>(bigEndian(bds, 3));
    if (bdsLength < 11) return DataFit::Damaged;
    if ((bds[3] & 0xd0) != 0) return DataFit::Unchecked;   // spherical harmonics, second-order packing
    const unsigned unused = bds[3] & 0x0f;
    const std::uint64_t available = std::uint64_t{bdsLength - 11} * 8;
    if (available < unused) return DataFit::Damaged;
    return simpleFit(values, bds[10], available - unused);
}

// The length of a large GRIB 1 message (its 24-bit length with the top bit set) from its own bytes: the
// sections before the binary data section are walked to that section's 3-byte length, and a length under 120
// there means the message's length is counted in units of 120 bytes, less that length, plus 4. Nothing when
// the walk runs past the bytes at hand or a section's length is too small to be one.
std::optional<std::uint64_t> grib1LargeLength(const unsigned char* message, std::size_t available)
{
    std::size_t at = 8;
    const auto length = [&](std::size_t minimum) -> std::optional<std::size_t> {
        if (available < 3 || at > available - 3) return std::nullopt;
        const auto n = static_cast<std::size_t>(bigEndian(message + at, 3));
        if (n < minimum) return std::nullopt;
        return n;
    };
    const auto skip = [&](std::size_t minimum) {
        const auto n = length(minimum);
        if (!n || *n > available - at) return false;
        at += *n;
        return true;
    };
    if (available < 16) return std::nullopt;
    const int flags = message[15];
    if (!skip(28)) return std::nullopt;
    if ((flags & 0x80) != 0 && !skip(6)) return std::nullopt;
    if ((flags & 0x40) != 0 && !skip(6)) return std::nullopt;
    const auto binary = length(0);
    if (!binary) return std::nullopt;
    const std::uint64_t stated = bigEndian(message + 4, 3);
    if (*binary >= 120) return stated;
    const std::uint64_t total = (stated & 0x7fffffu) * 120u;
    if (total < *binary) return std::nullopt;
    return total - *binary + 4u;
}

bool cloudLevel(std::string_view typeOfLevel)
{
    return typeOfLevel == "entireAtmosphere" || typeOfLevel == "atmosphereSingleLayer" || typeOfLevel == "atmosphere" ||
           typeOfLevel == "surface";
}

std::atomic<unsigned> decodeThreadsForTesting{0};
std::atomic<bool> valuesApartForTesting{false};

// A used field's grid and its values on our nodes (not-a-number where missing); no grid when its values
// cannot be read.
struct FieldValues {
    std::optional<GridGeometry> grid;
    std::vector<float> values;
};

// The value of a simply packed field without a bitmap whose values take no bits: its reference value, as
// ecCodes decodes such a field (and writes it: the decimal scale is not applied to it). Nothing for any
// other field.
std::optional<double> constantValue(codes_handle* h)
{
    long bits = -1, bitmap = 1;
    double reference = 0;
    if (getString(h, "packingType") != "grid_simple") return std::nullopt;
    if (!getLong(h, "bitsPerValue", bits) || bits != 0) return std::nullopt;
    if (!getLong(h, "bitmapPresent", bitmap) || bitmap != 0) return std::nullopt;
    if (!getDouble(h, "referenceValue", reference)) return std::nullopt;
    return reference;
}

FieldValues decodeValues(codes_handle* h, DecodedGrid&& decoded, std::size_t count, double scale)
{
    FieldValues out;
    const auto stored = [&](double v) {
        return (v == kMissing || !std::isfinite(v)) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v * scale);
    };
    (void)codes_set_double(h, "missingValue", kMissing);
    if (const auto constant = constantValue(h)) {
        // Every node holds the same value: no decoding of Ni x Nj doubles to learn it.
        out.values.assign(decoded.nodes(), stored(*constant));
    } else {
        std::vector<double> values(count);
        std::size_t got = count;
        if (codes_get_double_array(h, "values", values.data(), &got) != 0 || got != count) return out;
        out.values.resize(decoded.nodes());
        for (std::size_t k = 0; k < out.values.size(); ++k) out.values[k] = stored(values[decoded.source(k)]);
    }
    out.grid = std::move(decoded.grid);
    return out;
}

// What a message's header says: whether its field is used, and what the rows need of it; with its values
// when they were read with it.
struct FieldHeader {
    enum class State { Passed, Corrupted, Used };
    State state = State::Passed;
    std::string shortName, typeOfLevel;
    GribParameterRole role;
    double time = 0;
    long level = 0;
    std::size_t count = 0;
    double scale = 1.0;
    std::optional<FieldValues> values;
};

// The message's header, and the values of a used field while the points taken by values read so far
// (`taken`, shared by the threads of a read) leave room for them: the file's points limit then bounds what
// is held, whatever order the threads come in.
FieldHeader readHeader(const FieldMessage& field, std::atomic<std::size_t>& taken)
{
    FieldHeader out;
    if (field.packingUnchecked) return out;
    std::vector<unsigned char> buffer;
    field.assemble(buffer);
    Handle msg;
    msg.h = codes_handle_new_from_message(nullptr, buffer.data(), buffer.size());
    if (!msg.h) {
        out.state = FieldHeader::State::Corrupted;
        return out;
    }
    out.shortName = getString(msg.h, "shortName");
    out.typeOfLevel = getString(msg.h, "typeOfLevel");
    out.role = gribParameterRole(out.shortName, out.typeOfLevel);
    if (out.role.type == 0) return out;
    auto decoded = decodeGrid(msg.h);
    if (!decoded) return out;
    long vDate = 0, vTime = 0;
    if (!forecastTimeSane(msg.h)) return out;
    if (!getLong(msg.h, "validityDate", vDate) || !getLong(msg.h, "validityTime", vTime)) return out;
    (void)getLong(msg.h, "level", out.level);
    const auto time = validity(vDate, vTime);
    if (!time) return out;
    out.time = *time;
    out.state = FieldHeader::State::Corrupted;
    if (codes_get_size(msg.h, "values", &out.count) != 0) return out;
    long declared = 0;
    if (getLong(msg.h, "numberOfPoints", declared) && static_cast<std::size_t>(declared) != out.count) return out;
    if (decoded->messagePoints != out.count) return out;
    if (out.shortName == "prate") out.scale = 3600.0;   // kg m-2 s-1 = mm/s
    if (out.shortName == "ci" || out.shortName == "tcc") {
        const std::string units = getString(msg.h, "units");
        if (units.find('%') == std::string::npos) out.scale = 100.0;   // a fraction
    }
    out.state = FieldHeader::State::Used;
    if (valuesApartForTesting) return out;
    if (taken.fetch_add(out.count) + out.count <= kMaxGribPoints) out.values = decodeValues(msg.h, std::move(*decoded), out.count, out.scale);
    else taken.fetch_sub(out.count);
    return out;
}

// A used field's values read on their own, from a handle of their own.
FieldValues readValues(const FieldMessage& field, const FieldHeader& header)
{
    std::vector<unsigned char> buffer;
    field.assemble(buffer);
    Handle msg;
    msg.h = codes_handle_new_from_message(nullptr, buffer.data(), buffer.size());
    if (!msg.h) return {};
    auto decoded = decodeGrid(msg.h);   // as the header found it: the same message
    if (!decoded) return {};
    return decodeValues(msg.h, std::move(*decoded), header.count, header.scale);
}


// Threads for this many messages: one per eight, up to the machine's cores (at most 8).
unsigned decodeThreads(std::size_t messages)
{
    if (const unsigned forced = decodeThreadsForTesting.load()) return forced;
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return static_cast<unsigned>(std::clamp<std::size_t>(messages / 8, 1, cores));
}

}  // namespace

GribParameterRole gribParameterRole(std::string_view s, std::string_view typeOfLevel)
{
    if (s == "msl" || s == "prmsl") return {kTypePressure, 0, 1};
    if (s == "2t") return {kTypeTemperature, 0, 1};
    if (s == "10u") return {kTypeWind, 0, 2};
    if (s == "10v") return {kTypeWind, 1, 2};
    if (s == "ucurr") return {kTypeCurrent, 0, 2};
    if (s == "vcurr") return {kTypeCurrent, 1, 2};
    if (s == "prate" || s == "tp") return {kTypeRain, 0, 1};
    if (s == "ci") return {kTypeIce, 0, 1};
    if (s == "shts") return {kTypeSwell, 0, 4};
    if (s == "mdts") return {kTypeSwell, 1, 4};
    if (s == "mpts") return {kTypeSwell, 3, 4};
    if (s == "shww") return {kTypeWindWaves, 0, 4};
    if (s == "mdww") return {kTypeWindWaves, 1, 4};
    if (s == "mpww") return {kTypeWindWaves, 3, 4};
    if (s == "swh") return {kTypeTotalWaves, 0, 4};
    if (s == "mwd") return {kTypeTotalWaves, 1, 4};
    if (s == "mwp") return {kTypeTotalWaves, 3, 4};
    if (s == "2d") return {kTypeDewPoint, 0, 1};
    if (s == "tcc" && cloudLevel(typeOfLevel)) return {kTypeCloud, 0, 1};
    if (s == "sst") return {kTypeSeaTemperature, 0, 1};
    if (s == "zos") return {kTypeWaterLevel, 0, 1};
    return {};
}

com::HRESULT readGribFile(const std::filesystem::path& file, std::vector<std::shared_ptr<const WeatherField>>& out)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return kFileNotFound;
    if (!std::filesystem::is_regular_file(status)) return kFileNotAccessible;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxGribFileBytes) return kFileNotAccessible;
    std::ifstream in(file, std::ios::binary);
    if (!in) return kFileNotAccessible;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size))) return kFileNotAccessible;
    return readGribBytes(bytes, out);
}

com::HRESULT readGribFolder(const std::filesystem::path& folder, std::vector<std::shared_ptr<const WeatherField>>& out)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return kFileNotFound;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((ext == ".grb" || ext == ".grib") && it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) return kFileNotAccessible;
    if (files.empty()) return kFileNotFound;
    std::sort(files.begin(), files.end());
    // GRIB messages follow one another: the files joined are one GRIB stream, and a parameter split over
    // two files becomes one row.
    std::string bytes;
    for (const auto& file : files) {
        const auto size = std::filesystem::file_size(file, ec);
        if (ec || bytes.size() + size > kMaxGribFileBytes) return kFileNotAccessible;
        std::ifstream in(file, std::ios::binary);
        if (!in) return kFileNotAccessible;
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(size));
        if (size > 0 && !in.read(bytes.data() + at, static_cast<std::streamsize>(size))) return kFileNotAccessible;
    }
    return readGribBytes(bytes, out);
}

void setGribDecodingForTesting(const GribDecodingForTesting& how)
{
    decodeThreadsForTesting = how.threads;
    valuesApartForTesting = how.valuesApart;
}

void prepareGribDecoding()
{
    silenceEcCodes();
    // ecCodes reads its definitions as a message first needs them, and keeps them: the parameter names,
    // levels and units of each centre apart (the general tables read again for each), and each template.
    // Here for the centres most forecasts come from (ECMWF, NCEP), with the templates of their
    // accumulations and their packing, from ecCodes's own samples.
    constexpr std::array<long, 2> kCentres = {98, 7};
    struct Variant {
        const char* sample;
        const char* key;   // a key set on the sample, or none
        long value;
        const char* packing;
    };
    constexpr std::array<Variant, 5> kVariants = {{
        {"regular_ll_sfc_grib1", nullptr, 0, nullptr},
        {"regular_ll_sfc_grib2", nullptr, 0, nullptr},
        {"regular_ll_sfc_grib2", "parameterNumber", 255, nullptr},   // a name not known: the fallbacks read
        {"regular_ll_sfc_grib2", "productDefinitionTemplateNumber", 8, nullptr},
        {"regular_ll_sfc_grib2", nullptr, 0, "grid_complex_spatial_differencing"},
    }};
    for (const long centre : kCentres) {
        for (const Variant& v : kVariants) {
            Handle h;
            h.h = codes_grib_handle_new_from_samples(nullptr, v.sample);
            if (!h.h || codes_set_long(h.h, "centre", centre) != 0) continue;
            if (v.key && codes_set_long(h.h, v.key, v.value) != 0) continue;
            if (v.packing) {
                std::size_t length = std::strlen(v.packing);
                if (codes_set_string(h.h, "packingType", v.packing, &length) != 0) continue;
            }
            (void)getString(h.h, "units");   // read by a reading for its cloud and ice only
            const void* message = nullptr;
            std::size_t size = 0;
            if (codes_get_message(h.h, &message, &size) == 0 && message) {
                std::vector<std::shared_ptr<const WeatherField>> fields;
                (void)readGribBytes(std::string_view(static_cast<const char*>(message), size), fields);
            }
        }
    }
}

com::HRESULT readGribBytes(std::string_view bytes, std::vector<std::shared_ptr<const WeatherField>>& out)
{
    silenceEcCodes();
    out.clear();
    if (bytes.size() > kMaxGribFileBytes) return kFileNotAccessible;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    using Key = std::tuple<std::int32_t, std::string, bool, std::size_t>;   // type, level, tp, grid number
    std::map<Key, RowBuilder> rows;
    std::vector<std::shared_ptr<const GridGeometry>> grids;
    std::size_t pointsRead = 0;
    bool anyPrecipitationRate = false;

    // First the messages' frames: each "GRIB" ... "7777" lies whole within the bytes, and its sections within
    // it (a GRIB 2 message's fill it exactly). Each field is read later from a message of its own. Bytes
    // outside the messages are passed over (padding, bulletin headers and trailers), unless they hold an end
    // marker: then they are the rest of a message whose head is damaged, and the file is refused rather than
    // read without that message's field.
    std::vector<FieldMessage> messages;
    std::size_t pos = 0;
    std::size_t outside = 0;   // where the bytes outside the messages began
    const auto headlessMessageBefore = [&](std::size_t at) {
        const std::string_view between(bytes.data() + outside, at - outside);
        return between.find("7777") != std::string_view::npos;
    };
    while (pos + 16 <= size) {
        const auto* hit = static_cast<const unsigned char*>(std::memchr(data + pos, 'G', size - pos));
        if (!hit) break;
        pos = static_cast<std::size_t>(hit - data);
        if (pos + 16 > size) break;
        if (std::memcmp(data + pos, "GRIB", 4) != 0) {
            ++pos;
            continue;
        }
        const int edition = data[pos + 7];
        std::uint64_t length = 0;
        if (edition == 2) length = bigEndian(data + pos + 8, 8);
        else if (edition == 1) length = bigEndian(data + pos + 4, 3);
        else {
            ++pos;
            continue;
        }
        if (edition == 1 && (length & 0x800000u) != 0) {
            // A large GRIB 1 message states its length in parts. ecCodes is not asked: it reads the rest of
            // the file as one message before any of the checks below, and aborts on some damaged ones.
            const auto total = grib1LargeLength(data + pos, size - pos);
            if (!total) return kFileCorrupted;
            length = *total;
        }
        if (length < 24 || length > size - pos) return kFileCorrupted;
        if (std::memcmp(data + pos + length - 4, "7777", 4) != 0) return kFileCorrupted;
        if (headlessMessageBefore(pos)) return kFileCorrupted;
        if (edition == 2) {
            if (!splitGrib2(data + pos, static_cast<std::size_t>(length), messages)) return kFileCorrupted;
        } else {
            const bool large = (bigEndian(data + pos + 4, 3) & 0x800000u) != 0;
            if (!grib1SectionsFit(data + pos, static_cast<std::size_t>(length), large)) return kFileCorrupted;
            const DataFit fit = grib1DataFits(data + pos, static_cast<std::size_t>(length), large);
            if (fit == DataFit::Damaged) return kFileCorrupted;
            FieldMessage whole;
            whole.sections[0] = {data + pos, static_cast<std::size_t>(length)};
            whole.packingUnchecked = fit == DataFit::Unchecked;
            messages.push_back(whole);
        }
        pos += static_cast<std::size_t>(length);
        outside = pos;
    }
    if (messages.empty() || headlessMessageBefore(size)) return kFileCorrupted;

    // Then each field, from its own copy of its message (ecCodes reads a buffer it is given in place and never
    // frees it), on several threads: making a handle is most of a read, and a file's unused messages cost as
    // much as its used ones. Every message's header first, with the values of the fields used while the
    // points allowed leave room; then, within the points allowed in the file's order, the values still
    // missing. The rows are filled in the file's order, so the result and the first fault met are those of a
    // reading one message after the other.
    std::vector<FieldHeader> headers(messages.size());
    std::atomic<std::size_t> taken{0};
    threads::spreadOver(messages.size(), decodeThreads(messages.size()), [&](std::size_t i) { headers[i] = readHeader(messages[i], taken); });
    com::HRESULT fault = com::S_OK;
    std::vector<std::size_t> used;   // the messages whose values go into the rows, in the file's order
    for (std::size_t i = 0; i < headers.size() && fault == com::S_OK; ++i) {
        const FieldHeader& h = headers[i];
        if (h.state == FieldHeader::State::Corrupted) {
            fault = kFileCorrupted;
        } else if (h.state == FieldHeader::State::Used) {
            pointsRead += h.count;
            if (pointsRead > kMaxGribPoints) fault = kFileNotAccessible;
            else used.push_back(i);
        }
    }
    std::vector<std::size_t> missing;
    for (const std::size_t i : used)
        if (!headers[i].values) missing.push_back(i);
    threads::spreadOver(missing.size(), decodeThreads(missing.size()), [&](std::size_t k) {
        headers[missing[k]].values = readValues(messages[missing[k]], headers[missing[k]]);
    });

    for (const std::size_t i : used) {
        FieldHeader& h = headers[i];
        FieldValues& v = *h.values;
        if (!v.grid) return kFileCorrupted;
        if (h.shortName == "prate") anyPrecipitationRate = true;
        // The grid's number among those seen (rows on different grids stay apart).
        auto sameGrid = std::find_if(grids.begin(), grids.end(), [&](const auto& g) { return *g == *v.grid; });
        if (sameGrid == grids.end()) {
            grids.push_back(std::make_shared<const GridGeometry>(std::move(*v.grid)));
            sameGrid = std::prev(grids.end());
        }
        const std::size_t gridNumber = static_cast<std::size_t>(sameGrid - grids.begin());
        const std::string levelText = h.typeOfLevel + " " + std::to_string(h.level);
        RowBuilder& row = rows[Key{h.role.type, levelText, h.shortName == "tp", gridNumber}];
        row.type = h.role.type;
        row.components = h.role.components;
        row.level = levelText;
        row.fromTotalPrecipitation = h.shortName == "tp";
        row.grid = *sameGrid;
        Slot& slot = row.times[h.time];
        const auto c = static_cast<std::size_t>(h.role.component);
        if (slot.present[c]) continue;   // the first message of a time wins
        slot.values[c] = std::move(v.values);
        slot.present[c] = true;
    }
    if (fault != com::S_OK) return fault;

    for (auto& [key, row] : rows) {
        if (row.fromTotalPrecipitation && anyPrecipitationRate) continue;
        auto field = std::make_shared<WeatherField>();
        field->type = row.type;
        field->level = row.level;
        field->grid = row.grid;
        field->components = row.components;
        for (auto& [time, slot] : row.times) {
            const bool whole = row.components == 4 ? (slot.present[0] && slot.present[1] && slot.present[3])
                                                   : std::all_of(slot.present.begin(), slot.present.begin() + row.components, [](bool b) { return b; });
            if (!whole) continue;
            field->times.push_back(time);
            if (row.components == 4) {
                // Wave direction as a unit vector (sine, cosine) so that it interpolates across north.
                std::vector<float> s(slot.values[1].size()), co(slot.values[1].size());
                for (std::size_t k = 0; k < s.size(); ++k) {
                    const float d = slot.values[1][k];
                    s[k] = std::isnan(d) ? d : static_cast<float>(std::sin(d * kRad));
                    co[k] = std::isnan(d) ? d : static_cast<float>(std::cos(d * kRad));
                }
                field->data.push_back(std::move(slot.values[0]));
                field->data.push_back(std::move(s));
                field->data.push_back(std::move(co));
                field->data.push_back(std::move(slot.values[3]));
            } else {
                for (std::int32_t k = 0; k < row.components; ++k) field->data.push_back(std::move(slot.values[static_cast<std::size_t>(k)]));
            }
        }
        if (!field->times.empty()) out.push_back(std::move(field));
    }
    if (out.empty()) return kFileCorrupted;
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->type < b->type; });
    return com::S_OK;
}

}  // namespace orveld::weather
