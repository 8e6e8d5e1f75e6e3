// Ctrl+Print Screen: the program's one screenshot hot key (identifier 45057, 0xB001). It is an application-
// wide shortcut of the main window, so it works whichever of the program's windows has the focus. The key saves
// a screenshot (SaveScreenshot) and then refills the screenshot window's list when that window shows (its
// invokable FillList). The start-up registers it once; every other part that reacts to the key (the window
// messages, the main loop) uses this one.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   mainWindowState.HotKeyRegistered = orveld::RegisterScreenshotHotKey(form);
//   ...
//   orveld::UnregisterScreenshotHotKey();
#pragma once

class QWidget;

namespace orveld {

inline constexpr int kScreenshotHotKeyId = 0xB001;

// Creates the shortcut on the window (once; a second call with a shortcut in place returns true).
bool RegisterScreenshotHotKey(QWidget* mainWindow);
void UnregisterScreenshotHotKey();
[[nodiscard]] bool ScreenshotHotKeyRegistered();
// The hot key's action: SaveScreenshot, then the screenshot window's list. Raises what SaveScreenshot raises.
void OnScreenshotHotKey();

}  // namespace orveld
