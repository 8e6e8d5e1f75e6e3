// MapManager: view registration and initialisation, fan-out to the views, suspending the databases.
#include <algorithm>
#include <functional>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"

namespace orveld {

// Only a negative result, which InitializeView gives for a null view, refuses the view. After a
// step that threw, the view is attached all the same, but its ready flag has not been set by that
// call.
int MapManager::AddView(MapView* view, const TMapViewInitialValues* values)
{
    Log("<MapManager::AddView> Attaching MapView to MapManager");
    if (!view || InitializeView(view, values) < 0) {
        Log("<MapManager::AddView> InitializeView failed, view not attached.");
        return 0;
    }
    {
        // The view is initialised before it enters the list, and the lock covers just the change
        // of the list.
        std::lock_guard lock(viewListMutex);
        views.push_back(view);
    }
    Log("<MapManager::AddView> Completed successfully");
    return 1;
}

// Takes the view out of the list without deleting it. Background drawing and the danger search are
// switched off first, while the view is still registered.
int MapManager::RemoveView(std::int32_t viewId)
{
    Log("<MapManager::RemoveView> Detaching MapView from MapManager");
    const auto it = std::find_if(views.begin(), views.end(), [viewId](const MapView* v) { return v && v->viewId == viewId; });
    if (it == views.end()) {
        Log("<MapManager::RemoveView> MapView with specified ID not found, no views detached.");
        return 0;
    }
    MapView* view = *it;
    (void)view->SetOption(viewoption::kBackgroundDraw, 0);
    (void)view->SetOption(viewoption::kDangerSearch, 0);
    {
        std::lock_guard lock(viewListMutex);
        // The iterator comes from the search above, so nothing in between may add or remove views.
        views.erase(it);
    }
    Log("<MapManager::RemoveView> Completed successfully");
    return 1;
}

// Runs the steps in order inside one update bracket, which the first step opens. Returns -1 for a
// null view, 1 when a step threw and 0 when the view is ready. A failed step ends the run, and
// what earlier steps did to the view stays.
int MapManager::InitializeView(MapView* view, const TMapViewInitialValues* values)
{
    if (!view) return -1;
    // The depth at entry may be above zero when the caller holds a bracket of its own. Entered at
    // 2, the first step makes it 3 and Symbs2View 4; if that throws, two EndUpdate calls return to
    // 2 and leave the caller's bracket open.
    const std::int32_t depth = view->updateCount;
    struct Step {
        const char* failureText;
        std::function<void()> action;
    };
    // The order matters: the owner and the library come first, then databases and symbols, and
    // only then does background drawing start, so the drawing thread finds a furnished view. The
    // lambdas capture by reference and must not outlive this call.
    const Step steps[] = {
        {"<MapManager::InitializeView> Exception (Lock or owner)",
         [&] {
             view->BeginUpdate();
             view->manager = this;
         }},
        {"<MapManager::InitializeView> Exception (Put Presentation)",
         [&] { (void)view->PutEngineObject(engineobject::kPresentationLibrary, EngineObject(presentationLibrary)); }},
        {"<MapManager::InitializeView> Exception (addDatabases)", [&] { (void)addDatabases(view); }},
        {"<MapManager::InitializeView> Exception (Symbs2View)", [&] { Symbs2View(view, values); }},
        {"<MapManager::InitializeView> Exception (StartBKDraw)", [&] { (void)view->SetOption(viewoption::kBackgroundDraw, 1); }},
        {"<MapManager::InitializeView> Exception (putstate)", [&] { (void)view->PutState(values ? values : &DefaultInitialValues()); }},
        {"<MapManager::InitializeView> Exception (PutDisplay)",
         [&] {
             const std::int32_t category = values ? values->displayCategory : 2;
             if (values) {
                 // The view's drawing thread runs by now; its pass takes the category under the picture lock.
                 const auto lock = view->LockPicture();
                 // The lock ends with this block, so PutDisplay below runs without it.
                 view->displayCategory = category;
             }
             (void)PutDisplay(view, category, std::string());
         }},
    };
    for (const Step& step : steps) {
        try {
            step.action();
        } catch (...) {
            Log(step.failureText);
            // The brackets opened since the first step (also those of the failed step) are closed: a view
            // left in an open bracket would never draw again.
            while (view->updateCount > depth) view->EndUpdate(false);
            return 1;
        }
    }
    view->piracyShown = !piracyDatabases.empty();
    // Set while the bracket is still open, so the view already counts as ready when EndUpdate
    // closes it. SetViewPresentation refuses a view until then.
    view->ready = 1;
    view->EndUpdate(false);
    return 0;
}

// Attaches every open database to the view. A view that has none yet is given display category 2
// beforehand. Results of single attachments are dropped, so S_OK says only that the view was not
// null.
com::HRESULT MapManager::addDatabases(MapView* view)
{
    if (!view) return com::E_INVALIDARG;
    if (view->databases.empty()) (void)PutDisplay(view, 2, std::string());
    for (const auto& record : databases) (void)view->AttachDatabase(record);
    return com::S_OK;
}

// Hands the view its base symbolisation, its chosen presentation with the palette, and the
// presentations of further topics. With nothing loaded it only records the wanted name.
void MapManager::Symbs2View(MapView* view, const TMapViewInitialValues* values)
{
    if (!view) return;
    if (values) view->SetPresentationName(values->presentationName);
    if (presentations.empty()) return;
    view->BeginUpdate();

    bool anyS52 = false;
    for (const auto& p : presentations)
        if (p.name == "S52") {
            anyS52 = true;
            (void)view->PutEngineObject(engineobject::kBaseSymbolisation, EngineObject(p.presentation));
        }
    // "C-Map" serves as the base only when no "S52" entry is loaded.
    if (!anyS52)
        for (const auto& p : presentations)
            if (p.name == "C-Map") (void)view->PutEngineObject(engineobject::kBaseSymbolisation, EngineObject(p.presentation));

    // The initial values decide first, then the name the view already carries, then "S52".
    std::string wanted = "S52";
    if (values) wanted = values->presentationName;
    else if (!view->presentationName.empty()) wanted = view->presentationName;
    // The first entry is the fallback for a name that is not loaded. The loop does not stop at a
    // match, so among entries of the same name under several topics the last one is taken.
    const TMapSymbolization* chosen = &presentations.front();
    for (const auto& p : presentations)
        if (p.name == wanted) chosen = &p;
    const TMapSymbolization choice = *chosen;   // the list may not change below, but the view keeps its own
    (void)view->PutEngineObject(engineobject::kSymbolisation, EngineObject(choice.presentation));
    (void)view->SetPalette(choice.palette, paletteType);

    for (const auto& record : databases) {
        if (!record.drawDatabase) continue;
        const com::Guid topic = record.drawDatabase->GetTopicId();
        // The chosen presentation already covers its own topic. For another topic, all its loaded
        // presentations are added.
        if (topic == choice.topicId) continue;
        for (const auto& p : presentations)
            if (p.topicId == topic) (void)view->AddSymbolisation(p.presentation);
    }
    // The overlay is not one of the database records, so its topic is asked for separately.
    if (WeatherOverlayManager* weather = WeatherOverlayInstance(); weather && weather->Initialised()) {
        com::Guid topic;
        if (weather->GetTopicId(&topic) == com::S_OK)
            for (const auto& p : presentations)
                if (p.topicId == topic) (void)view->AddSymbolisation(p.presentation);
    }
    view->SetPresentationOptionText(presentationOptionText);
    view->EndUpdate(false);
}

// There is no direct drawing call here: an empty update bracket on each initialised view does the
// work.
void MapManager::RedrawViews()
{
    for (MapView* v : views)
        if (v && v->initialised) {
            v->BeginUpdate();
            v->EndUpdate(false);
        }
}

// A viewId of 0 addresses all initialised views. The result is that of the last view reached, and
// S_OK when none matched.
com::HRESULT MapManager::HighlightObjectInViews(std::int32_t viewId, const std::string& objectGuid, std::int32_t flag)
{
    com::HRESULT result = com::S_OK;
    for (MapView* v : views)
        if (v && v->initialised && (viewId == 0 || v->viewId == viewId)) result = v->HighlightObject(objectGuid, flag);
    return result;
}

// Selects views as HighlightObjectInViews does, but answers S_FALSE when none matched, so the
// caller can tell that nothing was centred.
com::HRESULT MapManager::CenterViewsOnCell(std::int32_t viewId, const std::string& database, const com::Guid& cell)
{
    com::HRESULT result = com::S_FALSE;
    for (MapView* v : views)
        if (v && v->initialised && (viewId == 0 || v->viewId == viewId)) result = v->CenterOnCell(database, cell);
    return result;
}

// Closes all databases and remembers their names for ResumeDatabases. The reason, 1 to 3, is
// recorded even when no database is open. S_FALSE means that at least one removal reported
// failure.
com::HRESULT MapManager::SuspendDatabases(std::int32_t reason)
{
    if (reason < 1 || reason > 3) return com::E_INVALIDARG;
    suspendReason = reason;
    if (databases.empty()) return com::S_OK;
    std::vector<MapView*> opened;
    com::HRESULT result = com::S_OK;
    try {
        for (MapView* v : views)
            if (v && v->initialised) {
                v->BeginUpdate();
                // Noted only after BeginUpdate has returned, so the closing loop ends exactly the
                // brackets that were opened, also after an exception.
                opened.push_back(v);
            }
        // Names kept from an earlier suspension stay once: with A remembered and A and B open,
        // only B is appended.
        for (const auto& record : databases)
            if (std::find(suspendedDatabases.begin(), suspendedDatabases.end(), record.name) == suspendedDatabases.end())
                suspendedDatabases.push_back(record.name);
        // The loop runs over a copy, so a change to suspendedDatabases during RemoveBase cannot
        // invalidate it.
        const std::vector<std::string> names = suspendedDatabases;
        for (const auto& name : names)
            if (RemoveBase(name) == 0) result = com::S_FALSE;
    } catch (...) {
        result = com::E_UNEXPECTED;
    }
    for (MapView* v : opened) v->EndUpdate(false);
    return result;
}

// Opens the remembered databases again, with the views held in update brackets until all are back.
com::HRESULT MapManager::ResumeDatabases()
{
    std::vector<MapView*> opened;
    com::HRESULT result = com::S_OK;
    try {
        for (MapView* v : views)
            if (v && v->initialised) {
                v->BeginUpdate();
                opened.push_back(v);
            }
        // Cleared before the first AddBase, so the databases are added with no suspension in
        // force.
        suspendReason = 0;
        const std::vector<std::string> names = suspendedDatabases;
        for (const auto& name : names)
            if (AddBase(name) == 0) result = com::S_FALSE;
        // Names whose AddBase returned 0 are forgotten too, and S_FALSE is the only trace. After
        // an exception this line is not reached, and the names remain for another call.
        suspendedDatabases.clear();
    } catch (...) {
        result = com::E_UNEXPECTED;
    }
    for (MapView* v : opened) v->EndUpdate(false);
    return result;
}

}  // namespace orveld
