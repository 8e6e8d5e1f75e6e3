// TNmeaLog: the log window of the NMEA monitor ("Nmea test"): raw data or whole sentences of the selected
// port, up to a chosen count of lines, saved to a text file on demand. It shows the monitor's log buffer.
//
// Thread safety: main thread.
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace orveld::setup {

class NmeaLogBuffer;

class TNmeaLog : public QDialog {
    Q_OBJECT
public:
    TNmeaLog(NmeaLogBuffer& buffer, QWidget* parent = nullptr);

    QPlainTextEdit* Memo = nullptr;
    QComboBox* cbLines = nullptr;
    QCheckBox* ckRaw = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;

    // The header line of a cleared log (the port and its settings, the date and time).
    std::function<std::string()> headerSource;
    // The window whose right and bottom edges the log meets when shown.
    QWidget* mainWindow = nullptr;

    void FormShow();
    void btnClearClick();
    void cbLinesChange(int index);
    void ckRawClick();
    void btnSaveClick();
    // Saves the memo's lines to a file; false when it cannot be written.
    bool SaveToFile(const std::string& path) const;
    void btnExitClick();
    // Shows the buffer's lines again (after the monitor added some).
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NmeaLogBuffer& m_buffer;
};

}  // namespace orveld::setup
