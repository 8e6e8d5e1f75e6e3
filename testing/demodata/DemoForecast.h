// The demonstration's weather: a forecast of any run and forecast hour made from the public GFS samples of
// the test data (two global 2.5 degree fields of 10 m wind and sea-level pressure from 2011). The weather of
// a valid time is a blend of the two samples that swings from one to the other over ten days, carried east
// by 2.5 degrees of longitude every six hours, so the time control, the graphs and the routing legs meet
// weather that moves. The same valid time gives the same weather whatever the run, so the forecast that
// scripts/run puts into the program folder and the one the stand-in filter service serves agree.
//
// Messages are GRIB 2 (the samples' own encoding) with the run's date and hour and the forecast hour set,
// cut to the 2.5 degree grid nodes around an area when one is given (longitudes may pass 360 east, never wrap
// back).
//
// Thread safety: a loaded DemoForecast is read-only; Messages may run on several threads.
//
// Example:
//   DemoForecast f;
//   if (!f.Load({testdata / "grib/gfs.grb", testdata / "grib/gfs.t12z.pgrbf120.2p5deg.grib2"}, &why)) fail(why);
//   const auto bytes = f.Messages(run, 6, {DemoField::WindU, DemoField::WindV}, &area, &why);
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orveld::demo {

enum class DemoField { WindU, WindV, Pressure };

// Degrees; west may be negative and east may pass 360 (east > west).
struct DemoArea {
    double north = 90, south = -90, west = 0, east = 357.5;
};

class DemoForecast {
public:
    // Each file must hold 10u, 10v and prmsl on the same regular 2.5 degree global grid; false with *error.
    bool Load(const std::vector<std::filesystem::path>& gribFiles, std::string* error = nullptr);

    // The GRIB messages of the fields at run (OLE date, UTC, whole hours) plus stepHours; nullopt with *error
    // when the area is empty or ecCodes refuses.
    [[nodiscard]] std::optional<std::string> Messages(double run, int stepHours, const std::vector<DemoField>& fields,
                                                      const DemoArea* area, std::string* error = nullptr) const;

    // The value of a field at a grid node (column 0 at 0 E, row 0 at 90 N) at a valid time (OLE date, UTC).
    [[nodiscard]] double ValueAt(DemoField field, double validTime, int column, int row) const;

    [[nodiscard]] bool Loaded() const { return m_ni > 0; }

private:
    struct Sample {
        std::array<std::vector<double>, 3> fields;   // DemoField order
    };
    std::vector<Sample> m_samples;
    std::array<std::string, 1> m_templates;   // the first file's pressure message, the mould of every field
    long m_ni = 0;
    long m_nj = 0;
};

// The demonstration forecast of the program folder home: Weather/<yyyy-mm-dd_hh-nn-ss>_GFS.prognosis.grb
// (wind and pressure over the area, from the 00 UTC run of now's date, `days` days at `stepHours`) and its
// description Weather/winfo/<same>.winfo, which the weather window lists. Earlier demonstration forecasts
// (those whose description is kDemoForecastDescription) are removed with their descriptions; a forecast the
// user downloaded is never touched. Nothing is written when today's is there already (*written false).
inline constexpr const char* kDemoForecastDescription = "Demonstration forecast (public GFS samples moved to the present)";
bool WriteDemoForecast(const std::filesystem::path& home, const DemoForecast& forecast, double nowOle, int days, int stepHours,
                       const DemoArea& area, bool* written = nullptr, std::string* error = nullptr);

// The area scripts/run's forecast covers: the demonstration charts' ocean and room for routes around them.
[[nodiscard]] DemoArea DemoForecastArea();

}  // namespace orveld::demo
