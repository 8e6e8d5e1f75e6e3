// What the localised message service needs of the main window: the selected entry of the language
// list, the splash and pointer handling before a box, and the stop of a fatal message (all timers
// off, then the exit command). The main window implements it and installs it with
// setLanguageMessageHost(); the defaults do nothing, so tests override only what they check.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   class MainWindowMessages : public orveld::LanguageMessageHost { void stopAllTimers() override; };
//   orveld::setLanguageMessageHost(&messages);
#pragma once

#include <string>

namespace orveld {

class LanguageMessageHost {
public:
    virtual ~LanguageMessageHost() = default;
    // Selected position of the language list and its entry text; false when nothing is selected.
    virtual bool selectedLanguage(int& index, std::string& entry) const { return false; }
    // Destroys the splash form if it still exists.
    virtual void destroySplash() {}
    // Moves the mouse pointer 25 px left of and 60 px below the layout's centre point.
    virtual void movePointerForMessage() {}
    // Switches off every timer of the main window (the five main timers and the thread timer).
    virtual void stopAllTimers() {}
    // The exit command with no sender: saves the settings and ends the program. After a fatal message
    // it must never power the computer off (the platform's shutdown is disabled before this call).
    virtual void exitAfterFatalMessage() {}
};

[[nodiscard]] LanguageMessageHost& languageMessageHost();
void setLanguageMessageHost(LanguageMessageHost* host);

}  // namespace orveld
