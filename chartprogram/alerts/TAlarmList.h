// The "Alert list" window: a small stay-on-top window listing every active alert with its raise
// time, text and state, colour-coded by priority and acknowledgement. A thin widget over
// AlarmManager::CopyAlerts and AlarmListModel.
//
// Thread safety: GUI thread only.
// Ownership: the manager and the host are borrowed and must outlive the window.
//
// Example:
//   orveld::TAlarmList list(GetAlarmManager(), &host, settings.TimeZoneSetting);
//   list.show();           // FormShow fills the grid
//   list.UpdateGrid();     // on every alert change while visible
#pragma once

#include "chartprogram/alerts/AlarmListModel.h"
#include "chartprogram/alerts/AlarmTypes.h"

#include <QWidget>

#include <vector>

class QTableWidget;

namespace orveld {

class AlarmManager;
class AlertWindowHost;

class TAlarmList : public QWidget {
    Q_OBJECT
public:
    TAlarmList(AlarmManager* manager, AlertWindowHost* host, int timeZoneTenMinutes, QWidget* parent = nullptr);
    ~TAlarmList() override;

    // Refills the grid from the alert manager.
    void UpdateGrid();
    // Refills only the window's copy of the alerts (AlarmManager::CopyAlerts), as the alert panel does on
    // every update whether the window shows or not.
    void RefillAlertCopy();
    void SetColours(const AlarmListColours& colours);
    void SetManager(AlarmManager* manager) { m_manager = manager; }

    [[nodiscard]] QTableWidget* Grid() const { return m_grid; }
    [[nodiscard]] const std::vector<TAlarm>& AlertCopy() const { return m_alerts; }
    [[nodiscard]] const AlarmListColours& Colours() const { return m_colours; }
    [[nodiscard]] int BlinkPhase() const { return m_phase; }
    // The blink state (0 or 1) of the unacknowledged alerts' colours; the grid is repainted.
    void SetBlinkPhase(int phase);

    // The grid's mouse-down handler (also called by the grid's event filter): view coordinates.
    void GridMouseDown(const QPoint& viewportPos);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormHide();

    AlarmManager* m_manager;
    AlertWindowHost* m_host;
    int m_timeZone;
    QTableWidget* m_grid;
    std::vector<TAlarm> m_alerts;
    AlarmListColours m_colours;
    int m_phase = 0;
};

}  // namespace orveld
