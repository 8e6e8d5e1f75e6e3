/*
 * Builds two small Qt frames and passes text both ways: SetReadout, Blank and SetText bring it in,
 * while clicks and typing go out through callbacks that may be left empty. The cross panel keeps
 * its anchor and side from ShowAt, so PlaceFor can later work out a new top left with the offsets
 * of CrossPanelPlace. Clearing or setting the edit raises textChanged as well, so typed also hears
 * of changes made by the program.
 */
#include "chartprogram/mainwindow/RouteCrossPanels.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace orveld {

namespace {
constexpr int kRoutePanelHeight = 26;
constexpr int kCrossPanelWidth = 64;
constexpr int kCrossPanelHeight = 26;
// The two placings beside the origin's chart-box point: to the right and up (vertical tool bar) or to the
// left and down.
constexpr QPoint kRightOffset(48, -30);
constexpr QPoint kLeftOffset(-34, 4);
}  // namespace

RoutePanelWidget::RoutePanelWidget(QWidget* parent) : QFrame(parent) {
    setObjectName("RoutePanel");
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kRoutePanelHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Route:"), this);
    caption->setObjectName("lbRoute");
    row->addWidget(caption);
    txRouteCrs = new QLabel(QStringLiteral("---"), this);
    txRouteCrs->setObjectName("txRouteCrs");
    txRouteCrs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(txRouteCrs, 1);
    txRouteDst = new QLabel(QStringLiteral("---"), this);
    txRouteDst->setObjectName("txRouteDst");
    txRouteDst->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(txRouteDst, 1);
    btnRouteNm = new QToolButton(this);
    btnRouteNm->setObjectName("btnRouteNm");
    btnRouteNm->setText(QStringLiteral("NM"));
    btnRouteNm->setAutoRaise(true);
    btnRouteNm->setFocusPolicy(Qt::NoFocus);
    row->addWidget(btnRouteNm);
    connect(btnRouteNm, &QToolButton::clicked, this, [this] {
        // The callback is looked up at each click, so it can be assigned after construction;
        // calling an empty std::function would throw.
        if (onUnit) onUnit();
    });
}

void RoutePanelWidget::SetReadout(const QString& bearing, const QString& distance, const QString& unit) {
    txRouteCrs->setText(bearing);
    txRouteDst->setText(distance);
    if (btnRouteNm->text() != unit) btnRouteNm->setText(unit);
}

void RoutePanelWidget::Blank(const QString& unit) {
    // The old figures are in the previous unit and would be misread beside the new caption.
    txRouteCrs->setText(QStringLiteral("---"));
    txRouteDst->setText(QStringLiteral("---"));
    if (btnRouteNm->text() != unit) btnRouteNm->setText(unit);
}

CrossPanelWidget::CrossPanelWidget(QWidget* parent) : QFrame(parent) {
    setObjectName("CrossPanel");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedSize(kCrossPanelWidth, kCrossPanelHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    edCross = new QLineEdit(this);
    edCross->setObjectName("edCross");
    // A bearing of 0 to 360 degrees, "." or "," before a tenth; the layers read what leads as a number.
    edCross->setMaxLength(3);
    edCross->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]{0,3}")), edCross));
    row->addWidget(edCross);
    connect(edCross, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (typed) typed(text);
    });
    // An explicitly hidden child stays hidden when its parent is shown, so the panel waits for
    // ShowAt.
    hide();
}

void CrossPanelWidget::ShowAt(QPoint at, GeoPoint anchor, bool right) {
    m_anchor = anchor;
    m_right = right;
    // If the edit held text, this calls typed with an empty string; the anchor and side are
    // already the new ones by then.
    edCross->clear();
    move(at);
    show();
    raise();
    edCross->setFocus(Qt::OtherFocusReason);
}

void CrossPanelWidget::Close() {
    edCross->clear();
    hide();
}

// An origin of (100, 80) gives (148, 50) on the right and (66, 84) on the left.
QPoint CrossPanelPlace(QPoint origin, bool right) { return origin + (right ? kRightOffset : kLeftOffset); }

QPoint CrossPanelWidget::PlaceFor(QPoint p) const { return CrossPanelPlace(p, m_right); }

void CrossPanelWidget::SetText(const QString& text) {
    if (edCross->text() != text) edCross->setText(text);
}

}  // namespace orveld
