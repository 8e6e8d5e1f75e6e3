/*
 * Checks the COM number map and the port against a pseudo-terminal: the port opens the slave path
 * while the test reads and writes through the pair, so no serial hardware is needed. Bytes cross
 * between the two ends with a delay, which is why tests wait through waitQueued() before they look
 * at received data. The map is shared by the whole process, so the tests that use it clear it
 * first.
 */
#include "platform/serial/SerialPort.h"

#include "testing/PtyPair.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using orveld::serial::SerialPort;
using orveld::testing::PtyPair;
using namespace std::chrono_literals;

namespace {

// Waits until the port reports at least `count` queued bytes (the pty delivers asynchronously).
long waitQueued(SerialPort& port, long count) {
    // The last count seen is returned even when the wait gives up, so the caller's comparison
    // shows how many bytes did arrive.
    long queued = 0;
    (void)orveld::testing::waitUntil([&] {
        // Each status() call also uses up the line error flags, so they cannot be checked after
        // this wait.
        queued = port.status().queuedBytes;
        return queued >= count;
    });
    return queued;
}

}  // namespace

TEST(SerialDevicePath, ComNumbersMapToSettingElseTtyS) {
    orveld::serial::clearDevicePaths();
    EXPECT_EQ(orveld::serial::devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(orveld::serial::devicePath(12), "/dev/ttyS11");
    EXPECT_EQ(orveld::serial::devicePath(0), "");
    EXPECT_EQ(orveld::serial::devicePath(13), "");
    orveld::serial::setDevicePath(3, "/dev/ttyUSB0");
    EXPECT_EQ(orveld::serial::devicePath(3), "/dev/ttyUSB0");
    orveld::serial::setDevicePath(13, "/dev/null");   // ignored
    EXPECT_EQ(orveld::serial::devicePath(13), "");
    // Removing the mapping brings back the default, so COM3 is /dev/ttyS2 again.
    orveld::serial::setDevicePath(3, "");
    EXPECT_EQ(orveld::serial::devicePath(3), "/dev/ttyS2");
}

TEST(SerialDevicePath, EnvironmentMapsComNumbersForEveryProgram) {
    orveld::serial::clearDevicePaths();
    ::setenv("ORVELD_COM4", "/dev/pts/77", 1);
    ::setenv("ORVELD_COM5", "", 1);            // empty: left as it is
    ::setenv("ORVELD_COM13", "/dev/null", 1);  // no such port
    // Set before the environment is read, to show that the empty ORVELD_COM5 does not remove an
    // existing mapping.
    orveld::serial::setDevicePath(5, "/dev/ttyUSB1");
    orveld::serial::mapSerialDevicesFromEnvironment();
    EXPECT_EQ(orveld::serial::devicePath(4), "/dev/pts/77");
    EXPECT_EQ(orveld::serial::devicePath(5), "/dev/ttyUSB1");
    EXPECT_EQ(orveld::serial::devicePath(6), "/dev/ttyS5");
    ::unsetenv("ORVELD_COM4");
    ::unsetenv("ORVELD_COM5");
    ::unsetenv("ORVELD_COM13");
    // Variables and mappings outlive the test within this process, so both are removed for the
    // tests that follow.
    orveld::serial::clearDevicePaths();
}

TEST(SerialPort, ModemLinesOnAClosedPortOrAPtyFailWithoutHarm) {
    PtyPair pty;
    SerialPort port;
    EXPECT_FALSE(port.setRts(true));   // closed
    ASSERT_TRUE(port.open(pty.slavePath(), 19200)) << port.lastError();
    // A pseudo-terminal has no modem lines: refused, the port stays usable.
    if (!port.setRts(true)) {
        EXPECT_FALSE(port.lastError().empty());
    }
    EXPECT_TRUE(port.write("ok"));
    EXPECT_EQ(pty.read(2, 1s), "ok");
}

TEST(SerialPort, OpenRefusesMissingDeviceNonTtyAndUnknownBaud) {
    PtyPair pty;
    SerialPort port;
    EXPECT_FALSE(port.open("/dev/this-device-does-not-exist", 4800));
    EXPECT_FALSE(port.lastError().empty());
    // /dev/null can be opened but is no terminal, so it fails at the isatty check; 1234 below is
    // refused before the device is opened.
    EXPECT_FALSE(port.open("/dev/null", 4800));
    EXPECT_FALSE(port.open(pty.slavePath(), 1234));
    EXPECT_FALSE(port.isOpen());
    for (int baud : {4800, 9600, 19200, 38400, 115200}) {
        // No close() between rounds: open() gives up the previous descriptor itself, otherwise the
        // second round would find the device in use.
        ASSERT_TRUE(port.open(pty.slavePath(), baud)) << baud << " " << port.lastError();
        EXPECT_EQ(port.baud(), baud);
    }
}

TEST(SerialPort, SecondOpenOfSameDeviceIsRefusedWhileOpen) {
    PtyPair pty;
    SerialPort first;
    SerialPort second;
    ASSERT_TRUE(first.open(pty.slavePath(), 4800));
    EXPECT_FALSE(second.open(pty.slavePath(), 4800));
    first.close();
    // Succeeds only if close() gave up both the exclusive mark and the advisory lock.
    EXPECT_TRUE(second.open(pty.slavePath(), 4800));
}

TEST(SerialPort, ReadsQueuedBytesWithoutWaitingAndWritesWholeBuffer) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath(), 4800));
    char buf[64];
    EXPECT_EQ(port.read(buf, sizeof buf), 0);   // nothing yet: no wait, no error
    EXPECT_EQ(port.status().queuedBytes, 0);

    const std::string sentence = "$GPHDT,123.4,T*31\r\n";
    pty.write(sentence);
    // read() takes only what has arrived, so all 19 bytes must be queued for the single read below
    // to return the whole sentence.
    ASSERT_EQ(waitQueued(port, static_cast<long>(sentence.size())), static_cast<long>(sentence.size()));
    const long n = port.read(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), sentence);

    const std::string big(3000, 'x');
    // The other end is drained while write() runs; without a reader a full queue could hold the
    // write until its timeout.
    std::thread reader([&] { EXPECT_EQ(pty.read(big.size(), 3s), big); });
    EXPECT_TRUE(port.write(big)) << port.lastError();
    // The thread uses pty and big by reference, so it must end before they do.
    reader.join();
}

TEST(SerialPort, PurgeDropsReceivedBytes) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath(), 9600));
    pty.write("noise");
    // Without this wait the bytes could arrive after the purge and be counted below.
    ASSERT_EQ(waitQueued(port, 5), 5);
    port.purge(true, true);
    EXPECT_EQ(port.status().queuedBytes, 0);
}

TEST(SerialPort, ModemControlAndBreakNeverFailOnClosedPortSilently) {
    SerialPort closed;
    EXPECT_FALSE(closed.setDtr(true));
    EXPECT_FALSE(closed.setBreak(true));
    EXPECT_FALSE(closed.write("x"));
    char c;
    EXPECT_EQ(closed.read(&c, 1), -1);
    // A closed port answers with a default status instead of an error.
    EXPECT_EQ(closed.status().queuedBytes, 0);
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath(), 4800));
    // A pseudo-terminal has no modem lines; what matters is that the calls return and the port stays usable.
    (void)port.setDtr(false);
    (void)port.setBreak(true);
    (void)port.setBreak(false);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.write("ok"));
}

TEST(SerialPort, VanishedDeviceIsReportedNotCrashed) {
    auto pty = std::make_unique<PtyPair>();
    SerialPort port;
    ASSERT_TRUE(port.open(pty->slavePath(), 4800));
    // Destroying the pair closes its end while the port still holds the slave open.
    pty.reset();   // the other end goes away (an unplugged adapter)
    orveld::serial::SerialStatus st = port.status();
    char buf[16];
    const long n = port.read(buf, sizeof buf);
    st = port.status();
    EXPECT_TRUE(st.deviceGone);
    // Both 0 and -1 are accepted, since a hung-up terminal may answer a read with end of file or
    // with an error.
    EXPECT_LE(n, 0);
    // The short timeout keeps the test quick should the write wait instead of failing at once.
    EXPECT_FALSE(port.write("$GPHDT,1.0,T*00\r\n", 100));
    EXPECT_FALSE(port.lastError().empty());
    port.close();
    EXPECT_FALSE(port.isOpen());
}
