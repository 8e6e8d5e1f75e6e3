/*
 * Builds the bearing panel and the one-line EBL and VRM panels and ties their widgets to the state
 * shared through bearingToolState(). A click or step calls a bearing tool function that works on
 * that state, refresh() then rewrites the widgets from it, and changed() tells the owner. Typed
 * text takes a shorter path: it skips refresh() and emits changed() only when the tool function
 * returns true. The panels keep no bearing or range of their own beyond the displayed text, so a
 * change made elsewhere shows after the next refresh().
 */
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/UiColourApply.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/overlays/BearingTools.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {

QToolButton* smallButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setFixedSize(24, 22);
    return b;
}

QString eblText(double degrees) { return QString::number(degrees, 'f', 1); }

// The range is held in nautical miles whatever the unit shown, so metres are worked out only for
// display: 0.5 NM gives "926" in metres (0.5 * 1852, rounded) and "0.500" in miles.
QString vrmEditText(double rangeNm, bool metres) {
    return metres ? QString::number(std::lround(rangeNm * 1852.0)) : QString::number(rangeNm, 'f', 3);
}

}  // namespace

// The formatter leaves its result in the shared ScratchText, so the text is copied into a QString
// at once, before another formatting call can overwrite it.
QString VrmReadout(double rangeNm, bool metric) {
    bool kilometres = false;
    FormatDepthOrDistance(metric, kilometres, rangeNm);
    return QString::fromLatin1(ScratchText);
}

BearingPanelWidget::BearingPanelWidget(QWidget* parent) : QFrame(parent) {
    setObjectName("BrgPanel");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    caption = new QLabel("Bearing", this);
    caption->setObjectName("txBrgCaption");
    caption->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal; eventFilter() picks up the press on the caption instead.
    caption->installEventFilter(this);
    column->addWidget(caption);
    readout = new QLabel(this);
    readout->setObjectName("txBrgReadout");
    column->addWidget(readout);
    // The tool's bearing and range; the enlarged variant shows them in large figures.
    m_values = new QWidget(this);
    auto* values = new QHBoxLayout(m_values);
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(6);
    txEbl = new QLabel(QStringLiteral("---"), m_values);
    txEbl->setObjectName("txEbl");
    txVrm = new QLabel(QStringLiteral("---"), m_values);
    txVrm->setObjectName("txVrm");
    txVrm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txEblUnit = new QLabel(QStringLiteral("NM"), m_values);
    txEblUnit->setObjectName("txEblUnit");
    values->addWidget(txEbl);
    // The stretch gives the spare width to the range, which keeps the unit label at the right
    // edge.
    values->addWidget(txVrm, 1);
    values->addWidget(txEblUnit);
    column->addWidget(m_values);

    m_fields = new QWidget(this);
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->addWidget(new QLabel("EBL", m_fields), 0, 0);
    edEBL = new QLineEdit(m_fields);
    edEBL->setObjectName("edEBL");
    edEBL->setFixedHeight(25);
    edEBL->setMaxLength(6);
    edEBL->installEventFilter(this);
    grid->addWidget(edEBL, 0, 1);
    udEBLUp = smallButton(m_fields, "udEBLUp", QStringLiteral("+"));
    udEBLDown = smallButton(m_fields, "udEBLDown", QStringLiteral("-"));
    grid->addWidget(udEBLUp, 0, 2);
    grid->addWidget(udEBLDown, 0, 3);
    btnEblTrue = smallButton(m_fields, "btnEblTrue", QStringLiteral("T"));
    grid->addWidget(btnEblTrue, 0, 4);
    grid->addWidget(new QLabel("VRM", m_fields), 1, 0);
    edVRM = new QLineEdit(m_fields);
    edVRM->setObjectName("edVRM");
    edVRM->setFixedHeight(25);
    edVRM->setMaxLength(9);
    grid->addWidget(edVRM, 1, 1);
    udVRMUp = smallButton(m_fields, "udVRMUp", QStringLiteral("+"));
    udVRMDown = smallButton(m_fields, "udVRMDown", QStringLiteral("-"));
    grid->addWidget(udVRMUp, 1, 2);
    grid->addWidget(udVRMDown, 1, 3);
    btnEblNm = smallButton(m_fields, "btnEblNm", QStringLiteral("NM"));
    grid->addWidget(btnEblNm, 1, 4);
    column->addWidget(m_fields);

    connect(udEBLUp, &QToolButton::clicked, this, [this] { stepEbl(1); });
    connect(udEBLDown, &QToolButton::clicked, this, [this] { stepEbl(-1); });
    connect(udVRMUp, &QToolButton::clicked, this, [this] { stepVrm(true); });
    connect(udVRMDown, &QToolButton::clicked, this, [this] { stepVrm(false); });
    // textEdited fires for the user's typing but not for setText(), so the texts written by
    // refresh() do not come back here as input.
    connect(edEBL, &QLineEdit::textEdited, this, [this](const QString& text) {
        bearingToolState().EblInputSource = 3;
        if (edEBLChange(text.toStdString())) emit changed();
    });
    connect(edVRM, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (edVRMChange(text.toStdString(), true)) emit changed();
    });
    connect(btnEblNm, &QToolButton::clicked, this, [this] {
        btnEblNmXClick();
        // refresh() replaces the dashes with the range in the new unit, unless the field has the
        // focus. In that case the dashes stay, so that a number in the old unit does not stand
        // beside the new caption.
        edVRM->setText(QStringLiteral("---"));
        refresh();
        emit changed();
    });
    connect(btnEblTrue, &QToolButton::clicked, this, [this] {
        // An unset headingAvailable counts as no heading; calling an empty std::function would
        // throw.
        btnEblTrueXClick(headingAvailable && headingAvailable());
        refresh();
        emit changed();
    });
    // This has to come last, because refresh() uses the labels, fields and buttons created above
    // without checking them for null.
    refresh();
}

// The texts come from the caller, not from bearingToolState(); refresh() changes only the font of
// the two figures. Each label is set only when its text differs, which spares layout work on
// frequent calls.
void BearingPanelWidget::SetReadout(const QString& bearing, const QString& distance, const QString& unit) {
    if (txEbl->text() != bearing) txEbl->setText(bearing);
    if (txVrm->text() != distance) txVrm->setText(distance);
    if (txEblUnit->text() != unit) txEblUnit->setText(unit);
}

// Steps in whole tenths of a degree. The bearing is first rounded to a tenth, so 12.34 stepped up
// goes from 123 to 124. At the ends, 359.9 stepped up gives 3600 and wraps to 0, and 0.0 stepped
// down gives -1 and wraps to 3599.
void BearingPanelWidget::stepEbl(int tenths) {
    BearingToolState& b = bearingToolState();
    // The step buttons record source 2, while typing or clicking in the bearing field records 3.
    b.EblInputSource = 2;
    double position = std::floor(b.EblBearing * 10 + 0.5) + tenths;
    // The up-down wraps round the circle, as a bearing knob does.
    if (position < 0) position = 3599;
    else if (position > 3599) position = 0;
    udEBLChangingEx(position);
    refresh();
    emit changed();
}

void BearingPanelWidget::stepVrm(bool up) {
    udVRMChangingEx(up);
    BearingToolState& b = bearingToolState();
    // Stepping down may not leave a negative range; the floor is applied before refresh() so that
    // the field does not show one.
    if (b.VrmRange < 0) b.VrmRange = 0;
    refresh();
    emit changed();
}

bool BearingPanelWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == caption && event->type() == QEvent::MouseButtonPress) {
        BrgPanelXClick();
        refresh();
        emit changed();
        // The press is consumed here and the label does not see it. The press on edEBL below is
        // only noted and passed on, so the editor still places its text cursor.
        return true;
    }
    if (watched == edEBL && event->type() == QEvent::MouseButtonPress) bearingToolState().EblInputSource = 3;
    return QFrame::eventFilter(watched, event);
}

void BearingPanelWidget::refresh() {
    const BearingToolState& b = bearingToolState();
    static const char* const kNames[] = {"BrgPanel", "BrgPanelX", "BrgPanelY"};
    // The object name follows the variant, so code that looks the panel up by name must expect it
    // to change. The clamp keeps the index inside the three names.
    setObjectName(kNames[std::clamp(b.BrgPanelVariant, 0, 2)]);
    const bool typed = b.BrgPanelVariant == 2;
    m_fields->setVisible(typed);
    caption->setText(typed ? QStringLiteral("Bearing  EBL / VRM") : QStringLiteral("Bearing"));
    readout->setVisible(!typed);
    // The read-out's figures: large in the enlarged variant.
    const int size = b.BrgPanelVariant == 1 ? 18 : 11;
    for (QLabel* l : {txEbl, txVrm}) {
        // Labels already at the right size are skipped, so an ordinary refresh does not set fonts
        // again.
        if (l->font().pointSize() == size) continue;
        QFont f = l->font();
        f.setPointSize(size);
        f.setBold(true);
        l->setFont(f);
    }
    readout->setText(b.BearingFromPoint ? QStringLiteral("from point") : QStringLiteral("from own ship"));
    // A field being typed in is left alone: rewriting it would turn a half-typed "12" into "12.0"
    // and move the text cursor.
    if (!edEBL->hasFocus()) edEBL->setText(eblText(b.EblBearing));
    if (!edVRM->hasFocus()) edVRM->setText(vrmEditText(b.VrmRange, b.EblVrmMetres));
    btnEblNm->setText(b.EblVrmMetres ? QStringLiteral("m") : QStringLiteral("NM"));
    btnEblTrue->setText(b.EblRelative ? QStringLiteral("R") : QStringLiteral("T"));
}

// The panel number n counts from 0 and indexes the markers, while names and captions count from 1:
// n = 0 gives pnEBL1 or pnVRM1.
EblVrmPanel::EblVrmPanel(bool vrm, int n, QWidget* parent) : QFrame(parent), m_vrm(vrm), m_n(n) {
    const QString name = QString(vrm ? "pnVRM%1" : "pnEBL%1").arg(n + 1);
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    led = new QLabel(this);
    led->setObjectName(QString(vrm ? "iLedVRM%1" : "iLedEBL%1").arg(n + 1));
    led->setFixedSize(12, 12);
    row->addWidget(led);
    row->addWidget(new QLabel(QString(vrm ? "VRM %1" : "EBL %1").arg(n + 1), this));
    value = new QLabel(this);
    value->setObjectName(QString(vrm ? "txVRM%1" : "txEBL%1").arg(n + 1));
    value->setMinimumWidth(56);
    row->addWidget(value);
    if (vrm) {
        unitButton = smallButton(this, n == 0 ? "btnVRM1" : "btnVRM2", QStringLiteral("NM"));
        unitButton->setFixedWidth(30);
        row->addWidget(unitButton);
        connect(unitButton, &QToolButton::clicked, this, [this] {
            btnVRMClick(m_n);
            refresh();
            emit changed();
        });
    }
    setFixedHeight(26);
    refresh();
}

void EblVrmPanel::refresh() {
    const BearingToolState& b = bearingToolState();
    // The number is used as an index without a range check, so the constructor must be given 0 or
    // 1.
    const EblVrmMarker& m = (m_vrm ? b.vrm : b.ebl)[static_cast<std::size_t>(m_n)];
    // The colour names in braces mean nothing to a plain Qt style sheet, so these texts must go
    // through SetSchemeStyleSheet().
    SetSchemeStyleSheet(led, m.ledLit ? QStringLiteral("background: {green}; border: 1px solid {shadow};")
                                      : QStringLiteral("background: {shadow}; border: 1px solid {dim};"));
    if (m_vrm) {
        value->setText(VrmReadout(m.value, m.metric));
        if (unitButton) unitButton->setText(QString::fromStdString(m.unitCaption));
    } else {
        value->setText(eblText(m.value) + QChar(0xB0));
    }
    // The width follows the new text; the height stays at the fixed 26 pixels.
    adjustSize();
}

}  // namespace orveld
