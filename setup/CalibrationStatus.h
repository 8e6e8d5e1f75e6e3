// CalibrationStatus: the "Monitor Calibration and Test" group of the chart-installation page: whether the
// display monitor carries a verified colour calibration (the display type the converter identified, the
// calibration name of the monitor file in use), the command lines of the monitor test programs, the
// installation of a manual calibration package (*.czp), and the chart engine's database tool.
//
// Thread safety: main thread.
//
// Example:
//   CalibrationView v = ShowCalibrationStatus(home / "Color", settings.slotPort(kSlotMonitorControl) != 0);
//   label->setText(v.text);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orveld::setup {

enum class PanelColour { Red, Yellow, Green };

struct CalibrationView {
    std::string name;             // after "Calibration Name:"
    std::string type;             // after "Monitor Type:"
    PanelColour panel = PanelColour::Red;
    bool yellowText = true;       // else the window's text colour
    std::string text;
    bool automatic = false;
};

// Reads the files of the Color folder; nullopt when reading failed (the panel stays as it was).
[[nodiscard]] std::optional<CalibrationView> ShowCalibrationStatus(const std::filesystem::path& colorFolder,
                                                                   bool monitorSlotHasPort);

struct ProgramCall {
    std::string program;
    std::vector<std::string> arguments;
};
// "SComOrveld.exe <port> <baud>" (connection tests) or "CSComOrveld.exe <port> <baud>" (identify and
// load the automatic calibration); 19200 baud for baud code 4, else 9600.
[[nodiscard]] ProgramCall MonitorTestCommand(bool identify, int comPort, std::uint8_t baudCode);

// Copies the package into Color as "newcolor.zip" and unpacks its files there (bare names only, never
// "dta4.res" or "HattelandDisplayType.txt"); true when at least one file was unpacked and none failed.
bool InstallColorCalibration(const std::filesystem::path& file, const std::filesystem::path& colorFolder);

// "Manual Calibration: Load Calibration File...": the Color folder is made when missing (else the error
// box), the question, the installation and its message. True when the calibration was installed.
inline constexpr const char* kCalibrationFilter = "Color Calibration File (*.czp)|*czp";
inline constexpr const char* kCalibrationTitle = "Locate the new Color Calibration File and click OPEN.";
// Step 1: false (after the error box) when the folder cannot be made.
bool EnsureColorFolder(const std::filesystem::path& programFolder);
// Steps 3 to 5 for a chosen file.
bool ConfirmAndInstallCalibration(const std::filesystem::path& file, const std::filesystem::path& colorFolder);

// The chart engine's database tool under the engine's folder ("KeyPath").
struct ChartEngineTool {
    std::filesystem::path engineFolder;
    std::filesystem::path program;   // System/ChartManager.exe or System/GDBAdmin.exe (may not exist)
    bool chartManager = false;
    [[nodiscard]] std::string ButtonCaption() const;
    [[nodiscard]] std::string Question() const;
    [[nodiscard]] std::string ErrorText() const;
};
[[nodiscard]] ChartEngineTool FindChartEngineTool(const std::string& keyPath);
// Asks, then opens the tool; shows the error when it cannot. setupManagerExists: the chart-database
// set-up manager exists.
bool StartChartEngineTool(const ChartEngineTool& tool, bool setupManagerExists);

}  // namespace orveld::setup
