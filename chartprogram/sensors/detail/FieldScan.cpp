/*
 * Reads blank-separated fields of a text into the caller's variables, steered by a scanf-like
 * format. ScanFields walks the format and the input with one pointer each and hands numbers to
 * readInteger and readFloat, which return the characters used, 0 meaning no number, so that it can
 * advance. fieldLength bounds the number and %s reads by the end of the field and the width. The
 * scan stops at the first mismatch, and values stored before it stay stored and counted.
 */
#include "chartprogram/sensors/detail/FieldScan.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstring>

namespace orveld::detail {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The terminating zero is not a blank, so the loop stops at the end of the input and may return a
// pointer to that zero; ScanFields tests for it before converting.
const char* skipSpace(const char* p) {
    while (isSpace(*p)) ++p;
    return p;
}

// Length of the run at p bounded by width (0 = unbounded) and the end of the field.
std::size_t fieldLength(const char* p, int width) {
    // For "-12.5 N" the result is 5 without a width and 3 with width 3.
    std::size_t n = 0;
    while (p[n] != 0 && !isSpace(p[n]) && (width <= 0 || n < static_cast<std::size_t>(width))) ++n;
    return n;
}

// An integer in base 10 or 16 with optional sign, at most `width` characters. Returns the characters
// used (0 = no number).
std::size_t readInteger(const char* p, int width, int base, long long& value) {
    const std::size_t avail = fieldLength(p, width);
    std::size_t i = 0;
    bool negative = false;
    if (i < avail && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    // The prefix is skipped only when a hex digit within the width follows it. "0x1F" gives 31
    // with 4 characters used, while "0x" alone gives 0 with 1 used and leaves the x in the input.
    if (base == 16 && i + 1 < avail && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X') && i + 2 < avail &&
        std::isxdigit(static_cast<unsigned char>(p[i + 2]))) {
        i += 2;
    }
    const std::size_t digitsStart = i;
    unsigned long long v = 0;
    while (i < avail) {
        const char c = p[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        if (v <= (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        else v = ULLONG_MAX;   // saturate like strtoull
        ++i;
    }
    if (i == digitsStart) return 0;
    // Clamping before the sign is applied keeps the negation in range, so the lowest result is
    // -LLONG_MAX.
    if (v > static_cast<unsigned long long>(LLONG_MAX)) v = static_cast<unsigned long long>(LLONG_MAX);
    value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return i;
}

// A decimal floating-point number (digits, '.', exponent, inf, nan) with optional sign.
std::size_t readFloat(const char* p, int width, float& value) {
    const std::size_t avail = fieldLength(p, width);
    std::size_t i = 0;
    bool negative = false;
    if (i < avail && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    // from_chars accepts a minus but no plus, so the sign is taken off above. Without this test
    // "+-5" would be read as -5.
    if (i < avail && (p[i] == '+' || p[i] == '-')) return 0;
    float v = 0.0f;
    const auto r = std::from_chars(p + i, p + avail, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument || r.ptr == p + i) return 0;
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range: the number's characters are used; overflow gives infinity, underflow 0.
        double d = 0.0;
        (void)std::from_chars(p + i, r.ptr, d, std::chars_format::general);
        v = d > 1.0 ? __builtin_huge_valf() : 0.0f;
    }
    value = negative ? -v : v;
    return static_cast<std::size_t>(r.ptr - p);
}

}  // namespace

int ScanFields(const char* input, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* p = input;
    const char* f = format;
    int stored = 0;
    while (*f != 0) {
        if (isSpace(*f)) {
            p = skipSpace(p);
            ++f;
            continue;
        }
        if (*f != '%') {
            // At the end of the input *p is 0 and differs from the format character, so a literal
            // cannot move p past the terminator.
            if (*p != *f) break;
            ++p;
            ++f;
            continue;
        }
        ++f;
        bool suppress = false;
        if (*f == '*') {
            suppress = true;
            ++f;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        bool isLong = false;
        if (*f == 'l') {
            isLong = true;
            ++f;
        }
        const char conv = *f++;
        // As in scanf, %c takes blanks as data, so only the other conversions skip them.
        if (conv != 'c') p = skipSpace(p);
        if (*p == 0) {
            va_end(args);
            return stored > 0 ? stored : -1;   // input ended: EOF unless a value was stored, as sscanf
        }
        bool ok = true;
        switch (conv) {
        case 'd':
        case 'x': {
            long long v = 0;
            const std::size_t n = readInteger(p, width, conv == 'd' ? 10 : 16, v);
            if (n == 0) { ok = false; break; }
            p += n;
            // A suppressed field is consumed but takes no argument and is not counted; fetching
            // one here would shift the arguments of the later conversions.
            if (!suppress) {
                if (conv == 'd' && isLong) *va_arg(args, long*) = static_cast<long>(v);
                else if (conv == 'd') *va_arg(args, int*) = static_cast<int>(v);
                else if (isLong) *va_arg(args, unsigned long*) = static_cast<unsigned long>(v);
                else *va_arg(args, unsigned*) = static_cast<unsigned>(v);
                ++stored;
            }
            break;
        }
        case 'f': {
            float v = 0.0f;
            const std::size_t n = readFloat(p, width, v);
            if (n == 0) { ok = false; break; }
            p += n;
            if (!suppress) {
                *va_arg(args, float*) = v;
                ++stored;
            }
            break;
        }
        case 's': {
            // p stands on a non-blank character here, so n is at least 1. The caller's array needs
            // one character more than the width for the terminator, 7 for "%6s".
            const std::size_t n = fieldLength(p, width);
            if (!suppress) {
                char* out = va_arg(args, char*);
                std::memcpy(out, p, n);
                out[n] = 0;
                ++stored;
            }
            p += n;
            break;
        }
        case 'c': {
            const int n = width > 0 ? width : 1;
            // All n characters must be present before the copy, which otherwise would read beyond
            // the terminator.
            if (static_cast<int>(strnlen(p, static_cast<std::size_t>(n))) < n) { ok = false; break; }
            if (!suppress) {
                std::memcpy(va_arg(args, char*), p, static_cast<std::size_t>(n));
                ++stored;
            }
            p += n;
            break;
        }
        default:
            ok = false;   // a directive the handlers do not use
            break;
        }
        // The breaks above leave only the switch, so the flag is what carries a failed conversion
        // out of the loop.
        if (!ok) break;
    }
    va_end(args);
    return stored;
}

}  // namespace orveld::detail
