// Output sentence composition and port routing: one cycle of the sentence output thread composes
// position, route, conning, watch-alarm, camera and bearing-reply sentences from a snapshot of the
// own-ship and route state and writes them to the configured serial ports and network clients.
//
// Thread safety: ComposeOutputSentences runs on the sentence output thread only; it reads nothing
// but the snapshot and reaches the outside only through the interfaces in OutputContext.
// OutputStateStore may be used from any thread (one lock). The fault log is thread-safe.
//
// Ownership: the context holds plain pointers owned by the main window.
//
// Example:
//   orveld::OutputContext ctx{&ports, &network, &queues, &store};
//   orveld::ComposeOutputSentences(ctx);              // once per wake of the output thread
#pragma once

#include "chartprogram/common/OutputInterfaces.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace orveld {

// Makes an outside text (AIS name, call sign, destination, alert text) safe inside a sentence field:
// every reserved character of IEC 61162-1 ("$", "!", "*", ",", "\\", "^", "~", CR, LF), every other
// control character and every byte above 0x7E becomes "^hh" (two upper-case hexadecimal digits).
[[nodiscard]] std::string EscapeSentenceText(std::string_view text);

// Faults of the output (failed write, missing port, oversize sentence): counted, and logged when the
// text differs from the previous fault's.
struct OutputFaultStatus {
    std::uint64_t count = 0;
    std::string last;
};
void ReportOutputFault(const std::string& text);
[[nodiscard]] OutputFaultStatus OutputFaults();
void ResetOutputFaults();

// Latitude "%02d%06.3f,%c" / longitude "%03d%06.3f,%c" of a waypoint (degrees truncated, sign
// dropped); the hemisphere is N/E when the value is >= 0 (strictZero false, RMB) or > 0 (strictZero
// true, WPL and $PAESW).
[[nodiscard]] std::string WaypointLatText(double lat, bool strictZero);
[[nodiscard]] std::string WaypointLonText(double lon, bool strictZero);

// The whole metres of the draught (0.1 m) plus 1 when the fraction is above 0.1 m.
[[nodiscard]] int DraughtMetres(int draughtDecimetres);

// Composers of single sentences, each closed with "*hh\r\n".
[[nodiscard]] std::string ComposeRmc(const OutputSnapshot& s, bool shipDateOnly);
[[nodiscard]] std::string ComposePzqnc(const OutputSnapshot& s);
[[nodiscard]] std::string ComposePzqnw(const OutputSnapshot& s);
[[nodiscard]] std::string ComposeVozez(const OutputSnapshot& s);
[[nodiscard]] std::string CrossTrackText(const OutputSnapshot& s);    // "%5.3f,%s"
[[nodiscard]] std::string ComposeRmb(const OutputSnapshot& s);
[[nodiscard]] std::string ComposeApb(const OutputSnapshot& s);
[[nodiscard]] std::string RmbStatus(const OutputSnapshot& s);         // "A" or "V"

// Planned speed (kn), cross-track limit (NM) and turn radius (NM) of a record, route default when 0.
[[nodiscard]] double RecordSpeedKn(const OutputRoute& r, int index);
[[nodiscard]] double RecordLaneNm(const OutputRoute& r, int index);
[[nodiscard]] double RecordTurnRadiusNm(const OutputRoute& r, int index);

struct OutputContext {
    OutputPorts* ports = nullptr;
    OutputNetwork* network = nullptr;
    AlertOutputQueues* queues = nullptr;   // null while no alert manager exists
    OutputStateSource* state = nullptr;
    std::mutex* outputSection = nullptr;   // conning output lock (OutputSection)
};

// One cycle of the sentence output thread.
void ComposeOutputSentences(const OutputContext& ctx);

// Writes to serial port number 1..12; a port outside 1..12 or without a handle (or not open when
// needOpen) receives nothing and is reported. Reports a failed write.
bool WriteToPortNumber(OutputPorts& ports, int number, std::string_view bytes, bool needOpen,
                       const char* what);

// The main window's side of the snapshot: it keeps the state here under one lock and the output
// thread copies it. The composer's changes (route-send countdown, track settle value, Track button,
// cleared activity flag and bearing query) are applied to the stored state and collected for the
// main thread, which takes them on its tick before it publishes its state again.
class OutputStateStore final : public OutputStateSource {
public:
    // The changes of the cycles since the last call (later values win).
    [[nodiscard]] OutputFeedback TakePendingFeedback();
    template <class F>
    void Update(F&& change) {
        std::lock_guard lock(m_mutex);
        change(m_state);
    }
    [[nodiscard]] OutputSnapshot TakeOutputSnapshot() override;
    void ApplyOutputFeedback(const OutputFeedback& feedback) override;

private:
    std::mutex m_mutex;
    OutputSnapshot m_state;
    OutputFeedback m_pending;
};

}  // namespace orveld
