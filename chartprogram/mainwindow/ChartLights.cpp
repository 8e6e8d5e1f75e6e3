/*
 * Works out which sector lights shine on the test position, flashes lights by a rhythm table,
 * draws the legs and circles of picked lights, and builds the texts for labels and camera.
 * Everything runs on one shared record, chartLightTables(), changed in place.
 * UpdateLightSectorVisibility sets mark1, which FlashLights, DrawSelectedLights and
 * UpdateCameraLight read, so it has to run again after the table or the view changes. FlashLights
 * compares the rhythm with mark2 and has DrawLightFlash draw or erase the lights whose state
 * changed. PickLight copies records into selection slots, which DrawSelectedLights then draws.
 */
#include "chartprogram/mainwindow/ChartLights.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/DrawingPrimitives.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace orveld {

namespace {

// Rows differ in length, so a row's own size is the bound for its phase. Each byte is one step,
// and a light is lit when its flashPattern shares a set bit with that byte: byte 0x0C with pattern
// 0x04 is lit, with pattern 0x02 dark.
const std::array<std::vector<std::uint8_t>, kLightRhythmRows>& rhythmTable()
{
    static const std::array<std::vector<std::uint8_t>, kLightRhythmRows> table = {{
        {0x00, 0x08, 0x04, 0x8E, 0x02, 0xCB, 0x0F, 0xEF, 0x1F, 0xFF},
        {0x00, 0x00, 0x0C, 0x0E, 0x02, 0x02, 0x0E, 0x0F, 0xC7, 0x27, 0xAF, 0x4F, 0x8F, 0x3F, 0xFF},
        {0x00, 0x00, 0x08, 0x0C, 0x04, 0x06, 0x0A, 0x0A, 0x02, 0x06, 0x8F, 0x0F, 0x0F, 0xEF, 0x2F, 0x0F, 0xCF, 0x1F, 0x3F, 0xFF},
        {0x00, 0x00, 0x08, 0x0C, 0x04, 0x06, 0x0A, 0x0A, 0x02, 0x06, 0x0E, 0x0E, 0x0F, 0x0F, 0x0F, 0x8F, 0x0F, 0x0F, 0xEF, 0x2F,
         0x1F, 0xDF, 0x1F, 0x3F, 0xFF},
        {0x00, 0x00, 0x00, 0x08, 0x0C, 0x0C, 0x06, 0x06, 0x02, 0x0A, 0x0A, 0x0A, 0x06, 0x06, 0x06, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
         0x8F, 0x4F, 0x2F, 0xAF, 0x2F, 0x5F, 0x9F, 0x1F, 0x3F, 0xFF},
        {0x00, 0x00, 0x00, 0x08, 0x08, 0x0C, 0x04, 0x04, 0x06, 0x0E, 0x0A, 0x0A, 0x02, 0x02, 0x02, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E,
         0x8F, 0x8F, 0x0F, 0x2F, 0x2F, 0x2F, 0xEF, 0xEF, 0x2F, 0x0F, 0x0F, 0x0F, 0xCF, 0xDF, 0x1F, 0x3F, 0x3F, 0x3F, 0xFF, 0xFF},
        {0x00, 0x00, 0x00, 0x00, 0x08, 0x0C, 0x0C, 0x0C, 0x04, 0x06, 0x02, 0x02, 0x0A, 0x0A, 0x0A, 0x0E, 0x06, 0x06, 0x06, 0x06,
         0x0E, 0x0E, 0x8E, 0x0E, 0x0E, 0x8F, 0x0E, 0x0E, 0x8F, 0x0E, 0x0E, 0x8F, 0x0E, 0x0E, 0xAF, 0x2E, 0x6E, 0xEF, 0x2E, 0x0E,
         0x8F, 0x8E, 0xDE, 0xDF, 0x9E, 0xBE, 0xBF, 0xBE, 0xFE, 0xFF},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x0C, 0x0C, 0x0E, 0x06, 0x06, 0x06, 0x02, 0x02,
         0x0A, 0x0A, 0x0A, 0x0A, 0x0E, 0x06, 0x06, 0x06, 0x06, 0x06, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x6F, 0x6E, 0x6E, 0x6F, 0x6E,
         0x8E, 0x8F, 0x0E, 0x0E, 0x0F, 0x4E, 0xCE, 0xCF, 0x4E, 0x4E, 0x3F, 0x3E, 0xBE, 0xBF, 0x3E, 0x7E, 0x7F, 0x7E, 0xFE, 0xFF},
        {0x30, 0x30, 0x09, 0x06, 0x06, 0x09, 0x30, 0x30, 0x1F, 0x16, 0x10, 0x19, 0x30, 0x26, 0x27, 0x20, 0x20, 0x29, 0x22, 0x02,
         0x09, 0x00, 0x04, 0x0F, 0x02, 0x80, 0x89, 0x04, 0x06, 0x43, 0x40, 0x80, 0x8D, 0x06, 0x02, 0x49, 0x40, 0xB0, 0xBB, 0x02,
         0x00, 0x4D, 0x44, 0xB2, 0xB3, 0x10, 0x14, 0x5D, 0x52, 0xB2, 0xA9, 0x24, 0x24, 0x6B, 0x62, 0xA0, 0x89, 0x00, 0x02, 0x43,
         0x44, 0x84, 0x89, 0x02, 0x02, 0x4D, 0x44, 0xC0, 0xCB, 0x42, 0x44, 0x4D, 0x40, 0xC2, 0xC3},
    }};
    return table;
}

// Gives the abbreviation alone; LightCharacterTextOf adds group, colour and period. Codes 25 to 27
// already contain their group of six. An unlisted code gives an empty string, not null, so the
// result can go straight into a std::string.
const char* characterAbbreviation(const TChartLightEntry& l)
{
    switch (l.characterCode) {
    case 1: return "F";
    case 2: return "Fl";
    case 3: return "LFl";
    case 4: return "Q";
    case 5: return "VQ";
    case 6: return "UQ";
    case 7: return "Iso";
    case 8: return "Oc";
    case 9: return "IQ";
    case 10: return "IVQ";
    case 11: return "IUQ";
    // The two group codes decide first and the period after them: group 0 with period 255 gives
    // "Mo(U)", with period 10 "Mo(A)".
    case 12:
        if (l.groupCode == 165) return "Mo(A)";
        if (l.groupCode == 185) return "Mo(U)";
        return l.periodSeconds == 255 ? "Mo(U)" : "Mo(A)";
    case 13: return "FFl";
    case 19: return "2AIFl";
    case 21: return "2FV";
    case 22: return "2FH";
    case 23: return "3FV";
    case 24: return "3FH";
    case 25: return "Q(6)";
    case 26: return "VQ(6)";
    case 27: return "UQ(6)";
    default: return "";
    }
}

// Both limits must be 1800. Equal limits of another value are neither a sector nor all-round:
// their mark1 is held at 0 and FlashLights does not light them.
bool isAllRound(const TChartLightEntry& l) { return l.sectorLimit1 == kAllRoundSector && l.sectorLimit2 == kAllRoundSector; }

// Classes other than 1, 3 and 4 get the caller's fallback: the pen's current colour in
// DrawLightFlash, black in DrawSectorLeg.
ColourValue lightColour(int colourClass, ColourValue otherwise)
{
    const PaletteColours& p = paletteColours();
    switch (colourClass) {
    case 1: return p.LITRD;
    case 3: return p.LITGN;
    case 4: return p.LITYW;
    default: return otherwise;
    }
}

}  // namespace

// A row outside 0 to 8 throws std::out_of_range; a negative row turns into a huge index in the
// cast and throws as well.
const std::vector<std::uint8_t>& LightRhythmRow(int row) { return rhythmTable().at(static_cast<std::size_t>(row)); }
int LightRhythmLength(int row) { return static_cast<int>(LightRhythmRow(row).size()); }

ChartLightTables& chartLightTables()
{
    static ChartLightTables tables;
    return tables;
}

// Assigns a fresh record in place, so references already handed out stay valid and then see zero
// counts, no selections and CameraLight -1.
void resetChartLightTablesForTesting() { chartLightTables() = ChartLightTables{}; }

// Character 2, group 3, colour 4 and period 10 give "Fl", "(3)", " W " and "10s", joined to "Fl(3)
// W 10s". An unknown character code drops the abbreviation alone; the other parts still follow
// when their own tests pass.
std::string LightCharacterTextOf(const TChartLightEntry& l)
{
    std::string text = characterAbbreviation(l);
    char buf[32];
    // Group 1 needs no number, 255 counts as no group, 195 is written "(?)", and other values from
    // 100 up add nothing. Codes from 25 up have the group in the abbreviation, so a second one is
    // kept out.
    if (l.groupCode > 1 && l.groupCode != 255 && l.characterCode < 25) {
        if (l.groupCode < 100) {
            std::snprintf(buf, sizeof buf, "(%d)", l.groupCode);
            text += buf;
        } else if (l.groupCode == 195) {
            text += "(?)";
        }
    }
    // Codes from 25 up skip the colour too, so code 25 with period 15 reads "Q(6)15s".
    if (l.characterCode < 25) {
        if (l.colourClass == 1) text += " R ";
        else if (l.colourClass == 3) text += " G ";
        else if (l.colourClass == 4) text += " W ";
    }
    if (l.periodSeconds != 255) {
        std::snprintf(buf, sizeof buf, "%ds", l.periodSeconds);
        text += buf;
    }
    return text;
}

// The start belongs to the sector and the end does not, so two sectors that meet at a limit do not
// both claim that bearing. Equal limits contain nothing.
bool BearingInSector(int a, int s, int e)
{
    // A sector across north is unrolled past 3600. With s 3500 and e 100 the end becomes 3700;
    // bearing 50 becomes 3650 and is inside, 3550 is inside as it stands, and 100 becomes 3700 and
    // is outside.
    if (e < s) {
        e += 3600;
        if (a < s) a += 3600;
    }
    return s <= a && a < e;
}

// Narrow means up to 20 degrees. Limits on either side of north have a large plain difference:
// 3550 and 50 differ by 3500 but enclose 10 degrees, hence the range from 3400 up. Equal limits,
// all-round lights included, fail diff > 0.
bool ChartLights::narrowWhiteSector(const TChartLightEntry& l) const
{
    const int diff = std::abs(l.sectorLimit1 - l.sectorLimit2);
    return l.colourClass == 4 && diff > 0 && (diff <= 200 || diff >= 3400);
}

bool ChartLights::referenceInBox() const
{
    if (!m_hooks.ScreenReferencePoint || !m_hooks.ChartBoxRect) return false;
    return m_hooks.ChartBoxRect().contains(m_hooks.ScreenReferencePoint());
}

// Takes the bearing from each sector light to the test position and stores in mark1 whether it
// lies between the limits. A sector light that cannot be judged this time keeps its old marks.
void ChartLights::UpdateLightSectorVisibility()
{
    ChartLightTables& t = chartLightTables();
    QPoint p;
    const bool haveP = m_hooks.TestPosition && m_hooks.GeoToScreen && m_hooks.GeoToScreen(m_hooks.TestPosition(), &p);
    const double rotation = m_hooks.ChartRotation ? m_hooks.ChartRotation() : 0.0;
    const bool reactive = item(13);
    const bool inBox = reactive && referenceInBox();
    bool redraw = false;
    // The count is clamped to the array size here and in the other loops, so a wrong count cannot
    // lead past the end of LightRecords.
    const int n = std::clamp(t.LightCount, 0, kMaxLightEntries);
    for (int i = 0; i < n; ++i) {
        TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
        // All-round lights land here as well and so have mark1 0, which is why FlashLights and
        // UpdateCameraLight test for them separately.
        if (l.sectorLimit1 == l.sectorLimit2) {
            l.mark1 = 0;
            continue;
        }
        // On the light itself there is no direction to take, and the point (0, 0) is treated as no
        // position. Both leave before the marks are touched.
        if (!haveP || (p.x() == l.screenX && p.y() == l.screenY) || (p.x() == 0 && p.y() == 0)) continue;
        const int dx = p.x() - l.screenX;
        // Screen y grows downwards, so dy is reversed and atan2(dx, dy) counts clockwise from the
        // top of the screen. Adding the rotation makes it a chart bearing: 45 degrees at rotation
        // 350 gives 395, corrected to 35. One correction is enough for rotations from 0 to 360.
        const int dy = l.screenY - p.y();
        double deg = (dx == 0 && dy == 0 ? 0.0 : std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * 180.0 / std::numbers::pi) + rotation;
        if (deg < 0) deg += 360.0;
        else if (deg >= 360.0) deg -= 360.0;
        const int a = static_cast<int>(deg * 10.0);
        const bool now = BearingInSector(a, l.sectorLimit1, l.sectorLimit2);
        const bool before = l.mark1 != 0;
        // Entering or leaving a narrow white sector changes the legs that DrawSelectedLights draws
        // without a pick, so the overlay has to be redrawn then.
        if (inBox && (before || now) && before != now && narrowWhiteSector(l)) redraw = true;
        l.mark1 = now ? 1 : 0;
        // Outside its sector the light counts as not drawn, so the first lit step after re-entry
        // draws the marker anew.
        if (!now) l.mark2 = 0;
    }
    if (redraw && m_hooks.RequestOverlayRedraw) m_hooks.RequestOverlayRedraw();
    // Has to follow the loop, because the camera's choice depends on the new mark1 values.
    if (m_hooks.CameraOn && m_hooks.CameraOn()) (void)UpdateCameraLight();
}

// Draws on a change between the wanted state and mark2, so a light that stays lit or dark costs no
// drawing. The phase counters are read here, not advanced.
void ChartLights::FlashLights(Canvas& canvas, QPoint pan)
{
    ChartLightTables& t = chartLightTables();
    const QRect box = m_hooks.ChartBoxRect ? m_hooks.ChartBoxRect() : QRect();
    const bool rhythm = item(12);
    const int n = std::clamp(t.LightCount, 0, kMaxLightEntries);
    for (int i = 0; i < n; ++i) {
        TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
        // Classes above 8 have neither a rhythm row nor a phase counter, so this test also guards
        // both lookups below.
        if (l.rhythmClass > 8) continue;
        // With item 12 off this stays true, and lights that are in sector or all-round get a
        // steady marker.
        bool lit = true;
        if (rhythm) {
            const auto& row = rhythmTable()[l.rhythmClass];
            const int phase = t.PhaseCounters[l.rhythmClass];
            // A phase outside the row reads as 0, which shares no bit with a pattern and leaves
            // the light dark.
            const std::uint8_t bits = (phase >= 0 && phase < static_cast<int>(row.size())) ? row[static_cast<std::size_t>(phase)] : 0;
            lit = (bits & l.flashPattern) != 0;
        }
        if (lit == (l.mark2 != 0)) continue;
        if (lit) {
            // A light outside its sector is not drawn and its mark2 stays 0, so it is looked at
            // again at the next step.
            if (l.mark1 != 0 || isAllRound(l)) DrawLightFlash(canvas, true, i, box, pan.x(), pan.y());
        } else if (l.mark2 != 0) {
            DrawLightFlash(canvas, false, i, box, pan.x(), pan.y());
        }
    }
    t.LightBlink = true;
}

// Works at the light's bitmap point moved by dx and dy. A light outside rect returns before mark2
// is changed. The pen and brush settings stay on the canvas afterwards; the copy mode is put back.
void ChartLights::DrawLightFlash(Canvas& canvas, bool on, int index, const QRect& rect, int dx, int dy)
{
    ChartLightTables& t = chartLightTables();
    if (index < 0 || index >= std::clamp(t.LightCount, 0, kMaxLightEntries)) return;
    TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(index)];
    // Bounds included: QRect's right() and bottom() are the last pixel inside.
    if (l.screenX < rect.left() || l.screenX > rect.left() + rect.width() || l.screenY < rect.top() ||
        l.screenY > rect.top() + rect.height())
        return;
    const int x = l.screenX + dx;
    const int y = l.screenY + dy;
    if (on) {
        canvas.Pen().width = 6;
        canvas.Pen().colour = lightColour(l.colourClass, canvas.Pen().colour);
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Ellipse(x - 4, y - 5, x + 5, y + 4);
    } else {
        // The target square is moved by the pan and the source is not, because screenX and screenY
        // are points of the chart picture itself. The square is larger than the ellipse's bounds
        // to take in the pen width of 6. Without a picture nothing is copied, yet mark2 still
        // becomes 0.
        const QImage* chart = m_hooks.ChartBitmap ? m_hooks.ChartBitmap() : nullptr;
        if (chart != nullptr) {
            const CopyMode saved = canvas.Mode();
            canvas.Mode() = CopyMode::Copy;
            canvas.CopyRect(QRect(QPoint(x - 7, y - 8), QPoint(x + 7, y + 6)), *chart,
                            QRect(QPoint(l.screenX - 7, l.screenY - 8), QPoint(l.screenX + 7, l.screenY + 6)));
            canvas.Mode() = saved;
        }
    }
    l.mark2 = on ? 1 : 0;
}

// Returns true when the click hit a light. Free slots gather at the low end: picking A, B, C and D
// leaves B, C, D, and picking C again with the same button leaves a free slot, B, D. The other
// button keeps the light selected and changes which legs are drawn.
bool ChartLights::PickLight(int button, QPoint point)
{
    ChartLightTables& t = chartLightTables();
    if ((m_hooks.BandScaleIndex && m_hooks.BandScaleIndex() >= 13) || (m_hooks.BearingBtnDown && m_hooks.BearingBtnDown())) return false;
    const int n = std::clamp(t.LightCount, 0, kMaxLightEntries);
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
        // The first record less than 20 pixels away on both axes wins, by table order and not by
        // distance.
        if (std::abs(l.screenX - point.x()) < 20 && std::abs(l.screenY - point.y()) < 20) {
            found = i;
            break;
        }
    }
    if (found < 0) return false;
    const TChartLightEntry& light = t.LightRecords[static_cast<std::size_t>(found)];
    const GeoPoint pos{light.x, light.y};
    auto& s = t.SelectedLights;
    // inUse has to be tested too, since a released slot keeps its old position.
    const auto holds = [&](int k) { return s[static_cast<std::size_t>(k)].inUse && s[static_cast<std::size_t>(k)].position == pos; };
    const auto b = static_cast<std::uint8_t>(button);
    if (holds(0)) {
        if (s[0].button == b) s[0].inUse = false;
        else s[0].button = b;
    } else if (holds(1)) {
        if (s[1].button != b) {
            s[1].button = b;
        } else {
            s[1] = s[0];
            s[0].inUse = false;
        }
    } else if (holds(2)) {
        if (s[2].button != b) {
            s[2].button = b;
        } else {
            // The order matters: slot 1 is copied up before slot 0 overwrites it.
            s[2] = s[1];
            s[1] = s[0];
            s[0].inUse = false;
        }
    } else {
        s[0] = s[1];
        s[1] = s[2];
        LightSelectionSlot slot;
        slot.inUse = true;
        slot.button = b;
        slot.position = pos;
        slot.screen = QPoint(light.screenX, light.screenY);
        slot.height = light.heightTenths;
        int copies = 0;
        // Copies the lights that share the found light's screen point, up to 20 of them. The
        // search can start at found, because an earlier record with the same point would have been
        // hit first.
        for (int i = found; i < n && copies < kLightsPerSelection; ++i) {
            const TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
            if (l.screenX != light.screenX || l.screenY != light.screenY) continue;
            slot.lights[static_cast<std::size_t>(copies)] = l;
            slot.lights[static_cast<std::size_t>(copies)].mark2 = 1;
            ++copies;
        }
        for (int k = copies; k < kLightsPerSelection; ++k) slot.lights[static_cast<std::size_t>(k)].mark2 = 0;
        s[2] = slot;
    }
    if (m_hooks.RequestOverlayRedraw) m_hooks.RequestOverlayRedraw();
    return true;
}

void ChartLights::ReleaseSelections()
{
    for (auto& s : chartLightTables().SelectedLights) s.inUse = false;
}

// Draws one sector limit as a black line with a coloured one close beside it. Side 1 shifts the
// colour clockwise and -1 anticlockwise, so a start limit drawn with 1 and an end limit with -1
// both have it inside the sector.
void ChartLights::DrawSectorLeg(Canvas& canvas, int bearing, GeoPoint position, QPoint point, int range, int colourClass, int side)
{
    static constexpr std::array<int, 17> kDx = {2, 2, 2, 0, 0, 0, -1, -2, -2, -2, -2, 0, 0, 0, 1, 2, 2};
    static constexpr std::array<int, 17> kDy = {0, 0, 1, 2, 2, 2, 2, 0, 0, 0, -1, -2, -2, -2, -2, 0, 0};
    GeoPoint endPos = position;
    if (m_hooks.DirPos) (void)m_hooks.DirPos(position, bearing / 10.0 * std::numbers::pi / 180.0, range / 10.0, &endPos);
    QPoint e = point;
    if (m_hooks.GeoToScreen) (void)m_hooks.GeoToScreen(endPos, &e);
    // The rotation is taken off here, the reverse of UpdateLightSectorVisibility, to get the
    // direction on the screen. It picks the offset in steps of 22.5 degrees: bearing 900 at
    // rotation 0 points right and gets (0, 2), below the line for side 1. The clamp keeps the
    // index within the 17 entries.
    double r = bearing / 10.0 - (m_hooks.ChartRotation ? m_hooks.ChartRotation() : 0.0);
    if (r < 0) r += 360.0;
    const int k = std::clamp(static_cast<int>(r * (1.0 / 22.5)), 0, 16);
    canvas.Pen().colour = clBlack;
    canvas.Line(point, e);
    canvas.Pen().colour = lightColour(colourClass, clBlack);
    const QPoint off(side * kDx[static_cast<std::size_t>(k)], side * kDy[static_cast<std::size_t>(k)]);
    canvas.Line(point + off, e + off);
}

void ChartLights::DrawSelectedLights(Canvas& canvas)
{
    ChartLightTables& t = chartLightTables();
    canvas.Pen().width = 1;
    canvas.Pen().style = PenStyle::Dash;
    const double conn = m_hooks.ConnHeight ? std::max(0.0, m_hooks.ConnHeight()) : 0.0;
    for (auto& slot : t.SelectedLights) {
        if (!slot.inUse) continue;
        if (m_hooks.GeoToScreen) (void)m_hooks.GeoToScreen(slot.position, &slot.screen);
        int range = 9999;
        for (const TChartLightEntry& c : slot.lights) {
            // Button 1 shows the sectors of all colours, another button the white ones alone.
            if (c.mark2 == 0 || c.sectorLimit1 == c.sectorLimit2 || !(c.colourClass == 4 || slot.button == 1)) continue;
            // For button 1 the range is a running minimum: ranges 120, 80 and 100 are drawn as
            // 120, 80 and 80. Otherwise the light's own range is used.
            range = slot.button == 1 ? std::min<int>(range, c.rangeTenths) : c.rangeTenths;
            DrawSectorLeg(canvas, c.sectorLimit1, slot.position, slot.screen, range, c.colourClass, 1);
            DrawSectorLeg(canvas, c.sectorLimit2, slot.position, slot.screen, range, c.colourClass, -1);
        }
        const double h = std::max(0.0, slot.height * 0.1);
        const int q = static_cast<int>(chartDisplayValues().PixelsPerNm * 2.08 * std::sqrt(conn) * std::sqrt(h));
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Pen().colour = paletteColours().LITYW;
        canvas.Ellipse(slot.screen.x() - q, slot.screen.y() - q, slot.screen.x() + q, slot.screen.y() + q);
        canvas.Pen().colour = clBlack;
        canvas.Ellipse(slot.screen.x() - q - 2, slot.screen.y() - q - 2, slot.screen.x() + q + 2, slot.screen.y() + q + 2);
    }
    // Narrow white sectors holding the test position are drawn without a pick, straight from the
    // records, so mark1 has to be up to date.
    if (item(13) && referenceInBox()) {
        const int n = std::clamp(t.LightCount, 0, kMaxLightEntries);
        for (int i = 0; i < n; ++i) {
            const TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
            if (l.mark1 == 0 || !narrowWhiteSector(l)) continue;
            const QPoint p(l.screenX, l.screenY);
            DrawSectorLeg(canvas, l.sectorLimit1, GeoPoint{l.x, l.y}, p, l.rangeTenths, l.colourClass, 1);
            DrawSectorLeg(canvas, l.sectorLimit2, GeoPoint{l.x, l.y}, p, l.rangeTenths, l.colourClass, -1);
        }
    }
    canvas.Pen().style = PenStyle::Solid;
}

// On the overlay the charted text goes above the character text and the larger box width is
// returned. On the chart the character text is drawn alone, without a background, and the result
// is 0. Item 11 switches off the overlay labels but not the chart ones.
int ChartLights::DrawLightLabel(Canvas& canvas, int index, bool onOverlay, int dx, int dy)
{
    const ChartLightTables& t = chartLightTables();
    if (index < 0 || index >= std::clamp(t.LightCount, 0, kMaxLightEntries)) return 0;
    const TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(index)];
    const int x = l.screenX + dx;
    const int y = l.screenY + dy;
    const ColourValue textColour = paletteColours().TargetMarkColours[6];
    int w1 = 0;
    if (onOverlay) {
        if (!item(11)) return 0;
        const int labels = std::clamp(t.LabelCount, 0, kMaxLightEntries);
        // LabelCount and LightTexts are kept separately, so both bound the loop. Texts belong to a
        // light by exact position; several matches are drawn on the same spot and w1 keeps the
        // last width.
        for (int k = 0; k < labels && k < static_cast<int>(t.LightTexts.size()); ++k)
            if (t.LightLabelSlots[static_cast<std::size_t>(k)] == GeoPoint{l.x, l.y})
                w1 = DrawLabelBox(canvas, x + 8, y - 19, SchemeWindowColour(), t.LightTexts[static_cast<std::size_t>(k)], textColour);
    }
    const std::string text = LightCharacterTextOf(l);
    if (onOverlay) {
        const int w2 = DrawLabelBox(canvas, x + 8, y, SchemeWindowColour(), text, textColour);
        return std::max(w1, w2);
    }
    (void)DrawLabelBox(canvas, x + 15, y - 6, clNone, text, textColour);
    return 0;
}

// Returns the first charted text stored for exactly this position. UpdateCameraLight relies on the
// empty result to fall back on the character text.
std::string ChartLights::LightChartText(int index) const
{
    const ChartLightTables& t = chartLightTables();
    if (index < 0 || index >= std::clamp(t.LightCount, 0, kMaxLightEntries) || t.LabelCount <= 0) return {};
    const TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(index)];
    const int labels = std::clamp(t.LabelCount, 0, kMaxLightEntries);
    for (int k = 0; k < labels && k < static_cast<int>(t.LightTexts.size()); ++k)
        if (t.LightLabelSlots[static_cast<std::size_t>(k)] == GeoPoint{l.x, l.y}) return t.LightTexts[static_cast<std::size_t>(k)];
    return {};
}

std::string ChartLights::LightCharacterText(int index) const
{
    const ChartLightTables& t = chartLightTables();
    if (index < 0 || index >= std::clamp(t.LightCount, 0, kMaxLightEntries)) return {};
    return LightCharacterTextOf(t.LightRecords[static_cast<std::size_t>(index)]);
}

// Among the lights near the aim point it prefers the narrowest sector that holds the test
// position; an all-round light counts as 3600 wide. CameraLight gets the index, or -1 together
// with a false result.
bool ChartLights::UpdateCameraLight()
{
    ChartLightTables& t = chartLightTables();
    const int cameraTarget = m_hooks.CameraTarget ? m_hooks.CameraTarget() : -1;
    const auto setTexts = [&](const std::string& a, const std::string& b) {
        if (m_hooks.SetCameraTexts) m_hooks.SetCameraTexts(a, b);
    };
    const bool ok = m_hooks.CameraPresent && m_hooks.CameraPresent() && cameraTarget == -1 &&
                    (!m_hooks.BandScaleIndex || m_hooks.BandScaleIndex() <= 12) && t.LightCount > 0;
    if (!ok) {
        t.CameraLight = -1;
        // While the camera has a target the texts are left as they are; in the other cases they
        // are cleared.
        if (cameraTarget != -1) return false;
        setTexts({}, {});
        return false;
    }
    const QPoint aim = m_hooks.CameraTargetScreen ? m_hooks.CameraTargetScreen() : QPoint();
    int best = -1, second = -1, width = 9999;
    const int n = std::clamp(t.LightCount, 0, kMaxLightEntries);
    for (int i = 0; i < n; ++i) {
        const TChartLightEntry& l = t.LightRecords[static_cast<std::size_t>(i)];
        if (std::abs(l.screenX - aim.x()) > 19 || std::abs(l.screenY - aim.y()) > 19) continue;
        if (isAllRound(l)) {
            // A sector already found beats an all-round light. Between all-round lights the later
            // one wins and the earlier becomes second.
            if (width < 3600) continue;
            if (best >= 0) second = best;
            width = 3600;
            best = i;
        } else {
            if (l.mark1 == 0) continue;
            // Across north the difference is negative: limits 3500 and 100 give -3400, and adding
            // 3600 gives the true width of 200.
            int w = l.sectorLimit2 - l.sectorLimit1;
            if (w < 0) w += 3600;
            if (w >= width) continue;
            // second is the light just displaced, not the next narrowest: widths 300 then 100 set
            // it, 100 then 300 leave it at -1.
            if (best >= 0) second = best;
            width = w;
            best = i;
        }
    }
    if (best < 0) {
        t.CameraLight = -1;
        setTexts({}, {});
        return false;
    }
    t.CameraLight = best;
    std::string text1, text2;
    if (second < 0) {
        text1 = LightChartText(best);
        if (text1.empty()) text1 = LightCharacterText(best);
        else text2 = LightCharacterText(best);
    } else {
        text1 = LightCharacterText(best);
        text2 = LightCharacterText(second);
        // When one text is empty, the other is kept in text2 and the second light's charted text
        // is tried for the first place. If that is missing too, text2 moves up, so a lone text
        // stands first.
        if (text1.empty() || text2.empty()) {
            if (!text1.empty()) text2 = text1;
            text1 = LightChartText(second);
            if (text1.empty()) {
                text1 = text2;
                text2.clear();
            }
        }
    }
    setTexts(text1, text2);
    return true;
}

int ChartLights::Count() const { return std::clamp(chartLightTables().LightCount, 0, kMaxLightEntries); }
// The records and label texts stay in place; a count of 0 is what hides them.
void ChartLights::ClearCount() { chartLightTables().LightCount = 0; }
void ChartLights::ClearBlinkFlag() { chartLightTables().LightBlink = false; }
// Answers from mark1, the in-sector mark, not from the selections that PickLight keeps.
bool ChartLights::IsPicked(int light) const
{
    return light >= 0 && light < Count() && chartLightTables().LightRecords[static_cast<std::size_t>(light)].mark1 != 0;
}
bool ChartLights::HasFlash(int light) const
{
    return light >= 0 && light < Count() && chartLightTables().LightRecords[static_cast<std::size_t>(light)].mark2 != 0;
}
bool ChartLights::IsAllRound(int light) const
{
    return light >= 0 && light < Count() && isAllRound(chartLightTables().LightRecords[static_cast<std::size_t>(light)]);
}
int ChartLights::Category(int light) const
{
    return light >= 0 && light < Count() ? chartLightTables().LightRecords[static_cast<std::size_t>(light)].rhythmClass : 0;
}
// The point is in chart bitmap coordinates, before the pan is added; a bad index gives (0, 0).
QPoint ChartLights::LabelPoint(int light) const
{
    if (light < 0 || light >= Count()) return {};
    const TChartLightEntry& l = chartLightTables().LightRecords[static_cast<std::size_t>(light)];
    return {l.screenX, l.screenY};
}
// Draws the lit marker whatever the rhythm or sector says. mark2 is then set, so FlashLights can
// erase it at a dark step.
void ChartLights::DrawLightFlash(Canvas& canvas, int light, QPoint pan, const QRect& box)
{
    DrawLightFlash(canvas, true, light, box, pan.x(), pan.y());
}
int ChartLights::DrawLightLabel(Canvas& canvas, int light, QPoint pan) { return DrawLightLabel(canvas, light, true, pan.x(), pan.y()); }

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ChartLightsHooks)
