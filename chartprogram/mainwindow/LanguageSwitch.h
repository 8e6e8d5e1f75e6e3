// The language switch (TForm1::cmbLanguageChange) without widgets: in one pass it reads the selected language
// file and sets the captions, hints and list entries of the main window and of the other windows, fills the
// program-wide LanguageTexts, rebuilds the lists whose entries depend on the language or the settings,
// composes a few texts from the settings and asks some windows to refresh themselves.
//
// What is set where is data: one table of rows (section, key, target) per window, LanguageWindowTables().
// The switch reads the sections in their fixed order (LanguageSectionOrder()) and, within a section, the
// rows of every table in table order. A row whose window or control does not exist (not built, or not made
// in this program) is skipped, so a window of a later issue gets its texts as soon as it exists with the
// control names of its table.
//
// Read rule: the default of a read is the target's present text, so a key missing from the file leaves the
// text as it is; some reads default to "!" or to a fixed English text. Texts are used as read (8-bit
// Windows-1252 bytes, never cut).
//
// The windows are reached through LanguageTextTargets (QtLanguageTargets in the program, a fake in tests).
// A window is named by its class name ("TForm1", "TSetupPort"), a control by its object name; a window's own
// texts that are no control ("AddPictureText", "easyViewCaption") are fields of the window; the methods the
// switch calls ("FillGrid", "FormShow") are the window's invokable methods.
//
// Thread safety: main thread only.
//
// Example:
//   os::IniFile file(os::mapPath("english.lng"));
//   QtLanguageTargets targets;
//   RunLanguageSwitch(&file, CollectLanguageSwitchInputs(), targets);
#pragma once

#include "chartprogram/common/UiColours.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orveld {

namespace os {
class IniFile;
}

// What part of a control a row sets.
enum class TextPart : std::uint8_t {
    Caption,         // a label's, button's, check box's, group box's or page's text; the window's title when
                     // the control is empty
    Hint,            // the tool tip
    Entry,           // entry `index` of a list (combo box, list box, check list, radio group)
    Column,          // the whole text of column `index` of a grid, one line per cell (the heading first)
    Field,           // a text the window keeps (the control name is the field's name)
    DisplayFormat,   // a date control's display format
};

// A window (class name), a control of it (object name; empty: the window itself) and the part set.
struct TextTarget {
    std::string_view window;
    std::string_view control;
    TextPart part = TextPart::Caption;
    int index = 0;
};

// The pseudo window whose rows fill LanguageTexts (the row's section and key name the entry).
inline constexpr std::string_view kLanguageTextsWindow = "LanguageTexts";

enum class RowKind : std::uint8_t {
    Read,            // read key (default: the target's present text) into the target
    ReadBang,        // read key (default "!") into the target
    ReadFixed,       // read key (default: fixed) into the target
    ReadFrom,        // read key (default: the present text of source) into the target
    Append,          // read key (default "!", or fixed when given) and append it to the list target
    AppendFixed,     // append fixed to the list target, no read
    SetFixed,        // set the target to fixed, no read
    CopyFrom,        // set the target to the present text of source, no read
    ListRemember,    // remember the selected position of the list target
    ListClear,       // remove every entry of the list target
    ListRestore,     // select the remembered position of the list target again
    ListSelect,      // select position target.index of the list target
    ListRows,        // the list target's drop-down shows target.index rows
    Call,            // call method `fixed` of the target window (or control); target.index >= 0 is its argument
    CallIfVisible,   // the same, only while the window is visible
    Step,            // a step of the switch with more than a text (LanguageStep `index`)
};

// The steps of the switch that compose texts from the settings or rebuild lists from more than the file.
enum class LanguageStep : int {
    CpaPosSelection,       // cmbCpaPos from targets_cpa_pos_all and ais_show_cpa
    RadarButtonHint,       // RadarBtn: h7 or h7c by the video sources; RadarBtn2 the same
    ArpaButtonHints,       // Arpa1Btn / Arpa2Btn: the sensor description and h14 / h15; the twins copied
    LogHourList,           // cbLogHr: "00:00" .. "23:00", position 0
    DataDirectionList,     // rgDataData: to file, from file, the stations of links 6 and 5, delete
    PickRouteHint,         // btnPickRt: 11b while "track to route" is set, else 11
    UnitHints,             // the metre / nautical-mile hints of the bearing and EBL read-outs
    TrueRelativeHints,     // the true / relative hints of the bearing and EBL read-outs
    KeyboardHelp,          // F1Text: 42 entries from keys 2 .. 43, then F1Panel 697 pixels high
    CopyDateFormat,        // dtCopyFrom: "'%s 'dd.MMM.yy" with entry 1 of TDbObj's cmbSort
    TrackTimeFirstEntry,   // cbTimeLast: "%.1g %s" of tracks_hours_option_value and the unit word
    SetupPortCaption,      // TSetupPort: key 1 (default "!"), " (own IP:", address, ", replication)" or ")"
    PlannedSpeedButton,    // btnWpSpd: AuxText 32 in AlertPairs 16 while wp_eta_curr, else AuxText 31
};

struct LanguageRow {
    std::string_view section;
    std::string_view key;
    TextTarget target;
    RowKind kind = RowKind::Read;
    std::string_view fixed;   // fixed text, or the method name of a call
    TextTarget source;        // ReadFrom, CopyFrom
};

// One window's rows, in reading order.
struct LanguageWindowTable {
    std::string_view window;
    std::span<const LanguageRow> rows;
};

// The sections in reading order; the last pseudo section "#after" holds what runs after the file is closed
// and the line breaks are made (the calls of the windows' refreshes, the planned-speed button).
[[nodiscard]] std::span<const std::string_view> LanguageSectionOrder();
inline constexpr std::string_view kAfterSwitchSection = "#after";
// Every window's table: LanguageTexts, the main window, then the windows of the other sections.
[[nodiscard]] std::span<const LanguageWindowTable> LanguageWindowTables();

// How the switch reaches the windows. Every accessor answers "absent" (nullopt, -1, false) for a window or
// control that does not exist, and every setter then does nothing.
class LanguageTextTargets {
public:
    virtual ~LanguageTextTargets() = default;
    [[nodiscard]] virtual std::optional<std::string> text(const TextTarget& target) const = 0;
    virtual void setText(const TextTarget& target, const std::string& text) = 0;
    // Lists: entry count (-1 absent), selected position (-1 none), select, clear, append, drop-down rows.
    [[nodiscard]] virtual int count(const TextTarget& list) const = 0;
    [[nodiscard]] virtual int selected(const TextTarget& list) const = 0;
    virtual void select(const TextTarget& list, int position) = 0;
    virtual void clear(const TextTarget& list) = 0;
    virtual void append(const TextTarget& list, const std::string& text) = 0;
    virtual void setDropDownRows(const TextTarget& list, int rows) = 0;
    [[nodiscard]] virtual bool visible(std::string_view window) const = 0;
    virtual void setHeight(const TextTarget& control, int pixels) = 0;
    // Text and background colour of a control; without colours: the system's button face and window text.
    virtual void setColours(const TextTarget& control, std::optional<UiColourPair> colours) = 0;
    // Calls an invokable method of the window (or of its control); false when there is none.
    virtual bool call(const TextTarget& target, std::string_view method, std::optional<int> argument) = 0;
};

// The settings and states that the switch composes texts from.
struct LanguageSwitchInputs {
    bool targets_cpa_pos_all = false;
    bool ais_show_cpa = false;
    bool wp_eta_curr = false;
    int ecdis_video_source = 4;
    int other_video_source = -1;
    std::string export_id;
    std::string export_id2;
    std::string tcp_adr_5;        // address text of network text link 5
    std::string tcp_adr_6;        // address text of network text link 6
    std::string sensor_txt_8;     // descriptions of sensor slots 8 and 9 (the two radars' targets)
    std::string sensor_txt_9;
    double tracks_hours_option_value = 1.0;
    bool trackToRoute = false;    // the track window's "track to route" check box
    // The read-outs' states: metres (else nautical miles), relative (else true).
    bool bearingMetres = false;
    bool eblMetres = false;
    bool bearingRelative = false;
    bool eblRelative = false;
    std::string ownAddress;       // the own network address text
    bool routeReplication = false;
    UiColourPair plannedSpeedColours;   // AlertPairs 16 of the current colours
};

// The main window's settings and states as they stand (settings record, main settings file, the past-track
// window's track-to-route option, UiColourScheme). The read-outs' states and route replication are not built
// yet: metres, true and off.
[[nodiscard]] LanguageSwitchInputs CollectLanguageSwitchInputs();

// One pass of the switch over the file (null: no file; every read gives its default).
void RunLanguageSwitch(const os::IniFile* file, const LanguageSwitchInputs& inputs, LanguageTextTargets& targets);

// The language file of an entry of the language list: "<entry>.lng" in the program folder; "english.lng"
// when the entry is empty or names a path.
[[nodiscard]] std::string LanguageFileName(std::string_view entry);

}  // namespace orveld
