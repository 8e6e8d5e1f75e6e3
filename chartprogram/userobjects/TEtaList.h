// TEtaList ("WP ETAs"): the waypoint ETA list window over EtaListModel: the speed panel
// `PanelEtaType` above the two-column grid `EtaGrid`, drawn cell by cell (header centred, waypoints left,
// times right, check-range ends in the highlight colours). Clicks on the header step the display mode,
// time base and filter; a right click on a waypoint sets the check-waypoint range; a left click or the
// keys choose the ETA waypoint. Always on top.
//
// Thread safety: GUI thread only.
//
// Example:
//   orveld::TEtaList eta;
//   eta.show();                 // FormShow: Update, placed beside the main panel
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>

class QLabel;

namespace orveld {

class EtaGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit EtaGridView(QWidget* parent = nullptr);
    static constexpr int kRowHeight = 24;
    // The grid row (0 header) and column at a viewport point; false outside.
    bool cellAt(QPoint point, int& row, int& col) const;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_syncing = false;
};

class TEtaList : public QDialog {
    Q_OBJECT
public:
    explicit TEtaList(QWidget* parent = nullptr);
    ~TEtaList() override;

    QLabel* PanelEtaType = nullptr;
    EtaGridView* EtaGrid = nullptr;

    void Update();
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The kind panel in the scheme's face colours, or its highlight pair when the kind is not the planned.
    void colourPanel();
};

}  // namespace orveld
