// TSupplementaryDlg, "Supplementary Data": for each chart database switched on in the main window's chart-set
// list, its supplementary data sets (tides, piracy reports, routeing information, the information overlay)
// with a check mark each; a click switches a set on or off (stored in Supplementary.ini). In the S-52
// presentation the sets 185, 193, 198 and 229 cannot be switched; set 80 (the information overlay of
// "(S63-GB)") only while the main view has its overlay cells.
//
// The piracy information window is reached through a slot that stays empty while that window is not part of
// the program; the AIO notices window through the program's AioNoticesWindow.
//
// Thread safety: main (GUI) thread.
//
// Example:
//   supplementary->show();   // the main window's "Layers" button
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace orveld {

struct TMapSupplementaryData;

class TSupplementaryDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSupplementaryDlg(QWidget* parent = nullptr);
    ~TSupplementaryDlg() override;

    // The database name of a chart-set entry: the part before the first "[", trimmed.
    [[nodiscard]] static std::string DatabaseNameOf(const std::string& entry);
    // Whether a set can be switched.
    [[nodiscard]] static bool SetEnabled(std::int32_t number, bool s52Mode, bool aioLoaded);

    void FillDatabases();
    void cmbDatabaseChange();
    void cklSuppDataClickCheck(int row);
    // A double click on the information overlay's entry opens the AIO notices window on the notices under
    // the main view's centre, with their list and the options shown; the dialog then closes and the
    // main window's Query tool goes down.
    void cklSuppDataDblClick(int row);

    bool S52Mode = false;
    std::vector<TMapSupplementaryData> DataSets;

    // Seams (the program's by default): the checked chart-set entries, the sets of a database, the switch.
    std::function<std::vector<std::string>()> checkedChartSets;
    std::function<std::vector<TMapSupplementaryData>(const std::string& database)> readSets;
    std::function<bool(const std::string& database, std::int32_t number, bool visible)> switchSet;
    std::function<bool()> aioLoaded;
    // The piracy information window (set 229): refill and show, or hide; empty while it does not exist.
    std::function<void(bool visible)> piracyWindow;

    QComboBox* cmbDatabase = nullptr;
    QListWidget* cklSuppData = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orveld
