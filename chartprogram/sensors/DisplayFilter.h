// The target display filter: IsTargetVisible, the one test of whether a target record is drawn or
// listed now (screen bounds, alert state, AtoN and AIS-SART switches, the sleeping-target filters and
// the radar/AIS association); the sleeping-target cautions 1028 and 1029 that tell the operator the
// filters hide something; and ClearLostTarget, which releases one lost target.
//
// Thread safety: main thread only.
// Ownership: refers to the table, the environment and the association.
//
// Example:
//   orveld::DisplayFilter filter(table, env, connector);
//   if (filter.IsTargetVisible(slot, false)) draw(slot);
#pragma once

#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"

namespace orveld {

class DisplayFilter {
public:
    DisplayFilter(TargetTable& table, TargetEnvironment& env, const target_connector& connector)
        : m_table(table), m_env(env), m_connector(connector) {}

    [[nodiscard]] bool IsTargetVisible(int index, bool skipHorizontalCheck) const;
    void UpdateSleepingTargetsNotice() const;
    void UpdateSleepingClassBNotice() const;
    void ClearLostTarget(int index) const;

private:
    TargetTable& m_table;
    TargetEnvironment& m_env;
    const target_connector& m_connector;
};

}  // namespace orveld
