// TForm1's route panel (range and bearing from the route panel's origin to the cursor, in the data column),
// the bearing panel's read-out and the cross-bearing panel floating on the chart box.
#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RouteCrossPanels.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/OwnShipState.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>

namespace orveld {

void TForm1::buildRoutePanels() {
    RoutePanel = new RoutePanelWidget;
    RoutePanel->onUnit = [this] { btnRouteNmClick(); };
    RouteBevel = new QFrame;
    RouteBevel->setObjectName("RouteBevel");
    RouteBevel->setFrameShape(QFrame::HLine);
    RouteBevel->setFrameShadow(QFrame::Sunken);
    RouteBevel->setFixedHeight(4);
    // In the data column between the cursor and bearing panels and the depth panel; the column's
    // arrangement shows the bevel with the panel.
    dataPanelWidget->PlaceInColumn(DataColumnPlace::RoutePanel, RoutePanel);
    dataPanelWidget->PlaceInColumn(DataColumnPlace::RouteBevel, RouteBevel);

    CrossPanel = new CrossPanelWidget(MapPanel);
    CrossPanel->typed = [this](const QString& text) {
        std::string& typed = bearingToolState().edCross;
        const std::string now = text.toStdString();
        if (typed == now) return;
        typed = now;
        // The line being drawn follows the typed bearing at once.
        RefreshDisplay(false);
    };
}

void TForm1::ShowRoutePanel(bool shown) {
    if (RoutePanel == nullptr) return;
    if (RoutePanel->isHidden() == shown) {
        RoutePanel->setVisible(shown);
        ArrangeDataPanels(0);
    }
    if (shown) UpdateRouteReadout();
}

void TForm1::UpdateRouteReadout() {
    if (RoutePanel == nullptr || RoutePanel->isHidden()) return;
    const DistanceBearingText db = ShowDistanceBearing(objectEditState().RoutePanelOrigin, chartInputState().CursorPos,
                                                       false, 0, bearingToolState().RouteDistanceMetres);
    RoutePanel->SetReadout(QString::fromStdString(db.bearing), QString::fromStdString(db.distance).trimmed(),
                           QString::fromStdString(db.unit));
}

void TForm1::UpdateBearingReadout() {
    const BearingToolState& b = bearingToolState();
    if (BrgPanel == nullptr || !b.BearingBtn) return;
    const MainWindowState& w = mainWindowState();
    // Without a position of own ship a tool from own ship has nothing to measure from.
    if (!b.BearingFromPoint && !w.PositionValid) return;
    const GeoPoint origin = b.BearingFromPoint ? b.FromPoint : w.own.OwnShipPos;
    GeoPoint end = chartInputState().CursorPos;
    if (b.BearingEndFixed) end = b.BearingFromPoint ? w.own.OwnShipPos : b.ToPoint;
    const DistanceBearingText db = ShowDistanceBearing(origin, end, b.EblRelative, ownShipState().heading, b.EblVrmMetres);
    BrgPanel->SetReadout(QString::fromStdString(db.bearing), QString::fromStdString(db.distance).trimmed(),
                         QString::fromStdString(db.unit));
}

void TForm1::btnRouteNmClick() {
    const QString unit = QString::fromStdString(orveld::btnRouteNmClick());
    if (RoutePanel == nullptr) return;
    RoutePanel->Blank(unit);
    UpdateRouteReadout();
}

void TForm1::ShowCrossPanelAt(QPoint at, GeoPoint anchor, bool right) {
    if (CrossPanel == nullptr) return;
    BearingToolState& b = bearingToolState();
    b.edCross.clear();
    CrossPanel->ShowAt(at, anchor, right);
    b.CrossPanelVisible = true;
}

void TForm1::PlaceCrossPanel(QPoint origin, GeoPoint anchor) {
    const bool right = mainWindowState().VerticalToolBar;
    ShowCrossPanelAt(CrossPanelPlace(origin, right), anchor, right);
}

void TForm1::HideCrossPanel() {
    BearingToolState& b = bearingToolState();
    b.edCross.clear();
    b.CrossPanelVisible = false;
    if (CrossPanel != nullptr) CrossPanel->Close();
}

bool TForm1::CrossPanelShown() const { return CrossPanel != nullptr && !CrossPanel->isHidden(); }

void TForm1::MoveCrossPanel() {
    if (!CrossPanelShown()) return;
    QPoint p;
    if (MainViewPoint(CrossPanel->Anchor(), &p)) CrossPanel->move(CrossPanel->PlaceFor(p));
}

void TForm1::SyncCrossPanel() {
    if (CrossPanel == nullptr) return;
    const BearingToolState& b = bearingToolState();
    if (!b.CrossPanelVisible && CrossPanelShown()) {
        CrossPanel->Close();
        return;
    }
    // The layers clear a typed value that is no bearing; the edit shows what counts.
    if (CrossPanelShown()) CrossPanel->SetText(QString::fromStdString(b.edCross));
}

}  // namespace orveld
