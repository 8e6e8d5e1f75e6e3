/*
 * Turns a medium that has been read into the manager's loading queue; the cells themselves are not
 * loaded here. Both imports clear the previous queue, set the target database and its folders,
 * obtain the installed state and queue the cells that a rule finds newer than it. The S-63 import
 * can run volume by volume: the first call asks the user, reads the state and sets the totals, and
 * calls with continuation set build on these. The queue holds pointers into the medium's Cells, so
 * those records must stay in place until it has been worked off.
 */
#include "chartprogram/S63Loader/MediaImport.h"

#include "chartprogram/S63Loader/Confidence.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdio>
#include <set>

namespace orveld {

namespace {

constexpr const char* kCaption = "Orveld Chart Loading";

// Display only, log only, or both; the helpers are separate because some texts are worded or split
// differently for the two.
void message(S63Manager& m, const std::string& text) { m.ShowProgressLine(text, false, false); }
void logLine(S63Manager& m, const std::string& text) { m.WriteLogFile(text, true, false); }
void both(S63Manager& m, const std::string& text) {
    message(m, text);
    logLine(m, text);
}

// Start of every import: nothing of an earlier load's headers and queue remains.
void resetImportState(S63Manager& m) {
    m.ownSequenceCheck = false;
    m.currentCellHeader = S57_VerifyData{};
    m.lastLoadedCellHeader = S57_VerifyData{};
    // The old pointers refer to a medium's Cells, so they are dropped before ImportS63Media reads
    // such a medium again.
    m.loadingQueue.clear();
    m.queuePosition = 0;
}

// The target's folder: the engine's databases folder (empty: the program folder's Charts) and the name.
void setFolders(S63Manager& m) {
    // Uses databaseName, so the callers set that first.
    const std::string base = chartengine::ChartDatabasesFolderText(os::Registry::machine());
    m.databaseFolder = os::mapPath(base + m.databaseName).string() + "/";
}

// Cuts at the last dot, "AB512345.001" becoming "AB512345". This is the form of the keys in
// databaseState, so a base file and its updates find the same installed record.
std::string cellName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string extensionOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

std::string skippedLine(int n) {
    char text[96];
    std::snprintf(text, sizeof text, "(%d cells have already been installed and have been skipped)", n);
    return text;
}

}  // namespace

namespace {

// The file is newer than the installed state by its dates, edition and update.
bool newerThanInstalled(const S63_Cell& c, const S57_VerifyData* s) {
    // Dates can only reject: an older file is refused even with a higher edition, and a missing
    // date is not compared. Then the edition decides, and the update only within the same edition.
    // With edition 3 update 5 installed, 3/6 and 4/0 pass while 3/5 and 2/9 do not. s must not be
    // null.
    if (!c.IssueDateMissing && s->IssueDate > c.IssueDate) return false;
    if (!c.UpdateDateMissing && s->UpdateDate > c.UpdateDate) return false;
    if (c.Edition < s->Edition) return false;
    if (c.Edition != s->Edition) return true;
    return s->Update < c.Update;
}

// A plain catalogue names no edition: the cell's own header gives it, so that a cell installed in this
// edition and update is not loaded again.
void completeFromHeader(S63_CD& medium, S63_Cell& cell) {
    // Edition -1 means that none is known; cells that have one, or that carry a comment, are left
    // alone.
    if (cell.Edition != -1 || !cell.Comment.empty()) return;
    S57_VerifyData header;
    // With an unreadable header the edition stays -1, and PlainQueueRuleQueues then queues the
    // cell unless its dates are older.
    if (ReadCellDsid(medium, cell.Path, &header) != 0) return;
    cell.Edition = header.Edition;
    if (header.Update >= 0) cell.Update = header.Update;
    TakeHeaderDates(cell, header);
}

}  // namespace

// Decides for one S-63 file; a null s means the cell is not installed, so it is queued.
bool S63QueueRuleQueues(const S63_Cell& c, const S57_VerifyData* s) {
    if (s == nullptr) return true;
    // A .000 file with an update number above 0 is measured against the installed base, not
    // against the updates applied since. With base 2/0 installed and now at update 7, a re-issue
    // 2/5 is queued because 0 < 5, whereas the general rule would refuse it because 7 is not below
    // 5. Dates are not compared here.
    if (c.Update > 0 && extensionOf(c.FileName) == "000") {   // a re-issued base cell
        if (c.Edition < s->BaseEdition) return false;
        if (c.Edition != s->BaseEdition) return true;
        return s->BaseUpdate < c.Update;
    }
    return newerThanInstalled(c, s);
}

bool PlainQueueRuleQueues(const S63_Cell& c, const S57_VerifyData* s) {
    if (s == nullptr) return true;
    if (!c.IssueDateMissing && s->IssueDate > c.IssueDate) return false;
    if (!c.UpdateDateMissing && s->UpdateDate > c.UpdateDate) return false;
    if (c.Edition != -1 && c.Edition < s->Edition) return false;
    if (s->Edition == c.Edition && s->Update >= c.Update) return false;
    return true;
}

// Queues one medium: mediumArg, or the manager's loaded medium when it is null. volumeIndex names
// the listing's volume this medium belongs to. Each call starts with an empty queue, so after a
// continuation it holds that volume's cells alone, while the installed state and the progress
// totals carry over from the first call.
int ImportS63Media(S63Manager& manager, LoadThreadHost* thread, S63_CD* mediumArg, int volumeIndex, bool continuation) {
    try {
        if (manager.loadedMedium.PlainS57) return ImportS57ExchangeSet(manager, thread);
        S63_CD& m = mediumArg != nullptr ? *mediumArg : manager.loadedMedium;
        S63_CD& loaded = manager.loadedMedium;
        S63_MediaListing& listing = manager.listing;

        // A continuation does not read the installed state again further down, so it must keep the
        // map.
        if (!continuation) manager.databaseState.clear();
        resetImportState(manager);

        if (m.NavStick || m.Nautisk) {
            manager.importDescription = std::string(m.NavStick ? "Davodo ENC NavStick (" : "Nautisk Exchange Set (") +
                                        MediaSignerName(m) + " " + m.ExchangeSetType + " CD, Issue: " + m.Issue + ")";
            both(manager, "Starting import of " + manager.importDescription);
            both(manager, "Updating loading queue...");
            // A copy, because the call below is given the medium that owns this string.
            const std::string folder = m.MediaPath;
            // A failure is only reported here; the test for authentication and cells below decides
            // whether the import goes on.
            if (const int r = ReadMediaContents(m, folder, false, false, false); r < 0)
                both(manager, "Error updating loading queue: " + S63ResultText(r));
        } else {
            if (!continuation) {
                bool opening = true;
                if (listing.ListingRead) {
                    int first = -1;
                    for (std::size_t i = 0; i < listing.Volumes.size(); ++i)
                        if (listing.Volumes[i].Selected) {
                            first = static_cast<int>(i);
                            break;
                        }
                    // Opening lines belong to the first selected volume: with volume 0 deselected
                    // and 1 and 2 selected, they appear for volume 1. With none selected, first
                    // stays -1.
                    opening = volumeIndex == first;
                    if (opening) {
                        manager.importDescription = listing.MediumName;
                        both(manager, "Starting import of " + manager.importDescription);
                        both(manager, "(" + listing.Contents + ")");
                    }
                } else {
                    manager.importDescription = MediaSignerName(m) + " " + m.ExchangeSetType + " CD, Issue: " + m.Issue;
                    both(manager, "Starting import of " + manager.importDescription);
                }
                if (opening) {
                    logLine(manager, "Confidence is " + ConfidenceText(m));
                    std::vector<std::string> reasons;
                    DescribeConfidence(m, &reasons);
                    if (!reasons.empty()) {
                        const std::string rule(44, '-');
                        manager.WriteLogFile(rule, false, true);
                        for (const std::string& r : reasons) manager.WriteLogFile(r, false, true);
                        manager.WriteLogFile(rule, false, true);
                    }
                }
            }
            // Runs for continuations too, so each volume gets its own heading. The index is tested
            // for being negative before the cast, which would otherwise turn -1 into a huge
            // number.
            if (listing.ListingRead && volumeIndex >= 0 && static_cast<std::size_t>(volumeIndex) < listing.Volumes.size()) {
                const S63_MediaListingEntry& v = listing.Volumes[static_cast<std::size_t>(volumeIndex)];
                message(manager, "");
                manager.WriteLogFile("", false, false);
                both(manager, "Importing from " + v.Title);
                both(manager, "(" + v.Description + ")");
            }
        }

        // Tested after the rereading above, which can change both values.
        if (!m.Authenticated || m.Cells.empty()) return s63::kNoChartData;

        // The user is asked once per import, before the database name is set or a cell is queued,
        // so a refusal leaves the queue empty.
        if (!continuation && !loaded.NavStick && !loaded.Nautisk) {
            std::vector<std::string> cancelled, replacements;
            std::set<std::string> baseMedia;
            // Has to come before the search for missing bases, which needs the volumes collected
            // in baseMedia.
            const int r = manager.ReadCancelledCells(cancelled, replacements, baseMedia);
            const auto box = [&](const std::string& text, os::MessageButtons buttons) {
                const os::MessageBoxRequest request{text, kCaption, os::MessageIcon::None, buttons, true};
                return manager.loadThread != nullptr ? manager.loadThread->ShowMessageBox(request) : os::showMessageBox(request);
            };
            // An unreadable product list is shown but does not stop the import; only the
            // cancellation notice is dropped.
            if (r < 0) (void)box(S63ResultText(r), os::MessageButtons::Ok);
            const std::string notice = r < 0 ? std::string() : CancelledCellsNotice(cancelled, replacements);
            if (!notice.empty()) (void)box(notice, os::MessageButtons::Ok);

            std::vector<std::string> missing;
            if (listing.ListingRead) (void)manager.MissingBaseMediaForListing(listing, missing, baseMedia);
            else (void)manager.MissingBaseMediaForMedium(loaded, missing, baseMedia);
            const std::string question =
                MissingBaseMediaText(missing, CountMapValuesEqual(manager.installedBases, listing.DataServer) > 0);
            // Any answer other than Yes ends the import.
            if (!question.empty() && box(question + "\nContinue anyway?", os::MessageButtons::YesNo) != os::MessageResult::Yes)
                return s63::kAbortedByUser;
            // Written after the answer, so an import that was refused leaves neither text in the
            // log.
            for (const std::string* text : {&question, &notice})
                for (const std::string& line : TextLines(*text)) both(manager, line);
        }

        // A data server "XX" gives "(S63-XX)". The folders and the choice of state file below both
        // depend on this name.
        manager.databaseName = "(S63-" + m.DataServer + ")";
        if (!manager.OwnsTempFolder()) {
            if (const int r = manager.MakeTempFolder(); r < 0) return r;
        }
        setFolders(manager);

        const int level = AuthenticationLevel(m);
        if (level == 1 || level == 2) {
            message(manager, "The following notice applies for all ENCS in this exchange set: SSE 26-This ENC is not authenticated by "
                             "the IHO acting as the Scheme Administrator");
            logLine(manager, "The following notice applies for all ENCS in this exchange set:");
            logLine(manager, "SSE 26-This ENC is not authenticated by the IHO acting as the Scheme Administrator");
        }

        // The state file is preferred, and the walk over the engine's cells is the fallback for
        // another kind of name or a failed read. For a database unknown to the engine the read
        // succeeds without filling the map, so its cells count as not installed.
        if (!continuation) {
            const std::string& name = manager.databaseName;
            const bool stateFile = name.size() >= 5 && name.compare(0, 4, "(S63") == 0;
            if (!stateFile || manager.ReadDatabaseContents(name, manager.databaseState) < 0)
                (void)manager.RefreshDatabaseState(name, manager.databaseState, thread);
        }

        int fileTotal = static_cast<int>(m.Cells.size());
        // With a listing, the totals of all selected volumes are needed on the first call, because
        // CellsToLoad is not set again later. Volumes of 100 and 40 files with 30 and 10 skipped
        // give 140 - 40 = 100.
        if (!continuation && listing.ListingRead) {
            loaded.SkippedCells = 0;
            fileTotal = 0;
            for (S63_MediaListingEntry& v : listing.Volumes) {
                if (!v.Selected || !v.Medium.Authenticated) continue;
                v.Medium.SkippedCells = 0;
                for (const auto& [file, cell] : v.Medium.Cells) {
                    const auto s = manager.databaseState.find(cellName(file));
                    const bool queue = s == manager.databaseState.end() || newerThanInstalled(cell, &s->second);
                    if (!queue) ++v.Medium.SkippedCells;
                }
                loaded.SkippedCells += v.Medium.SkippedCells;
                fileTotal += static_cast<int>(v.Medium.Cells.size());
            }
        }

        for (auto& [file, cell] : m.Cells) {
            // Counted as skipped in advance and taken back when the file is queued, so no refusing
            // branch needs its own count. With a listing the count was made beforehand.
            if (!listing.ListingRead) ++m.SkippedCells;
            const std::string name = cellName(file);
            const auto s = manager.databaseState.find(name);
            const S57_VerifyData* installed = s == manager.databaseState.end() ? nullptr : &s->second;
            bool queue = false;
            // Edition 0 is a cancellation. It needs its own branch because the edition test of the
            // general rule would rank it below an installed edition and refuse it.
            if (cell.Edition != 0) {
                queue = S63QueueRuleQueues(cell, installed);
            } else if (installed != nullptr) {
                queue = true;   // loading the cancellation removes the cell
            } else {
                // A cancellation of a cell not installed: its files earlier in the queue go too.
                std::erase_if(manager.loadingQueue, [&](const S63_Cell* q) {
                    // Compared without the extension, so base and update files both go. On a
                    // single medium, a base and one update queued before the cancellation leave
                    // three files skipped: the two removed here are counted again and the
                    // cancellation was never taken back.
                    if (q == nullptr || cellName(q->FileName) != name) return false;
                    ++loaded.SkippedCells;
                    return true;
                });
            }
            if (queue) {
                if (!listing.ListingRead) --m.SkippedCells;
                manager.loadingQueue.push_back(&cell);
            }
        }
        manager.queuePosition = 0;
        if (m.SkippedCells != 0) both(manager, skippedLine(m.SkippedCells));

        // Progress figures cover the whole import, so a continuation leaves them running.
        if (!continuation) {
            loaded.CellsToLoad = fileTotal - loaded.SkippedCells;
            loaded.CurrentCell = 1;
            loaded.RemainingTime = 0;
            loaded.AverageCellTime = 0;
            loaded.TimedCells = 0;
        }
        // Set last: resetImportState cleared it, and an early return leaves it false.
        manager.ownSequenceCheck = IsQuickVerifierActive();
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

// Works on the loaded medium in a single pass, without the product list, base-media questions or
// confidence lines of the S-63 import. The installed state comes from the engine's own cells, not
// from a state file.
int ImportS57ExchangeSet(S63Manager& manager, LoadThreadHost* thread) {
    try {
        S63_CD& m = manager.loadedMedium;
        manager.databaseState.clear();
        resetImportState(manager);
        if (!m.Authenticated || m.Cells.empty()) return s63::kNoChartData;
        // The name becomes a folder and an engine key: only a name the engine accepts is used.
        const std::string target = manager.plainTargetDatabase.empty() ? std::string("(S57)") : manager.plainTargetDatabase;
        if (!chartengine::IsValidDatabaseName(target)) return s63::kInvalidArgument;

        manager.importDescription = "S57 cells from " + m.MediaPath + " to database " + target;
        message(manager, "Starting import of " + manager.importDescription);
        logLine(manager, "Starting import of " + manager.importDescription);
        char count[96];
        std::snprintf(count, sizeof count, "Media contains %d cells and %d updates", m.CellCount, m.UpdateCount());
        logLine(manager, count);
        if (m.CataloguePath.empty()) {
            // Without a catalogue the cells' CRC-32 values are unknown: say so rather than load as if checked.
            const std::string note = "No CATALOG.031 on the medium: the CRCs of its cells could not be checked.";
            message(manager, note);
            logLine(manager, note);
        }

        manager.databaseName = target;
        if (!manager.OwnsTempFolder()) {
            if (const int r = manager.MakeTempFolder(); r < 0) return r;
        }
        setFolders(manager);
        (void)manager.RefreshDatabaseState(manager.databaseName, manager.databaseState, thread);

        // SkippedCells includes the deselected cells, and DeselectedCells counts them a second
        // time so that the two reasons can be reported apart.
        m.SkippedCells = 0;
        m.DeselectedCells = 0;
        for (auto& [file, cell] : m.Cells) {
            ++m.SkippedCells;
            if (cell.Deselected) {
                ++m.DeselectedCells;
                continue;
            }
            const auto s = manager.databaseState.find(cellName(file));
            // The header is read only where an installed record exists to compare with; a cell
            // that is not installed is queued whatever its edition, so its file need not be opened
            // for this.
            if (s != manager.databaseState.end()) completeFromHeader(m, cell);
            if (!PlainQueueRuleQueues(cell, s == manager.databaseState.end() ? nullptr : &s->second)) continue;
            --m.SkippedCells;
            manager.loadingQueue.push_back(&cell);
        }
        manager.queuePosition = 0;
        if (m.SkippedCells != 0) {
            // Of 50 files with 8 deselected and 12 already installed, SkippedCells is 20: this
            // gives 12 for the first line, and CellsToLoad below becomes 30.
            const int installed = m.SkippedCells - m.DeselectedCells;
            if (installed > 0) both(manager, skippedLine(installed));
            if (m.DeselectedCells > 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d cells were deselected by the user and have been skipped)", m.DeselectedCells);
                both(manager, text);
            }
        }
        m.CellsToLoad = static_cast<int>(m.Cells.size()) - m.SkippedCells;
        m.CurrentCell = 1;
        m.RemainingTime = 0;
        m.AverageCellTime = 0;
        m.TimedCells = 0;
        manager.ownSequenceCheck = IsQuickVerifierActive();
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
