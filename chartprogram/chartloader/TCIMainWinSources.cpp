// The load tab of the chart loader window: recognising the chart source at SourcePath, filling its page,
// and the load commands and selections on those pages.
#include "chartprogram/chartloader/TCIMainWin.h"

#include "chartprogram/S63Loader/Confidence.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "chartprogram/chartloader/CM93LoadThread.h"
#include "chartprogram/chartloader/ChartLoadThread.h"
#include "chartprogram/chartloader/LoaderNames.h"
#include "chartprogram/chartloader/SetupManager.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/startup/MainSettings.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <cmath>
#include <filesystem>

namespace orveld {

namespace {

namespace fs = std::filesystem;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Fills placeholders from left to right with ready-made strings, so %s and %d act alike: "%d base
// cells" with "12" gives "12 base cells". Placeholders beyond the last argument are copied as they
// stand, extra arguments are ignored, and "%%" has no special meaning.
std::string fmt(const char* pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto arg = args.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && arg != args.end()) {
            out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A platform date value (days since 30 Dec 1899) as the short date, with the short time when asked.
std::string dateText(double value, bool withTime = false) {
    // An infinite or not-a-number value cannot be rounded to milliseconds, so it yields empty
    // text. Zero is not special here and gives 30 Dec 1899.
    if (!std::isfinite(value)) return {};
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // One day is 86,400,000 ms, so 1.5 becomes 129,600,000 ms and reads 31 Dec 1899, 12:00.
    // Rounding absorbs the small error of day fractions held in binary; truncating could show the
    // minute before.
    const auto ms = static_cast<qint64>(std::llround(value * 86400000.0));
    const QDateTime t = base.addMSecs(ms);
    QString s = QLocale().toString(t.date(), QLocale::ShortFormat);
    if (withTime) s += QLatin1Char(' ') + QLocale().toString(t.time(), QLocale::ShortFormat);
    return s.toStdString();
}

bool existingFile(const std::string& path) {
    // With an error_code the query reports failure instead of throwing, so a missing or
    // unreachable path simply counts as no file.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Both compile dates known and less than a day apart: the times tell them apart.
bool withTimes(double source, double installed) {
    if (source == 0 || installed == 0) return false;
    // 45000.25 against 45000.75 differ by 0.5, so the times are shown. Equal values give 0 and
    // need none, and a full day apart, as 45000 and 45001, the dates alone suffice. A date of 0
    // means unknown and is sorted out above.
    const double d = std::fabs(source - installed);
    return d > 0 && d < 1;
}

}  // namespace

// Serves both for refusals and for progress text: the message stays up until a Show method
// switches to its own page. Being void, it can be returned directly from the void callers.
void TCIMainWin::showNoSource(const std::string& text) {
    LabelNoSource->setText(q(text));
    PageControlChartRight->setCurrentWidget(TabChartNoSource);
}

void TCIMainWin::beginReading(const std::string& text) {
    showNoSource(text);
    // The medium is read right after this on the same thread, so the tab is drawn now; a queued
    // paint would wait until the read is over.
    TabLoadCharts->repaint();
}

bool TCIMainWin::installedBySourceName(const std::string& folder) {
    if (!m_senc) return false;
    std::string name;
    // The tests run in this order so that the installed query is made just for a name that was
    // read and is not empty.
    return m_senc->ReadENCSourceName(folder, name) && !name.empty() && m_senc->IsDatabaseInstalled(name);
}

void TCIMainWin::setChecked(QCheckBox* box, bool checked) {
    // A box set by the program must not look like an operator's click, which would write settings
    // back or start the mirroring between pages. The blocker restores the earlier signal state
    // when it goes out of scope.
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

void TCIMainWin::applyFullVerifyRule(QCheckBox* box) {
    const bool full = !IsQuickVerifierActive();
    setChecked(box, full);
    // The box can be changed when there is a verifier to change to: with full verification active
    // the quick one must be available, and with the quick one active the standard one must have
    // been saved.
    box->setEnabled(full ? QuickVerifierAvailable() : StandardVerifierSaved());
}

// In an automatic scan SourcePath is already set and is kept. Otherwise the list selection
// replaces it, without trailing separators, and with nothing selected the present page stays.
void TCIMainWin::DirListCDChange() {
    if (!AutoScan) {
        std::string folder = DirListCD->SelectedFolder();
        if (folder.empty()) return;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        SourcePath = folder;
    }
    ScanSource();
}

void TCIMainWin::ScanSource() {
    try {
        if (!m_manager) return;
        // A listing left over from the previous location would still report ListingRead, which
        // makes the install check the listing instead of the medium now shown.
        if (m_manager->listing.ListingRead) m_manager->listing.Clear();
        if (sencReady()) {
            // The probes run from specific to general and the first match decides the page, so
            // their order is part of the result. A NavStick or Nautisk set must be asked about
            // before the general exchange set test, and loose S-57 data comes after all of these.
            if (m_senc->HasNavStickSENC(SourcePath)) return ShowNavStickSenc();
            if (m_senc->IsSENCDatabaseFolder(SourcePath)) return ShowSencDatabase();
        }
        if (m_manager->IsAioMedia(SourcePath)) return ShowAioSource();
        if (m_manager->IsNavStickMedia(SourcePath)) return ShowNavStick();
        if (m_manager->IsNautiskMedia(SourcePath)) return ShowNautisk();
        if (m_manager->IsMultiVolumeMedia(SourcePath)) return ShowS63Media(false);
        if (m_manager->IsS63ExchangeSet(SourcePath)) return ShowS63Source(true, nullptr);
        if (m_manager->HoldsChartData(SourcePath, false)) return ShowS57Source();
        // With the SENC layer ready the search ends here; the CM93 setup below is consulted just
        // without it.
        if (sencReady()) return showNoSource(S63ResultText(-35));
        if (m_setup) {
            // IdentifyMediaAt fills m_setup->current, which ShowCM93DatabaseState and the page
            // choice below both read, so it has to come first.
            m_setup->IdentifyMediaAt(SourcePath);
            ShowCM93DatabaseState();
        }
        if (m_setup && m_setup->current.status >= 1) PageControlChartRight->setCurrentWidget(TabChartCM93v3);
        else showNoSource(S63ResultText(-35));
    } catch (...) {
    }
}

void TCIMainWin::ShowAioSource() {
    if (!m_manager) return;
    try {
        beginReading("Valid AIO data source found. Reading...");
        // The medium is read into the manager's own record, not a local one, because the load
        // button, "Remove Installed" and AioMediumShown take it from there afterwards.
        S63_CD& m = m_manager->loadedMedium;
        // Judging by the calls in these methods, the third argument is set for the S-57 page and
        // the fourth for AIO reads; the other pages leave both false.
        const int r = ReadMediaContents(m, SourcePath, false, true, false);
        if (r < 0) return showNoSource(S63ResultText(r));
        // A missing signature file is tolerated as long as the confidence is at least 1. A medium
        // that reads well but is not AIO is refused here too.
        if (!m.Aio || (m.SignatureFileMissing && m.Confidence < 1)) return showNoSource("No valid AIO data found in selected location");
        // Tested after the read, so that bad data is reported as bad data and the update message
        // is kept for a delivery that is really AIO.
        if (!davodoReady())
            return showNoSource("The system must be updated to enable AIO loading. (Orveld AIO Update is required)");
        if (!m.Cells.empty()) ButtonLoadChartsS63->setEnabled(true);
        ButtonReadme->setEnabled(existingFile(m.ReadmePath));
        ReadmeFile = m.ReadmePath;
        MemoConfDetails->clear();
        // Issue, date and confidence are shown when a serial was read. Without it the delivery is
        // labelled unencrypted, and the old texts are cleared so they do not remain from the last
        // medium.
        if (m.SerialRead) {
            LabelConfidence->setText(q("Confidence of authenticity is " + ConfidenceText(m)));
            std::vector<std::string> lines;
            DescribeConfidence(m, &lines);
            for (const std::string& l : lines) MemoConfDetails->appendPlainText(q(l));
            LabelS63Name->setText(q("UKHO Admiralty Information Overlay (AIO), Issue: " + m.Issue));
            LabelPubDate->setText(q(dateText(m.Date)));
        } else {
            LabelConfidence->clear();
            LabelPubDate->clear();
            LabelS63Name->setText(QStringLiteral("UKHO Admiralty Information Overlay (AIO), Unencrypted"));
        }
        LabelNumCells->setText(q(fmt("%d base cells,   %d updates", {std::to_string(m.CellCount), std::to_string(m.UpdateCount())})));
        cbUpdateMonitorDisable->hide();
        ButtonReturn->hide();
        ButtonLoadChartsS63->show();
        // The S-63 page is shared with ordinary exchange sets, so the options that do not apply to
        // AIO have to be hidden each time; ShowS63Source sets its own choice again.
        CheckBoxFullVerify->setEnabled(false);
        CheckBoxFullVerify->hide();
        CheckBoxIgnoreErrors->hide();
        // Tests the same fixed name that ButtonResetDbClick erases for an AIO delivery, so the
        // button appears when there is something to remove.
        ButtonResetDb->setVisible(m_senc && m_senc->IsDatabaseInstalled("AIO"));
        // Switching pages comes last: the reading message stays up until the fields are filled,
        // and AioMediumShown needs this page to be current before it reports an AIO delivery.
        PageControlChartRight->setCurrentWidget(TabChartS63);
    } catch (...) {
    }
}

void TCIMainWin::ShowNavStick() {
    if (!m_manager) return;
    try {
        beginReading("Valid Davodo ENC NavStick found. Reading...");
        S63_CD& m = m_manager->loadedMedium;
        const int r = ReadMediaContents(m, SourcePath, false, false, false);
        if (r < 0) return showNoSource(S63ResultText(r));
        if (m.SignatureFileMissing && m.Confidence < 1) return showNoSource(S63ResultText(-35));
        // The folder looked like a NavStick but its contents say otherwise. The medium has just
        // been read, so the S-63 page is asked to show it without a second read.
        if (!m.NavStick) return ShowS63Source(false, nullptr);
        LabelDavodoTitle->setText(QStringLiteral("Davodo ENC NavStick found"));
        LabelDavodoPubDate->setText(q("Updated " + dateText(m.Date)));
        ButtonDavodoLoadCharts->setText(QStringLiteral("LOAD CHARTS"));
        PanelDavodoOpArea->hide();
        ReadmeFile = m.ReadmePath;
        ButtonDavodoReadme->setEnabled(existingFile(ReadmeFile));
        setChecked(cbUpdateMonitorDisable2, mainSettings().disable_chart_update_monitor);
        CheckBoxNavstickLoadAIO->hide();
        setChecked(CheckBoxNavstickLoadAIO, false);
        if (sencReady()) {
            // Kept out of sight until the title is right-clicked. The enabled state is prepared
            // here: off by default, on if the NavStick's database is installed.
            ButtonNavResetDb->hide();
            ButtonNavResetDb->setEnabled(false);
            NavStickInfo info;
            if (m_senc->ReadNavStickInfo(SourcePath, info)) ButtonNavResetDb->setEnabled(info.installed);
        } else if (davodoReady() && !m.AioFolder.empty()) {
            // The stick's AIO goes into a separate record, because reading it into loadedMedium
            // would replace the charts about to be offered.
            S63_CD aio;
            aio.Manager = m_manager.get();
            aio.Clear();
            // The box is offered when the folder really reads as AIO, and is ticked in advance
            // when that AIO holds cells.
            if (ReadMediaContents(aio, m.AioFolder, false, true, false) >= 0 && aio.Aio) {
                CheckBoxNavstickLoadAIO->show();
                setChecked(CheckBoxNavstickLoadAIO, !aio.Cells.empty());
            }
        }
        PageControlChartRight->setCurrentWidget(TabChartNavSync);
    } catch (...) {
    }
}

void TCIMainWin::ShowNautisk() {
    if (!m_manager) return;
    try {
        beginReading("Valid exchange set from Nautisk Forlag found. Reading...");
        S63_CD& m = m_manager->loadedMedium;
        const int r = ReadMediaContents(m, SourcePath, false, false, false);
        if (r < 0) return showNoSource(S63ResultText(r));
        if (m.SignatureFileMissing && m.Confidence < 1) return showNoSource(S63ResultText(-35));
        // As for the NavStick, a set that turns out to be an ordinary one is shown from the data
        // already read.
        if (!m.Nautisk) return ShowS63Source(false, nullptr);
        LabelDavodoTitle->setText(QStringLiteral("Nautisk Exchange Set found"));
        LabelDavodoPubDate->setText(q("Updated " + dateText(m.Date)));
        PanelDavodoOpArea->hide();
        ReadmeFile = m.ReadmePath;
        ButtonDavodoReadme->setEnabled(existingFile(ReadmeFile));
        setChecked(cbUpdateMonitorDisable2, mainSettings().disable_chart_update_monitor);
        CheckBoxNavstickLoadAIO->hide();
        setChecked(CheckBoxNavstickLoadAIO, false);
        if (sencReady()) {
            ButtonNavResetDb->hide();
            // This page has no NavStick record to ask, so the installed state comes from the name
            // of the exchange set root.
            ButtonNavResetDb->setEnabled(installedBySourceName(m.ExchangeSetRoot));
        }
        PageControlChartRight->setCurrentWidget(TabChartNavSync);
    } catch (...) {
    }
}

void TCIMainWin::updateMediaSelectButton() {
    int checked = 0;
    for (int i = 0; i < CheckListBoxMedia->count(); ++i)
        if (CheckListBoxMedia->item(i)->checkState() == Qt::Checked) ++checked;
    // The caption names what a click will do. With five volumes, count / 2 is 2: three checked
    // offer "SELECT NONE", two offer "SELECT ALL". An empty list gives "SELECT ALL" with loading
    // disabled.
    ButtonMediaSelect->setText(checked > CheckListBoxMedia->count() / 2 ? QStringLiteral("SELECT NONE") : QStringLiteral("SELECT ALL"));
    ButtonLoadChartsS63Media->setEnabled(checked > 0);
}

void TCIMainWin::ShowS63Media(bool keepSelection) {
    if (!m_manager) return;
    try {
        beginReading("Valid S-63 media found. Reading...");
        S63_MediaListing& listing = m_manager->listing;
        const int r = listing.Read(SourcePath, true, keepSelection);
        // A read may return no error and still leave no listing, so both are tested before any
        // volume is used.
        if (r < 0 || !listing.ListingRead) return showNoSource(S63ResultText(r));
        if (!listing.Volumes.empty()) {
            // Clears whatever medium was read last, so that its name, cells or AIO mark are not
            // taken for this set. Just the cell count is then filled in: selected volumes of 1200
            // and 800 cells give 2000.
            m_manager->loadedMedium.Clear();
            int cells = 0;
            for (const S63_MediaListingEntry& v : listing.Volumes)
                if (v.Selected) cells += v.Medium.CellCount;
            m_manager->loadedMedium.CellCount = cells;
        }
        LabelS63MediaName->setText(q(listing.MediumName));
        LabelS63MediaDate->setText(q(dateText(listing.Date)));
        LabelS63MediaRegional->setText(q(listing.Contents));
        {
            // Signals are blocked while the list is rebuilt, so that filling it is not mistaken
            // for clicks, which write the check marks back into the volumes.
            const QSignalBlocker block(CheckListBoxMedia);
            CheckListBoxMedia->setUpdatesEnabled(false);
            CheckListBoxMedia->clear();
            // Items are added in the order of Volumes, one for each, because the click handlers
            // use the row number as the index into that list.
            for (const S63_MediaListingEntry& v : listing.Volumes) {
                auto* item = new QListWidgetItem(q(v.Title + " (" + v.Description + ")"), CheckListBoxMedia);
                // A volume that is not authenticated stays visible but lacks the enabled flag.
                // "Select all" and the details button test that flag and pass over such rows.
                const bool enabled = v.Medium.Authenticated;
                item->setFlags(enabled ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable)
                                       : Qt::ItemIsUserCheckable);
                item->setCheckState(enabled && v.Selected ? Qt::Checked : Qt::Unchecked);
            }
            CheckListBoxMedia->setUpdatesEnabled(true);
        }
        updateMediaSelectButton();
        ButtonMediaSelect->setEnabled(true);
        // Stays off until a row is picked; CheckListBoxMediaClick turns it on.
        ButtonMediaDetails->setEnabled(false);
        applyFullVerifyRule(CheckBoxFullVerify3);
        ButtonMediaResetDb->hide();
        if (sencReady()) {
            CheckBoxFullVerify3->hide();
            CheckBoxIgnoreErrors3->hide();
            // The first volume stands for the whole set, as it does when "Remove Installed" looks
            // up the name on this page.
            if (!listing.Volumes.empty())
                ButtonMediaResetDb->setVisible(installedBySourceName(listing.Volumes.front().Medium.ExchangeSetRoot));
        }
        PageControlChartRight->setCurrentWidget(TabChartS63Media);
    } catch (...) {
    }
}

// Shows one exchange set in two roles. With medium null it is the selected location, read into
// loadedMedium and ready to load. With a volume of the media list it is a details view that offers
// a way back instead of loading. Passing read as false means the record has been filled by the
// caller.
void TCIMainWin::ShowS63Source(bool read, S63_CD* medium) {
    if (!m_manager) return;
    try {
        beginReading(medium ? "Reading S-63 data source details..." : "Valid S-63 data source found. Reading...");
        // A reference, so reading a volume's details fills the entry in the media list itself.
        S63_CD& m = medium ? *medium : m_manager->loadedMedium;
        int r = 0;
        if (read) r = medium ? ReadMediaContents(m, m.MediaPath, false, false, false)
                             : ReadMediaContents(m, SourcePath, false, false, false);
        // Without a read, r is still 0 and this test passes; the signature test below applies in
        // either case.
        if (r < 0) return showNoSource(S63ResultText(r));
        if (m.SignatureFileMissing && m.Confidence < 1) return showNoSource(S63ResultText(-35));
        if (!m.Cells.empty()) ButtonLoadChartsS63->setEnabled(true);
        ButtonReadme->setEnabled(existingFile(m.ReadmePath));
        LabelConfidence->setText(q("Confidence of authenticity is " + ConfidenceText(m)));
        MemoConfDetails->clear();
        std::vector<std::string> lines;
        DescribeConfidence(m, &lines);
        for (const std::string& l : lines) MemoConfDetails->appendPlainText(q(l));
        MemoConfDetails->moveCursor(QTextCursor::Start);   // the reasons from the first one
        LabelS63Name->setText(q(MediaSignerName(m) + " " + m.ExchangeSetType + " CD, Issue: " + m.Issue));
        LabelNumCells->setText(q(fmt("%d base cells,   %d updates", {std::to_string(m.CellCount), std::to_string(m.UpdateCount())})));
        LabelPubDate->setText(q(dateText(m.Date)));
        if (medium) {
            cbUpdateMonitorDisable->hide();
        } else {
            setChecked(cbUpdateMonitorDisable, mainSettings().disable_chart_update_monitor);
            cbUpdateMonitorDisable->setVisible(CheckBoxFullVerify->isHidden());
        }
        // Sets the box from the verifier in use, not from its last state on the page, since the
        // choice is shared by three pages.
        applyFullVerifyRule(CheckBoxFullVerify);
        ReadmeFile = m.ReadmePath;
        if (medium) {
            // A single volume is loaded from the list it belongs to, so the details view hides the
            // load, verify and remove controls and leaves the return button.
            ButtonReturn->show();
            ButtonLoadChartsS63->hide();
            CheckBoxFullVerify->hide();
            CheckBoxIgnoreErrors->hide();
            ButtonResetDb->hide();
        } else {
            ButtonReturn->hide();
            ButtonLoadChartsS63->show();
            CheckBoxIgnoreErrors->show();
            ButtonResetDb->hide();
            if (sencReady()) {
                CheckBoxFullVerify->hide();
                CheckBoxIgnoreErrors->hide();
                // In SENC mode removal is offered if the database named by this exchange set is
                // installed.
                ButtonResetDb->setVisible(installedBySourceName(m.ExchangeSetRoot));
            }
        }
        PageControlChartRight->setCurrentWidget(TabChartS63);
    } catch (...) {
    }
}

void TCIMainWin::ShowS57Source() {
    if (!m_manager) return;
    try {
        beginReading("Potential S-57 source found. Reading...");
        S63_CD& m = m_manager->loadedMedium;
        const int r = ReadMediaContents(m, SourcePath, true, false, false);
        if (r < 0) return showNoSource(S63ResultText(r));
        // The wording depends on the catalogue: an exchange set reads "containing  12  cells and
        // 3  updates.", loose cells read "including" under the more cautious first line.
        const char* word = "including";
        // A catalogue read makes an exchange set; loose cells whose headers read are only potential data sets.
        if (m.CatalogueRead && !m.CataloguePath.empty()) {
            LabelS57Line1->setText(QStringLiteral("Valid S-57 exchange set found,"));
            word = "containing";
        } else {
            LabelS57Line1->setText(QStringLiteral("Potential S-57 data sets found,"));
        }
        LabelS57Line2->setText(q(fmt("%s  %d  cells and  %d  updates.", {word, std::to_string(m.CellCount), std::to_string(m.UpdateCount())})));
        ButtonLoadChartsS57->setEnabled(!m.Cells.empty());
        ButtonReadme2->setEnabled(existingFile(m.ReadmePath));
        ReadmeFile = m.ReadmePath;
        // No destination asked for: its row hidden with the box.
        setChecked(CheckBoxS57SelDB, false);
        LabelS57SelDB->hide();
        EditS57SelDB->hide();
        ComboBoxS57SelDB->hide();
        if (!sencReady()) {
            frameS57Destination(QStringLiteral("(S57 "), QStringLiteral(")"), kS57ListWidth);
            // Clearing and filling an editable combo box emits change signals, and the change
            // handler would set the target database from half-filled content.
            const QSignalBlocker block(ComboBoxS57SelDB);
            ComboBoxS57SelDB->clear();
            std::vector<std::string> names;
            // A negative result leaves the list empty; the operator can still type a name.
            if (m_manager->ListS57Databases(&names) >= 0)
                for (const std::string& n : names) ComboBoxS57SelDB->addItem(q(n));
            ComboBoxS57SelDB->setEditText({});
            // The default target while no destination is asked for. ComboBoxS57SelDBChange
            // replaces it once the operator enters one.
            m_manager->plainTargetDatabase = "(S57)";
        }
        setChecked(CheckBoxS57LoadAll, true);
        {
            const QSignalBlocker block(CheckListBoxS57Cells);
            CheckListBoxS57Cells->setUpdatesEnabled(false);
            CheckListBoxS57Cells->clear();
            for (const auto& [name, cell] : m.Cells) {
                // The item text is the key of the cell map, and CheckListBoxS57CellsClickCheck
                // finds the cell again by it, so the text must not be decorated.
                auto* item = new QListWidgetItem(q(name), CheckListBoxS57Cells);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            CheckListBoxS57Cells->setUpdatesEnabled(true);
        }
        // Checks the rows and clears Deselected on the cells together, so that the list and the
        // medium start out agreeing.
        ButtonS57SelAllClick();
        // Set once more because ButtonS57SelAllClick enables loading without looking at the count;
        // a medium without cells must leave it off.
        ButtonLoadChartsS57->setEnabled(!m.Cells.empty());
        applyFullVerifyRule(CheckBoxFullVerify2);
        if (sencReady()) {
            CheckListBoxS57Cells->hide();
            ButtonS57SelAll->hide();
            ButtonS57SelNone->hide();
            // A SENC run is given the folder, not a choice of cells, so the list is hidden and
            // "load all" is fixed on.
            setChecked(CheckBoxS57LoadAll, true);
            CheckBoxS57LoadAll->setEnabled(false);
            CheckBoxFullVerify2->hide();
            CheckBoxIgnoreErrors2->hide();
            m_manager->plainTargetDatabase = "S57";
            frameS57Destination(QStringLiteral(" S57-"), QString(), 129);
            const QSignalBlocker block(ComboBoxS57SelDB);
            ComboBoxS57SelDB->clear();
            std::vector<std::string> names;
            if (m_senc->ListInstalledS57Databases(names))
                for (const std::string& n : names)
                    if (!n.empty()) ComboBoxS57SelDB->addItem(q(n));
            // Tests the default name; ComboBoxS57SelDBChange repeats the test for a name the
            // operator picks or types.
            ButtonS57ResetDb->setVisible(m_senc->IsDatabaseInstalled("S57"));
        }
        PageControlChartRight->setCurrentWidget(TabChartS57);
    } catch (...) {
    }
}

void TCIMainWin::ShowNavStickSenc() {
    if (!sencReady()) return;
    try {
        LabelDavodoTitle->setText(QStringLiteral("Davodo SENC NavStick found"));
        NavStickInfo info;
        if (!m_senc->ReadNavStickInfo(SourcePath, info)) return showNoSource(S63ResultText(-35));
        // In both dates 0 stands for unknown, so it is tested before the dates are compared.
        const double s = info.sourceDate, i = info.installedDate;
        const bool times = withTimes(s, i);
        // An undated SENC shows its name and can be loaded. Next come not installed or newer,
        // which load; then older and equal, where the button turns to validation. The captions
        // match InstallSencFromLocation, which validates when the medium is not newer.
        if (s == 0) {
            LabelDavodoPubDate->setText(q("(Database: " + info.name + ")"));
            ButtonDavodoLoadCharts->setText(QStringLiteral("LOAD CHARTS"));
        } else if (i == 0 || s > i) {
            LabelDavodoPubDate->setText(q("Updated " + dateText(s, times)));
            ButtonDavodoLoadCharts->setText(QStringLiteral("LOAD CHARTS"));
        } else if (s < i) {
            // Both compile dates are named here. If they are less than a day apart, such as
            // 45000.25 and 45000.75, the times are added so that the two do not look the same.
            LabelDavodoPubDate->setText(q(fmt("The installed version (compiled %s) is newer than the navstick version (compiled %s).",
                                              {dateText(i, times), dateText(s, times)})));
            ButtonDavodoLoadCharts->setText(QStringLiteral("Validate the installed database"));
        } else {
            LabelDavodoPubDate->setText(q("Updated " + dateText(s, times) + " (already installed)"));
            ButtonDavodoLoadCharts->setText(QStringLiteral("Validate the installed database"));
        }
        PanelDavodoOpArea->hide();
        ReadmeFile = info.readmePath;
        ButtonDavodoReadme->setEnabled(existingFile(ReadmeFile));
        ButtonNavResetDb->hide();
        ButtonNavResetDb->setEnabled(info.installed);
        CheckBoxNavstickLoadAIO->hide();
        setChecked(CheckBoxNavstickLoadAIO, false);
        PageControlChartRight->setCurrentWidget(TabChartNavSync);
    } catch (...) {
    }
}

void TCIMainWin::ShowSencDatabase() {
    if (!sencReady()) return;
    try {
        showNoSource("Valid Davodo SENC database found. Reading...");
        SencDatabaseInfo info;
        if (!m_senc->ReadSENCDatabaseInfo(SourcePath, info)) return showNoSource(S63ResultText(-35));
        const double s = info.date, i = info.installedDate;
        const bool times = withTimes(s, i);
        // This page is shared with the CM93 view, which hides some or all of these controls, so
        // each one is shown again.
        for (QWidget* w : {static_cast<QWidget*>(FoundHeader), static_cast<QWidget*>(FoundText),
                           static_cast<QWidget*>(lblAlternativer), static_cast<QWidget*>(btnDBExecute),
                           static_cast<QWidget*>(radInstall), static_cast<QWidget*>(radUpdate),
                           static_cast<QWidget*>(radRemove), static_cast<QWidget*>(radValidate),
                           static_cast<QWidget*>(lblInstall), static_cast<QWidget*>(lblUpdate),
                           static_cast<QWidget*>(lblRemove), static_cast<QWidget*>(lblValidate)})
            w->show();
        // These texts are set on each visit because the CM93 view and the "Validate installed"
        // branch below leave their own wording behind.
        lblUpdate->setText(QStringLiteral("Update existing Database."));
        radValidate->setText(QStringLiteral("Validate"));
        lblValidate->setText(QStringLiteral("Check that the database is valid."));
        // All four start disabled and each branch enables what fits. sencDatabaseCommand ignores
        // disabled buttons, so this decides what "Start" can do.
        for (QRadioButton* r : {radInstall, radUpdate, radRemove, radValidate}) r->setEnabled(false);
        if (!info.installed) {
            // Nothing is installed, so there is nothing to update or remove. Validation is still
            // open and checks the copy on the medium.
            radInstall->setEnabled(true);
            radValidate->setEnabled(true);
            radInstall->setChecked(true);
            FoundText->setText(QStringLiteral("This Database has not been installed yet."));
        } else if (s == 0 || i == 0 || s > i) {
            // If either date is unknown no comparison is possible, and the database is treated
            // like a newer edition: an update is offered and selected in advance.
            for (QRadioButton* r : {radUpdate, radRemove, radValidate}) r->setEnabled(true);
            radUpdate->setChecked(true);
            FoundText->setText(s == 0 || i == 0
                                   ? QStringLiteral("A version of this database has been installed previously.")
                                   : q("This is a newer edition of an installed database   (compiled " + dateText(i, times) + ")."));
        } else {
            // The installed copy is the same or newer, so updating stays disabled and the
            // validation offered concerns the installed database, not the one at the location.
            radRemove->setEnabled(true);
            radValidate->setText(QStringLiteral("Validate installed"));
            lblValidate->setText(QStringLiteral("Check that the installed database is valid."));
            radValidate->setEnabled(true);
            radValidate->setChecked(true);
            FoundText->setText(s == i ? QStringLiteral("This Database has already been installed.")
                                      : q("This is an older edition of an installed database   (compiled " + dateText(i, times) + ")."));
        }
        std::string header = "Found: " + info.name;
        // The date is left out when unknown, since 0 would be printed as a day in 1899.
        if (s != 0) header += "   (Compiled " + dateText(s, times) + ")";
        FoundHeader->setText(q(header));
        PageControlChartRight->setCurrentWidget(TabChartCM93v3);
    } catch (...) {
    }
}

// Shows the result of the last IdentifyMediaAt. Everything is hidden first and brought back
// according to the status, so that nothing remains from the SENC view; the validate button and its
// label stay hidden because the CM93 side has no such command.
void TCIMainWin::ShowCM93DatabaseState() {
    for (QWidget* w : {static_cast<QWidget*>(FoundHeader), static_cast<QWidget*>(FoundText),
                       static_cast<QWidget*>(lblAlternativer), static_cast<QWidget*>(btnDBExecute),
                       static_cast<QWidget*>(radInstall), static_cast<QWidget*>(radUpdate),
                       static_cast<QWidget*>(radRemove), static_cast<QWidget*>(radValidate),
                       static_cast<QWidget*>(lblInstall), static_cast<QWidget*>(lblUpdate),
                       static_cast<QWidget*>(lblRemove), static_cast<QWidget*>(lblValidate)})
        w->hide();
    for (QWidget* w : {static_cast<QWidget*>(radInstall), static_cast<QWidget*>(radUpdate),
                       static_cast<QWidget*>(radRemove), static_cast<QWidget*>(lblInstall),
                       static_cast<QWidget*>(lblUpdate), static_cast<QWidget*>(lblRemove)})
        w->setEnabled(false);
    lblUpdate->setText(QStringLiteral("Update existing Database with new CD."));
    if (!m_setup) return;
    // The status decides the choices: 1 allows installing, 3 allows updating, 2 and 4 allow
    // neither. 0 leaves everything hidden, and ScanSource then shows the no-source page instead.
    const int state = m_setup->current.status;
    switch (state) {
    case 0:
        return;
    case 1:
        radInstall->setEnabled(true);
        lblInstall->setEnabled(true);
        radInstall->setChecked(true);
        FoundText->setText(QStringLiteral("This Database has not been installed yet."));
        break;
    case 2:
        FoundText->setText(QStringLiteral("This Database has already been installed."));
        break;
    case 3:
        radUpdate->setEnabled(true);
        lblUpdate->setEnabled(true);
        radUpdate->setChecked(true);
        FoundText->setText(QStringLiteral("This Database is a newer edition of an installed DB."));
        break;
    case 4:
        FoundText->setText(QStringLiteral("This Database is an older edition of an installed DB."));
        break;
    default:
        // For a status outside 0 to 4 the header and text appear alone, without the alternatives
        // or the start button.
        FoundHeader->setText(QStringLiteral("No Chart Database Found"));
        FoundText->setText(QStringLiteral("The specified drive does not contain any Databases."));
        FoundHeader->show();
        FoundText->show();
        return;
    }
    if (state == 2 || state == 4) {
        // Nothing is checked that could start.
        for (QRadioButton* r : {radInstall, radUpdate, radRemove}) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusivity is lifted for the moment. With no button checked, btnDBExecuteClick
            // finds no mode and returns.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
    // The alternatives that do not apply are shown too, greyed out by the disabling above.
    for (QWidget* w : {static_cast<QWidget*>(lblAlternativer), static_cast<QWidget*>(btnDBExecute),
                       static_cast<QWidget*>(radInstall), static_cast<QWidget*>(radUpdate),
                       static_cast<QWidget*>(radRemove), static_cast<QWidget*>(lblInstall),
                       static_cast<QWidget*>(lblUpdate), static_cast<QWidget*>(lblRemove)})
        w->show();
    // The edition follows in brackets: a database "ABC" of edition 5 reads "Found: ABC(5)".
    FoundHeader->setText(q("Found: " + m_setup->current.name + "(" + std::to_string(m_setup->current.edition) + ")"));
    FoundHeader->show();
    FoundText->show();
}

// ---- commands --------------------------------------------------------------------------------------------------

void TCIMainWin::ButtonLoadChartsS63Click() {
    // With the SENC layer ready the install manager does the work; the rest of this method serves
    // the chart load thread and the AIO delivery.
    if (sencReady()) return InstallSencFromLocation();
    // One worker at a time: a click while the loader is busy does nothing.
    if (LoaderBusy.load() || !m_manager) return;
    S63_CD& m = m_manager->loadedMedium;
    if (m.Aio) {
        // Without a ready SENC layer an AIO delivery cannot be installed: nothing is asked or remembered.
        if (!sencRunsPossible()) return;
        // An automatic run asks no questions. The hook is tested before it is called, so without
        // one there is no warning.
        if (!AutoScan && m_hooks.AioLayerShown && m_hooks.AioLayerShown() &&
            !ask("WARNING: AIO will be unavailable while loading.\nAre you sure you want to load AIO now?"))
            return;
        // Stored after the question, so a refused load does not change the remembered path.
        mainSettings().latest_aio_load_path = m.MediaPath;
        return InstallSencFromLocation();
    }
    // One of the three signatures is enough. Which one it was matters for the confidence question,
    // not for this test.
    const bool verified = m.SignedByIho || m.SignedByInstalledCertificate || m.SignedByIncludedCertificate;
    if (!AutoScan) {
        // The box belongs to the NavStick page and counts while it is shown there. The AIO folder
        // is then noted as the pending location, to follow the charts.
        if (!CheckBoxNavstickLoadAIO->isHidden() && CheckBoxNavstickLoadAIO->isChecked()) {
            m_fields.PendingLocation = m.AioFolder;
            AioFollows = true;
        }
        if (!verified) {
            tell(S63ResultText(-25));
            return;
        }
        // NavStick and Nautisk sets are exempt; another source below confidence 4 needs the
        // operator's yes.
        if (!m.NavStick && !m.Nautisk && m.Confidence < 4 &&
            !ask("Warning: Confidence of authenticity is low for this S-63 data source!\nThis means that the system "
                 "cannot independently verify the authenticity of the charts.\nDo you still want to load?"))
            return;
    } else if (!verified) {
        // Unverified data is never loaded, not even in one click: the refusal stands on the page.
        showNoSource(S63ResultText(-25));
        // Ends the one-click sequence, which has no operator at hand to answer for the refused
        // data.
        m_fields.OneClick = false;
        return;
    }
    // The database is named after the data server: "GB" gives "(S63-GB)". The open test, the
    // warning and the release must all use the same name.
    const std::string name = "(S63-" + m.DataServer + ")";
    if (!AutoScan && m_hooks.DatabaseOpen && m_hooks.DatabaseOpen(name) &&
        !ask("WARNING: The chart database " + name + " will be unavailable while loading.\nAre you sure you want to load charts now?"))
        return;
    mainSettings().latest_chart_load_path = m.MediaPath.empty() ? SourcePath : m.MediaPath;
    // Released after the last question and before the worker starts, so a refusal leaves the
    // charts available.
    ReleaseDatabase(name);
    startWorker(std::make_unique<ChartLoadThread>(LogFileName, *this));
}

void TCIMainWin::ButtonLoadChartsS57Click() {
    if (sencReady()) return InstallSencFromLocation();
    if (LoaderBusy.load() || !m_manager) return;
    // Falls back to the name ShowS57Source sets as default, so an empty target still leads to a
    // definite database.
    const std::string name = m_manager->plainTargetDatabase.empty() ? "(S57)" : m_manager->plainTargetDatabase;
    if (!AutoScan && m_hooks.DatabaseOpen && m_hooks.DatabaseOpen(name) &&
        !ask("WARNING: The chart database " + name + " will be unavailable while loading.\nAre you sure you want to load charts now?"))
        return;
    ReleaseDatabase(name);
    startWorker(std::make_unique<ChartLoadThread>(LogFileName, *this));
}

void TCIMainWin::ButtonLoadChartsS63MediaClick() {
    if (sencReady()) return InstallSencFromMediaList();
    if (LoaderBusy.load() || !m_manager) return;
    const S63_MediaListing& listing = m_manager->listing;
    const std::string name = "(S63-" + listing.DataServer + ")";
    // As in the SENC run, the first volume's confidence speaks for the set. An empty listing skips
    // the question.
    if (!AutoScan && !listing.Volumes.empty() && listing.Volumes.front().Medium.Confidence < 4 &&
        !ask("Warning: Confidence of authenticity is low for this S-63 data source!\nThis means that the system "
             "cannot independently verify the authenticity of the charts.\nDo you still want to load?"))
        return;
    if (!AutoScan && m_hooks.DatabaseOpen && m_hooks.DatabaseOpen(name) &&
        !ask("WARNING: The chart database " + name + " will be unavailable while loading.\nAre you sure you want to load charts now?"))
        return;
    // The listing's folder is preferred; SourcePath stands in when it is empty.
    mainSettings().latest_chart_load_path = listing.Folder.empty() ? SourcePath : listing.Folder;
    ReleaseDatabase(name);
    startWorker(std::make_unique<ChartLoadThread>(LogFileName, *this));
}

void TCIMainWin::btnDBExecuteClick() {
    if (sencReady()) return sencDatabaseCommand();
    if (!m_setup) return;
    // -1 means no choice that can start, 0 installs and 1 updates; the value goes to the worker.
    // The hidden test keeps a leftover check mark on a control that is not shown from counting.
    int mode = -1;
    if (!radInstall->isHidden() && radInstall->isChecked()) {
        mode = 0;
    } else if (!radUpdate->isHidden() && radUpdate->isChecked()) {
        const std::string& name = m_setup->current.name;
        if (!AutoScan && m_hooks.DatabaseOpen && m_hooks.DatabaseOpen(name) &&
            !ask("WARNING: The chart database " + name + " will be unavailable while updating.\nAre you sure you want to update now?"))
            return;
        mode = 1;
    }
    if (mode < 0) return;
    // Set when a mode is certain, so neither a refused update nor an idle click changes the
    // remembered path.
    mainSettings().latest_chart_load_path = SourcePath;
    ReleaseDatabase(m_setup->current.name);
    startWorker(std::make_unique<CM93LoadThread>(LogFileName, mode, *this));
}

// The box is passed in because two pages have one each. Both are filled from this setting when
// their page is shown, which keeps them in step.
void TCIMainWin::cbUpdateMonitorDisableClick(QCheckBox* box) { mainSettings().disable_chart_update_monitor = box->isChecked(); }

void TCIMainWin::CheckBoxIgnoreErrorsClick(QCheckBox* clicked) {
    // The three pages present one option, so the others follow the clicked box. setChecked blocks
    // their signals, which keeps the mirroring from calling itself.
    for (QCheckBox* b : {CheckBoxIgnoreErrors, CheckBoxIgnoreErrors2, CheckBoxIgnoreErrors3})
        if (b != clicked) setChecked(b, clicked->isChecked());
}

void TCIMainWin::CheckBoxFullVerifyClick(QCheckBox* clicked) {
    const bool full = clicked->isChecked();
    for (QCheckBox* b : {CheckBoxFullVerify, CheckBoxFullVerify2, CheckBoxFullVerify3})
        if (b != clicked) setChecked(b, full);
    if (!m_manager) return;
    // If the verifier cannot be switched, all three boxes go back to what is really active, so
    // they do not promise a check that will not be made.
    if (!SetQuickVerifier(!full))
        for (QCheckBox* b : {CheckBoxFullVerify, CheckBoxFullVerify2, CheckBoxFullVerify3}) setChecked(b, !IsQuickVerifierActive());
}

void TCIMainWin::CheckBoxS57LoadAllClick() {
    // The list and its two buttons appear when "load all" is off; this changes what is visible,
    // not the selection.
    const bool list = !CheckBoxS57LoadAll->isChecked();
    CheckListBoxS57Cells->setVisible(list);
    ButtonS57SelAll->setVisible(list);
    ButtonS57SelNone->setVisible(list);
}

void TCIMainWin::ButtonS57SelAllClick() {
    {
        // Blocked so that the rows do not each run the click handler; the cells are updated
        // together just below.
        const QSignalBlocker block(CheckListBoxS57Cells);
        for (int i = 0; i < CheckListBoxS57Cells->count(); ++i) CheckListBoxS57Cells->item(i)->setCheckState(Qt::Checked);
    }
    // The load follows Deselected on the cells, not the check marks, so both have to be changed
    // together.
    if (m_manager)
        for (auto& [name, cell] : m_manager->loadedMedium.Cells) cell.Deselected = false;
    ButtonLoadChartsS57->setEnabled(true);
}

void TCIMainWin::ButtonS57SelNoneClick() {
    {
        const QSignalBlocker block(CheckListBoxS57Cells);
        for (int i = 0; i < CheckListBoxS57Cells->count(); ++i) CheckListBoxS57Cells->item(i)->setCheckState(Qt::Unchecked);
    }
    if (m_manager)
        for (auto& [name, cell] : m_manager->loadedMedium.Cells) cell.Deselected = true;
    // With no cell selected there is nothing to load. Checking a single row enables the button
    // again through CheckListBoxS57CellsClickCheck.
    ButtonLoadChartsS57->setEnabled(false);
}

void TCIMainWin::CheckListBoxS57CellsClickCheck(int row) {
    if (!m_manager || row < 0 || row >= CheckListBoxS57Cells->count()) return;
    QListWidgetItem* item = CheckListBoxS57Cells->item(row);
    // Finds the cell by the row's text. A row without a matching cell is left alone, so the map
    // does not gain entries from the list.
    auto it = m_manager->loadedMedium.Cells.find(item->text().toStdString());
    if (it == m_manager->loadedMedium.Cells.end()) return;
    it->second.Deselected = item->checkState() != Qt::Checked;
    bool any = false;
    // Stops at the first checked row: loading needs at least one cell, however many there are.
    for (int i = 0; i < CheckListBoxS57Cells->count() && !any; ++i) any = CheckListBoxS57Cells->item(i)->checkState() == Qt::Checked;
    ButtonLoadChartsS57->setEnabled(any);
}

void TCIMainWin::CheckBoxS57SelDBClick() {
    const bool on = CheckBoxS57SelDB->isChecked();
    LabelS57SelDB->setVisible(on);
    EditS57SelDB->setVisible(on);
    ComboBoxS57SelDB->setVisible(on);
    if (!on) {
        // The signal is held back so that the change handler runs once, by the direct call below.
        // With the box off it then works from empty text and sets the name that belongs to it.
        const QSignalBlocker block(ComboBoxS57SelDB);
        ComboBoxS57SelDB->setEditText({});
    }
    ComboBoxS57SelDBChange();
}

void TCIMainWin::ComboBoxS57SelDBChange() {
    if (!m_manager) return;
    const S57DestinationResult r = S57DestinationName(ComboBoxS57SelDB->currentText().toStdString(), sencReady());
    // The text is written back when cleaning changed it and otherwise left alone, so ordinary
    // typing does not disturb the cursor. The blocker keeps the write from entering this handler
    // again.
    if (r.replaced) {
        const QSignalBlocker block(ComboBoxS57SelDB);
        ComboBoxS57SelDB->setEditText(q(r.cleanedText));
    }
    m_manager->plainTargetDatabase = r.name;
    // The remove button follows the name in the box, so it appears when that very database is
    // installed.
    if (sencReady()) ButtonS57ResetDb->setVisible(m_senc->IsDatabaseInstalled(r.name));
}

void TCIMainWin::CheckListBoxMediaClickCheck(int row) {
    if (!m_manager || row < 0 || row >= static_cast<int>(m_manager->listing.Volumes.size())) return;
    // The volume is found by row, which holds because ShowS63Media builds the list in the order of
    // Volumes.
    m_manager->listing.Volumes[static_cast<std::size_t>(row)].Selected = CheckListBoxMedia->item(row)->checkState() == Qt::Checked;
    updateMediaSelectButton();
}

void TCIMainWin::ButtonMediaSelectClick() {
    if (!m_manager) return;
    int checked = 0;
    for (int i = 0; i < CheckListBoxMedia->count(); ++i)
        if (CheckListBoxMedia->item(i)->checkState() == Qt::Checked) ++checked;
    // The counterpart of the caption rule in updateMediaSelectButton: of five rows, two checked
    // select all and three checked clear all, so the click does what the caption says.
    const bool all = checked <= CheckListBoxMedia->count() / 2;
    {
        const QSignalBlocker block(CheckListBoxMedia);
        auto& volumes = m_manager->listing.Volumes;
        // Bounded by both counts, so a list and a listing of different length cannot lead to an
        // index outside either.
        for (int i = 0; i < CheckListBoxMedia->count() && i < static_cast<int>(volumes.size()); ++i) {
            QListWidgetItem* item = CheckListBoxMedia->item(i);
            // Rows of volumes that were not authenticated keep their state.
            if (!(item->flags() & Qt::ItemIsEnabled)) continue;
            volumes[static_cast<std::size_t>(i)].Selected = all;
            item->setCheckState(all ? Qt::Checked : Qt::Unchecked);
        }
    }
    ButtonMediaSelect->setText(all ? QStringLiteral("SELECT NONE") : QStringLiteral("SELECT ALL"));
    ButtonLoadChartsS63Media->setEnabled(all);
}

void TCIMainWin::CheckListBoxMediaClick() {
    const int row = CheckListBoxMedia->currentRow();
    // Guards against no current row, which Qt reports as -1, and against a row beyond the listing.
    ButtonMediaDetails->setEnabled(m_manager && row >= 0 && row < static_cast<int>(m_manager->listing.Volumes.size()));
}

void TCIMainWin::ButtonMediaDetailsClick() {
    const int row = CheckListBoxMedia->currentRow();
    if (!m_manager || row < 0 || row >= static_cast<int>(m_manager->listing.Volumes.size())) return;
    // A disabled row can still be the current one, so the flag is tested before its details are
    // opened.
    if (!(CheckListBoxMedia->item(row)->flags() & Qt::ItemIsEnabled)) return;
    // Passes a pointer into the Volumes list. ShowS63Source uses it during the call and does not
    // keep it, which matters because the next scan clears the listing.
    ShowS63Source(true, &m_manager->listing.Volumes[static_cast<std::size_t>(row)].Medium);
}

// Goes back without reading the media again, so the check marks stay as the operator left them.
void TCIMainWin::ButtonReturnClick() { PageControlChartRight->setCurrentWidget(TabChartS63Media); }

}  // namespace orveld
