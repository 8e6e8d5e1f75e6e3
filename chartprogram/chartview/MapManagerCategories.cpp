// MapManager: S-52 display categories and the views' private categories with their class overrides.
#include <stdexcept>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ClassOverrideTable.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/S57Dictionary.h"

namespace orveld {

namespace {
// The view's number completes the name, so view 27 edits "Pradu Current 27" and two views with
// different overrides do not overwrite each other's class lists.
constexpr const char* kPrivateCategoryPrefix = "Pradu Current ";

// Anything but the three S-52 names gives 3, the empty name included; this is the same 3 that
// PutDisplay takes to mean "use the name passed in".
int categoryIndex(const std::string& name)
{
    if (name == "S52 Base") return 0;
    if (name == "S52 Standard") return 1;
    if (name == "S52 Other") return 2;
    return 3;
}

// The views' drawing threads read the manager's display category under their picture locks (their queries).
void setDisplayCategoryUnderViewLocks(const std::vector<MapView*>& views, std::int32_t& category, std::int32_t value)
{
    // The locks are all held together until the function returns, so no drawing thread can read
    // the category while it is being written.
    std::vector<std::unique_lock<std::recursive_mutex>> locks;
    for (MapView* v : views)
        if (v) locks.push_back(v->LockPicture());
    category = value;
}
}  // namespace

com::HRESULT MapManager::PutDisplay(MapView* view, std::int32_t category, const std::string& name)
{
    // Values 0 to 2 index displayCategoryNames and ignore the name; only 3 uses it. The check also
    // keeps the array index in range.
    if (category < 0 || category > 3) return com::E_INVALIDARG;
    return ApplyDisplayCategory(view, category == 3 ? name : displayCategoryNames[static_cast<std::size_t>(category)]);
}

com::HRESULT MapManager::ApplyDisplayCategory(MapView* view, const std::string& name)
{
    return applyDisplayCategory(view, name, 0);
}

com::HRESULT MapManager::applyDisplayCategory(MapView* view, const std::string& name, int depth)
{
    chartengine::ChartDatabasePtr db;
    // The empty name stands for the first open database here, whatever the view shows, so a
    // category cannot be applied before a database is open.
    if (GetBaseByName(std::string(), &db, nullptr) != com::S_OK || !db) return com::OLE_E_BLANK;
    if (!view || !view->initialised) return com::E_INVALIDARG;

    // On these engines the default and "S52 Other" are set by giving the view no category object
    // at all, with overrideFilterOn raised instead. No private category is built on this path,
    // even when the view has class overrides.
    if (ChartEngineVersion < 502 && (name.empty() || name == "S52 Other")) {
        view->BeginUpdate();
        view->overrideFilterOn = true;
        (void)view->PutEngineObject(engineobject::kDisplayCategory, EngineObject(com::ComPtr<chartengine::DisplayCategory>()));
        setDisplayCategoryUnderViewLocks(views, displayCategory, 2);
        (void)view->SetViewProperty(10, com::Variant::fromInt32(2));
        view->EndUpdate(false);
        return com::S_OK;
    }

    view->BeginUpdate();
    view->overrideFilterOn = false;
    // From BeginUpdate on, each return has to close the view's bracket first; a new early exit
    // needs its own EndUpdate.
    if (!displayCategoryLibrary) {
        view->EndUpdate(false);
        return com::E_INVALIDARG;
    }
    // A category the library cannot give is deleted and the default one (empty name) applied instead, once:
    // the library may answer the empty name the same way.
    auto fallBack = [&] {
        (void)displayCategoryLibrary->Delete(name, db);
        // The nested call opens and closes its own bracket inside this one. Its result is dropped,
        // so the caller gets S_FALSE even when the default category was applied.
        if (depth == 0) (void)applyDisplayCategory(view, std::string(), depth + 1);
        view->EndUpdate(false);
        return com::S_FALSE;
    };

    com::ComPtr<chartengine::DisplayCategory> category;
    // Without overrides the view takes the library's category as it is. With overrides the
    // requested class list is read, changed for this view and written to the view's private
    // category.
    if (!AnyClassOverrideSet(view->classOverrides)) {
        const std::int32_t r = displayCategoryLibrary->Get(name, db, category);
        if (r < 0) {
            view->EndUpdate(false);
            return com::E_INVALIDARG;
        }
        if (r == 0) return fallBack();
    } else {
        if (!chartengine::engineObjectAvailable(chartengine::EngineClass::Dictionary)) {
            view->EndUpdate(false);
            return com::E_NOINTERFACE;
        }
        const auto& dictionary = chartengine::S57Dictionary::instance();
        const std::int32_t classCount = dictionary.GetCount();
        if (classCount <= 0) {
            view->EndUpdate(false);
            return com::S_FALSE;
        }
        // Keyed by class code, with the low four bits of the dictionary's geometry flags as the
        // value. It covers the dictionary's classes, so a hidden class can be added below even if
        // the requested category does not list it.
        std::map<std::uint32_t, std::int32_t> geometry;
        for (std::int32_t code : dictionary.GetCodes())
            geometry[static_cast<std::uint32_t>(code)] = static_cast<std::int32_t>(dictionary.GetGeometryFlags(code) & 15u);

        com::ComPtr<chartengine::DisplayCategory> requested;
        const std::int32_t r = displayCategoryLibrary->Get(name, db, requested);
        if (r < 0) {
            view->EndUpdate(false);
            return com::E_INVALIDARG;
        }
        if (r == 0) return fallBack();
        std::map<std::uint32_t, std::int32_t> classes;
        std::int32_t mode = -1;
        std::string text;
        if (com::failed(ReadDisplayCategory(requested.get(), &classes, &mode, &text))) return fallBack();
        (void)view->ApplyClassOverrides(&classes, &geometry);
        // This engine draws a class its category does not list: a class to hide is listed with the value 0.
        for (const auto& [code, flags] : geometry)
            if (GetClassOverride(view->classOverrides, static_cast<std::int32_t>(code)) == -1) classes[code] = 0;

        // The requested category is only read; the changes go to the view's own one. A missing
        // private category is an error and not a case for fallBack, which would delete the
        // requested name.
        const std::string privateName = kPrivateCategoryPrefix + std::to_string(view->viewId);
        if (displayCategoryLibrary->Get(privateName, db, category) < 0 || !category) {
            view->EndUpdate(false);
            return com::E_INVALIDARG;
        }
        if (com::failed(WriteDisplayCategory(category.get(), &classes, mode, text))) {
            view->EndUpdate(false);
            return com::E_INVALIDARG;
        }
    }

    (void)view->PutEngineObject(engineobject::kDisplayCategory, EngineObject(category));
    // A named or empty category counts as 2 for the manager, while view property 10 still receives
    // 3. "S52 Base" gives 0 in both places. The manager's value is shared, so the view served last
    // decides it.
    const int index = categoryIndex(name);
    setDisplayCategoryUnderViewLocks(views, displayCategory, index == 3 ? 2 : index);
    (void)view->SetViewProperty(10, com::Variant::fromInt32(index));
    view->EndUpdate(false);
    return com::S_OK;
}

// Unpacks the category's mode, text and class list. The map is emptied before the engine is asked,
// so classes from an earlier read cannot remain, and exceptions end here as S_FALSE.
com::HRESULT ReadDisplayCategory(chartengine::DisplayCategory* category, std::map<std::uint32_t, std::int32_t>* classes,
                                 std::int32_t* mode, std::string* text, bool* textRead)
{
    if (!category || !classes || !mode || !text) return com::S_FALSE;
    classes->clear();
    try {
        category->GetModeAndText(*mode, *text);
        // Set before the class list is examined, so a caller can tell that mode and text are valid
        // even when the result is S_FALSE. It is not reset here; the caller must start it at
        // false.
        if (textRead) *textRead = true;
        const com::Variant list = category->GetClassList();
        const com::ByteArray* bytes = list.array();
        if (!bytes || (list.vt() != (com::VT_ARRAY | com::VT_UI1) && list.vt() != (com::VT_ARRAY | com::VT_I1)))
            return com::S_FALSE;
        // Each class takes eight bytes, the code and then its value. A list of 20 bytes gives two
        // classes and the last four bytes are ignored; if a code occurs twice, the later value
        // stays.
        for (std::size_t off = 0; off + 8 <= bytes->size(); off += 8) (*classes)[bytes->uint32At(off)] = bytes->int32At(off + 4);
        return com::S_OK;
    } catch (...) {
        return com::S_FALSE;
    }
}

// Writes the layout that ReadDisplayCategory reads, inside one edit of the category. A read-only
// category is turned away with its own code before the edit begins.
com::HRESULT WriteDisplayCategory(chartengine::DisplayCategory* category, const std::map<std::uint32_t, std::int32_t>* classes,
                                  std::int32_t mode, const std::string& text)
{
    if (!category || !classes) return com::S_FALSE;
    if (category->IsReadOnly()) return com::kReadOnlyCategory;
    com::ByteArray list;
    for (const auto& [code, value] : *classes) {
        list.appendInt32(static_cast<std::int32_t>(code));
        list.appendInt32(value);
    }
    if (com::failed(category->BeginEdit())) return com::S_FALSE;
    bool ok = com::succeeded(category->PrepareEdit()) &&
              com::succeeded(category->SetClassList(com::Variant::fromBytes(std::move(list))));
    // Any other mode leaves the category's mode and text as they were, while the new class list is
    // still committed.
    if (ok && (mode == 0 || mode == 1 || mode == -1)) ok = com::succeeded(category->SetModeAndText(mode, text));
    // Once BeginEdit has succeeded the edit must be ended on both paths: with false after a failed
    // step, with true to keep the changes.
    if (!ok) {
        (void)category->EndEdit(false);
        return com::S_FALSE;
    }
    return com::succeeded(category->EndEdit(true)) ? com::S_OK : com::S_FALSE;
}

}  // namespace orveld
