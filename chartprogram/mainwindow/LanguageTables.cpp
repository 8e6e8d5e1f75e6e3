// The rows of the language switch: one table per window, in reading order within each section. A window of a
// later issue gets its texts by existing with the control names used here; new texts are new rows.
#include "chartprogram/mainwindow/LanguageSwitch.h"

#include <array>

namespace orveld {

namespace {

using P = TextPart;
using K = RowKind;

// Row builders: a window's caption / hint / entry / column / field, read with the present text as default
// unless the kind says otherwise.
struct W {
    // Class name that each builder below copies into the target of its rows, so a table never
    // spells it per row. LanguageRow holds string views and owns no text: what is passed here, and
    // every section, key and control name, has to outlive the rows. String literals do.
    std::string_view window;
    // The three text parameters run section, key, control in every reading builder, and all are
    // string views, so the compiler accepts them in the wrong order. M.cap("Nmea", "8", "btnTide")
    // becomes section "Nmea", key "8", target {"TForm1", "btnTide", Caption, 0} and kind Read. No
    // fixed text and no source can be passed, so the kind has to be one that needs neither: Read
    // or ReadBang.
    constexpr LanguageRow cap(std::string_view s, std::string_view k, std::string_view c, K kind = K::Read) const {
        return {s, k, {window, c, P::Caption}, kind};
    }
    // The key is taken as written and no "h" is put before it. In "Nmea" and the Menu sections
    // hint keys mostly start with "h" next to a caption key of the same number, but "BtnHint",
    // "PanelHint" and "ReplayDlg" use bare numbers for hints, so the key has to be copied exactly
    // from the language file.
    constexpr LanguageRow hint(std::string_view s, std::string_view k, std::string_view c, K kind = K::Read) const {
        return {s, k, {window, c, P::Hint}, kind};
    }
    // An empty control name is what marks the window itself, so the Caption part then means the
    // window's title. A control name must therefore never be left empty by accident in cap(): the
    // row would overwrite the title.
    constexpr LanguageRow title(std::string_view s, std::string_view k, K kind = K::Read) const {
        return {s, k, {window, "", P::Caption}, kind};
    }
    // Rewrites entry i (counted from 0) in place, so the list keeps its length and order; lists
    // built from nothing use ListClear and append() instead. The index is given by hand and need
    // not follow the key's letter: in "MenuChart" key 1d is entry 3 and 1f is entry 4, so from
    // there on the entry is one behind the letter, down to 1v at entry 20.
    constexpr LanguageRow entry(std::string_view s, std::string_view k, std::string_view c, int i) const {
        return {s, k, {window, c, P::Entry, i}};
    }
    // Unlike the other reading builders this one also takes a fixed text, because grid columns
    // need all three forms: a plain read, ReadFixed with an English default (TAlarmDlg) and
    // SetFixed with no read at all (column 9 of TWpDlg). For SetFixed the key is passed as {}
    // since nothing is looked up. The index is the grid column counted from 0, which seldom equals
    // the key number.
    constexpr LanguageRow column(std::string_view s, std::string_view k, std::string_view c, int i, K kind = K::Read,
                                 std::string_view fixed = {}) const {
        return {s, k, {window, c, P::Column, i}, kind, fixed};
    }
    // The field's name travels in the control slot of the target; the Field part alone tells that
    // it is no control. The same word may be a field in two windows, as "ExportText" is in
    // TBrgList and TScreenDlg, because the window name is part of the target.
    constexpr LanguageRow field(std::string_view s, std::string_view k, std::string_view name, K kind = K::Read) const {
        return {s, k, {window, name, P::Field}, kind};
    }
    // The twin takes the first control's (new) caption or hint.
    constexpr LanguageRow copyCap(std::string_view s, std::string_view c, std::string_view from) const {
        // The receiving control comes first and the giving one second. The key and the fixed text
        // stay empty as no read takes place. The row copies what the source shows when it is
        // reached, so it has to stand after the row that sets the source: ckHide2 follows key 22
        // for ckHide. Placed before it, the twin would keep the former language until the next
        // switch.
        return {s, {}, {window, c, P::Caption}, K::CopyFrom, {}, {window, from, P::Caption}};
    }
    // Used for the second tool bar's buttons. It differs from reading the key twice, as "Nmea"
    // does for its panels: when a key is missing, a control that is read keeps its own hint,
    // whereas a copied twin takes over the hint of the first control. Source and target share the
    // builder's window; a copy between two windows is written out as a full row.
    constexpr LanguageRow copyHint(std::string_view s, std::string_view c, std::string_view from) const {
        return {s, {}, {window, c, P::Hint}, K::CopyFrom, {}, {window, from, P::Hint}};
    }
    // One index serves both lists, so the twins must have the same entries in the same order. In
    // "ToolBar" each copy directly follows the read of its entry: key 2b sets entry 1 of Daylight,
    // then entry 1 of Daylight2 is copied from it.
    constexpr LanguageRow copyEntry(std::string_view s, std::string_view c, std::string_view from, int i) const {
        return {s, {}, {window, c, P::Entry, i}, K::CopyFrom, {}, {window, from, P::Entry, i}};
    }
    // The value lands in target.index and its meaning depends on the kind: a position for
    // ListSelect, a number of visible rows for ListRows, unused for ListRemember, ListClear and
    // ListRestore. Remember and restore rows come in pairs around the rows that change the list.
    // "ToolBar" remembers Daylight and Daylight2 before it restores either, so the remembered
    // positions have to be kept per list, not in one shared variable.
    constexpr LanguageRow list(std::string_view s, K kind, std::string_view c, int value = 0) const {
        return {s, {}, {window, c, P::Entry, value}, kind};
    }
    // The row carries no position: an entry lands at the end of the list, so the row order is the
    // entry order. In cmbSetup key 2h stands between 2b and 2c and so becomes entry 2, and 2c
    // becomes entry 3; moving a row renumbers the entries behind it. An empty def means that a
    // missing key gives "!", so an entry is still added and the later positions stay right; 2h
    // gives "Load Charts" instead.
    constexpr LanguageRow append(std::string_view s, std::string_view k, std::string_view c, std::string_view def = {}) const {
        return {s, k, {window, c, P::Entry}, K::Append, def};
    }
    // The method name is stored in the fixed text and the argument in target.index, so a call row
    // can hold no other text. The control stays empty, which makes it a method of the window.
    // FillGrid of TWpDlg is the one call in these tables that passes a value other than the
    // default 0. Methods are found by name at run time, so renaming one in its window needs the
    // same change here.
    constexpr LanguageRow call(std::string_view s, std::string_view method, K kind = K::Call, int argument = 0) const {
        return {s, {}, {window, "", P::Caption, argument}, kind, method};
    }
    // The enum value is stored as an integer in target.index, and the switch has to cast it back
    // to LanguageStep. The row only says when the step runs and for which window; which keys,
    // settings and controls it uses is fixed in the step. A step may reach beyond its own window,
    // as CopyDateFormat in the TDbObj table does.
    constexpr LanguageRow step(std::string_view s, LanguageStep st) const {
        return {s, {}, {window, "", P::Caption, static_cast<int>(st)}, K::Step};
    }
};

// --- LanguageTexts -------------------------------------------------------------------------------------------

constexpr LanguageRow text(std::string_view s, std::string_view k, K kind = K::ReadBang, std::string_view fixed = {}) {
    // These rows have no control: section and key together are the name under which the text is
    // kept, so the same key number can be used in several sections. The default kind is ReadBang,
    // so a key the file lacks shows up as "!" instead of leaving a text of the former language.
    // The fixed text has an effect only when ReadFixed is passed with it.
    return {s, k, {kLanguageTextsWindow, "", P::Caption}, kind, fixed};
}

// Three kinds of default meet here: ArpaDlg 1a to 1c keep their present text, most others fall
// back to "!", and the rows with ReadFixed fall back to English. PraduSync 8 and 9 are the two
// halves of one sentence, so a change to one has to fit the other. BtnHint 23 is read again in the
// main window's table as the hint of btnRtDng, there with the present hint as default. AuxText has
// no row for 30.
constexpr auto kLanguageTextRows = std::to_array<LanguageRow>({
    text("ArpaDlg", "1a", K::Read), text("ArpaDlg", "1b", K::Read), text("ArpaDlg", "1c", K::Read),
    text("BtnHint", "23"), text("BtnHint", "23b"),
    text("ListDlg", "10a", K::ReadFixed, "modified"), text("ListDlg", "10b", K::ReadFixed, "map center"),
    text("PraduSync", "1", K::ReadFixed, "A chart update has been received, apply it now?"),
    text("PraduSync", "2", K::ReadFixed, "Charts may be unavailable for several minutes."),
    text("PraduSync", "3", K::ReadFixed, "Update now"),
    text("PraduSync", "4", K::ReadFixed, "Wait 1 hour"),
    text("PraduSync", "5", K::ReadFixed, "Charts are being updated. All chart related functions are unavailable."),
    text("PraduSync", "6", K::ReadFixed, "Anti grounding alarm is disabled!"),
    text("PraduSync", "7", K::ReadFixed, "The chart update will begin shortly, please wait."),
    text("PraduSync", "8", K::ReadFixed, "Charts are being chekced for updates, making this function unavailable right"),
    text("PraduSync", "9", K::ReadFixed, "now. Please try again in a couple of minutes."),
    text("Notice", "1"), text("Notice", "2"), text("Notice", "3"), text("Notice", "4"), text("Notice", "5"),
    text("Notice", "6"),
    text("AuxText", "1"), text("AuxText", "2"), text("AuxText", "3"), text("AuxText", "4"), text("AuxText", "5"),
    text("AuxText", "6"), text("AuxText", "7"), text("AuxText", "8"), text("AuxText", "9"), text("AuxText", "10"),
    text("AuxText", "11"), text("AuxText", "12"), text("AuxText", "13"), text("AuxText", "14"),
    text("AuxText", "15"), text("AuxText", "16"), text("AuxText", "17"), text("AuxText", "18"),
    text("AuxText", "19"), text("AuxText", "20"), text("AuxText", "21"), text("AuxText", "22"),
    text("AuxText", "23"), text("AuxText", "24"), text("AuxText", "25"), text("AuxText", "26"),
    text("AuxText", "27"), text("AuxText", "28"), text("AuxText", "29"), text("AuxText", "31"),
    text("AuxText", "32"), text("AuxText", "33"), text("AuxText", "34"), text("AuxText", "35"),
    text("AuxText", "36"), text("AuxText", "37"), text("AuxText", "38"), text("AuxText", "39"),
    text("AuxText", "40", K::ReadFixed, "The route has been saved as"),
    text("AuxText", "41", K::ReadFixed, "The route has been imported as"),
    text("AuxText", "42", K::ReadFixed, "No valid routes were found to import in "),
});

// --- the main window --------------------------------------------------------------------------------------------

constexpr W M{"TForm1"};

// Steps stand where their inputs are ready. CpaPosSelection follows the three entries of cmbCpaPos
// and sets the position from the settings, so that list needs no remember and restore pair, unlike
// cmbSafeHazards. UnitHints and TrueRelativeHints can use the AuxText entries because the
// LanguageTexts table comes first and its rows of that section have run. cmbSetup and cmbAux are
// emptied, filled and put back to position 0, so a former selection is dropped. PlannedSpeedButton
// waits for the last pseudo section.
constexpr auto kMainRows = std::to_array<LanguageRow>({
    // PopUps
    M.hint("PopUps", "h1", "OffsetPanel"), M.hint("PopUps", "h2", "pnDR"), M.hint("PopUps", "h3", "EtaPanel"),
    M.hint("PopUps", "h4", "edCross"), M.hint("PopUps", "h5", "CpaPanel"),
    // Nmea
    M.hint("Nmea", "1", "GpsPanel"), M.hint("Nmea", "1", "GpsPanelX"), M.cap("Nmea", "2", "ckHideX"),
    M.hint("Nmea", "h2", "ckHideX"), M.hint("Nmea", "h1", "iKnobEBL"), M.hint("Nmea", "h3", "CursPanel"),
    M.hint("Nmea", "h3", "CursPanelB"), M.hint("Nmea", "h3", "CursPanelX"), M.hint("Nmea", "h3", "CursPanelY"),
    M.hint("Nmea", "h4", "BrgPanel"), M.hint("Nmea", "h4", "BrgPanelX"), M.hint("Nmea", "h4", "BrgPanelY"),
    M.hint("Nmea", "h3", "SlavePanel"), M.cap("Nmea", "4", "txCursor"), M.cap("Nmea", "4", "txCursor2"),
    M.cap("Nmea", "4", "txCursor3"), M.hint("Nmea", "h5", "btnPosition"), M.hint("Nmea", "h6", "btnBrgNm"),
    M.hint("Nmea", "h6", "btnBrgNmB"), M.hint("Nmea", "h6", "btnBrgNmX"), M.hint("Nmea", "h6", "btnBrgNmY"),
    M.hint("Nmea", "h6", "btnVRM1"), M.hint("Nmea", "h6", "btnVRM2"), M.hint("Nmea", "h7", "DepthPanel"),
    M.cap("Nmea", "8", "btnTide"), M.hint("Nmea", "h8", "btnTide"), M.cap("Nmea", "9", "txWind"),
    M.hint("Nmea", "h9", "WindPanel"), M.hint("Nmea", "h11", "udMiniSpeed"), M.hint("Nmea", "h11", "edMiniSpeed"),
    M.hint("Nmea", "h12", "Notice"), M.cap("Nmea", "13", "txAlert"), M.cap("Nmea", "14", "btnAlert"),
    M.hint("Nmea", "h14", "btnAlert"), M.hint("Nmea", "h15", "iOdometer1"),
    // ToolBar
    M.hint("ToolBar", "h1", "ExitBtn"), M.copyHint("ToolBar", "ExitBtn2", "ExitBtn"),
    M.hint("ToolBar", "h2", "Daylight"), M.copyHint("ToolBar", "Daylight2", "Daylight"),
    M.list("ToolBar", K::ListRemember, "Daylight"), M.list("ToolBar", K::ListRemember, "Daylight2"),
    M.entry("ToolBar", "2a", "Daylight", 0), M.copyEntry("ToolBar", "Daylight2", "Daylight", 0),
    M.entry("ToolBar", "2b", "Daylight", 1), M.copyEntry("ToolBar", "Daylight2", "Daylight", 1),
    M.entry("ToolBar", "2c", "Daylight", 2), M.copyEntry("ToolBar", "Daylight2", "Daylight", 2),
    M.list("ToolBar", K::ListRestore, "Daylight"), M.list("ToolBar", K::ListRestore, "Daylight2"),
    M.hint("ToolBar", "h3", "DispMode"), M.copyHint("ToolBar", "DispMode2", "DispMode"),
    M.list("ToolBar", K::ListRemember, "DispMode"), M.list("ToolBar", K::ListRemember, "DispMode2"),
    M.entry("ToolBar", "3a", "DispMode", 0), M.copyEntry("ToolBar", "DispMode2", "DispMode", 0),
    M.entry("ToolBar", "3b", "DispMode", 1), M.copyEntry("ToolBar", "DispMode2", "DispMode", 1),
    M.entry("ToolBar", "3c", "DispMode", 2), M.copyEntry("ToolBar", "DispMode2", "DispMode", 2),
    M.entry("ToolBar", "3d", "DispMode", 3), M.copyEntry("ToolBar", "DispMode2", "DispMode", 3),
    M.entry("ToolBar", "3e", "DispMode", 4), M.copyEntry("ToolBar", "DispMode2", "DispMode", 4),
    M.list("ToolBar", K::ListRestore, "DispMode"), M.list("ToolBar", K::ListRestore, "DispMode2"),
    M.hint("ToolBar", "h4", "StdBtn"), M.copyHint("ToolBar", "StdBtnX", "StdBtn"), M.copyHint("ToolBar", "StdBtn2", "StdBtn"),
    M.hint("ToolBar", "h5", "UserBtn"), M.copyHint("ToolBar", "UserBtn2", "UserBtn"),
    M.hint("ToolBar", "h6", "WeatherBtn"), M.copyHint("ToolBar", "WeatherBtn2", "WeatherBtn"),
    M.step("ToolBar", LanguageStep::RadarButtonHint),
    M.hint("ToolBar", "h8", "ZoomInBtn"), M.copyHint("ToolBar", "ZoomInBtn2", "ZoomInBtn"),
    M.hint("ToolBar", "h9", "ZoomPanel"), M.copyHint("ToolBar", "ZoomPanel2", "ZoomPanel"),
    M.hint("ToolBar", "h10", "ZoomOutBtn"), M.copyHint("ToolBar", "ZoomOutBtn2", "ZoomOutBtn"),
    M.hint("ToolBar", "hW", "Wbtn"), M.copyHint("ToolBar", "Wbtn2", "Wbtn"),
    M.hint("ToolBar", "hA", "Abtn"), M.copyHint("ToolBar", "Abtn2", "Abtn"),
    M.hint("ToolBar", "hB", "Bbtn"), M.copyHint("ToolBar", "Bbtn2", "Bbtn"),
    M.hint("ToolBar", "hC", "Cbtn"), M.copyHint("ToolBar", "Cbtn2", "Cbtn"),
    M.hint("ToolBar", "hD", "Dbtn"), M.copyHint("ToolBar", "Dbtn2", "Dbtn"),
    M.hint("ToolBar", "hE", "Ebtn"), M.copyHint("ToolBar", "Ebtn2", "Ebtn"),
    M.hint("ToolBar", "hF", "Fbtn"), M.copyHint("ToolBar", "Fbtn2", "Fbtn"),
    M.hint("ToolBar", "hG", "Gbtn"), M.copyHint("ToolBar", "Gbtn2", "Gbtn"),
    M.hint("ToolBar", "h11", "AutoBtn"), M.copyHint("ToolBar", "AutoBtn2", "AutoBtn"),
    M.hint("ToolBar", "h12", "QueryBtn"), M.copyHint("ToolBar", "QueryBtn2", "QueryBtn"),
    M.hint("ToolBar", "h13", "BearingBtn"), M.copyHint("ToolBar", "BearingBtn2", "BearingBtn"),
    M.step("ToolBar", LanguageStep::ArpaButtonHints),
    M.hint("ToolBar", "h16", "AisBtn"), M.copyHint("ToolBar", "AisBtn2", "AisBtn"),
    M.hint("ToolBar", "h17", "EventMarkBtn"), M.copyHint("ToolBar", "EventMarkBtn2", "EventMarkBtn"),
    M.hint("ToolBar", "h18", "RouteBtn"), M.copyHint("ToolBar", "RouteBtn2", "RouteBtn"),
    M.hint("ToolBar", "h19", "TrackBtn"), M.copyHint("ToolBar", "TrackBtn2", "TrackBtn"),
    M.hint("ToolBar", "h20", "SymbolBtn"), M.copyHint("ToolBar", "SymbolBtn2", "SymbolBtn"),
    M.hint("ToolBar", "h21", "ToolBtn"), M.copyHint("ToolBar", "ToolBtn2", "ToolBtn"),
    M.cap("ToolBar", "22", "ckHide"), M.copyCap("ToolBar", "ckHide2", "ckHide"),
    M.hint("ToolBar", "h22", "ckHide"), M.copyHint("ToolBar", "ckHide2", "ckHide"),
    M.hint("ToolBar", "h23", "ConningBtn"), M.copyHint("ToolBar", "ConningBtn2", "ConningBtn"),
    M.hint("ToolBar", "h24", "CalcBtn"), M.copyHint("ToolBar", "CalcBtn2", "CalcBtn"),
    // MenuAis
    M.cap("MenuAis", "0", "TabAis"), M.cap("MenuAis", "1", "txAisRange"), M.cap("MenuAis", "2", "gbAis"),
    M.hint("MenuAis", "h1", "cmbAisRange"), M.cap("MenuAis", "3", "txAisActive"), M.hint("MenuAis", "h3", "cmbAisActive"),
    M.cap("MenuAis", "4", "ckAisClassB"), M.hint("MenuAis", "h4", "ckAisClassB"), M.cap("MenuAis", "17", "txAisClassBMore"),
    M.cap("MenuAis", "5", "ckAisRelCrs"), M.hint("MenuAis", "h5", "ckAisRelCrs"), M.cap("MenuAis", "6", "gbAisLost"),
    M.cap("MenuAis", "7", "txAisDist"), M.cap("MenuAis", "8", "ckLostAlarm"), M.cap("MenuAis", "15", "txCpaPos"),
    M.hint("MenuAis", "h15", "cmbCpaPos"), M.entry("MenuAis", "15a", "cmbCpaPos", 0),
    M.entry("MenuAis", "15b", "cmbCpaPos", 1), M.entry("MenuAis", "15c", "cmbCpaPos", 2),
    M.step("MenuAis", LanguageStep::CpaPosSelection),
    M.cap("MenuAis", "16", "ckAssRadarShow"), M.hint("MenuAis", "h16", "ckAssRadarShow"),
    M.cap("MenuAis", "18", "ckShowAtoN"), M.hint("MenuAis", "h18", "ckShowAtoN"), M.cap("MenuAis", "19", "ckShowSART"),
    M.hint("MenuAis", "h19", "ckShowSART"), M.cap("MenuAis", "20", "ckTargetNames"),
    M.hint("MenuAis", "h20", "ckTargetNames"), M.hint("MenuAis", "h21", "cmbAisTrack"),
    // MenuSafety
    M.cap("MenuSafety", "1", "TabSafety"), M.cap("MenuSafety", "2", "gbContours"), M.hint("MenuSafety", "h3", "cbSafety"),
    M.hint("MenuSafety", "h4", "cbShallowCont"), M.hint("MenuSafety", "h5", "cbDeepCont"),
    M.cap("MenuSafety", "6", "gbAntiGrounding"), M.hint("MenuSafety", "h7", "cbFwd"), M.hint("MenuSafety", "h8", "cbSector"),
    M.cap("MenuSafety", "9", "gbSafeHazards"), M.list("MenuSafety", K::ListRemember, "cmbSafeHazards"),
    M.entry("MenuSafety", "9a", "cmbSafeHazards", 0), M.entry("MenuSafety", "9b", "cmbSafeHazards", 1),
    M.entry("MenuSafety", "9c", "cmbSafeHazards", 2), M.list("MenuSafety", K::ListRestore, "cmbSafeHazards"),
    M.hint("MenuSafety", "h9", "cmbSafeHazards"), M.cap("MenuSafety", "11", "gbSetupAlarm"),
    M.cap("MenuSafety", "12", "ckAlarmWp"), M.hint("MenuSafety", "h12", "ckAlarmWp"),
    M.cap("MenuSafety", "13", "ckWorldCheck"), M.hint("MenuSafety", "h13", "ckWorldCheck"),
    M.cap("MenuSafety", "17", "ckNoAlarm"), M.hint("MenuSafety", "h17", "ckNoAlarm"),
    M.cap("MenuSafety", "21", "ckCamera"), M.hint("MenuSafety", "h21", "ckCamera"),
    M.cap("MenuSafety", "22", "ckSpesAreWarn"), M.hint("MenuSafety", "h22", "ckSpesAreWarn"),
    // MenuLog
    M.cap("MenuLog", "1", "TabLog"), M.cap("MenuLog", "2", "gbLogFile"), M.cap("MenuLog", "21", "gbLogData"),
    M.cap("MenuLog", "22", "btnLogLog"), M.hint("MenuLog", "h22", "btnLogLog"), M.cap("MenuLog", "23", "btnLogDetail"),
    M.hint("MenuLog", "h23", "btnLogDetail"), M.cap("MenuLog", "24", "btnLogNoon"), M.hint("MenuLog", "h24", "btnLogNoon"),
    M.cap("MenuLog", "3", "gbHistory"), M.cap("MenuLog", "31", "btnReplay"), M.hint("MenuLog", "h31", "btnReplay"),
    M.cap("MenuLog", "4", "gbAisData"), M.cap("MenuLog", "41", "btnAisDb"), M.hint("MenuLog", "h41", "btnAisDb"),
    M.cap("MenuLog", "7", "btnScreenshots"), M.hint("MenuLog", "h7", "btnScreenshots"),
    M.cap("MenuLog", "6", "btn12hENC"), M.hint("MenuLog", "h6", "btn12hENC"), M.step("MenuLog", LanguageStep::LogHourList),
    // MenuBoat
    M.cap("MenuBoat", "1", "TabBoat"), M.cap("MenuBoat", "2", "txBoatOff"), M.hint("MenuBoat", "h2", "tbBoatOff"),
    M.cap("MenuBoat", "3", "txBoatSens"), M.hint("MenuBoat", "h3", "tbBoatSens"), M.cap("MenuBoat", "4", "gbBoatVector"),
    M.hint("MenuBoat", "h4", "gbBoatVector"), M.cap("MenuBoat", "7", "txBoatVector"), M.hint("MenuBoat", "h7", "cbBoatVector"),
    M.cap("MenuBoat", "8", "ckShipsign"), M.cap("MenuBoat", "9", "ckShipoutline"), M.cap("MenuBoat", "10", "ckCurvedVector"),
    M.hint("MenuBoat", "h10", "ckCurvedVector"), M.cap("MenuBoat", "9c", "ckRouteActivate"),
    M.hint("MenuBoat", "h9c", "ckRouteActivate"), M.cap("MenuBoat", "11", "txWheelover"),
    // MenuChart (there is no key 1e)
    M.cap("MenuChart", "1", "TabChart"), M.entry("MenuChart", "1a", "cklChart", 0), M.entry("MenuChart", "1b", "cklChart", 1),
    M.entry("MenuChart", "1c", "cklChart", 2), M.entry("MenuChart", "1d", "cklChart", 3),
    M.entry("MenuChart", "1f", "cklChart", 4), M.entry("MenuChart", "1g", "cklChart", 5),
    M.entry("MenuChart", "1h", "cklChart", 6), M.entry("MenuChart", "1i", "cklChart", 7),
    M.entry("MenuChart", "1j", "cklChart", 8), M.entry("MenuChart", "1k", "cklChart", 9),
    M.entry("MenuChart", "1l", "cklChart", 10), M.entry("MenuChart", "1m", "cklChart", 11),
    M.entry("MenuChart", "1n", "cklChart", 12), M.entry("MenuChart", "1o", "cklChart", 13),
    M.entry("MenuChart", "1p", "cklChart", 14), M.entry("MenuChart", "1q", "cklChart", 15),
    M.entry("MenuChart", "1r", "cklChart", 16), M.entry("MenuChart", "1s", "cklChart", 17),
    M.entry("MenuChart", "1t", "cklChart", 18), M.entry("MenuChart", "1u", "cklChart", 19),
    M.entry("MenuChart", "1v", "cklChart", 20), M.hint("MenuChart", "h1", "cklChart"), M.hint("MenuChart", "h2", "pnUser"),
    M.hint("MenuChart", "h3", "btnS52"), M.hint("MenuChart", "h4", "btnInt1"), M.hint("MenuChart", "h5", "udXfact"),
    M.hint("MenuChart", "h6", "btnLegend"), M.cap("MenuChart", "7", "btnSupData"), M.hint("MenuChart", "h7", "btnSupData"),
    M.cap("MenuChart", "9", "btnChartMore"), M.hint("MenuChart", "h9", "btnChartMore"),
    // MenuSetup
    M.cap("MenuSetup", "1", "TabSetup"), M.list("MenuSetup", K::ListClear, "cmbSetup"),
    M.append("MenuSetup", "2a", "cmbSetup"), M.append("MenuSetup", "2b", "cmbSetup"),
    M.append("MenuSetup", "2h", "cmbSetup", "Load Charts"), M.append("MenuSetup", "2c", "cmbSetup"),
    M.append("MenuSetup", "2d", "cmbSetup"), M.append("MenuSetup", "2e", "cmbSetup"), M.append("MenuSetup", "2f", "cmbSetup"),
    M.append("MenuSetup", "2g", "cmbSetup"), M.list("MenuSetup", K::ListRows, "cmbSetup", 8),
    M.list("MenuSetup", K::ListSelect, "cmbSetup", 0), M.list("MenuSetup", K::ListClear, "cmbAux"),
    M.append("MenuSetup", "5a", "cmbAux"), M.append("MenuSetup", "5b", "cmbAux"), M.append("MenuSetup", "5c", "cmbAux"),
    M.append("MenuSetup", "5d", "cmbAux"), {"MenuSetup", {}, {"TForm1", "cmbAux", P::Entry}, K::AppendFixed, "Export DB Status"},
    M.list("MenuSetup", K::ListRows, "cmbAux", 6), M.list("MenuSetup", K::ListSelect, "cmbAux", 0),
    M.cap("MenuSetup", "7", "txDraught"), M.hint("MenuSetup", "h7", "txDraught"), M.hint("MenuSetup", "h7", "edDraught"),
    M.hint("MenuSetup", "h7", "udDraught"), M.hint("MenuSetup", "h3", "edTimeZone"), M.hint("MenuSetup", "h3", "udTimeZone"),
    M.hint("MenuSetup", "h4", "cmbLanguage"), M.cap("MenuSetup", "9", "btnNmeaData"), M.cap("MenuSetup", "10", "btnPosOffset"),
    M.cap("MenuSetup", "6", "ckHints"), M.hint("MenuSetup", "h6", "ckHints"), M.cap("MenuSetup", "8", "txAlarmVolume"),
    M.hint("MenuSetup", "h8", "tbAlarmVolume"), M.cap("MenuSetup", "11", "ckScrollWheel"),
    M.hint("MenuSetup", "h11", "ckScrollWheel"),
    // MenuData
    M.cap("MenuData", "1", "TabData"), M.hint("MenuData", "h2", "rgDataData"), M.step("MenuData", LanguageStep::DataDirectionList),
    M.cap("MenuData", "3", "btnDataInfo"), M.hint("MenuData", "h3", "btnDataInfo"), M.cap("MenuData", "5", "gbDataSelection"),
    M.hint("MenuData", "h5", "gbDataSelection"), M.cap("MenuData", "5a", "rbDataAll"), M.cap("MenuData", "5b", "rbDataShown"),
    M.cap("MenuData", "5c", "ckDataArea"), M.cap("MenuData", "5d", "ckOldFormat"), M.hint("MenuData", "h6", "cklDataCopy"),
    M.entry("MenuData", "6a", "cklDataCopy", 0), M.entry("MenuData", "6b", "cklDataCopy", 1),
    M.entry("MenuData", "6c", "cklDataCopy", 2), M.entry("MenuData", "6d", "cklDataCopy", 3),
    M.cap("MenuData", "7", "btnDataExecute"), M.hint("MenuData", "h7", "btnDataExecute"),
    // BtnHint
    M.hint("BtnHint", "1", "btnPosLine"), M.hint("BtnHint", "2", "btnCurrent1"), M.hint("BtnHint", "3", "btnCurrent2"),
    M.hint("BtnHint", "4", "btnLine"), M.hint("BtnHint", "5", "btnPoly"), M.hint("BtnHint", "6", "btnCircle"),
    M.hint("BtnHint", "7", "btnRect"), M.hint("BtnHint", "8", "btnLiRed"), M.hint("BtnHint", "9", "btnPrintRt"),
    M.hint("BtnHint", "10", "btnAddRt"), M.step("BtnHint", LanguageStep::PickRouteHint), M.hint("BtnHint", "12", "btnDelRt"),
    M.hint("BtnHint", "12", "btnSyDel"), M.hint("BtnHint", "12", "btnLiDel"), M.hint("BtnHint", "13", "btnChangeRt"),
    M.hint("BtnHint", "14", "btnDrawRt"), M.hint("BtnHint", "15", "btnRtOk"), M.hint("BtnHint", "15", "btnSyOk"),
    M.hint("BtnHint", "15", "btnLiOk"), M.hint("BtnHint", "16", "LineBar"), M.hint("BtnHint", "17", "btnLiDraw"),
    M.hint("BtnHint", "18", "SymbBar"), M.hint("BtnHint", "19", "btnSyEdit"), M.hint("BtnHint", "20", "btnSyDraw"),
    M.hint("BtnHint", "21", "btnSar"), M.hint("BtnHint", "22", "btnCopyRt"), M.hint("BtnHint", "23", "btnRtDng"),
    M.hint("BtnHint", "24", "btnR1"), M.hint("BtnHint", "25", "btnR2"), M.hint("BtnHint", "26", "btnRx"),
    M.hint("BtnHint", "27", "btnLiEdit"), M.hint("BtnHint", "28", "btnCalcRt"), M.hint("BtnHint", "29", "btnDrawPlusRt"),
    M.hint("BtnHint", "30", "btnLiList", K::ReadBang), M.hint("BtnHint", "31", "btnCRoutes", K::ReadBang),
    M.hint("BtnHint", "32", "btnActivate", K::ReadBang), M.hint("BtnHint", "33", "btnRtIndex", K::ReadBang),
    M.hint("BtnHint", "34", "btnRtBack", K::ReadBang), M.hint("BtnHint", "35", "btnRtUndo", K::ReadBang),
    // PanelHint
    M.hint("PanelHint", "1", "WpPanel"), M.hint("PanelHint", "2", "boxETA"), M.hint("PanelHint", "4", "boxCTS"),
    M.hint("PanelHint", "4", "boxCTSX"), M.hint("PanelHint", "5", "btnWpEta"), M.hint("PanelHint", "6", "btnWpSpd"),
    // AuxText (the texts themselves are LanguageTexts rows) and F1Text
    M.step("AuxText", LanguageStep::UnitHints), M.step("AuxText", LanguageStep::TrueRelativeHints),
    M.cap("F1Text", "1", "gbF1"), M.step("F1Text", LanguageStep::KeyboardHelp),
    M.step(kAfterSwitchSection, LanguageStep::PlannedSpeedButton),
});

// --- the other windows ------------------------------------------------------------------------------------------

constexpr W Arpa{"TArpaDlg"};
// The section is shared with LanguageTexts, which takes keys 1a to 1c; this table begins at 2. Key
// 2 is a hint although it has no "h", btnAis gets only a hint and btnOwn only a caption. Every row
// is a plain read, so a key the file lacks leaves that control in the language it had.
constexpr auto kArpaRows = std::to_array<LanguageRow>({
    Arpa.hint("ArpaDlg", "2", "edArpaId"), Arpa.cap("ArpaDlg", "3", "ckActive"), Arpa.hint("ArpaDlg", "h3", "ckActive"),
    Arpa.cap("ArpaDlg", "4", "Save"), Arpa.hint("ArpaDlg", "h4", "Save"), Arpa.cap("ArpaDlg", "5", "Delete"),
    Arpa.hint("ArpaDlg", "h5", "Delete"), Arpa.cap("ArpaDlg", "6", "ckCPA"), Arpa.hint("ArpaDlg", "h6", "ckCPA"),
    Arpa.cap("ArpaDlg", "7", "btnMess"), Arpa.hint("ArpaDlg", "h7", "btnMess"), Arpa.hint("ArpaDlg", "h8", "btnAis"),
    Arpa.cap("ArpaDlg", "9", "btnOK"), Arpa.hint("ArpaDlg", "h9", "btnOK"), Arpa.cap("ArpaDlg", "10", "btnOwn"),
});

// The class name is spelled again in kTables and in each row written out in full, such as the copy
// of btnImport into the bearing list. All of these have to agree, since the window is looked up by
// this text and a wrong name merely makes the row do nothing.
constexpr W Obj{"TDbObj"};
// The sort and search entries come before the two rows that depend on them.
// UpdateSortSearchControls runs only while the window is visible and then finds the new entries.
// CopyDateFormat takes entry 1 of cmbSort, which is key 8b, and puts it as quoted literal text
// before the date pattern: with "Date" in 8b the format becomes 'Date 'dd.MMM.yy. Reordering
// cmbSort would therefore also change the main window's date picker.
constexpr auto kDbObjRows = std::to_array<LanguageRow>({
    Obj.title("ListDlg", "1"), Obj.cap("ListDlg", "2", "btnRetour"), Obj.cap("ListDlg", "3", "rbSort"),
    Obj.cap("ListDlg", "4", "rbSearch"), Obj.cap("ListDlg", "5", "btnSelect"), Obj.cap("ListDlg", "6", "btnImport"),
    Obj.cap("ListDlg", "7", "btnExport"), Obj.entry("ListDlg", "8a", "cmbSort", 0), Obj.entry("ListDlg", "8b", "cmbSort", 1),
    Obj.entry("ListDlg", "8c", "cmbSort", 2), Obj.entry("ListDlg", "8d", "cmbSort", 3), Obj.entry("ListDlg", "8e", "cmbSort", 4),
    Obj.entry("ListDlg", "9a", "cmbSearch", 0), Obj.entry("ListDlg", "9b", "cmbSearch", 1),
    Obj.entry("ListDlg", "9c", "cmbSearch", 2), Obj.entry("ListDlg", "9d", "cmbSearch", 3),
    Obj.entry("ListDlg", "9e", "cmbSearch", 4), Obj.call("ListDlg", "UpdateSortSearchControls", K::CallIfVisible),
    // The main window's date picker takes the sort list's second entry.
    Obj.step("ListDlg", LanguageStep::CopyDateFormat),
});

constexpr W Pos{"TPositionDlg"};
// The title falls back to "!" here, not to the present title as in most windows, so a file without
// this key visibly marks the window.
constexpr auto kPositionRows = std::to_array<LanguageRow>({Pos.title("PosDlg", "1", K::ReadBang)});

constexpr W Query{"TQueryDlg"};
// The copy into AddPictureText has to follow key 6, since it takes the caption FileBtn has just
// been given. It is written out in full because it goes from a Caption to a Field, and the copy
// builders keep the same part on both sides. The other text, ShowPictureText, has a key of its
// own, 6b. FormShow is placed in the last pseudo section, so a visible window refreshes itself
// when all texts of the pass are set.
constexpr auto kQueryRows = std::to_array<LanguageRow>({
    Query.hint("QueryDlg", "1", "Text"), Query.hint("QueryDlg", "2", "ObjInfo"), Query.cap("QueryDlg", "3", "QueryBtn"),
    Query.cap("QueryDlg", "4", "ckWarning"), Query.cap("QueryDlg", "5", "rbMinutes"), Query.cap("QueryDlg", "6", "FileBtn"),
    {"QueryDlg", {}, {"TQueryDlg", "AddPictureText", P::Field}, K::CopyFrom, {}, {"TQueryDlg", "FileBtn", P::Caption}},
    Query.field("QueryDlg", "6b", "ShowPictureText"), Query.cap("QueryDlg", "7", "txName"),
    Query.call(kAfterSwitchSection, "FormShow", K::CallIfVisible),
});

constexpr W Pic{"TObjPic"};
// The key belongs to the "QueryDlg" section, next to 6 and 6b, but the button sits in another
// window. As tables are kept per window, it needs its own table; putting the row among the
// TQueryDlg rows would look for the button in the wrong window only if the target were changed
// too.
constexpr auto kObjPicRows = std::to_array<LanguageRow>({Pic.cap("QueryDlg", "6c", "ButtonRemovePic")});

constexpr W Sim{"TSimDlg"};
// Keys 1 to 6 are plain reads and no row depends on another, so their order is free.
constexpr auto kSimRows = std::to_array<LanguageRow>({
    Sim.title("SimDlg", "1"), Sim.cap("SimDlg", "2", "txTop"), Sim.cap("SimDlg", "3", "txCourse"),
    Sim.cap("SimDlg", "4", "txSpeed"), Sim.cap("SimDlg", "5", "txAge"), Sim.cap("SimDlg", "6", "CancelBtn"),
});

constexpr W Symb{"TSymbDlg"};
// Keys 14a to 14f fill entries 0 to 5 of cklSelObjColor in place, so the list must already have
// its six entries in this order. Only the caption and hint of ckShowDate fall back to "!"; the
// rest keep their present text. Key 13 stands after 15, which is harmless as no row here uses the
// result of another.
constexpr auto kSymbolRows = std::to_array<LanguageRow>({
    Symb.title("SymbolDlg", "1"), Symb.cap("SymbolDlg", "2", "gbSelection"), Symb.hint("SymbolDlg", "h2", "gbSelection"),
    Symb.cap("SymbolDlg", "3", "txFrom"), Symb.cap("SymbolDlg", "4", "txTo"), Symb.cap("SymbolDlg", "5", "txAfter"),
    Symb.cap("SymbolDlg", "6", "txSelect"), Symb.hint("SymbolDlg", "h7", "btnSelect"), Symb.hint("SymbolDlg", "h8", "btnPrint"),
    Symb.cap("SymbolDlg", "9", "btnEditSymb"), Symb.hint("SymbolDlg", "h9", "btnEditSymb"),
    Symb.cap("SymbolDlg", "10", "btnEditLine"), Symb.hint("SymbolDlg", "h10", "btnEditLine"),
    Symb.cap("SymbolDlg", "11", "btnShow"), Symb.hint("SymbolDlg", "h11", "btnShow"), Symb.cap("SymbolDlg", "12", "btnHide"),
    Symb.hint("SymbolDlg", "h12", "btnHide"), Symb.entry("SymbolDlg", "14a", "cklSelObjColor", 0),
    Symb.entry("SymbolDlg", "14b", "cklSelObjColor", 1), Symb.entry("SymbolDlg", "14c", "cklSelObjColor", 2),
    Symb.entry("SymbolDlg", "14d", "cklSelObjColor", 3), Symb.entry("SymbolDlg", "14e", "cklSelObjColor", 4),
    Symb.entry("SymbolDlg", "14f", "cklSelObjColor", 5), Symb.cap("SymbolDlg", "15", "ckShowDate", K::ReadBang),
    Symb.hint("SymbolDlg", "h15", "ckShowDate", K::ReadBang), Symb.cap("SymbolDlg", "13", "ckAll"),
});

constexpr W Track{"TTrackDlg"};
// cbTimeLast is rebuilt in a strict order. Its position is remembered before the clear, which
// would lose it. HourText and HoursText are read before TrackTimeFirstEntry, which needs the unit
// word for entry 0: an option value of 1.0 prints as "1" and 0.5 as "0.5" before the word. Keys
// 23a to 23h then become entries 1 to 8, and 23j, at the end of the table, entry 9. The restore
// has to follow 23j, or a remembered position 9 would not exist yet.
constexpr auto kTrackRows = std::to_array<LanguageRow>({
    Track.title("TrackDlg", "1"), Track.cap("TrackDlg", "7", "txFrom"), Track.cap("TrackDlg", "8", "txTo"),
    Track.cap("TrackDlg", "9", "txAfter"), Track.hint("TrackDlg", "h11", "btnSelect"), Track.hint("TrackDlg", "h12", "btnDel"),
    Track.hint("TrackDlg", "h13", "btnCut"), Track.cap("TrackDlg", "21", "btnShow"), Track.hint("TrackDlg", "h21", "btnShow"),
    Track.cap("TrackDlg", "22", "btnHide"), Track.hint("TrackDlg", "h22", "btnHide"),
    // The time-span list: the remembered selection comes back after the last entry.
    Track.list("TrackDlg", K::ListRemember, "cbTimeLast"), Track.list("TrackDlg", K::ListClear, "cbTimeLast"),
    Track.field("TrackDlg", "23k", "HourText", K::ReadBang), Track.field("TrackDlg", "23kb", "HoursText", K::ReadBang),
    Track.step("TrackDlg", LanguageStep::TrackTimeFirstEntry), Track.append("TrackDlg", "23a", "cbTimeLast"),
    Track.append("TrackDlg", "23b", "cbTimeLast"), Track.append("TrackDlg", "23c", "cbTimeLast"),
    Track.append("TrackDlg", "23d", "cbTimeLast"), Track.append("TrackDlg", "23e", "cbTimeLast"),
    Track.append("TrackDlg", "23f", "cbTimeLast"), Track.append("TrackDlg", "23g", "cbTimeLast"),
    Track.append("TrackDlg", "23h", "cbTimeLast"), Track.cap("TrackDlg", "27", "gbTrackConv", K::ReadBang),
    Track.hint("TrackDlg", "h27", "gbTrackConv", K::ReadBang), Track.cap("TrackDlg", "28", "ckTrack2Route", K::ReadBang),
    Track.cap("TrackDlg", "2", "gbPrimary"), Track.cap("TrackDlg", "3", "txShow"), Track.cap("TrackDlg", "4", "ckShowName"),
    Track.cap("TrackDlg", "6", "ckShowMark"), Track.cap("TrackDlg", "10", "txSelect"), Track.cap("TrackDlg", "14", "gbSecondary"),
    Track.cap("TrackDlg", "15", "txShow2"), Track.cap("TrackDlg", "16", "ckVisible2"), Track.cap("TrackDlg", "17", "rb1h"),
    Track.cap("TrackDlg", "18", "rb12h"), Track.hint("TrackDlg", "h19", "btnColor", K::ReadBang),
    Track.hint("TrackDlg", "h19", "pnColor", K::ReadBang), Track.hint("TrackDlg", "h19", "pnRed", K::ReadBang),
    Track.hint("TrackDlg", "h19", "pnBlue", K::ReadBang), Track.hint("TrackDlg", "h19", "pnGreen", K::ReadBang),
    Track.hint("TrackDlg", "h19", "pnYellow", K::ReadBang), Track.hint("TrackDlg", "h19", "pnMagenta", K::ReadBang),
    Track.hint("TrackDlg", "h19", "pnBlack", K::ReadBang), Track.cap("TrackDlg", "20", "ckMark2"),
    Track.append("TrackDlg", "23j", "cbTimeLast"), Track.list("TrackDlg", K::ListRestore, "cbTimeLast"),
});

constexpr W Tide{"TTideWin"};
// Keys 4, 6 and 7 each serve two controls, as the window has its time label, date label and close
// button twice. Each is read separately, so with a missing key both keep their own text. No row
// sets the window's title, so a switch leaves it alone.
constexpr auto kTideRows = std::to_array<LanguageRow>({
    Tide.cap("TideDlg", "2", "m_lblMaxTide"), Tide.cap("TideDlg", "3", "m_lblMinTide"), Tide.cap("TideDlg", "4", "m_lblTime"),
    Tide.cap("TideDlg", "4", "m_lblTime2"), Tide.cap("TideDlg", "5", "m_lblTide"), Tide.cap("TideDlg", "6", "m_lblDate"),
    Tide.cap("TideDlg", "6", "m_lblDate2"), Tide.cap("TideDlg", "7", "m_btnClose"), Tide.cap("TideDlg", "7", "m_btnClose2"),
    Tide.cap("TideDlg", "8", "m_lblFloodEbb"), Tide.cap("TideDlg", "9", "m_lblStreamDirection"),
    Tide.cap("TideDlg", "10", "m_lblStreamSpeed"),
});

constexpr W Sar{"TSarDlg"};
// A radio group takes its heading as a caption and its choices as entries, with the keys running
// straight on. For rgType the heading is key 1 and entry i is key i + 2, so key 4 is entry 2; for
// rgStart the heading is key 5 and entry i is key i + 6.
constexpr auto kSarRows = std::to_array<LanguageRow>({
    Sar.cap("SarDlg", "1", "rgType"), Sar.entry("SarDlg", "2", "rgType", 0), Sar.entry("SarDlg", "3", "rgType", 1),
    Sar.entry("SarDlg", "4", "rgType", 2), Sar.cap("SarDlg", "5", "rgStart"), Sar.entry("SarDlg", "6", "rgStart", 0),
    Sar.entry("SarDlg", "7", "rgStart", 1), Sar.cap("SarDlg", "8", "txCourse"), Sar.cap("SarDlg", "9", "txDistance"),
    Sar.cap("SarDlg", "10", "txIterations"), Sar.cap("SarDlg", "11", "txWidth"), Sar.cap("SarDlg", "12", "btnRoute"),
    Sar.cap("SarDlg", "13", "btnLine"), Sar.cap("SarDlg", "14", "btnCancel"),
});

constexpr W Wp{"TWpDlg"};
// The fixed column splits the numbering: keys 11 to 15 go to columns 4 to 8 (key minus 7), column
// 9 takes no key, and keys 16 to 18 go to columns 10 to 12 (key minus 6). A column inserted in the
// grid means changing every index behind it. The two calls run in the order written, btnKbdClick
// and then FillGrid with argument 1, after the whole file has been read and only while the window
// is visible.
constexpr auto kWpRows = std::to_array<LanguageRow>({
    Wp.cap("WpDlg", "3", "ckEditWp"), Wp.cap("WpDlg", "6", "gbDefault"), Wp.cap("WpDlg", "7", "txSpd"),
    Wp.cap("WpDlg", "8", "txLane"), Wp.cap("WpDlg", "8", "ckShowLanes"), Wp.cap("WpDlg", "9", "txTurn"),
    Wp.cap("WpDlg", "10", "txZone"), Wp.column("WpDlg", "11", "Grid", 4), Wp.column("WpDlg", "12", "Grid", 5),
    Wp.column("WpDlg", "13", "Grid", 6), Wp.column("WpDlg", "14", "Grid", 7), Wp.column("WpDlg", "15", "Grid", 8),
    Wp.column("WpDlg", {}, "Grid", 9, K::SetFixed, "ROT"),   // in every language
    Wp.column("WpDlg", "16", "Grid", 10), Wp.column("WpDlg", "17", "Grid", 11), Wp.column("WpDlg", "18", "Grid", 12),
    Wp.call(kAfterSwitchSection, "btnKbdClick", K::CallIfVisible),
    Wp.call(kAfterSwitchSection, "FillGrid", K::CallIfVisible, 1),
});

constexpr W Replay{"TReplayDlg"};
// Captions and hints share one run of bare numbers in this section, so the number alone does not
// tell which is meant: btnStart has caption 1 and hint 2, while ckDR has hint 4 and caption 7. Key
// 8 is left for the TAisDbDlg table.
constexpr auto kReplayRows = std::to_array<LanguageRow>({
    Replay.cap("ReplayDlg", "1", "btnStart"), Replay.hint("ReplayDlg", "2", "btnStart"), Replay.hint("ReplayDlg", "3", "tbSpd"),
    Replay.hint("ReplayDlg", "4", "ckDR"), Replay.hint("ReplayDlg", "5", "btnSpd"), Replay.title("ReplayDlg", "6"),
    Replay.cap("ReplayDlg", "7", "ckDR"),
});

constexpr W AisDb{"TAisDbDlg"};
// Borrows the "ReplayDlg" section and has none of its own. Key 2 is also the hint of btnStart in
// TReplayDlg, so changing that text in a language file changes both windows; the title has key 8
// to itself.
constexpr auto kAisDbRows = std::to_array<LanguageRow>({
    AisDb.hint("ReplayDlg", "2", "btnShow"), AisDb.title("ReplayDlg", "8"),
});

constexpr W Brg{"TBrgList"};
// Here key and column number are the same, 1 to 4, and column 0 has no row. Both copies depend on
// earlier rows: ExportText on key 9 just above, ImportText on TDbObj's btnImport, set in the
// "ListDlg" section. FillGrid comes last in the section so that it finds the new headings. It is
// the one call in these tables without the visible condition, so the grid is filled even while the
// window is hidden.
constexpr auto kBrgListRows = std::to_array<LanguageRow>({
    Brg.column("BrgList", "1", "Grid", 1, K::ReadBang), Brg.column("BrgList", "2", "Grid", 2, K::ReadBang),
    Brg.column("BrgList", "3", "Grid", 3, K::ReadBang), Brg.column("BrgList", "4", "Grid", 4, K::ReadBang),
    Brg.cap("BrgList", "5", "btnAll"), Brg.cap("BrgList", "6", "btnNone"), Brg.cap("BrgList", "7", "btnDelete"),
    Brg.cap("BrgList", "8", "btnSaveEP"), Brg.cap("BrgList", "9", "btnExport"),
    // The export button's two texts: its own caption, and the object list's import caption.
    {"BrgList", {}, {"TBrgList", "ExportText", P::Field}, K::CopyFrom, {}, {"TBrgList", "btnExport", P::Caption}},
    {"BrgList", {}, {"TBrgList", "ImportText", P::Field}, K::CopyFrom, {}, {"TDbObj", "btnImport", P::Caption}},
    Brg.cap("BrgList", "10", "btnReAnchor"), Brg.call("BrgList", "FillGrid"),
});

constexpr W Calc{"TMarCalc"};
// Key 1 gives both the title and the caption of gbCalc, and keys 16 to 18 each serve a button and
// its second copy. The two btnReAnchor rows belong to section "BrgList", not "MarCalc", so they
// run together with the bearing list's rows. If key 10 is in the file, both buttons get it; if
// not, they take the caption that the bearing list's button shows. They are full rows because no
// builder above makes a ReadFrom row.
constexpr auto kMarCalcRows = std::to_array<LanguageRow>({
    Calc.cap("MarCalc", "1t", "TabSheet1"), Calc.title("MarCalc", "1"), Calc.cap("MarCalc", "1", "gbCalc"),
    Calc.cap("MarCalc", "2", "gbFrom"), Calc.cap("MarCalc", "2c", "btnShowFrom"), Calc.cap("MarCalc", "2d", "btnCenterFrom"),
    Calc.cap("MarCalc", "3", "gbTo"), Calc.cap("MarCalc", "3c", "btnShowTo"), Calc.cap("MarCalc", "3d", "btnCenterTo"),
    Calc.cap("MarCalc", "3e", "btnCalcTo"), Calc.cap("MarCalc", "4", "gbTime"), Calc.cap("MarCalc", "4c", "txSpeed"),
    Calc.cap("MarCalc", "5", "gbDatum"), Calc.cap("MarCalc", "6", "gbDist"), Calc.cap("MarCalc", "6h", "btnCalcDist"),
    Calc.cap("MarCalc", "10", "txHeading"), Calc.cap("MarCalc", "11", "gbBearing"), Calc.cap("MarCalc", "12", "gbDistance"),
    Calc.cap("MarCalc", "13", "ckAutoDr"), Calc.cap("MarCalc", "14", "btnMarkEP"), Calc.cap("MarCalc", "15", "btnSetDR"),
    Calc.cap("MarCalc", "16", "btnAutoDR"), Calc.cap("MarCalc", "16", "btnAutoDR2"), Calc.cap("MarCalc", "17", "btnDrOff"),
    Calc.cap("MarCalc", "17", "btnDrOff2"), Calc.cap("MarCalc", "18", "btnClearLop"), Calc.cap("MarCalc", "18", "btnClearLop2"),
    // Read again with the bearing list's new caption as the default.
    {"BrgList", "10", {"TMarCalc", "btnReAnchor", P::Caption}, K::ReadFrom, {}, {"TBrgList", "btnReAnchor", P::Caption}},
    {"BrgList", "10", {"TMarCalc", "btnReAnchor2", P::Caption}, K::ReadFrom, {}, {"TBrgList", "btnReAnchor", P::Caption}},
});

constexpr W Port{"TSetupPort"};
// The caption is a step, not a title() row, because it joins key 1 with the own address and the
// replication state. Without key 1 and with an address A it reads "! (own IP:A)", and with
// replication on "! (own IP:A, replication)". Adding a plain title row for key 1 after the step
// would wipe out the address part.
constexpr auto kSetupPortRows = std::to_array<LanguageRow>({
    Port.step("SetupPort", LanguageStep::SetupPortCaption), Port.cap("SetupPort", "2", "tx1"),
    Port.cap("SetupPort", "3", "tx2"), Port.cap("SetupPort", "4", "ckBoth"),
});

constexpr W Wx{"TWeatherDlg2"};
// cmbGraphType and cmbCursorInfo are each rebuilt as remember, clear, five appends, restore. As a
// missing key still appends "!", each list again has entries 0 to 4 and the remembered position
// points to the same choice as before. Swapping two appends would keep the position but change
// what it selects. Key 4 serves three controls and key 5 two, while 10c and 10e go to texts that
// the window keeps itself.
constexpr auto kWeatherRows = std::to_array<LanguageRow>({
    Wx.title("WeatherDlg", "0", K::ReadBang), Wx.list("WeatherDlg", K::ListRemember, "cmbGraphType"),
    Wx.list("WeatherDlg", K::ListClear, "cmbGraphType"), Wx.append("WeatherDlg", "1a", "cmbGraphType"),
    Wx.append("WeatherDlg", "1b", "cmbGraphType"), Wx.append("WeatherDlg", "1c", "cmbGraphType"),
    Wx.append("WeatherDlg", "1d", "cmbGraphType"), Wx.append("WeatherDlg", "1e", "cmbGraphType"),
    Wx.list("WeatherDlg", K::ListRestore, "cmbGraphType"), Wx.cap("WeatherDlg", "2", "sbtEasyPres"),
    Wx.cap("WeatherDlg", "3", "sbtEasyWind"), Wx.cap("WeatherDlg", "4", "sbtAlarms"), Wx.cap("WeatherDlg", "4", "sbtEasyAlarms"),
    Wx.cap("WeatherDlg", "4", "chbCustomAlarms"), Wx.cap("WeatherDlg", "5", "sbtEasyCyclones"),
    Wx.cap("WeatherDlg", "5", "chbCustomCyclones"), Wx.cap("WeatherDlg", "6", "sbtEasyWaves"),
    Wx.cap("WeatherDlg", "7", "sbtEasyTemp"), Wx.cap("WeatherDlg", "8", "sbtEasyClouds"), Wx.cap("WeatherDlg", "9", "sbtEasyRain"),
    Wx.field("WeatherDlg", "10c", "easyViewCaption"), Wx.field("WeatherDlg", "10e", "customViewCaption"),
    Wx.list("WeatherDlg", K::ListRemember, "cmbCursorInfo"), Wx.list("WeatherDlg", K::ListClear, "cmbCursorInfo"),
    Wx.append("WeatherDlg", "11a", "cmbCursorInfo"), Wx.append("WeatherDlg", "11b", "cmbCursorInfo"),
    Wx.append("WeatherDlg", "11c", "cmbCursorInfo"), Wx.append("WeatherDlg", "11d", "cmbCursorInfo"),
    Wx.append("WeatherDlg", "11e", "cmbCursorInfo"), Wx.list("WeatherDlg", K::ListRestore, "cmbCursorInfo"),
    Wx.cap("WeatherDlg", "13", "sbtUnits"), Wx.cap("WeatherDlg", "14", "sbtTimeline"), Wx.cap("WeatherDlg", "15", "lblRoute1Time"),
    Wx.cap("WeatherDlg", "16", "lblRoute2Time"), Wx.cap("WeatherDlg", "17", "LabelGraphDays"),
    Wx.cap("WeatherDlg", "18", "WbtnTimeNow"), Wx.cap("WeatherDlg", "19", "lblCursorInfo"),
    Wx.cap("WeatherDlg", "20", "lblCustomArea"), Wx.cap("WeatherDlg", "21", "lblCustomValues"),
    Wx.cap("WeatherDlg", "22", "lblCustomLines1"), Wx.cap("WeatherDlg", "23", "lblCustomLines2"),
    Wx.cap("WeatherDlg", "24", "lblCustomArrows"), Wx.cap("WeatherDlg", "25", "chbCustomWind"),
    Wx.cap("WeatherDlg", "26", "chbCustomTotalWaves"), Wx.cap("WeatherDlg", "27", "chbCustomSwell"),
});

constexpr W CR{"TCRoutesDlg"};
// All rows keep the present text when a key is missing, except CheckBoxDeepwater, which then shows
// "!". No row uses keys 2, 3 or 5, so a new text should not take one of them without a look at the
// language files. SpeedButtonKeyClick is called after the whole pass, and only when the window is
// visible.
constexpr auto kCRoutesRows = std::to_array<LanguageRow>({
    CR.title("CRoutesDlg", "1"), CR.cap("CRoutesDlg", "4", "RadioButtonToCurrent"), CR.cap("CRoutesDlg", "6", "RadioButtonToPort"),
    CR.cap("CRoutesDlg", "7", "LabelToPort"), CR.cap("CRoutesDlg", "8", "SpeedButtonMore"),
    CR.cap("CRoutesDlg", "9", "ButtonGenerate"), CR.cap("CRoutesDlg", "10", "CheckBoxInshore"),
    CR.cap("CRoutesDlg", "11", "CheckBoxRivers"), CR.cap("CRoutesDlg", "12", "CheckBoxDeepwater", K::ReadBang),
    CR.cap("CRoutesDlg", "13", "CheckBoxIgnoreDraft"), CR.cap("CRoutesDlg", "14", "CheckBoxDefaultDev"),
    CR.cap("CRoutesDlg", "15", "LabelPassages"), CR.cap("CRoutesDlg", "16", "ButtonCancel"),
    CR.cap("CRoutesDlg", "17", "LabelRouteName"), CR.cap("CRoutesDlg", "18", "PanelGenWait"),
    CR.call(kAfterSwitchSection, "SpeedButtonKeyClick", K::CallIfVisible),
});

constexpr W Dock{"TDockingForm"};
// Nearly all rows are hints, which is why the keys carry an "h"; the one caption is key 3 for
// iLabel3. Key h1 is used for both sArrow and iLabel2. The title is not set by this table.
constexpr auto kDockingRows = std::to_array<LanguageRow>({
    Dock.hint("Docking", "h1", "sArrow"), Dock.hint("Docking", "h1", "iLabel2"), Dock.hint("Docking", "h2", "iWind"),
    Dock.cap("Docking", "3", "iLabel3"), Dock.hint("Docking", "h4", "ssMode"), Dock.hint("Docking", "h5", "ssRange"),
    Dock.hint("Docking", "h6", "btnClear"), Dock.hint("Docking", "h7", "btnMove"), Dock.hint("Docking", "h8", "iDrift"),
    Dock.hint("Docking", "h9", "iRange"),
});

constexpr W MU{"TFormMU"};
// Only captions are set here, and several are shared: key 8 heads two attribute labels, key 9 two
// save buttons and key 10 five cancel buttons. Each of these is a row of its own, so a new cancel
// button needs one more row with key 10 and no new key in the language files. Rows are also
// skipped one by one, so a control that does not exist does not stop the others from getting the
// text.
constexpr auto kFormMURows = std::to_array<LanguageRow>({
    MU.title("FormMU", "1"), MU.cap("FormMU", "2", "BtnMUAddNew"), MU.cap("FormMU", "3", "BtnMUAttributesEdit"),
    MU.cap("FormMU", "4", "BtnMUMetricsEdit"), MU.cap("FormMU", "5", "BtnMUDeleteObject"), MU.cap("FormMU", "6", "BtnMUHighlight"),
    MU.cap("FormMU", "7", "BtnMUReject"), MU.cap("FormMU", "8", "LblMUAttrCaption"), MU.cap("FormMU", "8", "LblMUAttrComplexCaption"),
    MU.cap("FormMU", "9", "BtnMUAttrSave"), MU.cap("FormMU", "9", "BtnMUMetricsSave"), MU.cap("FormMU", "10", "BtnMUAttrCancel"),
    MU.cap("FormMU", "10", "BtnMUMetricsCancel"), MU.cap("FormMU", "10", "BtnMUAddCancel"),
    MU.cap("FormMU", "10", "BtnMUMarinerCancel"), MU.cap("FormMU", "10", "BtnMultiAttrCancel"),
    MU.cap("FormMU", "11", "BtnMUAttrComplexAdd"), MU.cap("FormMU", "12", "BtnMUAttrComplexDel"),
    MU.cap("FormMU", "13", "LabelMUAttrValues"), MU.cap("FormMU", "14", "BtnMUAttrValueEdit"),
    MU.cap("FormMU", "15", "LabelMUMetrics"), MU.cap("FormMU", "16", "LabelMUAddCaption"), MU.cap("FormMU", "17", "RadioMUAddPoint"),
    MU.cap("FormMU", "18", "RadioMUAddLine"), MU.cap("FormMU", "19", "RadioMUAddArea"), MU.cap("FormMU", "20", "BtnMUAddOk"),
    MU.cap("FormMU", "21", "CheckMUAddFromNotice"), MU.cap("FormMU", "22", "LabelMUAddFind"), MU.cap("FormMU", "23", "BtnMUAddFind"),
    MU.cap("FormMU", "24", "LabelMUMarinerCaption"), MU.cap("FormMU", "25", "LabelMUMarinerDatabase"),
    MU.cap("FormMU", "26", "LabelMUMarinerNotice"), MU.cap("FormMU", "27", "LabelMUMarinerSource"),
    MU.cap("FormMU", "28", "BtnMUMarinerOk"), MU.cap("FormMU", "29", "BtnMUMarinerShow"),
    MU.cap("FormMU", "30", "LblMultiAttrCaption"), MU.cap("FormMU", "31", "LblMultiAttrAvailable"),
    MU.cap("FormMU", "32", "LblMultiAttrSelected"),
});

constexpr W Alarm{"TAlarmDlg"};
// The three headings fall back to fixed English. A plain read would default to the column's
// present text, which is the whole column with its cells and not just the heading. FormShow stands
// at the end of the "AlarmDlg" section and not in the last pseudo section, so it runs as soon as
// this window's own texts are set, while later sections are still to be read.
constexpr auto kAlarmDlgRows = std::to_array<LanguageRow>({
    Alarm.column("AlarmDlg", "1", "Grid", 0, K::ReadFixed, "Alert object type (Right click: Center)"),
    Alarm.column("AlarmDlg", "2", "Grid", 1, K::ReadFixed, "Depth"),
    Alarm.column("AlarmDlg", "3", "Grid", 2, K::ReadFixed, "Chart"), Alarm.cap("AlarmDlg", "4", "ButtonFirstLeg"),
    Alarm.cap("AlarmDlg", "5", "ButtonPrevLeg"), Alarm.cap("AlarmDlg", "6", "ButtonCurrentLeg"),
    Alarm.cap("AlarmDlg", "7", "ButtonNextLeg"), Alarm.cap("AlarmDlg", "8", "ButtonLastLeg"),
    Alarm.call("AlarmDlg", "FormShow", K::CallIfVisible),
});

constexpr W Screen{"TScreenDlg"};
// Keys 2 to 5 go into fields, not onto controls, and the table has no call that makes the window
// apply them. The new words therefore appear when the window next uses the fields, while the title
// and the captions of keys 6 and 7 change at once.
constexpr auto kScreenRows = std::to_array<LanguageRow>({
    Screen.title("ScreenDlg", "1"), Screen.field("ScreenDlg", "2", "ShowListText"), Screen.field("ScreenDlg", "3", "HideListText"),
    Screen.field("ScreenDlg", "4", "TakeScreenshotText"), Screen.field("ScreenDlg", "5", "ExportText"),
    Screen.cap("ScreenDlg", "6", "ButtonShowScreen"), Screen.cap("ScreenDlg", "7", "ButtonClose"),
});

// The order matters only within a section: LanguageTexts first (the main window's hints take AuxText
// entries), the object list before the main window (the date format takes its sort entry) and before the
// bearing list (the import text), the bearing list before the calculations window (btnReAnchor).
constexpr auto kTables = std::to_array<LanguageWindowTable>({
    {kLanguageTextsWindow, kLanguageTextRows},
    {"TArpaDlg", kArpaRows},
    {"TDbObj", kDbObjRows},
    {"TPositionDlg", kPositionRows},
    {"TQueryDlg", kQueryRows},
    {"TObjPic", kObjPicRows},
    {"TSimDlg", kSimRows},
    {"TSymbDlg", kSymbolRows},
    {"TTrackDlg", kTrackRows},
    {"TTideWin", kTideRows},
    {"TSarDlg", kSarRows},
    {"TWpDlg", kWpRows},
    {"TReplayDlg", kReplayRows},
    {"TAisDbDlg", kAisDbRows},
    {"TBrgList", kBrgListRows},
    {"TMarCalc", kMarCalcRows},
    {"TSetupPort", kSetupPortRows},
    {"TWeatherDlg2", kWeatherRows},
    {"TCRoutesDlg", kCRoutesRows},
    {"TDockingForm", kDockingRows},
    {"TFormMU", kFormMURows},
    {"TAlarmDlg", kAlarmDlgRows},
    {"TScreenDlg", kScreenRows},
    {"TForm1", kMainRows},
});

}  // namespace

// The span points at constant arrays that live as long as the program, and so do the row spans
// inside it; callers may keep it and need not copy. Nothing is built or allocated by a call. The
// order of the tables is part of the result, because rows of one section run in it. A new window's
// rows have to be listed in kTables as well, otherwise the switch never reaches them.
std::span<const LanguageWindowTable> LanguageWindowTables() { return kTables; }

}  // namespace orveld
