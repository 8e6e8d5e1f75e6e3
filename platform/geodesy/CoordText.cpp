#include "platform/geodesy/CoordText.h"

#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <cstdio>

namespace orveld {

std::string _crd2str(std::int32_t units, bool longitude, int format)
{
    (void)format;   // one format is known
    const double degrees = nrm2deg(units);
    const char hemisphere = longitude ? (degrees < 0 ? 'W' : 'E') : (degrees < 0 ? 'S' : 'N');
    // Hundredths of a minute, rounded once, so 59.999' reads a whole degree and 00.00'.
    const long long hundredths = std::llround(std::fabs(degrees) * 6000.0);
    const long long whole = hundredths / 6000;
    const long long rest = hundredths % 6000;
    char buffer[32];
    if (longitude)
        std::snprintf(buffer, sizeof buffer, "%03lld\u00B0%02lld.%02lld'%c", whole, rest / 100, rest % 100, hemisphere);
    else
        std::snprintf(buffer, sizeof buffer, "%02lld\u00B0%02lld.%02lld'%c", whole, rest / 100, rest % 100, hemisphere);
    return buffer;
}

}  // namespace orveld
