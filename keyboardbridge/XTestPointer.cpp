/*
 * Moves, clicks and reads the desktop pointer over an X connection of its own. The constructor
 * either ends with an open display and its root window, or leaves the display null and a reason in
 * its place. The other methods test that pointer first, so an unavailable device does nothing or
 * returns false.
 */
#include "keyboardbridge/XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>

namespace orveld::lumvar {

namespace {

// Either variable is enough; an empty WAYLAND_DISPLAY counts as unset. The test is needed because
// a Wayland session often offers an X display too, which would open without error.
bool underWayland() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (session != nullptr && std::strcmp(session, "wayland") == 0) || (wayland != nullptr && *wayland != '\0');
}

unsigned buttonOf(PointerButton button) {
    switch (button) {
    case PointerButton::Left: return 1;
    case PointerButton::Middle: return 2;
    case PointerButton::Right: return 3;
    }
    return 1;
}

}  // namespace

struct XTestPointer::Impl {
    Display* display = nullptr;
    Window root = 0;
    std::string reason;

    void press(unsigned button) const {
        // A click is a press and a release. Xlib buffers requests, so without the flush they could
        // wait until a later call.
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
    }
};

XTestPointer::XTestPointer(const std::string& displayName) : d(std::make_unique<Impl>()) {
    // A display named by the caller skips the Wayland test.
    if (displayName.empty() && underWayland()) {
        d->reason = "no pointer control under Wayland";
        return;
    }
    d->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (d->display == nullptr) {
        d->reason = "no pointer control: no X display";
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d->display, &eventBase, &errorBase, &major, &minor)) {
        d->reason = "no pointer control: the X server has no XTEST extension";
        XCloseDisplay(d->display);
        // Null marks the device as unavailable and keeps the destructor from closing the display
        // twice.
        d->display = nullptr;
        return;
    }
    d->root = DefaultRootWindow(d->display);
}

XTestPointer::~XTestPointer() {
    if (d->display != nullptr) XCloseDisplay(d->display);
}

bool XTestPointer::available() const { return d->display != nullptr; }
std::string XTestPointer::unavailableReason() const { return d->reason; }

bool XTestPointer::position(int& x, int& y) {
    if (d->display == nullptr) return false;
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned mask = 0;
    // On failure, also when the pointer is on another screen, x and y keep their old values.
    if (!XQueryPointer(d->display, d->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask)) return false;
    x = rootX;
    y = rootY;
    return true;
}

void XTestPointer::moveTo(int x, int y) {
    if (d->display == nullptr) return;
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);   // -1: the screen the pointer is on
    XFlush(d->display);
}

void XTestPointer::click(PointerButton button) {
    if (d->display != nullptr) d->press(buttonOf(button));
}

void XTestPointer::wheel(int amount) {
    // X reports wheel steps as buttons, 4 up and 5 down. Only the sign counts: an amount of 3
    // gives one step, 0 none.
    if (d->display != nullptr && amount != 0) d->press(amount > 0 ? 4 : 5);
}

bool XTestPointer::desktopSize(int& width, int& height) {
    if (d->display == nullptr) return false;
    // Asked anew on each call, so a changed resolution is picked up.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d->display, d->root, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

}  // namespace orveld::lumvar
