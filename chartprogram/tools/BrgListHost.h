// BrgListHost: what the bearing list window needs of the main window besides the tool windows' common
// needs: the sources of a new record (own ship, the chart tools, the radar, the bearing device), the
// calculator's LOP page, the bearing tool, the EP symbol, the file dialogs and the text-file viewer.
//
// Thread safety: main thread only.
#pragma once

#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/ToolWindowHost.h"

#include <cstdint>
#include <string>

namespace orveld {

class BrgListHost : public virtual ToolWindowHost {
public:
    [[nodiscard]] virtual BearingSources Sources() const = 0;
    [[nodiscard]] virtual bool CalculatorLopPageShown() const = 0;
    virtual void HideCalculator() = 0;
    [[nodiscard]] virtual bool BearingToolOn() const = 0;
    // The bearing tool's buttons released and the tool switched off.
    virtual void SwitchBearingToolOff() = 0;
    virtual std::uint32_t AddPointMark(GeoPoint position, int symbol, int colour) = 0;
    virtual void SetSymbolButtonsDown() = 0;
    // The main window's save and open dialogs (initial folder, filter "Excel CSV file (*.csv)|*.csv"); the
    // chosen file, empty when the operator cancelled.
    virtual std::string ChooseSaveFile(const std::string& folder, const std::string& filter) = 0;
    virtual std::string ChooseOpenFile(const std::string& folder, const std::string& filter) = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // The text-file viewer, read-only, 755 by 400 pixels.
    virtual void ShowReport(const std::string& file) = 0;
};

}  // namespace orveld
