// The weather download's HTTP transport: a one-day request at a 24-hour step (two filter requests) served
// gfs.grb (3.9 MB, 308 GRIB messages) each by a local HTTP server, through the control's transport (parts
// checked for whole GRIB messages, stored and joined into one file), beside curl fetching the same two URLs
// into files in the same run. Goal: the transport's rate at least 0.8 times curl's.
#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/DcamProducts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orveld::dcam {
namespace {

namespace fs = std::filesystem;

// Serves one file to every GET, one request per connection, on its own thread.
class FileServer {
public:
    // Leaving sin_port at zero makes the kernel pick a free port, and getsockname reads back which
    // one, so parallel runs don't compete for a fixed number. The socket is already listening when
    // the thread starts, so a client that connects before run() reaches accept waits in the
    // backlog instead of being refused.
    explicit FileServer(std::string body) : m_body(std::move(body)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The flag is set before the socket is shut down: when the blocked accept in run() then fails,
    // the loop condition already sees the stop. The join has to finish before the members go,
    // because the thread still reads m_body and m_fd.
    ~FileServer() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    [[nodiscard]] int port() const { return m_port; }

private:
    void run() {
        // Built once per server, since the body doesn't change. "Connection: close" tells the
        // client not to send a second request on the same connection, which run() wouldn't read as
        // one.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n";
        while (!m_stop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[4096];
            // A request may arrive in several pieces, so bytes are gathered until the blank line
            // that ends the HTTP header. Its path and method are not looked at.
            while (req.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
            }
            if (SendAll(c, head)) SendAll(c, m_body);
            ::shutdown(c, SHUT_WR);
            // Closing a socket that still has unread input can reset the connection and lose
            // response bytes on their way. So only the sending side is shut first, and the rest is
            // read until the client closes. The next accept waits for that.
            while (::recv(c, buf, sizeof buf, 0) > 0) {
            }
            ::close(c);
        }
    }

    static bool SendAll(int c, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take just part of a large body, hence the running offset. MSG_NOSIGNAL
            // turns a vanished client into an error return instead of a SIGPIPE that would end the
            // process.
            const ssize_t n = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string m_body;
    int m_fd = -1;
    int m_port = 0;
    // Atomic because the destructor's thread writes it while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const std::string& Gfs() {
    // Read on the first call and kept, so disk time stays out of the timed loops.
    static const std::string bytes = ReadWholeFile(fs::path(ORVELD_TESTDATA_DIR) / "grib" / "gfs.grb", 1u << 30).value_or("");
    return bytes;
}

// Both benchmarks count two files of bytes per iteration. A change of period or time step here
// that alters the number of downloads must change that factor too.
RequestDocument OneDayDailyRequest() {
    RequestDocument r;
    r.id = "{0F8A2C4E-1B3D-4E5F-8A9B-0C1D2E3F4A5B}";
    r.sendTime = "2026-12-15T20:00:05Z";
    r.format = "grib";
    RequestProduct p;
    p.period = 1;
    p.timeStep = 24;
    p.id = 1;
    p.north = 60;
    p.south = 40;
    p.west = -20;
    p.east = 10;
    p.objectIds = {1, 2};
    r.products.push_back(p);
    return r;
}

void BM_HttpTransport_GfsGrb(benchmark::State& state) {
    FileServer server(Gfs());
    DcamSettings settings = *ParseConfigurationDocument(DefaultConfigurationDocument());
    settings.httpHost = "http://127.0.0.1:" + std::to_string(server.port()) + "/datacenterx/DataCenter.asmx";
    settings.proxyType = 1;
    const RequestDocument request = OneDayDailyRequest();
    const ProductCatalogue catalogue = DefaultProducts();
    QTemporaryDir dir;
    const fs::path work = fs::path(dir.path().toStdString()) / "work";
    // One transfer for the whole run, as the control keeps one for its requests.
    HttpTransfer transfer(settings, "bench");
    for (auto _ : state) {
        std::error_code ec;
        // The work folder is emptied inside the timed loop, so an iteration can't find files of
        // the one before.
        fs::remove_all(work, ec);
        QEventLoop loop;
        bool ok = false;
        // The callback holds references to loop and ok, which stay alive because exec() blocks
        // until quit(). It has to arrive while the loop runs, as a quit() before exec() would not
        // end it.
        transfer.start(request, catalogue, work, -1.0, nullptr, [&](bool success, const std::string& error) {
            ok = success;
            if (!success) state.SkipWithError(error.c_str());
            loop.quit();
        });
        loop.exec();
        if (!ok) break;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(Gfs().size()));
}
// Wall time is the measure here, because waiting for the network uses hardly any CPU time in this
// thread.
BENCHMARK(BM_HttpTransport_GfsGrb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl_GfsGrb(benchmark::State& state) {
    FileServer server(Gfs());
    QTemporaryDir dir;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/cgi-bin/filter_gfs_0p25.pl?file=gfs.f000";
    const std::string out = dir.path().toStdString();
    // One curl process fetches both URLs, and -f turns an HTTP error into a non-zero exit code for
    // the check below. The cost of starting the shell and curl is part of the figure.
    const std::string command = "curl -s -f --noproxy '*' -o '" + out + "/a.grb' '" + url + "' -o '" + out + "/b.grb' '" + url + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(Gfs().size()));
}
BENCHMARK(BM_Curl_GfsGrb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orveld::dcam

int main(int argc, char** argv) {
    // QEventLoop needs an application object, so it is made before a benchmark can run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
