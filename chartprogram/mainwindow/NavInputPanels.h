// NavInputPanels: the dead-reckoning panel (pnDR) and the position offset panel (OffsetPanel) of the main
// window. The handlers' logic is DrPanel and PositionOffsets; the functions here run it on the main
// window's dead-reckoning state (course and speed with their letters, the up-down positions, the field
// texts of DataPanels) and keep the dead-reckoning source slot on the course and speed set. The widgets
// only show that state and call these functions.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   udDRcrsChangingEx(mainWindowState().DrCourseUpDown + 1, nowMs);   // one step up
//   btnPosOffsetClick();                                               // shows or hides OffsetPanel
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <string_view>

class QLabel;
class QLineEdit;

namespace orveld {

// The dead-reckoning up-downs and typed fields.
void udDRcrsChangingEx(int value, std::int64_t nowMs);
void udDRspdChangingEx(int value, std::int64_t nowMs);
void edDRcrsKeyUp(std::string_view text, std::int64_t nowMs);
void edDRspdKeyUp(std::string_view text, std::int64_t nowMs);
// "Nav. position offset": shows OffsetPanel or hides it; true when it shows now.
bool btnPosOffsetClick();

// Two small arrow buttons (an up-down control); onStep gets 1 for up, 2 for down.
class UpDownButtons : public QWidget {
public:
    UpDownButtons(const char* name, QWidget* parent, std::function<void(int)> onStep);
};

// pnDR: "Dead Reckon " with the course and speed labels, fields and up-downs.
class DrPanelWidget : public QWidget {
public:
    explicit DrPanelWidget(QWidget* parent);
    // Shows the main window's dead-reckoning texts (fields being typed in keep their text).
    void refresh();

private:
    QLabel* m_crsLabel;
    QLabel* m_spdLabel;
    QLineEdit* m_crs;
    QLineEdit* m_spd;
};

// OffsetPanel: "Pos." / "offs." with the two masked fields and their up-downs.
class OffsetPanelWidget : public QWidget {
public:
    explicit OffsetPanelWidget(QWidget* parent);
    void refresh();

private:
    QLineEdit* m_north;
    QLineEdit* m_east;
};

}  // namespace orveld
