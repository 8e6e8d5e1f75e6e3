// XTestPointer: the desktop's pointer through the X server's XTEST extension (the calls libxdo makes
// too): XTestFakeMotionEvent for moves, buttons 1/3/2 for left/right/middle clicks, buttons 4/5 for
// the wheel, XQueryPointer for the position, the root window's size as the desktop. It uses a
// connection of its own, not the toolkit's.
//
// Under Wayland no program may drive the pointer of the whole desktop without extra privileges: there
// the pointer is unavailable ("no pointer control under Wayland") and the bridge still passes keys.
//
// Thread safety: the bridge's thread only.
// Ownership: owns its display connection.
//
// Example:
//   orveld::lumvar::XTestPointer pointer;            // $DISPLAY
//   if (pointer.available()) pointer.moveTo(100, 200);
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

#include <memory>

namespace orveld::lumvar {

class XTestPointer final : public PointerDevice {
public:
    // displayName: an X display such as ":3"; empty: the session's ($DISPLAY, unless under Wayland).
    explicit XTestPointer(const std::string& displayName = {});
    ~XTestPointer() override;
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    [[nodiscard]] bool available() const override;
    [[nodiscard]] std::string unavailableReason() const override;
    bool position(int& x, int& y) override;
    void moveTo(int x, int y) override;
    void click(PointerButton button) override;
    void wheel(int amount) override;
    bool desktopSize(int& width, int& height) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace orveld::lumvar
