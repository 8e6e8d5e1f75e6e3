/*
 * Creates the link record on first use; a reset nulls its pointers and deletes nothing.
 */
#include "chartprogram/common/PlanningLinks.h"

namespace orveld {

PlanningLinks& planningLinks() {
    static PlanningLinks links;
    return links;
}

void resetPlanningLinksForTesting() { planningLinks() = PlanningLinks{}; }

}  // namespace orveld
