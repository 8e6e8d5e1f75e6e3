// The container library of the chart catalogue and the manual updates: the root class cObject, the 8-bit
// text cText with its tokenizer, and the case-insensitive comparisons that the text, array and table searches
// share (one folding table: a-z to A-Z, 0xE0-0xFF to 0xC0-0xDF, 0x9A to 0x8A, 0x9C to 0x8C, 0xB8 to 0xA8).
//
// Texts hold Windows-1252 bytes. A cText grows to exactly what an operation needs; sizes are computed in 64
// bits and an operation that would need more than 2^31 bytes does nothing, as does one whose allocation
// fails (the text keeps its old contents).
//
// Thread safety: none; a text belongs to one thread (or to the table whose lock its owner holds).
//
// Example:
//   cText list("a;;b");
//   list.SetDelimiters(";", nullptr);
//   for (cText t = list.NextToken(); t.Length() > 0; t = list.NextToken()) use(t.c_str());
#pragma once

#include <cstdint>
#include <string>

namespace orveld::catalogue {

class cObject {
public:
    virtual ~cObject() = default;
};

// -1, 0 or 1 by the folded bytes of the two zero-terminated texts (a null text counts as empty).
[[nodiscard]] int CompareNoCase(const char* a, const char* b);
// The first n bytes: -1 when a ends first, 1 when b ends first, 0 when they match.
[[nodiscard]] int CompareNoCaseN(const char* a, const char* b, std::int64_t n);
// 0 at once for n 0; else the first n bytes as CompareNoCaseN, and b's next byte must be a blank or the
// terminator character (else 1).
[[nodiscard]] int CompareWordNoCase(const char* a, const char* b, std::int64_t n, char terminator);
// The folded byte.
[[nodiscard]] unsigned char FoldCase(unsigned char c);
// Every character a digit (also true for the empty text; false for null).
[[nodiscard]] bool IsDigits(const char* text);

class cText : public cObject {
public:
    cText() = default;
    cText(const char* text);                 // null gives an empty text
    explicit cText(std::int32_t value);      // its decimal text
    explicit cText(const char16_t* wide);    // UTF-16, converted to Windows-1252; null gives an empty text
    cText(const cText& other);               // the characters only
    cText(cText&& other) noexcept;
    ~cText() override;
    cText& operator=(const cText& other);
    cText& operator=(cText&& other) noexcept;
    cText& operator=(const char* text);

    // The first length characters of text (-1: up to its terminator); token position 0. Null: the empty text.
    void Assign(const char* text, std::int64_t length = -1);
    void Append(const char* text);
    void Append(const cText& text) { Append(text.m_text); }
    void AppendChar(char ch);
    friend cText operator+(const cText& a, const cText& b);
    friend cText operator+(const cText& a, const char* b);

    // Room for n characters and a terminator, the n characters blanks, length n; null when it cannot be had.
    char* GetBuffer(std::int64_t n);
    // The length of the zero-terminated contents after a caller wrote into the buffer.
    std::int32_t ReleaseBuffer();
    // Replaces the text with the formatted result; a null format changes nothing.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    [[nodiscard]] std::int32_t Find(char ch) const;
    [[nodiscard]] std::int32_t FindLast(char ch) const;
    // Cuts at pos when pos is not -1 and not beyond the length.
    void Truncate(std::int32_t pos);
    [[nodiscard]] unsigned char CharAt(std::int32_t pos) const;
    [[nodiscard]] bool EqualsNoCase(const char* text) const;
    // Not empty and only "0"-"9" and ".".
    [[nodiscard]] bool IsNumber() const;
    // atol of the text when IsNumber, else 0 ("-5" gives 0, "3.7" gives 3).
    [[nodiscard]] std::int32_t ToInt() const;
    void TrimLeft(char ch);
    void TrimRight(char ch);

    // Tokenizer: nothing for a null or empty delimiter text; quotes optional. Token position 0.
    void SetDelimiters(const char* delimiters, const char* quotes);
    // Non-empty tokens of the whole text (0 without delimiters or text).
    [[nodiscard]] std::int32_t CountTokens() const;
    // The next token from the token position (the rest of the text without delimiters); empty when none is left.
    cText NextToken();

    [[nodiscard]] std::int32_t Length() const { return m_length; }
    [[nodiscard]] bool IsAssigned() const { return m_text != nullptr; }
    // The characters ("" before the first assignment).
    [[nodiscard]] const char* c_str() const { return m_text ? m_text : ""; }
    [[nodiscard]] std::string str() const { return std::string(c_str(), static_cast<std::size_t>(m_length)); }

private:
    // Room for n characters plus the terminator; false (nothing changed) when it cannot be had.
    bool reserve(std::int64_t n);
    // The token starting at or after from: its start and end; false when none is left.
    bool scanToken(std::int32_t from, std::int32_t& start, std::int32_t& end) const;
    [[nodiscard]] bool isDelimiter(char c) const;
    [[nodiscard]] bool isQuote(char c) const;

    char* m_text = nullptr;
    char* m_delimiters = nullptr;
    char* m_quotes = nullptr;
    std::int32_t m_length = 0;
    std::int32_t m_capacity = 0;
    std::int32_t m_tokenPos = 0;
};

// The path up to and including its last "\" or "/", with fileName appended when given; empty when the path
// has no separator or is null.
[[nodiscard]] cText FolderOf(const char* path, const char* fileName);
// FolderOf of the running program's file name (at most 260 characters) with fileName appended.
[[nodiscard]] cText ModuleFolderPath(const char* fileName);

}  // namespace orveld::catalogue
