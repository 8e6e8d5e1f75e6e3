// CatalogueManager: the chart engine's import engine. It imports S-57 exchange sets into a named chart
// database of the chart area, verifies and compiles each cell file, and finalizes a database after a load,
// reporting through the events of an advised sink (CatalogueManagerEvents, dispatch ids below).
//
// A database named by OpenDatabase that is not installed yet is created at
// "<IHOGeoDatabasesPath><name>/" and registered in the database list. Its folder holds the database file,
// the catalogue "CM93_3.CAT" (the compiled cells, rewritten by SaveCatalogue and finalization) and
// "Updates/Registered/", which keeps every file each cell was made from (its base file and its updates).
//
// ImportFolder takes the files of the folder with a three-digit extension in name order. Per file:
//   event 5 kind 1 (a file starts), event 4 "Verifying <file>", the checks, event 4 "Compiling <file>",
//   the import in one transaction, event 2 (file, "<database folder>/<first 8 characters>", result).
// The checks follow the "Verifier" of the engine's installation: a verifier file under 80000 bytes is the
// quick one (the file reads as S-57 and follows the registered cell); otherwise, or without one, the
// standard S-58 checks run too (detail/ImportChecks.h). Their findings come as event 5 kind 2 (kind 8 for
// a failed compilation) with the text "Loading chart <file>" and "Error: ..." / "Warning: ..." lines, and
// an answer the sink may change: 0 go on, 1 skip the file, 2 stop. The engine proposes 0 for a loadable
// file, 1 for one it cannot load (unreadable, another product, out of sequence, no base) and 2 when the
// database cannot be written. Going on loads a loadable file (result kImportedErrors|kImportedLoaded after
// errors, kImportedWarnings|kImportedLoaded after warnings, 0 without findings) and passes an unloadable
// one as skipped (kImportedSkipped); skipping does the same and makes ImportFolder answer E_INVALIDARG, as
// stopping does at once. Findings are logged to "s573ver.log" beside the verifier, compilations to
// "cm933cmp.log" beside the "Converter".
//
// An update n is applied by reading the registered base and updates 1..n together and joins the registered
// files only once its transaction has committed; it must carry the update number after the cell's last
// and the base's edition. A new edition or a re-issue replaces the cell and its registered files; an update
// of edition 0 removes the cell.
//
// Abort (from any thread) stops an import at the next object: the transaction is rolled back and
// ImportFolder answers E_CANCELLED. Without the engine's "Enum" registry values ImportFolder answers
// E_REGISTRY_CANTREAD. Finalization checks the integrity of the database and of each cell imported since
// the last finalization (event 5 kind 32, kind 64 when full, with its percentage as text), analyses the
// tables and folds the journal into the file; a full finalization also compacts the file.
//
// Date, text "ID" and the numbered properties are only stored.
//
// Thread safety: one import at a time, on any thread; Abort from any other thread. Events are raised on
// the importing thread, inside the call.
//
// Example:
//   auto engine = EngineFactory::CreateCatalogueManager();
//   std::uint32_t cookie = 0;
//   engine->Advise(&sink, cookie);
//   if (engine->OpenDatabase("(S57 Harbour)") == S_OK) engine->ImportFolder("/media/ENC_ROOT");
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::os {
class Registry;
}

namespace orveld::chartengine {

// Dispatch ids of the events.
inline constexpr std::int32_t kCatalogueEventImportBegins = 1;   // (folder)
inline constexpr std::int32_t kCatalogueEventFileImported = 2;   // (file, base path, VT_I4 result)
inline constexpr std::int32_t kCatalogueEventImportEnds = 3;     // (folder)
inline constexpr std::int32_t kCatalogueEventStage = 4;          // (stage text)
inline constexpr std::int32_t kCatalogueEventMessage = 5;        // (VT_I4 kind, file, text, VT_BYREF|VT_I4 answer)

// Kinds of event 5.
inline constexpr std::int32_t kMessageFileStarts = 1;
inline constexpr std::int32_t kMessageVerifyFindings = 2;
inline constexpr std::int32_t kMessageCompileFindings = 8;
inline constexpr std::int32_t kMessageFinalizeProgress = 32;
inline constexpr std::int32_t kMessageFullFinalizeProgress = 64;

// Answers of event 5 kinds 2 and 8.
inline constexpr std::int32_t kAnswerContinue = 0;
inline constexpr std::int32_t kAnswerSkip = 1;
inline constexpr std::int32_t kAnswerStop = 2;

// Flags of event 2's result (its high byte); 0 is a clean load.
inline constexpr std::uint32_t kImportedSkipped = 0x10000000u;
inline constexpr std::uint32_t kImportedLoaded = 0x20000000u;
inline constexpr std::uint32_t kImportedWarnings = 0x40000000u;
inline constexpr std::uint32_t kImportedErrors = 0x80000000u;

// The database's catalogue file and the folder of its registered cell files.
inline constexpr const char* kCatalogueFileName = "CM93_3.CAT";
inline constexpr const char* kRegisteredFolder = "Updates/Registered";
// A verifier file smaller than this is the quick verifier.
inline constexpr std::uintmax_t kQuickVerifierLimit = 80000;

// The event interface; args in dispatch order.
class CatalogueManagerEvents {
public:
    virtual ~CatalogueManagerEvents() = default;
    virtual com::HRESULT Invoke(std::int32_t dispId, std::vector<com::Variant>& args) = 0;
};

// The engine's second interface: preparing a load, importing and finalizing the open database.
class CatalogueManagerLoading {
public:
    virtual ~CatalogueManagerLoading() = default;
    virtual com::HRESULT PrepareLoading() = 0;
    virtual com::HRESULT ImportFolder(const std::string& folder) = 0;
    virtual com::HRESULT Finalize(bool full, bool fullAgain) = 0;
};

class CatalogueManager : public com::RefCounted, public CatalogueManagerLoading {
public:
    // The machine registry store of the program folder.
    CatalogueManager();
    explicit CatalogueManager(os::Registry& registry);
    ~CatalogueManager() override;

    // Opens the named database, creating and registering it when it is not installed. E_INVALIDARG for a
    // name that cannot stand as a folder (IsValidDatabaseName), E_FAIL when it cannot be opened.
    com::HRESULT OpenDatabase(std::string_view name);
    com::HRESULT SetDate(double oleDate);
    com::HRESULT SetText(std::string_view text);
    com::HRESULT SetProperty(std::int32_t number, const com::Variant& value);
    // E_UNEXPECTED without an open database.
    com::HRESULT ImportFolder(const std::string& folder) override;
    com::HRESULT Abort();
    // Opens the database and finalizes it (not fully).
    com::HRESULT FinalizeDatabase(std::string_view name);

    // The catalogue of a database folder ("<folder>/CM93_3.CAT"): opens the database of that folder;
    // RemoveCellFile takes the compiled cell "<cell>.C00" out of it (flags are the engine's and not used);
    // SaveCatalogue rewrites the catalogue file.
    com::HRESULT OpenCatalogue(const std::string& catalogueFile);
    com::HRESULT RemoveCellFile(std::string_view fileName, std::int32_t flags);
    com::HRESULT SaveCatalogue();

    // The second interface; null when the test hook refuses it.
    [[nodiscard]] CatalogueManagerLoading* QueryLoading();
    com::HRESULT PrepareLoading() override;
    com::HRESULT Finalize(bool full, bool fullAgain) override;

    // Connection of event sinks (not owned). E_FAIL when the test hook refuses the connection,
    // E_INVALIDARG for an unknown cookie.
    com::HRESULT Advise(CatalogueManagerEvents* sink, std::uint32_t& cookie);
    com::HRESULT Unadvise(std::uint32_t cookie);

    // What was stored.
    [[nodiscard]] double Date() const;
    [[nodiscard]] std::string Text() const;
    [[nodiscard]] std::map<std::int32_t, com::Variant> Properties() const;
    // The open database (null before OpenDatabase).
    [[nodiscard]] ChartDatabasePtr Database() const;
    [[nodiscard]] std::string LastError() const;

private:
    struct FileResult;
    com::HRESULT importFile(const std::filesystem::path& file, bool standard, bool& skipped);
    com::HRESULT finalizeOpen(bool full);
    com::HRESULT raise(std::int32_t dispId, std::vector<com::Variant> args);
    std::int32_t ask(std::int32_t kind, const std::string& file, const std::string& text, std::int32_t proposed);
    void appendLog(std::string_view toolValue, const char* logName, const std::string& text) const;
    bool writeCatalogue(std::string* error) const;
    [[nodiscard]] bool standardVerifier() const;

    os::Registry& m_registry;
    std::atomic<bool> m_abort{false};
    mutable std::mutex m_mutex;   // guards the stored values, the sinks and the database pointer
    double m_date = 0;
    std::string m_text;
    std::map<std::int32_t, com::Variant> m_properties;
    std::map<std::uint32_t, CatalogueManagerEvents*> m_sinks;
    std::uint32_t m_nextCookie = 1;
    ChartDatabasePtr m_database;
    std::string m_lastError;
};

using CatalogueManagerPtr = com::ComPtr<CatalogueManager>;

}  // namespace orveld::chartengine
