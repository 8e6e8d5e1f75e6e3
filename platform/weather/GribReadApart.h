// GribReadApart: a forecast read in a process of its own. ecCodes has ended the reading process on damaged
// files that passed every check the reader makes before it (an abort on a GRIB 1 message, a read past a short
// data section); a fault in a decoder we do not own must not end the chart program. The reading program
// ("gribreader", built beside quarn3) reads the file or folder with readGribFile/readGribFolder and writes
// the result back.
//
// One reading program is kept for the session: started on first use (or by prepareGribReading), it reads
// one file after the other over its standard input and output, so that a repeated load costs what a read
// in this process costs and not a program's start with ecCodes's own. Every answer is checked whole; a
// reader that ends on a signal, writes a result that cannot be read, or runs past gribReadLimit is ended and
// the file is kFileCorrupted; the next read starts a fresh reader. A reader's verdict is its answer alone:
// how it ends afterwards (a leak report of the sanitizer build) does not matter.
//
// While no reading program is named (tests, tools, the fuzz target) a file is read in the calling process.
// A reading program that cannot be started is told once (on stderr and by takeGribReaderNotice) and the
// file is read here as before: the forecast is not lost for a broken installation.
//
// Thread safety: reads may run on several threads at once (one kept reader serves one of them; the others
// start readers of their own, ended after their read); the program is named once at start-up.
//
// Example (quarn3's start and exit):
//   weather::setGribReaderProgram(programFolder / weather::kGribReaderProgramName);
//   ...
//   weather::endGribReading();
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/weather/WeatherData.h"

namespace orveld::weather {

inline constexpr std::string_view kGribReaderProgramName = "gribreader";

// Names the reading program; an empty path reads in this process again. Ends the kept reader, reads again
// after endGribReading, and tells a reader that cannot be started anew.
void setGribReaderProgram(std::filesystem::path program);
[[nodiscard]] std::filesystem::path gribReaderProgram();

// A file (folder false) or a folder of GRIB files (as readGribFolder) read by the reading program.
// com::E_ABORT once endGribReading has run.
[[nodiscard]] com::HRESULT readGribApart(const std::filesystem::path& path, bool folder,
                                         std::vector<std::shared_ptr<const WeatherField>>& out);

// Starts the kept reader ahead of the first read, which then finds ecCodes's definitions read; without a
// reading program the decoding is prepared here (prepareGribDecoding). Any thread.
void prepareGribReading();

// Ends every reading program, the kept one and those reading now (their reads end with com::E_ABORT), and
// starts none until the program is named again: the program's exit, which must never wait on a reader.
void endGribReading();

// The longest a reader may take over files of `bytes` together: 30 s and 2 s a megabyte, which a sound file
// stays far below also on a busy machine.
[[nodiscard]] std::chrono::milliseconds gribReadLimit(std::uintmax_t bytes);
// The limit of the reads of a test: gribReadLimit times the test's time scale (a sanitizer build on a busy
// machine), or a fixed one (a test's reader that hangs). {} puts gribReadLimit back.
struct GribReadLimitForTesting {
    double scale = 1.0;
    std::optional<std::chrono::milliseconds> fixed;
};
void setGribReadLimitForTesting(const GribReadLimitForTesting& limit);

// The reader not told yet that cannot be started, as a sentence for the user; empty when there is none or
// it was taken before (told once per program naming).
[[nodiscard]] std::string takeGribReaderNotice();

// The process id of the kept reader waiting for a read; 0 while there is none.
[[nodiscard]] pid_t keptGribReaderForTesting();

// The reading program's work. One read: the result of reading path written to the descriptor fd (0 once
// written). Served reads: requests read from `in` and each answered on `out` until `in` ends (0), or 1
// when a request cannot be read or an answer cannot be written.
int runGribReader(const std::filesystem::path& path, bool folder, int fd);
int serveGribReads(int in, int out);

// A request as quarn3 writes it, and read back: the bytes taken (0 while the request is not whole), or
// nullopt when the bytes are not such a request.
[[nodiscard]] std::string encodeGribRequest(const std::filesystem::path& path, bool folder);
[[nodiscard]] std::optional<std::size_t> decodeGribRequest(std::string_view bytes, std::filesystem::path& path, bool& folder);

// The result as the reading program writes it, and read back (false: not such a result). The result starts
// with kGribResultHeadBytes that tell its whole length (gribResultLength: nullopt when they do not).
inline constexpr std::size_t kGribResultHeadBytes = 28;
[[nodiscard]] std::string encodeGribResult(com::HRESULT hr, const std::vector<std::shared_ptr<const WeatherField>>& fields);
[[nodiscard]] std::optional<std::size_t> gribResultLength(std::string_view head);
[[nodiscard]] bool decodeGribResult(std::string_view bytes, com::HRESULT& hr, std::vector<std::shared_ptr<const WeatherField>>& fields);

}  // namespace orveld::weather
