/*
 * Moves the routing settings between the ini file, the request page's values and the manager.
 * Loading turns numbers into the texts and positions the page shows, and hands the direction mode
 * and limits straight to the manager; saving converts the texts back and asks the manager for its
 * present values. Both directions share one path helper and the same section and key names, so a
 * key renamed in one must be renamed in the other. Exceptions from the file layer end here:
 * loading returns what it has so far, saving returns false.
 */
#include "chartprogram/routing/SWRoutingSettings.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/RoutingPending.h"
#include "platform/os/IniFile.h"

#include <algorithm>
#include "platform/os/Paths.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace fs = std::filesystem;

namespace {

fs::path settingsFile() { return os::programFolder() / kRoutingSettingsFile; }

std::string upDownText(const char* format, double value) { return RoutingFormat(format, {value}); }

}  // namespace

// Spaces around the number are allowed, but the rest must convert to its last character: " 9.29 "
// gives 9.29, while "8.0 m" gives 0 because the unit is left over. An empty or blank text also
// gives 0, so a caller cannot tell a bad entry from a real zero.
double PageNumber(const std::string& text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return 0.0;
    std::size_t end = text.find_last_not_of(' ') + 1;
    double value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    // from_chars does not accept a leading plus sign, so it is stepped over; a lone "+" then
    // leaves nothing to convert and gives 0.
    if (*first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars also reads "inf" and "nan"; the finite test turns these into 0 so that they never
    // reach the file.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return 0.0;
    return value;
}

std::string PageNumberText(double value)
{
    char text[40];
    // Fifteen digits hide the binary rounding of a double: 58.4 shows as "58.4", where 17 digits
    // would show 58.399999999999999.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

LimitControls LimitControlsOf(const SWRoutingManager& manager)
{
    LimitControls c;
    const double wind = manager.GetWindLimit();
    const double wave = manager.GetWaveLimit();
    c.windPosition = static_cast<int>(std::floor(wind));
    c.windText = upDownText("%.0f kn", wind);
    // One step is half a metre, so the limit is doubled before rounding down: 7.5 m gives position
    // 15, and 7.7 m also gives 15.
    c.wavePosition = static_cast<int>(std::floor(wave * 2.0));
    c.waveText = upDownText("%.01f m", wave);
    return c;
}

SWRoutingSettings LoadSettings(SWRoutingManager* manager)
{
    // Starts from the struct's own defaults, which repeat the fallbacks passed to the reads below;
    // keep the two sets equal, or a failed read and an absent key will give different pages.
    SWRoutingSettings s;
    try {
        const os::IniFile ini(settingsFile());
        s.Enabled = ini.readBool("Settings", "Enabled", false);
        s.VoduduDir = ini.readString("Settings", "VoduduDir", "");
        // Minutes, a day at most: an answer later than that is still taken, only the word comes no later.
        s.AnswerWaitMinutes = std::clamp(ini.readInteger("Settings", "AnswerWaitMinutes", kDefaultAnswerWaitMinutes), 1, 24 * 60);
        s.edtReqDraught = PageNumberText(ini.readFloat("LoadingConditions", "MeanDraught", 9.29));
        s.edtReqTrim = PageNumberText(ini.readFloat("LoadingConditions", "Trim", 0));
        s.edtReqDispl = PageNumberText(ini.readFloat("LoadingConditions", "Displacement", 40594));
        s.edtReqLCG = PageNumberText(ini.readFloat("LoadingConditions", "LCG", -5.91));
        s.edtReqTPI = PageNumberText(ini.readFloat("LoadingConditions", "TPI", 58.4));
        s.UseContainers = ini.readBool("LoadingConditions", "UseContainers", false);
        s.containersEnabled = s.UseContainers;
        // Without containers the text stays empty whatever the file holds, and the next save
        // converts that empty text to a count of 0.
        s.edtReqContainers =
            s.UseContainers ? PageNumberText(ini.readFloat("LoadingConditions", "NumContainers", 0)) : std::string();
        s.cmbReqPriority = ini.readInteger("OptSettings", "OptimizeFor", 0);
        s.chbReqMaxWaves = ini.readBool("OptSettings", "UseMaxWaves", false);
        s.udReqMaxWaves = ini.readInteger("OptSettings", "MaxWaves", 16);
        s.udReqSpeedMin = ini.readInteger("OptSettings", "SpeedMin", 160);
        s.udReqSpeedMax = ini.readInteger("OptSettings", "SpeedMax", 190);
        // The texts are derived from the positions and are not stored in the file: 16 half metres
        // give 8.0 m, and 160 tenths give 16.0 kn.
        s.edtReqMaxWaves = upDownText("%.01f m", s.udReqMaxWaves * 0.5);
        s.edtReqSpeedMin = upDownText("%.01f kn", s.udReqSpeedMin * 0.1);
        s.edtReqSpeedMax = upDownText("%.01f kn", s.udReqSpeedMax * 0.1);
        s.cmbReqAccuracy = ini.readInteger("OptSettings", "Accuracy", 2);
        s.cmbReqGeoSpread = ini.readInteger("OptSettings", "GeoSpread", 1);
        s.edtReqFuelCosts = PageNumberText(ini.readFloat("Costs", "FuelCosts", 0));
        s.edtReqDayCosts = PageNumberText(ini.readFloat("Costs", "DayCosts", 0));
        s.edtReqEarlyCosts = PageNumberText(ini.readFloat("Costs", "EarlyCosts", 0));
        s.edtReqLateCosts = PageNumberText(ini.readFloat("Costs", "LateCosts", 0));
        // These values have no place in the returned struct, so a caller passing null does not
        // receive them.
        if (manager) {
            manager->SetRelativeDirectionMode(ini.readInteger("Settings", "RelativeDirectionMode", 0));
            manager->SetWindLimit(ini.readFloat("Limits", "WindLimitKn", 40.0));
            manager->SetWaveLimit(ini.readFloat("Limits", "WaveLimitM", 8.0));
        }
    } catch (const std::exception&) {
        // What was read stays; the rest keeps its defaults.
    }
    return s;
}

bool SaveSettings(const SWRoutingSettings& page, const SWRoutingManager* manager)
{
    try {
        std::error_code ec;
        const fs::path file = settingsFile();
        // The error-code form does not throw on a failed lookup; such a failure counts as no file
        // and ends the save.
        if (!fs::is_regular_file(file, ec)) return false;
        os::IniFile ini(file);
        ini.writeBool("Settings", "Enabled", page.Enabled);
        ini.writeFloat("LoadingConditions", "MeanDraught", PageNumber(page.edtReqDraught));
        ini.writeFloat("LoadingConditions", "Trim", PageNumber(page.edtReqTrim));
        ini.writeFloat("LoadingConditions", "Displacement", PageNumber(page.edtReqDispl));
        ini.writeFloat("LoadingConditions", "LCG", PageNumber(page.edtReqLCG));
        ini.writeFloat("LoadingConditions", "TPI", PageNumber(page.edtReqTPI));
        ini.writeBool("LoadingConditions", "UseContainers", page.UseContainers);
        const double containers = std::trunc(PageNumber(page.edtReqContainers));
        // The range is tested before the cast because converting a double too large for an int is
        // undefined. "12.7" is written as 12, and a count of 2147483647 or more, in either sign,
        // as 0.
        ini.writeInteger("LoadingConditions", "NumContainers",
                         std::fabs(containers) < 2147483647.0 ? static_cast<int>(containers) : 0);
        ini.writeInteger("OptSettings", "OptimizeFor", page.cmbReqPriority);
        ini.writeBool("OptSettings", "UseMaxWaves", page.chbReqMaxWaves);
        ini.writeInteger("OptSettings", "MaxWaves", page.udReqMaxWaves);
        ini.writeInteger("OptSettings", "SpeedMin", page.udReqSpeedMin);
        ini.writeInteger("OptSettings", "SpeedMax", page.udReqSpeedMax);
        ini.writeInteger("OptSettings", "Accuracy", page.cmbReqAccuracy);
        ini.writeInteger("OptSettings", "GeoSpread", page.cmbReqGeoSpread);
        ini.writeFloat("Costs", "FuelCosts", PageNumber(page.edtReqFuelCosts));
        ini.writeFloat("Costs", "DayCosts", PageNumber(page.edtReqDayCosts));
        ini.writeFloat("Costs", "EarlyCosts", PageNumber(page.edtReqEarlyCosts));
        ini.writeFloat("Costs", "LateCosts", PageNumber(page.edtReqLateCosts));
        if (manager) {
            ini.writeInteger("Settings", "RelativeDirectionMode", manager->GetRelativeDirectionMode());
            ini.writeFloat("Limits", "WindLimitKn", manager->GetWindLimit());
            ini.writeFloat("Limits", "WaveLimitM", manager->GetWaveLimit());
        }
        // VoduduDir and AnswerWaitMinutes are not among the keys written above; the result is that
        // of the file's own save.
        return ini.save();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orveld
