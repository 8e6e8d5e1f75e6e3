// Reading contexts of the XML binding runtime. `xmlBContext` walks an 8-bit XML text one character at a
// time and records the first error it meets (message, byte position and an excerpt of the input with "^"
// before the failing character); `xmlBStringContext` holds the whole document in memory.
//
// A context belongs to one reading at a time; no locks. Texts handed out (ReadUntil, ReadAttributeValue)
// are new strings owned by the receiver. Positions are byte indexes; there is no character-set handling.
//
//     xmlBStringContext in;
//     in.AppendText(documentText);
//     auto root = TheWeatherxmlAcceptor.AcceptSaved_Configuration(&in);
//     if (!root) log(in.ErrorText());
#pragma once

#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <memory>
#include <string>
#include <string_view>

namespace orveld {

class xmlBContext {
public:
    xmlBContext() = default;
    xmlBContext(const xmlBContext&) = delete;
    xmlBContext& operator=(const xmlBContext&) = delete;
    virtual ~xmlBContext();

    // Records "Unexpected end of file" once the position has passed the index just behind the last
    // character. Yields 1 while the position is inside, else 0.
    virtual int CheckNotAtEnd();
    virtual void Advance() = 0;
    virtual void Back(int n) = 0;
    // Advances until the current character is c; stops (with "Unexpected end of file") at the end.
    virtual void SkipTo(char c) = 0;
    virtual int Match2(char a, char b) = 0;
    virtual int Match3(char a, char b, char c) = 0;
    virtual int MatchString(const char* s) = 0;
    virtual void Reset() = 0;
    virtual int LoadFile(const char* path) = 0;
    // The character at index i as 0..255 while i lies in the input; 0 beyond.
    virtual int CharAt(int i) const = 0;
    virtual int Current() const = 0;
    virtual void SetPosition(int p) = 0;
    virtual int GetPosition() const = 0;
    // 1 while p <= length (just behind the last character still counts as inside).
    virtual int InRange(int p) const = 0;
    // The n characters from start (clamped to the input).
    virtual std::string Substring(int start, int n) const = 0;
    virtual int Reserved() = 0;
    virtual int AppendText(const char* s) = 0;
    // Appends a text of known length. As with a zero-terminated text, a zero byte ends it: XML has no
    // such character, and a text holding one could be read but never written back readably.
    virtual int AppendText(std::string_view s) = 0;

    // Records the first error; later calls change nothing. Yields the error flag.
    int SetError(const char* message);
    // SetError with a printf-style message ("String expected: %s\n" and the like).
    int SetErrorFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Skips blanks (bytes whose signed value is at most 32: controls, space, 0x80..0xFF), comments,
    // processing instructions and declarations. Yields the error flag.
    int SkipWhitespace();
    // Consumes name only when a blank, '/', '<' or '>' follows it.
    int MatchTag(const char* name);
    // Advances behind the next terminator; with wantText the text before it, null when empty.
    std::unique_ptr<std::string> ReadUntil(const char* terminator, int wantText);
    // The raw text up to the quote (left on the quote); never null.
    std::unique_ptr<std::string> ReadAttributeValue(int maxLength, char quote);
    // An optional sign and decimal digits, 32-bit two's-complement arithmetic; no digits give 0.
    int ReadInt();
    // An optional sign, digits, an optional '.' with digits and an optional exponent ('e' or 'E' and
    // ReadInt), correctly rounded; no special values. Where no digit stands the result is 0.
    double ReadDouble();

    int ErrorFlag() const { return m_errorFlag; }
    int ErrorPosition() const { return m_errorPosition; }
    // The first error's message followed by the input around it with "^" at the error point.
    const std::string& ErrorText() const { return m_errorText; }

    // True for the bytes that SkipWhitespace passes over and MatchTag accepts as a name's end.
    static bool IsBlank(int c) { return static_cast<signed char>(static_cast<unsigned char>(c)) <= 32; }
    static bool IsLetterOrDigit(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

protected:
    void ClearError();

private:
    int m_errorPosition = -1;
    int m_errorFlag = 0;
    std::string m_errorText;
};

class xmlBStringContext final : public xmlBContext {
public:
    xmlBStringContext() = default;
    ~xmlBStringContext() override;

    void Advance() override { ++m_position; }
    void Back(int n) override { m_position -= n; }
    void SkipTo(char c) override;
    int Match2(char a, char b) override;
    int Match3(char a, char b, char c) override;
    int MatchString(const char* s) override;
    void Reset() override;
    // Reads the file as the text-mode read did: CR LF pairs arrive as LF. A zero byte ends the input.
    int LoadFile(const char* path) override;
    int CharAt(int i) const override
    {
        return (i >= 0 && i < input.length) ? static_cast<unsigned char>(input.text[i]) : 0;
    }
    int Current() const override { return CharAt(m_position); }
    void SetPosition(int p) override { m_position = p; }
    int GetPosition() const override { return m_position; }
    int InRange(int p) const override { return p <= input.length ? 1 : 0; }
    std::string Substring(int start, int n) const override;
    int Reserved() override { return 0; }
    int AppendText(const char* s) override;
    int AppendText(std::string_view s) override;

    // The whole document; callers may also write into it directly.
    xmlBStringBuffer input;

private:
    int m_position = 0;
};

}  // namespace orveld
