#include "chartprogram/xmlbinding/xmlBContext.h"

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
        while (IsBlank(Current())) {
            Advance();
            CheckNotAtEnd();
            if (m_errorFlag) return m_errorFlag;
        }
        if (MatchString("<!--")) {
            ReadUntil("-->", 0);
            CheckNotAtEnd();
            if (m_errorFlag) return m_errorFlag;
            continue;
        }
        if (Match2('<', '?') || Match2('<', '!')) {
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
    double sign = 1.0;
    if (Current() == '-') {
        sign = -1.0;
        Advance();
    } else if (Current() == '+') {
        Advance();
    }
    double sum = 0.0;
    while (Current() >= '0' && Current() <= '9') {
        sum = sum * 10.0 + (Current() - '0');
        Advance();
    }
    if (Current() == '.') {
        Advance();
        double factor = 0.1;
        while (Current() >= '0' && Current() <= '9') {
            sum += (Current() - '0') * factor;
            factor *= 0.1;
            Advance();
        }
    }
    if (Current() == 'e' || Current() == 'E') {
        Advance();
        const long long exponent = ReadInt();
        // Once the value is 0 or infinite, further steps change nothing: stop there ("1e2000000000").
        if (exponent > 0) {
            for (long long i = 0; i < exponent && sum != 0.0 && std::isfinite(sum); ++i) sum *= 10.0;
        } else {
            for (long long i = 0; i < -exponent && sum != 0.0 && std::isfinite(sum); ++i) sum *= 0.1;
        }
    }
    return sign * sum;
}

xmlBStringContext::~xmlBStringContext() = default;

void xmlBStringContext::SkipTo(char c)
{
    const int wanted = static_cast<unsigned char>(c);
    while (Current() != wanted) {
        Advance();
        CheckNotAtEnd();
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
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += c;
    }
    AppendText(std::string_view(text));
    return 1;
}

std::string xmlBStringContext::Substring(int start, int n) const
{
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
    input.PutText(s.substr(0, s.find('\0')));
    return 1;
}

}  // namespace orveld
