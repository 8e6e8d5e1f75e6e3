/*
 * Takes routing answers out of the exchange folder, has them converted and imported, and offers
 * the resulting route to the operator. PollRoutingFolder moves a pair into the archive first and
 * works on the archived files from then on, so a failing pair is not met again at the next poll.
 * During the import the host is expected to report the stored route through SetImportedRoute; the
 * id and name kept there are what the question names and what ActivateImportedRoute later loads.
 * Late requests are told of only when the poll gets through its pairs without returning.
 */
#include "chartprogram/routing/RoutingReceiver.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/RoutingPending.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <vector>

namespace orveld {

namespace fs = std::filesystem;

namespace {

constexpr int kInfoSeconds = 60;
constexpr int kQuestionSeconds = 300;

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

// A file that is gone already counts as removed.
bool removeFile(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
    return !present(p);
}

}  // namespace

fs::path RoutingArchiveFolder() { return os::programFolder() / "Routing"; }

void RoutingReceiver::info(const std::string& line1) { m_host.ShowMessagePanel(line1, "", 0, kInfoSeconds, "", "OK"); }

bool RoutingReceiver::moveFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Another file system: copy, then remove the original.
    ec.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // A copy that broke off can leave part of the file at the target, which must not pass for
        // an archived one.
        removeFile(to);
        return false;
    }
    // If the original cannot be removed the copy is taken back, so that a failed move leaves the
    // file at its old place only.
    if (!removeFile(from)) {
        removeFile(to);
        return false;
    }
    return true;
}

void RoutingReceiver::setAside(const fs::path& archivedRequest, const fs::path& archivedResponse)
{
    setAside(archivedRequest);
    setAside(archivedResponse);
}

void RoutingReceiver::setAside(const fs::path& archived)
{
    if (!present(archived)) return;
    const fs::path failed = RoutingArchiveFolder() / "Failed";
    std::error_code ec;
    fs::create_directories(failed, ec);
    // A file that cannot be moved to "Failed" is deleted instead, to keep failed pairs from
    // staying among the archived ones.
    if (ec || !moveFile(archived, failed / archived.filename())) removeFile(archived);
}

void RoutingReceiver::SetImportedRoute(std::uint32_t id, std::string name)
{
    m_importedId = id;
    m_importedName = std::move(name);
}

bool RoutingReceiver::tellLateRequest(const fs::path& voduduFolder, int answerWaitMinutes)
{
    const auto now = fs::file_time_type::clock::now();
    // The list comes oldest first, so the longest waiting request not yet told of is named. With a
    // wait of 15, an age of 14 is passed over and 15 is told. The told tickets live only in
    // memory, so a new receiver tells of them again.
    for (const PendingRoutingRequest& r : PendingRoutingRequests(voduduFolder)) {
        const int age = PendingAgeMinutes(r.sent, now);
        if (age < answerWaitMinutes || m_toldLate.count(r.ticket) != 0) continue;
        m_toldLate.insert(r.ticket);
        m_host.ShowMessagePanel("No answer from SeaWare after " + std::to_string(age) + " min.",
                                "The request is kept; an answer that comes later is still offered.", 0, kInfoSeconds, "", "OK");
        // One message per call: a second one would go to a panel that is already in use.
        return true;
    }
    return false;
}

void RoutingReceiver::PollRoutingFolder(bool enabled, const fs::path& voduduFolder, int answerWaitMinutes)
{
    SWRoutingManager* manager = routingManager();
    std::error_code ec;
    // A visible panel puts off the whole poll, because it may still hold the question about the
    // last route, and a new import would overwrite the id and name its "Yes" refers to.
    if (!enabled || !manager || voduduFolder.empty() || !fs::is_directory(voduduFolder, ec) ||
        !m_host.MainWindowExists() || m_host.IsMessagePanelVisible())
        return;
    // Clears the flag on every way out, also when an exception leaves the import; otherwise
    // IsImporting would stay true.
    struct ClearImporting {
        bool& flag;
        ~ClearImporting() { flag = false; }
    } clearing{m_importing};

    // Names are gathered before anything is moved, since it is unspecified whether a running
    // directory_iterator notices changes to the folder.
    std::vector<fs::path> requests;
    for (fs::directory_iterator it(voduduFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".prc" || !IsTicketText(p.stem().string())) continue;
        requests.push_back(p);
    }
    std::sort(requests.begin(), requests.end());

    const fs::path archive = RoutingArchiveFolder();
    for (const fs::path& request : requests) {
        fs::path response = request;
        response.replace_extension(".rsp");
        // The ".prc" can be there before its answer; it is then left untouched for a later poll
        // and the next ticket gets its turn.
        if (!fs::is_regular_file(response, ec)) continue;
        fs::create_directories(archive, ec);
        const fs::path archivedRequest = archive / request.filename();
        const fs::path archivedResponse = archive / response.filename();
        // Both archive names are cleared before either half is moved, so a leftover that cannot be
        // removed ends the poll with the pair still in the exchange folder.
        if (!removeFile(archivedRequest)) return info("Error when removing old request file.");
        if (!removeFile(archivedResponse)) return info("Error when removing old response file.");
        if (!moveFile(request, archivedRequest)) return info("Error when moving request file from vodudu.");
        if (!moveFile(response, archivedResponse)) return info("Error when moving response file from vodudu.");
        // The ticket is answered: a sent request the service left behind goes with its answer, so that the
        // request page no longer counts it as waiting.
        fs::path sent = request;
        sent.replace_extension(".req");
        const fs::path archivedSent = archive / sent.filename();
        // The result is ignored on purpose: the answer is imported even when the ".req" stays
        // behind.
        if (fs::is_regular_file(sent, ec) && removeFile(archivedSent)) (void)moveFile(sent, archivedSent);

        const RouteEditorDefaults d = m_host.RouteDefaults();
        if (!manager->ConvertResponseFile(archivedResponse, d.lane, d.speed, d.turn)) {
            // The reason may quote the file's own bytes: only a printable line of it is shown.
            const std::string reason = PrintableLine(manager->GetLastError());
            if (manager->LastAnswerUnreadable())
                m_host.ShowMessagePanel("The routing answer " + response.filename().string() + " could not be read.", reason, 0, kInfoSeconds, "", "OK");
            else
                info(reason);
            setAside(archivedRequest, archivedResponse);
            setAside(archivedSent);
            return;
        }
        // The ".req" was archived only to go along with a failed conversion, so after a good one
        // it is dropped.
        removeFile(archivedSent);
        fs::path lst = archivedResponse;
        lst.replace_extension(".lst");
        if (!fs::is_regular_file(lst, ec)) {
            info("Could not find the generated LST file");
            setAside(archivedRequest, archivedResponse);
            return;
        }
        // Emptied before the import, or the route of an earlier answer would be offered again when
        // this file stores none.
        m_importedId = 0;
        m_importedName.clear();
        m_importing = true;
        const bool imported = m_host.ImportRouteFile(lst);
        m_importing = false;
        if (!imported) {
            info("Failed to import the generated LST file");
            setAside(archivedRequest, archivedResponse);
            removeFile(lst);
            return;
        }
        removeFile(lst);
        // Without a reported name there is nothing to ask about, and the loop goes on to the next
        // pair.
        if (m_host.MainWindowExists() && !m_importedName.empty()) {
            const std::string line1 = "Route '" + m_importedName + "'";
            // An id of 0 means a free buffer. The first is offered before the second, and with
            // both taken the route is only announced. ActivateImportedRoute tests them in the same
            // order, and the two must stay alike for "Yes" to do what was asked.
            if (m_host.RouteBufferId(1) == 0)
                m_host.ShowMessagePanel(line1, "received from SeaWare. Select this route as primary now?", 2,
                                        kQuestionSeconds, "No", "Yes");
            else if (m_host.RouteBufferId(2) == 0)
                m_host.ShowMessagePanel(line1, "received from SeaWare. Select this route as secondary now?", 2,
                                        kQuestionSeconds, "No", "Yes");
            else
                m_host.ShowMessagePanel(line1, "received from SeaWare.", 0, kInfoSeconds, "", "OK");
            return;
        }
    }
    // No answer this time: a request that waited too long is told of, once.
    (void)tellLateRequest(voduduFolder, answerWaitMinutes);
}

void RoutingReceiver::ActivateImportedRoute()
{
    try {
        // The question can stand for minutes, so the window and the buffers are looked at anew
        // here instead of relying on what the poll saw.
        if (!routingManager() || m_importedId == 0 || !m_host.MainWindowExists()) return;
        int buffer = 0;
        if (m_host.RouteBufferId(1) == 0)
            buffer = 1;
        else if (m_host.RouteBufferId(2) == 0)
            buffer = 2;
        else
            return;
        m_host.ShowRouteResult(buffer);
        m_host.LoadImportedRoute(buffer, m_importedId, m_importedName);
    } catch (const std::exception&) {
    }
}

}  // namespace orveld
