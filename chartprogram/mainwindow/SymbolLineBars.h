// The rules of the symbol bar (SymbBar with its selection panel SymbSelection), the line bar (LineBar),
// the Track and Symbol button pairs, the mark keys (man overboard, event marks) and the EventMark button
// pair. The tool state they arm is ChartInputState's and ObjectEditState's; the buttons' down states
// and the bars' visibility are held here (SymbolLineBarsState) and shown by the thin Qt bars, which call
// the handlers and then show the state again. The windows around (dialogs, panels, the bearing tool, the
// chart view) are reached through SymbolLineBarsHost, whose stand-in does nothing; own ship's position
// and the clock through ObjectEditingHost.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::SymbolLineBars& bars = orveld::symbolLineBars();
//   bars.sy_drawExecute();             // the next chart click places a symbol
//   bars.HandleMarkKey(orveld::kMarkKeyMob);
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

// Virtual key codes of the mark keys.
inline constexpr int kMarkKeyMob = 0x79;      // F10
inline constexpr int kMarkKeyEvent1 = 0x7A;   // F11
inline constexpr int kMarkKeyEvent2 = 0x7B;   // F12
inline constexpr int kEventMarkWindowSeconds = 20;
inline constexpr int kSymbolImages = 50;
inline constexpr int kFirstCustomSymbolTag = 4;
inline constexpr int kLastCustomSymbolTag = 16;

// The symbol code of a selection-panel image (0..49); -1 for another index.
[[nodiscard]] int SymbolCodeOfImage(int image);

struct SymbolLineBarsState {
    bool symbolBarShown = false;
    bool lineBarShown = false;
    bool selectionPanelShown = false;
    bool SymbSelBtnDown = false;
    bool btnSyOkDown = false;
    bool btnLiOkDown = false;
    bool btnLiListDown = false;
    int symbolButtonDown = 0;        // 1..17: SyBtn1..SyBtn17 down, 0 none (one group)
    int symbolColourDown = 0;        // 1..6: btnSyRed .. btnSyBlack down
    int lineColourDown = 0;          // 1..6: btnLiRed .. btnLiBlack down
    bool symbolButtonsDown = false;  // the main window's Symbol pair
    bool trackButtonsDown = false;   // the main window's Track pair
    bool eventMarkDown = false;      // EventMarkBtn (and its twin)
    // The image shown by SyBtn5..SyBtn17, by tag 4..16 (the settings record keeps them).
    std::array<int, kLastCustomSymbolTag + 1> customImage{};
};

class SymbolLineBarsHost {
public:
    virtual ~SymbolLineBarsHost() = default;
    virtual void RequestOverlayRedraw() {}
    virtual void LayoutPanels() {}
    virtual void HideRoutePanel() {}
    virtual void HideCrossPanel() {}
    virtual void ArrangeDataPanels() {}
    virtual void ShowListWindow(bool shown) {}
    virtual void ShowTrackDialog() {}
    virtual void ShowSymbolDialog() {}
    virtual void SetSymbolDialogShowAll() {}
    virtual void HideObjectDialog() {}
    virtual void ObjectDialogLeavePicking() {}
    [[nodiscard]] virtual bool DataTransferIsDelete() const { return false; }
    virtual void SetDataTransferItem(int item) {}
    virtual void RefreshDataTransferChoices() {}
    // Both query buttons up, the chart object inspector and the overlay inspector hidden.
    virtual void SwitchQueryToolOff() {}
    [[nodiscard]] virtual bool SarDialogShown() const { return false; }
    // The bearing tool (Bearing button pair and BearingExecute).
    [[nodiscard]] virtual bool BearingDown() const { return false; }
    virtual void SetBearingDown(bool down) {}
    virtual void BearingExecute() {}
    [[nodiscard]] virtual bool BearingPanelEnlarged() const { return false; }
    virtual void BrgPanelXClick() {}
    virtual void AnchorBearingAtOwnShip() {}
    [[nodiscard]] virtual bool AutoDown() const { return false; }
    virtual void AutoExecuteRelease() {}
    virtual void CentreMainViewOnOwnShip() {}
    // The image index stored for a customisable button's tag; writes the settings record.
    [[nodiscard]] virtual int StoredSymbolImage(int tag) const { return -1; }
    virtual void StoreSymbolImage(int tag, int image) {}
};

class SymbolLineBars {
public:
    SymbolLineBarsState state;

    // Reads the customisable buttons' images from the settings record.
    void LoadSymbolButtons();

    // ---- symbol bar ----------------------------------------------------------------------------------
    void SyFixedClick(int button);          // SyBtn1Click .. SyBtn4Click (button 1..4)
    void SyExecute(int tag);                // SyBtn5 .. SyBtn17
    void SyChange();                        // SymbSelBtn
    void SymbToolBtnClick(int image);       // a selection panel button
    void SyColourExecute(int colour);       // SyRedExecute .. SyBlackExecute
    void sy_delExecute();
    void sy_editExecute();
    void sy_drawExecute();
    void SyOkExecute(bool fromButton);
    void SyBtn1Click() { SyFixedClick(1); }
    void SyBtn2Click() { SyFixedClick(2); }
    void SyBtn3Click() { SyFixedClick(3); }
    void SyBtn4Click() { SyFixedClick(4); }
    void SyRedExecute() { SyColourExecute(1); }
    void SyBlueExecute() { SyColourExecute(2); }
    void SyGreenExecute() { SyColourExecute(3); }
    void SyYellowExecute() { SyColourExecute(4); }
    void SyMagentaExecute() { SyColourExecute(5); }
    void SyBlackExecute() { SyColourExecute(6); }
    // ---- line bar ------------------------------------------------------------------------------------
    void LiKindExecute(int kind);           // LiLineExecute, LiPolyExecute, LiCircleExecute, LiRrectExecute
    void LiSpecialKindClick(int kind);      // btnPosLineClick (4), btnCurrent1Click (5), btnCurrent2Click (6)
    void LiColourExecute(int colour);       // LiRedExecute .. LiBlackExecute
    void LiDdelExecute();
    void LiEditExecute();
    void LiDrawExecute();
    void btnLiListClick(bool down);
    void LiOkExecute(bool fromButton);
    void LiLineExecute() { LiKindExecute(0); }
    void LiPolyExecute() { LiKindExecute(1); }
    void LiCircleExecute() { LiKindExecute(2); }
    void LiRrectExecute() { LiKindExecute(3); }
    void btnPosLineClick() { LiSpecialKindClick(4); }
    void btnCurrent1Click() { LiSpecialKindClick(5); }
    void btnCurrent2Click() { LiSpecialKindClick(6); }
    void LiRedExecute() { LiColourExecute(1); }
    void LiBlueExecute() { LiColourExecute(2); }
    void LiGreenExecute() { LiColourExecute(3); }
    void LiYellowExecute() { LiColourExecute(4); }
    void LiMagentaExecute() { LiColourExecute(5); }
    void LiBlackExecute() { LiColourExecute(6); }
    // ---- main window buttons and marks ----------------------------------------------------------------
    void TrackExecute();
    void SymbolExecute();
    void OpenSymbolBar();
    void OpenLineBar();
    void HandleMarkKey(int key);
    void EventMarkExecute(bool down);       // a left click on the EventMark pair with its new down state
    void EventMarkBtnMouseDown(bool rightButton);
    // The supervision tick's countdown of the EventMark window (once a second).
    void EventMarkSecond();

private:
    void applyTimeFilterRule();
};

[[nodiscard]] SymbolLineBars& symbolLineBars();
void resetSymbolLineBarsForTesting();
[[nodiscard]] SymbolLineBarsHost& symbolLineBarsHost();
void setSymbolLineBarsHost(SymbolLineBarsHost* host);

}  // namespace orveld
