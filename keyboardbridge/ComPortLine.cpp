#include "keyboardbridge/ComPortLine.h"

#include "keyboardbridge/KeyboardBridge.h"
#include "platform/serial/SerialPort.h"

namespace orveld::lumvar {

namespace {
constexpr int kWriteTimeoutMs = 500;   // a frame is a few bytes: a line that takes longer is stuck
}  // namespace

ComPortLine::ComPortLine() : m_port(std::make_unique<serial::SerialPort>()) {}
ComPortLine::~ComPortLine() = default;

bool ComPortLine::open(int comNumber) {
    if (!m_port->open(serial::devicePath(comNumber), kBaudRate)) return false;
    (void)m_port->setDtr(true);
    (void)m_port->setRts(true);
    return true;
}

void ComPortLine::close() { m_port->close(); }
bool ComPortLine::isOpen() const { return m_port->isOpen(); }
long ComPortLine::waiting() { return m_port->status().queuedBytes; }
long ComPortLine::read(char* buffer, std::size_t maxBytes) {
    m_goneNote.clear();
    const long n = m_port->read(buffer, maxBytes);
    if (n != 0) return n;
    // A hung-up line (an unplugged adapter, the other end of a pseudo-terminal closed) may read as
    // "nothing yet" for ever: its status tells.
    if (m_port->isOpen() && m_port->status().deviceGone) {
        m_goneNote = "the device is gone";
        return -1;
    }
    return 0;
}
bool ComPortLine::write(std::string_view bytes) { return m_port->write(bytes, kWriteTimeoutMs); }
std::string ComPortLine::lastError() const { return m_goneNote.empty() ? m_port->lastError() : m_goneNote; }

}  // namespace orveld::lumvar
