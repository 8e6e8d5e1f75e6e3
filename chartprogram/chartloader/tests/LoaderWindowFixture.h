// The set-up the loader window's tests share: a program folder with the chart engine installed, the
// S-63 bases file and the log folder; message boxes recorded and answered with `answer`; fresh main
// settings; pictures of a window for the record. The end takes back every program-wide hook and flag the window or a test may have set.
#pragma once

#include "chartprogram/S63Loader/tests/ImportTestSupport.h"
#include "chartprogram/chartloader/ChartLoadThread.h"
#include "chartprogram/chartloader/TCIMainWin.h"
#include "chartprogram/common/LoaderProgress.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/os/MessageBox.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

namespace orveld::loadertest {

// Pictures of the window for the record when ORVELD_SCREENSHOT_DIR names a folder (run under Xvfb).
inline const char* shotFolder() {
    const char* dir = std::getenv("ORVELD_SCREENSHOT_DIR");
    return dir != nullptr && *dir != '\0' ? dir : nullptr;
}
inline void saveShot(QWidget& w, const char* name) {
    if (shotFolder() == nullptr) return;
    w.repaint();
    QApplication::processEvents();
    (void)w.grab().save(QString::fromStdString((std::filesystem::path(shotFolder()) / name).string()));
}

class LoaderWindowFixture : public ::testing::Test {
protected:
    importtest::EngineHome engine;
    std::vector<os::MessageBoxRequest> boxes;
    os::MessageResult answer = os::MessageResult::Yes;

    void SetUp() override {
        engine.home.writeFile("S63SYS/bases.dat", "");
        std::filesystem::create_directories(engine.home.path() / "Log");
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        mainSettings() = MainSettings{};
    }
    void TearDown() override {
        SetCellLoadHookForTesting(nullptr);   // the windows, and so their loads, have ended by now
        os::setMessageBoxHandler(nullptr);
        TCIMainWin::SetSencSourceQueriesFactory(nullptr);
        SencChartMode = false;
        ResetLoaderFlags();
    }
    [[nodiscard]] std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
};

}  // namespace orveld::loadertest
