/*
 * Loads a whole file into memory and cuts it into lines; loadTextLines checks type and size before
 * allocating and leaves the list empty on failure.
 */
#include "chartprogram/S63Loader/detail/TextLines.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace orveld::detail {

void splitTextLines(std::string_view text, std::vector<std::string>& lines) {
    lines.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // The LF of a CR LF pair is skipped, or it would add an empty line: "A\r\nB\rC" gives A, B
        // and C.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
}

bool loadTextLines(const std::string& path, std::vector<std::string>& lines, std::size_t maxBytes) {
    lines.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The bound is applied before the buffer of that size is allocated.
    if (ec || size > maxBytes) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    // A short read, as when the file shrank after it was measured, fails the load and does not
    // pass on zero bytes.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    splitTextLines(bytes, lines);
    return true;
}

}  // namespace orveld::detail
