// The settings block of the chart program: 20028 bytes that the whole program reads and writes in
// place and that the settings record "dta4.res" holds byte for byte (little-endian integers, IEEE
// floats), followed by a CRC-32 of the block. The configuration program reads and writes the same
// record, so the layout is fixed by offset: the block is a byte array with typed accessors, never a
// packed struct.
//
// Fields are named after the key of the main settings file that mirrors them (SettingsFields::mmsi,
// SettingsFields::sensor_port ...). Unnamed offsets belong to other subsystems, which keep their own
// descriptors; this code copies them with the block untouched.
//
// Thread safety: the program-wide block (settingsImage()) belongs to the main thread. Worker threads
// read single fields of it without a lock (the sensor table, ports); they never write.
//
// Example:
//   SettingsImage& s = settingsImage();
//   int len = s.get(SettingsFields::boat_length);
//   SensorSlot gps = s.sensorSlot(1);
//   s.set(SettingsFields::time_zone, std::int16_t{-3});
#pragma once

#include "chartprogram/common/ShipData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr std::size_t kSettingsImageSize = 20028;
inline constexpr std::size_t kSettingsRecordSize = kSettingsImageSize + 4;   // block + CRC
inline constexpr std::int32_t kPresetMmsi = 27071947;    // "never configured"
inline constexpr std::int32_t kSettingsMarker = 1234;    // at offset 20024, written by every save
// Start value of the record's CRC; the same in the reader, the writer and the configuration program.
inline constexpr std::uint32_t kSettingsCrcStart = 0xFFFFFFFFU;
inline constexpr int kSensorSlotCount = 30;
inline constexpr int kPastTrackPoints = 720;
inline constexpr int kNavtexStationCount = 200;
inline constexpr int kDisplayFlagCount = 22;

// A scalar field of type T at a byte offset. bool means a one-byte flag (0 or 1).
template <class T>
struct Field {
    std::size_t offset;
};

// count consecutive fields of type T; element index 1..count (as the settings keys number them).
template <class T>
struct FieldArray {
    std::size_t offset;
    int count;
};

// A zero-terminated text in a fixed field of size bytes (at most size - 1 characters).
struct TextField {
    std::size_t offset;
    std::size_t size;
};

// count texts of size bytes each, element index 1..count.
struct TextFieldArray {
    std::size_t offset;
    int count;
    std::size_t size;
};

// One entry of the sensor table (slots 1..30; slot 1 position sensor 1, slot 29 the track-control
// autopilot, slot 30 the display monitor). port: port number (PortTable index + 1, 0 none);
// sentenceId: the sentence code the input Parts assign.
struct SensorSlot {
    std::uint8_t port = 0;
    std::uint8_t sentenceId = 0;
    std::string description;   // at most 20 characters
    friend bool operator==(const SensorSlot&, const SensorSlot&) = default;
};


// Field descriptors, named after the main settings file's keys.
namespace SettingsFields {
// Own-ship past track: 720 records of 16 bytes at 0, newest index at 11520.
inline constexpr std::size_t kPastTrackOffset = 0;
inline constexpr std::size_t kPastTrackRecordSize = 16;
inline constexpr Field<std::int32_t> past_track_index{11520};
inline constexpr std::size_t kTrackRecordingStateOffset = 11524;   // 16 bytes, object database
inline constexpr Field<std::int16_t> past_track_minute{11540};

inline constexpr FieldArray<bool> port_active{11542, 16};
inline constexpr FieldArray<std::uint8_t> port_baud{11568, 12};      // 1 4800, 2 9600, 3 38400, 4 19200
inline constexpr FieldArray<std::int32_t> port_xmit{11588, 12};
inline constexpr FieldArray<std::uint8_t> sensor_port{11668, kSensorSlotCount};
inline constexpr FieldArray<std::uint8_t> sensor_id{11698, kSensorSlotCount};
inline constexpr TextFieldArray sensor_txt{11728, kSensorSlotCount, 21};
inline constexpr TextFieldArray tcp_adr{12358, 6, 16};
inline constexpr FieldArray<std::int32_t> tcp_port{12454, 6};
inline constexpr Field<bool> conning_ip{12478};
inline constexpr Field<std::uint8_t> port_alarm{12479};

inline constexpr Field<std::int16_t> boat_length{12480};
inline constexpr Field<std::int16_t> boat_width{12482};
inline constexpr Field<std::int16_t> alarm_com_type{12484};
inline constexpr Field<std::int16_t> boat_height{12486};
inline constexpr Field<std::int16_t> conn_bow{12488};
inline constexpr Field<std::int16_t> conn_stbd{12490};
inline constexpr Field<std::int16_t> conn_height{12492};
inline constexpr Field<std::int16_t> gps_bow1{12494};
inline constexpr Field<std::int16_t> gps_stbd1{12496};
inline constexpr Field<std::int16_t> gps_bow2{12498};
inline constexpr Field<std::int16_t> gps_stbd2{12500};
inline constexpr Field<std::int16_t> dpt_bow{12502};
inline constexpr Field<std::int16_t> radar_bow1{12506};
inline constexpr Field<std::int16_t> radar_stbd1{12508};
inline constexpr Field<std::int16_t> radar_bow2{12510};
inline constexpr Field<std::int16_t> radar_stbd2{12512};
inline constexpr Field<std::int16_t> screen_size{12514};
inline constexpr Field<std::int16_t> ais_active{12516};
inline constexpr TextField name{12518, 22};
inline constexpr Field<std::int32_t> mmsi{12540};
inline constexpr Field<std::int32_t> language{12544};
inline constexpr Field<std::int32_t> ais_persons{12548};
inline constexpr FieldArray<bool> chartset{12552, 20};
inline constexpr Field<bool> select_wp_access{12572};
inline constexpr Field<bool> hints{12577};
inline constexpr FieldArray<bool> show_1{12578, kDisplayFlagCount};
inline constexpr FieldArray<bool> show_2{12608, kDisplayFlagCount};
inline constexpr FieldArray<bool> show_3{12638, kDisplayFlagCount};
inline constexpr FieldArray<bool> show_4{12668, kDisplayFlagCount};
inline constexpr Field<std::int32_t> boat_off{12710};
inline constexpr Field<std::int32_t> boat_sens{12714};
inline constexpr Field<std::int16_t> boat_vector{12718};
inline constexpr Field<bool> shipsign{12722};
inline constexpr Field<std::int16_t> ais_range{12726};
inline constexpr Field<std::int16_t> ais_track{12730};
inline constexpr Field<std::int16_t> ais_track_del{12732};
inline constexpr Field<bool> rt_activate{12734};
inline constexpr Field<std::int16_t> wol_dist{12736};
inline constexpr Field<std::int16_t> safety{12738};
inline constexpr Field<std::int16_t> shallow_cont{12740};
inline constexpr Field<std::int32_t> boat_transducer{12742};   // tenths
inline constexpr Field<std::int16_t> deep_cont{12746};
inline constexpr Field<std::int32_t> draught{12748};           // tenths of a metre
inline constexpr Field<std::int16_t> safe_fwd{12752};
inline constexpr Field<std::int16_t> safe_sector{12756};
inline constexpr Field<std::int16_t> cpa_time{12760};
inline constexpr Field<std::int16_t> time_zone{12762};         // units of 10 minutes
inline constexpr Field<std::int16_t> cpa_dist{12764};
inline constexpr Field<bool> alarm_lane{12766};
inline constexpr Field<bool> radar_multicol{12767};
inline constexpr Field<bool> alarm_gps{12768};
inline constexpr Field<bool> alarm_wp{12769};
inline constexpr Field<bool> ag_world{12770};
inline constexpr Field<bool> alarm_resare{12771};
inline constexpr Field<bool> alarm_caution{12772};
inline constexpr Field<bool> ais_show_cpa{12773};
inline constexpr Field<bool> alarm_posdanger{12774};
inline constexpr Field<double> copy_after{12786};              // days since 30 December 1899
inline constexpr Field<double> obj_sel_from{12794};
inline constexpr Field<double> obj_sel_to{12802};
inline constexpr Field<double> obj_sel_after{12810};
inline constexpr Field<bool> obj_sel_fixed{12818};
inline constexpr Field<bool> symb_show{12819};
inline constexpr Field<bool> line_show{12820};
inline constexpr Field<std::uint8_t> symb_btn{12821};
inline constexpr FieldArray<std::uint8_t> symb_imsge{12822, 17};
inline constexpr Field<double> trk_sel_from{12844};
inline constexpr Field<double> trk_sel_to{12852};
inline constexpr Field<double> trk_sel_after{12860};
inline constexpr Field<std::int16_t> track_period_index{12868};   // 0..10
inline constexpr Field<bool> ship_pos2_show{12882};
inline constexpr Field<bool> ship_pos_swap{12883};
inline constexpr Field<std::uint8_t> tc_crs_delta{12884};
inline constexpr Field<std::uint8_t> tc_lane_delta{12885};
inline constexpr Field<std::uint8_t> tc_speed_min{12886};
inline constexpr Field<std::uint8_t> tc_spd_std{12887};
inline constexpr Field<std::uint8_t> tc_index_std{12888};
inline constexpr Field<std::uint8_t> tc_turn_std{12889};
inline constexpr Field<std::uint8_t> tc_radius_min{12890};     // hundredths of a nautical mile
inline constexpr Field<std::uint8_t> tc_rot_max{12891};
inline constexpr Field<std::uint8_t> tc_warning{12892};
inline constexpr Field<std::uint8_t> tc_heading_diff{12893};
inline constexpr Field<std::uint8_t> tc_position_diff{12894};
inline constexpr Field<std::uint8_t> wp_t_eta{12895};
inline constexpr Field<bool> wp_eta_curr{12896};
inline constexpr Field<bool> true_radar{12914};
inline constexpr Field<std::uint8_t> pres_mode{12915};
// Display monitor (monitor file): screen type, background day, dusk, night, brightness, contrast,
// colour temperature, resolution factor.
inline constexpr Field<std::uint8_t> Screentype{13132};
inline constexpr Field<std::uint8_t> BackDay{13133};
inline constexpr Field<std::uint8_t> BackDusk{13134};
inline constexpr Field<std::uint8_t> BackNight{13135};
inline constexpr Field<std::uint8_t> Brightness{13136};
inline constexpr Field<std::uint8_t> Contrast{13137};
inline constexpr Field<std::uint8_t> Coltemp{13138};
inline constexpr Field<std::uint8_t> ResFact{13139};
inline constexpr Field<std::int32_t> MinValue{13140};
inline constexpr Field<std::int32_t> MaxValue{13144};
inline constexpr Field<std::int16_t> menu_toolbar{13148};
inline constexpr Field<std::int16_t> draught_min{13150};       // tenths
inline constexpr Field<std::int16_t> draught_max{13152};       // tenths
inline constexpr Field<std::int32_t> alarm_volume{13154};
inline constexpr Field<bool> conning_radar{13158};
inline constexpr Field<bool> alarm_ag{13159};
inline constexpr Field<bool> info_lane{13160};
inline constexpr Field<bool> backward{13161};
inline constexpr Field<bool> HDTalarm{13162};
inline constexpr Field<bool> radar_hicol{13163};
inline constexpr FieldArray<std::uint8_t> past_track_state{13164, kPastTrackPoints};
inline constexpr Field<std::int32_t> radar_head{13884};
inline constexpr Field<std::int32_t> radar_range{13888};
inline constexpr Field<std::int32_t> radar_transp{13892};
inline constexpr Field<std::uint8_t> radar_select{13896};
inline constexpr Field<std::int16_t> wp_spd_std{13900};
inline constexpr Field<std::int16_t> wp_index_std{13902};
inline constexpr Field<std::int16_t> wp_turn_std{13904};
inline constexpr Field<std::int32_t> conning{13906};           // 0..3
inline constexpr Field<std::uint8_t> user_chart{13910};
inline constexpr Field<std::uint8_t> user_res{13911};
inline constexpr Field<std::uint8_t> user_safe{13912};
inline constexpr Field<std::uint8_t> tc_max_wol{13913};
inline constexpr Field<std::uint8_t> RedLevel{13914};
inline constexpr Field<std::uint8_t> GreenLevel{13915};
inline constexpr Field<std::uint8_t> BlueLevel{13916};
inline constexpr Field<std::int16_t> ais_lost{13920};
inline constexpr Field<bool> radar_cursor2{13922};
inline constexpr Field<bool> ais_hideB{13923};
inline constexpr Field<bool> ais_lost_alarm{13924};
inline constexpr Field<bool> ais_alarm_cpa{13925};
inline constexpr Field<bool> shipoutline{13926};
inline constexpr Field<bool> curved_vector{13927};
inline constexpr Field<bool> remote_silence{13928};
inline constexpr Field<bool> alr_ack_alarm{13929};
inline constexpr Field<bool> show_navtex{13930};
inline constexpr Field<bool> navtex_show_all{13931};
inline constexpr FieldArray<bool> navtex_stations{13932, kNavtexStationCount};
inline constexpr Field<std::uint32_t> navtex_subjects{14132};      // one bit per subject
inline constexpr Field<std::uint32_t> navtex_frequencies{14136};   // one bit per frequency
inline constexpr Field<std::uint8_t> auto_safe_haz{14140};         // 0 off, 1 on, 2 on and off
// The console functions (0..20) stored for the console keys F1 and F2 (the F1/F2 panel).
inline constexpr Field<std::uint8_t> console_f1{14141};
inline constexpr Field<std::uint8_t> console_f2{14142};
// The station state word's two bits that the auxiliary list toggles ("$PZQNC" field 2).
inline constexpr Field<std::uint8_t> station_state{14143};
inline constexpr Field<bool> ais_track_line{14147};
inline constexpr Field<std::uint8_t> route_slot1_state{14149};
inline constexpr Field<std::uint8_t> route_slot2_state{14150};
inline constexpr FieldArray<bool> show_std{14151, kDisplayFlagCount};
inline constexpr Field<bool> past_track_button_down{14181};
inline constexpr Field<bool> symbol_button_down{14182};
inline constexpr Field<bool> wheel_zoom{14183};
inline constexpr Field<bool> navtex_show_66h{14184};
inline constexpr Field<bool> ais_button_down{14185};
inline constexpr Field<bool> radar_target1_button_down{14186};
inline constexpr Field<bool> radar_target2_button_down{14187};
inline constexpr Field<std::int32_t> route_slot1{14196};
inline constexpr Field<std::int32_t> route_slot2{14200};
inline constexpr Field<std::uint8_t> colour_mode{14204};           // 0 day, 1 dusk, 2 night
inline constexpr Field<std::uint8_t> display_mode_index{14205};
inline constexpr Field<std::uint8_t> tc_ap_type{14206};            // 0..3
inline constexpr Field<std::int32_t> fitness_alarm_port{14208};
inline constexpr Field<std::int32_t> anchor_mode{14212};
inline constexpr Field<std::int32_t> anchor_range{14216};          // 0..11
inline constexpr Field<std::int32_t> radar_head2{14220};
inline constexpr Field<std::int32_t> radar_range2{14224};
inline constexpr Field<std::uint8_t> radar_select2{14228};
inline constexpr Field<bool> always_show_safe_hazards{14229};
inline constexpr Field<bool> alarm_sound_pc{14230};
inline constexpr Field<bool> alarm_sound_monitor{14231};
inline constexpr Field<bool> alarm_sound_keyboard{14232};
inline constexpr Field<bool> anchor_up{14233};
inline constexpr Field<std::int32_t> anchor_E{14234};              // chart-engine units
inline constexpr Field<std::int32_t> anchor_N{14238};              // chart-engine units
inline constexpr Field<std::int32_t> obj_sel_color{14242};
inline constexpr Field<bool> obj_show_date{14246};
inline constexpr Field<bool> tc_class_AW{14247};
inline constexpr Field<float> aspect_across{14248};
inline constexpr Field<float> aspect_height{14252};
inline constexpr Field<float> ScreenSize{14256};
inline constexpr Field<std::uint8_t> ResFactMap{14260};
inline constexpr Field<std::int16_t> safe_depth{14262};
inline constexpr std::size_t kPastTrackExtraOffset = 14264;       // 720 x 8 bytes
inline constexpr Field<std::int32_t> marker{20024};
}  // namespace SettingsFields

class SettingsImage {
public:
    using Bytes = std::array<std::uint8_t, kSettingsImageSize>;

    SettingsImage() { clear(); }

    void clear() { m_bytes.fill(0); }
    [[nodiscard]] const Bytes& bytes() const { return m_bytes; }
    [[nodiscard]] Bytes& bytes() { return m_bytes; }
    [[nodiscard]] std::uint8_t* data() { return m_bytes.data(); }
    [[nodiscard]] const std::uint8_t* data() const { return m_bytes.data(); }

    // Typed access. Supported T: bool (flag byte, any non-zero reads true), std::uint8_t,
    // std::int8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, float, double.
    // Offsets past the block read 0 and are not written.
    template <class T>
    [[nodiscard]] T get(Field<T> f) const { return read<T>(f.offset); }
    template <class T>
    void set(Field<T> f, T value) { write<T>(f.offset, value); }

    // index 1..count; outside it reads 0 and writes nothing.
    template <class T>
    [[nodiscard]] T get(FieldArray<T> f, int index) const {
        return (index < 1 || index > f.count) ? T{} : read<T>(f.offset + (index - 1) * sizeof(T));
    }
    template <class T>
    void set(FieldArray<T> f, int index, T value) {
        if (index >= 1 && index <= f.count) write<T>(f.offset + (index - 1) * sizeof(T), value);
    }

    // Text up to the first zero byte or the field's end.
    [[nodiscard]] std::string get(TextField f) const;
    // Stores at most size - 1 bytes of value, zero-fills the rest of the field.
    void set(TextField f, std::string_view value);
    [[nodiscard]] std::string get(TextFieldArray f, int index) const;
    void set(TextFieldArray f, int index, std::string_view value);

    // Raw little-endian access for fields that other subsystems describe themselves.
    template <class T>
    [[nodiscard]] T read(std::size_t offset) const;
    template <class T>
    void write(std::size_t offset, T value);

    // The sensor table, slot 1..30 (outside it: an empty slot, nothing written).
    [[nodiscard]] SensorSlot sensorSlot(int slot) const;
    void setSensorSlot(int slot, const SensorSlot& value);

    [[nodiscard]] ShipData shipData() const;
    void setShipData(const ShipData& value);

    // The 22 display flags of a display set (show_1..show_4, show_std) or the 200 NAVTEX station
    // flags as the settings file writes them: one "1" or "0" per flag.
    [[nodiscard]] std::string flagsText(FieldArray<bool> f) const;
    // Character k gives flag k: "1" on, anything else or a missing character off.
    void setFlagsFromText(FieldArray<bool> f, std::string_view text);

    friend bool operator==(const SettingsImage&, const SettingsImage&) = default;

private:
    Bytes m_bytes;
};

// The program-wide block (main thread). Tests reset it with resetSettingsImageForTesting().
[[nodiscard]] SettingsImage& settingsImage();
void resetSettingsImageForTesting();

// ---- The settings record "dta4.res" ---------------------------------------------------------------

enum class SettingsRecordStatus {
    Missing,         // no record: the defaults of a fresh installation were applied
    Valid,           // CRC matched: used whole
    BadCrcDiscarded, // CRC mismatch with Mirrow.ini present: all zero but the sixth link address
    BadCrcKept,      // CRC mismatch without Mirrow.ini: the block as read is used
    ReadFailed,      // the file could not be read: the block is all zero
};

// CRC of a block as the record stores it (from kSettingsCrcStart, no final inversion).
[[nodiscard]] std::uint32_t settingsCrc(const SettingsImage& image);

// Fills image from the record file with the rules of start-up: zero the block, preset MMSI, defaults
// of a fresh installation when the file is missing, CRC check and its handling. mainSettingsExists
// tells whether "Mirrow.ini" is present beside the record.
SettingsRecordStatus readSettingsRecord(SettingsImage& image, const std::filesystem::path& recordFile,
                                        bool mainSettingsExists);
// The same from bytes already read (a short input is read as far as it goes).
SettingsRecordStatus readSettingsRecordBytes(SettingsImage& image, std::string_view bytes,
                                             bool mainSettingsExists);

// The defaults of a new installation for settings that only the record holds (no key of Mirrow.ini):
// the AIS and radar target buttons down, the NAVTEX window's message, subject and frequency choices.
// Start-up applies them after a damaged record was discarded, so the targets stay on the chart.
void applyRecordOnlyDefaults(SettingsImage& image);

// The record's bytes: the block with the marker 1234 stored at 20024, then its CRC.
[[nodiscard]] std::string settingsRecordBytes(SettingsImage& image);
// Stores the marker and writes the record by temp file and rename. False with a reason on failure;
// the old record then stays untouched.
[[nodiscard]] bool writeSettingsRecord(SettingsImage& image, const std::filesystem::path& recordFile,
                                       std::string* error = nullptr);

// ---- The same record as the configuration program reads and writes it ------------------------------
// The configuration program starts from a zero block (no fresh-installation defaults, no preset MMSI:
// a missing file reads as all zero) and never writes the marker: it is stored only by the chart
// program's saves, so a record that lacked it still lacks it after the configuration program saved.
// The CRC check and the mismatch rule are those above.

SettingsRecordStatus readSetupSettingsRecord(SettingsImage& image, const std::filesystem::path& recordFile,
                                             bool mainSettingsExists);
SettingsRecordStatus readSetupSettingsRecordBytes(SettingsImage& image, std::string_view bytes, bool mainSettingsExists);
// The block as it is (marker untouched) and its CRC.
[[nodiscard]] std::string setupSettingsRecordBytes(const SettingsImage& image);
// Writes setupSettingsRecordBytes() by temp file and rename; false with a reason on failure.
[[nodiscard]] bool writeSetupSettingsRecord(const SettingsImage& image, const std::filesystem::path& recordFile,
                                            std::string* error = nullptr);

}  // namespace orveld
