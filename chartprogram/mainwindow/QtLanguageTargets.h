// The language switch's reach into the program's windows: a window is the top-level widget whose class has
// the given name (TForm1, TSetupPort, ...), a control its child with that object name (widgets and actions).
// Captions are set on labels, buttons, check boxes, group boxes (title), pages of a tab widget (tab text),
// actions that are not menu items and windows (title); hints are tool tips; entries are the items of combo
// boxes and list widgets; a column is a table's heading and cells, one line each; a field is a property of
// the window; a display format belongs to a date edit. Calls go to the invokable methods of the window.
//
// Menu items keep the captions of their menu: the menu entries that stand in for buttons of the main window
// until those exist keep their menu texts.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   orveld::QtLanguageTargets targets;
//   orveld::RunLanguageSwitch(&file, inputs, targets);
#pragma once

#include "chartprogram/mainwindow/LanguageSwitch.h"

class QObject;
class QWidget;

namespace orveld {

class QtLanguageTargets final : public LanguageTextTargets {
public:
    [[nodiscard]] std::optional<std::string> text(const TextTarget& target) const override;
    void setText(const TextTarget& target, const std::string& text) override;
    [[nodiscard]] int count(const TextTarget& list) const override;
    [[nodiscard]] int selected(const TextTarget& list) const override;
    void select(const TextTarget& list, int position) override;
    void clear(const TextTarget& list) override;
    void append(const TextTarget& list, const std::string& text) override;
    void setDropDownRows(const TextTarget& list, int rows) override;
    [[nodiscard]] bool visible(std::string_view window) const override;
    void setHeight(const TextTarget& control, int pixels) override;
    void setColours(const TextTarget& control, std::optional<UiColourPair> colours) override;
    bool call(const TextTarget& target, std::string_view method, std::optional<int> argument) override;

    // The top-level window of that class name (with or without the namespace); null when none exists.
    [[nodiscard]] static QWidget* window(std::string_view className);
    // The window's child of that object name, or the window itself for an empty name; null when none.
    [[nodiscard]] static QObject* object(const TextTarget& target);
};

}  // namespace orveld
