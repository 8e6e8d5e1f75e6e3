// The information windows over their logic: what the controls show and what their handlers do.
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/tools/TPiracyInfo.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/TTideWin.h"

#include "platform/geodesy/Geodesy.h"
#include "chartprogram/common/UiColours.h"
#include "testing/TempProgramFolder.h"

#include <stdexcept>
#include <QtCore/QCoreApplication>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fstream>

namespace orveld {
namespace {

// Creates the parent folders first, because an ofstream does not create them and would fail
// silently here. The stream is a temporary, so the file is flushed and closed when the function
// returns and can be read at once.
void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Follows one window from an empty folder through taking, listing and exporting. The steps build
// on each other: the three files taken at the start are the rows that the later selections and
// exports use.
TEST(TScreenDlg, ListModeAndExport)
{
    testing::TempProgramFolder home;
    const std::filesystem::path screens = home.path() / "Screens";
    TScreenDlg dlg;
    dlg.ScreensFolder = [&] { return screens; };
    std::vector<std::pair<QString, QString>> messages;
    dlg.ShowMessage = [&](const QString& title, const QString& text) { messages.emplace_back(title, text); };
    int taken = 0;
    // Plays the program's part by putting a file in the folder the window lists. The counter
    // completes the name, so the first shot is 240101000001.jpg with the content "shot 1"; names
    // in order of capture and contents that differ let the checks below tell the files apart.
    dlg.TakeScreenshot = [&] {
        ++taken;
        write(screens / ("24010100000" + std::to_string(taken) + ".jpg"), "shot " + std::to_string(taken));
    };
    QString chosen;
    // Captures chosen by reference, so each later assignment decides what the next export dialog
    // answers.
    dlg.ChooseExportFile = [&](const QString&) { return chosen; };

    dlg.show();
    EXPECT_FALSE(dlg.ButtonList->isVisible()) << "no screenshot: only Take Screenshot and Close";
    EXPECT_EQ(dlg.ButtonScreenshot->text(), "Take Screenshot");
    for (int i = 0; i < 3; ++i) dlg.ButtonScreenshot->click();
    EXPECT_EQ(taken, 3);
    // A screenshot that cannot be saved is told; the window and the pictures taken stay.
    const auto take = dlg.TakeScreenshot;
    // The window has to catch this exception itself and pass its text to ShowMessage; if it
    // escaped the click handler, the test would end here.
    dlg.TakeScreenshot = [] { throw std::runtime_error("Screenshot not saved: the screen could not be read"); };
    dlg.ButtonScreenshot->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second, "Screenshot not saved: the screen could not be read");
    EXPECT_TRUE(dlg.isVisible());
    // Emptied so that the message counts further down begin with the first export.
    messages.clear();
    dlg.TakeScreenshot = take;
    // Still three rows: the failed attempt wrote no file and added no row.
    ASSERT_EQ(dlg.ListBoxScreens->count(), 3);
    EXPECT_TRUE(dlg.ButtonList->isVisible());
    EXPECT_EQ(dlg.ListBoxScreens->currentRow(), 2) << "the newest row current and selected";

    dlg.ButtonList->click();
    EXPECT_EQ(dlg.ButtonList->text(), "Hide List");
    EXPECT_EQ(dlg.ButtonScreenshot->text(), "Export");
    EXPECT_TRUE(dlg.ListBoxScreens->isVisible());
    EXPECT_TRUE(dlg.ButtonShowScreen->isEnabled()) << "one row selected";

    dlg.ListBoxScreens->selectAll();
    EXPECT_FALSE(dlg.ButtonShowScreen->isEnabled()) << "several rows: no Show";
    const std::filesystem::path out = home.path() / "out";
    std::filesystem::create_directories(out);
    // With several rows selected only the folder of the chosen path counts. The files keep their
    // own names in it, which is why a.jpg must not exist afterwards.
    chosen = QString::fromStdString((out / "a.jpg").string());
    dlg.ButtonScreenshot->click();
    EXPECT_TRUE(std::filesystem::exists(out / "240101000001.jpg"));
    EXPECT_TRUE(std::filesystem::exists(out / "240101000003.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out / "a.jpg"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Orveld");
    EXPECT_EQ(messages[0].second, "3 screenshots successfully exported.");

    dlg.ListBoxScreens->clearSelection();
    EXPECT_FALSE(dlg.ButtonScreenshot->isEnabled()) << "nothing selected: no Export";
    dlg.ListBoxScreens->item(1)->setSelected(true);
    // The Select flag moves the current row without dropping the selection made just before, so
    // row 1 is both current and the only one selected.
    dlg.ListBoxScreens->setCurrentRow(1, QItemSelectionModel::Select);
    dlg.ButtonScreenshot->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].second, "Screenshot successfully exported.");
    // A single export uses the chosen name itself. Row 1 is the second file, so a.jpg must hold
    // "shot 2"; reading the content shows that the right row was copied, not just that a file
    // appeared.
    std::ifstream in(out / "a.jpg");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "shot 2");

    chosen.clear();
    dlg.ButtonScreenshot->click();
    EXPECT_EQ(messages.size(), 2u) << "a cancelled dialog exports nothing";
    dlg.hide();
}

// Builds a tide station from a series of time and height pairs such as "19950428T1020,1.2". A null
// name leaves the name attribute out altogether, which is how the tests get an unnamed station. No
// geometry is set, so a test that needs a position must add it.
chartengine::GeoObject tideStation(const char* name, const char* series)
{
    chartengine::GeoObject o;
    o.classCode = chartengine::kClassTideTimeSeries;
    o.attributes = {{chartengine::kAttrHighLowWater, com::Variant::fromString(series)}};
    if (name) o.attributes.push_back({chartengine::kAttrObjectName, com::Variant::fromString(name)});
    return o;
}

TEST(TTideWin, TidePanelsFollowTheDisplayTime)
{
    TTideWin win;
    // The hour is a fraction, so 10:20 is 10 + 20 / 60.0. The divisor must be floating point: 20 /
    // 60 in integers is 0 and would give 10:00.
    double display = *chartengine::TideDate(1995, 4, 28, 10 + 20 / 60.0);
    win.DisplayTime = [&] { return display; };
    std::vector<std::pair<std::string, bool>> switched;
    std::optional<bool> primar = false;
    // Only the one database reports its information set as off; any other name answers on. Entries
    // in switched can therefore come only from the database that needed switching.
    win.TideInfoSet.State = [&](const std::string& db) { return db == "JeppesenPRIMAR" ? primar : std::optional<bool>(true); };
    win.TideInfoSet.Switch = [&](const std::string& db, bool on) { switched.emplace_back(db, on); };

    // The display time falls exactly on the first event, so the current height equals the low
    // water of 1.20 m and the low is still listed with its time, next to the high at 14:55.
    ASSERT_TRUE(win.ShowTideObject(tideStation("Station A", "19950428T1020,1.2,19950428T1455,4.8")));
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(win.StreamPage());
    EXPECT_EQ(win.windowTitle(), " Station A  (GMT)");
    EXPECT_EQ(win.m_pnlMaxTide->text(), "14:55 4.80 m.");
    EXPECT_EQ(win.m_pnlMinTide->text(), "10:20 1.20 m.");
    EXPECT_EQ(win.m_pnlCurTime->text(), "10:20");
    EXPECT_EQ(win.m_pnlCurTide->text(), "1.20 m.");
    EXPECT_FALSE(win.m_rbTimeLocal->isEnabled()) << "difference 0: GMT forced, the buttons disabled";
    EXPECT_EQ(win.m_pnlCurTide->textFormat(), Qt::PlainText);

    // 23:00 lies after the last event at 14:55, so neither a high nor a low is left to show. The
    // hook reads display by reference, and UpdateForViewTime makes the window ask again.
    display = *chartengine::TideDate(1995, 4, 28, 23.0);
    win.UpdateForViewTime();
    EXPECT_EQ(win.m_pnlMaxTide->text(), "---");
    EXPECT_EQ(win.m_pnlMinTide->text(), "---");

    // The pickers belong to the two pages. The step forward is checked on the second and the step
    // back on the first, so both are seen to follow the buttons.
    win.m_btnNextDate->click();
    EXPECT_EQ(win.m_dtpDate2->date(), QDate(1995, 4, 29)) << "the pickers move together";
    win.m_btnPrevDate->click();
    EXPECT_EQ(win.m_dtpDate->date(), QDate(1995, 4, 28));

    // Hiding the window is what undoes the switch, so the list must be read after this call to
    // hold both entries.
    win.hide();
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched[0], std::make_pair(std::string("JeppesenPRIMAR"), true)) << "set 183 switched on while shown";
    EXPECT_EQ(switched[1], std::make_pair(std::string("JeppesenPRIMAR"), false)) << "and back off";

    // A database that has the set on is left alone; without a name the title is "Tide Info"; no values: "---".
    primar = true;
    // Drops the entries of the first showing; whatever is found after the next hide would come
    // from this second one.
    switched.clear();
    // "x" holds no readable series, yet the call succeeds: the object is accepted as a tide
    // station and the panels simply stay without values.
    ASSERT_TRUE(win.ShowTideObject(tideStation(nullptr, "x")));
    EXPECT_EQ(win.windowTitle(), " Tide Info  (GMT)");
    EXPECT_EQ(win.m_pnlCurTide->text(), "---");
    EXPECT_EQ(win.m_pnlMaxTide->text(), "---");
    win.hide();
    EXPECT_TRUE(switched.empty());

    // An object of a class the window does not handle is refused with false.
    chartengine::GeoObject other;
    other.classCode = 75;
    EXPECT_FALSE(win.ShowTideObject(other));
}

// A station without heights for the date is not left as an empty diagram: the diagram says which station
// was taken (its name, else where it lies) and that it has none; with no station at all the window says so.
TEST(TTideWin, AStationWithoutHeightsAndNoStationAreSaid)
{
    TTideWin win;
    const double display = *chartengine::TideDate(1995, 4, 28, 12.0);
    win.DisplayTime = [&] { return display; };
    // Gives a station a point geometry, with the primitive set on both the object and its
    // geometry. The longitude comes first in GeoPoint, and deg2nrm turns the degrees into the unit
    // the engine keeps.
    const auto at = [](chartengine::GeoObject o) {
        o.primitive = chartengine::Primitive::Point;
        o.geometry.primitive = chartengine::Primitive::Point;
        o.geometry.parts = {{GeoPoint{deg2nrm(1.2919), deg2nrm(51.9553)}}};
        return o;
    };
    const auto drawn = [&win] { return win.m_axTide->grab().toImage(); };
    // The position above in degrees and minutes: 0.9553 * 60 = 57.32 minutes north and 0.2919 * 60
    // = 17.51 minutes east. Latitude comes first in the text, unlike in GeoPoint.
    const std::string where = "51\u00B057.32'N 001\u00B017.51'E";

    ASSERT_TRUE(win.ShowTideObject(at(tideStation(nullptr, "x"))));
    EXPECT_EQ(win.m_axTide->Notice(), "The unnamed tide station at " + where + " gives no tide heights for this date.");
    EXPECT_EQ(win.m_pnlCurTide->text(), "---");
    // Taken while the notice is set. Clearing the notice is the only change before the second
    // picture, so a difference between them can come only from the drawn text.
    const QImage saying = drawn();
    win.m_axTide->SetNotice("");
    EXPECT_NE(drawn(), saying) << "the notice is drawn on the diagram";

    // This series can be read but lies in 2024, while the display time is in 1995. The notice must
    // therefore depend on the date shown, not only on whether the station has heights.
    ASSERT_TRUE(win.ShowTideObject(at(tideStation("Harwich", "20240101T0000,1.0"))));
    EXPECT_EQ(win.m_axTide->Notice(), "The tide station 'Harwich' (" + where + ") gives no tide heights for this date.");
    // A station with heights on the date must also clear the notice left by the one before.
    ASSERT_TRUE(win.ShowTideObject(tideStation("Station A", "19950428T1020,1.2,19950428T1455,4.8")));
    EXPECT_EQ(win.m_axTide->Notice(), "");
    EXPECT_NE(win.m_pnlCurTide->text(), "---");

    // Hidden first, so that the visibility check proves that ShowNoStation opens the window
    // itself.
    win.hide();
    win.ShowNoStation();
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(win.StreamPage());
    EXPECT_EQ(win.m_axTide->Notice(), kNoTideStationText);
    EXPECT_EQ(win.windowTitle(), " Tide Info  (GMT)");
    for (QLabel* l : {win.m_pnlCurTime, win.m_pnlCurTide, win.m_pnlMaxTide, win.m_pnlMinTide}) EXPECT_EQ(l->text(), "---");
    win.UpdateForViewTime();   // the one-second tick changes nothing without a station
    EXPECT_EQ(win.m_axTide->Notice(), kNoTideStationText);
    win.hide();
}

// The window names the station in itself, not only in its caption: without a window manager no title bar
// shows the caption.
TEST(TTideWin, TheWindowNamesItsStationInsideIt)
{
    TTideWin win;
    const double display = *chartengine::TideDate(1995, 4, 28, 12.0);
    win.DisplayTime = [&] { return display; };
    win.LocalTimeLabel = [] { return std::string("(Local)"); };
    // The time difference is what enables the Local button. Without it the click in the last case
    // would do nothing, because Qt ignores click() on a disabled button.
    chartengine::GeoObject local = tideStation("Fixture", "19950428T1020,1.2");
    local.attributes.push_back({chartengine::kAttrStationTimeDifference, com::Variant::fromDouble(-1.0)});
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* named;
    } const cases[] = {
        {"a named station", [&] { win.ShowTideObject(tideStation("Orveld Demo Harbour", "19950428T1020,1.2")); }, "Orveld Demo Harbour  (GMT)"},
        {"an unnamed station", [&] { win.ShowTideObject(tideStation(nullptr, "19950428T1020,1.2")); }, "Tide Info  (GMT)"},
        {"no station", [&] { win.ShowNoStation(); }, "Tide Info  (GMT)"},
        {"local time", [&] {
             win.ShowTideObject(local);
             win.m_rbTimeLocal->click();
         }, "Fixture  (Local)"},
    };
    // Found by its object name, so the name given to the label is part of what this test fixes.
    // The null check must abort the test, since the loop dereferences the pointer.
    const auto label = win.findChild<QLabel*>(QStringLiteral("m_lblStation"));
    ASSERT_NE(label, nullptr);
    for (const Case& c : cases) {
        // Each case opens the window anew and the loop hides it afterwards. A child widget counts
        // as visible only while its window is shown, so the visibility check must come before the
        // hide.
        c.open();
        EXPECT_EQ(label->text().toStdString(), c.named) << c.what;
        EXPECT_TRUE(label->isVisible()) << c.what;
        win.hide();
    }
}

// A station without a time difference forces GMT and greys both buttons; GMT must still be seen chosen. The
// colour schemes grey text nearly in the colour of a greyed button's field, where the dot vanished.
TEST(TTideWin, GreyedGmtStillShowsChosen)
{
    // The palette belongs to the whole application and would reach later tests, so it is kept here
    // and put back at the end.
    const QPalette kept = QApplication::palette();
    QPalette scheme = kept;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        scheme.setColor(g, QPalette::Window, QColor(0xC6, 0xD6, 0xE3));
        scheme.setColor(g, QPalette::Base, QColor(0x7F, 0x8C, 0x94));
        scheme.setColor(g, QPalette::Text, Qt::black);
        scheme.setColor(g, QPalette::WindowText, Qt::black);
    }
    // Must follow the loop, which sets black text for the disabled group too. The grey now differs
    // from the Base colour 7F8C94 by only 11, 10 and 10 in red, green and blue, so a dot drawn in
    // it would hardly show.
    scheme.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8A, 0x96, 0x9E));
    scheme.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8A, 0x96, 0x9E));
    // Set before the window is created, so its buttons are built under this scheme. The inner
    // block destroys the window before the old palette returns.
    QApplication::setPalette(scheme);
    {
        TTideWin win;
        const double display = *chartengine::TideDate(1995, 4, 28, 12.0);
        win.DisplayTime = [&] { return display; };
        ASSERT_TRUE(win.ShowTideObject(tideStation("Station A", "19950428T1020,1.2")));
        ASSERT_FALSE(win.m_rbTimeGMT->isEnabled());
        ASSERT_TRUE(win.m_rbTimeGMT->isChecked());
        // The indicators of the chosen and the other button differ visibly.
        const auto indicator = [](QRadioButton* b) {
            // Keeps a square at the left edge, as wide as the button is high, where the indicator
            // stands in a left-to-right layout. The captions differ, and most of their letters
            // would otherwise count as a difference.
            const QImage i = b->grab().toImage();
            return i.copy(0, 0, std::min(i.height(), i.width()), i.height());
        };
        const QImage gmt = indicator(win.m_rbTimeGMT), local = indicator(win.m_rbTimeLocal);
        // The loop reads both pictures at the same coordinates, so they must have the same size.
        ASSERT_EQ(gmt.size(), local.size());
        int most = 0;
        for (int y = 0; y < gmt.height(); ++y)
            for (int x = 0; x < gmt.width(); ++x) {
                const QColor a = gmt.pixelColor(x, y), b = local.pixelColor(x, y);
                // Keeps the largest difference found in a single colour channel at any pixel. One
                // clearly different spot, the dot, is enough; an average would be diluted by the
                // equal pixels around it.
                most = std::max({most, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            }
        // Out of 255. The scheme's own grey on its field reaches only 11, so the dot has to be
        // drawn in a stronger colour to pass.
        EXPECT_GT(most, 80) << "the chosen GMT looked like the unchosen Local";
        win.hide();
    }
    QApplication::setPalette(kept);
}

TEST(TTideWin, LocalTimeOfAStationWithATimeDifference)
{
    TTideWin win;
    // Ten minutes before midnight GMT, so that the hour's shift to local time also changes the
    // date.
    const double display = *chartengine::TideDate(2024, 3, 10, 23 + 50 / 60.0);
    win.DisplayTime = [&] { return display; };
    win.LocalTimeLabel = [] { return std::string("(Local)"); };
    chartengine::GeoObject station = tideStation("Fixture", "20240310T2000,1.0,20240311T0200,3.0");
    // The difference is subtracted from GMT: 23:50 with -1.0 becomes 00:50 on the next day. A
    // wrong sign would show 22:50 on the same date.
    station.attributes.push_back({chartengine::kAttrStationTimeDifference, com::Variant::fromDouble(-1.0)});
    // Chosen before the station is shown. A station with a time difference must keep this choice,
    // whereas one without would force GMT.
    win.m_rbTimeLocal->setChecked(true);
    ASSERT_TRUE(win.ShowTideObject(station));
    EXPECT_TRUE(win.m_rbTimeLocal->isEnabled());
    EXPECT_EQ(win.windowTitle(), " Fixture  (Local)");
    EXPECT_EQ(win.m_pnlCurTime->text(), "00:50");
    EXPECT_EQ(win.m_dtpDate->date(), QDate(2024, 3, 11)) << "the next day in local time";
    EXPECT_EQ(win.m_dtpDate2->date(), QDate(2024, 3, 11));
    // Switching back must return the date as well as the time, and the matching button of the
    // other page has to follow.
    win.m_rbTimeGMT->click();
    EXPECT_TRUE(win.Gmt());
    EXPECT_EQ(win.m_dtpDate->date(), QDate(2024, 3, 10)) << "back to the GMT date";
    EXPECT_EQ(win.m_pnlCurTime->text(), "23:50");
    EXPECT_TRUE(win.m_rbTimeGMT2->isChecked());
    win.hide();
}

// Shows the same stream object twice, first with no reference tide and then with one. Direction
// and speed come from the object itself, whereas flood or ebb can be told only from the tide.
TEST(TTideWin, StreamStateNoneHidesTypeAndFloodEbb)
{
    TTideWin win;
    win.DisplayTime = [] { return *chartengine::TideDate(1995, 4, 28, 12.0); };
    chartengine::GeoObject feb;
    feb.classCode = chartengine::kClassStreamFloodEbb;
    feb.attributes = {{chartengine::kAttrOrientation, com::Variant::fromString("045")},
                      {chartengine::kAttrCurrentVelocity, com::Variant::fromString("2.5")}};
    ASSERT_TRUE(win.ShowTideObject(feb));
    EXPECT_TRUE(win.StreamPage());
    EXPECT_EQ(win.windowTitle(), " Stream Info  (GMT)");
    EXPECT_EQ(win.m_pnlStreamSpeed->text(), "2.50 kn");
    EXPECT_FALSE(win.m_btnFloodEbb->isVisible()) << "state 255";
    EXPECT_FALSE(win.m_lblType->isVisible());
    // Returns the events by value, so nothing refers to the parsed temporary after the call. At
    // the display time of 12:00 the tide is between the low at 10:20 and the high at 14:55; it is
    // rising, hence "Flood".
    win.ReferenceTide = [](const chartengine::GeoObject&) {
        return chartengine::ParseTideSeries("19950428T1020,1.2,19950428T1455,4.8")->events;
    };
    // The object is shown again because the hook was set after the first showing.
    ASSERT_TRUE(win.ShowTideObject(feb));
    EXPECT_TRUE(win.m_btnFloodEbb->isVisible());
    EXPECT_EQ(win.m_btnFloodEbb->text(), "Flood");
    win.hide();
}

// Holds the data the NAVTEX window works on and counts the saves. The hooks set by wire keep a
// pointer to this object, so it must outlive the window; the tests declare it first for that
// reason.
struct NavtexFixture {
    NavtexRing ring;
    std::array<NavtexStation, kNavtexStationCount> stations{};
    // The first two values are bit masks, with bit 0 for the first row of the check list: 31 sets
    // the five lowest subject bits and 7 the three lowest frequency bits.
    NavtexFilterState stored{31, 7, NavtexAge::New};
    int saves = 0;
    NavtexFixture()
    {
        stations[0].name = "Portpatrick";
        stations[0].text = "UK";
        stations[0].position = GeoPoint{deg2nrm(-5.1), deg2nrm(54.8)};
        // The first letter of the message codes used below, "OA01" and "OA02", which ties those
        // messages to this station.
        stations[0].ident1 = 'O';
    }
    // Stores a message in the next slot and returns the slot's index. The index moves on first and
    // wraps at the ring size, so a full ring overwrites from its start. The tests rely on the
    // first message landing in slot 0, where it gets number 1.
    int add(const char* code, const std::string& text, GeoPoint at = {})
    {
        ring.index = (ring.index + 1) % kNavtexRingSize;
        navtexmsgtyp& m = ring.records[static_cast<std::size_t>(ring.index)];
        m.number = ring.index + 1;
        m.code = code;
        m.frequency = 2;
        m.received = 45000.0;
        m.text = text;
        m.position = at;
        return ring.index;
    }
    void wire(TNavtexDlg& dlg)
    {
        // The reference return types here and on the next line are needed: a lambda without them
        // would return a copy, and the read marks and notes the window writes would not reach the
        // fixture.
        dlg.Ring = [this]() -> NavtexRing& { return ring; };
        dlg.Stations = [this]() -> std::array<NavtexStation, kNavtexStationCount>& { return stations; };
        dlg.OwnShip = [] { return GeoPoint{deg2nrm(-5.0), deg2nrm(54.0)}; };
        // Half a day after the reception time that add gives to each message.
        dlg.Now = [] { return 45000.5; };
        dlg.TimeZone = [] { return 0; };
        dlg.LoadFilter = [this] { return stored; };
        dlg.StoreFilter = [this](const NavtexFilterState& f) { stored = f; };
        dlg.SaveMessages = [this] { ++saves; };
        dlg.NoteTime = [] { return std::string("15.03.23 10:00"); };
    }
};

// Walks through a session with two messages, where grid rows and ring slots run in opposite order:
// row 0 is OA02 in slot 1, and row 1 is OA01 in slot 0.
TEST(TNavtexDlg, ReadingKeepingNotesAndPrinting)
{
    NavtexFixture f;
    f.add("OA01", "FIRST <b>bold</b>", GeoPoint{deg2nrm(-5.0), deg2nrm(55.0)});
    f.add("OA02", "SECOND");
    TNavtexDlg dlg;
    f.wire(dlg);
    dlg.show();
    ASSERT_EQ(dlg.Grid->rowCount(), 2);
    EXPECT_EQ(dlg.Grid->item(0, 1)->text(), "OA02") << "newest first";
    EXPECT_EQ(dlg.Grid->item(0, 3)->text(), "Portpatrick") << "the nearest station is selected";
    EXPECT_FALSE(dlg.Memo1->isVisible());

    // Selecting a row marks its message as read. Under the "New" filter that would remove it from
    // the list, so the selected message is exempt; it goes only once another one is selected.
    dlg.SelectRow(0);
    EXPECT_TRUE(f.ring.records[1].read);
    EXPECT_TRUE(dlg.Memo1->isVisible());
    EXPECT_FALSE(dlg.btnChart->isEnabled()) << "no position: no Chart";
    EXPECT_EQ(dlg.Grid->rowCount(), 2) << "the selected message stays listed";
    dlg.SelectRow(1);
    EXPECT_TRUE(dlg.btnChart->isEnabled());
    EXPECT_EQ(dlg.Memo1->toPlainText(), "FIRST <b>bold</b>") << "shown as plain text";
    EXPECT_EQ(dlg.Grid->rowCount(), 1) << "\"New\": the read message not selected is dropped";
    // MessageFlags takes the ring slot, not the grid row. Bit 1 stands for listed and bit 2 for
    // read, so the selected message has both while the one left behind keeps only the second.
    EXPECT_EQ(dlg.MessageFlags(0), 1 | 2);
    EXPECT_EQ(dlg.MessageFlags(1), 2) << "read, not listed";

    dlg.EditNote->setText(QStringLiteral("first"));
    dlg.ButtonAddNoteClick();
    dlg.EditNote->setText(QStringLiteral("second"));
    dlg.ButtonAddNoteClick();
    // The heading is written once, before the first note; the second note joins under it. Each
    // gets the time from NoteTime, and the message text above stays unchanged.
    EXPECT_EQ(f.ring.records[0].text, "FIRST <b>bold</b>\nOperator Notes:\nfirst (15.03.23 10:00)\nsecond (15.03.23 10:00)\n");

    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += "LINE " + std::to_string(i) + "\n";
    // Print takes its lines from the memo, so the text can be set here without a message of that
    // length. With 67 lines to a page, 70 lines leave 3 for the second.
    dlg.Memo1->setPlainText(QString::fromStdString(seventy));
    testing::TempProgramFolder home;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((home.path() / "navtex.pdf").string()));
    int pages = 0;
    ASSERT_TRUE(dlg.Print(printer, &pages));
    EXPECT_EQ(pages, 2) << "70 lines on two pages of 67";
    EXPECT_GT(std::filesystem::file_size(home.path() / "navtex.pdf"), 0u);
    dlg.Memo1->setPlainText(QStringLiteral("  \n\n"));
    EXPECT_FALSE(dlg.Print(printer, &pages)) << "only blank lines: nothing printed";

    dlg.hide();
    // Two messages read and two notes added still make a single save, because saving waits until
    // the window is hidden.
    EXPECT_EQ(f.saves, 1) << "the ring is saved when something changed";
}

TEST(TNavtexDlg, EmptyCheckListsCheckTheirDefaultAgain)
{
    NavtexFixture f;
    // Only bit 0 of the subjects and bit 1 of the frequencies are set, so each uncheck below
    // removes the last one and would leave an empty mask.
    f.stored = {1, 2, NavtexAge::All};
    f.add("OA01", "NAV");
    TNavtexDlg dlg;
    f.wire(dlg);
    dlg.show();
    dlg.SetSubjectChecked(0, false);
    EXPECT_EQ(dlg.Filter().subjects, 1u) << "the last subject unchecked re-checks \"Nav.\"";
    EXPECT_EQ(dlg.cklSelType->item(0)->checkState(), Qt::Checked);
    // Row 1 corresponds to the value 1 << 1 = 2, so the mask returns to 2. An empty mask would let
    // no message through.
    dlg.SetFrequencyChecked(1, false);
    EXPECT_EQ(dlg.Filter().frequencies, 2u) << "the last frequency unchecked re-checks \"518\"";
    // The new age reaches the stored filter with the click itself, before the window is hidden.
    dlg.rb66->click();
    EXPECT_EQ(f.stored.age, NavtexAge::Hours66);
    dlg.hide();
}

// Answers each request with the whole prepared list and does not look at the ids asked for, so a
// test decides the result through reports alone. The '|' in the note marks a line break, which the
// window has to turn into one.
class FixtureReports : public PiracySource {
public:
    std::vector<TMapPiracy> reports;
    bool ReadPiracyObjects(const std::vector<MapObjectId>&, std::vector<TMapPiracy>& out) override
    {
        out = reports;
        return true;
    }
    std::string PiracyNote() const override { return "Keep watch|Report to MRCC"; }
};

TEST(TPiracyInfo, PickedIncidentsTabsAndTheFilter)
{
    FixtureReports source;
    const auto report = [](double date, int type, const char* info) {
        TMapPiracy r;
        r.date = date;
        r.incidentType = type;
        r.information = info;
        r.vesselType = "Tanker";
        r.flagState = "Panama";
        // The incident type doubles as the first byte of the object id, so the Highlight hook can
        // tell which report was marked.
        r.objectId[0] = static_cast<std::uint8_t>(type);
        return r;
    };
    // Deliberately out of order, as the window has to sort by date. Dates count days with the time
    // as a fraction: 45421.25 is 9 May 2024 at 06:00.
    source.reports = {report(45414.0, 1, "2 May <i>"), report(45421.25, 3, "9 May"), report(45413.0, 5, "1 May")};
    TPiracyInfo info(source);
    PiracyViewFilter view;
    view.types = {true, true, true, true, true, false, false, false};
    std::vector<int> highlighted;
    int redraws = 0;
    info.ReadViewFilter = [&] { return view; };
    // Writes back into the variable that ReadViewFilter reads, so the window sees its own changes
    // the next time it asks.
    info.WriteViewFilter = [&](const PiracyViewFilter& v) { view = v; };
    // A null id means that no report is to be marked, and is recorded as -1.
    info.Highlight = [&](const MapObjectId* id) { highlighted.push_back(id ? (*id)[0] : -1); };
    info.Redraw = [&] { ++redraws; };
    info.ChartAreaWidth = [] { return 1200; };
    info.Now = [] { return 45400.0; };

    // Three default ids are enough: the source ignores them, and they serve only to say that
    // something was picked on the chart.
    const std::vector<MapObjectId> picked(3);
    info.ShowPiracyInfo(&picked);
    info.show();
    EXPECT_TRUE(info.DetailsShown());
    ASSERT_EQ(info.TabControlInfo->count(), 3);
    EXPECT_EQ(info.TabControlInfo->tabText(0), "09.05.2024  Armed Robbery");
    EXPECT_EQ(info.TabControlInfo->tabText(2), "01.05.2024  Theft");
    EXPECT_EQ(info.MemoInfo->toPlainText(), "9 May") << "the newest shown first";
    EXPECT_EQ(info.LabelInfoTop->text(), "Vessel Type: Tanker         Flag State: Panama         Time: 06:00");
    // 3 is the type of the 9 May report, so the mark on the chart belongs to the tab in front.
    EXPECT_EQ(highlighted.back(), 3);
    EXPECT_EQ(info.ButtonSelectAll->text(), "Select None") << "five types on";
    EXPECT_TRUE(info.ButtonPiracyNote->isEnabled());
    info.TabControlInfo->setCurrentIndex(1);
    EXPECT_EQ(info.MemoInfo->toPlainText(), "2 May <i>");
    EXPECT_EQ(info.LabelInfoTop->textFormat(), Qt::PlainText);

    // Changing the filter may remove the reports shown, so the window closes the details and
    // clears the mark, seen as -1.
    info.CheckBoxType[0]->click();
    EXPECT_FALSE(view.types[0]);
    EXPECT_FALSE(info.DetailsShown()) << "a filter change returns to the compact form";
    EXPECT_EQ(info.width(), 326);
    EXPECT_EQ(highlighted.back(), -1);

    info.ButtonPiracyNoteClick();
    EXPECT_EQ(info.MemoNote->toPlainText().remove(QLatin1Char('\r')), "Keep watch\nReport to MRCC");

    // Now is 18 April 2024, and 28 days earlier is 21 March, so March 2024 is the reference month.
    // The value 1 lies eleven months before it, in April 2023.
    info.UpDownMonth->setValue(1);
    EXPECT_EQ(info.RadioButtonMonth->text(), "April 2023") << "reference March 2024 (28 days before 18 April)";
    EXPECT_TRUE(info.RadioButtonMonth->isChecked());

    // Closing with nothing drawn and no type on: all types, the period All.
    view.types.fill(false);
    view.drawnCount = 0;
    // Closing with an empty filter would leave the chart without reports and the reason out of
    // sight, so the window turns all eight types on and writes the filter back through its hook.
    info.close();
    EXPECT_EQ(std::count(view.types.begin(), view.types.end(), true), 8);
    EXPECT_TRUE(info.RadioButtonAll->isChecked());
    EXPECT_DOUBLE_EQ(view.from, 36526.0);
}

// Checks both sides of the limit on one window. The version is read by reference and asked for at
// each ShowPiracyInfo, so a refusal at 402 must not prevent the start at 403.
TEST(TPiracyInfo, AnEngineUpToVersion402HasNoReportsToShow)
{
    FixtureReports source;
    source.reports.resize(1);
    TPiracyInfo info(source);
    int version = 402;
    info.EngineVersion = [&] { return version; };
    const std::vector<MapObjectId> picked(1);
    info.ShowPiracyInfo(&picked);
    EXPECT_FALSE(info.Logic().Initialised());
    EXPECT_FALSE(info.DetailsShown());
    version = 403;
    info.ShowPiracyInfo(&picked);
    EXPECT_TRUE(info.DetailsShown());
}

// Where the windows stand: the tide and screenshots windows on the main window's bottom (the screenshots window
// at its right, left of the data panels), the NAVTEX window docked along the chart panel, the piracy window on
// the screen's bottom at the chart area's left edge.
TEST(InfoWindowPlacement, WindowsStandWhereTheMainWindowPutsThem)
{
    // A QRect's bottom and right are its last pixels: for this one 999 and 1599, not 1000 and
    // 1600. The checks below compare with bottom() and right(), which count the same way.
    const QRect main(0, 0, 1600, 1000);
    {
        TTideWin tide;
        int shown = 0;
        tide.MainWindowRect = [&] { return main; };
        tide.OnShown = [&] { ++shown; };
        tide.DisplayTime = [] { return *chartengine::TideDate(1995, 4, 28, 12.0); };
        ASSERT_TRUE(tide.ShowTideObject(tideStation("Station A", "19950428T1020,1.2,19950428T1455,4.8")));
        EXPECT_EQ(tide.frameGeometry().bottom(), main.bottom());
        EXPECT_EQ(shown, 1) << "the main window lays out its panels";
        tide.hide();
    }
    {
        testing::TempProgramFolder home;
        // A file must exist before the window is shown, because the list button used below is
        // hidden while there are no screenshots.
        write(home.path() / "Screens" / "240101000001.jpg", "shot");
        TScreenDlg screens;
        screens.ScreensFolder = [&] { return home.path() / "Screens"; };
        screens.MainWindowRect = [&] { return main; };
        int rightPanel = 200;
        screens.RightPanelWidth = [&] { return rightPanel; };
        screens.show();
        // 1599 - 200 = 1399, so the window ends just before the column of data panels.
        EXPECT_EQ(screens.frameGeometry().right(), main.right() - 200);
        EXPECT_EQ(screens.frameGeometry().bottom(), main.bottom());
        screens.ButtonList->click();
        EXPECT_EQ(screens.frameGeometry().bottom(), main.bottom()) << "the list grows upwards";
        screens.hide();
        // The hook reads the width by reference, and the window asks for it when shown; hence the
        // hide before and the show after.
        rightPanel = 0;
        screens.show();
        EXPECT_EQ(screens.frameGeometry().right(), main.right()) << "no data panel column";
        screens.hide();
    }
    {
        NavtexFixture f;
        TNavtexDlg navtex;
        f.wire(navtex);
        f.add("OA01", std::string(400, 'X'));
        QRect dock(0, 0, 1300, 1000);
        navtex.DockArea = [&] { return dock; };
        // "Message" takes the grid's width less the six other columns, whatever width the dock gives.
        const auto messageColumnFillsTheGrid = [&navtex](const char* when) {
            // Layout and resize work may still wait in the event queue after show(), so the widths
            // are settled only once it has been processed.
            QCoreApplication::processEvents();
            const QTableWidget& g = *navtex.Grid;
            int others = 0;
            for (int c = 0; c < 6; ++c) others += g.columnWidth(c);
            // Measured against the viewport, which leaves out frame and scroll bar. Comparing with
            // the grid's own width would be off by those.
            EXPECT_EQ(g.columnWidth(6), g.viewport()->width() - others) << when;
            EXPECT_GT(g.columnWidth(6), g.columnWidth(3)) << when;
        };
        navtex.show();
        EXPECT_EQ(navtex.frameGeometry().left(), 0);
        EXPECT_EQ(navtex.frameGeometry().width(), 1300);
        EXPECT_EQ(navtex.frameGeometry().bottom(), 999);
        messageColumnFillsTheGrid("docked 1300 wide");
        navtex.hide();
        // Docking again at a smaller width shows that the last column also shrinks and does not
        // keep its earlier size.
        dock.setWidth(900);
        navtex.show();
        EXPECT_EQ(navtex.frameGeometry().width(), 900);
        messageColumnFillsTheGrid("docked again 900 wide");
        navtex.hide();
    }
    {
        FixtureReports source;
        TPiracyInfo piracy(source);
        piracy.ChartAreaLeft = [] { return 40; };
        piracy.ScreenHeight = [] { return 1080; };
        // With nothing picked the window takes its compact form, 326 pixels wide. On a screen 1080
        // high its last row is 1079.
        piracy.ShowPiracyInfo(nullptr);
        EXPECT_EQ(piracy.x(), 40);
        EXPECT_EQ(piracy.frameGeometry().bottom(), 1079);
        EXPECT_EQ(piracy.width(), 326);
    }
}

// The language file's section "ScreenDlg" sets the four texts the window switches between.
TEST(TScreenDlg, TheLanguageTextsAreTheWindowsProperties)
{
    testing::TempProgramFolder home;
    write(home.path() / "Screens" / "240101000001.jpg", "shot");
    TScreenDlg dlg;
    dlg.ScreensFolder = [&] { return home.path() / "Screens"; };
    const std::pair<const char*, const char*> texts[] = {
        {"ShowListText", "Vis liste"}, {"HideListText", "Skjul liste"}, {"TakeScreenshotText", "Ta bilde"}, {"ExportText", "Eksporter"}};
    // Qt's setProperty returns true only for a property declared in the class; an unknown name
    // would become a dynamic property and return false. The assertion therefore fails if a
    // property is renamed and the language file no longer reaches it.
    for (const auto& [property, text] : texts) ASSERT_TRUE(dlg.setProperty(property, QString::fromUtf8(text))) << property;
    // Shown only after the texts are set, so the buttons must take the new wording from their
    // first display.
    dlg.show();
    EXPECT_EQ(dlg.ButtonList->text(), "Vis liste");
    EXPECT_EQ(dlg.ButtonScreenshot->text(), "Ta bilde");
    dlg.ButtonList->click();
    EXPECT_EQ(dlg.ButtonList->text(), "Skjul liste");
    EXPECT_EQ(dlg.ButtonScreenshot->text(), "Eksporter");
    dlg.hide();
}

TEST(TNavtexDlg, CautionChartAndTheKeptColour)
{
    NavtexFixture f;
    const int kept = f.add("OA01", "KEPT", GeoPoint{deg2nrm(-5.0), deg2nrm(55.0)});
    // Set directly in the ring before the window is shown, because the colour is checked on the
    // first filling of the grid.
    f.ring.records[static_cast<std::size_t>(kept)].kept = true;
    TNavtexDlg dlg;
    f.wire(dlg);
    std::vector<bool> cautions;
    bool buttonDown = true, exiting = false;
    int released = 0;
    std::vector<GeoPoint> centred;
    dlg.Caution = [&](bool raise) { cautions.push_back(raise); };
    dlg.ToolButtonDown = [&] { return buttonDown; };
    dlg.Exiting = [&] { return exiting; };
    dlg.ReleaseAutoFollow = [&] { ++released; };
    dlg.CentreChart = [&](GeoPoint at) { centred.push_back(at); };
    // The scheme stores colours with red in the lowest byte, so 0x00336699 is red 99, green 66 and
    // blue 33. The scheme is shared by the program, which is why the test resets it at the end.
    UiColourScheme().SystemColours[static_cast<std::size_t>(SysColour::HighlightText)] = 0x00336699;

    dlg.show();
    EXPECT_EQ(cautions, std::vector<bool>{false}) << "showing clears the caution";
    ASSERT_EQ(dlg.Grid->rowCount(), 1);
    EXPECT_EQ(dlg.Grid->item(0, 6)->foreground().color(), QColor(0x99, 0x66, 0x33)) << "the scheme's highlight text colour";
    // The Chart button acts on the selected message, and this one has a position; without the
    // selection there would be nothing to centre on.
    dlg.Grid->setCurrentCell(0, 0);
    dlg.btnChartClick();
    EXPECT_EQ(released, 1) << "both Auto buttons go up";
    ASSERT_EQ(centred.size(), 1u);

    // Hidden while the tool button is down: raised again; button up or the program exiting: not.
    const std::pair<bool, bool> cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& [down, quitting] : cases) {
        cautions.clear();
        buttonDown = down;
        exiting = quitting;
        // The hide of the previous round left the window closed, and a hide without a show would
        // trigger nothing. Showing records a false of its own, so the list is emptied again before
        // the hide under test.
        if (!dlg.isVisible()) dlg.show();
        cautions.clear();
        dlg.hide();
        // Only the first pair, button down and not exiting, expects an entry. The third has the
        // button down as well but is exiting, so it must stay silent.
        EXPECT_EQ(cautions, down && !quitting ? std::vector<bool>{true} : std::vector<bool>{}) << down << quitting;
    }
    resetUiColoursForTesting();
}

}  // namespace
}  // namespace orveld
