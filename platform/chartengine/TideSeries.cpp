/*
 * Turns the text attributes of tide and stream objects into numbers and reads values for a given
 * time from them. The parsers share SplitFields, Number and ParseTideTime, and one bad field makes
 * the whole text give nothing. Times are days with a fraction, so that a difference of two is a
 * span in days. StreamCalculator builds on these functions: SetStation reads the station,
 * SetDateTime and SetReferenceTide supply the time and the tide curve, and GetValues works out
 * speed, direction and state from what is set at that moment.
 */
#include "platform/chartengine/TideSeries.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

namespace orveld::chartengine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives at least one field, an empty one for an empty text, and a trailing comma adds an empty
// field at the end. The views point into text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::string_view f = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
        while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '\r' || f.back() == '\n')) f.remove_suffix(1);
        fields.push_back(f);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

std::optional<int> Digits(std::string_view text)
{
    // There is no overflow check: the callers here pass at most four characters, which an int
    // holds easily.
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return text.empty() ? std::nullopt : std::optional<int>(value);
}

std::optional<double> Number(std::string_view text)
{
    if (text.empty() || text.size() > 32) return std::nullopt;
    // from_chars takes a leading minus but no plus, so the plus is dropped first.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field, so "1.2m" is refused. from_chars also reads "inf" and
    // "nan", which the finite test turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || std::fabs(value) > 1e5)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> TideDate(int year, int month, int day, double hours)
{
    using namespace std::chrono;
    if (year < 1900 || year > 3000 || month < 1 || month > 12 || day < 1 || !std::isfinite(hours)) return std::nullopt;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) return std::nullopt;
    const auto epoch = sys_days{std::chrono::year{1899} / December / 30};
    // Whole days since the epoch plus the hours as a fraction: 1 January 1900 at 12 h gives 2 +
    // 0.5 = 2.5. The hours are not held to one day here; SetDateTime and ParseTideTime limit them
    // before they call.
    return static_cast<double>((sys_days{ymd} - epoch).count()) + hours / 24.0;
}

std::optional<double> ParseTideTime(std::string_view text)
{
    if ((text.size() != 13 && text.size() != 15) || text[8] != 'T') return std::nullopt;
    const auto y = Digits(text.substr(0, 4)), mo = Digits(text.substr(4, 2)), d = Digits(text.substr(6, 2));
    const auto h = Digits(text.substr(9, 2)), mi = Digits(text.substr(11, 2));
    const auto s = text.size() == 15 ? Digits(text.substr(13, 2)) : std::optional<int>(0);
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    // For "19950428T1020" the hours are 10 + 20 / 60 = 10.333, about 0.4306 of a day.
    return TideDate(*y, *mo, *d, *h + *mi / 60.0 + *s / 3600.0);
}

std::optional<TideSeries> ParseTideSeries(std::string_view text)
{
    const std::vector<std::string_view> fields = SplitFields(text);
    TideSeries series;
    // Two fields may be one event or the pair without times; the first field decides. "4.8,1.2"
    // becomes the pair, while "19950428T1020,1.2" goes on as a series of one event.
    if (fields.size() == 2 && !ParseTideTime(fields[0])) {
        const auto high = Number(fields[0]), low = Number(fields[1]);
        if (!high || !low) return std::nullopt;
        series.pair = std::make_pair(*high, *low);
        return series;
    }
    if (fields.size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        const auto time = ParseTideTime(fields[i]);
        const auto height = Number(fields[i + 1]);
        if (!time || !height) return std::nullopt;
        series.events.push_back({*time, *height, false});
    }
    // The checks below compare only neighbours, so they find equal times only once the events are
    // sorted.
    std::stable_sort(series.events.begin(), series.events.end(),
                     [](const TideEvent& a, const TideEvent& b) { return a.time < b.time; });
    // An event written twice is one event; two heights at one time contradict each other, and a curve
    // through both would jump: the field is bad.
    const auto sameTime = std::adjacent_find(series.events.begin(), series.events.end(),
                                             [](const TideEvent& a, const TideEvent& b) { return a.time == b.time && a.height != b.height; });
    if (sameTime != series.events.end()) return std::nullopt;
    // Equal times have equal heights by now, so it does not matter which of the repeats is kept.
    series.events.erase(std::unique(series.events.begin(), series.events.end(),
                                    [](const TideEvent& a, const TideEvent& b) { return a.time == b.time; }),
                        series.events.end());
    const std::size_t n = series.events.size();
    for (std::size_t i = 0; i < n; ++i) {
        TideEvent& e = series.events[i];
        // A high water lies above its neighbours; a lone event counts as high when above zero.
        const double before = i > 0 ? series.events[i - 1].height : (i + 1 < n ? series.events[i + 1].height : 0.0);
        // An event at either end has one neighbour, which then stands for both sides: in 1.2, 4.8,
        // 1.5 only 4.8 is marked high.
        const double after = i + 1 < n ? series.events[i + 1].height : before;
        e.high = e.height > before || e.height > after;
    }
    return series;
}

std::optional<double> TideHeightAt(const std::vector<TideEvent>& events, double time)
{
    // Expects the events in time order. A time that falls exactly on an event shared by two spans
    // is answered by the earlier span, and both would give that event's height.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const TideEvent& a = events[i];
        const TideEvent& b = events[i + 1];
        if (time < a.time || time > b.time) continue;
        // Keeps the division below from dividing by zero if a caller's list holds two events at
        // one time.
        if (b.time <= a.time) return a.height;
        const double phase = (time - a.time) / (b.time - a.time);
        // The curve is flat at both events and steepest halfway. From 1.0 to 5.0 a quarter of the
        // way gives 1 + 4 * (1 - 0.7071) / 2 = 1.586, and halfway gives 3.0.
        return a.height + (b.height - a.height) * (1.0 - std::cos(kPi * phase)) / 2.0;
    }
    if (events.size() == 1 && events[0].time == time) return events[0].height;
    return std::nullopt;
}

std::vector<TideEvent> TideEventsOn(const std::vector<TideEvent>& events, double dayStart)
{
    const double day = std::floor(dayStart);
    std::vector<TideEvent> out;
    // The day is half open, so an event at midnight belongs to the day it begins and is not listed
    // under two days.
    for (const TideEvent& e : events)
        if (e.time >= day && e.time < day + 1.0) out.push_back(e);
    return out;
}

std::optional<StreamSeries> ParseStreamSeries(std::string_view values, std::string_view timeStart, std::string_view timeEnd)
{
    const auto start = ParseTideTime(timeStart);
    const auto end = ParseTideTime(timeEnd);
    if (!start || !end || *end < *start) return std::nullopt;
    const std::vector<std::string_view> fields = SplitFields(values);
    if (fields.size() % 2 != 0) return std::nullopt;
    StreamSeries s;
    s.start = *start;
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        const auto direction = Number(fields[i]);
        const auto speed = Number(fields[i + 1]);
        if (!direction || !speed || *direction < 0 || *direction > 360 || *speed < 0) return std::nullopt;
        s.samples.emplace_back(*direction, *speed);
    }
    if (s.samples.empty()) return std::nullopt;
    // The first sample lies at start and the last at end, so n samples have n - 1 gaps: 7 samples
    // over 6 hours are 1 hour apart. A lone sample has no gap and gets 0.
    s.intervalDays = s.samples.size() > 1 ? (*end - *start) / static_cast<double>(s.samples.size() - 1) : 0.0;
    return s;
}

std::int32_t TideWindowClass(std::int32_t classCode)
{
    // The window's own classes map to themselves, so a class that is already translated can be
    // passed through again unchanged.
    switch (classCode) {
    case kTideWindowTide:
    case 140:   // T_HMON
    case 141:   // T_NHMN
    case 142:   // T_TIMS
        return kTideWindowTide;
    case kClassStreamFloodEbb:
    case kTideWindowFloodEbb:
        return kTideWindowFloodEbb;
    case kClassStreamPanel:
    case kClassStreamNonHarmonic:
    case kClassStreamHarmonic:
    case kTideWindowStream:
        return kTideWindowStream;
    case kClassStreamTimeSeries:
    case kTideWindowStreamSeries:
        return kTideWindowStreamSeries;
    default:
        return 0;
    }
}

com::HRESULT StreamCalculator::SetStation(const GeoObject& station)
{
    // Cleared before anything is checked, so a refused station leaves none set, not the previous
    // one, and GetValues then returns E_UNEXPECTED. The reference tide and the time are kept.
    m_set = false;
    m_series.reset();
    const std::int32_t kind = TideWindowClass(station.classCode);
    if (kind == 0 || kind == kTideWindowTide) return com::E_INVALIDARG;
    if (kind == kTideWindowFloodEbb) {
        const auto orientation = Number(station.attributeText(kAttrOrientation));
        const auto velocity = Number(station.attributeText(kAttrCurrentVelocity));
        if (!orientation || !velocity || *orientation < 0 || *orientation > 360 || *velocity < 0) return com::E_INVALIDARG;
        m_orientation = *orientation;
        m_velocity = *velocity;
    } else if (kind == kTideWindowStreamSeries) {
        m_series = ParseStreamSeries(station.attributeText(kAttrStreamValues), station.attributeText(kAttrTimeStart),
                                     station.attributeText(kAttrTimeEnd));
        if (!m_series) return com::E_INVALIDARG;
    }
    m_class = kind;
    m_set = true;
    return com::S_OK;
}

com::HRESULT StreamCalculator::SetDateTime(std::int32_t year, std::int32_t month, std::int32_t day, double hours)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too. After
    // a refusal the earlier time stays set.
    if (!(hours >= 0 && hours < 24)) return com::E_INVALIDARG;
    const std::optional<double> t = TideDate(year, month, day, hours);
    if (!t) return com::E_INVALIDARG;
    m_time = *t;
    return com::S_OK;
}

com::HRESULT StreamCalculator::GetValues(double& speedKnots, double& directionDegrees, int& state) const
{
    // The outputs are set before any return, so the caller has defined values even when the call
    // gives no stream.
    speedKnots = 0;
    directionDegrees = 0;
    state = kStreamNone;
    if (!m_set) return com::E_UNEXPECTED;
    if (m_class == kTideWindowFloodEbb) {
        speedKnots = m_velocity;
        directionDegrees = m_orientation;
        // Rising or falling: the reference height a minute later against now.
        const auto now = TideHeightAt(m_reference, m_time);
        const auto later = TideHeightAt(m_reference, m_time + 1.0 / 1440.0);
        // Near the end of the reference series the later height can be absent; the state then
        // stays none and the direction stays the flood orientation.
        if (now && later) {
            state = *later >= *now ? kStreamFlood : kStreamEbb;
            // The remainder brings the opposite direction back into the circle: 270 + 180 = 450
            // becomes 90.
            if (state == kStreamEbb) directionDegrees = std::fmod(m_orientation + 180.0, 360.0);
        }
        return com::S_OK;
    }
    if (m_class == kTideWindowStreamSeries && m_series) {
        const StreamSeries& s = *m_series;
        const double last = s.start + s.intervalDays * static_cast<double>(s.samples.size() - 1);
        // Each sample stands for half an interval on either side: hourly samples from 10:00 to
        // 12:00 answer from 9:30 to 12:30.
        const double margin = s.intervalDays / 2.0;
        if (m_time < s.start - margin || m_time > last + margin) return com::S_FALSE;
        std::size_t index = 0;
        // The nearest sample wins: at 10:40, with hourly samples from 10:00, 0.67 rounds to index
        // 1. lround takes halves away from zero, so the outermost times would give -1 or one past
        // the last sample, and the clamp pulls them back. With an interval of 0 the division is
        // skipped and the index stays 0.
        if (s.intervalDays > 0)
            index = static_cast<std::size_t>(std::clamp(std::lround((m_time - s.start) / s.intervalDays), 0L,
                                                        static_cast<long>(s.samples.size() - 1)));
        else if (std::fabs(m_time - s.start) > 1.0 / 1440.0)
            return com::S_FALSE;
        directionDegrees = s.samples[index].first;
        speedKnots = s.samples[index].second;
        return com::S_OK;
    }
    // Reached by the stream classes that SetStation accepts without reading any values from them.
    return com::S_FALSE;
}

}  // namespace orveld::chartengine
