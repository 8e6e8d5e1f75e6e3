/*
 * Builds four alternative cursor read-out panels once, in the constructor, and afterwards changes
 * only their texts, one margin and which panel shows. The text setters write to each variant that
 * carries the value, hidden ones included, so a switch of variant needs no refill. Input goes the
 * other way: a left press on a panel or label reaches onCycle through the event filter, and the
 * unit buttons call onDistanceUnit or onBearingReference. A press switches nothing by itself here;
 * the change comes with a later call of ShowVariant, BlankDistances or BlankBearings.
 */
#include "chartprogram/mainwindow/CursorPanels.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace orveld {

namespace {

QFrame* makePanel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    f->setToolTip(QStringLiteral("Cursor position, Bearing and distanse"));
    // Hidden from the start, so that no panel appears before ShowVariant picks one at the end of
    // the constructor.
    f->hide();
    return f;
}

QLabel* makeLabel(QFrame* panel, const char* name, int pointSize, bool value = true) {
    auto* l = new QLabel(panel);
    l->setObjectName(QString::fromLatin1(name));
    // The role is a dynamic property that style sheet selectors such as QLabel[role="value"]
    // match; it selects the look, while the flag also decides the starting text.
    if (value) l->setProperty("role", "value");
    else l->setProperty("role", "caption");
    QFont f = l->font();
    f.setPointSize(pointSize);
    // Sizes from 12 points up are bold: the 13 and 18 point figures are, the 10 point ones are
    // not.
    f.setBold(pointSize >= 12);
    l->setFont(f);
    l->setText(value ? QStringLiteral("---") : QString());
    // A read-out takes the room the column gives it: its text (a western longitude of three figures is the
    // widest) never widens the data panels beyond the column.
    if (value) l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()));
    return l;
}

QToolButton* makeButton(QFrame* panel, const char* name, const char* caption) {
    auto* b = new QToolButton(panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    // Without a focus policy a click on the button leaves the keyboard focus with the widget that
    // had it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(28);
    return b;
}

QGridLayout* grid(QFrame* panel) {
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 3, 4, 3);
    g->setHorizontalSpacing(3);
    g->setVerticalSpacing(2);
    // Columns 0 and 2 hold the read-outs in the four-column panels and share the spare width
    // equally; the buttons in columns 1 and 3 keep their own size.
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
    return g;
}

}  // namespace

CursorPanels::CursorPanels(QWidget* parent) : QObject(parent) {
    // CursPanel: position, bearing and distance.
    CursPanel = makePanel(parent, "CursPanel");
    {
        QGridLayout* g = grid(CursPanel);
        QLabel* caption = makeLabel(CursPanel, "txCursor", 8, false);
        caption->setText(QStringLiteral("Cursor:"));
        g->addWidget(caption, 0, 0, 1, 4);
        txCursLat = makeLabel(CursPanel, "txCursLat", 10);
        txCursLon = makeLabel(CursPanel, "txCursLon", 10);
        // Latitude and longitude on lines of their own: side by side, a western longitude of three figures
        // with its shift does not fit the column's width and lost its last letters.
        g->addWidget(txCursLat, 1, 0, 1, 4);
        g->addWidget(txCursLon, 2, 0, 1, 4);
        // The index in txCursBrg, txCursDst and btnBrgNm equals the variant number, 0 to 3.
        txCursBrg[0] = makeLabel(CursPanel, "txCursBrg", 10);
        btnBrgTrue[0] = makeButton(CursPanel, "btnBrgTrue", "T");
        txCursDst[0] = makeLabel(CursPanel, "txCursDst", 10);
        btnBrgNm[0] = makeButton(CursPanel, "btnBrgNm", "NM");
        g->addWidget(txCursBrg[0], 3, 0);
        g->addWidget(btnBrgTrue[0], 3, 1);
        g->addWidget(txCursDst[0], 3, 2);
        g->addWidget(btnBrgNm[0], 3, 3);
    }
    // CursPanelB: the position in large figures.
    CursPanelB = makePanel(parent, "CursPanelB");
    {
        QGridLayout* g = grid(CursPanelB);
        QLabel* caption = makeLabel(CursPanelB, "txCursor2", 8, false);
        caption->setText(QStringLiteral("Cursor:"));
        g->addWidget(caption, 0, 0, 1, 4);
        txCursLatB = makeLabel(CursPanelB, "txCursLatB", 13);
        txCursLonB = makeLabel(CursPanelB, "txCursLonB", 13);
        g->addWidget(txCursLatB, 1, 0, 1, 4);
        g->addWidget(txCursLonB, 2, 0, 1, 4);
        txCursBrg[1] = makeLabel(CursPanelB, "txCursBrgB", 10);
        txCursDst[1] = makeLabel(CursPanelB, "txCursDstB", 10);
        btnBrgNm[1] = makeButton(CursPanelB, "btnBrgNmB", "NM");
        // This panel has no true/relative button, so the bearing also takes column 1, where the
        // other four-column panels put it.
        g->addWidget(txCursBrg[1], 3, 0, 1, 2);
        g->addWidget(txCursDst[1], 3, 2);
        g->addWidget(btnBrgNm[1], 3, 3);
    }
    // CursPanelX: bearing and distance in large figures.
    CursPanelX = makePanel(parent, "CursPanelX");
    {
        QGridLayout* g = grid(CursPanelX);
        QLabel* caption = makeLabel(CursPanelX, "txCursor3", 8, false);
        caption->setText(QStringLiteral("Cursor:"));
        g->addWidget(caption, 0, 0, 1, 2);
        txCursBrg[2] = makeLabel(CursPanelX, "txCursBrgX", 18);
        // btnBrgTrue has only three entries because CursPanelB has no such button: from here on
        // its index is one less than the variant number.
        btnBrgTrue[1] = makeButton(CursPanelX, "btnBrgTrueX", "T");
        txCursDst[2] = makeLabel(CursPanelX, "txCursDstX", 18);
        btnBrgNm[2] = makeButton(CursPanelX, "btnBrgNmX", "NM");
        g->addWidget(txCursBrg[2], 1, 0, 1, 3);
        g->addWidget(btnBrgTrue[1], 1, 3);
        g->addWidget(txCursDst[2], 2, 0, 1, 3);
        g->addWidget(btnBrgNm[2], 2, 3);
    }
    // CursPanelY: bearing and distance on one line.
    CursPanelY = makePanel(parent, "CursPanelY");
    {
        QGridLayout* g = grid(CursPanelY);
        txCursBrg[3] = makeLabel(CursPanelY, "txCursBrgY", 10);
        btnBrgTrue[2] = makeButton(CursPanelY, "btnBrgTrueY", "T");
        txCursDst[3] = makeLabel(CursPanelY, "txCursDstY", 10);
        btnBrgNm[3] = makeButton(CursPanelY, "btnBrgNmY", "NM");
        g->addWidget(txCursBrg[3], 0, 0);
        g->addWidget(btnBrgTrue[2], 0, 1);
        g->addWidget(txCursDst[3], 0, 2);
        g->addWidget(btnBrgNm[3], 0, 3);
    }
    // A click on a panel or one of its labels cycles the panels; the buttons keep their own clicks.
    for (QFrame* panel : panels()) {
        // The filter goes on the panel and on its labels, captions included, because a press is
        // delivered to the label under the pointer first. The buttons are not QLabels and so are
        // left out.
        panel->installEventFilter(this);
        for (QLabel* l : panel->findChildren<QLabel*>()) l->installEventFilter(this);
    }
    for (QToolButton* b : btnBrgNm)
        QObject::connect(b, &QToolButton::clicked, this, [this] {
            // The callback is tested at the click, not at the connection, so the owner may set or
            // replace it after construction.
            if (onDistanceUnit) onDistanceUnit();
        });
    for (QToolButton* b : btnBrgTrue)
        QObject::connect(b, &QToolButton::clicked, this, [this] {
            if (onBearingReference) onBearingReference();
        });
    ShowVariant(0);
}

bool CursorPanels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (onCycle) onCycle();
        // Returning true ends the press here. Otherwise a label would pass it on to its panel,
        // whose filter would call onCycle a second time for the same press.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CursorPanels::ShowVariant(int variant) {
    const auto all = panels();
    // Hide first, so that the column never holds two of them at once.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (static_cast<int>(i) != variant) all[i]->hide();
    // A number outside 0 to 3 matches no panel: the loop above has then hidden all four, and
    // ShownVariant gives -1.
    if (variant >= 0 && variant < static_cast<int>(all.size())) all[static_cast<std::size_t>(variant)]->show();
}

int CursorPanels::ShownVariant() const {
    const auto all = panels();
    // isHidden tells whether the panel itself was hidden, so the answer also holds while the
    // parent window is not on the screen; isVisible would report false there.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!all[i]->isHidden()) return static_cast<int>(i);
    return -1;
}

void CursorPanels::SetPosition(const QString& lat, const QString& lon) {
    for (QLabel* l : {txCursLat, txCursLatB})
        if (l->text() != lat) l->setText(lat);
    for (QLabel* l : {txCursLon, txCursLonB})
        if (l->text() != lon) l->setText(lon);
}

void CursorPanels::SetLongitudeWest(bool west) {
    if (west == m_lonShifted || txCursLon == nullptr) return;
    // The margin is moved relative to its present value, so this flag must change with it. From a
    // left margin of 0, west gives 7, a second west call returns early, and east brings it back to
    // 0.
    m_lonShifted = west;
    QMargins m = txCursLon->contentsMargins();
    m.setLeft(m.left() + (west ? 7 : -7));
    txCursLon->setContentsMargins(m);
}

void CursorPanels::SetBearing(const QString& text) {
    for (QLabel* l : txCursBrg)
        if (l->text() != text) l->setText(text);
}

void CursorPanels::SetDistance(const QString& text, const QString& unit) {
    for (QLabel* l : txCursDst)
        if (l->text() != text) l->setText(text);
    for (QToolButton* b : btnBrgNm)
        if (b->text() != unit) b->setText(unit);
}

void CursorPanels::BlankDistances(const QString& unit) {
    // Going through SetDistance changes figures and unit captions together, so an old figure never
    // stands beside the new unit.
    SetDistance(QStringLiteral("---"), unit);
}

void CursorPanels::ClearPosition() {
    SetPosition(QString(), QString());
    // Takes the shift back with the text, so margin and flag are at their base state when the next
    // position arrives.
    SetLongitudeWest(false);
}

void CursorPanels::ClearBearingAndDistance() {
    // Only the read-outs are emptied; the buttons keep their unit and reference captions.
    for (QLabel* l : txCursBrg) l->clear();
    for (QLabel* l : txCursDst) l->clear();
}

void CursorPanels::BlankBearings(const QString& reference) {
    SetBearing(QStringLiteral("---"));
    // SetBearing writes figures only, so the reference captions on the three buttons change here.
    for (QToolButton* b : btnBrgTrue) b->setText(reference);
}

}  // namespace orveld
