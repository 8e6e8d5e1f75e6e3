#include "chartprogram/tools/VDRDataCollector.h"

#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "platform/com/Variant.h"
#include "platform/os/Clock.h"
#include "platform/os/WindowDirectory.h"

#include <cmath>
#include <cstdio>

namespace orveld {

std::string VdrDateText(double oleDate)
{
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3.0e6) return "00000000";
    const os::SystemTime day = os::fromDateValue(std::floor(oleDate));
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", static_cast<unsigned>(day.year), static_cast<unsigned>(day.month),
                  static_cast<unsigned>(day.day));
    return text;
}

namespace {

std::string WithoutCellSuffix(std::string name)
{
    for (std::size_t at = name.find(".000"); at != std::string::npos; at = name.find(".000", at)) name.erase(at, 4);
    return name;
}

std::uint8_t YearByte(int year)
{
    if (year < 256) return static_cast<std::uint8_t>(year & 0xFF);
    return static_cast<std::uint8_t>(year - 2000 < 0 ? 0 : (year - 2000) & 0xFF);
}

}  // namespace

std::string ComposeVdrChartText(const std::vector<TMapLegendData>& charts)
{
    std::string text = "identifier=VDRI\r\nidentifier.version=1.0\r\n";
    int n = 0;
    for (const TMapLegendData& chart : charts) {
        const std::string key = "chart.chart" + std::to_string(++n);
        const std::string edition = VdrDateText(chart.editionDate);
        text += key + "=" + WithoutCellSuffix(chart.dataSet) + "\r\n";
        if (chart.editionNumber == 0) text += key + ".edition=\r\n";
        else text += key + ".edition=" + std::to_string(chart.editionNumber) + "/" + edition + "\r\n";
        if (chart.updateNumber == 0) text += key + ".update=0/" + edition + "\r\n";
        else text += key + ".update=" + std::to_string(chart.updateNumber) + "/" + VdrDateText(chart.updateDate) + "\r\n";
    }
    return text;
}

std::string ComposeVdrRecord(const std::string& text, int activityCounter, const VdrTime& sensor, const VdrTime& utcClock)
{
    std::string record(text.size() + 10, '\0');
    record[0] = '\t';
    record[1] = (activityCounter >= 0 && activityCounter <= 30) ? 1 : 0;
    const bool sensorDate = sensor.year != 0 && sensor.month != 0 && sensor.day != 0;
    const VdrTime& t = sensorDate ? sensor : utcClock;
    const auto byte = [](int v) { return static_cast<char>(static_cast<std::uint8_t>(v & 0xFF)); };
    record[2] = static_cast<char>(sensorDate ? YearByte(t.year) : (t.year - 2000 < 0 ? 0 : (t.year - 2000) & 0xFF));
    record[3] = byte(t.month);
    record[4] = byte(t.day);
    record[5] = byte(t.hour);
    record[6] = byte(t.minute);
    record[7] = byte(t.second);
    record[8] = byte(utcClock.millisecond);
    text.copy(record.data() + 9, text.size());
    return record;
}

VdrHooks DefaultVdrHooks()
{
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
        if (!m_hooks.ReceiverPresent || !m_hooks.ReceiverPresent()) return;
        const std::vector<TMapLegendData>* charts = m_hooks.Charts ? m_hooks.Charts() : nullptr;
        if (!charts || !m_hooks.MainWindowExists || !m_hooks.MainWindowExists()) return;
        const std::string text = ComposeVdrChartText(*charts);
        const VdrTime none{};
        m_buffer = ComposeVdrRecord(text, m_hooks.ActivityCounter ? m_hooks.ActivityCounter() : -1,
                                    m_hooks.SensorTime ? m_hooks.SensorTime() : none,
                                    m_hooks.UtcClock ? m_hooks.UtcClock() : none);
        if (m_hooks.Send) m_hooks.Send(kVdrChartInfoId, m_buffer);
    } catch (...) {
        // A failed record is dropped; the next drawing or activity period sends again.
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::VdrHooks)
