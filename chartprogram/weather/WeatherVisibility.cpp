/*
 * Translates between the display flags of the weather parameters and two ways of choosing them:
 * the easy buttons and the custom lists with their check boxes. EasyButtonsFrom and CustomViewFrom
 * read the flags into a view; ApplyEasyView and ApplyCustomView clear the flags of each present
 * parameter and set them again from the view. ReleaseOnEasyClick and OnCustomValuesChange settle
 * conflicts within a view and touch no parameter. Parameters that are not present are skipped
 * throughout, so their flags stay as they were.
 */
#include "chartprogram/weather/WeatherVisibility.h"

namespace orveld {

namespace {

void clearPresentation(TWParam& p)
{
    p.shown = p.areaFill = p.lines = p.symbols = p.numbers = false;
}

// A down flag on a disabled button counts as released.
bool isDown(const ToggleState& s) { return s.enabled && s.down; }

}  // namespace

// Gives -1 for a type without a button of its own. Types 2 and 16 are among these, as
// ApplyEasyView shows them with the pressure and cyclone buttons.
int EasyButtonOfType(std::int32_t type)
{
    switch (type) {
    case 1: return kEasyPres;
    case 3: return kEasyTemp;
    case 4: return kEasyWind;
    case 6: return kEasyRain;
    case 10: return kEasyWaves;
    case 12: return kEasyClouds;
    case 15: return kEasyAlarms;
    case 17: return kEasyCyclones;
    default: return -1;
    }
}

EasyButtons EasyButtonsFrom(const std::vector<TWParam>& params)
{
    EasyButtons buttons{};
    for (const TWParam& p : params) {
        if (!p.present) continue;
        const int b = EasyButtonOfType(p.type);
        if (b < 0) continue;
        buttons[static_cast<std::size_t>(b)].enabled = true;
        // The flag tested must be one that ApplyEasyView sets whenever the button is down. Types 1
        // and 4 lose their fill beside certain other buttons, so lines and symbols are read for
        // them instead.
        bool flag = p.areaFill;
        if (p.type == 1) flag = p.lines;
        else if (p.type == 4 || p.type == 17) flag = p.symbols;
        if (p.shown && flag) buttons[static_cast<std::size_t>(b)].down = true;
    }
    return buttons;
}

// Changes only the other buttons; the clicked one keeps the state the caller gave it. Waves and
// temperature each release the rest of their group, while clouds and rain may stay down together.
void ReleaseOnEasyClick(EasyButtons& b, EasyButton clicked)
{
    // These four are not released here, but any of them being down stops clouds and rain from
    // sharing the view: with wind down, a click on clouds releases rain.
    const bool anyOther = b[kEasyWind].down || b[kEasyPres].down || b[kEasyAlarms].down || b[kEasyCyclones].down;
    switch (clicked) {
    case kEasyWaves:
        b[kEasyTemp].down = b[kEasyClouds].down = b[kEasyRain].down = false;
        break;
    case kEasyTemp:
        b[kEasyWaves].down = b[kEasyClouds].down = b[kEasyRain].down = false;
        break;
    case kEasyClouds:
        b[kEasyTemp].down = b[kEasyWaves].down = false;
        if (anyOther) b[kEasyRain].down = false;
        break;
    case kEasyRain:
        b[kEasyTemp].down = b[kEasyWaves].down = false;
        if (anyOther) b[kEasyClouds].down = false;
        break;
    default:
        break;
    }
}

void ApplyEasyView(const EasyButtons& b, std::vector<TWParam>& params)
{
    const bool P = isDown(b[kEasyPres]), W = isDown(b[kEasyWind]), A = isDown(b[kEasyAlarms]), C = isDown(b[kEasyCyclones]);
    const bool V = isDown(b[kEasyWaves]), T = isDown(b[kEasyTemp]), K = isDown(b[kEasyClouds]), R = isDown(b[kEasyRain]);
    // Alarms and cyclones are not counted, so pressure keeps its fill beside them and loses it as
    // soon as wind, for example, is down.
    const int downCount = int(P) + int(W) + int(V) + int(T) + int(K) + int(R);
    for (TWParam& p : params) {
        if (!p.present) continue;
        clearPresentation(p);
        switch (p.type) {
        case 1:
            if (P) p.shown = p.lines = true, p.areaFill = downCount == 1;
            break;
        case 2:
            if (P) p.shown = p.symbols = true;
            break;
        case 3:
            // The comma joins both assignments under the one condition. Temperature lines give way
            // to pressure or waves, while the fill stays.
            if (T) p.shown = p.areaFill = true, p.lines = !P && !V;
            break;
        case 4:
            // Pressure is absent from this test because it drops its own fill when wind is down,
            // which leaves the area to wind.
            if (W) p.shown = p.symbols = true, p.areaFill = !V && !T && !K && !R;
            break;
        case 6:
            if (R) p.shown = p.areaFill = true;
            break;
        case 10:
            // With waves and temperature both down, each drops its lines for the other and neither
            // draws any.
            if (V) p.shown = p.areaFill = true, p.lines = !P && !T, p.symbols = !W;
            break;
        case 12:
            if (K) p.shown = p.areaFill = true;
            break;
        case 15:
            if (A) p.shown = p.areaFill = true;
            break;
        case 16:
            if (C) p.shown = p.lines = true;
            break;
        case 17:
            if (C) p.shown = p.symbols = true;
            break;
        default:
            break;
        }
    }
}

std::int32_t CustomList::SelectedType() const
{
    // The negative test must come before the cast, which would turn -1 into a huge index. Callers
    // get type 0 for an index outside the list.
    if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) return 0;
    return items[static_cast<std::size_t>(selected)].type;
}

CustomView CustomViewFrom(const std::vector<TWParam>& params)
{
    CustomView v;
    for (const TWParam& p : params) {
        if (!p.present) continue;
        if (p.canFill && p.type != 15) {
            v.area.items.push_back({p.name, p.type});
            if (v.area.selected == 0 && p.shown && p.areaFill) v.area.selected = static_cast<int>(v.area.items.size()) - 1;
        }
        if (p.canDrawLines && p.type != 16) {
            v.lines1.items.push_back({p.name, p.type});
            v.lines2.items.push_back({p.name, p.type});
            if (p.shown && p.lines) {
                // Both lists receive the same items, so an index means the same in each. The
                // second parameter drawn with lines goes to lines2, and once both selections are
                // set further ones are left out.
                if (v.lines1.selected == 0) v.lines1.selected = static_cast<int>(v.lines1.items.size()) - 1;
                else if (v.lines2.selected == 0) v.lines2.selected = static_cast<int>(v.lines2.items.size()) - 1;
            }
        }
        if (p.canShowSymbols && p.type != 2 && p.type != 15 && p.type != 17) {
            v.values.items.push_back({p.name, p.type});
            // Symbols count as values only where numbers cannot be shown. Elsewhere symbols
            // without numbers mean arrows, which the check boxes below pick up.
            if (v.values.selected == 0 && p.shown && (p.numbers || (p.symbols && !p.canShowNumbers)))
                v.values.selected = static_cast<int>(v.values.items.size()) - 1;
        }
        ToggleState* box = nullptr;
        bool checked = false;
        if (p.type == 4) box = &v.wind;
        else if (p.type == 8) box = &v.swell;
        else if (p.type == 10) box = &v.waves;
        if (box) checked = p.shown && p.symbols && !p.numbers;
        if (p.type == 15) box = &v.alarms, checked = p.shown && p.areaFill;
        if (p.type == 17) box = &v.cyclones, checked = p.shown && p.symbols;
        if (box) *box = {true, checked};
    }
    return v;
}

void OnCustomValuesChange(CustomView& v)
{
    const std::int32_t t = v.values.SelectedType();
    const std::pair<std::int32_t, ToggleState*> arrows[] = {{4, &v.wind}, {8, &v.swell}, {10, &v.waves}};
    for (auto [type, box] : arrows) {
        // A type chosen in the values list cannot also show arrows, so its box is released and
        // disabled. Choosing something else enables the box again but does not press it.
        if (type == t) *box = {false, false};
        else box->enabled = true;
    }
}

void ApplyCustomView(const CustomView& v, std::vector<TWParam>& params)
{
    const std::int32_t area = v.area.SelectedType(), l1 = v.lines1.SelectedType(), l2 = v.lines2.SelectedType();
    const std::int32_t values = v.values.SelectedType();
    for (TWParam& p : params) {
        if (!p.present) continue;
        clearPresentation(p);
        if (p.canFill && area == p.type) p.shown = p.areaFill = true;
        if (p.canDrawLines && (l1 == p.type || l2 == p.type)) p.shown = p.lines = true;
        if (p.canShowSymbols && values == p.type) {
            p.shown = p.symbols = true;
            if (p.canShowNumbers) p.numbers = true;
        }
        const ToggleState* arrow = p.type == 4 ? &v.wind : p.type == 8 ? &v.swell : p.type == 10 ? &v.waves : nullptr;
        if (p.type == 2 && (l1 == 1 || l2 == 1)) p.shown = p.symbols = true;
        // Depends on the values step above having set numbers already: a parameter shown as
        // numbers gets no arrows, even if its box is still down.
        if (arrow && isDown(*arrow) && !p.numbers) p.shown = p.symbols = true;
        if (p.type == 15 && isDown(v.alarms)) p.shown = p.areaFill = true;
        if (p.type == 16 && isDown(v.cyclones)) p.shown = p.lines = true;
        if (p.type == 17 && isDown(v.cyclones)) p.shown = p.symbols = true;
    }
}

}  // namespace orveld
