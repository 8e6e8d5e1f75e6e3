// S57Importer: the chart loader's wrapper around the chart engine's import engine (chartengine::
// CatalogueManager). It prepares the engine, imports one prepared exchange set (one cell, or an exchange-set
// folder) into a named chart database, turns the engine's events into progress lines, log lines and the
// per-file notes "<database folder>/<first 8 characters of the file>.LLL", puts the engine's error listings
// to the user (Continue, Skip, Stop), estimates the time a finalization has left, finalizes, and marks a
// database whose load is not finalized yet with "pradu-updating.dat" (its first line the database name).
//
// Events of the engine (dispatch id, arguments): 1 (text) and 3 (text) accepted; 2 (file, base path,
// VT_I4 result) a file's result; 4 (stage text); 5 (VT_I4 kind, file, text, VT_BYREF|VT_I4 answer)
// a file starts (kind 1), an error listing (2, 8) or a finalization percentage (32, 64). Without an
// importer (after Disconnect) events are accepted and ignored; without arguments the answer is
// DISP_E_PARAMNOTFOUND, wrong argument types of events 1 to 4 give DISP_E_TYPEMISMATCH, other numbers
// DISP_E_MEMBERNOTFOUND.
//
// Thread safety: one loader thread drives it at a time (LoaderBusy); Abort, and reading importing, from the
// main thread. Events arrive on the loader thread inside the engine's calls.
//
// Example:
//   S57Importer importer;
//   importer.BindLoadThread(thread);
//   importer.BeginLoading();
//   if (importer.ImportExchangeSet(tempFolder, "(S57 Harbour)", "AA500006", databaseFolder, checkCode)) ...
//   importer.FinalizeDatabase("(S57 Harbour)", databaseFolder, false);
#pragma once

#include "chartprogram/common/LoadThreadHost.h"
#include "platform/chartengine/CatalogueManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orveld {

class S57Importer {
public:
    // The engine's event sink; its back pointer is cleared by Disconnect, after which events are ignored.
    class Cm93v3CatManagerSink : public chartengine::CatalogueManagerEvents {
    public:
        explicit Cm93v3CatManagerSink(S57Importer* importer) : m_importer(importer) {}
        com::HRESULT Invoke(std::int32_t dispId, std::vector<com::Variant>& args) override { return DispatchEvent(dispId, args); }
        com::HRESULT DispatchEvent(std::int32_t event, std::vector<com::Variant>& args);
        void Detach() { m_importer.store(nullptr); }
        void Attach(S57Importer* importer) { m_importer.store(importer); }
        std::uint32_t cookie = 0;

    private:
        std::atomic<S57Importer*> m_importer;
    };

    S57Importer();
    ~S57Importer();
    S57Importer(const S57Importer&) = delete;
    S57Importer& operator=(const S57Importer&) = delete;

    // 0 connected (also when already connected); the failing call's negative result otherwise.
    com::HRESULT Connect();
    void Disconnect();
    // At the start of every load: the marker is to be written; the second interface's preparation.
    com::HRESULT BeginLoading();
    // True when imported, or when the user skipped the file; false otherwise (with the reason reported).
    bool ImportExchangeSet(const std::string& folder, const std::string& database, const std::string& cell,
                           const std::string& databaseFolder, std::int32_t status);
    bool Abort();
    com::HRESULT FinalizeDatabase(const std::string& database, const std::string& databaseFolder, bool full);
    com::HRESULT SetDatabaseProperties(const std::string& database);
    // folder ends with a path separator; ENC_ROOT is tried below it. True when a catalogue was found (the
    // folder then names its folder, which becomes the exchange-set root); false leaves the folder as it was.
    bool FindCatalogue(std::string& folder);
    // 1 Continue, 2 Skip, 3 Stop: through the bound thread, else the error report form, else 1.
    int AskUser(const std::string& text, const std::string& cell);
    // A system-modal box "Orveld Chart Loading" (on the main thread through a bound thread).
    void ShowError(const std::string& text);
    void WriteLogFile(const std::string& text, bool stamped, bool indented);
    void ShowProgressLine(const std::string& text, bool stamped, bool keep);
    void AppendProgressLine(const std::string& text);
    // Binds thread and the three hooks to a loader thread; null unbinds them.
    void BindLoadThread(LoadThreadHost* loadThread);

    // The events' handlers.
    void OnFileImported(const std::string& basePath, std::int32_t result);
    void OnImportStage(const std::string& stage);
    void OnImportMessage(std::int32_t kind, const std::string& file, const std::string& text, std::int32_t& answer);

    chartengine::CatalogueManagerPtr engine;
    chartengine::CatalogueManagerLoading* engineLoading = nullptr;   // the engine's second interface, or null
    bool connected = false;
    std::atomic<bool> importing{false};
    bool newDatabase = false;
    std::string databaseName;
    std::string databaseFolder;    // ends with a path separator
    std::string exchangeSetRoot;
    std::string cellName;
    bool ignoreErrors = false;
    bool fileSkipped = false;
    bool markerPending = false;
    double finalizationStartTime = -1.0;
    std::int32_t finalizationStartPercentage = -1;
    std::int32_t cellStatus = 0;   // 2: a cell cancellation update
    LoadThreadHost* thread = nullptr;
    LoadThreadHooks hooks;   // log-file, progress-line and progress-append hooks
    std::unique_ptr<Cm93v3CatManagerSink> sink;
    // The finalization's last report, as the loader's progress block shows it: "Finalizing import..." at
    // finalizePercent of 100, with finalizeDetail below.
    std::int32_t finalizePercent = 0;
    std::string finalizeDetail;
};

// The one importer of the program while the loader window holds it (null otherwise); tests set and reset it.
[[nodiscard]] S57Importer* s57Importer();
void setS57Importer(S57Importer* importer);

}  // namespace orveld
