// One 100 ms tick's network traffic into the link buffers. Goal: at most 0.5 ms.
//   NetIntake: 24 datagrams of 1 KiB spread over the six link buffers (links 1..4 and the two radar
//     channels), the intake's checks and appends alone.
//   UdpLinksToBuffers: the same 24 datagrams sent on loopback to four UDP links of the network
//     endpoints and read by their handlers until every byte is in a buffer (the send is outside the
//     timing; the event loop's delivery and the handlers are inside).
//   Jpeg1920x1080: the JPEG of a full-screen picture, as the screen capture request sends it (reported).
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/mainwindow/RemoteCommandServer.h"
#include "chartprogram/sensors/PortTable.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtNetwork/QUdpSocket>

#include <string>
#include <vector>

namespace orveld {
namespace {

constexpr int kDatagrams = 24;
constexpr std::size_t kDatagramBytes = 1024;

// 1 KiB of sentences, as a sensor sends them.
std::string datagram(int n) {
    std::string d;
    while (d.size() < kDatagramBytes - 80) {
        d += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
        d += "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n";
    }
    d.resize(kDatagramBytes - 2);
    d += "\r\n";
    (void)n;
    return d;
}

void BM_NetIntake(benchmark::State& state) {
    std::vector<std::string> data;
    for (int i = 0; i < kDatagrams; ++i) data.push_back(datagram(i));
    for (auto _ : state) {
        state.PauseTiming();
        PortTable ports;
        NetworkCounters counters;
        state.ResumeTiming();
        for (int i = 0; i < kDatagrams; ++i) {
            const int buffer = i % 6;
            benchmark::DoNotOptimize(NetIntake(ports, buffer < 4 ? buffer : 0, data[std::size_t(i)], buffer < 4 ? 0 : buffer - 3, counters));
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(ports.LinkText(5).size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NetIntake)->Unit(benchmark::kMicrosecond);

void BM_UdpLinksToBuffers(benchmark::State& state) {
    PortTable ports;
    NetworkEndpointSettings s;
    std::vector<quint16> portsUsed;
    for (int k = 0; k < 4; ++k) {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        s.linkEnabled[std::size_t(k)] = true;
        s.linkAddress[std::size_t(k)] = "0.0.0.0";
        s.linkPort[std::size_t(k)] = probe.localPort();
        portsUsed.push_back(probe.localPort());
    }
    s.routeToRadarLocalIp = "127.0.0.1";
    NetworkEndpointHooks h;
    h.Log = [](const std::string&) {};
    NetworkEndpoints net(s, h, ports);
    net.OpenNetworkInput();
    QUdpSocket sender;
    std::vector<QByteArray> data;
    for (int i = 0; i < kDatagrams; ++i) data.push_back(QByteArray::fromStdString(datagram(i)));
    for (auto _ : state) {
        state.PauseTiming();
        ports.PollLinks();   // the tick's parse empties the buffers (not timed)
        for (int i = 0; i < kDatagrams; ++i) sender.writeDatagram(data[std::size_t(i)], QHostAddress::LocalHost, portsUsed[std::size_t(i % 4)]);
        state.ResumeTiming();
        std::size_t total = 0;
        while (total < kDatagrams * kDatagramBytes) {
            QCoreApplication::processEvents();
            total = 0;
            for (int k = 0; k < 4; ++k) total += ports.LinkText(k).size();
        }
    }
}
BENCHMARK(BM_UdpLinksToBuffers)->Unit(benchmark::kMicrosecond);

void BM_Jpeg1920x1080(benchmark::State& state) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(163, 180, 183));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 400; ++i) {
            p.setPen(QColor((i * 37) % 255, (i * 91) % 255, (i * 53) % 255));
            p.drawLine((i * 97) % 1920, (i * 31) % 1080, (i * 53) % 1920, (i * 71) % 1080);
            p.drawText((i * 41) % 1900, (i * 29) % 1080, QString::number(i * 7));
        }
        p.fillRect(1500, 0, 420, 1080, QColor(40, 40, 48));
    }
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(image).size());
}
BENCHMARK(BM_Jpeg1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orveld

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
