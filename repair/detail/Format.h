// printf-style formatting into a std::string for the repair tools' fixed message texts.
//
// Thread safety: pure function.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace orveld::repair::detail {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(std::size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(std::size_t(n));
    }
    va_end(args);
    return out;
}

}  // namespace orveld::repair::detail
