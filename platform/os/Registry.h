// Registry store: a key/value file in the program folder in place of the Windows registry. Key
// paths are those of the Windows registry under one root ("SOFTWARE\C-Map\CM93v3"), matched without
// regard to letter case; values are strings or 32-bit numbers. The file ("registry.dat" in the
// program folder unless another is given) is a text file in the .reg style:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\C-Map\CM93v3]
//   "DBPath"="/opt/charts"
//   "Count"=dword:00000002
// A file with garbage lines is read as far as it makes sense; bad lines are skipped and reported by
// lastError(), never crash, and are kept in the file when it is written again. Writes are saved at
// once with writeFileAtomically(); a write that cannot be saved changes nothing and returns false.
//
// Thread safety: the object guards itself with a mutex; readers may call from any thread.
//
// Example:
//   auto& reg = orveld::os::Registry::machine();
//   std::string dir = reg.readString("SOFTWARE\\C-Map\\CM93v3", "DBPath");   // "" when absent
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::os {

// Raised when a value exists with another type than the one asked for; callers that read a value of
// a fixed type catch it.
class RegistryTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Registry {
public:
    enum class Root { LocalMachine, CurrentUser };

    explicit Registry(std::filesystem::path file, Root root = Root::LocalMachine);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The HKEY_LOCAL_MACHINE store of the program folder (re-read when the program folder changes).
    static Registry& machine();
    // The HKEY_CURRENT_USER store of the program folder ("registry-user.dat").
    static Registry& user();

    [[nodiscard]] bool keyExists(std::string_view key) const;
    [[nodiscard]] bool valueExists(std::string_view key, std::string_view name) const;
    // "" when the key or value is absent; RegistryTypeError when the value is a number.
    [[nodiscard]] std::string readString(std::string_view key, std::string_view name) const;
    // nullopt when absent; RegistryTypeError when the value is a string.
    [[nodiscard]] std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name) const;
    [[nodiscard]] std::vector<std::string> subKeys(std::string_view key) const;
    [[nodiscard]] std::vector<std::string> valueNames(std::string_view key) const;

    // Creates the key (and so its parents) without values; true when it exists afterwards.
    bool createKey(std::string_view key);
    bool writeString(std::string_view key, std::string_view name, std::string_view value);
    bool writeDword(std::string_view key, std::string_view name, std::uint32_t value);
    bool deleteValue(std::string_view key, std::string_view name);
    bool deleteKey(std::string_view key);   // with its sub-keys

    // Re-reads the file.
    void reload();
    [[nodiscard]] std::string lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace orveld::os
