/*
 * Lets the operator browse manual chart updates in a history tree and add objects, change
 * attributes or edit point lists on stacked pages. Clicks go to the ManualUpdateManager the form
 * owns, which gets the form as its controls in FormShow. Two pieces of state tie the handlers
 * together: m_building, raised while code changes a control so that its signals are ignored, and
 * the pending row and column, the grid cell whose text may still have to reach MetricsPointsList.
 * Point rows count from 1 in these methods, while the table itself counts from 0.
 */
#include "chartprogram/catalogue/TFormMU.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtGui/QShowEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chartprogram/catalogue/ManualUpdateManager.h"
#include "chartprogram/catalogue/TMUTreeItem.h"
#include "chartprogram/catalogue/cRow.h"
#include "chartprogram/catalogue/cTable.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Registry.h"

namespace orveld::catalogue {

namespace {

// Returns the slot by reference, so the getter and the setter below work on the same pointer. The
// slot does not own the form; the form's destructor empties it.
TFormMU*& formSlot()
{
    static TFormMU* form = nullptr;
    return form;
}

// parseCoordinate adds this to what was typed because formatCoordinate cuts off digits. 8e-6
// degrees is 4.8 of the 600000 units per degree used there, about half of the 10 units that make a
// thousandth of a minute, so a small conversion loss cannot lower the last digit shown.
constexpr std::int32_t kBias = 95;   // deg2nrm(8e-6)

// Edit masks of the coordinate cells: optional leading digits, a required hemisphere letter in capitals, blanks
// where nothing was typed.
constexpr const char* kLatitudeMask = " 09\u00b0 99.999' >A; ";
// Longitude takes three degree digits; latitude has a fixed blank and two digits. Minutes,
// thousandths and the hemisphere letter therefore stand at the same positions in both texts.
constexpr const char* kLongitudeMask = "009\u00b0 99.999' >A; ";

// Without the editable flag the grid's edit triggers open no editor, which keeps the point numbers
// and the entry row from being typed over.
QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The cell editor of the coordinate columns: a masked edit whose unfilled digit positions are blanks, so the text
// keeps the layout of the coordinate texts ("%3d° %02d.%03d' N").
class CoordinateDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        // Column 1 holds latitudes. Column 0 is made of fixed items, so the other mask serves
        // column 2.
        edit->setInputMask(QString::fromUtf8(index.column() == 1 ? kLatitudeMask : kLongitudeMask));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // With an input mask, text() would drop the blanks and shift the later digits; displayText
        // keeps each character at the position parseCoordinate reads.
        model->setData(index, static_cast<QLineEdit*>(editor)->displayText());
    }
};

// Splits the size of the value, in units of 1/10000 minute, by division and adds the letter for
// its sign. For example 7545670 gives 12 degrees, a rest of 345670, so 34 minutes, and 5670 / 10 =
// 567 thousandths: " 12° 34.567' N". Further digits are cut off, not rounded.
std::string formatCoordinate(std::int32_t value, char positive, char negative)
{
    const std::int64_t u = engineToRecordUnits(value);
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
        // isDigit also accepts digits of other scripts; those lie above '9' and would give a wrong
        // number in the subtraction below.
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        any = true;
    }
    // A group left wholly blank counts as zero, so a position can be entered without its
    // thousandths.
    if (!any) return 0;
    return v;
}

// Reads the fixed layout that formatCoordinate writes. Every refused text gives 0, and an accepted
// one cannot, since the bias moves even a typed zero away from it; callers can therefore take 0 as
// a refusal.
std::int32_t parseCoordinate(const std::string& text, bool latitude)
{
    const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Counted in characters after decoding: the degree sign is one here but two bytes in the UTF-8
    // text.
    if (t.size() < 14) return 0;
    // The last digit of the degrees and of the minutes must be present; the digits before them may
    // be blank.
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
    // 180 E and 180 W are the same meridian and get one stored value. The bias is left out here,
    // as it would carry the value past the antimeridian.
    if (!latitude && *degrees == 180) return deg2nrm(-180.0);
    // The bias enlarges the size of the value in both hemispheres, because the formatting cuts
    // digits from the size and not from the signed value.
    return deg2nrm(h == QChar(minus) ? -(value + 8e-6) : value + 8e-6);
}

}  // namespace

TFormMU* ManualUpdateForm() { return formSlot(); }
void SetManualUpdateForm(TFormMU* form) { formSlot() = form; }

std::string FormatLatitude(std::int32_t value) { return formatCoordinate(value, 'N', 'S'); }
std::string FormatLongitude(std::int32_t value) { return formatCoordinate(value, 'E', 'W'); }
std::int32_t ParseLatitude(const std::string& text) { return parseCoordinate(text, true); }
std::int32_t ParseLongitude(const std::string& text) { return parseCoordinate(text, false); }

// A point counts as empty when both coordinates are zero or both are just the bias, which is what
// a typed 0° 00.000' N, 0° 00.000' E parses to. One coordinate on the equator or the zero meridian
// alone does not make it empty.
bool IsEmptyPoint(GeoPoint p) { return (p.x == 0 && p.y == 0) || (p.x == kBias && p.y == kBias); }

void RemoveEmptyPoints(std::vector<GeoPoint>& points) { std::erase_if(points, IsEmptyPoint); }

namespace {

// The form is disabled while the action of one of its buttons runs, so that no second click starts another. A
// question that action asks is a child window of the form and would be disabled with it: unanswerable, its modal
// loop would never end. While the question is open its modal loop keeps the pointer off the form anyway.
class AnswerableWhileBusy {
public:
    // The former state is kept, not assumed, so a question asked while the form was enabled leaves
    // it enabled afterwards.
    explicit AnswerableWhileBusy(QWidget& form) : m_form(form), m_wasEnabled(form.isEnabled()) { m_form.setEnabled(true); }
    // Runs on every way out of the question, so an action that had disabled the form finds it
    // disabled again and goes on under the same protection.
    ~AnswerableWhileBusy() { m_form.setEnabled(m_wasEnabled); }
    // A copy would restore the state a second time, at its own end.
    AnswerableWhileBusy(const AnswerableWhileBusy&) = delete;
    AnswerableWhileBusy& operator=(const AnswerableWhileBusy&) = delete;

private:
    QWidget& m_form;
    bool m_wasEnabled;
};

}  // namespace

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
    // The results tell the buttons apart for the callers: AskYesNo takes 6 alone as agreement, so
    // No (7) and Escape (0) both refuse.
    connect(m_yes, &QPushButton::clicked, this, [this] { done(6); });
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(7); });
}

// Kind 0 shows the Ok button and kind 2 shows Yes and No. Any other kind would leave the message
// without a button.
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
    // The dialog closes with 1 only after Accept has stored a name; a refused name leaves it open
    // for another try.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Accept()) done(1);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    LoadRespondents();
}

void TFormMUModifiedBy::showEvent(QShowEvent* event)
{
    // The list is read again at each showing, so names stored since the last time appear and an
    // abandoned entry is gone.
    LoadRespondents();
    QDialog::showEvent(event);
}

// Fills the list from the value names under the respondent key; the names are the value names
// themselves, and their data is not read. The default value holds the name used last, which is
// selected if it is still listed.
void TFormMUModifiedBy::LoadRespondents()
{
    RespondentName.clear();
    m_list->clear();
    const auto& reg = os::Registry::user();
    const std::string last = reg.readString(kRespondentKey, "");
    int selected = -1;
    for (const std::string& name : reg.valueNames(kRespondentKey)) {
        // The default value has an empty name and is no respondent.
        if (name.empty()) continue;
        // The count before the insertion is the index the new item gets.
        if (name == last) selected = m_list->count();
        m_list->addItem(QString::fromStdString(name));
    }
    // Stays -1 when no listed name matches the last one, which leaves the box without a selection.
    m_list->setCurrentIndex(selected);
}

QStringList TFormMUModifiedBy::Names() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->itemText(i);
    return out;
}

// Cleans the entered name, then stores it in the registry both as a list entry and as the name to
// preselect next time. Returns false, with nothing stored, when no name is left after cleaning.
bool TFormMUModifiedBy::Accept()
{
    QString name = m_list->currentText();
    // With an emptied edit field the selected list entry, if there is one, still counts as the
    // choice.
    if (name.isEmpty() && m_list->currentIndex() >= 0) name = m_list->itemText(m_list->currentIndex());
    // A name is a registry value name and a history text: control characters have no place in it.
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    name = name.trimmed();
    if (name.isEmpty()) {
        // The callback is optional; the refusal holds without it.
        if (OnMessage) OnMessage("Name is Mandatory Attribute");
        return false;
    }
    RespondentName = name.toStdString();
    auto& reg = os::Registry::user();
    reg.createKey(kRespondentKey);
    // More than 20 values (the default value among them): the oldest name goes.
    const auto names = reg.valueNames(kRespondentKey);
    // One name at most is dropped per call. With the default value and 20 names there are 21
    // values, so the first name goes before the new one is written, and the count returns to 21
    // when that name was not yet listed.
    if (names.size() > 20) {
        int position = 0;
        for (const std::string& n : names) {
            if (n.empty()) continue;
            // Stops at the first value that has a name; the default value was skipped above and
            // keeps its place.
            if (++position == 1) {
                reg.deleteValue(kRespondentKey, n);
                break;
            }
        }
    }
    // A name already in the list is removed first, so it is written as a new entry and not left at
    // its old place in the order.
    reg.deleteValue(kRespondentKey, RespondentName);
    reg.writeString(kRespondentKey, RespondentName, "");
    // Read back by LoadRespondents to preselect this name.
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
    // Both dialogs are children of the form, so Qt deletes them with it, and they are reused for
    // each question.
    m_message = new TFormMUMessage(this);
    m_modifiedBy = new TFormMUModifiedBy(this);
    // A refused name is told in the window's message box, over the respondent list that stays open.
    m_modifiedBy->OnMessage = [this](const QString& text) { ShowMessage(text.toStdString()); };
    buildLayout();
    SetManualUpdateManager(m_manager.get());
}

TFormMU::~TFormMU()
{
    // The slot is emptied only if it still names this form; another form registered since then is
    // left alone.
    if (ManualUpdateForm() == this) SetManualUpdateForm(nullptr);
    MetricsPointsList.clear();
}

// Creates all controls and connects them to the handlers. The order in which pages are added to
// PagesMURight fixes the numbers used by ShowPage and CurrentPage, so a new page belongs at the
// end unless all those numbers are changed too.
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

    // Page 1: Attributes: the list, the value row and the component panel of a complex object.
    auto* attr = new QWidget;
    attr->setObjectName("TabMUAttributes");
    auto* al = new QVBoxLayout(attr);
    auto* ah = new QHBoxLayout;
    LabelMUAttrCaption = new QLabel("Modify Attributes");
    auto* attrSave = new QPushButton("Save");
    auto* attrCancel = new QPushButton("Cancel");
    ah->addWidget(LabelMUAttrCaption);
    ah->addStretch();
    ah->addWidget(attrSave);
    ah->addWidget(attrCancel);
    PanelMUAttrComplex = new QWidget;
    PanelMUAttrComplex->setObjectName("PanelMUAttrComplex");
    auto* cl = new QVBoxLayout(PanelMUAttrComplex);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel("Modify Attributes"));
    TreeComplexAttributes = new QTreeWidget;
    TreeComplexAttributes->setObjectName("TreeComplexAttributes");
    TreeComplexAttributes->setHeaderHidden(true);
    auto* ch = new QHBoxLayout;
    ComboMUAttrComplex = new QComboBox;
    ComboMUAttrComplex->setObjectName("ComboMUAttrComplex");
    BtnMUAttrComplexAdd = new QPushButton("Add");
    BtnMUAttrComplexDel = new QPushButton("Delete");
    BtnMUAttrComplexDel->setObjectName("BtnMUAttrComplexDel");
    ch->addWidget(ComboMUAttrComplex, 1);
    ch->addWidget(BtnMUAttrComplexAdd);
    ch->addWidget(BtnMUAttrComplexDel);
    cl->addWidget(TreeComplexAttributes, 1);
    cl->addLayout(ch);
    // The component panel starts hidden; ShowComplexPanel brings it up for an object that needs
    // it.
    PanelMUAttrComplex->hide();
    ListMUAttributes = new QListWidget;
    ListMUAttributes->setObjectName("ListMUAttributes");
    PanelMUAttributes = new QWidget;
    PanelMUAttributes->setObjectName("PanelMUAttributes");
    auto* valueRow = new QHBoxLayout(PanelMUAttributes);
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->addWidget(new QLabel("Value"));
    EditMUAttrValue = new QLineEdit;
    EditMUAttrValue->setObjectName("EditMUAttrValue");
    ComboMUAttrValue = new QComboBox;
    ComboMUAttrValue->setObjectName("ComboMUAttrValue");
    // The line edit, this box and the Edit button share one row; SetValueEditor decides which of
    // them are seen.
    ComboMUAttrValue->hide();
    BtnMUAttrValueEdit = new QPushButton("Edit");
    BtnMUAttrValueEdit->setObjectName("BtnMUAttrValueEdit");
    BtnMUAttrValueEdit->hide();
    valueRow->addWidget(EditMUAttrValue, 1);
    valueRow->addWidget(ComboMUAttrValue, 1);
    valueRow->addWidget(BtnMUAttrValueEdit);
    auto* attrBody = new QHBoxLayout;
    attrBody->addWidget(PanelMUAttrComplex, 1);
    auto* attrList = new QVBoxLayout;
    attrList->addWidget(ListMUAttributes, 1);
    attrList->addWidget(PanelMUAttributes);
    attrBody->addLayout(attrList, 1);
    al->addLayout(ah);
    al->addLayout(attrBody, 1);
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
    // The delegate is a child of the grid, because setItemDelegate does not take ownership.
    GridMUMetrics->setItemDelegate(new CoordinateDelegate(GridMUMetrics));
    GridMUMetrics->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    GridMUMetrics->installEventFilter(this);
    // Keys reach the table itself but mouse presses reach its viewport, so eventFilter has to
    // watch both objects.
    GridMUMetrics->viewport()->installEventFilter(this);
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
    // The three radio buttons share one parent, so Qt unchecks the others when one is checked;
    // BtnMUAddOkClick relies on that.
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

    // Page 4: the source of an object added from a notice to mariners.
    auto* mariner = new QWidget;
    mariner->setObjectName("TabMUFromMariner");
    auto* nl = new QVBoxLayout(mariner);
    nl->addWidget(new QLabel("Add new Object from Notice to Mariners"));
    auto* ng = new QGridLayout;
    ComboMUMarinerDatabase = new QComboBox;
    ComboMUMarinerDatabase->setObjectName("ComboMUMarinerDatabase");
    EditMUMarinerNotice = new QLineEdit;
    EditMUMarinerNotice->setObjectName("EditMUMarinerNotice");
    ComboMUMarinerAgency = new QComboBox;
    ComboMUMarinerAgency->setObjectName("ComboMUMarinerAgency");
    EditMUMarinerAgency = new QLineEdit;
    EditMUMarinerAgency->setObjectName("EditMUMarinerAgency");
    EditMUMarinerAgency->setReadOnly(true);
    ComboMUMarinerSource = new QComboBox;
    ComboMUMarinerSource->setObjectName("ComboMUMarinerSource");
    ng->addWidget(new QLabel("Database"), 0, 0);
    ng->addWidget(ComboMUMarinerDatabase, 0, 1, 1, 2);
    ng->addWidget(new QLabel("Notice"), 1, 0);
    ng->addWidget(EditMUMarinerNotice, 1, 1, 1, 2);
    ng->addWidget(new QLabel("Source Producing Agency"), 2, 0);
    ng->addWidget(ComboMUMarinerAgency, 2, 1);
    ng->addWidget(EditMUMarinerAgency, 2, 2);
    ng->addWidget(new QLabel("Source Identification code"), 3, 0);
    ng->addWidget(ComboMUMarinerSource, 3, 1, 1, 2);
    auto* nb = new QHBoxLayout;
    auto* marinerOk = new QPushButton("Continue");
    auto* marinerCancel = new QPushButton("Cancel");
    auto* marinerShow = new QPushButton("Show");
    nb->addStretch();
    for (QPushButton* b : {marinerOk, marinerCancel, marinerShow}) nb->addWidget(b);
    nl->addLayout(ng);
    nl->addStretch();
    nl->addLayout(nb);
    PagesMURight->addWidget(mariner);

    // Page 5: the values of a list-valued attribute.
    auto* multi = new QWidget;
    multi->setObjectName("TabMUMultiAttr");
    auto* xl = new QVBoxLayout(multi);
    LabelMultiAttr = new QLabel("Edit Attribute");
    xl->addWidget(LabelMultiAttr);
    auto* xh = new QHBoxLayout;
    auto* avail = new QVBoxLayout;
    avail->addWidget(new QLabel("Available"));
    ListMultiAttrAvailable = new QListWidget;
    ListMultiAttrAvailable->setObjectName("ListMultiAttrAvailable");
    avail->addWidget(ListMultiAttrAvailable, 1);
    auto* arrows = new QVBoxLayout;
    BtnMultiAttrAdd = new QPushButton(QString::fromUtf8("\u2192"));
    BtnMultiAttrAdd->setObjectName("BtnMultiAttrAdd");
    BtnMultiAttrRemove = new QPushButton(QString::fromUtf8("\u2190"));
    BtnMultiAttrRemove->setObjectName("BtnMultiAttrRemove");
    arrows->addStretch();
    arrows->addWidget(BtnMultiAttrAdd);
    arrows->addWidget(BtnMultiAttrRemove);
    arrows->addStretch();
    auto* chosen = new QVBoxLayout;
    chosen->addWidget(new QLabel("Selected"));
    ListMultiAttrSelected = new QListWidget;
    ListMultiAttrSelected->setObjectName("ListMultiAttrSelected");
    chosen->addWidget(ListMultiAttrSelected, 1);
    xh->addLayout(avail, 1);
    xh->addLayout(arrows);
    xh->addLayout(chosen, 1);
    auto* xb = new QHBoxLayout;
    auto* multiOk = new QPushButton("Ok");
    auto* multiCancel = new QPushButton("Cancel");
    xb->addStretch();
    xb->addWidget(multiOk);
    xb->addWidget(multiCancel);
    xl->addLayout(xh, 1);
    xl->addLayout(xb);
    PagesMURight->addWidget(multi);

    // Wraps an action so that the form takes no further click while it runs. Questions asked by
    // the action enable the form for their own duration through AnswerableWhileBusy.
    const auto disabled = [this](auto&& f) {
        return [this, f] {
            if (!m_manager) return;
            setEnabled(false);
            f();
            setEnabled(true);
        };
    };
    // activated comes from the user's choice and not from code, so refilling the box in
    // SetDataSets does not refresh the history.
    connect(ComboMUDatabase, qOverload<int>(&QComboBox::activated), this, disabled([this] { m_manager->RefreshHistory(); }));
    // Fires for changes made by code as well. ClearHistory raises m_building against that, while
    // SelectHistoryNode does not, so selecting a node from code shows its update just as a click
    // does.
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
    connect(ListMUAttributes, &QListWidget::currentRowChanged, this, [this] {
        if (!m_building) ListMUAttributesClick();
    });
    // Builds a slot for a manager method without arguments. The m_building test matters for the
    // component tree, whose current item also changes while code fills it.
    const auto call = [this](void (ManualUpdateManager::*op)()) {
        return [this, op] {
            if (m_manager && !m_building) (m_manager.get()->*op)();
        };
    };
    connect(BtnMUAttrValueEdit, &QPushButton::clicked, this, call(&ManualUpdateManager::EditListValue));
    connect(TreeComplexAttributes, &QTreeWidget::currentItemChanged, this, call(&ManualUpdateManager::SelectComponent));
    connect(BtnMUAttrComplexAdd, &QPushButton::clicked, this, call(&ManualUpdateManager::AddComponent));
    connect(BtnMUAttrComplexDel, &QPushButton::clicked, this, call(&ManualUpdateManager::DeleteComponent));
    // The flag tells the manager whether the value was clicked once (false) or twice (true).
    connect(ListMultiAttrAvailable, &QListWidget::itemClicked, this, [this] {
        if (m_manager) m_manager->AvailableValueClick(false);
    });
    connect(ListMultiAttrAvailable, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_manager) m_manager->AvailableValueClick(true);
    });
    connect(ListMultiAttrSelected, &QListWidget::itemClicked, this, [this] {
        if (m_manager) m_manager->SelectedValueClick(false);
    });
    connect(ListMultiAttrSelected, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_manager) m_manager->SelectedValueClick(true);
    });
    connect(BtnMultiAttrAdd, &QPushButton::clicked, this, call(&ManualUpdateManager::AddListValue));
    connect(BtnMultiAttrRemove, &QPushButton::clicked, this, call(&ManualUpdateManager::RemoveListValue));
    connect(multiOk, &QPushButton::clicked, this, call(&ManualUpdateManager::AcceptListValues));
    connect(multiCancel, &QPushButton::clicked, this, call(&ManualUpdateManager::CancelListValues));
    connect(marinerOk, &QPushButton::clicked, this, call(&ManualUpdateManager::ConfirmNoticeSource));
    connect(marinerCancel, &QPushButton::clicked, this, call(&ManualUpdateManager::CancelMetrics));
    connect(marinerShow, &QPushButton::clicked, this, call(&ManualUpdateManager::ShowNoticeChart));
    connect(ComboMUMarinerDatabase, qOverload<int>(&QComboBox::activated), this, call(&ManualUpdateManager::NoticeDatabaseChanged));
    connect(ComboMUMarinerAgency, qOverload<int>(&QComboBox::activated), this, call(&ManualUpdateManager::NoticeAgencyChanged));
    connect(BtnMUMetricsSave, &QPushButton::clicked, this, [this] { BtnMUMetricsSaveClick(); });
    connect(metCancel, &QPushButton::clicked, this, [this] {
        if (m_manager) m_manager->CancelMetrics();
    });
    // Runs after an editor has written its text to the cell. Changes made by code are kept out by
    // m_building; without that test the text written back by the commit would start another one.
    connect(GridMUMetrics, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_building) return;
        // The table's row counts from 0, the pending row from 1.
        m_pendingRow = row + 1;
        m_pendingColumn = column;
        // Column 0 and row 0 name no pending cell, so the commit is not held back as a move within
        // the same cell.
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

// Prepares the window for each showing: page 0 first, then the manager gets this form as its
// controls, and after that it fills the data sets. The form is disabled meanwhile, so no click
// reaches a half-filled window.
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

// Switches the right side and enables the history panel on page 0 alone, so the selected update
// cannot change while something is being edited. A number outside 0 to 5 is ignored.
// MetricsPointsList must be filled before page 2 is shown, since the grid is laid out from it
// here.
void TFormMU::ShowPage(int page)
{
    if (page < 0 || page > 5) return;
    EnableHistoryPanel(page == 0);
    PagesMURight->setCurrentIndex(page);
    if (page == 2) {
        LayoutMetricsGrid();
        // A cell left pending from an earlier edit must not be committed into the new list.
        m_pendingRow = m_pendingColumn = 0;
    }
}

int TFormMU::CurrentPage() const { return PagesMURight->currentIndex(); }

// Sets the controls one by one as well as their panel, because a control disabled on its own stays
// disabled when its parent is enabled. On enabling, the manager then shows the selected update
// again.
void TFormMU::EnableHistoryPanel(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{PanelMUHistory, TreeUpdateHistory, BtnMUHighlight, BtnMUReject, ComboMUDatabase})
        w->setEnabled(enabled);
    if (enabled && m_manager && !m_building) m_manager->ShowSelectedUpdate();
}

// Chooses how a value is entered: 0 free text, 1 a locked text with the Edit button for lists of
// values, 2 a choice from the box, 3 text that is flagged as numeric. Other modes change nothing.
void TFormMU::SetValueEditor(int mode)
{
    if (mode < 0 || mode > 3) return;
    EditMUAttrValue->setVisible(mode != 2);
    EditMUAttrValue->setEnabled(mode != 1);
    ComboMUAttrValue->setVisible(mode == 2);
    BtnMUAttrValueEdit->setVisible(mode == 1);
    NumericValue = mode == 3;
    m_valueMode = mode;
}

void TFormMU::ShowComplexPanel(bool show)
{
    PanelMUAttrComplex->setVisible(show);
    LabelMUAttrCaption->setVisible(!show);
    // Reads the mode back from the controls and applies it again. isHidden tells whether a control
    // was hidden itself; isVisible would also be false while its page is not on screen.
    SetValueEditor(!ComboMUAttrValue->isHidden() ? 2 : !BtnMUAttrValueEdit->isHidden() ? 1 : 0);
}

bool TFormMU::ComplexPanelShown() const { return !PanelMUAttrComplex->isHidden(); }

// m_building keeps the row changes from clearing and filling away from the manager, so no
// attribute is loaded until a row is selected afterwards.
void TFormMU::SetAttributeList(const std::vector<std::string>& names)
{
    m_building = true;
    ListMUAttributes->clear();
    for (const auto& n : names) ListMUAttributes->addItem(QString::fromStdString(n));
    m_building = false;
}

int TFormMU::SelectedAttribute() const { return ListMUAttributes->currentRow(); }

// Moves the selection without telling the manager; a caller that wants the value of that row shown
// must see to it itself.
void TFormMU::SelectAttributeRow(int row)
{
    m_building = true;
    ListMUAttributes->setCurrentRow(row);
    m_building = false;
}

std::string TFormMU::ValueText() const { return EditMUAttrValue->text().toStdString(); }
void TFormMU::SetValueText(const std::string& text) { EditMUAttrValue->setText(QString::fromStdString(text)); }

// Each entry carries its code as item data beside its text. A current index of -1 leaves nothing
// chosen.
void TFormMU::SetValueChoices(const std::vector<ValueItem>& items, int current)
{
    m_building = true;
    ComboMUAttrValue->clear();
    for (const auto& item : items) ComboMUAttrValue->addItem(QString::fromStdString(item.text), QVariant::fromValue<qlonglong>(item.code));
    ComboMUAttrValue->setCurrentIndex(current);
    m_building = false;
}

int TFormMU::CurrentValueChoice() const { return ComboMUAttrValue->currentIndex(); }

// Empties the tree and the handle list together, as the list holds plain pointers to items the
// tree deletes. Handles given out before are void after this and numbering starts at 0 again.
void TFormMU::ClearComponentTree()
{
    m_building = true;
    TreeComplexAttributes->clear();
    m_componentNodes.clear();
    m_building = false;
}

// Returns a handle, the index of the node in m_componentNodes. A parent handle that is out of
// range or already removed puts the node at the top level.
int TFormMU::AddComponentNode(int parent, const std::string& text, int image)
{
    QTreeWidgetItem* p = parent >= 0 && parent < static_cast<int>(m_componentNodes.size()) ? m_componentNodes[static_cast<std::size_t>(parent)] : nullptr;
    m_building = true;
    auto* item = p ? new QTreeWidgetItem(p, {QString::fromStdString(text)}) : new QTreeWidgetItem(TreeComplexAttributes, {QString::fromStdString(text)});
    item->setData(0, Qt::UserRole, image);
    if (p) p->setExpanded(true);
    m_building = false;
    m_componentNodes.push_back(item);
    return static_cast<int>(m_componentNodes.size()) - 1;
}

void TFormMU::RemoveComponentNode(int handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_componentNodes.size()) || !m_componentNodes[static_cast<std::size_t>(handle)]) return;
    m_building = true;
    delete m_componentNodes[static_cast<std::size_t>(handle)];
    // The slot is kept as null instead of being erased, so the handles of later nodes do not
    // shift. With nodes 0, 1 and 2, removing 1 leaves 2 valid.
    m_componentNodes[static_cast<std::size_t>(handle)] = nullptr;
    m_building = false;
}

int TFormMU::SelectedComponentNode() const
{
    const auto it = std::find(m_componentNodes.begin(), m_componentNodes.end(), TreeComplexAttributes->currentItem());
    // With no current item the search runs for null and can hit the slot of a removed node; the
    // second test turns that into -1.
    return it == m_componentNodes.end() || !*it ? -1 : static_cast<int>(it - m_componentNodes.begin());
}

void TFormMU::SelectComponentNode(int handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_componentNodes.size()) || !m_componentNodes[static_cast<std::size_t>(handle)]) return;
    m_building = true;
    TreeComplexAttributes->setCurrentItem(m_componentNodes[static_cast<std::size_t>(handle)]);
    m_building = false;
}

// No m_building is needed, because no handler is connected to this box; the kind is read when
// asked for through ComponentKind.
void TFormMU::SetComponentKinds(const std::vector<std::string>& names)
{
    ComboMUAttrComplex->clear();
    for (const auto& n : names) ComboMUAttrComplex->addItem(QString::fromStdString(n));
    if (!names.empty()) ComboMUAttrComplex->setCurrentIndex(0);
}

std::string TFormMU::ComponentKind() const { return ComboMUAttrComplex->currentText().toStdString(); }
void TFormMU::EnableComponentDelete(bool enabled) { BtnMUAttrComplexDel->setEnabled(enabled); }

namespace {
// Replaces the rows of one list with the list's signals blocked. A current row of -1 leaves none
// selected.
void fillValueList(QListWidget* list, const std::vector<ValueItem>& items, int current)
{
    const QSignalBlocker block(list);
    list->clear();
    for (const auto& item : items) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.text), list);
        row->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(item.code));
    }
    list->setCurrentRow(current);
}
}  // namespace

void TFormMU::SetListValues(const std::vector<ValueItem>& available, int availableCurrent, const std::vector<ValueItem>& selected,
                            int selectedCurrent)
{
    // Both lists are rebuilt together, so a value moved from one to the other does not show in
    // both.
    fillValueList(ListMultiAttrAvailable, available, availableCurrent);
    fillValueList(ListMultiAttrSelected, selected, selectedCurrent);
}

int TFormMU::CurrentAvailableValue() const { return ListMultiAttrAvailable->currentRow(); }
int TFormMU::CurrentSelectedValue() const { return ListMultiAttrSelected->currentRow(); }
void TFormMU::SetMultiAttributeCaption(const std::string& caption) { LabelMultiAttr->setText(QString::fromStdString(caption)); }

// --- grid -----------------------------------------------------------------------------------------------------------

void TFormMU::writeGridRow(int row)
{
    // Rows count from 1, so both the list and the table are reached with row - 1. The x of a point
    // is its longitude and y its latitude. setItem replaces and deletes the old cells and reports
    // a change, so m_building must be up.
    const GeoPoint p = MetricsPointsList[static_cast<std::size_t>(row - 1)];
    GridMUMetrics->setItem(row - 1, 0, fixedItem(QString::number(row)));
    GridMUMetrics->setItem(row - 1, 1, new QTableWidgetItem(QString::fromStdString(FormatLatitude(p.y))));
    GridMUMetrics->setItem(row - 1, 2, new QTableWidgetItem(QString::fromStdString(FormatLongitude(p.x))));
}

// Rebuilds the whole grid from MetricsPointsList, which holds the real values; cell texts not
// committed before are lost. There is one row more than points.
void TFormMU::LayoutMetricsGrid()
{
    m_building = true;
    const int n = static_cast<int>(MetricsPointsList.size());
    GridMUMetrics->setRowCount(n + 1);
    for (int r = 1; r <= n; ++r) writeGridRow(r);
    // The entry row: a click there appends a point; it is never edited itself.
    GridMUMetrics->setItem(n, 0, fixedItem("*"));
    GridMUMetrics->setItem(n, 1, fixedItem(QString()));
    GridMUMetrics->setItem(n, 2, fixedItem(QString()));
    m_building = false;
}

// Lays out the grid and allows Save only with enough real points for the geometry; empty ones are
// not counted, as they are removed on saving.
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
    // Row 0 means that no cell is pending, so nothing stands in the way of a new point.
    if (row == 0) return true;
    if (row < 1 || row > static_cast<int>(MetricsPointsList.size())) return false;
    const QTableWidgetItem* lat = GridMUMetrics->item(row - 1, 1);
    const QTableWidgetItem* lon = GridMUMetrics->item(row - 1, 2);
    if (!lat || !lon || lat->text().isEmpty() || lon->text().isEmpty()) return false;
    // A text that is neither a position nor a zero entry leaves the row unfinished.
    const auto unfinished = [](const QString& text, bool latitude) {
        const std::string t = text.toStdString();
        const std::int32_t v = latitude ? ParseLatitude(t) : ParseLongitude(t);
        return v == 0 && text.size() > 10 && text.mid(1, 9) != QString::fromUtf8("0\u00b0 00.000");
    };
    return !unfinished(lat->text(), true) && !unfinished(lon->text(), false);
}

// Makes a coordinate cell current and records it as pending, with its editor opened on request.
// Row numbers and the entry row, which lie outside the accepted range, are ignored.
void TFormMU::SelectCell(int row, int column, bool withEditor)
{
    if (row < 1 || row > static_cast<int>(MetricsPointsList.size()) || (column != 1 && column != 2)) return;
    GridMUMetrics->setSelectionBehavior(QAbstractItemView::SelectItems);
    if (withEditor) GridMUMetrics->closePersistentEditor(GridMUMetrics->currentItem());
    GridMUMetrics->setCurrentCell(row - 1, column);
    if (withEditor) GridMUMetrics->editItem(GridMUMetrics->item(row - 1, column));
    // Set last, because moving the current cell can commit an open editor, and the cellChanged
    // handler then points these two at the old cell.
    m_pendingRow = row;
    m_pendingColumn = column;
}

// Blanks the texts of a new row while its point stays in the list. IsRowComplete takes empty texts
// as unfinished, so no further point can be added before this one is filled in.
void TFormMU::emptyCoordinateCells(int row)
{
    m_building = true;
    for (int c : {1, 2})
        if (QTableWidgetItem* cell = GridMUMetrics->item(row - 1, c)) cell->setText(QString());
    m_building = false;
}

// Handles the keys that move through the point list and change it. Returns true when the key is
// used up; false passes it on to the table's normal handling.
bool TFormMU::GridMUMetricsKeyDown(int key)
{
    presentationHost().ReportOperatorActivity(0);
    // While the monitor shows another video input, the key only brings the picture back and has no
    // effect on the points.
    if (presentationHost().MonitorVideoSwitched()) {
        presentationHost().RestoreMonitorVideoInput();
        return true;
    }
    const auto n = static_cast<int>(MetricsPointsList.size());
    const int r = GridMUMetrics->currentRow() + 1;
    const int c = GridMUMetrics->currentColumn();
    // Adds a point behind the current one: in the middle of the list it is inserted at r + 1, at
    // the end it is appended, which also opens the editor.
    const auto insertOrAppend = [&] {
        if (r < n) InsertPoint(r + 1, GeoPoint{});
        else AppendPoint(GeoPoint{});
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves from latitude to longitude in the same row, and from longitude on to a new
        // point. The commit comes first, since AppendPoint and InsertPoint refuse while the
        // pending row is unfinished and the refill would drop its text.
        if (m_pendingColumn == 1 && m_pendingRow >= 1) {
            SelectCell(m_pendingRow, 2, true);
        } else if (m_pendingColumn == 2 && m_pendingRow >= 1) {
            CommitPendingEdit(0, 0);
            FillMetricsGrid();
            insertOrAppend();
        } else if (GridMUMetrics->selectionBehavior() == QAbstractItemView::SelectRows && r >= 1 && r <= n) {
            insertOrAppend();
        } else {
            return false;
        }
        return true;
    case Qt::Key_Down:
        // Down adds a point from the last one alone; elsewhere the table moves its cursor as
        // usual.
        if (r != n) return false;
        AppendPoint(GeoPoint{});
        return true;
    case Qt::Key_Insert:
        // The new point goes before the current row. InsertPoint refuses the entry row and a
        // missing current row.
        InsertPoint(r, GeoPoint{});
        return true;
    case Qt::Key_Delete: {
        // Commits the pending text while row numbers still match the list, and clears the pending
        // cell so nothing is written to a row that has moved up. For the first row this passes 0,
        // which selects nothing.
        SelectRow(r - 1);
        m_pendingColumn = 0;
        DeletePoint(r);
        if (c != 0 && GridMUMetrics->rowCount() - 1 == r)
            if (QTableWidgetItem* cell = GridMUMetrics->item(r - 1, c)) cell->setText(QString());
        return true;
    }
    default:
        return false;
    }
}

// Takes a 1-based row and the column. A click on the entry row appends a point, one on a
// coordinate selects that cell, and one on the point number selects the whole row.
void TFormMU::GridMUMetricsMouseDown(int row, int column)
{
    presentationHost().ReportOperatorActivity(0);
    const auto n = static_cast<int>(MetricsPointsList.size());
    // The point count was taken before, and the refill does not change it; it shows the stored
    // values again before the click takes effect.
    FillMetricsGrid();
    if (row == n + 1) {
        AppendPoint(GeoPoint{});
    } else if (row >= 1 && row <= n && column >= 1) {
        SelectCell(row, column, false);
    } else if (row >= 1 && row <= n) {
        SelectRow(row);
    }
}

bool TFormMU::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridMUMetrics && event->type() == QEvent::KeyPress && m_manager)
        return GridMUMetricsKeyDown(static_cast<QKeyEvent*>(event)->key()) || QWidget::eventFilter(watched, event);
    // Only the press is taken over. A double click arrives as an event of its own and still opens
    // the editor through the edit triggers.
    if (watched == GridMUMetrics->viewport() && event->type() == QEvent::MouseButtonPress && m_manager) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = GridMUMetrics->indexAt(at);
        if (index.isValid()) {
            GridMUMetricsMouseDown(index.row() + 1, index.column());
            // The table does not see the press, so its own selection cannot override the one just
            // made. A press beside the rows goes on to the table.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Writes the text of the pending cell into MetricsPointsList, unless the arguments name that same
// cell. Callers pass 0, 0 to commit in any case. The pending cell stays set, so a repeated call
// commits the same text again.
void TFormMU::CommitPendingEdit(int column, int row)
{
    if (m_pendingRow < 1 || m_pendingRow > static_cast<int>(MetricsPointsList.size())) return;
    if (column == m_pendingColumn && row == m_pendingRow) return;
    QTableWidgetItem* cell = GridMUMetrics->item(m_pendingRow - 1, m_pendingColumn);
    // Column 0 and a cell that does not exist hold no coordinate.
    if (!cell || (m_pendingColumn != 1 && m_pendingColumn != 2)) return;
    const std::string text = cell->text().toStdString();
    GeoPoint& p = MetricsPointsList[static_cast<std::size_t>(m_pendingRow - 1)];
    const bool latitude = m_pendingColumn == 1;
    const std::int32_t v = latitude ? ParseLatitude(text) : ParseLongitude(text);
    m_building = true;
    // 0 stands for a refused text and the bias for a typed zero N or E; neither is stored. An
    // accepted value is written back formatted, which fills in digits left blank.
    if (v != 0 && v != kBias) {
        (latitude ? p.y : p.x) = v;
        cell->setText(QString::fromStdString(latitude ? FormatLatitude(v) : FormatLongitude(v)));
    } else {
        // A refused entry shows the stored value again.
        cell->setText(QString::fromStdString(latitude ? FormatLatitude(p.y) : FormatLongitude(p.x)));
    }
    m_building = false;
}

// Commits what was typed, then selects the whole row and leaves no cell pending. A row out of
// range still commits and clears, which GridMUMetricsKeyDown uses for row 0.
void TFormMU::SelectRow(int row)
{
    CommitPendingEdit(0, 0);
    GridMUMetrics->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (row >= 1 && row <= static_cast<int>(MetricsPointsList.size())) GridMUMetrics->selectRow(row - 1);
    m_pendingRow = m_pendingColumn = 0;
}

// Adds a point at the end and opens its latitude for typing. The cells are emptied after the
// refill, which would write them again, and before the editor opens, so it starts blank.
void TFormMU::AppendPoint(GeoPoint p)
{
    // A point object has a single position and takes no more. For the others the pending row must
    // be finished first.
    if (GeometryKindIndex == 0 || !IsRowComplete(m_pendingRow)) return;
    MetricsPointsList.push_back(p);
    FillMetricsGrid();
    const auto n = static_cast<int>(MetricsPointsList.size());
    emptyCoordinateCells(n);
    SelectCell(n, 1, true);
}

// Puts the point at the given row and moves the one there and those behind it down by one. The new
// row becomes the pending one with blank cells, but no editor is opened.
void TFormMU::InsertPoint(int row, GeoPoint p)
{
    if (GeometryKindIndex == 0 || row < 1 || row > static_cast<int>(MetricsPointsList.size()) || !IsRowComplete(m_pendingRow)) return;
    MetricsPointsList.insert(MetricsPointsList.begin() + (row - 1), p);
    FillMetricsGrid();
    SelectCell(row, 1, false);
    emptyCoordinateCells(row);
}

void TFormMU::DeletePoint(int row)
{
    const auto n = static_cast<int>(MetricsPointsList.size());
    // Keeps the fewest points the geometry can have: 2 for a line, 3 for an area, and 1 in any
    // case.
    if (GeometryKindIndex == 0 || (GeometryKindIndex == 1 && n == 2) || (GeometryKindIndex == 2 && n == 3) || n <= 1 || row < 1 || row > n) return;
    MetricsPointsList.erase(MetricsPointsList.begin() + (row - 1));
    FillMetricsGrid();
    // Selects the row before the deleted one, or the first: after deleting row 3 that is row 2,
    // after row 1 again row 1.
    SelectRow(std::max(1, row - 1));
}

// Takes a position picked on the chart into the current row and moves on to the next, so a line or
// area can be entered by clicking. Returns false when the window, the page or the row cannot take
// it.
bool TFormMU::TakeChartPosition(GeoPoint position)
{
    if (!isVisible() || CurrentPage() != 2 || MetricsPointsList.empty()) return false;
    const auto n = static_cast<int>(MetricsPointsList.size());
    int r = GridMUMetrics->currentRow() + 1;
    // Without a current row the position goes to the first point.
    if (r < 1) r = 1;
    // The entry row holds no point to be set.
    if (r > n) return false;
    MetricsPointsList[static_cast<std::size_t>(r - 1)] = position;
    // The chart's position replaces what was being typed in the row.
    m_pendingRow = m_pendingColumn = 0;
    FillMetricsGrid();
    // At the last point a new one is added to receive the next click; with a row further up, the
    // next existing point is selected instead and will be replaced.
    if (r == n) AppendPoint(GeoPoint{});
    // For a point object AppendPoint added nothing, so there is no next row to prepare.
    if (r >= static_cast<int>(MetricsPointsList.size())) return true;
    // The next point is the one the next click sets; its blank entry (empty, or the editor's mask without
    // digits, which closes here without being taken as typed) reads as the zero point.
    m_pendingRow = m_pendingColumn = 0;
    m_building = true;
    SelectRow(r + 1);
    // The table index r is the row r + 1 selected above, as the table counts from 0. Texts other
    // than blank ones are left alone.
    for (const auto& [column, zero] : {std::pair{1, "  0\u00b0 00.000 N"}, std::pair{2, "  0\u00b0 00.000 E"}})
        if (QTableWidgetItem* cell = GridMUMetrics->item(r, column); cell && (cell->text().isEmpty() || cell->text().startsWith(QString::fromUtf8("   \u00b0"))))
            cell->setText(QString::fromUtf8(zero));
    m_building = false;
    return true;
}

// --- events ---------------------------------------------------------------------------------------------------------

void TFormMU::BtnMUAddNewClick()
{
    if (!m_manager) return;
    // Clearing and filling the tree changes its current item; raised here, the flag keeps
    // TreeObjectTypesChange from acting on that.
    m_building = true;
    TreeObjectTypes->clear();
    std::vector<std::unique_ptr<TMUTreeItem>> items;
    m_manager->Catalogue().BuildTree(&items, nullptr, nullptr);
    // A std::function, so that the lambda can call itself for the children. The nodes take copies
    // of the texts, and the catalogue items may go when this method ends.
    std::function<void(QTreeWidgetItem*, const std::vector<std::unique_ptr<TMUTreeItem>>&)> add =
        [&](QTreeWidgetItem* parent, const std::vector<std::unique_ptr<TMUTreeItem>>& list) {
            for (const auto& item : list) {
                const QString text = QString::fromStdString(item->name.str());
                // Skipping an item also skips everything below it.
                if (text.isEmpty() || text.compare("Mariner's Objects", Qt::CaseInsensitive) == 0) continue;
                auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeObjectTypes, {text});
                QString acronym, primitives;
                // The acronym and the geometry letters come from the first row of the item's own
                // table; other items keep both texts empty and serve as headings.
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
    // No class is chosen yet. TreeObjectTypesChange enables what the chosen class allows.
    for (QRadioButton* r : {RadioMUAddPoint, RadioMUAddLine, RadioMUAddArea}) r->setEnabled(false);
    BtnMUAddOk->setEnabled(false);
    ShowPage(3);
}

// Starts from nothing allowed at each change, so a heading or an unknown class leaves Continue
// disabled and no acronym from the class chosen before.
void TFormMU::TreeObjectTypesChange()
{
    if (m_building) return;
    for (QRadioButton* r : {RadioMUAddPoint, RadioMUAddLine, RadioMUAddArea}) r->setEnabled(false);
    BtnMUAddOk->setEnabled(false);
    m_classAcronym.clear();
    const QTreeWidgetItem* node = TreeObjectTypes->currentItem();
    // A heading carries no acronym and cannot be added.
    if (!node || node->data(0, Qt::UserRole).toString().isEmpty()) return;
    // A negative code means the dictionary does not know the class; the operator is told and the
    // choice stays blocked.
    if (chartengine::S57Dictionary::instance().classCode(node->data(0, Qt::UserRole).toString().toStdString()) < 0) {
        ShowMessage("Couldn't find Acronym in Database Dictionary");
        return;
    }
    m_classAcronym = node->data(0, Qt::UserRole).toString().toStdString();
    // Each known letter enables its button and checks it, so the last one wins: "PLA" enables all
    // three and leaves Area checked, "P" allows Point alone.
    const QString letters = node->data(0, Qt::UserRole + 1).toString().left(3);
    for (const QChar c : letters) {
        QRadioButton* r = c.toUpper() == u'P' ? RadioMUAddPoint : c.toUpper() == u'L' ? RadioMUAddLine : c.toUpper() == u'A' ? RadioMUAddArea : nullptr;
        if (!r) continue;
        r->setEnabled(true);
        r->setChecked(true);
    }
    BtnMUAddOk->setEnabled(true);
}

// Searches the tree from the current node on. Both sides are put in lower case, so the search
// ignores case, and an empty search text does nothing.
void TFormMU::BtnMUAddFindClick()
{
    const QString text = EditMUAddFind->text().toLower();
    if (text.isEmpty() || TreeObjectTypes->topLevelItemCount() == 0) return;
    // The nodes in display order (parents before their children), as their absolute indexes count them.
    std::vector<QTreeWidgetItem*> items;
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(TreeObjectTypes); *it; ++it) {
        items.push_back(*it);
        texts.push_back((*it)->text(0).toLower().toStdString());
    }
    const auto current = std::find(items.begin(), items.end(), TreeObjectTypes->currentItem());
    // Without a current node the search begins at the first one.
    const int start = current == items.end() ? 0 : static_cast<int>(current - items.begin());
    const int found = FindObjectTypeNode(texts, start, text.toStdString());
    TreeObjectTypes->setFocus();
    if (found >= 0) {
        QTreeWidgetItem* item = items[static_cast<std::size_t>(found)];
        // This also runs TreeObjectTypesChange, so a found class is at once ready to be added.
        TreeObjectTypes->setCurrentItem(item);
        TreeObjectTypes->scrollToItem(item, QAbstractItemView::PositionAtTop);
        return;
    }
    ShowMessage(QString("Cannot find the item '%1' you're searching for").arg(text).toStdString());
}

void TFormMU::BtnMUAddOkClick()
{
    if (!m_manager || !TreeObjectTypes->currentItem()) return;
    // 2 is an area, 1 a line and 0 a point. It is set before ContinueAdd because the grid methods
    // take their point limits from it.
    GeometryKindIndex = RadioMUAddArea->isChecked() ? 2 : RadioMUAddLine->isChecked() ? 1 : 0;
    m_manager->ContinueAdd(TreeObjectTypes->currentItem()->text(0).toStdString(), m_classAcronym, CheckMUFromNotice->isChecked());
}

void TFormMU::ListMUAttributesClick()
{
    if (m_manager) m_manager->SelectAttribute();
}

void TFormMU::BtnMUAttrSaveClick()
{
    if (m_manager) m_manager->SaveAttributes();
}

void TFormMU::BtnMUMetricsSaveClick()
{
    if (!m_manager) return;
    // The commit needs row numbers that match the list, so it must come before empty points are
    // removed and later ones move up.
    CommitPendingEdit(0, 0);
    RemoveEmptyPoints(MetricsPointsList);
    m_manager->SaveMetrics();
}

// --- ManualUpdateControls -------------------------------------------------------------------------------------------

void TFormMU::SetDataSets(const std::vector<std::string>& names)
{
    // No selection is announced to the manager here; it sets and reads the current set through the
    // two methods below.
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

// Drops the nodes and both lookups at once, because they hold pointers to items the tree deletes.
// The flag keeps the loss of the current item from being taken as a selection.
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

// Adds a node and returns its handle, its index in m_nodes; an unknown parent puts it at the top
// level. m_handles is the reverse lookup for SelectedHistoryNode. The image number is kept as item
// data for HistoryNodeImage.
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
    // Without a current item the lookup is for null, which is not in the map, and gives -1.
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

// Handles are given out from 0 upwards, so the first node added has handle 0.
int TFormMU::FirstHistoryNode() const { return m_nodes.empty() ? -1 : 0; }
void TFormMU::ClearMemo() { MemoMUHistory->clear(); }
void TFormMU::AddMemoLine(const std::string& line) { MemoMUHistory->appendPlainText(QString::fromStdString(line)); }
void TFormMU::EnableHighlight(bool enabled) { BtnMUHighlight->setEnabled(enabled); }
void TFormMU::EnableReject(bool enabled) { BtnMUReject->setEnabled(enabled); }
void TFormMU::SetMetricsSaveCaption(const std::string& caption) { BtnMUMetricsSave->setText(QString::fromStdString(caption)); }

// Shows the text over the right pages and waits until it is closed. The hook, if set, takes the
// text instead and its answer is not used.
void TFormMU::ShowMessage(const std::string& text)
{
    if (MessageHookForTesting) {
        (void)MessageHookForTesting(QString::fromStdString(text), 0);
        return;
    }
    // Must come before the panel's state is read: on a disabled form the panel reports itself
    // disabled too, and the last line would then leave it disabled for good.
    const AnswerableWhileBusy answerable(*this);
    const bool enabled = PanelMUHistory->isEnabled();
    PanelMUHistory->setEnabled(false);
    m_message->SetMessage(QString::fromStdString(text), 0);
    // The pages are placed relative to the form, so their position is turned into screen
    // coordinates for the frameless dialog.
    m_message->setGeometry(QRect(mapToGlobal(PagesMURight->pos()), PagesMURight->size()));
    m_message->exec();
    PanelMUHistory->setEnabled(enabled);
}

// Works like ShowMessage but with Yes and No. Only Yes gives true; closing the question by Escape
// counts as No.
bool TFormMU::AskYesNo(const std::string& text)
{
    if (MessageHookForTesting) return MessageHookForTesting(QString::fromStdString(text), 2) == 6;
    const AnswerableWhileBusy answerable(*this);
    const bool enabled = PanelMUHistory->isEnabled();
    PanelMUHistory->setEnabled(false);
    m_message->SetMessage(QString::fromStdString(text), 2);
    m_message->setGeometry(QRect(mapToGlobal(PagesMURight->pos()), PagesMURight->size()));
    const int result = m_message->exec();
    PanelMUHistory->setEnabled(enabled);
    return result == 6;
}

// Asks who makes the change. Gives no value when the dialog is cancelled, so the caller can tell
// that from a name.
std::optional<std::string> TFormMU::AskRespondent()
{
    if (RespondentHookForTesting) return RespondentHookForTesting();
    const AnswerableWhileBusy answerable(*this);
    m_modifiedBy->setGeometry(QRect(mapToGlobal(PagesMURight->pos()), PagesMURight->size()));
    // The result 1 comes after Accept has succeeded, so the name returned is not empty.
    if (m_modifiedBy->exec() != 1) return std::nullopt;
    return m_modifiedBy->RespondentName;
}

// --- From-Notice page -----------------------------------------------------------------------------------------------

void TFormMU::SetNoticeDatabases(const std::vector<std::string>& names)
{
    ComboMUMarinerDatabase->clear();
    for (const auto& n : names) ComboMUMarinerDatabase->addItem(QString::fromStdString(n));
    // Choosing the first entry by code does not raise activated, so the manager is not told and
    // has to fill the dependent lists itself.
    if (!names.empty()) ComboMUMarinerDatabase->setCurrentIndex(0);
}

std::string TFormMU::NoticeDatabase() const { return ComboMUMarinerDatabase->currentText().toStdString(); }
std::string TFormMU::NoticeText() const { return EditMUMarinerNotice->text().toStdString(); }

void TFormMU::SetNoticeAgencies(const std::vector<ValueItem>& agencies)
{
    // The agency list is kept sorted by its text.
    std::vector<ValueItem> sorted = agencies;
    // Compares byte by byte, so capitals come before small letters; agencies with equal text keep
    // the order they were given in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ValueItem& a, const ValueItem& b) { return a.text < b.text; });
    ComboMUMarinerAgency->clear();
    // The code travels with the item, since its position after sorting no longer matches the
    // caller's list.
    for (const auto& a : sorted) ComboMUMarinerAgency->addItem(QString::fromStdString(a.text), QVariant::fromValue<qlonglong>(a.code));
    if (!sorted.empty()) ComboMUMarinerAgency->setCurrentIndex(0);
}

std::optional<ValueItem> TFormMU::SelectedNoticeAgency() const
{
    const int i = ComboMUMarinerAgency->currentIndex();
    if (i < 0) return std::nullopt;
    return ValueItem{ComboMUMarinerAgency->itemText(i).toStdString(), ComboMUMarinerAgency->itemData(i).toLongLong()};
}

// Selects the agency if it is listed; otherwise the former selection stays. True means that some
// agency is selected, not that the abbreviation was found.
bool TFormMU::SelectNoticeAgency(const std::string& abbreviation)
{
    const int i = ComboMUMarinerAgency->findText(QString::fromStdString(abbreviation), Qt::MatchExactly);
    if (i >= 0) ComboMUMarinerAgency->setCurrentIndex(i);
    return ComboMUMarinerAgency->currentIndex() >= 0;
}

void TFormMU::SetNoticeAgencyName(const std::string& name) { EditMUMarinerAgency->setText(QString::fromStdString(name)); }

// Shows the charts in sorted order and selects the first. An empty list leaves the box empty, and
// NoticeChart then returns an empty text.
void TFormMU::SetNoticeCharts(const std::vector<std::string>& charts)
{
    std::vector<std::string> sorted = charts;
    std::sort(sorted.begin(), sorted.end());
    ComboMUMarinerSource->clear();
    for (const auto& c : sorted) ComboMUMarinerSource->addItem(QString::fromStdString(c));
    if (!sorted.empty()) ComboMUMarinerSource->setCurrentIndex(0);
}

std::string TFormMU::NoticeChart() const { return ComboMUMarinerSource->currentText().toStdString(); }

}  // namespace orveld::catalogue
