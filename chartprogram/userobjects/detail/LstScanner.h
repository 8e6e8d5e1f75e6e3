// The field reader of the LST sentences: reads blank-separated fields the way the sentence layouts are
// written in scanf notation ("%6s%d%2ld%f%1s"), one conversion per call, without sscanf, locale or
// reading past the text. Each call skips leading blanks first; a call that finds no value leaves the
// reader where it was and fails, and every later call fails too (as a scan stops at its first
// mismatch). count() tells how many values were read.
//
// Thread safety: a value; no shared state.
//
// Example:
//   detail::LstScanner s("$PZQNP 9 5930.123 N");
//   std::string id; long type = 0, deg = 0; double min = 0; std::string ns;
//   s.text(6, &id); s.integer(0, &type); s.integer(2, &deg); s.number(&min); s.text(1, &ns);   // count() 5
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld::detail {

class LstScanner {
public:
    explicit LstScanner(std::string_view text) : m_text(text) {}

    // %Ns (width 0: unbounded): a run of non-blank characters. out may be null (%*s).
    bool text(int width, std::string* out);
    // %Nd / %Nld: an optional sign and decimal digits, at most `width` characters (0: unbounded);
    // values beyond 32 bits are held at the limits.
    bool integer(int width, long* out);
    // %f: a decimal number (sign, digits, point, exponent); no "inf" or "nan".
    bool number(double* out);

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] std::size_t position() const { return m_at; }

private:
    void skipBlanks();
    bool done(bool ok, bool stored);

    std::string_view m_text;
    std::size_t m_at = 0;
    int m_count = 0;
    bool m_failed = false;
};

}  // namespace orveld::detail
