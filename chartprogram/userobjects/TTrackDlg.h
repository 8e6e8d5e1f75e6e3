// TTrackDlg, "Past Tracks": which recorded past tracks the chart shows (a date span, or the last hours,
// today or the last days), names and time marks, the recent track kept in memory ("Secondary"), the
// colour of tracks in colour presentation, the choice of tracks by name through the selection bar, the
// chart-click commands that delete or recolour a track, the allowance and maximum deviation of the
// track-to-route conversion, and (with export_track_soundings on) the sounding export. It works on the
// settings (PastTrackOptions.h); the drawing pass reads them.
//
// Thread safety: GUI thread only.
//
// Example:
//   trackDlg.show();                       // FormShow loads the controls
//   trackDlg.edTrackConv->setText("0,25");  trackDlg.edTrackConvKeyUp();   // stores 25
#pragma once

#include "chartprogram/userobjects/PastTrackOptions.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orveld {

class TTrackDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTrackDlg(QWidget* parent = nullptr);
    ~TTrackDlg() override;

    QRadioButton* rbSpan = nullptr;
    QDateEdit* TimeFrom = nullptr;
    QDateEdit* TimeTo = nullptr;
    QDateEdit* TimeAfter = nullptr;
    QLabel* lbFrom = nullptr;
    QLabel* lbTo = nullptr;
    QLabel* lbAfter = nullptr;
    QRadioButton* rbLast = nullptr;
    QComboBox* cbTimeLast = nullptr;
    QCheckBox* ckShowName = nullptr;
    QCheckBox* ckShowMark = nullptr;
    QComboBox* cbMark1 = nullptr;
    QGroupBox* grpSecondary = nullptr;
    QCheckBox* ckVisible2 = nullptr;
    QRadioButton* rb1h = nullptr;
    QRadioButton* rb12h = nullptr;
    QCheckBox* ckMark2 = nullptr;
    QComboBox* cbMark2 = nullptr;
    // Colour swatches in the order red, blue, green, yellow, magenta, black, and the chosen colour.
    std::array<QPushButton*, 6> pnSwatch{};
    QPushButton* pnColor = nullptr;
    QGroupBox* grpConvert = nullptr;
    QCheckBox* ckTrack2Route = nullptr;
    QLineEdit* edTrackConv = nullptr;
    QToolButton* udTrackConvUp = nullptr;
    QToolButton* udTrackConvDown = nullptr;
    QLabel* pnTotal = nullptr;
    QPushButton* btnShow = nullptr;
    QPushButton* btnHide = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnColor = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnCut = nullptr;
    QPushButton* btnExecute = nullptr;

    // The position of the up-down udTrackConv (0..100, 0.01 NM).
    [[nodiscard]] int udTrackConvPosition() const { return m_deviation; }

    void FormShow();
    void FormHide();
    void btnShowClick();
    void btnHideClick();
    void btnSelectClick();
    void btnColorClick();
    void btnDelClick();
    // Arms the track cut: the next chart click on a track cuts it there.
    void btnCutClick();
    // A swatch 0..5 (red, blue, green, yellow, magenta, black).
    void pnColourClick(int swatch);
    void TimeFromChange();
    void TimeToChange();
    void TimeAfterChange();
    void rbSpanClick();
    void rbLastClick();
    void cbTimeLastChange();
    void ckShowNameClick();
    void ckShowMarkClick();
    void cbMark1Change();
    void cbMark2Change();
    void rb12hClick();
    void ckMark2Click();
    void ckVisible2Click();
    void ckTrack2RouteClick();
    // A change of the up-down: direction +1 up, -1 down, 0 none (out of range: nothing stored).
    void udTrackConvChangingEx(int newPosition, int direction);
    void edTrackConvKeyUp();
    void btnExecuteClick();
    // The main window's one-second tick while the window is shown: the edit shows the stored deviation.
    void SupervisionTick();
    // The texts of the track period list ("hour" and "hours").
    void SetPeriodTexts(const std::string& hour, const std::string& hours);

    // The period entries in the list (with their day values).
    [[nodiscard]] const std::vector<PeriodEntry>& periodEntries() const { return m_entries; }

    // ---- hooks --------------------------------------------------------------------------------------------
    std::function<void()> showSelectionBar;
    // (folder) -> the CSV file to write, empty when cancelled.
    std::function<std::string(const std::string&)> saveDialog;
    std::function<void(int, int)> moveCursor;
    // Milliseconds since an arbitrary start (the platform clock's tick count; tests replace it).
    std::function<std::uint32_t()> tickCount;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillPeriodList();
    void enableSpan(bool span);
    void armAndHide();
    bool m_loading = false;
    int m_deviation = 0;
    std::uint32_t m_lastTyped = 0;
    std::string m_hour = "hour";
    std::string m_hours = "hours";
    std::vector<PeriodEntry> m_entries;
};

}  // namespace orveld
