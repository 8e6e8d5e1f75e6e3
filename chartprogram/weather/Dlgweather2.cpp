/*
 * Builds the weather window from code and turns its clicks into calls on the weather manager,
 * which the host hands out and which may be null. The time controls, the visibility buttons and
 * the alarm editor follow one pattern: read the widgets, let a free function apply the rules,
 * write the result back and pass it to the manager. Writing back must not set off the handlers
 * again, so signal blockers or the flags visibilityUpdating and timeControlUpdating surround it.
 * RefreshWindow brings the window to its start state on showing and after a load. In the alarm
 * editor, row i of a list stands for element i of the model's vector.
 */
#include "chartprogram/weather/Dlgweather2.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/UiColours.h"
#include "platform/weather/WeatherRenderer.h"

#include "chartprogram/weather/RouteDepartures.h"
#include "chartprogram/weather/WeatherAlarmEditor.h"
#include "chartprogram/weather/WeatherGraphPage.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherTimeControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QEvent>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {

// Day 0 of the day-count times used throughout: whole days since this date, with the time of day
// as the fraction. Day 1 is 1899-12-31 and day 25569 is 1970-01-01.
const QDate kDateBase(1899, 12, 30);

// floor drops the time of day: 45000.75 gives day 45000, which is 2023-03-15. Unlike a plain cast
// it also rounds negative values down, so -0.25 belongs to the day before the base date.
QDate dateOf(double value) { return kDateBase.addDays(static_cast<qint64>(std::floor(value))); }
double dayOf(const QDate& d) { return static_cast<double>(kDateBase.daysTo(d)); }
QTime timeOf(double fraction)
{
    // Rounding to whole milliseconds can reach a full day: 0.9999999999 becomes 86400000, which
    // addMSecs would wrap round to 00:00. The clamp holds it at 23:59:59.999 instead. A normal
    // value such as 0.75 gives 64800000, which is 18:00.
    const int ms = std::clamp(static_cast<int>(std::llround(fraction * 86400000.0)), 0, 86399999);
    return QTime(0, 0).addMSecs(ms);
}
// The inverse of timeOf. The result stays below 1, so adding it to dayOf of a date cannot spill
// into the next day.
double fractionOf(const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; }
QString q(const std::string& s) { return QString::fromStdString(s); }

// A legend picture (drawn for the day: black on white) in the colours of the scheme. At dusk and at night its
// white and black, and the greys of their smoothed edges, become the window's background and text colours,
// and its colours are dimmed as the layer's on the chart are, so that legend and chart still agree.
QImage legendForScheme(QImage picture, int scheme, const QColor& back, const QColor& text)
{
    // Scheme 0 and below is the day scheme, for which the picture is already drawn, so it goes
    // back untouched.
    if (scheme <= 0) return picture;
    const double bright = weather::paletteBrightness(scheme == 1 ? 3 : 4);
    // The loop reads each scan line as an array of QRgb, which holds only for a format with 32-bit
    // pixels, so the conversion must come first. The picture came in by value, so the caller's
    // image keeps its pixels.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // A pixel counts as grey when its channels lie within 8 of each other: (120, 125, 128)
            // has a spread of 8 and is mixed, (120, 125, 130) has a spread of 10 and is scaled as
            // a colour. The tolerance lets slightly tinted edge pixels follow the text and
            // background.
            if (std::max({r, g, b}) - std::min({r, g, b}) <= 8) {
                const double f = (r + g + b) / (3.0 * 255.0);   // 1 white .. 0 black
                // Linear mix between the two scheme colours: white (f = 1) gives the background,
                // black (f = 0) the text colour. With a background channel of 20, a text channel
                // of 220 and f = 0.5 the result is 120, so smoothed letter edges stay smooth when
                // light and dark change places.
                const auto mix = [f](int paper, int ink) { return static_cast<int>(std::lround(ink + (paper - ink) * f)); };
                line[x] = qRgb(mix(back.red(), text.red()), mix(back.green(), text.green()), mix(back.blue(), text.blue()));
            } else {
                // The three channels are multiplied by the same factor, which darkens the colour
                // and keeps its hue.
                line[x] = qRgb(static_cast<int>(r * bright), static_cast<int>(g * bright), static_cast<int>(b * bright));
            }
        }
    }
    return picture;
}

// Hands the widget back with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A checkable button flips its state before clicked is emitted, so the click handlers read
// isChecked() as the new state. setChecked() from code emits no clicked; where code wants the
// handler's effect too, it has to call the handler itself.
QToolButton* toggle(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* panel(QWidget* parent, const char* name) { return named(new QWidget(parent), name); }

}  // namespace

// Builds the whole widget tree, then connects it and leaves the window closed to its compact size.
// m_host is never null: without a host it points to the member m_noHost, so the rest of the class
// calls it unchecked.
TWeatherDlg2::TWeatherDlg2(WeatherWindowHost* host, QWidget* parent) : QWidget(parent), m_host(host ? host : &m_noHost)
{
    setWindowTitle(QStringLiteral("Weather"));
    // With the Tool flag the widget is a window of its own even when it has a parent. The
    // positions given to move() are therefore screen positions.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The form's condensed display face is not on Debian; DejaVu Sans Condensed at the same pixel height.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(19);
    setFont(f);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // ---- left part -------------------------------------------------------------------------------------------
    PageControlLeft = named(new QStackedWidget(this), "PageControlLeft");
    // The left part keeps this width at all times. Opening a page widens the window, and the added
    // width goes to PageControlClient alone.
    PageControlLeft->setFixedWidth(kWeatherCompactWidth);
    outer->addWidget(PageControlLeft);
    TabSheetLeftMain = panel(PageControlLeft, "TabSheetLeftMain");
    TabSheetMessage = panel(PageControlLeft, "TabSheetMessage");
    PageControlLeft->addWidget(TabSheetLeftMain);
    PageControlLeft->addWidget(TabSheetMessage);
    auto* leftMain = new QVBoxLayout(TabSheetLeftMain);
    leftMain->setContentsMargins(4, 4, 4, 4);
    leftMain->setSpacing(3);

    PanelTimeControl = panel(TabSheetLeftMain, "PanelTimeControl");
    auto* timeRows = new QVBoxLayout(PanelTimeControl);
    timeRows->setContentsMargins(0, 0, 0, 0);
    timeRows->setSpacing(1);
    auto* stepRow = new QHBoxLayout;
    // The glyphs lie outside Latin-1 and need fromUtf8; the hints are plain ASCII.
    auto step = [&](const char* name, const char* glyph, const char* hint) {
        auto* b = named(new QToolButton(PanelTimeControl), name);
        b->setText(QString::fromUtf8(glyph));
        b->setToolTip(QString::fromLatin1(hint));
        return b;
    };
    WbtnTimeStepPrevDay = step("WbtnTimeStepPrevDay", "\u25C0\u25C0", "Back 1 Day");
    WbtnTimeStepPrev = step("WbtnTimeStepPrev", "\u25C0", "Back 3 Hours");
    WdtpDate = named(new QDateEdit(PanelTimeControl), "WdtpDate");
    WdtpDate->setCalendarPopup(true);
    WdtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    WdtpTime = named(new QTimeEdit(PanelTimeControl), "WdtpTime");
    WdtpTime->setDisplayFormat(QStringLiteral("HH:mm"));
    WbtnTimeNow = named(new QPushButton(QStringLiteral("Now"), PanelTimeControl), "WbtnTimeNow");
    WbtnTimeStepNext = step("WbtnTimeStepNext", "\u25B6", "Forward 3 Hours");
    WbtnTimeStepNextDay = step("WbtnTimeStepNextDay", "\u25B6\u25B6", "Forwards 1 Day");
    // The list type is spelled out because the widgets have different classes, from which no
    // common element type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{WbtnTimeStepPrevDay, WbtnTimeStepPrev, WdtpDate, WdtpTime, WbtnTimeNow,
                                                     WbtnTimeStepNext, WbtnTimeStepNextDay})
        stepRow->addWidget(w);
    timeRows->addLayout(stepRow);
    WtbTime = named(new QSlider(Qt::Horizontal, PanelTimeControl), "WtbTime");
    WtbTime->setTickPosition(QSlider::NoTicks);
    WtbTime->setPageStep(6);
    WtbTime->setSingleStep(1);
    // A starting range until weather data is there; RefreshTimeControl then sets the maximum from
    // the data's time window.
    WtbTime->setMaximum(240);
    timeRows->addWidget(WtbTime);
    auto* labelRow = new QHBoxLayout;
    WlblStartTime = named(new QLabel(PanelTimeControl), "WlblStartTime");
    WlblEndTime = named(new QLabel(PanelTimeControl), "WlblEndTime");
    WlblEndTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelRow->addWidget(WlblStartTime);
    labelRow->addStretch();
    labelRow->addWidget(WlblEndTime);
    timeRows->addLayout(labelRow);
    leftMain->addWidget(PanelTimeControl);

    PageControlVisibility = named(new QStackedWidget(TabSheetLeftMain), "PageControlVisibility");
    TabSheetVisEasy = panel(PageControlVisibility, "TabSheetVisEasy");
    TabSheetVisCustom = panel(PageControlVisibility, "TabSheetVisCustom");
    PageControlVisibility->addWidget(TabSheetVisEasy);
    PageControlVisibility->addWidget(TabSheetVisCustom);
    leftMain->addWidget(PageControlVisibility, 1);

    auto* easy = new QVBoxLayout(TabSheetVisEasy);
    easy->setContentsMargins(0, 0, 0, 0);
    auto* easyGrid = new QGridLayout;
    // The order must match the EasyButton enumerators, since the loop index is cast to EasyButton
    // and also indexes easyButtons and the EasyButtons state array. Changing the order here alone
    // would make a button switch another button's parameters.
    const std::array<std::pair<const char*, const char*>, kEasyCount> easyNames = {{{"sbtEasyPres", "Pressure"},
                                                                                      {"sbtEasyWind", "Wind"},
                                                                                      {"sbtEasyAlarms", "Alarms"},
                                                                                      {"sbtEasyCyclones", "Cyclones"},
                                                                                      {"sbtEasyWaves", "Waves"},
                                                                                      {"sbtEasyTemp", "Temp."},
                                                                                      {"sbtEasyClouds", "Clouds"},
                                                                                      {"sbtEasyRain", "Rain/Snow"}}};
    for (int i = 0; i < kEasyCount; ++i) {
        QToolButton* b = toggle(TabSheetVisEasy, easyNames[std::size_t(i)].first, QString::fromLatin1(easyNames[std::size_t(i)].second));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        easyButtons[std::size_t(i)] = b;
        // Four buttons to a row: index 5 ("Temp.") lands in row 5 / 4 = 1, column 5 % 4 = 1.
        easyGrid->addWidget(b, i / 4, i % 4);
        connect(b, &QToolButton::clicked, this, [this, i] { EasyClick(static_cast<EasyButton>(i)); });
    }
    easy->addLayout(easyGrid, 1);

    pnlRouteTime = panel(TabSheetVisEasy, "pnlRouteTime");
    auto* routeRow = new QHBoxLayout(pnlRouteTime);
    routeRow->setContentsMargins(0, 0, 0, 0);
    lblRoute1Time = named(new QLabel(QStringLiteral("Depart Rt.1"), pnlRouteTime), "lblRoute1Time");
    dtpRoute1Date = named(new QDateEdit(pnlRouteTime), "dtpRoute1Date");
    dtpRoute1Time = named(new QTimeEdit(pnlRouteTime), "dtpRoute1Time");
    lblRoute2Time = named(new QLabel(QStringLiteral("Rt.2"), pnlRouteTime), "lblRoute2Time");
    dtpRoute2Date = named(new QDateEdit(pnlRouteTime), "dtpRoute2Date");
    dtpRoute2Time = named(new QTimeEdit(pnlRouteTime), "dtpRoute2Time");
    for (QDateEdit* d : {dtpRoute1Date, dtpRoute2Date}) d->setDisplayFormat(QStringLiteral("MM-dd"));
    for (QTimeEdit* t : {dtpRoute1Time, dtpRoute2Time}) t->setDisplayFormat(QStringLiteral("HH:mm"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblRoute1Time, dtpRoute1Date, dtpRoute1Time, lblRoute2Time, dtpRoute2Date, dtpRoute2Time})
        routeRow->addWidget(w);
    pnlRouteTime->hide();
    easy->addWidget(pnlRouteTime);
    // dateChanged and timeChanged are emitted for changes made by code as well as by the user.
    // UpdateRouteDepartureTimes therefore blocks these four editors while it fills them.
    for (QDateEdit* d : {dtpRoute1Date, dtpRoute2Date})
        connect(d, &QDateEdit::dateChanged, this, [this, d] { dtpRouteChange(d); });
    for (QTimeEdit* t : {dtpRoute1Time, dtpRoute2Time})
        connect(t, &QTimeEdit::timeChanged, this, [this, t] { dtpRouteChange(t); });

    auto* custom = new QGridLayout(TabSheetVisCustom);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setVerticalSpacing(1);
    auto customCombo = [&](const char* name, const char* labelName, const char* label, int row, int col) {
        custom->addWidget(named(new QLabel(QString::fromLatin1(label), TabSheetVisCustom), labelName), row, col);
        auto* c = named(new QComboBox(TabSheetVisCustom), name);
        custom->addWidget(c, row + 1, col);
        return c;
    };
    cmbCustomArea = customCombo("cmbCustomArea", "lblCustomArea", "Area Fill", 0, 0);
    cmbCustomValues = customCombo("cmbCustomValues", "lblCustomValues", "Values", 0, 1);
    cmbCustomLines1 = customCombo("cmbCustomLines1", "lblCustomLines1", "Lines 1", 2, 0);
    cmbCustomLines2 = customCombo("cmbCustomLines2", "lblCustomLines2", "Lines 2", 2, 1);
    chbCustomAlarms = named(new QCheckBox(QStringLiteral("Alarms"), TabSheetVisCustom), "chbCustomAlarms");
    chbCustomCyclones = named(new QCheckBox(QStringLiteral("Cyclones"), TabSheetVisCustom), "chbCustomCyclones");
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(named(new QLabel(QStringLiteral("Arrows:"), TabSheetVisCustom), "lblCustomArrows"));
    chbCustomWind = named(new QCheckBox(QStringLiteral("Wind"), TabSheetVisCustom), "chbCustomWind");
    chbCustomTotalWaves = named(new QCheckBox(QStringLiteral("Waves"), TabSheetVisCustom), "chbCustomTotalWaves");
    chbCustomSwell = named(new QCheckBox(QStringLiteral("Swell"), TabSheetVisCustom), "chbCustomSwell");
    for (QCheckBox* c : {chbCustomWind, chbCustomTotalWaves, chbCustomSwell}) arrows->addWidget(c);
    custom->addLayout(arrows, 4, 0, 1, 2);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chbCustomAlarms);
    checks->addWidget(chbCustomCyclones);
    custom->addLayout(checks, 5, 0, 1, 2);
    // currentIndexChanged also fires while code fills a combo, so the handlers return while
    // visibilityUpdating is set. The check boxes below use clicked, which setChecked() does not
    // emit.
    for (QComboBox* c : {cmbCustomArea, cmbCustomLines1, cmbCustomLines2})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { CustomChange(); });
    // The values combo has a handler of its own because a change there can also alter the state of
    // the three arrow boxes.
    connect(cmbCustomValues, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cmbCustomValuesChange(); });
    for (QCheckBox* c : {chbCustomAlarms, chbCustomCyclones, chbCustomWind, chbCustomTotalWaves, chbCustomSwell})
        connect(c, &QCheckBox::clicked, this, [this] { CustomChange(); });

    PanelOptions = panel(TabSheetLeftMain, "PanelOptions");
    auto* options = new QHBoxLayout(PanelOptions);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(2);
    btnViewMode = named(new QPushButton(QStringLiteral("Custom"), PanelOptions), "btnViewMode");
    lblCursorInfo = named(new QLabel(QStringLiteral("Cursor Info"), PanelOptions), "lblCursorInfo");
    cmbCursorInfo = named(new QComboBox(PanelOptions), "cmbCursorInfo");
    // The items are added and the choice is made before the combo is connected further down, so
    // neither runs the handler that stores cursorReadoutMode. The item index is what gets stored,
    // so the order of the names has to follow CursorReadoutMode.
    for (const std::string& name : CursorReadoutModeNames()) cmbCursorInfo->addItem(QString::fromStdString(name));
    cmbCursorInfo->setCurrentIndex(static_cast<int>(CursorReadoutMode::Cyclone));
    sbtLegend = toggle(PanelOptions, "sbtLegend", QStringLiteral("?"));
    sbtData = toggle(PanelOptions, "sbtData", QStringLiteral("Data"));
    sbtUnits = toggle(PanelOptions, "sbtUnits", QStringLiteral("Units"));
    sbtTimeline = toggle(PanelOptions, "sbtTimeline", QStringLiteral("Timeline"));
    sbtAlarms = toggle(PanelOptions, "sbtAlarms", QStringLiteral("Alarms"));
    for (QWidget* w : std::initializer_list<QWidget*>{btnViewMode, lblCursorInfo, cmbCursorInfo, sbtLegend, sbtData, sbtUnits, sbtTimeline, sbtAlarms})
        options->addWidget(w);
    leftMain->addWidget(PanelOptions);
    // The bar's eight controls share the compact width: a smaller face than the rest, and none narrower than
    // its text (the caption and the read-out choices were cut to "Cursor inf" and "Cycl").
    QFont optionsFont = font();
    optionsFont.setPixelSize(13);
    PanelOptions->setFont(optionsFont);
    cmbCursorInfo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QWidget* w : std::initializer_list<QWidget*>{btnViewMode, lblCursorInfo, cmbCursorInfo, sbtLegend, sbtData, sbtUnits, sbtTimeline, sbtAlarms})
        w->setSizePolicy(QSizePolicy::Minimum, w->sizePolicy().verticalPolicy());

    auto* message = new QVBoxLayout(TabSheetMessage);
    PanelMessage = panel(TabSheetMessage, "PanelMessage");
    auto* messageLayout = new QVBoxLayout(PanelMessage);
    StaticTextMessage = named(new QLabel(PanelMessage), "StaticTextMessage");
    StaticTextMessage->setAlignment(Qt::AlignCenter);
    StaticTextMessage->setWordWrap(true);
    messageLayout->addWidget(StaticTextMessage);
    message->addWidget(PanelMessage, 1);
    PanelMessageButtons = panel(TabSheetMessage, "PanelMessageButtons");
    auto* messageButtons = new QHBoxLayout(PanelMessageButtons);
    btnMessageOk = named(new QPushButton(QStringLiteral("OK"), PanelMessageButtons), "btnMessageOk");
    messageButtons->addStretch();
    messageButtons->addWidget(btnMessageOk);
    messageButtons->addStretch();
    message->addWidget(PanelMessageButtons);

    // ---- right part ------------------------------------------------------------------------------------------
    PageControlClient = named(new QStackedWidget(this), "PageControlClient");
    // The page takes the width the window gives it; it never pushes into the left part.
    PageControlClient->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QFont pageFont = font();
    pageFont.setPixelSize(15);
    PageControlClient->setFont(pageFont);
    outer->addWidget(PageControlClient, 1);
    TabSheetLegend = panel(PageControlClient, "TabSheetLegend");
    TabSheetUnits = panel(PageControlClient, "TabSheetUnits");
    TabSheetAlarms = panel(PageControlClient, "TabSheetAlarms");
    TabSheetGraph = panel(PageControlClient, "TabSheetGraph");
    TabSheetData = panel(PageControlClient, "TabSheetData");
    for (QWidget* w : {TabSheetLegend, TabSheetUnits, TabSheetAlarms, TabSheetGraph, TabSheetData}) PageControlClient->addWidget(w);
    PageControlData = named(new QStackedWidget(TabSheetData), "PageControlData");
    for (const char* name : {"TabDataLoad", "TabDataSetupReq", "TabDataConfig", "TabDataReqActive", "TabDataDetails", "TabDataSubscription",
                             "TabDataSaveReq", "TabDataLoadResponse", "TabDataReqComplete"})
        PageControlData->addWidget(panel(PageControlData, name));
    (new QVBoxLayout(TabSheetData))->addWidget(PageControlData);
    buildGraphPage();
    buildFileListPage();
    buildDetailsPage();
    buildDownloadPages();

    auto* legend = new QVBoxLayout(TabSheetLegend);
    auto* legendTop = panel(TabSheetLegend, "PanelLegendTop");
    auto* legendTopRow = new QHBoxLayout(legendTop);
    legendTopRow->setContentsMargins(0, 0, 0, 0);
    cmbLegend = named(new QComboBox(legendTop), "cmbLegend");
    // As wide as its longest entry ("Ice Consentr.", "Temperature" were cut).
    cmbLegend->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    legendTopRow->addWidget(cmbLegend);
    legendTopRow->addStretch();
    legend->addWidget(legendTop);
    auto* legendClient = panel(TabSheetLegend, "PanelLegendClient");
    ImageLegend = named(new QLabel(legendClient), "ImageLegend");
    ImageLegend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(legendClient))->addWidget(ImageLegend);
    legend->addWidget(legendClient, 1);
    connect(cmbLegend, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cmbLegendChange(); });

    auto* units = new QGridLayout(TabSheetUnits);
    const auto& rows = WeatherUnitRows();
    // One label and one combo are made per unit row, in row order. The index i therefore fits
    // WeatherUnitRows(), unitLabels and unitCombos alike, and UnitChange relies on that.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WeatherUnitRow& r = rows[i];
        // The label's object name is the combo's name with its first five characters replaced by
        // "WUlbl".
        const std::string labelName = "WUlbl" + std::string(r.control.substr(5));
        auto* label = new QLabel(q(std::string(r.label)), TabSheetUnits);
        label->setObjectName(q(labelName));
        auto* combo = new QComboBox(TabSheetUnits);
        combo->setObjectName(q(std::string(r.control)));
        for (const auto& [name, code] : r.items) combo->addItem(q(std::string(name)), code);
        unitLabels.push_back(label);
        unitCombos.push_back(combo);
        units->addWidget(label, static_cast<int>(i), 0);
        units->addWidget(combo, static_cast<int>(i), 1);
        // activated reports choices by the user only. OpenUnitsPage can therefore select the
        // current units without writing them back to the manager.
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, i] { UnitChange(static_cast<int>(i)); });
    }
    WUchbWindKnots = named(new QCheckBox(QStringLiteral("Detailed Wind Arrows (Knots)"), TabSheetUnits), "WUchbWindKnots");
    units->addWidget(WUchbWindKnots, static_cast<int>(rows.size()), 0, 1, 2);
    units->setVerticalSpacing(1);
    connect(WUchbWindKnots, &QCheckBox::clicked, this, [this] { WUchbWindKnotsClick(); });

    auto* alarms = new QHBoxLayout(TabSheetAlarms);
    auto* setsColumn = new QVBoxLayout;
    setsColumn->addWidget(named(new QLabel(QStringLiteral("Alarm Conditions"), TabSheetAlarms), "LabelAlarmsTitle"));
    WAclbSets = named(new QListWidget(TabSheetAlarms), "WAclbSets");
    setsColumn->addWidget(WAclbSets, 1);
    auto* setButtons = new QHBoxLayout;
    WAsbtAddSet = toggle(TabSheetAlarms, "WAsbtAddSet", QStringLiteral("Add"));
    WAsbtEditSet = toggle(TabSheetAlarms, "WAsbtEditSet", QStringLiteral("Edit"));
    WAbtnDeleteSet = named(new QPushButton(QStringLiteral("Delete"), TabSheetAlarms), "WAbtnDeleteSet");
    // Editing and deleting need a chosen set, so both buttons stay off until WAclbSetsClick finds
    // a current row.
    WAsbtEditSet->setEnabled(false);
    WAbtnDeleteSet->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{WAsbtAddSet, WAsbtEditSet, WAbtnDeleteSet}) setButtons->addWidget(w);
    setsColumn->addLayout(setButtons);
    WApnlBottom = panel(TabSheetAlarms, "WApnlBottom");
    auto* condRows = new QVBoxLayout(WApnlBottom);
    condRows->setContentsMargins(0, 0, 0, 0);
    condRows->setSpacing(1);
    auto* condTop = new QHBoxLayout;
    auto* cond = new QHBoxLayout;
    condRows->addLayout(condTop);
    condRows->addLayout(cond);
    WAchbCondAllParams = named(new QCheckBox(QStringLiteral("Allow Missing"), WApnlBottom), "WAchbCondAllParams");
    WAcmbCondParam = named(new QComboBox(WApnlBottom), "WAcmbCondParam");
    WArbtCondAbove = named(new QRadioButton(QStringLiteral("Above"), WApnlBottom), "WArbtCondAbove");
    WArbtCondBelow = named(new QRadioButton(QStringLiteral("Below"), WApnlBottom), "WArbtCondBelow");
    WAedtCondValue = named(new QLineEdit(WApnlBottom), "WAedtCondValue");
    WAedtCondValue->setMaximumWidth(70);
    WAcmbCondUnit = named(new QComboBox(WApnlBottom), "WAcmbCondUnit");
    WAlblCondUnit = named(new QLabel(WApnlBottom), "WAlblCondUnit");
    WAbtnCondOk = named(new QPushButton(QStringLiteral("Set"), WApnlBottom), "WAbtnCondOk");
    condTop->addWidget(WAchbCondAllParams);
    condTop->addWidget(WAcmbCondParam, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{WArbtCondAbove, WArbtCondBelow, WAedtCondValue, WAcmbCondUnit, WAlblCondUnit, WAbtnCondOk})
        cond->addWidget(w);
    WApnlBottom->hide();
    setsColumn->addWidget(WApnlBottom);
    alarms->addLayout(setsColumn, 1);
    WApnlRight = panel(TabSheetAlarms, "WApnlRight");
    WApnlRight->setFixedWidth(244);
    auto* right = new QVBoxLayout(WApnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    WAlstTerms = named(new QListWidget(WApnlRight), "WAlstTerms");
    right->addWidget(WAlstTerms, 1);
    auto* termButtons = new QHBoxLayout;
    WAsbtAddTerm = toggle(WApnlRight, "WAsbtAddTerm", QStringLiteral("Add"));
    WAsbtEditTerm = toggle(WApnlRight, "WAsbtEditTerm", QStringLiteral("Edit"));
    WAbtnDeleteTerm = named(new QPushButton(QStringLiteral("Delete"), WApnlRight), "WAbtnDeleteTerm");
    WAsbtEditTerm->setEnabled(false);
    WAbtnDeleteTerm->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{WAsbtAddTerm, WAsbtEditTerm, WAbtnDeleteTerm}) termButtons->addWidget(w);
    right->addLayout(termButtons);
    WApnlRight->hide();
    alarms->addWidget(WApnlRight);

    connect(WAsbtAddSet, &QToolButton::clicked, this, [this] { WAsbtAddSetClick(); });
    connect(WAsbtEditSet, &QToolButton::clicked, this, [this] { WAsbtEditSetClick(); });
    connect(WAbtnDeleteSet, &QPushButton::clicked, this, [this] { WAbtnDeleteSetClick(); });
    connect(WAclbSets, &QListWidget::itemClicked, this, [this] { WAclbSetsClick(); });
    // A double click presses the Edit button (and runs its handler) when it is enabled and up.
    const auto pressEdit = [](QToolButton* edit, auto handler) {
        if (edit->isEnabled() && !edit->isChecked()) {
            edit->setChecked(true);
            handler();
        }
    };
    connect(WAclbSets, &QListWidget::itemDoubleClicked, this, [this, pressEdit] { pressEdit(WAsbtEditSet, [this] { WAsbtEditSetClick(); }); });
    // itemChanged is emitted for a new text or new flags as well as for a tick. Code that touches
    // the items of WAclbSets therefore blocks the list's signals first, or WAclbSetsClickCheck
    // would run in the middle of the change.
    connect(WAclbSets, &QListWidget::itemChanged, this, [this] { WAclbSetsClickCheck(); });
    connect(WAsbtAddTerm, &QToolButton::clicked, this, [this] { WAsbtAddTermClick(); });
    connect(WAsbtEditTerm, &QToolButton::clicked, this, [this] { WAsbtEditTermClick(); });
    connect(WAbtnDeleteTerm, &QPushButton::clicked, this, [this] { WAbtnDeleteTermClick(); });
    connect(WAlstTerms, &QListWidget::itemClicked, this, [this] { WAlstTermsClick(); });
    connect(WAlstTerms, &QListWidget::itemDoubleClicked, this, [this, pressEdit] { pressEdit(WAsbtEditTerm, [this] { WAsbtEditTermClick(); }); });
    connect(WAchbCondAllParams, &QCheckBox::clicked, this, [this] { WAchbCondAllParamsClick(); });
    connect(WAcmbCondParam, qOverload<int>(&QComboBox::activated), this, [this] { WAcmbCondParamChange(); });
    // The Set button is judged again after a change to any input of the condition. textChanged
    // also fires when code fills or clears the value, which merely repeats the check.
    connect(WArbtCondAbove, &QRadioButton::clicked, this, [this] { UpdateConditionOkButton(); });
    connect(WArbtCondBelow, &QRadioButton::clicked, this, [this] { UpdateConditionOkButton(); });
    connect(WAedtCondValue, &QLineEdit::textChanged, this, [this] { UpdateConditionOkButton(); });
    connect(WAcmbCondUnit, qOverload<int>(&QComboBox::activated), this, [this] { UpdateConditionOkButton(); });
    connect(WAbtnCondOk, &QPushButton::clicked, this, [this] { WAbtnCondOkClick(); });

    // ---- the frame's handlers ----------------------------------------------------------------------------
    connect(btnMessageOk, &QPushButton::clicked, this, [this] { btnMessageOkClick(); });
    connect(btnViewMode, &QPushButton::clicked, this, [this] { btnViewModeClick(); });
    connect(cmbCursorInfo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { cursorReadoutMode = i; });
    connect(sbtLegend, &QToolButton::clicked, this, [this] { sbtLegendClick(); });
    connect(sbtUnits, &QToolButton::clicked, this, [this] { sbtUnitsClick(); });
    connect(sbtAlarms, &QToolButton::clicked, this, [this] { sbtAlarmsClick(); });
    connect(sbtTimeline, &QToolButton::clicked, this, [this] { sbtTimelineClick(); });
    connect(sbtData, &QToolButton::clicked, this, [this] { sbtDataClick(); });
    connect(WbtnTimeStepPrevDay, &QToolButton::clicked, this, [this] { WbtnTimeStepPrevDayClick(); });
    connect(WbtnTimeStepPrev, &QToolButton::clicked, this, [this] { WbtnTimeStepPrevClick(); });
    connect(WbtnTimeStepNext, &QToolButton::clicked, this, [this] { WbtnTimeStepNextClick(); });
    connect(WbtnTimeStepNextDay, &QToolButton::clicked, this, [this] { WbtnTimeStepNextDayClick(); });
    connect(WbtnTimeNow, &QPushButton::clicked, this, [this] { WbtnTimeNowClick(); });
    // These three signals also fire when code moves the widgets. The pickers are protected by
    // signal blockers in setPickers, the slider by timeControlUpdating.
    connect(WdtpDate, &QDateEdit::dateChanged, this, [this] { WdtpDateChange(); });
    connect(WdtpTime, &QTimeEdit::timeChanged, this, [this] { WdtpTimeChange(); });
    connect(WtbTime, &QSlider::valueChanged, this, [this] { WtbTimeChange(); });

    PageControlClient->setCurrentWidget(TabSheetUnits);
    PageControlClient->hide();
    setWindowSize(WeatherPageSize(WeatherPage::None, m_host->Layout()));
    // A scheme change: the legend picture shown and the coloured read-outs in the new colours.
    FollowColourScheme(this, [this] {
        // The picture is loaded from its file again instead of being recoloured on screen, because
        // a recoloured picture has lost its original white, black and brightness. With the legend
        // page closed nothing is done: opening the page loads a picture in the scheme then in
        // force.
        if (m_legendShown && sbtLegend->isChecked()) ShowLegendImage(m_legendShown->first, m_legendShown->second);
        colourWarningLabels();
    });
}

TWeatherDlg2::~TWeatherDlg2() = default;

// A null host is replaced by m_noHost, as in the constructor, which keeps m_host usable without a
// check.
void TWeatherDlg2::SetHost(WeatherWindowHost* host) { m_host = host ? host : &m_noHost; }

WeatherManager2* TWeatherDlg2::manager() const { return m_host->Manager(); }
// Initialised and loaded are separate states, and both tests are false without a manager. Unit
// settings need an initialised manager; the time controls need both.
bool TWeatherDlg2::managerReady() const
{
    const WeatherManager2* m = manager();
    return m != nullptr && m->IsInitialized();
}
bool TWeatherDlg2::dataLoaded() const
{
    const WeatherManager2* m = manager();
    return m != nullptr && m->IsDataLoaded();
}

// ---- frame ------------------------------------------------------------------------------------------------------

void TWeatherDlg2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. FormShow would then reset the open page and the view, so it runs only when the
    // program itself shows the window.
    if (!event->spontaneous()) FormShow();
}

void TWeatherDlg2::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // As with showing: minimising sends a spontaneous event and must not take the overlay off the
    // chart.
    if (!event->spontaneous()) FormHide();
}

void TWeatherDlg2::setWindowSize(WeatherSize size)
{
    // The right part is visible exactly when the window is wider than the compact width, so the
    // size alone opens and closes it. The position comes after the new size because the top edge
    // is computed from the frame's height.
    PageControlClient->setVisible(size.width > kWeatherCompactWidth);
    setFixedSize(size.width, size.height);
    placeOnBottomEdge();
}

// move() places the frame: its height, not the client area's, ends on the edge (a title bar would push it past).
void TWeatherDlg2::placeOnBottomEdge() { move(x(), WeatherWindowTop(m_host->Layout(), frameGeometry().height())); }

void TWeatherDlg2::focusTrackBar()
{
    // With the focus on the slider the arrow keys step the time. A disabled or hidden slider
    // cannot take the focus.
    if (WtbTime->isEnabled() && WtbTime->isVisible()) WtbTime->setFocus();
}

void TWeatherDlg2::FormShow()
{
    m_host->HideRoutingWindow();
    if (WtbTime->isVisible()) {
        WtbTime->setFocus();
        WtbTime->update();
    }
    RefreshWindow();
}

// Puts the window into its start state: no page open, easy view, main page on the left. It then
// stops at the first obstacle. A manager that is not initialised leaves a status text and nothing
// else; missing data leaves a message and disabled controls; with data the controls are filled,
// pending notices are shown and the overlay is switched on if it was off. The first part runs
// without a manager, so m must not be used before managerReady().
void TWeatherDlg2::RefreshWindow()
{
    WeatherWindowLayout layout = m_host->Layout();
    setWindowSize(WeatherPageSize(WeatherPage::None, layout));
    graphPageOpen = false;
    if (m_host->MainWindowExists()) {
        m_host->RequestOverlayRedraw();
        m_host->ClearDepartureLink();
    }
    pnlRouteTime->hide();
    // Uses the frame's size, which depends on setWindowSize above. That call sets only the top
    // edge and keeps x, so the left edge is set here.
    move(WeatherWindowLeft(layout, frameGeometry().width()), WeatherWindowTop(layout, frameGeometry().height()));
    PageControlLeft->show();

    PageControlClient->setCurrentWidget(TabSheetUnits);
    // With nullptr no button is kept, so OpenPage() reports None from here on.
    releasePageButtonsExcept(nullptr);
    ShowMainPage();
    PageControlVisibility->setCurrentWidget(TabSheetVisEasy);
    m_customView = false;
    btnViewMode->setText(easyViewCaption);

    WeatherManager2* m = manager();
    if (!managerReady()) {
        ShowStatusPage(std::string(kWeatherNotInitialised));
        return;
    }
    // Nothing enables the data button again: without the download manager it stays off.
    if (!m_host->DownloadManagerReady()) sbtData->setEnabled(false);
    RefreshTimeControl();

    // The errors and notices are collected before any message is chosen, because one message
    // combines several of them. A download error takes precedence over the text for missing data.
    const std::string weatherError = m->GetWeatherLoadError();
    const std::string cycloneError = m->GetCycloneLoadError();
    const std::string downloadError = m_host->TakeDownloadError();
    const bool noCyclones = m->TakeNoCyclonesNotice();

    if (!downloadError.empty()) {
        ShowMessagePage(DownloadErrorMessage(downloadError));
    } else if (!m->IsDataLoaded()) {
        const std::string text = NoDataMessage(weatherError, cycloneError, noCyclones);
        if (!text.empty()) ShowMessagePage(text);
        // Without data there is nothing to view, read out or plot, so these controls go off; the
        // lines further down enable them again once a load has succeeded.
        for (QWidget* w : std::initializer_list<QWidget*>{btnViewMode, lblCursorInfo, cmbCursorInfo, sbtTimeline}) w->setEnabled(false);
        setEasyEnabled(false);
        return;
    }

    RefreshVisibilityControls(true, true);
    // The focus goes to the slider only while the main page is in front, not while a message
    // covers it.
    if (WtbTime->isEnabled() && PageControlLeft->currentWidget() == TabSheetLeftMain) focusTrackBar();
    for (QWidget* w : std::initializer_list<QWidget*>{btnViewMode, lblCursorInfo, cmbCursorInfo, sbtTimeline}) w->setEnabled(true);
    // AllSetsKept clears its notice as it reads it, so the message about switched-off alarm sets
    // appears once per occurrence and not on each refresh.
    const bool parametersMissing = !m->GetAlarmConditions().AllSetsKept();
    const std::string text = DataLoadedMessage(noCyclones, parametersMissing, weatherError, cycloneError);
    if (!text.empty()) ShowMessagePage(text);
    // Cleared after the text has been built from them, so the next refresh does not repeat the
    // same errors.
    m->ClearLoadErrors();
    // The route points are evaluated before the overlay appears, so that its first picture can
    // already use their alarm results. With the overlay already visible this step is skipped.
    if (!m->IsOverlayVisible()) {
        EvaluateRouteAlarms();
        if (!route1Points.empty() || !route2Points.empty()) m_host->RequestOverlayRedraw();
        m->ShowOverlay();
    }
}

void TWeatherDlg2::ShowStatusPage(const std::string& text)
{
    // Without the OK button the user cannot dismiss the text; it stays until code switches the
    // left page. repaint() draws at once instead of waiting for the event loop, so the text is on
    // screen even if the caller goes on with long work.
    PanelMessageButtons->hide();
    setWindowSize(WeatherPageSize(WeatherPage::None, m_host->Layout()));
    StaticTextMessage->setText(q(text));
    PageControlLeft->setCurrentWidget(TabSheetMessage);
    repaint();
}

void TWeatherDlg2::ShowMessagePage(const std::string& text)
{
    // Unlike the status page this one shows the OK button, which leads back to the main page, and
    // leaves the window size alone.
    PanelMessageButtons->show();
    StaticTextMessage->setText(q(text));
    PageControlLeft->setCurrentWidget(TabSheetMessage);
}

void TWeatherDlg2::ShowMainPage()
{
    PageControlLeft->setCurrentWidget(TabSheetLeftMain);
    PanelMessageButtons->show();
}

void TWeatherDlg2::btnMessageOkClick() { PageControlLeft->setCurrentWidget(TabSheetLeftMain); }

void TWeatherDlg2::FormHide()
{
    // Undoes what showing the window set up: the pressed data and weather buttons, the departure
    // link, the overlay and the routes' placement at the display time. The host's button and
    // redraw calls need a main window, which may already be gone when the program closes.
    if (m_host->MainWindowExists()) {
        sbtData->setChecked(false);
        m_host->ReleaseWeatherButtons();
        m_host->RequestOverlayRedraw();
    }
    m_host->ClearDepartureLink();
    pnlRouteTime->hide();
    graphPageOpen = false;
    if (WeatherManager2* m = manager(); m != nullptr && m->IsOverlayVisible()) m->HideOverlay();
    m_host->PositionRoutesAt(0, 0);
}

void TWeatherDlg2::RefreshGraphAfterLoad()
{
    // A condition editor left open over a load keeps its own copy of the parameters; refill it from the
    // rebuilt present list, keeping the chosen one.
    if (!WApnlBottom->isHidden() && manager() != nullptr) {
        const TWAttribute* p = chosenParameter();
        const TWAttribute keep = p ? *p : TWAttribute{};
        // An empty present list would leave nothing to choose from, so the full list is then
        // forced, and the box is disabled below to keep it so.
        const bool all = WAchbCondAllParams->isChecked() || manager()->GetAlarmConditions().presentParameters.empty();
        WAchbCondAllParams->setChecked(all);
        WAchbCondAllParams->setEnabled(!manager()->GetAlarmConditions().presentParameters.empty());
        fillConditionParams(all, keep.type, keep.attribute);
        // The chosen parameter may be absent from the new list. Its units must then go as well, or
        // they would stay on offer for no parameter.
        if (chosenParameter() == nullptr) updateUnitControls(nullptr, 0);
        UpdateConditionOkButton();
    }
    // A hidden window needs no refresh, since FormShow does it on the next showing. The route
    // alarms are worked out again either way, because the points held are from the previous data.
    if (isVisible()) RefreshWindow();
    EvaluateRouteAlarms();
}

WeatherPage TWeatherDlg2::OpenPage() const
{
    // The open page is not stored but read from the buttons. The answer is clear as long as at
    // most one is down, which releasePageButtonsExcept provides for.
    if (sbtLegend->isChecked()) return WeatherPage::Legend;
    if (sbtUnits->isChecked()) return WeatherPage::Units;
    if (sbtAlarms->isChecked()) return WeatherPage::Alarms;
    if (sbtTimeline->isChecked()) return WeatherPage::Graph;
    if (sbtData->isChecked()) return WeatherPage::Data;
    return WeatherPage::None;
}

void TWeatherDlg2::releasePageButtonsExcept(QToolButton* keep)
{
    // Releasing a button this way emits no clicked, so its close handler does not run and cannot
    // shrink the window that is about to show another page.
    for (QToolButton* b : {sbtLegend, sbtData, sbtUnits, sbtTimeline, sbtAlarms})
        if (b != keep) b->setChecked(false);
}

void TWeatherDlg2::commonPageSteps()
{
    // The steps for opening a page other than the graph: the departure pickers and the departure
    // link belong to the graph and are dropped here.
    pnlRouteTime->hide();
    graphPageOpen = false;
    if (m_host->MainWindowExists()) {
        m_host->ClearDepartureLink();
        m_host->RequestOverlayRedraw();
    }
}

void TWeatherDlg2::openPage(WeatherPage page, QToolButton* button)
{
    // Leaving the set-up page ends a pick on the chart.
    if (page != WeatherPage::Data) endMapPicking();
    releasePageButtonsExcept(button);
    QWidget* sheet = page == WeatherPage::Legend  ? TabSheetLegend
                     : page == WeatherPage::Units ? TabSheetUnits
                     : page == WeatherPage::Alarms ? TabSheetAlarms
                     : page == WeatherPage::Graph  ? TabSheetGraph
                                                   : TabSheetData;
    // The sheet is chosen before the size, because setWindowSize makes the right part visible and
    // would otherwise show the previous sheet for a moment.
    PageControlClient->setCurrentWidget(sheet);
    if (page != WeatherPage::Graph) commonPageSteps();
    setWindowSize(WeatherPageSize(page, m_host->Layout()));
}

void TWeatherDlg2::closePage()
{
    // Does not touch the page's button: the click that led here has already released it.
    setWindowSize(WeatherPageSize(WeatherPage::None, m_host->Layout()));
    focusTrackBar();
}

void TWeatherDlg2::sbtLegendClick() { sbtLegend->isChecked() ? OpenLegendPage() : CloseLegendPage(); }
void TWeatherDlg2::sbtUnitsClick() { sbtUnits->isChecked() ? OpenUnitsPage() : CloseUnitsPage(); }
void TWeatherDlg2::sbtAlarmsClick() { sbtAlarms->isChecked() ? OpenAlarmsPage() : CloseAlarmsPage(); }
void TWeatherDlg2::sbtTimelineClick()
{
    if (sbtTimeline->isChecked()) ShowGraphPage();
    else HideGraphPage();
}
void TWeatherDlg2::sbtDataClick()
{
    if (sbtData->isChecked()) ShowDataPage();
    else HideDataPage();
}

// ---- visibility -------------------------------------------------------------------------------------------------

void TWeatherDlg2::setEasyEnabled(bool enabled)
{
    for (QToolButton* b : easyButtons) b->setEnabled(enabled);
}

void TWeatherDlg2::fillCustomCombo(QComboBox* combo, const CustomList& list)
{
    // clear(), addItem() and setCurrentIndex() can each emit currentIndexChanged, so the caller
    // has to hold visibilityUpdating. The type goes in as item data, from which
    // customViewFromControls rebuilds the list later.
    combo->clear();
    for (const CustomItem& i : list.items) combo->addItem(q(i.name), i.type);
    combo->setCurrentIndex(list.selected);
}

void TWeatherDlg2::RefreshVisibilityControls(bool refreshEasy, bool rebuildCustom)
{
    // Both views are first switched off and then filled from the manager's parameters. Without
    // data, or when GetParams fails, they simply stay off. The flag is held throughout, so the
    // changes are not taken for the user's and applied to half-filled lists.
    visibilityUpdating = true;
    if (refreshEasy)
        for (QToolButton* b : easyButtons) b->setEnabled(false), b->setChecked(false);
    if (rebuildCustom) {
        const CustomList off;
        for (QComboBox* c : {cmbCustomArea, cmbCustomLines1, cmbCustomLines2, cmbCustomValues}) fillCustomCombo(c, off);
        for (QCheckBox* c : {chbCustomAlarms, chbCustomCyclones, chbCustomWind, chbCustomTotalWaves, chbCustomSwell})
            c->setEnabled(false), c->setChecked(false);
    }
    WeatherManager2* m = manager();
    // GetParams also refreshes loadedParams, the copy that the apply functions change and send
    // back and from which the legend entries are made.
    if (m != nullptr && m->IsDataLoaded() && com::succeeded(m->GetParams(&loadedParams)) && !loadedParams.empty()) {
        if (refreshEasy) {
            const EasyButtons b = EasyButtonsFrom(loadedParams);
            for (std::size_t i = 0; i < b.size(); ++i) easyButtons[i]->setEnabled(b[i].enabled), easyButtons[i]->setChecked(b[i].down);
        }
        if (rebuildCustom) {
            const CustomView v = CustomViewFrom(loadedParams);
            fillCustomCombo(cmbCustomArea, v.area);
            fillCustomCombo(cmbCustomLines1, v.lines1);
            fillCustomCombo(cmbCustomLines2, v.lines2);
            fillCustomCombo(cmbCustomValues, v.values);
            const std::pair<QCheckBox*, ToggleState> boxes[] = {{chbCustomAlarms, v.alarms}, {chbCustomCyclones, v.cyclones},
                                                                {chbCustomWind, v.wind},     {chbCustomTotalWaves, v.waves},
                                                                {chbCustomSwell, v.swell}};
            for (const auto& [box, state] : boxes) box->setEnabled(state.enabled), box->setChecked(state.down);
        }
    }
    visibilityUpdating = false;
}

void TWeatherDlg2::ApplyEasyView()
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded() || loadedParams.empty()) return;
    EasyButtons b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = {easyButtons[i]->isEnabled(), easyButtons[i]->isChecked()};
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function that takes the buttons and the parameters.
    orveld::ApplyEasyView(b, loadedParams);
    (void)m->SetParams(&loadedParams, true);
}

void TWeatherDlg2::EasyClick(EasyButton button)
{
    if (visibilityUpdating) return;
    EasyButtons b{};
    // The clicked button has already flipped, so the array holds the new state when
    // ReleaseOnEasyClick decides which others to let go. Writing the result back emits no clicked,
    // so the view is applied once per click.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = {easyButtons[i]->isEnabled(), easyButtons[i]->isChecked()};
    ReleaseOnEasyClick(b, button);
    for (std::size_t i = 0; i < b.size(); ++i) easyButtons[i]->setChecked(b[i].down);
    ApplyEasyView();
}

CustomView TWeatherDlg2::customViewFromControls() const
{
    CustomView v;
    auto read = [](const QComboBox* c) {
        CustomList l;
        // Emptied first so that the copy holds exactly the combo's entries, whatever a new
        // CustomList starts with; otherwise the selected index would not fit the items.
        l.items.clear();
        for (int i = 0; i < c->count(); ++i) l.items.push_back({c->itemText(i).toStdString(), c->itemData(i).toInt()});
        l.selected = c->currentIndex();
        return l;
    };
    v.area = read(cmbCustomArea);
    v.lines1 = read(cmbCustomLines1);
    v.lines2 = read(cmbCustomLines2);
    v.values = read(cmbCustomValues);
    auto box = [](const QCheckBox* c) { return ToggleState{c->isEnabled(), c->isChecked()}; };
    v.alarms = box(chbCustomAlarms);
    v.cyclones = box(chbCustomCyclones);
    v.wind = box(chbCustomWind);
    v.waves = box(chbCustomTotalWaves);
    v.swell = box(chbCustomSwell);
    return v;
}

com::HRESULT TWeatherDlg2::ApplyCustomView()
{
    WeatherManager2* m = manager();
    // E_ABORT means that nothing was applied for lack of a manager, data or parameters. Otherwise
    // the result is that of SetParams.
    if (m == nullptr || !m->IsDataLoaded() || loadedParams.empty()) return com::E_ABORT;
    orveld::ApplyCustomView(customViewFromControls(), loadedParams);
    return m->SetParams(&loadedParams, true);
}

void TWeatherDlg2::CustomChange()
{
    if (visibilityUpdating) return;
    (void)ApplyCustomView();
}

void TWeatherDlg2::cmbCustomValuesChange()
{
    if (visibilityUpdating) return;
    CustomView v = customViewFromControls();
    // The rule changes the arrow states in the copy. They are written to the boxes before
    // ApplyCustomView, which reads the controls afresh and would otherwise apply the old states.
    // Setting the boxes emits no clicked, so the view is applied once.
    OnCustomValuesChange(v);
    const std::pair<QCheckBox*, ToggleState> boxes[] = {{chbCustomWind, v.wind}, {chbCustomTotalWaves, v.waves}, {chbCustomSwell, v.swell}};
    for (const auto& [box, state] : boxes) box->setEnabled(state.enabled), box->setChecked(state.down);
    (void)ApplyCustomView();
}

void TWeatherDlg2::btnViewModeClick()
{
    // With no page open the height is set to kWeatherWindowHeight and the width is kept. With a
    // page open the size stays as the page set it.
    if (OpenPage() == WeatherPage::None) setWindowSize({width(), kWeatherWindowHeight});
    if (!m_customView) {
        // Only the view about to appear is rebuilt, from the manager's current parameters, because
        // changes made in the other view have altered them since. It is filled before it comes to
        // the front.
        RefreshVisibilityControls(false, true);
        PageControlVisibility->setCurrentWidget(TabSheetVisCustom);
        btnViewMode->setText(customViewCaption);
    } else {
        RefreshVisibilityControls(true, false);
        PageControlVisibility->setCurrentWidget(TabSheetVisEasy);
        btnViewMode->setText(easyViewCaption);
    }
    m_customView = !m_customView;
}

// ---- time control -----------------------------------------------------------------------------------------------

bool TWeatherDlg2::readWindow(double& start, double& end, double& display) const
{
    const WeatherManager2* m = manager();
    // True only if all three times could be read. The calls stop at the first failure, so after
    // false the outputs may be partly written and must not be used.
    return m != nullptr && com::succeeded(m->GetDataStartDateTime(&start)) && com::succeeded(m->GetDataEndDateTime(&end)) &&
           com::succeeded(m->GetDisplayDateTime(&display));
}

void TWeatherDlg2::setPickers(double t)
{
    // Without the blockers, setting the date would run WdtpDateChange while the time picker still
    // held the old time. The display would jump to the new date at the old hour and call this
    // method again.
    const QSignalBlocker a(WdtpDate), b(WdtpTime);
    WdtpDate->setDate(dateOf(DatePickerDay(t)));
    WdtpTime->setTime(timeOf(TimeOfDay(t)));
}

void TWeatherDlg2::RefreshTimeControl()
{
    QWidget* const all[] = {WbtnTimeStepPrevDay, WbtnTimeStepPrev, WbtnTimeStepNext, WbtnTimeStepNextDay, WdtpDate, WdtpTime,
                            WbtnTimeNow,         WtbTime,          WlblStartTime,    WlblEndTime};
    // Needs a manager that is initialised and has data. If the times cannot be read further down,
    // the controls keep their previous state.
    if (!dataLoaded() || !managerReady()) {
        for (QWidget* w : all) w->setEnabled(false);
        return;
    }
    WeatherTimeWindow w;
    if (!readWindow(w.start, w.end, w.display)) return;
    if (m_host->RouteButtonDown()) m_host->PositionRoutesAt(3, w.display);
    const WeatherTimeState s = WeatherTimeStateOf(w, m_host->Now());
    WlblStartTime->setText(q(s.startLabel));
    WlblEndTime->setText(q(s.endLabel));
    setPickers(w.display);
    timeControlUpdating = true;
    // The maximum comes before the value because setValue clamps to the current range: position
    // 300 would end at 240 under an old maximum of 240. Lowering the maximum can itself move the
    // slider and emit valueChanged, hence the flag around both calls.
    WtbTime->setMaximum(s.maximum);
    WtbTime->setValue(s.position);
    timeControlUpdating = false;
    WdtpDate->setEnabled(s.pickers);
    WdtpTime->setEnabled(s.pickers);
    WtbTime->setEnabled(s.track);
    WlblStartTime->setEnabled(s.labels);
    WlblEndTime->setEnabled(s.labels);
    WbtnTimeNow->setEnabled(s.now);
    WbtnTimeStepPrevDay->setEnabled(s.stepBack);
    WbtnTimeStepPrev->setEnabled(s.stepBack);
    WbtnTimeStepNext->setEnabled(s.stepForward);
    WbtnTimeStepNextDay->setEnabled(s.stepForward);
}

// The step buttons, "Now", the pickers and the slider all end here. The wanted time is clamped to
// the data's window, the step buttons are switched by what the clamping reports, and the manager
// gets the time. The routes and pickers then follow the clamped time, not the wanted one.
void TWeatherDlg2::MoveDisplayTime(bool fromTrackBar, double t)
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded()) return;
    WeatherTimeWindow w;
    if (!readWindow(w.start, w.end, w.display)) return;
    const WeatherTimeMove move = ClampWeatherTime(t, w);
    WbtnTimeStepPrevDay->setEnabled(move.backEnabled);
    WbtnTimeStepPrev->setEnabled(move.backEnabled);
    WbtnTimeStepNext->setEnabled(move.forwardEnabled);
    WbtnTimeStepNextDay->setEnabled(move.forwardEnabled);
    // When the manager refuses the time, the routes, pickers and slider are left at the old one.
    if (com::failed(m->SetDisplayDateTime(&move.time, true))) return;
    if (m_host->RouteButtonDown()) m_host->PositionRoutesAt(3, move.time);
    setPickers(move.time);
    // A move that came from the slider is not written back to it, since turning the time into a
    // position again could shift the handle under the user's hand.
    if (!fromTrackBar) {
        timeControlUpdating = true;
        WtbTime->setValue(TrackPosition(w, move.time));
        timeControlUpdating = false;
    }
}

namespace {
// True only with a manager, loaded data and a readable time, so a click on a time control without
// them does nothing.
bool displayTimeOf(const WeatherManager2* m, double& t) { return m != nullptr && m->IsDataLoaded() && com::succeeded(m->GetDisplayDateTime(&t)); }
}  // namespace

void TWeatherDlg2::WbtnTimeStepPrevDayClick()
{
    // The step starts from the manager's display time and not from the pickers. The other step
    // buttons do the same.
    if (double t = 0; displayTimeOf(manager(), t)) MoveDisplayTime(false, SteppedWeatherTime(t, WeatherTimeStep::BackDay));
}
void TWeatherDlg2::WbtnTimeStepPrevClick()
{
    if (double t = 0; displayTimeOf(manager(), t)) MoveDisplayTime(false, SteppedWeatherTime(t, WeatherTimeStep::Back));
}
void TWeatherDlg2::WbtnTimeStepNextClick()
{
    if (double t = 0; displayTimeOf(manager(), t)) MoveDisplayTime(false, SteppedWeatherTime(t, WeatherTimeStep::Forward));
}
void TWeatherDlg2::WbtnTimeStepNextDayClick()
{
    if (double t = 0; displayTimeOf(manager(), t)) MoveDisplayTime(false, SteppedWeatherTime(t, WeatherTimeStep::ForwardDay));
}
void TWeatherDlg2::WbtnTimeNowClick()
{
    // Ship's time: the manager's times are in the ship's zone, not the machine's.
    if (double t = 0; displayTimeOf(manager(), t)) MoveDisplayTime(false, m_host->Now());
}
void TWeatherDlg2::WdtpDateChange()
{
    // The time read into t only tests whether there is one to move. The new time comes from both
    // pickers: 2023-03-15 and 18:00 give 45000 + 0.75 = 45000.75.
    if (double t = 0; displayTimeOf(manager(), t)) MoveDisplayTime(false, dayOf(WdtpDate->date()) + fractionOf(WdtpTime->time()));
}
void TWeatherDlg2::WdtpTimeChange() { WdtpDateChange(); }
void TWeatherDlg2::WtbTimeChange()
{
    // Set while code moves the slider; without this test each update of the slider would move the
    // display time once more.
    if (timeControlUpdating) return;
    double t = 0;
    if (!displayTimeOf(manager(), t)) return;
    WeatherTimeWindow w;
    if (!readWindow(w.start, w.end, w.display)) return;
    MoveDisplayTime(true, TimeOfTrackPosition(w, WtbTime->value()));
}

// ---- legend and units -----------------------------------------------------------------------------------------

void TWeatherDlg2::OpenLegendPage()
{
    {
        // Adding the first item to an empty combo selects it and emits currentIndexChanged.
        // Blocked here, so cmbLegendChange does not load a picture with the manager's unit before
        // the explicit call below.
        const QSignalBlocker block(cmbLegend);
        cmbLegend->clear();
    }
    openPage(WeatherPage::Legend, sbtLegend);
    const std::vector<LegendEntry> entries = LegendEntries(dataLoaded(), loadedParams);
    if (entries.empty()) return;
    {
        const QSignalBlocker block(cmbLegend);
        for (const LegendEntry& e : entries) cmbLegend->addItem(q(e.name), e.type);
        cmbLegend->setCurrentIndex(0);
    }
    // The first entry with the unit code 0: a wind entry shows the knots picture until one is chosen.
    ShowLegendImage(entries.front().type, 0);
}

void TWeatherDlg2::CloseLegendPage() { closePage(); }

void TWeatherDlg2::cmbLegendChange()
{
    if (cmbLegend->currentIndex() < 0) return;
    const std::int32_t type = cmbLegend->currentData().toInt();
    // Stays 0 when the manager is not ready or gives no unit, the same code that OpenLegendPage
    // uses for the first picture.
    std::int32_t unit = 0;
    if (managerReady()) (void)manager()->GetParamUnits(type, &unit);
    ShowLegendImage(type, unit);
}

void TWeatherDlg2::ShowLegendImage(std::int32_t type, std::int32_t unitCode)
{
    const WeatherManager2* m = manager();
    // Without a manager the wind counts as shown in knots.
    const std::string file = LegendFileName(type, unitCode, m == nullptr || m->GetWindInKnots());
    if (file.empty()) return;
    QImage picture;
    // A missing or unreadable picture keeps the one shown.
    if (!picture.load(QString::fromStdString((m_host->LegendFolder() / file).string()))) return;
    // Recorded only after the picture has loaded, so it describes the one on screen, which a
    // change of scheme draws again.
    m_legendShown = {type, unitCode};
    ImageLegend->setPixmap(QPixmap::fromImage(legendForScheme(std::move(picture), UiColourScheme().Scheme, palette().color(QPalette::Window),
                                                              palette().color(QPalette::WindowText))));
}

void TWeatherDlg2::OpenUnitsPage()
{
    openPage(WeatherPage::Units, sbtUnits);
    const auto& rows = WeatherUnitRows();
    if (managerReady()) {
        WeatherManager2* m = manager();
        // The combos are enabled and disabled together, so the first one speaks for all.
        if (!unitCombos.front()->isEnabled()) {
            for (QComboBox* c : unitCombos) c->setEnabled(true);
            for (QLabel* l : unitLabels) l->setEnabled(true);
            WUchbWindKnots->setEnabled(true);
        }
        WUchbWindKnots->setChecked(m->GetWindInKnots());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::int32_t code = 0;
            (void)m->GetParamUnits(rows[i].keyType, &code);
            // A code that is not among the row's items gives a negative index and leaves the
            // combo's selection alone. Selecting by code emits no activated, so nothing is written
            // back.
            if (const int item = ItemOfUnitCode(rows[i], code); item >= 0) unitCombos[i]->setCurrentIndex(item);
        }
    } else {
        for (QComboBox* c : unitCombos) c->setCurrentIndex(-1), c->setEnabled(false);
        for (QLabel* l : unitLabels) l->setEnabled(false);
        WUchbWindKnots->setEnabled(false);
    }
}

void TWeatherDlg2::CloseUnitsPage() { closePage(); }

void TWeatherDlg2::UnitChange(int row)
{
    // The index check against unitCombos also covers WeatherUnitRows(), because the constructor
    // made one combo per row.
    if (!managerReady() || row < 0 || static_cast<std::size_t>(row) >= unitCombos.size()) return;
    WeatherManager2* m = manager();
    const WeatherUnitRow& r = WeatherUnitRows()[static_cast<std::size_t>(row)];
    const std::int32_t code = UnitCodeOfItem(r, unitCombos[static_cast<std::size_t>(row)]->currentIndex());
    // One row can stand for several parameter types, which then share the chosen unit.
    for (std::int32_t type : r.types) (void)m->SetParamUnits(type, code);
    if (!m->IsDataLoaded()) return;
    (void)m->GetParams(&loadedParams);
    // loadedParams was read again after the units changed, so SetParams below sends back the
    // current state and not an older copy. The redraw is spared when none of the row's types is on
    // the chart.
    const bool redraw = std::any_of(r.redrawTypes.begin(), r.redrawTypes.end(), [m](std::int32_t t) { return m->IsParamShown(t); });
    if (redraw) (void)m->SetParams(&loadedParams, true);
}

void TWeatherDlg2::WUchbWindKnotsClick()
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    m->SetWindInKnots(WUchbWindKnots->isChecked());
    if (m->IsDataLoaded() && m->IsParamShown(4)) (void)m->SetParams(&loadedParams, true);
}

// ---- alarm editor -----------------------------------------------------------------------------------------------

void TWeatherDlg2::OpenAlarmsPage()
{
    openPage(WeatherPage::Alarms, sbtAlarms);
    if (manager() == nullptr) return;
    QFont termFont = WAlstTerms->font();
    termFont.setPixelSize(19);
    WAlstTerms->setFont(termFont);
    FillAlarmSetList();
    // The Add or Edit button may still be down from an earlier visit. Releasing it and calling its
    // handler runs leaveSetMode, so the page opens for browsing; setChecked() alone would leave
    // the term panel and the disabled list as they were.
    if (WAsbtAddSet->isChecked()) {
        WAsbtAddSet->setChecked(false);
        WAsbtAddSetClick();
    }
    if (WAsbtEditSet->isChecked()) {
        WAsbtEditSet->setChecked(false);
        WAsbtEditSetClick();
    }
    WAclbSets->setCurrentRow(-1);
    WAclbSets->clearSelection();
}

void TWeatherDlg2::CloseAlarmsPage()
{
    // Writes the edited sets to the settings file on closing. The editing handlers here change
    // only the model in memory and do not call Save.
    if (WeatherManager2* m = manager()) (void)m->GetAlarmConditions().Save();
    closePage();
}

// Rebuilds the list from the model so that row i shows sets[i]; the handlers use the current row
// directly as an index into sets. Without a manager or sets the list is left empty.
void TWeatherDlg2::FillAlarmSetList()
{
    const int count = WAclbSets->count();
    const int selected = WAclbSets->currentRow();
    // Setting flags and check states emits itemChanged. WAclbSetsClickCheck would then copy the
    // ticks of a half-built list into the model's active flags.
    const QSignalBlocker block(WAclbSets);
    WAclbSets->clear();
    WeatherManager2* m = manager();
    if (m == nullptr || m->GetAlarmConditions().sets.empty()) return;
    for (const AlarmSetItem& i : AlarmSetItems(m->GetAlarmConditions())) {
        auto* item = new QListWidgetItem(q(i.text), WAclbSets);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        if (i.enabled) flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(i.checked ? Qt::Checked : Qt::Unchecked);
    }
    // The old row is chosen again only if the number of rows is unchanged. After a set was added
    // or removed, the same number could mean another set; the caller then chooses the row.
    if (WAclbSets->count() == count) WAclbSets->setCurrentRow(selected);
}

void TWeatherDlg2::applyOrPrefixesToList()
{
    // Takes the texts and ticks from the list, lets ApplyOrPrefixes rework them and writes back
    // the texts alone. The third field is a filler here: the items' enabled flags are not changed.
    std::vector<AlarmSetItem> items;
    for (int i = 0; i < WAclbSets->count(); ++i)
        items.push_back({WAclbSets->item(i)->text().toStdString(), WAclbSets->item(i)->checkState() == Qt::Checked, true});
    ApplyOrPrefixes(items);
    const QSignalBlocker block(WAclbSets);
    for (int i = 0; i < WAclbSets->count(); ++i) WAclbSets->item(i)->setText(q(items[static_cast<std::size_t>(i)].text));
}

void TWeatherDlg2::setRightPanelWidth()
{
    const QFontMetrics metrics(WAlstTerms->font());
    int widest = 0;
    qsizetype mostCharacters = -1;
    for (int i = 0; i < WAlstTerms->count(); ++i) {
        const QString text = WAlstTerms->item(i)->text();
        // Measures the text with the most characters, the first one if several are equally long.
        // Starting from -1 lets even an empty text count.
        if (text.size() > mostCharacters) mostCharacters = text.size(), widest = metrics.horizontalAdvance(text);
    }
    // 10 pixels of margin, and never less than 244: a text 300 pixels wide gives 310, one of 200
    // gives 244.
    WApnlRight->setFixedWidth(std::max(widest + 10, 244));
}

void TWeatherDlg2::FillAlarmTermList()
{
    const int count = WAlstTerms->count();
    const int selected = WAlstTerms->currentRow();
    // Emptied before the checks, so with no set chosen the list does not go on showing the terms
    // of the previous one. No blocker is needed, since only clicks on this list are connected.
    WAlstTerms->clear();
    WeatherManager2* m = manager();
    const int set = WAclbSets->currentRow();
    if (m == nullptr || set < 0 || static_cast<std::size_t>(set) >= m->GetAlarmConditions().sets.size()) return;
    for (const std::string& text : AlarmTermItems(m->GetAlarmConditions().sets[static_cast<std::size_t>(set)])) WAlstTerms->addItem(q(text));
    // The row is kept when the number of terms is unchanged. After a deletion the count differs,
    // no row is current, and WAbtnDeleteTermClick picks the next one.
    if (WAlstTerms->count() == count) WAlstTerms->setCurrentRow(selected);
    setRightPanelWidth();
}

void TWeatherDlg2::WAclbSetsClick()
{
    const bool any = WAclbSets->currentRow() >= 0;
    WAsbtEditSet->setEnabled(any);
    WAbtnDeleteSet->setEnabled(any);
}

void TWeatherDlg2::WAclbSetsClickCheck()
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    auto& sets = m->GetAlarmConditions().sets;
    // Copies the ticks of all rows, not just the one that changed. The loop is bounded by both
    // sizes, so a list and a model of different length do no harm.
    for (int i = 0; i < WAclbSets->count() && static_cast<std::size_t>(i) < sets.size(); ++i)
        sets[static_cast<std::size_t>(i)].active = WAclbSets->item(i)->checkState() == Qt::Checked;
    // The "OR: " prefixes depend on which sets are ticked, so they are renewed after a change.
    applyOrPrefixesToList();
    reevaluateAlarms();
}

void TWeatherDlg2::leaveSetMode(bool editing)
{
    // Back to browsing: after adding, Edit and Delete of sets wait for a selection; after editing they stay.
    WAclbSets->setEnabled(true);
    WAsbtAddSet->setEnabled(true);
    WAsbtEditSet->setEnabled(editing);
    WAbtnDeleteSet->setEnabled(editing);
    // The term panel and the condition editor close together, and the term list is emptied. The
    // two term buttons are released without their handlers, since everything those would reset is
    // set here.
    WApnlRight->hide();
    WAsbtAddTerm->setChecked(false);
    WAsbtEditTerm->setChecked(false);
    WAlstTerms->setEnabled(true);
    WAlstTerms->clear();
    WAsbtAddTerm->setEnabled(true);
    const bool termButtons = !editing && WAclbSets->currentRow() >= 0;
    WAsbtEditTerm->setEnabled(termButtons);
    WAbtnDeleteTerm->setEnabled(termButtons);
    WApnlBottom->hide();
}

void TWeatherDlg2::WAsbtAddSetClick()
{
    if (!WAsbtAddSet->isChecked()) return leaveSetMode(false);
    // Row -1 tells WAbtnCondOkClick that there is no set yet. The set is created there together
    // with its first term, so leaving add mode before that adds nothing to the model.
    WAclbSets->setCurrentRow(-1);
    WAclbSets->clearSelection();
    WAclbSets->setEnabled(false);
    WAsbtEditSet->setEnabled(false);
    WAbtnDeleteSet->setEnabled(false);
    WAlstTerms->clear();
    WApnlRight->setFixedWidth(244);
    WApnlRight->show();
    // A new set starts with a new term, so the term's Add button is pressed for the user and its
    // handler run to open an empty condition editor.
    WAsbtAddTerm->setChecked(true);
    WAsbtAddTermClick();
    WApnlBottom->show();
}

void TWeatherDlg2::WAsbtEditSetClick()
{
    if (!WAsbtEditSet->isChecked()) return leaveSetMode(true);
    // The list is locked while a set is edited: the current row is the index of that set, and the
    // term list and the Set button depend on it not moving.
    WAclbSets->setEnabled(false);
    WAsbtAddSet->setEnabled(false);
    WAbtnDeleteSet->setEnabled(false);
    WApnlRight->show();
    FillAlarmTermList();
}

void TWeatherDlg2::closeConditionEditor()
{
    // Back to the term list with the set still open for editing. leaveSetMode goes further and
    // closes the set too.
    WAlstTerms->setEnabled(true);
    WAsbtAddTerm->setEnabled(true);
    WAsbtAddTerm->setChecked(false);
    WAsbtEditTerm->setChecked(false);
    WAbtnDeleteTerm->setEnabled(true);
    WApnlBottom->hide();
}

void TWeatherDlg2::WAsbtAddTermClick()
{
    if (WAsbtAddTerm->isChecked()) {
        // Row -1 tells WAbtnCondOkClick to append a term instead of changing an existing one, and
        // -1 makes FillConditionEditor start empty. The list is locked so that no row can be
        // chosen meanwhile.
        WAlstTerms->setCurrentRow(-1);
        WAlstTerms->clearSelection();
        WAlstTerms->setEnabled(false);
        WAsbtEditTerm->setEnabled(false);
        WAbtnDeleteTerm->setEnabled(false);
        FillConditionEditor(-1);
        WApnlBottom->show();
    } else {
        WAlstTerms->setEnabled(true);
        WAsbtEditTerm->setEnabled(false);
        WAbtnDeleteTerm->setEnabled(false);
        WApnlBottom->hide();
    }
}

void TWeatherDlg2::WAsbtEditTermClick()
{
    if (WAsbtEditTerm->isChecked()) {
        // There must be both a set and a term to edit; otherwise the button springs back up and
        // nothing else changes.
        if (WAclbSets->currentRow() < 0 || WAlstTerms->currentRow() < 0) {
            WAsbtEditTerm->setChecked(false);
            return;
        }
        FillConditionEditor(WAlstTerms->currentRow());
        // The row stays fixed until the edit ends, because WAbtnCondOkClick writes to the term at
        // the current row.
        WAlstTerms->setEnabled(false);
        WAsbtAddTerm->setEnabled(false);
        WAbtnDeleteTerm->setEnabled(false);
        WApnlBottom->show();
    } else {
        WAlstTerms->setEnabled(true);
        WAsbtAddTerm->setEnabled(true);
        WAbtnDeleteTerm->setEnabled(true);
        WApnlBottom->hide();
    }
}

void TWeatherDlg2::WAlstTermsClick()
{
    const bool any = WAlstTerms->currentRow() >= 0;
    WAsbtEditTerm->setEnabled(any);
    WAbtnDeleteTerm->setEnabled(any);
}

// Callers must have checked that there is a manager, as it is used here without a test. all
// chooses the full list instead of the parameters present in the loaded data.
void TWeatherDlg2::fillConditionParams(bool all, std::int32_t keepType, std::int32_t keepAttribute)
{
    const TWAlarmCondition& c = manager()->GetAlarmConditions();
    // A copy, with the same order as the combo's items. It stays in step with what the user sees
    // even if a load rebuilds the model's lists.
    m_condParams = all ? c.parameters : c.presentParameters;
    WAcmbCondParam->clear();
    for (const TWAttribute& p : m_condParams) WAcmbCondParam->addItem(q(p.name));
    // The previous choice is found again by type and attribute, since its position differs between
    // the two lists.
    WAcmbCondParam->setCurrentIndex(FindAlarmParameter(m_condParams, keepType, keepAttribute));
}

const TWAttribute* TWeatherDlg2::chosenParameter() const
{
    const int i = WAcmbCondParam->currentIndex();
    // Null while nothing is chosen. The pointer leads into m_condParams, so it must not be used
    // after fillConditionParams has replaced that list.
    if (i < 0 || static_cast<std::size_t>(i) >= m_condParams.size()) return nullptr;
    return &m_condParams[static_cast<std::size_t>(i)];
}

void TWeatherDlg2::updateUnitControls(const TWAttribute* parameter, std::int32_t selectCode)
{
    std::vector<std::string> names;
    // GetUnits appends to its outputs, so the old codes must go first. Names and codes run in
    // parallel; after a failure or with unequal lengths both are emptied, so no name can stand
    // beside a wrong code.
    m_condUnitCodes.clear();
    WAcmbCondUnit->clear();
    if (parameter == nullptr || com::failed(TWAlarmCondition::GetUnits(parameter, &names, &m_condUnitCodes)) ||
        names.size() != m_condUnitCodes.size()) {
        names.clear(), m_condUnitCodes.clear();
    }
    for (const std::string& n : names) WAcmbCondUnit->addItem(q(n));
    if (m_condUnitCodes.size() >= 2) {
        const auto it = std::find(m_condUnitCodes.begin(), m_condUnitCodes.end(), selectCode);
        // A code that is not on offer leaves the combo without a selection instead of silently
        // choosing another unit.
        WAcmbCondUnit->setCurrentIndex(it == m_condUnitCodes.end() ? -1 : static_cast<int>(it - m_condUnitCodes.begin()));
    }
    // With two or more units the user chooses from the combo, with one the label just names it,
    // and with none neither is shown.
    WAcmbCondUnit->setVisible(m_condUnitCodes.size() >= 2);
    WAlblCondUnit->setVisible(m_condUnitCodes.size() == 1);
    if (m_condUnitCodes.size() == 1) WAlblCondUnit->setText(q(names.front()));
}

void TWeatherDlg2::FillConditionEditor(int termIndex)
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    TWAlarmCondition& c = m->GetAlarmConditions();
    const bool present = !c.presentParameters.empty();
    const int set = WAclbSets->currentRow();
    // Stays null for index -1 and for any index outside the model, and the editor then opens for a
    // new term.
    const TWAlarmTerm* term = nullptr;
    if (termIndex >= 0 && set >= 0 && static_cast<std::size_t>(set) < c.sets.size() &&
        static_cast<std::size_t>(termIndex) < c.sets[static_cast<std::size_t>(set)].terms.size())
        term = &c.sets[static_cast<std::size_t>(set)].terms[static_cast<std::size_t>(termIndex)];
    if (term == nullptr) {
        WAchbCondAllParams->setChecked(!present);
        WAchbCondAllParams->setEnabled(present);
        fillConditionParams(!present, -1, -1);
        // An exclusive pair of radio buttons refuses to uncheck the one that is on. The
        // exclusivity is therefore lifted for a moment, so that a new term starts with neither
        // Above nor Below.
        WArbtCondAbove->setAutoExclusive(false);
        WArbtCondBelow->setAutoExclusive(false);
        WArbtCondAbove->setChecked(false);
        WArbtCondBelow->setChecked(false);
        WArbtCondAbove->setAutoExclusive(true);
        WArbtCondBelow->setAutoExclusive(true);
        WAedtCondValue->clear();
        WAbtnCondOk->setText(QStringLiteral("Add"));
        // The inputs stay hidden until a parameter is chosen; WAcmbCondParamChange shows them and
        // sets up the units.
        for (QWidget* w : std::initializer_list<QWidget*>{WArbtCondAbove, WArbtCondBelow, WAedtCondValue, WAcmbCondUnit, WAlblCondUnit}) w->hide();
        m_condUnitCodes.clear();
        WAbtnCondOk->setEnabled(false);
        return;
    }
    // A term whose parameter is missing from the loaded data would not be found in the present
    // list, so the full list is then used.
    const bool all = !(term->available && present);
    WAchbCondAllParams->setChecked(all);
    WAchbCondAllParams->setEnabled(present);
    fillConditionParams(all, term->type, term->attribute);
    (term->relation == 1 ? WArbtCondAbove : WArbtCondBelow)->setChecked(true);
    WAedtCondValue->setText(q(FormatAlarmValue(term->value)));
    // Must follow fillConditionParams, because chosenParameter() reads the combo that it fills.
    updateUnitControls(chosenParameter(), term->unit);
    WAbtnCondOk->setText(QStringLiteral("Set"));
    for (QWidget* w : std::initializer_list<QWidget*>{WArbtCondAbove, WArbtCondBelow, WAedtCondValue}) w->show();
    UpdateConditionOkButton();
}

void TWeatherDlg2::WAcmbCondParamChange()
{
    const TWAttribute* p = chosenParameter();
    if (p == nullptr) {
        updateUnitControls(nullptr, 0);
        WAbtnCondOk->setEnabled(false);
        return;
    }
    std::int32_t code = 0;
    // Proposes the unit in which the parameter is currently shown. Without a manager, or when the
    // call fails, the code stays 0.
    if (WeatherManager2* m = manager()) (void)m->GetParamUnits(p->type, &code);
    updateUnitControls(p, code);
    for (QWidget* w : std::initializer_list<QWidget*>{WArbtCondAbove, WArbtCondBelow, WAedtCondValue}) w->show();
    UpdateConditionOkButton();
}

void TWeatherDlg2::WAchbCondAllParamsClick()
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    const TWAttribute* p = chosenParameter();
    const TWAttribute keep = p ? *p : TWAttribute{-1, -1, {}};
    const bool present = !m->GetAlarmConditions().presentParameters.empty();
    // With no present parameters the short list would be empty, so the tick is put back and the
    // box disabled.
    if (!present) WAchbCondAllParams->setChecked(true);
    WAchbCondAllParams->setEnabled(present);
    fillConditionParams(WAchbCondAllParams->isChecked(), keep.type, keep.attribute);
    if (chosenParameter() == nullptr) {
        updateUnitControls(nullptr, 0);
        WAbtnCondOk->setEnabled(false);
    }
}

void TWeatherDlg2::UpdateConditionOkButton()
{
    WAbtnCondOk->setEnabled(ConditionOkEnabled(chosenParameter() != nullptr, WArbtCondAbove->isChecked() || WArbtCondBelow->isChecked(),
                                               WAedtCondValue->text().toStdString(), static_cast<int>(m_condUnitCodes.size()),
                                               WAcmbCondUnit->currentIndex() >= 0));
}

// Stores the editor's condition in the model. When adding, it first creates the set and the term
// if needed, then makes them current, so that from there on adding and editing take the same path:
// fill the term, check what is available, renew both list texts and evaluate the alarms again if
// the set counts or has just been switched off.
void TWeatherDlg2::WAbtnCondOkClick()
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    TWAlarmCondition& c = m->GetAlarmConditions();
    // Held for the whole method, since flags, texts and ticks of set items change below and each
    // change would start WAclbSetsClickCheck.
    const QSignalBlocker block(WAclbSets);
    if (WAsbtAddTerm->isChecked()) {
        if (WAclbSets->currentRow() < 0) {
            TWAlarmSet set(&c);
            // A new set starts switched off and the user ticks it when it is complete. Its
            // availability is worked out below, once it has a term.
            set.active = false;
            set.allAvailable = false;
            c.sets.push_back(std::move(set));
            bool anyChecked = false;
            for (int i = 0; i < WAclbSets->count(); ++i) anyChecked = anyChecked || WAclbSets->item(i)->checkState() == Qt::Checked;
            // The prefix is given only if another set is already ticked; the rest of the text
            // follows below.
            auto* item = new QListWidgetItem(anyChecked ? QStringLiteral("OR: ") : QStringLiteral(" "), WAclbSets);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setCheckState(Qt::Unchecked);
            // The new set becomes current, so further terms added in the same session join it
            // instead of starting another set.
            WAclbSets->setCurrentRow(WAclbSets->count() - 1);
        }
        const int si = WAclbSets->currentRow();
        if (WAlstTerms->currentRow() < 0 && si >= 0 && static_cast<std::size_t>(si) < c.sets.size()) {
            c.sets[static_cast<std::size_t>(si)].terms.emplace_back(&c);
            WAlstTerms->addItem(QStringLiteral(" "));
            WAlstTerms->setCurrentRow(WAlstTerms->count() - 1);
            // The term before the new one is no longer the last and gets the linking " AND": with
            // two terms the first reads "... AND" and the second stands alone.
            if (WAlstTerms->count() > 1) {
                QListWidgetItem* before = WAlstTerms->item(WAlstTerms->count() - 2);
                before->setText(before->text() + QStringLiteral(" AND"));
            }
        }
    }
    // The rows are read afresh, as the add branch may have moved them. If set, term or parameter
    // cannot be found, the editor closes without storing anything.
    const int si = WAclbSets->currentRow();
    const int ti = WAlstTerms->currentRow();
    if (si < 0 || ti < 0 || static_cast<std::size_t>(si) >= c.sets.size() ||
        static_cast<std::size_t>(ti) >= c.sets[static_cast<std::size_t>(si)].terms.size() || chosenParameter() == nullptr) {
        closeConditionEditor();
        return;
    }
    // These references are taken only after the add branch, because growing the vectors there can
    // move their elements.
    TWAlarmSet& set = c.sets[static_cast<std::size_t>(si)];
    TWAlarmTerm& term = set.terms[static_cast<std::size_t>(ti)];
    // The parameter comes from the list as shown, by its type and attribute: a load meanwhile cannot move it.
    StoreAlarmTerm(term, {*chosenParameter(), WArbtCondAbove->isChecked(), WAedtCondValue->text().toStdString(), m_condUnitCodes,
                          WAcmbCondUnit->currentIndex()});
    (void)set.CheckAvailable();
    (void)c.AllSetsKept();
    // The availability check above comes before the texts, since it decides whether a term's text
    // carries "(MISSING)". Reading AllSetsKept there discards the notice that the check may have
    // raised, so the user gets no message about an edit just made.
    QListWidgetItem* setItem = WAclbSets->item(si);
    Qt::ItemFlags flags = setItem->flags();
    setItem->setFlags(set.allAvailable ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
    QListWidgetItem* termItem = WAlstTerms->item(ti);
    // GetText knows nothing of the links between rows, so an " AND" at the end, and below an "OR:
    // " at the start, is noted before the text is replaced and then put back.
    const bool hadAnd = termItem->text().endsWith(QStringLiteral(" AND"));
    termItem->setText(q(term.GetText()) + (hadAnd ? QStringLiteral(" AND") : QString()));
    const bool hadOr = setItem->text().startsWith(QStringLiteral("OR: "));
    setItem->setText((hadOr ? QStringLiteral("OR: ") : QString()) + q(set.GetText()));
    bool madeInactive = false;
    // Missing parameters switch the set off only when weather data has told which ones are
    // present. With an empty present list nothing is known yet, and the tick is kept.
    if (!c.presentParameters.empty() && !set.allAvailable) {
        setItem->setCheckState(Qt::Unchecked);
        set.active = false;
        applyOrPrefixesToList();
        madeInactive = true;
    }
    if (WAsbtEditTerm->isChecked()) {
        closeConditionEditor();
    } else if (WAsbtAddTerm->isChecked()) {
        // After adding, the editor stays open and empty for the next term. Row -1 makes the next
        // press append again instead of overwriting the term just stored.
        WAlstTerms->setCurrentRow(-1);
        WAlstTerms->clearSelection();
        FillConditionEditor(-1);
    }
    // An inactive set does not affect the alarms. One that was unticked just now did until this
    // moment, which is why madeInactive is tested as well.
    if (madeInactive || setItem->checkState() == Qt::Checked) reevaluateAlarms();
    setRightPanelWidth();
}

void TWeatherDlg2::WAbtnDeleteTermClick()
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    TWAlarmCondition& c = m->GetAlarmConditions();
    const int si = WAclbSets->currentRow();
    const int ti = WAlstTerms->currentRow();
    if (si < 0 || ti < 0 || WAlstTerms->count() == 0 || static_cast<std::size_t>(si) >= c.sets.size() ||
        static_cast<std::size_t>(ti) >= c.sets[static_cast<std::size_t>(si)].terms.size())
        return;
    // Read before the deletion, because the item may be gone by the time the alarms are evaluated
    // again.
    const bool wasChecked = WAclbSets->item(si)->checkState() == Qt::Checked;
    TWAlarmSet& set = c.sets[static_cast<std::size_t>(si)];
    set.terms.erase(set.terms.begin() + ti);
    FillAlarmTermList();
    // Selects the term before the deleted one: deleting row 2 selects row 1. After deleting row 0
    // no row is current, and the next line switches the two term buttons off.
    if (ti > 0) WAlstTerms->setCurrentRow(ti - 1);
    if (WAlstTerms->currentRow() < 0) WAsbtEditTerm->setEnabled(false), WAbtnDeleteTerm->setEnabled(false);
    if (!set.terms.empty()) {
        (void)set.CheckAvailable();
        (void)c.AllSetsKept();
        const QSignalBlocker block(WAclbSets);
        QListWidgetItem* item = WAclbSets->item(si);
        item->setFlags(set.allAvailable ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        const bool hadOr = item->text().startsWith(QStringLiteral("OR: "));
        item->setText((hadOr ? QStringLiteral("OR: ") : QString()) + q(set.GetText()));
    } else {
        // A set without terms is not kept. The reference set is invalid from here on and must not
        // be used.
        c.sets.erase(c.sets.begin() + si);
        if (WAsbtAddSet->isChecked()) {
            // With its set gone, the add or edit mode ends as if the user had released the button.
            // The list is refilled afterwards, so its rows match sets again.
            WAsbtAddSet->setChecked(false);
            WAsbtAddSetClick();
        } else if (WAsbtEditSet->isChecked()) {
            WAsbtEditSet->setChecked(false);
            WAsbtEditSetClick();
        }
        FillAlarmSetList();
    }
    if (wasChecked) reevaluateAlarms();
}

void TWeatherDlg2::WAbtnDeleteSetClick()
{
    WeatherManager2* m = manager();
    if (m == nullptr) return;
    TWAlarmCondition& c = m->GetAlarmConditions();
    const int si = WAclbSets->currentRow();
    if (si < 0 || WAclbSets->count() == 0 || static_cast<std::size_t>(si) >= c.sets.size()) return;
    const bool wasChecked = WAclbSets->item(si)->checkState() == Qt::Checked;
    c.sets.erase(c.sets.begin() + si);
    FillAlarmSetList();
    // Selects the set before the deleted one. After row 0 nothing is selected, and the next line
    // switches Edit and Delete off until a set is clicked.
    if (si > 0) WAclbSets->setCurrentRow(si - 1);
    if (WAclbSets->currentRow() < 0) WAsbtEditSet->setEnabled(false), WAbtnDeleteSet->setEnabled(false);
    if (wasChecked) reevaluateAlarms();
}

void TWeatherDlg2::reevaluateAlarms()
{
    // The manager gets the new expression first, because the route evaluation after it is to use
    // the changed conditions. The overlay is redrawn only if a route has points that may show a
    // different result.
    if (WeatherManager2* m = manager()) m->UpdateAlarmExpression(true);
    EvaluateRouteAlarms();
    if (!route1Points.empty() || !route2Points.empty()) m_host->RequestOverlayRedraw();
}

// ---- route departures -------------------------------------------------------------------------------------------

void TWeatherDlg2::UpdateRouteDepartureTimes(bool writeBack)
{
    // ShowRouteDepartures works out everything at once from the host's routes and departures, and
    // the rest only carries out its answer. wrote1 and wrote2 tell that a departure has to be
    // stored before it is shown.
    const RouteDepartureView v = ShowRouteDepartures({m_host->RoutePresent(1), m_host->RoutePresent(2), m_host->Departure(1),
                                                      m_host->Departure(2), !route2Points.empty(), m_host->Now(), m_host->ZoneSteps()});
    if (v.wrote1) m_host->SetDeparture(1, v.departure1);
    if (v.wrote2) m_host->SetDeparture(2, v.departure2);
    // Filling an editor would otherwise run dtpRouteChange, which would store the half-filled
    // departure and might shift the date.
    const QSignalBlocker a(dtpRoute1Date), b(dtpRoute1Time), c(dtpRoute2Date), d(dtpRoute2Time);
    if (v.show1) {
        dtpRoute1Date->setDate(dateOf(v.date1));
        dtpRoute1Time->setTime(timeOf(v.time1));
        // Remembered in the same form as in dtpRouteChange, the day fraction plus 1, so that 06:00
        // is kept as 1.25. dtpRouteChange compares the next change with it.
        route1PickerTime = v.time1 + 1.0;
    }
    if (v.show2) {
        dtpRoute2Date->setDate(dateOf(v.date2));
        dtpRoute2Time->setTime(timeOf(v.time2));
        route2PickerTime = v.time2 + 1.0;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{dtpRoute1Date, dtpRoute1Time, lblRoute1Time}) w->setVisible(v.show1);
    for (QWidget* w : std::initializer_list<QWidget*>{dtpRoute2Date, dtpRoute2Time, lblRoute2Time}) w->setVisible(v.show2);
    lblRoute2Time->setText(q(v.label2));
    // The grid needs a refresh only when a departure was written, and only if the caller wants it.
    if ((v.wrote1 || v.wrote2) && writeBack) m_host->RefreshRouteGrid();
}

void TWeatherDlg2::dtpRouteChange(QObject* sender)
{
    // The time editor does not touch the date beside it. The previous and the new hour therefore
    // go to PickerDayShift, which gives the number of days to move the date. The blocker keeps
    // that correction from calling dtpRouteChange again.
    auto wrap = [](QTimeEdit* time, QDateEdit* date, double& pickerTime) {
        const double now = fractionOf(time->time());
        const int shift = PickerDayShift(HourOf(pickerTime), HourOf(now));
        if (shift != 0) {
            const QSignalBlocker block(date);
            date->setDate(date->date().addDays(shift));
        }
        pickerTime = now + 1.0;
    };
    // Only a change of time can shift the date. When a date editor is the sender, neither line
    // applies and the date stays as the user set it.
    if (sender == dtpRoute1Time) wrap(dtpRoute1Time, dtpRoute1Date, route1PickerTime);
    if (sender == dtpRoute2Time) wrap(dtpRoute2Time, dtpRoute2Date, route2PickerTime);
    const int zone = m_host->ZoneSteps();
    // isHidden() tells whether the route's own editor was switched off by
    // UpdateRouteDepartureTimes, regardless of whether the panel around it is visible. A route
    // that is not shown keeps its stored departure.
    if (!dtpRoute1Date->isHidden())
        m_host->SetDeparture(1, StoredDeparture(dayOf(dtpRoute1Date->date()), fractionOf(dtpRoute1Time->time()), zone));
    if (!dtpRoute2Date->isHidden())
        m_host->SetDeparture(2, StoredDeparture(dayOf(dtpRoute2Date->date()), fractionOf(dtpRoute2Time->time()), zone));
    m_host->RefreshRouteGrid();
}

void TWeatherDlg2::EvaluateRouteAlarms()
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded()) return;
    double start = 0, end = 0;
    if (com::failed(m->GetDataStartDateTime(&start)) || com::failed(m->GetDataEndDateTime(&end))) return;
    // RoutePointsEnd may set another end than that of the data, and both routes use it.
    end = RoutePointsEnd(start, end);
    // A count of zero or less leaves the list empty, and other methods take an empty list to mean
    // that the route has nothing to draw. The old points would otherwise outlive a removed route.
    if (m_host->BuildTimedRoutePoints(&route1Points, 1, start, end) <= 0) route1Points.clear();
    if (m_host->BuildTimedRoutePoints(&route2Points, 2, start, end) <= 0) route2Points.clear();
    if (!route1Points.empty()) (void)m->EvaluateAlarmsAlongRoute(&route1Points);
    if (!route2Points.empty()) (void)m->EvaluateAlarmsAlongRoute(&route2Points);
}

}  // namespace orveld
