/*
 * Looks for chart updates in one pass: BeginCheck gathers what the worker needs, Execute picks the
 * check that suits the first folder and then tries the second, and PublishOffer hands over the
 * result. The checks share m_found, where an empty description means that there is no offer yet.
 * The S-63 checks read medium and installed state through m_manager, while the AIO check compares
 * with m_aioCells. The second location comes last because its AIO result is appended to the text
 * the first one left.
 */
#include "chartprogram/chartloader/ChartUpdateMonitorThread.h"

#include "chartprogram/S63Loader/MediaReader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

namespace orveld {

namespace {

namespace fs = std::filesystem;

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string stem(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string extension(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

// Two zero counts give an empty text, which the callers take as no offer; 0 and 2 give "2 updated
// cells".
std::string countsText(int n, int u) {
    char buf[96];
    if (n >= 1 && u >= 1) std::snprintf(buf, sizeof buf, "%d new, %d updated cells", n, u);
    else if (n >= 1) std::snprintf(buf, sizeof buf, "%d new cells", n);
    else if (u >= 1) std::snprintf(buf, sizeof buf, "%d updated cells", u);
    else return {};
    return buf;
}

}  // namespace

ChartUpdateMonitorThread::ChartUpdateMonitorThread(std::string firstLocation, std::string secondLocation, LoaderWindowSteps& window,
                                                   std::unique_ptr<SetupManager> setup)
    : LoaderWorker("UpdateMonitor"), m_window(window), m_setup(std::move(setup)) {
    m_found.location = std::move(firstLocation);
    m_found.secondLocation = std::move(secondLocation);
    m_manager.loadedMedium.Manager = &m_manager;
    m_manager.listing.Owner = &m_manager;
    m_manager.restoresVerifier = false;   // the loader's verifier is the loader's
}

ChartUpdateMonitorThread::~ChartUpdateMonitorThread() {
    // Must wait here: once this destructor is done, the members that Execute uses are destroyed,
    // before the base destructor runs.
    Join();
}

void ChartUpdateMonitorThread::BeginCheck() {
    // Returning before the lock is taken leaves m_locked false, so PublishOffer will not release a
    // lock that is not held.
    if (Terminated()) return;
    m_window.EnterOfferLock();
    m_locked = true;
    if (const S63Manager* shared = s63Manager()) {
        m_hasManager = true;
        m_manager.certificates = shared->certificates;
    }
    m_aioCells = m_window.AioVerifyMap().value_or(DatabaseStateMap{});
    m_davodoReady = m_window.DavodoReady();
}

void ChartUpdateMonitorThread::PublishOffer() {
    if (!Terminated() && !m_found.description.empty()) m_window.SetOffer(m_found);
    // The lock is released even when the run was terminated or found nothing, and clearing the
    // flag keeps a second call from releasing it again.
    if (m_locked) {
        m_locked = false;
        m_window.LeaveOfferLock();
    }
}

void ChartUpdateMonitorThread::Execute() {
    (void)m_window.RunOnMainThread([this] { BeginCheck(); });
    if (!Terminated() && m_hasManager) {
        // An exception must not escape this block, or PublishOffer would not run and the offer
        // lock would stay taken.
        try {
            bool aioFound = false;
            std::string& first = m_found.location;
            if (isFolder(first)) {
                if (m_manager.listing.ListingRead) m_manager.listing.Clear();
                // The first matching type wins, so an AIO medium without updates is not tried as
                // an exchange set.
                if (m_manager.IsAioMedia(first)) {
                    if (CheckAioUpdates(first)) {
                        aioFound = true;
                        // AIO updates are offered through secondLocation, so the first path moves
                        // there and replaces the caller's second path, which is then not examined.
                        m_found.secondLocation = first;
                        first.clear();
                    }
                } else if (m_manager.IsNavStickMedia(first) || m_manager.IsNautiskMedia(first)) {
                    CheckNavStickMedia();
                } else if (m_manager.IsMultiVolumeMedia(first)) {
                    CheckMultiVolumeMedia();
                } else if (m_manager.IsS63ExchangeSet(first)) {
                    CheckS63ExchangeSet();
                } else if (m_setup) {
                    ProbeCM93Database();
                    CheckCM93Database();
                }
                // An offer may still come from the second location, so a first folder without a
                // result must not remain in it.
                if (m_found.description.empty()) first.clear();
            }
            std::string& second = m_found.secondLocation;
            if (!Terminated() && !aioFound && second != first && isFolder(second)) {
                if (!m_manager.IsAioMedia(second) || !CheckAioUpdates(second)) second.clear();
            }
        } catch (...) {
            // What was found until then is kept.
        }
    }
    (void)m_window.RunOnMainThread([this] { PublishOffer(); });
}

void ChartUpdateMonitorThread::ProbeCM93Database() {
    m_setup->IdentifyMediaAt(m_found.location, [this] { return Terminated(); });
}

void ChartUpdateMonitorThread::CheckCM93Database() {
    const SetupManager::CurrentDatabase& db = m_setup->current;
    m_found.database = db.found ? db.name : std::string();
    // Other statuses leave the description empty, so the database name set above is not offered;
    // AIO updates found later replace it with "AIO".
    if (db.status == 1 || db.status == 3) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "New issue [%d]", static_cast<int>(db.edition));
        m_found.description = buf;
    }
}

void ChartUpdateMonitorThread::CheckS63ExchangeSet() {
    S63_CD& medium = m_manager.loadedMedium;
    if (ReadMediaContents(medium, m_found.location, false, false, false) < 0) return;
    m_found.database = "(S63-" + medium.DataServer + ")";
    if (medium.SignatureFileMissing && medium.Confidence < 1) return;
    DatabaseStateMap installed;
    if (m_manager.ReadDatabaseContents(m_found.database, installed) < 0) return;
    int added = 0, updated = 0;
    CountS63Cells(medium.Cells, installed, added, updated);
    if (std::string text = countsText(added, updated); !text.empty()) m_found.description = text;
}

// Counts files, not cells: a cell that is not installed and comes as .000, .001 and .002 adds
// three to the new ones. The map yields names in order, so a cancellation meets the lower-numbered
// files of its cell first and can take them back.
void ChartUpdateMonitorThread::CountS63Cells(const std::map<std::string, S63_Cell>& cells, const DatabaseStateMap& installed, int& addedCount,
                                             int& updatedCount) {
    std::vector<std::string> added, updated;   // file names
    for (const auto& [file, cell] : cells) {
        const std::string name = stem(file);
        const auto it = installed.find(name);
        const S57_VerifyData* s = it == installed.end() ? nullptr : &it->second;
        if (cell.Edition != 0) {
            if (!s) {
                added.push_back(file);
            } else if (cell.Update > 0 && extension(file) == "000") {
                // A re-issue: against the base cell installed.
                if (cell.Edition > s->BaseEdition || (cell.Edition == s->BaseEdition && cell.Update > s->BaseUpdate)) updated.push_back(file);
            } else {
                // An installed cell with a later issue or update date is not counted, whatever the
                // edition numbers say; a date missing on the medium skips its test.
                if (!cell.IssueDateMissing && s->IssueDate > cell.IssueDate) continue;
                if (!cell.UpdateDateMissing && s->UpdateDate > cell.UpdateDate) continue;
                // Edition ranks before update: against installed 4/7, a medium's 5/0 and 4/8 count
                // and 4/7 does not.
                if (cell.Edition > s->Edition || (cell.Edition == s->Edition && cell.Update > s->Update)) updated.push_back(file);
            }
        } else if (s) {
            updated.push_back(file);
        } else {
            // A cancellation of a cell not installed takes back what the medium offered of it.
            const auto same = [&](const std::string& f) { return stem(f) == name; };
            added.erase(std::remove_if(added.begin(), added.end(), same), added.end());
            updated.erase(std::remove_if(updated.begin(), updated.end(), same), updated.end());
        }
    }
    addedCount = static_cast<int>(added.size());
    updatedCount = static_cast<int>(updated.size());
}

void ChartUpdateMonitorThread::CheckMultiVolumeMedia() {
    S63_MediaListing& listing = m_manager.listing;
    if (listing.Read(m_found.location, true, false) < 0 || !listing.ListingRead) return;
    m_found.database = "(S63-" + listing.DataServer + ")";
    DatabaseStateMap installed;
    if (m_manager.ReadDatabaseContents(m_found.database, installed) < 0) return;
    int added = 0, updated = 0, cancelled = 0;
    if (!listing.CountProductUpdates(added, updated, cancelled, installed)) return;
    // Cancellations are reported as updates: 1 new, 2 updated and 1 cancelled give "1 new, 3
    // updated cells".
    if (std::string text = countsText(added, updated + cancelled); !text.empty()) m_found.description = text;
}

bool ChartUpdateMonitorThread::CheckAioUpdates(const std::string& location) {
    if (!m_davodoReady) return false;
    S63_CD& medium = m_manager.loadedMedium;
    // Reuses the medium object an S-63 check may have filled; that check has already put its
    // counts into m_found.
    if (ReadMediaContents(medium, location, false, true, false) < 0 || !medium.Aio) return false;
    if (medium.SignatureFileMissing && medium.Confidence < 1) return false;
    int added = 0, updated = 0;
    for (const auto& [file, cell] : medium.Cells) {
        const auto it = m_aioCells.find(stem(file));
        if (it == m_aioCells.end()) {
            ++added;
        } else if (cell.Edition == 0) {
            ++updated;
        } else if (cell.Update > 0 && extension(file) == "000") {
            // Unlike in CountS63Cells, a re-issue counts here without being compared with the
            // installed base, and dates play no part.
            ++updated;
        } else if (cell.Edition > it->second.Edition || (cell.Edition == it->second.Edition && cell.Update > it->second.Update)) {
            ++updated;
        }
    }
    if (added == 0 && updated == 0) return false;
    // After a find at the first location the text becomes, say, "3 new cells, AIO updates", and
    // the database stays that of the first.
    if (!m_found.description.empty()) {
        m_found.description += ", AIO updates";
    } else {
        m_found.description += "Updates";
        m_found.database = "AIO";
    }
    return true;
}

}  // namespace orveld
