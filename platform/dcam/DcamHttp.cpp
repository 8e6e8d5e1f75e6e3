/*
 * Plans a request as a list of parts, one per product and forecast hour, and downloads them one
 * after another over HTTP. The files in the work folder are the record of progress: next()
 * requests the first part not stored yet, onFinished() checks it, renames it into place and calls
 * next() again, until JoinProducts can build one file per product. While no run is fixed, a 404
 * moves the transfer to the run six hours earlier; the first stored part fixes the run for the
 * rest. abort() and a new start() drop a transfer without calling its finished callback.
 */
#include "platform/dcam/DcamHttp.h"

#include "platform/dcam/DcamFiles.h"
#include "platform/os/Clock.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace orveld::dcam {

namespace fs = std::filesystem;

namespace {

// The operating system's proxy settings, asked per request.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// Runs are six hours apart, so with the newest one this allows five tries and reaches 24 hours
// back.
constexpr int kMaxRunsBack = 4;

// The search goes on behind the inserted value, so a value that contains the key is not replaced
// again. The key must not be empty: an empty one matches everywhere and the loop would not end.
std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

// Up to 12 significant digits without trailing zeros, and a decimal point whatever the locale:
// -10.5 gives "-10.5", 350 gives "350".
QString Number(double v) { return QString::number(v, 'g', 12); }

}  // namespace

// The first product that cannot be served ends the planning with an error, and parts of earlier
// products may already be in the plan then, so callers must look at error before using parts. A
// cyclone product only leaves a notice and adds no parts; the notice becomes the error when
// nothing else was asked for.
RequestPlan PlanRequest(const RequestDocument& request, const ProductCatalogue& catalogue) {
    RequestPlan plan;
    for (const RequestProduct& wanted : request.products) {
        if (wanted.id == kCycloneProductId) {
            plan.notice = kCycloneNotOffered;
            continue;
        }
        const Product* product = catalogue.find(wanted.id);
        if (!product) {
            plan.error = "Product " + std::to_string(wanted.id) + " is not offered by this data centre.";
            return plan;
        }
        for (int o : wanted.objectIds) {
            if (!product->parameter(o)) {
                plan.error = "Parameter " + std::to_string(o) + " is not offered with " + product->name + ".";
                return plan;
            }
        }
        // The lower bounds also refuse the -1 of a field left unset, and a time step of at least 1
        // is what makes the loop over the hours end.
        if (wanted.period < 1 || wanted.period > 16 || wanted.timeStep < 1 || wanted.timeStep > 24) {
            plan.error = "The forecast period or time step of " + product->name + " is not offered.";
            return plan;
        }
        // Written as the negation of a valid area so that a NaN in a coordinate, for which these
        // range comparisons are false, is refused too. East may be smaller than west; BuildPartUrl
        // unwraps such an area.
        if (!(wanted.north <= 90 && wanted.south >= -90 && wanted.north > wanted.south && wanted.west >= -180 &&
              wanted.west <= 360 && wanted.east >= -180 && wanted.east <= 360 && wanted.west != wanted.east)) {
            plan.error = "The area requested for " + product->name + " is not valid.";
            return plan;
        }
        // Both ends count: one day in steps of 6 gives hours 0, 6, 12, 18 and 24, five parts. A
        // step that does not divide the period stops short of its end: steps of 5 end at hour 20.
        for (int h = 0; h <= wanted.period * 24; h += wanted.timeStep) plan.parts.push_back({wanted.id, h});
    }
    if (plan.parts.empty() && plan.error.empty()) plan.error = plan.notice.empty() ? "The request names no forecast." : plan.notice;
    return plan;
}

// Product 2 at hour 6 is "part-2-006.grb". A file of this name means a part that was checked and
// is whole, so unfinished data must be kept under another name.
fs::path PartFile(const fs::path& work, const PlannedPart& part) {
    char name[64];
    std::snprintf(name, sizeof name, "part-%d-%03d.grb", part.productId, part.hour);
    return work / name;
}

fs::path ProductFile(const fs::path& work, int productId) {
    return work / ("product-" + std::to_string(productId) + ".grb");
}

int CountStoredParts(const RequestPlan& plan, const fs::path& work) {
    int n = 0;
    std::error_code ec;
    for (const PlannedPart& p : plan.parts) {
        // JoinProducts consumes the part files, so a product file stands for each part of its
        // product; otherwise the count would fall after a join.
        if (fs::exists(ProductFile(work, p.productId), ec) || fs::exists(PartFile(work, p), ec)) ++n;
    }
    return n;
}

namespace {

// Appends the file at source to the open descriptor out, in the kernel where it can.
bool AppendFile(const fs::path& source, int out) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) continue;
        if (n == 0) break;
        // Not offered between these files: copy through a buffer.
        std::vector<char> buf(1 << 20);
        // Reading goes on from the descriptor's own position, which the kernel copy advances as it
        // goes, so a switch part-way neither repeats nor drops bytes.
        for (;;) {
            const ssize_t r = ::read(in, buf.data(), buf.size());
            if (r == 0) break;
            // A short write counts as failure too. Part of the source may then stand at the end of
            // out, so the caller has to discard that file.
            if (r < 0 || ::write(out, buf.data(), static_cast<std::size_t>(r)) != r) {
                ok = false;
                break;
            }
        }
        break;
    }
    ::close(in);
    return ok;
}

}  // namespace

bool JoinProducts(const RequestPlan& plan, const fs::path& work) {
    std::error_code ec;
    std::vector<int> order;
    for (const PlannedPart& p : plan.parts) {
        // Comparing with the last entry is enough, because PlanRequest puts the parts of a product
        // next to each other. Should a product come up again later, its target exists by then and
        // it is skipped.
        if (order.empty() || order.back() != p.productId) order.push_back(p.productId);
    }
    for (int pid : order) {
        const fs::path target = ProductFile(work, pid);
        // A product joined earlier is left alone, so the function can be called again after it
        // stopped half-way through the products.
        if (fs::exists(target, ec)) continue;
        std::vector<fs::path> parts;
        for (const PlannedPart& p : plan.parts) {
            if (p.productId == pid) parts.push_back(PartFile(work, p));
        }
        for (const fs::path& part : parts) {
            // Every part is looked for before the first is renamed; a missing one leaves this
            // product's files untouched.
            if (!fs::exists(part, ec)) return false;
        }
        // The first part becomes the product file; the others are appended to it.
        fs::path temp = target;
        temp += ".join";
        fs::rename(parts.front(), temp, ec);
        if (ec) return false;
        // Opened for appending, since the first part's bytes are already in the file and the
        // others must land behind them.
        const int out = ::open(temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        bool ok = out >= 0;
        for (std::size_t i = 1; ok && i < parts.size(); ++i) ok = AppendFile(parts[i], out);
        // A write error can surface as late as close(), so its result counts as well.
        if (out >= 0 && ::close(out) != 0) ok = false;
        if (!ok) {
            // Back to the parts as they were, so a later try starts clean.
            fs::remove(temp, ec);
            return false;
        }
        fs::rename(temp, target, ec);
        if (ec) return false;
        // Removed only after the product file has its final name. If the program stops in between,
        // the leftover parts do no harm, because the product file is looked for first.
        for (std::size_t i = 1; i < parts.size(); ++i) fs::remove(parts[i], ec);
    }
    return true;
}

// Runs start at 00, 06, 12 and 18 UTC, which are quarters of an OLE day. 39950.604 (about 14:30)
// times 4 is 159802.4, floored 159802, and a quarter of that is 39950.5, the 12:00 run; back = 1
// gives 39950.25, 06:00. The small addend keeps a time a rounding error short of a run from
// falling to the one before.
double RunAtOrBefore(double oleUtc, int back) {
    return (std::floor(oleUtc * 4.0 + 1e-7) - back) / 4.0;
}

// Takes scheme, host and port from httpHost and the path from the product's filter. The result is
// an empty URL when the host is missing or the scheme is neither http nor https; next() turns that
// into an error.
QUrl BuildPartUrl(const std::string& httpHost, const Product& product, const RequestProduct& wanted, int hour, double run) {
    const QUrl host(QString::fromStdString(httpHost));
    if (!host.isValid() || (host.scheme() != "http" && host.scheme() != "https") || host.host().isEmpty()) return {};
    QUrl url;
    url.setScheme(host.scheme());
    url.setHost(host.host());
    if (host.port() != -1) url.setPort(host.port());
    url.setPath(QString::fromStdString(product.filter));

    // About 0.09 seconds are added so that a run time a rounding error short of its hour does not
    // come out as the hour before.
    const os::SystemTime t = os::fromDateValue(run + 1e-6);
    char ymd[16], hh[8], fff[8];
    std::snprintf(ymd, sizeof ymd, "%04u%02u%02u", unsigned{t.year}, unsigned{t.month}, unsigned{t.day});
    std::snprintf(hh, sizeof hh, "%02u", unsigned{t.hour});
    std::snprintf(fff, sizeof fff, "%03d", hour);
    const std::string dir = Replace(Replace(product.dirPattern, "{yyyymmdd}", ymd), "{hh}", hh);
    // For the 12:00 run and forecast hour 6, {hh} becomes "12" and {fff} becomes "006".
    const std::string file = Replace(Replace(product.filePattern, "{hh}", hh), "{fff}", fff);

    QUrlQuery q;
    q.addQueryItem("file", QString::fromStdString(file));
    // Several parameters may share a level or a variable. The sets keep each from being named
    // twice, while the vectors keep the order of first use, so the same request gives the same
    // URL.
    std::set<std::string> levels, vars;
    std::vector<std::string> levelOrder, varOrder;
    for (int o : wanted.objectIds) {
        const ProductParameter* p = product.parameter(o);
        if (!p) continue;
        for (const GribField& f : p->fields) {
            if (levels.insert(f.level).second) levelOrder.push_back(f.level);
            if (vars.insert(f.var).second) varOrder.push_back(f.var);
        }
    }
    for (const auto& l : levelOrder) q.addQueryItem(QString::fromStdString("lev_" + l), "on");
    for (const auto& v : varOrder) q.addQueryItem(QString::fromStdString("var_" + v), "on");
    q.addQueryItem("subregion", "");
    // An area across the date line has east below west: 170 to -170 is sent as 170 to 190, so that
    // rightlon stays above leftlon.
    const double east = wanted.east < wanted.west ? wanted.east + 360.0 : wanted.east;
    q.addQueryItem("leftlon", Number(wanted.west));
    q.addQueryItem("rightlon", Number(east));
    q.addQueryItem("toplat", Number(wanted.north));
    q.addQueryItem("bottomlat", Number(wanted.south));
    q.addQueryItem("dir", QString::fromStdString(dir));
    url.setQuery(q);
    return url;
}

HttpTransfer::HttpTransfer(DcamSettings settings, std::string userAgent, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_userAgent(std::move(userAgent)) {}

// Keeps a reply still in flight from calling back into a destroyed object, and removes its
// half-written file.
HttpTransfer::~HttpTransfer() { abort(); }

// Drops whatever was running and queues the first step, so neither callback runs before start()
// has returned; even an error in the plan is only told by next(). Parts already in work are kept
// and not fetched again. Their run is not recorded there, so a caller that resumes must pass the
// run they came from.
void HttpTransfer::start(const RequestDocument& request, const ProductCatalogue& catalogue, const fs::path& work, double run,
                         Progress progress, Finished finished) {
    abort();
    m_request = request;
    m_catalogue = catalogue;
    m_plan = PlanRequest(request, catalogue);
    m_work = work;
    m_run = run;
    // A run of -1 or less means "the newest available", which next() works out from the clock.
    m_runFixed = run > -1.0;
    m_runBack = 0;
    m_progress = std::move(progress);
    m_finished = std::move(finished);
    m_running = true;
    ensureNetwork();
    // A start that another start or an abort overtook before it ran does nothing: two parts in flight
    // would share one reply and one file.
    const std::uint64_t generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation) next();
    });
}

// Asks only whether the data centre answers: a HEAD request to the configured address, with no
// plan and no files. It shares m_reply and the finished callback with start(), so either call ends
// the other's work.
void HttpTransfer::reach(Finished finished) {
    abort();
    m_plan = {};
    m_progress = nullptr;
    m_finished = std::move(finished);
    m_running = true;
    ensureNetwork();
    const std::uint64_t generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation || !m_running) return;
        const QUrl url(QString::fromStdString(m_settings.httpHost));
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
            return fail("The data centre address is not an http or https address.");
        QNetworkRequest req(url);
        // At least one second, because Qt takes 0 as no time limit at all. The limit counts time
        // without any data, not the length of the whole transfer.
        req.setTransferTimeout(std::max(1, m_settings.timeoutSeconds) * 1000);
        req.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(m_userAgent));
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reaching = true;
        m_reply = m_nam->head(req);
        connect(m_reply, &QNetworkReply::finished, this, [this] { onReached(); });
    });
}

void HttpTransfer::onReached() {
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_reaching = false;
    reply->deleteLater();
    // 200, 404 and 405 count as reached. 503 is told by its status; 407, or 0 when no HTTP answer
    // came, goes to connectionFailure().
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer that came through from the data centre means it is there: a page or a redirect, or "not
    // found" or "not allowed" for its bare address. Any other error status may be a proxy's own (a refusal,
    // a gateway that cannot reach the data centre) and is told as a forecast request tells it; the proxy's
    // refusal of the login as a connection's failure.
    if (status > 0 && (status < 400 || status == 404 || status == 405)) {
        m_running = false;
        if (m_finished) m_finished(true, {});
        return;
    }
    if (status >= 400 && status != 407) return fail(statusFailure(*reply));
    fail(connectionFailure(static_cast<int>(reply->error()), status));
}

std::string HttpTransfer::statusFailure(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return "The data centre answered HTTP " + std::to_string(status) + " " +
           reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString() + ".";
}

// The manager is made once and then kept, so the proxy settings are read only on the first use of
// this transfer.
void HttpTransfer::ensureNetwork() {
    if (!m_nam) {
        m_nam = std::make_unique<QNetworkAccessManager>();
        switch (m_settings.proxyType) {
            case 1: m_nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy)); break;
            case 3: {
                QNetworkProxy proxy(QNetworkProxy::HttpProxy, QString::fromStdString(m_settings.proxyServer),
                                    static_cast<quint16>(m_settings.proxyPort));
                if (m_settings.proxyAuthType == 1) {
                    proxy.setUser(QString::fromStdString(m_settings.proxyUser));
                    proxy.setPassword(QString::fromStdString(m_settings.proxyPassword));
                }
                m_nam->setProxy(proxy);
                break;
            }
            // Type 0 and values not listed above use the system's proxy. The manager takes
            // ownership of the factory.
            default: m_nam->setProxyFactory(new SystemProxyFactory); break;
        }
    }
}

// Can be called at any time, also when nothing runs. Raising the generation disarms a step still
// queued by start() or reach(). Parts already stored stay for a later start, and m_finished is
// left set because fail() calls it after aborting.
void HttpTransfer::abort() {
    ++m_generation;
    m_running = false;
    m_reaching = false;
    if (m_reply) {
        QNetworkReply* r = m_reply;
        m_reply = nullptr;
        // Disconnected first, because QNetworkReply::abort() emits finished at once and would lead
        // back into onFinished() or onReached().
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    if (m_file) {
        const QString name = m_file->fileName();
        m_file->close();
        QFile::remove(name);
        m_file.reset();
    }
}

std::string HttpTransfer::hostText() const {
    const QUrl host(QString::fromStdString(m_settings.httpHost));
    return host.host().toStdString();
}

std::string HttpTransfer::proxyText() const {
    // The system's proxy is not known here by name.
    if (m_settings.proxyType != 3) return "The system's proxy server";
    return "The proxy server " + m_settings.proxyServer + ":" + std::to_string(m_settings.proxyPort);
}

// Turns a Qt network error into a sentence for the user. The proxy cases are tested first, since
// with a manual proxy the general codes for "not found" and "refused" mean the proxy. A status of
// 0 says that no HTTP answer arrived.
std::string HttpTransfer::connectionFailure(int code, int status) const {
    const auto error = static_cast<QNetworkReply::NetworkError>(code);
    // Through a set proxy the connection is the proxy's: a name not found or a refusal is about it, not
    // about the data centre behind it.
    const bool manualProxy = m_settings.proxyType == 3;
    if (error == QNetworkReply::ProxyNotFoundError || (manualProxy && error == QNetworkReply::HostNotFoundError))
        return proxyText() + " could not be reached: it was not found.";
    if (error == QNetworkReply::ProxyConnectionRefusedError || (manualProxy && error == QNetworkReply::ConnectionRefusedError))
        return proxyText() + " could not be reached: it refused the connection.";
    if (error == QNetworkReply::ProxyConnectionClosedError || error == QNetworkReply::ProxyTimeoutError)
        return proxyText() + " could not be reached: it closed the connection or did not answer.";
    // Qt reports a transfer that ran into its time limit as a cancelled operation.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        const std::string within = " within " + std::to_string(std::max(1, m_settings.timeoutSeconds)) + " seconds";
        // Nothing came back through a set proxy: a proxy that takes the connection and stays silent cannot
        // be told from a data centre that does not answer it, so the proxy is named first.
        if (manualProxy && status == 0)
            return proxyText() + " did not answer" + within + ": it could not be reached, or the data centre " + hostText() +
                   " behind it did not answer.";
        return "The data centre did not answer" + within + ".";
    }
    if (error == QNetworkReply::ConnectionRefusedError) return "The data centre " + hostText() + " refused the connection.";
    if (error == QNetworkReply::HostNotFoundError) return "The data centre " + hostText() + " was not found.";
    if (error == QNetworkReply::ProxyAuthenticationRequiredError) return "The proxy refused the login.";
    return "The connection to the data centre " + hostText() + " failed (network error " + std::to_string(int(error)) + ").";
}

void HttpTransfer::fail(const std::string& error) {
    abort();
    if (m_finished) m_finished(false, error);
}

// One step of the transfer: find the first part with neither its own file nor a product file, and
// request it. With none left, the products are joined and success is reported.
void HttpTransfer::next() {
    if (!m_running) return;
    if (!m_plan.error.empty()) return fail(m_plan.error);
    std::error_code ec;
    const int total = static_cast<int>(m_plan.parts.size());
    for (m_current = 0; m_current < m_plan.parts.size(); ++m_current) {
        const PlannedPart& p = m_plan.parts[m_current];
        if (!fs::exists(ProductFile(m_work, p.productId), ec) && !fs::exists(PartFile(m_work, p), ec)) break;
    }
    if (m_current == m_plan.parts.size()) {
        if (!JoinProducts(m_plan, m_work)) return fail("The forecast parts could not be joined.");
        m_running = false;
        if (m_progress) m_progress(total, total, m_run);
        if (m_finished) m_finished(true, {});
        return;
    }
    // Worked out again for each request until a part is stored, so a raised m_runBack takes effect
    // here.
    if (!m_runFixed) m_run = RunAtOrBefore(os::toDateValue(os::clock().nowUtc()), m_runBack);

    const PlannedPart& part = m_plan.parts[m_current];
    const Product* product = m_catalogue.find(part.productId);
    const RequestProduct* wanted = nullptr;
    for (const auto& w : m_request.products) {
        if (w.id == part.productId) wanted = &w;
    }
    const QUrl url = product && wanted ? BuildPartUrl(m_settings.httpHost, *product, *wanted, part.hour, m_run) : QUrl();
    if (!url.isValid() || url.isEmpty()) return fail("The data centre address is not an http or https address.");

    fs::create_directories(m_work, ec);
    fs::path temp = PartFile(m_work, part);
    // The extra ending keeps a half-received part from being taken for a stored one by the search
    // above or by CountStoredParts().
    temp += ".download";
    m_file = std::make_unique<QFile>(QString::fromStdString(temp.string()));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_file.reset();
        return fail("The forecast part cannot be written to the control's folder.");
    }
    // These belong to one part; anything left from the part before would spoil the checks of this
    // one.
    m_head.clear();
    m_check = GribStreamCheck();
    m_tooLarge = false;
    m_writeFailed = false;

    QNetworkRequest req(url);
    req.setTransferTimeout(std::max(1, m_settings.timeoutSeconds) * 1000);
    req.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(m_userAgent));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A part of known length up to 64 MB is received into one buffer, without copies between Qt's
    // network thread and this one.
    req.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, 64 * 1024 * 1024);
    m_reply = m_nam->get(req);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
    connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
}

namespace {
// Shared by all transfers of the process; setting it to 0 brings back kMaxGribBytes.
std::uint64_t g_maxPartBytes = kMaxGribBytes;
}  // namespace

std::uint64_t MaxPartBytes() { return g_maxPartBytes; }
void SetMaxPartBytesForTesting(std::uint64_t bytes) { g_maxPartBytes = bytes == 0 ? kMaxGribBytes : bytes; }

void HttpTransfer::onReadyRead() {
    if (!m_reply || !m_file || m_tooLarge || m_writeFailed) return;
    // Through one buffer: a forecast part is megabytes, read in slices as they arrive.
    static thread_local std::vector<char> buffer(1 << 18);
    for (;;) {
        const qint64 n = m_reply->read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n <= 0) return;
        const auto size = static_cast<std::size_t>(n);
        // Only the first 4096 bytes are kept, enough to test the start of the data and to quote a
        // page sent instead: with 3000 held, 1096 more are taken from the slice.
        if (m_head.size() < 4096) m_head.append(buffer.data(), std::min<std::size_t>(4096 - m_head.size(), size));
        m_check.feed(buffer.data(), size);
        // Tested before the write, so the file on disk does not grow past the limit.
        if (m_check.bytes() > g_maxPartBytes) {
            // The flag has to be set before abort(), which emits finished at once: onFinished()
            // has already run when it returns, and m_reply and m_file are gone. Hence the
            // immediate return.
            m_tooLarge = true;
            m_reply->abort();
            return;
        }
        if (m_file->write(buffer.data(), n) != n) {
            m_writeFailed = true;
            m_reply->abort();
            return;
        }
    }
}

void HttpTransfer::onFinished() {
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    // m_file is still set here, so the abort() inside fail() closes and removes the temporary
    // file.
    if (m_tooLarge) {
        const std::uint64_t cap = g_maxPartBytes;
        const std::uint64_t mb = 1024 * 1024;
        // 536870912 reads "512 MB."; a limit that is not a whole number of megabytes, such as
        // 1000, reads "1000 bytes."
        return fail("The forecast part is larger than " + (cap % mb == 0 ? std::to_string(cap / mb) + " MB." : std::to_string(cap) + " bytes."));
    }
    if (reply->error() == QNetworkReply::NoError) onReadyRead();   // what is left unread
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString fileName = m_file ? m_file->fileName() : QString();
    const bool written = m_file && m_file->isOpen() && !m_writeFailed && m_file->flush();
    if (m_file) m_file->close();
    m_file.reset();
    // m_file is reset by now and abort() no longer removes the temporary file, so each path below
    // that gives the part up has to call this first.
    auto dropTemp = [&] { if (!fileName.isEmpty()) QFile::remove(fileName); };

    if (status == 404) {
        dropTemp();
        // Stepping back is allowed only before this transfer has stored a part, because parts of
        // different runs must not be joined into one product.
        if (!m_runFixed && m_runBack < kMaxRunsBack) {
            ++m_runBack;
            return next();
        }
        const Product* product = m_catalogue.find(m_plan.parts[m_current].productId);
        return fail("The data centre has no forecast of " + (product ? product->name : std::string("the product")) +
                    " for hour " + std::to_string(m_plan.parts[m_current].hour) + " (HTTP 404).");
    }
    if (error != QNetworkReply::NoError) {
        dropTemp();
        if (status >= 400) return fail(statusFailure(*reply));
        return fail(connectionFailure(static_cast<int>(error), status));
    }
    if (!written) {
        dropTemp();
        return fail("The forecast part cannot be written to the control's folder.");
    }
    // A page can arrive with a successful status; its first line of text is then the most telling
    // error there is.
    if (m_head.size() < 4 || m_head.compare(0, 4, "GRIB") != 0) {
        dropTemp();
        const std::string line = FirstLineOf(m_head);
        return fail(line.empty() ? "The data centre sent no forecast data." : line);
    }
    const fs::path temp = fileName.toStdString();
    if (const std::string why = m_check.finish(); !why.empty()) {
        dropTemp();
        return fail(why);
    }
    std::error_code ec;
    // From this rename on the part counts as stored. Both names lie in the same folder, so no
    // half-copied part can appear.
    fs::rename(temp, PartFile(m_work, m_plan.parts[m_current]), ec);
    if (ec) {
        dropTemp();
        return fail("The forecast part cannot be written to the control's folder.");
    }
    m_runFixed = true;
    if (m_progress) m_progress(CountStoredParts(m_plan, m_work), static_cast<int>(m_plan.parts.size()), m_run);
    // The progress callback may have called abort(), in which case no further part is requested.
    if (m_running) next();
}

}  // namespace orveld::dcam
