// The entry of the configuration program: one instance only, and never while the chart program runs.
//
//   1. An application window titled "Orveld Setup" exists: end at once.
//   2. One titled "Orveld" (the chart program): "Stop Orveld and try again!" / "Error !", end.
//      One titled "Mirrow ECS": "Stop Mirrow ECS and try again!" / "Error !", end.
//   3. The application takes the title "Orveld Setup" (the chart program refuses to start while it is
//      registered), creates TForm1, TWaitWin and TNmeaLog and runs the message loop.
//
// There is no check of the screen's dots per inch: the windows scale with the desktop.
//
// Thread safety: main thread.
#pragma once

#include <string_view>

namespace orveld::setup {

class SetupEntryHost {
public:
    virtual ~SetupEntryHost() = default;
    [[nodiscard]] virtual bool findWindow(std::string_view title) = 0;   // an application window of that title
    virtual void showError(std::string_view text, std::string_view caption) = 0;
    // Takes the title, creates the windows and runs the loop; returns the loop's result.
    virtual int runApplication() = 0;
};

int RunSetupEntry(SetupEntryHost& host);

}  // namespace orveld::setup
