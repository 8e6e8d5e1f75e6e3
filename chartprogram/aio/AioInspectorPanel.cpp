/*
 * Turns picked AIO notices into records, shows them as rows of a grid, and shows the selected one
 * in an attribute list, a text memo and a picture view. FillFeatureList reads each notice through
 * AddFeature, sorts the records and stores each record's position in its grid row, so rows and
 * records must be rebuilt together. SelectRow copies one record into the current feature, from
 * which the text and picture entries and then the tabs are built; a tab's tag leads back to its
 * entry. Files named by notices sit in one shared table that records address by position.
 * ShowStatus and FindNotice query the workspace directly and do not use the records.
 */
#include "chartprogram/aio/AioInspectorPanel.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <unordered_map>

#include "chartprogram/aio/AioHelpers.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/chartview/ChartLog.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::davodo {

namespace {

// Must match the header texts in ResetNoticeGrid and the column numbers 0 to 4 that
// FillFeatureList assigns.
constexpr std::int32_t kGridColumns = 5;
constexpr std::int32_t kHeaderRowHeight = 27;
// The order here is the order of the rows in the attribute list. AddFeature walks this table, so
// an attribute the store has but the table lacks is not read.
constexpr std::int32_t kAttributeTable[] = {kAttrObjnam, kAttrType, kAttrInform, kAttrSorind, kAttrEncaff, kAttrTxtdsc, kAttrPicrep};
// The store keeps no time format for an attribute: all six parts.
constexpr std::uint64_t kAllTimeParts = 0x3F;
constexpr std::int64_t kAioProductFilter = 80;
// The engine's units divide the full circle into 2^32 steps, so 1073741824 units (2^30) are 90
// degrees.
constexpr double kDegreesPerUnit = 360.0 / 4294967296.0;

// A string value's wide text, when it is a string with a handle.
std::optional<std::wstring> wideText(const sdk::SDKAny& v)
{
    // The result is empty for a value that is no string and for a string without a handle, so a
    // caller can tell both from a string that is present but has no characters.
    if (v.type != sdk::kAnyString) return std::nullopt;
    if (v.wide) return *v.wide;
    if (v.text) return sdk::WidenString(*v.text);
    return std::nullopt;
}

std::string narrow(const std::wstring& w) { return sdk::NarrowString(w); }

aio_info::Feature emptyFeature() { return aio_info::Feature{}; }

// The AIO workspace, or none.
sdk::gdb::IWorkspaceSP aioWorkspace(const DavodoAIOManagerSP& manager)
{
    // Every failure on the way, an exception included, ends in a null pointer, so callers need to
    // test nothing else.
    sdk::gdb::IWorkspaceSP ws;
    if (!manager) return ws;
    DavodoAIOWorkspaceProviderSP provider;
    if (sdk::sdkFailed(manager->GetWorkspaceProvider(provider)) || !provider) return ws;
    try {
        // Stricter than sdkFailed: a result that is no failure but is not kSdkOk either also drops
        // the workspace.
        if (provider->GetWorkspace(ws) != sdk::kSdkOk) ws.reset();
    } catch (...) {
        ws.reset();
    }
    return ws;
}

// The AIO dataset query's first steps (factory, its utility, parameters with the product filter).
enum class QueryStep { Ok, Factory, Util, Parameters, Filter };
// Each step needs the object the step before it made, so the first failure ends the chain. The
// returned step lets ShowStatus word its message; FindNotice just tests for Ok.
QueryStep prepareDatasetQuery(sdk::SDKRefPtr<sdk::gdb::IQueryParameters>& parameters)
{
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> factory;
    if (sdk::sdkFailed(sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory)) || !factory)
        return QueryStep::Factory;
    sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactoryUtil> util;
    if (factory->QueryInterface(sdk::MakeSdkId("IWorkspaceFactoryUtil"), util.out()) != sdk::kSdkOk || !util) return QueryStep::Util;
    if (sdk::sdkFailed(util->CreateQueryParameters(parameters.put())) || !parameters) return QueryStep::Parameters;
    if (sdk::sdkFailed(parameters->SetParameter(0, sdk::SDKAny::fromInt64(kAioProductFilter)))) return QueryStep::Filter;
    return QueryStep::Ok;
}

// Gives for instance "Issued: 5.3.2021", day first and without leading zeros. A property that
// cannot be read and a time that cannot be converted both give "Issued: ?", so one bad date does
// not cost the cell its line.
std::string dateItem(const char* label, sdk::gdb::IFeatureDataset* dataset, std::int32_t property)
{
    std::int64_t time = 0;
    sdk::SDKTimeStruct t;
    char buf[96];
    // The conversion runs after a successful read, and t is read only when both calls returned
    // kSdkOk.
    if (cEcsAioInspectorPanel::GetDatasetInt64(dataset, property, time) != sdk::kSdkOk || sdk::SDKTimeToSDKTimeStruct(time, &t) != sdk::kSdkOk)
        std::snprintf(buf, sizeof buf, "%s: ?", label);
    else
        std::snprintf(buf, sizeof buf, "%s: %d.%d.%d", label, t.day, t.month, t.year);
    return buf;
}

// Like dateItem, an unreadable number becomes "?" and is not reported as an error, for example
// "Edition: ?".
std::string numberItem(const char* label, sdk::gdb::IFeatureDataset* dataset, std::int32_t property)
{
    std::uint16_t v = 0;
    char buf[64];
    if (cEcsAioInspectorPanel::GetDatasetUInt16(dataset, property, v) != sdk::kSdkOk)
        std::snprintf(buf, sizeof buf, "%s: ?", label);
    else
        std::snprintf(buf, sizeof buf, "%s: %d", label, static_cast<int>(v));
    return buf;
}

// An SDK value read as a 64-bit integer of the dataset readers; nullopt when it does not convert.
std::optional<std::int64_t> integerOf(const sdk::SDKAny& v)
{
    // The type tag says how many bits of the stored number count and whether they are signed. Type
    // 4 holding -1 reads as 4294967295, while type 8 holding -1 stays -1.
    switch (v.type) {
    case 1: return 0;
    case 2: return static_cast<std::uint8_t>(v.number);
    case 3: return static_cast<std::uint16_t>(v.number);
    case 4: return static_cast<std::uint32_t>(v.number);
    case 6: return static_cast<std::int8_t>(v.number);
    case 7: return static_cast<std::int16_t>(v.number);
    case 8: return v.number;
    case 5:
    case 9:
    case 13: return v.number64;
    case 12: return v.number != 0;
    case 10:
    case 11:
        // The test is written as a negation because NaN fails every comparison and so lands in the
        // return. The bounds lie just inside the 64-bit range of about 9.22e18, since converting a
        // larger double to an integer is undefined.
        if (!(v.real >= -9.2e18 && v.real <= 9.2e18)) return std::nullopt;   // NaN and out of range
        return static_cast<std::int64_t>(v.real);
    default: return std::nullopt;
    }
}

// Shared by the three typed dataset readers. The output is written on success alone, so a caller's
// initial value survives a null dataset, a failed read and a value that does not convert.
template <class T>
sdk::SDKResult readDatasetProperty(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, T& out)
{
    if (!dataset) return sdk::kSdkWrongArgument;
    sdk::SDKAny value;
    if (const sdk::SDKResult r = dataset->GetProperty(property, value); r != sdk::kSdkOk) return r;
    const auto n = integerOf(value);
    if (!n) return sdk::kSdkCannotPerform;
    out = static_cast<T>(*n);
    return sdk::kSdkOk;
}

// A zoom step that cannot overflow, whatever value the view answered.
std::int32_t stepZoom(std::int32_t zoom, std::int32_t step)
{
    // The sum is formed in 64 bits and then clamped: 2147483647 plus 10 stays 2147483647, where a
    // 32-bit sum would overflow, which is undefined for signed numbers.
    const std::int64_t z = static_cast<std::int64_t>(zoom) + step;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(z, INT32_MIN, INT32_MAX));
}

}  // namespace

// Leaves the grid with its header and one blank row, so that row 1 exists to be selected even
// without notices.
void ResetNoticeGrid(AioGridView& grid)
{
    grid.SelectRow(1);
    static const char* const kHeaders[kGridColumns] = {"Name", "Description", "Text", "Image", "Source"};
    // Both limits are needed: a grid with fewer columns takes just the headers that fit, and one
    // with more columns does not read past the header table.
    for (std::int32_t c = 0; c < kGridColumns && c < grid.ColumnCount(); ++c) grid.SetCell(c, 0, kHeaders[c]);
    // The old rows are wiped before the row count shrinks; afterwards this loop's bound would no
    // longer reach them.
    for (std::int32_t r = 1; r < grid.RowCount(); ++r)
        for (std::int32_t c = 0; c < grid.ColumnCount(); ++c) {
            grid.SetCell(c, r, "");
            // Zero is also the position of the first record. On a blank grid this does no harm,
            // because SelectRow checks the position against the record list, which Clear has
            // emptied.
            grid.SetCellObject(c, r, 0);
        }
    grid.SetRowCount(2);
    grid.SetRowHeight(0, kHeaderRowHeight);
}

// The views are fetched from the window once, here. Without a window they are all null, which is
// why the methods test a view before they use it.
cEcsAioInspectorPanel::cEcsAioInspectorPanel(AioInspectorView* ownerWindow)
    : owner(ownerWindow),
      featureGrid(ownerWindow ? ownerWindow->Grid() : nullptr),
      attributeList(ownerWindow ? ownerWindow->AttributeList() : nullptr),
      textMemo(ownerWindow ? ownerWindow->TextMemo() : nullptr),
      pictureView(ownerWindow ? ownerWindow->Picture() : nullptr)
{
}

cEcsAioInspectorPanel::~cEcsAioInspectorPanel() = default;

DavodoAIOManagerSP cEcsAioInspectorPanel::GetAioManager() const { return DavodoAIOManager::GetInstance(); }

// --- The list and the selection ------------------------------------------------------------------------------

bool cEcsAioInspectorPanel::FillFeatureList(const GeoPoint&, const AioFeatures& notices, AioFeatureId select)
{
    // Without a grid nothing is touched: the earlier records and the current feature stay as they
    // were.
    if (!featureGrid) return false;
    // Must come first, since AddFeature appends to the records and the file table.
    Clear();
    if (!notices.empty()) {
        const auto ws = aioWorkspace(GetAioManager());
        // A notice that cannot be read is left out by AddFeature, so there may be fewer records
        // than ids from here on.
        for (const AioFeatureId& id : notices)
            AddFeature(ws.get(), sdk::gdb::ObjectID{static_cast<std::uint32_t>(id.id1), static_cast<std::uint32_t>(id.id2)});
    }
    // Sorting has to precede the row loop below: the rows store positions in this list, and a
    // later sort would make them point at other notices.
    std::sort(features.begin(), features.end(), CompareAIONoticeRecords);

    const sdk::gdb::ObjectID wanted{static_cast<std::uint32_t>(select.id1), static_cast<std::uint32_t>(select.id2)};
    // Row 0 is the header, so it can stand for "wanted notice not found" until the check after the
    // loop.
    std::int32_t row = 0;
    if (!features.empty()) {
        // One row more than there are records, for the header: three notices give four rows, with
        // record 0 in row 1.
        featureGrid->SetRowCount(static_cast<std::int32_t>(features.size()) + 1);
        const std::int32_t columns = featureGrid->ColumnCount();
        for (std::size_t i = 0; i < features.size(); ++i) {
            const auto r = static_cast<std::int32_t>(i) + 1;
            const aio_info::Feature& f = features[i];
            if (f.objectId == wanted) row = r;
            for (const aio_info::Attribute& a : f.attributes) {
                std::int32_t column = -1;
                std::string text;
                // Texts and pictures are too large for a cell, so an X marks that the notice has
                // the attribute. The mark appears even when the named file could not be loaded,
                // because the attribute is recorded either way.
                switch (a.code) {
                case kAttrObjnam: column = 0; text = narrow(a.text); break;
                case kAttrInform: column = 1; text = narrow(a.text); break;
                case kAttrTxtdsc: column = 2; text = "X"; break;
                case kAttrPicrep: column = 3; text = "X"; break;
                case kAttrSorind: column = 4; text = narrow(a.text); break;
                default: break;
                }
                if (column >= 0 && column < columns) featureGrid->SetCell(column, r, text);
            }
            // SelectRow reads this position back from column 0, so that column's object must not
            // be used for anything else.
            featureGrid->SetCellObject(0, r, static_cast<std::int32_t>(i));
        }
    }
    // Falls back to the first row when the wanted notice is not among the records or there are no
    // records at all.
    if (row < 1 || row >= featureGrid->RowCount()) row = 1;
    featureGrid->SelectRow(row);
    const std::int32_t visible = featureGrid->VisibleRowCount();
    // Scrolls just far enough to show the row. With 5 visible rows, row 4 keeps the top at 1,
    // while row 8 gives 8 - 5 + 1 = 4, which makes it the fifth row from the top.
    featureGrid->SetTopRow(row < visible ? 1 : row - visible + 1);
    return true;
}

bool cEcsAioInspectorPanel::SelectRow(std::int32_t row)
{
    // The header and rows outside the grid are refused, which leaves the current feature and its
    // details as they are.
    if (!featureGrid || row == 0 || row >= featureGrid->RowCount() || row < 0) return false;
    const std::int32_t index = featureGrid->CellObject(0, row);
    // Catches the blank row of an empty grid: its stored position 0 is not below a record count of
    // 0.
    if (index < 0 || static_cast<std::size_t>(index) >= features.size()) return false;
    const aio_info::Feature& record = features[static_cast<std::size_t>(index)];
    // Selecting the shown notice again counts as success but rebuilds nothing, so the open tab and
    // the picture stay. Clear resets the current feature, so after a refill the same notice is
    // built anew.
    if (record.code == currentFeature.code && record.objectId == currentFeature.objectId) return true;
    currentFeature = record;
    // Has to run before the tab handling below, because it replaces the row of tabs the remembered
    // index is checked against.
    ShowFeatureDetails(currentFeature);
    if (owner) {
        if (AioTabsView* tabs = owner->Tabs()) {
            // The tab last used may not exist for this notice: index 3 with two tabs becomes 1.
            // With no tabs at all it becomes -1, and the selection below is skipped.
            if (owner->LastTabIndex() >= tabs->Count()) owner->SetLastTabIndex(tabs->Count() - 1);
            if (owner->LastTabIndex() >= 0) {
                tabs->SetSelectedIndex(owner->LastTabIndex());
                owner->TabControlChange();
            }
        }
    }
    SelectNoticeOnChart(currentFeature.objectId);
    return true;
}

// A tab's tag, set by BuildDetailTabs, says what it shows: -1 the attributes, 0 to 999 a text,
// 1000 and above a picture.
void cEcsAioInspectorPanel::ShowCurrentTabEntry()
{
    AioTabsView* tabs = owner ? owner->Tabs() : nullptr;
    if (!tabs) return;
    const std::int32_t index = tabs->SelectedIndex();
    if (index < 0 || index >= tabs->Count()) return;
    const std::int32_t tag = tabs->Tag(index);
    // The attributes tab needs no work here, since ShowFeatureDetails has already filled the list.
    if (tag < 0) return;
    if (tag >= 1000) {
        // Tag 1002 is picture entry 2. The position is checked against the entries before it
        // becomes current, so a tag that no longer fits changes nothing.
        const auto i = static_cast<std::size_t>(tag - 1000);
        if (i < pictureEntries.size()) {
            currentPictureEntry = i;
            (void)LoadCurrentPicture();
        }
        return;
    }
    if (static_cast<std::size_t>(tag) < textEntries.size()) {
        currentTextEntry = static_cast<std::size_t>(tag);
        ShowCurrentText();
    }
}

// Node data is -1 for a dataset node and otherwise a position in the sorted records. False means
// the node carries no data; a position outside the records still counts as handled.
bool cEcsAioInspectorPanel::SelectTreeNode(std::optional<std::int32_t> nodeData)
{
    if (!nodeData) return false;
    if (*nodeData == -1) {
        if (selectedDataset >= 0 && static_cast<std::size_t>(selectedDataset) < datasets.size())
            ShowDatasetAttributes(datasets[static_cast<std::size_t>(selectedDataset)]);
        return true;
    }
    if (*nodeData < 0 || static_cast<std::size_t>(*nodeData) >= features.size()) return true;
    const aio_info::Feature& record = features[static_cast<std::size_t>(*nodeData)];
    if (record.code == currentFeature.code && record.objectId == currentFeature.objectId) return true;
    currentFeature = record;
    // A record starts with dataset index -1, which SelectDataset ignores, so the dataset selected
    // before is kept.
    SelectDataset(currentFeature.datasetIndex);
    ShowFeatureDetails(currentFeature);
    return true;
}

// --- Status and search -------------------------------------------------------------------------------------

void cEcsAioInspectorPanel::AddDatasetInfo(sdk::gdb::IFeatureDataset* dataset)
{
    // Writes one cell's line to the status memo. The first step that fails writes its own message
    // instead and ends this cell, while ShowStatus goes on to the next one.
    AioMemoView* memo = owner ? owner->StatusMemo() : nullptr;
    if (!memo) return;
    auto add = [memo](const std::string& line) { memo->AddLines({line}); };
    if (!dataset) {
        add("Empty dataset pointer");
        return;
    }
    try {
        std::string name;
        if (dataset->GetName(name) != sdk::kSdkOk) {
            add("Failed to get dataset name.");
            return;
        }
        // The workspace of a cell is the AIO workspace it was enumerated from.
        const auto ws = aioWorkspace(GetAioManager());
        if (!ws) {
            add("Failed to get the workspace.");
            return;
        }
        std::int32_t product = 0;
        if (GetDatasetInt32(dataset, sdk::gdb::kDatasetProduct, product) != sdk::kSdkOk) {
            add("Failed to get dataset prsp.");
            return;
        }
        sdk::SDKRefPtr<sdk::gdb::IClassCatalog> catalog;
        if (ws->GetClassCatalog(catalog.put()) != sdk::kSdkOk || !catalog) {
            add("Failed to get a feature catalog.");
            return;
        }
        sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactory> factory;
        if (sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactory", factory) != sdk::kSdkOk || !factory) {
            add("Failed to get the workspace factory.");
            return;
        }
        sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactoryUtil> util;
        if (factory->QueryInterface(sdk::MakeSdkId("IWorkspaceFactoryUtil"), util.out()) != sdk::kSdkOk || !util) {
            add("Failed to get the workspace factory utils.");
            return;
        }
        sdk::SDKRefPtr<sdk::gdb::ICatalog> producers;
        if (util->GetCatalog(sdk::gdb::kCatalogAgencies, producers.put()) != sdk::kSdkOk || !producers) {
            add("Failed to open data producer codes catalog.");
            return;
        }
        // The store hands the name in the SDK's narrow form already (each character's low byte).
        const std::string line = name + " (" + numberItem("Edition", dataset, sdk::gdb::kDatasetEdition) + ", " +
                                 numberItem("Update", dataset, sdk::gdb::kDatasetUpdate) + ", " +
                                 dateItem("Issued", dataset, sdk::gdb::kDatasetIssueDate) + ", " +
                                 dateItem("Updated", dataset, sdk::gdb::kDatasetUpdateDate) + ")";
        // A finished line reads, for example, "NAME (Edition: 3, Update: 1, Issued: 5.3.2021,
        // Updated: ?)".
        add(line);
    } catch (...) {
        // Caught here and not in ShowStatus, so that an exception from one cell does not end the
        // listing of the others.
        add("Unhandled exception occurred");
    }
}

// Rebuilds the memo from nothing on each call. Setup failures are written as a line and end the
// listing, so the last line tells how far it got.
void cEcsAioInspectorPanel::ShowStatus()
{
    AioMemoView* memo = owner ? owner->StatusMemo() : nullptr;
    if (!memo) return;
    memo->Clear();
    auto add = [memo](const std::string& line) { memo->AddLines({line}); };
    const auto manager = GetAioManager();
    if (!manager) {
        add("AIO is disabled");
        return;
    }
    DavodoAIOWorkspaceProviderSP provider;
    const sdk::SDKResult pr = manager->GetWorkspaceProvider(provider);
    // A call that reports success but hands over no provider is treated as a failure too, so the
    // code shown may be one that means success.
    if (sdk::sdkFailed(pr) || !provider) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Failed to obtain AIO workspace provider from AIO manager (%#08x)", static_cast<unsigned>(pr));
        add(buf);
        return;
    }
    sdk::gdb::IWorkspaceSP ws;
    // Unlike aioWorkspace, which swallows an exception, this lets its text reach the memo.
    try {
        if (provider->GetWorkspace(ws) != sdk::kSdkOk) ws.reset();
    } catch (const std::exception& e) {
        add(e.what());
        return;
    } catch (...) {
        add("Unhandled exception occurred");
        return;
    }
    if (!ws) return;
    sdk::SDKRefPtr<sdk::gdb::IQueryParameters> parameters;
    switch (prepareDatasetQuery(parameters)) {
    case QueryStep::Factory: add("Failed to obtain factory from workspace"); return;
    case QueryStep::Util: add("Failed to obtain Util interface from workspace factory"); return;
    case QueryStep::Parameters: add("Failed to create new query parameters"); return;
    case QueryStep::Filter: add("Failed to set new parameter to dataset parameters filter"); return;
    case QueryStep::Ok: break;
    }
    sdk::SDKRefPtr<sdk::gdb::IEnumFeatureDataset> datasetsEnum;
    const sdk::SDKResult qr = ws->QueryDatasets(parameters.get(), datasetsEnum.put());
    // kSdkNotFound means that the database holds no such dataset, which is not an error; the
    // missing enumerator below then reports it as empty.
    if (qr != sdk::kSdkNotFound && sdk::sdkFailed(qr)) add("Failed to obtain AIO datasets enumerator");
    if (!datasetsEnum) {
        add("AIO chart database is empty");
        return;
    }
    add("The AIO chart database contains the following cells:");
    add("");
    for (;;) {
        sdk::SDKRefPtr<sdk::gdb::IFeatureDataset> dataset;
        const sdk::SDKResult nr = datasetsEnum->Next(dataset.put());
        // The enumeration ends either with kSdkNotFound or with success and no dataset. Both are
        // the normal end and write no line.
        if (nr == sdk::kSdkNotFound || (nr == sdk::kSdkOk && !dataset)) return;
        if (sdk::sdkFailed(nr)) {
            add("Failed to obtain next AIO dataset from enumerator");
            return;
        }
        AddDatasetInfo(dataset.get());
    }
}

// Finds the first notice, in dataset order, whose name contains the text, whose class and kind are
// wanted, and which names a candidate cell or no cell at all. On success the position is in
// degrees, and affectedCells holds all cells the notice names, not just the matching ones.
bool cEcsAioInspectorPanel::FindNotice(const std::string& text, double& latitude, double& longitude, const std::vector<std::string>& candidateCells,
                                       std::vector<std::string>& affectedCells, bool showTemporary, bool showPreliminary, bool showEP)
{
    affectedCells.clear();
    // Without candidate cells the search finds nothing, not even a notice that names no cell.
    if (candidateCells.empty()) return false;
    const auto ws = aioWorkspace(GetAioManager());
    if (!ws) return false;
    sdk::SDKRefPtr<sdk::gdb::IQueryParameters> parameters;
    if (prepareDatasetQuery(parameters) != QueryStep::Ok) return false;
    sdk::SDKRefPtr<sdk::gdb::IEnumFeatureDataset> datasetsEnum;
    const sdk::SDKResult qr = ws->QueryDatasets(parameters.get(), datasetsEnum.put());
    if ((qr != sdk::kSdkNotFound && sdk::sdkFailed(qr)) || !datasetsEnum) return false;

    // The store answers one feature query for all cells; its features are taken cell by cell, in the
    // cells' order, as a walk over each cell's features would.
    std::unordered_map<std::uint32_t, std::vector<sdk::SDKRefPtr<sdk::gdb::IFeature>>> byCell;
    {
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> all;
        // Only these two classes are asked for, so a notice of the no-information class cannot be
        // found by its name.
        const sdk::SDKResult fr = ws->QueryFeatures(nullptr, {kAioClassTemporary, kAioClassPreliminary}, all.put());
        if (fr == sdk::kSdkOk && all) {
            for (;;) {
                sdk::SDKRefPtr<sdk::gdb::IFeature> f;
                if (all->Next(f.put()) != sdk::kSdkOk || !f) break;
                sdk::gdb::ObjectID id;
                // The second half of an object id is the cell's number, which is compared with the
                // dataset's id below. Keeping the reference in the map keeps the feature alive
                // after the enumerator is gone.
                if (f->GetObjectID(id) == sdk::kSdkOk) byCell[id.id2].push_back(f);
            }
        }
    }
    const std::wstring wanted = sdk::WidenString(text);
    for (;;) {
        sdk::SDKRefPtr<sdk::gdb::IFeatureDataset> dataset;
        // The end of the datasets is the ordinary way to "not found"; a failing enumerator ends
        // the search in the same way.
        if (datasetsEnum->Next(dataset.put()) != sdk::kSdkOk || !dataset) return false;
        std::int64_t cellId = 0;
        if (dataset->GetID(cellId) != sdk::kSdkOk) continue;
        // The map is keyed by 32 bits, so the 64-bit dataset id is cut to the same width for the
        // lookup.
        const auto cell = byCell.find(static_cast<std::uint32_t>(cellId));
        if (cell == byCell.end()) continue;
        for (const auto& feature : cell->second) {
            std::int32_t code = 0;
            if (feature->GetClass(code) != sdk::kSdkOk) continue;
            // A preliminary notice passes if either of its two kinds is wanted, because the class
            // does not tell them apart; the name tests below do that.
            if (code == kAioClassTemporary ? !showTemporary : code == kAioClassPreliminary ? !(showPreliminary || showEP) : true) continue;
            sdk::SDKAny nameValue;
            if (feature->GetAttribute(kAttrObjnam, nameValue) != sdk::kSdkOk) continue;
            const auto name = wideText(nameValue);
            // A plain substring test that respects case. An empty search text is found in every
            // name, so the first notice that passes the other tests is then taken.
            if (!name || name->find(wanted) == std::wstring::npos) continue;
            // The opening bracket matters: "(EP)" does not contain "(P)", so hiding one kind
            // leaves the other visible.
            if (!showPreliminary && name->find(L"(P)") != std::wstring::npos) continue;
            if (!showEP && name->find(L"(EP)") != std::wstring::npos) continue;

            sdk::SDKAny cellsValue;
            const sdk::SDKResult cr = feature->GetAttribute(kAttrEncaff, cellsValue);
            // A notice that names no cell (no ENCAFF, or an empty one) is drawn over every chart, so it is
            // found wherever it lies, with no affected cell; one that names cells is found only on them.
            if (cr != sdk::kSdkOk && cr != sdk::kSdkNotFound) return false;
            std::optional<std::wstring> cells;
            if (cr == sdk::kSdkOk) {
                cells = wideText(cellsValue);
                // A list of cells that is present but is not text ends the whole search, not just
                // this notice, because it cannot be told which charts the notice belongs to.
                if (!cells) return false;
            }
            // Both a missing list and one made up of separators alone give no pieces, and so count
            // as naming no cell.
            const std::vector<std::wstring> pieces = cells ? CutAioList(*cells) : std::vector<std::wstring>{};
            bool matched = pieces.empty();
            for (const std::wstring& piece : pieces) {
                std::string n = sdk::NarrowString(piece);
                // The loop does not stop at a match, because the caller gets the complete list;
                // once matched, just the comparison is skipped.
                if (!matched && std::find(candidateCells.begin(), candidateCells.end(), n) != candidateCells.end()) matched = true;
                affectedCells.push_back(std::move(n));
            }
            if (!matched) {
                // The pieces were appended before the match was known, so they must go, or the
                // next notice's list would begin with this one's cells.
                affectedCells.clear();
                continue;
            }

            sdk::gdb::Envelope e;
            if (feature->GetEnvelope(sdk::gdb::kEnvelopeEngineUnits, e) != sdk::kSdkOk) return false;
            const double minX = e.west * kDegreesPerUnit, maxX = e.east * kDegreesPerUnit;
            const double minY = e.south * kDegreesPerUnit, maxY = e.north * kDegreesPerUnit;
            double lon = minX;
            if (minX != maxX) {
                // An east edge below the west edge means that the area crosses the 180 degree
                // line. From 170 to -170 the east edge becomes 190 and the centre 180, where a
                // plain average would give 0. From 350 to 10 the centre is 360, which the loop
                // below wraps to 0.
                const double x2 = maxX < minX ? maxX + 360.0 : maxX;
                lon = minX + (x2 - minX) * 0.5;
                while (lon >= 360.0) lon -= 360.0;
            }
            latitude = minY != maxY ? (minY + maxY) * 0.5 : minY;
            longitude = lon;

            sdk::gdb::ObjectID id;
            // A feature without a usable id cannot be shown. The position outputs are already
            // written here, so callers should go by the return value.
            if (feature->GetObjectID(id) != sdk::kSdkOk || id == sdk::gdb::ObjectID{}) return false;
            // Without a window the search still answers through its outputs; only the display is
            // skipped.
            if (owner) {
                // deg2nrm wraps a centre east of 180 degrees into the engine's -180..180 range.
                const GeoPoint centre{deg2nrm(longitude), deg2nrm(latitude)};
                const AioFeatureId fid{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
                owner->ShowFeatures(centre, AioFeatures{fid}, fid);
                // The button is set down before its click handler is called, so the handler runs
                // with the details state already set.
                owner->SetDetailsDown(true);
                owner->ButtonDetailsClick();
            }
            return true;
        }
    }
}

// --- Records -----------------------------------------------------------------------------------------------

void cEcsAioInspectorPanel::AddFeature(sdk::gdb::IWorkspace* workspace, const sdk::gdb::ObjectID& id)
{
    // The record joins the list as the last step, so a notice that fails or throws halfway leaves
    // no partial row. Exceptions are logged and stay here, which lets the caller go on with the
    // remaining notices.
    try {
        if (!workspace) return;
        sdk::SDKRefPtr<sdk::gdb::IFeature> feature;
        if (workspace->GetFeature(id, feature.put()) != sdk::kSdkOk || !feature) return;
        sdk::gdb::ObjectID objectId;
        if (feature->GetObjectID(objectId) != sdk::kSdkOk) return;
        std::int32_t code = 0;
        if (feature->GetClass(code) != sdk::kSdkOk) return;
        sdk::SDKRefPtr<sdk::gdb::IClassCatalog> catalog;
        if (workspace->GetClassCatalog(catalog.put()) != sdk::kSdkOk || !catalog) return;

        aio_info::Feature record;
        sdk::SDKAny className;
        if (catalog->GetClassProperty(code, sdk::gdb::kClassDescription, className) == sdk::kSdkOk)
            record.name = wideText(className).value_or(std::wstring());
        // A class the catalogue cannot name is shown by its number, for example "21385".
        if (record.name.empty()) record.name = std::to_wstring(code);
        record.code = code;
        record.objectId = objectId;

        // The present codes serve as a filter while the fixed table gives the order, so notices
        // list their attributes alike however the store orders them.
        std::vector<std::int32_t> present;
        if (feature->GetAttributeCodes(present) == sdk::kSdkOk) {
            for (const std::int32_t attributeCode : kAttributeTable) {
                // This entry does not come from the store: its value is the class name found
                // above, so it is added without a look at the present codes.
                if (attributeCode == kAttrType) {
                    aio_info::Attribute type;
                    type.code = kAttrType;
                    type.name = L"Type";
                    type.text = record.name;
                    record.attributes.push_back(std::move(type));
                } else if (std::find(present.begin(), present.end(), attributeCode) != present.end()) {
                    (void)ReadAttribute(feature.get(), attributeCode, catalog.get(), workspace, record);
                }
            }
        }
        // A notice whose attribute codes could not be read is still kept. It has no attributes and
        // therefore no name, so it sorts after the named ones, by class code.
        features.push_back(std::move(record));
    } catch (const std::exception& e) {
        OutputDebugLine(std::string("<cEcsAioInspectorPanel> ") + ("A picked notice could not be read: ") + e.what());
    } catch (...) {
        OutputDebugLine(std::string("<cEcsAioInspectorPanel> ") + "A picked notice could not be read");
    }
}

bool cEcsAioInspectorPanel::ReadAttribute(sdk::gdb::IFeature* feature, std::int32_t code, sdk::gdb::IClassCatalog* catalog,
                                          sdk::gdb::IWorkspace* workspace, aio_info::Feature& record)
{
    if (!feature) return false;
    aio_info::Attribute attribute;
    attribute.code = code;
    // The attribute's class: known to the catalogue or none.
    std::int32_t kind = 0;
    // When the catalogue does not know the code, it is withheld from here on: the attribute is
    // then titled with its number, and its value is shown without a listed name.
    sdk::gdb::IClassCatalog* attributeClass = catalog && catalog->GetValueKind(code, kind) == sdk::kSdkOk ? catalog : nullptr;
    std::optional<std::wstring> name;
    if (attributeClass) {
        sdk::SDKAny v;
        if (attributeClass->GetAttributeProperty(code, sdk::gdb::kClassDescription, v) == sdk::kSdkOk) name = wideText(v);
    }
    attribute.name = name.value_or(std::to_wstring(code));
    // An attribute whose value cannot be read is left out entirely, so it gets neither a row nor
    // an X in the grid.
    if (!FormatAttributeValue(feature, attributeClass, attribute)) return false;
    // Needs the text made just above, which holds the file names, and must run before the record
    // takes its copy, or the copy would lack the file positions.
    if (code == kAttrPicrep || code == kAttrTxtdsc || code == kAttrNtxtds) (void)LoadAttributeBlobs(workspace, attribute);
    record.attributes.push_back(attribute);
    // The record keeps its own lists of file positions, so the details can be built without a
    // search through the attributes. For the name, the position of the entry just appended is
    // kept, which the sort relies on.
    if (code == kAttrPicrep) record.pictureBlobs = attribute.blobIndices;
    else if (code == kAttrTxtdsc) record.textBlobs = attribute.blobIndices;
    else if (code == kAttrNtxtds) record.nationalTextBlobs = attribute.blobIndices;
    else if (code == kAttrObjnam) record.nameAttributeIndex = static_cast<std::int32_t>(record.attributes.size()) - 1;
    return true;
}

bool cEcsAioInspectorPanel::FormatAttributeValue(sdk::gdb::IFeature* feature, sdk::gdb::IClassCatalog* catalog, aio_info::Attribute& attribute)
{
    if (!feature) return false;
    sdk::SDKAny value;
    if (feature->GetAttribute(attribute.code, value) != sdk::kSdkOk) return false;
    // Formatting may replace the value by its 64-bit form, so the copy kept in the attribute is
    // made afterwards and holds the same form the text came from.
    attribute.text = FormatValueText(value, attribute.code, catalog, kAllTimeParts);
    (void)sdk::SDKAnyDuplicate(value, &attribute.value);
    return true;
}

// Returns the display text and may change its argument: whole numbers of types 2 to 9 come back as
// 64-bit values, while other types are left as they are.
std::wstring cEcsAioInspectorPanel::FormatValueText(sdk::SDKAny& value, std::int32_t code, sdk::gdb::IClassCatalog* catalog, std::uint64_t timeParts)
{
    // The listed value's name of a number, when the attribute class has one.
    auto listedName = [&](std::uint64_t number) -> std::optional<std::wstring> {
        if (!catalog) return std::nullopt;
        std::vector<std::pair<std::int32_t, std::string>> listed;
        if (catalog->GetListedValues(code, listed) != sdk::kSdkOk) return std::nullopt;
        // A listed code is signed but is compared as unsigned 32 bits, matching how the value was
        // widened: a listed -1 stands for 4294967295.
        for (const auto& [v, n] : listed)
            if (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) == number) return sdk::WidenString(n);
        return std::nullopt;
    };
    switch (value.type) {
    case 1: return L"Undefined";
    case 2:
    case 3:
    case 4:
    case 5: {
        // Just the bits that belong to the type are taken, without a sign: type 2 holding -1
        // becomes 255.
        const std::uint64_t n = value.type == 2   ? static_cast<std::uint8_t>(value.number)
                                : value.type == 3 ? static_cast<std::uint16_t>(value.number)
                                : value.type == 4 ? static_cast<std::uint32_t>(value.number)
                                                  : static_cast<std::uint64_t>(value.number64);
        sdk::SDKAny widened;
        widened.type = 5;
        widened.number64 = static_cast<std::int64_t>(n);
        value = widened;
        std::int32_t kind = 0;
        // The listed names are consulted when the catalogue says that the attribute takes listed
        // values. A number missing from that list falls through to its digits.
        if (catalog && catalog->GetValueKind(code, kind) == sdk::kSdkOk && kind == sdk::gdb::kValueKindListed)
            if (auto name = listedName(n)) return *name;
        return std::to_wstring(n);
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        // The signed counterpart: the value is cut to its width and then extended with its sign,
        // so type 6 holding 255 becomes -1.
        const std::int64_t n = value.type == 6   ? static_cast<std::int8_t>(value.number)
                               : value.type == 7 ? static_cast<std::int16_t>(value.number)
                               : value.type == 8 ? static_cast<std::int64_t>(value.number)
                                                 : value.number64;
        value = sdk::SDKAny::fromInt64(n);
        return std::to_wstring(n);
    }
    case 10:
    case 11: {
        // A single float is held widened already; narrowing it again could overflow.
        char buf[64];
        // The %g format gives six significant digits and drops trailing zeros: 12.50 becomes
        // "12.5" and 1234567 becomes "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", value.real);
        return sdk::WidenString(buf);
    }
    case 13: return SDKTimeToText(value, timeParts);
    case 14: return wideText(value).value_or(std::wstring());
    case 16: {
        std::wstring text;
        // Without a catalogue a list gives an empty text, unlike a single number, which is then
        // shown as digits.
        if (!catalog) return text;
        for (const std::uint16_t n : value.list) {
            // Each number is named on its own: if 1 is listed as "red" and 4 is not listed, the
            // list 1, 4 reads "red, 4".
            const std::wstring piece = listedName(n).value_or(std::to_wstring(n));
            if (!text.empty()) text += L", ";
            text += piece;
        }
        return text;
    }
    default: return L"Unknown";
    }
}

// Turns the file names in the attribute's text into positions in the shared file table, in the
// order named. The result tells whether a new file was read, so it is false when all files were
// already in the table.
bool cEcsAioInspectorPanel::LoadAttributeBlobs(sdk::gdb::IWorkspace* workspace, aio_info::Attribute& attribute)
{
    bool loaded = false;
    for (const std::wstring& name : CutAioList(attribute.text)) {
        // A file named by several notices is read once per filling, and the records share its
        // position.
        if (const auto it = blobIndex.find(name); it != blobIndex.end()) {
            attribute.blobIndices.push_back(it->second);
            continue;
        }
        if (!workspace) continue;
        std::vector<std::uint8_t> bytes;
        // A file that cannot be read is skipped and not remembered, so another notice that names
        // it tries again.
        if (workspace->GetDatasetByName(sdk::NarrowString(name), bytes) != sdk::kSdkOk) continue;
        aio_info::AttributeBlob blob;
        // A file without bytes is marked empty whatever attribute named it, which keeps it out of
        // the picture entries later on.
        blob.kind = bytes.empty()                     ? aio_info::kBlobEmpty
                    : attribute.code == kAttrPicrep   ? aio_info::kBlobPicture
                    : attribute.code == kAttrTxtdsc   ? aio_info::kBlobText
                    : attribute.code == kAttrNtxtds   ? aio_info::kBlobNationalText
                                                      : aio_info::kBlobEmpty;
        blob.bytes = std::move(bytes);
        blob.name = name;
        // The position is taken before the file is appended, when the table's size equals the
        // index the file is about to get.
        const auto position = static_cast<std::uint32_t>(blobs.size());
        attribute.blobIndices.push_back(position);
        blobIndex.emplace(name, position);
        blobs.push_back(std::move(blob));
        loaded = true;
    }
    return loaded;
}

sdk::SDKResult cEcsAioInspectorPanel::GetDatasetInt32(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, std::int32_t& out)
{
    return readDatasetProperty(dataset, property, out);
}

sdk::SDKResult cEcsAioInspectorPanel::GetDatasetUInt16(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, std::uint16_t& out)
{
    return readDatasetProperty(dataset, property, out);
}

sdk::SDKResult cEcsAioInspectorPanel::GetDatasetInt64(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, std::int64_t& out)
{
    return readDatasetProperty(dataset, property, out);
}

// An index outside the list leaves the selection unchanged and does not clear it; Clear is what
// sets it back to -1.
void cEcsAioInspectorPanel::SelectDataset(std::int32_t index)
{
    // No dataset record is ever made: an index selects only within the (empty) list.
    if (index >= 0 && static_cast<std::size_t>(index) < datasets.size()) selectedDataset = index;
}

// --- Details -----------------------------------------------------------------------------------------------

void cEcsAioInspectorPanel::resetCurrentFeature() { currentFeature = emptyFeature(); }

// Drops everything that belongs to one filling. The text and picture entries are not touched here:
// they hold their own copies of the bytes, so emptying the file table does not invalidate them.
void cEcsAioInspectorPanel::Clear()
{
    ClearNoticeOnChart();
    // Without this, picking the notice that was shown last would hit the early return in
    // SelectRow, and its details would not be built again.
    resetCurrentFeature();
    features.clear();
    blobs.clear();
    // Has to be emptied together with the table, as its positions would otherwise point at files
    // that are gone.
    blobIndex.clear();
    datasets.clear();
    selectedDataset = -1;
    if (featureGrid) ResetNoticeGrid(*featureGrid);
}

void cEcsAioInspectorPanel::ShowFeatureDetails(const aio_info::Feature& feature)
{
    if (owner && textMemo) textMemo->Clear();
    FillAttributeList(feature.attributes);
    // The order counts: this call replaces the text entries, and the next one appends the national
    // texts behind them.
    LoadTextEntries(feature);
    AddNationalTextEntries(feature);
    LoadPictureEntries(feature);
    // The tabs come last because their number and tags are taken from the entry lists filled
    // above.
    if (owner) BuildDetailTabs();
}

void cEcsAioInspectorPanel::FillAttributeList(const std::vector<aio_info::Attribute>& attributes)
{
    // A notice without attributes empties the list rather than leave the previous notice's rows.
    if (!attributeList) return;
    attributeList->Clear();
    for (const aio_info::Attribute& a : attributes) {
        std::string value = sdk::NarrowString(a.text);
        // A list without blanks gets one after each comma, so "A,B,C" becomes "A, B, C". A text
        // that already has a blank anywhere is taken as it is.
        if (value.find(' ') == std::string::npos) {
            std::string spaced;
            for (const char c : value) {
                spaced += c;
                if (c == ',') spaced += ' ';
            }
            value = std::move(spaced);
        }
        attributeList->AddRow(narrow(a.name), value);
    }
}

void cEcsAioInspectorPanel::ShowDatasetAttributes(const aio_info::Dataset& dataset) { FillAttributeList(dataset.attributes); }

// Hands out copies, and an empty list for a code that names no files, which the callers treat like
// a notice without such files.
std::vector<std::uint32_t> cEcsAioInspectorPanel::GetBlobIndices(const aio_info::Feature& feature, std::int32_t code) const
{
    switch (code) {
    case kAttrPicrep: return feature.pictureBlobs;
    case kAttrTxtdsc: return feature.textBlobs;
    case kAttrNtxtds: return feature.nationalTextBlobs;
    default: return {};
    }
}

// Copies the files in the order of the positions. The result can be shorter than the input, so
// callers must not pair the two by index.
std::vector<aio_info::AttributeBlob> cEcsAioInspectorPanel::collectBlobs(const std::vector<std::uint32_t>& indices) const
{
    std::vector<aio_info::AttributeBlob> out;
    for (const std::uint32_t i : indices) {
        // A position outside the table is a fault of the records: the notice shows without that file.
        if (i >= blobs.size()) {
            OutputDebugLine(std::string("<cEcsAioInspectorPanel> ") + "A notice names file " + std::to_string(i) + " outside its table of " + std::to_string(blobs.size()) + "; left out");
            continue;
        }
        out.push_back(blobs[i]);
    }
    return out;
}

void cEcsAioInspectorPanel::LoadTextEntries(const aio_info::Feature& feature)
{
    const auto indices = GetBlobIndices(feature, kAttrTxtdsc);
    // No text is shown in this case: the memo was already cleared by ShowFeatureDetails.
    if (indices.empty()) {
        textEntries.clear();
        currentTextEntry.reset();
        return;
    }
    const auto collected = collectBlobs(indices);
    textEntries.clear();
    for (const auto& b : collected) textEntries.push_back(TXTEntry{b.bytes, b.name});
    // The first text is current, or none if every position was dropped on the way.
    currentTextEntry = textEntries.empty() ? std::nullopt : std::optional<std::size_t>(0);
    ShowCurrentText();
}

void cEcsAioInspectorPanel::AddNationalTextEntries(const aio_info::Feature& feature)
{
    const auto indices = GetBlobIndices(feature, kAttrNtxtds);
    // Without national texts, the entries and the selection made by LoadTextEntries stay as they
    // are.
    if (indices.empty()) return;
    for (const auto& b : collectBlobs(indices)) textEntries.push_back(TXTEntry{b.bytes, b.name});
    // Set again because the list may have been empty before. If there were ordinary texts, the
    // first of them remains current.
    currentTextEntry = textEntries.empty() ? std::nullopt : std::optional<std::size_t>(0);
    ShowCurrentText();
}

void cEcsAioInspectorPanel::LoadPictureEntries(const aio_info::Feature& feature)
{
    const auto indices = GetBlobIndices(feature, kAttrPicrep);
    // The view is emptied here as well, so the previous notice's picture does not stay on screen.
    if (indices.empty()) {
        ClearPicture();
        pictureEntries.clear();
        currentPictureEntry.reset();
        return;
    }
    SetPictureEntries(collectBlobs(indices));
}

void cEcsAioInspectorPanel::SetPictureEntries(const std::vector<aio_info::AttributeBlob>& pictureBlobs)
{
    ClearPicture();
    pictureEntries.clear();
    currentPictureEntry.reset();
    // The kind is tested because an empty file has a position too; it gets no entry and so no tab.
    // Path and resource start empty and are filled when the picture is first shown.
    for (const auto& b : pictureBlobs)
        if (b.kind == aio_info::kBlobPicture) pictureEntries.push_back(TifEntry{b.bytes, {}, {}, b.name});
    if (!pictureEntries.empty()) currentPictureEntry = 0;
    (void)LoadCurrentPicture();
}

void cEcsAioInspectorPanel::BuildDetailTabs()
{
    AioTabsView* tabs = owner ? owner->Tabs() : nullptr;
    if (!tabs) return;
    // The attributes tab is present for every notice, so the row is not empty even without texts
    // and pictures.
    std::vector<AioTab> row{{"Attributes", -1}};
    const std::size_t t = textEntries.size(), p = pictureEntries.size();
    char buf[32];
    // The limit keeps text tags below 1000, where the picture tags begin; ShowCurrentTabEntry
    // would take text 1000 for the first picture.
    for (std::size_t i = 0; i < t && i < 1000; ++i) {
        std::snprintf(buf, sizeof buf, "Text %d", static_cast<int>(i));
        // A single text is titled "Text" without a number, while two are titled "Text 0" and "Text
        // 1".
        row.push_back({t == 1 ? std::string("Text") : std::string(buf), static_cast<std::int32_t>(i)});
    }
    for (std::size_t i = 0; i < p; ++i) {
        std::snprintf(buf, sizeof buf, "Image %d", static_cast<int>(i + 1));
        row.push_back({p == 1 ? std::string("Image") : std::string(buf), 1000 + static_cast<std::int32_t>(i)});
    }
    tabs->SetTabs(row);
}

// Cuts at line feeds and stops at the first zero byte. A closing line feed adds no empty line:
// "a", line feed gives one line, while "a", line feed, line feed gives "a" and an empty one.
std::vector<std::string> cEcsAioInspectorPanel::SplitTextLines(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (const std::uint8_t b : bytes) {
        if (b == 0) break;
        if (b == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string is valid but its content is unspecified, so it is cleared before
            // it collects the next line.
            line.clear();
            pending = false;
            continue;
        }
        line += static_cast<char>(b);
        pending = true;
    }
    // Keeps a last line that has no line feed behind it.
    if (pending) lines.push_back(std::move(line));
    return lines;
}

void cEcsAioInspectorPanel::ShowCurrentText()
{
    if (!textMemo) return;
    textMemo->Clear();
    // The memo is cleared before this check, so having no current text shows an empty memo and not
    // the previous text.
    if (!currentTextEntry || *currentTextEntry >= textEntries.size()) return;
    const TXTEntry& entry = textEntries[*currentTextEntry];
    if (entry.bytes.empty()) return;
    textMemo->AddLines(SplitTextLines(entry.bytes));
    textMemo->ScrollToTop();
}

void cEcsAioInspectorPanel::SelectNoticeOnChart(const sdk::gdb::ObjectID& id)
{
    if (owner) owner->SelectNoticeOnChart(AioFeatureId{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)});
}

void cEcsAioInspectorPanel::ClearNoticeOnChart()
{
    if (owner) owner->ClearNoticeOnChart();
}

// --- Pictures ----------------------------------------------------------------------------------------------

std::optional<std::int32_t> cEcsAioInspectorPanel::ShadingOfPalette(std::int32_t paletteType)
{
    // A palette type that is not listed gives no value, in which case LoadCurrentPicture does not
    // set the shading; that differs from 0, which is set.
    switch (paletteType) {
    case 0: return 0;
    case 1:
    case 3: return 75;
    case 2:
    case 4: return 90;
    default: return std::nullopt;
    }
}

void cEcsAioInspectorPanel::LoadPicture() { (void)LoadCurrentPicture(); }

// Shows the current entry through a temporary file, because the view loads from a path. The view
// is emptied first, so after a failure no older picture remains; the reason goes to the debug
// output.
sdk::SDKResult cEcsAioInspectorPanel::LoadCurrentPicture()
{
    const char* failure = nullptr;
    try {
        ClearPicture();
        if (!pictureView) {
            failure = "PICREP view instance is NULL";
        } else if (!currentPictureEntry || *currentPictureEntry >= pictureEntries.size()) {
            // Having nothing to show is success: the view just stays empty and nothing is logged.
            return sdk::kSdkOk;
        } else {
            TifEntry& entry = pictureEntries[*currentPictureEntry];
            // The file is written the first time an entry is shown. Later visits to its tab find
            // the path set and load it directly.
            if (entry.path.empty()) {
                sdk::SDKRefPtr<sdk::base::ISDKResource> resource;
                sdk::SDKRefPtr<sdk::base::ISDKStream> stream;
                sdk::SDKRefPtr<sdk::base::ISDKResourceInfo> info;
                std::wstring path;
                std::uint64_t count = entry.bytes.size();
                // Each step uses the object the previous one delivered, so the chain stops at the
                // first failure, whose message is the one logged.
                if (sdk::sdkFailed(sdk::SDKGetResource(L"file-system-temporary", L"entity", L"aio_tif", 0, 0, resource.put())) || !resource)
                    failure = "Failed to obtain temporary resource instance";
                else if (sdk::sdkFailed(resource->OpenStream(2, 0, stream.put())) || !stream)
                    failure = "Failed to open temporary resource stream";
                else if (sdk::sdkFailed(stream->Write(entry.bytes.data(), &count, 0)))
                    failure = "Failed to write TIF data to temporary file";
                else if (sdk::sdkFailed(resource->GetResourceInfo(info.put())) || !info)
                    failure = "Failed to get temporary resource info";
                else if (sdk::sdkFailed(info->GetPath(path)) || path.empty())
                    failure = "Failed to obtain temporary resource file path";
                // Resource and path are stored together and only after every step worked, so a
                // failed attempt leaves the path empty and the next one starts afresh. The entry
                // holds the resource for as long as it relies on the path.
                if (!failure) {
                    entry.resource = resource;
                    entry.path = path;
                }
            }
            if (!failure) {
                if (!pictureView->LoadFromFile(entry.path)) {
                    failure = "Failed to load TIF image into PICREP view component";
                } else {
                    // The shading is applied after loading and is optional: without a window, a
                    // palette type or a matching shading, the picture still counts as shown.
                    if (owner)
                        if (const auto palette = owner->ChartPaletteType())
                            if (const auto shading = ShadingOfPalette(*palette)) (void)pictureView->SetPalIdxShading(0, *shading);
                    return sdk::kSdkOk;
                }
            }
        }
    } catch (const std::exception& e) {
        OutputDebugLine(std::string("<cEcsAioInspectorPanel> ") + ("Showing a notice picture failed: ") + e.what());
        return sdk::kSdkInternalError;
    }
    OutputDebugLine(std::string("<cEcsAioInspectorPanel> ") + (failure ? failure : ""));
    return sdk::kSdkInternalError;
}

void cEcsAioInspectorPanel::ClearPicture()
{
    if (pictureView) (void)pictureView->Empty();
}

// Steps by 10 from the zoom the view reports. If the view cannot report one, nothing is set, since
// the start value 0 would be a made-up zoom.
void cEcsAioInspectorPanel::ZoomPictureIn()
{
    std::int32_t z = 0;
    if (pictureView && pictureView->GetZoom(z)) (void)pictureView->SetZoom(stepZoom(z, 10));
}

void cEcsAioInspectorPanel::ZoomPictureOut()
{
    std::int32_t z = 0;
    if (pictureView && pictureView->GetZoom(z)) (void)pictureView->SetZoom(stepZoom(z, -10));
}

// Zero stands for "no zoom known", either without a view or when the view cannot tell.
std::int32_t cEcsAioInspectorPanel::GetPictureZoom()
{
    std::int32_t z = 0;
    if (!pictureView || !pictureView->GetZoom(z)) return 0;
    return z;
}

}  // namespace orveld::davodo
