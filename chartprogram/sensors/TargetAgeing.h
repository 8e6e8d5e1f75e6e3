// The once-a-second supervision of the target table: ages every target, moves simulated targets,
// makes silent targets lost ('L') and expired ('X') by the limits of their kind, releases expired
// targets that are no longer needed, advances the lost-target alert state, records each target's
// track, and revalidates the radar/AIS association.
//
// Thread safety: main thread only (the main window's one-second timer).
// Ownership: refers to the table and the environment.
//
// Example:
//   orveld::TargetAgeing ageing(table, env);
//   ageing.Tick();   // once a second
#pragma once

#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"

#include <string>

namespace orveld {

// The text of a lost AIS target's notice and alert: "Lost near Ais: " and the target's name, or its MMSI
// when it has sent no name (a notice ending in nothing names no target).
[[nodiscard]] std::string LostNearAisText(const Arpa_typ& target);

class TargetAgeing {
public:
    TargetAgeing(TargetTable& table, TargetEnvironment& env) : m_table(table), m_env(env) {}

    void Tick();

    // Frees a slot as the supervision does: lost-target alert 281 cleared, dialog hidden when shown.
    void ReleaseTarget(int index);

private:
    void recordTrack(Arpa_typ& t, std::int64_t now) const;

    TargetTable& m_table;
    TargetEnvironment& m_env;
};

}  // namespace orveld
