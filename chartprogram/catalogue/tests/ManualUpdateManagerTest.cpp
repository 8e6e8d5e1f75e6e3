// ManualUpdateManager with fake controls on a chart manager over a database of GB5X01NW and the program's
// ManUpdate.htm: adding a buoy, moving a buoy with its top mark in one save, changing an attribute, deleting a
// light, the refused deletions, rejecting one object and whole data sets, a failing engine call that keeps the
// edit, and the history texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <QtGui/QImage>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/ManualUpdateManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/MapViewCells.h"
#include "platform/chartengine/DataSetRecords.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/tests/FeatureLookup.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

using namespace orveld;
using orveld::catalogue::ManualUpdateControls;
using MUManager = orveld::catalogue::ManualUpdateManager;
using namespace orveld::catalogue;
using chartengine::ObjectIdentifier;

namespace {

// Attribute code behind the list entry "Category of lateral mark". The tests write through it with
// SetEditedAttribute and read back with attributeText, so a wrong value here would check a
// different attribute than the one shown by that name.
constexpr std::int32_t kCatlam = 36;

// Stands in for the window: what the manager pushes lands in public fields, and its queries are
// answered from the same fields. A test plays the user by setting a field and then calling the
// manager's handler, because setting a field notifies nobody. SelectHistoryNode is the exception
// and calls the manager itself.
struct FakeControls : ManualUpdateControls {
    // One tree node, used for both the history and the component tree. The parent is an index into
    // the same vector, so a node's handle is its position and stays valid until that tree is
    // cleared.
    struct Node {
        int parent;
        std::string text;
        int image;
    };
    std::vector<std::string> sets;
    // Index into sets, -1 for none. SetDataSets leaves it alone, so after a refill it counts again
    // as soon as it lies within the new list.
    int set = -1;
    std::vector<Node> nodes;
    int selected = -1;
    std::vector<std::string> memo;
    bool highlight = false, reject = false;
    int page = 0;
    // MetricsPoints hands out a reference to this vector, so whatever the manager changes in the
    // point list shows up here directly. It starts with one zero point, the row a new object has
    // before a position is entered.
    std::vector<GeoPoint> points{GeoPoint{}};
    // 0 is a point, 1 a line, 2 an area. The manager checks the number of points against it and
    // stores the primitive as kind + 1, so an area of kind 2 becomes primitive 3.
    int kind = 0;
    std::string saveCaption;
    std::vector<std::string> messages, questions;
    // The reply to every yes/no question. It stays true in these tests, so deletions and
    // rejections go through, and the wording is checked afterwards in questions.
    bool answer = true;
    // The name returned when a save asks who made the change. An empty optional plays a cancelled
    // dialog, after which the manager leaves the edit open on its page.
    std::optional<std::string> respondent = "J. Smith";
    // Not owned. It stays null until a test sets it, and SelectHistoryNode then stores the
    // selection without describing it.
    MUManager* manager = nullptr;

    void SetDataSets(const std::vector<std::string>& names) override { sets = names; }
    std::vector<std::string> DataSets() const override { return sets; }
    void SelectDataSetIndex(int index) override { set = index; }
    std::string CurrentDataSet() const override { return set >= 0 && set < static_cast<int>(sets.size()) ? sets[static_cast<std::size_t>(set)] : ""; }
    // The selection goes with the nodes, because it is an index into the vector that has just been
    // emptied and would otherwise point at an unrelated node after the refill.
    void ClearHistory() override
    {
        nodes.clear();
        selected = -1;
    }
    int AddHistoryNode(int parent, const std::string& text, int image) override
    {
        nodes.push_back({parent, text, image});
        return static_cast<int>(nodes.size()) - 1;
    }
    int SelectedHistoryNode() const override { return selected; }
    // The tree view tells the window, which describes the selection (as TFormMU does).
    void SelectHistoryNode(int node) override
    {
        // Stored before the call because ShowSelectedUpdate takes no argument: the node has to be
        // readable through SelectedHistoryNode by the time the manager runs.
        selected = node;
        if (manager) manager->ShowSelectedUpdate();
    }
    int HistoryNodeImage(int node) const override { return node >= 0 && node < static_cast<int>(nodes.size()) ? nodes[static_cast<std::size_t>(node)].image : -1; }
    int FirstHistoryNode() const override { return nodes.empty() ? -1 : 0; }
    void ClearMemo() override { memo.clear(); }
    void AddMemoLine(const std::string& line) override { memo.push_back(line); }
    void EnableHighlight(bool e) override { highlight = e; }
    void EnableReject(bool e) override { reject = e; }
    void ShowPage(int p) override { page = p; }
    int CurrentPage() const override { return page; }
    std::vector<GeoPoint>& MetricsPoints() override { return points; }
    int GeometryKind() const override { return kind; }
    void SetGeometryKind(int k) override { kind = k; }
    void FillMetricsGrid() override {}
    void SetMetricsSaveCaption(const std::string& c) override { saveCaption = c; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    std::optional<std::string> AskRespondent() override { return respondent; }

    // Attribute editor.
    std::vector<std::string> attributes;
    int attribute = -1;
    // The kind of editor the manager has opened for the selected attribute: 0 plain text, 1
    // read-only names of a list with its "Edit" button, 2 a combo of values, 3 a number. Modes 0,
    // 1 and 3 show their content in valueText, mode 2 in choices and choice.
    int editor = 0;
    std::string valueText;
    std::vector<ValueItem> choices;
    // Position in choices, not the stored value. The value of an attribute is the code of the
    // entry at this position, which is why tests look positions up with choiceWithCode.
    int choice = -1;
    bool complexShown = false;
    std::vector<Node> components;   // text "" once removed
    int component = -1;
    std::vector<std::string> kinds;
    std::string componentKind;
    bool deleteEnabled = false;
    // The two sides of the list page: values that can still be added and values already taken. An
    // entry moves from one to the other, so a code is found on one side at a time.
    std::vector<ValueItem> available, chosen;
    int availableCurrent = -1, chosenCurrent = -1;
    std::string multiCaption;
    // Dropping the selection to -1 means that a selected row seen after a refill was chosen by the
    // manager through SelectAttributeRow and is not left over from the earlier list.
    void SetAttributeList(const std::vector<std::string>& names) override
    {
        attributes = names;
        attribute = -1;
    }
    int SelectedAttribute() const override { return attribute; }
    void SelectAttributeRow(int row) override { attribute = row; }
    void SetValueEditor(int mode) override { editor = mode; }
    int ValueEditor() const override { return editor; }
    std::string ValueText() const override { return valueText; }
    void SetValueText(const std::string& text) override { valueText = text; }
    void SetValueChoices(const std::vector<ValueItem>& items, int current) override
    {
        choices = items;
        choice = current;
    }
    int CurrentValueChoice() const override { return choice; }
    void ShowComplexPanel(bool show) override { complexShown = show; }
    bool ComplexPanelShown() const override { return complexShown; }
    void ClearComponentTree() override
    {
        components.clear();
        component = -1;
    }
    int AddComponentNode(int parent, const std::string& text, int image) override
    {
        components.push_back({parent, text, image});
        return static_cast<int>(components.size()) - 1;
    }
    // The text is blanked and the entry kept, since erasing it would shift the indices of later
    // nodes, which the manager still holds as handles. With nodes 0 to 3, removing 2 leaves the
    // last one at 3.
    void RemoveComponentNode(int node) override { components[static_cast<std::size_t>(node)].text.clear(); }
    int SelectedComponentNode() const override { return component; }
    void SelectComponentNode(int node) override { component = node; }
    // Preselects the first name, as a combo box does when it is filled, so AddComponent has a kind
    // to work with even if a test picks none.
    void SetComponentKinds(const std::vector<std::string>& names) override
    {
        kinds = names;
        componentKind = names.empty() ? "" : names.front();
    }
    std::string ComponentKind() const override { return componentKind; }
    void EnableComponentDelete(bool enabled) override { deleteEnabled = enabled; }
    // Both lists and both positions are replaced in one call, so a position can't be left pointing
    // into a list of another length after an entry has moved.
    void SetListValues(const std::vector<ValueItem>& a, int ac, const std::vector<ValueItem>& c, int cc) override
    {
        available = a;
        availableCurrent = ac;
        chosen = c;
        chosenCurrent = cc;
    }
    int CurrentAvailableValue() const override { return availableCurrent; }
    int CurrentSelectedValue() const override { return chosenCurrent; }
    void SetMultiAttributeCaption(const std::string& caption) override { multiCaption = caption; }

    // From-Notice page.
    std::vector<std::string> noticeDatabases;
    std::string noticeText;
    std::vector<ValueItem> agencies;
    int agency = -1;
    std::string agencyName;
    std::vector<std::string> charts;
    std::string chart;
    void SetNoticeDatabases(const std::vector<std::string>& names) override { noticeDatabases = names; }
    std::string NoticeDatabase() const override { return noticeDatabases.empty() ? "" : noticeDatabases.front(); }
    std::string NoticeText() const override { return noticeText; }
    // The first agency becomes the selected one, or none (-1) for an empty list. A test that sets
    // agency to 0 by hand relies on the list having been filled before, as SelectedNoticeAgency
    // checks for a negative index and nothing else.
    void SetNoticeAgencies(const std::vector<ValueItem>& items) override
    {
        agencies = items;
        agency = items.empty() ? -1 : 0;
    }
    std::optional<ValueItem> SelectedNoticeAgency() const override
    {
        if (agency < 0) return std::nullopt;
        return agencies[static_cast<std::size_t>(agency)];
    }
    bool SelectNoticeAgency(const std::string& abbreviation) override
    {
        for (std::size_t i = 0; i < agencies.size(); ++i)
            if (agencies[i].text == abbreviation) agency = static_cast<int>(i);
        return agency >= 0;
    }
    void SetNoticeAgencyName(const std::string& name) override { agencyName = name; }
    void SetNoticeCharts(const std::vector<std::string>& names) override
    {
        charts = names;
        chart = names.empty() ? "" : names.front();
    }
    std::string NoticeChart() const override { return chart; }

    // Returns the first node in insertion order whose text contains the part, or -1. A substring
    // is enough because record texts go on with variable content after the state word, so "Added
    // " finds a record whatever follows it.
    int nodeWithText(const std::string& part) const
    {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].text.find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

// Takes latitude first, as positions are spoken, but fills the point as x = longitude, y =
// latitude. degrees(-32.49, 60.92) therefore has y from -32.49 and x from 60.92; swapping the
// arguments would still compile and put the object elsewhere.
GeoPoint degrees(double lat, double lon) { return {deg2nrm(lon), deg2nrm(lat)}; }

// Fixture with a real engine, database and chart manager under a temporary folder; the window is
// the one part that is faked. Tests change the data through manager and read it back through
// object(), so they check what was stored and not what the manager believes.
class ManualUpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& reg = os::Registry::machine();
        ASSERT_EQ(chartengine::RegisterChartEngine(reg), com::S_OK);
        const auto folder = home.path() / "Charts" / "MU";
        db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "MU"), com::S_OK);
        ASSERT_EQ(db->ImportCell(testsupport::testCell("s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000")).result, com::S_OK);
        // AddBase further down is given just the name "MU", so the database must be registered
        // under that name, with its folder and cell, before the chart manager opens it.
        ASSERT_EQ(chartengine::RegisterChartDatabase(reg, "MU", folder.string(), "GB5X01NW"), com::S_OK);
        ASSERT_NE(map.Init(""), 0);
        ASSERT_NE(map.AddBase("MU"), 0);
        manager = std::make_unique<MUManager>(&map);
        // Set before the manager first fills the controls, so that any history node it selects
        // while doing so is described as it would be in the window.
        controls.manager = manager.get();
        manager->AttachControls(&controls, testsupport::defaultCatalogue().string());
        ASSERT_TRUE(manager->CatalogueLoaded());
        manager->FillDataSets();
        ASSERT_EQ(controls.CurrentDataSet(), "MU");
        // Feature number of a lateral buoy with a top mark, at 32.4790739 S, 60.9130003 E. The
        // result is dereferenced unchecked, so the test cell has to contain it; several tests
        // compare against this position and the stored category 1.
        buoy = *chartengine::testsupport::objectByFeatureNumber(*db, "GB5X01NW", 29175301);
    }
    void TearDown() override
    {
        // The hook outlives the test that set it, while the lambdas used here capture locals of
        // the test body by reference. Left in place, the next engine call would run on variables
        // that no longer exist.
        chartengine::setEngineCreateHookForTesting(nullptr);
        // The manager was built on a pointer to map, so it goes before the map is shut down.
        manager.reset();
        map.UnInit();
        resetChartInterfacesForTesting();
    }
    // Asks the chart manager for its open database every time instead of going through db, so the
    // answer reflects what the manager under test has written. Most callers dereference the result
    // at once and so need an identifier known to exist.
    std::optional<chartengine::GeoObject> object(const ObjectIdentifier& id)
    {
        chartengine::ChartDatabasePtr open;
        if (map.GetBaseByName("MU", &open, nullptr) != com::S_OK) return std::nullopt;
        return open->GetObjectByIdentifier(id);
    }
    // Identifier of the first object of a class in the order the database enumerates them, or the
    // null identifier if the cell has none. The callback returns false to stop after that first
    // hit.
    ObjectIdentifier firstOfClass(std::int32_t code)
    {
        std::optional<ObjectIdentifier> found;
        chartengine::ObjectSelection sel;
        sel.classes = std::set<std::int32_t>{code};
        db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
            found = db->GetObjectIdentifier(o.id);
            return false;
        });
        return found.value_or(ObjectIdentifier{});
    }
    // The chart object a history record changed (the object itself for a local add).
    chartengine::ChartObjectPtr storedObjectOf(const ObjectIdentifier& record)
    {
        chartengine::ChartDatabasePtr open;
        if (map.GetBaseByName("MU", &open, nullptr) != com::S_OK) return {};
        // The history has three levels: data set, changed object, record. A record's identifier is
        // looked for on the third level, and its parent names the chart object to open.
        for (const auto& set : manager->History())
            for (const auto& object : set->children)
                for (const auto& r : object->children)
                    if (r->id == record) return open->GetChartObject(object->id);
        return open->GetChartObject(record);
    }
    // Clicks the attribute of that name in the list.
    void selectAttribute(const std::string& name)
    {
        const auto it = std::find(controls.attributes.begin(), controls.attributes.end(), name);
        ASSERT_NE(it, controls.attributes.end()) << name;
        controls.attribute = static_cast<int>(it - controls.attributes.begin());
        // Setting the row is not enough: this call makes the manager store the content of the
        // editor being left under the previous attribute and then fill the editor for the new one.
        // Tests that type a value use a second selection to have it stored.
        manager->SelectAttribute();
    }
    // Turns a value code into its position in the combo, or -1 when the code isn't offered. Codes
    // and positions differ, so using a code directly as choice would pick another entry.
    int choiceWithCode(std::int64_t code) const
    {
        for (std::size_t i = 0; i < controls.choices.size(); ++i)
            if (controls.choices[i].code == code) return static_cast<int>(i);
        return -1;
    }
    // Adds a port buoy at 32°28.5' S, 60°54.5' E, going through the pages in the window's order:
    // metrics (2), attributes (1), history (0). A failed ASSERT in here leaves this helper but not
    // the calling test, so callers check messages or the resulting nodes themselves.
    void addBuoy()
    {
        // Point geometry. SaveMetrics below hands over a single position, which the manager would
        // refuse for a line or an area.
        controls.kind = 0;
        ASSERT_TRUE(manager->StartNewObject("Lateral buoy, port", "BOYLAT"));
        EXPECT_EQ(controls.page, 2);
        EXPECT_EQ(controls.saveCaption, "Continue");
        controls.points = {degrees(-(32 + 28.5 / 60), 60 + 54.5 / 60)};
        manager->SaveMetrics();
        EXPECT_EQ(controls.page, 1) << "a new object's metrics are saved with its attributes";
        manager->SetEditedAttribute(kCatlam, com::Variant::fromInteger(com::VT_UI1, 1));
        manager->SaveAttributes();
        EXPECT_EQ(controls.page, 0);
    }

    // Declared first and therefore destroyed last, after the manager, the map and the database,
    // whose files lie inside this folder.
    orveld::testing::TempProgramFolder home;
    chartengine::ChartDatabasePtr db;
    MapManager map;
    FakeControls controls;
    std::unique_ptr<MUManager> manager;
    ObjectIdentifier buoy{};
};

}  // namespace

TEST_F(ManualUpdateManagerTest, AddedBuoyShowsInTheHistoryWithItsRespondent)
{
    EXPECT_TRUE(controls.nodes.empty()) << "a database without updates has an empty history";
    addBuoy();
    ASSERT_TRUE(controls.messages.empty()) << controls.messages.front();
    // An object added without naming a chart goes into the scale-independent data set, shown as
    // "Extrascl", and not into the cell at its position.
    const int setNode = controls.nodeWithText("Extrascl");
    ASSERT_GE(setNode, 0);
    const int record = controls.nodeWithText("Added   ");
    ASSERT_GE(record, 0);
    const std::string& text = controls.nodes[static_cast<std::size_t>(record)].text;
    EXPECT_EQ(text.rfind("Added   ", 0), 0u);
    EXPECT_NE(text.find("   Updated by : J. Smith"), std::string::npos) << text;
    EXPECT_EQ(controls.nodes[static_cast<std::size_t>(record)].image, kImageAdded);
    // Parents are followed upwards from the record: the record hangs under the object node, which
    // shows the name of the class, while the text the user picked, "Lateral buoy, port", is kept
    // as the record's information.
    const int objectNode = controls.nodes[static_cast<std::size_t>(record)].parent;
    EXPECT_EQ(controls.nodes[static_cast<std::size_t>(objectNode)].text, "Buoy, lateral");
    EXPECT_EQ(controls.nodes[static_cast<std::size_t>(objectNode)].image, 2);
    const auto* item = manager->FindHistoryItem(record);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->information, "Lateral buoy, port");
    EXPECT_EQ(item->user, "J. Smith");

    // Selecting the node makes the fake call ShowSelectedUpdate, which fills memo and sets the two
    // buttons. The memo is compared as a whole because this data set has no cell file to describe
    // and gets a single line.
    controls.SelectHistoryNode(setNode);
    EXPECT_EQ(controls.memo, std::vector<std::string>{"Scale independent DataSet"});
    EXPECT_TRUE(controls.reject);
    EXPECT_FALSE(controls.highlight);
    controls.SelectHistoryNode(record);
    EXPECT_FALSE(controls.reject) << "a record node cannot be rejected on its own";
    EXPECT_NE(std::find(controls.memo.begin(), controls.memo.end(), "Information : Lateral buoy, port"), controls.memo.end());
}

// Found 2026-12-16: the data-set description wrote both agencies as their code ("540").
TEST_F(ManualUpdateManagerTest, DataSetDescriptionNamesTheAgenciesAsTheInspectorDoes)
{
    // A deletion is recorded in the data set of the deleted object, so the cell itself appears in
    // the history. An added buoy would not do here: its data set has a one-line description
    // without agencies.
    manager->SelectDataSet("MU", firstOfClass(75));
    manager->DeleteSelectedObject();
    const int setNode = controls.nodeWithText("GB5X01NW");
    ASSERT_GE(setNode, 0);
    controls.SelectHistoryNode(setNode);
    const auto has = [&](const std::string& line) { return std::find(controls.memo.begin(), controls.memo.end(), line) != controls.memo.end(); };
    EXPECT_TRUE(has("Source producing agency : Hydrographic Office, UK"));
    EXPECT_TRUE(has("Producing agency : Hydrographic Office, UK"));
    EXPECT_TRUE(has("DataSet filename : GB5X01NW.000"));
}

TEST_F(ManualUpdateManagerTest, MoveWithTopMarkIsOneSaveThenModifyDeleteAndReject)
{
    // Counts engine calls by name. The hook returns true so that the calls go ahead; returning
    // false would make them fail. The counts keep growing, so they are checked straight after the
    // first save, before the later edits add to them.
    std::map<std::string, int> calls;
    chartengine::setEngineCreateHookForTesting([&](chartengine::EngineClass kind, std::string_view detail) {
        if (kind == chartengine::EngineClass::ManualUpdateCall) ++calls[std::string(detail)];
        return true;
    });
    manager->SelectDataSet("MU", buoy);
    manager->BeginModifyMetrics();
    ASSERT_EQ(controls.page, 2);
    EXPECT_EQ(controls.saveCaption, "Save");
    ASSERT_EQ(controls.points.size(), 1u);
    EXPECT_NEAR(nrm2deg(controls.points[0].y), -32.4790739, 1e-6);
    const GeoPoint moved = degrees(-32.49, 60.92);
    controls.points = {moved};
    manager->SaveMetrics();
    // Two updates, one relation and one commit: the top mark moves with the buoy, and both changes
    // are made permanent together. With a commit for each, a failure between them could leave the
    // top mark at the old place.
    EXPECT_EQ(calls["Update"], 2) << "the buoy and its top mark";
    EXPECT_EQ(calls["AddRelation"], 1);
    EXPECT_EQ(calls["Commit"], 1);
    EXPECT_EQ(controls.page, 0);
    // Exact equality is right here, since positions are integers in normalised units and the moved
    // point is stored without going through text.
    EXPECT_EQ(*object(buoy)->pointGeometry(), moved);
    EXPECT_GE(controls.nodeWithText("Moved   "), 0);

    manager->SelectDataSet("MU", buoy);
    manager->BeginModifyAttributes();
    ASSERT_EQ(controls.page, 1);
    // The value combo of "Category of lateral mark" shows the stored 1 (its catalogue entry offers only 1); the
    // name is typed, and category 2 goes into the edited feature directly.
    selectAttribute("Category of lateral mark");
    ASSERT_EQ(controls.editor, 2);
    ASSERT_GE(controls.choice, 0);
    EXPECT_EQ(controls.choices[static_cast<std::size_t>(controls.choice)].code, 1);
    selectAttribute("Object name");
    EXPECT_EQ(controls.editor, 0);
    controls.valueText = "Moved buoy";
    manager->SetEditedAttribute(kCatlam, com::Variant::fromInteger(com::VT_UI1, 2));
    // "Object name" is still the selected attribute at this point, so the save itself has to pick
    // up the text in its editor. The category was set on the edited feature directly and is saved
    // along with it.
    manager->SaveAttributes();
    EXPECT_EQ(object(buoy)->attributeText(116), "Moved buoy") << "the typed name is stored with the save";
    EXPECT_EQ(object(buoy)->attributeText(kCatlam), "2");

    const ObjectIdentifier light = firstOfClass(75);
    manager->SelectDataSet("MU", light);
    manager->DeleteSelectedObject();
    EXPECT_EQ(controls.questions.back(), "Do you really want to delete this object?");
    // A deletion sets a flag and keeps the object, which is why the light can be looked up and
    // selected again below. The flag is masked out so that other update flags don't matter.
    EXPECT_EQ(object(light)->updateFlags & chartengine::kUpdateDeleted, chartengine::kUpdateDeleted) << "deleted, still drawn";
    EXPECT_GE(controls.nodeWithText("Deleted   "), 0);
    // Deleting it again: already deleted.
    manager->SelectDataSet("MU", light);
    manager->DeleteSelectedObject();
    EXPECT_EQ(controls.messages.back(), "Object is deleted");

    // Depth areas and unsurveyed areas are never deleted.
    for (const std::int32_t skin : {42, 154}) {
        const ObjectIdentifier area = firstOfClass(skin);
        // The list names classes that may be missing from the cell. firstOfClass then gives the
        // null identifier, and there is nothing to try the deletion on.
        if (chartengine::IsNullObjectIdentifier(area)) continue;
        manager->SelectDataSet("MU", area);
        manager->DeleteSelectedObject();
        EXPECT_EQ(controls.messages.back(), "Deletion of Object is forbidden") << skin;
    }

    // Rejecting the buoy's object node puts it back.
    const int buoyNode = manager->FindHistoryNode(buoy);
    // The object node stands for every update of the buoy, so rejecting it undoes the move and the
    // attribute change at once: the position returns from 32.49 S to 32.4790739 S and the category
    // from 2 to 1.
    ASSERT_GE(buoyNode, 0);
    controls.SelectHistoryNode(buoyNode);
    manager->RejectSelected();
    EXPECT_EQ(controls.questions.back(), "Reject update ?");
    const auto back = *object(buoy);
    EXPECT_NEAR(nrm2deg(back.pointGeometry()->y), -32.4790739, 1e-6);
    EXPECT_NEAR(nrm2deg(back.pointGeometry()->x), 60.9130003, 1e-6);
    EXPECT_EQ(back.attributeText(kCatlam), "1");

    // Both data sets rejected: nothing is left.
    addBuoy();
    for (const char* set : {"GB5X01NW", "Extrascl"}) {
        // Looked up anew in each round, because rejecting a data set rebuilds the tree and the old
        // node numbers no longer hold.
        const int node = controls.nodeWithText(set);
        ASSERT_GE(node, 0) << set;
        controls.SelectHistoryNode(node);
        manager->RejectSelected();
        EXPECT_EQ(controls.questions.back(), "Reject all updates from the DataSet?");
    }
    EXPECT_TRUE(controls.nodes.empty());
    // Rejecting the cell's data set also took back the deletion, so the light has no update flags
    // left.
    EXPECT_EQ(object(light)->updateFlags, 0u);
}

TEST_F(ManualUpdateManagerTest, FailedSaveKeepsTheEditAndStoresNothing)
{
    int updates = 0;
    chartengine::setEngineCreateHookForTesting([&](chartengine::EngineClass kind, std::string_view detail) {
        // Fails the second "Update" call alone. The first two conditions shield the counter, so
        // other engine calls don't advance it. The buoy's own update has then already succeeded
        // and the top mark's fails, which shows that a half-finished save is taken back.
        return !(kind == chartengine::EngineClass::ManualUpdateCall && detail == "Update" && ++updates == 2);
    });
    manager->SelectDataSet("MU", buoy);
    manager->BeginModifyMetrics();
    ASSERT_EQ(controls.page, 2);
    const auto original = *object(buoy)->pointGeometry();
    controls.points = {degrees(-32.49, 60.92)};
    manager->SaveMetrics();
    EXPECT_EQ(controls.messages.back(), "Couldn't update the object");
    EXPECT_EQ(controls.page, 2) << "the edit stays on its page";
    EXPECT_EQ(manager->EditedFeature().id, buoy);
    EXPECT_EQ(*object(buoy)->pointGeometry(), original);
    // The history must be empty as well as the position unchanged: a data set left behind here
    // would show an update that never took effect.
    EXPECT_TRUE(chartengine::ManualUpdateDataSets(*db).empty());

    // Cancelled respondent: nothing happens, the edit stays.
    chartengine::setEngineCreateHookForTesting(nullptr);
    // The failure is switched off first, so a save that stays on its page can now be due to the
    // missing name and nothing else.
    controls.respondent.reset();
    manager->SaveMetrics();
    EXPECT_EQ(controls.page, 2);
    EXPECT_EQ(manager->EditedFeature().id, buoy);
    controls.respondent = "J. Smith";
    // The third attempt uses the same edit without entering the points again, proving that neither
    // the failed nor the cancelled save damaged it.
    manager->SaveMetrics();
    EXPECT_EQ(controls.page, 0);
    EXPECT_EQ(chartengine::ManualUpdateDataSets(*db).size(), 1u);
}

// The Attributes page of a new light: each attribute in the editor of its type, the first one selected without
// storing anything, values kept when another attribute is chosen, emptied numbers and lists left unset.
TEST_F(ManualUpdateManagerTest, AttributeEditorShowsAndStoresEachValueType)
{
    constexpr std::int32_t kColour = 75, kLitchr = 107, kSiggrp = 141, kSigper = 142;
    controls.kind = 0;
    // "Light" names the light component of the lateral buoy first (the catalogue is searched depth first).
    ASSERT_TRUE(manager->StartNewObject("Light", "LIGHTS"));
    EXPECT_FALSE(controls.complexShown);
    ASSERT_FALSE(controls.attributes.empty());
    EXPECT_EQ(controls.attribute, 0) << "the first attribute is selected";
    // A reference to the feature being edited, so the checks below see values at the moment the
    // manager stores them, without saving the object.
    CGeoFeature& light = manager->EditedFeature();
    // A copy, since the point is to compare the value before and after the attributes have been
    // visited.
    const auto colourBefore = light.attributes.Find(kColour)->value;

    struct Case {
        const char* attribute;
        int editor;
        std::string text;   // what the editor shows for the catalogue's default
    };
    const Case cases[] = {
        {"Colour", 1, "red"},                  // a list: read-only names and "Edit"
        {"Light characteristic", 2, ""},       // a value combo with the default chosen
        {"Signal group", 0, ""},               // text
        {"Signal period", 3, ""},              // a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        selectAttribute(c.attribute);
        EXPECT_EQ(controls.editor, c.editor);
        EXPECT_EQ(controls.valueText, c.text);
    }
    // The loop has left the colour editor for another attribute, and leaving an editor stores its
    // content. For a list the names in the editor are display text, so the stored codes must come
    // through untouched.
    EXPECT_EQ(light.attributes.Find(kColour)->value, colourBefore) << "showing values stores nothing";
    selectAttribute("Light characteristic");
    ASSERT_GE(controls.choice, 0);
    EXPECT_EQ(controls.choices[static_cast<std::size_t>(controls.choice)].code, 2) << "the catalogue's default";

    // Typed text is stored when another attribute is chosen; a number keeps its leading digits.
    selectAttribute("Signal group");
    controls.valueText = "(2)";
    selectAttribute("Signal period");
    EXPECT_EQ(light.attributes.Find(kSiggrp)->value.toString(), "(2)");
    controls.valueText = "12.5s";
    selectAttribute("Signal group");
    EXPECT_DOUBLE_EQ(light.attributes.Find(kSigper)->value.toDouble().value_or(0), 12.5);
    selectAttribute("Signal period");
    // The trailing letter of "12.5s" was dropped when the number was stored, and the value comes
    // back with two decimals, so the text differs from what was typed although the number is the
    // same.
    EXPECT_EQ(controls.valueText, "12.50");
    controls.valueText.clear();
    selectAttribute("Signal group");
    EXPECT_EQ(light.attributes.Find(kSigper)->value.vt(), com::VT_EMPTY) << "an emptied number is not set";
    // "not defined" in a value combo clears the value too.
    selectAttribute("Light characteristic");
    // The choice is a position, while the attribute receives the code: whichever row holds code 4,
    // leaving the editor stores the integer 4.
    controls.choice = choiceWithCode(4);
    ASSERT_GE(controls.choice, 0);
    selectAttribute("Signal group");
    EXPECT_EQ(light.attributes.Find(kLitchr)->value.integer(), 4);

    // The list of colours on its own page: red, then green added, then both removed.
    selectAttribute("Colour");
    manager->EditListValue();
    EXPECT_EQ(controls.page, 5);
    EXPECT_EQ(controls.multiCaption, "Edit Attribute: Colour");
    ASSERT_EQ(controls.chosen.size(), 1u);
    EXPECT_EQ(controls.chosen[0].code, 3);
    // Position of a code in the list of values still available, or -1 once it has been moved to
    // the chosen ones. It reads the controls on each call, so it follows the moves.
    const auto codeAt = [&](std::int64_t code) {
        for (std::size_t i = 0; i < controls.available.size(); ++i)
            if (controls.available[i].code == code) return static_cast<int>(i);
        return -1;
    };
    controls.availableCurrent = codeAt(4);
    ASSERT_GE(controls.availableCurrent, 0);
    manager->AvailableValueClick(false);
    EXPECT_EQ(controls.chosen.size(), 1u) << "a single click only selects";
    manager->AvailableValueClick(true);
    ASSERT_EQ(controls.chosen.size(), 2u);
    EXPECT_EQ(controls.chosen[1].code, 4);
    EXPECT_EQ(codeAt(4), -1);
    // The available selection stays on its entry when one before it moves.
    const int before = static_cast<int>(controls.available.size()) - 1;
    // The last entry is remembered by its code because its position is about to change: taking
    // entry 0 out of n entries moves it from n - 1 to n - 2, and the selection has to follow.
    const std::int64_t kept = controls.available[static_cast<std::size_t>(before)].code;
    controls.availableCurrent = before;
    manager->MoveToSelected(0);
    EXPECT_EQ(controls.available[static_cast<std::size_t>(controls.availableCurrent)].code, kept);
    // The chosen list now holds red, green and the value just moved, which was appended at
    // position 2. Removing that one leaves codes 3 and 4, as the stored bytes below confirm.
    controls.chosenCurrent = 2;
    manager->RemoveListValue();
    manager->AcceptListValues();
    EXPECT_EQ(controls.page, 1);
    const com::Variant& colours = light.attributes.Find(kColour)->value;
    // Several values of a list attribute are stored as an array of bytes, one code in each, in the
    // order they were chosen.
    ASSERT_EQ(colours.vt(), com::VT_ARRAY | com::VT_UI1);
    EXPECT_EQ(colours.array()->bytes(), (std::vector<std::uint8_t>{3, 4}));
    EXPECT_EQ(controls.valueText, "red, green");
    manager->EditListValue();
    for (int i = 0; i < 2; ++i) {
        // Position 0 in both rounds: once the first value is gone the second moves up into its
        // place.
        controls.chosenCurrent = 0;
        manager->SelectedValueClick(true);
    }
    EXPECT_TRUE(controls.chosen.empty());
    manager->AcceptListValues();
    EXPECT_EQ(light.attributes.Find(kColour)->value.vt(), com::VT_EMPTY) << "an emptied list is not set";
    EXPECT_EQ(controls.valueText, "");
    // Cancel leaves the stored list alone.
    manager->EditListValue();
    controls.availableCurrent = 0;
    // The value is added to the page's working list, and cancelling drops that list. The attribute
    // was unset before and must still be.
    manager->AddListValue();
    manager->CancelListValues();
    EXPECT_EQ(controls.page, 1);
    EXPECT_EQ(light.attributes.Find(kColour)->value.vt(), com::VT_EMPTY);
}

// A complex object's components: lights any number of times, every other kind once; a deleted component leaves
// the feature and the tree; what remains is saved with the object, each as a related object.
TEST_F(ManualUpdateManagerTest, ComplexObjectComponentsAreAddedDeletedAndSaved)
{
    controls.kind = 0;
    ASSERT_TRUE(manager->StartNewObject("Lateral buoy with light and topmark", "BOYLAT"));
    EXPECT_TRUE(controls.complexShown);
    ASSERT_EQ(controls.components.size(), 1u);
    EXPECT_EQ(controls.components[0].text, "Lateral buoy with light and topmark");
    EXPECT_EQ(controls.components[0].image, 2);
    EXPECT_EQ(controls.kinds, (std::vector<std::string>{"Light", "Topmark"}));
    EXPECT_FALSE(controls.deleteEnabled) << "the object itself cannot be deleted";
    EXPECT_NE(std::find(controls.attributes.begin(), controls.attributes.end(), "Category of lateral mark"), controls.attributes.end());

    // A click on the add button with the kind as typed, and the number of components the feature
    // must have afterwards. Kinds are matched without regard to case or surrounding blanks, so "
    // light " adds a second light and "TOPMARK" is refused as a repeat.
    struct Step {
        const char* kind;
        std::size_t components;   // of the edited feature after the click
    };
    const Step steps[] = {{"Light", 1}, {" light ", 2}, {"Topmark", 3}, {"Topmark", 3}, {"TOPMARK", 3}};
    for (const Step& s : steps) {
        controls.componentKind = s.kind;
        manager->AddComponent();
        EXPECT_EQ(manager->EditedFeature().related.Count(), s.components) << s.kind;
    }
    // The added topmark is selected with its own attributes.
    EXPECT_TRUE(controls.deleteEnabled);
    EXPECT_EQ(controls.components[static_cast<std::size_t>(controls.component)].text, "Topmark");
    EXPECT_NE(std::find(controls.attributes.begin(), controls.attributes.end(), "Topmark/daymark shape"), controls.attributes.end())
        << controls.attributes.front();

    // The second light goes.
    controls.SelectComponentNode(2);
    // The fake's SelectComponentNode just stores the node, so the manager has to be told. Nodes
    // were added in order: 0 the object, 1 and 2 the lights, 3 the topmark; node 2 is thus the
    // second light.
    manager->SelectComponent();
    manager->DeleteComponent();
    EXPECT_EQ(controls.questions.back(), "Do you really want to delete the Light ?");
    EXPECT_EQ(manager->EditedFeature().related.Count(), 2u);
    EXPECT_TRUE(controls.components[2].text.empty());
    EXPECT_EQ(controls.component, 0) << "the object itself is selected again";
    // The attribute page must point back at the object, because the feature it showed has just
    // been removed and an edit would otherwise go to something no longer there.
    EXPECT_EQ(manager->AttributeFeature(), &manager->EditedFeature());

    controls.points = {degrees(-32.475, 60.905)};
    manager->SaveMetrics();
    // For a new object the metrics are held until this call, which writes the object, its
    // components and their attributes together.
    manager->SaveAttributes();
    ASSERT_TRUE(controls.messages.empty()) << controls.messages.front();
    EXPECT_EQ(controls.page, 0);
    const auto saved = storedObjectOf(manager->NewestRecordId());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Relations().size(), 2u) << "the light and the topmark";
}

// The From-Notice page: the databases, their producing agencies and charts; what is missing is named; a chart
// that cannot be shown (no such chart, or no chart view here) stops the add with one message.
TEST_F(ManualUpdateManagerTest, NoticeSourceListsAgenciesAndNamesWhatIsMissing)
{
    // The last argument says that the object comes from a notice, which leads to page 4 for its
    // source before any position is asked for.
    manager->ContinueAdd("Lateral buoy, port", "BOYLAT", true);
    EXPECT_EQ(controls.page, 4);
    EXPECT_EQ(controls.noticeDatabases, std::vector<std::string>{"MU"});
    ASSERT_EQ(manager->Agencies().size(), 1u);
    const auto& agency = manager->Agencies().front();
    ASSERT_EQ(controls.agencies.size(), 1u);
    EXPECT_EQ(controls.agencies[0].code, agency.code);
    EXPECT_FALSE(agency.abbreviation.empty());
    EXPECT_EQ(controls.agencyName, agency.name);
    EXPECT_EQ(controls.charts, std::vector<std::string>{"GB5X01NW"});
    // A chart is returned as the key of its data set, the same key that any object of the cell
    // yields, here the buoy. An unknown name gives the null identifier.
    EXPECT_EQ(manager->FindNoticeChart(agency.code, "GB5X01NW"), chartengine::DataSetKeyOf(buoy));
    EXPECT_TRUE(chartengine::IsNullObjectIdentifier(manager->FindNoticeChart(agency.code, "NOCHART")));

    // One filling of the page and the single message it must give. Missing entries are named in
    // the order Descriptor, Agency, Chart, each followed by a blank, so with the text and the
    // agency missing and no chart the message ends in "Descriptor Agency Chart ". The chart itself
    // is looked up once nothing is missing.
    struct Case {
        std::string notice;
        bool agencyChosen;
        std::string chart;
        std::string message;
    };
    const Case cases[] = {
        {"", true, "GB5X01NW", "Please provide valid values for Descriptor "},
        {"", false, "", "Please provide valid values for Descriptor Agency Chart "},
        {"NM 12/26", false, "", "Please provide valid values for Agency Chart "},
        {"NM 12/26", true, "NOCHART", "Couldn't find the Chart"},
        {"NM 12/26", true, "GB5X01NW", "Couldn't find the Chart"},   // no chart view to centre here
    };
    for (const Case& c : cases) {
        // Cleared in each round so that the comparison proves exactly one message and not just the
        // right last one.
        controls.messages.clear();
        controls.noticeText = c.notice;
        controls.agency = c.agencyChosen ? 0 : -1;
        controls.chart = c.chart;
        manager->ConfirmNoticeSource();
        EXPECT_EQ(controls.messages, std::vector<std::string>{c.message}) << c.notice << "/" << c.chart;
        EXPECT_EQ(controls.page, 4) << "the page stays";
    }
    controls.messages.clear();
    controls.chart = "NOCHART";
    manager->ShowNoticeChart();
    EXPECT_EQ(controls.messages, std::vector<std::string>{"Couldn't find the Chart"});
    manager->CancelMetrics();
    EXPECT_EQ(controls.page, 0);
}

TEST_F(ManualUpdateManagerTest, GeometryRulesAndMessages)
{
    struct Case {
        int kind;
        std::vector<GeoPoint> points;
        const char* message;   // null: accepted
    };
    // Plain normalised units, x before y, and not degrees: the rules depend on the number of
    // points and not on where they lie.
    const GeoPoint a{0, 100}, b{50, 0}, c{-50, 0};
    const Case cases[] = {
        {0, {}, "Sorry, but it's impossible to save object without coordinates"},
        {1, {a}, "Sorry, but it's impossible to save line object with less than two coordinates"},
        {2, {a, b}, "Sorry, but it's impossible to save area object with less than three coordinates"},
        {1, {a, b}, nullptr},
        {2, {a, b, c}, nullptr},
    };
    for (const Case& t : cases) {
        controls.kind = t.kind;
        controls.points = t.points;
        controls.messages.clear();
        com::ByteArray blob;
        std::int32_t primitive = 0;
        // The return value and the message must agree: false with one message, or true with none.
        EXPECT_EQ(manager->BuildGeometry(blob, primitive), t.message == nullptr);
        if (t.message) {
            ASSERT_EQ(controls.messages.size(), 1u);
            EXPECT_EQ(controls.messages[0], t.message);
        } else {
            EXPECT_EQ(primitive, t.kind + 1);
            // A new line's edge carries flags 8, a new area's ring edge 24 (found 2026-12-16: both were 0).
            chartengine::BlobReader r(blob.data(), blob.size());
            // The blob is read strictly in sequence, so fields that aren't checked, such as
            // identifiers and the rectangle, still have to be consumed. It starts with a zero
            // word, the primitive and the number of top-level items.
            ASSERT_EQ(r.u32(), 0u);
            ASSERT_EQ(r.u32(), static_cast<std::uint32_t>(t.kind + 1));
            ASSERT_EQ(r.u32(), 1u);   // one edge, or one face
            // An area wraps its edges in a face and a ring, so these two levels are read away
            // first. A line's edges follow the count at once, and both kinds then arrive at the
            // same edge record.
            if (t.kind == 2) {
                (void)r.id();
                ASSERT_EQ(r.u32(), 1u);   // one ring
                (void)r.id();
                EXPECT_EQ(r.u32(), 0u) << "ring flags";
                (void)r.rect();
                ASSERT_EQ(r.u32(), 1u);   // one edge
            }
            (void)r.id();
            EXPECT_EQ(r.u32(), t.kind == 1 ? 8u : 24u) << "edge flags of kind " << t.kind;
        }
    }
    // A, B, C is closed to A, B, C, A in the window's list.
    EXPECT_EQ(controls.points, (std::vector<GeoPoint>{a, b, c, a}));

    EXPECT_FALSE(manager->RejectUpdate({}));
    EXPECT_EQ(controls.messages.back(),
              "There is no selected object! \n\rTo select an object please select an update object on the history tree.");
}

TEST(ManualUpdateTexts, ObjectTypeSearchRunsOnFromTheSelectedNodeAndWrapsToTheTop)
{
    // The tree's texts in display order, so an index here is a node number.
    const std::vector<std::string> texts = {"Buoy, lateral", "Beacon, special purpose", "Buoy, cardinal", "Light"};
    struct Case {
        int start;
        const char* search;
        int found;
    };
    const Case cases[] = {
        {1, "buoy", 2},        // on from the start, not the first from the top
        {2, "buoy", 0},        // past the end: from the top
        {2, "cardinal", 2},    // only the start node matches: the start node
        {0, "beacon", 1},
        {3, "light", 3},
        {0, "wreck", -1},
        {-1, "buoy", 2},       // no selection: from node 0, which itself is tried last
        {0, "", -1},
    };
    // The search begins behind the start node, wraps at the end and tries the start node last.
    // From 2, "buoy" passes 3 and wraps to 0; from 0, "beacon" stops at 1. An empty search text
    // finds nothing, although every text would contain it.
    for (const Case& c : cases) EXPECT_EQ(FindObjectTypeNode(texts, c.start, c.search), c.found) << c.start << " " << c.search;
    EXPECT_EQ(FindObjectTypeNode({}, 0, "buoy"), -1);
}

TEST(ManualUpdateTexts, CellNamesAndHistoryTexts)
{
    ObjectIdentifier id{};
    // The cell name sits in the eight bytes from offset 8, without a terminator. A shorter name is
    // followed by a dot and padding, so "AB12.000" is cut at the dot, while "GB5X01NW" fills the
    // eight bytes and must be read no further.
    const char* dotted = "AB12.000";
    std::copy(dotted, dotted + 8, id.begin() + 8);
    EXPECT_EQ(CellNameOf(id), "AB12");
    const char* full = "GB5X01NW";
    std::copy(full, full + 8, id.begin() + 8);
    EXPECT_EQ(CellNameOf(id), "GB5X01NW");

    const std::uint32_t addedDeleted = chartengine::kUpdateAdded | chartengine::kUpdateDeleted;
    EXPECT_EQ(HistoryRecordText(addedDeleted, std::nullopt, ""), "Added   Deleted   ");
    // A record can carry several flags but has one picture: deletion wins over addition, though
    // the text above names both.
    EXPECT_EQ(HistoryRecordImage(addedDeleted), kImageDeleted);
    EXPECT_EQ(HistoryRecordImage(0), 0);
    // Six blanks in a row: three close the state word and three open the "Updated by" part. The
    // empty optional between them adds nothing.
    EXPECT_EQ(HistoryRecordText(chartengine::kUpdateMoved, std::nullopt, "A"), "Moved      Updated by : A");
}

// --- the window ------------------------------------------------------------------------------------------------------

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include "chartprogram/catalogue/TFormMU.h"
#include "testing/WaitUntil.h"

namespace {

// Builds the fixed layout the parsers read, for longitudes as well: degrees padded to three
// places, two digits of minutes, three decimals, the hemisphere letter. (59, 30, 500, 'N') gives "
// 59° 30.500' N". Nothing is checked, so impossible values such as 60 minutes can be made on
// purpose.
std::string latitudeText(int degrees, int minutes, int thousandths, char h)
{
    char b[40];
    std::snprintf(b, sizeof b, "%3d\u00b0 %02d.%03d' %c", degrees, minutes, thousandths, h);
    return b;
}

// Pictures of the window's pages for the record, when ORVELD_SHOT_DIR names a folder.
void keepShot(QWidget& w, const char* name)
{
    const QByteArray dir = qgetenv("ORVELD_SHOT_DIR");
    if (dir.isEmpty()) return;
    // Lets pending layout and paint events run first; a picture taken right after a page change
    // could otherwise show the page before it.
    QApplication::processEvents();
    w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromUtf8(name)));
}

}  // namespace

TEST(ManualUpdateGrid, CoordinateTextsParseWithinTheGlobe)
{
    // A text, the parser it goes to and the angle it must give. Parsing adds 8e-6 degrees to the
    // size of the angle before the hemisphere sets the sign, so a southern latitude moves further
    // south: 32°28.5' S is -(32 + 28.5 / 60 + 8e-6). 180° E and 180° W are the same meridian and
    // share one value.
    struct Case {
        std::string text;
        bool latitude;
        std::optional<double> degrees;   // nullopt: refused
    };
    const Case cases[] = {
        {latitudeText(59, 30, 500, 'N'), true, 59 + 30.5 / 60 + 8e-6},
        {latitudeText(32, 28, 500, 'S'), true, -(32 + 28.5 / 60 + 8e-6)},
        {latitudeText(91, 0, 0, 'N'), true, std::nullopt},
        {latitudeText(90, 0, 1, 'N'), true, std::nullopt},   // beyond the pole by a thousandth
        {latitudeText(90, 1, 0, 'N'), true, std::nullopt},
        {latitudeText(90, 0, 0, 'S'), true, -(90 + 8e-6)},
        {latitudeText(10, 60, 0, 'N'), true, std::nullopt},
        {latitudeText(10, 0, 0, 'X'), true, std::nullopt},
        {"short", true, std::nullopt},
        {latitudeText(180, 0, 0, 'E'), false, -180.0},
        {latitudeText(180, 0, 0, 'W'), false, -180.0},
        {latitudeText(180, 0, 500, 'E'), false, std::nullopt},   // stored as 179° 59.5' E before
        {latitudeText(181, 0, 0, 'E'), false, std::nullopt},
        {latitudeText(60, 54, 500, 'E'), false, 60 + 54.5 / 60 + 8e-6},
        {latitudeText(60, 54, 500, 'W'), false, -(60 + 54.5 / 60 + 8e-6)},
    };
    for (const Case& c : cases) {
        const std::int32_t v = c.latitude ? ParseLatitude(c.text) : ParseLongitude(c.text);
        if (!c.degrees) {
            // Zero is the parsers' refusal. It can't be mistaken for an entered zero, which comes
            // out as 95 because of the added bias.
            EXPECT_EQ(v, 0) << c.text;
            continue;
        }
        EXPECT_EQ(v, deg2nrm(*c.degrees)) << c.text;
    }
    // The way back: a parsed value, bias included, must format to the very text it came from, or
    // an untouched cell would change its content when read again.
    EXPECT_EQ(FormatLatitude(deg2nrm(-(32 + 28.5 / 60 + 8e-6))), latitudeText(32, 28, 500, 'S'));
    EXPECT_EQ(FormatLongitude(deg2nrm(60 + 54.5 / 60 + 8e-6)), latitudeText(60, 54, 500, 'E'));
    EXPECT_EQ(ParseLatitude(latitudeText(0, 0, 0, 'N')), 95) << "a zero entry is the 8e-6 bias";

    // Two kinds of point count as empty: a row never filled (0, 0) and one whose zero texts were
    // parsed (95, 95). The two neighbouring zero points would catch a loop that skips an entry
    // after erasing one, and of the seven points two remain, in their order.
    std::vector<GeoPoint> points{{0, 0}, {95, 95}, {10, 20}, {0, 0}, {0, 0}, {30, 40}, {95, 95}};
    RemoveEmptyPoints(points);
    EXPECT_EQ(points, (std::vector<GeoPoint>{{10, 20}, {30, 40}}));
}

TEST(ManualUpdateRespondents, NamesAreRememberedTwentyAtMostAndCleaned)
{
    orveld::testing::TempProgramFolder home;
    TFormMUModifiedBy dialog;
    std::vector<QString> messages;
    dialog.OnMessage = [&](const QString& m) { messages.push_back(m); };
    dialog.Combo()->setEditText("");
    EXPECT_FALSE(dialog.Accept());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Name is Mandatory Attribute");

    // Fills the list exactly to its limit, so that the next name has to push one out.
    for (int i = 1; i <= 20; ++i) {
        dialog.Combo()->setEditText(QString("Mate %1").arg(i));
        ASSERT_TRUE(dialog.Accept());
    }
    EXPECT_EQ(os::Registry::user().valueNames(TFormMUModifiedBy::kRespondentKey).size(), 21u) << "20 names and the default value";
    dialog.Combo()->setEditText("Mate 21");
    ASSERT_TRUE(dialog.Accept());
    // Reads the names again from the registry, so the checks below concern what was stored. The
    // oldest name, "Mate 1", has made room for "Mate 21", which is also offered as the current
    // text.
    dialog.LoadRespondents();
    EXPECT_EQ(dialog.Names().size(), 20);
    EXPECT_FALSE(dialog.Names().contains("Mate 1"));
    EXPECT_EQ(dialog.Combo()->currentText(), "Mate 21");

    // Accepting a known name moves it to the end without a second entry; control characters go.
    dialog.Combo()->setEditText("Mate\t 5\x01");
    ASSERT_TRUE(dialog.Accept());
    // The tab and the control character are dropped and the blank between the words stays, so the
    // cleaned text equals a name already known and must not become a second entry.
    EXPECT_EQ(dialog.RespondentName, "Mate 5");
    dialog.LoadRespondents();
    EXPECT_EQ(dialog.Names().count("Mate 5"), 1);
    EXPECT_EQ(dialog.Names().back(), "Mate 5");
}

// The window is disabled while the action of one of its buttons runs; a message that action shows in the window's
// own panel still takes its answer (a disabled panel could never end its modal loop: the program would hang).
TEST_F(ManualUpdateManagerTest, MessagesShownWhileTheWindowIsBusyCanBeAnswered)
{
    manager.reset();   // the window has its own manager
    TFormMU form(&map);
    form.resize(1200, 420);
    form.SetCatalogueFile("/nonexistent/ManUpdate.htm");
    // What was seen of one message: whether a panel came up at all, whether its button could be
    // pressed, and its text. The flags start false, so a message that never appears fails the
    // test.
    struct Answer {
        bool asked = false;
        bool enabled = false;
        std::string text;
    };
    // Answers the next message of the panel with its visible button, noting whether that could be pressed.
    const auto answerNext = [](Answer& a) {
        // Queued before the action that raises the message and run by the panel's own modal loop,
        // which is the one moment it is the active modal widget. The answer is captured by
        // reference and must live until the action returns.
        QTimer::singleShot(0, [&a] {
            auto* panel = qobject_cast<TFormMUMessage*>(QApplication::activeModalWidget());
            if (!panel) return;
            a.asked = true;
            a.text = panel->Text().toStdString();
            for (QPushButton* b : panel->findChildren<QPushButton*>())
                if (b->isVisibleTo(panel)) {
                    a.enabled = b->isEnabled();
                    if (a.enabled) b->click();
                    break;
                }
            if (panel->isVisible()) panel->done(0);   // an unpressable button cannot end it
        });
    };
    QPushButton* deleteObject = nullptr;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text() == "Delete Object") deleteObject = b;
    ASSERT_NE(deleteObject, nullptr);

    Answer missingCatalogue;
    // Armed before show(), because show() doesn't return until the message about the unreadable
    // catalogue has been answered.
    answerNext(missingCatalogue);
    form.show();   // the catalogue is read while the window is disabled
    ASSERT_TRUE(missingCatalogue.asked);
    EXPECT_EQ(missingCatalogue.text, "Error: Couldn't read /nonexistent/ManUpdate.htm");
    EXPECT_TRUE(missingCatalogue.enabled);
    EXPECT_TRUE(form.isEnabled()) << "enabled again after the action";

    Answer nothingSelected;
    answerNext(nothingSelected);
    // Nothing is selected in the form, so the click raises a message. It comes back when that
    // message has been answered, and the state of the window can then be checked.
    deleteObject->click();
    ASSERT_TRUE(nothingSelected.asked);
    EXPECT_TRUE(nothingSelected.enabled) << nothingSelected.text;
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(form.PanelMUHistory->isEnabled()) << "the history panel back as it was";
}

TEST_F(ManualUpdateManagerTest, WindowShowsTheHistoryAndTakesChartPositions)
{
    manager.reset();   // the window has its own manager
    TFormMU form(&map);
    form.resize(1200, 420);
    form.SetCatalogueFile(testsupport::defaultCatalogue().string());
    std::vector<QString> messages;
    // Messages and questions are collected here and answered at once, so no panel opens and no
    // modal loop waits for a user.
    form.MessageHookForTesting = [&](const QString& text, int) {
        messages.push_back(text);
        return 6;
    };
    form.RespondentHookForTesting = [] { return std::optional<std::string>("J. Smith"); };
    form.show();
    ASSERT_EQ(form.ComboMUDatabase->currentText(), "MU");
    EXPECT_EQ(form.PagesMURight->currentIndex(), 0);
    EXPECT_EQ(form.TreeUpdateHistory->topLevelItemCount(), 0);

    // A click on the chart is not taken outside the metrics page.
    EXPECT_FALSE(form.TakeChartPosition(degrees(-32.5, 60.9)));

    // Add a port lateral buoy through the Add page.
    form.BtnMUAddNewClick();
    EXPECT_EQ(form.PagesMURight->currentIndex(), 3);
    keepShot(form, "i58a-page3-add.png");
    // Searched recursively since the object types form a tree, in which the entry is not a
    // top-level item.
    const auto found = form.TreeObjectTypes->findItems("Lateral buoy, port", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    form.TreeObjectTypes->setCurrentItem(found.front());
    ASSERT_TRUE(form.BtnMUAddOk->isEnabled());
    form.BtnMUAddOkClick();
    ASSERT_EQ(form.PagesMURight->currentIndex(), 2) << (messages.empty() ? "" : messages.back().toStdString());
    // Row 0 is the first point and column 1 its latitude. A chart position goes to the point of
    // the current row, so the row has to be set first.
    form.GridMUMetrics->setCurrentCell(0, 1);
    ASSERT_TRUE(form.TakeChartPosition(degrees(-(32 + 28.5 / 60), 60 + 54.5 / 60)));
    EXPECT_EQ(form.GridMUMetrics->item(0, 1)->text().toStdString(), FormatLatitude(deg2nrm(-(32 + 28.5 / 60))));
    EXPECT_EQ(form.MetricsPointsList.size(), 1u) << "a point object gets no second point";
    keepShot(form, "i58a-page2-metrics.png");
    form.BtnMUMetricsSaveClick();
    ASSERT_EQ(form.PagesMURight->currentIndex(), 1);
    const auto catlam = form.ListMUAttributes->findItems("Category of lateral mark", Qt::MatchExactly);
    ASSERT_EQ(catlam.size(), 1) << "the catalogue's attributes of the class are listed";
    form.ListMUAttributes->setCurrentItem(catlam.front());
    form.EditMUAttrValue->setText("1");
    keepShot(form, "i58a-page1-attributes.png");
    form.BtnMUAttrSaveClick();
    EXPECT_EQ(form.PagesMURight->currentIndex(), 0);
    ASSERT_EQ(form.TreeUpdateHistory->topLevelItemCount(), 1);
    EXPECT_EQ(form.TreeUpdateHistory->topLevelItem(0)->text(0), "Extrascl");
    const QTreeWidgetItem* object = form.TreeUpdateHistory->topLevelItem(0)->child(0);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->text(0), "Buoy, lateral");
    ASSERT_EQ(object->childCount(), 1);
    EXPECT_TRUE(object->child(0)->text(0).endsWith("   Updated by : J. Smith")) << object->child(0)->text(0).toStdString();
    // Making the record current is what fills the memo, the path that the fake controls imitate
    // with SelectHistoryNode.
    form.TreeUpdateHistory->setCurrentItem(object->child(0));
    EXPECT_TRUE(form.MemoMUHistory->toPlainText().contains("Information : Lateral buoy, port"));
    keepShot(form, "i58a-page0-history.png");
    // Read from the database and not from the window: the record's target leads to the stored
    // object, whose category is then checked.
    const auto added = chartengine::ManualUpdateRecords(*db, "Extrascl");
    ASSERT_EQ(added.size(), 1u);
    const auto stored = this->object(added[0].target);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->attributeText(kCatlam), "1");

    // A line takes chart clicks point after point.
    form.Manager()->SelectDataSet("MU", buoy);
    // Sets up a line without the Add page by writing the window's fields directly. The page must
    // be 2, because positions are refused elsewhere, and the grid has to be filled from the list
    // before one of its cells can be made current.
    form.GeometryKindIndex = 1;
    form.MetricsPointsList = {GeoPoint{}};
    form.ShowPage(2);
    form.FillMetricsGrid();
    form.GridMUMetrics->setCurrentCell(0, 1);
    ASSERT_TRUE(form.TakeChartPosition(degrees(-32.4, 60.8)));
    EXPECT_EQ(form.MetricsPointsList.size(), 2u) << "the last row set appends an empty point";
    EXPECT_EQ(form.GridMUMetrics->currentRow(), 1);
    // The appended row shows the zero point's texts, and the next click sets it.
    const auto cellText = [&](int row, int column) { return form.GridMUMetrics->item(row, column)->text().toStdString(); };
    EXPECT_EQ(cellText(1, 1), "  0\u00b0 00.000 N");
    EXPECT_EQ(cellText(1, 2), "  0\u00b0 00.000 E");
    ASSERT_TRUE(form.TakeChartPosition(degrees(-32.3, 60.7)));
    ASSERT_EQ(form.MetricsPointsList.size(), 3u);
    EXPECT_EQ(form.MetricsPointsList[1], degrees(-32.3, 60.7));
    EXPECT_EQ(cellText(1, 1), FormatLatitude(degrees(-32.3, 60.7).y));
    EXPECT_EQ(cellText(2, 1), "  0\u00b0 00.000 N");
    EXPECT_EQ(form.GridMUMetrics->currentRow(), 2);
    // A click on an earlier row sets that point and moves on to the next, whose position stays.
    form.GridMUMetrics->setCurrentCell(0, 1);
    ASSERT_TRUE(form.TakeChartPosition(degrees(-32.2, 60.6)));
    // Still three points: a row is appended when the last one is set, and this was the first.
    EXPECT_EQ(form.MetricsPointsList.size(), 3u);
    EXPECT_EQ(form.MetricsPointsList[0], degrees(-32.2, 60.6));
    EXPECT_EQ(cellText(1, 1), FormatLatitude(degrees(-32.3, 60.7).y));
    EXPECT_EQ(form.GridMUMetrics->currentRow(), 1);
    form.hide();
}

// Found 2026-12-16: the Add page's search ran from the top ("buoy" from node 1 found node 0) and never came back
// to the selected node ("cardinal" from node 2 was not found). Nodes count in display order, children included.
TEST_F(ManualUpdateManagerTest, AddPageSearchGoesOnFromTheSelectedNode)
{
    manager.reset();
    TFormMU form(&map);
    std::vector<QString> messages;
    form.MessageHookForTesting = [&](const QString& text, int) {
        messages.push_back(text);
        return 6;
    };
    form.TreeObjectTypes->clear();
    // In display order lateral is node 0, its child beacon node 1 and cardinal node 2. The child
    // in the middle shows that the search walks the tree as displayed and not level by level. The
    // items belong to the tree and are freed with the form.
    auto* lateral = new QTreeWidgetItem(form.TreeObjectTypes, QStringList{"Buoy, lateral"});
    auto* beacon = new QTreeWidgetItem(lateral, QStringList{"Beacon, special purpose"});
    auto* cardinal = new QTreeWidgetItem(form.TreeObjectTypes, QStringList{"Buoy, cardinal"});
    // Runs one search from a given node and returns the node selected afterwards, which is the
    // starting node itself when nothing was found.
    const auto find = [&](QTreeWidgetItem* from, const char* text) {
        form.TreeObjectTypes->setCurrentItem(from);
        form.EditMUAddFind->setText(text);
        form.BtnMUAddFindClick();
        return form.TreeObjectTypes->currentItem();
    };
    EXPECT_EQ(find(beacon, "Buoy"), cardinal);
    EXPECT_EQ(find(cardinal, "buoy"), lateral);
    EXPECT_EQ(find(cardinal, "cardinal"), cardinal);
    EXPECT_EQ(find(lateral, "beacon"), beacon);
    EXPECT_TRUE(messages.empty());
    // A failed search leaves the selection where it was and gives one message with the searched
    // text.
    EXPECT_EQ(find(lateral, "wreck"), lateral);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find the item 'wreck' you're searching for");
}

// The chart as the mariner sees it, on the library database's GB5X01NW: the new buoy and the deleted light are
// marked in the picture; the scale-independent data set of local additions, reaching far beyond every chart, is
// never taken for the chart at a position; rejecting both data sets gives the untouched picture, pixel for pixel.
TEST(ManualUpdatePicture, MarksShowAndRejectingEveryDataSetGivesTheUntouchedPicture)
{
    testsupport::LibraryView rig({640, 480});
    ASSERT_TRUE(rig.ready);
    FakeControls controls;
    MUManager manager(&rig.manager);
    controls.manager = &manager;
    manager.AttachControls(&controls, testsupport::defaultCatalogue().string());
    manager.FillDataSets();
    ASSERT_EQ(controls.CurrentDataSet(), "Library");
    const GeoPoint centre = degrees(-32.4790739, 60.9130003);
    ASSERT_TRUE(rig.showAndWait(centre, 20000)) << rig.log();
    // The reference for the comparisons below, taken before the first change and at the same
    // centre and scale as the later pictures.
    const QImage untouched = rig.picture();
    // The view back at the centre and scale, then a picture begun after every change made so far: a picture
    // already under way when the data changed would still show the old data.
    const auto showSettled = [&] {
        return rig.showAndWait(centre, 20000) &&
               orveld::testing::waitUntil([&] { return !rig.view->bkDrawing.load(); }, orveld::testing::kWaitMs,
                                          "the drawing thread idle") &&
               rig.redrawAndWait();
    };

    // A position beyond every chart cell: no chart scale there, before and after the local additions.
    const GeoPoint beyond = degrees(-31.0, 62.0);
    std::vector<TMapViewScaleLevel> levels;
    (void)rig.view->QueryCells(&levels, false, &beyond);
    ASSERT_TRUE(levels.empty()) << "the position must lie outside the library's cells";
    // The value itself doesn't matter; it is kept to show that the additions leave it unchanged.
    const double scaleBeyond = rig.view->GetChartScaleAt(&beyond);

    const auto pixelOf = [&](GeoPoint p) {
        std::int32_t x = 0, y = 0;
        (void)rig.view->GeoToScreen(p.y, p.x, &x, &y);
        return QPoint(x, y);
    };
    // Compares the 21 by 21 pixels around a position, enough to catch a symbol or its mark. Pixels
    // outside the first picture are skipped, and the second must be of the same size.
    const auto changedAround = [](const QImage& a, const QImage& b, QPoint c) {
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -10; dx <= 10; ++dx) {
                const QPoint p = c + QPoint(dx, dy);
                if (a.rect().contains(p) && a.pixel(p) != b.pixel(p)) return true;
            }
        return false;
    };
    const auto addBuoyAt = [&](GeoPoint p) {
        controls.kind = 0;
        ASSERT_TRUE(manager.StartNewObject("Lateral buoy, port", "BOYLAT"));
        controls.points = {p};
        manager.SaveMetrics();
        manager.SaveAttributes();
        ASSERT_TRUE(controls.messages.empty()) << controls.messages.front();
    };
    const GeoPoint added = degrees(-(32 + 28.5 / 60), 60 + 54.5 / 60);
    addBuoyAt(added);
    // The two buoys, at 32°28.5' S, 60°54.5' E and 30° S, 63° E, span a rectangle that contains
    // the position at 31° S, 62° E. The local data set therefore reaches over that position, and
    // the later checks show that it still isn't taken for a chart there.
    addBuoyAt(degrees(-30.0, 63.0));

    // A buoy from a notice to mariners goes into the notice's chart, its source remembered.
    manager.ContinueAdd("Lateral buoy, port", "BOYLAT", true);
    ASSERT_EQ(controls.page, 4);
    std::string agency;
    // Looks for the agency that lists the chart instead of taking the first, as the library can
    // have charts of several producers.
    for (const auto& a : manager.Agencies())
        for (const auto& chart : a.charts)
            if (chart.second == "GB5X01NW") agency = a.abbreviation;
    ASSERT_FALSE(agency.empty());
    // The agency comes before the chart name: filling the list of charts resets the chosen chart
    // to the first one, which would undo a name set earlier.
    manager.SelectAgency(agency);
    controls.chart = "GB5X01NW";
    controls.noticeText = "NM 12/26";
    manager.ConfirmNoticeSource();
    EXPECT_EQ(controls.questions.back(), "Do you want to add an object to the Chart 'GB5X01NW'?");
    ASSERT_EQ(controls.page, 2) << (controls.messages.empty() ? "" : controls.messages.back());
    controls.points = {degrees(-32.47, 60.92)};
    manager.SaveMetrics();
    manager.SaveAttributes();
    ASSERT_TRUE(controls.messages.empty()) << controls.messages.front();
    const TMUHistoryItem* record = nullptr;
    for (const auto& set : manager.History())
        for (const auto& object : set->children)
            for (const auto& r : object->children)
                if (r->id == manager.NewestRecordId()) record = r.get();
    ASSERT_NE(record, nullptr);
    // Unlike the two buoys before it, this one is recorded in the data set of the chart named on
    // the notice page.
    EXPECT_EQ(CellNameOf(record->id), "GB5X01NW");
    EXPECT_EQ(record->source, "NM 12/26  " + agency + "\\GB5X01NW");

    // A light on the screen, deleted: it stays drawn, crossed out.
    std::optional<ObjectIdentifier> light;
    GeoPoint lightAt{};
    {
        chartengine::ChartDatabasePtr db;
        ASSERT_EQ(rig.manager.GetBaseByName("Library", &db, nullptr), com::S_OK);
        chartengine::ObjectSelection sel;
        sel.classes = std::set<std::int32_t>{75};
        db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
            const auto p = o.pointGeometry();
            // Returning true goes on to the next light. The accepted one has a position at least
            // 20 pixels inside the 640 by 480 picture, so the 10 pixels examined around it are all
            // visible, and it belongs to GB5X01NW, so that rejecting that data set brings it back.
            if (!p || !QRect(20, 20, 600, 440).contains(pixelOf(*p)) || chartengine::DataSetKeyName(chartengine::DataSetKeyOf(*db->GetObjectIdentifier(o.id))) != "GB5X01NW")
                return true;
            light = db->GetObjectIdentifier(o.id);
            lightAt = *p;
            return false;
        });
    }
    ASSERT_TRUE(light) << "a light of GB5X01NW in the picture";
    manager.SelectDataSet("Library", *light);
    manager.DeleteSelectedObject();
    ASSERT_TRUE(controls.messages.empty()) << controls.messages.front();

    // The notice add centred the view on its chart: back to the same place and scale.
    ASSERT_TRUE(showSettled()) << rig.log();
    const QImage updated = rig.picture();
    EXPECT_TRUE(changedAround(untouched, updated, pixelOf(added))) << "the new buoy and its mark";
    EXPECT_TRUE(changedAround(untouched, updated, pixelOf(lightAt))) << "the deletion mark over the light";
    levels.clear();
    (void)rig.view->QueryCells(&levels, false, &beyond);
    EXPECT_TRUE(levels.empty()) << "the local additions' data set is no chart";
    EXPECT_EQ(rig.view->GetChartScaleAt(&beyond), scaleBeyond);
    // Nor a chart of the legend at the new buoy: listed there, unofficial, it would raise "Refer to paper charts".
    std::vector<TMapLegendData> legend;
    ASSERT_TRUE(rig.view->GetLegendData(&legend, &added));
    // The cell must be listed first: on an empty legend the loop after this would pass without
    // checking anything.
    EXPECT_TRUE(std::any_of(legend.begin(), legend.end(), [](const TMapLegendData& d) { return d.dataSet == "GB5X01NW"; }));
    for (const TMapLegendData& d : legend) EXPECT_NE(d.dataSet, chartengine::kScaleIndependentDataSet);

    // The database reopened (as after a restart) and a new manager on it: the same history and picture.
    const auto historyTexts = [](const FakeControls& c) {
        // Parent and text of every node. Parents are plain indices, so two trees filled in the
        // same order from the same data compare equal even though they belong to different
        // controls.
        std::vector<std::pair<int, std::string>> out;
        for (const auto& n : c.nodes) out.emplace_back(n.parent, n.text);
        return out;
    };
    // Refills the first manager's tree from the database, so that both histories are built in the
    // same way before they are compared.
    manager.FillDataSets();
    const auto history = historyTexts(controls);
    ASSERT_FALSE(history.empty());
    ASSERT_EQ(rig.manager.ReloadBase("Library"), com::S_OK);
    FakeControls reopenedControls;
    MUManager reopened(&rig.manager);
    reopenedControls.manager = &reopened;
    reopened.AttachControls(&reopenedControls, testsupport::defaultCatalogue().string());
    reopened.FillDataSets();
    ASSERT_EQ(reopenedControls.CurrentDataSet(), "Library");
    EXPECT_EQ(historyTexts(reopenedControls), history);
    ASSERT_TRUE(showSettled()) << rig.log();
    EXPECT_TRUE(rig.picture() == updated) << "the marks as before the database was reopened";

    // Rejected through the new manager: nothing of the old one's state is needed.
    for (const char* set : {"GB5X01NW", "Extrascl"}) {
        // Searched in the new controls and anew for each set, since node numbers from the first
        // manager's tree mean nothing here.
        const int node = reopenedControls.nodeWithText(set);
        ASSERT_GE(node, 0) << set;
        reopenedControls.SelectHistoryNode(node);
        reopened.RejectSelected();
    }
    EXPECT_TRUE(reopenedControls.nodes.empty());
    ASSERT_TRUE(showSettled()) << rig.log();
    EXPECT_TRUE(rig.picture() == untouched) << "the untouched chart again";
}

// The metrics grid's keys, mouse and cell editor: Insert, Down on the last row, Enter through latitude and
// longitude, Delete down to the least a line needs, the "*" row appending, a point geometry refusing all of it,
// and the masked editor handing the parser the layout of the coordinate texts.
TEST_F(ManualUpdateManagerTest, GridKeysMouseAndMaskedEditor)
{
    manager.reset();
    TFormMU form(&map);
    form.resize(1200, 420);
    form.SetCatalogueFile(testsupport::defaultCatalogue().string());
    form.MessageHookForTesting = [](const QString&, int) { return 6; };
    form.show();
    const GeoPoint a = degrees(-32.4, 60.8), b = degrees(-32.5, 60.9);
    // Puts the grid into a known state for one geometry kind. SelectRow, SelectCell and
    // IsRowComplete count points from 1, whereas rows of the grid widget count from 0:
    // SelectRow(1) is the widget's row 0, and SelectCell(3, 1, false) the item at (2, 1).
    const auto start = [&](int kind, std::vector<GeoPoint> points) {
        form.GeometryKindIndex = kind;
        form.MetricsPointsList = std::move(points);
        form.ShowPage(2);
        form.FillMetricsGrid();
        form.SelectRow(1);
    };
    const auto size = [&] { return form.MetricsPointsList.size(); };

    start(1, {a, b});
    EXPECT_TRUE(form.GridMUMetricsKeyDown(Qt::Key_Insert));
    ASSERT_EQ(size(), 3u);
    EXPECT_EQ(form.MetricsPointsList[0], GeoPoint{}) << "a zero point before the selected row";
    EXPECT_TRUE(form.GridMUMetrics->item(0, 1)->text().isEmpty());
    EXPECT_FALSE(form.IsRowComplete(1));
    form.GridMUMetricsKeyDown(Qt::Key_Insert);
    EXPECT_EQ(size(), 3u) << "nothing is inserted while the new row is unfinished";
    // Delete takes the row; a line keeps its last two points.
    form.GridMUMetrics->setCurrentCell(0, 0);
    form.GridMUMetricsKeyDown(Qt::Key_Delete);
    EXPECT_EQ(form.MetricsPointsList, (std::vector<GeoPoint>{a, b}));
    form.SelectRow(1);
    // With two points left the key does nothing, since a line needs both.
    form.GridMUMetricsKeyDown(Qt::Key_Delete);
    EXPECT_EQ(size(), 2u);

    // Down on the last row appends and opens the latitude editor; Enter goes on to the longitude, then to a new
    // point after the typed one.
    form.SelectRow(2);
    EXPECT_TRUE(form.GridMUMetricsKeyDown(Qt::Key_Down));
    ASSERT_EQ(size(), 3u);
    EXPECT_EQ(form.GridMUMetrics->currentRow(), 2);
    EXPECT_EQ(form.GridMUMetrics->currentColumn(), 1);
    // Writes the text into the item as a finished cell editor would. The Return key below then
    // acts on the current cell, which is set again to the column just typed.
    form.GridMUMetrics->item(2, 1)->setText(QString::fromStdString(FormatLatitude(deg2nrm(-32.45))));
    form.SelectCell(3, 1, false);
    EXPECT_TRUE(form.GridMUMetricsKeyDown(Qt::Key_Return));
    EXPECT_EQ(form.GridMUMetrics->currentColumn(), 2);
    form.GridMUMetrics->item(2, 2)->setText(QString::fromStdString(FormatLongitude(deg2nrm(60.85))));
    form.SelectCell(3, 2, false);
    EXPECT_TRUE(form.GridMUMetricsKeyDown(Qt::Key_Return));
    ASSERT_EQ(size(), 4u);
    // Expected through format and parse, not as deg2nrm(-32.45), because the position passed
    // through text with thousandths of a minute and took on the parser's bias.
    EXPECT_EQ(form.MetricsPointsList[2].y, ParseLatitude(FormatLatitude(deg2nrm(-32.45))));
    EXPECT_EQ(form.MetricsPointsList[2].x, ParseLongitude(FormatLongitude(deg2nrm(60.85))));
    // The "*" row appends too (after the unfinished row is given a position).
    form.MetricsPointsList.back() = b;
    // The list was changed behind the grid's back. Without this refill the last row would still
    // show the unfinished point.
    form.FillMetricsGrid();
    form.SelectRow(4);
    // Four points fill rows 1 to 4, so row 5 is the "*" row. For the single point further down it
    // is row 2.
    form.GridMUMetricsMouseDown(5, 1);
    EXPECT_EQ(size(), 5u);

    // A point has nothing to insert, append or delete.
    start(0, {a});
    for (const int key : {Qt::Key_Insert, Qt::Key_Down, Qt::Key_Delete}) form.GridMUMetricsKeyDown(key);
    form.GridMUMetricsMouseDown(2, 1);
    EXPECT_EQ(form.MetricsPointsList, std::vector<GeoPoint>{a});

    // The cell editors carry the coordinate masks; what they hand back parses.
    struct MaskCase {
        int column;
        const char* typed;
        double degrees;
    };
    const MaskCase masks[] = {{1, " 59\u00b0 30.500' n", 59 + 30.5 / 60 + 8e-6}, {2, "060\u00b0 54.500' e", 60 + 54.5 / 60 + 8e-6}};
    for (const MaskCase& m : masks) {
        QStyleOptionViewItem option;
        const QModelIndex index = form.GridMUMetrics->model()->index(0, m.column);
        // Asks the delegate for the editor directly, as the view would on a double click. The
        // unique_ptr deletes it at the end of the round, which also takes it off the viewport, its
        // parent.
        std::unique_ptr<QWidget> editor(form.GridMUMetrics->itemDelegate()->createEditor(form.GridMUMetrics->viewport(), option, index));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->inputMask().isEmpty());
        edit->setText(QString::fromUtf8(m.typed));
        // displayText keeps the mask's separators and blanks. text() would strip the blanks, and
        // the leading one of " 59" is part of the fixed layout the parser reads.
        const std::string text = edit->displayText().toStdString();
        EXPECT_EQ(m.column == 1 ? ParseLatitude(text) : ParseLongitude(text), deg2nrm(m.degrees)) << text;
    }
    form.hide();
}
