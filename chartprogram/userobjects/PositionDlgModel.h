// The position entry dialog's logic ("Enter position", TPositionDlg): a latitude and a longitude typed
// in degrees and minutes with thousandths, or degrees, minutes and seconds, and one OK button that walks
// through up to three steps: centre the main chart view on the position, place a point there with the
// active chart tool (a simulated chart click), finish that object.
//
// Text layouts (1-based positions; "_" marks an empty place):
//   minutes  latitude  " DD°MM.mmm' N"   longitude "DDD°MM.mmm' E"   (13 characters)
//   seconds  latitude  " DD°MM'SS\" N"   longitude "DDD°MM'SS\" E"   (12 characters)
// A latitude above 90 degrees, a longitude above 180, minutes above 59, seconds above 60 or a letter
// other than N/S (E/W) is refused: the step does not run and the edit is marked (latInvalid,
// lonInvalid) until it changes.
//
// Thread safety: main thread only. One program-wide instance (positionDlgModel()).
//
// Example:
//   PositionDlgModel& p = positionDlgModel();
//   p.FormShow();                                  // both edits show the chart centre
//   p.EditChanged(true, " 59\xB0" "12.345' N");
//   p.OKBtnClick();                                // centres the chart there
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <functional>
#include <optional>
#include <string>

namespace orveld {

class PositionDlgModel {
public:
    int Step = 0;                 // 0 nothing to do, 1 centre, 2 place a point, 3 finish the object
    bool SecondsMode = false;

    std::string edLat;
    std::string edLon;
    bool latInvalid = false;
    bool lonInvalid = false;
    std::string okCaption;
    std::string secBtnCaption = "\xB0 ' /100";
    std::string btnKbdCaption = "6";
    int height = 92;              // 92 keypad hidden, 300 shown
    bool visible = false;
    bool latFocused = true;       // edLat (else edLon) has the focus

    void FormShow();
    void FormHide();
    void SecBtnClick();
    void OKBtnClick();
    // A change of an edit's text by the operator (both edits share edLatChange).
    void EditChanged(bool latitude, const std::string& text);
    // A key (virtual key code) before the focused control; true when the key was taken.
    bool FormKeyDown(int vk);
    void btnKbdClick();

    // The typed position, or nullopt (and the invalid marks set) when it is refused.
    [[nodiscard]] std::optional<GeoPoint> ReadPosition();

    // The edits' masks as the window sets them (Qt input-mask syntax).
    [[nodiscard]] std::string LatitudeMask() const;
    [[nodiscard]] std::string LongitudeMask() const;

    std::function<void()> changed;
    // The window moves the focus to edLat.
    std::function<void()> focusLatitude;

private:
    void fillFromChartCentre();
    [[nodiscard]] bool pointToolActive() const;
    void notify();
};

// The mask layout of a coordinate in 1/600000 degree: minutes or seconds form (see above).
[[nodiscard]] std::string PositionEntryText(std::int32_t coordinate, bool longitude, bool secondsMode);
// Reads one coordinate from its text; nullopt when refused.
[[nodiscard]] std::optional<double> ReadPositionEntry(const std::string& text, bool longitude, bool secondsMode);

[[nodiscard]] PositionDlgModel& positionDlgModel();
void resetPositionDlgModelForTesting();

}  // namespace orveld
