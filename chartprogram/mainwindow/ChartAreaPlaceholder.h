// The chart area of the main window until the chart drawing fills it: a sea-coloured panel with a
// graticule, the note that no chart is drawn yet and, below it, a line of its own (the open databases).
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
    // A line under the note that no chart is drawn (the open chart databases).
    void setNote(const QString& note);
    // A small panel (the overview): small text, a frame.
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_note;
    bool m_compact = false;
};

}  // namespace orveld
