// ScanFields: the field reader of the sentence handlers. It reads a token (fields separated by
// blanks) with the subset of scanf directives the handlers use - whitespace, %d %ld %x %lx %f %s %c
// with optional '*' and width - with the same results as sscanf, but without locale (IEC 61162-1
// numbers always use '.') and several times faster. Returns the number of values stored, or -1 when
// the input ended before the first conversion.
//
// Thread safety: pure function, any thread.
//
// Example:
//   float heading = 0; char letter[2] = {};
//   orveld::detail::ScanFields("$HEHDT 123.4 T", "%*6s%f%1s", &heading, letter);   // 2
#pragma once

namespace orveld::detail {

int ScanFields(const char* input, const char* format, ...) __attribute__((format(scanf, 2, 3)));

}  // namespace orveld::detail
