// The chart object inspector on a picked buoy of GB5X01NW and beside the manual-update window, the picture
// window's sizes, and the database-status export window (one export at a time, the failure message).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/catalogue/WindowPlacement.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/catalogue/TCm93Update.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/catalogue/TdlgDBexport.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/common/DangerRecords.h"
#include "platform/com/Guid.h"
#include "platform/geodesy/Geodesy.h"

#include <condition_variable>
#include <mutex>

using namespace orveld;
using namespace orveld::catalogue;

namespace {

// Stands in for the synchronisation link that the update window reaches through planningLinks().
// It takes no copied data, accepts a request for chart work, and counts in ended how often the
// chart work is ended, which the update window's test expects once for each hide.
struct FakeSyncLink final : ChartSyncLink {
    int ended = 0;
    bool HandleCopyData(std::uint32_t, std::string_view, const os::CopyDataSender&) override { return false; }
    bool RequestChartWork(int) override { return true; }
    void EndChartWork() override { ++ended; }
};

TEST(TCM93InspectorTest, ShowsAPickedBuoyAndItsPosition)
{
    const auto buoy = testsupport::gbObject(29175301);
    ASSERT_TRUE(buoy);
    const std::uint32_t handle = ChartDatabaseHandle(testsupport::libraryDatabase());
    ChartObjectRef ref;
    ref.Database = handle;
    std::copy(buoy->begin(), buoy->end(), ref.ObjectId.begin());
    ChartObjectRef unknown;   // a released or foreign database is left out
    unknown.Database = 999999;

    TCM93Inspector inspector;
    std::vector<std::string> highlighted;
    std::vector<std::string> asked;
    inspector.highlight = [&](const std::string& g) { highlighted.push_back(g); };
    // The position goes out in normalised angle units, longitude first, and the return value tells
    // whether it is known: 1 here, 0 in the later stub, where the caption must stay. The asked
    // list proves that the fill asks for the metrics once, and only for the object that could be
    // resolved.
    inspector.objectMetrics = [&](const std::string& g, GeoPoint* p, std::uint32_t* kind) {
        asked.push_back(g);
        *p = GeoPoint{deg2nrm(60.9130003), deg2nrm(-32.4790739)};
        *kind = 1;
        return 1;
    };
    // The unresolvable reference is put first on purpose: it has to be skipped without stopping
    // the reading of the ones behind it, so exactly one top-level item is left.
    ASSERT_TRUE(inspector.SetInfo(com::Variant::fromBytes(ChartObjectRefsToBytes({unknown, ref}))));
    ASSERT_EQ(inspector.XObjectInspector1->topLevelItemCount(), 1);
    QTreeWidgetItem* item = inspector.XObjectInspector1->topLevelItem(0);
    EXPECT_EQ(item->text(0).toStdString(), "Buoy, lateral (BOYLAT)");
    bool catlam = false;
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == QStringLiteral("Category of lateral mark")) catlam = true;
    EXPECT_TRUE(catlam);
    const std::string guid = com::Guid::fromBytes(buoy->data()).toString();
    EXPECT_EQ(asked, std::vector<std::string>{guid});
    EXPECT_TRUE(highlighted.empty());   // the pick highlighted it itself
    // The caption gives latitude before longitude, in degrees and decimal minutes: 0.4790739 * 60
    // = 28.744 and 0.9130003 * 60 = 54.780. The degree sign is the single byte B0 in Latin-1, so
    // the title is converted to Latin-1 and not to UTF-8 before the comparison.
    EXPECT_EQ(inspector.windowTitle().toLatin1().toStdString(), "Selected object at   32\xB0 28.744' S   060\xB0 54.780' E");

    // A selection by the operator highlights; an unknown position keeps the caption.
    inspector.objectMetrics = [](const std::string&, GeoPoint*, std::uint32_t*) { return 0; };
    inspector.XObjectInspector1SelectObject(guid);
    EXPECT_EQ(highlighted, std::vector<std::string>{guid});
    EXPECT_TRUE(inspector.windowTitle().startsWith(QStringLiteral("Selected object at")));
    inspector.show();
    inspector.hide();
    EXPECT_EQ(highlighted.back(), "");   // hiding clears the highlight

    // SetInfo answers false in two cases: when no reference of the list can be resolved, and when
    // the variant does not hold bytes at all.
    EXPECT_FALSE(inspector.SetInfo(com::Variant::fromBytes(ChartObjectRefsToBytes({unknown}))));
    EXPECT_FALSE(inspector.SetInfo(com::Variant::fromInt32(3)));
}

// The chart pick fills the inspector and selects the first object without highlighting it. A click on that
// object must still choose it, as it chooses the manual-update window's object: before, only a change of the
// selection did, so the first object could not be chosen at all (seen under the demonstration: "There is no
// selected object!" after clicking it). A click on the object already chosen does not highlight it again.
TEST(TCM93InspectorTest, AClickChoosesAnObjectThoughItIsTheOneSelectedAtTheFill)
{
    const auto port = testsupport::gbObject(29175301);
    const auto starboard = testsupport::gbObject(29175553);
    ASSERT_TRUE(port && starboard);
    const std::uint32_t handle = ChartDatabaseHandle(testsupport::libraryDatabase());
    std::vector<ChartObjectRef> refs(2);
    refs[0].Database = refs[1].Database = handle;
    std::copy(port->begin(), port->end(), refs[0].ObjectId.begin());
    std::copy(starboard->begin(), starboard->end(), refs[1].ObjectId.begin());
    const std::string portGuid = com::Guid::fromBytes(port->data()).toString();
    const std::string starboardGuid = com::Guid::fromBytes(starboard->data()).toString();

    // One sequence of clicks and the identifiers that highlight must receive for it, in order. A
    // repeated click adds nothing, so {0, 0} expects one entry, while {1, 0} expects the starboard
    // buoy and then the port buoy.
    struct Case {
        const char* what;
        std::vector<int> clicks;   // top-level rows clicked in turn, -1: a label/value row under the first object
        std::vector<std::string> highlighted;
    };
    const Case cases[] = {
        {"the first object, selected at the fill", {0}, {portGuid}},
        {"one of its label/value rows", {-1}, {portGuid}},
        {"the first object twice", {0, 0}, {portGuid}},
        {"the second, then the first", {1, 0}, {starboardGuid, portGuid}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh inspector, because the object already chosen is remembered and
        // would swallow a click of the next case.
        TCM93Inspector inspector;
        std::vector<std::string> highlighted;
        inspector.highlight = [&](const std::string& g) { highlighted.push_back(g); };
        inspector.objectMetrics = [](const std::string&, GeoPoint*, std::uint32_t*) { return 0; };
        ASSERT_TRUE(inspector.SetInfo(com::Variant::fromBytes(ChartObjectRefsToBytes(refs))));
        ASSERT_EQ(inspector.XObjectInspector1->topLevelItemCount(), 2);
        EXPECT_TRUE(highlighted.empty()) << "the fill highlights nothing";
        for (int row : c.clicks) {
            // Row -1 is turned into the first child of the first object. Choosing a label/value
            // row has to highlight the object it belongs to.
            QTreeWidgetItem* top = inspector.XObjectInspector1->topLevelItem(row < 0 ? 0 : row);
            QTreeWidgetItem* item = row < 0 ? top->child(0) : top;
            ASSERT_NE(item, nullptr);
            // A click makes the item current first, then reports the click, as the list does.
            inspector.XObjectInspector1->setCurrentItem(item);
            // For the first object the call above changes no selection, since the fill already
            // selected it, so only this signal can choose it. For the second object both the
            // change of selection and the click arrive, and still one highlight is expected.
            emit inspector.XObjectInspector1->itemClicked(item, 0);
        }
        EXPECT_EQ(highlighted, c.highlighted);
    }
}

// Shown while the manual-update window is open, the inspector stands above it instead of covering it; that window
// is a class of the catalogue's own namespace and is found by its own name.
TEST(TCM93InspectorTest, StandsAboveTheShownManualUpdateWindow)
{
    TFormMU updates;   // without a chart manager: shown empty
    // The hook answers each message with 1 in place of a message box, so the test cannot stop at a
    // modal window when the form is shown.
    updates.MessageHookForTesting = [](const QString&, int) { return 1; };   // no object catalogue in this folder
    EXPECT_EQ(ProgramWindow("TFormMU"), &updates);
    updates.resize(900, 314);
    updates.show();
    TCM93Inspector inspector;
    inspector.move(10, 700);
    inspector.show();
    // The inspector moves up by the height of the other window: 700 - 314 = 386.
    EXPECT_EQ(inspector.pos().y(), 700 - 314);
    inspector.hide();
    updates.hide();
    // The first show left the inspector at 386, so it is put back to 700 before the second one.
    // Otherwise the check below could not tell an unmoved window from one moved earlier.
    inspector.move(10, 700);
    inspector.show();
    EXPECT_EQ(inspector.pos().y(), 700) << "nothing to stand above";
}

// Kinds 0 and 1 are captioned with the position of the object, kinds 2 and 3 with its center.
// Comparing rfind(text, 0) with 0 is a test for a leading text. The point is built longitude
// first, yet the caption starts with the latitude: 59.5 gives 59 degrees 30.000' N.
TEST(TCM93InspectorTest, CaptionsByGeometryKind)
{
    const GeoPoint at{deg2nrm(21.5), deg2nrm(59.5)};
    EXPECT_EQ(TCM93Inspector::SelectionCaption(at, 0).rfind("Selected object at  ", 0), 0u);
    EXPECT_EQ(TCM93Inspector::SelectionCaption(at, 1).rfind("Selected object at  ", 0), 0u);
    EXPECT_EQ(TCM93Inspector::SelectionCaption(at, 2).rfind("Selected object center at  ", 0), 0u);
    EXPECT_EQ(TCM93Inspector::SelectionCaption(at, 3), "Selected object center at   59\xB0 30.000' N   021\xB0 30.000' E");
}

TEST(TObjPicTest, SizesFollowThePicture)
{
    // The expected widths follow a picture 500 high plus 12 for the frame: 1000x500 gives 1000 +
    // 12, 500x1000 gives 250 + 12, and 640x480 gives 666.67 + 12, rounded to 679. A height of zero
    // has no ratio, and the width falls back to 500 + 12.
    struct Case {
        int w, h, width;
    } cases[] = {{1000, 500, 1012}, {500, 1000, 262}, {640, 480, 679}, {300, 0, 512}, {0, 0, 512}};
    for (const auto& c : cases) EXPECT_EQ(TObjPic::ShownWidth(c.w, c.h), c.width) << c.w << "x" << c.h;

    TObjPic pic;
    QPixmap picture(1000, 500);
    picture.fill(Qt::darkBlue);
    pic.setPicture(picture);
    pic.show();
    // Pending resize and layout events have to be delivered before the sizes are read. The height
    // of 537 is the 500 of the picture plus 37, the same 37 that the zoom check below adds.
    QCoreApplication::processEvents();
    EXPECT_EQ(pic.height(), 537);
    EXPECT_EQ(pic.width(), 1012);
    EXPECT_EQ(pic.x(), 0);
    pic.resize(pic.width(), 901);   // "+" above 900 does nothing
    pic.Button1Click();
    EXPECT_EQ(pic.height(), 901);
    pic.resize(pic.width(), 199);   // "-" below 200 does nothing
    pic.Button2Click();
    EXPECT_EQ(pic.height(), 199);
    // The window goes back to its opening size, and the events are run so that Image1 has its
    // final height before it is read. The zoom is worked out from the image and not from the
    // window: an image 500 high gives 500 * 1.2 + 37 = 637.
    pic.resize(1012, 537);
    QCoreApplication::processEvents();
    const int imageHeight = pic.Image1->height();
    pic.Button1Click();
    EXPECT_EQ(pic.height(), static_cast<int>(std::lround(imageHeight * 1.2 + 37)));
    // However small the picture gets, the window must stay wide enough for its row of buttons.
    EXPECT_GE(pic.width(), pic.minimumButtonsWidth());

    // Removing the link asks first.
    int removed = 0;
    bool answer = false;
    pic.removeLink = [&] { ++removed; };
    // The answer is captured by reference, so one hook serves both clicks. After a refusal nothing
    // is removed and the window stays open; after consent the link is removed once and the window
    // closes.
    pic.confirmRemovalForTesting = [&] { return answer; };
    pic.ButtonRemovePicClick();
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(pic.isVisible());
    answer = true;
    pic.ButtonRemovePicClick();
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(pic.isVisible());
}

TEST(TdlgDBexportTest, OneExportAtATimeAndItsFailureMessage)
{
    TdlgDBexport dialog;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int exports = 0;
    std::filesystem::path target;
    // The stub blocks until release is set, which keeps the first export running for certain when
    // the second StartExport comes. StartExport therefore has to return while the export is still
    // at work; if it waited for the result, release would never be set and the test would hang.
    dialog.exportStatus = [&](const std::filesystem::path& p) {
        std::unique_lock lock(m);
        ++exports;
        target = p;
        // Waiting gives up the mutex, so the test can take it to set release. The predicate covers
        // both a spurious wake-up and a release set before the wait began.
        cv.wait(lock, [&] { return release; });
        return static_cast<com::HRESULT>(0x80004005u);
    };
    std::vector<std::string> messages;
    dialog.showFailure = [&](const std::string& text) { messages.push_back(text); };
    dialog.StartExport();
    EXPECT_TRUE(dialog.isVisible());
    dialog.StartExport();   // ignored while the first runs
    {
        // The flag is changed under the mutex so that the waiting export cannot miss it. The
        // braces end the lock before the notification, so the woken thread need not wait for the
        // mutex again.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // The results are read without the mutex from here on. That is allowed only because this call
    // returns after the export has ended and its failure message has been delivered.
    dialog.WaitForExport();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(target.filename(), "DBstatus.dix");
    EXPECT_EQ(target.parent_path().filename(), "Data");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{"Database Status Export failed! (HR=0x80004005)"});

    dialog.exportStatus = [](const std::filesystem::path&) { return com::S_OK; };
    dialog.StartExport();
    dialog.WaitForExport();
    EXPECT_EQ(messages.size(), 1u);   // a success says nothing
}

TEST(TCm93UpdateTest, CaptionCellsMessagesAndAnswers)
{
    EXPECT_EQ(TCm93Update::Caption(""), "C-Map CM93/3 update (send email update orders to not set)");
    EXPECT_EQ(TCm93Update::Caption("orders@example.org"), "C-Map CM93/3 update (send email update orders to orders@example.org)");

    TCm93Update window;
    std::vector<std::string> reloaded;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> went;
    // The hooks are set before show(), because showing the window fills the database list, chooses
    // the first entry and reads its cells.
    window.openDatabaseNames = [] { return std::vector<std::string>{"(S57 Library)", "World"}; };
    // "World" is listed but cannot be opened here, so its entry must not depend on an open
    // database.
    window.openDatabase = [](const std::string& name) { return name == "(S57 Library)" ? testsupport::libraryDatabase() : nullptr; };
    window.reloadDatabase = [&](const std::string& name) { reloaded.push_back(name); };
    window.showMessage = [&](const std::string& c, const std::string& t) { messages.emplace_back(c, t); };
    window.goToObject = [&](const std::string& g) { went.push_back(g); };
    window.updateAddress = [] { return std::string(); };
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), "C-Map CM93/3 update (send email update orders to not set)");
    EXPECT_EQ(window.databases->count(), 2);
    EXPECT_EQ(window.ChosenDatabase, "(S57 Library)");
    // The cell is looked up by name, so the test does not depend on the order of the rows, and
    // found shows that the row was there at all.
    bool found = false;
    for (int i = 0; i < window.cells->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = window.cells->topLevelItem(i);
        if (row->text(0) != QStringLiteral("AA500006")) continue;
        found = true;
        EXPECT_EQ(row->text(1).toStdString(), "1");
        EXPECT_EQ(row->text(2).toStdString(), "2");
    }
    EXPECT_TRUE(found);

    // A double-clicked cell goes to its coverage object.
    for (int i = 0; i < window.cells->topLevelItemCount(); ++i)
        if (window.cells->topLevelItem(i)->text(0) == QStringLiteral("GB5X01NW")) window.CellDoubleClicked(i);
    ASSERT_EQ(went.size(), 1u);
    EXPECT_TRUE(window.movedView);
    // The window hands over the identifier as text. Parsing it and reading the object back from
    // the library proves that it names a real object of the coverage class and not merely some
    // well-formed identifier.
    const auto guid = com::Guid::parse(went[0]);
    ASSERT_TRUE(guid);
    const auto object = testsupport::libraryDatabase()->GetObjectByIdentifier(guid->bytes());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->classCode, 302);   // M_COVR

    window.UpdatesPanelAX1Notify(1, "");
    window.UpdatesPanelAX1Notify(1, "New edition");
    window.UpdatesPanelAX1S57Updates(-1);   // nothing
    window.UpdatesPanelAX1S57Updates(static_cast<com::HRESULT>(0x80070005u));
    // Four notifications leave three messages: an empty remark becomes "No Remark", the given
    // remark is shown as it is, the result -1 is passed over although it is negative, and the
    // other failure code is shown in hexadecimal.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{"CMap Update", "No Remark"}));
    EXPECT_EQ(messages[1].second, "New edition");
    EXPECT_NE(messages[2].second.find("0x80070005"), std::string::npos);

    // The operator's modal result is mapped to the answer: 1 gives 0, 2 gives 1, 3 gives 2, and 0,
    // a dialog left without a choice, also gives 2. The value -7 lies outside these answers, so
    // finding it again proves that the answer was not written.
    struct Case {
        int state;
        const char* text;
        int modal;
        std::int32_t answer;
    } cases[] = {{2, "Error: x", 1, 0}, {8, "Error: x", 2, 1}, {2, "Error: x", 3, 2}, {2, "Error: x", 0, 2},
                 {1, "Error: x", 1, -7}, {2, "", 1, -7}};   // other states and empty texts are not asked
    for (const auto& c : cases) {
        window.askUpdate = [&](const std::string&) { return c.modal; };
        std::int32_t answer = -7;
        window.UpdatesPanelAX1S57UpdatesProgress(c.state, &answer, c.text, "AA500006");
        EXPECT_EQ(answer, c.answer) << c.state << " " << c.modal;
    }

    // Hiding reloads an S-57 database, and nothing else.
    FakeSyncLink sync;
    planningLinks().sync = &sync;
    window.hide();
    EXPECT_EQ(reloaded, std::vector<std::string>{"(S57 Library)"});
    window.ChosenDatabase = "World";
    window.show();
    // Showing the window chose the first database at the first opening, so the name is set again
    // before hide() reads it.
    window.ChosenDatabase = "World";
    window.hide();
    EXPECT_EQ(reloaded.size(), 1u);
    // Both hides end the chart work, also the one that reloads nothing.
    EXPECT_EQ(sync.ended, 2);
    // The shared links hold a plain pointer to the local sync, and window is destroyed after sync
    // because it was declared earlier. The links must be reset before the scope ends, or they
    // would point at a dead object.
    resetPlanningLinksForTesting();
    EXPECT_EQ(TCm93Update().ApplyUpdates("/nowhere"), com::E_UNEXPECTED);   // no database chosen
}

TEST(TSupplementaryDlgTest, NamesEnablingAndSwitching)
{
    // The database name is the text before the first bracket, with the blanks trimmed at both
    // ends. An entry that starts with a bracket has an empty name.
    struct NameCase {
        const char* entry;
        const char* name;
    } names[] = {{"(S63-GB) [5 cells]", "(S63-GB)"}, {"World", "World"}, {"  TestENC  [x] [y]", "TestENC"}, {"[only]", ""}};
    for (const auto& c : names) EXPECT_EQ(TSupplementaryDlg::DatabaseNameOf(c.entry), c.name) << c.entry;
    // Set 229 is off in S-52 mode and on outside it. Sets 185, 193 and 198 are off in S-52 mode
    // even with aio true, set 80 follows aio, and set 1 stays on in S-52 mode.
    struct EnableCase {
        std::int32_t set;
        bool s52, aio, enabled;
    } enables[] = {{229, true, false, false}, {229, false, false, true}, {185, true, true, false}, {193, true, true, false},
                   {198, true, true, false},  {80, false, false, false}, {80, false, true, true},  {1, true, false, true}};
    for (const auto& c : enables) EXPECT_EQ(TSupplementaryDlg::SetEnabled(c.set, c.s52, c.aio), c.enabled) << c.set;

    TSupplementaryDlg dialog;
    dialog.checkedChartSets = [] { return std::vector<std::string>{"(S63-GB) [suffix]", "World"}; };
    // The sets are asked for by the bare name, while the combo box keeps the whole entry with its
    // suffix. A database that returns no sets is left out of the box.
    dialog.readSets = [](const std::string& db) {
        std::vector<TMapSupplementaryData> sets;
        if (db == "(S63-GB)") {
            sets.push_back({db, "Tides", "", 183, 1});
            sets.push_back({db, "Piracy", "", 229, 0});
        }
        return sets;
    };
    std::vector<std::pair<std::int32_t, bool>> switched;
    bool answer = true;
    // The return value is the state the set really has after the switch, and the check box follows
    // it. With answer false, switching on therefore fails.
    dialog.switchSet = [&](const std::string& db, std::int32_t n, bool v) {
        EXPECT_EQ(db, "(S63-GB)");
        switched.emplace_back(n, v);
        return answer && v;
    };
    dialog.aioLoaded = [] { return false; };
    std::vector<bool> piracy;
    dialog.piracyWindow = [&](bool v) { piracy.push_back(v); };
    dialog.show();
    ASSERT_EQ(dialog.cmbDatabase->count(), 1);   // "World" holds no sets
    EXPECT_EQ(dialog.cmbDatabase->itemText(0).toStdString(), "(S63-GB) [suffix]");
    ASSERT_EQ(dialog.cklSuppData->count(), 2);
    EXPECT_EQ(dialog.cklSuppData->item(0)->checkState(), Qt::Checked);
    // Changing the check state in code raises the same change signal of the list as a click does.
    // It must lead to one switch of set 229 and to the opening of the piracy window.
    dialog.cklSuppData->item(1)->setCheckState(Qt::Checked);   // the operator's click on "Piracy"
    EXPECT_EQ(switched, (std::vector<std::pair<std::int32_t, bool>>{{229, true}}));
    EXPECT_EQ(piracy, std::vector<bool>{true});
    answer = false;   // a set that cannot be shown stays unchecked
    // The first set was filled in as checked, so it is unchecked first; setting the same state
    // again would raise no change and switchSet would not be called.
    dialog.cklSuppData->item(0)->setCheckState(Qt::Unchecked);
    dialog.cklSuppData->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.cklSuppData->item(0)->checkState(), Qt::Unchecked);
    dialog.S52Mode = true;
    dialog.cmbDatabaseChange();
    // Choosing the database again fills the list with the new mode in force, so the item is
    // fetched anew and not kept from before.
    EXPECT_FALSE(dialog.cklSuppData->item(1)->flags() & Qt::ItemIsEnabled);
    dialog.close();
    EXPECT_TRUE(dialog.DataSets.empty());
}

}  // namespace
