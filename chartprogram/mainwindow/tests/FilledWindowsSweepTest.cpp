// The windows with tables as a user fills them, with the installation's english.lng: the route editor with a
// route of several legs, the bearing list with rows and the calculator's LOP page with lines placed. In each,
// every column heading must name what its cells hold (a table per window: heading -> the form of its cells:
// position, course, distance, speed, time ...), and on a 1920 x 1080 screen the window is looked over by
// testing::WindowSweep as the whole-program sweep does.
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/tools/TBrgList.h"
#include "chartprogram/tools/TMarCalc.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/TextCodec.h"
#include "testing/WindowSweep.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;

// ---- the form of a cell -------------------------------------------------------------------------------------

struct CellForm {
    const char* name;
    const char* pattern;   // the whole cell, blanks around it left out
};

constexpr CellForm kInteger{"a number", R"(\d+)"};
constexpr CellForm kLatitude{"a latitude", R"(\d{1,2}° ?\d{2}\.\d{3}' ?[NS])"};
constexpr CellForm kLongitude{"a longitude", R"(\d{3}° ?\d{2}\.\d{3}' ?[EW])"};
constexpr CellForm kCourse{"a course", R"(\d{3}\.\d ?°)"};
constexpr CellForm kDistance{"a distance", R"(\d+\.\d+ NM)"};
constexpr CellForm kSpeed{"a speed", R"(\d+\.\d+ kn)"};
constexpr CellForm kRateOfTurn{"a rate of turn", R"(\d+°/min)"};
constexpr CellForm kMinutes{"minutes", R"(\d+ min)"};
// Day and time of day ("17.  10:30", "17/12 10:30") or the time of day alone.
constexpr CellForm kTime{"a time", R"((\d{2}(\.  |/\d{2} ))?\d{2}:\d{2})"};
constexpr CellForm kAge{"an age", R"(\d+:\d{2})"};
constexpr CellForm kCourseOrDistance{"a course or a distance", R"(\d{3}\.\d ?°|\d+\.\d+ NM)"};
constexpr CellForm kMark{"a mark", R"(X|\*)"};
constexpr CellForm kAnyText{"any text", R"(.*)"};

struct Heading {
    const char* text;   // as the language file gives it
    CellForm form;
};

// A table's columns as the window shows them: the heading's text and the texts of its cells.
struct Column {
    QString heading;
    std::vector<QString> cells;
};

// Every heading must be one the table knows and every cell under it (other than empty and "---", the marks of
// no value) of the form that heading names.
std::vector<std::string> headingFaults(const std::string& window, const std::vector<Column>& columns, const std::vector<Heading>& table) {
    std::vector<std::string> faults;
    for (const Column& c : columns) {
        const std::string heading = c.heading.trimmed().toStdString();
        const Heading* known = nullptr;
        for (const Heading& h : table)
            if (heading == h.text) known = &h;
        if (!known) {
            faults.push_back(window + ": the heading \"" + heading + "\" names nothing the table knows");
            continue;
        }
        const QRegularExpression form(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(known->form.pattern)));
        for (const QString& cell : c.cells) {
            const QString text = cell.trimmed();
            if (text.isEmpty() || text == QStringLiteral("---")) continue;
            if (!form.match(text).hasMatch())
                faults.push_back(window + ": under \"" + heading + "\" (" + known->form.name + ") stands \"" + text.toStdString() + "\"");
        }
    }
    return faults;
}

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += "\n  " + s;
    return out;
}

// The check itself: a distance under a latitude heading and an unknown heading are found, the marks of no
// value are not.
TEST(HeadingCheck, FindsAValueUnderAnotherThingsHeading) {
    const std::vector<Heading> table{{"Lat.", kLatitude}, {"Dist", kDistance}};
    const std::vector<Column> columns{
        {QStringLiteral("Lat."), {QString::fromUtf8(" 59° 30.000' N"), QStringLiteral("21.4 NM")}},
        {QStringLiteral("Dist"), {QStringLiteral("21.4 NM"), QStringLiteral("---"), QString()}},
        {QStringLiteral("Lon"), {QString::fromUtf8("010° 30.000' E")}},
    };
    const std::vector<std::string> faults = headingFaults("T", columns, table);
    ASSERT_EQ(faults.size(), 2u) << lines(faults);
    EXPECT_EQ(faults[0], "T: under \"Lat.\" (a latitude) stands \"21.4 NM\"");
    EXPECT_EQ(faults[1], "T: the heading \"Lon\" names nothing the table knows");
}

// ---- the windows filled -------------------------------------------------------------------------------------

const std::vector<Heading> kRouteEditorHeadings{
    {"wp", kInteger},        {"GC", kAnyText},      {"Lat.", kLatitude},   {"Lon.", kLongitude},  {"Dist", kDistance},
    {"Course", kCourse},     {"Speed", kSpeed},     {"XTD", kDistance},    {"Radius", kDistance}, {"ROT", kRateOfTurn},
    {"ETA", kTime},          {"Delay", kMinutes},   {"Remarks", kAnyText}, {"", kInteger},   // the icon code, 2 pixels wide
};
const std::vector<Heading> kBearingListHeadings{
    {"", kAnyText}, {"Note", kAnyText}, {"Time", kTime}, {"Brg.", kCourse}, {"LOP", kMark},
};
const std::vector<Heading> kLopPageHeadings{
    {"Set", kMark}, {"Show", kAnyText}, {"Value", kCourseOrDistance}, {"Time", kTime}, {"Age", kAge}, {"Text", kAnyText},
};

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

class FilledWindowsSweepTest : public ProgramWindowsTest {
protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        home.writeFile("english.lng", readFile(std::filesystem::path(ORVELD_DEFAULT_DATA) / "english.lng"));
        form->setGeometry(screen.intersected(QRect(0, 0, 1920, 1080)));
        form->show();
        startUp(*form);
    }
    void TearDown() override {
        resetLopSlotsForTesting();
        ProgramWindowsTest::TearDown();
    }

    static void ownShipAt(GeoPoint p) {
        mainWindowState().own.OwnShipPos = p;
        overlayContext().in.own.OwnShipPos = p;
    }

    // Looked over as the whole-program sweep looks, where the screen is the bridge's.
    void sweepOnBridgeScreen(QWidget* w, const std::string& name) {
        if (screen.width() < 1920 || screen.height() < 1080) return;
        form->LayoutPanels();
        QApplication::processEvents();
        sweep.check(w, name, "day", false);
    }

    QRect screen = QGuiApplication::primaryScreen()->geometry();
    testing::WindowSweep sweep{screen, {testing::kToolWindowCloseCross}};
};

TEST_F(FilledWindowsSweepTest, TheRouteEditorWithARouteOfSeveralLegs) {
    R_typ* route = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01040.000,E", "5950.000,N,01020.000,E", "6000.000,N,01030.000,E"});
    ASSERT_NE(route, nullptr);
    route->wp[2].delay = 15;
    form->routeEditing()->btnRouteCalc->trigger();
    QWidget* editor = windows["TWpDlg"].get();
    ASSERT_TRUE(editor->isVisible());
    WpDlgModel& ed = wpDlgModel();
    ASSERT_TRUE(ed.FillGrid(true));
    ASSERT_EQ(ed.RowCount(), 5);
    std::vector<Column> columns;
    for (int c = 0; c < kWpGridColumns; ++c) {
        Column col{os::toQString(ed.Cell(c, 0)), {}};
        for (int r = 1; r < ed.RowCount(); ++r) col.cells.push_back(os::toQString(ed.Cell(c, r)));
        columns.push_back(col);
    }
    // A route of several legs shows a value in each column that holds one.
    for (const int c : {2, 3, 4, 5, 6})
        EXPECT_FALSE(columns[static_cast<std::size_t>(c)].cells[1].trimmed().isEmpty()) << columns[static_cast<std::size_t>(c)].heading.toStdString();
    const std::vector<std::string> faults = headingFaults("route editor", columns, kRouteEditorHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepOnBridgeScreen(editor, "TWpDlg with a route");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
}

TEST_F(FilledWindowsSweepTest, TheBearingListWithRows) {
    TBrgList* list = NavBearingList();
    ASSERT_NE(list, nullptr);
    ownShipAt(deg(10.5, 59.5));
    for (const GeoPoint p : {deg(10.6, 59.55), deg(10.4, 59.45), deg(10.5, 59.6)}) {
        chartInputState().CursorPos = p;
        list->AddObservedBearing(1, 0);
    }
    list->NoteEdited(1, "Light Fl Y 4s", false);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->Grid->rowCount(), 3);
    std::vector<Column> columns;
    for (int c = 0; c < list->Grid->columnCount(); ++c) {
        const QTableWidgetItem* title = list->Grid->horizontalHeaderItem(c);
        Column col{title ? title->text() : QString(), {}};
        for (int r = 0; r < list->Grid->rowCount(); ++r)
            col.cells.push_back(list->Grid->item(r, c) ? list->Grid->item(r, c)->text() : QString());
        columns.push_back(col);
    }
    const std::vector<std::string> faults = headingFaults("bearing list", columns, kBearingListHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepOnBridgeScreen(list, "TBrgList with rows");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
}

TEST_F(FilledWindowsSweepTest, TheLopPageWithLinesPlaced) {
    TMarCalc* calc = NavCalculator();
    ASSERT_NE(calc, nullptr);
    ownShipAt(deg(10.5, 59.5));
    calc->show();
    calc->PageControl1->setCurrentWidget(calc->TabSheet2);
    // Two observed bearings and a range placed by hand: first click on the object, second on own ship.
    calc->AddObservedBearing(1, "", 0.4, 45.0f);
    calc->AddObservedBearing(2, "", 0.4, 300.0f);
    calc->lop.SetButtonClick(4, true, true);
    LopSlot& range = lopSlots().slot(3);
    range.anchor = range.second = deg(10.55, 59.52);
    lopSlots().LopEntryState = 10;
    range.second = deg(10.5, 59.5);
    calc->lop.ShowDrawingValue(range.second);
    calc->SetLopTimeFromAge(0);
    calc->OneSecond();
    calc->syncLopPage();
    const auto* heading = calc->TabSheet2->findChild<QLabel*>(QStringLiteral("txHeading"));
    ASSERT_NE(heading, nullptr);
    const QStringList words = heading->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), 6) << heading->text().toStdString();
    std::vector<Column> columns(6);
    for (int i = 0; i < 6; ++i) columns[static_cast<std::size_t>(i)].heading = words[i];
    for (std::size_t slot = 0; slot < 6; ++slot) {
        if (lopSlots().slot(static_cast<int>(slot)).empty()) continue;   // an empty slot's fields hold no value
        columns[0].cells.push_back(calc->btnLop[slot]->text());
        columns[1].cells.push_back(calc->ckLop[slot]->text());
        columns[2].cells.push_back(calc->pnVal[slot]->text());
        columns[3].cells.push_back(calc->edTime[slot]->text());
        columns[4].cells.push_back(calc->pnAge[slot]->text());
        columns[5].cells.push_back(calc->edText[slot]->text());
    }
    ASSERT_EQ(columns[2].cells.size(), 3u) << "two bearings and a range";
    EXPECT_FALSE(columns[2].cells[2].trimmed().isEmpty()) << "the range placed shows its value";
    const std::vector<std::string> faults = headingFaults("LOP page", columns, kLopPageHeadings);
    EXPECT_TRUE(faults.empty()) << lines(faults);
    sweepOnBridgeScreen(calc, "TMarCalc LOP page with lines");
    EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
}

}  // namespace
}  // namespace orveld
