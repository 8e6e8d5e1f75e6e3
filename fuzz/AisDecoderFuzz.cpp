// Feeds arbitrary text to the AIS and radar target input: every line goes through the VDM fragment
// parser and the per-port assembler into the decoder and the target store, and through the radar
// target sentence readers; the whole input is also decoded as one bare payload.
#include "chartprogram/sensors/AisAssembler.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisPayload.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "platform/geodesy/Geodesy.h"

#include <cstdint>
#include <string_view>

namespace {

struct World {
    orveld::TargetTable table;
    orveld::TargetEnvironment env;
    orveld::RadarOwnShipPair radars{};
    orveld::target_connector connector{table};
    orveld::AisTargetStore store{table, env, radars};
    orveld::AisDecoder decoder{table, env, store};
    orveld::RadarTargetSentences radar{table, env, store, radars, connector};
    orveld::AisAssembler assembler;

    World() {
        env.view.ownPositionSeen = true;
        env.view.ownPosition = {orveld::deg2nrm(-70.8), orveld::deg2nrm(43.1)};
        env.view.aisRangeNm = 20000.0;
        env.connector = &connector;
        env.settings.mmsi = 257000000;
        env.now = [] { return std::int64_t{1700000000}; };
        connector.ttd_mode = true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();   // one table for the whole run, as in the program
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    orveld::AisMessage msg;
    (void)orveld::DecodeAisPayload(input, size > 0 ? data[0] % 7 : 0, 'A', msg);

    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (const std::size_t star = line.find('*'); star != std::string_view::npos) line = line.substr(0, star);
        orveld::AisFragment fragment;
        if (orveld::ParseAisFragment(line, fragment)) {
            const int port = fragment.channel == 'B' ? 1 : 0;
            if (auto done = world->assembler.Add(port, fragment)) {
                const auto kind = line.substr(0, 6) == "!AIVDO" ? orveld::AisSentenceKind::Vdo
                                                                 : orveld::AisSentenceKind::Vdm;
                (void)world->decoder.DecodeAisMessage(kind, done->channel, done->payload, done->fillBits);
            }
        }
        (void)world->radar.ParseTTM(0, 1000, line);
        (void)world->radar.ParseTTD(1, 3000, line);
        (void)world->radar.ParseTLB(0, 1000, line);
        (void)world->radar.ParseOSD(1, line);
    }
    return 0;
}
