/*
 * Runs the life of the routing window: construction, showing, hiding and teardown, with the choice
 * of exchange folder. The constructor builds the pages, creates the manager and then applies the
 * loaded settings, in that order. Closing is turned into hiding, and both showing and hiding pass
 * through the Qt events to FormShow and FormHide, which keep the main window's button and chart
 * marks in step and save the settings. New results reach the pages through the manager's current
 * slot, and a visible window without data for its slot hides itself.
 */
#include "chartprogram/routing/TSWRoutingDlg.h"

#include "chartprogram/routing/RoutingReceiver.h"
#include "chartprogram/routing/RoutingTableView.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "platform/weather/WeatherGraphInterfaces.h"
#include "chartprogram/userobjects/EditorWidgets.h"
#include "platform/os/Paths.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orveld {

namespace {
// Not an owner: set as the constructor's last step and cleared first in the destructor, so a
// lookup during either finds null.
TSWRoutingDlg* g_dialog = nullptr;

std::string lower(std::string s)
{
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

TSWRoutingDlg* SWRoutingDlg() { return g_dialog; }

// A configured folder wins without a check that it exists, and counts as demo when its text
// contains the demo folder's name in any letter case. With none configured, the standard folder is
// taken if it is there, otherwise the demo folder.
VoduduResolution ResolveVoduduFolder(const std::string& configured)
{
    std::error_code ec;
    if (!configured.empty()) {
        const bool demo = lower(configured).find(lower(kVoduduDemoFolder)) != std::string::npos;
        return {os::mapPath(configured), demo};
    }
    const std::filesystem::path standard = os::mapPath(kVoduduDefaultFolder);
    if (std::filesystem::is_directory(standard, ec)) return {standard, false};
    const std::filesystem::path demo = os::programFolder() / kVoduduDemoFolder;
    std::filesystem::create_directory(demo, ec);   // a failure shows later: the poll finds nothing
    return {demo, true};
}

TSWRoutingDlg::TSWRoutingDlg(RoutingWindowHost* host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowSystemMenuHint),
      m_host(host)
{
    setObjectName(QStringLiteral("SWRoutingDlg"));
    setWindowTitle(QStringLiteral("SeaWare Routing"));
    setFont(CondensedFont(20));
    resize(337, 430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pages set the window's size themselves (337 x 430 for the request page).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    PageControlMain = new QStackedWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    layout->addWidget(PageControlMain);
    TabSheetGraph = new QWidget(PageControlMain);
    TabSheetGraph->setObjectName(QStringLiteral("TabSheetGraph"));
    TabSheetTable = new QWidget(PageControlMain);
    TabSheetTable->setObjectName(QStringLiteral("TabSheetTable"));
    TabSheetRequest = new QWidget(PageControlMain);
    TabSheetRequest->setObjectName(QStringLiteral("TabSheetRequest"));
    for (QWidget* page : {TabSheetGraph, TabSheetTable, TabSheetRequest}) PageControlMain->addWidget(page);
    buildGraphPage();
    buildTablePage();
    buildRequestPage();

    // The manager must exist before the settings are loaded, since loading also puts the saved
    // mode and limits into it.
    SWRoutingManager* manager = CreateRoutingManager();
    ApplySettings(LoadSettings(manager));
    std::error_code ec;
    std::filesystem::create_directory(RoutingArchiveFolder(), ec);
    // Comes after ApplySettings, the one receiver of the loaded values; earlier, m_settings would
    // still hold an empty folder.
    const VoduduResolution vodudu = ResolveVoduduFolder(m_settings.VoduduDir);
    m_voduduFolder = vodudu.folder;
    m_demoMode = vodudu.demo;
    g_dialog = this;
}

TSWRoutingDlg::~TSWRoutingDlg()
{
    // The test keeps the pointer of a newer window that has replaced this one.
    if (g_dialog == this) g_dialog = nullptr;
    // The views let go of the grids before the members go; a hide now is no operator's hide.
    m_destroying = true;
    hide();
    // The views are child widgets, deleted by the QWidget base after this class's members are
    // gone, so they would otherwise outlive the grids their models read.
    sgRouteSum->setModel(nullptr);
    sgRouteTab->FixedColumn()->setModel(nullptr);
    sgRouteTab->setModel(nullptr);
    // Removes the callback so that the graph cannot call into a half-destroyed window.
    if (weather::IWeatherGraph* g = GraphInterface()) g->OnMouseAction = nullptr;
    m_params.clear();
    DestroyRoutingManager();
    m_provider.reset();
}

std::filesystem::path TSWRoutingDlg::DemoAnswersFolder() const { return os::programFolder() / kRoutingDemoAnswers; }

bool TSWRoutingDlg::IsRequestPageActive() const { return PageControlMain->currentWidget() == TabSheetRequest; }
bool TSWRoutingDlg::IsGraphPageActive() const { return PageControlMain->currentWidget() == TabSheetGraph; }
bool TSWRoutingDlg::IsTablePageActive() const { return PageControlMain->currentWidget() == TabSheetTable; }

// The request page counts as not the graph, so a refresh from there leads to the tables.
void TSWRoutingDlg::refreshActivePage()
{
    if (IsGraphPageActive())
        ShowGraphPage();
    else
        ShowTablePage();
}

void TSWRoutingDlg::ShowRouteResult(int number)
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr) return;
    (void)m->SetCurrentRouteSlot(number);
    if (isVisible() && m->HasRouteData(number))
        refreshActivePage();
    else
        hide();
    // Read back from the manager because the answer of SetCurrentRouteSlot is dropped above.
    m_shownRoute = m->GetCurrentRouteNumber();
}

void TSWRoutingDlg::SwapRouteResults()
{
    SWRoutingManager* m = routingManager();
    if (m == nullptr) return;
    (void)m->SwapRouteSlots();
    // m_shownRoute stays as it was: the same slot number now shows the other route, so data is
    // tested after the swap.
    if (isVisible() && m->HasRouteData(m_shownRoute))
        refreshActivePage();
    else
        hide();
}

void TSWRoutingDlg::ShowInfoMessage(const std::string& line1, const std::string& line2, int seconds)
{
    if (m_host != nullptr && m_host->MainWindowExists()) m_host->ShowInfoPanel(line1, line2, seconds);
}

void TSWRoutingDlg::FormShow()
{
    if (m_host == nullptr) return;
    if (m_host->WeatherWindowVisible()) m_host->CloseWeatherWindow();
    m_host->SetRoutingButtonDown(true);
}

// Both marks are taken off before the redraw is requested. The settings are saved even when there
// is no host.
void TSWRoutingDlg::FormHide()
{
    if (m_host != nullptr) {
        m_host->SetRoutingMark(1, false, {});
        m_host->SetRoutingMark(2, false, {});
        m_host->RequestChartRedraw();
        m_host->SetRoutingButtonDown(false);
    }
    (void)SaveSettings(PageSettings(), routingManager());
}

void TSWRoutingDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The graph stands on the face colour of the moment (day, dusk or night), not on that of its set-up.
    if (weather::IWeatherGraph* g = GraphInterface()) {
        // The colour is packed with red in the lowest byte and a full top byte: red 240, green
        // 230, blue 140 give 0xFF8CE6F0.
        const QColor face = palette().color(QPalette::Button);
        (void)g->set_GraphProperty(weather::kGraphBackColour,
                                   com::Variant::fromUInt32(0xFF000000u | (std::uint32_t(face.blue()) << 16) | (std::uint32_t(face.green()) << 8) |
                                                            std::uint32_t(face.red())));
    }
    // Spontaneous events come from the window system, such as a restore after minimising, and do
    // not count as opening the window.
    if (!event->spontaneous()) FormShow();
}

void TSWRoutingDlg::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising therefore neither saves the settings nor removes the chart marks.
    if (!event->spontaneous() && !m_destroying) FormHide();
}

void TSWRoutingDlg::closeEvent(QCloseEvent* event)
{
    // Refusing the close keeps the window and its manager alive; the hide that follows does the
    // usual FormHide work.
    event->ignore();
    hide();
}

void TSWRoutingDlg::sizeForResultPage()
{
    // Must run before the page is switched, as it asks whether the request page is still active.
    // From there 430 shrinks to 332; between result pages a height of 500 stays and 200 grows to
    // 332.
    if (height() < kRoutingPageHeight || IsRequestPageActive()) resize(width(), kRoutingPageHeight);
}

}  // namespace orveld
