// The certificates tab of the chart loader window: the installed certificates with their state, one
// certificate beside its public-key text, trusting, deleting and loading certificates.
#include "chartprogram/chartloader/TCIMainWin.h"

#include "chartprogram/S63Loader/CertificateStore.h"
#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <algorithm>
#include <filesystem>

namespace orveld {

namespace {

namespace fs = std::filesystem;

// The page that publishes the Scheme Administrator's public key.
constexpr const char* kIhoKeyPage = "www.iho.int";

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// bytes above 127 would give where char is signed. The string is taken by value, so the caller's
// text stays as it was.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A store file by name, found whatever its letter case; the upper-case path when none exists.
fs::path storeFile(const std::string& name) {
    // The folder is scanned on each call, so names written in other letter case are found on a
    // case-sensitive file system: "ABC.CRT" finds "abc.crt". If the folder cannot be opened, the
    // loop runs zero times and the upper-case path is returned, so callers always get a path, not
    // a promise that the file exists.
    const fs::path folder = CertificateStoreFolder();
    std::error_code ec;
    const std::string wanted = upper(name);
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (upper(e.path().filename().string()) == wanted) return e.path();
    return folder / wanted;
}

// Writes text as the whole file through a temporary file and a rename, so a marker is never half written.
// The marks are written whole or not at all (temporary file, flushed, renamed over the old mark): a failed
// write leaves the old mark as it was and is reported, never taken for success.
bool writeMark(const fs::path& file, const std::string& text) { return os::writeFileAtomically(file, text); }

// Compares the four key values alone. Name and state flags are left out, so a key read from a
// certificate can equal one read from a text file.
bool sameKey(const S63_PublicKey& a, const S63_PublicKey& b) { return a.p == b.p && a.q == b.q && a.g == b.g && a.y == b.y; }

// The translation of the IHO certificate's read failures into the Scheme Administrator's texts.
int ihoCode(int code) {
    // Serves the displayed text alone: callers decide on the untranslated code. Codes without a
    // case pass through unchanged.
    switch (code) {
    case -23: return -25;
    case -22: return -51;
    case -21: return -24;
    case -47: return -48;
    default: return code;
    }
}

// The certificate's panes or the note asking for a choice, as the current page of their stack: only that
// page gets the stack's size (a page merely shown kept the size it had, and the verdict under the two key
// panes fell below the window).
void showCertificatePage(QWidget* page) {
    // The cast gives null when the parent is not a stack, and the page is then simply shown.
    if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) stack->setCurrentWidget(page);
    else page->show();
}

// A copied file can take over its source's permissions, so one from a read-only medium may arrive
// without write permission, which a later overwrite needs. Only the owner's write bit is added,
// and a failure is ignored because the copy itself has already succeeded.
void clearReadOnly(const fs::path& file) {
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace

void TCIMainWin::TabCertificatesShow() {
    FixedHeight = kLoadHeight;
    SetFixedSize(kWidth, kLoadHeight);
    // Refilled on each showing, so the list reflects the manager's current certificates.
    FillCertificateList();
}

// Rebuilds the list from the manager's certificates and selects the first one that needs
// attention, or else the first row. It must run after any change to that vector, because the rows
// hold indexes into it. Exceptions end here, since they must not travel through Qt's event
// handling.
void TCIMainWin::FillCertificateList() {
    try {
        ListBoxCerts->clear();
        if (m_manager && !m_manager->certificates.empty()) {
            int selected = -1;
            for (std::size_t i = 0; i < m_manager->certificates.size(); ++i) {
                const S63_PublicKey& c = m_manager->certificates[i];
                // Nameless entries get no row, so row number and vector index can differ.
                if (c.name.empty()) continue;
                std::string text = c.name;
                bool marked = true;
                // Errors take precedence over missing trust: a certificate that is both faulty and
                // untrusted shows "(errors)".
                if (!c.valid || !c.loaded) text += " (errors)";
                else if (!c.trusted) text += " (not yet trusted)";
                else marked = false;
                auto* item = new QListWidgetItem(QString::fromStdString(text), ListBoxCerts);
                // The vector index travels with the row. With the names "IHO", "" and "ABC", rows
                // 0 and 1 hold the indexes 0 and 2.
                item->setData(Qt::UserRole, static_cast<int>(i));
                // The item's constructor has already appended it to the list, so its row is
                // count() - 1. Only the first marked row is kept.
                if (marked && selected < 0) selected = ListBoxCerts->count() - 1;
            }
            if (selected < 0 && ListBoxCerts->count() > 0) selected = 0;
            if (selected >= 0) ListBoxCerts->setCurrentRow(selected);
        }
        // Called directly so that an empty list, which selects nothing, also gets the right page
        // and disabled buttons.
        ShowSelectedCertificate();
    } catch (...) {
    }
}

// The buttons follow the state flags in the manager, while both key panes are read afresh from the
// store's files. The panes therefore show what is on disk now, even if it changed after the
// manager loaded the certificate.
void TCIMainWin::ShowSelectedCertificate() {
    try {
        const QListWidgetItem* item = ListBoxCerts->currentItem();
        const int index = item ? item->data(Qt::UserRole).toInt() : -1;
        // The upper bound guards against a row whose index no longer fits the vector. The missing
        // item is tested as well, although it already gives index -1.
        if (!m_manager || item == nullptr || index < 0 || index >= static_cast<int>(m_manager->certificates.size())) {
            showCertificatePage(LabelCertNoSel);
            ButtonCertTrust->setEnabled(false);
            ButtonCertDel->setEnabled(false);
            return;
        }
        const S63_PublicKey& c = m_manager->certificates[static_cast<std::size_t>(index)];
        const bool iho = c.name == "IHO";
        const fs::path crt = storeFile(c.name + ".CRT");
        const fs::path txt = storeFile(c.name + ".TXT");
        // ButtonCertDelClick repeats this check, so the rule does not rest on the button's state.
        ButtonCertDel->setEnabled(!iho);
        // Trusting is offered only for a certificate that loaded without errors and is not yet
        // trusted. A faulty one has to be replaced first.
        if (c.valid && c.loaded && !c.trusted) {
            ButtonCertTrust->setEnabled(true);
            LabelCertHelp->setText(QString::fromStdString(
                iho ? std::string("  Compare with SA Public key from ") + kIhoKeyPage +
                          " to independently confirm IHO certificate authenticity"
                    : std::string("  Contact the certificate supplier to independently confirm certificate authenticity")));
            LabelCertHelp->show();
        } else {
            ButtonCertTrust->setEnabled(false);
            LabelCertHelp->hide();
        }
        S63_PublicKey fromCrt, fromTxt;
        MemoCertCRT->clear();
        int r = fromCrt.ReadFromCertificate(crt.string());
        // Kept apart from r, which is reused for the text file below; the verdict at the end needs
        // both results.
        const bool crtRead = r == 0;
        if (!crtRead) {
            MemoCertCRT->appendPlainText(QString::fromStdString("<<" + crt.filename().string() + ": " +
                                                                S63ResultText(iho ? ihoCode(r) : r) + ">>"));
            colourPane(MemoCertCRT, kAlert);
        } else {
            std::vector<std::string> lines;
            if (FormatPublicKeyText(fromCrt, &lines) != 0) {
                MemoCertCRT->clear();
                MemoCertCRT->appendPlainText(QString::fromStdString("<<" + crt.filename().string() + ": " + S63ResultText(-3) + ">>"));
                colourPane(MemoCertCRT, kAlert);
            } else {
                for (const std::string& l : lines) MemoCertCRT->appendPlainText(QString::fromStdString(l));
                colourPane(MemoCertCRT, kGood);
            }
        }
        MemoCertTXT->clear();
        std::error_code ec;
        r = ReadPublicKeyFile(fromTxt, txt.string(), 0);
        const bool txtRead = r == 0;
        if (!txtRead) {
            // Absent and unreadable are told apart. The key text is optional when a certificate is
            // installed, so its absence is a plain note in the good colour, while a file that
            // exists but cannot be read is an alert.
            if (fs::exists(txt, ec)) {
                MemoCertTXT->appendPlainText(QString::fromStdString("<<" + txt.filename().string() + ": " +
                                                                    S63ResultText(iho ? ihoCode(r) : r) + ">>"));
                colourPane(MemoCertTXT, kAlert);
            } else {
                MemoCertTXT->appendPlainText(QString::fromStdString("<<" + txt.filename().string() + " has not been installed>>"));
                colourPane(MemoCertTXT, kGood);
            }
        } else {
            // Shows the file's own text, not the parsed key, so the operator sees exactly what was
            // supplied.
            if (const std::optional<QString> text = ReadViewedText(txt.string())) MemoCertTXT->setPlainText(*text);
            colourPane(MemoCertTXT, kGood);
        }
        // A verdict needs both keys. Hiding the label also removes the verdict left from the
        // certificate selected before.
        if (!crtRead || !txtRead) {
            LabelCertMatch->hide();
        } else {
            if (sameKey(fromCrt, fromTxt)) {
                LabelCertMatch->setText(QStringLiteral("MATCHES"));
            } else {
                // These colours replace the good ones set while the panes were filled, so the
                // comparison has to come after both.
                LabelCertMatch->setText(QStringLiteral("DIFFERENT!"));
                colourPane(MemoCertCRT, kAlert);
                colourPane(MemoCertTXT, kAlert);
            }
            LabelCertMatch->show();
        }
        showCertificatePage(PanelCertR);
    } catch (...) {
    }
}

// Writes the certificate file's checksum into its .TRUSTED mark and then has LoadCertificate load
// the certificate again, so the trusted state comes from the store and not from a flag set here. A
// negative result from any step ends in the one error message.
void TCIMainWin::ButtonCertTrustClick() {
    const QListWidgetItem* item = ListBoxCerts->currentItem();
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    if (!m_manager || item == nullptr || index < 0 || index >= static_cast<int>(m_manager->certificates.size())) return;
    try {
        const std::string name = m_manager->certificates[static_cast<std::size_t>(index)].name;
        std::uint32_t crc = 0;
        // Taken from the file as it stands on disk now, so the mark describes exactly this
        // content.
        int r = ComputeFileCrc32(crc, storeFile(name + ".CRT").string());
        if (r >= 0) {
            if (!writeMark(storeFile(name + ".TRUSTED"), FormatCrc32(crc))) r = s63::kFileSystemError;
            else r = LoadCertificate(*m_manager, name);
            if (r >= 0) {
                // Before the message, so the new state is already visible behind it.
                FillCertificateList();
                tell("Certificate '" + name + "' has successfully been marked as trusted.\nIt will now be used in S-63 chart loading.");
                return;
            }
        }
        tell("An error occurred while setting certificate trusted:\n\n" + S63ResultText(r));
    } catch (const std::exception& e) {
        tell(std::string("An exception occurred while setting certificate trusted:\n\n") + e.what());
    }
}

void TCIMainWin::ButtonCertDelClick() {
    const QListWidgetItem* item = ListBoxCerts->currentItem();
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    if (!m_manager || item == nullptr || index < 0 || index >= static_cast<int>(m_manager->certificates.size())) {
        tell("An unspecified error occurred while deleting the certificate");
        return;
    }
    try {
        // A copy, not a reference: the entry is erased below, and the name is still needed for the
        // messages.
        const std::string name = m_manager->certificates[static_cast<std::size_t>(index)].name;
        if (name == "IHO") {
            tell("Error: IHO certificate cannot be deleted, only replaced!");
            return;
        }
        if (!ask("WARNING: This will permanently delete the certificate '" + name + "'!\nDo you wish to continue?")) return;
        std::string errors;
        // A certificate's files share its name and differ in extension. Absent ones are skipped,
        // and a failed removal does not stop the others; failures are collected for one report at
        // the end.
        for (const char* ext : {".CRT", ".TXT", ".TRUSTED", ".LOADED"}) {
            const fs::path f = storeFile(name + ext);
            std::error_code ec;
            if (!fs::exists(f, ec)) continue;
            if (!fs::remove(f, ec) || ec) errors += "Failed to delete '" + f.filename().string() + "'!\n";
        }
        // Searched by name instead of erased by index, because the index was taken before the
        // question was asked. The entry is removed from memory whether or not each file could be
        // deleted.
        auto& list = m_manager->certificates;
        const auto it = std::find_if(list.begin(), list.end(), [&](const S63_PublicKey& k) { return k.name == name; });
        if (it != list.end()) list.erase(it);
        FillCertificateList();
        if (!errors.empty()) tell("Errors occurred while attempting to delete the certificate '" + name + "':\n\n" + errors);
        else tell("The certificate '" + name + "' has successfully been deleted.");
    } catch (const std::exception& e) {
        tell(std::string("An exception occurred while deleting the certificate:\n\n") + e.what());
    }
}

// Checks the chosen certificate, looks for a matching key text beside it, asks before replacing a
// working certificate, and only then touches the store: copy, drop the old trust, write the
// .LOADED mark, load. Every refusal before the copying leaves the store as it was.
void TCIMainWin::ButtonCertAddClick(const std::string& chosenFile) {
    const QListWidgetItem* item = ListBoxCerts->currentItem();
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    if (!m_manager || item == nullptr || index < 0 || index >= static_cast<int>(m_manager->certificates.size())) {
        tell("An unspecified error occurred while preparing to load certificate");
        return;
    }
    try {
        std::string file = chosenFile;
        if (file.empty()) {
            file = QFileDialog::getOpenFileName(this, QStringLiteral("Select Certificate to load"), {},
                                                QStringLiteral("Certificates (*.crt *.CRT)"))
                       .toStdString();
            // An empty result means the dialog was cancelled, which needs no message.
            if (file.empty()) return;
        }
        std::error_code ec;
        const fs::path chosen(file);
        const std::string fileName = chosen.filename().string();
        if (fileName.empty() || !fs::is_regular_file(chosen, ec)) {
            tell("The specified certificate file does not exist.");
            return;
        }
        std::string name = upper(fileName);
        // Turns the file name into the certificate name: "abc.crt" becomes "ABC.CRT" and then
        // "ABC".
        for (std::size_t at; (at = name.find(".CRT")) != std::string::npos;) name.erase(at, 4);
        const fs::path sourceFolder = chosen.parent_path();
        const fs::path store = CertificateStoreFolder();
        // The same folder however it is written (links, "..", a trailing separator).
        const fs::path a = fs::weakly_canonical(sourceFolder, ec), b = fs::weakly_canonical(store, ec);
        // Comparing resolved paths catches different spellings, and equivalent asks the file
        // system whether both are one folder. Without this the copy below could have the same file
        // as source and target.
        if (a == b || fs::equivalent(sourceFolder, store, ec)) {
            tell("You cannot install certificates from this directory.");
            return;
        }
        S63_PublicKey key;
        if (const int r = key.ReadFromCertificate(chosen.string()); r != 0) {
            tell("The file is not a valid S-63 certificate (" + S63ResultText(r) + ")");
            return;
        }
        // A key text counts only if it parses and holds the same key as the certificate, so
        // unrelated text files in the folder are never installed with it.
        const auto matches = [&](const fs::path& f) {
            S63_PublicKey k;
            return fs::is_regular_file(f, ec) && ReadPublicKeyFile(k, f.string(), 0) == 0 && sameKey(k, key);
        };
        // The key text beside the certificate: its own name first, then any .TXT, then any .PUB.
        fs::path keyText;
        // The wanted name must already be upper case. An empty path means that no such file
        // exists.
        const auto byName = [&](const std::string& wanted) {
            for (const auto& e : fs::directory_iterator(sourceFolder, ec))
                if (upper(e.path().filename().string()) == wanted) return e.path();
            return fs::path();
        };
        for (const std::string& candidate : {name + ".TXT", name + ".PUB"}) {
            const fs::path f = byName(candidate);
            // The first match stays, so .TXT wins over .PUB when both fit.
            if (keyText.empty() && !f.empty() && matches(f)) keyText = f;
        }
        for (const char* ext : {".TXT", ".PUB"}) {
            if (!keyText.empty()) break;
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(sourceFolder, ec)) {
                const std::string n = upper(e.path().filename().string());
                // The length test keeps n.size() - 4 from wrapping around and skips a file named
                // only ".TXT". For "KEY.TXT", 7 characters long, the comparison starts at position
                // 3.
                if (n.size() > 4 && n.compare(n.size() - 4, 4, ext) == 0) files.push_back(e.path());
            }
            // Directory order is unspecified; sorting makes the choice repeatable when several
            // files match.
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files)
                if (matches(f)) {
                    keyText = f;
                    break;
                }
        }
        // A notice only: the installation goes on afterwards.
        if (name.find("IHO") == std::string::npos)
            tell("SSE 26-This ENC is not authenticated by the IHO acting as the Scheme Administrator.");
        for (const S63_PublicKey& installed : m_manager->certificates)
            if (installed.name == name && installed.valid && installed.HasS63Sizes()) {
                os::MessageBoxRequest r{"The certificate will replace the currently installed '" + name +
                                            "' certificate.\nPress 'Ok' to continue, or 'Cancel' to abort.",
                                        "Orveld Chart Loading", os::MessageIcon::Question, os::MessageButtons::OkCancel, true};
                if (os::showMessageBox(r) != os::MessageResult::Ok) return;
                break;
            }
        fs::create_directories(store, ec);
        // Stored in upper case whatever the source's spelling, which is also the name storeFile
        // falls back to.
        const fs::path crtTarget = store / upper(fileName);
        if (!fs::copy_file(chosen, crtTarget, fs::copy_options::overwrite_existing, ec) || ec) {
            tell("An error occurred while copying '" + chosen.string() + "'.\nThe certificate has not been loaded.");
            return;
        }
        clearReadOnly(crtTarget);
        if (!keyText.empty()) {
            // A .PUB file is stored as .TXT too, the name under which ShowSelectedCertificate
            // looks for the key text.
            const fs::path txtTarget = store / (name + ".TXT");
            if (!fs::copy_file(keyText, txtTarget, fs::copy_options::overwrite_existing, ec) || ec) {
                tell("An error occurred while copying '" + keyText.string() + "'.\nThe certificate has not been loaded.");
                return;
            }
            clearReadOnly(txtTarget);
        }
        const std::string base = upper(fileName).substr(0, upper(fileName).rfind(".CRT"));
        // Trust given to an earlier certificate of this name must not pass to the new one, so the
        // operator has to confirm it again. A missing mark is no error.
        fs::remove(store / (base + ".TRUSTED"), ec);
        std::uint32_t crc = 0;
        // Computed from the stored copy, not the source, so the mark describes the file that will
        // be used.
        if (const int r = ComputeFileCrc32(crc, crtTarget.string()); r < 0) {
            tell("Error while accessing the certificate: " + S63ResultText(r) + ".\nThe certificate has not been loaded.");
            return;
        }
        if (!writeMark(store / (base + ".LOADED"), FormatCrc32(crc))) {
            tell("Error while accessing the certificate: " + S63ResultText(s63::kFileSystemError) + ".\nThe certificate has not been loaded.");
            return;
        }
        const int r = LoadCertificate(*m_manager, name);
        // The codes -42 and -43 also count as loaded here, although negative; the message then
        // asks the operator to trust the certificate. Other negative codes are reported as
        // problems.
        if (r >= 0 || r == -42 || r == -43) {
            FillCertificateList();
            tell("The certificate '" + name +
                 "' has been loaded successfully!\nPress 'Trust Selected' to mark the certificate as trusted\nto complete the "
                 "certificate installation.");
        } else {
            tell("Problems with the loaded certificate:\n" + S63ResultText(r));
        }
    } catch (const std::exception& e) {
        tell(std::string("An exception occurred while loading a certificate:\n\n") + e.what());
    }
}

}  // namespace orveld
