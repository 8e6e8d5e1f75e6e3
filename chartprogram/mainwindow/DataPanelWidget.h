// DataPanelWidget: the data panels of the main window's MainPanel as widgets - position, fix source and
// quality, course and speed over ground with their references, heading, speed through the water, depth,
// set and drift, wind, the clock, dead reckoning, the chart-drawing seconds, radar messages and the trip
// odometer. The ship's values stand in the own-ship panel GpsPanel; in front of it, in its place, the enlarged
// own-ship panel GpsPanelX shows course, speed, heading and speed through the water in large figures (a
// click on either panel or one of their labels asks for the switch: onGpsPanelClick). It only shows DataPanels (the timers' logic writes that); each read-out label carries the
// control's name (txLat, txSats ...) as its object name. Below the ship's values stand the cursor panels
// (CursorPanels), then the places of the main window's bearing panel and route panel with their bevels
// (PlaceInColumn), then the depth, wind and drift panels, each a normal one-line panel (DepthPanel,
// WindPanel, DriftPanel, with the opening button btnDepthDn, btnWindDn, btnDriftDn) and an enlarged one
// of 166 pixels (DepthPanelX: the depth in large figures; WindPanelX: the wind rose pbWind that the main
// window draws, with the true/relative button btnTR; DriftPanelX: the drift compass sDrift), closed by
// btnDepthUp, btnWindUp, btnDriftUp. Which of them shows is the main window's ArrangeDataPanels.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto* panel = new DataPanelWidget(mainPanel);
//   panel->refresh(dataPanels());   // after each tick that changed something
#pragma once

#include <array>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QToolButton;

namespace orveld {

struct DataPanels;
struct PanelControl;

// The wind rose's paint box: shows the last rose drawn, whole, at its size or smaller when the panel column
// has less room.
class WindRoseBox : public QWidget {
    Q_OBJECT
public:
    explicit WindRoseBox(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    [[nodiscard]] const QImage& image() const { return m_image; }
    [[nodiscard]] QSize sizeHint() const override { return {164, 164}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The enlarged depth panel's history chart ("Series3"): the average depth of every 5 s of the last six
// minutes as an area below the surface line, the newest at the left (x 0 to 6 minutes), deepest at the bottom.
class DepthHistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit DepthHistoryChart(QWidget* parent = nullptr);
    // Oldest first, newest last (metres; 0 no depth).
    void setHistory(const std::array<double, 73>& depths);
    [[nodiscard]] const std::array<double, 73>& history() const { return m_depths; }
    void setAreaColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<double, 73> m_depths{};
    QColor m_area{0, 120, 200};
};

// The drift panel's dual compass: pointer 1 the heading, pointer 2 the set, the drift speed in the centre.
class DriftDial : public QWidget {
    Q_OBJECT
public:
    explicit DriftDial(QWidget* parent = nullptr);
    void setValues(double driftKnots, double headingDeg, double setDeg);
    [[nodiscard]] double drift() const { return m_drift; }
    [[nodiscard]] double heading() const { return m_heading; }
    [[nodiscard]] double set() const { return m_set; }
    [[nodiscard]] QSize sizeHint() const override { return {164, 164}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_drift = 0, m_heading = 0, m_set = 0;
};

class CursorPanels;

// The places in the column below the cursor panels that the main window fills with its own panels, in the
// column's order.
enum class DataColumnPlace { BearingPanel, EblBevel, RoutePanel, RouteBevel, RidEzevuzuPanel };

class DataPanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit DataPanelWidget(QWidget* parent = nullptr);

    // Shows the panels' texts, hints and states.
    void refresh(const DataPanels& panels);
    // Puts a panel of the main window at its place in the column (it becomes a child of the column), hidden
    // until its owner shows it.
    void PlaceInColumn(DataColumnPlace place, QWidget* panel);
    // The label of a control by name; nullptr when there is none.
    [[nodiscard]] QLabel* label(const std::string& name) const;
    // The panels in the interface colours of the day, dusk or night scheme: face, text, value fields, the
    // captions' and disabled text, and a warning value's background and text.
    void setColours(const QColor& face, const QColor& text, const QColor& field, const QColor& dim,
                    const QColor& warningBack, const QColor& warningText);

    // The own-ship panel and its enlarged variant (hidden until a click shows it in front).
    QWidget* GpsPanel = nullptr;
    QWidget* GpsPanelX = nullptr;
    std::function<void()> onGpsPanelClick;

    // The cursor read-out's four panels.
    CursorPanels* cursorPanels = nullptr;
    // The depth, wind and drift panels, normal and enlarged, and their buttons.
    QWidget* DepthPanel = nullptr;
    QWidget* DepthPanelX = nullptr;
    QLabel* txDptX = nullptr;
    DepthHistoryChart* DepthChart = nullptr;   // in DepthPanelX below the depth
    QToolButton* btnDepthDn = nullptr;  // opens DepthPanelX
    QToolButton* btnDepthUp = nullptr;  // closes it
    QWidget* WindPanel = nullptr;
    QWidget* WindPanelX = nullptr;
    WindRoseBox* pbWind = nullptr;
    QToolButton* btnWindDn = nullptr;
    QToolButton* btnWindUp = nullptr;
    QToolButton* btnTR = nullptr;       // "T" true wind, "R" relative wind
    QWidget* DriftPanel = nullptr;
    QWidget* DriftPanelX = nullptr;
    DriftDial* sDrift = nullptr;
    QToolButton* btnDriftDn = nullptr;
    QToolButton* btnDriftUp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addValue(const char* name, int pointSize);
    void show(QLabel* label, const PanelControl& control);

    std::map<std::string, QLabel*> m_labels;
    int m_firstPlaceRow = 0;   // the grid row of DataColumnPlace::BearingPanel; the others follow
};

}  // namespace orveld
