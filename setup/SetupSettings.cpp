/*
 * Loads, adjusts and saves the settings that Setup shares with the chart program, held in a binary
 * record and in Mirrow.ini. The record is read into the image first and the ini values are laid
 * over it, so a key missing from the file mostly leaves the record's value standing. Values in an
 * older form are converted once the sections are in. Saving runs the other way: ports, rates and
 * alarm fields are first made to agree, then the record is written and the ini after it. Settings
 * without a place in the image live in plain members beside it.
 */
#include "setup/SetupSettings.h"

#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "setup/PortConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <system_error>

namespace orveld::setup {

namespace F = SettingsFields;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordFile = "dta4.res";
constexpr const char* kBadRecordFile = "dta4.res.bad";
constexpr const char* kMainFile = "Mirrow.ini";

// An existing file of that name in the folder (any letter case), else the name as given.
fs::path fileIn(const fs::path& folder, std::string_view name) {
    const fs::path found = os::findEntryNoCase(folder, name);
    return found.empty() ? folder / std::string(name) : found;
}

// Joins a key prefix and a number without padding: "tcp_adr_" and 3 give "tcp_adr_3".
std::string numbered(std::string_view prefix, int k) { return std::string(prefix) + std::to_string(k); }

// Holds a number to the range of T instead of letting the cast wrap: for an 8-bit unsigned field
// 300 becomes 255 (a plain cast would give 44) and -5 becomes 0. For bool, anything but zero is
// true.
template <class T>
T clampTo(long long v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v != 0;
    } else {
        return static_cast<T>(std::clamp<long long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
}

// Reads one section with the value in memory as default; numbers are held to the field's type.
class Reader {
public:
    // Keeps references and the bare section pointer, so the ini, the image and the section text
    // must outlive the reader. The callers use a short block for each section and a literal for
    // its name.
    Reader(const os::IniFile& ini, SettingsImage& s, const char* section) : m_ini(ini), m_s(s), m_section(section) {}
    [[nodiscard]] int integer(std::string_view key, int def) const { return m_ini.readInteger(m_section, key, def); }
    [[nodiscard]] bool flag(std::string_view key, bool def) const { return m_ini.readBool(m_section, key, def); }
    [[nodiscard]] std::string text(std::string_view key, std::string_view def) const { return m_ini.readString(m_section, key, def); }
    [[nodiscard]] bool has(std::string_view key) const { return m_ini.valueExists(m_section, key); }
    template <class T>
    void field(std::string_view key, Field<T> f) {
        if constexpr (std::is_same_v<T, bool>) {
            m_s.set(f, flag(key, m_s.get(f)));
        } else {
            m_s.set(f, clampTo<T>(integer(key, static_cast<int>(m_s.get(f)))));
        }
    }
    // Unlike field(), a missing key does not leave the record's value: the given default replaces
    // it. Use it where the file alone decides the setting.
    template <class T>
    void fieldWithDefault(std::string_view key, Field<T> f, int def) {
        if constexpr (std::is_same_v<T, bool>) {
            m_s.set(f, flag(key, def != 0));
        } else {
            m_s.set(f, clampTo<T>(integer(key, def)));
        }
    }
    // The same k numbers the key and indexes the field array, so both count from 1.
    template <class T>
    void element(std::string_view prefix, FieldArray<T> f, int k) {
        const std::string key = numbered(prefix, k);
        if constexpr (std::is_same_v<T, bool>) {
            m_s.set(f, k, flag(key, m_s.get(f, k)));
        } else {
            m_s.set(f, k, clampTo<T>(integer(key, static_cast<int>(m_s.get(f, k)))));
        }
    }
    void textElement(std::string_view prefix, TextFieldArray f, int k) { m_s.set(f, k, text(numbered(prefix, k), m_s.get(f, k))); }

private:
    const os::IniFile& m_ini;
    SettingsImage& m_s;
    const char* m_section;
};

// The counterpart of Reader for one section: it takes values from a constant image and puts them
// into the ini object. Its calls return nothing, so a failed save shows only in the result of
// ini.save().
class Writer {
public:
    Writer(os::IniFile& ini, const SettingsImage& s, const char* section) : m_ini(ini), m_s(s), m_section(section) {}
    void integer(std::string_view key, int v) { m_ini.writeInteger(m_section, key, v); }
    void flag(std::string_view key, bool v) { m_ini.writeBool(m_section, key, v); }
    void text(std::string_view key, std::string_view v) { m_ini.writeString(m_section, key, v); }
    template <class T>
    void field(std::string_view key, Field<T> f) {
        if constexpr (std::is_same_v<T, bool>) {
            flag(key, m_s.get(f));
        } else {
            integer(key, static_cast<int>(m_s.get(f)));
        }
    }
    template <class T>
    void element(std::string_view prefix, FieldArray<T> f, int k) {
        if constexpr (std::is_same_v<T, bool>) {
            flag(numbered(prefix, k), m_s.get(f, k));
        } else {
            integer(numbered(prefix, k), static_cast<int>(m_s.get(f, k)));
        }
    }

private:
    os::IniFile& m_ini;
    const SettingsImage& m_s;
    const char* m_section;
};

// ShipData keys of 16-bit values, in the file's order.
const std::pair<const char*, Field<std::int16_t>> kShipDimensions[] = {
    {"boat_length", F::boat_length}, {"boat_width", F::boat_width},   {"boat_height", F::boat_height},
    {"conn_bow", F::conn_bow},       {"conn_stbd", F::conn_stbd},     {"conn_height", F::conn_height},
    {"gps_bow1", F::gps_bow1},       {"gps_stbd1", F::gps_stbd1},     {"gps_bow2", F::gps_bow2},
    {"gps_stbd2", F::gps_stbd2},     {"dpt_bow", F::dpt_bow},         {"radar_bow1", F::radar_bow1},
    {"radar_stbd1", F::radar_stbd1}, {"radar_bow2", F::radar_bow2},   {"radar_stbd2", F::radar_stbd2},
    {"screen_size", F::screen_size},
};

// Reading and writing both walk this table, as they do the ones beside it, so a key added here is
// loaded and saved under the same name. The values are bytes: a number in the file above 255 is
// held to 255.
const std::pair<const char*, Field<std::uint8_t>> kTrackControlBytes[] = {
    {"tc_crs_delta", F::tc_crs_delta},   {"tc_lane_delta", F::tc_lane_delta}, {"tc_speed_min", F::tc_speed_min},
    {"tc_spd_std", F::tc_spd_std},       {"tc_index_std", F::tc_index_std},   {"tc_turn_std", F::tc_turn_std},
    {"tc_radius_min", F::tc_radius_min}, {"tc_max_wol", F::tc_max_wol},       {"tc_rot_max", F::tc_rot_max},
    {"tc_warning", F::tc_warning},       {"tc_heading_diff", F::tc_heading_diff},
    {"tc_position_diff", F::tc_position_diff},
};

const std::pair<const char*, Field<bool>> kSetupSwitches[] = {
    {"conning_radar", F::conning_radar}, {"backward", F::backward},         {"HDTalarm", F::HDTalarm},
    {"remote_silence", F::remote_silence}, {"alr_ack_alarm", F::alr_ack_alarm},
};

// "0.0.0.0,1" -> "0.0.0.0.1": an address typed with a decimal comma; at most 15 characters.
std::string addressText(std::string_view text) {
    // The cut comes before the replacement, which keeps the length. Fifteen characters are enough
    // for the longest dotted IPv4 address.
    std::string out(text.substr(0, 15));
    std::replace(out.begin(), out.end(), ',', '.');
    return out;
}

void warn(std::string_view text, std::string_view caption) {
    os::showMessageBox(text, caption, os::MessageIcon::Warning);
}

}  // namespace

// Gives the sentence id that goes with an autopilot type. Type 0 and numbers outside 1 to 3 share
// the default, 38. AutopilotTypeOfId must stay its inverse: type 2 gives 46, and 46 gives 2 again.
std::uint8_t AutopilotSentenceId(int type) {
    switch (type) {
    case 1: return 45;
    case 2: return 46;
    case 3: return 26;
    default: return 38;
    }
}

// Returns -1 for an id that belongs to no autopilot type, so a caller must check before using the
// result as a type.
int AutopilotTypeOfId(int id) {
    switch (id) {
    case 38: return 0;
    case 45: return 1;
    case 46: return 2;
    case 26: return 3;
    default: return -1;
    }
}

SetupSettings::SetupSettings() = default;

// Callers count slots from 0; LandedSlot turns that number into the index of the image's arrays.
// The slot accessors all go through it, so code that indexes the arrays directly must not pass a
// bare slot number.
std::uint8_t SetupSettings::slotPort(int slot) const { return image.get(F::sensor_port, LandedSlot(slot)); }
std::uint8_t SetupSettings::slotId(int slot) const { return image.get(F::sensor_id, LandedSlot(slot)); }
std::string SetupSettings::slotText(int slot) const { return image.get(F::sensor_txt, LandedSlot(slot)); }
void SetupSettings::setSlotPort(int slot, std::uint8_t port) { image.set(F::sensor_port, LandedSlot(slot), port); }
void SetupSettings::setSlotId(int slot, std::uint8_t id) { image.set(F::sensor_id, LandedSlot(slot), id); }
// Text beyond 20 characters is dropped without notice.
void SetupSettings::setSlotText(int slot, std::string_view text) { image.set(F::sensor_txt, LandedSlot(slot), text.substr(0, 20)); }
std::uint8_t SetupSettings::baudCode(int comPort) const { return image.get(F::port_baud, comPort); }
void SetupSettings::setBaudCode(int comPort, std::uint8_t code) { image.set(F::port_baud, comPort, code); }
std::int32_t SetupSettings::xmit(int comPort) const { return image.get(F::port_xmit, comPort); }
void SetupSettings::setXmit(int comPort, std::int32_t bits) { image.set(F::port_xmit, comPort, bits); }
// Port numbers here run from 1 to 16: 1 to 12 are the serial ports and 13 to 16 the IP inputs,
// which take their data from TCP links 1 to 4.
bool SetupSettings::portActive(int port) const { return image.get(F::port_active, port); }
void SetupSettings::setPortActive(int port, bool active) { image.set(F::port_active, port, active); }
std::string SetupSettings::tcpAddress(int link) const { return image.get(F::tcp_adr, link); }
void SetupSettings::setTcpAddress(int link, std::string_view address) { image.set(F::tcp_adr, link, address); }
std::int32_t SetupSettings::tcpPort(int link) const { return image.get(F::tcp_port, link); }
void SetupSettings::setTcpPort(int link, std::int32_t port) { image.set(F::tcp_port, link, port); }
int SetupSettings::autopilotType() const { return image.get(F::tc_ap_type); }
// Out-of-range types are held to the nearest end, so 5 becomes 3 and -1 becomes 0. Only the type
// changes here; the sentence id in the track-control slot is set separately.
void SetupSettings::setAutopilotType(int type) { image.set(F::tc_ap_type, static_cast<std::uint8_t>(std::clamp(type, 0, 3))); }

// The order matters: the ini step uses the values left by the record as its defaults, so reading
// the record second would overwrite what the file supplied. A failed ini read is reported and
// warned about, but the settings gathered so far stay in the image.
SetupSettings::ReadReport SetupSettings::ReadSettings(const fs::path& folder) {
    ReadReport report;
    ReadSettingsRecord(folder, report);
    report.iniReadFailed = !ReadMainSettingsFile(folder, report);
    if (report.iniReadFailed) warn("Check Mirrow.ini file !", ".ini file read Error !");
    return report;
}

void SetupSettings::ReadSettingsRecord(const fs::path& folder, ReadReport& report) {
    const fs::path recordFile = fileIn(folder, kRecordFile);
    // Whether Mirrow.ini exists is passed to the record reader along with the path, and the status
    // it returns tells whether a damaged record was discarded or kept.
    const bool mainExists = !os::findEntryNoCase(folder, kMainFile).empty();
    report.record = readSetupSettingsRecord(image, recordFile, mainExists);
    // A missing record is a zero record, but it names no alarm port: a zero there would put the alarm
    // input on COM1 at the first start.
    if (report.record == SettingsRecordStatus::Missing) image.set(F::port_alarm, std::uint8_t{255});
    if (report.record == SettingsRecordStatus::BadCrcDiscarded || report.record == SettingsRecordStatus::BadCrcKept) {
        // The damaged record is kept for a look by service, and the operator always hears of it: a record
        // that still carries the marker would otherwise be sealed again with a fresh CRC and no word said.
        std::error_code ec;
        // An earlier copy is overwritten, so only the latest damaged record is kept. With the
        // error code given, a failed copy does not throw; it changes the wording of the warning
        // and the report.
        fs::copy_file(recordFile, folder / kBadRecordFile, fs::copy_options::overwrite_existing, ec);
        report.badRecordKept = !ec;
        std::string text = "The settings record dta4.res failed its check";
        text += report.badRecordKept ? " and was kept as dta4.res.bad." : " (it could not be kept as dta4.res.bad).";
        text += report.record == SettingsRecordStatus::BadCrcDiscarded
                    ? "\r\nThe settings are read from Mirrow.ini; check them before saving."
                    : "\r\nIts values are used as read; check them before saving.";
        warn(text, "Data file validation error!");
    }
    // This check stands apart from the CRC result, so one start can show both warnings. Reading
    // goes on after it, and the caller learns of it through the report.
    if (image.get(F::marker) != kSettingsMarker) {
        report.markerMissing = true;
        warn("Start and stop Mirrow / Orveld.\r\nIf charts has not been installed proceed with chart installation before "
             "start/stop Mirrow/ECDIS.\r\nIf this message still appears, update this Setup program",
             "Data file validation error!");
    }
    // The numbers are crossed: the first export address belongs to TCP link 6 and the second to
    // link 5. WriteSettings stores them back the same way round. They are taken again after the
    // ini is read, because the file may change both links.
    exportAddress1 = tcpAddress(6);
    exportAddress2 = tcpAddress(5);
}

bool SetupSettings::ReadMainSettingsFile(const fs::path& folder, ReadReport& report) {
    const fs::path file = fileIn(folder, kMainFile);
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    os::IniFile ini(file);
    // A file that does not exist counts as readable, so a first start runs on defaults without an
    // error message. Only an existing file with a reported error makes the read fail.
    const bool readable = !exists || ini.lastError().empty();

    // These record what the file held or lacked. Once a value has been read over its default, the
    // image no longer shows where it came from, and migrateAfterReading needs to know that.
    bool hadAlarmType = true, sounderFlag = true, hasTransducer = false, draughtFlag = true, hasDraughtMin = false,
         hasDraughtMax = false, hadReleaseVersion = true;
    {
        Reader r(ini, image, "NmeaPort");
        for (int k = 1; k <= kSetupSlotCount; ++k) {
            r.element("sensor_port_", F::sensor_port, k);
            r.element("sensor_id_", F::sensor_id, k);
            r.textElement("sensor_txt_", F::sensor_txt, k);
        }
        for (int k = 1; k <= 16; ++k) r.element("port_active_", F::port_active, k);
        for (int k = 1; k <= 12; ++k) r.element("port_baud_", F::port_baud, k);
        for (int k = 1; k <= 12; ++k) r.element("port_xmit_", F::port_xmit, k);
        for (int k = 1; k <= 6; ++k) {
            r.textElement("tcp_adr_", F::tcp_adr, k);
            r.element("tcp_port_", F::tcp_port, k);
        }
        // The two export ids have no field in the image, so their defaults are fixed texts, not
        // values from the record.
        export_id = r.text("export_id", "Orveld 2");
        export_id2 = r.text("export_id2", "Orveld 3");
        r.field("conning_ip", F::conning_ip);
        r.field("port_alarm", F::port_alarm);
    }
    {
        Reader r(ini, image, "ShipData");
        for (const auto& [key, f] : kShipDimensions) r.field(key, f);
        hasTransducer = r.has("boat_transducer");
        r.field("boat_transducer", F::boat_transducer);
        r.fieldWithDefault("menu_toolbar", F::menu_toolbar, 2);
        // -1 stands for a missing key. The record's value is then left alone here, and the
        // migration derives the type from the alarm acknowledge switch.
        const int comType = r.integer("alarm_com_type", -1);
        hadAlarmType = comType != -1;
        if (hadAlarmType) image.set(F::alarm_com_type, clampTo<std::int16_t>(comType));
        image.set(F::name, r.text("name", image.get(F::name)).substr(0, 20));
        r.field("mmsi", F::mmsi);
        sounderFlag = r.flag("sounder_set_to_desi", false);
    }
    {
        Reader r(ini, image, "MenuSetup");
        r.fieldWithDefault("alarm_lane", F::alarm_lane, 1);
    }
    {
        Reader r(ini, image, "Dialogs");
        r.field("true_radar", F::true_radar);
    }
    {
        Reader r(ini, image, "Setup");
        // Presence must be asked for separately, because field() gives the same result for a
        // missing key as for a key equal to the record's value.
        hasDraughtMin = r.has("draught_min");
        hasDraughtMax = r.has("draught_max");
        r.field("draught_min", F::draught_min);
        r.field("draught_max", F::draught_max);
        r.field("safe_depth", F::safe_depth);
        draughtFlag = r.flag("draught_set_to_desi", false);
        for (const auto& [key, f] : kSetupSwitches) r.field(key, f);
        // Read as a number, so any value but 0 turns it on; it is saved as 1 or 0.
        image.set(F::show_navtex, r.integer("show_navtex", image.get(F::show_navtex) ? 1 : 0) != 0);
        r.field("tc_ap_type", F::tc_ap_type);
        // A type that is too high goes back to 0, not to the nearest valid type as in
        // setAutopilotType. A 7 in the file becomes 0, and so does -2, which the byte range has
        // already held to 0. The sentence id below is derived from the result and replaces the one
        // read from the NmeaPort section.
        if (image.get(F::tc_ap_type) > 3) image.set(F::tc_ap_type, std::uint8_t{0});
        // The track-control row carries the autopilot's sentence.
        setSlotId(kSlotTrackControl, AutopilotSentenceId(autopilotType()));
        for (const auto& [key, f] : kTrackControlBytes) r.field(key, f);
        r.fieldWithDefault("tc_class_AW", F::tc_class_AW, 1);
        r.fieldWithDefault("select_wp_access", F::select_wp_access, 0);
        unit_3 = r.flag("unit_3", false);
        furuno_net_own_ip = r.text("furuno_net_own_ip", "0.0.0.0");
        // The file holds tenths of a degree: 123 gives 12.3 degrees and a spin value of 12, and a
        // missing key gives 90.0. Outside 5 to 90 degrees both members keep what they held before.
        const double limit = r.integer("off_course_alarm_limit", 900) / 10.0;
        if (limit >= 5.0 && limit <= 90.0) {
            offCourseLimitDegrees = limit;
            courseDiffSpin = static_cast<int>(limit);
        }
        off_course_alarm_enabled = r.flag("off_course_alarm_enabled", false);
        track_course_as_cts = r.flag("track_course_as_cts", true);
        hadReleaseVersion = r.integer("release_ver", -1) != -1;
        vdr_port = r.integer("vdr_port", 0);
        // For these port settings 0 means none, and a number outside the serial ports 1 to 12 is
        // treated as none instead of being moved to the nearest port.
        if (vdr_port < 0 || vdr_port > 12) vdr_port = 0;
        r.fieldWithDefault("fitness_alarm_port", F::fitness_alarm_port, 0);
        if (image.get(F::fitness_alarm_port) < 0 || image.get(F::fitness_alarm_port) > 12) image.set(F::fitness_alarm_port, 0);
        fitness_alarm_mode = r.integer("fitness_alarm_mode", 0);
        if (fitness_alarm_mode < 0 || fitness_alarm_mode > 1) fitness_alarm_mode = 0;
        monitor_forward_port = r.integer("monitor_forward_port", 0);
        if (monitor_forward_port < 0 || monitor_forward_port > 12) monitor_forward_port = 0;
        // Its radio button is hidden, so no one here can change it: an installation's choice is kept
        // rather than written back as off.
        useDavodoSdk = r.flag("use_davodo_sdk", useDavodoSdk);
    }
    {
        Reader r(ini, image, "Options");
        inhibitMCaT = r.flag("InhibitMCaT", false);
        other_video_source = r.integer("other_video_source", -1);
        // -1 is a valid setting here and also the fallback for anything outside -1 to 8.
        if (other_video_source < -1 || other_video_source > 8) other_video_source = -1;
        video_source_alt_protocol = r.flag("video_source_alt_protocol", false);
    }
    // Runs after the last section because it combines values from several of them, and before the
    // alarm port is derived below, because it may still turn an old port_alarm into the port of
    // the alarm slot.
    migrateAfterReading(hadAlarmType, sounderFlag, hasTransducer, draughtFlag, hasDraughtMin, hasDraughtMax,
                        hadReleaseVersion, report);
    // The alarm port follows the alarm input's port, as every save derives it. A zero record (a first
    // start) would otherwise make COM1 the alarm port, whose data the monitor never reads.
    const int alarm = slotPort(kSlotAlarm);
    image.set(F::port_alarm, static_cast<std::uint8_t>(alarm == 0 ? 255 : alarm - 1));
    exportAddress1 = tcpAddress(6);
    exportAddress2 = tcpAddress(5);
    return readable;
}

// Brings settings of older files to the present form, in the image and the slots only; nothing
// reaches the disk before the next save. Each part depends on a key that the file lacked or a flag
// that was not set, so a file already brought up to date passes through unchanged.
void SetupSettings::migrateAfterReading(bool hadAlarmType, bool sounderFlag, bool hasTransducer, bool draughtFlag,
                                        bool hasDraughtMin, bool hasDraughtMax, bool hadReleaseVersion, ReadReport& report) {
    // Without a stored type, the acknowledge switch decides both the type and the sentence: on
    // gives type 1 and id 18, off gives type 0 and id 17. WriteSettings later derives the first
    // two from the id, so the pairs must agree there.
    if (!hadAlarmType) {
        const bool alr = image.get(F::alr_ack_alarm);
        image.set(F::alarm_com_type, static_cast<std::int16_t>(alr ? 1 : 0));
        setSlotId(kSlotAlarm, alr ? 18 : 17);
    }
    // Older files held the transducer height and the draughts in whole metres. Only values that came from
    // the file are converted: the record already holds tenths (the chart program writes neither these keys
    // nor the flags), and converting it again would multiply it on every start. The flags are set either
    // way, so that the next save records that the file now holds tenths.
    if (!sounderFlag) {
        if (hasTransducer)
            image.set(F::boat_transducer,
                      clampTo<std::int32_t>(static_cast<long long>(image.get(F::boat_transducer)) * 10));
        sounderMigrated = true;
    }
    if (!draughtFlag) {
        if (hasDraughtMin) {
            // The safe depth is taken from the draught just converted, back in whole metres and
            // rounded up: 7 in the file becomes 70 tenths and a safe depth of 7. The product is
            // held to 16 bits, so 4000 becomes 32767, not a wrapped negative number.
            image.set(F::draught_min, clampTo<std::int16_t>(image.get(F::draught_min) * 10LL));
            image.set(F::safe_depth, clampTo<std::int16_t>(static_cast<long long>(std::ceil(image.get(F::draught_min) * 0.1))));
        }
        if (hasDraughtMax) image.set(F::draught_max, clampTo<std::int16_t>(image.get(F::draught_max) * 10LL));
        draughtMigrated = true;
    }
    if (!hadReleaseVersion) {
        // Settings of the sensor layout before option inputs had slots of their own.
        for (int p = 1; p <= 12; ++p) {
            // Bit 0x80 of a port's output mask marks a port that fed an option input. The operator
            // is warned once for each such port and the number goes into the report, since the
            // choice of option must be made by hand.
            if ((xmit(p) & 0x80) == 0) continue;
            report.optionInputPorts.push_back(p);
            char text[64];
            std::snprintf(text, sizeof text, "Select OPTION using data from input port %d!", p);
            warn(text, "New Setup modification!");
        }
        setSlotId(7, 9);
        setSlotId(8, 9);
        setSlotId(9, 19);
        setSlotId(10, 19);
        setSlotId(20, 17);
        setSlotId(11, 29);
        setSlotId(13, 39);
        setSlotId(14, 8);
        for (int s = 16; s <= 29; ++s) setSlotId(s, 49);
        // These five must follow the loop, which has just given slots 25 to 29 the common id 49.
        setSlotId(25, 37);
        setSlotId(26, 35);
        setSlotId(27, 47);
        setSlotId(28, 38);
        setSlotId(29, 48);
        // Collects the serial ports that slots already use, so that the option inputs below do not
        // take one of them.
        std::set<int> taken;
        for (int s = 0; s < kSetupSlotCount; ++s)
            if (slotPort(s) >= 1 && slotPort(s) <= 12) taken.insert(slotPort(s));
        for (int s = kSlotOption1; s < kSlotOption1 + 4; ++s) {
            int chosen = 0;
            // Each option slot gets the lowest active serial port still free, or 0 when none is
            // left. With ports 1, 2 and 5 active and 1 in use, the four slots get 2, 5, 0 and 0.
            // Adding each choice to the set keeps two options from sharing a port.
            for (int p = 1; p <= 12 && chosen == 0; ++p)
                if (portActive(p) && taken.count(p) == 0) chosen = p;
            if (chosen != 0) taken.insert(chosen);
            setSlotPort(s, static_cast<std::uint8_t>(chosen));
        }
        // port_alarm counts from 0 while slot ports count from 1 with 0 for none: a stored 3
        // becomes port 4. Values above 24, such as the 255 used for none, leave the alarm input
        // without a port. ReadMainSettingsFile then derives port_alarm from the slot again, 4
        // giving 3.
        const int alarmPort = image.get(F::port_alarm);
        if (alarmPort > 24) {
            setSlotPort(kSlotAlarm, 0);
            setSlotId(kSlotAlarm, 17);
        } else {
            setSlotPort(kSlotAlarm, static_cast<std::uint8_t>(alarmPort + 1));
        }
        setSlotPort(kSlotNavtex, 0);
    }
}

// Makes the port tables agree with the slots before a save. It changes the image in place and must
// run after the last change to slots, output masks and TCP ports, since the active flags are
// rebuilt from nothing.
void SetupSettings::CollectSettings() {
    // 1. Ports in use: by a slot, by output sentences; IP inputs without a port are off.
    for (int p = 1; p <= 16; ++p) setPortActive(p, false);
    for (int s = 0; s < kSetupSlotCount; ++s)
        if (slotPort(s) >= 1 && slotPort(s) <= 16) setPortActive(slotPort(s), true);
    // Only the low four bits of the mask count as output here; a port with just bit 0x80 set is
    // not switched on by this step.
    for (int p = 1; p <= 12; ++p)
        if ((xmit(p) & 0x0F) != 0) setPortActive(p, true);
    // Comes after the slots have switched their ports on, so that an IP input whose link has no
    // TCP port goes off again: link 2 without a port switches off port 14.
    for (int ip = 1; ip <= 4; ++ip)
        if (tcpPort(ip) == 0) setPortActive(12 + ip, false);
    auto serial = [](int port) { return port >= 1 && port <= 12; };
    // 2. Display monitor control: 9600 or 19200 only, no output sentences.
    if (const int p = slotPort(kSlotMonitorControl); serial(p)) {
        // A rate the operator chose is kept if it is one of the two allowed; any other falls back
        // to 9600.
        if (baudCode(p) != kBaud9600 && baudCode(p) != kBaud19200) setBaudCode(p, kBaud9600);
        setXmit(p, 0);
    }
    // 3. Track control: the autopilot's rate.
    if (const int p = slotPort(kSlotTrackControl); p != 0) {
        if (serial(p)) {
            const int type = autopilotType();
            // Type 3 needs 38400 and types 0 and 1 need 4800. Type 2 has no fixed rate, so the one
            // chosen for the port stays.
            if (type == 3) setBaudCode(p, kBaud38400);
            else if (type != 2) setBaudCode(p, kBaud4800);
        }
        setPortActive(p, true);
    }
    // 4. Console keyboard, NAVTEX receiver and camera: fixed rates, no output sentences. A NAVTEX receiver
    // read from a port that other inputs also use (one multiplexed feed) keeps that port's rate: forcing
    // 4800 would slow every sensor of the feed.
    for (const auto& [slot, code] : {std::pair{kSlotControlUnit, kBaud19200}, std::pair{kSlotNavtex, kBaud4800},
                                     std::pair{kSlotCamera, kBaud4800}}) {
        const int p = slotPort(slot);
        if (!serial(p)) continue;
        // Only the rate depends on sharing. The output mask below is cleared in either case, so a
        // shared NAVTEX port sends nothing.
        if (slot != kSlotNavtex || !portSharedByInputs(kSlotNavtex)) setBaudCode(p, code);
        setXmit(p, 0);
    }
    // 5. The alarm port as the output threads know it.
    const int alarm = slotPort(kSlotAlarm);
    // The output side counts ports from 0 and uses 255 for none: slot port 4 is stored as 3.
    // Storing a plain 0 for none would name the first port.
    image.set(F::port_alarm, static_cast<std::uint8_t>(alarm == 0 ? 255 : alarm - 1));
    if (serial(alarm)) setXmit(alarm, 0);
}

// Tells whether another input row reads the same port as this slot. The slot's own row is left
// out, otherwise every port in use would count as shared. A slot without a port shares nothing, so
// two unassigned inputs do not match on 0.
bool SetupSettings::portSharedByInputs(int slot) const {
    const int port = slotPort(slot);
    if (port < 1 || port > 16) return false;
    for (int r = 1; r <= kInputRowCount; ++r)
        if (InputRow(r).slot != slot && slotPort(InputRow(r).slot) == port) return true;
    return false;
}

// Clears the track bytes at the start of the image and resets the index with them, so that the
// index does not refer to erased data. The image must be at least that long. The record on disk
// changes only with the next WriteSettings.
void SetupSettings::EraseSecondaryPastTrack() {
    std::fill(image.bytes().begin(), image.bytes().begin() + 11520, std::uint8_t{0});
    image.set(F::past_track_index, 0);
}

// Saves both files and reports each result separately. The image is changed on the way, by the
// alarm fields, the dropped links and CollectSettings, so callers see the adjusted values
// afterwards.
SetupSettings::WriteReport SetupSettings::WriteSettings(const fs::path& folder) {
    WriteReport report;
    // 1. Alarm interface from the alarm-control sentence.
    const int alarmId = slotId(kSlotAlarm);
    // The alarm slot's sentence is the source for both fields: id 18 gives acknowledge on and type
    // 1, id 15 gives type 2 with acknowledge off, any other id gives type 0. Edits made to these
    // fields directly are lost here.
    image.set(F::alr_ack_alarm, alarmId == 18);
    image.set(F::alarm_com_type, static_cast<std::int16_t>(alarmId == 15 ? 2 : (alarmId == 18 ? 1 : 0)));
    // 2. A link left at the default port and no address is no link.
    for (int k = 1; k <= 6; ++k)
        if (tcpPort(k) == 2222 && tcpAddress(k) == "0.0.0.0") setTcpPort(k, 0);
    // 3.
    CollectSettings();
    setTcpAddress(5, addressText(exportAddress2));
    setTcpAddress(6, addressText(exportAddress1));

    // 4. The record, whole or not at all.
    report.recordWritten = writeSetupSettingsRecord(image, fileIn(folder, kRecordFile), &report.recordError);
    if (!report.recordWritten)
        warn("The settings record dta4.res could not be written (" + report.recordError +
                 ").\r\nThe settings of the chart program were not changed.",
             "dta4.res write Error !");

    // 5. Mirrow.ini; keys this program does not know stay as they are.
    os::IniFile ini(fileIn(folder, kMainFile));
    {
        Writer w(ini, image, "NmeaPort");
        for (int k = 1; k <= kSetupSlotCount; ++k) {
            w.element("sensor_port_", F::sensor_port, k);
            // An id that the slot's row does not offer (a zero record's 0, an id from another version) is
            // not Setup's to write: the file keeps what it holds, or holds nothing.
            const int row = RowOfSlot(k - 1);
            // Slots are counted from 0 and the keys from 1, hence k - 1. Row 0 means the slot has
            // no row to check against, and its id is written as it stands.
            if (row == 0 || RowOffersSentence(row, slotId(k - 1))) w.element("sensor_id_", F::sensor_id, k);
            w.text(numbered("sensor_txt_", k), image.get(F::sensor_txt, k));
        }
        for (int k = 1; k <= 16; ++k) w.element("port_active_", F::port_active, k);
        for (int k = 1; k <= 12; ++k) w.element("port_baud_", F::port_baud, k);
        for (int k = 1; k <= 12; ++k) w.element("port_xmit_", F::port_xmit, k);
        for (int k = 1; k <= 6; ++k) {
            w.text(numbered("tcp_adr_", k), image.get(F::tcp_adr, k));
            w.element("tcp_port_", F::tcp_port, k);
        }
        w.text("export_id", export_id);
        w.text("export_id2", export_id2);
        w.field("conning_ip", F::conning_ip);
        w.field("port_alarm", F::port_alarm);
    }
    {
        Writer w(ini, image, "ShipData");
        for (const auto& [key, f] : kShipDimensions) w.field(key, f);
        w.field("boat_transducer", F::boat_transducer);
        w.field("menu_toolbar", F::menu_toolbar);
        w.field("alarm_com_type", F::alarm_com_type);
        w.text("name", image.get(F::name).substr(0, 20));
        w.field("mmsi", F::mmsi);
        // The flag goes out together with the converted height. Without it the next start would
        // take the tenths for metres and multiply by ten again: 3 metres, saved as 30, would
        // become 300.
        if (sounderMigrated) w.flag("sounder_set_to_desi", true);
    }
    {
        Writer w(ini, image, "MenuSetup");
        w.field("alarm_lane", F::alarm_lane);
    }
    {
        Writer w(ini, image, "Dialogs");
        w.field("true_radar", F::true_radar);
    }
    {
        Writer w(ini, image, "Setup");
        w.field("draught_min", F::draught_min);
        w.field("draught_max", F::draught_max);
        w.field("safe_depth", F::safe_depth);
        for (const auto& [key, f] : kSetupSwitches) w.field(key, f);
        w.integer("vdr_port", vdr_port);
        w.field("fitness_alarm_port", F::fitness_alarm_port);
        w.integer("fitness_alarm_mode", fitness_alarm_mode);
        w.integer("monitor_forward_port", monitor_forward_port);
        w.integer("show_navtex", image.get(F::show_navtex) ? 1 : 0);
        w.field("tc_ap_type", F::tc_ap_type);
        for (const auto& [key, f] : kTrackControlBytes) w.field(key, f);
        w.field("tc_class_AW", F::tc_class_AW);
        w.field("select_wp_access", F::select_wp_access);
        w.flag("unit_3", unit_3);
        if (draughtMigrated) w.flag("draught_set_to_desi", true);
        // Back to tenths of a degree. The small addition keeps a product that falls just under a
        // whole number from losing a tenth: 122.9999999999 is saved as 123, not 122.
        w.integer("off_course_alarm_limit", static_cast<int>(std::floor(offCourseLimitDegrees * 10.0 + 1e-9)));
        w.flag("track_course_as_cts", track_course_as_cts);
        const std::string label = kVersionLabel;
        // The number is made from the last two characters of the label, which must therefore have
        // at least two; letters there give 0. Having this key in the file keeps the old slot
        // layout conversion from running at the next start and replacing the operator's choices.
        w.integer("release_ver", std::atoi(label.substr(label.size() - 2).c_str()));
    }
    {
        Writer w(ini, image, "Info");
        w.text("Setup", kVersionLabel);
        std::string cap = caption;
        // Square brackets enclose section names in an ini file, so the caption is stored with
        // round ones; the member itself is not changed.
        std::replace(cap.begin(), cap.end(), '[', '(');
        std::replace(cap.begin(), cap.end(), ']', ')');
        w.text("Caption", cap);
        // Not a setting of this program: it records whether the marker file lies in the folder at
        // the time of the save, in any letter case.
        w.flag("replication_active", !os::findEntryNoCase(folder, "SetRtReplicateActive.txt").empty());
    }
    {
        Writer w(ini, image, "Options");
        w.integer("other_video_source", other_video_source);
        w.flag("video_source_alt_protocol", video_source_alt_protocol);
    }
    {
        // Opens the Setup section a second time. A writer carries only the section's name, so this
        // adds one key and leaves those written above as they are.
        Writer w(ini, image, "Setup");
        w.flag("use_davodo_sdk", useDavodoSdk);
    }
    // The writers above filled the ini object, and this is the one place where a failure to store
    // it is noticed. The error text is taken for the report before the warning is shown.
    report.iniWritten = ini.save();
    if (!report.iniWritten) {
        report.iniError = ini.lastError();
        warn("Restart Setup and reset values (change up/down) and try again!\r\nIf message persist call Support!",
             ".ini file write Error !");
    }
    return report;
}

}  // namespace orveld::setup
