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
// The condensed face at a Haettenschweiler pixel size; where that face is missing, DejaVu Sans Condensed
// at 13/17 of it, which takes about the same width.
[[nodiscard]] QFont CondensedFont(int haettenschweilerPixels);

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);
    std::function<void(bool up)> onClick;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

// An up-down control (two arrow buttons) over a position from minimum to maximum. setPosition reports
// through `changing` (direction 0: out of range, not taken; 1 up; 2 down). A click that moves the
// position also reports through `clicked`; with wrap, one step past an end gives the other end.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, QWidget* parent = nullptr, bool wrap = false);
    void setPosition(int value);
    [[nodiscard]] int position() const { return m_position; }
    [[nodiscard]] int minimum() const { return m_min; }
    [[nodiscard]] int maximum() const { return m_max; }
    // One click on the up (true) or down arrow.
    void step(int delta);
    std::function<void(int value, int direction)> changing;
    std::function<void()> clicked;

private:
    int m_min, m_max, m_position;
    bool m_wrap;
};

}  // namespace orveld
