// TFormCC, the "Chart Library" window: the data sets (cells) of a chart database as a tree grouped by
// producing agency, a find box, a cell's details and import log, the outlines of chosen scale bands on the
// main chart view, removal of a cell through the chart loader, and the way to the chart loader. The lists are
// filled by ChartCatalog on its loading thread. A second page (import from a folder, the import logs) is
// built but no command of the program opens it.
//
// Thread safety: main (GUI) thread; the loading thread reaches the controls only through posted changes.
// Ownership: the window owns its ChartCatalog (created with it, joined and deleted with it).
//
// Example:
//   auto form = std::make_unique<TFormCC>();   // the program's chart system
//   form->show();
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QDialog>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class QWidget;

namespace orveld::catalogue {
class ChartCatalog;
class ChartCatalogSource;
}  // namespace orveld::catalogue

namespace orveld {

class TFormCC : public QDialog {
    Q_OBJECT
public:
    // With the program's chart system, or with a given source (tests).
    TFormCC();
    explicit TFormCC(std::unique_ptr<catalogue::ChartCatalogSource> source, QWidget* parent = nullptr);
    ~TFormCC() override;

    [[nodiscard]] catalogue::ChartCatalog& catalog() { return *m_catalog; }
    // The tree lock: guards the sorted lists and the tree between the loading thread and the handlers.
    [[nodiscard]] std::recursive_mutex& treeLock() { return m_treeLock; }

    // Page 0 the catalogue, 1 the import page.
    void ShowPage(int page);
    void EnableListPanel(bool enabled);
    [[nodiscard]] int currentPage() const { return m_page; }

    // Handlers (public so that the program and tests drive them as the operator would).
    void CheckCCBClick();
    void BtnCCBMarkAllClick();
    void BtnCCBClearAllClick();
    void VirtualTreeDatasetsDblClick();
    void EditCCFindKeyUp(int key);
    void BtnCCRemoveDatasetClick();
    // Beneath "Remove Dataset": why the selected cell may not be removed (also the button's hint; empty when
    // it may), and after the loader removed a cell, that it did.
    void ShowRemovalStatus(const std::string& refusal);
    void ClearRemovalRefusal();
    // The loader removed the cell this window asked it to remove.
    void CellRemoved();
    void BtnCCLoadChartsClick();
    void ShowImportLogClick();
    void ShowVerifierLogClick();
    void ShowCompilerLogClick();
    void DirAx1Change(const QString& folder);

    // The asked question of the removal; tests replace it (true: Yes).
    std::function<bool(const std::string& question)> confirmRemovalForTesting;
    // "Load Charts": the main window closes its chart information windows (this one among them) before the
    // loader shows; without a main window only this window closes.
    std::function<void()> hideChartInfoWindows;
    // Centring the chart on a cell moves it as the operator's pan does: the main window's Auto buttons go up,
    // or following own ship would take the chart straight back.
    std::function<void()> releaseAutoFollow;

    // Controls (names as the window's designer gave them).
    QComboBox* ComboCCDatabase = nullptr;
    QTreeView* VirtualTreeDatasets = nullptr;
    QStandardItemModel* treeModel = nullptr;
    QLabel* LblCCInit = nullptr;
    QProgressBar* ProgressCCInit = nullptr;
    QLabel* LblCCFind = nullptr;
    QLineEdit* EditCCFind = nullptr;
    QPushButton* BtnCCLoadCharts = nullptr;
    QPushButton* BtnCCRemoveDataset = nullptr;
    QLabel* LblCCRemoveStatus = nullptr;
    QWidget* PanelCCLeft = nullptr;
    QStackedWidget* PagesCCRight = nullptr;
    QWidget* TabCCCat = nullptr;
    QWidget* TabCCS57 = nullptr;
    QPlainTextEdit* MemoCCDatasetInfo = nullptr;
    std::array<QCheckBox*, 8> bandBoxes{};   // CheckCCBOverview ... CheckCCBPlan
    QPushButton* BtnCCBMarkAll = nullptr;
    QPushButton* BtnCCBClearAll = nullptr;
    // The import page.
    QLineEdit* DirAx1 = nullptr;
    QPushButton* BtnCCS57Execute = nullptr;
    QPushButton* BtnCCS57CreateDB = nullptr;
    QPushButton* BtnCCS57Close = nullptr;
    QLabel* LblCCS57Progress = nullptr;
    QCheckBox* CheckCCS57NoErrorReport = nullptr;
    QPlainTextEdit* MemoCCS57Progress = nullptr;

    // Last mouse-up position in the tree ({-1, -1} before the first).
    QPoint lastMouseUp() const;
    void setLastMouseUp(const QPoint& p);
    [[nodiscard]] bool justShown() const { return m_justShown; }
    [[nodiscard]] const std::string& importSourceFolder() const { return m_importSource; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showLog(const std::string& path, const char* placeholder, const char* label);

    std::recursive_mutex m_treeLock;
    std::unique_ptr<catalogue::ChartCatalog> m_catalog;
    std::string m_importSource;
    int m_mouseX = -1;
    int m_mouseY = -1;
    int m_page = -1;
    bool m_suppressBandEvents = false;
    // The cell and database of the removal the loader is carrying out (empty when none), and whether the
    // status line tells of a done removal.
    std::string m_removingCell;
    std::string m_removingDatabase;
    bool m_removalDoneShown = false;
    bool m_justShown = false;
};

}  // namespace orveld
