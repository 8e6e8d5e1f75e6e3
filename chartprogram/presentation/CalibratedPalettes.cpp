/*
 * Builds an INI file of RGB colour lists in memory, one section per presentation, and saves it in
 * a single step. WriteCalibratedPalettes checks its arguments and the colour folder first, then
 * turns the monitor's three backlight levels into brightness factors and hands them to a
 * PaletteWriter. For each presentation the writer takes one of two paths: calibratedSection copies
 * ready colour tables, while ownSection combines the presentation's palette file with colours
 * asked from the chart engine. Both paths write into the same IniFile object, and ownSection also
 * reads back from it the count it wrote earlier.
 */
#include "chartprogram/presentation/CalibratedPalettes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "chartprogram/presentation/ColorCalibrator.h"
#include "platform/chartengine/PaletteFile.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld {

namespace fs = std::filesystem;
using chartengine::ColorRef;
using chartengine::tagCMColorEntry;

namespace {

// Indexed by palette type, in step with kTypeBacklight below: type 1 "Day Blackback" takes the
// night factor and type 2 "Day Whiteback" the dusk factor. Reordering one array without the other
// would give a key the wrong brightness.
constexpr const char* kTypeKeys[chartengine::kPaletteTypeCount] = {"Day Bright", "Day Blackback", "Day Whiteback", "Dusk", "Night"};
// The backlight level (0 day, 1 dusk, 2 night) whose factor each palette type takes.
constexpr int kTypeBacklight[chartengine::kPaletteTypeCount] = {0, 1, 2, 1, 2};

std::string rgbText(ColorRef c)
{
    return "RGB(" + std::to_string(chartengine::redOf(c)) + "," + std::to_string(chartengine::greenOf(c)) + "," +
           std::to_string(chartengine::blueOf(c)) + ");";
}

// Keeps a channel within one byte before the three are packed into a colour value.
std::int16_t toLevel(std::int16_t v) { return static_cast<std::int16_t>(std::clamp<int>(v, 0, 255)); }

// Raises the colour's HSV value by the factor (ties to even, at most 255), keeping hue, saturation and the
// colour value's top byte.
ColorRef compensate(ColorRef c, double factor)
{
    std::int16_t h = 0, s = 0, v = 0;
    RgbToHsv(static_cast<std::int16_t>(chartengine::redOf(c)), static_cast<std::int16_t>(chartengine::greenOf(c)),
             static_cast<std::int16_t>(chartengine::blueOf(c)), h, s, v);
    // With a factor of 1.25 a value of 200 becomes 250, while 220 would become 275 and is held at
    // 255. The cap also keeps the result within the 16-bit type it is cast to.
    const double scaled = std::min(std::nearbyint(static_cast<double>(v) * factor), 255.0);
    std::int16_t r = 0, g = 0, b = 0;
    HsvToRgb(h, s, static_cast<std::int16_t>(scaled), r, g, b);
    return (c & 0xFF000000u) | chartengine::makeColorRef(toLevel(r), toLevel(g), toLevel(b));
}

// Writes the sections into an IniFile that the caller owns and saves. The object holds a reference
// to it, so the file object must outlive the writer.
class PaletteWriter {
public:
    PaletteWriter(std::string folder, bool calibrate, const std::array<double, 3>& factors, os::IniFile& out)
        : m_folder(std::move(folder)), m_calibrate(calibrate), m_factors(factors), m_out(out)
    {
    }

    // False when a calibrated colour table cannot be read.
    bool calibratedSection(bool s52)
    {
        // One colour table and the palette-type keys that receive it. The file names are
        // alternatives: automatic before plain for S-52, int1 for the other section.
        struct Block {
            const char* name;
            const char* automatic;
            const char* plain;
            const char* int1;
            const char* keys[2];
        };
        static constexpr Block kBlocks[] = {
            {"DAY", "Auto_S52-DAY.PAL", "S52-DAY.PAL", "INT1-DAY.PAL", {"Day Bright", nullptr}},
            {"DUSK", "Auto_S52-DUSK.PAL", "S52-DUSK.PAL", "INT1-DUSK.PAL", {"Dusk", "Day Whiteback"}},
            {"NIGHT", "Auto_S52-NIGHT.PAL", "S52-NIGHT.PAL", "INT1-NIGHT.PAL", {"Night", "Day Blackback"}},
        };
        const char* section = s52 ? "S52" : "CMap";
        for (const Block& block : kBlocks) {
            fs::path file;
            if (s52) {
                file = colourFile(block.automatic);
                // The plain table is sure to have been there a moment ago, because
                // WriteCalibratedPalettes stops early when it is missing.
                if (!isFile(file)) file = colourFile(block.plain);
            } else {
                file = colourFile(block.int1);
            }
            const ColourTablePtr table = ReadPalFile(file.string(), block.name);
            if (!table) return false;
            std::vector<tagCALCOLOR> pairs;
            TableToCalColors(table.get(), &pairs);
            // The DAY block alone has no second key, so the count is written once, from the first
            // table read.
            if (block.keys[1] == nullptr) m_out.writeInteger(section, "Colors", static_cast<int>(pairs.size()));
            // A colour's place in the list is all that identifies it in the file, so the pairs go
            // in index order. The stable sort keeps table order among equal indices, for example
            // unknown tokens, which all have index -1 and come first.
            std::stable_sort(pairs.begin(), pairs.end(), CalColorIndexLess);
            std::string value;
            for (const tagCALCOLOR& p : pairs) value += rgbText(p.color);
            for (const char* key : block.keys)
                if (key) m_out.writeString(section, key, value);
        }
        return true;
    }

    // Takes the palette file's colours first and asks the engine only for the types still open, so
    // one section can hold colours from both sources.
    void ownSection(const TMapSymbolization& p)
    {
        // One flag per palette type, set once the palette file has supplied its colours.
        std::array<bool, chartengine::kPaletteTypeCount> done{};
        std::string paletteName;
        std::string path;
        registryEntry(p, path, paletteName);

        // The presentation's palette file.
        if (!path.empty() && !paletteName.empty()) {
            // The registry path may come without a final separator; the palette name is appended
            // directly, so one is added.
            if (path.back() != '\\' && path.back() != '/') path += '\\';
            const fs::path file = os::mapPath(path + paletteName + ".pal");
            if (isFile(file)) {
                for (int type = 0; type < chartengine::kPaletteTypeCount; ++type) {
                    std::vector<tagCMColorEntry> entries;
                    std::int32_t start = 0;
                    const std::int32_t n = chartengine::ReadPaletteFile(type, paletteName, entries, start, file);
                    // A count of 0 is written as well. The engine step below reads 0 as not yet
                    // set and replaces it with its own count.
                    if (type == 0) m_out.writeInteger(paletteName, "Colors", n);
                    // A type without colours in the file stays open, so the engine can still
                    // supply it.
                    if (n == 0) continue;
                    writeColours(paletteName, type, entries);
                    done[static_cast<std::size_t>(type)] = true;
                }
            }
        }

        // The chart engine for the rest.
        const bool allDone = std::all_of(done.begin(), done.end(), [](bool d) { return d; });
        if (allDone || !p.presentation) return;
        // With a palette name the engine's colours must go to the section the file's colours used;
        // without one the presentation's own name serves.
        const std::string section = paletteName.empty() ? p.name : paletteName;
        // Reads back from the object in memory, not from disk. If the file gave 64 colours, an
        // engine that also reports 64 fills the open types, while one that reports 70 adds
        // nothing.
        const int written = m_out.readInteger(section, "Colors", 0);
        const std::int32_t count = p.presentation->GetColourCount();
        if (count <= 0) return;
        if (written != 0 && written != count) return;   // the file's colours do not fit the engine's
        if (written == 0) m_out.writeInteger(section, "Colors", count);
        for (int type = 0; type < chartengine::kPaletteTypeCount; ++type) {
            if (done[static_cast<std::size_t>(type)]) continue;
            std::vector<tagCMColorEntry> entries(static_cast<std::size_t>(count));
            // A type the engine cannot deliver gets no key; the remaining types are still tried.
            if (com::failed(p.presentation->GetColours(type, count, entries.data()))) continue;
            writeColours(section, type, entries);
        }
    }

private:
    // Plain concatenation: the folder has to end with a separator.
    fs::path colourFile(const char* name) const { return os::mapPath(m_folder + name); }

    static bool isFile(const fs::path& file)
    {
        // With an error code the check does not throw for a missing or unreachable file; it simply
        // counts as no file.
        std::error_code ec;
        return fs::is_regular_file(file, ec);
    }

    // "Path" and "Name" of the presentation's subkey: the first one listed that bears its name exactly.
    static void registryEntry(const TMapSymbolization& p, std::string& path, std::string& paletteName)
    {
        std::string topic = p.topicId.toString();
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& c : topic) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string key = "SOFTWARE\\C-Map\\Topics\\" + topic + "\\Pres";
        os::Registry& registry = os::Registry::machine();
        for (const std::string& sub : registry.subKeys(key)) {
            if (sub != p.name) continue;
            // A value of the wrong type counts as absent.
            auto value = [&](const char* name) {
                // Only a wrong value type is absorbed here. Other standard exceptions travel up to
                // WriteCalibratedPalettes, which stops the loop and returns E_FAIL.
                try {
                    return registry.readString(key + "\\" + sub, name);
                } catch (const os::RegistryTypeError&) {
                    return std::string();
                }
            };
            path = value("Path");
            paletteName = value("Name");
            return;
        }
    }

    // Changes the entries in place; both callers pass a local vector that they do not use again.
    void writeColours(const std::string& section, int type, std::vector<tagCMColorEntry>& entries)
    {
        const double factor = m_factors[static_cast<std::size_t>(kTypeBacklight[type])];
        // A factor of 1.0 skips the trip through HSV, which works in whole numbers and can alter a
        // colour: RGB(255,1,0) would come back as RGB(255,0,0), because its hue of 0.2 degrees is
        // cut to 0.
        if (m_calibrate && factor != 1.0)
            for (auto& e : entries) e.colour = compensate(e.colour, factor);
        std::string value;
        for (const auto& e : entries) value += rgbText(e.colour);
        m_out.writeString(section, kTypeKeys[type], value);
    }

    std::string m_folder;
    bool m_calibrate;
    std::array<double, 3> m_factors;
    os::IniFile& m_out;
};

}  // namespace

com::HRESULT WriteCalibratedPalettes(const std::string& outputPath, const std::string& colourFolder,
                                     const std::vector<TMapSymbolization>* presentations, bool calibrate)
{
    if (outputPath.empty() || colourFolder.empty() || !presentations || presentations->empty()) return com::E_INVALIDARG;

    // Entry i is i x 1/255, the fraction held to 64 significant bits, each product rounded to a double.
    std::array<double, 256> levelTable{};
    for (int i = 0; i < 256; ++i) levelTable[static_cast<std::size_t>(i)] = static_cast<double>(i * (1.0L / 255.0L));

    auto inFolder = [&](const char* name) { return os::mapPath(colourFolder + name); };
    auto exists = [](const fs::path& file) {
        std::error_code ec;
        return fs::is_regular_file(file, ec);
    };
    // All six tables are demanded in either mode, even when an Auto_ table would be used instead
    // of a plain one.
    for (const char* table : {"S52-DAY.PAL", "S52-DUSK.PAL", "S52-NIGHT.PAL", "INT1-DAY.PAL", "INT1-DUSK.PAL", "INT1-NIGHT.PAL"})
        if (!exists(inFolder(table))) return com::E_ABORT;
    fs::path monitorFile = inFolder("Auto_Monitor.cfg");
    if (!exists(monitorFile)) monitorFile = inFolder("monitor.cfg");
    if (!exists(monitorFile)) return com::E_ABORT;

    // Backlight levels 1..255; anything else (missing, empty, no integer, 0 or beyond 255) counts as 255,
    // which leaves the colours as they are.
    std::array<double, 3> factors{};
    {
        const os::IniFile monitor(monitorFile);
        const char* keys[3] = {"BackDay", "BackDusk", "BackNight"};
        for (int i = 0; i < 3; ++i) {
            int level = monitor.readInteger("Monitor", keys[i], 255);
            if (level < 1 || level > 255) level = 255;
            // Level 51 is 0.2 of full light and gives a factor of 5, level 204 gives 1.25. Level 0
            // was replaced by 255 above, so the divisor is never 0.
            factors[static_cast<std::size_t>(i)] = static_cast<double>(1.0L / levelTable[static_cast<std::size_t>(level)]);
        }
    }

    // A fresh file: nothing of an older one is kept.
    const std::unique_ptr<os::IniFile> out = os::IniFile::fromText("");
    out->setFileName(os::mapPath(outputPath));
    PaletteWriter writer(colourFolder, calibrate, factors, *out);
    bool error = false;
    try {
        for (const TMapSymbolization& p : *presentations) {
            // In a run without calibration "S52" and "C-Map" are handled like the others, through
            // ownSection. "GeoImage" gets no section in either mode.
            if (calibrate && (p.name == "S52" || p.name == "C-Map")) {
                if (!writer.calibratedSection(p.name == "S52")) {
                    error = true;
                    break;
                }
            } else if (p.name != "GeoImage") {
                writer.ownSection(p);
            }
        }
    } catch (const std::exception&) {
        error = true;   // what was written so far is kept
    }
    // An empty result still replaces the old file.
    const bool saved = out->modified() ? out->save() : os::writeFileAtomically(out->fileName(), "");
    if (!saved) return com::E_FAIL;
    // By now the file is saved, so E_FAIL can also mean that a new but incomplete file is in
    // place.
    return error ? com::E_FAIL : com::S_OK;
}

}  // namespace orveld
