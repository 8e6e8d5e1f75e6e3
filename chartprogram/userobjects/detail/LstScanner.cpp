/*
 * Reads blank-separated fields by hand, each conversion working on local indexes and moving m_at
 * past the field only when it succeeds. A conversion that is tried ends in done(), which either
 * sets the sticky m_failed or counts the value, so a caller can chain calls and look at count() or
 * failed() once at the end.
 */
#include "chartprogram/userobjects/detail/LstScanner.h"

#include <charconv>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace orveld::detail {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void LstScanner::skipBlanks() {
    while (m_at < m_text.size() && isBlank(m_text[m_at])) ++m_at;
}

// A field skipped with a null out succeeds without being counted, as scanf does for %*s.
bool LstScanner::done(bool ok, bool stored) {
    if (!ok) {
        m_failed = true;
        return false;
    }
    if (stored) ++m_count;
    return true;
}

bool LstScanner::text(int width, std::string* out) {
    if (m_failed) return false;
    skipBlanks();
    std::size_t n = 0;
    while (m_at + n < m_text.size() && !isBlank(m_text[m_at + n]) && (width <= 0 || n < std::size_t(width))) ++n;
    if (n == 0) return done(false, false);
    if (out != nullptr) out->assign(m_text.substr(m_at, n));
    m_at += n;
    return done(true, out != nullptr);
}

bool LstScanner::integer(int width, long* out) {
    if (m_failed) return false;
    skipBlanks();
    // The sign counts towards the width. The limit can split one run of digits: from "5930.123" a
    // width of 2 takes 59 and leaves 30.123 for number().
    const std::size_t limit = width > 0 ? std::min(m_text.size(), m_at + std::size_t(width)) : m_text.size();
    std::size_t i = m_at;
    bool negative = false;
    if (i < limit && (m_text[i] == '+' || m_text[i] == '-')) {
        negative = m_text[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    long long value = 0;
    while (i < limit && isDigit(m_text[i])) {
        // Digits past INT32_MAX are consumed but no longer added, so the long long cannot
        // overflow: 99999999999 stops at 9999999999 and the clamp below makes it 2147483647.
        if (value <= INT32_MAX) value = value * 10 + (m_text[i] - '0');
        ++i;
    }
    if (i == digits) return done(false, false);
    if (negative) value = -value;
    value = std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, value));
    if (out != nullptr) *out = static_cast<long>(value);
    m_at = i;
    return done(true, out != nullptr);
}

bool LstScanner::number(double* out) {
    if (m_failed) return false;
    skipBlanks();
    std::size_t i = m_at;
    const std::size_t end = m_text.size();
    bool negative = false;
    if (i < end && (m_text[i] == '+' || m_text[i] == '-')) {
        negative = m_text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    bool anyDigit = false;
    while (i < end && isDigit(m_text[i])) {
        ++i;
        anyDigit = true;
    }
    if (i < end && m_text[i] == '.') {
        ++i;
        while (i < end && isDigit(m_text[i])) {
            ++i;
            anyDigit = true;
        }
    }
    if (!anyDigit) return done(false, false);
    // An exponent needs a digit: "12E" reads as 12 and leaves the E for the next call.
    if (i < end && (m_text[i] == 'e' || m_text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < end && (m_text[j] == '+' || m_text[j] == '-')) ++j;
        if (j < end && isDigit(m_text[j])) {
            while (j < end && isDigit(m_text[j])) ++j;
            i = j;
        }
    }
    double value = 0;
    // from_chars accepts no leading plus, so the conversion starts after the sign.
    const auto r = std::from_chars(m_text.data() + start, m_text.data() + i, value);
    // A number beyond double's range is no number of these sentences.
    if (r.ec != std::errc()) return done(false, false);
    if (out != nullptr) *out = negative ? -value : value;
    m_at = i;
    return done(true, out != nullptr);
}

}  // namespace orveld::detail
