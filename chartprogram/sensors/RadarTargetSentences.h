// The radar target sentences of IEC 61162-1: TTM (tracked target message), TTD (tracked target data,
// encapsulated 6-bit records, possibly over several sentences), TLB (target labels) and OSD (own-ship
// data as the radar uses it). Every field is validated strictly; any fault drops the sentence
// (result 0). TTM and TTD reports go to the target store as radar targets (kind 0); OSD fills the
// radar's own-ship data; TLB and, in TTD mode, TTM target numbers go through the association's label
// maps. TTD fragments are collected per input (target-number base), checked by sentence number,
// total and sequential id, and cleared once a group is decoded.
//
// Thread safety: main thread only.
// Ownership: refers to the table, environment, store, radar own-ship data and connector.
//
// Example:
//   orveld::RadarTargetSentences radar(env, store, radarOwnShipData(), connector);
//   int mask = radar.ParseTTM(0, 1000, "$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,,T,,,A");
#pragma once

#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// Field validators (true when the field is bad).
[[nodiscard]] bool IsBadInteger(std::string_view field, bool allowMinus);
[[nodiscard]] bool IsBadIntegerInRange(std::string_view field, long min, long max);
[[nodiscard]] bool IsBadDecimal(std::string_view field, bool allowMinus);
[[nodiscard]] bool IsBadDecimalInRange(std::string_view field, double min, double limit);
[[nodiscard]] bool IsBadHex(std::string_view field);
[[nodiscard]] bool HasReservedCharacters(std::string_view text);
[[nodiscard]] bool IsBadSixBitText(std::string_view text);

struct encaps_data {
    std::string payload;
    int fill_bits = 0;
    int total = 0;
    int number = 0;
    int seq_id = -1;
};

struct encaps_collector {
    int seq_id = -1;
    int total = -1;
    std::vector<encaps_data> fragments;
};

struct tlb_target_info {
    std::string label;        // at most 32 characters
    std::int32_t mmsi = 0;
    std::int32_t id = 0;      // base + target number
    std::int32_t label_number = -1;   // -1 text or MMSI label, -2 remove, else the label number
};

class RadarTargetSentences {
public:
    RadarTargetSentences(TargetTable& table, TargetEnvironment& env, AisTargetStore& store,
                         RadarOwnShipPair& radars, target_connector& connector)
        : m_table(table), m_env(env), m_store(store), m_radars(radars), m_connector(connector) {}

    // radar 0 or 1; base 1000/2000 (radar 1) or 3000/4000 (radar 2); line without "*hh".
    int ParseTTM(int radar, int base, std::string_view line);
    int ParseTTD(int radar, int base, std::string_view line);
    int ParseTLB(int radar, int base, std::string_view line);
    int ParseOSD(int radar, std::string_view line);

    [[nodiscard]] const encaps_collector& Collector(int base) const { return m_collectors[slotOf(base)]; }

private:
    static int slotOf(int base) { return (base >= 1000 && base <= 4000) ? base / 1000 - 1 : 0; }
    int decodeTtdPayload(int radar, int base, std::string_view payload);

    TargetTable& m_table;
    TargetEnvironment& m_env;
    AisTargetStore& m_store;
    RadarOwnShipPair& m_radars;
    target_connector& m_connector;
    std::array<encaps_collector, 4> m_collectors{};   // one per input (base 1000..4000)
};

}  // namespace orveld
