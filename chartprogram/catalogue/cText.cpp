/*
 * Implements a byte string in one malloc'd buffer that reserve grows, with m_length and m_capacity
 * kept beside it. Assign, Append and Format write only after a successful reserve and leave the
 * old text alone if it fails. The string also cuts itself into tokens: SetDelimiters sets the
 * separators, and NextToken moves m_tokenPos forward through scanToken until Assign or
 * SetDelimiters puts it back to the start. The comparisons fold case through a table built at
 * compile time, whatever the locale.
 */
#include "chartprogram/catalogue/cText.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QtCore/QString>
#include <unistd.h>

#include "platform/os/TextCodec.h"

namespace orveld::catalogue {

namespace {

constexpr std::int64_t kMaxBytes = std::int64_t(1) << 31;

// Bytes without a rule map to themselves. The others go to one fixed byte each: 'b' becomes 'B',
// and 0xE4 becomes 0xC4, which is 0x20 lower.
constexpr std::array<unsigned char, 256> makeFolding()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
    for (int c = 0xE0; c <= 0xFF; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 0x20);
    t[0x9A] = 0x8A;
    t[0x9C] = 0x8C;
    t[0xB8] = 0xA8;
    return t;
}
constexpr std::array<unsigned char, 256> kFolding = makeFolding();

char* copyOf(const char* s)
{
    if (!s) return nullptr;
    const std::size_t n = std::strlen(s);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
}

}  // namespace

unsigned char FoldCase(unsigned char c) { return kFolding[c]; }

int CompareNoCase(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const unsigned char x = kFolding[static_cast<unsigned char>(*a)], y = kFolding[static_cast<unsigned char>(*b)];
        if (x != y) return x < y ? -1 : 1;
        if (*a == '\0') return 0;
    }
}

// Compares at most n characters, and a text that ends earlier sorts first: "ab" against "abc" is
// -1 for n = 3 but 0 for n = 2.
int CompareNoCaseN(const char* a, const char* b, std::int64_t n)
{
    if (!a) a = "";
    if (!b) b = "";
    for (std::int64_t i = 0; i < n; ++i) {
        if (a[i] == '\0' && b[i] == '\0') return 0;
        if (a[i] == '\0') return -1;
        if (b[i] == '\0') return 1;
        const unsigned char x = kFolding[static_cast<unsigned char>(a[i])], y = kFolding[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Matches the first n characters of a against a whole word at the start of b. For "sea" and n = 3,
// "Sea mark" gives 0 because a space follows, and "Seaweed" gives 1. A b that ends right there
// matches only if terminator is '\0'. n must not exceed the length of a.
int CompareWordNoCase(const char* a, const char* b, std::int64_t n, char terminator)
{
    if (n == 0) return 0;
    if (!b) b = "";
    const int r = CompareNoCaseN(a, b, n);
    if (r != 0) return r;
    // b holds at least n characters here (a shorter b compares unequal above).
    const char next = b[n];
    return next == ' ' || next == terminator ? 0 : 1;
}

// An empty text counts as digits, so a caller that needs a number must rule it out first, as
// prefixFrom does.
bool IsDigits(const char* text)
{
    if (!text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

cText::cText(const char* text) { Assign(text); }

cText::cText(std::int32_t value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    Assign(buf);
}

cText::cText(const char16_t* wide)
{
    if (!wide) {
        Assign("");
        return;
    }
    const std::string ansi = os::fromQString(QString::fromUtf16(wide));
    Assign(ansi.c_str(), static_cast<std::int64_t>(ansi.size()));
}

// Copies the text alone; delimiters, quotes and token position stay behind. The move operations
// take them along.
cText::cText(const cText& other) { Assign(other.m_text); }

cText::cText(cText&& other) noexcept
    : m_text(other.m_text), m_delimiters(other.m_delimiters), m_quotes(other.m_quotes), m_length(other.m_length),
      m_capacity(other.m_capacity), m_tokenPos(other.m_tokenPos)
{
    other.m_text = other.m_delimiters = other.m_quotes = nullptr;
    other.m_length = other.m_capacity = other.m_tokenPos = 0;
}

cText::~cText()
{
    std::free(m_text);
    std::free(m_delimiters);
    std::free(m_quotes);
}

cText& cText::operator=(const cText& other)
{
    if (this != &other) Assign(other.m_text);
    return *this;
}

cText& cText::operator=(cText&& other) noexcept
{
    if (this == &other) return *this;
    std::free(m_text);
    std::free(m_delimiters);
    std::free(m_quotes);
    m_text = other.m_text;
    m_delimiters = other.m_delimiters;
    m_quotes = other.m_quotes;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    m_tokenPos = other.m_tokenPos;
    other.m_text = other.m_delimiters = other.m_quotes = nullptr;
    other.m_length = other.m_capacity = other.m_tokenPos = 0;
    return *this;
}

cText& cText::operator=(const char* text)
{
    Assign(text);
    return *this;
}

// Makes room for n characters and the terminator, keeping the text. It grows to exactly the size
// needed: from capacity 6, reserve(9) reallocates to 10 bytes and zeroes bytes 6 to 9. If realloc
// fails, m_text is still the old valid buffer.
bool cText::reserve(std::int64_t n)
{
    const std::int64_t need = n + 1;
    if (n < 0 || need > kMaxBytes) return false;
    if (m_text && need <= m_capacity) return true;
    char* grown = static_cast<char*>(std::realloc(m_text, static_cast<std::size_t>(need)));
    if (!grown) return false;
    const std::int64_t old = m_text ? m_capacity : 0;
    std::memset(grown + old, 0, static_cast<std::size_t>(need - old));
    m_text = grown;
    m_capacity = static_cast<std::int32_t>(need);
    return true;
}

void cText::Assign(const char* text, std::int64_t length)
{
    if (!text) text = "";
    std::int64_t n = 0;
    if (length < 0) {
        n = static_cast<std::int64_t>(std::strlen(text));
    } else {
        while (n < length && text[n] != '\0') ++n;   // never past the terminator
    }
    if (text >= m_text && m_text && text < m_text + m_capacity) {
        // Assigning a part of itself: keep a copy while the buffer may move.
        const std::string copy(text, static_cast<std::size_t>(n));
        Assign(copy.c_str(), n);
        return;
    }
    if (!reserve(n)) return;
    std::memcpy(m_text, text, static_cast<std::size_t>(n));
    m_text[n] = '\0';
    m_length = static_cast<std::int32_t>(n);
    m_tokenPos = 0;
}

void cText::Append(const char* text)
{
    if (!text) return;
    const std::string copy(text);   // text may lie in this buffer
    const std::int64_t n = static_cast<std::int64_t>(copy.size());
    if (!reserve(std::int64_t(m_length) + n)) return;
    std::memcpy(m_text + m_length, copy.data(), copy.size());
    m_length = static_cast<std::int32_t>(m_length + n);
    m_text[m_length] = '\0';
}

void cText::AppendChar(char ch)
{
    if (ch == '\0') return;
    const char s[2] = {ch, '\0'};
    Append(s);
}

cText operator+(const cText& a, const cText& b)
{
    cText r(a);
    r.Append(b);
    return r;
}

cText operator+(const cText& a, const char* b)
{
    cText r(a);
    r.Append(b);
    return r;
}

// Gives the caller n writable characters, filled with spaces; the old text is lost. m_length is n
// whatever gets written, so ReleaseBuffer must follow to measure the real text.
char* cText::GetBuffer(std::int64_t n)
{
    if (!reserve(n)) return nullptr;
    std::memset(m_text, ' ', static_cast<std::size_t>(n));
    m_text[n] = '\0';
    m_length = static_cast<std::int32_t>(n);
    return m_text;
}

std::int32_t cText::ReleaseBuffer()
{
    m_length = m_text ? static_cast<std::int32_t>(strnlen(m_text, static_cast<std::size_t>(m_capacity))) : 0;
    // No terminator was found in the whole buffer, so the last byte is given up for one: 4 filled
    // bytes of 4 become length 3.
    if (m_text && m_length == m_capacity) m_text[--m_length] = '\0';
    return m_length;
}

void cText::Format(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list measure;
    // vsnprintf uses up its argument list, so the measuring pass works on a copy. For "%d" and 42
    // it returns 2, and the second pass gets 3 bytes, terminator included.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n >= 0 && reserve(n)) {
        std::vsnprintf(m_text, static_cast<std::size_t>(n) + 1, format, args);
        m_length = n;
        m_tokenPos = 0;
    }
    va_end(args);
}

std::int32_t cText::Find(char ch) const
{
    for (std::int32_t i = 0; i < m_length; ++i)
        if (m_text[i] == ch) return i;
    return -1;
}

std::int32_t cText::FindLast(char ch) const
{
    for (std::int32_t i = m_length - 1; i >= 0; --i)
        if (m_text[i] == ch) return i;
    return -1;
}

void cText::Truncate(std::int32_t pos)
{
    if (pos == -1 || pos < 0 || pos > m_length || !m_text) return;
    m_text[pos] = '\0';
    m_length = pos;
    if (m_tokenPos > m_length) m_tokenPos = m_length;
}

unsigned char cText::CharAt(std::int32_t pos) const
{
    return pos >= 0 && pos < m_length ? static_cast<unsigned char>(m_text[pos]) : 0;
}

bool cText::EqualsNoCase(const char* text) const { return m_text && CompareNoCase(m_text, text) == 0; }

bool cText::IsNumber() const
{
    if (m_length == 0) return false;
    for (std::int32_t i = 0; i < m_length; ++i)
        if ((m_text[i] < '0' || m_text[i] > '9') && m_text[i] != '.') return false;
    return true;
}

// Text with anything but digits and dots gives 0, so "-5" is 0 and "12.7" is 12. With no minus
// sign possible, only the upper end is clamped: "3000000000" gives 2147483647.
std::int32_t cText::ToInt() const
{
    if (!IsNumber()) return 0;
    const long long v = std::atoll(m_text);
    return v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

void cText::TrimLeft(char ch)
{
    if (!m_text) return;
    std::int32_t n = 0;
    while (n < m_length && m_text[n] == ch) ++n;
    if (n == 0) return;
    // The extra byte moves the terminator along. The offsets shift, so the token position goes
    // back to 0, where TrimRight can just clamp it.
    std::memmove(m_text, m_text + n, static_cast<std::size_t>(m_length - n) + 1);
    m_length -= n;
    m_tokenPos = 0;
}

void cText::TrimRight(char ch)
{
    if (!m_text) return;
    while (m_length > 0 && m_text[m_length - 1] == ch) m_text[--m_length] = '\0';
    if (m_tokenPos > m_length) m_tokenPos = m_length;
}

void cText::SetDelimiters(const char* delimiters, const char* quotes)
{
    if (!delimiters || !*delimiters) return;
    std::free(m_delimiters);
    std::free(m_quotes);
    m_delimiters = copyOf(delimiters);
    m_quotes = quotes && *quotes ? copyOf(quotes) : nullptr;
    m_tokenPos = 0;
}

// strchr finds the terminator of the set when asked for '\0', so that character must be excluded
// first.
bool cText::isDelimiter(char c) const { return c != '\0' && m_delimiters && std::strchr(m_delimiters, c); }

bool cText::isQuote(char c) const { return c != '\0' && m_quotes && std::strchr(m_quotes, c); }

// In ";;a;b" from 0 it skips two delimiters and gives start 2, end 3; end stays on the delimiter,
// which the next scan skips. Quote characters stay in the token, and an unclosed quote runs it to
// the end of the text. A found token has at least one character, so callers move forward.
bool cText::scanToken(std::int32_t from, std::int32_t& start, std::int32_t& end) const
{
    std::int32_t i = from;
    while (i < m_length && isDelimiter(m_text[i])) ++i;
    if (i >= m_length) return false;
    start = i;
    bool quoted = false;
    for (; i < m_length; ++i) {
        if (isQuote(m_text[i])) quoted = !quoted;
        else if (!quoted && isDelimiter(m_text[i])) break;
    }
    end = i;
    return true;
}

std::int32_t cText::CountTokens() const
{
    if (m_length == 0 || !m_delimiters) return 0;
    std::int32_t n = 0, start = 0, end = 0;
    for (std::int32_t pos = 0; scanToken(pos, start, end); pos = end) ++n;
    return n;
}

// An empty result means that no token is left. Without delimiters the rest of the text comes back
// as one token, though CountTokens reports 0 then.
cText cText::NextToken()
{
    cText token("");
    if (!m_text || m_tokenPos >= m_length) return token;
    if (!m_delimiters) {
        token.Assign(m_text + m_tokenPos, m_length - m_tokenPos);
        m_tokenPos = m_length;
        return token;
    }
    std::int32_t start = 0, end = 0;
    if (!scanToken(m_tokenPos, start, end)) {
        m_tokenPos = m_length;
        return token;
    }
    token.Assign(m_text + start, end - start);
    m_tokenPos = end;
    return token;
}

// Keeps the folder with its last separator: "/data/a.txt" and "b.txt" give "/data/b.txt". A path
// without a separator gives an empty text, and fileName is dropped.
cText FolderOf(const char* path, const char* fileName)
{
    cText out("");
    if (!path) return out;
    const char* back = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    const char* last = back > slash ? back : slash;
    if (!last) return out;
    out.Assign(path, last - path + 1);
    if (fileName) out.Append(fileName);
    return out;
}

cText ModuleFolderPath(const char* fileName)
{
    char exe[261] = {};
    // readlink writes no terminator; asking for 260 bytes leaves room in the 261 for the one set
    // below.
    const ssize_t n = readlink("/proc/self/exe", exe, 260);
    if (n <= 0) return cText("");
    exe[n] = '\0';
    return FolderOf(exe, fileName);
}

}  // namespace orveld::catalogue
