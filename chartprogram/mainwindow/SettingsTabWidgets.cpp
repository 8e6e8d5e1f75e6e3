/*
 * Builds the setup, boat, AIS, log and data pages and the floating F1/F2 panel, and connects their
 * controls to SettingsTabs, DataTab and the main form. A user's change goes from a Qt signal to a
 * handler, which updates settings or shared tab state; where the display depends on the result,
 * Refresh copies that state back into the controls. LoadFromSettings fills the controls from the
 * stored settings. Both set m_loading while they write, and handlers whose signals also fire for
 * changes made by code test it, so that filling a control is not taken for input.
 */
#include "chartprogram/mainwindow/SettingsTabWidgets.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/common/LanguageTexts.h"
#include "platform/os/MessageBox.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <QtCore/QDate>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orveld {

namespace F = SettingsFields;

// ---- UpDown ------------------------------------------------------------------------------------------------

// ---- SettingsTabWidgets ----------------------------------------------------------------------------------------

namespace {

// The small helpers from here to field return widgets owned by their parent, so nothing in this
// class deletes them. Treat the object names as identifiers rather than labels: the language
// switch finds captions by such names.
QCheckBox* box(QWidget* parent, const char* caption, const char* name) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Checkable by default, because the buttons made here mostly stay down while their window or mode
// is on. Execute is the one caller that passes false.
QPushButton* button(QWidget* parent, const char* caption, const char* name, bool checkable = true) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    return b;
}

QLineEdit* field(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    return e;
}

// The edit field and its up-down arrive with the page as parent and move into the new container,
// which then lays them out and deletes them. The pointers kept by the caller stay valid.
QWidget* fieldWithUpDown(QWidget* parent, QLineEdit* edit, UpDown* ud) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    edit->setParent(w);
    ud->setParent(w);
    row->addWidget(edit);
    row->addWidget(ud);
    row->addStretch(1);
    return w;
}

// A page in a scroll area: the page control keeps a small minimum height, so the tabs never make the
// right-hand column (and with it the window) taller.
QScrollArea* scrolled(QWidget* page) {
    auto* area = new QScrollArea;
    // The page control's page keeps the tab's name (the language switch finds the caption by it).
    area->setObjectName(page->objectName());
    // The area must take over the name before this line changes it. For "TabBoat" the area becomes
    // "TabBoat" and the page "TabBoatContent"; in the other order both names would end in
    // "Content".
    page->setObjectName(page->objectName() + QStringLiteral("Content"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // A page wider than the column (the target and data pages) scrolls sideways too: its right part was out of reach.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area owns the page from here on. The area itself has no parent yet and gets one when the
    // caller puts it into a layout or the tab control.
    area->setWidget(page);
    return area;
}

// Refresh compares this time with LastFieldKeyUp, and SettingsTabs receives the same function as
// its NowMs hook, so both sides count on one clock.
std::int64_t nowMs() { return static_cast<std::int64_t>(os::clock().tickCountMs()); }

}  // namespace

SettingsTabWidgets::SettingsTabWidgets(TForm1& form, QTabWidget& pages, QWidget* setupTab) : m_form(form), m_pages(pages) {
    // Hooks that capture this reach the main window through m_form, a reference, so the form must
    // outlive both handler objects.
    SettingsTabHooks h;
    h.NowMs = nowMs;
    h.SafetyContourMetres = [] { return static_cast<int>(settingsImage().get(F::safety)); };
    h.SelectSafetyItem = [this](int item) { m_form.SelectSafetyContourItem(item); };
    h.RefreshShipTimeDisplay = [] { RefreshShipTime(); };
    h.ShowApplicationHints = [this](bool on) { m_form.ShowApplicationHints(on); };
    h.AlarmVolumeRange = [] {
        const SettingsImage& s = settingsImage();
        return std::pair<int, int>{s.get(F::MinValue), s.get(F::MaxValue)};
    };
    h.LostTargetCaution = [this](bool raise) { m_form.LostTargetCaution(raise); };
    h.AlarmVolumeChanged = [this](int volume, int buzzer) { m_form.AlarmVolumeChanged(volume, buzzer); };
    h.SleepingTargetsNotice = [this] { m_form.SleepingTargetsNotice(); };
    h.SleepingClassBNotice = [this] { m_form.SleepingClassBNotice(); };
    h.MarkTargetsActive = [this](int rangeNm) { m_form.MarkTargetsActive(rangeNm); };
    m_settings = std::make_unique<SettingsTabs>(std::move(h));

    DataTabHooks d;
    d.SystemReady = [this] { return m_form.startupComplete(); };
    d.RouteLoaded = [] { return EditedRoute()->count > 0; };
    // The lambda reads the member when it is called, not now: the box is created later, in
    // buildSetup.
    d.HintsOn = [this] { return ckHints && ckHints->isChecked(); };
    // Looks up the object layer and its action at each call, so a layer that appears later is
    // still found. The action's state comes first, then the tool button of the given name; with
    // neither, the button counts as up.
    const auto down = [this](QAction* ObjectLayerWiring::*action, const char* button) {
        const ObjectLayerWiring* layer = m_form.objectLayer();
        if (layer != nullptr && layer->*action != nullptr) return (layer->*action)->isChecked();
        const QToolButton* b = m_form.toolButton(button);
        return b != nullptr && b->isChecked();
    };
    d.TrackDown = [down] { return down(&ObjectLayerWiring::TrackBtn, "TrackBtn"); };
    d.SymbolDown = [down] { return down(&ObjectLayerWiring::SymbolBtn, "SymbolBtn"); };
    d.PickRouteDown = [this] {
        const ObjectLayerWiring* layer = m_form.objectLayer();
        return layer != nullptr && layer->btnPickRt != nullptr && layer->btnPickRt->isChecked();
    };
    // The language file's area question (a plain one when it has none), through the program's message boxes.
    d.AskArea = [] {
        os::MessageBoxRequest r;
        r.text = LanguageText("AuxText", "8");
        if (r.text.empty()) r.text = "Select the area on the chart: click two opposite corners.";
        r.caption = "Area";
        r.icon = os::MessageIcon::Question;
        r.buttons = os::MessageButtons::OkCancel;
        return os::showMessageBox(r) == os::MessageResult::Ok;
    };
    d.ChooseSaveFile = [this]() -> std::optional<std::string> {
        const QString f = QFileDialog::getSaveFileName(&m_form, QString(), QString::fromStdString(os::mapPath("Data").string()),
                                                       QStringLiteral("Mirrow data (*.zip)"));
        // The dialog returns an empty name when the user cancels, and that becomes "no file" for
        // DataTab.
        if (f.isEmpty()) return std::nullopt;
        return f.toStdString();
    };
    d.ChooseOpenFile = [this]() -> std::optional<std::string> {
        const QString f = QFileDialog::getOpenFileName(&m_form, QString(), QString::fromStdString(os::mapPath("Data").string()),
                                                       QStringLiteral("Mirrow data (*.zip);;VOZEz text data (*.lst)"));
        if (f.isEmpty()) return std::nullopt;
        return f.toStdString();
    };
    d.BackupUserData = [](const DataBackupRequest& r) {
        // The file name and the old-format choice travel through the shared user data state and
        // not as arguments, so both have to be written before BackupUserData is called.
        UserDataState& ud = userDataState();
        ud.paths.targetPath = r.file;
        ud.page.oldFormat = dataTabState().ckOldFormat;
        return userObjects().BackupUserData(r.deleteObjects, r.write, r.displaySelection, false, r.confirmOverwrite,
                                            r.limitedArea, r.tracks, r.routes, r.symbols, r.lines, false, false);
    };
    d.SendToStation = [](int, bool selection) { userObjects().SendTransferData(selection); };
    d.SetKeptTrackNoticePending = [](bool on) { userObjects().SetKeptTrackNoticePending(on); };
    // The main tick redraws the chart's objects (a repaint alone would show the deleted or not the imported).
    d.RequestOverlayRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
    // The area selection's hint: what the left and the right mouse button do.
    d.ShowAreaHint = [this](const std::string& left, const std::string& right) {
        m_form.statusBar()->showMessage(QStringLiteral("Left button: %1   Right button: %2")
                                            .arg(QString::fromStdString(left), QString::fromStdString(right)),
                                        10000);
    };
    d.SetChartAreaPicking = [this](bool on) { m_form.SetDataAreaPicking(on); };
    m_data = std::make_unique<DataTab>(std::move(d));

    // The handler objects exist by now, as the slots connected in these functions call them. Four
    // of the functions append a tab, so their order is also the order of the tabs: Boat, AIS, Log,
    // Data. The setup controls go into a tab that already exists.
    buildSetup(setupTab);
    buildBoat();
    buildAis();
    buildLog();
    buildData();
    buildFunctionKeyPanel();
    // TabBoatShow / TabSetupShow: the track bars take the focus and repaint, then the page control has it.
    QObject::connect(&m_pages, &QTabWidget::currentChanged, &m_pages, [this, setupTab](int index) {
        // By now TabBoat points to the scroll area, which is also what the tab control returns, so
        // the comparison holds. For index -1 the page is null and no slider is chosen.
        QWidget* page = m_pages.widget(index);
        std::vector<QSlider*> bars;
        if (page == TabBoat) bars = {tbBoatSens, tbBoatOff};
        else if (page == setupTab) bars = {tbAlarmVolume};
        for (QSlider* b : bars)
            if (b->isVisible()) {
                b->setFocus();
                b->update();
            }
        if (!bars.empty()) m_pages.setFocus();
    });
}

// Defined here because deleting the objects held by the unique_ptr members needs the complete
// types SettingsTabs and DataTab, which this file includes.
SettingsTabWidgets::~SettingsTabWidgets() = default;

void SettingsTabWidgets::buildFunctionKeyPanel() {
    // A child of the form that is put into no layout here, so ShowFunctionKeyPanel can move it
    // freely over the other widgets.
    pnF1F2 = new QFrame(&m_form);
    pnF1F2->setObjectName("pnF1F2");
    static_cast<QFrame*>(pnF1F2)->setFrameShape(QFrame::Panel);
    pnF1F2->setAutoFillBackground(true);
    auto* grid = new QGridLayout(pnF1F2);
    grid->setContentsMargins(4, 4, 4, 4);
    rbF1 = new QRadioButton(QStringLiteral("F1"), pnF1F2);
    rbF1->setObjectName("rbF1");
    rbF2 = new QRadioButton(QStringLiteral("F2"), pnF1F2);
    rbF2->setObjectName("rbF2");
    cbF1F2 = new QComboBox(pnF1F2);
    cbF1F2->setObjectName("cbF1F2");
    // The item index is what StoreConsoleFunction saves and StoredConsoleFunction gives back, so
    // the items must stay in the order of this table.
    for (const char* name : kConsoleFunctionNames) cbF1F2->addItem(QString::fromLatin1(name));
    btnF1F2X = new QPushButton(QStringLiteral("X"), pnF1F2);
    btnF1F2X->setObjectName("btnX");
    btnF1F2X->setFixedWidth(24);
    grid->addWidget(rbF1, 0, 0);
    grid->addWidget(rbF2, 0, 1);
    grid->addWidget(btnF1F2X, 0, 2, Qt::AlignRight);
    grid->addWidget(cbF1F2, 1, 0, 1, 3);
    pnF1F2->adjustSize();
    pnF1F2->hide();
    for (QRadioButton* rb : {rbF1, rbF2})
        QObject::connect(rb, &QRadioButton::toggled, pnF1F2, [this](bool on) {
            // Switching from F1 to F2 sends two signals, "off" from rbF1 and "on" from rbF2.
            // Acting on "on" alone loads the stored function once.
            if (on) showStoredFunction();
        });
    // activated is sent when the user picks an item, not when code sets the index. That is why the
    // combo box handlers in this class need no m_loading test.
    QObject::connect(cbF1F2, &QComboBox::activated, pnF1F2,
                     [this](int item) { StoreConsoleFunction(rbF2->isChecked() ? 2 : 1, item); });
    QObject::connect(btnF1F2X, &QPushButton::clicked, pnF1F2, [this] { pnF1F2->hide(); });
}

void SettingsTabWidgets::showStoredFunction() {
    const QSignalBlocker quiet(cbF1F2);
    // Key 1 is F1 and key 2 is F2, the same mapping as when a choice is stored, so each key shows
    // its own function again.
    cbF1F2->setCurrentIndex(StoredConsoleFunction(rbF2->isChecked() ? 2 : 1));
}

void SettingsTabWidgets::ShowFunctionKeyPanel() {
    const QWidget* main = m_form.MainPanel;
    // Puts the panel's right edge at the left edge of MainPanel. With MainPanel at x 150 and a
    // panel 200 wide this gives -50, which the next line raises to 0 so the panel does not start
    // outside the window.
    const int left = main != nullptr ? main->x() - pnF1F2->width() : 0;
    pnF1F2->move(std::max(left, 0), main != nullptr ? main->y() : 0);
    {
        // The signal is blocked because it would come only if F1 was not already chosen. The
        // explicit showStoredFunction below fills the combo box in both cases, and just once.
        const QSignalBlocker quiet(rbF1);
        rbF1->setChecked(true);
    }
    showStoredFunction();
    pnF1F2->show();
    pnF1F2->raise();
}

void SettingsTabWidgets::buildSetup(QWidget* tab) {
    // Precondition: the tab comes with a QVBoxLayout. The controls are inserted at its top, above
    // whatever the layout already holds.
    auto* layout = qobject_cast<QVBoxLayout*>(tab->layout());
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    edDraught = field(tab, "edDraught", 70);
    udDraught = new UpDown(0, 500, tab);
    udDraught->setObjectName("udDraught");
    form->addRow(QStringLiteral("Draught"), fieldWithUpDown(tab, edDraught, udDraught));
    tbAlarmVolume = new QSlider(Qt::Horizontal, tab);
    tbAlarmVolume->setObjectName("tbAlarmVolume");
    tbAlarmVolume->setRange(0, 4);
    tbAlarmVolume->setPageStep(1);
    tbAlarmVolume->setTickPosition(QSlider::TicksBelow);
    form->addRow(QStringLiteral("Alarm volume"), tbAlarmVolume);
    edTimeZone = field(tab, "edTimeZone", 70);
    // Typing is off, so the time zone changes through the up-down alone; the text shown comes from
    // the tab state through Refresh.
    edTimeZone->setReadOnly(true);
    udTimeZone = new UpDown(-71, 71, tab);
    udTimeZone->setObjectName("udTimeZone");
    form->addRow(QStringLiteral("Time zone"), fieldWithUpDown(tab, edTimeZone, udTimeZone));
    ckScrollWheel = box(tab, "Scrol lWheel zoom", "ckScrollWheel");
    ckHints = box(tab, "Show help hints", "ckHints");
    form->addRow(ckScrollWheel);
    form->addRow(ckHints);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("SetupControls"));
    // Setting the layout also moves the rows' widgets from the tab to this content widget. Without
    // that they would not scroll with it.
    content->setLayout(form);
    layout->insertWidget(0, scrolled(content));

    udDraught->changing = [this](int v, int) {
        // A position set by LoadFromSettings is already the stored one and must not go through the
        // change handler. For a user's step, Refresh then writes the resulting text into the edit
        // field.
        if (m_loading) return;
        m_settings->udDraughtChangingEx(v);
        Refresh();
    };
    // textEdited reports typing only, not setText. The text that Refresh writes therefore cannot
    // come back here, and no m_loading test is needed.
    QObject::connect(edDraught, &QLineEdit::textEdited, edDraught, [this](const QString& t) {
        m_settings->edDraughtKeyUp(t.toStdString());
        Refresh();
    });
    // valueChanged is also sent when code moves the slider, unlike textEdited above, hence the
    // test.
    QObject::connect(tbAlarmVolume, &QSlider::valueChanged, tbAlarmVolume, [this](int p) {
        if (!m_loading) m_settings->tbAlarmVolumeChange(p);
    });
    udTimeZone->changing = [this](int v, int) {
        if (m_loading) return;
        (void)m_settings->udTimeZoneChangingEx(v);
        Refresh();
    };
    QObject::connect(ckScrollWheel, &QCheckBox::toggled, ckScrollWheel, [this](bool on) {
        if (!m_loading) m_settings->ckScrollWheelClick(on);
    });
    QObject::connect(ckHints, &QCheckBox::toggled, ckHints, [this](bool on) {
        if (!m_loading) m_settings->ckHintsClick(on);
    });
}

void SettingsTabWidgets::buildBoat() {
    TabBoat = new QWidget;
    TabBoat->setObjectName("TabBoat");
    auto* form = new QFormLayout(TabBoat);
    form->setVerticalSpacing(2);
    tbBoatOff = new QSlider(Qt::Horizontal, TabBoat);
    tbBoatOff->setObjectName("tbBoatOff");
    tbBoatOff->setRange(0, 10);
    tbBoatSens = new QSlider(Qt::Horizontal, TabBoat);
    tbBoatSens->setObjectName("tbBoatSens");
    tbBoatSens->setRange(0, 10);
    form->addRow(QStringLiteral("Look-ahead"), tbBoatOff);
    form->addRow(QStringLiteral("Sensitivity"), tbBoatSens);
    ckShipsign = box(TabBoat, "Show double circle", "ckShipsign");
    ckShipoutline = box(TabBoat, "Show ship outline", "ckShipoutline");
    ckCurvedVector = box(TabBoat, "ROT Curved ", "ckCurvedVector");
    form->addRow(ckShipsign);
    form->addRow(ckShipoutline);
    form->addRow(ckCurvedVector);
    QStringList vectors;
    // Item i stands for kBoatVectorMinutes[i]. LoadFromSettings uses the stored boat_vector as
    // this index, so reordering the table would change the meaning of settings already saved.
    for (int m : kBoatVectorMinutes) vectors << QStringLiteral(" %1 min.").arg(m);
    cbBoatVector = combo(TabBoat, "cbBoatVector", vectors);
    form->addRow(QStringLiteral("Vector"), cbBoatVector);
    edWheelover = field(TabBoat, "edWheelover", 70);
    udWheelover = new UpDown(-1, 100, TabBoat);
    udWheelover->setObjectName("udWheelover");
    form->addRow(QStringLiteral("Wheel-over"), fieldWithUpDown(TabBoat, edWheelover, udWheelover));
    ckRouteActivate = box(TabBoat, "Auto route activate", "ckRouteActivate");
    form->addRow(ckRouteActivate);
    // From here the member means the scroll area and no longer the inner page. Controls of this
    // tab must be created before this line, while TabBoat is still the page that parents them.
    TabBoat = scrolled(TabBoat);
    m_pages.addTab(TabBoat, QStringLiteral("Boat"));

    QObject::connect(tbBoatOff, &QSlider::valueChanged, tbBoatOff, [this](int p) {
        if (!m_loading) m_settings->tbBoatOffChange(p);
    });
    QObject::connect(tbBoatSens, &QSlider::valueChanged, tbBoatSens, [this](int p) {
        if (!m_loading) m_settings->tbBoatSensChange(p);
    });
    // These boxes need no handler of their own: the tick goes straight into the settings image.
    // The inner lambda copies the field, because the parameter is gone once flag returns while the
    // connection lives on.
    const auto flag = [this](QCheckBox* c, auto field) {
        QObject::connect(c, &QCheckBox::toggled, c, [this, field](bool on) {
            if (!m_loading) settingsImage().set(field, on);
        });
    };
    flag(ckShipsign, F::shipsign);
    flag(ckShipoutline, F::shipoutline);
    flag(ckCurvedVector, F::curved_vector);
    flag(ckRouteActivate, F::rt_activate);
    QObject::connect(cbBoatVector, &QComboBox::activated, cbBoatVector, [this](int i) { m_settings->cbBoatVectorChange(i); });
    udWheelover->changing = [this](int v, int direction) {
        if (m_loading) return;
        m_settings->udWheeloverChangingEx(v, direction);
        // The handler may settle on another value than the one stepped to, and its text is in the
        // tab state, so the field is written from there.
        Refresh();
    };
    QObject::connect(edWheelover, &QLineEdit::textEdited, edWheelover, [this](const QString& t) {
        m_settings->edWheeloverKeyUp(t.toStdString());
        Refresh();
    });
}

void SettingsTabWidgets::buildAis() {
    TabAis = new QWidget;
    TabAis->setObjectName("TabAis");
    auto* grid = new QGridLayout(TabAis);
    grid->setVerticalSpacing(2);
    QStringList ranges, actives, tracks, lost{"0 (off)", "1 NM", "2 NM", "3 NM", "5 NM", "10 NM"};
    // The table value 9999 is shown as "no limit"; other values appear as a number of nautical
    // miles. As with the boat vector, the item index is what LoadFromSettings restores.
    for (int r : kAisRangesNm) ranges << (r == 9999 ? QStringLiteral("no limit") : QStringLiteral("%1 NM").arg(r));
    for (int r : kAisActiveRangesNm) actives << (r == 9999 ? QStringLiteral("no limit") : QStringLiteral("%1 NM").arg(r));
    for (const AisTrackChoice& c : kAisTrackChoices) tracks << QString::fromLatin1(c.text);
    cmbAisRange = combo(TabAis, "cmbAisRange", ranges);
    cmbAisActive = combo(TabAis, "cmbAisActive", actives);
    // The order is fixed by LoadFromSettings: 0 when ais_show_cpa is off, 1 when it is on, and 2
    // when targets_cpa_pos_all is set as well.
    cmbCpaPos = combo(TabAis, "cmbCpaPos", {"Manual", "Dangers", "All active"});
    cmbAisTrack = combo(TabAis, "cmbAisTrack", tracks);
    cmbAisLost = combo(TabAis, "cmbAisLost", lost);
    // The counter runs on through both loops: the five combo boxes take rows 0 to 4 and the
    // widgets below start at row 5.
    int row = 0;
    for (auto [label, c] : {std::pair{"Range", cmbAisRange}, {"Active", cmbAisActive}, {"CPA", cmbCpaPos},
                            {"Track", cmbAisTrack}, {"Lost", cmbAisLost}}) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), TabAis), row, 0);
        grid->addWidget(c, row++, 1);
    }
    ckAisClassB = box(TabAis, "Hide class B", "ckAisClassB");
    txAisClassBMore = new QLabel(QStringLiteral("(DIST above active range)"), TabAis);
    txAisClassBMore->setObjectName("txAisClassBMore");
    ckLostAlarm = box(TabAis, "Alert when lost", "ckLostAlarm");
    ckAssRadarShow = box(TabAis, "Show associated as AIS", "ckAssRadarShow");
    ckTargetNames = box(TabAis, "Active target names", "ckTargetNames");
    ckShowAtoN = box(TabAis, "AIS AtoN", "ckShowAtoN");
    ckShowSART = box(TabAis, "AIS-SART", "ckShowSART");
    ckAisRelCrs = box(TabAis, "Relative COG vectors", "ckAisRelCrs");
    // One check box a row, across both columns: side by side their captions were wider than the data
    // column and the right ones showed cut at its edge ("Show ass").
    for (QWidget* w : std::initializer_list<QWidget*>{ckAisClassB, txAisClassBMore, ckLostAlarm, ckAssRadarShow, ckTargetNames, ckShowAtoN,
                                                      ckShowSART, ckAisRelCrs})
        grid->addWidget(w, row++, 0, 1, 2);
    TabAis = scrolled(TabAis);
    m_pages.addTab(TabAis, QStringLiteral("AIS"));

    QObject::connect(cmbAisRange, &QComboBox::activated, cmbAisRange, [this](int i) { m_settings->cmbAisRangeChange(i); });
    QObject::connect(cmbAisActive, &QComboBox::activated, cmbAisActive, [this](int i) { m_settings->cmbAisActiveChange(i); });
    QObject::connect(cmbCpaPos, &QComboBox::activated, cmbCpaPos, [this](int i) { m_settings->cmbCpaPosChange(i); });
    QObject::connect(cmbAisTrack, &QComboBox::activated, cmbAisTrack, [this](int i) { m_settings->cmbAisTrackChange(i); });
    QObject::connect(cmbAisLost, &QComboBox::activated, cmbAisLost, [this](int i) { m_settings->cmbAisLostChange(i); });
    QObject::connect(ckAisClassB, &QCheckBox::toggled, ckAisClassB, [this](bool on) {
        if (m_loading) return;
        m_settings->ckAisClassBClick(on);
        // Needed for the extra label under the box, whose visibility Refresh takes from the tab
        // state.
        Refresh();
    });
    QObject::connect(ckLostAlarm, &QCheckBox::toggled, ckLostAlarm, [this](bool on) {
        if (!m_loading) m_settings->ckLostAlarmClick(on);
    });
    // These flags live in MainSettings and not in the settings image, so flag in buildBoat cannot
    // serve them. A pointer to the member lets one lambda handle all five boxes.
    const auto mainFlag = [this](QCheckBox* c, bool MainSettings::*member) {
        QObject::connect(c, &QCheckBox::toggled, c, [this, member](bool on) {
            if (!m_loading) mainSettings().*member = on;
        });
    };
    mainFlag(ckAssRadarShow, &MainSettings::show_ass_tgt_as_ais);
    mainFlag(ckTargetNames, &MainSettings::targets_show_name);
    mainFlag(ckShowAtoN, &MainSettings::targets_show_aton);
    mainFlag(ckShowSART, &MainSettings::targets_show_sart);
    mainFlag(ckAisRelCrs, &MainSettings::targets_show_relcrs);
}

void SettingsTabWidgets::buildLog() {
    TabLog = new QWidget;
    TabLog->setObjectName("TabLog");
    auto* grid = new QGridLayout(TabLog);
    grid->setVerticalSpacing(2);
    dtLogDate = new QDateEdit(QDate::currentDate(), TabLog);
    dtLogDate->setObjectName("dtLogDate");
    dtLogDate->setCalendarPopup(true);
    dtLogDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    btnLogLog = button(TabLog, "20 min.", "btnLogLog");
    btnLogNoon = button(TabLog, "Noon", "btnLogNoon");
    btnLogDetail = button(TabLog, "Details", "btnLogDetail");
    btn12hENC = button(TabLog, "12 hr ENC", "btn12hENC");
    btnDRfix = button(TabLog, "DR fix", "btnDRfix");
    btnReplay = button(TabLog, "Replay situation", "btnReplay");
    btnScreenshots = button(TabLog, "Screenshots", "btnScreenshots");
    btnAisDb = button(TabLog, "Query ais database", "btnAisDb");
    grid->addWidget(dtLogDate, 0, 0, 1, 2);
    grid->addWidget(btnLogLog, 1, 0);
    grid->addWidget(btnLogNoon, 1, 1);
    grid->addWidget(btnLogDetail, 2, 0);
    grid->addWidget(btn12hENC, 2, 1);
    grid->addWidget(btnDRfix, 3, 0);
    grid->addWidget(btnScreenshots, 3, 1);
    grid->addWidget(btnReplay, 4, 0, 1, 2);
    grid->addWidget(btnAisDb, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    TabLog = scrolled(TabLog);
    m_pages.addTab(TabLog, QStringLiteral("Log"));

    // Connected after the date was set, so building the page does not start the handler.
    // LoadFromSettings calls logDateChanged itself to make up for that.
    QObject::connect(dtLogDate, &QDateEdit::dateChanged, dtLogDate, [this] { logDateChanged(); });
    const auto report = [this](QPushButton* b, ReportKind kind) {
        QObject::connect(b, &QPushButton::clicked, b, [this, b, kind] {
            m_form.reportButtonClick(kind, nullptr);
            QWidget* w = m_form.fileEditWindow();
            // A click has already flipped the checkable button. Setting it from the window's real
            // state keeps it down only while a window shows, also when the report did not open or
            // the click closed it.
            b->setChecked(w && w->isVisible());
        });
    };
    report(btnLogLog, ReportKind::Log20Min);
    report(btnLogNoon, ReportKind::LogNoon);
    report(btnLogDetail, ReportKind::LogDetails);
    report(btn12hENC, ReportKind::EncLog);
    QObject::connect(btnDRfix, &QPushButton::clicked, btnDRfix, [this] {
        // The cast gives null both when there is no window and when it is of another type; the
        // button then springs back up.
        auto* edit = qobject_cast<TDlgFileEdit*>(m_form.fileEditWindow());
        if (!edit) {
            btnDRfix->setChecked(false);
            return;
        }
        if (edit->isVisible()) {
            edit->hide();
        } else {
            const QDate d = dtLogDate->date();
            char name[48];
            // The 5th of March in a year ending in 24 gives "Log\DR240305.txt": two digits each
            // for year, month and day.
            std::snprintf(name, sizeof name, "Log\\DR%02d%02d%02d.txt", d.year() % 100, d.month(), d.day());
            // ShowFile receives the layout but no path, so the path and encMode have to be in
            // place before the call.
            userDataState().paths.targetPath = os::mapPath(name).string();
            edit->encMode = false;
            edit->ShowFile(ReportLayout{"", 580, 400, false, 0, false, false});
        }
        btnDRfix->setChecked(edit->isVisible());
    });
    // The log-tab button and the Log menu's entry are one control state: replay follows either.
    QObject::connect(btnReplay, &QPushButton::clicked, btnReplay, [this](bool down) { m_form.btnReplayClick(down); });
    // The screenshots and AIS ship database windows show while their buttons are down.
    for (const auto& entry : {std::pair{btnScreenshots, "TScreenDlg"}, std::pair{btnAisDb, "TAisDbDlg"}}) {
        // Plain variables: clang 14 refuses a lambda that captures a structured binding.
        QPushButton* const b = entry.first;
        const char* const window = entry.second;
        QObject::connect(b, &QPushButton::clicked, b, [b, window](bool down) {
            // Looked up at each click, so the window may be created after this page. While it does
            // not exist, the button goes back up.
            QWidget* w = QtLanguageTargets::window(window);
            if (!w) {
                b->setChecked(false);
                return;
            }
            w->setVisible(down);
        });
    }
}

void SettingsTabWidgets::buildData() {
    TabData = new QWidget;
    TabData->setObjectName("TabData");
    auto* grid = new QGridLayout(TabData);
    grid->setVerticalSpacing(2);
    rgDataData = new QComboBox(TabData);
    rgDataData->setObjectName("rgDataData");
    rgDataData->setToolTip(QStringLiteral(" Function "));
    rbDataAll = new QRadioButton(QStringLiteral("All"), TabData);
    rbDataAll->setObjectName("rbDataAll");
    rbDataShown = new QRadioButton(QStringLiteral("Display selection"), TabData);
    rbDataShown->setObjectName("rbDataShown");
    ckDataArea = box(TabData, "Limited area", "ckDataArea");
    cklDataCopy = new QListWidget(TabData);
    cklDataCopy->setObjectName("cklDataCopy");
    // The row number is the link to the state: cklDataCopyClick receives it, and Refresh reads
    // kindTicked and kindEnabled with it. The order Routes, Tracks, Symbols, Line/areas must
    // therefore match those arrays. The boxes become visible once Refresh gives the items a check
    // state.
    for (const char* k : {"Routes", "Tracks", "Symbols", "Line/areas"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(k), cklDataCopy);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    cklDataCopy->setFixedHeight(4 * 17 + 6);
    ckOldFormat = box(TabData, "Old format", "ckOldFormat");
    dtCopyFrom = new QDateEdit(QDate::currentDate().addYears(-1), TabData);
    dtCopyFrom->setObjectName("dtCopyFrom");
    dtCopyFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    btnDataExecute = button(TabData, "Execute", "btnDataExecute", false);
    auto* info = button(TabData, "File Info", "btnDataInfo");
    grid->addWidget(rgDataData, 0, 0);
    grid->addWidget(btnDataExecute, 0, 1);
    // The selection's two choices one a row: side by side "Display selection" showed cut at the data
    // column's edge.
    grid->addWidget(rbDataAll, 1, 0, 1, 2);
    grid->addWidget(rbDataShown, 2, 0, 1, 2);
    grid->addWidget(ckDataArea, 3, 0);
    grid->addWidget(dtCopyFrom, 3, 1);
    grid->addWidget(cklDataCopy, 4, 0, 2, 1);
    grid->addWidget(ckOldFormat, 4, 1);
    grid->addWidget(info, 5, 1);
    TabData = scrolled(TabData);
    m_pages.addTab(TabData, QStringLiteral("Data"));

    QObject::connect(rgDataData, &QComboBox::activated, rgDataData, [this](int i) {
        m_data->rgDataDataClick(i);
        Refresh();
    });
    // Passes the whole selection at once, whichever control changed, so DataTab works with a
    // consistent set of choices.
    const auto selection = [this] {
        if (m_loading) return;
        m_data->rbDataAllClick(rbDataAll->isChecked(), rbDataShown->isChecked(), ckDataArea->isChecked());
        Refresh();
    };
    // One connection covers both radio buttons: they exclude each other, so choosing "Display
    // selection" also toggles "All".
    QObject::connect(rbDataAll, &QRadioButton::toggled, rbDataAll, selection);
    QObject::connect(ckDataArea, &QCheckBox::toggled, ckDataArea, selection);
    // itemChanged reports any change of an item, including the flags and ticks that Refresh sets.
    // Without the test, Refresh would set off this handler, which calls Refresh again.
    QObject::connect(cklDataCopy, &QListWidget::itemChanged, cklDataCopy, [this](QListWidgetItem* item) {
        if (m_loading) return;
        m_data->cklDataCopyClick(cklDataCopy->row(item), item->checkState() == Qt::Checked);
        Refresh();
    });
    QObject::connect(ckOldFormat, &QCheckBox::toggled, ckOldFormat, [this](bool on) {
        if (!m_loading) dataTabState().ckOldFormat = on;
    });
    QObject::connect(btnDataExecute, &QPushButton::clicked, btnDataExecute, [this] {
        m_data->btnDataExecuteClick(true);
        Refresh();
    });
    QObject::connect(info, &QPushButton::clicked, info, [this, info] {
        m_form.reportButtonClick(ReportKind::FileInfo, nullptr);
        QWidget* w = m_form.fileEditWindow();
        // As with the log reports, the button ends up showing whether the window is open and not
        // how often it was clicked.
        info->setChecked(w && w->isVisible());
    });
}

void SettingsTabWidgets::logDateChanged() {
    const QDate d = dtLogDate->date();
    // The day is kept twice, as a date value in the user data state and as numbers passed to
    // DataTab. Refresh then applies the button states in the data tab state, such as drFixEnabled.
    userDataState().page.logDate = os::toDateValue([&d] {
        os::SystemTime t;
        t.year = static_cast<std::uint16_t>(d.year());
        t.month = static_cast<std::uint16_t>(d.month());
        t.day = static_cast<std::uint16_t>(d.day());
        return t;
    }());
    m_data->dtLogDateChange(d.year(), d.month(), d.day());
    Refresh();
}

void SettingsTabWidgets::LoadFromSettings() {
    // Must be set before the first control is written. Otherwise the boxes and sliders would
    // report each loaded value as a change by the user.
    m_loading = true;
    const SettingsImage& s = settingsImage();
    const MainSettings& m = mainSettings();
    SettingsTabState& st = settingsTabState();
    // Values and texts go into the tab state first. The edit fields themselves are filled at the
    // end, by the Refresh inside logDateChanged.
    st.udDraught = s.get(F::draught);
    st.edDraught = SettingsTabs::DraughtText(st.udDraught);
    udDraught->setPosition(st.udDraught);
    st.udWheelover = s.get(F::wol_dist);
    st.edWheelover = SettingsTabs::WheeloverText(st.udWheelover);
    // The up-down accepts -1 to 100, so a stored 150 puts it at 100, while the tab state and its
    // text keep 150.
    udWheelover->setPosition(std::clamp(st.udWheelover, -1, 100));
    st.edTimeZone = TimeZoneText(s.get(F::time_zone));
    udTimeZone->setPosition(s.get(F::time_zone));
    ckScrollWheel->setChecked(s.get(F::wheel_zoom));
    ckHints->setChecked(s.get(F::hints));
    // Called directly because the handler of ckHints is held off by m_loading, and the hints would
    // otherwise not follow the stored setting at start.
    m_form.ShowApplicationHints(s.get(F::hints));
    tbBoatOff->setValue(s.get(F::boat_off));
    tbBoatSens->setValue(s.get(F::boat_sens));
    ckShipsign->setChecked(s.get(F::shipsign));
    ckShipoutline->setChecked(s.get(F::shipoutline));
    ckCurvedVector->setChecked(s.get(F::curved_vector));
    ckRouteActivate->setChecked(s.get(F::rt_activate));
    // A stored index outside the list picks its nearest end: -1 becomes 0, and 20 in a list of six
    // becomes 5. The combo box needs at least one item, since clamp requires a lower bound that is
    // not above the upper one.
    const auto item = [](QComboBox* c, int i) { c->setCurrentIndex(std::clamp(i, 0, c->count() - 1)); };
    item(cbBoatVector, s.get(F::boat_vector));
    item(cmbAisRange, s.get(F::ais_range));
    item(cmbAisActive, s.get(F::ais_active));
    item(cmbAisTrack, s.get(F::ais_track));
    item(cmbAisLost, s.get(F::ais_lost));
    item(cmbCpaPos, s.get(F::ais_show_cpa) ? (m.targets_cpa_pos_all ? 2 : 1) : 0);
    ckAisClassB->setChecked(s.get(F::ais_hideB));
    // Set by hand for the same reason as the hints: the class B handler does not run during
    // loading.
    st.TxAisClassBMoreShown = s.get(F::ais_hideB);
    ckLostAlarm->setChecked(s.get(F::ais_lost_alarm));
    ckAssRadarShow->setChecked(m.show_ass_tgt_as_ais);
    ckTargetNames->setChecked(m.targets_show_name);
    ckShowAtoN->setChecked(m.targets_show_aton);
    ckShowSART->setChecked(m.targets_show_sart);
    ckAisRelCrs->setChecked(m.targets_show_relcrs);
    // Other stations: their addresses and names come with the network settings.
    if (dataTabState().functionItems.empty()) m_data->BuildFunctionItems({});
    m_loading = false;
    // Takes the date shown in the log page as if it had just been chosen, and through Refresh
    // brings the remaining controls in line with the state loaded above.
    logDateChanged();
}

void SettingsTabWidgets::Refresh() {
    // The former value is put back at the end instead of false, so a call during a load does not
    // end the load's protection early.
    const bool was = m_loading;
    m_loading = true;
    const SettingsTabState& st = settingsTabState();
    const auto text = [](QLineEdit* e, const std::string& t) {
        // Writing an equal text would still move the cursor to the end of the field, so unchanged
        // fields are left alone.
        if (e->text().toStdString() != t) e->setText(QString::fromStdString(t));
    };
    // A field the operator is typing in keeps its text until the reformat countdown writes it again.
    if (!edDraught->hasFocus() || nowMs() - st.LastFieldKeyUp > kFieldGuardMs) text(edDraught, st.edDraught);
    if (!edWheelover->hasFocus() || nowMs() - st.LastFieldKeyUp > kFieldGuardMs) text(edWheelover, st.edWheelover);
    text(edTimeZone, st.edTimeZone);
    txAisClassBMore->setVisible(st.TxAisClassBMoreShown);

    const DataTabState& d = dataTabState();
    {
        const QSignalBlocker quiet(rgDataData);
        if (rgDataData->count() != static_cast<int>(d.functionItems.size())) {
            rgDataData->clear();
            for (const std::string& i : d.functionItems) rgDataData->addItem(QString::fromStdString(i));
        }
        // Comes after the rebuild, because clear and the first addItem change the current index
        // themselves.
        rgDataData->setCurrentIndex(d.functionItem);
    }
    rbDataAll->setChecked(d.rbDataAll);
    // Qt does not let the checked button of an exclusive pair be unchecked directly. To go from
    // "All" to "Display selection" the line above has no effect, and checking this button is what
    // clears the other.
    rbDataShown->setChecked(d.rbDataShown);
    rbDataShown->setEnabled(d.rbDataShownEnabled);
    ckDataArea->setChecked(d.ckDataArea);
    ckDataArea->setEnabled(d.ckDataAreaEnabled);
    dtCopyFrom->setVisible(d.dtCopyFromVisible);
    ckOldFormat->setVisible(d.ckOldFormatVisible);
    ckOldFormat->setChecked(d.ckOldFormat);
    for (int k = 0; k < 4 && k < cklDataCopy->count(); ++k) {
        QListWidgetItem* item = cklDataCopy->item(k);
        // Changes the one bit for enabled and keeps the rest, so the item stays checkable while it
        // is greyed out.
        const Qt::ItemFlags flags = d.kindEnabled[static_cast<std::size_t>(k)] ? (item->flags() | Qt::ItemIsEnabled)
                                                                                : (item->flags() & ~Qt::ItemIsEnabled);
        item->setFlags(flags);
        item->setCheckState(d.kindTicked[static_cast<std::size_t>(k)] ? Qt::Checked : Qt::Unchecked);
    }
    btnDRfix->setEnabled(d.drFixEnabled);
    for (QPushButton* b : {btnLogLog, btnLogNoon, btnLogDetail}) b->setEnabled(d.replayLogsEnabled);
    // The log page's button follows the form's own replay button, which may be missing; then it
    // shows as up.
    btnReplay->setChecked(m_form.btnReplay && m_form.btnReplay->isChecked());
    m_loading = was;
}

}  // namespace orveld
