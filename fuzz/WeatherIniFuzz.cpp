// Feeds arbitrary bytes as Weather.ini: the alarm conditions are read and saved again, read back, and the
// presentation settings are read; every set gives its texts.
#include "fuzz/ScratchFolder.h"
#include "chartprogram/weather/AlarmCondition.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/os/Paths.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld;
    static const std::filesystem::path folder = [] {
        const auto f = fuzz::scratchFolder("weatherini");
        os::setProgramFolder(f);
        return f;
    }();
    {
        std::ofstream out(folder / "Weather.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TWAlarmCondition alarms;
    (void)alarms.Load();
    alarms.SetPresentTypes({1, 4, 10});
    (void)alarms.CheckAvailable();
    for (const TWAlarmSet& s : alarms.sets) (void)(s.GetText() + s.GetConditionText() + s.GetSaveText());
    (void)alarms.GetConditionText();
    (void)alarms.Save();
    TWAlarmCondition again;
    (void)again.Load();
    WeatherManager2 manager;   // reads the alarm conditions; the settings without a view
    (void)manager.LoadWeatherParams();
    return 0;
}
