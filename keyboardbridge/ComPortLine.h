// ComPortLine: the keyboard's serial line over platform/serial. COMn is the device of the program-wide
// device map (ORVELD_COMn, else /dev/ttyS(n-1)); the line runs at 19200 baud, 8N1, without flow
// control, with DTR and RTS raised (a pseudo-terminal has no modem lines; that is not an error).
//
// Thread safety: the bridge's thread only.
// Ownership: owns the open device.
//
// Example:
//   orveld::lumvar::ComPortLine line;
//   if (line.open(4)) line.write("\x02" "A00\x03");
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

#include <memory>
#include <string>

namespace orveld::serial {
class SerialPort;
}

namespace orveld::lumvar {

class ComPortLine final : public SerialLine {
public:
    ComPortLine();
    ~ComPortLine() override;

    bool open(int comNumber) override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] long waiting() override;
    long read(char* buffer, std::size_t maxBytes) override;
    bool write(std::string_view bytes) override;
    [[nodiscard]] std::string lastError() const override;

private:
    std::unique_ptr<serial::SerialPort> m_port;
    std::string m_goneNote;   // why the last read failed when the port itself reported no error
};

}  // namespace orveld::lumvar
