/*
 * Turns the bar's clicks, keys and typing into calls on the shared selection model, the object
 * database and the window host, and mirrors the model's rows in the drop-down list. A handler
 * stores the sort or search in objectSelection() and asks for a fill; the rows come back through
 * onRowsChanged into RefreshRows. Choosing a row only arms the buttons, and selectRow then loads
 * it, which is what makes an export possible. The constructor plants callbacks in program-wide
 * objects and the destructor removes them, so two windows alive at once would replace each other's
 * callbacks.
 */
#include "chartprogram/userobjects/TDbObj.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/userobjects/LstFiles.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <filesystem>

namespace orveld {
namespace {

// The row list: a drop-down list that tells when it drops down.
class RowList : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    // The base class has no signal for opening, hence the override. The callback runs first, so
    // what it changes is settled before the list appears; it also runs when cmbSortSelect opens
    // the list from code.
    void showPopup() override {
        if (onDropDown) onDropDown();
        QComboBox::showPopup();
    }
};

// Compares only the tail, both sides in upper case: for "a.lst" and ".LST" the offset is 5 - 4 =
// 1. A text shorter than the suffix must leave early, or the unsigned subtraction would wrap.
bool endsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    // toupper is undefined for negative values, so characters above 127 have to go through
    // unsigned char.
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            std::toupper(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

std::string dataFolder() { return os::mapPath("Data").string(); }

}  // namespace

TDbObj::TDbObj(QWidget* parent) : QDialog(parent) {
    setObjectName("DbObj");
    setWindowTitle("Select by name/id");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font("Haettenschweiler");
    font.setPixelSize(20);
    setFont(font);

    // Radio buttons with the same parent exclude each other in Qt, so checking one of these two
    // unchecks the other without a button group.
    rbSort = new QRadioButton("Sort", this);
    rbSort->setObjectName("rbSort");
    rbSort->setChecked(true);
    rbSearch = new QRadioButton("Search", this);
    rbSearch->setObjectName("rbSearch");
    cmbSort = new QComboBox(this);
    cmbSort->setObjectName("cmbSort");
    // The position of an entry is what SetSortChoice receives, so reordering these texts changes
    // which sort they trigger. The search fields below are passed on by index in the same way.
    cmbSort->addItems({" name/id", " from", " to", " passing", " age"});
    cmbSearch = new QComboBox(this);
    cmbSearch->setObjectName("cmbSearch");
    cmbSearch->addItems({" name", " from", " to", " owner", " tag"});
    edTxt = new QLineEdit(this);
    edTxt->setObjectName("edTxt");
    txTxt = new QLabel(this);
    txTxt->setObjectName("txTxt");
    // The local pointer keeps the RowList type, because lbListObj is a plain QComboBox pointer and
    // cannot reach onDropDown.
    auto* list = new RowList(this);
    lbListObj = list;
    lbListObj->setObjectName("lbListObj");
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::Monospace);
    fixed.setBold(true);
    fixed.setPixelSize(19);
    lbListObj->setFont(fixed);
    lbListObj->setMaxVisibleItems(40);
    lbListObj->setMinimumContentsLength(56);
    // The width follows the 56 characters set above and not the rows, so a refill does not resize
    // the bar.
    lbListObj->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The filter sees a key before the list does; without it the combo box would use the arrow
    // keys to step through its rows.
    lbListObj->installEventFilter(this);
    btnSelect = new QPushButton("Select", this);
    btnSelect->setObjectName("btnSelect");
    btnRetour = new QPushButton("Retour", this);
    btnRetour->setObjectName("btnRetour");
    btnImport = new QPushButton("Import", this);
    btnImport->setObjectName("btnImport");
    btnExport = new QPushButton("Export", this);
    btnExport->setObjectName("btnExport");
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");

    auto* top = new QHBoxLayout;
    top->addWidget(rbSort);
    top->addWidget(rbSearch);
    top->addWidget(cmbSort);
    top->addWidget(cmbSearch);
    top->addWidget(edTxt, 1);
    top->addWidget(txTxt);
    top->addStretch();
    top->addWidget(btnImport);
    top->addWidget(btnExport);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbListObj, 1);
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnRetour);
    bottom->addWidget(btnOK);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    rows->addLayout(top);
    rows->addLayout(bottom);
    resize(655, 72);

    // Clicked, activated and textEdited report only what the user does. FormShow and rbSearchClick
    // can therefore reset the controls from code without starting these handlers.
    connect(rbSort, &QRadioButton::clicked, this, [this] { rbSortClick(); });
    connect(rbSearch, &QRadioButton::clicked, this, [this] { rbSearchClick(); });
    connect(cmbSort, &QComboBox::activated, this, [this] { cmbSortSelect(); });
    connect(cmbSearch, &QComboBox::activated, this, [this] { cmbSearchSelect(); });
    connect(edTxt, &QLineEdit::textEdited, this, [this] { edTxtChange(); });
    connect(lbListObj, &QComboBox::activated, this, [this] { lbListObjSelect(); });
    list->onDropDown = [this] { lbListObjDropDown(); };
    // The signal carries a checked flag, which is false for a plain push button. Connected
    // directly it would arrive as withSender = false and load the route reversed, so the lambda
    // passes true itself.
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(true); });
    connect(btnRetour, &QPushButton::clicked, this, [this] { btnRetourClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });

    // Filter indexes count from 1 here while Qt's list counts from 0. A cancelled dialog returns
    // the default SaveChoice with accepted still false.
    saveDialog = [this](const std::string& folder, const std::string& proposed, int filterIndex) {
        SaveChoice c;
        QFileDialog dialog(this, QString(), os::toQString(folder),
                           QStringLiteral("Pradu LST file (*.lst);;Excel CSV file (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList filters = dialog.nameFilters();
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
        if (!proposed.empty()) dialog.selectFile(os::toQString(proposed));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return c;
        c.accepted = true;
        c.path = os::fromQString(dialog.selectedFiles().front());
        // The second filter gives 1 + 1 = 2. A filter that is not found gives -1 + 1 = 0, which is
        // raised to 1, the LST filter.
        c.filterIndex = std::max(1, int(filters.indexOf(dialog.selectedNameFilter())) + 1);
        return c;
    };
    openDialog = [this](const std::string& folder) {
        return os::fromQString(QFileDialog::getOpenFileName(this, QString(), os::toQString(folder),
                                                            QStringLiteral("Pradu LST file (*.lst)")));
    };
    moveCursor = [](int x, int y) { QCursor::setPos(x, y); };

    ObjectSelectionModel& model = objectSelection();
    model.onRowsChanged = [this] { RefreshRows(); };
    // This callback captures nothing and changes only the model; the window's own controls are
    // reset by FormShow.
    objectDatabase().resetSelectionDialog = [] {
        ObjectSelectionModel& m = objectSelection();
        m.sortChoice = 0;
        m.searchText.clear();
    };
    UpdateSortSearchControls();
}

// onRowsChanged captures this window, so it must be gone before the window is, or the next change
// of rows would call into a destroyed object.
TDbObj::~TDbObj() {
    objectSelection().onRowsChanged = nullptr;
    objectDatabase().resetSelectionDialog = nullptr;
}

void TDbObj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Passing them on would empty the list and the search text in the middle of a pick.
    if (!event->spontaneous()) FormShow();
}

void TDbObj::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

bool TDbObj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbListObj && event->type() == QEvent::KeyPress) {
        // Returning true swallows the key, so the combo box does not act on it a second time.
        if (lbListObjKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Aims 50 pixels in from the button's left edge at half its height, in screen coordinates: a 24
// pixel high button at (600, 40) gives (650, 52). An empty moveCursor hook turns the movement off.
void TDbObj::cursorTo(QWidget* button) {
    if (!moveCursor || !button) return;
    const QPoint p = button->mapToGlobal(QPoint(50, button->height() / 2));
    moveCursor(p.x(), p.y());
}

// Puts the controls into their starting state before the model's own FormShow runs.
// UpdateSortSearchControls comes last because its hint text is computed from the model.
void TDbObj::FormShow() {
    ObjectSelectionModel& model = objectSelection();
    lbListObj->clear();
    btnSelect->setEnabled(false);
    btnRetour->setEnabled(false);
    btnExport->setEnabled(false);
    const ObjectPickState& pick = objectPickState();
    // Import is offered only for select kind 2 with no object action pending; lbListObjSelect
    // turns it off again as soon as a row is chosen.
    btnImport->setEnabled(chartInputState().SelectKind == 2 && pick.ObjectAction == 0);
    objectWindowsHost().LayoutPanels();
    rbSort->setChecked(true);
    cmbSort->setCurrentIndex(0);
    cmbSearch->setCurrentIndex(0);
    edTxt->clear();
    model.FormShow();
    UpdateSortSearchControls();
}

void TDbObj::FormHide() { objectSelection().FormHide(); }

// Shows the sort box or the search box with its text field, depending on the radio buttons. Call
// it after a change of the model's sort choice, since SortHint reads the model.
void TDbObj::UpdateSortSearchControls() {
    const bool search = rbSearch->isChecked();
    cmbSort->setVisible(!search);
    cmbSearch->setVisible(search);
    edTxt->setVisible(search);
    txTxt->setText(os::toQString(objectSelection().SortHint(UserText("ListDlg", "10a", "modified"),
                                                            UserText("ListDlg", "10b", "map center"))));
}

// The combo box kept its index while the search was in use, so that sort is handed to the model
// again before the hint and the rows are renewed.
void TDbObj::rbSortClick() {
    ObjectSelectionModel& model = objectSelection();
    model.SetSortChoice(cmbSort->currentIndex());
    UpdateSortSearchControls();
    model.refill = true;
    FillObjectList();
}

// Clearing the field from code does not run edTxtChange, so no new fill is requested until the
// user types or picks a search field.
void TDbObj::rbSearchClick() {
    UpdateSortSearchControls();
    edTxt->clear();
    edTxt->setFocus();
}

void TDbObj::cmbSortSelect() {
    ObjectSelectionModel& model = objectSelection();
    model.SetSortChoice(cmbSort->currentIndex());
    UpdateSortSearchControls();
    FillObjectList();
    // Opening the list also runs lbListObjDropDown, which disables Select, Retour and Export until
    // a row is chosen.
    if (isVisible()) lbListObj->showPopup();
}

// rbSearchClick has emptied the text field, so the model gets the new field with an empty search
// text to match.
void TDbObj::cmbSearchSelect() {
    rbSearchClick();
    objectSelection().SetSearch(cmbSearch->currentIndex(), std::string());
    UpdateSortSearchControls();
    FillObjectList();
    edTxt->setFocus();
}

void TDbObj::edTxtChange() {
    // Override cursors stack in Qt: each one set needs its own restore, so an early return must
    // not be added between the two calls.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list is refilled on every keystroke; it is not dropped down here, so the typing stays in the
    // search field.
    objectSelection().SetSearch(cmbSearch->currentIndex(), os::fromQString(edTxt->text()));
    FillObjectList();
    QApplication::restoreOverrideCursor();
}

// Arms the buttons for the row just chosen without loading it. Export stays off until selectRow
// has loaded a route, and Retour is not offered for object action 2.
void TDbObj::lbListObjSelect() {
    if (m_filling) return;
    btnSelect->setEnabled(true);
    btnRetour->setEnabled(objectPickState().ObjectAction != 2);
    btnExport->setEnabled(false);
    btnImport->setEnabled(false);
    cursorTo(btnSelect);
    objectSelection().RowChosen(lbListObj->currentIndex());
    userDataHost().RequestOverlayRedraw();
}

// In select mode 102 with a route loaded, the host's select command runs before the list opens.
// The buttons go off because they belong to the previous choice.
void TDbObj::lbListObjDropDown() {
    if (objectPickState().ObjectSelectMode == 102 && EditedRoute()->id != 0) objectWindowsHost().RtSelectExecute(false);
    btnSelect->setEnabled(false);
    btnRetour->setEnabled(false);
    btnExport->setEnabled(false);
}

bool TDbObj::lbListObjKeyDown(int key) {
    ReportOperatorActivity(0);
    ObjectWindowsHost& host = objectWindowsHost();
    // While the video input is switched away, any key only brings the monitor input back. It
    // counts as used, so Enter does not also load a route the operator cannot see.
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right) {
        btnSelectClick(true);
        return true;
    }
    if (key == Qt::Key_Left) {
        btnRetourClick();
        return true;
    }
    return false;
}

// Shared end of Select and Retour. The row is -1 while nothing is chosen; the cursor then stays
// where it is instead of jumping to OK.
void TDbObj::selectRow(bool reversed) {
    const int row = lbListObj->currentIndex();
    (void)objectSelection().Select(row, reversed, isVisible());
    // Judged after Select, since that call may change the edited route; an id of 0 means that none
    // is loaded.
    btnExport->setEnabled(EditedRoute()->id != 0 && objectPickState().ObjectAction != 2);
    btnSelect->setEnabled(false);
    btnRetour->setEnabled(false);
    if (row >= 0) cursorTo(btnOK);
}

void TDbObj::btnSelectClick(bool withSender) { selectRow(!withSender); }

void TDbObj::btnRetourClick() { selectRow(true); }

void TDbObj::btnOKClick() {
    // The host ends the pick before the window hides, because hiding runs the model's FormHide
    // through hideEvent.
    objectWindowsHost().RtOkExecute(true);
    hide();
}

void TDbObj::btnImportClick() {
    const std::string path = openDialog ? openDialog(dataFolder()) : std::string();
    std::error_code ec;
    // The error code form of exists reports a failed file check as false instead of throwing.
    if (path.empty() || !std::filesystem::exists(path, ec)) return;
    // The backup call below takes no path argument, so the chosen file is put into the shared
    // paths first.
    userDataState().paths.targetPath = path;
    if (endsWithNoCase(path, ".LST")) {
        (void)userObjects().BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true);
        R_typ& route = *EditedRoute();
        // The result of the call is not used; a non-zero id of the edited route is taken as the
        // sign that a route is loaded.
        if (route.id != 0) {
            userDataState().routes.routeChanged = true;
            SetRouteInStoredOrder(true);
            ObjectWindowsHost& host = objectWindowsHost();
            host.ReleaseRouteBarButtons(false);
            host.ClearPendingObjectCommand();
            if (positionList().shown) positionList().ListObject(route.id);
            host.UpdateDataCopyOptions();
            hide();
            // hide() has already run the model's FormHide at this point, so these three resets
            // have the last word over anything it sets.
            chartInputState().PickFound = false;
            chartInputState().SelectKind = 0;
            objectSelection().refill = false;
            userDataHost().RequestOverlayRedraw();
        }
    }
    cursorTo(btnOK);
}

void TDbObj::btnExportClick() {
    R_typ& route = *EditedRoute();
    // A reference to the shared setting: assigning it below makes the next export propose the same
    // format.
    int& saveType = LastRouteSaveType();
    // The dialog knows two filters only, so a stored 0 becomes 1 and a stored 3 becomes 2.
    const int filter = std::clamp(saveType, 1, 2);
    const SaveChoice choice =
        saveDialog ? saveDialog(dataFolder(), ExportFileProposal(route.name, saveType), filter) : SaveChoice{};
    if (!choice.accepted || choice.path.empty()) return;
    const ExportName name = ExportNameFor(choice.path, choice.filterIndex);
    std::string path = choice.path;
    if (!name.question.empty()) {
        const bool yes = os::showMessageBox({name.question, "Change route filename?", os::MessageIcon::Question,
                                             os::MessageButtons::YesNo, false}) == os::MessageResult::Yes;
        // The changed name is used after a Yes, or after either answer when changedWhateverAnswer
        // is set; otherwise the name typed in the dialog stands.
        if (yes || name.changedWhateverAnswer) path = name.changed;
    }
    userDataState().paths.targetPath = path;
    bool written = false;
    // The ending of the final name decides the format, not the chosen filter: "trip.csv" is
    // written as a table, and a name with another ending as route sentences.
    if (endsWithNoCase(path, ".CSV")) {
        saveType = 2;
        written = WriteTextFile(path, RouteCsvText());
    } else {
        saveType = 1;
        // WriteRouteSentences gets no file name, so the target is handed over in pathBuffer.
        userDataState().paths.pathBuffer = path;
        written = userObjects().WriteRouteSentences(3);
    }
    if (!written) return;
    os::showMessageBox(usertext::FileSaved() + " " + path, "Saved", os::MessageIcon::Information);
}

void TDbObj::FillObjectList() { objectSelection().FillObjectList(); }

// Rebuilds the list with m_filling set, so that lbListObjSelect ignores any selection made during
// the rebuild.
void TDbObj::RefreshRows() {
    const ObjectSelectionModel& model = objectSelection();
    m_filling = true;
    lbListObj->clear();
    for (const std::string& row : model.rows) lbListObj->addItem(os::toQString(row));
    // The popup is as high as its rows within limits: 0 rows give 1, 12 give 12 and 300 give 40.
    lbListObj->setMaxVisibleItems(std::clamp(int(model.rows.size()), 1, 40));
    // Adding to an empty combo box makes its first row current. Going back to -1 keeps a row from
    // counting as chosen before the user picks one.
    lbListObj->setCurrentIndex(-1);
    m_filling = false;
}

}  // namespace orveld
