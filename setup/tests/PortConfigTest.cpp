// The "Nmea Data" page's rules: rows and slots, sentence choices and their side effects, port refusals,
// fixed baud rates, network inputs, the output tab, the warning colours and the received lines.
#include "setup/PortConfig.h"

#include <gtest/gtest.h>

namespace orveld::setup {
namespace {

namespace F = SettingsFields;

class PortConfigTest : public ::testing::Test {
protected:
    SetupSettings s;
    PortConfig ports{s};
};

TEST_F(PortConfigTest, RowsEditTheirSlots) {
    const std::pair<int, int> rowSlot[] = {{1, 0},   {15, 14}, {16, kSlotMonitorControl}, {17, kSlotAlarm}, {18, kSlotControlUnit},
                                           {19, 28}, {20, 25}, {21, 26}, {22, 21}, {25, 24}};
    for (const auto& [row, slot] : rowSlot) {
        EXPECT_EQ(InputRow(row).slot, slot) << row;
        EXPECT_EQ(RowOfSlot(slot), row) << slot;
    }
    for (int slot = 15; slot <= 19; ++slot) EXPECT_EQ(RowOfSlot(slot), 0) << "slot " << slot << " has no row";
    EXPECT_STREQ(InputRow(15).name, "Route     RTE");
    EXPECT_EQ(InputRow(2).choices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(InputRow(22).choices, (std::vector<int>{49, 7, 16, 27, 28, 36}));
    EXPECT_EQ(SentenceName(50), "TTD");
    EXPECT_EQ(SentenceName(6), "");
    EXPECT_EQ(SentenceName(51), "");
}

TEST_F(PortConfigTest, GridCellsOfSerialNetworkAndEmptyInputs) {
    s.setSlotPort(0, 3);
    s.setSlotId(0, 1);
    s.setSlotText(0, "GPS 1");
    s.setBaudCode(3, kBaud38400);
    s.setSlotPort(1, 14);
    s.setSlotId(1, 3);
    s.setTcpAddress(2, "10.0.0.2");
    s.setTcpPort(2, 10110);
    s.setSlotPort(2, 15);
    EXPECT_EQ(ports.GridRowCells(1), (std::array<std::string, 6>{"Position 1", "GGA", "Com3", "38400", "", "GPS 1"}));
    EXPECT_EQ(ports.GridRowCells(2), (std::array<std::string, 6>{"Position 2", "RMC", "IP2", "10.0.0.2", "10110", ""}));
    EXPECT_EQ(ports.GridRowCells(3)[4], "----");
    // Never-assigned rows hold id 0; the grid shows no sentence for rows that cannot read it.
    EXPECT_EQ(ports.GridRowCells(4), (std::array<std::string, 6>{"COG/SOG 2", "- - -", "- - -", " - - - -", "", ""}));
    EXPECT_EQ(ports.GridRowCells(6)[1], "- - -");
    EXPECT_EQ(ports.GridRowCells(14)[1], "- - -");
    EXPECT_EQ(ports.GridRowCells(7)[1], "- - -");
    s.setSlotId(3, 11);
    s.setSlotId(5, 24);
    EXPECT_EQ(ports.GridRowCells(4)[1], "RMC");
    EXPECT_EQ(ports.GridRowCells(6)[1], "THS");
    // Found in use: sensor_port_2=99 was shown as no port. A number that names no port is shown and the
    // row marked.
    EXPECT_FALSE(ports.RowWarnings()[2]);
    s.setSlotPort(1, 99);
    EXPECT_EQ(ports.GridRowCells(2)[2], "?99");
    EXPECT_TRUE(ports.RowWarnings()[2]);
    for (const auto& [port, name] : std::initializer_list<std::pair<int, const char*>>{{0, "- - -"}, {12, "Com12"}, {16, "IP4"}, {17, "?17"}, {255, "?255"}})
        EXPECT_EQ(GridPortName(port), name) << port;
}

TEST_F(PortConfigTest, SentenceChoicesAndTheirSideEffects) {
    ports.SelectRow(8);   // Radar targets 1
    auto r = ports.SelectSentence(50);
    EXPECT_EQ(s.slotId(7), 50);
    EXPECT_EQ(s.slotId(8), 50) << "both radar-target rows carry the same sentence";
    EXPECT_EQ(ports.GridRowCells(9)[1], "TTD");
    ports.SelectRow(9);
    ports.SelectSentence(9);
    EXPECT_EQ(s.slotId(7), 9);

    struct Case {
        int row;
        int id;
        const char* text;
    } const cases[] = {
        {22, 7, "Orca streames"},      {22, 16, "Trinav streamers"}, {23, 27, "Nmea bearing"},
        {24, 28, "Optical bearing"},   {21, 34, "Current Night Nav."}, {21, 35, "Flir Thermal camera"},
        {25, 36, "Dynamic objects"},   {25, 49, ""},
    };
    for (const auto& c : cases) {
        ports.SelectRow(c.row);
        s.setSlotText(InputRow(c.row).slot, "old text");
        r = ports.SelectSentence(c.id);
        EXPECT_EQ(r.slotText, c.text) << c.id;
        EXPECT_EQ(s.slotText(InputRow(c.row).slot), c.text) << c.id;
    }
    ports.SelectRow(1);
    s.setSlotText(0, "keep");
    EXPECT_EQ(ports.SelectSentence(3).slotText, "keep");

    // Autopilots: type, label and the rate of the track-control port.
    s.setSlotPort(kSlotTrackControl, 6);
    ports.SelectRow(19);
    const struct {
        int id;
        int type;
        const char* label;
        std::uint8_t baud;
    } pilots[] = {{26, 3, "Simrad AP80", kBaud38400}, {45, 1, "Emri SEM200/FAP-2000", kBaud4800},
                  {38, 0, "Anschutz NP2025", kBaud4800}, {46, 2, "Anschutz NP5500", kBaud4800}};
    for (const auto& p : pilots) {
        r = ports.SelectSentence(p.id);
        EXPECT_EQ(s.autopilotType(), p.type);
        EXPECT_EQ(r.slotText, p.label);
        ASSERT_TRUE(r.baud.has_value());
        EXPECT_EQ(BaudCodeOfText(*r.baud), p.baud);
        EXPECT_EQ(s.baudCode(6), p.baud);
        EXPECT_EQ(r.reopenPort, 5);
    }
    EXPECT_TRUE(s.modified);
}

TEST_F(PortConfigTest, PortRefusals) {
    s.vdr_port = 3;
    s.image.set(F::fitness_alarm_port, 5);
    s.monitor_forward_port = 7;
    struct Case {
        int row;
        int bnwasMode;
        int port;
        const char* refusal;   // "" accepted
    } const cases[] = {
        {1, 0, 3, ""},                                                     // VDR port for a row below slot 15
        {17, 0, 3, "Port is set for alarm VDR use."},                      // ... refused for "Alarm ctrl."
        {1, 0, 5, "Port is set for BNWAS use."},                           // digital BNWAS takes the port from all
        {1, 1, 5, ""},                                                     // NMEA BNWAS only from the fixed-use rows
        {20, 1, 5, "Port is set for BNWAS use."},
        {2, 0, 7, "Port is set for monitor forwarding (See Mirrow.ini)."},
        {17, 0, 0, ""},                                                    // "----" is always allowed
        {18, 0, 9, ""},
    };
    for (const auto& c : cases) {
        s.fitness_alarm_mode = c.bnwasMode;
        ports.SelectRow(c.row);
        const int slot = InputRow(c.row).slot;
        s.setSlotPort(slot, 11);
        const auto r = ports.SelectPort(c.port);
        EXPECT_EQ(r.refusal.text, c.refusal) << "row " << c.row << " port " << c.port;
        if (r.refusal.refused()) {
            EXPECT_EQ(r.refusal.caption, "Not allowed selection !");
            EXPECT_EQ(s.slotPort(slot), 11) << "nothing stored";
        } else {
            EXPECT_EQ(s.slotPort(slot), c.port);
        }
    }
    ports.SelectRow(18);   // Control unit: a port is handed to the keyboard bridge
    EXPECT_TRUE(ports.SelectPort(9).handOverToKeyboard);
    EXPECT_FALSE(ports.SelectPort(0).handOverToKeyboard);
    ports.SelectRow(20);   // Navtex switches NAVTEX on and off
    ports.SelectPort(9);
    EXPECT_TRUE(s.image.get(F::show_navtex));
    ports.SelectPort(0);
    EXPECT_FALSE(s.image.get(F::show_navtex));
}

TEST_F(PortConfigTest, FixedRatesOverrideTheBaudChoice) {
    struct Case {
        int row;
        int autopilot;
        std::uint8_t before;
        const char* chosen;
        const char* shown;
    } const cases[] = {
        {18, 0, kBaud4800, "4800", "19200"},    // control unit: always 19200
        {19, 3, kBaud4800, "4800", "38400"},    // AP80
        {19, 2, kBaud4800, "9600", "9600"},     // NP5500: as chosen
        {19, 0, kBaud9600, "9600", "4800"},     // NP2025
        {17, 0, kBaud9600, "9600", "4800"},     // alarm
        {21, 0, kBaud9600, "38400", "4800"},    // camera
        {16, 0, kBaud4800, "19200", "19200"},   // monitor control keeps 9600 or 19200
        {16, 0, kBaud4800, "38400", "9600"},
        {1, 0, kBaud4800, "38400", "38400"},    // an ordinary input: as chosen
    };
    for (const auto& c : cases) {
        s.setAutopilotType(c.autopilot);
        ports.SelectRow(c.row);
        s.setSlotPort(InputRow(c.row).slot, 6);
        s.setBaudCode(6, c.before);
        const auto r = ports.SelectBaud(c.chosen);
        EXPECT_EQ(r.shown, c.shown) << "row " << c.row;
        EXPECT_EQ(s.baudCode(6), BaudCodeOfText(c.shown)) << "row " << c.row;
        EXPECT_EQ(r.reopenPort, 5);
    }
    ports.SelectRow(1);
    s.setSlotPort(0, 0);
    const auto none = ports.SelectBaud("4800");
    EXPECT_EQ(none.shown, " - - - -");
    EXPECT_FALSE(none.reopenPort.has_value());
}

// Found in use: a port given to "COG/SOG 2", which had no sentence yet, was saved without a sentence and with
// no rate for the port (port_baud_6=0, no sensor_id_4). A row given a port takes its first sentence and a
// port without a rate the row's.
TEST_F(PortConfigTest, APortGivenToARowWithoutASentenceBringsItsFirstSentenceAndRate) {
    struct Case {
        const char* what;
        int row;
        int idBefore;
        std::uint8_t baudBefore;
        int port;
        int id;                      // the slot's id afterwards
        std::uint8_t baud;           // COM6's code afterwards
        const char* text;            // the slot text afterwards
        bool textShown;              // the text box gets a new text
        bool reopened;               // COM6 is opened again at the new rate
    } const cases[] = {
        {"COG/SOG 2, never set", 4, 0, kBaudNone, 6, 10, kBaud4800, "kept", true, true},
        {"Heading 2, a rate already", 6, 0, kBaud38400, 6, 20, kBaud38400, "kept", true, false},
        {"Monitor ctrl.: its own rate", 16, 0, kBaudNone, 6, 48, kBaud9600, "kept", true, true},
        {"Control unit", 18, 0, kBaudNone, 6, 47, kBaud19200, "kept", true, true},
        {"Trackcontrol: the first autopilot", 19, 0, kBaudNone, 6, 38, kBaud4800, "Anschutz NP2025", true, true},
        {"Options 1: \"- - -\" keeps its text", 22, 0, kBaudNone, 6, kNoSentence, kBaud4800, "kept", false, true},
        {"Position 1 with a sentence", 1, 2, kBaud38400, 6, 2, kBaud38400, "kept", false, false},
        {"COG/SOG 2 on a network input", 4, 0, kBaudNone, 13, 10, kBaudNone, "kept", true, false},
        {"no port: nothing given", 4, 0, kBaudNone, 0, 0, kBaudNone, "kept", false, false},
    };
    for (const auto& c : cases) {
        SetupSettings fresh;
        PortConfig config(fresh);
        config.SelectRow(c.row);
        const int slot = InputRow(c.row).slot;
        fresh.setSlotId(slot, static_cast<std::uint8_t>(c.idBefore));
        fresh.setSlotText(slot, "kept");
        fresh.setBaudCode(6, c.baudBefore);
        const auto r = config.SelectPort(c.port);
        EXPECT_FALSE(r.refusal.refused()) << c.what;
        EXPECT_EQ(fresh.slotId(slot), c.id) << c.what;
        EXPECT_EQ(fresh.baudCode(6), c.baud) << c.what;
        EXPECT_EQ(fresh.slotText(slot), c.text) << c.what;
        EXPECT_EQ(r.slotText.has_value(), c.textShown) << c.what;
        EXPECT_EQ(r.reopenPort == std::optional<int>(5), c.reopened) << c.what;
        if (c.port != 0) {
            EXPECT_EQ(config.GridRowCells(c.row)[1], SentenceName(c.id)) << c.what;
        }
    }
    // Both radar-target rows carry one sentence: a second row given a port takes the first row's.
    ports.SelectRow(9);
    s.setSlotId(kSlotRadarTargets1, 50);
    s.setSlotId(kSlotRadarTargets2, 0);
    ports.SelectPort(6);
    EXPECT_EQ(s.slotId(kSlotRadarTargets2), 50);
    EXPECT_EQ(s.slotId(kSlotRadarTargets1), 50);
}

// Found in use: the export address box took "999.1.1.1abc" and it was saved. Only an address or nothing is
// an export address.
TEST(StationAddressText, AnAddressOrNothing) {
    const std::pair<const char*, const char*> accepted[] = {
        {"192.168.1.20", "192.168.1.20"}, {"192,168,1,20", "192.168.1.20"}, {" 10.0.0.6 ", "10.0.0.6"},
        {"", ""},                         {"0.0.0.0", "0.0.0.0"},           {"255.255.255.255", "255.255.255.255"},
    };
    for (const auto& [text, address] : accepted) {
        const auto got = StationAddress(text);
        ASSERT_TRUE(got.has_value()) << text;
        EXPECT_EQ(*got, address) << text;
    }
    for (const char* text : {"999.1.1.1abc", "999.1.1.1", "256.0.0.1", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.",
                             ".1.2.3", "a.b.c.d", "1.2.3.4abc", "1.2.3.-4", "1234.1.1.1", "1.2.3.4 5", "bridge-2"})
        EXPECT_FALSE(StationAddress(text).has_value()) << text;
}

// A network input's address is an IPv4 address or a computer's name that the record's 15 characters hold;
// its port a number 0 to 65535. "10.0.0.30" on the way to "10.0.0.300" is an address, the text typed is not.
TEST(NetworkInputText, AnAddressOrANameAndAPortNumber) {
    const std::pair<const char*, const char*> addresses[] = {
        {"10.0.0.1", "10.0.0.1"}, {"192,168,1,20", "192.168.1.20"}, {" 0.0.0.0 ", "0.0.0.0"},
        {"gps-bridge", "gps-bridge"}, {"nav1.ship", "nav1.ship"}, {"123456789012345", nullptr},
    };
    for (const auto& [text, address] : addresses) {
        const auto got = InputAddress(text);
        EXPECT_EQ(got.has_value(), address != nullptr) << text;
        if (got && address) {
            EXPECT_EQ(*got, address) << text;
        }
    }
    for (const char* text : {"", "10.0.0.300", "10.0.0", "1.2.3.4.5", "-bridge", "bridge-", "nav..ship", "nav_1",
                             "a-name-too-long-1", "10.0.0.1 x"})
        EXPECT_FALSE(InputAddress(text).has_value()) << text;

    const std::pair<const char*, int> numbers[] = {{"0", 0}, {"10110", 10110}, {" 2000 ", 2000}, {"65535", 65535}};
    for (const auto& [text, number] : numbers) EXPECT_EQ(InputPortNumber(text), std::optional<int>(number)) << text;
    for (const char* text : {"", "65536", "655350", "-1", "20x", "1e3", "2 000"})
        EXPECT_FALSE(InputPortNumber(text).has_value()) << text;
}

TEST_F(PortConfigTest, NetworkInputsAndTheirPortKind) {
    ports.SelectRow(1);
    s.setSlotPort(0, 13);
    EXPECT_EQ(ports.StoreIpInput("10110", "192,168,1,20"), "10110");
    EXPECT_EQ(s.tcpAddress(1), "192.168.1.20");
    EXPECT_EQ(s.tcpPort(1), 10110);
    ports.SelectRow(2);
    s.setSlotPort(1, 14);
    EXPECT_EQ(ports.StoreIpInput("10110", "192.168.1.20"), "0") << "the second input with the same address and port";
    EXPECT_EQ(s.tcpPort(2), 0);
    EXPECT_EQ(ports.StoreIpInput("10111", "192.168.1.20"), "10111");
    ports.ChooseUdp("10112");
    EXPECT_EQ(s.tcpAddress(2), "0.0.0.0");
    PortKindView v = ports.ShowPortKind(2);
    EXPECT_TRUE(v.network);
    EXPECT_EQ(v.portText, "10112");
    EXPECT_FALSE(v.addressEnabled);
    EXPECT_FALSE(v.tcp);
    s.setTcpPort(2, 0);
    EXPECT_EQ(ports.ShowPortKind(2).portText, "0");
    v = ports.ShowPortKind(1);
    EXPECT_TRUE(v.tcp);
    // A serial port shows its rate, the fixed-rate rows theirs.
    s.setSlotPort(0, 2);
    s.setBaudCode(2, kBaud9600);
    EXPECT_EQ(ports.ShowPortKind(1).baud, "9600");
    s.setSlotPort(kSlotMonitorControl, 2);
    EXPECT_EQ(ports.ShowPortKind(16).baud, "9600");
    s.setBaudCode(2, kBaud19200);
    EXPECT_EQ(ports.ShowPortKind(16).baud, "19200");
    EXPECT_EQ(ports.ShowPortKind(18).baud, "19200");
    // A serial slot stores no network input.
    ports.SelectRow(1);
    EXPECT_EQ(ports.StoreIpInput("4000", "1.2.3.4"), "4000");
    EXPECT_EQ(s.tcpPort(1), 10110);
}

TEST_F(PortConfigTest, OutputTabFollowsThePortsUses) {
    for (int p = 1; p <= 12; ++p) s.setXmit(p, 0x0F);
    s.setSlotPort(kSlotMonitorControl, 1);
    s.setSlotPort(kSlotAlarm, 2);
    s.setSlotPort(kSlotNavtex, 3);
    s.setSlotPort(kSlotControlUnit, 4);
    s.setSlotPort(kSlotTrackControl, 5);
    s.image.set(F::fitness_alarm_port, 6);
    s.vdr_port = 7;
    s.monitor_forward_port = 8;
    s.setSlotPort(0, 9);   // an input port keeps its rate
    s.setBaudCode(9, kBaud38400);
    s.setBaudCode(10, kBaud38400);
    const auto out = ports.ShowOutputTab();
    for (int p = 1; p <= 8; ++p) {
        EXPECT_FALSE(out[p].enabled) << p;
        EXPECT_EQ(s.xmit(p), 0) << "an output on the monitor-control port and the like loses its bits: " << p;
    }
    for (int p = 9; p <= 12; ++p) {
        EXPECT_TRUE(out[p].enabled) << p;
        EXPECT_EQ(out[p].checked, (std::array<bool, 4>{true, true, true, true}));
    }
    EXPECT_EQ(s.baudCode(9), kBaud38400);
    EXPECT_EQ(s.baudCode(10), kBaud4800) << "a free output port sends at 4800";
    ports.SetOutputBit(10, 2, false);
    EXPECT_EQ(s.xmit(10), 0x0B);
}

TEST_F(PortConfigTest, VdrBnwasAndGgaPortChecks) {
    s.setSlotPort(kSlotAlarm, 2);
    auto r = ports.SelectVdrPort(2);
    EXPECT_EQ(r.text, "Output on selected port is already in use!");
    EXPECT_EQ(r.caption, "Not allowed as VDR output port !");
    EXPECT_EQ(s.vdr_port, 0);
    EXPECT_FALSE(ports.SelectVdrPort(3).refused());
    EXPECT_EQ(s.vdr_port, 3);
    EXPECT_FALSE(ports.SelectVdrPort(3).refused()) << "choosing the VDR port again";

    s.setSlotPort(0, 4);   // COM4 used for input
    s.fitness_alarm_mode = 0;
    r = ports.SelectBnwasPort(4);
    EXPECT_EQ(r.caption, "Not allowed as digital BNWAS port !");
    EXPECT_EQ(s.image.get(F::fitness_alarm_port), 0);
    s.fitness_alarm_mode = 1;
    EXPECT_FALSE(ports.SelectBnwasPort(4).refused()) << "NMEA BNWAS output may share an input port";
    r = ports.SelectBnwasMode(0);   // back to digital: the port is checked again
    EXPECT_EQ(r.caption, "Not allowed as digital BNWAS port !");
    EXPECT_EQ(s.image.get(F::fitness_alarm_port), 0);
    s.fitness_alarm_mode = 1;
    r = ports.SelectBnwasPort(3);
    EXPECT_EQ(r.caption, "Not allowed as nmea BNWAS output port !");

    r = ports.SelectGgaOutputPort(3);
    EXPECT_EQ(r.caption, "Not allowed as NP5500 GGA output port !");
    EXPECT_EQ(s.slotPort(kSlotGgaOutput), 0);
    EXPECT_FALSE(ports.SelectGgaOutputPort(5).refused());
    EXPECT_EQ(s.slotPort(kSlotGgaOutput), 5);
}

TEST_F(PortConfigTest, SharedExclusivePortsAndTheForwardingPortAreRed) {
    s.setSlotPort(kSlotAlarm, 3);
    s.setSlotPort(0, 3);
    s.setSlotPort(1, 4);
    s.monitor_forward_port = 4;
    const auto red = ports.RowWarnings();
    std::vector<int> rows;
    for (int r = 1; r <= kInputRowCount; ++r)
        if (red[r]) rows.push_back(r);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 17})) << "no port is no conflict";
}

TEST_F(PortConfigTest, FifteenReceivedLinesOnePerHeader) {
    for (int i = 0; i < 14; ++i) ports.ShowSentenceLine("$GPX" + std::string(1, char('A' + i)) + "A,1");
    ports.ShowSentenceLine("$GPXAA,2");   // same header as the first
    EXPECT_EQ(ports.sentenceLines()[0], "$GPXAA,2");
    ports.ShowSentenceLine("$GPZZZ,3");
    ports.ShowSentenceLine("$GPYYY,4");   // all fourteen taken: the fifteenth line takes the newest
    EXPECT_EQ(ports.sentenceLines()[14], "$GPYYY,4");
    ports.ShowSentenceLine("$GPZZZ,5");
    EXPECT_EQ(ports.sentenceLines()[14], "$GPZZZ,5");
    ports.ClearSentenceLines();
    ports.ShowSentenceLine("$GPHDT,1");
    EXPECT_EQ(ports.sentenceLines()[0], "$GPHDT,1");
    EXPECT_EQ(ports.sentenceLines()[1], "");
}

}  // namespace
}  // namespace orveld::setup
