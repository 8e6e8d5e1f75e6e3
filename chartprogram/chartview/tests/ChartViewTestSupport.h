// Shared helpers of the chart-view tests: chart databases made once per test program from the real test
// cells, a temporary program folder with the engine and chosen databases registered, a fake chart window,
// the owner-callback and notification captures, and the reset of every program-wide state the chart code
// keeps.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

namespace orveld::chartviewtest {

// Database name -> folder holding it. TestBase: AA500003 and GB5X01NW; World: AA400001; Professional+:
// AA500002; (S63-GB): AA500001; JeppesenPRIMAR: AA400003.
const std::map<std::string, std::filesystem::path>& testDatabaseFolders();
std::filesystem::path testCell(const std::string& relativeToEnc);

// A program folder with the engine registered and the given databases installed (the first is current).
class ChartHome {
public:
    explicit ChartHome(const std::vector<std::string>& databases = {"TestBase"}, bool registerEngine = true);
    ~ChartHome();
    [[nodiscard]] os::Registry& registry() const { return os::Registry::machine(); }
    [[nodiscard]] const std::filesystem::path& path() const { return m_home.path(); }
    void writeFile(std::string_view relative, std::string_view bytes) const { m_home.writeFile(relative, bytes); }

private:
    testing::TempProgramFolder m_home;
};

class FakeWindow : public ChartWindow {
public:
    explicit FakeWindow(QSize client = {1920, 1080}, QSize screen = {1920, 1080}) : size(client), screen(screen) {}
    QSize ClientSize() const override { return size; }
    QSize ScreenSize() const override { return screen; }
    bool IsVisibleAt(QPoint) const override { return true; }
    QSize size;
    QSize screen;
};

// Lines of the owner callback (kind 0) and progress texts (kind 1).
struct OwnerCapture {
    static std::vector<std::string> lines;
    static std::vector<std::string> progress;
    static std::int32_t callback(std::int32_t kind, std::int32_t level, std::int32_t, std::int32_t, const char* text);
    static void clear();
};
// Notifications of views: (view id, code, value, text).
struct NotifyCapture {
    struct Entry {
        std::int32_t viewId;
        std::int32_t code;
        std::int32_t value;
        std::string text;
    };
    static std::vector<Entry> entries;
    static std::int32_t callback(std::int32_t code, std::int32_t value, MapView* view, std::int32_t, const char* text);
    static std::vector<std::string> logTexts();
};

// Everything program-wide the chart code keeps, back to its start.
void resetChartState();

// Lines of `all` that contain `fragment`.
std::vector<std::string> linesWith(const std::vector<std::string>& all, const std::string& fragment);

}  // namespace orveld::chartviewtest
