// TPiracyInfo ("Piracy Information"): in its compact form the filter panel of the piracy incidents drawn on
// the main chart view (period and eight incident types); in its detailed form the incidents picked on the
// chart, newest first, one tab each, with the chosen one's report, or the general piracy note. The logic is
// PiracyFilter; reports come through a PiracySource. Report texts are shown as plain text.
//
// Thread safety: GUI thread only.
//
// Example:
//   info.ShowPiracyInfo(&picked);   // a chart click on piracy reports
//   info.show();
#pragma once

#include "chartprogram/tools/PiracyFilter.h"

#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;

namespace orveld {

class TPiracyInfo : public QWidget {
    Q_OBJECT
public:
    explicit TPiracyInfo(PiracySource& source, QWidget* parent = nullptr);

    // The main chart view's filter (read and written back), its highlight and redraw; the chart area width.
    std::function<PiracyViewFilter()> ReadViewFilter;
    std::function<void(const PiracyViewFilter&)> WriteViewFilter;
    std::function<void(const MapObjectId* id)> Highlight;   // nullptr clears
    std::function<void()> Redraw;
    std::function<int()> ChartAreaWidth;
    // The window's left edge (the chart area's) and the screen height its bottom stands on.
    std::function<int()> ChartAreaLeft;
    std::function<int()> ScreenHeight;
    // The chart engine's version (major x 100 + minor): up to 402 there are no piracy reports to show.
    std::function<int()> EngineVersion;
    std::function<double()> Now;                             // date value

    // Prepares the window for picked reports (null or empty: the compact filter panel).
    void ShowPiracyInfo(const std::vector<MapObjectId>* ids);
    void HideDetails(bool redraw);
    void ShowIncidentDetails(int index);
    void ButtonPiracyNoteClick();
    void ButtonSelectAllClick();
    void TypeClicked(int type, bool on);
    void SetPeriod(PiracyPeriod period);
    void SetWeeks(int weeks);
    void SetMonthPosition(int position);
    [[nodiscard]] bool DetailsShown() const { return m_details; }
    [[nodiscard]] const PiracyFilter& Logic() const { return m_logic; }

    std::array<QCheckBox*, 8> CheckBoxType{};
    QRadioButton *RadioButtonAll = nullptr, *RadioButtonLastWeeks = nullptr, *RadioButtonMonth = nullptr;
    QSpinBox *UpDownWeeks = nullptr, *UpDownMonth = nullptr;
    QPushButton *ButtonPiracyNote = nullptr, *ButtonHideDetails = nullptr, *ButtonSelectAll = nullptr;
    QStackedWidget* pages = nullptr;
    QTabBar* TabControlInfo = nullptr;
    QLabel* LabelInfoTop = nullptr;
    QPlainTextEdit *MemoInfo = nullptr, *MemoNote = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncTypes(const PiracyViewFilter& view);
    void detailedWidth();
    void compact();
    // Left edge of the chart area, bottom on the screen's.
    void placeAtBottom();
    PiracyFilter m_logic;
    bool m_details = false;
    bool m_busy = false;
};

}  // namespace orveld
