// A stand-in for the outside routing service, for tests and for trying the routing exchange by hand: it
// answers each "<ticket>.req" in an exchange folder by writing "<ticket>.prc" (the request as processed)
// and then "<ticket>.rsp" (each through a temporary file and a rename, so a poll never sees half a file),
// and drops the request.
//
// The answer is a fixed response text with the ticket put in, or computed: the request's waypoints timed
// from its departure at the route's (or the leg's) speed, each leg with the ship's speed and a fuel rate,
// and the weather at the leg's start (waves as a fully developed sea of its wind).
//
// The weather comes from a GRIB file when one is given (SetGribFile), else from a wind field (SetWind;
// DefaultFakeWind until either is given). From a GRIB file a leg takes the wind, and the sea-level pressure
// when the file holds it, as WeatherComponent gives them at the leg's start (bilinear between the grid
// nodes) at the file's forecast time nearest the leg's time: a leg before the first or after the last
// forecast time takes the first or the last (a tie takes the earlier). A leg where the file has no wind -
// off its grid, or a missing node - gets no LegWeather at all, which the routing window shows as no value.
//
// Thread safety: one object per thread.
//
//     FakeRoutingService service(vodudu);
//     std::string why;
//     if (!service.SetGribFile("gfs.grb", &why)) report(why);
//     service.AnswerAll();
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orveld {

namespace SWRouting {
class Request;
class Response;
class Weather;
}  // namespace SWRouting

namespace weather {
class WeatherComponent;
}

struct FakeWind {
    double speedKn = 0;
    double fromDeg = 0;
};
// Wind at a position (degrees) and time (days since 1899-12-30).
using FakeWindField = std::function<FakeWind(double lon, double lat, double time)>;

// The significant height (metres) and the mean period (seconds) of a fully developed sea in a wind of that
// many knots at 10 m.
[[nodiscard]] double FullyDevelopedWaveHeight(double windKn);
[[nodiscard]] double FullyDevelopedWavePeriod(double windKn);

class FakeRoutingService {
public:
    explicit FakeRoutingService(std::filesystem::path folder);

    // Answer every request with this response text; "{TICKET}" in it becomes the request's ticket.
    void SetFixture(std::string responseText) { m_fixture = std::move(responseText); }
    // The weather of the legs from this wind field; drops a GRIB file given before.
    void SetWind(FakeWindField wind);
    // The weather of the legs from a GRIB file. False with the reason, and the weather as it was, when the
    // file cannot be read or holds no wind.
    [[nodiscard]] bool SetGribFile(const std::filesystem::path& file, std::string* error = nullptr);
    // The first forecast time of the GRIB file's wind (days since 1899-12-30, UTC); 0 without a file.
    [[nodiscard]] double FirstForecastTime() const;
    void SetFuelRate(double tonnesPerDay) { m_fuelRate = tonnesPerDay; }

    // Answers every request in the folder (name order); the number answered. A request that cannot be
    // read is answered by a failed response with the reason.
    int AnswerAll();

    // The computed response to a request.
    [[nodiscard]] std::unique_ptr<SWRouting::Response> Compute(const SWRouting::Request& request) const;

private:
    // The weather at a position (degrees) and time; null where there is none.
    [[nodiscard]] std::unique_ptr<SWRouting::Weather> legWeather(double lon, double lat, double time) const;
    [[nodiscard]] std::unique_ptr<SWRouting::Weather> gribWeather(double lon, double lat, double time) const;

    std::filesystem::path m_folder;
    std::string m_fixture;
    FakeWindField m_wind;
    std::shared_ptr<const weather::WeatherComponent> m_grib;   // when set, the weather comes from it
    double m_fuelRate = 30.0;
};

// The five prepared answers of the demo mode, named by the demo tickets, into folder; the number written.
// With a GRIB file the routes leave at its first forecast time and the legs take its weather (0 written,
// and the reason, when the file cannot be used); without one they leave on 5 September 2024 in the
// default wind field.
int WriteDemoAnswers(const std::filesystem::path& folder, const std::filesystem::path& grib = {},
                     std::string* error = nullptr);

// A wind field that rises from 10 kn in the west to 50 kn east of 0 degrees longitude, from the west.
[[nodiscard]] FakeWind DefaultFakeWind(double lon, double lat, double time);

}  // namespace orveld
