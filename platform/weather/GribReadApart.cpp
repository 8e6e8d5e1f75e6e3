#include "platform/weather/GribReadApart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherTypes.h"

extern char** environ;

namespace orveld::weather {

namespace {

// The result's head: this text and the whole result's length.
constexpr std::string_view kMagic = "ORVELD-GRIB-RESULT-2";
static_assert(kMagic.size() + sizeof(std::uint64_t) == kGribResultHeadBytes);
// A request: this text, 'F' (a file) or 'D' (a folder), the path's length and the path.
constexpr std::string_view kRequestMagic = "GRIBREAD";
constexpr std::size_t kRequestHeadBytes = kRequestMagic.size() + 1 + sizeof(std::uint32_t);
constexpr std::size_t kMaxRequestPath = 64 * 1024;

template <typename T>
void put(std::string& out, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void putArray(std::string& out, const std::vector<T>& values)
{
    put<std::uint64_t>(out, values.size());
    if (!values.empty()) out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

template <typename T>
void putArray(std::string& out, const std::basic_string<T>& values)
{
    put<std::uint64_t>(out, values.size());
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// Reads what put wrote, refusing anything past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    template <typename T>
    bool get(T& value)
    {
        if (m_bytes.size() - m_at < sizeof value) return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }

    template <typename T>
    bool getArray(std::vector<T>& values)
    {
        std::uint64_t count = 0;
        if (!get(count) || count > (m_bytes.size() - m_at) / sizeof(T)) return false;
        values.resize(static_cast<std::size_t>(count));
        if (count > 0) std::memcpy(values.data(), m_bytes.data() + m_at, values.size() * sizeof(T));
        m_at += values.size() * sizeof(T);
        return true;
    }

    bool getText(std::string& text)
    {
        std::uint64_t count = 0;
        if (!get(count) || count > m_bytes.size() - m_at) return false;
        text.assign(m_bytes.data() + m_at, static_cast<std::size_t>(count));
        m_at += static_cast<std::size_t>(count);
        return true;
    }

    [[nodiscard]] bool atEnd() const { return m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The result can be no larger than the points a read may hold, with their grids and times.
constexpr std::size_t kMaxResultBytes = kMaxGribPoints * sizeof(float) + 64u * 1024 * 1024;

// --- the readers ---------------------------------------------------------------------------------------------

// A reading program serving reads: its process (leading a process group of its own) and our end of the
// socket that is its standard input and output.
struct ReaderProcess {
    pid_t pid = 0;
    int fd = -1;
};

struct ReadingState {
    std::mutex mutex;
    std::filesystem::path program;
    std::uint64_t naming = 0;        // counts the namings: a reader of an earlier one is not kept
    ReaderProcess kept;              // waiting for a read
    std::set<pid_t> busy;            // reading now (not yet waited for, so their ids stay theirs)
    bool ended = false;
    bool startFailureTold = false;
    std::string notice;              // the start failure not yet taken by the user's side
    GribReadLimitForTesting limitForTesting;
};

ReadingState& state()
{
    static ReadingState s;
    return s;
}

// Ends the reader (and anything it started) and waits for it; its wait status.
int endReader(ReaderProcess& r)
{
    int status = 0;
    if (r.pid > 0) {
        ::kill(-r.pid, SIGKILL);
        ::kill(r.pid, SIGKILL);
        while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (r.fd >= 0) ::close(r.fd);
    r = {};
    return status;
}

// 0 once started, else the error number.
int startReader(const std::filesystem::path& program, ReaderProcess& out)
{
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that an end takes everything the reader started; the signals as a program
    // starts with them, whatever the calling thread blocks or the caller ignores.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t standard;
    sigemptyset(&standard);
    for (const int number : {SIGPIPE, SIGALRM, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&standard, number);
    posix_spawnattr_setsigdefault(&attributes, &standard);
    std::string programText = program.string();
    std::string option = "--serve";
    char* argv[] = {programText.data(), option.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, programText.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (spawned != 0) {
        ::close(sockets[0]);
        return spawned;
    }
    out = {child, sockets[0]};
    return 0;
}

// A kept reader is still there and has said nothing since its last answer (a reader that ended, or one that
// wrote past its answer, would spoil the next read).
bool stillWaiting(const ReaderProcess& r)
{
    pollfd p{r.fd, POLLIN, 0};
    int n = 0;
    while ((n = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

// Puts a reader that answered back as the kept one, or ends it when another is kept, the naming changed
// or reading has ended.
void keepReader(ReaderProcess r, std::uint64_t naming)
{
    ReadingState& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (!s.ended && s.naming == naming && s.kept.pid == 0) {
            s.kept = r;
            return;
        }
    }
    endReader(r);
}

enum class Exchange {
    kWhole,     // the whole answer is read
    kNothing,   // the reader ended (or closed its end) before it answered anything
    kBroken,    // it ended half way, or wrote something that is no answer
    kLate,      // it did not answer before the deadline
};

// Waits until fd is ready for `events` or the deadline has passed (false).
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count() + 1, 60'000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;   // the read or write that follows tells what is wrong
    }
}

Exchange exchange(int fd, std::string_view request, std::chrono::steady_clock::time_point deadline, std::string& answer)
{
    while (!request.empty()) {
        if (!waitFor(fd, POLLOUT, deadline)) return Exchange::kLate;
        // MSG_NOSIGNAL: a reader that has ended makes an error here, not a SIGPIPE that ends this program.
        const ssize_t n = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;   // an answer it wrote before it ended is still read
        request.remove_prefix(static_cast<std::size_t>(n));
    }
    answer.assign(kGribResultHeadBytes, '\0');
    std::size_t have = 0;
    bool headRead = false;
    while (have < answer.size()) {
        if (!waitFor(fd, POLLIN, deadline)) return Exchange::kLate;
        const ssize_t n = ::recv(fd, answer.data() + have, answer.size() - have, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return have == 0 ? Exchange::kNothing : Exchange::kBroken;
        have += static_cast<std::size_t>(n);
        if (!headRead && have == kGribResultHeadBytes) {
            const auto length = gribResultLength(answer);
            if (!length || *length > kMaxResultBytes) return Exchange::kBroken;
            headRead = true;
            answer.resize(*length);
        }
    }
    return Exchange::kWhole;
}

// What the files to read hold together (a folder: every file in it, more than readGribFolder takes).
std::uintmax_t bytesToRead(const std::filesystem::path& path, bool folder)
{
    std::error_code ec;
    if (!folder) {
        const auto size = std::filesystem::file_size(path, ec);
        return ec ? 0 : size;
    }
    std::uintmax_t total = 0;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        const auto size = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
        if (!sizeError) total += size;
    }
    return total;
}

std::chrono::milliseconds limitFor(std::uintmax_t bytes)
{
    ReadingState& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.limitForTesting.fixed) return *s.limitForTesting.fixed;
    return std::chrono::duration_cast<std::chrono::milliseconds>(gribReadLimit(bytes) * s.limitForTesting.scale);
}

// Reading here for want of a reader: told once, in the log and to the user.
void tellStartFailure(const std::filesystem::path& program, int error)
{
    ReadingState& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.startFailureTold) return;
    s.startFailureTold = true;
    s.notice = "The forecast reading program " + program.string() + " cannot be started (" + std::strerror(error) +
               "): forecasts are read inside the chart program, which a damaged file can end.";
    std::fprintf(stderr, "Weather: %s\n", s.notice.c_str());
}

com::HRESULT readHere(const std::filesystem::path& path, bool folder, std::vector<std::shared_ptr<const WeatherField>>& out)
{
    return folder ? readGribFolder(path, out) : readGribFile(path, out);
}

std::string describeEnd(int status)
{
    if (WIFSIGNALED(status)) return "ended on signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
    return "was ended";
}

}  // namespace

void setGribReaderProgram(std::filesystem::path program)
{
    ReadingState& s = state();
    ReaderProcess kept;
    {
        const std::lock_guard lock(s.mutex);
        s.program = std::move(program);
        ++s.naming;
        s.ended = false;
        s.startFailureTold = false;
        s.notice.clear();
        kept = std::exchange(s.kept, {});
    }
    endReader(kept);
}

std::filesystem::path gribReaderProgram()
{
    ReadingState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.program;
}

std::chrono::milliseconds gribReadLimit(std::uintmax_t bytes)
{
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    const std::uintmax_t megabytes = std::min<std::uintmax_t>((bytes + kMegabyte - 1) / kMegabyte, kMaxGribFileBytes / kMegabyte);
    return std::chrono::seconds(30) + std::chrono::seconds(2) * static_cast<std::int64_t>(megabytes);
}

void setGribReadLimitForTesting(const GribReadLimitForTesting& limit)
{
    ReadingState& s = state();
    const std::lock_guard lock(s.mutex);
    s.limitForTesting = limit;
}

std::string takeGribReaderNotice()
{
    ReadingState& s = state();
    const std::lock_guard lock(s.mutex);
    return std::exchange(s.notice, {});
}

pid_t keptGribReaderForTesting()
{
    ReadingState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.kept.pid;
}

void endGribReading()
{
    ReadingState& s = state();
    ReaderProcess kept;
    {
        const std::lock_guard lock(s.mutex);
        s.ended = true;
        kept = std::exchange(s.kept, {});
        // Their reads see the end and wait for them; the ids stay theirs until then.
        for (const pid_t pid : s.busy) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
    }
    endReader(kept);
}

void prepareGribReading()
{
    ReadingState& s = state();
    std::filesystem::path program;
    std::uint64_t naming = 0;
    {
        const std::lock_guard lock(s.mutex);
        if (s.ended || s.kept.pid != 0) return;
        program = s.program;
        naming = s.naming;
    }
    if (program.empty()) return prepareGribDecoding();
    ReaderProcess reader;
    if (const int error = startReader(program, reader); error != 0) {
        tellStartFailure(program, error);
        return prepareGribDecoding();
    }
    keepReader(reader, naming);
}

std::string encodeGribResult(com::HRESULT hr, const std::vector<std::shared_ptr<const WeatherField>>& fields)
{
    // Sized first: a result holds a forecast's every value, and growing it would copy them again and again.
    std::size_t size = kGribResultHeadBytes + sizeof(std::int32_t) + sizeof(std::uint64_t);
    for (const auto& f : fields) {
        size += 4 * sizeof(std::int32_t) + 4 * sizeof(std::uint64_t) + 2 * sizeof(double) + 1 + f->level.size() +
                (f->grid->latitudes.size() + f->times.size()) * sizeof(double);
        for (const auto& values : f->data) size += sizeof(std::uint64_t) + values.size() * sizeof(float);
    }
    std::string out;
    out.reserve(size);
    out.append(kMagic);
    put<std::uint64_t>(out, 0);   // the length, once known
    put<std::int32_t>(out, hr);
    put<std::uint64_t>(out, fields.size());
    for (const auto& f : fields) {
        put<std::int32_t>(out, f->type);
        putArray(out, f->level);
        const GridGeometry& g = *f->grid;
        put<std::int32_t>(out, g.ni);
        put<std::int32_t>(out, g.nj);
        putArray(out, g.latitudes);
        put<double>(out, g.firstLongitude);
        put<double>(out, g.lonStep);
        put<std::uint8_t>(out, g.global ? 1 : 0);
        putArray(out, f->times);
        put<std::int32_t>(out, f->components);
        put<std::uint64_t>(out, f->data.size());
        for (const auto& values : f->data) putArray(out, values);
    }
    const std::uint64_t length = out.size();
    std::memcpy(out.data() + kMagic.size(), &length, sizeof length);
    return out;
}

std::optional<std::size_t> gribResultLength(std::string_view head)
{
    if (head.size() < kGribResultHeadBytes || head.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    std::uint64_t length = 0;
    std::memcpy(&length, head.data() + kMagic.size(), sizeof length);
    if (length < kGribResultHeadBytes || length > kMaxResultBytes) return std::nullopt;
    return static_cast<std::size_t>(length);
}

std::string encodeGribRequest(const std::filesystem::path& path, bool folder)
{
    const std::string& text = path.native();
    std::string out(kRequestMagic);
    out.push_back(folder ? 'D' : 'F');
    put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
    return out;
}

std::optional<std::size_t> decodeGribRequest(std::string_view bytes, std::filesystem::path& path, bool& folder)
{
    const std::size_t known = std::min(bytes.size(), kRequestMagic.size());
    if (bytes.substr(0, known) != kRequestMagic.substr(0, known)) return std::nullopt;
    if (bytes.size() > kRequestMagic.size() && bytes[kRequestMagic.size()] != 'F' && bytes[kRequestMagic.size()] != 'D')
        return std::nullopt;
    if (bytes.size() < kRequestHeadBytes) return 0;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + kRequestMagic.size() + 1, sizeof length);
    if (length == 0 || length > kMaxRequestPath) return std::nullopt;
    if (bytes.size() < kRequestHeadBytes + length) return 0;
    const std::string_view text = bytes.substr(kRequestHeadBytes, length);
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    path = std::filesystem::path(std::string(text));
    folder = bytes[kRequestMagic.size()] == 'D';
    return kRequestHeadBytes + length;
}

bool decodeGribResult(std::string_view bytes, com::HRESULT& hr, std::vector<std::shared_ptr<const WeatherField>>& fields)
{
    fields.clear();
    if (gribResultLength(bytes) != bytes.size()) return false;
    Reader in(bytes.substr(kGribResultHeadBytes));
    std::uint64_t count = 0;
    if (!in.get(hr) || !in.get(count)) return false;
    std::vector<std::shared_ptr<const GridGeometry>> grids;   // fields on one grid share it, as the reader's do
    std::vector<std::shared_ptr<const WeatherField>> read;
    for (std::uint64_t i = 0; i < count; ++i) {
        auto f = std::make_shared<WeatherField>();
        GridGeometry g;
        std::uint8_t global = 0;
        std::uint64_t arrays = 0;
        if (!in.get(f->type) || !in.getText(f->level) || !in.get(g.ni) || !in.get(g.nj) || !in.getArray(g.latitudes) ||
            !in.get(g.firstLongitude) || !in.get(g.lonStep) || !in.get(global) || !in.getArray(f->times) ||
            !in.get(f->components) || !in.get(arrays))
            return false;
        g.global = global != 0;
        // What the reader promises of a field (WeatherData.h), which the drawing and the read-outs rely on (a
        // column found by its longitude over the step must be a number).
        const auto finite = [](double v) { return std::isfinite(v); };
        // Latitudes ascend (a grid of one latitude repeats it), times ascend and differ.
        const auto ascending = [&](const std::vector<double>& v, bool distinct) {
            if (!std::all_of(v.begin(), v.end(), finite)) return false;
            return distinct ? std::adjacent_find(v.begin(), v.end(), std::greater_equal<>()) == v.end()
                            : std::adjacent_find(v.begin(), v.end(), std::greater<>()) == v.end();
        };
        if (g.ni <= 0 || g.nj <= 0 || g.latitudes.size() != static_cast<std::size_t>(g.nj) || !ascending(g.latitudes, false) ||
            g.latitudes.front() < -90.0 - 1e-6 || g.latitudes.back() > 90.0 + 1e-6 || !finite(g.firstLongitude) ||
            std::fabs(g.firstLongitude) > 720.0 || !finite(g.lonStep) || g.lonStep < 360.0 / 1e18 ||
            g.lonStep * static_cast<double>(g.ni - 1) > 360.0 + 1e-3 || f->times.empty() || !ascending(f->times, true) ||
            (f->components != 1 && f->components != 2 && f->components != 4) || f->type < kTypePressure || f->type > kTypeWaterLevel ||
            arrays != f->times.size() * static_cast<std::size_t>(f->components))
            return false;
        f->data.resize(static_cast<std::size_t>(arrays));
        for (auto& values : f->data)
            if (!in.getArray(values) || values.size() != g.points()) return false;
        auto same = std::find_if(grids.begin(), grids.end(), [&](const auto& known) { return *known == g; });
        if (same == grids.end()) {
            grids.push_back(std::make_shared<const GridGeometry>(std::move(g)));
            same = std::prev(grids.end());
        }
        f->grid = *same;
        read.push_back(std::move(f));
    }
    if (!in.atEnd()) return false;
    fields = std::move(read);
    return true;
}


int runGribReader(const std::filesystem::path& path, bool folder, int fd)
{
    std::vector<std::shared_ptr<const WeatherField>> fields;
    const com::HRESULT hr = readHere(path, folder, fields);
    return writeAll(fd, encodeGribResult(hr, fields)) ? 0 : 1;
}

int serveGribReads(int in, int out)
{
    prepareGribDecoding();
    std::string pending;
    char buffer[4096];
    for (;;) {
        std::filesystem::path path;
        bool folder = false;
        std::optional<std::size_t> used;
        while ((used = decodeGribRequest(pending, path, folder)) == std::size_t{0}) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return pending.empty() ? 0 : 1;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        if (!used) return 1;
        pending.erase(0, *used);
        // Should the chart program have gone while the decoder hangs, the reader ends itself, well after the
        // chart program would have ended it.
        const auto limit = std::chrono::duration_cast<std::chrono::seconds>(gribReadLimit(bytesToRead(path, folder)));
        ::alarm(static_cast<unsigned>(2 * limit.count()));
        std::vector<std::shared_ptr<const WeatherField>> fields;
        const com::HRESULT hr = readHere(path, folder, fields);
        ::alarm(0);
        if (!writeAll(out, encodeGribResult(hr, fields))) return 1;
    }
}

com::HRESULT readGribApart(const std::filesystem::path& path, bool folder, std::vector<std::shared_ptr<const WeatherField>>& out)
{
    out.clear();
    ReadingState& s = state();
    std::filesystem::path program;
    std::uint64_t naming = 0;
    {
        const std::lock_guard lock(s.mutex);
        if (s.ended) return com::E_ABORT;
        program = s.program;
        naming = s.naming;
    }
    if (program.empty()) return readHere(path, folder, out);

    const std::string pathText = path.string();
    const std::string request = encodeGribRequest(path, folder);
    const std::chrono::milliseconds limit = limitFor(bytesToRead(path, folder));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (bool fresh = false;; fresh = true) {
        ReaderProcess reader;
        {
            const std::lock_guard lock(s.mutex);
            if (s.ended) return com::E_ABORT;
            if (!fresh && s.naming == naming) reader = std::exchange(s.kept, {});
        }
        if (reader.pid != 0 && !stillWaiting(reader)) {
            endReader(reader);
            fresh = true;
        }
        if (reader.pid == 0) {
            fresh = true;
            if (const int error = startReader(program, reader); error != 0) {
                tellStartFailure(program, error);
                return readHere(path, folder, out);
            }
        }
        bool endedBefore = false;
        {
            const std::lock_guard lock(s.mutex);
            endedBefore = s.ended;
            if (!endedBefore) s.busy.insert(reader.pid);
        }
        if (endedBefore) {
            endReader(reader);
            return com::E_ABORT;
        }
        std::string answer;
        const Exchange outcome = exchange(reader.fd, request, deadline, answer);
        bool ended = false;
        {
            const std::lock_guard lock(s.mutex);
            s.busy.erase(reader.pid);
            ended = s.ended;
        }
        if (ended) {
            endReader(reader);
            return com::E_ABORT;
        }
        com::HRESULT hr = kFileCorrupted;
        if (outcome == Exchange::kWhole && decodeGribResult(answer, hr, out)) {
            keepReader(reader, naming);
            if (hr == com::S_OK && out.empty()) return kFileCorrupted;   // a read is whole only with a field
            if (hr != com::S_OK) out.clear();
            return hr;
        }
        out.clear();
        // A kept reader that ended while it waited (killed from outside, say) has not read this file: a
        // fresh one reads it.
        if (outcome == Exchange::kNothing && !fresh) {
            endReader(reader);
            continue;
        }
        const int status = endReader(reader);
        if (outcome == Exchange::kLate) {
            std::fprintf(stderr, "Weather: reading '%s' did not end within %lld s: the reader was ended and the file is taken as damaged\n",
                         pathText.c_str(), static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        } else if (outcome == Exchange::kWhole) {
            std::fprintf(stderr, "Weather: the reading of '%s' gave no result that can be read: the file is taken as damaged\n", pathText.c_str());
        } else {
            std::fprintf(stderr, "Weather: the reader of '%s' %s before its result was whole: the file is taken as damaged\n",
                         pathText.c_str(), describeEnd(status).c_str());
        }
        return kFileCorrupted;
    }
}

}  // namespace orveld::weather
