// The "Specification" and "Track Control" pages of TForm1.
#include "setup/TForm1.h"

#include "platform/os/TextCodec.h"
#include "setup/SetupWidgets.h"
#include "setup/StoreOnLeave.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace orveld::setup {

namespace F = SettingsFields;

namespace {

// Ties one ship measure to the object names of its edit box and up-down and to its label. The
// control is the key under which both widgets are later found in edits and upDowns.
struct EditRow {
    ShipControl control;
    const char* edit;     // edit box name
    const char* updown;   // up-down name
    const char* label;
};

// The order is the layout: the first ten rows fill the left half of the page, the rest the right
// half. A row inserted near the top pushes "GPS 2, m to starboard" over to the right.
const EditRow kSpecRows[] = {
    {ShipControl::Length, "edLength", "udLength", "Length (m)"},
    {ShipControl::Width, "edWidth", "udWidth", "Beam (m)"},
    {ShipControl::Height, "edHeight", "udHeight", "Height (m)"},
    {ShipControl::ConningBow, "edConningBow", "udConningBow", "Conning, m from bow"},
    {ShipControl::ConningStbd, "edConningStbd", "udConningStbd", "Conning, m to starboard"},
    {ShipControl::ConningHeight, "edConningHeight", "udConningHeight", "Conning height (m)"},
    {ShipControl::GpsBow1, "edGpsBow1", "udGpsBow1", "GPS 1, m from bow"},
    {ShipControl::GpsStbd1, "edGpsStbd1", "udGpsStbd1", "GPS 1, m to starboard"},
    {ShipControl::GpsBow2, "edGpsBow2", "udGpsBow2", "GPS 2, m from bow"},
    {ShipControl::GpsStbd2, "edGpsStbd2", "udGpsStbd2", "GPS 2, m to starboard"},
    {ShipControl::RadarBow1, "edRadarBow1", "udRadarBow1", "Radar 1, m from bow"},
    {ShipControl::RadarStbd1, "edRadarStbd1", "udRadarStbd1", "Radar 1, m to starboard"},
    {ShipControl::RadarBow2, "edRadarBow2", "udRadarBow2", "Radar 2, m from bow"},
    {ShipControl::RadarStbd2, "edRadarStbd2", "udRadarStbd2", "Radar 2, m to starboard"},
    {ShipControl::DptBow, "edDptBow", "udDptBow", "Depth transducer, m from bow"},
    {ShipControl::Screen, "edScreen", "udScreen", "Screen size (inches)"},
    {ShipControl::DepthMin, "edDepthMin", "udDepthMin", "Draught min."},
    {ShipControl::DepthMax, "edDepthMax", "udDepthMax", "Draught max."},
    {ShipControl::DptDpt, "edDptDpt", "udDptDpt", "m. above keel"},
    {ShipControl::SafeDepth, "edSafeDepth", "udSafeDepth", "Safe dpt. min."},
};

// A check box bound to one bool of the settings image. The name serves as object name and as key
// in switches; FirstTick finds ckHDTalarm by it. ckCTSTrackCourse, ckUnit3 and ckAW have no row
// here, as they are created and filled by lines of their own.
struct SwitchRow {
    const char* name;
    const char* caption;
    Field<bool> field;
};

// The captions hold the degree sign as the single byte 0xB0, which is not valid UTF-8 by itself,
// so they go through os::toQString and not through QString's own conversion. A \x escape also
// swallows any hex digits after it: a letter from A to F right behind the sign would need a split
// string.
const SwitchRow kSwitches[] = {
    {"ckBackward", "backward (gyro - 180\xB0)", F::backward},
    {"ckTrueRadar", "Radar use true EBL reference", F::true_radar},
    {"ckRadarAtConning", "Radar targets are conning referenced", F::conning_radar},
    {"ckShiphandle", "Allow Standby Mode", F::alarm_lane},
    {"ckHDTalarm", "Alarm if HDT1-HDT2>2.5\xB0", F::HDTalarm},
    {"ckRemoteSilence", "Remote silence only", F::remote_silence},
    {"ckSelectWpAccess", "Allow route activation entry lane", F::select_wp_access},
};

struct SpinRow {
    ShipControl control;
    const char* name;
    const char* label;
};

// Values are whole numbers in the unit the label names: a lane of 15 x 0.01 NM is 0.15 NM, a turn
// radius of 15 x 0.1 NM is 1.5 NM. The order here is the order of the lines on the page.
const SpinRow kSpinRows[] = {
    {ShipControl::CrsDelta, "seCrsDelta", "max course deviation"},
    {ShipControl::SpeedMin, "seSpeedMin", "min. speed"},
    {ShipControl::SpdStd, "seSpdStd", "speed kn"},
    {ShipControl::IndexStd, "seIndexStd", "lane x 0.01 NM"},
    {ShipControl::TurnStd, "seTurnStd", "turn radius x 0.1 NM"},
    {ShipControl::RadiusMin, "seRadiusMin", "min. allowed turn radius x 0.01 NM"},
    {ShipControl::HDTdifference, "seHDTdifference", "Alarm limit difference primary and secondary heading"},
    {ShipControl::PosDifference, "sePosDifference", "Alarm limit difference primary and secondary position x 0.01 NM"},
    {ShipControl::MaxWol, "seMaxWol", "max. allowed WOL distance x 0.01 NM"},
    {ShipControl::CourseDiffAlertLimit, "seCourseDiffAlertLimit", "Course difference alert limit ( \xB0 )"},
};

}  // namespace

// Creates the widgets and registers them in edits, upDowns and switches; showShipControls fills
// them through those maps. The edit boxes stay empty until then. PageControl1 must exist before
// the call.
void TForm1::buildSpecificationPage() {
    TabSpec = new QWidget;
    TabSpec->setObjectName("TabSpec");
    PageControl1->addTab(TabSpec, "Specification");
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& r : kSpecRows) {
        const ShipControlInfo info = ShipControlRange(r.control);
        auto* edit = new QLineEdit(TabSpec);
        edit->setObjectName(r.edit);
        edit->setFixedWidth(60);
        auto* ud = new UpDown(info.minimum, info.maximum, TabSpec);
        ud->setObjectName(r.updown);
        // Both maps need an entry for the control, because showShipControls walks edits and uses
        // upDowns[control] without a null check.
        edits[r.control] = edit;
        upDowns[r.control] = ud;
        const int col = row < 10 ? 0 : 3;
        const int line = row < 10 ? row : row - 10;
        grid->addWidget(new QLabel(os::toQString(r.label), TabSpec), line, col * 1 + (col ? 0 : 0));
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(edit);
        pair->addWidget(ud);
        pair->addStretch();
        grid->addLayout(pair, line, col + 1);
        ++row;
    }
    imgShip = new ShipPictureWidget(TabSpec);
    auto* identity = new QGroupBox("Ship", TabSpec);
    auto* id = new QGridLayout(identity);
    edName = new QLineEdit(identity);
    edName->setObjectName("edName");
    edName->setMaxLength(20);
    edMmsi = new QLineEdit(identity);
    edMmsi->setObjectName("edMmsi");
    // In a Qt input mask a 9 permits a digit without requiring it. The box therefore takes up to
    // nine digits and no other characters, and a shorter number can be entered.
    edMmsi->setInputMask("999999999");
    cmbMenu = new QComboBox(identity);
    cmbMenu->setObjectName("cmbMenu");
    // The index is the stored menu_toolbar value, 0 to 2, so the order must not change.
    cmbMenu->addItems({"topbar (3:4)", "sidebar (9:16)", "auto "});
    id->addWidget(new QLabel("Name"), 0, 0);
    id->addWidget(edName, 0, 1);
    id->addWidget(new QLabel("MMSI"), 1, 0);
    id->addWidget(edMmsi, 1, 1);
    id->addWidget(new QLabel("Menu"), 2, 0);
    id->addWidget(cmbMenu, 2, 1);
    auto* options = new QGroupBox("Options", TabSpec);
    auto* ol = new QVBoxLayout(options);
    for (const auto& s : kSwitches) {
        auto* box = new QCheckBox(os::toQString(s.caption), options);
        box->setObjectName(s.name);
        switches[s.name] = box;
        ol->addWidget(box);
    }
    auto* cts = new QCheckBox("Show Track Course as CTS", options);
    cts->setObjectName("ckCTSTrackCourse");
    switches["ckCTSTrackCourse"] = cts;
    ol->addWidget(cts);
    auto* unit3 = new QCheckBox("This unit is Orveld3 (or above)", options);
    unit3->setObjectName("ckUnit3");
    switches["ckUnit3"] = unit3;
    ol->addWidget(unit3);
    // The two buttons are never shown to the operator on this page, but they still carry state:
    // showShipControls sets them from useDavodoSdk. Sharing the parent options makes them an
    // exclusive pair.
    rbDavodo = new QRadioButton("Davodo chart handling", options);
    rbCMap = new QRadioButton("C-Map chart handling", options);
    rbCMap->setChecked(true);
    rbDavodo->hide();
    rbCMap->hide();
    btnTrackErase = new QPushButton("Erase Secondary past track", TabSpec);
    btnTrackErase->setObjectName("btnTrackErase");
    btnReadDefaults = new QPushButton("Restore saved default values", TabSpec);
    btnReadDefaults->setObjectName("btnReadDefaults");

    auto* right = new QVBoxLayout;
    auto* shipRow = new QHBoxLayout;
    shipRow->addWidget(imgShip);
    shipRow->addWidget(identity, 1);
    right->addLayout(shipRow);
    right->addWidget(options);
    right->addWidget(btnTrackErase);
    right->addWidget(btnReadDefaults);
    right->addStretch();
    auto* layout = new QHBoxLayout(TabSpec);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch();
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
}

// Creates the limits, the autopilot labels and the two autopilot groups. It also makes
// cbGgaOutputPort, which showOutputControls fills along with the output tab. cbWpWarning gets no
// entries here.
void TForm1::buildTrackPage() {
    TabTrack = new QWidget;
    TabTrack->setObjectName("TabTrack");
    PageControl1->addTab(TabTrack, "Track Control");
    auto* form = new QGridLayout;
    int line = 0;
    for (const auto& r : kSpinRows) {
        const ShipControlInfo info = ShipControlRange(r.control);
        auto* spin = new QSpinBox(TabTrack);
        spin->setObjectName(r.name);
        // The number is taken when the operator is done with it (Enter, leaving the box, the arrows), not
        // at each digit on the way.
        spin->setKeyboardTracking(false);
        spin->setRange(info.minimum, info.maximum);
        spin->setMaximumWidth(90);
        spins[r.control] = spin;
        auto* label = new QLabel(os::toQString(r.label), TabTrack);
        // The label is kept because showTrackControls hides it together with its box and note when
        // the limit does not apply.
        if (r.control == ShipControl::CourseDiffAlertLimit) lbCourseDiff = label;
        form->addWidget(label, line, 0);
        form->addWidget(spin, line, 1);
        form->addWidget(makeRangeNote(r.control, r.name), line, 2);
        ++line;
    }
    cbLaneDelta = new QComboBox(TabTrack);
    cbLaneDelta->setObjectName("cbLaneDelta");
    // The index is the stored tc_lane_delta, so the order of the items carries meaning.
    for (const char* item : ShipDataModel::LaneFactorItems()) cbLaneDelta->addItem(item);
    form->addWidget(new QLabel("max lane deviation"), line, 0);
    form->addWidget(cbLaneDelta, line, 1);
    // line goes up in the last call for this row. The two calls above must still see the old
    // number, or the label, box and note would land on different lines.
    form->addWidget(makeRangeNote(ShipControl::LaneDelta, "cbLaneDelta"), line++, 2);
    cbWpWarning = new QComboBox(TabTrack);
    cbWpWarning->setObjectName("cbWpWarning");
    cbWpWarning->setSizeAdjustPolicy(QComboBox::AdjustToContents);   // its entries change with the autopilot
    form->addWidget(new QLabel("WP warning and alarm time"), line, 0);
    form->addWidget(cbWpWarning, line, 1);
    form->addWidget(makeRangeNote(ShipControl::WpWarning, "cbWpWarning"), line++, 2);
    auto* aw = new QCheckBox("Class AW", TabTrack);
    aw->setObjectName("ckAW");
    switches["ckAW"] = aw;
    form->addWidget(aw, line++, 0);

    gbAnschutz2025 = new QGroupBox(" Anschutz 2025 ", TabTrack);
    gbAnschutz2025->setObjectName("gbAnschutz2025");
    auto* rot = new QHBoxLayout(gbAnschutz2025);
    rot->addWidget(new QLabel("max Remote Control ROT"));
    edRotMax = new QLabel(gbAnschutz2025);
    edRotMax->setObjectName("edRotMax");
    // The range of 2 to 35 is given here directly, not taken from ShipControlRange. The value
    // beside it is a QLabel, so RotMax is in upDowns but not in edits, and showTrackControls fills
    // it rather than showShipControls.
    auto* udRot = new UpDown(2, 35, gbAnschutz2025);
    udRot->setObjectName("udRotMax");
    upDowns[ShipControl::RotMax] = udRot;
    rot->addWidget(edRotMax);
    rot->addWidget(udRot);
    rot->addStretch();
    gbNP5500 = new QGroupBox(" Anschutz NP5500 ", TabTrack);
    gbNP5500->setObjectName("gbNP5500");
    auto* np = new QHBoxLayout(gbNP5500);
    np->addWidget(new QLabel("Output port common position $GPGGA nmea to AP"));
    cbGgaOutputPort = new QComboBox(gbNP5500);
    cbGgaOutputPort->setObjectName("cbGgaOutputPort");
    for (int p = 0; p <= 12; ++p) cbGgaOutputPort->addItem(os::toQString(PortListText(p)));
    np->addWidget(cbGgaOutputPort);
    auto* pilots = new QGroupBox("Autopilot", TabTrack);
    auto* pl = new QVBoxLayout(pilots);
    const char* labels[4] = {"Anschutz NP2025", "Emri SEM200/FAP-2000", "Anschutz NP5500", "Simrad AP80"};
    // The index is the number that settings.autopilotType() returns; showTrackControls enables the
    // label with that index.
    for (int i = 0; i < 4; ++i) {
        lbAutopilot[i] = new QLabel(labels[i], pilots);
        lbAutopilot[i]->setObjectName(QString("lbAutopilot%1").arg(i));
        pl->addWidget(lbAutopilot[i]);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(pilots);
    right->addWidget(gbAnschutz2025);
    right->addWidget(gbNP5500);
    right->addStretch();
    auto* layout = new QHBoxLayout(TabTrack);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    // The limits take the wider part: their labels, boxes and the notes beside them.
    layout->addLayout(left, 2);
    layout->addLayout(right, 1);
}

// Copies the ship model and the settings into the Specification page. m_filling is up meanwhile,
// since the setters emit the same signals as an operator's change, and the old value is put back
// so that a surrounding fill stays marked.
void TForm1::showShipControls() {
    const bool was = m_filling;
    m_filling = true;
    for (const auto& [control, edit] : edits) {
        // The up-down follows the model even while its edit box is being typed in; just the text
        // is held back.
        upDowns[control]->setPosition(ship.Value(control));
        // A box the operator is typing in is not rewritten (the edit boxes follow their up-downs).
        if (!typedBoxes->edited(edit)) typedBoxes->show(edit, shipEditText(control));
    }
    edName->setText(os::toQString(ship.Name()));
    if (!typedBoxes->edited(edMmsi)) typedBoxes->show(edMmsi, os::toQString(ship.MmsiText()));
    // Keeps the index within the three menu entries. The cast gives std::clamp one type for all
    // its arguments.
    cmbMenu->setCurrentIndex(std::clamp(static_cast<int>(settings.image.get(F::menu_toolbar)), 0, 2));
    for (const auto& s : kSwitches) switches[s.name]->setChecked(settings.image.get(s.field));
    switches["ckCTSTrackCourse"]->setChecked(settings.track_course_as_cts);
    switches["ckUnit3"]->setChecked(settings.unit_3);
    rbDavodo->setChecked(settings.useDavodoSdk);
    rbCMap->setChecked(!settings.useDavodoSdk);
    DrawShipSensors();
    m_filling = was;
}

// Makes an empty, hidden label and registers it under its control. showRangeNote looks it up with
// at(), which throws for a control without a note, so a control needs this call first. The object
// name is the control's name plus "Note", such as seSpeedMinNote.
QLabel* TForm1::makeRangeNote(ShipControl control, const char* controlName) {
    auto* note = new QLabel(TabTrack);
    note->setObjectName(QString("%1Note").arg(controlName));
    note->setStyleSheet("color: #b00000;");
    note->setWordWrap(true);
    note->hide();
    rangeNotes[control] = note;
    return note;
}

// The ship model decides whether the value is out of range. Empty text means it is not, and the
// label is hidden, so a note disappears once the value is back in range.
void TForm1::showRangeNote(ShipControl control) {
    QLabel* note = rangeNotes.at(control);
    const QString text = os::toQString(ship.OutOfRangeNote(control));
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

void TForm1::showTrackControls() {
    const bool was = m_filling;
    m_filling = true;
    for (const auto& [control, spin] : spins) {
        // A stored value outside the range is shown as it stands, not as the nearest limit (the file
        // keeps it): the box widens to take it, and the note beside it says so.
        const auto [low, high] = ship.TrackRange(control);
        const int value = ship.Value(control);
        // The range is set before the value because QSpinBox cuts a value to its range. With
        // limits of 1 to 10 and a stored 25 the box gets 1 to 25 and shows 25. The limits are read
        // afresh on each call, so the box narrows again once the value fits.
        spin->setRange(std::min(low, value), std::max(high, value));
        spin->setValue(value);
        showRangeNote(control);
    }
    const int lane = settings.image.get(F::tc_lane_delta);
    // An index past the end of the list shows as no choice. The note below is asked for the same
    // control and can say why.
    cbLaneDelta->setCurrentIndex(lane < cbLaneDelta->count() ? lane : -1);
    showRangeNote(ShipControl::LaneDelta);
    showWaypointWarning();
    switches["ckAW"]->setChecked(settings.image.get(F::tc_class_AW));
    upDowns[ShipControl::RotMax]->setPosition(ship.Value(ShipControl::RotMax));
    edRotMax->setText(os::toQString(ship.RotMaxText()));
    const int type = settings.autopilotType();
    // Leaves the label of the current autopilot enabled and greys the others; a type outside 0 to
    // 3 greys all four.
    for (int i = 0; i < 4; ++i) lbAutopilot[i]->setEnabled(i == type);
    gbAnschutz2025->setVisible(ship.Anschutz2025GroupVisible());
    gbNP5500->setVisible(ship.AnschutzNP5500GroupVisible());
    spins[ShipControl::CourseDiffAlertLimit]->setVisible(ship.CourseDiffLimitVisible());
    lbCourseDiff->setVisible(ship.CourseDiffLimitVisible());
    // Has to come after the loop, where showRangeNote may have made this note visible although its
    // box is hidden.
    if (!ship.CourseDiffLimitVisible()) rangeNotes.at(ShipControl::CourseDiffAlertLimit)->hide();
    m_filling = was;
}

// Handles a stored index beyond the present entries as no choice; with an empty list that is the
// case for index 0 too. It does not raise m_filling itself: when called from showTrackControls it
// runs under the flag set there.
void TForm1::showWaypointWarning() {
    const int warning = settings.image.get(F::tc_warning);
    cbWpWarning->setCurrentIndex(warning < cbWpWarning->count() ? warning : -1);
    showRangeNote(ShipControl::WpWarning);
}

// The ship model works out the marks and the picture just receives them, so this has to be called
// again after a measure has changed.
void TForm1::DrawShipSensors() { imgShip->setMarks(ship.DrawShipSensors()); }

}  // namespace orveld::setup
