// Small widgets of the route editing windows: a line edit that reports key releases, entering and
// wheel turns (the dialogs' numeric edits), and the two arrow buttons of an up-down control.
//
// Thread safety: GUI thread only.
//
// Example:
//   auto* edit = new orveld::KeyUpEdit(window);
//   edit->onKeyUp = [edit] { model.EditKeyUp(kCourse, os::fromQString(edit->text())); };
//   auto* arrows = new orveld::UpDownArrows(window);
//   arrows->onClick = [](bool up) { model.UpDownClick(kCourse, up); };
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QToolButton;

namespace orveld {

class KeyUpEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyUpEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    std::function<void()> onKeyUp;
    std::function<void()> onEnter;
    // Returns true when the wheel turn was taken.
    std::function<bool(int delta)> onWheel;
    // Sets the text without reporting it as typed; keeps the cursor where it was when the text is the same.
    void setTextQuietly(const QString& text);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// The narrow font of the route editor and the ETA list: a condensed face that fits the grid's columns
// (17 px Haettenschweiler where installed, else 13 px DejaVu Sans Condensed).
[[nodiscard]] QFont RouteGridFont();

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);
    std::function<void(bool up)> onClick;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

}  // namespace orveld
