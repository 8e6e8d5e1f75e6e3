// TFormCCErrorReport, "S63/S57 Import Errors Report": the chart import's question after import errors
// (continue with the file, skip it, stop), with the errors in a list and the choice to ignore S-57 errors and
// warnings from now on (the importer's setting, read before and written back after the question). The program
// sets it as the ImportErrorReport (LoadThreadHost.h) while it exists.
//
// Thread safety: main (GUI) thread.
//
// Example:
//   TFormCCErrorReport report;
//   setImportErrorReport(&report);
//   int answer = report.ShowErrorReport("AA500010 VERIFICATION ERROR: ...");   // 1, 2 or 3
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "chartprogram/common/LoadThreadHost.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orveld {

class TFormCCErrorReport : public QDialog, public ImportErrorReport {
    Q_OBJECT
public:
    explicit TFormCCErrorReport(QWidget* parent = nullptr);
    ~TFormCCErrorReport() override;

    // ImportErrorReport
    void EnableButtons(bool continueEnabled, bool skipEnabled) override;
    int ShowErrorReport(const std::string& errorText) override;
    // The box itself holds the choice, so what the importer reads back is what the user left ticked.
    void SetIgnoreErrors(bool ignore) override;
    [[nodiscard]] bool IgnoreErrors() const override;
    void PlaceForm(int left, int top, int width, int height) override;

    // Replaces the modal run in tests: gets the form while it is shown, returns the modal result.
    std::function<int(TFormCCErrorReport&)> runModalForTesting;

    QLabel* LabelTitle = nullptr;
    QCheckBox* CheckBoxIgnoreErrors = nullptr;
    QPushButton* ButtonContinue = nullptr;
    QPushButton* ButtonSkip = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPlainTextEdit* MemoCCError = nullptr;

protected:
    // The time shown is added to the import manager's waiting-time total.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::uint32_t m_shownAtMs = 0;
};

}  // namespace orveld
