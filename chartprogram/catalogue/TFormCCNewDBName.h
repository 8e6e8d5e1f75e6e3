// TFormCCNewDBName, "New Database name": asks the name of a new S-57 database, "(S57" + name + ")". No command
// of the program opens it yet (the chart library's import page has no command); it is created with the program.
//
// Thread safety: main (GUI) thread.
//
// Example:
//   TFormCCNewDBName dialog;
//   if (dialog.exec() == 1) use(dialog.EditNewDBName->text());
#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

namespace orveld {

class TFormCCNewDBName : public QDialog {
    Q_OBJECT
public:
    explicit TFormCCNewDBName(QWidget* parent = nullptr);

    QLineEdit* EditNewDBName = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace orveld
