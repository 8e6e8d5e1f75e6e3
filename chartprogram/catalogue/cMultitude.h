// cMultitude: the element class of multitude table columns: one owned buffer of bytes and a count.
//
// Thread safety: none.
//
// Example:
//   auto* m = new cMultitude;
//   m->Assign(bytes, 12);
//   row.Add(column, m);   // the column owns it now
#pragma once

#include <cstdint>

#include "chartprogram/catalogue/cText.h"

namespace orveld::catalogue {

class cMultitude : public cObject {
public:
    cMultitude() = default;
    ~cMultitude() override;
    cMultitude(const cMultitude&) = delete;
    cMultitude& operator=(const cMultitude&) = delete;

    // Copies count bytes (false, emptied, when they cannot be held).
    bool Assign(const void* data, std::uint32_t count);
    void Clear();
    [[nodiscard]] const std::uint8_t* Data() const { return m_data; }
    [[nodiscard]] std::uint32_t Count() const { return m_count; }

private:
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_count = 0;
};

}  // namespace orveld::catalogue
