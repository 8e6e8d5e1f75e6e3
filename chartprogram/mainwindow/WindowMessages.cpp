/*
 * Handles two kinds of system message and the input filter of the main program. Copied data is
 * checked for id and size, then passed to the handlers registered in planningLinks(), with the
 * outcome counted in one shared counter object. A newly arrived volume has its drive put into the
 * last used load paths, and the chart loader's monitor starts if either result is a folder.
 * DriveWatcher finds new volumes by comparing successive lists instead of waiting for a message.
 */
#include "chartprogram/mainwindow/WindowMessages.h"

#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/os/MountedVolumes.h"
#include "platform/os/Paths.h"

#include <QtCore/QEvent>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace orveld {

WindowMessageCounters& windowMessageCounters() {
    static WindowMessageCounters c;
    return c;
}

// Assigns into the same static object, so references already held stay valid and see the zeros.
void resetWindowMessagesForTesting() { windowMessageCounters() = WindowMessageCounters{}; }

bool CopyDataAccepted(std::uint32_t id, std::size_t size) {
    // The upper limit comes first so that it holds for both ids; an unknown id is refused at any
    // size.
    if (size > kMaxCopyDataBytes) return false;
    if (id == kPlanningCopyDataId) return size >= 1;
    if (id == kSyncCopyDataId) return size >= kSyncCopyDataMinBytes;
    return false;
}

void WMCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) {
    WindowMessageCounters& c = windowMessageCounters();
    if (!CopyDataAccepted(id, bytes.size())) {
        ++c.copyDataRefused;
        return;
    }
    // Both handlers get each accepted message with its id, yet it counts once. With neither
    // registered, neither counter moves.
    bool given = false;
    PlanningLinks& links = planningLinks();
    if (links.planning) {
        (void)links.planning->HandleCopyData(id, bytes, from);
        given = true;
    }
    if (links.sync) {
        (void)links.sync->HandleCopyData(id, bytes, from);
        given = true;
    }
    if (given) ++c.copyDataHandled;
}

namespace {

bool isLetterDrive(const std::string& s) {
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// root contains path: equal, or path continues with a separator after it.
bool underRoot(const std::string& path, const std::string& root) {
    if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
    // The separator test keeps "/media/usb" from matching "/media/usb2/charts".
    return path.size() == root.size() || path[root.size()] == '/' || root.back() == '/';
}

}  // namespace

std::string DrivePart(const std::string& path, const std::vector<std::string>& mountRoots) {
    if (isLetterDrive(path)) return path.substr(0, 2);
    if (path.empty() || path.front() != '/') return {};
    // The longest matching root wins: with "/media" and "/media/usb" mounted, "/media/usb/charts"
    // gives "/media/usb". The root "/" is skipped because it contains every absolute path, so a
    // path under no other root has no drive part.
    std::string best;
    for (const std::string& root : mountRoots)
        if (root != "/" && root.size() > best.size() && underRoot(path, root)) best = root;
    return best;
}

std::optional<std::string> DriveOfUnitMask(std::uint32_t unitMask) {
    // The lowest set bit decides: mask 0x18 has bits 3 and 4 and gives "D:". Bits above 25 name no
    // letter and are ignored.
    for (int bit = 0; bit < 26; ++bit)
        if (unitMask & (1u << bit)) return std::string(1, static_cast<char>('A' + bit)) + ":";
    return std::nullopt;
}

std::string RebaseLoadPath(const std::string& path, const std::string& newDrive,
                           const std::vector<std::string>& mountRoots) {
    const std::string drive = DrivePart(path, mountRoots);
    if (drive.empty() || newDrive.empty()) return path;
    if (isLetterDrive(drive)) {
        std::string out;
        std::size_t from = 0;
        // Replaces each occurrence, so "D:/a;D:/b" moved to "E:" becomes "E:/a;E:/b". The search
        // resumes behind the match in the original path, so inserted text is not searched again.
        for (std::size_t at; (at = path.find(drive, from)) != std::string::npos; from = at + drive.size())
            out.append(path, from, at - from).append(newDrive);
        out.append(path, from, std::string::npos);
        return out;
    }
    return newDrive + path.substr(drive.size());
}

namespace {

bool namesFolder(const std::string& path) {
    if (path.empty()) return false;
    // With the error code overload, a volume that cannot be read counts as no folder instead of
    // throwing.
    std::error_code ec;
    const std::filesystem::path real = isLetterDrive(path) ? os::mapPath(path) : std::filesystem::path(path);
    return std::filesystem::is_directory(real, ec);
}

}  // namespace

LoadPaths WMDeviceArrival(const std::string& newDrive, const std::vector<std::string>& mountRoots) {
    const MainSettings& m = mainSettings();
    // Works on copies: the stored settings keep their old paths, and an empty drive returns them
    // unchanged.
    LoadPaths p{m.latest_chart_load_path, m.latest_aio_load_path, false};
    if (newDrive.empty()) return p;
    p.chart = RebaseLoadPath(p.chart, newDrive, mountRoots);
    p.aio = RebaseLoadPath(p.aio, newDrive, mountRoots);
    ChartLoaderWindow* loader = planningLinks().chartLoader;
    // One existing folder is enough to start, but both paths are handed over, so the other may
    // name nothing.
    if (loader && (namesFolder(p.chart) || namesFolder(p.aio))) {
        loader->StartUpdateMonitor(p.chart, p.aio);
        p.monitorStarted = true;
    }
    return p;
}

int WMDeviceChange(std::uint32_t wParam, std::uint32_t deviceType, std::uint32_t unitMask) {
    constexpr std::uint32_t kDeviceArrival = 0x8000;
    constexpr std::uint32_t kVolume = 2;
    if (wParam == kDeviceArrival && deviceType == kVolume)
        if (const std::optional<std::string> drive = DriveOfUnitMask(unitMask)) (void)WMDeviceArrival(*drive);
    return 1;
}

std::vector<std::string> MountedVolumeRoots() {
    std::vector<std::string> roots;
    for (const os::MountedVolume& v : os::mountedVolumes()) roots.push_back(v.root.string());
    return roots;
}

DriveWatcher::DriveWatcher(std::function<std::vector<std::string>()> list) : m_list(std::move(list)) {
    // Volumes present at construction form the baseline, so the first Poll does not report them as
    // new.
    if (m_list) m_known = m_list();
    std::sort(m_known.begin(), m_known.end());
    m_before = m_known;
}

std::vector<std::string> DriveWatcher::Poll() {
    std::vector<std::string> now = m_list ? m_list() : std::vector<std::string>{};
    std::sort(now.begin(), now.end());
    // set_difference needs both lists sorted and counts repeats: without unique, a root listed
    // twice but known once would be reported as added.
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), m_known.begin(), m_known.end(), std::back_inserter(added));
    m_before = m_known;
    // Replacing the list also forgets removed volumes, so one plugged in again is reported again.
    // Known A, B and now B, C returns only C.
    m_known = std::move(now);
    return added;
}

ApplicationMessageFilter::ApplicationMessageFilter(std::function<bool()> videoSwitched, std::function<void()> restore,
                                                   QObject* parent)
    : QObject(parent), m_videoSwitched(std::move(videoSwitched)), m_restore(std::move(restore)) {}

bool ApplicationMessageFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) && m_videoSwitched && m_videoSwitched()) {
        if (m_restore) m_restore();
        // Consumes the press, so the click that restores the display does not also operate what
        // lies under the cursor.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orveld
