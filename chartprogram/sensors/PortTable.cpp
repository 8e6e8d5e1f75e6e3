/*
 * Moves bytes between the serial ports, the network links and the input parser. Startup opens the
 * serial ports the settings use; after that PollAll reads each open one once per call, then drains
 * the text AppendLinkText queued for the links. Each piece goes through the port's own chunk
 * buffer to the parser, whose result mask actOnMask turns into calls on the main window, while
 * alarm contact and monitor ports are handled apart. A slot's lock guards its port object, because
 * WriteToPort may run on another thread while a poll reads, closes or replaces the port.
 */
#include "chartprogram/sensors/PortTable.h"

#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/OwnShipStateHandlers.h"
#include "chartprogram/startup/SettingsImage.h"

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {

constexpr int kKeypadSensorSlot = 28;
constexpr int kMonitorSensorSlot = 30;

// The serial port index (0..11) a setting names as port number 1..12; -1 otherwise.
int serialIndexOfNumber(int number) { return number >= 1 && number <= kSerialPortCount ? number - 1 : -1; }

// A setting of 0 gives -1, which matches no port. The upper end is not checked here, so a caller
// must test the range before using the result as an array index.
int sensorPortIndex(int sensorSlot) { return static_cast<int>(settingsImage().get(SettingsFields::sensor_port, sensorSlot)) - 1; }

// A match changes how the port is treated: OpenComPort drops DTR on it, and PollSerialPort takes
// its input as a contact signal instead of sentences.
bool isAlarmRelayPort(int index) {
    const SettingsImage& s = settingsImage();
    return s.get(SettingsFields::port_alarm) == index && s.get(SettingsFields::alarm_com_type) == 0;
}

}  // namespace

// Code 1 and any unknown code give 4800, so a bad setting still yields a usable speed.
int BaudOfCode(int code) {
    switch (code) {
    case 2: return 9600;
    case 3: return 38400;
    case 4: return 19200;
    default: return 4800;
    }
}

// Index 0 with code 3 gives "COM1:38400,N,8,1". From index 9 on, the port number would have two
// digits and the text uses the keyword form without a port name.
std::string ComLineSettingsText(int index, int baudCode) {
    char text[64];
    const int baud = BaudOfCode(baudCode);
    if (index <= 8) std::snprintf(text, sizeof text, "COM%d:%d,N,8,1", index + 1, baud);
    else std::snprintf(text, sizeof text, "baud=%d parity=N data=8 stop=1", baud);
    return text;
}

PortTable::PortTable() = default;
PortTable::~PortTable() { CloseComPorts(); }

// Replaces the port object but leaves the open and gone flags to the callers. On failure the slot
// stays empty, since the old port is dropped first. The new port is opened and set up without the
// lock and moved in only when ready, so a writer never sees it half configured.
bool PortTable::OpenComPort(int index) {
    if (index < 0 || index >= kSerialPortCount) return false;
    SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
    {
        std::lock_guard guard(slot.lock);
        slot.port.reset();
    }
    SettingsImage& s = settingsImage();
    auto port = std::make_unique<serial::SerialPort>();

    // Settings count ports from 1, hence index + 1. A code of 0 or above 4 is also corrected in
    // the settings image, so later readers see the speed really used.
    int code = s.get(SettingsFields::port_baud, index + 1);
    if (code == 0 || code > 4) {
        code = 1;
        s.set(SettingsFields::port_baud, index + 1, std::uint8_t{1});
    }
    // The forwarding port always runs at the display monitor's speed.
    const int monitorIndex = sensorPortIndex(kMonitorSensorSlot);
    if (index == serialIndexOfNumber(m_options.monitor_forward_port) && monitorIndex >= 0 && monitorIndex < kSerialPortCount) {
        code = s.get(SettingsFields::port_baud, monitorIndex + 1);
    }
    if (!port->open(serial::devicePath(index + 1), BaudOfCode(code))) return false;

    const int fitness = s.get(SettingsFields::fitness_alarm_port);
    if (isAlarmRelayPort(index) || (index == serialIndexOfNumber(fitness) && m_options.fitness_alarm_mode == 0)) {
        (void)port->setDtr(false);
    }
    std::lock_guard guard(slot.lock);
    slot.port = std::move(port);
    return true;
}

// A slot's open flag decides whether it is polled and written to later. Skipped ports and failed
// opens keep it false, and a failure does not stop the loop.
void PortTable::OpenComPortsAtStartup() {
    SettingsImage& s = settingsImage();
    SensorMainWindow* mw = sensorLinks().mainWindow;
    const int fitness = s.get(SettingsFields::fitness_alarm_port);
    const int keypad = sensorPortIndex(kKeypadSensorSlot);
    for (int index = 0; index < kSerialPortCount; ++index) {
        SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
        slot.open = false;
        slot.gone = false;
        {
            std::lock_guard guard(slot.lock);
            slot.port.reset();
        }
        // An unset port number becomes -1 in serialIndexOfNumber and so matches no index here.
        const bool used = s.get(SettingsFields::port_active, index + 1) ||
                          (s.get(SettingsFields::port_xmit, index + 1) & 0xFF) != 0 ||
                          index == serialIndexOfNumber(fitness) || index == serialIndexOfNumber(m_options.vdr_port) ||
                          index == serialIndexOfNumber(m_options.monitor_forward_port);
        if (!used) continue;
        char text[64];
        std::snprintf(text, sizeof text, "Open Comport %d", index + 1);
        if (mw) mw->ShowSplashText(text);
        if (index == keypad) continue;   // the console keypad reads its port itself
        slot.open = OpenComPort(index);
        if (!slot.open) {
            // On Linux the device behind COMn is this installation's choice: name it after the number.
            const std::string message = "Error open port: " + std::to_string(index + 1) + " (" + serial::devicePath(index + 1) + ")";
            if (mw) mw->ShowPortOpenError(message, "Serial COM");
        }
    }
    const int fitnessIndex = serialIndexOfNumber(fitness);
    // The handle stays open for the line signals, but with the flag cleared PollSerialPorts and
    // WriteToPort leave this port alone.
    if (fitnessIndex >= 0 && m_options.fitness_alarm_mode == 0) m_serial[static_cast<std::size_t>(fitnessIndex)].open = false;
}

void PortTable::CloseComPorts() {
    aisSendPort = -1;
    navtexPort = -1;
    for (SerialSlot& slot : m_serial) {
        slot.open = false;
        slot.gone = false;
        std::lock_guard guard(slot.lock);
        if (slot.port) {
            slot.port->purge(true, true);
            slot.port->close();
            slot.port.reset();
        }
    }
}

// The caller holds slot.lock, which is not recursive, so nothing reached from here may lock the
// same slot again. A line error counts as a contact just like received bytes do, and the bytes are
// purged without being parsed.
void PortTable::handleAlarmContact(int index, const serial::SerialStatus& status) {
    SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
    if (status.anyLineError() || status.queuedBytes > 0) {
        if (settingsImage().get(SettingsFields::remote_silence)) {
            if (auto* alerts = sensorLinks().alerts) alerts->SilenceAll();
        } else if (auto* mw = sensorLinks().mainWindow) {
            mw->AcknowledgeAlerts(1, 1, 0);
        }
    }
    slot.port->purge(true, false);
}

void PortTable::PollSerialPort(int index) {
    if (index < 0 || index >= kSerialPortCount) return;
    SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
    if (!slot.port || !slot.port->isOpen()) return;
    PortChunk& c = m_chunks[static_cast<std::size_t>(index)];
    c.length = 0;
    serial::SerialStatus status;
    {
        // The lock covers only this call and must be released before closeVanishedPort, which
        // takes it again.
        std::lock_guard guard(slot.lock);
        status = slot.port->status();
    }
    if (status.deviceGone) {
        closeVanishedPort(index);
        return;
    }
    if (isAlarmRelayPort(index)) {
        std::lock_guard guard(slot.lock);
        handleAlarmContact(index, status);
        return;
    }
    // Anything beyond kChunkBytes stays queued in the device for the next poll.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(status.queuedBytes), kChunkBytes);
    if (count == 0) return;
    long n = 0;
    {
        std::lock_guard guard(slot.lock);
        n = slot.port->read(c.bytes.data(), count);
    }
    if (n <= 0) return;
    c.length = static_cast<std::size_t>(n);
    // The length can reach kChunkBytes, so the buffer needs one more byte than that for the
    // terminator.
    c.bytes[c.length] = 0;

    SensorMainWindow* mw = sensorLinks().mainWindow;
    if (index == serialIndexOfNumber(m_options.monitor_forward_port)) {
        if (mw) mw->ParseMonitorReply(index, c.bytes.data(), c.length, 1);
        return;
    }
    if (index == sensorPortIndex(kMonitorSensorSlot)) {
        if (mw) mw->ParseMonitorReply(index, c.bytes.data(), c.length, 0);
        return;
    }
    actOnMask(inputParser().Parse(index, c.bytes.data(), c.length));
}

// Hands at most one chunk to the parser and returns true while unread text remains. The test of
// len against position comes first because the unsigned subtraction below would otherwise wrap.
bool PortTable::PollTcpBuffer(int link) {
    if (link < 0 || link >= kLinkCount) return false;
    LinkSlot& l = m_links[static_cast<std::size_t>(link)];
    const std::size_t len = l.text.size();
    if (len == 0 || len < l.position) return false;
    const std::size_t count = std::min(len - l.position, kChunkBytes);
    PortChunk& c = m_chunks[static_cast<std::size_t>(kFirstLinkIndex + link)];
    std::copy_n(l.text.data() + l.position, count, c.bytes.data());
    c.bytes[count] = 0;
    c.length = count;
    l.position += count;
    actOnMask(inputParser().Parse(kFirstLinkIndex + link, c.bytes.data(), c.length));
    return l.position < len;
}

void PortTable::PollAll() {
    PollSerialPorts();
    PollLinks();
}

void PortTable::PollSerialPorts() {
    for (int index = 0; index < kSerialPortCount; ++index) {
        SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
        if (!slot.open) continue;
        if (slot.gone) tryReopen(index);
        else PollSerialPort(index);
    }
}

// A device that was open and vanished is another case than one that never opened: it is said once
// (the sensor status window shows it on every row of the port) and the port is tried again, so the
// sensors come back without a restart when the adapter is plugged in again.
void PortTable::closeVanishedPort(int index) {
    // The open flag stays set on purpose: PollSerialPorts skips slots that are not open, so
    // clearing it would end the reopen attempts.
    SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
    {
        std::lock_guard guard(slot.lock);
        if (slot.port) slot.port->close();
        slot.port.reset();
    }
    slot.gone = true;
    slot.reopenCountdown = kReopenTicks;
    std::fprintf(stderr, "port %d: device gone (%s)\n", index + 1, serial::devicePath(index + 1).c_str());
}

void PortTable::tryReopen(int index) {
    SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
    // With the countdown at kReopenTicks, the attempt falls on the kReopenTicks-th poll. It is
    // reloaded before the attempt, so a failure waits the full interval again.
    if (--slot.reopenCountdown > 0) return;
    slot.reopenCountdown = kReopenTicks;
    if (!OpenComPort(index)) return;
    slot.gone = false;
    std::fprintf(stderr, "port %d: device back, reopened\n", index + 1);
}

bool PortTable::DeviceGone(int index) const {
    return index >= 0 && index < kSerialPortCount && m_serial[static_cast<std::size_t>(index)].gone;
}

void PortTable::keepBacklog(LinkSlot& l) {
    // The text handed over goes; what is left waits for the next tick, the newest kLinkBacklogBytes of it.
    l.text.erase(0, std::min(l.position, l.text.size()));
    l.position = 0;
    if (l.text.size() > kLinkBacklogBytes) {
        const std::size_t cut = l.text.size() - kLinkBacklogBytes;
        l.dropped += cut;
        l.text.erase(0, cut);
    }
}

void PortTable::PollLinks() {
    // The repeat budget is shared by all links in one tick. If the first link uses it up, the
    // others still get their one unconditional chunk.
    int repeats = 0;
    for (int link = 0; link < kLinkCount; ++link) {
        bool more = PollTcpBuffer(link);
        while (more && repeats < kLinkRepeatBudget) {
            ++repeats;
            more = PollTcpBuffer(link);
        }
        keepBacklog(m_links[static_cast<std::size_t>(link)]);
    }
}

std::uint64_t PortTable::LinkOverflowCount(int link) const {
    if (link < 0 || link >= kLinkCount) return 0;
    return m_links[static_cast<std::size_t>(link)].dropped;
}

// The bits are independent, so one mask can trigger several actions. A new fix is passed on only
// while the source choice is 0 or 1.
void PortTable::actOnMask(int mask) {
    SensorMainWindow* mw = sensorLinks().mainWindow;
    if (!mw || mask == 0) return;
    if (mask & 1) {
        const int choice = mw->PositionSourceChoice();
        if (choice == 0 || choice == 1) mw->NewOwnShipFix();
    }
    if (mask & 2) mw->RequestDisplayUpdate();
    if ((mask & 4) && mw->StartupComplete() && mw->ConningClientConnected()) RepeatHeadingToClients();
}

void PortTable::RepeatHeadingToClients() {
    SensorMainWindow* mw = sensorLinks().mainWindow;
    if (!mw) return;
    char text[32];
    // The width pads with zeros to three whole digits: a heading of 7.5 becomes "007.5".
    std::snprintf(text, sizeof text, "$EIHDT,%05.1f,T", ownShipState().heading);
    std::string sentence = text;
    AppendNmeaChecksum(sentence);
    if (!mw->SendToHeadingClients(sentence)) mw->CloseTcpServer();
}

// Only unread text counts against the limit. The cut starts at position, which therefore stays
// valid: with position 100 and 50 bytes too many, bytes 100 to 149 go.
void PortTable::AppendLinkText(int link, std::string_view text) {
    if (link < 0 || link >= kLinkCount) return;
    LinkSlot& l = m_links[static_cast<std::size_t>(link)];
    l.text.append(text);
    if (l.text.size() - l.position > kLinkBufferBytes) {
        // A peer flooding between two ticks: the oldest unread text goes.
        const std::size_t cut = l.text.size() - l.position - kLinkBufferBytes;
        l.dropped += cut;
        l.text.erase(l.position, cut);
    }
}

// The reference shows the live buffer, so its content changes with the next append or poll.
const std::string& PortTable::LinkText(int link) const {
    static const std::string kEmpty;
    return link >= 0 && link < kLinkCount ? m_links[static_cast<std::size_t>(link)].text : kEmpty;
}

bool PortTable::WriteToPort(int index, std::string_view text) {
    if (index < 0 || index >= kSerialPortCount) return false;
    SerialSlot& slot = m_serial[static_cast<std::size_t>(index)];
    if (!slot.open) return false;
    std::lock_guard guard(slot.lock);
    // The port is tested under the lock because a vanished device leaves the open flag set with no
    // port behind it.
    return slot.port && slot.port->write(text);
}

bool PortTable::IsOpen(int index) const {
    return index >= 0 && index < kSerialPortCount && m_serial[static_cast<std::size_t>(index)].open;
}

bool PortTable::HasHandle(int index) const {
    return index >= 0 && index < kSerialPortCount && m_serial[static_cast<std::size_t>(index)].port != nullptr;
}

// A port without a handle cannot be marked open. Clearing the flag stops polling and writing but
// keeps the handle.
void PortTable::SetOpenFlag(int index, bool open) {
    if (index >= 0 && index < kSerialPortCount) m_serial[static_cast<std::size_t>(index)].open = open && HasHandle(index);
}

// The slot keeps ownership, and closing or reopening destroys the object. A caller on another
// thread must take PortLock before fetching the pointer, hold it during use, and not call
// WriteToPort for that port meanwhile.
serial::SerialPort* PortTable::Port(int index) {
    return index >= 0 && index < kSerialPortCount ? m_serial[static_cast<std::size_t>(index)].port.get() : nullptr;
}

std::mutex* PortTable::PortLock(int index) {
    return index >= 0 && index < kSerialPortCount ? &m_serial[static_cast<std::size_t>(index)].lock : nullptr;
}

// Serial ports and links share one index range. An index outside it is clamped, giving the first
// or last chunk.
PortChunk& PortTable::chunk(int port) {
    const int i = std::clamp(port, 0, kSerialPortCount + kLinkCount - 1);
    return m_chunks[static_cast<std::size_t>(i)];
}

PortTable& portTable() {
    static PortTable table;
    return table;
}

}  // namespace orveld
