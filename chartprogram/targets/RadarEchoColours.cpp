// The echo colours of RadarManager3: the blend tables and thresholds, as a ramp of one colour taken from the
// chart view's colour table, or from the colour file default.rcl (one colour and opacity per echo level for
// day, dusk and night).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/targets/RadarEchoColours.h"
#include "chartprogram/targets/RadarManager3.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

namespace orveld::targets {
namespace {

// Ends of the ramp: levels up to 134 leave the chart as it is, levels from 246 on take the full
// opacity factor, and those between rise linearly.
constexpr std::uint8_t kRampLow = 134;
constexpr std::uint8_t kRampHigh = 246;
// Colour-table entries of the chart palette: radar highlight and radar colour (S-52 RADHI and RADLO).
constexpr int kRadarHighlightToken = 33;
constexpr int kRadarColourToken = 34;

constexpr int redOf(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// Mixes one channel of the echo colour with the chart and rounds down; alpha 0 gives the chart
// value, alpha 1 the echo colour.
std::uint8_t blendValue(int colour, int chart, double alpha)
{
    const double v = std::floor(colour * alpha + chart * (1.0 - alpha));
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

// --- the colour file --------------------------------------------------------------------------------------------

int ParseColourField(std::string_view value, std::size_t position)
{
    // Characters position .. position + 2, counted from 1.
    if (position == 0 || position > value.size()) return 0;
    // Near the end of the text the field is shorter than three characters: position 11 of
    // "0,0,0,0,255" leaves just "5".
    std::string_view field = value.substr(position - 1, 3);
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    if (field.empty()) return 0;
    bool negative = false;
    if (field.front() == '+' || field.front() == '-') {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    if (field.empty()) return 0;
    // At most three characters reach the loop, so v cannot pass 999 and needs no overflow check.
    int v = 0;
    for (char c : field) {
        // One foreign character voids the whole field: "1,2" gives 0, not 1.
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    // A colour channel or an opacity: a negative number is none of it, more than 255 is all of it.
    return negative ? 0 : std::min(v, 255);
}

RadarColourLevel ParseColourLevel(std::string_view value)
{
    return {ParseColourField(value, 3), ParseColourField(value, 7), ParseColourField(value, 11), ParseColourField(value, 15)};
}

const char* ColourFileSection(int palette)
{
    switch (palette) {
    case 0: return "DAY Radar Colors";
    case 1:
    case 3: return "DUSK Radar Colors";
    case 2:
    case 4: return "NIGHT Radar Colors";
    default: return nullptr;
    }
}

// --- RadarManager3 --------------------------------------------------------------------------------------------------

std::uint8_t RadarManager3::Blend(int channel, int chartValue, int level) const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    if (channel < 0 || channel > 2 || chartValue < 0 || chartValue > 255 || level < 0 || level > 255) return 0;
    // Chart value 100 at level 200 is entry 100 * 256 + 200 = 25800.
    return (*m_blend[static_cast<std::size_t>(channel)])[static_cast<std::size_t>(chartValue * 256 + level)];
}

void RadarManager3::SetHighlight(bool on)
{
    // Without a view the request is dropped, not kept for a later Start.
    if (!m_view.load()) return;
    m_highlight = on;
    ApplyEchoColour();
}

void RadarManager3::SetTransparency(float factor)
{
    // The range test is negated so that a NaN, which fails both comparisons, is refused as well.
    if (!m_view.load() || !(factor >= 0.0f && factor <= 1.0f)) return;
    m_opacity = factor;
    ApplyEchoColour();
}

void RadarManager3::SetUseColourFile(bool on)
{
    if (!m_view.load()) return;
    m_useColourFile = on;
    ApplyEchoColour();
}

// The three setters end here after storing their switch, so a single rebuild takes in the palette,
// highlight, opacity and file choice together.
void RadarManager3::ApplyEchoColour()
{
    MapView* view = m_view.load();
    if (!view) return;
    std::uint32_t colour = m_echoColour;
    std::array<std::uint8_t, 189> table{};
    if (view->GetColourTable(view->paletteType, &table)) {
        const int token = m_highlight ? kRadarHighlightToken : kRadarColourToken;
        // Three bytes per entry, red first: token 34 starts at byte 102 and its blue is byte 104.
        const auto i = static_cast<std::size_t>(3 * token);
        colour = static_cast<std::uint32_t>(table[i]) | (static_cast<std::uint32_t>(table[i + 1]) << 8) |
                 (static_cast<std::uint32_t>(table[i + 2]) << 16);
    }
    // Without a colour table the echo colour stays; the other switches still take effect.
    BuildEchoColourTables(colour);
}

void RadarManager3::BuildEchoColourTables(std::uint32_t colour)
{
    m_echoColour = colour;
    // Holds for the ramp; LoadColourFile replaces it with the colour of level 255 when the file
    // has its sections.
    m_compositionColour = colour;
    // Held over the whole rebuild so that other holders of the lock see no half-built tables.
    // LoadColourFile locks it again, which works because the mutex is recursive.
    std::lock_guard lock(imageLock);
    m_opacityCopy = m_opacity;
    if (m_useColourFile) {
        const MapView* main = MainChartView();
        LoadColourFile(os::mapPath("default.rcl").string(), main ? main->paletteType : 0);
        return;
    }
    buildRampTables();
}

// Fills the three tables for one colour; the caller holds imageLock and has already set
// m_opacityCopy and m_echoColour.
void RadarManager3::buildRampTables()
{
    const double t = m_opacityCopy;
    const std::uint32_t colour = m_echoColour;
    const int channels[3] = {redOf(colour), greenOf(colour), blueOf(colour)};
    for (int v = 0; v < 256; ++v) {
        // Level 190 at factor 1 gives 56 / 112 = 0.5, so green 235 over chart value 100 becomes
        // 167.
        double alpha = 0;
        if (v >= kRampHigh) alpha = t;
        else if (v > kRampLow) alpha = t * std::min(1.0, static_cast<double>(v - kRampLow) / (kRampHigh - kRampLow));
        for (int ch = 0; ch < 3; ++ch) {
            BlendTable& table = *m_blend[static_cast<std::size_t>(ch)];
            for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b * 256 + v)] = blendValue(channels[ch], b, alpha);
        }
    }
    m_lowThreshold = kRampLow;
    m_highThreshold = kRampHigh;
}

// Reads a colour and an opacity for each level, fills the tables level by level, and then takes
// the thresholds from the equal or transparent runs at both ends of the scale.
void RadarManager3::LoadColourFile(const std::string& path, int palette)
{
    std::lock_guard lock(imageLock);
    const os::IniFile ini{std::filesystem::path(path)};
    // Unless all three sections are there (names as written, case included), nothing changes.
    const std::vector<std::string> sections = ini.readSections();
    for (int p : {0, 1, 2}) {
        const std::string want = ColourFileSection(p);
        if (std::find(sections.begin(), sections.end(), want) == sections.end()) return;
    }
    const char* section = ColourFileSection(palette);
    const double t = m_opacityCopy;
    std::array<RadarColourLevel, 256> levels{};
    bool lowOpen = true;   // still in the leading run of transparent levels
    // Starts from the present threshold, which therefore stays when level 0 already has some
    // opacity.
    std::uint8_t low = m_lowThreshold;
    for (int v = 0; v < 256; ++v) {
        const std::string value = section ? ini.readString(section, std::to_string(v), kMissingColourLevel) : kMissingColourLevel;
        const RadarColourLevel c = ParseColourLevel(value);
        levels[static_cast<std::size_t>(v)] = c;
        if (lowOpen) {
            // With levels 0 to 99 transparent and 100 visible, low ends at 99; transparent levels
            // further up no longer move it.
            if (c.opacity == 0) low = static_cast<std::uint8_t>(v);
            else lowOpen = false;
        }
        // The opacity of the file is scaled by the operator's factor: 255 at factor 0.5 gives
        // alpha 0.5.
        const double alpha = c.opacity / 255.0 * t;
        for (int b = 0; b < 256; ++b) {
            const auto i = static_cast<std::size_t>(b * 256 + v);
            (*m_blend[0])[i] = blendValue(c.red, b, alpha);
            (*m_blend[1])[i] = blendValue(c.green, b, alpha);
            (*m_blend[2])[i] = blendValue(c.blue, b, alpha);
        }
    }
    const RadarColourLevel& top = levels[255];
    m_compositionColour = static_cast<std::uint32_t>(top.red) | (static_cast<std::uint32_t>(top.green) << 8) |
                          (static_cast<std::uint32_t>(top.blue) << 16);
    m_lowThreshold = low;
    // Searches downwards for the first level that differs from level 255. If all levels are equal
    // nothing is found, and the high threshold keeps its earlier value.
    for (int v = 255; v >= 0; --v) {
        if (!(levels[static_cast<std::size_t>(v)] == top)) {
            // The threshold is the lowest level of the top run: if 240 differs and 241 to 255 are
            // equal, it becomes 241.
            m_highThreshold = static_cast<std::uint8_t>(std::min(255, v + 1));
            break;
        }
    }
}

}  // namespace orveld::targets
