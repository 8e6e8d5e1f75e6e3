// TCM93Inspector, "Chart Object Inspector": the picked chart objects (a byte array of ChartObjectRef records,
// DangerRecords.h) with what the engine's ObjectInspector tells about each, one branch per object with its
// label/value pairs. Selecting an object puts its position in the caption and highlights it on the main chart
// view (unless the window that filled the inspector highlighted it itself: the pending-click mark).
//
// Thread safety: main (GUI) thread.
//
// Example:
//   inspector->SetInfo(refsVariant);   // from the chart pick
//   inspector->show();
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <string>

#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"

class QTreeWidget;

namespace orveld {

class TCM93Inspector : public QDialog {
    Q_OBJECT
public:
    explicit TCM93Inspector(QWidget* parent = nullptr);

    // Fills the list with the objects of a VT_ARRAY|VT_UI1 of 20-byte references and selects the first; the
    // pending-click mark keeps the caller's highlight. False when no object could be described.
    bool SetInfo(const com::Variant& objects);
    // An object of the list was selected (its id as braced GUID text).
    void XObjectInspector1SelectObject(const std::string& objectGuid);
    // "Selected object at  " (points and unknown) or "Selected object center at  " (lines and areas), latitude,
    // three blanks, longitude.
    [[nodiscard]] static std::string SelectionCaption(GeoPoint position, std::uint32_t kind);

    // The main view's position of an object (1 found); tests replace it.
    std::function<int(const std::string& guid, GeoPoint* position, std::uint32_t* kind)> objectMetrics;
    // The main view's highlight (empty id: cleared); tests replace it.
    std::function<void(const std::string& guid)> highlight;

    QTreeWidget* XObjectInspector1 = nullptr;
    bool pendingClick = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The object this window highlighted last (empty after a fill or hiding).
    std::string highlightedGuid;
};

}  // namespace orveld
