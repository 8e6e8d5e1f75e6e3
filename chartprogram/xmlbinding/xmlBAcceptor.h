// The text routines that every binding's acceptor carries: escaping element text on writing, decoding
// the five named entities (and "&nbsp;") on reading, and reading element text with the XML Schema
// white-space rules. Each binding numbers its two "Other character expected" messages in its own way and
// passes them in; everything else is shared.
//
// Stateless after construction; any thread may call it on its own context and buffer.
//
//     auto text = acceptor.ReadText(in, -1, 0, xmlBAcceptor::kPreserve);   // up to the next '<'
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orveld {

class xmlBBuffer;
class xmlBContext;

class xmlBAcceptor {
public:
    // White-space rules of ReadText.
    static constexpr int kPreserve = 0;
    static constexpr int kReplace = 1;
    static constexpr int kCollapse = 2;

    // afterAmpersandA: the number of "Other character expected (n)" for "&a" followed by neither 'm'
    // nor 'p'; otherStart: for '&' followed by a character that starts no known entity.
    xmlBAcceptor(int afterAmpersandA, int otherStart) : m_afterA(afterAmpersandA), m_otherStart(otherStart) {}

    // Writes text with '&', '<', '>', '"' and '\'' replaced by their entities.
    void EscapeText(xmlBBuffer* out, std::string_view text) const;
    // Decodes the entity whose '&' has been consumed; 0 with the error recorded when none stands there.
    char DecodeEntity(xmlBContext* in) const;
    // Reads element text up to the next '<' (or terminator, or the end), entities decoded and CDATA
    // sections taken whole. Null for an empty text or on error; "Maximum length exceeded" when longer
    // than a positive maxLength.
    std::unique_ptr<std::string> ReadText(xmlBContext* in, int maxLength, char terminator, int mode) const;

    // Reads over one attribute that a class does not keep: up to '=', blanks, a quoted value (a missing
    // quote records "Quote expected" and a blank closes the value; a missing closing quote records
    // "Char expected: %c\n").
    static void SkipAttribute(xmlBContext* in);

protected:
    ~xmlBAcceptor() = default;

private:
    int m_afterA;
    int m_otherStart;
};

}  // namespace orveld
