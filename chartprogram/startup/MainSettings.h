// Program-wide settings of the main settings file "Mirrow.ini" that the settings block does not hold,
// and the values in use derived from the file (AIS activation range, alarm level, track control ...).
// Fields are named after their keys; read by every subsystem, written by the settings reader and by
// the controls that change them at run time.
//
// Thread safety: main thread; the output threads read single fields (ports, flags) as plain values.
//
// Example:
//   const MainSettings& m = mainSettings();
//   if (m.alarm_legacy_mode) ...;
//   double rangeNm = m.aisActivationRangeNm;
#pragma once

#include <array>
#include <string>

namespace orveld {

struct MainSettings {
    // NmeaPort
    std::string export_id;
    std::string export_id2;
    // ShipData
    double distance_odometer = 0.0;
    bool sounder_set_to_desi = false;
    // MenuSetup
    bool targets_show_aton = true;
    bool targets_show_sart = true;
    bool targets_show_name = true;
    bool targets_show_relcrs = false;
    bool targets_cpa_pos_all = false;
    bool warning_special = true;
    // Setup
    bool draught_set_to_desi = false;
    int vdr_port = 0;
    int monitor_forward_port = 0;
    int fitness_alarm_mode = 0;
    bool unit_3 = false;
    bool monitor_alarm = true;
    // Alert output options of the alert manager.
    bool alarm_send_remove_alr = false;
    bool alarm_send_added_active_alr = false;
    bool alarm_set_number_to_type = true;
    bool alarm_send_warnings = false;
    bool alarm_send_cautions = false;
    bool alarm_legacy_mode = true;
    bool alarm_std_alf_ids = false;
    bool alarm_ignore_alf_mnemonic = false;
    bool alarm_receive_ack_silence = false;
    bool alarm_receive_ack_cat_a_silence = false;
    bool bnwas_tag_in_eve = false;
    bool off_course_alarm_enabled = false;
    int off_course_alarm_limit = 900;     // tenths of a degree, as in the file
    double track_select_last_num_days = 0.0;
    int route_to_radar_port = 15003;
    std::string route_to_radar_local_ip = "0.0.0.0";
    int udp_from_radar_port = 10028;
    // The station package exchange by FTP: port, and the login both stations use (a setting so that it
    // can be changed on a bridge; the defaults let two stations talk out of the box). Never logged.
    int ftp_port = 21;
    std::string ftp_user = "Tr%62Xm";
    std::string ftp_password = "pW4#tz&";
    // Addresses, besides the two station addresses, that the FTP server, the remote command server and
    // the network sensor links accept (comma or blank separated; empty: the sensor links accept all).
    std::string network_allow_list;
    bool force_rsd_relative_cursor = false;
    bool track_course_as_cts = true;
    int emri_cts_smooth_distance = 0;     // hundredths, as in the file
    bool emri_send_pessd_sog = false;
    std::string furuno_net_own_ip = "0.0.0.0";
    bool ttd_corr_is_target_num = false;
    bool show_ass_tgt_as_ais = true;
    // Options
    bool export_track_soundings = false;
    bool ais_multiport_input = false;
    bool ais_alarm_watch = true;
    int ais_vessel_watch = 0;
    bool route_check_remove_duplicates = false;
    bool show_bearing_cpa = false;
    bool hide_ferry_route_with_bottom_type = false;
    int serial_PZQN_port = 0;
    bool thick_night_sightlines = false;
    std::string latest_chart_load_path;
    std::string latest_aio_load_path;
    bool disable_chart_update_monitor = false;
    int ecdis_video_source = 4;
    std::array<int, 4> other_video_source{-1, -1, -1, -1};
    std::array<std::string, 4> other_video_source_name;
    bool video_source_alt_protocol = false;
    bool show_all_routes_edit = false;
    bool show_all_routes_select = false;
    double tracks_hours_option_value = 1.0;
    std::string ridezevuzu_route_folder;
    // Interface
    bool route_draw_recenter_enabled = false;

    // ---- values in use, derived while and after reading
    bool ttdMode = false;                  // sensor slot 8 has the sentence id '2'
    double aisActivationRangeNm = 9999.0;  // from ais_active
    bool trackControlAvailable = true;     // false for the whole run when tc_ap_type is 3
    double offCourseLimitDegrees = 90.0;   // off_course_alarm_limit / 10
    double ctsSmoothDistanceNm = 0.0;      // emri_cts_smooth_distance / 100
    int toolbarLayout = 1;                 // 0 first, 1 second
    int alarmLevel = 2;                    // alarm_volume / 10000 + 2, truncated
    // Display monitor file (monitor configuration): lowest background level, and the resolution
    // factor in use (ResFact / 100).
    int backMin = 0;
    double resolutionFactor = 1.0;
};

[[nodiscard]] MainSettings& mainSettings();
void resetMainSettingsForTesting();

}  // namespace orveld
