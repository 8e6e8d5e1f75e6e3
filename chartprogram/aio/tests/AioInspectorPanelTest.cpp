/*
 * Drives the inspector panel without a real window: fake views record what the panel writes into
 * them, and the tests compare those records. Notices come either from hand-made features fed
 * straight into AddFeature, from a hand-made workspace behind a replaced manager, or from a
 * fixture store built on disk for the PanelOnStore tests. FakeWindow closes the loop by passing
 * tab changes and ShowFeatures back to the panel, so its panel pointer must be set before a test
 * reaches those paths. The store tests also depend on process-wide state, namely the SDK
 * configuration, the cached root path and DavodoSdkVersion, which the fixture sets and resets.
 */
#include "chartprogram/aio/AioInspectorPanel.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/AioFixtures.h"
#include "testing/AioMemoryGrid.h"
#include "testing/TempProgramFolder.h"

namespace orveld::davodo {
namespace {

namespace fs = std::filesystem;

// --- A window made of plain containers -------------------------------------------------------------------

using FakeGrid = testing::AioMemoryGrid;

struct FakeList : AioListView {
    std::vector<std::pair<std::string, std::string>> rows;
    void Clear() override { rows.clear(); }
    void AddRow(const std::string& caption, const std::string& value) override { rows.emplace_back(caption, value); }
};

// AddLines appends and does not replace, so a panel that forgot to clear the memo before writing
// would show up as doubled lines.
struct FakeMemo : AioMemoView {
    std::vector<std::string> lines;
    int scrolledToTop = 0;
    void Clear() override { lines.clear(); }
    void AddLines(const std::vector<std::string>& more) override { lines.insert(lines.end(), more.begin(), more.end()); }
    void ScrollToTop() override { ++scrolledToTop; }
};

// SetTabs drops the selection to -1, so a test can tell whether the panel selects a tab again
// after rebuilding them. The rebuilt counter shows when the panel left the tabs alone.
struct FakeTabs : AioTabsView {
    std::vector<AioTab> tabs;
    std::int32_t selected = -1;
    int rebuilt = 0;
    void SetTabs(const std::vector<AioTab>& t) override
    {
        tabs = t;
        selected = -1;
        ++rebuilt;
    }
    std::int32_t Count() const override { return static_cast<std::int32_t>(tabs.size()); }
    // at() throws on an index outside the list, so a wrong index from the panel fails the test and
    // does not read stray memory.
    std::int32_t Tag(std::int32_t i) const override { return tabs.at(static_cast<std::size_t>(i)).tag; }
    std::int32_t SelectedIndex() const override { return selected; }
    void SetSelectedIndex(std::int32_t i) override { selected = i; }
};

struct FakePicture : AioPictureView {
    std::vector<std::wstring> loads;          // every path handed to LoadFromFile
    std::vector<std::string> loadedBytes;     // the file's bytes at that moment
    std::vector<std::int32_t> shadings;
    std::int32_t zoom = 100;
    bool shown = false, failLoads = false;
    int empties = 0;
    // The bytes are read at once because the panel removes its temporary files later. Reading
    // through stream buffer iterators leaves the stream's state alone, so good() afterwards says
    // only whether the file could be opened, and an empty file counts as loaded.
    bool LoadFromFile(const std::wstring& path) override
    {
        loads.push_back(path);
        std::ifstream in(sdk::NarrowString(path), std::ios::binary);
        loadedBytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        shown = !failLoads && in.good();
        return shown;
    }
    bool Empty() override
    {
        shown = false;
        ++empties;
        return true;
    }
    bool GetZoom(std::int32_t& z) override
    {
        z = zoom;
        return true;
    }
    bool SetZoom(std::int32_t z) override
    {
        zoom = z;
        return true;
    }
    // The panel is expected to shade palette index 0 and no other; the shading values are kept in
    // call order.
    bool SetPalIdxShading(std::uint32_t index, std::int32_t s) override
    {
        EXPECT_EQ(index, 0u);
        shadings.push_back(s);
        return true;
    }
};

// The window's share of the behaviour that the panel relies on: tab change and ShowFeatures.
struct FakeWindow : AioInspectorView {
    FakeGrid grid;
    FakeList list;
    FakeMemo text, status;
    FakeTabs tabs;
    FakePicture picture;
    // Not owned. The fixtures set it in SetUp, while tests with a window of their own set it by
    // hand before anything changes a tab or shows features.
    cEcsAioInspectorPanel* panel = nullptr;
    std::int32_t lastTabIndex = 1;
    bool detailsDown = false;
    int detailsClicks = 0;
    std::vector<AioFeatureId> marks;   // SelectNoticeOnChart; (-1, 0) for ClearNoticeOnChart
    // Empty means that the chart has no palette to report, in which case the panel makes no
    // shading call.
    std::optional<std::int32_t> palette;
    std::optional<GeoPoint> shownAt;

    AioGridView* Grid() override { return &grid; }
    AioListView* AttributeList() override { return &list; }
    AioMemoView* TextMemo() override { return &text; }
    AioMemoView* StatusMemo() override { return &status; }
    AioTabsView* Tabs() override { return &tabs; }
    AioPictureView* Picture() override { return &picture; }
    std::int32_t LastTabIndex() const override { return lastTabIndex; }
    void SetLastTabIndex(std::int32_t i) override { lastTabIndex = i; }
    // The chosen index is stored before the panel is asked to show the entry. A selection of -1,
    // the state straight after SetTabs, is ignored so that it never overwrites the remembered tab.
    void TabControlChange() override
    {
        if (tabs.selected < 0) return;
        lastTabIndex = tabs.selected;
        panel->ShowCurrentTabEntry();
    }
    // Filling comes first because it decides grid.selected; SelectRow then loads the details of
    // that row. The pick position is recorded for the FindNotice tests.
    void ShowFeatures(const GeoPoint& pick, const AioFeatures& notices, AioFeatureId select) override
    {
        panel->FillFeatureList(pick, notices, select);
        shownAt = pick;
        panel->SelectRow(grid.selected);
    }
    void SetDetailsDown(bool down) override { detailsDown = down; }
    void ButtonDetailsClick() override { ++detailsClicks; }
    void SelectNoticeOnChart(AioFeatureId id) override { marks.push_back(id); }
    void ClearNoticeOnChart() override { marks.push_back(AioFeatureId{}); }
    std::optional<std::int32_t> ChartPaletteType() const override { return palette; }
};

// --- A workspace of hand-made notices, for the faults the fixture store cannot hold ---------------------

class FakeFeature final : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeature> {
public:
    FakeFeature(std::int32_t cls, sdk::gdb::ObjectID id, std::map<std::int32_t, sdk::SDKAny> attributes)
        : SdkSingleInterfaceComponent("IFeature"), m_class(cls), m_id(id), m_attributes(std::move(attributes)) {}
    // Makes only the list of attribute codes fail. GetAttribute would still answer, so a record
    // that comes out empty shows that the panel goes by the list.
    bool attributesUnreadable = false;
    sdk::gdb::Envelope envelope;
    sdk::SDKResult GetClass(std::int32_t& code) override
    {
        code = m_class;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetObjectID(sdk::gdb::ObjectID& id) override
    {
        id = m_id;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) override
    {
        codes.clear();
        if (attributesUnreadable) return sdk::kSdkInternalError;
        // The map hands the codes out in ascending order whatever order the test wrote them in, so
        // the order expected in a record is the panel's own.
        for (const auto& [c, v] : m_attributes) codes.push_back(c);
        return sdk::kSdkOk;
    }
    // Fails the affected cells alone. The name stays readable, so a search can match the notice
    // and then fail on its cells.
    bool cellsUnreadable = false;
    sdk::SDKResult GetAttribute(std::int32_t code, sdk::SDKAny& out) override
    {
        if (code == kAttrEncaff && cellsUnreadable) return sdk::kSdkInternalError;
        auto it = m_attributes.find(code);
        if (it == m_attributes.end()) return sdk::kSdkNotFound;
        out = it->second;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetGeometry(sdk::gdb::Geometry&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetEnvelope(std::int32_t, sdk::gdb::Envelope& out) override
    {
        out = envelope;
        return sdk::kSdkOk;
    }

private:
    std::int32_t m_class;
    sdk::gdb::ObjectID m_id;
    std::map<std::int32_t, sdk::SDKAny> m_attributes;
};

// Answers only the properties given to it and kSdkNotFound for the rest, which lets a test leave
// out one property at a time.
class FakeDataset final : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeatureDataset> {
public:
    explicit FakeDataset(std::int64_t id, std::string name = "CELL1", std::map<std::int32_t, sdk::SDKAny> properties = {})
        : SdkSingleInterfaceComponent("IFeatureDataset"), m_id(id), m_name(std::move(name)), m_properties(std::move(properties)) {}
    sdk::SDKResult GetID(std::int64_t& id) override
    {
        id = m_id;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetName(std::string& name) override
    {
        name = m_name;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetEnvelope(sdk::gdb::Envelope&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetGeometry(sdk::gdb::Geometry&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetProperty(std::int32_t id, sdk::SDKAny& out) override
    {
        auto it = m_properties.find(id);
        if (it == m_properties.end()) return sdk::kSdkNotFound;
        out = it->second;
        return sdk::kSdkOk;
    }

private:
    std::int64_t m_id;
    std::string m_name;
    std::map<std::int32_t, sdk::SDKAny> m_properties;
};

// An enumerator over a fixed list (features or datasets).
template <class I, class Out, class Item>
class FakeEnum final : public sdk::SdkSingleInterfaceComponent<I> {
public:
    FakeEnum(const char* id, std::vector<sdk::SDKRefPtr<Item>> items) : sdk::SdkSingleInterfaceComponent<I>(id), m_items(std::move(items)) {}
    sdk::SDKResult Next(Out** out) override
    {
        // At the end of the list the result is kSdkNotFound and *out is left alone. Before that,
        // each item is handed out with a reference of its own, which the caller has to release;
        // the enumerator keeps its own references in m_items.
        if (m_next >= m_items.size()) return sdk::kSdkNotFound;
        *out = m_items[m_next++].get();
        (*out)->AddRef();
        return sdk::kSdkOk;
    }

private:
    std::vector<sdk::SDKRefPtr<Item>> m_items;
    std::size_t m_next = 0;
};
using FakeFeatureEnum = FakeEnum<sdk::gdb::IEnumFeature, sdk::gdb::IFeature, FakeFeature>;
using FakeDatasetEnum = FakeEnum<sdk::gdb::IEnumFeatureDataset, sdk::gdb::IFeatureDataset, FakeDataset>;

// Stands in for a store with features, datasets and files that the test fills directly. The public
// members may be changed between calls, because each query copies the current list into a new
// enumerator.
class FakeWorkspace final : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IWorkspace> {
public:
    FakeWorkspace() : SdkSingleInterfaceComponent("IWorkspace") {}
    std::vector<sdk::SDKRefPtr<FakeFeature>> features;   // all in cell 1
    std::vector<sdk::SDKRefPtr<FakeDataset>> datasets{sdk::SDKRefPtr<FakeDataset>(new FakeDataset(1))};
    bool noCatalog = false;
    std::map<std::string, std::vector<std::uint8_t>> files;
    sdk::SDKResult GetProperty(std::int32_t, sdk::SDKAny&) override { return sdk::kSdkNotFound; }
    fs::path Folder() const override { return {}; }
    sdk::SDKResult QueryDatasets(sdk::gdb::IQueryParameters*, sdk::gdb::IEnumFeatureDataset** out) override
    {
        // Without datasets there is no enumerator at all, not an empty one; the status text for an
        // empty database rests on this result.
        if (datasets.empty()) return sdk::kSdkNotFound;
        return sdk::HandOutComponent<sdk::gdb::IEnumFeatureDataset>(new FakeDatasetEnum("IEnumFeatureDataset", datasets), out);
    }
    // The envelope and the class list are ignored and every feature is returned in the order it
    // was added, so any choice among them is made by the panel.
    sdk::SDKResult QueryFeatures(const sdk::gdb::Envelope*, const std::vector<std::int32_t>&, sdk::gdb::IEnumFeature** out) override
    {
        return sdk::HandOutComponent<sdk::gdb::IEnumFeature>(new FakeFeatureEnum("IEnumFeature", features), out);
    }
    sdk::SDKResult GetFeature(const sdk::gdb::ObjectID& id, sdk::gdb::IFeature** out) override
    {
        for (const auto& f : features) {
            sdk::gdb::ObjectID fid;
            f->GetObjectID(fid);
            if (fid == id) {
                // The reference is added for the caller before the pointer goes out; the list
                // keeps its own.
                f->AddRef();
                *out = f.get();
                return sdk::kSdkOk;
            }
        }
        return sdk::kSdkNotFound;
    }
    sdk::SDKResult GetDatasetByName(std::string_view name, std::vector<std::uint8_t>& bytes) override
    {
        // File names are matched exactly, including case. An unknown name fails, which is
        // different from a file that is present but has no bytes.
        auto it = files.find(std::string(name));
        if (it == files.end()) return sdk::kSdkNotFound;
        bytes = it->second;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetCatalog(std::int32_t, sdk::gdb::ICatalog**) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetClassCatalog(sdk::gdb::IClassCatalog** out) override
    {
        return noCatalog ? sdk::kSdkNotFound : sdk::gdb::GetStoreClassCatalog(out);
    }
};

// A catalogue that knows one attribute (code 75) with the listed values 1 and 7.
class FakeCatalog final : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IClassCatalog> {
public:
    FakeCatalog() : SdkSingleInterfaceComponent("IClassCatalog") {}
    sdk::SDKResult GetClassCodes(std::vector<std::int32_t>& codes) override
    {
        codes.clear();
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetClassProperty(std::int32_t, std::int32_t, sdk::SDKAny&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetAttributeProperty(std::int32_t, std::int32_t, sdk::SDKAny&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetValueKind(std::int32_t code, std::int32_t& kind) override
    {
        if (code != 75) return sdk::kSdkNotFound;
        kind = sdk::gdb::kValueKindListed;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetListedValues(std::int32_t code, std::vector<std::pair<std::int32_t, std::string>>& out) override
    {
        out.clear();
        if (code != 75) return sdk::kSdkNotFound;
        out = {{1, "white"}, {7, "yellow"}};
        return sdk::kSdkOk;
    }
};

sdk::SDKAny text(const std::wstring& t) { return sdk::SDKAny::fromWideString(t); }

// The workspace of the fixture store is reached through the AIO manager; hand-made workspaces through a
// panel whose records are filled by AddFeature directly.
class PanelOnFakes : public ::testing::Test {
protected:
    void SetUp() override { window.panel = &panel; }
    // The returned reference is the same object that was put in the list, so a test can switch on
    // a failure after adding it. The second half of the id is 1 throughout, the cell the workspace
    // stands for.
    sdk::SDKRefPtr<FakeFeature> add(std::int32_t cls, std::uint32_t id, std::map<std::int32_t, sdk::SDKAny> attributes)
    {
        sdk::SDKRefPtr<FakeFeature> f(new FakeFeature(cls, {id, 1}, std::move(attributes)));
        ws->features.push_back(f);
        return f;
    }
    // Adds the notices in list order and does not sort them, so Features()[i] is the i-th notice
    // added as long as each one could be found.
    void addAll()
    {
        for (const auto& f : ws->features) {
            sdk::gdb::ObjectID id;
            f->GetObjectID(id);
            panel.AddFeature(ws.get(), id);
        }
    }
    sdk::SDKRefPtr<FakeWorkspace> ws{new FakeWorkspace};
    // Declared before the panel, which keeps its address: members are destroyed in reverse order,
    // so the window outlives the panel.
    FakeWindow window;
    cEcsAioInspectorPanel panel{&window};
};

// --- Records and attribute texts ------------------------------------------------------------------------

TEST(AioRecordOrder, NamedNoticesByCodeUnitThenUnnamedByClass)
{
    // The index 0 points at the only attribute and is what makes the record count as named. The
    // unnamed records keep the negative default, whatever their class.
    auto named = [](std::wstring name, std::int32_t cls = kAioClassTemporary) {
        aio_info::Feature f;
        f.code = cls;
        aio_info::Attribute a;
        a.code = kAttrObjnam;
        a.text = std::move(name);
        f.attributes.push_back(a);
        f.nameAttributeIndex = 0;
        return f;
    };
    auto unnamed = [](std::int32_t cls) {
        aio_info::Feature f;
        f.code = cls;
        return f;
    };
    struct Case {
        aio_info::Feature a, b;
        bool before;
    };
    // Names are compared unit by unit and not as numbers, so "Notice 10" precedes "Notice 2"
    // because 1 is less than 2, and capitals precede small letters. Equal names give false both
    // ways even when the classes differ, as a strict order for std::sort requires.
    const Case cases[] = {
        {named(L"Notice 1"), named(L"Notice 10"), true},   // the shorter start first
        {named(L"Notice 10"), named(L"Notice 2"), true},
        {named(L"Alpha"), named(L"alpha"), true},
        {named(L"alpha"), named(L"Alpha"), false},
        {named(L"Same", 21386), named(L"Same", 21384), false},   // equal names: neither first
        {unnamed(21384), unnamed(21386), true},
        {unnamed(21386), unnamed(21384), false},
        {named(L"Z", 21386), unnamed(21384), true},   // the mix: named first whatever the class
        {unnamed(21384), named(L"Z", 21386), false},
        {named(std::wstring(1, wchar_t(0xFF80))), named(L"A"), false},   // units compared unsigned
    };
    for (const auto& c : cases) EXPECT_EQ(CompareAIONoticeRecords(c.a, c.b), c.before) << sdk::NarrowString(c.a.name);

    // A large mix sorts without losing a record and ends named-first.
    std::mt19937 rng(7);
    // The fixed seed makes the mix the same on every run. Fifty names and three classes over 500
    // records give many equal keys, where a comparison that is not a strict weak order would make
    // std::sort undefined.
    std::vector<aio_info::Feature> mix;
    for (int i = 0; i < 500; ++i)
        mix.push_back(rng() % 2 ? named(L"N" + std::to_wstring(rng() % 50), 21384 + static_cast<int>(rng() % 3))
                                : unnamed(21384 + static_cast<int>(rng() % 3)));
    std::sort(mix.begin(), mix.end(), CompareAIONoticeRecords);
    ASSERT_EQ(mix.size(), 500u);
    EXPECT_TRUE(std::is_sorted(mix.begin(), mix.end(), CompareAIONoticeRecords));
    // Everything from the first unnamed record onwards must be unnamed as well, which proves that
    // the two groups do not interleave.
    const auto firstUnnamed = std::find_if(mix.begin(), mix.end(), [](const auto& f) { return f.nameAttributeIndex < 0; });
    EXPECT_TRUE(std::all_of(firstUnnamed, mix.end(), [](const auto& f) { return f.nameAttributeIndex < 0; }));
}

TEST(AioRecordOrder, ListsAreCutAtBlankCommaAndSemicolon)
{
    // A run of separators counts as one cut and yields no empty parts, so "GB1,GB2; GB3" gives
    // three names and " ,;" gives none.
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"GB1,GB2; GB3", {L"GB1", L"GB2", L"GB3"}},
        {L"a.TXT, b.TXT", {L"a.TXT", L"b.TXT"}},
        {L"", {}},
        {L" ,;", {}},
        {L"ONE", {L"ONE"}},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CutAioList(in), out) << sdk::NarrowString(in);
}

TEST(AioAttributeText, ValuesOfEveryKind)
{
    sdk::SDKRefPtr<FakeCatalog> listed(new FakeCatalog);
    auto number = [](std::int32_t kind, std::int32_t v) { return sdk::SDKAny::fromNumber(kind, v); };
    sdk::SDKAny big;
    // Built by hand so that the number lies outside the 32-bit range; it must come out whole as
    // -5000000000.
    big.type = 9;
    big.number64 = -5'000'000'000;
    sdk::SDKAny nullString;
    // A value of string type with no text behind it, which must format as an empty text.
    nullString.type = sdk::kAnyString;
    struct Case {
        sdk::SDKAny value;
        std::int32_t code;
        bool withClass;
        std::wstring text;
        std::int32_t storedKind;
    };
    // The last column is the kind after formatting. Narrow integers are widened first: 0x1FF of
    // kind 2 keeps its low byte, 255, and becomes kind 5, while 0xFB of kind 6 is read as signed,
    // gives -5 and becomes kind 9. Doubles show six significant digits, so 1234567 turns into
    // 1.23457e+06. In a list, each number without a listed value stays a number, as in "white, 4,
    // yellow".
    const Case cases[] = {
        {sdk::SDKAny::fromNumber(sdk::kAnyNull, 0), 1, false, L"Undefined", 1},
        {number(2, 0x1FF), 1, false, L"255", 5},             // 8-bit: the low byte
        {number(4, 1), 75, true, L"white", 5},                 // enumerated with a listed value
        {number(4, 4), 75, true, L"4", 5},                     // no listed value: the number
        {number(4, 1), 75, false, L"1", 5},                    // no attribute class
        {number(8, -5), 1, false, L"-5", 9},
        {number(6, 0xFB), 1, false, L"-5", 9},
        {big, 1, false, L"-5000000000", 9},
        {sdk::SDKAny::fromReal(sdk::kAnyDouble, 2.5), 1, false, L"2.5", 11},
        {sdk::SDKAny::fromReal(sdk::kAnyDouble, 1234567.0), 1, false, L"1.23457e+06", 11},
        {sdk::SDKAny::fromReal(sdk::kAnyFloat, 0.1), 1, false, L"0.1", 10},
        {sdk::SDKAny::fromList({1, 4, 7}), 75, true, L"white, 4, yellow", 16},
        {sdk::SDKAny::fromList({1, 4, 7}), 75, false, L"", 16},   // attribute class unknown
        {text(L"T 9/24 Buoy"), 116, false, L"T 9/24 Buoy", 14},
        {nullString, 116, false, L"", 14},
        {sdk::SDKAny::fromBool(true), 1, false, L"Unknown", 12},
        {sdk::SDKAny{}, 1, false, L"Unknown", 0},
        {sdk::SDKAny::fromTime(1'583'592'309'000), 1, false, L"7.3.2020; 14:45:9", 13},
    };
    for (const auto& c : cases) {
        // A copy is needed because FormatValueText may change the kind of the value it is given,
        // and the table is const.
        sdk::SDKAny v = c.value;
        EXPECT_EQ(cEcsAioInspectorPanel::FormatValueText(v, c.code, c.withClass ? listed.get() : nullptr, 0x3F), c.text)
            << "kind " << c.value.type;
        EXPECT_EQ(v.type, c.storedKind) << "kind " << c.value.type;
    }
}

TEST(AioAttributeText, DatasetPropertyReaders)
{
    class Dataset final : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeatureDataset> {
    public:
        Dataset() : SdkSingleInterfaceComponent("IFeatureDataset") {}
        sdk::SDKResult GetID(std::int64_t&) override { return sdk::kSdkOk; }
        sdk::SDKResult GetName(std::string&) override { return sdk::kSdkOk; }
        sdk::SDKResult GetEnvelope(sdk::gdb::Envelope&) override { return sdk::kSdkOk; }
        sdk::SDKResult GetGeometry(sdk::gdb::Geometry&) override { return sdk::kSdkOk; }
        sdk::SDKResult GetProperty(std::int32_t id, sdk::SDKAny& out) override
        {
            // One property for each situation: a small unsigned number, a text, an empty value, a
            // real and a time. Any other id fails with kSdkNotFound, which the readers must pass
            // on unchanged.
            switch (id) {
            case 1: out = sdk::SDKAny::fromNumber(sdk::kAnyUInt16, 12); return sdk::kSdkOk;
            case 2: out = sdk::SDKAny::fromString("x"); return sdk::kSdkOk;
            case 3: out = sdk::SDKAny{}; return sdk::kSdkOk;
            case 4: out = sdk::SDKAny::fromReal(sdk::kAnyDouble, 7.9); return sdk::kSdkOk;
            case 5: out = sdk::SDKAny::fromTime(1'580'515'200'000); return sdk::kSdkOk;
            default: return sdk::kSdkNotFound;
            }
        }
    };
    sdk::SDKRefPtr<Dataset> d(new Dataset);
    std::int32_t i32 = -1;
    std::uint16_t u16 = 0;
    std::int64_t i64 = 0;
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetInt32(nullptr, 1, i32), sdk::kSdkWrongArgument);
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetUInt16(d.get(), 1, u16), sdk::kSdkOk);
    EXPECT_EQ(u16, 12);
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetInt32(d.get(), 9, i32), sdk::kSdkNotFound);   // the dataset's own code
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetInt32(d.get(), 2, i32), sdk::kSdkCannotPerform);
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetInt32(d.get(), 3, i32), sdk::kSdkCannotPerform);
    // Still the starting value after one missing and two unsuitable properties, so a failed read
    // does not touch the output.
    EXPECT_EQ(i32, -1);
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetInt32(d.get(), 4, i32), sdk::kSdkOk);
    // The real 7.9 is cut to 7 and not rounded.
    EXPECT_EQ(i32, 7);
    EXPECT_EQ(cEcsAioInspectorPanel::GetDatasetInt64(d.get(), 5, i64), sdk::kSdkOk);
    EXPECT_EQ(i64, 1'580'515'200'000);
}

TEST_F(PanelOnFakes, RecordsOfHandMadeNotices)
{
    // Unknown class: its code is the name and the Type text; only OBJNAM and PICREP: that order around Type.
    add(4242, 1, {{kAttrPicrep, text(L"P.TIF")}, {kAttrObjnam, text(L"Odd")}});
    // Attribute collection unreadable: listed with no attributes, no Type entry.
    add(kAioClassTemporary, 2, {{kAttrObjnam, text(L"Hidden")}})->attributesUnreadable = true;
    // The same picture as the first, two texts (one empty), a listed number.
    add(kAioClassPreliminary, 3, {{kAttrPicrep, text(L"P.TIF")}, {kAttrTxtdsc, text(L"A.TXT, E.TXT")}, {75, sdk::SDKAny::fromList({1, 3})}});
    // Three different files for the names used by the notices. E.TXT exists without bytes, so it
    // must be told apart from a file that cannot be read.
    ws->files = {{"P.TIF", {1, 2, 3}}, {"A.TXT", {'a'}}, {"E.TXT", {}}};
    addAll();
    panel.AddFeature(ws.get(), {99, 1});   // not in the workspace: no record
    panel.AddFeature(nullptr, {1, 1});     // no workspace: no record

    const auto& f = panel.Features();
    // Five calls of AddFeature, three records: the notice whose attributes cannot be read still
    // counts, the unknown id and the null workspace do not.
    ASSERT_EQ(f.size(), 3u);
    ASSERT_EQ(f[0].attributes.size(), 3u);
    EXPECT_EQ(f[0].name, L"4242");
    EXPECT_EQ(f[0].attributes[0].code, kAttrObjnam);
    EXPECT_EQ(f[0].attributes[0].name, L"Object name");
    EXPECT_EQ(f[0].attributes[1].name, L"Type");
    EXPECT_EQ(f[0].attributes[1].text, L"4242");
    // The picture comes after the Type entry and the name before it. Type is not among the stored
    // attributes; the panel adds it from the class.
    EXPECT_EQ(f[0].attributes[2].code, kAttrPicrep);
    EXPECT_EQ(f[0].nameAttributeIndex, 0);
    EXPECT_TRUE(f[1].attributes.empty());
    EXPECT_EQ(f[1].nameAttributeIndex, -1);
    EXPECT_EQ(f[2].name, L"AIO preliminary notice");
    EXPECT_EQ(f[2].nameAttributeIndex, -1);

    // One blob per file name, shared; the empty file is kept with kind 0.
    ASSERT_EQ(panel.Blobs().size(), 3u);
    // The first and the third notice name the same picture, so both hold index 0 and the bytes are
    // kept once. The texts of the third then take indexes 1 and 2 in the order in which they are
    // named.
    EXPECT_EQ(f[0].pictureBlobs, std::vector<std::uint32_t>{0});
    EXPECT_EQ(f[2].pictureBlobs, std::vector<std::uint32_t>{0});
    EXPECT_EQ(f[2].textBlobs, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(panel.Blobs()[0].kind, aio_info::kBlobPicture);
    EXPECT_EQ(panel.Blobs()[1].kind, aio_info::kBlobText);
    EXPECT_EQ(panel.Blobs()[2].kind, aio_info::kBlobEmpty);
    EXPECT_TRUE(panel.Blobs()[2].bytes.empty());
}

// --- The list and the selection -------------------------------------------------------------------------

TEST_F(PanelOnFakes, TabsFollowTheEntriesAndTheLastChosenTab)
{
    aio_info::Feature two;
    two.code = kAioClassTemporary;
    two.objectId = {5, 1};
    // A.TXT uses a carriage return and a line feed, so its first line is expected as "a" with the
    // carriage return still on it.
    ws->files = {{"A.TXT", {'a', '\r', '\n', 'b'}}, {"B.TXT", {'b'}}, {"N.TXT", {'n'}}, {"P1.TIF", {1}}, {"P2.TIF", {2}}};
    add(kAioClassTemporary, 1, {{kAttrObjnam, text(L"Texts")}, {kAttrTxtdsc, text(L"A.TXT,B.TXT")}, {kAttrNtxtds, text(L"N.TXT")}});
    add(kAioClassTemporary, 2, {{kAttrObjnam, text(L"One of each")}, {kAttrTxtdsc, text(L"A.TXT")}, {kAttrPicrep, text(L"P1.TIF")}});
    add(kAioClassTemporary, 3, {{kAttrObjnam, text(L"Pictures")}, {kAttrPicrep, text(L"P1.TIF P2.TIF")}});
    add(kAioClassTemporary, 4, {{kAttrObjnam, text(L"Plain")}});
    add(kAioClassTemporary, 5, {{kAttrObjnam, text(L"Names N")}, {kAttrTxtdsc, text(L"N.TXT")}});
    addAll();
    // NTXTDS is no attribute the panel reads from a notice: national texts are set on the records here.
    auto f = panel.Features();
    // The fifth notice exists only to get N.TXT into the blob table. Its index is moved to the
    // national texts of records 0 and 4 in the copy f, and the panel's own records stay as they
    // were.
    const auto national = f[4].textBlobs;
    f[0].nationalTextBlobs = national;
    f[4] = aio_info::Feature{};
    f[4].nationalTextBlobs = national;
    using Tabs = std::vector<AioTab>;
    struct Case {
        std::size_t record;
        Tabs tabs;
        std::vector<std::string> memo;
    };
    // Tags carry the entry: -1 for the attributes, texts from 0 and pictures from 1000. A caption
    // gets a number only when there are several of its kind, with texts counted from 0 and images
    // from 1. Record 0 has two texts and one national text, which follows them as "Text 2". The
    // memo column is the text left showing after the details were built.
    const Case cases[] = {
        {0, {{"Attributes", -1}, {"Text 0", 0}, {"Text 1", 1}, {"Text 2", 2}}, {"a\r", "b"}},
        {1, {{"Attributes", -1}, {"Text", 0}, {"Image", 1000}}, {"a\r", "b"}},
        {2, {{"Attributes", -1}, {"Image 1", 1000}, {"Image 2", 1001}}, {}},
        {3, {{"Attributes", -1}}, {}},
        {4, {{"Attributes", -1}, {"Text", 0}}, {"n"}},
    };
    for (const auto& c : cases) {
        panel.ShowFeatureDetails(f[c.record]);
        EXPECT_EQ(window.tabs.tabs, c.tabs) << c.record;
        EXPECT_EQ(window.text.lines, c.memo) << c.record;
    }
    // The notice without texts and pictures: no entries, picture view emptied.
    panel.ShowFeatureDetails(f[3]);
    EXPECT_TRUE(panel.TextEntries().empty());
    EXPECT_TRUE(panel.PictureEntries().empty());
    EXPECT_FALSE(window.picture.shown);
}

TEST(AioTextLines, SplitAtLineFeedsUpToTheFirstZero)
{
    // Only the line feed cuts, so a carriage return stays at the end of its line. A final line
    // feed adds no empty line, while one in the middle does. The text with a zero byte is given
    // its length, 4, since the constructor would otherwise stop at the zero by itself.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {std::string("ab\r\nc"), {"ab\r", "c"}},
        {std::string("ab\n"), {"ab"}},
        {std::string("ab\0c", 4), {"ab"}},
        {std::string("a\n\nb"), {"a", "", "b"}},
        {std::string("abc"), {"abc"}},
        {std::string(""), {}},
        {std::string("\xE9t\xE9"), {"\xE9t\xE9"}},   // Windows-1252 bytes pass unchanged
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cEcsAioInspectorPanel::SplitTextLines(std::vector<std::uint8_t>(in.begin(), in.end())), out) << in;
}

TEST_F(PanelOnFakes, AttributeListSpacesCommasOnlyInTextsWithoutBlanks)
{
    // "1,2,3" has no blank and becomes "1, 2, 3", whereas "A, B,C" has one already and stays
    // untouched, even at its second comma. The third name checks the narrowing: 0xFFE9 must come
    // back as the single byte 0xE9.
    std::vector<aio_info::Attribute> attributes(3);
    attributes[0].name = L"Colour";
    attributes[0].text = L"1,2,3";
    attributes[1].name = L"Note";
    attributes[1].text = L"A, B,C";
    attributes[2].name = L"\xFFE9t\xFFE9";   // widened Windows-1252 bytes come back as those bytes
    attributes[2].text = L"";
    panel.FillAttributeList(attributes);
    const std::vector<std::pair<std::string, std::string>> rows = {{"Colour", "1, 2, 3"}, {"Note", "A, B,C"}, {"\xE9t\xE9", ""}};
    EXPECT_EQ(window.list.rows, rows);
}

TEST_F(PanelOnFakes, ClearResetsTheGridAndTheMark)
{
    for (std::int32_t r = 0; r < 7; ++r)
        for (std::int32_t c = 0; c < 5; ++c) {
            // Every cell gets a text and an object number first, in more rows than the cleared
            // grid keeps, so anything left behind is visible.
            window.grid.SetCell(c, r, "x");
            window.grid.SetCellObject(c, r, 4);
        }
    window.grid.rows = 7;
    window.grid.selected = 5;
    panel.Clear();
    EXPECT_EQ(window.grid.rows, 2);
    EXPECT_EQ(window.grid.selected, 1);
    EXPECT_EQ(window.grid.heights.at(0), 27);
    // Rows beyond the new count of 2 are checked too: they must be emptied before the grid
    // shrinks, or old texts would reappear once it grows again.
    for (std::int32_t r = 1; r < 7; ++r)
        for (std::int32_t c = 0; c < 5; ++c) {
            EXPECT_EQ(window.grid.Cell(c, r), "");
            EXPECT_EQ(window.grid.CellObject(c, r), 0);
        }
    EXPECT_EQ(window.grid.column(0), std::vector<std::string>{""});
    const std::vector<std::string> header = {"Name", "Description", "Text", "Image", "Source"};
    for (std::int32_t c = 0; c < 5; ++c) EXPECT_EQ(window.grid.Cell(c, 0), header[static_cast<std::size_t>(c)]);
    EXPECT_EQ(window.marks, std::vector<AioFeatureId>{AioFeatureId{}});
    EXPECT_EQ(panel.CurrentFeature().objectId, sdk::gdb::ObjectID{});
}

TEST_F(PanelOnFakes, ABlobIndexOutsideTheTableLeavesOnlyThatFileOut)
{
    ws->files = {{"A.TXT", {'a'}}};
    add(kAioClassTemporary, 1, {{kAttrObjnam, text(L"T")}, {kAttrTxtdsc, text(L"A.TXT")}});
    addAll();
    aio_info::Feature broken = panel.Features()[0];
    // The table holds a single blob, so 7 lies outside it. It is placed first to show that the
    // valid index 0 after it is still loaded.
    broken.textBlobs = {7, 0};
    std::vector<std::string> log;
    setDebugOutputHookForTesting([&](std::string_view line) { log.emplace_back(line); });
    panel.ShowFeatureDetails(broken);
    // Removed before the checks, because the hook refers to the local log and must not outlive
    // this test, even when an assertion leaves it early.
    setDebugOutputHookForTesting({});
    ASSERT_EQ(panel.TextEntries().size(), 1u);
    EXPECT_EQ(panel.TextEntries()[0].name, L"A.TXT");
    EXPECT_EQ(window.tabs.tabs.size(), 2u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("outside"), std::string::npos) << log[0];
}

TEST(AioPictureShading, ByPaletteType)
{
    // The types 0 to 4 have a shading, and values on either side of that range have none, which is
    // different from a shading of 0.
    const std::pair<std::int32_t, std::optional<std::int32_t>> cases[] = {{0, 0}, {1, 75}, {2, 90}, {3, 75}, {4, 90}, {5, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [palette, shading] : cases) EXPECT_EQ(cEcsAioInspectorPanel::ShadingOfPalette(palette), shading) << palette;
}

TEST_F(PanelOnFakes, PicturesAreWrittenOnceShadedAndZoomed)
{
    const std::string first = testing::aioPictureBytes();
    ws->files = {{"P1.TIF", std::vector<std::uint8_t>(first.begin(), first.end())}, {"P2.TIF", {'I', 'I', 42, 0}}};
    add(kAioClassTemporary, 1, {{kAttrObjnam, text(L"Pictures")}, {kAttrPicrep, text(L"P1.TIF;P2.TIF")}});
    addAll();
    window.palette = 4;
    panel.ShowFeatureDetails(panel.Features()[0]);
    // Only the picture on show is loaded, although the notice has two; the second is not touched
    // until its tab is chosen.
    ASSERT_EQ(window.picture.loads.size(), 1u);
    EXPECT_EQ(window.picture.loadedBytes[0], first);
    EXPECT_EQ(window.picture.shadings, std::vector<std::int32_t>{90});
    const std::wstring firstPath = panel.PictureEntries()[0].path;
    ASSERT_FALSE(firstPath.empty());

    // The second tab writes the second picture; the first again loads its file without writing.
    window.tabs.selected = 2;
    window.TabControlChange();
    window.tabs.selected = 1;
    window.TabControlChange();
    ASSERT_EQ(window.picture.loads.size(), 3u);
    EXPECT_EQ(window.picture.loadedBytes[1], std::string("II*\0", 4));
    EXPECT_NE(window.picture.loads[1], firstPath);
    // The same path as before means that the first picture kept its temporary file and was not
    // written a second time.
    EXPECT_EQ(window.picture.loads[2], firstPath);

    // A palette change reloads the shown picture with its shading; no palette: no shading call.
    for (const auto& [palette, shading] : std::vector<std::pair<std::optional<std::int32_t>, std::size_t>>{{0, 4}, {3, 5}, {std::nullopt, 5}}) {
        window.palette = palette;
        panel.LoadPicture();
        EXPECT_EQ(window.picture.shadings.size(), shading);
    }
    EXPECT_EQ(window.picture.shadings, (std::vector<std::int32_t>{90, 90, 90, 0, 75}));

    // Zoom in steps of ten, no limit of the panel's own.
    panel.ZoomPictureIn();
    EXPECT_EQ(panel.GetPictureZoom(), 110);
    panel.ZoomPictureOut();
    panel.ZoomPictureOut();
    EXPECT_EQ(panel.GetPictureZoom(), 90);
    // Ten more would overflow a signed 32-bit number, so the zoom has to stay where it is.
    window.picture.zoom = INT32_MAX;
    panel.ZoomPictureIn();
    EXPECT_EQ(window.picture.zoom, INT32_MAX);

    // The temporary files go with their entries.
    const fs::path file(sdk::NarrowString(firstPath));
    EXPECT_TRUE(fs::exists(file));
    // A record without pictures replaces the entries, and dropping the old entries is what deletes
    // their files.
    panel.ShowFeatureDetails(aio_info::Feature{});
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PanelOnFakes, PictureFailuresLeaveTheViewEmptyAndAreTriedAgain)
{
    ws->files = {{"P1.TIF", {1, 2}}};
    add(kAioClassTemporary, 1, {{kAttrObjnam, text(L"Pictures")}, {kAttrPicrep, text(L"P1.TIF")}});
    addAll();

    // No temporary file to be had: failure, the entry keeps no path; the next load writes it.
    testing::TempProgramFolder scratch;
    // The folder does not exist, so creating a temporary file in it fails.
    sdk::setTemporaryResourceFolderForTesting(sdk::WidenString((scratch.path() / "missing").string()));
    panel.ShowFeatureDetails(panel.Features()[0]);
    EXPECT_EQ(panel.LoadCurrentPicture(), sdk::kSdkInternalError);
    EXPECT_TRUE(panel.PictureEntries()[0].path.empty());
    // The view was never asked to load anything, because the failure comes before there is a path
    // to hand over.
    EXPECT_TRUE(window.picture.loads.empty());
    EXPECT_FALSE(window.picture.shown);
    sdk::setTemporaryResourceFolderForTesting(L"");
    // The same entry succeeds now, so the earlier failure was not remembered: an entry with an
    // empty path is written on the next load.
    EXPECT_EQ(panel.LoadCurrentPicture(), sdk::kSdkOk);
    EXPECT_FALSE(panel.PictureEntries()[0].path.empty());
    EXPECT_TRUE(window.picture.shown);

    // The view refuses the picture: failure, the view empty, the file kept for the next try.
    window.picture.failLoads = true;
    EXPECT_EQ(panel.LoadCurrentPicture(), sdk::kSdkInternalError);
    EXPECT_FALSE(window.picture.shown);

    // No current picture: emptied, success.
    panel.ShowFeatureDetails(aio_info::Feature{});
    // Compared with the count before the call, since the failures above have already emptied the
    // view several times.
    const int empties = window.picture.empties;
    EXPECT_EQ(panel.LoadCurrentPicture(), sdk::kSdkOk);
    EXPECT_EQ(window.picture.empties, empties + 1);

    // No picture view: failure, and zoom reads 0.
    FakeWindow bare;
    struct NoPicture : FakeWindow {
        AioPictureView* Picture() override { return nullptr; }
    } noPicture;
    cEcsAioInspectorPanel blind(&noPicture);
    // The entry is set directly, so neither a store nor a row is needed; what fails is only the
    // missing view.
    blind.SetPictureEntries({aio_info::AttributeBlob{aio_info::kBlobPicture, {1}, L"X.TIF"}});
    EXPECT_EQ(blind.LoadCurrentPicture(), sdk::kSdkInternalError);
    EXPECT_EQ(blind.GetPictureZoom(), 0);
    // A blob of another kind gives no picture entry.
    blind.SetPictureEntries({aio_info::AttributeBlob{aio_info::kBlobText, {1}, L"X.TXT"}});
    EXPECT_TRUE(blind.PictureEntries().empty());
}

// --- Against the fixture store --------------------------------------------------------------------------

const char* kIni = "[config]\r\ngeodatabase/root_path=Charts/geodatabase\r\n";

class PanelOnStore : public ::testing::Test {
protected:
    // The store is built once and shared by the tests of this fixture. The outcome is kept in
    // built and buildError, which SetUp checks, so each test reports the reason if the build
    // failed.
    static void SetUpTestSuite()
    {
        home = new testing::TempProgramFolder;
        // Configuration and root path are cached for the whole process, and values left by an
        // earlier test would point at another folder. They are dropped before the new ini file is
        // written.
        sdk::resetSdkConfigForTesting();
        DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = 154;
        home->writeFile("Davodo/sdk.ini", kIni);
        std::string error;
        testing::AioSource source;
        // The store is built only if writing its source worked; error then holds the text of the
        // step that failed.
        built = testing::writeAioSource(home->path() / "medium", source, &error) &&
                testing::buildAioStore(source.folder, home->path() / "Charts/geodatabase", &error);
        buildError = error;
    }
    static void TearDownTestSuite()
    {
        sdk::resetSdkConfigForTesting();
        DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
        DavodoSdkVersion = 0;
        delete home;
        home = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(built) << buildError;
        DavodoSdkVersion = 154;
        window.panel = &panel;
        // Every notice of the store by name ("" for the unnamed).
        auto manager = DavodoAIOManager::GetInstance();
        DavodoAIOWorkspaceProviderSP provider;
        sdk::gdb::IWorkspaceSP ws;
        ASSERT_EQ(manager->GetWorkspaceProvider(provider), sdk::kSdkOk);
        ASSERT_EQ(provider->GetWorkspace(ws), sdk::kSdkOk);
        ASSERT_TRUE(ws);
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> all;
        ASSERT_EQ(ws->QueryFeatures(nullptr, {}, all.put()), sdk::kSdkOk);
        for (sdk::SDKRefPtr<sdk::gdb::IFeature> f; all->Next(f.put()) == sdk::kSdkOk && f;) {
            sdk::gdb::ObjectID id;
            sdk::SDKAny name;
            std::int32_t cls = 0;
            f->GetClass(cls);
            // The query asks for all classes, so features outside the range of notice classes are
            // left out here.
            if (cls < kAioClassNoInformation || cls > kAioClassPreliminary) continue;
            f->GetObjectID(id);
            // The unnamed notice is stored under the empty name, and tests pick it with "".
            const std::string n = f->GetAttribute(kAttrObjnam, name) == sdk::kSdkOk ? sdk::GetAnyValue<std::string>(name) : "";
            ids[n] = AioFeatureId{static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
        }
        // Guards the other tests: two notices with equal names would share one entry of the map
        // and make the count too small.
        ASSERT_EQ(ids.size(), 6u);
    }
    // One test sets the version to 0 to disable AIO; putting it back keeps that from reaching the
    // next test.
    void TearDown() override { DavodoSdkVersion = 154; }
    AioFeatures picked(const std::vector<std::string>& names) const
    {
        AioFeatures out;
        // at() throws on a misspelt name, which is better than a silent empty id in the pick.
        for (const auto& n : names) out.push_back(ids.at(n));
        return out;
    }

    static inline testing::TempProgramFolder* home = nullptr;
    static inline bool built = false;
    static inline std::string buildError;
    std::map<std::string, AioFeatureId> ids;
    FakeWindow window;
    cEcsAioInspectorPanel panel{&window};
};

TEST_F(PanelOnStore, PickedNoticesAreListedInNameOrderWithTheirCells)
{
    const auto list = picked({"T 9/24 Buoy", "", "T 123/24 Wreck", "EP 7/24 (EP) Cable", "P 45/24 (P) Survey"});
    AioFeatures withUnknown = list;
    withUnknown.push_back(AioFeatureId{987654, 1});   // no such notice: no row
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, withUnknown, AioFeatureId{0, 0}));
    // "T 123/24" precedes "T 9/24" because 1 is less than 9, and the unnamed notice goes last. The
    // grid shows this sorted order and not the order of the pick.
    EXPECT_EQ(window.grid.column(0), (std::vector<std::string>{"EP 7/24 (EP) Cable", "P 45/24 (P) Survey", "T 123/24 Wreck", "T 9/24 Buoy", ""}));
    EXPECT_EQ(window.grid.column(2), (std::vector<std::string>{"", "", "X", "", ""}));
    EXPECT_EQ(window.grid.column(3), (std::vector<std::string>{"", "", "X", "", ""}));
    // Row 0 is the header, so row r stands for record r - 1; the number is kept in the first cell,
    // where it links a row to its record.
    for (std::int32_t r = 1; r <= 5; ++r) EXPECT_EQ(window.grid.CellObject(0, r), r - 1);
    EXPECT_EQ(window.grid.selected, 1);

    // The T area's record: its attributes in the table's order, its files loaded once.
    const auto& wreck = panel.Features()[2];
    std::vector<std::int32_t> codes;
    for (const auto& a : wreck.attributes) codes.push_back(a.code);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{kAttrObjnam, kAttrType, kAttrEncaff, kAttrTxtdsc, kAttrPicrep}));
    EXPECT_EQ(wreck.attributes[1].text, L"AIO temporary notice");
    EXPECT_EQ(wreck.attributes[2].name, L"ENC cells affected");
    EXPECT_EQ(wreck.attributes[2].text, L"GB500003");
    ASSERT_EQ(wreck.pictureBlobs.size(), 1u);
    const auto& picture = panel.Blobs()[wreck.pictureBlobs[0]];
    EXPECT_EQ(picture.kind, aio_info::kBlobPicture);
    EXPECT_EQ(std::string(picture.bytes.begin(), picture.bytes.end()), testing::aioPictureBytes());

    // Selecting the wreck: details, its text, the tab restored, the mark on the chart.
    window.lastTabIndex = 3;
    window.marks.clear();
    ASSERT_TRUE(panel.SelectRow(3));
    EXPECT_EQ(window.tabs.tabs, (std::vector<AioTab>{{"Attributes", -1}, {"Text", 0}, {"Image", 1000}}));
    EXPECT_EQ(window.tabs.selected, 2);
    EXPECT_EQ(window.lastTabIndex, 2);
    EXPECT_EQ(window.text.lines, std::vector<std::string>{"Wreck reported in position.\r"});
    EXPECT_TRUE(window.picture.shown);
    EXPECT_EQ(window.marks, std::vector<AioFeatureId>{ids.at("T 123/24 Wreck")});
    EXPECT_EQ(window.list.rows.at(0), (std::pair<std::string, std::string>{"Object name", "T 123/24 Wreck"}));

    // The same row again changes nothing.
    const int rebuilt = window.tabs.rebuilt;
    ASSERT_TRUE(panel.SelectRow(3));
    EXPECT_EQ(window.tabs.rebuilt, rebuilt);
    EXPECT_EQ(window.marks.size(), 1u);

    // Header row, rows outside the grid: false.
    for (const std::int32_t row : {0, 6, -1}) EXPECT_FALSE(panel.SelectRow(row)) << row;
}

TEST_F(PanelOnStore, SelectionScrollsTheChosenRowIntoView)
{
    // Twelve picks (the store's seven notices, some twice) in a grid of five visible rows.
    AioFeatures many;
    for (int twice = 0; twice < 2; ++twice)
        for (const auto& [name, id] : ids) many.push_back(id);
    ASSERT_EQ(many.size(), 12u);
    // Sorting by id puts the two picks of each notice next to each other, and the list handed over
    // is then in neither name nor row order.
    std::sort(many.begin(), many.end(), [](AioFeatureId a, AioFeatureId b) { return a.id1 < b.id1; });
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, many, ids.at("")));
    ASSERT_EQ(window.grid.rows, 13);
    // The unnamed notice sorts last; picked twice, its later row (12) is the one remembered.
    EXPECT_EQ(window.grid.selected, 12);
    // Five rows are visible and row 12 has to be the last of them, so the first is 12 - 5 + 1 = 8.
    EXPECT_EQ(window.grid.top, 8);
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, picked({"EP 7/24 (EP) Cable", "P 45/24 (P) Survey", "T 123/24 Wreck"}), ids.at("T 123/24 Wreck")));
    EXPECT_EQ(window.grid.selected, 3);
    // Three rows fit without scrolling, so the position left by the longer list must be taken
    // back.
    EXPECT_EQ(window.grid.top, 1);

    // An id that is not listed selects row 1; an empty list keeps the header and one blank row.
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, picked({"T 9/24 Buoy"}), AioFeatureId{5, 5}));
    EXPECT_EQ(window.grid.selected, 1);
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, {}, AioFeatureId{}));
    EXPECT_EQ(window.grid.rows, 2);
    EXPECT_EQ(window.grid.selected, 1);
    EXPECT_EQ(window.grid.Cell(0, 0), "Name");
    // The blank row is there only to keep the grid's shape; it has no record behind it, so it
    // cannot be selected.
    EXPECT_FALSE(panel.SelectRow(1));

    // Without a grid nothing is filled.
    struct NoGrid : FakeWindow {
        AioGridView* Grid() override { return nullptr; }
    } noGrid;
    cEcsAioInspectorPanel blind(&noGrid);
    EXPECT_FALSE(blind.FillFeatureList(GeoPoint{}, picked({"T 9/24 Buoy"}), AioFeatureId{}));
}

TEST_F(PanelOnStore, TabEntriesOutsideTheListShowNothingNew)
{
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, picked({"T 123/24 Wreck"}), ids.at("T 123/24 Wreck")));
    ASSERT_TRUE(panel.SelectRow(1));
    const auto loads = window.picture.loads.size();
    // Tag 1002 means the third picture, but the wreck has one. The tab is put in behind the
    // panel's back to reach the range check.
    window.tabs.tabs.push_back({"Image 3", 1002});
    window.tabs.selected = 3;
    panel.ShowCurrentTabEntry();
    EXPECT_EQ(window.picture.loads.size(), loads);
    // The entry shown before stays current; a tag outside the list does not reset it.
    EXPECT_EQ(panel.CurrentPictureEntry(), std::optional<std::size_t>(0));
    EXPECT_FALSE(panel.SelectTreeNode(std::nullopt));
}

TEST_F(PanelOnStore, StatusListsTheCells)
{
    panel.ShowStatus();
    const std::vector<std::string> expected = {"The AIO chart database contains the following cells:", "",
                                               "GB810001 (Edition: 3, Update: 7, Issued: 1.2.2020, Updated: 15.11.2021)",
                                               "GB810002 (Edition: 1, Update: 0, Issued: 1.1.2024, Updated: 1.1.2024)"};
    EXPECT_EQ(window.status.lines, expected);
    panel.ShowStatus();   // twice: one text
    EXPECT_EQ(window.status.lines, expected);

    panel.AddDatasetInfo(nullptr);
    EXPECT_EQ(window.status.lines.back(), "Empty dataset pointer");

    // Version 0 means that AIO is off. The panel then writes a single line and none of the cells
    // that the store still holds.
    DavodoSdkVersion = 0;
    panel.ShowStatus();
    EXPECT_EQ(window.status.lines, std::vector<std::string>{"AIO is disabled"});
}

// A manager whose provider fails or throws.
class FaultyProvider final : public DavodoAIOWorkspaceProvider {
public:
    // The exception's text is what the status memo is expected to show, so each case chooses it
    // through message.
    sdk::SDKResult GetWorkspace(sdk::gdb::IWorkspaceSP&) override { throw std::runtime_error(message); }
    std::string message;
};
class FaultyManager final : public DavodoAIOManager {
public:
    sdk::SDKResult GetWorkspaceProvider(DavodoAIOWorkspaceProviderSP& out) override
    {
        // The provider is handed out even together with a failing result, which shows that the
        // panel looks at the result too and not only at the pointer.
        out = provider;
        return result;
    }
    sdk::SDKResult result = sdk::kSdkOk;
    DavodoAIOWorkspaceProviderSP provider;
};
class PanelWithManager final : public cEcsAioInspectorPanel {
public:
    using cEcsAioInspectorPanel::cEcsAioInspectorPanel;
    DavodoAIOManagerSP manager;

protected:
    // Replaces the source of the manager, so these tests depend neither on the shared instance nor
    // on a store on disk.
    DavodoAIOManagerSP GetAioManager() const override { return manager; }
};

TEST(AioStatus, FailuresOfTheManagerAndTheProvider)
{
    FakeWindow window;
    PanelWithManager panel(&window);
    sdk::SDKRefPtr<FaultyManager> manager(new FaultyManager);
    panel.manager = manager;
    sdk::SDKRefPtr<FaultyProvider> provider(new FaultyProvider);
    struct Case {
        sdk::SDKResult result;
        bool withProvider;
        std::string message;
        std::vector<std::string> lines;
    };
    // A success without a provider is a failure as well and prints its code 0 without the 0x
    // prefix. With a provider, the text of the exception becomes the only line, and an empty text
    // still gives one empty line.
    const Case cases[] = {
        {sdk::kSdkInternalError, true, "", {"Failed to obtain AIO workspace provider from AIO manager (0x80000003)"}},
        {sdk::kSdkOk, false, "", {"Failed to obtain AIO workspace provider from AIO manager (00000000)"}},
        {sdk::kSdkOk, true, "store locked", {"store locked"}},
        {sdk::kSdkOk, true, "", {""}},
    };
    for (const auto& c : cases) {
        manager->result = c.result;
        manager->provider = c.withProvider ? DavodoAIOWorkspaceProviderSP(provider.get()) : DavodoAIOWorkspaceProviderSP();
        provider->message = c.message;
        panel.ShowStatus();
        EXPECT_EQ(window.status.lines, c.lines) << c.message;
    }
    double lat = 0, lon = 0;
    // The last case left a provider that throws, so the search fails; the old content shows that
    // the list of cells is cleared even then.
    std::vector<std::string> affected{"old"};
    EXPECT_FALSE(panel.FindNotice("Wreck", lat, lon, {"GB500003"}, affected, true, true, true));
    EXPECT_TRUE(affected.empty());
}

TEST_F(PanelOnStore, StatusWithoutAStoreIsEmpty)
{
    testing::TempProgramFolder elsewhere;
    elsewhere.writeFile("Davodo/sdk.ini", kIni);
    // Both caches are dropped so that the status is read from the new folder, which has the ini
    // file but no store; afterwards they are dropped again so that nothing read here stays behind.
    sdk::resetSdkConfigForTesting();
    DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
    // An old line makes the expected empty memo mean something: the panel clears it even though it
    // has nothing to write.
    window.status.lines = {"before"};
    panel.ShowStatus();
    EXPECT_TRUE(window.status.lines.empty());
    sdk::resetSdkConfigForTesting();
    DavodoAIOWorkspaceProvider::resetGeodatabasePathForTesting();
}

TEST_F(PanelOnStore, FindNoticeByNameKindAndCell)
{
    struct Case {
        std::string text;
        bool t, p, ep;
        std::vector<std::string> candidates;
        std::string found;   // "" none
        std::vector<std::string> affected = {"GB500003"};
    };
    const std::vector<std::string> gb = {"GB500003"};
    // The (P) and (EP) notices share the preliminary class, so switching on either kind lets the
    // class through and the mark in the name then decides. A notice with cells must also name one
    // of the candidates, whereas one without cells passes for any candidate list.
    const Case cases[] = {
        {"Wreck", true, true, true, gb, "T 123/24 Wreck"},
        {"Wreck", false, true, true, gb, ""},                       // T off
        {"Survey", true, true, false, gb, "P 45/24 (P) Survey"},
        {"Survey", true, false, true, gb, ""},                      // (P) with P off
        {"Cable", true, false, true, gb, "EP 7/24 (EP) Cable"},    // EP alone enables the preliminary class
        {"Cable", true, true, false, gb, ""},                       // (EP) with EP off
        {"WRECK", true, true, true, gb, ""},                        // exact case
        // The light names no cell (no ENCAFF): it is drawn over every chart and found by any part of its name.
        {"Light", true, true, true, gb, "T 1/25 Light", {}},
        {"1/25", true, true, true, gb, "T 1/25 Light", {}},
        {"T 1/25", true, true, true, gb, "T 1/25 Light", {}},
        {"T 1/25 Light", true, true, true, {"GB999999"}, "T 1/25 Light", {}},
        {"Light", false, true, true, gb, ""},                       // T off
        {"Wreck", true, true, true, {"GB999999"}, ""},              // no candidate cell
        {"Wreck", true, true, true, {}, ""},
        {"24", true, true, true, gb, "T 9/24 Buoy"},                // the first in the store's order (lowest row)
    };
    for (const auto& c : cases) {
        // A new window for each case, so that cells left by an earlier find cannot hide a search
        // that wrongly filled the grid.
        FakeWindow w;
        cEcsAioInspectorPanel p(&w);
        w.panel = &p;
        double lat = 0, lon = 0;
        std::vector<std::string> affected;
        const bool found = p.FindNotice(c.text, lat, lon, c.candidates, affected, c.t, c.p, c.ep);
        EXPECT_EQ(found, !c.found.empty()) << c.text;
        if (!found) {
            // A failed search must leave the window as it was, without even a header row.
            EXPECT_TRUE(w.grid.cells.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(affected, c.affected) << c.text;
        EXPECT_EQ(w.grid.column(0), std::vector<std::string>{c.found}) << c.text;
        EXPECT_TRUE(w.detailsDown);
        EXPECT_EQ(w.detailsClicks, 1);
        EXPECT_EQ(w.marks.back(), ids.at(c.found));
        ASSERT_TRUE(w.shownAt);
        // Compared exactly, since the pick is expected to be the same conversion of the very
        // values returned in lon and lat.
        EXPECT_EQ(w.shownAt->x, deg2nrm(lon));
        EXPECT_EQ(w.shownAt->y, deg2nrm(lat));
        EXPECT_GT(lat, -90.0);
        EXPECT_LT(lat, 90.0);
    }
}

class FakeProvider final : public DavodoAIOWorkspaceProvider {
public:
    // Returns the given workspace whatever the status is and without opening any store on disk.
    sdk::SDKResult GetWorkspace(sdk::gdb::IWorkspaceSP& out) override
    {
        out = workspace;
        return sdk::kSdkOk;
    }
    sdk::gdb::IWorkspaceSP workspace;
};

// A hand-made workspace behind a manager of its own.
struct FakeStore {
    sdk::SDKRefPtr<FakeWorkspace> ws{new FakeWorkspace};
    sdk::SDKRefPtr<FakeProvider> provider{new FakeProvider};
    sdk::SDKRefPtr<FaultyManager> manager{new FaultyManager};
    // Links the three parts from the inside out: the workspace goes into the provider and the
    // provider into the manager. Tests may hold this struct as const and still change the
    // workspace, because only the references are const.
    FakeStore()
    {
        provider->workspace = ws.get();
        manager->provider = provider.get();
    }
};

TEST_F(PanelOnStore, FindNoticeCentresAndStops)
{
    const FakeStore store;
    const auto& ws = store.ws;
    const auto& manager = store.manager;
    // Takes the bounds in degrees in the order west, south, east, north and stores them in the
    // engine's units. All notices name the same three cells, so the searches differ only in name
    // and envelope.
    auto notice = [&](std::uint32_t id, const wchar_t* name, double west, double south, double east, double north) {
        sdk::SDKRefPtr<FakeFeature> f(new FakeFeature(kAioClassTemporary, {id, 1}, {{kAttrObjnam, text(name)}, {kAttrEncaff, text(L"GB1,GB2; GB3")}}));
        f->envelope = {deg2nrm(west), deg2nrm(south), deg2nrm(east), deg2nrm(north)};
        ws->features.push_back(f);
        return f;
    };
    // West is greater than east, which means that the area crosses 180 degrees. Its centre is (179
    // + 181) / 2 = 180; a plain mean of 179 and -179 would give 0, on the other side of the globe.
    notice(1, L"Across", 179, 10, -179, 20);
    notice(2, L"Plain", 10, 50, 20, 60);
    notice(3, L"Point", 5, 6, 5, 6);
    notice(4, L"Broken cells", 0, 0, 1, 1)->cellsUnreadable = true;
    // Also matches "Broken" and has readable cells, so a search that skipped the failing notice
    // would find this one. The expected result is none: the failure ends the search.
    notice(5, L"Broken later", 0, 0, 1, 1);
    struct Case {
        std::string text;
        bool found;
        double lat, lon;
    };
    const Case cases[] = {{"Across", true, 15, 180}, {"Plain", true, 55, 15}, {"Point", true, 6, 5}, {"Broken", false, 0, 0}};
    for (const auto& c : cases) {
        FakeWindow w;
        PanelWithManager p(&w);
        p.manager = manager;
        w.panel = &p;
        double lat = 0, lon = 0;
        std::vector<std::string> affected;
        // The only candidate is the last cell of the list, yet all three cells are returned, so
        // the list is not cut down to the match.
        EXPECT_EQ(p.FindNotice(c.text, lat, lon, {"GB3"}, affected, true, true, true), c.found) << c.text;
        if (!c.found) continue;
        // A small tolerance is needed because the centre goes from degrees to engine units and
        // back.
        EXPECT_NEAR(lat, c.lat, 1e-6) << c.text;
        EXPECT_NEAR(lon, c.lon, 1e-6) << c.text;
        EXPECT_EQ(affected, (std::vector<std::string>{"GB1", "GB2", "GB3"})) << c.text;
        ASSERT_TRUE(w.shownAt);
        // deg2nrm wraps the centre east of 180 degrees into the engine's range (180 is the engine's -180).
        EXPECT_NEAR(w.shownAt->x, deg2nrm(c.lon), 1) << c.text;
        EXPECT_NEAR(w.shownAt->y, deg2nrm(c.lat), 1) << c.text;
    }
}

TEST(AioPanelGrid, RowsOfNoticesWithUnreadableFilesOrAttributes)
{
    const FakeStore store;
    const auto& ws = store.ws;
    const auto& manager = store.manager;
    ws->features.push_back(sdk::SDKRefPtr<FakeFeature>(new FakeFeature(
        kAioClassTemporary, {1, 1}, {{kAttrObjnam, text(L"B")}, {kAttrInform, text(L"Gone files")}, {kAttrTxtdsc, text(L"NONE.TXT")}})));
    sdk::SDKRefPtr<FakeFeature> hidden(new FakeFeature(kAioClassPreliminary, {2, 1}, {{kAttrObjnam, text(L"A")}}));
    // This notice has the name "A", which would sort before "B". With its attributes unreadable
    // the name is not seen, and it falls in with the unnamed ones.
    hidden->attributesUnreadable = true;
    ws->features.push_back(hidden);
    ws->features.push_back(sdk::SDKRefPtr<FakeFeature>(new FakeFeature(kAioClassNoInformation, {3, 1}, {})));

    FakeWindow window;
    PanelWithManager panel(&window);
    panel.manager = manager;
    window.panel = &panel;
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, {{1, 1}, {2, 1}, {3, 1}}, AioFeatureId{}));
    // "B" is named; the two without a readable name sort by class: 21384 before 21386.
    EXPECT_EQ(window.grid.column(0), (std::vector<std::string>{"B", "", ""}));
    EXPECT_EQ(window.grid.column(1), (std::vector<std::string>{"Gone files", "", ""}));
    EXPECT_EQ(window.grid.column(2), (std::vector<std::string>{"X", "", ""}));   // files unreadable, still marked
    // The third record is the preliminary notice, which tells the two blank rows apart and proves
    // their order by class.
    EXPECT_EQ(panel.Features()[2].code, kAioClassPreliminary);

    // The blank row of the unreadable notice still selects and marks it.
    window.marks.clear();
    ASSERT_TRUE(panel.SelectRow(3));
    // The id does not come from the attributes, so the notice can still be marked on the chart
    // when none of them can be read.
    EXPECT_EQ(panel.CurrentFeature().objectId, (sdk::gdb::ObjectID{2, 1}));
    EXPECT_EQ(window.marks, (std::vector<AioFeatureId>{AioFeatureId{2, 1}}));
    EXPECT_EQ(window.tabs.tabs, (std::vector<AioTab>{AioTab{"Attributes", -1}}));
}

TEST(AioPanelGrid, TheLastChosenTabIsKeptOrCutToTheLastTab)
{
    const FakeStore store;
    store.ws->files = {{"T.TXT", {'t'}}};
    store.ws->features.push_back(sdk::SDKRefPtr<FakeFeature>(new FakeFeature(kAioClassTemporary, {1, 1}, {{kAttrTxtdsc, text(L"T.TXT")}})));
    FakeWindow window;
    PanelWithManager panel(&window);
    panel.manager = store.manager;
    window.panel = &panel;
    // The notice has only the attributes and one text, so index 3 is cut to 1, the text tab, and
    // the cut value replaces the remembered one.
    window.lastTabIndex = 3;
    ASSERT_TRUE(panel.FillFeatureList(GeoPoint{}, {{1, 1}}, AioFeatureId{1, 1}));
    ASSERT_TRUE(panel.SelectRow(1));
    EXPECT_EQ(window.tabs.selected, 1);
    EXPECT_EQ(window.lastTabIndex, 1);
    EXPECT_EQ(window.text.lines, std::vector<std::string>{"t"});
}

TEST_F(PanelOnStore, DatasetLinesOfOtherStores)
{
    const FakeStore store;
    const auto& ws = store.ws;
    const auto& manager = store.manager;
    FakeWindow w;
    PanelWithManager p(&w);
    p.manager = manager;
    const auto u16 = [](std::int32_t v) { return sdk::SDKAny::fromNumber(sdk::kAnyUInt16, v); };
    const auto product = sdk::SDKAny::fromNumber(4, 1);
    const auto issued = sdk::SDKAny::fromTime(1'580'515'200'000);    // 1 February 2020
    const auto updated = sdk::SDKAny::fromTime(1'636'934'400'000);   // 15 November 2021
    using Props = std::map<std::int32_t, sdk::SDKAny>;
    struct Case {
        std::string name;
        Props properties;
        bool catalog;
        std::string line;
    };
    // CELL2 lacks properties 6 and 9 and shows question marks for edition and update date, so
    // these are optional. Without property 11, or without a class catalogue, the whole line is
    // replaced by a message; CELL4 has 11 but no catalogue to look it up in.
    const Case cases[] = {
        {"CELL1", Props{{6, u16(3)}, {7, u16(12)}, {8, issued}, {9, updated}, {11, product}}, true,
         "CELL1 (Edition: 3, Update: 12, Issued: 1.2.2020, Updated: 15.11.2021)"},
        {"CELL2", Props{{7, u16(1)}, {8, issued}, {11, product}}, true, "CELL2 (Edition: ?, Update: 1, Issued: 1.2.2020, Updated: ?)"},
        {"CELL3", Props{{6, u16(1)}, {7, u16(0)}, {8, issued}, {9, updated}}, true, "Failed to get dataset prsp."},
        {"CELL4", Props{{6, u16(1)}, {11, product}}, false, "Failed to get a feature catalog."},
    };
    for (const auto& c : cases) {
        // The single dataset is replaced for each case, and ShowStatus rewrites the memo from its
        // heading, so one window serves them all.
        ws->datasets = {sdk::SDKRefPtr<FakeDataset>(new FakeDataset(1, c.name, c.properties))};
        ws->noCatalog = !c.catalog;
        p.ShowStatus();
        EXPECT_EQ(w.status.lines, (std::vector<std::string>{"The AIO chart database contains the following cells:", "", c.line})) << c.name;
    }
    // No cells: no enumerator.
    ws->datasets.clear();
    p.ShowStatus();
    EXPECT_EQ(w.status.lines, std::vector<std::string>{"AIO chart database is empty"});
}

}  // namespace
}  // namespace orveld::davodo
