// A whole program's windows for a test: a temporary program folder with a configured ship, the test charts,
// twelve serial ports that do not exist, every window of the creation table made as the entry makes them,
// message boxes answered OK and kept, and the program-wide state reset before and after. A test class adds
// the resets of its own subsystem in resetSubsystemState().
#pragma once

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/Splash.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orveld::mainwindowtest {

class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        resetUserDataStateForTesting();
        resetSubsystemState();
        targetTable().InitSlots();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
        home.writeFile("Mirrow.ini", kConfiguredShip);
        FormRegistry forms;
        RegisterProgramForms(forms);
        for (std::string_view name : forms.creationOrder()) windows[std::string(name)] = forms.factory(name)();
        form = static_cast<TForm1*>(windows["TForm1"].get());
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        // The other windows before the main window (the reverse of their creation).
        for (auto& [name, w] : windows)
            if (name != "TForm1") w.reset();
        windows.clear();
        serial::clearDevicePaths();
        DestroySplash();
        resetProgramState();
        resetUserDataStateForTesting();
        resetSubsystemState();
        std::filesystem::current_path(m_cwd);
    }
    // The program-wide state of the subsystem under test, reset before and after each test.
    virtual void resetSubsystemState() {}
    // Imports the route "Fjord" of the given points ("5930.000,N,01030.000,E" each) into the empty route
    // buffer and loads it as the 100 ms tick does (the form started); the buffer, null when that failed.
    R_typ* importRoute(const std::vector<std::string>& points) {
        std::string lst = "$PZQNR,0,0,Fjord\r\n";
        for (const std::string& p : points) lst += "$PZQNP,9," + p + ",0,0,0,0,L,N,0\r\n";
        home.writeFile("Data/fjord.lst", lst);
        userDataState().paths.targetPath = (home.path() / "Data" / "fjord.lst").string();
        if (!userObjects().BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true))
            return nullptr;
        R_typ& route = *EditedRoute();
        if (route.id == 0) return nullptr;
        route.reload = 1;
        route.state = 1;
        form->iTimers1Timer1();
        return route.count == static_cast<int>(points.size()) ? &route : nullptr;
    }

    testing::TempProgramFolder home;
    testing::FakeClock clock{os::SystemTime{2026, 1, 5, 2, 10, 0, 0, 0}};
    std::vector<os::MessageBoxRequest> boxes;
    std::map<std::string, std::unique_ptr<QWidget>> windows;
    TForm1* form = nullptr;

private:
    std::filesystem::path m_cwd;
};

}  // namespace orveld::mainwindowtest
