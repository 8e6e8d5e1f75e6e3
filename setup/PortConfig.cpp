/*
 * Applies the rules for assigning sensor rows, sentences, ports and rates, and writes accepted
 * choices straight into the shared SetupSettings. SelectRow fixes the row that the later input
 * calls edit, so it has to come before them. Choosing a port can run on into choosing a sentence
 * and then a rate, which also empties the received-sentence lines. The output side asks one common
 * test whether a port is taken, then recomputes the output tab so that stored route bits agree
 * with it. Free functions at the top translate between stored numbers and their texts and check
 * typed addresses.
 */
#include "setup/PortConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

namespace orveld::setup {

namespace {

// The order within these lists matters: the first id is what giveSentenceAndRate gives a row that
// has no sentence of its own. They must stay above kRows, which copies them while the globals of
// this file are initialised in order.
const std::vector<int> kPosition1{0, 1, 2, 3};
const std::vector<int> kPosition2{0, 1, 2, 3, 4, 5};
const std::vector<int> kCogSog1{10, 11, 12, 13};
const std::vector<int> kCogSog2{10, 11, 12, 13, 14};
const std::vector<int> kHeading1{20, 21, 22, 23, 24};
const std::vector<int> kHeading2{20, 21, 22, 23, 24, 25};
// Starts with kNoSentence, so an options row that gets a port stays at "- - -" until the user
// picks something.
const std::vector<int> kOptions{49, 7, 16, 27, 28, 36};

// Indexed by row number. Entry 0 is a placeholder that InputRow returns for a row out of range;
// its slot of -1 is what callers test, and its empty choice list offers no sentence.
const InputRowInfo kRows[kInputRowCount + 1] = {
    {"", -1, {}},
    {"Position 1", 0, kPosition1},
    {"Position 2", 1, kPosition2},
    {"COG/SOG 1", 2, kCogSog1},
    {"COG/SOG 2", 3, kCogSog2},
    {"Heading 1", 4, kHeading1},
    {"Heading 2", 5, kHeading2},
    {"Water speed", 6, {40, 41, 42, 43}},
    {"Radar targets 1", 7, {9, 50}},
    {"Radar targets 2", 8, {9, 50}},
    {"Radar cursor 1", 9, {19}},
    {"Radar cursor 2", 10, {19}},
    {"AIS", 11, {29}},
    {"Depth", 12, {30, 31, 32}},
    {"Rel. wind", 13, {39}},
    {"Route     RTE", 14, {8}},
    {"Monitor ctrl.", kSlotMonitorControl, {48}},
    {"Alarm ctrl.", kSlotAlarm, {17, 18, 15}},
    {"Control unit", kSlotControlUnit, {47}},
    {"Trackcontrol", kSlotTrackControl, {38, 45, 46, 26}},
    {"Navtex", kSlotNavtex, {37}},
    {"Camera", kSlotCamera, {35, 34}},
    {"Options 1", 21, kOptions},
    {"Options 2", 22, kOptions},
    {"Options 3", 23, kOptions},
    {"Options 4", 24, kOptions},
};

// Indexed by sentence id, so an entry can't be moved or removed without changing the meaning of
// stored ids. Names repeat (3 and 11 are both "RMC"), so an id can't be recovered from its name.
constexpr const char* kSentenceNames[] = {
    "GNS",  "GGA",  "GLL",  "RMC",   "VDO",   "2000",  "",      "DNCNx", "WPL",   "TTM",   "VTG",   "RMC",   "OSD",
    "VDO",  "2000", "ALF",  "PRTNS", "Digi",  "ALR",   "RSD",   "HDT",   "OSD",   "VHW",   "VDO",   "THS",   "2000",
    "AP80", "xxBRG", "POxxx", "AIxxx", "DPT", "DBT",   "2000",  "",      "Curr",  "Flir",  "PTLKP", "NRX",   "2025",
    "MWV",  "VHW",  "OSD",  "VBW",   "2000",  "",      "Emri",  "5500",  "Rcu18", "Hatte", "- - -", "TTD",
};
// Ties the table to the upper bound of 50 that SentenceName checks before indexing.
static_assert(std::size(kSentenceNames) == 51);

bool serialPort(int port) { return port >= 1 && port <= 12; }

// Reads the leading number and ignores what follows it. Text without a number, such as the "----"
// shown for an unset port, gives 0, and so does a number too large for an int.
int parsePort(std::string_view text) {
    int v = 0;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} ? v : 0;
}

}  // namespace

const InputRowInfo& InputRow(int row) { return kRows[(row >= 1 && row <= kInputRowCount) ? row : 0]; }

bool RowOffersSentence(int row, int id) {
    const auto& choices = InputRow(row).choices;
    return std::find(choices.begin(), choices.end(), id) != choices.end();
}

int RowOfSlot(int slot) {
    for (int r = 1; r <= kInputRowCount; ++r)
        if (kRows[r].slot == slot) return r;
    return 0;
}

// The range check guards the table lookup, since the id may come straight from a stored slot.
std::string SentenceName(int id) { return (id >= 0 && id <= 50) ? kSentenceNames[id] : ""; }

std::string GridPortName(int port) {
    if (serialPort(port)) return "Com" + std::to_string(port);
    // Network inputs follow the twelve serial ports in the numbering, so 13 is IP1 and 16 is IP4.
    if (port >= 13 && port <= 16) return "IP" + std::to_string(port - 12);
    // A number that names no port (from a hand-edited file) is shown, not hidden as "none".
    if (PortOutOfRange(port)) return "?" + std::to_string(port);
    return "- - -";
}

std::string PortListText(int port) {
    if (serialPort(port)) return "COM " + std::to_string(port);
    if (port >= 13 && port <= 16) return "IP " + std::to_string(port - 12);
    return "----";
}

std::string BaudText(int code) {
    switch (code) {
    case kBaud4800: return "4800";
    case kBaud9600: return "9600";
    case kBaud38400: return "38400";
    case kBaud19200: return "19200";
    default: return " - - - -";
    }
}

// Only the exact texts match; the dashes BaudText gives for an unset rate come back as kBaudNone.
std::uint8_t BaudCodeOfText(std::string_view text) {
    if (text == "4800") return kBaud4800;
    if (text == "9600") return kBaud9600;
    if (text == "38400") return kBaud38400;
    if (text == "19200") return kBaud19200;
    return kBaudNone;
}

std::optional<std::string> StationAddress(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string address(text);
    std::replace(address.begin(), address.end(), ',', '.');
    // An empty text is a valid answer here, returned as an empty string and so distinct from the
    // nullopt of a refusal.
    if (address.empty()) return address;
    int parts = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = address.find('.', start);
        const std::string_view part = std::string_view(address).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Limiting a part to three digits also means the conversion below can't overflow: the
        // largest value it can meet is 999.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        int v = 0;
        std::from_chars(part.data(), part.data() + part.size(), v);
        // The count goes up only for a part in range, and a fifth part ends the check at once. Too
        // few parts are caught after the loop.
        if (v > 255 || ++parts > 4) return std::nullopt;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts != 4) return std::nullopt;
    return address;
}

std::optional<std::string> InputAddress(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string address(text);
    std::replace(address.begin(), address.end(), ',', '.');
    if (address.empty() || address.size() > 15) return std::nullopt;
    // Decides which rules apply. "10.0.0" is numeric and is refused for having three parts,
    // whereas "10.0.0.a" contains a letter and is judged as a name.
    const bool numeric = std::all_of(address.begin(), address.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    if (numeric) return StationAddress(address);
    // A name: labels of letters, digits and "-", none empty, none beginning or ending with "-".
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = address.find('.', start);
        const std::string_view label = std::string_view(address).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-') return std::nullopt;
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which a plain char can hold for non-ASCII text.
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return address;
}

std::optional<int> InputPortNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Five digits give at most 99999, which fits an int, so only the limit of 65535 is left to
    // check. "00080" is accepted as 80; "000080" is too long.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    if (v > 65535) return std::nullopt;
    return v;
}

PortConfig::PortConfig(SetupSettings& settings) : m_s(settings) {
    // A stored slot without a grid row gives 0 from RowOfSlot, which becomes row 1, so m_row is a
    // real row from the start.
    m_row = std::max(1, RowOfSlot(m_s.currentInputSlot));
}

// The cells are name, sentence, port, address or rate, TCP port and free text. ShowPortKind reads
// the address and port by their positions 3 and 4, so the order can't change on its own. A row out
// of range gives six empty texts.
std::array<std::string, 6> PortConfig::GridRowCells(int row) const {
    const InputRowInfo& info = InputRow(row);
    std::array<std::string, 6> cells;
    if (info.slot < 0) return cells;
    const int port = m_s.slotPort(info.slot);
    cells[0] = info.name;
    // A slot that was never given a sentence of its row holds id 0, the name of a position sentence: show it
    // as unset rather than claim that COG/SOG 2 or Heading 2 reads GNS.
    const int id = m_s.slotId(info.slot);
    cells[1] = RowOffersSentence(row, id) ? SentenceName(id) : SentenceName(kNoSentence);
    cells[2] = GridPortName(port);
    if (port >= 13 && port <= 16) {
        cells[3] = m_s.tcpAddress(port - 12);
        const int tcp = m_s.tcpPort(port - 12);
        cells[4] = tcp > 0 ? std::to_string(tcp) : "----";
    } else {
        cells[3] = BaudText(serialPort(port) ? m_s.baudCode(port) : 0);
    }
    cells[5] = m_s.slotText(info.slot);
    return cells;
}

// Counts how many rows use each port, then marks rows in three passes. An alarm row and Position 1
// both on COM 3 give a count of 2 and both turn red; two ordinary rows sharing a port stay
// unmarked as long as no exclusive row is on it.
std::array<bool, kInputRowCount + 1> PortConfig::RowWarnings() const {
    std::array<int, 17> uses{};
    for (int r = 1; r <= kInputRowCount; ++r) {
        const int p = m_s.slotPort(kRows[r].slot);
        // A stored port byte can be above 16, which would index past the end of the array.
        if (p >= 0 && p <= 16) ++uses[p];
    }
    std::array<bool, kInputRowCount + 1> red{};
    auto markPort = [&](int port) {
        for (int r = 1; r <= kInputRowCount; ++r)
            if (m_s.slotPort(kRows[r].slot) == port) red[r] = true;
    };
    // "No port" is shared by many rows and is no conflict.
    for (int slot : {kSlotAlarm, kSlotCamera, kSlotControlUnit, kSlotTrackControl, kSlotMonitorControl}) {
        const int p = m_s.slotPort(slot);
        if (p >= 1 && p <= 16 && uses[p] > 1) markPort(p);
    }
    // Without the test for 0, an unset forwarding port would mark all the rows that have no port.
    if (m_s.monitor_forward_port > 0) markPort(m_s.monitor_forward_port);
    for (int r = 1; r <= kInputRowCount; ++r)
        if (PortOutOfRange(m_s.slotPort(kRows[r].slot))) red[r] = true;
    return red;
}

// Keeps m_row and the slot in the settings in step; a row out of range changes neither.
void PortConfig::SelectRow(int row) {
    if (row < 1 || row > kInputRowCount) return;
    m_row = row;
    m_s.currentInputSlot = kRows[row].slot;
}

void PortConfig::SetSlotText(std::string_view text) {
    m_s.setSlotText(currentSlot(), text.substr(0, 20));
    m_s.modified = true;
}

// Stores the sentence, then works out the text that goes with it. Ids without a text of their own
// keep the slot's present text. For an autopilot sentence the type and the rate are set as well,
// and the rate's outcome is passed on to the caller.
PortConfig::SentenceResult PortConfig::SelectSentence(int id) {
    SentenceResult result;
    const int slot = currentSlot();
    m_s.setSlotId(slot, static_cast<std::uint8_t>(id));
    // The two radar-target rows share one sentence, so choosing it in either row writes both
    // slots.
    if (slot == kSlotRadarTargets1) m_s.setSlotId(kSlotRadarTargets2, static_cast<std::uint8_t>(id));
    if (slot == kSlotRadarTargets2) m_s.setSlotId(kSlotRadarTargets1, static_cast<std::uint8_t>(id));
    result.slotText = m_s.slotText(slot);
    switch (id) {
    case 7: result.slotText = "Orca streames"; break;
    case 16: result.slotText = "Trinav streamers"; break;
    case 27: result.slotText = "Nmea bearing"; break;
    case 28: result.slotText = "Optical bearing"; break;
    case 34: result.slotText = "Current Night Nav."; break;
    case 35: result.slotText = "Flir Thermal camera"; break;
    case 36: result.slotText = "Dynamic objects"; break;
    case 49: result.slotText.clear(); break;
    default: break;
    }
    if (const int type = AutopilotTypeOfId(id); type >= 0) {
        static constexpr const char* kLabels[] = {"Anschutz NP2025", "Emri SEM200/FAP-2000", "Anschutz NP5500", "Simrad AP80"};
        result.slotText = kLabels[type];
        // Has to come before SelectBaud, which reads the autopilot type to decide the rate of the
        // track-control row.
        m_s.setAutopilotType(type);
        const BaudResult baud = SelectBaud(type == 3 ? "38400" : "4800");
        result.baud = baud.shown;
        result.reopenPort = baud.reopenPort;
    }
    m_s.setSlotText(slot, result.slotText);
    m_s.modified = true;
    return result;
}

// All checks run before anything is stored, and the first one that matches supplies the warning.
// Port 0 skips them, so a row can be released whatever else is in use.
PortConfig::PortResult PortConfig::SelectPort(int port) {
    PortResult result;
    const int slot = currentSlot();
    if (port != 0) {
        const int bnwas = m_s.image.get(SettingsFields::fitness_alarm_port);
        const char* caption = "Not allowed selection !";
        // In mode 0 the BNWAS port is closed to every slot. In mode 1 only slots beyond
        // kSlotLastOrdinary are kept off it, by the last test, and the VDR port is treated in the
        // same way.
        if (m_s.fitness_alarm_mode == 0 && port == bnwas) result.refusal = {"Port is set for BNWAS use.", caption};
        else if (port == m_s.monitor_forward_port) result.refusal = {"Port is set for monitor forwarding (See Mirrow.ini).", caption};
        else if (slot > kSlotLastOrdinary && port == m_s.vdr_port) result.refusal = {"Port is set for alarm VDR use.", caption};
        else if (slot > kSlotLastOrdinary && m_s.fitness_alarm_mode == 1 && port == bnwas)
            result.refusal = {"Port is set for BNWAS use.", caption};
        if (result.refusal.refused()) return result;
    }
    // Stored before giveSentenceAndRate runs, because that method and SelectBaud read the port
    // back from the slot.
    m_s.setSlotPort(slot, static_cast<std::uint8_t>(port));
    if (slot == kSlotControlUnit && port != 0) result.handOverToKeyboard = true;
    if (slot == kSlotNavtex) m_s.image.set(SettingsFields::show_navtex, port != 0);
    m_s.modified = true;
    if (port != 0) giveSentenceAndRate(result);
    return result;
}

void PortConfig::giveSentenceAndRate(PortResult& result) {
    // A row that reads a port reads a sentence at a rate: one never given a sentence would be written
    // without one, and a port without a rate would leave the chart program guessing.
    const int slot = currentSlot();
    const InputRowInfo& row = InputRow(m_row);
    // A COG/SOG 2 row still holding id 0 doesn't offer it and gets 10, its first choice. A
    // Position row does offer 0 and keeps it.
    if (!RowOffersSentence(m_row, m_s.slotId(slot))) {
        int id = row.choices.front();
        // Both radar-target rows carry one sentence: the other row's, when it has one.
        const int pair = slot == kSlotRadarTargets1 ? kSlotRadarTargets2 : (slot == kSlotRadarTargets2 ? kSlotRadarTargets1 : -1);
        if (pair >= 0 && RowOffersSentence(m_row, m_s.slotId(pair))) id = m_s.slotId(pair);
        // Goes round SelectSentence, which would empty the slot's text for this id.
        if (id == kNoSentence) {
            m_s.setSlotId(slot, static_cast<std::uint8_t>(id));   // "- - -" is the row's own choice; its text stays
        } else {
            const SentenceResult chosen = SelectSentence(id);
            result.slotText = chosen.slotText;
            result.reopenPort = chosen.reopenPort;
        }
    }
    const int port = m_s.slotPort(slot);
    // Read only after the sentence step: an autopilot sentence has by then set a rate through
    // SelectBaud, and a rate already present is left alone. Network ports have none to set.
    if (serialPort(port) && m_s.baudCode(port) == kBaudNone) {
        // Rows with a prescribed rate get it from ShowPortKind, so a control unit takes "19200".
        // An ordinary row shows dashes here, which convert to kBaudNone, and falls back to "4800".
        const std::string rowRate = ShowPortKind(m_row).baud;
        const BaudResult rate = SelectBaud(BaudCodeOfText(rowRate) != kBaudNone ? rowRate : "4800");
        result.reopenPort = rate.reopenPort;
    }
}

// The rate is stored per port, not per slot, so rows that share a serial port share its rate. The
// text asked for is only a wish: some slots replace it, and the caller must show the one returned.
PortConfig::BaudResult PortConfig::SelectBaud(std::string_view text) {
    BaudResult result;
    const int slot = currentSlot();
    const int port = m_s.slotPort(slot);
    m_s.modified = true;
    // With no port there is nowhere to keep a rate; the received lines stay as they are.
    if (port == 0) {
        result.shown = " - - - -";
        return result;
    }
    std::string chosen(text);
    switch (slot) {
    case kSlotControlUnit: chosen = "19200"; break;
    case kSlotTrackControl:
        // Type 3 is held at 38400 and type 2 keeps the requested rate; the other types are held at
        // 4800.
        if (m_s.autopilotType() == 3) chosen = "38400";
        else if (m_s.autopilotType() != 2) chosen = "4800";
        break;
    case kSlotAlarm:
    case kSlotCamera: chosen = "4800"; break;
    case kSlotMonitorControl:
        if (chosen != "9600" && chosen != "19200") chosen = "9600";
        break;
    default: break;
    }
    result.shown = chosen;
    if (serialPort(port)) {
        m_s.setBaudCode(port, BaudCodeOfText(chosen));
        // The caller expects an index from 0, so COM 3 is reported as 2.
        result.reopenPort = port - 1;
    }
    // The lines shown were received under the earlier rate, so the display starts afresh.
    ClearSentenceLines();
    return result;
}

PortKindView PortConfig::ShowPortKind(int row) const {
    PortKindView view;
    const int slot = InputRow(row).slot;
    if (slot < 0) return view;
    const int port = m_s.slotPort(slot);
    if (port > 12) {
        view.network = true;
        const auto cells = GridRowCells(row);
        view.address = cells[3];
        view.portText = cells[4];
        // A text that sorts before "0" (such as "----") stands for no port.
        if (view.portText < "0") view.portText = "0";
        view.addressEnabled = view.address != "0.0.0.0";
        view.tcp = view.addressEnabled;
        return view;
    }
    switch (slot) {
    case kSlotControlUnit: view.baud = "19200"; break;
    case kSlotTrackControl: view.baud = m_s.autopilotType() == 3 ? "38400" : "4800"; break;
    case kSlotAlarm:
    case kSlotCamera: view.baud = "4800"; break;
    case kSlotMonitorControl: view.baud = serialPort(port) && m_s.baudCode(port) == kBaud19200 ? "19200" : "9600"; break;
    default: view.baud = BaudText(serialPort(port) ? m_s.baudCode(port) : 0); break;
    }
    return view;
}

std::string PortConfig::StoreIpInput(std::string_view portText, std::string_view address) {
    const int port = m_s.slotPort(currentSlot());
    std::string box(portText);
    // When the current slot isn't on a network input, nothing is stored and the text comes back
    // unchanged.
    if (port < 13 || port > 16) return box;
    const int ip = port - 12;
    int number = parsePort(portText);
    std::string addr(address.substr(0, std::min<std::size_t>(address.size(), 15)));
    std::replace(addr.begin(), addr.end(), ',', '.');
    for (int other = 1; other <= 4; ++other) {
        if (other == ip) continue;
        if (m_s.tcpPort(other) == number && m_s.tcpAddress(other) == addr) {
            number = 0;
            box = "0";
        }
    }
    m_s.setTcpAddress(ip, addr);
    m_s.setTcpPort(ip, number);
    m_s.modified = true;
    return box;
}

// All UDP inputs carry the same address, so the duplicate check in StoreIpInput comes down to
// comparing their port numbers.
void PortConfig::ChooseUdp(std::string_view portText) { (void)StoreIpInput(portText, "0.0.0.0"); }

// Callers must rule out port 0 first, because unset uses are stored as 0 and would match it. A
// caller checking a new port for a use listed here also clears that use's own field beforehand, or
// the port would count against itself.
bool PortConfig::outputDisabled(int port) const {
    for (int slot : {kSlotAlarm, kSlotNavtex, kSlotControlUnit, kSlotTrackControl, kSlotMonitorControl})
        if (m_s.slotPort(slot) == port) return true;
    return port == m_s.image.get(SettingsFields::fitness_alarm_port) || port == m_s.vdr_port ||
           port == m_s.monitor_forward_port;
}

// Not just a query: it changes stored output bits and rates and marks the settings modified on
// each call. Element 0 of the result is unused, so that the index equals the port number.
std::array<PortConfig::OutputPortState, 13> PortConfig::ShowOutputTab() {
    std::array<OutputPortState, 13> out{};
    std::set<int> inputPorts;
    for (int r = 1; r <= kInputRowCount; ++r) inputPorts.insert(m_s.slotPort(kRows[r].slot));
    for (int p = 1; p <= 12; ++p) {
        out[p].enabled = !outputDisabled(p);
        if (!out[p].enabled) {
            // The bits are erased from the settings, so freeing the port later doesn't bring its
            // earlier choices back.
            m_s.setXmit(p, 0);
            continue;
        }
        // Bit n belongs to list item n: a stored 5 is binary 0101 and checks items 0 and 2.
        for (int bit = 0; bit < 4; ++bit) out[p].checked[bit] = (m_s.xmit(p) >> bit) & 1;
        // A port that some row reads keeps the rate chosen for that input.
        if (inputPorts.count(p) == 0) m_s.setBaudCode(p, kBaud4800);
    }
    m_s.modified = true;
    return out;
}

// Changes one bit and leaves the others: with 5 stored, switching item 1 on gives 7, and switching
// item 0 off gives 4.
void PortConfig::SetOutputBit(int port, int item, bool on) {
    if (!serialPort(port) || item < 0 || item > 3) return;
    const std::int32_t bit = std::int32_t{1} << item;
    m_s.setXmit(port, on ? (m_s.xmit(port) | bit) : (m_s.xmit(port) & ~bit));
    m_s.modified = true;
}

Refusal PortConfig::SelectVdrPort(int port) {
    Refusal refusal;
    const int previous = m_s.vdr_port;
    m_s.vdr_port = 0;   // the port's own use does not count against it
    if (port != 0 && outputDisabled(port)) {
        refusal = {"Output on selected port is already in use!", "Not allowed as VDR output port !"};
        port = 0;
    }
    (void)previous;
    m_s.vdr_port = port;
    // Recomputed after the new port is stored, so a port just claimed for VDR loses its route
    // sentences at once.
    ShowOutputTab();
    return refusal;
}

Refusal PortConfig::SelectBnwasPort(int port) {
    Refusal refusal;
    const int stored = m_s.image.get(SettingsFields::fitness_alarm_port);
    // Choosing the port already stored passes without a check, so SelectBnwasMode has to clear the
    // field to get one.
    if (port != 0 && port != stored) {
        m_s.image.set(SettingsFields::fitness_alarm_port, 0);
        bool usedForInput = false;
        for (int r = 1; r <= kInputRowCount; ++r) usedForInput = usedForInput || m_s.slotPort(kRows[r].slot) == port;
        // Mode 0 needs the port for itself, both input and output; mode 1 needs only the output.
        // With Position 1 on COM 4, that port is refused in mode 0 but can be accepted in mode 1.
        if (m_s.fitness_alarm_mode == 0 && (usedForInput || outputDisabled(port)))
            refusal = {"Selected port is already in use!", "Not allowed as digital BNWAS port !"};
        else if (m_s.fitness_alarm_mode == 1 && outputDisabled(port))
            refusal = {"Output on selected port is already in use!", "Not allowed as nmea BNWAS output port !"};
        if (refusal.refused()) port = 0;
    }
    m_s.image.set(SettingsFields::fitness_alarm_port, port);
    ShowOutputTab();
    return refusal;
}

Refusal PortConfig::SelectBnwasMode(int mode) {
    m_s.fitness_alarm_mode = mode == 1 ? 1 : 0;
    // The stored port is checked again under the new mode.
    const int port = m_s.image.get(SettingsFields::fitness_alarm_port);
    // With the field at 0 the old port counts as a new choice in SelectBnwasPort and goes through
    // its full check.
    m_s.image.set(SettingsFields::fitness_alarm_port, 0);
    return SelectBnwasPort(port);
}

Refusal PortConfig::SelectGgaOutputPort(int port) {
    Refusal refusal;
    // The port this output already has is accepted again unchecked. A refusal returns before the
    // store, so the earlier port remains.
    if (port != 0 && port != m_s.slotPort(kSlotGgaOutput) && outputDisabled(port)) {
        refusal = {"Output on selected port is already in use!", "Not allowed as NP5500 GGA output port !"};
        return refusal;
    }
    m_s.setSlotPort(kSlotGgaOutput, static_cast<std::uint8_t>(port));
    m_s.modified = true;
    return refusal;
}

// Each header keeps its line, so a new sentence replaces the last one of its kind: "$GPGGA,1" and
// "$GPGGA,2" share the six characters "$GPGGA". The search for a known header comes before the one
// for a free line, or repeats would spread over several lines.
void PortConfig::ShowSentenceLine(std::string_view sentence) {
    const std::string header(sentence.substr(0, std::min<std::size_t>(6, sentence.size())));
    int line = -1;
    for (int i = 0; i < 15 && line < 0; ++i)
        if (!m_headers[i].empty() && m_headers[i] == header) line = i;
    // Stops short of index 14, which is kept for overflow. The first fourteen headers get lasting
    // lines; the fifteenth and later ones overwrite each other in the last line.
    for (int i = 0; i < 14 && line < 0; ++i)
        if (m_headers[i].empty()) line = i;
    if (line < 0) line = 14;
    m_headers[line] = header;
    m_lines[line] = std::string(sentence);
}

// Both arrays are emptied together, because a header left behind would go on reserving a line that
// shows nothing.
void PortConfig::ClearSentenceLines() {
    m_lines.fill({});
    m_headers.fill({});
}

}  // namespace orveld::setup
