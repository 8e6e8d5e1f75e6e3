/*
 * Builds the repair wizard's window as a stack of four pages above a read-only log memo, and joins
 * it to the repair tool in both directions. Button clicks go to the tool; the tool answers through
 * the RepairView overrides, which switch pages and set texts, progress and log. The page area is
 * measured again after a page switch or a change of text, so longer text takes its room from the
 * memo. The controls are built before the tool, since the tool is given this window as its view.
 */
#include "repair/skylde/TMainWin.h"

#include "platform/os/TextCodec.h"
#include "repair/LedSpiral.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orveld::skylde {

namespace fs = std::filesystem;

// Does not own the window: the constructor sets it and the destructor clears it, so it is null
// outside that span.
TMainWin* MainWin = nullptr;

namespace {

// With the page area at its usual 145 pixels, this leaves 375 for the memo.
constexpr int kDefaultHeight = 520;

// Word wrap matters beyond looks: it makes the page's height depend on its width, which
// fitPageControl relies on to measure the text.
QLabel* makeLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(os::toQString(text), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(os::toQString(text), parent);
    button->setObjectName(name);
    return button;
}

// The stack becomes the page's parent and deletes it with the window. The first page added becomes
// the current one.
QWidget* makePage(QStackedWidget* control, const char* name) {
    auto* page = new QWidget(control);
    page->setObjectName(name);
    control->addWidget(page);
    return page;
}

}  // namespace

// The window flags give a title bar with a system menu and a close button, but no minimize or
// maximize button. Controls are created with a parent, so Qt deletes them and the raw pointers
// need no cleanup.
TMainWin::TMainWin(fs::path programFolder, fs::path helperFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("MainWin");
    setWindowTitle(os::toQString(repair::kSkyldeCaption));
    // The font is set before the controls exist; they inherit it, and the page heights are
    // measured with it.
    QFont font("Haettenschweiler");
    font.setPixelSize(20);
    setFont(font);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setFixedHeight(kPageControlHeight);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl);
    // The stretch of 1 gives the memo all the height that the fixed page area leaves.
    layout->addWidget(Memo, 1);

    // Welcome: the text, the detailed-log switch and the two buttons.
    TabSheetWelcome = makePage(PageControl, "TabSheetWelcome");
    LabelWelcome = makeLabel(TabSheetWelcome, "LabelWelcome",
                             "This utility will inspect your Orveld / Mirrow user data files for errors, and repair "
                             "any problems found.");
    ButtonStart = makeButton(TabSheetWelcome, "ButtonStart", "&Start");
    ButtonStart->setDefault(true);
    ButtonStart->setAutoDefault(true);
    ButtonQuit = makeButton(TabSheetWelcome, "ButtonQuit", "&Exit");
    CheckBoxDetailedLog = new QCheckBox(QStringLiteral("Detailed log"), TabSheetWelcome);
    CheckBoxDetailedLog->setObjectName("CheckBoxDetailedLog");
    {
        auto* v = new QVBoxLayout(TabSheetWelcome);
        // The stretch lets the text take the spare height, which keeps the button row at the
        // bottom of the page.
        v->addWidget(LabelWelcome, 1);
        auto* h = new QHBoxLayout;
        h->addWidget(CheckBoxDetailedLog);
        h->addStretch(1);
        h->addWidget(ButtonStart);
        h->addWidget(ButtonQuit);
        v->addLayout(h);
    }

    TabSheetBackup = makePage(PageControl, "TabSheetBackup");
    LabelBackup = makeLabel(TabSheetBackup, "LabelBackup",
                            "We strongly recommend that you make a backup copy of your user data before continuing.");
    ButtonDoBackup = makeButton(TabSheetBackup, "ButtonDoBackup", "&Backup");
    ButtonSkipBackup = makeButton(TabSheetBackup, "ButtonSkipBackup", "&Skip");
    {
        auto* v = new QVBoxLayout(TabSheetBackup);
        v->addWidget(LabelBackup, 1);
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(ButtonDoBackup);
        h->addWidget(ButtonSkipBackup);
        v->addLayout(h);
    }

    TabSheetError = makePage(PageControl, "TabSheetError");
    LabelError = makeLabel(TabSheetError, "LabelError",
                           "An unexpected error occurred. Please send the file 'data_repair.log' in the same directory "
                           "as this utility to support@orveld.example for assistance.");
    ButtonExit2 = makeButton(TabSheetError, "ButtonExit2", "&Exit");
    {
        auto* v = new QVBoxLayout(TabSheetError);
        v->addWidget(LabelError, 1);
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(ButtonExit2);
        v->addLayout(h);
    }

    TabSheetProgress = makePage(PageControl, "TabSheetProgress");
    LabelProgress = makeLabel(TabSheetProgress, "LabelProgress", "Ready to begin");
    ProgressBar = new QProgressBar(TabSheetProgress);
    ProgressBar->setObjectName("ProgressBar");
    // Matches the tool's own starting values, position 0 and maximum 100.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    iLedSpiral = new repair::LedSpiral(TabSheetProgress);
    iLedSpiral->setFixedSize(32, 32);
    // A hidden widget takes no room in the layout, so the bar has the full row while the spiral is
    // hidden.
    iLedSpiral->hide();
    {
        auto* v = new QVBoxLayout(TabSheetProgress);
        v->addWidget(LabelProgress, 1);
        auto* h = new QHBoxLayout;
        h->addWidget(ProgressBar, 1);
        h->addWidget(iLedSpiral);
        v->addLayout(h);
    }

    connect(ButtonStart, &QPushButton::clicked, this, &TMainWin::ButtonStartClick);
    connect(ButtonQuit, &QPushButton::clicked, this, &TMainWin::ButtonQuitClick);
    connect(ButtonExit2, &QPushButton::clicked, this, &TMainWin::ButtonQuitClick);
    connect(ButtonDoBackup, &QPushButton::clicked, this, &TMainWin::ButtonDoBackupClick);
    connect(ButtonSkipBackup, &QPushButton::clicked, this, &TMainWin::ButtonSkipBackupClick);
    // The handler reads m_tool when the box is toggled, not now, so the box must not be toggled
    // before the tool is created below.
    connect(CheckBoxDetailedLog, &QCheckBox::toggled, this, [this](bool on) { m_tool->detailedLog = on; });

    m_tool = std::make_unique<repair::RepairTool>(std::move(programFolder), std::move(helperFolder), this);
    PageControl->setCurrentWidget(TabSheetWelcome);
    fitPageControl();

    // Minimum and maximum width are equal, so the user can change only the height.
    setMinimumSize(kWindowWidth, kMinimumHeight);
    setMaximumWidth(kWindowWidth);
    resize(kWindowWidth, kDefaultHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centers the default size: for an area of 1920 by 1080 at the origin the center is (959,
        // 539), and the window moves to (655, 279).
        move(area.center() - QPoint(kWindowWidth / 2, kDefaultHeight / 2));
    }
    MainWin = this;
}

TMainWin::~TMainWin() {
    // The check keeps a newer window's registration when an older window is destroyed after it.
    if (MainWin == this) MainWin = nullptr;
}

// Corrects the size in place and accepts it every time: 500 by 100 becomes 608 by 220.
bool TMainWin::FormCanResize(int& newWidth, int& newHeight) {
    newWidth = kWindowWidth;
    if (newHeight < kMinimumHeight) newHeight = kMinimumHeight;
    return true;
}

void TMainWin::resizeEvent(QResizeEvent* event) {
    int width = event->size().width(), height = event->size().height();
    FormCanResize(width, height);
    // The nested resize brings a size already within the limits, so the next event finds nothing
    // to correct and the recursion ends.
    if (width != event->size().width() || height != event->size().height()) resize(width, height);
    QWidget::resizeEvent(event);
}

void TMainWin::ButtonStartClick() { m_tool->ButtonStartClick(); }
void TMainWin::ButtonSkipBackupClick() { m_tool->ButtonSkipBackupClick(); }
void TMainWin::ButtonDoBackupClick() { m_tool->ButtonDoBackupClick(); }
// Both exit buttons end here.
void TMainWin::ButtonQuitClick() { close(); }
void TMainWin::ShowFinalPage(const std::string& message) { m_tool->ShowFinalPage(message); }
void TMainWin::LogLine(const std::string& message, bool timeStamp) { m_tool->LogLine(message, timeStamp); }
void TMainWin::DumpEngineStatusFile() { m_tool->DumpEngineStatusFile(); }
void TMainWin::RunRepair() { m_tool->RunRepair(); }

void TMainWin::ShowPage(repair::RepairPage page) {
    switch (page) {
    case repair::RepairPage::Welcome: PageControl->setCurrentWidget(TabSheetWelcome); break;
    case repair::RepairPage::Backup: PageControl->setCurrentWidget(TabSheetBackup); break;
    case repair::RepairPage::Error: PageControl->setCurrentWidget(TabSheetError); break;
    case repair::RepairPage::Progress: PageControl->setCurrentWidget(TabSheetProgress); break;
    }
    // Must follow the switch, because the fit measures the current page.
    fitPageControl();
}

// Found 2026-12: at 145 pixels the last line of a page's text was cut off (the final page's four lines in
// the window's 20-pixel font, with the button row below them).
void TMainWin::fitPageControl() {
    QWidget* page = PageControl->currentWidget();
    if (!page) return;
    const int needed = page->hasHeightForWidth() ? page->heightForWidth(kWindowWidth) : page->sizeHint().height();
    // A page needing 170 pixels gets 170, one needing 120 gets 145, so the area also shrinks back
    // after a long text.
    PageControl->setFixedHeight(std::max(kPageControlHeight, needed));
}

// The label may belong to a page not shown yet; ShowPage measures again, so text and page can be
// set in either order.
void TMainWin::SetFinalText(const std::string& text) {
    LabelError->setText(os::toQString(text));
    fitPageControl();
}
void TMainWin::SetLabelProgress(const std::string& text) {
    LabelProgress->setText(os::toQString(text));
    fitPageControl();
}
// The maximum has to be raised before a higher position is set: the bar ignores a value outside
// its range, such as 130 while the maximum is 100.
void TMainWin::SetProgressMax(int maximum) { ProgressBar->setMaximum(maximum); }
void TMainWin::SetProgressPosition(int position) { ProgressBar->setValue(position); }
// Paints at once, where update() would wait for the event loop.
void TMainWin::Repaint() { repaint(); }

void TMainWin::LogChanged(const std::vector<std::string>& lines) {
    // One more line: appended; otherwise (a reloaded log) the memo is filled again.
    if (m_shownLines > 0 && lines.size() == m_shownLines + 1) {
        Memo->appendPlainText(os::toQString(lines.back()));
    } else {
        QString text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The break goes between lines only, so the memo does not end in an empty line.
            if (i) text += '\n';
            text += os::toQString(lines[i]);
        }
        Memo->setPlainText(text);
    }
    m_shownLines = lines.size();
    // Needed after a refill too, which puts the view back at the top; the newest line stays
    // visible.
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
}

// Returns nothing when the dialog is cancelled or the choice is not an existing folder. A test's
// replacement is returned unchecked.
std::optional<fs::path> TMainWin::BrowseForFolder() {
    if (browseForFolderForTesting) return browseForFolderForTesting();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select backup destination"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return std::nullopt;
    const fs::path folder = chosen.toLocal8Bit().toStdString();
    std::error_code ec;
    // The error_code overload does not throw; a folder that cannot be queried counts as no choice.
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

}  // namespace orveld::skylde
