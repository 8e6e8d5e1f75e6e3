#include "platform/weather/GribReadApart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherTypes.h"

extern char** environ;

namespace orveld::weather {

namespace {

constexpr std::string_view kMagic = "ORVELD-GRIB-RESULT-1";

std::mutex programMutex;
std::filesystem::path readerProgram;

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
        std::vector<char> chars;
        if (!getArray(chars)) return false;
        text.assign(chars.begin(), chars.end());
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

}  // namespace

void setGribReaderProgram(std::filesystem::path program)
{
    const std::lock_guard lock(programMutex);
    readerProgram = std::move(program);
}

std::filesystem::path gribReaderProgram()
{
    const std::lock_guard lock(programMutex);
    return readerProgram;
}

std::string encodeGribResult(com::HRESULT hr, const std::vector<std::shared_ptr<const WeatherField>>& fields)
{
    std::string out(kMagic);
    put<std::int32_t>(out, hr);
    put<std::uint64_t>(out, fields.size());
    for (const auto& f : fields) {
        put<std::int32_t>(out, f->type);
        putArray(out, std::vector<char>(f->level.begin(), f->level.end()));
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
    return out;
}

bool decodeGribResult(std::string_view bytes, com::HRESULT& hr, std::vector<std::shared_ptr<const WeatherField>>& fields)
{
    fields.clear();
    if (bytes.substr(0, kMagic.size()) != kMagic) return false;
    Reader in(bytes.substr(kMagic.size()));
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
    const com::HRESULT hr = folder ? readGribFolder(path, fields) : readGribFile(path, fields);
    return writeAll(fd, encodeGribResult(hr, fields)) ? 0 : 1;
}

com::HRESULT readGribApart(const std::filesystem::path& path, bool folder, std::vector<std::shared_ptr<const WeatherField>>& out)
{
    out.clear();
    const std::filesystem::path program = gribReaderProgram();
    const auto here = [&] { return folder ? readGribFolder(path, out) : readGribFile(path, out); };
    if (program.empty()) return here();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return here();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string programText = program.string();
    std::string option = folder ? "--folder" : "--file";
    std::string pathText = path.string();
    char* argv[] = {programText.data(), option.data(), pathText.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, programText.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        std::fprintf(stderr, "Weather: the reading program '%s' cannot be started (%s); '%s' is read in the chart program\n",
                     programText.c_str(), std::strerror(spawned), pathText.c_str());
        return here();
    }

    std::string result;
    bool tooLarge = false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (result.size() + static_cast<std::size_t>(n) > kMaxResultBytes) {
            tooLarge = true;
            break;
        }
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);   // a reader past the limit gets a broken pipe and ends
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    com::HRESULT hr = kFileCorrupted;
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "Weather: reading '%s' ended on signal %d: the file is taken as damaged\n", pathText.c_str(), WTERMSIG(status));
        return kFileCorrupted;
    }
    if (tooLarge || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decodeGribResult(result, hr, out)) {
        std::fprintf(stderr, "Weather: the reading of '%s' gave no result that can be read: the file is taken as damaged\n", pathText.c_str());
        out.clear();
        return kFileCorrupted;
    }
    if (hr == com::S_OK && out.empty()) return kFileCorrupted;   // a read is whole only with a field
    if (hr != com::S_OK) out.clear();
    return hr;
}

}  // namespace orveld::weather
