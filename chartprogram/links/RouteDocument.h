// Route documents and the planning application's messages as text: the JSON texts that pass between
// the chart program and the planning application (RidEzevuzu). jsoncpp holds the value tree and reads
// the texts; the writers here put the tree into the exact text form both sides keep:
//   WriteStyledJson   members in ascending byte order of their keys, three blanks of indentation per
//                     level, arrays of objects one element a line, short arrays of plain values on one
//                     line, one line end after the last brace (the route files);
//   WriteCompactJson  the same without any blank or line end (the active-route message).
// Numbers: integers in decimal; reals with "%.17g" when their magnitude exceeds 1 and "%.14g" otherwise,
// without a trailing ".0" (1.0 is written 1, 12.3 as 12.300000000000001); a real that is no number is
// written null. Texts are written byte for byte (the program's 8-bit code page, Windows-1252), with only
// the quote, the backslash and the control characters escaped as JSON requires.
//
// Thread safety: pure functions.
//
// Example:
//   Json::Value doc(Json::objectValue);
//   doc["format_version"] = 1;
//   std::string text = orveld::WriteStyledJson(doc);   // "{\n   \"format_version\" : 1\n}\n"
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace orveld {

[[nodiscard]] std::string WriteStyledJson(const Json::Value& value);
[[nodiscard]] std::string WriteCompactJson(const Json::Value& value);
// A real number in the documents' form.
[[nodiscard]] std::string FormatJsonReal(double value);

// Parses a JSON text (comments allowed, any value at the top, comments not kept); false when it is no
// JSON text. The bytes of texts are kept as they are.
bool ParseJsonText(std::string_view text, Json::Value& out);

}  // namespace orveld
