/*
 * Connects the position entry window to the shared PositionDlgModel, which holds the texts, masks,
 * captions, validity flags and height. Edits, button clicks and keys are passed to the model; its
 * changed callback runs Refresh, which copies the state into the widgets and lays them out. The
 * event filter on the two edits keeps the model's latFocused flag and the on-screen keyboard's
 * target on the edit in use. Both model callbacks capture the dialog and are cleared in its
 * destructor.
 */
#include "chartprogram/userobjects/TPositionDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "platform/os/TextCodec.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

namespace orveld {
namespace {

// The virtual key codes that the dialog acts on, from Qt keys.
int virtualKeyOf(const QKeyEvent& e) {
    // Other keys give 0 and are still offered to the model's FormKeyDown.
    switch (e.key()) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Up: return 38;
    default: return 0;
    }
}

}  // namespace

TPositionDlg::TPositionDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("PositionDlg");
    setWindowTitle("Enter position");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edLat = new QLineEdit(this);
    edLat->setObjectName("edLat");
    edLon = new QLineEdit(this);
    edLon->setObjectName("edLon");
    for (QLineEdit* e : {edLat, edLon}) {
        QFont f = e->font();
        f.setPointSize(13);
        f.setBold(true);
        e->setFont(f);
        e->installEventFilter(this);
    }
    SecBtn = new QPushButton(this);
    SecBtn->setObjectName("SecBtn");
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    // As the default button it is also pressed by Enter in either edit.
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    btnKbd = new QPushButton(this);
    btnKbd->setObjectName("btnKbd");
    iKeyBoard1 = new OnScreenKeyboard(OnScreenKeyboard::Layout::Position, this);
    iKeyBoard1->setObjectName("iKeyBoard1");
    iKeyBoard1->setTarget(edLat);

    PositionDlgModel& m = positionDlgModel();
    // textEdited is sent for the user's edits but not for setText, so the texts written by Refresh
    // do not return as input. displayText is used because it keeps the mask's fixed characters and
    // blanks, which text() would partly drop.
    connect(edLat, &QLineEdit::textEdited, this, [this] { positionDlgModel().EditChanged(true, os::fromQString(edLat->displayText())); });
    connect(edLon, &QLineEdit::textEdited, this, [this] { positionDlgModel().EditChanged(false, os::fromQString(edLon->displayText())); });
    connect(SecBtn, &QPushButton::clicked, this, [this] { SecBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnKbd, &QPushButton::clicked, this, [this] { btnKbdClick(); });
    m.changed = [this] { Refresh(); };
    m.focusLatitude = [this] { edLat->setFocus(); };
    setFixedWidth(206);
    // Gives the widgets their masks, texts and height before the first show.
    Refresh();
    FollowColourScheme(this, [this] { Refresh(); });
}

TPositionDlg::~TPositionDlg() {
    PositionDlgModel& m = positionDlgModel();
    m.changed = nullptr;
    m.focusLatitude = nullptr;
    m.visible = false;
}

void TPositionDlg::layoutControls() {
    const int w = 206;
    // The edits give the format switch the few pixels its caption needs ("° ' /100"); the positions
    // still fit them with room to spare.
    edLat->setGeometry(4, 4, 146, 28);
    edLon->setGeometry(4, 36, 146, 28);
    // The width is 206 - 158 = 48, so the button ends at 202 and leaves the same margin of 4 as on
    // the left.
    SecBtn->setGeometry(154, 4, w - 158, 28);
    btnKbd->setGeometry(154, 36, w - 158, 28);
    OKBtn->setGeometry(4, 66, w - 8, 24);
    // The keyboard gets what remains below the OK button: at a height of 300 it is 300 - 98 = 202
    // high. The max prevents a negative height when the window is folded, and up to a height of 92
    // the keyboard is hidden.
    iKeyBoard1->setGeometry(4, 94, w - 8, std::max(0, height() - 98));
    iKeyBoard1->setVisible(height() > 92);
}

void TPositionDlg::Refresh() {
    // A call that arrives while the widgets are being set is dropped, so a refresh cannot start
    // inside another.
    if (m_refreshing) return;
    m_refreshing = true;
    const PositionDlgModel& m = positionDlgModel();
    const QString latMask = os::toQString(m.LatitudeMask()), lonMask = os::toQString(m.LongitudeMask());
    // The mask comes before the text, since the edit fits its text to the mask. It is set only
    // when it differs, because a new mask resets the edit's content.
    if (edLat->inputMask() != latMask) edLat->setInputMask(latMask);
    if (edLon->inputMask() != lonMask) edLon->setInputMask(lonMask);
    const QString lat = os::toQString(m.edLat), lon = os::toQString(m.edLon);
    // Writing the same text again would move the cursor to the end while the user is typing in the
    // middle.
    if (edLat->displayText() != lat) edLat->setText(lat);
    if (edLon->displayText() != lon) edLon->setText(lon);
    // A refused entry on light red by day; at dusk and night the same red dimmed to the scheme's brightness
    // (the day's red glared at night), its text made to read on it.
    const UiColour refused = DimmedForScheme(RgbColour(0xFF, 0x80, 0x80), UiColourScheme().Scheme);
    const QColor text = palette().color(QPalette::Text);
    const UiColour refusedText = LegibleOn(RgbColour(text.red(), text.green(), text.blue()), {refused});
    const QString sheet = QStringLiteral("QLineEdit { background: %1; color: %2; }")
                              .arg(QColor(RedOf(refused), GreenOf(refused), BlueOf(refused)).name(),
                                   QColor(RedOf(refusedText), GreenOf(refusedText), BlueOf(refusedText)).name());
    // An empty sheet takes the red away and gives the edit its normal look back.
    edLat->setStyleSheet(m.latInvalid ? sheet : QString());
    edLon->setStyleSheet(m.lonInvalid ? sheet : QString());
    SecBtn->setText(os::toQString(m.secBtnCaption));
    OKBtn->setText(os::toQString(m.okCaption));
    // The keypad switch's two captions are the down and up triangles.
    btnKbd->setText(m.btnKbdCaption == "5" ? QString::fromUtf8("\xE2\x96\xB2") : QString::fromUtf8("\xE2\x96\xBC"));
    // The height must be set first, as layoutControls derives the keyboard's size and visibility
    // from it.
    setFixedHeight(m.height);
    layoutControls();
    m_refreshing = false;
}

void TPositionDlg::OKBtnClick() { positionDlgModel().OKBtnClick(); }
void TPositionDlg::SecBtnClick() { positionDlgModel().SecBtnClick(); }
void TPositionDlg::btnKbdClick() { positionDlgModel().btnKbdClick(); }

void TPositionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    positionDlgModel().FormShow();
}

void TPositionDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // FormHide is skipped when the model no longer counts the dialog as visible.
    if (positionDlgModel().visible) positionDlgModel().FormHide();
}

// Accepted without any action, so turning the wheel over the dialog changes nothing.
void TPositionDlg::wheelEvent(QWheelEvent* event) { event->accept(); }

bool TPositionDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edLat || watched == edLon) {
        if (event->type() == QEvent::FocusIn) {
            positionDlgModel().latFocused = watched == edLat;
            // Keys of the on-screen keyboard go to the edit that had the focus last.
            iKeyBoard1->setTarget(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::KeyPress) {
            positionDlgModel().latFocused = watched == edLat;
            // The flag is set first, so that the model knows which edit the key came from. A key
            // it uses is kept from the edit; otherwise the edit handles it as usual.
            if (positionDlgModel().FormKeyDown(virtualKeyOf(*static_cast<QKeyEvent*>(event)))) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orveld
