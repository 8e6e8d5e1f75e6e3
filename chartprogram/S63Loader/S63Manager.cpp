// The import manager as an object: construction, tear-down, the report hooks, its private temporary
// folder, and the program's one instance.
#include "chartprogram/S63Loader/S63Manager.h"

#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/VerifierTools.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace orveld {

namespace fs = std::filesystem;

namespace {
// Only swapping the pointer is atomic; the manager behind it gets no protection from this.
std::atomic<S63Manager*> g_manager{nullptr};
}  // namespace

S63Manager* s63Manager() {
    return g_manager.load();
}

// Ownership stays with the caller, who must keep the object alive while it is set.
void setS63Manager(S63Manager* manager) {
    g_manager.store(manager);
}

S63Manager::S63Manager() {
    // These back pointers stay valid for the manager's lifetime because it can be neither copied
    // nor moved.
    loadedMedium.Manager = this;
    listing.Owner = this;
}

S63Manager::~S63Manager() {
    try {
        if (restoresVerifier && IsQuickVerifierActive() && StandardVerifierSaved()) (void)SetQuickVerifier(false);
        // Checked again here because tempFolder is a public member and may have been pointed
        // elsewhere. The folder is emptied first, as fs::remove deletes a directory only when it
        // is empty.
        if (OwnsTempFolder()) {
            (void)ClearFolder(m_ownTempFolder);
            std::error_code ec;
            fs::remove(m_ownTempFolder, ec);
        }
    } catch (...) {
        // Tear-down never throws; a verifier left in place is put back at the next start.
    }
    // A manager that was never registered must not unset the registered one when it ends.
    if (g_manager.load() == this) g_manager.store(nullptr);
}

void S63Manager::BindLoadThread(LoadThreadHost* thread) {
    loadThread = thread;
    hooks.Bind(thread);
}

void S63Manager::ShowProgressLine(const std::string& text, bool stamped, bool keep) {
    hooks.ShowProgressLine(text, stamped, keep);
}

void S63Manager::WriteLogFile(const std::string& text, bool stamped, bool indented) {
    hooks.WriteLogFile(text, stamped, indented);
}

void S63Manager::AppendProgressLine(const std::string& text) {
    hooks.AppendProgressLine(text);
}

int S63Manager::MakeTempFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "orveld-s63-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (ec || ::mkdtemp(pattern.data()) == nullptr) return s63::kCritical;
    ::chmod(pattern.c_str(), 0700);
    m_ownTempFolder = pattern;
    tempFolder = pattern + "/";
    return s63::kSuccess;
}

bool S63Manager::OwnsTempFolder() const {
    if (m_ownTempFolder.empty()) return false;
    std::string current = tempFolder;
    while (current.size() > 1 && (current.back() == '/' || current.back() == '\\')) current.pop_back();
    std::error_code ec;
    // symlink_status does not follow links, so a link standing in the folder's place is not taken
    // for the manager's own folder.
    const auto status = fs::symlink_status(m_ownTempFolder, ec);
    return current == m_ownTempFolder && fs::is_directory(status) && !fs::is_symlink(status);
}

}  // namespace orveld
