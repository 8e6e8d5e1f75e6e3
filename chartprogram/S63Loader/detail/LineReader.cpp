/*
 * Cuts a file into lines from a fixed buffer that fread refills, so a line may span several
 * refills; a read error is remembered and fails every later call.
 */
#include "chartprogram/S63Loader/detail/LineReader.h"

namespace orveld::detail {

LineReader::LineReader(const std::string& fileName, std::size_t maxLine)
    : m_file(std::fopen(fileName.c_str(), "rb")), m_maxLine(maxLine) {}

LineReader::Result LineReader::next(std::string& line) {
    line.clear();
    if (!m_file || m_failed) return Result::kError;
    bool any = false;
    for (;;) {
        if (m_pos == m_size) {
            m_size = std::fread(m_buffer, 1, sizeof m_buffer, m_file.get());
            m_pos = 0;
            if (m_size == 0) {
                if (std::ferror(m_file.get())) {
                    m_failed = true;
                    return Result::kError;
                }
                return any ? Result::kLine : Result::kEnd;
            }
        }
        any = true;
        const char c = m_buffer[m_pos++];
        if (c == '\n') return Result::kLine;
        // Tested before the append: a line of exactly m_maxLine bytes still passes. The byte that
        // overflows is already consumed.
        if (line.size() >= m_maxLine) return Result::kTooLong;
        line.push_back(c);
    }
}

}  // namespace orveld::detail
