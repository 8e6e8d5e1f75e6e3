// The on-screen keyboard of the target window (iKeyBoard1): letters, digits and a few signs for the
// message text and the voyage data, typed into the control the window names as its target. Every key
// is a button that never takes the focus; a press sends the key to the target control as a key event,
// so the control's own filters apply.
//
// Thread safety: GUI thread only.
//
// Example:
//   auto* keyboard = new orveld::OnScreenKeyboard(this);
//   keyboard->setTarget(memoTxt);
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace orveld {

class OnScreenKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit OnScreenKeyboard(QWidget* parent = nullptr);

    void setTarget(QWidget* target) { m_target = target; }
    [[nodiscard]] QWidget* target() const { return m_target; }
    // Sends one key (Qt key code and its text) to the target.
    void typeKey(int key, const QString& text);
    // Runs after every key (iKeyBoard1MouseUp).
    std::function<void()> afterKey;

private:
    QPointer<QWidget> m_target;
};

}  // namespace orveld
