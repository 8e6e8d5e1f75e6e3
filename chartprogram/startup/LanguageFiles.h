// Language files and localised messages. A language file is a profile text "<language>.lng" in the
// program folder; a message is the key named by its number in the section named by the caller's
// caption. ShowLanguageMessage shows it (default text "Error:<number>"); a fatal message (flags 16)
// stops every timer, sets FatalStop and ends the program through the exit command, never powering
// the computer off.
//
// Thread safety: main thread only (FatalStop may be read anywhere).
//
// Example:
//   ShowLanguageMessage("db GetCtInfo ERROR", 301, kMessageFatal);
//   if (FatalStop()) return;
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::os {
class IniFile;
}

namespace orveld {

inline constexpr int kMessageFatal = 16;     // stop icon; ends the program
inline constexpr int kMessageWarning = 48;   // exclamation icon

// The language list: one entry per "*.lng" file in folder (the name without ".lng"), ordered by
// name without regard to letter case, so the list is the same on every start.
[[nodiscard]] std::vector<std::string> FindLanguageFiles(const std::filesystem::path& folder);
// A stored language index outside 0..count-1 becomes 0.
[[nodiscard]] int ValidLanguageIndex(int index, int count);

// The language file the messages come from: "english.lng" when the first entry or nothing is
// selected, else "<entry>.lng", in the program folder.
[[nodiscard]] std::filesystem::path languageMessageFile();

// The text of message number in section, "Error:<number>" when file, section or key is missing.
[[nodiscard]] std::string LanguageMessageText(const std::filesystem::path& file, std::string_view section, int number);
[[nodiscard]] std::string LanguageMessageText(const os::IniFile& languageFile, std::string_view section, int number);

// detail, when given, follows the language text on a line of its own (what failed where, and why).
void ShowLanguageMessage(std::string_view section, int number, int flags, std::string_view detail = {});

// Set by a fatal message and never cleared.
[[nodiscard]] bool FatalStop();
void SetFatalStop();
void resetFatalStopForTesting();

}  // namespace orveld
