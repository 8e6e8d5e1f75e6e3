/*
 * Lists picked chart objects as a two-level tree and keeps the main chart view's highlight in step
 * with the row the operator stands on. SetInfo builds the tree and selects the first object; the
 * tree's signals carry that and later selections into XObjectInspector1SelectObject, where caption
 * and highlight change. pendingClick holds back the highlight for the selection made by the fill,
 * and highlightedGuid remembers what this window highlighted, so that a click does not repeat it.
 * Hiding the window takes the highlight away again.
 */
#include "chartprogram/catalogue/TCM93Inspector.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "chartprogram/catalogue/WindowPlacement.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/DangerRecords.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "platform/chartengine/ObjectInspector.h"
#include "platform/com/Guid.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

namespace {

// Set on the top-level items alone. Attribute rows carry no id, so the handlers climb to the
// topmost parent before they read it.
constexpr int kGuidRole = Qt::UserRole + 1;

}  // namespace

TCM93Inspector::TCM93Inspector(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CM93Inspector"));
    setWindowTitle(QStringLiteral("Chart Object Inspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    XObjectInspector1 = new QTreeWidget(this);
    XObjectInspector1->setObjectName(QStringLiteral("XObjectInspector1"));
    XObjectInspector1->setColumnCount(2);
    XObjectInspector1->setHeaderLabels({QStringLiteral("Object / attribute"), QStringLiteral("Value")});
    XObjectInspector1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(XObjectInspector1);
    resize(520, 360);
    // Without a main view the answer is 0, which the selection treats as not found.
    objectMetrics = [](const std::string& guid, GeoPoint* position, std::uint32_t* kind) {
        const MapView* view = MainChartView();
        return view ? view->GetObjectMetrics(guid.c_str(), position, kind) : 0;
    };
    highlight = [](const std::string& guid) {
        if (MapView* view = MainChartView()) (void)view->HighlightObject(guid, 0);
    };
    // The current item can be null, for instance when the list is emptied; the loop and the test
    // below then do nothing.
    connect(XObjectInspector1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        while (item && item->parent()) item = item->parent();
        if (item) XObjectInspector1SelectObject(item->data(0, kGuidRole).toString().toStdString());
    });
    // The first object is selected as the list fills, without a highlight; a click on it must still choose
    // it (for the manual-update window too), though the selection does not change.
    connect(XObjectInspector1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        while (item && item->parent()) item = item->parent();
        if (!item) return;
        const std::string guid = item->data(0, kGuidRole).toString().toStdString();
        // A click that moved the selection has already come through currentItemChanged and set
        // highlightedGuid, so the object is not highlighted twice.
        if (guid != highlightedGuid) XObjectInspector1SelectObject(guid);
    });
}

bool TCM93Inspector::SetInfo(const com::Variant& objects)
{
    XObjectInspector1->clear();
    highlightedGuid.clear();
    const com::ByteArray* bytes = objects.array();
    if (bytes == nullptr) return false;
    const chartengine::ObjectInspector inspector;
    QTreeWidgetItem* first = nullptr;
    for (const ChartObjectRef& ref : ChartObjectRefsFromBytes(*bytes)) {
        // A reference whose database is not available, or whose object the engine cannot describe,
        // is passed over and the others are still listed.
        const chartengine::ChartDatabasePtr db = ChartDatabaseFromHandle(ref.Database);
        if (!db) continue;
        const std::string guid = com::Guid::fromBytes(ref.ObjectId.data()).toString();
        std::string text;
        if (inspector.GetDescription(*db, guid, text) != com::S_OK) continue;
        const auto pairs = chartengine::ObjectInspector::SplitDescription(text);
        if (pairs.empty()) continue;
        // The first pair's value titles the object and the other pairs become its children:
        // ("Object", "Buoy"), ("Colour", "red") gives a row "Buoy" with one child "Colour | red".
        auto* item = new QTreeWidgetItem(XObjectInspector1, {QString::fromLocal8Bit(pairs.front().second.c_str()), QString::fromStdString(db->Name())});
        item->setData(0, kGuidRole, QString::fromStdString(guid));
        for (std::size_t i = 1; i < pairs.size(); ++i)
            new QTreeWidgetItem(item, {QString::fromLocal8Bit(pairs[i].first.c_str()), QString::fromLocal8Bit(pairs[i].second.c_str())});
        if (!first) first = item;
    }
    if (!first) return false;
    first->setExpanded(true);
    // Has to be set before setCurrentItem, because the signal runs XObjectInspector1SelectObject
    // inside that call.
    pendingClick = true;   // the caller highlighted the pick itself
    XObjectInspector1->setCurrentItem(first);
    return true;
}

std::string TCM93Inspector::SelectionCaption(GeoPoint position, std::uint32_t kind)
{
    char lat[16];
    char lon[16];
    FormatLatLon(engineToRecordUnits(position.y), lat, false);
    FormatLatLon(engineToRecordUnits(position.x), lon, true);
    return std::string(kind == 2 || kind == 3 ? "Selected object center at  " : "Selected object at  ") + lat + "   " + lon;
}

void TCM93Inspector::XObjectInspector1SelectObject(const std::string& objectGuid)
{
    GeoPoint position{};
    std::uint32_t kind = 0;
    // An object that is not found leaves the previous caption in place.
    if (objectMetrics && objectMetrics(objectGuid, &position, &kind) == 1)
        setWindowTitle(QString::fromLatin1(SelectionCaption(position, kind).c_str()));
    if (!pendingClick && highlight) {
        highlight(objectGuid);
        highlightedGuid = objectGuid;
    }
    // The mark serves one selection and is dropped even if no highlight function is set; otherwise
    // the operator's next choice would not be highlighted.
    pendingClick = false;
    presentationHost().RequestChartRedraw();
}

void TCM93Inspector::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    catalogue::PlaceAtBottomLeft(*this);
    // Above the manual-update window when it shows.
    if (QWidget* mu = catalogue::ProgramWindow("TFormMU"); mu && mu->isVisible()) move(x(), y() - mu->height());
}

void TCM93Inspector::hideEvent(QHideEvent* event)
{
    if (highlight) highlight("");
    // Forgetting the id lets a click on the same object highlight it again after the window
    // returns.
    highlightedGuid.clear();
    presentationHost().RequestChartRedraw();
    QDialog::hideEvent(event);
}

void TCM93Inspector::keyPressEvent(QKeyEvent* event)
{
    PresentationHost& host = presentationHost();
    host.ReportOperatorActivity(0);
    // While the monitor shows another video input, a key brings the chart picture back and does
    // nothing else; even Escape does not hide the window then.
    if (host.MonitorVideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    host.FormKeyDown(event->key(), static_cast<int>(event->modifiers()));
}

}  // namespace orveld
