/*
 * Puts the texts of a language file into the windows and into the shared LanguageTexts table.
 * Switch::run walks a fixed list of sections and applies the table rows belonging to each; the
 * row's kind decides whether a text is read, copied, appended or worked out by a step. Targets
 * that do not exist are passed over, and a missing key falls back to a default, often the text
 * already shown. Order matters: steps read LanguageTexts as filled so far, and its line breaks are
 * made just before the last section. CollectLanguageSwitchInputs gathers the settings on which the
 * steps depend.
 */
#include "chartprogram/mainwindow/LanguageSwitch.h"

#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "platform/os/IniFile.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace orveld {

namespace {

constexpr std::string_view kMain = "TForm1";

// This order is the order of work, and a row whose section is not listed is never applied.
// kAfterSwitchSection stays last, behind AuxText, because reaching it converts the line breaks of
// the texts loaded before. The array size has to change with the entries.
constexpr std::array<std::string_view, 37> kSections = {
    "PopUps",    "Nmea",       "ToolBar", "MenuAis",   "MenuSafety", "MenuLog",    "MenuBoat", "MenuChart",
    "MenuSetup", "MenuData",   "BtnHint", "PanelHint", "ArpaDlg",    "ListDlg",    "PosDlg",   "QueryDlg",
    "SimDlg",    "SymbolDlg",  "TrackDlg", "TideDlg",  "SarDlg",     "WpDlg",      "ReplayDlg", "MarCalc",
    "SetupPort", "WeatherDlg", "CRoutesDlg", "Docking", "FormMU",     "BrgList",    "AlarmDlg", "ScreenDlg",
    "PraduSync", "Notice",     "AuxText", "F1Text",    kAfterSwitchSection,
};

constexpr TextTarget control(std::string_view name, TextPart part = TextPart::Caption, int index = 0) {
    return {kMain, name, part, index};
}

// One run over the tables. It keeps references to the inputs and targets, so both must outlive it;
// RunLanguageSwitch uses it as a temporary within one statement.
class Switch {
public:
    Switch(const os::IniFile* file, const LanguageSwitchInputs& in, LanguageTextTargets& targets)
        : m_file(file), m_in(in), m_t(targets) {}

    void run() {
        // The section is the outer loop, so a section's rows are done in all windows before the
        // next section begins. Within a section the rows keep their table order, on which
        // sequences such as remember, clear, append and restore depend.
        for (std::string_view section : kSections) {
            if (section == kAfterSwitchSection) makeLineBreaks();
            for (const LanguageWindowTable& table : LanguageWindowTables())
                for (const LanguageRow& row : table.rows)
                    if (row.section == section) apply(row);
        }
    }

private:
    [[nodiscard]] std::string read(std::string_view section, std::string_view key, std::string_view def) const {
        // Without a file every key yields its default, so a run is still possible and the steps
        // still take effect.
        return m_file ? m_file->readString(section, key, def) : std::string(def);
    }

    // Part and index are left out of the key, so a remember row and a restore row for the same
    // list match even when those differ.
    static std::string listKey(const TextTarget& t) { return std::string(t.window) + '/' + std::string(t.control); }

    void setIfPresent(const TextTarget& t, std::string_view section, std::string_view key, std::string_view def) {
        // An empty optional means that the target does not exist; an existing but empty text still
        // gets written.
        if (!m_t.text(t)) return;
        m_t.setText(t, read(section, key, def));
    }

    // Fills the LanguageTexts table instead of a window. Apart from the two kinds with their own
    // default, the entry's current text is the default, so a missing key leaves it as it was.
    void applyLanguageText(const LanguageRow& row) {
        std::string def;
        switch (row.kind) {
        case RowKind::ReadBang: def = "!"; break;
        case RowKind::ReadFixed: def = std::string(row.fixed); break;
        default: def = LanguageText(row.section, row.key); break;
        }
        (void)SetLanguageText(row.section, row.key, read(row.section, row.key, def));
    }

    void apply(const LanguageRow& row) {
        const TextTarget& t = row.target;
        // This window name marks rows for the shared table, so the row must not reach the window
        // targets below.
        if (t.window == kLanguageTextsWindow) {
            applyLanguageText(row);
            return;
        }
        switch (row.kind) {
        case RowKind::Read:
            if (const auto present = m_t.text(t)) m_t.setText(t, read(row.section, row.key, *present));
            break;
        case RowKind::ReadBang: setIfPresent(t, row.section, row.key, "!"); break;
        case RowKind::ReadFixed: setIfPresent(t, row.section, row.key, row.fixed); break;
        case RowKind::ReadFrom:
            if (const auto present = m_t.text(t)) {
                // The default comes from the source control, or from the target's own text when
                // the source does not exist.
                const std::string def = m_t.text(row.source).value_or(*present);
                m_t.setText(t, read(row.section, row.key, def));
            }
            break;
        case RowKind::Append:
            // A negative count means there is no such list, while 0 is an empty list that still
            // takes entries. A row without a fixed default shows "!" for a missing key.
            if (m_t.count(t) >= 0) m_t.append(t, read(row.section, row.key, row.fixed.empty() ? "!" : row.fixed));
            break;
        case RowKind::AppendFixed:
            if (m_t.count(t) >= 0) m_t.append(t, std::string(row.fixed));
            break;
        case RowKind::SetFixed:
            if (m_t.text(t)) m_t.setText(t, std::string(row.fixed));
            break;
        case RowKind::CopyFrom:
            if (m_t.text(t))
                if (const auto from = m_t.text(row.source)) m_t.setText(t, *from);
            break;
        // Remember has to come before the clear, as refilling a list loses its selection.
        case RowKind::ListRemember: m_remembered[listKey(t)] = m_t.selected(t); break;
        case RowKind::ListClear: m_t.clear(t); break;
        case RowKind::ListRestore: {
            const auto it = m_remembered.find(listKey(t));
            // A remembered index below 0 means nothing was selected, so nothing is selected again.
            if (it != m_remembered.end() && it->second >= 0) m_t.select(t, it->second);
            break;
        }
        case RowKind::ListSelect: m_t.select(t, t.index); break;
        case RowKind::ListRows: m_t.setDropDownRows(t, t.index); break;
        case RowKind::CallIfVisible:
            if (!m_t.visible(t.window)) break;
            [[fallthrough]];
        // Index 0 stands for a call without an argument, so a row cannot pass 0 itself.
        // CallIfVisible falls through to here once its window is visible.
        case RowKind::Call:
            (void)m_t.call(t, row.fixed, t.index != 0 ? std::optional<int>(t.index) : std::nullopt);
            break;
        // For step rows the target's index holds the LanguageStep number.
        case RowKind::Step: step(static_cast<LanguageStep>(t.index), row); break;
        }
    }

    void step(LanguageStep s, const LanguageRow& row) {
        switch (s) {
        case LanguageStep::CpaPosSelection:
            // targets_cpa_pos_all wins over ais_show_cpa: with both set the selection is 2, with
            // ais_show_cpa alone 1, with neither 0.
            m_t.select(control("cmbCpaPos"), m_in.targets_cpa_pos_all ? 2 : m_in.ais_show_cpa ? 1 : 0);
            break;
        case LanguageStep::RadarButtonHint: radarHint(); break;
        case LanguageStep::ArpaButtonHints: arpaHints(); break;
        case LanguageStep::LogHourList: logHours(); break;
        case LanguageStep::DataDirectionList: dataDirections(); break;
        case LanguageStep::PickRouteHint:
            setIfPresentDefault(control("btnPickRt", TextPart::Hint), "BtnHint", m_in.trackToRoute ? "11b" : "11");
            break;
        case LanguageStep::UnitHints: unitHints(); break;
        case LanguageStep::TrueRelativeHints: trueRelativeHints(); break;
        case LanguageStep::KeyboardHelp: keyboardHelp(); break;
        case LanguageStep::CopyDateFormat: copyDateFormat(); break;
        case LanguageStep::TrackTimeFirstEntry: trackTimeFirstEntry(row); break;
        case LanguageStep::SetupPortCaption: setupPortCaption(); break;
        case LanguageStep::PlannedSpeedButton: plannedSpeedButton(); break;
        }
    }

    void setIfPresentDefault(const TextTarget& t, std::string_view section, std::string_view key) {
        if (const auto present = m_t.text(t)) m_t.setText(t, read(section, key, *present));
    }

    void radarHint() {
        const TextTarget radar = control("RadarBtn", TextPart::Hint);
        const TextTarget radar2 = control("RadarBtn2", TextPart::Hint);
        if (const auto present = m_t.text(radar)) {
            // One negative source is enough for the plain hint h7. The hint that names the video
            // toggle needs both sources at 0 or above.
            const bool noVideo = m_in.ecdis_video_source < 0 || m_in.other_video_source < 0;
            const std::string hint = noVideo ? read("ToolBar", "h7", *present)
                                             : read("ToolBar", "h7c", "Left:Radar overlay, Right:Video toggle");
            m_t.setText(radar, hint);
            if (m_t.text(radar2)) m_t.setText(radar2, hint);
        }
        // Done whether or not the hints exist, as it stands outside the check above.
        for (std::string_view name : {"RadarBtn", "RadarBtn2"}) (void)m_t.call(control(name), "SetImageIndex", 5);
    }

    // The hint is the sensor's description followed by the key's text. The present hint already starts with
    // the description when the key is missing: it is left out of the default, so the hint never grows.
    void arpaHint(std::string_view name, std::string_view twin, std::string_view key, const std::string& description) {
        const TextTarget hint = control(name, TextPart::Hint);
        const auto present = m_t.text(hint);
        if (!present) return;
        std::string def = *present;
        // With the description "X " and the present hint "X targets" the default becomes
        // "targets", and the text below is again "X targets".
        if (!description.empty() && def.compare(0, description.size(), description) == 0) def.erase(0, description.size());
        const std::string text = description + read("ToolBar", key, def);
        m_t.setText(hint, text);
        if (m_t.text(control(twin, TextPart::Hint))) m_t.setText(control(twin, TextPart::Hint), text);
    }

    void arpaHints() {
        arpaHint("Arpa1Btn", "Arpa1Btn2", "h14", m_in.sensor_txt_8);
        arpaHint("Arpa2Btn", "Arpa2Btn2", "h15", m_in.sensor_txt_9);
    }

    void logHours() {
        const TextTarget list = control("cbLogHr");
        if (m_t.count(list) < 0) return;
        m_t.clear(list);
        for (int hour = 0; hour < 24; ++hour) {
            char text[8];
            std::snprintf(text, sizeof text, "%02d:00", hour);
            m_t.append(list, text);
        }
        m_t.select(list, 0);
    }

    // "to " and the station name when the name sorts after a single blank, else the key's text.
    [[nodiscard]] std::string stationEntry(const std::string& name, std::string_view key, std::string_view def) const {
        // An empty name and a single blank both give the key's text; "Bridge" gives "to Bridge".
        return name.compare(" ") > 0 ? "to " + name : read("MenuData", key, def);
    }

    void dataDirections() {
        const TextTarget list = control("rgDataData");
        if (m_t.count(list) < 0) return;
        m_t.clear(list);
        m_t.append(list, read("MenuData", "2a", "to file"));
        m_t.append(list, read("MenuData", "2b", "from file"));
        // An address counts as set from ten characters on. The second station is looked at only
        // when the first is set, so Delete lands at index 2, 3 or 4.
        if (m_in.tcp_adr_6.size() > 9) {
            m_t.append(list, stationEntry(m_in.export_id, "2c", "to 1"));
            if (m_in.tcp_adr_5.size() > 9) m_t.append(list, stationEntry(m_in.export_id2, "2cx", "to 2"));
        }
        m_t.append(list, read("MenuData", "2d", "Delete"));
        // Index 1 is "from file" in every case, because the optional stations are added behind it.
        m_t.select(list, 1);
    }

    // The hint names the unit now in use, so it depends on the current state as well as on the
    // language. The words come from LanguageTexts, not from the file, and buttons that do not
    // exist are skipped.
    void unitHints() {
        const std::string& metres = LanguageText("AuxText", "1");
        const std::string& miles = LanguageText("AuxText", "2");
        for (std::string_view name : {"btnBrgNm", "btnBrgNmB", "btnBrgNmX", "btnBrgNmY"})
            if (m_t.text(control(name, TextPart::Hint))) m_t.setText(control(name, TextPart::Hint), m_in.bearingMetres ? metres : miles);
        for (std::string_view name : {"btnEblNm", "btnEblNmX", "btnEblNmY"})
            if (m_t.text(control(name, TextPart::Hint))) m_t.setText(control(name, TextPart::Hint), m_in.eblMetres ? metres : miles);
    }

    // Works like unitHints, with the bearing and EBL buttons each following their own relative
    // flag.
    void trueRelativeHints() {
        const std::string& relative = LanguageText("AuxText", "34");
        const std::string& trueText = LanguageText("AuxText", "35");
        for (std::string_view name : {"btnBrgTrue", "btnBrgTrueX", "btnBrgTrueY"})
            if (m_t.text(control(name, TextPart::Hint))) m_t.setText(control(name, TextPart::Hint), m_in.bearingRelative ? relative : trueText);
        for (std::string_view name : {"btnEblTrue", "btnEblTrueX", "btnEblTrueY"})
            if (m_t.text(control(name, TextPart::Hint))) m_t.setText(control(name, TextPart::Hint), m_in.eblRelative ? relative : trueText);
    }

    void keyboardHelp() {
        const TextTarget list = control("F1Text");
        if (m_t.count(list) >= 0) {
            m_t.clear(list);
            // Keys 2 to 43 give 42 entries. A missing key still adds a "!" line, so the later
            // lines keep their positions.
            for (int n = 2; n <= 43; ++n) m_t.append(list, read("F1Text", std::to_string(n), "!"));
        }
        m_t.setHeight(control("F1Panel"), 44 * 16 - 7);
    }

    // Builds a date format that starts with a word from another window: the second entry of the
    // sort list, trimmed. The single quotes make the word literal, as its letters could otherwise
    // be read as format letters. The entry " Date " gives 'Date 'dd.MMM.yy.
    void copyDateFormat() {
        const auto entry = m_t.text({"TDbObj", "cmbSort", TextPart::Entry, 1});
        if (!entry) return;
        // Trims blanks and control characters at both ends. The unsigned cast matters for bytes of
        // 0x80 and above, which would be negative as signed char and be cut off as if they were
        // blanks. An all-blank entry ends with b equal to e and gives an empty word.
        std::size_t b = 0, e = entry->size();
        while (b < e && static_cast<unsigned char>((*entry)[b]) <= ' ') ++b;
        while (e > b && static_cast<unsigned char>((*entry)[e - 1]) <= ' ') --e;
        const TextTarget format = control("dtCopyFrom", TextPart::DisplayFormat);
        if (m_t.text(format)) m_t.setText(format, "'" + entry->substr(b, e - b) + " 'dd.MMM.yy");
    }

    // Appends to the list instead of replacing an entry, so it comes first only when its row
    // follows the clear and precedes the other appends.
    void trackTimeFirstEntry(const LanguageRow& row) {
        const TextTarget list{row.target.window, "cbTimeLast", TextPart::Entry, 0};
        if (m_t.count(list) < 0) return;
        const double value = m_in.tracks_hours_option_value;
        // The plural starts above 1, so 0.5 and 1 take the singular. The word is the window's own
        // field text, with the English word when that field does not exist.
        const std::string word =
            m_t.text({row.target.window, value > 1 ? "HoursText" : "HourText", TextPart::Field}).value_or(value > 1 ? "hours" : "hour");
        char text[64];
        std::snprintf(text, sizeof text, "%.1g ", value);
        m_t.append(list, text + word);
    }

    void setupPortCaption() {
        const TextTarget caption{"TSetupPort", "", TextPart::Caption};
        if (!m_t.text(caption)) return;
        // The default is "!" and not the present caption, which after an earlier run already ends
        // in the address part and would get it a second time. With the text "Ports" and
        // replication on, the caption reads "Ports (own IP:", the address, then ", replication)".
        m_t.setText(caption, read("SetupPort", "1", "!") + " (own IP:" + m_in.ownAddress +
                                 (m_in.routeReplication ? ", replication)" : ")"));
    }

    // Text and colours are set together in both branches, so a switch after wp_eta_curr has
    // changed brings both in line with the setting.
    void plannedSpeedButton() {
        const TextTarget button = control("btnWpSpd");
        if (!m_t.text(button)) return;
        if (m_in.wp_eta_curr) {
            m_t.setText(button, LanguageText("AuxText", "32"));
            m_t.setColours(button, m_in.plannedSpeedColours);
        } else {
            m_t.setText(button, LanguageText("AuxText", "31"));
            m_t.setColours(button, std::nullopt);
        }
    }

    void makeLineBreaks() {
        auto& texts = LanguageTexts();
        // Converts just the leading kLanguageTextLineBreakEntries entries, in place. Steps that
        // ran in earlier sections have read these texts unconverted.
        for (int i = 0; i < kLanguageTextLineBreakEntries; ++i)
            texts[static_cast<std::size_t>(i)] = WithLineBreaks(texts[static_cast<std::size_t>(i)]);
    }

    const os::IniFile* m_file;
    const LanguageSwitchInputs& m_in;
    LanguageTextTargets& m_t;
    std::map<std::string, int> m_remembered;
};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole program.
std::span<const std::string_view> LanguageSectionOrder() { return kSections; }

void RunLanguageSwitch(const os::IniFile* file, const LanguageSwitchInputs& inputs, LanguageTextTargets& targets) {
    Switch(file, inputs, targets).run();
}

// Takes the inputs from the settings as they are at the call, so collect them anew before each
// switch. The metres and relative flags, ownAddress and routeReplication are not set here and are
// left to the caller.
LanguageSwitchInputs CollectLanguageSwitchInputs() {
    namespace F = SettingsFields;
    const SettingsImage& s = settingsImage();
    const MainSettings& m = mainSettings();
    LanguageSwitchInputs in;
    in.targets_cpa_pos_all = m.targets_cpa_pos_all;
    in.ais_show_cpa = s.get(F::ais_show_cpa);
    in.wp_eta_curr = s.get(F::wp_eta_curr);
    in.ecdis_video_source = m.ecdis_video_source;
    // Only the first of the other video sources counts for the radar hint.
    in.other_video_source = m.other_video_source[0];
    in.export_id = m.export_id;
    in.export_id2 = m.export_id2;
    in.tcp_adr_5 = s.get(F::tcp_adr, 5);
    in.tcp_adr_6 = s.get(F::tcp_adr, 6);
    in.sensor_txt_8 = s.get(F::sensor_txt, 8);
    in.sensor_txt_9 = s.get(F::sensor_txt, 9);
    in.tracks_hours_option_value = m.tracks_hours_option_value;
    in.trackToRoute = settingsImage().get(PastTrackFields::TrackToRouteAllowed) != 0;
    in.plannedSpeedColours = UiColourScheme().AlertPairs[16];
    return in;
}

std::string LanguageFileName(std::string_view entry) {
    // The entry must be a bare name: "deutsch" gives "deutsch.lng", while an empty entry, "." or
    // "..", or one with a slash or backslash gives "english.lng". The result therefore holds no
    // path separator.
    const bool plain = !entry.empty() && entry.find_first_of("/\\") == std::string_view::npos && entry != "." && entry != "..";
    return plain ? std::string(entry) + ".lng" : std::string("english.lng");
}

}  // namespace orveld
