/*
 * Builds the chart loader window and steers loading chart media into the databases. Initialize
 * creates the managers and gathers start-up messages; showing the window then chooses between the
 * message, finalize and main pages. A chosen folder or an automatic location leads to a source
 * page, whose button starts the work. Workers report through a shared progress block, which a
 * timer on the window's thread empties into the bar and the log memo, and through the window's
 * step methods. The stop button aborts a run or, once it is over, returns to the main page and
 * takes up a pending second location.
 */
#include "chartprogram/chartloader/TCIMainWin.h"

#include "chartprogram/S63Loader/CertificateStore.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/chartloader/ChartLoadThread.h"
#include "chartprogram/chartloader/ChartUpdateMonitorThread.h"
#include "chartprogram/chartloader/LoaderNames.h"
#include "chartprogram/chartloader/SetupManager.h"
#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/Splash.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/MountedVolumes.h"
#include "platform/os/Paths.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orveld {

// Initialize copies this into SencMode once, so it has to be set before that call; a later change
// does not reach a window that is already initialized.
bool SencChartMode = false;

namespace {

namespace fs = std::filesystem;

// The first window constructed registers itself here and clears the pointer when it is destroyed.
// A second window living at the same time leaves it alone, in its constructor and in its
// destructor.
TCIMainWin* g_window = nullptr;

// A function-local static is constructed at the first call, so a factory may be registered from
// another unit's static initialization without depending on the order in which units are
// initialized.
SencSourceQueriesFactory& factorySlot() {
    static SencSourceQueriesFactory factory;
    return factory;
}

// Replaces just the first %s and leaves the pattern as it is when there is none. This is plain
// text substitution, not printf: other conversions and doubled percent signs stay in the result
// unchanged.
std::string format(const char* pattern, const std::string& a) {
    std::string out(pattern);
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    return out;
}

// Works in two passes. The first fills the leading %s with a, so the second finds the next one and
// fills it with b: the pattern "%s opened %s" with "A" and "B" gives "A opened B".
std::string format2(const char* pattern, const std::string& a, const std::string& b) {
    return format(format(pattern, a).c_str(), b);
}

// The packed value holds red in its lowest byte. 0xB4B4FF therefore gives red 255, green 180, blue
// 180, a pink, although read as ordinary RGB hex it would look like a light blue.
QColor uiColour(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// The inverse of uiColour: red goes to bits 0 to 7, green to 8 to 15, blue to 16 to 23. Alpha is
// dropped, so a translucent colour comes back opaque.
std::uint32_t bgrOf(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The name follows the local date at the moment of the call. FormShow asks again at each showing,
// so a window kept through midnight does not go on with the previous day's file.
std::string todaysLogFile() { return LoaderDayLogPath(os::programFolder(), os::clock().nowLocal()).string(); }

// The parent owns the new widget, as Qt deletes children with their parent, so the raw pointers
// kept in members need no delete. The next three helpers work the same way.
QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, bool checked = false) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QPlainTextEdit* memo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

// Made without a parent, unlike the helpers above. The caller must put it in a stacked or tab
// widget, which takes ownership, or call setParent as buildNavSyncPage does; otherwise nothing
// would delete it.
QWidget* page(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

TCIMainWin* chartLoaderWindow() { return g_window; }

// ---- small widgets ---------------------------------------------------------------------------------------------

LedSpiral::LedSpiral(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }

// Wraps any position into 0 to 9, negative ones too: 13 becomes 3, and -3 becomes 7, because C++
// gives -3 % 10 as -3 and the added 10 lifts it before the second remainder.
void LedSpiral::setPosition(int position) {
    m_position = ((position % 10) + 10) % 10;
    update();
}

void LedSpiral::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The margin of 3 is the radius of the biggest dot, so that dot just touches the edge and is
    // not clipped: in the 24 pixel widget the ring has a radius of 9.
    const double radius = std::min(width(), height()) / 2.0 - 3;
    for (int i = 0; i < 10; ++i) {
        // Dot 0 stands at the top because of the quarter turn taken off, and the numbers run
        // clockwise since y grows downwards on the screen.
        const double angle = i * 2 * M_PI / 10 - M_PI / 2;
        const QPointF at(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        // The age counts how many steps ago the lit position was at this dot. With position 2, dot
        // 2 has age 0 and is opaque, dot 1 has age 1 and alpha 233, and dot 3 has age 9 and alpha
        // 57, which draws a fading tail. The greatest age, 9, keeps alpha above zero.
        const int age = (m_position - i + 10) % 10;
        QColor c = palette().color(QPalette::WindowText);
        c.setAlpha(255 - age * 22);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at, age == 0 ? 3.0 : 2.0, age == 0 ? 3.0 : 2.0);
    }
}

// A folder tree for choosing the chart source. The view and the file system model are children of
// this widget, and a move of the current row is passed on as the changed signal.
DirectoryList::DirectoryList(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new QFileSystemModel(this);
    // Folders and drives alone are listed, so whatever row is current, SelectedFolder names a
    // folder and not a file.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QStringLiteral("/"));
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("DirListCDView"));
    m_view->setModel(m_model);
    // Column 0 holds the name; the columns after it are hidden whatever their number.
    for (int c = 1; c < m_model->columnCount(); ++c) m_view->hideColumn(c);
    m_view->header()->hide();
    // The view is rooted at the parent of "/", so "/" is itself a row that can be chosen. Rooted
    // at "/", the tree would show just what lies below it.
    m_view->setRootIndex(m_model->index(QStringLiteral("/")).parent());
    layout->addWidget(m_view);
    // The removable volumes open at start, the root stays closed.
    for (const std::string& root : Roots()) {
        const QModelIndex i = m_model->index(QString::fromStdString(root));
        if (root != "/" && i.isValid()) m_view->scrollTo(i);
    }
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit changed(); });
}

// Returns "/" first and then the volumes mounted below the usual places for removable media. rfind
// with start 0 is a prefix test: "/mnt/usb" is taken, while "/mnt" itself and "/home" are not,
// because the slash after the prefix must be there.
std::vector<std::string> DirectoryList::Roots() {
    std::vector<std::string> roots{"/"};
    for (const os::MountedVolume& v : os::mountedVolumes()) {
        const std::string r = v.root.string();
        if (r.rfind("/media/", 0) == 0 || r.rfind("/run/media/", 0) == 0 || r.rfind("/mnt/", 0) == 0) roots.push_back(r);
    }
    return roots;
}

// Gives an empty string while no row is current, so callers can test for empty instead of handling
// an index.
std::string DirectoryList::SelectedFolder() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_model->filePath(i).toStdString() : std::string();
}

// Moves the selection from code. A folder the model cannot find leaves the present selection as it
// was.
void DirectoryList::SelectFolder(const std::string& folder) {
    const QModelIndex i = m_model->index(QString::fromStdString(folder));
    if (!i.isValid()) return;
    // With the selection model blocked, currentChanged does not reach the lambda that emits
    // changed, so choosing a folder from code does not set off the window's DirListCDChange as a
    // click does.
    const QSignalBlocker block(m_view->selectionModel());
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i);
}

com::HRESULT DirectoryList::SetPalette(const com::Variant& palette) {
    // 20 colours of 4 bytes (R, G, B, 0): 0 the background, 1 the text.
    const com::ByteArray* array = palette.array();
    // Two colours of four bytes are read, so eight bytes are the least that will do: 0 to 2 for
    // the background and 4 to 6 for the text. Bytes 3 and 7 are padding. With less, or with a
    // variant that holds no array, the view keeps its palette.
    if (array == nullptr || array->size() < 8) return com::E_INVALIDARG;
    const std::vector<std::uint8_t>* bytes = &array->bytes();
    const UiColour background = RgbColour((*bytes)[0], (*bytes)[1], (*bytes)[2]);
    // The chart's second colour is a cursor orange, brown by day on the grey background: the text keeps its
    // hue but reads against the background (as the program's own window texts do).
    const UiColour text = LegibleOn(RgbColour((*bytes)[4], (*bytes)[5], (*bytes)[6]), {background});
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, QColor(RedOf(background), GreenOf(background), BlueOf(background)));
    p.setColor(QPalette::Text, QColor(RedOf(text), GreenOf(text), BlueOf(text)));
    m_view->setPalette(p);
    return com::S_OK;
}

// The view has one font, so the second and third descriptions are accepted but not used. An empty
// name or a size of zero or less keeps that property of the present font.
com::HRESULT DirectoryList::SetFonts(const DirectoryListFont& first, const DirectoryListFont&, const DirectoryListFont&) {
    QFont f = m_view->font();
    if (!first.name.empty()) f.setFamily(QString::fromStdString(first.name));
    if (first.size > 0) f.setPointSize(first.size);
    m_view->setFont(f);
    return com::S_OK;
}

// An empty result means the file could not be opened; an empty file gives an empty text instead.
// What lies beyond kMaxViewedFileBytes is cut off, which bounds the memory a huge file can take.
// Latin-1 maps each byte to one character, so no byte sequence fails to decode.
std::optional<QString> ReadViewedText(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.read(static_cast<qint64>(kMaxViewedFileBytes));
    return QString::fromLatin1(bytes);
}

// A viewer that is filled by LoadFile and then run with exec. The window keeps one instance as its
// child and reuses it, so each LoadFile replaces the text of the one before.
TFormReadme::TFormReadme(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormReadme"));
    setWindowTitle(QStringLiteral("README.TXT"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(953, 752);
    auto* layout = new QVBoxLayout(this);
    MemoReadme = memo(this, "MemoReadme");
    layout->addWidget(MemoReadme, 1);
    auto* bottom = new QHBoxLayout;
    ButtonClose = button(this, "ButtonClose", QStringLiteral("Close"));
    ButtonClose->setDefault(true);
    bottom->addStretch();
    bottom->addWidget(ButtonClose);
    layout->addLayout(bottom);
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(1); });
}

// The memo is touched only after a successful read, so a failure leaves the former text standing;
// the caller must heed the result before it shows the dialog.
bool TFormReadme::LoadFile(const std::string& path) {
    const std::optional<QString> text = ReadViewedText(path);
    if (!text) return false;
    MemoReadme->setPlainText(*text);
    return true;
}

// ---- construction ----------------------------------------------------------------------------------------------

void TCIMainWin::SetSencSourceQueriesFactory(SencSourceQueriesFactory factory) { factorySlot() = std::move(factory); }

// Initialize reads this once. An empty factory is a valid state: m_senc then stays null and
// DavodoReady answers false.
const SencSourceQueriesFactory& TCIMainWin::sencSourceQueriesFactory() { return factorySlot(); }

TCIMainWin::TCIMainWin(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TCIMainWin"));
    setWindowTitle(QStringLiteral("Chart Loader"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    LogFileName = todaysLogFile();
    // Just the backgrounds of the three highlights are fixed; the text colour is taken from the
    // application palette. The table must be filled before colourPane is called below, and
    // buildForm must have made the two memos by then.
    const std::uint32_t text = bgrOf(QApplication::palette().color(QPalette::WindowText));
    HighlightColours = {Colours{0xB4B4FF, text}, Colours{0xB4FFFF, text}, Colours{0xB4FFB4, text}};
    buildForm();
    colourPane(MemoCertCRT, kGood);
    colourPane(MemoCertTXT, kGood);
    // A scheme change: the certificate panes keep the highlight they were given, in the new scheme's colours.
    FollowColourScheme(this, [this] {
        for (QPlainTextEdit* pane : {MemoCertCRT, MemoCertTXT})
            if (pane != nullptr)
                if (const QVariant which = pane->property("highlight"); which.isValid()) colourPane(pane, which.toInt());
    });
    resize(kWidth, kLoadHeight);
    // Long medium titles wrap or are cut inside the window: they never widen it.
    setFixedWidth(kWidth);
    // Registered at the end of construction, so whoever reaches the window through
    // chartLoaderWindow finds its widgets built.
    if (g_window == nullptr) g_window = this;
}

// Takes the window down in dependency order: stop the workers, then the SENC run, then the
// managers. Each global pointer is cleared only if it still names this window's object, so one
// that was set to another object in the meantime is left alone.
TCIMainWin::~TCIMainWin() {
    // The workers use the managers: they end before anything they use is freed.
    if (m_importer && m_importer->importing.load()) (void)m_importer->Abort();
    // The flag and the importer's Abort ask the workers to end. Shutdown gets m_call, the same
    // channel RunOnMainThread uses, since a worker may be in the middle of a window step at this
    // moment.
    LoaderAbort.store(true);
    m_threads.Shutdown(&m_call);
    // A SENC run still going is stopped and its worker joined while the builder and the managers live.
    if (TimerDavodoLoad) TimerDavodoLoad->stop();
    m_install.reset();
    // The lock is held from FormShow to FormHide, so a window destroyed while shown still has it.
    // Destroying a locked mutex is undefined behaviour, hence the release here.
    if (m_offerLockHeld) {
        m_offerLock.unlock();
        m_offerLockHeld = false;
    }
    if (m_importer) {
        m_importer->Disconnect();
        if (s57Importer() == m_importer.get()) setS57Importer(nullptr);
        m_importer.reset();
    }
    m_senc.reset();
    if (m_setup) {
        if (setupManager() == m_setup.get()) setSetupManager(nullptr);
        m_setup.reset();
    }
    if (m_manager) {
        if (s63Manager() == m_manager.get()) setS63Manager(nullptr);
        m_manager.reset();
    }
    if (m_progress) {
        if (loaderProgress() == m_progress.get()) setLoaderProgress(nullptr);
        m_progress.reset();
    }
    if (g_window == this) g_window = nullptr;
}

// Makes the widgets first and connects the page and folder signals at the end. A stacked or tab
// widget makes its first page current as it is added; connected earlier, that would call the page
// handlers while later widgets are still null.
void TCIMainWin::buildForm() {
    QFont f(QStringLiteral("Haettenschweiler"));
    f.setPixelSize(20);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    PageControlMain = new QStackedWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    layout->addWidget(PageControlMain);

    TabMain = page("TabMain");
    auto* mainLayout = new QVBoxLayout(TabMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    PageControlMainSub = new QTabWidget(TabMain);
    PageControlMainSub->setObjectName(QStringLiteral("PageControlMainSub"));
    mainLayout->addWidget(PageControlMainSub);

    TabLoadCharts = page("TabLoadCharts");
    auto* load = new QHBoxLayout(TabLoadCharts);
    auto* left = new QVBoxLayout;
    left->addWidget(label(TabLoadCharts, "LabelSelectSource", QStringLiteral("Select Chart CD or Update Location")));
    DirListCD = new DirectoryList(TabLoadCharts);
    DirListCD->setObjectName(QStringLiteral("DirListCD"));
    left->addWidget(DirListCD, 1);
    load->addLayout(left, 2);
    PageControlChartRight = new QStackedWidget(TabLoadCharts);
    PageControlChartRight->setObjectName(QStringLiteral("PageControlChartRight"));
    TabChartNoSource = page("TabChartNoSource");
    auto* none = new QVBoxLayout(TabChartNoSource);
    LabelNoSource = label(TabChartNoSource, "LabelNoSource", QStringLiteral("Select Chart CD or Update Location"));
    LabelNoSource->setAlignment(Qt::AlignCenter);
    LabelNoSource->setWordWrap(true);
    none->addWidget(LabelNoSource);
    // Added first, so this page is the one shown at the right until a source has been looked at.
    PageControlChartRight->addWidget(TabChartNoSource);
    PageControlChartRight->addWidget(buildS63Page());
    PageControlChartRight->addWidget(buildS57Page());
    PageControlChartRight->addWidget(buildCM93Page());
    PageControlChartRight->addWidget(buildNavSyncPage());
    PageControlChartRight->addWidget(buildMediaPage());
    load->addWidget(PageControlChartRight, 3);
    PageControlMainSub->addTab(TabLoadCharts, QStringLiteral("Load Charts"));
    buildLogsPage();
    buildCertificatesPage();
    PageControlMain->addWidget(TabMain);
    buildProcessingPage();
    buildFinalizeAndMessagePages();

    TimerProgress = new QTimer(this);
    TimerProgress->setObjectName(QStringLiteral("TimerProgress"));
    // Half a second between ticks, for both timers. They are only created here; SetProgressTimer
    // starts and stops the first of them.
    TimerProgress->setInterval(500);
    connect(TimerProgress, &QTimer::timeout, this, [this] { TimerProgressTimer(); });
    TimerDavodoLoad = new QTimer(this);
    TimerDavodoLoad->setObjectName(QStringLiteral("TimerDavodoLoad"));
    TimerDavodoLoad->setInterval(500);
    connect(TimerDavodoLoad, &QTimer::timeout, this, [this] { TimerDavodoLoadTimer(); });
    // The Remove Installed buttons of four source pages share one handler, which is why the page
    // builders leave them unconnected. This line needs those builders to have run.
    for (QPushButton* b : {ButtonResetDb, ButtonS57ResetDb, ButtonNavResetDb, ButtonMediaResetDb})
        connect(b, &QPushButton::clicked, this, [this] { ButtonResetDbClick(); });
    LabelDavodoTitle->installEventFilter(this);

    connect(DirListCD, &DirectoryList::changed, this, [this] { DirListCDChange(); });
    connect(PageControlMainSub, &QTabWidget::currentChanged, this, [this](int i) { onSubPageChanged(i); });
    // TabMain and TabProcessing have different heights, and their handlers set them. The finalize
    // and message pages have no branch here and keep the height the window has.
    connect(PageControlMain, &QStackedWidget::currentChanged, this, [this](int) {
        QWidget* w = PageControlMain->currentWidget();
        if (w == TabMain) TabMainShow();
        else if (w == TabProcessing) TabProcessingShow();
    });
    FormReadme = new TFormReadme(this);
}

QWidget* TCIMainWin::buildS63Page() {
    TabChartS63 = page("TabChartS63");
    auto* v = new QVBoxLayout(TabChartS63);
    LabelS63Name = label(TabChartS63, "LabelS63Name");
    LabelS63Name->setWordWrap(true);
    LabelPubDate = label(TabChartS63, "LabelPubDate");
    LabelNumCells = label(TabChartS63, "LabelNumCells");
    LabelConfidence = label(TabChartS63, "LabelConfidence");
    MemoConfDetails = memo(TabChartS63, "MemoConfDetails");
    MemoConfDetails->setFrameShape(QFrame::NoFrame);
    for (QWidget* w : {static_cast<QWidget*>(LabelS63Name), static_cast<QWidget*>(LabelPubDate),
                       static_cast<QWidget*>(LabelNumCells), static_cast<QWidget*>(LabelConfidence)})
        v->addWidget(w);
    v->addWidget(MemoConfDetails, 1);
    auto* row = new QHBoxLayout;
    ButtonLoadChartsS63 = button(TabChartS63, "ButtonLoadChartsS63", QStringLiteral("LOAD CHARTS"));
    ButtonReadme = button(TabChartS63, "ButtonReadme", QStringLiteral("Show README.TXT"));
    ButtonResetDb = button(TabChartS63, "ButtonResetDb", QStringLiteral("Remove Installed"));
    ButtonReturn = button(TabChartS63, "ButtonReturn", QStringLiteral("RETURN TO MEDIA LIST"));
    // These two start hidden, as does the full verification box below; hiding them explicitly also
    // keeps them hidden when the page itself is shown.
    ButtonResetDb->hide();
    ButtonReturn->hide();
    for (QWidget* w : {ButtonLoadChartsS63, ButtonReadme, ButtonResetDb, ButtonReturn}) row->addWidget(w);
    v->addLayout(row);
    CheckBoxIgnoreErrors = checkBox(TabChartS63, "CheckBoxIgnoreErrors", QStringLiteral("Ignore S-57 Import Errors / Warnings"), true);
    CheckBoxFullVerify = checkBox(TabChartS63, "CheckBoxFullVerify", QStringLiteral("Perform full S-57 Verification"));
    CheckBoxFullVerify->hide();
    cbUpdateMonitorDisable = checkBox(TabChartS63, "cbUpdateMonitorDisable", QStringLiteral("Disable 1-click chart update monitoring"));
    for (QWidget* w : {CheckBoxIgnoreErrors, CheckBoxFullVerify, cbUpdateMonitorDisable}) v->addWidget(w);
    connect(ButtonLoadChartsS63, &QPushButton::clicked, this, [this] { ButtonLoadChartsS63Click(); });
    connect(ButtonReadme, &QPushButton::clicked, this, [this] { ButtonReadmeClick(); });
    connect(ButtonReturn, &QPushButton::clicked, this, [this] { ButtonReturnClick(); });
    // The check boxes are connected through clicked and not toggled. setChecked does not emit
    // clicked, so SetIgnoreErrorsChecked can bring the three boxes of the source pages in step
    // without calling this handler again.
    connect(CheckBoxIgnoreErrors, &QCheckBox::clicked, this, [this] { CheckBoxIgnoreErrorsClick(CheckBoxIgnoreErrors); });
    connect(CheckBoxFullVerify, &QCheckBox::clicked, this, [this] { CheckBoxFullVerifyClick(CheckBoxFullVerify); });
    connect(cbUpdateMonitorDisable, &QCheckBox::clicked, this, [this] { cbUpdateMonitorDisableClick(cbUpdateMonitorDisable); });
    return TabChartS63;
}

QWidget* TCIMainWin::buildS57Page() {
    TabChartS57 = page("TabChartS57");
    auto* v = new QVBoxLayout(TabChartS57);
    LabelS57Line1 = label(TabChartS57, "LabelS57Line1");
    LabelS57Line2 = label(TabChartS57, "LabelS57Line2");
    v->addWidget(LabelS57Line1);
    v->addWidget(LabelS57Line2);
    // The two choices side by side, the destination on a row of its own below them (beside its check box
    // it had no room): the read-only field shows the frame of the name, the list stands in it between
    // the frame's prefix and suffix.
    auto* choices = new QHBoxLayout;
    CheckBoxS57SelDB = checkBox(TabChartS57, "CheckBoxS57SelDB", QStringLiteral("Specify chart database"));
    CheckBoxS57LoadAll = checkBox(TabChartS57, "CheckBoxS57LoadAll", QStringLiteral("Load all cells and updates"), true);
    choices->addWidget(CheckBoxS57SelDB);
    choices->addWidget(CheckBoxS57LoadAll);
    choices->addStretch(1);
    v->addLayout(choices);
    auto* db = new QHBoxLayout;
    LabelS57SelDB = label(TabChartS57, "LabelS57SelDB", QStringLiteral("Destination chart database"));
    EditS57SelDB = new QLineEdit(TabChartS57);
    EditS57SelDB->setObjectName(QStringLiteral("EditS57SelDB"));
    EditS57SelDB->setReadOnly(true);
    EditS57SelDB->setFocusPolicy(Qt::NoFocus);
    // The list is a child of the read-only field and lies on top of it. No layout manages it, so
    // layoutS57Destination has to place it by hand.
    ComboBoxS57SelDB = new QComboBox(EditS57SelDB);
    ComboBoxS57SelDB->setObjectName(QStringLiteral("ComboBoxS57SelDB"));
    ComboBoxS57SelDB->setEditable(true);
    EditS57SelDB->installEventFilter(this);
    db->addWidget(LabelS57SelDB);
    db->addWidget(EditS57SelDB);
    db->addStretch(1);
    // Needs both the field and the list, since it measures the one and places the other; it
    // therefore comes after their creation.
    frameS57Destination(QStringLiteral("(S57 "), QStringLiteral(")"), kS57ListWidth);
    LabelS57SelDB->hide();
    EditS57SelDB->hide();
    ComboBoxS57SelDB->hide();
    v->addLayout(db);
    CheckListBoxS57Cells = new QListWidget(TabChartS57);
    CheckListBoxS57Cells->setObjectName(QStringLiteral("CheckListBoxS57Cells"));
    // Right to left layout puts the check mark at the right of each cell name.
    CheckListBoxS57Cells->setLayoutDirection(Qt::RightToLeft);
    CheckListBoxS57Cells->hide();
    v->addWidget(CheckListBoxS57Cells, 1);
    auto* sel = new QHBoxLayout;
    ButtonS57SelAll = button(TabChartS57, "ButtonS57SelAll", QStringLiteral("Select All"));
    ButtonS57SelNone = button(TabChartS57, "ButtonS57SelNone", QStringLiteral("Select None"));
    ButtonS57SelAll->hide();
    ButtonS57SelNone->hide();
    sel->addWidget(ButtonS57SelAll);
    sel->addWidget(ButtonS57SelNone);
    v->addLayout(sel);
    auto* row = new QHBoxLayout;
    ButtonLoadChartsS57 = button(TabChartS57, "ButtonLoadChartsS57", QStringLiteral("LOAD CHARTS"));
    ButtonReadme2 = button(TabChartS57, "ButtonReadme2", QStringLiteral("Show README.TXT"));
    ButtonS57ResetDb = button(TabChartS57, "ButtonS57ResetDb", QStringLiteral("Remove Installed"));
    ButtonS57ResetDb->hide();
    for (QWidget* w : {ButtonLoadChartsS57, ButtonReadme2, ButtonS57ResetDb}) row->addWidget(w);
    v->addLayout(row);
    CheckBoxIgnoreErrors2 = checkBox(TabChartS57, "CheckBoxIgnoreErrors2", QStringLiteral("Ignore S-57 Import Errors / Warnings"), true);
    CheckBoxFullVerify2 = checkBox(TabChartS57, "CheckBoxFullVerify2", QStringLiteral("Perform full S-57 Verification"));
    CheckBoxFullVerify2->hide();
    v->addWidget(CheckBoxIgnoreErrors2);
    v->addWidget(CheckBoxFullVerify2);
    connect(ButtonLoadChartsS57, &QPushButton::clicked, this, [this] { ButtonLoadChartsS57Click(); });
    connect(ButtonReadme2, &QPushButton::clicked, this, [this] { ButtonReadmeClick(); });
    connect(CheckBoxS57SelDB, &QCheckBox::clicked, this, [this] { CheckBoxS57SelDBClick(); });
    // editTextChanged covers typing as well as choosing from the list, because the box is editable
    // and a choice also changes its edit text.
    connect(ComboBoxS57SelDB, &QComboBox::editTextChanged, this, [this] { ComboBoxS57SelDBChange(); });
    connect(CheckBoxS57LoadAll, &QCheckBox::clicked, this, [this] { CheckBoxS57LoadAllClick(); });
    connect(ButtonS57SelAll, &QPushButton::clicked, this, [this] { ButtonS57SelAllClick(); });
    connect(ButtonS57SelNone, &QPushButton::clicked, this, [this] { ButtonS57SelNoneClick(); });
    // itemChanged also fires when code changes an item, not just for the operator's click, so
    // filling or ticking the list runs this handler row by row unless its signals are blocked.
    connect(CheckListBoxS57Cells, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckListBoxS57CellsClickCheck(CheckListBoxS57Cells->row(item)); });
    connect(CheckBoxIgnoreErrors2, &QCheckBox::clicked, this, [this] { CheckBoxIgnoreErrorsClick(CheckBoxIgnoreErrors2); });
    connect(CheckBoxFullVerify2, &QCheckBox::clicked, this, [this] { CheckBoxFullVerifyClick(CheckBoxFullVerify2); });
    return TabChartS57;
}

// Keeps the three values, so that the field can be laid out again later, in another font for
// instance, without the caller naming them anew.
void TCIMainWin::frameS57Destination(const QString& prefix, const QString& suffix, int listWidth) {
    m_s57Frame = {prefix, suffix, listWidth};
    layoutS57Destination();
}

// Makes room for the list by writing blanks into the field's text and then puts the list over
// them. The prefix, the gap and the suffix are all measured in the field's own font, so they stay
// aligned when that font changes.
void TCIMainWin::layoutS57Destination() {
    const auto& [prefix, suffix, listWidth] = m_s57Frame;
    // Measured in the font the field shows (its style's font arrives when it is first shown).
    EditS57SelDB->ensurePolished();
    const QFontMetrics fm(EditS57SelDB->font());
    // At least 1, since this value is a divisor below and a font may report a blank without width.
    const int space = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
    // Blanks under the list, as many as it is wide, and one more each side of it (measured as a run: a
    // blank's width need not be whole pixels).
    QString blanks(listWidth / space + 2, QLatin1Char(' '));
    while (fm.horizontalAdvance(blanks) < listWidth + 2 * space && blanks.size() < 400) blanks += QLatin1Char(' ');
    EditS57SelDB->setText(prefix + blanks + suffix);
    EditS57SelDB->setCursorPosition(0);
    QStyleOptionFrame opt;
    opt.initFrom(EditS57SelDB);
    // The default frame width is used twice: initFrom does not fill it in, and the list is later
    // kept this far from the top and the bottom of the field.
    opt.lineWidth = EditS57SelDB->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, EditS57SelDB);
    // The text starts 2 pixels inside the style's contents, as the field draws it.
    const int inside = EditS57SelDB->style()->subElementRect(QStyle::SE_LineEditContents, &opt, EditS57SelDB).left() + 2;
    // The field is made as high as the taller of its own wish and that of the list plus both frame
    // edges, so the list is not cut.
    const int height = std::max(EditS57SelDB->sizeHint().height(), ComboBoxS57SelDB->sizeHint().height() + 2 * opt.lineWidth);
    EditS57SelDB->setFixedSize(2 * inside + fm.horizontalAdvance(EditS57SelDB->text()) + 2, height);
    ComboBoxS57SelDB->setFixedWidth(listWidth);
    // The left edge is the start of the text, plus the prefix, plus one blank: the list begins
    // where the second blank of the run begins, and the first stays visible as a gap.
    ComboBoxS57SelDB->setGeometry(inside + fm.horizontalAdvance(prefix) + space, opt.lineWidth, listWidth, height - 2 * opt.lineWidth);
}

QWidget* TCIMainWin::buildCM93Page() {
    TabChartCM93v3 = page("TabChartCM93v3");
    auto* v = new QVBoxLayout(TabChartCM93v3);
    FoundHeader = label(TabChartCM93v3, "FoundHeader", QStringLiteral("No Chart Database Found"));
    FoundText = label(TabChartCM93v3, "FoundText");
    lblAlternativer = label(TabChartCM93v3, "lblAlternativer", QStringLiteral("Alternatives:"));
    v->addWidget(FoundHeader);
    v->addWidget(FoundText);
    v->addWidget(lblAlternativer);
    // Fills one radio button member and its label through the references and leaves both hidden.
    // The buttons share one parent, so Qt keeps them exclusive although each stands in a layout of
    // its own; checking one from code, as AutoLoadFromLocation does, clears the others.
    const auto choice = [&](QRadioButton*& r, QLabel*& l, const char* rn, const char* ln, const char* rt, const char* lt) {
        auto* row = new QHBoxLayout;
        r = new QRadioButton(QString::fromLatin1(rt), TabChartCM93v3);
        r->setObjectName(QString::fromLatin1(rn));
        l = label(TabChartCM93v3, ln, QString::fromLatin1(lt));
        row->addWidget(r);
        row->addWidget(l, 1);
        v->addLayout(row);
        r->hide();
        l->hide();
    };
    choice(radInstall, lblInstall, "radInstall", "lblInstall", "Install", "Copy this Database to the harddrive.");
    choice(radUpdate, lblUpdate, "radUpdate", "lblUpdate", "Update", "Update existing Database with new CD.");
    choice(radRemove, lblRemove, "radRemove", "lblRemove", "Remove", "Delete this Database from the harddrive.");
    choice(radValidate, lblValidate, "radValidate", "lblValidate", "Validate", "Check that the database is valid.");
    btnDBExecute = button(TabChartCM93v3, "btnDBExecute", QStringLiteral("Start"));
    v->addWidget(btnDBExecute);
    v->addStretch();
    // The casts give the braced list a single element type. Labels and a button are mixed here,
    // and without the casts the type of the list could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(FoundHeader), static_cast<QWidget*>(FoundText),
                       static_cast<QWidget*>(lblAlternativer), static_cast<QWidget*>(btnDBExecute)})
        w->hide();
    connect(btnDBExecute, &QPushButton::clicked, this, [this] { btnDBExecuteClick(); });
    return TabChartCM93v3;
}

QWidget* TCIMainWin::buildNavSyncPage() {
    TabChartNavSync = page("TabChartNavSync");
    auto* h = new QHBoxLayout(TabChartNavSync);
    PanelDavodoOpArea = page("PanelDavodoOpArea");
    // page makes a widget without a parent; this one goes into a layout and not into a stack, so
    // the parent is set explicitly before its children are made. The same holds for
    // PanelDavodoLeft below.
    PanelDavodoOpArea->setParent(TabChartNavSync);
    auto* op = new QVBoxLayout(PanelDavodoOpArea);
    ImageDavodoOpArea = label(PanelDavodoOpArea, "ImageDavodoOpArea");
    op->addWidget(ImageDavodoOpArea);
    PanelDavodoOpArea->hide();
    h->addWidget(PanelDavodoOpArea);
    PanelDavodoLeft = page("PanelDavodoLeft");
    PanelDavodoLeft->setParent(TabChartNavSync);
    auto* v = new QVBoxLayout(PanelDavodoLeft);
    LabelDavodoTitle = label(PanelDavodoLeft, "LabelDavodoTitle");
    LabelDavodoPubDate = label(PanelDavodoLeft, "LabelDavodoPubDate");
    v->addWidget(LabelDavodoTitle);
    v->addWidget(LabelDavodoPubDate);
    ButtonDavodoLoadCharts = button(PanelDavodoLeft, "ButtonDavodoLoadCharts", QStringLiteral("LOAD CHARTS"));
    ButtonDavodoReadme = button(PanelDavodoLeft, "ButtonDavodoReadme", QStringLiteral("Show README.TXT"));
    ButtonNavResetDb = button(PanelDavodoLeft, "ButtonNavResetDb", QStringLiteral("Remove Installed"));
    ButtonNavResetDb->hide();
    CheckBoxNavstickLoadAIO = checkBox(PanelDavodoLeft, "CheckBoxNavstickLoadAIO", QStringLiteral("Include AIO"), true);
    cbUpdateMonitorDisable2 = checkBox(PanelDavodoLeft, "cbUpdateMonitorDisable2", QStringLiteral("Disable 1-click chart update monitoring"));
    for (QWidget* w : {static_cast<QWidget*>(ButtonDavodoLoadCharts), static_cast<QWidget*>(ButtonDavodoReadme),
                       static_cast<QWidget*>(ButtonNavResetDb), static_cast<QWidget*>(CheckBoxNavstickLoadAIO),
                       static_cast<QWidget*>(cbUpdateMonitorDisable2)})
        v->addWidget(w);
    v->addStretch();
    h->addWidget(PanelDavodoLeft, 1);
    // Uses the same load handler as the S-63 page, so a change in that handler affects both pages.
    connect(ButtonDavodoLoadCharts, &QPushButton::clicked, this, [this] { ButtonLoadChartsS63Click(); });
    connect(ButtonDavodoReadme, &QPushButton::clicked, this, [this] { ButtonReadmeClick(); });
    connect(cbUpdateMonitorDisable2, &QCheckBox::clicked, this, [this] { cbUpdateMonitorDisableClick(cbUpdateMonitorDisable2); });
    return TabChartNavSync;
}

QWidget* TCIMainWin::buildMediaPage() {
    TabChartS63Media = page("TabChartS63Media");
    auto* v = new QVBoxLayout(TabChartS63Media);
    LabelS63MediaName = label(TabChartS63Media, "LabelS63MediaName");
    LabelS63MediaDate = label(TabChartS63Media, "LabelS63MediaDate");
    LabelS63MediaRegional = label(TabChartS63Media, "LabelS63MediaRegional");
    v->addWidget(LabelS63MediaName);
    v->addWidget(LabelS63MediaDate);
    v->addWidget(LabelS63MediaRegional);
    CheckListBoxMedia = new QListWidget(TabChartS63Media);
    CheckListBoxMedia->setObjectName(QStringLiteral("CheckListBoxMedia"));
    // itemEntered, connected below, is emitted only with mouse tracking on or a button held down.
    CheckListBoxMedia->setMouseTracking(true);
    v->addWidget(CheckListBoxMedia, 1);
    auto* row = new QHBoxLayout;
    ButtonLoadChartsS63Media = button(TabChartS63Media, "ButtonLoadChartsS63Media", QStringLiteral("LOAD CHARTS"));
    ButtonMediaDetails = button(TabChartS63Media, "ButtonMediaDetails", QStringLiteral("SHOW DETAILS..."));
    ButtonMediaSelect = button(TabChartS63Media, "ButtonMediaSelect", QStringLiteral("SELECT ALL"));
    ButtonMediaResetDb = button(TabChartS63Media, "ButtonMediaResetDb", QStringLiteral("Remove Installed"));
    ButtonMediaResetDb->hide();
    for (QWidget* w : {ButtonLoadChartsS63Media, ButtonMediaDetails, ButtonMediaSelect, ButtonMediaResetDb}) row->addWidget(w);
    v->addLayout(row);
    CheckBoxIgnoreErrors3 = checkBox(TabChartS63Media, "CheckBoxIgnoreErrors3", QStringLiteral("Ignore S-57 Import Errors / Warnings"), true);
    CheckBoxFullVerify3 = checkBox(TabChartS63Media, "CheckBoxFullVerify3", QStringLiteral("Perform full S-57 Verification"));
    CheckBoxFullVerify3->hide();
    v->addWidget(CheckBoxIgnoreErrors3);
    v->addWidget(CheckBoxFullVerify3);
    connect(ButtonLoadChartsS63Media, &QPushButton::clicked, this, [this] { ButtonLoadChartsS63MediaClick(); });
    connect(ButtonMediaDetails, &QPushButton::clicked, this, [this] { ButtonMediaDetailsClick(); });
    connect(ButtonMediaSelect, &QPushButton::clicked, this, [this] { ButtonMediaSelectClick(); });
    connect(CheckListBoxMedia, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckListBoxMediaClickCheck(CheckListBoxMedia->row(item)); });
    // currentRowChanged follows the keyboard as well as the mouse, so moving with the arrow keys
    // counts as a click on the row.
    connect(CheckListBoxMedia, &QListWidget::currentRowChanged, this, [this] { CheckListBoxMediaClick(); });
    connect(CheckListBoxMedia, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        // The whole title becomes the tool tip when it does not fit, with 20 pixels set aside: in
        // a list 300 wide a title of 290 gets one, a title of 270 does not. Setting an empty text
        // removes the tip of the row visited before.
        const int width = CheckListBoxMedia->fontMetrics().horizontalAdvance(item->text());
        CheckListBoxMedia->setToolTip(width > CheckListBoxMedia->width() - 20 ? item->text() : QString());
    });
    connect(CheckBoxIgnoreErrors3, &QCheckBox::clicked, this, [this] { CheckBoxIgnoreErrorsClick(CheckBoxIgnoreErrors3); });
    connect(CheckBoxFullVerify3, &QCheckBox::clicked, this, [this] { CheckBoxFullVerifyClick(CheckBoxFullVerify3); });
    return TabChartS63Media;
}

void TCIMainWin::buildLogsPage() {
    TabLogs = page("TabLogs");
    auto* h = new QHBoxLayout(TabLogs);
    ListBoxLogDates = new QListWidget(TabLogs);
    ListBoxLogDates->setObjectName(QStringLiteral("ListBoxLogDates"));
    ListBoxLogDates->setFixedWidth(kLogListWidth);
    MemoLog = memo(TabLogs, "MemoLog");
    // Hidden until ListBoxLogDatesClick has a text to show; TabLogsShow hides it again at each
    // visit.
    MemoLog->hide();
    h->addWidget(ListBoxLogDates);
    h->addWidget(MemoLog, 1);
    // Until a day is chosen the list stands at the left, not in the middle of the empty page.
    h->addStretch(0);
    connect(ListBoxLogDates, &QListWidget::itemClicked, this, [this] { ListBoxLogDatesClick(); });
    PageControlMainSub->addTab(TabLogs, QStringLiteral("View Logs"));
}

void TCIMainWin::buildCertificatesPage() {
    TabCertificates = page("TabCertificates");
    auto* h = new QHBoxLayout(TabCertificates);
    auto* left = new QVBoxLayout;
    ListBoxCerts = new QListWidget(TabCertificates);
    ListBoxCerts->setObjectName(QStringLiteral("ListBoxCerts"));
    left->addWidget(ListBoxCerts, 1);
    ButtonCertTrust = button(TabCertificates, "ButtonCertTrust", QStringLiteral("Trust Selected"));
    ButtonCertDel = button(TabCertificates, "ButtonCertDel", QStringLiteral("Delete Selected"));
    ButtonCertAdd = button(TabCertificates, "ButtonCertAdd", QStringLiteral("Load Certificate"));
    // Both act on a selected certificate, and none is selected at the start. Loading a certificate
    // needs no selection, so that button stays enabled.
    ButtonCertTrust->setEnabled(false);
    ButtonCertDel->setEnabled(false);
    left->addWidget(ButtonCertTrust);
    left->addWidget(ButtonCertDel);
    left->addWidget(ButtonCertAdd);
    h->addLayout(left, 1);
    // The stack holds a hint page and the detail page, one over the other, and starts with the
    // hint because that is added first.
    auto* right = new QStackedWidget(TabCertificates);
    LabelCertNoSel = label(right, "LabelCertNoSel", QStringLiteral("Select an installed certificate to inspect"));
    LabelCertNoSel->setAlignment(Qt::AlignCenter);
    right->addWidget(LabelCertNoSel);
    PanelCertR = page("PanelCertR");
    auto* pv = new QVBoxLayout(PanelCertR);
    auto* panes = new QHBoxLayout;
    MemoCertCRT = memo(PanelCertR, "MemoCertCRT");
    MemoCertTXT = memo(PanelCertR, "MemoCertTXT");
    QFont mono(QStringLiteral("Monospace"));
    // If the system has no family of this name, the hint makes Qt choose another fixed-pitch font,
    // so the columns of the two panes still line up.
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(12);
    MemoCertCRT->setFont(mono);
    MemoCertTXT->setFont(mono);
    panes->addWidget(MemoCertCRT);
    panes->addWidget(MemoCertTXT);
    pv->addLayout(panes, 1);
    LabelCertMatch = label(PanelCertR, "LabelCertMatch", QStringLiteral("MATCHES"));
    LabelCertMatch->setAlignment(Qt::AlignCenter);
    LabelCertHelp = label(PanelCertR, "LabelCertHelp");
    LabelCertHelp->setWordWrap(true);
    pv->addWidget(LabelCertMatch);
    pv->addWidget(LabelCertHelp);
    right->addWidget(PanelCertR);
    PanelCertR->hide();
    h->addWidget(right, 3);
    connect(ListBoxCerts, &QListWidget::itemClicked, this, [this] { ShowSelectedCertificate(); });
    connect(ButtonCertTrust, &QPushButton::clicked, this, [this] { ButtonCertTrustClick(); });
    connect(ButtonCertDel, &QPushButton::clicked, this, [this] { ButtonCertDelClick(); });
    connect(ButtonCertAdd, &QPushButton::clicked, this, [this] { ButtonCertAddClick(); });
    PageControlMainSub->addTab(TabCertificates, QStringLiteral("Certificates"));
}

void TCIMainWin::buildProcessingPage() {
    TabProcessing = page("TabProcessing");
    auto* v = new QVBoxLayout(TabProcessing);
    auto* top = new QHBoxLayout;
    LedSpiralProcessing = new LedSpiral(TabProcessing);
    LedSpiralProcessing->setObjectName(QStringLiteral("LedSpiralProcessing"));
    LabelProcessing = label(TabProcessing, "LabelProcessing");
    LabelETA = label(TabProcessing, "LabelETA");
    ButtonProcessingStop = button(TabProcessing, "ButtonProcessingStop", QStringLiteral("ABORT"));
    top->addWidget(LedSpiralProcessing);
    top->addWidget(LabelProcessing, 1);
    top->addWidget(LabelETA);
    top->addWidget(ButtonProcessingStop);
    v->addLayout(top);
    ProgressBarLoad = new QProgressBar(TabProcessing);
    ProgressBarLoad->setObjectName(QStringLiteral("ProgressBarLoad"));
    ProgressBarLoad->setTextVisible(false);
    v->addWidget(ProgressBarLoad);
    MemoProcessing = memo(TabProcessing, "MemoProcessing");
    MemoProcessing->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One log line stays one row, however long; the operator scrolls sideways for the rest.
    MemoProcessing->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(MemoProcessing, 1);
    connect(ButtonProcessingStop, &QPushButton::clicked, this, [this] { ButtonProcessingStopClick(); });
    PageControlMain->addWidget(TabProcessing);
}

void TCIMainWin::buildFinalizeAndMessagePages() {
    TabFinalize = page("TabFinalize");
    auto* v = new QVBoxLayout(TabFinalize);
    // The first text is empty because it names the database, which is not known yet; FormShow and
    // ButtonMessageOkClick fill it in when they show the page.
    const char* const texts[5] = {
        "",
        "Before this database can be used in any way, the previous loading session must be finalized.",
        "Note that this may take an hour or more for large databases.",
        "It is also possible to postpone the finalization, in which case it will be performed after finishing the "
        "next chart loading session for the database.",
        "The database will remain unavailable until that time, and this message will recur until the finalization "
        "is performed."};
    for (int i = 0; i < 5; ++i) {
        LabelFinalize[static_cast<std::size_t>(i)] =
            label(TabFinalize, QStringLiteral("LabelFinalize%1").arg(i + 1).toLatin1().constData(), QString::fromLatin1(texts[i]));
        LabelFinalize[static_cast<std::size_t>(i)]->setWordWrap(true);
        v->addWidget(LabelFinalize[static_cast<std::size_t>(i)]);
    }
    auto* row = new QHBoxLayout;
    ButtonFinalize = button(TabFinalize, "ButtonFinalize", QStringLiteral("Finalize now"));
    ButtonFinalizePostpone = button(TabFinalize, "ButtonFinalizePostpone", QStringLiteral("Postpone"));
    row->addStretch();
    row->addWidget(ButtonFinalize);
    row->addWidget(ButtonFinalizePostpone);
    v->addLayout(row);
    connect(ButtonFinalize, &QPushButton::clicked, this, [this] { ButtonFinalizeClick(); });
    connect(ButtonFinalizePostpone, &QPushButton::clicked, this, [this] { ButtonFinalizePostponeClick(); });
    PageControlMain->addWidget(TabFinalize);

    TabMessage = page("TabMessage");
    auto* m = new QVBoxLayout(TabMessage);
    LabelMessage = label(TabMessage, "LabelMessage");
    LabelMessage->setAlignment(Qt::AlignCenter);
    LabelMessage->setWordWrap(true);
    ButtonMessageOk = button(TabMessage, "ButtonMessageOk", QStringLiteral("OK"));
    m->addWidget(LabelMessage, 1);
    m->addWidget(ButtonMessageOk, 0, Qt::AlignHCenter);
    connect(ButtonMessageOk, &QPushButton::clicked, this, [this] { ButtonMessageOkClick(); });
    PageControlMain->addWidget(TabMessage);
}

// ---- start-up --------------------------------------------------------------------------------------------------

void TCIMainWin::appendMessage(const std::string& text) {
    LabelMessage->setText(LabelMessage->text() + QString::fromStdString(text));
}

// Sets up the components in the order they depend on each other and collects problems in
// LabelMessage, which FormShow tests later. A fatal step also sets InitFailed and returns at once;
// certificate problems are told, but start-up goes on. A negative result code means failure.
void TCIMainWin::Initialize() {
    try {
        // appendMessage builds on what is already there, so the text must start empty.
        LabelMessage->clear();
        SencMode = SencChartMode;
        // The progress block is created and published before the managers and the importer, so it
        // is already reachable through loaderProgress when they are made.
        m_progress = std::make_unique<S63_ProgressData>();
        setLoaderProgress(m_progress.get());
        m_manager = std::make_unique<S63Manager>();
        setS63Manager(m_manager.get());
        m_importer = std::make_unique<S57Importer>();
        setS57Importer(m_importer.get());
        m_install = std::make_unique<DavodoInstallManager>(this);
        if (!m_manager) {
            appendMessage("Chart Loader Error: Unable to create S-63 components!\n");
            InitFailed = true;
            return;
        }
        if (!m_importer) {
            appendMessage("Chart Loader Error: Unable to create S-57 components!\n");
            InitFailed = true;
            return;
        }
        SplashShowInfo("Initializing S-63 Manager...");
        if (const int r = m_manager->Initialize(); r < 0) {
            appendMessage(format("Chart Loader Error: %s\n", S63ResultText(r)));
            InitFailed = true;
            return;
        }
        // Optional: without a factory the step is skipped, and if the factory throws, m_senc is
        // left null and start-up continues. DavodoReady then reports false, and the other kinds of
        // charts are unaffected.
        if (const SencSourceQueriesFactory& make = sencSourceQueriesFactory()) {
            SplashShowInfo("Initializing Davodo components...");
            try {
                m_senc = make((os::programFolder() / "S63SYS" / "CERT").string());
            } catch (...) {
                m_senc.reset();
            }
        }
        SplashShowInfo("Validating Scheme Administrator certificate...");
        const int a = LoadCertificate(*m_manager, "IHO");
        SplashShowInfo("Loading additional installed certificates...");
        std::string errors;
        const int b = LoadInstalledCertificates(*m_manager, errors);
        // A failing IHO certificate is told even when others loaded: without it no S-63 medium verifies.
        if (b < 0 || m_manager->certificates.empty() || a < 0) {
            // One of three texts is chosen. The IHO failure comes first, then the list of errors
            // gathered from the individual certificates, and the bare result code is used when
            // there is no such list.
            if (a < 0) appendMessage(format("%s\n", S63ResultText(a)));
            else if (!errors.empty())
                appendMessage(format("The following errors occurred while loading certificates:\n\n%s\nThese certificates "
                                     "will not be used in S-63 chart loading until resolved.\n",
                                     errors));
            else
                appendMessage(format("The following error occurred while loading certificates:\n\n%s\n\nThese certificates "
                                     "will not be used in S-63 chart loading until resolved.\n",
                                     S63ResultText(b)));
            // This sets the inner tab only. The message page is shown first, and after its OK
            // button the main page opens with the certificates in front, where the problem can be
            // dealt with.
            PageControlMainSub->setCurrentWidget(TabCertificates);
        }
        SplashShowInfo("Initializing S-57 Importer...");
        if (const com::HRESULT c = m_importer->Connect(); c < 0) {
            char text[80];
            std::snprintf(text, sizeof text, "S-57 importer initialization error: %#08x\n", static_cast<unsigned>(c));
            appendMessage(text);
            InitFailed = true;
            return;
        }
        SplashShowInfo("Checking for unfinalized databases...");
        // The found flag, the name and the path are kept: the first makes FormShow offer the
        // finalize page, the other two are handed to the worker that ButtonFinalizeClick starts.
        if (const int d = m_manager->FindUnfinalizedDatabase(UnfinalizedFound, m_fields.UnfinalizedDatabase, m_fields.UnfinalizedPath);
            d < 0) {
            appendMessage(format("The following error occured while checking for unfinalized databases: \n\n%s\n",
                                 S63ResultText(d)));
            InitFailed = true;
            return;
        }
        SplashShowInfo("Initializing CM93v3 tools...");
        m_setup = std::make_unique<SetupManager>();
        setSetupManager(m_setup.get());
        if (m_setup) {
            // The callback is stored in the very object it points to, so the raw pointer cannot
            // outlive its target. It is set before ConnectEvents, so an event that comes in finds
            // it ready.
            m_setup->onProgress = [setup = m_setup.get()](int percent) { setup->ReportProgress(percent); };
            m_setup->ConnectEvents();
        }
        ResetLoaderFlags();
    } catch (...) {
    }
}

// ---- showing, hiding, closing, geometry ------------------------------------------------------------------------

void TCIMainWin::Show() {
    show();
    raise();
}

// This runs for spontaneous show events as well, such as a restore after minimizing, so FormShow
// has to bear being called twice without a FormHide in between.
void TCIMainWin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TCIMainWin::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimized.
    // It does not end the session: the offer lock stays held and the messages are kept.
    if (!event->spontaneous()) FormHide();
}

void TCIMainWin::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) event->ignore();
    else event->accept();
}

// Corrects a size that breaks the height rules after the fact. The Sizing flag stops the
// recursion, because the resize made here can bring in another resize event, and it also lets
// SetFixedSize have its way.
void TCIMainWin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (Sizing) return;
    const QSize wanted = FormCanResize(size());
    if (wanted != size()) {
        Sizing = true;
        resize(wanted);
        Sizing = false;
    }
}

void TCIMainWin::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event->key(), (event->modifiers() & Qt::ControlModifier) != 0);
    QWidget::keyPressEvent(event);
}

// Ctrl+S brings out the full verification boxes, which the page builders hide. No other key does
// anything here.
void TCIMainWin::FormKeyDown(int key, bool control) {
    if (!control || key != Qt::Key_S) return;
    for (QCheckBox* b : {CheckBoxFullVerify, CheckBoxFullVerify2, CheckBoxFullVerify3}) b->show();
    cbUpdateMonitorDisable->hide();
}

void TCIMainWin::FormShow() {
    // A restored window calls this again while it still holds the lock. The flag prevents a second
    // lock by the same thread, which would block for ever on a plain mutex.
    if (!m_offerLockHeld) {
        m_offerLock.lock();
        m_offerLockHeld = true;
    }
    LogFileName = todaysLogFile();
    placeWindow();
    if (m_hooks.HideChartInfoWindows) m_hooks.HideChartInfoWindows();
    if (m_hooks.HideOfferPanel) m_hooks.HideOfferPanel();
    // Messages go before an unfinalized database, and that goes before normal work. After a failed
    // start the OK button is hidden, so the message page cannot be left for the loading pages.
    if (!LabelMessage->text().isEmpty()) {
        ButtonMessageOk->setVisible(!InitFailed);
        PageControlMain->setCurrentWidget(TabMessage);
    } else if (UnfinalizedFound) {
        LabelFinalize[0]->setText(QString::fromStdString(
            format2("%s has detected that the previous chart loading session for the chart database %s was interrupted.",
                    "Orveld Chart Loading", m_fields.UnfinalizedDatabase)));
        PageControlMain->setCurrentWidget(TabFinalize);
    } else {
        PageControlMain->setCurrentWidget(TabMain);
        // Setting a tab that is already current emits no signal, so the size and the scan are
        // asked for directly in that case. Otherwise the tab change leads to TabLoadChartsShow,
        // which does its own sizing and looks at the source.
        if (PageControlMainSub->currentWidget() == TabLoadCharts) {
            TabMainShow();
            ScanSource();
        } else {
            PageControlMainSub->setCurrentWidget(TabLoadCharts);
        }
    }
}

// The counterpart of FormShow: releases the offer lock, so a waiting TakeUpdateOffer can go on,
// and ends the chart work of the sync link if there is one. Start-up messages are shown once;
// those of a failed start stay for each later showing.
void TCIMainWin::FormHide() {
    if (m_offerLockHeld) {
        m_offerLock.unlock();
        m_offerLockHeld = false;
    }
    if (ChartSyncLink* sync = planningLinks().sync) sync->EndChartWork();
    if (!InitFailed) LabelMessage->clear();
}

// The button's caption doubles as the state of the run: on the processing page "ABORT" and
// "Aborted" refuse the close. The comparison is exact, so whoever changes these captions, through
// SetStopButtonCaption too, changes when the window can be closed.
bool TCIMainWin::FormCloseQuery() const {
    if (PageControlMain->currentWidget() != TabProcessing) return true;
    const QString caption = ButtonProcessingStop->text();
    return caption != QStringLiteral("ABORT") && caption != QStringLiteral("Aborted");
}

// The width is always kWidth. With FixedHeight set, a different height is turned into SetHeight;
// with FixedHeight 0, SetHeight is a minimum only. If that is 400, a request for 300 gives 400 and
// one for 700 stays 700.
QSize TCIMainWin::FormCanResize(QSize asked) const {
    if (Sizing) return asked;
    QSize out(kWidth, asked.height());
    if (FixedHeight != 0 && asked.height() != FixedHeight) out.setHeight(SetHeight);
    if (FixedHeight == 0 && asked.height() < SetHeight) out.setHeight(SetHeight);
    return out;
}

// Without a hook, or when the hook has no point to give, the window stays where it is.
void TCIMainWin::placeWindow() {
    if (!m_hooks.DockPoint) return;
    if (const std::optional<QPoint> dock = m_hooks.DockPoint()) {
        const bool was = Sizing;
        Sizing = true;
        // The point marks the bottom left corner of the frame: with y at 1000 and a frame 420
        // high, the top goes to 580. Because of this the window must be placed again whenever its
        // height changes.
        move(dock->x(), dock->y() - frameGeometry().height());
        // The earlier value is put back rather than false, since SetFixedSize calls this in the
        // middle of its own guarded section.
        Sizing = was;
    }
}

// SetHeight is stored before the resize so that later checks in FormCanResize measure against the
// new height. placeWindow follows the resize because it needs the new frame height.
void TCIMainWin::SetFixedSize(int width, int height) {
    Sizing = true;
    SetHeight = height;
    resize(width, height);
    placeWindow();
    Sizing = false;
}

void TCIMainWin::TabMainShow() {
    // The logs and certificates tabs may have been stretched by the operator; returning to the
    // main page with one of them in front keeps that height.
    if (PageControlMainSub->currentWidget() != TabLoadCharts) return;
    FixedHeight = kLoadHeight;
    SetFixedSize(kWidth, kLoadHeight);
}

void TCIMainWin::TabProcessingShow() {
    // Zero frees the height, so the operator can enlarge the page to see more of the log. The
    // height set next is then the smallest one allowed.
    FixedHeight = 0;
    SetFixedSize(kWidth, kProcessingHeight);
}

void TCIMainWin::onSubPageChanged(int) {
    QWidget* w = PageControlMainSub->currentWidget();
    if (w == TabLoadCharts) TabLoadChartsShow();
    else if (w == TabLogs) TabLogsShow();
    else if (w == TabCertificates) TabCertificatesShow();
}

void TCIMainWin::TabLoadChartsShow() {
    FixedHeight = kLoadHeight;
    SetFixedSize(kWidth, kLoadHeight);
    if (m_manager) (void)m_manager->ApplyDirectoryListColours(DirListCD);
    // Media may have been changed while another tab was in front, so a source already chosen is
    // looked at again. With none chosen there is nothing to examine.
    if (!SourcePath.empty()) DirListCDChange();
}

// Index 1 restores the pastel backgrounds, and 2 and 3 give all three highlights the window's own
// colour. Any other index leaves the table as it was, though the panes are coloured again in each
// case.
void TCIMainWin::SetPalette(int index, const std::vector<std::uint32_t>& colours) {
    try {
        if (m_manager) m_manager->PassPaletteToDirectoryList(DirListCD, colours);
        const std::uint32_t text = bgrOf(QApplication::palette().color(QPalette::WindowText));
        if (index == 2 || index == 3) {
            const std::uint32_t window = bgrOf(QApplication::palette().color(QPalette::Window));
            for (Colours& c : HighlightColours) c = {window, text};
        } else if (index == 1) {
            HighlightColours = {Colours{0xB4B4FF, text}, Colours{0xB4FFFF, text}, Colours{0xB4FFB4, text}};
        }
        // The certificate panes coloured already take the colours of the new scheme (they kept the day's
        // pastel boxes at night).
        for (QPlainTextEdit* pane : {MemoCertCRT, MemoCertTXT})
            if (const QVariant which = pane->property("highlight"); which.isValid()) colourPane(pane, which.toInt());
        update();
    } catch (...) {
    }
}

// The value of which is an index into HighlightColours and must lie within it. It is also stored
// on the pane as a property, and an invalid property marks a pane never coloured; that is how a
// scheme change knows what to paint again.
void TCIMainWin::colourPane(QPlainTextEdit* pane, int which) {
    Colours c = HighlightColours[static_cast<std::size_t>(which)];
    // At dusk and at night the panes take the window's own colours, whether or not the chart palette reached
    // the loader: the day's pink and green boxes glare on the dark bridge.
    if (UiColourScheme().Scheme > 0)
        c = {bgrOf(QApplication::palette().color(QPalette::Window)), bgrOf(QApplication::palette().color(QPalette::WindowText))};
    QPalette p = pane->palette();
    p.setColor(QPalette::Base, uiColour(c.background));
    p.setColor(QPalette::Text, uiColour(c.text));
    pane->setPalette(p);
    pane->setProperty("highlight", which);
}

// ---- LoaderWindowSteps -----------------------------------------------------------------------------------------

bool TCIMainWin::RunOnMainThread(const std::function<void()>& step) { return m_call.Run(step); }

// m_processingLines is the full text and the memo is a picture of it. The two are emptied
// together, because later edits work out what to add from the number of lines the memo already
// shows.
void TCIMainWin::ClearProcessingList() {
    m_processingLines.clear();
    MemoProcessing->clear();
}

void TCIMainWin::SetProcessingText(const std::string& text) { LabelProcessing->setText(QString::fromStdString(text)); }
void TCIMainWin::SetEtaText(const std::string& text) { LabelETA->setText(QString::fromStdString(text)); }
void TCIMainWin::SetProgressPosition(int position) { ProgressBarLoad->setValue(position); }
void TCIMainWin::SetProgressToMaximum() { ProgressBarLoad->setValue(ProgressBarLoad->maximum()); }
void TCIMainWin::SetStopButtonCaption(const std::string& caption) { ButtonProcessingStop->setText(QString::fromStdString(caption)); }
void TCIMainWin::SetStopButtonEnabled(bool enabled) { ButtonProcessingStop->setEnabled(enabled); }
void TCIMainWin::ShowProcessingPage() { PageControlMain->setCurrentWidget(TabProcessing); }
void TCIMainWin::SetBusyIndicatorVisible(bool visible) { LedSpiralProcessing->setVisible(visible); }

void TCIMainWin::SetProgressTimer(bool enabled) {
    if (enabled) TimerProgress->start();
    else TimerProgress->stop();
}

void TCIMainWin::Repaint() { repaint(); }
bool TCIMainWin::IgnoreErrorsChecked() const { return CheckBoxIgnoreErrors->isChecked(); }

// setChecked sends no clicked signal, so the boxes follow each other here without starting their
// click handlers. IgnoreErrorsChecked can therefore read just the first of them.
void TCIMainWin::SetIgnoreErrorsChecked(bool checked) {
    for (QCheckBox* b : {CheckBoxIgnoreErrors, CheckBoxIgnoreErrors2, CheckBoxIgnoreErrors3}) b->setChecked(checked);
}

// A single line is handled as a batch of one: begin an edit, change the list, then bring the memo
// up to date. DrainLogQueue takes the same three steps for many lines at once.
void TCIMainWin::AddProcessingLine(const std::string& text, bool stamped, bool keep) {
    if (MemoProcessing == nullptr) return;
    ProcessingEdit edit = beginProcessingEdit();
    addToProcessingList(edit, stamped ? FormatLoaderStamp(os::clock().nowLocal()) + " " + text : text, keep);
    showProcessingEdit(edit);
}

void TCIMainWin::AppendProcessingText(const std::string& text) {
    if (MemoProcessing == nullptr) return;
    ProcessingEdit edit = beginProcessingEdit();
    joinToProcessingList(edit, text);
    showProcessingEdit(edit);
}

void TCIMainWin::addToProcessingList(ProcessingEdit& edit, std::string line, bool keep) {
    // The list is trimmed in bulk, not line by line: at 201 lines the newest 150 are kept and the
    // new one makes 151, so the costly rebuilding of the memo comes only about once in fifty
    // lines. A line added with keep does not cause a cut, so the list can then grow past 200.
    if (!keep && m_processingLines.size() > 200) {
        m_processingLines.erase(m_processingLines.begin(), m_processingLines.end() - 150);
        edit.cutBack = true;
    }
    m_processingLines.push_back(std::move(line));
}

// Continues the last line, as for a result written behind the step it belongs to. With no line to
// continue, the text becomes a line of its own.
void TCIMainWin::joinToProcessingList(ProcessingEdit& edit, const std::string& text) {
    if (m_processingLines.empty()) {
        addToProcessingList(edit, text, false);
        return;
    }
    m_processingLines.back() += text;
    // Lines added in this batch reach the memo whole; only a line it already shows needs the text itself.
    if (!edit.cutBack && m_processingLines.size() == edit.shown) edit.joined += text;
}

// Applies a batch to the memo with as little work as possible: the whole text is set only after a
// cut or for an empty memo, otherwise just the difference is written.
void TCIMainWin::showProcessingEdit(const ProcessingEdit& edit) {
    QScrollBar* bar = MemoProcessing->verticalScrollBar();
    // Taken before the text changes, since added lines raise the maximum and a bar that stood at
    // the end would no longer seem to.
    const bool following = bar->value() >= bar->maximum();
    // An empty document takes the first appended text into its one empty block, which would swallow a
    // leading blank line: such a list is set whole, like one that was cut back.
    if (edit.cutBack || MemoProcessing->document()->isEmpty()) {
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(m_processingLines.size()));
        for (const std::string& l : m_processingLines) lines.push_back(QString::fromStdString(l));
        MemoProcessing->setPlainText(lines.join(QLatin1Char('\n')));
    } else {
        // The joined text must go in before the new lines are appended. It belongs to the last
        // line shown so far, and the end of the document is that line's end only until then.
        if (!edit.joined.empty()) {
            QTextCursor c(MemoProcessing->document());
            c.movePosition(QTextCursor::End);
            c.insertText(QString::fromStdString(edit.joined));
        }
        if (m_processingLines.size() > edit.shown) {
            QStringList added;
            added.reserve(static_cast<qsizetype>(m_processingLines.size() - edit.shown));
            for (std::size_t i = edit.shown; i < m_processingLines.size(); ++i)
                added.push_back(QString::fromStdString(m_processingLines[i]));
            // Appending one joined string lets the memo lay out the batch once, and each line
            // break in it still starts a new line.
            MemoProcessing->appendPlainText(added.join(QLatin1Char('\n')));
        }
    }
    // A memo showing its end keeps showing it, also after a cut back (which sets the text anew and would
    // leave it at the top); one the operator scrolled back stays where it is.
    if (following) bar->setValue(bar->maximum());
}

// Takes the waiting messages from the shared block and shows them as one edit, so the memo is
// updated once however many there are.
void TCIMainWin::DrainLogQueue() {
    S63_ProgressData* block = loaderProgress();
    if (block == nullptr) return;
    const std::deque<S63_LogMessage> messages = block->TakeLogMessages();
    if (messages.empty() || MemoProcessing == nullptr) return;
    // The lines of one tick are shown at one moment, so their stamps are one.
    std::string stamp;
    ProcessingEdit edit = beginProcessingEdit();
    for (const S63_LogMessage& m : messages) {
        // An append message carries no stamp of its own, because it continues the line before it,
        // which may have come from this batch or from an earlier tick.
        if (m.append) {
            joinToProcessingList(edit, m.text);
        } else if (m.stamped) {
            if (stamp.empty()) stamp = FormatLoaderStamp(os::clock().nowLocal()) + " ";
            addToProcessingList(edit, stamp + m.text, m.keep);
        } else {
            addToProcessingList(edit, m.text, m.keep);
        }
    }
    showProcessingEdit(edit);
}

// Runs on the window's thread and carries over what workers left in the progress block, so they
// need not touch a widget for it. When the block is gone, the timer stops itself.
void TCIMainWin::TimerProgressTimer() {
    S63_ProgressData* block = loaderProgress();
    if (block == nullptr) {
        TimerProgress->stop();
        return;
    }
    try {
        std::int32_t position = 0, range = 100;
        std::string status, detail;
        if (block->Changed() && block->TakeProgress(position, range, status, detail)) {
            // A new stage may have a shorter range than the value still shown, such as 80 shown
            // and a range of 20; the bar goes to 0 first so that it does not stand beyond its end.
            if (range < ProgressBarLoad->value()) ProgressBarLoad->setValue(0);
            // The maximum goes before the value because QProgressBar ignores a value outside its
            // range: 150 of 200 would be refused while the maximum is still 100.
            ProgressBarLoad->setMaximum(range);
            ProgressBarLoad->setValue(position);
            LabelProcessing->setText(QString::fromStdString(status));
            LabelETA->setText(QString::fromStdString(detail));
            // repaint draws at once, whereas update would wait for the event loop to come round
            // again.
            ProgressBarLoad->repaint();
            LabelProcessing->repaint();
            LabelETA->repaint();
        }
        // This is outside the test above, as log lines can arrive without any change in the
        // progress.
        DrainLogQueue();
        LedSpiralProcessing->advance();
    } catch (...) {
    }
}

// The name is remembered only if the host has a hook and the hook reports success; RestoreDatabase
// then hands that name back. An exception from the hook is held here, so the caller still starts
// its worker.
void TCIMainWin::ReleaseDatabase(const std::string& name) {
    try {
        if (m_hooks.ReleaseChartDatabase && m_hooks.ReleaseChartDatabase(name)) ReleasedDatabase = name;
    } catch (...) {
    }
}

// The name is cleared even when the hook throws, so a second call does not ask for the same
// database again.
void TCIMainWin::RestoreDatabase() {
    try {
        if (m_hooks.RestoreChartDatabase) m_hooks.RestoreChartDatabase(ReleasedDatabase);
    } catch (...) {
    }
    ReleasedDatabase.clear();
}

void TCIMainWin::ShowChartLibrary() {
    if (m_hooks.ShowChartLibrary) m_hooks.ShowChartLibrary();
}

// geometry leaves out the window frame, so the area is that of the contents, in screen
// coordinates.
LoaderWindowArea TCIMainWin::ErrorReportArea() const {
    const QRect r = geometry();
    return {r.left(), r.top(), r.width(), r.height()};
}

void TCIMainWin::SetOffer(const ChartUpdateOffer& offer) {
    OfferLocation = offer.location;
    OfferSecondLocation = offer.secondLocation;
    OfferDescription = offer.description;
    OfferDatabase = offer.database;
}

std::optional<DatabaseStateMap> TCIMainWin::AioVerifyMap() const {
    return m_hooks.AioVerifyMap ? m_hooks.AioVerifyMap() : std::nullopt;
}

bool TCIMainWin::davodoReady() const { return m_senc && m_senc->IsReady(); }
bool TCIMainWin::DavodoReady() const { return davodoReady(); }

// Collecting the finished workers before each start keeps them from piling up over a long session.
void TCIMainWin::startWorker(std::unique_ptr<LoaderWorker> worker) {
    m_threads.ReapFinished();
    (void)m_threads.Start(std::move(worker));
}

// Anything but Yes counts as a refusal, including closing the box without a choice.
bool TCIMainWin::ask(const std::string& text, const std::string& caption) {
    os::MessageBoxRequest r{text, caption, os::MessageIcon::Question, os::MessageButtons::YesNo, true};
    return os::showMessageBox(r) == os::MessageResult::Yes;
}

void TCIMainWin::tell(const std::string& text, const std::string& caption) {
    os::MessageBoxRequest r{text, caption, os::MessageIcon::Information, os::MessageButtons::Ok, true};
    (void)os::showMessageBox(r);
}

// ---- entry points ----------------------------------------------------------------------------------------------

void TCIMainWin::StartUpdateMonitor(const std::string& location, const std::string& second) {
    try {
        // Monitoring is for the time when the loader is out of sight; with the window open the
        // operator is already choosing a source.
        if (isVisible() || SencMode || mainSettings().disable_chart_update_monitor) return;
        // The monitor has its own set-up manager: it probes while the window's may be busy.
        startWorker(std::make_unique<ChartUpdateMonitorThread>(location, second, *this, std::make_unique<SetupManager>()));
    } catch (...) {
    }
}

// A description that is not empty marks an offer as present. While the window is visible a waiting
// offer is dropped, so it does not turn up again after the operator has been to the loader.
bool TCIMainWin::HasUpdateOffer() {
    if (isVisible()) {
        OfferLocation.clear();
        OfferSecondLocation.clear();
        OfferDescription.clear();
        OfferDatabase.clear();
        return false;
    }
    return !OfferDescription.empty();
}

void TCIMainWin::TakeUpdateOffer(std::string& location, std::string& second, std::string& database, std::string& description) {
    // FormShow holds this lock as long as the window is shown, so a caller on another thread waits
    // here until FormHide. Copying and clearing under one lock hands an offer out once.
    std::lock_guard lock(m_offerLock);
    location = OfferLocation;
    second = OfferSecondLocation;
    database = OfferDatabase;
    description = OfferDescription;
    OfferLocation.clear();
    OfferSecondLocation.clear();
    OfferDatabase.clear();
    OfferDescription.clear();
}

// Loads a location as if the operator had chosen it and pressed the button. The second location is
// a fallback if the first is missing, and otherwise a follow-up that ButtonProcessingStopClick
// starts afterwards.
void TCIMainWin::AutoLoadFromLocation(const std::string& location, const std::string& second) {
    if (!m_manager) return;
    AutoScan = true;
    try {
        std::error_code ec;
        std::string l = location, s = second;
        // The same folder given twice counts as one, or it would be loaded a second time as the
        // pending location.
        if (s == l) s.clear();
        // If only the second exists it takes the first's place and is then emptied, so it is not
        // pending as well. The overloads with an error code report a missing or unreadable folder
        // as false instead of throwing.
        if (!fs::is_directory(l, ec) && !s.empty() && fs::is_directory(s, ec)) {
            l = s;
            s.clear();
        }
        if (!l.empty() && fs::is_directory(l, ec)) {
            // Trailing slashes are then taken off, so "/media/usb//" becomes "/media/usb"; the
            // size test keeps "/" from turning into an empty path.
            SourcePath = l;
            while (SourcePath.size() > 1 && SourcePath.back() == '/') SourcePath.pop_back();
            if (isVisible()) {
                PageControlMain->setCurrentWidget(TabMain);
                // As in FormShow, a tab that is already in front gives no change signal, so the
                // scan is called directly. A hidden window gets there through Show.
                if (PageControlMainSub->currentWidget() == TabLoadCharts) ScanSource();
                else PageControlMainSub->setCurrentWidget(TabLoadCharts);
                repaint();
            } else {
                Show();
            }
            // The page now standing at the right tells what kind of source was found. Its load
            // button must be enabled, since calling the handler directly would pass over a
            // disabled button.
            QWidget* shown = PageControlChartRight->currentWidget();
            if (shown == TabChartS63) {
                if (ButtonLoadChartsS63->isEnabled()) {
                    // OneClick makes the stop button handler close the window when the run is
                    // over. It is not set while AioFollows is, so the window then remains open
                    // after this load.
                    if (!AioFollows) m_fields.OneClick = true;
                    ButtonLoadChartsS63Click();
                }
            } else if (shown == TabChartS63Media) {
                if (ButtonLoadChartsS63Media->isEnabled()) {
                    m_fields.OneClick = true;
                    ButtonLoadChartsS63MediaClick();
                }
            } else if (shown == TabChartNavSync) {
                if (ButtonDavodoLoadCharts->isEnabled()) {
                    m_fields.OneClick = true;
                    ButtonLoadChartsS63Click();
                }
            } else if (shown == TabChartCM93v3 && m_setup) {
                const int state = m_setup->current.status;
                // Status 1 goes with Install and 3 with Update; with any other status nothing
                // starts by itself. isHidden asks whether the choice itself was hidden, whereas
                // isVisible would also depend on the windows around it.
                if (state == 1 && !radInstall->isHidden() && radInstall->isEnabled()) {
                    m_fields.OneClick = true;
                    // btnDBExecute is one button for all the choices, so the wanted one must be
                    // checked before its handler is called.
                    radInstall->setChecked(true);
                    btnDBExecuteClick();
                } else if (state == 3 && !radUpdate->isHidden() && radUpdate->isEnabled()) {
                    m_fields.OneClick = true;
                    radUpdate->setChecked(true);
                    btnDBExecuteClick();
                }
            }
            // Set after the first load has been started. It waits there until
            // ButtonProcessingStopClick takes it up at the end of that run.
            m_fields.PendingLocation = (!s.empty() && fs::is_directory(s, ec)) ? s : std::string();
        }
    } catch (...) {
    }
    // Reached after an exception as well, because the handler above falls through to here, so the
    // automatic mode does not stick.
    AutoScan = false;
}

// Removes one cell through a worker. The database is released before the worker starts, so the
// host has been asked to let go of it before the deletion begins. Without both names nothing
// happens.
void TCIMainWin::DeleteDatabaseCell(const std::string& database, const std::string& cell) {
    if (database.empty() || cell.empty()) return;
    try {
        if (m_hooks.HideChartLibrary) m_hooks.HideChartLibrary();
        if (!isVisible()) Show();
        ReleaseDatabase(database);
        startWorker(std::make_unique<DeleteDBCellThread>(LogFileName, cell, database, *this));
    } catch (...) {
    }
}

// One button with three meanings: stop the SENC run while its timer ticks, stop a busy worker, or,
// with nothing running, leave the processing page. The first two only ask for the stop and return;
// the page is left by a later press or call.
void TCIMainWin::ButtonProcessingStopClick() {
    if (TimerDavodoLoad->isActive()) {
        if (m_install) m_install->Abort();
        return;
    }
    if (LoaderBusy.load()) {
        LoaderAbort.store(true);
        if (m_importer && m_importer->importing.load()) (void)m_importer->Abort();
        return;
    }
    m_threads.ReapFinished();
    // The page is left before close is called below. On the processing page FormCloseQuery would
    // refuse the close as long as the caption says "Aborted" or "ABORT".
    if (PageControlMain->currentWidget() != TabMain) PageControlMain->setCurrentWidget(TabMain);
    if (!m_fields.OneClick && m_fields.PendingLocation.empty()) repaint();
    if (m_fields.OneClick) {
        m_fields.OneClick = false;
        close();
    }
    if (!m_fields.PendingLocation.empty() && ButtonProcessingStop->text() != QStringLiteral("Aborted")) {
        // Copied first, because the argument is passed by reference and the member is both cleared
        // here and written again inside AutoLoadFromLocation. After an abort the pending location
        // is not started.
        const std::string next = m_fields.PendingLocation;
        m_fields.PendingLocation.clear();
        AutoLoadFromLocation(next, {});
    } else {
        DirListCDChange();
    }
    // Cleared last, since AutoLoadFromLocation above still reads it when it decides about
    // OneClick.
    AioFollows = false;
}

void TCIMainWin::ButtonFinalizeClick() {
    // The database is released before the worker that finalizes it starts; the name and path are
    // those found by Initialize.
    ReleaseDatabase(m_fields.UnfinalizedDatabase);
    startWorker(std::make_unique<FinalizeDBThread>(LogFileName, m_fields.UnfinalizedPath, m_fields.UnfinalizedDatabase, *this));
}

// UnfinalizedFound is left set, so postponing settles the question for this showing and the flag
// is tested again at the next.
void TCIMainWin::ButtonFinalizePostponeClick() { PageControlMain->setCurrentWidget(TabMain); }

// After the message has been read, the same choice follows that FormShow would have made without
// one: the finalize page if a database waits for it, else the main page.
void TCIMainWin::ButtonMessageOkClick() {
    if (UnfinalizedFound) {
        LabelFinalize[0]->setText(QString::fromStdString(
            format2("%s has detected that the previous chart loading session for the chart database %s was interrupted.",
                    "Orveld Chart Loading", m_fields.UnfinalizedDatabase)));
        PageControlMain->setCurrentWidget(TabFinalize);
    } else {
        PageControlMain->setCurrentWidget(TabMain);
    }
}

// Does nothing without a readable README, so the dialog never opens with the text of an earlier
// medium. exec keeps the dialog modal until it is closed.
void TCIMainWin::ButtonReadmeClick() {
    try {
        std::error_code ec;
        if (FormReadme == nullptr || !m_manager || ReadmeFile.empty() || !fs::is_regular_file(ReadmeFile, ec)) return;
        if (FormReadme->LoadFile(ReadmeFile)) FormReadme->exec();
    } catch (...) {
    }
}

// ---- logs page -------------------------------------------------------------------------------------------------

void TCIMainWin::TabLogsShow() {
    // Frees the height so that a long log can be given more room. The list is built anew at each
    // visit, which picks up days added since.
    FixedHeight = 0;
    MemoLog->clear();
    ListBoxLogDates->clear();
    MemoLog->hide();
    const QDir dir(QString::fromStdString((os::programFolder() / "Log").string()));
    if (!dir.exists()) return;
    // Name order, so the days stand in order whatever the file system lists first.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("S63Import*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Painting is held back until the list is filled and its width set; each path from here on
    // reaches the line that turns it on again.
    ListBoxLogDates->setUpdatesEnabled(false);
    for (const QFileInfo& f : files) {
        const std::string name = f.fileName().toStdString();
        // "S63Import 240305.log" has exactly 20 characters, so a shorter name cannot hold a full
        // date. Empty files are left out because there would be nothing to read.
        if (name.size() < 20 || f.size() == 0) continue;
        const LoaderLogDate d = ParseLoaderLogName(name);
        if (d.kind == LoaderLogNameKind::Skip) continue;
        // The files come in name order, so a name of this kind also ends the search for those
        // sorted behind it, while Skip passes over just the one.
        if (d.kind == LoaderLogNameKind::EndsList) break;
        const QDate date(d.year, d.month, d.day);
        auto* item = new QListWidgetItem(QLocale().toString(date, QLocale::LongFormat), ListBoxLogDates);
        // The visible text is written in the operator's language and is not meant to be read back,
        // so the date itself is kept with the item for ListBoxLogDatesClick.
        item->setData(Qt::UserRole, date);
    }
    // The list is as wide as its longest day with the scroll bar beside it ("Wednesday, 16 December 2" was cut
    // once the log stood beside it); the log takes the rest.
    int widest = 0;
    for (int i = 0; i < ListBoxLogDates->count(); ++i)
        widest = std::max(widest, ListBoxLogDates->fontMetrics().horizontalAdvance(ListBoxLogDates->item(i)->text()));
    // Beside the text, the width counts both frame edges, 12 pixels of margin and the scroll bar.
    // kLogListWidth remains the minimum, which also serves for an empty list.
    ListBoxLogDates->setFixedWidth(std::max(kLogListWidth, widest + 2 * ListBoxLogDates->frameWidth() + 12 +
                                                               ListBoxLogDates->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListBoxLogDates)));
    ListBoxLogDates->setUpdatesEnabled(true);
}

void TCIMainWin::ListBoxLogDatesClick() {
    const QListWidgetItem* item = ListBoxLogDates->currentItem();
    if (item == nullptr) return;
    const QDate date = item->data(Qt::UserRole).toDate();
    char day[8];
    // Builds the file name back from the date: 5 March 2024 gives "240305" and so "S63Import
    // 240305.log". The six digits and the closing zero take 7 of the 8 bytes.
    std::snprintf(day, sizeof day, "%02d%02d%02d", date.year() % 100, date.month(), date.day());
    const fs::path file = os::programFolder() / "Log" / (std::string("S63Import ") + day + ".log");
    std::error_code ec;
    // The file may have gone since the list was filled. The page then stays as it is, as it does
    // when the file cannot be opened.
    if (!fs::is_regular_file(file, ec)) return;
    const std::optional<QString> text = ReadViewedText(file.string());
    if (!text) return;
    MemoLog->setPlainText(*text);
    MemoLog->show();
    MemoLog->setFocus();
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::LoaderHostHooks)
