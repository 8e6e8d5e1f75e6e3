// WindowMessages: what reaches the main window from outside its own controls.
//   Copy data    messages another program of the same user sends through the window directory (the
//                planning station id 100, the chart synchronizer id 277): sizes are checked here, then
//                each installed link looks at the message (planningLinks()). The window directory has
//                already dropped senders of another user.
//   New drives   a volume that appears: the chart and information-overlay load paths are rebased onto it
//                and the chart loader watches them for chart media. A path names its drive as "E:" or,
//                on Linux, as the root of the mounted volume it lies on ("/media/mate/STICK"); new
//                volumes are found by comparing the mounted volume list (DriveWatcher, QStorageInfo in
//                the program, a fake list in tests).
//   Clicks       while the display monitor shows another video input, a mouse press anywhere in the
//                program only switches the monitor back (ApplicationMessageFilter).
// Ctrl+PrintScreen is the program's one application shortcut (ScreenshotHotKey); nothing here adds another.
//
// Thread safety: main thread only. Ownership: the counters are one program-wide record
// (windowMessageCounters(), reset by resetWindowMessagesForTesting()).
//
// Example:
//   WMCopyData(100, bytes);                          // to the planning-station link when it exists
//   DriveWatcher drives(MountedVolumeRoots);
//   for (const std::string& root : drives.Poll()) (void)WMDeviceArrival(root, drives.Known());
#pragma once

#include "platform/os/WindowDirectory.h"

#include <QtCore/QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

inline constexpr std::uint32_t kPlanningCopyDataId = 100;
inline constexpr std::uint32_t kSyncCopyDataId = 277;
inline constexpr std::size_t kSyncCopyDataMinBytes = 15;
// Neither link sends more than a few route captions or a short command; anything larger is refused.
inline constexpr std::size_t kMaxCopyDataBytes = 64 * 1024;

struct WindowMessageCounters {
    int copyDataRefused = 0;   // wrong id or size
    int copyDataHandled = 0;   // given to at least one link
};
[[nodiscard]] WindowMessageCounters& windowMessageCounters();
void resetWindowMessagesForTesting();

// True when a message of that id and size may go to the links: id 100 with 1 .. kMaxCopyDataBytes bytes,
// id 277 with kSyncCopyDataMinBytes .. kMaxCopyDataBytes.
[[nodiscard]] bool CopyDataAccepted(std::uint32_t id, std::size_t size);
// The main window's copy-data handling: the planning-station link first, then the synchronizer link,
// each when it exists, with the sender as the window directory proved it (each link takes its message
// only from its own peer). Refused messages are counted and go nowhere.
void WMCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from = {});

// The drive part of a load path: "E:" for "E:\charts", the root of the mounted volume the path lies on
// (the longest of mountRoots that contains it, never "/"), else "" (a network or relative path, or one on
// the system volume): such paths are not rebased.
[[nodiscard]] std::string DrivePart(const std::string& path, const std::vector<std::string>& mountRoots = {});
// The drive text of the lowest set bit of a volume unit mask ("E:" for 0x30); nothing for 0.
[[nodiscard]] std::optional<std::string> DriveOfUnitMask(std::uint32_t unitMask);
// The path with its drive part replaced by newDrive: every occurrence of a letter drive (case-sensitive),
// the leading mount root of a mounted-volume path. Unchanged without a drive part.
[[nodiscard]] std::string RebaseLoadPath(const std::string& path, const std::string& newDrive,
                                         const std::vector<std::string>& mountRoots = {});

struct LoadPaths {
    std::string chart;   // latest_chart_load_path
    std::string aio;     // latest_aio_load_path
    bool monitorStarted = false;
};
// A new drive (a letter "F:" or a mount root): the two load paths rebased onto it (copies; the settings
// keep theirs), and the chart loader's update monitor started on them when the loader exists and one of
// them names an existing folder. mountRoots are the volumes known before the new one.
LoadPaths WMDeviceArrival(const std::string& newDrive, const std::vector<std::string>& mountRoots = {});
// WM_DEVICECHANGE: wParam 0x8000 arrival of device type 2 (a volume) with its unit mask; the rest is
// ignored. Always 1, the message's result.
int WMDeviceChange(std::uint32_t wParam, std::uint32_t deviceType, std::uint32_t unitMask);

// The mounted volumes' roots (QStorageInfo, valid and ready ones).
[[nodiscard]] std::vector<std::string> MountedVolumeRoots();

// Remembers the volume list and reports the roots that appeared since the last poll (sorted).
class DriveWatcher {
public:
    explicit DriveWatcher(std::function<std::vector<std::string>()> list);
    [[nodiscard]] std::vector<std::string> Poll();
    // The roots known before the last poll's new ones.
    [[nodiscard]] const std::vector<std::string>& Known() const { return m_before; }

private:
    std::function<std::vector<std::string>()> m_list;
    std::vector<std::string> m_known;
    std::vector<std::string> m_before;
};

// The application's message hook: while VideoSwitched() answers true, a mouse button press anywhere
// calls Restore() and is eaten, so the click has no other effect.
class ApplicationMessageFilter : public QObject {
    Q_OBJECT
public:
    ApplicationMessageFilter(std::function<bool()> videoSwitched, std::function<void()> restore,
                             QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_videoSwitched;
    std::function<void()> m_restore;
};

}  // namespace orveld
