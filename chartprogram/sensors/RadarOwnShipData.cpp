/*
 * Keeps the program's pair of radar records and, on each countdown step, withdraws OSD values that
 * have run out.
 */
#include "chartprogram/sensors/RadarOwnShipData.h"

namespace orveld {

RadarOwnShipPair& radarOwnShipData() {
    static RadarOwnShipPair radars;
    return radars;
}

void CountDownRadarOwnShipData(RadarOwnShipPair& radars) {
    for (RadarOwnShipData& r : radars) {
        // Acts only on the step from 1 to 0.
        if (r.osd_age > 0 && --r.osd_age == 0) {
            r.osd_heading_valid = 0;
            r.osd_set_drift_valid = 0;
            r.osd_course_ref = 'N';
            r.osd_speed_ref = 'N';
        }
        if (r.ttd_age > 0) --r.ttd_age;
        if (r.ttm_age > 0) --r.ttm_age;
    }
}

}  // namespace orveld
