/*
 * Shows a tool window that edits the chart's piracy filter and, when incidents are picked, widens
 * to show their reports. Filter handlers read the whole filter through ReadViewFilter, let m_logic
 * or the handler change it, write it back, fold the details away and then ask for a redraw. The
 * code sets m_busy while it changes controls itself, so that their signals are not taken for user
 * input. ShowPiracyInfo prepares the captions and chooses between the compact and the detailed
 * form. The owner supplies the callbacks, and each is tested before use because it may be unset.
 */
#include "chartprogram/tools/TPiracyInfo.h"

#include "chartprogram/tools/WindowPlacement.h"
#include "platform/os/Clock.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {
// The compact size has to hold the fixed left panel: 316 plus the layout's margins of 4 on either
// side makes 324, within 326. detailedWidth also compares against this width to tell whether the
// window is still compact.
constexpr int kCompactWidth = 326;
constexpr int kCompactHeight = 258;
}  // namespace

// Builds the controls first and connects them last, so the starting values set here reach no
// handler. Child widgets belong to their Qt parents; the two pages are created without one and are
// taken over by the stack when added.
TPiracyInfo::TPiracyInfo(PiracySource& source, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_logic(source)
{
    setObjectName(QStringLiteral("TPiracyInfo"));
    setWindowTitle(QStringLiteral("Piracy Information"));
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("PanelLeft"));
    left->setFixedWidth(316);
    auto* period = new QGroupBox(QStringLiteral("Time Period"), left);
    RadioButtonAll = new QRadioButton(QStringLiteral("All"), period);
    RadioButtonLastWeeks = new QRadioButton(QStringLiteral("Latest 12 weeks"), period);
    RadioButtonMonth = new QRadioButton(period);
    UpDownWeeks = new QSpinBox(period);
    UpDownWeeks->setRange(1, 40);
    UpDownWeeks->setValue(12);
    UpDownMonth = new QSpinBox(period);
    UpDownMonth->setRange(1, 12);
    UpDownMonth->setValue(12);
    UpDownMonth->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    auto* pg = new QGridLayout(period);
    pg->addWidget(RadioButtonAll, 0, 0);
    pg->addWidget(RadioButtonLastWeeks, 1, 0);
    pg->addWidget(UpDownWeeks, 1, 1);
    pg->addWidget(RadioButtonMonth, 2, 0);
    pg->addWidget(UpDownMonth, 2, 1);
    ButtonPiracyNote = new QPushButton(QStringLiteral("Piracy Note"), left);
    ButtonHideDetails = new QPushButton(QStringLiteral("Hide Details"), left);
    ButtonSelectAll = new QPushButton(QStringLiteral("Select All"), left);
    ButtonHideDetails->hide();
    auto* types = new QGroupBox(QStringLiteral("Incident Types"), left);
    auto* tg = new QGridLayout(types);
    // Two columns: Hijack/Kidnapping, Armed robbery/Armed assault, Attempted attack/boarding, Theft/Suspicious.
    const int order[8][2] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 3}, {6, 2}, {7, 2}, {8, 3}};
    // The pair gives the type number and its grid row, and the array index is always the type less
    // one. Type 5, for example, sits in row 3, column 0, but is stored in CheckBoxType[4], which
    // is the index syncTypes uses for view.types.
    for (const auto& [type, row] : order) {
        auto* box = new QCheckBox(QString::fromLatin1(PiracyTypeCaption(type)), types);
        box->setObjectName(QStringLiteral("CheckBoxType%1").arg(type));
        CheckBoxType[static_cast<std::size_t>(type - 1)] = box;
        tg->addWidget(box, row, (type == 2 || type == 4 || type == 7 || type == 8) ? 1 : 0);
        // The signal is clicked rather than toggled, so setChecked in syncTypes does not come back
        // as a filter change. The init capture copies the type, since a structured binding cannot
        // be captured by name before C++20.
        connect(box, &QCheckBox::clicked, this, [this, type = type](bool on) { TypeClicked(type, on); });
    }
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(period);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonPiracyNote);
    buttons->addWidget(ButtonHideDetails);
    buttons->addWidget(ButtonSelectAll);
    ll->addLayout(buttons);
    ll->addWidget(types);

    pages = new QStackedWidget(this);
    auto* incident = new QWidget;
    TabControlInfo = new QTabBar(incident);
    TabControlInfo->setObjectName(QStringLiteral("TabControlInfo"));
    LabelInfoTop = new QLabel(incident);
    LabelInfoTop->setObjectName(QStringLiteral("LabelInfoTop"));
    LabelInfoTop->setTextFormat(Qt::PlainText);
    MemoInfo = new QPlainTextEdit(incident);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    auto* il = new QVBoxLayout(incident);
    il->addWidget(TabControlInfo);
    il->addWidget(LabelInfoTop);
    il->addWidget(MemoInfo);
    MemoNote = new QPlainTextEdit;
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setReadOnly(true);
    // The order of adding fixes the page numbers used elsewhere: 0 is the incident page, 1 the
    // note.
    pages->addWidget(incident);
    pages->addWidget(MemoNote);
    pages->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(left);
    layout->addWidget(pages, 1);
    resize(kCompactWidth, kCompactHeight);

    Now = [] { return os::toDateValue(os::clock().nowUtc()); };
    connect(ButtonPiracyNote, &QPushButton::clicked, this, [this] { ButtonPiracyNoteClick(); });
    connect(ButtonHideDetails, &QPushButton::clicked, this, [this] {
        HideDetails(true);
    });
    connect(ButtonSelectAll, &QPushButton::clicked, this, [this] { ButtonSelectAllClick(); });
    connect(RadioButtonAll, &QRadioButton::clicked, this, [this] { SetPeriod(PiracyPeriod::All); });
    connect(RadioButtonLastWeeks, &QRadioButton::clicked, this, [this] { SetPeriod(PiracyPeriod::LatestWeeks); });
    connect(RadioButtonMonth, &QRadioButton::clicked, this, [this] { SetPeriod(PiracyPeriod::Month); });
    // valueChanged also fires when code calls setValue, unlike the radio buttons' clicked, so the
    // guard has to stand here; SetWeeks does not test m_busy itself.
    connect(UpDownWeeks, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_busy) SetWeeks(v);
    });
    connect(UpDownMonth, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_busy) SetMonthPosition(v);
    });
    // Adding the first tab or removing tabs changes the current index too. The guard keeps a
    // half-built tab bar from loading reports while ShowPiracyInfo refills it.
    connect(TabControlInfo, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_busy) ShowIncidentDetails(index);
    });
}

// Copies the filter's types to the boxes and renews the caption of the select-all button. It ends
// with m_busy false whatever it was before, so a caller inside its own guarded section must set
// the flag again.
void TPiracyInfo::syncTypes(const PiracyViewFilter& view)
{
    m_busy = true;
    for (std::size_t i = 0; i < 8; ++i) CheckBoxType[i]->setChecked(view.types[i]);
    ButtonSelectAll->setText(QString::fromStdString(PiracySelectAllCaption(view.types)));
    m_busy = false;
}

void TPiracyInfo::compact()
{
    // The layout's minimum follows the hidden pages first, else the resize stops at the old minimum.
    if (layout()) layout()->activate();
    resize(kCompactWidth, kCompactHeight);
}

void TPiracyInfo::detailedWidth()
{
    // Only a window at the compact width, or one whose logic is not yet initialised, is resized,
    // so a width the user has dragged survives the next pick. A chart area of 1000 gives 1000 x
    // 258, one of 300 gives 326 x 258, and without the callback the width is 900.
    if (width() == kCompactWidth || !m_logic.Initialised()) resize(ChartAreaWidth ? std::max(ChartAreaWidth(), kCompactWidth) : 900, kCompactHeight);
}

void TPiracyInfo::placeAtBottom()
{
    // The callback has precedence; the window's own screen is asked only when no callback is set.
    int screenHeight = ScreenHeight ? ScreenHeight() : 0;
    if (!ScreenHeight && screen()) screenHeight = screen()->geometry().height();
    PlaceWindowFrame(*this, ChartAreaLeft ? ChartAreaLeft() : 0, screenHeight);
}

// Opens neither form by itself: it only sets the contents, size and position, and the caller shows
// the window. The captions and starting values are set on the first call only, so later calls keep
// the period the user chose.
void TPiracyInfo::ShowPiracyInfo(const std::vector<MapObjectId>* ids)
{
    if (EngineVersion && EngineVersion() <= 402) return;
    m_busy = true;
    // A window not yet shown stands on the screen's bottom once it has its size.
    const bool place = !isVisible();
    ButtonPiracyNote->setEnabled(m_logic.HasNote());
    if (!m_logic.Initialised()) {
        m_logic.Initialise(Now ? Now() : 0);
        if (ReadViewFilter) syncTypes(ReadViewFilter());
        // syncTypes has just cleared the flag, and the setValue calls below would otherwise run
        // SetWeeks or SetMonthPosition and write the filter.
        m_busy = true;
        RadioButtonLastWeeks->setText(QString::fromStdString(m_logic.WeeksCaption()));
        RadioButtonLastWeeks->setChecked(true);
        UpDownWeeks->setValue(12);
        RadioButtonMonth->setText(QString::fromStdString(m_logic.MonthCaption()));
        UpDownMonth->setValue(12);
    }
    // When nothing was picked, or ShowPicked returns false, the window falls back to the filter
    // panel.
    if (ids && m_logic.ShowPicked(*ids)) {
        pages->setCurrentIndex(0);
        pages->show();
        ButtonHideDetails->show();
        m_details = true;
        detailedWidth();
        while (TabControlInfo->count() > 0) TabControlInfo->removeTab(0);
        for (const std::string& tab : m_logic.TabTexts()) TabControlInfo->addTab(QString::fromStdString(tab));
        // The bar was laid out without tabs: its height follows them only when asked.
        TabControlInfo->setMinimumHeight(TabControlInfo->sizeHint().height());
        TabControlInfo->setCurrentIndex(0);
        // The tabs are complete, so the guard can go. The first report is loaded explicitly
        // because the tab signals were ignored during filling.
        m_busy = false;
        ShowIncidentDetails(0);
    } else {
        pages->hide();
        compact();
        ButtonHideDetails->hide();
        m_details = false;
    }
    if (place) placeAtBottom();
    m_busy = false;
}

// The index is both the tab's and the record's, so TabTexts and Records must keep the same order.
// An index of -1, which a tab bar reports when it has no tabs, is ignored.
void TPiracyInfo::ShowIncidentDetails(int index)
{
    const auto& records = m_logic.Records();
    if (index < 0 || index >= static_cast<int>(records.size())) return;
    const TMapPiracy& r = records[static_cast<std::size_t>(index)];
    // The pointer refers into m_logic's records, and the highlight is set before Redraw so that
    // the new drawing includes it.
    if (Highlight) Highlight(&r.objectId);
    MemoInfo->setPlainText(QString::fromStdString(PiracyReportText(r)));
    MemoInfo->moveCursor(QTextCursor::Start);
    LabelInfoTop->setText(QString::fromStdString(PiracyTopLine(r)));
    if (Redraw) Redraw();
}

// Returns to the compact form and does nothing when no details are open. Filter handlers pass
// false because they redraw once themselves afterwards; the Hide Details button passes true.
void TPiracyInfo::HideDetails(bool redraw)
{
    if (!m_details) return;
    if (Highlight) Highlight(nullptr);
    if (redraw && Redraw) Redraw();
    pages->hide();
    compact();
    placeAtBottom();
    ButtonHideDetails->hide();
    m_details = false;
}

// The note concerns no single incident, so the highlight is dropped first. The text is fetched
// again on each click.
void TPiracyInfo::ButtonPiracyNoteClick()
{
    if (Highlight) Highlight(nullptr);
    if (Redraw) Redraw();
    pages->setCurrentIndex(1);
    pages->show();
    ButtonHideDetails->show();
    m_details = true;
    detailedWidth();
    MemoNote->setPlainText(QString::fromStdString(m_logic.NoteText()));
}

// Changes one flag in a fresh copy of the filter, so the period and the other types are kept. Type
// 3, for example, sets view.types[2].
void TPiracyInfo::TypeClicked(int type, bool on)
{
    if (m_busy || !ReadViewFilter || !WriteViewFilter || type < 1 || type > 8) return;
    PiracyViewFilter view = ReadViewFilter();
    view.types[static_cast<std::size_t>(type - 1)] = on;
    WriteViewFilter(view);
    ButtonSelectAll->setText(QString::fromStdString(PiracySelectAllCaption(view.types)));
    HideDetails(false);
    if (Redraw) Redraw();
}

// Unlike TypeClicked, this may change several types at once, so all boxes are synchronised from
// the filter that was written.
void TPiracyInfo::ButtonSelectAllClick()
{
    if (!ReadViewFilter || !WriteViewFilter) return;
    PiracyViewFilter view = ReadViewFilter();
    TogglePiracySelectAll(view.types);
    WriteViewFilter(view);
    syncTypes(view);
    HideDetails(false);
    if (Redraw) Redraw();
}

void TPiracyInfo::SetPeriod(PiracyPeriod period)
{
    if (m_busy || !ReadViewFilter || !WriteViewFilter) return;
    PiracyViewFilter view = ReadViewFilter();
    m_logic.SetPeriod(period, Now ? Now() : 0, view);
    WriteViewFilter(view);
    m_busy = true;
    // Qt refuses to uncheck the checked button of an exclusive group. Going from All to Month, the
    // first call therefore has no effect, and checking the month button is what releases All.
    RadioButtonAll->setChecked(period == PiracyPeriod::All);
    RadioButtonLastWeeks->setChecked(period == PiracyPeriod::LatestWeeks);
    RadioButtonMonth->setChecked(period == PiracyPeriod::Month);
    m_busy = false;
    HideDetails(false);
    if (Redraw) Redraw();
}

// Changing the number also selects the weeks period, so the radio button is checked and its
// caption renewed from the logic.
void TPiracyInfo::SetWeeks(int weeks)
{
    if (!ReadViewFilter || !WriteViewFilter) return;
    PiracyViewFilter view = ReadViewFilter();
    m_logic.SetWeeks(weeks, Now ? Now() : 0, view);
    WriteViewFilter(view);
    m_busy = true;
    RadioButtonLastWeeks->setText(QString::fromStdString(m_logic.WeeksCaption()));
    RadioButtonLastWeeks->setChecked(true);
    m_busy = false;
    HideDetails(false);
    if (Redraw) Redraw();
}

// Works as SetWeeks does, for the month period; no date is passed because the logic needs only the
// position here.
void TPiracyInfo::SetMonthPosition(int position)
{
    if (!ReadViewFilter || !WriteViewFilter) return;
    PiracyViewFilter view = ReadViewFilter();
    m_logic.SetMonthPosition(position, view);
    WriteViewFilter(view);
    m_busy = true;
    RadioButtonMonth->setText(QString::fromStdString(m_logic.MonthCaption()));
    RadioButtonMonth->setChecked(true);
    m_busy = false;
    HideDetails(false);
    if (Redraw) Redraw();
}

void TPiracyInfo::closeEvent(QCloseEvent* event)
{
    if (Highlight) Highlight(nullptr);
    if (ReadViewFilter && WriteViewFilter) {
        PiracyViewFilter view = ReadViewFilter();
        // The filter is written and the controls follow only when the logic reports a change. The
        // period button then goes to All, so the panel agrees with the filter when it is next
        // opened.
        if (m_logic.WidenOnClose(Now ? Now() : 0, view)) {
            WriteViewFilter(view);
            syncTypes(view);
            m_busy = true;
            RadioButtonAll->setChecked(true);
            m_busy = false;
        }
    }
    if (Redraw) Redraw();
    QWidget::closeEvent(event);
}

// Clears the highlight for hides that do not pass through closeEvent as well; it asks for no
// redraw.
void TPiracyInfo::hideEvent(QHideEvent* event)
{
    if (Highlight) Highlight(nullptr);
    QWidget::hideEvent(event);
}

}  // namespace orveld
