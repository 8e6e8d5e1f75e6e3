// Content tables of a leg's performance and weather: children in any order, each at most once, all
// required. Every member is written, so that a value of 0 reads back; a weather value whose presence flag
// is clear is written in the empty form, which reads back with the flag still clear.
#include "chartprogram/routingdocs/LegElements.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"

namespace orveld::SWRouting {

using namespace engine;
using F = SWRoutingFactory;

const engine::Schema& Performance::Schema()
{
    using C = Performance;
    static constexpr Row kRows[] = {
        number<&C::DORate>({SR_EL("DORate")}, true),
        number<&C::EnergyConsumption>({SR_EL("EnergyConsumption")}, true),
        number<&C::FORate>({SR_EL("FORate")}, true),
        number<&C::GasRate>({SR_EL("GasRate")}, true),
        number<&C::NBogRate>({SR_EL("NBogRate")}, true),
        number<&C::PropellerRPM>({SR_EL("PropellerRPM")}, true),
        number<&C::Speed>({SR_EL("Speed")}, true),
    };
    static constexpr engine::Schema kSchema{"Performance", "<LegPerformance", "</LegPerformance>", false, true, false,
                                            kRows, &create<&F::CreatePerformance>};
    return kSchema;
}

#define SR_WEATHER(Member) \
    flaggedNumber<&C::Member, &C::Has##Member>({SR_EL(#Member)}, true, WriteRule::FullElseEmptyForm)

const engine::Schema& Weather::Schema()
{
    using C = Weather;
    static constexpr Row kRows[] = {
        SR_WEATHER(AirPressure),         SR_WEATHER(OceanCurrentDir),     SR_WEATHER(OceanCurrentSpeed),
        SR_WEATHER(Precipitation),       SR_WEATHER(SeaSurfaceTemperature), SR_WEATHER(SwellDir),
        SR_WEATHER(SwellHeight),         SR_WEATHER(SwellMeanPeriod),     SR_WEATHER(TotalSignWaveHeight),
        SR_WEATHER(WindDir),             SR_WEATHER(WindSpeed),           SR_WEATHER(WindWaveDir),
        SR_WEATHER(WindWaveHeight),      SR_WEATHER(WindWaveMeanPeriod),
    };
    static constexpr engine::Schema kSchema{"Weather", "<LegWeather", "</LegWeather>", false, true, false, kRows,
                                            &create<&F::CreateWeather>};
    return kSchema;
}

}  // namespace orveld::SWRouting
