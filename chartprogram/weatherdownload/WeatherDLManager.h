// WeatherDLManager: the one weather download manager of quarn3. It drives the data-centre control
// (IDCAMControl) to order the subscription and forecasts, follows the request in progress (also across a
// restart, through "DCAM/Stored_SubReq.xml" and "DCAM/Stored_Req.xml"), has the control store the reply
// in the weather folder and describes every received forecast in "winfo/*.winfo"; it keeps the transport
// configuration and the lists of described files, and deletes them on request.
//
// Results are COM-style codes: 0 success, 1 nothing to do, 21 not ready (not initialised or no control),
// 170 busy (a request is in progress), negative failures with LastError set. Deletions act only inside the
// weather folder and remove a link, not its target.
//
// Thread safety: main thread only; the control raises its events on the main thread.
//
// Example:
//   WeatherDLManager dl([] { return dcam::CreateDCAMControl(); });
//   dl.SoftwareName = "Orveld";
//   dl.SoftwareVersion = "4.7.0.11";
//   dl.Init();
//   bool pending = true;
//   dl.TimerMethod(pending);   // from the weather window's 500 ms timer while RequestActive
#pragma once

#include "chartprogram/weatherdownload/WeatherDLConfig.h"
#include "chartprogram/weatherdownload/WeatherFileInfo.h"
#include "chartprogram/weatherdownload/WeatherRequests.h"
#include "chartprogram/weatherdownload/WeatherSubscription.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/dcam/IDCAMControl.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

// Result codes of the manager besides the COM ones.
inline constexpr std::int32_t kWeatherNotReady = 21;   // ERROR_NOT_READY
inline constexpr std::int32_t kWeatherBusy = 170;      // ERROR_BUSY
// The control could not be created (REGDB_E_CLASSNOTREG).
inline constexpr com::HRESULT kControlNotAvailable = static_cast<com::HRESULT>(0x80040154u);

// What the manager's events need of the weather window: its request folder, and the notice that the
// control saved a request file (by hand transport).
class WeatherDownloadWindow {
public:
    virtual ~WeatherDownloadWindow() = default;
    [[nodiscard]] virtual std::string RequestFolder() const = 0;
    virtual void RequestFileSaved(const std::string& fileName, const std::string& folder) = 0;
};

// One data file of a reply in the weather folder (below ChartEngineVersion 500), named
// "yyyy-mm-dd_hh-nn-ss_<product>.prognosis.grb" or ".cyclones.xml".
struct WeatherDataFile {
    std::string Path;
    double FileTime = 0;       // last written, OLE date
    std::string Product;       // the name from its 21st character on
    std::string BaseName;      // the name without ".prognosis.grb" and ".cyclones.xml"
    double StampTime = -1.0;   // the name's time stamp; -1.0 when unreadable
};

class WeatherDLManager {
public:
    using ControlFactory = std::function<com::ComPtr<dcam::IDCAMControl>()>;

    // The control's events, in call order of their arguments.
    class DCAMControlEventsSink final : public dcam::IDCAMControlEvents {
    public:
        explicit DCAMControlEventsSink(WeatherDLManager* owner) : m_owner(owner) {}
        com::HRESULT InvokeEvent(std::int32_t dispId, std::vector<com::Variant>& args) override;

    private:
        friend class WeatherDLManager;
        WeatherDLManager* m_owner;
        com::ComPtr<dcam::IDCAMControl> m_control;
        std::uint32_t m_cookie = 0;
    };

    explicit WeatherDLManager(ControlFactory factory);
    ~WeatherDLManager();
    WeatherDLManager(const WeatherDLManager&) = delete;
    WeatherDLManager& operator=(const WeatherDLManager&) = delete;

    std::int32_t Init();
    void Shutdown();
    std::int32_t LoadInfoFiles();

    std::int32_t RequestSubscription();
    std::int32_t RequestData(const WeatherRequest& request);
    std::int32_t ContinueRequest();
    std::int32_t CancelRequest();
    std::int32_t LoadReplyFiles(const std::string& path);
    std::int32_t TimerMethod(bool& stillPending);
    std::int32_t SetConfig();

    std::int32_t CreateInfoFromRequest42();
    std::int32_t CreateInfoFromRequest45();
    std::int32_t CreateInfoFromRequest50();

    std::int32_t DeleteWeatherFile(unsigned& index);
    std::int32_t DeleteOldWeatherFiles(double& days, std::int32_t& count);
    // 0, the system's error number of a failed deletion, or -1 after an exception.
    std::int32_t RemoveFolderFiles(const std::filesystem::path& folder, bool subfolders);

    // Event handlers (called by the sink).
    com::HRESULT OnRequestFilePath(std::string& path);
    com::HRESULT OnSendFolder(std::string& folder);
    com::HRESULT OnReceiveFolder(std::string& folder);
    com::HRESULT OnRequestFileSaved(const std::string& path);

    WeatherDLConfig Config;
    WeatherSub Subscription;
    WeatherSubRequest SubRequest;
    bool SubRequestActive = false;
    WeatherRequest Response;
    bool RequestActive = false;
    WeatherRequest Request;
    com::ComPtr<dcam::IDCAMControl> Control;
    std::string SoftwareName = "Pradu DCAMTest";
    std::string SoftwareVersion = "1.0";
    std::filesystem::path WeatherPath;
    std::string LastError;
    std::vector<WeatherFileInfo> WeatherFiles;
    std::vector<WeatherFileInfo> NewWeatherFiles;
    bool Initialized = false;
    std::unique_ptr<DCAMControlEventsSink> EventsSink;

    // The weather window (null while there is none) and the path of the data the weather overlay has
    // loaded (nullopt while there is no overlay manager); set by the main window's wiring.
    WeatherDownloadWindow* Window = nullptr;
    std::function<std::optional<std::string>()> LoadedOverlayPath;

private:
    bool ready() const { return Initialized && Control; }
    std::int32_t fail(std::int32_t code);
    void disconnectSink();
    std::int32_t startRequest();
    std::int32_t sendRequest(bool subscription, const std::function<bool(std::string&)>& build);
    // The weather folder's data files that no description names yet.
    [[nodiscard]] std::vector<WeatherDataFile> dataFiles() const;
    std::string fromControl(const std::u16string& text) const;
    bool insideWeather(const std::filesystem::path& p) const;
    bool removeFile(const std::filesystem::path& p) const;
    std::filesystem::path infoFileOf(const std::string& fileName) const;
    bool isLoadedInOverlay(const std::string& fileName) const;
    void describe(WeatherFileInfo& info, const WeatherRequestProduct& p, const WeatherSub_Product& s) const;
    bool saveInfo(const WeatherFileInfo& info, const std::string& baseName);

    ControlFactory m_factory;
};

// The program's one manager, held by the main window (null while there is none).
[[nodiscard]] WeatherDLManager* TheWeatherDLManager();
void SetTheWeatherDLManager(WeatherDLManager* manager);

}  // namespace orveld
