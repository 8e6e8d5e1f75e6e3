// The attributes of a manual-update entry (CAttributeEntry, in a CAttributeEntry::CList), their records in the
// engine's attribute list format (platform/chartengine/MetricsBlob.h), their checks with error entries
// (CErrorListEntry) and a text dump.
//
// Readers check every value against the bytes left and throw com::HResultError(E_FAIL) for a short record, a
// bad count or a text past the end; what was read before stays in the list.
//
// Thread safety: none; an entry belongs to one caller at a time.
//
// Example:
//   CAttributeEntry::CList attrs;
//   attrs.SetAttribute(45004, com::Variant::fromString("J. Smith"));
//   std::vector<std::uint8_t> bytes(attrs.Write(nullptr));
//   attrs.Write(bytes.data());
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chartprogram/catalogue/GeoLists.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {
class BlobReader;
class BlobWriter;
class ChartObject;
}  // namespace orveld::chartengine

namespace orveld::catalogue {

using EntryId = std::array<std::uint8_t, 16>;

// The write side of a byte stream (the system's sequential stream): S_OK with the bytes taken in *written.
class SequentialStream {
public:
    virtual ~SequentialStream() = default;
    virtual com::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* written) = 0;
};

class CErrorListEntry : public TGSLink<CErrorListEntry> {
public:
    // Texts of 255 characters or more are not kept (left empty).
    CErrorListEntry(std::int32_t code, std::int32_t level, const char* message, const char* source, const EntryId& objectId,
                    const EntryId& sourceId);
    std::int32_t code;
    std::string message;
    std::string source;
    std::int32_t level;
    EntryId objectId;
    EntryId sourceId;
};
using CErrorList = TGList<CErrorListEntry, 0>;

class CAttributeEntry : public TGDLink<CAttributeEntry> {
public:
    CAttributeEntry(std::int32_t code, com::Variant value) : code(code), value(std::move(value)) {}
    virtual ~CAttributeEntry() = default;

    // One CR LF line (or a block of lines for arrays) describing the attribute; the bytes written are added to
    // *written. E_POINTER without a stream; a failing write returns its code with *written 0.
    virtual com::HRESULT Dump(SequentialStream* stream, void* reserved, std::uint32_t* written) const;
    // Checks the value's type: 0 valid, 1 invalid; an error entry ("Empty string attribute", "Invalid safe array
    // value", "Invalid atrribute type") goes to the front of the list when one is given.
    virtual com::HRESULT Validate(const chartengine::ChartObject* object, CErrorList* errors) const;

    std::size_t WriteRecord(chartengine::BlobWriter& w) const;
    void ReadRecord(chartengine::BlobReader& r);

    std::int32_t code;
    com::Variant value;

    class CList : public TGDList<CAttributeEntry, 0> {
    public:
        // A new attribute, or the first one of the code replaced when the value has the same VARTYPE (a value of
        // another type is ignored).
        void SetAttribute(std::int32_t code, const com::Variant& value);
        [[nodiscard]] CAttributeEntry* Find(std::int32_t code) const;
        // Null buffer: the size only.
        std::size_t Write(std::uint8_t* buffer) const;
        // Replaces the list; the bytes taken.
        std::size_t Read(const std::uint8_t* data, std::size_t size);
        void Write(chartengine::BlobWriter& w) const;
        void Read(chartengine::BlobReader& r);
    };
};

}  // namespace orveld::catalogue
