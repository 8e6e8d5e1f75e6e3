/*
 * Builds the target window in code and keeps its widgets in step with a model that holds the
 * window's state. User actions are handed to m_model, which updates its view; applyView() then
 * copies that view into the labels, buttons, pages, height and visibility, so a widget's state
 * follows the model even when a click has just changed it. While applyView() runs, m_applying
 * tells the signal handlers that a change comes from the program and must not go back to the
 * model. Two smaller copies, applyMessagePage() and applyOwnPage(), refresh one page while the
 * user types in it. The event filter handles what signals don't cover: clicks on the colour
 * swatches, keys in the message editor and the focus that steers the on-screen keyboard.
 */
#include "chartprogram/targets/TArpaDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/targets/AisPortOutput.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/targets/TargetTexts.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>

namespace orveld {

namespace {

// The window is a stack of horizontal bands, each constant being the y where one ends and the next
// begins. The value panel is 142 - 28 = 114 pixels high, which is six rows of kRowHeight (6 * 19 =
// 114); changing the row height or the number of rows means moving these bounds too.
constexpr int kHeaderBottom = 28;
constexpr int kPanelBottom = 142;
constexpr int kControlsBottom = kTargetWindowSmallHeight;     // 209
constexpr int kPagesBottom = kTargetWindowMediumHeight;       // 441
constexpr int kRowHeight = 19;

QString q(const std::string& text) { return os::toQString(text); }
// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0xFF8000 gives (255,
// 128, 0). Higher bits are masked away.
QColor colourOf(TargetRgb rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The window's font: Haettenschweiler 20 px where it is installed, else a condensed face at a size that
// fits the same layout.
QFont windowFont() {
    QFont f(QStringLiteral("Haettenschweiler"));
    f.setPixelSize(20);
    // QFontInfo names the font really in use. QFont::family() would return the requested name even
    // where the face is missing and another one was substituted.
    if (QFontInfo(f).family() == QStringLiteral("Haettenschweiler")) return f;
    QFont c(QStringLiteral("DejaVu Sans Condensed"));
    c.setPixelSize(12);
    return c;
}

// Places a label by fixed coordinates within its parent, which owns it. A name makes the label
// reachable for valueLabel() and thus for applyView(); captions that never change are passed
// nullptr.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, parent);
    if (name != nullptr) l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

// Draws the date cell of an outdated met/hydro report in the attention colour.
class MetGridDelegate : public QStyledItemDelegate {
public:
    // The dialog is the delegate's parent and so deletes it; the table view doesn't take ownership
    // of a delegate.
    MetGridDelegate(TArpaDlg* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Only the value cell of the first row (row 0, column 1) is redrawn, and only while the
        // view says the report is outdated. Other cells keep the standard painting.
        if (index.row() != 0 || index.column() != 1 || !m_dialog->model().view().metOutdated) return;
        painter->save();
        // The base class has already drawn the text in the normal colour, so the cell is cleared
        // before the text is drawn again. The one-pixel inset leaves the cell's edge alone.
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), option.palette.base());
        // The colour is asked for at each paint, so a scheme change needs no more than a repaint
        // here.
        painter->setPen(colourOf(m_dialog->host().AttentionTextColour()));
        painter->drawText(option.rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
    }

private:
    TArpaDlg* m_dialog;
};

}  // namespace

// The order of the build steps matters: the keyboard's handler, the swatch painting and
// colourFields() dereference widgets made by buildControls() and buildPages(), so they come after
// them. The flags ask for a title bar without the default window buttons; a close request can
// still arrive another way, see closeEvent().
TArpaDlg::TArpaDlg(TargetWindowContext context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_model(std::move(context)) {
    setObjectName("ArpaDlg");
    setWindowTitle("Target");
    setFont(windowFont());
    m_valueFont = font();
    m_valueFont.setBold(true);
    setFixedWidth(kTargetWindowWidth);
    setFixedHeight(kTargetWindowSmallHeight);
    buildHeaderAndPanel();
    buildControls();
    buildPages();
    iKeyBoard1 = new OnScreenKeyboard(OnScreenKeyboard::Layout::Message, this);
    iKeyBoard1->setObjectName("iKeyBoard1");
    iKeyBoard1->setGeometry(0, kPagesBottom, kTargetWindowWidth, kTargetWindowFullHeight - kPagesBottom);
    // Only a selection that begins at position 0 is dropped, such as a whole text selected on
    // entry. One that starts further on is kept, and without a selection selectionStart() is -1,
    // so the cursor stays where it is.
    connect(iKeyBoard1, &OnScreenKeyboard::keyTyped, this, [this] {
        // Typing into the destination box adds to its text rather than replacing a selection from 0.
        if (iKeyBoard1->target() == cmbDest->lineEdit() && cmbDest->lineEdit()->selectionStart() == 0) {
            cmbDest->lineEdit()->deselect();
            cmbDest->lineEdit()->end(false);
        }
    });
    // The model knows no widgets, so it shows and hides the simulated target dialog through these
    // callbacks. m_simDialog may be null, in which case they do nothing. They capture this, which
    // is sound because the model is a member of the window.
    m_model.showSimulatedTargetDialog = [this] {
        if (m_simDialog && !m_simDialog->isVisible()) m_simDialog->show();
    };
    m_model.hideSimulatedTargetDialog = [this] {
        if (m_simDialog && m_simDialog->isVisible()) m_simDialog->hide();
    };
    m_model.paintMarkColours = [this] { ApplyMarkColours(true); };
    // Gives the swatches their first colours; before buildControls() the entries of colourPanels
    // can't be used.
    ApplyMarkColours(true);
    // The field colours are explicit palette entries, worked out from the scheme of the moment, so
    // they have to be computed again when the scheme changes.
    FollowColourScheme(this, [this] { colourFields(); });
}

TArpaDlg::~TArpaDlg() = default;

void TArpaDlg::buildHeaderAndPanel() {
    txId = label(this, "txId", QString(), QRect(2, 4, 66, 22));
    txArpaId = label(this, "txArpaId", QString(), QRect(68, 4, 48, 22));
    edArpaId = new QLineEdit(this);
    edArpaId->setObjectName("edArpaId");
    edArpaId->setToolTip("Target info text");
    edArpaId->setMaxLength(31);
    edArpaId->setGeometry(118, 3, 160, 23);
    // textEdited is sent for the user's typing but not for setText(), so the refresh in
    // applyView() doesn't come back here as an edit. The model gets the text after each keystroke.
    connect(edArpaId, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_applying) m_model.edArpaIdChange(os::fromQString(t));
    });

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(0, kHeaderBottom, kTargetWindowWidth, kPanelBottom - kHeaderBottom);
    // Four columns: c0 and c1 hold the caption and value of the left half, c2 and c3 those of the
    // right half. Coordinates are relative to Panel1, not to the window.
    const int c0 = 4, c1 = 42, c2 = 142, c3 = 184;
    // Row r starts at 2 + 19r, so row(5) is 97. With the last row's height of 17 it ends at 114,
    // the height of the panel.
    auto row = [](int r) { return 2 + r * kRowHeight; };
    label(Panel1, "txArpaLat", QString(), QRect(c0, row(0), 134, 18));
    label(Panel1, "txArpaLon", QString(), QRect(c2, row(0), 134, 18));
    label(Panel1, nullptr, "BRG:", QRect(c0, row(1), 38, 18));
    label(Panel1, "txBrg", QString(), QRect(c1, row(1), 96, 18));
    label(Panel1, nullptr, "DIST:", QRect(c2, row(1), 40, 18));
    label(Panel1, "txDist", QString(), QRect(c3, row(1), 92, 18));
    label(Panel1, "lbCourse", "COG:", QRect(c0, row(2), 38, 18));
    label(Panel1, "txCourse", QString(), QRect(c1, row(2), 96, 18));
    label(Panel1, "lbSpeed", "SOG:", QRect(c2, row(2), 40, 18));
    label(Panel1, "txSpeed", QString(), QRect(c3, row(2), 92, 18));
    label(Panel1, "lbCpa", "CPA:", QRect(c0, row(3), 38, 18));
    label(Panel1, "txCpa", QString(), QRect(c1, row(3), 96, 18));
    label(Panel1, "lbTcpa", "TCPA:", QRect(c2, row(3), 40, 18));
    label(Panel1, "txTcpa", QString(), QRect(c3, row(3), 92, 18));
    label(Panel1, "lbHeading", "HDG:", QRect(c0, row(4), 38, 18));
    label(Panel1, "txHeading", QString(), QRect(c1, row(4), 96, 18));
    label(Panel1, "lbRot", "ROT:", QRect(c2, row(4), 40, 18));
    label(Panel1, "txRot", QString(), QRect(c3, row(4), 92, 18));
    // The last row is a pixel shorter than the others: it ends on the panel's bottom edge, not below it.
    label(Panel1, "txStatus", QString(), QRect(c0, row(5), 230, kRowHeight - 2));
    label(Panel1, "txArpaPosQual", QString(), QRect(250, row(5), 26, kRowHeight - 2));
    // Shares the rectangle of txStatus. Made later, it lies on top, and applyView() shows it only
    // when the view has a text for it.
    label(Panel1, "txOwnShip", QString(), QRect(c0, row(5), 230, kRowHeight - 2));
    // These labels get members of their own; the other values of the panel are reached by object
    // name through valueLabel().
    txArpaLat = Panel1->findChild<QLabel*>("txArpaLat");
    txArpaLon = Panel1->findChild<QLabel*>("txArpaLon");
    txStatus = Panel1->findChild<QLabel*>("txStatus");
    txArpaPosQual = Panel1->findChild<QLabel*>("txArpaPosQual");

    // The aid-to-navigation panel lies over the course, CPA and heading rows.
    pnAtoN = new QFrame(Panel1);
    pnAtoN->setObjectName("pnAtoN");
    pnAtoN->setGeometry(0, row(2), kTargetWindowWidth - 2, 4 * kRowHeight);
    // Without a filled background the labels underneath would show through. They aren't hidden by
    // this panel, only covered, which is also why applyView() raises it.
    pnAtoN->setAutoFillBackground(true);
    label(pnAtoN, nullptr, "MMSI:", QRect(c0, 0, 50, 18));
    label(pnAtoN, "txMmsiAtoN", QString(), QRect(56, 0, 220, 18));
    label(pnAtoN, nullptr, "Type:", QRect(c0, kRowHeight, 50, 18));
    label(pnAtoN, "txTypeAtoN", QString(), QRect(56, kRowHeight, 220, 18));
    label(pnAtoN, nullptr, "Status:", QRect(c0, 2 * kRowHeight, 50, 18));
    label(pnAtoN, "txStatusAtoN", QString(), QRect(56, 2 * kRowHeight, 220, 18));
    label(pnAtoN, nullptr, "Size:", QRect(c0, 3 * kRowHeight, 50, 18));
    label(pnAtoN, "txSizeAtoN", QString(), QRect(56, 3 * kRowHeight, 220, 18));
    pnAtoN->hide();
}

void TArpaDlg::buildControls() {
    pnCtrls = new QFrame(this);
    pnCtrls->setObjectName("pnCtrls");
    pnCtrls->setGeometry(0, kPanelBottom, kTargetWindowWidth, kControlsBottom - kPanelBottom);
    auto button = [this](const char* name, const QString& text, int x, int y, int w, bool checkable = false) {
        auto* b = new QPushButton(text, pnCtrls);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 30);
        b->setCheckable(checkable);
        // A click on these buttons doesn't take the keyboard focus, so the cursor stays in the
        // text field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btnMess = button("btnMess", "Message", 1, 2, 50, true);
    btnAis = button("btnAis", "I N F O", 52, 2, 46, true);
    btnOwn = button("btnOwn", "Change", 99, 2, 44);
    btnNextPage = button("btnNextPage", "Next page", 144, 2, 50);
    btnAssociated = button("btnAssociated", "Associated", 195, 2, 46);
    btnOK = button("btnOK", "Close", 242, 2, 38);
    btnAis->setChecked(true);
    // The handlers hang on clicked, which setChecked() doesn't emit. applyView() can therefore set
    // the check states without starting a handler again.
    connect(btnMess, &QPushButton::clicked, this, [this] { btnMessClick(); });
    connect(btnAis, &QPushButton::clicked, this, [this] { btnAisClick(); });
    connect(btnOwn, &QPushButton::clicked, this, [this] { btnOwnClick(); });
    connect(btnNextPage, &QPushButton::clicked, this, [this] { btnNextPageClick(); });
    connect(btnAssociated, &QPushButton::clicked, this, [this] { btnNextAssociatedClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    gbTrack = new QFrame(pnCtrls);
    gbTrack->setObjectName("gbTrack");
    gbTrack->setGeometry(0, 34, 228, 32);
    Save = new QPushButton("Save", gbTrack);
    Save->setObjectName("Save");
    Save->setToolTip("Save target track");
    Save->setGeometry(1, 1, 40, 28);
    Delete = new QPushButton("Clear", gbTrack);
    Delete->setObjectName("Delete");
    Delete->setToolTip("Delete taget track");
    Delete->setGeometry(42, 1, 40, 28);
    ckActive = new QCheckBox("Activate", gbTrack);
    ckActive->setObjectName("ckActive");
    ckActive->setGeometry(84, 1, 70, 28);
    // As with the buttons above, clicks here leave the focus where it was.
    for (QWidget* w : {static_cast<QWidget*>(Save), static_cast<QWidget*>(Delete), static_cast<QWidget*>(ckActive)})
        w->setFocusPolicy(Qt::NoFocus);
    static const char* const kPanelNames[6] = {"pnRed", "pnBlue", "pnGreen", "pnYellow", "pnMagenta", "pnBlack"};
    // The swatches stand 12 pixels apart and are 11 wide: the last starts at 156 + 5 * 12 = 216
    // and ends at 227, just inside the 228 pixels of gbTrack. The position in colourPanels is also
    // the index into the host's MarkColours().
    for (int i = 0; i < 6; ++i) {
        auto* p = new QFrame(gbTrack);
        p->setObjectName(kPanelNames[i]);
        p->setFrameShape(QFrame::Box);
        p->setGeometry(156 + i * 12, 8, 11, 16);
        // The swatch's colour is its palette's Window colour, which is only painted when the
        // background is filled.
        p->setAutoFillBackground(true);
        // A QFrame has no clicked signal, so eventFilter() catches the mouse press.
        p->installEventFilter(this);
        colourPanels[static_cast<std::size_t>(i)] = p;
    }
    connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(Delete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(ckActive, &QCheckBox::clicked, this, [this](bool on) {
        if (m_applying) return;
        m_model.ckActiveClick(on);
    });
    ckCPA = new QCheckBox("CPA", pnCtrls);
    ckCPA->setObjectName("ckCPA");
    ckCPA->setToolTip("Display CPA on chart");
    ckCPA->setFocusPolicy(Qt::NoFocus);
    ckCPA->setGeometry(230, 35, 50, 28);
    connect(ckCPA, &QCheckBox::clicked, this, [this](bool on) { m_model.ckCPAClick(on); });
}

void TArpaDlg::buildPages() {
    pages = new QStackedWidget(this);
    pages->setObjectName("pages");
    pages->setGeometry(0, kControlsBottom, kTargetWindowWidth, kPagesBottom - kControlsBottom);
    // Makes an empty page and adds it to the stack, which then owns it. The first page added,
    // pnAis, becomes the current one until applyView() picks another.
    auto page = [this](const char* name) {
        auto* f = new QFrame(pages);
        f->setObjectName(name);
        f->setFrameShape(QFrame::StyledPanel);
        pages->addWidget(f);
        return f;
    };
    // Lays out caption and value pairs 22 pixels apart. The value's x and width both depend on
    // labelWidth so that its right edge stays at 278: with 52 it starts at 58 and is 220 wide. A
    // null caption leaves the left column free.
    auto pairRows = [](QFrame* f, const std::vector<std::pair<const char*, const char*>>& rows, int labelWidth) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int y = 4 + static_cast<int>(i) * 22;
            if (rows[i].first != nullptr) label(f, nullptr, rows[i].first, QRect(4, y, labelWidth, 20));
            label(f, rows[i].second, QString(), QRect(6 + labelWidth, y, 272 - labelWidth, 20));
        }
    };
    pnAis = page("pnAis");
    pairRows(pnAis, {{"Call:", "txCall"}, {"IMO:", "txImo"}, {"MMSI:", "txMmsi"}, {nullptr, "txSecCh"},
                     {"Type:", "txType"}, {"Cargo:", "txCargo"}, {"Dest.:", "txDest"}, {"ETA:", "txEta"},
                     {"Size:", "txSize"}},
             52);
    // The caption for the row that pairRows() left without one, the fourth (y = 4 + 3 * 22 = 70).
    // It needs a name because applyView() hides it together with its value.
    label(pnAis, "lbSecCh", "Sec./ Ch.", QRect(4, 4 + 3 * 22, 52, 20));
    pnRadar = page("pnRadar");
    pairRows(pnRadar, {{"Status:", "txRadarStatus"}, {"Type:", "txRadarType"}, {"Alert:", "txRadarAlert"},
                       {"Acquired:", "txRadarAcq"}, {"MMSI:", "txRadarMmsi"}},
             62);
    pnMeto = page("pnMeto");
    gdAtoN = new QTableWidget(pnMeto);
    gdAtoN->setObjectName("gdAtoN");
    gdAtoN->setGeometry(1, 1, kTargetWindowWidth - 2, kPagesBottom - kControlsBottom - 2);
    gdAtoN->setColumnCount(2);
    gdAtoN->horizontalHeader()->hide();
    gdAtoN->verticalHeader()->hide();
    gdAtoN->verticalHeader()->setDefaultSectionSize(20);
    gdAtoN->setColumnWidth(0, 120);
    gdAtoN->horizontalHeader()->setStretchLastSection(true);
    gdAtoN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdAtoN->setSelectionMode(QAbstractItemView::NoSelection);
    // One delegate serves the whole grid and decides per cell whether the outdated colour applies.
    gdAtoN->setItemDelegate(new MetGridDelegate(this));

    pnMess = page("pnMess");
    static const char* const kChannels[3] = {"A", "B", "A+B"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(kChannels[i], pnMess);
        box->setObjectName(QString("ckChannel%1").arg(kChannels[i]));
        static const int kX[3] = {4, 40, 76};
        static const int kW[3] = {36, 36, 54};
        box->setGeometry(kX[i], 2, kW[i], 22);
        // Box i stands for channel i + 1, and unticking a box sets channel 0. Ticking "B" thus
        // passes 2.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            if (m_applying) return;
            m_model.SetChannel(on ? i + 1 : 0);
            // The boxes aren't an exclusive group. Taking their ticks back from the view is what
            // clears the other two, and what corrects the clicked box if the model holds another
            // channel.
            applyMessagePage();
        });
        channelBoxes[static_cast<std::size_t>(i)] = box;
    }
    rbNormal = new QRadioButton("Normal", pnMess);
    rbNormal->setObjectName("rbNormal");
    rbNormal->setGeometry(134, 2, 70, 22);
    rbSafety = new QRadioButton("Safety", pnMess);
    rbSafety->setObjectName("rbSafety");
    rbSafety->setGeometry(206, 2, 70, 22);
    // toggled is also emitted when setChecked() changes the button, hence the guard. Connecting
    // one button is enough: the two share a parent and exclude each other, so choosing Normal
    // arrives here as off.
    connect(rbSafety, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_applying) m_model.SetSafety(on);
    });
    cmbMess = new QComboBox(pnMess);
    cmbMess->setObjectName("cmbMess");
    // Editable with a read-only line: the box can show a text that isn't one of its items, as
    // applyMessagePage() does with historyText, while the user can't type into it.
    cmbMess->setEditable(true);
    cmbMess->lineEdit()->setReadOnly(true);
    cmbMess->setGeometry(2, 26, kTargetWindowWidth - 6, 24);
    // activated is sent only for a choice by the user, not when setCurrentIndex() is called.
    connect(cmbMess, &QComboBox::activated, this, [this](int index) {
        m_model.cmbMessChange(index);
        applyMessagePage();
    });
    memoTxt = new QPlainTextEdit(pnMess);
    memoTxt->setObjectName("memoTxt");
    memoTxt->setGeometry(2, 52, kTargetWindowWidth - 6, 146);
    // Lets eventFilter() put each key to the model before the editor inserts it.
    memoTxt->installEventFilter(this);
    // textChanged reports changes of any origin, including setPlainText(), so the program's own
    // changes have to be kept out by the flag or by a signal blocker.
    connect(memoTxt, &QPlainTextEdit::textChanged, this, [this] {
        if (m_applying) return;
        const std::string text = os::fromQString(memoTxt->toPlainText());
        m_model.memoTxtChange(text);
        // A pasted text is filtered as typed keys are.
        if (m_model.view().messageText != text) {
            // Blocked so that writing the filtered text doesn't run this handler a second time.
            // setPlainText() puts the cursor at the start, so it is moved back to the end for
            // further typing.
            const QSignalBlocker block(memoTxt);
            memoTxt->setPlainText(q(m_model.view().messageText));
            memoTxt->moveCursor(QTextCursor::End);
        }
    });
    auto pageButton = [this](const char* name, const QString& text, int x) {
        auto* b = new QPushButton(text, pnMess);
        b->setObjectName(name);
        b->setGeometry(x, 200, 88, 28);
        return b;
    };
    btnNew = pageButton("btnNew", "New", 2);
    btnSend = pageButton("btnSend", "Send", 95);
    btnConfirm = pageButton("btnConfirm", "Ack.", 188);
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });

    pnOwn = page("pnOwn");
    auto ownRow = [this](const char* text, int y) { label(pnOwn, nullptr, text, QRect(4, y, 62, 22)); };
    ownRow("Type:", 2);
    cmbType = new QComboBox(pnOwn);
    cmbType->setObjectName("cmbType");
    // The items are added in the order of the table, so the index the box reports is the index
    // into kShipTypeTexts. The cargo and status boxes work the same way.
    for (const char* t : kShipTypeTexts) cmbType->addItem(q(t));
    cmbType->setGeometry(66, 2, 210, 24);
    ownRow("Cargo:", 28);
    cmbCargo = new QComboBox(pnOwn);
    cmbCargo->setObjectName("cmbCargo");
    for (const char* t : kCargoTexts) cmbCargo->addItem(q(t));
    cmbCargo->setGeometry(66, 28, 210, 24);
    ownRow("Status:", 54);
    cmbStatus = new QComboBox(pnOwn);
    cmbStatus->setObjectName("cmbStatus");
    for (const char* t : kNavigationalStatusTexts) cmbStatus->addItem(q(t));
    cmbStatus->setGeometry(66, 54, 210, 24);
    ownRow("Dest.:", 80);
    cmbDest = new QComboBox(pnOwn);
    cmbDest->setObjectName("cmbDest");
    cmbDest->setEditable(true);
    cmbDest->lineEdit()->setMaxLength(static_cast<int>(kDestinationLength));
    // Pressing Enter adds no item to the list; its entries come from the view's destinations
    // alone.
    cmbDest->setInsertPolicy(QComboBox::NoInsert);
    cmbDest->setGeometry(66, 80, 210, 24);
    ownRow("ETA:", 106);
    edEta = new QLineEdit(pnOwn);
    edEta->setObjectName("edEta");
    // Up to eight digits at fixed positions, with the separators supplied by the mask. A position
    // not filled in shows as an underscore.
    edEta->setInputMask("00.00  00:00;_");
    edEta->setGeometry(66, 106, 100, 24);
    ownRow("Draught:", 132);
    edDraught = new QLineEdit(pnOwn);
    edDraught->setObjectName("edDraught");
    edDraught->setInputMask("00.0;_");
    edDraught->setGeometry(66, 132, 60, 24);
    ownRow("Persons:", 158);
    edPersons = new QLineEdit(pnOwn);
    edPersons->setObjectName("edPersons");
    edPersons->setInputMask("0000;_");
    edPersons->setGeometry(66, 158, 60, 24);
    btnSet = new QPushButton("Set", pnOwn);
    btnSet->setObjectName("btnSet");
    btnSet->setToolTip("Change AIS voyage related data");
    btnSet->setGeometry(2, 196, 136, 30);
    btnCancel = new QPushButton("Cancel", pnOwn);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(142, 196, 134, 30);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // The model gets the new index first, then the whole page is copied from the view, since one
    // choice can affect the cargo box, the changed marks and the Set button.
    connect(cmbType, &QComboBox::activated, this, [this](int i) {
        m_model.cmbTypeChange(i);
        applyOwnPage();
    });
    connect(cmbCargo, &QComboBox::activated, this, [this](int i) {
        m_model.cmbCargoChange(i);
        applyOwnPage();
    });
    connect(cmbStatus, &QComboBox::activated, this, [this](int i) {
        m_model.cmbStatusChange(i);
        applyOwnPage();
    });
    // This signal covers typing as well as picking from the list, so no second handler is needed.
    // It is also sent for changes by the program, which the flag keeps out here and a signal
    // blocker keeps out in applyOwnPage().
    connect(cmbDest, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_applying) return;
        m_model.cmbDestChange(os::fromQString(t));
        applyOwnPage();
    });
    connect(edEta, &QLineEdit::textEdited, this, [this] {
        // The positions of the text count: the mask's place holders read as blanks.
        m_model.edEtaChange(os::fromQString(edEta->displayText().replace('_', ' ')));
        applyOwnPage();
    });
    connect(edDraught, &QLineEdit::textEdited, this, [this] {
        m_model.edDraughtChange(os::fromQString(edDraught->displayText().replace('_', ' ')));
        applyOwnPage();
    });
    connect(edPersons, &QLineEdit::textEdited, this, [this] {
        // A plain number, so unlike the date and draught fields its position in the mask doesn't
        // matter: "__12" is passed as "12".
        m_model.edPersonsChange(os::fromQString(edPersons->displayText().replace('_', ' ').trimmed()));
        applyOwnPage();
    });
    // Entering a control makes the on-screen keyboard type into it.
    for (QWidget* w : {static_cast<QWidget*>(cmbDest->lineEdit()), static_cast<QWidget*>(edEta),
                       static_cast<QWidget*>(edDraught), static_cast<QWidget*>(edPersons)})
        w->installEventFilter(this);
}

// The search goes through nested panels too, so a label's name has to be unique within the whole
// window. An unknown name gives null.
QLabel* TArpaDlg::valueLabel(const char* name) const { return findChild<QLabel*>(name); }

// Uses the host given with the context, or the shared one from targetWindowHost() when none was
// given. It is looked up at each call, so a result shouldn't be kept.
TargetWindowHost& TArpaDlg::host() {
    return m_model.context().host != nullptr ? *m_model.context().host : targetWindowHost();
}

// Visibility here is the model's flag, not QWidget::isVisible(). The result is -1 while no target
// is on show, whatever index the model still has selected.
int TArpaDlg::ShownIndex() const { return m_model.view().visible ? m_model.SelectedIndex() : -1; }

int TArpaDlg::ShownAssociatedIndex() const { return m_model.view().visible ? m_model.AssociatedAisIndex() : -1; }

bool TArpaDlg::CpaChecked() const { return m_model.view().cpaChecked; }

// The pattern of the public calls: change the model first, then let applyView() show the outcome,
// which includes opening the window if the view has become visible.
void TArpaDlg::ShowTarget() {
    m_model.ShowTarget();
    applyView();
}

void TArpaDlg::Update() {
    m_model.Update();
    applyView();
}

void TArpaDlg::Hide() {
    // The model is told of the hiding only if it regards the window as shown, so a repeated call
    // doesn't run FormHide() again.
    if (m_model.view().visible) m_model.FormHide();
    applyView();
}

// The two texts are ignored; the model gets only whether it is a safety message.
void TArpaDlg::ShowAisMessage(std::string_view, std::string_view, bool safety) {
    m_model.ShowAisMessage(safety);
    applyView();
}

void TArpaDlg::ShowAisAlarm(std::string_view text) {
    QApplication::beep();
    m_model.ShowAisAlarm(std::string(text));
    applyView();
}

// Only warns the user: neither the model nor the window changes, and the result of the box isn't
// used.
void TArpaDlg::ShowAisSendFailure(std::int32_t mmsi) {
    (void)os::showMessageBox(Format("to MMSI %d unsuccessful", mmsi), kAisSendCaption, os::MessageIcon::Warning);
}

// The model gets both values, but the swatches are repainted only for true.
void TArpaDlg::ApplyMarkColours(bool apply) {
    m_model.ApplyMarkColours(apply);
    if (apply) paintColourPanels();
}

// Whichever way the window comes back, its swatches show the colours of the scheme of the moment (a
// scheme change repaints only a window in sight).
void TArpaDlg::showEvent(QShowEvent* event) {
    paintColourPanels();
    QWidget::showEvent(event);
}

// Colour i of the host belongs to swatch i, so the host has to supply at least as many colours as
// there are swatches.
void TArpaDlg::paintColourPanels() {
    const auto colours = host().MarkColours();
    for (std::size_t i = 0; i < colourPanels.size(); ++i) {
        QPalette p = colourPanels[i]->palette();
        p.setColor(QPalette::Window, colourOf(colours[i]));
        colourPanels[i]->setPalette(p);
    }
}

void TArpaDlg::btnOKClick() {
    m_model.btnOKClick();
    applyView();
}

void TArpaDlg::SaveClick() {
    m_model.SaveClick();
    applyView();
}

void TArpaDlg::DeleteClick() {
    m_model.DeleteClick();
    applyView();
}

void TArpaDlg::btnAisClick() {
    // Qt has already toggled the button when clicked arrives, so isChecked() is the state the user
    // asks for. applyView() then sets the button to what the model decided.
    m_model.btnAisClick(btnAis->isChecked());
    applyView();
}

void TArpaDlg::btnMessClick() {
    m_model.btnMessClick(btnMess->isChecked());
    applyView();
}

void TArpaDlg::btnNextPageClick() {
    m_model.btnNextPageClick();
    applyView();
}

void TArpaDlg::btnNextAssociatedClick() {
    m_model.btnNextAssociatedClick();
    applyView();
}

void TArpaDlg::btnNewClick() {
    m_model.btnNewClick();
    applyView();
    // Done after applyView(), when the editor has its new content and read-only state. The
    // keyboard's target is set by hand because eventFilter() doesn't follow the focus into
    // memoTxt.
    memoTxt->setFocus();
    iKeyBoard1->setTarget(memoTxt);
}

void TArpaDlg::btnSendClick() {
    m_model.btnSendClick();
    applyView();
}

void TArpaDlg::btnConfirmClick() {
    m_model.btnConfirmClick();
    applyView();
}

void TArpaDlg::btnOwnClick() {
    m_model.btnOwnClick();
    applyView();
    // The on-screen keyboard starts on the destination; entering another field of the page
    // redirects it.
    iKeyBoard1->setTarget(cmbDest->lineEdit());
}

void TArpaDlg::btnSetClick() {
    // No values are passed on here: each field's handler has already given its edits to the model.
    m_model.btnSetClick();
    applyView();
}

void TArpaDlg::btnCancelClick() {
    m_model.btnCancelClick();
    applyView();
}

// Refusing the event stops Qt from hiding the window on its own. The model decides, and
// applyView() hides the window if the view is no longer visible; otherwise the two would disagree
// about what is shown.
void TArpaDlg::closeEvent(QCloseEvent* event) {
    // Closing the window any other way is "Close".
    event->ignore();
    btnOKClick();
}

// Returning true swallows the event, returning false lets the watched widget handle it as usual.
bool TArpaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (std::size_t i = 0; i < colourPanels.size(); ++i) {
            if (watched == colourPanels[i]) {
                // Colours are numbered from 1 in the model, so the first swatch passes 1 and the
                // sixth 6. Any mouse button counts.
                m_model.pnColourClick(static_cast<int>(i) + 1);
                applyView();
                return true;
            }
        }
    }
    if (watched == memoTxt && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Copy and paste are reported to the model as their control characters, but its answer is
        // ignored and the editor carries them out. What a paste brings in is filtered afterwards
        // by the textChanged handler.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy)) {
            (void)m_model.memoTxtKeyPress(key->matches(QKeySequence::Paste) ? '\x16' : '\x03');
            return false;
        }
        const QString text = key->text();
        // The model hears of the key before the editor deletes anything; the shortened text
        // follows through textChanged.
        if (key->key() == Qt::Key_Backspace) {
            (void)m_model.memoTxtKeyPress('\b');
            applyMessagePage();
            return false;
        }
        if (text.isEmpty()) return false;   // cursor keys and the like
        const std::string bytes = os::fromQString(text);
        // The model judges single bytes of the program's text encoding. A key whose text converts
        // to anything but one byte is refused without asking it.
        const std::optional<char> verdict = bytes.size() == 1 ? m_model.memoTxtKeyPress(bytes[0]) : std::nullopt;
        applyMessagePage();
        if (!verdict) return true;
        // The model may answer with another character. If it gives 'A' for a typed 'a', the 'A' is
        // inserted here and the key is swallowed, as otherwise the 'a' would follow. The cast
        // keeps bytes above 0x7F from turning negative.
        if (*verdict != bytes[0]) {
            memoTxt->insertPlainText(QString(QChar(static_cast<unsigned char>(*verdict))));
            return true;
        }
        // Accepted unchanged, so the editor inserts the character itself.
        return false;
    }
    // Only notes the new target; the event goes on, so the field still gets its focus.
    if (event->type() == QEvent::FocusIn) {
        if (watched == cmbDest->lineEdit() || watched == edEta || watched == edDraught || watched == edPersons)
            iKeyBoard1->setTarget(static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void TArpaDlg::markChanged(QWidget* control, bool changed) {
    QPalette p = control->palette();
    // An unchanged field takes the window's own text colour rather than a remembered one, so
    // running this again after a scheme change brings both cases up to date.
    p.setColor(QPalette::Text, changed ? colourOf(host().AttentionTextColour()) : palette().color(QPalette::Text));
    // Set along with Text because a combo box that isn't editable may draw its text in the button
    // text colour.
    p.setColor(QPalette::ButtonText, p.color(QPalette::Text));
    control->setPalette(p);
}

void TArpaDlg::placeWindow() {
    const TargetWindowView& v = m_model.view();
    // The view's left and top count from the main window's screen position: with the main window
    // at x = 100 and left = 20 the window goes to 120.
    move(host().MainWindowScreenX() + v.left, host().MainWindowScreenY() + v.top);
}

void TArpaDlg::applyMessagePage() {
    const TargetWindowView& v = m_model.view();
    // This also runs from handlers outside applyView(), where m_applying is false, so the blockers
    // are what keeps the box and the editor from reporting these changes.
    const QSignalBlocker b1(cmbMess);
    const QSignalBlocker b2(memoTxt);
    QStringList items;
    for (const std::string& h : v.history) items << q(h);
    // The list is rebuilt only when it differs, since clear() also drops the current selection.
    // The texts are compared only if the counts match, which keeps itemText(i) within range.
    if (cmbMess->count() != items.size() ||
        [&] {
            for (int i = 0; i < items.size(); ++i)
                if (cmbMess->itemText(i) != items[i]) return true;
            return false;
        }()) {
        cmbMess->clear();
        cmbMess->addItems(items);
    }
    if (v.historyIndex >= 0 && v.historyIndex < cmbMess->count()) cmbMess->setCurrentIndex(v.historyIndex);
    // Has to follow setCurrentIndex(), which puts the chosen item's own text into the line.
    cmbMess->setEditText(q(v.historyText));
    // Writing the same text again would send the cursor to the start and empty the undo history at
    // each refresh.
    if (os::fromQString(memoTxt->toPlainText()) != v.messageText) memoTxt->setPlainText(q(v.messageText));
    memoTxt->setReadOnly(v.messageReadOnly);
    colourFields();
    cmbMess->setEnabled(v.historyEnabled);
    btnNew->setEnabled(v.newEnabled);
    btnSend->setEnabled(v.sendEnabled);
    btnConfirm->setEnabled(v.ackEnabled);
    // Channel 1 ticks the first box, 2 the second and 3 the third; 0 leaves all three empty.
    for (int i = 0; i < 3; ++i) channelBoxes[static_cast<std::size_t>(i)]->setChecked(v.channel == i + 1);
    rbSafety->setChecked(v.safety);
    // Needed besides the line above: in an exclusive pair the checked button can't be unchecked
    // directly, so Safety goes off only when Normal is checked.
    rbNormal->setChecked(!v.safety);
}

void TArpaDlg::applyOwnPage() {
    const TargetWindowView& v = m_model.view();
    // Called from the fields' own handlers, so without the blockers a change to the destination
    // box would run its handler again.
    const QSignalBlocker b1(cmbType), b2(cmbStatus), b3(cmbCargo), b4(cmbDest), b5(edEta), b6(edDraught), b7(edPersons);
    cmbType->setCurrentIndex(v.typeIndex);
    cmbStatus->setCurrentIndex(v.statusIndex);
    cmbCargo->setCurrentIndex(v.cargoIndex);
    cmbCargo->setEnabled(v.cargoEnabled);
    QStringList destinations;
    for (const std::string& d : v.destinations) destinations << q(d);
    // With an equal count the items are overwritten in place, which spares the box the loss of its
    // current item.
    if (cmbDest->count() != destinations.size()) {
        cmbDest->clear();
        cmbDest->addItems(destinations);
    } else {
        for (int i = 0; i < destinations.size(); ++i) cmbDest->setItemText(i, destinations[i]);
    }
    // Comes after the list, because refilling it can change the line's text. The comparison keeps
    // the cursor in place while the user is typing a text the model already has.
    if (cmbDest->currentText() != q(v.destination)) cmbDest->setEditText(q(v.destination));
    // Compared in the form the handler passes on, blanks for unfilled positions, so a half-typed
    // entry isn't rewritten under the cursor.
    if (edEta->displayText().replace('_', ' ') != q(v.eta)) edEta->setText(q(v.eta));
    // The mask's positions take digits: " 7.4" is shown "07.4".
    if (edDraught->displayText().replace('_', ' ').trimmed() != q(v.draught).trimmed())
        edDraught->setText(q(v.draught).replace(' ', '0'));
    if (edPersons->displayText().replace('_', ' ').trimmed() != q(v.persons)) edPersons->setText(q(v.persons));
    btnSet->setEnabled(v.setEnabled);
    colourFields();
}

void TArpaDlg::colourFields() {
    const TargetWindowView& v = m_model.view();
    // A message read is on the button face, one being written in the scheme's field colour (white stood out
    // at night).
    QPalette p = memoTxt->palette();
    p.setColor(QPalette::Base, palette().color(v.messageReadOnly ? QPalette::Button : QPalette::Base));
    memoTxt->setPalette(p);
    markChanged(cmbType, v.typeChanged);
    markChanged(cmbStatus, v.statusChanged);
    markChanged(cmbCargo, v.cargoChanged);
    markChanged(cmbDest, v.destinationChanged);
    markChanged(edEta, v.etaChanged);
    markChanged(edDraught, v.draughtChanged);
    markChanged(edPersons, v.personsChanged);
}

void TArpaDlg::applyView() {
    // A plain flag, not a counter: a nested applyView() would clear it before the outer one is
    // done, so nothing called from here may start another.
    m_applying = true;
    const TargetWindowView& v = m_model.view();
    setWindowTitle(q(v.caption));
    txId->setText(q(v.txId));
    txArpaId->setText(q(v.txArpaId));
    if (edArpaId->text() != q(v.edArpaId)) edArpaId->setText(q(v.edArpaId));
    // A name that isn't found is skipped silently. Texts go through q(), so the raw \xB0 byte of
    // the degree sign is converted like the rest. Labels are visible unless a flag says otherwise,
    // though one on a hidden page stays out of sight.
    const auto set = [this](const char* name, const std::string& text, bool visible = true) {
        if (QLabel* l = valueLabel(name)) {
            l->setText(q(text));
            l->setVisible(visible);
        }
    };
    set("txArpaLat", v.lat);
    set("txArpaLon", v.lon);
    set("txBrg", v.bearing);
    set("txDist", v.distance + " NM");
    set("lbCourse", v.courseLabel, v.courseVisible);
    set("txCourse", v.course, v.courseVisible);
    set("lbSpeed", v.speedLabel, v.courseVisible);
    set("txSpeed", v.speed + " kn", v.courseVisible);
    set("lbCpa", "CPA:", v.cpaRowVisible);
    set("txCpa", v.cpa + " NM", v.cpaRowVisible);
    set("lbTcpa", "TCPA:", v.cpaRowVisible);
    set("txTcpa", v.tcpa + " min", v.cpaRowVisible);
    set("lbHeading", "HDG:", v.headingVisible);
    set("txHeading", v.heading, v.headingVisible);
    set("lbRot", "ROT:", v.rotVisible);
    set("txRot", v.rot + " \xB0/min", v.rotVisible);
    set("txStatus", v.status, v.statusVisible);
    set("txArpaPosQual", v.posQual, v.posQualVisible);
    set("txOwnShip", v.ownShipLabel, !v.ownShipLabel.empty());
    pnAtoN->setVisible(v.atonVisible);
    if (v.atonVisible) pnAtoN->raise();
    set("txMmsiAtoN", v.atonMmsi);
    set("txTypeAtoN", v.atonType);
    set("txStatusAtoN", v.atonStatus);
    set("txSizeAtoN", v.atonSize);

    set("txCall", v.aisCallSign);
    set("txImo", v.aisImo);
    set("txMmsi", v.aisMmsi);
    set("txSecCh", v.aisSecond + "  " + v.aisChannel, v.aisSecondChannelVisible);
    set("lbSecCh", "Sec./ Ch.", v.aisSecondChannelVisible);
    set("txType", v.aisType);
    set("txCargo", v.aisCargo);
    set("txDest", v.aisDestination);
    set("txEta", v.aisEta);
    set("txSize", v.aisSize);
    set("txRadarStatus", v.radarStatus);
    set("txRadarType", v.radarType);
    set("txRadarAlert", v.radarAlert);
    set("txRadarAcq", v.radarAcquisition);
    set("txRadarMmsi", v.radarMmsi);

    gdAtoN->setRowCount(static_cast<int>(v.metRows.size()));
    for (int r = 0; r < static_cast<int>(v.metRows.size()); ++r) {
        // The table owns its items and deletes the one replaced, so fresh items at each refresh
        // don't pile up.
        gdAtoN->setItem(r, 0, new QTableWidgetItem(q(v.metRows[static_cast<std::size_t>(r)].label)));
        gdAtoN->setItem(r, 1, new QTableWidgetItem(q(v.metRows[static_cast<std::size_t>(r)].value)));
    }

    btnAis->setVisible(v.btnAisVisible);
    btnAis->setChecked(v.infoDown);
    btnMess->setVisible(v.btnMessVisible);
    btnMess->setChecked(v.messageDown);
    btnOwn->setVisible(v.btnOwnVisible);
    btnAssociated->setVisible(v.btnAssociatedVisible);
    btnNextPage->setVisible(v.btnNextPageVisible);
    gbTrack->setVisible(v.gbTrackVisible);
    // The swatches lie inside gbTrack, so they are seen only when both flags are set.
    for (QFrame* p : colourPanels) p->setVisible(v.colourPanelsVisible);
    ckCPA->setVisible(v.cpaVisible);
    ckCPA->setChecked(v.cpaChecked);
    ckActive->setChecked(v.activateChecked);
    ckActive->setEnabled(v.activateEnabled);
    ckActive->setVisible(v.activateVisible);

    switch (v.page) {
    case TargetPage::Ais: pages->setCurrentWidget(pnAis); break;
    case TargetPage::Radar: pages->setCurrentWidget(pnRadar); break;
    case TargetPage::Meto: pages->setCurrentWidget(pnMeto); break;
    case TargetPage::Mess: pages->setCurrentWidget(pnMess); break;
    case TargetPage::Own: pages->setCurrentWidget(pnOwn); break;
    // None leaves the last page current; whether the stack is seen at all depends on the height
    // below.
    case TargetPage::None: break;
    }
    applyMessagePage();
    // The own-ship fields are copied only while their page is chosen, whereas the message page is
    // refreshed each time.
    if (v.page == TargetPage::Own) applyOwnPage();
    const int height = v.height == TargetWindowHeight::Full
                           ? kTargetWindowFullHeight
                           : (v.height == TargetWindowHeight::Medium ? kTargetWindowMediumHeight : kTargetWindowSmallHeight);
    // The height decides which bands fit: small ends below the buttons, medium (441) adds the
    // pages and full adds the keyboard. The parts outside are hidden as well.
    setFixedHeight(height);
    pages->setVisible(v.height != TargetWindowHeight::Small);
    iKeyBoard1->setVisible(v.height == TargetWindowHeight::Full);
    // Acts only when the view and the window disagree, so a refresh of an open window neither
    // moves nor raises it. Size and position are set before show(), so it doesn't appear in its
    // old place first.
    if (v.visible && !isVisible()) {
        placeWindow();
        show();
        raise();
    } else if (!v.visible && isVisible()) {
        // hide() sends no close event, so closeEvent() isn't entered again from here.
        QWidget::hide();
    }
    m_applying = false;
}

}  // namespace orveld
