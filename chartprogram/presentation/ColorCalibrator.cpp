/*
 * Turns colours given as chromaticity and luminance into RGB drive levels for a measured monitor,
 * and reads palette tables that are already finished. GetCalibratedTable drives the whole path: it
 * returns a finished palette if one can be read, otherwise it loads the monitor's phosphors and
 * luminance curves and the colour input, converts each entry through a matrix pair, writes a
 * report and hands out index and colour pairs. read_color_table also sets the reference white that
 * ColorDifference needs, so it has to run before the entries are calibrated. The HSV conversions
 * stand apart from this path.
 */
#include "chartprogram/presentation/ColorCalibrator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

#include "chartprogram/presentation/detail/ReportFormat.h"
#include "platform/chartengine/ColourTable.h"
#include "platform/os/Paths.h"

namespace orveld {

namespace fs = std::filesystem;
using chartengine::leadingInteger;
using chartengine::leadingNumber;
using chartengine::readDelimitedField;

namespace {

std::mutex g_sinkMutex;
ColorCalibratorLogSink g_sink;   // guarded by g_sinkMutex

std::mutex g_calibrationMutex;   // one calibration at a time: it shares the reference white
// GetCalibratedTable holds the mutex while it uses this value. Direct calls to read_color_table,
// ColorDifference or SetReferenceWhiteLuminance do not take it, so they must not overlap with a
// calibration on another thread.
double g_referenceWhite = 0;     // written by read_color_table, read by ColorDifference

void report(std::string_view line)
{
    // The sink runs while this lock is held, and the mutex is not recursive. A sink must therefore
    // not replace itself or call anything that reports through here.
    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    // The length is passed along because a string_view need not end with a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// The lines of a text file as the calibration files are read: LF or CR LF ends a line (the CR is no part of
// it); a line longer than maxLength is read as several. False when the file cannot be read.
bool readLines(const std::string& path, std::size_t maxLength, std::vector<std::string>& lines)
{
    std::string text;
    if (path.empty() || !os::readWholeFile(fs::path(path), text)) return false;
    std::size_t pos = 0;
    // A line end at the very end of the file adds no empty last line: "a\nb\n" gives two lines.
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        std::string_view line(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The body runs at least once, so an empty line still yields an entry. With a limit of
        // 1023, a line of 2000 characters becomes two of 1023 and 977.
        do {
            lines.emplace_back(line.substr(0, maxLength));
            line = line.size() > maxLength ? line.substr(maxLength) : std::string_view{};
        } while (!line.empty());
    }
    return true;
}

void copyField(char (&dest)[32], std::string_view text)
{
    // Keeps one byte for the terminator, so at most 31 characters are copied and longer text is
    // cut.
    const std::size_t n = std::min(text.size(), sizeof dest - 1);
    if (n > 0) std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// Turns a failed allocation into null, so each caller can log its own message.
ColourTablePtr newTable(std::vector<tagCOLOURTABLE>&& entries)
{
    try {
        return std::make_unique<ColourTable>(std::move(entries));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string configValue(std::string_view section, std::string_view key, int size, const std::string& path, bool* found = nullptr)
{
    // The value is cut to size - 1 characters. The buffer starts zeroed, so a missing key gives an
    // empty string.
    std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
    const int ok = ReadConfigValue(section, key, buffer.data(), size, path);
    // Lets the caller tell a missing key from one with an empty value.
    if (found) *found = ok == 1;
    return std::string(buffer.data());
}

// Double to a drive level: rounded by adding 0.5 and truncating, held to 0..255 (NaN gives 0).
std::int32_t roundedLevel(double v)
{
    if (!(v == v)) return 0;
    // Clamping comes before the cast, because converting a double beyond the integer's range is
    // undefined. 102.4 becomes 102, 127.5 becomes 128, and -3 becomes 0.
    v = std::clamp(v + 0.5, 0.0, 255.0);
    return static_cast<std::int32_t>(v);
}

bool finite3(const std::array<double, 3>& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

std::array<double, 3> multiply(const Matrix3& m, const std::array<double, 3>& v)
{
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}

// The files that belong to one lighting condition. INT-1 sets use the same colour input and
// monitor file as S-52 but have their own report and palette, and no automatic palette.
struct FileSet {
    const char* table;
    const char* input;
    const char* monitor;
    const char* report;
    const char* manual;
    const char* automatic;   // nullptr: none
};

// By the reduced palette type (0 day, 1 dusk, 2 night; +10 for INT-1).
const FileSet* fileSetOf(std::int32_t paletteType, bool int1)
{
    static constexpr FileSet kSets[] = {
        {"DAY", "S52-DAY.COL", "DAY.MON", "S52-DAY.CAL", "S52-DAY.PAL", "Auto_S52-DAY.PAL"},
        {"DUSK", "S52-DUSK.COL", "DUSK.MON", "S52-DUSK.CAL", "S52-DUSK.PAL", "Auto_S52-DUSK.PAL"},
        {"NIGHT", "S52-NIGHT.COL", "NIGHT.MON", "S52-NIGHT.CAL", "S52-NIGHT.PAL", "Auto_S52-NIGHT.PAL"},
        {"DAY", "S52-DAY.COL", "DAY.MON", "INT1-DAY.CAL", "INT1-DAY.PAL", nullptr},
        {"DUSK", "S52-DUSK.COL", "DUSK.MON", "INT1-DUSK.CAL", "INT1-DUSK.PAL", nullptr},
        {"NIGHT", "S52-NIGHT.COL", "NIGHT.MON", "INT1-NIGHT.CAL", "INT1-NIGHT.PAL", nullptr},
    };
    // Types 3 and 4 use the rows of 1 and 2. The INT-1 rows start three further on, so type 4 with
    // int1 set becomes 2 + 3, the sixth row.
    if (paletteType == 3) paletteType = 1;
    else if (paletteType == 4) paletteType = 2;
    if (paletteType < 0 || paletteType > 2) return nullptr;
    return &kSets[paletteType + (int1 ? 3 : 0)];
}

std::string colourFile(const char* name)
{
    return os::mapPath(std::string("Color\\") + name).string();
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// An empty sink switches the messages back to stderr.
void setColorCalibratorLogSink(ColorCalibratorLogSink sink)
{
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

// ---- Colour tokens and pairs -------------------------------------------------------------------------

std::int32_t ColorTokenIndex(std::string_view token)
{
    // The engine's 63 tokens (with RES04/RES05 for BKAJ1/BKAJ2) hold indices 0..62; LAND2 comes last.
    if (token == "LAND2") return 63;
    if (const auto t = chartengine::colourTokenFromName(token)) return static_cast<std::int32_t>(*t);
    // Unknown tokens are not dropped: they keep this index and sort ahead of the known ones.
    return -1;
}

void TableToCalColors(const ColourTable* table, std::vector<tagCALCOLOR>* list)
{
    if (!table || !list) return;
    // A list that is used again does not keep older colours; with a null table it is left
    // untouched.
    list->clear();
    // Levels are meant to be 0..255; one outside would spill into the next colour byte.
    auto level = [](std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    // Red goes in the lowest byte, then green, then blue: levels 255, 128 and 0 give 255 + 32768 +
    // 0 = 33023.
    for (const tagCOLOURTABLE& e : *table)
        list->push_back({ColorTokenIndex(e.token), level(e.r) + 256u * level(e.g) + 65536u * level(e.b)});
}

bool CalColorIndexLess(const tagCALCOLOR& a, const tagCALCOLOR& b) { return a.index < b.index; }

// ---- Files -------------------------------------------------------------------------------------------

const char* ReadDelimitedField(const char* pos, char* dest, int n, char delimiter)
{
    // A null position is handed back with an empty field, so a chain of calls can continue without
    // checking each step.
    if (!pos) {
        if (dest) *dest = '\0';
        return pos;
    }
    std::string_view rest(pos);
    const std::string_view field = readDelimitedField(rest, n > 0 ? static_cast<std::size_t>(n) : 0, delimiter);
    // The destination needs room for the field and its terminator.
    if (dest) {
        if (!field.empty()) std::memcpy(dest, field.data(), field.size());
        dest[field.size()] = '\0';
    }
    // Points into the caller's own text, behind the part just read, so it can be passed as the
    // position of the next call.
    return rest.data();
}

// Reads the file anew on each call and returns 1 when the key was found, 0 otherwise. Names are
// compared exactly, including upper and lower case.
int ReadConfigValue(std::string_view section, std::string_view key, char* buffer, int size, const std::string& path)
{
    if (buffer && size > 0) buffer[0] = '\0';
    std::vector<std::string> lines;
    if (!readLines(path, 1023, lines)) return 0;
    // When the section is absent this index ends at the number of lines, and the search for the
    // key below then does not run.
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        // The length test comes first so that the closing bracket's position is known to exist.
        // Text after the bracket is ignored.
        if (l.size() > section.size() + 1 && l[0] == '[' && l.substr(1, section.size()) == section && l[section.size() + 1] == ']')
            break;
    }
    // Only the first section of the name is searched.
    for (++i; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        if (!l.empty() && l[0] == '[') return 0;
        const std::size_t eq = l.find('=');
        // Nothing is trimmed: "count =5" does not match the key "count". A line without '=' is
        // compared whole, so a bare key counts as found with an empty value.
        if (l.substr(0, eq) != key) continue;
        if (buffer && size > 0) {
            const std::string_view value = eq == std::string_view::npos ? std::string_view{} : l.substr(eq + 1);
            const std::size_t n = std::min(value.size(), static_cast<std::size_t>(size - 1));
            if (n > 0) std::memcpy(buffer, value.data(), n);
            buffer[n] = '\0';
        }
        return 1;
    }
    return 0;
}

Chromaticity UvToXy(Chromaticity uv)
{
    // Converts CIE 1976 u', v' to x, y. For example 0.1978 and 0.4684 give d = 5.6924 and so about
    // x 0.3127, y 0.3291.
    const double d = 6 * uv.x - 16 * uv.y + 12;
    // The y of 0 returned here makes CreateNormalMatrix refuse the primaries later on.
    if (d == 0) return {0, 0};
    return {9 * uv.x / d, 4 * uv.y / d};
}

std::unique_ptr<Chromaticity[]> ReadPhosphorChromaticities(const std::string& path)
{
    bool found = false;
    const std::string coord = configValue("general", "coord", 50, path, &found);
    if (!found) return nullptr;
    // Only the exact text "uv" asks for conversion; with another value the numbers are taken as x,
    // y.
    const bool uv = coord == "uv";
    const std::string xr = configValue("gamma", "xr", 50, path, &found);
    if (!found) return nullptr;
    std::unique_ptr<Chromaticity[]> p(new (std::nothrow) Chromaticity[3]);
    if (!p) return nullptr;
    // Red, green, blue in this order: it fixes the matrix columns and must agree with the channels
    // 0 to 2 of the luminance records.
    p[0] = {leadingNumber(xr), leadingNumber(configValue("gamma", "yr", 50, path))};
    p[1] = {leadingNumber(configValue("gamma", "xg", 50, path)), leadingNumber(configValue("gamma", "yg", 50, path))};
    p[2] = {leadingNumber(configValue("gamma", "xb", 50, path)), leadingNumber(configValue("gamma", "yb", 50, path))};
    if (uv)
        for (int i = 0; i < 3; ++i) p[i] = UvToXy(p[i]);
    return p;
}

std::unique_ptr<LuminanceRecord[]> ReadLuminanceTable(int n, const std::string& path)
{
    // At most one record per level 0..255.
    if (n <= 0 || n > 256) return nullptr;
    // Foot-lambert readings are multiplied by 3.42 below to bring them to candela per square
    // metre, so 10 becomes 34.2.
    const bool footLamberts = configValue("general", "luminance", 50, path) == "fl";
    std::unique_ptr<LuminanceRecord[]> table(new (std::nothrow) LuminanceRecord[static_cast<std::size_t>(n)]);
    if (!table) return nullptr;
    int count = 0;
    // Walking the levels upwards gives records sorted by level, whatever the order in the file.
    // LuminanceToLevel and LevelToLuminance compare neighbouring records and depend on this.
    for (int level = 0; level <= 255; ++level) {
        const std::string key = std::to_string(level);
        bool found = false;
        const std::string red = configValue("red luminance", key, 50, path, &found);
        // The red section decides which levels exist; a level it does not list is skipped without
        // looking at the other two.
        if (!found) continue;
        bool foundGreen = false;
        bool foundBlue = false;
        const std::string green = configValue("green luminance", key, 50, path, &foundGreen);
        const std::string blue = configValue("blue luminance", key, 50, path, &foundBlue);
        // A level measured in red but not in the other two, or more levels than the file announces.
        if (!foundGreen || !foundBlue || count == n) return nullptr;
        LuminanceRecord& r = table[static_cast<std::size_t>(count++)];
        r.level = level;
        r.luminance[0] = leadingNumber(red);
        r.luminance[1] = leadingNumber(green);
        r.luminance[2] = leadingNumber(blue);
        if (footLamberts)
            for (double& v : r.luminance) v *= 3.42;
    }
    // Every record is used by the computation: fewer levels than announced are refused as well.
    if (count != n) return nullptr;
    return table;
}

ColourTablePtr read_color_table(const std::string& path, std::string_view tableName)
{
    // Cleared first, so a failed read does not leave the white of an earlier table.
    // ColorDifference then returns 0.
    g_referenceWhite = 0;
    std::vector<std::string> lines;
    if (!readLines(path, 255, lines)) {
        report("<ColorCalibrator read_color_table> failed to open file");
        return nullptr;
    }
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        // The name starts at character 19, and the length test keeps substr from throwing on a
        // shorter line. Only as many characters as the wanted name has are compared, so "DAY" also
        // matches a longer name that begins with it.
        if (l.substr(0, 4) == "COLS" && l.size() >= 19 && l.substr(19).substr(0, tableName.size()) == tableName) break;
    }
    if (i >= lines.size()) {
        report("<ColorCalibrator read_color_table> can't find table");
        return nullptr;
    }
    std::vector<tagCOLOURTABLE> entries;
    double white = 0;
    try {
        for (++i; i < lines.size(); ++i) {
            const std::string_view l = lines[i];
            if (l.substr(0, 4) == "****") {
                ColourTablePtr table = newTable(std::move(entries));
                if (!table) {
                    report("<ColorCalibrator read_color_table> out of memory 2.");
                    return nullptr;
                }
                // Set only when the closing line was reached, so a table that is cut off provides
                // no reference white.
                g_referenceWhite = white;
                return table;
            }
            // Field tag and field length (9 characters) first; a shorter line holds no colour.
            std::string_view rest = l.size() > 9 ? l.substr(9) : std::string_view{};
            tagCOLOURTABLE e;
            // Fields end at the ASCII unit separator. The reads must stay in this order, as each
            // one continues where the last one stopped.
            copyField(e.token, readDelimitedField(rest, 5, '\x1f'));
            e.x = leadingNumber(readDelimitedField(rest, 128, '\x1f'));
            e.y = leadingNumber(readDelimitedField(rest, 128, '\x1f'));
            e.L = leadingNumber(readDelimitedField(rest, 128, '\x1f'));
            copyField(e.description, readDelimitedField(rest, 31, '\x1f'));
            // The brightest entry of the table serves as its white.
            white = std::max(white, e.L);
            entries.push_back(e);
        }
    } catch (const std::bad_alloc&) {
        report("<ColorCalibrator read_color_table> out of memory 1.");
        return nullptr;
    }
    report("<ColorCalibrator read_color_table> premature end of file.");
    return nullptr;
}

// Unlike read_color_table this leaves the reference white alone, so finished palettes can be read
// without affecting a calibration.
ColourTablePtr ReadPalFile(const std::string& path, std::string_view tableName)
{
    std::string text;
    if (path.empty() || !os::readWholeFile(fs::path(path), text)) {
        report("<ColorCalibrator ReadPalFile> failed to open file");
        return nullptr;
    }
    chartengine::ColourTableError why = chartengine::ColourTableError::None;
    const auto parsed = chartengine::parseColourTableText(text, tableName, &why);
    if (!parsed) {
        // Errors other than a premature end are all logged as a missing table.
        report(why == chartengine::ColourTableError::PrematureEnd ? "<ColorCalibrator ReadPalFile> premature end of file."
                                                                  : "<ColorCalibrator ReadPalFile> can't find table");
        return nullptr;
    }
    std::vector<tagCOLOURTABLE> entries;
    entries.reserve(parsed->size());
    for (const auto& p : *parsed) {
        tagCOLOURTABLE e;
        copyField(e.token, p.token);
        copyField(e.description, p.description);
        e.x = p.x;
        e.y = p.y;
        e.L = p.luminance;
        e.r = p.r;
        e.g = p.g;
        e.b = p.b;
        entries.push_back(e);
    }
    ColourTablePtr table = newTable(std::move(entries));
    if (!table) report("<ColorCalibrator ReadPalFile> out of memory 2.");
    return table;
}

int WriteCalibrationReport(const std::string& reportPath, const ColourTable* table, std::string_view tableName,
                           const std::string& monitorPath)
{
    std::error_code ec;
    if (reportPath.empty()) return -1;
    // An existing report is kept and counts as success. To get figures for changed monitor data,
    // the old report has to be removed first.
    if (fs::exists(fs::path(reportPath), ec)) return 0;
    const double threshold = leadingNumber(configValue("general", "threshold", 256, monitorPath));
    const std::string marker = configValue("general", "error_marker", 256, monitorPath);
    const std::string format = configValue("general", "output_format", 256, monitorPath);
    // The line format comes from a file: it is applied by our own formatter, never handed to printf.
    const auto lineFormat = detail::ReportLineFormat::parse(format);
    if (!lineFormat && !format.empty())
        report("<ColorCalibrator WriteCalibrationReport> output_format is not usable, lines left empty");

    std::string text = "\n\n\nTable: ";
    text += tableName;
    text += "\n\n";
    // Without a usable format each colour still adds one empty line; a null table gives just the
    // heading.
    for (std::size_t i = 0; table && i < table->size(); ++i) {
        const tagCOLOURTABLE& e = (*table)[i];
        if (lineFormat) {
            // The marker appears only when the difference is greater than the threshold, not when
            // it equals it.
            const std::string_view mark = e.deltaE > threshold ? std::string_view(marker) : std::string_view{};
            text += lineFormat->apply({e.token, e.description, e.x, e.y, e.L, e.r, e.g, e.b, e.deltaE, mark});
        }
        text += "\n";
    }
    text += "\n\n\n";
    return os::writeFileAtomically(fs::path(reportPath), text) ? 0 : -1;
}

// ---- Colour spaces -----------------------------------------------------------------------------------

void RgbToHsv(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t& hue, std::int16_t& saturation,
              std::int16_t& value)
{
    // Value and saturation run from 0 to 255 and hue from 0 to 359 whole degrees, for channels of
    // 0 to 255. RGB(200,100,50) gives value 200, saturation 150 * 255 / 200 = 191 and hue 20.
    const int v = std::max({red, green, blue});
    const int m = std::min({red, green, blue});
    value = static_cast<std::int16_t>(v);
    saturation = static_cast<std::int16_t>(v == 0 ? 0 : (v - m) * 255 / v);
    // Greys have no hue and get 999. Leaving here also avoids a division by zero below, since
    // their largest and smallest channels are equal.
    if (saturation == 0) {
        hue = 999;
        return;
    }
    const float d = static_cast<float>(v - m);
    float h;
    if (v == red) h = static_cast<float>(green - blue) / d;
    else if (v == green) h = 2.0f + static_cast<float>(blue - red) / d;
    else h = 4.0f + static_cast<float>(red - green) / d;
    h *= 60.0f;
    // Hues between magenta and red come out negative: RGB(200,50,100) gives -20, which becomes
    // 340.
    if (h < 0) h += 360.0f;
    hue = static_cast<std::int16_t>(h);
}

void HsvToRgb(std::int16_t hue, std::int16_t saturation, std::int16_t value, std::int16_t& red, std::int16_t& green,
              std::int16_t& blue)
{
    // Must come before the hue is used, because greys carry the hue 999 from RgbToHsv.
    if (saturation == 0) {
        red = green = blue = value;
        return;
    }
    if (hue == 360) hue = 0;
    const float p = static_cast<float>(hue) / 60.0f;
    // The sector is the 60-degree part of the colour circle, and f is how far the hue lies into
    // it.
    const int sector = static_cast<int>(p);
    const float f = p - static_cast<float>(sector);
    const float v = static_cast<float>(value) / 255.0f;
    const float s = static_cast<float>(saturation) / 255.0f;
    // P is the lowest channel, Q one that falls across the sector and T one that rises. Hue 20,
    // saturation 191 and value 250 fall in sector 0 with f = 0.33, so green is T = 125 and blue is
    // P = 62.
    const float P = v * (1.0f - s);
    const float Q = v * (1.0f - s * f);
    const float T = v * (1.0f - s * (1.0f - f));
    auto set = [&](float r, float g, float b) {
        // The cast cuts off the fraction and does not round.
        red = static_cast<std::int16_t>(r * 255.0f);
        green = static_cast<std::int16_t>(g * 255.0f);
        blue = static_cast<std::int16_t>(b * 255.0f);
    };
    switch (sector) {
    case 0: set(v, T, P); break;
    case 1: set(Q, v, P); break;
    case 2: set(P, v, T); break;
    case 3: set(P, Q, v); break;
    case 4: set(T, P, v); break;
    case 5: set(v, P, Q); break;
    default: break;   // no such sector: the outputs stay as they were
    }
}

// ---- Calibration -------------------------------------------------------------------------------------

double ReferenceWhiteLuminance() { return g_referenceWhite; }
// Holds only until the next read_color_table, which resets the value and then sets it from its own
// table.
void SetReferenceWhiteLuminance(double cdM2) { g_referenceWhite = cdM2; }

// Each column is the XYZ of one primary at luminance 1, so multiplying by the three channel
// luminances adds up to the XYZ shown. A primary at x 0.64, y 0.33 gives the column 1.939, 1,
// 0.091.
std::unique_ptr<Matrix3> CreateNormalMatrix(const Chromaticity* primaries)
{
    if (!primaries) return nullptr;
    auto m = std::make_unique<Matrix3>();
    for (int i = 0; i < 3; ++i) {
        const double x = primaries[i].x;
        const double y = primaries[i].y;
        // A primary with y = 0 has no luminance to scale by: no matrix.
        if (y == 0) return nullptr;
        (*m)[0][i] = x / y;
        (*m)[1][i] = 1;
        (*m)[2][i] = (1 - x - y) / y;
        if (!std::isfinite((*m)[0][i]) || !std::isfinite((*m)[2][i])) return nullptr;
    }
    return m;
}

std::unique_ptr<Matrix3> CreateInvertedMatrix(const Matrix3& m)
{
    Matrix3 c{};   // cofactors
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the indices in a cycle gives each cofactor its correct sign, so no
            // alternating plus and minus is needed.
            const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
            c[i][j] = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
        }
    const double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    // Primaries that do not span the colour space have no inverse.
    if (det == 0 || !std::isfinite(det)) return nullptr;
    auto inv = std::make_unique<Matrix3>();
    // The cofactors are read with row and column exchanged, as the inverse is their transpose
    // divided by the determinant.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) (*inv)[i][j] = c[j][i] / det;
    return inv;
}

// Finds the drive level at which a channel emits the wanted luminance, by straight lines between
// neighbouring records. The records must be in ascending order of level.
std::int32_t LuminanceToLevel(const std::array<double, 3>& c, const LuminanceRecord* table, int channel, int n)
{
    if (!table || n <= 0 || channel < 0 || channel > 2) return 0;
    const double a = c[static_cast<std::size_t>(channel)];
    // Positive infinity gives 255; negative infinity and NaN give 0.
    if (!std::isfinite(a)) return a > 0 ? 255 : 0;
    const double t0 = table[0].luminance[channel];
    if (a > t0) {
        for (int k = 0; k + 1 < n; ++k) {
            const double tk = table[k].luminance[channel];
            const double tk1 = table[k + 1].luminance[channel];
            if (tk <= a && a <= tk1) {
                // Two records of one luminance: the lower level already gives it.
                if (tk1 == tk) return roundedLevel(table[k].level);
                // With luminance 10 at level 100 and 20 at level 108, a wanted 13 gives 0.3 * 8 +
                // 100 = 102.4, so level 102.
                return roundedLevel((a - tk) / (tk1 - tk) * (table[k + 1].level - table[k].level) + table[k].level);
            }
        }
        // No pair of records encloses the luminance, for instance because it is brighter than the
        // last one.
        return 255;
    }
    // Also keeps the division below from meeting a first record without luminance.
    if (t0 == 0 || a == 0) return 0;
    // Below the first record the curve is taken as a straight line from zero: if level 16 gives 2,
    // a wanted 1 gives level 8. A negative luminance, from a colour the primaries cannot mix, ends
    // at level 0.
    return roundedLevel(table[0].level * a / t0);
}

double LevelToLuminance(std::int32_t level, const LuminanceRecord* table, int channel, int n)
{
    if (!table || channel < 0 || channel > 2) return 255.0;
    for (int k = 0; k + 1 < n; ++k) {
        const int vk = table[k].level;
        const int vk1 = table[k + 1].level;
        if (vk <= level && level <= vk1) {
            const double tk = table[k].luminance[channel];
            if (vk1 == vk) return tk;
            // The reverse of LuminanceToLevel. With the same records, 10 at level 100 and 20 at
            // level 108, level 102 gives 10 + 2 / 8 * 10 = 12.5. The step back from the wanted 13
            // is the loss from rounding to whole levels.
            return tk + static_cast<double>(level - vk) / (vk1 - vk) * (table[k + 1].luminance[channel] - tk);
        }
    }
    return 255.0;
}

// Measures the distance in the u*, v* plane of CIE L*u*v*. Lightness scales both coordinates but
// is not a term of its own. Each colour may come as x, y, L or as XYZ, as its flag says.
double ColorDifference(const std::array<double, 3>& a, bool aIsXyL, const std::array<double, 3>& b, bool bIsXyL)
{
    std::array<double, 3> xyz[2] = {a, b};
    const bool isXyL[2] = {aIsXyL, bIsXyL};
    for (int i = 0; i < 2; ++i) {
        if (!isXyL[i]) continue;
        const auto [x, y, L] = xyz[i];
        // No luminance, or no chromaticity to scale it by: nothing to compare.
        if (L == 0 || y == 0) return 0;
        xyz[i] = {x / y * L, L, (1 - x - y) / y * L};
    }
    const double yn = g_referenceWhite;
    if (!(yn > 0)) return 0;   // no reference white (no entry with a positive luminance)
    double us[2], vs[2];
    for (int i = 0; i < 2; ++i) {
        const auto [X, Y, Z] = xyz[i];
        const double d = X + 15 * Y + 3 * Z;
        if (d == 0) return 0;
        const double u = 4 * X / d;
        const double v = 9 * Y / d;
        const double t = Y / yn;
        // L* relative to the reference white: a luminance equal to the white gives 116 - 16 = 100.
        // Dark colours, below one hundredth of the white, use the linear branch.
        const double lStar = t >= 0.01 ? 116 * std::cbrt(t) - 16 : 903.3 * t;
        // The two constants are the u', v' of the neutral point; a colour with that chromaticity
        // gets u* and v* of 0 at each lightness.
        us[i] = 13 * lStar * (u - 0.1978);
        vs[i] = 13 * lStar * (v - 0.4684);
    }
    return std::sqrt((us[1] - us[0]) * (us[1] - us[0]) + (vs[1] - vs[0]) * (vs[1] - vs[0]));
}

void CalibrateEntry(const Matrix3& m, const Matrix3& mInverse, tagCOLOURTABLE& entry, const LuminanceRecord* table, int n)
{
    const double x = entry.x, y = entry.y, L = entry.L;
    const std::array<double, 3> xyz = {y == 0 ? 0 : x / y * L, L, y == 0 ? 0 : (1 - x - y) / y * L};
    // An entry without chromaticity (y = 0) or with numbers beyond range cannot be shown: levels 0.
    if (y == 0 || !finite3(xyz)) {
        entry.r = entry.g = entry.b = 0;
        entry.deltaE = 0;
        return;
    }
    // The inverse matrix turns the wanted XYZ into the luminance each of the three channels has to
    // emit.
    const std::array<double, 3> c = multiply(mInverse, xyz);
    entry.r = LuminanceToLevel(c, table, 0, n);
    entry.g = LuminanceToLevel(c, table, 1, n);
    entry.b = LuminanceToLevel(c, table, 2, n);
    // Goes back from the chosen levels to the luminances they really give. The difference stored
    // next therefore includes the effect of rounding and of limiting levels to 0 to 255.
    const std::array<double, 3> given = {LevelToLuminance(entry.r, table, 0, n), LevelToLuminance(entry.g, table, 1, n),
                                         LevelToLuminance(entry.b, table, 2, n)};
    entry.deltaE = ColorDifference({x, y, L}, true, multiply(m, given), false);
}

// Returns 0 with the pairs in table order, not sorted by index, or 1 on failure. A list that was
// passed in is empty after a failure.
int GetCalibratedTable(std::int32_t paletteType, std::vector<tagCALCOLOR>* list, bool int1)
{
    if (!list) {
        report("<ColorCalibrator GetCalibratedTable> Error: colTable pointer was NULL");
        return 1;
    }
    // Held until the function returns, including while messages are reported. A log sink must not
    // start another calibration, as it would wait for this lock forever.
    std::lock_guard lock(g_calibrationMutex);
    list->clear();
    const FileSet* set = fileSetOf(paletteType, int1);
    auto fail = [](const char* line) {
        if (line) report(line);
        return 1;
    };
    if (!set) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot read configuration file");

    // Tables made for this monitor first: the automatic one, then the manual one.
    for (const char* name : {set->automatic, set->manual}) {
        if (!name) continue;
        const std::string path = colourFile(name);
        if (!fileExists(path)) continue;
        // A palette that exists but cannot be read, or lacks the table, does not end the call: the
        // next candidate is tried, and after that the monitor data.
        if (ColourTablePtr table = ReadPalFile(path, set->table)) {
            TableToCalColors(table.get(), list);
            return 0;
        }
    }

    const std::string monitor = colourFile(set->monitor);
    bool found = false;
    const std::string countText = configValue("general", "count", 100, monitor, &found);
    if (!found) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot read configuration file");
    const long long count = leadingInteger(countText);
    // The file's count is one less than its number of measured levels: a count of 16 asks for 17
    // records. Clamping keeps the cast to int in range, and ReadLuminanceTable refuses results
    // below 1 or above 256.
    const int n = static_cast<int>(std::clamp<long long>(count + 1, -1, 1000));
    const auto primaries = ReadPhosphorChromaticities(monitor);
    if (!primaries) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot read phosphor chromticities");
    const auto luminance = ReadLuminanceTable(n, monitor);
    if (!luminance) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot read luminance configuration information");
    // Has to be read before the entries are calibrated, since it sets the reference white that
    // their colour differences are measured against.
    ColourTablePtr table = read_color_table(colourFile(set->input), set->table);
    if (!table) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot read Presentation Library input file");
    const auto m = CreateNormalMatrix(primaries.get());
    if (!m) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot create normal matrix");
    const auto mInverse = CreateInvertedMatrix(*m);
    if (!mInverse) return fail("<ColorCalibrator GetCalibratedTable> Error: cannot create inverted matrix");
    for (tagCOLOURTABLE& e : *table) CalibrateEntry(*m, *mInverse, e, luminance.get(), n);
    // The colours count only with their report: a report that cannot be written drops them.
    if (WriteCalibrationReport(colourFile(set->report), table.get(), set->table, monitor) != 0) return fail(nullptr);
    TableToCalColors(table.get(), list);
    return 0;
}

}  // namespace orveld
