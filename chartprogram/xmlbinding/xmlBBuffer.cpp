/*
 * Collects written XML in one growing character block: an append asks Reserve for room, stores its
 * characters and then renews the closing zero, so the text can be read as a C string between
 * writes.
 */
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace orveld {

void xmlBBuffer::NewLine()
{
    PutChar('\n');
}

void xmlBBuffer::PutText(std::string_view s)
{
    for (char c : s) PutChar(c);
}

xmlBStringBuffer::~xmlBStringBuffer()
{
    std::free(text);
    text = nullptr;
    capacity = 0;
    length = 0;
}

void xmlBStringBuffer::Reserve(int n)
{
    if (n < capacity) return;
    // From an empty buffer, n = 5000 takes grown through 2048 and 4096 to 8192; long long keeps
    // the doubling from overflowing an int.
    long long grown = capacity;
    while (grown < n) grown = grown < 2048 ? grown + 2048 : grown * 2;
    // An int counts the characters; a document never comes near this, but a runaway writer must not
    // wrap the count into a small buffer.
    if (grown > INT_MAX - 1) {
        if (n > INT_MAX - 1) throw std::length_error("xmlBStringBuffer: text too long");
        grown = INT_MAX - 1;
    }
    char* block = static_cast<char*>(std::realloc(text, static_cast<std::size_t>(grown) + 1));
    if (!block) throw std::bad_alloc();
    if (!text) block[0] = '\0';
    text = block;
    capacity = static_cast<int>(grown);
}

void xmlBStringBuffer::PutChar(char c)
{
    Reserve(length + 1);
    text[length++] = c;
    text[length] = '\0';
}

void xmlBStringBuffer::PutText(const char* s)
{
    if (!s) return;
    PutText(std::string_view(s));
}

void xmlBStringBuffer::PutText(std::string_view s)
{
    if (s.size() > static_cast<std::size_t>(INT_MAX - 1 - length)) throw std::length_error("xmlBStringBuffer: text too long");
    const int n = static_cast<int>(s.size());
    if (n == 0) return;
    // s must not view this buffer's own text, since growing may move the block before the copy.
    Reserve(length + n);
    std::memcpy(text + length, s.data(), s.size());
    length += n;
    text[length] = '\0';
}

}  // namespace orveld
