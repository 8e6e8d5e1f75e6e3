// WeatherManager2: construction, initialisation and destruction, the overlay state, the per-type
// presentation records, the drawing-property block and the alarm expression.
#include "chartprogram/weather/WeatherManager2.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/TGribLoadThread.h"
#include "platform/os/Paths.h"

namespace orveld {

namespace {

// One row per type, with the row's place giving the type number less one, so rows must not be
// moved or left out.
struct TypeRow {
    const char* name;
    bool canFill, canDrawLines, canShowSymbols, canShowNumbers;
};
// What each type offers for drawing.
constexpr TypeRow kTypes[17] = {
    {"Pressure", true, true, true, false},     {"Pressure H L", false, false, true, false}, {"Temperature", true, true, true, false},
    {"Wind", true, false, true, true},         {"Current", true, false, true, true},       {"Rain/Snow", true, false, true, false},
    {"Ice Consentr.", true, true, true, false}, {"Swell Waves", true, true, true, true},    {"Wind Waves", false, false, false, false},
    {"Total Waves", true, true, true, true},   {"Dew Point", false, false, false, false},  {"Cloud Cover", true, false, true, false},
    {"Sea Temp.", false, true, true, false},   {"Water Level", true, false, true, false},  {"Alarm Zone", true, false, true, false},
    {"Cyclone Track", false, true, false, false}, {"Cyclone", false, false, true, false},
};

// Types count from 1: type 4 gives kTypes[3], the wind. A number outside 1 to 17 gives nullptr,
// which the callers must handle; the parameter functions then take every drawing way as possible.
const TypeRow* typeRow(std::int32_t type) { return type >= 1 && type <= 17 ? &kTypes[type - 1] : nullptr; }

}  // namespace

// The code is compared as an unsigned number because these values have the top bit set. A code not
// listed gives an empty text, so a caller can tell that there is no wording for it.
std::string WeatherLoadErrorText(com::HRESULT code)
{
    switch (static_cast<std::uint32_t>(code)) {
    case 0xE0000001u: return "File is not found.";
    case 0xE0000002u: return "Corrupted or wrong format file.";
    case 0xE0000003u: return "The file data cannot be accessed.";
    case 0xE0000021u: return "The internal component processing the weather data cannot be created.";
    case 0xE0000024u: return "Wrong format of cyclones data.";
    case 0xE0000025u: return "Wrong point values in cyclones.";
    default: return {};
    }
}

std::string WeatherParamName(std::int32_t type)
{
    const TypeRow* row = typeRow(type);
    return row ? row->name : "";
}

// The attribute numbers to read for a type, in list order. Types 2, 9, 15 and 16 and unknown
// numbers give an empty list, so they add nothing to a read-out.
std::vector<std::int32_t> ReadoutAttributes(std::int32_t type)
{
    switch (type) {
    case 1: return {5};
    case 3: case 11: case 13: return {11};
    case 4: case 5: return {14, 15};
    case 6: return {18};
    case 7: return {21};
    case 8: case 10: return {24, 25, 28};
    case 12: return {32};
    case 14: return {35};
    case 17: return {3, 42, 4, 1, 44, 14, 15, 40, 41};
    default: return {};
    }
}

// The context object belongs to the thread that constructs the manager, and postToMainThread sends
// its work there. The manager must therefore be constructed on the main thread.
WeatherManager2::WeatherManager2() : m_mainThreadContext(std::make_unique<QObject>())
{
    (void)alarms.Load();
}

WeatherManager2::~WeatherManager2()
{
    // The loading thread uses the components and the state below: it ends first.
    WaitForLoad();
    (void)SaveWeatherParams();
    (void)alarms.Save();
    // properties and data are other faces of the object behind drawObject and share its ownership,
    // so this manager's hold on it ends only when the last of the three is reset.
    ClearDrawProperties();
    interpreter.reset();
    data.reset();
    properties.reset();
    drawObject.reset();
}

// Work runs at once when the caller is already on the context's thread. From another thread it is
// queued and this returns before the work has run, so the caller must not count on its result.
// Work still queued when the context object is destroyed is dropped by Qt.
void WeatherManager2::postToMainThread(std::function<void()> work)
{
    if (!m_mainThreadContext || QThread::currentThread() == m_mainThreadContext->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_mainThreadContext.get(), std::move(work), Qt::QueuedConnection);
}

void WeatherManager2::redrawView()
{
    // The view belongs to the main thread; a load on the loading thread asks for the redraw there.
    postToMainThread([this] {
        // The state is read when the work runs, not when it was posted, so an overlay hidden in
        // between is not redrawn. The pointer is copied under the lock and Redraw is called after
        // the lock is released.
        MapView* v = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (!overlayVisible) return;
            v = view;
        }
        if (v && v->ready) v->Redraw();
    });
}

// Builds the manager in steps that depend on each other: the draw object, its properties and data
// faces, the interpreter, the presentations and palettes, then the stored parameters. The
// initialized flag comes last. A failure on the way releases the three faces and leaves the flag
// unset, but the view pointer given here stays stored.
com::HRESULT WeatherManager2::Init(MapView* chartView)
{
    {
        const std::lock_guard lock(m_mutex);
        view = chartView;
    }
    try {
        auto& factory = weather::weatherFactory();
        auto object = factory.createDrawObject ? factory.createDrawObject() : nullptr;
        if (!object) return com::E_FAIL;
        // Both faces must come from the one object, so that data loaded through one and properties
        // set through the other reach the same layer that draws.
        auto props = std::dynamic_pointer_cast<weather::IWeatherProperties>(object);
        auto dataFace = std::dynamic_pointer_cast<weather::IWeatherData>(object);
        if (!props || !dataFace) return com::E_NOINTERFACE;
        drawObject = object;
        properties = props;
        data = dataFace;
        interpreter = factory.createInterpreter ? factory.createInterpreter() : nullptr;
        const auto fail = [this](com::HRESULT hr) {
            drawObject.reset();
            properties.reset();
            data.reset();
            return hr;
        };
        if (!interpreter) return fail(com::E_FAIL);
        const com::Guid topic = drawObject->Topic();
        // Without a view or its map manager the presentations and palettes are skipped, and the
        // set-up can still succeed.
        if (chartView && chartView->manager) {
            MapManager& m = *chartView->manager;
            const com::HRESULT hr = m.LoadPresentations(topic, true);
            // Only S_OK goes on; another success code also ends the set-up and is handed back as
            // it is.
            if (hr != com::S_OK) return fail(hr);
            try {
                const std::string colour = (os::programFolder() / "Color").string() + "/";
                // A palette file set in the map manager takes the place of the default Orveld.pal
                // for the second set of calibrated palettes.
                const std::string product = m.paletteFile.empty() ? (os::programFolder() / "Color" / "Orveld.pal").string()
                                                                  : os::mapPath(m.paletteFile).string();
                std::vector<const chartengine::Presentation*> list;
                // These are borrowed pointers; the map manager keeps the presentations, which must
                // stay in place until both palette calls have returned.
                for (const auto& p : m.presentations) list.push_back(p.presentation.get());
                WriteCalibratedPalettes((os::programFolder() / "Color" / "Standard.pal").string(), colour, list, 0);
                WriteCalibratedPalettes(product, colour, list, 1);
            } catch (...) {
                // The palettes in use stay.
            }
            (void)m.SetPaletteType(m.paletteType, true);
        }
        (void)LoadWeatherParams();
        // The lock covers only the flag. As it is set after everything else, a caller that sees
        // IsInitialized() true finds the draw object and its faces in place.
        const std::lock_guard lock(m_mutex);
        initialized = true;
        return com::S_OK;
    } catch (...) {
        drawObject.reset();
        properties.reset();
        data.reset();
        return com::E_UNEXPECTED;
    }
}

bool WeatherManager2::IsInitialized() const
{
    const std::lock_guard lock(m_mutex);
    return initialized;
}

// The state checks build on one another: data counts as loaded only in an initialised manager, and
// the overlay as visible only with data loaded. The overlayVisible member alone can be true before
// any data is there.
bool WeatherManager2::IsDataLoaded() const
{
    const std::lock_guard lock(m_mutex);
    return initialized && dataLoaded;
}

bool WeatherManager2::IsOverlayVisible() const
{
    const std::lock_guard lock(m_mutex);
    return initialized && dataLoaded && overlayVisible;
}

bool WeatherManager2::TakeNoCyclonesNotice()
{
    const std::lock_guard lock(m_mutex);
    // Reading and clearing happen under one lock, so a notice is handed out once; the next call
    // gives false until the flag is set again.
    return std::exchange(noCyclonesNotice, false);
}

void WeatherManager2::ShowOverlay()
{
    MapView* v = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        // The view is picked up only when the state really changes, so a repeated call causes no
        // update. BeginUpdate and EndUpdate run after the lock is released. HideOverlay works the
        // same way in the other direction.
        if (!overlayVisible) v = view;
        overlayVisible = true;
    }
    if (v) {
        v->BeginUpdate();
        v->EndUpdate(false);
    }
}

void WeatherManager2::HideOverlay()
{
    MapView* v = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        if (overlayVisible) v = view;
        overlayVisible = false;
    }
    if (v) {
        v->BeginUpdate();
        v->EndUpdate(false);
    }
}

com::HRESULT WeatherManager2::GetTopicId(com::Guid* out) const
{
    if (!out || !drawObject || !IsInitialized()) return com::E_FAIL;
    *out = drawObject->Topic();
    return com::S_OK;
}

bool WeatherManager2::GetMapCentre(GeoPoint* out) const
{
    MapView* v = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        v = view;
    }
    if (!out || !v || !v->ready) return false;
    double scale = 0, rotation = 0;
    std::uint32_t dataScale = 0;
    // Only the centre goes to the caller; scale, rotation and data scale are read because the call
    // delivers them together. On the false path above, *out is left untouched.
    v->GetViewState(&scale, &out->x, &out->y, &rotation, &dataScale);
    return true;
}

bool WeatherManager2::GetOwnShipPosition(GeoPoint* out) const
{
    MapView* v = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        v = view;
    }
    if (!out || !v || !v->ready) return false;
    const OwnShipSnapshot own = v->OwnShip();
    // Without a valid own-ship position *out keeps its old content, so the caller must look at the
    // result first.
    if (!own.valid) return false;
    *out = own.position;
    return true;
}

std::shared_ptr<weather::WeatherDrawLayer> WeatherManager2::GetDrawInterface() const { return IsInitialized() ? drawObject : nullptr; }

// Unlike GetDrawInterface this does not ask for the initialized flag. The pointer is null before
// Init and after a failed one, so callers must check it.
std::shared_ptr<weather::IWeatherData> WeatherManager2::GetDataInterface() const { return data; }

// The text getters return a copy made under the lock, so the caller's string does not change when
// a later load replaces the member.
std::string WeatherManager2::LoadedWeatherFile() const
{
    const std::lock_guard lock(m_mutex);
    return loadedWeatherFile;
}

std::string WeatherManager2::LoadedCycloneFile() const
{
    const std::lock_guard lock(m_mutex);
    return loadedCycloneFile;
}

std::int32_t WeatherManager2::ParamCount() const
{
    const std::lock_guard lock(m_mutex);
    return paramCount;
}

void WeatherManager2::ClearLoadErrors()
{
    const std::lock_guard lock(m_mutex);
    weatherLoadError.clear();
    cycloneLoadError.clear();
}

std::string WeatherManager2::GetWeatherLoadError() const
{
    const std::lock_guard lock(m_mutex);
    return weatherLoadError;
}

std::string WeatherManager2::GetCycloneLoadError() const
{
    const std::lock_guard lock(m_mutex);
    return cycloneLoadError;
}

// --- drawing properties -------------------------------------------------------------------------------------------

std::int32_t WeatherManager2::countDrawPropertiesLocked() const
{
    // The caller holds m_mutex. Each shown type counts once per way of drawing set in its class
    // mask: 4 is fill, 2 is lines and 1 is symbols, so a mask of 5 counts two. The loop stops at
    // the shorter of paramCount and the type list, which guards the index.
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < paramCount && static_cast<std::size_t>(i) < paramTypes.size(); ++i) {
        const TWObject* o = objects.Find(paramTypes[static_cast<std::size_t>(i)]);
        if (!o || o->shown == 0) continue;
        for (int bit : {4, 2, 1})
            if (o->classMask & bit) ++count;
    }
    if (!alarmExpression.empty())
        if (const TWObject* zone = objects.Find(weather::kTypeAlarmZone))
            for (int bit : {4, 1})
                if (zone->classMask & bit) ++count;
    return count;
}

com::HRESULT WeatherManager2::CountDrawProperties(std::int32_t* count) const
{
    if (!count) return com::E_INVALIDARG;
    const std::lock_guard lock(m_mutex);
    *count = countDrawPropertiesLocked();
    return com::S_OK;
}

com::HRESULT WeatherManager2::buildDrawPropertiesLocked()
{
    // The old block is dropped first. With no type to draw and no alarm expression it stays empty,
    // without even the display time.
    drawProperties = {};
    std::int32_t n = countDrawPropertiesLocked();
    if (n == 0 && alarmExpression.empty()) return com::S_OK;
    // One more entry for the display time and one for an alarm expression. A single shown type
    // with mask 5 and no expression gives 2 + 1 = 3 entries: time, symbols, fill. The number is
    // used only to reserve space.
    n += 1 + (alarmExpression.empty() ? 0 : 1);
    drawProperties.codes.reserve(static_cast<std::size_t>(n));
    drawProperties.values.reserve(static_cast<std::size_t>(n));
    // codes and values are parallel lists, so both must always grow together; adding through this
    // one function keeps their indexes matched.
    const auto add = [this](std::int32_t code, com::Variant v) {
        drawProperties.codes.push_back(code);
        drawProperties.values.push_back(std::move(v));
    };
    add(weather::kDrawDisplayTime, com::Variant::fromDate(displayTime));
    for (std::int32_t i = 0; i < paramCount && static_cast<std::size_t>(i) < paramTypes.size(); ++i) {
        const std::int32_t t = paramTypes[static_cast<std::size_t>(i)];
        // A type of 0 marks a slot without a parameter and is passed over like a hidden one.
        const TWObject* o = t == 0 ? nullptr : objects.Find(t);
        if (!o || o->shown == 0) continue;
        const auto value = com::Variant::fromUInt16(static_cast<std::uint16_t>(t));
        if (o->classMask & 1) add(weather::kDrawSymbols, value);
        if (o->classMask & 2) add(weather::kDrawLines, value);
        if (o->classMask & 4) add(weather::kDrawFill, value);
    }
    if (alarmExpression.empty()) return com::S_OK;
    if (const TWObject* zone = objects.Find(weather::kTypeAlarmZone); zone && zone->shown != 0) {
        const auto value = com::Variant::fromUInt16(static_cast<std::uint16_t>(weather::kTypeAlarmZone));
        if (zone->classMask & 1) add(weather::kDrawSymbols, value);
        if (zone->classMask & 4) add(weather::kDrawFill, value);
    }
    // The expression is added even when the alarm zone itself is hidden or unknown; only its
    // symbols and fill depend on the zone being shown.
    add(weather::kDrawAlarmExpression, com::Variant::fromString(alarmExpression));
    return com::S_OK;
}

com::HRESULT WeatherManager2::BuildDrawProperties()
{
    const std::lock_guard lock(m_mutex);
    return buildDrawPropertiesLocked();
}

WeatherDrawProperties WeatherManager2::GetDrawProperties() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy, so a drawing in progress keeps its block while another thread builds or
    // clears the member.
    return drawProperties;
}

void WeatherManager2::ClearDrawProperties()
{
    const std::lock_guard lock(m_mutex);
    drawProperties = {};
}

// --- parameters -------------------------------------------------------------------------------------------------

com::HRESULT WeatherManager2::GetParamType(std::int32_t index, std::int32_t* type) const
{
    const std::lock_guard lock(m_mutex);
    // An index below paramCount but past the end of the type list is still accepted and gives type
    // 0 with S_OK, so callers must be ready for 0.
    if (!type || index < 0 || index >= paramCount) return com::E_INVALIDARG;
    *type = static_cast<std::size_t>(index) < paramTypes.size() ? paramTypes[static_cast<std::size_t>(index)] : 0;
    return com::S_OK;
}

com::HRESULT WeatherManager2::SetParamShown(std::int32_t type, bool shown)
{
    const std::lock_guard lock(m_mutex);
    // An unknown type changes nothing and still gives S_OK; SetParamClassMask behaves alike.
    if (TWObject* o = objects.Find(type)) o->shown = shown ? 1 : 0;
    return com::S_OK;
}

bool WeatherManager2::IsParamShown(std::int32_t type) const
{
    const std::lock_guard lock(m_mutex);
    const TWObject* o = objects.Find(type);
    return o && o->shown != 0;
}

// Sets the flag alone and sends nothing to the view. SetParamUnits reads it the next time it runs
// for the wind.
void WeatherManager2::SetWindInKnots(bool on)
{
    const std::lock_guard lock(m_mutex);
    windInKnots = on;
}

bool WeatherManager2::GetWindInKnots() const
{
    const std::lock_guard lock(m_mutex);
    return windInKnots;
}

TWObject WeatherManager2::ObjectOf(std::int32_t type) const
{
    const std::lock_guard lock(m_mutex);
    const TWObject* o = objects.Find(type);
    // A copy, as a pointer into objects would be used after the lock is gone. An unknown type
    // gives a default object.
    return o ? *o : TWObject{};
}

com::HRESULT WeatherManager2::GetParamUnits(std::int32_t type, std::int32_t* unitCode) const
{
    if (!unitCode) return com::E_INVALIDARG;
    const std::lock_guard lock(m_mutex);
    const TWObject* o = objects.Find(type);
    *unitCode = o ? o->unitCode : 0;
    return com::S_OK;
}

com::HRESULT WeatherManager2::GetParamClassMask(std::int32_t type, std::int32_t* mask) const
{
    if (!mask) return com::E_INVALIDARG;
    const std::lock_guard lock(m_mutex);
    const TWObject* o = objects.Find(type);
    *mask = o ? o->classMask : 0;
    return com::S_OK;
}

com::HRESULT WeatherManager2::SetParamClassMask(std::int32_t type, std::int32_t mask)
{
    const std::lock_guard lock(m_mutex);
    if (TWObject* o = objects.Find(type)) o->classMask = mask;
    return com::S_OK;
}

com::HRESULT WeatherManager2::GetParamPointSymbol(std::int32_t type, std::int32_t* style) const
{
    if (!style) return com::E_INVALIDARG;
    const std::lock_guard lock(m_mutex);
    const TWObject* o = objects.Find(type);
    *style = o ? o->pointSymbol : 0;
    return com::S_OK;
}

com::HRESULT WeatherManager2::SetParamUnits(std::int32_t type, std::int32_t unitCode)
{
    MapView* v = nullptr;
    std::int32_t property = -1, value = -1;
    com::HRESULT found = com::E_FAIL;
    {
        const std::lock_guard lock(m_mutex);
        // Without a view nothing is stored either. With one, the unit code is kept even if no view
        // property is found for the type, and the result is S_OK. SetParamPointSymbol follows the
        // same pattern.
        if (!view) return com::E_FAIL;
        v = view;
        TWObject* o = objects.Find(type);
        if (o) o->unitCode = unitCode;
        // The wind drawn in knots whatever unit the read-outs use.
        found = cWeatherObjects::GetUnitsProperty(type, type == weather::kTypeWind && windInKnots ? 32 : unitCode, &property, &value);
    }
    // The view is set outside the lock: its drawing thread may hold the view's locks while it asks us.
    if (found == com::S_OK) (void)v->SetViewProperty(property, com::Variant::fromInt32(value));
    return com::S_OK;
}

com::HRESULT WeatherManager2::SetParamPointSymbol(std::int32_t type, std::int32_t style)
{
    MapView* v = nullptr;
    std::int32_t property = -1, value = -1;
    com::HRESULT found = com::E_FAIL;
    {
        const std::lock_guard lock(m_mutex);
        if (!view) return com::E_FAIL;
        v = view;
        if (TWObject* o = objects.Find(type)) o->pointSymbol = style;
        found = cWeatherObjects::GetPointSymbolProperty(type, style, &property, &value);
    }
    if (found == com::S_OK) (void)v->SetViewProperty(property, com::Variant::fromInt32(value));
    return com::S_OK;
}

// The caller holds m_mutex. p->type is the input and everything else in *p is overwritten, which
// is why the type is saved before the reset. A flag is true only if the type offers that way of
// drawing and its mask bit is set: cloud cover, type 12, with mask 7 gives fill and symbols but no
// lines.
com::HRESULT WeatherManager2::getParamInfoLocked(TWParam* p) const
{
    if (!readyLocked()) return com::E_ABORT;
    if (!p || p->type == 0) return com::E_INVALIDARG;
    const std::int32_t type = p->type;
    *p = TWParam{};
    p->type = type;
    p->present = true;
    p->name = WeatherParamName(type);
    const TypeRow* row = typeRow(type);
    p->canFill = row ? row->canFill : true;
    p->canDrawLines = row ? row->canDrawLines : true;
    p->canShowSymbols = row ? row->canShowSymbols : true;
    p->canShowNumbers = row ? row->canShowNumbers : true;
    const TWObject* o = objects.Find(type);
    p->shown = o && o->shown != 0;
    if (o) {
        p->areaFill = p->canFill && (o->classMask & 4) != 0;
        p->lines = p->canDrawLines && (o->classMask & 2) != 0;
        p->symbols = p->canShowSymbols && (o->classMask & 1) != 0;
        // Point symbol style 1 means numbers; for types that cannot show them the field keeps its
        // default.
        if (p->canShowNumbers) p->numbers = o->pointSymbol == 1;
        p->unitCode = o->unitCode;
    }
    return com::S_OK;
}

com::HRESULT WeatherManager2::GetParamInfo(TWParam* p) const
{
    const std::lock_guard lock(m_mutex);
    return getParamInfoLocked(p);
}

com::HRESULT WeatherManager2::SetParamInfo(const TWParam* p)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!readyLocked()) return com::E_ABORT;
        if (!p || p->type == 0) return com::E_INVALIDARG;
        if (TWObject* o = objects.Find(p->type)) {
            // The mask is built from the flags as given, not checked against what the type offers;
            // fill and symbols without lines give 4 + 1 = 5. The inner block then ends, because
            // the setters below take the lock themselves and set the view outside it.
            o->classMask = (p->areaFill ? 4 : 0) + (p->lines ? 2 : 0) + (p->symbols ? 1 : 0);
            o->shown = p->shown ? 1 : 0;
        }
    }
    const TypeRow* row = typeRow(p->type);
    const bool canNumbers = row ? row->canShowNumbers : true;
    // Style 1 is numbers and 2 is symbols. Wind with numbers off gets 2, while pressure, which has
    // no numbers, gets 1 either way. The next line forces 2 for types 2, 15 and 17.
    std::int32_t style = p->numbers || !canNumbers ? 1 : 2;
    if (p->type == 2 || p->type == 15 || p->type == 17) style = 2;
    // These four types get no point symbol sent. If the call fails, the mask and shown state
    // stored above stay changed and the units are not set.
    if (p->type != 9 && p->type != 11 && p->type != 15 && p->type != 16) {
        const com::HRESULT hr = SetParamPointSymbol(p->type, style);
        if (com::failed(hr)) return hr;
    }
    // Types 7, 12 and 15 take no unit, and a unit code of 0 means that the unit in use stays.
    if (p->type != 7 && p->type != 12 && p->type != 15 && p->unitCode != 0) return SetParamUnits(p->type, p->unitCode);
    return com::S_OK;
}

com::HRESULT WeatherManager2::GetParams(std::vector<TWParam>* params) const
{
    const std::lock_guard lock(m_mutex);
    if (!readyLocked()) return com::E_ABORT;
    if (!params) return com::E_INVALIDARG;
    params->clear();
    for (std::int32_t i = 0; i < paramCount && static_cast<std::size_t>(i) < paramTypes.size(); ++i) {
        const std::int32_t t = paramTypes[static_cast<std::size_t>(i)];
        if (t == weather::kTypeWindWaves) continue;
        TWParam p;
        p.type = t;
        // The lock is already held, hence the Locked form. A slot of type 0 gives E_INVALIDARG and
        // ends the loop, with the rows gathered so far left in the list.
        const com::HRESULT hr = getParamInfoLocked(&p);
        if (com::failed(hr)) return hr;
        params->push_back(std::move(p));
    }
    return com::S_OK;
}

com::HRESULT WeatherManager2::SetParams(const std::vector<TWParam>* params, bool redraw)
{
    if (!IsDataLoaded()) return com::E_ABORT;
    if (!params) return com::E_INVALIDARG;
    com::HRESULT result = com::S_OK;
    try {
        for (const TWParam& p : *params) {
            const com::HRESULT hr = SetParamInfo(&p);
            // The first failure stops the loop. Rows before it stay applied, and the redraw below
            // still takes place so that the chart shows them.
            if (com::failed(hr)) {
                result = hr;
                break;
            }
        }
    } catch (...) {
        result = com::E_UNEXPECTED;
    }
    if (redraw) {
        MapView* v = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (overlayVisible) v = view;
        }
        // Redraw is called directly on the calling thread and not posted as in redrawView, so a
        // call with redraw set belongs on the main thread.
        if (v && v->ready) v->Redraw();
    }
    return result;
}

// --- alarm expression -------------------------------------------------------------------------------------------

std::string WeatherManager2::GetAlarmExpression() const
{
    const std::lock_guard lock(m_mutex);
    return alarmExpression;
}

void WeatherManager2::UpdateAlarmExpression(bool redraw)
{
    {
        const std::lock_guard lock(m_mutex);
        // Only the text is renewed here. The drawing block keeps the former expression until it is
        // built again.
        alarmExpression = alarms.GetConditionText();
    }
    if (redraw) redrawView();
}

}  // namespace orveld
