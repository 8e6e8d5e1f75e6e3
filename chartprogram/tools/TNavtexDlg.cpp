/*
 * Lists the messages of the shared NAVTEX ring in a table, filtered by subject, frequency and age,
 * and shows, keeps, annotates, prints or charts the chosen one. Showing the window loads the
 * filter, sets the controls from it and fills the table. A filter change goes through refilter,
 * which stores the filter, refills the table and selects the first row. SelectRow marks a message
 * as read and refills, so m_rows, the table rows and m_selected have to stay in step; m_busy keeps
 * the window's own updates from coming back as user input. Changes only set m_modified, and hiding
 * the window saves them.
 */
#include "chartprogram/tools/TNavtexDlg.h"

#include "chartprogram/tools/WindowPlacement.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"

#include <QtCore/QDateTime>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {

// The order of the items is the bit order of the filter masks, so inserting or moving an entry
// changes the meaning of stored settings. The items can be ticked but not selected, and the list
// owns them.
QListWidget* CheckList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, l);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    l->setMaximumWidth(90);
    return l;
}

// Item i gives bit i. With only "Nav." (item 0) and "Ice" (item 2) ticked the result is 1 | 4 = 5.
// applyFilterToControls does the reverse.
std::uint32_t MaskOf(const QListWidget* l)
{
    std::uint32_t mask = 0;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked) mask |= 1u << i;
    return mask;
}

}  // namespace

// Builds the controls, then the default hooks, and connects the signals last, so that ticking the
// items in CheckList does not start a filter run. The filter is not loaded here but in showEvent.
// Hooks without a default here, such as CentreChart or RequestOverlayRedraw, are tested before
// each call and may stay empty.
TNavtexDlg::TNavtexDlg(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TNavtexDlg"));
    setWindowTitle(QStringLiteral("NAVTEX"));
    resize(1000, 260);
    Grid = new QTableWidget(0, 8, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({"Id", "Code", "Country", "Station", "Time", "Freq.", "Message", ""});
    // The hidden last column carries the ring index as text. The handlers do not read it back;
    // they take the index from m_rows.
    Grid->setColumnHidden(7, true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(false);
    Grid->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    cklSelType = CheckList(this, "cklSelType", {"Nav.", "Met.", "Ice", "SAR", "Other"});
    cklSelXm = CheckList(this, "cklSelXm", {"490", "518", "4209"});
    // The three buttons share one parent, so Qt makes them mutually exclusive without a button
    // group.
    rbNew = new QRadioButton(QStringLiteral("New"), this);
    rb66 = new QRadioButton(QStringLiteral("66 hr."), this);
    rbAll = new QRadioButton(QStringLiteral("All"), this);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    rb66->setObjectName(QStringLiteral("rb66"));
    rbAll->setObjectName(QStringLiteral("rbAll"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("Print"));
    btnKeep = button("btnKeep", QStringLiteral("Keep"));
    btnChart = button("btnChart", QStringLiteral("Chart"));
    btnNote = button("btnNote", QStringLiteral("Add Note"));
    pnNote = new QFrame(this);
    pnNote->setObjectName(QStringLiteral("pnNote"));
    pnNote->setFrameShape(QFrame::Panel);
    EditNote = new QLineEdit(pnNote);
    EditNote->setObjectName(QStringLiteral("EditNote"));
    ButtonAddNote = new QPushButton(QStringLiteral("Add"), pnNote);
    ButtonAddNote->setObjectName(QStringLiteral("ButtonAddNote"));
    ButtonCancelNote = new QPushButton(QStringLiteral("Cancel"), pnNote);
    ButtonCancelNote->setObjectName(QStringLiteral("ButtonCancelNote"));
    auto* noteRow = new QHBoxLayout(pnNote);
    noteRow->addWidget(EditNote);
    noteRow->addWidget(ButtonAddNote);
    noteRow->addWidget(ButtonCancelNote);

    auto* filters = new QVBoxLayout;
    filters->addWidget(cklSelType);
    filters->addWidget(cklSelXm);
    filters->addWidget(rbNew);
    filters->addWidget(rb66);
    filters->addWidget(rbAll);
    auto* messageButtons = new QHBoxLayout;
    for (QPushButton* b : {btnPrint, btnKeep, btnChart, btnNote}) messageButtons->addWidget(b);
    auto* message = new QVBoxLayout;
    message->addWidget(Memo1);
    message->addLayout(messageButtons);
    message->addWidget(pnNote);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid, 3);
    layout->addLayout(message, 2);

    // Ring and Stations return references, so the read and kept flags, the notes and the
    // nearest-station mark are written straight into the shared data and not into a copy.
    Ring = []() -> NavtexRing& { return navtexRing(); };
    Stations = []() -> std::array<NavtexStation, kNavtexStationCount>& { return navtexStations(); };
    // x is the longitude and y the latitude, both converted by deg2nrm. FillGrid takes a point
    // with both at zero as no fix.
    OwnShip = [] {
        const OwnShipState& s = ownShipState();
        return GeoPoint{deg2nrm(s.ownLongitude), deg2nrm(s.ownLatitude)};
    };
    Now = [] { return os::toDateValue(os::clock().nowUtc()); };
    TimeZone = [] { return static_cast<int>(settingsImage().get(SettingsFields::time_zone)); };
    // Two stored flags give three ages: "show all" wins if both are set, and neither means New.
    // StoreFilter writes them so that at most one is set.
    LoadFilter = [] {
        const SettingsImage& s = settingsImage();
        NavtexFilterState f;
        f.subjects = CheckedNavtexSubjects(s.get(SettingsFields::navtex_subjects));
        f.frequencies = CheckedNavtexFrequencies(s.get(SettingsFields::navtex_frequencies));
        f.age = s.get(SettingsFields::navtex_show_all) ? NavtexAge::All
                : s.get(SettingsFields::navtex_show_66h) ? NavtexAge::Hours66 : NavtexAge::New;
        return f;
    };
    StoreFilter = [](const NavtexFilterState& f) {
        SettingsImage& s = settingsImage();
        s.set(SettingsFields::navtex_subjects, f.subjects);
        s.set(SettingsFields::navtex_frequencies, f.frequencies);
        s.set(SettingsFields::navtex_show_all, f.age == NavtexAge::All);
        s.set(SettingsFields::navtex_show_66h, f.age == NavtexAge::Hours66);
    };
    SaveMessages = [] { (void)SaveNavtexMessages(); };
    ReportActivity = [] { ReportOperatorActivity(0); };
    // Notes are stamped with the computer's local time, whereas Now works in UTC.
    NoteTime = [] { return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy hh:mm")).toStdString(); };

    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        // A second click on the selected message's row shows or hides its text.
        if (row == m_lastRow && row < static_cast<int>(m_rows.size()) && m_rows[static_cast<std::size_t>(row)].ringIndex == m_selected) {
            setMessageControlsVisible(!Memo1->isVisible());
            pnNote->hide();
        }
    });
    // Refilling can move the current cell, for example when setRowCount removes its row. Without
    // the m_busy test that would select, and mark as read, a message the user never chose.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_busy) SelectRow(row);
    });
    connect(cklSelType, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_busy) filterChanged();
    });
    connect(cklSelXm, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_busy) filterChanged();
    });
    // The signal is clicked and not toggled, because setChecked in applyFilterToControls emits
    // toggled as well. That is why these three need no m_busy test.
    connect(rbNew, &QRadioButton::clicked, this, [this] { SetAge(NavtexAge::New); });
    connect(rb66, &QRadioButton::clicked, this, [this] { SetAge(NavtexAge::Hours66); });
    connect(rbAll, &QRadioButton::clicked, this, [this] { SetAge(NavtexAge::All); });
    connect(btnKeep, &QPushButton::clicked, this, [this] { btnKeepClick(); });
    connect(btnChart, &QPushButton::clicked, this, [this] { btnChartClick(); });
    connect(btnNote, &QPushButton::clicked, this, [this] { btnNoteClick(); });
    connect(ButtonAddNote, &QPushButton::clicked, this, [this] { ButtonAddNoteClick(); });
    // Cancel leaves the typed text in EditNote, so it is there again when the note panel is next
    // opened.
    connect(ButtonCancelNote, &QPushButton::clicked, pnNote, &QWidget::hide);
    connect(EditNote, &QLineEdit::textChanged, this, [this](const QString& t) { ButtonAddNote->setEnabled(!t.isEmpty()); });
    connect(EditNote, &QLineEdit::returnPressed, this, [this] {
        if (!EditNote->text().isEmpty()) ButtonAddNoteClick();
    });
    // A default QPrinter is used and no print dialog is opened.
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        (void)Print(printer);
    });
}

// Puts m_filter into the controls, including whatever the Checked... functions made of the user's
// ticks. Each changed tick emits itemChanged; without m_busy the first one would run
// filterChanged, which would rebuild m_filter from half-updated lists and call back into this
// method.
void TNavtexDlg::applyFilterToControls()
{
    m_busy = true;
    for (int i = 0; i < cklSelType->count(); ++i)
        cklSelType->item(i)->setCheckState((m_filter.subjects >> i) & 1u ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < cklSelXm->count(); ++i)
        cklSelXm->item(i)->setCheckState((m_filter.frequencies >> i) & 1u ? Qt::Checked : Qt::Unchecked);
    // Qt ignores unchecking the checked button of an exclusive set, so it is the one
    // setChecked(true) that clears the previous choice.
    rbNew->setChecked(m_filter.age == NavtexAge::New);
    rb66->setChecked(m_filter.age == NavtexAge::Hours66);
    rbAll->setChecked(m_filter.age == NavtexAge::All);
    m_busy = false;
}

// The note panel is not included, so callers that change the visibility hide pnNote themselves.
void TNavtexDlg::setMessageControlsVisible(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Memo1, btnPrint, btnKeep, btnChart, btnNote}) w->setVisible(on);
}

// Rebuilds m_rows and m_listed from the ring and copies them to the table, row r of the table
// being m_rows[r]. The nearest station is marked first because the rows are made from the station
// table. m_busy is a plain flag and not a counter: calling this inside another m_busy section
// would end that section early.
void TNavtexDlg::FillGrid()
{
    if (!Ring || !Stations) return;
    // Without a position fix (own ship still at 0°N 0°E) no station is the nearest one.
    if (OwnShip) {
        const GeoPoint own = OwnShip();
        if (own.x != 0 || own.y != 0) MarkNearestNavtexStation(Stations(), own);
    }
    m_rows = FillNavtexRows(Ring(), Stations(), m_filter, m_selected, Now ? Now() : 0, TimeZone ? TimeZone() : 0, &m_listed);
    m_busy = true;
    Grid->setUpdatesEnabled(false);
    Grid->setRowCount(static_cast<int>(m_rows.size()));
    const NavtexRing& ring = Ring();
    // A kept message in the colour scheme's highlight text colour.
    const UiColour kept = UiColourScheme().sys(SysColour::HighlightText);
    // The colour value holds red in its low byte, then green, then blue: 0x00FF8040 gives red 64,
    // green 128 and blue 255.
    const QColor keptColour(static_cast<int>(kept & 0xFF), static_cast<int>((kept >> 8) & 0xFF), static_cast<int>((kept >> 16) & 0xFF));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const NavtexRow& row = m_rows[static_cast<std::size_t>(r)];
        const std::string cells[] = {row.id, row.code, row.country, row.station, row.time, row.frequency, row.message,
                                     std::to_string(row.ringIndex)};
        const navtexmsgtyp& m = ring.records[static_cast<std::size_t>(row.ringIndex)];
        // Kept: the scheme's highlight text; read: the grey text; unread: the grid's own (no foreground of the item).
        const QVariant foreground = m.kept   ? QVariant(QBrush(keptColour))
                                    : m.read ? QVariant(palette().brush(QPalette::Disabled, QPalette::Text))
                                             : QVariant();
        for (int c = 0; c < 8; ++c) {
            // The rows' items are kept from fill to fill: only their texts and colours change.
            QTableWidgetItem* item = Grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                Grid->setItem(r, c, item);
            }
            item->setText(QString::fromStdString(cells[c]));
            // The colour is set even when it is an empty QVariant, since a reused item may still
            // have the colour of the message that was in this row before.
            item->setData(Qt::ForegroundRole, foreground);
        }
    }
    Grid->setUpdatesEnabled(true);
    m_busy = false;
}

// Adds 1 for listed, 2 for read and 4 for kept, so a listed and read message that is not kept
// gives 3. The listed bit dates from the last FillGrid, while the other two come from the ring as
// it is now. An index outside the ring gives 0.
int TNavtexDlg::MessageFlags(int ringIndex) const
{
    if (ringIndex < 0 || ringIndex >= kNavtexRingSize || !Ring) return 0;
    const navtexmsgtyp& m = Ring().records[static_cast<std::size_t>(ringIndex)];
    return (m_listed[static_cast<std::size_t>(ringIndex)] ? 1 : 0) | (m.read ? 2 : 0) | (m.kept ? 4 : 0);
}

// Only moves the current cell; the selection itself follows through currentCellChanged and
// SelectRow. Returns false if the present filter does not list the message.
bool TNavtexDlg::ShowMessage(int ringIndex)
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
        if (m_rows[static_cast<std::size_t>(r)].ringIndex == ringIndex) {
            Grid->setCurrentCell(r, 0);
            return true;
        }
    return false;
}

// Makes the message of a table row the selected one, shows its text, marks it read and refills the
// table. A call for the row already in m_lastRow does nothing, so code that wants the same row
// handled again first sets m_lastRow to -1. Operator activity is reported before the row is
// checked, so it counts for a rejected row too.
void TNavtexDlg::SelectRow(int row)
{
    if (ReportActivity) ReportActivity();
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || row == m_lastRow || !Ring) return;
    NavtexRing& ring = Ring();
    // Example for the "New" filter: the rows are A, B, C, and A in row 0 has been read. Moving
    // down to row 1 takes C from row 2; once A has dropped out the rows are B, C, so row 1 holds C
    // and the text shown matches the highlighted row.
    const bool down = row > m_lastRow;
    bool previousJustRead = false;
    if (m_selected >= 0 && m_selected < kNavtexRingSize) {
        const navtexmsgtyp& p = ring.records[static_cast<std::size_t>(m_selected)];
        previousJustRead = p.read && !p.kept;
    }
    m_lastRow = row;
    int message = m_rows[static_cast<std::size_t>(row)].ringIndex;
    // In "New" the read message will drop out of the refill and the rows move up: take the next row's message.
    if (m_filter.age == NavtexAge::New && down && previousJustRead && row + 1 < static_cast<int>(m_rows.size()))
        message = m_rows[static_cast<std::size_t>(row + 1)].ringIndex;
    if (message == m_selected) return;
    m_selected = message;
    navtexmsgtyp& m = ring.records[static_cast<std::size_t>(message)];
    Memo1->setPlainText(QString::fromStdString(m.text));
    btnKeep->setText(m.kept ? QStringLiteral("Hide") : QStringLiteral("Keep"));
    // This must come before the read flag is set, as it looks for a first reading. Only then is
    // the text opened by itself; for other messages the controls stay as visible or hidden as they
    // were.
    if (!m.kept && !m.read) {
        setMessageControlsVisible(true);
        pnNote->hide();
        m_modified = true;
    }
    // A kept message is not marked read by selecting it. The flag is set before FillGrid so that
    // the refill already shows the new state.
    if (!m.kept) m.read = true;
    FillGrid();
    btnChart->setEnabled(m.position.x != 0 && m.position.y != 0);
    if (btnChart->isEnabled() && RequestOverlayRedraw) RequestOverlayRedraw();
}

// Common end of every filter change. The controls are set from m_filter again, and the filter is
// stored at once and not when the window closes.
void TNavtexDlg::refilter()
{
    applyFilterToControls();
    if (StoreFilter) StoreFilter(m_filter);
    // Without this reset SelectRow(0) would return early whenever row 0 was the last one selected.
    m_lastRow = -1;
    FillGrid();
    if (Grid->rowCount() > 0) SelectRow(0);
    if (RequestOverlayRedraw) RequestOverlayRedraw();
}

// Reads both lists again but leaves m_filter.age alone, which SetAge changes.
void TNavtexDlg::filterChanged()
{
    m_filter.subjects = CheckedNavtexSubjects(MaskOf(cklSelType));
    m_filter.frequencies = CheckedNavtexFrequencies(MaskOf(cklSelXm));
    refilter();
}

// Works through the check box, so itemChanged and filterChanged do the rest. Setting the state it
// already has emits no signal and so causes no refill, and an item number out of range is ignored.
void TNavtexDlg::SetSubjectChecked(int item, bool on)
{
    if (item >= 0 && item < cklSelType->count()) cklSelType->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TNavtexDlg::SetFrequencyChecked(int item, bool on)
{
    if (item >= 0 && item < cklSelXm->count()) cklSelXm->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TNavtexDlg::SetAge(NavtexAge age)
{
    m_filter.age = age;
    refilter();
}

// Toggles the kept flag of the table's current row. The read flag is left as it is, so a message
// that is no longer kept goes back to its read or unread state.
void TNavtexDlg::btnKeepClick()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !Ring) return;
    navtexmsgtyp& m = Ring().records[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)].ringIndex)];
    m.kept = !m.kept;
    m_modified = true;
    btnKeep->setText(m.kept ? QStringLiteral("Hide") : QStringLiteral("Keep"));
    FillGrid();
    // Reset only after FillGrid, which still needs the selected message. Afterwards the next row
    // selection counts as new, even if it is the same row.
    m_selected = -1;
    m_lastRow = -1;
    if (m.position.x != 0 && m.position.y != 0 && RequestOverlayRedraw) RequestOverlayRedraw();
}

// Without a CentreChart hook the method returns before auto-follow is released, so the chart's
// following is not switched off for nothing.
void TNavtexDlg::btnChartClick()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !Ring || !CentreChart) return;
    const navtexmsgtyp& m = Ring().records[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)].ringIndex)];
    if (ReleaseAutoFollow) ReleaseAutoFollow();
    if (m.position.x != 0 && m.position.y != 0) CentreChart(m.position);
}

void TNavtexDlg::btnNoteClick()
{
    pnNote->show();
    pnNote->raise();
    // Needed because textChanged does not fire when the panel opens, and text from a cancelled
    // note may still be in the field.
    ButtonAddNote->setEnabled(!EditNote->text().isEmpty());
    EditNote->setFocus();
}

// Adds the note to the message in m_selected and writes it to the ring; it reaches storage when
// the window is hidden. Empty text or no selected message does nothing.
void TNavtexDlg::ButtonAddNoteClick()
{
    if (EditNote->text().isEmpty() || m_selected < 0 || m_selected >= kNavtexRingSize || !Ring) return;
    navtexmsgtyp& m = Ring().records[static_cast<std::size_t>(m_selected)];
    m.text = AddNavtexNote(m.text, EditNote->text().toStdString(), NoteTime ? NoteTime() : std::string());
    m_modified = true;
    Memo1->setPlainText(QString::fromStdString(m.text));
    Memo1->moveCursor(QTextCursor::End);
    // Clearing the field emits textChanged, which also disables the Add button.
    EditNote->clear();
    pnNote->hide();
}

// Prints the text as it stands in Memo1, split into pages by NavtexPrintPages. The page count is
// written even when the result is false, which means there were no pages or the painter could not
// start on the printer.
bool TNavtexDlg::Print(QPrinter& printer, int* pages)
{
    const std::vector<std::vector<std::string>> paged =
        NavtexPrintPages([this] {
            std::vector<std::string> lines;
            for (const QString& l : Memo1->toPlainText().split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
            return lines;
        }());
    if (pages) *pages = static_cast<int>(paged.size());
    if (paged.empty()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    QFont font(QStringLiteral("Courier New"), 10, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured through the painter after setFont, so the height is in the printer's resolution and
    // not the screen's.
    const int lineHeight = painter.fontMetrics().height();
    for (std::size_t p = 0; p < paged.size(); ++p) {
        // begin() has already opened the first page; calling newPage for it as well would put out
        // a blank sheet.
        if (p > 0) printer.newPage();
        // Line i has its baseline at 200 + i * lineHeight: with a height of 40 the third line (i =
        // 2) is at 280.
        for (std::size_t i = 0; i < paged[p].size(); ++i)
            painter.drawText(200, 200 + static_cast<int>(i) * lineHeight, QString::fromStdString(paged[p][i]));
    }
    painter.end();
    return true;
}

// Each showing starts afresh: the filter comes from the settings, no message is selected and the
// text is hidden. The selection is cleared before FillGrid so that the message from the last
// showing is not passed to the refill.
void TNavtexDlg::showEvent(QShowEvent* event)
{
    if (DockArea) {
        const QRect area = DockArea();
        // top + height is the first line below the area: a top of 100 and a height of 600 give
        // 700, where QRect::bottom() would give 699.
        PlaceWindowFrame(*this, area.left(), area.top() + area.height(), area.width());
    }
    if (LoadFilter) m_filter = LoadFilter();
    applyFilterToControls();
    setMessageControlsVisible(false);
    pnNote->hide();
    m_selected = -1;
    m_lastRow = -1;
    FillGrid();
    if (RequestOverlayRedraw) RequestOverlayRedraw();
    if (ShownChanged) ShownChanged(true);
    if (Caution) Caution(false);
    m_modified = false;
    QWidget::showEvent(event);
}

void TNavtexDlg::hideEvent(QHideEvent* event)
{
    // While the program exits nothing is raised or laid out; changed messages are still saved (notes would be lost).
    if (!(Exiting && Exiting())) {
        // The caution is raised only if the window goes away while its tool button is still down.
        if (Caution && ToolButtonDown && ToolButtonDown()) Caution(true);
        if (ShownChanged) ShownChanged(false);
        if (RequestOverlayRedraw) RequestOverlayRedraw();
    }
    // Saves only if a message was read, kept, released or annotated since the window was shown.
    // Clearing the flag afterwards keeps a further hide event from saving again.
    if (m_modified && SaveMessages) SaveMessages();
    m_modified = false;
    QWidget::hideEvent(event);
}

}  // namespace orveld
