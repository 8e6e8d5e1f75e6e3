// XML output buffers of the binding runtime: the abstract output `xmlBBuffer` into which elements write
// themselves, and `xmlBStringBuffer`, a growable zero-terminated 8-bit text.
//
// One writer at a time; no locks. The string buffer owns its text and frees it when destroyed; callers
// read `text` and `length` directly after writing (a null text means nothing was written).
//
//     xmlBStringBuffer out;
//     root->Write(&out);
//     std::string document(out.text ? out.text : "", out.length);
#pragma once

#include <string_view>

namespace orveld {

class xmlBBuffer {
public:
    // Writes one line feed through PutChar.
    virtual void NewLine();
    virtual void PutChar(char c) = 0;
    // Appends a zero-terminated text; null appends nothing.
    virtual void PutText(const char* s) = 0;

    // Appends a text of known length (may hold zero bytes). Not a slot of its own: it goes through PutChar
    // unless a derived buffer knows better.
    virtual void PutText(std::string_view s);

protected:
    ~xmlBBuffer() = default;
};

class xmlBStringBuffer final : public xmlBBuffer {
public:
    xmlBStringBuffer() = default;
    xmlBStringBuffer(const xmlBStringBuffer&) = delete;
    xmlBStringBuffer& operator=(const xmlBStringBuffer&) = delete;
    virtual ~xmlBStringBuffer();

    void PutChar(char c) override;
    void PutText(const char* s) override;
    void PutText(std::string_view s) override;
    using xmlBBuffer::NewLine;

    // Makes the capacity at least n: grows in steps of 2048 while below 2048, then by doubling.
    void Reserve(int n);

    // The written characters as a view (empty while nothing was written).
    std::string_view View() const { return text ? std::string_view(text, static_cast<std::size_t>(length)) : std::string_view(); }

    char* text = nullptr;   // owned, zero-terminated once written; null until the first character
    int capacity = 0;       // characters that fit without growing, the terminator not counted
    int length = 0;         // characters written; text[length] is 0 whenever text is set
};

}  // namespace orveld
