// A stand-in for the outside routing service, for tests and for trying the routing exchange by hand: it
// answers each "<ticket>.req" in an exchange folder by writing "<ticket>.prc" (the request as processed)
// and then "<ticket>.rsp" (each through a temporary file and a rename, so a poll never sees half a file),
// and drops the request.
//
// The answer is a fixed response text with the ticket put in, or computed: the request's waypoints timed
// from its departure at the route's (or the leg's) speed, each leg with the ship's speed and a fuel rate,
// and weather from a wind field (waves as a fully developed sea of that wind).
//
// Thread safety: one object per thread.
//
//     FakeRoutingService service(vodudu);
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
}  // namespace SWRouting

struct FakeWind {
    double speedKn = 0;
    double fromDeg = 0;
};
// Wind at a position (degrees) and time (days since 1899-12-30).
using FakeWindField = std::function<FakeWind(double lon, double lat, double time)>;

// Waves of a fully developed sea in a wind of that many knots (metres).
[[nodiscard]] double FullyDevelopedWaveHeight(double windKn);

class FakeRoutingService {
public:
    explicit FakeRoutingService(std::filesystem::path folder);

    // Answer every request with this response text; "{TICKET}" in it becomes the request's ticket.
    void SetFixture(std::string responseText) { m_fixture = std::move(responseText); }
    void SetWind(FakeWindField wind) { m_wind = std::move(wind); }
    void SetFuelRate(double tonnesPerDay) { m_fuelRate = tonnesPerDay; }

    // Answers every request in the folder (name order); the number answered. A request that cannot be
    // read is answered by a failed response with the reason.
    int AnswerAll();

    // The computed response to a request.
    [[nodiscard]] std::unique_ptr<SWRouting::Response> Compute(const SWRouting::Request& request) const;

private:
    std::filesystem::path m_folder;
    std::string m_fixture;
    FakeWindField m_wind;
    double m_fuelRate = 30.0;
};

// The five prepared answers of the demo mode, named by the demo tickets, into folder; the number written.
int WriteDemoAnswers(const std::filesystem::path& folder);

// A wind field that rises from 10 kn in the west to 50 kn east of 0 degrees longitude, from the west.
[[nodiscard]] FakeWind DefaultFakeWind(double lon, double lat, double time);

}  // namespace orveld
