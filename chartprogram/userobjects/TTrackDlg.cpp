/*
 * Controls how past tracks are shown: by date span or last period, with names, time marks, a
 * second track and a colour, and starts picking, deleting, cutting and exporting them. Handlers
 * store each choice at once in the settings image, the last period in the main settings, and
 * FormShow loads them back under m_loading. Commands that need a click on the chart set a pending
 * flag, switch the track buttons on and hide the dialog. While shown, it registers itself in
 * pastTrackWindow for new totals. The deviation field is shared by typing, arrow buttons and
 * SupervisionTick, which m_lastTyped keeps from overwriting each other.
 */
#include "chartprogram/userobjects/TTrackDlg.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/DialogDates.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

namespace orveld {
namespace {

namespace F = SettingsFields;
namespace P = PastTrackFields;

// The swatches' colour codes: red 6, blue 2, green 3, yellow 4, magenta 5, black 1.
constexpr std::uint8_t kSwatchCodes[6] = {6, 2, 3, 4, 5, 1};
// In the order of kSwatchCodes: index 0 is pnRed with code 6, index 5 is pnBlack with code 1.
constexpr const char* kSwatchNames[6] = {"pnRed", "pnBlue", "pnGreen", "pnYellow", "pnMagenta", "pnBlack"};
// How long after the last typed character an arrow button leaves the deviation text alone.
constexpr int kTypingQuietMs = 800;
// How long after the last typed character SupervisionTick waits before it puts the stored
// deviation back into the field.
constexpr int kEditPauseMs = 2000;

// Pads to six hex digits, since a style sheet colour needs them: 0x0000A0 becomes #0000a0, not
// #a0. The mask drops a top byte that would make the number longer.
QString swatchStyle(std::uint32_t rgb) {
    return QStringLiteral("background-color: #%1; border: 1px solid gray;").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Takes the swatch index 0 to 5, not the stored colour code: red is index 0, palette entry 1 and
// code 6. Mixing up the three numberings picks a different colour without any error.
std::uint32_t swatchColour(int swatch) {
    // The six user colours of the palette (by line colour number 1 red ... 6 black).
    return objectDrawingState().colours.lineDisplay[std::size_t(swatch + 1)];
}

// The settings store the position in this list, so the order is fixed: 0 is "6 min" and 6 is "4
// hrs". A longer list also needs the upper limit of the two clamps in FormShow raised.
const QStringList kMarkIntervals = {"6 min", "10 min", "15 min", "30 min", "1 hr", "2 hrs", "4 hrs"};

}  // namespace

// Builds and connects the controls with neutral contents; the stored values come in with FormShow.
// The function members get their defaults at the end and can be replaced afterwards.
TTrackDlg::TTrackDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TrackDlg");
    setWindowTitle("Past Tracks");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font("Haettenschweiler");
    font.setPixelSize(20);
    setFont(font);

    // rbSpan and rbLast share the dialog as parent, so Qt makes them exclusive. rb1h and rb12h
    // form a separate pair because their parent is the group box.
    rbSpan = new QRadioButton(this);
    rbSpan->setObjectName("rbSpan");
    rbLast = new QRadioButton("Last", this);
    rbLast->setObjectName("rbLast");
    const auto dateEdit = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(name);
        d->setDisplayFormat("dddd, d MMMM yyyy");
        d->setCalendarPopup(true);
        return d;
    };
    TimeFrom = dateEdit("TimeFrom");
    TimeTo = dateEdit("TimeTo");
    TimeAfter = dateEdit("TimeAfter");
    lbFrom = new QLabel("From:", this);
    lbTo = new QLabel("To:", this);
    lbAfter = new QLabel("After:", this);
    cbTimeLast = new QComboBox(this);
    cbTimeLast->setObjectName("cbTimeLast");
    ckShowName = new QCheckBox("Name / date", this);
    ckShowName->setObjectName("ckShowName");
    ckShowMark = new QCheckBox("Timemark", this);
    ckShowMark->setObjectName("ckShowMark");
    ckShowMark->setToolTip("Show track date and time");
    cbMark1 = new QComboBox(this);
    cbMark1->setObjectName("cbMark1");
    cbMark1->addItems(kMarkIntervals);
    grpSecondary = new QGroupBox("Secondary", this);
    ckVisible2 = new QCheckBox("Visible", grpSecondary);
    ckVisible2->setObjectName("ckVisible2");
    rb1h = new QRadioButton("1 hr", grpSecondary);
    rb1h->setObjectName("rb1h");
    rb12h = new QRadioButton("12 hr", grpSecondary);
    rb12h->setObjectName("rb12h");
    ckMark2 = new QCheckBox("Timemark", grpSecondary);
    ckMark2->setObjectName("ckMark2");
    cbMark2 = new QComboBox(grpSecondary);
    cbMark2->setObjectName("cbMark2");
    cbMark2->addItems(kMarkIntervals);
    for (int i = 0; i < 6; ++i) {
        auto* swatch = new QPushButton(this);
        swatch->setObjectName(kSwatchNames[i]);
        swatch->setFixedSize(22, 22);
        swatch->setFlat(true);
        swatch->setAutoFillBackground(true);
        pnSwatch[std::size_t(i)] = swatch;
        // i is captured by value, so each button keeps its own index for pnColourClick.
        connect(swatch, &QPushButton::clicked, this, [this, i] { pnColourClick(i); });
    }
    pnColor = new QPushButton(this);
    pnColor->setObjectName("pnColor");
    pnColor->setFixedSize(40, 22);
    grpConvert = new QGroupBox("Convert past track to route", this);
    ckTrack2Route = new QCheckBox("Allow, max dev.", grpConvert);
    ckTrack2Route->setObjectName("ckTrack2Route");
    edTrackConv = new QLineEdit(grpConvert);
    edTrackConv->setObjectName("edTrackConv");
    edTrackConv->setMaximumWidth(90);
    udTrackConvUp = new QToolButton(grpConvert);
    udTrackConvUp->setObjectName("udTrackConvUp");
    udTrackConvUp->setArrowType(Qt::UpArrow);
    udTrackConvDown = new QToolButton(grpConvert);
    udTrackConvDown->setObjectName("udTrackConvDown");
    udTrackConvDown->setArrowType(Qt::DownArrow);
    btnExecute = new QPushButton("Execute", grpConvert);
    btnExecute->setObjectName("btnExecute");
    // Stays hidden until FormShow finds soundings export switched on.
    btnExecute->hide();
    pnTotal = new QLabel("---", this);
    pnTotal->setObjectName("pnTotal");
    pnTotal->setFrameShape(QFrame::Panel);
    pnTotal->setFrameShadow(QFrame::Sunken);
    pnTotal->setAlignment(Qt::AlignCenter);
    btnShow = new QPushButton("Show", this);
    btnShow->setObjectName("btnShow");
    btnHide = new QPushButton("Hide", this);
    btnHide->setObjectName("btnHide");
    btnSelect = new QPushButton("Select", this);
    btnSelect->setObjectName("btnSelect");
    btnColor = new QPushButton("Colour", this);
    btnColor->setObjectName("btnColor");
    btnDel = new QPushButton("Delete", this);
    btnDel->setObjectName("btnDel");
    btnCut = new QPushButton("Cut", this);
    btnCut->setObjectName("btnCut");

    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    // row++ stands on the last widget of each row: the three dates take rows 0 to 2, and rbLast
    // with its list takes row 3.
    int row = 0;
    grid->addWidget(rbSpan, row, 0);
    grid->addWidget(lbFrom, row, 1);
    grid->addWidget(TimeFrom, row++, 2);
    grid->addWidget(lbTo, row, 1);
    grid->addWidget(TimeTo, row++, 2);
    grid->addWidget(lbAfter, row, 1);
    grid->addWidget(TimeAfter, row++, 2);
    grid->addWidget(rbLast, row, 0, 1, 2);
    grid->addWidget(cbTimeLast, row++, 2);
    grid->addWidget(ckShowName, row++, 0, 1, 3);
    grid->addWidget(ckShowMark, row, 0, 1, 2);
    grid->addWidget(cbMark1, row++, 2);
    auto* second = new QGridLayout(grpSecondary);
    second->addWidget(ckVisible2, 0, 0);
    second->addWidget(rb1h, 0, 1);
    second->addWidget(rb12h, 0, 2);
    second->addWidget(ckMark2, 1, 0);
    second->addWidget(cbMark2, 1, 1, 1, 2);
    grid->addWidget(grpSecondary, row++, 0, 1, 3);
    auto* swatches = new QHBoxLayout;
    for (QPushButton* s : pnSwatch) swatches->addWidget(s);
    swatches->addStretch();
    swatches->addWidget(pnColor);
    swatches->addWidget(btnColor);
    grid->addLayout(swatches, row++, 0, 1, 3);
    auto* convert = new QHBoxLayout(grpConvert);
    convert->addWidget(ckTrack2Route);
    convert->addWidget(edTrackConv);
    auto* updown = new QVBoxLayout;
    updown->setSpacing(0);
    updown->addWidget(udTrackConvUp);
    updown->addWidget(udTrackConvDown);
    convert->addLayout(updown);
    convert->addWidget(btnExecute);
    grid->addWidget(grpConvert, row++, 0, 1, 3);
    grid->addWidget(pnTotal, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnShow);
    buttons->addWidget(btnHide);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnCut);
    grid->addLayout(buttons, row++, 0, 1, 3);
    resize(225, 499);

    connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    connect(btnHide, &QPushButton::clicked, this, [this] { btnHideClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnColor, &QPushButton::clicked, this, [this] { btnColorClick(); });
    connect(pnColor, &QPushButton::clicked, this, [this] { btnColorClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnCut, &QPushButton::clicked, this, [this] { btnCutClick(); });
    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    // dateChanged also fires when FormShow sets the dates, so m_loading keeps loading from writing
    // back and requesting refreshes.
    connect(TimeFrom, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading) TimeFromChange();
    });
    connect(TimeTo, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading) TimeToChange();
    });
    connect(TimeAfter, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading) TimeAfterChange();
    });
    connect(rbSpan, &QRadioButton::clicked, this, [this] { rbSpanClick(); });
    connect(rbLast, &QRadioButton::clicked, this, [this] { rbLastClick(); });
    // activated comes from the user's choice alone, unlike currentIndexChanged, so filling the
    // lists or setting their index does not store anything.
    connect(cbTimeLast, &QComboBox::activated, this, [this] { cbTimeLastChange(); });
    connect(ckShowName, &QCheckBox::clicked, this, [this] { ckShowNameClick(); });
    connect(ckShowMark, &QCheckBox::clicked, this, [this] { ckShowMarkClick(); });
    connect(cbMark1, &QComboBox::activated, this, [this] { cbMark1Change(); });
    connect(cbMark2, &QComboBox::activated, this, [this] { cbMark2Change(); });
    connect(rb1h, &QRadioButton::clicked, this, [this] { rb12hClick(); });
    connect(rb12h, &QRadioButton::clicked, this, [this] { rb12hClick(); });
    connect(ckMark2, &QCheckBox::clicked, this, [this] { ckMark2Click(); });
    connect(ckVisible2, &QCheckBox::clicked, this, [this] { ckVisible2Click(); });
    connect(ckTrack2Route, &QCheckBox::clicked, this, [this] { ckTrack2RouteClick(); });
    // textEdited is not emitted by setText. Text written by the arrows or by SupervisionTick
    // therefore does not count as typing and does not restart the waiting times.
    connect(edTrackConv, &QLineEdit::textEdited, this, [this] { edTrackConvKeyUp(); });
    connect(udTrackConvUp, &QToolButton::clicked, this, [this] {
        // The range is checked before the step: from 99 the next value 100 goes up with direction
        // 1, from 100 the next value 101 gets direction 0 and is refused.
        const int next = m_deviation + 1;
        udTrackConvChangingEx(next, next <= 100 ? 1 : 0);
    });
    connect(udTrackConvDown, &QToolButton::clicked, this, [this] {
        const int next = m_deviation - 1;
        udTrackConvChangingEx(next, next >= 0 ? -1 : 0);
    });

    // Returns an empty string when the user cancels, which btnExecuteClick takes as no export.
    saveDialog = [this](const std::string& folder) {
        return os::fromQString(QFileDialog::getSaveFileName(this, QString(), os::toQString(folder),
                                                            QStringLiteral("Excel CSV file (*.csv)")));
    };
    moveCursor = [](int x, int y) { QCursor::setPos(x, y); };
    tickCount = [] { return os::clock().tickCountMs(); };
    fillPeriodList();
}

// onTotals captures this dialog and FormHide leaves it registered, so it has to be dropped here; a
// later total would otherwise call into a destroyed object.
TTrackDlg::~TTrackDlg() {
    PastTrackWindowState& w = pastTrackWindow();
    w.shown = false;
    w.onTotals = nullptr;
}

// A restore by the window system is spontaneous and does not reload the controls, which would also
// move the mouse pointer.
void TTrackDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TTrackDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

// The entries carry the hour words in their text, so new words mean building the list again.
void TTrackDlg::SetPeriodTexts(const std::string& hour, const std::string& hours) {
    m_hour = hour;
    m_hours = hours;
    fillPeriodList();
}

// m_entries and the rows of cbTimeLast stay parallel, since cbTimeLastChange uses the row as an
// index into m_entries. m_loading is put back to its former value rather than to false, because
// FormShow calls this in the middle of its own loading.
void TTrackDlg::fillPeriodList() {
    m_entries = PeriodEntries(mainSettings().tracks_hours_option_value, m_hour, m_hours);
    const bool was = m_loading;
    m_loading = true;
    cbTimeLast->clear();
    for (const PeriodEntry& e : m_entries) cbTimeLast->addItem(os::toQString(e.text));
    m_loading = was;
}

// The two ways of choosing a period exclude each other: either the three dates can be edited or
// the list of last periods, never both.
void TTrackDlg::enableSpan(bool span) {
    for (QWidget* w : std::initializer_list<QWidget*>{TimeFrom, TimeTo, TimeAfter, lbFrom, lbTo, lbAfter}) w->setEnabled(span);
    cbTimeLast->setEnabled(!span);
}

// Loads every control from the settings, then registers for totals. Handlers bound to clicked,
// activated or textEdited stay quiet by themselves; the three date fields rely on m_loading.
void TTrackDlg::FormShow() {
    const SettingsImage& s = settingsImage();
    const MainSettings& m = mainSettings();
    m_loading = true;
    const bool span = s.get(P::TrackSpanMode) == 1;
    rbSpan->setChecked(span);
    rbLast->setChecked(!span);
    TimeFrom->setDate(QDateOfDateValue(s.get(F::trk_sel_from)));
    TimeTo->setDate(QDateOfDateValue(s.get(F::trk_sel_to)));
    TimeAfter->setDate(QDateOfDateValue(s.get(F::trk_sel_after)));
    enableSpan(span);
    fillPeriodList();
    m_loading = true;
    // Comes after the refill, because clearing the list drops its current row.
    cbTimeLast->setCurrentIndex(PeriodEntryIndex(m.track_select_last_num_days, cbTimeLast->count()));
    ckShowName->setChecked(s.get(P::TrackShowName));
    ckShowMark->setChecked(s.get(P::TrackShowMarks));
    // A stored interval outside the list is brought to its nearest end: 9 selects row 6, "4 hrs".
    cbMark1->setCurrentIndex(std::clamp<int>(s.get(P::TrackMarkInterval), 0, 6));
    ckVisible2->setChecked(s.get(P::SecondTrackVisible));
    rb12h->setChecked(s.get(P::SecondTrack12h) == 1);
    rb1h->setChecked(s.get(P::SecondTrack12h) != 1);
    ckMark2->setChecked(s.get(P::SecondTrackMarks));
    cbMark2->setCurrentIndex(std::clamp<int>(s.get(P::SecondTrackMarkInterval), 0, 6));
    const PastTrackWindowState& w = pastTrackWindow();
    pnTotal->setText(os::toQString(TrackTotalText(w.trackCount, w.totalLengthNm)));
    // The palette can change between two showings, so the swatches are coloured anew each time,
    // even when this mode hides them.
    const bool colours = s.get(F::pres_mode) == 1;
    for (int i = 0; i < 6; ++i) {
        pnSwatch[std::size_t(i)]->setStyleSheet(swatchStyle(swatchColour(i)));
        pnSwatch[std::size_t(i)]->setVisible(colours);
    }
    const std::uint8_t choice = s.get(P::TrackColourChoice);
    // Looks the stored code up to find its swatch: code 4 matches index 3, which is yellow and
    // palette entry 4. A code that matches none leaves pnColor as it was.
    for (int i = 0; i < 6; ++i)
        if (kSwatchCodes[i] == choice) pnColor->setStyleSheet(swatchStyle(swatchColour(i)));
    pnColor->setVisible(colours);
    btnColor->setVisible(colours);
    // The group box serves two purposes: with soundings export on, only the Execute button shows
    // in it; otherwise the conversion check box, the deviation field and its arrows.
    const bool exportSoundings = m.export_track_soundings;
    grpConvert->setTitle(exportSoundings ? "Export soundings" : "Convert past track to route");
    ckTrack2Route->setVisible(!exportSoundings);
    edTrackConv->setVisible(!exportSoundings);
    udTrackConvUp->setVisible(!exportSoundings);
    udTrackConvDown->setVisible(!exportSoundings);
    btnExecute->setVisible(exportSoundings);
    ckTrack2Route->setChecked(s.get(P::TrackToRouteAllowed) != 0);
    m_deviation = std::clamp<int>(s.get(P::TrackToRouteMaxDev), 0, 100);
    edTrackConv->setText(os::toQString(DeviationText(s.get(P::TrackToRouteMaxDev))));
    // 10000 ms in the past is beyond both waiting times, 800 and 2000, so opening the dialog does
    // not count as typing and the first arrow click updates the text.
    m_lastTyped = (tickCount ? tickCount() : 0) - 10000;
    m_loading = false;
    PastTrackWindowState& state = pastTrackWindow();
    state.shown = true;
    // Registered on each showing; it replaces the previous function, so repeated showings do not
    // pile up.
    state.onTotals = [this](const std::string& text) { pnTotal->setText(os::toQString(text)); };
    if (moveCursor) {
        const QPoint p = mapToGlobal(QPoint(90, btnShow->y() + 40));
        moveCursor(p.x(), p.y());
    }
}

// Runs on closing as well as on the buttons' hide(), so the handlers that hide the dialog get this
// chart refresh without asking for it themselves.
void TTrackDlg::FormHide() {
    pastTrackWindow().shown = false;
    ObjectWindowsHost& host = objectWindowsHost();
    host.SyncSecondTrackButton();
    host.RequestChartRefresh(1);
    host.UpdateDataCopyOptions();
}

void TTrackDlg::btnShowClick() {
    objectWindowsHost().SetTrackButtons(true);
    hide();
}

// The shown tracks are cleared before hide(), so the refresh requested by FormHide comes after the
// change.
void TTrackDlg::btnHideClick() {
    objectDatabase().ClearShownTracks();
    objectWindowsHost().SetTrackButtons(false);
    hide();
}

void TTrackDlg::btnSelectClick() {
    ObjectPickState& pick = objectPickState();
    // Both selection states take the track kind before the bar is shown, because the bar goes by
    // them; the line selection in TSymbDlg uses 3 in the same two places.
    chartInputState().SelectKind = 1;
    pick.ObjectSelectMode = 1;
    if (showSelectionBar) showSelectionBar();
    objectWindowsHost().SetTrackButtons(true);
    hide();
}

// Shared end of the colour, delete and cut commands. The caller sets its pending flag first, then
// the dialog gets out of the way for the click on the chart.
void TTrackDlg::armAndHide() {
    objectWindowsHost().SetTrackButtons(true);
    hide();
}

void TTrackDlg::btnColorClick() {
    chartInputState().TrackColourPick = true;
    armAndHide();
}

void TTrackDlg::btnDelClick() {
    objectPickState().ObjectAction = 1;
    // The delete command waits for the chart click (the one-time notice flag is its pending mark).
    objectDatabase().KeptTrackNoticePending = true;
    armAndHide();
}

void TTrackDlg::btnCutClick() {
    chartInputState().TrackCutPick = true;
    armAndHide();
}

// Stores the code and not the index: swatch 0 is saved as 6, swatch 5 as 1. The range check
// protects both array lookups, as index 6 would read past the end.
void TTrackDlg::pnColourClick(int swatch) {
    if (swatch < 0 || swatch > 5) return;
    settingsImage().set(P::TrackColourChoice, kSwatchCodes[swatch]);
    pnColor->setStyleSheet(swatchStyle(swatchColour(swatch)));
}

// Only the settings change here and in the next two handlers; unlike the object dates in TSymbDlg,
// no second copy is kept in a filter.
void TTrackDlg::TimeFromChange() {
    settingsImage().set(F::trk_sel_from, DateValueOfQDate(TimeFrom->date()));
    objectWindowsHost().RequestChartRefresh(3);
}

void TTrackDlg::TimeToChange() {
    settingsImage().set(F::trk_sel_to, DateValueOfQDate(TimeTo->date()));
    objectWindowsHost().RequestChartRefresh(3);
}

void TTrackDlg::TimeAfterChange() {
    settingsImage().set(F::trk_sel_after, DateValueOfQDate(TimeAfter->date()));
    objectWindowsHost().RequestChartRefresh(3);
}

// Sets both buttons itself, so the method gives the same state when it is called without a click.
void TTrackDlg::rbSpanClick() {
    settingsImage().set(P::TrackSpanMode, std::uint8_t{1});
    rbSpan->setChecked(true);
    rbLast->setChecked(false);
    enableSpan(true);
    objectWindowsHost().RequestChartRefresh(1);
}

void TTrackDlg::rbLastClick() {
    settingsImage().set(P::TrackSpanMode, std::uint8_t{0});
    rbSpan->setChecked(false);
    rbLast->setChecked(true);
    enableSpan(false);
    objectWindowsHost().RequestChartRefresh(1);
}

void TTrackDlg::cbTimeLastChange() {
    const int index = cbTimeLast->currentIndex();
    // An empty list has the current index -1, which would read outside m_entries.
    if (index < 0 || index >= int(m_entries.size())) return;
    mainSettings().track_select_last_num_days = m_entries[std::size_t(index)].days;
    objectWindowsHost().RequestChartRefresh(1);
}

void TTrackDlg::ckShowNameClick() {
    settingsImage().set(P::TrackShowName, ckShowName->isChecked());
    objectWindowsHost().RequestChartRefresh(1);
}

void TTrackDlg::ckShowMarkClick() {
    settingsImage().set(P::TrackShowMarks, ckShowMark->isChecked());
    objectWindowsHost().RequestChartRefresh(1);
}

void TTrackDlg::cbMark1Change() {
    // Without the lower limit, index -1 would be stored as 255, and the next FormShow would clamp
    // that to 6, "4 hrs".
    settingsImage().set(P::TrackMarkInterval, static_cast<std::uint8_t>(std::max(0, cbMark1->currentIndex())));
}

void TTrackDlg::cbMark2Change() {
    settingsImage().set(P::SecondTrackMarkInterval, static_cast<std::uint8_t>(std::max(0, cbMark2->currentIndex())));
}

// Both radio buttons lead here and rb12h alone decides: 1 for 12 hours, 0 for 1 hour.
void TTrackDlg::rb12hClick() { settingsImage().set(P::SecondTrack12h, std::uint8_t(rb12h->isChecked() ? 1 : 0)); }

void TTrackDlg::ckMark2Click() { settingsImage().set(P::SecondTrackMarks, ckMark2->isChecked()); }

void TTrackDlg::ckVisible2Click() {
    SettingsImage& s = settingsImage();
    s.set(P::SecondTrackVisible, ckVisible2->isChecked());
    // Past this point the recorded points are lost, whether the box was ticked or unticked; with
    // ship_pos2_show off, only the visibility changes.
    if (!s.get(F::ship_pos2_show)) return;
    // The recent track in memory starts again: every point empty, writing from the first.
    std::fill_n(s.data() + F::kPastTrackOffset, std::size_t(kPastTrackPoints) * F::kPastTrackRecordSize, std::uint8_t{0});
    // Has to go with the clearing above: an old index would continue writing in the middle of an
    // emptied track.
    s.set(F::past_track_index, std::int32_t{0});
}

void TTrackDlg::ckTrack2RouteClick() {
    settingsImage().set(P::TrackToRouteAllowed, std::uint8_t(ckTrack2Route->isChecked() ? 1 : 0));
    objectWindowsHost().ReapplyLanguage();
}

// The one place that changes the deviation, for the arrows as for typing. Direction 0 marks a
// refused step. The value is stored at once, but the text waits: typed at 5000 ms and clicked at
// 5600 ms, the difference of 600 is not above 800, so the text stays and SupervisionTick brings it
// up to date later.
void TTrackDlg::udTrackConvChangingEx(int newPosition, int direction) {
    if (direction == 0 || newPosition < 0 || newPosition > 100) return;
    m_deviation = newPosition;
    settingsImage().set(P::TrackToRouteMaxDev, static_cast<std::uint16_t>(newPosition));
    const std::uint32_t now = tickCount ? tickCount() : 0;
    if (now - m_lastTyped > std::uint32_t(kTypingQuietMs)) edTrackConv->setText(os::toQString(DeviationText(newPosition)));
}

void TTrackDlg::edTrackConvKeyUp() {
    // Stamped before anything else, so that udTrackConvChangingEx below sees fresh typing and does
    // not rewrite the text under the cursor.
    m_lastTyped = tickCount ? tickCount() : 0;
    objectWindowsHost().SetEditPause(2);
    int hundredths = 0;
    // Half-typed text that does not parse leaves the stored value alone; if it stays like that,
    // SupervisionTick puts the stored text back.
    if (!ParseDeviationText(os::fromQString(edTrackConv->text()), hundredths)) return;
    if (hundredths < 0 || hundredths > 100) {
        udTrackConvChangingEx(hundredths, 0);
        return;
    }
    // Typing 25 over a stored 30 gives direction -1, typing 40 gives 1. An equal value also gives
    // 1, because 0 would mean refusal.
    udTrackConvChangingEx(hundredths, hundredths >= m_deviation ? 1 : -1);
}

// Meant to be called repeatedly from outside. It brings the field back to the stored deviation
// once typing has rested for 2000 ms, which replaces text that was refused or could not be parsed.
void TTrackDlg::SupervisionTick() {
    if (!isVisible()) return;
    const std::uint32_t now = tickCount ? tickCount() : 0;
    // Not under the fingers of someone typing.
    if (now - m_lastTyped < std::uint32_t(kEditPauseMs)) return;
    const QString stored = os::toQString(DeviationText(settingsImage().get(P::TrackToRouteMaxDev)));
    // Written only when different, since setText moves the cursor to the end and clears the undo
    // history.
    if (edTrackConv->text() != stored) edTrackConv->setText(stored);
}

// Ends without effect when the path is empty, be it by cancelling or because saveDialog is unset.
// Otherwise the path is recorded as the target, and the export gets the period computed at that
// moment.
void TTrackDlg::btnExecuteClick() {
    const std::string path = saveDialog ? saveDialog(os::mapPath("Data").string()) : std::string();
    if (path.empty()) return;
    userDataState().paths.targetPath = path;
    DisplayFilterValues period;
    ComputeDisplayFilterValues(period);
    (void)ExportTrackSoundings(path, period);
}

}  // namespace orveld
