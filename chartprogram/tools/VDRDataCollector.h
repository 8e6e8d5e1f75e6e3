// VDRDataCollector: tells the voyage data recorder's screen sender which charts the display shows, with their
// editions and updates, a time stamp and whether the operator worked the display in the last 30 seconds. The
// record goes as copy-data message 377 to the window "TMainWin" / "Pradu Screen Sender":
//   byte 0 TAB, 1 activity flag, 2..7 year-2000, month, day, hour, minute, second, 8 the clock's milliseconds
//   (low 8 bits), then the text "identifier=VDRI\r\nidentifier.version=1.0\r\n" plus three lines per chart,
//   and a closing 0 (length = text + 10).
//
// Thread safety: main thread (the hooks read main-thread state).
//
// Example:
//   VDRDataCollector vdr(hooks);
//   vdr.SendChartInfo();   // after a chart drawing and at both ends of an operator-activity period
#pragma once

#include "chartprogram/chartview/MapViewCells.h"
#include "chartprogram/common/HookSet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// One time stamp: the sensor's date and time (zeros while none was received) or the computer's UTC clock.
struct VdrTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

inline constexpr std::uint32_t kVdrChartInfoId = 377;
inline constexpr std::string_view kVdrReceiverClass = "TMainWin";
inline constexpr std::string_view kVdrReceiverTitle = "Pradu Screen Sender";

// "yyyymmdd" of an OLE date (its whole-day part).
[[nodiscard]] std::string VdrDateText(double oleDate);
// The key=value text of a chart list (CR LF line ends, no closing 0).
[[nodiscard]] std::string ComposeVdrChartText(const std::vector<TMapLegendData>& charts);
// The whole record: 9 header bytes, the text and its closing 0.
[[nodiscard]] std::string ComposeVdrRecord(const std::string& text, int activityCounter, const VdrTime& sensor,
                                           const VdrTime& utcClock);

struct VdrHooks : HookSet<VdrHooks> {
    // The legend's chart list; nullptr while the legend window does not exist.
    std::function<const std::vector<TMapLegendData>*()> Charts;
    std::function<bool()> MainWindowExists;
    std::function<int()> ActivityCounter;
    std::function<VdrTime()> SensorTime;
    std::function<VdrTime()> UtcClock;
    // Finds the receiver; false: nothing is built or sent.
    std::function<bool()> ReceiverPresent;
    std::function<void(std::uint32_t id, std::string_view bytes)> Send;
};

// Hooks over the program's state: the clock, the sensor date of the own-ship state, the operator-activity
// counter and the window directory. Charts and MainWindowExists are left to the caller.
[[nodiscard]] VdrHooks DefaultVdrHooks();

class VDRDataCollector {
public:
    explicit VDRDataCollector(VdrHooks hooks);
    void SendChartInfo();
    // The last record built (empty before the first).
    [[nodiscard]] const std::string& LastRecord() const { return m_buffer; }

private:
    VdrHooks m_hooks;
    std::string m_buffer;
};

}  // namespace orveld
