// The spinner of the repair tools' windows (iLedSpiral): six lamps on a circle; the lamp at the current
// position (0 to 5) is lit, the two before it fade.
//
// Thread safety: GUI thread only.
//
// Example:
//   auto* spinner = new orveld::repair::LedSpiral(panel);
//   spinner->setPosition((spinner->position() + 1) % 6);
#pragma once

#include <QtWidgets/QWidget>

namespace orveld::repair {

class LedSpiral : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPositions = 6;
    explicit LedSpiral(QWidget* parent = nullptr);
    [[nodiscard]] int position() const { return m_position; }
    // Positions outside 0..5 wrap.
    void setPosition(int position);
    [[nodiscard]] QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_position = 0;
};

}  // namespace orveld::repair
