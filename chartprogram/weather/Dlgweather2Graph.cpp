// TWeatherDlg2's graph page: the graph-type and days choices, the parameter grid sgParams and the graph
// CMWGraph. The rules live in WeatherGraphPage; this file holds the widgets and the calls.
#include "chartprogram/weather/AlarmCondition.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherGraphPage.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherParamGrid.h"
#include "chartprogram/weather/WeatherTime.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/startup/Screenshot.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/TCMapWeatherGraph.h"
#include "platform/weather/TimeSeriesProviders.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace orveld {

namespace {

QColor colourOf(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
// Reads the bytes as Latin-1, one character a byte, so 0xB0 becomes a degree sign. fromStdString
// would take the same bytes as UTF-8, where a lone 0xB0 is invalid.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Cells are drawn by the window (sgParamsDrawCell).
class ParamCellDelegate : public QStyledItemDelegate {
public:
    ParamCellDelegate(TWeatherDlg2* window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view hands over a model index and style flags; the window gets plain row, column and
        // focus instead. The base paint is not called, so background, check box, text and focus
        // frame must all come from sgParamsDrawCell.
        m_window->sgParamsDrawCell(*painter, option.rect, index.row(), index.column(), (option.state & QStyle::State_HasFocus) != 0);
    }

private:
    // Borrowed, not owned. The delegate's parent is sgParams, so it is deleted along with the
    // grid.
    TWeatherDlg2* m_window;
};

// Presses and keys of the grid go to the window's handlers.
class ParamGridFilter : public QObject {
public:
    ParamGridFilter(TWeatherDlg2* window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Mouse presses are passed on and then left to the table as well, so a click that toggles
        // a box still moves the current cell and the selection.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            m_window->sgParamsMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
        } else if (event->type() == QEvent::KeyPress) {
            const auto* e = static_cast<QKeyEvent*>(event);
            // Space is forwarded in any case, other keys while the grid itself has the focus.
            // Space is then swallowed so that the table does not act on it a second time; the
            // other keys go on to the table and keep their normal navigation.
            if (e->key() == Qt::Key_Space || m_window->sgParams->hasFocus()) {
                m_window->sgParamsKeyPress(e->key());
                if (e->key() == Qt::Key_Space) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TWeatherDlg2* m_window;
};

// GeoPoint holds normalised units with the longitude first, hence deg2nrm here and nrm2deg in
// ShowGraphAt. This point is the fallback when neither a map centre nor an own-ship position can
// be had.
GeoPoint defaultGraphPoint() { return GeoPoint{deg2nrm(kGraphDefaultLongitude), deg2nrm(kGraphDefaultLatitude)}; }

}  // namespace

// Builds the widgets once and ends with FillParamGrid, which shows the "No Data!" row as long as
// graphParams is empty. Signals are connected after the starting values are set, so setValue(3) on
// the days box does not run WGedtDaysChange during construction.
void TWeatherDlg2::buildGraphPage()
{
    auto* page = new QHBoxLayout(TabSheetGraph);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(4);
    auto* left = new QWidget(TabSheetGraph);
    left->setObjectName(QStringLiteral("PanelGraphLeft"));
    left->setFixedWidth(246);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    auto* top = new QHBoxLayout;
    cmbGraphType = new QComboBox(left);
    cmbGraphType->setObjectName(QStringLiteral("cmbGraphType"));
    for (const std::string& name : GraphTypeNames()) cmbGraphType->addItem(QString::fromStdString(name));
    top->addWidget(cmbGraphType, 1);
    auto* daysLabel = new QLabel(QStringLiteral("Days"), left);
    daysLabel->setObjectName(QStringLiteral("WGlblDays"));
    top->addWidget(daysLabel);
    WGudDays = new QSpinBox(left);
    WGudDays->setObjectName(QStringLiteral("WGudDays"));
    WGudDays->setRange(1, 10);
    WGudDays->setValue(3);
    top->addWidget(WGudDays);
    sbtFullGraph = new QToolButton(left);
    sbtFullGraph->setObjectName(QStringLiteral("sbtFullGraph"));
    sbtFullGraph->setCheckable(true);
    sbtFullGraph->setText(QStringLiteral("<>"));
    top->addWidget(sbtFullGraph);
    leftLayout->addLayout(top);

    sgParams = new QTableWidget(left);
    sgParams->setObjectName(QStringLiteral("sgParams"));
    sgParams->setColumnCount(3);
    sgParams->horizontalHeader()->hide();
    sgParams->verticalHeader()->hide();
    // FillParamGrid divides the viewport height by the same 21 to count the visible rows, so the
    // two numbers must change together.
    sgParams->verticalHeader()->setDefaultSectionSize(21);
    sgParams->verticalHeader()->setMinimumSectionSize(8);
    sgParams->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgParams->setSelectionMode(QAbstractItemView::SingleSelection);
    sgParams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgParams->setShowGrid(false);
    sgParams->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgParams->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // setItemDelegate does not take ownership; the parent argument is what ties the delegate's
    // life to the grid.
    sgParams->setItemDelegate(new ParamCellDelegate(this, sgParams));
    auto* filter = new ParamGridFilter(this, sgParams);
    // Qt delivers mouse presses to the viewport and key presses to the table, so the one filter
    // has to be installed on both.
    sgParams->viewport()->installEventFilter(filter);
    sgParams->installEventFilter(filter);
    leftLayout->addWidget(sgParams, 1);
    page->addWidget(left);

    CMWGraph = new weather::TCMapWeatherGraph(TabSheetGraph);
    page->addWidget(CMWGraph, 1);
    CMWGraph->OnMouseAction = [this](double argument) { CMWGraphMouseAction(argument); };

    // activated is sent for a choice by the user, not for setCurrentIndex in code. Code that
    // changes the index therefore has to call cmbGraphTypeChange itself, as ShowGraphPage and the
    // route fallback do.
    connect(cmbGraphType, qOverload<int>(&QComboBox::activated), this, [this] { cmbGraphTypeChange(); });
    connect(WGudDays, qOverload<int>(&QSpinBox::valueChanged), this, [this] { WGedtDaysChange(); });
    connect(sbtFullGraph, &QToolButton::clicked, this, [this] { sbtFullGraphClick(); });
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, [this] { SaveGraphImage(); });
    FillParamGrid();
}

// A test graph, when set, takes precedence over the widget. Callers get properties, providers and
// legends through this pointer and check it for null, while repaints and the saved image go to
// CMWGraph directly.
weather::IWeatherGraph* TWeatherDlg2::graphInterface() const
{
    if (m_testGraph != nullptr) return m_testGraph;
    return CMWGraph;
}

// ---- opening and closing ------------------------------------------------------------------------------------

void TWeatherDlg2::ShowGraphPage()
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded()) return;
    if (m_host->MainWindowExists()) m_host->RequestOverlayRedraw();
    // setChecked does not emit clicked, so sbtFullGraphClick does not run and the left panel has
    // to be shown explicitly on the next line.
    sbtFullGraph->setChecked(false);
    PageControlLeft->show();
    openPage(WeatherPage::Graph, sbtTimeline);
    weather::IWeatherGraph* graph = graphInterface();
    if (graph == nullptr) return;
    const UiColour face = UiColourScheme().sys(SysColour::BtnFace);
    // The graph is set up and the two providers are created at the first opening and kept
    // afterwards. This must come before ShowGraphAt, which returns without doing anything while
    // pointProvider is null.
    if (!graphCreated) {
        SetupWeatherGraph(*graph, face);
        pointProvider = weather::CreateFixedPointProvider();
        routeProvider = weather::CreateArrayProvider();
        graphCreated = true;
    } else {
        // The day, dusk or night colours of the moment, not those of the first opening.
        (void)graph->set_GraphProperty(weather::kGraphBackColour, com::Variant::fromUInt32(0xFF000000u | (face & 0xFFFFFFu)));
    }
    GeoPoint position = defaultGraphPoint();
    GeoPoint centre;
    if (m->GetMapCentre(&centre)) position = centre;
    ShowGraphAt(position, true);

    // The rows are built first, because the grid is filled from graphParams and the series
    // visibility at the end of this block is applied from the same rows.
    BuildGraphParams();
    FillParamGrid();
    SyncGraphCursorTime();
    ApplyGraphUnits();
    ApplyGraphSeriesVisibility();

    // The route editor lays its timed points out from the departures chosen here while the page is open.
    m_host->SetDepartureLink();
    pnlRouteTime->show();
    UpdateRouteDepartureTimes(true);
    // Set before cmbGraphTypeChange. From here on UpdateParamValuesAt and SaveGraphImage, which
    // both return early while the flag is false, do their work.
    graphPageOpen = true;

    // A route with points is preferred over types 0 to 2, and route 1 over route 2. If type 3 or 4
    // is already chosen it is kept, even when the other route has points too.
    if (graphType < 3) {
        const QSignalBlocker block(cmbGraphType);
        if (!route1Points.empty()) cmbGraphType->setCurrentIndex(3);
        else if (!route2Points.empty()) cmbGraphType->setCurrentIndex(4);
    }
    // Called even if the index did not change: it loads the data for the current type, and for a
    // route type it replaces the point graph set by ShowGraphAt above.
    cmbGraphTypeChange();
}

void TWeatherDlg2::HideGraphPage()
{
    graphPageOpen = false;
    m_host->ClearDepartureLink();
    pnlRouteTime->hide();
    PageControlLeft->show();
    closePage();
    // Type 0 is the one that gives the chart a pick position, so the overlay needs a redraw when
    // its graph closes. By now graphPageOpen is already false.
    if (graphType == 0) m_host->RequestOverlayRedraw();
}

void TWeatherDlg2::sbtFullGraphClick()
{
    PageControlLeft->setVisible(!sbtFullGraph->isChecked());
    // The button's state is an argument of the days calculation too, so the same number of days is
    // applied again after the panel is shown or hidden.
    SetGraphDays(WGudDays->value());
}

void TWeatherDlg2::WGedtDaysChange()
{
    if (dataLoaded()) SetGraphDays(WGudDays->value());
}

void TWeatherDlg2::SetGraphDays(int days)
{
    weather::IWeatherGraph* graph = graphInterface();
    if (!dataLoaded() || graph == nullptr) return;
    // The namespace is spelled out because the member of the same name hides the free function;
    // unqualified, the call would look up this method. The same holds for the other orveld:: calls
    // below.
    orveld::SetGraphDays(*graph, days, sbtFullGraph->isChecked());
}

void TWeatherDlg2::BuildGraphParams()
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded() || loadedParams.empty()) return;
    // The old rows go in as input and the result replaces them. A parameter whose units cannot be
    // read gets an empty unit text and does not stop the build.
    graphParams = orveld::BuildGraphParams(loadedParams, graphParams, [m](std::int32_t type) {
        std::int32_t code = 0;
        return com::succeeded(m->GetParamUnits(type, &code)) ? TWAlarmCondition::GetUnitName(code, true) : std::string();
    });
}

void TWeatherDlg2::ApplyGraphUnits()
{
    WeatherManager2* m = manager();
    weather::IWeatherGraph* graph = graphInterface();
    if (m == nullptr || !m->IsDataLoaded() || graph == nullptr) return;
    // nullopt reports that no unit code could be read for this type, which keeps a failed query
    // distinct from a valid code of 0.
    orveld::ApplyGraphUnits(*graph, [m](std::int32_t type) -> std::optional<std::int32_t> {
        std::int32_t code = 0;
        if (com::failed(m->GetParamUnits(type, &code))) return std::nullopt;
        return code;
    });
}

void TWeatherDlg2::ApplyGraphSeriesVisibility()
{
    weather::IWeatherGraph* graph = graphInterface();
    if (!dataLoaded() || graph == nullptr) return;
    orveld::ApplyGraphSeriesVisibility(*graph, graphParams);
}

void TWeatherDlg2::SyncGraphCursorTime()
{
    weather::IWeatherGraph* graph = graphInterface();
    if (!dataLoaded() || graph == nullptr) return;
    orveld::SyncGraphCursorTime(*graph, manager()->GetDisplayVariantTime());
}

// Points the shared pointProvider at one position and attaches it to the graph. This also takes
// the graph back from routeProvider when a route was shown before. Without a data interface the
// graph keeps the provider it has and is merely repainted.
void TWeatherDlg2::ShowGraphAt(GeoPoint position, bool withAlarmText)
{
    WeatherManager2* m = manager();
    weather::IWeatherGraph* graph = graphInterface();
    if (m == nullptr || !m->IsDataLoaded() || !pointProvider || graph == nullptr) return;
    if (withAlarmText) (void)pointProvider->SetAlarmExpression(m->GetAlarmExpression());
    if (auto data = m->GetDataInterface()) {
        (void)pointProvider->SetPointSource(std::move(data), nrm2deg(position.y), nrm2deg(position.x));
        (void)graph->set_DataProvider(pointProvider);
    }
    CMWGraph->update();
}

// Brings the graph in line with the combo box. graphType is stored before the data check, so a
// choice made without loaded data is remembered and used at the next opening of the page.
void TWeatherDlg2::cmbGraphTypeChange()
{
    const int previous = graphType;
    graphType = cmbGraphType->currentIndex();
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded()) return;
    GeoPoint position = defaultGraphPoint();
    // True when type 0 is entered, left or chosen again, as its pick position is shown on the
    // chart. Going from 0 to 1 redraws the overlay, going from 1 to 3 does not.
    const bool mapCenterChanged = graphType == 0 || previous == 0;
    switch (graphType) {
    case 0: {
        GeoPoint centre;
        if (m->GetMapCentre(&centre)) position = centre;
        ShowGraphAt(position, true);
        graphPickPosition = position;
        m_host->SetChartPickPosition(position);
        break;
    }
    case 1: {
        GeoPoint own;
        if (m->GetOwnShipPosition(&own)) position = own;
        ShowGraphAt(position, true);
        break;
    }
    case 3:
    case 4:
        // Types 3 and 4 stand for routes 1 and 2, hence the subtraction of 2.
        if (!showRouteGraph(graphType - 2)) {
            {
                const QSignalBlocker block(cmbGraphType);
                // Falls back to the previous type, or to 0 if that was a route as well: from 1 to
                // a failing 3 gives 1, from 3 to a failing 4 gives 0. The result is below 3, so
                // the call that follows cannot come back here and the recursion ends after one
                // step.
                cmbGraphType->setCurrentIndex(previous >= 3 ? 0 : previous);
            }
            cmbGraphTypeChange();
            return;
        }
        break;
    default: break;   // "Cursor Pos": the chart's mouse moves feed the graph
    }
    if (mapCenterChanged) m_host->RequestOverlayRedraw();
}

// Fills routeProvider with the weather along a route plus an alarm series and attaches it. False
// means that no route graph could be shown; the caller then picks another type.
bool TWeatherDlg2::showRouteGraph(int route)
{
    WeatherManager2* m = manager();
    weather::IWeatherGraph* graph = graphInterface();
    if (!routeProvider || graph == nullptr || m == nullptr) return false;
    (void)routeProvider->ClearSeries();
    // A pointer to the member itself, not a copy, so the second empty check sees any points that
    // EvaluateRouteAlarms has added.
    std::vector<TWRoutePoint>* points = route == 1 ? &route1Points : &route2Points;
    if (points->empty()) EvaluateRouteAlarms();
    if (points->empty()) return false;
    std::vector<TWAttribute> attributes;
    std::vector<std::vector<TimeSeriesPoint>> series;
    // relativeDirections goes into the analysis itself, which is why toggling that row needs a
    // rebuild of the route graph and not just a repaint.
    if (com::failed(m->AnalyzeRouteWeather(points, &attributes, &series, relativeDirections))) return false;
    // attributes and series are parallel lists, and the loop stops at the shorter one. An
    // attribute without points is skipped.
    for (std::size_t i = 0; i < attributes.size() && i < series.size(); ++i) {
        if (series[i].empty()) continue;
        if (com::failed(routeProvider->SetSeries(attributes[i].type, attributes[i].attribute, std::move(series[i])))) return false;
    }
    std::vector<TimeSeriesPoint> alarms;
    alarms.reserve(points->size());
    // The time conversion may throw for a point; that counts as a failed route graph and does not
    // leave this method as an exception.
    try {
        for (const TWRoutePoint& p : *points) alarms.push_back({DateTimeToVariantTime(p.time), static_cast<double>(p.mark)});
    } catch (const std::exception&) {
        return false;
    }
    (void)routeProvider->SetSeries(weather::kAlarmSeriesClass, weather::kAlarmSeriesAttr, std::move(alarms));
    if (com::failed(graph->set_DataProvider(routeProvider))) return false;
    CMWGraph->update();
    return true;
}

void TWeatherDlg2::SaveGraphImage()
{
    // The Ctrl+S shortcut covers the whole window, so it can fire while another page is showing.
    if (!graphPageOpen) return;
    const QDateTime now = QDateTime::currentDateTime();
    const std::string name = GraphImageName(now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute());
    const std::string folder = (m_host->ProgramFolder() / "Screens").string();
    std::string path;
    // A test can supply the path here instead of opening the modal dialog. An empty path means
    // cancelled in both branches.
    if (SaveGraphDialogForTesting) {
        path = SaveGraphDialogForTesting(name, folder);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save Weather Graph Image"), QString::fromStdString(folder), QStringLiteral("JPEG Image (*.jpg)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.selectFile(QString::fromStdString(name));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().front().toStdString();
    }
    if (path.empty()) return;
    try {
        SaveScreenshotImage(CMWGraph->grab().toImage(), path);
    } catch (const std::exception& e) {
        ShowMessagePage(std::string("The graph image could not be saved: ") + e.what());
    }
}

// ---- parameter grid ---------------------------------------------------------------------------------------------

void TWeatherDlg2::FillParamGrid()
{
    sgParams->clearContents();
    sgParams->setColumnWidth(0, 80);
    sgParams->setColumnWidth(1, 50);
    sgParams->setColumnWidth(2, 88);
    if (graphParams.empty()) {
        sgParams->setRowCount(1);
        sgParams->setItem(0, 0, new QTableWidgetItem(QStringLiteral("No Data!")));
        // This placeholder row has no entry in graphParams. sgParamsDrawCell draws no check box
        // while graphParams is empty, and toggleParamCell checks the row against its size.
        InitGridCheckCell(*sgParams, 0, 0, false, 0);
        sgParams->setItem(0, 1, new QTableWidgetItem);
        sgParams->setItem(0, 2, new QTableWidgetItem);
        return;
    }
    sgParams->setRowCount(static_cast<int>(graphParams.size()));
    for (int r = 0; r < sgParams->rowCount(); ++r) {
        const TWGraphParam& row = graphParams[std::size_t(r)];
        sgParams->setItem(r, 0, new QTableWidgetItem(latin1(row.name)));
        InitGridCheckCell(*sgParams, 0, r, row.checked, 1);
        sgParams->setItem(r, 1, new QTableWidgetItem);
        sgParams->setItem(r, 2, new QTableWidgetItem);
    }
    // All rows in sight: the name column takes the scroll bar's room.
    const int visibleRows = sgParams->viewport()->height() / 21;
    // With a viewport 430 pixels high, 430 / 21 gives 20 rows: up to 20 parameters need no scroll
    // bar and the name column grows from 80 to 97, from 21 on it stays at 80.
    if (visibleRows >= sgParams->rowCount()) sgParams->setColumnWidth(0, 97);
}

void TWeatherDlg2::sgParamsDrawCell(QPainter& painter, const QRect& rect, int row, int col, bool focused)
{
    painter.save();
    painter.setFont(sgParams->font());
    const QTableWidgetItem* item = sgParams->item(row, col);
    const QString text = item ? item->text() : QString();
    const QColor alarmText = colourOf(UiColourScheme().sys(SysColour::HighlightText));
    const QColor alarmBack = colourOf(UiColourScheme().sys(SysColour::Window));
    const QColor fontColour = sgParams->palette().color(QPalette::Text);
    const bool hasRow = row >= 0 && static_cast<std::size_t>(row) < graphParams.size();
    const bool alarmRow = hasRow && graphParams[std::size_t(row)].name == kGraphAlarmRow;
    QColor back = sgParams->palette().color(QPalette::Base), fore = fontColour;
    if (alarmRow) {
        back = alarmBack;
        // In the alarm row the name always has the highlight colour, the value just for these two
        // texts. Other values keep the normal text colour.
        if (col == 0 || (col == 2 && (text == QStringLiteral("Alarm") || text == QStringLiteral("Cyclone!")))) fore = alarmText;
    } else if (col == 2 && valuesAtChartCursor) {
        // Green marks values read at the chart's cursor; CMWGraphMouseAction clears the flag, and
        // values under the graph's own cursor are drawn in the normal colour.
        fore = QColor(0, 128, 0);
    }
    painter.fillRect(rect, back);
    weather::IWeatherGraph* graph = graphInterface();
    if (col == 1 && hasRow && graphParams[std::size_t(row)].seriesCount > 0 && graph != nullptr) {
        const TWGraphParam& p = graphParams[std::size_t(row)];
        const QRect l = rect.adjusted(5, 2, -5, -2);
        const auto legend = [&](const TWGraphSeries& s, const QRect& r) { (void)graph->DrawLegend(s.classCode, s.attrCode, r, &painter); };
        // A row with three series drops to two while "(Periods)" is unchecked, so the third key
        // disappears. Rows with one or two series are not affected.
        const int count = p.seriesCount == 3 && !PeriodsChecked(graphParams) ? 2 : p.seriesCount;
        if (count == 1) {
            // A cell of 50 by 21 gives l a size of 40 by 17. Class 6 then gets 14 by 15 and class
            // 12 gets 22 by 11; the other classes use the whole of l.
            if (p.series[0].classCode == 6) legend(p.series[0], l.adjusted(13, 4, -13, 2));
            else if (p.series[0].classCode == 12) legend(p.series[0], l.adjusted(9, 3, -9, -3));
            else legend(p.series[0], l);
        } else if (count == 2) {
            // The second series has a strip 10 pixels wide at the left. The first starts at 15,
            // which leaves a gap of 5 between the two keys.
            legend(p.series[0], QRect(QPoint(l.left() + 15, l.top()), l.bottomRight()));
            legend(p.series[1], QRect(l.left(), l.top(), 10, l.height()));
        } else {
            // Splits the height between series 0 above and series 2 below, with the odd pixel
            // going to the upper one: a height of 17 gives 9 and 8. Series 1 keeps the strip at
            // the left over the full height.
            const int middle = l.top() + (l.height() + 1) / 2;
            legend(p.series[0], QRect(QPoint(l.left() + 15, l.top()), QPoint(l.right(), middle - 1)));
            legend(p.series[2], QRect(QPoint(l.left() + 15, middle), l.bottomRight()));
            legend(p.series[1], QRect(l.left(), l.top(), 10, l.height()));
        }
        // Key cells end here without text or focus frame. This exit needs its own restore to
        // balance the save at the top.
        painter.restore();
        return;
    }
    int textLeft = rect.left() + 2;
    if (GridCellHasCheckBox(*sgParams, col, row) && !graphParams.empty()) {
        const int size = sgParams->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QStyleOptionButton box;
        box.rect = QRect(rect.left() + 2, rect.center().y() - size / 2, size, size);
        box.state = QStyle::State_Enabled | (GridCellIsChecked(*sgParams, col, row) ? QStyle::State_On : QStyle::State_Off);
        sgParams->style()->drawControl(QStyle::CE_CheckBox, &box, &painter, sgParams);
        // With a box 13 pixels wide in a cell starting at 0, the box covers 2 to 14 and the text
        // starts at 17. Without a box the text starts at 2.
        textLeft = box.rect.right() + 3;
    }
    painter.setPen(fore);
    painter.drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (focused) {
        painter.setPen(QPen(fontColour, 1, Qt::DotLine));
        // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it
        // is shrunk by one to keep the frame inside the cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

// Shared by mouse and keyboard. The check state lives both in the grid cell and in graphParams;
// both are changed here, because drawing reads the cell while series visibility reads the row.
void TWeatherDlg2::toggleParamCell(int row, int col)
{
    const bool checked = !GridCellIsChecked(*sgParams, col, row);
    SetGridCellChecked(*sgParams, col, row, checked ? 1 : 0);
    if (static_cast<std::size_t>(row) < graphParams.size()) {
        TWGraphParam& p = graphParams[std::size_t(row)];
        p.checked = checked;
        ApplyGraphSeriesVisibility();
        // The key does what the mouse does on the relative-directions row: a route graph is rebuilt.
        if (p.name == kGraphRelDirRow) {
            // Must be stored before cmbGraphTypeChange, since showRouteGraph reads it for the
            // analysis. The call runs for the point types too and reloads their graph.
            relativeDirections = checked;
            cmbGraphTypeChange();
        }
    }
    // "(Periods)" changes the wave rows' keys.
    sgParams->viewport()->update();
}

void TWeatherDlg2::sgParamsMouseDown(int x, int y)
{
    int row = -1, col = -1;
    // row and col are filled in by GridCellAtMouse, so the check box test may run only after it
    // has succeeded.
    if (!GridCellAtMouse(*sgParams, x, y, row, col) || !GridCellHasCheckBox(*sgParams, col, row)) return;
    toggleParamCell(row, col);
}

void TWeatherDlg2::sgParamsKeyPress(int key)
{
    // While the monitor's video input is switched away, a key press just brings it back. Space
    // does not toggle a box in that case.
    if (m_host->MonitorVideoSwitched()) {
        m_host->RestoreMonitorVideoInput();
        return;
    }
    if (key != Qt::Key_Space) return;
    const int row = sgParams->currentRow();
    // currentColumn is -1 when no cell is current; the row is -1 then as well and the check below
    // ends the method.
    const int col = std::max(sgParams->currentColumn(), 0);
    // The row's check box sits in its first cell, whichever cell of the row is current.
    const int boxCol = GridCellHasCheckBox(*sgParams, col, row) ? col : 0;
    if (row < 0 || !GridCellHasCheckBox(*sgParams, boxCol, row)) return;
    toggleParamCell(row, boxCol);
}

namespace {
void setValueCells(QTableWidget& grid, const GraphValueCells& cells)
{
    for (int r = 0; r < grid.rowCount() && static_cast<std::size_t>(r) < cells.size(); ++r) {
        // No value means that the cell keeps its present text, whereas an empty string clears it.
        if (!cells[std::size_t(r)]) continue;
        QTableWidgetItem* item = grid.item(r, 2);
        // The grid takes ownership of the new item.
        if (item == nullptr) grid.setItem(r, 2, item = new QTableWidgetItem);
        item->setText(latin1(*cells[std::size_t(r)]));
    }
}
}  // namespace

void TWeatherDlg2::CMWGraphMouseAction(double argument)
{
    // Cleared before the cells are written, so that the repaint they cause already uses the normal
    // text colour.
    valuesAtChartCursor = false;
    weather::IWeatherGraph* graph = graphInterface();
    if (graph == nullptr) return;
    setValueCells(*sgParams, ValuesUnderGraphCursor(*graph, graphParams, sgParams->rowCount(), relativeDirections, argument));
}

void TWeatherDlg2::UpdateParamValuesAt(GeoPoint position)
{
    WeatherManager2* m = manager();
    if (m == nullptr || !m->IsDataLoaded() || graphParams.empty() || !graphCreated || !graphPageOpen) return;
    valuesAtChartCursor = true;
    // The values are written into graphParams, which ValuesAtChartPosition then turns into cell
    // texts.
    if (com::failed(m->GetParamValuesAt(position, &graphParams))) {
        // Sets every value cell to an empty string, so a failed query blanks the column and leaves
        // no values from an earlier position.
        setValueCells(*sgParams, GraphValueCells(static_cast<std::size_t>(sgParams->rowCount()), std::string()));
        return;
    }
    weather::IWeatherGraph* graph = graphInterface();
    if (graph == nullptr) return;
    setValueCells(*sgParams, ValuesAtChartPosition(*graph, graphParams, sgParams->rowCount()));
}

}  // namespace orveld
