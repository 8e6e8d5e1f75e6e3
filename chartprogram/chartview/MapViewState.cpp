// MapView: initial values, view options and the engine view-property table.
#include <climits>
#include <cmath>
#include <mutex>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"

namespace orveld {

TMapViewInitialValues::TMapViewInitialValues()
    : centreLon(126982895),   // 10 deg 38.615' E
      centreLat(705032403),   // 59 deg 05.708' N
      scale(35000.0),
      dataScale(0),
      refWidth(2000),
      refHeight(2000),
      rotation(0.0),
      screenDiagonal(19.0),
      aspectWidth(4.0),
      aspectHeight(3.0),
      resolutionX(1600),
      resolutionY(1200),
      symbolResolution(3500),
      settings(),
      reserved(5),
      showDataLimit(1),
      showScaleBoundaries(0),
      showNorthArrow(0),
      plainBackground(0),
      displayCategory(2),
      dangerShow(0),
      sectorHalfAngle(90.0),
      shipHeight(10),
      retentionSeconds(0),
      presentationName("S52")
{
    // These starting contours differ from those of GetDefaultInitialValues, which gives 5, 10 and
    // 20. Both places have to be looked at when a default changes.
    settings.shallowContour = 2.0f;
    settings.safetyContour = 30.0f;
    settings.deepContour = 30.0f;
    settings.safetyDepth = 30.0f;
    settings.value23 = 1.0f;
    settings.value31 = 5.0f;
}

namespace {

// One setting sent as an engine view property, in the order of PutViewSettings.
struct SettingWrite {
    // Exactly one of the three member pointers is set in each row, and its type decides the type
    // of the variant sent. PutViewSettings takes a row without r4 and i4 as a double, so a row
    // with no pointer at all must not occur.
    std::int32_t code;
    float TMapViewSettings::*r4 = nullptr;
    std::int32_t TMapViewSettings::*i4 = nullptr;
    double TMapViewSettings::*r8 = nullptr;
};
using S = TMapViewSettings;
// The position in a row picks the type: {0, &S::shallowContour} is a float, one nullptr before the
// member means an int, two mean a double, as for dateFrom. A new setting reaches the engine table
// only through a row here or a separate write in PutViewSettings.
const SettingWrite kSettingWrites[] = {
    {0, &S::shallowContour},       {1, &S::safetyContour},    {2, &S::deepContour},      {3, nullptr, &S::value3},
    {4, nullptr, &S::value4},      {6, nullptr, &S::value6},  {7, &S::safetyDepth},      {8, nullptr, &S::value8},
    {9, nullptr, &S::value9},      {10, nullptr, &S::value10}, {11, nullptr, &S::value11}, {12, nullptr, &S::value12},
    {14, nullptr, &S::value14},    {15, nullptr, &S::value15}, {16, nullptr, &S::value16}, {17, nullptr, &S::value17},
    {18, nullptr, &S::value18},    {19, nullptr, &S::value19}, {20, nullptr, &S::value20}, {21, nullptr, &S::value21},
    {22, nullptr, &S::value22},    {23, &S::value23},         {24, nullptr, &S::value24}, {26, nullptr, &S::value26},
    {27, nullptr, &S::value27},    {37, nullptr, &S::value37}, {39, nullptr, &S::value39}, {40, nullptr, &S::value40},
    {31, &S::value31},             {34, nullptr, &S::value34}, {41, nullptr, &S::value41}, {49, nullptr, &S::value49},
    {60, nullptr, &S::value60},    {5, nullptr, &S::simplifiedSymbols}, {54, nullptr, &S::value54}, {55, nullptr, &S::value55},
    {64, nullptr, &S::value64},    {43, nullptr, &S::value43}, {62, nullptr, &S::value62}, {66, nullptr, &S::value66},
    {74, nullptr, &S::value74},    {75, nullptr, &S::value75}, {44, nullptr, &S::value44}, {46, nullptr, &S::value46},
    {50, nullptr, &S::value50},    {51, nullptr, nullptr, &S::dateFrom}, {52, nullptr, nullptr, &S::dateTo},
    {57, nullptr, &S::value57},    {58, nullptr, &S::value58}, {65, nullptr, &S::value65}, {76, nullptr, &S::value76},
    {77, nullptr, &S::value77},    {78, nullptr, &S::value78}, {79, nullptr, &S::value79}, {42, nullptr, &S::value42},
    {72, nullptr, &S::value72},    {81, nullptr, &S::value81}, {82, nullptr, &S::value82}, {83, nullptr, &S::value83},
    {84, nullptr, &S::value84},    {86, nullptr, &S::value86}, {88, nullptr, &S::value88}, {87, nullptr, &S::value87},
    {92, nullptr, &S::value92},    {99, nullptr, &S::value99}, {100, nullptr, &S::value100},
};

// Infinity is greater than zero, so the comparison alone would let it through.
bool finitePositive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

void MapView::GetDefaultInitialValues(TMapViewSettings& s)
{
    // Everything is reset first, so no value the caller had in the structure survives.
    s = TMapViewSettings{};
    s.shallowContour = 5.0f;
    s.safetyContour = 10.0f;
    s.deepContour = 20.0f;
    s.safetyDepth = 10.0f;
    s.value23 = 1.0f;
    s.value31 = 0.0f;
    s.value8 = 1;
    s.value10 = 2;
    s.value24 = 1;
    s.value40 = 1;
    s.value41 = 1;
    s.value60 = 1;
    s.value54 = 1;
    s.value55 = 1;
    s.value64 = 1;
    s.value44 = 1;
    // Dates are counted in days with 30 December 1899 as day 0, which makes 1 January 1900 day 2.
    // The end date is 1100 years later: 1100 * 365 + 267 leap days + 2 = 401769.
    s.dateFrom = 2.0;        // 1 January 1900
    s.dateTo = 401769.0;     // 1 January 3000
    s.value81 = 1;
    s.value87 = 1;
    s.value99 = 1;
}

// Fills the property table from the settings and from the view's own state. Results of the single
// writes are not looked at, so a refused property does not stop the others. Nothing is redrawn
// here: both callers put the call between BeginUpdate and EndUpdate.
void MapView::PutViewSettings(const TMapViewSettings& s)
{
    for (const SettingWrite& w : kSettingWrites) {
        com::Variant v;
        if (w.r4) v = com::Variant::fromFloat(s.*w.r4);
        else if (w.i4) v = com::Variant::fromInt32(s.*w.i4);
        else v = com::Variant::fromDouble(s.*w.r8);
        (void)SetViewProperty(w.code, v);
        // Code 15 is also kept as a flag, because BackgroundDraw does not pass the property on as
        // it is but joins it with the mixed-scale result of each pass.
        if (w.code == 15) {
            // A drawing pass takes it at its start, under the picture lock.
            const auto lock = LockPicture();
            code15Flag = s.value15 != 0;
        }
    }
    // Property 102 repeats value9, which has already gone out as property 9.
    if (ChartEngineVersion > 500) {
        (void)SetViewProperty(101, com::Variant::fromInt32(1));
        (void)SetViewProperty(102, com::Variant::fromInt32(s.value9));
    }
    (void)SetViewProperty(13, com::Variant::fromDouble(displayTime[0]));
    (void)SetViewProperty(63, com::Variant::fromDouble(displayTime[1]));
    for (std::int32_t code : {69, 70, 71}) (void)SetViewProperty(code, com::Variant::fromInt32(0));
    (void)SetViewProperty(85, com::Variant::fromInt32(paletteCode));
    (void)SetViewProperty(80, com::Variant());
    {
        // The drawing thread exchanges the front picture under the picture lock.
        const auto lock = LockPicture();
        (void)SetViewProperty(90, com::Variant::fromInt32(front.width));
        (void)SetViewProperty(91, com::Variant::fromInt32(front.height));
    }
    (void)SetViewProperty(25, com::Variant::fromInt32(0));
    (void)SetViewProperty(32, com::Variant::fromInt32(INT32_MAX));
    (void)SetViewProperty(33, com::Variant::fromInt32(INT32_MAX));
}

int MapView::ApplyInitialValues(const TMapViewSettings& settings)
{
    BeginUpdate();
    PutViewSettings(settings);
    return EndUpdate(false);
}

// A null pointer returns 1 and changes nothing. Otherwise the result is 0, even if a part such as
// the screen geometry was refused. The outer BeginUpdate and EndUpdate enclose those of the
// methods called in between.
int MapView::PutState(const TMapViewInitialValues* values)
{
    if (!values) return 1;
    BeginUpdate();
    PutViewSettings(values->settings);
    (void)SetScreenGeometry(values->screenDiagonal, values->aspectWidth, values->aspectHeight, values->resolutionX,
                            values->resolutionY);
    // One resolution serves both axes. The call has no effect until the view is initialised and
    // ready.
    RefreshManagerViews(values->symbolResolution, values->symbolResolution);
    PutProjectionState(*values);
    showDataLimit = values->showDataLimit;
    showScaleBoundaries = values->showScaleBoundaries;
    showNorthArrow = values->showNorthArrow;
    plainBackground = values->plainBackground;
    dangerShow = values->dangerShow;
    // A value that is not finite leaves the earlier angle in force.
    if (std::isfinite(values->sectorHalfAngle)) sectorHalfAngle = values->sectorHalfAngle;
    shipHeight = values->shipHeight;
    retentionSeconds = values->retentionSeconds;
    // Signalled after the fields are written, so a thread woken by it finds the new values.
    if (stateEvent) stateEvent->set();
    EndUpdate(false);
    return 0;
}

// Without a canvas projection nothing is taken over. The state is stored first, then the screen
// geometry and the limits are applied, and only then is the canvas projection set up, since
// SetInit reads from the view itself.
void MapView::PutProjectionState(const TMapViewInitialValues& values)
{
    if (!canvasProjection) return;
    {
        // The drawing thread copies the state under pictureLock at the start of each pass.
        const auto lock = LockPicture();
        centreLon = values.centreLon;
        centreLat = values.centreLat;
        // A scale or rotation that is not a finite number would reach the integer state as garbage: refused.
        if (std::isfinite(values.scale)) {
            // The clamp comes before the conversion, because turning a double outside the range of
            // the integer type into it is undefined. The fraction is dropped: 35000.7 becomes
            // 35000, and 0.2 becomes 1.
            const double s = std::clamp(values.scale, 1.0, static_cast<double>(kViewMaxScale));
            scale = static_cast<std::uint32_t>(std::floor(s));
            scaleValue = scale;
        }
        dataScale = values.dataScale;
        refW = values.refWidth;
        refH = values.refHeight;
        if (std::isfinite(values.rotation)) rotation = values.rotation;
    }
    (void)SetScreenGeometry(values.screenDiagonal, values.aspectWidth, values.aspectHeight, values.resolutionX,
                            values.resolutionY);
    ApplyViewLimits(false);
    std::lock_guard canvas(canvasLock);
    // The viewport gets the rotation only if the projection accepted the new state.
    if (canvasProjection->SetInit(*this) == com::S_OK && canvasViewport) canvasViewport->SetRotation(rotation);
}

// The diagonal is in inches. For 19 inches, 4:3 and 1600 pixels, g is sqrt(361 / 25) = 3.8 inches
// per aspect unit, the width is 15.2 inches or 0.38608 m, and the result is 4144. Zero stands for
// unusable input.
std::int32_t MapView::PixelsPerMetre(double diagonal, double aspectWidth, double aspectHeight, std::int32_t resolutionX)
{
    if (!finitePositive(diagonal) || !finitePositive(aspectWidth) || !finitePositive(aspectHeight) || resolutionX <= 0) return 0;
    const double g = std::sqrt(diagonal * diagonal / (aspectWidth * aspectWidth + aspectHeight * aspectHeight));
    const double p = resolutionX / (aspectWidth * g * 0.0254);
    // The range is tested before the cast, so an extreme geometry gives 0 and not an undefined
    // conversion.
    if (!std::isfinite(p) || p < 1 || p > INT32_MAX) return 0;
    return static_cast<std::int32_t>(std::floor(p));
}

// The density comes from the width alone and is used for both axes; resolutionY only has to be
// positive. Refused input returns false with the old density kept. True needs all three
// projections to exist.
bool MapView::SetScreenGeometry(double diagonal, double aspectWidth, double aspectHeight, std::int32_t resolutionX,
                                std::int32_t resolutionY)
{
    if (!Usable()) return false;
    // Zero, negative or non-finite screen geometry would reach the pixel density as infinity or NaN.
    const std::int32_t p = PixelsPerMetre(diagonal, aspectWidth, aspectHeight, resolutionX);
    if (p <= 0 || resolutionY <= 0) return false;
    BeginUpdate();
    bool result = false;
    if (canvasProjection && projection && projection2) {
        BeginUpdate();
        {
            // The drawing thread copies the state under pictureLock at the start of each pass.
            const auto lock = LockPicture();
            ppmX = p;
            ppmY = p;
        }
        // The limits are applied after the new density is stored and with the picture lock
        // released.
        ApplyViewLimits(false);
        EndUpdate(false);
        result = true;
    }
    EndUpdate(false);
    return result;
}

void MapView::RefreshManagerViews(std::int32_t pixelsPerMetreX, std::int32_t pixelsPerMetreY)
{
    if (manager && initialised && ready) manager->SetScreenResolution(pixelsPerMetreX, pixelsPerMetreY);
}

// The list is emptied under its lock, if it has one, and the redraw follows after the lock is
// released. An empty list causes no redraw.
void MapView::clearDangerObjectsAndRedraw()
{
    bool held = false;
    try {
        if (dangerObjectsLock) {
            std::lock_guard lock(*dangerObjectsLock);
            held = !dangerObjects.empty();
            dangerObjects.clear();
        } else {
            held = !dangerObjects.empty();
            dangerObjects.clear();
        }
    } catch (...) {
        return;
    }
    if (held) {
        // An empty update bracket: nothing changes between the calls, they only set off the
        // refresh.
        BeginUpdate();
        EndUpdate(false);
    }
}

com::HRESULT MapView::SetOption(std::int32_t code, std::int32_t value)
{
    switch (code) {
    case viewoption::kDangerSearch:
        if (value != 0) {
            // A second switch-on finds the thread running and does not start another.
            if (!dangerSearch.HasThread()) (void)dangerSearch.Start(this, &MapView::DangerSearchThread);
        } else {
            (void)dangerSearch.Stop();
        }
        clearDangerObjectsAndRedraw();
        return com::S_OK;
    case viewoption::kLookAhead:
        // Zero keeps the present time span, but the objects found so far are dropped all the same.
        if (value != 0) dangerSearch.timeSpan = value;
        clearDangerObjectsAndRedraw();
        return com::S_OK;
    case viewoption::kSearchInterval: {
        if (value == 0) return com::S_OK;
        // exchange returns the previous interval. The thread is woken only for a real change, so
        // that it need not sit out the old interval first.
        const bool changed = dangerSearch.interval.exchange(value) != value;
        if (changed && dangerSearch.HasThread() && dangerSearch.wakeEvent) dangerSearch.wakeEvent->set();
        clearDangerObjectsAndRedraw();
        return com::S_OK;
    }
    case viewoption::kBackgroundDraw:
        if (value != 0) (void)StartBackgroundDraw(*this);
        else (void)StopBackgroundDraw();
        return com::S_OK;
    case viewoption::kSectorHalfAngle:
    case viewoption::kSectorHalfAngle2:
        // Accepted values are 0 to 359; others leave the angle and the found objects untouched.
        if (value < 0 || value >= 360) return com::E_INVALIDARG;
        sectorHalfAngle = value;
        clearDangerObjectsAndRedraw();
        return com::S_OK;
    case viewoption::kShipHeight:
        shipHeight = value;
        return com::S_OK;
    case viewoption::kDangerShow:
        dangerShow = value;
        clearDangerObjectsAndRedraw();
        return com::S_OK;
    default:
        return com::E_INVALIDARG;
    }
}

com::HRESULT MapView::SetViewProperty(std::int32_t code, const com::Variant& value)
{
    // PutViewSettings calls this with the picture lock already held when it sends the front
    // picture's size, so the lock must be one that the same thread can take again.
    const auto lock = LockPicture();
    com::HRESULT r = properties.SetExisting(code, &value);
    // The code is added only if it could not be replaced, and the caller gets the result of the
    // last attempt.
    if (r != com::S_OK) r = properties.Set(code, &value);
    return r;
}

// Unlike SetViewProperty, this also starts a redraw. For code 5 without a symbolisation the
// property is stored, but S_FALSE is returned and no redraw follows.
com::HRESULT MapView::PutViewProperty(std::int32_t code, const com::Variant& value)
{
    const com::HRESULT r = SetViewProperty(code, value);
    if (com::failed(r)) return r;
    if (code == 5) {
        if (!symbolisation) return com::S_FALSE;
        const std::string_view set = symbolisation->GetSymbolSet();
        // Only these two symbol sets are exchanged for each other; a view using another set keeps
        // it. A value that cannot be read as an integer counts as 0 and selects Fullsym.
        if (set == "Fullsym" || set == "Simpsym") (void)symbolisation->SetSymbolSet(value.toInt32().value_or(0) != 0 ? "Simpsym" : "Fullsym");
    }
    BeginUpdate();
    EndUpdate(false);
    return com::S_OK;
}

com::HRESULT MapView::GetViewProperty(std::int32_t code, com::Variant* value) const
{
    if (!value) return com::E_INVALIDARG;
    *value = com::Variant();
    // The output was emptied beforehand, so a failed lookup does not leave the caller with an
    // older value.
    return properties.Get(code, value);
}

void MapView::SetDrawProperty(std::int32_t code, const com::Variant& value)
{
    const auto lock = LockPicture();
    // This writes to the table of the current pass, which BackgroundDraw overwrites from the
    // view's properties at the start of the next one.
    if (drawProperties.SetExisting(code, &value) != com::S_OK) (void)drawProperties.Set(code, &value);
}

}  // namespace orveld
