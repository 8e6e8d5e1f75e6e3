/*
 * Moves class override sets between memory and the sections of an INI file, one key per class
 * position. The versions that take an IniFile do the work; those that take a file name open the
 * file, call them and, when writing, save. Values are read leniently: ClassOverrideValueFromText
 * turns each text into -1, 0 or 1. ReadAllClassOverrides and WriteAllClassOverrides run the same
 * code over the shared sets of ClassOverrideSets.
 */
#include "chartprogram/presentation/ChartSettingsFile.h"

#include "chartprogram/presentation/ClassOverrideSets.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace orveld {

bool ChartSettingsChanged = false;

namespace {

std::string sectionName(int index) { return std::to_string(index); }

// Empty text is refused, so an empty value or a lone sign reads as 0.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool allHexDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Valid only for characters that passed allHexDigits: '7' gives 7, 'a' and 'A' give 10.
int hexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10; }

int clampOverride(long long value) { return value > 1 ? 1 : (value < -1 ? -1 : static_cast<int>(value)); }

}  // namespace

std::filesystem::path ChartSettingsFileName() { return os::programFolder() / "ChartSettings.ini"; }

int ClassOverrideValueFromText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string_view hex;
    // The length tests leave a bare "0x" or "$" to the decimal path, where it fails the digit
    // check and reads 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) hex = text.substr(2);
    else if (text.size() > 1 && text[0] == '$') hex = text.substr(1);
    if (!hex.empty()) {
        if (!allHexDigits(hex)) return 0;
        while (hex.size() > 1 && hex.front() == '0') hex.remove_prefix(1);
        // Up to 32 bits the value is taken as a signed 32-bit pattern, as the profile functions read it
        // ("0xFFFFFFFF" is -1); anything longer is a large positive number.
        if (hex.size() > 8) return 1;
        std::uint32_t bits = 0;
        // At most eight digits remain, so the 32 bits cannot overflow. "$2" gives 2 and is clamped
        // to 1; "0x80000000" is negative as a signed number and gives -1.
        for (char c : hex) bits = bits * 16 + static_cast<std::uint32_t>(hexValue(c));
        return clampOverride(static_cast<std::int32_t>(bits));
    }
    bool negative = false;
    // One sign is accepted: "--5" leaves "-5", which is not all digits and reads 0.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!allDigits(text)) return 0;
    // Any whole number, however long, is a number: only its sign and whether it is 0 matter after clamping.
    const bool zero = text.find_first_not_of('0') == std::string_view::npos;
    // "-12" gives -1, "007" gives 1 and "-0" gives 0.
    return zero ? 0 : (negative ? -1 : 1);
}

bool ReadClassOverrides(ClassOverrideTable& table, const os::IniFile& ini, std::string_view section) {
    for (int position = 1; position <= kClassOverrideCount; ++position) {
        const std::string text = ini.readString(section, ClassOverrideKey(position), "");
        // A missing key arrives as empty text and becomes 0, so nothing of the table's earlier
        // content survives.
        table.entries[static_cast<std::size_t>(position - 1)] = ClassOverrideValueFromText(text);
    }
    return true;
}

void WriteClassOverrides(const ClassOverrideTable& table, os::IniFile& ini, std::string_view section) {
    // S-57 classes come before their Inland ENC twins: the twin's value is the one the shared entry keeps.
    for (int position = 1; position <= kClassOverrideCount; ++position)
        ini.writeInteger(section, ClassOverrideKey(position), table.entries[static_cast<std::size_t>(position - 1)]);
}

bool ReadClassOverrides(ClassOverrideTable& table, const std::filesystem::path& fileName, std::string_view section) {
    const os::IniFile ini(fileName);
    if (!ini.lastError().empty()) return false;   // the file exists but cannot be read
    return ReadClassOverrides(table, ini, section);
}

bool WriteClassOverrides(const ClassOverrideTable& table, const std::filesystem::path& fileName, std::string_view section) {
    // The existing file is loaded first, so saving keeps its other sections.
    os::IniFile ini(fileName);
    WriteClassOverrides(table, ini, section);
    return ini.save();
}

void ReadAllClassOverrides(const os::IniFile& ini) {
    auto& sets = ClassOverrideSets();
    // The result can be dropped, since this overload returns true in every case.
    for (int i = 0; i < kClassOverrideSetCount; ++i) (void)ReadClassOverrides(sets[static_cast<std::size_t>(i)], ini, sectionName(i));
}

void WriteAllClassOverrides(os::IniFile& ini) {
    const auto& sets = ClassOverrideSets();
    for (int i = 0; i < kClassOverrideSetCount; ++i) WriteClassOverrides(sets[static_cast<std::size_t>(i)], ini, sectionName(i));
}

void resetChartSettingsForTesting() { ChartSettingsChanged = false; }

}  // namespace orveld
