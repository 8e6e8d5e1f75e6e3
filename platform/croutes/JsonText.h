// Reading JSON text that comes from outside (sea-lane networks, passage lists, route files, the planning
// application's messages). jsoncpp reports a text nested deeper than its stack limit by throwing, not by a
// failed parse: here that text is refused like any other bad text, so no input can end the program.
//
//   Json::Value v;
//   if (!orveld::croutes::ReadJsonText(text, v, 64)) ...   // refused: v is null
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace orveld::croutes {

struct JsonTextOptions {
    int stackLimit = 64;          // deepest nesting read
    bool allowComments = true;    // "//" and "/* */" skipped (jsoncpp's default), never kept
};

// True when `text` is one JSON value within the limits; false leaves `out` null and, when given, says why in
// `error`.
bool ReadJsonText(std::string_view text, Json::Value& out, const JsonTextOptions& options = {},
                  std::string* error = nullptr);

}  // namespace orveld::croutes
