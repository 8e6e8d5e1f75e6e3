/*
 * Takes one command word at a time from the host, splits it into a code and a value, and either
 * adjusts a display setting through the host or passes the command on. Codes 40 to 45 carry a
 * signed step in the low byte of the value; the helpers read the present setting from the host,
 * change it and write it back, keeping no state of their own.
 */
#include "chartprogram/sensors/ConsoleKeypad.h"

#include "chartprogram/common/NavFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace {

void TurnEbl(ConsoleKeypadHost& host, int step) {
    // The change grows with the square of the step and keeps its sign: step 1 turns 0.1 degrees,
    // step -3 turns -0.9.
    const float change = static_cast<float>(step * std::abs(step) * 0.1);
    int n = -1;
    if (host.EblAdjusting(0)) n = 0;
    else if (host.EblAdjusting(1)) n = 1;
    if (n < 0) return;
    float bearing = host.EblBearing(n) + change;
    if (bearing >= 360.0f) bearing -= 360.0f;
    else if (bearing < 0.0f) bearing += 360.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bearing);
    host.SetEbl(n, bearing, text);
    host.RefreshDisplay();
}

void StepBrilliance(ConsoleKeypadHost& host, int step) {
    if (!host.BrillPanelVisible()) host.DaylightDropDown();
    const int position = host.BrillPosition();
    int moved = position;
    if (step > 0 && position < 10) moved = position + 1;
    else if (step < 0 && position > 0) moved = position - 1;
    // Also reached at either end of 0..10, so no monitor command is sent when nothing moved.
    if (moved == position) return;
    host.SetBrillPosition(moved);
    host.SendMonitorCommand(5);
}

void StepBacklight(ConsoleKeypadHost& host, int step) {
    if (!host.KeypadPresent()) return;
    const int level = std::clamp(host.BacklightLevel() + step * 10, 0, 255);
    host.SetBacklightLevel(level);
    char text[16];
    std::snprintf(text, sizeof text, "A01,%03d", level);
    host.PutKeyboardString(text);
}

void StepRadarTransparency(ConsoleKeypadHost& host, int step) {
    if (!host.RadarPanelVisible()) return;
    int position = host.RadarTransPosition();
    if (step > 0 && position < 6) ++position;
    else if (step < 0 && position > 0) --position;
    host.SetRadarTransPosition(position);
    // Position 3 gives 7. With a RadarHiLiPosition of 2 that is 7 * 0.1 = 0.7; otherwise it is 9 *
    // 0.05 = 0.45.
    int transp = position + 4;
    double transparency = 0;
    if (host.RadarHiLiPosition() != 2) {
        transp += 2;
        transparency = transp * 0.05;
    } else {
        transparency = transp * 0.1;
    }
    host.SetRadarTransp(transp);
    if (host.RadarOverlayExists()) host.SetRadarTransparency(transparency);
}

void TurnVrm(ConsoleKeypadHost& host, int step) {
    int n = -1;
    if (host.VrmAdjusting(0)) n = 0;
    else if (host.VrmAdjusting(1)) n = 1;
    if (n < 0) return;
    // The squared step counts in pixels: at 100 pixels per NM, step 3 adds 9 pixels, or 0.09 NM.
    const double pixelsPerNm = host.PixelsPerNm();
    // No scale yet: a step cannot be converted, the range stays.
    const double change = pixelsPerNm > 0 ? step * std::abs(step) / pixelsPerNm : 0.0;
    float range = static_cast<float>(host.VrmRange(n) + change);
    if (range < 0) range = 0;
    bool kilometres = false;
    const bool metric = FormatDepthOrDistance(host.VrmMetric(n), kilometres, range);
    const std::string caption = metric ? "m" : "NM";
    if (host.VrmUnitCaption(n) != caption) host.SetVrmUnitCaption(n, caption);
    host.SetVrm(n, range, ScratchText);
    host.RefreshDisplay();
}

}  // namespace

bool ProcessKeypadInput(ConsoleKeypadHost& host) {
    const std::int32_t word = host.NextCommand();
    if (word == 0) return false;
    host.ReportOperatorActivity();
    // Unsigned, so the shift brings in no sign bits. 0x002800FE gives code 40 and value 254, which
    // becomes step -2 below.
    const auto uword = static_cast<std::uint32_t>(word);
    const int code = static_cast<int>(uword >> 16);
    const int value = static_cast<int>(uword & 0xFFFF);
    if (code < 40 || code > 45) {
        host.HandleConsoleKey(code, value);
        return true;
    }
    const int step = static_cast<std::int8_t>(value & 0xFF);
    switch (code) {
    case 40: TurnEbl(host, step); break;
    case 41:
    case 42: StepBrilliance(host, step); break;
    case 43: StepBacklight(host, step); break;
    case 44: StepRadarTransparency(host, step); break;
    case 45: TurnVrm(host, step); break;
    default: break;
    }
    return true;
}

}  // namespace orveld
