// Shared fixture of the sensor input tests: resets the program-wide sensor state, configures the
// sensor table, closes sentences with their checksum, and records the calls into the alert manager
// and the main window.
#pragma once

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace orveld::sensorinput {

// "$GPHDT,1.0,T" -> "$GPHDT,1.0,T*hh\r\n".
inline std::string nmea(std::string_view body) {
    // AppendNmeaChecksum extends its argument in place, so the caller's view is first copied into
    // a string that can grow.
    std::string s(body);
    AppendNmeaChecksum(s);
    return s;
}

// One entry in the fake's log. For 'R' and 'C' a and b hold source and alert id, for 'S' they hold
// slot and state, and for 'A' both are 0. Only 'R' fills text, so an expected entry of another
// kind must leave it empty, because equality compares all four members.
struct AlertCall {
    char kind;   // 'R' raise, 'C' clear, 'S' sensor state, 'A' silence all
    int a;
    int b;
    std::string text;
    friend bool operator==(const AlertCall&, const AlertCall&) = default;
};

class FakeAlerts : public SensorAlerts {
public:
    void RaiseAlert(int source, int id, std::string_view text) override { calls.push_back({'R', source, id, std::string(text)}); }
    void ClearAlert(int source, int id) override { calls.push_back({'C', source, id, {}}); }
    void SetSensorState(int slot, int state) override { calls.push_back({'S', slot, state, {}}); }
    void SilenceAll() override { calls.push_back({'A', 0, 0, {}}); }
    // Finds an exact match anywhere in the log, whatever its position or number of repeats. A test
    // that cares how often something happened needs count() or the log itself.
    [[nodiscard]] bool has(const AlertCall& c) const {
        for (const auto& x : calls) if (x == c) return true;
        return false;
    }
    [[nodiscard]] int count(char kind) const {
        int n = 0;
        for (const auto& x : calls) n += x.kind == kind;
        return n;
    }
    std::vector<AlertCall> calls;
};

// Answers from public fields, so a test changes the simulated window by plain assignment, also in
// the middle of a test, and reads the recorded calls back from the counters and lists.
class FakeMainWindow : public SensorMainWindow {
public:
    int PositionSourceChoice() const override { return choice; }
    bool ReplayMode() const override { return replay; }
    bool StartupComplete() const override { return startupComplete; }
    bool ConningClientConnected() const override { return conningClient; }
    bool PositionSeen() const override { return positionSeen; }
    void NewOwnShipFix() override { ++newFixes; }
    void RequestDisplayUpdate() override { ++displayUpdates; }
    // The text is recorded before the result is returned, so with sendOk false a test still sees
    // what was attempted.
    bool SendToHeadingClients(std::string_view text) override {
        sentToClients.emplace_back(text);
        return sendOk;
    }
    void CloseTcpServer() override { ++serverClosed; }
    void ShowSplashText(std::string_view text) override { splash.emplace_back(text); }
    void ShowPortOpenError(std::string_view text, std::string_view caption) override {
        openErrors.push_back(std::string(text) + "|" + std::string(caption));
    }
    void AcknowledgeAlerts(int a, int b, int c) override { acknowledged.push_back({a, b, c}); }
    // The explicit length keeps zero bytes in a reply, and the copy stays valid after the caller
    // reuses its buffer.
    void ParseMonitorReply(int port, const char* bytes, std::size_t length, int mode) override {
        monitorReplies.emplace_back(port, std::string(bytes, length), mode);
    }

    int choice = 0;
    bool replay = false;
    bool startupComplete = true;
    bool conningClient = false;
    bool positionSeen = false;
    bool sendOk = true;
    int newFixes = 0;
    int displayUpdates = 0;
    int serverClosed = 0;
    std::vector<std::string> sentToClients;
    std::vector<std::string> splash;
    std::vector<std::string> openErrors;
    std::vector<std::tuple<int, int, int>> acknowledged;
    std::vector<std::tuple<int, std::string, int>> monitorReplies;
};

// Resets the program-wide state of the sensor input and installs the fakes.
class SensorFixture : public ::testing::Test {
protected:
    // The order matters: the timeouts are reset before their start values are stored, and the
    // links are emptied before the fakes go in. A derived fixture must call this first and install
    // its own links afterwards, since the assignment of a fresh SensorLinks would wipe them.
    void SetUp() override {
        resetSettingsImageForTesting();
        settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{3});
        settingsImage().set(SettingsFields::port_alarm, std::uint8_t{255});   // no alarm port
        resetOwnShipStateForTesting();
        resetSensorTimeoutsForTesting();
        sensorTimeouts().setStartValues();
        resetProprietaryStateForTesting();
        inputParser().reset();
        sensorLinks() = SensorLinks{};
        sensorLinks().alerts = &alerts;
        sensorLinks().mainWindow = &mainWindow;
    }
    // The fakes are members of the fixture and die with it, while sensorLinks() outlives the test.
    // Emptying the links here keeps the global from holding pointers to destroyed objects.
    void TearDown() override {
        sensorLinks() = SensorLinks{};
        inputParser().reset();
    }

    // Sensor table entry: slot 1..30, port number (index + 1), sentence id.
    static void sensor(int slot, int portNumber, int id = 0) {
        // Both numbers are narrowed to one byte, so they must lie in 0..255. The port number is
        // one above the index that feed() takes: sensor(1, 4) belongs to feed(3, ...). The
        // description is left empty.
        settingsImage().setSensorSlot(slot, SensorSlot{static_cast<std::uint8_t>(portNumber), static_cast<std::uint8_t>(id), {}});
    }
    // Feeds text into port index `port` as one chunk.
    static int feed(int port, std::string_view text) { return inputParser().Parse(port, text.data(), text.size()); }

    FakeAlerts alerts;
    FakeMainWindow mainWindow;
};

}  // namespace orveld::sensorinput
