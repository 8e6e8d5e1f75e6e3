// Reads a text file line by line (a line ends at LF; a CR before it stays in the line) with a bound on
// the line length, so a hostile file cannot make a reader hold an arbitrary amount of memory.
//
// Thread safety: one reader per thread.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace orveld::detail {

// Longest text line the S-63 readers accept.
inline constexpr std::size_t kMaxS63LineBytes = 4096;

class LineReader {
public:
    enum class Result { kLine, kEnd, kTooLong, kError };

    explicit LineReader(const std::string& fileName, std::size_t maxLine = kMaxS63LineBytes);

    [[nodiscard]] bool isOpen() const { return m_file != nullptr; }
    // The next line without its LF. kEnd when no further line exists (a last line without LF is a line).
    [[nodiscard]] Result next(std::string& line);

private:
    struct Closer {
        void operator()(std::FILE* f) const noexcept { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::size_t m_maxLine;
    char m_buffer[4096];
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_failed = false;
};

}  // namespace orveld::detail
