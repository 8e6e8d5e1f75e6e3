// TCRoutesDlg: the C-Routes route dialog. The mariner names the route, builds a list of stops (the
// present vessel position, typed or clicked positions, ports picked by country and name), may forbid
// passages, draw restriction lines on the chart and change the search options, watches a preview of the
// legs on the chart, and presses CREATE ROUTE: the engine's waypoints go into the route editor as a new
// route, which the route editor stores and checks like a hand-drawn one. It works through the single
// CRoutesManager (CRoutesManagerInstance()); the main window's C-Routes button shows and hides it.
//
// What the dialog needs of the main window (layout, the chart view, own ship, the route editor) comes
// through CRoutesDialogHost. The restriction drawing state is the chart tools' (bearingToolState()
// .RestrictionState) and the restriction-delete mode is the chart input's DeleteMode 7.
//
// Window heights: 255 with no page shown; 419 while "More Options...", "Keyboard" or an "Info" page shows.
// Messages are modal boxes of the application (os::showMessageBox), in English.
//
// Thread safety: GUI thread only.
//
// Example:
//   TCRoutesDlg dialog(&host);
//   dialog.show();                      // FormShow: options, countries, passages, a fresh stop list
//   dialog.SetPosition(clicked);        // every chart click while shown
#pragma once

#include "chartprogram/links/CRoutesManager.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace orveld {

class OnScreenKeyboard;

class CRoutesDialogHost {
public:
    virtual ~CRoutesDialogHost() = default;
    virtual void LayoutPanels() = 0;
    // The main window's C-Routes tool button shown pressed or released.
    virtual void SetToolButtonDown(bool down) = 0;
    [[nodiscard]] virtual bool MainViewExists() const = 0;
    virtual bool MainViewCentre(GeoPoint* centre) const = 0;
    virtual bool GeoToScreen(GeoPoint position, QPoint* point) const = 0;
    // Centres the main view; true when the centre moved.
    virtual bool SetCentre(GeoPoint position) = 0;
    virtual void ReleaseFollowButtons() = 0;
    virtual void StartMovedChartCounter() = 0;
    // Own ship's position; both values 0 while none is known.
    [[nodiscard]] virtual GeoPoint OwnShip() const = 0;
    virtual void ReportOperatorActivity() = 0;
    // The draught setting in tenths of a metre.
    [[nodiscard]] virtual int DraughtSetting() const = 0;
    virtual void SetConsoleKeypadMode(int mode) = 0;
    virtual void RequestOverlayRedraw() = 0;
    // The program language's name ("norsk" selects the Norwegian keyboard).
    [[nodiscard]] virtual std::string ProgramLanguage() const = 0;
    // The route editor and the anti-grounding alerts window are hidden when shown.
    virtual void HideRouteEditorAndAlarmDialog() = 0;
    // Starts drawing a new route in the edited route buffer (EditedRoute()).
    virtual void RtDrawExecute() = 0;
    // Stores one waypoint of the route being drawn (its number is the chart input's EditPointCount,
    // raised by the caller) with the lane value (0.01 NM, 0 the route's default); false when refused.
    virtual bool InsertRouteWaypoint(GeoPoint position, int lane) = 0;
    // The route editor's grid shows the waypoints drawn so far.
    virtual void RefreshRouteEditor(int waypointCount) = 0;
    // Ends the drawing: the route editor stores the route and starts its route check.
    virtual void RtOkExecute() = 0;
};

// The "%2d %2d%s %3d %2d%s" short name of a position (whole degrees and minutes, hemispheres).
[[nodiscard]] std::string StopShortName(GeoPoint position);
// The stop list's text of a position: latitude, two blanks, longitude (" 59° 01.054' N  010° 45.000' E").
[[nodiscard]] std::string StopListText(GeoPoint position);
// The lane value of a created waypoint from the engine's lane width: metres x 0.054 rounded half to
// even, at least 1.
[[nodiscard]] int LaneValueOf(std::int32_t laneWidthMetres);

class TCRoutesDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 584;
    static constexpr int kHeightClosed = 255;
    static constexpr int kHeightOpen = 419;
    static constexpr int kMaxCreatedWaypoints = 499;
    // The longest route name a route keeps; a longer one is cut to it, and the navigator is told.
    static constexpr int kMaxRouteNameLength = 30;
    // A stop farther than this from the sea-lane network is joined to it by a long straight leg that may
    // cross land: the navigator is asked before such a route is created.
    static constexpr double kFarFromSeaLanesNm = 30.0;

    explicit TCRoutesDlg(CRoutesDialogHost* host = nullptr, QWidget* parent = nullptr);
    ~TCRoutesDlg() override;
    void setHost(CRoutesDialogHost* host) { m_host = host; }

    // ---- called by other parts -----------------------------------------------------------------------------
    void SetPosition(GeoPoint position);
    void AddRestriction(GeoPoint from, GeoPoint to);
    bool DeleteRestrictionAtCursor();
    void UpdateButtons();
    void FillStopsGrid();
    void UpdatePreview();
    Q_INVOKABLE void SpeedButtonKeyClick();
    [[nodiscard]] bool AddRestrictionDown() const;
    // A right click on the chart ended the restriction drawing or deleting: "Add" and "Del" released.
    void ReleaseRestrictionButtons();

    // ---- handlers ------------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    void ComboBoxToCountryChange();
    void ComboBoxToPortKeyDown(int key, const QString& text);
    void ComboBoxToPortSelect();
    void edLatChange();
    void ButtonAddWPClick();
    void ButtonSelUpClick();
    void ButtonSelDownClick();
    void ButtonSelDelClick();
    void SpdBtnSelInfoClick();
    void ButtonPortChartClick();
    void SpeedButtonMoreClick();
    void SpdBtnNewRestrictClick();
    void SpdBtnDelRestrictClick();
    void CheckBoxInshoreClick();
    void CheckBoxRiversClick();
    void CheckBoxDeepwaterClick();
    void CheckBoxDefaultDevClick();
    void CheckBoxIgnoreDraftClick();
    void CheckListBoxPassagesClick();
    void CheckListBoxPassagesClickCheck(int row);
    void ButtonGenerateClick();

    // ---- state, for the main window and the tests ----------------------------------------------------------
    [[nodiscard]] const std::vector<TCRoutesStop>& stops() const { return m_stops; }
    [[nodiscard]] const std::vector<TCRoutesPort>& ports() const { return m_ports; }
    [[nodiscard]] const std::vector<TCRoutesPassage>& passages() const { return m_passages; }
    [[nodiscard]] GeoPoint specifiedPosition() const { return m_specified; }
    // The depth state of a stop-list row: -1 no stop, 0 deep enough, 1 unknown or ignored, 2 too shallow.
    [[nodiscard]] int rowState(int row) const;
    [[nodiscard]] CRoutesManager* manager() const;

    // Controls, named as the form names them.
    QLabel* LabelRouteName = nullptr;
    QLineEdit* EditRouteName = nullptr;
    QGroupBox* GroupBoxAddStop = nullptr;
    QRadioButton* RadioButtonToCurrent = nullptr;
    QRadioButton* RadioButtonToSpecified = nullptr;
    QLineEdit* edLat = nullptr;
    QLineEdit* edLon = nullptr;
    QRadioButton* RadioButtonToPort = nullptr;
    QComboBox* ComboBoxToCountry = nullptr;
    QLabel* LabelToPort = nullptr;
    QComboBox* ComboBoxToPort = nullptr;
    QToolButton* SpeedButtonToPortInfo = nullptr;
    QPushButton* ButtonAddWP = nullptr;
    QTableWidget* StringGridStops = nullptr;
    QPushButton* ButtonSelUp = nullptr;
    QPushButton* ButtonSelDown = nullptr;
    QPushButton* ButtonSelDel = nullptr;
    QToolButton* SpdBtnSelInfo = nullptr;
    QLabel* PanelGenWait = nullptr;
    QLabel* LabelRestrictions = nullptr;
    QToolButton* SpdBtnNewRestrict = nullptr;
    QToolButton* SpdBtnDelRestrict = nullptr;
    QToolButton* SpeedButtonMore = nullptr;
    QToolButton* SpeedButtonKey = nullptr;
    QPushButton* ButtonGenerate = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QStackedWidget* PageControl = nullptr;
    QWidget* TabSheetInfo = nullptr;
    QWidget* TabSheetMore = nullptr;
    QWidget* TabSheetKey = nullptr;
    QGroupBox* GroupBoxDetails = nullptr;
    QLabel* LabelCountryValue = nullptr;
    QLabel* LabelDepthValue = nullptr;
    QLabel* LabelSizeValue = nullptr;
    QLabel* LabelWebValue = nullptr;
    QLabel* LabelEmailValue = nullptr;
    std::array<QLabel*, 6> FacilityLabels{};
    QPushButton* ButtonPortChart = nullptr;
    QLabel* LabelPassages = nullptr;
    QListWidget* CheckListBoxPassages = nullptr;
    QCheckBox* CheckBoxIgnoreDraft = nullptr;
    QCheckBox* CheckBoxRivers = nullptr;
    QCheckBox* CheckBoxDeepwater = nullptr;
    QCheckBox* CheckBoxInshore = nullptr;
    QCheckBox* CheckBoxDefaultDev = nullptr;
    OnScreenKeyboard* iKeyBoard1 = nullptr;
    OnScreenKeyboard* iKeyBoard2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setHeight(int height);
    // Presses one of the grouped speed buttons: the others are released without their handlers.
    void groupPressed(QToolButton* pressed);
    void clearPassageShape();
    void showPortDetails(const TCRoutesPortDetails& details);
    [[nodiscard]] int currentRow() const;
    [[nodiscard]] bool draughtTooDeep(double depth) const;
    void fillPassageList();
    void setSpecified(GeoPoint position);
    // False when a stop of the generated route lies farther than kFarFromSeaLanesNm from the sea lanes and
    // the navigator, told which and how far, does not want the route.
    [[nodiscard]] bool farStopsAccepted(const CRoutesManager& manager) const;

    CRoutesDialogHost* m_host = nullptr;
    std::vector<TCRoutesPort> m_ports;
    std::vector<TCRoutesPassage> m_passages;
    std::vector<TCRoutesStop> m_stops;
    std::vector<int> m_rowStates;
    int m_lastCountryIndex = -1;
    GeoPoint m_specified{};
    GeoPoint m_detailsPosition{};
    int m_previousSearchLength = 0;
    int m_lastPortIndex = -1;
    std::string m_searchText;
    int m_keyboardSelectionStart = 0;
    int m_keyboardSelectionLength = 0;
    bool m_updatingPassages = false;
};

}  // namespace orveld
