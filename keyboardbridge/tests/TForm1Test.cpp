/*
 * Exercises the bridge's main window with its serial line, mailbox, autostart entry and chart
 * program closer replaced by fakes. A test prepares the ini file and the fakes, builds the form,
 * then calls the timer, key and button handlers directly, so nothing waits for a timer to run out.
 * Results are read back from the widgets, the bridge and the fakes. Order matters: the
 * configuration has to be in place before the form is built, and requests such as a new port or
 * the debug view take effect at the next Timer2Timer call.
 */
#include "keyboardbridge/TForm1.h"

#include "keyboardbridge/QtTrayHost.h"
#include "keyboardbridge/Systray.h"
#include "keyboardbridge/tests/BridgeFakes.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace orveld::lumvar {
namespace {

using testing::FakeParts;

// Background while a configured port is expected, seen right after construction and before the
// first Timer2Timer.
const QColor kOrange(255, 221, 170);
// Background with no port configured, and also after a requested port turned out to be
// unavailable.
const QColor kRed(255, 128, 128);

// GoogleTest builds a new fixture for each test, so mailbox values, counters and the program
// folder do not carry over. Forms are locals of the test body and are therefore destroyed before
// the fakes they use.
class Window : public ::testing::Test {
protected:
    std::unique_ptr<TForm1> make(const char* ini, std::string firstParameter = {}) {
        // A null ini writes no file, which is the start without a configured port. The file is
        // written before the form exists because the form takes its port setting while being
        // built.
        if (ini) home.writeFile("Lumvar.ini", ini);
        return std::make_unique<TForm1>(fakes.parts(), nullptr, std::move(firstParameter));
    }
    orveld::testing::TempProgramFolder home;
    FakeParts fakes;
};

TEST_F(Window, StartsInTheShortFormWithItsControls) {
    auto form = make(nullptr);
    ASSERT_TRUE(form->created());
    EXPECT_EQ(form->windowTitle(), "LUMVAR v/1.5");
    EXPECT_EQ(form->Label1->text(), "Furuno keyboard on serial port: ");
    EXPECT_EQ(form->lblStat->text(), "(1)");
    EXPECT_EQ(form->edtPNum->text(), "0");
    EXPECT_EQ(form->btnHide->text(), "&Hide");
    EXPECT_EQ(form->btnClose->text(), "E&xit");
    EXPECT_EQ(form->btnRegStart->text(), "&Reg LUMVAR");
    EXPECT_EQ(form->edtSend->text(), "A06,01");
    EXPECT_EQ(form->Systray1->Hint(), "Furuno Keyboard Interface");
    EXPECT_EQ(form->backgroundColour(), kRed);   // no port configured
    EXPECT_FALSE(form->edtPNum->isEnabled());
    EXPECT_TRUE(form->edtPNum->isReadOnly());
    for (QWidget* w : {static_cast<QWidget*>(form->lblMouse), static_cast<QWidget*>(form->btnOpen),
                       static_cast<QWidget*>(form->btnRegStart), static_cast<QWidget*>(form->Memo1)})
        EXPECT_TRUE(form->isHidden() || w->isHidden());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_FALSE(form->Timer3->isActive());
    // findChild goes by object name, so a control that exists but was never given its name fails
    // here too. The streamed name tells which one it was.
    for (const char* name : {"Label1", "edtPNum", "btnOpen", "btnHide", "btnClose", "lblMouse", "lblMPos", "lblCV",
                             "lblCmdVal", "lblStat", "btnRegStart", "Memo1", "Button1", "Button2", "btnEcho",
                             "btnAlr", "btmWrn", "Button3", "edtSend"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(Window, SecondBridgeCreatesNothing) {
    // Set before construction, because that is when the form decides whether to create itself.
    // Port 4 from the ini file must then never reach the mailbox, so portRequest stays 0.
    fakes.mailbox.status = 2;
    auto form = make("[DATA]\r\nPort=4\r\n");
    EXPECT_FALSE(form->created());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(fakes.mailbox.portRequest, 0);
}

TEST_F(Window, CtrlShiftFTogglesTheDebugView) {
    auto form = make("[DATA]\r\nPort=4\r\n");
    form->show();
    const int shortHeight = form->height();
    form->FormKeyDown(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // The key press leaves a request and this tick carries it out. That gap is what lets another
    // key cancel the toggle further down.
    form->Timer2Timer();
    EXPECT_TRUE(form->debugViewShown());
    EXPECT_EQ(form->height(), shortHeight + kDebugViewHeight);
    EXPECT_TRUE(form->Memo1->isVisible());
    EXPECT_TRUE(form->btnOpen->isVisible());
    EXPECT_TRUE(form->edtPNum->isEnabled());
    EXPECT_FALSE(form->edtPNum->isReadOnly());

    form->FormKeyDown(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    form->FormKeyDown(Qt::Key_G, Qt::NoModifier);   // any other key takes the request back
    form->Timer2Timer();
    // Still shown from the first toggle: F followed by G left nothing for the tick to do. The next
    // F, with no other key after it, switches the view off.
    EXPECT_TRUE(form->debugViewShown());
    form->FormKeyDown(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    form->Timer2Timer();
    EXPECT_FALSE(form->debugViewShown());
    EXPECT_EQ(form->height(), shortHeight);
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_FALSE(form->edtPNum->isEnabled());
}

TEST_F(Window, PortStateColoursTheWindowAndTheLogShowsFrames) {
    auto form = make("[DATA]\r\nPort=4\r\n");
    EXPECT_EQ(form->backgroundColour(), kOrange);   // a port is expected
    form->FormPaint();                               // painting switches the debug log on
    form->Timer2Timer();
    EXPECT_EQ(form->edtPNum->text(), "4");
    fakes.mailbox.texts = {"A07,0"};
    form->Timer1Timer();
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith("<STX>A07,0<ETX>"));

    // Port 6 is made unavailable before the request for it is posted, so the tick that picks up
    // the request fails to open it, colours the window red and reports an error to the mailbox.
    fakes.line.unavailable = {6};
    fakes.mailbox.portRequest = 6;
    form->Timer2Timer();
    EXPECT_EQ(form->backgroundColour(), kRed);
    EXPECT_EQ(form->lblStat->text(), "(1)");
    EXPECT_EQ(fakes.mailbox.errors.back(), -99);
}

TEST_F(Window, OpenWithAPortTextThatIsNoNumberSaysSo) {
    auto form = make(nullptr);
    std::string shown;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        shown = r.text;
        return os::MessageResult::Ok;
    });
    form->edtPNum->setText("COM4");
    form->btnOpenClick();
    // The handler holds a reference to a local variable, so it is removed before that variable
    // goes out of scope.
    os::setMessageBoxHandler(nullptr);
    EXPECT_EQ(shown, "'COM4' is not a valid integer value");
    EXPECT_EQ(fakes.mailbox.portRequest, 0);
    form->edtPNum->setText("5");
    form->btnOpenClick();
    EXPECT_EQ(fakes.mailbox.portRequest, 5);
}

TEST_F(Window, HideWithoutATrayOnlyMinimisesAndTheIconRestores) {
    auto form = make(nullptr);   // offscreen: no notification area
    form->show();
    std::vector<std::string> boxes;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return os::MessageResult::Ok;
    });
    form->btnHideClick();
    os::setMessageBoxHandler(nullptr);
    // Lets Qt deliver pending window state events before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());   // never hidden without a way back
    EXPECT_TRUE(form->bridge().debugLog());
    // Found in use: without a notification area "Hide" seemed to do nothing. It says why.
    const std::string reason = "No notification area on this desktop: Lumvar cannot hide there and is only minimised.";
    // Comparing the whole list also proves that the box came up exactly once.
    EXPECT_EQ(boxes, std::vector<std::string>{reason});
    EXPECT_EQ(form->bridge().logLines().back(), reason);
    EXPECT_EQ(form->btnHide->toolTip().toStdString(), reason);
    form->Systray1LeftClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(form->bridge().debugLog());
}

TEST_F(Window, SlashSHidesTheWindowShortlyAfterItIsShown) {
    for (const char* parameter : {"/S", "/s"}) {
        // A new form per round; the previous one is gone by then, at the end of the loop body.
        auto form = make(nullptr, parameter);
        form->show();
        EXPECT_TRUE(form->Timer3->isActive()) << parameter;
        std::vector<std::string> boxes;
        os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return os::MessageResult::Ok;
        });
        // Called directly instead of waiting for the timer. It also has to stop the timer, as
        // checked below.
        form->Timer3Timer();
        os::setMessageBoxHandler(nullptr);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->Timer3->isActive());
        EXPECT_TRUE(form->isMinimized());
        // A start with "/S" asks nothing of the operator; without a notification area the log says why.
        EXPECT_TRUE(boxes.empty());
        EXPECT_NE(form->btnHide->toolTip().toStdString().find("No notification area"), std::string::npos);
    }
    auto plain = make(nullptr, "/x");
    plain->show();
    EXPECT_FALSE(plain->Timer3->isActive());
}

TEST_F(Window, ExitClosesThePortAndAsksTheChartProgramToClose) {
    auto form = make("[DATA]\r\nPort=4\r\n");
    form->show();
    // Opens port 4, so that the exit has an open line to close.
    form->Timer2Timer();
    fakes.mailbox.windowHandle = 77;
    form->btnCloseClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(fakes.mailbox.status, 0);
    EXPECT_FALSE(fakes.line.isOpen());
    EXPECT_EQ(fakes.closer.requests, 1);

    // Any other close asks too, but leaves the status alone.
    fakes.mailbox.status = 0;
    auto other = make("[DATA]\r\nPort=4\r\n");
    other->show();
    other->close();
    EXPECT_EQ(fakes.closer.requests, 2);
    // The status was zeroed before the second form was made, so the 1 comes from that form and
    // survives a plain close. Exit, by contrast, left 0. The closer's count runs on across both
    // forms, hence 2.
    EXPECT_EQ(fakes.mailbox.status, 1);
}

TEST_F(Window, AutostartButtonCaptionFollowsTheEntry) {
    // An existing entry has to be there before construction, since the first caption is chosen
    // from it. Clicking then removes the entry and flips the caption.
    fakes.autostart.command = "/opt/orveld/Lumvar /s";
    auto form = make(nullptr);
    EXPECT_EQ(form->btnRegStart->text(), "&UnReg LUMVAR");
    form->btnRegStartClick();
    EXPECT_EQ(form->btnRegStart->text(), "&Reg LUMVAR");
    EXPECT_FALSE(form->IsAutostartRegistered());
}

}  // namespace
}  // namespace orveld::lumvar
