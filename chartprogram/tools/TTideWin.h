// TTideWin: the tide and stream window. For a tide station it shows the tidal curve of the chosen date with
// the height now, the next high and low water; for a stream station the stream's speed, direction and flood
// or ebb. The values follow the chart's display time (UpdateForViewTime, once a second); moving the mouse
// over a diagram shows the values under the cursor; the date steps by days and the times show in GMT or the
// station's local time (local = GMT - the station's time difference, attribute 54017; 0 forces GMT).
//
// The calculators are the chart engine's TidalHlw and StreamCalculator; the window takes them while shown.
// While it is shown the "Tide Info" supplementary data set (183) is switched on in "JeppesenPRIMAR" (else
// "Professional+") and switched back off on hiding when the window switched it on.
//
// Thread safety: GUI thread only.
//
// Example:
//   tide.ShowTideObject(station);   // a station picked on the chart
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/tools/TideValues.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace orveld {

// The tidal curve of one date with a cursor read-out (OnMouseAction: date, hours, height).
class TidalDiagram : public QWidget {
    Q_OBJECT
public:
    explicit TidalDiagram(QWidget* parent = nullptr);
    void SetCalculator(chartengine::TidalHlw* hlw) { m_hlw = hlw; }
    void SetStartDate(const ChosenTideTime& t) { m_start = t; }
    void SetColours(const std::array<QColor, 4>& c) { m_colours = c; update(); }
    void Clear();
    // The text drawn over a diagram without values (which station, or that there is none).
    void SetNotice(const std::string& text);
    [[nodiscard]] const std::string& Notice() const { return m_notice; }
    std::function<void(int year, int month, int day, double hours, double height)> OnMouseAction;
    // The heights drawn (every 10 minutes of the date; nullopt where the series gives none).
    [[nodiscard]] std::vector<std::optional<double>> Samples() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    chartengine::TidalHlw* m_hlw = nullptr;
    ChosenTideTime m_start;
    std::string m_notice;
    std::array<QColor, 4> m_colours{QColor(10, 30, 60), QColor(80, 160, 220), QColor(200, 200, 200), QColor(255, 140, 0)};
};

// The stream rose: the stream's direction and speed at the chosen time; the mouse along the bottom scale
// reads another hour (OnMouseAction: date, hours, speed, direction, flood).
class StreamDiagram : public QWidget {
    Q_OBJECT
public:
    explicit StreamDiagram(QWidget* parent = nullptr);
    void SetCalculator(chartengine::StreamCalculator* calc) { m_calc = calc; }
    void SetStartDate(const ChosenTideTime& t) { m_start = t; update(); }
    void SetFloodEbb(bool flood) { m_flood = flood; update(); }
    void SetColours(const std::array<QColor, 4>& c) { m_colours = c; update(); }
    void Clear();
    std::function<void(int year, int month, int day, double hours, double speed, double direction, int state)> OnMouseAction;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    chartengine::StreamCalculator* m_calc = nullptr;
    ChosenTideTime m_start;
    bool m_flood = true;
    std::array<QColor, 4> m_colours{QColor(10, 30, 60), QColor(80, 160, 220), QColor(200, 200, 200), QColor(255, 140, 0)};
};

// The supplementary data set switching of the window: the database and set 183, as the chart manager has them.
struct TideInfoSetHooks : HookSet<TideInfoSetHooks> {
    // The state of set 183 in a database; nullopt when the database has no such set.
    std::function<std::optional<bool>(const std::string& database)> State;
    std::function<void(const std::string& database, bool on)> Switch;   // stored, with a redraw
};

class TTideWin : public QWidget {
    Q_OBJECT
public:
    explicit TTideWin(QWidget* parent = nullptr);
    ~TTideWin() override;

    // What the window needs of the program.
    std::function<double()> DisplayTime;                   // the main view's display time (0: none)
    std::function<std::vector<chartengine::TideEvent>(const chartengine::GeoObject& stream)> ReferenceTide;
    std::function<void()> ReportActivity;
    std::function<void()> OnHidden;                         // raises the tide button, lays out the panels
    std::function<void()> OnShown;                          // lays out the panels
    std::function<QRect()> MainWindowRect;                  // the window's bottom stands on the main window's
    std::function<std::string()> LocalTimeLabel;           // the caption's local-time label
    TideInfoSetHooks TideInfoSet;

    // Opens the window for a tide or stream station (false: not a station, or it gives no values).
    bool ShowTideObject(const chartengine::GeoObject& station);
    // Opens the window on its tide page saying that no tide station was found (the "Tide" button's search).
    void ShowNoStation();
    void UpdateForViewTime();
    void UpdateCurrentValues();
    void ApplyColours(const std::array<std::uint32_t, 8>& colours);   // 0x00BBGGRR

    void m_btnNextDateClick();
    void m_btnPrevDateClick();
    void m_rbTimeGMTClick();
    void m_rbTimeLocalClick();
    void m_btnFloodEbbClick();

    [[nodiscard]] bool Gmt() const { return m_gmt; }
    [[nodiscard]] const ChosenTideTime& Chosen() const { return m_chosen; }
    [[nodiscard]] bool StreamPage() const;
    [[nodiscard]] const std::string& StationName() const { return m_stationName; }

    QStackedWidget* pages = nullptr;
    TidalDiagram* m_axTide = nullptr;
    StreamDiagram* m_axStream = nullptr;
    QLabel *m_pnlMaxTide = nullptr, *m_pnlMinTide = nullptr, *m_pnlCurTime = nullptr, *m_pnlCurTide = nullptr;
    QLabel *m_pnlCurTime2 = nullptr, *m_pnlStreamDirection = nullptr, *m_pnlStreamSpeed = nullptr, *m_lblType = nullptr;
    QDateEdit *m_dtpDate = nullptr, *m_dtpDate2 = nullptr;
    QPushButton *m_btnPrevDate = nullptr, *m_btnNextDate = nullptr, *m_btnClose = nullptr;
    QPushButton *m_btnPrevDate2 = nullptr, *m_btnNextDate2 = nullptr, *m_btnClose2 = nullptr, *m_btnFloodEbb = nullptr;
    QRadioButton *m_rbTimeLocal = nullptr, *m_rbTimeGMT = nullptr, *m_rbTimeLocal2 = nullptr, *m_rbTimeGMT2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setChosenDate(const ChosenTideTime& t, bool movePickers);
    void switchTime(bool gmt);
    void refreshCaption();
    void showCursorColour(bool cursor);

    std::unique_ptr<chartengine::TidalHlw> m_hlw;
    com::ComPtr<chartengine::StreamCalculator> m_stream;
    std::string m_stationName;
    std::string m_givenName;                // attribute 116 as the station has it ("" unnamed)
    std::optional<GeoPoint> m_stationAt;
    ChosenTideTime m_chosen;
    double m_difference = 0;
    double m_lastDisplay = 0;
    bool m_gmt = true;
    bool m_displayValues = true;
    bool m_busy = false;
    bool m_hasStation = false;
    QColor m_cursorColour = QColor(0, 160, 0);
    std::string m_setDatabase;   // where the window switched set 183 on ("" none)
};

}  // namespace orveld
