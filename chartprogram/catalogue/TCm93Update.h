// TCm93Update: the chart database update window. Its panel lists the open databases; for the chosen one
// (DatabaseChanged) its cells with edition and update number. "Apply updates..." imports the update files of
// a folder into that database through the chart engine's import engine (CatalogueManager::ImportFolder); the
// engine's findings are put to the operator (continue, skip, stop), the result is reported, and after a
// change the database is reloaded in the views. A double-clicked cell is brought into the main view by its
// coverage object (M_COVR).
//
// Thread safety: main (GUI) thread; the import runs inside the click, as the engine's events ask questions.
//
// Example:
//   updateWindow->show();   // the main window's chart-work command 1
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <string>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/HResult.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace orveld {

class TCm93Update : public QDialog {
    Q_OBJECT
public:
    explicit TCm93Update(QWidget* parent = nullptr);

    // The caption for an update-order address ("not set" when empty).
    [[nodiscard]] static std::string Caption(const std::string& address);

    // The panel's interface: the open database names ("a;b;"), the chosen database's engine object.
    void SetDatabaseNames(const std::string& namesWithSemicolons);
    void SetDatabase(const chartengine::ChartDatabasePtr& database);

    // The panel's events.
    void UpdatesPanelAX1DatabaseChanged(const std::string& name);
    void UpdatesPanelAX1Notify(int notification, const std::string& text);
    void UpdatesPanelAX1S57Updates(com::HRESULT result);
    // State 2 or 8 with a text: the operator's answer written into answer (0 continue, 1 skip, 2 stop).
    void UpdatesPanelAX1S57UpdatesProgress(int state, std::int32_t* answer, const std::string& text, const std::string& dataSet);
    void UpdatesPanelAX1GoToFrame(const std::string& objectGuid);
    // "Apply updates..." with a folder.
    com::HRESULT ApplyUpdates(const std::string& folder);
    // The double-click on the cell of a row.
    void CellDoubleClicked(int row);

    std::string ChosenDatabase;
    bool movedView = false;

    // Seams of the outside world (the program's by default; tests replace them).
    std::function<std::vector<std::string>()> openDatabaseNames;               // sorted
    std::function<chartengine::ChartDatabasePtr(const std::string&)> openDatabase;
    std::function<void(const std::string&)> reloadDatabase;
    std::function<int(const std::string& text)> askUpdate;                     // 1 continue, 2 skip, other stop
    std::function<void(const std::string& caption, const std::string& text)> showMessage;
    std::function<std::string()> chooseFolder;
    std::function<void(const std::string& guid)> goToObject;
    std::function<std::string()> updateAddress;                                // registry "UpdatesEMAIL"

    QWidget* Panel1 = nullptr;
    QComboBox* databases = nullptr;
    QTreeWidget* cells = nullptr;
    QPushButton* applyUpdates = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    chartengine::ChartDatabasePtr m_database;
};

}  // namespace orveld
