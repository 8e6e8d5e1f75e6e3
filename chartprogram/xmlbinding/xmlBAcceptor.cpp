/*
 * Turns element text into its XML form and back. EscapeText serves the writing side; on the
 * reading side ReadText gathers characters and CDATA sections and hands over to DecodeEntity once
 * it has consumed an '&'. Failures are recorded in the context and not thrown, so ReadText tests
 * the error flag after each character and section and gives up its partial text.
 */
#include "chartprogram/xmlbinding/xmlBAcceptor.h"

#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

namespace orveld {

void xmlBAcceptor::EscapeText(xmlBBuffer* out, std::string_view text) const
{
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default: continue;
        }
        // Plain characters go out in runs: for "a<b" this writes "a", then the entity, and the "b"
        // follows after the loop.
        if (i > plainFrom) out->PutText(text.substr(plainFrom, i - plainFrom));
        out->PutText(entity);
        plainFrom = i + 1;
    }
    if (plainFrom < text.size()) out->PutText(text.substr(plainFrom));
}

char xmlBAcceptor::DecodeEntity(xmlBContext* in) const
{
    auto step = [in] {
        in->Advance();
        in->CheckNotAtEnd();
    };
    switch (in->Current()) {
    case 'a':
        step();
        if (in->Current() == 'm') {
            step();
            // The character is returned even when the ending is wrong; ReadText discards it
            // because the error flag is set.
            if (!in->Match2('p', ';')) in->SetErrorFormat("String expected: %c%c\n", 'p', ';');
            return '&';
        }
        if (in->Current() == 'p') {
            step();
            if (!in->Match3('o', 's', ';')) in->SetErrorFormat("String expected: %c%c%c\n", 'o', 's', ';');
            return '\'';
        }
        in->SetErrorFormat("Other character expected (%d)", m_afterA);
        return 0;
    case 'g':
        step();
        if (!in->Match2('t', ';')) in->SetErrorFormat("String expected: %c%c\n", 't', ';');
        return '>';
    case 'l':
        step();
        if (!in->Match2('t', ';')) in->SetErrorFormat("String expected: %c%c\n", 't', ';');
        return '<';
    case 'n':
        step();
        if (!in->MatchString("bsp;")) in->SetErrorFormat("String expected: %s\n", "bsp;");
        return ' ';
    case 'q':
        step();
        if (!in->MatchString("uot;")) in->SetErrorFormat("String expected: %s\n", "uot;");
        return '"';
    default:
        in->SetErrorFormat("Other character expected (%d)", m_otherStart);
        return 0;
    }
}

std::unique_ptr<std::string> xmlBAcceptor::ReadText(xmlBContext* in, int maxLength, char terminator, int mode) const
{
    // Made unsigned to compare with Current(), or a terminator above 127 could turn negative and
    // never match.
    const int stop = static_cast<unsigned char>(terminator);
    std::string text;
    // The last literal character; '.' stands for anything that is not a literal blank, so blanks
    // from entities and CDATA sections are neither merged nor trimmed.
    char last = '.';
    for (;;) {
        if (in->ErrorFlag()) return nullptr;
        // The input's end also ends the text, whatever the terminator.
        while (in->Current() != '<' && in->Current() != stop && in->InRange(in->GetPosition() + 1)) {
            char c = static_cast<char>(in->Current());
            in->Advance();
            if (c == '&') {
                last = '.';
                c = DecodeEntity(in);
            } else {
                if (mode >= kReplace && (c == '\t' || c == '\n' || c == '\r')) c = ' ';
                // Drops a blank at the start or behind another literal blank.
                if (mode == kCollapse && c == ' ' && (text.empty() || last == ' ')) continue;
                last = c;
            }
            if (c != '\0') text += c;
            if (in->ErrorFlag()) return nullptr;
        }
        if (in->MatchString("<![CDATA[")) {
            // An empty section gives null and adds nothing.
            if (auto section = in->ReadUntil("]]>", 1)) text += *section;
            last = '.';
            continue;
        }
        break;
    }
    // One removal is enough, since a run of literal blanks has already shrunk to one.
    if (mode == kCollapse && last == ' ' && !text.empty()) text.pop_back();
    in->CheckNotAtEnd();
    if (text.empty()) return nullptr;
    // The limit applies to the decoded text: "&lt;" counts as one character.
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) {
        in->SetError("Maximum length exceeded");
        return nullptr;
    }
    return std::make_unique<std::string>(std::move(text));
}

void xmlBAcceptor::SkipAttribute(xmlBContext* in)
{
    in->SkipTo('=');
    in->Advance();
    in->CheckNotAtEnd();
    // Nonzero means the input ended, with the error already recorded.
    if (in->SkipWhitespace()) return;
    char close = ' ';
    const int c = in->Current();
    if (c == '\'' || c == '"') {
        close = static_cast<char>(c);
        in->Advance();
        in->CheckNotAtEnd();
    } else {
        in->SetError("Quote expected");
    }
    in->SkipTo(close);
    if (in->Current() == static_cast<unsigned char>(close)) {
        in->Advance();
        in->CheckNotAtEnd();
    } else {
        in->SetErrorFormat("Char expected: %c\n", close);
    }
}

}  // namespace orveld
