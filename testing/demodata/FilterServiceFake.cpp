/*
 * Answers HTTP requests for GRIB extracts from a loaded forecast. Each connection collects its
 * bytes in its own buffer until the request header is complete; onRead then passes the target to
 * Answer, sends the reply and closes. Answer touches no socket, so it can also be called directly.
 * It checks run, variables and area before it asks the forecast for messages.
 */
#include "testing/demodata/FilterServiceFake.h"

#include "platform/os/Clock.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpSocket>

#include <cmath>
#include <vector>

namespace orveld::demo {

namespace {

FilterServiceFake::Reply notFound(const char* why)
{
    return {404, QByteArray(why) + "\n"};
}

}  // namespace

// The forecast is held by reference and must outlive this object.
FilterServiceFake::FilterServiceFake(const DemoForecast& forecast, std::function<double()> nowOle)
    : m_forecast(forecast), m_now(std::move(nowOle))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all are taken.
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // The buffer goes while the pointer is still a valid key; deletion is deferred
                // because the socket is still emitting this signal.
                m_buffers.erase(s);
                s->deleteLater();
            });
        }
    });
}

bool FilterServiceFake::Listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

FilterServiceFake::Reply FilterServiceFake::Answer(const QUrl& url) const
{
    const QUrlQuery q(url);
    // Decoded first, since the slashes may arrive as %2F. "/gfs.20240305/06/atmos" gives 5 March
    // 2024, 06 hours.
    const QRegularExpressionMatch run = QRegularExpression("gfs\\.(\\d{4})(\\d{2})(\\d{2})/(\\d{2})(/|$)").match(q.queryItemValue("dir", QUrl::FullyDecoded));
    // A name ending in ".f012" or ".f012.grib2" gives step 12.
    const QRegularExpressionMatch hour = QRegularExpression("\\.f(\\d{3})(\\.grib2)?$").match(q.queryItemValue("file", QUrl::FullyDecoded));
    if (!run.hasMatch() || !hour.hasMatch()) return notFound("no such run folder or file");
    os::SystemTime t;
    t.year = static_cast<std::uint16_t>(run.captured(1).toInt());
    t.month = static_cast<std::uint16_t>(run.captured(2).toInt());
    t.day = static_cast<std::uint16_t>(run.captured(3).toInt());
    t.hour = static_cast<std::uint16_t>(run.captured(4).toInt());
    t.minute = t.second = t.milliseconds = 0;
    // Runs exist at 00, 06, 12 and 18 hours only.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour % 6 != 0 || t.hour > 18) return notFound("no such run");
    const double runOle = os::toDateValue(t);
    if (runOle > m_now()) return notFound("this run is not out yet");
    const int step = hour.captured(1).toInt();

    std::vector<DemoField> fields;
    // A variable counts only together with its level. The replies keep this order, whatever the
    // order in the query.
    if (q.hasQueryItem("var_UGRD") && q.hasQueryItem("lev_10_m_above_ground")) fields.push_back(DemoField::WindU);
    if (q.hasQueryItem("var_VGRD") && q.hasQueryItem("lev_10_m_above_ground")) fields.push_back(DemoField::WindV);
    if (q.hasQueryItem("var_PRMSL") && q.hasQueryItem("lev_mean_sea_level")) fields.push_back(DemoField::Pressure);
    if (fields.empty()) return notFound("none of the variables asked for is served here (10 m UGRD, VGRD and PRMSL are)");

    DemoArea area;
    // These start true because a bound left out is no error: it keeps the whole-globe default.
    bool ok[4] = {true, true, true, true};
    if (q.hasQueryItem("leftlon")) area.west = q.queryItemValue("leftlon").toDouble(&ok[0]);
    if (q.hasQueryItem("rightlon")) area.east = q.queryItemValue("rightlon").toDouble(&ok[1]);
    if (q.hasQueryItem("toplat")) area.north = q.queryItemValue("toplat").toDouble(&ok[2]);
    if (q.hasQueryItem("bottomlat")) area.south = q.queryItemValue("bottomlat").toDouble(&ok[3]);
    for (const bool b : ok)
        if (!b) return notFound("the area is not a number");
    if (!std::isfinite(area.west) || !std::isfinite(area.east) || !std::isfinite(area.north) || !std::isfinite(area.south) ||
        area.east <= area.west || area.north <= area.south || area.east - area.west > 360.0)
        return notFound("the area is empty");

    std::string why;
    const auto bytes = m_forecast.Messages(runOle, step, fields, &area, &why);
    if (!bytes) return notFound(why.c_str());
    return {200, QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()))};
}

void FilterServiceFake::onRead(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so they are joined per socket.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Bounds the memory one connection can take; it is closed without an answer.
    if (buffer.size() > 64 * 1024) {
        socket->disconnectFromHost();
        return;
    }
    // The blank line ends the header; until then, wait for more.
    if (buffer.indexOf("\r\n\r\n") < 0) return;
    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
    Reply reply = notFound("only GET is served");
    // The target is the second word of the request line; the prefix only makes it a full URL.
    if (first.size() >= 2 && first[0] == "GET") reply = Answer(QUrl("http://localhost" + QString::fromLatin1(first[1])));
    // Must come before the disconnect, whose signal erases the map entry this reference points to.
    buffer.clear();
    // Refused requests count too.
    ++m_answered;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Not Found") + "\r\n";
    head += reply.status == 200 ? "Content-Type: application/octet-stream\r\n" : "Content-Type: text/plain\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);
    // Qt closes only after the pending bytes have been written.
    socket->disconnectFromHost();
}

}  // namespace orveld::demo
