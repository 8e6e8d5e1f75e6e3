// The four optional outside libraries of the chart program, bound by name from the program folder
// at start-up in this order: the window-handle library "Ovkey9x", the station link "VESLO", the
// event log "OrveldELog" and the keyboard mailbox "ravk". None is installed by default; a missing
// library or entry point switches its feature off silently.
//
// Feature rules:
//   keyMailbox   Ovkey9x with both _S4UB and _SHnd1; _SHnd1 gets the window handle once at binding.
//   stationLink  VESLO with _TPutLimit, _TPut_Cursor, _TGetMark, _TPutWPos and _TGetActive;
//                _TPutWPos(0, 18) is sent once at binding. _TPutActive is optional.
//   eventLog     OrveldELog with _tePutMessage.
//   keyboard     ravk present (the console keyboard itself: consoleKeyboardPresent()); _RAVK* entries.
//   camera       ravk with _RAVNPutCmd; the _RAVN* entries.
//   lampInterface ravk with _RAVBGetStat (the lamp keyboard itself: lampKeyboardPresent()); _RAVB*.
// A feature that is off has all its entries null; within a feature that is on, an entry the library
// lacks is null too, so a caller tests the flag and, for an optional entry, the pointer.
//
// Thread safety: bind on the main thread at start-up, before other threads use the entries; the
// entries may then be called from any thread the outside library allows. Binding again replaces
// the set (and unloads the previous libraries).
//
// Example:
//   auto& libs = orveld::keyboard::BindOptionalLibraries(windowHandle);
//   if (libs.keyMailbox) libs.S4UB(heartbeat);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orveld::os {
class OptionalLibrary;
}

namespace orveld::keyboard {

struct OptionalLibraries {
    OptionalLibraries();
    ~OptionalLibraries();
    OptionalLibraries(OptionalLibraries&&) noexcept;
    OptionalLibraries& operator=(OptionalLibraries&&) noexcept;
    OptionalLibraries(const OptionalLibraries&) = delete;
    OptionalLibraries& operator=(const OptionalLibraries&) = delete;

    // Ovkey9x
    bool keyMailbox = false;
    std::int32_t (*S4UB)(std::int32_t heartbeat) = nullptr;          // 1..32000, 0 at exit
    std::int32_t (*SHnd1)(std::intptr_t windowHandle) = nullptr;

    // VESLO, chart-engine units and 1/600000 degree
    bool stationLink = false;
    std::int32_t (*TPutLimit)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                              std::int32_t scale) = nullptr;
    std::int32_t (*TPut_Cursor)(std::int32_t x, std::int32_t y) = nullptr;
    std::int32_t (*TPutWPos)(std::int32_t a, std::int32_t b) = nullptr;
    std::int32_t (*TGetMark)(std::int32_t* a, std::int32_t* b) = nullptr;
    std::int32_t (*TGetActive)() = nullptr;                           // 0 inactive, 1/2 active
    std::int32_t (*TPutActive)(std::int32_t mode) = nullptr;

    // OrveldELog
    bool eventLog = false;
    std::int32_t (*tePutMessage)(const char* text) = nullptr;

    // ravk
    bool keyboard = false;
    bool camera = false;
    bool lampInterface = false;
    std::int32_t (*RAVKGetStat)() = nullptr;
    std::int32_t (*RAVKGetCmd)() = nullptr;                           // code << 16 | value, 0 none
    std::int32_t (*RAVKPutString)(const char* text) = nullptr;
    std::int32_t (*RAVNGetStat)() = nullptr;
    std::int32_t (*RAVNGetError)() = nullptr;
    std::int32_t (*RAVNPutCmd)(std::int32_t command) = nullptr;
    std::int32_t (*RAVNGetFOVPT)(char* text) = nullptr;
    std::int32_t (*RAVNPutTP)(const char* text) = nullptr;
    std::int32_t (*RAVNPutCurOBJ)(const char* text) = nullptr;
    std::int32_t (*RAVNSetResetPan)(std::int32_t on) = nullptr;
    std::int32_t (*RAVBGetStat)() = nullptr;
    std::int32_t (*RAVBGetKB)() = nullptr;
    std::int32_t (*RAVBPutLedCmd)(std::int32_t mask) = nullptr;
    std::int32_t (*RAVBGetLED)() = nullptr;   // bound, not used
    std::int32_t (*RAVBGetDIM)() = nullptr;   // bound, not used
    std::int32_t (*RAVBGetAD)() = nullptr;    // bound, not used

    // _RAVKGetStat() == 2.
    [[nodiscard]] bool consoleKeyboardPresent() const;
    // Low byte of _RAVBGetStat() == 4.
    [[nodiscard]] bool lampKeyboardPresent() const;

private:
    std::vector<std::unique_ptr<os::OptionalLibrary>> m_libraries;   // keep the entries valid
    friend OptionalLibraries& BindOptionalLibraries(std::intptr_t applicationWindow);
};

// Binds the four libraries from the program folder and returns the process-wide set.
OptionalLibraries& BindOptionalLibraries(std::intptr_t applicationWindow);
// The process-wide set: everything off until BindOptionalLibraries() ran.
[[nodiscard]] OptionalLibraries& optionalLibraries();

}  // namespace orveld::keyboard
