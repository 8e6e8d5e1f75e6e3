// ChartUpdateMonitorThread: the worker behind the one-click chart update. It classifies the medium at the
// first location (AIO, NavStick or Nautisk, multi-volume, S-63 exchange set, else a CM93v3 database),
// compares it with what is installed, counts new and updated cells, checks the second location for AIO
// updates only, and leaves an offer of four texts in the loader window ("3 new, 2 updated cells" for
// "(S63-GB)", "Updates" for "AIO", "New issue [17]" for a CM93v3 database). It only reads.
//
// It shares no mutable object with the window: it has its own import manager (the installed certificates
// copied in BeginCheck), its own set-up manager (given at creation; none skips the CM93v3 probe) and a copy
// of the main view's AIO cells taken in BeginCheck. BeginCheck takes the window's offer lock on the main
// thread; PublishOffer, on the main thread, writes the offer under it (unless terminated or nothing was
// found) and leaves it.
//
// Thread safety: the run on its own thread; BeginCheck and PublishOffer on the main thread.
//
// Example:
//   threads.Start(std::make_unique<ChartUpdateMonitorThread>(chartPath, aioPath, window, std::move(setup)));
#pragma once

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/chartloader/LoaderThreads.h"
#include "chartprogram/chartloader/LoaderWindowSteps.h"
#include "chartprogram/chartloader/SetupManager.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orveld {

class ChartUpdateMonitorThread : public LoaderWorker {
public:
    ChartUpdateMonitorThread(std::string firstLocation, std::string secondLocation, LoaderWindowSteps& window,
                             std::unique_ptr<SetupManager> setup);
    ~ChartUpdateMonitorThread() override;

    void BeginCheck();
    void PublishOffer();
    // AIO updates at location (and the offer texts extended); false without them.
    bool CheckAioUpdates(const std::string& location);
    void CheckS63ExchangeSet();
    void CheckNavStickMedia() { CheckS63ExchangeSet(); }
    void CheckMultiVolumeMedia();
    void CheckCM93Database();
    // Identifies the CM93v3 database at the first location or in one of its first five entries (byte order).
    void ProbeCM93Database();

    [[nodiscard]] const ChartUpdateOffer& Found() const { return m_found; }

    // The S-63 counting rules: the medium's cell files (by file name) against the installed cells; new and
    // updated cell files.
    static void CountS63Cells(const std::map<std::string, S63_Cell>& cells, const DatabaseStateMap& installed, int& added,
                              int& updated);

protected:
    void Execute() override;

private:
    LoaderWindowSteps& m_window;
    ChartUpdateOffer m_found;   // FirstLocation, SecondLocation, OfferText, TargetDatabase
    std::unique_ptr<SetupManager> m_setup;
    S63Manager m_manager;
    bool m_hasManager = false;
    bool m_davodoReady = false;
    DatabaseStateMap m_aioCells;
    bool m_locked = false;
};

}  // namespace orveld
