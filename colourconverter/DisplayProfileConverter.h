// Pirnel's conversion: a Hatteland display calibration profile (Color\HattelandDisplayProfile.ini) into
// the monitor settings file Color\Auto_Monitor.cfg and the three S-52 colour tables
// Color\Auto_S52-DAY.PAL, Auto_S52-DUSK.PAL and Auto_S52-NIGHT.PAL, written beside the profile.
//
// A missing or faulty profile deletes the four Auto_ files, so that the chart program falls back on the
// manually installed calibration. A profile that is there but cannot be read (a folder, no permission)
// gives kConversionError and keeps the set of the last good run. A profile that converts writes the new set beside the old one first
// and renames it over the old files only when all four are written: a failed write (a read-only or full
// Color folder) keeps the set of the last good run. CR LF ends every line.
//
// The profile: line 1 a header (more than ten characters; both the text before the last ten and the last
// ten non-blank), line 2 the monitor type, then sections "[...]" of non-empty lines, each ended by an empty
// line or the end of the file ([Graphical Interface], [Presentation Lib..., [OSD], [DAY], [DUSK], [NIGHT],
// [BRT]; others are ignored). A section followed directly by another header is dropped.
//
// Thread safety: one conversion at a time (it owns the Auto_ files of its folder).
//
// Example:
//   const int result = ConvertDisplayProfile(profile.string(), true);
//   if (result < 0) showMessageBox(ConvertResultMessage(result), "Calibration Error");
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::colourconverter {

// Results (Pirnel's exit code; on Linux the exit status is the low 8 bits: -1 -> 255 ... -4 -> 252).
inline constexpr int kProfileConverted = 1;
inline constexpr int kNoProfile = 0;
inline constexpr int kWrongGraphicsCard = -1;
inline constexpr int kWrongPresentationLibrary = -2;
inline constexpr int kEmptyProfile = -3;
inline constexpr int kProfileFormatError = -4;
inline constexpr int kAllocationError = -98;
inline constexpr int kConversionError = -99;
inline constexpr int kCalibrationWriteError = -5;   // the profile converted, the files could not be written

// Where the graphics cards are looked up: the sysfs tree and the PCI name lists (pci.ids), first found used.
struct GraphicsCardSources {
    std::filesystem::path sysRoot = "/sys";
    std::vector<std::filesystem::path> pciIds = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};
};

// Fills names with the computer's graphics cards: every PCI display controller (named from pci.ids, else
// by its vendor and device numbers) and every DRM card that is not one of them (named by its driver). A
// name containing "Matrox MP-PCIe-2364" becomes "Matrox Parhelia LX". True when a name was found.
bool DetectGraphicsCards(std::vector<std::string>& names, const GraphicsCardSources& sources = {});

// The detector ConvertDisplayProfile asks; tests install their own.
using GraphicsCardDetector = std::function<bool(std::vector<std::string>& names)>;

// Converts the profile; the output files go to the profile's folder. An empty detector means
// DetectGraphicsCards over the real system. With acceptAnyGraphicsCard false, one detected name must
// contain the profile's graphics-card name (letter case aside).
// failure, when given, receives the file and the reason of kCalibrationWriteError, and of a
// kConversionError for a profile that cannot be read.
int ConvertDisplayProfile(const std::string& profilePath, bool acceptAnyGraphicsCard, const GraphicsCardDetector& detector = {},
                          std::string* failure = nullptr);

// The "Calibration Error" message of a result; empty for 1 and 0.
[[nodiscard]] std::string_view ConvertResultMessage(int result);

// Pirnel's entry: converts "<program folder>\Color\HattelandDisplayProfile.ini" accepting any graphics
// card, shows the message of a failure in a "Calibration Error" box and returns the result.
int RunPirnel(const GraphicsCardDetector& detector = {});

}  // namespace orveld::colourconverter
