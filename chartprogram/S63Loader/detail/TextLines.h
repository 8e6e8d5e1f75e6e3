// Whole text files as lists of lines, as the media readers load them: a line ends at CR LF, CR or LF;
// a last line without a line end is a line; a line end at the very end adds no empty line.
//
// Thread safety: pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::detail {

// Largest listing file taken into memory (a service's PRODUCTS.TXT is a few MB).
inline constexpr std::size_t kMaxListingFileBytes = 64U * 1024U * 1024U;

// False when the file cannot be read or is larger than maxBytes.
[[nodiscard]] bool loadTextLines(const std::string& path, std::vector<std::string>& lines,
                                 std::size_t maxBytes = kMaxListingFileBytes);
// The same cut on bytes in memory.
void splitTextLines(std::string_view text, std::vector<std::string>& lines);

}  // namespace orveld::detail
