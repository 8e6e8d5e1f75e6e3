// Optional outside libraries loaded by name from the program folder (dlopen). A missing library or
// entry point is not an error: the caller switches its feature off.
//
// Thread safety: load on the main thread at start-up; the resolved functions may be called from
// any thread the library allows.
//
// Example:
//   orveld::os::OptionalLibrary lib("ravk");            // looks for libravk.so / ravk.so in the program folder
//   auto getStat = lib.symbol<int (*)()>("_RAVKGetStat"); // nullptr when absent
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orveld::os {

class OptionalLibrary {
public:
    // Tries "<folder>/lib<name>.so" and "<folder>/<name>.so", folder = the program folder.
    explicit OptionalLibrary(std::string_view name);
    ~OptionalLibrary();
    OptionalLibrary(const OptionalLibrary&) = delete;
    OptionalLibrary& operator=(const OptionalLibrary&) = delete;

    [[nodiscard]] bool loaded() const;
    [[nodiscard]] void* rawSymbol(std::string_view entry) const;   // nullptr when absent
    template <typename Fn>
    [[nodiscard]] Fn symbol(std::string_view entry) const { return reinterpret_cast<Fn>(rawSymbol(entry)); }
    [[nodiscard]] const std::string& lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace orveld::os
