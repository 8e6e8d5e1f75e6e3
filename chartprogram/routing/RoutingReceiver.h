// The receive poll of weather routing: every 10 s the main window has it look into the exchange (VodUdu)
// folder for a reply pair "<ticket>.prc" + "<ticket>.rsp". A pair is moved into "Routing" below the program
// folder, turned into a route file by the routing manager and imported into the object database; the
// operator is then asked on the message panel whether the new route becomes the monitored or the
// alternative route. One reply per poll, and none while the panel shows anything.
//
// Only ticket-form names are taken (they become file names and route remarks); pairs are taken in name
// order. A "<ticket>.req" still beside the pair goes with it (the ticket is answered). A pair whose conversion
// or import fails goes to "Routing/Failed/" so it can be looked at; an answer that cannot be read is named on
// the message panel, and no reason shown there quotes its bytes unprintably. A move across file systems
// copies and removes.
//
// Thread safety: main thread only.
//
//     RoutingReceiver receiver(host);
//     receiver.PollRoutingFolder(settings.Enabled, settings.VoduduDir);   // the 10 s tick
#pragma once

#include "chartprogram/common/RoutingHost.h"
#include "chartprogram/routing/RoutingPending.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace orveld {

class RoutingReceiver {
public:
    explicit RoutingReceiver(RoutingHost& host) : m_host(host) {}

    // answerWaitMinutes: a request still unanswered after it is told of once on the message panel.
    void PollRoutingFolder(bool enabled, const std::filesystem::path& voduduFolder, int answerWaitMinutes = kDefaultAnswerWaitMinutes);
    // The route-file import reports the first route it stored while importing.
    void SetImportedRoute(std::uint32_t id, std::string name);
    [[nodiscard]] bool IsImporting() const { return m_importing; }
    // "Yes" on the question: the imported route goes into the free route buffer.
    void ActivateImportedRoute();

    [[nodiscard]] std::uint32_t ImportedRouteId() const { return m_importedId; }
    [[nodiscard]] const std::string& ImportedRouteName() const { return m_importedName; }

private:
    void info(const std::string& line1);
    // Moves one file, also across file systems; false when it is not at the target afterwards.
    static bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to);
    void setAside(const std::filesystem::path& archivedRequest, const std::filesystem::path& archivedResponse);
    void setAside(const std::filesystem::path& archived);
    // Tells of the first request waiting longer than the wait that was not told of yet; true when it did.
    bool tellLateRequest(const std::filesystem::path& voduduFolder, int answerWaitMinutes);

    RoutingHost& m_host;
    bool m_importing = false;
    std::uint32_t m_importedId = 0;
    std::string m_importedName;
    std::set<std::string> m_toldLate;   // tickets told of as late, each once
};

// The archive folder: "Routing" below the program folder.
[[nodiscard]] std::filesystem::path RoutingArchiveFolder();

}  // namespace orveld
