// The neighbours that the one-time initialisation and the shutdown of the chart program call: the
// chart loader, the shared run-time tables, the object database, the bearing list, the chart
// presentation overrides, the system colours, route monitoring and the main window's few controls.
// The main window implements it and installs it with setSystemInitServices(); every method has a
// harmless default, so tests override only what they check.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   class MainWindowInit : public orveld::SystemInitServices { void closeSerialPorts() override; };
//   orveld::setSystemInitServices(&init);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orveld::os {
class IniFile;
}

namespace orveld {

// The object database's file names, built from the program folder.
struct DatabaseFileNames {
    std::filesystem::path id;        // Data_A/id
    std::filesystem::path point;     // Data_A/point
    std::filesystem::path info;      // Data_A/info
    std::filesystem::path aisinfo;   // Replay/aisinfo
};

class SystemInitServices {
public:
    virtual ~SystemInitServices() = default;

    // Chart loader window's initialisation; may set FatalStop.
    virtual void chartLoaderInitialize() {}
    // Size of the primary screen in pixels.
    virtual int screenWidth() const { return 1280; }
    virtual int screenHeight() const { return 1024; }
    // The splash form's progress text ("Load libraries", "Init Db").
    virtual void showSplashInfo(const std::string& text) {}
    // Clears the shared program-wide tables and resets the own-ship, AIS and target tables to
    // "no data"; sets the named drawing colours.
    virtual void resetRuntimeTables() {}
    // Handle of the application window given to the optional libraries.
    virtual std::intptr_t applicationWindowHandle() const { return 0; }
    // Reads the system colours the day/dusk/night schemes restore.
    virtual void readSystemColours() {}
    // Opens the object database (it reports its own failures; fatal ones set FatalStop).
    virtual void openUserDatabase(const DatabaseFileNames& names) {}
    virtual void loadBearingList() {}
    // Chart engine version: 502 or more reads the presentation overrides.
    virtual int chartEngineVersion() const { return 0; }
    virtual void readClassOverrides(const os::IniFile& chartSettings) {}
    // The main window's draught label text.
    virtual void showDraught(const std::string& text) {}
    // Clears the five waypoint work records of route monitoring.
    virtual void clearWaypointWorkRecords() {}
    // The machine's addresses (dotted decimal, in the system's order) and the main window's own
    // address text.
    virtual std::vector<std::string> hostAddresses() const { return {}; }
    virtual void setOwnAddress(const std::string& address) {}

    // Shutdown
    virtual void closeSerialPorts() {}
    virtual void closeUserDatabase() {}
};

[[nodiscard]] SystemInitServices& systemInitServices();
void setSystemInitServices(SystemInitServices* services);

}  // namespace orveld
