/*
 * Shows the lines held in the shared NMEA log buffer and lets the user clear, limit, switch to raw
 * or save them. A click on a control changes a setting in the buffer, clears it with a fresh
 * header line and then redraws the memo from it. The show and hide events keep the buffer's
 * visible flag in step with the window.
 */
#include "setup/TNmeaLog.h"

#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "setup/NmeaMonitor.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orveld::setup {

TNmeaLog::TNmeaLog(NmeaLogBuffer& buffer, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_buffer(buffer) {
    setObjectName("NmeaLog");
    setWindowTitle("Nmea test");
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    Memo->setFont(mono);
    cbLines = new QComboBox(this);
    cbLines->setObjectName("cbLines");
    // The order matters: cbLinesChange uses an item's index, not its text, to look up the limit.
    for (const char* item : {"    10", "    20", "    50", "  100", "  200", "  500", "1000"}) cbLines->addItem(item);
    cbLines->setCurrentIndex(2);
    ckRaw = new QCheckBox("Raw", this);
    ckRaw->setObjectName("ckRaw");
    btnClear = new QPushButton("Clear", this);
    btnClear->setObjectName("btnClear");
    btnSave = new QPushButton("Save", this);
    btnSave->setObjectName("btnSave");
    btnExit = new QPushButton("Exit", this);
    btnExit->setObjectName("btnExit");
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Sentences:", this));
    bar->addWidget(cbLines);
    bar->addWidget(ckRaw);
    bar->addStretch();
    bar->addWidget(btnClear);
    bar->addWidget(btnSave);
    bar->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(bar);
    resize(620, 360);
    connect(btnClear, &QPushButton::clicked, this, &TNmeaLog::btnClearClick);
    connect(btnSave, &QPushButton::clicked, this, &TNmeaLog::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TNmeaLog::btnExitClick);
    // clicked and activated come from user actions, so setting these controls from code does not
    // clear the log.
    connect(ckRaw, &QCheckBox::clicked, this, &TNmeaLog::ckRawClick);
    connect(cbLines, qOverload<int>(&QComboBox::activated), this, &TNmeaLog::cbLinesChange);
}

void TNmeaLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_buffer.visible = true;
}

void TNmeaLog::hideEvent(QHideEvent* event) {
    m_buffer.visible = false;
    QDialog::hideEvent(event);
}

void TNmeaLog::FormShow() {
    if (mainWindow) {
        const QRect main = mainWindow->frameGeometry();
        // QRect::right() is left + width - 1, hence the + 1: with a main window from 0 to 999 and
        // a log 620 wide, x is 380 and the edges meet.
        move(main.right() - frameGeometry().width() + 1, main.bottom() - frameGeometry().height() + 1);
    }
    ckRaw->setChecked(false);
    // setChecked emits no clicked signal, so the buffer's flag has to be reset here.
    m_buffer.raw = false;
    show();
    btnClearClick();
}

void TNmeaLog::btnClearClick() {
    m_buffer.Clear(headerSource ? headerSource() : std::string());
    Refresh();
}

void TNmeaLog::cbLinesChange(int index) {
    // Seven entries, so indexes 0 to 6; any other index keeps the old limit, though the log is
    // still cleared.
    if (index >= 0 && index < 7) m_buffer.limit = NmeaLogBuffer::kLimits[index];
    btnClearClick();
}

void TNmeaLog::ckRawClick() {
    m_buffer.raw = ckRaw->isChecked();
    btnClearClick();
}

bool TNmeaLog::SaveToFile(const std::string& path) const {
    std::string text;
    // The text comes from the buffer, and the last line ends in CR LF too.
    for (const auto& line : m_buffer.lines) text += line + "\r\n";
    return os::writeFileAtomically(path, text);
}

void TNmeaLog::btnSaveClick() {
    const QString file = QFileDialog::getSaveFileName(this, "Save", QString(), QString(), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty name.
    if (!file.isEmpty()) (void)SaveToFile(file.toStdString());
}

void TNmeaLog::btnExitClick() { hide(); }

void TNmeaLog::Refresh() {
    QString text;
    for (std::size_t i = 0; i < m_buffer.lines.size(); ++i) {
        // The separator goes between lines, so the memo gets no empty last line.
        if (i) text += '\n';
        text += os::toQString(m_buffer.lines[i]);
    }
    Memo->setPlainText(text);
}

}  // namespace orveld::setup
