// MapView: the databases, presentations, palette and engine objects attached to a view.
#include <algorithm>

#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld {

namespace {
// A monostate variant counts as a request to clear, so it succeeds and leaves an empty T in out. A
// variant holding some other type returns false with out untouched, which lets PutEngineObject
// reject a mismatched object before it changes any state of the view.
template <class T>
bool holdsOrNull(const EngineObject& object, T& out)
{
    if (std::holds_alternative<std::monostate>(object)) {
        out = T();
        return true;
    }
    if (const T* p = std::get_if<T>(&object)) {
        out = *p;
        return true;
    }
    return false;
}
}  // namespace

// Starts from an identity map, where entry 5 maps to 5, and replaces it whole when the base
// symbolisation supplies a non-empty map. The result then has the size of that supplied map, so
// don't assume kChartPaletteEntries entries. It reads baseSymbolisation, so call it after that
// member is assigned.
void MapView::rebuildColourMap()
{
    const auto lock = LockPicture();
    colourMap.resize(kChartPaletteEntries);
    for (std::size_t i = 0; i < colourMap.size(); ++i) colourMap[i] = static_cast<std::uint16_t>(i);
    if (baseSymbolisation && !baseSymbolisation->colourMap().empty()) colourMap = baseSymbolisation->colourMap();
}

// Each accepted code pairs with one pointer type, and an empty object detaches what is there.
// Codes that only GetEngineObject knows, such as the player or the drawing viewport, end in
// E_INVALIDARG.
com::HRESULT MapView::PutEngineObject(std::int32_t code, const EngineObject& object)
{
    // Held until the method returns, so the locks taken again in the cases below and in
    // AddSymbolisation are nested on the same thread and need a lock that can be re-entered.
    const auto lock = LockPicture();
    switch (code) {
    case engineobject::kPresentationLibrary: {
        std::shared_ptr<chartengine::PresentationLibrary> library;
        if (!holdsOrNull(object, library)) return com::E_INVALIDARG;
        BeginUpdate();
        // The old player goes before the library is swapped, and a new one is created only for a
        // non-null library. Detaching the library therefore leaves no foreground player.
        foreground.player.reset();
        presentation = library;
        if (library) foreground.player = chartengine::EngineFactory::CreatePlayer();
        EndUpdate(false);
        return com::S_OK;
    }
    case engineobject::kSymbolisation: {
        com::ComPtr<chartengine::Presentation> p;
        if (!holdsOrNull(object, p)) return com::E_INVALIDARG;
        BeginUpdate();
        {
            // The drawing pass copies it under the picture lock.
            const auto lock = LockPicture();
            symbolisation = p;
        }
        // The result is dropped: a presentation whose topic text does not parse still becomes the
        // current symbolisation, but is not listed in symbolisations. Passing null clears the
        // current one and leaves the list alone.
        if (p) (void)AddSymbolisation(p);
        EndUpdate(false);
        return com::S_OK;
    }
    case engineobject::kBaseSymbolisation: {
        com::ComPtr<chartengine::Presentation> p;
        if (!holdsOrNull(object, p)) return com::E_INVALIDARG;
        // The drawing pass copies it, and the colours take the colour map, under the picture lock.
        const auto lock = LockPicture();
        baseSymbolisation = p;
        rebuildColourMap();
        return com::S_OK;
    }
    case engineobject::kDisplayCategory: {
        com::ComPtr<chartengine::DisplayCategory> c;
        if (!holdsOrNull(object, c)) return com::E_INVALIDARG;
        BeginUpdate();
        {
            // The drawing pass copies it under the picture lock, the object filter under filterLock.
            const auto picture = LockPicture();
            // Taken after the picture lock. Code that needs both must keep this order, or two
            // threads could each wait for the other.
            std::lock_guard filter(filterLock);
            drawCatalogue = c;
        }
        EndUpdate(false);
        return com::S_OK;
    }
    case engineobject::kCanvasProjection: {
        std::shared_ptr<chartengine::GeoProjection> p;
        if (!holdsOrNull(object, p)) return com::E_INVALIDARG;
        canvasProjection = p;
        return com::S_OK;
    }
    default:
        return com::E_INVALIDARG;
    }
}

// The variant itself carries the outcome: it starts as monostate and is filled only from a
// non-null member. An unknown code and an empty member thus both give E_NOINTERFACE.
com::HRESULT MapView::GetEngineObject(std::int32_t code, EngineObject* out)
{
    if (!out) return com::E_POINTER;
    *out = std::monostate();
    switch (code) {
    case engineobject::kPresentationLibrary:
        if (presentation) *out = presentation;
        break;
    case engineobject::kSymbolisation:
        if (symbolisation) *out = symbolisation;
        break;
    case engineobject::kBaseSymbolisation:
        if (baseSymbolisation) *out = baseSymbolisation;
        break;
    case engineobject::kDisplayCategory:
        if (drawCatalogue) *out = drawCatalogue;
        break;
    case engineobject::kCanvasProjection:
        if (canvasProjection) *out = canvasProjection;
        break;
    case engineobject::kFrontPictureInfo:
        if (front.info) *out = front.info;
        break;
    case engineobject::kChartCatalogue: {
        // Made here on the first request, published under pictureLock: the drawing thread takes it from there.
        const auto lock = LockPicture();
        // If creation yields null, nothing is kept and the next request tries again.
        if (!chartCatalogue) chartCatalogue = CreateChartCatalogue();
        if (chartCatalogue) *out = chartCatalogue;
        break;
    }
    case engineobject::kPlayer:
        // The bk player takes precedence; the foreground one is handed out only when there is
        // none.
        if (bkPlayer) *out = bkPlayer;
        else if (foreground.player) *out = foreground.player;
        break;
    case engineobject::kCanvasViewport:
        if (canvasViewport) *out = canvasViewport;
        break;
    case engineobject::kDrawingProjection:
        if (bkProjection) *out = bkProjection;
        break;
    case engineobject::kDrawingViewport:
        if (bkViewport) *out = bkViewport;
        break;
    default:
        break;
    }
    return std::holds_alternative<std::monostate>(*out) ? com::E_NOINTERFACE : com::S_OK;
}

// Names are unique in databases, so attaching a known name replaces its entry and may move it. At
// least one of drawDatabase and secondaryInterface must be set; the query members are copied
// unchecked.
com::HRESULT MapView::AttachDatabase(const TMapGeoDatabase& record)
{
    if (!record.drawDatabase && !record.secondaryInterface) return com::E_INVALIDARG;
    BeginUpdate();
    const auto lock = LockPicture();
    highlightedObject = {};
    databases.erase(std::remove_if(databases.begin(), databases.end(), [&](const TMapViewDatabase& d) { return d.name == record.name; }),
                    databases.end());
    const auto has = [this](const char* name) {
        return std::any_of(databases.begin(), databases.end(), [name](const TMapViewDatabase& d) { return d.name == name; });
    };
    // Both flags and n are taken after the erase above, so they never count the entry being
    // replaced.
    const bool jeppesen = has("JeppesenPRIMAR");
    const bool professional = has("Professional+");
    TMapViewDatabase entry;
    entry.name = record.name;
    entry.drawDatabase = record.drawDatabase;
    entry.secondaryInterface = record.secondaryInterface;
    entry.levelQueries = record.levelQueries;
    entry.lightsQuery = record.lightsQuery;
    entry.dangerQuery = record.dangerQuery;
    const auto n = static_cast<std::ptrdiff_t>(databases.size());
    // Keeps the order: ordinary names, World, the professional entry, the jeppesen entry last.
    // Ordinary names go to the front, so the latest attached comes first. Example: re-attaching
    // World to one ordinary entry plus both special ones gives n = 3 and at = 3 - 1 - 1 = 1, right
    // after the ordinary entry.
    std::ptrdiff_t at = 0;
    if (databases.empty()) at = 0;
    else if (record.name == "JeppesenPRIMAR") at = n;
    else if (record.name == "Professional+") at = jeppesen ? n - 1 : n;
    else if (record.name == "World") at = n - (jeppesen ? 1 : 0) - (professional ? 1 : 0);
    else at = 0;
    databases.insert(databases.begin() + at, std::move(entry));
    EndUpdate(false);
    return com::S_OK;
}

// Only the name of the record is compared. E_FAIL means that no entry has it.
com::HRESULT MapView::DetachDatabase(const TMapGeoDatabase& record)
{
    BeginUpdate();
    const auto lock = LockPicture();
    com::HRESULT result = com::E_FAIL;
    try {
        const auto it = std::find_if(databases.begin(), databases.end(), [&](const TMapViewDatabase& d) { return d.name == record.name; });
        if (it != databases.end()) {
            databases.erase(it);
            result = com::S_OK;
        }
    } catch (...) {
        result = com::E_UNEXPECTED;
    }
    EndUpdate(false);
    return result;
}

// The topic GUID is the key: an entry with the same topic is removed and the new one goes to the
// end of the list. Null or unparsable topic text is rejected before the list is touched.
com::HRESULT MapView::AddSymbolisation(const com::ComPtr<chartengine::Presentation>& p)
{
    if (!p) return com::E_INVALIDARG;
    const auto topic = com::Guid::parse(p->GetTopicText());
    if (!topic) return com::E_INVALIDARG;
    const auto lock = LockPicture();
    symbolisations.erase(std::remove_if(symbolisations.begin(), symbolisations.end(),
                                        [&](const TMapViewSymb& s) { return s.topicId == *topic; }),
                         symbolisations.end());
    symbolisations.push_back({p, p->GetName(), *topic});
    BeginUpdate();
    EndUpdate(false);
    return com::S_OK;
}

// The presentation library and the databases stay attached.
com::HRESULT MapView::DetachPresentations()
{
    const auto lock = LockPicture();
    symbolisations.clear();
    symbolisation.reset();
    baseSymbolisation.reset();
    return com::S_OK;
}

com::HRESULT MapView::SetPalette(const ChartPalette& newPalette, std::int32_t type)
{
    // Copied and checked first, so a palette that cannot be copied leaves the view as it was.
    const ChartPalette copy = CopyChartPalette(newPalette);
    if (!copy) return com::E_INVALIDARG;
    BeginUpdate();
    const auto lock = LockPicture();
    palette = copy;
    paletteType = type;
    // Types 1 and 3 share code 3, types 2 and 4 share code 4. Any type outside 0 to 4 keeps the
    // previous paletteCode, which is then passed on again as property 85.
    if (type == 0) paletteCode = 0;
    else if (type == 1 || type == 3) paletteCode = 3;
    else if (type == 2 || type == 4) paletteCode = 4;
    (void)SetViewProperty(85, com::Variant::fromInt32(paletteCode));
    rebuildColourMap();
    EndUpdate(false);
    return com::S_OK;
}

}  // namespace orveld
