// The on-screen keyboard of the route editing windows, for touch screens and consoles without a
// keyboard: a panel of buttons that types into a target control (the control last entered, else the
// control that has the focus; its buttons never take the focus themselves). Layouts:
//   Numeric17   the route editor's numeric keypad: Left Up Down Right / 7 8 9 Bksp / 4 5 6 / 1 2 3 Enter /
//               0 . (Bksp and Enter double height, 0 four units wide);
//   Position    the position entry's keypad: Tab NSEW Left Right, then the numeric rows (NSEW sends the
//               up-arrow code 38, which the dialog turns into the other hemisphere letter);
//   Full61 and Full61Norwegian  a 61-key text keyboard (English letters, or with the Norwegian letters
//               in place of the bracket and semicolon keys), Shift for one letter, Caps to hold;
//   Message     the target window's keyboard for AIS messages and voyage data: digits, capital letters,
//               "/ . , -", Space and Del (backspace).
// Each key sends a Windows virtual key code (numeric keypad digits 96..105, "." 190, Enter 13, Bksp 8,
// Tab 9, arrows 37..40) as a Qt key press and release with its text to the target.
//
// Thread safety: GUI thread only.
//
// Example:
//   auto* pad = new orveld::OnScreenKeyboard(orveld::OnScreenKeyboard::Layout::Numeric17, window);
//   pad->setTarget(grid);                 // the keys type into the grid
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

namespace orveld {

class OnScreenKeyboard : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Numeric17, Position, Full61, Full61Norwegian, Message };

    // One key: its caption, the virtual key code it sends, the text it types (empty for control keys),
    // and its place in grid units (a normal key is two units wide and one row high).
    struct Key {
        QString label;
        int vk = 0;
        QString text;
        int row = 0;
        int column = 0;
        int width = 2;
        int height = 1;
    };

    explicit OnScreenKeyboard(Layout layout, QWidget* parent = nullptr);

    [[nodiscard]] static std::vector<Key> KeysOf(Layout layout);
    [[nodiscard]] Layout layout() const { return m_layout; }
    [[nodiscard]] const std::vector<Key>& keys() const { return m_keys; }
    [[nodiscard]] QPushButton* button(int index) const;

    // The control the keys type into; null: the focused control.
    void setTarget(QWidget* target) { m_target = target; }
    [[nodiscard]] QWidget* target() const { return m_target; }

    // Presses key `index` (as a click on its button does).
    void press(int index);
    // Sends a virtual key code with its text to the target.
    void sendVirtualKey(int vk, const QString& text);

    // The Qt key of a virtual key code (Qt::Key_unknown when none).
    [[nodiscard]] static int QtKeyOf(int vk);

signals:
    // Before the key reaches the target.
    void keySent(int vk);
    // After the target has taken the key (its text already changed).
    void keyTyped(int vk);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    Layout m_layout;
    std::vector<Key> m_keys;
    std::vector<QPushButton*> m_buttons;
    QPointer<QWidget> m_target;
    bool m_shift = false;
    bool m_caps = false;
};

}  // namespace orveld
