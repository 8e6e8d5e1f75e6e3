// TForm1's data column: the own-ship panel, the cursor panels with their cycling and unit switches, the bearing
// panel, the route panel, the normal and enlarged depth, wind and drift panels with their buttons, and the
// form's own mouse move.
#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/CursorPanels.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/RouteCrossPanels.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <utility>

namespace orveld {

namespace {

// A panel of the data column as ArrangeDataPanels sees it: it shows and hides the widget; the column's own
// layout stacks the shown panels in the column's order, so a placement asked for is left to it.
class ColumnPanel final : public IToolWindow {
public:
    explicit ColumnPanel(QWidget* w) : m_widget(w) {}
    [[nodiscard]] bool Visible() const override { return m_widget && !m_widget->isHidden(); }
    [[nodiscard]] QRect Geometry() const override { return m_widget ? m_widget->geometry() : QRect(); }
    void SetGeometry(const QRect&) override {}
    void SetVisible(bool on) override {
        if (m_widget && m_widget->isHidden() == on) m_widget->setVisible(on);
    }

private:
    QPointer<QWidget> m_widget;
};

QString auxText(const char* key) { return os::toQString(LanguageText("AuxText", key)); }

}  // namespace

void TForm1::buildDataColumn() {
    DataPanelWidget* d = dataPanelWidget;
    m_dataColumn = std::make_unique<PanelLayout>();
    CursorPanels* c = d->cursorPanels;
    const std::pair<const char*, QWidget*> panels[] = {
        {"DepthPanel", d->DepthPanel}, {"DepthPanelX", d->DepthPanelX}, {"WindPanel", d->WindPanel},
        {"WindPanelX", d->WindPanelX}, {"DriftPanel", d->DriftPanel},   {"DriftPanelX", d->DriftPanelX},
        {"CursPanel", c->CursPanel},   {"CursPanelB", c->CursPanelB},   {"CursPanelX", c->CursPanelX},
        {"CursPanelY", c->CursPanelY}, {"GpsPanel", d->GpsPanel},       {"GpsPanelX", d->GpsPanelX},
        {"BrgPanel", BrgPanel},        {"EblBevel", EblBevel},          {"RoutePanel", RoutePanel},
        {"RouteBevel", RouteBevel}};
    for (const auto& [name, widget] : panels) {
        m_dataColumnPanels.push_back(std::make_unique<ColumnPanel>(widget));
        m_dataColumn->Register(name, m_dataColumnPanels.back().get());
    }
    // Every opening and closing button first closes the three enlarged panels, then arranges the column
    // with the one to open (0: the normal panels).
    const auto openLarge = [this](int type) {
        for (QWidget* large : {dataPanelWidget->DepthPanelX, dataPanelWidget->WindPanelX, dataPanelWidget->DriftPanelX})
            large->hide();
        ArrangeDataPanels(type);
        // On a full column the data panels scroll: the panel just opened is brought into view.
        QWidget* opened = type == 1 ? dataPanelWidget->DepthPanelX : type == 2 ? dataPanelWidget->WindPanelX
                        : type == 3 ? dataPanelWidget->DriftPanelX : nullptr;
        QWidget* viewport = dataPanelWidget->parentWidget();
        // (Once the column's layout has placed it.)
        if (auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr; scroll && opened)
            QTimer::singleShot(0, scroll, [scroll, target = QPointer<QWidget>(opened)] {
                if (!target || !target->isVisible() || !scroll->widget()) return;
                // Only up or down: the column keeps its left edge.
                const QRect r(target->mapTo(scroll->widget(), QPoint(0, 0)), target->size());
                QScrollBar* bar = scroll->verticalScrollBar();
                const int view = scroll->viewport()->height();
                if (r.top() < bar->value()) bar->setValue(r.top());
                else if (r.bottom() >= bar->value() + view) bar->setValue(r.bottom() - view + 1);
            });
    };
    connect(d->btnDepthDn, &QToolButton::clicked, this, [openLarge] { openLarge(1); });
    connect(d->btnWindDn, &QToolButton::clicked, this, [this, openLarge] {
        openLarge(2);
        mainWindowState().supervision.WindDisplaySum = -1.0f;
        DrawWindRose(dataPanelWidget->btnTR->text() == QLatin1String("R"));
    });
    connect(d->btnDriftDn, &QToolButton::clicked, this, [openLarge] { openLarge(3); });
    for (QToolButton* up : {d->btnDepthUp, d->btnWindUp, d->btnDriftUp})
        connect(up, &QToolButton::clicked, this, [openLarge] { openLarge(0); });

    d->onGpsPanelClick = [this] { GpsPanelClick(); };
    d->GpsPanelX->setVisible(bearingToolState().GpsPanelXVisible);
    d->GpsPanel->setVisible(!bearingToolState().GpsPanelXVisible);

    // The cursor panels.
    c->onCycle = [this] { CursPanelXClick(); };
    const auto focusScale = [this] {
        if (m_input && m_input->hooks().FocusZoomPanel) m_input->hooks().FocusZoomPanel();
    };
    c->onDistanceUnit = [this, c, focusScale] {
        const QString unit = QString::fromStdString(btnBrgNmXClick());
        c->BlankDistances(unit);
        for (QToolButton* b : c->btnBrgNm) b->setToolTip(auxText(unit == QLatin1String("m") ? "1" : "2"));
        focusScale();
    };
    c->onBearingReference = [this, c, focusScale] {
        const QString reference = QString::fromStdString(btnBearTRClick(ownShipState().heading > 0));
        c->BlankBearings(reference);
        for (QToolButton* b : c->btnBrgTrue) b->setToolTip(auxText(reference == QLatin1String("R") ? "34" : "35"));
        focusScale();
    };
    c->ShowVariant(bearingToolState().CursPanelVariant);

    secondaryTimers().hooks().ArrangeDataPanels = [this] { ArrangeDataPanels(0); };
    ArrangeDataPanels(0);
}

void TForm1::ArrangeDataPanels(int type) {
    if (!m_dataColumn || !dataPanelWidget) return;
    const SensorTimeouts& t = sensorTimeouts();
    DataPanelSensors sensors;
    sensors.wind = t.value(13) > 0;
    sensors.drift = (t.value(2) > 0 || t.value(3) > 0) && (t.value(4) > 0 || t.value(5) > 0) && t.value(6) > 0;
    sensors.planningStation = planningLinks().planning != nullptr && planningLinks().planning->Present();
    PanelLayoutState& st = m_dataColumn->state();
    st.ScreenHeight = mainWindowState().ScreenHeight;
    // The cursor panel of the record shows, only that one.
    dataPanelWidget->cursorPanels->ShowVariant(bearingToolState().CursPanelVariant);
    m_dataColumn->ArrangeDataPanels(type, sensors);
    // The column asks the data panels' scroll area for its room again.
    if (QWidget* viewport = dataPanelWidget->parentWidget(); viewport && viewport->parentWidget())
        viewport->parentWidget()->updateGeometry();
    if (std::exchange(st.OverviewFitPending, false)) requestFlags().OverviewFitPending = true;
}

void TForm1::GpsPanelClick() {
    orveld::GpsPanelClick();
    if (dataPanelWidget) {
        // The enlarged panel stands in front of the normal one, in its place in the column.
        const bool enlarged = bearingToolState().GpsPanelXVisible;
        dataPanelWidget->GpsPanel->setVisible(!enlarged);
        dataPanelWidget->GpsPanelX->setVisible(enlarged);
        if (enlarged) dataPanelWidget->GpsPanelX->raise();
    }
    ArrangeDataPanels(0);
}

void TForm1::CursPanelXClick() {
    orveld::CursPanelXClick();
    ArrangeDataPanels(0);
    showCursorPanels();
}

void TForm1::showCursorPanels() {
    if (!dataPanelWidget) return;
    CursorPanels& c = *dataPanelWidget->cursorPanels;
    // Without a position under the pointer there is nothing to show or to measure to.
    if (!chartInputState().CursorPosValid) {
        c.ClearPosition();
        c.ClearBearingAndDistance();
        return;
    }
    const GeoPoint pos = chartInputState().CursorPos;
    char lat[kLatLonTextSize];
    char lon[kLatLonTextSize];
    FormatLatLon(engineToRecordUnits(pos.y), lat, false);
    FormatLatLon(engineToRecordUnits(pos.x), lon, true);
    c.SetPosition(os::toQString(lat).trimmed(), os::toQString(lon).trimmed());
    c.SetLongitudeWest(pos.x < 0);
    const MainWindowState& w = mainWindowState();
    // Without a position of own ship there is nothing to measure from.
    if (!w.PositionValid) {
        c.ClearBearingAndDistance();
        return;
    }
    const BearingToolState& b = bearingToolState();
    const DistanceBearingText db =
        ShowDistanceBearing(w.own.OwnShipPos, pos, b.CursorBearingRelative, ownShipState().heading, b.CursorDistanceMetres);
    c.SetBearing(QString::fromStdString(db.bearing));
    c.SetDistance(QString::fromStdString(db.distance).trimmed(), QString::fromStdString(db.unit));
}

void TForm1::FormMouseMove(int x, int y) {
    if (!m_input || !MapPanel) return;
    const QPoint box = MapPanel->mapTo(this, QPoint(0, 0));
    m_input->MapBoxMouseMove(x - box.x(), y - box.y());
}

}  // namespace orveld
