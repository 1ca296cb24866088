#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/main_thread_queue.h"
#include "base/thread.h"

namespace base {
namespace {

// A worker that raises notifications until told to terminate, and one more
// on its way out.
class Notifier : public Thread {
  public:
    explicit Notifier(MainThreadQueue& q) : Thread(q) {}
    ~Notifier() override {
        Terminate();
        WaitFor();
    }
    std::atomic<int> served{0};
    std::atomic<int> skipped{0};
    std::thread::id ran_on;

  protected:
    void Execute() override {
        while (!Terminated()) {
            Count(Synchronize([this] {
                ran_on = std::this_thread::get_id();
                ++served;
            }));
        }
        Count(Synchronize([this] { ++served; }));  // the farewell
    }

  private:
    void Count(bool ok) {
        if (!ok)
            ++skipped;
    }
};

TEST(ThreadTest, SynchronizedCallsRunOnTheMainThread) {
    MainThreadQueue queue;
    Notifier worker(queue);
    worker.Start();
    ASSERT_TRUE(queue.DrainUntil([&] { return worker.served.load() >= 5; }, 5000));
    EXPECT_EQ(worker.ran_on, std::this_thread::get_id());
    // Stopping while the worker notifies: waiting keeps serving, no deadlock.
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Finished());
    EXPECT_EQ(worker.skipped.load(), 0) << "the farewell call was served too";
}

TEST(ThreadTest, InlineCallsRunOnTheWorker) {
    MainThreadQueue queue;
    queue.SetInline(true);
    Notifier worker(queue);
    worker.Start();
    while (worker.served.load() < 3) {
        std::this_thread::yield();
    }
    worker.Terminate();
    worker.WaitFor();
    EXPECT_NE(worker.ran_on, std::this_thread::get_id());
}

TEST(ThreadTest, ClosedQueueSkipsCallsAndReleasesWaiters) {
    MainThreadQueue queue;
    std::atomic<bool> queued{false};
    queue.SetWaker([&] { queued = true; });
    Notifier worker(queue);
    worker.Start();
    // Nobody drains: the worker waits in its first call until the queue closes.
    for (int k = 0; k < 5000 && !queued.load(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(queued.load());
    EXPECT_EQ(worker.served.load(), 0);
    queue.Close();
    worker.Terminate();
    worker.WaitFor();
    EXPECT_GE(worker.skipped.load(), 2);
    EXPECT_EQ(worker.served.load(), 0);
    EXPECT_FALSE(queue.Call([] {}));
}

TEST(ThreadTest, WakerIsToldAboutEveryQueuedCall) {
    MainThreadQueue queue;
    std::atomic<int> wakes{0};
    queue.SetWaker([&] { ++wakes; });
    std::thread t([&] { queue.Call([] {}); });
    ASSERT_TRUE(queue.DrainUntil([&] { return wakes.load() > 0 && queue.Drain() >= 0; }, 5000));
    queue.DrainUntil([] { return false; }, 20);
    t.join();
    EXPECT_GE(wakes.load(), 1);
}

TEST(ThreadTest, WaitForFromAnotherThreadJoins) {
    MainThreadQueue queue;
    queue.SetInline(true);
    Notifier worker(queue);
    worker.Start();
    std::thread other([&] {
        worker.Terminate();
        worker.WaitFor();
    });
    other.join();
    EXPECT_TRUE(worker.Finished());
}

// Posted calls do not wait for the main thread and run in order with the
// calls that do; a closed queue drops them.
TEST(ThreadTest, PostedCallsKeepTheirOrderWithoutWaiting) {
    MainThreadQueue queue;
    std::vector<int> ran;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        queue.Post([&] { ran.push_back(1); });
        queue.Post([&] { ran.push_back(2); });
        posted = true;
        queue.Call([&] { ran.push_back(3); });
        queue.Post([&] { ran.push_back(4); });
    });
    // Nothing drains yet: the worker gets past its posts all the same.
    for (int k = 0; k < 2000 && !posted.load(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(posted.load()) << "a post waited for the main thread";
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(queue.DrainUntil([&] { return ran.size() == 4; }, 5000));
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));

    queue.Close();
    std::thread late([&] { queue.Post([&] { ran.push_back(5); }); });
    late.join();
    queue.Drain();
    EXPECT_EQ(ran.size(), 4u);
}

}  // namespace
}  // namespace base
