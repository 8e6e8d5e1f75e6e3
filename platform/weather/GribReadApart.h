// GribReadApart: a forecast read in a process of its own. ecCodes has ended the reading process on damaged
// files that passed every check the reader makes before it (an abort on a GRIB 1 message, a read past a short
// data section); a fault in a decoder we do not own must not end the chart program. The reading program
// ("gribreader", built beside quarn3) reads the file or folder with readGribFile/readGribFolder and writes
// the result to its standard output; a reading program that ends on a signal or with a result that cannot be
// read makes the file kFileCorrupted.
//
// While no reading program is named (tests, tools, the fuzz target) a file is read in the calling process.
// A reading program that cannot be started is told in the log and the file is read here as before: the
// forecast is not lost for a broken installation.
//
// Thread safety: reads may run on several threads at once; the program is named once at start-up.
//
// Example (quarn3's start):
//   weather::setGribReaderProgram(programFolder / weather::kGribReaderProgramName);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/weather/WeatherData.h"

namespace orveld::weather {

inline constexpr std::string_view kGribReaderProgramName = "gribreader";

// Names the reading program; an empty path reads in this process again.
void setGribReaderProgram(std::filesystem::path program);
[[nodiscard]] std::filesystem::path gribReaderProgram();

// A file (folder false) or a folder of GRIB files (as readGribFolder) read by the reading program.
[[nodiscard]] com::HRESULT readGribApart(const std::filesystem::path& path, bool folder,
                                         std::vector<std::shared_ptr<const WeatherField>>& out);

// The reading program's work: the result of reading path, written to the file descriptor fd. 0 once written.
int runGribReader(const std::filesystem::path& path, bool folder, int fd);

// The result as the reading program writes it, and read back (false: not such a result).
[[nodiscard]] std::string encodeGribResult(com::HRESULT hr, const std::vector<std::shared_ptr<const WeatherField>>& fields);
[[nodiscard]] bool decodeGribResult(std::string_view bytes, com::HRESULT& hr, std::vector<std::shared_ptr<const WeatherField>>& fields);

}  // namespace orveld::weather
