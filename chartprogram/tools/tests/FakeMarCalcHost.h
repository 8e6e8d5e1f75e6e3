// A recording host of the tool windows (calculator, bearing list, panels) for the tools' tests.
#pragma once

#include "chartprogram/tools/BrgListHost.h"
#include "chartprogram/tools/MarCalcHost.h"

#include <string>
#include <vector>

namespace orveld::toolstest {

// Stands in for both host interfaces at once, so that a test can drive a tool without a main
// window. Actions append a text entry to calls in the order they arrive, while queries answer from
// public fields or fixed values and leave no entry. Some actions also change the field that a
// later query reads: StartDeadReckoningFromEp makes DeadReckoningPanelShown true and
// StopDeadReckoning makes it false again. Event log texts and message boxes go to lists of their
// own, so calls shows neither them nor their place in the order.
struct FakeMarCalcHost final : MarCalcHost, BrgListHost {
    std::vector<std::string> calls;
    std::vector<GeoPoint> marks;
    GeoPoint drStart;
    bool drPanel = false;
    // One entry for each sensor index 0 to 2, in step with sensorPos. PositionSensorState and
    // PositionSensorPosition index without a range check, so a caller must stay within 0 to 2.
    int sensorState[3] = {0, 1, -1};
    GeoPoint sensorPos[3];
    int screenHeight = 600;
    std::vector<std::string> eventLog;
    GeoPoint centre;
    bool panMoves = true;

    void ReleaseBearingButtons() override { calls.push_back("ReleaseBearingButtons"); }
    void BearingToolOff() override { calls.push_back("BearingToolOff"); }
    void HideCrossEdit(bool hint) override { calls.push_back(hint ? "HideCrossEdit+hint" : "HideCrossEdit"); }
    void ReleaseStdButtons() override { calls.push_back("ReleaseStdButtons"); }
    void RequestChartRedraw() override { calls.push_back("Redraw"); }
    int ScreenHeight() const override { return screenHeight; }
    bool MainWindowExists() const override { return true; }
    // The returned handle follows from the number of marks so far: the first mark gets 1001, the
    // second 1002. It stays unique only as long as a test does not shorten marks between calls.
    std::uint32_t AddPointMark(GeoPoint p, int symbol, int colour) override {
        calls.push_back("AddPointMark " + std::to_string(symbol) + "," + std::to_string(colour));
        marks.push_back(p);
        return 1000 + static_cast<std::uint32_t>(marks.size());
    }
    void StartDeadReckoningFromEp(GeoPoint p) override {
        calls.push_back("StartDR");
        drStart = p;
        drPanel = true;
    }
    void StopDeadReckoning() override {
        calls.push_back("StopDR");
        drPanel = false;
    }
    bool DeadReckoningPanelShown() const override { return drPanel; }
    void SetSymbolButtonsDown() override { calls.push_back("SymbolButtonsDown"); }
    void StartMarkMode(int s, int c) override { calls.push_back("StartMarkMode " + std::to_string(s) + "," + std::to_string(c)); }
    void EndMarkMode() override { calls.push_back("EndMarkMode"); }
    void SetQueryButtons(bool down) override { calls.push_back(down ? "QueryDown" : "QueryUp"); }
    void LogDateCheck() override { calls.push_back("LogDateCheck"); }
    int PositionSensorState(int s) const override { return sensorState[s]; }
    GeoPoint PositionSensorPosition(int s) const override { return sensorPos[s]; }
    void EventLog(const std::string& text) override { eventLog.push_back(text); }
    bool ChartCentre(GeoPoint* p) const override {
        *p = centre;
        return true;
    }
    // The centre takes the new position whatever panMoves says; panMoves sets only the answer, so
    // a test can play a pan that reports no movement.
    bool PanChartTo(GeoPoint p) override {
        calls.push_back("Pan");
        centre = p;
        return panMoves;
    }
    void ReportOperatorActivity() override { calls.push_back("Activity"); }
    bool MonitorVideoSwitched() const override { return videoSwitched; }
    void RestoreMonitorVideoInput() override {
        calls.push_back("RestoreVideo");
        videoSwitched = false;
    }
    QRect MainWindowRect() const override { return {0, 0, 1600, 1000}; }
    // Agrees with the other fixed geometry: its width of 1300 ends where MainPanelLeft begins, and
    // 40 + 960 gives the 1000 of DockedBottom. Change these values together.
    QRect ChartAreaRect() const override { return {0, 40, 1300, 960}; }
    int MainPanelLeft() const override { return 1300; }
    int DockedBottom() const override { return 1000; }
    void LayoutPanels() override { calls.push_back("LayoutPanels"); }
    int ColourScheme() const override { return scheme; }
    void ForwardKey(QKeyEvent*) override { calls.push_back("ForwardKey"); }
    void RepaintChart() override { calls.push_back("RepaintChart"); }
    void CalculatorClosed() override { calls.push_back("CalculatorClosed"); }
    bool BearingListVisible() const override { return bearingListVisible; }
    void HideBearingList() override {
        calls.push_back("HideBearingList");
        bearingListVisible = false;
    }
    // BrgListHost
    BearingSources Sources() const override { return sources; }
    bool CalculatorLopPageShown() const override { return calculatorLopPage; }
    void HideCalculator() override { calls.push_back("HideCalculator"); }
    bool BearingToolOn() const override { return bearingTool; }
    // Writes the same entry as BearingToolOff, so calls cannot tell the two apart; only this one
    // clears bearingTool.
    void SwitchBearingToolOff() override {
        calls.push_back("BearingToolOff");
        bearingTool = false;
    }
    // The save and open dialogs share chosenFile, so a test that uses both must set it again in
    // between. Neither leaves an entry in calls.
    std::string ChooseSaveFile(const std::string&, const std::string&) override { return chosenFile; }
    std::string ChooseOpenFile(const std::string&, const std::string&) override { return chosenFile; }
    void ShowMessage(const std::string& text, const std::string& caption) override { messages.push_back(caption + ": " + text); }
    void ShowReport(const std::string& file) override { calls.push_back("ShowReport " + file); }
    BearingSources sources;
    bool calculatorLopPage = false;
    bool bearingTool = false;
    std::string chosenFile;
    std::vector<std::string> messages;

    bool videoSwitched = false;
    bool bearingListVisible = false;
    int scheme = 0;

    // Compares whole entries, arguments included: count("HideCrossEdit") leaves out
    // "HideCrossEdit+hint", and a point mark is found only with its numbers, as in "AddPointMark
    // 3,1".
    [[nodiscard]] int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

}  // namespace orveld::toolstest
