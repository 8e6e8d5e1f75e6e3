/*
 * Turns a jsoncpp value tree into text and back. Both writers walk the tree recursively and share
 * appendScalar and appendQuoted for the leaves, so numbers and escapes come out alike in the
 * styled and the compact form. StyledText collects its output in one string and looks at the last
 * character to decide whether a new line is due, so code that appends to it must keep to the same
 * separators. Reading goes through croutes::ReadJsonText.
 */
#include "chartprogram/links/RouteDocument.h"

#include "platform/croutes/JsonText.h"

#include <json/reader.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace orveld {

namespace {

constexpr int kIndent = 3;
// Arrays of plain values stay on one line while the line is shorter than this (the styled writer's
// right margin).
constexpr std::size_t kRightMargin = 74;

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendScalar(std::string& out, const Json::Value& v) {
    switch (v.type()) {
    case Json::nullValue: out += "null"; break;
    case Json::intValue: out += std::to_string(v.asLargestInt()); break;
    case Json::uintValue: out += std::to_string(v.asLargestUInt()); break;
    case Json::realValue: out += FormatJsonReal(v.asDouble()); break;
    case Json::booleanValue: out += v.asBool() ? "true" : "false"; break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (v.getString(&begin, &end)) appendQuoted(out, std::string_view(begin, static_cast<std::size_t>(end - begin)));
        else out += "\"\"";
        break;
    }
    default: break;
    }
}

bool isContainer(const Json::Value& v) { return v.isArray() || v.isObject(); }

class StyledText {
public:
    std::string text;

    void value(const Json::Value& v) {
        if (v.isObject()) object(v);
        else if (v.isArray()) array(v);
        else appendScalar(text, v);
    }

private:
    int m_depth = 0;

    // A new line at the present depth, unless the text already stands indented (after " : " or the
    // indentation of an array element), where an opening brace or bracket stays on its line.
    void newLine() {
        // A trailing blank here comes from a separator or from indentation, since written texts
        // end with their quote. For an object inside an array, array calls newLine first and
        // object calls it again; the second call returns here, so the brace is indented once.
        if (!text.empty()) {
            if (text.back() == ' ') return;
            if (text.back() != '\n') text += '\n';
        }
        text.append(static_cast<std::size_t>(m_depth * kIndent), ' ');
    }

    void object(const Json::Value& v) {
        const Json::Value::Members keys = v.getMemberNames();   // ascending byte order
        if (keys.empty()) {
            text += "{}";
            return;
        }
        newLine();
        text += '{';
        ++m_depth;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            newLine();
            appendQuoted(text, keys[i]);
            text += " : ";
            value(v[keys[i]]);
            if (i + 1 < keys.size()) text += ',';
        }
        --m_depth;
        newLine();
        text += '}';
    }

    void array(const Json::Value& v) {
        const Json::ArrayIndex size = v.size();
        if (size == 0) {
            text += "[]";
            return;
        }
        // One line when every element is plain (or an empty container) and the line stays short.
        bool multiLine = size * 3 >= kRightMargin;
        // From 25 elements up (25 * 3 = 75) the array is split without being measured; 24 elements
        // give 72 and are still measured below.
        std::vector<std::string> plain;
        for (Json::ArrayIndex i = 0; i < size && !multiLine; ++i)
            multiLine = isContainer(v[i]) && !v[i].empty();
        if (!multiLine) {
            // Counts the line as it would be written: 4 for the brackets with their blanks, 2 for
            // each comma and blank, then the elements. For 1, 2, 3 that is 4 + 4 + 3 = 11, the
            // length of "[ 1, 2, 3 ]". The key and the indentation are not counted. The early
            // return for an empty array keeps size - 1 from wrapping.
            std::size_t length = 4 + (size - 1) * 2;
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                std::string one;
                if (v[i].isArray()) one = "[]";
                else if (v[i].isObject()) one = "{}";
                else appendScalar(one, v[i]);
                length += one.size();
                plain.push_back(std::move(one));
            }
            multiLine = length >= kRightMargin;
        }
        if (!multiLine) {
            text += "[ ";
            for (std::size_t i = 0; i < plain.size(); ++i) {
                if (i > 0) text += ", ";
                text += plain[i];
            }
            text += " ]";
            return;
        }
        newLine();
        text += '[';
        ++m_depth;
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            newLine();
            value(v[i]);
            if (i + 1 < size) text += ',';
        }
        --m_depth;
        newLine();
        text += ']';
    }
};

void compact(std::string& out, const Json::Value& v) {
    if (v.isObject()) {
        out += '{';
        bool first = true;
        for (const std::string& key : v.getMemberNames()) {
            if (!first) out += ',';
            first = false;
            appendQuoted(out, key);
            out += ':';
            compact(out, v[key]);
        }
        out += '}';
    } else if (v.isArray()) {
        out += '[';
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            compact(out, v[i]);
        }
        out += ']';
    } else {
        appendScalar(out, v);
    }
}

}  // namespace

std::string FormatJsonReal(double value) {
    if (!std::isfinite(value)) return "null";
    // Negative zero would be written "-0", which reads back as the whole number 0 and is then written "0".
    if (value == 0.0) value = 0.0;
    // At most 24 characters are needed: sign, 17 digits, point and an exponent such as e+308.
    // Fourteen digits hide the binary remainder of small fractions: 0.3 stays 0.3, where 17 digits
    // would give 0.29999999999999999. In return, magnitudes up to 1 may read back slightly
    // changed.
    char buf[40];
    std::snprintf(buf, sizeof buf, std::fabs(value) > 1.0 ? "%.17g" : "%.14g", value);
    // A locale with a decimal comma must not leak into the documents.
    for (char* p = buf; *p; ++p)
        if (*p == ',') *p = '.';
    return buf;
}

std::string WriteStyledJson(const Json::Value& value) {
    StyledText out;
    out.value(value);
    out.text += '\n';
    return out.text;
}

std::string WriteCompactJson(const Json::Value& value) {
    std::string out;
    compact(out, value);
    return out;
}

// A real written without a fraction, such as 1.0 as 1, is read back as an integer, so a number's
// type can change between writing and reading; callers should test for a number rather than for a
// real.
bool ParseJsonText(std::string_view text, Json::Value& out) {
    return croutes::ReadJsonText(text, out, croutes::JsonTextOptions{200, true});
}

}  // namespace orveld
