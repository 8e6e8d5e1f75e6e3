/*
 * Converts a monitor's calibration profile into a settings file and three colour tables, and looks
 * up the computer's graphics cards in sysfs. ConvertDisplayProfile reads the profile whole,
 * convertText cuts it into sections, and evaluateSection stores their values in one Profile, which
 * has to be complete before the presentation library and the card are checked. The output stays in
 * memory as lists of lines until the conversion has succeeded; then four temporary files are
 * written and renamed over the old ones. Failures come back as negative result codes, which
 * RunPirnel turns into a message box.
 */
#include "colourconverter/DisplayProfileConverter.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>
#include <fstream>
#include <new>
#include <optional>
#include <set>

#include "colourconverter/S52Palettes.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/detail/AsciiCase.h"

namespace orveld::colourconverter {

namespace fs = std::filesystem;
using os::detail::folded;

namespace {

// Index 0 takes the monitor settings and index m + 1 the table of mode m (0 day, 1 dusk, 2 night);
// convertText fills its files array in the same order, so the two must change together.
constexpr const char* kOutputNames[4] = {"Auto_Monitor.cfg", "Auto_S52-DAY.PAL", "Auto_S52-DUSK.PAL", "Auto_S52-NIGHT.PAL"};

// Blanks and control characters off both ends.
std::string trim(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    // A line of blanks comes out empty, which is how the callers recognise one. The unsigned
    // comparison above keeps bytes over 127, as in UTF-8 text, from looking negative and being cut
    // off.
    return std::string(s);
}

// An empty part counts as found in every text.
bool containsNoCase(std::string_view text, std::string_view part)
{
    return folded(text).find(folded(part)) != std::string::npos;
}

// Text with every occurrence of key removed, letter case aside.
std::string removeNoCase(std::string_view text, std::string_view key)
{
    // Hits are searched in the folded copy but cut out of the original text, so the positions
    // agree only as long as folding keeps the length.
    const std::string f = folded(text);
    const std::string k = folded(key);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        // An empty key would be found at pos again and again without moving on, so it is treated
        // as no hit and the text comes back whole.
        const std::size_t hit = k.empty() ? std::string::npos : f.find(k, pos);
        if (hit == std::string::npos) break;
        out.append(text.substr(pos, hit - pos));
        // For "BRT=50" and the key "BRT=" the hit is 0, pos becomes 4, and the append after the
        // loop adds "50".
        pos = hit + k.size();
    }
    out.append(text.substr(pos));
    return out;
}

// A whole decimal integer with an optional sign.
std::optional<long long> integer(std::string_view s)
{
    // from_chars accepts a minus sign but no plus, so one plus is taken off by hand: "+5" gives 5,
    // and a lone "+" gives nothing.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // The parse has to reach the end of the text, so "50x" is refused. The 32-bit range keeps
    // later sums, such as a level plus 128, far from overflow.
    if (ec != std::errc() || end != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return v;
}

// "red;green;blue", each 0..255.
bool colourLine(std::string_view line)
{
    int fields = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t sep = line.find(';', pos);
        const std::string part = trim(line.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos));
        // Requiring digits keeps out the signs that integer would accept, so below only the upper
        // bound needs a test. A trailing separator fails here too: "10;20;" has an empty third
        // part.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        const auto v = integer(part);
        if (!v || *v > 255) return false;
        ++fields;
        if (sep == std::string_view::npos) break;
        pos = sep + 1;
    }
    return fields == 3;
}

// Lines as a text list loads them: CR LF, LF or CR ends a line; a break at the end adds no empty line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // Stopping at the end of the text is what keeps a final line break from adding an empty line:
    // "a\r\n" gives just "a". Empty text gives an empty list.
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        // CR followed by LF counts as one break; without this step an empty line would appear
        // between two CR LF lines, and an empty line ends a section.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Removes every entry of the folder that bears the name, whatever its letter case.
void removeNoCaseEntries(const fs::path& folder, std::string_view name)
{
    std::error_code ec;
    // The matches are gathered first and deleted after the walk, because it is unspecified whether
    // a running directory iterator notices entries removed meanwhile.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (os::detail::equalNoCase(it->path().filename().string(), name)) doomed.push_back(it->path());
    for (const auto& p : doomed) fs::remove(p, ec);
}

// The starting values mean "not read yet". evaluateSection refuses a profile that gives one of
// these marks as a value, and convertText refuses a Profile in which one is left.
struct Profile {
    std::string type;
    long long brightness = -1;
    long long contrast = -1;
    std::string colourTemperature;
    // Red, green and blue. Negative levels are legal here, so the mark is -9999 and not the -1
    // used for the other numbers.
    long long levels[3] = {-9999, -9999, -9999};
    // Day, dusk and night, each 0 to 255 once read.
    long long backlight[3] = {-1, -1, -1};
    std::string graphicsCard;
    std::string presentationLibrary;
    std::vector<std::string> colours[3];   // day, dusk, night
};

// Evaluates one section; false on a format error.
bool evaluateSection(const std::string& name, const std::vector<std::string>& lines, Profile& p)
{
    // The names are searched for inside the header line, so further text on that line does not
    // matter, and the first branch that fits takes the section. A section that appears twice
    // overwrites the earlier values.
    if (containsNoCase(name, "[Graphical Interface]")) {
        if (lines.size() != 1) return false;
        p.graphicsCard = trim(lines[0]);
        return !p.graphicsCard.empty();
    }
    // The name is left open at the end so that "[Presentation Library]" and "[presentation lib
    // version]" both fit.
    if (containsNoCase(name, "[Presentation Lib")) {
        if (lines.size() != 1) return false;
        p.presentationLibrary = trim(lines[0]);
        return !p.presentationLibrary.empty();
    }
    if (containsNoCase(name, "[OSD]")) {
        // Six lines are brightness, contrast, colour temperature and three levels. This counts
        // lines, not keys: six lines without "B=" pass here and are refused by the completeness
        // check in convertText.
        if (lines.size() < 6) return false;
        for (const auto& line : lines) {
            if (containsNoCase(line, "BRT=") || containsNoCase(line, "CNT=")) {
                const bool brt = containsNoCase(line, "BRT=");
                const auto v = integer(trim(removeNoCase(line, brt ? "BRT=" : "CNT=")));
                if (!v || *v == -1) return false;
                (brt ? p.brightness : p.contrast) = *v;
            } else if (containsNoCase(line, "COLTEMP=")) {
                p.colourTemperature = trim(removeNoCase(line, "COLTEMP="));
                if (p.colourTemperature.empty()) return false;
            } else {
                constexpr const char* kLevelKeys[3] = {"R=", "G=", "B="};
                // The break lets a line set one level at most; a line with none of the keys runs
                // through the loop and is ignored.
                for (int i = 0; i < 3; ++i) {
                    if (!containsNoCase(line, kLevelKeys[i])) continue;
                    const auto v = integer(trim(removeNoCase(line, kLevelKeys[i])));
                    if (!v || *v == -9999) return false;
                    p.levels[i] = *v;
                    break;
                }
            }
        }
        return true;
    }
    constexpr const char* kModes[3] = {"[DAY]", "[DUSK]", "[NIGHT]"};
    for (int m = 0; m < 3; ++m) {
        if (!containsNoCase(name, kModes[m])) continue;
        // Further lines are allowed but not looked at, since the loop below stops after
        // kS52TokenCount.
        if (lines.size() < static_cast<std::size_t>(kS52TokenCount)) return false;
        std::vector<std::string> colours;
        for (int i = 0; i < kS52TokenCount; ++i) {
            const std::string line = trim(lines[static_cast<std::size_t>(i)]);
            if (!colourLine(line)) return false;
            colours.push_back(line);
        }
        // The list is handed over only after its last line has passed, so a mode holds either a
        // full set of colours or what it had before.
        p.colours[m] = std::move(colours);
        return true;
    }
    if (containsNoCase(name, "[BRT]")) {
        if (lines.size() < 3) return false;
        constexpr const char* kKeys[3] = {"DAY;", "DUSK;", "NIGHT;"};
        for (int i = 0; i < 3; ++i) {
            // Lines are taken by position and the key is merely removed: "day; 200 " gives 200 in
            // the first place, whereas "DUSK;120" there keeps its foreign key and fails as a
            // number.
            const auto v = integer(trim(removeNoCase(trim(lines[static_cast<std::size_t>(i)]), kKeys[i])));
            if (!v || *v < 0 || *v > 255) return false;
            p.backlight[i] = *v;
        }
        return true;
    }
    return true;   // a section of no interest
}

std::vector<std::string> monitorLines(const Profile& p)
{
    // Expects a Profile that passed the completeness check; otherwise the marks for unread values
    // would be written as settings.
    std::vector<std::string> out = {"[Monitor]", "Screentype=0", "Type=" + p.type};
    out.push_back("BackDay=" + std::to_string(p.backlight[0]));
    out.push_back("BackDusk=" + std::to_string(p.backlight[1]));
    out.push_back("BackNight=" + std::to_string(p.backlight[2]));
    out.push_back("Brightness=" + std::to_string(p.brightness));
    out.push_back("Contrast=" + std::to_string(p.contrast));
    const std::string& t = p.colourTemperature;
    // The number may stand anywhere in the text and the first hit from the top wins: "6500K" gives
    // 2, and "7000" fits none and gives 4.
    const int coltemp = t.find("9500") != std::string::npos   ? 0
                        : t.find("8000") != std::string::npos ? 1
                        : t.find("6500") != std::string::npos ? 2
                        : t.find("5000") != std::string::npos ? 3
                                                              : 4;
    out.push_back("Coltemp=" + std::to_string(coltemp));
    // Levels are offsets around zero in the profile and are written around 128: -20 becomes 108, 0
    // becomes 128 and 5 becomes 133.
    out.push_back("RedLevel=" + std::to_string(p.levels[0] + 128));
    out.push_back("GreenLevel=" + std::to_string(p.levels[1] + 128));
    out.push_back("BlueLevel=" + std::to_string(p.levels[2] + 128));

    // Model keys by the first four characters of the type; the variant anywhere in it.
    const std::string model = folded(p.type.substr(0, 4));
    // Adds the line if the type contains the variant and reports whether it did, so that a second
    // variant can be tried only when the first one failed.
    auto variant = [&](const char* v, const char* line) {
        if (containsNoCase(p.type, v)) {
            out.push_back(line);
            return true;
        }
        return false;
    };
    // These plain searches depend on folded yielding capital letters: the type "jh19T14" has to
    // arrive here as "JH19".
    if (model.find("JH19") != std::string::npos || model.find("HD19") != std::string::npos) {
        out.insert(out.end(), {"ResFact=68", "ScreenSize=19,2", "AspectX=4", "AspectY=3"});
        if (!variant("19T21", "BackMin=16")) variant("19T14", "BackMin=27");
    } else if (model.find("JH23") != std::string::npos) {
        out.insert(out.end(), {"ResFact=68", "ScreenSize=23,2", "AspectX=4", "AspectY=3"});
        variant("23T14", "BackMin=17");
    } else if (model.find("HD24") != std::string::npos) {
        out.insert(out.end(), {"ResFact=93", "ResFactMap=60", "ScreenSize=24,2", "AspectX=16", "AspectY=9"});
        variant("24T21", "BackMin=15");
    } else if (model.find("HD26") != std::string::npos) {
        out.insert(out.end(), {"ResFact=80", "ResFactMap=60", "ScreenSize=26,2", "AspectX=16", "AspectY=10"});
        variant("26T21", "BackMin=10");
    } else {
        // Types that match no model, including those shorter than four characters such as "HD2",
        // get no screen size or aspect lines.
        out.push_back("ResFact=84");
        variant("20T17", "BackMin=52");
    }
    return out;
}

// Steps 4 to 8 of the conversion: the profile's text into the four files' lines.
int convertText(const std::string& text, bool acceptAnyGraphicsCard, const GraphicsCardDetector& detector,
                std::vector<std::string> (&files)[4])
{
    const std::vector<std::string> lines = splitLines(text);
    // The header and the monitor type are the least a profile must hold; a single line counts as
    // empty.
    if (lines.size() < 2) return kEmptyProfile;

    Profile p;
    const std::string& header = lines[0];
    // The length is tested first because size() - 10 is unsigned and would wrap for a shorter
    // header. "   2024-05-06" has 13 characters, which leaves three blanks before the last ten, so
    // it is refused.
    if (header.size() <= 10 || trim(std::string_view(header).substr(0, header.size() - 10)).empty() ||
        trim(std::string_view(header).substr(header.size() - 10)).empty())
        return kProfileFormatError;
    p.type = trim(lines[1]);
    if (p.type.empty()) return kProfileFormatError;

    bool inSection = false;
    std::string name;
    std::vector<std::string> sectionLines;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        // Trimming makes a line of mere blanks end a section just as an empty one does.
        const std::string t = trim(lines[i]);
        if (!t.empty() && t.front() == '[') {
            // A header right behind a section drops that section unread.
            inSection = true;
            name = t;
            sectionLines.clear();
        } else if (t.empty()) {
            if (inSection && !evaluateSection(name, sectionLines, p)) return kProfileFormatError;
            // From here to the next header, non-empty lines belong to no section and are skipped.
            inSection = false;
        } else if (inSection) {
            sectionLines.push_back(lines[i]);
        }
    }
    // A last section that runs to the end of the file has no empty line to close it, so it is
    // evaluated here.
    if (inSection && !evaluateSection(name, sectionLines, p)) return kProfileFormatError;
    for (const auto& c : p.colours)
        if (c.size() < static_cast<std::size_t>(kS52TokenCount)) return kProfileFormatError;
    // Without its on-screen settings and backlight levels a profile would give a monitor file of
    // placeholders (-1, -9871): such a profile is refused.
    if (p.brightness == -1 || p.contrast == -1 || p.colourTemperature.empty() || p.levels[0] == -9999 ||
        p.levels[1] == -9999 || p.levels[2] == -9999 || p.backlight[0] == -1 || p.backlight[1] == -1 || p.backlight[2] == -1)
        return kProfileFormatError;

    // Format errors are reported ahead of this one, and this one ahead of the graphics card. A
    // profile without the section has an empty name and ends here as well.
    if (!containsNoCase(p.presentationLibrary, "Pslb03_4.dai")) return kWrongPresentationLibrary;

    std::vector<std::string> cards;
    // Detection must find a card even when any card is accepted; otherwise the conversion fails.
    const bool detected = detector ? detector(cards) : DetectGraphicsCards(cards);
    if (!detected) return kWrongGraphicsCard;
    if (!acceptAnyGraphicsCard) {
        bool match = false;
        for (const auto& c : cards) match = match || containsNoCase(c, p.graphicsCard);
        if (!match) return kWrongGraphicsCard;
    }

    files[0] = monitorLines(p);
    // The count check above has already secured the 63 colours per mode that WriteS52Palettes
    // requires.
    for (int m = 0; m < 3; ++m)
        if (!WriteS52Palettes(m, &p.colours[m], &files[m + 1])) return kWrongGraphicsCard;
    return kProfileConverted;
}

std::string hexId(const fs::path& file)
{
    // A file that cannot be opened gives an empty string. "0x102B" becomes "102b".
    std::ifstream in(file);
    std::string s;
    std::getline(in, s);
    s = trim(s);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "<vendor> <device>" from a pci.ids list; empty when the vendor is not listed.
std::string pciName(const std::vector<fs::path>& lists, const std::string& vendor, const std::string& device)
{
    // A list that cannot be opened is passed over, and the first list that knows the vendor gives
    // the answer, even if it lacks the device.
    for (const auto& list : lists) {
        std::ifstream in(list);
        if (!in) continue;
        std::string line, vendorName, deviceName;
        bool inVendor = false;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (line.compare(0, 2, "C ") == 0) break;   // the device classes follow the vendors
            if (line[0] != '\t') {
                // The next unindented line ends the vendor's block, so a device number is never
                // matched under another vendor.
                if (inVendor) break;
                inVendor = line.size() > 6 && folded(line.substr(0, 4)) == folded(vendor);
                if (inVendor) vendorName = trim(line.substr(4));
            } else if (inVendor && line.size() > 7 && line[1] != '\t' && folded(line.substr(1, 4)) == folded(device)) {
                deviceName = trim(line.substr(5));
                break;
            }
        }
        if (!vendorName.empty()) return deviceName.empty() ? vendorName + " device " + device : vendorName + " " + deviceName;
    }
    return {};
}

}  // namespace

bool DetectGraphicsCards(std::vector<std::string>& names, const GraphicsCardSources& sources)
{
    try {
        // Results are gathered here and moved to names after both walks. The PCI walk has to come
        // first, since it fills the set by which the DRM walk recognises cards already listed.
        std::vector<std::string> found;
        std::set<fs::path> pciDisplays;
        std::error_code ec;
        const fs::path pci = sources.sysRoot / "bus" / "pci" / "devices";
        for (fs::directory_iterator it(pci, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string cls = hexId(it->path() / "class");
            // PCI base class 03: display controller.
            if (cls.size() != 6 || cls.compare(0, 2, "03") != 0) continue;
            std::error_code ec2;
            // Resolving links gives one path per device, whether it is reached from the bus folder
            // or from a DRM card. A failed lookup inserts an empty path, which does no harm
            // because the DRM walk consults the set only after a successful lookup.
            pciDisplays.insert(fs::canonical(it->path(), ec2));
            const std::string vendor = hexId(it->path() / "vendor");
            const std::string device = hexId(it->path() / "device");
            std::string name = pciName(sources.pciIds, vendor, device);
            if (name.empty() && !vendor.empty()) name = "PCI display controller " + vendor + ":" + device;
            found.push_back(name);
        }
        const fs::path drm = sources.sysRoot / "class" / "drm";
        for (fs::directory_iterator it(drm, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string card = it->path().filename().string();
            // "card0", not the connectors ("card0-HDMI-A-1") or render nodes.
            if (card.size() < 5 || card.compare(0, 4, "card") != 0 || card.find_first_not_of("0123456789", 4) != std::string::npos)
                continue;
            std::error_code ec2;
            const fs::path device = fs::canonical(it->path() / "device", ec2);
            if (!ec2 && pciDisplays.count(device)) continue;
            std::ifstream uevent(it->path() / "device" / "uevent");
            std::string line, driver;
            while (std::getline(uevent, line))
                if (line.compare(0, 7, "DRIVER=") == 0) driver = trim(line.substr(7));
            // Without a DRIVER line the name is empty and is dropped below.
            found.push_back(driver);
        }
        names.clear();
        for (auto& name : found) {
            if (containsNoCase(name, "Matrox MP-PCIe-2364")) name = "Matrox Parhelia LX";
            if (!name.empty()) names.push_back(std::move(name));
        }
        return !names.empty();
    } catch (const std::exception&) {
        return false;
    }
}

int ConvertDisplayProfile(const std::string& profilePath, bool acceptAnyGraphicsCard, const GraphicsCardDetector& detector,
                          std::string* failure)
{
    const fs::path profile(profilePath);
    // A bare file name has no parent path, and an empty path could not be walked as a folder.
    const fs::path folder = profile.has_parent_path() ? profile.parent_path() : fs::path(".");
    // A missing or faulty profile takes the old Auto_ files away, so that the chart program falls back
    // on the manually installed calibration. A profile that converts replaces them only once the new set
    // lies written whole beside them: a failed write leaves the last good set as it was.
    auto dropOldFiles = [&] {
        for (const char* name : kOutputNames) removeNoCaseEntries(folder, name);
    };
    std::vector<fs::path> staged;
    auto dropStaged = [&] {
        std::error_code ec;
        // Files already renamed are in this list too; removing a path that no longer exists is no
        // error.
        for (const auto& f : staged) fs::remove(f, ec);
    };
    try {
        std::error_code ec;
        const fs::file_type type = fs::status(profile, ec).type();
        if (type == fs::file_type::not_found) {
            dropOldFiles();
            return kNoProfile;
        }
        // A profile that is there but cannot be read (a folder, a device, no read permission) says nothing
        // about the calibration: the last good set stays, and the run says why it failed. Anything other
        // than a plain file is not opened at all (a pipe would never end).
        auto unreadable = [&](const std::string& reason) {
            if (failure) *failure = profile.string() + ": " + reason;
            return kConversionError;
        };
        if (type == fs::file_type::directory) return unreadable("is a folder, not a profile file");
        if (type != fs::file_type::regular) return unreadable(ec ? ec.message() : "is not a plain file");
        std::vector<std::string> files[4];
        std::string text;
        if (!os::readWholeFile(profile, text)) return unreadable("cannot be read");
        const int result = convertText(text, acceptAnyGraphicsCard, detector, files);
        if (result != kProfileConverted) {
            dropOldFiles();
            return result;
        }
        for (int i = 0; i < 4; ++i) {
            // The temporary file lies in the target folder so that the rename stays within one
            // file system.
            const fs::path temp = folder / (std::string(kOutputNames[i]) + ".new");
            std::string error;
            if (!os::writeFileAtomically(temp, joinCrLf(files[i]), &error)) {
                dropStaged();
                if (failure) *failure = (folder / kOutputNames[i]).string() + ": " + (error.empty() ? "cannot be written" : error);
                return kCalibrationWriteError;
            }
            staged.push_back(temp);
        }
        for (int i = 0; i < 4; ++i) {
            // An old file of the name in another letter case would stand beside the new one.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                // The exact name is left alone, since the rename below replaces it.
                if (name != kOutputNames[i] && os::detail::equalNoCase(name, kOutputNames[i])) fs::remove(it->path(), ec);
            }
            const fs::path target = folder / kOutputNames[i];
            fs::rename(staged[static_cast<std::size_t>(i)], target, ec);
            if (ec) {
                dropStaged();
                if (failure) *failure = target.string() + ": " + ec.message();
                return kCalibrationWriteError;
            }
        }
        return kProfileConverted;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the general one, because bad_alloc is itself a
        // std::exception.
        dropStaged();
        return kAllocationError;
    } catch (const std::exception&) {
        dropStaged();
        return kConversionError;
    }
}

std::string_view ConvertResultMessage(int result)
{
    switch (result) {
    case kWrongGraphicsCard: return "Monitor does not contain calibration for the graphics card used in this computer.";
    case kWrongPresentationLibrary: return "Monitor does not contain calibration for the correct presentation library.";
    case kEmptyProfile: return "Monitor contains an empty calibration profile!";
    case kProfileFormatError: return "Format error reading monitor calibration.";
    case kAllocationError: return "Memory allocation error.";
    case kConversionError: return "Exception occurred while parsing monitor calibration.";
    case kCalibrationWriteError: return "The monitor calibration files could not be written; the files of the last good run were kept.";
    default: return {};
    }
}

int RunPirnel(const GraphicsCardDetector& detector)
{
    const fs::path profile = os::mapPath("Color\\HattelandDisplayProfile.ini");
    std::string failure;
    const int result = ConvertDisplayProfile(profile.string(), true, detector, &failure);
    // Results 0 and 1 have no message, so a missing profile and a successful run show no box.
    std::string message(ConvertResultMessage(result));
    if (!failure.empty()) message += "\r\n" + failure;
    if (!message.empty()) os::showMessageBox(message, "Calibration Error", os::MessageIcon::Error);
    return result;
}

}  // namespace orveld::colourconverter
