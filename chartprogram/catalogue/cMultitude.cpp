/*
 * Keeps a private heap copy of a byte block; Assign replaces it, and Clear, also run on
 * destruction, frees it.
 */
#include "chartprogram/catalogue/cMultitude.h"

#include <cstdlib>
#include <cstring>

namespace orveld::catalogue {

cMultitude::~cMultitude() { Clear(); }

bool cMultitude::Assign(const void* data, std::uint32_t count)
{
    // Runs first, so a failed Assign leaves the object empty.
    Clear();
    if (!data || count == 0) return true;
    if (count >= (std::uint32_t(1) << 31)) return false;
    m_data = static_cast<std::uint8_t*>(std::malloc(count));
    if (!m_data) return false;
    std::memcpy(m_data, data, count);
    m_count = count;
    return true;
}

void cMultitude::Clear()
{
    std::free(m_data);
    m_data = nullptr;
    m_count = 0;
}

}  // namespace orveld::catalogue
