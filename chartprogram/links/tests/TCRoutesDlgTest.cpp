// The C-Routes dialog over a scripted engine: stops, ports, the preview, restrictions, options and the
// creation of the route.
#include "FakeRouteEngine.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/links/TCRoutesDlg.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"
#include "testing/WindowSweep.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orveld::linkstest {
namespace {

// Stands in for the program around the dialog. Questions such as draught, language and chart
// centre are answered from plain fields that a test may change at any time, and orders from the
// dialog are kept in fields to be checked. The empty overrides are orders that no test here looks
// at.
class RecordingDialogHost final : public CRoutesDialogHost {
public:
    GeoPoint own = at(49.0, 0.5);
    GeoPoint centre = at(50.0, 1.0);
    // Counted in tenths of a metre. The dialog hands the engine metres, so 60 arrives as option
    // value 6.0.
    int draught = 60;   // 6.0 m
    int keypadMode = -1;
    bool toolButtonDown = false;
    int redraws = 0;
    std::string language = "English";
    std::vector<std::pair<GeoPoint, int>> inserted;
    bool drawStarts = true;
    int oks = 0;
    bool centred = false;
    GeoPoint centredOn;

    void LayoutPanels() override {}
    void SetToolButtonDown(bool down) override { toolButtonDown = down; }
    bool MainViewExists() const override { return true; }
    bool MainViewCentre(GeoPoint* c) const override {
        *c = centre;
        return true;
    }
    // A plain projection: one pixel per 1/100 degree from 0, 0.
    bool GeoToScreen(GeoPoint p, QPoint* s) const override {
        *s = QPoint(static_cast<int>(nrm2deg(p.x) * 100), static_cast<int>(-nrm2deg(p.y) * 100));
        return true;
    }
    bool SetCentre(GeoPoint p) override {
        centredOn = p;
        // Notes that the chart was centred and reports success in one statement; the assignment
        // itself yields true.
        return centred = true;
    }
    void ReleaseFollowButtons() override {}
    void StartMovedChartCounter() override {}
    GeoPoint OwnShip() const override { return own; }
    void ReportOperatorActivity() override {}
    int DraughtSetting() const override { return draught; }
    void SetConsoleKeypadMode(int mode) override { keypadMode = mode; }
    void RequestOverlayRedraw() override { ++redraws; }
    std::string ProgramLanguage() const override { return language; }
    void HideRouteEditorAndAlarmDialog() override {}
    // A started route shows as id 0 with no edit points. With drawStarts off both stay as they
    // were, so a test can put another id in beforehand and see how the dialog acts when no new
    // route came about.
    void RtDrawExecute() override {
        if (!drawStarts) return;
        EditedRoute()->id = 0;
        chartInputState().EditPointCount = 0;
    }
    bool InsertRouteWaypoint(GeoPoint p, int lane) override {
        inserted.emplace_back(p, lane);
        // The caller has to raise EditPointCount before each call: for the first waypoint it must
        // already be 1. Since RtDrawExecute sets the count back to 0, a test that creates several
        // routes must also clear the inserted list before each one, or this check fails.
        EXPECT_EQ(chartInputState().EditPointCount, static_cast<int>(inserted.size()));
        return true;
    }
    void RefreshRouteEditor(int) override {}
    void RtOkExecute() override { ++oks; }
};

// Shared fixture: a real CRoutesManager and a real dialog between a fake engine below and a
// recording host above. Tests drive the dialog through its controls or handlers, then compare its
// stops, the manager's legs, the engine's records and the message boxes.
class CRoutesDialog : public ::testing::Test {
protected:
    // The global state is reset first, because the chart input, the bearing tools, the route
    // buffers and the settings outlive a single test. The engine is filled from here and not from
    // a constructor, so that the call to fill reaches the override of a derived fixture.
    void SetUp() override {
        resetChartInterfacesForTesting();
        resetChartInputStateForTesting();
        resetBearingToolStateForTesting();
        resetRouteBuffersForTesting();
        resetSettingsImageForTesting();
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            // Each box is recorded before it is answered. A function in answerFor takes precedence
            // over the fixed answer, which lets a test say No to one question and Yes to the
            // others.
            return answerFor ? answerFor(r.text) : answer;
        });
        SetCRoutesManagerFactory([this] {
            auto f = std::make_unique<FakeEngineManager>([this](FakeRouteEngine& e) { fill(e); });
            // The raw pointer is taken before ownership moves to keep. Only the inner manager goes
            // to the program; the fixture holds on to the rest, so that engine() stays usable for
            // the whole test.
            fake = f.get();
            keep = std::move(f);
            return std::unique_ptr<RouteEngineClient>(std::move(keep->manager));
        });
        CreateCRoutesManagerIfAbsent();
        routes = dynamic_cast<CRoutesManager*>(CRoutesManagerInstance());
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, which
        // copes with a dialog that was never made.
        ASSERT_NE(routes, nullptr);
        routes->chartEngineVersion = [] { return 406; };
        ASSERT_EQ(routes->Initialize(FakeEngineManager::database()), 0);
        // The dialog comes last, because showing it already reads ports, passages and options
        // through the manager.
        dialog = std::make_unique<TCRoutesDlg>(&host);
        dialog->show();
    }
    void TearDown() override {
        // The dialog goes before the manager it works with. The message box handler is taken away
        // last: it captures this fixture and must not outlive it, yet boxes raised during the
        // teardown still find it.
        dialog.reset();
        DeleteCRoutesManager();
        resetChartInterfacesForTesting();
        os::setMessageBoxHandler(nullptr);
    }
    // Ports are given as name, country, latitude, longitude and depth in metres; a depth of 0.0
    // counts as not given. The two names beginning with "Abc" lie in different countries, so that
    // a search for three letters over all countries has two hits.
    virtual void fill(FakeRouteEngine& e) {
        e.addPort("Antwerp", "Belgium", 51.3, 4.28, 16.0);
        e.addPort("Abcville", "France", 50.0, 1.8, 0.0);
        e.addPort("Abcdorf", "Germany", 54.0, 9.0, 8.0);
        e.addPort("Rotterdam", "Netherlands", 51.98, 4.05, 24.0);
        e.addPort("Harwich International Port", "United Kingdom", 51.95, 1.28, 15.0);
        e.addPassage("Dover", false, {0, 0, 1, 0, 1, 1});
    }
    FakeRouteEngine& engine() { return *fake->engine; }
    // Picks a port by country and name and adds it.
    void addPort(const QString& country, const QString& port) {
        // No radio button is set here. After addPosition the dialog itself has to go back to port
        // entry when a country or port is chosen, and the tests that mix both kinds of stop depend
        // on that.
        dialog->ComboBoxToCountry->setCurrentText(country);
        // The list holds the names in capitals and findText compares case by default, hence
        // toUpper. A name that is not in the list gives index -1.
        dialog->ComboBoxToPort->setCurrentIndex(dialog->ComboBoxToPort->findText(port.toUpper()));
        // A failed ASSERT leaves only this helper; the calling test runs on, so its own check of
        // the number of stops matters too.
        ASSERT_GE(dialog->ComboBoxToPort->currentIndex(), 0) << port.toStdString();
        // Choosing an entry from code does not raise Qt's activated signal as a user's choice
        // does, so the handler is called by hand.
        dialog->ComboBoxToPortSelect();
        dialog->ButtonAddWPClick();
    }
    void addPosition(GeoPoint p) {
        dialog->RadioButtonToSpecified->setChecked(true);
        dialog->SetPosition(p);
        dialog->ButtonAddWPClick();
    }
    void typeInPort(const QString& text) {
        // As a key press: the handler sees the text before the key goes into it.
        for (const QChar c : text) {
            // Qt's key codes for the letters A to Z equal the codes of the capitals, hence
            // toUpper. For the third letter of "ABC" the handler gets the key C while the box
            // still reads "AB".
            dialog->ComboBoxToPortKeyDown(c.toUpper().unicode(), QString());
            dialog->ComboBoxToPort->lineEdit()->insert(c);
        }
    }

    testing::TempProgramFolder home;
    RecordingDialogHost host;
    FakeEngineManager* fake = nullptr;
    std::unique_ptr<FakeEngineManager> keep;
    CRoutesManager* routes = nullptr;
    std::unique_ptr<TCRoutesDlg> dialog;
    std::vector<std::string> boxes;
    os::MessageResult answer = os::MessageResult::Yes;
    std::function<os::MessageResult(const std::string&)> answerFor;   // when set, answers by the box's text
};

// Covers what the first show fills in and what hiding takes back. The country list has six
// entries: "ALL" and the five countries from fill. The port list stays empty as long as "ALL" is
// chosen and nothing is typed.
TEST_F(CRoutesDialog, ShowingStartsAfresh) {
    EXPECT_TRUE(host.toolButtonDown);
    EXPECT_EQ(host.keypadMode, 2);
    EXPECT_EQ(dialog->height(), TCRoutesDlg::kHeightClosed);
    EXPECT_EQ(dialog->ComboBoxToCountry->itemText(0), "ALL");
    EXPECT_EQ(dialog->ComboBoxToCountry->count(), 6);
    EXPECT_EQ(dialog->ComboBoxToPort->count(), 0);
    EXPECT_EQ(dialog->specifiedPosition(), host.centre);
    // The string literal is split after the degree sign because a hex escape takes in all hex
    // digits that follow; unsplit, the zeros of the minutes would become part of it.
    EXPECT_EQ(dialog->edLat->displayText().toStdString(), " 50\xC2\xB0" "00.000' N");
    EXPECT_EQ(dialog->CheckListBoxPassages->count(), 1);
    EXPECT_TRUE(dialog->RadioButtonToPort->isChecked());
    EXPECT_TRUE(dialog->CheckBoxDefaultDev->isChecked());
    EXPECT_EQ(engine().options[0], com::Variant::fromDouble(6.0));
    dialog->hide();
    EXPECT_FALSE(host.toolButtonDown);
    EXPECT_EQ(host.keypadMode, 0);
}

// The port list drops below its box, as wide as it, with an outline that stands out from the window behind it
// (a list without one melted into the group's face over the "Info" button under the box).
TEST_F(CRoutesDialog, PortListDropsFramedBelowItsBox) {
    dialog->ComboBoxToCountry->setCurrentText("France");
    ASSERT_GT(dialog->ComboBoxToPort->count(), 0);
    dialog->ComboBoxToPort->showPopup();
    // The popup gets its final place and size through events, so they are processed before its
    // geometry is read.
    QApplication::processEvents();
    QWidget* list = dialog->ComboBoxToPort->view()->window();
    // The popup has to be a window of its own; otherwise view()->window() would be the dialog and
    // the geometry checks below would measure that.
    ASSERT_NE(list, dialog.get());
    ASSERT_TRUE(list->isVisible());
    const QRect box(dialog->ComboBoxToPort->mapToGlobal(QPoint(0, 0)), dialog->ComboBoxToPort->size());
    // QRect::bottom() is top + height - 1. For a box from row 100 with a height of 20 it is 119,
    // so the list may start at row 118 or lower: a small overlap with the box's frame is accepted.
    EXPECT_GE(list->geometry().top(), box.bottom() - 1);
    EXPECT_EQ(list->geometry().left(), box.left());
    EXPECT_GE(list->width(), box.width());
    const QImage picture = list->grab().toImage();
    const QColor face = dialog->palette().color(QPalette::Window);
    // Samples the middle of the left, right, top and bottom edges of the picture, so an outline
    // missing on a single side fails the test.
    for (const QPoint edge : {QPoint(0, picture.height() / 2), QPoint(picture.width() - 1, picture.height() / 2),
                              QPoint(picture.width() / 2, 0), QPoint(picture.width() / 2, picture.height() - 1)})
        EXPECT_GE(testing::contrastRatio(picture.pixelColor(edge), face), 3.0)
            << "outline at " << edge.x() << "," << edge.y() << " " << picture.pixelColor(edge).name().toStdString() << " on "
            << face.name().toStdString();
    dialog->ComboBoxToPort->hidePopup();
}

TEST_F(CRoutesDialog, TypingWithAllAsksTheEngineOnceAtTheThirdCharacter) {
    // Compared as a difference, so that table opens made while the dialog was set up do not count.
    const int before = engine().portTableOpens;
    typeInPort("AB");
    EXPECT_EQ(engine().portTableOpens, before);
    typeInPort("C");
    EXPECT_EQ(engine().portTableOpens, before + 1);
    EXPECT_EQ(engine().portFilters.back(), "0:ABC");
    EXPECT_EQ(dialog->ComboBoxToPort->count(), 2);   // ABCDORF, ABCVILLE
    // A fourth character narrows the ports already fetched for "ABC", so the number of opens stays
    // the same.
    typeInPort("D");
    EXPECT_EQ(engine().portTableOpens, before + 1);
    // Emptying the text starts a new search.
    dialog->ComboBoxToPort->setEditText(QString());
    // Changing the text from code raises no key event, so the key press is handed over separately,
    // with the box already empty.
    dialog->ComboBoxToPortKeyDown(Qt::Key_Backspace, QString());
    typeInPort("ANT");
    EXPECT_EQ(engine().portTableOpens, before + 2);
    EXPECT_EQ(engine().portFilters.back(), "0:ANT");
    // With a country the box completes from that country's ports: the engine is not asked.
    dialog->ComboBoxToCountry->setCurrentText("Netherlands");
    // Counted after the country was chosen, since filling the list for a country may itself open
    // the port table; only the typing is measured here.
    const int opens = engine().portTableOpens;
    dialog->ComboBoxToPort->setEditText(QString());
    typeInPort("ROT");
    EXPECT_EQ(engine().portTableOpens, opens);
    EXPECT_EQ(dialog->ComboBoxToPort->itemText(0), "ROTTERDAM");
}

// A row's state follows from the port's depth and the host's draught: 1 for an unknown depth, 2
// for a depth below the draught. A row in state 2 blocks the create button until the draught is
// ignored, which turns it into state 1.
TEST_F(CRoutesDialog, StopsWithDepthStatesAndTheCreateButton) {
    // Country checked and no port selected: nothing is added.
    dialog->ComboBoxToCountry->setCurrentText("France");
    dialog->ComboBoxToPort->setCurrentIndex(-1);
    dialog->ButtonAddWPClick();
    EXPECT_TRUE(dialog->stops().empty());
    addPort("France", "Abcville");   // no depth given
    ASSERT_EQ(dialog->stops().size(), 1u);
    // The engine's depth of 0.0 is stored as -1, so that an unknown depth cannot be taken for a
    // real one of no water.
    EXPECT_EQ(dialog->stops()[0].Depth, -1.0);
    EXPECT_EQ(dialog->rowState(0), 1);
    EXPECT_EQ(dialog->stops()[0].ShortName, "Abcville");
    EXPECT_TRUE(dialog->ButtonGenerate->isEnabled());   // a single port away from own ship
    // With 9.5 m the ship does not fit the 8.0 m of the next port, while the earlier stop keeps
    // its unknown depth. The new draught needs no reopening of the dialog to take effect.
    host.draught = 95;   // 9.5 m
    addPort("Germany", "Abcdorf");   // 8.0 m
    ASSERT_EQ(dialog->stops().size(), 2u);
    EXPECT_EQ(dialog->rowState(1), 2);
    EXPECT_FALSE(dialog->ButtonGenerate->isEnabled());
    dialog->CheckBoxIgnoreDraft->setChecked(true);
    EXPECT_EQ(dialog->rowState(1), 1);
    EXPECT_TRUE(dialog->ButtonGenerate->isEnabled());
    EXPECT_TRUE(routes->IgnoreDraft);
    dialog->CheckBoxIgnoreDraft->setChecked(false);
    EXPECT_EQ(dialog->rowState(1), 2);
    // The Info page shows the selected port's details.
    dialog->StringGridStops->setCurrentCell(1, 0);
    EXPECT_TRUE(dialog->SpdBtnSelInfo->isEnabled());
    dialog->SpdBtnSelInfo->click();
    EXPECT_EQ(dialog->height(), TCRoutesDlg::kHeightOpen);
    EXPECT_EQ(dialog->GroupBoxDetails->title(), "Details for Abcdorf");
    EXPECT_EQ(dialog->LabelDepthValue->text(), "8.0 m.");
    dialog->ButtonPortChart->click();
    EXPECT_EQ(host.centredOn, at(54.0, 9.0));
    dialog->SpdBtnSelInfo->click();
    EXPECT_EQ(dialog->height(), TCRoutesDlg::kHeightClosed);
}

// Legs join neighbouring stops at different positions. A single port gets a leg from own ship,
// while own ship as the only stop has nowhere to go and gets none.
TEST_F(CRoutesDialog, PreviewOfOwnShipPortAndRepeatedStops) {
    addPort("Netherlands", "Rotterdam");
    ASSERT_EQ(routes->Legs.size(), 1u);
    EXPECT_EQ(routes->Legs[0].Points.front().Position, host.own);

    // Deleting the only stop must also clear the preview, or the leg to Rotterdam would stay on
    // the chart.
    dialog->ButtonSelDelClick();
    EXPECT_TRUE(dialog->stops().empty());
    EXPECT_TRUE(routes->Legs.empty());
    dialog->RadioButtonToCurrent->setChecked(true);
    dialog->ButtonAddWPClick();
    ASSERT_EQ(dialog->stops().size(), 1u);
    EXPECT_EQ(dialog->stops()[0].Kind, 0);
    EXPECT_TRUE(routes->Legs.empty());
    EXPECT_FALSE(dialog->ButtonGenerate->isEnabled());
    dialog->ButtonSelDelClick();
    const GeoPoint a = at(50, 2), b = at(51, 3);
    addPosition(a);
    addPosition(b);
    addPosition(b);
    // Three stops make two pairs, a to b and b to b. The second pair has no length and gives no
    // leg, so one remains.
    EXPECT_EQ(routes->Legs.size(), 1u);
    // Deleting the first of three leaves the selection where the grid put it.
    dialog->StringGridStops->setCurrentCell(0, 0);
    dialog->ButtonSelDelClick();
    EXPECT_EQ(dialog->stops().size(), 2u);
    EXPECT_EQ(dialog->StringGridStops->currentRow(), 0);
    EXPECT_EQ(dialog->stops()[0].Position, b);
}

// A position outside 90 degrees of latitude or 180 of longitude, or with an unknown hemisphere
// letter, becomes the empty GeoPoint and disables the Add button. The limits themselves are valid:
// 90 S, 180 W is accepted. The last case is a valid one, which also shows that the button comes
// back after bad input.
TEST_F(CRoutesDialog, TypedPositionsBeyondThePolesGiveNone) {
    dialog->RadioButtonToSpecified->setChecked(true);
    const struct {
        QString lat, lon;
        GeoPoint expected;
    } cases[] = {
        {QString::fromUtf8(" 59\xC2\xB0" "30.000' N"), QString::fromUtf8("010\xC2\xB0" "15.000' W"), at(59.5, -10.25)},
        {QString::fromUtf8(" 95\xC2\xB0" "00.000' N"), QString::fromUtf8("010\xC2\xB0" "15.000' E"), GeoPoint{}},
        {QString::fromUtf8(" 10\xC2\xB0" "00.000' S"), QString::fromUtf8("190\xC2\xB0" "00.000' E"), GeoPoint{}},
        {QString::fromUtf8(" 10\xC2\xB0" "00.000' X"), QString::fromUtf8("010\xC2\xB0" "00.000' E"), GeoPoint{}},
        {QString::fromUtf8(" 90\xC2\xB0" "00.000' S"), QString::fromUtf8("180\xC2\xB0" "00.000' W"), at(-90, -180)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lat.toStdString());
        dialog->edLat->setText(c.lat);
        dialog->edLon->setText(c.lon);
        // One call is enough for both fields, since the handler reads latitude and longitude
        // together. It is made after both are set, so no mix of old and new values is judged.
        dialog->edLatChange();
        EXPECT_EQ(dialog->specifiedPosition(), c.expected);
        EXPECT_EQ(dialog->ButtonAddWP->isEnabled(), !(c.expected == GeoPoint{}));
    }
    dialog->SetPosition(at(45.0, 22.5));
    dialog->ButtonAddWPClick();
    ASSERT_EQ(dialog->stops().size(), 1u);
    // The list text carries the degree sign as the single byte B0, whereas the edit fields are
    // compared as UTF-8, where it is C2 B0.
    EXPECT_EQ(dialog->stops()[0].ListText, " 45\xB0 00.000' N  022\xB0 30.000' E");
    // The short name keeps whole minutes and pads with blanks: two places for degrees of latitude,
    // three for longitude and two for minutes. 45.0 N gives "45  0N" and 22.5 E gives " 22 30E".
    EXPECT_EQ(dialog->stops()[0].ShortName, "45  0N  22 30E");
}

// Found 2026-12: a typed 020 00.000' E was listed as 019 59.999' E. Whole minutes come back through the
// engine's units a hair below themselves and were truncated into the minute's last thousandth below.
TEST_F(CRoutesDialog, TypedWholeMinutesAreListedAsTyped) {
    dialog->RadioButtonToSpecified->setChecked(true);
    // Truncation would list 58.980 as 58.979, while careless rounding could carry 59.999 up to a
    // full degree. The cases therefore mix whole minutes with values one thousandth above and
    // below them, in all four hemispheres.
    const struct {
        const char* lat;
        const char* lon;
        const char* listed;
    } cases[] = {
        {" 05\xC2\xB0" "00.000' N", "020\xC2\xB0" "00.000' E", " 05\xB0 00.000' N  020\xB0 00.000' E"},
        {" 51\xC2\xB0" "58.980' N", "004\xC2\xB0" "03.000' E", " 51\xB0 58.980' N  004\xB0 03.000' E"},
        {" 33\xC2\xB0" "51.001' S", "151\xC2\xB0" "12.999' W", " 33\xB0 51.001' S  151\xB0 12.999' W"},
        {" 00\xC2\xB0" "00.001' N", "179\xC2\xB0" "59.999' E", " 00\xB0 00.001' N  179\xB0 59.999' E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        dialog->ButtonSelDelClick();   // with one stop the list is emptied
        dialog->edLat->setText(QString::fromUtf8(c.lat));
        dialog->edLon->setText(QString::fromUtf8(c.lon));
        dialog->edLatChange();
        dialog->ButtonAddWPClick();
        ASSERT_EQ(dialog->stops().size(), 1u);
        EXPECT_EQ(dialog->stops()[0].ListText, c.listed);
        // The position goes back into the fields as typed.
        dialog->SetPosition(dialog->stops()[0].Position);
        EXPECT_EQ(dialog->edLat->displayText().toUtf8().toStdString(), c.lat);
        EXPECT_EQ(dialog->edLon->displayText().toUtf8().toStdString(), c.lon);
    }
}

// "Add" and "Delete" exclude each other: while one is down the other is disabled. Delete is also
// disabled when no restriction is left, and removing the last one ends the delete mode by itself.
TEST_F(CRoutesDialog, RestrictionsAreAddedAndDeletedAtTheCursor) {
    dialog->SpdBtnNewRestrict->click();
    EXPECT_EQ(bearingToolState().RestrictionState, 1);
    EXPECT_TRUE(dialog->AddRestrictionDown());
    addPosition(at(50, 1));
    addPosition(at(50, 3));
    // Taken after both stops were added, because each stop may already have asked the engine for
    // legs.
    const int legCalls = engine().legCalls;
    dialog->AddRestriction(at(49, 2), at(51, 2));
    EXPECT_EQ(routes->Restrictions.size(), 1u);
    EXPECT_GT(engine().legCalls, legCalls);   // the preview was renewed
    EXPECT_TRUE(dialog->SpdBtnDelRestrict->isEnabled() == false);   // "Add" is down
    dialog->SpdBtnNewRestrict->click();   // released
    EXPECT_EQ(bearingToolState().RestrictionState, -1);
    EXPECT_TRUE(dialog->SpdBtnDelRestrict->isEnabled());
    dialog->SpdBtnDelRestrict->click();
    EXPECT_EQ(chartInputState().DeleteMode, 7);
    EXPECT_FALSE(dialog->SpdBtnNewRestrict->isEnabled());
    // The line runs at x = 200 from y = -5100 to -4900 on the test's projection.
    chartInputState().ChartMouseX = 400;
    chartInputState().ChartMouseY = -5000;
    EXPECT_FALSE(dialog->DeleteRestrictionAtCursor());
    // Nine pixels beside the line still count as a hit, whereas 400 above was 200 pixels off and
    // missed. The height of -5000 is the middle of the line, so only the sideways distance
    // decides.
    chartInputState().ChartMouseX = 209;
    EXPECT_TRUE(dialog->DeleteRestrictionAtCursor());
    EXPECT_TRUE(routes->Restrictions.empty());
    EXPECT_FALSE(dialog->SpdBtnDelRestrict->isEnabled());
    EXPECT_EQ(chartInputState().DeleteMode, 0);
    // Hiding drops the restrictions in the engine too.
    dialog->AddRestriction(at(49, 2), at(51, 2));
    // Restrictions belong to one showing of the dialog. Any left behind in the engine would go on
    // bending later routes without being visible in the dialog.
    dialog->hide();
    EXPECT_TRUE(engine().restrictions->records.empty());
    EXPECT_TRUE(routes->Legs.empty());
}

TEST_F(CRoutesDialog, MorePageOptionsAndPassages) {
    dialog->SpeedButtonMore->click();
    EXPECT_EQ(dialog->height(), TCRoutesDlg::kHeightOpen);
    dialog->CheckBoxRivers->setChecked(true);
    EXPECT_TRUE(routes->UseRivers);
    // The engine refuses deep water: the box goes back.
    engine().answers[5] = com::Variant::fromInt32(0);
    // The dialog has to follow the engine's answer and not the click, or the box would show an
    // option that is not in force.
    dialog->CheckBoxDeepwater->setChecked(true);
    EXPECT_FALSE(dialog->CheckBoxDeepwater->isChecked());
    // The box and the flag have opposite senses: default lane widths switched off means that the
    // deviation is used.
    dialog->CheckBoxDefaultDev->setChecked(false);
    EXPECT_TRUE(routes->UseDeviation);
    dialog->CheckListBoxPassages->setCurrentRow(0);
    // Setting the row from code is no mouse click, so the click handler is called directly.
    dialog->CheckListBoxPassagesClick();
    EXPECT_TRUE(routes->PassageShapeShown);
    dialog->CheckListBoxPassages->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog->passages()[0].Allowed);
    // The engine's record has the opposite sense of Allowed: 1 stands for a passage that is
    // closed.
    EXPECT_EQ(engine().passages->records[0].values[1].toInt32(), 1);
    // Another grouped button releases "More Options..." without its handler; pressing it again closes.
    dialog->SpeedButtonKey->click();
    EXPECT_FALSE(dialog->SpeedButtonMore->isChecked());
    EXPECT_TRUE(dialog->iKeyBoard1->isVisibleTo(dialog.get()));
    EXPECT_FALSE(routes->PassageShapeShown);   // the More page was left
    host.language = "norsk";
    // The handler is called without a click, so the button stays down and only the choice of
    // keyboard is made again, now for the changed language. The real click below then releases the
    // button and closes the page.
    dialog->SpeedButtonKeyClick();
    EXPECT_TRUE(dialog->iKeyBoard2->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->iKeyBoard1->isVisibleTo(dialog.get()));
    dialog->SpeedButtonKey->click();
    EXPECT_EQ(dialog->height(), TCRoutesDlg::kHeightClosed);
}

// Lane values are hundredths of a nautical mile, rounded, and at least 1. 185 m is 9.99 hundredths
// and gives 10, 9259 m is 499.95 and gives 500, where truncation would give 9 and 499. 0 m is
// raised to 1.
TEST(CRoutesDialogTexts, LaneValuesAndShortNames) {
    const struct {
        int metres;
        int lane;
    } lanes[] = {{10, 1}, {1852, 100}, {926, 50}, {185, 10}, {0, 1}, {9259, 500}};
    for (const auto& l : lanes) EXPECT_EQ(LaneValueOf(l.metres), l.lane) << l.metres;
    EXPECT_EQ(StopShortName(at(-33.5, -70.25)), "33 30S  70 15W");
}

// Replaces the engine's legs with straight ones of a chosen number of evenly spaced points.
// legPoints is read at each request, so a test may change it between routes. These legs carry no
// onNetwork flags, and the dialog then asks no question about distant sea lanes.
class CRoutesCreation : public CRoutesDialog {
protected:
    void fill(FakeRouteEngine& e) override {
        CRoutesDialog::fill(e);
        e.legs = [this](GeoPoint from, GeoPoint to) {
            FakeRouteEngine::Leg leg;
            // Point i lies i / (legPoints - 1) of the way along, so the first is the start and the
            // last the end. The max keeps the divisor at 1 when a single point is asked for.
            for (int i = 0; i < legPoints; ++i)
                leg.points.push_back(GeoPoint{from.x + (to.x - from.x) / std::max(legPoints - 1, 1) * i,
                                              from.y + (to.y - from.y) / std::max(legPoints - 1, 1) * i});
            return leg;
        };
    }
    int legPoints = 2;
};

// The full path of a creation: the question, the new route, one waypoint per point of the leg, the
// name, OK, and then the dialog hides itself. The 40 letters of the name are cut to the 30 that a
// route holds.
TEST_F(CRoutesCreation, RouteGoesIntoTheRouteEditorWithItsName) {
    addPosition(at(50, 2));
    addPosition(at(51, 3));
    dialog->EditRouteName->setText(QString(40, 'R'));
    dialog->ButtonGenerateClick();
    ASSERT_EQ(host.inserted.size(), 2u);
    EXPECT_EQ(host.inserted[0].second, 0);   // default lane widths
    EXPECT_EQ(std::string(EditedRoute()->name), std::string(30, 'R'));
    EXPECT_EQ(host.oks, 1);
    EXPECT_FALSE(dialog->isVisible());
    // rfind with start position 0 can match only at the beginning, so this tests how the text
    // starts; whatever follows the question is left open.
    EXPECT_EQ(boxes.front().rfind("Are you sure you want to generate this route?", 0), 0u);
    EXPECT_EQ(boxes.back(), "The generated route draft should be reviewed before use!");
}

// Found 2026-12: a name of 300 characters was stored as its first 30 without a word.
TEST_F(CRoutesCreation, ANameLongerThanARouteHoldsIsCutAndTheNavigatorTold) {
    // 30 is the longest name stored whole, 31 the first that is cut, and 300 stands for a name far
    // beyond the limit.
    const struct {
        int length;
        bool told;
    } cases[] = {{30, false}, {31, true}, {300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        boxes.clear();
        host.inserted.clear();
        // Creating a route hides the dialog, and showing it again empties the stop list. Without
        // this the next pass would add its stops to those of the one before.
        dialog->show();
        addPosition(at(50, 2));
        addPosition(at(51, 3));
        QString typed;
        // Running letters instead of one repeated character, so that keeping any part other than
        // the first 30 would be noticed.
        for (int i = 0; i < c.length; ++i) typed += QChar(u'A' + i % 26);
        dialog->EditRouteName->setText(typed);
        dialog->ButtonGenerateClick();
        ASSERT_EQ(host.inserted.size(), 2u);
        const std::string stored = typed.left(30).toStdString();
        EXPECT_EQ(std::string(EditedRoute()->name), stored);
        const std::string told = "The route name has " + std::to_string(c.length) +
                                 " characters; a route name holds at most 30.\nThe route is stored as \"" + stored + "\".";
        EXPECT_EQ(std::find(boxes.begin(), boxes.end(), told) != boxes.end(), c.told);
        // Two boxes belong to every creation, the question and the advice to review the draft; the
        // notice about the cut name makes three.
        EXPECT_EQ(boxes.size(), c.told ? 3u : 2u);
    }
}

// The distance in NM that a warning gives for the stop ("The stop <stop> lies <n> NM from the nearest sea
// lane."); -1 when it names no such stop.
double namedDistance(const std::string& text, const std::string& stop) {
    const std::string head = "The stop " + stop + " lies ";
    const std::size_t at = text.find(head);
    if (at == std::string::npos) return -1;
    const std::size_t number = at + head.size();
    // The search starts at the number, so the unit found belongs to this stop even when the text
    // names several. The number is then what lies between the two finds.
    const std::size_t unit = text.find(" NM from the nearest sea lane.\n", number);
    return unit == std::string::npos ? -1 : std::stod(text.substr(number, unit - number));
}

// Found 2026-12: a route from a position 729 NM inland was created without a word, its first leg straight over
// land. A stop farther from the sea lanes than the limit is named with its distance, and the navigator decides.
TEST_F(CRoutesCreation, AStopFarFromTheSeaLanesIsNamedBeforeTheRouteIsCreated) {
    // The engine's leg: from the first stop straight to a lane node 3 degrees of latitude off it (180 NM),
    // along the lane, and onto the last stop from its node 0.1 degree (6 NM) away.
    engine().legs = [](GeoPoint from, GeoPoint to) {
        FakeRouteEngine::Leg leg;
        leg.points = {from, GeoPoint{from.x, from.y + deg2nrm(3.0)}, GeoPoint{to.x, to.y - deg2nrm(0.1)}, to};
        // One flag per point. The distance of a stop is measured to the nearest point of its leg
        // that is on the network: 3 degrees at the first stop, 0.1 degree at the last.
        leg.onNetwork = {false, true, true, false};
        return leg;
    };
    const std::string stop = " 05\xB0 00.000' N  020\xB0 00.000' E";
    const struct {
        // On Yes all four points of the leg are inserted, the lane nodes included; on No none at
        // all.
        os::MessageResult answer;
        std::size_t inserted;
    } cases[] = {{os::MessageResult::No, 0}, {os::MessageResult::Yes, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        boxes.clear();
        host.inserted.clear();
        // After a No the dialog is still visible and show() alone would change nothing, so it is
        // hidden first to get an empty list.
        dialog->hide();   // a fresh stop list
        dialog->show();
        addPosition(at(5, 20));
        addPort("Netherlands", "Rotterdam");
        // Only the warning about the stop gets the answer under test. The question before it must
        // be answered Yes, or the creation would end before the distance is looked at.
        answerFor = [&](const std::string& text) { return text.rfind("The stop ", 0) == 0 ? c.answer : os::MessageResult::Yes; };
        dialog->ButtonGenerateClick();
        ASSERT_GE(boxes.size(), 2u);
        // The first box is the general question, so the warning is the second.
        EXPECT_NEAR(namedDistance(boxes[1], stop), 179.3, 1.0) << boxes[1];
        EXPECT_EQ(boxes[1].find("Rotterdam"), std::string::npos) << "the port lies 6 NM off its lane";
        EXPECT_NE(boxes[1].find("Create the route anyway?"), std::string::npos);
        EXPECT_EQ(host.inserted.size(), c.inserted);
        // Declined: the dialog stays with its stops, so that the navigator can move the stop.
        EXPECT_EQ(dialog->isVisible(), c.inserted == 0);
        if (c.inserted == 0) {
            EXPECT_EQ(dialog->stops().size(), 2u);
        }
    }
    // Own ship as the start of a one-port route, 180 NM off the lanes.
    boxes.clear();
    host.inserted.clear();
    // The function above refers to the loop's variable, which no longer exists here, so it has to
    // be removed before another box is shown.
    answerFor = nullptr;
    dialog->show();
    addPort("Netherlands", "Rotterdam");
    dialog->ButtonGenerateClick();
    ASSERT_GE(boxes.size(), 2u);
    // Three degrees of latitude measure slightly more here, from 49 N, than the 179.3 NM from 5 N,
    // because the earth is flattened. The tolerance of 1 NM leaves room for the distance formula.
    EXPECT_NEAR(namedDistance(boxes[1], "Present Vessel Position"), 180.2, 1.0) << boxes[1];
    // Near the lanes: no question.
    engine().legs = [](GeoPoint from, GeoPoint to) {
        FakeRouteEngine::Leg leg;
        // 0.2 degree is 12 NM, which stays under the limit, and the last point is itself on the
        // network.
        leg.points = {from, GeoPoint{from.x, from.y + deg2nrm(0.2)}, to};
        leg.onNetwork = {false, true, true};
        return leg;
    };
    boxes.clear();
    host.inserted.clear();
    dialog->show();
    addPosition(at(50, 2));
    addPosition(at(51, 3));
    dialog->ButtonGenerateClick();
    EXPECT_EQ(host.inserted.size(), 3u);
    for (const std::string& b : boxes) EXPECT_EQ(b.find("sea lane"), std::string::npos) << b;
}

// Without a typed name the route is called after its first and last stop, joined by a hyphen. A
// route with a single port takes own ship's position, 49 N 0 30 E, as its first half.
TEST_F(CRoutesCreation, DefaultNamesAndLaneWidthsFromTheEngine) {
    dialog->show();
    addPosition(at(50, 2));
    addPort("Netherlands", "Rotterdam");
    dialog->CheckBoxDefaultDev->setChecked(false);
    dialog->ButtonGenerateClick();
    EXPECT_EQ(std::string(EditedRoute()->name), "50  0N   2  0E-Rotterdam");
    ASSERT_EQ(host.inserted.size(), 2u);
    // The engine's metres become hundredths of a nautical mile: 100 m is 5.4 and gives 5, 200 m is
    // 10.8 and gives 11. Each waypoint carries its own width.
    EXPECT_EQ(host.inserted[0].second, 5);    // 100 m
    EXPECT_EQ(host.inserted[1].second, 11);   // 200 m

    host.inserted.clear();
    dialog->show();
    addPort("United Kingdom", "Harwich International Port");
    dialog->ButtonGenerateClick();
    // The port's name is shortened here, since position and full name together would not fit.
    EXPECT_EQ(std::string(EditedRoute()->name), "49  0N   0 30E-Harwich Intern");
}

// Goes through the ways in which a creation is limited or refused. What they share is that nothing
// is inserted after a refusal, and that the dialog stays open with its stops when the engine
// fails.
TEST_F(CRoutesCreation, WaypointLimitAndRefusals) {
    const struct {
        int points;
        std::size_t inserted;
        bool message;
    } cases[] = {{600, 499, true}, {499, 499, false}};
    // 600 points are cut to 499 with a message. Exactly 499 pass in silence, so the message
    // depends on points really being dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        legPoints = c.points;
        boxes.clear();
        host.inserted.clear();
        dialog->show();
        addPosition(at(50, 2));
        addPosition(at(51, 3));
        dialog->ButtonGenerateClick();
        EXPECT_EQ(host.inserted.size(), c.inserted);
        const bool shown = std::find(boxes.begin(), boxes.end(), "Too may waypoints generated! Only first 499 waypoints are used.") != boxes.end();
        EXPECT_EQ(shown, c.message);
    }
    // One "Pos" stop: the button is enabled, but nothing is created.
    legPoints = 2;
    host.inserted.clear();
    dialog->show();
    addPosition(at(50, 2));
    EXPECT_TRUE(dialog->ButtonGenerate->isEnabled());
    dialog->ButtonGenerateClick();
    EXPECT_TRUE(host.inserted.empty());
    EXPECT_TRUE(dialog->isVisible());
    // Answered No: nothing.
    addPosition(at(51, 2));
    answer = os::MessageResult::No;
    dialog->ButtonGenerateClick();
    EXPECT_TRUE(host.inserted.empty());
    // Back to Yes, since the engine is asked for the route only after the question has been
    // accepted.
    answer = os::MessageResult::Yes;
    // The engine fails without a reason: the old advice is shown, and the dialog keeps its stops.
    engine().legs = [](GeoPoint, GeoPoint) { return FakeRouteEngine::Leg{com::E_FAIL, {}}; };
    const std::size_t stops = dialog->stops().size();
    ASSERT_EQ(stops, 2u);
    dialog->ButtonGenerateClick();
    // The HR value is the engine's result code in hexadecimal; 80004005 is E_FAIL.
    EXPECT_EQ(boxes.back(), "C-Routes could not create a route between the specified stops.\nTry again with option 'Ignore "
                            "Vessel Draught' active. (HR=0x80004005)");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->stops().size(), stops);
    // Found 2026-12: a failure the draught had nothing to do with sent the navigator round every option with
    // the same advice, and the hidden dialog forgot its stops. The engine's reason is named instead.
    engine().legs = [](GeoPoint, GeoPoint) {
        return FakeRouteEngine::Leg{com::E_FAIL, {}, "The blocked passages and restrictions close every sea lane between the stops."};
    };
    dialog->ButtonGenerateClick();
    // The reason takes the place of the advice about the draught, and the leg that failed is named
    // by the short names of its two stops.
    EXPECT_EQ(boxes.back(), "C-Routes could not create a route between the specified stops.\n" + dialog->stops()[0].ShortName +
                                " - " + dialog->stops()[1].ShortName +
                                ": The blocked passages and restrictions close every sea lane between the stops. (HR=0x80004005)");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->stops().size(), stops);
    EXPECT_TRUE(host.inserted.empty());
    // The failed creation left two stops in the open dialog. Hiding it drops them, so the show
    // below starts with an empty list.
    dialog->hide();
    // No new route could be started: the waypoints are dropped.
    engine().legs = nullptr;
    host.drawStarts = false;
    // An id other than 0 stands for a route already in the editor. As the host starts no new one,
    // the id stays 9, and the waypoints must not end up in that route.
    EditedRoute()->id = 9;
    dialog->show();
    addPosition(at(50, 2));
    addPosition(at(51, 3));
    dialog->ButtonGenerateClick();
    EXPECT_TRUE(host.inserted.empty());
}

}  // namespace
}  // namespace orveld::linkstest
