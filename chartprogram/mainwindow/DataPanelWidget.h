// DataPanelWidget: the data panels of the main window's MainPanel as widgets - position, fix source and
// quality, course and speed over ground with their references, heading, speed through the water, depth,
// set and drift, wind, the clock, dead reckoning, the chart-drawing seconds, radar messages and the trip
// odometer. It only shows DataPanels (the timers' logic writes that); each read-out label carries the
// control's name (txLat, txSats ...) as its object name. Below the wind line the enlarged wind panel
// WindPanelX holds the wind rose pbWind (opened by btnWindDn, closed by btnWindUp) and the true/relative
// button btnTR; the main window draws the rose into it.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto* panel = new DataPanelWidget(mainPanel);
//   panel->refresh(dataPanels());   // after each tick that changed something
#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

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

class DataPanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit DataPanelWidget(QWidget* parent = nullptr);

    // Shows the panels' texts, hints and states.
    void refresh(const DataPanels& panels);
    // The label of a control by name; nullptr when there is none.
    [[nodiscard]] QLabel* label(const std::string& name) const;
    // The panels in the interface colours of the day, dusk or night scheme: face, text, value fields, the
    // captions' and disabled text, and a warning value's background and text.
    void setColours(const QColor& face, const QColor& text, const QColor& field, const QColor& dim,
                    const QColor& warningBack, const QColor& warningText);

    // The enlarged wind panel and its controls.
    QWidget* WindPanelX = nullptr;
    WindRoseBox* pbWind = nullptr;
    QToolButton* btnWindDn = nullptr;  // opens WindPanelX
    QToolButton* btnWindUp = nullptr;  // closes it
    QToolButton* btnTR = nullptr;      // "T" true wind, "R" relative wind

private:
    QLabel* addValue(const char* name, int pointSize);
    void show(QLabel* label, const PanelControl& control);

    std::map<std::string, QLabel*> m_labels;
};

}  // namespace orveld
