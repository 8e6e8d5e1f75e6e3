// PiracyFilter: the piracy window without widgets. It keeps the picked incident reports (newest first, one
// tab each), composes a report's top line and text, and sets the main chart view's piracy filter: the period
// (all, the latest weeks, one month) and the eight incident types. Reports come through a PiracySource,
// which the main window wires to the chart manager and tests fake.
//
// Dates are OLE dates (days since 30 December 1899).
//
// Thread safety: main thread only.
//
// Example:
//   PiracyFilter filter(source);
//   filter.Initialise(now, view);
//   if (filter.ShowPicked(ids)) { tabs = filter.TabTexts(); top = filter.TopLine(0); }
#pragma once

#include "chartprogram/chartview/MapManager.h"

#include <array>
#include <string>
#include <vector>

namespace orveld {

class PiracySource {
public:
    virtual ~PiracySource() = default;
    // The reports of the picked objects; false when they cannot be read.
    virtual bool ReadPiracyObjects(const std::vector<MapObjectId>& ids, std::vector<TMapPiracy>& reports) = 0;
    // The chart engine's general piracy note ("" when none; "|" stands for a line break).
    [[nodiscard]] virtual std::string PiracyNote() const = 0;
};

// The main chart view's piracy filter, as the window sets it.
struct PiracyViewFilter {
    double from = 0;
    double to = 0;
    std::array<bool, 8> types{true, true, true, true, true, true, true, true};
    int drawnCount = 0;   // incidents drawn in the view's last drawing
};

enum class PiracyPeriod { All, LatestWeeks, Month };

// Check-box captions of types 1..8.
[[nodiscard]] const char* PiracyTypeCaption(int type);
// "%s  %s": the date "dd.mm.yyyy" and the type's tab text.
[[nodiscard]] std::string PiracyTabText(const TMapPiracy& report);
// "Vessel Name: ...", "Type: ...", "Flag State: ..." (with "Vessel " once), nine blanks after each, and
// "Time: hh:nn" unless the time is 00:00; "&amp;" becomes " and ".
[[nodiscard]] std::string PiracyTopLine(const TMapPiracy& report);
// The report, then an empty line, "For more information, see:" and the reference when there is one.
[[nodiscard]] std::string PiracyReportText(const TMapPiracy& report);
// The note with every "|" as CR LF.
[[nodiscard]] std::string PiracyNoteText(const std::string& note);
// "Select None" with more than four types on, else "Select All".
[[nodiscard]] std::string PiracySelectAllCaption(const std::array<bool, 8>& types);
// More than four on: all off, else all on.
void TogglePiracySelectAll(std::array<bool, 8>& types);
// A new window size is taken only above 257 pixels high and no wider than the chart area.
[[nodiscard]] bool AcceptPiracyWindowSize(int width, int height, int chartAreaWidth);
// "mmmm yyyy" of a month with its first letter in upper case ("April 2023").
[[nodiscard]] std::string PiracyMonthCaption(int month, int year);

class PiracyFilter {
public:
    explicit PiracyFilter(PiracySource& source) : m_source(source) {}

    // The first show: the reference and chosen month are those 28 days before now; weeks 12.
    void Initialise(double now);
    [[nodiscard]] bool Initialised() const { return m_initialised; }

    // Reads the picked reports, newest first; true when there is any (the detailed form).
    bool ShowPicked(const std::vector<MapObjectId>& ids);
    [[nodiscard]] const std::vector<TMapPiracy>& Records() const { return m_records; }
    [[nodiscard]] std::vector<std::string> TabTexts() const;
    [[nodiscard]] bool HasNote() const { return !m_source.PiracyNote().empty(); }
    [[nodiscard]] std::string NoteText() const { return PiracyNoteText(m_source.PiracyNote()); }

    // Periods on the view's filter.
    void SetPeriod(PiracyPeriod period, double now, PiracyViewFilter& view);
    [[nodiscard]] PiracyPeriod Period() const { return m_period; }
    void SetWeeks(int weeks, double now, PiracyViewFilter& view);
    [[nodiscard]] int Weeks() const { return m_weeks; }
    [[nodiscard]] std::string WeeksCaption() const;
    // Month chooser position 1..12: 12 is the reference month, lower positions months before it.
    void SetMonthPosition(int position, PiracyViewFilter& view);
    [[nodiscard]] int ChosenMonth() const { return m_month; }
    [[nodiscard]] int ChosenYear() const { return m_year; }
    [[nodiscard]] std::string MonthCaption() const { return PiracyMonthCaption(m_month, m_year); }

    // Closing with nothing drawn widens the filter: all types when none is on, then the period All.
    // True when it widened.
    bool WidenOnClose(double now, PiracyViewFilter& view);

private:
    PiracySource& m_source;
    std::vector<TMapPiracy> m_records;
    bool m_initialised = false;
    PiracyPeriod m_period = PiracyPeriod::LatestWeeks;
    int m_weeks = 12;
    int m_month = 1, m_year = 1910;
    int m_refMonth = 1, m_refYear = 1910;
};

}  // namespace orveld
