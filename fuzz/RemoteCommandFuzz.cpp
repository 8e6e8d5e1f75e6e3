// Fuzz target of the remote command server: one read of a client, through the whole request handling
// with a stand-in remote view and route store. Invariants: every update bracket opened is closed, a
// requested picture is never larger than the screen, only replicated routes are marked deleted, a screen capture
// is answered with a JPEG.
#include "chartprogram/mainwindow/RemoteCommandServer.h"
#include "chartprogram/mainwindow/RequestFlags.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

struct View final : orveld::RemoteViewControl {
    int open = 0;
    void BeginUpdate() override { ++open; }
    void EndUpdate() override { --open; }
    void SetCenter(orveld::GeoPoint) override {}
    void CenterOnScreenPoint(int, int) override {}
    void SetScale(double s) override {
        if (!(s > 0)) __builtin_trap();
    }
    void SetRotation(double) override {}
    void UseS52Presentation(bool) override {}
    void SetColourScheme(int s) override {
        if (s < 0 || s > 2) __builtin_trap();
    }
    void SetDisplayCategory(int) override {}
    void ApplyInitialValues(const orveld::TMapViewSettings&) override {}
    void SetClassOverrides(const orveld::ClassOverrideTable&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    View view;
    std::map<std::uint32_t, UserObjectRecord> routes;
    for (std::uint32_t id = 1; id <= 3; ++id) {
        UserObjectRecord r;
        r.setKind(kObjectRoute);
        r.setId(id);
        r.setType(static_cast<std::uint16_t>(id == 3 ? 30 : 27));
        r.setLength(10);
        r.setPointCount(3);
        routes[id] = r;
    }
    RemoteCommandHooks h;
    // A small screen, so that a capture request goes through the JPEG reply.
    h.CaptureScreen = [] {
        QImage screen(64, 48, QImage::Format_RGB32);
        screen.fill(qRgb(40, 80, 120));
        return screen;
    };
    h.ScreenSize = [] { return QSize(640, 480); };
    h.RemoteView = [&view]() -> RemoteViewControl* { return &view; };
    h.SizeServerBitmap = [](int w, int ht) {
        if (w < 1 || ht < 1 || w > 640 || ht > 480) __builtin_trap();
    };
    h.RouteReplicationActive = [] { return true; };
    h.ReplicationCountdown = [] { return 0; };
    h.CurrentRouteId = [] { return 2u; };
    h.ReadRouteRecord = [&routes](std::uint32_t id, UserObjectRecord& out) {
        const auto it = routes.find(id);
        if (it == routes.end()) return false;
        out = it->second;
        return true;
    };
    h.RewriteRouteRecord = [&routes](const UserObjectRecord& r) {
        if (routes[r.id()].type() != 27 || r.type() != 28) __builtin_trap();
        routes[r.id()] = r;
        return true;
    };
    h.Log = [](const std::string&) {};
    RemoteCommandServer server(std::move(h));
    server.ServerSocket3ClientRead(std::string(reinterpret_cast<const char*>(data), size), nullptr);
    if (view.open != 0) __builtin_trap();
    // A capture's reply is its header and the JPEG's bytes (SOI first).
    if (const std::size_t head = server.lastReply().find("$SCDMP,"); head != std::string::npos) {
        const std::size_t body = server.lastReply().find("\r\n", head);
        if (body == std::string::npos || server.lastReply().compare(body + 2, 2, "\xFF\xD8") != 0) __builtin_trap();
    }
    if (routes[3].type() != 30) __builtin_trap();
    resetRequestFlagsForTesting();
    return 0;
}
