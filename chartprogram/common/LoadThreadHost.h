// The narrow interfaces through which the chart import (S63Manager, S57Importer) reaches the chart loader
// and the chart library, which sit above it:
//   LoadThreadHost           the running loader thread (ChartLoadThread, and the finalize and delete-cell
//                            threads derived from it): its reporting operations, its counts and its
//                            questions, which it puts to the user on the main thread;
//   ImportErrorReport        the chart library's error report form ("S63/S57 Import Errors Report"), used
//                            directly when no loader thread asks; none gives the answer 1 (Continue);
//   DirectoryListAppearance  the appearance of the loader's directory-list control (fonts, palette).
// The chart loader and the chart library implement them; tests fake them.
//
// Thread safety: LoadThreadHost is called on its own thread (and, for its counts, by code that runs on
// it); it does the main-thread work itself. The error report form is set and used on the main thread or,
// without a loader thread, on the thread that asks.
//
// Example:
//   if (LoadThreadHost* t = importer.thread) t->AskUser("\r\nAA500010 VERIFICATION ERROR: ...", "AA500010");
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chartprogram/common/HookSet.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/os/MessageBox.h"

namespace orveld {

// Answers of the error report question (the form's modal results).
inline constexpr int kErrorReportContinue = 1;
inline constexpr int kErrorReportSkip = 2;
inline constexpr int kErrorReportStop = 3;

class LoadThreadHost {
public:
    virtual ~LoadThreadHost() = default;

    // A line of the load's log file: behind a time stamp, indented to its width, or plain.
    virtual void WriteLogFile(const std::string& text, bool stamped, bool indented) = 0;
    // A line of the loader's processing list (stamped: behind the time; keep: spared from trimming).
    virtual void ShowProgressLine(const std::string& text, bool stamped, bool keep) = 0;
    // Text appended to the last line of the processing list.
    virtual void AppendProgressLine(const std::string& text) = 0;
    // "Updating chart database state..." at done of total; ignored when done < 0, total < 0 or total < done.
    virtual void ReportStateProgress(int done, int total) = 0;

    // The cells the import engine reported as loaded.
    virtual void AddLoadedCell() = 0;
    [[nodiscard]] virtual int LoadedCount() const = 0;
    // Names of the cells not loaded, in the order found.
    virtual void AddCellNotLoaded(const std::string& cellName) = 0;
    [[nodiscard]] virtual std::vector<std::string> CellsNotLoaded() const = 0;
    // The result of the current cell's sequencing check (0 until written).
    virtual void SetCellCheckCode(int code) = 0;
    [[nodiscard]] virtual int CellCheckCode() const = 0;

    // The error report question on the main thread: kErrorReportContinue, kErrorReportSkip or
    // kErrorReportStop; kErrorReportContinue when the form does not exist.
    virtual int AskUser(const std::string& question, const std::string& cellName) = 0;
    // The form's Continue and Skip buttons before the next question.
    virtual void EnableErrorReportButtons(bool continueEnabled, bool skipEnabled) = 0;
    // A message box on the main thread.
    virtual os::MessageResult ShowMessageBox(const os::MessageBoxRequest& request) = 0;
};

// The three report hooks of an object a loader thread drives (the import manager, the importer): bound to
// the running thread's reporting operations while its run lasts; an unbound hook is skipped.
// While no load thread is bound, progress and log lines go nowhere.
void NoLoadThreadLine(const std::string& text, bool, bool);
void NoLoadThreadAppend(const std::string& text);

struct LoadThreadHooks : HookSet<LoadThreadHooks> {
    std::function<void(const std::string&, bool, bool)> progressLine = NoLoadThreadLine;   // (text, stamped, keep)
    std::function<void(const std::string&, bool, bool)> logFile = NoLoadThreadLine;        // (text, stamped, indented)
    std::function<void(const std::string&)> progressAppend = NoLoadThreadAppend;

    // Binds the three to thread; null unbinds them.
    void Bind(LoadThreadHost* thread);
    void ShowProgressLine(const std::string& text, bool stamped, bool keep) const;
    void WriteLogFile(const std::string& text, bool stamped, bool indented) const;
    void AppendProgressLine(const std::string& text) const;
};

class ImportErrorReport {
public:
    virtual ~ImportErrorReport() = default;
    virtual void EnableButtons(bool continueEnabled, bool skipEnabled) = 0;
    // Shows the whole error text in the form's list, modally: kErrorReportContinue, kErrorReportSkip or
    // kErrorReportStop.
    virtual int ShowErrorReport(const std::string& errorText) = 0;
    // The form's "Ignore S-57 Errors / Warnings" box: set from the importer before the question, read back
    // after it. A form without the box keeps the value it was given.
    virtual void SetIgnoreErrors(bool ignore) { m_ignoreErrors = ignore; }
    [[nodiscard]] virtual bool IgnoreErrors() const { return m_ignoreErrors; }
    // Places the form over the asking window's client area (screen pixels) before it shows.
    virtual void PlaceForm(int left, int top, int width, int height) { (void)left, (void)top, (void)width, (void)height; }

private:
    bool m_ignoreErrors = false;
};

// The error report form while it exists (null otherwise); its owner sets and clears it.
[[nodiscard]] ImportErrorReport* importErrorReport();
void setImportErrorReport(ImportErrorReport* form);

// An OLE font as the directory-list control takes it.
struct DirectoryListFont {
    std::string name;
    int size = 0;          // points
    int weight = 400;
    int charset = 1;       // the default character set
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const DirectoryListFont&, const DirectoryListFont&) = default;
};

class DirectoryListAppearance {
public:
    virtual ~DirectoryListAppearance() = default;
    // The palette as VT_ARRAY|VT_UI1: 20 colours of 4 bytes each; the control keeps a copy.
    virtual com::HRESULT SetPalette(const com::Variant& palette) = 0;
    virtual com::HRESULT SetFonts(const DirectoryListFont& first, const DirectoryListFont& second,
                                  const DirectoryListFont& third) = 0;
};

}  // namespace orveld
