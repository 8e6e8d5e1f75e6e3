/*
 * Builds and runs the tool window in which the user collects stops, tunes the routing options and
 * turns the result into a route in the route editor. The stops live in m_stops; a button handler
 * that edits them refills the table with FillStopsGrid, then recomputes the preview with
 * UpdatePreview and the button states with UpdateButtons. Routing is left to the manager object,
 * which also holds the options, restrictions and preview legs, while the host object, which may be
 * null, reaches the chart, the vessel data and the route editor. Showing the window resets its
 * state, and hiding it drops the stops, legs and restrictions. Drawing and deleting restrictions
 * are modes shared with the rest of the program through bearingToolState() and chartInputState().
 */
#include "chartprogram/links/TCRoutesDlg.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/presentation/PresentationFont.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/targets/RadarRaster.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace {

namespace F = SettingsFields;

// The row of command buttons starts 4 pixels below this height, at 225, and ends at 253 with its
// 28-pixel buttons.
constexpr int kTopPanelHeight = 221;
constexpr int kRowHeight = 26;
// The list rows' depth state, kept on column 0 of each row.
constexpr int kDepthStateRole = Qt::UserRole + 1;

QString q(const std::string& s) { return os::toQString(s); }
std::string s8(const QString& s) { return os::fromQString(s); }

QColor colourOf(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
// Subtracts the same amount from each channel and stops at 0, so a channel of 100 darkened by 128
// becomes 0 and does not wrap round.
UiColour darker(UiColour c, int by) {
    return RgbColour(std::max(RedOf(c) - by, 0), std::max(GreenOf(c) - by, 0), std::max(BlueOf(c) - by, 0));
}

// The interface colours of the stop list: the set's red, orange, yellow and green entries are the
// program's mark colours (red 1, orange 7, yellow 4, green 3); the list-row pairs are the attention and
// highlight pairs and a green pair of the list's own.
struct StopColours {
    // The index is the depth state that FillStopsGrid gives a row: 0 when the depth is known and
    // sufficient, 1 when it is unknown or its shortfall is being ignored, 2 when the draught
    // exceeds it.
    UiColourPair selected[3];   // by depth state 0, 1, 2
    UiColourPair row[3];
};
// The colours are looked up anew on each call and not kept, so that a repaint after a change of
// colour scheme picks up the new ones.
StopColours stopColours() {
    const UiColourSet& ui = UiColourScheme();
    const auto& marks = paletteColours().TargetMarkColours;
    const UiColour window = ui.sys(SysColour::Window), text = ui.sys(SysColour::WindowText);
    StopColours c;
    c.selected[0] = {marks[3], marks[3]};
    c.selected[1] = {marks[4], marks[4]};
    c.selected[2] = {marks[7], marks[7]};
    c.row[2] = ui.AlertPairs[12];
    c.row[1] = ui.AlertPairs[10];
    c.row[0] = {text, BlendColour(marks[3], 0.25, window)};
    return c;
}

// Draws a stop-list cell by its row's depth state.
class StopCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole cell itself without calling the base class, so the background, the text
    // colour and the inset are decided here alone. Changes to the table's palette reach only the
    // rows that have no depth state.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The state is stored on column 0, so the cell in column 1 asks its neighbour; both cells
        // of a row thus get the same colours. The blank row shown when there are no stops has no
        // stored state and comes out as -1.
        const int state = index.sibling(index.row(), 0).data(kDepthStateRole).isValid()
                              ? index.sibling(index.row(), 0).data(kDepthStateRole).toInt()
                              : -1;
        // A focused cell counts as selected too, so the current cell keeps its strong colour even
        // where the selection flag is missing.
        const bool selected = (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) != 0;
        const UiColourSet& ui = UiColourScheme();
        QColor background, text;
        if (state < 0 || state > 2) {
            background = selected ? option.palette.highlight().color() : option.palette.base().color();
            text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        } else {
            const StopColours c = stopColours();
            if (selected) {
                text = colourOf(c.selected[state].Text);
                // A selected row takes its text from the pure mark colour and its background from
                // the same pair's background less 128 in each channel, which keeps the two apart
                // while the row still shows its depth state.
                background = colourOf(darker(c.selected[state].Background, 128));
            } else {
                UiColour b = c.row[state].Background;
                // Odd row indexes, that is the second, fourth and so on, are a little darker to
                // give bands: a channel of 255 becomes 242.
                if (index.row() % 2 == 1) b = darker(b, 13);
                background = colourOf(b);
                text = colourOf(c.row[state].Text);
            }
        }
        (void)ui;
        painter->fillRect(option.rect, background);
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
    }
};

// A checkable button made here changes its own state on a click; keeping such buttons mutually
// exclusive is the work of groupPressed.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& text, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(checkable);
    return b;
}

template <class T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Latitude or longitude text of a coordinate in 1/600000 degree.
std::string latLonText(std::int32_t coordinate, bool longitude) {
    char buffer[kLatLonTextSize];
    return FormatLatLon(coordinate, buffer, longitude);
}

// The masked edits hold the position without the blank after the degree sign.
QString maskText(std::int32_t units, bool longitude) {
    // The position arrives in the engine's units and is converted to record units before
    // formatting. The blank is cut out while the text is still a byte string, in which the degree
    // sign is sought as the single byte B0; q() decodes it afterwards. A text without a degree
    // sign is passed on as it is.
    std::string t = latLonText(engineToRecordUnits(units), longitude);
    const std::size_t degree = t.find('\xB0');
    if (degree != std::string::npos && degree + 1 < t.size() && t[degree + 1] == ' ') t.erase(degree + 1, 1);
    return q(t);
}

// Text that is not a finite number counts as 0. This covers half-filled mask fields: with the
// underscore as the blank character, "3_" cannot be parsed and yields 0, not 3.
double numberOf(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Compares the stored units exactly, without tolerance, so two positions a hair apart are
// different stops.
bool samePosition(GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }

}  // namespace

std::string StopShortName(GeoPoint position) {
    const double lat = nrm2deg(position.y), lon = nrm2deg(position.x);
    const double alat = std::fabs(lat), alon = std::fabs(lon);
    // Whole minutes, less a trace of the stored unit's rounding: a position put at 2°00' reads back a hair
    // below it and must not show as 1°59'.
    const auto wholeMinutes = [](double degrees) { return static_cast<long>(std::floor(degrees * 60 + 1e-5)); };
    const long latMinutes = wholeMinutes(alat), lonMinutes = wholeMinutes(alon);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2ld %2ld%s %3ld %2ld%s", latMinutes / 60, latMinutes % 60, lat < 0 ? "S" : "N",
                  lonMinutes / 60, lonMinutes % 60, lon < 0 ? "W" : "E");
    return buf;
}

// Latitude comes first although it is the y member. This longer text is what the stop table shows
// for a position typed in by the user.
std::string StopListText(GeoPoint position) {
    return latLonText(engineToRecordUnits(position.y), false) + "  " + latLonText(engineToRecordUnits(position.x), true);
}

// Rounds to the nearest whole value but not below 1: 500 gives 27, 10 gives 0.54 and so 1, and 5
// gives 0.27, which would round to 0 and is raised to 1. The floor matters because
// ButtonGenerateClick passes 0 when no lane width of the engine's is to be used.
int LaneValueOf(std::int32_t laneWidthMetres) {
    return std::max(1, static_cast<int>(std::nearbyint(laneWidthMetres * 0.054)));
}

// The host is kept as a plain pointer and is not deleted here, so it has to outlive the dialog. It
// may be null, and the methods below test it before use.
TCRoutesDlg::TCRoutesDlg(CRoutesDialogHost* host, QWidget* parent) : QWidget(parent), m_host(host) { build(); }

TCRoutesDlg::~TCRoutesDlg() = default;

// The manager is looked up on each call and not cached. The result is null when there is no
// instance or it is of another type, so callers must test it, and many must also test Initialised.
CRoutesManager* TCRoutesDlg::manager() const { return dynamic_cast<CRoutesManager*>(CRoutesManagerInstance()); }

// Creates the widgets first and connects their signals last, so that the initial values set on the
// way do not run handlers on a half-built window. The widgets get a parent and are deleted by it.
void TCRoutesDlg::build() {
    setObjectName(QStringLiteral("CRoutesDlg"));
    setWindowTitle(QStringLiteral("C-Routes"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFont(PresentationFont(20));
    // The window has two fixed heights, closed and open; setHeight is the place that switches
    // between them.
    setFixedSize(kClientWidth, kHeightClosed);

    LabelRouteName = named(new QLabel(QStringLiteral("Route Name"), this), "LabelRouteName");
    LabelRouteName->setGeometry(8, 8, 100, 26);
    EditRouteName = named(new QLineEdit(this), "EditRouteName");
    EditRouteName->setGeometry(110, 6, 220, 28);

    GroupBoxAddStop = named(new QGroupBox(QStringLiteral(" New Stop "), this), "GroupBoxAddStop");
    GroupBoxAddStop->setGeometry(8, 38, 330, 178);
    RadioButtonToCurrent = named(new QRadioButton(QStringLiteral("Present Vessel Position"), GroupBoxAddStop), "RadioButtonToCurrent");
    RadioButtonToCurrent->setGeometry(8, 22, 300, 26);
    RadioButtonToSpecified = named(new QRadioButton(QStringLiteral("Pos"), GroupBoxAddStop), "RadioButtonToSpecified");
    RadioButtonToSpecified->setGeometry(8, 52, 60, 26);
    edLat = named(new QLineEdit(GroupBoxAddStop), "edLat");
    // The mask fixes the place of each character, and edLatChange reads by these places: degrees
    // from index 1 for latitude and 0 for longitude, minutes at 4 to 9, the hemisphere letter at
    // 12. The leading blank puts both fields on the same layout. The literal is split after the
    // degree sign because the hexadecimal escape would otherwise swallow the digits that follow.
    // The > makes the letter upper case and takes no place itself.
    edLat->setInputMask(QString::fromUtf8(" 99\xC2\xB0" "99.999' >A;_"));
    edLat->setGeometry(70, 50, 124, 28);
    edLon = named(new QLineEdit(GroupBoxAddStop), "edLon");
    edLon->setInputMask(QString::fromUtf8("999\xC2\xB0" "99.999' >A;_"));
    edLon->setGeometry(198, 50, 124, 28);
    RadioButtonToPort = named(new QRadioButton(QStringLiteral("Country"), GroupBoxAddStop), "RadioButtonToPort");
    RadioButtonToPort->setGeometry(8, 86, 100, 26);
    RadioButtonToPort->setChecked(true);
    ComboBoxToCountry = named(new QComboBox(GroupBoxAddStop), "ComboBoxToCountry");
    ComboBoxToCountry->setGeometry(110, 84, 212, 28);
    LabelToPort = named(new QLabel(QStringLiteral("Port"), GroupBoxAddStop), "LabelToPort");
    LabelToPort->setGeometry(30, 118, 70, 26);
    ComboBoxToPort = named(new QComboBox(GroupBoxAddStop), "ComboBoxToPort");
    ComboBoxToPort->setEditable(true);
    // Typed text must not become a list entry: the index in this box is used as an index into
    // m_ports, and an extra item would shift the two apart.
    ComboBoxToPort->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxToPort->setGeometry(110, 116, 212, 28);
    // In an editable box the inner line edit receives keys and focus, so the filter has to sit
    // there as well as on the box.
    ComboBoxToPort->lineEdit()->installEventFilter(this);
    // Its list drops over the "Info" button under the box: it is outlined in the text colour so that it stands
    // out from the group's face in every colour scheme (the style's own grey line melted into it). The style
    // sets the list's frame again when it changes, so the outline is given each time the list shows.
    ComboBoxToPort->view()->parentWidget()->installEventFilter(this);
    SpeedButtonToPortInfo = speedButton(GroupBoxAddStop, "SpeedButtonToPortInfo", QStringLiteral("Info"), false);
    SpeedButtonToPortInfo->setGeometry(110, 148, 60, 24);
    SpeedButtonToPortInfo->setEnabled(false);   // nothing enables it

    ButtonAddWP = named(new QPushButton(QString::fromUtf8("\xE2\x86\x92"), this), "ButtonAddWP");
    ButtonAddWP->setGeometry(342, 116, 30, 30);

    // The table starts with one row and FillStopsGrid keeps at least one, so a current row does
    // not by itself mean that there is a stop.
    StringGridStops = named(new QTableWidget(1, 2, this), "StringGridStops");
    StringGridStops->setGeometry(376, 8, 200, 150);
    StringGridStops->horizontalHeader()->hide();
    StringGridStops->verticalHeader()->hide();
    StringGridStops->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGridStops->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridStops->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridStops->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    StringGridStops->setItemDelegate(new StopCellDelegate(StringGridStops));
    StringGridStops->setAttribute(Qt::WA_OpaquePaintEvent);
    PanelGenWait = named(new QLabel(QStringLiteral("Generating Preview..."), this), "PanelGenWait");
    PanelGenWait->setGeometry(376, 110, 200, 48);
    PanelGenWait->setAlignment(Qt::AlignCenter);
    PanelGenWait->setAutoFillBackground(true);
    PanelGenWait->setFrameShape(QFrame::Panel);
    PanelGenWait->hide();

    ButtonSelUp = named(new QPushButton(QString::fromUtf8("\xE2\x86\x91"), this), "ButtonSelUp");
    ButtonSelUp->setGeometry(376, 162, 30, 26);
    ButtonSelDown = named(new QPushButton(QString::fromUtf8("\xE2\x86\x93"), this), "ButtonSelDown");
    ButtonSelDown->setGeometry(410, 162, 30, 26);
    ButtonSelDel = named(new QPushButton(QString::fromUtf8("\xE2\x9C\x95"), this), "ButtonSelDel");
    ButtonSelDel->setGeometry(444, 162, 30, 26);
    SpdBtnSelInfo = speedButton(this, "SpdBtnSelInfo", QStringLiteral("Info"), true);
    SpdBtnSelInfo->setGeometry(478, 162, 60, 26);
    // These buttons act on a selected stop and there is none yet. UpdateButtons enables them
    // later.
    for (QWidget* w : {static_cast<QWidget*>(ButtonSelUp), static_cast<QWidget*>(ButtonSelDown),
                       static_cast<QWidget*>(ButtonSelDel), static_cast<QWidget*>(SpdBtnSelInfo)})
        w->setEnabled(false);
    LabelRestrictions = named(new QLabel(QStringLiteral("Restrictions"), this), "LabelRestrictions");
    LabelRestrictions->setGeometry(376, 192, 100, 26);
    SpdBtnNewRestrict = speedButton(this, "SpdBtnNewRestrict", QStringLiteral("Add"), true);
    SpdBtnNewRestrict->setGeometry(478, 192, 48, 26);
    SpdBtnDelRestrict = speedButton(this, "SpdBtnDelRestrict", QStringLiteral("Del"), true);
    SpdBtnDelRestrict->setGeometry(528, 192, 48, 26);

    SpeedButtonMore = speedButton(this, "SpeedButtonMore", QStringLiteral("More Options..."), true);
    SpeedButtonMore->setGeometry(8, kTopPanelHeight + 4, 130, 28);
    SpeedButtonKey = speedButton(this, "SpeedButtonKey", QStringLiteral("Keyboard"), true);
    SpeedButtonKey->setGeometry(142, kTopPanelHeight + 4, 100, 28);
    ButtonGenerate = named(new QPushButton(QStringLiteral("CREATE ROUTE"), this), "ButtonGenerate");
    ButtonGenerate->setGeometry(330, kTopPanelHeight + 4, 150, 28);
    ButtonGenerate->setEnabled(false);
    ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel");
    ButtonCancel->setGeometry(486, kTopPanelHeight + 4, 90, 28);

    PageControl = named(new QStackedWidget(this), "PageControl");
    PageControl->setGeometry(0, kHeightClosed, kClientWidth, kHeightOpen - kHeightClosed);
    TabSheetInfo = named(new QWidget(PageControl), "TabSheetInfo");
    TabSheetMore = named(new QWidget(PageControl), "TabSheetMore");
    TabSheetKey = named(new QWidget(PageControl), "TabSheetKey");
    PageControl->addWidget(TabSheetInfo);
    PageControl->addWidget(TabSheetMore);
    PageControl->addWidget(TabSheetKey);
    PageControl->hide();   // the window starts closed

    GroupBoxDetails = named(new QGroupBox(QStringLiteral("Details for %s"), TabSheetInfo), "GroupBoxDetails");
    GroupBoxDetails->setGeometry(8, 2, 568, 156);
    const char* captions[] = {"Country:", "Max Depth:", "Port Size:", "Web:", "Email:"};
    // The table holds the addresses of the member pointers, so the loop can create each value
    // label and store it in its member. The three arrays must keep the same order and length.
    QLabel** values[] = {&LabelCountryValue, &LabelDepthValue, &LabelSizeValue, &LabelWebValue, &LabelEmailValue};
    const char* valueNames[] = {"LabelCountryValue", "LabelDepthValue", "LabelSizeValue", "LabelWebValue", "LabelEmailValue"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QLabel(QString::fromLatin1(captions[i]), GroupBoxDetails);
        // Rows as high as the facility column's, so that the Chart button finds room below the last.
        c->setGeometry(8, 20 + i * 22, 100, 22);
        *values[i] = named(new QLabel(GroupBoxDetails), valueNames[i]);
        (*values[i])->setGeometry(110, 20 + i * 22, 250, 22);
    }
    // The order here must match the flags array in showPortDetails, which shows or hides these
    // labels by index.
    const char* facilities[] = {"Fixed Cranes", "Mobile Cranes", "Floating Cranes", "Pilotage Compulsory", "Assist Tugs", "Oil Terminal"};
    for (int i = 0; i < 6; ++i) {
        FacilityLabels[static_cast<std::size_t>(i)] = new QLabel(QString::fromLatin1(facilities[i]), GroupBoxDetails);
        FacilityLabels[static_cast<std::size_t>(i)]->setGeometry(370, 20 + i * 22, 190, 22);
    }
    ButtonPortChart = named(new QPushButton(QStringLiteral("Chart"), GroupBoxDetails), "ButtonPortChart");
    // The five detail rows of 22 pixels start at 20 and end at 130, which is where this button
    // begins.
    ButtonPortChart->setGeometry(8, 130, 80, 24);

    LabelPassages = named(new QLabel(QStringLiteral("Passages Allowed"), TabSheetMore), "LabelPassages");
    LabelPassages->setGeometry(8, 2, 250, 24);
    CheckListBoxPassages = named(new QListWidget(TabSheetMore), "CheckListBoxPassages");
    CheckListBoxPassages->setGeometry(8, 28, 250, 130);
    const std::pair<QCheckBox**, std::pair<const char*, const char*>> boxes[] = {
        {&CheckBoxIgnoreDraft, {"CheckBoxIgnoreDraft", "Ignore vessel draught"}},
        {&CheckBoxRivers, {"CheckBoxRivers", "Allow river route legs"}},
        {&CheckBoxDeepwater, {"CheckBoxDeepwater", "Prioritize deep water route legs"}},
        {&CheckBoxInshore, {"CheckBoxInshore", "Allow inshore route legs"}},
        {&CheckBoxDefaultDev, {"CheckBoxDefaultDev", "Use default lane width"}}};
    int y = 8;
    for (const auto& [box, names] : boxes) {
        *box = named(new QCheckBox(QString::fromLatin1(names.second), TabSheetMore), names.first);
        (*box)->setGeometry(270, y, 306, 28);
        // Five boxes from 8 in steps of 30 put the last at 128, ending at 156. A sixth would need
        // a higher page.
        y += 30;
    }

    // Both keyboards occupy the same rectangle and start hidden; SpeedButtonKeyClick shows the one
    // that fits the program language.
    iKeyBoard1 = named(new OnScreenKeyboard(OnScreenKeyboard::Layout::Full61, TabSheetKey), "iKeyBoard1");
    iKeyBoard2 = named(new OnScreenKeyboard(OnScreenKeyboard::Layout::Full61Norwegian, TabSheetKey), "iKeyBoard2");
    for (OnScreenKeyboard* k : {iKeyBoard1, iKeyBoard2}) {
        k->setGeometry(4, 2, kClientWidth - 8, kHeightOpen - kHeightClosed - 6);
        k->hide();
        k->installEventFilter(this);
        connect(k, &OnScreenKeyboard::keySent, this, [this] {
            if (m_host) m_host->ReportOperatorActivity();
        });
    }
    for (QWidget* w : {static_cast<QWidget*>(EditRouteName), static_cast<QWidget*>(ComboBoxToCountry),
                       static_cast<QWidget*>(ComboBoxToPort), static_cast<QWidget*>(edLat), static_cast<QWidget*>(edLon)})
        w->installEventFilter(this);

    // ---- handlers --------------------------------------------------------------------------------------------
    for (QRadioButton* r : {RadioButtonToCurrent, RadioButtonToSpecified, RadioButtonToPort})
        connect(r, &QRadioButton::clicked, this, [this] { UpdateButtons(); });
    // The radio buttons above are connected through clicked, which setChecked does not emit. Code
    // that checks one of them therefore has to call UpdateButtons itself, as ComboBoxToPortSelect
    // does.
    connect(EditRouteName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(ComboBoxToCountry, &QComboBox::currentIndexChanged, this, [this] { ComboBoxToCountryChange(); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // refilling or clearing the box in code does not count as choosing a port.
    connect(ComboBoxToPort, &QComboBox::activated, this, [this] { ComboBoxToPortSelect(); });
    // textEdited reports the user's edits but not setText. SetPosition can thus fill both fields
    // without edLatChange reading the text back and replacing the exact position by the rounded
    // one shown.
    connect(edLat, &QLineEdit::textEdited, this, [this] { edLatChange(); });
    connect(edLon, &QLineEdit::textEdited, this, [this] { edLatChange(); });
    connect(ButtonAddWP, &QPushButton::clicked, this, [this] { ButtonAddWPClick(); });
    connect(StringGridStops, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ButtonSelUp, &QPushButton::clicked, this, [this] { ButtonSelUpClick(); });
    connect(ButtonSelDown, &QPushButton::clicked, this, [this] { ButtonSelDownClick(); });
    connect(ButtonSelDel, &QPushButton::clicked, this, [this] { ButtonSelDelClick(); });
    // By the time clicked arrives the button already has its new state. The other buttons of the
    // group are released first, and the handler then acts on the final picture; the four
    // connections like this one below keep the same order.
    connect(SpdBtnSelInfo, &QToolButton::clicked, this, [this] {
        groupPressed(SpdBtnSelInfo);
        SpdBtnSelInfoClick();
    });
    connect(SpdBtnNewRestrict, &QToolButton::clicked, this, [this] {
        groupPressed(SpdBtnNewRestrict);
        SpdBtnNewRestrictClick();
    });
    connect(SpdBtnDelRestrict, &QToolButton::clicked, this, [this] {
        groupPressed(SpdBtnDelRestrict);
        SpdBtnDelRestrictClick();
    });
    connect(SpeedButtonMore, &QToolButton::clicked, this, [this] {
        groupPressed(SpeedButtonMore);
        SpeedButtonMoreClick();
    });
    connect(SpeedButtonKey, &QToolButton::clicked, this, [this] {
        groupPressed(SpeedButtonKey);
        SpeedButtonKeyClick();
    });
    connect(ButtonPortChart, &QPushButton::clicked, this, [this] { ButtonPortChartClick(); });
    // toggled also fires when the state is set from code. FormShow has to block it while loading
    // the options, and the handlers for inshore, rivers and deep water make use of it when a
    // change is refused.
    connect(CheckBoxInshore, &QCheckBox::toggled, this, [this] { CheckBoxInshoreClick(); });
    connect(CheckBoxRivers, &QCheckBox::toggled, this, [this] { CheckBoxRiversClick(); });
    connect(CheckBoxDeepwater, &QCheckBox::toggled, this, [this] { CheckBoxDeepwaterClick(); });
    connect(CheckBoxDefaultDev, &QCheckBox::toggled, this, [this] { CheckBoxDefaultDevClick(); });
    connect(CheckBoxIgnoreDraft, &QCheckBox::toggled, this, [this] { CheckBoxIgnoreDraftClick(); });
    connect(CheckListBoxPassages, &QListWidget::itemClicked, this, [this] { CheckListBoxPassagesClick(); });
    // A change of the tick arrives as itemChanged, which also fires while the list is being filled
    // or a tick is put back. m_updatingPassages marks those changes so that they are not sent to
    // the manager.
    connect(CheckListBoxPassages, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_updatingPassages) CheckListBoxPassagesClickCheck(CheckListBoxPassages->row(item));
    });
    // A passage outline belongs to the options page, so it is removed from the chart when another
    // page comes up.
    connect(PageControl, &QStackedWidget::currentChanged, this, [this](int page) {
        if (page != PageControl->indexOf(TabSheetMore)) clearPassageShape();
    });
    connect(ButtonGenerate, &QPushButton::clicked, this, [this] { ButtonGenerateClick(); });
    // Cancel merely hides the window; the resulting hide event runs FormHide, which discards the
    // stops.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { hide(); });
}

void TCRoutesDlg::setHeight(int height) {
    setFixedSize(kClientWidth, height);
    // The pages stand below the closed window's edge: they show only while it is open.
    PageControl->setVisible(height > kHeightClosed);
}

// Works as a group in which no button needs to be down: a button that goes down releases the other
// four, while one that comes up changes nothing. The others are released with their signals
// blocked, so no handler of theirs runs.
void TCRoutesDlg::groupPressed(QToolButton* pressed) {
    if (!pressed->isChecked()) return;
    for (QToolButton* b : {SpeedButtonMore, SpeedButtonKey, SpdBtnNewRestrict, SpdBtnSelInfo, SpdBtnDelRestrict}) {
        if (b == pressed) continue;
        const QSignalBlocker quiet(b);
        b->setChecked(false);
    }
}

// Each show event resets the dialog through FormShow, so reopening the window starts with a fresh
// stop list and default choices.
void TCRoutesDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TCRoutesDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

bool TCRoutesDlg::eventFilter(QObject* watched, QEvent* event) {
    // The list's frame is restyled just before it appears. Returning false lets the event go on to
    // the list, which would otherwise not be shown properly.
    if (event->type() == QEvent::Show && watched == ComboBoxToPort->view()->parentWidget()) {
        if (auto* list = qobject_cast<QFrame*>(watched)) {
            list->setFrameStyle(QFrame::Box | QFrame::Plain);
            list->setLineWidth(1);
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // The control that gets the focus is what both keyboards type into.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != iKeyBoard1 && w != iKeyBoard2) {
            // For the port box the focus lands on the inner line edit, but the keyboards are given
            // the combo box itself. Both keyboards get the same target, so it does not matter
            // which of them is visible.
            QWidget* target = w == ComboBoxToPort->lineEdit() ? static_cast<QWidget*>(ComboBoxToPort) : w;
            iKeyBoard1->setTarget(target);
            iKeyBoard2->setTarget(target);
        }
    } else if (watched == ComboBoxToPort->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The filter runs before the line edit has handled the key, so the box still holds the
        // text without the new character; ComboBoxToPortKeyDown adds it on its own. The event is
        // not consumed and reaches the edit afterwards.
        ComboBoxToPortKeyDown(key->key(), key->text());
    } else if ((watched == iKeyBoard1 || watched == iKeyBoard2) && ComboBoxToPort->hasFocus()) {
        QLineEdit* edit = ComboBoxToPort->lineEdit();
        // While the port box has the focus, its selection is carried across clicks on the
        // on-screen keyboard: a press puts back the remembered selection, a release stores the
        // present one and moves the cursor to the end.
        if (event->type() == QEvent::MouseButtonPress) {
            if (m_host) m_host->ReportOperatorActivity();
            edit->setSelection(m_keyboardSelectionStart, m_keyboardSelectionLength);
        } else if (event->type() == QEvent::MouseButtonRelease && edit->selectionStart() <= 0) {
            // selectionStart() is -1 without a selection, and the cursor position is stored
            // instead with length 0. With the cursor at 1 in a three-letter text, 1 and 0 are
            // kept, the cursor goes to 3, and the next press returns it to 1. A selection that
            // starts further in than the first character is not stored.
            m_keyboardSelectionStart = edit->selectionStart() < 0 ? edit->cursorPosition() : edit->selectionStart();
            m_keyboardSelectionLength = static_cast<int>(edit->selectedText().size());
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- showing and hiding ---------------------------------------------------------------------------------------

void TCRoutesDlg::FormShow() {
    // Prepares the window each time it is shown. The host is told in either case, whereas the
    // reset that follows needs an initialised manager.
    if (m_host) {
        m_host->LayoutPanels();
        m_host->SetToolButtonDown(true);
    }
    CRoutesManager* m = manager();
    // Without a working manager there are no countries, ports or options to load, so the controls
    // stay as they are.
    if (m == nullptr || !m->Initialised) return;
    (void)m->SetDraught((m_host ? m_host->DraughtSetting() : 0) * 0.1);
    (void)m->ApplyOptions();
    setHeight(kHeightClosed);
    EditRouteName->clear();
    GeoPoint centre{};
    // The position fields start at the centre of the main view. Without one, m_specified becomes
    // 0/0, which this class treats as no position, and adding by position stays disabled.
    if (m_host && m_host->MainViewExists() && m_host->MainViewCentre(&centre)) SetPosition(centre);
    else m_specified = GeoPoint{};
    m_detailsPosition = GeoPoint{};
    // An index of -1 matches no entry, so the ComboBoxToCountryChange call further down sees a
    // switch to "ALL" and empties the port box of the last session's entries.
    m_lastCountryIndex = -1;
    m_previousSearchLength = 0;
    m_lastPortIndex = -1;
    RadioButtonToSpecified->setText(QStringLiteral("Pos"));
    RadioButtonToPort->setChecked(true);
    for (QToolButton* b : {SpdBtnSelInfo, SpeedButtonMore, SpeedButtonKey}) {
        const QSignalBlocker quiet(b);
        b->setChecked(false);
    }
    PanelGenWait->setAttribute(Qt::WA_OpaquePaintEvent);
    {
        // The ticks below are copied from the manager. Unblocked, each change would be sent
        // straight back to it and would start a preview.
        const QSignalBlocker a(CheckBoxInshore), b(CheckBoxRivers), c(CheckBoxDeepwater), d(CheckBoxDefaultDev),
            e(CheckBoxIgnoreDraft);
        CheckBoxInshore->setChecked(m->UseInshore);
        CheckBoxRivers->setChecked(m->UseRivers);
        CheckBoxDeepwater->setChecked(m->UseDeepwater);
        // This box says the opposite of the manager's flag: ticked means default lane width, so
        // UseDeviation is false. CheckBoxDefaultDevClick inverts it again on the way back.
        CheckBoxDefaultDev->setChecked(!m->UseDeviation);
        CheckBoxIgnoreDraft->setChecked(m->IgnoreDraft);
    }
    std::vector<std::string> countries;
    if (m->GetCountries(&countries) == com::S_OK) {
        const QSignalBlocker quiet(ComboBoxToCountry);
        ComboBoxToCountry->clear();
        // "ALL" must stay at index 0, because the country and port handlers recognise it by that
        // index and not by its text.
        ComboBoxToCountry->addItem(QStringLiteral("ALL"));
        for (const std::string& c : countries) ComboBoxToCountry->addItem(q(c));
    }
    m_searchText.clear();
    {
        const QSignalBlocker quiet(ComboBoxToCountry);
        ComboBoxToCountry->setCurrentIndex(0);
    }
    // Called by hand, as the signal was blocked while the index was set.
    ComboBoxToCountryChange();
    fillPassageList();
    ComboBoxToPort->setFocus();
    if (m_host) m_host->SetConsoleKeypadMode(2);
    (void)m->ClearRestrictions();
    for (QToolButton* b : {SpdBtnNewRestrict, SpdBtnDelRestrict}) {
        const QSignalBlocker quiet(b);
        b->setChecked(false);
    }
    // -1 switches the drawing of restrictions off; SpdBtnNewRestrictClick sets 1 while its button
    // is down.
    bearingToolState().RestrictionState = -1;
    // DeleteMode is shared with other tools. Only the value this dialog sets, 7, is taken back, so
    // a deletion mode belonging to something else survives.
    if (chartInputState().DeleteMode == 7) chartInputState().DeleteMode = 0;
    // m_stops was emptied when the window was last hidden, so this normally leaves the single
    // blank row. UpdateButtons comes after it because it looks at the current row and the row
    // count.
    FillStopsGrid();
    UpdateButtons();
    if (m_host) m_host->RequestOverlayRedraw();
}

void TCRoutesDlg::fillPassageList() {
    CRoutesManager* m = manager();
    // Row i of the list stands for m_passages[i], and the click handlers rely on that. They also
    // test the row against the vector's size, since it is emptied here before the manager is
    // asked.
    m_passages.clear();
    if (m == nullptr || m->GetPassages(&m_passages) != com::S_OK) return;
    // Creating the items and setting their ticks fires itemChanged; the flag keeps these from
    // being taken for the user's changes.
    m_updatingPassages = true;
    CheckListBoxPassages->clear();
    for (const TCRoutesPassage& p : m_passages) {
        auto* item = new QListWidgetItem(q(p.Name), CheckListBoxPassages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(p.Allowed ? Qt::Checked : Qt::Unchecked);
    }
    m_updatingPassages = false;
}

void TCRoutesDlg::FormHide() {
    // Undoes what the window put on the chart and into shared state. After this the stops cannot
    // be recovered, so ButtonGenerateClick hides the window only as its last step.
    if (m_host) {
        m_host->LayoutPanels();
        m_host->SetToolButtonDown(false);
    }
    m_ports.clear();
    m_stops.clear();
    FillStopsGrid();
    if (m_host) m_host->SetConsoleKeypadMode(0);
    if (CRoutesManager* m = manager()) {
        // The preview legs and the passage outline are held by the manager, not by this window,
        // and would outlive it unless cleared here. The redraw at the end then removes them from
        // the chart.
        m->PassageShape.clear();
        m->PassageShapeShown = false;
        m->Legs.clear();
        (void)m->ClearRestrictions();
    }
    for (QToolButton* b : {SpdBtnNewRestrict, SpdBtnDelRestrict}) {
        const QSignalBlocker quiet(b);
        b->setChecked(false);
    }
    bearingToolState().RestrictionState = -1;
    if (chartInputState().DeleteMode == 7) chartInputState().DeleteMode = 0;
    if (m_host) m_host->RequestOverlayRedraw();
}

// ---- buttons ----------------------------------------------------------------------------------------------------

int TCRoutesDlg::currentRow() const { return StringGridStops->currentRow(); }

// Gives -1, the value for a row without a depth state, for a row outside the list, so callers need
// not check the range first.
int TCRoutesDlg::rowState(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < m_rowStates.size() ? m_rowStates[static_cast<std::size_t>(row)] : -1;
}

bool TCRoutesDlg::draughtTooDeep(double depth) const {
    // The draught setting is in tenths of a metre and the depth in metres, hence the factor 10: a
    // draught of 85 exceeds a depth of 8.0, as 85 > 80, while a draught of 80 does not. A depth of
    // -1.0 means unknown and does not count as too shallow.
    const int draught = m_host ? m_host->DraughtSetting() : 0;
    return depth != -1.0 && draught > depth * 10;
}

void TCRoutesDlg::UpdateButtons() {
    // Derives the enabled state of the buttons from the stops, the current row, the restrictions
    // and the options, keeping no record of its own. It may be called at any time and must be
    // called after a change to one of these. Exceptions are stopped here so that they do not
    // travel through Qt's event handling.
    try {
        const int row = currentRow();
        const int n = static_cast<int>(m_stops.size());
        // The blank row of an empty list can be current too, so the row counts only if a stop
        // stands behind it.
        const bool names = row >= 0 && row < n;
        SpdBtnSelInfo->setEnabled(names && m_stops[static_cast<std::size_t>(row)].Kind == 2);
        ButtonSelUp->setEnabled(names && n >= 2 && row > 0);
        ButtonSelDown->setEnabled(names && n >= 2 && row < StringGridStops->rowCount() - 1);
        ButtonSelDel->setEnabled(names);

        CRoutesManager* m = manager();
        // Deleting a restriction needs at least one to exist and the drawing button to be up. When
        // that fails, the delete button is also released and its mode ended, or a click on the
        // chart would still be taken as a deletion.
        if (!SpdBtnNewRestrict->isChecked() && m && !m->Restrictions.empty()) {
            SpdBtnDelRestrict->setEnabled(true);
        } else {
            const QSignalBlocker quiet(SpdBtnDelRestrict);
            SpdBtnDelRestrict->setChecked(false);
            SpdBtnDelRestrict->setEnabled(false);
            if (chartInputState().DeleteMode == 7) chartInputState().DeleteMode = 0;
        }
        // Runs after the block above because that may have just released the delete button. While
        // it is down, drawing is switched off, so the two modes cannot be active together.
        if (SpdBtnDelRestrict->isChecked()) {
            const QSignalBlocker quiet(SpdBtnNewRestrict);
            SpdBtnNewRestrict->setChecked(false);
            SpdBtnNewRestrict->setEnabled(false);
            bearingToolState().RestrictionState = -1;
        } else {
            SpdBtnNewRestrict->setEnabled(true);
        }

        const GeoPoint own = m_host ? m_host->OwnShip() : GeoPoint{};
        // A position of 0/0 means that the vessel's position is not known.
        const bool ownKnown = own.x != 0 || own.y != 0;
        // Only the source picked by the radio buttons counts. A port name that was typed but
        // matches no chosen entry leaves the index at -1, and so leaves this button disabled.
        ButtonAddWP->setEnabled((RadioButtonToCurrent->isChecked() && ownKnown) ||
                                (RadioButtonToPort->isChecked() && ComboBoxToPort->currentIndex() >= 0 && ComboBoxToPort->count() > 0) ||
                                (RadioButtonToSpecified->isChecked() && (m_specified.x != 0 || m_specified.y != 0)));

        const bool managed = m != nullptr && m->Initialised;
        const bool ignore = managed && m->IgnoreDraft;
        bool generate = false;
        // With a single stop the route runs from the vessel to it. The stop must therefore be
        // something other than the vessel's position, and a port must be deep enough unless the
        // draught is ignored.
        if (n == 1) {
            const TCRoutesStop& s = m_stops[0];
            generate = managed && s.Kind != 0 && !samePosition(s.Position, own) &&
                       !(s.Kind == 2 && draughtTooDeep(s.Depth) && !ignore);
        } else if (n >= 2) {
            // Comparing with the first stop is enough: if none differs from it, they are all the
            // same place and there is no route. One port that is too shallow blocks the button
            // unless the draught is ignored.
            bool apart = false, shallow = false;
            for (const TCRoutesStop& s : m_stops) {
                apart = apart || !samePosition(s.Position, m_stops[0].Position);
                shallow = shallow || (s.Kind == 2 && draughtTooDeep(s.Depth));
            }
            generate = apart && (!shallow || ignore);
        }
        ButtonGenerate->setEnabled(generate);
    } catch (...) {
    }
}

// ---- countries and ports ----------------------------------------------------------------------------------------

void TCRoutesDlg::ComboBoxToCountryChange() {
    // Loads the ports to choose from. A named country brings in its ports without a filter, while
    // "ALL" asks for exactly three typed characters and searches all countries with them.
    const int index = ComboBoxToCountry->currentIndex();
    // Choosing the same country again changes nothing. "ALL" is let through, since the typed text
    // may have changed in the meantime.
    if (index == m_lastCountryIndex && index != 0) return;
    // On a switch to "ALL" the ports of the former country go, and with them the text, so a name
    // left in the box is not taken for a search.
    if (index == 0 && m_lastCountryIndex != 0) {
        ComboBoxToPort->clear();
        ComboBoxToPort->setEditText(QString());
    }
    // m_searchText is filled while a key is being handled and then already includes the character
    // that the box does not show yet. At other times it is empty and the box's own text is used.
    std::string text = m_searchText.empty() ? s8(ComboBoxToPort->currentText()) : m_searchText;
    // Fewer than three characters would match too many ports, so only the change of country is
    // noted.
    if (index == 0 && text.size() < 3) {
        m_lastCountryIndex = 0;
        return;
    }
    m_lastCountryIndex = index;
    // No port selected; with "ALL" the characters typed so far stay in the box.
    const QString typed = index == 0 ? ComboBoxToPort->currentText() : QString();
    {
        const QSignalBlocker quiet(ComboBoxToPort);
        // Setting the index to -1 also empties the edit field, which is why the typed text is put
        // back right after.
        ComboBoxToPort->setCurrentIndex(-1);
        ComboBoxToPort->setEditText(typed);
    }
    std::string country, filter;
    if (index == 0) {
        // The size is that of the byte string. With more than three characters the ports already
        // fetched are kept and not asked for again.
        if (text.size() != 3) return;
        filter = text;
    } else {
        country = s8(ComboBoxToCountry->currentText());
    }
    m_ports.clear();
    CRoutesManager* m = manager();
    if (m && m->GetPorts(country, filter, &m_ports) == com::S_OK && !m_ports.empty()) {
        const QSignalBlocker quiet(ComboBoxToPort);
        ComboBoxToPort->clear();
        // The names appear in upper case, but m_ports keeps the original spelling, which is the
        // one used to ask for port details. The items must be added in the order of m_ports, as
        // ButtonAddWPClick uses the index for both.
        for (const TCRoutesPort& p : m_ports) ComboBoxToPort->addItem(q(p.Name).toUpper());
        // Adding the first item to an empty combo box makes it current. The reset takes that back,
        // so no port counts as chosen until the user picks one.
        ComboBoxToPort->setCurrentIndex(-1);
        ComboBoxToPort->setEditText(typed);
    }
    UpdateButtons();
}

void TCRoutesDlg::ComboBoxToPortKeyDown(int key, const QString& keyText) {
    // Starts the port search as the third character is typed. With "BE" in the box, the key R
    // makes m_searchText "BER", the old list is dropped and ComboBoxToCountryChange fetches the
    // ports for these three characters.
    if (m_host) m_host->ReportOperatorActivity();
    m_searchText = s8(ComboBoxToPort->currentText());
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (key == Qt::Key_Space || letter || key == Qt::Key_Comma || key == Qt::Key_Minus || key == Qt::Key_Period)
        m_searchText += keyText.isEmpty() ? std::string(1, static_cast<char>(key)) : s8(keyText.toUpper());
    // Typing over a chosen port makes the index fall to -1. Telling ComboBoxToPortSelect once
    // keeps the radio button and the add button in step with that.
    if (ComboBoxToPort->currentIndex() < 0 && m_lastPortIndex != -1) ComboBoxToPortSelect();
    m_lastPortIndex = ComboBoxToPort->currentIndex();
    // For a named country the box already lists its ports, and nothing has to be searched.
    if (ComboBoxToCountry->currentIndex() != 0) return;
    const int length = static_cast<int>(m_searchText.size());
    if (length < 3) {
        // Clearing the box also wipes its edit field, so the text is saved and restored around it,
        // here and in the branches below.
        if (length == 0) {
            const QSignalBlocker quiet(ComboBoxToPort);
            const QString t = ComboBoxToPort->currentText();
            ComboBoxToPort->clear();
            ComboBoxToPort->setEditText(t);
        } else if (length == 1 && m_previousSearchLength > 3) {
            const QSignalBlocker quiet(ComboBoxToPort);
            const QString t = ComboBoxToPort->currentText();
            ComboBoxToPort->clear();
            ComboBoxToPort->setEditText(t);
            ComboBoxToPort->lineEdit()->setSelection(1, 0);
            ComboBoxToPort->lineEdit()->setCursorPosition(1);
        }
        m_previousSearchLength = length;
        return;
    }
    m_previousSearchLength = length;
    const bool typing = key == Qt::Key_Space || (key >= Qt::Key_0 && key <= Qt::Key_9) || letter;
    // Only the third character starts a search, as shorter texts have returned above. From the
    // fourth on, the list fetched for the first three stays.
    if (!typing || length > 3) return;
    {
        const QSignalBlocker quiet(ComboBoxToPort);
        const QString t = ComboBoxToPort->currentText();
        ComboBoxToPort->clear();
        ComboBoxToPort->setEditText(t);
    }
    // m_searchText still has to hold the three characters for this call. It is emptied only
    // afterwards, so that a later change of country reads the box again.
    ComboBoxToCountryChange();
    m_searchText.clear();
}

void TCRoutesDlg::ComboBoxToPortSelect() {
    // Reached from a choice in the list and from typing. Either way the user is working with
    // ports, so the port radio button is checked for them.
    if (ComboBoxToPort->count() == 0) return;
    m_lastPortIndex = ComboBoxToPort->currentIndex();
    RadioButtonToPort->setChecked(true);
    UpdateButtons();
}

// ---- positions ----------------------------------------------------------------------------------------------------

void TCRoutesDlg::setSpecified(GeoPoint position) { m_specified = position; }

void TCRoutesDlg::SetPosition(GeoPoint position) {
    // The text shown is rounded by its format, so the exact position is stored separately. A stop
    // added without editing the fields lies at that exact position.
    edLat->setText(maskText(position.y, false));
    edLon->setText(maskText(position.x, true));
    setSpecified(position);
}

void TCRoutesDlg::edLatChange() {
    try {
        // displayText keeps the mask's blanks and so the fixed character places, which text()
        // would not guarantee for a half-filled field.
        const QString lat = edLat->displayText();
        const QString lon = edLon->displayText();
        // Two characters of degrees from index 1 and six of minutes from index 4: " 59°30.000' N"
        // gives 59 + 30/60 = 59.5.
        const double latDeg = numberOf(lat.mid(1, 2)) + numberOf(lat.mid(4, 6)) / 60.0;
        const double lonDeg = numberOf(lon.mid(0, 3)) + numberOf(lon.mid(4, 6)) / 60.0;
        // A text that is too short gives a null character, which matches no hemisphere letter and
        // so leads to no position.
        const QChar ns = lat.size() >= 13 ? lat.at(12).toUpper() : QChar();
        const QChar ew = lon.size() >= 13 ? lon.at(12).toUpper() : QChar();
        // A position beyond the poles or the date line is no position (it is not wrapped round).
        if ((ns != u'N' && ns != u'S') || (ew != u'E' && ew != u'W') || latDeg > 90.0 || lonDeg > 180.0) {
            m_specified = GeoPoint{};
        } else {
            // South and west become negative and the order is turned round: longitude goes to x
            // and latitude to y.
            m_specified = GeoPoint{deg2nrm(ew == u'W' ? -lonDeg : lonDeg), deg2nrm(ns == u'S' ? -latDeg : latDeg)};
        }
    } catch (...) {
        m_specified = GeoPoint{};
    }
    UpdateButtons();
}

// ---- the stop list ----------------------------------------------------------------------------------------------

void TCRoutesDlg::ButtonAddWPClick() {
    // Appends a stop built from the source the radio buttons point to. Kind records the source: 0
    // for the vessel, 1 for a typed position, 2 for a port. A depth and details exist for ports
    // only.
    try {
        TCRoutesStop stop;
        if (RadioButtonToCurrent->isChecked()) {
            stop.Kind = 0;
            stop.Position = m_host ? m_host->OwnShip() : GeoPoint{};
            stop.ListText = s8(RadioButtonToCurrent->text());
        } else if (RadioButtonToSpecified->isChecked()) {
            stop.Kind = 1;
            stop.Position = m_specified;
            stop.ListText = StopListText(m_specified);
        } else {
            const int selected = ComboBoxToPort->currentIndex();
            // The box and m_ports are separate lists, so the index is checked against the vector
            // before use. Returning here leaves the stop list unchanged.
            if (selected < 0 || static_cast<std::size_t>(selected) >= m_ports.size()) return;
            const TCRoutesPort& port = m_ports[static_cast<std::size_t>(selected)];
            stop.Kind = 2;
            stop.Position = port.Position;
            // 14 characters is also the width of a position from StopShortName, so a default route
            // name of two short names and a hyphen has at most 29.
            stop.ShortName = port.Name.substr(0, 14);
            // The full name in its original spelling is kept because SpdBtnSelInfoClick passes it
            // back to the manager as the key for the port's details.
            stop.ListText = port.Name;
            CRoutesManager* m = manager();
            TCRoutesPortDetails details;
            // A maximum depth of 0 stands for no information and is not stored; otherwise the port
            // would look too shallow for a vessel with a positive draught.
            if (m && m->Initialised && com::succeeded(m->GetPortDetails(port.Name, &details)) && details.MaxDepth != 0)
                stop.Depth = details.MaxDepth;
        }
        if (stop.Kind != 2) stop.ShortName = StopShortName(stop.Position);
        m_stops.push_back(stop);
        FillStopsGrid();
        // The new stop becomes the current row, which needs the table to be filled first. The port
        // is then deselected, so adding another one takes a new choice.
        StringGridStops->setCurrentCell(StringGridStops->rowCount() - 1, 0);
        ComboBoxToPort->setCurrentIndex(-1);
        UpdatePreview();
        UpdateButtons();
    } catch (...) {
    }
}

void TCRoutesDlg::FillStopsGrid() {
    try {
        // Rebuilds the table from m_stops and does not patch it, so it can be called after a
        // change to the list, the draught or the option to ignore the draught.
        const int n = static_cast<int>(m_stops.size());
        // Five rows of 26 pixels take 130 of the table's 150 and fit; six take 156 and bring up
        // the scroll bar, whose width is then taken from the text column.
        const int scrollBar = n >= 6 ? StringGridStops->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        StringGridStops->setColumnWidth(0, 22);
        StringGridStops->setColumnWidth(1, StringGridStops->width() - 29 - scrollBar);
        // Changing the number of rows may change the selection. Blocked, it does not run
        // UpdateButtons on a half-filled table; callers refresh the buttons afterwards.
        const QSignalBlocker quiet(StringGridStops);
        StringGridStops->setRowCount(std::max(n, 1));
        m_rowStates.assign(static_cast<std::size_t>(std::max(n, 1)), -1);
        // Row 0 gets blank cells first. If there are stops the loop replaces them, and setItem
        // deletes the old item.
        for (int c = 0; c < 2; ++c) StringGridStops->setItem(0, c, new QTableWidgetItem());
        CRoutesManager* m = manager();
        for (int i = 0; i < n; ++i) {
            const TCRoutesStop& s = m_stops[static_cast<std::size_t>(i)];
            int state = 0;
            // Unknown depth gives 1 whatever the draught. With a draught of 85 and a depth of 8.0
            // the state is 2, or 1 when the draught is ignored; with a depth of 9.0 it stays 0.
            if (s.Depth == -1.0) state = 1;
            else if (draughtTooDeep(s.Depth)) state = (m == nullptr || m->IgnoreDraft) ? 1 : 2;
            m_rowStates[static_cast<std::size_t>(i)] = state;
            auto* number = new QTableWidgetItem(QString::number(i + 1));
            number->setData(kDepthStateRole, state);
            StringGridStops->setItem(i, 0, number);
            StringGridStops->setItem(i, 1, new QTableWidgetItem(q(s.ListText)));
        }
        StringGridStops->viewport()->update();
    } catch (...) {
    }
}

void TCRoutesDlg::ButtonSelUpClick() {
    // Swaps the stop with the one before it. The first row has none, and the blank row of an empty
    // list is past the end, so both are refused.
    try {
        const int row = currentRow();
        if (row <= 0 || row >= static_cast<int>(m_stops.size())) return;
        std::swap(m_stops[static_cast<std::size_t>(row)], m_stops[static_cast<std::size_t>(row - 1)]);
        FillStopsGrid();
        // The selection follows the moved stop, so repeated clicks keep carrying the same one
        // upwards.
        StringGridStops->setCurrentCell(row - 1, 0);
        UpdatePreview();
    } catch (...) {
    }
    UpdateButtons();
}

void TCRoutesDlg::ButtonSelDownClick() {
    // Mirrors ButtonSelUpClick: the last stop has no successor and stays where it is, and the
    // selection moves down with the stop.
    try {
        const int row = currentRow();
        if (row < 0 || row + 1 >= static_cast<int>(m_stops.size())) return;
        std::swap(m_stops[static_cast<std::size_t>(row)], m_stops[static_cast<std::size_t>(row + 1)]);
        FillStopsGrid();
        StringGridStops->setCurrentCell(std::min(row + 1, StringGridStops->rowCount() - 1), 0);
        UpdatePreview();
    } catch (...) {
    }
    UpdateButtons();
}

void TCRoutesDlg::ButtonSelDelClick() {
    try {
        const int row = currentRow();
        // A lone stop is deleted even if no row is current, as there is no doubt which one is
        // meant.
        if (m_stops.size() == 1) {
            m_stops.clear();
            FillStopsGrid();
        } else if (row >= 0 && row < static_cast<int>(m_stops.size())) {
            m_stops.erase(m_stops.begin() + row);
            FillStopsGrid();
            // The stop before the deleted one becomes current. After deleting the first, the
            // current row is left to the table.
            if (!m_stops.empty() && row > 0) StringGridStops->setCurrentCell(row - 1, 0);
        } else {
            return;
        }
        UpdatePreview();
    } catch (...) {
    }
    UpdateButtons();
}

// ---- the preview ------------------------------------------------------------------------------------------------------

void TCRoutesDlg::UpdatePreview() {
    // Has the manager compute the legs for the present stops and options and shows a notice
    // meanwhile. It is called after changes to the stops, the restrictions and the routing
    // options.
    CRoutesManager* m = manager();
    if (m == nullptr || !m->Initialised) return;
    try {
        if (m_stops.empty()) {
            m->Legs.clear();
            return;
        }
        PanelGenWait->show();
        PanelGenWait->raise();
        // The computation runs in this thread and holds up the event loop, so the notice has to be
        // painted at once with repaint(); an ordinary update would not appear until the work was
        // over.
        PanelGenWait->repaint();
        const GeoPoint own = m_host ? m_host->OwnShip() : GeoPoint{};
        const bool ok = m->ComputeLegs(m_stops, own) == com::S_OK;
        // Legs from a failed computation or an earlier stop list must not stay as if they were the
        // current preview.
        if (!ok) m->Legs.clear();
        PanelGenWait->hide();
        StringGridStops->viewport()->update();
        if (ok && m_host) m_host->RequestOverlayRedraw();
    } catch (...) {
        // Without this, an exception in the computation would leave the notice lying over the stop
        // table.
        PanelGenWait->hide();
    }
}

// ---- restrictions ------------------------------------------------------------------------------------------------------

bool TCRoutesDlg::AddRestrictionDown() const { return SpdBtnNewRestrict->isChecked(); }

void TCRoutesDlg::SpdBtnNewRestrictClick() {
    // Only the shared mode is set here; the finished line comes back through AddRestriction.
    // UpdateButtons then disables the delete button while drawing is on.
    bearingToolState().RestrictionState = SpdBtnNewRestrict->isChecked() ? 1 : -1;
    UpdateButtons();
}

// Setting 7 turns chart clicks into deletions of restrictions. On release the mode is reset only
// if it is still this dialog's own.
void TCRoutesDlg::SpdBtnDelRestrictClick() {
    if (SpdBtnDelRestrict->isChecked()) chartInputState().DeleteMode = 7;
    else if (chartInputState().DeleteMode == 7) chartInputState().DeleteMode = 0;
    UpdateButtons();
}

void TCRoutesDlg::ReleaseRestrictionButtons() {
    // Lifts the two buttons and nothing more. RestrictionState and DeleteMode are left alone, so
    // the caller has to end those modes itself.
    for (QToolButton* b : {SpdBtnNewRestrict, SpdBtnDelRestrict}) {
        const QSignalBlocker quiet(b);
        b->setChecked(false);
    }
}

void TCRoutesDlg::AddRestriction(GeoPoint from, GeoPoint to) {
    CRoutesManager* m = manager();
    // A restriction with both ends at the same place has no length to cross and is dropped.
    if (m == nullptr || !m->Initialised || samePosition(from, to)) return;
    (void)m->AddRestriction(from, to);   // a failure of the manager is not reported
    UpdatePreview();
    UpdateButtons();
    if (m_host) m_host->RequestOverlayRedraw();
}

// Deletes at most one restriction, the first in the manager's list that passes near the mouse, and
// returns true only if one was removed.
bool TCRoutesDlg::DeleteRestrictionAtCursor() {
    CRoutesManager* m = manager();
    if (m == nullptr || m_host == nullptr || !m_host->MainViewExists()) return false;
    const ChartInputState& in = chartInputState();
    // The catching area reaches 10 pixels to each side: for a mouse at 100, 200 it runs from 90,
    // 190 to 110, 210.
    const TPoint c1{in.ChartMouseX - 10, in.ChartMouseY - 10};
    const TPoint c2{in.ChartMouseX + 10, in.ChartMouseY + 10};
    for (const TCRoutesRestriction& r : m->Restrictions) {
        QPoint a, b;
        // A restriction is skipped when either end cannot be placed on the screen, since its line
        // cannot then be tested.
        if (!m_host->GeoToScreen(r.From, &a) || !m_host->GeoToScreen(r.To, &b)) continue;
        if (!targets::SegmentCrossesRect(TPoint{a.x(), a.y()}, TPoint{b.x(), b.y()}, c1, c2)) continue;
        // The pointer leads into the very list being walked, so the loop must not go on after this
        // call; both outcomes return.
        if (!m->DeleteRestriction(&r)) return false;
        UpdatePreview();
        m_host->RequestOverlayRedraw();
        // When the last restriction has gone, this also releases the delete button and ends the
        // delete mode.
        UpdateButtons();
        return true;
    }
    return false;
}

// ---- port details --------------------------------------------------------------------------------------------------------

void TCRoutesDlg::SpdBtnSelInfoClick() {
    // Opens the details page for the selected port, or closes the window's lower part when the
    // button comes up.
    if (!SpdBtnSelInfo->isChecked()) {
        setHeight(kHeightClosed);
        return;
    }
    {
        const QSignalBlocker a(SpeedButtonMore);
        SpeedButtonMore->setChecked(false);
    }
    PageControl->setCurrentWidget(TabSheetInfo);
    CRoutesManager* m = manager();
    const int row = currentRow();
    // The window is enlarged only after the details have been read, so leaving early does not open
    // an empty page.
    if (m == nullptr || row < 0 || row >= static_cast<int>(m_stops.size())) return;
    const TCRoutesStop& s = m_stops[static_cast<std::size_t>(row)];
    if (s.Kind != 2 || s.ListText.empty()) return;
    TCRoutesPortDetails details;
    if (com::failed(m->GetPortDetails(s.ListText, &details))) return;
    showPortDetails(details);
    setHeight(kHeightOpen);
}

void TCRoutesDlg::showPortDetails(const TCRoutesPortDetails& d) {
    GroupBoxDetails->setTitle(QStringLiteral("Details for %1").arg(q(d.Name)));
    LabelCountryValue->setText(q(d.Country));
    // Kept for the Chart button, which has no other link to the port being shown.
    m_detailsPosition = d.Position;
    char depth[32] = "";
    // A depth of 0 means unknown and leaves the field empty instead of showing "0.0 m."; 12.34
    // appears as "12.3 m.".
    if (d.MaxDepth != 0) std::snprintf(depth, sizeof depth, "%.1f m.", d.MaxDepth);
    LabelDepthValue->setText(QString::fromLatin1(depth));
    LabelSizeValue->setText(q(PortSizeText(d.Size)));
    LabelWebValue->setText(q(d.Web));
    LabelEmailValue->setText(q(d.Email));
    // Must stay in the order of the captions given in build, since label i is shown or hidden by
    // flag i.
    const bool flags[] = {d.FixedCranes, d.MobileCranes, d.FloatingCranes, d.PilotageCompulsory, d.AssistTugs, d.OilTerminal};
    for (std::size_t i = 0; i < FacilityLabels.size(); ++i) FacilityLabels[i]->setVisible(flags[i]);
}

void TCRoutesDlg::ButtonPortChartClick() {
    if (m_host == nullptr || !m_host->MainViewExists()) return;
    // Following is released before the view is moved to the port, because the user now asks for a
    // fixed place.
    m_host->ReleaseFollowButtons();
    // The counter is started only if the host reports that the centre was really set.
    if (m_host->SetCentre(m_detailsPosition)) m_host->StartMovedChartCounter();
}

// ---- more options ------------------------------------------------------------------------------------------------------

void TCRoutesDlg::clearPassageShape() {
    // Removes the outline from the manager and asks for a redraw, without which it would remain on
    // the screen.
    if (CRoutesManager* m = manager()) {
        m->PassageShape.clear();
        m->PassageShapeShown = false;
    }
    if (m_host) m_host->RequestOverlayRedraw();
}

void TCRoutesDlg::SpeedButtonMoreClick() {
    if (SpeedButtonMore->isChecked()) {
        for (QToolButton* b : {SpdBtnSelInfo, SpeedButtonToPortInfo}) {
            const QSignalBlocker quiet(b);
            b->setChecked(false);
        }
        PageControl->setCurrentWidget(TabSheetMore);
        setHeight(kHeightOpen);
    } else {
        setHeight(kHeightClosed);
        // Closing does not change the current page, so the handler of the page change does not run
        // and the outline has to be cleared here.
        clearPassageShape();
    }
}

void TCRoutesDlg::CheckBoxInshoreClick() {
    CRoutesManager* m = manager();
    if (m == nullptr) return;
    // The preview is recomputed only if the manager accepts the option. Otherwise the tick goes
    // back, so that the box shows what is really in force. Rivers and deep water follow the same
    // pattern.
    if (m->SetInshore(CheckBoxInshore->isChecked())) UpdatePreview();
    else CheckBoxInshore->setChecked(!CheckBoxInshore->isChecked());   // runs this handler again with the old state
}

void TCRoutesDlg::CheckBoxRiversClick() {
    CRoutesManager* m = manager();
    if (m == nullptr) return;
    if (m->SetRivers(CheckBoxRivers->isChecked())) UpdatePreview();
    else CheckBoxRivers->setChecked(!CheckBoxRivers->isChecked());
}

void TCRoutesDlg::CheckBoxDeepwaterClick() {
    CRoutesManager* m = manager();
    if (m == nullptr) return;
    if (m->SetDeepwater(CheckBoxDeepwater->isChecked())) UpdatePreview();
    else CheckBoxDeepwater->setChecked(!CheckBoxDeepwater->isChecked());
}

void TCRoutesDlg::CheckBoxDefaultDevClick() {
    if (CRoutesManager* m = manager()) (void)m->SetUseDeviation(!CheckBoxDefaultDev->isChecked());
    // The preview is refreshed whatever the manager answered, unlike with the three options above.
    UpdatePreview();
}

void TCRoutesDlg::CheckBoxIgnoreDraftClick() {
    if (CRoutesManager* m = manager()) (void)m->SetIgnoreDraft(CheckBoxIgnoreDraft->isChecked());
    // The row colours and the create button both depend on whether the draught is ignored, so they
    // are refreshed along with the preview.
    FillStopsGrid();
    UpdateButtons();
    UpdatePreview();
}

void TCRoutesDlg::CheckListBoxPassagesClick() {
    CRoutesManager* m = manager();
    const int row = CheckListBoxPassages->currentRow();
    // The manager is asked with the passage's own Index and not with the row, as the two need not
    // agree.
    if (m == nullptr || !m->Initialised || row < 0 || row >= static_cast<int>(m_passages.size())) return;
    (void)m->ShowPassageShape(m_passages[static_cast<std::size_t>(row)].Index);
    if (m_host) m_host->RequestOverlayRedraw();
}

void TCRoutesDlg::CheckListBoxPassagesClickCheck(int row) {
    CRoutesManager* m = manager();
    if (m == nullptr || row < 0 || row >= static_cast<int>(m_passages.size())) return;
    QListWidgetItem* item = CheckListBoxPassages->item(row);
    const bool allowed = item->checkState() == Qt::Checked;
    TCRoutesPassage& p = m_passages[static_cast<std::size_t>(row)];
    if (m->SetPassageAllowed(p.Index, allowed) != com::S_OK) {
        // Putting the tick back fires itemChanged again; the flag stops that from being sent as a
        // new request.
        m_updatingPassages = true;
        item->setCheckState(allowed ? Qt::Unchecked : Qt::Checked);
        m_updatingPassages = false;
        return;
    }
    // The local copy follows only after the manager has agreed, so m_passages does not run ahead
    // of it.
    p.Allowed = allowed;
    UpdatePreview();
}

// ---- keyboard -------------------------------------------------------------------------------------------------------------

void TCRoutesDlg::SpeedButtonKeyClick() {
    // Opens or closes the page first; which keyboard it shows is decided below on each click, so a
    // change of language is picked up the next time. Without a host the first layout is used.
    if (SpeedButtonKey->isChecked()) {
        PageControl->setCurrentWidget(TabSheetKey);
        setHeight(kHeightOpen);
    } else {
        setHeight(kHeightClosed);
    }
    // The keyboard follows the program language (the desktop's own layout is the window system's).
    const bool norwegian = m_host && m_host->ProgramLanguage() == "norsk";
    iKeyBoard2->setVisible(norwegian);
    iKeyBoard1->setVisible(!norwegian);
}

// ---- creating the route -----------------------------------------------------------------------------------------------

bool TCRoutesDlg::farStopsAccepted(const CRoutesManager& m) const {
    // The engine joins each stop to the nearest sea lane by a straight line: from a stop far inland or far
    // off the lanes that line may cross land, and the route check does not always see it.
    std::vector<std::pair<std::string, double>> far;
    // One decimal below 10 and none from there on: 3.46 becomes "3.5 NM" and 12.4 becomes "12 NM".
    const auto distance = [](double nm) {
        char text[32];
        std::snprintf(text, sizeof text, nm < 10 ? "%.1f NM" : "%.0f NM", nm);
        return std::string(text);
    };
    if (m.OwnShipJoinNm > kFarFromSeaLanesNm) far.emplace_back(s8(RadioButtonToCurrent->text()), m.OwnShipJoinNm);
    // The distances are matched to the stops by index, and the loop stops at the shorter list, so
    // a missing distance raises no warning. A distance equal to the limit is still accepted.
    for (std::size_t i = 0; i < m_stops.size() && i < m.StopJoinNm.size(); ++i)
        if (m.StopJoinNm[i] > kFarFromSeaLanesNm) far.emplace_back(m_stops[i].ListText, m.StopJoinNm[i]);
    if (far.empty()) return true;
    std::string text;
    for (const auto& [stop, nm] : far) text += "The stop " + stop + " lies " + distance(nm) + " from the nearest sea lane.\n";
    text += "The route joins it to the sea lanes by a straight leg of that length, which may cross land or shallow water "
            "(the limit is " + distance(kFarFromSeaLanesNm) + ").\nCheck the stop's position.\n\nCreate the route anyway?";
    os::MessageBoxRequest ask;
    ask.text = text;
    ask.caption = "C-Routes WARNING";
    ask.icon = os::MessageIcon::Warning;
    ask.buttons = os::MessageButtons::YesNo;
    // Only a clear yes goes on; another answer makes ButtonGenerateClick return before the route
    // editor is touched.
    return os::showMessageBox(ask) == os::MessageResult::Yes;
}

void TCRoutesDlg::ButtonGenerateClick() {
    // Turns the stops into a route in three stages: confirm and compute, warn and ask about
    // doubtful results, then write to the route editor. The first two stages keep the waypoints in
    // a local list, so a failure or a refusal there leaves the route editor untouched and the
    // stops in place.
    os::MessageBoxRequest ask;
    ask.text = "Are you sure you want to generate this route?\nYou will no longer be able to modify the stop list or restrictions.";
    ask.caption = "C-Routes";
    ask.icon = os::MessageIcon::Question;
    ask.buttons = os::MessageButtons::YesNo;
    if (os::showMessageBox(ask) != os::MessageResult::Yes) return;
    CRoutesManager* m = manager();
    // Checked again after the question, since the manager is looked up only now and the work below
    // relies on it and on at least one stop.
    if (m == nullptr || !m->Initialised || m_stops.empty() || (m_stops.size() == 1 && m_stops[0].Kind != 2)) return;
    (void)m->SetDraught((m_host ? m_host->DraughtSetting() : 0) * 0.1);
    (void)m->ApplyOptions();
    if (m->IgnoreDraft)
        (void)os::showMessageBox("The option 'Ignore Vessel Draught' is selected.\nThe generated route draft will not take vessel "
                                 "draught into account,\nand should be reviewed carefully before use!",
                                 "C-Routes WARNING", os::MessageIcon::Warning);
    const GeoPoint own = m_host ? m_host->OwnShip() : GeoPoint{};
    // With one stop the route starts at the vessel, so its position names the start; otherwise the
    // first stop does. The default name is then start, hyphen, end, or empty if either part is
    // missing.
    const std::string from = m_stops.size() == 1 ? StopShortName(own) : m_stops.front().ShortName;
    const std::string to = m_stops.back().ShortName;
    const std::string defaultName = !from.empty() && !to.empty() ? from + "-" + to : std::string();
    std::vector<TCRoutesWaypoint> points;
    const com::HRESULT hr = m->GenerateRoute(m_stops, &points, &own);
    // Success codes other than S_OK count as failures here as well.
    if (hr != com::S_OK) {
        std::string text;
        if (hr == com::OLE_E_BLANK) text = "The C-Routes system has not been initiated properly.";
        else if (hr == com::E_INVALIDARG) text = "One or more of the supplied arguments were invalid.";
        else {
            // The engine's own reason where it gives one: advising 'Ignore Vessel Draught' for a lane that the
            // draught has nothing to do with sent the navigator round every option in vain.
            char code[32];
            // A failing HRESULT is negative as a signed number, so the cast gives the usual form,
            // such as 0x80004005.
            std::snprintf(code, sizeof code, " (HR=%#x)", static_cast<unsigned>(hr));
            text = "C-Routes could not create a route between the specified stops.\n" +
                   (m->LastLegError.empty() ? std::string("Try again with option 'Ignore Vessel Draught' active.") : m->LastLegError) +
                   code;
        }
        // The dialog stays with its stops, so that the navigator can change what the message names and try again.
        (void)os::showMessageBox(text, "C-Routes Error", os::MessageIcon::Error);
        return;
    }
    // Asked once the route has been computed and before the editor is opened, so declining costs
    // nothing but the computation.
    if (!farStopsAccepted(*m)) return;
    if (m_host) {
        m_host->HideRouteEditorAndAlarmDialog();
        m_host->RtDrawExecute();
    }
    // A reference to the route being edited, so the assignments below change it directly. It must
    // be taken after the new route has been started.
    R_typ& route = *EditedRoute();
    if (route.id != 0) return;   // no new route could be started: the waypoints are dropped
    const SettingsImage& s = settingsImage();
    // The defaults come from the settings and are set before the waypoints are inserted.
    route.def_speed = s.get(SettingsFields::wp_spd_std);
    route.def_lane = s.get(SettingsFields::wp_index_std);
    route.def_turn = s.get(SettingsFields::wp_turn_std);
    std::string name = s8(EditRouteName->text());
    if (name.empty()) name = defaultName;
    // The length is counted in bytes of the converted text. The old length is noted before the
    // cut, as the message reports both it and the limit.
    if (name.size() > static_cast<std::size_t>(kMaxRouteNameLength)) {
        const std::size_t typed = name.size();
        name.resize(static_cast<std::size_t>(kMaxRouteNameLength));
        (void)os::showMessageBox("The route name has " + std::to_string(typed) + " characters; a route name holds at most " +
                                     std::to_string(kMaxRouteNameLength) + ".\nThe route is stored as \"" + name + "\".",
                                 "C-Routes", os::MessageIcon::Warning);
    }
    (void)os::showMessageBox("The generated route draft should be reviewed before use!", "IMPORTANT", os::MessageIcon::Information);
    // The size argument keeps the copy inside the fixed array and makes sure that it ends with a
    // zero.
    std::snprintf(route.name, sizeof route.name, "%s", name.c_str());
    ChartInputState& in = chartInputState();
    int inserted = 0;
    for (const TCRoutesWaypoint& w : points) {
        // Tested before inserting, so a route with exactly the maximum number of waypoints passes
        // without the message, and it appears only if at least one is left over.
        if (inserted == kMaxCreatedWaypoints) {
            (void)os::showMessageBox("Too may waypoints generated! Only first 499 waypoints are used.", "C-Routes error",
                                     os::MessageIcon::Warning);
            break;
        }
        // The shared count is raised before the insertion, and the same value is then handed to
        // the editor's refresh; keep this order.
        ++in.EditPointCount;
        // With the engine's lane widths in use, 500 becomes 27. Otherwise 0 is passed, a value
        // that LaneValueOf cannot produce.
        const int lane = m->UseDeviation ? LaneValueOf(w.LaneWidth) : 0;
        if (m_host) (void)m_host->InsertRouteWaypoint(w.Position, lane);
        ++inserted;
        if (m_host) m_host->RefreshRouteEditor(in.EditPointCount);
    }
    // Finishes the route in the editor before the window closes; hiding then clears the stops, the
    // preview and the restrictions through FormHide.
    if (m_host) m_host->RtOkExecute();
    hide();
}

}  // namespace orveld
