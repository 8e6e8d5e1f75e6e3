/*
 * Judges the colour calibration of the monitor, installs a new calibration package, and finds and
 * starts the administration tool of the chart engine. The status compares the display type
 * recorded in the colour folder with the type named in the calibration file. Installation unpacks
 * into a working folder and then moves the files, using the helpers of the settings restore.
 * FindChartEngineTool fills the description that supplies the texts and that StartChartEngineTool
 * acts on, so it has to run first.
 */
#include "setup/CalibrationStatus.h"

#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/zip/ZipReader.h"
#include "setup/BackupRestore.h"
#include "setup/OutsidePrograms.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace orveld::setup {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool containsNoCase(const std::string& text, const std::string& part) { return lower(text).find(lower(part)) != std::string::npos; }

// An unset folder gives an empty path, the same as a file that was not found, so callers need one
// test only.
fs::path fileIn(const fs::path& folder, const char* name) {
    return folder.empty() ? fs::path() : os::findEntryNoCase(folder, name);
}

}  // namespace

// The result is built from two names, either of which stays "Unknown" if its file gives none. An
// empty optional means that reading threw an exception, which differs from a view saying that no
// calibration was done.
std::optional<CalibrationView> ShowCalibrationStatus(const fs::path& colorFolder, bool monitorSlotHasPort) {
    try {
        CalibrationView v;
        v.type = "Unknown";
        if (const fs::path typeFile = fileIn(colorFolder, "HattelandDisplayType.txt"); !typeFile.empty()) {
            std::ifstream in(typeFile, std::ios::binary);
            std::string line;
            if (in && std::getline(in, line)) {
                // The file is opened in binary mode, so the carriage return of a Windows line end
                // is still there and would spoil the comparison.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // A blank line names no display.
                if (line.find_first_not_of(" \t") != std::string::npos) v.type = line;
            }
            // The text is compared literally apart from letter case; its "x" characters are no
            // wildcards.
            if (containsNoCase(v.type, "JHxxT1xXXD")) v.type = "Unknown";
        }
        const fs::path manual = fileIn(colorFolder, "Monitor.cfg");
        const fs::path automatic = fileIn(colorFolder, "Auto_Monitor.cfg");
        if (!manual.empty()) {
            const os::IniFile cfg(manual);
            v.name = cfg.readString("Monitor", "Type", "Unknown");
            if (v.name.empty()) v.name = "Unknown";
            // The automatic file counts only when the manual one exists too. It then replaces the
            // name completely, even with "Unknown" if it names no type.
            if (!automatic.empty()) {
                const os::IniFile autoCfg(automatic);
                v.name = autoCfg.readString("Monitor", "Type", "Unknown");
                v.automatic = true;
            }
        }
        // At most ten characters of the type have to occur in the calibration name. A type
        // "AB12CD34EF-7" is cut to "AB12CD34EF", which the name "Panel ab12cd34ef" contains.
        const bool verified = containsNoCase(v.name, v.type.substr(0, std::min<std::size_t>(10, v.type.size())));
        const char* kind = v.automatic ? "Automatic" : "Manual";
        // The order of these cases matters. Two "Unknown" names would count as verified, so both
        // are sorted out before that flag is looked at, and a missing port outranks everything
        // else.
        if (!monitorSlotHasPort) {
            v.panel = PanelColour::Red;
            v.text = "No serial line to monitor!";
        } else if (v.name == "Unknown") {
            v.panel = PanelColour::Red;
            v.text = "Calibration not performed!";
        } else if (v.type == "Unknown") {
            v.panel = PanelColour::Yellow;
            v.yellowText = false;
            v.text = std::string(kind) + " calibration loaded but not verified";
        } else if (verified) {
            v.panel = PanelColour::Green;
            v.yellowText = false;
            v.text = std::string(kind) + " calibration loaded and verified";
        } else {
            v.panel = PanelColour::Red;
            v.text = v.automatic ? "Monitor contains wrong automatic calibration!" : "Wrong manual calibration file loaded!";
        }
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Code 4 selects 19200 and any other code 9600. With identify set, port 3 and code 4 the call is
// "CSComOrveld.exe" with the arguments "3" and "19200".
ProgramCall MonitorTestCommand(bool identify, int comPort, std::uint8_t baudCode) {
    return {identify ? "CSComOrveld.exe" : "SComOrveld.exe", {std::to_string(comPort), baudCode == 4 ? "19200" : "9600"}};
}

bool InstallColorCalibration(const fs::path& file, const fs::path& colorFolder) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !fs::is_directory(colorFolder, ec)) return false;
    const fs::path copy = colorFolder / "newcolor.zip";
    // An older copy may be write-protected, which could stop it from being replaced.
    if (fs::exists(copy, ec)) fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    std::string bytes;
    if (!os::readWholeFile(file, bytes) || !os::writeFileAtomically(copy, bytes)) return false;
    zip::ZipReader zip;
    if (zip.open(copy.string()) != zip::ZipResult::kOk) return false;
    // Unpacked beside the folder first, so that a package failing half way changes no calibration file.
    const fs::path work = MakeFreshFolder(colorFolder, ".newcolor-");
    if (work.empty()) return false;
    bool ok = true;
    int taken = 0;
    for (std::size_t i = 0; i < zip.entries().size() && ok; ++i) {
        const std::string& name = zip.entries()[i].name;
        // Entries that are no bare names, belong to this installation or repeat a name already
        // unpacked are passed over. They are not counted in taken, and the package can still
        // succeed.
        if (!zip::IsPlainEntryName(name) || IsKeptByInstallation(name) || !os::findEntryNoCase(work, name).empty()) continue;
        ok = zip.extractToFolder(i, work.string(), nullptr) == zip::ZipResult::kOk;
        ++taken;
    }
    zip.close();
    ok = ok && taken > 0;
    // A count below taken means that at least one file could not be moved, so the installation is
    // reported as failed.
    if (ok) ok = CopyAndDeleteFiles(work, "*", colorFolder.string()) == taken;
    fs::remove_all(work, ec);
    return ok;
}

bool EnsureColorFolder(const fs::path& programFolder) {
    std::error_code ec;
    const fs::path found = os::findEntryNoCase(programFolder, "Color");
    if (!found.empty() && fs::is_directory(found, ec)) return true;
    // create_directories returns false when there was nothing to create; the existing folder was
    // therefore dealt with above. A plain file named "Color" ends in the message below.
    if (fs::create_directories(programFolder / "Color", ec) && !ec) return true;
    os::showMessageBox("Color Calibration directory does not exist, and setup was unable to create it.", "Error Encountered",
                       os::MessageIcon::Error);
    return false;
}

// False stands both for a refusal and for a failed installation, but only the failure shows an
// error box.
bool ConfirmAndInstallCalibration(const fs::path& file, const fs::path& colorFolder) {
    if (os::showMessageBox("This will overwrite the current color calibration files. Are you sure?", "Attention",
                           os::MessageIcon::Question, os::MessageButtons::YesNo) != os::MessageResult::Yes)
        return false;
    const bool ok = InstallColorCalibration(file, colorFolder);
    if (ok)
        os::showMessageBox("The color calibration files have been updated.", "Completed", os::MessageIcon::Information);
    else
        os::showMessageBox("Setup was unable to install the color calibration file. Send it to Pradu AS for diagnosis.",
                           "Error Encountered", os::MessageIcon::Error);
    return ok;
}

std::string ChartEngineTool::ButtonCaption() const {
    return chartManager ? "Start C-Map Chart Manager" : "Start C-Map GeoDatabase Administrator";
}

std::string ChartEngineTool::Question() const {
    return std::string("We recommend that you use the Orveld Setup program to install chart Databases. \n\n") +
           (chartManager ? "Continue starting C-Map Chart Manager?" : "Continue starting C-Map GeoDatabase Administrator?");
}

std::string ChartEngineTool::ErrorText() const {
    return chartManager ? "Could not start C-Map Chart Manager." : "Could not start C-Map GeoDatabase Administrator.";
}

// An empty key path returns an empty engine folder, which StartChartEngineTool refuses to start
// from.
ChartEngineTool FindChartEngineTool(const std::string& keyPath) {
    ChartEngineTool tool;
    if (keyPath.empty()) return tool;
    tool.engineFolder = os::mapPath(keyPath);
    const fs::path system = os::findEntryNoCase(tool.engineFolder, "System");
    auto find = [&](const char* name) -> fs::path {
        if (system.empty()) return {};
        fs::path p = os::findEntryNoCase(system, name);
        // The second try drops the last four characters, turning "GDBAdmin.exe" into "GDBAdmin",
        // so names passed to find must end in a three-letter extension.
        if (p.empty()) p = os::findEntryNoCase(system, std::string(name).substr(0, std::string(name).size() - 4));
        return p;
    };
    if (fs::path manager = find("ChartManager.exe"); !manager.empty()) {
        tool.program = manager;
        tool.chartManager = true;
    } else {
        tool.program = find("GDBAdmin.exe");
        // The expected path is filled in even when nothing was found; the start then fails its
        // file test and shows the error text.
        if (tool.program.empty()) tool.program = tool.engineFolder / "System" / "GDBAdmin.exe";
    }
    return tool;
}

bool StartChartEngineTool(const ChartEngineTool& tool, bool setupManagerExists) {
    if (os::showMessageBox(tool.Question(), "Attention", os::MessageIcon::Question, os::MessageButtons::YesNo) !=
        os::MessageResult::Yes)
        return false;
    std::error_code ec;
    // The tests run from left to right, so OpenProgram is reached only with a known engine folder
    // and an existing program file. A failed test and a failed start show the same message.
    const bool ok = setupManagerExists && !tool.engineFolder.empty() && fs::is_regular_file(tool.program, ec) &&
                    OpenProgram(tool.program, tool.engineFolder);
    if (!ok) os::showMessageBox(tool.ErrorText(), "Error Encountered", os::MessageIcon::Error);
    return ok;
}

}  // namespace orveld::setup
