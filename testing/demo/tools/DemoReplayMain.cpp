// demo_replay --file FILE --link PATH [--speed N] [--once]: plays an NMEA file into a pseudo-terminal
// whose slave end PATH links to (scripts/run maps COM1 there). Ends on SIGINT or SIGTERM and removes the link.
#include "testing/demo/DemoReplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
orveld::demo::DemoReplay* g_replay = nullptr;
void onSignal(int) {
    if (g_replay) g_replay->Stop();
}
}  // namespace

int main(int argc, char** argv) {
    orveld::demo::ReplayOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--file" && i + 1 < argc) o.file = argv[++i];
        else if (a == "--link" && i + 1 < argc) o.link = argv[++i];
        else if (a == "--speed" && i + 1 < argc) o.speed = std::atof(argv[++i]);
        else if (a == "--once") o.once = true;
        else {
            std::fprintf(stderr, "usage: demo_replay --file FILE --link PATH [--speed N] [--once]\n");
            return 2;
        }
    }
    if (o.file.empty() || o.link.empty() || !(o.speed > 0)) {
        std::fprintf(stderr, "usage: demo_replay --file FILE --link PATH [--speed N] [--once]\n");
        return 2;
    }
    orveld::demo::DemoReplay replay(o);
    if (!replay.Open()) {
        std::fprintf(stderr, "demo_replay: %s\n", replay.lastError().c_str());
        return 1;
    }
    g_replay = &replay;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("demo_replay: %s -> %s\n", o.link.c_str(), replay.slavePath().c_str());
    std::fflush(stdout);
    replay.Run();
    g_replay = nullptr;
    return 0;
}
