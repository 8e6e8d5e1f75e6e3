// SettingsTabWidgets: the thin Qt side of the tool panel's operator tabs on MainPanel's page control -
// "Setup" (draught, alarm volume, time zone, wheel zoom, hints; the language list was there before),
// "Boat" (own-ship following, symbol, vector, wheel-over distance), "AIS" (ranges, tracks, CPA display,
// lost targets, labels), "Log" (the date's logs, replay, screenshots) and "Data" (objects to and from a
// file or the other station, delete). Each control turns its event into a call of SettingsTabs or DataTab
// (or of the main window for the log and replay buttons) and shows what they keep; no decisions here.
//
// Thread safety: main (GUI) thread only. Ownership: the widgets belong to the page control.
//
// Example:
//   m_settingsTabs = std::make_unique<SettingsTabWidgets>(*this, *PageControl, TabSetup);
//   m_settingsTabs->Refresh();
#pragma once

#include <QtWidgets/QWidget>

#include "chartprogram/userobjects/EditorWidgets.h"

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace orveld {

class DataTab;
class SettingsTabs;
class TForm1;

// An up-down control: two arrow buttons over an integer position in [minimum, maximum]. changing reports
// every position change with its new value and direction (1 up, 2 down, 0 outside the range), also one
// made by setPosition.
class SettingsTabWidgets {
public:
    SettingsTabWidgets(TForm1& form, QTabWidget& pages, QWidget* setupTab);
    ~SettingsTabWidgets();
    SettingsTabWidgets(const SettingsTabWidgets&) = delete;
    SettingsTabWidgets& operator=(const SettingsTabWidgets&) = delete;

    [[nodiscard]] SettingsTabs& settings() { return *m_settings; }
    [[nodiscard]] DataTab& data() { return *m_data; }
    // The controls take the stored settings (start-up) without running their handlers.
    void LoadFromSettings();
    // The texts and states kept by SettingsTabs and DataTab into the controls.
    void Refresh();

    QWidget* TabBoat = nullptr;
    QWidget* TabAis = nullptr;
    QWidget* TabLog = nullptr;
    QWidget* TabData = nullptr;
    QLineEdit* edDraught = nullptr;
    UpDown* udDraught = nullptr;
    QSlider* tbAlarmVolume = nullptr;
    QCheckBox* ckScrollWheel = nullptr;
    QCheckBox* ckHints = nullptr;
    QLineEdit* edTimeZone = nullptr;
    UpDown* udTimeZone = nullptr;
    QSlider* tbBoatOff = nullptr;
    QSlider* tbBoatSens = nullptr;
    QCheckBox* ckShipsign = nullptr;
    QCheckBox* ckShipoutline = nullptr;
    QCheckBox* ckCurvedVector = nullptr;
    QComboBox* cbBoatVector = nullptr;
    QLineEdit* edWheelover = nullptr;
    UpDown* udWheelover = nullptr;
    QCheckBox* ckRouteActivate = nullptr;
    QComboBox* cmbAisRange = nullptr;
    QComboBox* cmbAisActive = nullptr;
    QComboBox* cmbCpaPos = nullptr;
    QComboBox* cmbAisTrack = nullptr;
    QCheckBox* ckAisClassB = nullptr;
    QLabel* txAisClassBMore = nullptr;
    QComboBox* cmbAisLost = nullptr;
    QCheckBox* ckLostAlarm = nullptr;
    QCheckBox* ckTargetNames = nullptr;
    QCheckBox* ckShowAtoN = nullptr;
    QCheckBox* ckShowSART = nullptr;
    QCheckBox* ckAisRelCrs = nullptr;
    QCheckBox* ckAssRadarShow = nullptr;
    QDateEdit* dtLogDate = nullptr;
    QPushButton* btnLogLog = nullptr;
    QPushButton* btnLogNoon = nullptr;
    QPushButton* btnLogDetail = nullptr;
    QPushButton* btn12hENC = nullptr;
    QPushButton* btnDRfix = nullptr;
    QPushButton* btnReplay = nullptr;
    QPushButton* btnScreenshots = nullptr;
    QPushButton* btnAisDb = nullptr;
    QComboBox* rgDataData = nullptr;
    QRadioButton* rbDataAll = nullptr;
    QRadioButton* rbDataShown = nullptr;
    QCheckBox* ckDataArea = nullptr;
    QListWidget* cklDataCopy = nullptr;
    QCheckBox* ckOldFormat = nullptr;
    QDateEdit* dtCopyFrom = nullptr;
    QPushButton* btnDataExecute = nullptr;

    // pnF1F2, the console keys' F1/F2 panel (opened from the auxiliary list): rbF1 and rbF2 show the function
    // stored for that key in cbF1F2; a choice in cbF1F2 stores it for the chosen key; btnX hides the panel.
    QWidget* pnF1F2 = nullptr;
    QRadioButton* rbF1 = nullptr;
    QRadioButton* rbF2 = nullptr;
    QComboBox* cbF1F2 = nullptr;
    QPushButton* btnF1F2X = nullptr;
    // The panel at the left edge of MainPanel with F1 chosen and its stored function selected.
    void ShowFunctionKeyPanel();

private:
    void buildFunctionKeyPanel();
    void showStoredFunction();
    void buildSetup(QWidget* tab);
    void buildBoat();
    void buildAis();
    void buildLog();
    void buildData();
    void logDateChanged();
    TForm1& m_form;
    QTabWidget& m_pages;
    std::unique_ptr<SettingsTabs> m_settings;
    std::unique_ptr<DataTab> m_data;
    bool m_loading = false;
};

}  // namespace orveld
