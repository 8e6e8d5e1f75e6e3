// The routing window's request page: proposals, the Optimize-for tabs, the up-downs and sending.
#include "chartprogram/routing/tests/RoutingWindowTestSupport.h"
#include "chartprogram/userobjects/EditorWidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using namespace routingtest;

TEST_F(RoutingWindowFixture, RequestPageProposesDepartureAndArrival)
{
    TSWRoutingDlg& w = window();
    std::strcpy(host.route.name, "North");
    // 23:30 ship's time on 2024-05-01 (45413): departure 00:30 on the next day, arrival a week later.
    host.now = 45413.0 + 23.5 / 24.0;
    w.resize(200, 200);
    w.ShowRequestPage();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.IsRequestPageActive());
    // 337 wide, or wider where the fields need it (DateFieldsHoldTheirLongestText).
    EXPECT_GE(w.width(), 337);
    EXPECT_EQ(w.height(), 430);
    EXPECT_EQ(w.dtpReqDepartDate->date(), QDate(2024, 5, 2));
    EXPECT_EQ(w.dtpReqDepartTime->time(), QTime(0, 30));
    EXPECT_EQ(w.dtpReqArriveDate->date(), QDate(2024, 5, 9));
    EXPECT_EQ(w.dtpReqArriveTime->time(), QTime(0, 30));
    EXPECT_EQ(w.edtReqRtName->text(), QStringLiteral("North"));
    EXPECT_GT(host.layouts, 0);
    EXPECT_TRUE(host.buttonDown);
}

// Every date of a year and every hour shows whole in the departure and arrival fields, and the fields lie
// inside the window. The departure date's long form ("Wednesday, 30 September 2026") was cut.
TEST_F(RoutingWindowFixture, DateFieldsHoldTheirLongestText)
{
    TSWRoutingDlg& w = window();
    w.ShowRequestPage();
    w.cmbReqPriority->setCurrentIndex(1);   // the target arrival fields show
    QCoreApplication::processEvents();
    // A line edit keeps 2 px on either side of its text.
    constexpr int kTextMargins = 4;
    const auto holds = [&](QAbstractSpinBox* field, const char* name) {
        const QLineEdit* edit = field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << name;
        const int room = edit->contentsRect().width() - kTextMargins;
        const int needed = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
        EXPECT_GE(room, needed) << name << " \"" << edit->text().toStdString() << "\"";
        EXPECT_LE(field->mapTo(&w, QPoint(field->width(), 0)).x(), w.width()) << name;
    };
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1)) {
        w.dtpReqDepartDate->setDate(d);
        w.dtpReqArriveDate->setDate(d);
        holds(w.dtpReqDepartDate, "departure date");
        holds(w.dtpReqArriveDate, "arrival date");
        if (HasFailure()) break;
    }
    for (int hour = 0; hour < 24; ++hour) {
        w.dtpReqDepartTime->setTime(QTime(hour, 59));
        w.dtpReqArriveTime->setTime(QTime(hour, 59));
        holds(w.dtpReqDepartTime, "departure time");
        holds(w.dtpReqArriveTime, "arrival time");
    }
}

TEST_F(RoutingWindowFixture, OptimizeForChoosesTheTabs)
{
    TSWRoutingDlg& w = window();
    QTabWidget* tabs = w.PageControlReqSet;
    const int opt = tabs->indexOf(w.TabReqOptSettings);
    const int costs = tabs->indexOf(w.TabReqCosts);
    struct Case {
        int choice;
        bool optimizer, costs, arrival;
        QWidget* page;
    };
    for (const Case c : {Case{1, true, false, true, w.TabReqOptSettings}, Case{0, false, false, true, w.TabReqLoadCond},
                         Case{2, true, false, false, w.TabReqOptSettings}, Case{3, true, false, false, w.TabReqOptSettings},
                         Case{4, true, true, true, w.TabReqOptSettings}}) {
        w.cmbReqPriority->setCurrentIndex(c.choice);
        EXPECT_EQ(tabs->isTabVisible(opt), c.optimizer) << c.choice;
        EXPECT_EQ(tabs->isTabVisible(costs), c.costs) << c.choice;
        EXPECT_EQ(w.dtpReqArriveDate->isVisibleTo(w.TabReqOptSettings), c.arrival) << c.choice;
        EXPECT_EQ(tabs->currentWidget(), c.page) << c.choice;
    }
    // Opening the page with choice 4 goes straight to the optimizer settings.
    w.ShowRequestPage();
    EXPECT_EQ(tabs->currentWidget(), w.TabReqOptSettings);
    EXPECT_TRUE(tabs->isTabVisible(costs));
}

TEST_F(RoutingWindowFixture, RequestUpDownsStopAtTheirEnds)
{
    TSWRoutingDlg& w = window();
    struct Case {
        UpDown* ud;
        QLineEdit* edit;
        const char* low;
        const char* high;
    };
    for (const Case c : {Case{w.udReqMaxWaves, w.edtReqMaxWaves, "0.0 m", "20.0 m"},
                         Case{w.udReqSpeedMin, w.edtReqSpeedMin, "0.0 kn", "40.0 kn"},
                         Case{w.udReqSpeedMax, w.edtReqSpeedMax, "0.0 kn", "40.0 kn"}}) {
        c.ud->setPosition(c.ud->maximum() - 1);
        c.ud->step(1);
        c.ud->step(1);
        EXPECT_EQ(c.ud->position(), c.ud->maximum());
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.high));
        c.ud->setPosition(1);
        c.ud->step(-1);
        c.ud->step(-1);
        EXPECT_EQ(c.ud->position(), 0);
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.low));
    }
}

TEST_F(RoutingWindowFixture, SendWritesTheRequestAndHides)
{
    TSWRoutingDlg& w = window();
    std::strcpy(host.route.name, "Passage");
    host.route.count = 2;
    host.route.wp[0].pos = {600000, 3420000};
    host.route.wp[1].pos = {660000, 3480000};
    host.route.id = 7;
    host.route.state = 1;
    w.ShowRequestPage();
    w.btnReqSend->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(host.infos.size(), 1u);
    EXPECT_EQ(host.infos[0].line1, "Request has been created and sent to SeaWare.");
    int requests = 0;
    for (const auto& e : fs::directory_iterator(w.VoduduFolder())) requests += e.path().extension() == ".req";
    EXPECT_EQ(requests, 1);

    // Sent from a hidden window: nothing written, the failure told.
    w.btnReqSendClick();
    EXPECT_EQ(host.infos.back().line1, "Request was not saved successfully");
}

TEST_F(RoutingWindowFixture, TheRequestPageShowsTheRequestsWaitingWithTheirAge)
{
    TSWRoutingDlg& w = window();
    std::strcpy(host.route.name, "Passage");
    host.route.count = 2;
    host.route.wp[0].pos = {600000, 3420000};
    host.route.wp[1].pos = {660000, 3480000};
    host.route.id = 7;
    host.route.state = 1;
    w.ShowRequestPage();
    EXPECT_TRUE(w.lblReqPending->isHidden()) << "nothing sent, nothing waits";
    w.btnReqSend->click();

    // Opened again with no answer: the request is shown, not a fresh form only.
    w.ShowRequestPage();
    EXPECT_FALSE(w.lblReqPending->isHidden());
    EXPECT_EQ(w.lblReqPending->text().toStdString(), "Request sent less than a minute ago: waiting for the answer.");
    fs::path request;
    for (const auto& e : fs::directory_iterator(w.VoduduFolder()))
        if (e.path().extension() == ".req") request = e.path();
    ASSERT_FALSE(request.empty());
    fs::last_write_time(request, fs::file_time_type::clock::now() - std::chrono::minutes(42));
    w.RefreshPendingRequests();
    EXPECT_EQ(w.lblReqPending->text().toStdString(), "Request sent 42 min ago: waiting for the answer.");

    // Taken by the service (the request gone, its answer on the way): nothing waits.
    fs::rename(request, fs::path(request).replace_extension(".prc"));
    w.RefreshPendingRequests();
    EXPECT_TRUE(w.lblReqPending->isHidden());
}

TEST_F(RoutingWindowFixture, CancelSavesThePage)
{
    home.writeFile("SWRouting.ini", "[Settings]\r\nEnabled=1\r\n");
    TSWRoutingDlg& w = window();
    w.ShowRequestPage();
    // A comma decimal is kept as typed on the page and saved as 0, as the settings file always did.
    w.edtReqTrim->setText(QStringLiteral("9,5"));
    w.edtReqDispl->setText(QStringLiteral("41000"));
    w.btnReqCancel->click();
    EXPECT_FALSE(w.isVisible());
    const std::string ini = home.readFile("SWRouting.ini");
    EXPECT_NE(ini.find("41000"), std::string::npos);
    dlg.reset();
    DestroyRoutingManager();
    TSWRoutingDlg& again = window();
    EXPECT_EQ(again.edtReqDispl->text(), QStringLiteral("41000"));
    EXPECT_TRUE(again.IsRoutingEnabled());
}

}  // namespace
}  // namespace orveld
