/*
 * Lists the requests in the exchange folder that have no answer yet and words them for display.
 * PendingRoutingRequests sorts by file time, and PendingRequestsText depends on that order because
 * it takes the first entry's age as the oldest. The caller passes the present time in, so ages are
 * worked out against one moment.
 */
#include "chartprogram/routing/RoutingPending.h"

#include "chartprogram/routing/SWRoutingManager.h"

#include <algorithm>
#include <chrono>

namespace orveld {

namespace fs = std::filesystem;

std::vector<PendingRoutingRequest> PendingRoutingRequests(const fs::path& voduduFolder)
{
    std::vector<PendingRoutingRequest> out;
    std::error_code ec;
    if (voduduFolder.empty() || !fs::is_directory(voduduFolder, ec)) return out;
    for (fs::directory_iterator it(voduduFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string ticket = p.stem().string();
        if (p.extension() != ".req" || !IsTicketText(ticket)) continue;
        fs::path processed = p;
        processed.replace_extension(".prc");
        std::error_code e;
        if (fs::exists(processed, e)) continue;   // taken by the service, its answer on the way
        const fs::file_time_type sent = fs::last_write_time(p, e);
        // The file can vanish after it was listed; without a readable time it is left out.
        if (e) continue;
        out.push_back({ticket, sent});
    }
    std::sort(out.begin(), out.end(), [](const PendingRoutingRequest& a, const PendingRoutingRequest& b) {
        // Equal times fall back to the ticket, so the order does not depend on how the folder is
        // listed.
        return a.sent != b.sent ? a.sent < b.sent : a.ticket < b.ticket;
    });
    return out;
}

int PendingAgeMinutes(fs::file_time_type sent, fs::file_time_type now)
{
    if (now <= sent) return 0;
    // The cast drops part minutes: 119 seconds count as 1 and 59 as 0, which the text words as
    // less than a minute.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(now - sent).count());
}

std::string PendingRequestsText(const std::vector<PendingRoutingRequest>& pending, fs::file_time_type now)
{
    if (pending.empty()) return {};
    const int age = PendingAgeMinutes(pending.front().sent, now);
    const std::string ago = age < 1 ? "less than a minute ago" : std::to_string(age) + " min ago";
    if (pending.size() == 1) return "Request sent " + ago + ": waiting for the answer.";
    return std::to_string(pending.size()) + " requests waiting for their answers, the oldest sent " + ago + ".";
}

}  // namespace orveld
