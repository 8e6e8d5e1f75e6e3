// routing_service_fake: answers the routing requests of an exchange folder once, or writes the demo
// mode's prepared answers.
//
//   routing_service_fake FOLDER                 answer every FOLDER/<ticket>.req
//   routing_service_fake --demo-answers DIR     write the five prepared pairs into DIR
#include "testing/routing/FakeRoutingService.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--demo-answers") == 0) {
        const int n = orveld::WriteDemoAnswers(argv[2]);
        std::printf("%d prepared answers written to %s\n", n, argv[2]);
        return n == 5 ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER | --demo-answers DIR\n", argv[0]);
        return 2;
    }
    orveld::FakeRoutingService service(argv[1]);
    std::printf("%d requests answered\n", service.AnswerAll());
    return 0;
}
