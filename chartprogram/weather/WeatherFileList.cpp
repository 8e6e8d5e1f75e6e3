/*
 * Decides what the forecast list shows and how a chosen file is loaded, from the file records and
 * names alone. The age state and the row's date both start from FileReferenceTime, so they agree
 * on when a forecast begins. The load functions only return a kind; no file is opened here.
 */
#include "chartprogram/weather/WeatherFileList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace orveld {

namespace {
// Returns the last extension with its dot, so "a.grb.bz2" gives ".BZ2" and a name without one
// gives an empty string. The unsigned char parameter matters, because toupper is undefined for
// negative values.
std::string upperExtension(const std::string& fileName)
{
    std::string ext = std::filesystem::path(fileName).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}
}  // namespace

double FileReferenceTime(const WeatherFileInfo& file) { return file.StartDate == -1.0 ? file.SendTime : file.StartDate; }

int FileAgeState(const WeatherFileInfo& file, double now)
{
    const double start = FileReferenceTime(file);
    // The whole period is tested first, since a file past it is past half of it too. With start
    // 100 and period 4, the state is 0 up to 102, 1 up to 104 and 2 after that.
    if (start + file.Period < now) return 2;
    if (start + file.Period / 2.0 < now) return 1;
    return 0;
}

// Rows keep the order of the files, so a row index is also a file index. Without a shortDate
// function the date stays empty.
std::vector<WeatherFileRow> WeatherFileRows(const std::vector<WeatherFileInfo>& files, double now, const std::function<std::string(double)>& shortDate)
{
    std::vector<WeatherFileRow> rows;
    rows.reserve(files.size());
    for (const WeatherFileInfo& f : files)
        rows.push_back({FileAgeState(f, now), shortDate ? shortDate(FileReferenceTime(f)) : std::string(), std::to_string(f.Period), f.Name});
    return rows;
}

WeatherLoadKind ListedFileLoad(const std::string& fileName, int engineVersion, const std::string& loadedWeatherFile)
{
    if (fileName.empty()) return WeatherLoadKind::None;
    if (engineVersion < 500) {
        const std::string ext = upperExtension(fileName);
        return ext == ".GRB" ? WeatherLoadKind::Thread : ext == ".XML" ? WeatherLoadKind::Cyclone : WeatherLoadKind::None;
    }
    // From version 500 the extension plays no part. The comparison is exact, so the same file
    // under another spelling of its path counts as a different one.
    return fileName == loadedWeatherFile ? WeatherLoadKind::AlreadyLoaded : WeatherLoadKind::Thread;
}

WeatherLoadKind ImportedFileLoad(const std::string& fileName)
{
    if (fileName.empty()) return WeatherLoadKind::None;
    const std::string ext = upperExtension(fileName);
    // Unlike a listed file, where an unknown extension gives None, a picked one gives
    // BadExtension, so the caller can tell it from an empty name.
    return ext == ".GRB" ? WeatherLoadKind::Thread : ext == ".XML" ? WeatherLoadKind::Cyclone : WeatherLoadKind::BadExtension;
}

bool CurrentForecastListed(const std::vector<WeatherFileInfo>& files, bool dataLoaded, const std::string& loadedWeatherFile,
                           const std::string& loadedCycloneFile)
{
    if (!dataLoaded) return false;
    return std::any_of(files.begin(), files.end(), [&](const WeatherFileInfo& f) {
        // The loaded names are checked for being empty first; otherwise a record without a file
        // name would match when nothing of that kind is loaded.
        return (!loadedWeatherFile.empty() && f.FileName == loadedWeatherFile) || (!loadedCycloneFile.empty() && f.FileName == loadedCycloneFile);
    });
}

std::string ForecastPeriodLine(const WeatherFileInfo& file, const std::function<std::string(double)>& shortDate)
{
    const std::string from = shortDate ? shortDate(file.StartDate) : std::string();
    const std::string to = shortDate ? shortDate(file.StartDate + file.Period) : std::string();
    // Only a step of exactly 1 takes the singular.
    return from + "  to  " + to + "   (Resolution: " + std::to_string(file.TimeStep) + (file.TimeStep == 1 ? " hour)" : " hours)");
}

std::string DeletedForecastsText(int count)
{
    return count > 0 ? std::to_string(count) + " weather forecasts were deleted." : std::string("No weather forecasts were deleted.");
}

}  // namespace orveld
