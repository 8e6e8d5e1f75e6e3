/*
 * Asks the import's replace question in a modal window, and builds the three-button message window
 * of the chart update. While a TDlgCopy exists, its registered handler sends each CopyQuestion to
 * Ask, which fills the labels, blocks in exec() and returns the answer stored by the button
 * pressed. TUpdateMsgDlg keeps no answer of its own: its buttons end the dialog with their Result
 * value.
 */
#include "chartprogram/userobjects/TDlgCopy.h"

#include "platform/os/TextCodec.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orveld {

TDlgCopy::TDlgCopy(QWidget* parent) : QDialog(parent) {
    setObjectName("DlgCopy");
    setWindowTitle("Replace");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    auto* grid = new QGridLayout;
    Text = new QLabel(this);
    Text->setObjectName("Text");
    QFont bold = Text->font();
    bold.setBold(true);
    Text->setFont(bold);
    TxtDated = new QLabel(this);
    TxtDated->setObjectName("TxtDated");
    TxtOlder = new QLabel(this);
    TxtOlder->setObjectName("TxtOlder");
    grid->addWidget(Text, 0, 0, 1, 2);
    grid->addWidget(new QLabel("dated", this), 1, 0);
    grid->addWidget(TxtDated, 1, 1);
    grid->addWidget(new QLabel("with older", this), 2, 0);
    grid->addWidget(TxtOlder, 2, 1);
    auto* buttons = new QHBoxLayout;
    btnYes = new QPushButton("Yes", this);
    btnYesAll = new QPushButton("Yes to all", this);
    btnNo = new QPushButton("No", this);
    btnNoAll = new QPushButton("No to all", this);
    btnYes->setObjectName("btnYes");
    btnYesAll->setObjectName("btnYesAll");
    btnNo->setObjectName("btnNo");
    btnNoAll->setObjectName("btnNoAll");
    for (QPushButton* b : {btnYes, btnYesAll, btnNo, btnNoAll}) buttons->addWidget(b);
    connect(btnYes, &QPushButton::clicked, this, [this] { answerWith(CopyAnswer::Yes); });
    connect(btnYesAll, &QPushButton::clicked, this, [this] { answerWith(CopyAnswer::YesToAll); });
    connect(btnNo, &QPushButton::clicked, this, [this] { answerWith(CopyAnswer::No); });
    connect(btnNoAll, &QPushButton::clicked, this, [this] { answerWith(CopyAnswer::NoToAll); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The handler captures this window, so the window has to outlive its registration; the
    // destructor withdraws it.
    SetCopyQuestionHandler([this](const CopyQuestion& q) { return Ask(q); });
}

TDlgCopy::~TDlgCopy() { SetCopyQuestionHandler(nullptr); }

void TDlgCopy::Fill(const CopyQuestion& q) {
    setWindowTitle(os::toQString(q.caption));
    Text->setText(os::toQString(q.name));
    TxtDated->setText(os::toQString(q.dated));
    TxtOlder->setText(os::toQString(q.older));
}

// The answer is stored before accept(), because that ends the exec() in Ask, which then reads
// m_answer.
void TDlgCopy::answerWith(CopyAnswer a) {
    m_answer = a;
    accept();
}

CopyAnswer TDlgCopy::Ask(const CopyQuestion& q) {
    Fill(q);
    // Reset for each question: closing the window without a button then means No, and not a "Yes
    // to all" left from the question before.
    m_answer = CopyAnswer::No;
    exec();
    return m_answer;
}

TUpdateMsgDlg::TUpdateMsgDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("UpdateMsgDlg");
    setWindowTitle("Update Message");
    Label = new QLabel("This is info", this);
    Label->setObjectName("Label");
    btnContinue = new QPushButton("Continue", this);
    btnSkip = new QPushButton("Skip", this);
    btnStop = new QPushButton("Stop", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnContinue, btnSkip, btnStop}) buttons->addWidget(b);
    // The result values start at 1, so exec() returns 0 only when the window is closed without one
    // of these buttons, as with Escape.
    connect(btnContinue, &QPushButton::clicked, this, [this] { done(Continue); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { done(Skip); });
    connect(btnStop, &QPushButton::clicked, this, [this] { done(Stop); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addLayout(buttons);
}

}  // namespace orveld
