// TForm1: the chart display selection and the presentation-settings windows (viewing groups dialog, chart
// legend, INT-1 dictionary, zone-of-confidence table), and the PresentationHost they reach it through.
#include "chartprogram/mainwindow/MainWindowPresentation.h"
#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/mainwindow/MonitorControl.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/presentation/ClassOverrideSets.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "chartprogram/presentation/TInt1Dic.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/presentation/TZocDlg.h"
#include "chartprogram/sensors/SensorTimeouts.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace orveld {

// --- PresentationHost ------------------------------------------------------------------------------------------

int MainWindowPresentation::MainWindowHeight() const { return m_form.frameGeometry().height(); }
int MainWindowPresentation::MainWindowWidth() const { return m_form.frameGeometry().width(); }
int MainWindowPresentation::MapPanelWidth() const { return m_form.MapPanel ? m_form.MapPanel->width() : 0; }

int MainWindowPresentation::MainPanelLeft() const {
    if (!m_form.MapPanel) return MainWindowWidth();
    return m_form.MapPanel->mapTo(&m_form, QPoint(m_form.MapPanel->width(), 0)).x() + (m_form.geometry().x() - m_form.frameGeometry().x());
}

int MainWindowPresentation::ChartDisplayCategory() const { return m_form.ChartDisplayCategory; }
bool MainWindowPresentation::UserSet1Selected() const { return m_form.rbFull1 && m_form.rbFull1->isChecked(); }
bool MainWindowPresentation::UserSet2Selected() const { return m_form.rbFull2 && m_form.rbFull2->isChecked(); }
bool MainWindowPresentation::ChartMoreDown() const { return m_form.btnChartMore && m_form.btnChartMore->isChecked(); }

void MainWindowPresentation::ReleaseChartMore() {
    if (m_form.btnChartMore) m_form.btnChartMore->setChecked(false);
}

void MainWindowPresentation::SetLegendButtonUp() {
    if (m_form.btnLegend) m_form.btnLegend->setChecked(false);
}

void MainWindowPresentation::SetClassOverridesPending() { m_form.ClassOverridesPending = true; }
void MainWindowPresentation::SetChartSettingsDelay(int ticks) { m_form.ChartSettingsDelay = ticks; }
void MainWindowPresentation::RequestChartRedraw() {
    chartViewSignals().chartRedrawRequested = true;
    // The main tick repaints the chart box on its next run.
    requestFlags().ChartRepaintRequest = true;
}
bool MainWindowPresentation::MonitorVideoSwitched() const { return m_form.MonitorVideoSwitched; }
void MainWindowPresentation::RestoreMonitorVideoInput() { m_form.RestoreMonitorVideoInput(); }

void MainWindowPresentation::FormKeyDown(int key, int modifiers) {
    // The main window's shortcuts see the key as if it had been pressed there.
    QKeyEvent event(QEvent::KeyPress, key, static_cast<Qt::KeyboardModifiers>(modifiers));
    QApplication::sendEvent(&m_form, &event);
}

void MainWindowPresentation::ReportOperatorActivity(int value) { orveld::ReportOperatorActivity(value); }

MapManager* MainWindowPresentation::ChartManager() const { return m_form.mapManager(); }

void MainWindowPresentation::ClearChartHighlight() {
    if (MapView* view = MainChartView()) (void)view->HighlightObject(std::string(), 0);
}

void MainWindowPresentation::HighlightChartObject(const std::array<std::uint8_t, 16>& objectId) {
    if (MapView* view = MainChartView()) (void)view->HighlightObject(com::Guid::fromBytes(objectId.data()).toString(), 0);
}

// --- TForm1 ----------------------------------------------------------------------------------------------------

void TForm1::buildPresentationMenu(QMenu* view) {
    view->addSeparator();
    QMenu* display = view->addMenu(QStringLiteral("Display"));
    auto* group = new QActionGroup(this);
    const auto add = [&](QAction*& action, const char* name, const char* text, void (TForm1::*handler)()) {
        action = display->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    add(rbBase, "rbBase", "Base", &TForm1::rbBaseClick);
    add(rbStd, "rbStd", "Standard", &TForm1::rbStdClick);
    add(rbFull1, "rbFull1", "User 1", &TForm1::rbFull1Click);
    add(rbFull2, "rbFull2", "User 2", &TForm1::rbFull1Click);
    add(rbFull3, "rbFull3", "User 3", &TForm1::rbFull1Click);
    rbFull1->setChecked(true);

    btnChartMore = view->addAction(QStringLiteral("Chart viewing groups"));
    btnChartMore->setObjectName("btnChartMore");
    btnChartMore->setCheckable(true);
    connect(btnChartMore, &QAction::triggered, this, [this] { btnChartMoreClick(); });
    btnLegend = view->addAction(QStringLiteral("Chart legend"));
    btnLegend->setObjectName("btnLegend");
    btnLegend->setCheckable(true);
    connect(btnLegend, &QAction::triggered, this, [this] { btnLegendClick(); });
    actInt1Dic = view->addAction(QStringLiteral("INT-1 Dictionary"));
    actInt1Dic->setObjectName("actInt1Dic");
    connect(actInt1Dic, &QAction::triggered, this, [this] { ShowInt1Dictionary(); });
}

namespace {

// A display chosen in the menu is a user choice: the User pair goes down and the Std pair up, as the buttons show.
void pressUserPair(TForm1& form) {
    PresentationState& p = presentationState();
    p.StdDown = false;
    p.UserDown = true;
    for (const char* n : {"StdBtn", "StdBtn2"})
        if (QToolButton* b = form.toolButton(n)) b->setChecked(false);
    for (const char* n : {"UserBtn", "UserBtn2"})
        if (QToolButton* b = form.toolButton(n)) b->setChecked(true);
}

}  // namespace

void TForm1::rbBaseClick() {
    pressUserPair(*this);
    ChartDisplayCategory = 0;
    if (TViewGroupsDlg* dlg = ViewGroupsDlg(); dlg && dlg->isVisible()) dlg->hide();
    ClassOverridesPending = true;
    ChartSettingsDelay = 1;
}

void TForm1::rbStdClick() {
    pressUserPair(*this);
    ChartDisplayCategory = 1;
    if (TViewGroupsDlg* dlg = ViewGroupsDlg(); dlg && dlg->isVisible()) dlg->hide();
    ClassOverridesPending = true;
    ChartSettingsDelay = 1;
}

void TForm1::rbFull1Click() {
    pressUserPair(*this);
    ChartDisplayCategory = 2;
    if (rbFull1 && !rbFull1->isChecked() && !rbFull2->isChecked() && !rbFull3->isChecked()) rbFull1->setChecked(true);
    ClassOverridesPending = true;
    ApplyChartSettings();
    if (TViewGroupsDlg* dlg = ViewGroupsDlg(); dlg && dlg->isVisible()) dlg->RefreshGroupImages();
}

void TForm1::btnChartMoreClick() {
    TViewGroupsDlg* dlg = ViewGroupsDlg();
    if (!dlg || ChartEngineVersion < 502) {
        btnChartMore->setChecked(false);
        return;
    }
    if (dlg->isVisible()) {
        dlg->hide();
        btnChartMore->setChecked(false);
    } else {
        dlg->show();
        dlg->raise();
        btnChartMore->setChecked(true);
    }
}

void TForm1::btnLegendClick() {
    QWidget* legend = LegendWindow();
    if (!legend) {
        btnLegend->setChecked(false);
        return;
    }
    if (legend->isVisible()) {
        legend->hide();   // its hide handler sets the button up
        return;
    }
    // Its right edge at the right edge of the chart area; its show handler sets its top.
    if (MapPanel) legend->move(MapPanel->mapToGlobal(QPoint(MapPanel->width(), 0)).x() - legend->frameGeometry().width(), legend->y());
    legend->show();
    legend->raise();
    btnLegend->setChecked(true);
}

void TForm1::ShowInt1Dictionary() {
    if (QWidget* dictionary = Int1DicWindow()) {
        dictionary->show();
        dictionary->raise();
    }
}

void TForm1::ApplyChartSettings() {
    MapView* view = m_map.get();
    if (!view) return;
    view->BeginUpdate();
    // The display options from the contour boxes and the settings, as every later application of the presentation
    // (a route's arrival) gives them: the views were made with the engine's own contours, and the picture changed
    // when the first route arrived. The category and overrides below stay this step's own.
    TMapViewSettings defaults;
    MapView::GetDefaultInitialValues(defaults);
    (void)view->ApplyInitialValues(BuildMainDisplaySettings(defaults, m_presentationControls->Inputs()));
    m_presentationControls->ApplyOverviewDisplayParams();
    if (view->displayCategory != ChartDisplayCategory) (void)view->SetDisplayCategory(ChartDisplayCategory);
    if (ClassOverridesPending) {
        ClassOverridesPending = false;
        int set = 0;
        if (ChartDisplayCategory == 1) set = 1;
        else if (ChartDisplayCategory >= 2) set = rbFull1->isChecked() ? 2 : (rbFull2->isChecked() ? 3 : 4);
        // An engine before 5.02 filters by the class list itself: the view gets no overrides.
        const ClassOverrideTable none;
        view->SetClassOverrides(ChartEngineVersion < 502 ? &none : &ClassOverrideSets()[static_cast<std::size_t>(set)]);
    }
    view->EndUpdate(false);
}

void TForm1::RestoreMonitorVideoInput() {
    // The monitor is told to show this computer again; the window's copy of the state follows.
    if (m_monitor) m_monitor->RestoreMonitorVideoInput();
    MonitorVideoSwitched = monitorControlState().VideoSwitched;
}

void TForm1::HideChartInfoWindows() {
    if (QWidget* legend = LegendWindow(); legend && legend->isVisible()) legend->hide();
}

void TForm1::RefreshLegendData() {
    TLegend* legend = Legend();
    if (!legend || !m_map) return;
    // The view's centre: the main window has no "Auto" (follow own ship) button yet.
    if (!m_map->GetLegendData(&legend->LegendData, nullptr)) legend->LegendData.clear();
    if (legend->isVisible()) legend->FillDataSetTabs();
}

void TForm1::presentationTick() {
    if (ChartSettingsDelay > 0 && --ChartSettingsDelay == 0) ApplyChartSettings();
}

void TForm1::keepPresentationWindowsInside() {
    if (!MapPanel) return;
    const QRect chart(MapPanel->mapToGlobal(QPoint(0, 0)), MapPanel->size());
    for (QWidget* w : {static_cast<QWidget*>(ZocDlg()), static_cast<QWidget*>(Int1Dic())}) {
        if (!w || !w->isVisible()) continue;
        QPoint at = w->frameGeometry().topLeft();
        at.setY(std::max(at.y(), chart.top()));
        at.setX(std::max(at.x(), chart.left()));
        if (at != w->frameGeometry().topLeft()) w->move(at);
    }
}

}  // namespace orveld
