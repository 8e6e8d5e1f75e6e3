// The loader window as the workers see it, recorded: every step runs at once on the calling thread, the
// processing list is drained from the progress block as the window would, and the offer lock is counted.
// Close() makes it a closed window (no step runs).
#pragma once

#include "chartprogram/chartloader/LoaderWindowSteps.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace orveld {
// Turns the calls a loader worker makes on its window into plain values, lists and counters that a
// test reads afterwards. Steps pass through RunOnMainThread, which runs them under one lock or
// refuses them once the window is closed. Log text takes another path: workers queue it in the
// program-wide progress block, and it reaches the list only when DrainLogQueue is called. The
// printer lets a failed comparison of offers show their fields.
inline void PrintTo(const ChartUpdateOffer& o, std::ostream* os) {
    *os << "{" << o.location << " | " << o.secondLocation << " | " << o.description << " | " << o.database << "}";
}
}  // namespace orveld

namespace orveld::loadertest {

class FakeLoaderWindow : public LoaderWindowSteps {
public:
    std::vector<std::string> list;        // MemoProcessing, as drained
    std::vector<std::string> processing;  // every LabelProcessing text, in order
    std::string eta;
    std::string caption;
    bool stopEnabled = true;
    bool timer = false;
    bool busyIndicator = false;
    bool ignoreErrors = false;
    int position = -1;
    int drains = 0;
    int restores = 0;
    int hides = 0;
    int libraryShows = 0;
    int steps = 0;
    LoaderWindowFields fields;
    LoaderWindowArea area{10, 20, 1015, 400};
    int offerLockDepth = 0;
    int offerLockEntries = 0;
    std::vector<ChartUpdateOffer> offers;
    std::optional<DatabaseStateMap> aioCells;
    bool davodoReady = true;
    // Atomic because a test may close the window while a worker on another thread is asking for a
    // step.
    std::atomic<bool> closed{false};

    bool RunOnMainThread(const std::function<void()>& step) override
    {
        if (closed.load()) return false;
        // Steps of several workers run one after another. The mutex is recursive, so a step may
        // itself ask for another step on the same thread without blocking.
        std::lock_guard lock(m_main);
        ++steps;
        step();
        return true;
    }
    void ClearProcessingList() override { list.clear(); }
    void SetProcessingText(const std::string& text) override { processing.push_back(text); }
    void SetEtaText(const std::string& text) override { eta = text; }
    void SetProgressPosition(int p) override { position = p; }
    // A value beyond ordinary positions, so a test can tell "to maximum" from a position that was
    // set.
    void SetProgressToMaximum() override { position = 1 << 30; }
    void SetStopButtonCaption(const std::string& c) override { caption = c; }
    void SetStopButtonEnabled(bool e) override { stopEnabled = e; }
    void ShowProcessingPage() override {}
    void SetBusyIndicatorVisible(bool v) override { busyIndicator = v; }
    void SetProgressTimer(bool e) override { timer = e; }
    void Repaint() override {}
    bool IgnoreErrorsChecked() const override { return ignoreErrors; }
    void SetIgnoreErrorsChecked(bool c) override { ignoreErrors = c; }
    void DrainLogQueue() override
    {
        ++drains;
        S63_ProgressData* block = loaderProgress();
        if (!block) return;
        S63_LogMessage m;
        while (block->PopLogMessage(m)) {
            // An appended text joins the last line: "abc" and then "def" give "abcdef". With an
            // empty list it starts a line of its own, and only a new line can get the time stamp.
            if (m.append && !list.empty()) list.back() += m.text;
            else list.push_back(m.stamped ? FormatLoaderStamp(os::clock().nowLocal()) + " " + m.text : m.text);
        }
    }
    void RestoreDatabase() override { ++restores; }
    void HideLoader() override { ++hides; }
    void ShowChartLibrary() override { ++libraryShows; }
    LoaderWindowFields& Fields() override { return fields; }
    LoaderWindowArea ErrorReportArea() const override { return area; }
    void EnterOfferLock() override
    {
        // The depth returns to 0 when entries and exits balance, while the entry count only grows;
        // together they tell a lock never taken from one taken and left.
        ++offerLockDepth;
        ++offerLockEntries;
    }
    void LeaveOfferLock() override { --offerLockDepth; }
    // Added, not overwritten, so a second publication would show.
    void SetOffer(const ChartUpdateOffer& offer) override { offers.push_back(offer); }
    std::optional<DatabaseStateMap> AioVerifyMap() const override { return aioCells; }
    bool DavodoReady() const override { return davodoReady; }

    // Compares the whole line, time stamp included; use listedContaining() for stamped lines.
    bool listed(const std::string& line) const { return std::find(list.begin(), list.end(), line) != list.end(); }
    bool listedContaining(const std::string& part) const
    {
        return std::any_of(list.begin(), list.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

private:
    std::recursive_mutex m_main;
};

}  // namespace orveld::loadertest
