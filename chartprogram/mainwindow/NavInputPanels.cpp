/*
 * Builds the input panels for dead reckoning and for the position offsets and carries the
 * operator's entries into the shared state. A dead-reckoning handler loads the shared DrPanel
 * record from the main window's values, lets it work out the change and writes the result back,
 * also into the position slot. The arrow buttons then refresh the widgets from the shared texts.
 * Typed text stays as it is and arms a countdown instead. The offset panel has no such copying and
 * works on PositionOffsets directly.
 */
#include "chartprogram/mainwindow/NavInputPanels.h"
#include "chartprogram/mainwindow/UiColourApply.h"

#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace orveld {

namespace {

// These limits hold for the arrow buttons; typed text does not pass through them here.
constexpr int kCourseMin = -30, kCourseMax = 360;    // udDRcrs range
constexpr int kSpeedMin = -100, kSpeedMax = 999;     // udDRspd range (0.1 kn)
// Text typed and not confirmed is replaced by the field's value this many seconds after the last key.
constexpr int kEditRestoreSeconds = 2;

// The handlers' state from the main window's dead-reckoning values.
DrPanel& drIn() {
    // A reference to the one shared record, not a copy: a field that is not loaded below keeps
    // what the previous call left in it.
    DrPanel& d = drPanel();
    const MainWindowState& w = mainWindowState();
    const OwnShipState& s = ownShipState();
    const DataPanels& p = dataPanels();
    d.DrCourseLetter = w.own.DrCourseLetter;
    d.DrSpeedLetter = w.own.DrSpeedLetter;
    d.DrCourse = w.own.DrCourse;
    d.DrSpeed = w.own.DrSpeed;
    d.udDRcrs = w.DrCourseUpDown;
    d.udDRspd = w.DrSpeedUpDown;
    d.edDRcrs = p.edDRcrs.text;
    d.edDRspd = p.edDRspd.text;
    d.OwnHdt = s.heading;
    d.OwnStw = s.waterSpeed;
    return d;
}

// Back into the main window; the dead-reckoning slot runs on the new course and speed from the next step.
void drOut(const DrPanel& d) {
    MainWindowState& w = mainWindowState();
    DataPanels& p = dataPanels();
    // The values go back as they are, unlike the slot's course, which is brought into 0..360
    // below.
    w.own.DrCourse = d.DrCourse;
    w.own.DrSpeed = d.DrSpeed;
    w.DrCourseUpDown = d.udDRcrs;
    w.DrSpeedUpDown = d.udDRspd;
    p.set(p.edDRcrs, d.edDRcrs);
    p.set(p.edDRspd, d.edDRspd);
    PositionSourceSlot& slot = ownShipState().positionSlot[2];
    // A heading plus correction may pass 360; the slot's course is a course.
    double course = std::fmod(d.DrCourse, 360.0);
    // fmod keeps the sign, so -30 stays -30 and needs the full turn added to become 330. A course
    // of 370 is already 10.
    if (course < 0) course += 360.0;
    slot.cog = course;
    slot.sog = d.DrSpeed;
    // The reference letters go in together with the values, so the slot does not pair a new course
    // or speed with an old reference.
    slot.cogReference = d.DrCourseLetter;
    slot.sogReference = d.DrSpeedLetter;
}

std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The parent widget owns the field and deletes it; callers keep a plain pointer.
QLineEdit* field(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(68);
    e->setFixedHeight(25);
    return e;
}

QLabel* caption(const char* text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A masked offset field whose click hands it the console keypad.
class OffsetField final : public QLineEdit {
public:
    // The click handler comes in as a member pointer, so one class serves both the north and the
    // east field.
    OffsetField(const char* name, QWidget* parent, void (PositionOffsets::*click)()) : QLineEdit(parent), m_click(click) {
        setObjectName(QString::fromLatin1(name));
        // A digit, a point, three digits, an apostrophe, a blank and an upper-case letter.
        setInputMask(QStringLiteral("9.999' >A"));
        setFixedWidth(78);
        setFixedHeight(25);
    }

protected:
    // The offsets are told of the click first, then Qt handles the press; without the base call
    // the click would not place the cursor.
    void mousePressEvent(QMouseEvent* e) override {
        (positionOffsets().*m_click)();
        QLineEdit::mousePressEvent(e);
    }

private:
    void (PositionOffsets::*m_click)();
};

// setText moves the cursor to the end, drops the selection and signals a change. Skipping equal
// text keeps a refresh from disturbing someone who is typing.
void setIfDifferent(QLineEdit* e, const std::string& text) {
    const QString t = os::toQString(text);
    if (e->text() != t) e->setText(t);
}

}  // namespace

void udDRcrsChangingEx(int value, std::int64_t now) {
    // Loading, changing and writing back belong together: without the load the change would start
    // from old values, and without the write the main window would not see it.
    DrPanel& d = drIn();
    d.udDRcrsChangingEx(value, now);
    drOut(d);
}

void udDRspdChangingEx(int value, std::int64_t now) {
    DrPanel& d = drIn();
    d.udDRspdChangingEx(value, now);
    drOut(d);
}

void edDRcrsKeyUp(std::string_view text, std::int64_t now) {
    DrPanel& d = drIn();
    d.edDRcrsKeyUp(text, now);
    d.edDRcrs = std::string(text);   // the field stays as typed until the supervision writes its value again
    drOut(d);
    // Every key arms the countdown anew, so it runs from the last one.
    mainWindowState().supervision.EditRestoreCountdown.Arm(kEditRestoreSeconds);
}

void edDRspdKeyUp(std::string_view text, std::int64_t now) {
    DrPanel& d = drIn();
    d.edDRspdKeyUp(text, now);
    // Set after the handler and before drOut, so the text written back is what was typed.
    d.edDRspd = std::string(text);
    drOut(d);
    mainWindowState().supervision.EditRestoreCountdown.Arm(kEditRestoreSeconds);
}

// Toggles the panel in the shared record and returns the new visibility.
bool btnPosOffsetClick() {
    DataPanels& p = dataPanels();
    p.setVisible(p.OffsetPanel, !p.OffsetPanel.visible);
    return p.OffsetPanel.visible;
}

UpDownButtons::UpDownButtons(const char* name, QWidget* parent, std::function<void(int)> onStep) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The direction codes passed to onStep are 1 for up and 2 for down.
    for (const int direction : {1, 2}) {
        auto* b = new QToolButton(this);
        b->setArrowType(direction == 1 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 12);
        // A held button keeps sending clicked, and each signal makes one step.
        b->setAutoRepeat(true);
        // Each connection holds its own copy of onStep, so whatever the callback captures must
        // live as long as the buttons.
        connect(b, &QToolButton::clicked, this, [onStep, direction] { onStep(direction); });
        v->addWidget(b);
    }
}

DrPanelWidget::DrPanelWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("pnDR");
    // Without this attribute a QWidget subclass does not paint the background given by its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    grid->addWidget(caption("Dead Reckon ", this), 0, 0, 1, 3);
    m_crsLabel = caption("COG", this, "txDRcrs");
    m_spdLabel = caption("SOG", this, "txDRspd");
    m_crs = field("edDRcrs", this);
    m_spd = field("edDRspd", this);
    // One step, held at the ends of the range: 105 goes up to 106, while a course position of 360
    // stays at 360.
    const auto step = [](int position, int direction, int lo, int hi) {
        return std::clamp(position + (direction == 1 ? 1 : -1), lo, hi);
    };
    auto* udCrs = new UpDownButtons("udDRcrs", this, [this, step](int direction) {
        // The step starts from the main window's stored position at the moment of the click, not
        // from the text in the field.
        udDRcrsChangingEx(step(mainWindowState().DrCourseUpDown, direction, kCourseMin, kCourseMax), nowMs());
        refresh();
    });
    auto* udSpd = new UpDownButtons("udDRspd", this, [this, step](int direction) {
        udDRspdChangingEx(step(mainWindowState().DrSpeedUpDown, direction, kSpeedMin, kSpeedMax), nowMs());
        refresh();
    });
    // textEdited is sent for the operator's typing only. With textChanged, each text written by
    // refresh would come back as an entry and arm the restore countdown again.
    connect(m_crs, &QLineEdit::textEdited, this, [](const QString& t) { edDRcrsKeyUp(os::fromQString(t), nowMs()); });
    connect(m_spd, &QLineEdit::textEdited, this, [](const QString& t) { edDRspdKeyUp(os::fromQString(t), nowMs()); });
    grid->addWidget(m_crsLabel, 1, 0);
    grid->addWidget(m_crs, 1, 1);
    grid->addWidget(udCrs, 1, 2);
    grid->addWidget(m_spdLabel, 2, 0);
    grid->addWidget(m_spd, 2, 1);
    grid->addWidget(udSpd, 2, 2);
    // Fixed once the grid is filled; a longer caption set later does not widen the panel.
    setFixedSize(sizeHint());
    refresh();
}

void DrPanelWidget::refresh() {
    const DataPanels& p = dataPanels();
    m_crsLabel->setText(os::toQString(p.txDRcrs.text));
    m_spdLabel->setText(os::toQString(p.txDRspd.text));
    // While typing goes on the shared text equals the field's, so nothing is written here until
    // the shared text changes.
    setIfDifferent(m_crs, p.edDRcrs.text);
    setIfDifferent(m_spd, p.edDRspd.text);
    // The dead-reckoning colours: the panel stands out while it runs.
    SetSchemeStyleSheet(this, p.pnDR.warningColours ? QStringLiteral("QWidget#pnDR { background: {notice}; border: 1px solid {shadow}; }")
                                                    : QStringLiteral("QWidget#pnDR { background: {face}; border: 1px solid {shadow}; }"));
}

OffsetPanelWidget::OffsetPanelWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("OffsetPanel");
    setAttribute(Qt::WA_StyledBackground);
    SetSchemeStyleSheet(this, QStringLiteral("QWidget#OffsetPanel { background: {face}; border: 1px solid {shadow}; }"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    m_north = new OffsetField("mePosOffsN", this, &PositionOffsets::mePosOffsNClick);
    m_east = new OffsetField("mePosOffsE", this, &PositionOffsets::mePosOffsEClick);
    // Writing a field's text runs its change handler (also when the up-down writes it).
    for (QLineEdit* e : {m_north, m_east})
        connect(e, &QLineEdit::textChanged, this, [](const QString& t) { positionOffsets().mePosOffsNChange(os::fromQString(t)); });
    auto* udLat = new UpDownButtons("udLatOffs", this, [this](int direction) {
        // The direction code is passed on as it is; unlike the dead-reckoning panel, no new
        // position is worked out or limited here.
        positionOffsets().udLatOffsChangingEx(direction);
        refresh();
    });
    auto* udLon = new UpDownButtons("udLonOffs", this, [this](int direction) {
        positionOffsets().udLonOffsChangingEx(direction);
        refresh();
    });
    grid->addWidget(caption("Pos.", this), 0, 0);
    grid->addWidget(m_north, 0, 1);
    grid->addWidget(udLat, 0, 2);
    grid->addWidget(caption("offs.", this), 1, 0);
    grid->addWidget(m_east, 1, 1);
    grid->addWidget(udLon, 1, 2);
    setFixedSize(sizeHint());
    // Comes after the connections, so a first text that differs from the field's also runs the
    // change handler.
    refresh();
}

// Used after each arrow step. A field whose text is already right is not written, and its change
// handler does not run.
void OffsetPanelWidget::refresh() {
    const PositionOffsets& o = positionOffsets();
    setIfDifferent(m_north, o.mePosOffsN);
    setIfDifferent(m_east, o.mePosOffsE);
}

}  // namespace orveld
