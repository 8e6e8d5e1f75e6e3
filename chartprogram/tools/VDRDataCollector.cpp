/*
 * Builds the chart list record for the voyage data recorder and sends it through replaceable
 * hooks. SendChartInfo first checks that a receiver, a chart list and the main window exist, then
 * has ComposeVdrChartText write the text and ComposeVdrRecord put the binary header before it. The
 * result is stored in m_buffer before sending, so LastRecord can show it even when no Send hook is
 * set.
 */
#include "chartprogram/tools/VDRDataCollector.h"

#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "platform/com/Variant.h"
#include "platform/os/Clock.h"
#include "platform/os/WindowDirectory.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace orveld {

namespace {

// "yyyymmdd" of an OLE date's whole-day part, appended.
void AppendVdrDate(std::string& out, double oleDate)
{
    // An unusable date still gives eight digits, so the field keeps its width.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3.0e6) {
        out += "00000000";
        return;
    }
    const os::SystemTime day = os::fromDateValue(std::floor(oleDate));
    const unsigned digits[] = {day.year / 1000u % 10u, day.year / 100u % 10u, day.year / 10u % 10u, day.year % 10u,
                               day.month / 10u,        day.month % 10u,       day.day / 10u,        day.day % 10u};
    for (const unsigned d : digits) out += static_cast<char>('0' + d);
}

void AppendNumber(std::string& out, std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

std::string VdrDateText(double oleDate)
{
    std::string text;
    AppendVdrDate(text, oleDate);
    return text;
}

namespace {

std::uint8_t YearByte(int year)
{
    // A year below 256 is taken as already short, so 24 and 2024 both give 24; years from 256 to
    // 1999 give 0.
    if (year < 256) return static_cast<std::uint8_t>(year & 0xFF);
    return static_cast<std::uint8_t>(year - 2000 < 0 ? 0 : (year - 2000) & 0xFF);
}

}  // namespace

std::string ComposeVdrChartText(const std::vector<TMapLegendData>& charts)
{
    std::string text = "identifier=VDRI\r\nidentifier.version=1.0\r\n";
    text.reserve(text.size() + charts.size() * 112);
    int n = 0;
    for (const TMapLegendData& chart : charts) {
        char keyText[32] = "chart.chart";
        // Digits are written from offset 11, right after "chart.chart", and counting starts at 1:
        // "chart.chart1". The view points into keyText, so it is valid only within this pass.
        const std::string_view key(keyText, static_cast<std::size_t>(std::to_chars(keyText + 11, keyText + sizeof keyText, ++n).ptr - keyText));
        // The data-set name with every ".000" removed.
        text += key;
        text += '=';
        const std::size_t nameAt = text.size();
        text += chart.dataSet;
        // The search starts at the name, leaving earlier text alone, and resumes at the erased
        // spot, so "A.000.000" becomes "A".
        for (std::size_t at = text.find(".000", nameAt); at != std::string::npos; at = text.find(".000", at)) text.erase(at, 4);
        text += "\r\n";
        text += key;
        text += ".edition=";
        // Edition number 0 leaves the value after "edition=" empty, without a slash or date.
        if (chart.editionNumber != 0) {
            AppendNumber(text, chart.editionNumber);
            text += '/';
            AppendVdrDate(text, chart.editionDate);
        }
        text += "\r\n";
        text += key;
        text += ".update=";
        AppendNumber(text, chart.updateNumber);
        text += '/';
        // Update 0 means none applied, so the edition's date stands in: edition 3 of 7 March 2024
        // gives "edition=3/20240307" and "update=0/20240307".
        AppendVdrDate(text, chart.updateNumber == 0 ? chart.editionDate : chart.updateDate);
        text += "\r\n";
    }
    return text;
}

std::string ComposeVdrRecord(const std::string& text, int activityCounter, const VdrTime& sensor, const VdrTime& utcClock)
{
    // Nine header bytes plus the text leave one byte over, which keeps its zero fill as the
    // closing 0.
    std::string record(text.size() + 10, '\0');
    record[0] = '\t';
    // A negative counter, such as the -1 passed when there is no counter hook, clears the flag.
    record[1] = (activityCounter >= 0 && activityCounter <= 30) ? 1 : 0;
    // One zero among year, month and day rejects the whole sensor stamp, so date and time never
    // mix two sources.
    const bool sensorDate = sensor.year != 0 && sensor.month != 0 && sensor.day != 0;
    const VdrTime& t = sensorDate ? sensor : utcClock;
    const auto byte = [](int v) { return static_cast<char>(static_cast<std::uint8_t>(v & 0xFF)); };
    record[2] = static_cast<char>(sensorDate ? YearByte(t.year) : (t.year - 2000 < 0 ? 0 : (t.year - 2000) & 0xFF));
    record[3] = byte(t.month);
    record[4] = byte(t.day);
    record[5] = byte(t.hour);
    record[6] = byte(t.minute);
    record[7] = byte(t.second);
    // Milliseconds come from the computer's clock even beside a sensor time; 500 is stored as 244.
    record[8] = byte(utcClock.millisecond);
    text.copy(record.data() + 9, text.size());
    return record;
}

VdrHooks DefaultVdrHooks()
{
    // Until the caller fills Charts and MainWindowExists, SendChartInfo returns without building
    // anything.
    VdrHooks h;
    h.ActivityCounter = [] { return operatorActivity().counter; };
    h.SensorTime = [] {
        const OwnShipState& s = ownShipState();
        return VdrTime{s.utcYear, s.utcMonth, s.utcDay, s.utcHour, s.utcMinute, s.utcSecond, 0};
    };
    h.UtcClock = [] {
        const os::SystemTime now = os::clock().nowUtc();
        return VdrTime{now.year, now.month, now.day, now.hour, now.minute, now.second, now.milliseconds};
    };
    h.ReceiverPresent = [] { return os::WindowDirectory::find(kVdrReceiverClass, kVdrReceiverTitle); };
    h.Send = [](std::uint32_t id, std::string_view bytes) {
        os::WindowDirectory::sendCopyData(kVdrReceiverClass, kVdrReceiverTitle, id, bytes);
    };
    return h;
}

VDRDataCollector::VDRDataCollector(VdrHooks hooks) : m_hooks(std::move(hooks)) {}

void VDRDataCollector::SendChartInfo()
{
    try {
        // Asked first, so no text is composed when nobody receives it.
        if (!m_hooks.ReceiverPresent || !m_hooks.ReceiverPresent()) return;
        const std::vector<TMapLegendData>* charts = m_hooks.Charts ? m_hooks.Charts() : nullptr;
        if (!charts || !m_hooks.MainWindowExists || !m_hooks.MainWindowExists()) return;
        const std::string text = ComposeVdrChartText(*charts);
        const VdrTime none{};
        m_buffer = ComposeVdrRecord(text, m_hooks.ActivityCounter ? m_hooks.ActivityCounter() : -1,
                                    m_hooks.SensorTime ? m_hooks.SensorTime() : none,
                                    m_hooks.UtcClock ? m_hooks.UtcClock() : none);
        // Send gets a view of m_buffer, which the next record overwrites; a hook that keeps the
        // bytes must copy them.
        if (m_hooks.Send) m_hooks.Send(kVdrChartInfoId, m_buffer);
    } catch (...) {
        // A failed record is dropped; the next drawing or activity period sends again.
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::VdrHooks)
