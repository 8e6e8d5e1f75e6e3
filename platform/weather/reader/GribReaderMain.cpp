// gribreader: reads one forecast file (--file PATH) or a folder of them (--folder PATH) for quarn3 and writes
// the fields to its standard output, so that a fault in the GRIB decoder ends this program and not the chart
// program (see platform/weather/GribReadApart.h). Exit status 0 once the result is written, 2 on a wrong call.
#include "platform/weather/GribReadApart.h"

#include <cstdio>
#include <string_view>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string_view(argv[1]) != "--file" && std::string_view(argv[1]) != "--folder")) {
        std::fprintf(stderr, "usage: gribreader --file PATH | --folder PATH\n");
        return 2;
    }
    return orveld::weather::runGribReader(argv[2], std::string_view(argv[1]) == "--folder", STDOUT_FILENO);
}
