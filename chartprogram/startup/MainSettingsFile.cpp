/*
 * Moves the program's settings between the ini file, the settings image and MainSettings.
 * ReadMainSettings goes through the file section by section, converting values from older files
 * and deriving a few values in use. ApplyMainSettingsRulesAfterReading has to follow it, since
 * that is where numbers are brought into range and the toolbar layout and alarm level are worked
 * out. WriteMainSettings stores a smaller set of keys than is read, so a setting that is only read
 * has to be changed in the file itself. Reader and Writer each bind one section name to the file
 * and the image, which keeps the section functions to plain lists of keys.
 */
#include "chartprogram/startup/MainSettingsFile.h"

#include "chartprogram/common/SettingsHost.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>
#include <cstdio>
#include <exception>
#include <string>

namespace orveld {

namespace F = SettingsFields;

namespace {

// The one instance behind mainSettings(). Callers get a reference to it, so a change made at run
// time is seen by all of them.
MainSettings g_mainSettings;

std::string numbered(std::string_view prefix, int k) { return std::string(prefix) + std::to_string(k); }

// "other_video_source", "other_video_source_2" ...
std::string suffixed(std::string_view key, int k) {
    return k == 1 ? std::string(key) : std::string(key) + "_" + std::to_string(k);
}

// Reads one section with the value in memory as default.
class Reader {
public:
    // Only references and the section pointer are kept, so the file, the image and the section
    // text must outlive the reader. The callers pass string literals and use the reader as a local
    // variable.
    Reader(const os::IniFile& ini, SettingsImage& s, const char* section) : m_ini(ini), m_s(s), m_section(section) {}

    [[nodiscard]] int integer(std::string_view key, int def) const { return m_ini.readInteger(m_section, key, def); }
    [[nodiscard]] bool flag(std::string_view key, bool def) const { return m_ini.readBool(m_section, key, def); }
    [[nodiscard]] double number(std::string_view key, double def) const { return m_ini.readFloat(m_section, key, def); }
    [[nodiscard]] std::string text(std::string_view key, std::string_view def) const {
        return m_ini.readString(m_section, key, def);
    }
    [[nodiscard]] bool has(std::string_view key) const { return m_ini.valueExists(m_section, key); }
    // For switches stored as a number: any value other than 0 counts as on, so 2 is true as well
    // as 1.
    [[nodiscard]] bool nonZero(std::string_view key, bool def) const { return integer(key, def ? 1 : 0) != 0; }

    template <class T>
    void field(std::string_view key, Field<T> f) {
        // The current value of the image is the default, so a key that is absent from the file
        // leaves the field as it was.
        m_s.set(f, static_cast<T>(integer(key, static_cast<int>(m_s.get(f)))));
    }
    void field(std::string_view key, Field<bool> f) { m_s.set(f, flag(key, m_s.get(f))); }
    template <class T>
    void fieldWithDefault(std::string_view key, Field<T> f, int def) {
        m_s.set(f, static_cast<T>(integer(key, def)));
    }
    void fieldWithDefault(std::string_view key, Field<bool> f, bool def) { m_s.set(f, flag(key, def)); }
    template <class T>
    void array(std::string_view prefix, FieldArray<T> f) {
        // Elements count from 1 both in the key and in the image, so the first element of
        // sensor_port_ is read from sensor_port_1.
        for (int k = 1; k <= f.count; ++k) {
            const std::string key = numbered(prefix, k);
            if constexpr (std::is_same_v<T, bool>) {
                m_s.set(f, k, flag(key, m_s.get(f, k)));
            } else {
                m_s.set(f, k, static_cast<T>(integer(key, static_cast<int>(m_s.get(f, k)))));
            }
        }
    }
    void textField(std::string_view key, TextField f) { m_s.set(f, text(key, m_s.get(f))); }
    void textArray(std::string_view prefix, TextFieldArray f) {
        for (int k = 1; k <= f.count; ++k) m_s.set(f, k, text(numbered(prefix, k), m_s.get(f, k)));
    }
    // The whole array is stored under one key as a text. The default is the image's own flags in
    // that same form, so an absent key puts back what was there.
    void flagsText(std::string_view key, FieldArray<bool> f) { m_s.setFlagsFromText(f, text(key, m_s.flagsText(f))); }
    void dateTime(std::string_view key, Field<double> f) {
        // An absent key returns early and keeps the field. A key that is present but cannot be
        // parsed also keeps it, because the current value is passed to the parser as its fallback.
        if (!m_ini.valueExists(m_section, key)) return;
        m_s.set(f, parseSettingsDateTime(text(key, {}), m_s.get(f)));
    }

private:
    const os::IniFile& m_ini;
    SettingsImage& m_s;
    const char* m_section;
};

// The counterpart of Reader. It holds the image by reference, so a field changed after the writer
// was made is still written with its new value; WriteMainSettings relies on this for wol_dist.
class Writer {
public:
    Writer(os::IniFile& ini, const SettingsImage& s, const char* section) : m_ini(ini), m_s(s), m_section(section) {}
    void integer(std::string_view key, int v) { m_ini.writeInteger(m_section, key, v); }
    void flag(std::string_view key, bool v) { m_ini.writeBool(m_section, key, v); }
    void number(std::string_view key, double v) { m_ini.writeFloat(m_section, key, v); }
    void text(std::string_view key, std::string_view v) { m_ini.writeString(m_section, key, v); }
    template <class T>
    void field(std::string_view key, Field<T> f) {
        // Flags go through writeBool and everything else through writeInteger, matching the split
        // between flag and integer on the reading side.
        if constexpr (std::is_same_v<T, bool>) {
            flag(key, m_s.get(f));
        } else {
            integer(key, static_cast<int>(m_s.get(f)));
        }
    }
    template <class T>
    void array(std::string_view prefix, FieldArray<T> f) {
        for (int k = 1; k <= f.count; ++k) {
            if constexpr (std::is_same_v<T, bool>) {
                flag(numbered(prefix, k), m_s.get(f, k));
            } else {
                integer(numbered(prefix, k), static_cast<int>(m_s.get(f, k)));
            }
        }
    }
    void flagsText(std::string_view key, FieldArray<bool> f) { text(key, m_s.flagsText(f)); }
    void dateTime(std::string_view key, Field<double> f) { text(key, formatSettingsDateTime(m_s.get(f))); }

private:
    os::IniFile& m_ini;
    const SettingsImage& m_s;
    const char* m_section;
};

void readNmeaPort(const os::IniFile& ini, SettingsImage& s, MainSettings& m) {
    Reader r(ini, s, "NmeaPort");
    r.array("sensor_port_", F::sensor_port);
    // This must be read before ttdMode is set below, because that rule looks at slot 8 of the
    // image.
    r.array("sensor_id_", F::sensor_id);
    r.textArray("sensor_txt_", F::sensor_txt);
    r.array("port_active_", F::port_active);
    // Rule: TTD mode of the target association when sensor slot 8 carries the sentence id '2'.
    m.ttdMode = s.get(F::sensor_id, 8) == 50;
    r.array("port_baud_", F::port_baud);
    r.array("port_xmit_", F::port_xmit);
    r.textArray("tcp_adr_", F::tcp_adr);
    r.array("tcp_port_", F::tcp_port);
    m.export_id = r.text("export_id", "");
    m.export_id2 = r.text("export_id2", "");
    r.field("conning_ip", F::conning_ip);
    r.field("port_alarm", F::port_alarm);
}

void readShipData(const os::IniFile& ini, SettingsImage& s, MainSettings& m) {
    Reader r(ini, s, "ShipData");
    r.field("boat_length", F::boat_length);
    r.field("boat_width", F::boat_width);
    r.field("boat_transducer", F::boat_transducer);
    r.field("boat_height", F::boat_height);
    r.field("conn_bow", F::conn_bow);
    r.field("conn_stbd", F::conn_stbd);
    r.field("conn_height", F::conn_height);
    r.field("gps_bow1", F::gps_bow1);
    r.field("gps_stbd1", F::gps_stbd1);
    r.field("gps_bow2", F::gps_bow2);
    r.field("gps_stbd2", F::gps_stbd2);
    r.field("dpt_bow", F::dpt_bow);
    r.field("radar_bow1", F::radar_bow1);
    r.field("radar_stbd1", F::radar_stbd1);
    r.field("radar_bow2", F::radar_bow2);
    r.field("radar_stbd2", F::radar_stbd2);
    r.field("screen_size", F::screen_size);
    // Without the key the toolbar is 2, which is neither of the two fixed layouts, so
    // ApplyMainSettingsRulesAfterReading chooses one from the shape of the screen.
    r.fieldWithDefault("menu_toolbar", F::menu_toolbar, 2);
    int comType = r.integer("alarm_com_type", -1);
    // Here -1 stands for a missing key. The type is then taken from the alr_ack_alarm flag in the
    // image: 1 when it is set, otherwise 0.
    if (comType == -1) comType = s.get(F::alr_ack_alarm) ? 1 : 0;
    s.set(F::alarm_com_type, static_cast<std::int16_t>(comType));
    // The default 7 is the last index of the range table and gives 9999 NM. The range is derived
    // straight after this read and has to be derived again if ais_active changes.
    r.fieldWithDefault("ais_active", F::ais_active, 7);
    m.aisActivationRangeNm = aisActivationRangeOfIndex(s.get(F::ais_active));
    r.textField("name", F::name);
    r.field("mmsi", F::mmsi);
    r.field("language", F::language);
    r.field("ais_persons", F::ais_persons);
    m.distance_odometer = r.number("distance_odometer", 0.0);
    // The flag has to be known before the depth is looked at. When it is false, a depth of 5 from
    // the file becomes 50. The product is formed in 64 bits and then limited, so a huge number in
    // the file ends at the 32-bit limit instead of overflowing.
    m.sounder_set_to_desi = r.flag("sounder_set_to_desi", false);
    // Files of older versions hold the transducer depth in metres: convert to tenths. Only a value
    // that came from the file is converted; the record's value is already in tenths, and converting it
    // again would multiply it by 10 on every start (the chart program never writes the flag).
    if (!m.sounder_set_to_desi && r.has("boat_transducer"))
        s.set(F::boat_transducer, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                      std::int64_t{s.get(F::boat_transducer)} * 10, INT32_MIN, INT32_MAX)));
}

void showAlarmBehaviourNotice() {
    os::showMessageBox(
        "PLEASE NOTE THE FOLLOWING ALARM BEHAVIOUR CHANGE:\n\n"
        "The options for adding an audible alarm to warnings for caution areas, restricted areas and "
        "'possible danger'\n"
        "has been removed in order to comply with current standards for alarms and warnings. (Check the "
        "'Safe' menu)",
        "Orveld", os::MessageIcon::None, os::MessageButtons::Ok);
}

void readMenuSetup(const os::IniFile& ini, SettingsImage& s, MainSettings& m, SettingsHost& host) {
    Reader r(ini, s, "MenuSetup");
    r.array("chartset_", F::chartset);
    r.field("hints", F::hints);
    r.field("user_res", F::user_res);
    r.field("user_chart", F::user_chart);
    r.flagsText("show_1", F::show_1);
    r.flagsText("show_2", F::show_2);
    r.flagsText("show_3", F::show_3);
    r.flagsText("show_4", F::show_4);
    r.flagsText("show_std", F::show_std);
    r.field("boat_off", F::boat_off);
    r.field("boat_sens", F::boat_sens);
    r.field("boat_vector", F::boat_vector);
    r.field("shipsign", F::shipsign);
    r.field("shipoutline", F::shipoutline);
    r.field("curved_vector", F::curved_vector);
    r.field("ais_range", F::ais_range);
    r.field("ais_track", F::ais_track);
    r.field("ais_lost", F::ais_lost);
    r.field("ais_track_del", F::ais_track_del);
    r.field("ais_hideB", F::ais_hideB);
    m.targets_show_aton = r.flag("targets_show_aton", true);
    m.targets_show_sart = r.flag("targets_show_sart", true);
    m.targets_show_name = r.flag("targets_show_name", true);
    m.targets_show_relcrs = r.flag("targets_show_relcrs", false);
    m.targets_cpa_pos_all = r.flag("targets_cpa_pos_all", false);
    r.fieldWithDefault("rt_activate", F::rt_activate, false);
    r.field("shallow_cont", F::shallow_cont);
    r.field("deep_cont", F::deep_cont);
    r.field("safe_fwd", F::safe_fwd);
    r.field("safe_sector", F::safe_sector);
    r.field("auto_safe_haz", F::auto_safe_haz);
    r.field("cpa_time", F::cpa_time);
    r.field("time_zone", F::time_zone);
    r.field("cpa_dist", F::cpa_dist);
    r.fieldWithDefault("alarm_lane", F::alarm_lane, true);
    // This has to stay below the read of curved_vector, which would otherwise bring back the state
    // of the last session.
    s.set(F::curved_vector, false);   // always starts off
    r.field("user_safe", F::user_safe);
    r.field("wol_dist", F::wol_dist);
    r.field("safety", F::safety);
    r.field("ais_alarm_cpa", F::ais_alarm_cpa);
    s.set(F::ais_alarm_cpa, false);   // always starts off
    r.field("radar_multicol", F::radar_multicol);
    r.field("alarm_gps", F::alarm_gps);
    r.field("alarm_wp", F::alarm_wp);
    r.field("ag_world", F::ag_world);
    r.field("alarm_resare", F::alarm_resare);
    r.field("alarm_caution", F::alarm_caution);
    r.field("ais_lost_alarm", F::ais_lost_alarm);
    r.field("ais_show_cpa", F::ais_show_cpa);
    r.field("alarm_posdanger", F::alarm_posdanger);
    r.field("wheel_zoom", F::wheel_zoom);
    m.warning_special = r.flag("warning_special", true);
    // Passes the value on at once so that the checked state shown by the host agrees with the
    // setting just read.
    host.setSpecialWarningChecked(m.warning_special);
    // Audible alarms for these area warnings no longer exist: clear them and tell the user once (the
    // next save writes them as 0).
    if (s.get(F::alarm_resare) || s.get(F::alarm_caution) || s.get(F::alarm_posdanger)) {
        // All three are cleared even if only one was set, so a single notice covers them.
        s.set(F::alarm_resare, false);
        s.set(F::alarm_caution, false);
        s.set(F::alarm_posdanger, false);
        showAlarmBehaviourNotice();
    }
}

void readDialogs(const os::IniFile& ini, SettingsImage& s) {
    Reader r(ini, s, "Dialogs");
    r.dateTime("copy_after", F::copy_after);
    r.dateTime("obj_sel_from", F::obj_sel_from);
    r.dateTime("obj_sel_to", F::obj_sel_to);
    r.dateTime("obj_sel_after", F::obj_sel_after);
    r.field("obj_sel_fixed", F::obj_sel_fixed);
    r.field("obj_show_date", F::obj_show_date);
    r.field("symb_show", F::symb_show);
    r.field("line_show", F::line_show);
    r.field("obj_sel_color", F::obj_sel_color);
    r.field("symb_btn", F::symb_btn);
    // The images are read one at a time instead of with array because numbers above 49 are
    // replaced: 49 stays, 50 becomes 40. The test is made on the int, before the value is narrowed
    // to eight bits; afterwards 300 would have turned into 44 and passed.
    for (int k = 1; k <= F::symb_imsge.count; ++k) {
        int image = r.integer(numbered("symb_imsge_", k), s.get(F::symb_imsge, k));
        if (image > 49) image = 40;
        s.set(F::symb_imsge, k, static_cast<std::uint8_t>(image));
    }
    r.dateTime("trk_sel_from", F::trk_sel_from);
    r.dateTime("trk_sel_to", F::trk_sel_to);
    r.dateTime("trk_sel_after", F::trk_sel_after);
    r.field("ship_pos2_show", F::ship_pos2_show);
    r.field("ship_pos_swap", F::ship_pos_swap);
    r.field("wp_t_eta", F::wp_t_eta);
    r.field("wp_eta_curr", F::wp_eta_curr);
    r.field("true_radar", F::true_radar);
    r.field("pres_mode", F::pres_mode);
}

void readSetup(const os::IniFile& ini, SettingsImage& s, MainSettings& m) {
    Reader r(ini, s, "Setup");
    r.field("draught", F::draught);
    r.field("draught_min", F::draught_min);
    r.field("draught_max", F::draught_max);
    r.field("safe_depth", F::safe_depth);
    // Decides the unit of the draught values read above. With the flag absent or false, a
    // draught_max of 7 from the file becomes 70 tenths, and the safe depth that was just read is
    // replaced by one derived from it.
    m.draught_set_to_desi = r.flag("draught_set_to_desi", false);
    if (!m.draught_set_to_desi) {
        // Older files hold whole metres: convert to tenths; the safety depth follows the maximum. As
        // with the transducer, only values that came from the file are converted.
        auto tenths = [](int metres) { return static_cast<std::int16_t>(std::clamp(metres * 10, -32768, 32767)); };
        if (r.has("draught_min")) s.set(F::draught_min, tenths(s.get(F::draught_min)));
        if (r.has("draught_max")) {
            s.set(F::draught_max, tenths(s.get(F::draught_max)));
            // Uses the converted maximum, so 70 tenths gives a safe depth of 7. Rounding up
            // matters once the limit has been hit: 32767 tenths gives 3277, never less than the
            // draught.
            s.set(F::safe_depth, static_cast<std::int16_t>(std::ceil(s.get(F::draught_max) / 10.0)));
        }
    }
    r.field("alarm_volume", F::alarm_volume);
    r.field("conning_radar", F::conning_radar);
    r.field("alarm_ag", F::alarm_ag);
    r.field("info_lane", F::info_lane);
    r.field("backward", F::backward);
    r.field("HDTalarm", F::HDTalarm);
    r.field("remote_silence", F::remote_silence);
    r.field("alr_ack_alarm", F::alr_ack_alarm);
    r.field("radar_hicol", F::radar_hicol);
    r.field("radar_head", F::radar_head);
    r.field("radar_head2", F::radar_head2);
    r.field("radar_range", F::radar_range);
    r.field("radar_range2", F::radar_range2);
    r.field("radar_transp", F::radar_transp);
    r.field("radar_select", F::radar_select);
    r.field("radar_select2", F::radar_select2);
    r.field("wp_spd_std", F::wp_spd_std);
    r.field("wp_index_std", F::wp_index_std);
    r.field("wp_turn_std", F::wp_turn_std);
    r.field("conning", F::conning);
    // Read as a number to match WriteMainSettings, which stores this switch as 1 or 0.
    s.set(F::radar_cursor2, r.nonZero("radar_cursor2", s.get(F::radar_cursor2)));
    s.set(F::show_navtex, r.nonZero("show_navtex", s.get(F::show_navtex)));
    r.flagsText("navtex_stations", F::navtex_stations);
    m.vdr_port = r.integer("vdr_port", 0);
    m.monitor_forward_port = r.integer("monitor_forward_port", 0);
    r.fieldWithDefault("fitness_alarm_port", F::fitness_alarm_port, 0);
    m.fitness_alarm_mode = r.integer("fitness_alarm_mode", 0);
    r.field("tc_ap_type", F::tc_ap_type);
    // This is only ever switched off here, never back on, so a later change of tc_ap_type does not
    // make track control available again. ApplyMainSettingsRulesAfterReading looks at this flag,
    // not at the type, when it fixes the turn rate.
    if (s.get(F::tc_ap_type) == 3) m.trackControlAvailable = false;
    r.field("tc_crs_delta", F::tc_crs_delta);
    r.field("tc_lane_delta", F::tc_lane_delta);
    r.field("tc_speed_min", F::tc_speed_min);
    r.field("tc_spd_std", F::tc_spd_std);
    r.field("tc_index_std", F::tc_index_std);
    r.field("tc_turn_std", F::tc_turn_std);
    r.field("tc_radius_min", F::tc_radius_min);
    r.field("tc_max_wol", F::tc_max_wol);
    r.field("tc_rot_max", F::tc_rot_max);
    r.field("tc_warning", F::tc_warning);
    r.field("tc_heading_diff", F::tc_heading_diff);
    r.field("tc_position_diff", F::tc_position_diff);
    r.fieldWithDefault("tc_class_AW", F::tc_class_AW, true);
    r.fieldWithDefault("select_wp_access", F::select_wp_access, false);
    m.unit_3 = r.flag("unit_3", false);
    m.monitor_alarm = r.flag("monitor_alarm", true);
    m.alarm_send_remove_alr = r.flag("alarm_send_remove_alr", false);
    m.alarm_send_added_active_alr = r.flag("alarm_send_added_active_alr", false);
    m.alarm_set_number_to_type = r.flag("alarm_set_number_to_type", true);
    m.alarm_send_warnings = r.flag("alarm_send_warnings", false);
    m.alarm_send_cautions = r.flag("alarm_send_cautions", false);
    m.alarm_legacy_mode = r.flag("alarm_legacy_mode", true);
    m.alarm_std_alf_ids = r.flag("alarm_std_alf_ids", false);
    m.alarm_ignore_alf_mnemonic = r.flag("alarm_ignore_alf_mnemonic", false);
    m.alarm_receive_ack_silence = r.flag("alarm_receive_ack_silence", false);
    m.alarm_receive_ack_cat_a_silence = r.flag("alarm_receive_ack_cat_a_silence", false);
    m.bnwas_tag_in_eve = r.flag("bnwas_tag_in_eve", false);
    const int apType = s.get(F::tc_ap_type);
    // Only types 0 and 1 let the file decide about the off-course alarm. For the other types it is
    // on and the key is not even read. tc_ap_type must therefore have been read before this point.
    m.off_course_alarm_enabled = (apType == 0 || apType == 1) ? r.flag("off_course_alarm_enabled", false) : true;
    m.off_course_alarm_limit = r.integer("off_course_alarm_limit", 900);
    // The file counts tenths of a degree, so the default 900 gives a limit of 90.0 degrees.
    m.offCourseLimitDegrees = m.off_course_alarm_limit / 10.0;
    // Without the key, the number of days follows from the period index in the image; index 4, for
    // example, gives 7 days. A stored number takes precedence and need not be one of the table's
    // values.
    m.track_select_last_num_days =
        r.number("track_select_last_num_days", trackDaysOfPeriodIndex(s.get(F::track_period_index)));
    m.route_to_radar_port = r.integer("route_to_radar_port", 15003);
    m.route_to_radar_local_ip = r.text("route_to_radar_local_ip", "0.0.0.0");
    m.udp_from_radar_port = r.integer("udp_from_radar_port", 10028);
    m.ftp_port = r.integer("ftp_port", 21);
    m.ftp_user = r.text("ftp_user", "Tr%62Xm");
    m.ftp_password = r.text("ftp_password", "pW4#tz&");
    m.network_allow_list = r.text("network_allow_list", "");
    m.force_rsd_relative_cursor = r.flag("force_rsd_relative_cursor", false);
    m.track_course_as_cts = r.flag("track_course_as_cts", true);
    m.emri_cts_smooth_distance = r.integer("emri_cts_smooth_distance", 0);
    // Stored in hundredths: 25 in the file means 0.25 NM in use.
    m.ctsSmoothDistanceNm = m.emri_cts_smooth_distance / 100.0;
    m.emri_send_pessd_sog = r.flag("emri_send_pessd_sog", false);
    m.furuno_net_own_ip = r.text("furuno_net_own_ip", "0.0.0.0");
    m.ttd_corr_is_target_num = r.flag("ttd_corr_is_target_num", false);
    m.show_ass_tgt_as_ais = r.flag("show_ass_tgt_as_ais", true);
}

void readAnchorGuard(const os::IniFile& ini, SettingsImage& s) {
    Reader r(ini, s, "AnchorGuard");
    r.field("anchor_mode", F::anchor_mode);
    r.field("anchor_range", F::anchor_range);
    // A stored anchor position that is no number or lies off the globe is no anchor: the watch loads with
    // the anchor up and Off (a wrapped value would have dropped the anchor somewhere else).
    const auto coordinate = [&r, &s](std::string_view key, double limit, Field<std::int32_t> f) {
        // An absent coordinate is not an error: the image keeps its position and the watch is left
        // alone.
        if (!r.has(key)) return true;
        // The NaN default makes a reading that yields no number fail the finite test below, where
        // a default of 0 would have passed as a real position.
        const double v = r.number(key, std::numeric_limits<double>::quiet_NaN());
        // The limits are checked in degrees, before the conversion to the integer unit, and
        // include exactly 90 and 180. Nothing is stored for a rejected value.
        if (!std::isfinite(v) || std::fabs(v) > limit) return false;
        s.set(f, deg2nrm(v));
        return true;
    };
    // Both results are kept in variables so that both keys are read, even when the latitude is
    // already bad. One bad coordinate is enough to raise the anchor, although the other may have
    // been stored by then.
    const bool latitudeOk = coordinate("anchor_N", 90.0, F::anchor_N);
    const bool longitudeOk = coordinate("anchor_E", 180.0, F::anchor_E);
    r.field("anchor_up", F::anchor_up);
    if (!latitudeOk || !longitudeOk) {
        // This comes after the reads of anchor_mode and anchor_up, so it overrides whatever the
        // file says about them.
        s.set(F::anchor_up, true);
        s.set(F::anchor_mode, 0);
    }
}

void readOptions(const os::IniFile& ini, SettingsImage& s, MainSettings& m, SettingsHost& host) {
    Reader r(ini, s, "Options");
    m.export_track_soundings = r.flag("export_track_soundings", false);
    m.ais_multiport_input = r.flag("ais_multiport_input", false);
    m.ais_alarm_watch = r.flag("ais_alarm_watch", true);
    m.ais_vessel_watch = r.integer("ais_vessel_watch", 0);
    r.fieldWithDefault("always_show_safe_hazards", F::always_show_safe_hazards, false);
    r.fieldWithDefault("alarm_sound_pc", F::alarm_sound_pc, true);
    r.fieldWithDefault("alarm_sound_monitor", F::alarm_sound_monitor, true);
    r.fieldWithDefault("alarm_sound_keyboard", F::alarm_sound_keyboard, true);
    // An alarm must be audible somewhere.
    if (!s.get(F::alarm_sound_pc) && !s.get(F::alarm_sound_monitor) && !s.get(F::alarm_sound_keyboard)) {
        // All three off is the one combination that is refused. If at least one output is on, the
        // other two stay off as stored.
        s.set(F::alarm_sound_pc, true);
        s.set(F::alarm_sound_monitor, true);
        s.set(F::alarm_sound_keyboard, true);
    }
    r.fieldWithDefault("ais_track_line", F::ais_track_line, true);
    m.route_check_remove_duplicates = r.flag("route_check_remove_duplicates", false);
    m.show_bearing_cpa = r.flag("show_bearing_cpa", false);
    m.hide_ferry_route_with_bottom_type = r.flag("hide_ferry_route_with_bottom_type", false);
    m.serial_PZQN_port = r.integer("serial_PZQN_port", 0);
    // Forces the port to active, whatever its port_active_ key says. This works because
    // readNmeaPort has already run; read the other way round, the key would overwrite it.
    if (m.serial_PZQN_port >= 1) s.set(F::port_active, m.serial_PZQN_port, true);
    m.thick_night_sightlines = r.nonZero("thick_night_sightlines", false);
    m.latest_chart_load_path = r.text("latest_chart_load_path", "");
    m.latest_aio_load_path = r.text("latest_aio_load_path", "");
    m.disable_chart_update_monitor = r.flag("disable_chart_update_monitor", false);
    m.ecdis_video_source = r.integer("ecdis_video_source", 4);
    // Element 0 comes from the key without a number, and elements 1 to 3 from the keys ending in
    // _2 to _4.
    for (int k = 1; k <= 4; ++k) m.other_video_source[k - 1] = r.integer(suffixed("other_video_source", k), -1);
    for (int k = 1; k <= 4; ++k)
        m.other_video_source_name[k - 1] = r.text(suffixed("other_video_source_name", k), host.otherVideoSourceName(k));
    m.video_source_alt_protocol = r.flag("video_source_alt_protocol", false);
    // The host's present state is the default for both switches. The result is handed back below,
    // so without the keys nothing changes on the host's side.
    m.show_all_routes_edit = r.flag("show_all_routes_edit", host.showAllRoutesEdit());
    m.show_all_routes_select = r.flag("show_all_routes_select", host.showAllRoutesSelect());
    host.setShowAllRoutes(m.show_all_routes_edit, m.show_all_routes_select);
    m.tracks_hours_option_value = r.number("tracks_hours_option_value", 1.0);
    std::string folder;
    // The key is read only if the host supplies a planning link folder, which then serves as the
    // default. Otherwise the setting keeps its previous value and the host is not told anything.
    if (host.planningLinkRouteFolder(folder)) {
        m.ridezevuzu_route_folder = r.text("ridezevuzu_route_folder", folder);
        host.setPlanningLinkRouteFolder(m.ridezevuzu_route_folder);
    }
}

void readInterface(const os::IniFile& ini, SettingsImage& s, MainSettings& m, SettingsHost& host) {
    Reader r(ini, s, "Interface");
    host.clearChartMouseFlags();
    m.route_draw_recenter_enabled = r.flag("route_draw_recenter_enabled", false);
}

template <class T>
void clampField(SettingsImage& s, Field<T> f, int low, int high) {
    // The comparison is made in int and the result cast back to the field's type, so both limits
    // must fit into that type. A value inside the range is stored unchanged.
    s.set(f, static_cast<T>(std::clamp<int>(s.get(f), low, high)));
}

}  // namespace

MainSettings& mainSettings() { return g_mainSettings; }

// Assigning a new object restores the member defaults while the instance itself stays in place, so
// references obtained from mainSettings() remain valid.
void resetMainSettingsForTesting() { g_mainSettings = MainSettings{}; }

// Index 3 gives 3 days, 4 gives 7 and 10 gives 3000. An index outside 0 to 10 gives 0, the same as
// index 0.
double trackDaysOfPeriodIndex(int index) {
    static constexpr double kDays[] = {0, 1, 2, 3, 7, 14, 30, 90, 1000, 2000, 3000};
    return (index >= 0 && index <= 10) ? kDays[index] : 0.0;
}

// Index 3 gives 5 NM and index 6 gives 20. Anything outside 0 to 7 is treated like the last entry,
// the widest range, so a bad index does not narrow the activation range.
double aisActivationRangeOfIndex(int index) {
    static constexpr double kRangesNm[] = {1, 2, 3, 5, 10, 15, 20, 9999};
    return (index >= 0 && index <= 7) ? kRangesNm[index] : 9999.0;
}

std::string formatSettingsDateTime(double dateValue) {
    // A value that is not finite or lies outside these bounds is written as date value 0, so the
    // conversion below is not given a date it cannot express.
    if (!std::isfinite(dateValue) || dateValue < -657434.0 || dateValue > 2958465.99999) dateValue = 0.0;
    const os::SystemTime t = os::fromDateValue(dateValue);
    // The fields are 16 bits wide, so even five digits in each of the six plus five separators
    // come to 35 characters, which fits with the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(t.year), unsigned(t.month),
                  unsigned(t.day), unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
    return buf;
}

// Accepts the form written by formatSettingsDateTime, the same date without a time, or a plain
// decimal date value. Text that fits none of these returns def, so a damaged entry does not
// replace a good value.
double parseSettingsDateTime(std::string_view text, double def) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    const std::string s(text);
    char tail = 0;
    // The final %c catches text after the seconds: it raises the count to 7, which the test below
    // refuses. A count of 3 is a date alone and 6 a full date and time. A time without seconds
    // stops at 5 and is refused too.
    const int n = std::sscanf(s.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &se, &tail);
    if ((n == 3 || n == 6) && y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 &&
        mi < 60 && se < 60) {
        os::SystemTime t;
        t.year = static_cast<std::uint16_t>(y);
        t.month = static_cast<std::uint16_t>(mo);
        t.day = static_cast<std::uint16_t>(d);
        t.hour = static_cast<std::uint16_t>(h);
        t.minute = static_cast<std::uint16_t>(mi);
        t.second = static_cast<std::uint16_t>(se);
        // The text form has whole seconds only, so fractions of a second do not survive a save and
        // reload.
        t.milliseconds = 0;
        return os::toDateValue(t);
    }
    // A plain date value, point as decimal mark.
    double v = 0.0;
    // from_chars does not skip leading blanks, so they are stepped over by hand. It also ignores
    // the locale, so the point is the decimal mark on every computer.
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && *begin == ' ') ++begin;
    // The number must use up the rest of the text: 12.5 is accepted, but 12,5 stops at the comma
    // and gives def. Empty text fails as well. The finite test is needed because from_chars
    // accepts inf and nan.
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc{} && ptr == end && std::isfinite(v)) return v;
    return def;
}

// The order of the sections matters: readOptions may switch on a port whose flag readNmeaPort has
// loaded. An exception ends the reading with false, and nothing is rolled back, so the sections
// before it keep their new values and the later ones their old ones.
bool ReadMainSettings(const os::IniFile& ini, SettingsImage& s, MainSettings& m, SettingsHost& host) {
    try {
        readNmeaPort(ini, s, m);
        readShipData(ini, s, m);
        readMenuSetup(ini, s, m, host);
        readDialogs(ini, s);
        readSetup(ini, s, m);
        readAnchorGuard(ini, s);
        readOptions(ini, s, m, host);
        readInterface(ini, s, m, host);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Runs after ReadMainSettings and works on the image in place. It corrects values without
// reporting them, so a number typed wrongly into the file shows up only as a different setting.
void ApplyMainSettingsRulesAfterReading(SettingsImage& s, MainSettings& m, SettingsHost& host) {
    switch (s.get(F::menu_toolbar)) {
    case 0: m.toolbarLayout = 0; break;
    case 1: m.toolbarLayout = 1; break;
    // Only a screen clearly wider than it is high gets layout 1: 1920 by 1080 exceeds 1.5 times
    // the height, 1620, while 1280 by 1024 stays below 1536 and gets layout 0.
    default: m.toolbarLayout = host.screenWidth() > 1.5 * host.screenHeight() ? 1 : 0; break;
    }
    host.setToolbarLayout(m.toolbarLayout);
    // The sum is truncated, not rounded: a volume of 25000 gives 4.5 and so level 4, and a volume
    // of 0 gives level 2.
    m.alarmLevel = static_cast<int>(s.get(F::alarm_volume) / 10000.0 + 2.0);

    clampField(s, F::wp_spd_std, 5, 500);
    clampField(s, F::wp_index_std, 0, 100);
    clampField(s, F::wp_turn_std, 0, 100);
    // An unknown type becomes 0 here, before the type is read again for the tc_warning limit
    // below.
    if (s.get(F::tc_ap_type) > 3) s.set(F::tc_ap_type, std::uint8_t{0});
    clampField(s, F::tc_crs_delta, 5, 60);
    clampField(s, F::tc_lane_delta, 0, 5);
    clampField(s, F::tc_speed_min, 0, 5);
    clampField(s, F::tc_spd_std, 5, 60);
    clampField(s, F::tc_index_std, 5, 100);
    clampField(s, F::tc_turn_std, 1, 10);
    clampField(s, F::tc_radius_min, 1, 100);
    clampField(s, F::tc_max_wol, 10, 100);
    clampField(s, F::tc_rot_max, 2, 35);
    const int apType = s.get(F::tc_ap_type);
    // The highest warning choice depends on the type: 3 for types 2 and 3, otherwise 4. A stored 4
    // is therefore reduced to 3 when the type is 2.
    clampField(s, F::tc_warning, 0, (apType == 2 || apType == 3) ? 3 : 4);
    clampField(s, F::tc_heading_diff, 1, 30);
    clampField(s, F::tc_position_diff, 1, 100);
    // Out of range means back to the first entry, not to the nearest one: 15 becomes 0, not 11.
    if (s.get(F::anchor_range) < 0 || s.get(F::anchor_range) > 11) s.set(F::anchor_range, 0);
    // This must come after the clamp of tc_rot_max, because it replaces whatever value the file
    // gave with 8.
    if (!m.trackControlAvailable) s.set(F::tc_rot_max, std::uint8_t{8});
}

// The image is not const because the wheel-over distance is fetched from the host and stored in it
// on the way. Each block makes its own writer, so a key cannot end up in the section of the block
// before it. The return value is the result of the save.
bool WriteMainSettings(os::IniFile& ini, SettingsImage& s, const MainSettings& m, SettingsHost& host) {
    {
        Writer w(ini, s, "ShipData");
        w.field("ais_active", F::ais_active);
        w.field("language", F::language);
        w.field("ais_persons", F::ais_persons);
        w.number("distance_odometer", m.distance_odometer);
    }
    {
        Writer w(ini, s, "SelectedChartDBs");
        for (const auto& [entry, checked] : host.chartDatabaseEntries()) {
            // The key is the part of the entry before the first bracket, without surrounding
            // blanks, so "World [2]" is stored as World. An entry without a bracket is used whole,
            // since substr then runs to the end.
            std::string key = entry.substr(0, entry.find('['));
            const auto first = key.find_first_not_of(' ');
            key = first == std::string::npos ? std::string() : key.substr(first, key.find_last_not_of(' ') - first + 1);
            // When nothing stands before the bracket, the whole entry is tried instead. An entry
            // such as "[2]" then begins with a bracket and is left out by the check further down.
            if (key.empty()) key = entry;
            if (key.find_first_not_of(' ') == std::string::npos) continue;
            // A key holding '=' or a line end, or starting with '[' (a section line), cannot be read
            // back as this key and would corrupt the keys after it: such an entry is not written.
            if (key.find_first_of("=\r\n") != std::string::npos || key.front() == '[' || key.front() == ';') continue;
            w.flag(key, checked);
        }
    }
    {
        Writer w(ini, s, "MenuSetup");
        w.array("chartset_", F::chartset);
        w.field("hints", F::hints);
        w.field("user_res", F::user_res);
        w.field("user_chart", F::user_chart);
        w.flagsText("show_1", F::show_1);
        w.flagsText("show_2", F::show_2);
        w.flagsText("show_3", F::show_3);
        w.flagsText("show_4", F::show_4);
        w.flagsText("show_std", F::show_std);
        w.field("boat_off", F::boat_off);
        w.field("boat_sens", F::boat_sens);
        w.field("boat_vector", F::boat_vector);
        w.field("shipsign", F::shipsign);
        w.field("shipoutline", F::shipoutline);
        w.field("curved_vector", F::curved_vector);
        w.field("ais_range", F::ais_range);
        w.field("ais_track", F::ais_track);
        w.field("ais_lost", F::ais_lost);
        w.field("ais_track_del", F::ais_track_del);
        w.field("ais_hideB", F::ais_hideB);
        w.flag("targets_show_aton", m.targets_show_aton);
        w.flag("targets_show_sart", m.targets_show_sart);
        w.flag("targets_show_name", m.targets_show_name);
        w.flag("targets_show_relcrs", m.targets_show_relcrs);
        w.flag("targets_cpa_pos_all", m.targets_cpa_pos_all);
        w.field("rt_activate", F::rt_activate);
        w.field("shallow_cont", F::shallow_cont);
        w.field("deep_cont", F::deep_cont);
        w.field("safe_fwd", F::safe_fwd);
        w.field("safe_sector", F::safe_sector);
        w.field("auto_safe_haz", F::auto_safe_haz);
        w.field("cpa_time", F::cpa_time);
        w.field("time_zone", F::time_zone);
        w.field("cpa_dist", F::cpa_dist);
        w.field("user_safe", F::user_safe);
        const int wol = host.wheelOverDistance();
        // A negative distance from the host means there is none to take over, and the image keeps
        // its value. The update has to come before the write of wol_dist, which reads the same
        // image.
        if (wol >= 0) s.set(F::wol_dist, static_cast<std::int16_t>(wol));
        w.field("wol_dist", F::wol_dist);
        w.field("safety", F::safety);
        w.field("ais_alarm_cpa", F::ais_alarm_cpa);
        w.field("radar_multicol", F::radar_multicol);
        w.field("alarm_gps", F::alarm_gps);
        w.field("alarm_wp", F::alarm_wp);
        w.field("ag_world", F::ag_world);
        w.field("alarm_resare", F::alarm_resare);
        w.field("alarm_caution", F::alarm_caution);
        w.field("ais_lost_alarm", F::ais_lost_alarm);
        w.field("ais_show_cpa", F::ais_show_cpa);
        w.field("alarm_posdanger", F::alarm_posdanger);
        w.field("wheel_zoom", F::wheel_zoom);
        w.flag("warning_special", m.warning_special);
    }
    {
        Writer w(ini, s, "Dialogs");
        w.dateTime("copy_after", F::copy_after);
        w.dateTime("obj_sel_from", F::obj_sel_from);
        w.dateTime("obj_sel_to", F::obj_sel_to);
        w.dateTime("obj_sel_after", F::obj_sel_after);
        w.field("obj_sel_fixed", F::obj_sel_fixed);
        w.field("obj_show_date", F::obj_show_date);
        w.field("symb_show", F::symb_show);
        w.field("line_show", F::line_show);
        w.field("obj_sel_color", F::obj_sel_color);
        w.field("symb_btn", F::symb_btn);
        w.array("symb_imsge_", F::symb_imsge);
        w.dateTime("trk_sel_from", F::trk_sel_from);
        w.dateTime("trk_sel_to", F::trk_sel_to);
        w.dateTime("trk_sel_after", F::trk_sel_after);
        w.field("ship_pos2_show", F::ship_pos2_show);
        w.field("ship_pos_swap", F::ship_pos_swap);
        w.field("wp_t_eta", F::wp_t_eta);
        w.field("wp_eta_curr", F::wp_eta_curr);
        w.field("pres_mode", F::pres_mode);
    }
    {
        // The draught limits, the safe depth, the tc_ keys and the network settings are read from
        // this section but not written here. A new setting that the user can change needs a line
        // in this block as well as in readSetup.
        Writer w(ini, s, "Setup");
        w.field("draught", F::draught);
        w.field("alarm_volume", F::alarm_volume);
        w.field("alarm_ag", F::alarm_ag);
        w.field("info_lane", F::info_lane);
        w.field("radar_hicol", F::radar_hicol);
        w.field("radar_head", F::radar_head);
        w.field("radar_head2", F::radar_head2);
        w.field("radar_range", F::radar_range);
        w.field("radar_range2", F::radar_range2);
        w.field("radar_transp", F::radar_transp);
        w.field("radar_select", F::radar_select);
        w.field("radar_select2", F::radar_select2);
        w.field("wp_spd_std", F::wp_spd_std);
        w.field("wp_index_std", F::wp_index_std);
        w.field("wp_turn_std", F::wp_turn_std);
        w.field("conning", F::conning);
        // Written as 1 or 0 through integer instead of field, which would use the boolean form;
        // readSetup reads this key as a number.
        w.integer("radar_cursor2", s.get(F::radar_cursor2) ? 1 : 0);
        w.flagsText("navtex_stations", F::navtex_stations);
        w.number("track_select_last_num_days", m.track_select_last_num_days);
        w.flag("ttd_corr_is_target_num", m.ttd_corr_is_target_num);
        w.flag("show_ass_tgt_as_ais", m.show_ass_tgt_as_ais);
    }
    {
        Writer w(ini, s, "AnchorGuard");
        w.field("anchor_mode", F::anchor_mode);
        w.field("anchor_range", F::anchor_range);
        // The image holds the anchor position in its integer unit and the file holds degrees,
        // which readAnchorGuard checks and converts back.
        w.number("anchor_N", nrm2deg(s.get(F::anchor_N)));
        w.number("anchor_E", nrm2deg(s.get(F::anchor_E)));
        w.field("anchor_up", F::anchor_up);
    }
    {
        Writer w(ini, s, "Options");
        w.flag("ais_multiport_input", m.ais_multiport_input);
        w.flag("ais_alarm_watch", m.ais_alarm_watch);
        w.integer("ais_vessel_watch", m.ais_vessel_watch);
        w.field("always_show_safe_hazards", F::always_show_safe_hazards);
        w.field("alarm_sound_pc", F::alarm_sound_pc);
        w.field("alarm_sound_monitor", F::alarm_sound_monitor);
        w.field("alarm_sound_keyboard", F::alarm_sound_keyboard);
        w.field("ais_track_line", F::ais_track_line);
        w.flag("route_check_remove_duplicates", m.route_check_remove_duplicates);
        w.flag("show_bearing_cpa", m.show_bearing_cpa);
        w.text("latest_chart_load_path", m.latest_chart_load_path);
        w.text("latest_aio_load_path", m.latest_aio_load_path);
        w.flag("disable_chart_update_monitor", m.disable_chart_update_monitor);
        w.flag("show_all_routes_edit", m.show_all_routes_edit);
        w.flag("show_all_routes_select", m.show_all_routes_select);
    }
    {
        // ReadMainSettings does not read this section, so these texts have no effect on the next
        // start.
        Writer w(ini, s, "Info");
        w.text("Orveld", kProgramVersionText);
        w.text("C-Map SDK", host.chartEngineVersionText());
        w.text("Davodo SDK", host.davodoVersionText());
    }
    // A failure is reported by SaveSettings once when it begins (".ini file write Error !"), not on
    // every periodic save.
    return ini.save();
}

}  // namespace orveld
