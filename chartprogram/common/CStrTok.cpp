/*
 * Splits a text in place: GetNext puts back the character it last overwrote, finds the end of the
 * next token, saves the character there and writes a NUL over it. m_next and m_saved carry the
 * walk between calls, and a null m_next means the pass has ended. GetFirst and SetNext reposition
 * the walk.
 */
#include "chartprogram/common/CStrTok.h"

#include <cstring>

namespace orveld {

namespace {

// The end of the text is never a delimiter (strchr would find the terminator).
bool isDelimiter(char c, const char* delimiters) {
    return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

bool beginsWith(const char* text, const char* prefix, std::size_t prefixLength) {
    return std::strncmp(text, prefix, prefixLength) == 0;
}

}  // namespace

char* CStrTok::GetFirst(char* text, const char* delimiters) {
    Stop();
    if (text == nullptr) return nullptr;
    m_next = text;
    return GetNext(delimiters);
}

void CStrTok::SetNext(char* position) {
    // The saved character belongs at the old m_next, so it has to go back before the pointer
    // moves.
    if (m_saved != 0 && m_next != nullptr) *m_next = m_saved;
    m_saved = 0;
    m_next = position;
}

char* CStrTok::GetNext(const char* delimiters) {
    if (m_next == nullptr) return nullptr;
    if (delimiters == nullptr) delimiters = "";
    const char previousSaved = m_saved;
    if (m_saved != 0) *m_next = m_saved;

    char* start = m_next;
    const std::size_t wholeLength = std::strlen(delimiters);
    // An empty whole-string delimiter never matches: the rest of the text is one token.
    const bool whole = WholeDelimiter && wholeLength > 0;

    if (DelimitersAsTokens) {
        if (WholeDelimiter) {
            if (whole && beginsWith(m_next, delimiters, wholeLength)) {
                m_next += wholeLength;
            } else {
                m_next = whole ? std::strstr(m_next, delimiters) : nullptr;
            }
        } else if (isDelimiter(*m_next, delimiters)) {
            ++m_next;
        } else {
            while (*m_next != '\0' && !isDelimiter(*m_next, delimiters)) ++m_next;
        }
    } else if (WholeDelimiter) {
        if (whole) {
            while (beginsWith(start, delimiters, wholeLength)) {
                start += wholeLength;
                if (EmptyTokens) break;
            }
            m_next = std::strstr(start, delimiters);
        } else {
            m_next = nullptr;
        }
    } else {
        if (!EmptyTokens) {
            while (isDelimiter(*start, delimiters)) ++start;
        } else if (previousSaved != 0 && isDelimiter(*start, delimiters)) {
            // Steps over just the delimiter that ended the previous token: in "12,,34" the second
            // call starts on the second comma and returns "". On the first call nothing was saved,
            // so a leading comma gives an empty token.
            ++start;
        }
        m_next = start;
        while (*m_next != '\0' && !isDelimiter(*m_next, delimiters)) ++m_next;
    }

    if (m_next != nullptr && *m_next != '\0') {
        m_saved = *m_next;
        *m_next = '\0';
    } else {
        // At the end of the text nothing was overwritten, and the null m_next makes the next call
        // return nullptr.
        m_saved = 0;
        m_next = nullptr;
    }
    if (*start != '\0' || EmptyTokens) return start;
    return nullptr;
}

}  // namespace orveld
