// The four windows as widgets (offscreen): they show what their models give and pass the operator's
// clicks and keys to the models' handlers.
#include "TargetWindowTestSupport.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/targets/TAisDbDlg.h"
#include "chartprogram/targets/TAisListDlg.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/targets/TSimDlg.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

namespace orveld {
namespace {

using namespace testsupport;

// Sends the events straight to the widget, so the test needs neither keyboard focus nor an event
// loop. Text widgets insert the event's text and not its key code, so a printing key needs both;
// the empty default suits keys such as Up.
void key(QWidget* w, int code, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // On a release Qt names the button that went up, but the set of buttons still held no longer
    // contains it, hence NoButton here and the button itself in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Adds a real TArpaDlg to the model fixture, built from the context of the fixture's model so that
// dialog and tests work on the same target table. The base SetUp must come first because it
// supplies that model. The dialog is also entered in w.env, which is how the list window's right
// click reaches it.
class TargetWidgetsTest : public TargetWindowFixture {
protected:
    void SetUp() override {
        TargetWindowFixture::SetUp();
        setTargetWindowHost(&host);
        dlg = std::make_unique<TArpaDlg>(model->context());
        w.env.dialog = dlg.get();
    }
    void TearDown() override {
        // Taken out of the environment before the dialog is destroyed, so that no pointer to a
        // deleted dialog is left there during the rest of the clean-up.
        w.env.dialog = nullptr;
        dlg.reset();
        setTargetWindowHost(nullptr);
        TargetWindowFixture::TearDown();
    }
    QString text(const char* name) const { return dlg->valueLabel(name)->text(); }
    std::unique_ptr<TArpaDlg> dlg;
};

TEST_F(TargetWidgetsTest, TargetWindowShowsAVesselAndItsPages) {
    // A reference into the table, so what the dialog writes back later can be read through r.
    Arpa_typ& r = put(2, kTargetAisVessel, 257000002);
    // 59.25 degrees is 59 degrees and 15 minutes, the latitude expected below.
    r.pos = GeoPoint{deg2nrm(10.5), deg2nrm(59.25)};
    r.speed = 12.3f;
    r.course = 45.0f;
    r.heading10 = 450;
    r.rot = 4;
    r.nav_status = 0;
    CopyText(r.name, "HAVILA");
    CopyText(r.static_data.call_sign, "LAXX7");
    r.static_data.ship_type = 60;
    // ShowTarget() takes no slot; it shows the table's selected target, so the selection has to be
    // made first.
    w.table.SelectedTarget = 2;
    dlg->ShowTarget();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "AIS target");
    EXPECT_EQ(dlg->ShownIndex(), 2);
    EXPECT_EQ(dlg->edArpaId->text(), "HAVILA");
    EXPECT_EQ(dlg->txId->text(), "  LAXX7");
    // The widgets hold Unicode text, so the degree sign is given in UTF-8 here, unlike the single
    // byte in the model's own strings.
    EXPECT_EQ(text("txArpaLat"), QString::fromUtf8(" 59° 15.000' N"));
    EXPECT_EQ(text("txCourse"), QString::fromUtf8("045.0 °"));
    EXPECT_EQ(text("txSpeed"), "12.3 kn");
    EXPECT_EQ(text("txRot"), QString::fromUtf8("0.7 °/min"));
    EXPECT_EQ(text("txStatus"), "Under way using engine");
    EXPECT_EQ(text("txType"), "60  Passenger ship");
    EXPECT_EQ(dlg->height(), kTargetWindowMediumHeight);
    EXPECT_EQ(dlg->pages->currentWidget(), dlg->pnAis);
    EXPECT_FALSE(dlg->iKeyBoard1->isVisible());

    // The name typed into the window goes into the record.
    dlg->edArpaId->setText("HAVILA CAPELLA");
    // setText() emits textChanged but not textEdited, which Qt keeps for typing by the user. The
    // signal is sent by hand to reach the handler that writes the name.
    emit dlg->edArpaId->textEdited("HAVILA CAPELLA");
    EXPECT_STREQ(r.name, "HAVILA CAPELLA");

    // A colour panel click marks the target.
    click(dlg->colourPanels[0], QPoint(3, 3));
    // The panels count from 0 and the mark colours from 1, so the first panel gives colour 1.
    EXPECT_EQ(r.mark_colour, 1);

    // "I N F O" released: the small window.
    dlg->btnAis->click();
    EXPECT_EQ(dlg->height(), kTargetWindowSmallHeight);
    EXPECT_FALSE(dlg->pages->isVisible());

    // "Close" hides it; the dialog the AIS input calls reports nothing shown.
    dlg->btnOK->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->ShownIndex(), -1);
}

TEST_F(TargetWidgetsTest, MessageTextIsFilteredAsTypedAndPasted) {
    Arpa_typ& own = w.table[kOwnAisSlot];
    own.kind = kTargetMessageSource;
    own.ais_mmsi = 257000000;
    w.table.SelectedTarget = kOwnAisSlot;
    dlg->ShowTarget();
    dlg->btnMess->click();
    EXPECT_EQ(dlg->pages->currentWidget(), dlg->pnMess);
    dlg->btnNew->click();
    EXPECT_EQ(dlg->height(), kTargetWindowFullHeight);
    EXPECT_TRUE(dlg->iKeyBoard1->isVisible());
    EXPECT_EQ(dlg->cmbMess->currentText(), "Broadcast message");
    // The small s is turned into a capital; the brace and the Return that follow are dropped. With
    // the O from the screen keyboard this leaves "SO".
    key(dlg->memoTxt, Qt::Key_S, "s");
    key(dlg->memoTxt, Qt::Key_BraceLeft, "{");
    key(dlg->memoTxt, Qt::Key_Return, "\r");
    dlg->iKeyBoard1->press(18);   // "O": after the ten digits, the ninth key of "QWERTYUIOP"
    EXPECT_EQ(dlg->memoTxt->toPlainText(), "SO");
    EXPECT_TRUE(dlg->btnSend->isEnabled());
    // A pasted text loses what may not be sent.
    dlg->memoTxt->insertPlainText("s*,\n!x");
    // insertPlainText() makes no key events, so filtering keys alone would let this text through.
    // From "s*,\n!x" the line break goes and the letters become capitals, added after the "SO"
    // already there.
    EXPECT_EQ(dlg->memoTxt->toPlainText(), "SOS*,!X");
    // The model keeps its own copy of the message, which has to be the filtered text and not what
    // was pasted.
    EXPECT_EQ(dlg->model().view().messageText, "SOS*,!X");
}

TEST_F(TargetWidgetsTest, VoyagePageMarksChangedControls) {
    Arpa_typ& own = w.table[kOwnAisSlot];
    own.kind = kTargetMessageSource;
    w.table.SelectedTarget = kOwnAisSlot;
    dlg->ShowTarget();
    dlg->btnOwn->click();
    EXPECT_EQ(dlg->pages->currentWidget(), dlg->pnOwn);
    // Nothing has been changed yet; the first edit enables the button.
    EXPECT_FALSE(dlg->btnSet->isEnabled());
    dlg->edPersons->setFocus();
    dlg->edPersons->setText("9000");
    emit dlg->edPersons->textEdited("9000");
    // An entry above the limit is held to 8191 in the field itself, so the operator sees the
    // number that counts.
    EXPECT_EQ(dlg->edPersons->text(), "8191");
    EXPECT_TRUE(dlg->btnSet->isEnabled());
    // Red text marks a control whose value was changed but not yet set.
    EXPECT_EQ(dlg->edPersons->palette().color(QPalette::Text), QColor(0xE0, 0, 0));
    dlg->btnCancel->click();
    EXPECT_EQ(dlg->pages->currentWidget(), dlg->pnAis);
    EXPECT_FALSE(dlg->model().Editing());
}

// Night falls while a message is being written and the voyage page was looked at: the message box and the
// voyage fields take the night's colours (the box stayed white, the fields' text the day's black).
TEST_F(TargetWidgetsTest, MessageBoxAndVoyageFieldsTakeTheNightsColoursWhileOpen) {
    const QPalette day = QApplication::palette();
    // The application palette is shared by the whole test program. A destructor puts the day's
    // colours back even when the ASSERT below leaves the test early, and tells the followers so
    // that open widgets change back too.
    struct Restore {
        QPalette palette;
        ~Restore() {
            QApplication::setPalette(palette);
            ColourSchemeChanged();
        }
    } restore{day};
    Arpa_typ& own = w.table[kOwnAisSlot];
    own.kind = kTargetMessageSource;
    own.ais_mmsi = 257000000;
    w.table.SelectedTarget = kOwnAisSlot;
    dlg->ShowTarget();
    // Opens and leaves the voyage page, so that its fields have already been given their colours
    // when the scheme changes.
    dlg->btnOwn->click();
    dlg->btnCancel->click();
    dlg->btnMess->click();
    dlg->btnNew->click();
    // The check is about a box being written in; if it were still read-only, the colours below
    // would say nothing about that case.
    ASSERT_FALSE(dlg->memoTxt->isReadOnly());
    EXPECT_EQ(dlg->memoTxt->palette().color(QPalette::Base), day.color(QPalette::Base));
    QPalette night = day;
    // The disabled group keeps the day's colours. Reading a colour by role alone uses the widget's
    // current group, which for an enabled widget is active or inactive.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        night.setColor(g, QPalette::Base, QColor(24, 30, 33));
        night.setColor(g, QPalette::Button, QColor(7, 9, 9));
        night.setColor(g, QPalette::Text, QColor(150, 90, 40));
    }
    QApplication::setPalette(night);
    // Called after the palette is set, so that the followers find the new colours when they are
    // told.
    ColourSchemeChanged();
    EXPECT_EQ(dlg->memoTxt->palette().color(QPalette::Base), QColor(24, 30, 33));
    // The message page is in front at this moment, so these two fields must follow the change
    // while their own page is not shown.
    EXPECT_EQ(dlg->edEta->palette().color(QPalette::Text), QColor(150, 90, 40));
    EXPECT_EQ(dlg->cmbType->palette().color(QPalette::Text), QColor(150, 90, 40));
}

TEST_F(TargetWidgetsTest, MetGridShowsTheStationsReport) {
    std::array<std::uint8_t, kMetHydroBlockSize> b{};
    // The first three bytes come out as "1. 02:03" in the top row of the grid.
    b[0] = 1;
    b[1] = 2;
    b[2] = 3;
    b[30] = 127;
    b[31] = 9;
    // The report is found by the station's MMSI, so it is stored under the same number as the
    // record and before the window is shown. A station without a report gets no page.
    store.WriteInfoRecord(992000001, 0, std::vector<std::uint8_t>(b.begin(), b.end()));
    Arpa_typ& station = put(3, kTargetAisStation, 992000001);
    station.nav_status = 11;
    w.table.SelectedTarget = 3;
    dlg->ShowTarget();
    EXPECT_EQ(dlg->pages->currentWidget(), dlg->pnMeto);
    // item() gives null for a cell that does not exist, so the row count is asserted before the
    // cells are read.
    ASSERT_GE(dlg->gdAtoN->rowCount(), 2);
    EXPECT_EQ(dlg->gdAtoN->item(0, 1)->text(), "1. 02:03");
    EXPECT_EQ(dlg->gdAtoN->item(1, 0)->text(), "Wind gust");
    EXPECT_TRUE(dlg->pnAtoN->isVisible());
}

TEST_F(TargetWidgetsTest, AisListGridClicksAndTitles) {
    AisTargetListContext c;
    c.table = &w.table;
    c.env = &w.env;
    c.host = &host;
    TAisListDlg list(c);
    for (int i = 0; i < 3; ++i) {
        Arpa_typ& r = put(i, kTargetAisVessel, 257000010 + i);
        // Slots 0, 1 and 2 lie at 3, 2 and 1 Nm. The list opens with the nearest on top, the
        // reverse of the slot order, so a row number cannot be mistaken for a slot.
        r.distance = 3.0f - i;
        r.alert_state = i == 0 ? 1 : 0;
    }
    list.show();
    EXPECT_EQ(list.windowTitle(), "AIS Target List");
    ASSERT_EQ(list.Grid->rowCount(), 3);
    EXPECT_EQ(list.Grid->item(0, 1)->text(), "1.00 Nm");
    EXPECT_EQ(list.Grid->horizontalHeaderItem(2)->text(), "CPA Dist");
    EXPECT_EQ(list.Grid->columnWidth(0), 176);
    // A right click on the second data row shows its target and selects the row.
    list.GridMouseDown(2, 0, Qt::RightButton);
    // GridMouseDown counts the title as row 0, so its row 2 is the grid's data row 1. With the
    // nearest first that is the target at 2 Nm, in slot 1.
    EXPECT_EQ(w.table.SelectedTarget, 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(list.Grid->currentRow(), 1);
    // A click on the "Name" title sorts by name.
    list.GridMouseDown(0, 0, Qt::LeftButton);
    EXPECT_EQ(list.model().SortColumn, 0);
    // None of the targets has a name, so the name column shows the MMSI in its place, and the
    // lowest number comes first.
    EXPECT_EQ(list.Grid->item(0, 0)->text(), "(MMSI: 257000010)");
}

TEST_F(TargetWidgetsTest, DatabaseSearchKeysInTheFields) {
    AisInfoRecord r;
    r.mmsi = 244000001;
    r.static_block.sd_mmsi = r.mmsi;
    CopyText(r.static_block.ship_name, "NORDLYS");
    r.static_block.seen_time = static_cast<std::int32_t>(now);
    // Written before the search window is opened, so that there is a record to find. The MMSI is
    // filled in both in the record and in its static block.
    store.WriteAisInfo(r);
    AisDatabaseSearchContext c;
    c.host = &host;
    c.nowSeconds = [this] { return now; };
    TAisDbDlg search(c);
    search.show();
    EXPECT_EQ(search.windowTitle(), "Ais data");
    search.edName->setText("no");
    emit search.edName->textEdited("no");
    // What is typed is turned into capitals in the field, matching the way the stored name is
    // written.
    EXPECT_EQ(search.edName->text(), "NO");
    key(search.edName, Qt::Key_R, "R");   // a key in the field arms the search
    EXPECT_EQ(search.edName->text(), "NOR");
    // The Up key looks up the typed beginning "NOR" and fills both name and MMSI from the record
    // found.
    key(search.edName, Qt::Key_Up);
    EXPECT_EQ(search.edName->text(), "NORDLYS");
    EXPECT_EQ(search.edMmsi->text(), "244000001");
    EXPECT_FALSE(search.btnShow->text().isEmpty());
    search.hide();
    // Hiding the window must tell the host that the search is finished, and do so once.
    EXPECT_EQ(host.aisDbReleased, 1);
}

TEST_F(TargetWidgetsTest, SimulatedTargetDialogSteps) {
    SimulatedTargetContext c;
    c.table = &w.table;
    c.host = &host;
    c.now = [this] { return now; };
    TSimDlg sim(c);
    sim.show();
    EXPECT_EQ(sim.txTop->text(), "From chart centre");
    // Fifty clicks come to 5.0 and the next one adds 0.2, so the step grows once 5 knots is
    // reached.
    for (int i = 0; i < 50; ++i) sim.udSpeedUp->click();
    EXPECT_EQ(sim.edSpeed->text(), "5.0");
    sim.udSpeedUp->click();
    EXPECT_EQ(sim.edSpeed->text(), "5.2");
    sim.edCourse->setValue(270);
    sim.edHour->setValue(2);
    sim.OKBtn->click();
    EXPECT_FALSE(sim.isVisible());
    int slot = -1;
    // An id of -1 marks a free slot. If nothing matches, slot stays -1 and the ASSERT below stops
    // the test before it is used as an index.
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (w.table[i].id != -1 && w.table[i].kind == kTargetSimulated) slot = i;
    ASSERT_GE(slot, 0);
    EXPECT_FLOAT_EQ(w.table[slot].course, 270.0f);
    EXPECT_FLOAT_EQ(w.table[slot].speed, 5.2f);
    // The two hours entered above put this track time 2 * 3600 = 7200 seconds before now.
    EXPECT_EQ(w.table[slot].track_time[kTrackPoints], now - 7200);
}

}  // namespace
}  // namespace orveld
