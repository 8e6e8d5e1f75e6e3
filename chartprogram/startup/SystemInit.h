// One-time initialisation of the chart program (InitSystem) and its counterpart at the end
// (ShutdownSystem). InitSystem makes the program folder the working directory, checks the screen,
// creates the data folders, binds the optional libraries, opens the object database, reads the
// settings record, the main settings file, the monitor file, the chart presentation overrides and the
// NAVTEX station list, and sets SystemInitialised. Neighbours are reached through
// systemInitServices(), settingsHost() and languageMessageHost().
//
// Thread safety: main thread only.
//
// Example:
//   InitSystem();                 // first tick of the start-up timer
//   if (!SystemInitialised()) return;
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// The data folders created below the program folder.
inline constexpr const char* kDataFolders[] = {"Log", "Temp", "Data", "Info", "Screens", "Replay", "Data_A"};

void InitSystem();
void ShutdownSystem();

[[nodiscard]] bool SystemInitialised();
void resetSystemInitialisedForTesting();

// The program folder as text.
[[nodiscard]] std::string ProgramFolder();

// The first address containing "172.31.3", else the last; empty when the list is empty.
[[nodiscard]] std::string chooseOwnAddress(const std::vector<std::string>& addresses);

// " %.1f" of draught / 10 with a point as decimal mark.
[[nodiscard]] std::string draughtText(int draughtTenths);

}  // namespace orveld
