// TDlgCopy: the modal question "Replace the stored object?" of an import, over the answer model of
// ImportedObjects.h. Caption "Replace route 501" (track, route, line, symbol, area or object and the
// stored id); `Text` the stored object's name, `TxtDated` its time, `TxtOlder` the incoming one's;
// buttons "Yes", "Yes to all", "No", "No to all". Created once at start-up, it answers the import's
// questions while it exists.
//
// TUpdateMsgDlg: the chart update progress's message window (caption "Update Message", label "This is
// info", buttons "Continue", "Skip", "Stop").
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TDlgCopy copy;          // answers SaveImportedObject's questions from now on
#pragma once

#include "chartprogram/userobjects/ImportedObjects.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orveld {

class TDlgCopy : public QDialog {
    Q_OBJECT
public:
    explicit TDlgCopy(QWidget* parent = nullptr);
    ~TDlgCopy() override;

    // Fills the window from the question and shows it modally; the answer of the button pressed (No
    // when the window is closed otherwise).
    CopyAnswer Ask(const CopyQuestion& question);
    // Fills the window without showing it.
    void Fill(const CopyQuestion& question);

    QLabel* Text = nullptr;
    QLabel* TxtDated = nullptr;
    QLabel* TxtOlder = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnYesAll = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnNoAll = nullptr;
    [[nodiscard]] CopyAnswer answer() const { return m_answer; }

private:
    void answerWith(CopyAnswer a);
    CopyAnswer m_answer = CopyAnswer::None;
};

class TUpdateMsgDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { Continue = 1, Skip = 2, Stop = 3 };
    explicit TUpdateMsgDlg(QWidget* parent = nullptr);
    QLabel* Label = nullptr;
    QPushButton* btnContinue = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnStop = nullptr;
};

}  // namespace orveld
