// NydraManager: the link with the outside route-planning application RidEzevuzu on the same computer.
// It finds RidEzevuzu's program and route library, brings its window to the front or starts it, mirrors
// the stored routes into the route library as route files (one JSON route document a file, "*.route"),
// takes back the files RidEzevuzu changed or created, and exchanges the captions of the active routes
// (monitored and alternative) with RidEzevuzu by copy-data message 100.
//
// Route documents ("Davodo Route Format", version 1): a basic form (what is written into the library)
// and a full form (built in memory as the source of the merge that carries the program's own route
// attributes through RidEzevuzu). Texts are 8-bit (Windows-1252) bytes.
//
// Locations: the program is the Mirrow.ini key [Options] ridezevuzu_program (default
// kDefaultRidEzevuzuProgram); it is present when that file exists. Only then is the route library
// kDefaultRouteLibrary, kept when that folder exists; the settings' ridezevuzu_route_folder replaces it
// at start-up (SetRouteLibrary). RidEzevuzu's window is the registered window whose class contains
// "ridezevuzu.exe" and whose title contains "RidEzevuzu" (os::WindowDirectory::findMatching).
//
// Safety beyond the link's first design (each noted where it is done):
//   - message 100 is taken only from the discovered RidEzevuzu window, proven as its sender;
//   - the import deletes only stored routes whose files the last export wrote (the set is kept in
//     "ridezevuzu_export.lst" in the program folder), and nothing when the library is empty or cannot be
//     read; the export deletes only files of that set (a file RidEzevuzu created waits for the import);
//   - a replaced route is stored before the old one is deleted, in one database transaction: a failed
//     store keeps the old route;
//   - route files are written to a temporary file and renamed; a failed write is a failure.
//
// Failures: operations return false and leave a text in the last error (TakeLastError takes and clears
// it); an exception inside an operation is caught there and counts as a failure.
//
// Thread safety: main thread only.
//
// Example:
//   NydraManager link(host);
//   if (link.present() && !link.ExportRoutesToRidEzevuzu()) ShowError(link.TakeLastError());
#pragma once

#include "chartprogram/common/PlanningLinks.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/os/WindowDirectory.h"

#include <json/value.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orveld {

inline constexpr const char* kDefaultRidEzevuzuProgram = "/opt/davodo/ridezevuzu/bin/ridezevuzu";
inline constexpr const char* kDefaultRouteLibrary = "/var/lib/davodo/ridezevuzu/routes_database";
inline constexpr const char* kExportListFile = "ridezevuzu_export.lst";
inline constexpr const char* kRidEzevuzuClassPart = "ridezevuzu.exe";
inline constexpr const char* kRidEzevuzuTitlePart = "RidEzevuzu";
inline constexpr std::uint32_t kActiveRoutesMessageId = 100;
// A stored route is newer than its file (and a file newer than its route) from this many seconds on.
inline constexpr std::int64_t kNewerSeconds = 5;
inline constexpr int kMaxDocumentWaypoints = 500;

// One route exchange entry.
struct Nydra_RouteInfo {
    std::int64_t time = 0;        // the route's time or the file's modification time (seconds since 1970)
    std::uint32_t id = 0;         // 0 for a file that belongs to no stored route
    std::string fileName;         // without folder
};

// What the link needs of the main window.
class NydraHost {
public:
    virtual ~NydraHost() = default;
    // The object database's interface object exists.
    [[nodiscard]] virtual bool DatabaseReady() const = 0;
    // The main window exists; its registered window is the sender of the link's messages.
    [[nodiscard]] virtual bool MainWindowExists() const = 0;
    [[nodiscard]] virtual os::WindowName MainWindowName() const = 0;
    [[nodiscard]] virtual std::uint32_t MonitoredRouteId() const = 0;
    [[nodiscard]] virtual std::uint32_t AlternativeRouteId() const = 0;
    // The route import's end: activates the routes of the two captions and shows the first's extent.
    virtual void CloseRouteEditing(const std::string& firstCaption, const std::string& secondCaption,
                                   GeoPoint maxCorner, GeoPoint minCorner) = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption, bool systemModal) = 0;
    // Starts the program detached (maximised where the desktop allows); false when it could not start.
    virtual bool StartProgram(const std::string& path) = 0;
};

class NydraManager final : public PlanningStationLink {
public:
    // Locates RidEzevuzu (the Mirrow.ini of the program folder names the program).
    explicit NydraManager(NydraHost& host);
    ~NydraManager() override;

    // ---- PlanningStationLink ----------------------------------------------------------------------------
    // The link works only while RidEzevuzu is installed.
    [[nodiscard]] bool Initialised() const override { return m_present; }
    bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) override;
    bool ExportRoutesToRidEzevuzu() override;
    bool SwitchToRidEzevuzu() override;
    [[nodiscard]] std::string TakeLastError() override;
    bool GetRouteCaption(std::uint32_t routeId, std::string& caption) override;
    [[nodiscard]] bool Present() const override { return m_present; }
    [[nodiscard]] std::string RouteLibrary() const override { return m_routeLibrary; }
    void SetRouteLibrary(const std::string& folder) override { m_routeLibrary = folder; }

    // ---- locating and the window ----------------------------------------------------------------------
    void LocateRidEzevuzu();
    bool FindRidEzevuzuWindow();
    [[nodiscard]] const std::string& programPath() const { return m_programPath; }
    [[nodiscard]] bool windowFound() const { return m_windowFound; }
    [[nodiscard]] const os::WindowName& window() const { return m_window; }
    // The start countdown: 1 after a start by the link, counted down by the main window's second.
    [[nodiscard]] int startCountdown() const { return m_startCountdown; }
    // The main window's one-second step: while the countdown runs and RidEzevuzu's window is found, it
    // goes down by one and at 0 the active routes are sent.
    void Tick();

    // ---- route files ------------------------------------------------------------------------------------
    bool ValidateRouteJson(const Json::Value& document);
    bool LoadRouteFile(const std::string& path, Json::Value& document);
    // fileTime: the file's modification time to set (seconds since 1970), none to leave it.
    bool WriteRouteFile(const Json::Value& document, const std::string& path, std::optional<std::int64_t> fileTime);
    static void FormatRouteCaption(std::uint32_t routeId, const std::string& name, std::string& caption);
    [[nodiscard]] static std::string StripRouteId(const std::string& caption);
    [[nodiscard]] static std::string MakeRouteFileName(const std::string& caption);
    bool GetRouteFilePath(std::uint32_t routeId, const std::string& name, std::string& path, bool withFolder);
    bool GetRouteFilePathFromJson(const Json::Value& document, std::string& path, bool withFolder);

    // ---- conversion -----------------------------------------------------------------------------------
    bool RouteToJson(std::uint32_t routeId, Json::Value& document, bool full);
    // fileTime: the time of the route and its points (seconds since 1970).
    bool StoreRouteFromJson(const Json::Value& document, std::uint32_t routeId, std::int64_t fileTime, GeoPoint& minCorner,
                            GeoPoint& maxCorner);
    bool ComputeStandardValues(Json::Value& document);
    bool MergeLocalAttributes(Json::Value& target, const Json::Value& source);
    bool GetStoredRouteExtent(std::uint32_t routeId, GeoPoint& minCorner, GeoPoint& maxCorner);

    // ---- exchange ---------------------------------------------------------------------------------------
    bool WriteRouteToRidEzevuzu(std::uint32_t routeId, std::optional<std::int64_t> fileTime);
    bool ImportRoutesFromRidEzevuzu(std::string& firstCaption, std::string& secondCaption);
    bool ImportRouteFile(const std::string& path, std::uint32_t& routeId, std::int64_t fileTime, std::string& routeName,
                         std::string& caption, GeoPoint& minCorner, GeoPoint& maxCorner);
    void SendActiveRoutes();
    // Reads an active-route message: the two captions (empty when not given) and the text to show ("" none);
    // false when the message is not one at all (the import does not run).
    static bool ReadActiveRoutesMessage(std::string_view bytes, std::string& first, std::string& second, std::string& text);
    // The text of the last outgoing message.
    [[nodiscard]] const std::string& sendBuffer() const { return m_sendBuffer; }

    // The files the last export wrote or found in step (kept in the program folder).
    [[nodiscard]] std::set<std::string> ExportedFiles() const;

private:
    bool routeToJson(std::uint32_t routeId, Json::Value& document, bool full);
    bool storeRouteFromJson(const Json::Value& document, std::uint32_t routeId, std::int64_t time, GeoPoint& minCorner,
                            GeoPoint& maxCorner);
    bool computeStandardValues(Json::Value& document);
    bool mergeLocalAttributes(Json::Value& target, const Json::Value& source);
    bool importRouteFile(const std::string& path, std::uint32_t& routeId, std::int64_t time, std::string& routeName,
                         std::string& caption, GeoPoint& minCorner, GeoPoint& maxCorner);
    bool libraryReady();
    bool fail(const std::string& text);
    // Stores the document as a route under a new id; for a replaced route the old one is deleted in the
    // same database transaction, after the new one stood.
    bool storeReplacing(const Json::Value& document, std::uint32_t oldId, std::uint32_t& newId, std::int64_t fileTime,
                        GeoPoint& minCorner, GeoPoint& maxCorner);
    void writeExportedFiles(const std::set<std::string>& names);

    NydraHost& m_host;
    bool m_present = false;
    bool m_windowFound = false;
    std::string m_programPath;
    std::string m_routeLibrary;
    os::WindowName m_window;
    std::string m_lastError;
    std::string m_sendBuffer;
    int m_startCountdown = 0;
};

}  // namespace orveld
