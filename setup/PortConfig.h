// PortConfig: the "Nmea Data" page's configuration rules: which sensor slot each input row edits, the
// sentence choices per row, the port and baud choices with the rules that keep a port from serving two
// uses, the network inputs, the output tab (route sentences per port, VDR, BNWAS and autopilot GGA
// ports), the grid's texts and warning colours, and the fifteen lines of received sentences.
//
// Choices that are refused are answered with the warning text and caption to show (shown by the caller
// through os::showMessageBox, as a task-modal warning) and store nothing.
//
// Thread safety: main thread.
//
// Example:
//   PortConfig ports(settings);
//   ports.SelectRow(1);                            // "Position 1"
//   auto r = ports.SelectPort(3);                  // COM 3
//   if (!r.refusal.empty()) os::showMessageBox(r.refusal, r.caption, ...);
#pragma once

#include "setup/SetupSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::setup {

inline constexpr int kInputRowCount = 25;
// The sentence id whose name "- - -" says that no sentence is chosen.
inline constexpr int kNoSentence = 49;

struct InputRowInfo {
    const char* name;
    int slot;
    std::vector<int> choices;   // sentence ids, the first is the row's first choice
};
// Rows 1..25.
[[nodiscard]] const InputRowInfo& InputRow(int row);
// The grid row (1..25) that edits a slot; 0 for a slot without a row (15..19).
[[nodiscard]] int RowOfSlot(int slot);
// True when row (1..25) offers the sentence id among its choices.
[[nodiscard]] bool RowOffersSentence(int row, int id);
// True for a port byte that names no port of the lists (above 16).
[[nodiscard]] constexpr bool PortOutOfRange(int port) { return port > 16; }
// The six-character sentence names by id (0..50); "" outside the table.
[[nodiscard]] std::string SentenceName(int id);
// "- - -", "Com1".."Com12", "IP1".."IP4".
[[nodiscard]] std::string GridPortName(int port);
// The port list's texts: "----", "COM 1".."COM 12", "IP 1".."IP 4" (index = port byte).
[[nodiscard]] std::string PortListText(int port);
// "4800", "9600", "38400", "19200" for codes 1..4, else " - - - -".
[[nodiscard]] std::string BaudText(int code);
// The code of a baud text (0 for none).
[[nodiscard]] std::uint8_t BaudCodeOfText(std::string_view text);
// An other station's export address as typed: empty (no station) or an IPv4 address of four numbers
// 0..255 joined by dots (a "," counts as "."; blanks around it are dropped). Nothing for any other text.
[[nodiscard]] std::optional<std::string> StationAddress(std::string_view text);
// A network input's address as typed: an IPv4 address of four numbers 0..255 joined by dots ("0.0.0.0" is
// the UDP listener) or a computer's name (letters, digits, "-" and dots), at most 15 characters, as the
// settings record holds it; a "," counts as "." and blanks around it are dropped. A text of digits and dots
// only is an address or nothing. Nothing for an empty or any other text.
[[nodiscard]] std::optional<std::string> InputAddress(std::string_view text);
// A network input's port number as typed: 0 (none) to 65535, digits only (blanks around them dropped).
[[nodiscard]] std::optional<int> InputPortNumber(std::string_view text);

struct Refusal {
    std::string text;      // empty: accepted
    std::string caption;
    [[nodiscard]] bool refused() const { return !text.empty(); }
};

// What the port kind shows for a row (TForm1::ShowPortKind).
struct PortKindView {
    bool network = false;          // IP controls shown, baud controls hidden
    std::string address;           // network: the address box
    std::string portText;          // network: the port box
    bool addressEnabled = true;    // network: unless the address is "0.0.0.0"
    bool tcp = true;               // network: "TCP" checked, else "UDP"
    std::string baud;              // serial: the baud list's text
};

class PortConfig {
public:
    explicit PortConfig(SetupSettings& settings);

    // ---- grid
    [[nodiscard]] std::array<std::string, 6> GridRowCells(int row) const;
    // Rows drawn red: an exclusive input sharing its port, or an input on the monitor-forwarding port.
    [[nodiscard]] std::array<bool, kInputRowCount + 1> RowWarnings() const;

    // ---- input controls (the current row is the settings' current input slot)
    [[nodiscard]] int currentRow() const { return m_row; }
    [[nodiscard]] int currentSlot() const { return InputRow(m_row).slot; }
    // Grid row selection (rows 1..25); does not mark the settings modified.
    void SelectRow(int row);
    void SetSlotText(std::string_view text);
    struct SentenceResult {
        std::string slotText;              // the text box's new text
        std::optional<std::string> baud;   // the baud list was set and the baud selection ran
        std::optional<int> reopenPort;     // serial port index 0..11 to close and open again
    };
    SentenceResult SelectSentence(int id);
    struct PortResult {
        Refusal refusal;
        bool handOverToKeyboard = false;   // RAVKPutSPort(port) when the bridge runs
        // A row given a port without a sentence of its own took its first sentence (the text box's new
        // text), and a serial port without a rate the row's rate (the port to open again).
        std::optional<std::string> slotText;
        std::optional<int> reopenPort;     // serial port index 0..11
    };
    PortResult SelectPort(int port);
    struct BaudResult {
        std::string shown;                 // the text the baud list shows afterwards
        std::optional<int> reopenPort;     // serial port index 0..11
    };
    BaudResult SelectBaud(std::string_view text);
    [[nodiscard]] PortKindView ShowPortKind(int row) const;
    // Stores the address and port of the current slot's network input; returns the port box's text
    // ("0" when another input has the same address and port).
    std::string StoreIpInput(std::string_view portText, std::string_view address);
    // "UDP" released: the address becomes "0.0.0.0" and is stored.
    void ChooseUdp(std::string_view portText);

    // ---- output tab
    struct OutputPortState {
        bool enabled = false;
        std::array<bool, 4> checked{};   // APB, RMB, RMC, WPL+RTE
    };
    // Recomputes the tab: disabled ports lose their output bits, free enabled ports get 4800.
    std::array<OutputPortState, 13> ShowOutputTab();   // index 1..12
    // Checking or unchecking list item (0 APB, 1 RMB, 2 RMC, 3 WPL+RTE) for port 1..12.
    void SetOutputBit(int port, int item, bool on);
    Refusal SelectVdrPort(int port);
    Refusal SelectBnwasPort(int port);
    Refusal SelectBnwasMode(int mode);
    Refusal SelectGgaOutputPort(int port);

    // ---- received sentences (fifteen lines, one per distinct header)
    void ShowSentenceLine(std::string_view sentence);
    void ClearSentenceLines();
    [[nodiscard]] const std::array<std::string, 15>& sentenceLines() const { return m_lines; }

private:
    [[nodiscard]] bool outputDisabled(int port) const;
    void giveSentenceAndRate(PortResult& result);
    SetupSettings& m_s;
    int m_row = 1;
    std::array<std::string, 15> m_lines;
    std::array<std::string, 15> m_headers;
};

}  // namespace orveld::setup
