/*
 * Keeps the picture, worker thread and property values that a chart view works with.
 * Scene::Prepare asks Matches whether the stored picture still fits the requested view, makes a
 * bitmap through CreateDrawingBitmap only when none of the right size is left, and records the new
 * state; Swap then exchanges two records without copying pixels. CThreadData pairs Start with
 * Stop: they share a running flag, a wake event and a finished flag, and a record can be started
 * again after Stop. ViewPropertyTable keeps codes and values in parallel vectors and turns them
 * into the engine's draw properties.
 */
#include "chartprogram/chartview/MapViewRecords.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include "platform/threads/WorkerThread.h"

namespace orveld {

// The copy is a new object, and Scene::Matches compares palettes by pointer, so a copy does not
// match its source even with equal colours.
ChartPalette CopyChartPalette(const ChartPalette& palette)
{
    if (!palette) return nullptr;
    return std::make_shared<const std::vector<chartengine::ColorRef>>(*palette);
}

// Picks the smallest squared RGB distance. For grey 60 against entries black and grey 100 the
// distances are 3*3600 = 10800 and 3*1600 = 4800, so index 1 wins. On a tie the lower index stays,
// and an empty list gives 0.
std::uint16_t NearestPaletteIndex(const std::vector<chartengine::ColorRef>& entries, chartengine::ColorRef colour)
{
    std::uint16_t best = 0;
    long bestDistance = -1;
    // The second bound keeps the index within the 16-bit result.
    for (std::size_t i = 0; i < entries.size() && i <= 0xFFFF; ++i) {
        const long dr = chartengine::redOf(entries[i]) - chartengine::redOf(colour);
        const long dg = chartengine::greenOf(entries[i]) - chartengine::greenOf(colour);
        const long db = chartengine::blueOf(entries[i]) - chartengine::blueOf(colour);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint16_t>(i);
        }
    }
    return best;
}

QImage CreateDrawingBitmap(QSize screen, std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, uchar** bits)
{
    if (width == 0) width = screen.width();
    if (height == 0) height = screen.height();
    // Also catches a zero size whose replacement from the screen is itself zero.
    if (width <= 0 || height <= 0) return {};
    if (bitsPerPixel == 8) {
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull()) return image;
        QList<QRgb> table(256);
        // A grey ramp: pixel value i shows as grey i, so the index can be read back from the
        // colour.
        for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
        image.setColorTable(table);
        return image;
    }
    QImage::Format format = QImage::Format_RGB32;
    bool handOut = true;
    switch (bitsPerPixel) {
    case 16: format = QImage::Format_RGB16; break;
    case 24: format = QImage::Format_RGB888; break;
    case 32: format = QImage::Format_RGB32; break;
    default: handOut = false; break;
    }
    QImage image(width, height, format);
    if (!image.isNull() && handOut && bits) *bits = image.bits();
    return image;
}

// --- Scene -----------------------------------------------------------------------------------------------------

QImage* Scene::Prepare(QSize screen, const WinRect& client, GeoPoint centre, std::uint32_t scaleIn, double rotationIn,
                       std::int32_t ppm, const ChartPalette& paletteIn, std::int32_t databases, bool* needsDrawing)
{
    if (needsDrawing) *needsDrawing = true;
    // Subtracting in 64 bits keeps extreme edges from wrapping before the range checks below.
    const std::int64_t w = static_cast<std::int64_t>(client.right) - client.left;
    const std::int64_t h = static_cast<std::int64_t>(client.bottom) - client.top;
    // Both sides must be under 4 to be refused here; a 3 x 200 area goes on.
    if (w < 4 && h < 4) return nullptr;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return nullptr;
    // Only a size change discards the bitmap. With the same size but another view state, the old
    // bitmap is kept and drawn over, and needsDrawing stays true.
    if (!image.isNull() && (image.width() != w || image.height() != h)) {
        image = QImage();
        bits = nullptr;
    }
    const bool reuse = !image.isNull() && Matches(client, centre, scaleIn, rotationIn, ppm, paletteIn, databases);
    if (reuse) {
        if (needsDrawing) *needsDrawing = false;
    } else if (image.isNull()) {
        bitsPerPixel = 32;
        image = CreateDrawingBitmap(screen, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), 32, &bits);
        if (image.isNull()) {
            bits = nullptr;
            return nullptr;
        }
        screenWidth = screen.width();
        screenHeight = screen.height();
    }
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    centreLon = centre.x;
    centreLat = centre.y;
    scale = scaleIn;
    rotation = rotationIn;
    pixelsPerMetre = ppm;
    palette = paletteIn;
    databaseCount = databases;
    // Overwrites the dirty mark as well. The state is recorded before the caller has drawn, so a
    // repeated call with the same arguments reports that no drawing is needed.
    state = kPrepared;
    if (!info) info = chartengine::EngineFactory::CreateGeoInfo();
    return &image;
}

bool Scene::Matches(const WinRect& client, GeoPoint centre, std::uint32_t scaleIn, double rotationIn, std::int32_t ppm,
                    const ChartPalette& paletteIn, std::int32_t databases) const
{
    // The size is checked on the image itself, not on the recorded width and height. The palette
    // test is pointer identity.
    return !image.isNull() && image.width() == static_cast<std::int64_t>(client.right) - client.left &&
           image.height() == static_cast<std::int64_t>(client.bottom) - client.top && centreLon == centre.x &&
           centreLat == centre.y && scale == scaleIn && rotation == rotationIn && pixelsPerMetre == ppm &&
           palette == paletteIn && databaseCount == databases && (state & kDirty) == 0;
}

void Scene::Swap(Scene& o)
{
    std::swap(image, o.image);
    std::swap(screenWidth, o.screenWidth);
    std::swap(screenHeight, o.screenHeight);
    std::swap(width, o.width);
    std::swap(height, o.height);
    std::swap(centreLon, o.centreLon);
    std::swap(centreLat, o.centreLat);
    std::swap(scale, o.scale);
    std::swap(rotation, o.rotation);
    std::swap(pixelsPerMetre, o.pixelsPerMetre);
    std::swap(state, o.state);
    std::swap(info, o.info);
    std::swap(drawnRect, o.drawnRect);
    std::swap(palette, o.palette);
    std::swap(databaseCount, o.databaseCount);
    // The pixel pointer must travel with its image, since swapping images moves ownership of the
    // pixels and not the pixels themselves.
    std::swap(bits, o.bits);
    std::swap(bitsPerPixel, o.bitsPerPixel);
    // Replaces the state just taken over, including a dirty mark; the other record keeps this
    // one's former state.
    state = kPresented;
}

void Scene::Release()
{
    // Clearing comes before dropping the reference, so another holder of the object sees it
    // emptied too.
    if (info) {
        info->Clear();
        info.reset();
    }
    image = QImage();
    screenWidth = screenHeight = width = height = centreLon = centreLat = 0;
    scale = 0;
    rotation = 0;
    pixelsPerMetre = 0;
    state = kEmpty;
    drawnRect = {};
    palette.reset();
    databaseCount = 0;
    bits = nullptr;
    bitsPerPixel = 0;
}

// --- CThreadData -----------------------------------------------------------------------------------------------

CThreadData::CThreadData() : wakeEvent(std::make_shared<threads::Event>(threads::EventReset::Manual, true)) {}

// The worker has to be joined first: it may still use params, and destroying a joinable
// std::thread ends the program.
CThreadData::~CThreadData()
{
    Stop();
    params = {};
}

bool CThreadData::Start(void* parameter, Entry entry)
{
    if (m_thread.joinable() || !entry) return false;
    if (!wakeEvent) wakeEvent = std::make_shared<threads::Event>(threads::EventReset::Manual, true);
    // Set before the thread exists, so a worker that tests the flag at once does not see false and
    // quit.
    running = true;
    // std::thread has no timed join, so Stop polls this flag to apply its time limit.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        m_thread = std::thread([this, entry, parameter, finished] {
            threads::lowerCurrentThreadPriority();
            threadId = static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
            entry(parameter);
            finished->store(true);
        });
    } catch (...) {
        running = false;
        return false;
    }
    m_finished = std::move(finished);
    return true;
}

bool CThreadData::Stop()
{
    if (!m_thread.joinable()) return false;
    // The flag is cleared before the event is set, so a worker woken by the event already finds it
    // false.
    running = false;
    if (wakeEvent) wakeEvent->set();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
    QCoreApplication* app = QCoreApplication::instance();
    // Events are dispatched only when the caller is on the application object's thread; elsewhere
    // the loop just sleeps and polls.
    const bool pump = app && QThread::currentThread() == app->thread();
    while (!m_finished->load() && std::chrono::steady_clock::now() < deadline) {
        // A worker may wait for the owning thread: its queued events are dispatched meanwhile.
        if (pump) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Past the time limit the worker is still waited for: closing its handles under it would free what it uses.
    m_thread.join();
    m_finished.reset();
    // Released only after the join, because the worker may be waiting on it until then. Start
    // makes a new one.
    wakeEvent.reset();
    threadId = 0;
    return true;
}

// --- ViewPropertyTable -----------------------------------------------------------------------------------------

com::HRESULT ViewPropertyTable::Clear()
{
    if (count == 0) return com::S_FALSE;
    values.clear();
    codes.clear();
    values.shrink_to_fit();
    codes.shrink_to_fit();
    count = 0;
    return com::S_OK;
}

// Searches linearly; when the code is missing, *out is left as it was.
com::HRESULT ViewPropertyTable::Get(std::int32_t code, com::Variant* out) const
{
    if (!out) return com::E_INVALIDARG;
    for (std::uint32_t i = 0; i < count; ++i)
        if (codes[i] == code) {
            *out = values[i];
            return com::S_OK;
        }
    return com::S_FALSE;
}

com::HRESULT ViewPropertyTable::SetExisting(std::int32_t code, const com::Variant* value)
{
    if (!value) return com::E_INVALIDARG;
    for (std::uint32_t i = 0; i < count; ++i)
        if (codes[i] == code) {
            values[i] = *value;
            return com::S_OK;
        }
    return com::S_FALSE;
}

// Unlike SetExisting, a null value is accepted and also empties an entry that already exists.
com::HRESULT ViewPropertyTable::Set(std::int32_t code, const com::Variant* value)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (codes[i] == code) {
            values[i] = value ? *value : com::Variant();
            return com::S_OK;
        }
    // Code, value and count must grow together: codes[i] belongs to values[i], and the searches
    // run up to count.
    codes.push_back(code);
    values.push_back(value ? *value : com::Variant());
    ++count;
    return com::S_OK;
}

com::HRESULT ViewPropertyTable::Copy(ViewPropertyTable* destination, const ViewPropertyTable* source)
{
    if (!destination || !source) return com::E_INVALIDARG;
    // Without this early return, copying a table onto itself would clear the source before it is
    // read.
    if (destination == source) return com::S_OK;
    destination->Clear();
    destination->count = source->count;
    destination->codes = source->codes;
    destination->values = source->values;
    return com::S_OK;
}

chartengine::DrawProperties ViewPropertyTable::ToDrawProperties() const
{
    chartengine::DrawProperties out;
    // Codes are unique in the table, so no entry overwrites another here.
    for (std::uint32_t i = 0; i < count; ++i) out[codes[i]] = values[i];
    return out;
}

}  // namespace orveld
