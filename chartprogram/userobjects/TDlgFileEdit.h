// TDlgFileEdit ("Text Edit"): the one text window that shows, prints and saves the reports and the
// backup summaries. The main window opens it with the file in the target path buffer and a mode:
// route (the route listing: editable, 5 header rows; saving offers LST, CSV or text), log (day logs:
// read-only, 3 header rows, 5 for the details log), ENC (the ENC log: as log, and the chart-usage image
// is archived after saving or printing) or file info (a summary file: editable, no header rows).
// Printing uses Qt Print Support (a PDF file in the tests).
//
// The dialogs it opens go through hooks that tests replace: the save dialog, the yes/no question, the
// open dialog of "File Info" and the printer.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TDlgFileEdit edit;
//   edit.ToggleReport(orveld::ReportKind::RouteListing);   // writes log\route.txt and shows it
#pragma once

#include "chartprogram/userobjects/ReportEditor.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPrinter;
class QPushButton;

namespace orveld {

class TDlgFileEdit : public QDialog {
    Q_OBJECT
public:
    explicit TDlgFileEdit(QWidget* parent = nullptr);
    ~TDlgFileEdit() override;

    QPlainTextEdit* Memo = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintBtn = nullptr;

    // Window state.
    bool routeMode = false;
    bool encMode = false;
    int headerRows = 0;
    int& lastSaveType = LastRouteSaveType();   // shared with the selection bar's export

    // Shows a report: hides the window when it is shown (a second press), else writes the report (the
    // summary file chosen in the open dialog for FileInfo) and shows it in its mode and size. False when
    // nothing is shown.
    bool ToggleReport(ReportKind kind);
    // Shows the file named in the target path in the given layout.
    void ShowFile(const ReportLayout& layout);

    void FormShow();
    void FormResize();
    void FormHide();
    void CancelBtnClick();
    void PrintBtnClick();
    void OKBtnClick();

    // The memo's lines as 8-bit texts.
    [[nodiscard]] std::vector<std::string> Lines() const;
    // Prints the lines on the printer; the number of pages (0 when printing failed).
    static int PrintLines(QPrinter& printer, const std::vector<std::string>& lines, int headerRows);

    // ---- hooks --------------------------------------------------------------------------------------------
    struct SaveChoice {
        bool accepted = false;
        std::string name;
        int filterType = 1;   // 1-based index in the filter
    };
    // (folder, proposed name, filter, chosen type) -> the dialog's answer.
    std::function<SaveChoice(const std::string&, const std::string&, const std::string&, int)> saveDialog;
    // (text, caption) -> yes.
    std::function<bool(const std::string&, const std::string&)> askYesNo;
    // (folder, filter) -> the chosen file, empty when cancelled.
    std::function<std::string(const std::string&, const std::string&)> openDialog;
    // The printer to print on (null: printing is cancelled).
    std::function<std::unique_ptr<QPrinter>()> printerFactory;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveMemo(const std::string& file);
    bool saveRoute();
    void saveOther();
};

}  // namespace orveld
