// The language switch over any language file: every section and key the switch reads, the lists it rebuilds
// and the texts it composes (the track window's first time span from a setting taken from the input), over
// stand-in windows. Looks for crashes and reads outside the input only.
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/mainwindow/LanguageSwitch.h"
#include "chartprogram/mainwindow/tests/FakeLanguageTargets.h"
#include "platform/os/IniFile.h"

#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto file = os::IniFile::fromText(bytes);

    LanguageSwitchInputs in;
    if (size >= sizeof(double)) std::memcpy(&in.tracks_hours_option_value, data, sizeof(double));
    in.tcp_adr_6 = "192.168.100.10";
    in.tcp_adr_5 = "192.168.100.11";
    in.export_id = std::string(bytes.substr(0, std::min<std::size_t>(size, 12)));
    in.sensor_txt_8 = "Radar 1 ";

    testing::FakeLanguageTargets t;
    t.windows = {"TForm1", "TBrgList", "TAlarmDlg"};
    t.visibleWindows = {"TAlarmDlg"};
    for (std::string_view c : {"txAlert", "btnAlert", "ckNoAlarm", "gbF1", "btnWpSpd", "F1Panel"}) t.put({"TForm1", c}, "x");
    for (std::string_view c : {"Arpa1Btn", "Arpa1Btn2", "RadarBtn", "btnPickRt", "btnBrgNm", "btnEblTrue"})
        t.put({"TForm1", c, TextPart::Hint}, "hint");
    t.put({"TForm1", "dtCopyFrom", TextPart::DisplayFormat}, "dd.MM.yy");
    for (std::string_view l : {"Daylight", "Daylight2", "DispMode", "cmbSetup", "cmbAux", "rgDataData", "F1Text", "cklChart", "cbLogHr", "cmbCpaPos"})
        t.putList("TForm1", l, {"a", "b", "c", "d", "e"}, 4);
    t.putList("TDbObj", "cmbSort", {"a", "b", "c", "d", "e"});
    t.putList("TTrackDlg", "cbTimeLast", {"a", "b"}, 1);
    t.put({"TTrackDlg", "HourText", TextPart::Field}, "hour");
    t.put({"TTrackDlg", "HoursText", TextPart::Field}, "hours");
    t.put({"TSetupPort", ""}, "Nmea data inputs");
    for (int c = 0; c < 13; ++c) t.put({"TWpDlg", "Grid", TextPart::Column, c}, "c");
    t.put({"TAlarmDlg", "Grid", TextPart::Column, 0}, "");
    t.put({"TBrgList", "btnExport"}, "Export");
    t.put({"TBrgList", "ExportText", TextPart::Field}, "");

    RunLanguageSwitch(file.get(), in, t);
    RunLanguageSwitch(file.get(), in, t);
    resetLanguageTextsForTesting();
    return 0;
}
