// MapManager: presentations of the topics (registry "SOFTWARE\C-Map\Topics\<topic>\Pres").
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Paths.h"

namespace orveld {

namespace {
std::string presKey(const com::Guid& topic) { return std::string(kTopicsKey) + topic.toString() + "\\Pres"; }

// Compares names without regard to letter case. The length test must come first: std::equal takes
// its length from a alone and would read past the end of a shorter b.
bool equalNoCase(std::string_view a, std::string_view b)
{
    // The unsigned char parameters matter: std::tolower is undefined for the negative values that
    // a plain char above 127 can have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A presentation through the library, unless the engine refuses it.
com::HRESULT createPresentation(chartengine::PresentationLibrary& library, const com::Guid& topic, const std::string& name,
                                double resX, double resY, com::ComPtr<chartengine::Presentation>& out)
{
    if (!chartengine::engineObjectAvailable(chartengine::EngineClass::Presentation, name)) return com::E_FAIL;
    return library.Create(topic, name, resX, resY, out);
}
}  // namespace

// Name and topic together identify a presentation, so the same name may be held once for each of
// several topics.
bool MapManager::presentationLoaded(const std::string& name, const com::Guid& topic) const
{
    return std::any_of(presentations.begin(), presentations.end(),
                       [&](const TMapSymbolization& p) { return p.name == name && p.topicId == topic; });
}

// Adds the presentations registered for the topic to those already held. Pairs of name and topic
// that are already loaded are skipped, so a repeated call creates nothing twice. The result is
// that of the last creation tried, and S_OK when there was nothing to create. Unlike the other
// users of the library here, it throws when the library cannot be created.
com::HRESULT MapManager::LoadPresentations(const com::Guid& topic, bool attachToViews)
{
    if (!presentationLibrary) {
        presentationLibrary = chartengine::EngineFactory::CreatePresentationLibrary();
        if (!presentationLibrary) throw std::runtime_error("presentation library");
    }
    std::vector<std::string> names;
    ListRegistrySubkeys(presKey(topic), names);
    com::HRESULT result = com::S_OK;
    for (const auto& name : names) {
        if (presentationLoaded(name, topic)) continue;
        com::ComPtr<chartengine::Presentation> created;
        result = createPresentation(*presentationLibrary, topic, name, resolutionX, resolutionY, created);
        // One refused presentation does not end the loop; the remaining names are still tried.
        if (com::failed(result) || !created) continue;
        presentations.push_back({created, name, nullptr, topic});
        if (attachToViews)
            for (MapView* v : views)
                if (v) (void)v->AddSymbolisation(created);
    }
    // Views fall back on the name "S52" whatever topic is loaded, so a topic other than the
    // default also brings that entry in. Its failure does not change the result.
    if (topic != kDefaultTopic) (void)EnsureS52Presentation();
    return result;
}

// Writes the standard palette file and the product palette file from the presentations now loaded.
// Both writes share one try block, so an exception from the first also skips the second.
void MapManager::rewriteCalibratedPalettes()
{
    try {
        const std::string colourFolder = (os::programFolder() / "Color").string() + "/";
        std::vector<const chartengine::Presentation*> list;
        // The raw pointers are borrowed from the presentations list, which must stay unchanged
        // until both files are written.
        for (const auto& p : presentations) list.push_back(p.presentation.get());
        WriteCalibratedPalettes((os::programFolder() / "Color" / "Standard.pal").string(), colourFolder, list, 0);
        const std::string product =
            paletteFile.empty() ? (os::programFolder() / "Color" / "Orveld.pal").string() : os::mapPath(paletteFile).string();
        WriteCalibratedPalettes(product, colourFolder, list, 1);
    } catch (...) {
        // A palette file that cannot be written leaves the previous one in use.
    }
}

// Rebuilds the whole list: first the default topic, then the topics of the open databases, then
// that of the weather overlay, and only after that the palettes, which need the finished list.
// Nothing is attached to the views here, as each load passes false. An empty list at the end is
// reported as OLE_E_BLANK.
com::HRESULT MapManager::ReloadPresentations()
{
    if (!presentationLibrary) {
        presentationLibrary = chartengine::EngineFactory::CreatePresentationLibrary();
        if (!presentationLibrary) return com::S_FALSE;
    }
    // Released only once a library is at hand, so the S_FALSE return above keeps the presentations
    // already loaded.
    releasePresentations();
    (void)LoadPresentations(kDefaultTopic, false);
    for (std::size_t i = 0; i < databases.size(); ++i) {
        const auto& record = databases[i];
        if (!record.drawDatabase) continue;
        const com::Guid topic = record.drawDatabase->GetTopicId();
        // Two databases of one topic are no problem: the second call finds its names loaded and
        // skips them.
        if (topic != kDefaultTopic) (void)LoadPresentations(topic, false);
    }
    if (WeatherOverlayManager* weather = WeatherOverlayInstance(); weather && weather->Initialised()) {
        com::Guid topic;
        if (weather->GetTopicId(&topic) == com::S_OK) (void)LoadPresentations(topic, false);
    }
    rewriteCalibratedPalettes();
    (void)SetPaletteType(paletteType, true);
    return presentations.empty() ? com::OLE_E_BLANK : com::S_OK;
}

// Looks for the name "S52" under any topic and creates it for the default topic if it is missing.
com::HRESULT MapManager::EnsureS52Presentation()
{
    if (std::any_of(presentations.begin(), presentations.end(), [](const TMapSymbolization& p) { return p.name == "S52"; }))
        return com::S_OK;
    if (!presentationLibrary) {
        presentationLibrary = chartengine::EngineFactory::CreatePresentationLibrary();
        if (!presentationLibrary) return com::E_NOINTERFACE;
    }
    com::ComPtr<chartengine::Presentation> created;
    com::HRESULT result = createPresentation(*presentationLibrary, kDefaultTopic, "S52", resolutionX, resolutionY, created);
    if (com::failed(result) || !created) {
        // When the engine gives no "S52", the "C-Map" presentation takes its place. It is stored
        // below under the name "S52" all the same, so lookups by that name find it.
        result = createPresentation(*presentationLibrary, kDefaultTopic, "C-Map", resolutionX, resolutionY, created);
        // A success code without an object counts as a failure and becomes E_FAIL.
        if (com::failed(result) || !created) return com::failed(result) ? result : com::E_FAIL;
    }
    presentations.push_back({created, "S52", nullptr, kDefaultTopic});
    return result;
}

// Exact, case-sensitive search that ignores the topic: the first entry of that name wins. On
// failure the output is left as it was.
com::HRESULT MapManager::GetPresentationByName(const std::string& name, com::ComPtr<chartengine::Presentation>* out) const
{
    if (!out || name.empty()) return com::E_INVALIDARG;
    for (const auto& p : presentations)
        if (p.name == name) {
            *out = p.presentation;
            return com::S_OK;
        }
    return com::E_NOINTERFACE;
}

// Switches one view to another loaded presentation. S_FALSE means the view is not ready or belongs
// to another manager; E_INVALIDARG means the name is not registered for the topic or not loaded.
com::HRESULT MapManager::SetViewPresentation(const std::string& name, MapView* view)
{
    if (!view || !view->initialised || !view->ready || view->manager != this) return com::S_FALSE;
    // The default topic stands when GetBaseByName yields no database.
    com::Guid topic = kDefaultTopic;
    chartengine::ChartDatabasePtr first;
    if (GetBaseByName(std::string(), &first, nullptr) == com::S_OK && first) topic = first->GetTopicId();
    std::vector<std::string> offered;
    ListRegistrySubkeys(std::string("SOFTWARE\\C-Map\\Topics\\") + topic.toString() + "\\Pres", offered);
    // The registry check ignores letter case, but the lookup that follows needs the exact spelling
    // of a loaded name.
    if (std::none_of(offered.begin(), offered.end(), [&](const std::string& n) { return equalNoCase(n, name); }))
        return com::E_INVALIDARG;
    com::ComPtr<chartengine::Presentation> presentation;
    if (GetPresentationByName(name, &presentation) != com::S_OK) return com::E_INVALIDARG;
    // The bracket opens after the last check, so no early return can leave it open. Symbolisation,
    // palette and option text change within it as one update.
    view->BeginUpdate();
    (void)view->PutEngineObject(engineobject::kSymbolisation, EngineObject(presentation));
    view->SetPresentationName(name);
    ChartPalette palette;
    (void)GetPresentationPalette(presentation.get(), &palette);
    (void)view->SetPalette(palette, paletteType);
    view->SetPresentationOptionText(presentationOptionText);
    view->EndUpdate(false);
    return com::S_OK;
}

// Finds the palette by the identity of the presentation object, not by its name. The output is
// cleared first, so it is null after a failed search.
com::HRESULT MapManager::GetPresentationPalette(const chartengine::Presentation* presentation, ChartPalette* out) const
{
    if (!out) return com::E_POINTER;
    *out = nullptr;
    if (!presentation) return com::E_INVALIDARG;
    for (const auto& p : presentations)
        if (p.presentation.get() == presentation) {
            *out = p.palette;
            return com::S_OK;
        }
    return com::E_INVALIDARG;
}

}  // namespace orveld
