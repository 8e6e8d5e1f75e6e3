// In-place field splitter for writable, NUL-terminated 8-bit texts: the program's shared tokenizer
// for sentence and file readers. Unlike the C library's strtok it keeps its state in the object (any
// number of passes at once), takes new delimiters on every call, puts back the character it
// overwrote at the start of the next call (the text is whole again once a pass has ended or been
// stopped), and has three options:
//   DelimitersAsTokens  every delimiter is returned as a token of its own
//   EmptyTokens         adjacent delimiters give empty tokens; an empty last token is returned
//   WholeDelimiter      the delimiter argument is one string matched whole, not a set of characters
//
// A returned token points into the caller's text and is NUL-terminated only until the next call on
// the same tokenizer: copy or convert it first. nullptr means the pass has ended.
//
// Thread safety: no shared state; one object serves one thread at a time, and nobody else may touch
// the text while a pass is under way.
//
// Example:
//   char line[] = "12,,34";
//   CStrTok tok;
//   tok.EmptyTokens = true;
//   for (char* f = tok.GetFirst(line, ","); f; f = tok.GetNext(",")) use(f);   // "12", "", "34"
#pragma once

namespace orveld {

class CStrTok {
public:
    CStrTok() = default;
    // Does not put back a pending character: call Stop() to leave the text whole.
    virtual ~CStrTok() = default;
    CStrTok(const CStrTok&) = delete;
    CStrTok& operator=(const CStrTok&) = delete;

    bool DelimitersAsTokens = false;
    bool EmptyTokens = false;
    bool WholeDelimiter = false;

    // Ends a pass under way (as Stop), then returns the first token of text; nullptr for no text.
    char* GetFirst(char* text, const char* delimiters);
    // The next token of the pass, or nullptr when the pass has ended.
    char* GetNext(const char* delimiters);
    // Puts back a pending character and continues (or, with nullptr, ends) the pass at position.
    void SetNext(char* position);
    void Stop() { SetNext(nullptr); }
    [[nodiscard]] bool IsEnd() const { return m_next == nullptr; }

private:
    char* m_next = nullptr;
    char m_saved = 0;
};

}  // namespace orveld
