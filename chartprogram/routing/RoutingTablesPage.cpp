// The routing window's tables page: the comparison summary, the per-waypoint table, the limit bar shared
// in look with the graph page, and the route time markers of the selected row.
#include "chartprogram/routing/RoutingTableView.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/userobjects/EditorWidgets.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace orveld {

namespace {
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

std::string knots(int p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d kn", p);
    return buf;
}

// Prints one decimal, enough for the half-metre steps of the wave control: 2.5 gives "2.5 m" and 8
// gives "8.0 m".
std::string metres(double m)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.01f m", m);
    return buf;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int x)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 4, 70, 25);
    return b;
}

template <class View = QTableView>
View* gridView(QWidget* parent, const char* name)
{
    auto* v = new View(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(26);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    return v;
}

// Switches a view's painting off for a build and on again however the build ends.
class UpdatesOff {
public:
    // The widget must not be null and must outlive the guard. Guards on the same widget must not
    // be nested: the inner one would switch painting on again while the outer build still runs.
    explicit UpdatesOff(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~UpdatesOff()
    {
        m_w->setUpdatesEnabled(true);
        m_w->update();
    }
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QWidget* m_w;
};
}  // namespace

// Builds one of the two bars, chosen by graph, from the same parts under different object names.
// The widgets go into that page's own members, so the handlers can later address either bar and
// keep the two in step.
QFrame* TSWRoutingDlg::buildLimitsBar(QWidget* parent, bool graph)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(graph ? QStringLiteral("PanelGraphLeftBottom") : QStringLiteral("PanelRtSumBottom"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setFixedHeight(33);
    QPushButton* first = button(bar, graph ? "btnTables" : "btnGraph", graph ? "Tables" : "Graph", 5);
    auto* limits = new QToolButton(bar);
    limits->setObjectName(graph ? QStringLiteral("sbGraphLimits") : QStringLiteral("sbTableLimits"));
    limits->setText(QStringLiteral("Limits"));
    limits->setCheckable(true);
    limits->setGeometry(80, 4, 70, 25);
    QPushButton* save = button(bar, graph ? "btnGraphSave" : "btnTabSave", "Save...", 155);
    auto* lblWind = new QLabel(QStringLiteral("Wind "), bar);
    lblWind->setObjectName(graph ? QStringLiteral("lblGWindAlarm") : QStringLiteral("lblWindAlarm"));
    auto* edWind = new QLineEdit(QStringLiteral("40 kn"), bar);
    edWind->setObjectName(graph ? QStringLiteral("edGWindAlarm") : QStringLiteral("edWindAlarm"));
    edWind->setReadOnly(true);
    auto* udWind = new UpDown(0, 80, bar, true);
    udWind->setObjectName(graph ? QStringLiteral("udGWindAlarm") : QStringLiteral("udWindAlarm"));
    udWind->setPosition(40);
    auto* lblWave = new QLabel(QStringLiteral("Waves"), bar);
    lblWave->setObjectName(graph ? QStringLiteral("lblGWaveAlarm") : QStringLiteral("lblWaveAlarm"));
    auto* edWave = new QLineEdit(QStringLiteral("8 m"), bar);
    edWave->setObjectName(graph ? QStringLiteral("edGWaveAlarm") : QStringLiteral("edWaveAlarm"));
    edWave->setReadOnly(true);
    // The wave control counts half metres: its range of 0 to 40 covers 0 to 20 m, and the start
    // position 16 matches the 8 m shown in the field.
    auto* udWave = new UpDown(0, 40, bar, true);
    udWave->setObjectName(graph ? QStringLiteral("udGWaveAlarm") : QStringLiteral("udWaveAlarm"));
    udWave->setPosition(16);
    connect(limits, &QToolButton::clicked, this, [this](bool down) { sbLimitsClick(down); });
    (graph ? PanelGraphLeftBottom : PanelRtSumBottom) = bar;
    // One assignment list serves both pages. The argument order must be the same here and in the
    // two calls below: several parameters share a type, so a swap would still compile.
    const auto bind = [&](QPushButton*& f, QToolButton*& l, QPushButton*& sv, QLabel*& lw, QLineEdit*& ew, UpDown*& uw,
                          QLabel*& lv, QLineEdit*& ev, UpDown*& uv) {
        f = first, l = limits, sv = save, lw = lblWind, ew = edWind, uw = udWind, lv = lblWave, ev = edWave, uv = udWave;
    };
    if (graph)
        bind(btnTables, sbGraphLimits, btnGraphSave, lblGWindAlarm, edGWindAlarm, udGWindAlarm, lblGWaveAlarm, edGWaveAlarm,
             udGWaveAlarm);
    else
        bind(btnGraph, sbTableLimits, btnTabSave, lblWindAlarm, edWindAlarm, udWindAlarm, lblWaveAlarm, edWaveAlarm, udWaveAlarm);
    connect(first, &QPushButton::clicked, this, [this, graph] { graph ? btnTablesClick() : btnGraphClick(); });
    connect(save, &QPushButton::clicked, this, [this, graph] { graph ? btnGraphSaveClick() : btnTabSaveClick(); });
    udWind->clicked = [this, graph] { graph ? udGWindAlarmClick() : udWindAlarmClick(); };
    udWave->clicked = [this, graph] { graph ? udGWaveAlarmClick() : udWaveAlarmClick(); };
    // placeBar finds the widgets through the members, so it can run only after bind and after the
    // bar's own pointer is set.
    placeBar(bar);
    return bar;
}

// The buttons keep to the bar's bottom; the limits row stands above them and shows only in a 66-px bar.
void TSWRoutingDlg::placeBar(QFrame* bar)
{
    // The maximum is read rather than height(): setFixedHeight sets it at once, while the real
    // height may follow only with the next layout pass. A bar of 66 gives buttons 37 and row 3;
    // one of 33 gives buttons 4 and row -30.
    const int h = bar->maximumHeight();
    const int buttons = h - 29;
    const int row = h - 63;
    const bool graph = bar == PanelGraphLeftBottom;
    for (QWidget* b : {graph ? static_cast<QWidget*>(btnTables) : btnGraph, graph ? static_cast<QWidget*>(sbGraphLimits) : sbTableLimits,
                       graph ? static_cast<QWidget*>(btnGraphSave) : btnTabSave})
        if (b != nullptr) b->move(b->x(), buttons);
    // In the 33-px bar the row would stand above the bar's top edge: it is hidden there, not clipped.
    const bool rowShown = row >= 0;
    const auto place = [&](QWidget* w, int x, int y, int width, int height) {
        if (w == nullptr) return;
        w->setGeometry(x, row + y, width, height);
        w->setVisible(rowShown);
    };
    place(graph ? lblGWindAlarm : lblWindAlarm, 7, 5, 35, 20);
    place(graph ? edGWindAlarm : edWindAlarm, 42, 0, 47, 30);
    place(graph ? static_cast<QWidget*>(udGWindAlarm) : udWindAlarm, 89, 1, 16, 28);
    place(graph ? lblGWaveAlarm : lblWaveAlarm, 114, 5, 48, 20);
    place(graph ? edGWaveAlarm : edWaveAlarm, 162, 0, 47, 30);
    place(graph ? static_cast<QWidget*>(udGWaveAlarm) : udWaveAlarm, 209, 1, 16, 28);
}

void TSWRoutingDlg::buildTablePage()
{
    auto* layout = new QHBoxLayout(TabSheetTable);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterTable = new QSplitter(Qt::Horizontal, TabSheetTable);
    SplitterTable->setObjectName(QStringLiteral("SplitterTable"));
    SplitterTable->setHandleWidth(3);
    SplitterTable->setOpaqueResize(false);
    layout->addWidget(SplitterTable);

    PanelRouteSummary = new QFrame(SplitterTable);
    PanelRouteSummary->setObjectName(QStringLiteral("PanelRouteSummary"));
    PanelRouteSummary->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelRouteSummary->setMinimumWidth(90);
    auto* left = new QVBoxLayout(PanelRouteSummary);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    sgRouteSum = gridView(PanelRouteSummary, "sgRouteSum");
    sgRouteSum->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left->addWidget(sgRouteSum);
    PanelRtSumBottom = buildLimitsBar(PanelRouteSummary, false);
    left->addWidget(PanelRtSumBottom);

    PanelRouteTable = new QFrame(SplitterTable);
    PanelRouteTable->setObjectName(QStringLiteral("PanelRouteTable"));
    PanelRouteTable->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* right = new QVBoxLayout(PanelRouteTable);
    right->setContentsMargins(0, 0, 0, 0);
    sgRouteTab = gridView<FixedColumnTableView>(PanelRouteTable, "sgRouteTab");
    right->addWidget(sgRouteTab);
    SplitterTable->addWidget(PanelRouteSummary);
    SplitterTable->addWidget(PanelRouteTable);
    SplitterTable->setSizes({231, 106});
    // A summary wider than the window must not squeeze the route table to nothing: a collapsed splitter
    // child stays collapsed when the window grows again.
    SplitterTable->setCollapsible(0, false);
    SplitterTable->setCollapsible(1, false);
    SplitterTable->setStretchFactor(1, 1);

    m_sumModel = new RoutingGridModel(m_sumGrid, this);
    m_tabModel = new RoutingGridModel(m_tabGrid, this);
    // The summary delegate gets a function rather than a number, so it reads m_shownRoute at the
    // moment of asking; the route table's delegate gets none.
    m_sumDelegate = new RoutingCellDelegate(RoutingCellDelegate::Kind::Summary, [this] { return m_shownRoute; }, this);
    m_tabDelegate = new RoutingCellDelegate(RoutingCellDelegate::Kind::RouteTable, nullptr, this);
    for (auto [view, model, delegate] : {std::tuple<QTableView*, RoutingGridModel*, RoutingCellDelegate*>{sgRouteSum, m_sumModel, m_sumDelegate},
                                        std::tuple<QTableView*, RoutingGridModel*, RoutingCellDelegate*>{sgRouteTab, m_tabModel, m_tabDelegate}}) {
        auto* header = new RoutingHeaderView(*delegate, view);
        header->setDefaultSectionSize(64);
        header->setFixedHeight(26);
        // Both this call and setModel replace something the connections below rely on, the header
        // and the selection model, so those connections are made only after this loop.
        view->setHorizontalHeader(header);
        view->setModel(model);
        view->setItemDelegate(delegate);
    }
    sgRouteSum->horizontalHeader()->setSectionsMovable(false);
    auto* fixedHeader = new RoutingHeaderView(*m_tabDelegate, nullptr);
    fixedHeader->setDefaultSectionSize(64);
    sgRouteTab->SetFixedColumn(fixedHeader, m_tabDelegate);
    // A column dragged by the operator moves in the grid too, so saving keeps the shown order. The grid
    // takes the header's order as it is after the move (the view may have put the fixed column back).
    connect(sgRouteTab->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        const QHeaderView* header = sgRouteTab->horizontalHeader();
        // Works from the left: a settled position is not touched again, so the search starts at
        // pos. Dragging column 1 of 0,1,2,3 to the end gives the header order 0,2,3,1; the grid
        // then becomes 0,2,1,3 at pos 1 and 0,2,3,1 at pos 2.
        for (int pos = 0; pos < m_tabGrid.ColCount(); ++pos) {
            const int wanted = header->logicalIndex(pos);
            for (int at = pos; at < m_tabGrid.ColCount(); ++at)
                if (m_tabGrid.VisualColumn(at) == wanted) {
                    m_tabGrid.MoveColumn(at, pos);
                    break;
                }
        }
    });
    connect(sgRouteTab->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // The grid counts one row more than the view: view row 0 is grid row 1. An invalid
                // index, meaning no current row, is passed over.
                if (current.isValid()) sgRouteTabSelectCell(current.column(), current.row() + 1);
            });
    const QFontMetrics metrics(CondensedFont(20));
    const auto measure = [metrics](std::string_view s) { return metrics.horizontalAdvance(QString::fromLatin1(s.data(), qsizetype(s.size()))); };
    m_sumGrid.SetMeasure(measure);
    m_tabGrid.SetMeasure(measure);
}

void TSWRoutingDlg::btnTablesClick() { ShowTablePage(); }
void TSWRoutingDlg::btnGraphClick() { ShowGraphPage(); }

// Shows the page only when the current route has data; otherwise the window stays as it is. The
// grids are filled before show(), so a hidden window appears with its contents.
void TSWRoutingDlg::ShowTablePage()
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr || !m->HasRouteData(0)) return;
    sizeForResultPage();
    PageControlMain->setCurrentWidget(TabSheetTable);
    // Puts the window's lower edge on the screen's: on a screen 1080 px high starting at 0, a
    // window of 400 px goes to y 680. The window must have its final height by now, hence the
    // sizing call above.
    if (const QScreen* s = screen()) move(x(), s->geometry().y() + s->geometry().height() - height());
    if (m_host != nullptr) {
        m_host->LayoutPanels();
        m_host->RequestChartRedraw();
    }
    FillSummaryGrid();
    RefreshRouteTable();
    if (!isVisible()) show();
    // The markers are placed here because RefreshRouteTable selects its row with signals blocked,
    // so sgRouteTabSelectCell has not run. Without a current row the first waypoint is used.
    const QModelIndex current = sgRouteTab->currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 1;
    if (m_tabGrid.RowCount() >= 2) {
        // A negative time is taken as no time for that waypoint, and the markers stay as they are.
        const double t = m->GetWaypointTime(row - 1);
        if (t >= 0 && placeMarkers(t) && m_host != nullptr) m_host->RefreshDisplay(true);
    }
}

void TSWRoutingDlg::FillSummaryGrid()
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr || !m->HasRouteData(0)) return;
    std::vector<std::string> titles, first, second;
    std::vector<int> marks;
    if (!m->GetRouteSummary(titles, first, marks, second)) return;
    UpdatesOff off(sgRouteSum);
    const int rows = static_cast<int>(titles.size());
    const int cols = second.empty() ? 2 : 3;
    m_sumGrid.Clear();
    m_sumGrid.SetColCount(cols);
    m_sumGrid.SetRowCount(rows);
    const QFontMetrics metrics(CondensedFont(20));
    const auto width = [&](const std::string& s) { return metrics.horizontalAdvance(latin1(s)); };
    int wTitle = 20, wFirst = 20, wSecond = 20;
    for (int r = 0; r < rows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        m_sumGrid.SetCell(0, r, titles[i]);
        m_sumGrid.SetCell(1, r, i < first.size() ? first[i] : std::string());
        if (cols == 3) m_sumGrid.SetCell(2, r, i < second.size() ? second[i] : std::string());
        wTitle = std::max(wTitle, width(titles[i]));
        if (i < first.size()) wFirst = std::max(wFirst, width(first[i]));
        if (i < second.size()) wSecond = std::max(wSecond, width(second[i]));
        m_sumGrid.SetMark(0, r, 0);
        if (i < marks.size()) {
            const int mark = marks[i];
            // A mark of 1 or 2 singles out that one value column with 2 and clears the other; -1
            // gives both columns 5, and any other value clears both.
            m_sumGrid.SetMark(1, r, mark == -1 ? 5 : mark == 1 ? 2 : 0);
            m_sumGrid.SetMark(2, r, mark == -1 ? 5 : mark == 2 ? 2 : 0);
        }
    }
    const int v = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    std::vector<int> widths;
    int panel = 0;
    // Each column gets 8 px beyond its widest text, the last one also room for the scroll bar, and
    // 8 px stay spare. With texts of 100 and 60 px and a 16-px scroll bar that makes 200, raised
    // to 231; a second value column of 60 px makes it 268.
    if (cols == 2) {
        panel = std::max(231, v + wTitle + wFirst + 24);
        widths = {wTitle + 8, v + wFirst + 8};
    } else {
        panel = std::max(231, v + wTitle + wFirst + wSecond + 32);
        widths = {wTitle + 8, wFirst + 8, v + wSecond + 8};
    }
    // Reload comes before the widths, as the view ignores a width for a column its header does not
    // have yet.
    m_sumModel->Reload();
    for (int c = 0; c < cols; ++c) {
        m_sumGrid.SetColWidth(c, widths[std::size_t(c)]);
        sgRouteSum->setColumnWidth(c, widths[std::size_t(c)]);
    }
    QList<int> sizes = SplitterTable->sizes();
    // The splitter's total is kept: sizes of 231 and 569 with a panel of 268 become 268 and 532,
    // so the summary grows at the route table's expense.
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : panel;
    PanelRouteSummary->resize(panel, PanelRouteSummary->height());
    SplitterTable->setSizes({panel, std::max(0, total - panel)});
}

// Rebuilds the table from the manager while keeping what the operator set: column order and
// selected row are read before the grid is cleared. windClicked and waveClicked call it after a
// limit change.
void TSWRoutingDlg::RefreshRouteTable()
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr || !m->HasRouteData(0)) return;
    const int selected = sgRouteTab->currentIndex().row();
    auto* header = sgRouteTab->horizontalHeader();
    std::vector<int> order;
    for (int pos = 0; pos < header->count(); ++pos) order.push_back(header->logicalIndex(pos));
    {
        UpdatesOff off(sgRouteTab);
        // Built in the grid's own order, then put back into the order the view showed.
        m_tabGrid.Clear();
        m->FillRouteTable(&m_tabGrid);
        m_tabModel->Reload();
        // Widths go in before any column moves: the grid is still in its built order, so its
        // column c is the view's logical column c.
        for (int c = 0; c < m_tabGrid.ColCount(); ++c) sgRouteTab->setColumnWidth(c, std::max(20, m_tabGrid.ColWidth(c)));
        // The columns the operator moved stay where he put them, in the view and in the grid.
        if (static_cast<int>(order.size()) == m_tabGrid.ColCount()) {
            // The sectionMoved handler must stay silent here, because this loop moves the grid's
            // columns itself, step by step with the header's.
            const QSignalBlocker block(header);
            for (int pos = 0; pos < m_tabGrid.ColCount(); ++pos) {
                const int now = header->visualIndex(order[std::size_t(pos)]);
                if (now < 0 || now == pos) continue;
                header->moveSection(now, pos);
                m_tabGrid.MoveColumn(now, pos);
            }
        }
    }
    if (m_tabModel->rowCount() > 0) {
        // With signals on, this selection could run sgRouteTabSelectCell and redraw the chart at
        // every refresh.
        const QSignalBlocker block(sgRouteTab->selectionModel());
        // With nothing selected before, the old row is -1 and becomes 0; a row beyond the end of a
        // shorter table becomes the last one.
        const int row = std::clamp(selected, 0, m_tabModel->rowCount() - 1);
        sgRouteTab->selectionModel()->setCurrentIndex(m_tabModel->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Sets both markers to each route's position at this time and returns whether either is shown. A
// slot without a loaded route, data or a position gets shown as false, so no marker from an
// earlier row is left standing. The caller refreshes the display itself.
bool TSWRoutingDlg::placeMarkers(double time)
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr || m_host == nullptr) return false;
    bool any = false;
    for (int slot = 1; slot <= 2; ++slot) {
        GeoPoint p;
        bool shown = false;
        if (m_host->RouteLoaded(slot) && m->HasRouteData(slot)) shown = m->GetPositionAtTime(slot, &p, time);
        m_host->SetRoutingMark(slot, shown, p);
        any = any || shown;
    }
    return any;
}

// The column plays no part. Grid row 1 is waypoint 0, and a grid of fewer than two rows holds no
// waypoint. The visibility and page tests keep row changes on a hidden page from moving the
// markers.
void TSWRoutingDlg::sgRouteTabSelectCell(int, int row)
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr || !isVisible() || !IsTablePageActive() || m_tabGrid.RowCount() < 2) return;
    const double t = m->GetWaypointTime(row - 1);
    if (t < 0) return;
    if (placeMarkers(t) && m_host != nullptr) m_host->RefreshDisplay(true);
}

// Opens or closes the limits row in both bars at once, so the pages agree whichever button was
// pressed. The controls are loaded only on opening, from the manager's limits or from zeros when
// there is no manager.
void TSWRoutingDlg::sbLimitsClick(bool down)
{
    const SWRoutingManager* m = routingManager();
    LimitControls c = m != nullptr ? LimitControlsOf(*m) : LimitControls{0, "0 kn", 0, "0.0 m"};
    for (QToolButton* b : {sbTableLimits, sbGraphLimits}) {
        const QSignalBlocker block(b);
        b->setChecked(down);
    }
    for (auto [ud, ed, udw, edw, bar] : {std::tuple{udWindAlarm, edWindAlarm, udWaveAlarm, edWaveAlarm, PanelRtSumBottom},
                                         std::tuple{udGWindAlarm, edGWindAlarm, udGWaveAlarm, edGWaveAlarm, PanelGraphLeftBottom}}) {
        if (down) {
            ud->setPosition(c.windPosition);
            ed->setText(latin1(c.windText));
            udw->setPosition(c.wavePosition);
            edw->setText(latin1(c.waveText));
        }
        // placeBar derives the vertical positions from the fixed height, so the height is set
        // first.
        bar->setFixedHeight(down ? 66 : 33);
        placeBar(bar);
    }
}

// Takes the position from the bar that was clicked and copies it, with its text, to the other.
// Only the clicked page is rebuilt; after a change on the graph page, the table catches up when
// ShowTablePage refills it.
void TSWRoutingDlg::windClicked(bool fromGraph)
{
    const int p = (fromGraph ? udGWindAlarm : udWindAlarm)->position();
    const QString text = latin1(knots(p));
    edWindAlarm->setText(text);
    edGWindAlarm->setText(text);
    (fromGraph ? udWindAlarm : udGWindAlarm)->setPosition(p);
    // Position 0 shows as "0 kn" but is handed over as a limit of 99, above the control's top of
    // 80; 40 is handed over as 40.
    if (SWRoutingManager* m = routingManager()) {
        (void)m->SetWindLimit(p == 0 ? 99 : p);
        if (fromGraph) {
            LoadGraphSeries();
            if (weather::IWeatherGraph* g = GraphInterface()) (void)g->InvalidateGraph();
        } else {
            RefreshRouteTable();
        }
        if (m_host != nullptr) m_host->RequestChartRedraw();
    }
}

// Same course as windClicked, in half metres: position 5 shows "2.5 m" and sets a limit of 2.5,
// while position 0 shows "0.0 m" and sets 99.
void TSWRoutingDlg::waveClicked(bool fromGraph)
{
    const int p = (fromGraph ? udGWaveAlarm : udWaveAlarm)->position();
    const QString text = latin1(metres(p * 0.5));
    edWaveAlarm->setText(text);
    edGWaveAlarm->setText(text);
    (fromGraph ? udWaveAlarm : udGWaveAlarm)->setPosition(p);
    if (SWRoutingManager* m = routingManager()) {
        (void)m->SetWaveLimit(p == 0 ? 99 : p * 0.5);
        if (fromGraph) {
            LoadGraphSeries();
            if (weather::IWeatherGraph* g = GraphInterface()) (void)g->InvalidateGraph();
        } else {
            RefreshRouteTable();
        }
        if (m_host != nullptr) m_host->RequestChartRedraw();
    }
}

void TSWRoutingDlg::udWindAlarmClick() { windClicked(false); }
void TSWRoutingDlg::udWaveAlarmClick() { waveClicked(false); }
void TSWRoutingDlg::udGWindAlarmClick() { windClicked(true); }
void TSWRoutingDlg::udGWaveAlarmClick() { waveClicked(true); }

void TSWRoutingDlg::btnTabSaveClick()
{
    if (m_host == nullptr) return;
    // The namespace is spelled out to reach the free function; the bare name would find this
    // member itself.
    orveld::btnTabSaveClick(
        isVisible() && IsTablePageActive(), m_tabGrid, m_sumGrid, m_shownRoute,
        [this](const RoutingSaveDialog& d) { return m_host->ChooseSaveFile(d); },
        [this](const std::string& a, const std::string& b, int s) { ShowInfoMessage(a, b, s); }, m_host->Now());
}

}  // namespace orveld
