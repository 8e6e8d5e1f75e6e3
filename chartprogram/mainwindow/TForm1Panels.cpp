// TForm1's tool bars with their twin buttons, the data panel at the right, the panel-hide boxes and the
// placement of the chart panel among them.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/UiColourApply.h"

#include "chartprogram/mainwindow/RouteBarWiring.h"

#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/common/ChartDisplayValues.h"

#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NavInputPanels.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/StartupRules.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/userobjects/TTrackDlg.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/chartview/MapView.h"

#include <QtGui/QWindow>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orveld {

namespace {

constexpr int kToolBar1Height = 34;
constexpr int kToolBar2Width = 70;
constexpr int kMainPanelWidth = 250;
constexpr int kSlavePanelWidth = 18;
constexpr int kOverviewMinHeight = 48;      // the overview's least height on a short screen
constexpr int kOverviewUsableHeight = 120;  // its least height while the data panels can scroll instead
constexpr int kOverviewMaxHeight = 400;
constexpr int kLogoHeight = 40;
constexpr int kToolBar1Reserved = 258;   // right part of the horizontal bar (hide box, logo)
constexpr int kDataColumnMinHeight = 120; // the data panels' least height before they scroll
constexpr int kDataLineHeight = 28;       // a normal depth, wind or drift panel

struct ButtonText {
    const char* name;
    const char* caption;
    bool checkable;
};

// The 29 buttons of the tool bars (the band buttons are the scale control's eight chart bands).
constexpr ButtonText kButtons[] = {
    {"ExitBtn", "Exit", false},      {"ZoomInBtn", "Zoom +", false},  {"ZoomOutBtn", "Zoom -", false},
    {"AutoBtn", "Auto", true},       {"Wbtn", "Glob", true},          {"Abtn", "World", true},
    {"Bbtn", "Ovw", true},           {"Cbtn", "Cross", true},         {"Dbtn", "Coast", true},
    {"Ebtn", "Appr", true},          {"Fbtn", "Harb", true},          {"Gbtn", "Plan", true},
    {"StdBtn", "Std", true},         {"QueryBtn", "Query", true},     {"RouteBtn", "Route", true},
    {"TrackBtn", "Track", true},     {"SymbolBtn", "Symb", true},     {"UserBtn", "User", true},
    {"AisBtn", "AIS", true},         {"Arpa1Btn", "Rdr 1", true},     {"Arpa2Btn", "Rdr 2", true},
    {"RadarBtn", "Radar", true},     {"BearingBtn", "Brg", true},     {"CalcBtn", "Calc", true},
    {"ConningBtn", "Conn", true},    {"WeatherBtn", "Wthr", true},    {"NavtexBtn", "Navtex", true},
    {"EventMarkBtn", "Event", true}, {"ToolBtn", "Tools", true},
};

// The buttons that a small screen leaves out (one set per bar).
constexpr const char* kSmallScreenButtons[] = {"UserBtn", "RadarBtn", "ConningBtn", "WeatherBtn",
                                               "Arpa2Btn", "EventMarkBtn", "NavtexBtn"};

// The data panels' scroll area: as tall as the panels when there is room (a plain scroll area caps its
// wish at a few hundred pixels), down to a strip when there is not. The column's two areas that give way
// share the shortage: the overview keeps a usable height while the data panels scroll (a monitored
// route's panel and the notice on a 1080-line screen left it a 48-pixel strip); only when even the data
// panels' least strip does not fit does the overview go down to its own least height.
class DataColumnScroll final : public QScrollArea {
public:
    explicit DataColumnScroll(QWidget* parent) : QScrollArea(parent) {
        setObjectName("DataPanelScroll");
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A slim bar: the values keep the column's width.
        verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 8px; }"));
        if (parent != nullptr) parent->installEventFilter(this);
    }
    // The overview below the data panels in the same column.
    void setOverview(QWidget* overview) {
        m_overview = overview;
        fit();
    }
    [[nodiscard]] QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize(0, 0);
        return {inner.width() + verticalScrollBar()->sizeHint().width(), inner.height() + 2 * frameWidth()};
    }
    // The normal panels keep their room unless the overview needs it; what an enlarged panel adds may
    // always scroll.
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {sizeHint().width(), std::max(std::min(normalMinimum(), m_cap), kDataColumnMinHeight)};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) fit();
        // A data panel came or went (the scroll area watches its panels): the column reads the panels' new size
        // wishes and shares its height again. The column's layout keeps the wishes it read last otherwise, so a
        // scroll bar that is no longer needed stayed, or the overview kept a strip it no longer has to.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            fit();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    [[nodiscard]] int normalMinimum() const {
        int h = sizeHint().height();
        if (const auto* d = qobject_cast<const DataPanelWidget*>(widget()))
            for (const QWidget* large : {d->DepthPanelX, d->WindPanelX, d->DriftPanelX})
                if (!large->isHidden()) h -= large->minimumHeight() - kDataLineHeight;   // its fixed height, laid out yet or not
        return h;
    }
    // The height the column leaves the data panels and the overview, and how they share it.
    void fit() {
        QWidget* column = parentWidget();
        QLayout* layout = column != nullptr ? column->layout() : nullptr;
        if (layout == nullptr || m_overview == nullptr) return;
        const QMargins margins = layout->contentsMargins();
        int room = column->height() - margins.top() - margins.bottom();
        int shown = 0;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item == nullptr || item->isEmpty()) continue;
            ++shown;
            if (item->widget() == this || item->widget() == m_overview) continue;
            room -= item->minimumSize().height();
        }
        room -= std::max(shown - 1, 0) * std::max(layout->spacing(), 0);
        const int overview = std::clamp(room - kDataColumnMinHeight, kOverviewMinHeight, kOverviewUsableHeight);
        const int cap = std::max(room - overview, kDataColumnMinHeight);
        m_overview->setMinimumHeight(overview);
        if (cap != m_cap) {
            m_cap = cap;
            updateGeometry();
        }
    }
    QWidget* m_overview = nullptr;
    int m_cap = std::numeric_limits<int>::max();
};

}  // namespace

static int BandOfButton(const std::string& base) {
    static const char* const names[] = {"Wbtn", "Abtn", "Bbtn", "Cbtn", "Dbtn", "Ebtn", "Fbtn", "Gbtn"};
    for (int b = 0; b < 8; ++b)
        if (base == names[b]) return b;
    return -1;
}

const std::vector<std::string>& TForm1::ToolButtonNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const ButtonText& b : kButtons) v.emplace_back(b.name);
        return v;
    }();
    return names;
}

QToolButton* TForm1::toolButton(std::string_view name) const {
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

void TForm1::buildToolBars() {
    m_body = new QWidget(this);
    m_body->setObjectName("Body");
    setCentralWidget(m_body);
    m_body->installEventFilter(this);
    // The bare form between the bars and panels passes its mouse moves on to the chart box.
    m_body->setMouseTracking(true);

    ToolBar1 = new QWidget(m_body);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar2 = new QWidget(m_body);
    ToolBar2->setObjectName("ToolBar2");
    for (QWidget* bar : {ToolBar1, ToolBar2}) {
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(SchemeStyleSheet(QStringLiteral("QWidget { background: {face}; color: {text}; } QToolButton { font-size: 8pt; }"
                                                           "QToolButton:checked { background: {checked}; color: {checkedtext}; }")));
    }
    for (const ButtonText& b : kButtons) {
        for (int bar = 1; bar <= 2; ++bar) {
            auto* button = new QToolButton(bar == 1 ? ToolBar1 : ToolBar2);
            const std::string name = std::string(b.name) + (bar == 2 ? "2" : "");
            button->setObjectName(QString::fromStdString(name));
            button->setText(QString::fromLatin1(b.caption));
            button->setCheckable(b.checkable);
            button->setAutoRaise(false);
            m_buttons[name] = button;
            connect(button, &QToolButton::clicked, this, [this, button] { twinClicked(button); });
        }
    }
    // The zoom and Auto buttons act on every mouse button at press (the right button has its own meaning);
    // a right press on Std resets the display.
    for (const char* name : {"ZoomInBtn", "ZoomInBtn2", "ZoomOutBtn", "ZoomOutBtn2", "AutoBtn", "AutoBtn2", "StdBtn", "StdBtn2"})
        m_buttons.at(name)->installEventFilter(this);
    tbSeparator = new QWidget(ToolBar1);
    tbSeparator->setObjectName("tbSeparator");
    ckHide = new QCheckBox(QStringLiteral("Hide"), ToolBar1);
    ckHide->setObjectName("ckHide");
    connect(ckHide, &QCheckBox::clicked, this, [this] { ckHideClick(ckHide); });
    ckHide2 = new QCheckBox(ToolBar2);
    ckHide2->setObjectName("ckHide2");
    connect(ckHide2, &QCheckBox::clicked, this, [this] { ckHideXClick(ckHide2); });
    pnLogo = new QLabel(QStringLiteral("ORVELD"), m_body);
    pnLogo->setObjectName("pnLogo");
    pnLogo->setAlignment(Qt::AlignCenter);
    SetSchemeStyleSheet(pnLogo, QStringLiteral("QLabel { background: {shadow}; color: {text}; font-weight: bold; letter-spacing: 2px; }"));
    pnLogo->hide();

    auto* mapPanel = new ChartPanel(m_body);
    mapPanel->setObjectName("MapPanel");
    MapPanel = mapPanel;
    mapPanel->setFocusPolicy(Qt::StrongFocus);
    // Wheel, keys and mouse: wireChartInput (TForm1Input.cpp).
    mapPanel->onResize = [this](QSize size) {
        MainWindowState& w = mainWindowState();
        w.ChartWidth = size.width();
        w.ChartHeight = size.height();
        // The chart pictures follow the box once the start-up has made them.
        if (!ChartBitmap.isNull()) ResizeChartBitmaps();
    };
    ServPanel = new ChartPanel(this);
    ServPanel->setObjectName("ServPanel");
    ServPanel->resize(1024, 768);
    ServPanel->hide();
}

void TForm1::buildMainPanel() {
    MainPanel = new QWidget(m_body);
    MainPanel->setObjectName("MainPanel");
    MainPanel->setAttribute(Qt::WA_StyledBackground);
    MainPanel->setStyleSheet(SchemeStyleSheet(QStringLiteral("QWidget#MainPanel { background: {face}; }")));
    auto* column = new QVBoxLayout(MainPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    ckHideX = new QCheckBox(QStringLiteral("Hide panel"), MainPanel);
    ckHideX->setObjectName("ckHideX");
    connect(ckHideX, &QCheckBox::clicked, this, [this] { ckHideXClick(ckHideX); });
    column->addWidget(ckHideX);
    // The sensor values are never squeezed: what is short of room gives way instead, and when the column
    // still cannot hold all the panels (a monitored route and an enlarged panel on a short screen), the data
    // panels scroll rather than being drawn over each other.
    auto* dataScroll = new DataColumnScroll(MainPanel);
    dataPanelWidget = new DataPanelWidget;
    dataScroll->setWidget(dataPanelWidget);
    column->addWidget(dataScroll);
    auto* chartButtons = new QWidget(MainPanel);
    chartButtons->setFixedHeight(22);
    btnSupData = new QPushButton(QStringLiteral("Layers"), chartButtons);
    btnSupData->setObjectName("btnSupData");
    btnSupData->hide();
    chartMoreButton = new QToolButton(chartButtons);
    chartMoreButton->setObjectName("chartMoreButton");
    chartMoreButton->setText(QStringLiteral("More"));
    chartMoreButton->setCheckable(true);
    if (btnChartMore) {
        // The panel button presses the menu's action; the action's own
        // engine check decides, and the button shows its state.
        connect(chartMoreButton, &QToolButton::clicked, this, [this] {
            chartMoreButton->setChecked(btnChartMore->isChecked());
            btnChartMore->trigger();
        });
        connect(btnChartMore, &QAction::toggled, chartMoreButton, &QToolButton::setChecked);
    }
    chartMoreButton->hide();
    column->addWidget(chartButtons);
    cklDataSet = new QListWidget(MainPanel);
    cklDataSet->setObjectName("cklDataSet");
    cklDataSet->hide();
    column->addWidget(cklDataSet);
    ckWorldCheck = new QCheckBox(QStringLiteral("Non - ENC dangers"), MainPanel);
    ckWorldCheck->setObjectName("ckWorldCheck");
    column->addWidget(ckWorldCheck);
    MiniPanel = new ChartPanel(MainPanel);
    MiniPanel->setObjectName("MiniPanel");
    MiniPanel->setFramed(true);
    // The overview takes what the data panels, the waypoint panel and the notice leave; its least height
    // is the data column's to set (DataColumnScroll), so that no panel is drawn over another.
    MiniPanel->setMinimumHeight(kOverviewMinHeight);
    MiniPanel->setMaximumHeight(kOverviewMaxHeight);
    dataScroll->setOverview(MiniPanel);
    MiniPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    MiniPanel->onResize = [this](QSize size) {
        mainWindowState().MiniPanelHeight = size.height();
        if (!OverviewBitmap.isNull()) ResizeChartBitmaps();
    };
    column->addWidget(MiniPanel, 1);

    SlavePanel = new QWidget(m_body);
    SlavePanel->setObjectName("SlavePanel");
    SlavePanel->setAttribute(Qt::WA_StyledBackground);
    SlavePanel->setStyleSheet(SchemeStyleSheet(QStringLiteral("QWidget#SlavePanel { background: {face}; }")));
    SlavePanel->hide();

    OffsetPanel = new OffsetPanelWidget(m_body);
    OffsetPanel->hide();
    pnDR = new DrPanelWidget(m_body);
    pnDR->hide();
}

void TForm1::twinClicked(QToolButton* button) {
    std::string name = button->objectName().toStdString();
    const bool second = name.size() > 1 && name.back() == '2' && toolButton(name.substr(0, name.size() - 1)) != nullptr;
    const std::string base = second ? name.substr(0, name.size() - 1) : name;
    // The twin first takes the clicked one's down state.
    if (QToolButton* twin = toolButton(second ? base : base + "2"); twin && twin->isCheckable())
        twin->setChecked(button->isChecked());
    MainWindowState& w = mainWindowState();
    if (base == "ExitBtn") {
        ExitExecute(button);
    } else if (base == "AutoBtn") {
        if (button->isChecked()) AutoExecute();
        else w.AutoBtnDown = false;
    } else if (base == "ZoomInBtn") {
        m_scale->ZoomIn(0);
    } else if (base == "ZoomOutBtn") {
        m_scale->ZoomOut(0);
    } else if (const int band = BandOfButton(base); band >= 0) {
        m_scale->SelectBand(band);
    } else if (base == "StdBtn") {
        m_presentationControls->StdExecute(true);
    } else if (base == "UserBtn") {
        m_presentationControls->UserExecute();
        showPresentation();
    } else if (base == "WeatherBtn") {
        m_overlayButtons->WeatherExecute(button->isChecked());
    } else if (base == "ConningBtn") {
        m_overlayButtons->ConningClick(button->isChecked());
    } else if (base == "RadarBtn") {
        const bool on = RadarExecute(button->isChecked());
        for (const char* name : {"RadarBtn", "RadarBtn2"})
            if (QToolButton* b = toolButton(name)) b->setChecked(on);
        if (RadarBtn) RadarBtn->setChecked(on);
    } else if ((base == "TrackBtn" || base == "SymbolBtn") && m_symbolBars) {
        // The past-track and mariner-object windows both open at the screen's centre: one at a time, the other
        // closed as its "Show" closes it. A second press closes the button's own window the same way: what it
        // chose stays on the chart and both buttons stay down.
        const bool tracks = base == "TrackBtn";
        QWidget* own = QtLanguageTargets::window(tracks ? "TTrackDlg" : "TSymbDlg");
        QWidget* other = QtLanguageTargets::window(tracks ? "TSymbDlg" : "TTrackDlg");
        const auto closeAsShow = [](QWidget* window) {
            if (window == nullptr || !window->isVisible()) return;
            if (auto* t = dynamic_cast<TTrackDlg*>(window)) t->btnShowClick();
            else if (auto* s = dynamic_cast<TSymbDlg*>(window)) s->btnShowClick();
        };
        SymbolLineBars& bars = symbolLineBars();
        if (own != nullptr && own->isVisible()) {
            closeAsShow(own);
            (tracks ? bars.state.trackButtonsDown : bars.state.symbolButtonsDown) = true;
        } else {
            closeAsShow(other);
            if (tracks) bars.TrackExecute();
            else bars.SymbolExecute();
        }
        m_symbolBars->sync();
    } else if (base == "EventMarkBtn" && m_symbolBars) {
        symbolLineBars().EventMarkExecute(button->isChecked());
        m_symbolBars->sync();
    } else if (base == "RouteBtn") {
        if (m_routeBar) m_routeBar->RouteButtonClicked(button->isChecked());
    } else if (base == "QueryBtn") {
        w.QueryBtnDown = button->isChecked();
        m_overlayButtons->QueryExecute(button->isChecked());
    } else if (base == "BearingBtn") {
        BearingExecute(button);
    } else if (base == "NavtexBtn") {
        NavtexBtnClick(button->isChecked());
    } else if (base == "ToolBtn") {
        ToolsExecute(button->isChecked());
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (m_firstTickOnExpose && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        m_firstTickOnExpose = false;
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { iTimers1Timer3(); });
    }
    if (controlsEventFilter(watched, event)) return true;
    if (watched == m_body && event->type() == QEvent::Resize) layoutBody();
    if (watched == m_body && event->type() == QEvent::MouseMove) {
        // Only the form's own area: a move over a bar or panel reached here because that one does not
        // follow the mouse.
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_body->childAt(p) == nullptr) {
            const QPoint f = m_body->mapTo(this, p);
            FormMouseMove(f.x(), f.y());
        }
    }
    // A click on the alert panel's message field acknowledges as the panel's rules say.
    if (watched == Notice && event->type() == QEvent::MouseButtonPress) {
        NoticeClick();
        return true;
    }
    // Zoom buttons: the left button steps on click; the others step at press - the right one keeping the band's
    // chart selection when the supervision allows it, the middle one like the left. A right press on Auto
    // switches what a right click on the chart does.
    if (event->type() == QEvent::MouseButtonPress && m_scale) {
        const Qt::MouseButton mb = static_cast<QMouseEvent*>(event)->button();
        const std::string name = watched->objectName().toStdString();
        const bool zoomIn = name == "ZoomInBtn" || name == "ZoomInBtn2";
        const bool zoomOut = name == "ZoomOutBtn" || name == "ZoomOutBtn2";
        if ((zoomIn || zoomOut) && mb != Qt::LeftButton) {
            const int code = mb == Qt::RightButton ? 1 : mb == Qt::MiddleButton ? 2 : 3;
            if (zoomIn) m_scale->ZoomIn(code);
            else m_scale->ZoomOut(code);
            return true;
        }
        // A right press on Std resets the display to the standard one.
        if ((name == "StdBtn" || name == "StdBtn2") && mb == Qt::RightButton) {
            ResetToStandardDisplay();
            return true;
        }
        if ((name == "AutoBtn" || name == "AutoBtn2") && mb == Qt::RightButton) {
            m_scale->AutoRightClick();
            const bool variant = scaleControlState().AutoButtonImage != 16;
            for (const char* n : {"AutoBtn", "AutoBtn2"})
                if (QToolButton* b = toolButton(n)) b->setStyleSheet(variant ? QStringLiteral("QToolButton { font-style: italic; }") : QString());
            return true;
        }
    }
    // A right click on the AIS button is the AIS target list's.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
        (watched == toolButton("AisBtn") || watched == toolButton("AisBtn2")) && m_targetWindows) {
        m_targetWindows->AisBtnMouseDown(Qt::RightButton);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::AdaptToolbarsToScreen(bool decide) {
    MainWindowState& w = mainWindowState();
    const QSize screen = m_body->size();
    const ToolbarFit fit = FitToolbars(screen.width(), screen.height(), w.VerticalToolBar, w.VisibleToolButtons, kLogoHeight);
    // A maximised window may not have its size yet (the window system applies it later): the buttons a
    // small screen drops are chosen on the screen's size then.
    QSize chosen = screen;
    if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0)
        chosen = chosen.expandedTo(QSize(w.ScreenWidth, w.ScreenHeight));
    const ToolbarFit small = FitToolbars(chosen.width(), chosen.height(), w.VerticalToolBar, w.VisibleToolButtons, kLogoHeight);
    for (const char* name : kSmallScreenButtons) {
        if (!decide) break;
        if (small.hideToolBar1Extras)
            if (QToolButton* b = toolButton(name)) b->setVisible(false);
        if (small.hideToolBar2Extras)
            if (QToolButton* b = toolButton(std::string(name) + "2")) b->setVisible(false);
    }
    if (decide && small.checkAndHideCkHide) {
        ckHide->setChecked(true);
        ckHide->setVisible(false);
    }
    if (w.VerticalToolBar) {
        int y = 2;
        for (const std::string& base : ToolButtonNames()) {
            QToolButton* b = toolButton(base + "2");
            if (!b || b->isHidden()) continue;
            b->setGeometry(2, y, kToolBar2Width - 4, std::max(16, fit.buttonHeight - 2));
            y += fit.buttonHeight;
        }
        ckHide2->setGeometry(4, y + 4, kToolBar2Width - 8, 20);
        pnLogo->setVisible(fit.logoShown);
        if (fit.logoShown) pnLogo->setGeometry(fit.logoLeft, fit.logoTop, kToolBar2Width - 4, kLogoHeight);
    } else {
        int x = 0;
        for (const std::string& base : ToolButtonNames()) {
            QToolButton* b = toolButton(base);
            if (!b || b->isHidden()) continue;
            b->setGeometry(x + 1, 2, std::max(8, fit.buttonWidth - 2), kToolBar1Height - 4);
            x += fit.buttonWidth;
        }
        tbSeparator->setGeometry(x, 0, fit.spacerWidth, kToolBar1Height);
        ckHide->setGeometry(x + fit.spacerWidth + 8, 6, kToolBar1Reserved - 16, 22);
    }
}

void TForm1::layoutBody() {
    MainWindowState& w = mainWindowState();
    const QSize screen = m_body->size();
    ToolBar1->setVisible(!w.VerticalToolBar && !ckHide->isChecked());
    ToolBar2->setVisible(w.VerticalToolBar && !ckHide2->isChecked());
    ToolBar1->setGeometry(0, 0, screen.width(), kToolBar1Height);
    ToolBar2->setGeometry(0, 0, kToolBar2Width, screen.height());
    // The window's first size (before it is shown maximised) must not drop buttons for good.
    AdaptToolbarsToScreen(false);
    ckHideClick(nullptr);
    ckHideXClick(nullptr);
    LayoutPanels();
}

void TForm1::ckHideClick(QObject* sender) {
    MainWindowState& w = mainWindowState();
    const QSize screen = m_body->size();
    const QRect r = MapPanel->geometry();
    const HideLayout l = CkHideLayout({r.x(), r.y(), r.width(), r.height()}, w.VerticalToolBar, ckHide->isChecked(),
                                      screen.height(), kToolBar1Height);
    MapPanel->setGeometry(l.mapPanel.left, l.mapPanel.top, l.mapPanel.width, l.mapPanel.height);
    if (!w.VerticalToolBar) ToolBar1->setVisible(!ckHide->isChecked());
    MainPanel->setGeometry(MainPanel->x(), l.mapPanel.top, MainPanel->width(), l.mapPanel.height);
    SlavePanel->setGeometry(SlavePanel->x(), l.mapPanel.top, SlavePanel->width(), l.mapPanel.height);
    // The pictures take the chart panel's height.
    if (!ChartBitmap.isNull() && sender) ResizeChartBitmaps();
    requestFlags().OverviewFitPending = true;
}

void TForm1::ckHideXClick(QObject* sender) {
    MainWindowState& w = mainWindowState();
    const QSize screen = m_body->size();
    const QRect r = MapPanel->geometry();
    const bool alarm = m_alarms && !m_alarms->GetAlerts().empty();
    const HideLayout l = CkHideXLayout({r.x(), r.y(), r.width(), r.height()}, w.VerticalToolBar, ckHide2->isChecked(),
                                       ckHideX->isChecked(), screen.width(), screen.height(), kToolBar2Width,
                                       kMainPanelWidth, alarm, w.RouteActivated);
    MapPanel->setGeometry(l.mapPanel.left, l.mapPanel.top, l.mapPanel.width, l.mapPanel.height);
    MainPanel->setGeometry(screen.width() - kMainPanelWidth, l.mapPanel.top, kMainPanelWidth, l.mapPanel.height);
    SlavePanel->setGeometry(screen.width() - kSlavePanelWidth, l.mapPanel.top, kSlavePanelWidth, l.mapPanel.height);
    MainPanel->setVisible(l.mainPanelShown);
    SlavePanel->setVisible(l.slavePanelShown);
    if (!ChartBitmap.isNull() && sender) {
        ResizeChartBitmaps();
        if (g_map()) g_map()->Redraw();
    }
    if (w.VerticalToolBar) ToolBar2->setVisible(!ckHide2->isChecked());
    requestFlags().OverviewFitPending = true;
}

}  // namespace orveld
