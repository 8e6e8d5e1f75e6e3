/*
 * Walks XML text by index and cuts it into tags, strings and numbers. The base class's scanners
 * reach the input through virtual position and character calls, which the string context answers
 * from its memory buffer. Reading beyond the end yields 0, and the place just behind the last
 * character still counts as inside, so running out is noticed one step later. The first error
 * stays until Reset: SkipWhitespace, ReadInt and ReadDouble then return without moving, while
 * matching and skipping carry on.
 */
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orveld {

namespace {
constexpr int kMaxMessage = 256;
constexpr int kExcerptRadius = 40;
}  // namespace

xmlBContext::~xmlBContext() = default;

int xmlBContext::CheckNotAtEnd()
{
    if (InRange(GetPosition())) return 1;
    SetError("Unexpected end of file");
    return 0;
}

void xmlBContext::ClearError()
{
    m_errorFlag = 0;
    m_errorPosition = -1;
    m_errorText.clear();
}

int xmlBContext::SetError(const char* message)
{
    if (m_errorFlag) return m_errorFlag;
    std::string text(message ? message : "");
    if (text.size() > static_cast<std::size_t>(kMaxMessage)) text.resize(kMaxMessage);
    m_errorPosition = GetPosition();
    m_errorFlag = 1;

    const int messageLength = static_cast<int>(text.size());
    int lo = m_errorPosition - kExcerptRadius;
    if (lo < 0) lo = 0;
    int hi = m_errorPosition + kExcerptRadius;
    while (!InRange(hi) && hi > 0) --hi;
    // Message and excerpt share 256 characters, the caret not counted: a 200-character message
    // cuts an 80-character excerpt to 56, and one of 256 leaves no excerpt.
    if (messageLength + (hi - lo) > kMaxMessage) hi = lo + kMaxMessage - messageLength;
    for (int i = lo; i < hi; ++i) {
        if (i == m_errorPosition) text += '^';
        text += static_cast<char>(CharAt(i));
    }
    m_errorText = std::move(text);
    return m_errorFlag;
}

int xmlBContext::SetErrorFormat(const char* format, ...)
{
    if (m_errorFlag) return m_errorFlag;
    char message[kMaxMessage + 64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return SetError(message);
}

int xmlBContext::SkipWhitespace()
{
    if (m_errorFlag) return m_errorFlag;
    for (;;) {
        // The 0 read at the end counts as blank, so blanks that run to the end of the input are
        // followed past it and set the end-of-file error.
        while (IsBlank(Current())) {
            Advance();
            CheckNotAtEnd();
            if (m_errorFlag) return m_errorFlag;
        }
        // Comments, processing instructions and declarations all begin with "<!" or "<?".
        if (Current() != '<') return m_errorFlag;
        // Looks ahead without consuming, so an ordinary tag is left standing on its '<'.
        const int next = CharAt(GetPosition() + 1);
        if (next != '!' && next != '?') return m_errorFlag;
        if (MatchString("<!--")) {
            ReadUntil("-->", 0);
            CheckNotAtEnd();
            if (m_errorFlag) return m_errorFlag;
            continue;
        }
        if (Match2('<', '?') || Match2('<', '!')) {
            // Counting brackets carries the skip over nested declarations: "<!DOCTYPE a [<!ELEMENT
            // b ANY>]>" takes depth from 1 to 2, back to 1, then to 0.
            int depth = 1;
            while (depth > 0) {
                const int c = Current();
                if (c == '<') ++depth;
                else if (c == '>') --depth;
                Advance();
                CheckNotAtEnd();
                if (m_errorFlag) return m_errorFlag;
            }
            continue;
        }
        return m_errorFlag;
    }
}

// For "<Time" against "<Times" the text matches but 's' follows, so the position goes back and the
// result is 0. At the end of the input the 0 character passes as a blank.
int xmlBContext::MatchTag(const char* name)
{
    const int saved = GetPosition();
    if (!MatchString(name)) return 0;
    const int c = Current();
    if (IsBlank(c) || c == '/' || c == '<' || c == '>') return 1;
    SetPosition(saved);
    return 0;
}

std::unique_ptr<std::string> xmlBContext::ReadUntil(const char* terminator, int wantText)
{
    const int start = GetPosition();
    int end = start;
    for (;;) {
        SkipTo(terminator[0]);
        end = GetPosition();
        if (!InRange(end)) break;   // ran off the end; SkipTo has recorded it
        if (MatchString(terminator)) break;
        // Only the first character matched, so the search moves on by one: for "-->" in "a-b-->"
        // the dash at index 1 fails, the one at 3 matches, and the text is "a-b".
        Advance();
    }
    if (!wantText || start >= end) return nullptr;
    return std::make_unique<std::string>(Substring(start, end - start));
}

std::unique_ptr<std::string> xmlBContext::ReadAttributeValue(int maxLength, char quote)
{
    const int start = GetPosition();
    SkipTo(quote);
    int end = GetPosition();
    while (end > start && !InRange(end)) --end;   // never past the input
    const int length = end - start;
    // An overlong value sets the error but is still returned in full; a maxLength of 0 or less
    // means no limit.
    if (maxLength > 0 && length > maxLength)
        SetErrorFormat("Maximum attribute length exceeded:  %d > %d\n", length, maxLength);
    return std::make_unique<std::string>(Substring(start, length));
}

int xmlBContext::ReadInt()
{
    if (m_errorFlag) return 0;
    bool negative = false;
    if (Current() == '-' || Current() == '+') {
        negative = Current() == '-';
        Advance();
        CheckNotAtEnd();
    }
    // Unsigned arithmetic gives the two's-complement result of the 32-bit sum without undefined overflow.
    unsigned value = 0;
    while (Current() >= '0' && Current() <= '9') {
        value = value * 10u + static_cast<unsigned>(Current() - '0');
        Advance();
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

double xmlBContext::ReadDouble()
{
    if (m_errorFlag) return 0.0;
    bool negative = false;
    if (Current() == '-') {
        negative = true;
        Advance();
    } else if (Current() == '+') {
        Advance();
    }
    // The digits are gathered as they stand and converted once, correctly rounded: summing them one by one
    // (d * 0.1 + d * 0.01 ...) read "0.75" as 0.7500000000000001, so a document read and written again
    // changed its numbers. Digits beyond the 800th significant one are kept only as "not all zero": no
    // double or halfway point between two doubles has that many, so the result stays exact.
    constexpr std::size_t kKept = 800;
    char digits[kKept + 2];
    std::size_t kept = 0;
    bool droppedNonZero = false;
    long long scale = 0;   // value = 0.<kept digits> * 10^scale
    bool seenSignificant = false;
    auto take = [&](int d, bool integerPart) {
        // Leading zeros are not kept; those behind the point lower the scale instead: "0.0075"
        // keeps "75" with scale -2, while "12.5" keeps "125" with scale 2.
        if (!seenSignificant) {
            if (d == 0) {
                if (!integerPart) --scale;
                return;
            }
            seenSignificant = true;
        }
        if (integerPart) ++scale;
        if (kept < kKept) digits[kept++] = static_cast<char>('0' + d);
        else if (d != 0) droppedNonZero = true;
    };
    while (Current() >= '0' && Current() <= '9') {
        take(Current() - '0', true);
        Advance();
    }
    if (Current() == '.') {
        Advance();
        while (Current() >= '0' && Current() <= '9') {
            take(Current() - '0', false);
            Advance();
        }
    }
    long long exponent = 0;
    if (Current() == 'e' || Current() == 'E') {
        Advance();
        exponent = ReadInt();
    }
    // Tested only after the exponent has been consumed, so "0e5" is read whole.
    if (!seenSignificant) return negative ? -0.0 : 0.0;
    // The extra digit stands for the dropped tail, so that a value just above a halfway point is
    // not rounded as an exact tie.
    if (droppedNonZero) digits[kept++] = '1';
    scale += exponent;
    // The kept digits form a fraction of at least 0.1 and below 1, so beyond these limits the
    // value is certainly outside a double's range; the exponent also stays short enough for the
    // text array.
    if (scale > 400) return negative ? -HUGE_VAL : HUGE_VAL;
    if (scale < -400) return negative ? -0.0 : 0.0;
    char text[kKept + 32];
    text[0] = '0';
    text[1] = '.';
    std::memcpy(text + 2, digits, kept);
    char* end = text + 2 + kept;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, scale).ptr;
    double value = 0.0;
    const auto result = std::from_chars(text, end, value);
    // from_chars leaves value unchanged when out of range, so the sign of scale tells overflow
    // from underflow.
    if (result.ec == std::errc::result_out_of_range) value = scale > 0 ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

xmlBStringContext::~xmlBStringContext() = default;

void xmlBStringContext::SkipTo(char c)
{
    const int wanted = static_cast<unsigned char>(c);
    while (Current() != wanted) {
        Advance();
        CheckNotAtEnd();
        // Tests the range, not the error flag, because an error recorded earlier would otherwise
        // end the skip after one character.
        if (!InRange(m_position)) return;
    }
}

int xmlBStringContext::Match2(char a, char b)
{
    if (CharAt(m_position) != static_cast<unsigned char>(a) || CharAt(m_position + 1) != static_cast<unsigned char>(b))
        return 0;
    m_position += 2;
    return 1;
}

int xmlBStringContext::Match3(char a, char b, char c)
{
    if (CharAt(m_position) != static_cast<unsigned char>(a) || CharAt(m_position + 1) != static_cast<unsigned char>(b)
        || CharAt(m_position + 2) != static_cast<unsigned char>(c))
        return 0;
    m_position += 3;
    return 1;
}

int xmlBStringContext::MatchString(const char* s)
{
    if (m_position < 0) return 0;
    const std::size_t n = std::strlen(s);
    // A position behind the end counts as nothing left, which keeps memcmp inside the text.
    if (n > static_cast<std::size_t>(input.length - (m_position < input.length ? m_position : input.length))) return 0;
    if (std::memcmp(input.text + m_position, s, n) != 0) return 0;
    m_position += static_cast<int>(n);
    return 1;
}

void xmlBStringContext::Reset()
{
    std::free(input.text);
    input.text = nullptr;
    input.capacity = 0;
    input.length = 0;
    ClearError();
    SetPosition(0);
}

int xmlBStringContext::LoadFile(const char* path)
{
    // Resetting before the open means that a null path or an unopened file yields 0 with an empty
    // input.
    Reset();
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 0;
    std::vector<char> bytes;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);

    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0') break;   // the text ends at a zero byte
        // Working on the whole file lets a CR that ended one block see the LF that began the next;
        // a lone CR is kept.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += c;
    }
    AppendText(std::string_view(text));
    return 1;
}

std::string xmlBStringContext::Substring(int start, int n) const
{
    // A start of -3 with n = 10 becomes start 0 with n = 7.
    if (start < 0) {
        n += start;
        start = 0;
    }
    if (n <= 0 || start >= input.length) return std::string();
    if (n > input.length - start) n = input.length - start;
    return std::string(input.text + start, static_cast<std::size_t>(n));
}

int xmlBStringContext::AppendText(const char* s)
{
    input.PutText(s);
    return 1;
}

int xmlBStringContext::AppendText(std::string_view s)
{
    // Without a zero byte find gives npos, and substr then yields the whole text.
    input.PutText(s.substr(0, s.find('\0')));
    return 1;
}

}  // namespace orveld
