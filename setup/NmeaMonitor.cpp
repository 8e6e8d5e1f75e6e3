/*
 * Watches the serial ports and one selected network source for NMEA sentences and lights the
 * settings row whose input they would feed. A timer tick drives everything: it retries failed
 * ports, reads the open ones, drains the network buffer, ages the row counters and sends the
 * keep-alive. Received bytes go through ParsePortMonitorSentence, which keeps a parser state per
 * source, then endSentence for the checksum and the fields, then evaluate, which marks rows. The
 * port being viewed also feeds the sentence display and the log. The flags m_open, m_failed and
 * m_gone decide what a tick does with a port, so opening, closing and retrying must keep them in
 * step.
 */
#include "setup/NmeaMonitor.h"

#include "platform/os/OptionalLibrary.h"
#include "platform/os/WindowDirectory.h"
#include "setup/PortConfig.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace orveld::setup {

namespace F = SettingsFields;

namespace {

// IEC 61162-1 sentence types the monitor knows, six characters each with the talker as "??": entry k is
// code k + 1. VDM, VDO and TTD count only with "!".
constexpr std::string_view kStandardTable =
    "$??GGA$??GLL$??VTG$??RMC$??TTM$??HDT$??GNS$??DPT$??DBT$??MTW$??RSD$??OSD$??VHW$??THS$??MWV$??ROT$??WPL$??RTE"
    "$??VBW$??ALR$??ABK!??VDM!??VDO$??DTM$??RSA$??BRG!??TTD";

// Values up to 27 are positions in kStandardTable counted from 1, so they move if an entry is
// inserted there. The last four stand for headers that lookupHeader compares whole.
enum Code {
    kGga = 1, kGll = 2, kVtg = 3, kRmc = 4, kTtm = 5, kHdt = 6, kGns = 7, kDpt = 8, kDbt = 9, kRsd = 11, kOsd = 12,
    kVhw = 13, kThs = 14, kMwv = 15, kWpl = 17, kRte = 18, kVbw = 19, kVdm = 22, kVdo = 23, kTtd = 27,
    kPanzs = 88, kPessd = 89, kAghtd = 90, kPzqnc = 91,
};

int lookupHeader(std::string_view header) {
    std::string h(header);
    h[1] = '?';
    h[2] = '?';
    for (std::size_t pos = 0; pos + 6 <= kStandardTable.size(); pos += 6)
        if (kStandardTable.substr(pos, 6) == h) return static_cast<int>(pos / 6) + 1;
    // These headers have no talker part, so the unmasked text is compared.
    if (header == "$PZQNC") return kPzqnc;
    if (header == "$AGHTD") return kAghtd;
    if (header == "$PESSD") return kPessd;
    if (header == "$PANZS") return kPanzs;
    return 0;
}

// A decimal number at the start of a field (as a C library scan reads one); 0 when there is none.
float number(std::string_view s) {
    // from_chars leaves v untouched when it finds no number, hence the 0 set here. It does not
    // accept a leading plus sign, which is why that is removed first. Unlike scanf it ignores the
    // locale, so the decimal point stays a point.
    float v = 0.0f;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Minutes of a latitude ("ddmm.mmm") or longitude ("dddmm.mmm") field.
float minutesOf(std::string_view field, std::size_t degreeDigits) {
    // "4807.038" with two degree digits gives 7.038. A field too short to hold minutes, such as
    // the "0" stored for an empty one, gives 0, which evaluate treats as no position.
    return field.size() > degreeDigits ? number(field.substr(degreeDigits)) : 0.0f;
}

// Sentences may end early. A missing field reads as empty, so evaluate can use fixed indexes
// without checking the count.
std::string_view field(const std::vector<std::string_view>& f, std::size_t i) { return i < f.size() ? f[i] : std::string_view(); }

// Codes not listed, including the one for no baud rate, open the port at 4800.
int baudOfCode(int code) {
    switch (code) {
    case kBaud9600: return 9600;
    case kBaud38400: return 38400;
    case kBaud19200: return 19200;
    default: return 4800;
    }
}

}  // namespace

// The names are joined without separators: a framing error with an overrun gives "Error:
// FrameOverrun".
std::string LineErrorText(std::uint32_t bits) {
    std::string text = "Error: ";
    const std::pair<std::uint32_t, const char*> names[] = {{kCeBreak, "Break"},     {kCeFrame, "Frame"},
                                                           {kCeIoe, "I/O"},         {kCeMode, "Mode"},
                                                           {kCeOverrun, "Overrun"}, {kCeRxOver, "Rxoverrun"},
                                                           {kCeRxParity, "Parity"}, {kCeTxFull, "Txfull"}};
    for (const auto& [bit, name] : names)
        if (bits & bit) text += name;
    return text;
}

// ---- serial ports ----------------------------------------------------------------------------------

bool SerialMonitorPorts::open(int index, int baud) {
    // Indexes run from 0 to 11, while devicePath takes the port number counted from 1.
    if (index < 0 || index >= 12) return false;
    return m_ports[static_cast<std::size_t>(index)].open(serial::devicePath(index + 1), baud);
}

void SerialMonitorPorts::close(int index) {
    if (index < 0 || index >= 12) return;
    auto& p = m_ports[static_cast<std::size_t>(index)];
    // Drops what is still queued in both directions before closing, so old bytes are not left for
    // the next user of the port.
    if (p.isOpen()) p.purge(true, true);
    p.close();
}

bool SerialMonitorPorts::isOpen(int index) const { return index >= 0 && index < 12 && m_ports[static_cast<std::size_t>(index)].isOpen(); }

// Translates the port's flags into the error bits used by LineErrorText. A closed port returns the
// default status.
MonitorPorts::Status SerialMonitorPorts::status(int index) {
    Status st;
    if (!isOpen(index)) return st;
    const serial::SerialStatus s = m_ports[static_cast<std::size_t>(index)].status();
    st.queued = s.queuedBytes;
    if (s.breakDetected) st.errors |= kCeBreak;
    if (s.framingError) st.errors |= kCeFrame;
    if (s.overrun) st.errors |= kCeOverrun;
    if (s.parityError) st.errors |= kCeRxParity;
    if (s.receiveOverflow) st.errors |= kCeRxOver;
    // A vanished device is shown as an I/O error and also sets gone, which makes ReadMonitorPort
    // give the port up.
    if (s.deviceGone) {
        st.errors |= kCeIoe;
        st.gone = true;
    }
    return st;
}

long SerialMonitorPorts::read(int index, char* buffer, std::size_t maxBytes) {
    if (!isOpen(index)) return 0;
    return m_ports[static_cast<std::size_t>(index)].read(buffer, maxBytes);
}

bool SerialMonitorPorts::write(int index, std::string_view bytes) {
    return isOpen(index) && m_ports[static_cast<std::size_t>(index)].write(bytes, 200);
}

void SerialMonitorPorts::purgeReceive(int index) {
    if (isOpen(index)) m_ports[static_cast<std::size_t>(index)].purge(true, false);
}

void SerialMonitorPorts::setDtr(int index, bool on) {
    if (isOpen(index)) (void)m_ports[static_cast<std::size_t>(index)].setDtr(on);
}

// ---- the keyboard mailbox library ------------------------------------------------------------------

KeyboardLibrary::KeyboardLibrary() = default;
KeyboardLibrary::~KeyboardLibrary() = default;

// Without the library both function pointers are null and the other methods fall back to doing
// nothing, so the monitor runs without a console keyboard.
bool KeyboardLibrary::load() {
    m_library = std::make_unique<os::OptionalLibrary>("ravk");
    m_loaded = m_library->loaded();
    m_getStat = m_loaded ? m_library->symbol<std::int32_t (*)()>("_RAVKGetStat") : nullptr;
    m_putSPort = m_loaded ? m_library->symbol<std::int32_t (*)(std::int32_t)>("_RAVKPutSPort") : nullptr;
    return m_loaded;
}

// Returns 0 when there is no function to ask; the timer lights the keyboard row on 2 alone.
int KeyboardLibrary::GetStat() const { return m_getStat ? m_getStat() : 0; }

// The return value says whether the function was there to be called; what the library itself
// returned is dropped.
bool KeyboardLibrary::PutSPort(int port) const {
    if (!m_putSPort) return false;
    m_putSPort(port);
    return true;
}

// ---- the log ---------------------------------------------------------------------------------------

void NmeaLogBuffer::Clear(const std::string& header) {
    lines.clear();
    lines.push_back(header);
    lines.push_back(" ");
}

// Splits at CR, LF or CRLF. Empty lines inside the text are kept, but a final line end adds none:
// "a\r\nb\r" gives the two lines "a" and "b". Raw chunks are not joined, so a sentence cut by two
// reads takes two lines.
void NmeaLogBuffer::Add(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) {
            if (!piece.empty()) lines.emplace_back(piece);
            break;
        }
        lines.emplace_back(piece);
        start = end + 1;
        // Takes CRLF as one line end; otherwise the LF would add an empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        if (start == text.size()) break;
    }
}

std::string NmeaLogBuffer::Header(const std::string& portText, bool network, const std::string& baudText,
                                  const std::string& address, int port, const std::string& dateText,
                                  const std::string& timeText) {
    std::string h = portText;
    if (network) h += ": addr. " + address + "  port " + std::to_string(port);
    else h += "  " + baudText + " baud";
    return h + ", " + dateText + " " + timeText;
}

// ---- the monitor -----------------------------------------------------------------------------------

NmeaMonitor::NmeaMonitor(SetupSettings& settings, MonitorPorts& ports, MonitorHost& host, KeyboardLibrary* keyboard)
    : m_s(settings), m_ports(ports), m_host(host), m_keyboard(keyboard) {
    // A negative counter means idle, so no row is aged or switched until a sentence marks it.
    m_counters.fill(-1);
}

// Ports are numbered from 1 in the settings, with 0 for unassigned, and from 0 in the arrays here.
// The result -1 must be tested before it is used as an index.
int NmeaMonitor::slotIndex(int slot) const {
    const int p = m_s.slotPort(slot);
    return p == 0 ? -1 : p - 1;
}

// Tells whether a row listens to this port and, when ids are given, is set to one of those
// sentence sources. An empty list accepts whatever source is set. An unassigned slot has index -1
// and so matches no real port.
bool NmeaMonitor::rowOn(int row, int index, std::initializer_list<int> ids) const {
    const int slot = InputRow(row).slot;
    if (slot < 0 || slotIndex(slot) != index) return false;
    if (ids.size() == 0) return true;
    return std::find(ids.begin(), ids.end(), static_cast<int>(m_s.slotId(slot))) != ids.end();
}

// The settings are redrawn on a change only, which matters because the timer calls this for the
// keyboard row on tick after tick.
void NmeaMonitor::setRowActive(int row, bool active) {
    if (m_rowActive[static_cast<std::size_t>(row)] == active) return;
    m_rowActive[static_cast<std::size_t>(row)] = active;
    m_host.ShowSettings();
}

// Opening waits for the first tick, not the constructor. The control unit's port is left closed
// here because the keyboard bridge uses it, and it is not counted as failed. Ports that do not
// open are put on the retry list.
void NmeaMonitor::firstTick() {
    m_firstDone = true;
    const int keyboardPort = slotIndex(kSlotControlUnit);
    for (int i = 0; i < 12; ++i) {
        m_open[i] = i == keyboardPort ? false : OpenMonitorPort(i);
        if (i != keyboardPort && !m_open[i]) openFailed(i);
    }
    if (m_keyboard) m_keyboard->load();
    m_host.UpdateMonitorButtons();
    m_host.FirstTick();
}

// m_lit is rebuilt on each tick, while the row states carry over through their counters.
void NmeaMonitor::Timer1Timer() {
    if (!m_firstDone) firstTick();
    m_lit.fill(false);
    for (int i = 0; i < 12; ++i) {
        // A failed port is retried instead of read, so its first bytes are read on the tick after
        // it opens.
        if (m_failed[i]) tryReopen(i);   // not there at start, or vanished since
        else if (m_open[i] && ReadMonitorPort(i)) m_lit[i] = true;
    }
    // Takes the buffer in pieces of up to 1023 bytes until nothing is left. The clearing that
    // follows also drops bytes that arrived while no network source was selected; without it they
    // would show up later.
    while (ReadNetworkInput()) {
    }
    ClearNetworkBuffer();
    if (nmeaPageActive) {
        for (int row = 1; row <= kRowCounters; ++row) {
            int& c = m_counters[row - 1];
            if (c < 0) continue;
            // A counter at kActiveTicks has just been marked, so its row lights up. It then falls
            // by one per tick, the row goes dark at 0, and the next tick takes it to the idle -1.
            // A sentence that arrives in between starts the count again.
            if (c == kActiveTicks && !m_rowActive[row]) setRowActive(row, true);
            --c;
            if (c == 0 && m_rowActive[row]) setRowActive(row, false);
        }
    }
    // The keyboard row follows the library's state directly and does not use a counter.
    if (m_keyboard && m_keyboard->loaded() && m_s.slotPort(kSlotControlUnit) != 0)
        setRowActive(RowOfSlot(kSlotControlUnit), m_keyboard->GetStat() == 2);
    // Sends once every ten ticks, whether or not the port is available; SendMonitorKeepAlive makes
    // that check.
    if (--m_keepAlive <= 0) {
        m_keepAlive = 10;
        SendMonitorKeepAlive();
    }
}

bool NmeaMonitor::OpenMonitorPort(int index) {
    if (index < 0 || index >= 12) return false;
    // The settings hold the baud code under the port number counted from 1.
    if (!m_ports.open(index, baudOfCode(m_s.baudCode(index + 1)))) return false;
    // The alarm input is a contact on the receive line; its port's DTR stays low.
    if (index == m_s.image.get(F::port_alarm)) m_ports.setDtr(index, false);
    return true;
}

void NmeaMonitor::CloseMonitorPort(int index) {
    if (index < 0 || index >= 12) return;
    m_ports.close(index);
}

// For use after a port's settings have changed. Before the first tick it only closes, because
// firstTick will open the port with the new values.
void NmeaMonitor::ReopenMonitorPort(int index) {
    if (index < 0 || index >= 12) return;
    CloseMonitorPort(index);
    if (!m_firstDone) return;   // the first tick opens every port
    const bool keyboard = index == slotIndex(kSlotControlUnit);
    const bool wasFailed = m_failed[index];
    m_open[index] = !keyboard && OpenMonitorPort(index);
    // Both flags are cleared before openFailed may set m_failed again; the other way round a
    // failed port would not be retried.
    m_failed[index] = false;
    m_gone[index] = false;
    if (!keyboard && !m_open[index]) openFailed(index);
    // The row text differs between failed and not failed, so a redraw is needed just when that
    // changed.
    if (wasFailed != m_failed[index]) m_host.ShowSettings();
}

// Puts the port on the retry list with a full waiting time, so the first new attempt comes
// kReopenTicks ticks later.
void NmeaMonitor::openFailed(int index) {
    m_failed[index] = true;
    m_reopenCountdown[index] = serial::kReopenTicks;
}

// The device behind an open port vanished (an unplugged USB adapter): its rows go dark at once and say
// "failed", and the port is tried again until the device is back, as the chart program does.
void NmeaMonitor::portVanished(int index) {
    m_ports.close(index);
    m_gone[index] = true;
    openFailed(index);
    m_parsers[static_cast<std::size_t>(index)].inSentence = false;   // what was half received is lost
    for (int row = 1; row <= kRowCounters; ++row) {
        const int slot = InputRow(row).slot;
        if (slot < 0 || slotIndex(slot) != index) continue;
        // Stopping the counter keeps a sentence received just before the loss from lighting the
        // row again.
        m_counters[row - 1] = -1;
        setRowActive(row, false);
    }
    // Needed even if no row was lit, because the text must change to "failed".
    m_host.ShowSettings();
}

// A port that could not be opened (its device missing when Setup started, a USB adapter plugged in later,
// or a device that vanished) is tried every serial::kReopenTicks ticks and read from as soon as it opens.
void NmeaMonitor::tryReopen(int index) {
    if (--m_reopenCountdown[index] > 0) return;
    // Reset before the attempt, so a port that still does not open waits the full time again.
    m_reopenCountdown[index] = serial::kReopenTicks;
    if (index == slotIndex(kSlotControlUnit)) {
        // Given to the console keyboard meanwhile: the keyboard bridge keeps it.
        m_failed[index] = m_gone[index] = m_open[index] = false;
        m_host.ShowSettings();
        return;
    }
    if (!OpenMonitorPort(index)) return;
    m_open[index] = true;
    m_gone[index] = false;
    m_failed[index] = false;
    m_host.ShowSettings();
}

void NmeaMonitor::CloseAllPorts() {
    for (int i = 0; i < 12; ++i) CloseMonitorPort(i);
}

// True means activity: at least one carriage return arrived, or the alarm contact moved. The timer
// turns this into m_lit.
bool NmeaMonitor::ReadMonitorPort(int index) {
    if (index < 0 || index >= 12) return false;
    const MonitorPorts::Status st = m_ports.status(index);
    if (st.gone) {
        portVanished(index);
        return false;
    }
    // Kept for the parser, which shows the errors when a sentence on the selected port is
    // complete.
    m_lineErrors = st.errors;
    if (index == m_s.image.get(F::port_alarm)) {
        // Breaks, framing errors or stray bytes on the alarm line are the alarm contact: show activity.
        if ((st.errors & kCeReceiveErrors) == 0 && st.queued <= 0) return false;
        mark(RowOfSlot(kSlotAlarm));
        // The bytes themselves have no meaning here; left in the queue they would count as
        // activity again on the next tick.
        m_ports.purgeReceive(index);
        return true;
    }
    if (st.queued <= 0) return false;
    Parser& p = m_parsers[static_cast<std::size_t>(index)];
    // Reads no more than 1023 bytes. The rest stays queued in the port for the next tick, and a
    // sentence cut in two continues from the parser state.
    const long n = m_ports.read(index, p.rx.data(), static_cast<std::size_t>(std::min<long>(st.queued, 1023)));
    if (n <= 0) return false;
    m_count = static_cast<std::size_t>(n);
    // Raw logging happens before parsing, so it shows the bytes as received, including those that
    // form no sentence.
    if (log.visible && index == m_selected && log.hasRoom() && log.raw) {
        log.Add(std::string_view(p.rx.data(), m_count));
        m_host.LogChanged();
    }
    return ParsePortMonitorSentence(index) == 1;
}

bool NmeaMonitor::ReadNetworkInput() {
    // Indexes 0 to 11 are serial ports, so a network source has to be selected from 12 upwards.
    if (m_selected <= 11 || m_selected >= kParserCount || m_net.empty() || m_netPos >= m_net.size()) return false;
    Parser& p = m_parsers[static_cast<std::size_t>(m_selected)];
    const std::size_t n = std::min<std::size_t>(1023, m_net.size() - m_netPos);
    std::memcpy(p.rx.data(), m_net.data() + m_netPos, n);
    p.rx[n] = '\0';
    m_netPos += n;
    m_count = n;
    if (log.visible && log.hasRoom() && log.raw) {
        log.Add(std::string_view(p.rx.data(), n));
        m_host.LogChanged();
    }
    ParsePortMonitorSentence(m_selected);
    // True while bytes are left, which keeps the timer's loop going.
    return m_netPos < m_net.size();
}

// Queues a received packet for the next tick. It is cut to 1024 bytes, refused when it has 8 or
// fewer or holds no start character, and stripped of what precedes the first "$" or "!". As the
// fill level is tested before appending, the buffer can grow to 8191 + 1024 = 9215 bytes.
bool NmeaMonitor::NetworkDataAvailable(std::string_view bytes) {
    bytes = bytes.substr(0, std::min<std::size_t>(bytes.size(), 1024));
    if (bytes.size() <= 8 || m_net.size() >= 8192) return false;
    const std::size_t start = bytes.find_first_of("$!");
    if (start == std::string_view::npos) return false;
    m_net.append(bytes.substr(start));
    return true;
}

void NmeaMonitor::ClearNetworkBuffer() {
    m_net.clear();
    m_netPos = 0;
}

// Feeds bytes to a parser without a port. Anything beyond 1023 bytes is dropped, and the byte
// after the last one is set to zero.
int NmeaMonitor::ParseChunk(int index, std::string_view bytes) {
    if (index < 0 || index >= kParserCount) return 0;
    Parser& p = m_parsers[static_cast<std::size_t>(index)];
    const std::size_t n = std::min<std::size_t>(bytes.size(), 1023);
    std::memcpy(p.rx.data(), bytes.data(), n);
    p.rx[n] = '\0';
    m_count = n;
    return ParsePortMonitorSentence(index);
}

// Runs the received bytes through the parser of one source, whose state outlives the call, so a
// sentence may span several reads. For the selected source it builds the display and log lines
// alongside. Returns 1 when a carriage return was seen, even if the sentence was unknown or had a
// bad checksum.
int NmeaMonitor::ParsePortMonitorSentence(int index) {
    if (index < 0 || index >= kParserCount) return 0;
    Parser& p = m_parsers[static_cast<std::size_t>(index)];
    const std::size_t count = std::min<std::size_t>(m_count, 1023);
    if (count > 0 && p.rx[0] == '$') p.inSentence = false;   // a new sentence abandons an unfinished one
    const int monitorPort = slotIndex(kSlotMonitorControl);
    const bool selected = index == m_selected;
    int result = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = p.rx[i];
        // Remembers where the asterisk will be stored. A value above 0 also stops the checksum, so
        // the asterisk and the digits after it are not included.
        if (c == '*') p.star = p.len;
        if (!p.inSentence && (c == '$' || c == '!')) {
            p.inSentence = true;
            p.len = 0;
            p.code = 0;
            p.checksum = 0;
            p.star = 0;
            if (selected) m_logLine.clear();
        } else if (p.star == 0) {
            p.checksum ^= static_cast<std::uint8_t>(c);
        }
        // These are the ASCII codes ACK and NAK. The monitor's answer may come as a bare byte, so
        // the test stands outside the sentence handling.
        if (index == monitorPort && (c == 0x06 || c == 0x15)) mark(RowOfSlot(kSlotMonitorControl));
        if (p.inSentence) {
            if (log.visible && selected && m_logLine.size() < 120 && c != '\r') m_logLine.push_back(c);
            // With six characters stored the header is complete, and it is looked up when the
            // seventh character arrives. A carriage return counts as that character too, so a bare
            // header is recognised.
            if (p.len == 6) p.code = lookupHeader(std::string_view(p.line.data(), 6));
            // Commas are stored as blanks; an empty field reads as "0"; blanks after a comma are dropped.
            bool store = true;
            char stored = c;
            // "$GPGLL,,N" is stored as "$GPGLL 0 N". The "0" keeps later fields at their index,
            // because endSentence treats a run of blanks as one separator. An empty last field is
            // not filled in.
            if (c == ',') {
                stored = ' ';
                if (p.prev == ',') p.line[static_cast<std::size_t>(p.len++)] = '0';
                p.prev = ',';
            } else if (c == ' ' && p.prev == ',') {
                store = false;
            } else {
                p.prev = c;
            }
            if (c == '\r') {
                // Must run before the display part below handles the same carriage return: on a
                // checksum error it puts a prefix into m_display, which is then shown.
                endSentence(index);
                store = false;
            }
            if (store && p.inSentence) {
                p.line[static_cast<std::size_t>(p.len)] = stored;
                p.line[static_cast<std::size_t>(++p.len)] = '\0';
            }
            // An overlong sentence is dropped and the parser waits for the next start character. A
            // comma after a comma stores two characters in one pass, so the line buffer needs room
            // for kMaxSentence + 2 characters with the closing zero.
            if (p.len >= kMaxSentence) {
                p.inSentence = false;
                p.len = 0;
            }
        }
        if (selected) {
            // The display restarts at each start character, even inside an unfinished sentence,
            // and has its own flag so that it does not depend on the parser's state.
            if (c == '$' || c == '!') {
                m_capturing = true;
                m_display.clear();
            }
            if (m_capturing) {
                if (c == '\r') {
                    const bool network = index > 11;
                    if (network || m_s.baudCode(index + 1) != kBaudNone) m_host.ShowSentenceLine(m_display);
                    m_capturing = false;
                    // Line errors are shown once, with the first sentence completed after them,
                    // and then cleared.
                    if (m_lineErrors != 0) {
                        const std::string text = LineErrorText(m_lineErrors);
                        m_host.ShowDisplayLine(15, text);
                        if (log.visible && log.hasRoom() && !log.raw) {
                            log.Add(text);
                            m_host.LogChanged();
                        }
                        m_lineErrors = 0;
                    }
                } else if (m_display.size() < 159) {
                    m_display.push_back(c);
                }
            }
        }
        // Set outside the sentence handling, so a carriage return between sentences also counts as
        // activity.
        if (c == '\r') result = 1;
    }
    return result;
}

// Checks the checksum, writes the log line, splits the fields and passes them on. The log comes
// before the test of the code, so unknown and damaged sentences are logged as well.
void NmeaMonitor::endSentence(int index) {
    Parser& p = m_parsers[static_cast<std::size_t>(index)];
    p.inSentence = false;
    m_crcError = false;
    const std::string_view line(p.line.data(), static_cast<std::size_t>(p.len));
    std::size_t end = line.size();
    if (p.star > 0 && static_cast<std::size_t>(p.star) < line.size()) {
        end = static_cast<std::size_t>(p.star);
        unsigned received = 0;
        // The asterisk lies inside the line, so this start is at most the line's length and substr
        // does not throw. With no digits after it, received stays 0.
        const std::string_view digits = line.substr(end + 1, 2);
        std::from_chars(digits.data(), digits.data() + digits.size(), received, 16);
        if (received != p.checksum && index == m_selected) {
            // Only the port on the screen is held to its checksum; the others are evaluated as received.
            m_crcError = true;
            // Code 0 ends the handling below, so a damaged sentence marks no row.
            p.code = 0;
            char prefix[16];
            // Shows the checksum worked out from the received bytes, as in "(*4A) ", and not the
            // one the sentence carried.
            std::snprintf(prefix, sizeof prefix, "(*%02X) ", p.checksum);
            m_display.insert(0, prefix);
        }
    }
    if (log.visible && index == m_selected && log.hasRoom() && !log.raw) {
        std::string text = m_logLine;
        if (m_crcError) {
            char tail[32];
            std::snprintf(tail, sizeof tail, " CRC error(*%02X)", p.checksum);
            text += tail;
        }
        log.lines.push_back(text);
        m_host.LogChanged();
    }
    if (p.code == 0 || line.size() < 6) return;
    std::vector<std::string_view> fields;
    // Cuts off the header and everything from the asterisk on. The minimum covers an asterisk
    // inside the first six characters, which leaves an empty rest instead of a negative length.
    std::string_view rest = line.substr(std::min<std::size_t>(6, end), end - std::min<std::size_t>(6, end));
    std::size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == ' ') ++pos;
        if (pos >= rest.size()) break;
        const std::size_t next = rest.find(' ', pos);
        // The fields are views into the parser's line, so they hold only until the next sentence
        // is stored there; evaluate uses them at once.
        fields.push_back(rest.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos));
        pos = next == std::string_view::npos ? rest.size() : next;
    }
    evaluate(index, p.code, line.substr(0, 6), fields);
}

// Decides which rows a sentence lights. Field 0 is the first one after the header. Most cases
// first test that the content is usable, then mark the rows that are set to this port and to this
// kind of sentence; one sentence may light several rows.
void NmeaMonitor::evaluate(int index, int code, std::string_view, const std::vector<std::string_view>& f) {
    auto hemispheresOk = [&](std::size_t ns, std::size_t ew) {
        const auto a = field(f, ns), b = field(f, ew);
        return (a == "N" || a == "S") && (b == "E" || b == "W");
    };
    switch (code) {
    case kGga:
    case kGns: {
        // time, latitude, N/S, longitude, E/W, quality (GNS: mode), satellites
        const int id = code == kGga ? 1 : 0;
        // Leaves before reading numbers when neither position row uses this sentence on this port.
        if (!rowOn(1, index, {id}) && !rowOn(2, index, {id})) return;
        if (!hemispheresOk(2, 4)) return;
        const float latMin = minutesOf(field(f, 1), 2), lonMin = minutesOf(field(f, 3), 3);
        // Refused when both minute values are 0, as with empty fields. GLL and RMC below are
        // stricter and refuse when either one is 0.
        if (latMin == 0.0f && lonMin == 0.0f) return;
        if (AngleOutOfRange(lonMin) || AngleOutOfRange(latMin)) return;
        if (rowOn(1, index, {id})) mark(1);
        if (rowOn(2, index, {id})) mark(2);
        return;
    }
    case kGll: {
        // latitude, N/S, longitude, E/W, time, status, mode indicator
        if (!hemispheresOk(1, 3)) return;
        const float latMin = minutesOf(field(f, 0), 2), lonMin = minutesOf(field(f, 2), 3);
        if (latMin == 0.0f || lonMin == 0.0f) return;
        // The mode indicator must be A or D. A sentence that ends before this field reads as empty
        // here and is refused.
        if (field(f, 6) != "A" && field(f, 6) != "D") return;
        if (AngleOutOfRange(latMin) || AngleOutOfRange(lonMin)) return;
        if (rowOn(1, index, {2})) mark(1);
        if (rowOn(2, index, {2})) mark(2);
        return;
    }
    case kVtg: {
        // true course, T, magnetic course, M, speed in knots, N, ...
        if (AngleOutOfRange(number(field(f, 0))) || AngleOutOfRange(number(field(f, 4)))) return;
        if (rowOn(3, index, {10})) mark(3);
        if (rowOn(4, index, {10})) mark(4);
        return;
    }
    case kRmc: {
        // time, status, latitude, N/S, longitude, E/W, speed, course, date
        if (field(f, 1) != "A" || !hemispheresOk(3, 5)) return;
        const float latMin = minutesOf(field(f, 2), 2), lonMin = minutesOf(field(f, 4), 3);
        if (latMin == 0.0f || lonMin == 0.0f) return;
        // Position and motion are judged apart, so a bad speed or course does not keep the
        // position rows dark, and the other way round.
        const bool positionOk = !AngleOutOfRange(latMin) && !AngleOutOfRange(lonMin);
        const bool motionOk = !AngleOutOfRange(number(field(f, 6))) && !AngleOutOfRange(number(field(f, 7)));
        if (positionOk && rowOn(1, index, {3})) mark(1);
        if (positionOk && rowOn(2, index, {3, 5})) mark(2);
        if (motionOk && rowOn(3, index, {11})) mark(3);
        if (motionOk && rowOn(4, index, {11, 14})) mark(4);
        return;
    }
    case kTtm: {
        // number, distance, bearing, T/R, speed, course, T/R, CPA, TCPA, units, name, status
        if (number(field(f, 1)) == 0.0f || number(field(f, 0)) > 99.0f || field(f, 9) != "N") return;
        const float bearing = number(field(f, 2));
        if (bearing < 0.0f || bearing > 360.0f) return;
        std::string_view status = field(f, 11);
        // A target still being acquired counts like a tracked one; a lost target, L, is accepted
        // too.
        if (status == "Q") status = "T";
        if (status != "T" && status != "L") return;
        if (AngleOutOfRange(bearing) || AngleOutOfRange(number(field(f, 5)))) return;
        if (rowOn(8, index, {9})) mark(8);
        if (rowOn(9, index, {9})) mark(9);
        return;
    }
    case kHdt:
        // The T confirms a true heading.
        if (AngleOutOfRange(number(field(f, 0))) || field(f, 1) != "T") return;
        if (rowOn(5, index, {20})) mark(5);
        if (rowOn(6, index, {20, 25})) mark(6);
        return;
    case kDpt:
        // Depth rows light on the arrival of the sentence; the depth itself is not looked at.
        if (rowOn(13, index, {30})) mark(13);
        return;
    case kDbt:
        if (rowOn(13, index, {31})) mark(13);
        return;
    case kRsd:
        // Without ids the row's port assignment decides alone.
        if (rowOn(10, index)) mark(10);
        if (rowOn(11, index)) mark(11);
        return;
    case kOsd:
        // heading, status, course, reference, speed, reference, set, drift, units
        if (AngleOutOfRange(number(field(f, 0))) || AngleOutOfRange(number(field(f, 2)))) return;
        if (rowOn(3, index, {12})) mark(3);
        if (rowOn(4, index, {12})) mark(4);
        if (rowOn(5, index, {21})) mark(5);
        if (rowOn(6, index, {21})) mark(6);
        if (rowOn(7, index, {41})) mark(7);
        return;
    case kVhw:
        // true heading, T, magnetic heading, M, speed in knots, N, ...
        if (AngleOutOfRange(number(field(f, 0)))) return;
        if (rowOn(5, index, {22})) mark(5);
        if (rowOn(6, index, {22})) mark(6);
        if (rowOn(7, index, {40})) mark(7);
        return;
    case kThs:
        if (rowOn(5, index, {24})) mark(5);
        if (rowOn(6, index, {24})) mark(6);
        return;
    case kMwv:
        if (rowOn(14, index)) mark(14);
        return;
    case kWpl:
    case kRte:
        if (rowOn(15, index)) mark(15);
        return;
    case kVbw:
        // water speeds and status, ground speeds and status, ...
        if (field(f, 2) != "A") return;
        if (rowOn(7, index, {42})) mark(7);
        return;
    case kVdm:
        if (rowOn(12, index)) mark(12);
        return;
    case kVdo:
        // The own ship's AIS report can serve as position, motion and heading source, so it may
        // light these rows as well as the AIS row. Its encoded content is not unpacked here.
        if (rowOn(1, index, {4})) mark(1);
        if (rowOn(2, index, {4})) mark(2);
        if (rowOn(3, index, {13})) mark(3);
        if (rowOn(4, index, {13})) mark(4);
        if (rowOn(5, index, {23})) mark(5);
        if (rowOn(6, index, {23})) mark(6);
        if (rowOn(12, index)) mark(12);
        return;
    case kTtd:
        if (rowOn(8, index, {50})) mark(8);
        if (rowOn(9, index, {50})) mark(9);
        return;
    case kPanzs:
        if (rowOn(19, index, {38, 46})) mark(19);
        return;
    case kPessd:
        if (rowOn(19, index, {45})) mark(19);
        return;
    case kAghtd:
        if (rowOn(19, index, {26})) mark(19);
        return;
    case kPzqnc:
        if (rowOn(7, index, {43})) mark(7);
        // Row 14 is reached through row 13: it lights for this sentence only when row 13 takes it
        // from the same port.
        if (rowOn(13, index, {32})) {
            mark(13);
            if (rowOn(14, index)) mark(14);
        }
        return;
    default:
        return;   // MTW, ROT, ALR, ABK, DTM, RSA, BRG: known, mark nothing
    }
}

void NmeaMonitor::SendMonitorKeepAlive() {
    const int index = slotIndex(kSlotMonitorControl);
    // Both tests are needed: while a test program has the port, m_open is still true but the port
    // is closed.
    if (index < 0 || index >= 12 || !m_open[index] || !m_ports.isOpen(index)) return;
    (void)m_ports.write(index, std::string_view(kMonitorKeepAlive, sizeof kMonitorKeepAlive));
}

// Frees the monitor's port for an external test program and returns its index, or -1 when there is
// none to free. TabSheet1Show takes the port back.
int NmeaMonitor::ReleaseMonitorPortForTest() {
    const int index = slotIndex(kSlotMonitorControl);
    if (index < 0 || index >= 12 || !m_open[index]) return -1;
    m_ports.close(index);   // purged and closed; the open flag stays until the page takes it back
    return index;
}

void NmeaMonitor::TabSheet1Show() {
    const int index = slotIndex(kSlotMonitorControl);
    // A port whose device vanished is being tried again already.
    if (index < 0 || index >= 12 || !m_open[index] || m_gone[index] || m_ports.isOpen(index)) return;
    // The test program may still hold the port, so it is asked to close and given 200 milliseconds
    // before the port is opened again.
    if (os::WindowDirectory::find("TApplication", "SComOrveld")) {
        os::WindowDirectory::requestClose("TApplication", "SComOrveld");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    m_open[index] = OpenMonitorPort(index);
    // If the port is still not free, the usual retry from the timer takes over.
    if (!m_open[index]) openFailed(index);
}

// The texts are returned exactly as written here. The last line catches a value outside the
// enumeration.
std::string SocketStateName(SocketState s) {
    switch (s) {
    case SocketState::Invalid: return "wsInvalidState";
    case SocketState::Opened: return "wsOpened";
    case SocketState::Bound: return "wsBound";
    case SocketState::Connecting: return "wsConnecting";
    case SocketState::SocksConnected: return "wsSocsConnected";
    case SocketState::Connected: return "wsConnected";
    case SocketState::Accepting: return "wsAccepting";
    case SocketState::Listening: return "wsListening";
    case SocketState::Closed: return "wsClosed";
    }
    return "wsInvalidState";
}

// Code 10061 gives "Error 10061 - Connection refused". A code that is not in the table gives the
// number alone.
std::string SessionErrorText(int code) {
    static const std::pair<int, const char*> kTexts[] = {
        {10013, " - Permission denied"},      {10014, " - Bad address"},
        {10048, " - Address already in use"}, {10049, " - Cannot assign requested address"},
        {10050, " - Network is down"},        {10051, " - Network is unreachable"},
        {10053, " - Software caused connection abort"}, {10060, " - Connection timed out"},
        {10061, " - Connection refused"},     {10064, " - Host is down"},
        {10065, " - No route to host"},
    };
    std::string text = "Error " + std::to_string(code);
    for (const auto& [c, t] : kTexts)
        if (c == code) text += t;
    return text;
}

}  // namespace orveld::setup
