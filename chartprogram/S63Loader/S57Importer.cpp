/*
 * Imports S-57 exchange sets into chart engine databases and reports progress to the log, the
 * progress display and a note file per cell. A load runs from Connect and BeginLoading through one
 * ImportExchangeSet per cell to FinalizeDatabase. While the engine works it raises events; the
 * sink checks their arguments and passes them to the On... handlers, which rely on the cell and
 * folder stored by ImportExchangeSet. The user's decision on findings travels back to the engine
 * through the message's answer argument. A marker file in the database folder shows that data was
 * imported but not yet finalized.
 */
#include "chartprogram/S63Loader/S57Importer.h"

#include "chartprogram/common/LoaderProgress.h"

#include "chartprogram/S63Loader/CellArchive.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/detail/EngineAccess.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// This name is appended directly to the database folder, so that folder must be passed with its
// closing separator.
constexpr const char* kMarkerFile = "pradu-updating.dat";
const std::string kDashes(44, '-');

// The pointer does not own the importer; whoever registers one keeps it alive, and the destructor
// takes it out again.
std::atomic<S57Importer*> g_importer{nullptr};

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which bytes above 0x7F have where char is signed.
bool containsNoCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// Listing lines of the verifier a cell of Norway's producer always carries and that say nothing about it.
bool isInsignificantNorwegianWarning(std::string_view line) {
    return containsNoCase(line, "Error: [LG0101]  meaningless value of 'watlev' in <Underwater/awash rock>") ||
           containsNoCase(line, "Error: [LG0063] (T1553) value of 'scamin' is above compilation scale (object is invisible)");
}

// A listing line as it is logged: without control characters (a line break inside it included).
std::string withoutControls(std::string_view line) {
    // Bytes from 0x80 up are kept, so text in a multi-byte encoding such as UTF-8 stays whole.
    std::string out;
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out += c;
    }
    return out;
}

std::string hex08(std::int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%#08x", static_cast<unsigned>(value));
    return buf;
}

double nowDate() {
    return os::toDateValue(os::clock().nowLocal());
}

// The local date and time as the loader's files show them.
std::string nowText() {
    const os::SystemTime t = os::clock().nowLocal();
    char buf[80];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04u %02u:%02u:%02u", unsigned(t.day), unsigned(t.month), unsigned(t.year),
                  unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
    return buf;
}

// The percentage of a finalization report; 100 for a text that is no whole number of 0 to 100.
std::int32_t percentOf(const std::string& text) {
    // The limit of three digits keeps std::stoi from overflowing. "57" gives 57, while "250", "-5"
    // and an empty text give 100, for which OnImportMessage shows a request to wait instead of an
    // estimate.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 100;
    const int p = std::stoi(text);
    return p > 100 ? 100 : p;
}

void appendToFile(const fs::path& file, const std::string& text) {
    // Binary mode keeps the "\r\n" in the callers' texts as written. If the file cannot be opened,
    // the write does nothing and the import goes on.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << text;
}

}  // namespace

S57Importer* s57Importer() {
    return g_importer.load();
}

void setS57Importer(S57Importer* importer) {
    g_importer.store(importer);
}

S57Importer::S57Importer() = default;

S57Importer::~S57Importer() {
    Disconnect();
    // The registration is cleared only if it is still this object's, so another importer
    // registered meanwhile stays in place.
    if (g_importer.load() == this) g_importer.store(nullptr);
}

// Does nothing when already connected. If the engine refuses the sink, all steps but the creation
// of the sink are undone, so a later call starts afresh and uses the same sink object again.
com::HRESULT S57Importer::Connect() {
    if (connected) return com::S_OK;
    engine = chartengine::EngineFactory::CreateCatalogueManager();
    if (!engine) return com::E_FAIL;
    // The loading interface may be missing. BeginLoading then has nothing to prepare, and import
    // and finalization use the engine's own methods.
    engineLoading = engine->QueryLoading();
    if (!sink) sink = std::make_unique<Cm93v3CatManagerSink>(this);
    sink->Attach(this);
    const com::HRESULT hr = engine->Advise(sink.get(), sink->cookie);
    if (com::failed(hr)) {
        sink->Detach();
        engineLoading = nullptr;
        engine.reset();
        connected = false;
        return hr;
    }
    connected = true;
    return com::S_OK;
}

// The order matters: a running import is told to stop, the sink is unhooked from the engine and
// from this object, and only then are the loading interface and the engine it came from released.
void S57Importer::Disconnect() {
    if (!connected) return;
    if (importing.load() && engine) (void)engine->Abort();
    if (sink) {
        if (engine) (void)engine->Unadvise(sink->cookie);
        // Events the engine still raises find no importer and are ignored.
        sink->Detach();
    }
    engineLoading = nullptr;
    engine.reset();
    connected = false;
}

// Starts a load as a whole, not a single cell: the next import that succeeds will write the marker
// file. Call it after Connect, because without a connection the engine is not prepared and the
// result is still S_OK.
com::HRESULT S57Importer::BeginLoading() {
    markerPending = true;
    return engineLoading ? engineLoading->PrepareLoading() : com::S_OK;
}

// True does not mean that an import was stopped; it is returned without an engine too.
// ImportExchangeSet reports the cancellation when the engine's import returns E_CANCELLED.
bool S57Importer::Abort() {
    if (engine) (void)engine->Abort();
    return true;
}

// While no load thread is bound, questions go to the error report form and error messages to a
// plain message box. Loaded and skipped cells are then not counted.
void S57Importer::BindLoadThread(LoadThreadHost* loadThread) {
    thread = loadThread;
    hooks.Bind(loadThread);
}

void S57Importer::WriteLogFile(const std::string& text, bool stamped, bool indented) {
    hooks.WriteLogFile(text, stamped, indented);
}

void S57Importer::ShowProgressLine(const std::string& text, bool stamped, bool keep) {
    hooks.ShowProgressLine(text, stamped, keep);
}

void S57Importer::AppendProgressLine(const std::string& text) {
    hooks.AppendProgressLine(text);
}

// Without a load thread and without a form there is nobody to ask, and the import continues.
int S57Importer::AskUser(const std::string& text, const std::string& cell) {
    if (thread) return thread->AskUser(text, cell);
    if (ImportErrorReport* form = importErrorReport()) return form->ShowErrorReport(text);
    return kErrorReportContinue;
}

void S57Importer::ShowError(const std::string& text) {
    const os::MessageBoxRequest request{text, "Orveld Chart Loading", os::MessageIcon::Error, os::MessageButtons::Ok, true};
    if (thread) (void)thread->ShowMessageBox(request);
    else (void)os::showMessageBox(request);
}

// The folder must end in a separator, since names are appended to it. If the catalogue lies one
// level down, the caller's folder is changed too: "D:\" becomes "D:\ENC_ROOT\". On failure neither
// the folder nor exchangeSetRoot changes.
bool S57Importer::FindCatalogue(std::string& folder) {
    auto holdsCatalogue = [](const std::string& f) {
        std::error_code ec;
        return fs::is_regular_file(os::mapPath(f + "CATALOG.030"), ec) || fs::is_regular_file(os::mapPath(f + "CATALOG.031"), ec);
    };
    if (!holdsCatalogue(folder)) {
        const std::string below = folder + "ENC_ROOT\\";
        if (!holdsCatalogue(below)) return false;
        folder = below;
    }
    exchangeSetRoot = folder;
    return true;
}

// Stops at the first call that fails and returns its code, leaving the remaining settings unset.
com::HRESULT S57Importer::SetDatabaseProperties(const std::string& database) {
    if (database.empty()) return com::E_INVALIDARG;
    if (!engine) return com::E_UNEXPECTED;
    try {
        com::HRESULT hr = engine->OpenDatabase(database);
        if (com::failed(hr)) return hr;
        // The clock is read once, so both date calls describe the same moment. Multiplying by
        // 86400 turns days into seconds: a fraction of 0.50001 is 43200.864 seconds, which is cut
        // to 43200 and gives 0.5.
        const double now = nowDate();
        // First in whole seconds, as the system-time form carries it, then with the full value.
        if (com::failed(hr = engine->SetDate(std::floor(now * 86400.0) / 86400.0))) return hr;
        if (com::failed(hr = engine->SetDate(now))) return hr;
        if (com::failed(hr = engine->SetText("ID"))) return hr;
        for (const auto& [number, value] : {std::pair{4, 1}, std::pair{5, 3}, std::pair{1, 1}, std::pair{2, 0}, std::pair{8, 1}})
            if (com::failed(hr = engine->SetProperty(number, com::Variant::fromInt32(value)))) return hr;
        return com::S_OK;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

// Imports one cell's folder into the database. True means that the cell was loaded or that the
// user chose to skip it; false ends in a message only after the folder check, as a missing folder
// or empty database name returns silently.
bool S57Importer::ImportExchangeSet(const std::string& folder, const std::string& database, const std::string& cell,
                                    const std::string& dbFolder, std::int32_t status) {
    std::error_code ec;
    if (folder.empty() || database.empty() || !fs::is_directory(os::mapPath(folder), ec)) return false;
    auto admin = chartengine::EngineFactory::CreateDatabaseAdmin();
    if (!admin) {
        ShowProgressLine("Critical Error: Failed to create CD Admin. hr=" + hex08(com::E_FAIL), false, false);
        WriteLogFile("Critical Error: Failed to create CD Admin.", true, false);
        return false;
    }
    cellName = cell;
    databaseName = database;
    databaseFolder = dbFolder;
    exchangeSetRoot = folder;
    cellStatus = status;
    if (com::failed(Connect())) {
        ShowError("ERROR: S63 Import components are not correctly installed.");
        return false;
    }
    // An entry whose name cannot be read matches nothing: the name stays empty or is cleared, and
    // an empty database name was refused above.
    auto namesMatch = [&](std::int32_t index) {
        std::string name;
        try {
            if (admin->GetName(index, name) != com::S_OK) return false;
        } catch (...) {
            name.clear();
        }
        return name == database;
    };
    // The list is searched before the database is opened and filled, because the answer must tell
    // whether the name was there beforehand. Only a database that was not may be removed again
    // below.
    newDatabase = true;
    std::int32_t count = 0;
    if (admin->GetCount(count) != com::S_OK) count = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (namesMatch(i)) newDatabase = false;

    // If the properties cannot be set, no import is tried and this value leads to the message
    // about an unexpected critical error.
    com::HRESULT result = com::E_UNEXPECTED;
    if (com::succeeded(SetDatabaseProperties(database))) {
        // The flag is true only around the import call, so Disconnect knows when there is
        // something to abort. Exceptions are turned into a result here, which makes sure that the
        // flag is reset.
        importing.store(true);
        try {
            result = engineLoading ? engineLoading->ImportFolder(folder) : engine->ImportFolder(folder);
        } catch (...) {
            result = com::E_UNEXPECTED;
        }
        importing.store(false);
    }
    if (newDatabase) {
        // A new database that cannot be opened after the import leaves the list again.
        if (admin->GetCount(count) != com::S_OK) count = 0;
        // The index moves on only past other names. After a removal it stays and the count is read
        // again, so the entry now at that place is examined as well.
        for (std::int32_t i = 0; i < count;) {
            if (!namesMatch(i)) {
                ++i;
                continue;
            }
            // The entry is also kept when no database object can be created, because then nothing
            // shows that the database is unusable.
            if (!detail::createDatabaseObject() || detail::openDatabaseByName(database)) {
                newDatabase = false;
                break;
            }
            (void)admin->Remove(i);
            if (admin->GetCount(count) != com::S_OK) count = 0;
        }
    }
    admin.reset();

    if (com::failed(result)) {
        std::string reason;
        if (result == com::E_UNEXPECTED) {
            reason = "An unexpected critical error occurred in the S57 components.";
        } else if (result == com::E_INVALIDARG && fileSkipped) {
            // The engine reports a skipped file as an invalid argument, and the flag set in
            // OnImportMessage tells the two apart. It is cleared so that the next cell's real
            // failure is not taken for a skip. The marker stays pending, as this cell added
            // nothing to finalize.
            fileSkipped = false;
            return true;
        } else if (result == com::E_INVALIDARG) {
            reason = "Import cancelled due to critical errors in the S57 system components or import data.";
        } else if (result == com::E_CANCELLED) {
            ShowProgressLine("(Loading process aborted by user)...", false, false);
            WriteLogFile("(Loading process aborted by user)", true, false);
            reason = "The operation was cancelled by the user.";
        } else if (result == com::E_REGISTRY_CANTREAD) {
            reason = "The configuration registry key could not be read.";
        } else {
            reason = "Internal error.";
        }
        WriteLogFile("Import aborted, error message: " + reason, true, false);
        ShowProgressLine("Import aborted, error message: " + reason, false, false);
        return false;
    }
    // Written once per load, after the first cell that succeeds. A marker that cannot be written
    // gives only a warning, since the cell is already in the database, and is not tried again for
    // later cells.
    if (markerPending) {
        std::string error;
        if (!os::writeFileAtomically(os::mapPath(dbFolder + kMarkerFile), database + "\r\n", &error))
            WriteLogFile("Warning: the unfinished-load marker of " + database + " could not be written: " + error, true, false);
        markerPending = false;
    }
    return true;
}

com::HRESULT S57Importer::FinalizeDatabase(const std::string& database, const std::string& dbFolder, bool full) {
    if (database.empty()) return com::E_INVALIDARG;
    if (!engine) return com::E_UNEXPECTED;
    // The estimate must start afresh before the engine begins, because progress messages arrive
    // during the call; -1 means that no first percentage has been seen.
    finalizationStartTime = -1.0;
    finalizationStartPercentage = -1;
    com::HRESULT hr = com::E_UNEXPECTED;
    try {
        hr = engineLoading ? engineLoading->Finalize(full, full) : engine->FinalizeDatabase(database);
    } catch (...) {
        return com::E_UNEXPECTED;
    }
    // After a failure the marker stays, so the database still counts as unfinished.
    if (com::failed(hr)) return hr;
    std::error_code ec;
    const fs::path marker = os::mapPath(dbFolder + kMarkerFile);
    // symlink_status looks at the entry itself, so a link with the marker's name is left alone.
    if (fs::is_regular_file(fs::symlink_status(marker, ec))) fs::remove(marker, ec);
    return hr;
}

// Arguments are checked for number and type before they are read, because the text and number
// accessors are dereferenced without a further test. The importer pointer is loaded once, so a
// Detach during the call cannot turn it null between the test and its use.
com::HRESULT S57Importer::Cm93v3CatManagerSink::DispatchEvent(std::int32_t event, std::vector<com::Variant>& args) {
    S57Importer* importer = m_importer.load();
    if (!importer) return com::S_OK;
    if (args.empty()) return com::DISP_E_PARAMNOTFOUND;
    auto strings = [&](std::size_t n) {
        if (args.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (args[i].vt() != com::VT_BSTR) return false;
        return true;
    };
    switch (event) {
    // These two events are only checked for a valid argument; nothing is done with them.
    case chartengine::kCatalogueEventImportBegins:
    case chartengine::kCatalogueEventImportEnds:
        return strings(1) ? com::S_OK : com::DISP_E_TYPEMISMATCH;
    case chartengine::kCatalogueEventStage:
        if (!strings(1)) return com::DISP_E_TYPEMISMATCH;
        importer->OnImportStage(*args[0].text());
        return com::S_OK;
    case chartengine::kCatalogueEventFileImported:
        if (!strings(2) || args.size() < 3 || args[2].vt() != com::VT_I4) return com::DISP_E_TYPEMISMATCH;
        importer->OnFileImported(*args[1].text(), *args[2].toInt32());
        return com::S_OK;
    case chartengine::kCatalogueEventMessage: {
        std::int32_t local = 0;
        // If the engine passes no reference for the answer, the handler writes to a local value
        // and the decision is dropped.
        std::int32_t* answer = args.size() > 3 && args[3].int32Ref() ? args[3].int32Ref() : &local;
        importer->OnImportMessage(args[0].toInt32().value_or(0), args.size() > 1 ? args[1].toString() : std::string(),
                                  args.size() > 2 ? args[2].toString() : std::string(), *answer);
        return com::S_OK;
    }
    default:
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

// The result is read both as a signed number and as a set of flags. Negative means errors, yet the
// cell still counts as loaded; only the skip flag makes it count as not loaded.
void S57Importer::OnFileImported(const std::string& basePath, std::int32_t result) {
    const auto flags = static_cast<std::uint32_t>(result);
    struct Outcome {
        const char* progress;
        const char* note;
        const char* log;
        bool loaded;
    };
    Outcome o{"", "", "", true};
    // The order decides where several cases apply: a negative result with the skip flag set is a
    // skip, and one with the warning flag set is reported as errors.
    if (flags & chartengine::kImportedSkipped) o = {"skipped (See Log)", "NOT loaded", " NOT loaded", false};
    else if (result == 0) o = {"loaded successfully", "Loaded successfully", " loaded successfully", true};
    else if (result < 0) o = {"loaded with ERRORS (See Log)", "Loaded with Errors", " loaded with Errors", true};
    else if (flags & chartengine::kImportedWarnings) o = {"loaded with WARNINGS (See Log)", "Loaded with Warnings", " loaded with Warnings", true};
    else if (flags & chartengine::kImportedLoaded) o = {"loaded successfully", "Loaded successfully", " loaded successfully", true};
    if (*o.progress) AppendProgressLine(o.progress);
    std::error_code ec;
    for (const char* ext : {".L00", ".err"}) {
        const fs::path p = os::mapPath(basePath + ext);
        if (fs::is_regular_file(fs::symlink_status(p, ec))) fs::remove(p, ec);
    }
    if (!o.loaded) {
        if (thread) thread->AddCellNotLoaded(cellName);
    } else if (S63Manager* manager = s63Manager(); manager && thread) {
        thread->AddLoadedCell();
        // The header moves on only for a loaded cell, so after a skipped one it still describes
        // the last cell that was loaded.
        if (manager->ownSequenceCheck) manager->lastLoadedCellHeader = manager->currentCellHeader;
    }
    WriteLogFile(cellName + o.log, true, false);
    std::string note;
    if (cellStatus == 2) note += "INFO: This is a cell cancellation update.\r\n";
    note += std::string(o.note) + "\r\n\r\n";
    appendToFile(os::mapPath(basePath + ".LLL"), note);
}

void S57Importer::OnImportStage(const std::string& stage) {
    const S63Manager* manager = s63Manager();
    // The fragments "verif" and "compi" match in any letter case, so "Verifying" is recognised.
    // The verification stage is shown only when a manager exists and its own sequence check is
    // off.
    if (manager && !manager->ownSequenceCheck && containsNoCase(stage, "verif")) {
        AppendProgressLine("verifying...");
        WriteLogFile(cellName + " S57 Verification", true, false);
    } else if (containsNoCase(stage, "compi")) {
        AppendProgressLine("compiling...");
        WriteLogFile(cellName + " CM93/3 Compilation", true, false);
    }
}

namespace {

// The per-file note of a file the engine names: only its file name counts, so that the note stays in the
// database folder.
std::string noteName(const std::string& file) {
    // "C:\enc\GB100001.000" becomes "GB100001.000", is cut to eight characters and gives
    // "GB100001.LLL". Both slashes separate on every platform.
    const auto slash = file.find_last_of("/\\");
    std::string name = withoutControls(slash == std::string::npos ? file : file.substr(slash + 1)).substr(0, 8);
    if (name == "." || name == "..") name.clear();
    return name + ".LLL";
}

}  // namespace

// Handles a file start, findings and finalization progress; other kinds do nothing. The answer is
// read as well as written: for findings it arrives with the engine's proposal and leaves with the
// decision.
void S57Importer::OnImportMessage(std::int32_t kind, const std::string& file, const std::string& text, std::int32_t& answer) {
    const fs::path note = os::mapPath(databaseFolder + noteName(file));
    if (kind == chartengine::kMessageFileStarts) {
        appendToFile(note, nowText() + " Starting Import for " + cellName + "\r\n");
        return;
    }
    if ((kind == chartengine::kMessageVerifyFindings || kind == chartengine::kMessageCompileFindings) && !text.empty()) {
        WriteLogFile(cellName + " Errors/Warnings:", true, false);
        WriteLogFile(kDashes, false, true);
        const bool suppress = cellName.rfind("NO", 0) == 0;
        std::vector<std::string> kept;
        int suppressed = 0;
        std::size_t start = 0;
        // The comparison includes the end of the text, so a last line without a break is handled
        // too. "a\n" gives "a" and then an empty piece, which is dropped below.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string_view line(text.data() + start, end - start);
            start = end + 1;
            if (line.find("Chart:") != std::string_view::npos || line.find("Loading chart") != std::string_view::npos) continue;
            if (suppress && isInsignificantNorwegianWarning(line)) {
                ++suppressed;
                continue;
            }
            const std::string clean = withoutControls(line);
            if (clean.empty() && line.size() <= 1) continue;   // the break after the last line
            kept.push_back(clean);
            WriteLogFile(clean, false, true);
        }
        const std::string countLine = "(" + std::to_string(suppressed) + " insignificant warnings were supressed)";
        if (suppressed > 0) WriteLogFile(countLine, false, true);
        std::ofstream out(note, std::ios::binary | std::ios::app);
        if (!out) return;
        out << "Import Errors/Warnings:\r\n" << kDashes << "\r\n";
        for (const auto& k : kept) out << k << "\r\n";
        if (suppressed > 0) out << countLine << "\r\n";
        // The findings are flushed before the question, so they can be read in the note file while
        // the user decides.
        out.flush();
        if (!ignoreErrors) {
            // A proposal to stop means that there is no choice, and both buttons are switched off.
            const bool choices = answer != chartengine::kAnswerStop;
            if (thread) thread->EnableErrorReportButtons(choices, choices);
            else if (ImportErrorReport* form = importErrorReport()) form->EnableButtons(choices, choices);
            const int r = AskUser(text, cellName);
            // Any reply other than continue or skip counts as stop.
            answer = r == kErrorReportContinue ? chartengine::kAnswerContinue
                     : r == kErrorReportSkip   ? chartengine::kAnswerSkip
                                               : chartengine::kAnswerStop;
        } else {
            // With errors ignored nobody is asked: a proposed skip is kept, and everything else, a
            // proposed stop included, becomes continue.
            answer = answer == chartengine::kAnswerSkip ? chartengine::kAnswerSkip : chartengine::kAnswerContinue;
        }
        const char* outcome = answer == chartengine::kAnswerContinue ? "(Import of file continued)"
                              : answer == chartengine::kAnswerSkip   ? "(Import of file was skipped)"
                                                                     : "(Import was stopped)";
        if (answer == chartengine::kAnswerSkip) fileSkipped = true;
        WriteLogFile(outcome, false, true);
        out << outcome << "\r\n";
        WriteLogFile(kDashes, false, true);
        out << kDashes << "\r\n";
        return;
    }
    if (kind == chartengine::kMessageFinalizeProgress || kind == chartengine::kMessageFullFinalizeProgress) {
        const std::int32_t p = percentOf(text);
        std::string detail;
        if (p == 100) {
            detail = "Please wait...";
        } else if (finalizationStartPercentage == -1) {
            finalizationStartTime = nowDate();
            finalizationStartPercentage = p;
            detail = "Estimating remaining time...";
        } else if (finalizationStartPercentage < p) {
            // Time used per percent is multiplied by the percent left, counted to 101 so that one
            // more step is allowed for. From 10 to 30 percent in 60 seconds gives 60 / 20 * 71, or
            // 213 seconds, computed in days. The test above also prevents a division by zero;
            // without an advance the detail stays empty.
            detail = FormatRemainingTime((nowDate() - finalizationStartTime) / (p - finalizationStartPercentage) * (101 - p));
        }
        finalizePercent = p;
        finalizeDetail = detail;
        if (S63_ProgressData* progress = loaderProgress()) progress->Set(p, 100, "Finalizing import...", detail);
    }
}

}  // namespace orveld
