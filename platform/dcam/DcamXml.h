// Small libxml2 helpers of the data-centre control: documents are read without network access and without
// entity expansion (a document type declaration is refused outright), attributes are read as UTF-8 texts,
// and elements are written with libxml2's escaping.
//
// Thread safety: plain functions; libxml2 is initialised once by the first call.
//
// Example:
//   auto doc = orveld::dcam::ParseXml(text);
//   if (doc) for (xmlNode* n : orveld::dcam::ChildElements(xmlDocGetRootElement(doc.get()), "Product")) ...
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::dcam {

// Documents the control reads (requests, configurations, product lists, reply state documents) are small;
// anything larger than this is refused unread.
inline constexpr std::size_t kMaxDocumentBytes = 16u * 1024 * 1024;

struct XmlDocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses UTF-8 text (a UTF-8 byte-order mark is skipped; an encoding the declaration names is ignored, the
// text is UTF-8 by the time it gets here). Null for a malformed or oversized text or one with a DOCTYPE.
[[nodiscard]] XmlDocPtr ParseXml(std::string_view utf8);

[[nodiscard]] bool NameIs(const xmlNode* node, const char* name);
[[nodiscard]] std::vector<xmlNode*> ChildElements(const xmlNode* parent, const char* name = nullptr);
[[nodiscard]] xmlNode* FirstChildElement(const xmlNode* parent, const char* name);
[[nodiscard]] std::optional<std::string> Attr(const xmlNode* node, const char* name);
// Integer and number attributes; nullopt when absent or not wholly a number.
[[nodiscard]] std::optional<int> IntAttr(const xmlNode* node, const char* name);
[[nodiscard]] std::optional<double> DoubleAttr(const xmlNode* node, const char* name);

[[nodiscard]] std::optional<int> ParseInt(std::string_view text);
[[nodiscard]] std::optional<double> ParseDouble(std::string_view text);
// Shortest text that reads back as the same double ("5", "-0.25", "39950.25").
[[nodiscard]] std::string FormatNumber(double value);

void SetAttr(xmlNode* node, const char* name, const std::string& value);
// The node and its subtree as UTF-8 text (no declaration).
[[nodiscard]] std::string DumpNode(xmlDoc* doc, xmlNode* node);

// UTF-16 as the COM calls carry it and UTF-8 as the documents are read. A leading U+FEFF is dropped when
// reading; unpaired surrogates become U+FFFD.
[[nodiscard]] std::string ToUtf8(std::u16string_view text);
[[nodiscard]] std::u16string ToUtf16(std::string_view utf8);

}  // namespace orveld::dcam
