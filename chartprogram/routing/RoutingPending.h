// Routing requests that wait for their answer: the "<ticket>.req" files still in the exchange (VodUdu)
// folder. The routing service takes a request away when it answers (it leaves "<ticket>.prc" in its place),
// so what is left is pending, and the file's time is when it was sent - also after a restart.
//
// Thread safety: any thread; reads the folder.
//
//     const auto pending = PendingRoutingRequests(folder);
//     label->setText(PendingRequestsText(pending, std::filesystem::file_time_type::clock::now()));
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orveld {

// How long an answer is waited for before the operator is told, unless SWRouting.ini says otherwise.
inline constexpr int kDefaultAnswerWaitMinutes = 15;

struct PendingRoutingRequest {
    std::string ticket;
    std::filesystem::file_time_type sent;
};

// The waiting requests of the folder, oldest first; none when the folder cannot be read.
[[nodiscard]] std::vector<PendingRoutingRequest> PendingRoutingRequests(const std::filesystem::path& voduduFolder);
// Whole minutes from sent to now (0 for a time ahead).
[[nodiscard]] int PendingAgeMinutes(std::filesystem::file_time_type sent, std::filesystem::file_time_type now);
// The request page's line: empty without a waiting request.
[[nodiscard]] std::string PendingRequestsText(const std::vector<PendingRoutingRequest>& pending, std::filesystem::file_time_type now);

}  // namespace orveld
