/*
 * Runs a tool window with two pages, one for distance, position and passage time and one for lines
 * of position. On the first page a handler copies the boxes into the model, runs one calculation
 * there and copies the result back. On the second page clicks go to the lop object, whose
 * onChanged callback makes syncLopPage redraw the controls from its state. Programmatic writes are
 * kept from starting new calculations by m_syncing, signal blockers and the choice of signals that
 * just the operator can raise. FormShow starts the first page afresh from the own ship's position
 * and speed.
 */
#include "chartprogram/tools/TMarCalc.h"

#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/tools/MarCalcHost.h"
#include "platform/geodesy/GeodeticDatum.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace orveld {

namespace {

constexpr int kFullHeight = 404;
// The difference between the two heights, 344, is written out as a number in btnMiniClick and must
// change with them.
constexpr int kMiniHeight = 60;
// The position masks: a latitude " dd°mm.mmm' H", a longitude "ddd°mm.mmm' H" (13 characters).
const QString kLatMask = QStringLiteral(" 99\u00B099.999' >A;_");
// In a Qt input mask 9 demands a digit, A demands a letter, > turns what follows into capitals and
// the part after the semicolon is the sign shown for an empty place. QLineEdit::text() leaves
// those empty places out, so a half-typed position reaches the model as a shorter string.
const QString kLonMask = QStringLiteral("999\u00B099.999' >A;_");

QString q(const std::string& s) { return os::toQString(s); }
std::string s8(const QString& s) { return os::fromQString(s); }

// Returns the widget it was given, so that creating, naming and storing fit in one expression.
template <typename T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setCheckable(true);   // a second press releases it
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QDate dateOf(double value) {
    const os::SystemTime t = os::fromDateValue(value);
    return QDate(t.year, t.month, t.day);
}

QTime timeOf(double value) {
    const os::SystemTime t = os::fromDateValue(value);
    return QTime(t.hour, t.minute, t.second);
}

// The whole part is the day and the fraction the time of day: 18:00 is 64800000 / 86400000 = 0.75.
// The truncation drops any time of day carried by the date value, so that it is not added twice.
double dateValue(const QDate& date, const QTime& time) {
    os::SystemTime t;
    t.year = static_cast<std::uint16_t>(date.year());
    t.month = static_cast<std::uint16_t>(date.month());
    t.day = static_cast<std::uint16_t>(date.day());
    return std::trunc(os::toDateValue(t)) + (time.msecsSinceStartOfDay() / 86400000.0);
}

}  // namespace

TMarCalc::TMarCalc(MarCalcHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), lop(host), m_host(host) {
    setObjectName("MarCalc");
    setWindowTitle(QStringLiteral("Maritime calculations"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    pnMini = named(new QFrame(this), "pnMini");
    pnMini->setFrameShape(QFrame::StyledPanel);
    auto* mini = new QHBoxLayout(pnMini);
    mini->setContentsMargins(2, 2, 2, 2);
    btnAutoLop2 = speedButton(pnMini, "btnAutoLop2", QStringLiteral("Auto 2xLOP"));
    btnReAnchor2 = speedButton(pnMini, "btnReAnchor2", QStringLiteral("ReAnchor"));
    btnAutoDR2 = named(new QPushButton(QStringLiteral("Auto DR"), pnMini), "btnAutoDR2");
    btnDrOff2 = named(new QPushButton(QStringLiteral("DR off"), pnMini), "btnDrOff2");
    btnClearLop2 = named(new QPushButton(QStringLiteral("Clear"), pnMini), "btnClearLop2");
    btnMaxi = named(new QPushButton(QStringLiteral("Maxisize"), pnMini), "btnMaxi");
    for (QWidget* w : std::initializer_list<QWidget*>{btnAutoLop2, btnReAnchor2, btnAutoDR2, btnDrOff2, btnClearLop2, btnMaxi})
        mini->addWidget(w);
    column->addWidget(pnMini);
    // The small bar and the tab pages take turns; btnMiniClick and btnMaxiClick swap them.
    pnMini->hide();
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    column->addWidget(PageControl1);
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Calculations"));
    PageControl1->addTab(TabSheet2, QStringLiteral("  LOP"));
    // Both pages have to be built before the connections below, since PageControl1Change and
    // syncLopPage use their widgets without checking them.
    buildFirstPage();
    buildLopPage();
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    lop.onChanged = [this] { syncLopPage(); };
    resize(620, kFullHeight);
    // Brings the new controls into line with the state lop already holds, as no change has been
    // reported yet.
    syncLopPage();
}

// The callback captures this window. It is removed first, so that nothing lop reports during
// destruction can reach widgets that are going away.
TMarCalc::~TMarCalc() { lop.onChanged = nullptr; }

void TMarCalc::buildFirstPage() {
    auto* grid = new QGridLayout(TabSheet1);
    grid->setContentsMargins(4, 4, 4, 4);
    // Fills the two member pointers passed by reference, so the boxes can be reached later. They
    // are created on the tab page and get their group box as parent when they are added to its
    // layout.
    const auto position = [this](const char* latName, const char* lonName, QLineEdit*& lat, QLineEdit*& lon) {
        lat = named(new QLineEdit(TabSheet1), latName);
        lat->setInputMask(kLatMask);
        lon = named(new QLineEdit(TabSheet1), lonName);
        lon->setInputMask(kLonMask);
        for (QLineEdit* e : {lat, lon}) e->setMaxLength(13);
    };
    // From.
    auto* gbFrom = named(new QGroupBox(QStringLiteral("From"), TabSheet1), "gbFrom");
    auto* from = new QGridLayout(gbFrom);
    position("edFromLat", "edFromLon", edFromLat, edFromLon);
    btnShowFrom = named(new QPushButton(QStringLiteral("Pan to pos."), gbFrom), "btnShowFrom");
    btnCenterFrom = named(new QPushButton(QStringLiteral("Chart center"), gbFrom), "btnCenterFrom");
    from->addWidget(edFromLat, 0, 0);
    from->addWidget(edFromLon, 1, 0);
    from->addWidget(btnShowFrom, 0, 1);
    from->addWidget(btnCenterFrom, 1, 1);
    // Dist / brg.
    auto* gbDist = named(new QGroupBox(QStringLiteral("Dist / brg."), TabSheet1), "gbDist");
    auto* dist = new QGridLayout(gbDist);
    rbRL = named(new QRadioButton(QStringLiteral("RL"), gbDist), "rbRL");
    // Radio buttons with the same parent exclude each other, so both must stay in gbDist;
    // rbRLClick and fieldsToModel read just this one to know the choice.
    rbGC = named(new QRadioButton(QStringLiteral("GC"), gbDist), "rbGC");
    rbRL->setChecked(true);
    edLoxDst = named(new QLineEdit(gbDist), "edLoxDst");
    edGcDst = named(new QLineEdit(gbDist), "edGcDst");
    lbLoxUnit = named(new QLabel(QStringLiteral("NM"), gbDist), "lbLoxUnit");
    lbGcUnit = named(new QLabel(QStringLiteral("NM"), gbDist), "lbGcUnit");
    edLoxBrg = named(new QLineEdit(gbDist), "edLoxBrg");
    edGcBrg = named(new QLineEdit(gbDist), "edGcBrg");
    edRetBrg = named(new QLineEdit(gbDist), "edRetBrg");
    for (QLineEdit* e : {edLoxBrg, edGcBrg, edRetBrg}) e->setMaxLength(5);
    ckMeter = named(new QCheckBox(QStringLiteral("meter"), gbDist), "ckMeter");
    btnCalcDist = named(new QPushButton(QStringLiteral("Calculate"), gbDist), "btnCalcDist");
    dist->addWidget(rbRL, 0, 0);
    dist->addWidget(edLoxDst, 0, 1);
    dist->addWidget(lbLoxUnit, 0, 2);
    dist->addWidget(edLoxBrg, 0, 3);
    dist->addWidget(rbGC, 1, 0);
    dist->addWidget(edGcDst, 1, 1);
    dist->addWidget(lbGcUnit, 1, 2);
    dist->addWidget(edGcBrg, 1, 3);
    dist->addWidget(ckMeter, 2, 0, 1, 2);
    dist->addWidget(new QLabel(QStringLiteral("ret."), gbDist), 2, 2);
    dist->addWidget(edRetBrg, 2, 3);
    dist->addWidget(btnCalcDist, 3, 0, 1, 4);
    // To.
    auto* gbTo = named(new QGroupBox(QStringLiteral("To"), TabSheet1), "gbTo");
    auto* to = new QGridLayout(gbTo);
    position("edToLat", "edToLon", edToLat, edToLon);
    btnShowTo = named(new QPushButton(QStringLiteral("Pan"), gbTo), "btnShowTo");
    btnCenterTo = named(new QPushButton(QStringLiteral("Center"), gbTo), "btnCenterTo");
    btnCalcTo = named(new QPushButton(QStringLiteral("Calculate"), gbTo), "btnCalcTo");
    to->addWidget(edToLat, 0, 0);
    to->addWidget(edToLon, 1, 0);
    to->addWidget(btnShowTo, 0, 1);
    to->addWidget(btnCenterTo, 1, 1);
    to->addWidget(btnCalcTo, 2, 0, 1, 2);
    // Time.
    auto* gbTime = named(new QGroupBox(QStringLiteral("Time"), TabSheet1), "gbTime");
    auto* time = new QGridLayout(gbTime);
    dtFromD = named(new QDateEdit(gbTime), "dtFromD");
    dtFromH = named(new QTimeEdit(gbTime), "dtFromH");
    dtToD = named(new QDateEdit(gbTime), "dtToD");
    dtToH = named(new QTimeEdit(gbTime), "dtToH");
    for (QDateEdit* d : {dtFromD, dtToD}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    for (QTimeEdit* t : {dtFromH, dtToH}) t->setDisplayFormat(QStringLiteral("HH:mm"));
    edSpeed = named(new QLineEdit(QStringLiteral("10.0"), gbTime), "edSpeed");
    edDistTime = named(new QLineEdit(gbTime), "edDistTime");
    // An output box: modelToFields fills it and fieldsToModel does not read it.
    edDistTime->setReadOnly(true);
    time->addWidget(dtFromD, 0, 0);
    time->addWidget(dtFromH, 0, 1);
    time->addWidget(dtToD, 1, 0);
    time->addWidget(dtToH, 1, 1);
    time->addWidget(edSpeed, 2, 0);
    time->addWidget(named(new QLabel(QStringLiteral("kt"), gbTime), "txSpeed"), 2, 1);
    time->addWidget(edDistTime, 3, 0, 1, 2);
    // Datum.
    auto* gbDatum = named(new QGroupBox(QStringLiteral("Datum"), TabSheet1), "gbDatum");
    auto* datum = new QVBoxLayout(gbDatum);
    cbFromDatum = named(new QComboBox(gbDatum), "cbFromDatum");
    cbToDatum = named(new QComboBox(gbDatum), "cbToDatum");
    // Datum types count from 1 but list entries from 0, so entry n is type n + 1. The default
    // entry 1 set below is therefore type 2, and the same default is set again in FormShow.
    for (int type = 1; type <= kGeodeticDatumTypeCount; ++type) {
        const QString name = QString::fromLatin1(GetGeodeticDatumTypeName(type));
        cbFromDatum->addItem(name);
        cbToDatum->addItem(name);
    }
    for (QComboBox* c : {cbFromDatum, cbToDatum}) {
        c->setMaxVisibleItems(15);
        c->setCurrentIndex(1);
        datum->addWidget(c);
    }
    grid->addWidget(gbFrom, 0, 0);
    grid->addWidget(gbDist, 0, 1, 2, 1);
    grid->addWidget(gbTo, 1, 0);
    grid->addWidget(gbTime, 2, 0);
    grid->addWidget(gbDatum, 2, 1);

    connect(btnShowFrom, &QPushButton::clicked, this, [this] { btnShowFromClick(); });
    connect(btnCenterFrom, &QPushButton::clicked, this, [this] { btnCenterFromClick(); });
    connect(btnShowTo, &QPushButton::clicked, this, [this] { btnShowToClick(); });
    connect(btnCenterTo, &QPushButton::clicked, this, [this] { btnCenterToClick(); });
    connect(btnCalcTo, &QPushButton::clicked, this, [this] { btnCalcToClick(); });
    connect(btnCalcDist, &QPushButton::clicked, this, [this] { btnCalcDistClick(); });
    // The clicked signal comes from the operator alone. With toggled, one choice would run the
    // handler twice, once for each button, and setChecked in FormShow would start a calculation
    // too.
    for (QRadioButton* r : {rbRL, rbGC})
        connect(r, &QRadioButton::clicked, this, [this] { rbRLClick(); });
    connect(ckMeter, &QCheckBox::clicked, this, [this] { ckMeterClick(); });
    for (QComboBox* c : {cbFromDatum, cbToDatum})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // currentIndexChanged also fires when the code sets the entry, so the guard keeps the
            // reset in FormShow from calculating with half-filled boxes.
            if (!m_syncing) btnCalcToClick();
        });
    // A change the window writes into the other pair is not echoed back: only the pair being edited acts.
    for (QWidget* w : std::initializer_list<QWidget*>{dtFromD, dtFromH}) {
        // Date and time boxes both derive from QDateTimeEdit, whose dateTimeChanged signal serves
        // either kind, so one loop connects the pair.
        if (auto* d = qobject_cast<QDateTimeEdit*>(w))
            connect(d, &QDateTimeEdit::dateTimeChanged, this, [this] {
                if (!m_syncing) dtFromDChange(false);
            });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{dtToD, dtToH}) {
        if (auto* d = qobject_cast<QDateTimeEdit*>(w))
            connect(d, &QDateTimeEdit::dateTimeChanged, this, [this] {
                if (!m_syncing) dtToDChange(false);
            });
    }
    // textEdited is raised by typing and not by setText, so the speed written by FormShow does not
    // come back here.
    connect(edSpeed, &QLineEdit::textEdited, this, [this] { edSpeedChange(); });
    // Refused when the typing ends, not at each key: "1." on the way to "1.5" is no fault.
    connect(edSpeed, &QLineEdit::editingFinished, this, [this] { edSpeedExit(); });
}

void TMarCalc::buildLopPage() {
    auto* page = new QVBoxLayout(TabSheet2);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);
    page->addWidget(named(new QLabel(QStringLiteral("Set  Show  Value       Time       Age       Text"), TabSheet2), "txHeading"));
    auto* gbBearing = named(new QGroupBox(QStringLiteral(" Bearing "), TabSheet2), "gbBearing");
    auto* gbDistance = named(new QGroupBox(QStringLiteral("Distance"), TabSheet2), "gbDistance");
    auto* bearingRows = new QGridLayout(gbBearing);
    auto* distanceRows = new QGridLayout(gbDistance);
    // Rows 0 to 2 are bearings and 3 to 5 distances, each group filling its own grid from the top.
    // For i = 4 the widgets end in 5 (btnLop5) and stand in the second row of the distance box.
    for (int i = 0; i < 6; ++i) {
        QGroupBox* box = i < 3 ? gbBearing : gbDistance;
        QGridLayout* rows = i < 3 ? bearingRows : distanceRows;
        const int n = i + 1;
        const QByteArray suffix = QByteArray::number(n);
        btnLop[i] = speedButton(box, ("btnLop" + suffix).constData(), QStringLiteral("*"));
        btnLop[i]->setCursor(Qt::PointingHandCursor);
        ckLop[i] = named(new QCheckBox(box), ("ckLop" + suffix).constData());
        pnVal[i] = named(new QLabel(box), ("pnVal" + suffix).constData());
        edTime[i] = named(new QLineEdit(box), ("edTime" + suffix).constData());
        edTime[i]->setInputMask(QStringLiteral(" 99:99;_"));
        edTime[i]->setFixedHeight(26);
        edTime[i]->setMaximumWidth(70);
        pnAge[i] = named(new QLabel(box), ("pnAge" + suffix).constData());
        edText[i] = named(new QLineEdit(box), ("edText" + suffix).constData());
        edText[i]->setFixedHeight(25);
        for (QLabel* l : {pnVal[i], pnAge[i]}) {
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            l->setMinimumWidth(80);
        }
        const int r = i % 3;
        rows->addWidget(btnLop[i], r, 0);
        rows->addWidget(ckLop[i], r, 1);
        rows->addWidget(pnVal[i], r, 2);
        rows->addWidget(edTime[i], r, 3);
        rows->addWidget(pnAge[i], r, 4);
        rows->addWidget(edText[i], r, 5);
        // Mind the two ways of counting: SetButtonClick and ShowClick take the line number from 1,
        // while SetLopAgeFromTime below and the rows array take the index from 0.
        connect(btnLop[i], &QToolButton::clicked, this, [this, n](bool down) { lop.SetButtonClick(n, down, true); });
        connect(ckLop[i], &QCheckBox::clicked, this, [this, n](bool on) { lop.ShowClick(n, on); });
        connect(edTime[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // The typed time is stored in the row before the age is worked out. syncLopPage
            // compares the box with the row, and a row still holding the old time would overwrite
            // what is being typed.
            lop.c.rows[static_cast<std::size_t>(i)].time = s8(text);
            lop.SetLopAgeFromTime(i, s8(text));
        });
        connect(edText[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // The row is the stored copy that LopText() hands out, so it is updated at each key
            // and the chart is asked to redraw.
            lop.c.rows[static_cast<std::size_t>(i)].text = s8(text);
            m_host.RequestChartRedraw();
        });
    }
    page->addWidget(gbBearing);
    page->addWidget(gbDistance);
    auto* buttons = new QGridLayout();
    btnAutoLop = speedButton(TabSheet2, "btnAutoLop", QStringLiteral("Auto 2xLOP"));
    ckAutoDr = named(new QCheckBox(QStringLiteral("Auto DR"), TabSheet2), "ckAutoDr");
    ckExtendLop = named(new QCheckBox(QStringLiteral("Extend LOPs"), TabSheet2), "ckExtendLop");
    btnReAnchor = speedButton(TabSheet2, "btnReAnchor", QStringLiteral("ReAnchor"));
    btnClearLop = named(new QPushButton(QStringLiteral("Clear"), TabSheet2), "btnClearLop");
    btnMarkEP = speedButton(TabSheet2, "btnMarkEP", QStringLiteral("Mark EP"));
    btnSetDR = speedButton(TabSheet2, "btnSetDR", QStringLiteral("Select EP for DR"));
    btnAutoDR = named(new QPushButton(QStringLiteral("Auto DR"), TabSheet2), "btnAutoDR");
    btnDrOff = named(new QPushButton(QStringLiteral("DR off"), TabSheet2), "btnDrOff");
    btnMini = named(new QPushButton(QStringLiteral("Minisize"), TabSheet2), "btnMini");
    buttons->addWidget(btnAutoLop, 0, 0);
    buttons->addWidget(ckAutoDr, 0, 1);
    buttons->addWidget(ckExtendLop, 0, 2);
    buttons->addWidget(btnReAnchor, 0, 3);
    buttons->addWidget(btnClearLop, 0, 4);
    buttons->addWidget(btnMarkEP, 1, 0);
    buttons->addWidget(btnSetDR, 1, 1);
    buttons->addWidget(btnAutoDR, 1, 2);
    buttons->addWidget(btnDrOff, 1, 3);
    buttons->addWidget(btnMini, 1, 4);
    page->addLayout(buttons);

    // Each command present on both the page and the small bar shares one handler. The twin buttons
    // do not know of each other; syncLopPage sets both from the same flag.
    for (QToolButton* b : {btnAutoLop, btnAutoLop2})
        connect(b, &QToolButton::clicked, this, [this](bool down) { lop.AutoLopClick(down); });
    for (QToolButton* b : {btnReAnchor, btnReAnchor2})
        connect(b, &QToolButton::clicked, this, [this](bool down) { lop.ReAnchorClick(down); });
    for (QPushButton* b : {btnClearLop, btnClearLop2})
        connect(b, &QPushButton::clicked, this, [this] { lop.ClearClick(true); });
    for (QPushButton* b : {btnAutoDR, btnAutoDR2})
        connect(b, &QPushButton::clicked, this, [this] { lop.AutoDrClick(false); });
    for (QPushButton* b : {btnDrOff, btnDrOff2})
        connect(b, &QPushButton::clicked, this, [this] { lop.DrOffClick(); });
    connect(btnMarkEP, &QToolButton::clicked, this, [this](bool down) { lop.MarkEpClick(down); });
    connect(btnSetDR, &QToolButton::clicked, this, [this](bool down) { lop.SetDrClick(down); });
    // Just stores the choice in the page state; unlike the Extend LOPs box below, it asks for no
    // redraw.
    connect(ckAutoDr, &QCheckBox::clicked, this, [this](bool on) { lop.c.ckAutoDr = on; });
    connect(ckExtendLop, &QCheckBox::clicked, this, [this](bool on) {
        lop.c.ckExtendLop = on;
        m_host.RequestChartRedraw();
    });
    connect(btnMini, &QPushButton::clicked, this, [this] { btnMiniClick(); });
    connect(btnMaxi, &QPushButton::clicked, this, [this] { btnMaxiClick(); });
}

// One-way refresh from lop's state to the widgets, run after each reported change. It writes
// nothing back to lop, so it cannot set off another change.
void TMarCalc::syncLopPage() {
    const LopPageControls& c = lop.c;
    // The blocker keeps setChecked from emitting toggled while the state is being copied into the
    // button.
    const auto set = [](QAbstractButton* b, bool down) {
        const QSignalBlocker quiet(b);
        b->setChecked(down);
    };
    for (int i = 0; i < 6; ++i) {
        const LopRow& row = c.rows[static_cast<std::size_t>(i)];
        set(btnLop[i], row.setDown);
        set(ckLop[i], row.show);
        pnVal[i]->setText(q(row.value));
        pnAge[i]->setText(q(row.age));
        // Written just when it differs, because setText moves the cursor to the end and would
        // disturb an operator typing in the middle of the box.
        if (s8(edTime[i]->text()) != row.time) {
            const QSignalBlocker quiet(edTime[i]);
            edTime[i]->setText(q(row.time));
        }
        if (s8(edText[i]->text()) != row.text) {
            const QSignalBlocker quiet(edText[i]);
            edText[i]->setText(q(row.text));
        }
    }
    for (QToolButton* b : {btnAutoLop, btnAutoLop2}) set(b, c.autoLopDown);
    for (QToolButton* b : {btnReAnchor, btnReAnchor2}) set(b, c.reAnchorDown);
    set(btnMarkEP, c.markEpDown);
    set(btnSetDR, c.setDrDown);
    set(ckAutoDr, c.ckAutoDr);
    set(ckExtendLop, c.ckExtendLop);
    // Whether a command is available is decided by lop; the window just shows it, on the page and
    // on the small bar alike.
    ckAutoDr->setEnabled(c.ckAutoDrEnabled);
    for (QPushButton* b : {btnAutoDR, btnAutoDR2}) b->setEnabled(c.autoDrEnabled);
    for (QPushButton* b : {btnDrOff, btnDrOff2}) b->setEnabled(c.drOffEnabled);
}

// ---- MarineCalculatorAccess ------------------------------------------------------------------------------

bool TMarCalc::LopChecked(int line) const { return line >= 1 && line <= 6 && lop.c.rows[static_cast<std::size_t>(line - 1)].show; }
// Lines count from 1 to 6 here while the rows start at 0. A number outside that range gives an
// empty string, and LopChecked gives false for it.
std::string TMarCalc::LopText(int line) const { return line >= 1 && line <= 6 ? lop.c.rows[static_cast<std::size_t>(line - 1)].text : std::string(); }
std::string TMarCalc::LopTime(int line) const { return line >= 1 && line <= 6 ? lop.c.rows[static_cast<std::size_t>(line - 1)].time : std::string(); }
bool TMarCalc::ExtendLops() const { return lop.c.ckExtendLop; }
// A negative PickedLop means that no line is being dragged.
bool TMarCalc::HasDraggedLop() const { return lop.PickedLop >= 0; }
void TMarCalc::DrawDraggedLop(Canvas& canvas, QPoint pan) { lop.DrawDraggedLop(canvas, pan.x(), pan.y()); }

// ---- called from elsewhere ---------------------------------------------------------------------------------

bool TMarCalc::LopPageActive() const { return PageControl1->currentWidget() == TabSheet2; }
void TMarCalc::SetLopTimeFromAge(double ageDays) { lop.SetLopTimeFromAge(ageDays); }
// The unnamed text argument is not used; the number, the time as a fraction of a day and the
// bearing are passed on.
void TMarCalc::AddObservedBearing(int number, const std::string&, double dayFraction, float bearingDeg) {
    lop.AddObservedBearing(number, dayFraction, bearingDeg);
}
void TMarCalc::ReAnchorLopAtCursor() { lop.ReAnchorLopAtCursor(); }
bool TMarCalc::ReAnchorDown() const { return lop.c.reAnchorDown; }
// Goes through the same handler as a click that releases the button, so the state changes and is
// reported in the same way.
void TMarCalc::ReleaseReAnchor() { lop.ReAnchorClick(false); }
void TMarCalc::WriteDrLog(int event, std::int32_t lon, std::int32_t lat) { (void)lop.WriteDrLog(event, lon, lat); }
void TMarCalc::OneSecond() { lop.OneSecond(); }

// ---- the first page --------------------------------------------------------------------------------------

void TMarCalc::fieldsToModel() {
    // Takes over all input boxes at once, whichever one was edited. Handlers call this first:
    // modelToFields writes many boxes back, and a value typed but not yet copied would be replaced
    // by the model's old one.
    MarCalcFields& f = model.f;
    f.edFromLat = s8(edFromLat->text());
    f.edFromLon = s8(edFromLon->text());
    f.edToLat = s8(edToLat->text());
    f.edToLon = s8(edToLon->text());
    f.edLoxDst = s8(edLoxDst->text());
    f.edGcDst = s8(edGcDst->text());
    f.edLoxBrg = s8(edLoxBrg->text());
    f.edGcBrg = s8(edGcBrg->text());
    f.edRetBrg = s8(edRetBrg->text());
    f.edSpeed = s8(edSpeed->text());
    f.rbGC = rbGC->isChecked();
    f.ckMeter = ckMeter->isChecked();
    f.cbFromDatum = cbFromDatum->currentIndex();
    f.cbToDatum = cbToDatum->currentIndex();
    // Date and time stand in separate boxes but form one number in the model; modelToFields splits
    // it again.
    f.departure = dateValue(dtFromD->date(), dtFromH->time());
    f.arrival = dateValue(dtToD->date(), dtToH->time());
}

// Writes back what the calculations can change. The speed box, the radio buttons, the meter box
// and the datum lists are left out, so a speed such as "1." is not rewritten while it is being
// typed.
void TMarCalc::modelToFields() {
    m_syncing = true;
    const MarCalcFields& f = model.f;
    const auto text = [](QLineEdit* e, const std::string& value) {
        // An unchanged box is left alone, which keeps its cursor where the operator has it.
        if (s8(e->text()) != value) e->setText(q(value));
    };
    text(edFromLat, f.edFromLat);
    text(edFromLon, f.edFromLon);
    text(edToLat, f.edToLat);
    text(edToLon, f.edToLon);
    text(edLoxDst, f.edLoxDst);
    text(edGcDst, f.edGcDst);
    text(edLoxBrg, f.edLoxBrg);
    text(edGcBrg, f.edGcBrg);
    text(edRetBrg, f.edRetBrg);
    text(edDistTime, f.edDistTime);
    // Setting the date signals a change while the time box still holds the old time. Without
    // m_syncing the handler could take that mixed value as an edit.
    dtFromD->setDate(dateOf(f.departure));
    dtFromH->setTime(timeOf(f.departure));
    dtToD->setDate(dateOf(f.arrival));
    dtToH->setTime(timeOf(f.arrival));
    m_syncing = false;
}

// Shows model.LastError, so the caller must have set it. The advice added to it depends on the
// words "is no position" in that text; if the model's wording changes, this test has to change as
// well.
void TMarCalc::RefusePositions() {
    // A number field's text already says what to type.
    const bool position = model.LastError.find("is no position") != std::string::npos;
    (void)os::showMessageBox(model.LastError + (position ? "\nNothing was calculated: type the whole position." : "\nNothing was calculated."),
                             "Maritime calculations", os::MessageIcon::Warning);
}

// Runs when editing ends, by Enter or by leaving the box. An empty answer from SpeedProblem means
// the speed can be used and nothing is shown.
void TMarCalc::edSpeedExit() {
    fieldsToModel();
    if (const std::string why = model.SpeedProblem(); !why.empty())
        (void)os::showMessageBox(why + "\nThe passage time was not calculated.", "Maritime calculations", os::MessageIcon::Warning);
}

void TMarCalc::btnCalcDistClick() {
    fieldsToModel();
    // On a refusal modelToFields is skipped, so the boxes keep what was typed and the operator can
    // correct it. btnCalcToClick works the same way.
    if (!model.CalculateDistance()) return RefusePositions();
    modelToFields();
}

void TMarCalc::btnCalcToClick() {
    fieldsToModel();
    if (!model.CalculateTo()) return RefusePositions();
    modelToFields();
}

// Serves both radio buttons. The pair of distance and bearing boxes for the chosen method can be
// typed in, and the other pair becomes read-only and just shows results.
void TMarCalc::rbRLClick() {
    const bool gc = rbGC->isChecked();
    edLoxDst->setReadOnly(gc);
    edLoxBrg->setReadOnly(gc);
    edGcDst->setReadOnly(!gc);
    edGcBrg->setReadOnly(!gc);
    btnCalcDistClick();
}

void TMarCalc::ckMeterClick() {
    const QString unit = ckMeter->isChecked() ? QStringLiteral("m") : QStringLiteral("NM");
    lbLoxUnit->setText(unit);
    lbGcUnit->setText(unit);
    // The labels change just the unit shown; the recalculation is what brings the figures into
    // that unit.
    btnCalcDistClick();
}

// Runs at each key. A speed that cannot be used is not reported here but in edSpeedExit, so no
// message box interrupts the typing.
void TMarCalc::edSpeedChange() {
    fieldsToModel();
    model.RefreshTime();
    modelToFields();
}

void TMarCalc::dtFromDChange(bool direct) {
    // Without direct, a change counts just while one of this pair's boxes has the focus. Departure
    // moves arrival and arrival moves departure, so acting on changes from elsewhere could send
    // them back and forth; direct = true skips the test.
    if (!direct && !dtFromD->hasFocus() && !dtFromH->hasFocus()) return;
    fieldsToModel();
    model.ArrivalFromDeparture();
    modelToFields();
}

// The mirror of dtFromDChange: the arrival is held and the departure is worked out from it.
void TMarCalc::dtToDChange(bool direct) {
    if (!direct && !dtToD->hasFocus() && !dtToH->hasFocus()) return;
    fieldsToModel();
    model.DepartureFromArrival();
    modelToFields();
}

void TMarCalc::btnCenterFromClick() {
    GeoPoint c;
    // When the host has no chart centre to give, the boxes stay as they are.
    if (!m_host.ChartCentre(&c)) return;
    // The other boxes are read in first, because modelToFields below writes them all back and
    // would undo typing the model has not seen.
    fieldsToModel();
    model.SetFromFields(c);
    modelToFields();
}

void TMarCalc::btnCenterToClick() {
    GeoPoint c;
    if (!m_host.ChartCentre(&c)) return;
    fieldsToModel();
    model.SetToFields(c);
    modelToFields();
}

void TMarCalc::btnShowFromClick() {
    fieldsToModel();
    // Just the From position is checked, so a missing or half-typed To does not prevent panning to
    // From. btnShowToClick checks the other way round.
    model.LastError = model.PositionsProblem(true, false);
    if (!model.LastError.empty()) return RefusePositions();
    // Turns the texts into positions; FromPosition holds the typed place after this call and not
    // before it.
    model.ReadPositions();
    (void)m_host.PanChartTo(model.FromPosition);
}

void TMarCalc::btnShowToClick() {
    fieldsToModel();
    model.LastError = model.PositionsProblem(false, true);
    if (!model.LastError.empty()) return RefusePositions();
    model.ReadPositions();
    (void)m_host.PanChartTo(model.ToPosition);
}

// ---- the window ------------------------------------------------------------------------------------------

void TMarCalc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Events from the window system, such as a restore after minimising, are passed over. FormShow
    // resets the first page and would otherwise wipe out what the operator had typed.
    if (!event->spontaneous()) FormShow();
}

void TMarCalc::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void TMarCalc::keyPressEvent(QKeyEvent* event) {
    m_host.ReportOperatorActivity();
    // While the monitor shows another video input the key is used up for switching back, so an
    // Escape then does not close a window the operator cannot see.
    if (m_host.MonitorVideoSwitched()) {
        m_host.RestoreMonitorVideoInput();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMarCalc::FormShow() {
    const QRect main = m_host.MainWindowRect();
    // With the LOP page in front the window stays where it was left. Otherwise its lower edge is
    // put on the main window's: a main window from 0 to 1080 and a frame height of 434 give a top
    // of 646.
    if (!LopPageActive()) {
        move(x(), main.top() + main.height() - frameGeometry().height());
        m_host.LayoutPanels();
    }
    // A window closed in its small form is still 60 high and keeps its bar when shown again.
    if (height() > kMiniHeight) pnMini->hide();
    for (QLineEdit* e : edTime) e->setFixedHeight(26);
    const double now = ShipZoneTime();
    MarCalcFields& f = model.f;
    // f refers to model.f, so this clears the model itself and the lines below fill it again.
    // Values typed before the window was closed do not survive.
    f = MarCalcFields{};
    f.departure = f.arrival = now;
    f.cbFromDatum = f.cbToDatum = 1;
    {
        // Changing the datum lists would run btnCalcToClick through their signal, before the
        // position boxes are filled.
        m_syncing = true;
        for (QComboBox* c : {cbFromDatum, cbToDatum}) c->setCurrentIndex(1);
        rbRL->setChecked(true);
        m_syncing = false;
    }
    const OwnShipInputs& own = overlayContext().in.own;
    model.SetFromFields(own.OwnShipPos);
    // From and To both start at the own ship's position, in keeping with the distance and bearing
    // of zero set below.
    f.edToLat = f.edFromLat;
    f.edToLon = f.edFromLon;
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f", own.OwnSog);
    f.edSpeed = speed;
    // Written directly because modelToFields leaves the speed box out. It must be done before
    // btnCalcToClick, which reads all the boxes back into the model.
    edSpeed->setText(QString::fromLatin1(speed));
    for (QLineEdit* e : {edLoxDst, edGcDst, edLoxBrg, edGcBrg, edRetBrg, edDistTime}) e->clear();
    model.Distance = 0;
    model.Bearing = 0;
    modelToFields();
    // Has to follow modelToFields: it takes its input from the boxes and not from the values just
    // put into the model.
    btnCalcToClick();
    // The console keys type digits while the window is open; FormHide gives them back to the
    // chart. The two settings must stay paired.
    ConsoleKeyMode = kConsoleKeysNumeric;
    lop.PageShown();
    // The bearing list and the LOP page are not shown together. PageControl1Change covers a change
    // of page, and this covers opening the window with that page already in front.
    if (m_host.BearingListVisible() && LopPageActive()) m_host.HideBearingList();
}

void TMarCalc::FormHide() {
    m_host.CalculatorClosed();
    ConsoleKeyMode = kConsoleKeysChart;
    lop.PageHidden();
}

void TMarCalc::PageControl1Change() {
    if (m_host.BearingListVisible() && LopPageActive()) m_host.HideBearingList();
}

// Corrects just the lower edge, by moving the window up; the other three are not checked.
// QRect::bottom() is the last row inside the rectangle, so the + 1 gives the edge itself: for a
// main window of 1080 rows from 0, bottom() is 1079 and the limit 1080.
void TMarCalc::keepInMainWindow() {
    const QRect main = m_host.MainWindowRect();
    QPoint at = pos();
    if (at.y() + frameGeometry().height() > main.bottom() + 1) at.setY(main.bottom() + 1 - frameGeometry().height());
    move(at);
}

void TMarCalc::btnMiniClick() {
    pnMini->show();
    PageControl1->hide();
    setFixedHeight(kMiniHeight);
    const QRect main = m_host.MainWindowRect();
    // In the lower half of the main window the small bar keeps the old lower edge instead of the
    // upper one: a client area at 600 ended at 600 + 404 = 1004, and moved to 944 it ends at 944 +
    // 60 = 1004. In the upper half the top stays in place.
    if (y() > main.top() + main.height() / 2) move(x(), y() + 344);
    keepInMainWindow();
}

void TMarCalc::btnMaxiClick() {
    pnMini->hide();
    PageControl1->show();
    // setFixedHeight in btnMiniClick set both the minimum and the maximum to 60; both limits are
    // lifted before the full height is fixed.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setFixedHeight(kFullHeight);
    const QRect chart = m_host.ChartAreaRect();
    QPoint at = pos();
    at.setY(std::max(at.y(), chart.top()));
    at.setX(std::max(at.x(), chart.left()));
    const int panel = m_host.MainPanelLeft();
    // A negative value means there is no panel to keep clear of. This limit comes after the
    // chart's left edge and wins over it when both cannot be met: with the panel at 1500 and a
    // frame 640 wide, x is at most 860.
    if (panel >= 0) at.setX(std::min(at.x(), panel - frameGeometry().width()));
    move(at);
    // Comes last, so the main window's lower edge takes precedence over the chart's top edge
    // applied above.
    keepInMainWindow();
}

}  // namespace orveld
