/*
 * Builds the notices dialog in code and lets a panel object fill it. The panel's accessors (Grid,
 * AttributeList, Tabs and so on) hand out small adapters over the Qt controls, which are made
 * before the panel and outlive it. User input runs the other way, from Qt signals and event
 * filters into handlers that call the panel and then redo the layout. The states of the Details
 * and AIO Status buttons choose the page; with a tab selected, ButtonDetailsClick goes on through
 * TabControlChange and ButtonOptionsClick to FormResize, which measures the grid's current texts.
 */
#include "chartprogram/aio/AioNoticesWindow.h"

#include <QtGui/QFont>
#include <QtGui/QFontInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/aio/AioInspectorPanel.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/TXPICREPView.h"
#include "platform/davodo/SdkBase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/TextCodec.h"

namespace orveld {

namespace {

// The chart database whose cells the overlay's notices affect.
constexpr const char* kOverlayDatabase = "(S63-GB)";

// The chart cells a notice search may centre on. The loader's list holds its target database's cells once a
// chart load ran in this session; before that, as at every start, the overlay's chart database tells its
// installed cells: the state file the loader writes after every load and deletion, else the chart engine.
const DatabaseStateMap& searchCells(S63Manager& manager, DatabaseStateMap& read)
{
    // The returned reference points either into the manager or at the caller's read, so read has
    // to live as long as the result is used and the manager's list must not change meanwhile.
    if (!manager.databaseState.empty()) return manager.databaseState;
    // A read that succeeds but yields no cells counts as a failure as well; clearing the map keeps
    // leftovers of a partial read out of the second attempt.
    if (manager.ReadDatabaseContents(kOverlayDatabase, read) < 0 || read.empty()) {
        read.clear();
        (void)manager.RefreshDatabaseState(kOverlayDatabase, read, nullptr);
    }
    return read;
}

constexpr int kFormHeight = 245;
constexpr int kFormWidth = 851;
constexpr int kFormLeft = 252;
// This and the next two widths are lower bounds: DetailsNameWidth, ListNameWidth and ListMarkWidth
// widen them to what the font needs and do not go below them.
constexpr int kDetailsNameWidth = 177;
constexpr int kListNameWidth = 100;
constexpr int kListMarkWidth = 45;
// The speed buttons as designed: 85 x 25, a pixel apart, 2 in from the row's edge; wider or taller where their
// caption needs it in the window's font.
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 1;
constexpr int kButtonMargin = 2;
// The options area as designed: its controls 89 wide at x 8 in a panel of 106.
constexpr int kOptionsInnerWidth = 89;
// The 17 pixels between panel and inner width (106 - 89) are the side margins, which
// layoutOptionsArea keeps when a wider font makes the inner part grow.
constexpr int kOptionsPanelWidth = 106;
// Besides setting the default row height this is the divisor in VisibleRowCount, by which
// FormResize decides whether to set room aside for the scroll bar.
constexpr int kGridRowHeight = 26;
// Tab tags choose the page: negative for the attributes, 0 to 999 for a text, 1000 and up for a
// picture. FeatureGridClick looks for exactly 0 or 1000 when a mark is clicked.
constexpr int kPictureTag = 1000;
// A cell carries an integer of the panel under this role beside its shown text; a cell without an
// item or without the value reads as 0.
constexpr int kCellObjectRole = Qt::UserRole + 1;
constexpr const char* kFormFace = "Haettenschweiler";
constexpr const char* kButtonFace = "MS Sans Serif";

// Grid, memo and list texts are cp1252 bytes on the panel's side and QString on Qt's. They cross
// through these two functions, while the Latin-1 conversions elsewhere serve literals.
QString toQ(const std::string& cp1252) { return os::toQString(cp1252); }
std::string fromQ(const QString& text) { return os::fromQString(text); }

// The window's two font families are the designed ones; where they are not installed the DejaVu faces
// stand in under the same family names.
void substituteFonts()
{
    // The substitution table belongs to the whole application, not to this window, and fonts
    // already resolved do not follow it, so the constructor runs this before it sets its own font.
    QFont::insertSubstitution(QString::fromLatin1(kFormFace), QStringLiteral("DejaVu Sans Condensed"));
    QFont::insertSubstitution(QString::fromLatin1(kButtonFace), QStringLiteral("DejaVu Sans"));
}

// The size is in pixels because the hand-set geometry is in pixels too; a point size would change
// with the screen's resolution while the designed rectangles stay as they are.
QFont face(const char* family, int pixels)
{
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    return font;
}

// Asks the style, so the width is known also while the scroll bar itself is hidden.
int scrollBarExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

// The parent owns the line and deletes it. The two pixels of height hold the dark and the light
// half of the sunken line.
QFrame* bevel(QWidget* parent, const char* name, int x, int y, int width)
{
    auto* b = new QFrame(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    b->setGeometry(x, y, width, 2);
    return b;
}

// The rectangles passed in are the designed ones; layoutOptionsArea replaces them once it has
// measured the font.
QLabel* label(QWidget* parent, const char* name, const char* text, QRect at, Qt::Alignment align = Qt::AlignHCenter | Qt::AlignTop)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align);
    l->setGeometry(at);
    return l;
}

}  // namespace

// ---- the grid's own drawing --------------------------------------------------------------------------------

// FeatureGridDrawCell: every cell on the grid's colour with the normal text colour (the selected row on the
// highlight colour in the highlight text colour); the "Text" and "Image" marks centred, the other texts
// 4 pixels in, all on one line.
class FeatureGridDrawCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Font and palette come from the grid, which has to be the delegate's parent for that;
        // with another parent nothing is drawn.
        const auto* grid = qobject_cast<const QTableWidget*>(parent());
        if (!grid) return;
        painter->save();
        painter->setFont(grid->font());
        // A cell with the keyboard focus is filled like a selected one, in place of the dotted
        // focus frame that the default painting would add.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        painter->fillRect(option.rect, selected ? grid->palette().color(QPalette::Highlight) : grid->palette().color(QPalette::Base));
        // The selected row's text in the highlight text colour, which reads on the highlight in every scheme.
        painter->setPen(grid->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.column() == 2 || index.column() == 3) {
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        } else {
            const QRect r = option.rect.adjusted(4, 0, 0, 0);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        painter->restore();
    }
};

// ---- the view the panel writes through ---------------------------------------------------------------------

// Row 0 of the notice grid is its fixed header row (the table's horizontal header); rows 1 and below are the
// table's rows 0 and below.
class TDavodoAIOInspector::GridAdapter : public davodo::AioGridView {
public:
    explicit GridAdapter(TDavodoAIOInspector& w) : m_w(w) {}
    QTableWidget& g() const { return *m_w.FeatureGrid; }
    std::int32_t ColumnCount() const override { return g().columnCount(); }
    // The header counts as a row, so an empty table reports 1 and the highest valid row equals the
    // table's own row count.
    std::int32_t RowCount() const override { return g().rowCount() + 1; }
    // The count passed in includes the header: 5 makes 4 table rows, and both 0 and 1 leave the
    // table empty.
    void SetRowCount(std::int32_t rows) override { g().setRowCount(std::max(0, rows - 1)); }
    std::string Cell(std::int32_t column, std::int32_t row) const override
    {
        if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) return {};
        // The item is null where nothing was set yet; such a cell reads as an empty string, just
        // like one out of range.
        const QTableWidgetItem* item = row == 0 ? g().horizontalHeaderItem(column) : g().item(row - 1, column);
        return item ? fromQ(item->text()) : std::string{};
    }
    void SetCell(std::int32_t column, std::int32_t row, const std::string& text) override
    {
        if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) return;
        if (row == 0) {
            // The table takes ownership of the new header item and deletes the one it replaces.
            g().setHorizontalHeaderItem(column, new QTableWidgetItem(toQ(text)));
            return;
        }
        QTableWidgetItem* item = item_(column, row);
        item->setText(toQ(text));
    }
    std::int32_t CellObject(std::int32_t column, std::int32_t row) const override
    {
        // The header carries no objects, so row 0 is refused here although Cell and SetCell accept
        // it.
        if (row <= 0 || column < 0 || column >= ColumnCount() || row >= RowCount()) return 0;
        const QTableWidgetItem* item = g().item(row - 1, column);
        return item ? item->data(kCellObjectRole).toInt() : 0;
    }
    void SetCellObject(std::int32_t column, std::int32_t row, std::int32_t object) override
    {
        if (row <= 0 || column < 0 || column >= ColumnCount() || row >= RowCount()) return;
        item_(column, row)->setData(kCellObjectRole, object);
    }
    void SelectRow(std::int32_t row) override
    {
        if (row <= 0 || row >= RowCount()) return;
        // While the flag is set, the currentCellChanged handler ignores the move, so a selection
        // made by the panel does not call back into the panel. The former value is restored rather
        // than false, which keeps nested calls right.
        const bool was = std::exchange(m_w.m_selecting, true);
        // The current cell has to move as well as the selection, because SelectedRow reads the
        // current row and not the highlighted one.
        g().setCurrentCell(row - 1, 0);
        g().clearSelection();
        g().selectRow(row - 1);
        m_w.m_selecting = was;
    }
    std::int32_t SelectedRow() const override
    {
        const int current = g().currentRow();
        // Table row 0 is row 1 here. Without a current row the answer is also 1, even in an empty
        // table where that row does not exist.
        return current < 0 ? 1 : current + 1;
    }
    std::int32_t VisibleRowCount() const override
    {
        // Counts whole rows only: a viewport of 200 pixels gives 200 / 26 = 7.
        const int height = g().viewport()->height();
        return std::max(0, height / kGridRowHeight);
    }
    std::int32_t TopRow() const override
    {
        // rowAt gives -1 when no row lies at the viewport's top edge, as in an empty table, and
        // that is reported as row 1.
        const int top = g().rowAt(0);
        return top < 0 ? 1 : top + 1;
    }
    void SetTopRow(std::int32_t row) override
    {
        if (row <= 0 || row >= RowCount()) return;
        // scrollToItem needs an item, so an empty cell gets one first. The grid scrolls by items,
        // which makes the scroll bar's value a table row index and lets the next line set the
        // position exactly.
        g().scrollToItem(item_(0, row), QAbstractItemView::PositionAtTop);
        g().verticalScrollBar()->setValue(row - 1);
    }
    void SetRowHeight(std::int32_t row, std::int32_t pixels) override
    {
        // The header's height belongs to the horizontal header and not to a table row, hence the
        // separate branch for row 0.
        if (row == 0) g().horizontalHeader()->setFixedHeight(pixels);
        else if (row < RowCount()) g().setRowHeight(row - 1, pixels);
    }

private:
    // Gives the item of a cell and creates it on first use, without the editable flag; the table
    // owns it. The callers have already checked column and row, and row must be at least 1.
    QTableWidgetItem* item_(int column, int row) const
    {
        QTableWidgetItem* item = g().item(row - 1, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            g().setItem(row - 1, column, item);
        }
        return item;
    }
    TDavodoAIOInspector& m_w;
};

// Writes straight into the list's item vector and calls ItemsChanged after each change, so the
// scroll range and the picture follow at once.
class TDavodoAIOInspector::ListAdapter : public davodo::AioListView {
public:
    explicit ListAdapter(TAttributeListView& list) : m_list(list) {}
    void Clear() override
    {
        m_list.items.clear();
        m_list.ItemsChanged();
    }
    void AddRow(const std::string& caption, const std::string& value) override
    {
        // Rows go behind whatever the vector holds, including the blank items that drawing appends
        // for wrapped lines, so Clear must come before the first row of a new set.
        m_list.items.push_back({caption, value});
        m_list.ItemsChanged();
    }

private:
    TAttributeListView& m_list;
};

class TDavodoAIOInspector::MemoAdapter : public davodo::AioMemoView {
public:
    explicit MemoAdapter(QPlainTextEdit& memo) : m_memo(memo) {}
    void Clear() override { m_memo.clear(); }
    void AddLines(const std::vector<std::string>& lines) override
    {
        // Updates are held back while the lines go in, so a long text is painted once and not once
        // per line.
        m_memo.setUpdatesEnabled(false);
        for (const std::string& line : lines) m_memo.appendPlainText(toQ(line));
        m_memo.setUpdatesEnabled(true);
    }
    void ScrollToTop() override
    {
        // The text cursor moves along with the scroll bar; a cursor left at the end could pull the
        // view back down when the editor next makes it visible.
        QTextCursor cursor = m_memo.textCursor();
        cursor.movePosition(QTextCursor::Start);
        m_memo.setTextCursor(cursor);
        m_memo.verticalScrollBar()->setValue(0);
    }

private:
    QPlainTextEdit& m_memo;
};

// A tab bar always has a current tab while it has tabs; "no tab selected" is kept beside it until a tab is
// chosen.
class TDavodoAIOInspector::TabsAdapter : public davodo::AioTabsView {
public:
    explicit TabsAdapter(QTabBar& tabs) : m_tabs(tabs) {}
    void SetTabs(const std::vector<davodo::AioTab>& tabs) override
    {
        // Removing and adding tabs changes the bar's current index. Without the blocker the
        // currentChanged handler would take that for a choice by the user and call the panel while
        // the tabs are half built.
        const QSignalBlocker block(&m_tabs);
        m_tabs.setUpdatesEnabled(false);
        while (m_tabs.count() > 0) m_tabs.removeTab(0);
        for (const davodo::AioTab& tab : tabs) {
            const int i = m_tabs.addTab(toQ(tab.caption));
            m_tabs.setTabData(i, tab.tag);
        }
        // The first tab added becomes the bar's current one, yet SelectedIndex answers -1 until
        // SetSelectedIndex or a click chooses a tab.
        m_none = true;
        m_tabs.setUpdatesEnabled(true);
    }
    std::int32_t Count() const override { return m_tabs.count(); }
    std::int32_t Tag(std::int32_t index) const override
    {
        return index >= 0 && index < m_tabs.count() ? m_tabs.tabData(index).toInt() : -1;
    }
    std::int32_t SelectedIndex() const override { return m_none ? -1 : m_tabs.currentIndex(); }
    void SetSelectedIndex(std::int32_t index) override
    {
        // Signals are blocked here too, so the page does not follow by itself; the caller has to
        // run TabControlChange, directly or through ButtonDetailsClick.
        const QSignalBlocker block(&m_tabs);
        // An index out of range means no selection: the bar keeps its current tab and just the
        // flag changes.
        m_none = index < 0 || index >= m_tabs.count();
        if (!m_none) m_tabs.setCurrentIndex(index);
    }
    // The user chose a tab.
    void Chosen() { m_none = false; }
    [[nodiscard]] bool NoneSelected() const { return m_none; }

private:
    QTabBar& m_tabs;
    bool m_none = true;
};

class TDavodoAIOInspector::PictureAdapter : public davodo::AioPictureView {
public:
    explicit PictureAdapter(chartengine::TXPICREPView& view) : m_view(view) {}
    bool LoadFromFile(const std::wstring& path) override
    {
        // The view takes the file as a narrow string in its picture property; a failed set comes
        // back as false.
        return com::succeeded(m_view.set_Property(chartengine::PRV_PICTURE, com::Variant::fromString(sdk::NarrowString(path))));
    }
    // Setting the picture property to an empty variant takes the place of a separate unload call.
    bool Empty() override { return com::succeeded(m_view.set_Property(chartengine::PRV_PICTURE, com::Variant())); }
    bool GetZoom(std::int32_t& percent) override
    {
        com::Variant v;
        // On failure percent keeps the caller's value; a property that does not convert to an
        // integer gives 0 and still counts as success.
        if (com::failed(m_view.get_Property(chartengine::PRV_ZOOM, &v))) return false;
        percent = v.toInt32().value_or(0);
        return true;
    }
    bool SetZoom(std::int32_t percent) override
    {
        return com::succeeded(m_view.set_Property(chartengine::PRV_ZOOM, com::Variant::fromInt32(percent)));
    }
    bool SetPalIdxShading(std::uint32_t paletteIndex, std::int32_t shading) override
    {
        return com::succeeded(m_view.SetPalIdxShading(paletteIndex, shading));
    }

private:
    chartengine::TXPICREPView& m_view;
};

// ---- the attribute list ------------------------------------------------------------------------------------

TAttributeListView::TAttributeListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("AttributeListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole viewport itself, so Qt need not erase it first, which avoids
    // flicker. A paint that left parts unfilled would show stale pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar counts text lines, not pixels, so one step is one line.
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

// The unit of the whole list: scroll range, cell heights and line breaks are computed in multiples
// of it.
int TAttributeListView::RowHeight() const { return fontMetrics().height() + 2; }

QRect TAttributeListView::ItemLabelRect() const
{
    // Without items or columns the rectangle is empty, and the drawing code takes its zero height
    // as a sign to stop.
    if (items.empty() || columnWidths.empty()) return {};
    const int h = RowHeight();
    // The top moves up by one row height per scroll step: at scroll value 3 with rows of 20 pixels
    // it lies at -60, above the viewport, and drawing starts from there.
    return QRect(0, -verticalScrollBar()->value() * h, columnWidths[0], h);
}

// Must run after each change of items or of the height. With 12 items, rows of 20 pixels and a
// viewport of 150, 7 rows are visible and the range becomes 0 to 5.
void TAttributeListView::ItemsChanged()
{
    // The lower bound of 1 keeps the division below defined.
    const int h = std::max(1, RowHeight());
    const int visible = viewport()->height() / h;
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(items.size()) - visible));
    verticalScrollBar()->setPageStep(std::max(1, visible));
    viewport()->update();
}

void TAttributeListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    // The list paints only its background; the rows are drawn by the callback, which may itself
    // change items and thereby ask for another paint.
    if (customDraw) customDraw(painter);
}

void TAttributeListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of visible rows depends on the height, so the scroll range is worked out anew.
    ItemsChanged();
}

// ---- the window --------------------------------------------------------------------------------------------

TDavodoAIOInspector::TDavodoAIOInspector(std::unique_ptr<AioNoticesHost> host, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(std::move(host))
{
    setObjectName(QStringLiteral("DavodoAIOInspector"));
    setWindowTitle(QStringLiteral("Admiralty Information Overlay (AIO) Notices"));
    substituteFonts();
    setFont(face(kFormFace, 20));
    // The adapters below keep references to the controls, so the controls have to exist before
    // them.
    buildControls();
    m_grid = std::make_unique<GridAdapter>(*this);
    m_list = std::make_unique<ListAdapter>(*AttributeListView);
    m_textMemo = std::make_unique<MemoAdapter>(*TextMemoControl);
    m_statusMemo = std::make_unique<MemoAdapter>(*MemoDatasets);
    m_tabs = std::make_unique<TabsAdapter>(*TabControl);
    m_picture = std::make_unique<PictureAdapter>(*mXPICREPView);
    // 1.
    pickPosition = GeoPoint{};
    // Made after the adapters, because the panel receives this window and reaches the controls
    // through its accessors.
    panel = std::make_unique<davodo::cEcsAioInspectorPanel>(this);
    gridKeyDown = false;
    // 2.
    resize(kFormWidth, kFormHeight);
    // Sets the left edge alone; the vertical place is worked out in FormShow, when the main
    // window's height is asked for.
    move(kFormLeft, y());
    PanelOptionsBottom->setFixedHeight(208);
    ResetGrid();
    // 4. Both group buttons up: the grid alone.
    lastTabIndex = 1;
    // Takes the same path as a click, so the first layout needs no code of its own.
    ButtonDetailsClick(ButtonDetails);
    // Registered as the last step, so whoever asks for the window finds it completely built.
    setAioNoticesWindow(this);
}

TDavodoAIOInspector::~TDavodoAIOInspector()
{
    // Another window may have registered itself since; clearing the pointer without this test
    // would unregister that one.
    if (aioNoticesWindow() == this) setAioNoticesWindow(nullptr);
    // The panel lets go of its picture files and records before the controls it writes into go.
    panel.reset();
}

// These accessors lend plain pointers; the window keeps ownership, and a pointer must not be used
// once the window is gone.
davodo::AioGridView* TDavodoAIOInspector::Grid() { return m_grid.get(); }
davodo::AioListView* TDavodoAIOInspector::AttributeList() { return m_list.get(); }
davodo::AioMemoView* TDavodoAIOInspector::TextMemo() { return m_textMemo.get(); }
davodo::AioMemoView* TDavodoAIOInspector::StatusMemo() { return m_statusMemo.get(); }
davodo::AioTabsView* TDavodoAIOInspector::Tabs() { return m_tabs.get(); }
davodo::AioPictureView* TDavodoAIOInspector::Picture() { return m_picture.get(); }

// Creates the widgets and connects them. The panel and the adapters do not exist yet while this
// runs, so nothing here may lead into a handler that uses them; the lambdas reach them later, when
// a signal arrives.
void TDavodoAIOInspector::buildControls()
{
    m_body = new QHBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);

    // Left: the status memo, the notice grid and the button row.
    PanelLeft = new QWidget(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    MemoDatasets = new QPlainTextEdit(PanelLeft);
    MemoDatasets->setObjectName(QStringLiteral("MemoDatasets"));
    MemoDatasets->setReadOnly(true);
    MemoDatasets->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDatasets->setFixedHeight(89);
    MemoDatasets->hide();
    // The columns are name, description, the two marks in 2 and 3, and a last one that takes the
    // width left over in FormResize.
    FeatureGrid = new QTableWidget(1, 5, PanelLeft);
    FeatureGrid->setObjectName(QStringLiteral("FeatureGrid"));
    FeatureGrid->verticalHeader()->hide();
    FeatureGrid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    FeatureGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FeatureGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fixed sections keep the user from dragging a column, whose width the next FormResize would
    // overwrite anyway.
    FeatureGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FeatureGrid->horizontalHeader()->setHighlightSections(false);
    FeatureGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FeatureGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FeatureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // SetTopRow depends on this mode: with scrolling by pixels its row number would be taken as a
    // pixel offset.
    FeatureGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FeatureGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FeatureGrid->setShowGrid(true);
    FeatureGrid->setItemDelegate(new FeatureGridDrawCell(FeatureGrid));
    // The filter follows key presses and releases for gridKeyDown, which FeatureGridClick tests.
    FeatureGrid->installEventFilter(this);
    PanelLeftBottom = new QFrame(PanelLeft);
    PanelLeftBottom->setObjectName(QStringLiteral("PanelLeftBottom"));
    PanelLeftBottom->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelLeftBottom->setFixedHeight(29);
    PanelLeftBottom->installEventFilter(this);
    // The x positions and the size given here last until the first resize of the button panel,
    // when layoutButtonRow places the four anew.
    const auto speedButton = [this](const char* name, const char* caption, int x, bool checkable) {
        auto* b = new QToolButton(PanelLeftBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setCheckable(checkable);
        b->setAutoRaise(false);
        b->setGeometry(x, 2, kButtonWidth, kButtonHeight);
        return b;
    };
    ButtonDetails = speedButton("ButtonDetails", "Details", 2, true);
    ButtonChart = speedButton("ButtonChart", "Query Chart", 88, false);
    ButtonOptions = speedButton("ButtonOptions", "Options", 174, true);
    ButtonDatasets = speedButton("ButtonDatasets", "AIO Status", 260, true);
    left->addWidget(MemoDatasets);
    left->addWidget(FeatureGrid, 1);
    left->addWidget(PanelLeftBottom);

    // Right: the detail tabs over their pages.
    PanelRight = new QWidget(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto* right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    TabControl = new QTabBar(PanelRight);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setExpanding(false);
    TabControl->setDrawBase(true);
    PageControl = new QStackedWidget(PanelRight);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The three pages are made without a parent; PageControl adopts and owns them when they are
    // added below.
    AttrTab = new QWidget;
    AttrTab->setObjectName(QStringLiteral("AttrTab"));
    auto* attr = new QVBoxLayout(AttrTab);
    attr->setContentsMargins(0, 0, 0, 0);
    PanelAttributes = new QFrame(AttrTab);
    PanelAttributes->setObjectName(QStringLiteral("PanelAttributes"));
    PanelAttributes->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* attrInner = new QVBoxLayout(PanelAttributes);
    attrInner->setContentsMargins(1, 1, 1, 1);
    AttributeListView = new TAttributeListView(PanelAttributes);
    // The list keeps items, columns and scroll range, while wrapping and drawing live in the
    // window and run from the list's paintEvent.
    AttributeListView->customDraw = [this](QPainter& p) { AttributeListViewCustomDraw(p); };
    // The filter catches the list's own resize, which can come later than the window's.
    AttributeListView->installEventFilter(this);
    attrInner->addWidget(AttributeListView);
    attr->addWidget(PanelAttributes);
    TextTab = new QWidget;
    TextTab->setObjectName(QStringLiteral("TextTab"));
    auto* text = new QVBoxLayout(TextTab);
    text->setContentsMargins(0, 0, 0, 0);
    TextMemoControl = new QPlainTextEdit(TextTab);
    TextMemoControl->setObjectName(QStringLiteral("TextMemo"));
    TextMemoControl->setReadOnly(true);
    TextMemoControl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextMemoControl->setFont(face(kFormFace, 20));
    text->addWidget(TextMemoControl);
    PictureTab = new QWidget;
    PictureTab->setObjectName(QStringLiteral("PictureTab"));
    auto* picture = new QVBoxLayout(PictureTab);
    picture->setContentsMargins(0, 0, 0, 0);
    mXPICREPView = new chartengine::TXPICREPView(PictureTab);
    picture->addWidget(mXPICREPView);
    PageControl->addWidget(AttrTab);
    PageControl->addWidget(TextTab);
    PageControl->addWidget(PictureTab);
    right->addWidget(TabControl);
    right->addWidget(PageControl, 1);

    // The options panel at the right edge: its controls at the foot, the zoom controls under them.
    PanelOptions = new QWidget(this);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    PanelOptions->setFixedWidth(106);
    PanelOptions->setFont(face(kFormFace, 20));
    auto* options = new QVBoxLayout(PanelOptions);
    options->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free height above and pushes the controls to the foot of the panel.
    options->addStretch(1);
    PanelOptionsBottom = new QFrame(PanelOptions);
    PanelOptionsBottom->setObjectName(QStringLiteral("PanelOptionsBottom"));
    PanelOptionsBottom->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelOptionsBottom->installEventFilter(this);
    options->addWidget(PanelOptionsBottom);
    QWidget* o = PanelOptionsBottom;
    LabelOptions = label(o, "LabelOptions", "AIO Options", QRect(8, 2, 89, 22));
    // Kept in the order T, P, EP, N.I., the same as visBoxes in layoutOptionsArea, where label and
    // box are paired by index.
    m_visLabels = {label(o, "LabelT", "T", QRect(6, 27, 17, 22)), label(o, "LabelP", "P", QRect(30, 27, 17, 22)),
                   label(o, "LabelEP", "EP", QRect(51, 27, 27, 22)), label(o, "LabelNI", "N.I.", QRect(78, 27, 24, 22))};
    const auto check = [this, o](const char* name, const char* caption, QRect at) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), o);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        c->setGeometry(at);
        // clicked comes from the user alone, whereas toggled would also follow setChecked.
        // OnVisCheckClick sets boxes itself and relies on getting no signal for that.
        connect(c, &QCheckBox::clicked, this, [this, c] { OnVisCheckClick(c); });
        return c;
    };
    CheckBoxT = check("CheckBoxT", "", QRect(8, 49, 17, 17));
    CheckBoxP = check("CheckBoxP", "", QRect(32, 49, 17, 17));
    CheckBoxEP = check("CheckBoxEP", "", QRect(56, 49, 17, 17));
    CheckBoxNI = check("CheckBoxNI", "", QRect(80, 49, 17, 17));
    BevelOptions1 = bevel(o, "BevelOptions1", 8, 73, 89);
    CheckBoxText = check("CheckBoxText", "Texts", QRect(8, 81, 89, 17));
    CheckBoxArea = check("CheckBoxArea", "Areas", QRect(8, 101, 89, 17));
    CheckBoxFill = check("CheckBoxFill", "Area fill", QRect(8, 121, 89, 17));
    BevelOptions2 = bevel(o, "BevelOptions2", 8, 145, 89);
    LabelFind = label(o, "LabelFind", "Find notice", QRect(8, 148, 89, 22));
    EditFind = new QLineEdit(o);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setGeometry(6, 171, 91, 30);
    EditFind->installEventFilter(this);
    setTabOrder(CheckBoxT, CheckBoxP);
    setTabOrder(CheckBoxP, CheckBoxEP);
    setTabOrder(CheckBoxEP, CheckBoxNI);
    // A child of the options area outside any layout; the event filter keeps it along the foot
    // whenever that area is resized.
    PanelZoom = new QWidget(o);
    PanelZoom->setObjectName(QStringLiteral("PanelZoom"));
    // The panel can lie over other controls of the options area, so it needs a filled background
    // to cover them.
    PanelZoom->setAutoFillBackground(true);
    BevelZoom = bevel(PanelZoom, "BevelZoom", 6, 1, 89);
    LabelZoom = label(PanelZoom, "LabelZoom", "Image Zoom", QRect(8, 4, 89, 22));
    const auto zoomButton = [this](const char* name, const char* caption, int x) {
        auto* b = new QPushButton(QString::fromLatin1(caption), PanelZoom);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(face(kButtonFace, 20));
        b->setGeometry(x, 32, 25, 25);
        return b;
    };
    ButtonZoomOut = zoomButton("ButtonZoomOut", "-", 8);
    LabelZoomPercent = label(PanelZoom, "LabelZoomPercent", "100%", QRect(32, 33, 41, 22));
    ButtonZoomIn = zoomButton("ButtonZoomIn", "+", 72);
    PanelZoom->hide();
    PanelOptions->hide();
    // Has to follow the creation of the controls it measures. It also sets m_optionsHeight, which
    // FormResize needs.
    layoutOptionsArea();

    m_body->addWidget(PanelLeft);
    m_body->addWidget(PanelRight, 1);
    m_body->addWidget(PanelOptions);

    // Events.
    connect(ButtonDetails, &QToolButton::clicked, this, [this](bool down) {
        // Details and AIO Status may both be up but not both down, so a button clears the other
        // only when it goes down. An exclusive button group would not allow both up.
        if (down) ButtonDatasets->setChecked(false);
        ButtonDetailsClick(ButtonDetails);
    });
    connect(ButtonDatasets, &QToolButton::clicked, this, [this](bool down) {
        if (down) ButtonDetails->setChecked(false);
        ButtonDetailsClick(ButtonDatasets);
    });
    connect(ButtonOptions, &QToolButton::clicked, this, [this] { ButtonOptionsClick(); });
    connect(ButtonChart, &QToolButton::clicked, this, [this] { ButtonChartClick(); });
    connect(ButtonZoomIn, &QPushButton::clicked, this, [this] { ButtonZoomInClick(); });
    connect(ButtonZoomOut, &QPushButton::clicked, this, [this] { ButtonZoomOutClick(); });
    connect(TabControl, &QTabBar::currentChanged, this, [this] {
        // Comes first, because TabControlChange asks for the selected index and would still get
        // -1.
        m_tabs->Chosen();
        TabControlChange();
    });
    // A click on the tab that is current while none counts as selected changes no index.
    connect(TabControl, &QTabBar::tabBarClicked, this, [this](int index) {
        // After SetTabs the bar's current index is 0 with nothing chosen. A click on tab 0 is
        // handled here; a click on tab 2 fails the last test and is left to currentChanged.
        if (index < 0 || !m_tabs->NoneSelected() || index != TabControl->currentIndex()) return;
        m_tabs->Chosen();
        TabControlChange();
    });
    connect(FeatureGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Adds 1 because the table does not count the header row and the panel does. Negative rows
        // arrive when the grid loses its current cell.
        if (!m_selecting && row >= 0) FeatureGridSelectCell(column, row + 1);
    });
    connect(FeatureGrid, &QTableWidget::cellClicked, this, [this](int row, int column) { FeatureGridClick(column, row + 1); });
    connect(FeatureGrid, &QTableWidget::cellDoubleClicked, this, [this] { FeatureGridDblClick(); });
}

// With client true the left panel takes the whole width and the details disappear; otherwise it is
// fixed to the name column and the details get the rest.
void TDavodoAIOInspector::setPanelLeftClient(bool client)
{
    if (client) {
        // setFixedWidth in the other branch sets both minimum and maximum, so both must be lifted
        // before the panel can stretch again.
        PanelLeft->setMinimumWidth(0);
        PanelLeft->setMaximumWidth(QWIDGETSIZE_MAX);
        m_body->setStretchFactor(PanelLeft, 1);
        PanelRight->hide();
    } else {
        PanelLeft->setFixedWidth(DetailsNameWidth());
        m_body->setStretchFactor(PanelLeft, 0);
        PanelRight->show();
    }
}

// One common size for the four buttons, the largest width and height among the designed size and
// their hints, so that they form an even grid.
QSize TDavodoAIOInspector::ButtonSize() const
{
    QSize size(kButtonWidth, kButtonHeight);
    for (const QToolButton* b : {ButtonDetails, ButtonChart, ButtonOptions, ButtonDatasets}) size = size.expandedTo(b->sizeHint());
    return size;
}

int TDavodoAIOInspector::DetailsNameWidth() const
{
    // The Name column as designed, or the room for two of the four buttons side by side (they then take two
    // rows), or the room of the longest name listed: a name cut ("T 123/24 W") cannot be told from another.
    // The names take at most half the window; the details keep the rest.
    int names = 0;
    const QFontMetrics metrics(FeatureGrid->font());
    // The adapter does not exist until buildControls has finished; no rows are measured then. The
    // loop includes row 0, so the heading fits as well.
    const int rows = m_grid ? m_grid->RowCount() : 0;
    for (int row = 0; row < rows; ++row) names = std::max(names, metrics.horizontalAdvance(toQ(m_grid->Cell(0, row))));
    if (names > 0) {
        // The text's 4-pixel indent and as much again after it, the grid's frame and its scroll bar.
        names += 8 + 2 * FeatureGrid->frameWidth() + scrollBarExtent(FeatureGrid);
        // In a window 851 wide, half is 425, so a name column that would need 500 pixels gets 425.
        // The designed 177 still holds where half the window is less.
        names = std::min(names, std::max(kDetailsNameWidth, width() / 2));
    }
    // With buttons at their designed width two of them need 2 * 2 + 2 * 85 + 1 = 175, just below
    // 177. The room for the buttons is outside the cap of half the window.
    return std::max({kDetailsNameWidth, 2 * kButtonMargin + 2 * ButtonSize().width() + kButtonGap, names});
}

int TDavodoAIOInspector::ListNameWidth() const
{
    // Designed for a narrow font: in the window's own a name of 100 pixels was cut ("T 123/24 W") and could not
    // be told from another. The longest name with the cell's 4-pixel indent either side, up to a third of the
    // grid, so that Description keeps its room.
    const QFontMetrics metrics(FeatureGrid->font());
    int names = 0;
    const int rows = m_grid ? m_grid->RowCount() : 0;
    // Starts at row 1, so the heading does not count towards the width, unlike in
    // DetailsNameWidth.
    for (int row = 1; row < rows; ++row) names = std::max(names, metrics.horizontalAdvance(toQ(m_grid->Cell(0, row))) + 8);
    // In a grid 840 wide the names get at most 280 pixels. The lower bound of 100 is applied last,
    // so it wins in a very narrow grid.
    return std::max(kListNameWidth, std::min(names, FeatureGrid->width() / 3));
}

int TDavodoAIOInspector::ListMarkWidth() const
{
    // The "Text" and "Image" columns hold a centred "X"; their headings need the header's margins either side
    // ("Imag" at 45 pixels).
    const QHeaderView* header = FeatureGrid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int widest = 0;
    for (int column : {2, 3}) {
        // A heading item may not have been set yet; the designed width then stands.
        const QTableWidgetItem* item = FeatureGrid->horizontalHeaderItem(column);
        // A heading 40 pixels wide with margins of 4 needs 40 + 8 + 2 = 50, which is more than the
        // designed 45.
        if (item) widest = std::max(widest, metrics.horizontalAdvance(item->text()) + 2 * margin + 2);
    }
    return std::max(kListMarkWidth, widest);
}

void TDavodoAIOInspector::layoutButtonRow()
{
    // The four buttons in their order, as many to a row as the panel's width holds (all in one row on the list
    // and status pages, two rows beside the details): none lies outside the panel, whatever its width.
    const QSize size = ButtonSize();
    const int width = PanelLeftBottom->width();
    // Adding one gap to the width makes up for the last button, which has none after it. For
    // 85-pixel buttons a panel of 177 gives 174 / 86 = 2 per row, and one of 851 gives 9, so the
    // four share one row.
    const int perRow = std::max(1, (width - 2 * kButtonMargin + kButtonGap) / (size.width() + kButtonGap));
    QToolButton* const order[] = {ButtonDetails, ButtonChart, ButtonOptions, ButtonDatasets};
    int index = 0;
    for (QToolButton* b : order) {
        const int row = index / perRow;
        const int column = index % perRow;
        b->setGeometry(kButtonMargin + column * (size.width() + kButtonGap), kButtonMargin + row * (size.height() + kButtonGap),
                       size.width(), size.height());
        ++index;
    }
    const int rows = (index + perRow - 1) / perRow;
    // Two rows of 25-pixel buttons need 4 + 50 + 1 = 55 pixels, one row needs 29.
    const int needed = 2 * kButtonMargin + rows * size.height() + (rows - 1) * kButtonGap;
    // A new height causes a resize event, which leads back here through the event filter. The
    // comparison ends that loop, since the result depends on the width and not on the height.
    if (PanelLeftBottom->height() != needed) PanelLeftBottom->setFixedHeight(needed);
}

void TDavodoAIOInspector::layoutOptionsArea()
{
    // The controls as designed (8 in, 89 wide, in a panel of 106) where the window's font fits them; a font that
    // needs more room widens the panel and every row with it, and rows as high as its lines.
    const QFontMetrics metrics(PanelOptions->font());
    int inner = kOptionsInnerWidth;
    for (const QLabel* l : {LabelOptions, LabelFind, LabelZoom}) inner = std::max(inner, metrics.horizontalAdvance(l->text()) + 4);
    for (const QCheckBox* c : {CheckBoxText, CheckBoxArea, CheckBoxFill}) inner = std::max(inner, c->sizeHint().width());
    int column = 0;
    for (const QLabel* l : m_visLabels) column = std::max(column, metrics.horizontalAdvance(l->text()) + 2);
    // The four notice kinds stand in equal columns, so the widest label or box sets the width of
    // them all.
    inner = std::max(inner, 4 * std::max(column, CheckBoxT->sizeHint().width()));
    // Measured with four digits so that the label keeps its place while the zoom changes.
    const int percent = metrics.horizontalAdvance(QStringLiteral("1000%")) + 4;
    // Two buttons of 25 pixels, the percentage between them and a gap of 2 on either side of it.
    inner = std::max(inner, 2 * 25 + percent + 4);
    // The designed side margins of 17 are added again: an inner width of 120 makes a panel of 137.
    PanelOptions->setFixedWidth(kOptionsPanelWidth - kOptionsInnerWidth + inner);

    const int line = std::max(22, metrics.height());
    const int left = 8;
    int y = 2;
    LabelOptions->setGeometry(left, y, inner, line);
    y += line + 1;
    const int quarter = inner / 4;
    QCheckBox* const visBoxes[] = {CheckBoxT, CheckBoxP, CheckBoxEP, CheckBoxNI};
    // A box may not be wider than its quarter, or it would take the clicks of its neighbour.
    const int boxWidth = std::min(quarter, CheckBoxT->sizeHint().width());
    const int boxHeight = std::max(17, CheckBoxT->sizeHint().height());
    for (int i = 0; i < 4; ++i) {
        m_visLabels[static_cast<std::size_t>(i)]->setGeometry(left + i * quarter, y, quarter, line);
        m_visLabels[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Centres the box below its label: in a quarter of 22 pixels a box of 17 starts (22 - 17)
        // / 2 = 2 pixels in.
        visBoxes[i]->setGeometry(left + i * quarter + (quarter - boxWidth) / 2, y + line, boxWidth, boxHeight);
    }
    y += line + boxHeight + 4;
    BevelOptions1->setGeometry(left, y, inner, 2);
    y += 6;
    const int check = std::max(17, CheckBoxText->sizeHint().height());
    for (QCheckBox* c : {CheckBoxText, CheckBoxArea, CheckBoxFill}) {
        c->setGeometry(left, y, inner, check);
        y += check;
    }
    y += 2;
    BevelOptions2->setGeometry(left, y, inner, 2);
    y += 3;
    LabelFind->setGeometry(left, y, inner, line);
    y += line + 1;
    EditFind->setGeometry(left - 2, y, inner + 2, std::max(30, metrics.height() + 6));
    y += EditFind->height() + 2;
    // The height the options need without the zoom controls. With lines of 22, boxes of 17 and a
    // field of 30 it comes to 185, so the designed 210 in FormResize is enough; larger fonts
    // exceed it.
    m_optionsHeight = y;

    // The zoom controls: the bevel and caption, then "-", the percentage and "+" across the width.
    const int zoomButton = 25;
    BevelZoom->setGeometry(left - 2, 1, inner, 2);
    LabelZoom->setGeometry(left, 4, inner, line);
    const int row = 4 + line + 4;
    ButtonZoomOut->setGeometry(left, row, zoomButton, zoomButton);
    ButtonZoomIn->setGeometry(left + inner - zoomButton, row, zoomButton, zoomButton);
    // Starts 2 pixels after the minus button and ends 2 before the plus button, hence the 4 taken
    // off the width.
    LabelZoomPercent->setGeometry(left + zoomButton + 2, row + 1, inner - 2 * zoomButton - 4, line);
    // With a line of 22 the buttons start at 30 and end at 55, which leaves the minimum of 64 in
    // force. The width belongs to the event filter and is passed on unchanged.
    PanelZoom->resize(PanelZoom->width(), std::max(64, row + zoomButton + 4));
}

// ---- public operations -------------------------------------------------------------------------------------

void TDavodoAIOInspector::ShowFeatures(const GeoPoint& pick, const AioFeatures& notices, AioFeatureId select)
{
    // 1.
    (void)panel->FillFeatureList(pick, notices, select);
    // 2.
    pickPosition = pick;
    // Row 0 is the header, so the first notice is row 1.
    std::int32_t row = 1;
    if (!(select == AioFeatureId{0, 0})) {
        // 3.
        SetDetailsDown(true);
        // Read back from the grid and not worked out from select: it is the row that is current
        // once the list has been filled.
        row = m_grid->SelectedRow();
    } else {
        // 4.
        m_grid->SelectRow(1);
        // SelectRow tells the panel nothing, as it suppresses the selection handler; the explicit
        // FeatureGridSelectCell below does that for both branches.
        ButtonDetails->setChecked(false);
    }
    // 5.
    FeatureGridSelectCell(0, row);
    // Runs after the row has been selected, because it measures the listed names and reads the
    // selected tab.
    ButtonDetailsClick(ButtonDetails);
}

// Empties list, grid, text and tabs, but leaves pickPosition and the button states alone;
// ButtonChartClick depends on the former.
void TDavodoAIOInspector::ClearDetails()
{
    m_list->Clear();
    ResetGrid();
    ClearTexts();
}

void TDavodoAIOInspector::LoadPicture()
{
    // The panel is null until the constructor has made it and again once the destructor has
    // dropped it.
    if (panel) panel->LoadPicture();
}

void TDavodoAIOInspector::ResetGrid() { davodo::ResetNoticeGrid(*m_grid); }

void TDavodoAIOInspector::ClearTexts()
{
    TextMemoControl->clear();
    // With no tabs nothing counts as selected, so a later TabControlChange returns early and
    // leaves the page as it is.
    m_tabs->SetTabs({});
}

// Changes the button states alone, since setChecked raises no clicked signal. The caller follows
// with ButtonDetailsClick to bring the page in line.
void TDavodoAIOInspector::SetDetailsDown(bool down)
{
    ButtonDetails->setChecked(down);
    if (down) ButtonDatasets->setChecked(false);
}

void TDavodoAIOInspector::SetOptionsDown(bool down) { ButtonOptions->setChecked(down); }

void TDavodoAIOInspector::FeatureCaptionsTreeChange() { (void)panel->SelectTreeNode(std::nullopt); }

// ---- layout ------------------------------------------------------------------------------------------------

void TDavodoAIOInspector::ButtonOptionsClick()
{
    // The panel also stays open for the zoom controls alone. isVisibleTo asks whether they would
    // show if the panel did; isVisible would answer false as long as the panel is hidden, and the
    // panel could not open for them.
    PanelOptions->setVisible(ButtonOptions->isChecked() || PanelZoom->isVisibleTo(PanelOptions));
    FormResize();
}

// The page follows from the button states; sender matters only for the status text, which is
// written anew when the AIO Status button itself was pressed.
void TDavodoAIOInspector::ButtonDetailsClick(QToolButton* sender)
{
    // 1.
    if (sender == ButtonDatasets && ButtonDatasets->isChecked()) {
        // Holds back painting until the panel has written the complete status.
        MemoDatasets->setUpdatesEnabled(false);
        panel->ShowStatus();
        MemoDatasets->setUpdatesEnabled(true);
    }
    // Details is tested first, AIO Status second, and with both up the list page remains.
    if (ButtonDetails->isChecked()) {
        // 2. Details page.
        PageControl->show();
        setPanelLeftClient(false);
        // The grid keeps its five columns here; the name column fills the narrow panel and the
        // others lie outside the view.
        FeatureGrid->setColumnWidth(0, DetailsNameWidth());
        FeatureGrid->show();
        MemoDatasets->hide();
        MemoDatasets->setFixedHeight(89);
    } else if (ButtonDatasets->isChecked()) {
        // 3. Status page.
        PageControl->hide();
        setPanelLeftClient(true);
        FeatureGrid->hide();
        // Lifts the fixed height of 89 that the other two pages set, so the memo can fill the
        // panel.
        MemoDatasets->setMinimumHeight(0);
        MemoDatasets->setMaximumHeight(QWIDGETSIZE_MAX);
        MemoDatasets->show();
    } else {
        // 4. List page.
        PageControl->hide();
        setPanelLeftClient(true);
        FeatureGrid->show();
        MemoDatasets->hide();
        MemoDatasets->setFixedHeight(89);
    }
    // 5.
    TabControlChange();
}

void TDavodoAIOInspector::TabControlChange()
{
    // 1.
    const int index = m_tabs->SelectedIndex();
    // Without a selected tab the page, the zoom controls and the panel's entry stay as they are,
    // and the layout step at the end is not reached from here.
    if (index < 0) return;
    // 2.
    lastTabIndex = index;
    // The tag and not the position decides, because the tabs differ from notice to notice.
    const int tag = TabControl->tabData(index).toInt();
    PageControl->setCurrentWidget(tag < 0 ? AttrTab : tag < kPictureTag ? TextTab : PictureTab);
    // A picture tab can still be selected while the list or status page hides PageControl; the
    // second condition keeps the zoom controls away then.
    PanelZoom->setVisible(tag >= kPictureTag && PageControl->isVisibleTo(this));
    // 3.
    panel->ShowCurrentTabEntry();
    // 4.
    ButtonOptionsClick();
}

void TDavodoAIOInspector::FormResize()
{
    // Child geometry follows the window before the columns are measured against it.
    if (layout()) layout()->activate();
    // 1.
    // Where the window's font needs more room than the designed heights give, the area grows to hold its controls.
    const int zoomHeight = PanelZoom->height();
    // With Options up the area shrinks to the zoom controls; with Options down it holds the
    // options, and the zoom controls below them if the window is high enough.
    if (ButtonOptions->isChecked()) {
        const bool withZoom = height() >= 308 && PanelZoom->isVisibleTo(PanelOptions);
        // For an options height of 185 and zoom controls of 64 the designed values win: 273
        // against 249 with zoom, 210 against 185 without.
        PanelOptionsBottom->setFixedHeight(withZoom ? std::max(273, m_optionsHeight + zoomHeight) : std::max(210, m_optionsHeight));
        BevelZoom->show();
    } else {
        // Zoom controls of 64 pixels plus 4 for the frame give just the designed 68.
        PanelOptionsBottom->setFixedHeight(std::max(68, zoomHeight + 4));
        BevelZoom->hide();
    }
    // With Options up the area holds the zoom controls alone: the options would only stick out of it.
    const bool options = ButtonOptions->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelOptions, CheckBoxT, CheckBoxP, CheckBoxEP, CheckBoxNI, BevelOptions1, CheckBoxText,
                                                      CheckBoxArea, CheckBoxFill, BevelOptions2, LabelFind, EditFind})
        w->setVisible(options);
    for (QLabel* l : m_visLabels) l->setVisible(options);
    // Heights and visibility have changed, so the layout is applied again before the widths below
    // are read.
    if (layout()) layout()->activate();
    // 2.
    if (ButtonDetails->isChecked()) {
        FeatureGrid->setColumnWidth(0, DetailsNameWidth());
    } else if (FeatureGrid->columnCount() >= 5) {
        // Lower bound for the description column, widened to the longest description with 10
        // pixels to spare.
        int wanted = 325;
        const int rows = m_grid->RowCount();
        if (rows >= 2) {
            const QFontMetrics metrics(FeatureGrid->font());
            for (int row = 1; row < rows; ++row)
                wanted = std::max(wanted, metrics.horizontalAdvance(toQ(m_grid->Cell(1, row))) + 10);
        }
        int reserve = 7;
        // rows includes the header, so rows - 1 is the number of notices. Room for the scroll bar
        // is set aside only when they do not all fit.
        if (m_grid->VisibleRowCount() < rows - 1) reserve += scrollBarExtent(FeatureGrid);
        const int name = ListNameWidth();
        const int mark = ListMarkWidth();
        FeatureGrid->setColumnWidth(0, name);
        FeatureGrid->setColumnWidth(2, mark);
        FeatureGrid->setColumnWidth(3, mark);
        // A grid 849 wide with names of 100, marks of 45 and a reserve of 7 leaves 849 - 100 - 90
        // - 7 = 652.
        const int rest = FeatureGrid->width() - name - 2 * mark - reserve;
        if (wanted > rest) {
            // Descriptions that want 700 of 652 pixels get the 652 and the last column closes; in
            // a very narrow grid the bound of 0 prevents a negative width.
            FeatureGrid->setColumnWidth(1, std::max(0, rest));
            FeatureGrid->setColumnWidth(4, 0);
        } else {
            FeatureGrid->setColumnWidth(1, wanted);
            // The last column fills up the remainder: with 325 wanted of 652 it gets 327.
            FeatureGrid->setColumnWidth(4, rest - wanted);
        }
    }
    // 3.
    LayoutAttributeColumns();
}

void TDavodoAIOInspector::LayoutAttributeColumns()
{
    std::vector<int>& columns = AttributeListView->columnWidths;
    // The columns are resized but not created here; until there are two, nothing is done.
    if (columns.size() >= 2) {
        const int width = AttributeListView->width();
        const int bar = scrollBarExtent(AttributeListView);
        // At 674 pixels with a scroll bar of 16 the columns get 175 and 483. At 300 they get 134
        // and 150. The bar's room stays free in both cases, so its appearing covers no text.
        if (width > 350) {
            columns[0] = 175;
            columns[1] = width - 175 - bar;
        } else {
            columns[0] = width / 2 - bar;
            columns[1] = width / 2;
        }
        AttributeListView->viewport()->update();
    }
}

void TDavodoAIOInspector::FormShow()
{
    // Puts the window's lower edge at the main window's height: 1000 with a window of 245 gives a
    // top of 755. The horizontal place is kept.
    move(x(), m_host->MainWindowHeight() - height());
    m_host->LayoutPanels();
}

// A hidden window keeps no notices. FormShow clears nothing, so ShowFeatures may fill the window
// before it is shown.
void TDavodoAIOInspector::FormHide()
{
    ClearDetails();
    if (MapView* view = MainChartView()) view->ClearAioSelection();
    m_host->LayoutPanels();
}

void TDavodoAIOInspector::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not move the window.
    if (!event->spontaneous()) FormShow();
}

void TDavodoAIOInspector::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising is spontaneous and so keeps the notices and the chart's selection; hiding by the
    // program or by closing clears them.
    if (!event->spontaneous()) FormHide();
}

void TDavodoAIOInspector::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

// Watches without consuming: the event goes on to the base class and the control in each case.
bool TDavodoAIOInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FeatureGrid) {
        // A held key sends repeated releases as well; these are skipped so that the flag stays set
        // until the key is really let go.
        if (event->type() == QEvent::KeyPress) gridKeyDown = true;
        else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) gridKeyDown = false;
    } else if (watched == EditFind && event->type() == QEvent::KeyPress) {
        EditFindKeyDown(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == AttributeListView && event->type() == QEvent::Resize) {
        // The list gets its width from the layout after the window's resize when the details page was
        // hidden then: its columns follow its own width.
        LayoutAttributeColumns();
    } else if (watched == PanelOptionsBottom && event->type() == QEvent::Resize) {
        // The zoom controls lie along the foot of the options area.
        const int zoomHeight = PanelZoom->height();
        // The height is the zoom panel's own, from layoutOptionsArea; width and position follow
        // the area.
        PanelZoom->setGeometry(0, PanelOptionsBottom->height() - zoomHeight, PanelOptionsBottom->width(), zoomHeight);
        // Brought to the front, because it can overlap options controls in an area too low for
        // both.
        PanelZoom->raise();
    } else if (watched == PanelLeftBottom && event->type() == QEvent::Resize) {
        layoutButtonRow();
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the grid ----------------------------------------------------------------------------------------------

void TDavodoAIOInspector::FeatureGridSelectCell(int, int row) { (void)panel->SelectRow(row); }

void TDavodoAIOInspector::FeatureGridDblClick()
{
    // Going down also raises AIO Status, since SetDetailsDown keeps the two exclusive; going up
    // leads back to the list.
    SetDetailsDown(!ButtonDetails->isChecked());
    ButtonDetailsClick(ButtonDetails);
}

// Opens the text or picture that an "X" stands for; clicks on other cells do nothing here, and
// their selection runs through currentCellChanged.
void TDavodoAIOInspector::FeatureGridClick(int column, int row)
{
    // 1. A selection moved by the keyboard opens nothing.
    if (gridKeyDown) return;
    // 2.
    if (column < 0 || row < 0 || column >= m_grid->ColumnCount() || row >= m_grid->RowCount()) return;
    // 3.
    if (TabControl->count() < 2) return;
    // 4.
    if (m_grid->Cell(column, row) != "X") return;
    // 5.
    const int wanted = column == 3 ? kPictureTag : 0;
    // Takes the first tab with the exact tag, the first text or the first picture. If there is
    // none, the page stays as it was.
    for (int i = 0; i < TabControl->count(); ++i) {
        if (TabControl->tabData(i).toInt() != wanted) continue;
        SetDetailsDown(true);
        // Set before ButtonDetailsClick, which passes the selected tab on to TabControlChange; the
        // adapter raises no signal of its own.
        m_tabs->SetSelectedIndex(i);
        ButtonDetailsClick(ButtonDetails);
        return;
    }
}

// ---- the attribute list ------------------------------------------------------------------------------------

void TDavodoAIOInspector::NextLineRect(QRect& line)
{
    // The lower edge is top plus height, because QRect::bottom() lies one pixel higher.
    const int top = line.top(), bottom = line.top() + line.height();
    // Moves the line down by its own height: top 20 and height 18 give bottom 38, and the new
    // height is 76 - 20 - 38 = 18 again.
    line.setRect(line.left(), bottom, line.width(), 2 * bottom - top - bottom);
}

void TDavodoAIOInspector::DrawCellFrame(QPainter& canvas, const QRect& cell)
{
    // Right and lower edges are computed from width and height, one pixel beyond QRect's right()
    // and bottom(), so that neighbouring cells share a frame line.
    const int l = cell.left(), t = cell.top(), r = cell.left() + cell.width(), b = cell.top() + cell.height();
    const QPoint corners[] = {{l, b}, {l, t}, {r, t}, {r, b}, {l, b}};
    canvas.drawPolyline(corners, 5);
}

// Draws the captions and values as pairs of framed cells from the top down, each pair as high as
// the taller of the two. Scrolling counts lines, so the number of lines drawn is fed back into the
// item list at the end.
void TDavodoAIOInspector::AttributeListViewCustomDraw(QPainter& canvas)
{
    TAttributeListView& list = *AttributeListView;
    // Holds the lines of the latest paint, so it is emptied even when there is nothing to draw.
    list.drawnLines.clear();
    // 2.
    int lines = 0;
    if (list.items.empty()) return;
    // 3.
    QRect R = list.ItemLabelRect();
    // No height means the list has no columns yet; going on would also divide by zero when the
    // lines are counted.
    if (R.height() == 0) return;
    const int h = R.height();
    // 4.
    canvas.setPen(list.palette().color(QPalette::HighlightedText));
    // 5.
    const int valueWidth = list.columnWidths.size() >= 2 ? list.columnWidths[1] : R.width();
    const QFontMetrics metrics(list.font());
    const QColor background = list.palette().color(QPalette::Base);
    const QColor textColour = list.palette().color(QPalette::Text);
    const QPen framePen = canvas.pen();
    // Draws one line: clipped and opaque, 4 pixels in from the line's left edge.
    const auto drawLine = [&](const std::string& text, const QRect& L) {
        // Painting the line's background first and clipping to it keeps a long text out of the
        // neighbouring cell.
        canvas.fillRect(L, background);
        canvas.save();
        canvas.setClipRect(L);
        canvas.setPen(textColour);
        canvas.drawText(L.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, toQ(text));
        canvas.restore();
        list.drawnLines.push_back({text, L});
    };
    // The cell's text in its lines: one when it fits, else cut at blanks, each word measured in the list's
    // font (a width estimated from the character count let "Pictorial representation" run out of its
    // column, cut); a word wider than a whole line is cut between characters. The cell grows one line per
    // break.
    const auto wrap = [&](const std::string& text, QRect& cell, int testWidth, int wrapWidth) {
        QRect L(cell.left(), cell.top(), cell.width(), h);
        // The test is strict: in a caption column of 175 a text of up to 170 pixels stays on this
        // short path. One of 171 goes through the loop, where the room is 175 - 4 = 171 and it
        // still fits in one line.
        if (metrics.horizontalAdvance(toQ(text)) < testWidth) {
            drawLine(text, L);
            return;
        }
        // Room for the text after the 4-pixel indent.
        const int room = std::max(1, wrapWidth - 4);
        const auto widthOf = [&](const std::string& t) { return metrics.horizontalAdvance(toQ(t)); };
        std::string line;   // the words so far, each with its blank
        const auto breakLine = [&] {
            drawLine(line, L);
            NextLineRect(L);
            // cell is the caller's rectangle; its grown height is how the caller learns the number
            // of lines.
            cell.setHeight(cell.height() + h);
            line.clear();
        };
        std::size_t start = 0;
        for (;;) {
            const std::size_t blank = text.find(' ', start);
            const std::size_t end = blank == std::string::npos ? text.size() : blank;
            std::string word = text.substr(start, end - start);
            // The blank after the word is left out of the measurement, so a word that just fits is
            // not pushed to the next line. An empty line is never broken, which avoids a blank
            // first line.
            if (!line.empty() && widthOf(line + word) > room) breakLine();
            while (line.empty() && word.size() > 1 && widthOf(word) > room) {
                // At least one character goes into each piece, so the loop ends even in a column
                // narrower than a letter. Where 4 characters fit, a word of 10 becomes pieces of
                // 4, 4 and 2. In cp1252 a character is one byte, so no cut splits one.
                std::size_t n = 1;
                while (n + 1 < word.size() && widthOf(word.substr(0, n + 1)) <= room) ++n;
                line = word.substr(0, n);
                word.erase(0, n);
                breakLine();
            }
            // Two blanks in a row yield an empty word, which still adds its blank, so the spacing
            // of the text survives.
            line += word + " ";
            if (blank == std::string::npos) break;
            start = blank + 1;
        }
        drawLine(line, L);
    };
    // 6. (A copy: step 7 changes the items.)
    const std::vector<TAttributeListView::Item> items = list.items;
    for (const TAttributeListView::Item& item : items) {
        // An item without a caption draws nothing and counts no line, which keeps the blank items
        // added in step 7 invisible.
        if (item.caption.empty()) continue;
        // a-c.
        QRect N = R;
        wrap(item.caption, N, R.width() - 4, R.width());
        // d.
        QRect W(R.left() + R.width(), R.top(), valueWidth - 2, h);
        // The value cell is 2 pixels narrower than its column, which keeps the right frame line
        // inside it.
        wrap(item.value, W, valueWidth - 4, valueWidth - 2);
        // e.
        const int bottom = std::max(N.top() + N.height(), W.top() + W.height());
        // Both cells get the height of the taller one: a caption of one line beside a value of
        // three becomes three lines high.
        N.setHeight(bottom - N.top());
        W.setHeight(bottom - W.top());
        // Heights are whole multiples of h, so the division gives the exact number of lines.
        lines += W.height() / h;
        // f.
        canvas.setPen(framePen);
        DrawCellFrame(canvas, N);
        DrawCellFrame(canvas, W);
        // g.
        R = QRect(R.left(), bottom, R.width(), h);
    }
    // 7. The blank items give the list the scroll range of the wrapped lines.
    if (static_cast<int>(list.items.size()) != lines) {
        // Three items of which one takes 3 lines make 5 lines, so two blank items are appended.
        // When a wider column needs fewer lines, blanks are dropped again. The repaint that
        // ItemsChanged asks for counts the same number and changes nothing more.
        list.items.resize(static_cast<std::size_t>(lines));
        list.ItemsChanged();
    }
}

// ---- options and search ------------------------------------------------------------------------------------

void TDavodoAIOInspector::OnVisCheckClick(QCheckBox* sender)
{
    // 1.
    MapView* view = MainChartView();
    // Without a chart view the handler leaves before any rule is applied.
    if (!view || !sender) return;
    // 2.
    if (sender == CheckBoxArea) {
        // Area fill has no meaning without areas, so it follows their box and is disabled while
        // they are off.
        CheckBoxFill->setChecked(CheckBoxArea->isChecked());
        CheckBoxFill->setEnabled(CheckBoxArea->isChecked());
    }
    // 3. At least one notice kind and one of areas and texts stay on; checking the box again runs this
    // handler once more for it.
    if (!CheckBoxEP->isChecked() && !CheckBoxT->isChecked() && !CheckBoxP->isChecked() && !CheckBoxNI->isChecked()) {
        // The rule held before the click, so the box just cleared is the one to set again.
        // setChecked raises no clicked signal, hence the direct call; it ends at once because the
        // box is on again.
        sender->setChecked(true);
        OnVisCheckClick(sender);
    }
    if (!CheckBoxArea->isChecked() && !CheckBoxText->isChecked()) {
        // If Areas was cleared while Texts was off, Area fill has just been cleared and disabled
        // above; the repeated call checks and enables it again. Both calls then send the same
        // final switches.
        sender->setChecked(true);
        OnVisCheckClick(sender);
    }
    // 4.
    const auto on = [](const QCheckBox* b) { return static_cast<std::uint8_t>(b->isChecked() ? 1 : 0); };
    (void)view->SetAioDisplaySwitches(
        {on(CheckBoxT), on(CheckBoxP), on(CheckBoxEP), on(CheckBoxNI), on(CheckBoxArea), on(CheckBoxFill), on(CheckBoxText)});
    // 5.
    m_host->SetDisplaySettingsCountdown(2);
}

void TDavodoAIOInspector::EditFindKeyDown(int key)
{
    // 1.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // From here on a missing view, text or manager ends the search without touching what the
    // window shows.
    MapView* view = MainChartView();
    const std::string text = fromQ(EditFind->text());
    S63Manager* manager = s63Manager();
    if (!view || text.empty() || !manager) return;
    // Declared here because cells may refer to it until the search is over.
    DatabaseStateMap read;
    const DatabaseStateMap& cells = searchCells(*manager, read);
    if (cells.empty()) return;
    // 2. The producer code is the cell name's first two characters.
    std::vector<std::string> candidates;
    // cells keeps names for the whole database; the search gets those whose first two characters
    // are GB, such as a name starting with GB5.
    for (const auto& [name, record] : cells)
        if (name.compare(0, 2, "GB") == 0 && name.size() >= 2) candidates.push_back(name);
    // 3.
    double latitude = 0, longitude = 0;
    // Filled by FindNotice along with the position; it stays empty for a notice that names no
    // cell.
    std::vector<std::string> affected;
    if (!panel->FindNotice(text, latitude, longitude, candidates, affected, CheckBoxT->isChecked(), CheckBoxP->isChecked(),
                           CheckBoxEP->isChecked())) {
        // 4.
        ClearDetails();
        return;
    }
    // 5. A longitude beyond 180 wraps into the engine's range.
    const GeoPoint at{deg2nrm(longitude), deg2nrm(latitude)};
    // A notice that names no cell is drawn over every chart: the scale of an installed cell under it, and
    // without one the view keeps its scale and only moves there.
    const bool namesCells = !affected.empty();
    const std::int32_t scale = static_cast<std::int32_t>(view->GetNamedCellScale(at, namesCells ? affected : candidates));
    // Without a usable scale a notice that names cells has no chart to show and the window is
    // cleared. One that names none goes on, and the view moves at its present scale.
    if (scale < 1 && namesCells) {
        ClearDetails();
        return;
    }
    // Scale and centre are changed as one update; EndUpdate has to follow on each path, so no
    // return may be added in between.
    view->BeginUpdate();
    if (scale >= 1) (void)view->SetScale(scale, 0);
    (void)view->SetCenter(&at);
    view->EndUpdate(false);
}

// ---- picture zoom and Query Chart --------------------------------------------------------------------------

void TDavodoAIOInspector::ButtonZoomInClick()
{
    panel->ZoomPictureIn();
    // The label reads the zoom back from the panel, so it shows the value in force and not the one
    // asked for.
    UpdateZoomLabel();
}

void TDavodoAIOInspector::ButtonZoomOutClick()
{
    panel->ZoomPictureOut();
    UpdateZoomLabel();
}

// The second percent sign stays as text: a zoom of 150 reads 150%.
void TDavodoAIOInspector::UpdateZoomLabel() { LabelZoomPercent->setText(QStringLiteral("%1%").arg(panel->GetPictureZoom())); }

// Hands the last pick over to the chart's object query. Hiding first runs FormHide, which empties
// the notices but keeps pickPosition for the steps that follow.
void TDavodoAIOInspector::ButtonChartClick()
{
    // 1.
    hide();
    // 2.
    m_host->SetPickPosition(pickPosition);
    // 3.
    com::Variant objects;
    // Without a chart view objects stays empty, and the inspector is opened with that.
    if (MapView* view = MainChartView()) (void)view->PickObjectsAsVariant(pickPosition, 10, &objects);
    // 4.
    m_host->ShowChartInspector(objects);
}

}  // namespace orveld
