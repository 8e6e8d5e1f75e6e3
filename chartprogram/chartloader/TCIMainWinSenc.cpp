// The chart loader window's SENC and AIO runs: what the SENC layer makes of the selected location, the
// install, import, update and validation runs handed to DavodoInstallManager, "Remove Installed", and the
// processing page as the install manager drives it (DavodoInstallView).
#include "chartprogram/chartloader/TCIMainWin.h"

#include "chartprogram/S63Loader/MediaImport.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/chartloader/LoaderNames.h"
#include "chartprogram/chartloader/S63SourceReader.h"
#include "platform/os/MessageBox.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtCore/QTimer>

#include <algorithm>
#include <set>

namespace orveld {

namespace {

constexpr const char* kErrorTitle = "Error Encountered";

// Removes trailing '/' characters so that "/ENC_ROOT" can be appended with one separator:
// "/media/usb//" becomes "/media/usb". The size test leaves a lone "/" and an empty string as they
// are.
std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

// ---- the processing page as the install manager drives it ------------------------------------------------------

void TCIMainWin::RepaintProcessing() {
    // repaint() draws at once instead of queueing a paint event, so new text shows even while the
    // calling code keeps the event loop waiting.
    if (MemoProcessing) MemoProcessing->repaint();
}

void TCIMainWin::SetProgress(int position, int maximum) {
    // The maximum has to go first: QProgressBar ignores a value outside its range. Going from a
    // maximum of 100 to position 150 of 200, the other order would drop the 150.
    ProgressBarLoad->setMaximum(maximum);
    ProgressBarLoad->setValue(position);
}

void TCIMainWin::SetStopButton(const std::string& caption, bool enabled) {
    SetStopButtonCaption(caption);
    SetStopButtonEnabled(enabled);
}

void TCIMainWin::AdvanceSpiral() { LedSpiralProcessing->advance(); }

void TCIMainWin::EnableDavodoTimer(bool enabled) {
    // This timer is what drives a run forward: each tick calls Poll() on the install manager
    // through TimerDavodoLoadTimer. While it is stopped, that path does no polling.
    if (enabled) TimerDavodoLoad->start();
    else TimerDavodoLoad->stop();
}

void TCIMainWin::TimerDavodoLoadTimer() {
    if (m_install) m_install->Poll();
}

// ---- what the location holds ------------------------------------------------------------------------------------

bool TCIMainWin::AioMediumShown() const {
    // The medium read last stays in the manager while other kinds of source are shown: only the S-63 page
    // showing it makes the location an AIO delivery.
    return m_manager && m_manager->loadedMedium.Aio && PageControlChartRight->currentWidget() == TabChartS63;
}

// Asks the SENC layer about SourcePath from the most specific kind to the most general, and the
// first answer wins: NavStick, SENC database, ENC source in the folder itself, ENC source in its
// ENC_ROOT. Callers must test found before using the other fields, since nothing is filled in
// without a SENC layer or a match.
TCIMainWin::SencLocation TCIMainWin::IdentifySencLocation() {
    SencLocation l;
    if (!m_senc) return l;
    NavStickInfo stick;
    SencDatabaseInfo senc;
    std::string name;
    if (m_senc->ReadNavStickInfo(SourcePath, stick)) {
        l.found = true;
        l.navStick = true;
        l.name = stick.name;
        l.folder = stick.path;
        // A NavStick can come with or without a SENC. This flag separates the two, and
        // InstallSencFromLocation picks the run kind and the date comparison by it.
        l.sencSource = stick.hasSenc;
        l.update = stick.installed;
        l.mediumDate = stick.sourceDate;
        l.installedDate = stick.installedDate;
    } else if (m_senc->ReadSENCDatabaseInfo(SourcePath, senc)) {
        l.found = true;
        l.sencSource = true;
        l.name = senc.name;
        l.folder = SourcePath;
        l.update = senc.installed;
        l.mediumDate = senc.date;
        l.installedDate = senc.installedDate;
    } else if (m_senc->ReadENCSourceName(SourcePath, name)) {
        l.found = true;
        // Plain ENC sources supply a name and a folder but no dates or installed state, so date
        // comparisons apply to the two SENC-aware branches above.
        l.name = name;
        l.folder = SourcePath;
    } else if (const std::string root = withoutTrailingSeparator(SourcePath) + "/ENC_ROOT"; m_senc->ReadENCSourceName(root, name)) {
        l.found = true;
        l.name = name;
        // The folder handed on is the one whose name could be read. For "/media/usb/" that is
        // "/media/usb/ENC_ROOT", not the selected folder.
        l.folder = root;
    }
    return l;
}

// Gives the database name a run on this location would use, or an empty string when nothing is
// recognised. A later rule overrides an earlier one: the source's own name, then "AIO", then the
// destination chosen on the S-57 page. InstallSencFromLocation applies the same order, and the two
// must stay in step.
std::string TCIMainWin::SencDatabaseNameForLocation() {
    const SencLocation l = IdentifySencLocation();
    if (!l.found) return {};
    std::string name = l.name;
    if (AioMediumShown()) name = "AIO";
    // The S-57 page names its database from the combo box, cleaned as the destination name is (a raw text
    // could carry separators into the database's folder name).
    if (PageControlChartRight->currentWidget() == TabChartS57 && CheckBoxS57SelDB->isChecked() &&
        !ComboBoxS57SelDB->currentText().isEmpty())
        name = S57DestinationName(ComboBoxS57SelDB->currentText().toStdString(), true).name;
    return name;
}

// ---- runs ---------------------------------------------------------------------------------------------------------

bool TCIMainWin::sencImportChecks(bool forListing, std::vector<std::string>& lines) {
    std::vector<std::string> cancelled, replacements;
    std::set<std::string> baseMedia;
    // Also collects the base media these cells belong to, which both missing-media checks below
    // take as input. A negative result is told to the operator but does not stop the import; it
    // just leaves the notice empty.
    const int r = m_manager->ReadCancelledCells(cancelled, replacements, baseMedia);
    if (r < 0) tell(S63ResultText(r));
    const std::string notice = r < 0 ? std::string() : CancelledCellsNotice(cancelled, replacements);
    if (!notice.empty()) tell(notice);
    std::vector<std::string> missing;
    const S63_MediaListing& listing = m_manager->listing;
    // The return codes are dropped on purpose: the outcome is read from the missing list, and an
    // empty question text means there is nothing to ask.
    if (forListing) (void)m_manager->MissingBaseMediaForListing(listing, missing, baseMedia);
    else (void)m_manager->MissingBaseMediaForMedium(m_manager->loadedMedium, missing, baseMedia);
    const std::string& server = forListing ? listing.DataServer : m_manager->loadedMedium.DataServer;
    // The flag tells the text whether bases from this data server are already installed, counted
    // over the installedBases map by server.
    const std::string question = MissingBaseMediaText(missing, CountMapValuesEqual(m_manager->installedBases, server) > 0);
    if (!question.empty() && !ask(question + "\nContinue anyway?")) return false;
    // Reached when nothing was missing or the operator chose to continue. Both texts then go into
    // the run's opening lines, the question before the notice, so the log shows what was accepted.
    for (const std::string* text : {&question, &notice})
        for (std::string& line : TextLines(*text)) lines.push_back(std::move(line));
    return true;
}

// Order matters here: identify the location, settle the certificate question, turn to validation
// if nothing newer is offered, choose the name, run the import checks, and then release the
// database and start. Each refusal returns before the release, so the installed database stays in
// use.
void TCIMainWin::InstallSencFromLocation() {
    if (!sencRunsPossible()) return;
    const SencLocation l = IdentifySencLocation();
    if (!l.found) {
        tell("The Davodo SDK doesn't recognize this directory as an ENC source.", kErrorTitle);
        return;
    }
    const bool aio = AioMediumShown();
    std::string name = aio ? std::string("AIO") : l.name;
    // Cells signed only with the certificate on their own medium are built only after the operator's yes,
    // as the chart engine's import asks before it verifies them.
    S63SourceReader::AcceptIncludedCertificate(false);
    // Level 1 is the case where the medium vouches for itself. AIO deliveries and ready-made SENCs
    // skip the question; for the rest, acceptance is switched on after a yes and stays off
    // otherwise.
    if (!aio && !l.sencSource && AuthenticationLevel(m_manager->loadedMedium) == 1) {
        os::MessageBoxRequest request{kIncludedCertificateQuestion, "Orveld Chart Loading", os::MessageIcon::Warning,
                                      os::MessageButtons::YesNo, true};
        if (os::showMessageBox(request) != os::MessageResult::Yes) return;
        S63SourceReader::AcceptIncludedCertificate(true);
    }
    // A NavStick SENC that is not newer than the installed one is checked, not installed again.
    if (l.navStick && l.sencSource && l.mediumDate != 0 && l.mediumDate <= l.installedDate) {
        // With a medium date of 45000 and an installed date of 45000 or later this validates; with
        // 45001 against 45000 it goes on to install. A medium date of 0 means unknown and also
        // goes on to install.
        ValidateSencDatabase();
        return;
    }
    if (PageControlChartRight->currentWidget() == TabChartS57 && CheckBoxS57SelDB->isChecked() &&
        !ComboBoxS57SelDB->currentText().isEmpty()) {
        name = S57DestinationName(ComboBoxS57SelDB->currentText().toStdString(), true).name;
        // Remembered in the manager because "Remove Installed" on the S-57 page takes the database
        // name from this field.
        m_manager->plainTargetDatabase = name;
    }
    std::vector<std::string> lines;
    if (l.sencSource) {
        const std::string verb = l.update ? "update" : "install";
        lines.push_back(l.navStick ? "Starting " + verb + " of Davodo Navstick SENC (" + name + ")"
                                   : "Starting " + verb + " of Davodo SENC database (" + name + ")");
    } else {
        m_manager->DescribeMedia(lines);
    }
    // The medium's own checks; a Nautisk set is checked by its own delivery, as in the CM93v3 import.
    const bool plainExchangeSet = !aio && !l.sencSource && !l.navStick;
    if (plainExchangeSet && !m_manager->loadedMedium.Nautisk && !sencImportChecks(m_manager->listing.ListingRead, lines)) return;
    // Comes after the last question and before StartRun, so the database is given up when the run
    // is certain to be attempted and not earlier.
    ReleaseDatabase(name);
    m_install->SetSourceFlags(aio, l.navStick, l.sencSource);
    // A SENC is tested first, so a NavStick carrying one runs as kind 4; a NavStick with plain ENC
    // data is kind 1, and other sources, AIO included, are kind 0.
    const std::int32_t kind = l.sencSource ? 4 : l.navStick ? 1 : 0;
    (void)m_install->StartRun({l.folder}, kind, name, "", lines, LogFileName, {});
}

void TCIMainWin::InstallSencFromMediaList() {
    if (!sencRunsPossible()) return;
    S63SourceReader::AcceptIncludedCertificate(false);
    const S63_MediaListing& listing = m_manager->listing;
    // The first volume's confidence stands for the whole listing, and a value below 4 needs the
    // operator's consent. An empty listing passes here and ends at the empty folder list below.
    if (!listing.Volumes.empty() && listing.Volumes.front().Medium.Confidence < 4 &&
        !ask("Warning: Confidence of authenticity is low for this S-63 data source!\nThis means that the system "
             "cannot independently verify the authenticity of the charts.\nDo you still want to load?"))
        return;
    std::vector<std::string> lines;
    m_manager->DescribeMedia(lines);
    // Only the volumes the operator left checked are imported, as in the CM93v3 import.
    std::vector<std::string> folders, labels;
    // Labels and folders are filled in the same pass so that entry i of one belongs to entry i of
    // the other. A volume at "/media/dvd/V01X01/" contributes "/media/dvd/V01X01/ENC_ROOT".
    for (const S63_MediaListingEntry& v : listing.Volumes) {
        if (!v.Selected) continue;
        labels.push_back(v.Title + " (" + v.Description + ")");
        folders.push_back(withoutTrailingSeparator(v.Medium.MediaPath) + "/ENC_ROOT");
    }
    if (folders.empty()) return;
    // One question for the whole install, as for a single medium, when any checked volume verifies only with
    // the certificate it carries itself; without the yes the build would refuse those cells' signatures.
    const bool vouchesForItself = std::any_of(listing.Volumes.begin(), listing.Volumes.end(), [](const S63_MediaListingEntry& v) {
        // An unchecked volume must not trigger the question, since its cells take no part in the
        // run.
        return v.Selected && AuthenticationLevel(v.Medium) == 1;
    });
    if (vouchesForItself) {
        os::MessageBoxRequest request{kIncludedCertificateQuestion, "Orveld Chart Loading", os::MessageIcon::Warning,
                                      os::MessageButtons::YesNo, true};
        if (os::showMessageBox(request) != os::MessageResult::Yes) return;
        S63SourceReader::AcceptIncludedCertificate(true);
    }
    if (!sencImportChecks(true, lines)) {
        // Withdraws the acceptance given just above, so that a cancelled install does not leave it
        // switched on.
        S63SourceReader::AcceptIncludedCertificate(false);
        return;
    }
    ReleaseDatabase("");
    // All three flags are cleared because the list page handles exchange set volumes, neither AIO,
    // NavStick nor SENC; this also overrides what an earlier run set.
    m_install->SetSourceFlags(false, false, false);
    (void)m_install->StartRun(folders, 0, "", "", lines, LogFileName, labels);
}

void TCIMainWin::ValidateSencDatabase() {
    if (!sencRunsPossible()) return;
    const SencLocation l = IdentifySencLocation();
    if (!l.found) return;
    // Chooses which copy is validated. The medium's own SENC is checked when it is undated or
    // newer, for example 45010 against an installed 45000; for an equal or older SENC, or a plain
    // ENC source, the installed copy is checked.
    const bool installed = !(l.sencSource && (l.mediumDate == 0 || l.mediumDate > l.installedDate));
    const std::string line = installed ? "Starting validation of installed Davodo SENC database (" + l.name + ")"
                                       : "Starting validation of Davodo SENC database (" + l.name + ")";
    // The validation reports on the processing page, which it brings up itself, and can be stopped there.
    SetStopButton("ABORT", true);
    ShowProcessingPage();
    (void)m_install->StartValidation(l.folder, installed, {line}, LogFileName);
}

// ---- commands -----------------------------------------------------------------------------------------------------

void TCIMainWin::ButtonResetDbClick() {
    // Each page finds the database name its own way, and nothing is released or deleted until a
    // name is known and the operator has confirmed it.
    if (!m_manager || !davodoReady()) return;
    const bool aio = AioMediumShown();
    // Outside SENC mode the page's other databases are not managed here, but an AIO delivery still
    // is.
    if (!SencMode && !aio) return;
    QWidget* page = PageControlChartRight->currentWidget();
    std::string name;
    bool identified = true;
    if (page == TabChartS63 && aio) {
        name = "AIO";
    } else if (page == TabChartS63) {
        // An empty name counts as unidentified; otherwise the deletion below would be asked for
        // without naming a database.
        identified = m_senc->ReadENCSourceName(m_manager->loadedMedium.ExchangeSetRoot, name) && !name.empty();
    } else if (page == TabChartS57) {
        name = m_manager->plainTargetDatabase.empty() ? std::string("S57") : m_manager->plainTargetDatabase;
    } else if (page == TabChartNavSync) {
        // The NavStick's own name is preferred. If it cannot be read or is empty, the name comes
        // from the exchange set read into loadedMedium.
        NavStickInfo stick;
        if (m_senc->ReadNavStickInfo(SourcePath, stick) && !stick.name.empty()) name = stick.name;
        else identified = m_senc->ReadENCSourceName(m_manager->loadedMedium.ExchangeSetRoot, name) && !name.empty();
    } else if (page == TabChartS63Media && SencMode) {
        CheckBoxFullVerify3->hide();
        CheckBoxIgnoreErrors3->hide();
        const S63_MediaListing& listing = m_manager->listing;
        std::string found;
        // The first volume names the set, and the name is kept if such a database is installed.
        // Otherwise name stays empty and the page is read again without a message.
        if (!listing.Volumes.empty() && m_senc->ReadENCSourceName(listing.Volumes.front().Medium.ExchangeSetRoot, found) &&
            m_senc->IsDatabaseInstalled(found))
            name = found;
        if (name.empty()) {
            DirListCDChange();
            return;
        }
    } else {
        return;
    }
    if (!identified) {
        tell("Could not identify an installed copy of the selected chart data.", kErrorTitle);
        return;
    }
    if (!ask(aio ? std::string("All previously installed AIO data will be erased from the harddisk! Proceed?")
                 : "The installed chart database '" + name + "' will be erased from the harddisk! Proceed?",
             "WARNING"))
        return;
    showNoSource("Removing the chart database '" + name + "'. Please wait...");
    // The deletion runs inside this call, so the "Please wait" text has to be drawn now or it
    // would not appear before the work is done.
    repaint();
    ReleaseDatabase(name);
    if (m_senc->DeleteDatabase(name)) {
        // There is nothing left to restore after a successful deletion, so the record of the
        // released database is dropped. The failure branch hands it back through RestoreDatabase
        // instead.
        ReleasedDatabase.clear();
        tell(aio ? "The AIO data has been successfully removed." : "The chart database has been successfully removed.", "Completed");
    } else {
        RestoreDatabase();
        tell(aio ? "An unknown error occurred while attempting to remove the AIO data."
                 : "An unknown error occurred while attempting to remove the chart database.",
             kErrorTitle);
    }
    // Reads the location again so that the page and its remove button reflect the state after the
    // attempt, whether it succeeded or failed.
    DirListCDChange();
}

void TCIMainWin::LabelDavodoTitleMouseDown(Qt::MouseButton button) {
    // The pages keep this remove button hidden, and a right click on the title reveals it. Whether
    // it can be pressed was settled earlier, when the page was filled from the installed state.
    if (button == Qt::RightButton && sencReady() && m_manager) ButtonNavResetDb->show();
}

// The filter just observes: it returns the base class result, so the watched widgets still receive
// their events. The mouse cast is valid because the event type is tested first.
bool TCIMainWin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelDavodoTitle && event->type() == QEvent::MouseButtonPress)
        LabelDavodoTitleMouseDown(static_cast<QMouseEvent*>(event)->button());
    // The destination row is laid out again when the field appears or its font or style changes,
    // as these can alter the space its text needs.
    if (watched == static_cast<QObject*>(EditS57SelDB) &&
        (event->type() == QEvent::Show || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        layoutS57Destination();
    return QWidget::eventFilter(watched, event);
}

// The SENC alternatives of "Start" on the database page.
void TCIMainWin::sencDatabaseCommand() {
    // A hidden or disabled button may still be checked, because the CM93 view shares these radio
    // buttons. It must not start a command, so all three states are tested.
    const auto chosen = [](const QRadioButton* r) { return !r->isHidden() && r->isEnabled() && r->isChecked(); };
    if (chosen(radInstall) || chosen(radUpdate)) {
        InstallSencFromLocation();
    } else if (chosen(radRemove)) {
        if (!ask("The chart database will be erased from the harddisk! Proceed?", "WARNING")) return;
        // The name is worked out before the deletion, while the location can still be identified.
        // It serves the release; the deletion itself goes by SourcePath.
        const std::string name = SencDatabaseNameForLocation();
        ReleaseDatabase(name);
        if (m_senc->DeleteDatabaseAt(SourcePath)) {
            ReleasedDatabase.clear();
            tell("The chart database has been successfully removed.", "Completed");
        } else {
            RestoreDatabase();
            tell("An unknown error occurred while attempting to remove the chart database.", kErrorTitle);
        }
    } else if (chosen(radValidate)) {
        ValidateSencDatabase();
    }
    // Refreshes the page after a command, and also when no choice was active. A refused removal
    // returns earlier and leaves the page untouched.
    DirListCDChange();
}

}  // namespace orveld
