// The bridge on a real serial line: a pseudo-terminal stands in for the keyboard's cable, mapped to
// COM4 through ORVELD_COM4 as every program maps its ports.
#include "keyboardbridge/ComPortLine.h"
#include "keyboardbridge/TForm1.h"
#include "keyboardbridge/tests/BridgeFakes.h"
#include "platform/os/IniFile.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <chrono>
#include <cstdlib>
#include <thread>
#include "testing/WaitUntil.h"

namespace orveld::lumvar {
namespace {

using namespace std::chrono_literals;
// What the bridge wrote is in the terminal layer already; a loaded machine may still be slow to hand it over.
const std::chrono::milliseconds kRead{orveld::testing::kWaitMs};
using testing::FakeParts;
using testing::frame;

class OnAPty : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVELD_COM4", pty.slavePath().c_str(), 1);
        ::setenv("ORVELD_COM5", (home.path() / "no-such-device").c_str(), 1);
        serial::mapSerialDevicesFromEnvironment();
        BridgeParts parts = fakes.parts();
        parts.line = &line;
        form = std::make_unique<TForm1>(parts, nullptr, "");
        ASSERT_TRUE(form->created());
        // The test is the bridge's only pump. The window's own ticks would run inside the waits (they serve
        // the event loop) and read the bytes a test waits to see arrive: on a loaded machine the terminal
        // layer hands them over later than a 25 ms tick comes.
        QObject::disconnect(form->Timer1, &QTimer::timeout, form.get(), nullptr);
        QObject::disconnect(form->Timer2, &QTimer::timeout, form.get(), nullptr);
        form->FormPaint();
    }
    void TearDown() override {
        form.reset();
        ::unsetenv("ORVELD_COM4");
        ::unsetenv("ORVELD_COM5");
        serial::clearDevicePaths();
    }

    // Sends bytes from the keyboard's end and runs one pump tick once they have arrived.
    void keyboardSends(std::string_view bytes) {
        pty.write(bytes);
        ASSERT_TRUE(ORVELD_WAIT_UNTIL(line.waiting() >= static_cast<long>(bytes.size())))
            << "bytes waiting on the line: " << line.waiting() << " of " << bytes.size()
            << "; port open: " << form->bridge().portOpen() << "; last error: " << line.lastError();
        form->Timer1Timer();
    }

    orveld::testing::TempProgramFolder home;
    orveld::testing::PtyPair pty;
    FakeParts fakes;
    ComPortLine line;
    std::unique_ptr<TForm1> form;
};

TEST_F(OnAPty, PortRequestOpensComNWritesTheSettingAndAsksForTheKeyboard) {
    fakes.mailbox.portRequest = 4;   // as the configuration program posts it
    form->Timer2Timer();
    ASSERT_TRUE(form->bridge().portOpen()) << line.lastError();
    EXPECT_EQ(os::IniFile(home.path() / "Lumvar.ini").readInteger("DATA", "Port", 0), 4);
    EXPECT_EQ(fakes.mailbox.errors.back(), 0);
    form->Timer1Timer();   // the queued identification query goes out
    EXPECT_EQ(pty.read(5, kRead), "\x02" "A00\x03");

    keyboardSends("\x02" "A00\x03");
    EXPECT_EQ(fakes.mailbox.status, 2);
    EXPECT_EQ(form->lblStat->text(), "(2)");

    fakes.pointer.x = 200;
    fakes.pointer.y = 300;
    form->Timer1Timer();   // nothing waiting: the pointer's position is taken
    keyboardSends(frame("50,20") + frame("51,8") + frame("12,3") + frame("53"));
    EXPECT_EQ(fakes.pointer.moves.back(), std::make_pair(225, 296));
    EXPECT_EQ(fakes.mailbox.commands, (std::vector<std::int32_t>{(12 << 16) | 3}));
    EXPECT_EQ(fakes.pointer.clicks, (std::vector<PointerButton>{PointerButton::Right}));

    fakes.mailbox.texts = {"A02,5,1"};
    form->Timer1Timer();
    EXPECT_EQ(pty.read(9, kRead), "\x02" "A02,5,1\x03");
}

TEST_F(OnAPty, ReadsAtMost120BytesATickAndKeepsTheRest) {
    fakes.mailbox.portRequest = 4;
    form->Timer2Timer();
    form->Timer1Timer();
    (void)pty.read(5, kRead);
    std::string burst;
    for (int i = 0; i < 30; ++i) burst += frame("45," + std::to_string(i));   // 30 frames of 6-7 bytes
    keyboardSends(burst);
    const auto firstTick = fakes.mailbox.commands.size();
    EXPECT_GT(firstTick, 0u);
    EXPECT_LT(firstTick, 30u);
    for (int i = 0; i < 5; ++i) form->Timer1Timer();
    // Only the frame cut by the tick boundary is lost.
    EXPECT_GE(fakes.mailbox.commands.size(), 29u);
    EXPECT_EQ(fakes.mailbox.commands.back(), (45 << 16) | 29);
}

// The keyboard's end of the line goes away under an open port (as an unplugged adapter does).
TEST_F(OnAPty, ALineThatVanishesTurnsTheWindowRedAndSaysSo) {
    fakes.mailbox.portRequest = 4;
    form->Timer2Timer();
    ASSERT_TRUE(form->bridge().portOpen()) << line.lastError();
    form->Timer1Timer();
    EXPECT_EQ(pty.read(5, kRead), "\x02" "A00\x03");
    keyboardSends("\x02" "A00\x03");
    ASSERT_EQ(fakes.mailbox.status, 2);

    pty.closeMaster();
    EXPECT_TRUE(ORVELD_WAIT_UNTIL((form->Timer1Timer(), !form->bridge().portOpen())));
    EXPECT_EQ(form->backgroundColour(), QColor(255, 128, 128));
    EXPECT_EQ(fakes.mailbox.status, 1);
    EXPECT_EQ(form->lblStat->text(), "(1)");
    ASSERT_FALSE(form->bridge().logLines().empty());
    const std::string told = form->bridge().logLines().back();
    EXPECT_EQ(told.rfind("Serialport 4 lost", 0), 0u) << told;
    EXPECT_EQ(form->toolTip().toStdString(), told);
}

TEST_F(OnAPty, FailedOpenReportsMinus99AndTurnsTheWindowRed) {
    fakes.mailbox.portRequest = 5;
    form->Timer2Timer();
    EXPECT_FALSE(form->bridge().portOpen());
    EXPECT_EQ(fakes.mailbox.errors.back(), -99);
    EXPECT_EQ(fakes.mailbox.status, 1);
    EXPECT_EQ(form->backgroundColour(), QColor(255, 128, 128));
    EXPECT_FALSE(form->bridge().logLines().empty());
    EXPECT_EQ(form->bridge().logLines().back(), "Serialport 5 not available!");
    EXPECT_TRUE(form->toolTip().startsWith("Serialport 5 not available: ")) << form->toolTip().toStdString();
    EXPECT_FALSE(home.exists("Lumvar.ini"));
}

}  // namespace
}  // namespace orveld::lumvar
