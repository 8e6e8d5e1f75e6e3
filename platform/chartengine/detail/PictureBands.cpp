#include "platform/chartengine/detail/PictureBands.h"

#include "platform/threads/Priority.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>


namespace orveld::chartengine::detail {

struct PictureBands::Band {
    QImage image;   // the picture's pixels, not owned
    QPainter painter;
};

int PictureBands::DefaultCount()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(processors, 1u, 4u));
}

PictureBands::PictureBands(int count) : m_count(std::clamp(count, 1, kMaxTasks))
{
    for (int i = 0; i < m_count; ++i) m_bands.push_back(std::make_unique<Band>());
}

std::vector<int> PictureBands::Borders(int count, int height, const std::vector<double>& rowCosts)
{
    count = std::max(1, count);
    height = std::max(0, height);
    std::vector<int> borders(static_cast<std::size_t>(count) + 1, height);
    borders[0] = 0;
    double total = 0;
    for (std::size_t y = 0; y < rowCosts.size() && y < static_cast<std::size_t>(height); ++y) total += std::max(0.0, rowCosts[y]);
    const int least = std::min(kLeastRows, height / count);
    if (!(total > 0) || !std::isfinite(total)) {
        for (int i = 1; i < count; ++i) borders[static_cast<std::size_t>(i)] = height * i / count;
        return borders;
    }
    // Each border at the row whose middle the share of the bands above it reaches, then kept kLeastRows
    // from its neighbours.
    const auto cost = [&rowCosts](int y) { return static_cast<std::size_t>(y) < rowCosts.size() ? std::max(0.0, rowCosts[static_cast<std::size_t>(y)]) : 0.0; };
    double above = 0;
    int y = 0;
    for (int i = 1; i < count; ++i) {
        const double share = total * i / count;
        for (; y < height && above + cost(y) / 2 < share; ++y) above += cost(y);
        borders[static_cast<std::size_t>(i)] = std::clamp(y, borders[static_cast<std::size_t>(i) - 1] + least, height - least * (count - i));
    }
    return borders;
}

PictureBands::~PictureBands()
{
    end();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

bool PictureBands::Splits(const QPainter& picture, QSize size) const
{
    if (m_count < 2 || !picture.isActive() || !picture.device() || picture.device()->devType() != QInternal::Image) return false;
    if (!picture.paintEngine() || picture.paintEngine()->type() != QPaintEngine::Raster) return false;
    if (!picture.deviceTransform().isIdentity() || picture.hasClipping() || picture.compositionMode() != QPainter::CompositionMode_SourceOver ||
        picture.opacity() != 1.0)
        return false;
    const auto* image = static_cast<const QImage*>(picture.device());
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default: return false;
    }
    return image->height() >= 64 * m_count && !size.isEmpty();
}

PictureBands* PictureBands::begin(QPainter& picture, QSize size, const std::vector<double>& rowCosts)
{
    end();
    if (!Splits(picture, size)) return nullptr;
    const auto* image = static_cast<const QImage*>(picture.device());
    const int height = image->height();
    const std::vector<int> borders = Borders(m_count, height, rowCosts);
    // The pixels the picture's painter writes: constBits does not detach a shared picture from them.
    auto* pixels = const_cast<uchar*>(image->constBits());
    for (int i = 0; i < m_count; ++i) {
        Band& band = *m_bands[static_cast<std::size_t>(i)];
        band.image = QImage(pixels, image->width(), height, image->bytesPerLine(), image->format());
        if (!band.painter.begin(&band.image)) {
            for (int k = 0; k < i; ++k) m_bands[static_cast<std::size_t>(k)]->painter.end();
            return nullptr;
        }
        band.painter.setRenderHints(picture.renderHints());
        const int top = borders[static_cast<std::size_t>(i)], bottom = borders[static_cast<std::size_t>(i) + 1];
        band.painter.setClipRect(QRect(0, top, image->width(), bottom - top));
    }
    m_open = true;
    return this;
}

void PictureBands::end()
{
    if (!m_open) return;
    m_open = false;
    for (auto& band : m_bands) {
        band->painter.end();
        band->image = QImage();
    }
}

void PictureBands::paint(const std::function<void(QPainter&)>& job)
{
    if (!m_open) return;
    run(m_count, [&](int band) { job(m_bands[static_cast<std::size_t>(band)]->painter); });
}

void PictureBands::run(int tasks, const std::function<void(int)>& job)
{
    tasks = std::clamp(tasks, 0, kMaxTasks);
    if (tasks == 0) return;
    if (m_threads.empty())
        for (int i = 1; i < m_count; ++i) m_threads.emplace_back([this] {
            (void)threads::askShortSlice();   // a band late by a slice holds up the picture
            workerLoop();
        });
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        m_job.store(&job);
        m_completed.store(0);
        generation = ++m_generation;
        m_ticket.store((generation << (2 * kTaskBits)) | (static_cast<std::uint64_t>(tasks) << kTaskBits));
    }
    m_wake.notify_all();
    // The calling thread takes tasks too: on a busy machine the workers may come late, and whatever they
    // have not started by then it does itself.
    takeTasks(generation, job);
    // The others' last tasks end within a fraction of a millisecond mostly, sooner than a sleeping thread
    // is woken: the caller looks out for them a while, giving way to other threads, before it sleeps.
    const auto until = std::chrono::steady_clock::now() + kCallerSpin;
    while (m_completed.load() != tasks && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this, tasks] { return m_completed.load() == tasks; });
    m_job.store(nullptr);
}

void PictureBands::takeTasks(std::uint64_t generation, const std::function<void(int)>& job)
{
    constexpr std::uint64_t mask = (1u << kTaskBits) - 1;
    for (;;) {
        std::uint64_t ticket = m_ticket.load();
        const auto task = static_cast<int>(ticket & mask);
        const auto tasks = static_cast<int>((ticket >> kTaskBits) & mask);
        if ((ticket >> (2 * kTaskBits)) != generation || task >= tasks) return;
        if (!m_ticket.compare_exchange_weak(ticket, ticket + 1)) continue;
        job(task);
        if (m_completed.fetch_add(1) + 1 == tasks) {
            // Under the mutex: the caller checks the count and goes to sleep under it, so it cannot miss this.
            std::lock_guard lock(m_mutex);
            m_done.notify_all();
        }
    }
}

void PictureBands::workerLoop()
{
    std::uint64_t seen = 0;
    for (;;) {
        // The next job of a picture mostly follows within a fraction of a millisecond, sooner than a sleeping
        // thread is woken: a worker looks out for it a while, giving way to other threads, before it sleeps.
        std::uint64_t generation = m_ticket.load() >> (2 * kTaskBits);
        const auto until = std::chrono::steady_clock::now() + kWorkerSpin;
        while (generation == seen && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
            generation = m_ticket.load() >> (2 * kTaskBits);
        }
        if (generation == seen) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop) return;
            generation = m_generation;
        }
        seen = generation;
        // A job of a generation that has ended is never called: its tasks are all taken.
        if (const std::function<void(int)>* job = m_job.load()) takeTasks(seen, *job);
    }
}

}  // namespace orveld::chartengine::detail
