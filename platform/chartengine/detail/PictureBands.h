// PictureBands: paints one picture in horizontal bands side by side, for the player's areas, lines and symbols.
//
// Each band has its own painter over the whole picture (the same pixels as the picture's own painter),
// clipped to the band's rows. A band painter lays out every shape exactly as one painter over the whole
// picture does; the clip only keeps its pixels to its rows, so the bands together give the picture pixel for
// pixel, wherever their borders lie. A chart is seldom as dense at its top as at its bottom: the borders are
// placed so that the bands share an estimate of the painting cost evenly, not the rows. The bands are taken
// in turn by the calling thread and worker threads started at first use and kept until the bands go; what
// the workers have not taken the caller paints.
//
// Only a picture that one painter would paint plainly is split: a QImage of 32-bit pixels through the
// raster engine, no transform, no clip, source-over at full opacity. begin() refuses the others (the
// caller then paints on its own painter).
//
// Thread safety: begin, paint and end on one thread (the player's drawing thread); a job runs on every band
// at once and must touch nothing shared but what it only reads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QSize>

class QPainter;

namespace orveld::chartengine::detail {

class PictureBands {
public:
    // Fewer items than this are painted on the picture's own painter: handing them out costs more.
    static constexpr std::size_t kSmallestRun = 8;
    // The fewest rows of a band.
    static constexpr int kLeastRows = 8;

    // The number of bands for this machine: its processors, at most 4; 1 means no bands.
    [[nodiscard]] static int DefaultCount();

    explicit PictureBands(int count);
    ~PictureBands();
    PictureBands(const PictureBands&) = delete;
    PictureBands& operator=(const PictureBands&) = delete;

    [[nodiscard]] int Count() const { return m_count; }

    // Whether begin would split the picture `picture` paints (see above).
    [[nodiscard]] bool Splits(const QPainter& picture, QSize size) const;
    // Opens the band painters over the picture `picture` paints; their render hints are the picture's.
    // `rowCosts` estimates what painting each row of the picture costs (any unit; rows beyond it cost
    // nothing): the bands' borders share it out evenly. Empty: bands of even rows. Returns this, or nullptr
    // (nothing opened) for a picture that is not split (see above).
    PictureBands* begin(QPainter& picture, QSize size, const std::vector<double>& rowCosts = {});
    // Runs `job` once for every band with its painter; returns when every band is done.
    void paint(const std::function<void(QPainter&)>& job);
    // Closes the band painters.
    void end();
    // The first row of each band and the end of the last, for `count` bands over `height` rows sharing
    // `rowCosts` evenly (see begin); every band has kLeastRows at least when the height allows.
    [[nodiscard]] static std::vector<int> Borders(int count, int height, const std::vector<double>& rowCosts);
    // Runs `job` once for every task number (0 .. tasks-1), the tasks taken in turn by the bands side by
    // side, band painters open or not; returns when every task is done. At most kMaxTasks tasks.
    static constexpr int kMaxTasks = 255;
    void run(int tasks, const std::function<void(int)>& job);

private:
    struct Band;
    // A ticket: the generation, the number of tasks and the next task to take, 8 bits each of the last two.
    static constexpr unsigned kTaskBits = 8;
    // How long a worker looks out for the next job before it sleeps, and the caller for the others' last
    // tasks.
    static constexpr std::chrono::microseconds kWorkerSpin{100};
    static constexpr std::chrono::microseconds kCallerSpin{2000};
    void workerLoop();
    void takeTasks(std::uint64_t generation, const std::function<void(int)>& job);

    int m_count = 1;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0;                                        // guarded by m_mutex
    std::atomic<int> m_completed{0};                                       // tasks done; reset under m_mutex
    std::atomic<std::uint64_t> m_ticket{0};                                // set under m_mutex
    bool m_stop = false;                                                   // guarded by m_mutex
    std::atomic<const std::function<void(int)>*> m_job{nullptr};           // set under m_mutex, before the ticket
    bool m_open = false;
};

}  // namespace orveld::chartengine::detail
