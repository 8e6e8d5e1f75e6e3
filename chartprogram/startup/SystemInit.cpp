/*
 * Takes the program from a bare process to a working state and releases its ports and user
 * database at the end. InitSystem() runs the steps in a fixed order: folders and database, then
 * the settings record, then the main settings file, whose values go over those of the record. What
 * each file gave is reduced to used, absent or damaged, and from these one start-up message is
 * composed. Two atomic flags keep the outcome for later questions: whether initialisation finished
 * and whether the settings were lost.
 */
#include "chartprogram/startup/SystemInit.h"

#include "chartprogram/common/LanguageMessageHost.h"
#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/common/SystemInitServices.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/MainSettingsFile.h"
#include "chartprogram/startup/MonitorConfig.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orveld {

namespace {

// Set by the last statement of InitSystem(), so it stays false when a fatal stop ends the start-up
// early.
std::atomic<bool> g_systemInitialised{false};

void warnBox(const std::string& text, const std::string& caption, bool systemModal = false) {
    os::MessageBoxRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = os::MessageIcon::Warning;
    r.systemModal = systemModal;
    os::showMessageBox(r);
}

// Uses the overload that reports through an error code: a path that cannot be examined counts as
// not existing, and no exception leaves this function for file system errors.
bool fileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// Written once per start-up by reportDamagedSettings(), also with false, so a loss from an earlier
// run of InitSystem() does not linger.
std::atomic<bool> g_settingsLost{false};

// The sections a settings file written by this program or by Setup holds.
bool holdsSettings(const os::IniFile& ini) {
    for (const char* section : {"NmeaPort", "ShipData", "SelectedChartDBs", "MenuSetup", "Dialogs", "Setup",
                                "AnchorGuard", "Options", "Interface", "Info"})
        if (ini.sectionExists(section)) return true;
    return false;
}

// Also strips '\r', so lines of a file with CRLF ends compare like the others after a split at
// '\n'. Text of blanks alone gives an empty string.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

}  // namespace

// Walks the lines, remembering the latest section header, until it reaches the piece with no '\n'
// after it. "[Setup]\nA=1" gives section "Setup", key "A" and value "1"; with a final '\n' the
// result is empty, because the last line is then complete.
std::optional<UnendedSetting> UnendedLastSetting(std::string_view text) {
    if (text.empty() || text.back() == '\n') return std::nullopt;
    UnendedSetting found;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = trimmed(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            const auto equals = line.find('=');
            // A blank tail, a comment, a section header or a line without '=' is no setting, so
            // there is no value that could have been cut.
            if (line.empty() || line[0] == ';' || line[0] == '[' || equals == std::string::npos) return std::nullopt;
            found.key = trimmed(std::string_view(line).substr(0, equals));
            found.value = trimmed(std::string_view(line).substr(equals + 1));
            if (found.key.empty()) return std::nullopt;
            return found;
        }
        // A header without ']' leaves the previous section in force. For "[Setup]" the ']' is at
        // 6, so 5 characters are taken from position 1.
        if (line.size() > 1 && line[0] == '[' && line.find(']') != std::string::npos) found.section = line.substr(1, line.find(']') - 1);
        start = end + 1;
    }
}

namespace {

// Step 14: the main settings file, its rules and the monitor file, under one failure handling.
// Returns what the main settings file gave; the caller reports a damaged one. strayLines counts the
// lines of a readable file that are no settings (a file cut short or partly overwritten); unended is its
// last setting when the file ends inside that line.
SettingsSource readSettingsFiles(SystemInitServices& services, int& strayLines, std::optional<UnendedSetting>& unended) {
    const auto file = os::mapPath(kMainSettingsFileName);
    bool ok = false, usable = false, blank = true;
    strayLines = 0;
    unended.reset();
    try {
        // Construction and all reading stay inside the try: a standard exception from any of these
        // steps turns the result into Damaged and does not stop the start-up.
        const os::IniFile ini(file);
        strayLines = ini.strayLineCount();
        // A file that cannot be read, or holds none of the settings sections (garbage), gave nothing.
        std::string text;
        // Blank means missing, or readable with nothing but white space; such a file ends as
        // Absent. One that exists but cannot be read is not blank, and it does not pass for a new
        // installation.
        blank = !fileExists(file) || (os::readWholeFile(file, text) && text.find_first_not_of(" \t\r\n") == std::string::npos);
        if (!blank) unended = UnendedLastSetting(text);
        // A blank file has no sections to find, so it is excused from the section test.
        usable = ini.lastError().empty() && (blank || holdsSettings(ini));
        // Runs whatever "usable" says, which affects only the verdict returned below. Values may
        // therefore have reached the settings even when the result is Damaged.
        ok = ReadMainSettings(ini, settingsImage(), mainSettings(), settingsHost());
        if (ok) {
            // The rules work on values just read, so they and the monitor file wait for a
            // successful read.
            ApplyMainSettingsRulesAfterReading(settingsImage(), mainSettings(), settingsHost());
            ReadMonitorConfig(settingsImage(), mainSettings(), services.screenWidth(), services.screenHeight());
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // Damage is tested before blankness, so a blank file whose processing failed is still reported
    // as Damaged.
    if (!ok || !usable) return SettingsSource::Damaged;
    return blank ? SettingsSource::Absent : SettingsSource::Used;
}

// Each phrase completes a sentence in SettingsLostText(), after the file's name. The return after
// the switch covers a value outside the enumeration.
const char* fateOf(SettingsSource s) {
    switch (s) {
    case SettingsSource::Used: return "was read";
    case SettingsSource::Absent: return "is missing";
    case SettingsSource::Damaged: return "cannot be read or is damaged";
    }
    return "";
}

// The settings that only dta4.res holds, as they are after it was discarded (applyRecordOnlyDefaults and
// a zero block): the operator learns why a button is up or a route is gone.
constexpr const char* kRecordOnlySettingsText =
    "Back at their defaults:\n"
    "- the AIS and radar target (ARPA) buttons: down, the targets are shown\n"
    "- the past track and user symbol buttons: up\n"
    "- the own ship's past track: empty\n"
    "- the monitored and alternative routes: none in use; load them again\n"
    "- the colour mode (day) and the display mode\n"
    "- the NAVTEX window's choice of messages";

// What became of a damaged file, for the message: where its copy is and that a clean one follows.
std::string keptAsText(const std::filesystem::path& file) {
    // Building this text makes the copy on disk, so call it once per damaged file, and before a
    // clean file is written in its place. The result starts with a line break, ready to be
    // appended.
    const std::string copy = KeepDamagedCopy(file);
    const std::string name = file.filename().string();
    if (copy.empty()) return "\nNo copy of the damaged " + name + " could be kept.";
    return "\nThe damaged file is kept as " + copy + "; a clean " + name + " is written when the program ends.";
}

// One message at start-up for every damaged settings file: which file, that defaults are in use, where
// the damaged file was kept. Before, a cut Mirrow.ini or a dta4.res with a bad checksum lost the
// chart selection and every later setting without a word.
void reportDamagedSettings(SettingsRecordStatus recordStatus, SettingsSource record, SettingsSource mainFile,
                           int strayLines, const std::optional<UnendedSetting>& unended) {
    const auto recordFile = os::mapPath("dta4.res");
    const auto mainSettingsFile = os::mapPath(kMainSettingsFileName);
    // Wider than SettingsSource::Damaged: a record with a bad checksum that was kept counts as
    // used for the question of loss, but the operator is still told about it.
    const bool recordDamaged = recordStatus == SettingsRecordStatus::BadCrcDiscarded ||
                               recordStatus == SettingsRecordStatus::BadCrcKept ||
                               recordStatus == SettingsRecordStatus::ReadFailed;
    const bool mainDamaged = mainFile == SettingsSource::Damaged;
    // Stray lines matter only in a file that was otherwise usable; a damaged file has its own
    // message.
    const bool mainCut = !mainDamaged && strayLines > 0;
    g_settingsLost.store(SettingsLost(record, mainFile));

    std::string text, caption;
    if (g_settingsLost.load()) {
        // Both files gone: one message that says so (it names Mirrow.ini too).
        text = SettingsLostText(record, mainFile);
        caption = kSettingsLostCaption;
        // In the lost case one of the files may merely be missing, so only a damaged one is copied
        // and mentioned. With no record and a damaged Mirrow.ini, the message names one copy.
        if (recordDamaged) text += keptAsText(recordFile);
        if (mainDamaged) text += keptAsText(mainSettingsFile);
    } else {
        // At most one of these three texts is chosen, the gravest first. An unended last setting
        // is added to the stray-line text, or stands alone when it is the only sign of a cut.
        if (mainDamaged) {
            text = "Check Mirrow.ini file !\nMirrow.ini cannot be read or holds no settings: the settings it held "
                   "are at their values from dta4.res or their defaults." + keptAsText(mainSettingsFile);
            caption = ".ini file read Error !";
        } else if (mainCut) {
            text = "Mirrow.ini is damaged: " + std::to_string(strayLines) +
                   (strayLines == 1 ? " line is" : " lines are") +
                   " no setting (the file was cut short or overwritten). Settings missing from it are at "
                   "their values from dta4.res or their defaults." +
                   (unended ? "\n" + UnendedSettingText(*unended) : std::string()) + keptAsText(mainSettingsFile);
            caption = kSettingsDamagedCaption;
        } else if (unended) {
            // Read as it stands (a file written by hand may end so); only told, as it may be cut short.
            text = "Mirrow.ini may have been cut short: its last line has no line end, which the program always "
                   "writes. Settings that followed it are at their values from dta4.res or their defaults.\n" +
                   UnendedSettingText(*unended) + keptAsText(mainSettingsFile);
            caption = kSettingsDamagedCaption;
        }
        if (recordDamaged) {
            std::string part = "The settings record dta4.res is damaged (";
            part += recordStatus == SettingsRecordStatus::ReadFailed ? "it cannot be read" : "its checksum is wrong";
            part += recordStatus == SettingsRecordStatus::BadCrcKept
                        ? "): its settings are used as they were read and may be wrong; check them."
                        : std::string("): the settings it alone holds are at their defaults; those of Mirrow.ini are "
                                      "read.\n") + kRecordOnlySettingsText;
            part += keptAsText(recordFile);
            // The record's part goes below that of Mirrow.ini, and the caption already chosen for
            // Mirrow.ini stays.
            text = text.empty() ? part : text + "\n\n" + part;
            if (caption.empty()) caption = kSettingsDamagedCaption;
        }
    }
    if (text.empty()) return;
    std::fprintf(stderr, "settings: %s\n", text.c_str());
    // The splash is a topmost window and could cover the box, so it goes first. Without any damage
    // the function has returned above and the splash stays up.
    languageMessageHost().destroySplash();
    warnBox(text, caption);
}

}  // namespace

std::string UnendedSettingText(const UnendedSetting& setting) {
    // The section is left out when the setting stood before the first header.
    return "Its last setting, " + setting.key + (setting.section.empty() ? "" : " in [" + setting.section + "]") +
           ", was read as \"" + setting.value + "\" and may be cut: check it.";
}

// Copies the file beside itself, so Mirrow.ini gives Mirrow.ini.damaged, and leaves the original
// in place. An earlier copy is overwritten, so only the latest damage is kept. Returns the bare
// file name for the message, or an empty string when there is no regular file or the copy fails.
std::string KeepDamagedCopy(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    auto copy = file;
    // Appends to the name itself; the operator /= would add a path component.
    copy += ".damaged";
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "settings: cannot keep %s: %s\n", copy.string().c_str(), ec.message().c_str());
        return {};
    }
    return copy.filename().string();
}

// A record kept despite its bad checksum counts as used, because its values are in force. A status
// outside the enumeration is taken as damaged.
SettingsSource SettingsRecordSource(SettingsRecordStatus status) {
    switch (status) {
    case SettingsRecordStatus::Valid:
    case SettingsRecordStatus::BadCrcKept: return SettingsSource::Used;
    case SettingsRecordStatus::Missing: return SettingsSource::Absent;
    case SettingsRecordStatus::BadCrcDiscarded:
    case SettingsRecordStatus::ReadFailed: return SettingsSource::Damaged;
    }
    return SettingsSource::Damaged;
}

bool SettingsLost(SettingsSource record, SettingsSource mainFile) {
    // Two absent files are a new installation and no loss. One absent and one damaged is a loss,
    // while a single used file is enough to prevent it.
    return record != SettingsSource::Used && mainFile != SettingsSource::Used &&
           (record == SettingsSource::Damaged || mainFile == SettingsSource::Damaged);
}

std::string SettingsLostText(SettingsSource record, SettingsSource mainFile) {
    return std::string("The settings are lost: the settings record dta4.res ") + fateOf(record) +
           " and the settings file Mirrow.ini " + fateOf(mainFile) +
           ".\nThe program runs on default settings. No sensor is assigned to a port, so no sensor alarm can "
           "come.\nSet up the ship and its sensors again before relying on the program.";
}

bool SettingsLostAtStartup() { return g_settingsLost.load(); }

bool SystemInitialised() { return g_systemInitialised.load(); }
// Clears both flags, so a test can run the start-up again from the initial state.
void resetSystemInitialisedForTesting() {
    g_systemInitialised.store(false);
    g_settingsLost.store(false);
}

std::string ProgramFolder() { return os::programFolder().string(); }

std::string chooseOwnAddress(const std::vector<std::string>& addresses) {
    // The first address containing this text wins, wherever it occurs in the string. Otherwise the
    // last in the list is taken, and an empty list gives an empty string.
    for (const auto& a : addresses)
        if (a.find("172.31.3") != std::string::npos) return a;
    return addresses.empty() ? std::string() : addresses.back();
}

// 45 gives " 4.5": the buffer starts with a space and the digits go in behind it. The decimal
// point does not depend on the locale. to_chars writes no terminating zero, so the string is built
// from the two pointers.
std::string draughtText(int draughtTenths) {
    char buf[48] = " ";
    const auto r = std::to_chars(buf + 1, buf + sizeof buf, draughtTenths / 10.0, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}

void InitSystem() {
    namespace F = SettingsFields;
    SystemInitServices& services = systemInitServices();
    SettingsImage& s = settingsImage();

    // 1. The program folder is the working directory of every relative path below.
    std::error_code ec;
    std::filesystem::current_path(os::programFolder(), ec);
    // Checked before and after the chart loader starts; either return leaves the system marked as
    // not initialised, and none of the steps below has run.
    if (FatalStop()) return;
    services.chartLoaderInitialize();
    if (FatalStop()) return;

    RefreshShipTime();

    const int width = services.screenWidth();
    const int height = services.screenHeight();
    // One dimension below the limit is enough: 1920x1000 warns, 1920x1080 does not. It is only a
    // warning, and the start-up goes on after it.
    if (width < 1280 || height < 1024) {
        languageMessageHost().destroySplash();
        languageMessageHost().movePointerForMessage();
        char caption[80];
        std::snprintf(caption, sizeof caption, "Detecded screen resolution = %dx%d", width, height);
        warnBox("Resolution below 1280x1024 is not supported !", caption);
    }

    for (const char* folder : kDataFolders) {
        // A folder that already exists is no error. A failure is logged and the loop goes on, so
        // one folder that cannot be created does not keep the others from being made.
        std::error_code folderError;
        std::filesystem::create_directories(os::mapPath(folder), folderError);
        if (folderError) std::fprintf(stderr, "cannot create folder %s: %s\n", folder, folderError.message().c_str());
    }

    services.resetRuntimeTables();

    services.showSplashInfo("Load libraries");
    keyboard::BindOptionalLibraries(services.applicationWindowHandle());
    services.readSystemColours();

    const auto folder = os::programFolder();
    const DatabaseFileNames names{folder / "Data_A" / "id", folder / "Data_A" / "point", folder / "Data_A" / "info",
                                  folder / "Replay" / "aisinfo"};
    services.showSplashInfo("Init Db");
    services.openUserDatabase(names);

    // The record must be read before Mirrow.ini: a setting missing from that file keeps the value
    // the record gave it.
    const SettingsRecordStatus recordStatus =
        readSettingsRecord(s, os::mapPath("dta4.res"), fileExists(os::mapPath(kMainSettingsFileName)));
    const SettingsSource record = SettingsRecordSource(recordStatus);
    // What only the record held is gone: those settings start as on a new installation, which shows
    // the AIS and radar targets (a zero block would hide them).
    if (recordStatus == SettingsRecordStatus::BadCrcDiscarded || recordStatus == SettingsRecordStatus::ReadFailed)
        applyRecordOnlyDefaults(s);
    services.loadBearingList();
    int strayLines = 0;
    std::optional<UnendedSetting> unended;
    // The two out parameters carry the finer signs of a cut file to the report, which the returned
    // source alone cannot express.
    const SettingsSource mainFile = readSettingsFiles(services, strayLines, unended);
    reportDamagedSettings(recordStatus, record, mainFile, strayLines, unended);

    // Older engines skip the class overrides altogether; for newer ones a missing
    // ChartSettings.ini is simply passed over.
    if (services.chartEngineVersion() >= 502) {
        const auto chartSettings = os::mapPath("ChartSettings.ini");
        if (fileExists(chartSettings)) services.readClassOverrides(os::IniFile(chartSettings));
    }

    // From here on the steps use the final settings, so they must stay behind both reads.
    services.showDraught(draughtText(s.get(F::draught)));
    ApplyMonitorLimits(s, mainSettings());
    const int fitnessPort = s.get(F::fitness_alarm_port);
    // The port number serves as the index, and values below 1 mark nothing active.
    if (fitnessPort >= 1) s.set(F::port_active, fitnessPort, true);
    // Overrides whatever the files gave for this entry when track control is not available.
    if (!mainSettings().trackControlAvailable) s.set(F::sensor_port, 29, std::uint8_t{0});

    // The stations are read only when the NAVTEX display is on. If that fails, the display is
    // switched off in the settings after the warning.
    if (s.get(F::show_navtex) && !ReadNavtexStations()) {
        warnBox("Missing Navtext station data", "Error", /*systemModal=*/true);
        s.set(F::show_navtex, false);
    }

    services.clearWaypointWorkRecords();
    const auto addresses = services.hostAddresses();
    // Without any host address the own address is left as it was.
    if (!addresses.empty()) services.setOwnAddress(chooseOwnAddress(addresses));

    g_systemInitialised.store(true);
}

void ShutdownSystem() {
    const auto& libs = keyboard::optionalLibraries();
    // The flag and the function pointer are both tested, as the library is optional and a call
    // through a null pointer would crash the shutdown.
    if (libs.lampInterface && libs.RAVBPutLedCmd != nullptr) libs.RAVBPutLedCmd(0);
    SystemInitServices& services = systemInitServices();
    services.closeSerialPorts();
    services.closeUserDatabase();
}

}  // namespace orveld
