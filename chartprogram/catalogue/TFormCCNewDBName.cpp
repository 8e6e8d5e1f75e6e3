/*
 * Asks for a database name and reports the outcome as the dialog's result: 1 for Ok, 2 for Cancel.
 * The edit field is cleared at each showing, and Ok can be pressed only while it holds text.
 */
#include "chartprogram/catalogue/TFormCCNewDBName.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

TFormCCNewDBName::TFormCCNewDBName(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormCCNewDBName"));
    setWindowTitle(QStringLiteral("New Database name"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter a name for the new Database:"), this));
    auto* row = new QHBoxLayout;
    // The brackets and prefix are labels; the edit holds only the part between them, so a caller
    // must add the rest.
    row->addWidget(new QLabel(QStringLiteral("(S57"), this));
    EditNewDBName = new QLineEdit(this);
    EditNewDBName->setObjectName(QStringLiteral("EditNewDBName"));
    row->addWidget(EditNewDBName, 1);
    row->addWidget(new QLabel(QStringLiteral(")"), this));
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setDefault(true);
    // Matches the empty field at the start; textChanged fires only on a later change.
    ButtonOk->setEnabled(false);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(1); });
    // Escape ends the dialog with 0, so callers should test for 1.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Every change of the text (a key released) decides whether "Ok" can be pressed.
    connect(EditNewDBName, &QLineEdit::textChanged, this, [this](const QString& t) { ButtonOk->setEnabled(!t.isEmpty()); });
}

void TFormCCNewDBName::showEvent(QShowEvent* event)
{
    // Clearing a leftover name also fires textChanged, which disables Ok again before the dialog
    // appears.
    EditNewDBName->clear();
    QDialog::showEvent(event);
}

}  // namespace orveld
