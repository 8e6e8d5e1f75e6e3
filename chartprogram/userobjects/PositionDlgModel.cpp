/*
 * Holds the state of the position entry window and turns its two masked texts into a chart
 * position and back. Step drives the OK button: an edit sets 1, OK then marks the position and
 * centres the chart, and with a point tool active it goes on to 2, where OK acts as a chart click
 * there, and 3, where OK finishes the open tools and returns to 0. Chart actions go through the
 * route editing host, and notify reports changes to the window.
 */
#include "chartprogram/userobjects/PositionDlgModel.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/EditorText.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "platform/geodesy/Geodesy.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>

namespace orveld {
namespace {

constexpr int kVkEscape = 27, kVkInsert = 45, kVkUp = 38;
constexpr int kHeightWithoutKeypad = 92, kHeightWithKeypad = 300;

// The model sits behind a pointer so that the reset can replace it; a reference obtained from
// positionDlgModel before a reset must not be used after it.
std::unique_ptr<PositionDlgModel>& instance() {
    static std::unique_ptr<PositionDlgModel> model = std::make_unique<PositionDlgModel>();
    return model;
}

// The characters from..to (1-based, inclusive) of a text; shorter texts give what there is.
std::string part(const std::string& text, std::size_t from, std::size_t to) {
    if (from < 1 || from > text.size()) return {};
    return text.substr(from - 1, std::min(to, text.size()) - from + 1);
}

// A field of digits as the C library would read it: the mask's blank places "_" end the number.
std::optional<double> fieldNumber(const std::string& field, double limit) {
    double v = LeadingNumber(field);
    if (v < 0 || v > limit) return std::nullopt;
    return v;
}

}  // namespace

std::string PositionEntryText(std::int32_t coordinate, bool longitude, bool secondsMode) {
    char text[kLatLonTextSize];
    FormatLatLon(coordinate, text, longitude);
    // " 59° 12.345' N" -> " 59°12.345' N": the mask has no blank after the degree sign.
    std::string s(text);
    const std::size_t degree = s.find('\xB0');
    if (degree != std::string::npos && degree + 1 < s.size() && s[degree + 1] == ' ') s.erase(degree + 1, 1);
    if (!secondsMode) return s;
    // Minutes' thousandths into seconds: "12.345" -> "12'21\"".
    const std::size_t dot = s.find('.', degree);
    if (dot == std::string::npos || dot + 4 > s.size()) return s;
    const int thousandths = std::atoi(s.substr(dot + 1, 3).c_str());
    // A thousandth of a minute is 0.06 seconds: 345 gives 20.7, rounded to 21. From 992 on the
    // result is 60 with no carry into the minutes, and ReadPositionEntry accepts 60 seconds.
    const int seconds = int(std::floor(thousandths * 0.06 + 0.5));
    const char letter = s.back();
    char secondsText[16];
    std::snprintf(secondsText, sizeof secondsText, "'%02d\" %c", seconds, letter);
    return s.substr(0, dot) + secondsText;
}

std::optional<double> ReadPositionEntry(const std::string& text, bool longitude, bool secondsMode) {
    // Degrees at 2-3 (latitude) or 1-3 (longitude); the rest as in the layouts above.
    const auto degrees = fieldNumber(longitude ? part(text, 1, 3) : part(text, 2, 3), longitude ? 180 : 90);
    if (!degrees) return std::nullopt;
    double value = *degrees;
    if (secondsMode) {
        const auto minutes = fieldNumber(part(text, 5, 6), 59);
        const auto seconds = fieldNumber(part(text, 8, 9), 60);
        if (!minutes || !seconds) return std::nullopt;
        value += *minutes / 60.0 + *seconds / 3600.0;
    } else {
        const auto minutes = fieldNumber(part(text, 5, 10), 59.9995);
        if (!minutes) return std::nullopt;
        value += *minutes / 60.0;
    }
    // Each part can be in range and the sum still too large, as with 90 degrees and 30 minutes of
    // latitude.
    if (value > (longitude ? 180.0 : 90.0)) return std::nullopt;
    const std::string letterText = part(text, secondsMode ? 12 : 13, secondsMode ? 12 : 13);
    const char letter = letterText.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(letterText[0])));
    const char positive = longitude ? 'E' : 'N', negative = longitude ? 'W' : 'S';
    if (letter != positive && letter != negative) return std::nullopt;
    return letter == negative ? -value : value;
}

void PositionDlgModel::notify() {
    if (changed) changed();
}

std::string PositionDlgModel::LatitudeMask() const {
    // The literal is split after \xB0 because the hex escape would otherwise take the digits 99 as
    // its own. The leading blank gives latitude the same columns as the three-digit longitude, and
    // ReadPositionEntry relies on these fixed places.
    return SecondsMode ? " 99\xB0" "99'99\" >A;_" : " 99\xB0" "99.999' >A;_";
}

std::string PositionDlgModel::LongitudeMask() const {
    return SecondsMode ? "999\xB0" "99'99\" >A;_" : "999\xB0" "99.999' >A;_";
}

void PositionDlgModel::fillFromChartCentre() {
    const GeoPoint centre = routeEditingHost().ChartCentre();
    edLat = PositionEntryText(degreesToRecordUnits(nrm2deg(centre.y)), false, SecondsMode);
    edLon = PositionEntryText(degreesToRecordUnits(nrm2deg(centre.x)), true, SecondsMode);
    latInvalid = lonInvalid = false;
}

void PositionDlgModel::FormShow() {
    visible = true;
    Step = 0;
    okCaption.clear();
    RouteEditingHost& host = routeEditingHost();
    host.SetConsoleKeyMode(1);
    host.LayoutPanels();
    fillFromChartCentre();
    latFocused = true;
    if (focusLatitude) focusLatitude();
    notify();
}

void PositionDlgModel::FormHide() {
    visible = false;
    RouteEditingHost& host = routeEditingHost();
    host.ReleasePositionButtons();
    host.SetConsoleKeyMode(0);
    host.LayoutPanels();
    notify();
}

void PositionDlgModel::SecBtnClick() {
    SecondsMode = !SecondsMode;
    secBtnCaption = SecondsMode ? "\xB0  '  \"" : "\xB0 ' /100";
    Step = 0;
    okCaption.clear();
    // Typed text is not converted: both fields are filled afresh in the new layout, so SecondsMode
    // has to change before this call.
    fillFromChartCentre();
    notify();
}

void PositionDlgModel::EditChanged(bool latitude, const std::string& text) {
    (latitude ? edLat : edLon) = text;
    (latitude ? latInvalid : lonInvalid) = false;
    // An edit in step 2 or 3 also goes back to 1, so a changed position must be entered with OK
    // again before a tool can use it.
    if (Step != 1) {
        Step = 1;
        okCaption = sarDlgModel().rgStartItems[1];
    }
    notify();
}

std::optional<GeoPoint> PositionDlgModel::ReadPosition() {
    const auto lat = ReadPositionEntry(edLat, false, SecondsMode);
    const auto lon = ReadPositionEntry(edLon, true, SecondsMode);
    // Both fields are read before either is judged, so one press can mark both as invalid.
    latInvalid = !lat;
    lonInvalid = !lon;
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{deg2nrm(*lon), deg2nrm(*lat)};
}

// Decides whether OK goes on to step 2. State 2 of a route or line is enough by itself, while
// state 3 also needs an edited point index of 0 or more.
bool PositionDlgModel::pointToolActive() const {
    const ChartToolState t = routeEditingHost().Tools();
    const R_typ& route = *EditedRoute();
    return t.symbolPlacing || t.symbolEditingWithPick || (t.lineBarVisible && t.objectToolActive && t.selectedLineType >= 2) ||
           route.state == 2 || t.lineToolState == 2 || (route.state == 3 && t.editedPointIndex >= 0) ||
           (t.lineToolState == 3 && t.editedPointIndex >= 0);
}

void PositionDlgModel::OKBtnClick() {
    RouteEditingHost& host = routeEditingHost();
    switch (Step) {
    case 1: {
        if (host.AutoFollowDown()) host.ReleaseAutoFollow();
        const std::optional<GeoPoint> typed = ReadPosition();
        // Step stays at 1 for another try, and the notify at the end reports the invalid marks.
        if (!typed) break;
        host.SetMarkedPosition(*typed);
        if (host.SetChartCentre(*typed)) host.StartChartMovedCounter();
        host.RequestCursorToCentre();
        if (pointToolActive()) {
            Step = 2;
            okCaption = "Save";    // the target window's "Save"
        }
        break;
    }
    case 2: {
        // Works from the position marked in step 1, not from the texts. The pick position and
        // screen point are set first so that they are in place when HandleChartClick runs.
        const GeoPoint marked = host.MarkedPosition();
        int x = 0, y = 0;
        (void)host.GeoToScreenPoint(marked, x, y);
        host.SetPickPosition(marked);
        host.SetClickedScreenPoint(x, y);
        host.RequestCursorToCentre();
        host.HandleChartClick(x, y);
        Step = 3;
        okCaption = "Close";   // the tide window's "Close"
        break;
    }
    case 3: {
        // The tool states are read once, before the first tool is finished; only the route's own
        // state is read when its turn comes.
        const ChartToolState t = host.Tools();
        if (t.symbolBarVisible) host.SyOkExecute();
        if (t.lineBarVisible) host.LiOkExecute();
        if (t.routeBarVisible && EditedRoute()->state > 1) host.RtOkExecute();
        Step = 0;
        okCaption.clear();
        break;
    }
    default: break;
    }
    notify();
}

bool PositionDlgModel::FormKeyDown(int vk) {
    RouteEditingHost& host = routeEditingHost();
    host.ReportOperatorActivity();
    // While the video is switched, a key only brings the monitor input back; even Escape does not
    // close the window then.
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return true;
    }
    if (vk == kVkEscape || vk == kVkInsert) {
        host.TogglePositionDialog();
        return true;
    }
    if (vk == kVkUp) {
        // The letter's place: 13 in the minutes layout, 12 in the seconds layout.
        std::string& text = latFocused ? edLat : edLon;
        const std::size_t at = SecondsMode ? 11 : 12;
        // A text that is too short is padded with blanks up to the letter's place. In latitude N
        // becomes S and anything else, a blank included, becomes N; longitude does the same with E
        // and W.
        if (text.size() <= at) text.resize(at + 1, ' ');
        const char c = char(std::toupper(static_cast<unsigned char>(text[at])));
        text[at] = latFocused ? (c == 'N' ? 'S' : 'N') : (c == 'E' ? 'W' : 'E');
        // text is the field itself, so the assignment in EditChanged alters nothing; the call
        // serves to clear the invalid mark, set step 1 and notify.
        EditChanged(latFocused, text);
        return true;
    }
    return false;
}

void PositionDlgModel::btnKbdClick() {
    // The height itself is the switch: a value other than the small height leads back to it.
    if (height == kHeightWithoutKeypad) {
        height = kHeightWithKeypad;
        btnKbdCaption = "5";
    } else {
        height = kHeightWithoutKeypad;
        btnKbdCaption = "6";
    }
    notify();
}

PositionDlgModel& positionDlgModel() { return *instance(); }

void resetPositionDlgModelForTesting() { instance() = std::make_unique<PositionDlgModel>(); }

}  // namespace orveld
