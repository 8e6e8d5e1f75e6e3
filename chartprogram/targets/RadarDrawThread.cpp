/*
 * Sleeps on one manual-reset event, renders the overlay once per wake and then notifies the view's
 * owner. The end request raises its flag before the event, so the loop finds the flag set when it
 * wakes.
 */
#include "chartprogram/targets/RadarDrawThread.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/targets/detail/ViewHooks.h"
#include "platform/threads/WorkerThread.h"

namespace orveld::targets {
namespace {
constexpr int kWaitMs = 5000;
}

RadarDrawThread::RadarDrawThread(RadarManager3& manager, MapView* view) : m_manager(manager), m_view(view) {}

RadarDrawThread::~RadarDrawThread()
{
    RequestEnd();
    Join();
}

void RadarDrawThread::Resume()
{
    if (m_thread.joinable() || m_end) return;
    m_thread = std::thread([this] { execute(); });
}

void RadarDrawThread::RequestEnd()
{
    m_end = true;
    m_wake.set();
}

void RadarDrawThread::Join()
{
    if (m_thread.joinable()) m_thread.join();
}

void RadarDrawThread::execute()
{
    if (!m_view) return;
    (void)threads::lowerCurrentThreadPriority();
    while (!m_end) {
        if (!m_wake.wait(kWaitMs)) continue;
        if (m_end) break;
        // Reset before rendering, not after: a wake that comes during the render stays set and
        // brings another pass, so its turn or chart is not lost.
        m_wake.reset();
        detail::RenderViewRadarOverlay(*m_view);
        ++m_passes;
        if (MapViewNotify notify = m_view->notify) {
            // The owner shows the new picture; the value tells whether the chart under it is new too.
            const std::int32_t value = m_manager.TakeChartRedrawn() ? 1 : 0;
            (void)notify(kNotifyNewPicture, value, m_view, 0, "");
        }
    }
}

}  // namespace orveld::targets
