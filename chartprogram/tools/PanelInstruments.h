// The small instruments of the docking and autopilot panels, painted with QPainter:
//   RotGauge        the rate-of-turn gauge: a half dial of -M..M with major ticks and a section from 0 to
//                   the rate in the section colour (sRot)
//   DirectionArrow  one direction light of the speeds (forward, backward, port, starboard), lit or not
//   WindArrow       the wind arrow at an angle; its width follows the wind class (sArrow)
//   PanelDrag       moving a frameless panel by its background: a dashed outline follows the pointer, the
//                   panel goes there on release
//
// Thread safety: GUI thread only.
#pragma once

#include <QtCore/QPoint>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QRubberBand;

namespace orveld {

class PanelDrag {
public:
    // activity: the operator's activity report at every press and move; moved: after the panel moved.
    PanelDrag(QWidget& panel, std::function<void()> activity, std::function<void()> moved);
    ~PanelDrag();
    PanelDrag(const PanelDrag&) = delete;
    PanelDrag& operator=(const PanelDrag&) = delete;
    // One event of the background; true when it was a press, move or release (then the drag took it).
    bool handle(QEvent* event);
    [[nodiscard]] bool dragging() const { return m_press.x() >= 0; }

private:
    QWidget& m_panel;
    std::function<void()> m_activity, m_moved;
    QPoint m_press{-1, -1};
    std::unique_ptr<QRubberBand> m_outline;
};

class RotGauge : public QWidget {
    Q_OBJECT
public:
    explicit RotGauge(QWidget* parent = nullptr);
    // Range -maximum..maximum with majorTicks ticks.
    void SetRange(int maximum, int majorTicks);
    // The section from end1 to end2 (degrees per minute).
    void SetSection(double end1, double end2, QColor colour);
    void SetTickColour(QColor colour);
    [[nodiscard]] int maximum() const { return m_maximum; }
    [[nodiscard]] int majorTicks() const { return m_ticks; }
    [[nodiscard]] double sectionEnd1() const { return m_end1; }
    [[nodiscard]] double sectionEnd2() const { return m_end2; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximum = 60;
    int m_ticks = 7;
    double m_end1 = 0, m_end2 = 0;
    QColor m_section{0x9C, 0xC2, 0x27};
    QColor m_tick{Qt::black};
};

class DirectionArrow : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Up, Down, Left, Right };
    DirectionArrow(Direction direction, QWidget* parent = nullptr);
    void SetActive(bool active);
    void SetColours(QColor active, QColor inactive);
    [[nodiscard]] bool active() const { return m_active; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction m_direction;
    bool m_active = false;
    QColor m_on{0, 190, 0};
    QColor m_off{128, 128, 128};
};

class WindArrow : public QWidget {
    Q_OBJECT
public:
    explicit WindArrow(QWidget* parent = nullptr);
    // Degrees, 0 pointing up (the wind blowing from the top towards the panel's centre).
    void SetAngle(double degrees);
    void SetPicture(int windClass, QColor colour);
    [[nodiscard]] double angle() const { return m_angle; }
    [[nodiscard]] int windClass() const { return m_class; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double m_angle = 0;
    int m_class = 0;
    QColor m_colour{0, 0xBF, 0xBF};
};

}  // namespace orveld
