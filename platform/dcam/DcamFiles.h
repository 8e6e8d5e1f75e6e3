// File helpers of the data-centre control: whole-file reads with a size limit, writes that go through a
// temporary file renamed into place (a crash leaves the old file or the new one, never half of one), the
// check that a downloaded part is whole GRIB messages, and the first line of a page served instead of data.
//
// Thread safety: plain functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orveld::dcam {

// The largest forecast part or product file the control accepts.
inline constexpr std::uint64_t kMaxGribBytes = 512ULL * 1024 * 1024;

// nullopt when the file is missing, unreadable or larger than maxBytes.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes);
// Writes bytes to a temporary file beside path and renames it over path. ownerOnly: mode 0600.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool ownerOnly = false);
// A document for the program's own readers: UTF-16LE behind a byte-order mark.
[[nodiscard]] bool WriteUtf16Document(const std::filesystem::path& path, std::string_view utf8);
// Moves a file into place (rename, or copy and rename across file systems); false leaves target untouched.
[[nodiscard]] bool MoveFileInto(const std::filesystem::path& source, const std::filesystem::path& target);

// Checks GRIB data as it streams in (edition 1 or 2: "GRIB", the message length, "7777" at its end), so a
// download is checked while it arrives and never read back.
class GribStreamCheck {
public:
    void feed(const char* data, std::size_t size);
    // Empty when the data fed so far is whole GRIB messages, else why not.
    [[nodiscard]] std::string finish() const;
    [[nodiscard]] bool failed() const { return !m_error.empty(); }
    [[nodiscard]] std::uint64_t bytes() const { return m_total; }

private:
    std::string m_error;
    std::uint64_t m_total = 0;
    unsigned char m_header[16] = {};
    std::size_t m_headerHave = 0;
    std::uint64_t m_remaining = 0;   // bytes of the current message still to come (0: between messages)
    char m_tail[4] = {};
    std::size_t m_tailHave = 0;
};

// Empty when the file is a sequence of whole GRIB messages (edition 1 or 2: "GRIB", its length, "7777" at
// its end) and no larger than maxBytes; otherwise why not.
[[nodiscard]] std::string CheckGribFile(const std::filesystem::path& path, std::uint64_t maxBytes = kMaxGribBytes);
[[nodiscard]] std::string CheckGribBytes(std::string_view bytes);
// The first non-empty line of a text (HTML tags left as they stand), cut to 200 characters, control
// characters dropped.
[[nodiscard]] std::string FirstLineOf(std::string_view bytes);

}  // namespace orveld::dcam
