// The chart object inspector on a picked buoy of GB5X01NW, the picture window's sizes, and the database-status
// export window (one export at a time, the failure message).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/catalogue/TdlgDBexport.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/common/DangerRecords.h"
#include "platform/com/Guid.h"
#include "platform/geodesy/Geodesy.h"

#include <condition_variable>
#include <mutex>

using namespace orveld;
using namespace orveld::catalogue;

namespace {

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
    inspector.objectMetrics = [&](const std::string& g, GeoPoint* p, std::uint32_t* kind) {
        asked.push_back(g);
        *p = GeoPoint{deg2nrm(60.9130003), deg2nrm(-32.4790739)};
        *kind = 1;
        return 1;
    };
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
    EXPECT_EQ(inspector.windowTitle().toLatin1().toStdString(), "Selected object at   32\xB0 28.744' S   060\xB0 54.780' E");

    // A selection by the operator highlights; an unknown position keeps the caption.
    inspector.objectMetrics = [](const std::string&, GeoPoint*, std::uint32_t*) { return 0; };
    inspector.XObjectInspector1SelectObject(guid);
    EXPECT_EQ(highlighted, std::vector<std::string>{guid});
    EXPECT_TRUE(inspector.windowTitle().startsWith(QStringLiteral("Selected object at")));
    inspector.show();
    inspector.hide();
    EXPECT_EQ(highlighted.back(), "");   // hiding clears the highlight

    EXPECT_FALSE(inspector.SetInfo(com::Variant::fromBytes(ChartObjectRefsToBytes({unknown}))));
    EXPECT_FALSE(inspector.SetInfo(com::Variant::fromInt32(3)));
}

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
    struct Case {
        int w, h, width;
    } cases[] = {{1000, 500, 1012}, {500, 1000, 262}, {640, 480, 679}, {300, 0, 512}, {0, 0, 512}};
    for (const auto& c : cases) EXPECT_EQ(TObjPic::ShownWidth(c.w, c.h), c.width) << c.w << "x" << c.h;

    TObjPic pic;
    QPixmap picture(1000, 500);
    picture.fill(Qt::darkBlue);
    pic.setPicture(picture);
    pic.show();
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
    pic.resize(1012, 537);
    QCoreApplication::processEvents();
    const int imageHeight = pic.Image1->height();
    pic.Button1Click();
    EXPECT_EQ(pic.height(), static_cast<int>(std::lround(imageHeight * 1.2 + 37)));
    EXPECT_GE(pic.width(), pic.minimumButtonsWidth());

    // Removing the link asks first.
    int removed = 0;
    bool answer = false;
    pic.removeLink = [&] { ++removed; };
    pic.confirmRemoval = [&] { return answer; };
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
    dialog.exportStatus = [&](const std::filesystem::path& p) {
        std::unique_lock lock(m);
        ++exports;
        target = p;
        cv.wait(lock, [&] { return release; });
        return static_cast<com::HRESULT>(0x80004005u);
    };
    std::vector<std::string> messages;
    dialog.showFailure = [&](const std::string& text) { messages.push_back(text); };
    dialog.StartExport();
    EXPECT_TRUE(dialog.isVisible());
    dialog.StartExport();   // ignored while the first runs
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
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

}  // namespace
