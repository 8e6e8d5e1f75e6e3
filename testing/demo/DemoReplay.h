// The demonstration feed: a pseudo-terminal whose slave end stands in for a serial port (scripts/run maps
// COM1 to it through ORVELD_COM1) and a player that writes a recorded NMEA file into it in real time - the
// lines of one second up to the next GGA, then a pause of one second (divided by the speed) - over and over,
// NAVTEX messages stamped with the time they are played.
// What the program sends back on the port is read and dropped, so its output never blocks.
//
// Thread safety: one player per object; Stop() may be called from another thread or a signal handler's
// flag.
//
// Example:
//   orveld::demo::ReplayOptions o;
//   o.file = "demo/voyage.nmea";
//   o.link = "/tmp/orveld-com1";
//   orveld::demo::DemoReplay replay(o);
//   if (replay.Open()) replay.Run();   // until Stop()
#pragma once

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace orveld::demo {

struct ReplayOptions {
    std::string file;        // the NMEA file, one sentence per line
    std::string link;        // a symbolic link made to the pseudo-terminal's slave path (replaced)
    double speed = 1.0;      // seconds of the file per second of time
    bool once = false;       // stop at the end of the file instead of starting again
};

// A NAVTEX receiver stamps each message with the time it received it: the time and date fields of an NRX
// sentence that starts a message (sentence number 1) become utc's, and its checksum is made again. Every
// other line comes back unchanged. The player does this for every line, so that a message played again on
// the next lap is the same message received again (the program keeps one copy), not an old one from the
// recording's day.
[[nodiscard]] std::string StampNavtexReception(const std::string& line, const std::tm& utc);

class DemoReplay {
public:
    explicit DemoReplay(ReplayOptions options);
    ~DemoReplay();
    DemoReplay(const DemoReplay&) = delete;
    DemoReplay& operator=(const DemoReplay&) = delete;

    // Reads the file and opens the pseudo-terminal (raw, 8 bits) with its link; false with lastError().
    [[nodiscard]] bool Open();
    // Plays until Stop() (or the end of the file with `once`). Returns the number of lines written.
    long Run();
    void Stop() { m_stop = true; }

    [[nodiscard]] const std::string& slavePath() const { return m_slavePath; }
    [[nodiscard]] const std::string& lastError() const { return m_error; }

private:
    void writeLine(const std::string& line);
    void drain();
    void pause(double seconds);

    ReplayOptions m_options;
    std::vector<std::string> m_lines;
    int m_master = -1;
    int m_slaveKeeper = -1;
    std::string m_slavePath;
    std::string m_error;
    std::atomic<bool> m_stop{false};
};

}  // namespace orveld::demo
