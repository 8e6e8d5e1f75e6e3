/*
 * Builds a tide table around a given date and writes it into a chart cell. DemoTideSeries computes
 * the high and low waters as text; WriteDemoTideCell derives edition and dates from the same date
 * and has GDAL convert a source cell, setting the station's name and that text on the converted
 * beacon.
 */
#include "testing/demodata/DemoTide.h"

#include "platform/chartengine/tests/GdalTestCell.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>

namespace orveld::demo {

namespace {

// 0.25875 days, or about 6.2 hours.
constexpr double kHalfTideDays = 12.42 / 24.0 / 2.0;   // high water to low water (M2)
constexpr double kSpringNeapDays = 14.77;
constexpr double kEpoch2020 = 43831.0;                 // 1 January 2020 as an OLE date

}  // namespace

std::string DemoTideSeries(double nowOle)
{
    // Events fall on a fixed rhythm from 2020, so any two series agree where they overlap.
    const double first = nowOle - 7.0;
    const double last = nowOle + 60.0;
    // The number of the first event at or after the start, counted from 2020. Its parity decides
    // high or low water, so an event keeps its kind wherever a series begins.
    long k = static_cast<long>(std::ceil((first - kEpoch2020) / kHalfTideDays));
    std::string text;
    // Each time is computed from k, not by adding steps, so rounding errors do not pile up.
    for (double t = kEpoch2020 + k * kHalfTideDays; t <= last; t = kEpoch2020 + (++k) * kHalfTideDays) {
        const double spring = std::cos(2.0 * M_PI * (t - kEpoch2020) / kSpringNeapDays);
        const bool high = k % 2 == 0;
        // Springs (spring = 1) give 2.6 and 0.2, neaps (spring = -1) 1.6 and 0.8.
        const double height = high ? 2.1 + 0.5 * spring : 0.5 - 0.3 * spring;
        const os::SystemTime s = os::fromDateValue(t);
        char event[48];
        std::snprintf(event, sizeof event, "%s%04u%02u%02uT%02u%02u,%.1f", text.empty() ? "" : ",", unsigned{s.year}, unsigned{s.month},
                      unsigned{s.day}, unsigned{s.hour}, unsigned{s.minute}, height);
        text += event;
    }
    return text;
}

bool WriteDemoTideCell(const std::filesystem::path& aa400009, const std::filesystem::path& target, double nowOle, std::string* error)
{
    namespace ts = chartengine::testsupport;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::remove(target, ec);
    const std::string series = DemoTideSeries(nowOle);
    const os::SystemTime s = os::fromDateValue(nowOle);
    // March 2024 gives 4 * 12 + 3 = 51; dates before 2020 are held at 1.
    const int edition = std::max(1, (s.year - 2020) * 12 + s.month);
    char date[16];
    std::snprintf(date, sizeof date, "%04u%02u%02u", unsigned{s.year}, unsigned{s.month}, unsigned{s.day});
    const std::vector<std::string> options = {"S57_EXPP=1", "S57_INTU=4", "S57_EDTN=" + std::to_string(edition), "S57_UPDN=0",
                                              std::string("S57_UADT=") + date, std::string("S57_ISDT=") + date, "S57_AGEN=1810",
                                              "S57_CSCL=45000", "S57_COMF=10000000"};
    // The lambda refers to series, which must therefore live until the conversion has run.
    const std::vector<ts::FeatureConversion> station = {{"BCNSPP", 0, "T_TIMS", [&series](OGRFeature& f) {
                                                             f.SetField("OBJNAM", kDemoTideStation);
                                                             f.SetField("T_HWLW", series.c_str());
                                                         }}};
    return ts::writeConvertedCell(aa400009, target, station, options, error);
}

}  // namespace orveld::demo
