// Steps handed to the main thread, the workers' owner, and the window closing while a worker waits on a
// question: the worker is released with Stop and everything is joined before the managers go.
#include "chartprogram/chartloader/MainThreadCall.h"

#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/chartloader/ChartLoadThread.h"
#include "chartprogram/chartloader/LoaderThreads.h"
#include "chartprogram/chartloader/tests/FakeLoaderWindow.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <thread>

namespace orveld {
namespace {

using loadertest::FakeLoaderWindow;

// A window whose steps go through a real MainThreadCall.
class CallingWindow : public FakeLoaderWindow {
public:
    MainThreadCall call;
    bool RunOnMainThread(const std::function<void()>& step) override { return call.Run(step); }
};

TEST(MainThreadCall, StepsRunOnTheMainThreadAndTheWorkerWaits) {
    MainThreadCall call;
    QThread* main = QThread::currentThread();
    QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    bool ran = false;
    std::thread worker([&] {
        ran = call.Run([&] { ranOn = QThread::currentThread(); });
        returned = true;
    });
    ASSERT_TRUE(testing::waitUntil([&] {
        QCoreApplication::processEvents();
        return returned.load();
    })) << "the worker's step to run on the main thread";
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, main);
    // On the main thread a step runs at once.
    bool direct = false;
    EXPECT_TRUE(call.Run([&] { direct = true; }));
    EXPECT_TRUE(direct);
}

TEST(MainThreadCall, ClosingReleasesAWaitingWorkerWithoutRunningItsStep) {
    MainThreadCall call;
    std::atomic<bool> started{false};
    bool ran = true;
    bool stepRan = false;
    std::thread worker([&] {
        started = true;
        ran = call.Run([&] { stepRan = true; });
    });
    ASSERT_TRUE(testing::waitUntil([&] { return started.load(); })) << "the worker to start";
    // No events are processed: the step is still waiting when the window closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    call.Close();
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(stepRan);
    EXPECT_FALSE(call.Run([] {})) << "closed: nothing runs";
}

TEST(LoaderThreads, ClosingMidQuestionStopsTheLoadAndJoinsIt) {
    CallingWindow window;
    S63Manager manager;
    S57Importer importer;
    setS63Manager(&manager);
    setS57Importer(&importer);
    ResetLoaderFlags();
    // A worker that puts a question to the window and waits for it.
    class Asking : public ChartLoadThread {
    public:
        Asking(LoaderWindowSteps& w, std::atomic<int>& answer) : ChartLoadThread("", w), m_answer(answer) {}

    protected:
        void Execute() override { m_answer = AskUser("\r\nAA500010.001 VERIFICATION ERROR: x", "AA500010.001"); }

    private:
        std::atomic<int>& m_answer;
    };
    std::atomic<int> answer{0};
    LoaderThreads threads;
    ASSERT_TRUE(threads.Start(std::make_unique<Asking>(window, answer)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // the question is queued, not yet shown
    threads.Shutdown(&window.call);
    EXPECT_EQ(threads.Count(), 0U);
    EXPECT_EQ(answer.load(), kErrorReportStop);
    EXPECT_TRUE(LoaderAbort.load());
    setS57Importer(nullptr);
    setS63Manager(nullptr);
    ResetLoaderFlags();
}

TEST(LoaderThreads, FinishedWorkersAreFreedOnTheMainThread) {
    FakeLoaderWindow window;
    setS63Manager(nullptr);
    LoaderThreads threads;
    ASSERT_TRUE(threads.Start(std::make_unique<ChartLoadThread>("", window)));
    EXPECT_EQ(threads.Count(), 1U);
    // The worker runs at the lowest priority: on a loaded machine it may wait long for a processor.
    ASSERT_TRUE(testing::waitUntil([&] { return threads.ReapFinished() == 1; }, orveld::testing::scaledMs(120000))) << "the load without managers to end";
    EXPECT_EQ(threads.Count(), 0U);
    ResetLoaderFlags();
}

}  // namespace
}  // namespace orveld
