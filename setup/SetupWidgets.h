// Small widgets of the configuration program's window: the up-down control beside an edit box, the
// ship picture with the sensor marks, a coloured lamp, and a drive box that tells when its list is
// opened.
//
// Thread safety: main thread.
#pragma once

#include "setup/ShipDataModel.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>

class QToolButton;

namespace orveld::setup {

// Two arrow buttons holding an integer in a range, as the up-down controls beside the edit boxes.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, QWidget* parent = nullptr);
    [[nodiscard]] int position() const { return m_value; }
    // Sets the position without telling anyone.
    void setPosition(int value);
    void setRange(int minimum, int maximum);
    // A step by a click (or the wheel): the new position is offered through changed().
    void step(int delta);

signals:
    void changed(int newValue);

private:
    int m_min;
    int m_max;
    int m_value;
};

// The ship seen from above, bow up, 58 by 145 pixels, with the marks of the sensors.
class ShipPictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShipPictureWidget(QWidget* parent = nullptr);
    void setMarks(const ShipPicture& marks);
    [[nodiscard]] const ShipPicture& marks() const { return m_marks; }
    // Paints the picture into any painter at the given origin (the hull's bow at the top left).
    static void paintShip(QPainter& p, QPoint origin, const ShipPicture& marks);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShipPicture m_marks;
};

// A small square lamp with a text (the port lamps pn1..pn12, pnIp).
class Lamp : public QLabel {
    Q_OBJECT
public:
    Lamp(const QString& text, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    [[nodiscard]] QColor colour() const { return m_colour; }

private:
    QColor m_colour;
};

// The drive box: opening its list first calls onDropDown (which rebuilds the items).
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

// The fixed colours of the pages: button face, cream, lime, grey, red.
inline const QColor kButtonFace(0xF0, 0xF0, 0xF0);
inline const QColor kCream(0xFF, 0xFB, 0xF0);      // cream: the test panel while its socket is open
inline const QColor kLime(0x00, 0xFF, 0x00);
inline const QColor kGrey(0x80, 0x80, 0x80);
inline const QColor kRed(0xFF, 0x00, 0x00);

}  // namespace orveld::setup
