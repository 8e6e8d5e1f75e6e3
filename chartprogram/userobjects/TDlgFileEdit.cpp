/*
 * Shows a report or text file in an editable or read-only memo, and prints it or saves it under a
 * chosen name. The file to show travels through the shared targetPath: ToggleReport sees to the
 * report, ShowFile takes over the layout's modes and size, and FormShow reads the file. The
 * routeMode flag decides whether saving goes through saveRoute or saveOther, and encMode adds the
 * archiving of the usage log. Both flags last until the window hides. Dialogs, questions and the
 * printer come from replaceable hooks.
 */
#include "chartprogram/userobjects/TDlgFileEdit.h"

#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/userobjects/LstFiles.h"
#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/WindowPlacement.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <filesystem>

namespace orveld {
namespace {

// "Pradu LST file (*.lst)|*.lst|..." -> Qt's "Pradu LST file (*.lst);;..." (the description carries the
// pattern already).
QString qtFilter(const std::string& filter) {
    // The parts come in pairs of description and pattern. "Data info files|*.txt" has no bracket
    // in its description and becomes "Data info files (*.txt)"; a last part without a partner is
    // dropped.
    QStringList parts = os::toQString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        out << (description.contains('(') ? description : description + " (" + parts[i + 1] + ")");
    }
    return out.join(";;");
}

}  // namespace

TDlgFileEdit::TDlgFileEdit(QWidget* parent) : QDialog(parent) {
    setObjectName("DlgFileEdit");
    setWindowTitle("Text Edit");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    Memo->setFont(font);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    OKBtn = new QPushButton("Save", this);
    OKBtn->setObjectName("OKBtn");
    PrintBtn = new QPushButton("Print", this);
    PrintBtn->setObjectName("PrintBtn");
    // Never so small that the buttons lie over the memo or lose their captions: three buttons of their own
    // width side by side, the memo at least as high as a button. It opens at the smallest size the main
    // window gives it (the file information, 735 x 250) until a caller sizes it.
    int button = 0;
    for (QPushButton* b : {CancelBtn, OKBtn, PrintBtn}) button = std::max(button, b->sizeHint().width());
    // With buttons of 80 x 24 this gives 248 x 88. FormResize then puts the buttons at y = 88 - 24
    // - 4 = 60 and leaves the memo 60 - 8 = 52 high.
    setMinimumSize(3 * button + 8, 3 * CancelBtn->sizeHint().height() + 16);
    resize(735, 250);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });

    saveDialog = [this](const std::string& folder, const std::string& proposed, const std::string& filter, int type) {
        SaveChoice c;
        QFileDialog dialog(this, QString(), os::toQString(folder), qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        // The same converted text that the dialog got is split again, so positions in this list
        // match the 1-based filter types in both directions.
        const QStringList filters = qtFilter(filter).split(";;");
        if (type >= 1 && type <= filters.size()) dialog.selectNameFilter(filters[type - 1]);
        if (!proposed.empty()) dialog.selectFile(os::toQString(proposed));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return c;
        c.accepted = true;
        c.name = os::fromQString(dialog.selectedFiles().front());
        c.filterType = std::max(1, int(filters.indexOf(dialog.selectedNameFilter())) + 1);
        return c;
    };
    askYesNo = [](const std::string& text, const std::string& caption) {
        return os::showMessageBox({text, caption, os::MessageIcon::Question, os::MessageButtons::YesNo, false}) ==
               os::MessageResult::Yes;
    };
    openDialog = [this](const std::string& folder, const std::string& filter) {
        const QString f = QFileDialog::getOpenFileName(this, QString(), os::toQString(folder), qtFilter(filter));
        return os::fromQString(f);
    };
    printerFactory = [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); };
}

TDlgFileEdit::~TDlgFileEdit() = default;

// A call while the window is open only closes it, whatever the kind. True means that a report is
// now showing; a cancelled file choice or a failed report gives false and leaves the window
// hidden.
bool TDlgFileEdit::ToggleReport(ReportKind kind) {
    if (isVisible()) {
        hide();
        return false;
    }
    const ReportLayout layout = LayoutOf(kind);
    if (kind == ReportKind::FileInfo) {
        const std::string chosen = openDialog ? openDialog(os::mapPath("Data").string(), "Data info files|*.txt") : "";
        if (chosen.empty()) return false;
        userDataState().paths.targetPath = chosen;
    } else if (!WriteReport(kind)) {
        return false;
    }
    ShowFile(layout);
    return true;
}

// The modes are set before showing, since FormHide cleared them when the window last closed. A
// window already visible gets no show event from show(), so FormShow is called directly to load
// the new file.
void TDlgFileEdit::ShowFile(const ReportLayout& layout) {
    routeMode = layout.routeMode;
    encMode = layout.encMode;
    headerRows = layout.headerRows;
    Memo->setReadOnly(!layout.editable);
    resize(layout.width, layout.height);
    if (isVisible()) FormShow();
    else show();
}

void TDlgFileEdit::FormShow() {
    const MainWindowPlacement p = userDataHost().Placement();
    // Places the window at the lower right of the chart. With chartRight 1000, a left tool bar of
    // 60, top 0, height 800 and a window of 735 x 250, the corner is at (325, 550).
    moveOnScreen(*this, QPoint(p.chartRight - width() + p.toolBarLeftWidth, p.top + p.height - height()));
    const std::string path = userDataState().paths.targetPath;
    setWindowTitle(os::toQString(path));
    // Cleared before reading, so a file that cannot be read leaves an empty memo and not the
    // previous text.
    Memo->clear();
    std::string bytes;
    if (os::readWholeFile(os::mapPath(path), bytes)) {
        // Summaries end with a zero byte.
        while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
        Memo->setPlainText(os::toQString(bytes).replace("\r\n", "\n"));
    }
}

// Places the children by hand, as the window has no layout. At 735 pixels the memo is 727 wide and
// each button 727 / 3 = 242, which leaves one pixel over at the right.
void TDlgFileEdit::FormResize() {
    const int buttonHeight = CancelBtn->sizeHint().height();
    const int y = height() - buttonHeight - 4;
    Memo->setGeometry(4, 4, width() - 8, std::max(20, y - 8));
    const int third = Memo->width() / 3;
    CancelBtn->setGeometry(Memo->x(), y, third, buttonHeight);
    OKBtn->setGeometry(Memo->x() + third, y, third, buttonHeight);
    PrintBtn->setGeometry(Memo->x() + 2 * third, y, third, buttonHeight);
}

void TDlgFileEdit::FormHide() {
    userDataHost().ReleaseRoutePrintButton();
    routeMode = false;
    encMode = false;
}

void TDlgFileEdit::CancelBtnClick() { hide(); }

// A text ending in a line break splits into one empty piece too many: "a\nb\n" gives "a", "b" and
// "". Dropping it keeps a saved file from growing by a line each time, since saveMemo ends each
// line with a break.
std::vector<std::string> TDlgFileEdit::Lines() const {
    std::vector<std::string> lines;
    const QStringList list = Memo->toPlainText().split('\n');
    for (const QString& l : list) lines.push_back(os::fromQString(l));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Returns the number of pages printed, or 0 when the printer cannot be opened or a new page fails.
int TDlgFileEdit::PrintLines(QPrinter& printer, const std::vector<std::string>& lines, int headerRows) {
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    QFont font("Courier New", 10);
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Measured for the printer and not for the screen; its much higher resolution would otherwise
    // make the rows overlap.
    const QFontMetrics metrics(painter.font(), &printer);
    const int rowHeight = std::max(1, metrics.boundingRect(os::toQString(lines.empty() ? std::string("X") : lines[0])).height());
    const auto pages = PrintPages(lines, headerRows);
    bool ok = true;
    for (std::size_t p = 0; p < pages.size() && ok; ++p) {
        // begin() has already opened the first page, so a new one is requested only from the
        // second on.
        if (p > 0) ok = printer.newPage();
        // drawText takes the baseline, so the ascent is added: row 2 with a row height of 40 and
        // an ascent of 30 lands at 200 + 80 + 30 = 310.
        for (std::size_t row = 0; row < pages[p].size() && ok; ++row)
            painter.drawText(200, 200 + int(row) * rowHeight + metrics.ascent(), os::toQString(pages[p][row]));
    }
    // The document is ended also when printing failed.
    painter.end();
    return ok ? int(pages.size()) : 0;
}

void TDlgFileEdit::PrintBtnClick() {
    std::unique_ptr<QPrinter> printer = printerFactory ? printerFactory() : nullptr;
    if (printer) (void)PrintLines(*printer, Lines(), headerRows);
    if (encMode) ArchiveEncUsageLog();
}

void TDlgFileEdit::saveMemo(const std::string& file) {
    std::string text;
    for (const std::string& line : Lines()) text += line + "\n";
    (void)WriteTextFile(file, text);
}

// Settles the file name first, then writes by the type of that name. CSV and LST output is
// produced from the route itself, and only the remaining type stores the memo's text. False means
// cancelled or not written.
bool TDlgFileEdit::saveRoute() {
    const std::string path = userDataState().paths.targetPath;
    const std::string folder = std::filesystem::path(os::mapPath(path)).parent_path().string();
    const SaveChoice c = saveDialog ? saveDialog(folder, ProposedRouteFileName(lastSaveType), kRouteSaveFilter, lastSaveType)
                                    : SaveChoice{};
    if (!c.accepted || c.name.empty()) return false;
    const RouteSaveName decision = RouteSaveNameFor(c.name, c.filterType);
    std::string name = decision.name;
    if (!decision.question.empty() && askYesNo && askYesNo(decision.question, "Change route filename?"))
        name = decision.changed;
    // Taken from the final name, because the answer to the question may have changed its ending.
    const int type = SaveTypeOfName(name);
    if (type == 2 || type == 1) {
        if (type == 2) {
            lastSaveType = 2;
            if (!WriteTextFile(name, RouteCsvText())) return false;
        } else {
            lastSaveType = 1;
            UserDataState& ud = userDataState();
            // WriteRouteSentences takes its target from the shared pathBuffer. The old value is
            // put back before the result is checked, so a failed write restores it too.
            const std::string saved = ud.paths.pathBuffer;
            ud.paths.pathBuffer = name;
            const bool written = WriteRouteSentences(3);
            ud.paths.pathBuffer = saved;
            if (!written) return false;
        }
        // This window stays on top of others, so it is hidden before the message appears. Hiding
        // also clears routeMode through FormHide.
        hide();
        os::showMessageBox(usertext::FileSaved() + " " + name, "Saved", os::MessageIcon::Information);
        return true;
    }
    // Here the window stays open after saving, unlike in the two route formats.
    lastSaveType = 3;
    saveMemo(name);
    return true;
}

void TDlgFileEdit::saveOther() {
    const std::string path = os::mapPath(userDataState().paths.targetPath).string();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const SaveChoice c =
        saveDialog ? saveDialog(folder, std::filesystem::path(path).filename().string(), "Text file (*.txt)|*.txt", 1)
                   : SaveChoice{};
    // A cancelled dialog leaves here, before the usage log could be archived.
    if (!c.accepted || c.name.empty()) return;
    saveMemo(c.name);
    if (encMode) ArchiveEncUsageLog();
}

void TDlgFileEdit::OKBtnClick() {
    if (routeMode) (void)saveRoute();
    else saveOther();
}

void TDlgFileEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDlgFileEdit::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormHide();
}

// Qt sends a resize event before a window is first shown, so the children have their places by the
// time it appears.
void TDlgFileEdit::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

}  // namespace orveld
