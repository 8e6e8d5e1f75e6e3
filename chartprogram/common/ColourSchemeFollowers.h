// The one way a window keeps colours of its own in step with the day, dusk and night colours. Most of a
// window follows the scheme by itself: its palette is the program's, set anew for each scheme. What a
// window colours for itself (a face of its own, a colour sample, captions on a picture, cells, a header
// caption) it sets from the scheme when it builds or shows, and a window left open while night fell kept
// the day's. Such a window puts its own colouring in one function and hands it to FollowColourScheme; the
// main window calls ColourSchemeChanged once a new scheme's colours are all in place (the interface
// colours, the program's palette, the style sheets, the chart palette's mark colours), and every following
// window, shown or hidden, colours itself again.
//
// Thread safety: main (GUI) thread only. Ownership: the follow ends when the owner widget is destroyed.
//
// Example:
//   FollowColourScheme(this, [this] { ApplyColourScheme(); });   // in the window's constructor
//   orveld::ColourSchemeChanged();                                 // the main window, after a new scheme
#pragma once

#include <functional>

class QWidget;

namespace orveld {

// After every later ColourSchemeChanged, calls apply (not now: the window colours itself when it builds
// or shows), until owner is destroyed. A window may follow with more than one function.
void FollowColourScheme(QWidget* owner, std::function<void()> apply);

// Each following window's functions run once, in the order they were handed over.
void ColourSchemeChanged();

}  // namespace orveld
