/*
 * Builds the mariner's symbol bar, line bar and symbol selection panel on the chart, and links
 * them to the bar logic and to the chart click editing. A button press runs a handler of
 * symbolLineBars(), which changes its state; sync() then copies that state back to the widgets, so
 * the state and not the widget decides what is down or shown. Chart presses go through
 * chartPress() to a chain of click handlers. The same object is registered as host for both the
 * bars and the editing code, whose calls it passes on to the form, the settings, the route monitor
 * and the dialogs.
 */
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/BearingPanels.h"

#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/userobjects/TDbObj.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteDrawRecentre.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/os/MessageBox.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace orveld {
namespace {

namespace F = SettingsFields;

// These names are part of the action names ("btnSy" or "btnLi" plus the name), built once when the
// bars are made and again in sync(). Both places use this one table with a colour number from 1 to
// 6, hence the index c - 1. The captions below must keep the same order; the fourth entry differs
// on purpose between name and caption.
const char* const kColourNames[] = {"Red", "Blue", "Green", "Ninfo", "Magenta", "Black"};
const char* const kColourCaptions[] = {"Red", "Blue", "Green", "Yellow", "Magenta", "Black"};

// The icon of a symbol code from the loaded symbol picture (its mask cell and its black picture), or none.
QIcon symbolIcon(int code) {
    // Cells in the symbol picture are 16 pixels wide on a 17 pixel pitch, so code 3 covers columns
    // 51 to 66 and needs a picture at least 67 wide. A missing picture, a negative code or a cell
    // outside the picture gives an empty icon, which sync() tests for.
    const QImage* symbols = overlayContext().SymbolBitmap;
    // Top line of the picture row that supplies the icon's pixels, 102 with the 17 pixel pitch;
    // the mask is read from row 0.
    constexpr int kBlackRow = 17 * 6;
    if (symbols == nullptr || symbols->isNull() || code < 0 || 17 * code + 16 > symbols->width() ||
        kBlackRow + 16 > symbols->height())
        return {};
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // A dark mask pixel (grey below 128) makes the icon pixel opaque and takes its colour from the
    // black row; the others keep the transparent fill. The alpha bits are forced on, so the result
    // does not depend on the alpha stored in the picture.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qGray(symbols->pixel(17 * code + x, y)) < 128) icon.setPixel(x, y, symbols->pixel(17 * code + x, kBlackRow + y) | 0xFF000000u);
    return QIcon(QPixmap::fromImage(icon));
}

// The right button on the EventMark pair (a click of the left one runs the MOB operation).
class RightPressFilter final : public QObject {
public:
    explicit RightPressFilter(std::function<void()> run, QObject* parent) : QObject(parent), m_run(std::move(run)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows the right press, so the button itself does not see it. Every
        // other event goes on to the base class and the button works as usual for the left one.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            m_run();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

}  // namespace

// The order matters. The hosts are registered first, so that the bar logic can already call back
// while it loads its buttons (StoredSymbolImage is answered here). The line bar copies the symbol
// bar's style sheet and so is built after it. sync() comes last because it uses both bars and the
// selection panel without a null test.
SymbolLineBarWidgets::SymbolLineBarWidgets(TForm1& form) : m_form(form) {
    setSymbolLineBarsHost(this);
    setObjectEditingHost(this);
    buildSymbolBar();
    buildLineBar();
    buildSelectionPanel();
    buildEventMarkButtons();
    symbolLineBars().LoadSymbolButtons();
    sync();
}

// Both global host pointers are cleared, or the bar logic and the editing code would go on calling
// a destroyed object. The bars and the selection panel are children of MapPanel and are not
// deleted here.
SymbolLineBarWidgets::~SymbolLineBarWidgets() {
    setSymbolLineBarsHost(nullptr);
    setObjectEditingHost(nullptr);
}

// The order of the rows is their priority: chartPress() stops at the first one that returns true,
// so a row moved forward can take clicks from those after it.
std::vector<SymbolLineBarWidgets::Row> SymbolLineBarWidgets::EditingRows() {
    return {DeletePickClick,      TrackColourClick,   PlacePointMarkClick,  MoveSymbolClick,
            PickForEditingClick,  IndexLineClick,     TwoClickShapeClick,   DrawPointByPointClick,
            EditRouteOrLineClick, RemovePointsClick,  MonitoredRouteWaypointClick, CheckWaypointRangeClick};
}

// Returns true when one of the editing rows has used the press; the bars are brought up to date in
// that case alone. False leaves the press to the caller.
bool SymbolLineBarWidgets::chartPress(int x, int y, bool rightButton) {
    ChartInputState& in = chartInputState();
    // The pointer position is stored before the rows run, so a row that reads the shared input
    // state finds this press and not an earlier one.
    in.ChartMouseX = x;
    in.ChartMouseY = y;
    if (MapView* view = MainChartView()) {
        GeoPoint at;
        // When the screen point cannot be converted, CursorPos and CursorPosValid keep their
        // earlier values; they are not cleared.
        if (view->ScreenToGeoPoint(QPoint(x, y), &at)) {
            in.CursorPos = at;
            in.CursorPosValid = true;
        }
    }
    const ChartClick click{rightButton ? ChartButton::Right : ChartButton::Left, x, y};
    for (const Row& row : EditingRows())
        if (row(click)) {
            sync();
            return true;
        }
    return false;
}

QAction* SymbolLineBarWidgets::add(QToolBar* bar, const std::string& name, const QString& caption, bool checkable,
                                   std::function<void(bool)> run) {
    // The bar creates and owns the action. The name serves both as object name and as key in
    // m_actions, where a second action with the same name would replace the first and leave it out
    // of sync().
    QAction* a = bar->addAction(caption);
    a->setObjectName(QString::fromStdString(name));
    a->setCheckable(checkable);
    // triggered comes from an operator's press or trigger(), not from setChecked(), so sync() can
    // set the buttons without running the handlers again. A checkable action has already flipped
    // itself when this runs; the sync() after the handler sets it to what the state says, for
    // example up again when the handler refused.
    QObject::connect(a, &QAction::triggered, bar, [this, run = std::move(run)](bool down) {
        run(down);
        sync();
    });
    m_actions[name] = a;
    return a;
}

QAction* SymbolLineBarWidgets::action(const std::string& name) const {
    // find() is used so that asking for an unknown name returns null and adds no empty entry to
    // the map.
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void SymbolLineBarWidgets::buildSymbolBar() {
    SymbBar = new QToolBar(m_form.MapPanel);
    SymbBar->setObjectName("SymbBar");
    SymbBar->setOrientation(Qt::Vertical);
    SetSchemeStyleSheet(SymbBar, QStringLiteral("QToolBar { background: {face}; } QToolButton { font-size: 8pt; }"
                                                "QToolButton:checked { background: {checked}; color: {checkedtext}; }"));
    SymbolLineBars& b = symbolLineBars();
    add(SymbBar, "btnSyDel", "Delete", false, [&b](bool) { b.sy_delExecute(); });
    add(SymbBar, "btnSyEdit", "Edit", false, [&b](bool) { b.sy_editExecute(); });
    add(SymbBar, "btnSyDraw", "Draw", false, [&b](bool) { b.sy_drawExecute(); });
    // The button passes true to SyOkExecute. Its checked look is not kept by the press but comes
    // from btnSyOkDown in sync().
    add(SymbBar, "btnSyOk", "OK", true, [&b](bool) { b.SyOkExecute(true); });
    SymbBar->addSeparator();
    const char* const fixed[] = {"MOB", "Fix", "Danger", "Info"};
    // k is captured by value because it changes with the loop; the bar logic is captured by
    // reference and must outlive the bar.
    for (int k = 1; k <= 4; ++k)
        add(SymbBar, "SyBtn" + std::to_string(k), fixed[k - 1], true, [&b, k](bool) { b.SyFixedClick(k); });
    for (int tag = kFirstCustomSymbolTag; tag <= kLastCustomSymbolTag; ++tag) {
        // Tags count from 0 and button names from 1: tag 6 gives SyBtn7, which carries the caption
        // sy_8 but still runs SyExecute(6). sync() uses the same tag + 1 to find the button again.
        const int n = tag + 1;
        // The two buttons' captions are crossed; only their tags count.
        const QString caption = n == 7 ? "sy_8" : n == 8 ? "sy_7" : QString("sy_%1").arg(n);
        add(SymbBar, "SyBtn" + std::to_string(n), caption, true, [&b, tag](bool) { b.SyExecute(tag); });
    }
    add(SymbBar, "SymbSelBtn", "More...", true, [&b](bool) { b.SyChange(); });
    SymbBar->addSeparator();
    for (int c = 1; c <= 6; ++c)
        add(SymbBar, std::string("btnSy") + kColourNames[c - 1], kColourCaptions[c - 1], true,
            [&b, c](bool) { b.SyColourExecute(c); });
    // Starts hidden; sync() shows the bar when symbolBarShown is set.
    SymbBar->hide();
}

void SymbolLineBarWidgets::buildLineBar() {
    LineBar = new QToolBar(m_form.MapPanel);
    LineBar->setObjectName("LineBar");
    LineBar->setOrientation(Qt::Vertical);
    // Taken from the finished symbol bar, so buildSymbolBar() must have run before.
    LineBar->setStyleSheet(SymbBar->styleSheet());
    SymbolLineBars& b = symbolLineBars();
    // The one button on this bar whose handler is given the new checked state; the others ignore
    // it.
    add(LineBar, "btnLiList", "List", true, [&b](bool down) { b.btnLiListClick(down); });
    add(LineBar, "btnLiDel", "Delete", false, [&b](bool) { b.LiDdelExecute(); });
    add(LineBar, "btnLiEdit", "Edit", false, [&b](bool) { b.LiEditExecute(); });
    add(LineBar, "btnLiDraw", "Draw", false, [&b](bool) { b.LiDrawExecute(); });
    add(LineBar, "btnLiOk", "OK", true, [&b](bool) { b.LiOkExecute(true); });
    LineBar->addSeparator();
    // The seven kind buttons from here to btnRect are not an exclusive group in Qt. That one at
    // most is down follows from sync(), which compares each with the single value LineKind.
    add(LineBar, "btnPosLine", "Pos. line", true, [&b](bool) { b.btnPosLineClick(); });
    add(LineBar, "btnCurrent1", "Current 1", true, [&b](bool) { b.btnCurrent1Click(); });
    add(LineBar, "btnCurrent2", "Current 2", true, [&b](bool) { b.btnCurrent2Click(); });
    add(LineBar, "btnLine", "Line", true, [&b](bool) { b.LiLineExecute(); });
    add(LineBar, "btnPoly", "Area", true, [&b](bool) { b.LiPolyExecute(); });
    add(LineBar, "btnCircle", "Circle", true, [&b](bool) { b.LiCircleExecute(); });
    add(LineBar, "btnRect", "Rectangle", true, [&b](bool) { b.LiRrectExecute(); });
    LineBar->addSeparator();
    for (int c = 1; c <= 6; ++c)
        add(LineBar, std::string("btnLi") + kColourNames[c - 1], kColourCaptions[c - 1], true,
            [&b, c](bool) { b.LiColourExecute(c); });
    LineBar->hide();
}

void SymbolLineBarWidgets::buildSelectionPanel() {
    SymbSelection = new QWidget(m_form.MapPanel);
    SymbSelection->setObjectName("SymbSelection");
    SymbSelection->setAttribute(Qt::WA_StyledBackground);
    // The style is tied to the object name, so the border does not spread to the tool buttons
    // inside the panel.
    SetSchemeStyleSheet(SymbSelection, QStringLiteral("QWidget#SymbSelection { background: {face}; border: 1px solid {shadow}; }"));
    auto* grid = new QGridLayout(SymbSelection);
    grid->setSpacing(1);
    grid->setContentsMargins(2, 2, 2, 2);
    for (int image = 0; image < kSymbolImages; ++image) {
        auto* button = new QToolButton(SymbSelection);
        button->setObjectName(QString("SymbTool%1").arg(image));
        // The text shows the symbol code while the click passes the image index;
        // SymbolCodeOfImage() converts from index to code, and the two must not be mixed.
        button->setText(QString::number(SymbolCodeOfImage(image)));
        button->setFixedSize(26, 26);
        QObject::connect(button, &QToolButton::clicked, SymbSelection, [this, image] {
            symbolLineBars().SymbToolBtnClick(image);
            sync();
        });
        // Five buttons to a row: image 7 lands in row 1, column 2.
        grid->addWidget(button, image / 5, image % 5);
        m_selectionButtons.push_back(button);
    }
    SymbSelection->adjustSize();
    SymbSelection->hide();
}

void SymbolLineBarWidgets::buildEventMarkButtons() {
    EventMarkBtn = m_form.toolButton("EventMarkBtn");
    EventMarkBtn2 = m_form.toolButton("EventMarkBtn2");
    for (QToolButton* button : {EventMarkBtn, EventMarkBtn2}) {
        // The form may not have both buttons; sync() makes the same test.
        if (button == nullptr) continue;
        button->setToolTip("Event mark or MOB");
        // The filter has the button as parent and is deleted with it.
        button->installEventFilter(new RightPressFilter(
            [this] {
                symbolLineBars().EventMarkBtnMouseDown(true);
                sync();
            },
            button));
    }
}

// The bar logic decides whether the bar opens and changes its state; nothing is visible until
// sync() has applied that state.
void SymbolLineBarWidgets::OpenSymbolBar() {
    symbolLineBars().OpenSymbolBar();
    sync();
}

void SymbolLineBarWidgets::OpenLineBar() {
    symbolLineBars().OpenLineBar();
    sync();
}

// Copies the whole state to the widgets and may be called at any time, as it runs no handler of
// the bars' actions. Code that changes the bar state outside an action must call it afterwards, as
// OpenLineBar() and PressLineColourButton() do.
void SymbolLineBarWidgets::sync() {
    const SymbolLineBarsState& s = symbolLineBars().state;
    const ChartInputState& in = chartInputState();
    const auto check = [this](const std::string& name, bool down) {
        // A name without an action is passed over, so the loops below may cover numbers for which
        // no button was built.
        if (QAction* a = action(name)) a->setChecked(down);
    };
    // One number holds the pressed symbol button, so at most one is down; a value outside 1 to 17
    // releases them all.
    for (int k = 1; k <= 17; ++k) check("SyBtn" + std::to_string(k), s.symbolButtonDown == k);
    for (int c = 1; c <= 6; ++c) {
        check(std::string("btnSy") + kColourNames[c - 1], s.symbolColourDown == c);
        check(std::string("btnLi") + kColourNames[c - 1], s.lineColourDown == c);
    }
    check("SymbSelBtn", s.SymbSelBtnDown);
    check("btnSyOk", s.btnSyOkDown);
    check("btnLiOk", s.btnLiOkDown);
    check("btnLiList", s.btnLiListDown);
    // The position in this list is the LineKind value: 0 is btnLine, 3 is btnRect, 6 is
    // btnCurrent2. Changing the order would light the wrong button.
    const char* const kinds[] = {"btnLine", "btnPoly", "btnCircle", "btnRect", "btnPosLine", "btnCurrent1", "btnCurrent2"};
    for (int k = 0; k < 7; ++k) check(kinds[k], in.LineKind == k);
    for (int tag = kFirstCustomSymbolTag; tag <= kLastCustomSymbolTag; ++tag)
        if (QAction* a = action("SyBtn" + std::to_string(tag + 1))) {
            const QIcon icon = symbolIcon(SymbolCodeOfImage(s.customImage[std::size_t(tag)]));
            // Without a usable picture the button keeps its former icon, or its caption if it
            // never had one.
            if (!icon.isNull()) a->setIcon(icon);
        }
    for (QToolButton* button : {EventMarkBtn, EventMarkBtn2})
        if (button != nullptr) button->setChecked(s.eventMarkDown);
    // These two loops can press the tool buttons but not release them: with the flag cleared, the
    // buttons stay as they are.
    for (const char* name : {"SymbolBtn", "SymbolBtn2"})
        if (QToolButton* b = m_form.toolButton(name); b && s.symbolButtonsDown) b->setChecked(true);
    for (const char* name : {"TrackBtn", "TrackBtn2"})
        if (QToolButton* b = m_form.toolButton(name); b && s.trackButtonsDown) b->setChecked(true);

    SymbBar->setVisible(s.symbolBarShown);
    LineBar->setVisible(s.lineBarShown);
    // Both bars sit in the top left corner of the chart. If both flags were set, the line bar
    // would lie on top, since it is raised second.
    if (s.symbolBarShown) {
        SymbBar->adjustSize();
        SymbBar->move(0, 0);
        SymbBar->raise();
    }
    if (s.lineBarShown) {
        LineBar->adjustSize();
        LineBar->move(0, 0);
        LineBar->raise();
    }
    // The selection panel depends on the symbol bar, so closing the bar hides it even while its
    // own flag is still set.
    SymbSelection->setVisible(s.selectionPanelShown && s.symbolBarShown);
    if (SymbSelection->isVisible()) {
        // Placed two pixels right of the symbol bar, whose width is up to date because
        // adjustSize() ran above.
        SymbSelection->move(SymbBar->width() + 2, 0);
        SymbSelection->raise();
    }
}

// ---- SymbolLineBarsHost ------------------------------------------------------------------------------------

// Stored objects are drawn by the chart layer: the chart picture is redrawn on the next second.
void SymbolLineBarWidgets::RequestOverlayRedraw() {
    // The flag asks for the overlay alone; the stored objects need the chart refresh on the next
    // line as well.
    requestFlags().OverlayRedrawRequest = true;
    if (ObjectLayerWiring* layer = m_form.objectLayer()) layer->RequestChartRefresh(1);
}

void SymbolLineBarWidgets::UpdateCheckWpPanel() { m_form.UpdateCheckWpPanel(-1); }

void SymbolLineBarWidgets::LayoutPanels() { m_form.LayoutPanels(); }
void SymbolLineBarWidgets::ArrangeDataPanels() { m_form.ArrangeDataPanels(0); }

void SymbolLineBarWidgets::ShowListWindow(bool shown) {
    // trigger() flips the action, so it is called only when the window is not yet in the wanted
    // state; otherwise asking twice to show the list would close it.
    if (ObjectLayerWiring* layer = m_form.objectLayer(); layer && layer->btnLiList && layer->btnLiList->isChecked() != shown)
        layer->btnLiList->trigger();
}

void SymbolLineBarWidgets::CentreMainViewOnOwnShip() {
    MapView* view = MainChartView();
    // Tested before the update bracket opens, so no early return can leave BeginUpdate() without
    // its EndUpdate(). The result of SetCenter() is ignored for the same reason: the bracket is
    // closed either way.
    if (view == nullptr || !PositionValid()) return;
    const GeoPoint own = OwnShipPosition();
    view->BeginUpdate();
    (void)view->SetCenter(&own);
    view->EndUpdate();
}

bool SymbolLineBarWidgets::AutoDown() const {
    const QToolButton* b = m_form.toolButton("AutoBtn");
    return b != nullptr && b->isChecked();
}

// The chart stops following own ship (the Auto pair released).
void SymbolLineBarWidgets::AutoExecuteRelease() { m_form.SetAutoButtons(false); }

void SymbolLineBarWidgets::ShowTrackDialog() {
    // Set before the dialog's action runs, so that the track display is already on when the dialog
    // opens.
    objectDrawingState().TrackBtn = true;
    if (ObjectLayerWiring* layer = m_form.objectLayer(); layer && layer->actTrackDlg) layer->actTrackDlg->trigger();
}

void SymbolLineBarWidgets::ShowSymbolDialog() {
    // The Symbol pair shows the mariner's objects.
    objectDrawingState().SymbolBtn = true;
    if (ObjectLayerWiring* layer = m_form.objectLayer(); layer && layer->actSymbDlg) layer->actSymbDlg->trigger();
    requestFlags().OverlayRedrawRequest = true;
}

int SymbolLineBarWidgets::StoredSymbolImage(int tag) const {
    // The settings field is indexed from 1 here. A tag outside it gives -1, which is not a stored
    // image since the field holds bytes.
    if (tag < 1 || tag > F::symb_imsge.count) return -1;
    return settingsImage().get(F::symb_imsge, tag);
}

void SymbolLineBarWidgets::StoreSymbolImage(int tag, int image) {
    // A tag outside the field is dropped silently. The image is narrowed to one byte, so it has to
    // lie between 0 and 255.
    if (tag < 1 || tag > F::symb_imsge.count) return;
    settingsImage().set(F::symb_imsge, tag, static_cast<std::uint8_t>(image));
}

// ---- ObjectEditingHost ---------------------------------------------------------------------------------------

std::int64_t SymbolLineBarWidgets::ShipClock() const { return mainWindowState().supervision.ShipClock; }
bool SymbolLineBarWidgets::PositionValid() const { return mainWindowState().PositionValid; }
GeoPoint SymbolLineBarWidgets::OwnShipPosition() const { return mainWindowState().own.OwnShipPos; }
bool SymbolLineBarWidgets::IntegratedNavigation() const { return mainWindowState().IntegratedNavigation; }
int SymbolLineBarWidgets::ScaleIndex() const { return chartDisplayValues().ScaleIndex; }
bool SymbolLineBarWidgets::LineBarShown() const { return symbolLineBars().state.lineBarShown; }
bool SymbolLineBarWidgets::VerticalToolBar() const { return mainWindowState().VerticalToolBar; }
void SymbolLineBarWidgets::ShowRoutePanel(bool shown) { m_form.ShowRoutePanel(shown); }
void SymbolLineBarWidgets::HideRoutePanel() { m_form.ShowRoutePanel(false); }
void SymbolLineBarWidgets::ShowCrossPanelAt(int x, int y) {
    // Placed for the first point of the two clicks (already offset by the tool bar's placing).
    m_form.ShowCrossPanelAt(QPoint(x, y), objectEditState().FromPoint, VerticalToolBar());
}
void SymbolLineBarWidgets::HideCrossPanel() { m_form.HideCrossPanel(); }
void SymbolLineBarWidgets::RequestRouteReload() { requestFlags().RouteReloadRequest = true; }

void SymbolLineBarWidgets::DrawGrabMarker(int x, int y) {
    // The marker goes straight into the chart picture and is not stored as an object, so the next
    // full drawing of that picture removes it. The namespace prefix is needed because the member
    // DrawMarkSymbol hides the free function.
    if (!m_form.ChartBitmap.isNull()) {
        CanvasState state;
        Canvas canvas(&m_form.ChartBitmap, state);
        orveld::DrawMarkSymbol(canvas, 60, 6, x, y);
    }
    RequestOverlayRedraw();
}

void SymbolLineBarWidgets::DrawMarkSymbol(int x, int y, int symbol, int colour) {
    // At once on the overlay and the chart picture, so the placed mark shows whatever the display filter
    // and before the chart layer's next drawing.
    for (QImage* image : {&m_form.OverlayBitmap, &m_form.ChartBitmap}) {
        if (image->isNull()) continue;
        CanvasState state;
        Canvas canvas(image, state);
        // The free function takes symbol and colour before the position, the member takes them
        // after it; all four are integers, so the compiler would not notice a swap.
        orveld::DrawMarkSymbol(canvas, symbol, colour, x, y);
    }
    if (m_form.MapPanel) m_form.MapPanel->update();
    RequestOverlayRedraw();
}

void SymbolLineBarWidgets::ShowWarning(const std::string& text, const std::string& caption) {
    (void)os::showMessageBox(text, caption, os::MessageIcon::Warning);
}

void SymbolLineBarWidgets::PressLineColourButton(int colour) {
    symbolLineBars().LiColourExecute(colour);
    sync();
}

int SymbolLineBarWidgets::ChosenTrackColour() const {
    const int colour = settingsImage().get(PastTrackFields::TrackColourChoice);
    // A stored value outside 1 to 6 counts as colour 1, so callers can use the result directly as
    // a colour number.
    return colour >= 1 && colour <= 6 ? colour : 1;
}

// The placed waypoint's turn is wanted at once, as the chart layer's drawing of the route would compute it: the
// leg being drawn to the pointer checks its turn against the turn end of the waypoint before.
void SymbolLineBarWidgets::DrawEditedRouteOnChart() {
    RecomputeRouteGeometry();
    RequestOverlayRedraw();
}

void SymbolLineBarWidgets::LiOkExecute() {
    // The editing code passes false here, where the bar's OK button passes true.
    symbolLineBars().LiOkExecute(false);
    sync();
}

int SymbolLineBarWidgets::TcApType() const { return settingsImage().get(SettingsFields::tc_ap_type); }

int SymbolLineBarWidgets::ActiveWp() const { return routeMonitor().state.ActiveWp; }

int SymbolLineBarWidgets::SelectedWaypoint() const { return routeMonitor().state.SelectedWaypoint; }

void SymbolLineBarWidgets::SetSelectedWaypoint(int index) { routeMonitor().state.SelectedWaypoint = index; }

bool SymbolLineBarWidgets::ReactivationRequested() const { return routeMonitor().state.ReactivationRequested; }

void SymbolLineBarWidgets::SetReactivationRequested(bool requested) { routeMonitor().state.ReactivationRequested = requested; }

bool SymbolLineBarWidgets::SymbolButtonDown() const {
    const QToolButton* b = m_form.toolButton("SymbolBtn");
    return b != nullptr && b->isChecked();
}

bool SymbolLineBarWidgets::IndexLineButtonDown() const { return routeBar().buttons().btnRtIndex.down; }

void SymbolLineBarWidgets::SyncRoutingData() { routeMonitor().SyncRoutingData(); }

void SymbolLineBarWidgets::StartRouteCheck() {
    // The hook is looked up at each call, so it may be set after this object is built. An empty
    // hook is skipped, as calling an empty std::function would throw.
    if (const auto& start = m_form.supervision().hooks().StartRouteCheck) start();
}

void SymbolLineBarWidgets::ReleaseRoutePickButtons() { routeBar().ReleaseRouteBarButtons(false); }

void SymbolLineBarWidgets::RtOkExecute() { routeBar().RtOkExecute(false); }

void SymbolLineBarWidgets::SetBearingDown(bool down) {
    if (QToolButton* b = m_form.toolButton("BearingBtn")) {
        // With signals blocked the button changes its look without running what is connected to
        // it. BearingExecute() is the call that carries out the effects of a press.
        const QSignalBlocker quiet(b);
        b->setChecked(down);
    }
}

bool SymbolLineBarWidgets::BearingDown() const {
    const QToolButton* b = m_form.toolButton("BearingBtn");
    return b != nullptr && b->isChecked();
}

// The bearing pair follows the button as the operator's press would (twin, panels, bearing tool).
void SymbolLineBarWidgets::BearingExecute() { m_form.BearingExecute(nullptr); }

// The typed-bearing panel (BrgPanelY) shows.
bool SymbolLineBarWidgets::BearingPanelEnlarged() const { return bearingToolState().BrgPanelVariant == 2; }

// As a click on the bearing panel's caption: the next panel variant.
void SymbolLineBarWidgets::BrgPanelXClick() {
    // The prefix selects the free function; without it this member would call itself without end.
    // It changes the variant, and the panel is then refreshed and reports the change.
    orveld::BrgPanelXClick();
    if (m_form.BrgPanel != nullptr) {
        m_form.BrgPanel->refresh();
        emit m_form.BrgPanel->changed();
    }
}

void SymbolLineBarWidgets::SwitchQueryToolOff() {
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->ReleaseQueryTool();
}

bool SymbolLineBarWidgets::SarDialogShown() const { return sarDlgModel().visible; }

// The man-overboard mark holds the bearing tool's origin at own ship.
void SymbolLineBarWidgets::AnchorBearingAtOwnShip() {
    BearingToolState& b = bearingToolState();
    b.BearingFromPoint = true;
    // The origin is kept both as a position and as a screen point. Both are taken from own ship
    // here so that they describe the same place.
    b.FromPoint = OwnShipPosition();
    const PixelPoint screen = mainWindowState().own.OwnShipScreenPoint;
    b.FromPointScreen = QPoint(screen.x, screen.y);
    RequestOverlayRedraw();
}

// ---- the windows around the click editing ---------------------------------------------------------------

// The properties dialog shows the record as the pick's selected object.
void SymbolLineBarWidgets::ShowObjectProperties(const UserObjectRecord& record) {
    // The record is put in place before the dialog opens. The pick's point index and waypoint flag
    // are reset too, or the dialog could still refer to a point of an earlier pick.
    objectDatabase().records().selectedObject = record;
    ObjectPickState& pick = objectPickState();
    pick.SelectedPointIndex = -1;
    pick.WaypointPicked = false;
    userObjects().ShowObjectProperties(-1);
}

void SymbolLineBarWidgets::HideObjectProperties() { userObjects().HideObjectProperties(); }
bool SymbolLineBarWidgets::ObjectPropertiesVisible() const { return userObjects().ObjectPropertiesVisible(); }
bool SymbolLineBarWidgets::RouteEditorVisible() const { return userObjects().RouteEditorVisible(); }

void SymbolLineBarWidgets::RefillWaypointGrid() {
    if (userObjects().RouteEditorVisible()) (void)userObjects().FillWaypointGrid(true);
}

// One row beyond the drawn waypoints for the next; with the rows already there the new row is selected.
void SymbolLineBarWidgets::GrowWaypointGrid(int rows) {
    WpDlgModel& editor = wpDlgModel();
    // Below two rows there is nothing to select, as row 0 is not selectable. Example: with rows =
    // 5, a grid of 5 rows gets row 4 selected, while a grid of 4 rows grows to 5 and keeps its
    // selection.
    if (!editor.visible || rows < 2) return;
    if (editor.RowCount() >= rows) SelectWaypointRow(rows - 1);
    else editor.SetRowCount(rows);
}

void SymbolLineBarWidgets::SelectWaypointRow(int row) {
    WpDlgModel& editor = wpDlgModel();
    // Valid rows run from 1 to RowCount() - 1; others are ignored. The selected column is kept,
    // and the changed callback, if set, tells the window to follow the model.
    if (!editor.visible || row < 1 || row >= editor.RowCount()) return;
    (void)editor.GridSelectCell(editor.selCol, row);
    if (editor.changed) editor.changed();
}

// The route editor's grid is refilled by the supervision after `mode` seconds.
void SymbolLineBarWidgets::SetRouteEditorMode(int mode) { mainWindowState().supervision.WaypointGridRefreshDelay.Arm(mode); }

void SymbolLineBarWidgets::FocusPositionDialog() {
    RouteEditingWiring* editing = m_form.routeEditing();
    QWidget* dialog = editing ? editing->window("TPositionDlg") : nullptr;
    // A closed dialog is left closed: this moves the focus to it but does not open it.
    if (dialog == nullptr || !dialog->isVisible()) return;
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
}

void SymbolLineBarWidgets::ListInListWindow(int kind, std::uint32_t id) {
    PositionListModel& list = positionList();
    if (!list.shown) return;
    // The mode is set before listing, so the list is filled for the right kind of object. Id 0 and
    // the temporary route's id stand for an object not yet stored, which is listed through
    // ListCurrent() instead.
    list.lineMode = kind == kObjectLineOrArea;
    if (id != 0 && id != kTemporaryRouteId) list.ListObject(id);
    else list.ListCurrent();
}

void SymbolLineBarWidgets::HideObjectDialog() {
    ObjectLayerWiring* layer = m_form.objectLayer();
    if (TDbObj* objects = layer ? layer->selectionWindow() : nullptr; objects && objects->isVisible()) objects->hide();
}

void SymbolLineBarWidgets::UpdateDataCopyOptions() { m_form.UpdateDataCopyOptions(); }
void SymbolLineBarWidgets::RepaintEtaList() { userObjects().UpdateEtaList(); }

// A mouse move of the chart box: the rubber band follows the grabbed point at once.
void SymbolLineBarWidgets::ReplayMouseMove(int x, int y) { m_form.chartInput().MapBoxMouseMove(x, y); }

bool SymbolLineBarWidgets::TrackToRouteOption() const { return settingsImage().get(PastTrackFields::TrackToRouteAllowed) != 0; }
bool SymbolLineBarWidgets::RouteReplicationActive() const { return userObjects().RouteReplicationActive(); }
void SymbolLineBarWidgets::SetReplicationCountdown(int ticks) { userDataState().routes.replicationCountdown = ticks; }
bool SymbolLineBarWidgets::RouteDrawRecentreEnabled() const { return mainSettings().route_draw_recenter_enabled; }

// The view moves ahead of the newest waypoint when its leg leaves the chart area (or, at the smaller
// scales, passes the look-ahead line); the display cycle then puts the pointer ahead of it.
bool SymbolLineBarWidgets::RecentreOnNewLeg() {
    const R_typ& r = *EditedRoute();
    MapView* view = MainChartView();
    // The limits on count keep both indexes inside the array: two points use wp[0] and wp[1], and
    // a single point has no leg to test.
    if (view == nullptr || r.count < 2 || r.count > kMaxRouteWaypoints || m_form.MapPanel == nullptr) return false;
    const WP_typ& from = r.wp[std::size_t(r.count - 2)];
    const WP_typ& to = r.wp[std::size_t(r.count - 1)];
    double dist = 0, course = 0;
    // Only the course is used further on; it gives the test the direction in which the route is
    // being drawn.
    RhumbLineDistanceBearing(dist, course, from.pos, to.pos);
    const MainWindowState& w = mainWindowState();
    RecentreView area;
    area.width = m_form.MapPanel->width();
    area.height = m_form.MapPanel->height();
    area.centreX = area.width / 2;
    area.centreY = area.height / 2;
    area.rotation = w.ChartRotation;
    area.boatSens = w.BoatSens;
    area.boatOff = w.BoatOff;
    area.dispModeFirst = w.DispModeIndex == 0;
    area.scaleIndex = chartDisplayValues().ScaleIndex;
    QPoint centre;
    // The test works in screen pixels and fills centre when the view has to move. It relies on the
    // screen position stored in the newest waypoint, which must belong to the present view.
    if (!RouteDrawRecentreTest(area, QPoint(to.screen_x, to.screen_y), course, centre)) return false;
    if (!view->CenterOnScreenPoint(centre)) return false;
    // Reached only after the view has really moved. A test that says no or a failed move returns
    // false earlier and leaves the counter and the recentred flag untouched.
    mainWindowState().supervision.ChartChangeSeconds = 0;
    overlayContext().recentredWhileDrawing = true;
    return true;
}

bool SymbolLineBarWidgets::AutoLopWithDeadReckoning() const { return NavAutoLopWithDeadReckoning(); }

bool SymbolLineBarWidgets::MarkEpButtonDown() const { return NavMarkEpDown(); }

void SymbolLineBarWidgets::ReleaseMarkEpAndLog(GeoPoint at) { NavMarkEpPlaced(at); }

}  // namespace orveld
