// TdlgDBexport and DBexportThread: the export of the installed chart databases' status to
// "<program folder>/Data/DBstatus.dix" (DatabaseAdmin::ExportStatus) on a thread of its own, while a small
// window says "Export of Database Status in Progress" / "Please Wait...". The window's visibility marks a
// running export: a second StartExport meanwhile does nothing. A failed export says
// "Database Status Export failed! (HR=0x%x)".
//
// Thread safety: StartExport and the window on the main thread; the export on DBexportThread, which shows and
// hides the window through the main thread and is joined before the next export or the window's end.
//
// Example:
//   exportDialog->StartExport();   // the main window's service list, item 4
#pragma once

#include <QtWidgets/QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/com/HResult.h"

namespace orveld {

class TdlgDBexport : public QDialog {
    Q_OBJECT
public:
    explicit TdlgDBexport(QWidget* parent = nullptr);
    ~TdlgDBexport() override;

    // Starts an export unless one runs (the window shows).
    void StartExport();
    // Waits for the running export's end and its posted steps (tests).
    void WaitForExport();

    // The export itself (DatabaseAdmin::ExportStatus of the machine's databases); tests replace it.
    std::function<com::HRESULT(const std::filesystem::path&)> exportStatus;
    // The message of a failed export; tests replace it.
    std::function<void(const std::string&)> showFailure;
    // "<program folder>/Data/DBstatus.dix".
    [[nodiscard]] static std::filesystem::path TargetPath();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run();   // DBexportThread's Execute
    std::thread m_thread;   // DBexportThread
    bool m_running = false;
};

}  // namespace orveld
