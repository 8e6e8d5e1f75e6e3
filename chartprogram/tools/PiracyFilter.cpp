/*
 * Composes the piracy window's texts and turns the operator's period choice into the date limits
 * of a view filter. PiracyFilter remembers the picked reports, the period, the weeks and the
 * month, while the view filter belongs to the caller and is passed in to be changed. SetWeeks,
 * SetMonthPosition and WidenOnClose all end in SetPeriod, the one place that writes the limits.
 * Initialise has to run before the month chooser is used, since month positions count back from
 * the reference month it sets.
 */
#include "chartprogram/tools/PiracyFilter.h"

#include "platform/os/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

// The defaults are day zero of the OLE calendar, which FromOle returns for a value it cannot
// convert.
struct Civil {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0;
};

Civil FromOle(double t)
{
    Civil c;
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6) return c;
    const double whole = std::floor(t);
    const os::SystemTime day = os::fromDateValue(whole);
    c.year = day.year;
    c.month = day.month;
    c.day = day.day;
    // The fraction of the day in minutes: 0.75 gives 1080, so 18:00. The cap keeps the last half
    // minute of a day at 23:59 instead of rounding up to 24:00 with the date unchanged.
    const long minutes = std::min(1439L, std::lround((t - whole) * 1440.0));
    c.hour = static_cast<int>(minutes / 60);
    c.minute = static_cast<int>(minutes % 60);
    return c;
}

double ToOle(int y, int m, int d)
{
    os::SystemTime day;
    day.year = static_cast<std::uint16_t>(y);
    day.month = static_cast<std::uint16_t>(m);
    day.day = static_cast<std::uint16_t>(d);
    return os::toDateValue(day);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement is not scanned again. An empty
    // search text would never finish.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

const char* PiracyTypeCaption(int type)
{
    static const char* const kCaptions[] = {"Hijack", "Kidnapping", "Armed robbery", "Armed assault", "Theft",
                                            "Attempted attack", "Attempted boarding", "Suspicious approach"};
    return type >= 1 && type <= 8 ? kCaptions[type - 1] : "";
}

std::string PiracyTabText(const TMapPiracy& report)
{
    const Civil c = FromOle(report.date);
    char date[32];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", c.day, c.month, c.year);
    return std::string(date) + "  " + PiracyIncidentName(report.incidentType);
}

std::string PiracyTopLine(const TMapPiracy& report)
{
    std::string line;
    bool vessel = false;
    // The first field with a value writes the word "Vessel ", whichever it is: without a name, a
    // type reads "Vessel Type: ...".
    const auto add = [&](const std::string& value, const char* label) {
        if (value.empty()) return;
        if (!vessel) line += "Vessel ";
        vessel = true;
        line += label + value + "         ";
    };
    add(report.vesselName, "Name: ");
    add(report.vesselType, "Type: ");
    add(report.flagState, "Flag State: ");
    const Civil c = FromOle(report.date);
    if (c.hour != 0 || c.minute != 0) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", c.hour, c.minute);
        line += std::string("Time: ") + time;
    }
    // Done on the finished line, so it covers all three vessel fields at once.
    ReplaceAll(line, "&amp;", " and ");
    return line;
}

std::string PiracyReportText(const TMapPiracy& report)
{
    std::string text = report.information;
    if (!report.reference.empty()) text += "\n\nFor more information, see:\n" + report.reference;
    return text;
}

std::string PiracyNoteText(const std::string& note)
{
    std::string text = note;
    ReplaceAll(text, "|", "\r\n");
    return text;
}

std::string PiracySelectAllCaption(const std::array<bool, 8>& types)
{
    return std::count(types.begin(), types.end(), true) > 4 ? "Select None" : "Select All";
}

void TogglePiracySelectAll(std::array<bool, 8>& types)
{
    // Must use the same limit as PiracySelectAllCaption, or the caption would announce the
    // opposite of what happens. Four on turns all on; five on turns all off.
    const bool on = std::count(types.begin(), types.end(), true) <= 4;
    types.fill(on);
}

bool AcceptPiracyWindowSize(int width, int height, int chartAreaWidth) { return height > 257 && width <= chartAreaWidth; }

std::string PiracyMonthCaption(int month, int year)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12) return {};
    return std::string(kMonths[month - 1]) + " " + std::to_string(year);
}

void PiracyFilter::Initialise(double now)
{
    // Only the object's own state is set here; a view's limits change with the next SetPeriod.
    const Civil c = FromOle(now - 28.0);
    m_refMonth = m_month = c.month;
    m_refYear = m_year = c.year;
    m_weeks = 12;
    m_period = PiracyPeriod::LatestWeeks;
    m_initialised = true;
}

bool PiracyFilter::ShowPicked(const std::vector<MapObjectId>& ids)
{
    // Cleared first, so an empty pick or a failed read leaves no reports of the previous pick
    // behind.
    m_records.clear();
    if (ids.empty()) return false;
    std::vector<TMapPiracy> reports;
    if (!m_source.ReadPiracyObjects(ids, reports)) return false;
    // The stable sort keeps reports of equal date in the order the source gave them.
    std::stable_sort(reports.begin(), reports.end(), [](const TMapPiracy& a, const TMapPiracy& b) { return a.date > b.date; });
    m_records = std::move(reports);
    return !m_records.empty();
}

std::vector<std::string> PiracyFilter::TabTexts() const
{
    std::vector<std::string> tabs;
    for (const TMapPiracy& r : m_records) tabs.push_back(PiracyTabText(r));
    return tabs;
}

void PiracyFilter::SetPeriod(PiracyPeriod period, double now, PiracyViewFilter& view)
{
    // Only the limits are written below; the view's types and drawn count stay as they are.
    m_period = period;
    switch (period) {
    case PiracyPeriod::All:
        view.from = ToOle(2000, 1, 1);
        view.to = ToOle(2099, 1, 1);
        break;
    case PiracyPeriod::LatestWeeks:
        view.from = now - m_weeks * 7.0;
        view.to = now;
        break;
    case PiracyPeriod::Month: {
        view.from = ToOle(m_year, m_month, 1);
        const int nextMonth = m_month == 12 ? 1 : m_month + 1;
        const int nextYear = m_month == 12 ? m_year + 1 : m_year;
        // The day before the first of the next month, so month lengths and leap years need no
        // table. For December the next month is January of the following year.
        view.to = ToOle(nextYear, nextMonth, 1) - 1.0;
        break;
    }
    }
}

void PiracyFilter::SetWeeks(int weeks, double now, PiracyViewFilter& view)
{
    m_weeks = std::clamp(weeks, 1, 40);
    SetPeriod(PiracyPeriod::LatestWeeks, now, view);
}

std::string PiracyFilter::WeeksCaption() const { return "Latest " + std::to_string(m_weeks) + " weeks"; }

void PiracyFilter::SetMonthPosition(int position, PiracyViewFilter& view)
{
    position = std::clamp(position, 1, 12);
    // Counts months from year 0 so that year changes work out by division. With reference February
    // 2024, position 10 gives 24289 - 2 = 24287, which is year 2023, remainder 11: December 2023.
    int months = m_refYear * 12 + (m_refMonth - 1) + (position - 12);
    m_year = months / 12;
    m_month = months % 12 + 1;
    // The time passed is 0 because the month period does not read it.
    SetPeriod(PiracyPeriod::Month, 0, view);
}

bool PiracyFilter::WidenOnClose(double now, PiracyViewFilter& view)
{
    if (view.drawnCount != 0) return false;
    // With no type on, the toggle is under its limit and so switches all of them on. A partial
    // choice of types is kept.
    if (std::none_of(view.types.begin(), view.types.end(), [](bool on) { return on; })) TogglePiracySelectAll(view.types);
    SetPeriod(PiracyPeriod::All, now, view);
    return true;
}

}  // namespace orveld
