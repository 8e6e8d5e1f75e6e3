/*
 * Lets the user choose which mariner's symbols and lines the chart shows, and start editing,
 * picking or listing them. The handlers of the selection controls write straight to the settings
 * image, the date handlers also to the period filter in userDataState, and then ask for a chart
 * refresh or an overlay redraw. FormShow loads the controls back from the settings, with m_loading
 * set so that the loading does not run the list and date handlers. The buttons act through
 * objectWindowsHost; apart from the listing they hide the dialog, and hiding runs FormHide.
 */
#include "chartprogram/userobjects/TSymbDlg.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/DialogDates.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "platform/os/Paths.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QScrollBar>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace orveld {
namespace {

namespace F = SettingsFields;
// List row, swatch and mask bit share one index: yellow is row 3, swatch 3 and bit 1 << 3 = 8.
// Reordering the names alone would pair them with the wrong colours and change what a stored mask
// means.
constexpr const char* kColourNames[6] = {"red", "blue", "green", "yellow", "magenta", "black"};
// 0xRRGGBB before any adjustment; colourList derives the colour really shown from these.
constexpr std::uint32_t kColourSwatches[6] = {0xE00000, 0x0040E0, 0x00A000, 0xE0D000, 0xD000D0, 0x000000};

// Clamps at both ends instead of casting, because the period filter holds unsigned 32-bit times:
// -86400 gives 0, where a bare cast would wrap to 4294880896, far in the future.
std::uint32_t periodTime(double date) {
    const std::int64_t t = DateToTimeT(date);
    return t < 0 ? 0u : static_cast<std::uint32_t>(std::min<std::int64_t>(t, 0xFFFFFFFF));
}

}  // namespace

// Bit i stands for entry i, so red and green checked give 1 | 4 = 5, and nothing checked gives 0.
// FormShow takes the mask apart with the same shift.
std::int32_t ObjectColourMask(const std::array<bool, 6>& checked) {
    std::int32_t mask = 0;
    for (int i = 0; i < 6; ++i)
        if (checked[std::size_t(i)]) mask |= 1 << i;
    return mask;
}

// Creates the controls, lays them out and connects the click and change handlers last, so that the
// setup steps run none of them. No selection is read from the settings here; that waits for
// FormShow.
TSymbDlg::TSymbDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SymbDlg");
    setWindowTitle("Mariner Objects");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font("Haettenschweiler");
    font.setPixelSize(20);
    setFont(font);

    ckAll = new QRadioButton("Show all", this);
    ckAll->setObjectName("ckAll");
    // ckAll and rbSel have different parents, so Qt's automatic exclusion would not pair them. It
    // is off for both, and ckAllClick keeps exactly one of them checked.
    ckAll->setAutoExclusive(false);
    grpSelection = new QGroupBox("Selection", this);
    rbSel = new QRadioButton(grpSelection);
    rbSel->setObjectName("rbSel");
    rbSel->setAutoExclusive(false);
    ckSymbols = new QCheckBox("Symbols", grpSelection);
    ckSymbols->setObjectName("ckSymbols");
    ckLines = new QCheckBox("Lines/Areas", grpSelection);
    ckLines->setObjectName("ckLines");
    cklSelObjColor = new QListWidget(grpSelection);
    cklSelObjColor->setObjectName("cklSelObjColor");
    for (int i = 0; i < 6; ++i) {
        auto* item = new QListWidgetItem(kColourNames[i], cklSelObjColor);
        // Without the selectable flag a row has no highlighted state, and its check mark alone
        // carries the choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Needs the six items in place, since it recolours them by row.
    colourList();
    FollowColourScheme(this, [this] { colourList(); });
    // The list keeps room for its longest name beside the check box (the language file's names included): the
    // date fields beside it would squeeze it to a sliver.
    const auto fitColourList = [this] {
        // Text width, both frame edges and room for a scroll bar: a hint of 70 with a frame of 1
        // and a bar of 16 gives 70 + 2 + 16 = 88 pixels.
        cklSelObjColor->setMinimumWidth(cklSelObjColor->sizeHintForColumn(0) + 2 * cklSelObjColor->frameWidth() +
                                        cklSelObjColor->verticalScrollBar()->sizeHint().width());
    };
    fitColourList();
    // A changed item text arrives as dataChanged too, so a renamed colour is measured again.
    connect(cklSelObjColor->model(), &QAbstractItemModel::dataChanged, this, fitColourList);
    const auto dateEdit = [this](const char* name, QWidget* parentWidget) {
        auto* d = new QDateEdit(parentWidget);
        d->setObjectName(name);
        d->setDisplayFormat("dddd, d MMMM yyyy");
        d->setCalendarPopup(true);
        return d;
    };
    TimeFrom = dateEdit("TimeFrom", grpSelection);
    TimeTo = dateEdit("TimeTo", grpSelection);
    TimeAfter = dateEdit("TimeAfter", grpSelection);
    lbFrom = new QLabel("From:", grpSelection);
    lbTo = new QLabel("To:", grpSelection);
    lbAfter = new QLabel("After:", grpSelection);
    ckShowDate = new QCheckBox("Show time", this);
    ckShowDate->setObjectName("ckShowDate");
    btnShow = new QPushButton("Show", this);
    btnShow->setObjectName("btnShow");
    btnHide = new QPushButton("Hide", this);
    btnHide->setObjectName("btnHide");
    btnEditSymb = new QPushButton("Edit Symbol", this);
    btnEditSymb->setObjectName("btnEditSymb");
    btnEditLine = new QPushButton("Edit Line/Area", this);
    btnEditLine->setObjectName("btnEditLine");
    btnSelect = new QPushButton("Select", this);
    btnSelect->setObjectName("btnSelect");
    btnSelect->setToolTip("Select important line");
    btnPrint = new QPushButton("List", this);
    btnPrint->setObjectName("btnPrint");
    btnPrint->setToolTip("Make, edit and print line pos. list");

    auto* sel = new QGridLayout(grpSelection);
    sel->addWidget(rbSel, 0, 0);
    sel->addWidget(ckSymbols, 0, 1);
    sel->addWidget(ckLines, 0, 2);
    sel->addWidget(cklSelObjColor, 1, 0, 3, 1);
    sel->addWidget(lbFrom, 1, 1);
    sel->addWidget(TimeFrom, 1, 2);
    sel->addWidget(lbTo, 2, 1);
    sel->addWidget(TimeTo, 2, 2);
    sel->addWidget(lbAfter, 3, 1);
    sel->addWidget(TimeAfter, 3, 2);
    auto* grid = new QGridLayout(this);
    grid->addWidget(ckAll, 0, 0);
    grid->addWidget(ckShowDate, 0, 1);
    grid->addWidget(grpSelection, 1, 0, 1, 3);
    grid->addWidget(btnShow, 2, 0);
    grid->addWidget(btnHide, 2, 1);
    grid->addWidget(btnSelect, 2, 2);
    grid->addWidget(btnEditSymb, 3, 0);
    grid->addWidget(btnEditLine, 3, 1);
    grid->addWidget(btnPrint, 3, 2);
    resize(302, 249);

    // clicked is not emitted by setChecked, so the check boxes and radio buttons need no m_loading
    // guard. The list and date signals below also fire on changes made by code, and FormShow has
    // to silence them.
    connect(ckAll, &QRadioButton::clicked, this, [this] { ckAllClick(true); });
    connect(rbSel, &QRadioButton::clicked, this, [this] { rbSelClick(); });
    connect(ckSymbols, &QCheckBox::clicked, this, [this] { ckSymbolsClick(); });
    connect(ckLines, &QCheckBox::clicked, this, [this] { ckLinesClick(); });
    connect(cklSelObjColor, &QListWidget::itemChanged, this, [this] {
        if (!m_loading) cklSelObjColorClick();
    });
    connect(TimeFrom, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading) TimeFromChange();
    });
    connect(TimeTo, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading) TimeToChange();
    });
    connect(TimeAfter, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading) TimeAfterChange();
    });
    connect(ckShowDate, &QCheckBox::clicked, this, [this] { ckShowDateClick(); });
    connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    connect(btnHide, &QPushButton::clicked, this, [this] { btnHideClick(); });
    connect(btnEditSymb, &QPushButton::clicked, this, [this] { btnEditSymbClick(); });
    connect(btnEditLine, &QPushButton::clicked, this, [this] { btnEditLineClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    // Callers test moveCursor before the call, so it can be replaced or emptied to leave the mouse
    // pointer alone.
    moveCursor = [](int x, int y) { QCursor::setPos(x, y); };
}

TSymbDlg::~TSymbDlg() = default;

// Spontaneous events come from the window system, for instance when a minimised window is
// restored; the controls are not reloaded and the pointer does not jump then.
void TSymbDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TSymbDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

// rbSel is left out on purpose, and the group box is not disabled as a whole: either would leave
// no way to click back from "Show all" to the selection.
void TSymbDlg::enableSelection(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{TimeFrom, TimeTo, TimeAfter, lbFrom, lbTo, lbAfter, cklSelObjColor,
                                                      ckSymbols, ckLines})
        w->setEnabled(on);
}

void TSymbDlg::FormShow() {
    const SettingsImage& s = settingsImage();
    // Setting check states and dates below emits change signals. Without the flag each would write
    // half-loaded controls back, and the first row set would already overwrite the stored colour
    // mask.
    m_loading = true;
    const std::int32_t mask = s.get(F::obj_sel_color);
    for (int i = 0; i < 6; ++i) cklSelObjColor->item(i)->setCheckState((mask & (1 << i)) != 0 ? Qt::Checked : Qt::Unchecked);
    TimeFrom->setDate(QDateOfDateValue(s.get(F::obj_sel_from)));
    TimeTo->setDate(QDateOfDateValue(s.get(F::obj_sel_to)));
    TimeAfter->setDate(QDateOfDateValue(s.get(F::obj_sel_after)));
    ckSymbols->setChecked(s.get(F::symb_show));
    ckLines->setChecked(s.get(F::line_show));
    ckShowDate->setChecked(s.get(F::obj_show_date));
    // One flag drives both radio buttons and the enabled state, so they cannot disagree after
    // loading.
    const bool selection = s.get(F::obj_sel_fixed);
    ckAll->setChecked(!selection);
    rbSel->setChecked(selection);
    enableSelection(selection);
    // Evaluated on showing only, and id 0 counts as no line: a line picked later enables the
    // button at the next FormShow.
    btnPrint->setEnabled(objectPickState().SelectedLineId != 0);
    m_loading = false;
    if (moveCursor) {
        // 90 pixels from the dialog's left edge and 40 below the top of the Show button, turned
        // into the screen coordinates that moveCursor takes.
        const QPoint p = mapToGlobal(QPoint(90, btnShow->y() + 40));
        moveCursor(p.x(), p.y());
    }
    userDataHost().RequestOverlayRedraw();
}

void TSymbDlg::FormHide() { objectWindowsHost().UpdateDataCopyOptions(); }

void TSymbDlg::ckSymbolsClick() {
    SettingsImage& s = settingsImage();
    s.set(F::symb_show, ckSymbols->isChecked());
    // One kind always stays shown.
    if (!ckSymbols->isChecked()) {
        // setChecked emits no clicked, so ckLinesClick does not run and line_show has to be stored
        // here as well.
        ckLines->setChecked(true);
        s.set(F::line_show, true);
    }
    objectWindowsHost().RequestChartRefresh(1);
}

// The mirror of ckSymbolsClick: with symbols off, unticking the lines ends with lines off and
// symbols on, never with both off.
void TSymbDlg::ckLinesClick() {
    SettingsImage& s = settingsImage();
    s.set(F::line_show, ckLines->isChecked());
    if (!ckLines->isChecked()) {
        ckSymbols->setChecked(true);
        s.set(F::symb_show, true);
    }
    objectWindowsHost().RequestChartRefresh(1);
}

// The date is kept twice: as a date value in the settings, which FormShow reads, and as clamped
// seconds in the filter. Both have to change together, here and in the other two date handlers.
void TSymbDlg::TimeFromChange() {
    double date = DateValueOfQDate(TimeFrom->date());
    settingsImage().set(F::obj_sel_from, date);
    userDataState().filter.objectFrom = periodTime(date);
    objectWindowsHost().RequestChartRefresh(3);
}

void TSymbDlg::TimeToChange() {
    double date = DateValueOfQDate(TimeTo->date());
    settingsImage().set(F::obj_sel_to, date);
    userDataState().filter.objectTo = periodTime(date);
    objectWindowsHost().RequestChartRefresh(3);
}

void TSymbDlg::TimeAfterChange() {
    double date = DateValueOfQDate(TimeAfter->date());
    settingsImage().set(F::obj_sel_after, date);
    userDataState().filter.objectAfter = periodTime(date);
    objectWindowsHost().RequestChartRefresh(3);
}

// Rebuilds the whole mask from the six rows, so it does not matter which row changed or how many
// did.
void TSymbDlg::cklSelObjColorClick() {
    std::array<bool, 6> checked{};
    for (int i = 0; i < 6; ++i) checked[std::size_t(i)] = cklSelObjColor->item(i)->checkState() == Qt::Checked;
    settingsImage().set(F::obj_sel_color, ObjectColourMask(checked));
    objectWindowsHost().RequestChartRefresh(3);
    userDataHost().RequestOverlayRedraw();
}

// Sets both buttons outright because a click on a non-exclusive button toggles it: clicking ckAll
// while it is checked unchecks it first, and setChecked(true) restores it. obj_sel_fixed is the
// inverse of ckAll.
void TSymbDlg::ckAllClick(bool withSender) {
    ckAll->setChecked(withSender);
    rbSel->setChecked(!withSender);
    settingsImage().set(F::obj_sel_fixed, !ckAll->isChecked());
    enableSelection(!ckAll->isChecked());
    userDataHost().RequestOverlayRedraw();
}

void TSymbDlg::rbSelClick() { ckAllClick(false); }

void TSymbDlg::colourList() {
    // Yellow did not read on the day's white, nor black on the night's dark list, and the full colours glared
    // at night.
    const QColor base = cklSelObjColor->palette().color(QPalette::Base);
    for (int i = 0; i < 6; ++i) {
        // 0xE0D000 splits into 224, 208 and 0. Dimming comes first, so that legibility is judged
        // on the dimmed colour against the list's own background.
        const std::uint32_t c = kColourSwatches[i];
        const UiColour own = DimmedForScheme(RgbColour(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)), UiColourScheme().Scheme);
        const UiColour shown = LegibleOn(own, {RgbColour(base.red(), base.green(), base.blue())});
        cklSelObjColor->item(i)->setForeground(QColor(RedOf(shown), GreenOf(shown), BlueOf(shown)));
    }
}

void TSymbDlg::ckShowDateClick() {
    settingsImage().set(F::obj_show_date, ckShowDate->isChecked());
    userDataHost().RequestOverlayRedraw();
}

void TSymbDlg::btnShowClick() {
    hide();
    objectWindowsHost().RequestChartRefresh(1);
}

// The bars are hidden before LayoutPanels, so the layout sees them gone. hide() then runs FormHide
// before the chart refresh is requested.
void TSymbDlg::btnHideClick() {
    ObjectWindowsHost& host = objectWindowsHost();
    host.HideBar(ToolBarId::SymbBar);
    host.HideBar(ToolBarId::SymbSelection);
    host.HideBar(ToolBarId::LineBar);
    host.ReleaseSymbolChoiceButton();
    host.LayoutPanels();
    host.ReleaseSymbolButtons();
    hide();
    host.RequestChartRefresh(1);
}

// Ends a route edit through its OK path before another edit begins; when the route bar is not
// shown, nothing is executed.
void TSymbDlg::endRouteEdit() {
    ObjectWindowsHost& host = objectWindowsHost();
    if (host.BarShown(ToolBarId::RouteBar)) {
        host.PressBarOk(ToolBarId::RouteBar);
        host.RtOkExecute(true);
        host.HideBar(ToolBarId::RouteBar);
    }
}

// Finishes an open route or line edit first, each through its OK, so that the symbol bar does not
// open beside them. The panels are laid out once the bars are final.
void TSymbDlg::btnEditSymbClick() {
    ObjectWindowsHost& host = objectWindowsHost();
    endRouteEdit();
    if (host.BarShown(ToolBarId::LineBar)) {
        host.PressBarOk(ToolBarId::LineBar);
        host.LiOkExecute();
        host.HideBar(ToolBarId::LineBar);
    }
    host.ShowBar(ToolBarId::SymbBar);
    host.LayoutPanels();
    if (moveCursor) moveCursor(40, 140);
    hide();
    host.RecolourToolbarGlyphs(2);
    userDataHost().RequestOverlayRedraw();
}

void TSymbDlg::btnEditLineClick() {
    ObjectWindowsHost& host = objectWindowsHost();
    endRouteEdit();
    // Closing the symbol edit also takes its selection bar and the pressed choice button with it,
    // which the line bar in btnEditSymbClick does not need.
    if (host.BarShown(ToolBarId::SymbBar)) {
        host.PressBarOk(ToolBarId::SymbBar);
        host.SyOkExecute();
        host.HideBar(ToolBarId::SymbBar);
        host.HideBar(ToolBarId::SymbSelection);
        host.ReleaseSymbolChoiceButton();
    }
    host.ShowBar(ToolBarId::LineBar);
    host.LayoutPanels();
    if (moveCursor) moveCursor(40, 140);
    hide();
    host.RecolourToolbarGlyphs(3);
    userDataHost().RequestOverlayRedraw();
}

void TSymbDlg::btnSelectClick() {
    ObjectPickState& pick = objectPickState();
    // The kind is set in both states before the bar is shown, because the bar's content follows
    // the pick state. The track dialog does the same with 1.
    chartInputState().SelectKind = 3;
    pick.ObjectSelectMode = 3;
    if (showSelectionBar) showSelectionBar();
    objectWindowsHost().RequestChartRefresh(1);
    hide();
}

// The dialog stays open here. The listing call and the target path both come before the report
// editor is opened.
void TSymbDlg::btnPrintClick() {
    objectDatabase().WriteLineListing();
    userDataState().paths.targetPath = os::mapPath("log\\line.txt").string();
    objectWindowsHost().OpenReportEditor(305, 300, true, false, 3);
}

}  // namespace orveld
