// StoreOnLeave: the text boxes of the configuration program whose value is stored only when the operator
// is done with it: on leaving the box, on Enter, and when the settings are written (a page change, the
// window closing). A value on its way ("10.0.0.30" typed towards "10.0.0.300") is never stored. A box whose
// text would not be stored is pink, and its tooltip says why and which value stays stored; a refused text
// stays in the box, so that the operator can mend it.
//
// Thread safety: main thread.
// Ownership: the boxes are borrowed; they must outlive this object or be removed with it (children of the
// same window).
//
// Example:
//   StoreOnLeave held(this);
//   held.add(edPort, {[](const QString& t) { return refusalOf(t); },          // "" when whole and valid
//                     [this](const QString& t) { return storePort(t); }});     // returns what the box shows
//   ...
//   held.commitAll();   // before the settings are written
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <map>

class QLineEdit;

namespace orveld::setup {

class StoreOnLeave : public QObject {
    Q_OBJECT
public:
    struct Rules {
        // Why the text would not be stored, with the value that stays stored; empty for a whole valid value.
        std::function<QString(const QString& text)> refusal;
        // Stores a whole valid text; returns what the box shows afterwards (the value as stored).
        std::function<QString(const QString& text)> store;
        // The box's look while it holds a value that is or would be stored. Empty: no style, no tooltip.
        std::function<void(QLineEdit* box)> plain;
    };

    explicit StoreOnLeave(QObject* parent = nullptr);

    // Watches the box: typing marks it (nothing is stored), leaving it or Enter commits it.
    void add(QLineEdit* box, Rules rules);
    // Stores an edited box's text when it is whole and valid, else keeps the stored value and marks the box.
    // A box not edited since it was last stored or shown is left alone.
    void commit(QLineEdit* box);
    void commitAll();
    // The box was typed in since it was last stored or shown.
    [[nodiscard]] bool edited(QLineEdit* box) const;
    // Forgets what was typed and not stored in every box (they are all about to show the stored values).
    void dropEdits();
    // The box shows a stored value: its text, unmarked, nothing left to store.
    void show(QLineEdit* box, const QString& text);
    // Marks the box by what its present text would do (pink with the reason, or plain).
    void mark(QLineEdit* box);

private:
    struct Entry {
        Rules rules;
        bool edited = false;
    };
    std::map<QLineEdit*, Entry> m_boxes;
};

// The look of a box holding a text that is not stored.
inline constexpr const char* kRefusedBoxStyle = "background-color: #ffb0b0;";

}  // namespace orveld::setup
