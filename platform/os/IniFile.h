// Profile (INI) files with the semantics of the Windows profile functions that the settings code
// relies on: sections and keys are matched without regard to letter case, a key missing or holding
// a bad number gives the caller's default, unknown sections and keys survive a save unchanged and in
// their order, and comments and blank lines are kept. Numbers are read and written with a point as
// decimal mark whatever the locale. Text is 8-bit (Windows-1252) bytes; CR LF line ends are written
// (CR LF, LF or CR are read), a UTF-8 byte-order mark is kept. Sections of the same name read as one
// (the first key of a name wins). A value written with a line break in it has the break turned into a
// blank, so that no value can add lines of its own.
//
// Writes change the image in memory; save() writes the file with writeFileAtomically() (temp file and
// rename). The destructor saves unsaved changes, logging a failure; call save() to see the result.
//
// Thread safety: one object per thread; the class has no shared state.
//
// Example:
//   orveld::os::IniFile ini(orveld::os::mapPath("Mirrow.ini"));
//   int baud = ini.readInteger("NmeaPort", "baud_1", 4800);
//   ini.writeInteger("Options", "day_mode", 1);
//   if (!ini.save()) log(ini.lastError());
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::os {

class IniFile {
public:
    // Loads the file if it exists; a missing file is an empty profile. A line that is neither a
    // section, a key=value pair, a comment nor blank is kept as it stands and otherwise ignored.
    explicit IniFile(std::filesystem::path file);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Builds a profile from text, without a file (save() then fails unless setFileName() is used).
    static std::unique_ptr<IniFile> fromText(std::string_view text);

    [[nodiscard]] const std::filesystem::path& fileName() const;
    void setFileName(std::filesystem::path file);

    [[nodiscard]] bool sectionExists(std::string_view section) const;
    [[nodiscard]] bool valueExists(std::string_view section, std::string_view key) const;

    // Value as stored, like GetPrivateProfileString: surrounding blanks trimmed and one pair of
    // enclosing quotes (double or single) dropped; "" when present but empty; def when absent.
    // The numeric reads see the same text.
    [[nodiscard]] std::string readString(std::string_view section, std::string_view key,
                                         std::string_view def) const;
    // Decimal or "0x"-prefixed hexadecimal; def when absent, empty or not a whole number in range.
    [[nodiscard]] int readInteger(std::string_view section, std::string_view key, int def) const;
    [[nodiscard]] double readFloat(std::string_view section, std::string_view key, double def) const;
    // "0" is false, any other integer true; def when absent or not a number.
    [[nodiscard]] bool readBool(std::string_view section, std::string_view key, bool def) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    // Shortest text that reads back as the same double, point as decimal mark.
    void writeFloat(std::string_view section, std::string_view key, double value);
    void writeBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

    // Key names of a section in file order; empty when the section is absent.
    [[nodiscard]] std::vector<std::string> readSection(std::string_view section) const;
    // "key=value" texts of a section in file order.
    [[nodiscard]] std::vector<std::string> readSectionValues(std::string_view section) const;
    // Section names in file order.
    [[nodiscard]] std::vector<std::string> readSections() const;

    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view key);

    // Lines that are neither a section, a key=value pair, a comment nor blank, and key lines before
    // the first section: what a file cut in the middle of a line or overwritten with garbage leaves.
    // The reads pass over them; a settings file that holds any is damaged.
    [[nodiscard]] int strayLineCount() const;
    // Drops those lines, so that the next save writes a clean file.
    void dropStrayLines();

    [[nodiscard]] bool modified() const;
    // Writes the file atomically; true on success or when nothing changed.
    [[nodiscard]] bool save();
    [[nodiscard]] std::string toText() const;
    [[nodiscard]] const std::string& lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace orveld::os
