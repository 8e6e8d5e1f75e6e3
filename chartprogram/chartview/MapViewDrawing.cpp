// MapView: the background drawing thread, its start and stop, its loop and the hand-over of a finished picture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include <QtGui/QPainter>

#include "chartprogram/chartview/GeoDrawSink.h"
#include "chartprogram/chartview/MapBGDrawThread.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld {

using chartengine::EngineFactory;

// --- the thread ---------------------------------------------------------------------------------------------------

MapBGDrawThread::MapBGDrawThread(MapView* view) : m_view(view) {}

MapBGDrawThread::~MapBGDrawThread()
{
    RequestStop();
    Join();
}

bool MapBGDrawThread::Start()
{
    return m_worker.start("MapBGDrawThread", [this](std::stop_token) {
        Execute();
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_cv.notify_all();
    });
}

void MapBGDrawThread::Execute()
{
    if (!m_view) return;
    try {
        std::uint64_t passesAtCrash = 0;
        int delayMs = kFirstRestartDelayMs;
        m_view->BK_Execute();
        while (m_view->bkRun && m_view->bkRestart) {
            m_view->bkRestart = false;
            // Passes that keep failing wait longer each time; a pass drawn since the last failure starts over.
            const std::uint64_t passes = m_view->drawingPasses.load();
            if (passes != passesAtCrash) delayMs = kFirstRestartDelayMs;
            passesAtCrash = passes;
            char line[96];
            std::snprintf(line, sizeof line, "<MapView::BK_Execute> Restarting in %d ms", delayMs);
            m_view->Log(1, line);
            ++m_restarts;
            if (m_stop.wait(delayMs)) break;
            delayMs = std::min(delayMs * 2, kMaxRestartDelayMs);
            m_view->BK_Execute();
        }
    } catch (...) {
        // The thread ends; the view starts a new one when asked.
    }
}

void MapBGDrawThread::RequestStop() { m_stop.set(); }

bool MapBGDrawThread::WaitFinished(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; });
}

void MapBGDrawThread::Join() { m_worker.stop(); }

// --- start and stop -----------------------------------------------------------------------------------------------

bool StartBackgroundDraw(MapView& view)
{
    if (view.bkThread) return false;
    view.wakeEvent = std::make_shared<threads::Event>(threads::EventReset::Manual, false);
    view.stateEvent = std::make_shared<threads::Event>(threads::EventReset::Manual, false);
    auto thread = std::make_unique<MapBGDrawThread>(&view);
    view.bkStopping = false;
    view.bkRun = true;
    if (thread->Start()) {
        view.bkThread = std::move(thread);
        return true;
    }
    view.bkRun = false;
    view.wakeEvent.reset();
    view.stateEvent.reset();
    return false;
}

bool MapView::StopBackgroundDraw()
{
    if (!bkThread) return false;
    // bkStopping first: a body starting right now sees it and does not run (BK_Execute).
    bkStopping = true;
    bkRun = false;
    if (stateEvent) stateEvent->set();
    if (wakeEvent) wakeEvent->set();
    bkThread->RequestStop();
    if (!bkThread->WaitFinished(5000)) Log(0, "<MapView::StopBackgroundDraw> Drawing thread still busy after 5000 ms, waiting");
    // The thread is joined in every case: closing the events or freeing the view under it would leave it
    // drawing into freed memory.
    bkThread->Join();
    bkThread.reset();
    wakeEvent.reset();
    stateEvent.reset();
    return true;
}

// --- the loop ----------------------------------------------------------------------------------------------------

namespace {

// The view state a pass draws for.
struct PassState {
    std::uint32_t scale = 0;
    GeoPoint centre;
    std::int32_t ppm = 0;
    double ppmY = 0;
    double rotation = 0;
    ChartPalette palette;
    std::int32_t databaseCount = 0;
};

// The redraw requests counted when the pass of this drawing thread began; read when its picture is presented.
// Each view has a drawing thread of its own; on other threads it stays unset.
thread_local std::optional<std::uint32_t> t_passRequests;

}  // namespace

void MapView::BK_Execute()
{
    bkRun = true;
    if (bkStopping) bkRun = false;
    Log(0, "<MapView::BK_Execute> BK_Execute started");
    TMapDrawContext ctx;
    try {
        if (stateEvent) (void)stateEvent->wait();
        bkProjection = EngineFactory::CreateProjection();
        if (!bkProjection) throw std::runtime_error("projection");
        bkViewport = EngineFactory::CreateViewport();
        if (!bkViewport) throw std::runtime_error("viewport");
        ctx.projection = bkProjection;
        ctx.viewport = bkViewport;
        bkContext = &ctx;
        Log(1, "<MapView::BK_Execute> Entering main loop");
        while (bkRun) {
            bkDrawing = false;
            if (wakeEvent) (void)wakeEvent->wait();
            if (!bkRun) break;
            // The pass counts as running from the moment it takes the wake: a painter that finds neither the wake
            // set nor a pass running wakes the thread again.
            bkDrawing = true;
            // Reset before reading what this pass draws (the radar layer among it): a request made from here on
            // wakes the next pass instead of being cleared unserved.
            if (wakeEvent) wakeEvent->reset();
            if (!ctx.player && presentation) {
                ctx.player = EngineFactory::CreatePlayer();
                bkPlayer = ctx.player;
                if (drawSink) {
                    drawSink->Disconnect();
                    drawSink.reset();
                }
            }
            if (drawSink && radarOverlay == 0) {
                drawSink->Disconnect();
                drawSink.reset();
            }
            const WeatherOverlayManager* weather = viewId == 27 ? WeatherOverlayInstance() : nullptr;
            const bool weatherShown = weather != nullptr && weather->IsOverlayVisible();
            if (!drawSink && (radarOverlay != 0 || (aioLoaded && aioShown) || weatherShown)) {
                drawSink = std::make_unique<GeoDrawSink>(this, ctx.player);
                aioAreaDrawn = false;
                aioTextDrawn = false;
                if (!drawSink->Connect()) drawSink.reset();
            }
            if (passHookForTesting) passHookForTesting();

            const std::uint32_t requested = redrawRequests.load();
            t_passRequests = requested;
            PassState state;
            {
                const auto lock = LockPicture();
                state = {scale,    {centreLon, centreLat}, static_cast<std::int32_t>(ppmX), static_cast<double>(ppmY), rotation,
                         palette, static_cast<std::int32_t>(databases.size())};
            }
            chartengine::TGeoProjectionInit init{state.scale, state.centre.x, state.centre.y, 2000, 2000, static_cast<double>(state.ppm),
                                                 state.ppmY};
            (void)bkProjection->SetInit(init);
            bkViewport->SetRotation(state.rotation);

            WinRect client;
            if (!clientRect(&client)) continue;
            bool needsDrawing = true;
            QImage* picture = back.Prepare(ScreenSize(), client, state.centre, state.scale, state.rotation, state.ppm, state.palette,
                                           state.databaseCount, &needsDrawing);
            if (picture) {
                WinRect logical;
                QPoint origin;
                CentredClientRect(client, &logical, &origin);
                // A fresh information object per pass: the main thread may still read the one of a picture it
                // took before.
                if (auto fresh = EngineFactory::CreateGeoInfo()) back.info = fresh;
                {
                    QPainter painter(picture);
                    painter.save();
                    // The backdrop covers the picture when it is drawn: no background fill under it.
                    if (!backdropCovers(client)) FillBackground(&painter, nullptr);
                    SetupCentredDC(&painter, origin.x(), origin.y());
                    ctx.info = back.info;
                    BackgroundDraw(&painter, logical, ctx, back);
                    painter.restore();
                }
                ++drawingPasses;
                if (!bkRun) break;
                if (drawnHookForTesting) drawnHookForTesting();
                if (sceneMatchesView(back, client)) PresentNewPicture(true);
                // A redraw asked for while this pass drew (a selection cleared, a switch turned) may not be in
                // its picture: the picture is shown, as it is newer, but stays marked stale so the next pass
                // is drawn and shown too. Without this the request's own pass found the picture current.
                if (redrawRequests.load() != requested) {
                    const auto lock = LockPicture();
                    front.state |= Scene::kDirty;
                }
                WinRect again;
                if (clientRect(&again) && !sceneMatchesView(front, again) && wakeEvent) wakeEvent->set();
            }
            if (routeCheckStarted.exchange(false) && routeCheck.wakeEvent) routeCheck.wakeEvent->set();
        }
        Log(1, "<MapView::BK_Execute> Exited main loop");
    } catch (...) {
        Log(1, "<MapView::BK_Execute> CRASHED!!");
        bkRestart = true;
        Log(1, "<MapView::BK_Execute> Exited main loop");
    }
    if (drawSink) {
        drawSink->Disconnect();
        drawSink.reset();
    }
    bkContext = nullptr;
    bkPlayer.reset();
    bkProjection.reset();
    bkViewport.reset();
    bkDrawing = false;
    Log(0, "<MapView::BK_Execute> Terminated");
}

QSize MapView::PictureSize() const
{
    const auto lock = LockPicture();
    return {front.drawnRect.right - front.drawnRect.left, front.drawnRect.bottom - front.drawnRect.top};
}

bool MapView::sceneMatchesView(const Scene& scene, const WinRect& client) const
{
    const auto lock = LockPicture();
    return scene.Matches(client, {centreLon, centreLat}, scale, rotation, static_cast<std::int32_t>(ppmX), palette,
                         static_cast<std::int32_t>(databases.size()));
}

bool MapView::ShowsCurrentState() const
{
    WinRect client;
    if (!initialised || !clientRect(&client)) return false;
    const auto lock = LockPicture();
    return front.state == Scene::kPresented && sceneMatchesView(front, client);
}

void MapView::PresentNewPicture(bool swap)
{
    WinRect client;
    (void)clientRect(&client);
    std::unique_lock<std::recursive_mutex> radar;
    if (radarLock) radar = std::unique_lock(*radarLock);
    bool swapped = false;
    if (swap && !sceneMatchesView(front, client)) {
        swapped = true;
        {
            // The exchange only: painting reads the front picture under pictureLock.
            const auto lock = LockPicture();
            front.Swap(back);
            foreground.info = front.info;
            // A redraw asked for while the pass drew may not be in its picture: it is shown stale at once,
            // under the same lock, so that nothing takes it for the picture of that redraw even for a moment.
            if (t_passRequests && redrawRequests.load() != *t_passRequests) front.state |= Scene::kDirty;
        }
        // The foreground conversions follow the picture shown.
        std::lock_guard canvas(canvasLock);
        if (canvasProjection) {
            chartengine::TGeoProjectionInit init = canvasProjection->GetInit();
            init.centreLon = front.centreLon;
            init.centreLat = front.centreLat;
            init.scale = front.scale;
            init.ppmX = front.pixelsPerMetre;
            init.ppmY = front.pixelsPerMetre;
            if (canvasProjection->SetInit(init) == com::S_OK) (void)canvasProjection->GetInit();
        }
        if (canvasViewport) canvasViewport->SetRotation(front.rotation);
    }
    RadarOverlayManager* radarManager = RadarManager3();
    // The radar overlay takes the chart of this pass. When the front picture was already current it stays shown,
    // but it may hold the echoes of an earlier turn composed into it: captured as the chart, they would be kept
    // as chart drawn above the radar and stay frozen on the screen. The pass's own picture shows the same
    // state without echoes, and is the one whose radar layer was just captured.
    if (radarOverlay != 0 && radarManager) radarManager->CaptureBackground(swap && !swapped ? back.image : front.image);
    if (notify && (radarOverlay == 0 || !radarManager)) notify(kNotifyNewPicture, 1, this, 0, "");
    if (stateEvent) stateEvent->set();
}

}  // namespace orveld
