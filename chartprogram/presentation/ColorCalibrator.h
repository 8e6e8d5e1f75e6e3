// ColorCalibrator: the S-52 colours of day, dusk and night calibrated for the bridge monitor.
//
// A colour table is a list of tagCOLOURTABLE entries in file order; an entry read from an empty line has an
// empty (unknown) token and still belongs to the table. The colours go to the chart views as tagCALCOLOR
// pairs (colour token index, RGB colour).
// GetCalibratedTable takes them, for a palette type, from the first source that works:
//   1. the automatic table that Pirnel writes from the monitor's calibration profile (Color\Auto_S52-*.PAL),
//   2. the manual table installed with a manual calibration (Color\S52-*.PAL, Color\INT1-*.PAL),
//   3. a table computed from the S-52 Presentation Library input file (Color\S52-*.COL) and the monitor
//      characterisation file (Color\DAY.MON ...): the wanted CIE colours are turned into drive levels of the
//      monitor's primaries, and a calibration report (Color\S52-*.CAL, once) records how close each comes.
// Files of the Color folder are found under the program folder whatever their letter case.
//
// The module reports failures as single lines beginning "<ColorCalibrator <function>>" on one log sink
// (stderr unless a test installs its own); results are null, 0, 1 or -1, never exceptions.
//
// Thread safety: the reference white luminance is one module-wide value set by read_color_table and read by
// ColorDifference; GetCalibratedTable holds a lock over its whole computation, so calls from several threads
// wait for each other. The other functions are free of shared state apart from that value.
//
// Example:
//   std::vector<tagCALCOLOR> colours;
//   if (GetCalibratedTable(3, &colours, false) == 0)            // dusk, S-52
//       for (const auto& c : colours) use(c.index, c.color);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// One colour token of a colour table.
struct tagCOLOURTABLE {
    char token[32] = {};        // S-52 colour token such as NODTA; at most 31 characters
    char description[32] = {};  // the colour's use as the file gives it; at most 31 characters
    double x = 0;               // CIE 1931 chromaticity
    double y = 0;
    double L = 0;               // luminance, cd/m2
    std::int32_t r = 0;         // drive levels 0..255 of the red, green and blue primaries
    std::int32_t g = 0;
    std::int32_t b = 0;
    double deltaE = 0;          // difference between the wanted colour and the one the levels give (computed tables)
};
// A colour table, and a table handed over by a reader (null when it could not be read).
using ColourTable = std::vector<tagCOLOURTABLE>;
using ColourTablePtr = std::unique_ptr<ColourTable>;

// One calibrated colour: colour token index (-1 for a token outside the list) and the colour, red in bits
// 0-7, green 8-15, blue 16-23.
struct tagCALCOLOR {
    std::int32_t index = 0;
    std::uint32_t color = 0;
    friend bool operator==(const tagCALCOLOR&, const tagCALCOLOR&) = default;
};

struct Chromaticity {
    double x = 0;
    double y = 0;
};

// A measured drive level: the luminance (cd/m2) of the red, green and blue primaries at that level.
struct LuminanceRecord {
    std::int32_t level = 0;
    double luminance[3] = {0, 0, 0};   // channel 0 red, 1 green, 2 blue
};

// 3 x 3 matrix in row order.
using Matrix3 = std::array<std::array<double, 3>, 3>;

// ---- Log sink ----------------------------------------------------------------------------------------
// Receives each "<ColorCalibrator ...>" line, without a line break. nullptr restores the default (stderr,
// one line each).
using ColorCalibratorLogSink = std::function<void(std::string_view line)>;
void setColorCalibratorLogSink(ColorCalibratorLogSink sink);

// ---- Colour tokens and pairs -------------------------------------------------------------------------
// 0 NODTA ... 60 RES03, 61 RES04 and BKAJ1, 62 RES05 and BKAJ2, 63 LAND2; exact and case-sensitive, -1
// for anything else.
[[nodiscard]] std::int32_t ColorTokenIndex(std::string_view token);
// Empties the list and appends one pair per entry, in table order (index -1 for an unknown token); levels
// outside 0..255 are held to that range. Nothing happens when either is null.
void TableToCalColors(const ColourTable* table, std::vector<tagCALCOLOR>* list);
[[nodiscard]] bool CalColorIndexLess(const tagCALCOLOR& a, const tagCALCOLOR& b);

// ---- Files -------------------------------------------------------------------------------------------
// Copies characters from pos into dest until the delimiter (consumed, not copied), the end of the text or
// n characters (the next character is then not consumed); dest is always terminated, so it needs n + 1
// characters. Returns the read position after the field.
const char* ReadDelimitedField(const char* pos, char* dest, int n, char delimiter);
// The value of key in the first [section] of a monitor characterisation file: 1 with at most size - 1
// characters in buffer, else 0 with buffer empty. Section and key match exactly; blanks count.
int ReadConfigValue(std::string_view section, std::string_view key, char* buffer, int size, const std::string& path);
// CIE 1976 u', v' to CIE 1931 x, y.
[[nodiscard]] Chromaticity UvToXy(Chromaticity uv);
// Red, green and blue primaries from [general] coord and [gamma]; null when coord or xr is missing.
[[nodiscard]] std::unique_ptr<Chromaticity[]> ReadPhosphorChromaticities(const std::string& path);
// n measured levels in ascending order from [red|green|blue luminance] (foot-lamberts when [general]
// luminance is "fl"); null when a level of the red list lacks in green or blue, or when the number of
// levels is not n.
[[nodiscard]] std::unique_ptr<LuminanceRecord[]> ReadLuminanceTable(int n, const std::string& path);
// The table of a Presentation Library input file whose "COLS" name begins with tableName; sets the
// reference white luminance. Null (and a log line) on failure.
[[nodiscard]] ColourTablePtr read_color_table(const std::string& path, std::string_view tableName);
// The "Table: <name>" block of a colour-table text file. Null (and a log line) on failure.
[[nodiscard]] ColourTablePtr ReadPalFile(const std::string& path, std::string_view tableName);
// Writes the calibration report of a computed table unless the report exists: 0 when written or present,
// -1 when it cannot be written.
int WriteCalibrationReport(const std::string& reportPath, const ColourTable* table, std::string_view tableName,
                           const std::string& monitorPath);

// ---- Colour spaces -----------------------------------------------------------------------------------
// Hue 0..359 (999 for a grey), saturation and value 0..255.
void RgbToHsv(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t& hue, std::int16_t& saturation,
              std::int16_t& value);
void HsvToRgb(std::int16_t hue, std::int16_t saturation, std::int16_t value, std::int16_t& red, std::int16_t& green,
              std::int16_t& blue);

// ---- Calibration -------------------------------------------------------------------------------------
// The largest L of the table read last by read_color_table (0 when none is positive).
[[nodiscard]] double ReferenceWhiteLuminance();
void SetReferenceWhiteLuminance(double cdM2);

// Fills list with the calibrated colours of a palette type (0..4; 3 counts as 1 and 4 as 2) of the S-52
// or, with int1, the INT-1 presentation: 0 when filled, 1 on every failure (the list is then empty).
int GetCalibratedTable(std::int32_t paletteType, std::vector<tagCALCOLOR>* list, bool int1);

// Primary luminances (red, green, blue) to CIE XYZ; null for a primary with y = 0.
[[nodiscard]] std::unique_ptr<Matrix3> CreateNormalMatrix(const Chromaticity* primaries);
// The inverse; null for a singular matrix.
[[nodiscard]] std::unique_ptr<Matrix3> CreateInvertedMatrix(const Matrix3& m);
// Sets the entry's levels and deltaE for the monitor described by m, mInverse and the luminance table.
void CalibrateEntry(const Matrix3& m, const Matrix3& mInverse, tagCOLOURTABLE& entry, const LuminanceRecord* table, int n);
// Drive level 0..255 at which the channel gives the wanted luminance c[channel].
[[nodiscard]] std::int32_t LuminanceToLevel(const std::array<double, 3>& c, const LuminanceRecord* table, int channel, int n);
// Luminance of the channel at a drive level (255.0 when the level lies outside the table).
[[nodiscard]] double LevelToLuminance(std::int32_t level, const LuminanceRecord* table, int channel, int n);
// CIE 1976 u*v* difference of two colours, each given as (x, y, L) or as (X, Y, Z), against the fixed
// white u' 0.1978, v' 0.4684 and the reference white luminance.
[[nodiscard]] double ColorDifference(const std::array<double, 3>& a, bool aIsXyL, const std::array<double, 3>& b, bool bIsXyL);

}  // namespace orveld
