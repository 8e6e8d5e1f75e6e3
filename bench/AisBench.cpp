// AIS decoding and target supervision speed.
//  - AisDecode: the AIVDM sentences of the gpsd sample log (ais/sample.aivdm of the public test data,
//    read at run time; ORVELD_TESTDATA or the configured folder), repeated: fragment parsing, per-port
//    assembly and payload decoding; items per second = AIS sentences. The counters say how many messages
//    a pass assembles (messages_per_pass) and how many of them it decodes fully (decoded_per_pass: the
//    types the chart program uses; the others are passed over), so that a peer decoding every type is
//    compared per message decoded, not per sentence read.
//  - AisDecodeMessages: the assembled payloads alone; items per second = messages given, with the same two
//    counters.
//  - AisDecodePayloadFile: the payloads of a file named by ORVELD_AIS_PAYLOADS ("payload,fill" per line;
//    bench/ais_compare.sh writes those of the types libais decodes too); items per second = messages.
//  - AisDecodeAndStore: the full path into a target table (decoder, store, association).
//  - TargetTick: 2000 live targets aged, tracked and filtered once - one supervision tick, which must
//    fit well inside the 100 ms poll.
#include "chartprogram/sensors/AisAssembler.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisPayload.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetAgeing.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "platform/geodesy/Geodesy.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::filesystem::path sampleLog() {
    if (const char* env = std::getenv("ORVELD_TESTDATA")) return std::filesystem::path(env) / "ais" / "sample.aivdm";
    return std::filesystem::path(ORVELD_TESTDATA_DIR) / "ais" / "sample.aivdm";
}

// The sentences of the sample log without checksums.
const std::vector<std::string>& sentences() {
    static std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::ifstream in(sampleLog());
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '!') out.push_back(line.substr(0, line.find('*')));
        return out;
    }();
    return lines;
}

struct Payload {
    std::string text;
    int fill;
    char channel;
};

const std::vector<Payload>& payloads() {
    static std::vector<Payload> out = [] {
        std::vector<Payload> p;
        orveld::AisAssembler a;
        for (const std::string& s : sentences()) {
            orveld::AisFragment f;
            if (!orveld::ParseAisFragment(s, f)) continue;
            if (auto done = a.Add(0, f)) p.push_back({done->payload, done->fillBits, done->channel});
        }
        return p;
    }();
    return out;
}

void AisDecode(benchmark::State& state) {
    const auto& lines = sentences();
    if (lines.empty()) {
        state.SkipWithError("sample.aivdm not found");
        return;
    }
    orveld::AisAssembler assembler;
    orveld::AisMessage msg;
    std::size_t decoded = 0, messages = 0;
    for (auto _ : state) {
        for (const std::string& s : lines) {
            orveld::AisFragment f;
            if (!orveld::ParseAisFragment(s, f)) continue;
            if (auto done = assembler.Add(0, f)) {
                ++messages;
                decoded += orveld::DecodeAisPayload(done->payload, done->fillBits, done->channel, msg) ==
                           orveld::AisPayloadStatus::Ok;
            }
        }
        benchmark::DoNotOptimize(msg);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    state.counters["messages_per_pass"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
    state.counters["decoded_per_pass"] = static_cast<double>(decoded) / static_cast<double>(state.iterations());
}
BENCHMARK(AisDecode);

void AisDecodeMessages(benchmark::State& state) {
    const auto& p = payloads();
    orveld::AisMessage msg;
    std::size_t decoded = 0;
    for (auto _ : state) {
        for (const Payload& m : p) decoded += orveld::DecodeAisPayload(m.text, m.fill, m.channel, msg) == orveld::AisPayloadStatus::Ok;
        benchmark::DoNotOptimize(msg);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.size()));
    state.counters["messages_per_pass"] = static_cast<double>(p.size());
    state.counters["decoded_per_pass"] = static_cast<double>(decoded) / static_cast<double>(state.iterations());
}
BENCHMARK(AisDecodeMessages);

void AisDecodePayloadFile(benchmark::State& state) {
    std::vector<Payload> p;
    if (const char* file = std::getenv("ORVELD_AIS_PAYLOADS")) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const auto comma = line.rfind(',');
            if (comma == std::string::npos || comma + 1 >= line.size()) continue;
            p.push_back({line.substr(0, comma), line[comma + 1] - '0', 'A'});
        }
    }
    if (p.empty()) {
        state.SkipWithError("ORVELD_AIS_PAYLOADS names no payload file");
        return;
    }
    orveld::AisMessage msg;
    std::size_t ok = 0;
    for (auto _ : state) {
        for (const Payload& m : p) ok += orveld::DecodeAisPayload(m.text, m.fill, m.channel, msg) == orveld::AisPayloadStatus::Ok;
        benchmark::DoNotOptimize(msg);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.size()));
    state.counters["decoded_per_pass"] = static_cast<double>(ok) / static_cast<double>(state.iterations());
}
BENCHMARK(AisDecodePayloadFile);

struct World {
    std::unique_ptr<orveld::TargetTable> table = std::make_unique<orveld::TargetTable>();
    orveld::TargetEnvironment env;
    orveld::OwnShipState own;
    orveld::RadarOwnShipPair radars{};
    orveld::target_connector connector{*table};
    orveld::AisTargetStore store{*table, env, radars};
    orveld::AisDecoder decoder{*table, env, store};
    World() {
        env.ownShip = &own;
        env.connector = &connector;
        env.view.ownPositionSeen = true;
        env.view.ownPosition = {orveld::deg2nrm(-72.0), orveld::deg2nrm(40.0)};
        env.view.aisRangeNm = 20000.0;
        env.now = [] { return std::int64_t{1700000000}; };
        connector.SetView(&env.view);
    }
};

void AisDecodeAndStore(benchmark::State& state) {
    const auto& p = payloads();
    World w;
    for (auto _ : state) {
        for (const Payload& m : p)
            benchmark::DoNotOptimize(w.decoder.DecodeAisMessage(orveld::AisSentenceKind::Vdm, m.channel, m.text, m.fill));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.size()));
}
BENCHMARK(AisDecodeAndStore);

void TargetTick(benchmark::State& state) {
    World w;
    orveld::TargetAgeing ageing(*w.table, w.env);
    orveld::DisplayFilter filter(*w.table, w.env, w.connector);
    w.env.view.lostTargetRangeNm = 10.0;
    w.env.view.insideChartWindow = [](orveld::ScreenPoint) { return true; };
    w.env.view.toScreen = [](orveld::GeoPoint p) { return orveld::ScreenPoint{p.x >> 20, p.y >> 20}; };
    for (int i = 0; i < orveld::kTargetSlotCount; ++i) {
        orveld::Arpa_typ& t = (*w.table)[i];
        t.id = i % 3 == 0 ? 1000 + i % 1000 + (i / 1000) * 2000 : 200000000 + i;
        t.kind = i % 3 == 0 ? orveld::kTargetRadar : orveld::kTargetAisVessel;
        t.ais_mmsi = t.kind == orveld::kTargetAisVessel ? t.id : 0;
        t.state = 'T';
        t.activated = static_cast<std::uint8_t>(i % 2);
        t.speed = 10.0f;
        t.course = 90.0f;
        t.distance = static_cast<float>(i % 30);
        t.heading10 = 4095;
        t.pos = {orveld::deg2nrm(-72.0 + i * 1e-4), orveld::deg2nrm(40.0)};
    }
    std::int64_t clock = 1700000000;
    w.env.now = [&clock] { return clock; };
    std::size_t visible = 0;
    for (auto _ : state) {
        for (int i = 0; i < orveld::kTargetSlotCount; ++i) (*w.table)[i].age = 0;   // reports keep them live
        ageing.Tick();
        for (int i = 0; i < orveld::kTargetTableSize; ++i) visible += filter.IsTargetVisible(i, false);
        clock += 61;   // a new track point every tick
    }
    benchmark::DoNotOptimize(visible);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orveld::kTargetSlotCount));
}
BENCHMARK(TargetTick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
