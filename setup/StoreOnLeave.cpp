#include "setup/StoreOnLeave.h"

#include <QtWidgets/QLineEdit>

namespace orveld::setup {

StoreOnLeave::StoreOnLeave(QObject* parent) : QObject(parent) {}

void StoreOnLeave::add(QLineEdit* box, Rules rules) {
    m_boxes[box] = Entry{std::move(rules), false};
    connect(box, &QLineEdit::textEdited, this, [this, box] {
        m_boxes.at(box).edited = true;
        mark(box);
    });
    // Enter, and leaving the box (a box whose text is not acceptable to its validator or mask does not say
    // so; it stays marked and is committed with the page).
    connect(box, &QLineEdit::editingFinished, this, [this, box] { commit(box); });
    connect(box, &QObject::destroyed, this, [this, box] { m_boxes.erase(box); });
}

void StoreOnLeave::commit(QLineEdit* box) {
    const auto it = m_boxes.find(box);
    if (it == m_boxes.end() || !it->second.edited) return;
    const QString text = box->text();
    if (!it->second.rules.refusal(text).isEmpty()) {
        mark(box);
        return;
    }
    it->second.edited = false;
    // The store may show other boxes again (a value that moves another): this one is done first.
    const QString shown = it->second.rules.store(text);
    if (box->text() != shown) box->setText(shown);
    mark(box);
}

void StoreOnLeave::commitAll() {
    // A store may show boxes again; the keys stay valid.
    for (auto& [box, entry] : m_boxes) commit(box);
}

bool StoreOnLeave::edited(QLineEdit* box) const {
    const auto it = m_boxes.find(box);
    return it != m_boxes.end() && it->second.edited;
}

void StoreOnLeave::dropEdits() {
    for (auto& [box, entry] : m_boxes) entry.edited = false;
}

void StoreOnLeave::show(QLineEdit* box, const QString& text) {
    const auto it = m_boxes.find(box);
    if (it != m_boxes.end()) it->second.edited = false;
    if (box->text() != text) box->setText(text);
    mark(box);
}

void StoreOnLeave::mark(QLineEdit* box) {
    const auto it = m_boxes.find(box);
    if (it == m_boxes.end()) return;
    const Rules& rules = it->second.rules;
    const QString why = rules.refusal(box->text());
    if (!why.isEmpty()) {
        box->setStyleSheet(kRefusedBoxStyle);
        box->setToolTip(why);
        return;
    }
    if (rules.plain) {
        rules.plain(box);
        return;
    }
    box->setStyleSheet(QString());
    box->setToolTip(QString());
}

}  // namespace orveld::setup
