// The program's own data-centre control. It keeps one request at a time: a new request supersedes one
// that has not been fetched. The request, its state and the parts received so far live in the control's
// folder (Queue.xml and Work/<id>/), so a request resumes where it stopped after the program restarts.
//
// Transports (ProtocolType of the configuration):
//   1 HTTP: the forecast is fetched from a GRIB filter service (HttpTransfer) on the Qt event loop;
//   4 shared folder: the request is written to SendPath as "<id>.xml", reply archives are taken from
//     ReceivePath when polled (and removed afterwards unless FldRmAftDwnld is false); a missing receive
//     folder fails the request, an unreadable archive is named in the request's error and left there;
//   5 by hand: the request file is saved where the program's answer to event 1 says and reported with
//     event 5; the user loads reply archives with ProcessReplyFiles.
//   2 and 3 (mail) are not available here: such a request ends in the failed state.
// A subscription request is answered from the product list: at once, but over HTTP only once the data centre
// answers through the proxy settings (otherwise it fails as a data request does, and ContinueRequest tries
// again).
//
// Files: Queue.xml (the request in hand), ControlConfiguration.xml (mode 0600: it holds the proxy
// password), products.xml (optional), Work/<id>/ (parts, product files), Requests/ (request files saved by
// hand when the program names no folder).
//
// Thread safety: main thread only.
#pragma once

#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/DcamProducts.h"
#include "platform/dcam/IDCAMControl.h"

#include <QtCore/QObject>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orveld::dcam {

class DcamControl final : public IDCAMControl {
public:
    DcamControl();

    com::HRESULT Init(const std::u16string& systemId, const std::u16string& folder, const std::u16string& softwareName,
                      const std::u16string& softwareVersion) override;
    com::HRESULT SetConfiguration(const std::u16string& document) override;
    com::HRESULT GetConfiguration(std::u16string& document) override;
    com::HRESULT SendRequest(const std::u16string& document) override;
    com::HRESULT PeekResponse(std::u16string& state) override;
    com::HRESULT GetResponse(std::u16string& document, const std::optional<std::u16string>& targetFolder) override;
    com::HRESULT ProcessReplyFiles(const std::u16string& path) override;
    com::HRESULT ContinueRequest() override;
    com::HRESULT Advise(IDCAMControlEvents* sink, std::uint32_t& cookie) override;
    com::HRESULT Unadvise(std::uint32_t cookie) override;

    // For tests: whether an HTTP transfer is in flight.
    [[nodiscard]] bool transferring() const { return m_transfer && m_transfer->running(); }

private:
    ~DcamControl() override;

    struct Active {
        RequestDocument doc;
        std::string text;        // the request document as received (UTF-8)
        std::string key;         // the request id, or one of our own for an older subscription request
        int protocol = 1;
        int state = kStateQueued;
        std::string error;
        std::string notice;      // the receive folder's unreadable reply named in error (not kept across a restart)
        double run = -1.0;
    };

    [[nodiscard]] std::filesystem::path workFolder() const;
    [[nodiscard]] RequestPlan plan() const;
    [[nodiscard]] std::string stateDocument() const;
    [[nodiscard]] bool matches(const RequestDocument& doc) const;
    void saveQueue();
    void loadQueue();
    void dropActive();
    void startTransfer();
    // A subscription over HTTP: the data centre is reached through the proxy settings first, and the
    // request fails with the reason when it cannot be.
    void reachForSubscription();
    // Answers the subscription in hand from the product list; false when its file cannot be written.
    [[nodiscard]] bool answerSubscription();
    void pollReceiveFolder();
    [[nodiscard]] com::HRESULT deliver(const std::filesystem::path& target);
    [[nodiscard]] std::string askFolder(std::int32_t eventId);
    com::HRESULT raise(std::int32_t id, std::vector<com::Variant> args);
    void updateFromStoredProducts();

    QObject m_context;   // owns queued calls on the event loop, which end with the control
    bool m_initialised = false;
    std::filesystem::path m_folder;
    std::string m_userAgent;
    DcamSettings m_settings;
    std::string m_configText;
    ProductCatalogue m_catalogue;
    std::optional<Active> m_active;
    std::unique_ptr<HttpTransfer> m_transfer;
    std::map<std::uint32_t, IDCAMControlEvents*> m_sinks;
    std::uint32_t m_nextCookie = 1;
};

// A path handed over by the program, with Windows separators turned into ours.
[[nodiscard]] std::filesystem::path ProgramPath(const std::u16string& text);

}  // namespace orveld::dcam
