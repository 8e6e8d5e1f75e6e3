// The tool windows over their logic: what the controls show and what their handlers change.
#include "chartprogram/tools/TAPForm.h"
#include "chartprogram/tools/TBrgList.h"
#include "chartprogram/tools/NavSkins.h"
#include "chartprogram/tools/TDockingForm.h"
#include "chartprogram/tools/TMarCalc.h"

#include "FakeMarCalcHost.h"
#include "OverlayTestSupport.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/PanelInstruments.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDial>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLayout>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>

namespace orveld {
namespace {

using toolstest::FakeMarCalcHost;

// The windows work on program-wide state: LOP slots, bearing list, tool values, settings and the
// console key mode. SetUp clears it so that no test sees what an earlier one left, and TearDown
// puts these back for whatever runs next. The clock, the program folder and the host are members,
// so they are still alive in TearDown and go afterwards.
class ToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        overlaytest::ResetOverlayWorld();
        resetLopSlotsForTesting();
        resetBearingListForTesting();
        resetNavToolValuesForTesting();
        resetOwnShipStateForTesting();
        resetSettingsImageForTesting();
        ConsoleKeyMode = kConsoleKeysChart;
    }
    void TearDown() override
    {
        resetLopSlotsForTesting();
        resetBearingListForTesting();
        resetNavToolValuesForTesting();
        resetSettingsImageForTesting();
        ConsoleKeyMode = kConsoleKeysChart;
    }
    // The third number is the day of the week, as in the Windows SYSTEMTIME: this is Thursday, 3
    // March 2016, 14:05, and not 4 March. The dates and ages expected below rest on it.
    testing::FakeClock clock{os::SystemTime{2016, 3, 4, 3, 14, 5, 0, 0}};
    testing::TempProgramFolder home;
    FakeMarCalcHost host;
};

TEST_F(ToolWindowsTest, CalculatorOpensOnOwnShipAndClosesReleasingTheButtons)
{
    // A GeoPoint takes the longitude first. The position is set before the calculator is built,
    // since both the From and the To fields start from it when the window opens.
    overlayContext().in.own.OwnShipPos = GeoPoint{deg2nrm(10.5), deg2nrm(59.0 + 7.123 / 60.0)};
    overlayContext().in.own.OwnSog = 12.34;
    TMarCalc calc(host);
    calc.show();
    EXPECT_EQ(calc.windowTitle(), QStringLiteral("Maritime calculations"));
    EXPECT_EQ(calc.edFromLat->text(), QString::fromUtf8(" 59\u00B007.123' N"));
    EXPECT_EQ(calc.edFromLon->text(), QString::fromUtf8("010\u00B030.000' E"));
    EXPECT_EQ(calc.edToLat->text(), calc.edFromLat->text());
    EXPECT_EQ(calc.edToLon->text(), calc.edFromLon->text());
    EXPECT_EQ(calc.edSpeed->text(), QStringLiteral("12.3"));
    EXPECT_TRUE(calc.edLoxDst->text().isEmpty());
    EXPECT_TRUE(calc.rbRL->isChecked());
    EXPECT_EQ(calc.cbFromDatum->currentIndex(), 1);
    EXPECT_EQ(calc.cbFromDatum->count(), 131);
    EXPECT_EQ(calc.dtFromD->date(), QDate(2016, 3, 3));
    // Opening switches the console keys to numeric entry, and hiding at the end must hand them
    // back to the chart.
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysNumeric);
    EXPECT_FALSE(calc.ckAutoDr->isEnabled());
    // The masked fields read back the position typed.
    calc.edToLat->setText(QString::fromUtf8(" 59\u00B030.000' N"));
    calc.btnCalcDist->click();
    // On the ellipsoid a minute of latitude this far north is slightly longer than 1852 m, so
    // 22.877 minutes make about 22.92 NM. Both ends have the same longitude, which gives the
    // courses 000 and 180.
    EXPECT_NEAR(calc.model.Distance, 22.92, 0.02);   // 22.877 minutes of latitude at 59 degrees
    EXPECT_EQ(calc.edLoxBrg->text(), QStringLiteral("000.0"));
    EXPECT_EQ(calc.edRetBrg->text(), QStringLiteral("180.0"));
    calc.ckMeter->click();
    EXPECT_EQ(calc.lbLoxUnit->text(), QStringLiteral("m"));
    calc.hide();
    EXPECT_EQ(host.count("CalculatorClosed"), 1);
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysChart);
}

// Found 2026-12: blank minutes in a masked field computed 3914.4 NM at 000.8 deg from a position nobody typed.
TEST_F(ToolWindowsTest, CalculatorRefusesAPositionTypedOnlyInPart)
{
    overlayContext().in.own.OwnShipPos = GeoPoint{deg2nrm(10.5), deg2nrm(59.0)};
    TMarCalc calc(host);
    calc.show();
    std::vector<os::MessageBoxRequest> boxes;
    // The handler takes the place of the modal box, which would otherwise wait for an answer. It
    // holds the list by reference, so it has to be taken off before the list goes.
    os::setMessageBoxHandler([&boxes](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    // The operator empties the minutes of the To latitude and types S: the edit keeps its blanks.
    calc.edToLat->setFocus();
    // In the text \" 59°00.000' N\" index 0 is a blank, 1 and 2 are the degrees, 4 to 9 the
    // minutes and 12 the letter. The cursor and the selection below use these places. Typing
    // through QTest matters here, because the blanks come from editing the masked field.
    calc.edToLat->setCursorPosition(1);
    QTest::keyClicks(calc.edToLat, QStringLiteral("33"));
    calc.edToLat->setSelection(4, 6);
    QTest::keyClick(calc.edToLat, Qt::Key_Delete);
    calc.edToLat->setCursorPosition(12);
    QTest::keyClicks(calc.edToLat, QStringLiteral("s"));
    ASSERT_EQ(calc.edToLat->displayText(), QString::fromUtf8(" 33\u00B0__.___' S"));
    calc.btnCalcDist->click();
    os::setMessageBoxHandler(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Maritime calculations");
    // Only the beginning of the text is compared, so the advice that follows it may change freely.
    EXPECT_EQ(boxes[0].text.rfind("The To latitude is no position: the minutes are not complete.", 0), 0u) << boxes[0].text;
    EXPECT_TRUE(calc.edLoxDst->text().isEmpty()) << "nothing computed";
    EXPECT_EQ(calc.model.Distance, 0.0);
    EXPECT_EQ(host.count("Pan"), 0);
    os::setMessageBoxHandler([&boxes](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    // The list of boxes runs on from the first click, so two means exactly one more box for this
    // button.
    calc.btnShowTo->click();
    os::setMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes.size(), 2u) << "no pan to a position nobody typed";
    EXPECT_EQ(host.count("Pan"), 0);
}

// Found 2026-12: the distance "1O.5nm" with the course "north" gave a point 1.0 NM at 000 deg, and the speed
// "fast" left dots, without a word.
TEST_F(ToolWindowsTest, CalculatorRefusesADistanceCourseOrSpeedThatIsNoNumber)
{
    TMarCalc calc(host);
    calc.show();
    std::vector<os::MessageBoxRequest> boxes;
    os::setMessageBoxHandler([&boxes](const os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return os::MessageResult::Ok;
    });
    // All four position fields are filled with complete values first, so that only the distance or
    // the course can be refused. The To latitude differs from the From latitude, so a result
    // written over it would be seen.
    calc.edFromLat->setText(QString::fromUtf8(" 59\u00B000.000' N"));
    calc.edFromLon->setText(QString::fromUtf8("010\u00B030.000' E"));
    calc.edToLat->setText(QString::fromUtf8(" 58\u00B000.000' N"));
    calc.edToLon->setText(QString::fromUtf8("010\u00B030.000' E"));
    // The second character is the letter O, not a zero. Both this and the course are wrong, but
    // the first problem found ends the work, so one box about the distance appears.
    calc.edLoxDst->setText(QStringLiteral("1O.5nm"));
    calc.edLoxBrg->setText(QStringLiteral("north"));
    calc.btnCalcTo->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The distance is no number: \"1O.5nm\" is not a number.", 0), 0u) << boxes[0].text;
    EXPECT_EQ(calc.edToLat->text(), QString::fromUtf8(" 58\u00B000.000' N")) << "the To position stays";

    calc.edSpeed->setFocus();
    // Selecting the whole text makes the typed word replace the old speed instead of being added
    // to it. Return then ends the typing, and that is the moment the speed is checked.
    calc.edSpeed->selectAll();
    QTest::keyClicks(calc.edSpeed, QStringLiteral("fast"));
    QTest::keyClick(calc.edSpeed, Qt::Key_Return);
    os::setMessageBoxHandler(nullptr);
    ASSERT_EQ(boxes.size(), 2u) << "a speed that is no number is told when the typing ends";
    EXPECT_EQ(boxes[1].text.rfind("The speed is no number: \"fast\" is not a number.", 0), 0u) << boxes[1].text;
}

TEST_F(ToolWindowsTest, CalculatorKeysEscapeAndTheVideoInput)
{
    TMarCalc calc(host);
    calc.show();
    host.videoSwitched = true;
    // The events are sent straight to the window, so the result doesn't depend on which control
    // has the focus. Both keys count as operator activity, also the one that is used up by the
    // video input.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&calc, &escape);
    EXPECT_TRUE(calc.isVisible()) << "the first key only brings the computer's input back";
    EXPECT_EQ(host.count("RestoreVideo"), 1);
    QApplication::sendEvent(&calc, &escape);
    EXPECT_FALSE(calc.isVisible());
    EXPECT_EQ(host.count("Activity"), 2);
}

TEST_F(ToolWindowsTest, LopPageShowsTheLogicsState)
{
    TMarCalc calc(host);
    calc.show();
    calc.PageControl1->setCurrentWidget(calc.TabSheet2);
    // The buttons are numbered from 0 and the entry state from 1, so button 4 gives state 5.
    // LopChecked, LopText and LopTime also count from 1.
    calc.btnLop[4]->click();
    EXPECT_EQ(lopSlots().LopEntryState, 5);
    EXPECT_TRUE(calc.btnLop[4]->isChecked());
    calc.btnLop[0]->click();
    EXPECT_FALSE(calc.btnLop[4]->isChecked()) << "one Set button down";
    EXPECT_EQ(lopSlots().LopEntryState, 1);
    // The bearing goes into the slot whose Set button is down, here slot 1. The time is a fraction
    // of a day: 845 of 1440 minutes is 14:05, the same as the fake clock, so the age is 0.
    calc.AddObservedBearing(12, "", (14 * 60 + 5) / 1440.0, 270.0f);   // observed now
    EXPECT_EQ(calc.edText[0]->text(), QStringLiteral("OBD 12"));
    EXPECT_TRUE(calc.ckLop[0]->isChecked());
    EXPECT_TRUE(calc.LopChecked(1));
    EXPECT_EQ(calc.LopText(1), "OBD 12");
    EXPECT_EQ(calc.pnAge[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(calc.LopTime(1), " 14:05");
    // Ticking both Show boxes enables "Auto DR" on the second.
    calc.ckLop[3]->click();
    // No event loop runs here, so the test makes the one-second call itself before it looks at the
    // buttons. The first Show box was ticked by the bearing above, the other by the click.
    calc.OneSecond();
    EXPECT_TRUE(calc.btnAutoDR->isEnabled());
    EXPECT_TRUE(calc.btnAutoDR2->isEnabled());
    calc.btnAutoLop->click();
    // Choosing the automatic LOP also presses its second button and frees the Auto DR box, which
    // was disabled when the window opened.
    EXPECT_TRUE(calc.ckAutoDr->isEnabled());
    EXPECT_TRUE(calc.btnAutoLop2->isChecked());
    calc.btnMini->click();
    EXPECT_EQ(calc.height(), 60);
    EXPECT_TRUE(calc.pnMini->isVisible());
    calc.btnMaxi->click();
    EXPECT_EQ(calc.height(), 404);
    EXPECT_FALSE(calc.pnMini->isVisible());
}

TEST_F(ToolWindowsTest, BearingListGridButtonsAndImport)
{
    TBrgList list(host);
    EXPECT_EQ(list.btnExport->text(), QStringLiteral("Import")) << "an empty list imports";
    EXPECT_FALSE(list.btnReAnchor->isEnabled());
    // Own ship and cursor have to be set before a bearing is added, because the record's bearing
    // runs from the one to the other.
    host.sources.ownShip = GeoPoint{deg2nrm(10), deg2nrm(59)};
    host.sources.cursor = GeoPoint{deg2nrm(10.1), deg2nrm(59.1)};
    host.sources.now = os::toDateValue(os::SystemTime{2016, 3, 4, 3, 14, 5, 0, 0});
    for (int i = 0; i < 3; ++i) list.AddObservedBearing(1, 0);
    EXPECT_TRUE(list.isVisible()) << "a new record shows the window";
    // The seven buttons share the fixed width: each lies inside the window, wide enough for its caption.
    list.layout()->activate();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{list.btnAll, list.btnNone, list.btnDelete, list.btnSaveEP,
                                                                      list.btnExport, list.btnPrint, list.btnReAnchor}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(list.rect().contains(QRect(b->mapTo(&list, QPoint(0, 0)), b->size())));
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 4);
    }
    EXPECT_EQ(list.Grid->rowCount(), 3);
    EXPECT_EQ(list.Grid->item(0, 2)->text(), QStringLiteral("03/03 14:05"));
    double distance = 0, bearing = 0;
    // The expected text comes from the same rhumb line function the program uses. The format pads
    // to five characters, so a bearing of 27.2 shows as 027.2.
    RhumbLineDistanceBearing(distance, bearing, host.sources.ownShip, host.sources.cursor);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%05.1f", bearing);
    EXPECT_EQ(list.Grid->item(0, 3)->text(), QString::fromLatin1(expected) + QChar(0xB0));
    EXPECT_EQ(list.btnExport->text(), QStringLiteral("Export"));
    EXPECT_FALSE(list.btnDelete->isEnabled());
    // Record 1 is the middle one of three, so it is row 1 whichever end the grid starts from. The
    // order matters only for the note below, where row 0 is record 2.
    bearingList().records[1].selected = 1;
    list.FillGrid();
    EXPECT_TRUE(list.btnDelete->isEnabled());
    EXPECT_EQ(list.Grid->item(1, 0)->checkState(), Qt::Checked);
    list.NoteEdited(0, "range ", true);
    EXPECT_EQ(bearingList().records[2].type, 4) << "row 0 is the newest";
    // An import whose first line is foreign leaves the list as it was.
    bearingList().Clear();
    list.FillGrid();
    home.writeFile("foreign.csv", "Foreign;header\r\n");
    // The good file comes from the program's own writer and holds one default record, hence the
    // count of one after the import.
    home.writeFile("Log/keep.csv", WriteBearingFile({TBearings{}}, false));
    host.chosenFile = (home.path() / "foreign.csv").string();
    list.btnExport->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Orveld: Error in bearing list file format, unable to load the file");
    host.chosenFile = (home.path() / "Log/keep.csv").string();
    list.btnExport->click();
    EXPECT_EQ(bearingList().records.size(), 1u);
    EXPECT_EQ(list.Grid->rowCount(), 1);
    // Saving with the settings and reading back at start-up.
    ASSERT_TRUE(list.SaveToFile(true));
    EXPECT_TRUE(home.exists("Log/bearings.csv"));
    // Clearing in between makes sure that the one record counted afterwards really came from the
    // file.
    bearingList().Clear();
    EXPECT_TRUE(list.LoadFromFile(true));
    EXPECT_EQ(bearingList().records.size(), 1u);
}

// Found 2026-12: the list opened at 391 x 122 and showed one row, its "LOP" heading and "Re anchor" cut.
TEST_F(ToolWindowsTest, BearingListShowsItsHeadingsCaptionsAndSeveralRows)
{
    TBrgList list(host);
    // The installation's language texts, as the language switch sets them before it refills the grid.
    list.Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Note"), QStringLiteral("Time"), QStringLiteral("Brg."),
                                          QStringLiteral("LOP")});
    list.btnReAnchor->setText(QStringLiteral("Re anchor"));
    host.sources.ownShip = GeoPoint{deg2nrm(10), deg2nrm(59)};
    host.sources.cursor = GeoPoint{deg2nrm(10.1), deg2nrm(59.1)};
    struct Case {
        int records;
        int rowsShown;   // whole rows the grid shows under its title row
    };
    // Records are never removed between the cases, so the counts must rise: 0, 1, 5, 12 adds one,
    // then four, then seven.
    int added = 0;
    // The window shows at least three rows and at most ten, and in between as many as there are
    // records. The list keeps growing with 12 records, but its height stays at ten rows.
    for (const Case c : {Case{0, 3}, Case{1, 3}, Case{5, 5}, Case{12, 10}}) {
        SCOPED_TRACE(c.records);
        for (; added < c.records; ++added) list.AddObservedBearing(1, 0);
        list.FillGrid();
        list.show();
        list.layout()->activate();
        // The buttons sit in a panel with a layout of its own. The outer layout goes first, since
        // it gives the panel the size that the inner one divides up.
        list.pnTop->layout()->activate();
        const int viewport = list.Grid->viewport()->height();
        // A row is 25 pixels high, so five rows need a viewport from 125 to 149 pixels. The upper
        // limit catches a window that leaves empty space under the last row.
        EXPECT_GE(viewport, c.rowsShown * 25);
        EXPECT_LT(viewport, (c.rowsShown + 1) * 25) << "no more room than the rows take";
        int columns = 0;
        for (int col = 0; col < 5; ++col) {
            const QString title = list.Grid->horizontalHeaderItem(col) ? list.Grid->horizontalHeaderItem(col)->text() : QString();
            EXPECT_GE(list.Grid->columnWidth(col), list.Grid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 8)
                << title.toStdString();
            columns += list.Grid->columnWidth(col);
        }
        EXPECT_GE(list.Grid->viewport()->width(), columns) << "every column in view";
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{list.btnAll, list.btnNone, list.btnDelete, list.btnSaveEP,
                                                                          list.btnExport, list.btnPrint, list.btnReAnchor}) {
            EXPECT_TRUE(list.rect().contains(QRect(b->mapTo(&list, QPoint(0, 0)), b->size()))) << b->text().toStdString();
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->text().toStdString();
        }
    }
}

TEST_F(ToolWindowsTest, DockingPanelStepFacesAndAnchorWatch)
{
    TDockingForm dock(host, nullptr);
    OwnShipState& s = ownShipState();
    // A fresh heading alone sets none of the panel's bits; the ground speed has to be fresh as
    // well, which the second half of this step adds.
    s.headingFresh = 10;
    s.heading = 45;
    s.speedInUse = 0;
    dock.Update();
    EXPECT_EQ(navToolValues().ConningStatusBits & kConningPanelBits, 0);
    s.groundSpeedLongFresh = 10;
    s.groundSpeedLong = 2.5;
    navToolValues().ConningStatusBits = 0x400;   // bit 10 belongs to the main window
    dock.Update();
    // Update may change only the bits in kConningPanelBits. Overwriting the whole word would lose
    // the 0x400 set just before.
    EXPECT_EQ(navToolValues().ConningStatusBits, 0x400 | kConningAhead);
    dock.ShowFace(true);
    EXPECT_TRUE(dock.iSog->isVisible());
    EXPECT_FALSE(dock.pnBow->isVisible());
    EXPECT_EQ(dock.iLabel1->text(), QStringLiteral("HDT"));
    EXPECT_EQ(dock.iSog->text(), QStringLiteral("2.5"));
    dock.ShowFace(false);
    EXPECT_FALSE(dock.iSog->isVisible());
    EXPECT_TRUE(dock.pnBow->isVisible());
    // View, the bow 1.1 km from the anchor: the watch switches itself off and the slider shows Off.
    overlayContext().state.BowPosition = GeoPoint{deg2nrm(10), deg2nrm(59)};
    // The slider and the mode count in opposite directions: 2 switches the watch to mode 1, and 3
    // stands for Off, mode 0. The bow position is set beforehand, because the drift is measured
    // from it.
    dock.ssMode->setValue(2);
    EXPECT_EQ(AnchorWatch::Mode(), 1);
    GeoPoint far;
    // 1100 / 1852 turns metres into nautical miles, the unit this function takes, and the result 0
    // means success. The read-out is in metres again, so 1100 must come back.
    ASSERT_EQ(RL_DirPosComputation(overlayContext().state.BowPosition, &far, 0.0, 1100.0 / 1852.0), 0);
    dock.UpdateAnchorWatch(far);
    EXPECT_EQ(AnchorWatch::Mode(), 0);
    EXPECT_EQ(dock.ssMode->value(), 3);
    EXPECT_EQ(dock.iDrift->text(), QStringLiteral("1100"));
    // The gauge's range from tc_rot_max, and the wind read-out.
    dock.SetRotRange(5);
    EXPECT_EQ(dock.sRot->maximum(), 100);
    EXPECT_EQ(dock.sRot->majorTicks(), 11);
    dock.SetRotRange(16);
    EXPECT_EQ(dock.sRot->maximum(), 360);
    EXPECT_EQ(dock.sRot->majorTicks(), 13);
    // The click changes the read-out from metres per second to knots: 9.96 * 1.944 is 19.4, shown
    // as 19.
    s.trueWindSpeed = 9.96;
    dock.iWindClick();   // knots
    EXPECT_EQ(dock.iWind->text(), QStringLiteral("19 kn"));
    dock.hide();
}

// The anchor plot follows the colour scheme: by day its own picture, at dusk and at night dimmed, so that
// neither the orange ring nor the white anchor glares on a dark bridge.
TEST_F(ToolWindowsTest, AnchorPlotDimsAfterDark)
{
    const QImage picture = AnchorPlotPicture();
    ASSERT_TRUE(picture.save(QString::fromStdString((home.path() / "Anchor.bmp").string()), "BMP"));
    // Gives the relative luminance of the brightest pixel, from 0 for black to 1 for full white.
    // The channels are made linear first, as byte values don't rise evenly with the light given
    // off. The weights add up to 1, so a grey of 220 comes to about 0.72.
    const auto brightest = [](const QImage& image) {
        double most = 0;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb p = rgb.pixel(x, y);
                const auto lin = [](int v) {
                    const double c = v / 255.0;
                    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
                };
                most = std::max(most, 0.2126 * lin(qRed(p)) + 0.7152 * lin(qGreen(p)) + 0.0722 * lin(qBlue(p)));
            }
        return most;
    };
    // The scheme is set on the host before the panel is built, and each scheme gets a panel of its
    // own, so nothing is carried over from the last one.
    for (int scheme : {0, 1, 2}) {
        host.scheme = scheme;
        TDockingForm dock(host, nullptr);
        dock.ShowFace(false);
        dock.show();
        const QImage shown = dock.PlotBow->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        if (scheme == 0) {
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32)) << "by day the picture as drawn";
        } else {
            // The day picture's brightest colours (white 220, the orange ring) reach luminance 0.7 and 0.29.
            EXPECT_LE(brightest(shown), scheme == 1 ? 0.27 : 0.12) << "scheme " << scheme;
            EXPECT_GT(brightest(shown), 0.02) << "scheme " << scheme << ": still to be seen";
        }
        dock.hide();
    }
    host.scheme = 0;
}

TEST_F(ToolWindowsTest, PanelsMoveByTheirBackgroundOnRelease)
{
    TDockingForm dock(host, nullptr);
    TAPForm ap(host);
    for (const std::pair<QWidget*, QWidget*>& p : {std::pair<QWidget*, QWidget*>{&dock, dock.imgCentre}, std::pair<QWidget*, QWidget*>{&ap, ap.imgAP}}) {
        QWidget* const panel = p.first;
        QWidget* const background = p.second;
        SCOPED_TRACE(panel->objectName().toStdString());
        panel->move(100, 100);
        panel->show();
        // Cleared after the panel is shown, so that only calls made by the mouse events are
        // counted.
        host.calls.clear();
        const QPoint start = panel->pos();
        // The local point stays at (5, 5) for each event, so the move can only be worked out from
        // the global one. On release no button is held any more, which is why the button state
        // differs there.
        const auto mouse = [background](QEvent::Type type, QPoint global) {
            QMouseEvent e(type, QPointF(5, 5), QPointF(global), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(background, &e);
        };
        mouse(QEvent::MouseButtonPress, QPoint(400, 400));
        mouse(QEvent::MouseMove, QPoint(430, 420));
        EXPECT_EQ(panel->pos(), start) << "only an outline follows the pointer";
        mouse(QEvent::MouseButtonRelease, QPoint(440, 425));
        // The shift is the release point minus the press point, (440, 425) - (400, 400) = (40,
        // 25). The position in between, (430, 420), plays no part.
        EXPECT_EQ(panel->pos(), start + QPoint(40, 25));
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "Activity"), 2);
        EXPECT_EQ(host.calls.back(), "RepaintChart");
        mouse(QEvent::MouseButtonRelease, QPoint(600, 600));
        EXPECT_EQ(panel->pos(), start + QPoint(40, 25)) << "a release without a press moves nothing";
        panel->hide();
    }
}

TEST_F(ToolWindowsTest, AutopilotPanelSliderRangeAndKnob)
{
    TAPForm ap(host);
    struct Case {
        int rotMax, maximum, tickInterval;
    };
    // The slider has ten steps per unit, up to a limit of 100: 7 gives 70, while 12 gives 100 and
    // not 120.
    for (const Case& c : {Case{2, 20, 5}, Case{5, 50, 5}, Case{7, 70, 11}, Case{12, 100, 10}}) {
        ap.SetSliderRange(c.rotMax);
        EXPECT_EQ(ap.iSlider1->maximum(), c.maximum) << c.rotMax;
        EXPECT_EQ(ap.iSlider1->tickInterval(), c.tickInterval) << c.rotMax;
    }
    std::vector<std::pair<int, double>> sent;
    // This takes the place of the real output and records each pair of kind and value. The range
    // left by the loop is 100, so the 12 set next isn't clipped.
    ap.knob.send = [&sent](int kind, double value) { sent.emplace_back(kind, value); };
    ap.iSlider1->setValue(12);   // a keyboard step: sent at once
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair{3, 12.0}));
    EXPECT_EQ(ap.iSetRot->text(), QString::fromUtf8("12\u00B0/m"));
    ap.SetKnobPosition(1);
    EXPECT_EQ(ap.iKnob->value(), 1);
    EXPECT_EQ(ap.KnobPosition(), 1);
    ap.show();
    // The shared flag follows the window itself: showing sets it and hiding clears it, so other
    // code can ask without knowing the panel.
    EXPECT_TRUE(navToolValues().autopilotPanelShown);
    ap.hide();
    EXPECT_FALSE(navToolValues().autopilotPanelShown);
}

}  // namespace
}  // namespace orveld
