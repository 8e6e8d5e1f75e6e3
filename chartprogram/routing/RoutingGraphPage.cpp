// The routing window's graph page: the weather along the route as time series in the weather graph, the
// parameter grid beside it, the time axis, the units, and the read-out under the graph's cursor.
#include "chartprogram/routing/RoutingExport.h"
#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/userobjects/EditorWidgets.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/weather/WeatherGraphPage.h"
#include "chartprogram/weather/WeatherParamGrid.h"
#include "platform/os/Paths.h"
#include "platform/weather/TCMapWeatherGraph.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace orveld {

namespace {
// Maps each byte to the code point of the same value, so the single byte \xB0 in the direction
// texts becomes the degree sign. Decoding as UTF-8 would lose it.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
com::Variant ui4(std::uint32_t v) { return com::Variant::fromUInt32(v); }
// A VT_BOOL true is -1, all bits set, not 1.
com::Variant boolean(bool v) { return com::Variant::fromInteger(com::VT_BOOL, v ? -1 : 0); }

// A cursor time above this bound means "no time" and empties the read-out. Infinity is above it
// too; a NaN is not, because it fails the comparison, so it needs its own test later.
constexpr double kNoTimeBound = 1.797693134862316e300;

// The parameter grid's cells are painted by the window.
class ParamCellDelegate : public QStyledItemDelegate {
public:
    using Paint = std::function<void(QPainter&, const QRect&, int col, int row, bool focused)>;
    ParamCellDelegate(Paint paint, QObject* parent) : QStyledItemDelegate(parent), m_paint(std::move(paint)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The callback takes the column before the row, the same order as drawParamCell.
        m_paint(*painter, option.rect, index.column(), index.row(), (option.state & QStyle::State_HasFocus) != 0);
    }

private:
    Paint m_paint;
};

// A graph format holding exactly one floating conversion, else none.
std::optional<std::string> numberFormat(const weather::IWeatherGraph& graph, const TWGraphSeries& s)
{
    com::Variant v;
    if (com::failed(graph.get_TimeSeriesProperty(s.classCode, s.attrCode, weather::kSeriesFormat, &v))) return std::nullopt;
    // Points into v, so the text is copied into the result before v goes out of scope.
    const std::string* f = v.text();
    // A trial run with 0.0 tests the format: one that FormatGraphNumber turns into an empty text
    // is refused here, before a real value is formatted with it.
    if (f == nullptr || f->empty() || FormatGraphNumber(*f, 0.0).empty()) return std::nullopt;
    return *f;
}

// The two switch rows are known by name only. They have a seriesCount of 0, so code that reads
// series[0] has to leave them out first.
bool isSwitch(const TWGraphParam& row) { return row.name == kGraphRelDirRow || row.name == kGraphPeriodsRow; }
}  // namespace

// Picks the label step from the day count and the graph's width, and shortens the day label as
// space runs out. For 12 days at width 800 the width class is 1, the step is kSteps[11][1] = 8 and
// the format is "%d/%m".
GraphTimeWindow RoutingGraphTimeWindow(int days, int width)
{
    // One row for each day count from 1 to 15, one column for each width class, widest first.
    // Steps never shrink with more days or less width.
    static constexpr int kSteps[15][3] = {{1, 1, 1}, {1, 2, 2},  {2, 2, 3},  {2, 3, 4},   {2, 4, 4},
                                          {3, 4, 6}, {3, 6, 6},  {3, 6, 6},  {4, 6, 8},   {4, 6, 8},
                                          {6, 8, 8}, {6, 8, 12}, {6, 8, 12}, {8, 12, 12}, {8, 12, 12}};
    // The clamp keeps d - 1 inside the table; 0 days counts as 1 and 40 as 15.
    const int d = std::clamp(days, 1, 15);
    const int widthClass = width >= 960 ? 0 : width >= 710 ? 1 : 2;
    const bool narrow = widthClass == 2;
    std::string format = "%a %d/%m";
    // The shortest format has to be tested first: a narrow graph of 13 days also meets the next
    // condition and would get the longer "%d/%m".
    if (narrow && d > 12)
        format = "%d.";
    else if (d > 10 || (narrow && d > 7))
        format = "%d/%m";
    return {d, kSteps[d - 1][widthClass], format};
}

int DaysFromExtent(double extent)
{
    if (!(extent > 0)) return 1;   // also not a number
    // Tested before the cast below, because converting a double too large for an int is undefined.
    if (extent > 15) return 15;
    // A part of a day takes a whole one: 2.0 gives 2, 2.1 gives 3.
    return std::clamp(static_cast<int>(std::ceil(extent)), 1, 15);
}

// Brings the angle into one turn and writes it by mode: signed for 1, port or starboard for 2,
// else 0 to 360. With class 4 and d = 30 the angle becomes 210, which gives -150 in mode 1, "150°
// P" in mode 2 and 210 otherwise.
std::string RoutingDirectionText(double d, int classCode, int mode)
{
    // Written as a negated range so that a NaN also gives an empty text.
    if (!(d > -1e10 && d < 1e10)) return {};
    // Class 4 is turned round by half a circle before the text is made; the other classes are
    // shown as they come.
    if (classCode == 4) d = std::fmod(d + 180.0, 360.0);
    d = std::fmod(d, 360.0);
    // fmod keeps the sign of its first operand, so -30 stays -30 and becomes 330 here.
    if (d < 0) d += 360.0;
    if (mode == 1) return FormatGraphNumber("%3.0f\xB0", d > 180 ? d - 360 : d);
    // Exactly 0 and exactly 180 both count as starboard.
    if (mode == 2) return d > 180 ? FormatGraphNumber("%3.0f\xB0 P", 360 - d) : FormatGraphNumber("%3.0f\xB0 S", d);
    return FormatGraphNumber("%3.0f\xB0", d);
}

// Builds the legend panel and the graph and wires their events. No graph properties are set here;
// that waits for setupGraph on the first ShowGraphPage.
void TSWRoutingDlg::buildGraphPage()
{
    auto* layout = new QHBoxLayout(TabSheetGraph);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelGraphLegend = new QFrame(TabSheetGraph);
    PanelGraphLegend->setObjectName(QStringLiteral("PanelGraphLegend"));
    PanelGraphLegend->setFixedWidth(237);
    auto* column = new QVBoxLayout(PanelGraphLegend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget(PanelGraphLegend);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 2, 2, 2);
    lblGraphTitle = new QLabel(top);
    lblGraphTitle->setObjectName(QStringLiteral("lblGraphTitle"));
    WGedtDays = new QLineEdit(QStringLiteral("3"), top);
    WGedtDays->setObjectName(QStringLiteral("WGedtDays"));
    // The user can't type here, so a new text comes from code, such as the up-down's callback
    // below.
    WGedtDays->setReadOnly(true);
    WGedtDays->setFixedWidth(30);
    WGudDays = new UpDown(1, 15, top);
    WGudDays->setObjectName(QStringLiteral("WGudDays"));
    // Set before the callback exists, so this first position can't run it; the edit already starts
    // with the same 3.
    WGudDays->setPosition(3);
    // The up-down only writes the text. The edit's textChanged signal then applies the time
    // window, and setting an unchanged text emits nothing.
    WGudDays->changing = [this](int value, int direction) {
        if (direction != 0) WGedtDays->setText(QString::number(value));
    };
    connect(WGedtDays, &QLineEdit::textChanged, this, [this] {
        const SWRoutingManager* m = routingManager();
        if (m != nullptr && m->HasRouteData(0)) SetGraphTimeWindow(WGudDays->position());
    });
    topRow->addWidget(lblGraphTitle, 1);
    topRow->addWidget(WGedtDays);
    topRow->addWidget(WGudDays);
    column->addWidget(top);
    sgParams = new QTableWidget(15, 3, PanelGraphLegend);
    sgParams->setObjectName(QStringLiteral("sgParams"));
    sgParams->horizontalHeader()->hide();
    sgParams->verticalHeader()->hide();
    sgParams->verticalHeader()->setDefaultSectionSize(26);
    sgParams->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgParams->setSelectionMode(QAbstractItemView::SingleSelection);
    sgParams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgParams->setShowGrid(false);
    sgParams->setItemDelegate(new ParamCellDelegate(
        [this](QPainter& p, const QRect& r, int c, int row, bool focused) { drawParamCell(p, r, c, row, focused); }, sgParams));
    // Two filters are needed: mouse presses in a table arrive at its viewport, key presses at the
    // table itself.
    sgParams->viewport()->installEventFilter(this);
    sgParams->installEventFilter(this);
    column->addWidget(sgParams, 1);
    buildLimitsBar(PanelGraphLegend, true);
    column->addWidget(PanelGraphLeftBottom);
    layout->addWidget(PanelGraphLegend);
    CMapWeatherGraph = new weather::TCMapWeatherGraph(TabSheetGraph);
    CMapWeatherGraph->setObjectName(QStringLiteral("CMapWeatherGraph"));
    CMapWeatherGraph->OnMouseAction = [this](double t) { CMapWeatherGraphMouseAction(t); };
    layout->addWidget(CMapWeatherGraph, 1);
    // Installed last, since the resize branch of eventFilter reads WGudDays, which has to exist by
    // then.
    TabSheetGraph->installEventFilter(this);
}

bool TSWRoutingDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TabSheetGraph && event->type() == QEvent::Resize) {
        // The label step and format depend on the width, so a resize works them out again for the
        // same number of days.
        SetGraphTimeWindow(WGudDays->position());
    } else if (sgParams != nullptr && watched == sgParams->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        // The press is not swallowed: the table still gets it and moves its current cell.
        sgParamsMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    } else if (watched == sgParams && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Keys that produce no text, such as the arrows, skip this and go on to the table.
        if (!t.isEmpty()) sgParamsKeyPress(t.at(0).toLatin1());
        // The blank ends here, so that the table does not also act on it with its own handling of
        // the space key.
        if (t == QStringLiteral(" ")) return true;
    }
    return QWidget::eventFilter(watched, event);
}

weather::IWeatherGraph* TSWRoutingDlg::GraphInterface() const
{
    // A set override takes the place of the real widget for property, data and legend calls; the
    // saved image still comes from CMapWeatherGraph.
    if (m_graphOverride != nullptr) return m_graphOverride;
    return CMapWeatherGraph;
}

// Any override from 0 up counts, so a width of 0 can be forced; a negative value means the real
// width.
int TSWRoutingDlg::GraphWidth() const { return m_graphWidthOverride >= 0 ? m_graphWidthOverride : CMapWeatherGraph->width(); }

// Shows the page, then fills it in a fixed order. The set-up creates the data provider, the
// parameter list feeds the grid and the visibility, and the series must be loaded before the days
// are fitted to their extent. Without route data the later steps return without effect.
void TSWRoutingDlg::ShowGraphPage()
{
    sizeForResultPage();
    PageControlMain->setCurrentWidget(TabSheetGraph);
    // Puts the window's lower edge on the screen's lower edge and leaves x alone: a window 300
    // high on a screen 1080 high at y = 0 goes to y = 780.
    if (const QScreen* s = screen()) move(x(), s->geometry().y() + s->geometry().height() - height());
    if (m_host != nullptr) {
        m_host->LayoutPanels();
        m_host->RequestChartRedraw();
    }
    if (!isVisible()) show();
    weather::IWeatherGraph* g = GraphInterface();
    if (g == nullptr) return;
    if (!m_graphSetUp) setupGraph(*g);
    BuildParamList();
    FillParamGrid();
    SetGraphTimeToDeparture();
    SetGraphUnits();
    ApplySeriesVisibility();
    LoadGraphSeries();
    FitGraphDaysToData();
}

// One-time set-up of the graph. Results are discarded, so a property the graph refuses does not
// stop the rest.
void TSWRoutingDlg::setupGraph(weather::IWeatherGraph& g)
{
    (void)g.SetFont("Haettenschweiler", 14, 400);
    // Pairs of class and attribute code, the key by which the graph and the data provider know a
    // series.
    static constexpr std::pair<int, int> kEnabled[] = {{1, 5},   {5, 15},  {5, 14},  {6, 18}, {13, 11},
                                                       {8, 25},  {8, 24},  {8, 28},  {10, 25}, {10, 24},
                                                       {10, 28}, {4, 15},  {4, 14},  {15, 38}};
    for (const auto& [c, a] : kEnabled) (void)g.set_TimeSeriesEnabled(c, a, true);
    const QColor face = palette().color(QPalette::Button);
    // Packs the colour with red in the lowest byte, the reverse of Qt's own order: red 0x10, green
    // 0x20, blue 0x30 gives 0xFF302010.
    const std::uint32_t faceValue = 0xFF000000u | (std::uint32_t(face.blue()) << 16) | (std::uint32_t(face.green()) << 8) |
                                    std::uint32_t(face.red());
    const std::pair<std::int32_t, com::Variant> props[] = {
        {0, ui4(3)},   {10, ui4(2)},  {4, ui4(1)},  {5, ui4(1)},  {6, ui4(2)},  {7, ui4(2)},
        {9, ui4(2)},   {8, ui4(3)},   {1, ui4(1)},  {2, ui4(6)},  {3, ui4(5)},  {12, ui4(2)},
        {13, ui4(3)},  {14, ui4(3)},  {16, ui4(0xFF808080u)}, {21, com::Variant::fromString("%a %d/%m")},
        {15, ui4(1)},  {19, ui4(faceValue)}, {24, ui4(0)}, {25, ui4(0)}, {26, ui4(3)},
        {28, com::Variant::fromString("%d/%m %H:%M")}, {27, boolean(false)}, {29, boolean(false)}};
    for (const auto& [p, v] : props) (void)g.set_GraphProperty(p, v);
    static constexpr std::pair<int, int> kLined[] = {{1, 5}, {4, 15}, {5, 15}, {8, 25}, {8, 28}, {10, 25}, {13, 11}, {10, 28}};
    for (const auto& [c, a] : kLined) (void)g.set_TimeSeriesProperty(c, a, 4, ui4(2));
    (void)g.set_TimeSeriesProperty(5, 15, 3, ui4(0xFF5FCC5Fu));
    (void)g.set_TimeSeriesProperty(5, 14, 3, ui4(0xFF5FCC5Fu));
    static constexpr std::pair<int, int> kDirections[] = {{4, 14}, {5, 14}, {8, 24}, {10, 24}};
    // Each of the four direction series gets the same four property values, 16 calls in all.
    for (const auto& [p, v] : std::initializer_list<std::pair<int, std::uint32_t>>{{8, 2}, {7, 4}, {9, 10}, {10, 20}})
        for (const auto& [c, a] : kDirections) (void)g.set_TimeSeriesProperty(c, a, p, ui4(v));
    // LoadGraphSeries and FitGraphDaysToData do nothing until this provider exists.
    m_provider = weather::CreateArrayProvider();
    // From here on SetGraphTimeWindow takes effect, and ShowGraphPage does not run the set-up
    // again.
    m_graphSetUp = true;
}

// Rebuilds the rows from the loaded weather parameters, in their order, and carries the user's
// ticks over by class code. The switch rows come after them, the periods row last.
void TSWRoutingDlg::BuildParamList()
{
    const SWRoutingManager* m = routingManager();
    const std::vector<TWParam>* loaded = m != nullptr ? m->GetWeatherParameters() : nullptr;
    // With nothing loaded the former rows stay as they are.
    if (loaded == nullptr || loaded->empty()) return;
    std::vector<std::int32_t> remembered;
    // The switch rows are left out because they have no class code; their ticks live in
    // m_showRelativeDirection and m_showPeriods.
    for (const TWGraphParam& r : m_params)
        if (r.checked && r.seriesCount >= 1 && !isSwitch(r)) remembered.push_back(r.series[0].classCode);
    struct Kind {
        std::int32_t type;
        const char* name;
        int count;
        bool always;
    };
    // A kind marked as always is ticked at each rebuild, even if the user had unticked it. The
    // others start unticked unless remembered.
    static constexpr Kind kKinds[] = {{1, "Pressure", 1, false},    {4, "Wind", 2, true},
                                      {5, "Current", 2, false},     {6, "Rain/Snow", 1, false},
                                      {8, "Swell Waves", 3, false}, {10, "Total Waves", 3, true}};
    std::vector<TWGraphParam> rows;
    bool wind = false, waves = false;
    for (const TWParam& p : *loaded) {
        const Kind* kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& k) { return k.type == p.type; });
        // A loaded type without an entry in the table gets no row.
        if (kind == std::end(kKinds)) continue;
        TWGraphParam row;
        row.name = kind->name;
        std::int32_t unit = 0;
        SWRoutingManager::GetDefaultUnit(p.type, &unit);
        row.unitText = SWRoutingManager::GetUnitName(unit, true);
        row.seriesCount = kind->count;
        const bool wave = p.type == 8 || p.type == 10;
        // The slots have fixed roles that the read-out and the legend rely on: 0 is the main
        // value, 1 the direction, 2 the period. Wind becomes (4, 15) and (4, 14); total waves
        // becomes (10, 25), (10, 24) and (10, 28).
        row.series[0] = {p.type, wave ? 25 : p.type == 1 ? 5 : p.type == 6 ? 18 : 15, ""};
        if (kind->count >= 2) row.series[1] = {p.type, wave ? 24 : 14, ""};
        if (kind->count == 3) row.series[2] = {p.type, 28, ""};
        row.checked = kind->always || std::find(remembered.begin(), remembered.end(), p.type) != remembered.end();
        wind = wind || p.type == 4;
        waves = waves || wave;
        rows.push_back(std::move(row));
    }
    if (wind) rows.push_back(TWGraphParam{{}, kGraphRelDirRow, "", 0, m_showRelativeDirection, {}});
    // Must stay the last row: the visibility, the legend and the read-out look at m_params.back()
    // to learn whether periods are shown. Only wave rows ask, and any wave row brings this one
    // with it.
    if (waves) rows.push_back(TWGraphParam{{}, kGraphPeriodsRow, "", 0, m_showPeriods, {}});
    m_params = std::move(rows);
}

void TSWRoutingDlg::FillParamGrid()
{
    const auto cell = [this](int c, int r, const std::string& text) {
        QTableWidgetItem* item = sgParams->item(r, c);
        // Cells are created on first use and reused afterwards, so refilling the grid keeps
        // existing items.
        if (item == nullptr) sgParams->setItem(r, c, item = new QTableWidgetItem);
        item->setText(latin1(text));
    };
    if (m_params.empty()) {
        // The row count comes first, because a QTableWidget does not store an item outside its
        // range.
        sgParams->setRowCount(1);
        cell(0, 0, "No Data!");
        cell(1, 0, "");
        cell(2, 0, "");
        InitGridCheckCell(*sgParams, 0, 0, false, 0);
        return;
    }
    sgParams->setColumnWidth(0, 80);
    sgParams->setColumnWidth(1, 50);
    // The read-out column grows by 20 for each extra value shown: 88 with none, 108 with one, 128
    // with both.
    sgParams->setColumnWidth(2, 88 + (m_showPeriods ? 20 : 0) + (m_showRelativeDirection ? 20 : 0));
    const int rows = static_cast<int>(m_params.size());
    sgParams->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        cell(0, r, m_params[std::size_t(r)].name);
        InitGridCheckCell(*sgParams, 0, r, m_params[std::size_t(r)].checked, 1);
        cell(1, r, "");
        cell(2, r, "");
    }
    // Counts the rows that fit without scrolling; max() avoids a division by zero. If all fit, the
    // name column takes 17 more: a viewport 208 high with sections of 26 holds 8 rows, so 8
    // parameters give a width of 97.
    const int visibleRows = sgParams->viewport()->height() / std::max(1, sgParams->verticalHeader()->defaultSectionSize());
    if (visibleRows >= rows) sgParams->setColumnWidth(0, 80 + 17);
}

void TSWRoutingDlg::SetGraphTimeToDeparture()
{
    const SWRoutingManager* m = routingManager();
    weather::IWeatherGraph* g = GraphInterface();
    double start = 0;
    // The order matters: the start time is asked for only when there is route data, and this
    // condition is also what fills start.
    if (m == nullptr || !m->HasRouteData(0) || !m->GetStartTime(&start) || g == nullptr) return;
    SyncGraphCursorTime(*g, start);
}

void TSWRoutingDlg::SetGraphUnits()
{
    const SWRoutingManager* m = routingManager();
    weather::IWeatherGraph* g = GraphInterface();
    if (m == nullptr || !m->HasRouteData(0) || g == nullptr) return;
    // Uses the same GetDefaultUnit as BuildParamList, so the graph's values and the unit texts in
    // the grid agree.
    ApplyGraphUnits(*g, [](std::int32_t type) -> std::optional<std::int32_t> {
        std::int32_t unit = 0;
        SWRoutingManager::GetDefaultUnit(type, &unit);
        return unit;
    });
}

void TSWRoutingDlg::ApplySeriesVisibility()
{
    const SWRoutingManager* m = routingManager();
    weather::IWeatherGraph* g = GraphInterface();
    if (m == nullptr || !m->HasRouteData(0) || g == nullptr) return;
    // Sea temperature has no row, so nothing could show or hide it again: it stays hidden.
    static constexpr std::pair<int, int> kHidden[] = {{1, 5},   {4, 15},  {4, 14}, {5, 15}, {5, 14}, {6, 18},
                                                      {10, 25}, {10, 24}, {10, 28}, {8, 25}, {8, 24}, {8, 28},
                                                      {9, 25},  {9, 24},  {9, 28},  {13, 11}};
    // Everything is hidden first and the ticked rows shown afterwards, so an unticked row needs no
    // handling of its own.
    for (const auto& [c, a] : kHidden) (void)g->set_TimeSeriesProperty(c, a, weather::kSeriesVisible, boolean(false));
    (void)g->set_TimeSeriesProperty(weather::kAlarmSeriesClass, weather::kAlarmSeriesAttr, weather::kSeriesVisible, boolean(true));
    if (m_params.empty()) return;
    // For the wave classes below, the last row is the periods switch, so this says whether periods
    // are wanted.
    const bool lastShown = m_params.back().checked;
    // Every row, the last one too: a ticked last parameter row is drawn.
    for (const TWGraphParam& r : m_params) {
        if (!r.checked || isSwitch(r)) continue;
        // min() keeps the index inside the three series slots whatever the count says.
        for (int i = 0; i < std::min(r.seriesCount, 3); ++i) {
            const TWGraphSeries& s = r.series[std::size_t(i)];
            // The third series of a wave class is its period, drawn only with the periods switch
            // on.
            if (i == 2 && (s.classCode == 8 || s.classCode == 9 || s.classCode == 10) && !lastShown) continue;
            (void)g->set_TimeSeriesProperty(s.classCode, s.attrCode, weather::kSeriesVisible, boolean(true));
        }
    }
    (void)g->InvalidateGraph();
}

// Refills the provider from the route and hands it to the graph. The old series are cleared first,
// so they are gone from the provider even if building the new ones fails.
void TSWRoutingDlg::LoadGraphSeries()
{
    const SWRoutingManager* m = routingManager();
    if (m == nullptr || !m->HasRouteData(0) || !m_provider) return;
    (void)m_provider->ClearSeries();
    std::vector<TWAttribute> keys;
    std::vector<std::vector<TimeSeriesPoint>> series;
    // The relative-direction switch changes the data itself, so toggling it needs a reload and not
    // just a repaint.
    if (!m->BuildWeatherSeries(keys, series, m_showRelativeDirection)) return;
    // keys and series run in parallel; the shorter one sets the limit.
    for (std::size_t i = 0; i < keys.size() && i < series.size(); ++i) {
        if (series[i].empty()) continue;
        // A refused series ends the loading, but those already stored are still shown.
        if (com::failed(m_provider->SetSeries(keys[i].type, keys[i].attribute, series[i]))) break;
    }
    if (weather::IWeatherGraph* g = GraphInterface()) {
        (void)g->set_DataProvider(m_provider);
        (void)g->InvalidateGraph();
    }
}

void TSWRoutingDlg::btnGraphSaveClick()
{
    const SWRoutingManager* m = routingManager();
    if (!isVisible() || m == nullptr || m_host == nullptr) return;
    if (!m->HasRouteData(0) || !IsGraphPageActive()) return;
    RoutingSaveDialog dialog;
    dialog.initialFolder = os::programFolder() / "Screens";
    // Gives a name such as "Route weather graph 3.Mar.jpg", with the day taken from the host's
    // clock.
    dialog.fileName = m->GetRouteName() + " weather graph " + RouteDayMonthText(m_host->Now()) + ".jpg";
    dialog.title = "Save weather graph image";
    dialog.filter = "JPEG Image (*.jpg)|*.jpg";
    const std::optional<std::filesystem::path> file = m_host->ChooseSaveFile(dialog);
    // A cancelled dialog ends quietly, without a message.
    if (!file) return;
    // The picture is taken after the dialog has closed, so the page's state is asked for again
    // here.
    const bool saved = SaveGraphImage(*file, CMapWeatherGraph->grab().toImage(), IsGraphPageActive());
    ShowInfoMessage(saved ? "Weather graph image has been saved successfully." : "Failed to save weather graph image!", "", 60);
}

void TSWRoutingDlg::SetGraphTimeWindow(int days)
{
    const SWRoutingManager* m = routingManager();
    weather::IWeatherGraph* g = GraphInterface();
    // Before the graph's one-time set-up there is nothing to size: the set-up sets the days itself.
    if (m == nullptr || !m->HasRouteData(0) || g == nullptr || !m_graphSetUp) return;
    // The clamped w.days goes to the graph, not the argument, so the graph gets between 1 and 15
    // days.
    const GraphTimeWindow w = RoutingGraphTimeWindow(days, GraphWidth());
    (void)g->set_GraphProperty(weather::kGraphDayFormat, com::Variant::fromString(w.format));
    (void)g->set_GraphProperty(weather::kGraphDays, ui4(static_cast<std::uint32_t>(w.days)));
    (void)g->set_GraphProperty(weather::kGraphLabelStep, ui4(static_cast<std::uint32_t>(w.step)));
    (void)g->InvalidateGraph();
}

void TSWRoutingDlg::FitGraphDaysToData()
{
    const SWRoutingManager* m = routingManager();
    if (m == nullptr || !m->HasRouteData(0) || GraphInterface() == nullptr || !m_provider) return;
    double start = 0, extent = 0;
    // If the provider can't tell its extent, the current number of days stays.
    if (com::failed(m_provider->GetExtent(&start, &extent))) return;
    // Rounds up so that the whole series fits: an extent of 4.3 days selects 5.
    WGudDays->setPosition(DaysFromExtent(extent));
}

// Copies the tick from the grid to the row and redraws. The grid cell is the source, so callers
// have to toggle it before they call.
void TSWRoutingDlg::paramsChanged(int row)
{
    if (row < 0 || row >= static_cast<int>(m_params.size())) return;
    m_params[std::size_t(row)].checked = GridCellIsChecked(*sgParams, 0, row);
    ApplySeriesVisibility();
}

void TSWRoutingDlg::sgParamsMouseDown(int x, int y)
{
    int row = -1, col = -1;
    if (!GridCellAtMouse(*sgParams, x, y, row, col) || !GridCellHasCheckBox(*sgParams, col, row)) return;
    SetGridCellChecked(*sgParams, col, row, GridCellIsChecked(*sgParams, col, row) ? 0 : 1);
    // The "No Data!" line has no parameter behind it, so there is nothing to update.
    if (row >= static_cast<int>(m_params.size())) return;
    // Has to come before the width loop and the switch handling, which read the new checked value.
    paramsChanged(row);
    // Widths are worked out from the base values each time, so repeated clicks can't add up. With
    // both switches on, the panel is 282 wide and the column 133.
    int panel = 237, col2 = 88;
    for (const TWGraphParam& r : m_params) {
        if (!r.checked) continue;
        if (r.name == kGraphPeriodsRow) panel += 20, col2 += 20;
        if (r.name == kGraphRelDirRow) panel += 25, col2 += 25;
    }
    PanelGraphLegend->setFixedWidth(panel);
    sgParams->setColumnWidth(2, col2);
    const TWGraphParam& clicked = m_params[std::size_t(row)];
    if (clicked.name == kGraphPeriodsRow) {
        m_showPeriods = clicked.checked;
        // Other rows' legends split in two when periods are shown, so the whole grid is repainted;
        // the series are already loaded.
        sgParams->viewport()->update();
    } else if (clicked.name == kGraphRelDirRow) {
        m_showRelativeDirection = clicked.checked;
        LoadGraphSeries();
    }
}

void TSWRoutingDlg::sgParamsKeyPress(char key)
{
    // While the video input is switched away, any key with a text only brings the monitor back and
    // does not toggle a tick.
    if (m_host != nullptr && m_host->MainWindowExists() && m_host->VideoSwitched()) {
        m_host->RestoreMonitorVideoInput();
        return;
    }
    if (key != ' ') return;
    const int row = sgParams->currentRow();
    // With no current column the blank acts on column 0, where the ticks are.
    const int col = sgParams->currentColumn() < 0 ? 0 : sgParams->currentColumn();
    if (row < 0 || !GridCellHasCheckBox(*sgParams, col, row)) return;
    SetGridCellChecked(*sgParams, col, row, GridCellIsChecked(*sgParams, col, row) ? 0 : 1);
    paramsChanged(row);
    // The last row decides how the legends of the wave rows are drawn, so they are repainted too.
    if (row == static_cast<int>(m_params.size()) - 1) sgParams->viewport()->update();
}

// Writes the values under the graph's cursor into the third column and moves the chart markers to
// that time. A row whose value can't be read keeps its former text.
void TSWRoutingDlg::CMapWeatherGraphMouseAction(double time)
{
    const SWRoutingManager* m = routingManager();
    if (m == nullptr) return;
    const auto setCell = [this](int r, const std::string& text) {
        QTableWidgetItem* item = sgParams->item(r, 2);
        if (item == nullptr) sgParams->setItem(r, 2, item = new QTableWidgetItem);
        item->setText(latin1(text));
    };
    if (time > kNoTimeBound) {
        for (int r = 0; r < sgParams->rowCount(); ++r) setCell(r, "");
        return;
    }
    const weather::IWeatherGraph* g = GraphInterface();
    // Rows and parameters are matched by index, so a list too short for the grid is not read out.
    if (g == nullptr || m_params.empty() || static_cast<int>(m_params.size()) < sgParams->rowCount() - 1) return;
    if (!std::isfinite(time)) return;
    m_cursorTime = time;
    // The display is refreshed only if placeMarkers reports success.
    if (m_cursorTime > 0 && placeMarkers(m_cursorTime) && m_host != nullptr) m_host->RefreshDisplay(true);
    lblGraphTitle->setText(latin1(ShortDateText(m_cursorTime) + " " + ShortTimeText(m_cursorTime)));
    // The 0.01 makes a value that equals the limit count as reached: with a limit of 20, 20.0
    // passes 19.99 and 19.98 does not.
    const double windThreshold = m->GetWindLimit() - 0.01;
    const double waveThreshold = m->GetWaveLimit() - 0.01;
    const int mode = m->GetRelativeDirectionMode();
    const TWGraphParam& last = m_params.back();
    const bool periods = last.seriesCount == 0 && last.checked;
    const int rows = std::min(sgParams->rowCount(), static_cast<int>(m_params.size()));
    for (int r = 0; r < rows; ++r) {
        const TWGraphParam& row = m_params[std::size_t(r)];
        if (row.seriesCount == 0 || isSwitch(row)) continue;
        const TWGraphSeries& main = row.series[0];
        double v = 0;
        if (com::failed(g->get_ValueUnderCursor(main.classCode, main.attrCode, &v))) continue;
        // Only stored here; drawParamCell turns the row red when it next paints. The mark is set
        // even if the row then has no usable format.
        if (main.classCode == 4) m_windAlarmMark = v > windThreshold;
        if (main.classCode == 10) m_waveAlarmMark = v > waveThreshold;
        std::optional<std::string> fmt = numberFormat(*g, main);
        if (!fmt) continue;
        // These classes get one decimal whatever the graph's format is, but the check above still
        // needs that format to be usable. Pressure and rain keep it.
        if (main.classCode == 4 || main.classCode == 5 || main.classCode == 8 || main.classCode == 10) fmt = "%.1f";
        std::string text = FormatGraphNumber(*fmt, v) + " " + row.unitText;
        // Follows the value added last, so that the range test at the end judges that one.
        double lastValue = v;
        if (periods && (main.classCode == 8 || main.classCode == 10)) {
            double p = 0;
            const std::optional<std::string> f =
                com::succeeded(g->get_ValueUnderCursor(row.series[2].classCode, row.series[2].attrCode, &p)) ? numberFormat(*g, main)
                                                                                                          : std::nullopt;
            // Without a readable period the cell shows just the main value, and the direction is
            // left out as well.
            if (!f) {
                setCell(r, text);
                continue;
            }
            text += "  " + FormatGraphNumber(*f, p) + " s";
            lastValue = p;
        }
        const TWGraphSeries& dir = row.series[1];
        if (m_showRelativeDirection && row.seriesCount >= 2 && (dir.attrCode == 14 || dir.attrCode == 24)) {
            double d = 0;
            if (com::failed(g->get_ValueUnderCursor(dir.classCode, dir.attrCode, &d))) {
                setCell(r, text);
                continue;
            }
            // A direction out of range is not added, and through lastValue it empties the whole
            // cell below.
            if (d > -1e10 && d < 1e10) text += "  " + RoutingDirectionText(d, dir.classCode, mode);
            lastValue = d;
        }
        // A magnitude of 1e10 or more stands for "no value", so the cell is left blank.
        if (lastValue >= 1e10 || lastValue <= -1e10) text.clear();
        setCell(r, text);
    }
}

// Paints one grid cell: legend samples in the middle column, otherwise an optional check box and
// the text. Both exits restore the painter, to match the save at the start.
void TSWRoutingDlg::drawParamCell(QPainter& painter, const QRect& rect, int col, int row, bool focused)
{
    painter.save();
    painter.setFont(sgParams->font());
    painter.fillRect(rect, sgParams->palette().color(QPalette::Base));
    const int n = static_cast<int>(m_params.size());
    // Null for the "No Data!" line, which then takes the text path.
    const TWGraphParam* param = row < n ? &m_params[std::size_t(row)] : nullptr;
    // The last row never gets a legend.
    if (col == 1 && param != nullptr && row < n - 1) {
        if (weather::IWeatherGraph* g = GraphInterface()) {
            const QRect r0 = rect.adjusted(5, 2, -5, -2);
            const auto& s = param->series;
            if (param->seriesCount == 1) {
                (void)g->DrawLegend(s[0].classCode, s[0].attrCode, s[0].classCode == 6 ? r0.adjusted(13, 4, -13, 2) : r0, &painter);
            } else if (param->seriesCount >= 2) {
                // The direction sample takes the left 10 pixels and the value sample starts at 15,
                // which leaves a gap of 5.
                const QRect a = r0.adjusted(15, 0, 0, 0);
                const QRect b(r0.left(), r0.top(), 10, r0.height());
                (void)g->DrawLegend(s[1].classCode, s[1].attrCode, b, &painter);
                if (param->seriesCount == 3 && m_params.back().checked) {
                    // Value above, period below. For a top of 2 and a height of 22, bottom() is 23
                    // and the split is 12, giving parts 10 and 11 high.
                    const int split = static_cast<int>(a.bottom() - a.height() * 0.5);
                    (void)g->DrawLegend(s[0].classCode, s[0].attrCode, QRect(a.left(), a.top(), a.width(), split - a.top()), &painter);
                    (void)g->DrawLegend(s[2].classCode, s[2].attrCode, QRect(a.left(), split, a.width(), a.bottom() - split), &painter);
                } else {
                    (void)g->DrawLegend(s[0].classCode, s[0].attrCode, a, &painter);
                }
            }
        }
        painter.restore();
        return;
    }
    int textLeft = rect.left();
    if (GridCellHasCheckBox(*sgParams, col, row)) {
        const int w = sgParams->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int h = sgParams->style()->pixelMetric(QStyle::PM_IndicatorHeight);
        QStyleOptionButton box;
        // Centres the box in the row: 26 high with a box of 16 leaves 5 above it.
        box.rect = QRect(rect.left() + 2, rect.top() + (rect.height() - h) / 2, w, h);
        box.state = QStyle::State_Enabled | (GridCellIsChecked(*sgParams, col, row) ? QStyle::State_On : QStyle::State_Off);
        sgParams->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, sgParams);
        // QRect::right() is the last pixel inside the box, so one more is the first free one.
        textLeft = box.rect.right() + 1;
    }
    QColor pen = sgParams->palette().color(QPalette::Text);
    // The count test comes first because switch rows have no class code. Swell waves don't turn
    // red; only wind and total waves do.
    if (param != nullptr && param->seriesCount > 0 &&
        ((m_windAlarmMark && param->series[0].classCode == 4) || (m_waveAlarmMark && param->series[0].classCode == 10)))
        pen = QColor(255, 0, 0);
    painter.setPen(pen);
    const QTableWidgetItem* item = sgParams->item(row, col);
    // A cell without an item is painted empty.
    const QString text = item != nullptr ? item->text() : QString();
    painter.drawText(QRect(textLeft + 2, rect.top(), rect.right() - textLeft - 2, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (focused) {
        painter.setPen(QPen(sgParams->palette().color(QPalette::Text), 1, Qt::DotLine));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is
        // shrunk to stay inside the cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

}  // namespace orveld
