// Fakes and builders shared by the target tests: recording fakes of the alert manager, the AIS info
// database and the target dialog; a bit writer that builds armoured AIS/TTD payloads; and a small
// world (table, environment, store, decoder, radar readers, association) around an own ship at
// 59 N 10 E.
#pragma once

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orveld::testsupport {

// raise is false for a clear, which is recorded with empty text, so an expected clear has to be
// written with "" to match.
struct AlertCall {
    bool raise;
    int source;
    int alert;
    std::string text;
    friend bool operator==(const AlertCall&, const AlertCall&) = default;
};

class FakeAlerts : public AlertSink {
public:
    void RaiseAlert(int source, int alert, std::string_view text) override {
        calls.push_back({true, source, alert, std::string(text)});
    }
    void ClearAlert(int source, int alert) override { calls.push_back({false, source, alert, {}}); }
    std::vector<AlertCall> calls;
};

class FakeAisInfo : public AisInfoDatabase {
public:
    // Lookups that find nothing are counted as well, so reads tells how often the database was
    // asked, not how often it helped.
    std::optional<AisInfoRecord> ReadAisInfo(std::int32_t mmsi) override {
        ++reads;
        auto it = records.find(mmsi);
        if (it == records.end()) return std::nullopt;
        return it->second;
    }
    // A second write for the same MMSI replaces the first, while writes counts both. Info records
    // go into their own map and are not counted.
    void WriteAisInfo(const AisInfoRecord& r) override {
        ++writes;
        records[r.mmsi] = r;
    }
    void WriteInfoRecord(std::int32_t id, std::int16_t sub, const std::vector<std::uint8_t>& data) override {
        info[{id, sub}] = data;
    }
    std::map<std::int32_t, AisInfoRecord> records;
    std::map<std::pair<std::int32_t, std::int16_t>, std::vector<std::uint8_t>> info;
    int reads = 0;
    int writes = 0;
};

class FakeDialog : public TargetDialog {
public:
    int ShownIndex() const override { return shown; }
    void ShowTarget() override { ++showCalls; }
    void Refresh() override { ++refreshCalls; }
    void Hide() override { ++hideCalls; }
    void ShowAisMessage(std::string_view heading, std::string_view text, bool safety) override {
        // The parts are joined for comparison, with "|safety" added for a safety message: heading
        // "A" and text "B" give "A|B|safety".
        messages.push_back(std::string(heading) + "|" + std::string(text) + (safety ? "|safety" : ""));
    }
    void ShowAisAlarm(std::string_view text) override { alarms.emplace_back(text); }
    void ShowAisSendFailure(std::int32_t mmsi) override { sendFailures.push_back(mmsi); }
    int shown = -1;
    int showCalls = 0, refreshCalls = 0, hideCalls = 0;
    std::vector<std::string> messages, alarms;
    std::vector<std::int32_t> sendFailures;
};

// Builds an armoured 6-bit payload field by field (ITU-R M.1371 bit order).
class BitWriter {
public:
    // Appends the lowest width bits, highest first, and drops what lies above them: u(5, 6) adds
    // 000101. Returning the writer lets a message be written as one chain in field order.
    BitWriter& u(std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) m_bits.push_back(((value >> i) & 1U) != 0);
        return *this;
    }
    // The cast keeps the two's complement pattern, of which u() takes the low bits: s(-128, 8)
    // adds 10000000.
    BitWriter& s(std::int64_t value, int width) { return u(static_cast<std::uint64_t>(value), width); }
    BitWriter& text(const std::string& t, int count) {
        for (int i = 0; i < count; ++i) {
            // Short text is padded with '@', which encodes as 0, and text longer than count is
            // cut.
            char c = i < static_cast<int>(t.size()) ? t[i] : '@';
            // 'A' (65) becomes 1, while a blank (32) and the digits keep their code. The text must
            // stay within codes 32 to 95: a small 'a' would give 33, the code of '!'.
            int v = c >= 64 ? c - 64 : c;
            u(static_cast<std::uint64_t>(v), 6);
        }
        return *this;
    }
    [[nodiscard]] std::string armour() const {
        std::string out;
        for (std::size_t i = 0; i < m_bits.size(); i += 6) {
            int v = 0;
            // Bits missing from the last group count as 0; fillBits() tells how many those are.
            for (std::size_t k = 0; k < 6; ++k) v = (v << 1) | ((i + k < m_bits.size() && m_bits[i + k]) ? 1 : 0);
            // Values 0 to 39 map to '0' up to 'W' and 40 to 63 to '`' up to 'w', which skips the
            // eight characters between.
            out.push_back(static_cast<char>(v < 40 ? v + 48 : v + 56));
        }
        return out;
    }
    // The outer remainder turns 6 into 0 when the bits fill the last character: 168 bits need 0
    // fill bits, 424 need 2.
    [[nodiscard]] int fillBits() const { return static_cast<int>((6 - m_bits.size() % 6) % 6); }

private:
    std::vector<bool> m_bits;
};

// Position report (message 1) of an MMSI at a position in degrees.
inline std::string PositionReport(std::int32_t mmsi, double lonDeg, double latDeg, int sog10 = 120,
                                  int cog10 = 900, int repeat = 0, int navStatus = 0, int heading = 90) {
    // The widths add up to 168 bits, so the payload has 28 characters and no fill bits. Positions
    // are sent in 1/10000 minute, hence the factor 600000: 10 degrees become 6000000. Speed and
    // course are in tenths, so the defaults mean 12.0 knots and 90.0 degrees.
    BitWriter w;
    w.u(1, 6).u(repeat, 2).u(mmsi, 30).u(navStatus, 4).s(-128, 8).u(sog10, 10).u(0, 1)
        .s(static_cast<std::int64_t>(lonDeg * 600000.0), 28).s(static_cast<std::int64_t>(latDeg * 600000.0), 27)
        .u(cog10, 12).u(heading, 9).u(33, 6).u(0, 25);
    return w.armour();
}

// The widths add up to 424 bits, which gives 71 characters with 2 fill bits; the returned text
// does not carry that number. The name and the destination are cut or padded to 20 characters and
// the call sign to 7.
inline std::string StaticVoyage(std::int32_t mmsi, const std::string& name, const std::string& callSign = "CALL1",
                                const std::string& destination = "OSLO") {
    BitWriter w;
    w.u(5, 6).u(0, 2).u(mmsi, 30).u(0, 2).u(9134270, 30).text(callSign, 7).text(name, 20).u(70, 8)
        .u(100, 9).u(20, 9).u(5, 6).u(6, 6).u(1, 4).u(5, 4).u(15, 5).u(14, 5).u(0, 6).u(122, 8)
        .text(destination, 20).u(1, 1).u(0, 1);
    return w.armour();
}

// Members are constructed in the order of declaration, and the connector, store, decoder and radar
// reader take references to the ones above them, so that order must be kept. The environment holds
// pointers into the same object, so a World must not be moved.
struct World {
    // The table is 6.7 MB: on the heap, never on the test's stack.
    std::unique_ptr<TargetTable> tableStorage = std::make_unique<TargetTable>();
    TargetTable& table = *tableStorage;
    TargetEnvironment env;
    OwnShipState own;
    RadarOwnShipPair radars{};
    FakeAlerts alerts;
    FakeAisInfo aisInfo;
    FakeDialog dialog;
    target_connector connector{table};
    AisTargetStore store{table, env, radars};
    AisDecoder decoder{table, env, store};
    RadarTargetSentences radar{table, env, store, radars, connector};

    World() {
        env.ownShip = &own;
        env.alerts = &alerts;
        env.aisInfo = &aisInfo;
        env.dialog = &dialog;
        env.connector = &connector;
        env.settings.mmsi = 257000000;
        env.settings.ais_active = 7;   // no limit
        env.view.ownPositionSeen = true;
        env.view.ownPosition = Here();
        env.view.radarAntenna[0] = env.view.radarAntenna[1] = Here();
        env.view.aisRangeNm = 40.0;
        // Time stands still by default, which makes time-dependent results repeatable. A test that
        // needs time to pass replaces this function.
        env.now = [] { return std::int64_t{1700000000}; };
        // The connector is constructed with the table alone and gets the view here, so that it
        // follows the buttons in env.view.
        connector.SetView(&env.view);
    }
    static GeoPoint Here() { return GeoPoint{deg2nrm(10.0), deg2nrm(59.0)}; }
    // Longitude comes first, here as in GeoPoint: At(10.0, 59.0) equals Here().
    static GeoPoint At(double lonDeg, double latDeg) { return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)}; }

    // Hands the payload straight to the decoder on channel 'A', without a sentence or checksum
    // around it. The default fill of 0 suits PositionReport, whose bits end on a character
    // boundary.
    int Vdm(const std::string& payload, int fill = 0) {
        return decoder.DecodeAisMessage(AisSentenceKind::Vdm, 'A', payload, fill);
    }
    int FindId(std::int32_t id) const {
        // The lowest matching slot wins if an id occurs twice. Free slots carry id -1, so
        // FindId(-1) gives the first free slot.
        for (int i = 0; i < kTargetSlotCount; ++i)
            if (table[i].id == id) return i;
        return -1;
    }
};

}  // namespace orveld::testsupport
