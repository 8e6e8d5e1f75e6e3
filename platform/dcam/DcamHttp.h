// The HTTP transport: a data request becomes one GET per product and forecast hour to a GRIB filter service
// in the NOMADS filter form (filter script, run folder and file, var_/lev_ pairs, leftlon, rightlon,
// toplat, bottomlat). Parts are stored one file each in a work folder as they arrive, so a transfer that
// stops (a closed program, a lost link) starts again with the parts still missing; when all are there each
// product's parts are joined into one GRIB file ("product-<id>.grb").
//
// The newest 6-hourly run is asked for first; while no part has arrived, a 404 steps back one run, up to
// four runs. Every part must be whole GRIB messages and at most 512 MB; a page served in place of data
// fails the transfer with its first line. Proxy settings and credentials go to Qt Network, never into a URL
// or an error text.
//
// Thread safety: main thread only; the transfer runs on the Qt event loop.
//
// Example:
//   HttpTransfer t(settings, "Orveld/4.7.0.11");
//   t.start(request, catalogue, work, -1.0, onProgress, onFinished);
#pragma once

#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamProducts.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <filesystem>
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace orveld::dcam {

struct PlannedPart {
    int productId = 0;
    int hour = 0;
};

struct RequestPlan {
    std::vector<PlannedPart> parts;
    std::string error;    // the request cannot be fetched at all
    std::string notice;   // a part of the request is not offered (cyclone data)
};

// The parts of a data request: per product (cyclone data left out) the forecast hours 0 to period × 24 in
// steps of the time step.
[[nodiscard]] RequestPlan PlanRequest(const RequestDocument& request, const ProductCatalogue& catalogue);

inline constexpr const char* kCycloneNotOffered = "Cyclone data is not offered by this data centre.";

// File names in the work folder.
[[nodiscard]] std::filesystem::path PartFile(const std::filesystem::path& work, const PlannedPart& part);
[[nodiscard]] std::filesystem::path ProductFile(const std::filesystem::path& work, int productId);
// Parts already stored (as a part file or inside a joined product file).
[[nodiscard]] int CountStoredParts(const RequestPlan& plan, const std::filesystem::path& work);
// Joins each product's parts, in hour order, into its product file; false when a part is missing.
[[nodiscard]] bool JoinProducts(const RequestPlan& plan, const std::filesystem::path& work);

// The 6-hourly run at or before an OLE date (UTC), and the one `back` runs before it.
[[nodiscard]] double RunAtOrBefore(double oleUtc, int back = 0);

// The filter URL of one part; invalid when the host is not an http(s) address.
[[nodiscard]] QUrl BuildPartUrl(const std::string& httpHost, const Product& product, const RequestProduct& wanted,
                                int hour, double run);

// The largest forecast part taken in: 512 MB. Tests lower it to reach it with a small transfer; 0 restores it.
[[nodiscard]] std::uint64_t MaxPartBytes();
void SetMaxPartBytesForTesting(std::uint64_t bytes);

class HttpTransfer : public QObject {
public:
    using Progress = std::function<void(int partsDone, int partsTotal, double run)>;
    using Finished = std::function<void(bool ok, const std::string& error)>;

    HttpTransfer(DcamSettings settings, std::string userAgent, QObject* parent = nullptr);
    ~HttpTransfer() override;

    // run: the run already chosen for this request, or -1.0 to choose it (newest first). The callbacks run
    // on the event loop, never inside start().
    void start(const RequestDocument& request, const ProductCatalogue& catalogue, const std::filesystem::path& work,
               double run, Progress progress, Finished finished);
    // Asks the data centre's address once, through the proxy settings, and takes nothing in: an answer that
    // came through from the data centre (a page, a redirect, "not found" or "not allowed" for the bare
    // address) means it is reached (finished with true); an error status of another kind, which may be the
    // proxy's own, and a failure to connect are told as a transfer's. The callback runs on the event loop,
    // never inside reach().
    void reach(Finished finished);
    // Stops the transfer in flight; the part being fetched is dropped, stored parts stay. No callback.
    void abort();
    [[nodiscard]] bool running() const { return m_running; }

private:
    void next();
    void onReadyRead();
    void onFinished();
    void fail(const std::string& error);
    void ensureNetwork();
    void onReached();
    // Why a request that got no usable answer failed: refused, not found, no answer, by the proxy or the
    // data centre.
    [[nodiscard]] std::string connectionFailure(int error, int status) const;
    // An HTTP error status as the user reads it.
    [[nodiscard]] static std::string statusFailure(const QNetworkReply& reply);
    [[nodiscard]] std::string hostText() const;
    // The proxy as a sentence's subject: its server and port as the settings give them.
    [[nodiscard]] std::string proxyText() const;

    DcamSettings m_settings;
    std::string m_userAgent;
    RequestDocument m_request;
    ProductCatalogue m_catalogue;
    RequestPlan m_plan;
    std::filesystem::path m_work;
    double m_run = -1.0;
    bool m_runFixed = false;
    int m_runBack = 0;
    Progress m_progress;
    Finished m_finished;
    bool m_running = false;
    std::size_t m_current = 0;   // index into m_plan.parts of the part in flight
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    std::string m_head;          // the first bytes, to tell GRIB data from a page
    GribStreamCheck m_check;
    bool m_tooLarge = false;
    std::uint64_t m_generation = 0;   // of the latest start or abort
    bool m_writeFailed = false;
    bool m_reaching = false;   // the request in flight is reach()'s
};

}  // namespace orveld::dcam
