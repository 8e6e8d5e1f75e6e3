// gribreader: reads forecast files for quarn3, so that a fault in the GRIB decoder ends this program and not
// the chart program (see platform/weather/GribReadApart.h). --serve: reads one file or folder after the other
// as quarn3 asks on the standard input and answers each on the standard output, until the input ends.
// --file PATH or --folder PATH: reads that one and writes the result to the standard output. Exit status 0
// once the result is written (served: the input ended), 1 when it cannot be, 2 on a wrong call.
#include "platform/weather/GribReadApart.h"

#include <cstdio>
#include <string_view>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--serve") {
        // The answers go to a descriptor of their own; anything a library prints goes to the standard error
        // instead of into an answer.
        const int answers = ::dup(STDOUT_FILENO);
        if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
        return orveld::weather::serveGribReads(STDIN_FILENO, answers);
    }
    if (argc != 3 || (std::string_view(argv[1]) != "--file" && std::string_view(argv[1]) != "--folder")) {
        std::fprintf(stderr, "usage: gribreader --serve | --file PATH | --folder PATH\n");
        return 2;
    }
    return orveld::weather::runGribReader(argv[2], std::string_view(argv[1]) == "--folder", STDOUT_FILENO);
}
