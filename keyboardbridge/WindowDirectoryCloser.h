// WindowDirectoryCloser: asks the chart program's main window to close through the window directory
// (the chart program registers its application window as class "TApplication", title "Orveld", and
// answers a close request with its exit command).
//
// Thread safety: any thread.
//
// Example:
//   orveld::lumvar::WindowDirectoryCloser closer;
//   closer.requestClose();
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

#include <string_view>

namespace orveld::lumvar {

inline constexpr std::string_view kChartProgramWindowClass = "TApplication";
inline constexpr std::string_view kChartProgramTitle = "Orveld";

class WindowDirectoryCloser final : public ChartProgramCloser {
public:
    bool requestClose() override;
};

}  // namespace orveld::lumvar
