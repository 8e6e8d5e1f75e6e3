// The object properties dialog's logic (TQueryDlg) and its write-back (SaveObjectInfo): one user object
// picked on the chart (a past track at a point, a route at a waypoint, critical point or leg, a line or
// area, a symbol, a circle "ZONE", a rectangle "FIELD", a position line) or one point of the own ship's
// recent track in memory. It fills a caption, a read-only summary (ObjData: lengths, points, areas,
// bearings, depths), the name (Text), the free information text (ObjInfo) with the route information
// fields (From, To, Owner, Tag) and the picture link, and the waypoint warning; what the mariner changes
// is written back to the object database when the dialog hides, switches or changes the picture.
//
// It reads the selection state (the selected-object record of the object database, SelectedPointIndex,
// SelectedWaypointNumber, WaypointPicked, EditedRoute) that the caller fills before it shows the dialog.
//
// Information text: tag lines "{FR}", "{TO}", "{OW}", "{TG}", "{SW}", "{IM}" (value, CR LF) and then the
// free text; the route's first waypoint carries the first five, every object may carry {IM}. Picture
// links are taken only when they name an existing regular file; a picture that does not load is reported
// and unlinked. Names are cut to their fields.
//
// Thread safety: main thread only. One program-wide instance (queryDlgModel()).
//
// Example:
//   objectDatabase().records().selectedObject = record;     // the caller's pick
//   QueryDlgModel& q = queryDlgModel();
//   q.FormShow();
//   q.FormActivate(true);
//   q.ObjInfoChange("Pilot on board");
//   q.FormHide();                                             // SaveObjectInfo
#pragma once

#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orveld {

class QueryDlgModel {
public:
    QueryDlgModel();

    // ---- members ----------------------------------------------------------------------------------
    int PastTrackPoint = -1;
    bool Loading = false;
    bool Changed = false;
    bool WpInfoMode = false;
    long long ShownKey = -1;
    GeoPoint QueryPosition;
    std::uint32_t TimeBase = 0;
    int SavedCursorX = 0;
    int SavedCursorY = 0;
    bool cursorSaved = false;
    int SavedKeyMode = 0;
    std::string SavedLayout = "00000809";
    std::string RouteServiceId;
    std::string PictureLink;
    std::string AddPictureText = "Add Picture";
    std::string ShowPictureText = "Show Picture";

    // ---- controls -------------------------------------------------------------------------------------
    std::string caption;
    std::string Text;
    bool TextModified = false;
    bool TextEnabled = true;
    std::string ObjData;
    std::string ObjInfo;
    bool ObjInfoModified = false;
    bool ObjInfoEnabled = true;
    std::string edFR, edTO, edOW, edTG;
    bool pnRouteInfoVisible = false;
    std::string WpBtnCaption = "Route info";
    bool WpBtnVisible = false;
    bool ckWarning = false;
    bool ckWarningVisible = false;
    bool ckWarningEnabled = true;
    bool rbMinutes = true;
    bool rbNm = false;
    int seMinutes = 1;
    bool warningDetailsVisible = false;   // seMinutes, rbMinutes and rbNm
    bool ckFill = false;
    bool ckFillVisible = false;
    bool dtTimeVisible = false;
    int dtHour = 0;
    int dtMinute = 0;
    std::string FileBtnCaption = "Add Picture";
    std::string QueryBtnCaption = "Query chart";
    bool norwegianKeyboard = false;
    // The control that takes the focus: "Text", "ObjInfo" or "edFR" (empty: unchanged).
    std::string focusControl;
    bool visible = false;
    int width = 1100;
    int height = 207;

    // ---- handlers -----------------------------------------------------------------------------------------
    // Shows the dialog for the selection now filled (refills it when it is shown already: a caller that
    // changes the selection of a shown dialog saves it first with SaveObjectInfo).
    void Show();
    void FormShow();
    // Fills every control for the selection; `sender` false refills without moving the focus.
    void FormActivate(bool sender);
    void FormHide();
    void OKBtnClick();
    void QueryBtnClick();
    void FileBtnClick();
    void WpBtnClick(bool sender);
    // False for a height below 180 pixels.
    [[nodiscard]] bool FormCanResize(int newHeight) const;
    void ckWarningClick(bool checked);
    void rbMinutesClick();
    void rbNmClick();
    void seMinutesChange(int value);
    void ckFillClick(bool checked);
    void dtTimeChange(int hour, int minute);
    void TextChange(const std::string& text);
    void ObjInfoChange(const std::string& text);
    // edFRChange ... edTGChange: 0 From, 1 To, 2 Owner, 3 Tag.
    void RouteInfoChange(int field, const std::string& text);
    // The picture window's remove button (after its Yes).
    void RemovePictureLink();

    // Writes back what changed.
    void SaveObjectInfo();

    // The window: the open dialog for a picture file ("" when none was chosen), a repaint, hiding.
    std::function<std::string()> choosePictureFile;
    std::function<void()> changed;
    std::function<void()> showWindow;
    std::function<void()> hide;

    // The dialog's object kind now (the selected record's kind).
    [[nodiscard]] int Kind() const;

private:
    void fillObject(bool sender);
    void fillPastTrackPoint();
    void fillInfoText(long long key);
    void layout(bool sender);
    void reloadRoute();
    [[nodiscard]] UserObjectRecord& selected() const;
    [[nodiscard]] int infoSequence() const;
    void notify();
};

// The tagged lines of an information text.
struct InfoTags {
    std::string from, to, owner, tag, serviceRouteId, picture;
    bool any = false;
    std::string freeText;   // the text behind the last tag line found
};
// Parses the tags in the order FR, TO, OW, TG, SW, IM (only IM unless `routeFirstPoint`).
[[nodiscard]] InfoTags ParseInfoTags(const std::string& text, bool routeFirstPoint);
// Composes an information text: the non-empty tags (only IM unless `routeFirstPoint`), then the first
// 4799 characters of the free text.
[[nodiscard]] std::string ComposeInfoText(const InfoTags& tags, bool routeFirstPoint);
// The older picture link form "<path>" at the start of a text: the path, and the text without every
// "<path>"; nullopt when the text has none.
[[nodiscard]] std::optional<std::string> OldPictureLink(std::string& text);
// A picture link names an existing regular file (after the program's path mapping).
[[nodiscard]] bool PictureFileExists(const std::string& link);
// "Scale 1:N" (any first letter) at the start of a text: N when 1000 <= N <= 500000.
[[nodiscard]] std::optional<std::int32_t> ScaleFromInfoText(const std::string& text);
// "@N" names: N (leading blanks skipped, up to the first non-digit).
[[nodiscard]] std::optional<std::int64_t> LengthFromAtName(const std::string& name);

[[nodiscard]] QueryDlgModel& queryDlgModel();
void resetQueryDlgModelForTesting();

}  // namespace orveld
