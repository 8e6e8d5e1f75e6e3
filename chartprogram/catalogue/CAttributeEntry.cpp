/*
 * Keeps coded attribute values in a linked list and converts them to and from the engine's record
 * format, checks them and prints them as text. A written list is a count followed by one record
 * per entry, and reading rebuilds the entries in that order. Dump sends its lines through one
 * helper that throws on a failed write, and turns the exception back into a result code at its
 * end. Dump and Validate share the same test for array element sizes.
 */
#include "chartprogram/catalogue/CAttributeEntry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/MetricsBlob.h"

namespace orveld::catalogue {

namespace {

constexpr std::size_t kLineBuffer = 256;
// The first length that is dropped: a text of 254 characters is kept, one of 255 is not.
constexpr std::size_t kLongestKept = 255;

// The element size a check expects of an array of this element type (0: none is right).
std::uint32_t expectedElementSize(com::VARTYPE t)
{
    switch (t) {
    case com::VT_I2: case com::VT_UI2: return 2;
    case com::VT_I4: case com::VT_R4: case com::VT_UI4: return 4;
    case com::VT_R8: return 8;
    case com::VT_I1: case com::VT_UI1: return 1;
    // Zero never equals the non-zero size that Dump and Validate compare it with, so arrays of
    // other element types are refused there.
    default: return 0;
    }
}

// An over-long text is dropped whole, not cut, and null gives an empty string.
std::string kept(const char* text)
{
    if (!text) return {};
    const std::size_t n = std::strlen(text);
    return n == 0 || n >= kLongestKept ? std::string() : std::string(text, n);
}

// Writes a line built with snprintf, CR LF appended while it is shorter than 253 characters.
com::HRESULT writeLine(SequentialStream& stream, std::uint32_t& total, const char* format, ...) __attribute__((format(printf, 3, 4)));
com::HRESULT writeLine(SequentialStream& stream, std::uint32_t& total, const char* format, ...)
{
    char line[kLineBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::size_t n = std::strlen(line);
    // With 252 characters, CR and LF take positions 252 and 253 and the terminator 254, inside the
    // 256-byte buffer. A longer line goes out without a line end, and vsnprintf cuts it at 255
    // characters.
    if (n < 253) {
        line[n++] = '\r';
        line[n++] = '\n';
        line[n] = '\0';
    }
    std::uint32_t written = 0;
    const com::HRESULT hr = stream.Write(line, static_cast<std::uint32_t>(n), &written);
    // Throwing lets Dump write many lines without checking each result; Dump must therefore call
    // this inside its try block.
    if (com::failed(hr)) throw com::HResultError(hr);
    total += written;
    return hr;
}

}  // namespace

CErrorListEntry::CErrorListEntry(std::int32_t code, std::int32_t level, const char* message, const char* source, const EntryId& objectId,
                                 const EntryId& sourceId)
    : code(code), message(kept(message)), source(kept(source)), level(level), objectId(objectId), sourceId(sourceId)
{
}

com::HRESULT CAttributeEntry::Dump(SequentialStream* stream, void*, std::uint32_t* written) const
{
    if (!stream) return com::E_POINTER;
    std::uint32_t total = 0;
    const com::VARTYPE vt = value.vt();
    const unsigned type = vt;
    try {
        if (vt & com::VT_ARRAY) {
            const com::VARTYPE element = value.elementType();
            const std::uint32_t size = com::elementSizeOf(element);
            // This looks at the element size, not the number of elements: an array of a known type
            // without elements gets its heading line and nothing after it.
            if (size == 0) {
                writeLine(*stream, total, "  Code: %d  Type: %X Value: empty array", code, type);
            } else if (size != expectedElementSize(element)) {
                writeLine(*stream, total, "  Code: %d  Type: %X Value: incorrect array element type", code, type);
            } else {
                writeLine(*stream, total, "  Code: %d  Type: %X Value: ", code, type);
                const std::uint8_t* data = value.array()->data();
                for (std::uint32_t i = 0; i < value.elementCount(); ++i) {
                    // Elements are copied out with memcpy because the byte buffer gives no typed,
                    // aligned access; element 3 of a VT_R8 array starts at byte 24.
                    const std::uint8_t* e = data + std::size_t(i) * size;
                    switch (element) {
                    case com::VT_I2: { std::int16_t v; std::memcpy(&v, e, 2); writeLine(*stream, total, "    %2d: %d", i, v); break; }
                    case com::VT_UI2: { std::uint16_t v; std::memcpy(&v, e, 2); writeLine(*stream, total, "    %2d: %d", i, v); break; }
                    case com::VT_I4: case com::VT_UI4: { std::int32_t v; std::memcpy(&v, e, 4); writeLine(*stream, total, "    %2d: %d", i, v); break; }
                    case com::VT_R4: { float v; std::memcpy(&v, e, 4); writeLine(*stream, total, "    %2d: %f", i, static_cast<double>(v)); break; }
                    case com::VT_R8: { double v; std::memcpy(&v, e, 8); writeLine(*stream, total, "    %2d: %f", i, v); break; }
                    // Only VT_I1 and VT_UI1 get here, since the size check has already turned away
                    // the other types without a case.
                    default: writeLine(*stream, total, "    %2d: %c", i, static_cast<char>(*e)); break;
                    }
                }
            }
        } else {
            switch (vt) {
            case com::VT_EMPTY: writeLine(*stream, total, "  Code: %d Value: unknown", code); break;
            case com::VT_I2: case com::VT_UI2:
                writeLine(*stream, total, "  Code: %d  Type: %X  Value: %d", code, type, static_cast<std::int16_t>(value.integer().value_or(0)));
                break;
            case com::VT_I4: case com::VT_UI4: case com::VT_INT:
                writeLine(*stream, total, "  Code: %d  Type: %X Value: %d", code, type, static_cast<std::int32_t>(value.integer().value_or(0)));
                break;
            case com::VT_R4: case com::VT_R8:
                writeLine(*stream, total, "  Code: %d  Type: %X Value: %f", code, type, value.toDouble().value_or(0.0));
                break;
            case com::VT_I1: case com::VT_UI1:
                writeLine(*stream, total, "  Code: %d  Type: %X  Value: %c", code, type, static_cast<char>(value.integer().value_or(0)));
                break;
            case com::VT_BSTR: {
                const std::string* s = value.text();
                // A missing or empty string writes no line, and the call still succeeds.
                if (!s || s->empty()) break;
                // A string of 127 characters is printed whole, one of 128 is replaced. The limit
                // leaves room in the line buffer for the prefix and the line end.
                if (s->size() < 128) writeLine(*stream, total, "  Code: %d  Type: %X Value: %s", code, type, s->c_str());
                else writeLine(*stream, total, "  Code: %d  Type: %X Value: long string", code, type);
                break;
            }
            case com::VT_DATE: break;
            default: writeLine(*stream, total, "  Code: %d Unknown attribute type: %X", code, type); break;
            }
        }
    } catch (const com::HResultError& e) {
        // Lines sent before the failure remain in the stream, although the count is reset.
        if (written) *written = 0;
        return e.code();
    } catch (...) {
        if (written) *written = 0;
        return com::E_FAIL;
    }
    // Added, not assigned, so the caller must initialise the count and can sum it over several
    // entries.
    if (written) *written += total;
    return com::S_OK;
}

com::HRESULT CAttributeEntry::Validate(const chartengine::ChartObject* object, CErrorList* errors) const
{
    EntryId objectId{};
    if (object) objectId = object->Identifier();
    EntryId sourceId{};
    // Fills bytes 8 to 15 of the 16-byte identifier exactly, without a terminator; the first eight
    // stay zero.
    std::memcpy(sourceId.data() + 8, "Internal", 8);
    // Passes the given result through, so each check decides for itself whether its finding makes
    // the value invalid. Without a list only the result is left.
    const auto report = [&](const char* message, com::HRESULT result) {
        if (errors) errors->Prepend(new CErrorListEntry(1, 5, message, "IntGeoObject::CAttributeEntry", objectId, sourceId));
        return result;
    };
    const com::VARTYPE vt = value.vt();
    if (vt & com::VT_ARRAY) {
        const std::uint32_t size = com::elementSizeOf(value.elementType());
        // The test for zero is needed because an unsupported element type can give 0 on both
        // sides, which would compare equal.
        if (size != 0 && size == expectedElementSize(value.elementType())) return com::S_OK;
        return report("Invalid safe array value", 1);
    }
    switch (vt) {
    case com::VT_BSTR: {
        const std::string* s = value.text();
        // A string that starts with a NUL character counts as empty too, whatever its stored
        // length.
        if (s && !s->empty() && (*s)[0] != '\0') return com::S_OK;
        // An empty string is reported but still valid, hence S_OK.
        return report("Empty string attribute", com::S_OK);
    }
    case com::VT_EMPTY: case com::VT_I2: case com::VT_I4: case com::VT_R4: case com::VT_R8: case com::VT_DATE:
    case com::VT_I1: case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_INT:
        return com::S_OK;
    default:
        // 1 is not a failure code to com::failed, so callers have to compare the result with S_OK.
        return report("Invalid atrribute type", 1);
    }
}

std::size_t CAttributeEntry::WriteRecord(chartengine::BlobWriter& w) const { return chartengine::writeAttributeRecord(w, code, value); }

void CAttributeEntry::ReadRecord(chartengine::BlobReader& r) { chartengine::readAttributeRecord(r, code, value); }

void CAttributeEntry::CList::SetAttribute(std::int32_t code, const com::Variant& value)
{
    if (CAttributeEntry* a = Find(code)) {
        if (a->value.vt() == value.vt()) a->value = value;
        return;
    }
    Append(new CAttributeEntry(code, value));
}

// Searches from the front, so the first entry wins if a list that was read holds a code twice. The
// entry still belongs to the list.
CAttributeEntry* CAttributeEntry::CList::Find(std::int32_t code) const
{
    for (CAttributeEntry* a = First(); a; a = a->Next())
        if (a->code == code) return a;
    return nullptr;
}

void CAttributeEntry::CList::Write(chartengine::BlobWriter& w) const
{
    w.u32(Count());
    for (const CAttributeEntry* a = First(); a; a = a->Next()) a->WriteRecord(w);
}

// The buffer's length is not passed, so it must hold at least the size returned by a call with
// null on the unchanged list.
std::size_t CAttributeEntry::CList::Write(std::uint8_t* buffer) const
{
    chartengine::BlobWriter w(buffer);
    Write(w);
    return w.size();
}

void CAttributeEntry::CList::Read(chartengine::BlobReader& r)
{
    Clear();
    // Every record takes at least its code and type.
    const std::uint32_t n = r.count(6);
    for (std::uint32_t i = 0; i < n; ++i) {
        auto* a = new CAttributeEntry(0, com::Variant());
        // Appended before it is read, so an entry whose record throws already belongs to the list
        // and does not leak.
        Append(a);
        a->ReadRecord(r);
    }
}

std::size_t CAttributeEntry::CList::Read(const std::uint8_t* data, std::size_t size)
{
    chartengine::BlobReader r(data, size);
    Read(r);
    // Bytes after the last record are no error; the caller can continue from this offset.
    return r.consumed();
}

}  // namespace orveld::catalogue
