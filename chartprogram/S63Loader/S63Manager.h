// The chart loader's import manager: the one object that holds what reading chart media and importing
// their cells have in common. Most of its operations live in the units that own the work (certificate
// store, catalogue, media readers, import); this class holds their shared state, the media-kind
// tests, which look only at the names of files and folders, the installed-cell state of a chart database
// (DatabaseContents.cpp: "S63SYS/<name without its parentheses> contents.csv" and the chart engine), the
// database files it works on directly (VerifierTools.h) and its three report hooks, bound to the running
// loader thread during a load and skipped while unbound.
//
// Media kinds (a file named at the root or in ENC_ROOT may lie in the folder itself or in its ENC_ROOT
// sub-folder; names are found in any letter case):
//   AIO exchange set      SERIAL.AIO and CATALOG.031, or loose AIO cells
//   S-63 exchange set     SERIAL.ENC and CATALOG.031
//   multi-volume medium   MEDIA.TXT at the root
//   NavStick              an S-63 exchange set with INFO/DAVODO/OpArea.GML and INFO/DAVODO/InternalDB/
//                         ENCSync.db3 or NavSync.db3
//   Nautisk delivery      an S-63 exchange set with the folder INFO/NAUTISK holding at least one sub-folder
//                         (the delivery's content folders)
//   plain S-57 data       a catalogue, or loose cell files among the folder's first 51 files (name order)
//
// Thread safety: no lock. The loader window reads media on the main thread while no loader thread runs;
// during a load only the load thread touches the import members.
//
// Example:
//   S63Manager manager;
//   LoadCertificate(manager, "IHO");                 // the Scheme Administrator's certificate, index 0
//   if (manager.IsS63ExchangeSet(folder)) ...
#pragma once

#include "chartprogram/S63Loader/BaseMedia.h"
#include "chartprogram/S63Loader/MediaListing.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Records.h"
#include "chartprogram/common/LoadThreadHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orveld {

// Installed cells of a chart database by cell name (byte order).
using DatabaseStateMap = std::map<std::string, S57_VerifyData>;

class S63Manager {
public:
    // Every member empty; loadedMedium and listing cleared and pointing back to this manager.
    S63Manager();
    // Puts the standard verifier back when the quick one is in place and the standard one was saved, and
    // removes the manager's own temporary folder.
    ~S63Manager();
    S63Manager(const S63Manager&) = delete;
    S63Manager& operator=(const S63Manager&) = delete;

    DatabaseStateMap databaseState;          // installed cells of the target database
    std::vector<S63_Cell*> loadingQueue;     // cell files still to be prepared (records of loadedMedium.Cells)
    std::size_t queuePosition = 0;           // index in loadingQueue of the next entry to prepare
    std::array<DirectoryListFont, 3> directoryListFonts;   // the directory-list control's fonts
    S63_CD loadedMedium;                     // the medium read last
    S63_MediaListing listing;                // the multi-volume listing read last
    S63_Cell currentCell;                    // copy of the cell file being prepared
    S57_VerifyData currentCellHeader;        // header of the cell file prepared last
    S57_VerifyData lastLoadedCellHeader;     // header of the last file loaded in this load
    bool ownSequenceCheck = false;           // the quick verifier is in place: our own sequencing check runs
    std::string tempFolder;                  // folder of the temporary one-cell exchange set
    std::string databaseName;                // target chart database, e.g. "(S63-GB)"
    std::string plainTargetDatabase;         // the database the user chose for plain S-57 imports
    std::string databaseFolder;              // its folder, with a trailing backslash
    std::string importDescription;           // one line describing the medium being imported
    // Installed certificates, the Scheme Administrator's ("IHO") first once loaded.
    std::vector<S63_PublicKey> certificates;
    S63_BaseListing installedBases;          // installed base media (S63SYS/bases.dat)
    // The destructor puts the standard verifier back (the loader's manager); a private manager that only
    // reads media (the update monitor's) clears it, so that its end leaves the loader's verifier alone.
    bool restoresVerifier = true;
    LoadThreadHost* loadThread = nullptr;    // the thread running the current load; null outside a load
    // Days the import error report waited for the operator. The cell timing leaves out what was added since
    // the previous cell (waitingTimeTimed is the part it has left out already), so a long look at the report
    // does not swell the remaining-time estimate. Written while the load thread waits for the report.
    double waitingTime = 0;
    double waitingTimeTimed = 0;
    LoadThreadHooks hooks;                   // progress-line, log-file and progress-append hooks

    // Start-up after construction: the directory-list fonts, the installed base media, and the quick
    // verifier put in place when it is available but not in place. 0; LoadBaseMedia's negative result;
    // -3 exception.
    int Initialize();

    // --- Installed base media (S63SYS/bases.dat; the folder is not made here) ---------------------------
    // Reads installedBases, creating an empty bases.dat first when there is none: 0; -11 no S63SYS folder;
    // -57 bases.dat cannot be made or read; the code of the first bad line; -3.
    int LoadBaseMedia();
    // Writes installedBases over bases.dat: 0; -11; -57; -3.
    int SaveBaseMedia();
    // Records a BASE medium (kind "B") or base volume ("M") installed completely: -1 not a valid entry;
    // 4 a later issue of the same key is recorded already (nothing changes); else SaveBaseMedia's result
    // after the entry replaced the one under its key. -3 exception.
    int RegisterBaseMedia(const S63_BaseEntry& entry);
    // True when no base medium the medium (or listing) requires is missing among installedBases; missing
    // gets the titles of those missing whose kind and volume ("B2") are in volumes.
    bool MissingBaseMediaForMedium(const S63_CD& medium, std::vector<std::string>& missing,
                                   const std::set<std::string>& volumes) const;
    bool MissingBaseMediaForListing(const S63_MediaListing& mediaListing, std::vector<std::string>& missing,
                                    const std::set<std::string>& volumes) const;

    // --- The medium read last (MediaDescription.cpp) --------------------------------------------------
    // Appends the opening lines of an import: what is imported, then "Media contains %d cells and %d
    // updates" where the medium's kind has one; nothing without a read listing or authenticated medium.
    void DescribeMedia(std::vector<std::string>& lines) const;
    // The cells INFO/PRODUCTS.TXT lists as cancelled and replaced, with their replacements joined by ", ",
    // and the base media (two-character medium ids) its products rest on. 0 some cancelled; 4 none, or no
    // medium; the product list's negative code; -3.
    int ReadCancelledCells(std::vector<std::string>& cancelled, std::vector<std::string>& replacements,
                           std::set<std::string>& baseMedia) const;

    // Binds loadThread and the three hooks to a loader thread; null unbinds them.
    void BindLoadThread(LoadThreadHost* thread);
    // The hooks: each does nothing while unbound.
    void ShowProgressLine(const std::string& text, bool stamped, bool keep);
    void WriteLogFile(const std::string& text, bool stamped, bool indented);
    void AppendProgressLine(const std::string& text);

    // Makes a private temporary folder (mode 0700) for the one-cell exchange sets and takes it as
    // tempFolder; only such a folder is ever removed by the manager. -40 when it cannot be made.
    int MakeTempFolder();
    [[nodiscard]] bool OwnsTempFolder() const;

    // --- Installed-cell state of a chart database ------------------------------------------------------
    // The state file S63SYS/<name without its first and last character> contents.csv of the program folder:
    // 0 (also header only, and when the chart engine does not know the database); -64 the name is not
    // "(...)" or holds a path separator, ".." or a control character, no such file, or the engine's database
    // object cannot be created; -57 unreadable or a wrong header; ParseContentsLine's result for the first
    // bad line (the cells before it stay); -3 exception.
    int ReadDatabaseContents(const std::string& name, DatabaseStateMap& state);
    // Writes the state file by a temporary file and a rename: 0; -64 bad name; -12 not written (the old
    // file stays); -3 exception.
    int SaveDatabaseContents(const std::string& name, const DatabaseStateMap& state);
    // Fills the map from the chart engine, reporting progress every 10 cells to thread when given: 0 (also
    // when the database cannot be opened); -41 the engine's database object cannot be created; -3 exception.
    int RefreshDatabaseState(const std::string& name, DatabaseStateMap& state, LoadThreadHost* thread);
    // Removes a cell from the state file of an "(S63..." database: 0 done or not held; -1 empty names or not
    // an "(S63..." name longer than four characters; else the read's or the save's result; -3 exception.
    int DeleteCellFromDatabase(const std::string& databaseName, const std::string& cellName);

    // --- Database files (VerifierTools.cpp) -----------------------------------------------------------
    // The chart database whose load was interrupted (its folder holds the marker "pradu-updating.dat" naming
    // it): 0 searched; -1 no databases; -15 the database administration cannot be created; -3 exception.
    // The outputs are always written.
    int FindUnfinalizedDatabase(bool& found, std::string& name, std::string& folder);
    // The plain S-57 databases ("(S57 Harbour)" listed as "Harbour"): 0; -2 no list; -1 no databases; -15;
    // -3 exception.
    int ListS57Databases(std::vector<std::string>* names);
    // Removes cells with their manual updates, compiled files, load logs and registered updates from a
    // database of the chart area; finalizes it after when finalize is set. 0 (also when an engine step
    // fails); -2 empty database name or list; -3 exception.
    int RemoveCellFiles(const std::string& database, const std::vector<std::string>& cells, bool& finalize);
    // Hands the three fonts to the control (third, second, first): true when it took them.
    bool ApplyDirectoryListColours(DirectoryListAppearance* control);
    // Hands the first 20 colours to the control; nothing with fewer colours or no control.
    void PassPaletteToDirectoryList(DirectoryListAppearance* control, const std::vector<std::uint32_t>& colours);

    [[nodiscard]] bool IsAioMedia(const std::string& folder) const;
    [[nodiscard]] bool IsS63ExchangeSet(const std::string& folder) const;
    [[nodiscard]] bool IsMultiVolumeMedia(const std::string& folder) const;
    [[nodiscard]] bool IsNavStickMedia(const std::string& folder) const;
    [[nodiscard]] bool IsNautiskMedia(const std::string& folder) const;
    // Without aioCells: an exchange set, or loose S-57 cell files and no AIO cell or signature file. With
    // aioCells: loose AIO cell files and no signature file.
    [[nodiscard]] bool HoldsChartData(const std::string& folder, bool aioCells) const;

private:
    std::string m_ownTempFolder;   // the folder MakeTempFolder made
};

// The checks before an exchange set is imported tell their findings in these texts.
// The notice of cells a product list cancels, with their replacements (one entry each); "" when none.
[[nodiscard]] std::string CancelledCellsNotice(const std::vector<std::string>& cancelled, const std::vector<std::string>& replacements);
// The text about BASE media not yet installed, before its closing "\nContinue anyway?"; "" when none is
// missing. incompatible: the installed products come from the same data server (another exchange set).
[[nodiscard]] std::string MissingBaseMediaText(const std::vector<std::string>& missing, bool incompatible);
// The text's lines (detail::splitTextLines: a line end at the very end adds no empty line).
[[nodiscard]] std::vector<std::string> TextLines(const std::string& text);

// The one manager of the program while the loader window holds it (null otherwise); tests set and reset it.
[[nodiscard]] S63Manager* s63Manager();
void setS63Manager(S63Manager* manager);

}  // namespace orveld
