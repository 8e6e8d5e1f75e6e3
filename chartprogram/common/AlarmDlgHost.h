// AlarmDlgHost: what the anti-grounding alerts dialog (TAlarmDlg) asks of the rest of the program: the main
// chart view (27) and the search view (28), the main window's controls and panels, the chart-object inspector,
// the alert list window, the route slots and the route editor, and the language texts. The main window
// implements it over its views; tests plug in fakes. Every method has a harmless default that answers "none",
// so an implementer overrides only what exists (the route editor, route monitoring and the inspector are not
// part of this build).
//
// Thread safety: the dialog calls it on the main thread.
// Ownership: the dialog keeps a plain pointer; the implementer outlives the dialog.
//
// Example:
//   struct Host : orveld::AlarmDlgHost { bool HasMainView() const override { return true; } ... };
//   Host host;  orveld::TAlarmDlg dialog(&host);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chartprogram/common/DangerRecords.h"
#include "chartprogram/common/RouteTypes.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld {

class AlarmDlgHost {
public:
    virtual ~AlarmDlgHost() = default;

    // --- chart views
    [[nodiscard]] virtual bool HasMainView() const { return false; }
    // The main view's route-check results (MapView::TakeRouteCheckResults); false when there are none to take.
    virtual bool TakeRouteCheckResults(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions) { return false; }
    // The object's reference for the inspector, from the search view (look-ahead results) or the main view.
    virtual bool GetDangerObjectInfo(const TDangerObject& object, bool fromSearchView, com::Variant* out) { return false; }
    // Highlights the object on the main view, centring the chart on it with centre (MapView::HighlightObjectById).
    virtual void HighlightObjectById(const ChartObjectId& id, bool centre) {}
    // Clears the main view's highlight (MapView::HighlightObject with an empty text).
    virtual void ClearHighlight() {}
    // MapView::ShowDangerObjects on the main view.
    virtual void ShowDangerObjects(std::uint8_t show, std::uint8_t always) {}
    // The main view's centre; false without one.
    virtual bool MainViewCentre(GeoPoint* centre) const { return false; }
    virtual void MainViewBeginUpdate() {}
    virtual void MainViewEndUpdate() {}
    // MapView::ZoomToGeoRect on the main view (degrees; fit: scale to show the rectangle, else only centre).
    virtual com::HRESULT MainViewZoomToGeoRect(double lat1, double lon1, double lat2, double lon2, bool fit) { return com::E_FAIL; }
    [[nodiscard]] virtual double MainViewScale() const { return 0.0; }

    // --- main window
    // Sets the scale index to the first step of the scale ladder that is not below the scale (the last one when
    // none is) and applies it (TForm1::SetChartScale).
    virtual void SetChartScaleNotBelow(double scale) {}
    // AutoBtn (follow own ship): down, and its release with TForm1::AutoExecute.
    [[nodiscard]] virtual bool AutoButtonDown() const { return false; }
    virtual void ReleaseAutoButton() {}
    // btnAlert ("Show") and btnRtDng.
    [[nodiscard]] virtual bool AlertButtonDown() const { return false; }
    virtual void ReleaseAlertButton() {}
    virtual void ReleaseRouteDangerButton() {}
    // OverlayRedrawRequested.
    virtual void RequestOverlayRedraw() {}
    // The flag that makes the main window click once into the inspector at its next tick.
    virtual void RequestInspectorClick() {}
    [[nodiscard]] virtual int MainWindowHeight() const { return 0; }
    virtual void LayoutPanels() {}
    virtual void ReportOperatorActivity(int value) {}

    // --- chart-object inspector (TCM93Inspector)
    [[nodiscard]] virtual bool InspectorVisible() const { return false; }
    // Shows it with its bottom edge at the given y (main window coordinates).
    virtual void ShowInspector(int bottomEdge) {}
    virtual void HideInspector() {}
    virtual void SetInspectorHeight(int pixels) {}
    // The object-inspector control's SetInfo with the reference's words.
    virtual void SetInspectorInfo(const com::Variant& info) {}

    // --- alert list window
    [[nodiscard]] virtual bool AlertListVisible() const { return false; }
    virtual void HideAlertList() {}
    [[nodiscard]] virtual int AlertListBottom() const { return 0; }

    // --- route slots (1 monitored, 2 alternative), route monitoring and the route editor (TWpDlg)
    virtual R_typ* RouteSlot(int slot) { return nullptr; }
    // Set while the monitored route is followed in its stored direction.
    [[nodiscard]] virtual bool RouteDirectionFlag() const { return true; }
    [[nodiscard]] virtual bool RouteEditorVisible() const { return false; }
    [[nodiscard]] virtual int RouteEditorSlot() const { return 0; }
    [[nodiscard]] virtual int RouteEditorHeight() const { return 0; }
    [[nodiscard]] virtual int RouteEditorRowCount() const { return 0; }
    // Selects a row of the editor's waypoint grid and scrolls its top row.
    virtual void SelectRouteEditorRow(int row, int topRow) {}

    // --- texts
    // A text of the language file ([section] key), the fallback when missing.
    [[nodiscard]] virtual std::string LanguageText(const std::string& section, const std::string& key, const std::string& fallback) const
    {
        return fallback;
    }
    // The description of an S-57 object class ("Antigrounding failure" for 27270).
    [[nodiscard]] virtual std::string ObjectClassDescription(int classCode) const { return {}; }
};

}  // namespace orveld
