// LanguageTexts: the program-wide table of 65 localised texts that message boxes, captions and hints of
// the whole program use later. It is empty at program start; the language switch of the main window
// (TForm1::cmbLanguageChange) fills it from the selected language file. An entry is named by the section
// and the key it is read from ("AuxText" "16", "Notice" "3", "PraduSync" "1").
//
// The first 52 entries are the ones in which the switch turns each "|" into a line break (carriage return,
// line feed and one blank); the rest keep their "|". Two entries of the table are never set.
//
// Thread safety: main thread only.
//
// Example:
//   const std::string& question = orveld::LanguageText("AuxText", "9");   // "Delete the selected route?"
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr int kLanguageTextCount = 65;
// Entries 0 .. kLanguageTextLineBreakEntries - 1 take line breaks for "|".
inline constexpr int kLanguageTextLineBreakEntries = 52;

struct LanguageTextName {
    std::string_view section;
    std::string_view key;
};

// The names of the entries in table order; the two entries that are never set have empty names.
[[nodiscard]] const std::array<LanguageTextName, kLanguageTextCount>& LanguageTextNames();
// Position of an entry, -1 when the table has no such entry.
[[nodiscard]] int LanguageTextIndex(std::string_view section, std::string_view key);

// The table itself, in the order of LanguageTextNames().
[[nodiscard]] std::array<std::string, kLanguageTextCount>& LanguageTexts();
// The text of an entry; empty when there is no such entry or nothing has been read yet.
[[nodiscard]] const std::string& LanguageText(std::string_view section, std::string_view key);
// Sets an entry; false (and nothing set) when the table has no such entry.
bool SetLanguageText(std::string_view section, std::string_view key, std::string text);

// Turns every "|" into a carriage return, a line feed and one blank.
[[nodiscard]] std::string WithLineBreaks(std::string_view text);

void resetLanguageTextsForTesting();

}  // namespace orveld
