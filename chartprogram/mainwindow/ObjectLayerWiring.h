// The main window's side of the mariner's objects on the chart, until the tool bars exist: the stored objects
// in the chart window's chart layer (the layer's object steps through UserObjects, with the main window's
// drawing values taken from the main view first), the
// object windows' host (ObjectWindowsHost: the route pick and its OK, the track and symbol switches, the
// report editor, the refresh countdown) and the "Objects" menu that opens the past-track window, the symbol
// and line filter, the selection bar and the position list. (The own ship's look-ahead test against the
// mariner's danger lines and areas is step 20 of the main tick.)
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   ObjectLayerWiring layer(form);          // owned by TForm1
//   ObjectLayerWiring::installOverlayHooks(overlayContext().hooks);
//   layer.beginChartLayer(view); DisplayCycle(overlayContext()).RefreshChartView(); layer.endChartLayer();
#pragma once

#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/UserObjects.h"

#include <QtCore/QPointer>

#include <string>

class QAction;
class QMenuBar;
class QPainter;
class QWidget;

namespace orveld {

class MapView;
class TDbObj;
class TForm1;
struct OverlayHooks;
class TListDlg;
class TSymbDlg;
class TTrackDlg;

class ObjectLayerWiring final : public ObjectWindowsHost {
public:
    explicit ObjectLayerWiring(TForm1& form);
    ~ObjectLayerWiring() override;
    ObjectLayerWiring(const ObjectLayerWiring&) = delete;
    ObjectLayerWiring& operator=(const ObjectLayerWiring&) = delete;

    void setWindows(TSymbDlg* symbols, TTrackDlg* tracks, TDbObj* selection, TListDlg* list);
    void buildMenu(QMenuBar& bar);
    // The stored objects in the chart window's chart layer: beginChartLayer before the display cycle draws
    // it (the drawing values from the main view, the display filters), endChartLayer after; the layer's
    // object steps go through the overlay hooks installed here (the object walks, the routes in the route
    // buffers, the picked line, outlines, the selection bar's list).
    void beginChartLayer(MapView* view);
    void endChartLayer();
    static void installOverlayHooks(OverlayHooks& hooks);
    // 100 ms: a route buffer waiting for its stored route gets the chart layer drawn (which loads it).
    void fastTick();
    // 1 s: the refresh countdown, the past-track window's deviation edit.
    void supervisionTick();

    QAction* TrackBtn = nullptr;        // "Show past tracks"
    QAction* SymbolBtn = nullptr;       // "Show mariner objects"
    QAction* actTrackDlg = nullptr;
    QAction* actSymbDlg = nullptr;
    QAction* btnPickRt = nullptr;       // "Select route by name"
    QAction* btnLiList = nullptr;       // the position list

    // ---- ObjectWindowsHost --------------------------------------------------------------------------------
    void RequestChartRefresh(int ticks) override;
    void LayoutPanels() override;
    void RtSelectExecute(bool withSender) override;
    void RtOkExecute(bool withSender) override;
    void SetTrackButtons(bool down) override;
    void SyncSecondTrackButton() override;
    void ReleaseSymbolButtons() override;
    void ReleaseRouteBarButtons(bool withDelete) override;
    void RefillWaypointGrid() override;
    void RepaintWaypointGrid() override;
    void RenumberRoutePoints(int pointIndex, bool insert) override;
    void ShowObjectProperties() override;
    void SetEditPosition(GeoPoint position) override;
    [[nodiscard]] bool VideoSwitched() const override;
    void RestoreMonitorVideoInput() override;
    void OpenReportEditor(int width, int height, bool editable, bool routeMode, int headerRows) override;
    void LiOkExecute() override;
    void SyOkExecute() override;
    void ReleaseSymbolChoiceButton() override;
    [[nodiscard]] bool BarShown(ToolBarId bar) const override;
    void ShowBar(ToolBarId bar) override;
    void HideBar(ToolBarId bar) override;
    void PressBarOk(ToolBarId bar) override;
    [[nodiscard]] int ChartPanelTop() const override;
    [[nodiscard]] int ChartBoxHeight() const override;

    [[nodiscard]] int refreshCountdown() const { return m_refreshCountdown; }
    // The object list (selection bar), null until the windows are set.
    [[nodiscard]] TDbObj* selectionWindow() const;

private:
    void showSelectionBar();
    TForm1& m_form;
    QPointer<TSymbDlg> m_symbols;
    QPointer<TTrackDlg> m_tracks;
    QPointer<TDbObj> m_selection;
    QPointer<TListDlg> m_list;
    int m_refreshCountdown = 0;
};

}  // namespace orveld
