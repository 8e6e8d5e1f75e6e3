// The chart area of the main window until the chart display fills it: a sea-coloured panel with a
// graticule and the note that no chart is loaded.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto* area = new orveld::ChartAreaPlaceholder(mainWindow);
#pragma once

#include <QtWidgets/QWidget>

namespace orveld {

class ChartAreaPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ChartAreaPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orveld
