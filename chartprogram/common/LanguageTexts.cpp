/*
 * Keeps names and texts in two arrays of equal length, where the same position joins a name to its
 * text. Reading and setting by name both run a linear search over the names and use the position
 * found to select the text. Texts are stored as given; turning "|" into line breaks is a separate
 * call.
 */
#include "chartprogram/common/LanguageTexts.h"

namespace orveld {

namespace {

// Order matters: the line-break group fills positions 0 to 51, with the two unnamed entries at 50
// and 51, and the group that keeps its "|" starts at 52. Moving an entry across that border breaks
// the match with kLanguageTextLineBreakEntries.
constexpr std::array<LanguageTextName, kLanguageTextCount> kNames = {{
    // Entries with line breaks for "|".
    {"Notice", "1"}, {"Notice", "2"}, {"Notice", "3"}, {"Notice", "4"}, {"Notice", "5"}, {"Notice", "6"},
    {"ArpaDlg", "1a"}, {"ArpaDlg", "1b"}, {"ArpaDlg", "1c"},
    {"AuxText", "1"}, {"AuxText", "2"}, {"AuxText", "3"}, {"AuxText", "4"}, {"AuxText", "5"},
    {"AuxText", "6"}, {"AuxText", "7"}, {"AuxText", "8"}, {"AuxText", "9"}, {"AuxText", "10"},
    {"AuxText", "11"}, {"AuxText", "12"}, {"AuxText", "13"}, {"AuxText", "14"}, {"AuxText", "15"},
    {"AuxText", "16"}, {"AuxText", "17"}, {"AuxText", "18"}, {"AuxText", "19"}, {"AuxText", "20"},
    {"AuxText", "21"}, {"AuxText", "22"}, {"AuxText", "23"}, {"AuxText", "24"}, {"AuxText", "25"},
    {"AuxText", "26"}, {"AuxText", "27"}, {"AuxText", "28"}, {"AuxText", "29"},
    {"AuxText", "31"}, {"AuxText", "32"}, {"AuxText", "33"}, {"AuxText", "34"}, {"AuxText", "35"},
    {"AuxText", "36"}, {"AuxText", "37"}, {"AuxText", "38"}, {"AuxText", "39"},
    {"BtnHint", "23"}, {"BtnHint", "23b"},
    {"PraduSync", "1"},
    {"", ""}, {"", ""},   // never set
    // Entries that keep their "|".
    {"PraduSync", "2"}, {"PraduSync", "3"}, {"PraduSync", "4"}, {"PraduSync", "5"}, {"PraduSync", "6"},
    {"PraduSync", "7"}, {"PraduSync", "8"}, {"PraduSync", "9"},
    {"AuxText", "40"}, {"AuxText", "41"}, {"AuxText", "42"},
    {"ListDlg", "10a"}, {"ListDlg", "10b"},
}};

std::array<std::string, kLanguageTextCount>& table() {
    static std::array<std::string, kLanguageTextCount> texts;
    return texts;
}

}  // namespace

const std::array<LanguageTextName, kLanguageTextCount>& LanguageTextNames() { return kNames; }

int LanguageTextIndex(std::string_view section, std::string_view key) {
    // Without this test an empty section with an empty key would match the unnamed entry at
    // position 50.
    if (section.empty()) return -1;
    for (int i = 0; i < kLanguageTextCount; ++i)
        if (kNames[static_cast<std::size_t>(i)].section == section && kNames[static_cast<std::size_t>(i)].key == key) return i;
    return -1;
}

std::array<std::string, kLanguageTextCount>& LanguageTexts() { return table(); }

const std::string& LanguageText(std::string_view section, std::string_view key) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string empty;
    const int i = LanguageTextIndex(section, key);
    return i < 0 ? empty : table()[static_cast<std::size_t>(i)];
}

bool SetLanguageText(std::string_view section, std::string_view key, std::string text) {
    const int i = LanguageTextIndex(section, key);
    if (i < 0) return false;
    table()[static_cast<std::size_t>(i)] = std::move(text);
    return true;
}

std::string WithLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The text a|b grows from 3 to 5 characters, so the reserved size is only a lower bound.
        if (c == '|') out += "\r\n ";
        else out += c;
    }
    return out;
}

void resetLanguageTextsForTesting() {
    for (auto& t : table()) t.clear();
}

}  // namespace orveld
