// LoaderWindowSteps: what the chart loader's worker threads do to the loader window, each on the main
// thread. The loader window implements it; tests use a recording fake.
//
// A worker never touches the window itself: it hands each step to RunOnMainThread, which runs it on the
// main thread and waits for it (directly when called on the main thread). Once the window has closed,
// RunOnMainThread runs nothing and answers false; a question then answers Stop.
//
// Thread safety: RunOnMainThread from any thread; every other member on the main thread only (inside a
// step). The offer lock is recursive and taken only on the main thread.
//
// Example:
//   window.RunOnMainThread([&] { window.SetProcessingText("Finished"); window.DrainLogQueue(); });
#pragma once

#include "chartprogram/S63Loader/S63Manager.h"

#include <functional>
#include <optional>
#include <string>

namespace orveld {

// The window's fields that the workers' steps read and change.
struct LoaderWindowFields {
    std::string UnfinalizedDatabase;   // the database whose last load was not finalized ("" none)
    std::string UnfinalizedPath;       // its folder
    std::string PendingLocation;       // the AIO folder a NavStick load goes on with ("" none)
    bool OneClick = false;             // the load was started by the one-click update
};

// A rectangle in screen pixels.
struct LoaderWindowArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const LoaderWindowArea&, const LoaderWindowArea&) = default;
};

// The one-click update offer the update monitor leaves in the window.
struct ChartUpdateOffer {
    std::string location;         // first location ("" when only the AIO location offers anything)
    std::string secondLocation;   // AIO location
    std::string description;      // "3 new, 2 updated cells", "Updates", "New issue [17]" ...
    std::string database;         // "(S63-GB)", "AIO" or a CM93v3 database name
    friend bool operator==(const ChartUpdateOffer&, const ChartUpdateOffer&) = default;
};

class LoaderWindowSteps {
public:
    virtual ~LoaderWindowSteps() = default;

    // Runs step on the main thread and waits for it to end; false, without running it, once the window
    // has closed.
    virtual bool RunOnMainThread(const std::function<void()>& step) = 0;

    // --- The processing page -------------------------------------------------------------------------
    virtual void ClearProcessingList() = 0;                        // MemoProcessing
    virtual void SetProcessingText(const std::string& text) = 0;   // LabelProcessing
    virtual void SetEtaText(const std::string& text) = 0;          // LabelETA
    virtual void SetProgressPosition(int position) = 0;            // ProgressBarLoad
    virtual void SetProgressToMaximum() = 0;
    virtual void SetStopButtonCaption(const std::string& caption) = 0;   // ButtonProcessingStop
    virtual void SetStopButtonEnabled(bool enabled) = 0;
    virtual void ShowProcessingPage() = 0;                         // PageControlMain shows TabProcessing
    virtual void SetBusyIndicatorVisible(bool visible) = 0;        // LedSpiralProcessing
    virtual void SetProgressTimer(bool enabled) = 0;               // TimerProgress
    virtual void Repaint() = 0;
    // The "Ignore S-57 Import Errors / Warnings" box of the load pages.
    [[nodiscard]] virtual bool IgnoreErrorsChecked() const = 0;
    virtual void SetIgnoreErrorsChecked(bool checked) = 0;

    // Moves every queued progress-block line into the processing list.
    virtual void DrainLogQueue() = 0;
    // Gives back to the chart views the database the load action released.
    virtual void RestoreDatabase() = 0;
    // The delete-cell end: the loader hides and the chart library shows again (when it exists).
    virtual void HideLoader() = 0;
    virtual void ShowChartLibrary() = 0;

    virtual LoaderWindowFields& Fields() = 0;
    // The loader's client area: where the error report form is placed.
    [[nodiscard]] virtual LoaderWindowArea ErrorReportArea() const = 0;

    // --- The one-click update offer --------------------------------------------------------------------
    virtual void EnterOfferLock() = 0;
    virtual void LeaveOfferLock() = 0;
    // Under the offer lock: the four offer texts.
    virtual void SetOffer(const ChartUpdateOffer& offer) = 0;
    // The main chart view's AIO cells while it marks them loaded (nullopt otherwise, or without the view).
    [[nodiscard]] virtual std::optional<DatabaseStateMap> AioVerifyMap() const = 0;
    // The main chart view and the SENC components (DavodoS63Manager) exist, the latter initialised.
    [[nodiscard]] virtual bool DavodoReady() const = 0;
};

}  // namespace orveld
