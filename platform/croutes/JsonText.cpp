/*
 * Parses one text with a freshly configured jsoncpp reader and turns both a failed parse and a
 * thrown jsoncpp exception into a false result.
 */
#include "platform/croutes/JsonText.h"

#include <json/reader.h>

#include <memory>

namespace orveld::croutes {

bool ReadJsonText(std::string_view text, Json::Value& out, const JsonTextOptions& options, std::string* error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = options.allowComments;
    builder["stackLimit"] = options.stackLimit;
    std::string why;
    out = Json::Value();
    bool ok = false;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ok = reader->parse(text.data(), text.data() + text.size(), &out, &why);
    } catch (const Json::Exception& e) {
        why = e.what();   // nested deeper than the limit
        ok = false;
    }
    // A failed parse can leave part of the tree in out, so it is set to null again.
    if (!ok) out = Json::Value();
    if (error) *error = why;
    return ok;
}

}  // namespace orveld::croutes
