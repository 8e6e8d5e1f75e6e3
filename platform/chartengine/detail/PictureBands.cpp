#include "platform/chartengine/detail/PictureBands.h"

#include <algorithm>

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

PictureBands::PictureBands(int count) : m_count(std::max(1, count))
{
    for (int i = 0; i < m_count; ++i) m_bands.push_back(std::make_unique<Band>());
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

PictureBands* PictureBands::begin(QPainter& picture, QSize size)
{
    end();
    if (m_count < 2 || !picture.isActive() || !picture.device() || picture.device()->devType() != QInternal::Image) return nullptr;
    if (!picture.paintEngine() || picture.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
    if (!picture.deviceTransform().isIdentity() || picture.hasClipping() || picture.compositionMode() != QPainter::CompositionMode_SourceOver ||
        picture.opacity() != 1.0)
        return nullptr;
    const auto* image = static_cast<const QImage*>(picture.device());
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default: return nullptr;
    }
    const int height = image->height();
    if (height < 64 * m_count || size.isEmpty()) return nullptr;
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
        const int top = height * i / m_count, bottom = height * (i + 1) / m_count;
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
    run([&](int band) {
        Band& b = *m_bands[static_cast<std::size_t>(band)];
        job(b.painter);
    });
}

void PictureBands::run(const std::function<void(int)>& job)
{
    if (m_threads.empty())
        for (int i = 1; i < m_count; ++i) m_threads.emplace_back([this] { workerLoop(); });
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_completed = 0;
        generation = ++m_generation;
        m_ticket.store(generation << kBandBits);
    }
    m_wake.notify_all();
    // The calling thread takes bands too: on a busy machine the workers may come late, and whatever they
    // have not started by then it paints itself.
    takeBands(generation, job);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_completed == m_count; });
    m_job = nullptr;
}

void PictureBands::takeBands(std::uint64_t generation, const std::function<void(int)>& job)
{
    for (;;) {
        std::uint64_t ticket = m_ticket.load();
        const auto band = static_cast<int>(ticket & ((1u << kBandBits) - 1));
        if ((ticket >> kBandBits) != generation || band >= m_count) return;
        if (!m_ticket.compare_exchange_weak(ticket, ticket + 1)) continue;
        job(band);
        bool last = false;
        {
            std::lock_guard lock(m_mutex);
            last = ++m_completed == m_count;
        }
        if (last) m_done.notify_all();
    }
}

void PictureBands::workerLoop()
{
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop) return;
            seen = m_generation;
            job = m_job;
        }
        // A job of a generation that has ended is never called: its bands are all taken.
        if (job) takeBands(seen, *job);
    }
}

}  // namespace orveld::chartengine::detail
