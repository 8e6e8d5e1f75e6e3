// TCIMainWin: the chart loader window ("Chart Loader"). It owns the loader's managers (the import manager,
// the S-57 importer, the CM93v3 set-up manager, the SENC layer's queries) and the progress block; the user
// picks a folder or stick in DirListCD, sees what it holds and its authenticity, loads it with progress and
// log, manages the installed certificates and reads past day logs. The main window drives it through the
// entry points (the one-click update offer, AutoLoadFromLocation, DeleteDatabaseCell).
//
// Pages: PageControlMain (tabs hidden) holds TabMain (PageControlMainSub: "Load Charts", "View Logs",
// "Certificates"), TabProcessing, TabFinalize and TabMessage. The load tab's right side
// (PageControlChartRight, tabs hidden) shows one source page per kind of chart source.
//
// The workers (ChartLoadThread, FinalizeDBThread, DeleteDBCellThread, CM93LoadThread, the update monitor)
// reach the window only through LoaderWindowSteps on the main thread. The destructor joins them
// (LoaderThreads::Shutdown) before it frees the managers they use.
//
// The main window's services come through LoaderHostHooks (an unset hook means "no main window").
// The SENC layer comes from the factory set with SetSencSourceQueriesFactory; none means no SDK. SENC and
// AIO installs, validations and removals (TCIMainWinSenc.cpp) run through the window's DavodoInstallManager,
// which drives the processing page through DavodoInstallView and is polled by TimerDavodoLoad.
//
// Thread safety: main thread only, except RunOnMainThread (any thread).
//
// Example:
//   auto loader = std::make_unique<TCIMainWin>();
//   loader->hooks().ReleaseChartDatabase = [&](const std::string& n) { return form.ReleaseChartDatabase(n); };
//   loader->Initialize();                 // once, during start-up
//   loader->show();
#pragma once

#include "chartprogram/chartloader/DavodoInstallManager.h"
#include "chartprogram/chartloader/LoaderThreads.h"
#include "chartprogram/chartloader/LoaderWindowSteps.h"
#include "chartprogram/chartloader/MainThreadCall.h"
#include "chartprogram/chartloader/SencSourceQueries.h"
#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/LoadThreadHost.h"
#include "chartprogram/common/PlanningLinks.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeView;

namespace orveld {

class S57Importer;
class S63Manager;
class S63_ProgressData;
class SetupManager;
struct S63_CD;

// The program-wide switch of the SENC chart mode. Off: nothing in the program sets it (tests do).
extern bool SencChartMode;

// What the loader needs of the main window; every hook may be unset.
struct LoaderHostHooks : HookSet<LoaderHostHooks> {
    std::function<bool(const std::string&)> ReleaseChartDatabase;   // TForm1::ReleaseChartDatabase
    std::function<void(const std::string&)> RestoreChartDatabase;   // TForm1::RestoreChartDatabase
    std::function<void()> HideChartInfoWindows;                     // keeping the loader
    std::function<void()> HideOfferPanel;                           // the message panel's chart-load offer
    // The left edge of the chart panel and the bottom of the main window, in screen pixels.
    std::function<std::optional<QPoint>()> DockPoint;
    std::function<bool(const std::string&)> DatabaseOpen;           // MapManager::HasBase
    std::function<bool()> AioLayerShown;                            // the main view's overlay layer ready and shown
    std::function<std::optional<DatabaseStateMap>()> AioVerifyMap;
    std::function<void()> HideChartLibrary;
    std::function<void()> ShowChartLibrary;
};

// The spinning indicator of the processing page: ten positions.
class LedSpiral : public QWidget {
    Q_OBJECT
public:
    explicit LedSpiral(QWidget* parent = nullptr);
    [[nodiscard]] int position() const { return m_position; }
    void setPosition(int position);
    void advance() { setPosition((m_position + 1) % 10); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_position = 0;
};

// The folder list of the load tab: the root file system and the volumes below /media, /run/media and /mnt.
class DirectoryList : public QWidget, public DirectoryListAppearance {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);
    [[nodiscard]] QTreeView* view() const { return m_view; }
    // The selected folder ("" none).
    [[nodiscard]] std::string SelectedFolder() const;
    void SelectFolder(const std::string& folder);
    // Roots shown: "/" and the mounted removable volumes.
    [[nodiscard]] static std::vector<std::string> Roots();

    com::HRESULT SetPalette(const com::Variant& palette) override;
    com::HRESULT SetFonts(const DirectoryListFont& first, const DirectoryListFont& second,
                          const DirectoryListFont& third) override;

signals:
    void changed();

private:
    QTreeView* m_view = nullptr;
    QFileSystemModel* m_model = nullptr;
};

// The README viewer ("README.TXT").
class TFormReadme : public QDialog {
    Q_OBJECT
public:
    explicit TFormReadme(QWidget* parent = nullptr);
    // Loads at most kMaxViewedFileBytes of the file; false when it cannot be read.
    bool LoadFile(const std::string& path);
    QPlainTextEdit* MemoReadme = nullptr;
    QPushButton* ButtonClose = nullptr;
};

// Viewers read at most this much of a README or log file.
inline constexpr std::uintmax_t kMaxViewedFileBytes = 8ULL * 1024 * 1024;
// Reads at most kMaxViewedFileBytes of a text file as Latin-1 text (nullopt when it cannot be opened).
[[nodiscard]] std::optional<QString> ReadViewedText(const std::string& path);

class TCIMainWin : public QWidget, public LoaderWindowSteps, public ChartLoaderWindow, public DavodoInstallView {
    Q_OBJECT
public:
    static constexpr int kWidth = 1015;
    static constexpr int kLoadHeight = 399;
    static constexpr int kS57ListWidth = 160;   // the destination database list in CM93v3 mode
    static constexpr int kLogListWidth = 200;   // the View Logs page's list of days, at least
    static constexpr int kProcessingHeight = 241;

    explicit TCIMainWin(QWidget* parent = nullptr);
    ~TCIMainWin() override;

    // The SENC layer's creation for Initialize (none: no SDK). Tests set and reset it.
    static void SetSencSourceQueriesFactory(SencSourceQueriesFactory factory);
    [[nodiscard]] static const SencSourceQueriesFactory& sencSourceQueriesFactory();

    LoaderHostHooks& hooks() { return m_hooks; }

    // Start-up: managers, certificates, importer, unfinalized database, CM93v3 tools.
    void Initialize();

    // --- ChartLoaderWindow ------------------------------------------------------------------------------
    [[nodiscard]] bool Visible() const override { return isVisible(); }
    void Hide() override { hide(); }
    void Show() override;
    void StartUpdateMonitor(const std::string& location, const std::string& second) override;
    void DeleteDatabaseCell(const std::string& database, const std::string& cell) override;

    // --- Entry points -----------------------------------------------------------------------------------
    bool HasUpdateOffer();
    void TakeUpdateOffer(std::string& location, std::string& second, std::string& database, std::string& description);
    void AutoLoadFromLocation(const std::string& location, const std::string& second);
    void AddProcessingLine(const std::string& text, bool stamped, bool keep);
    void AppendProcessingText(const std::string& text);
    void SetPalette(int index, const std::vector<std::uint32_t>& colours);

    // --- Scanning -----------------------------------------------------------------------------------------
    void ScanSource();
    void DirListCDChange();
    void ShowS63Source(bool read, S63_CD* medium);
    void ShowNavStickSenc();
    void ShowSencDatabase();
    void ShowAioSource();
    void ShowNavStick();
    void ShowNautisk();
    void ShowS63Media(bool keepSelection);
    void ShowS57Source();
    void ShowCM93DatabaseState();

    // --- Commands ---------------------------------------------------------------------------------------
    void ButtonLoadChartsS63Click();
    void ButtonLoadChartsS57Click();
    void ButtonLoadChartsS63MediaClick();
    void btnDBExecuteClick();
    void ButtonMessageOkClick();
    void ButtonProcessingStopClick();
    void ButtonFinalizeClick();
    void ButtonFinalizePostponeClick();
    void ButtonReadmeClick();
    void CheckBoxIgnoreErrorsClick(QCheckBox* clicked);
    void CheckBoxFullVerifyClick(QCheckBox* clicked);
    void CheckBoxS57LoadAllClick();
    void CheckBoxS57SelDBClick();
    void ComboBoxS57SelDBChange();
    void ButtonS57SelAllClick();
    void ButtonS57SelNoneClick();
    void CheckListBoxS57CellsClickCheck(int row);
    void CheckListBoxMediaClickCheck(int row);
    void CheckListBoxMediaClick();
    void ButtonMediaSelectClick();
    void ButtonMediaDetailsClick();
    void ButtonReturnClick();
    void cbUpdateMonitorDisableClick(QCheckBox* box);
    // "Remove Installed" of the S-63, S-57, NavStick and media pages.
    void ButtonResetDbClick();
    // A right-button press on the NavStick title shows "Remove Installed".
    void LabelDavodoTitleMouseDown(Qt::MouseButton button);
    void TimerDavodoLoadTimer();
    void TimerProgressTimer();
    void ReleaseDatabase(const std::string& name);
    void SetFixedSize(int width, int height);
    void SetLoaderSize(int width, int height) { SetFixedSize(width, height); }

    // --- SENC and AIO runs (TCIMainWinSenc.cpp) -----------------------------------------------------------
    // What the SENC layer makes of the selected location; found false when it recognises nothing.
    struct SencLocation {
        bool found = false;
        std::string name;         // the SENC database name
        std::string folder;       // the folder the run reads
        bool navStick = false;
        bool sencSource = false;  // SENC data (a SENC delivery or a NavStick carrying one), not exchange sets
        bool update = false;      // a database of that name is installed
        double mediumDate = 0, installedDate = 0;
    };
    [[nodiscard]] SencLocation IdentifySencLocation();
    // The SENC database name for the selected location ("" when the SENC layer recognises nothing).
    [[nodiscard]] std::string SencDatabaseNameForLocation();
    void InstallSencFromLocation();
    // The selected volumes of the multi-volume medium.
    void InstallSencFromMediaList();
    void ValidateSencDatabase();
    // The current medium is an AIO delivery that the S-63 page shows.
    [[nodiscard]] bool AioMediumShown() const;
    [[nodiscard]] DavodoInstallManager* installManager() const { return m_install.get(); }

    // --- DavodoInstallView ------------------------------------------------------------------------------
    void ClearProcessing() override { ClearProcessingList(); }
    void AddProcessingLine(const std::string& line) override { AddProcessingLine(line, false, true); }
    void RepaintProcessing() override;
    void SetLabelProcessing(const std::string& text) override { SetProcessingText(text); }
    void SetEta(const std::string& text) override { SetEtaText(text); }
    void SetProgress(int position, int maximum) override;
    void SetStopButton(const std::string& caption, bool enabled) override;
    void ShowProcessingTab() override { ShowProcessingPage(); }
    void ShowSpiral(bool shown) override { SetBusyIndicatorVisible(shown); }
    void AdvanceSpiral() override;
    void EnableDavodoTimer(bool enabled) override;
    [[nodiscard]] bool StartedAutomatically() override { return m_fields.OneClick; }

    // --- Logs page ----------------------------------------------------------------------------------------
    void TabLogsShow();
    void ListBoxLogDatesClick();

    // --- Certificates -------------------------------------------------------------------------------------
    void TabCertificatesShow();
    void FillCertificateList();
    void ShowSelectedCertificate();
    void ButtonCertTrustClick();
    void ButtonCertDelClick();
    // The file chosen in OpenDialogCert, or given by tests ("" = the dialog is shown).
    void ButtonCertAddClick(const std::string& chosenFile = {});

    // --- LoaderWindowSteps --------------------------------------------------------------------------------
    bool RunOnMainThread(const std::function<void()>& step) override;
    void ClearProcessingList() override;
    void SetProcessingText(const std::string& text) override;
    void SetEtaText(const std::string& text) override;
    void SetProgressPosition(int position) override;
    void SetProgressToMaximum() override;
    void SetStopButtonCaption(const std::string& caption) override;
    void SetStopButtonEnabled(bool enabled) override;
    void ShowProcessingPage() override;
    void SetBusyIndicatorVisible(bool visible) override;
    void SetProgressTimer(bool enabled) override;
    void Repaint() override;
    [[nodiscard]] bool IgnoreErrorsChecked() const override;
    void SetIgnoreErrorsChecked(bool checked) override;
    void DrainLogQueue() override;
    void RestoreDatabase() override;
    void HideLoader() override { hide(); }
    void ShowChartLibrary() override;
    LoaderWindowFields& Fields() override { return m_fields; }
    [[nodiscard]] LoaderWindowArea ErrorReportArea() const override;
    void EnterOfferLock() override { m_offerLock.lock(); }
    void LeaveOfferLock() override { m_offerLock.unlock(); }
    void SetOffer(const ChartUpdateOffer& offer) override;
    [[nodiscard]] std::optional<DatabaseStateMap> AioVerifyMap() const override;
    [[nodiscard]] bool DavodoReady() const override;

    // --- State (read by tests and the wiring) ---------------------------------------------------------------
    [[nodiscard]] LoaderThreads& threads() { return m_threads; }
    [[nodiscard]] SencSourceQueries* senc() const { return m_senc.get(); }
    [[nodiscard]] bool Closing() const { return m_call.Closed(); }
    // Processing lines as the memo holds them.
    [[nodiscard]] std::vector<std::string> ProcessingLines() const { return m_processingLines; }

    std::string LogFileName;
    std::string SourcePath;
    std::string ReadmeFile;
    bool SencMode = false;
    bool InitFailed = false;
    bool AutoScan = false;
    bool AioFollows = false;
    bool Sizing = false;
    int SetHeight = kLoadHeight;
    int FixedHeight = 0;
    bool UnfinalizedFound = false;
    std::string ReleasedDatabase;
    std::string OfferLocation, OfferSecondLocation, OfferDescription, OfferDatabase;
    struct Colours {
        std::uint32_t background;
        std::uint32_t text;
    };
    std::array<Colours, 3> HighlightColours{};   // alert, warning, good (0x00BBGGRR)
    static constexpr int kAlert = 0, kWarning = 1, kGood = 2;

    // --- Controls -------------------------------------------------------------------------------------------
    QStackedWidget* PageControlMain = nullptr;
    QWidget *TabMain = nullptr, *TabProcessing = nullptr, *TabFinalize = nullptr, *TabMessage = nullptr;
    QTabWidget* PageControlMainSub = nullptr;
    QWidget *TabLoadCharts = nullptr, *TabLogs = nullptr, *TabCertificates = nullptr;
    DirectoryList* DirListCD = nullptr;
    QStackedWidget* PageControlChartRight = nullptr;
    QWidget *TabChartNoSource = nullptr, *TabChartS63 = nullptr, *TabChartS57 = nullptr, *TabChartCM93v3 = nullptr,
            *TabChartNavSync = nullptr, *TabChartS63Media = nullptr;
    QLabel* LabelNoSource = nullptr;
    // S-63 page.
    QLabel *LabelS63Name = nullptr, *LabelPubDate = nullptr, *LabelNumCells = nullptr, *LabelConfidence = nullptr;
    QPlainTextEdit* MemoConfDetails = nullptr;
    QPushButton *ButtonLoadChartsS63 = nullptr, *ButtonReadme = nullptr, *ButtonResetDb = nullptr, *ButtonReturn = nullptr;
    QCheckBox *CheckBoxIgnoreErrors = nullptr, *CheckBoxFullVerify = nullptr, *cbUpdateMonitorDisable = nullptr;
    // S-57 page.
    QLabel *LabelS57Line1 = nullptr, *LabelS57Line2 = nullptr, *LabelS57SelDB = nullptr;
    QPushButton *ButtonLoadChartsS57 = nullptr, *ButtonReadme2 = nullptr, *ButtonS57SelAll = nullptr,
                *ButtonS57SelNone = nullptr, *ButtonS57ResetDb = nullptr;
    QCheckBox *CheckBoxIgnoreErrors2 = nullptr, *CheckBoxFullVerify2 = nullptr, *CheckBoxS57LoadAll = nullptr,
              *CheckBoxS57SelDB = nullptr;
    QComboBox* ComboBoxS57SelDB = nullptr;
    QLineEdit* EditS57SelDB = nullptr;
    QListWidget* CheckListBoxS57Cells = nullptr;
    // CM93v3 / SENC database page.
    QLabel *FoundHeader = nullptr, *FoundText = nullptr, *lblAlternativer = nullptr, *lblInstall = nullptr,
           *lblUpdate = nullptr, *lblRemove = nullptr, *lblValidate = nullptr;
    QRadioButton *radInstall = nullptr, *radUpdate = nullptr, *radRemove = nullptr, *radValidate = nullptr;
    QPushButton* btnDBExecute = nullptr;
    // NavStick page.
    QLabel *LabelDavodoTitle = nullptr, *LabelDavodoPubDate = nullptr, *ImageDavodoOpArea = nullptr;
    QPushButton *ButtonDavodoLoadCharts = nullptr, *ButtonDavodoReadme = nullptr, *ButtonNavResetDb = nullptr;
    QCheckBox *CheckBoxNavstickLoadAIO = nullptr, *cbUpdateMonitorDisable2 = nullptr;
    QWidget *PanelDavodoOpArea = nullptr, *PanelDavodoLeft = nullptr;
    // Media page.
    QLabel *LabelS63MediaName = nullptr, *LabelS63MediaDate = nullptr, *LabelS63MediaRegional = nullptr;
    QListWidget* CheckListBoxMedia = nullptr;
    QPushButton *ButtonLoadChartsS63Media = nullptr, *ButtonMediaDetails = nullptr, *ButtonMediaSelect = nullptr,
                *ButtonMediaResetDb = nullptr;
    QCheckBox *CheckBoxIgnoreErrors3 = nullptr, *CheckBoxFullVerify3 = nullptr;
    // Logs page.
    QListWidget* ListBoxLogDates = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    // Certificates page.
    QListWidget* ListBoxCerts = nullptr;
    QPushButton *ButtonCertTrust = nullptr, *ButtonCertDel = nullptr, *ButtonCertAdd = nullptr;
    QWidget* PanelCertR = nullptr;
    QPlainTextEdit *MemoCertCRT = nullptr, *MemoCertTXT = nullptr;
    QLabel *LabelCertMatch = nullptr, *LabelCertHelp = nullptr, *LabelCertNoSel = nullptr;
    // Processing page.
    QLabel *LabelProcessing = nullptr, *LabelETA = nullptr;
    QPushButton* ButtonProcessingStop = nullptr;
    QProgressBar* ProgressBarLoad = nullptr;
    LedSpiral* LedSpiralProcessing = nullptr;
    QPlainTextEdit* MemoProcessing = nullptr;
    // Finalize and message pages.
    std::array<QLabel*, 5> LabelFinalize{};
    QPushButton *ButtonFinalize = nullptr, *ButtonFinalizePostpone = nullptr;
    QLabel* LabelMessage = nullptr;
    QPushButton* ButtonMessageOk = nullptr;
    QTimer *TimerProgress = nullptr, *TimerDavodoLoad = nullptr;
    TFormReadme* FormReadme = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Form events, public for tests.
    void FormShow();
    void FormHide();
    [[nodiscard]] bool FormCloseQuery() const;
    // The size the window keeps when asked for (width, height).
    [[nodiscard]] QSize FormCanResize(QSize asked) const;
    void TabMainShow();
    void TabProcessingShow();
    void TabLoadChartsShow();
    void FormKeyDown(int key, bool control);

private:
    void buildForm();
    QWidget* buildS63Page();
    QWidget* buildS57Page();
    // The destination field shows prefix and suffix of the database name with the list, listWidth wide,
    // standing between them.
    void frameS57Destination(const QString& prefix, const QString& suffix, int listWidth);
    void layoutS57Destination();
    struct S57Frame {
        QString prefix, suffix;
        int listWidth = 0;
    } m_s57Frame;
    QWidget* buildCM93Page();
    QWidget* buildNavSyncPage();
    QWidget* buildMediaPage();
    void buildLogsPage();
    void buildCertificatesPage();
    void buildProcessingPage();
    void buildFinalizeAndMessagePages();
    void appendMessage(const std::string& text);
    void showNoSource(const std::string& text);
    void beginReading(const std::string& text);
    bool davodoReady() const;
    bool sencReady() const { return SencMode && davodoReady(); }
    bool installedBySourceName(const std::string& folder);
    void applyFullVerifyRule(QCheckBox* box);
    void setChecked(QCheckBox* box, bool checked);
    void updateMediaSelectButton();
    void placeWindow();
    void colourPane(QPlainTextEdit* pane, int which);
    void startWorker(std::unique_ptr<LoaderWorker> worker);
    bool ask(const std::string& text, const std::string& caption = "Orveld Chart Loading");
    void tell(const std::string& text, const std::string& caption = "Orveld Chart Loading");
    // The cancelled-cell notice and the missing-BASE-media question before a SENC import; false when the
    // operator declines. Their texts are appended to lines.
    bool sencImportChecks(bool forListing, std::vector<std::string>& lines);
    void sencDatabaseCommand();
    bool sencRunsPossible() const { return davodoReady() && m_manager && m_install; }
    void onSubPageChanged(int index);

    LoaderHostHooks m_hooks;
    LoaderWindowFields m_fields;
    std::recursive_mutex m_offerLock;
    bool m_offerLockHeld = false;
    MainThreadCall m_call;
    LoaderThreads m_threads;
    std::unique_ptr<S63_ProgressData> m_progress;
    std::unique_ptr<S63Manager> m_manager;
    std::unique_ptr<S57Importer> m_importer;
    std::unique_ptr<SetupManager> m_setup;
    std::unique_ptr<SencSourceQueries> m_senc;
    std::unique_ptr<DavodoInstallManager> m_install;
    std::vector<std::string> m_processingLines;
    bool m_shutDown = false;

    // Changes to the processing list are made on m_processingLines first and shown in the memo once per
    // batch: a memo append per line costs a text-document edit, its signals and a scroll each, which a tick
    // of a thousand queued lines cannot afford.
    struct ProcessingEdit {
        std::size_t shown = 0;     // leading list lines the memo already shows
        std::string joined;        // text joined to the last of those lines
        bool cutBack = false;      // the list was cut back: the memo is refilled
    };
    [[nodiscard]] ProcessingEdit beginProcessingEdit() const { return {m_processingLines.size(), {}, false}; }
    void addToProcessingList(ProcessingEdit& edit, std::string line, bool keep);
    void joinToProcessingList(ProcessingEdit& edit, const std::string& text);
    void showProcessingEdit(const ProcessingEdit& edit);
};

// The loader window of the program while it lives (null otherwise).
[[nodiscard]] TCIMainWin* chartLoaderWindow();

}  // namespace orveld
