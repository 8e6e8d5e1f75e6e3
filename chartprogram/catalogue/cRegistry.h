// cRegistry: registry access of the container library (used to find the object catalogue), over the program
// folder's registry store (platform/os/Registry.h). The current path starts as "SOFTWARE\C-Map"; opening a key
// for writing creates it (and changes no permission).
//
// Thread safety: an object belongs to one thread; the store guards itself.
//
// Example:
//   cRegistry reg(cRegistry::kLocalMachine, nullptr);
//   cText keyPath = reg.ReadString("CM93v3\\Enum", "KeyPath", "");
#pragma once

#include <cstdint>

#include "chartprogram/catalogue/cText.h"

namespace orveld::os {
class Registry;
}

namespace orveld::catalogue {

class cRegistry : public cObject {
public:
    enum Root { kLocalMachine, kCurrentUser };
    // Access rights: reading, and the right to set values (which creates the key).
    static constexpr std::uint32_t kKeyRead = 0x20019;
    static constexpr std::uint32_t kKeySetValue = 0x0002;
    static constexpr std::uint32_t kKeyWrite = 0x20006;
    // Windows error codes of OpenKey.
    static constexpr std::int32_t kErrorSuccess = 0;
    static constexpr std::int32_t kErrorFileNotFound = 2;
    static constexpr std::int32_t kErrorAccessDenied = 5;

    // A subkey given replaces the path through SetKey.
    cRegistry(Root root, const char* subkey);
    // The same over a given store (tests).
    cRegistry(os::Registry& store, const char* subkey);

    // The subkey without leading and trailing "\" joined to the current path with one "\".
    [[nodiscard]] cText JoinPath(const char* subkey) const;
    // Opens the joined path (reading: it must exist; setting values: it is created). A Windows error code; on
    // success the full path in fullPath when given.
    std::int32_t OpenKey(const char* subkey, std::uint32_t access, cText* fullPath = nullptr);
    // The path becomes the subkey, created; on failure the old path stays.
    bool SetKey(const char* subkey);
    // Drops the last levels of the path (-1: all); false when the path is empty or runs out first.
    bool Up(std::int32_t levels);
    // The string value under the joined path, else the default (an empty text for a null default); a value
    // of another type gives the default.
    [[nodiscard]] cText ReadString(const char* subkey, const char* valueName, const char* defaultText) const;
    [[nodiscard]] const cText& Path() const { return m_path; }

private:
    os::Registry* m_store;
    cText m_path;
};

}  // namespace orveld::catalogue
