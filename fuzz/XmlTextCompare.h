// Compares two written XML texts, numbers within a relative 1e-12: a number read back is summed digit by
// digit, so writing it again may differ in its last decimals. Everything else must be equal byte for byte.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace orveld::fuzzsupport {

// A written number: optional '-', digits, '.', digits (the only form WriteDouble produces).
inline std::size_t numberLength(std::string_view s, std::size_t i)
{
    std::size_t k = i;
    if (k < s.size() && s[k] == '-') ++k;
    const std::size_t digitsFrom = k;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    if (k == digitsFrom || k >= s.size() || s[k] != '.') return 0;
    ++k;
    const std::size_t fractionFrom = k;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    return k == fractionFrom ? 0 : k - i;
}

inline bool sameText(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t na = numberLength(a, i);
        const std::size_t nb = numberLength(b, j);
        if (na && nb) {
            const double x = std::strtod(std::string(a.substr(i, na)).c_str(), nullptr);
            const double y = std::strtod(std::string(b.substr(j, nb)).c_str(), nullptr);
            if (std::fabs(x - y) > 1e-12 * std::max(std::fabs(x), std::fabs(y)) && !(std::isinf(x) && x == y)) return false;
            i += na;
            j += nb;
            continue;
        }
        if (a[i] != b[j]) return false;
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
}

}  // namespace orveld::fuzzsupport
