// Helpers of the weather download's tests: a temporary folder, raw file bytes, the chart-engine version
// set for one test and put back after it, and a GRIB filter service on 127.0.0.1.
#pragma once

#include "chartprogram/chartview/MapManager.h"
#include "testing/TestData.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace orveld::testsupport {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device r;
        m_path = std::filesystem::temp_directory_path() / ("orveld-wdl-" + std::to_string(r()) + std::to_string(r()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void writeBytes(const std::filesystem::path& p, std::string_view bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The chart-engine version for one scope.
class EngineVersion {
public:
    explicit EngineVersion(std::int32_t v) : m_old(ChartEngineVersion) { ChartEngineVersion = v; }
    ~EngineVersion() { ChartEngineVersion = m_old; }
    EngineVersion(const EngineVersion&) = delete;
    EngineVersion& operator=(const EngineVersion&) = delete;

private:
    std::int32_t m_old;
};

// Answers every GET with the bytes the test gives (one request per connection); a request whose URL the
// test's hold function picks is taken and left unanswered.
class GribService {
public:
    GribService()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    m_pending[s] += s->readAll();
                    if (!m_pending[s].contains("\r\n\r\n")) return;
                    // Each request is answered (or held) once.
                    const QByteArray request = std::exchange(m_pending[s], QByteArray());
                    ++gets;
                    const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
                    if (hold && hold(QUrl("http://server" + QString::fromLatin1(target)))) return;
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] std::string host() const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/datacenterx/DataCenter.asmx";
    }
    [[nodiscard]] int port() const { return m_server.serverPort(); }
    // The public test data's small GRIB file as the answer.
    void serveTestGrib()
    {
        std::ifstream in(orveld::testing::testDataFolder() / "grib" / "regular_latlon_surface.grib2", std::ios::binary);
        body = QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    QByteArray status = "200 OK";
    QByteArray body;
    std::function<bool(const QUrl&)> hold;
    int gets = 0;

private:
    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

}  // namespace orveld::testsupport
