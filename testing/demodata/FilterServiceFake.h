// A stand-in for the GRIB filter service the weather download asks over HTTP (the NOMADS filter form: a
// filter script, "dir" naming the run folder ".../gfs.yyyymmdd/hh/...", "file" ending in ".fNNN", var_ and
// lev_ pairs, leftlon, rightlon, toplat, bottomlat), answering from the demonstration forecast, so
// "Download New" completes without a network. It serves 10 m wind (UGRD, VGRD) and sea-level pressure
// (PRMSL) of any run that has begun by now; a request for nothing it holds, a run still to come or a
// malformed request is answered 404 with a line saying why, as the real service answers a missing file.
//
// Thread safety: main thread (the Qt event loop).
//
// Example:
//   FilterServiceFake service(forecast, [] { return os::toDateValue(os::Clock::utcNow()); });
//   if (!service.Listen(18089)) fail(service.Error());
#pragma once

#include "testing/demodata/DemoForecast.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <map>
#include <string>

class QTcpSocket;

namespace orveld::demo {

class FilterServiceFake : public QObject {
public:
    struct Reply {
        int status = 404;
        QByteArray body;
    };

    // nowOle gives the present (UTC OLE date): runs after it are not out yet.
    FilterServiceFake(const DemoForecast& forecast, std::function<double()> nowOle);

    // Listens on the loopback address (port 0: any free port); false with Error().
    bool Listen(quint16 port);
    [[nodiscard]] quint16 Port() const { return m_server.serverPort(); }
    [[nodiscard]] std::string Error() const { return m_server.errorString().toStdString(); }
    [[nodiscard]] int Answered() const { return m_answered; }

    // The answer to one request target.
    [[nodiscard]] Reply Answer(const QUrl& url) const;

private:
    void onRead(QTcpSocket* socket);

    const DemoForecast& m_forecast;
    std::function<double()> m_now;
    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    int m_answered = 0;
};

}  // namespace orveld::demo
