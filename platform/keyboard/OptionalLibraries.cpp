/*
 * Looks up the entry points of four optional libraries at run time and offers them as one table of
 * function pointers with flags for what is usable. BindOptionalLibraries fills a local table
 * library by library, clears groups whose required entries are missing, and keeps the handles of
 * the libraries it accepts. The finished table then replaces the shared one that optionalLibraries
 * returns, so binding has to come before use.
 */
#include "platform/keyboard/OptionalLibraries.h"

#include "platform/os/OptionalLibrary.h"

namespace orveld::keyboard {

namespace {

OptionalLibraries g_libraries;   // main thread binds; see the header

// Fn is deduced from the member passed in, so the looked-up pointer takes that member's declared
// type.
template <typename Fn>
void resolve(const os::OptionalLibrary& lib, const char* entry, Fn& out) {
    out = lib.symbol<Fn>(entry);
}

}  // namespace

// Defaulted here, where os::OptionalLibrary is a complete type, which destroying the owned handles
// requires.
OptionalLibraries::OptionalLibraries() = default;
OptionalLibraries::~OptionalLibraries() = default;
OptionalLibraries::OptionalLibraries(OptionalLibraries&&) noexcept = default;
OptionalLibraries& OptionalLibraries::operator=(OptionalLibraries&&) noexcept = default;

// The keyboard flag says only that the library loaded, so the entry is tested before it is called.
bool OptionalLibraries::consoleKeyboardPresent() const { return keyboard && RAVKGetStat && RAVKGetStat() == 2; }

// Only the low byte counts: 0x0104 passes like 4, while 0x0014 does not.
bool OptionalLibraries::lampKeyboardPresent() const {
    return lampInterface && RAVBGetStat && (RAVBGetStat() & 0xFF) == 4;
}

OptionalLibraries& BindOptionalLibraries(std::intptr_t applicationWindow) {
    OptionalLibraries libs;

    auto ovkey = std::make_unique<os::OptionalLibrary>("Ovkey9x");
    if (ovkey->loaded()) {
        resolve(*ovkey, "_S4UB", libs.S4UB);
        resolve(*ovkey, "_SHnd1", libs.SHnd1);
        libs.keyMailbox = libs.S4UB && libs.SHnd1;
        if (libs.keyMailbox) {
            libs.SHnd1(applicationWindow);
            // The table takes the handle over; left in the local pointer, it would be destroyed
            // when this function returns.
            libs.m_libraries.push_back(std::move(ovkey));
        } else {
            // With only one of the two entries found, both are cleared, so the pointers agree with
            // the flag.
            libs.S4UB = nullptr;
            libs.SHnd1 = nullptr;
        }
    }

    auto veslo = std::make_unique<os::OptionalLibrary>("VESLO");
    if (veslo->loaded()) {
        resolve(*veslo, "_TPutLimit", libs.TPutLimit);
        resolve(*veslo, "_TPut_Cursor", libs.TPut_Cursor);
        resolve(*veslo, "_TPutWPos", libs.TPutWPos);
        resolve(*veslo, "_TGetMark", libs.TGetMark);
        resolve(*veslo, "_TGetActive", libs.TGetActive);
        resolve(*veslo, "_TPutActive", libs.TPutActive);
        // TPutActive is not required here, so it can be null even when stationLink is true.
        libs.stationLink = libs.TPutLimit && libs.TPut_Cursor && libs.TGetMark && libs.TPutWPos && libs.TGetActive;
        if (libs.stationLink) {
            libs.TPutWPos(0, 18);
            libs.m_libraries.push_back(std::move(veslo));
        } else {
            libs.TPutLimit = nullptr;
            libs.TPut_Cursor = nullptr;
            libs.TPutWPos = nullptr;
            libs.TGetMark = nullptr;
            libs.TGetActive = nullptr;
            libs.TPutActive = nullptr;
        }
    }

    auto elog = std::make_unique<os::OptionalLibrary>("OrveldELog");
    if (elog->loaded()) {
        resolve(*elog, "_tePutMessage", libs.tePutMessage);
        libs.eventLog = libs.tePutMessage != nullptr;
        if (libs.eventLog) libs.m_libraries.push_back(std::move(elog));
    }

    auto ravk = std::make_unique<os::OptionalLibrary>("ravk");
    if (ravk->loaded()) {
        resolve(*ravk, "_RAVKGetStat", libs.RAVKGetStat);
        resolve(*ravk, "_RAVKGetCmd", libs.RAVKGetCmd);
        resolve(*ravk, "_RAVKPutString", libs.RAVKPutString);
        resolve(*ravk, "_RAVNGetStat", libs.RAVNGetStat);
        resolve(*ravk, "_RAVNGetError", libs.RAVNGetError);
        resolve(*ravk, "_RAVNPutCmd", libs.RAVNPutCmd);
        resolve(*ravk, "_RAVNGetFOVPT", libs.RAVNGetFOVPT);
        resolve(*ravk, "_RAVNPutTP", libs.RAVNPutTP);
        resolve(*ravk, "_RAVNPutCurOBJ", libs.RAVNPutCurOBJ);
        resolve(*ravk, "_RAVNSetResetPan", libs.RAVNSetResetPan);
        resolve(*ravk, "_RAVBGetStat", libs.RAVBGetStat);
        resolve(*ravk, "_RAVBGetKB", libs.RAVBGetKB);
        resolve(*ravk, "_RAVBPutLedCmd", libs.RAVBPutLedCmd);
        resolve(*ravk, "_RAVBGetLED", libs.RAVBGetLED);
        resolve(*ravk, "_RAVBGetDIM", libs.RAVBGetDIM);
        resolve(*ravk, "_RAVBGetAD", libs.RAVBGetAD);
        libs.keyboard = true;
        // One entry decides for the whole group: with camera true, another RAVN pointer can still
        // be null.
        libs.camera = libs.RAVNPutCmd != nullptr;
        libs.lampInterface = libs.RAVBGetStat != nullptr;
        if (!libs.camera) {
            libs.RAVNGetStat = nullptr;
            libs.RAVNGetError = nullptr;
            libs.RAVNGetFOVPT = nullptr;
            libs.RAVNPutTP = nullptr;
            libs.RAVNPutCurOBJ = nullptr;
            libs.RAVNSetResetPan = nullptr;
        }
        if (!libs.lampInterface) {
            libs.RAVBGetKB = nullptr;
            libs.RAVBPutLedCmd = nullptr;
            libs.RAVBGetLED = nullptr;
            libs.RAVBGetDIM = nullptr;
            libs.RAVBGetAD = nullptr;
        }
        libs.m_libraries.push_back(std::move(ravk));
    }

    // A later call replaces the pointers and handles together, so pointers copied out earlier must
    // not outlive it.
    g_libraries = std::move(libs);
    return g_libraries;
}

// The reference stays valid across bindings, because the same object is assigned anew.
OptionalLibraries& optionalLibraries() { return g_libraries; }

}  // namespace orveld::keyboard
