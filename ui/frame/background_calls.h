#pragma once

#include <QObject>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace ui {

// Runs blocking work (a request to a server) on a thread of its own and hands
// its result to the GUI thread, so the window keeps repainting and serving
// the workers meanwhile. The owner waits for unfinished work when it goes;
// results that arrive after that are dropped.
class BackgroundCalls {
  public:
    BackgroundCalls() : context_(std::make_unique<QObject>()) {}
    ~BackgroundCalls() {
        for (std::future<void>& f : running_) {
            f.wait();
        }
        context_.reset();  // queued results die with their context
    }
    BackgroundCalls(const BackgroundCalls&) = delete;
    BackgroundCalls& operator=(const BackgroundCalls&) = delete;

    template <typename Result>
    void Run(std::function<Result()> work, std::function<void(Result)> done) {
        Forget();
        // The context outlives the work: the destructor waits for it first.
        QObject* context = context_.get();
        running_.push_back(std::async(std::launch::async, [work, done, context] {
            Result result = work();
            QMetaObject::invokeMethod(
                context, [done, result] { done(result); }, Qt::QueuedConnection);
        }));
    }

    // Calls still running.
    int Running() {
        Forget();
        return static_cast<int>(running_.size());
    }

  private:
    void Forget() {
        std::erase_if(running_, [](std::future<void>& f) {
            return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }

    std::unique_ptr<QObject> context_;
    std::vector<std::future<void>> running_;
};

}  // namespace ui
