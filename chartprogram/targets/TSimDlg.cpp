/*
 * Connects the simulated-target fields to a model that holds the values and decides what input is
 * accepted. On each show the model prepares its values, applyModel copies them into the fields,
 * and the dialog places itself beside the target window or at the chart's right edge. OK hands the
 * field texts to the model and closes only if it agrees; Cancel, Esc and the close request share
 * one path. The speed arrows and the mouse wheel let the model work out the new value and then
 * show it.
 */
#include "chartprogram/targets/TSimDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/common/UiColours.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace orveld {

namespace {
constexpr int kWidth = 134;
constexpr int kHeight = 173;
}  // namespace

TSimDlg::TSimDlg(SimulatedTargetContext context, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_model(std::move(context)) {
    setObjectName("SimDlg");
    setWindowTitle("Simulated target");
    setToolTip("Parameters");
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    // Applied once now and again from the callback when the colour scheme changes, so an open
    // dialog follows the switch.
    applyColours();
    FollowColourScheme(this, [this] { applyColours(); });
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    txTop = new QLabel("From chart centre:", this);
    txTop->setObjectName("txTop");
    txTop->setGeometry(4, 2, 126, 18);
    auto caption = [this](const char* text, int y) { (new QLabel(text, this))->setGeometry(4, y, 44, 24); };
    caption("Course", 24);
    edCourse = new QSpinBox(this);
    edCourse->setObjectName("edCourse");
    edCourse->setRange(0, 359);
    // Course is circular: one step up from 359 gives 0, one step down from 0 gives 359.
    edCourse->setWrapping(true);
    edCourse->setGeometry(50, 24, 80, 24);
    caption("Speed", 52);
    // Speed is a plain text field with its own arrows because the model supplies its text and
    // works out the step; a spin box would impose its own integer stepping.
    edSpeed = new QLineEdit("0", this);
    edSpeed->setObjectName("edSpeed");
    edSpeed->setGeometry(50, 52, 60, 24);
    udSpeedUp = new QToolButton(this);
    udSpeedUp->setObjectName("udSpeedUp");
    udSpeedUp->setArrowType(Qt::UpArrow);
    udSpeedUp->setGeometry(112, 52, 18, 12);
    // Holding an arrow down repeats clicked, so the speed keeps stepping until release.
    udSpeedUp->setAutoRepeat(true);
    udSpeedDown = new QToolButton(this);
    udSpeedDown->setObjectName("udSpeedDown");
    udSpeedDown->setArrowType(Qt::DownArrow);
    udSpeedDown->setGeometry(112, 64, 18, 12);
    udSpeedDown->setAutoRepeat(true);
    connect(udSpeedUp, &QToolButton::clicked, this, [this] { udSpeedChangingEx(true); });
    connect(udSpeedDown, &QToolButton::clicked, this, [this] { udSpeedChangingEx(false); });
    auto* age = new QLabel("Age", this);
    age->setToolTip("Last known position");
    age->setGeometry(4, 80, 44, 24);
    edHour = new QSpinBox(this);
    edHour->setObjectName("edHour");
    // Hours stop at both ends, unlike the minutes below, which wrap from 59 to 0 without carrying
    // into the hours.
    edHour->setRange(0, kSimulatedMaxHours);
    edHour->setGeometry(4, 104, 46, 24);
    (new QLabel("h", this))->setGeometry(52, 104, 10, 24);
    edMin = new QSpinBox(this);
    edMin->setObjectName("edMin");
    edMin->setRange(0, 59);
    edMin->setWrapping(true);
    edMin->setGeometry(64, 104, 46, 24);
    (new QLabel("m", this))->setGeometry(112, 104, 16, 24);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    // The default button lets Enter in a field act as OK.
    OKBtn->setDefault(true);
    OKBtn->setGeometry(4, 138, 60, 28);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(70, 138, 60, 28);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

TSimDlg::~TSimDlg() = default;

// Starts from the current palette and replaces two roles, so the other colours stay as inherited.
// The captions are readable only if background and text change together.
void TSimDlg::applyColours() {
    QPalette p = palette();
    if (UiColourScheme().Scheme == 0) {
        p.setColor(QPalette::Window, QColor(0, 128, 128));
        p.setColor(QPalette::WindowText, Qt::white);
    } else {
        p.setColor(QPalette::Window, QColor(0, 24, 24));
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    }
    setPalette(p);
}

// Copies one way, from model to fields, so edits not yet handed to the model are lost. The spin
// boxes clamp to their ranges, while the speed text is shown just as the model formats it.
void TSimDlg::applyModel() {
    txTop->setText(os::toQString(m_model.txTop));
    CancelBtn->setText(os::toQString(m_model.CancelCaption));
    edCourse->setValue(m_model.Course);
    edSpeed->setText(os::toQString(m_model.SpeedText));
    edHour->setValue(m_model.Hours);
    edMin->setValue(m_model.Minutes);
    edHour->setEnabled(m_model.AgeEnabled);
    edMin->setEnabled(m_model.AgeEnabled);
}

void TSimDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyColours();
    // The model must prepare its values before applyModel reads them, otherwise the fields would
    // show those of the previous use.
    m_model.FormShow();
    applyModel();
    // Beside the target window when it is visible, else at the right edge of the chart area.
    const TargetWindowHost& host = targetWindowHost();
    // Finds the target window by object name among the top-level widgets, so this dialog needs no
    // pointer to it. A hidden one does not count.
    const QWidget* target = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ArpaDlg" && w->isVisible()) target = w;
    // An offset from the main window's left edge, not a screen position. With no target window and
    // a chart area ending at 1000, left is 1000 - 134 = 866. With one, its width alone is used,
    // not its position.
    const int left = target != nullptr ? target->width() : host.ChartAreaRight() - width();
    move(host.MainWindowScreenX() + left, host.MainWindowScreenY() + host.ChartPanelTop());
}

// Passes the texts as typed and leaves the checking to the model. If the model refuses, the dialog
// stays open with the input intact.
void TSimDlg::OKBtnClick() {
    if (m_model.OKBtnClick(os::fromQString(edCourse->text()), os::fromQString(edSpeed->text()),
                           os::fromQString(edHour->text()), os::fromQString(edMin->text())))
        hide();
}

void TSimDlg::CancelBtnClick() {
    m_model.CancelBtnClick();
    hide();
}

// QDialog calls this for Esc and for a close request, so the model hears of those exactly as it
// does of the Cancel button.
void TSimDlg::reject() { CancelBtnClick(); }

void TSimDlg::udSpeedChangingEx(bool up) {
    m_model.udSpeedChangingEx(up);
    edSpeed->setText(os::toQString(m_model.SpeedText));
}

// Steps the field that has the focus, not the one under the pointer; -1 tells the model that none
// of the four has it. The spin box values are copied into the model first so that it steps from
// what the user sees, and the results are copied back afterwards.
void TSimDlg::wheelEvent(QWheelEvent* event) {
    event->accept();
    const QWidget* f = focusWidget();
    const int edit = f == edCourse ? 0 : f == edSpeed ? 1 : f == edHour ? 2 : f == edMin ? 3 : -1;
    m_model.Course = edCourse->value();
    m_model.Hours = edHour->value();
    m_model.Minutes = edMin->value();
    m_model.FormMouseWheel(edit, event->angleDelta().y());
    edCourse->setValue(m_model.Course);
    edHour->setValue(m_model.Hours);
    edMin->setValue(m_model.Minutes);
    edSpeed->setText(os::toQString(m_model.SpeedText));
}

}  // namespace orveld
