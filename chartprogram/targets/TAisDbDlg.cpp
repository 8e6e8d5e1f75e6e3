/*
 * Runs a small search window whose state lives in the model. A seek or a key copies the edits into
 * the model with readFields(), lets the model act, and brings texts, caption, colours and focus
 * back with applyFields(); leaving out the first step would make the model work on old text. Keys
 * and clicks arrive through an event filter on the four edits, seeks through the spin box's value
 * changes. Showing and hiding the window start and end the model's session through FormShow and
 * FormHide.
 */
#include "chartprogram/targets/TAisDbDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace orveld {

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 150;

QFont searchFont() {
    QFont f(QStringLiteral("Haettenschweiler"));
    f.setPixelSize(20);
    // QFontInfo tells which family Qt really found, so the second font is used where the first is
    // not installed.
    if (QFontInfo(f).family() == QStringLiteral("Haettenschweiler")) return f;
    QFont c(QStringLiteral("DejaVu Sans Condensed"));
    c.setPixelSize(13);
    return c;
}

AisSearchKey searchKeyOf(int key) {
    switch (key) {
    case Qt::Key_Up: return AisSearchKey::Up;
    case Qt::Key_Down: return AisSearchKey::Down;
    case Qt::Key_Left: return AisSearchKey::Left;
    case Qt::Key_Right: return AisSearchKey::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter: return AisSearchKey::Enter;
    default: return AisSearchKey::Other;
    }
}

}  // namespace

TAisDbDlg::TAisDbDlg(AisDatabaseSearchContext context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_model(std::move(context)) {
    setObjectName("AisDbDlg");
    setWindowTitle("Ais data");
    setFont(searchFont());
    setFixedSize(kWidth, kHeight);
    auto edit = [this](const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(x, y, w, 26);
        // The filter brings the edit's clicks and keys to eventFilter(); without it the edit would
        // neither become the chosen search field nor pass its keys to the model.
        e->installEventFilter(this);
        return e;
    };
    edName = edit("edName", 4, 4, 212);
    edName->setToolTip("Target info text");
    edName->setMaxLength(20);
    (new QLabel("MMSI", this))->setGeometry(4, 34, 40, 26);
    edMmsi = edit("edMmsi", 44, 34, 96);
    (new QLabel("IMO", this))->setGeometry(146, 34, 30, 26);
    edImo = edit("edImo", 176, 34, 70);   // beside its caption, not over its end
    (new QLabel("CALL:", this))->setGeometry(4, 64, 40, 26);
    edCall = edit("edCall", 44, 64, 96);
    edCall->setMaxLength(7);
    btnShow = new QPushButton(this);
    btnShow->setObjectName("btnShow");
    btnShow->setGeometry(4, 96, 242, 48);
    udSeek = new QSpinBox(this);
    udSeek->setObjectName("udSeek");
    // The number itself has no meaning: the spin box serves for its arrows, and with a wrapping
    // range neither arrow ever stops at an end.
    udSeek->setRange(-32000, 32000);
    udSeek->setWrapping(true);
    udSeek->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    udSeek->setGeometry(220, 4, 26, 26);
    // The arrows must not take the focus, because focusedField() reports a field only while one of
    // the four edits is the window's focus widget.
    udSeek->setFocusPolicy(Qt::NoFocus);
    connect(udSeek, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_applying) return;
        // An ordinary step gives +1 or -1. A step down from -32000 lands on 32000 and gives
        // +64000, which the size test below reads as down.
        const int delta = value - m_lastSeek;
        m_lastSeek = value;
        // Only the direction of a step counts (a wrap from 32000 to -32000 is a step up).
        udSeekChangingEx(delta > 0 ? delta < 32000 : delta < -32000);
    });
    connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    // Upper case in the name and call-sign fields.
    for (QLineEdit* e : {edName, edCall})
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            if (t != t.toUpper()) {
                // setText puts the cursor at the end, so its place is kept for typing in the
                // middle of a word. It does not emit textEdited, so this handler does not call
                // itself.
                const int at = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(at);
            }
        });
    // The fields hold colours of their own, taken from the window's: a new colour scheme while the window is
    // open (night falling) gives them the new ones, else they stay light at night.
    FollowColourScheme(this, [this] { HighlightSearchField(); });
}

TAisDbDlg::~TAisDbDlg() = default;

QLineEdit* TAisDbDlg::fieldEdit(AisSearchField field) const {
    switch (field) {
    case AisSearchField::Name: return edName;
    case AisSearchField::Mmsi: return edMmsi;
    case AisSearchField::Imo: return edImo;
    case AisSearchField::CallSign: return edCall;
    default: return nullptr;
    }
}

AisSearchField TAisDbDlg::focusedField() const {
    const QWidget* f = focusWidget();
    if (f == edName) return AisSearchField::Name;
    if (f == edMmsi) return AisSearchField::Mmsi;
    if (f == edImo) return AisSearchField::Imo;
    if (f == edCall) return AisSearchField::CallSign;
    return AisSearchField::None;
}

void TAisDbDlg::readFields() {
    m_model.edName = os::fromQString(edName->text());
    m_model.edMmsi = os::fromQString(edMmsi->text());
    m_model.edImo = os::fromQString(edImo->text());
    m_model.edCall = os::fromQString(edCall->text());
}

void TAisDbDlg::applyFields() {
    m_applying = true;
    const auto set = [](QLineEdit* e, const std::string& text) {
        const QString t = os::toQString(text);
        // Only a changed text is set, because setText moves the cursor even when the text is the
        // same.
        if (e->text() != t) e->setText(t);
    };
    set(edName, m_model.edName);
    set(edMmsi, m_model.edMmsi);
    set(edImo, m_model.edImo);
    set(edCall, m_model.edCall);
    btnShow->setText(os::toQString(m_model.btnShowCaption));
    HighlightSearchField();
    if (m_model.FocusRequested) {
        // The request counts once: left set, it would pull the focus back to the chosen field at
        // each later applyFields().
        m_model.FocusRequested = false;
        if (QLineEdit* e = fieldEdit(m_model.Chosen)) e->setFocus();
    }
    m_applying = false;
}

void TAisDbDlg::HighlightSearchField() {
    for (AisSearchField f : {AisSearchField::Name, AisSearchField::Mmsi, AisSearchField::Imo, AisSearchField::CallSign}) {
        QLineEdit* e = fieldEdit(f);
        QPalette p = e->palette();
        // The colours come from the window's palette, not from the edit's own, which this loop has
        // already overwritten. That is how a field gets its normal colours back when another one
        // is chosen.
        p.setColor(QPalette::Base, palette().color(f == m_model.Chosen ? QPalette::Highlight : QPalette::Base));
        p.setColor(QPalette::Text, palette().color(f == m_model.Chosen ? QPalette::HighlightedText : QPalette::Text));
        e->setPalette(p);
    }
}

void TAisDbDlg::udSeekChangingEx(bool up) {
    readFields();
    (void)m_model.Seek(up);
    applyFields();
}

void TAisDbDlg::btnShowClick() {
    readFields();
    if (m_model.btnShowClick()) hide();
}

bool TAisDbDlg::FormKeyDown(int qtKey) {
    readFields();
    const bool hideNow = m_model.FormKeyDown(searchKeyOf(qtKey), focusedField());
    // The model's result is applied before a possible hide, so the widgets match the model in both
    // cases.
    applyFields();
    if (hideNow) {
        hide();
        return false;
    }
    return true;
}

void TAisDbDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const TargetWindowHost& host = targetWindowHost();
    // Puts the window at the lower left of the main window at each show: with a main window 800
    // high and this one 150, it sits 650 below the top. A main window lower than this one gives an
    // offset of 0.
    move(host.MainWindowScreenX(), host.MainWindowScreenY() + std::max(0, host.MainWindowHeight() - height()));
    m_model.FormShow();
    applyFields();
}

// Being tied to the event, FormHide runs however the window is hidden: by the show button, by a
// key or by its close button.
void TAisDbDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model.FormHide();
}

bool TAisDbDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit != nullptr && event->type() == QEvent::MouseButtonPress) {
        const AisSearchField field = edit == edName   ? AisSearchField::Name
                                     : edit == edMmsi ? AisSearchField::Mmsi
                                     : edit == edImo  ? AisSearchField::Imo
                                                      : AisSearchField::CallSign;
        // The press is not swallowed, so the edit still places its cursor after the field has been
        // chosen.
        m_model.FieldClick(field);
        HighlightSearchField();
    }
    if (edit != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The window acts first and does not swallow the key: the field then arms the next search.
        if (!FormKeyDown(key)) return true;
        // Chosen is read after FormKeyDown, so a change of field made there already counts for
        // this key.
        m_model.FieldKeyDown(m_model.Chosen);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld
