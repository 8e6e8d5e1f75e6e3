// routing_service_fake: answers the routing requests of an exchange folder once, or writes the demo
// mode's prepared answers.
//
//   routing_service_fake FOLDER                 answer every FOLDER/<ticket>.req
//   routing_service_fake --demo-answers DIR     write the five prepared pairs into DIR
//   routing_service_fake --watch FOLDER         answer every request of FOLDER as it comes, until stopped
#include "testing/routing/FakeRoutingService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--demo-answers") == 0) {
        const int n = orveld::WriteDemoAnswers(argv[2]);
        std::printf("%d prepared answers written to %s\n", n, argv[2]);
        return n == 5 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--watch") == 0) {
        std::signal(SIGTERM, stop);
        std::signal(SIGINT, stop);
        orveld::FakeRoutingService service(argv[2]);
        // A second is well within the main window's 10 s poll.
        while (g_stop == 0) {
            (void)service.AnswerAll();
            for (int i = 0; i < 10 && g_stop == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER | --demo-answers DIR | --watch FOLDER\n", argv[0]);
        return 2;
    }
    orveld::FakeRoutingService service(argv[1]);
    std::printf("%d requests answered\n", service.AnswerAll());
    return 0;
}
