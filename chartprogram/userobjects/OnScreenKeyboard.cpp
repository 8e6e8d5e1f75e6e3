/*
 * Shows an on-screen keyboard as a grid of push buttons and turns each click into Qt key events. A
 * layout yields a table of keys, each with a caption, a Windows virtual key code, a text and a
 * place in the grid; the constructor makes one button per key, and the two lists share their index
 * from then on. A click first passes the Shift and Caps handling, which only alters the text, and
 * is then sent as a press and a release to the set target or, without one, to the widget that has
 * the focus.
 */
#include "chartprogram/userobjects/OnScreenKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

namespace orveld {
namespace {

// These are the Windows virtual key codes; they identify a key in the tables, in QtKeyOf and in
// both signals.
constexpr int kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkCapital = 20, kVkSpace = 32;
constexpr int kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46;
constexpr int kVkNumpad0 = 96, kVkPeriod = 190;

using Key = OnScreenKeyboard::Key;

// Lays out 13 keys in four rows and eight columns, starting at firstRow so that a row of other
// keys fits above. The last two numbers of a key are its width and height: Bksp and Enter are each
// two rows high and together fill the right-hand side.
std::vector<Key> numericRows(int firstRow) {
    std::vector<Key> k;
    const int r = firstRow;
    k.push_back({"7", kVkNumpad0 + 7, "7", r, 0});
    k.push_back({"8", kVkNumpad0 + 8, "8", r, 2});
    k.push_back({"9", kVkNumpad0 + 9, "9", r, 4});
    // An empty text marks an editing key, which the target must recognise by its key code alone.
    k.push_back({"Bksp", kVkBack, {}, r, 6, 2, 2});
    k.push_back({"4", kVkNumpad0 + 4, "4", r + 1, 0});
    k.push_back({"5", kVkNumpad0 + 5, "5", r + 1, 2});
    k.push_back({"6", kVkNumpad0 + 6, "6", r + 1, 4});
    k.push_back({"1", kVkNumpad0 + 1, "1", r + 2, 0});
    k.push_back({"2", kVkNumpad0 + 2, "2", r + 2, 2});
    k.push_back({"3", kVkNumpad0 + 3, "3", r + 2, 4});
    k.push_back({"Enter", kVkReturn, "\r", r + 2, 6, 2, 2});
    k.push_back({"0", kVkNumpad0, "0", r + 3, 0, 4, 1});
    k.push_back({".", kVkPeriod, ".", r + 3, 4});
    return k;
}

// A row of character keys of width 2 from `column`; the text is the key's own character.
void characterRow(std::vector<Key>& keys, const char* const* labels, const int* codes, int count, int row, int column) {
    for (int i = 0; i < count; ++i) {
        const QString label = QString::fromUtf8(labels[i]);
        keys.push_back({label, codes[i], label, row, column + 2 * i});
    }
}

// Each of the five rows must end at column 30, or the keys no longer line up. In the first row 13
// keys of width 2 reach column 26 and Bksp adds 4; in the second, Tab takes 3, twelve keys reach
// 27 and the backslash adds 3.
std::vector<Key> fullRows(bool norwegian) {
    std::vector<Key> k;
    const char* const row0[] = {"`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};
    const int codes0[] = {192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187};
    characterRow(k, row0, codes0, 13, 0, 0);
    k.push_back({"Bksp", kVkBack, {}, 0, 26, 4});
    k.push_back({"Tab", kVkTab, {}, 1, 0, 3});
    const char* const row1[] = {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]"};
    // The Norwegian rows replace captions and texts but share the key codes, so the å key still
    // carries code 219 and only its text tells it from the bracket.
    const char* const row1no[] = {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "\xC3\xA5", "^"};
    const int codes1[] = {81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221};
    characterRow(k, norwegian ? row1no : row1, codes1, 12, 1, 3);
    k.push_back({"\\", 220, "\\", 1, 27, 3});
    k.push_back({"Caps", kVkCapital, {}, 2, 0, 4});
    const char* const row2[] = {"a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'"};
    const char* const row2no[] = {"a", "s", "d", "f", "g", "h", "j", "k", "l", "\xC3\xB8", "\xC3\xA6"};
    const int codes2[] = {65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222};
    characterRow(k, norwegian ? row2no : row2, codes2, 11, 2, 4);
    k.push_back({"Enter", kVkReturn, "\r", 2, 26, 4});
    k.push_back({"Shift", kVkShift, {}, 3, 0, 5});
    const char* const row3[] = {"z", "x", "c", "v", "b", "n", "m", ",", ".", "/"};
    const int codes3[] = {90, 88, 67, 86, 66, 78, 77, 188, 190, 191};
    characterRow(k, row3, codes3, 10, 3, 5);
    k.push_back({"Shift", kVkShift, {}, 3, 25, 5});
    k.push_back({"Del", kVkDelete, {}, 4, 0});
    k.push_back({"Home", kVkHome, {}, 4, 2});
    k.push_back({"End", kVkEnd, {}, 4, 4});
    k.push_back({"Space", kVkSpace, " ", 4, 6, 12});
    k.push_back({"\xE2\x86\x90", kVkLeft, {}, 4, 18, 3});
    k.push_back({"\xE2\x86\x91", kVkUp, {}, 4, 21, 3});
    k.push_back({"\xE2\x86\x93", kVkDown, {}, 4, 24, 3});
    k.push_back({"\xE2\x86\x92", kVkRight, {}, 4, 27, 3});
    return k;
}

std::vector<Key> messageRows() {
    std::vector<Key> k;
    // Four rows of ten keys give 20 columns, which Space (12) and Del (8) fill again below. The
    // texts are capitals already, and the layout has no Shift or Caps key.
    const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL/", "ZXCVBNM.,-"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; rows[r][c] != 0; ++c) {
            const char ch = rows[r][c];
            int vk = ch;   // digits and capital letters are their own virtual key codes
            if (ch == '/') vk = 191;
            else if (ch == '.') vk = kVkPeriod;
            else if (ch == ',') vk = 188;
            else if (ch == '-') vk = 189;
            const QString text(QChar::fromLatin1(ch));
            k.push_back({text, vk, text, r, 2 * c});
        }
    k.push_back({"Space", kVkSpace, " ", 4, 0, 12});
    // The key captioned "Del" sends backspace, unlike the one of the full layouts, which sends
    // kVkDelete.
    k.push_back({"Del", kVkBack, {}, 4, 12, 8});
    return k;
}

}  // namespace

std::vector<OnScreenKeyboard::Key> OnScreenKeyboard::KeysOf(Layout layout) {
    std::vector<Key> keys;
    switch (layout) {
    case Layout::Numeric17:
        // The four keys of row 0 and the 13 of the number pad below make 17; the same holds for
        // the Position layout, where "NSEW" sends the Up code.
        keys = {{"Left", kVkLeft, {}, 0, 0}, {"Up", kVkUp, {}, 0, 2}, {"Down", kVkDown, {}, 0, 4}, {"Right", kVkRight, {}, 0, 6}};
        break;
    case Layout::Position:
        keys = {{"Tab", kVkTab, {}, 0, 0}, {"NSEW", kVkUp, {}, 0, 2}, {"Left", kVkLeft, {}, 0, 4}, {"Right", kVkRight, {}, 0, 6}};
        break;
    case Layout::Full61: return fullRows(false);
    case Layout::Full61Norwegian: return fullRows(true);
    case Layout::Message: return messageRows();
    }
    const std::vector<Key> rest = numericRows(1);
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

// The number pad range comes first and covers 96 to 105, so 97 means the digit 1 and not a small
// "a". Both sets of digits give the same Qt key; only the keypad modifier added in sendVirtualKey
// tells them apart. A code not listed gives Key_unknown.
int OnScreenKeyboard::QtKeyOf(int vk) {
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return Qt::Key_0 + (vk - kVkNumpad0);
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    switch (vk) {
    case kVkBack: return Qt::Key_Backspace;
    case kVkTab: return Qt::Key_Tab;
    case kVkReturn: return Qt::Key_Return;
    case kVkShift: return Qt::Key_Shift;
    case kVkCapital: return Qt::Key_CapsLock;
    case kVkSpace: return Qt::Key_Space;
    case kVkEnd: return Qt::Key_End;
    case kVkHome: return Qt::Key_Home;
    case kVkLeft: return Qt::Key_Left;
    case kVkUp: return Qt::Key_Up;
    case kVkRight: return Qt::Key_Right;
    case kVkDown: return Qt::Key_Down;
    case kVkDelete: return Qt::Key_Delete;
    case kVkPeriod: return Qt::Key_Period;
    case 188: return Qt::Key_Comma;
    case 189: return Qt::Key_Minus;
    case 187: return Qt::Key_Equal;
    case 191: return Qt::Key_Slash;
    case 186: return Qt::Key_Semicolon;
    case 222: return Qt::Key_Apostrophe;
    case 219: return Qt::Key_BracketLeft;
    case 221: return Qt::Key_BracketRight;
    case 220: return Qt::Key_Backslash;
    case 192: return Qt::Key_QuoteLeft;
    default: return Qt::Key_unknown;
    }
}

OnScreenKeyboard::OnScreenKeyboard(Layout layout, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_keys(KeysOf(layout)) {
    setObjectName("iKeyBoard");
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        auto* b = new QPushButton(m_keys[i].label, this);
        b->setFocusPolicy(Qt::NoFocus);   // the target keeps the focus
        // The arrow codes 37 to 40 are consecutive, so one range covers them. Qt emits clicked for
        // each repeat, so holding such a key sends it again and again.
        b->setAutoRepeat(m_keys[i].vk == kVkBack || (m_keys[i].vk >= kVkLeft && m_keys[i].vk <= kVkDown));
        const int index = int(i);
        connect(b, &QPushButton::clicked, this, [this, index] { press(index); });
        m_buttons.push_back(b);
    }
    const bool full = layout == Layout::Full61 || layout == Layout::Full61Norwegian;
    setMinimumSize(full ? 300 : 120, full ? 110 : 110);
    placeButtons();
}

QPushButton* OnScreenKeyboard::button(int index) const {
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

void OnScreenKeyboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void OnScreenKeyboard::placeButtons() {
    // Starting at 1 keeps the divisions below valid for an empty key table.
    int columns = 1, rows = 1;
    for (const Key& k : m_keys) {
        columns = std::max(columns, k.column + k.width);
        rows = std::max(rows, k.row + k.height);
    }
    const double cw = double(width()) / columns, rh = double(height()) / rows;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const Key& k = m_keys[i];
        const int x = int(k.column * cw), y = int(k.row * rh);
        // The size is the difference of two rounded edges, not a rounded width, so neighbours meet
        // without gaps. At 125 pixels and 8 columns a key on columns 2 to 4 runs from 31 to 62,
        // and the next one starts at 62.
        m_buttons[i]->setGeometry(x, y, int((k.column + k.width) * cw) - x, int((k.row + k.height) * rh) - y);
    }
}

// Shift and Caps send nothing and only switch their flag. Shift holds for one key and is dropped
// after any other key, even an arrow; Caps stays until it is pressed again.
void OnScreenKeyboard::press(int index) {
    if (index < 0 || index >= int(m_keys.size())) return;
    const Key& k = m_keys[std::size_t(index)];
    if (k.vk == kVkShift) {
        m_shift = !m_shift;
        return;
    }
    if (k.vk == kVkCapital) {
        m_caps = !m_caps;
        return;
    }
    QString text = k.text;
    // Shift and Caps cancel each other, so with both on the letters stay small. toUpper changes
    // letters only: "å" becomes "Å" but "1" stays "1".
    if (m_shift != m_caps) text = text.toUpper();
    m_shift = false;
    sendVirtualKey(k.vk, text);
}

void OnScreenKeyboard::sendVirtualKey(int vk, const QString& text) {
    QWidget* target = m_target ? m_target.data() : QApplication::focusWidget();
    // keySent goes out even when there is no widget to receive the key, whereas keyTyped follows
    // only after delivery. The target is fixed before the signal, so a slot that moves the focus
    // does not redirect this key.
    emit keySent(vk);
    if (target == nullptr) return;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) modifiers |= Qt::KeypadModifier;
    const int key = QtKeyOf(vk);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, quint32(vk), quint32(vk), 0, text);
    // sendEvent returns only after the target has handled the event, so the event can live on the
    // stack and the focus can be checked right afterwards.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, quint32(vk), quint32(vk), 0, text);
    // A press can move the focus, as Tab does, or close the window. Without a set target the
    // release is therefore sent only if the same widget still has the focus; the pointer is
    // compared before it is used again.
    if (m_target || QApplication::focusWidget() == target) QApplication::sendEvent(target, &release);
    emit keyTyped(vk);
}

}  // namespace orveld
