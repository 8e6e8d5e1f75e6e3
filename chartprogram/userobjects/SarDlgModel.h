// The search-pattern dialog's logic ("S. A. R.", TSarDlg): sector, expanding-square ("Extended square")
// and parallel-track ("Parallell") patterns from the own ship or the chart centre, built with the
// great-circle direct computation into a new route or line object, or into a preview polyline of screen
// points for the overlay; and the four numbered QRS search grids (16 x 11 cells) that the overlay draws
// while their boxes are checked.
//
// Units: course in degrees; distance and width in 0.1 NM (the up-down positions); grid cell size in
// 0.1 NM. Points go into the object database through the main window's object creation with kind code
// 12 (route "S.A.R.") or 13 (line "S.A.R."), each with the point counter set to its sequence.
//
// Thread safety: main thread only. One program-wide instance (sarDlgModel()); the window TSarDlg shows it.
//
// Example:
//   SarDlgModel& sar = sarDlgModel();
//   sar.rgTypeClick(1);                       // Extended square
//   sar.BuildPattern(true, true, 0, 0);       // the preview: sar.preview holds the screen points
//   sar.btnRouteClick();                      // stored as a route, dialog hidden
#pragma once

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/userobjects/EditorText.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

struct SarGrid {
    GeoPoint start;
    std::int32_t cellSize = 0;   // 0.1 NM
    double course = 0;           // degrees
};

class SarDlgModel {
public:
    enum Type { kSector = 0, kExtendedSquare = 1, kParallel = 2, kQrs = 3 };
    enum Edit { kNone = 0, kCourse, kDistance, kIterations, kWidth };

    SarDlgModel();

    // ---- members ------------------------------------------------------------------------------------
    GeoPoint StartPos;
    double PatternCourse = 0;
    int LegSteps = 5;
    int CurrentGrid = 0;                 // 0 none, 1..4
    std::array<SarGrid, 4> Grids{};      // grids 1..4 at indexes 0..3
    std::uint32_t LastTyped = 0;         // tick count (ms) of the last key release in an edit

    // ---- controls -----------------------------------------------------------------------------------
    int rgType = kSector;
    int rgStart = 0;                     // 0 "Own position", 1 "Chart centre"
    std::array<std::string, 2> rgStartItems{"Own position", "Chart centre"};
    UpDownValue udCourse{0, 350, 0, 10, true};
    UpDownValue udDistanse{1, 100, 5, 1, false};
    UpDownValue udIterations{1, 100, 2, 1, false};
    UpDownValue udWidth{1, 110, 10, 1, false};
    std::string edCourse = " 0";
    std::string edDistance = " 0.5 NM";
    std::string edIterations = " 2";
    std::string edWidth = " 1.0 NM";
    std::array<bool, 4> ckQrs{};
    bool iterationsEnabled = false;
    bool widthEnabled = false;
    bool routeLineEnabled = true;
    bool qrsEnabled = false;
    std::string btnCancelCaption = "Cancel";
    std::uint32_t pCol = 0;              // colour of the indicator (0xRRGGBB)
    Edit focused = kNone;
    bool visible = false;

    // Screen points of the last preview build.
    std::vector<TPoint> preview;

    // ---- handlers -------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    void rgTypeClick(int index);
    void rgStartClick(int index);
    void ckQrsClick(int k, bool checked);
    // A click on an up-down's arrow.
    void UpDownClick(Edit edit, bool up);
    // A key release in an edit with its text.
    void EditKeyUp(Edit edit, const std::string& text);
    // Handled always.
    void FormMouseWheel(int delta);
    void btnRouteClick();
    void btnLineClick();
    void btnCancelClick();
    // A colour swatch (1 red, 2 blue, 3 green, 4 yellow, 5 magenta, 6 black).
    void ColourClick(int colour);
    // A new colour scheme: the indicator in the chosen colour's shade of it.
    void SchemeChanged();
    // The edit pause's rewrite: each edit whose text differs from its up-down.
    void RewriteEdits();

    // Builds the pattern: with drawOnly the screen points (shifted by dx, dy) into `preview`, else the
    // points stored as a new route or line. Returns the number of points.
    int BuildPattern(bool drawOnly, bool asLine, int dx, int dy);

    // The window follows these.
    std::function<void()> changed;
    std::function<void()> hide;

private:
    void upDownChanged(Edit edit, int position);
    void notify();
    [[nodiscard]] GeoPoint chartCentre() const;
};

[[nodiscard]] SarDlgModel& sarDlgModel();
void resetSarDlgModelForTesting();

}  // namespace orveld
