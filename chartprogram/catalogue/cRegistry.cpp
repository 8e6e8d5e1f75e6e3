/*
 * Reads text values and creates keys in an os::Registry store, resolving each access against one
 * current path, m_path. JoinPath builds the full path, OpenKey checks that it exists or creates
 * it, and SetKey and Up are what move m_path after construction. The store is held by pointer and
 * not owned, so it must outlive the object.
 */
#include "chartprogram/catalogue/cRegistry.h"

#include <cstring>

#include "platform/os/Registry.h"

namespace orveld::catalogue {

cRegistry::cRegistry(Root root, const char* subkey)
    : cRegistry(root == kCurrentUser ? os::Registry::user() : os::Registry::machine(), subkey)
{
}

cRegistry::cRegistry(os::Registry& store, const char* subkey) : m_store(&store), m_path("SOFTWARE\\C-Map")
{
    if (subkey) SetKey(subkey);
}

cText cRegistry::JoinPath(const char* subkey) const
{
    cText part(subkey ? subkey : "");
    part.TrimLeft('\\');
    part.TrimRight('\\');
    cText out(m_path);
    if (out.Length() > 0 && part.Length() > 0) out.AppendChar('\\');
    out.Append(part);
    return out;
}

std::int32_t cRegistry::OpenKey(const char* subkey, std::uint32_t access, cText* fullPath)
{
    const cText path = JoinPath(subkey);
    if (access & kKeySetValue) {
        if (path.Length() == 0 || !m_store->createKey(path.c_str())) return kErrorAccessDenied;
    } else if (!m_store->keyExists(path.c_str())) {
        return kErrorFileNotFound;
    }
    if (fullPath) *fullPath = path;
    return kErrorSuccess;
}

bool cRegistry::SetKey(const char* subkey)
{
    const cText old = m_path;
    // JoinPath puts m_path in front, so it is emptied to make the subkey count from the store's
    // root. A null or empty subkey then fails in OpenKey, and the old path comes back.
    m_path = "";
    cText full;
    if (OpenKey(subkey, kKeyWrite, &full) == kErrorSuccess) {
        m_path = full;
        return true;
    }
    m_path = old;
    return false;
}

bool cRegistry::Up(std::int32_t levels)
{
    if (m_path.Length() == 0) return false;
    if (levels == -1) {
        m_path = "";
        return true;
    }
    // Running out leaves the path empty: from "A\B", two levels give "" and true, three give ""
    // and false.
    for (std::int32_t i = 0; i < levels; ++i) {
        if (m_path.Length() == 0) return false;
        const std::int32_t cut = m_path.FindLast('\\');
        m_path.Truncate(cut < 0 ? 0 : cut);
    }
    return true;
}

cText cRegistry::ReadString(const char* subkey, const char* valueName, const char* defaultText) const
{
    const cText path = JoinPath(subkey);
    const char* name = valueName ? valueName : "";
    const cText fallback(defaultText ? defaultText : "");
    try {
        if (!m_store->valueExists(path.c_str(), name)) return fallback;
        return cText(m_store->readString(path.c_str(), name).c_str());
    } catch (const os::RegistryTypeError&) {
        return fallback;
    }
}

}  // namespace orveld::catalogue
