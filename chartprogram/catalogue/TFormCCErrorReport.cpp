/*
 * Asks the user what to do after chart import errors and hands back one of three answers.
 * ShowErrorReport fills the list, runs the dialog modally and turns each outcome into continue,
 * skip or stop. The ignore box is loaded from the importer before the question and written back
 * after it. The show and hide events measure how long the question stood open and add that to the
 * manager's waiting time.
 */
#include "chartprogram/catalogue/TFormCCErrorReport.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "platform/os/Clock.h"

namespace orveld {

TFormCCErrorReport::TFormCCErrorReport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormCCErrorReport"));
    setWindowTitle(QStringLiteral("Error Report"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    LabelTitle = new QLabel(QStringLiteral("S63/S57 Import Errors Report"), this);
    CheckBoxIgnoreErrors = new QCheckBox(QStringLiteral("Ignore S-57 Errors / Warnings"), this);
    CheckBoxIgnoreErrors->setObjectName(QStringLiteral("CheckBoxIgnoreErrors"));
    ButtonContinue = new QPushButton(QStringLiteral("Continue"), this);
    ButtonSkip = new QPushButton(QStringLiteral("Skip"), this);
    ButtonStop = new QPushButton(QStringLiteral("Stop"), this);
    // Enter thus gives the same answer as Escape: Skip.
    ButtonSkip->setDefault(true);
    top->addWidget(LabelTitle, 1);
    top->addWidget(CheckBoxIgnoreErrors);
    top->addWidget(ButtonContinue);
    top->addWidget(ButtonSkip);
    top->addWidget(ButtonStop);
    layout->addLayout(top);
    MemoCCError = new QPlainTextEdit(this);
    MemoCCError->setObjectName(QStringLiteral("MemoCCError"));
    MemoCCError->setReadOnly(true);
    layout->addWidget(MemoCCError, 1);
    resize(760, 320);
    // The button's code becomes the result of exec, which ShowErrorReport reads.
    connect(ButtonContinue, &QPushButton::clicked, this, [this] { done(kErrorReportContinue); });
    connect(ButtonSkip, &QPushButton::clicked, this, [this] { done(kErrorReportSkip); });
    connect(ButtonStop, &QPushButton::clicked, this, [this] { done(kErrorReportStop); });
}

TFormCCErrorReport::~TFormCCErrorReport()
{
    // Clears the registration only if it is still this form, so another report registered
    // meanwhile stays in place.
    if (importErrorReport() == this) setImportErrorReport(nullptr);
}

void TFormCCErrorReport::EnableButtons(bool continueEnabled, bool skipEnabled)
{
    ButtonContinue->setEnabled(continueEnabled);
    ButtonSkip->setEnabled(skipEnabled);
}

void TFormCCErrorReport::SetIgnoreErrors(bool ignore)
{
    CheckBoxIgnoreErrors->setChecked(ignore);
}

bool TFormCCErrorReport::IgnoreErrors() const
{
    return CheckBoxIgnoreErrors->isChecked();
}

// An empty or negative size is ignored and the form keeps its present place.
void TFormCCErrorReport::PlaceForm(int left, int top, int width, int height)
{
    if (width > 0 && height > 0) setGeometry(left, top, width, height);
}

void TFormCCErrorReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_shownAtMs = os::clock().tickCountMs();
}

void TFormCCErrorReport::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Milliseconds become a fraction of a day: 43,200,000 ms open adds 0.5.
    if (S63Manager* manager = s63Manager()) manager->waitingTime += static_cast<double>(os::clock().tickCountMs() - m_shownAtMs) / 86'400'000.0;
}

int TFormCCErrorReport::ShowErrorReport(const std::string& errorText)
{
    // The text is taken as being in the system's local 8-bit encoding.
    MemoCCError->setPlainText(QString::fromLocal8Bit(errorText.c_str()));
    S57Importer* importer = s57Importer();
    if (importer) CheckBoxIgnoreErrors->setChecked(importer->ignoreErrors);
    int answer = 0;
    if (runModalForTesting) {
        show();
        // The hook runs between show and hide, so the waiting time is counted as in a modal run.
        answer = runModalForTesting(*this);
        hide();
    } else {
        answer = exec();
    }
    if (importer) importer->ignoreErrors = CheckBoxIgnoreErrors->isChecked();
    // Escape (the cancel button's answer) and a closed window mean Skip.
    if (answer != kErrorReportContinue && answer != kErrorReportStop) answer = kErrorReportSkip;
    // Buttons disabled for this question are enabled again, so EnableButtons must be called before
    // each question that needs it.
    EnableButtons(true, true);
    return answer;
}

}  // namespace orveld
