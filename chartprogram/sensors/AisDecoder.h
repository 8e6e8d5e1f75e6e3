// DecodeAisMessage: turns an assembled AIS payload into target reports for the target store, the own
// AIS slot (VDO), meteorological station records and safety text messages (ITU-R M.1371). VDM
// messages of the own MMSI are ignored; the 8/12/14/18/21/24 messages need a non-zero MMSI; targets
// beyond the AIS range limit (at least 50 NM) and positions that are not available are dropped.
//
// Thread safety: main thread only.
// Ownership: refers to the table, the environment and the store.
//
// Example:
//   orveld::AisDecoder decoder(table, env, store);
//   int mask = decoder.DecodeAisMessage(orveld::AisSentenceKind::Vdm, 'A', payload, fillBits);
#pragma once

#include "chartprogram/sensors/AisPayload.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"

#include <string>
#include <string_view>

namespace orveld {

enum class AisSentenceKind { Vdm = 1, Vdo = 2 };

class AisDecoder {
public:
    AisDecoder(TargetTable& table, TargetEnvironment& env, AisTargetStore& store)
        : m_table(table), m_env(env), m_store(store) {}

    // Result mask: 2 when the target table changed; 1 for an own VDO position that became the
    // primary position source's fix; 0 when nothing was used (bad payloads included).
    int DecodeAisMessage(AisSentenceKind kind, char channel, std::string_view payload, int fillBits);

    // The last decoded message (for the target dialog and tests).
    [[nodiscard]] const AisMessage& LastMessage() const { return m_msg; }
    [[nodiscard]] AisPayloadStatus LastStatus() const { return m_status; }

    // Shows a safety text message (types 12 and 14) in the target dialog and logs it.
    void ShowAisTextMessage(std::int32_t sender, std::int32_t destination, int type, const std::string& text);

private:
    [[nodiscard]] bool withinRange(const AisMessage& msg) const;
    int positionReport(AisSentenceKind kind);
    int ownVdoPosition();
    int staticData(AisSentenceKind kind);
    int metHydro();
    int broadcastText();
    int storePosition(int reportKind);

    TargetTable& m_table;
    TargetEnvironment& m_env;
    AisTargetStore& m_store;
    AisMessage m_msg;
    AisPayloadStatus m_status = AisPayloadStatus::Empty;
};

}  // namespace orveld
