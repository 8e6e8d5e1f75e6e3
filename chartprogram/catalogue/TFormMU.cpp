#include "chartprogram/catalogue/TFormMU.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QShowEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "chartprogram/catalogue/ManualUpdateManager.h"
#include "chartprogram/catalogue/TMUTreeItem.h"
#include "chartprogram/catalogue/cRow.h"
#include "chartprogram/catalogue/cTable.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"

namespace orveld::catalogue {

namespace {

TFormMU*& formSlot()
{
    static TFormMU* form = nullptr;
    return form;
}

constexpr std::int32_t kBias = 95;   // deg2nrm(8e-6)

std::string formatCoordinate(std::int32_t value, char positive, char negative)
{
    const auto u = static_cast<std::int64_t>(nrm2deg(value) * 600000.0);
    const std::int64_t a = u < 0 ? -u : u;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%3d\u00b0 %02d.%03d' %c", static_cast<int>(a / 600000), static_cast<int>((a % 600000) / 10000),
                  static_cast<int>((a % 10000) / 10), u < 0 ? negative : positive);
    return buffer;
}

// Characters of a coordinate text counted from 1; a digit group with a blank reads as its digits.
std::optional<int> numberAt(const QString& t, int from, int to)
{
    int v = 0;
    bool any = false;
    for (int i = from; i <= to; ++i) {
        const QChar c = t.at(i - 1);
        if (c == u' ') continue;
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        any = true;
    }
    if (!any) return 0;
    return v;
}

std::int32_t parseCoordinate(const std::string& text, bool latitude)
{
    const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (t.size() < 14) return 0;
    if (t.at(2) == u' ' || t.at(6) == u' ') return 0;
    const QChar h = t.at(13);
    const char plus = latitude ? 'N' : 'E', minus = latitude ? 'S' : 'W';
    if (h != QChar(plus) && h != QChar(minus)) return 0;
    const auto degrees = numberAt(t, latitude ? 2 : 1, 3);
    const auto minutes = numberAt(t, 6, 7);
    const auto thousandths = numberAt(t, 9, 11);
    if (!degrees || !minutes || !thousandths) return 0;
    const int limit = latitude ? 90 : 180;
    if (*degrees > limit || *minutes >= 60) return 0;
    // Nothing beyond the pole or the antimeridian, also not by a fraction of a minute.
    if (*degrees == limit && (*minutes > 0 || *thousandths > 0)) return 0;
    const double value = *degrees + *minutes / 60.0 + *thousandths / 60000.0;
    if (!latitude && *degrees == 180) return deg2nrm(-180.0);
    return deg2nrm(h == QChar(minus) ? -(value + 8e-6) : value + 8e-6);
}

}  // namespace

TFormMU* ManualUpdateForm() { return formSlot(); }
void SetManualUpdateForm(TFormMU* form) { formSlot() = form; }

std::string FormatLatitude(std::int32_t value) { return formatCoordinate(value, 'N', 'S'); }
std::string FormatLongitude(std::int32_t value) { return formatCoordinate(value, 'E', 'W'); }
std::int32_t ParseLatitude(const std::string& text) { return parseCoordinate(text, true); }
std::int32_t ParseLongitude(const std::string& text) { return parseCoordinate(text, false); }

bool IsEmptyPoint(GeoPoint p) { return (p.x == 0 && p.y == 0) || (p.x == kBias && p.y == kBias); }

void RemoveEmptyPoints(std::vector<GeoPoint>& points) { std::erase_if(points, IsEmptyPoint); }

// --- TFormMUMessage -------------------------------------------------------------------------------------------------

TFormMUMessage::TFormMUMessage(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("FormMUMessage");
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName("LabelMessage");
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label, 1);
    auto* row = new QHBoxLayout;
    m_yes = new QPushButton("Yes", this);
    m_ok = new QPushButton("Ok", this);
    m_no = new QPushButton("No", this);
    row->addStretch();
    for (QPushButton* b : {m_yes, m_ok, m_no}) row->addWidget(b);
    row->addStretch();
    layout->addLayout(row);
    connect(m_yes, &QPushButton::clicked, this, [this] { done(6); });
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(7); });
}

void TFormMUMessage::SetMessage(const QString& text, int kind)
{
    m_label->setText(text);
    m_yes->setVisible(kind == 2);
    m_no->setVisible(kind == 2);
    m_ok->setVisible(kind == 0);
}

QString TFormMUMessage::Text() const { return m_label->text(); }

// --- TFormMUModifiedBy ----------------------------------------------------------------------------------------------

TFormMUModifiedBy::TFormMUModifiedBy(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("FormMUModifiedBy");
    setWindowTitle("Modified By");
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName("PanelControls");
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel("Modified By", panel));
    m_list = new QComboBox(panel);
    m_list->setObjectName("m_list");
    m_list->setEditable(true);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton("OK", panel);
    ok->setObjectName("m_ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", panel);
    cancel->setObjectName("m_cancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    outer->addStretch();
    outer->addWidget(panel, 0, Qt::AlignCenter);
    outer->addStretch();
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Accept()) done(1);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    LoadRespondents();
}

void TFormMUModifiedBy::showEvent(QShowEvent* event)
{
    LoadRespondents();
    QDialog::showEvent(event);
}

void TFormMUModifiedBy::LoadRespondents()
{
    RespondentName.clear();
    m_list->clear();
    const auto& reg = os::Registry::user();
    const std::string last = reg.readString(kRespondentKey, "");
    int selected = -1;
    for (const std::string& name : reg.valueNames(kRespondentKey)) {
        if (name.empty()) continue;
        if (name == last) selected = m_list->count();
        m_list->addItem(QString::fromStdString(name));
    }
    m_list->setCurrentIndex(selected);
}

QStringList TFormMUModifiedBy::Names() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->itemText(i);
    return out;
}

bool TFormMUModifiedBy::Accept()
{
    QString name = m_list->currentText();
    if (name.isEmpty() && m_list->currentIndex() >= 0) name = m_list->itemText(m_list->currentIndex());
    // A name is a registry value name and a history text: control characters have no place in it.
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    name = name.trimmed();
    if (name.isEmpty()) {
        if (OnMessage) OnMessage("Name is Mandatory Attribute");
        return false;
    }
    RespondentName = name.toStdString();
    auto& reg = os::Registry::user();
    reg.createKey(kRespondentKey);
    // More than 20 values (the default value among them): the oldest name goes.
    const auto names = reg.valueNames(kRespondentKey);
    if (names.size() > 20) {
        int position = 0;
        for (const std::string& n : names) {
            if (n.empty()) continue;
            if (++position == 1) {
                reg.deleteValue(kRespondentKey, n);
                break;
            }
        }
    }
    reg.deleteValue(kRespondentKey, RespondentName);
    reg.writeString(kRespondentKey, RespondentName, "");
    reg.writeString(kRespondentKey, "", RespondentName);
    return true;
}

// --- TFormMU --------------------------------------------------------------------------------------------------------

TFormMU::TFormMU(MapManager* chartManager, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint),
      m_manager(std::make_unique<ManualUpdateManager>(chartManager))
{
    setObjectName("FormMU");
    setWindowTitle("Manual Update");
    m_message = new TFormMUMessage(this);
    m_modifiedBy = new TFormMUModifiedBy(this);
    buildLayout();
    SetManualUpdateManager(m_manager.get());
}

TFormMU::~TFormMU()
{
    if (ManualUpdateForm() == this) SetManualUpdateForm(nullptr);
    MetricsPointsList.clear();
}

void TFormMU::buildLayout()
{
    auto* top = new QHBoxLayout(this);
    PanelMUHistory = new QWidget(this);
    PanelMUHistory->setObjectName("PanelMUHistory");
    auto* left = new QVBoxLayout(PanelMUHistory);
    ComboMUDatabase = new QComboBox(PanelMUHistory);
    ComboMUDatabase->setObjectName("ComboMUDatabase");
    TreeUpdateHistory = new QTreeWidget(PanelMUHistory);
    TreeUpdateHistory->setObjectName("TreeUpdateHistory");
    TreeUpdateHistory->setHeaderHidden(true);
    auto* buttons = new QHBoxLayout;
    BtnMUHighlight = new QPushButton("Highlight", PanelMUHistory);
    BtnMUReject = new QPushButton("Reject", PanelMUHistory);
    buttons->addWidget(BtnMUHighlight);
    buttons->addWidget(BtnMUReject);
    left->addWidget(ComboMUDatabase);
    left->addWidget(TreeUpdateHistory, 1);
    left->addLayout(buttons);
    top->addWidget(PanelMUHistory, 1);

    PagesMURight = new QStackedWidget(this);
    PagesMURight->setObjectName("PagesMURight");
    top->addWidget(PagesMURight, 1);

    // Page 0: Initial.
    auto* initial = new QWidget;
    initial->setObjectName("TabMUInitial");
    auto* il = new QVBoxLayout(initial);
    auto* ib = new QHBoxLayout;
    auto* addNew = new QPushButton("Add New");
    auto* attributes = new QPushButton("Modify Attributes");
    auto* metrics = new QPushButton("Modify Metrics");
    auto* del = new QPushButton("Delete Object");
    for (QPushButton* b : {addNew, attributes, metrics, del}) ib->addWidget(b);
    MemoMUHistory = new QPlainTextEdit;
    MemoMUHistory->setObjectName("MemoMUHistory");
    MemoMUHistory->setReadOnly(true);
    il->addLayout(ib);
    il->addWidget(MemoMUHistory, 1);
    PagesMURight->addWidget(initial);

    // Page 1: Attributes.
    auto* attr = new QWidget;
    attr->setObjectName("TabMUAttributes");
    auto* al = new QVBoxLayout(attr);
    auto* ah = new QHBoxLayout;
    ah->addWidget(new QLabel("Modify Attributes"));
    auto* attrSave = new QPushButton("Save");
    auto* attrCancel = new QPushButton("Cancel");
    ah->addStretch();
    ah->addWidget(attrSave);
    ah->addWidget(attrCancel);
    ListMUAttributes = new QListWidget;
    ListMUAttributes->setObjectName("ListMUAttributes");
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel("Value"));
    EditMUAttrValue = new QLineEdit;
    EditMUAttrValue->setObjectName("EditMUAttrValue");
    valueRow->addWidget(EditMUAttrValue, 1);
    al->addLayout(ah);
    al->addWidget(ListMUAttributes, 1);
    al->addLayout(valueRow);
    PagesMURight->addWidget(attr);

    // Page 2: Metrics.
    auto* met = new QWidget;
    met->setObjectName("TabMUMetrics");
    auto* ml = new QVBoxLayout(met);
    auto* mh = new QHBoxLayout;
    mh->addWidget(new QLabel("Modify Metrics"));
    BtnMUMetricsSave = new QPushButton("Save");
    auto* metCancel = new QPushButton("Cancel");
    mh->addStretch();
    mh->addWidget(BtnMUMetricsSave);
    mh->addWidget(metCancel);
    GridMUMetrics = new QTableWidget(0, 3);
    GridMUMetrics->setObjectName("GridMUMetrics");
    GridMUMetrics->setHorizontalHeaderLabels({"Point", "Lat", "Lon"});
    GridMUMetrics->verticalHeader()->hide();
    GridMUMetrics->horizontalHeader()->setStretchLastSection(true);
    ml->addLayout(mh);
    ml->addWidget(GridMUMetrics, 1);
    PagesMURight->addWidget(met);

    // Page 3: Add.
    auto* add = new QWidget;
    add->setObjectName("TabMUAdd");
    auto* dl = new QVBoxLayout(add);
    auto* dh = new QHBoxLayout;
    dh->addWidget(new QLabel("Add New Object"));
    RadioMUAddPoint = new QRadioButton("Point");
    RadioMUAddLine = new QRadioButton("Line");
    RadioMUAddArea = new QRadioButton("Area");
    BtnMUAddOk = new QPushButton("Continue");
    auto* addCancel = new QPushButton("Cancel");
    for (QWidget* w : std::initializer_list<QWidget*>{RadioMUAddPoint, RadioMUAddLine, RadioMUAddArea, BtnMUAddOk, addCancel}) dh->addWidget(w);
    TreeObjectTypes = new QTreeWidget;
    TreeObjectTypes->setObjectName("TreeObjectTypes");
    TreeObjectTypes->setHeaderHidden(true);
    CheckMUFromNotice = new QCheckBox("From Notice to Mariners");
    auto* fh = new QHBoxLayout;
    fh->addWidget(new QLabel("Search:"));
    EditMUAddFind = new QLineEdit;
    EditMUAddFind->setObjectName("EditMUAddFind");
    auto* find = new QPushButton("Find");
    fh->addWidget(EditMUAddFind, 1);
    fh->addWidget(find);
    dl->addLayout(dh);
    dl->addWidget(TreeObjectTypes, 1);
    dl->addWidget(CheckMUFromNotice);
    dl->addLayout(fh);
    PagesMURight->addWidget(add);

    // Pages 4 and 5: notice source and list values (their content is built with the notice and list editors).
    auto* mariner = new QWidget;
    mariner->setObjectName("TabMUFromMariner");
    (new QVBoxLayout(mariner))->addWidget(new QLabel("Add new Object from Notice to Mariners"));
    PagesMURight->addWidget(mariner);
    auto* multi = new QWidget;
    multi->setObjectName("TabMUMultiAttr");
    (new QVBoxLayout(multi))->addWidget(new QLabel("Edit Attribute"));
    PagesMURight->addWidget(multi);

    const auto disabled = [this](auto&& f) {
        return [this, f] {
            if (!m_manager) return;
            setEnabled(false);
            f();
            setEnabled(true);
        };
    };
    connect(ComboMUDatabase, qOverload<int>(&QComboBox::activated), this, disabled([this] { m_manager->RefreshHistory(); }));
    connect(TreeUpdateHistory, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_building || !m_manager) return;
        setEnabled(false);
        m_manager->ShowSelectedUpdate();
        setEnabled(true);
        if (RequestRedraw) RequestRedraw();
    });
    connect(BtnMUHighlight, &QPushButton::clicked, this, [this] {
        if (!m_manager) return;
        m_manager->HighlightSelected();
        if (RequestRedraw) RequestRedraw();
    });
    connect(BtnMUReject, &QPushButton::clicked, this, disabled([this] { m_manager->RejectSelected(); }));
    connect(addNew, &QPushButton::clicked, this, [this] { BtnMUAddNewClick(); });
    connect(attributes, &QPushButton::clicked, this, [this] {
        if (m_manager) m_manager->BeginModifyAttributes();
    });
    connect(metrics, &QPushButton::clicked, this, [this] {
        if (m_manager) m_manager->BeginModifyMetrics();
    });
    connect(del, &QPushButton::clicked, this, disabled([this] { m_manager->DeleteSelectedObject(); }));
    connect(attrSave, &QPushButton::clicked, this, [this] { BtnMUAttrSaveClick(); });
    connect(attrCancel, &QPushButton::clicked, this, [this] {
        if (m_manager) m_manager->CancelAttributes();
    });
    connect(ListMUAttributes, &QListWidget::currentRowChanged, this, [this] { ListMUAttributesClick(); });
    connect(BtnMUMetricsSave, &QPushButton::clicked, this, [this] { BtnMUMetricsSaveClick(); });
    connect(metCancel, &QPushButton::clicked, this, [this] {
        if (m_manager) m_manager->CancelMetrics();
    });
    connect(GridMUMetrics, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_building) return;
        m_pendingRow = row + 1;
        m_pendingColumn = column;
        CommitPendingEdit(0, 0);
    });
    connect(BtnMUAddOk, &QPushButton::clicked, this, [this] { BtnMUAddOkClick(); });
    connect(addCancel, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(TreeObjectTypes, &QTreeWidget::currentItemChanged, this, [this] { TreeObjectTypesChange(); });
    connect(find, &QPushButton::clicked, this, [this] { BtnMUAddFindClick(); });
    connect(EditMUAddFind, &QLineEdit::returnPressed, this, [this] { BtnMUAddFindClick(); });
}

void TFormMU::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TFormMU::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    FormHide();
}

void TFormMU::FormShow()
{
    if (!m_manager) return;
    if (OnShown) OnShown();
    setEnabled(false);
    ShowPage(0);
    m_manager->AttachControls(this, m_catalogueFile);
    m_manager->FillDataSets();
    SetValueEditor(1);
    setEnabled(true);
}

void TFormMU::FormHide()
{
    if (OnHidden) OnHidden();
}

void TFormMU::ShowPage(int page)
{
    if (page < 0 || page > 5) return;
    EnableHistoryPanel(page == 0);
    PagesMURight->setCurrentIndex(page);
    if (page == 2) {
        LayoutMetricsGrid();
        m_pendingRow = m_pendingColumn = 0;
    }
    if (page == 1 && m_manager) {
        // The attributes of the edited object by their dictionary names (the update attributes stay hidden).
        m_attributeRow = -1;
        m_attributeCodes.clear();
        ListMUAttributes->clear();
        const auto& dict = chartengine::S57Dictionary::instance();
        for (const std::int32_t code : m_manager->EditableAttributeCodes()) {
            std::string name;
            if (dict.GetAttributeName(code, name) != com::S_OK) continue;
            m_attributeCodes.push_back(code);
            ListMUAttributes->addItem(QString::fromStdString(name));
        }
        SetValueEditor(0);
        if (ListMUAttributes->count() > 0) ListMUAttributes->setCurrentRow(0);
    }
}

int TFormMU::CurrentPage() const { return PagesMURight->currentIndex(); }

void TFormMU::EnableHistoryPanel(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{PanelMUHistory, TreeUpdateHistory, BtnMUHighlight, BtnMUReject, ComboMUDatabase})
        w->setEnabled(enabled);
    if (enabled && m_manager && !m_building) m_manager->ShowSelectedUpdate();
}

void TFormMU::SetValueEditor(int mode)
{
    if (mode < 0 || mode > 3) return;
    EditMUAttrValue->setEnabled(mode != 1);
    NumericValue = mode == 3;
}

// --- grid -----------------------------------------------------------------------------------------------------------

void TFormMU::writeGridRow(int row)
{
    const GeoPoint p = MetricsPointsList[static_cast<std::size_t>(row - 1)];
    GridMUMetrics->setItem(row - 1, 0, new QTableWidgetItem(QString::number(row)));
    GridMUMetrics->setItem(row - 1, 1, new QTableWidgetItem(QString::fromStdString(FormatLatitude(p.y))));
    GridMUMetrics->setItem(row - 1, 2, new QTableWidgetItem(QString::fromStdString(FormatLongitude(p.x))));
}

void TFormMU::LayoutMetricsGrid()
{
    m_building = true;
    const int n = static_cast<int>(MetricsPointsList.size());
    GridMUMetrics->setRowCount(n + 1);
    for (int r = 1; r <= n; ++r) writeGridRow(r);
    GridMUMetrics->setItem(n, 0, new QTableWidgetItem("*"));
    GridMUMetrics->setItem(n, 1, new QTableWidgetItem(QString()));
    GridMUMetrics->setItem(n, 2, new QTableWidgetItem(QString()));
    m_building = false;
}

void TFormMU::FillMetricsGrid()
{
    std::size_t kept = 0;
    for (const GeoPoint& p : MetricsPointsList) kept += IsEmptyPoint(p) ? 0 : 1;
    const std::size_t needed = GeometryKindIndex == 2 ? 3 : GeometryKindIndex == 1 ? 2 : 1;
    BtnMUMetricsSave->setEnabled(kept >= needed);
    LayoutMetricsGrid();
}

bool TFormMU::IsRowComplete(int row) const
{
    if (row == 0) return true;
    if (row < 1 || row > static_cast<int>(MetricsPointsList.size())) return false;
    const QTableWidgetItem* lat = GridMUMetrics->item(row - 1, 1);
    const QTableWidgetItem* lon = GridMUMetrics->item(row - 1, 2);
    return lat && lon && !lat->text().isEmpty() && !lon->text().isEmpty();
}

void TFormMU::CommitPendingEdit(int column, int row)
{
    if (m_pendingRow < 1 || m_pendingRow > static_cast<int>(MetricsPointsList.size())) return;
    if (column == m_pendingColumn && row == m_pendingRow) return;
    QTableWidgetItem* cell = GridMUMetrics->item(m_pendingRow - 1, m_pendingColumn);
    if (!cell || (m_pendingColumn != 1 && m_pendingColumn != 2)) return;
    const std::string text = cell->text().toStdString();
    GeoPoint& p = MetricsPointsList[static_cast<std::size_t>(m_pendingRow - 1)];
    const bool latitude = m_pendingColumn == 1;
    const std::int32_t v = latitude ? ParseLatitude(text) : ParseLongitude(text);
    m_building = true;
    if (v != 0 && v != kBias) {
        (latitude ? p.y : p.x) = v;
        cell->setText(QString::fromStdString(latitude ? FormatLatitude(v) : FormatLongitude(v)));
    } else {
        // A refused entry shows the stored value again.
        cell->setText(QString::fromStdString(latitude ? FormatLatitude(p.y) : FormatLongitude(p.x)));
    }
    m_building = false;
}

void TFormMU::SelectRow(int row)
{
    CommitPendingEdit(0, 0);
    if (row >= 1 && row <= GridMUMetrics->rowCount()) GridMUMetrics->selectRow(row - 1);
    m_pendingRow = m_pendingColumn = 0;
}

void TFormMU::AppendPoint(GeoPoint p)
{
    if (GeometryKindIndex == 0 || !IsRowComplete(m_pendingRow)) return;
    MetricsPointsList.push_back(p);
    FillMetricsGrid();
}

void TFormMU::InsertPoint(int row, GeoPoint p)
{
    if (GeometryKindIndex == 0 || row < 1 || row > static_cast<int>(MetricsPointsList.size()) || !IsRowComplete(m_pendingRow)) return;
    MetricsPointsList.insert(MetricsPointsList.begin() + (row - 1), p);
    FillMetricsGrid();
}

void TFormMU::DeletePoint(int row)
{
    const auto n = static_cast<int>(MetricsPointsList.size());
    if (GeometryKindIndex == 0 || (GeometryKindIndex == 1 && n == 2) || (GeometryKindIndex == 2 && n == 3) || n <= 1 || row < 1 || row > n) return;
    MetricsPointsList.erase(MetricsPointsList.begin() + (row - 1));
    FillMetricsGrid();
    SelectRow(std::max(1, row - 1));
}

bool TFormMU::TakeChartPosition(GeoPoint position)
{
    if (!isVisible() || CurrentPage() != 2 || MetricsPointsList.empty()) return false;
    const auto n = static_cast<int>(MetricsPointsList.size());
    int r = GridMUMetrics->currentRow() + 1;
    if (r < 1) r = 1;
    if (r > n) return false;
    MetricsPointsList[static_cast<std::size_t>(r - 1)] = position;
    FillMetricsGrid();
    if (r == n && GeometryKindIndex != 0) {
        MetricsPointsList.push_back(GeoPoint{});
        FillMetricsGrid();
    }
    if (r < static_cast<int>(MetricsPointsList.size())) GridMUMetrics->selectRow(r);
    return true;
}

// --- events ---------------------------------------------------------------------------------------------------------

void TFormMU::BtnMUAddNewClick()
{
    if (!m_manager) return;
    m_building = true;
    TreeObjectTypes->clear();
    std::vector<std::unique_ptr<TMUTreeItem>> items;
    m_manager->Catalogue().BuildTree(&items, nullptr, nullptr);
    std::function<void(QTreeWidgetItem*, const std::vector<std::unique_ptr<TMUTreeItem>>&)> add =
        [&](QTreeWidgetItem* parent, const std::vector<std::unique_ptr<TMUTreeItem>>& list) {
            for (const auto& item : list) {
                const QString text = QString::fromStdString(item->name.str());
                if (text.isEmpty() || text.compare("Mariner's Objects", Qt::CaseInsensitive) == 0) continue;
                auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeObjectTypes, {text});
                QString acronym, primitives;
                if (item->table && item->kind == 2) {
                    cRow row(item->table);
                    if (row.First()) {
                        acronym = QString::fromStdString(row.GetAsText(row.ColumnIndex("Value1")).str());
                        primitives = QString::fromStdString(row.GetAsText(row.ColumnIndex("Value3")).str());
                    }
                }
                node->setData(0, Qt::UserRole, acronym);
                node->setData(0, Qt::UserRole + 1, primitives);
                add(node, item->children);
            }
        };
    add(nullptr, items);
    TreeObjectTypes->expandAll();
    m_building = false;
    for (QRadioButton* r : {RadioMUAddPoint, RadioMUAddLine, RadioMUAddArea}) r->setEnabled(false);
    BtnMUAddOk->setEnabled(false);
    ShowPage(3);
}

void TFormMU::TreeObjectTypesChange()
{
    if (m_building) return;
    for (QRadioButton* r : {RadioMUAddPoint, RadioMUAddLine, RadioMUAddArea}) r->setEnabled(false);
    BtnMUAddOk->setEnabled(false);
    m_classAcronym.clear();
    const QTreeWidgetItem* node = TreeObjectTypes->currentItem();
    if (!node || node->data(0, Qt::UserRole).toString().isEmpty()) return;
    if (chartengine::S57Dictionary::instance().classCode(node->data(0, Qt::UserRole).toString().toStdString()) < 0) {
        ShowMessage("Couldn't find Acronym in Database Dictionary");
        return;
    }
    m_classAcronym = node->data(0, Qt::UserRole).toString().toStdString();
    const QString letters = node->data(0, Qt::UserRole + 1).toString().left(3);
    for (const QChar c : letters) {
        QRadioButton* r = c.toUpper() == u'P' ? RadioMUAddPoint : c.toUpper() == u'L' ? RadioMUAddLine : c.toUpper() == u'A' ? RadioMUAddArea : nullptr;
        if (!r) continue;
        r->setEnabled(true);
        r->setChecked(true);
    }
    BtnMUAddOk->setEnabled(true);
}

void TFormMU::BtnMUAddFindClick()
{
    const QString text = EditMUAddFind->text().toLower();
    if (text.isEmpty()) return;
    const auto found = TreeObjectTypes->findItems(text, Qt::MatchContains | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found)
        if (item != TreeObjectTypes->currentItem()) {
            TreeObjectTypes->setCurrentItem(item);
            TreeObjectTypes->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    ShowMessage(QString("Cannot find the item '%1' you're searching for").arg(text).toStdString());
}

void TFormMU::BtnMUAddOkClick()
{
    if (!m_manager || !TreeObjectTypes->currentItem()) return;
    GeometryKindIndex = RadioMUAddArea->isChecked() ? 2 : RadioMUAddLine->isChecked() ? 1 : 0;
    (void)m_manager->StartNewObject(TreeObjectTypes->currentItem()->text(0).toStdString(), m_classAcronym);
}

void TFormMU::ListMUAttributesClick()
{
    commitAttributeValue();
    m_attributeRow = ListMUAttributes->currentRow();
    EditMUAttrValue->clear();
    if (!m_manager || m_attributeRow < 0 || m_attributeRow >= static_cast<int>(m_attributeCodes.size())) return;
    const std::int32_t code = m_attributeCodes[static_cast<std::size_t>(m_attributeRow)];
    if (const CAttributeEntry* a = m_manager->EditedFeature().attributes.Find(code)) {
        const com::Variant& v = a->value;
        EditMUAttrValue->setText(QString::fromStdString(v.vt() == com::VT_R8 || v.vt() == com::VT_R4 ? QString::number(v.toDouble().value_or(0), 'f', 2).toStdString()
                                                                                                    : v.toString()));
    }
}

void TFormMU::commitAttributeValue()
{
    if (!m_manager || m_attributeRow < 0 || m_attributeRow >= static_cast<int>(m_attributeCodes.size())) return;
    const std::int32_t code = m_attributeCodes[static_cast<std::size_t>(m_attributeRow)];
    const QString text = EditMUAttrValue->text();
    com::VARTYPE type = com::VT_BSTR;
    (void)chartengine::S57Dictionary::instance().GetValueType(code, type);
    com::Variant value;
    if (!text.isEmpty()) {
        if (type == com::VT_UI1 || type == com::VT_UI2 || type == com::VT_I2 || type == com::VT_I4 || type == com::VT_UI4)
            value = com::Variant::fromInteger(type, text.toInt());
        else if (type == com::VT_R4 || type == com::VT_R8)
            value = com::Variant::fromDouble(text.toDouble());
        else if (type == (com::VT_ARRAY | com::VT_UI1)) {
            std::vector<std::uint8_t> bytes;
            for (const QString& part : text.split(',', Qt::SkipEmptyParts)) bytes.push_back(static_cast<std::uint8_t>(part.trimmed().toInt()));
            value = com::Variant::fromBytes(com::ByteArray(std::move(bytes)));
        } else
            value = com::Variant::fromString(text.toStdString());
    }
    m_manager->SetEditedAttribute(code, value);
}

void TFormMU::BtnMUAttrSaveClick()
{
    if (!m_manager) return;
    commitAttributeValue();
    m_manager->SaveAttributes();
}

void TFormMU::BtnMUMetricsSaveClick()
{
    if (!m_manager) return;
    CommitPendingEdit(0, 0);
    RemoveEmptyPoints(MetricsPointsList);
    m_manager->SaveMetrics();
}

// --- ManualUpdateControls -------------------------------------------------------------------------------------------

void TFormMU::SetDataSets(const std::vector<std::string>& names)
{
    ComboMUDatabase->clear();
    for (const auto& n : names) ComboMUDatabase->addItem(QString::fromStdString(n));
}

std::vector<std::string> TFormMU::DataSets() const
{
    std::vector<std::string> out;
    for (int i = 0; i < ComboMUDatabase->count(); ++i) out.push_back(ComboMUDatabase->itemText(i).toStdString());
    return out;
}

void TFormMU::SelectDataSetIndex(int index) { ComboMUDatabase->setCurrentIndex(index); }
std::string TFormMU::CurrentDataSet() const { return ComboMUDatabase->currentText().toStdString(); }

void TFormMU::ClearHistory()
{
    m_building = true;
    TreeUpdateHistory->clear();
    m_nodes.clear();
    m_handles.clear();
    m_building = false;
}

QTreeWidgetItem* TFormMU::node(int handle) const
{
    return handle >= 0 && handle < static_cast<int>(m_nodes.size()) ? m_nodes[static_cast<std::size_t>(handle)] : nullptr;
}

int TFormMU::AddHistoryNode(int parent, const std::string& text, int image)
{
    QTreeWidgetItem* p = node(parent);
    auto* item = p ? new QTreeWidgetItem(p, {QString::fromStdString(text)}) : new QTreeWidgetItem(TreeUpdateHistory, {QString::fromStdString(text)});
    item->setData(0, Qt::UserRole, image);
    if (p) p->setExpanded(true);
    m_nodes.push_back(item);
    const int handle = static_cast<int>(m_nodes.size()) - 1;
    m_handles[item] = handle;
    return handle;
}

int TFormMU::SelectedHistoryNode() const
{
    const auto it = m_handles.find(TreeUpdateHistory->currentItem());
    return it == m_handles.end() ? -1 : it->second;
}

void TFormMU::SelectHistoryNode(int handle)
{
    if (QTreeWidgetItem* item = node(handle)) TreeUpdateHistory->setCurrentItem(item);
}

int TFormMU::HistoryNodeImage(int handle) const
{
    const QTreeWidgetItem* item = node(handle);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int TFormMU::FirstHistoryNode() const { return m_nodes.empty() ? -1 : 0; }
void TFormMU::ClearMemo() { MemoMUHistory->clear(); }
void TFormMU::AddMemoLine(const std::string& line) { MemoMUHistory->appendPlainText(QString::fromStdString(line)); }
void TFormMU::EnableHighlight(bool enabled) { BtnMUHighlight->setEnabled(enabled); }
void TFormMU::EnableReject(bool enabled) { BtnMUReject->setEnabled(enabled); }
void TFormMU::SetMetricsSaveCaption(const std::string& caption) { BtnMUMetricsSave->setText(QString::fromStdString(caption)); }

void TFormMU::ShowMessage(const std::string& text)
{
    if (MessageHook) {
        (void)MessageHook(QString::fromStdString(text), 0);
        return;
    }
    const bool enabled = PanelMUHistory->isEnabled();
    PanelMUHistory->setEnabled(false);
    m_message->SetMessage(QString::fromStdString(text), 0);
    m_message->setGeometry(QRect(mapToGlobal(PagesMURight->pos()), PagesMURight->size()));
    m_message->exec();
    PanelMUHistory->setEnabled(enabled);
}

bool TFormMU::AskYesNo(const std::string& text)
{
    if (MessageHook) return MessageHook(QString::fromStdString(text), 2) == 6;
    const bool enabled = PanelMUHistory->isEnabled();
    PanelMUHistory->setEnabled(false);
    m_message->SetMessage(QString::fromStdString(text), 2);
    m_message->setGeometry(QRect(mapToGlobal(PagesMURight->pos()), PagesMURight->size()));
    const int result = m_message->exec();
    PanelMUHistory->setEnabled(enabled);
    return result == 6;
}

std::optional<std::string> TFormMU::AskRespondent()
{
    if (RespondentHook) return RespondentHook();
    m_modifiedBy->setGeometry(QRect(mapToGlobal(PagesMURight->pos()), PagesMURight->size()));
    if (m_modifiedBy->exec() != 1) return std::nullopt;
    return m_modifiedBy->RespondentName;
}

}  // namespace orveld::catalogue
