#include "chartprogram/presentation/TLegend.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/LegendFormat.h"
#include "chartprogram/presentation/PresentationFont.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "chartprogram/presentation/TZocDlg.h"
#include "chartprogram/startup/Splash.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <string>

namespace orveld {

namespace {

constexpr int kRowHeight = 24;
constexpr int kQualityRow = 3;

constexpr const char* kCaptions[TLegend::kRows] = {
    "Orveld software", "Dataset",        "Producer",       "Quality",          "Rating",
    "Compilation scale", "Depth units",  "Height units",   "Sounding datum",   "Magnetic variation",
    "Projection",      "Vertical datum", "Horizontal datum", "Edition date",   "Update date",
    "Edition number",  "Update number",  "Safety depth",   "Safety contour",   "Chart database",
};

// The room a cell gives its text: the cell less the style's text margins at either side.
QRect textRoom(const QTableWidget* grid, int row, int column) {
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->visualRect(grid->model()->index(row, column)).adjusted(margin, 0, -margin, 0);
}

// The grid draws each cell itself (the caption column on the button face, as a fixed column), then a grey
// one-pixel frame around it without fill. The quality value wraps in its taller row.
class LegendCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() == kQualityRow && index.column() == 1) option->features |= QStyleOptionViewItem::WrapText;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        if (index.column() == 0) {
            painter->fillRect(o.rect, o.palette.color(QPalette::Button));
            o.palette.setColor(QPalette::Text, o.palette.color(QPalette::ButtonText));
            o.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, o, index);
        painter->save();
        painter->setPen(o.palette.color(QPalette::Disabled, QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(o.rect.adjusted(-1, -1, 0, 0));
        painter->restore();
    }
};

// The value of row r of a data set.
QString valueText(const TMapLegendData& d, int row) {
    switch (row) {
    case 0: return os::toQString(SplashVersionText(ChartEngineVersion));
    case 1: return os::toQString(d.dataSet);
    case 2: return os::toQString(d.producer);
    case 3: return os::toQString(d.quality);
    case 4: return RatingText(d.official != 0);
    case 5: return CompilationScaleText(d.compilationScale);
    case 6: return os::toQString(d.depthUnits);
    case 7: return os::toQString(d.heightUnits);
    case 8: return os::toQString(d.soundingDatum);
    case 9: return MagneticVariationText(d.magneticVariation);
    case 10: return os::toQString(d.projection);
    case 11: return os::toQString(d.verticalDatum);
    case 12: return os::toQString(d.horizontalDatum);
    case 13: return ShortDateText(d.editionDate);
    case 14: return ShortDateText(d.updateDate);
    case 15: return QString::number(d.editionNumber);
    case 16: return QString::number(d.updateNumber);
    case 17: return GeneralNumberText(d.safetyDepth);
    case 18: return SafetyContourText(d.safetyContour);
    case 19: return os::toQString(d.database);
    default: return {};
    }
}

}  // namespace

TLegend::TLegend(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("Legend");
    setAttribute(Qt::WA_AlwaysShowToolTips);   // a floating tool window: hints also while another window is active
    setWindowTitle("Chart legend");
    setFont(PresentationFont(20));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFixedSize(360, 531);

    tcDataSet = new QTabBar(this);
    tcDataSet->setObjectName("tcDataSet");
    tcDataSet->setGeometry(0, 0, 360, 29);
    tcDataSet->setExpanding(false);
    tcDataSet->setUsesScrollButtons(true);
    tcDataSet->setMouseTracking(true);   // hot tracking
    connect(tcDataSet, &QTabBar::currentChanged, this, [this](int) { tcDataSetChange(); });

    Grid = new QTableWidget(kRows, 2, this);
    Grid->setObjectName("Grid");
    // Below the tab bar and inside the window (the designed 361 x 504 at y 27 reached under both).
    Grid->setGeometry(0, tcDataSet->geometry().bottom() + 1, width(), height() - tcDataSet->geometry().bottom() - 1);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setColumnWidth(0, 123);
    Grid->setColumnWidth(1, 233);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Texts too long for their cell are cut at its edge, not shortened with an ellipsis.
    Grid->setTextElideMode(Qt::ElideNone);
    Grid->setWordWrap(false);
    Grid->setShowGrid(true);
    Grid->setMouseTracking(true);
    Grid->viewport()->setMouseTracking(true);
    Grid->setItemDelegate(new LegendCells(Grid));
    for (int r = 0; r < kRows; ++r) {
        auto* caption = new QTableWidgetItem(QString::fromLatin1(kCaptions[r]));
        caption->setFlags(Qt::ItemIsEnabled);
        Grid->setItem(r, 0, caption);
        Grid->setItem(r, 1, new QTableWidgetItem);
    }
    // The zone-of-confidence sentence ("Map centered in zone of confidence U (data not assessed)") is wider
    // than the value column: its row takes the grid's height left below the twenty rows and wraps there, so
    // that the zone reads whole.
    const int spare = Grid->height() - 2 * Grid->frameWidth() - kRows * kRowHeight;
    if (spare > 0) Grid->setRowHeight(kQualityRow, kRowHeight + spare);
    // Key preview: the window's key handler sees every key before the focused control.
    for (QObject* o : {static_cast<QObject*>(tcDataSet), static_cast<QObject*>(Grid), static_cast<QObject*>(Grid->viewport())})
        o->installEventFilter(this);

    detail::registerPresentationForm(detail::PresentationFormKind::Legend, this);
}

TLegend::~TLegend() {
    LegendData.clear();
    LegendData.shrink_to_fit();
}

TLegend* Legend() { return static_cast<TLegend*>(detail::presentationForm(detail::PresentationFormKind::Legend)); }

QString TLegend::CellText(int column, int row) const {
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? item->text() : QString();
}

bool TLegend::ValueFitsItsCell(int row, const QString& text) const {
    if (row < 0 || row >= kRows || text.isEmpty()) return true;
    const QRect room = textRoom(Grid, row, 1);
    const QFontMetrics metrics(Grid->font());
    if (row != kQualityRow) return metrics.horizontalAdvance(text) <= room.width();
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void TLegend::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TLegend::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

void TLegend::clearValues() {
    for (int r = 0; r < kRows; ++r) Grid->item(r, 1)->setText(QString());
}

void TLegend::FillDataSetTabs() {
    const QSignalBlocker quiet(tcDataSet);   // choosing the tab from here does not run the change handler
    DataSetCount = 0;
    while (tcDataSet->count() > 0) tcDataSet->removeTab(0);
    int selection = 0;
    for (std::size_t i = 0; i < LegendData.size(); ++i) {
        tcDataSet->addTab(os::toQString(LegendTabText(LegendData[i].dataSet)));
        if (LegendData[i].isTopCell != 0) selection = static_cast<int>(i);
        ++DataSetCount;
    }
    tcDataSet->setCurrentIndex(selection);
    ShowDataSet(selection);
}

void TLegend::ShowDataSet(std::int32_t index) {
    PresentationHost& main = presentationHost();
    if (index < 0 || static_cast<std::size_t>(index) >= LegendData.size()) {
        // An empty list (or an index it does not have): no values, and no highlight of a data set no
        // longer listed.
        clearValues();
        main.ClearChartHighlight();
        main.RequestChartRedraw();
        return;
    }
    const TMapLegendData& d = LegendData[static_cast<std::size_t>(index)];
    for (int r = 0; r < kRows; ++r) Grid->item(r, 1)->setText(valueText(d, r));
    if (DataSetCount < 2) main.ClearChartHighlight();
    else main.HighlightChartObject(d.coverageObjectId);
    main.RequestChartRedraw();
}

void TLegend::FormShow() {
    PresentationHost& main = presentationHost();
    if (main.MainWindowExists()) move(x(), main.MainWindowHeight() - frameGeometry().height());
    std::string version = "3.2";   // what the chart manager answers when it finds none
    if (MapManager* manager = main.ChartManager()) (void)manager->get_PresentationVersion(&version, true);
    setWindowTitle(LegendCaption(version, ChartEngineVersion, ChartEngineVersionText, DavodoSdkVersion));
    FillDataSetTabs();
}

void TLegend::FormHide() {
    PresentationHost& main = presentationHost();
    main.SetLegendButtonUp();
    main.ClearChartHighlight();
    main.RequestChartRedraw();
}

void TLegend::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    PresentationHost& main = presentationHost();
    main.ReportOperatorActivity(0);
    if (main.MainWindowExists() && main.MonitorVideoSwitched()) {
        main.RestoreMonitorVideoInput();
        return;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_F4) {
        close();
        return;
    }
    main.FormKeyDown(key, static_cast<int>(shift));
}

void TLegend::GridMouseMove(Qt::KeyboardModifiers, int x, int y) {
    presentationHost().ReportOperatorActivity(0);
    const int row = Grid->rowAt(y);
    const int column = Grid->columnAt(x);
    const QString text = (row >= 0 && column >= 0) ? CellText(column, row) : QString();
    if (column == 1 && !ValueFitsItsCell(row, text)) {
        m_hint = text;   // a clipped value shows in full as a hint
        m_showHint = true;
    } else {
        m_showHint = false;
        QToolTip::hideText();
    }
}

void TLegend::GridMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int y) {
    presentationHost().ReportOperatorActivity(0);
    if (Grid->rowAt(y) == kQualityRow)
        if (TZocDlg* zoc = ZocDlg()) {
            zoc->show();
            zoc->raise();
        }
}

void TLegend::tcDataSetChange() { ShowDataSet(tcDataSet->currentIndex()); }

bool TLegend::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The key goes on to the focused control afterwards, unless the window was closed for it.
        const auto* key = static_cast<QKeyEvent*>(event);
        FormKeyDown(key->key(), key->modifiers());
        if (!isVisible()) return true;
        break;
    }
    case QEvent::MouseMove:
        if (watched == Grid->viewport()) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            GridMouseMove(static_cast<QMouseEvent*>(event)->modifiers(), p.x(), p.y());
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == Grid->viewport()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            GridMouseDown(mouse->button(), mouse->modifiers(), p.x(), p.y());
        }
        break;
    case QEvent::ToolTip:
        if (watched == Grid->viewport()) {
            if (m_showHint) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_hint, Grid->viewport());
            else QToolTip::hideText();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld
