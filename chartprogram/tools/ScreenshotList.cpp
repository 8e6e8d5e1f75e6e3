/*
 * Lists screenshots by the time held in their file names and copies chosen ones elsewhere.
 * ParseShotName decides which names count; Fill keeps those, sorts and trims them, and builds
 * entries and row texts side by side. Export finds its files through FileOfRow, so row numbers are
 * valid only until the next Fill.
 */
#include "chartprogram/tools/ScreenshotList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace orveld {

namespace {

// The caller must have checked that both characters exist and are digits.
int Number(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

struct ShotTime {
    int yy = 0, mo = 0, dd = 0, hh = 0, mi = 0, ss = 0;
};

// The date and time a screenshot's name "YYMMDDhhmmss.jpg" stands for; nothing for any other name.
std::optional<ShotTime> ParseShotName(std::string_view fileName)
{
    // The length is tested first, so the fixed positions below are within the name. The extension
    // must be in lower case.
    if (fileName.size() != 16 || fileName.compare(12, 4, ".jpg") != 0) return std::nullopt;
    for (std::size_t i = 0; i < 12; ++i)
        if (fileName[i] < '0' || fileName[i] > '9') return std::nullopt;
    ShotTime t{Number(fileName, 0), Number(fileName, 2), Number(fileName, 4), Number(fileName, 6), Number(fileName, 8), Number(fileName, 10)};
    const std::chrono::year_month_day date{std::chrono::year{2000 + t.yy}, std::chrono::month{static_cast<unsigned>(t.mo)},
                                           std::chrono::day{static_cast<unsigned>(t.dd)}};
    // Rejects days the calendar lacks, such as 230229, and keeps the month in 1..12, which
    // ScreenshotRowText relies on for its table index.
    if (!date.ok() || t.hh > 23 || t.mi > 59 || t.ss > 59) return std::nullopt;
    return t;
}

}  // namespace

std::optional<std::string> ScreenshotRowText(const std::string& fileName)
{
    const std::optional<ShotTime> t = ParseShotName(fileName);
    if (!t) return std::nullopt;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    // "240305140709.jpg" becomes "05.Mar 24", a tab, then "14:07:09".
    std::snprintf(text, sizeof text, "%02d.%s %02d\t%02d:%02d:%02d", t->dd, kMonths[t->mo - 1], t->yy, t->hh, t->mi, t->ss);
    return std::string(text);
}

std::string ScreenshotExport::errorMessage() const
{
    return error.empty() ? std::string() : "Could not export screenshots\n Reason: " + error;
}

std::string ScreenshotExport::successMessage() const
{
    // After a partly failed export both this and errorMessage() have text, as earlier copies still
    // count.
    if (copied == 1) return "Screenshot successfully exported.";
    if (copied > 1) return std::to_string(copied) + " screenshots successfully exported.";
    return {};
}

void ScreenshotList::Fill(const std::filesystem::path& folder)
{
    m_folder = folder;
    m_entries.clear();
    m_rows.clear();
    std::vector<std::string> names;
    std::error_code ec;
    // Errors go to ec instead of being thrown; names read before an error are still listed.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (ParseShotName(name)) names.push_back(std::move(name));
    }
    // The name is the time: name order is time order, and the last 100 are the newest.
    std::sort(names.begin(), names.end());
    // With 130 names the first 30 go. The rest stay oldest first.
    if (names.size() > kScreenshotListMax) names.erase(names.begin(), names.end() - kScreenshotListMax);
    for (const std::string& name : names) {
        m_entries.push_back(name);
        // Cannot be empty: each name has already passed ParseShotName, the only test that can
        // refuse it.
        m_rows.push_back(*ScreenshotRowText(name));
    }
}

std::filesystem::path ScreenshotList::FileOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return {};
    return m_folder / m_entries[static_cast<std::size_t>(row)];
}

ScreenshotExport ScreenshotList::Export(const std::vector<int>& rows, const std::filesystem::path& target) const
{
    ScreenshotExport result;
    const std::filesystem::path folder = target.parent_path();
    for (const int row : rows) {
        const std::filesystem::path source = FileOfRow(row);
        if (source.empty()) continue;
        // Counts the rows asked for, not those found: {0, 500} with one valid row still copies
        // under the file's own name.
        const std::filesystem::path to = rows.size() < 2 ? target : folder / source.filename();
        std::error_code ec;
        std::filesystem::copy_file(source, to, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            result.error = ec.message();
            break;
        }
        ++result.copied;
    }
    return result;
}

}  // namespace orveld
