// ShipDataModel: the "Specification" page (ship dimensions, sensor and antenna positions, draughts and
// safe depth, name, MMSI, menu layout, switches) and the "Track Control" page (track-control limits and
// route defaults), with the rules between the draughts and the safe depth, the typing rules of the depth
// boxes, the minimum turn radius, and the places of the sensor marks on the ship picture.
//
// Every change writes straight into the settings (SetupSettings) and sets the modified flag. Values are
// held as the up-down controls hold them (depths in tenths of a metre, the safe depth in whole metres).
//
// Thread safety: main thread.
//
// Example:
//   ShipDataModel ship(settings);
//   ship.SetValue(ShipControl::DepthMin, 81);      // up-down: 8.1 m; the safe depth may follow
//   ship.TypeText(ShipControl::DepthMax, "9,5");   // key up in the edit box
#pragma once

#include "setup/SetupSettings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orveld::setup {

enum class ShipControl {
    Length, Width, Height, ConningBow, ConningStbd, ConningHeight, GpsBow1, GpsStbd1, GpsBow2, GpsStbd2,
    RadarBow1, RadarStbd1, RadarBow2, RadarStbd2, DptBow, Screen,
    DepthMin, DepthMax, DptDpt, SafeDepth,
    // Track control
    CrsDelta, LaneDelta, SpeedMin, SpdStd, IndexStd, TurnStd, RadiusMin, WpWarning, HDTdifference, PosDifference,
    MaxWol, RotMax, CourseDiffAlertLimit,
};

struct ShipControlInfo {
    const char* name;        // the control pair's names ("edLength / udLength"), for messages and tests
    int minimum;
    int maximum;
    bool picture;            // a change redraws the ship picture
};
[[nodiscard]] ShipControlInfo ShipControlRange(ShipControl c);

// Where the ship picture draws one mark: pixels along from the bow (0..145) and across (0..58, centre
// line 29).
struct ShipMark {
    int along = 0;
    int across = 29;
};
struct ShipPicture {
    ShipMark conning, gps1, gps2, depth, radar1, radar2;
};
inline constexpr int kShipPictureLength = 145;
inline constexpr int kShipPictureWidth = 58;

class ShipDataModel {
public:
    explicit ShipDataModel(SetupSettings& settings);

    // The control's current value (up-down position).
    [[nodiscard]] int Value(ShipControl c) const;
    // An up-down change. Returns false when refused (the value stays). Changes that move another
    // control (the safe depth after the minimum draught, the default turn radius after the minimum
    // radius) are applied here too.
    bool SetValue(ShipControl c, int value);
    // The text of an edit box of the Specification page as the operator leaves it: stored when it is a whole
    // valid value, else nothing changes and the result is false. The depth boxes (DepthMin, DepthMax, DptDpt,
    // SafeDepth) take a number with "." or "," as its decimal mark (rounded down to their tenths or whole
    // metres); the others a whole number. A value outside the box's range is refused rather than brought to
    // the nearest limit, and so are a minimum draught above the maximum, a maximum below the minimum and a
    // safe depth below the minimum draught.
    bool TypeText(ShipControl c, std::string_view text);
    // Why TypeText would refuse the text, with the value that stays stored; empty when it would store it.
    [[nodiscard]] std::string TypedRefusal(ShipControl c, std::string_view text) const;
    // What a depth edit box shows: "%.1f" of the tenths (the safe depth: whole metres).
    [[nodiscard]] std::string EditText(ShipControl c) const;
    // Whether a refused safe depth may be moved to the lowest allowed one now (the arrows after a pause in
    // typing): at least 800 ms since the last key stroke in a numeric box.
    [[nodiscard]] bool mayRewriteEdit() const;
    void NoteKeyStroke();

    // The lower bound of the default turn radius: the minimum radius in 0.01 NM rounded up to 0.1 NM.
    [[nodiscard]] int TurnStdMinimum() const;
    // The range a Track Control value may take now: the table's, the default turn radius from
    // TurnStdMinimum(), the waypoint warning within the autopilot's list.
    [[nodiscard]] std::pair<int, int> TrackRange(ShipControl c) const;
    // Words for a stored Track Control value outside TrackRange() (from a hand-edited file or another
    // program's limits): the control shows it as it stands and it is kept until the operator changes it.
    // Empty when the value lies in range.
    [[nodiscard]] std::string OutOfRangeNote(ShipControl c) const;

    // Name (upper case, at most 20 characters) and MMSI (nine digits).
    void SetName(std::string_view name);
    [[nodiscard]] std::string Name() const;
    // Stores the MMSI when the text is exactly nine digits (blanks aside); false, storing nothing, otherwise.
    bool SetMmsiText(std::string_view text);
    // The number of a text of exactly nine digits (blanks aside); nothing for any other text.
    [[nodiscard]] static std::optional<std::int32_t> MmsiOfText(std::string_view text);
    [[nodiscard]] std::string MmsiText() const;

    // Switches of the Specification page, by settings field; the menu layout 0..2.
    void SetSwitch(Field<bool> f, bool on);
    void SetMenuLayout(int index);
    void SetTrackCourseAsCts(bool on);
    void SetUnit3(bool on);
    void SetClassAW(bool on);

    // Track Control page: the waypoint-warning texts of the autopilot type and the groups shown.
    [[nodiscard]] static std::vector<std::string> WaypointWarningItems(int autopilotType);
    [[nodiscard]] static const std::array<const char*, 6>& LaneFactorItems();
    [[nodiscard]] bool Anschutz2025GroupVisible() const { return m_s.autopilotType() == 0; }
    [[nodiscard]] bool AnschutzNP5500GroupVisible() const { return m_s.autopilotType() == 2; }
    [[nodiscard]] bool CourseDiffLimitVisible() const { return m_s.autopilotType() > 1 || m_s.off_course_alarm_enabled; }
    // "%d °/min." of the maximum rate of turn times 10 (the degree sign as byte 0xB0).
    [[nodiscard]] std::string RotMaxText() const;

    // The sensor marks on the ship picture (TForm1::DrawShipSensors).
    [[nodiscard]] ShipPicture DrawShipSensors() const;

private:
    void store(ShipControl c, int value);
    // The value a typed text stands for, within the control's range; nothing for any other text.
    [[nodiscard]] std::optional<int> typedValue(ShipControl c, std::string_view text) const;
    // Why a value within the range is refused by the draught and safe-depth rules; empty when it is not.
    [[nodiscard]] std::string ruleRefusal(ShipControl c, int value) const;
    SetupSettings& m_s;
    std::uint32_t m_lastKeyMs;
};

}  // namespace orveld::setup
