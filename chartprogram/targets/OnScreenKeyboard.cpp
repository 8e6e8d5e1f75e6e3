/*
 * Builds a grid of buttons and turns each click into a key press and release sent straight to the
 * target widget. The target can change at any time, because it is looked up at the click and not
 * when the buttons are made.
 */
#include "chartprogram/targets/OnScreenKeyboard.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>

namespace orveld {

namespace {
// Ten keys a row match the bottom row's spans of 6 and 4.
const char* const kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL/", "ZXCVBNM.,-"};
}  // namespace

OnScreenKeyboard::OnScreenKeyboard(QWidget* parent) : QWidget(parent) {
    setObjectName("iKeyBoard1");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    const auto add = [this, grid](const QString& caption, int key, const QString& text, int row, int column, int span) {
        auto* b = new QPushButton(caption, this);
        // Keeps the keyboard focus, and with it the cursor, in the control being edited.
        b->setFocusPolicy(Qt::NoFocus);
        b->setObjectName("key_" + (text.isEmpty() ? caption : text));
        b->setMinimumSize(10, 10);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QPushButton::clicked, this, [this, key, text] { typeKey(key, text); });
        grid->addWidget(b, row, column, 1, span);
    };
    for (int r = 0; r < 4; ++r) {
        const QString row = QString::fromLatin1(kRows[r]);
        // Qt's key codes for these characters equal their Unicode values, which holds for capital
        // letters only.
        for (int c = 0; c < row.size(); ++c) add(row.mid(c, 1), row.at(c).unicode(), row.mid(c, 1), r, c, 1);
    }
    add("Space", Qt::Key_Space, " ", 4, 0, 6);
    // Despite its caption this key sends Backspace, with no text.
    add("Del", Qt::Key_Backspace, QString(), 4, 6, 4);
}

void OnScreenKeyboard::typeKey(int key, const QString& text) {
    // The QPointer turns null when the target is destroyed; the click then does nothing, and
    // afterKey isn't run.
    if (!m_target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // sendEvent delivers at once and takes no ownership, so events on the stack are fine here.
    QApplication::sendEvent(m_target, &press);
    QApplication::sendEvent(m_target, &release);
    if (afterKey) afterKey();
}

}  // namespace orveld
