// The routing window's request page: the route, departure, what to optimise for, the loading condition,
// the optimizer settings and the costs; "Send Request" builds the request through CreateRequestFile.
#include "chartprogram/routing/RoutingPending.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/userobjects/EditorWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace {
// Each byte becomes one character and the length is passed, so a zero byte inside does not end the
// text. text() is the way back; a character outside Latin-1 typed into a field does not survive
// it.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string text(const QLineEdit* e) { return e->text().toLatin1().toStdString(); }

// Dates and times travel as one double: whole days since this date, with the time of day as the
// fraction. 1.25 is 31 December 1899, 06:00.
const QDate kDayZero(1899, 12, 30);

QDate dateOf(double value) { return kDayZero.addDays(static_cast<qint64>(std::floor(value))); }
QTime timeOf(double value)
{
    const double fraction = value - std::floor(value);
    // 0.5 gives 43200000 ms, which is 12:00. A fraction within half a millisecond of 1 rounds to
    // 86400000, and the modulo turns that into midnight.
    const int ms = static_cast<int>(std::llround(fraction * 86400000.0)) % 86400000;
    return QTime(0, 0).addMSecs(ms);
}
double valueOf(const QDate& d) { return static_cast<double>(kDayZero.daysTo(d)); }
// The inverse of timeOf: 18:00 is 64800000 ms and gives 0.75. Added to the value of a date it
// makes one point in time.
double valueOf(const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; }

// Turns an up-down position into its field's text with one decimal: position 7 at scale 0.5 with
// unit "m" gives "3.5 m". The decimal sign follows the C library's locale.
std::string tenths(int position, double scale, const char* unit)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.01f %s", position * scale, unit);
    return buf;
}

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// its member in one expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A date field as wide as the widest text its format gives in its font and locale. Qt sizes a date edit by
// its minimum and maximum dates only, and a long date with a long weekday and month name ("Wednesday,
// 30 September") is wider than both, so the field cut it.
class DateField : public QDateEdit {
public:
    DateField(const QString& format, QWidget* parent) : QDateEdit(parent) { setDisplayFormat(format); }

    QSize sizeHint() const override
    {
        // Polishing may change the font, which clears m_widest through changeEvent, so it has to
        // come before the test of the stored width.
        ensurePolished();
        if (m_widest < 0) m_widest = widestText();
        // A blank and the cursor beside the text, as Qt's own hint allows.
        const QFontMetrics metrics(font());
        const QSize text(m_widest + metrics.horizontalAdvance(QLatin1Char(' ')) + 2, lineEdit()->sizeHint().height());
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        // The style adds the frame and buttons around the text size. The result is never smaller
        // than Qt's own hint.
        const QSize hint = style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
        return hint.expandedTo(QDateEdit::sizeHint());
    }
    // The same as the preferred size, so a layout does not squeeze the date. ShowRequestPage
    // relies on it when it asks the page for its minimum width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override
    {
        // The stored width depends on the font and the locale, so it is dropped before the base
        // class handles the event; a hint asked for during that handling is then measured afresh.
        // The format is set in the constructor and needs no test here.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange ||
            event->type() == QEvent::StyleChange)
            m_widest = -1;
        QDateEdit::changeEvent(event);
    }

private:
    // Every weekday falls in every month within one year, and every day number is there; a leap year
    // brings the 29th of February.
    int widestText() const
    {
        const QFontMetrics metrics(font());
        // The widget's own locale, since its weekday and month names are the ones being measured.
        const QLocale language = locale();
        int widest = 0;
        // Measures 366 strings, which is why sizeHint keeps the result instead of calling this
        // each time.
        for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1))
            widest = std::max(widest, metrics.horizontalAdvance(language.toString(d, displayFormat())));
        return widest;
    }

    // Pixel width of the widest date, or -1 while it is not measured. It is mutable because the
    // const sizeHint fills it on demand.
    mutable int m_widest = -1;
};

// Puts a field and its up-down side by side in one widget, which can then fill a single form row.
// The layout makes that widget the parent of both. The field is read-only, so its text changes
// through the up-down's click handler or ApplySettings, not by typing.
QWidget* withUpDown(QWidget* parent, QLineEdit* edit, UpDown* ud)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit->setReadOnly(true);
    row->addWidget(edit);
    row->addWidget(ud);
    return box;
}
}  // namespace

// Creates the page's widgets and connects their handlers, but fills in no settings, dates or
// route. It must run before ApplySettings, PageSettings and ShowRequestPage, which use the widget
// pointers without testing them.
void TSWRoutingDlg::buildRequestPage()
{
    auto* page = new QVBoxLayout(TabSheetRequest);
    auto* head = new QFormLayout;
    edtReqRtName = named(new QLineEdit(TabSheetRequest), "edtReqRtName");
    head->addRow(QStringLiteral("Route name"), edtReqRtName);
    dtpReqDepartDate = named(new DateField(QStringLiteral("dddd, dd MMMM yyyy"), TabSheetRequest), "dtpReqDepartDate");
    dtpReqDepartTime = named(new QTimeEdit(TabSheetRequest), "dtpReqDepartTime");
    dtpReqDepartTime->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* depart = new QWidget(TabSheetRequest);
    auto* departRow = new QHBoxLayout(depart);
    departRow->setContentsMargins(0, 0, 0, 0);
    departRow->addWidget(dtpReqDepartDate, 1);
    departRow->addWidget(dtpReqDepartTime);
    head->addRow(QStringLiteral("Departure"), depart);
    cmbReqPriority = named(new QComboBox(TabSheetRequest), "cmbReqPriority");
    // The order is part of the logic: cmbReqPriorityChange decides by index, and the index itself
    // is stored in the settings. An entry inserted in the middle would shift the meaning of those
    // after it.
    cmbReqPriority->addItems({QStringLiteral("Evaluate existing route"), QStringLiteral("Target arrival time"),
                              QStringLiteral("Shortest sailing time"), QStringLiteral("Lowest fuel consumption"),
                              QStringLiteral("Lowest total cost")});
    // Connected after the entries are added. Adding the first one makes it current and emits this
    // signal, and the handler needs PageControlReqSet and its tabs, which are created further
    // down.
    connect(cmbReqPriority, &QComboBox::currentIndexChanged, this, [this] { cmbReqPriorityChange(); });
    head->addRow(QStringLiteral("Optimize for"), cmbReqPriority);
    page->addLayout(head);

    PageControlReqSet = named(new QTabWidget(TabSheetRequest), "PageControlReqSet");
    TabReqLoadCond = named(new QWidget, "TabReqLoadCond");
    auto* load = new QFormLayout(TabReqLoadCond);
    // Each tuple holds the address of a member pointer, so the loop can create the field and store
    // it in the dialog. The labels decay to const char*, which gives the tuples one type, as the
    // list requires.
    for (auto [edit, name, label] : {std::tuple{&edtReqDraught, "edtReqDraught", "Mean draught (m)"},
                                     std::tuple{&edtReqTrim, "edtReqTrim", "Trim (m)"},
                                     std::tuple{&edtReqDispl, "edtReqDispl", "Displacement (m3)"},
                                     std::tuple{&edtReqLCG, "edtReqLCG", "LCG (m)"},
                                     std::tuple{&edtReqTPI, "edtReqTPI", "TPI (tonnes / cm3)"}}) {
        *edit = named(new QLineEdit(TabReqLoadCond), name);
        load->addRow(QString::fromLatin1(label), *edit);
    }
    // The label is kept in a member because ApplySettings enables and disables it together with
    // its field.
    lblReqContainers = new QLabel(QStringLiteral("Containers in stack"), TabReqLoadCond);
    edtReqContainers = named(new QLineEdit(TabReqLoadCond), "edtReqContainers");
    load->addRow(lblReqContainers, edtReqContainers);
    PageControlReqSet->addTab(TabReqLoadCond, QStringLiteral("Loading conditions"));

    TabReqOptSettings = named(new QWidget, "TabReqOptSettings");
    auto* opt = new QFormLayout(TabReqOptSettings);
    dtpReqArriveDate = named(new DateField(QStringLiteral("d. MMM yyyy"), TabReqOptSettings), "dtpReqArriveDate");
    dtpReqArriveTime = named(new QTimeEdit(TabReqOptSettings), "dtpReqArriveTime");
    dtpReqArriveTime->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* arrive = new QWidget(TabReqOptSettings);
    auto* arriveRow = new QHBoxLayout(arrive);
    arriveRow->setContentsMargins(0, 0, 0, 0);
    arriveRow->addWidget(dtpReqArriveDate, 1);
    arriveRow->addWidget(dtpReqArriveTime);
    // Kept in a member so that cmbReqPriorityChange can hide it along with the two arrival fields.
    lblReqArrive = new QLabel(QStringLiteral("Target arrival"), TabReqOptSettings);
    opt->addRow(lblReqArrive, arrive);
    chbReqMaxWaves = named(new QCheckBox(QStringLiteral("Maximum wave height"), TabReqOptSettings), "chbReqMaxWaves");
    edtReqMaxWaves = named(new QLineEdit(TabReqOptSettings), "edtReqMaxWaves");
    // Position 40 reads "20.0 m", as udReqMaxWavesClick counts half metres.
    udReqMaxWaves = named(new UpDown(0, 40, TabReqOptSettings), "udReqMaxWaves");
    opt->addRow(chbReqMaxWaves, withUpDown(TabReqOptSettings, edtReqMaxWaves, udReqMaxWaves));
    edtReqSpeedMin = named(new QLineEdit(TabReqOptSettings), "edtReqSpeedMin");
    // Position 400 reads "40.0 kn", as the speed handlers count tenths of a knot.
    udReqSpeedMin = named(new UpDown(0, 400, TabReqOptSettings), "udReqSpeedMin");
    opt->addRow(QStringLiteral("Speed min"), withUpDown(TabReqOptSettings, edtReqSpeedMin, udReqSpeedMin));
    edtReqSpeedMax = named(new QLineEdit(TabReqOptSettings), "edtReqSpeedMax");
    udReqSpeedMax = named(new UpDown(0, 400, TabReqOptSettings), "udReqSpeedMax");
    opt->addRow(QStringLiteral("max"), withUpDown(TabReqOptSettings, edtReqSpeedMax, udReqSpeedMax));
    cmbReqAccuracy = named(new QComboBox(TabReqOptSettings), "cmbReqAccuracy");
    cmbReqAccuracy->addItems({QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")});
    opt->addRow(QStringLiteral("Accuracy"), cmbReqAccuracy);
    cmbReqGeoSpread = named(new QComboBox(TabReqOptSettings), "cmbReqGeoSpread");
    cmbReqGeoSpread->addItems({QStringLiteral("Narrow"), QStringLiteral("Normal"), QStringLiteral("Wide")});
    opt->addRow(QStringLiteral("Spread"), cmbReqGeoSpread);
    // The up-downs report through a plain callback, not a Qt signal. Each handler rewrites the
    // text beside it from the new position.
    udReqMaxWaves->clicked = [this] { udReqMaxWavesClick(); };
    udReqSpeedMin->clicked = [this] { udReqSpeedMinClick(); };
    udReqSpeedMax->clicked = [this] { udReqSpeedMaxClick(); };
    PageControlReqSet->addTab(TabReqOptSettings, QStringLiteral("Optimizer settings"));

    TabReqCosts = named(new QWidget, "TabReqCosts");
    auto* costs = new QFormLayout(TabReqCosts);
    for (auto [edit, name, label] : {std::tuple{&edtReqFuelCosts, "edtReqFuelCosts", "Fuel cost /tonne"},
                                     std::tuple{&edtReqDayCosts, "edtReqDayCosts", "Day cost /24hrs"},
                                     std::tuple{&edtReqEarlyCosts, "edtReqEarlyCosts", "Early arr. cost /24hrs"},
                                     std::tuple{&edtReqLateCosts, "edtReqLateCosts", "Late arr. cost /24hrs"}}) {
        *edit = named(new QLineEdit(TabReqCosts), name);
        costs->addRow(QString::fromLatin1(label), *edit);
    }
    PageControlReqSet->addTab(TabReqCosts, QStringLiteral("Costs"));
    page->addWidget(PageControlReqSet, 1);

    lblReqPending = named(new QLabel(TabSheetRequest), "lblReqPending");
    lblReqPending->setWordWrap(true);
    // Stays hidden until RefreshPendingRequests has something to show.
    lblReqPending->hide();
    page->addWidget(lblReqPending);

    auto* buttons = new QHBoxLayout;
    btnReqSend = named(new QPushButton(QStringLiteral("Send Request"), TabSheetRequest), "btnReqSend");
    btnReqCancel = named(new QPushButton(QStringLiteral("Cancel"), TabSheetRequest), "btnReqCancel");
    connect(btnReqSend, &QPushButton::clicked, this, [this] { btnReqSendClick(); });
    connect(btnReqCancel, &QPushButton::clicked, this, [this] { btnReqCancelClick(); });
    buttons->addStretch(1);
    buttons->addWidget(btnReqSend);
    buttons->addWidget(btnReqCancel);
    page->addLayout(buttons);
}

// Puts a set of settings into the page's fields and the limit bars. PageSettings reads the page's
// fields back.
void TSWRoutingDlg::ApplySettings(const SWRoutingSettings& s)
{
    // The whole set is kept because PageSettings starts from it; that is how values without a
    // field on this page come through unchanged.
    m_settings = s;
    m_routingEnabled = s.Enabled;
    edtReqDraught->setText(latin1(s.edtReqDraught));
    edtReqTrim->setText(latin1(s.edtReqTrim));
    edtReqDispl->setText(latin1(s.edtReqDispl));
    edtReqLCG->setText(latin1(s.edtReqLCG));
    edtReqTPI->setText(latin1(s.edtReqTPI));
    edtReqContainers->setText(latin1(s.edtReqContainers));
    edtReqContainers->setEnabled(s.containersEnabled);
    lblReqContainers->setEnabled(s.containersEnabled);
    {
        // Without the blocker a changed index would run cmbReqPriorityChange, which switches tabs.
        // ShowRequestPage calls that function itself when the page opens.
        const QSignalBlocker block(cmbReqPriority);
        cmbReqPriority->setCurrentIndex(s.cmbReqPriority);
    }
    chbReqMaxWaves->setChecked(s.chbReqMaxWaves);
    udReqMaxWaves->setPosition(s.udReqMaxWaves);
    udReqSpeedMin->setPosition(s.udReqSpeedMin);
    udReqSpeedMax->setPosition(s.udReqSpeedMax);
    // Position and text are stored separately, and the text is written after the position, so the
    // stored wording stands and is not worked out again from the position.
    edtReqMaxWaves->setText(latin1(s.edtReqMaxWaves));
    edtReqSpeedMin->setText(latin1(s.edtReqSpeedMin));
    edtReqSpeedMax->setText(latin1(s.edtReqSpeedMax));
    cmbReqAccuracy->setCurrentIndex(s.cmbReqAccuracy);
    cmbReqGeoSpread->setCurrentIndex(s.cmbReqGeoSpread);
    edtReqFuelCosts->setText(latin1(s.edtReqFuelCosts));
    edtReqDayCosts->setText(latin1(s.edtReqDayCosts));
    edtReqEarlyCosts->setText(latin1(s.edtReqEarlyCosts));
    edtReqLateCosts->setText(latin1(s.edtReqLateCosts));
    // The limits read with the settings show on both limit bars.
    if (const SWRoutingManager* m = routingManager()) {
        // Worked out once and given to both bars, so that they show the same limits. Without a
        // routing manager the bars keep what they show.
        const LimitControls c = LimitControlsOf(*m);
        for (auto [ud, ed, udw, edw] : {std::tuple{udWindAlarm, edWindAlarm, udWaveAlarm, edWaveAlarm},
                                        std::tuple{udGWindAlarm, edGWindAlarm, udGWaveAlarm, edGWaveAlarm}}) {
            ud->setPosition(c.windPosition);
            ed->setText(latin1(c.windText));
            udw->setPosition(c.wavePosition);
            edw->setText(latin1(c.waveText));
        }
    }
}

// Collects the page's current values without changing m_settings. Fields are read as text and are
// not checked here; a combo box with nothing chosen gives -1.
SWRoutingSettings TSWRoutingDlg::PageSettings() const
{
    // Starting from the applied set keeps Enabled and containersEnabled, which are not read back
    // from widgets.
    SWRoutingSettings s = m_settings;
    s.edtReqDraught = text(edtReqDraught);
    s.edtReqTrim = text(edtReqTrim);
    s.edtReqDispl = text(edtReqDispl);
    s.edtReqLCG = text(edtReqLCG);
    s.edtReqTPI = text(edtReqTPI);
    s.edtReqContainers = text(edtReqContainers);
    s.cmbReqPriority = cmbReqPriority->currentIndex();
    s.chbReqMaxWaves = chbReqMaxWaves->isChecked();
    s.udReqMaxWaves = udReqMaxWaves->position();
    s.udReqSpeedMin = udReqSpeedMin->position();
    s.udReqSpeedMax = udReqSpeedMax->position();
    s.edtReqMaxWaves = text(edtReqMaxWaves);
    s.edtReqSpeedMin = text(edtReqSpeedMin);
    s.edtReqSpeedMax = text(edtReqSpeedMax);
    s.cmbReqAccuracy = cmbReqAccuracy->currentIndex();
    s.cmbReqGeoSpread = cmbReqGeoSpread->currentIndex();
    s.edtReqFuelCosts = text(edtReqFuelCosts);
    s.edtReqDayCosts = text(edtReqDayCosts);
    s.edtReqEarlyCosts = text(edtReqEarlyCosts);
    s.edtReqLateCosts = text(edtReqLateCosts);
    return s;
}

// Takes the page as it stands for btnReqSendClick. Date and time stay separate numbers, whole days
// and a fraction of a day. The target arrival is filled in even when the chosen priority hides its
// fields.
RoutingRequestPage TSWRoutingDlg::RequestPage() const
{
    RoutingRequestPage page;
    page.values = PageSettings();
    page.edtReqRouteName = text(edtReqRtName);
    page.departureDate = valueOf(dtpReqDepartDate->date());
    page.departureTime = valueOf(dtpReqDepartTime->time());
    page.targetDate = valueOf(dtpReqArriveDate->date());
    page.targetTime = valueOf(dtpReqArriveTime->time());
    return page;
}

// Opens the window on the request page. The route name, departure and arrival are set anew each
// time, while the loading, optimizer and cost fields keep what they hold.
void TSWRoutingDlg::ShowRequestPage()
{
    // 337 wide unless the page's fields need more: a narrower window would cut the departure date.
    resize(std::max(337, TabSheetRequest->minimumSizeHint().width()), 430);
    PageControlMain->setCurrentWidget(TabSheetRequest);
    PageControlReqSet->setCurrentWidget(TabReqLoadCond);
    // Departure an hour from the ship's time, the date moving with it past midnight; arrival a week later.
    const double departure = (m_host != nullptr ? m_host->Now() : 0.0) + 1.0 / 24.0;
    const double arrival = departure + 7.0;
    // With Now() at 100.98 the departure is 101.0217, so the date moves on to day 101 and the time
    // reads 00:31. Without a host the count starts from 0 and gives 30 December 1899, 01:00.
    dtpReqDepartDate->setDate(dateOf(departure));
    dtpReqDepartTime->setTime(timeOf(departure));
    dtpReqArriveDate->setDate(dateOf(arrival));
    dtpReqArriveTime->setTime(timeOf(arrival));
    if (m_host != nullptr) m_host->LayoutPanels();
    const R_typ* route = m_host != nullptr ? m_host->CurrentRoute() : nullptr;
    // The name is a fixed array that may be filled to its end without a terminating zero, so the
    // search for the end is bounded by the array's size. This holds only while the field is an
    // array: sizeof a pointer would give the wrong bound.
    edtReqRtName->setText(route != nullptr ? QString::fromLatin1(route->name, qsizetype(strnlen(route->name, sizeof route->name)))
                                           : QString());
    // Called directly because ApplySettings sets the priority with signals blocked, so the tabs
    // may not match it yet. Any priority but the first also moves the view from the loading tab to
    // the optimizer tab.
    cmbReqPriorityChange();
    RefreshPendingRequests();
    if (!isVisible()) show();
}

void TSWRoutingDlg::RefreshPendingRequests()
{
    // The folder is looked up again on each call. The time comes from the file system's clock
    // because file times cannot be compared directly with those of another clock.
    const std::string text = PendingRequestsText(PendingRoutingRequests(m_voduduFolder), std::filesystem::file_time_type::clock::now());
    lblReqPending->setText(QString::fromStdString(text));
    lblReqPending->setVisible(!text.empty());
}

// Fits the tabs to the priority: 0 leaves only the loading conditions, 1 to 3 add the optimizer
// settings, and 4 adds the costs as well. The arrival fields show for 1 and 4 only.
void TSWRoutingDlg::cmbReqPriorityChange()
{
    const int choice = cmbReqPriority->currentIndex();
    const int opt = PageControlReqSet->indexOf(TabReqOptSettings);
    const int costs = PageControlReqSet->indexOf(TabReqCosts);
    // With nothing chosen the index is -1, and the tabs stay as they were.
    if (choice >= 0 && choice <= 4) {
        PageControlReqSet->setTabVisible(opt, choice != 0);
        PageControlReqSet->setTabVisible(costs, choice == 4);
        // For choice 0 the tab holding the arrival fields is hidden as a whole, so they are left
        // alone.
        if (choice != 0) {
            const bool arrival = choice == 1 || choice == 4;
            for (QWidget* w : {static_cast<QWidget*>(lblReqArrive), static_cast<QWidget*>(dtpReqArriveDate),
                               static_cast<QWidget*>(dtpReqArriveTime)})
                w->setVisible(arrival);
        }
    }
    // Done after the visibility is set, because choice 0 has just hidden the optimizer tab and
    // needs another one in front.
    PageControlReqSet->setCurrentWidget(choice == 0 ? TabReqLoadCond : TabReqOptSettings);
}

void TSWRoutingDlg::udReqMaxWavesClick() { edtReqMaxWaves->setText(latin1(tenths(udReqMaxWaves->position(), 0.5, "m"))); }
// Position 125 becomes "12.5 kn".
void TSWRoutingDlg::udReqSpeedMinClick() { edtReqSpeedMin->setText(latin1(tenths(udReqSpeedMin->position(), 0.1, "kn"))); }
void TSWRoutingDlg::udReqSpeedMaxClick() { edtReqSpeedMax->setText(latin1(tenths(udReqSpeedMax->position(), 0.1, "kn"))); }

// Gathers the window's state and hands it to the free function of the same name, which gets two
// callbacks: one to show a message, one to hide the window.
void TSWRoutingDlg::btnReqSendClick()
{
    RoutingRequestContext context;
    context.windowShown = isVisible();
    context.requestPageActive = IsRequestPageActive();
    context.voduduFolder = m_voduduFolder;
    context.demoMode = m_demoMode;
    context.demoAnswersFolder = DemoAnswersFolder();
    context.now = m_host != nullptr ? m_host->Now() : 0.0;
    // Stands in when there is no host or no current route, since the function takes a route and
    // not a pointer. Being static and empty, it is zero throughout.
    static const R_typ kNoRoute{};
    const R_typ* route = m_host != nullptr ? m_host->CurrentRoute() : nullptr;
    // The namespace is needed: the bare name would find this member function, which takes no
    // arguments.
    orveld::btnReqSendClick(
        RequestPage(), route != nullptr ? *route : kNoRoute, context,
        [this](const std::string& a, const std::string& b, int s) { ShowInfoMessage(a, b, s); }, [this] { hide(); });
    // Runs after the call whatever its outcome, so that the label reflects the folder as it is
    // now.
    RefreshPendingRequests();
}

// Only hides the window. The entries stay in their fields until ApplySettings or ShowRequestPage
// writes over them.
void TSWRoutingDlg::btnReqCancelClick() { hide(); }

}  // namespace orveld
