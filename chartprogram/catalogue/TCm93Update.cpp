/*
 * Shows the cells of one open chart database and runs the import of update files into it. Showing
 * the window fills the database list and chooses its first entry; UpdatesPanelAX1DatabaseChanged
 * then sets ChosenDatabase and loads the cells through SetDatabase. ApplyUpdates drives a
 * CatalogueManager of its own, while an UpdateSink on the stack passes the engine's questions to
 * the operator and notes whether a file was imported. That note decides whether the views and the
 * cell list are refreshed afterwards. Access to the chart manager, dialogs and registry goes
 * through replaceable function members, which the constructor fills.
 */
#include "chartprogram/catalogue/TCm93Update.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

#include "chartprogram/catalogue/WindowPlacement.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/com/Guid.h"
#include "platform/os/Registry.h"

namespace orveld {

namespace {

constexpr int kMessageUpdated = 107;   // language message of section "C-Map": the database was updated
constexpr int kInformationFlags = 48;

// The names of a list "a;b;" (the chart manager's form of its open databases).
std::vector<std::string> splitNames(const std::string& text)
{
    // Each name has to end with a semicolon and empty names are dropped: "a;;b;" gives a and b,
    // but "a;b" gives just a, since no semicolon follows b.
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        if (semi > start) names.push_back(text.substr(start, semi - start));
    return names;
}

// Turns the import engine's findings into the panel's progress questions.
class UpdateSink final : public chartengine::CatalogueManagerEvents {
public:
    explicit UpdateSink(TCm93Update& window) : m_window(window) {}
    com::HRESULT Invoke(std::int32_t dispId, std::vector<com::Variant>& args) override
    {
        // Noted before the argument check below, as an imported file counts whatever arguments
        // come with the event.
        if (dispId == chartengine::kCatalogueEventFileImported) changed = true;
        if (dispId != chartengine::kCatalogueEventMessage || args.size() < 4) return com::S_OK;
        const int kind = args[0].toInt32().value_or(0);
        // The engine reads the operator's decision back through this reference, so the question
        // has to be answered before Invoke returns.
        std::int32_t* answer = args[3].int32Ref();
        if ((kind == chartengine::kMessageVerifyFindings || kind == chartengine::kMessageCompileFindings) && answer)
            m_window.UpdatesPanelAX1S57UpdatesProgress(kind, answer, args[2].toString(), args[1].toString());
        return com::S_OK;
    }
    bool changed = false;

private:
    // The sink refers to the window without owning it; it lives no longer than one ApplyUpdates
    // call.
    TCm93Update& m_window;
};

}  // namespace

TCm93Update::TCm93Update(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Cm93Update"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFocusPolicy(Qt::StrongFocus);
    auto* panel = new QVBoxLayout(Panel1);
    auto* row = new QHBoxLayout;
    databases = new QComboBox(Panel1);
    databases->setObjectName(QStringLiteral("UpdatesPanelDatabases"));
    applyUpdates = new QPushButton(QStringLiteral("Apply updates..."), Panel1);
    row->addWidget(databases, 1);
    row->addWidget(applyUpdates);
    panel->addLayout(row);
    cells = new QTreeWidget(Panel1);
    cells->setObjectName(QStringLiteral("UpdatesPanelCells"));
    cells->setRootIsDecorated(false);
    cells->setHeaderLabels({QStringLiteral("Cell"), QStringLiteral("Edition"), QStringLiteral("Update")});
    panel->addWidget(cells, 1);
    outer->addWidget(Panel1);
    resize(900, 260);

    // textActivated reports the operator's choice and not changes made by code, so filling the
    // list does not load a database. showEvent makes the first choice itself.
    connect(databases, &QComboBox::textActivated, this, [this](const QString& n) { UpdatesPanelAX1DatabaseChanged(n.toLocal8Bit().toStdString()); });
    connect(applyUpdates, &QPushButton::clicked, this, [this] {
        // An empty folder means the operator cancelled the dialog, and nothing is imported.
        const std::string folder = chooseFolder ? chooseFolder() : std::string();
        if (!folder.empty()) (void)ApplyUpdates(folder);
    });
    connect(cells, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { CellDoubleClicked(cells->indexOfTopLevelItem(item)); });

    openDatabaseNames = [] {
        const MapManager* m = presentationHost().ChartManager();
        return m ? splitNames(m->GetBaseNames()) : std::vector<std::string>{};
    };
    openDatabase = [](const std::string& name) -> chartengine::ChartDatabasePtr {
        chartengine::ChartDatabasePtr db;
        const MapManager* m = presentationHost().ChartManager();
        // A missing chart manager and an unknown name both come back as null, which the caller
        // takes as not open.
        if (m == nullptr || m->GetBaseByName(name, &db, nullptr) != com::S_OK) return nullptr;
        return db;
    };
    reloadDatabase = [](const std::string& name) {
        if (MapManager* m = presentationHost().ChartManager()) (void)m->ReloadBase(name);
    };
    askUpdate = [this](const std::string& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("CMap Update"), QString::fromLocal8Bit(text.c_str()), QMessageBox::NoButton, this);
        QPushButton* go = box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
        QPushButton* skip = box.addButton(QStringLiteral("Skip"), QMessageBox::RejectRole);
        box.addButton(QStringLiteral("Stop"), QMessageBox::DestructiveRole);
        box.exec();
        // Whatever is neither Continue (1) nor Skip (2) counts as Stop (3).
        return box.clickedButton() == go ? 1 : box.clickedButton() == skip ? 2 : 3;
    };
    showMessage = [this](const std::string& caption, const std::string& text) {
        QMessageBox::warning(this, QString::fromLocal8Bit(caption.c_str()), QString::fromLocal8Bit(text.c_str()));
    };
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Apply updates")).toLocal8Bit().toStdString();
    };
    goToObject = [](const std::string& guid) {
        if (MapView* view = MainChartView()) (void)view->HighlightObject(guid, 1);
    };
    updateAddress = [] { return os::Registry::machine().readString(chartengine::kEngineEnumKey, "UpdatesEMAIL"); };
}

std::string TCm93Update::Caption(const std::string& address)
{
    return "C-Map CM93/3 update (send email update orders to " + (address.empty() ? std::string("not set") : address) + ")";
}

void TCm93Update::SetDatabaseNames(const std::string& names)
{
    databases->clear();
    // Names are held as local 8-bit text in the program and as Unicode in the widget; the choice
    // is converted back the same way before it is used as a name.
    for (const std::string& n : splitNames(names)) databases->addItem(QString::fromLocal8Bit(n.c_str()));
}

void TCm93Update::SetDatabase(const chartengine::ChartDatabasePtr& database)
{
    // Kept beside the list because CellDoubleClicked looks the row's cell up in this same
    // database. A null database leaves the list empty.
    m_database = database;
    cells->clear();
    if (!database) return;
    for (const chartengine::CellRecord& c : database->Cells())
        new QTreeWidgetItem(cells, {QString::fromStdString(c.name), QString::number(c.edition), QString::number(c.updateNumber)});
}

void TCm93Update::UpdatesPanelAX1DatabaseChanged(const std::string& name)
{
    ChosenDatabase = name;
    if (chartengine::ChartDatabasePtr db = openDatabase ? openDatabase(name) : nullptr) SetDatabase(db);
}

void TCm93Update::UpdatesPanelAX1Notify(int notification, const std::string& text)
{
    if (notification == 0) {
        // Notification 0 tells of a changed database: the views reload it before the operator
        // reads the message. Notification 1 carries a remark, and other numbers are ignored.
        if (reloadDatabase) reloadDatabase(ChosenDatabase);
        ShowLanguageMessage(ChartEngineMessageSection, kMessageUpdated, kInformationFlags);
    } else if (notification == 1 && showMessage) {
        showMessage("CMap Update", text.empty() ? "No Remark" : text);
    }
}

void TCm93Update::UpdatesPanelAX1S57Updates(com::HRESULT result)
{
    // This one code ends silently, although it is negative like the failures reported below.
    if (result == -1) return;
    if (result < 0) {
        char text[80];
        // The cast makes the negative code print as eight hexadecimal digits, so E_FAIL reads
        // 0x80004005. The finished text takes 43 characters and fits the buffer.
        std::snprintf(text, sizeof text, "The chart update failed (error 0x%08X).", static_cast<unsigned>(result));
        if (showMessage) showMessage("CMap Update", text);
        return;
    }
    ShowLanguageMessage(ChartEngineMessageSection, kMessageUpdated, kInformationFlags);
}

void TCm93Update::UpdatesPanelAX1S57UpdatesProgress(int state, std::int32_t* answer, const std::string& text, const std::string&)
{
    // When nothing can be asked, answer keeps the value the engine put there.
    if ((state != 2 && state != 8) || text.empty() || answer == nullptr) return;
    // Without a way to ask, the import is stopped rather than continued unseen. The dialog's
    // numbers are then translated to the engine's: Skip comes back as 2 and is written as
    // kAnswerSkip.
    const int result = askUpdate ? askUpdate(text) : 3;
    *answer = result == 1 ? chartengine::kAnswerContinue : result == 2 ? chartengine::kAnswerSkip : chartengine::kAnswerStop;
}

com::HRESULT TCm93Update::ApplyUpdates(const std::string& folder)
{
    // The import needs a chosen database, which UpdatesPanelAX1DatabaseChanged sets.
    if (ChosenDatabase.empty()) return com::E_UNEXPECTED;
    auto engine = com::makeComObject<chartengine::CatalogueManager>();
    // Declared after the engine and so destroyed before it. That is why the sink is unadvised on
    // the single path that follows, ahead of any return.
    UpdateSink sink(*this);
    std::uint32_t cookie = 0;
    (void)engine->Advise(&sink, cookie);
    com::HRESULT hr = engine->OpenDatabase(ChosenDatabase);
    // Runs the whole import within this call; the operator's questions come up through the sink
    // meanwhile.
    if (hr == com::S_OK) hr = engine->ImportFolder(folder);
    (void)engine->Unadvise(cookie);
    // Success codes other than S_OK are reported as S_OK, while the caller still receives the code
    // itself.
    UpdatesPanelAX1S57Updates(hr < 0 ? hr : com::S_OK);
    // Tested apart from hr: an import that failed or was stopped may have taken in some files
    // first, and the views must show those too.
    if (sink.changed) {
        UpdatesPanelAX1Notify(0, {});
        UpdatesPanelAX1DatabaseChanged(ChosenDatabase);
        // If the database could not be opened through the chart manager, the list still belongs to
        // another one or to none; the engine's own database is shown instead.
        if (!m_database || m_database->Name() != ChosenDatabase) SetDatabase(engine->Database());
    }
    return hr;
}

void TCm93Update::UpdatesPanelAX1GoToFrame(const std::string& objectGuid)
{
    if (goToObject) goToObject(objectGuid);
    presentationHost().RequestChartRedraw();
    // Tells that the chart was moved since the window was last shown; showEvent resets it.
    movedView = true;
}

void TCm93Update::CellDoubleClicked(int row)
{
    // A double-click outside the rows gives index -1 and ends here, as does one with no database
    // loaded.
    if (!m_database || row < 0 || row >= cells->topLevelItemCount()) return;
    const auto cell = m_database->CellByName(cells->topLevelItem(row)->text(0).toStdString());
    if (!cell) return;
    // The cell's coverage object stands for the cell.
    const std::int32_t coverage = chartengine::S57Dictionary::instance().classCode("M_COVR");
    std::optional<std::int64_t> found;
    chartengine::ObjectSelection selection;
    // Limits the search to coverage objects of this one cell.
    selection.classes = std::set<std::int32_t>{coverage};
    selection.cells = std::set<std::int64_t>{cell->id};
    m_database->ForEachObject(selection, [&](chartengine::GeoObject&& o) {
        found = o.id;
        // One coverage object is enough to find the place, so the first one ends the search.
        return false;
    });
    if (!found) return;
    // The view looks objects up by GUID text, so the number found is first turned into its
    // identifier. A cell without a coverage object or identifier leaves the chart where it is.
    if (const auto id = m_database->GetObjectIdentifier(*found)) UpdatesPanelAX1GoToFrame(com::Guid::fromBytes(id->data()).toString());
}

void TCm93Update::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(QString::fromLocal8Bit(Caption(updateAddress ? updateAddress() : std::string()).c_str()));
    catalogue::PlaceOverChartPanel(*this);
    std::string names;
    // Joined into the form SetDatabaseNames splits again: "a" and "b" become "a;b;".
    for (const std::string& n : openDatabaseNames ? openDatabaseNames() : std::vector<std::string>{}) names += n + ";";
    SetDatabaseNames(names);
    // Chosen by hand, because filling the list does not report a choice.
    if (databases->count() > 0) UpdatesPanelAX1DatabaseChanged(databases->itemText(0).toLocal8Bit().toStdString());
    movedView = false;
    // The panel takes the keyboard at once.
    Panel1->setFocus(Qt::OtherFocusReason);
}

void TCm93Update::hideEvent(QHideEvent* event)
{
    // rfind with position 0 is a prefix test. Databases whose name begins with "(S57" are reloaded
    // in the views when the window goes, changed or not.
    if (ChosenDatabase.rfind("(S57", 0) == 0 && reloadDatabase) reloadDatabase(ChosenDatabase);
    if (ChartSyncLink* sync = planningLinks().sync) sync->EndChartWork();
    QDialog::hideEvent(event);
}

}  // namespace orveld
