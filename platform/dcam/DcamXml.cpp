/*
 * Wraps libxml2 and Qt for the control's documents: text is parsed into an owned tree, elements
 * and attributes are looked up in it, and numbers are converted in both directions. The node
 * pointers handed out belong to the document, so the XmlDocPtr must outlive them. Absent or
 * malformed input shows as null, an empty list or nullopt instead of an exception, and the typed
 * attribute readers are built from the plain attribute reader and the number parsers.
 */
#include "platform/dcam/DcamXml.h"

#include <libxml/parser.h>

#include <QtCore/QString>

#include <charconv>
#include <cmath>
#include <mutex>

namespace orveld::dcam {

namespace {

// call_once lets several threads reach the first parse together and still runs the initialisation
// a single time.
void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

XmlDocPtr ParseXml(std::string_view utf8) {
    // The limit also keeps the cast to int below in range: 16 MiB is 16777216.
    if (utf8.size() > kMaxDocumentBytes) return {};
    if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    if (utf8.empty()) return {};
    InitLibxml();
    // No XML_PARSE_NOENT (entities are not substituted), no DTD loading, no network.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    // Naming the encoding here overrides the one in the declaration, so a text that was converted
    // from UTF-16 but still says so parses as UTF-8.
    XmlDocPtr doc(xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", options));
    if (!doc) return {};
    // A document type declaration is never part of what the control exchanges: refusing it keeps
    // entity declarations (and their expansion) out altogether.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) return {};
    if (xmlDocGetRootElement(doc.get()) == nullptr) return {};
    return doc;
}

// Compares the local name only; libxml2 keeps a namespace prefix apart from it. A null node gives
// false, so lookups can be chained.
bool NameIs(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::vector<xmlNode*> ChildElements(const xmlNode* parent, const char* name) {
    std::vector<xmlNode*> out;
    if (!parent) return out;
    for (xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // A null name takes every element child; text and comment nodes were skipped above.
        if (name == nullptr || NameIs(c, name)) out.push_back(c);
    }
    return out;
}

xmlNode* FirstChildElement(const xmlNode* parent, const char* name) {
    if (!parent) return nullptr;
    for (xmlNode* c = parent->children; c; c = c->next) {
        if (NameIs(c, name)) return c;
    }
    return nullptr;
}

std::optional<std::string> Attr(const xmlNode* node, const char* name) {
    if (!node) return std::nullopt;
    // Only attributes without a namespace are looked at by name; "xsi:..." are never read.
    xmlChar* v = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    // A null result means the attribute is absent; one that is present but empty comes back as an
    // empty string.
    if (!v) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(v));
    // libxml2 returns an allocated copy, which must be released with its own xmlFree once the text
    // is copied.
    xmlFree(v);
    return out;
}

// Takes an optional sign, then an optional "$" for hexadecimal: "-$10" sets negative and base 16,
// reads 16 and returns -16.
std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    int base = 10;
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') {   // hexadecimal, as the configuration's writers allow
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up, so "12px" is refused, and so is a value too large for int.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> ParseDouble(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", hence the isfinite test. It ignores the locale, so the
    // decimal sign is a point everywhere.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> IntAttr(const xmlNode* node, const char* name) {
    auto a = Attr(node, name);
    return a ? ParseInt(*a) : std::nullopt;
}

std::optional<double> DoubleAttr(const xmlNode* node, const char* name) {
    auto a = Attr(node, name);
    return a ? ParseDouble(*a) : std::nullopt;
}

std::string FormatNumber(double value) {
    char buf[64];
    // to_chars without a precision gives the shortest form that reads back exactly, again
    // independent of the locale.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

void SetAttr(xmlNode* node, const char* name, const std::string& value) {
    // xmlSetProp replaces an attribute of the same name. The value ends at the first zero byte, as
    // it is passed as a C string.
    xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

std::string DumpNode(xmlDoc* doc, xmlNode* node) {
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return {};
    // Level 0 and format 0 add no indentation, so the text holds just what the tree holds.
    xmlNodeDump(buf, doc, node, 0, 0);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    if (!text.empty() && text.front() == u'\xFEFF') text.remove_prefix(1);
    // The size is passed along because a string_view need not end in a zero.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString();
}

std::u16string ToUtf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

}  // namespace orveld::dcam
